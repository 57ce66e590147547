#include "fmx/Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "fmx/FontQt.h"
#include "fmx/LruCache.h"
#include "fmx/ShapingQt.h"
#include "rtl/Threads.h"

namespace fmx {

namespace {

// A paint device of exactly 96 dpi: fonts resolved against it get their pixel size from
// their point size at that resolution, whatever the screen's or printer's resolution.
const QPaintDevice* FixedDpiDevice() {
    static QImage image = [] {
        QImage im(1, 1, QImage::Format_ARGB32_Premultiplied);
        im.setDotsPerMeterX(3780);  // 96.012 dpi; the device reports 96
        im.setDotsPerMeterY(3780);
        return im;
    }();
    return &image;
}

// Sizes beyond these make no sense on a page and only waste glyph caches.
constexpr float MinFontSize = 0.1f;
constexpr float MaxFontSize = 10000.0f;

float SaneSize(float Size) { return std::isfinite(Size) ? std::clamp(Size, MinFontSize, MaxFontSize) : 12.0f; }

int ReadI16(const QByteArray& t, int at) {
    return int16_t((uint8_t(t[at]) << 8) | uint8_t(t[at + 1]));
}
int ReadU16(const QByteArray& t, int at) { return (uint8_t(t[at]) << 8) | uint8_t(t[at + 1]); }

QFont MakeQFont(const String& Family, float Size, TFontStyles Style) {
    QFont f;
    f.setFamily(QString::fromStdU16String(Family));
    f.setPointSizeF(SaneSize(Size) * 72.0 / FixedFontDpi);
    f.setWeight(Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setItalic(Style.Contains(fsItalic));
    f.setUnderline(Style.Contains(fsUnderline));
    f.setStrikeOut(Style.Contains(fsStrikeOut));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return QFont(f, FixedDpiDevice());
}

// A font file without tables (a Type 1 font, which fontconfig may list beside an OpenType
// copy of the same family and style): the OpenType copy, loaded at Raw's size, whose tables
// then give the line metrics. Raw itself when there is none.
QRawFont FontMetricsTwin(const QRawFont& Raw) {
    if (!Raw.fontTable("head").isEmpty()) return Raw;
    const QByteArray family = Raw.familyName().toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_SLANT, Raw.style() == QFont::StyleNormal ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_WEIGHT, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return Raw;
    const int weight = FcWeightFromOpenType(int(Raw.weight()));
    QRawFont twin = Raw;
    int bestDistance = 1 << 30;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        int index = 0, w = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
        const QByteArray f(reinterpret_cast<const char*>(format));
        if (f != "TrueType" && f != "CFF") continue;
        if (FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &w) != FcResultMatch) continue;
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (std::abs(w - weight) >= bestDistance) continue;
        QRawFont candidate(QString::fromUtf8(reinterpret_cast<const char*>(file)), Raw.pixelSize());
        if (!candidate.isValid() || candidate.fontTable("head").isEmpty()) continue;
        bestDistance = std::abs(w - weight);
        twin = candidate;
    }
    FcFontSetDestroy(set);
    return twin;
}

// The line, underline and strike-out metrics of a font file in its design units (the same at
// every size).
struct TUnitMetrics {
    bool Valid = false;  // a "head" table with units per em
    double UnitsPerEm = 0;
    bool HavePost = false, HaveHhea = false, HaveOs2 = false, HaveStrike = false;
    int UnderlinePos = 0, UnderlineThick = 0;
    int HheaAscent = 0, HheaDescent = 0, HheaGap = 0;
    bool UseTypo = false;
    int TypoAscent = 0, TypoDescent = 0, TypoGap = 0, WinAscent = 0, WinDescent = 0;
    int StrikeSize = 0, StrikePos = 0;
};

TUnitMetrics ReadUnitMetrics(const QRawFont& raw) {
    TUnitMetrics u;
    QByteArray head = raw.fontTable("head");
    if (head.size() < 54) return u;
    const int upem = ReadU16(head, 18);
    if (upem <= 0) return u;
    u.Valid = true;
    u.UnitsPerEm = upem;
    // post: underlinePosition (the top of the line, y up) and underlineThickness.
    QByteArray post = raw.fontTable("post");
    if (post.size() >= 12) {
        u.HavePost = true;
        u.UnderlinePos = ReadI16(post, 8);
        u.UnderlineThick = ReadI16(post, 10);
    }
    // hhea: ascender, descender and lineGap (bytes 4..9).
    QByteArray hhea = raw.fontTable("hhea");
    if (hhea.size() >= 10) {
        u.HaveHhea = true;
        u.HheaAscent = ReadI16(hhea, 4);
        u.HheaDescent = ReadI16(hhea, 6);
        u.HheaGap = ReadI16(hhea, 8);
    }
    // OS/2 from version 0 on: fsSelection (62), sTypoAscender, sTypoDescender, sTypoLineGap,
    // usWinAscent, usWinDescent (68..77); yStrikeoutSize and yStrikeoutPosition (the top of the
    // stroke, y up) at 26 and 28.
    QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 78) {
        u.HaveOs2 = true;
        u.TypoAscent = ReadI16(os2, 68);
        u.TypoDescent = ReadI16(os2, 70);
        u.TypoGap = ReadI16(os2, 72);
        u.WinAscent = ReadU16(os2, 74);
        u.WinDescent = ReadU16(os2, 76);
        u.UseTypo = (ReadU16(os2, 62) & 0x80) != 0;
    }
    if (os2.size() >= 30) {
        u.HaveStrike = true;
        u.StrikeSize = ReadI16(os2, 26);
        u.StrikePos = ReadI16(os2, 28);
    }
    return u;
}

TFontMetrics ScaleFontMetrics(const TResolvedFont& r, const TUnitMetrics& u, double PixelSize) {
    TFontMetrics m;
    m.Ascent = std::fabs(r.Ascent);
    m.Descent = std::fabs(r.Descent);
    m.Size = float(PixelSize);
    if (!u.Valid) return m;
    const double k = PixelSize / u.UnitsPerEm;
    if (u.HavePost && u.UnderlineThick > 0) {
        m.UnderlineValid = true;
        m.UnderlineThickness = float(u.UnderlineThick * k);
        m.UnderlinePosition = float(u.UnderlinePos * k);
    }
    if (u.HaveHhea) {
        m.LineAscent = float(u.HheaAscent * k);
        m.LineDescent = float(-u.HheaDescent * k);
        m.LineGap = float(std::max(0, u.HheaGap) * k);
        m.LineValid = m.LineAscent != 0 || m.LineDescent != 0;
    }
    if (u.HaveOs2) {
        if (u.UseTypo && (u.TypoAscent != 0 || u.TypoDescent != 0)) {
            m.LineAscent = float(u.TypoAscent * k);
            m.LineDescent = float(-u.TypoDescent * k);
            m.LineGap = float(std::max(0, u.TypoGap) * k);
            m.LineValid = true;
        } else if (!m.LineValid && (u.WinAscent != 0 || u.WinDescent != 0)) {
            m.LineAscent = float(u.WinAscent * k);
            m.LineDescent = float(u.WinDescent * k);
            m.LineGap = 0;
            m.LineValid = true;
        }
    }
    if (u.HaveStrike && u.StrikeSize > 0) {
        m.StrikeOutValid = true;
        m.StrikeOutThickness = float(u.StrikeSize * k);
        m.StrikeOutPosition = float(u.StrikePos * k);
    }
    return m;
}

// ---------------------------------------------------------------- the cache of resolved fonts

// Fonts are resolved once per family, size and style; painting asks for the same few fonts
// again and again. Bounded and least-recently-used, like the shaped-text cache.
struct TFontKey {
    String Family;
    uint32_t SizeBits;  // the exact float, after the sanity clamp
    uint32_t Style;
};
struct TFontKeyView {
    std::u16string_view Family;
    uint32_t SizeBits;
    uint32_t Style;
    bool operator==(const TFontKeyView&) const = default;
};
struct TFontKeyHash {
    std::size_t operator()(const TFontKeyView& k) const {
        return std::hash<std::u16string_view>()(k.Family) ^ (std::size_t(k.SizeBits) * 0x9E3779B97F4A7C15ull) ^
               (std::size_t(k.Style) << 7);
    }
};
TFontKeyView ViewOfFontKey(const TFontKey& k) { return {k.Family, k.SizeBits, k.Style}; }

using TFontCache = TLruCache<TFontKey, TFontKeyView, std::shared_ptr<const TResolvedFont>, TFontKeyHash,
                             std::equal_to<TFontKeyView>, &ViewOfFontKey>;

constexpr std::size_t MaxResolvedFonts = 512;

TFontCache& FontCache() {
    rtl::CheckMainThread("the font cache");
    static TFontCache cache(MaxResolvedFonts, MaxResolvedFonts);
    return cache;
}

uint64_t& Generation() {
    static uint64_t generation = 1;
    return generation;
}

// The caches hold what the installed fonts gave; when they change, everything is resolved
// and shaped again.
void WatchFontDatabase() {
    static bool watching = false;
    if (watching || !qGuiApp) return;
    watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ClearFontCaches(); });
}

// ---------------------------------------------------------------- families resolved once

// Qt's font database resolves a family and style through fontconfig (matching, substituting,
// loading the file's engine) for every size anew. An outline font is the same file at every
// size, so the family and style are resolved once, at the size asked first, and the font at
// any other size is that font at the other size (QRawFont::setPixelSize makes an engine over
// the same file without asking the database): the same glyphs, advances, metrics and tables as
// Qt's own resolution at that size (tests/canvasfm/test_measuringClusters.cpp compares them).
// Bitmap fonts, and families with any bitmap file (which Qt chooses by size), are resolved by
// Qt at each size as before. UI thread; emptied with the font caches.
struct TFamilyFace {
    QRawFont Raw;        // the font Qt resolved at the size first asked
    bool Sized = false;  // other sizes are Raw at that size
    // Its metrics in design units (GetFontMetrics), once read.
    bool HaveUnits = false;
    TUnitMetrics Units;
};

std::unordered_map<std::u16string, TFamilyFace>& FamilyFaces() {
    rtl::CheckMainThread("the resolved families");
    static std::unordered_map<std::u16string, TFamilyFace> families;
    return families;
}

// Whether fontconfig lists only outline files for Family.
bool OnlyOutlineFiles(const QString& Family) {
    const QByteArray family = Family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_SCALABLE, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return false;
    bool outlines = set->nfont > 0;
    for (int i = 0; i < set->nfont && outlines; ++i) {
        FcBool scalable = FcFalse;
        outlines = FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
    }
    FcFontSetDestroy(set);
    return outlines;
}

// The pixel size Qt's font database asks of a font engine for QFont Font (set in points at the
// fixed 96 dpi): the size in pixels rounded to 1/100, then to a whole pixel.
double QtRequestPixelSize(const QFont& Font) {
    const double px = std::floor(Font.pointSizeF() * FixedFontDpi / 72.0 * 100 + 0.5) / 100;
    return double(std::llround(px));
}

std::u16string FamilyFaceKey(const QFont& Font) {
    const QString family = Font.family();
    std::u16string key(reinterpret_cast<const char16_t*>(family.utf16()), std::size_t(family.size()));
    key += u'\n';
    key += std::u16string(u"0123")[(Font.bold() ? 1 : 0) + (Font.italic() ? 2 : 0)];
    // A face asked by its style name (a fallback family in the style of the face Qt took for
    // the font it falls back from) is another resolution than the family in its style.
    const QString styleName = Font.styleName();
    if (!styleName.isEmpty()) {
        key += u'\n';
        key.append(reinterpret_cast<const char16_t*>(styleName.utf16()), std::size_t(styleName.size()));
    }
    return key;
}

}  // namespace

QRawFont ResolvedFamilyFace(const QFont& Font) {
    const double px = QtRequestPixelSize(Font);
    if (!(px >= 1 && px < 5000)) return {};
    auto [it, fresh] = FamilyFaces().try_emplace(FamilyFaceKey(Font));
    TFamilyFace& f = it->second;
    if (fresh) {
        f.Raw = QRawFont::fromFont(Font);
        f.Sized = f.Raw.isValid() && f.Raw.pixelSize() == px && IsOutlineFace(f.Raw) &&
                  OnlyOutlineFiles(f.Raw.familyName());
        if (f.Sized) return f.Raw;
    }
    if (!f.Sized) return {};
    QRawFont raw = f.Raw;
    raw.setPixelSize(px);
    return raw.isValid() ? raw : QRawFont();
}

namespace {

std::shared_ptr<const TResolvedFont> Resolve(const String& Family, float Size, TFontStyles Style) {
    WatchFontDatabase();
    const float size = SaneSize(Size);
    const TFontKeyView view{Family, std::bit_cast<uint32_t>(size), uint32_t(Style.ToMask())};
    if (auto* found = FontCache().Find(view)) return *found;
    static uint64_t nextId = 0;
    auto r = std::make_shared<TResolvedFont>();
    r->Font = MakeQFont(Family, size, Style);
    r->Id = ++nextId;
    r->Generation = Generation();
    r->Raw = ResolvedFamilyFace(r->Font);
    if (r->Raw.isValid()) {
        // (QFontMetricsF answers the ascent and descent of the same engine.)
        r->Ascent = float(r->Raw.ascent());
        r->Descent = float(r->Raw.descent());
    } else {
        QFontMetricsF fm(r->Font);
        r->Ascent = float(fm.ascent());
        r->Descent = float(fm.descent());
    }
    FontCache().Insert(TFontKey{Family, view.SizeBits, view.Style}, r, 1);
    return r;
}

}  // namespace

const TResolvedFont& TFont::Resolved() const {
    if (!FResolved || FResolved->Generation != Generation()) FResolved = Resolve(FFamily, FSize, FStyle);
    return *FResolved;
}

uint64_t FontCacheGeneration() { return Generation(); }

void ClearFontCaches() {
    ++Generation();
    FontCache().Clear();
    FamilyFaces().clear();
    ClearShapedTextCache();
    ClearShapedWords();
}

TFontMetrics GetFontMetrics(const TFont& Font) {
    const TResolvedFont& r = Font.Resolved();
    if (!r.HaveMetrics) {
        // A font taken from its family's resolution scales the family's design units (read once);
        // any other reads its own (or its OpenType twin's) tables.
        TFamilyFace* family = nullptr;
        if (r.Raw.isValid()) {
            auto it = FamilyFaces().find(FamilyFaceKey(r.Font));
            if (it != FamilyFaces().end() && it->second.Sized) family = &it->second;
        }
        if (family) {
            if (!family->HaveUnits) {
                family->Units = ReadUnitMetrics(family->Raw);
                family->HaveUnits = true;
            }
            r.Metrics = ScaleFontMetrics(r, family->Units, r.Raw.pixelSize());
        } else {
            const QRawFont raw = FontMetricsTwin(r.Raw.isValid() ? r.Raw : QRawFont::fromFont(r.Font));
            r.Metrics = raw.isValid() ? ScaleFontMetrics(r, ReadUnitMetrics(raw), raw.pixelSize())
                                      : ScaleFontMetrics(r, TUnitMetrics{}, 0);
        }
        r.HaveMetrics = true;
    }
    return r.Metrics;
}

}  // namespace fmx
