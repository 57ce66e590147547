#include "export/fmxRVMarkdownSave.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVMarkdownFuncs.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVWriterCPU.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "document/fmxRVHtmlReadProps.h"
#include "document/fmxRVItemFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/UTF8Blocks.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

const TRVUnicodeString kCRLF = u"\r\n";

// A write-only stream that takes the writer's UTF-16LE bytes and writes their UTF-8 form to
// Target as they come, so that a UTF-8 save needs no UTF-16 copy of the whole text. A piece may
// end inside a code unit or between the two units of a surrogate pair: that part waits for the
// next piece. Finish writes what is left (a lone high surrogate as U+FFFD, as the conversion of
// the whole text would) and drops a last odd byte.
// Writes the UTF-8 form of C (not a surrogate) at P, four bytes written, and returns the end of
// its one to three: the form is chosen without a branch.
inline char* PutUnitUTF8(char* P, uint32_t C) {
    const uint32_t two = (0xC0u | (C >> 6)) | ((0x80u | (C & 0x3Fu)) << 8);
    const uint32_t three = (0xE0u | (C >> 12)) | ((0x80u | ((C >> 6) & 0x3Fu)) << 8) | ((0x80u | (C & 0x3Fu)) << 16);
    const uint32_t form = C < 0x80 ? C : (C < 0x800 ? two : three);
    const unsigned char bytes[4] = {static_cast<unsigned char>(form), static_cast<unsigned char>(form >> 8),
        static_cast<unsigned char>(form >> 16), 0};
    std::memcpy(P, bytes, 4);
    return P + 1 + static_cast<size_t>(C >= 0x80) + static_cast<size_t>(C >= 0x800);
}

#if defined(RV_WRITER_SSSE3)
// For each set of ASCII units among eight (bit k: unit k is ASCII), the shuffle that gathers
// their UTF-8 bytes from the eight two-byte forms (unit k's bytes at 2k and 2k + 1; an ASCII
// unit has only the first), and how many bytes that makes.
struct TUTF8GatherTable {
    alignas(16) uint8_t Shuffle[256][16];
    uint8_t Length[256];
    constexpr TUTF8GatherTable() : Shuffle(), Length() {
        for (unsigned m = 0; m < 256; ++m) {
            unsigned n = 0;
            for (unsigned k = 0; k < 8; ++k) {
                Shuffle[m][n++] = static_cast<uint8_t>(2 * k);
                if (!((m >> k) & 1u)) Shuffle[m][n++] = static_cast<uint8_t>(2 * k + 1);
            }
            Length[m] = static_cast<uint8_t>(n);
            for (; n < 16; ++n) Shuffle[m][n] = 0x80;
        }
    }
};
constexpr TUTF8GatherTable kUTF8Gather;

// The UTF-8 form of the units at P, eight at a time, as long as all eight are below U+0800
// (one or two bytes each: Latin, Greek, Cyrillic, Hebrew, Arabic mixed with ASCII), written
// at Out + B while B stays within Limit. Returns how many units were written; B moves on.
__attribute__((target("ssse3"))) size_t EncodeBelowU0800(const Char* P, size_t N, char* Out, size_t& B, size_t Limit) {
    size_t i = 0;
    size_t b = B;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= N && b <= Limit; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero)) != 0xFFFF)
            break;
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        // Two-byte forms: 110xxxxx in the low byte, 10xxxxxx in the high one; ASCII units as
        // they are (their high byte is dropped by the gathering).
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
        const __m128i trail = _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
        const __m128i forms = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, _mm_or_si128(lead, trail)));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, zero))) & 0xFFu;
        const __m128i gather = _mm_load_si128(reinterpret_cast<const __m128i*>(kUTF8Gather.Shuffle[m]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + b), _mm_shuffle_epi8(forms, gather));
        b += kUTF8Gather.Length[m];
    }
    B = b;
    return i;
}
#endif

class TRVUTF8WritingStream : public rtl::TStream {
public:
    explicit TRVUTF8WritingStream(rtl::TStream* ATarget) : Target(ATarget) {}
    String ClassName() const override { return u"TRVUTF8WritingStream"; }
    Integer Read(void*, Integer) override { return 0; }
    Integer Write(const void* Buffer, Integer Count) override {
        if (Count <= 0) return 0;
        const auto* p = static_cast<const unsigned char*>(Buffer);
        Integer i = 0;
        TRVUnicodeString units;
        units.reserve(static_cast<size_t>(Count / 2 + 1));
        if (HasOddByte) {
            units.push_back(static_cast<Char>(OddByte | (p[0] << 8)));
            HasOddByte = false;
            i = 1;
        }
        for (; i + 1 < Count; i += 2) units.push_back(static_cast<Char>(p[i] | (p[i + 1] << 8)));
        if (i < Count) {
            OddByte = p[i];
            HasOddByte = true;
        }
        Put(units);
        Written += Count;
        return Count;
    }
    // Units of text, as Write would take their bytes (without a copy).
    void WriteUnits(std::u16string_view Units) {
        if (HasOddByte) {
            // Not on a unit boundary: through the bytes.
            for (Char c : Units) {
                const unsigned char b[2] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)};
                Write(b, 2);
            }
            return;
        }
        Put(Units);
        Written += static_cast<Int64>(Units.size()) * 2;
    }
    Int64 Seek(Int64 Offset, rtl::TSeekOrigin Origin) override {
        (void)Offset;
        (void)Origin;
        return Written;  // the bytes taken so far; the stream cannot move
    }
    void Finish() {
        HasOddByte = false;
        if (PendingHigh) Encode(std::u16string_view(&PendingHigh, 1));
        PendingHigh = 0;
        WriteBytes();
    }

private:
    // Writes Units after a high surrogate left from the last piece; a high surrogate at the end
    // waits for the next piece.
    void Put(std::u16string_view Units) {
        if (PendingHigh) {
            if (!Units.empty() && rtl::IsLowSurrogate(Units.front())) {
                const Char pair[2] = {PendingHigh, Units.front()};
                Encode(std::u16string_view(pair, 2));
                Units.remove_prefix(1);
            } else {
                Encode(std::u16string_view(&PendingHigh, 1));
            }
            PendingHigh = 0;
        }
        if (!Units.empty() && rtl::IsHighSurrogate(Units.back())) {
            PendingHigh = Units.back();
            Units.remove_suffix(1);
        }
        Encode(Units);
    }
    // The UTF-8 form of Units (a lone surrogate as U+FFFD) written to Target in blocks, eight
    // units at a time: plain ASCII narrowed at once, other units given one to three bytes
    // without a branch (scripts alternate from word to word); surrogates one by one.
    void Encode(std::u16string_view Units) {
        char* const buf = Bytes;
        size_t b = Used;
        const Char* p = Units.data();
        const size_t n = Units.size();
        size_t i = 0;
        while (i < n) {
            if (b > kBlock - 32) {
                Used = b;
                WriteBytes();
                b = 0;
            }
#if defined(RV_WRITER_SSSE3)
            if (Shuffle && i + 8 > n) {
                // The last few units (a line's end): converted the same way, padded with ASCII
                // units whose bytes are then dropped.
                Char last[8] = {};
                const size_t rest = n - i;
                std::copy(p + i, p + n, last);
                size_t end = b;
                if (EncodeBelowU0800(last, 8, buf, end, kBlock - 32) == 8) {
                    b = end - (8 - rest);
                    i = n;
                    continue;
                }
            }
#endif
            if (i + 8 <= n) {
#if defined(RV_WRITER_SSSE3)
                if (Shuffle) {
                    i += EncodeBelowU0800(p + i, n - i, buf, b, kBlock - 32);
                    if (i + 8 > n) continue;
                    if (b > kBlock - 32) continue;
                }
#endif
#if defined(__SSE2__)
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                        _mm_setzero_si128())) == 0xFFFF) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(buf + b), _mm_packus_epi16(v, v));
                    i += 8;
                    b += 8;
                    continue;
                }
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                        _mm_set1_epi16(static_cast<short>(0xD800)))) == 0) {
                    // No surrogate among the eight: one to three bytes each, in a fixed loop.
                    for (size_t k = 0; k < 8; ++k) b = PutUnitUTF8(buf + b, p[i + k]) - buf;
                    i += 8;
                    continue;
                }
#endif
                const size_t e = i + 8;
                for (; i < e; ++i) {
                    if ((p[i] & 0xF800u) == 0xD800u) break;
                    b = PutUnitUTF8(buf + b, p[i]) - buf;
                }
                if (i == e) continue;
            }
            // One unit or a surrogate pair (a lone surrogate as U+FFFD) by the run-time encoder.
            const Char c = p[i];
            uint32_t cp = c;
            if ((c & 0xF800u) == 0xD800u) {
                cp = 0xFFFD;
                if (rtl::IsHighSurrogate(c) && i + 1 < n && rtl::IsLowSurrogate(p[i + 1])) {
                    cp = rtl::SurrogatePairToCodePoint(c, p[i + 1]);
                    ++i;
                }
            }
            ++i;
            b = static_cast<size_t>(rtl::UTF8PutCodePoint(buf + b, cp) - buf);
        }
        Used = b;
    }
    // Writes the bytes made so far to Target.
    void WriteBytes() {
        if (Used > 0) Target->WriteBuffer(Bytes, static_cast<Int64>(Used));
        Used = 0;
    }

    rtl::TStream* Target;
    // The UTF-8 bytes wait here and go to Target in blocks (small enough to stay in the
    // first-level cache); Finish writes the rest.
    static constexpr size_t kBlock = 8192;
    char Bytes[kBlock + 32];  // a block, and room for eight units of three bytes
    size_t Used = 0;
    Char PendingHigh = 0;
#if defined(RV_WRITER_SSSE3)
    const bool Shuffle = RVWriterHasSSSE3();  // runs below U+0800 converted eight units at a time
#endif
    unsigned char OddByte = 0;
    bool HasOddByte = false;
    Int64 Written = 0;
};

TRVUnicodeString Blanks(size_t Count) { return TRVUnicodeString(Count, u' '); }

// The writer of one call of DoSaveMarkdownToStream: the document-level state (lists), and the
// state of the paragraph being written.
class TMarkdownWriter {
public:
    TMarkdownWriter(TCustomRVData* RVData, rtl::TStream* Stream, TRVMarkdownSavingData* SD)
        : D(RVData), Stream(Stream), SD(SD), Style(RVData->GetRVStyle()), Events(RVData->GetRootEvents()) {
        TRVDataRootProperties* props = RVData->GetRootProperties();
        UseTemplates = props && props->UseStyleTemplates && Style && Style->StyleTemplates();
        PercentEncoded = RVData->GetOptions().Contains(rvoPercentEncodedURL);
        UTF8Stream = dynamic_cast<TRVUTF8WritingStream*>(Stream);
    }
    ~TMarkdownWriter() = default;

    void Run(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs);

private:
    // ---- output (buffered; written in blocks)
    void Out(std::u16string_view S) {
        // The pieces (a line, a marker) are gathered and go to the stream in blocks: a UTF-8
        // stream then converts long runs of units at once instead of a few units per piece.
        // A block of 8 KB stays in the processor's first-level cache from being gathered to
        // being converted (blocks of 64 KB did not, and were measurably slower).
        Buffer += S;
        if (Buffer.size() >= kOutBlock) Flush();
    }
    void EndLine() { Out(kCRLF); }
    void Flush() {
        if (Buffer.empty()) return;
        if (UTF8Stream)
            UTF8Stream->WriteUnits(Buffer);
        else
            RVWriteUnicodeString(Stream, Buffer);
        Buffer.clear();
    }

    bool StartsParagraph(const TCustomRVItemInfo* Item) const { return !Item->SameAsPrev() && !Item->BR(); }
    bool Shown(Integer ItemNo) { return SD->SaveHiddenText || !D->IsHiddenItem(ItemNo); }
    TFontInfo* TextStyle(Integer StyleNo) const {
        // Every item asks for its style several times: the answers are kept while the number
        // of styles stays (the style sheet keeps its styles while a document is written; the
        // writer's other tables by style rely on that too).
        if (static_cast<size_t>(StyleNo) < KnownStyles.size() &&
            KnownStyles.size() == static_cast<size_t>(Style->TextStyles()->Count()))
            if (TFontInfo* ts = KnownStyles[static_cast<size_t>(StyleNo)]) return ts;
        return TextStyleLookup(StyleNo);
    }
    TFontInfo* TextStyleLookup(Integer StyleNo) const {
        if (!Style || StyleNo < 0 || StyleNo >= Style->TextStyles()->Count()) return nullptr;
        TFontInfo* const ts = Style->TextStyles()->GetItem(StyleNo);
        const size_t count = static_cast<size_t>(Style->TextStyles()->Count());
        if (KnownStyles.size() != count) KnownStyles.assign(count, nullptr);
        KnownStyles[static_cast<size_t>(StyleNo)] = ts;
        return ts;
    }
    mutable std::vector<TFontInfo*> KnownStyles;  // by text style; null: not looked up yet
    TParaInfo* ParaStyle(Integer ParaNo) const {
        return Style && ParaNo >= 0 && ParaNo < Style->ParaStyles()->Count() ? Style->ParaStyles()->GetItem(ParaNo)
                                                                              : nullptr;
    }
    const TRVStyleTemplate* TemplateById(TRVStyleTemplateId Id) const {
        return UseTemplates && Id >= 0 ? Style->StyleTemplates()->FindItemById(Id) : nullptr;
    }

    Integer WriteParagraph(Integer First, Integer FirstOffs);
    // Whether Item is a list marker whose list level shows nothing (an empty text pattern).
    bool ShowsNoMarker(TCustomRVItemInfo* Item) const {
        auto* marker = dynamic_cast<TRVMarkerItemInfo*>(Item);
        TRVListLevel* level = marker ? marker->GetLevelInfo(Style) : nullptr;
        return level && level->HasEmptyText();
    }
    void ListHandling(Integer ItemNo);
    TRVUnicodeString MarkerText(bool Numbered, Integer Number) const;
    // Writes S (changed in place: the caller clears it) as one or more lines.
    void WriteLine(TRVUnicodeString& S, bool NonSpaceAfter, bool Final);
    void HandleHyperlink(Integer ItemNo, TCustomRVItemInfo* Item);
    void FlushLink();
    fmx::TFontStyles RunEmphasis(Integer StyleNo);
    // The per-style tables below hold the style sheet's text styles only: a number past its end
    // (a damaged document) is answered without a slot, so it cannot make a table huge.
    bool InSheet(Integer StyleNo) const { return TextStyle(StyleNo) != nullptr; }
    // RunEmphasis found once per text style and kind of paragraph (heading or not) when no
    // style templates take part (they make it depend on the paragraph's template too).
    fmx::TFontStyles RunEmphasisOf(Integer StyleNo) {
        if (UseTemplates || !InSheet(StyleNo)) return RunEmphasis(StyleNo);
        const size_t k = static_cast<size_t>(StyleNo) * 2 + (OutlineLevel >= 1 ? 1 : 0);
        if (k >= EmphasisCache.size()) EmphasisCache.resize(k + 2, -1);
        int8_t& known = EmphasisCache[k];
        if (known < 0) {
            const fmx::TFontStyles r = RunEmphasis(StyleNo);
            known = static_cast<int8_t>((r.Contains(fmx::fsBold) ? 1 : 0) | (r.Contains(fmx::fsItalic) ? 2 : 0));
        }
        fmx::TFontStyles r;
        if (known & 1) r.Include(fmx::fsBold);
        if (known & 2) r.Include(fmx::fsItalic);
        return r;
    }
    std::vector<int8_t> EmphasisCache;  // bit 0 bold, bit 1 italic; -1 not known yet
    // Whether the font of text style StyleNo (TS) is a symbol font, found once per call.
    bool IsSymbolFontStyle(Integer StyleNo, const TFontInfo* TS) {
        if (StyleNo < 0) return false;
        if (!InSheet(StyleNo)) {
            Integer index = -1;
            return RVIsSymbolFont(TS->FontName(), index);
        }
        if (static_cast<size_t>(StyleNo) >= SymbolFontStyles.size()) SymbolFontStyles.resize(static_cast<size_t>(StyleNo) + 1, -1);
        int8_t& known = SymbolFontStyles[static_cast<size_t>(StyleNo)];
        if (known < 0) {
            Integer index = -1;
            known = RVIsSymbolFont(TS->FontName(), index) ? 1 : 0;
        }
        return known == 1;
    }
    // Whether Item is a hyperlink: for a plain text item, its text style's Jump (found once per
    // style), for other items their own answer.
    bool IsJump(const TCustomRVItemInfo* Item) {
        const Integer n = Item->StyleNo;
        if (!InSheet(n) || typeid(*Item) != typeid(TRVTextItemInfo)) return Item->GetBoolValueEx(rvbpJump, Style);
        if (static_cast<size_t>(n) >= JumpStyles.size()) JumpStyles.resize(static_cast<size_t>(n) + 1, -1);
        int8_t& known = JumpStyles[static_cast<size_t>(n)];
        if (known < 0) known = Item->GetBoolValueEx(rvbpJump, Style) ? 1 : 0;
        return known == 1;
    }
    std::vector<int8_t> JumpStyles;  // by text style: 1 a hyperlink style, 0 not, -1 not known yet
    void WriteReferences();

    TCustomRVData* D;
    rtl::TStream* Stream;
    TRVUTF8WritingStream* UTF8Stream = nullptr;  // Stream when it converts to UTF-8: units go in directly
    TRVMarkdownSavingData* SD;
    TRVStyle* Style;
    TRVDataRootEvents* Events;
    bool UseTemplates = false;
    bool PercentEncoded = false;
    TRVUnicodeString Buffer;
    static constexpr size_t kOutBlock = 4096;  // units
    // Reused from run to run and from line to line, so that they keep their memory.
    TRVUnicodeString RunBuf, LineBuf;
    std::vector<int8_t> SymbolFontStyles;  // by text style: 1 symbol font, 0 not, -1 not known yet
    Integer EndNo = -1, EndOffs = 0;

    // ---- lists
    Integer LastListNo = -1, LastListLevel = -1;
    std::vector<TRVUnicodeString> MarkerTexts;
    bool Alternation = true;

    // ---- the paragraph
    TRVUnicodeString CurS;
    fmx::TFontStyles CurStyle;
    bool ParaHasMarker = false;
    bool IsBlockQuote = false;
    const TRVStyleTemplate* ParaTemplate = nullptr;
    Integer OutlineLevel = 0;
    TRVUnicodeString MarkerPrefix;
    Integer IndentWidth = 0;
    Integer LinePos = 0;
    Integer MaxLen = 1;
    bool FirstLine = true, SectionStart = true, LineStart = true;
    bool LinkPending = false;
    TRVUnicodeString LinkTarget, LinkTitle;
};

void TMarkdownWriter::Run(Integer StartNo, Integer StartOffs, Integer AEndNo, Integer AEndOffs) {
    EndNo = AEndNo;
    EndOffs = AEndOffs;
    const bool root = SD->Level == 0;
    Integer progress = 0;
    const bool reporting = root && D->SaveProgressInit(progress, EndNo - StartNo, rvloMarkdownWrite);
    try {
        bool firstPara = true;
        Integer i = StartNo;
        while (i <= EndNo) {
            TCustomRVItemInfo* item = D->GetItem(i);
            // The range's first item starts the first paragraph even inside a paragraph.
            if (i != StartNo && !StartsParagraph(item)) {
                ++i;
                continue;
            }
            // A paragraph whose first item is hidden is written from its first shown item; a
            // paragraph with nothing shown is left out.
            bool shown = Shown(i);
            Integer next = i + 1;
            if (!shown) {
                for (; next <= EndNo && !StartsParagraph(D->GetItem(next)); ++next)
                    if (!shown && Shown(next)) shown = true;
                if (!shown) {
                    i = next;
                    continue;
                }
            }
            if (!firstPara && LastListNo < 0) EndLine();
            const Integer offs = firstPara ? StartOffs : (IsTextItem(item) ? 1 : 0);
            i = WriteParagraph(i, offs);
            firstPara = false;
            if (reporting) D->SaveProgressRun(progress, i - StartNo, EndNo - StartNo, rvloMarkdownWrite);
        }
        if (root && !SD->SingleLine) WriteReferences();
        Flush();
    } catch (...) {
        if (reporting) {
            try {
                D->SaveProgressDone(rvloMarkdownWrite);
            } catch (...) {
                rtl::InputFailureOnly();
            }
        }
        throw;
    }
    if (reporting) D->SaveProgressDone(rvloMarkdownWrite);
}

void TMarkdownWriter::WriteReferences() {
    if (SD->References.Count() == 0) return;
    SD->References.Sort();
    for (Integer k = 0; k < SD->References.Count(); ++k) {
        EndLine();
        Out(SD->References.Strings(k));
        EndLine();
    }
}

// ---------------------------------------------------------------- paragraphs

Integer TMarkdownWriter::WriteParagraph(Integer First, Integer FirstOffs) {
    CurS.clear();
    CurStyle = {};
    FirstLine = SectionStart = LineStart = true;
    LinePos = 0;
    IndentWidth = 0;
    MaxLen = 1;
    LinkPending = false;
    LinkTarget.clear();
    LinkTitle.clear();
    MarkerPrefix.clear();

    TCustomRVItemInfo* firstItem = D->GetItem(First);
    // A marker whose list level shows nothing (the levels of LibreOffice's outline list under
    // its headings) makes no list item: the paragraph is written as it looks, a heading as a
    // heading.
    ParaHasMarker = firstItem->StyleNo == rvsListMarker && !ShowsNoMarker(firstItem);
    TParaInfo* para = ParaStyle(firstItem->ParaNo);
    OutlineLevel = para ? para->OutlineLevel() : 0;
    ParaTemplate = para ? TemplateById(para->StyleTemplateId()) : nullptr;
    IsBlockQuote = !SD->SingleLine && ParaTemplate && TRVMarkdownSavingData::IsBlockQuoteStyleTemplate(ParaTemplate->Name());

    // The list handling belongs to the paragraph, even when its first item is hidden.
    if (!SD->SingleLine && StartsParagraph(firstItem)) {
        ListHandling(First);
        if (!MarkerPrefix.empty()) {
            MarkerPrefix += u' ';
            IndentWidth += static_cast<Integer>(MarkerPrefix.size());
        }
    }

    Integer j = First;
    // A line break carried by a skipped (hidden or empty) item goes to the next item written,
    // so that the texts around it do not run together.
    bool pendingBreak = false;
    for (; j <= EndNo; ++j) {
        TCustomRVItemInfo* item = D->GetItem(j);
        bool newLine = j > First && !item->SameAsPrev();
        if (newLine && !SD->SingleLine && StartsParagraph(item)) break;
        const bool text = IsTextItem(item);
        const Integer textLen = text ? static_cast<Integer>(D->GetItemTextW(j).size()) : 0;
        // The text style of a text item, resolved once.
        const Integer itemStyle = text ? D->GetItemStyle(j) : -1;
        Integer so = j == First ? FirstOffs : (text ? 1 : 0);
        Integer eo;
        if (j == EndNo) {
            eo = EndOffs;
        } else if (!text) {
            eo = 1;
        } else {
            eo = textLen + 1;
            TFontInfo* ts = TextStyle(itemStyle);
            if (textLen == 0 && ts && ts->EmptyWidth() > 0) eo = 2;
        }
        if ((eo <= so && !(text && textLen == 0)) || !Shown(j)) {
            pendingBreak = pendingBreak || newLine;
            continue;
        }
        newLine = newLine || pendingBreak;
        pendingBreak = false;

        if (newLine) {
            // A hard line break inside the paragraph.
            TRVMarkdownSavingData::FinalizeFormatting(CurS, CurStyle);
            FlushLink();
            if (SD->SingleLine || (ParaHasMarker && OutlineLevel >= 1 && OutlineLevel <= 6)) {
                CurS += SD->Options.Contains(rvmdsoUseBR) ? u"<br>" : u" ";
            } else {
                if (!SD->UseATXHeadingFor(OutlineLevel, ParaHasMarker)) CurS += u'\\';
                if (!CurS.empty()) {
                    WriteLine(CurS, false, true);
                } else {
                    EndLine();
                    LinePos = 0;
                }
                FirstLine = false;
                SectionStart = LineStart = true;
                CurS.clear();
            }
        }

        HandleHyperlink(j, item);

        TRVUnicodeString& s = RunBuf;
        s.clear();
        const TRVUnicodeString* run = &s;
        bool encode = true;
        Integer runStyle = -1;
        if (!text) {
            runStyle = D->GetActualTextStyle(item);
            if (!(Events && Events->SaveItemToFile(SD->Path, D, j, rvsfMarkdown, true, s)))
                item->AsMarkdown(D, j, D->GetItemTextW(j), SD, s, encode);
            else
                encode = false;
        } else {
            runStyle = itemStyle;
            TFontInfo* ts = TextStyle(runStyle);
            if (!(ts && ts->Options().Contains(rvteoHidden) && !SD->SaveHiddenText)) {
                const TRVUnicodeString& all = D->GetItemTextW(j);
                const Integer from = std::max<Integer>(so, 1);
                const Integer to = std::min<Integer>(eo, textLen + 1);
                // The item's whole text is appended as it is; a copy is made only for a part of
                // it, a symbol font's plain text or the application's event.
                const bool symbol = ts && IsSymbolFontStyle(runStyle, ts);
                if (from == 1 && to == textLen + 1 && !symbol && !Events) {
                    run = &all;
                } else {
                    if (to > from) s.assign(all, static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
                    if (symbol) s = RVGetSymbolFontPlainText(s, false, ts->FontName());
                    if (Events && Events->SaveItemToFile(SD->Path, D, j, rvsfMarkdown, true, s)) encode = false;
                }
            }
        }
        // Inside a table cell (one line) nothing the text starts with can begin a block: a
        // digit, "#" or "-" stays as it is.
        SD->AppendString(CurS, *run, CurStyle, RunEmphasisOf(runStyle), encode, LineStart && !SD->SingleLine);
        LineStart = j == First && StartsParagraph(item) && !MarkerPrefix.empty();
    }

    TRVMarkdownSavingData::FinalizeFormatting(CurS, CurStyle);
    if (LinkPending) {
        FlushLink();
        if (!SD->SingleLine) {
            EndLine();
            LinePos = 0;
        }
    } else {
        WriteLine(CurS, false, !SD->SingleLine);
        CurS.clear();
    }
    if (!SD->SingleLine) {
        const TRVUnicodeString underline = SD->GetSetextHeadingString(OutlineLevel, MaxLen, ParaHasMarker);
        if (!underline.empty()) {
            if (IsBlockQuote) Out(u"> ");
            Out(underline);
            EndLine();
        }
    }
    return j;
}

// ---------------------------------------------------------------- lists

TRVUnicodeString TMarkdownWriter::MarkerText(bool Numbered, Integer Number) const {
    if (Numbered) return rtl::IntToStr(Number < 0 ? 1 : Number) + (Alternation ? u"." : u")");
    return Alternation ? u"*" : u"-";
}

void TMarkdownWriter::ListHandling(Integer ItemNo) {
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    auto* marker = item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(item) : nullptr;
    TRVListLevel* levelInfo = marker && Shown(ItemNo) ? marker->GetLevelInfo(Style) : nullptr;
    if (levelInfo && levelInfo->HasEmptyText()) levelInfo = nullptr;  // no visible marker: no list item
    if (!levelInfo) {
        // Any other paragraph: an empty line after a list.
        if (LastListNo >= 0) EndLine();
        LastListNo = -1;
        LastListLevel = -1;
        MarkerTexts.clear();
        Alternation = true;
        return;
    }
    const Integer listNo = marker->ListNo;
    const Integer level = std::max<Integer>(marker->Level, 0);
    if (LastListNo >= 0 && LastListNo != listNo) Alternation = !Alternation;
    if (listNo == LastListNo) {
        if (MarkerTexts.size() > static_cast<size_t>(level) + 1) MarkerTexts.resize(static_cast<size_t>(level) + 1);
    } else {
        MarkerTexts.clear();
    }
    // Missing outer levels get placeholder items ("* &nbsp;") so that the nesting is kept.
    size_t w = 0;
    for (Integer L = 0; L < level; ++L) {
        if (static_cast<size_t>(L) >= MarkerTexts.size()) {
            TRVListLevel* li = RVGetListLevelInfo(Style, listNo, L);
            MarkerTexts.push_back(MarkerText(li && li->HasNumbering(), li ? li->StartFrom() : 1));
            if (L > 0) EndLine();
            const TRVUnicodeString& mt = MarkerTexts.back();
            if (IsBlockQuote && SD->Options.Contains(rvmdsoListInBlockQuote))
                Out(u"> " + Blanks(w) + mt + u" &nbsp;");
            else if (IsBlockQuote)
                Out(Blanks(w) + mt + u" > &nbsp;");
            else
                Out(Blanks(w) + mt + u" &nbsp;");
            EndLine();
        }
        w += MarkerTexts[static_cast<size_t>(L)].size() + 1;
    }
    if (LastListNo >= 0 && (listNo != LastListNo || level != LastListLevel)) EndLine();
    if (listNo != LastListNo || level > LastListLevel || MarkerTexts.size() <= static_cast<size_t>(level))
        MarkerTexts.push_back(MarkerText(levelInfo->HasNumbering(), marker->Counter));
    MarkerPrefix = Blanks(w) + MarkerTexts[static_cast<size_t>(level)];
    LastListNo = listNo;
    LastListLevel = level;
}

// ---------------------------------------------------------------- lines

void TMarkdownWriter::WriteLine(TRVUnicodeString& S, bool NonSpaceAfter, bool Final) {
    const bool hasMarker = !MarkerPrefix.empty();
    const bool compact = SD->Options.Contains(rvmdsoCompact);
    const bool quoteFirst = SD->Options.Contains(rvmdsoListInBlockQuote);
    bool writeMarker = FirstLine && hasMarker && SectionStart;
    bool writeIndent = hasMarker && !FirstLine && !compact && SectionStart;
    bool writeQuote = IsBlockQuote && SectionStart && (FirstLine || !compact);
    TRVMarkdownSavingData::EncodeLineBeforeSplitting(S, NonSpaceAfter);
    bool first = true;
    Integer lastLen = 0;
    // The rest to wrap is head + S from start: lines are taken from its front without moving the
    // text that follows them.
    size_t start = 0;
    TRVUnicodeString head;
    bool endedLine = false;  // the last line written got its line end
    do {
        if (!first) LinePos = 0;
        const Integer indent = ((writeMarker || writeIndent) ? IndentWidth : 0) + (writeQuote ? 2 : 0) + LinePos;
        TRVUnicodeString& line = LineBuf;
        const size_t restBefore = head.size() + S.size() - start;
        SD->ExtractFirstLine(S, start, head, line, indent, OutlineLevel, hasMarker);
        // The blank a line is wrapped at becomes its line end. That blank may be the text's
        // last character (the text before a link keeps its blank at its end): nothing is left
        // then, but the line still ends there, or what is written next would follow it
        // without the blank.
        const bool more = !head.empty() || start < S.size();
        const bool wrapped = more || line.size() < restBefore;
        endedLine = Final || wrapped;
        if (!line.empty() || LinePos == 0) {
            const Integer rawLen = static_cast<Integer>(line.size());
            SD->EncodeLineBeforeSaving(line, OutlineLevel, hasMarker, !(first && !line.empty()), SectionStart && first,
                Final && !more);
            MaxLen = std::max(MaxLen, rawLen + LinePos);
            if (writeQuote && quoteFirst) Out(u"> ");
            if (writeMarker)
                Out(MarkerPrefix);
            else if (writeIndent)
                Out(Blanks(static_cast<size_t>(IndentWidth)));
            if (writeQuote && !quoteFirst) Out(u"> ");
            lastLen = static_cast<Integer>(line.size());
            // The line and its end go out in one piece.
            if (endedLine) line += kCRLF;
            Out(line);
        } else {
            lastLen = static_cast<Integer>(line.size());
            if (endedLine) EndLine();
        }
        writeMarker = false;
        writeIndent = hasMarker && !compact;
        writeQuote = IsBlockQuote && !compact;
        first = false;
    } while (!head.empty() || start < S.size());
    LinePos = endedLine ? 0 : LinePos + lastLen;
}

// ---------------------------------------------------------------- hyperlinks

void TMarkdownWriter::HandleHyperlink(Integer ItemNo, TCustomRVItemInfo* Item) {
    TRVUnicodeString target, title;
    if (IsJump(Item)) {
        if (Events)
            Events->WriteHyperlink(Item->JumpID + D->FirstJumpNo(), D, ItemNo, rvsfMarkdown, target, title);
        else
            target = RVLinkTargetURL(Item->Tag), title = Item->Hint;
        if (!target.empty()) {
            if (!PercentEncoded) target = RVEncodeURLChars(target);
            target = TRVMarkdownSavingData::Encode(target, true);
        }
        title = TRVMarkdownSavingData::Encode(title, true);
    }
    if (target.empty()) {
        FlushLink();
        return;
    }
    if (LinkPending && target == LinkTarget && title == LinkTitle) return;
    if (LinkPending) {
        FlushLink();
    } else if (!CurS.empty()) {
        // The emphasis of the text before the link is closed there: a marker inside the
        // brackets cannot pair with one outside them.
        TRVMarkdownSavingData::FinalizeFormatting(CurS, CurStyle);
        WriteLine(CurS, true, false);
        SectionStart = false;
        CurS.clear();
    }
    LinkPending = true;
    LinkTarget = target;
    LinkTitle = title;
}

void TMarkdownWriter::FlushLink() {
    if (!LinkPending) return;
    TRVMarkdownSavingData::FinalizeFormatting(CurS, CurStyle);
    TRVUnicodeString s = u"[" + CurS + u"](<" + LinkTarget + u">";
    if (!LinkTitle.empty()) s += u"\x0001\"" + LinkTitle + u"\"";
    s += u")";
    WriteLine(s, false, false);
    SectionStart = false;
    LinkPending = false;
    LinkTarget.clear();
    LinkTitle.clear();
    CurS.clear();
}

// ---------------------------------------------------------------- emphasis

fmx::TFontStyles TMarkdownWriter::RunEmphasis(Integer StyleNo) {
    fmx::TFontStyles r;
    TFontInfo* ts = TextStyle(StyleNo);
    if (!ts) return r;
    const bool bold = ts->Style().Contains(fmx::fsBold), italic = ts->Style().Contains(fmx::fsItalic);
    const bool heading = OutlineLevel >= 1;
    if (UseTemplates) {
        if (const TRVStyleTemplate* own = TemplateById(ts->StyleTemplateId())) {
            const TRVUnicodeString& name = own->Name();
            const bool strongEm = TRVMarkdownSavingData::IsStrongEmphasisStyleTemplate(name);
            if (TRVMarkdownSavingData::IsEmphasisStyleTemplate(name) || strongEm) r.Include(fmx::fsItalic);
            if (TRVMarkdownSavingData::IsStrongStyleTemplate(name) || strongEm) r.Include(fmx::fsBold);
            if (!r.Empty()) return r;
        }
        if (!bold && !italic) return r;
        const TRVStyleTemplateCollection* templates = Style->StyleTemplates();
        const TRVStyleTemplate* textRef = ts->Jump() ? templates->FindItemByName(u"Hyperlink") : nullptr;
        // The paragraph's reference: its quote template, else the heading's or "Normal" (the
        // normal template when that name is unknown).
        const TRVStyleTemplate* paraRef = ParaTemplate;
        if (!IsBlockQuote) {
            const TRVUnicodeString refName =
                heading ? rtl::Format(u"heading %d", {OutlineLevel}) : TRVUnicodeString(u"Normal");
            paraRef = templates->FindItemByName(refName);
            if (!paraRef) paraRef = templates->NormalStyleTemplate();
        }
        if (textRef || paraRef) {
            const TRVFontInfoProperties saved = ts->ModifiedProperties();
            TRVStyleTemplate::UpdateModifiedTextStyleProperties(textRef, ts, paraRef);
            const TRVFontInfoProperties own = ts->ModifiedProperties();
            ts->SetModifiedProperties(saved);
            if (bold && own.Contains(rvfiBold)) r.Include(fmx::fsBold);
            if (italic && own.Contains(rvfiItalic)) r.Include(fmx::fsItalic);
            return r;
        }
    }
    if (heading) return r;
    if (bold) r.Include(fmx::fsBold);
    if (italic) r.Include(fmx::fsItalic);
    return r;
}

}  // namespace

void RVWriteMarkdownItems(TCustomRVData* RVData, rtl::TStream* Stream, TRVMarkdownSavingData* SavingData,
    Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs) {
    if (!RVData || !Stream || !SavingData) return;
    EndItemNo = std::min(EndItemNo, RVData->ItemCount() - 1);
    if (StartItemNo < 0 || StartItemNo > EndItemNo) return;
    TMarkdownWriter writer(RVData, Stream, SavingData);
    writer.Run(StartItemNo, StartOffs, EndItemNo, EndOffs);
}

// ---------------------------------------------------------------- the container's operations

bool TCustomRVData::DoSaveMarkdownToStream(rtl::TStream* Stream, TRVMarkdownSavingData* SavingData, bool SelectionOnly) {
    if (!SelectionOnly)
        DoBeforeSaving();
    else if (TCustomRVData* chosen = GetChosenRVData())
        return chosen->DoSaveMarkdownToStream(Stream, SavingData, SelectionOnly);
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    TRVMultiDrawItemPart* startPart = nullptr;
    TRVMultiDrawItemPart* endPart = nullptr;
    TCustomRVItemInfo* selected = nullptr;
    GetRangeForSaving(GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart, selected);
    // An item that keeps a selection of its own: the selected cells of a table as a table.
    if (selected) {
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(selected)) {
            TRVUnicodeString s = table->SelectionAsMarkdown(SavingData);
            for (Char& ch : s)
                if (ch == u'\x0001') ch = u' ';
            // The definitions of the notes in the selected cells follow the table, as they follow
            // a document.
            if (SavingData->Level == 0 && !SavingData->SingleLine && SavingData->References.Count() > 0) {
                SavingData->References.Sort();
                for (Integer k = 0; k < SavingData->References.Count(); ++k)
                    s += kCRLF + SavingData->References.Strings(k) + kCRLF;
            }
            RVWriteUnicodeString(Stream, s);
        }
        return true;
    }
    if (startNo < 0 || startNo > endNo || (startNo == endNo && startOffs == endOffs)) return true;
    RVWriteMarkdownItems(this, Stream, SavingData, startNo, startOffs, endNo, endOffs);
    return true;
}

bool TCustomRVData::SaveMarkdownToStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage,
    bool SelectionOnly) {
    TRVDataRootProperties* props = GetRootProperties();
    std::unique_ptr<TRVMarkdownProperties> defaults;
    const TRVMarkdownProperties* mdProps = props ? props->MarkdownProperties() : nullptr;
    if (!mdProps) {
        defaults = std::make_unique<TRVMarkdownProperties>(false);
        mdProps = defaults.get();
    }
    TRVMarkdownSavingData data(mdProps);
    data.Path = Path;
    if (CodePage == 1200) return DoSaveMarkdownToStream(Stream, &data, SelectionOnly);
    if (CodePage == 65001) {
        TRVUTF8WritingStream utf8(Stream);
        const bool result = DoSaveMarkdownToStream(&utf8, &data, SelectionOnly);
        utf8.Finish();
        return result;
    }
    TRVMemoryStream unicode;
    const bool result = DoSaveMarkdownToStream(&unicode, &data, SelectionOnly);
    TRVUnicodeString text(static_cast<size_t>(unicode.Size() / 2), u'\0');
    if (!text.empty()) std::memcpy(text.data(), unicode.Memory(), text.size() * 2);
    const TRVRawByteString bytes = RVUnicodeToAnsi(CodePage, text);
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return result;
}

bool TCustomRVData::SaveMarkdown(const String& FileName, bool SelectionOnly, TRVCodePage CodePage) {
    // The text is made in memory and replaces the file in one step: a failed save leaves an
    // existing file as it was.
    try {
        TRVMemoryStream mem;
        if (!SaveMarkdownToStream(&mem, RVExtractFilePath(FileName), CodePage, SelectionOnly)) return false;
        return rtl::WriteFileSafely(
            FileName, std::string_view(static_cast<const char*>(mem.Memory()), static_cast<size_t>(mem.Size())));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- root properties

void TRVMarkdownPropertiesDeleter::operator()(TRVMarkdownProperties* P) const { delete P; }

TRVMarkdownProperties* TRVDataRootProperties::MarkdownProperties() {
    if (!FMarkdownProperties) FMarkdownProperties.reset(new TRVMarkdownProperties(PreferInlineImages));
    return FMarkdownProperties.get();
}

void TRVDataRootProperties::SetMarkdownProperties(const TRVMarkdownProperties* Value) {
    if (!Value) {
        FMarkdownProperties.reset();
        return;
    }
    TRVMarkdownProperties* own = MarkdownProperties();
    if (own != Value) own->Assign(Value);
}
