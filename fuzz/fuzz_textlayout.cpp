// Text measuring and drawing on arbitrary UTF-16 text: the first byte chooses the reading
// direction, the space count and the extra spacing; the rest is the text (two bytes a unit,
// little-endian, at most 256 units). Every operation must keep to its arrays and never crash.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/fmxRVGrInFM.h"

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
    rtl::TObject* info = gi.TextInit(rv.get(), s.c_str(), n, true, false, 0, 0);
    gi.TextSizeBasic(rv.get(), s.c_str(), n / 2, true, info);
    gi.TextSizeBasic(rv.get(), s.c_str(), n, true, info);
    gi.TextDone(info);
    Integer fit = 0;
    fmx::TSizeF sz;
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), n, 30, true, false, nullptr, fit, sz);
    gi.TextOutWithDX(rv.get(), 1, 1, 10, 10, s.c_str(), n, spaces, extra, false, dx.get());
    gi.DoneDrawing(rv, false);
    return 0;
}
