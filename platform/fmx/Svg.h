// SVG documents over Qt's SVG renderer. The source text is kept as given; what the renderer
// parses is a copy without references to external resources (files, network), so drawing a
// document never reads anything but its own text.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <memory>

#include "fmx/Bitmap.h"

class QPainter;
class QSvgRenderer;

namespace fmx {

class TSvgDocument : public rtl::TObject {
public:
    TSvgDocument();
    ~TSvgDocument() override;
    String ClassName() const override { return u"TSvgDocument"; }

    const String& Source() const { return FSource; }
    // Replaces the source and parses it; fires OnChange.
    void SetSource(const String& ASource);
    bool IsEmpty() const { return FSource.empty(); }
    // True when the source parsed as an SVG document.
    bool IsValid() const;
    // The intrinsic size in pixels (96 per inch): the width and height of the root element,
    // else its view box; (0, 0) for an empty or invalid document.
    QSizeF NaturalSize() const { return FNaturalSize; }
    // Draws the document stretched into Dst with the given opacity (0..1).
    void Render(QPainter& Painter, const QRectF& Dst, double Opacity) const;
    // The document rendered over transparency into a Width x Height image; sizes above
    // MaxBitmapSize are fitted into it, keeping the proportions.
    QImage Rasterize(Integer Width, Integer Height, double Opacity) const;

    TNotifyEvent OnChange;

private:
    String FSource;
    QSizeF FNaturalSize;
    std::unique_ptr<QSvgRenderer> FRenderer;
};

// Fits W x H into a square of side M keeping the proportions (sizes rounded half-to-even);
// unchanged when both already fit.
void FitIntoSquare(Integer& W, Integer& H, Integer M);

}  // namespace fmx
