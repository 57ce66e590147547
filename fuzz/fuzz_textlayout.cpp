// Text measuring and drawing on arbitrary UTF-16 text: the first byte chooses the reading
// direction, the space count and the extra spacing; the rest is the text (two bytes a unit,
// little-endian, at most 256 units); the last two bytes also choose a character range. Every
// operation must keep to its arrays and never crash.
//
// A second check draws the text instead from a pool of the scripts whose clusters span
// several caret stops (Latin with marks, flags, Devanagari conjuncts, Hangul jamo, emoji
// sequences, Arabic and Hebrew with Latin, soft hyphens), tabs, embeddings, overrides,
// isolates and line separators, one byte a piece (up to 700 units, so that long text is shaped
// in pieces and segments), and requires the advances of GetGlyphDX to add up to the width of
// the text within 0.01 px (of one line: text with line separators only keeps to its arrays).
// Text of one direction must also measure as the same text shaped whole.
//
// Under libFuzzer give -max_len=520 so that inputs reach the 256 units (the default limit
// keeps them at a few dozen bytes; scripts/fuzz passes it); LLVMFuzzerInitialize makes the
// QGuiApplication that fonts need.
#include <QImage>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzQt.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVGrInFM.h"

namespace {

// Pieces of text of the scripts whose shaper clusters span several caret stops.
const char16_t* const ScriptPieces[] = {
    u"a", u"e\u0301", u"o\u0308\u0323", u" ", u"\U0001F1FA\U0001F1F8", u"\U0001F1E9", u"\u0915\u094D\u0937",
    u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\u093F", u"\u1100\u1161\u11A8", u"\uAC00", u"\u11A8",
    u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"\U0001F44D\U0001F3FD", u"\u200D",
    u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", u"\u0644\u0627", u"\u05E9\u05DC\u05D5\u05DD", u"\u05D1\u05BC",
    u"12", u"\u00AD", u"AV", u"fi", u"Wo.", u"\u0E01\u0E31", u"\t", u"office ", u"Type, ", u"\u202A", u"\u202B",
    u"\u202C", u"\u202D", u"\u202E", u"\u2066", u"\u2067", u"\u2068", u"\u2069", u"\u2028", u"\u2029"};

bool HasRTL(const String& S) {
    for (Char c : S)
        if ((c >= 0x0590 && c <= 0x08FF) || c == 0x202B || c == 0x202E || c == 0x2067 || c == 0x2068) return true;
    return false;
}

void CheckAdvancesAddUp(TRVFMXGraphicInterface& gi, TRVFMXCanvas* rv, const uint8_t* data, size_t size, bool Rtl) {
    String s;
    for (size_t i = 1; i < size && s.size() < 700; ++i) s += ScriptPieces[data[i] % std::size(ScriptPieces)];
    const Integer n = Integer(s.size());
    if (n == 0) return;
    std::unique_ptr<TCustomRVGlyphDXData> dx =
        gi.GetGlyphDX(rv, s.c_str(), n, 0, 0, true, false, true, true, -1, -1);
    for (Integer i = 0; i < n; ++i)
        if (!std::isfinite(dx->PXL[std::size_t(i)]) || !(dx->PXL[std::size_t(i)] <= dx->PXR[std::size_t(i)] + 0.001f)) {
            std::fprintf(stderr, "unit %d: coordinates %f .. %f\n", int(i), dx->PXL[std::size_t(i)], dx->PXR[std::size_t(i)]);
            std::abort();
        }
    if (s.find(u'\u2028') != String::npos) return;
    if (!Rtl && !HasRTL(s)) {
        const fmx::TFont& font = rv->Canvas()->Font();
        const float pieces = fmx::ShapeText(font, s, false).Width();
        const float whole = fmx::ShapeTextInOnePiece(font, s, false).Width();
        if (std::fabs(pieces - whole) > 0.01) {
            std::fprintf(stderr, "shaped in pieces %f wide, whole %f:", pieces, whole);
            for (Char c : s) std::fprintf(stderr, " %04X", unsigned(c));
            std::fprintf(stderr, "\n");
            std::abort();
        }
    }
    double sum = 0;
    for (TRVCoord a : dx->PDX) sum += a;
    TRVTextDrawInfo info;
    const double width = gi.TextSizeBasic(rv, s.c_str(), n, true, info).cx;
    if (std::fabs(sum - width) > 0.01) {
        std::fprintf(stderr, "advances add up to %f, the text is %f wide\n", sum, width);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    String s;
    for (size_t i = 1; i + 1 < size && s.size() < 256; i += 2) s.push_back(Char(data[i] | (data[i + 1] << 8)));
    const Integer n = Integer(s.size());

    static QImage image(64, 24, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.Font() = fmx::TFont((flags & 1) ? u"Liberation Serif" : u"DejaVu Sans", 11);
    TRVFMXGraphicInterface gi;
    std::unique_ptr<TRVFMXCanvas> rv = gi.InitDrawing(&canvas, false);
    if (flags & 2) rv->SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    const Integer spaces = (flags >> 2) & 3;
    const TRVCoord extra = TRVCoord((flags >> 4) & 15);

    std::unique_ptr<TCustomRVGlyphDXData> dx =
        gi.GetGlyphDX(rv.get(), s.c_str(), n, spaces, extra, true, false, true, true, -1, -1);
    std::vector<TRVCoord> cp(std::size_t(n) + 1);
    gi.GetCaretPositions(rv.get(), s.c_str(), n, spaces, extra, true, false, cp.data(), -1, -1);
    TRVTextDrawInfo info = gi.TextInit(rv.get(), s.c_str(), n, true, false, 0, 0);
    gi.TextSizeBasic(rv.get(), s.c_str(), n / 2, true, info);
    gi.TextSizeBasic(rv.get(), s.c_str(), n, true, info);
    gi.TextDone(info);
    Integer fit = 0;
    fmx::TSizeF sz;
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), n, 30, true, false, nullptr, fit, sz);
    gi.TextOutWithDX(rv.get(), 1, 1, 10, 10, s.c_str(), n, spaces, extra, false, dx.get());

    // Character ranges (selection, clipping to a range, drawing through a second canvas): the
    // last two bytes choose the range, which may lie partly or wholly outside the text.
    const Integer i1 = size > 2 ? Integer(data[size - 1] % (n + 3)) - 1 : 0;
    const Integer i2 = size > 3 ? Integer(data[size - 2] % (n + 3)) - 1 : n - 1;
    TRVCoordRangeRecord coords;
    gi.GetTextRangeCoords(rv.get(), s.c_str(), n, spaces, extra, true, false, i1, i2, coords, -1, -1);
    gi.GetTextRangeOutsideCoords(rv.get(), s.c_str(), n, spaces, extra, true, false, i1, i2, coords, -1, -1);
    TRVRegionSaveStates clip;
    gi.SaveMultiClippingRegions(rv.get(), clip);
    gi.ApplyTextRangeRegion(rv.get(), rv.get(), s.c_str(), n, spaces, extra, true, false, i1, i2, 0, 2, 0, 60, 20, -1,
                            -1, clip);
    gi.FillTextRangeRegion(rv.get(), rv.get(), s.c_str(), n, spaces, extra, true, false, i1, i2, 0, 2, 0, 60, 20, -1, -1,
                           0xFF00FF00, 128);
    gi.RestoreMultiClippingRegions(rv.get(), clip);
    static QImage other(64, 24, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas otherCanvas(&other, fmx::ckImage);
    otherCanvas.Font() = canvas.Font();
    std::unique_ptr<TRVFMXCanvas> ref = gi.InitDrawing(&otherCanvas, false);
    gi.TextOutRef(rv.get(), ref.get(), 1, 1, 0, 0, s.c_str(), n, true, false, false, -1, -1);
    gi.DoneDrawing(ref, false);
    CheckAdvancesAddUp(gi, rv.get(), data, size, (flags & 2) != 0);
    gi.DoneDrawing(rv, false);
    return 0;
}
