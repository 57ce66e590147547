#include "fmx/ShapingQt.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <hb.h>
#include <hb-ot.h>

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "rtl/Threads.h"

namespace fmx {

namespace {
// How the words of a plan's text may be shaped: not alone (spNone); alone, the space glyph taking
// part in no lookup of the plan (spAlone); or alone with the space after each word as context,
// the space glyph taking part in pair kerning only (spKerned): the advance and offset the
// kerning pair before a space gives it are then carried over to the space that starts the next
// word's piece.
enum TSpacePart : uint8_t { spNone, spAlone, spKerned };
TSpacePart SpacePart(hb_face_t* Face, hb_font_t* Font, hb_shape_plan_t* Plan);
bool PositionsByPairsAndMarks(hb_face_t* Face, hb_shape_plan_t* Plan);
// A shape plan and what the words of its text may be shaped as.
struct TFacePlan {
    hb_shape_plan_t* Plan = nullptr;
    TSpacePart Words{};
    bool Shared = false;  // pieces at their nominal advances serve every size
};
}

// A face glyphs are shaped and drawn in: Qt's raw font (drawing, metrics) and HarfBuzz's font
// over the same tables, with the advances Qt's layouts give its glyphs at design metrics (so
// a width measured here is the width Qt would measure and draw).
// The tables of one font file and style, shared by its faces of every size: read from the font
// file itself (mapped, not copied: only the pages shaping touches take memory) when fontconfig
// names a file whose tables are byte for byte the ones Qt reads, else copied once from Qt.
struct TFaceTables {
    std::vector<std::pair<hb_tag_t, QByteArray>> Tables;
    hb_face_t* File = nullptr;  // the face of the mapped font file, when the tables come from it
    hb_face_t* Face = nullptr;
    bool Scalable = false;  // outlines (glyf, CFF or CFF2), no bitmaps only
    // The advance of every glyph in font units (with the font's default variations), for the
    // faces of every size whose advances are these scaled (TGlyphFace::UnitScale): 16 bits each
    // when every advance fits, else 32. Filled before the first face is published, read-only
    // afterwards.
    std::vector<uint16_t> NarrowUnits;
    std::vector<int32_t> Units;
    int32_t MinUnits = 0, MaxUnits = 0;
    int32_t UnitsOf(hb_codepoint_t Glyph) const {
        if (Glyph < NarrowUnits.size()) return NarrowUnits[Glyph];
        return Glyph < Units.size() ? Units[Glyph] : 0;
    }
    std::size_t UnitCount() const { return NarrowUnits.size() + Units.size(); }
    // The glyphs of the code points below TGlyphFace::LatinEnd (TGlyphFace::NoGlyph: none), the
    // same at every size; empty when some id is too large for the table. Filled before the first
    // face is published, read-only afterwards.
    std::vector<uint16_t> Latin;
    // Whether a face of the file at some size had Qt's advances for the whole sample
    // (SameAdvancesAsQt; UI thread only).
    mutable bool AdvancesMatchedQt = false;
    // The shape plans of the face by direction and script, each with how its words may be
    // shaped one by one (SpacePart): made on first use by any thread and kept, shared by the
    // faces of every size (a plan and what its lookups do to the space depend on the tables
    // only; finding that out reads every lookup of the plan).
    TFacePlan SharedPlan(const hb_segment_properties_t& Props) const;
    mutable std::mutex PlanLock;
    mutable std::vector<std::tuple<hb_direction_t, hb_script_t, TFacePlan>> Plans;
    ~TFaceTables() {
        for (const auto& p : Plans) hb_shape_plan_destroy(std::get<2>(p).Plan);
        if (Face) hb_face_destroy(Face);
        if (File) hb_face_destroy(File);
    }
};


struct TGlyphFace {
    QRawFont Raw;
    QString Family;
    int Slant = FC_SLANT_ROMAN;  // Raw's, as fontconfig names it (read by any thread)
    std::shared_ptr<const TFaceTables> Tables;
    hb_face_t* Face = nullptr;  // Tables->Face
    hb_font_t* Font = nullptr;
    // The advances of the glyphs, in 1/64 px: where they are the font's unit advances scaled
    // as Qt's font engine scales them, computed from the unit table the faces of every size
    // share (UnitScale, the engine's 16.16 scale, not 0); otherwise read from this face's own
    // table, 16 bits each when every advance fits (any size below some 300 px), else 32.
    int64_t UnitScale = 0;
    std::vector<uint16_t> NarrowAdvances;
    std::vector<int32_t> Advances;
    int32_t AdvanceOf(hb_codepoint_t Glyph) const {
        if (UnitScale) {
            // Unit advances of 16 bits are never negative: ScaledAdvance's rounding and both cuts
            // are one shift (as in GlyphAdvances).
            const std::vector<uint16_t>& narrow = Tables->NarrowUnits;
            if (Glyph < narrow.size()) return int32_t((narrow[Glyph] * uint64_t(UnitScale) + 32) >> 16);
            return Glyph < Tables->UnitCount() ? int32_t(ScaledAdvance(Tables->UnitsOf(Glyph), UnitScale)) : 0;
        }
        if (Glyph < NarrowAdvances.size()) return NarrowAdvances[Glyph];
        return Glyph < Advances.size() ? Advances[Glyph] : 0;
    }
    // An advance of U font units at Scale, in 1/64 px: rounded to 16.16 px, then cut to 1/64 px.
    static int64_t ScaledAdvance(int64_t U, int64_t Scale) {
        const int64_t fixed = U >= 0 ? (U * Scale + 32) / 64 : -((-U * Scale + 32) / 64);
        return fixed >> 10;
    }
    float Ascent = 0;
    float Descent = 0;
    // The glyphs of the code points below LatinEnd (Latin, Greek, Cyrillic, Hebrew, Arabic;
    // NoGlyph: none) are read once per font file (TFaceTables::Latin, 4 KiB): asking HarfBuzz per
    // character costs a walk through the character map each time.
    static constexpr char32_t LatinEnd = 0x800;
    static constexpr uint16_t NoGlyph = 0xFFFF;
    // Whether the face has a glyph for C (hb_font_get_nominal_glyph).
    bool HasGlyph(char32_t C) const {
        if (C < Tables->Latin.size()) return Tables->Latin[C] != NoGlyph;
        hb_codepoint_t g;
        return hb_font_get_nominal_glyph(Font, C, &g);
    }
    // Shape plans by direction and script, made on first use by any thread and kept with the
    // font file's tables (TFaceTables::SharedPlan), so that every size of the font shares them.
    using TPlan = TFacePlan;
    TPlan Plan(const hb_segment_properties_t& Props) const {
        // Each thread remembers the plans it used (faces live as long as the process), so that
        // threads shaping at once do not wait for each other on the tables' lock.
        struct TKey {
            const TGlyphFace* Face;
            hb_direction_t Direction;
            hb_script_t Script;
            bool operator==(const TKey&) const = default;
        };
        struct THash {
            std::size_t operator()(const TKey& k) const {
                return std::hash<const void*>()(k.Face) ^ (std::size_t(k.Direction) << 1) ^
                       (std::size_t(k.Script) * 0x9E3779B97F4A7C15ull);
            }
        };
        thread_local std::unordered_map<TKey, TPlan, THash> known;
        // (The plan asked for last, first: items of one face and script follow each other.)
        thread_local TKey lastKey{nullptr, HB_DIRECTION_INVALID, HB_SCRIPT_INVALID};
        thread_local TPlan last;
        const TKey key{this, Props.direction, Props.script};
        if (key == lastKey) return last;
        auto it = known.find(key);
        if (it == known.end()) it = known.emplace(key, Tables->SharedPlan(Props)).first;
        lastKey = key;
        return last = it->second;
    }
    ~TGlyphFace() {
        if (Font) hb_font_destroy(Font);
    }
};

namespace {

bool IsShapingTable(hb_tag_t Tag);

hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t Tag, void* UserData) {
    const auto* f = static_cast<const TFaceTables*>(UserData);
    if (f->File) return IsShapingTable(Tag) ? hb_face_reference_table(f->File, Tag) : hb_blob_get_empty();
    for (const auto& [tag, data] : f->Tables)
        if (tag == Tag)
            return hb_blob_create(data.constData(), unsigned(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    return hb_blob_get_empty();
}

hb_position_t GlyphAdvance(hb_font_t*, void* FontData, hb_codepoint_t Glyph, void*) {
    const auto* f = static_cast<const TGlyphFace*>(FontData);
    return f->AdvanceOf(Glyph);
}

void GlyphAdvances(hb_font_t*, void* FontData, unsigned Count, const hb_codepoint_t* Glyphs, unsigned GlyphStride,
                   hb_position_t* Advances, unsigned AdvanceStride, void*) {
    const auto* f = static_cast<const TGlyphFace*>(FontData);
    if (f->UnitScale && f->Tables->Units.empty()) {
        // Unit advances of 16 bits (never negative): ScaledAdvance's rounding and both cuts
        // are one shift, the table and scale read once per run.
        const uint16_t* units = f->Tables->NarrowUnits.data();
        const std::size_t count = f->Tables->NarrowUnits.size();
        const uint64_t scale = uint64_t(f->UnitScale);
        for (unsigned i = 0; i < Count; ++i) {
            const hb_codepoint_t g = *Glyphs;
            *Advances = g < count ? hb_position_t((units[g] * scale + 32) >> 16) : 0;
            Glyphs = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(Glyphs) + GlyphStride);
            Advances = reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(Advances) + AdvanceStride);
        }
        return;
    }
    for (unsigned i = 0; i < Count; ++i) {
        const hb_codepoint_t g = *Glyphs;
        *Advances = f->AdvanceOf(g);
        Glyphs = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(Glyphs) + GlyphStride);
        Advances = reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(Advances) + AdvanceStride);
    }
}

hb_font_funcs_t* AdvanceFuncs() {
    static hb_font_funcs_t* funcs = [] {
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(f, GlyphAdvance, nullptr, nullptr);
        hb_font_funcs_set_glyph_h_advances_func(f, GlyphAdvances, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}


// The type of GPOS lookup Index (that of the lookups an extension lookup holds; 0 when it
// cannot be read or they differ), and in PairsFirstOnly whether each of its pair positioning
// subtables leaves the second glyph of a pair alone (a pair that moves its second glyph makes
// HarfBuzz skip that glyph as the first of the next pair, so a space's pair with the next word
// would depend on the pair before it).
unsigned GposLookupType(hb_face_t* Face, unsigned Index, bool& PairsFirstOnly) {
    hb_blob_t* blob = hb_face_reference_table(Face, HB_OT_TAG_GPOS);
    unsigned length = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &length));
    auto u16 = [&](std::size_t At) { return At + 2 <= length ? unsigned(data[At] << 8 | data[At + 1]) : 0u; };
    auto u32 = [&](std::size_t At) { return At + 4 <= length ? (uint32_t(u16(At)) << 16 | u16(At + 2)) : 0u; };
    unsigned type = 0;
    PairsFirstOnly = true;
    const std::size_t lookupList = u16(8);
    if (length >= 10 && lookupList && Index < u16(lookupList)) {
        const std::size_t lookup = lookupList + u16(lookupList + 2 + 2 * Index);
        const unsigned subtables = u16(lookup + 4);
        type = u16(lookup);
        if (type == 9) {
            type = 0;
            for (unsigned k = 0; k < subtables; ++k) {
                const std::size_t sub = lookup + u16(lookup + 6 + 2 * k);
                const unsigned inner = u16(sub) == 1 ? u16(sub + 2) : 0;
                type = k == 0 || inner == type ? inner : 0;
                if (!type) break;
                if (type == 2) {
                    const std::size_t pair = sub + u32(sub + 4);
                    PairsFirstOnly = PairsFirstOnly && pair + 8 <= length && u16(pair + 6) == 0;
                }
            }
        } else if (type == 2) {
            for (unsigned k = 0; k < subtables; ++k) {
                const std::size_t pair = lookup + u16(lookup + 6 + 2 * k);
                PairsFirstOnly = PairsFirstOnly && pair + 8 <= length && u16(pair + 6) == 0;
            }
        }
    }
    hb_blob_destroy(blob);
    return type;
}

// How lookup Index of Table (GSUB or GPOS) may act on a glyph its subtables do not list, which
// HarfBuzz's glyph collection does not name: 0 never; 1 it positions pairs by classes (the second
// glyph of a pair may be of class 0, every glyph not listed); 2 a context by classes has a rule
// that matches class 0 (or the lookup cannot be read).
int ClassZeroUse(hb_face_t* Face, hb_tag_t Table, unsigned Index) {
    hb_blob_t* blob = hb_face_reference_table(Face, Table);
    unsigned length = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &length));
    bool bad = false;
    auto u16 = [&](std::size_t At) {
        if (At + 2 > length) {
            bad = true;
            return 0u;
        }
        return unsigned(data[At] << 8 | data[At + 1]);
    };
    auto u32 = [&](std::size_t At) { return uint32_t(u16(At)) << 16 | u16(At + 2); };
    const bool gpos = Table == HB_OT_TAG_GPOS;
    int use = 0;
    const std::size_t lookupList = u16(8);
    if (!lookupList || Index >= u16(lookupList)) bad = true;
    const std::size_t lookup = lookupList + u16(lookupList + 2 + 2 * Index);
    const unsigned subtables = u16(lookup + 4);
    for (unsigned k = 0; k < subtables && !bad && use < 2; ++k) {
        std::size_t sub = lookup + u16(lookup + 6 + 2 * k);
        unsigned type = u16(lookup);
        if (type == (gpos ? 9u : 7u)) {
            type = u16(sub + 2);
            sub += u32(sub + 4);
        }
        const unsigned format = u16(sub);
        if (gpos && type == 2 && format == 2) use = std::max(use, 1);
        const bool context = type == (gpos ? 7u : 5u), chain = type == (gpos ? 8u : 6u);
        if (!(context || chain) || format != 2) continue;
        // The rule sets, one per class of the first glyph; each rule's classes after it.
        const std::size_t sets = u16(sub + (chain ? 10 : 6)), setsAt = sub + (chain ? 12 : 8);
        for (std::size_t c = 0; c < sets && !bad && use < 2; ++c) {
            const unsigned setOffset = u16(setsAt + 2 * c);
            if (!setOffset) continue;
            const std::size_t set = sub + setOffset;
            const unsigned rules = u16(set);
            for (unsigned r = 0; r < rules && !bad && use < 2; ++r) {
                std::size_t at = set + u16(set + 2 + 2 * r);
                auto anyZero = [&](std::size_t From, unsigned Count) {
                    for (unsigned q = 0; q < Count; ++q)
                        if (u16(From + 2 * q) == 0) return true;
                    return false;
                };
                bool zero = false;
                if (chain) {
                    const unsigned back = u16(at);
                    zero = anyZero(at + 2, back);
                    at += 2 + 2 * back;
                    const unsigned input = u16(at);
                    zero = zero || (input > 1 && anyZero(at + 2, input - 1));
                    at += 2 + 2 * (input ? input - 1 : 0);
                    zero = zero || anyZero(at + 2, u16(at));
                } else {
                    const unsigned input = u16(at);
                    zero = input > 1 && anyZero(at + 4, input - 1);
                }
                if (zero) use = 2;
            }
        }
    }
    hb_blob_destroy(blob);
    return bad ? 2 : use;
}

// Whether every GPOS lookup of Plan positions pairs or marks only: one that moves a glyph by
// itself (single or contextual positioning, cursive attachment) may move it by an amount that
// rounds to nothing at one size and not at another without marking the glyph unsafe to break.
bool PositionsByPairsAndMarks(hb_face_t* Face, hb_shape_plan_t* Plan) {
    hb_set_t* lookups = hb_set_create();
    hb_ot_shape_plan_collect_lookups(Plan, HB_OT_TAG_GPOS, lookups);
    bool ok = true;
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; ok && hb_set_next(lookups, &lookup);) {
        bool firstOnly = true;
        const unsigned type = GposLookupType(Face, lookup, firstOnly);
        ok = type == 2 || type == 4 || type == 5 || type == 6;
    }
    hb_set_destroy(lookups);
    return ok;
}

// What the space glyph of Font takes part in under Plan, beyond being mapped and advanced:
// which lookups of the plan's GSUB and GPOS features name it (as input, context or output),
// which legacy 'kern' pairs have it; AAT tables may act on anything.
TSpacePart SpacePart(hb_face_t* Face, hb_font_t* Font, hb_shape_plan_t* Plan) {
    hb_codepoint_t space = 0;
    if (!hb_font_get_nominal_glyph(Font, ' ', &space)) return spNone;
    auto tableLength = [&](const char* Tag) {
        hb_blob_t* blob = hb_face_reference_table(Face, hb_tag_from_string(Tag, 4));
        const unsigned length = hb_blob_get_length(blob);
        hb_blob_destroy(blob);
        return length;
    };
    for (const char* tag : {"morx", "mort", "kerx", "trak"})
        if (tableLength(tag) > 0) return spNone;
    TSpacePart part = spAlone;
    // 'kern' (the OpenType form): pair lists (format 0) only, which kern by pairs of glyphs
    // next to each other (splitting a pair's value between its two glyphs).
    {
        hb_blob_t* blob = hb_face_reference_table(Face, HB_TAG('k', 'e', 'r', 'n'));
        unsigned length = 0;
        const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &length));
        auto u16 = [&](std::size_t At) { return unsigned(data[At] << 8 | data[At + 1]); };
        if (length > 0) {
            bool clean = length >= 4 && u16(0) == 0;
            const unsigned tables = clean ? u16(2) : 0;
            std::size_t at = 4;
            for (unsigned t = 0; t < tables && clean; ++t) {
                if (at + 14 > length || (u16(at + 4) >> 8) != 0) {
                    clean = false;
                    break;
                }
                const std::size_t pairs = u16(at + 6);
                const std::size_t end = at + 14 + 6 * pairs;
                if (end > length) {
                    clean = false;
                    break;
                }
                for (std::size_t q = at + 14; q < end && part == spAlone; q += 6)
                    if (u16(q) == space || u16(q + 2) == space) part = spKerned;
                // The length field of a large subtable overflows 16 bits: its pairs tell its end.
                at = end;
            }
            if (!clean) part = spNone;
        }
        hb_blob_destroy(blob);
    }
    hb_set_t* lookups = hb_set_create();
    hb_set_t* glyphs = hb_set_create();
    for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        hb_set_clear(lookups);
        hb_ot_shape_plan_collect_lookups(Plan, table, lookups);
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; part != spNone && hb_set_next(lookups, &lookup);) {
            hb_set_clear(glyphs);
            hb_ot_layout_lookup_collect_glyphs(Face, table, lookup, glyphs, glyphs, glyphs, glyphs);
            // A space not listed may still be matched as class 0: by a pair of classes (then
            // kerned as a listed one), by a context of classes (not shaped alone).
            const int classZero = ClassZeroUse(Face, table, lookup);
            if (!hb_set_has(glyphs, space) && classZero == 0) continue;
            bool firstOnly = true;
            part = classZero < 2 && table == HB_OT_TAG_GPOS && GposLookupType(Face, lookup, firstOnly) == 2 && firstOnly
                       ? spKerned
                       : spNone;
        }
    }
    hb_set_destroy(glyphs);
    hb_set_destroy(lookups);
    return part;
}

}  // namespace

TFacePlan TFaceTables::SharedPlan(const hb_segment_properties_t& Props) const {
    std::lock_guard lock(PlanLock);
    for (const auto& [d, s, plan] : Plans)
        if (d == Props.direction && s == Props.script) return plan;
    TFacePlan plan;
    plan.Plan = hb_shape_plan_create_cached(Face, &Props, nullptr, 0, nullptr);
    if (Props.direction == HB_DIRECTION_LTR || Props.direction == HB_DIRECTION_RTL) {
        hb_font_t* font = hb_font_create(Face);  // (for the space's glyph only)
        plan.Words = SpacePart(Face, font, plan.Plan);
        hb_font_destroy(font);
    }
    plan.Shared = plan.Words != TSpacePart{} && PositionsByPairsAndMarks(Face, plan.Plan);
    Plans.emplace_back(Props.direction, Props.script, plan);
    return plan;
}

namespace {

// The tables HarfBuzz reads for shaping, positioning marks without GPOS data and mapping
// characters; read from the font file or copied once, so that shaping never calls back into Qt.
// (Not the names, "name" and "post", which shaping never reads.)
constexpr const char* ShapingTables[] = {"cmap", "head", "hhea", "hmtx", "maxp", "OS/2", "GSUB",
                                         "GPOS", "GDEF", "kern", "morx", "mort", "kerx", "trak", "ankr", "feat",
                                         "glyf", "loca", "CFF ", "CFF2", "vhea", "vmtx", "VORG", "BASE", "fvar",
                                         "avar", "gvar", "HVAR", "MVAR"};

bool IsShapingTable(hb_tag_t Tag) {
    for (const char* name : ShapingTables)
        if (hb_tag_from_string(name, 4) == Tag) return true;
    return false;
}

// A font file mapped read-only (its pages shared with the file system's cache).
struct TMappedFile {
    void* Data = nullptr;
    std::size_t Size = 0;
    static TMappedFile* Open(const char* Path) {
        const int fd = ::open(Path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        void* data = MAP_FAILED;
        if (fstat(fd, &st) == 0 && st.st_size > 0 && std::uint64_t(st.st_size) < (1ull << 31))
            data = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (data == MAP_FAILED) return nullptr;
        return new TMappedFile{data, std::size_t(st.st_size)};
    }
    static void Close(void* File) {
        auto* f = static_cast<TMappedFile*>(File);
        munmap(f->Data, f->Size);
        delete f;
    }
};

bool IsOutlineTable(const char* Name) {
    for (const char* outline : {"glyf", "loca", "CFF ", "CFF2", "gvar"})
        if (std::memcmp(Name, outline, 4) == 0) return true;
    return false;
}

// The tables of face Index of an OpenType font file, read with pread (nothing of the file is
// mapped into the process while they are compared).
struct TFileTables {
    int Fd = -1;
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Records;  // tag, offset, length
    TFileTables(const char* Path, unsigned Index) {
        Fd = ::open(Path, O_RDONLY | O_CLOEXEC);
        if (Fd < 0) return;
        uint8_t head[12];
        uint32_t directory = 0;
        if (!Read(0, head, 12)) return;
        if (U32(head) == HB_TAG('t', 't', 'c', 'f')) {
            uint8_t at[4];
            if (Index >= U32(head + 8) || !Read(12 + 4 * uint64_t(Index), at, 4)) return;
            directory = U32(at);
            if (!Read(directory, head, 12)) return;
        } else if (Index != 0) {
            return;
        }
        const unsigned count = unsigned(head[4] << 8 | head[5]);
        std::vector<uint8_t> records(16 * std::size_t(count));
        if (!Read(uint64_t(directory) + 12, records.data(), records.size())) return;
        for (unsigned k = 0; k < count; ++k) {
            const uint8_t* r = records.data() + 16 * k;
            Records.emplace_back(U32(r), U32(r + 8), U32(r + 12));
        }
    }
    ~TFileTables() {
        if (Fd >= 0) ::close(Fd);
    }
    TFileTables(const TFileTables&) = delete;
    TFileTables& operator=(const TFileTables&) = delete;
    // Whether table Tag is byte for byte Data (both absent: the same too). Read in pieces into
    // one small buffer: a table of a large font is megabytes, which a buffer of its own would
    // take as fresh memory from the system (and its page faults) for each comparison.
    bool Same(hb_tag_t Tag, const QByteArray& Data) const {
        for (const auto& [tag, offset, length] : Records) {
            if (tag != Tag) continue;
            if (length != uint32_t(Data.size())) return false;
            uint8_t bytes[16384];
            for (uint32_t at = 0; at < length;) {
                const uint32_t n = std::min<uint32_t>(length - at, sizeof bytes);
                if (!Read(uint64_t(offset) + at, bytes, n) || std::memcmp(bytes, Data.constData() + at, n) != 0) return false;
                at += n;
            }
            return true;
        }
        return Data.isEmpty();
    }

private:
    static uint32_t U32(const uint8_t* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }
    bool Read(uint64_t At, void* To, std::size_t Count) const {
        auto* to = static_cast<uint8_t*>(To);
        while (Count > 0) {
            const ssize_t got = ::pread(Fd, to, Count, off_t(At));
            if (got <= 0) return false;
            to += got;
            At += uint64_t(got);
            Count -= std::size_t(got);
        }
        return true;
    }
};

// The face of the font file fontconfig lists for Raw's family whose shaping tables are exactly
// those Qt reads for Raw (null when none is: the tables are copied then). The tables are
// compared as read from the file; only the file that matches is mapped, and only what shaping
// touches of it becomes resident.
hb_face_t* FileFaceOf(const QRawFont& Raw) {
    const QByteArray family = Raw.familyName().toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return nullptr;
    const QByteArray head = Raw.fontTable("head");
    hb_face_t* found = nullptr;
    for (int i = 0; i < set->nfont && !found && !head.isEmpty(); ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        const char* path = reinterpret_cast<const char*>(file);
        const TFileTables tables(path, unsigned(index) & 0xFFFFu);
        // The outlines are not compared: asking Qt for them reads the whole table through Qt's
        // own mapping of the file, whose pages then stay resident for good (megabytes for a
        // few fonts). The "head" table holds the checksum of the whole file.
        bool same = !tables.Records.empty() && tables.Same(HB_TAG('h', 'e', 'a', 'd'), head);
        for (const char* name : ShapingTables) {
            if (!same) break;
            if (IsOutlineTable(name)) continue;
            same = tables.Same(hb_tag_from_string(name, 4), Raw.fontTable(name));
        }
        if (!same) continue;
        TMappedFile* mapped = TMappedFile::Open(path);
        if (!mapped) continue;
        hb_blob_t* blob = hb_blob_create(static_cast<const char*>(mapped->Data), unsigned(mapped->Size),
                                         HB_MEMORY_MODE_READONLY, mapped, TMappedFile::Close);
        found = hb_face_create(blob, unsigned(index) & 0xFFFFu);
        hb_blob_destroy(blob);
    }
    FcFontSetDestroy(set);
    return found;
}

std::shared_ptr<TGlyphFace> MakeNewFace(const QRawFont& Raw, const QByteArray& Head);

// One face per font file, style and size: the fallback faces of many characters and fonts are
// shared. Made on the UI thread only (Qt's font engines belong to it); immutable afterwards.
std::shared_ptr<TGlyphFace> MakeFace(const QRawFont& Raw) {
    rtl::CheckMainThread("making a shaping face");
    // A font without tables (Qt's box font for sizes it cannot render, which must not be asked
    // for its names) is not shaped here. The small "head" table tells, and is part of the key;
    // the character map is read once per new face (MakeNewFace).
    if (!Raw.isValid()) return nullptr;
    const QByteArray head = Raw.fontTable("head");
    if (head.isEmpty()) return nullptr;
    static std::unordered_map<std::string, std::shared_ptr<TGlyphFace>> faces;
    const std::string key = Raw.familyName().toStdString() + '\n' + Raw.styleName().toStdString() + '\n' +
                            std::to_string(Raw.pixelSize()) + '\n' + std::to_string(int(Raw.weight())) + '\n' +
                            std::to_string(int(Raw.style())) + '\n' + head.toHex().toStdString();
    auto& f = faces[key];
    if (!f) f = MakeNewFace(Raw, head);
    return f;
}

// The scale Qt's font engine gives an outline font's advances at design metrics: from font
// units to 1/64 px in 16.16 fixed point (the pixel size in 1/64 px, rounded, over the units per
// em); an advance of u units is then u times it, rounded to 16.16 px and cut to 1/64 px
// (TGlyphFace::ScaledAdvance). 0 when the face gives no units per em, the size is out of range
// or some advance of the font would not fit 32 bits.
int64_t DesignScale(const TFaceTables& Tables, double PixelSize) {
    const int64_t upem = hb_face_get_upem(Tables.Face);
    const int64_t size = std::llround(PixelSize * 64);
    if (upem <= 0 || size <= 0 || size > (int64_t(1) << 24)) return 0;
    const int64_t scale = ((size << 16) + upem / 2) / upem;
    // The scaled advance grows with the units: the extremes bound every glyph's.
    for (const int64_t u : {Tables.MinUnits, Tables.MaxUnits}) {
        const int64_t a = TGlyphFace::ScaledAdvance(u, scale);
        if (a < std::numeric_limits<int32_t>::min() || a > std::numeric_limits<int32_t>::max()) return 0;
    }
    return scale;
}

// Reads the advance of every glyph of an outline font in font units (with the font's default
// variations) into Tables, once for all its sizes.
void ReadUnitAdvances(TFaceTables& Tables) {
    const unsigned glyphs = hb_face_get_glyph_count(Tables.Face);
    std::vector<hb_position_t> adv(glyphs);
    {
        std::vector<hb_codepoint_t> ids(glyphs);
        for (unsigned g = 0; g < glyphs; ++g) ids[g] = g;
        hb_font_t* units = hb_font_create(Tables.Face);  // scaled to font units
        hb_font_get_glyph_h_advances(units, glyphs, ids.data(), sizeof(hb_codepoint_t), adv.data(),
                                     sizeof(hb_position_t));
        hb_font_destroy(units);
    }
    if (adv.empty()) return;
    const auto [lo, hi] = std::minmax_element(adv.begin(), adv.end());
    Tables.MinUnits = *lo;
    Tables.MaxUnits = *hi;
    if (*lo >= 0 && *hi <= 0xFFFF) Tables.NarrowUnits.assign(adv.begin(), adv.end());
    else Tables.Units.assign(adv.begin(), adv.end());
}

// Qt's advance of every glyph at design metrics, in 1/64 px, asked of a private copy of the
// font engine at the same size (the size set away and back makes one), not of the engine Qt
// shares and keeps: measuring every glyph fills the glyph cache of the engine asked, and that
// of the shared engine would hold them for good.
void QtAdvances(const QRawFont& Raw, std::vector<int32_t>& Advances) {
    QList<quint32> ids(qsizetype(Advances.size()), 0);
    for (std::size_t g = 0; g < Advances.size(); ++g) ids[qsizetype(g)] = quint32(g);
    QRawFont measurer = Raw;
    measurer.setPixelSize(Raw.pixelSize() * 2);
    measurer.setPixelSize(Raw.pixelSize());
    if (!measurer.isValid()) measurer = Raw;
    const QList<QPointF> adv = measurer.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
    std::fill(Advances.begin(), Advances.end(), 0);
    for (qsizetype g = 0; g < adv.size() && std::size_t(g) < Advances.size(); ++g)
        Advances[std::size_t(g)] = int32_t(std::llround(adv[g].x() * 64));
}

// Whether Qt gives the glyphs of a sample the advances Face gives them (of its Glyphs): the
// glyphs of some common characters of different widths and the first glyphs of the font (a
// scale other than the engine's shows on almost every glyph). Qt loads each glyph it is asked
// about from its own mapping of the font file, and those pages stay resident: glyphs spread
// over the whole font kept nearly whole files in memory, so the sample stays near the start.
// Brief: a font file whose sample matched at another size is asked about a few glyphs only
// (Qt loads each glyph it is asked about, which made a tenth of the faces' cost in the first
// pass of a document; a scale of its own at this size would still show on them).
bool SameAdvancesAsQt(const QRawFont& Raw, const TGlyphFace& Face, std::size_t Glyphs, bool Brief) {
    QList<quint32> ids;
    for (quint32 g : Raw.glyphIndexesForString(Brief ? QStringLiteral(" .0aMW") : QStringLiteral(" .,0aeilmswyAMW")))
        if (g != 0 && g < Glyphs) ids.push_back(g);
    for (std::size_t g = 0; g < std::min<std::size_t>(Glyphs, Brief ? 2 : 16); ++g) ids.push_back(quint32(g));
    const QList<QPointF> adv = Raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
    if (adv.size() != ids.size()) return false;
    for (qsizetype k = 0; k < ids.size(); ++k)
        if (std::llround(adv[k].x() * 64) != Face.AdvanceOf(ids[k])) return false;
    return true;
}

std::shared_ptr<TGlyphFace> MakeNewFace(const QRawFont& Raw, const QByteArray& Head) {
    rtl::CheckMainThread("making a shaping face");
    if (!Raw.isValid()) return nullptr;
    auto f = std::make_shared<TGlyphFace>();
    f->Raw = Raw;
    if (!(Raw.pixelSize() > 0.5 && Raw.pixelSize() < 5000)) return nullptr;
    // The tables are the same at every size: one copy per font file and style (a face per
    // size, each with its own copy, held hundreds of MiB for a document of a few fonts).
    static std::unordered_map<std::string, std::shared_ptr<const TFaceTables>> tableSets;
    const std::string key = Raw.familyName().toStdString() + '\n' + Raw.styleName().toStdString() + '\n' +
                            std::to_string(int(Raw.weight())) + '\n' + std::to_string(int(Raw.style())) + '\n' +
                            Head.toHex().toStdString();
    auto& tables = tableSets[key];
    if (!tables) {
        // A font without a character map (Qt's box font for sizes it cannot render) is not
        // shaped here (the file's tables, and so this answer, are the same at every size).
        if (Raw.fontTable("cmap").isEmpty()) {
            tableSets.erase(key);
            return nullptr;
        }
        auto t = std::make_shared<TFaceTables>();
        t->File = FileFaceOf(Raw);
        if (!t->File)
            for (const char* name : ShapingTables) {
                const hb_tag_t tag = hb_tag_from_string(name, 4);
                QByteArray data = Raw.fontTable(name);
                if (!data.isEmpty()) t->Tables.emplace_back(tag, std::move(data));
            }
        t->Face = hb_face_create_for_tables(ReferenceTable, t.get(), nullptr);
        for (const char* name : {"glyf", "CFF ", "CFF2"}) {
            hb_blob_t* blob = hb_face_reference_table(t->Face, hb_tag_from_string(name, 4));
            t->Scalable = t->Scalable || hb_blob_get_length(blob) > 0;
            hb_blob_destroy(blob);
        }
        if (t->Scalable) ReadUnitAdvances(*t);
        t->Latin.assign(TGlyphFace::LatinEnd, TGlyphFace::NoGlyph);
        hb_font_t* font = hb_font_create(t->Face);
        for (char32_t c = 0; c < TGlyphFace::LatinEnd; ++c) {
            hb_codepoint_t g;
            if (hb_font_get_nominal_glyph(font, c, &g)) {
                if (g >= TGlyphFace::NoGlyph) {
                    t->Latin.clear();  // ids this large are asked of HarfBuzz each time
                    break;
                }
                t->Latin[c] = uint16_t(g);
            }
        }
        hb_font_destroy(font);
        tables = std::move(t);
    }
    f->Tables = tables;
    f->Family = Raw.familyName();
    f->Slant = Raw.style() == QFont::StyleItalic    ? FC_SLANT_ITALIC
               : Raw.style() == QFont::StyleOblique ? FC_SLANT_OBLIQUE
                                                    : FC_SLANT_ROMAN;
    f->Face = tables->Face;
    const unsigned glyphs = hb_face_get_glyph_count(f->Face);
    if (glyphs == 0) return nullptr;
    // Qt's advances at design metrics, in its 1/64 px. For an outline font they are the
    // advances of the font's metrics scaled as its font engine scales them (DesignScale),
    // computed from the unit table of the font file without loading a glyph; a sample of them
    // is compared with what Qt answers, and a face where any differs is asked of Qt for every
    // glyph and keeps them in its own table.
    if (tables->Scalable && tables->UnitCount() == glyphs) f->UnitScale = DesignScale(*tables, Raw.pixelSize());
    if (f->UnitScale && !SameAdvancesAsQt(Raw, *f, glyphs, tables->AdvancesMatchedQt)) f->UnitScale = 0;
    if (f->UnitScale) tables->AdvancesMatchedQt = true;
    if (!f->UnitScale) {
        f->Advances.resize(glyphs, 0);
        QtAdvances(Raw, f->Advances);
        if (std::all_of(f->Advances.begin(), f->Advances.end(), [](int32_t a) { return a >= 0 && a <= 0xFFFF; })) {
            f->NarrowAdvances.assign(f->Advances.begin(), f->Advances.end());
            f->Advances = std::vector<int32_t>();
        }
    }
    hb_font_t* parent = hb_font_create(f->Face);
    const int scale = int(std::llround(Raw.pixelSize() * 64));
    hb_font_set_scale(parent, scale, scale);
    f->Font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);
    hb_font_set_funcs(f->Font, AdvanceFuncs(), f.get(), nullptr);
    hb_font_make_immutable(f->Font);
    f->Ascent = float(Raw.ascent());
    f->Descent = float(Raw.descent());
    return f;
}

}  // namespace

// The faces of one resolved font: its own, and the fallback faces for the characters it lacks
// (found on the UI thread, read by any thread under the lock).
struct TShaperFont {
    std::shared_ptr<TGlyphFace> Primary;
    bool Failed = false;
    mutable std::shared_mutex Lock;
    std::unordered_map<char32_t, std::shared_ptr<const TGlyphFace>> Fallback;
    // The face an item of a script starts from: the font itself when it serves that script,
    // otherwise the font Qt's database chooses for the script (a Latin font's Devanagari text,
    // with its spaces, digits and punctuation, is shaped in a Devanagari font).
    std::unordered_map<int, std::shared_ptr<const TGlyphFace>> ScriptFaces;
    // Qt's answers for the font's family and style (AnswersOf; UI thread), once found.
    void* Answers = nullptr;  // (a TFaceAnswers)
    bool HaveAnswers = false;
};

namespace {

bool IsDirectionControl(Char c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// ---------------------------------------------------------------- bidirectional levels

enum TBidi : uint8_t { bL, bR, bAL, bEN, bES, bET, bAN, bCS, bNSM, bBN, bB, bS, bWS, bON };

TBidi BidiOfSlow(char32_t c) {
    switch (QChar::direction(c)) {
        case QChar::DirL: return bL;
        case QChar::DirR: return bR;
        case QChar::DirAL: return bAL;
        case QChar::DirEN: return bEN;
        case QChar::DirES: return bES;
        case QChar::DirET: return bET;
        case QChar::DirAN: return bAN;
        case QChar::DirCS: return bCS;
        case QChar::DirNSM: return bNSM;
        case QChar::DirBN: return bBN;
        case QChar::DirB: return bB;
        case QChar::DirS: return bS;
        case QChar::DirWS: return bWS;
        default: return bON;
    }
}

bool IsMarkSlow(char32_t C) {
    const QChar::Category cat = QChar::category(C);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// The properties shaping asks of every character, read once for the characters below
// ShapingCharPropsEnd (Latin, Greek, Cyrillic, Hebrew, Arabic and their marks): asking Unicode's
// tables (HarfBuzz's and Qt's) three or four times a character took a tenth of shaping.
struct TShapingCharProps {
    hb_script_t Script;
    TBidi Bidi;
    bool Letter;
    bool JoinsNothing;  // joining type none
    bool Mark;
    bool Common;  // the script is common, inherited or unknown
};
constexpr char32_t ShapingCharPropsEnd = 0x800;

TShapingCharProps SlowCharProps(char32_t c) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    return {script,
            BidiOfSlow(c),
            QChar::isLetter(c),
            QChar::joiningType(c) == QChar::Joining_None,
            IsMarkSlow(c),
            script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN};
}

const TShapingCharProps* ShapingCharProps() {
    static const std::vector<TShapingCharProps> table = [] {
        std::vector<TShapingCharProps> t(ShapingCharPropsEnd);
        for (char32_t c = 0; c < ShapingCharPropsEnd; ++c) t[c] = SlowCharProps(c);
        return t;
    }();
    return table.data();
}

// The table, read once at start-up (asking ShapingCharProps for it on every character checked
// its guard each time).
const TShapingCharProps* const CharProps = ShapingCharProps();

TShapingCharProps CharPropsOf(char32_t c) { return c < ShapingCharPropsEnd ? CharProps[c] : SlowCharProps(c); }

// A code point of a text, with its properties (read once: the passes over the text ask them
// several times).
struct TCodePoint {
    char32_t C;
    TShapingCharProps P;
    std::size_t At;  // first unit
};

void CodePoints(std::u16string_view S, std::vector<TCodePoint>& r) {
    r.resize(S.size());
    std::size_t m = 0;
    for (std::size_t i = 0; i < S.size(); ++m) {
        char32_t c = S[i];
        std::size_t u = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00);
            u = 2;
        }
        r[m] = {c, CharPropsOf(c), i};
        i += u;
    }
    r.resize(m);
}


// Fills level with the levels of the code points of one paragraph without explicit direction
// controls, by the weak, neutral and implicit rules of the bidirectional algorithm (bracket
// pairs resolve as the neutrals they are); whitespace at the end takes the paragraph's level.
void BidiLevels(const std::vector<TCodePoint>& Cps, bool RightToLeft, std::vector<uint8_t>& level) {
    const std::size_t n = Cps.size();
    const uint8_t base = RightToLeft ? 1 : 0;
    const TBidi sos = RightToLeft ? bR : bL;
    // (The thread's arrays, kept from call to call.)
    thread_local std::vector<TBidi> orig, t;
    orig.resize(n);
    t.resize(n);
    // The types present: each weak rule below that has nothing to act on is passed over (without
    // a non-spacing mark, which may take any type, no rule makes a type that was not there).
    unsigned present = 0;
    for (std::size_t i = 0; i < n; ++i) {
        orig[i] = t[i] = Cps[i].P.Bidi;
        present |= 1u << t[i];
    }
    auto any = [&](std::initializer_list<TBidi> Types) {
        if (present & (1u << bNSM)) return true;
        for (const TBidi x : Types)
            if (present & (1u << x)) return true;
        return false;
    };
    // Boundary neutrals take no part: each acts as the type before it.
    // W1: a non-spacing mark takes the type before it.
    TBidi prev = sos;
    if (present & (1u << bNSM))
        for (std::size_t i = 0; i < n; ++i) {
            if (t[i] == bBN) continue;
            if (t[i] == bNSM) t[i] = prev;
            prev = t[i];
        }
    // W2, W3.
    TBidi strong = sos;
    if (any({bAL}) && any({bEN}))
        for (std::size_t i = 0; i < n; ++i) {
            if (t[i] == bL || t[i] == bR || t[i] == bAL) strong = t[i];
            else if (t[i] == bEN && strong == bAL) t[i] = bAN;
        }
    if (any({bAL}))
        for (TBidi& x : t)
            if (x == bAL) x = bR;
    // W4: one separator between two numbers of its kind.
    auto prevNonBN = [&](std::size_t i) -> std::ptrdiff_t {
        std::ptrdiff_t k = std::ptrdiff_t(i) - 1;
        while (k >= 0 && t[std::size_t(k)] == bBN) --k;
        return k;
    };
    auto nextNonBN = [&](std::size_t i) -> std::size_t {
        std::size_t k = i + 1;
        while (k < n && t[k] == bBN) ++k;
        return k;
    };
    const bool separators = any({bES, bCS}), terminators = any({bET});
    for (std::size_t i = 0; i < n && separators; ++i) {
        if (t[i] != bES && t[i] != bCS) continue;
        const std::ptrdiff_t a = prevNonBN(i);
        const std::size_t b = nextNonBN(i);
        if (a < 0 || b >= n) continue;
        const TBidi x = t[std::size_t(a)], y = t[b];
        if (x == bEN && y == bEN) t[i] = bEN;
        else if (t[i] == bCS && x == bAN && y == bAN) t[i] = bAN;
    }
    // W5: terminators next to European numbers.
    for (std::size_t i = 0; i < n && terminators;) {
        if (t[i] != bET) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < n && (t[e] == bET || t[e] == bBN)) ++e;
        const std::ptrdiff_t a = prevNonBN(i);
        if ((a >= 0 && t[std::size_t(a)] == bEN) || (e < n && t[e] == bEN))
            for (std::size_t k = i; k < e; ++k) t[k] = bEN;
        i = e;
    }
    // W6, W7.
    if (any({bES, bET, bCS}))
        for (TBidi& x : t)
            if (x == bES || x == bET || x == bCS) x = bON;
    strong = sos;
    if (any({bEN}))
        for (std::size_t i = 0; i < n; ++i) {
            if (t[i] == bL || t[i] == bR) strong = t[i];
            else if (t[i] == bEN && strong == bL) t[i] = bL;
        }
    // N1, N2: a run of neutrals between two strong types of one direction takes it (numbers
    // count as right-to-left), otherwise the paragraph's.
    auto dirOf = [](TBidi x) -> int {
        if (x == bL) return 0;
        if (x == bR || x == bEN || x == bAN) return 1;
        return -1;
    };
    for (std::size_t i = 0; i < n;) {
        if (dirOf(t[i]) >= 0) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < n && dirOf(t[e]) < 0) ++e;
        std::ptrdiff_t a = std::ptrdiff_t(i) - 1;
        const int before = a >= 0 ? dirOf(t[std::size_t(a)]) : base;
        const int after = e < n ? dirOf(t[e]) : base;
        const TBidi r = before == after ? (before ? bR : bL) : (base ? bR : bL);
        for (std::size_t k = i; k < e; ++k) t[k] = r;
        i = e;
    }
    // I1, I2.
    level.assign(n, base);
    for (std::size_t i = 0; i < n; ++i) {
        if (base == 0) {
            if (t[i] == bR) level[i] = 1;
            else if (t[i] == bAN || t[i] == bEN) level[i] = 2;
        } else if (t[i] == bL || t[i] == bEN || t[i] == bAN) {
            level[i] = 2;
        }
    }
    // L1: whitespace (and boundary neutrals) at the end of the line.
    for (std::size_t i = n; i-- > 0;) {
        if (orig[i] != bWS && orig[i] != bBN) break;
        level[i] = base;
    }
    // Boundary neutrals sit with what is before them.
    if (present & (1u << bBN))
        for (std::size_t i = 0; i < n; ++i)
            if (orig[i] == bBN && i > 0 && !(i + 1 == n)) level[i] = level[i - 1];
    if (n > 4096) {
        orig = std::vector<TBidi>();
        t = std::vector<TBidi>();
    }
}

// ---------------------------------------------------------------- faces

// Qt's answers to the fallback and script-font questions, kept per font without its size: the
// font Qt chooses for a character or script depends on the family, style and character only
// (fontconfig's list and coverage of outline fonts), so at another size the same font is taken
// at that size rather than asked again (each question at a new size loads Qt's fallback fonts
// again and keeps fontconfig's patterns for them). Only outline fonts whose chosen face had the
// size asked are remembered; anything else is asked at every size, as before.
struct TFaceAnswer {
    bool Primary = false;  // the font itself
    QRawFont Raw;          // else the font chosen, at the size it was asked at
    // The faces of Raw made at other pixel sizes (faces are kept for good).
    std::vector<std::pair<qreal, std::shared_ptr<const TGlyphFace>>> Faces;
};
struct TFaceAnswers {
    std::unordered_map<char32_t, TFaceAnswer> Fallback;
    std::unordered_map<int, TFaceAnswer> Scripts;
};

TFaceAnswers* AnswersOf(const TResolvedFont& Font, TShaperFont& S) {
    rtl::CheckMainThread("the font answers");
    if (S.HaveAnswers) return static_cast<TFaceAnswers*>(S.Answers);
    S.HaveAnswers = true;
    if (!S.Primary || !S.Primary->Tables->Scalable) return nullptr;
    static std::unordered_map<std::u16string, TFaceAnswers> answers;
    QFont f = Font.Font;
    f.setPointSizeF(12);
    const QString key = f.key();
    TFaceAnswers* found = &answers[std::u16string(reinterpret_cast<const char16_t*>(key.utf16()), std::size_t(key.size()))];
    S.Answers = found;
    return found;
}

// The face of a remembered answer at S's size (null when it has none there).
std::shared_ptr<const TGlyphFace> AnsweredFace(TFaceAnswer& A, const TShaperFont& S) {
    if (A.Primary) return S.Primary;
    const qreal size = S.Primary->Raw.pixelSize();
    for (const auto& [at, face] : A.Faces)
        if (at == size) return face;
    QRawFont raw = A.Raw;
    raw.setPixelSize(size);
    std::shared_ptr<const TGlyphFace> face = raw.isValid() ? MakeFace(raw) : nullptr;
    A.Faces.emplace_back(size, face);
    return face;
}

// Remembers Face as the answer for S's family and style when it can serve other sizes.
void RememberAnswer(TFaceAnswer* A, const std::shared_ptr<const TGlyphFace>& Face, const TShaperFont& S) {
    if (!A || !Face) return;
    if (Face == S.Primary) A->Primary = true;
    else if (Face->Tables->Scalable && Face->Raw.pixelSize() == S.Primary->Raw.pixelSize()) A->Raw = Face->Raw;
}

// ---------------------------------------------------------------- fallback fonts from coverage

// Fonts for characters and scripts the font lacks are found as Qt's font database finds them,
// from fontconfig's lists and the fonts' character coverage, without laying text out: the
// fallback families of a family are fontconfig's sorted list for it (its slant, the language
// of the script, "monospace" after it for a fixed-pitch family), and a character goes to the
// first of them whose coverage (fontconfig's character set of the family) has it and whose
// face, the one Qt takes in the font's style (FamilyFaceFor), maps it. UI thread (faces are made from Qt's fonts).

hb_script_t ScriptOf(char32_t C);

// The language whose fonts fontconfig sorts first for text of Script (the one Qt's font
// database asks with; null: the locale's language).
const char* FallbackLanguage(hb_script_t Script) {
    switch (Script) {
        case HB_SCRIPT_LATIN: return "en";
        case HB_SCRIPT_GREEK: return "el";
        case HB_SCRIPT_CYRILLIC: return "ru";
        case HB_SCRIPT_ARMENIAN: return "hy";
        case HB_SCRIPT_HEBREW: return "he";
        case HB_SCRIPT_ARABIC: return "ar";
        case HB_SCRIPT_SYRIAC: return "syr";
        case HB_SCRIPT_THAANA: return "dv";
        case HB_SCRIPT_DEVANAGARI: return "hi";
        case HB_SCRIPT_BENGALI: return "bn";
        case HB_SCRIPT_GURMUKHI: return "pa";
        case HB_SCRIPT_GUJARATI: return "gu";
        case HB_SCRIPT_ORIYA: return "or";
        case HB_SCRIPT_TAMIL: return "ta";
        case HB_SCRIPT_TELUGU: return "te";
        case HB_SCRIPT_KANNADA: return "kn";
        case HB_SCRIPT_MALAYALAM: return "ml";
        case HB_SCRIPT_SINHALA: return "si";
        case HB_SCRIPT_THAI: return "th";
        case HB_SCRIPT_LAO: return "lo";
        case HB_SCRIPT_TIBETAN: return "bo";
        case HB_SCRIPT_MYANMAR: return "my";
        case HB_SCRIPT_GEORGIAN: return "ka";
        case HB_SCRIPT_HANGUL: return "ko";
        case HB_SCRIPT_ETHIOPIC: return "am";
        case HB_SCRIPT_CHEROKEE: return "chr";
        case HB_SCRIPT_CANADIAN_SYLLABICS: return "cr";
        case HB_SCRIPT_OGHAM: return "sga";
        case HB_SCRIPT_RUNIC: return "non";
        case HB_SCRIPT_KHMER: return "km";
        case HB_SCRIPT_MONGOLIAN: return "mn";
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return "ja";
        case HB_SCRIPT_BOPOMOFO: return "zh-TW";
        case HB_SCRIPT_YI: return "ii";
        default: return nullptr;
    }
}

// Scripts whose text Qt takes only from a font with OpenType substitutions for them: a font
// without them does not serve an item of the script, the first fallback family that has them
// does.
bool ScriptNeedsLayoutTables(hb_script_t Script) {
    switch (Script) {
        case HB_SCRIPT_SYRIAC:
        case HB_SCRIPT_THAANA:
        case HB_SCRIPT_DEVANAGARI:
        case HB_SCRIPT_BENGALI:
        case HB_SCRIPT_GURMUKHI:
        case HB_SCRIPT_GUJARATI:
        case HB_SCRIPT_ORIYA:
        case HB_SCRIPT_TAMIL:
        case HB_SCRIPT_TELUGU:
        case HB_SCRIPT_KANNADA:
        case HB_SCRIPT_MALAYALAM:
        case HB_SCRIPT_SINHALA:
        case HB_SCRIPT_KHMER:
        case HB_SCRIPT_NKO: return true;
        default: return false;
    }
}

// Whether Face's substitutions (GSUB) have Script, or AAT tables act on any script.
bool FaceServesScript(const TGlyphFace& Face, hb_script_t Script) {
    for (const hb_tag_t aat : {HB_TAG('m', 'o', 'r', 't'), HB_TAG('m', 'o', 'r', 'x')}) {
        hb_blob_t* blob = hb_face_reference_table(Face.Face, aat);
        const bool has = hb_blob_get_length(blob) > 0;
        hb_blob_destroy(blob);
        if (has) return true;
    }
    unsigned count = HB_OT_MAX_TAGS_PER_SCRIPT;
    hb_tag_t tags[HB_OT_MAX_TAGS_PER_SCRIPT];
    hb_ot_tags_from_script_and_language(Script, HB_LANGUAGE_INVALID, &count, tags, nullptr, nullptr);
    return hb_ot_layout_table_select_script(Face.Face, HB_OT_TAG_GSUB, count, tags, nullptr, nullptr);
}

// What fontconfig tells of a family asked alone (not substituted, as Qt asks it): the character
// coverage and layout capabilities of the font it matches, and whether that font is of fixed
// pitch. Kept for good; asked by any thread (fontconfig only, no Qt): the workers shaping ahead
// find out what a text they refused needs (WarmMissingFaces), so that the UI thread, which then
// makes the face, finds the answers made.
struct TFamilyCoverage {
    FcPattern* Match = nullptr;  // owned
    FcCharSet* Chars = nullptr;  // inside Match
    std::string Capability;      // "otlayout:latn otlayout:deva ..." (empty: none)
    bool FixedPitch = false;
    TFamilyCoverage() = default;
    TFamilyCoverage(const TFamilyCoverage&) = delete;
    TFamilyCoverage& operator=(const TFamilyCoverage&) = delete;
    ~TFamilyCoverage() {
        if (Match) FcPatternDestroy(Match);
    }
};

// The lock of the fontconfig answers (FamilyCoverage, FallbackFamilies): held only to look an
// answer up or to keep one; fontconfig is asked outside it (two threads asking for the same
// answer at once both ask, the first kept).
std::mutex& FontconfigAnswersLock() {
    static std::mutex lock;
    return lock;
}

const TFamilyCoverage& FamilyCoverage(const QString& Family) {
    static std::unordered_map<std::u16string, std::unique_ptr<TFamilyCoverage>> families;
    std::u16string key = Family.toStdU16String();
    {
        std::lock_guard lock(FontconfigAnswersLock());
        auto it = families.find(key);
        if (it != families.end()) return *it->second;
    }
    auto made = std::make_unique<TFamilyCoverage>();
    TFamilyCoverage& f = *made;
    // Keeps what was found (or what another thread kept meanwhile) and answers it.
    auto Keep = [&]() -> const TFamilyCoverage& {
        std::lock_guard lock(FontconfigAnswersLock());
        return *families.try_emplace(std::move(key), std::move(made)).first->second;
    };
    const QByteArray family = Family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcResult result = FcResultMatch;
    f.Match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!f.Match) return Keep();
    if (FcPatternGetCharSet(f.Match, FC_CHARSET, 0, &f.Chars) != FcResultMatch) f.Chars = nullptr;
    FcChar8* capability = nullptr;
    if (FcPatternGetString(f.Match, FC_CAPABILITY, 0, &capability) == FcResultMatch)
        f.Capability = reinterpret_cast<const char*>(capability);
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(f.Match, FC_SPACING, 0, &spacing) == FcResultMatch) f.FixedPitch = spacing >= FC_MONO;
    return Keep();
}

// The families fontconfig sorts after Primary (a family of Qt's font database) for text of
// Script in Slant (FC_SLANT_*): Primary itself left out, each family once. Kept for good; asked
// by any thread (see FamilyCoverage).
const std::vector<QString>& FallbackFamilies(const QString& Primary, int Slant, hb_script_t Script) {
    const char* language = FallbackLanguage(Script);
    const bool fixedPitch = FamilyCoverage(Primary).FixedPitch;
    using TKey = std::tuple<std::u16string, int, std::string, bool>;
    static std::map<TKey, std::vector<QString>> lists;
    TKey key{Primary.toStdU16String(), Slant, language ? language : "", fixedPitch};
    {
        std::lock_guard lock(FontconfigAnswersLock());
        auto it = lists.find(key);
        if (it != lists.end()) return it->second;
    }
    std::vector<QString> list;
    // Keeps what was found (or what another thread kept meanwhile) and answers it.
    auto Keep = [&]() -> const std::vector<QString>& {
        std::lock_guard lock(FontconfigAnswersLock());
        return lists.try_emplace(std::move(key), std::move(list)).first->second;
    };
    const QByteArray family = Primary.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_SLANT, Slant);
    if (language) {
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    } else {
        // The locale's language (CJK ideographs fall back to the fonts of the reader's language).
        FcPattern* defaults = FcPatternCreate();
        FcDefaultSubstitute(defaults);
        FcChar8* own = nullptr;
        if (FcPatternGetString(defaults, FC_LANG, 0, &own) == FcResultMatch) FcPatternAddString(pattern, FC_LANG, own);
        FcPatternDestroy(defaults);
    }
    if (fixedPitch) {
        FcValue mono;
        mono.type = FcTypeString;
        mono.u.s = reinterpret_cast<const FcChar8*>("monospace");
        FcPatternAddWeak(pattern, FC_FAMILY, mono, FcTrue);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set) return Keep();
    std::vector<QString> seen{Primary.toCaseFolded()};
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
        const QString f = QString::fromUtf8(reinterpret_cast<const char*>(name));
        const QString folded = f.toCaseFolded();
        if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
        seen.push_back(folded);
        list.push_back(f);
    }
    FcFontSetDestroy(set);
    return Keep();
}

// The face of Family that Qt takes for text S's font falls back from: Qt asks a fallback family
// for the font's size, weight and slant and for the style name of the face it took for the font
// itself, and a face of that very name wins over weight and slant (an italic font whose family
// has only a "Regular" face falls back to the "Regular" face of a family that has one, and to
// the italic face of a family that has none). Null: none.
std::shared_ptr<TGlyphFace> FamilyFaceFor(const TResolvedFont& Font, const TShaperFont& S, const QString& Family) {
    QFont f = Font.Font;
    f.setFamily(Family);
    f.setStyleName(S.Primary->Raw.styleName());
    QRawFont raw = ResolvedFamilyFace(f);
    if (!raw.isValid()) raw = QRawFont::fromFont(f);
    return raw.isValid() ? MakeFace(raw) : nullptr;
}

// Whether Family may have C: fontconfig's coverage of it has C, or fontconfig gives none.
bool FamilyMayCover(const QString& Family, char32_t C) {
    const TFamilyCoverage& coverage = FamilyCoverage(Family);
    return !coverage.Chars || FcCharSetHasChar(coverage.Chars, C);
}

// The OpenType tags of a script, to find the families whose layout tables name it: fontconfig
// lists the scripts of a font's layout tables, so only such a family is loaded to be asked.
class TScriptLayoutTags {
public:
    explicit TScriptLayoutTags(hb_script_t Script) {
        hb_ot_tags_from_script_and_language(Script, HB_LANGUAGE_INVALID, &FCount, FTags, nullptr, nullptr);
    }
    bool NamedBy(const QString& Family) const {
        const std::string& capability = FamilyCoverage(Family).Capability;
        for (unsigned k = 0; k < FCount; ++k) {
            char tag[5] = {};
            hb_tag_to_string(FTags[k], tag);
            if (capability.find(std::string("otlayout:") + tag) != std::string::npos) return true;
        }
        return false;
    }

private:
    unsigned FCount = HB_OT_MAX_TAGS_PER_SCRIPT;
    hb_tag_t FTags[HB_OT_MAX_TAGS_PER_SCRIPT];
};

// The face Qt draws C in where S's font lacks it (the font itself where no fallback has it).
std::shared_ptr<const TGlyphFace> CoveringFace(const TResolvedFont& Font, const TShaperFont& S, char32_t C) {
    for (const QString& family : FallbackFamilies(S.Primary->Family, S.Primary->Slant, ScriptOf(C))) {
        if (!FamilyMayCover(family, C)) continue;
        std::shared_ptr<const TGlyphFace> face = FamilyFaceFor(Font, S, family);
        if (face && face->HasGlyph(C)) return face;
    }
    return S.Primary;
}

// The face an item of Script starts from in S's font: the font itself, unless the script needs
// layout tables the font lacks; then the first fallback family whose face has them (the font
// itself where none has).
std::shared_ptr<const TGlyphFace> ScriptStartFace(const TResolvedFont& Font, const TShaperFont& S, hb_script_t Script) {
    if (!ScriptNeedsLayoutTables(Script) || FaceServesScript(*S.Primary, Script)) return S.Primary;
    const TScriptLayoutTags tags(Script);
    for (const QString& family : FallbackFamilies(S.Primary->Family, S.Primary->Slant, Script)) {
        if (!tags.NamedBy(family)) continue;
        std::shared_ptr<const TGlyphFace> face = FamilyFaceFor(Font, S, family);
        if (face && FaceServesScript(*face, Script)) return face;
    }
    return S.Primary;
}

std::shared_ptr<const TGlyphFace> FallbackFace(const TResolvedFont& Font, TShaperFont& S, char32_t C, bool MayAsk,
                                               bool& Unknown) {
    {
        std::shared_lock lock(S.Lock);
        auto it = S.Fallback.find(C);
        if (it != S.Fallback.end()) return it->second;
    }
    if (!MayAsk) {
        Unknown = true;
        return nullptr;
    }
    TFaceAnswers* answers = AnswersOf(Font, S);
    if (answers) {
        auto known = answers->Fallback.find(C);
        if (known != answers->Fallback.end())
            if (auto face = AnsweredFace(known->second, S)) {
                std::unique_lock lock(S.Lock);
                S.Fallback.emplace(C, face);
                return face;
            }
    }
    // The font Qt draws the character in, laid out alone.
    std::shared_ptr<const TGlyphFace> face = CoveringFace(Font, S, C);
    if (face->Family == S.Primary->Family && face->Raw.styleName() == S.Primary->Raw.styleName()) face = S.Primary;
    if (answers) {
        TFaceAnswer a;
        RememberAnswer(&a, face, S);
        if (a.Primary || a.Raw.isValid()) answers->Fallback[C] = a;
    }
    std::unique_lock lock(S.Lock);
    S.Fallback.emplace(C, face);
    return face;
}

// The face of the items of script Script in Font (ScriptStartFace; on the UI thread), kept per
// font and remembered per family and style.
std::shared_ptr<const TGlyphFace> ScriptFace(const TResolvedFont& Font, TShaperFont& S, hb_script_t Script,
                                             bool MayAsk, bool& Unknown) {
    // Items of a script that needs no layout tables start from the font itself.
    if (!ScriptNeedsLayoutTables(Script)) return S.Primary;
    {
        std::shared_lock lock(S.Lock);
        auto it = S.ScriptFaces.find(int(Script));
        if (it != S.ScriptFaces.end()) return it->second;
    }
    if (!MayAsk) {
        Unknown = true;
        return nullptr;
    }
    TFaceAnswers* answers = AnswersOf(Font, S);
    if (answers) {
        auto known = answers->Scripts.find(int(Script));
        if (known != answers->Scripts.end())
            if (auto face = AnsweredFace(known->second, S)) {
                std::unique_lock lock(S.Lock);
                S.ScriptFaces.emplace(int(Script), face);
                return face;
            }
    }
    std::shared_ptr<const TGlyphFace> face = ScriptStartFace(Font, S, Script);
    if (face->Family == S.Primary->Family && face->Raw.styleName() == S.Primary->Raw.styleName()) face = S.Primary;
    if (answers) {
        TFaceAnswer a;
        RememberAnswer(&a, face, S);
        if (a.Primary || a.Raw.isValid()) answers->Scripts[int(Script)] = a;
    }
    std::unique_lock lock(S.Lock);
    S.ScriptFaces.emplace(int(Script), face);
    return face;
}

TShaperFont* ShaperOf(const TResolvedFont& Font) { return Font.Shaper.get(); }

// ---------------------------------------------------------------- HarfBuzz buffers per thread

struct TBuffer {
    hb_buffer_t* B = hb_buffer_create();
    ~TBuffer() { hb_buffer_destroy(B); }
};

hb_buffer_t* ThreadBuffer() {
    thread_local TBuffer buffer;
    hb_buffer_clear_contents(buffer.B);
    return buffer.B;
}

hb_script_t ScriptOf(char32_t C) {
    return C < ShapingCharPropsEnd ? CharProps[C].Script : hb_unicode_script(hb_unicode_funcs_get_default(), C);
}

}  // namespace

bool CanShapeWithHarfBuzz(std::u16string_view Text) {
    for (Char c : Text) {
        if (c < 0x2028) {  // most text: below the separators and direction controls
            if (c == u'\t') return false;
            continue;
        }
        if (c == 0x2028 || c == 0x2029 || IsDirectionControl(c)) return false;
    }
    return true;
}

bool IsOutlineFace(const QRawFont& Raw) {
    const std::shared_ptr<TGlyphFace> face = MakeFace(Raw);
    return face && face->Tables->Scalable;
}

bool PrepareHarfBuzzFont(const TResolvedFont& Font) {
    if (!Font.Shaper) {
        rtl::CheckMainThread("preparing a shaping font");
        auto s = std::make_shared<TShaperFont>();
        s->Primary = MakeFace(Font.Raw.isValid() ? Font.Raw : QRawFont::fromFont(Font.Font));
        s->Failed = !s->Primary;
        Font.Shaper = s;
    }
    return !Font.Shaper->Failed;
}

namespace {


// One step of Qt's itemisation by script: the script that the code point C continues or
// starts after text in script Last (common when none came yet). Common and inherited
// characters continue the script before them, and so does a combining mark of any script after
// a real one; a real script's letter starts its own (a mark too, with nothing but common
// characters before it).
hb_script_t NextScript(hb_script_t Last, const TShapingCharProps& P) {
    if (P.Common || P.Script == Last) return Last;
    if (Last != HB_SCRIPT_COMMON && P.Mark) return Last;
    return P.Script;
}
hb_script_t NextScript(hb_script_t Last, char32_t C) { return NextScript(Last, CharPropsOf(C)); }

char32_t CodePointAt(std::u16string_view S, std::size_t& I) {
    char32_t c = S[I++];
    if (c >= 0xD800 && c <= 0xDBFF && I < S.size() && S[I] >= 0xDC00 && S[I] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (S[I++] - 0xDC00);
    return c;
}

// What a shaping call works with, per unit, code point, item and glyph.
struct TItem {
    std::size_t From, To;  // units
    uint8_t Level;
    hb_script_t Script;
    const TGlyphFace* Face;
    float Width = 0;
    std::size_t GlyphsFrom = 0, GlyphsTo = 0;
};
struct TGlyph {
    uint32_t Id;
    uint32_t Cluster;
    float Advance;
    float Dx, Dy;
    bool UnsafeToBreak;
};
struct TCluster {
    std::size_t From;
    float Left, Right;
};
struct TShapeScratch {
    std::u16string Shaped;
    std::vector<TCodePoint> Cps;
    std::vector<uint8_t> Grapheme, Level, Unsafe;
    std::vector<hb_script_t> Script;
    std::vector<char32_t> Starter;
    std::vector<const TGlyphFace*> Face;
    std::vector<std::shared_ptr<const TGlyphFace>> Used;
    std::vector<TItem> Items;
    std::vector<TGlyph> Glyphs;
    std::vector<std::size_t> Order;
    std::vector<TCluster> Clusters, Logical;
};

// ---------------------------------------------------------------- words shaped alone

// Text repeats its words: where a plan lets words be shaped alone (SpacePart), an item of
// simple characters is shaped word by word, and each thread keeps the glyphs of the words it
// shaped last, per face and script, to give them again without shaping. The words kept are
// bounded (all let go when they fill their table) and let go when the font caches are emptied.

// Whether the unit C may stand in a word shaped alone: a character HarfBuzz maps and positions
// on its own in the default shaper (Latin, Greek, Cyrillic, punctuation, CJK ideographs), never
// a mark, joiner or fraction slash (which act on their neighbours), nor half of a surrogate
// pair (AloneEmojiAt). (The word joiner, which soft hyphens are shaped as, is hidden after
// positioning, whatever is around it.)
bool InAloneWord(Char C) {
    if (C < 0x300) return true;
    if (C >= 0x370 && C < 0x530) return !(C >= 0x483 && C <= 0x489) && C != 0x37A;
    return (C >= 0x2010 && C <= 0x2027) || (C >= 0x2030 && C <= 0x205E && C != 0x2044) || C == 0x2060 ||
           (C >= 0x20A0 && C <= 0x20C0) || (C >= 0x4E00 && C <= 0x9FFF);
}

// The number of units (2) of the emoji whose surrogate pair starts at I in S, when it may stand
// in a word shaped alone (a picture that takes no modifier, joiner or selector as it stands),
// else 0.
std::size_t AloneEmojiAt(std::u16string_view S, std::size_t I) {
    if ((S[I] != 0xD83C && S[I] != 0xD83D) || I + 1 >= S.size() || S[I + 1] < 0xDC00 || S[I + 1] > 0xDFFF) return 0;
    const char32_t cp = 0x10000 + ((char32_t(S[I]) - 0xD800) << 10) + (S[I + 1] - 0xDC00);
    return (cp >= 0x1F300 && cp <= 0x1F3FA) || (cp >= 0x1F400 && cp <= 0x1F64F) ? 2 : 0;
}

// A glyph of a piece shaped alone, as HarfBuzz gave it (cluster from the piece's start).
struct TWordGlyph {
    uint32_t Id;
    uint32_t Cluster;
    int32_t Advance, Dx, Dy;
    bool UnsafeToBreak;
};

std::atomic<uint64_t> WordCacheGeneration{0};
std::atomic<bool> ShapeWordsAlone{true};

// The pieces a thread shaped last: an open-addressed table of pieces (set, text) over one
// array of their units and one of their glyphs, 8 bytes a glyph (only pieces whose glyphs all
// stand at their pen position are kept): 6,144 pieces and 32,768 glyphs at most, about half a
// MiB when full (1 MiB with the longest words). The table starts at 1,024 slots and doubles as
// it fills: a worker of the shaping pool meets some 500 to 750 pieces of a document's words,
// and a full-sized table of each of seven workers cost 0.8 MiB of the peak. A set is the pieces of one
// face (size included), script and direction, or those of one font file, script and direction
// whose glyphs take the face's own advances at every size.
class TWordCache {
public:
    struct TGlyph {
        uint16_t Id;
        uint8_t Cluster;
        uint8_t UnsafeToBreak;
        int32_t Advance;  // (0 in a set of every size)
    };
    static constexpr std::size_t MaxPieceLength = 48;
    // The hash of a piece's text, and of the piece in a set.
    static constexpr uint64_t HashSeed = 0xCBF29CE484222325ull;
    static uint64_t HashStep(uint64_t H, Char C) { return (H ^ C) * 0x100000001B3ull; }
    static uint32_t Hash(uint16_t Set, uint64_t Text) {
        uint64_t h = Text ^ (uint64_t(Set) << 40);
        h ^= h >> 29;
        return uint32_t(h * 0xBF58476D1CE4E5B9ull >> 32) | 1;
    }

    // Empties the table; Release also forgets the sets and gives the memory back.
    void Clear(bool Release) {
        if (Release) {
            FSlots = std::vector<TSlot>();
            FUnits = std::u16string();
            FGlyphs = std::vector<TGlyph>();
            FSets = decltype(FSets)();
            FRecent[0] = FRecent[1] = {};
        } else {
            std::fill(FSlots.begin(), FSlots.end(), TSlot{});
            FUnits.clear();
            FGlyphs.clear();
        }
        FCount = 0;
    }
    // The number of the set of Owner (a face or a font file's tables), Script and Direction. At
    // most two are asked for at a time: a table with too many sets starts afresh before.
    uint16_t Set(const void* Owner, hb_script_t Script, hb_direction_t Direction) {
        const TSetKey key{Owner, Script, Direction};
        for (const auto& [k, set] : FRecent)
            if (k == key) return set;
        auto it = FSets.find(key);
        if (it == FSets.end()) it = FSets.emplace(key, uint16_t(FSets.size() + 1)).first;
        FRecent[1] = FRecent[0];
        FRecent[0] = *it;
        return it->second;
    }
    bool SetsFull() const { return FSets.size() >= 0xFFF0; }
    // The glyphs kept for Piece of Set, whose text hashes to Text (null when none are; Count
    // receives their number).
    const TGlyph* Find(uint16_t Set, std::u16string_view Piece, uint64_t Text, std::size_t& Count) const {
        if (FSlots.empty() || !Set) return nullptr;
        const uint32_t h = Hash(Set, Text);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const TSlot& s = FSlots[i];
            if (!s.Hash) return nullptr;
            if (s.Hash == h && s.Set == Set && s.Length == Piece.size() &&
                std::equal(Piece.begin(), Piece.end(), FUnits.begin() + s.UnitsFrom)) {
                Count = s.Count;
                return FGlyphs.data() + s.GlyphsFrom;
            }
        }
    }
    // Keeps Glyphs for Piece of Set (not found), when they can be kept (without their
    // advances: Sized false).
    // Keeps Glyphs for Piece, whose text hashes to Text (HashSeed, then HashStep for each unit), in Set.
    void Add(uint16_t Set, std::u16string_view Piece, uint64_t Text, const std::vector<TWordGlyph>& Glyphs, bool Sized) {
        if (!Set || Piece.size() > MaxPieceLength || Glyphs.size() > 255) return;
        for (const TWordGlyph& g : Glyphs)
            if (g.Dx || g.Dy || g.Id > 0xFFFF || g.Cluster > 0xFF) return;
        if (FSlots.empty()) FSlots.resize(MinSlots);
        if (FCount >= MaxPieces || FGlyphs.size() + Glyphs.size() > MaxGlyphs) Clear(false);
        if (FCount >= FSlots.size() * 3 / 4) Grow();
        const uint32_t h = Hash(Set, Text);
        const std::size_t mask = FSlots.size() - 1;
        std::size_t i = h & mask;
        while (FSlots[i].Hash) i = (i + 1) & mask;
        FSlots[i] = {h, Set, uint8_t(Piece.size()), uint8_t(Glyphs.size()), uint32_t(FUnits.size()), uint32_t(FGlyphs.size())};
        FUnits.append(Piece);
        for (const TWordGlyph& g : Glyphs)
            FGlyphs.push_back({uint16_t(g.Id), uint8_t(g.Cluster), uint8_t(g.UnsafeToBreak), Sized ? g.Advance : 0});
        ++FCount;
    }
    uint64_t Generation = 0;

private:
    static constexpr std::size_t MinSlots = 1024;  // powers of two
    static constexpr std::size_t Slots = 8192;
    static constexpr std::size_t MaxPieces = Slots * 3 / 4;
    static constexpr std::size_t MaxGlyphs = 32768;
    struct TSlot {
        uint32_t Hash = 0;  // 0: empty
        uint16_t Set = 0;
        uint8_t Length = 0, Count = 0;
        uint32_t UnitsFrom = 0, GlyphsFrom = 0;
    };
    struct TSetKey {
        const void* Owner;
        hb_script_t Script;
        hb_direction_t Direction;
        bool operator==(const TSetKey&) const = default;
    };
    struct TSetHash {
        std::size_t operator()(const TSetKey& K) const {
            return std::hash<const void*>()(K.Owner) ^ (std::size_t(K.Script) * 0x9E3779B97F4A7C15ull) ^
                   std::size_t(K.Direction);
        }
    };
    // Twice the slots, the pieces placed again by their hashes (their units and glyphs stay).
    void Grow() {
        std::vector<TSlot> grown(FSlots.size() * 2);
        const std::size_t mask = grown.size() - 1;
        for (const TSlot& s : FSlots) {
            if (!s.Hash) continue;
            std::size_t i = s.Hash & mask;
            while (grown[i].Hash) i = (i + 1) & mask;
            grown[i] = s;
        }
        FSlots = std::move(grown);
    }
    std::vector<TSlot> FSlots;
    std::u16string FUnits;
    std::vector<TGlyph> FGlyphs;
    std::size_t FCount = 0;
    std::unordered_map<TSetKey, uint16_t, TSetHash> FSets;
    std::pair<TSetKey, uint16_t> FRecent[2] = {};  // the sets asked for last
};

TWordCache& ThreadWordCache() {
    thread_local TWordCache cache;
    const uint64_t generation = WordCacheGeneration.load(std::memory_order_relaxed);
    if (cache.Generation != generation) {
        cache.Clear(true);
        cache.Generation = generation;
    }
    return cache;
}

// Shapes the piece of Text in [From, To) alone (no context) with Plan into Out.
void ShapeAlone(std::u16string_view Text, std::size_t From, std::size_t To, const TGlyphFace& Face,
                hb_shape_plan_t* Plan, const hb_segment_properties_t& Props, std::vector<TWordGlyph>& Out) {
    Out.clear();
    hb_buffer_t* b = ThreadBuffer();
    hb_buffer_add_utf16(b, reinterpret_cast<const uint16_t*>(Text.data() + From), int(To - From), 0, int(To - From));
    hb_buffer_set_segment_properties(b, &Props);
    hb_buffer_set_flags(b, HB_BUFFER_FLAG_DEFAULT);
    hb_shape_plan_execute(Plan, Face.Font, b, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, nullptr);
    for (unsigned g = 0; g < count; ++g)
        Out.push_back({info[g].codepoint, info[g].cluster, pos[g].x_advance, pos[g].x_offset, pos[g].y_offset,
                       (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0});
}

// Whether the unit C may stand in a right-to-left word shaped alone: what InAloneWord allows
// and the Hebrew letters (no point or accent, which are marks).
bool InAloneRtlWord(Char C) { return InAloneWord(C) || (C >= 0x5D0 && C <= 0x5EA); }

// Shapes the units [From, To) of Text in Face with Plan, whose words may be shaped alone as
// Part says, piece by piece (each a run of spaces and the word after it), appending the glyphs
// to Glyphs (clusters in Text) and their advance, in 1/64 px, to Width; false (nothing
// appended) when some unit must be shaped with its neighbours. HarfBuzz applies the lookups of
// right-to-left text in logical order too and gives the glyphs in visual order: a right-to-left
// item's pieces are shaped from the first (the kerned space after a word then comes first in its
// glyphs, and the space that starts a piece last) and their glyphs stand from the last piece's
// to the first's.
bool ShapeByWords(std::u16string_view Text, std::size_t From, std::size_t To, const TGlyphFace& Face,
                  hb_shape_plan_t* Plan, TSpacePart Part, bool Shared, const hb_segment_properties_t& Props,
                  std::vector<TGlyph>& Glyphs, int64_t& Width) {
    if (Part == spNone || !ShapeWordsAlone.load(std::memory_order_relaxed)) return false;
    const bool rtl = Props.direction == HB_DIRECTION_RTL;
    TWordCache& cache = ThreadWordCache();
    if (cache.SetsFull()) cache.Clear(true);
    const uint16_t set = cache.Set(&Face, Props.script, Props.direction);
    // Pieces whose glyphs take their nominal advances are kept once for every size of the font
    // where no lookup of the plan may move a glyph by an amount that rounds away at some size
    // and not at another without marking it (Part spAlone/spKerned with Shared).
    const uint16_t shared = Shared ? cache.Set(Face.Tables.get(), Props.script, Props.direction) : 0;
    thread_local std::vector<TWordGlyph> fresh;
    // What the kerning pair before a space gave it, for the piece that starts with that space.
    int32_t carryAdvance = 0, carryDx = 0, carryDy = 0;
    bool carryUnsafe = false, carry = false;
    const std::size_t glyphsBefore = Glyphs.size();
    const int64_t widthBefore = Width;
    auto refuse = [&] {
        Glyphs.resize(glyphsBefore);
        Width = widthBefore;
        return false;
    };
    auto put = [&](std::size_t P, bool First, uint32_t Id, uint32_t Cluster, int32_t Advance, int32_t Dx, int32_t Dy,
                   bool Unsafe) {
        if (First && carry) {
            Advance += carryAdvance;
            Dx += carryDx;
            Dy += carryDy;
            Unsafe = Unsafe || carryUnsafe;
        }
        Glyphs.push_back({Id, uint32_t(Cluster + P), float(Advance) / 64, float(Dx) / 64, -float(Dy) / 64, Unsafe});
        Width += Advance;
    };
    // Whether glyphs shaped alone are the font's own at their nominal advances: one glyph per
    // cluster in order, none moved, marked or a mark.
    auto nominal = [&](const std::vector<TWordGlyph>& G) {
        for (std::size_t k = 0; k < G.size(); ++k) {
            const TWordGlyph& w = G[k];
            if (w.UnsafeToBreak || w.Dx || w.Dy || w.Advance != Face.AdvanceOf(w.Id) ||
                (k > 0 && w.Cluster <= G[k - 1].Cluster) ||
                hb_ot_layout_get_glyph_class(Face.Face, w.Id) == HB_OT_LAYOUT_GLYPH_CLASS_MARK)
                return false;
        }
        return true;
    };
    // The piece that starts at P: its end and the hash of its text, read in one pass; false
    // when a unit must be shaped with its neighbours.
    auto scan = [&](std::size_t P, std::size_t& E, uint64_t& Hash) {
        std::size_t e = P;
        uint64_t hash = TWordCache::HashSeed;
        for (; e < To && Text[e] == u' '; ++e) hash = TWordCache::HashStep(hash, u' ');
        while (e < To && Text[e] != u' ') {
            if (rtl ? InAloneRtlWord(Text[e]) : InAloneWord(Text[e])) {
                hash = TWordCache::HashStep(hash, Text[e++]);
                continue;
            }
            if (!AloneEmojiAt(Text.substr(0, To), e)) return false;
            hash = TWordCache::HashStep(TWordCache::HashStep(hash, Text[e]), Text[e + 1]);
            e += 2;
        }
        E = e;
        Hash = hash;
        return true;
    };
    // Appends the glyphs of the piece [P, E) whose text hashes to Hash; false when they cannot
    // follow the piece before as the whole item's do.
    auto shapePiece = [&](std::size_t p, std::size_t e, uint64_t hash) {
        // With kerned spaces, the space after the word is shaped with it (and left out).
        const std::size_t context = Part == spKerned && e < To ? 1 : 0;
        if (context) hash = TWordCache::HashStep(hash, u' ');
        const std::u16string_view piece = Text.substr(p, e + context - p);
        const std::size_t own = e - p;  // the piece's units without the context
        std::size_t count = 0;
        const TWordCache::TGlyph* g = cache.Find(shared, piece, hash, count);
        const bool sized = g == nullptr;
        if (!g) g = cache.Find(set, piece, hash, count);
        if (!g) {
            ShapeAlone(Text, p, e + context, Face, Plan, Props, fresh);
            if (shared && nominal(fresh))
                cache.Add(shared, piece, hash, fresh, false);
            else
                cache.Add(set, piece, hash, fresh, true);
            count = fresh.size();
        }
        auto clusterOf = [&](std::size_t k) { return g ? uint32_t(g[k].Cluster) : fresh[k].Cluster; };
        // The piece's own glyphs [first, last): without the context space, the last glyph left
        // to right and the first right to left.
        std::size_t first = 0, last = count, space = 0;
        if (context) {
            if (count < 2) return false;
            space = rtl ? 0 : count - 1;
            const std::size_t next = rtl ? 1 : count - 2;  // the glyph beside it
            if (clusterOf(space) != own || clusterOf(next) >= own) return false;
            if (rtl)
                first = 1;
            else
                last = count - 1;
        }
        // The glyph of the piece's first unit, which takes what the pair before it gave the space.
        const std::size_t lead = rtl ? last - 1 : first;
        if (carry && (last == first || clusterOf(lead) != 0)) return false;
        if (g) {
            for (std::size_t k = first; k < last; ++k)
                put(p, k == lead, g[k].Id, g[k].Cluster, sized ? g[k].Advance : Face.AdvanceOf(g[k].Id), 0, 0,
                    g[k].UnsafeToBreak);
        } else {
            for (std::size_t k = first; k < last; ++k) {
                const TWordGlyph& w = fresh[k];
                put(p, k == lead, w.Id, w.Cluster, w.Advance, w.Dx, w.Dy, w.UnsafeToBreak);
            }
        }
        carry = context != 0;
        if (carry) {
            // The space alone takes its nominal advance (no lookup but pair kerning names it).
            const uint32_t id = g ? g[space].Id : fresh[space].Id;
            const int32_t advance = g ? (sized ? g[space].Advance : Face.AdvanceOf(id)) : fresh[space].Advance;
            carryAdvance = advance - Face.AdvanceOf(id);
            carryDx = g ? 0 : fresh[space].Dx;
            carryDy = g ? 0 : fresh[space].Dy;
            carryUnsafe = g ? g[space].UnsafeToBreak != 0 : fresh[space].UnsafeToBreak;
            // Right to left, an item whose space the pair before it moved is shaped whole:
            // carrying such a move over has not been compared with whole shaping there (no
            // installed font kerns a right-to-left letter with a space).
            if (rtl && (carryAdvance || carryDx || carryDy || carryUnsafe)) return false;
        }
        return true;
    };
    // Right to left: where each piece's glyphs start, to turn the pieces round afterwards.
    thread_local std::vector<std::size_t> starts;
    starts.clear();
    for (std::size_t p = From; p < To;) {
        std::size_t e = p;
        uint64_t hash = 0;
        if (rtl) starts.push_back(Glyphs.size());
        if (!scan(p, e, hash) || !shapePiece(p, e, hash)) return refuse();
        p = e;
    }
    if (rtl && starts.size() > 1) {
        // The pieces from the last to the first, each keeping its glyphs' order.
        std::reverse(Glyphs.begin() + std::ptrdiff_t(glyphsBefore), Glyphs.end());
        std::size_t at = glyphsBefore, end = Glyphs.size();
        for (std::size_t k = starts.size(); k-- > 0;) {
            const std::size_t length = end - starts[k];
            std::reverse(Glyphs.begin() + std::ptrdiff_t(at), Glyphs.begin() + std::ptrdiff_t(at + length));
            at += length;
            end = starts[k];
        }
    }
    return true;
}

// The thread's scratch arrays (a long text's are given back afterwards: see TScratchHold).
TShapeScratch& ThreadScratch() {
    thread_local TShapeScratch scratch;
    return scratch;
}

struct TScratchHold {
    std::size_t Length;
    ~TScratchHold() {
        if (Length > 4096) ThreadScratch() = TShapeScratch();
    }
};

// The scripts of the code points Cps as Qt itemises them (NextScript), the characters at the
// start taking the script of the text before them (Context.Before), or else the first real
// script among them, or else the first after them (Context.After); and per code point the
// character that started its script, to ask Qt for the script's face with. True when all are
// common (they are then given Latin).
bool ItemScripts(const std::vector<TCodePoint>& Cps, TScriptContext Context, std::vector<hb_script_t>& Script,
                 std::vector<char32_t>& Starter) {
    const std::size_t m = Cps.size();
    Script.assign(m, HB_SCRIPT_COMMON);
    Starter.assign(m, 0);
    hb_script_t last = Context.Before ? ScriptOf(Context.Before) : HB_SCRIPT_COMMON;
    char32_t lastStarter = Context.Before;
    for (std::size_t k = 0; k < m; ++k) {
        const hb_script_t next = NextScript(last, Cps[k].P);
        if (next != last) lastStarter = Cps[k].C;
        if (last == HB_SCRIPT_COMMON && next != HB_SCRIPT_COMMON)
            for (std::size_t j = 0; j < k; ++j) {
                Script[j] = next;
                Starter[j] = lastStarter;
            }
        Script[k] = last = next;
        Starter[k] = lastStarter;
    }
    if (last == HB_SCRIPT_COMMON && Context.After) {
        last = ScriptOf(Context.After);
        for (std::size_t k = 0; k < m; ++k) {
            Script[k] = last;
            Starter[k] = Context.After;
        }
    }
    const bool allCommon = last == HB_SCRIPT_COMMON;
    if (allCommon)
        for (hb_script_t& sc : Script) sc = HB_SCRIPT_LATIN;
    return allCommon;
}

}  // namespace

char32_t ScriptAfterText(std::u16string_view Text, char32_t Before) {
    hb_script_t last = Before ? ScriptOf(Before) : HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < Text.size();) {
        const char32_t c = CodePointAt(Text, i);
        const hb_script_t next = NextScript(last, c);
        if (next != last) Before = c;
        last = next;
    }
    return Before;
}

char32_t FirstScriptOfText(std::u16string_view Text, std::size_t* At) {
    for (std::size_t i = 0; i < Text.size();) {
        const std::size_t at = i;
        const char32_t c = CodePointAt(Text, i);
        if (NextScript(HB_SCRIPT_COMMON, c) != HB_SCRIPT_COMMON) {
            if (At) *At = at;
            return c;
        }
    }
    if (At) *At = Text.size();
    return 0;
}

bool ScriptsDependOnContext(std::u16string_view Text, TScriptContext Context, std::size_t From, std::size_t To) {
    if (!Context.Before && !Context.After) return false;
    std::vector<TCodePoint> cps;
    CodePoints(Text, cps);
    std::vector<hb_script_t> alone, within;
    std::vector<char32_t> starter;
    ItemScripts(cps, {}, alone, starter);
    ItemScripts(cps, Context, within, starter);
    for (std::size_t k = 0; k < cps.size(); ++k)
        if (cps[k].At >= From && cps[k].At < To && alone[k] != within[k]) return true;
    return false;
}

void WarmMissingFaces(const TResolvedFont& Font, const std::vector<TMissingFace>& Missing) {
    const TShaperFont* S = Font.Shaper.get();
    if (!S || !S->Primary) return;
    const TGlyphFace& primary = *S->Primary;
    for (const TMissingFace& m : Missing) {
        if (!m.C) continue;
        const hb_script_t script = ScriptOf(m.C);
        if (m.Kind == TMissingFace::mfFallback) {
            // As CoveringFace goes through the families: up to the first whose coverage has it.
            for (const QString& family : FallbackFamilies(primary.Family, primary.Slant, script))
                if (FamilyMayCover(family, m.C)) break;
        } else if (m.Kind == TMissingFace::mfScript && ScriptNeedsLayoutTables(script) &&
                   !FaceServesScript(primary, script)) {
            // As ScriptStartFace: up to the first family whose layout tables name the script.
            const TScriptLayoutTags tags(script);
            for (const QString& family : FallbackFamilies(primary.Family, primary.Slant, script))
                if (tags.NamedBy(family)) break;
        }
    }
}

void PrepareMissingFace(const TResolvedFont& Font, const TMissingFace& Missing) {
    rtl::CheckMainThread("asking for a shaping face");
    if (!PrepareHarfBuzzFont(Font) || !Missing.C) return;
    bool unknown = false;
    if (Missing.Kind == TMissingFace::mfScript)
        ScriptFace(Font, *Font.Shaper, ScriptOf(Missing.C), true, unknown);
    else if (Missing.Kind == TMissingFace::mfFallback)
        FallbackFace(Font, *Font.Shaper, Missing.C, true, unknown);
}

namespace {

// Whether every character of S is a grapheme of its own, filling G with the starts (the second
// unit of a surrogate pair starts none); false (G undefined) otherwise. Characters of the
// grapheme class "other" (not combining, joining, prepended, Hangul or a regional indicator)
// break from each other and from controls: the letters, digits and punctuation below U+0300
// (but a carriage return, which holds a line feed after it), Greek, Cyrillic and Hebrew
// letters, general punctuation, the word joiner soft hyphens are shaped as, CJK ideographs
// and the common emoji.
bool SimpleGraphemes(std::u16string_view S, std::vector<uint8_t>& G) {
    G.assign(S.size() + 1, 1);
    for (std::size_t i = 0; i < S.size(); ++i) {
        const Char c = S[i];
        if (c < 0x300) {
            if (c == u'\r') return false;
            continue;
        }
        if ((c >= 0x370 && c <= 0x482) || (c >= 0x48A && c <= 0x52F) || (c >= 0x5D0 && c <= 0x5EA) ||
            (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || c == 0x2060 || (c >= 0x4E00 && c <= 0x9FFF))
            continue;
        if (AloneEmojiAt(S, i)) {
            G[++i] = 0;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

void ClearShapedWords() { WordCacheGeneration.fetch_add(1, std::memory_order_relaxed); }

void SetShapeWordsAlone(bool On) { ShapeWordsAlone.store(On, std::memory_order_relaxed); }

// The units of one grapheme shaped together at most (see the items below).
constexpr std::size_t MaxGraphemeUnitsPerItem = 256;

bool ShapeWithHarfBuzz(TShapeData& D, const TResolvedFont& Font, bool MayAskQt, TScriptContext Context,
                       std::vector<TMissingFace>* Missing) {
    if (MayAskQt) PrepareHarfBuzzFont(Font);
    TShaperFont* shaper = ShaperOf(Font);
    if (!shaper || shaper->Failed) return false;
    const String& text = D.Text;
    const std::size_t n = text.size();
    // The working arrays are the thread's, kept from call to call (a formatting pass shapes
    // thousands of short texts).
    TShapeScratch& scratch = ThreadScratch();
    const TScratchHold hold{n};
    // A soft hyphen inside a line is invisible and takes no room: shaped as a word joiner.
    std::u16string& shaped = scratch.Shaped;
    shaped.assign(text);
    for (Char& c : shaped)
        if (c == 0x00AD) c = 0x2060;
    std::vector<TCodePoint>& cps = scratch.Cps;
    CodePoints(shaped, cps);
    const std::size_t m = cps.size();
    // Graphemes: where a caret may stand (a cluster of the measuring model may start).
    std::vector<uint8_t>& grapheme = scratch.Grapheme;
    if (!SimpleGraphemes(shaped, grapheme)) {
        grapheme.assign(n + 1, 0);
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(shaped.data()), qsizetype(n));
        for (qsizetype p = 0; p >= 0 && p <= qsizetype(n); p = f.toNextBoundary()) grapheme[std::size_t(p)] = 1;
    }
    // Text with no right-to-left character read left to right is all at level 0.
    std::vector<uint8_t>& level = scratch.Level;
    if (D.HasRTL || D.RightToLeft)
        BidiLevels(cps, D.RightToLeft, level);
    else
        level.assign(m, 0);
    // Scripts, as Qt itemises them, and the character that started each.
    std::vector<hb_script_t>& script = scratch.Script;
    std::vector<char32_t>& starter = scratch.Starter;
    const bool allCommon = ItemScripts(cps, Context, script, starter);
    // Faces, character by character as Qt maps them: the face of the character's item (the
    // font itself, or the font of the item's script where the font does not serve it) when it
    // has the character, otherwise the font Qt falls back to for that character, otherwise the
    // font itself when it has it; a character no font has is drawn in the item's face. A joiner
    // after a character in a fallback font stays in that font when it has it.
    std::vector<const TGlyphFace*>& face = scratch.Face;
    face.assign(m, shaper->Primary.get());
    std::vector<std::shared_ptr<const TGlyphFace>>& used = scratch.Used;
    used.clear();
    auto use = [&](const std::shared_ptr<const TGlyphFace>& F) {
        if (F.get() != shaper->Primary.get() && std::find(used.begin(), used.end(), F) == used.end()) used.push_back(F);
    };
    const TGlyphFace* itemFace = shaper->Primary.get();
    hb_script_t itemScript = HB_SCRIPT_INVALID;
    const TGlyphFace* lastFallback = nullptr;
    for (std::size_t k = 0; k < m; ++k) {
        if (script[k] != itemScript) {
            itemScript = script[k];
            itemFace = shaper->Primary.get();
            // Latin text in a font that has the letter is shaped in the font itself (a font
            // with Latin letters serves Latin text), without asking Qt.
            if (!allCommon && starter[k] &&
                !(itemScript == HB_SCRIPT_LATIN && itemFace->HasGlyph(starter[k]))) {
                bool unknown = false;
                auto f = ScriptFace(Font, *shaper, itemScript, MayAskQt, unknown);
                if (unknown) {
                    // Refused; the faces still unknown are all named for the caller to ask for.
                    if (!Missing) return false;
                    Missing->push_back({TMissingFace::mfScript, starter[k]});
                }
                if (f) {
                    itemFace = f.get();
                    use(f);
                }
            }
        }
        const char32_t c = cps[k].C;
        if (lastFallback && (c == 0x200D || c == 0x200C) && lastFallback->HasGlyph(c)) {
            face[k] = lastFallback;
            continue;
        }
        lastFallback = nullptr;
        face[k] = itemFace;
        if (itemFace->HasGlyph(c)) continue;
        bool unknown = false;
        auto f = FallbackFace(Font, *shaper, c, MayAskQt, unknown);
        if (unknown) {
            if (!Missing) return false;
            Missing->push_back({TMissingFace::mfFallback, c});
            continue;
        }
        if (f && f.get() != shaper->Primary.get() && f.get() != itemFace) {
            face[k] = f.get();
            lastFallback = f.get();
            use(f);
        } else if (itemFace != shaper->Primary.get() && shaper->Primary->HasGlyph(c)) {
            face[k] = shaper->Primary.get();
        }
    }
    if (Missing && !Missing->empty()) return false;
    // Items: runs of one level, script and face, each holding at most MaxGraphemeUnitsPerItem
    // units of one grapheme. HarfBuzz looks back over the marks before a mark for the glyph it
    // attaches to in some fonts (DejaVu, Caladea), so a grapheme of thousands of combining marks
    // shaped in one piece would take time that grows with the square of its length; no written
    // grapheme comes near the bound. The marks of a later item stand where the pen is, unattached
    // (the item is shaped with the text before it as context, so no placeholder is put before
    // them); their advances, and so every width, are the same.
    std::vector<TItem>& items = scratch.Items;
    items.clear();
    for (std::size_t k = 0; k < m;) {
        std::size_t e = k + 1;
        std::size_t graphemeFrom = cps[k].At;  // where the item's part of its last grapheme starts
        while (e < m && level[e] == level[k] && script[e] == script[k] && face[e] == face[k]) {
            const std::size_t at = cps[e].At;
            if (grapheme[at])
                graphemeFrom = at;
            else if (at - graphemeFrom >= MaxGraphemeUnitsPerItem)
                break;
            ++e;
        }
        items.push_back({cps[k].At, e < m ? cps[e].At : n, level[k], script[k], face[k]});
        k = e;
    }
    // Shape each item with the whole text as its context; read its glyphs in one pass.
    std::vector<TGlyph>& glyphs = scratch.Glyphs;
    glyphs.clear();
    for (TItem& it : items) {
        hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
        props.direction = (it.Level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        props.script = it.Script;
        props.language = hb_language_get_default();
        const TGlyphFace::TPlan plan = it.Face->Plan(props);
        it.GlyphsFrom = glyphs.size();
        int64_t w = 0;
        if (!ShapeByWords(shaped, it.From, it.To, *it.Face, plan.Plan, plan.Words, plan.Shared, props, glyphs, w)) {
            hb_buffer_t* b = ThreadBuffer();
            hb_buffer_add_utf16(b, reinterpret_cast<const uint16_t*>(shaped.data()), int(n), unsigned(it.From),
                                int(it.To - it.From));
            hb_buffer_set_segment_properties(b, &props);
            hb_buffer_set_flags(b, hb_buffer_flags_t((it.From == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                     (it.To == n ? HB_BUFFER_FLAG_EOT : 0)));
            hb_shape_plan_execute(plan.Plan, it.Face->Font, b, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, nullptr);
            for (unsigned g = 0; g < count; ++g) {
                glyphs.push_back({info[g].codepoint, info[g].cluster, float(pos[g].x_advance) / 64,
                                  float(pos[g].x_offset) / 64, -float(pos[g].y_offset) / 64,
                                  (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0});
                w += pos[g].x_advance;
            }
        }
        it.GlyphsTo = glyphs.size();
        it.Width = float(double(w) / 64);
    }
    // Visual order of the items: reverse each run of items at a level or above, from the
    // highest level down to the lowest odd one.
    std::vector<std::size_t>& order = scratch.Order;
    order.resize(items.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    uint8_t hi = 0, lowOdd = 255;
    for (const TItem& it : items) {
        hi = std::max(hi, it.Level);
        if (it.Level & 1) lowOdd = std::min(lowOdd, it.Level);
    }
    for (int lv = hi; lv >= int(lowOdd) && lv > 0; --lv) {
        for (std::size_t k = 0; k < order.size();) {
            if (items[order[k]].Level < lv) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < order.size() && items[order[e]].Level >= lv) ++e;
            std::reverse(order.begin() + std::ptrdiff_t(k), order.begin() + std::ptrdiff_t(e));
            k = e;
        }
    }
    // Cluster extents. A cluster of glyphs covers the units from its first to the next
    // cluster's; the carets inside it (grapheme starts: a ligature's letters) share its width
    // in proportion to the units before them, as Qt places a caret inside a ligature. A
    // grapheme that the shaper splits into several clusters takes their extents together.
    constexpr float None = std::numeric_limits<float>::infinity();
    std::fill(D.Left.begin(), D.Left.end(), None);
    std::fill(D.Right.begin(), D.Right.end(), -None);
    for (std::size_t i = 0; i < n; ++i)
        if (grapheme[i]) D.Flags[i] |= TShapeData::ClusterStart;
    // The grapheme start at or before unit P. Asked mostly from left to right: from the unit
    // asked for last on, the walk stops there (a grapheme of many items is walked once).
    std::size_t ownerAt = 0, ownerOf = 0;
    auto owner = [&](std::size_t p) {
        std::size_t q = p;
        if (p >= ownerAt) {
            while (q > ownerAt && !grapheme[q]) --q;
            if (q == ownerAt) q = ownerOf;  // no grapheme starts after the unit asked for last
        } else {
            while (q > 0 && !grapheme[q]) --q;
        }
        ownerAt = p;
        ownerOf = q;
        return q;
    };
    auto extend = [&](std::size_t p, float a, float b) {
        const std::size_t o = owner(p);
        D.Left[o] = std::min(D.Left[o], std::min(a, b));
        D.Right[o] = std::max(D.Right[o], std::max(a, b));
    };
    D.Glyphs.clear();
    D.Glyphs.reserve(items.size());
    double x = 0;
    for (std::size_t v = 0; v < order.size(); ++v) {
        const TItem& it = items[order[v]];
        const bool rtl = it.Level & 1;
        // Clusters in visual order with their extents.
        std::vector<TCluster>& clusters = scratch.Clusters;
        clusters.clear();
        // Items that follow each other in one face (a Greek word in a Latin font, digits, the
        // space after a fallback run) are drawn as one run: the glyphs stand where they are, so
        // the run is the same to the painter, and each run costs a head in the cache. (The
        // runs were reserved for every item: the one taken stays where it is.)
        std::shared_ptr<const TGlyphFace> runFace;
        for (const auto& f : used)
            if (f.get() == it.Face) runFace = f;
        if (!runFace) runFace = shaper->Primary;
        if (D.Glyphs.empty() || D.Glyphs.back().Face != runFace) {
            // Room for the glyphs of this item and of those after it in the same face.
            std::size_t room = 0;
            for (std::size_t w = v; w < order.size() && items[order[w]].Face == it.Face; ++w)
                room += items[order[w]].GlyphsTo - items[order[w]].GlyphsFrom;
            TShapedGlyphs& fresh = D.Glyphs.emplace_back();
            fresh.Face = std::move(runFace);
            fresh.Glyphs.reserve(room);
            fresh.X.reserve(room);
            fresh.Y.reserve(room);
        }
        TShapedGlyphs& run = D.Glyphs.back();
        double pen = x;
        for (std::size_t g = it.GlyphsFrom; g < it.GlyphsTo; ++g) {
            const TGlyph& gl = glyphs[g];
            run.Glyphs.push_back(gl.Id);
            run.X.push_back(float(pen) + gl.Dx);
            run.Y.push_back(gl.Dy);
            const float a = float(pen), b = float(pen + gl.Advance);
            if (!clusters.empty() && clusters.back().From == gl.Cluster) {
                clusters.back().Left = std::min(clusters.back().Left, a);
                clusters.back().Right = std::max(clusters.back().Right, b);
            } else {
                clusters.push_back({gl.Cluster, a, b});
            }
            pen += gl.Advance;
        }
        // The end of each cluster's units: the next cluster in logical order.
        std::vector<TCluster>& logical = scratch.Logical;
        logical.assign(clusters.begin(), clusters.end());
        if (rtl) std::reverse(logical.begin(), logical.end());
        for (std::size_t c = 0; c < logical.size(); ++c) {
            const std::size_t from = logical[c].From;
            const std::size_t to = c + 1 < logical.size() ? logical[c + 1].From : it.To;
            if (to <= from) continue;
            const float l = logical[c].Left, r = logical[c].Right, w = r - l;
            // Caret points inside: the cluster's first unit and the grapheme starts after it.
            if (to == from + 1) {
                // One unit (most clusters): the shares below are 0 and 1 exactly.
                if (!rtl)
                    extend(from, l, l + w);
                else
                    extend(from, r - w, r);
                continue;
            }
            std::size_t p = from;
            while (p < to) {
                std::size_t q = p + 1;
                while (q < to && !grapheme[q]) ++q;
                const float f0 = float(p - from) / float(to - from), f1 = float(q - from) / float(to - from);
                if (!rtl)
                    extend(p, l + w * f0, l + w * f1);
                else
                    extend(p, r - w * f1, r - w * f0);
                p = q;
            }
        }
        x += it.Width;
        if (run.Glyphs.empty()) D.Glyphs.pop_back();  // an item without glyphs makes no run
    }
    for (std::size_t i = 0; i < n; ++i)
        if ((D.Flags[i] & TShapeData::ClusterStart) && D.Left[i] == None) D.Left[i] = D.Right[i] = 0;
    // Safe breaks: units where the text before and the text from there on, each shaped alone,
    // give the glyphs they have here. In left-to-right text, unit c is one when
    // - it starts a letter of strong left-to-right direction that joins nothing (so the levels
    //   on either side resolve alone as they do here, neither side changes the other's joining
    //   forms, and its grapheme starts afresh: same face, same fallback state) after no
    //   boundary neutral (which would take the level before it here and the paragraph's alone);
    // - its script is a real one and one came before it (so the common characters on either
    //   side take the scripts they take here);
    // - it starts an item, or HarfBuzz says the glyph run may be broken at its cluster.
    // - (either reading direction) it follows a letter of a real script and strong direction
    //   that ends a grapheme, where HarfBuzz may break the glyph run: the text before, alone,
    //   ends with a strong letter, so its levels, scripts and faces are decided as here by what
    //   comes before it (no rule of the bidirectional algorithm looks past a strong letter),
    //   and its glyphs are those it has here (a safe end). A letter that joins its neighbours
    //   (Arabic) counts only before a character that joins nothing, whatever HarfBuzz says.
    std::vector<uint8_t>& unsafe = scratch.Unsafe;
    unsafe.assign(n + 1, 1);
    for (const TItem& it : items) {
        for (std::size_t g = it.GlyphsFrom; g < it.GlyphsTo; ++g) {
            const uint32_t c = glyphs[g].Cluster;
            if (g > it.GlyphsFrom && c == glyphs[g - 1].Cluster) continue;
            // The flag is the cluster's (every glyph of a cluster has it): in a right-to-left
            // item the glyphs of a cluster stand together too.
            if (c < n) unsafe[c] = glyphs[g].UnsafeToBreak && c != it.From;
        }
    }
    // A letter of a real script written left to right that joins nothing.
    auto isWordLetter = [&](std::size_t k) {
        if (k >= m) return false;
        const TShapingCharProps& p = cps[k].P;
        return p.Bidi == bL && !p.Common && p.Letter && p.JoinsNothing;
    };
    // A letter of a real script and strong direction, after which a piece may end before unit
    // c of code point k.
    auto endsPiece = [&](std::size_t k) {
        if (k == 0 || k >= m) return false;
        const TShapingCharProps &a = cps[k - 1].P, &b = cps[k].P;
        const TBidi d = a.Bidi;
        if ((d != bL && d != bR && d != bAL) || a.Common || !a.Letter) return false;
        return a.JoinsNothing || (b.JoinsNothing && !b.Mark && cps[k].C != 0x200C && cps[k].C != 0x200D);
    };
    if (!D.RightToLeft) {
        bool realBefore = false;
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t c = cps[k].At;
            const TShapingCharProps& props = cps[k].P;
            if (k > 0 && realBefore && !props.Common && grapheme[c] && !unsafe[c] && props.Bidi == bL &&
                cps[k - 1].P.Bidi != bBN && props.JoinsNothing)
                D.Flags[c] |= TShapeData::SafeBreak;
            else if (cps[k].C == u' ' && isWordLetter(k - 1) && isWordLetter(k + 1) && grapheme[c] &&
                     grapheme[cps[k + 1].At] && !unsafe[c] && script[k - 1] == script[k + 1] &&
                     face[k - 1] == shaper->Primary.get() && face[k] == face[k - 1] && face[k + 1] == face[k])
                // A space between two letters of one script written left to right, in the font
                // itself: it resolves to the paragraph's level and the script of its letters
                // whether it ends the text before it or starts the text after it, and no glyph
                // reaches across it (so a line piece ending before the space between two words
                // is read from the running sums).
                D.Flags[c] |= TShapeData::SafeBreak;
            else if (endsPiece(k) && grapheme[c] && !unsafe[c])
                // A line piece ending before a space, a digit or a letter of another script is
                // read from the running sums.
                D.Flags[c] |= TShapeData::SafeEnd;
            realBefore = realBefore || !props.Common;
        }
    } else {
        // Right-to-left paragraphs have no safe breaks (a piece alone would start with the
        // paragraph's direction where the text before it may have given its first characters
        // another), but pieces from the start or a clean cut end safely after a letter.
        for (std::size_t k = 1; k < m; ++k)
            if (endsPiece(k) && grapheme[cps[k].At] && !unsafe[cps[k].At]) D.Flags[cps[k].At] |= TShapeData::SafeEnd;
    }
    D.Width = float(x);
    D.Ascent = Font.Ascent;
    float descent = Font.Descent;
    for (const auto& f : used) {
        D.Ascent = std::max(D.Ascent, f->Ascent);
        descent = std::max(descent, f->Descent);
    }
    D.Height = D.Ascent + descent;
    D.Drawable = true;
    return true;
}

std::vector<int32_t> ShapingAdvances(const QRawFont& Raw) {
    std::vector<int32_t> r;
    if (const std::shared_ptr<TGlyphFace> face = MakeFace(Raw)) {
        r.resize(hb_face_get_glyph_count(face->Face));
        for (std::size_t g = 0; g < r.size(); ++g) r[g] = face->AdvanceOf(hb_codepoint_t(g));
    }
    return r;
}

uint32_t NominalGlyph(const TGlyphFace& Face, char32_t C) {
    const std::vector<uint16_t>& latin = Face.Tables->Latin;
    if (C < latin.size()) return latin[C] == TGlyphFace::NoGlyph ? 0 : latin[C];
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(Face.Font, C, &g) ? g : 0;
}

std::vector<char32_t> GlyphCharacters(const TGlyphFace& Face) {
    std::vector<char32_t> r(hb_face_get_glyph_count(Face.Face), 0);
    hb_set_t* chars = hb_set_create();
    hb_face_collect_unicodes(Face.Face, chars);
    // In ascending order, so that the first character met for a glyph is its lowest.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(chars, &c);) {
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(Face.Font, c, &g) && g < r.size() && r[g] == 0) r[g] = char32_t(c);
    }
    hb_set_destroy(chars);
    return r;
}

const QRawFont& FaceRawFont(const TGlyphFace& Face) { return Face.Raw; }

void DrawShapedGlyphs(QPainter& P, const TShapeData& D, const QFont& Font, QPointF Origin) {
    // The lists handed to Qt are kept from run to run: a run shares them only while it is
    // drawn, so the next run refills the same blocks instead of allocating two lists (a page
    // of a PDF draws some hundred runs).
    static thread_local QList<quint32> ids;
    static thread_local QList<QPointF> pos;
    const bool underline = Font.underline(), strikeOut = Font.strikeOut(), overline = Font.overline();
    for (const TShapedGlyphs& g : D.Glyphs) {
        const std::size_t n = std::min({g.Glyphs.size(), g.X.size(), g.Y.size()});
        ids.resize(qsizetype(n));
        pos.resize(qsizetype(n));
        quint32* id = ids.data();
        QPointF* at = pos.data();
        for (std::size_t k = 0; k < n; ++k) {
            id[k] = g.Glyphs[k];
            at[k] = QPointF(g.X[k], g.Y[k]);
        }
        QGlyphRun run;
        run.setRawFont(g.Face->Raw);
        run.setGlyphIndexes(ids);
        run.setPositions(pos);
        run.setUnderline(underline);
        run.setStrikeOut(strikeOut);
        run.setOverline(overline);
        P.drawGlyphRun(Origin, run);
    }
}

}  // namespace fmx
