// SVG documents over Qt's SVG renderer. The source text is kept as given; what the renderer
// parses is a copy without references to external resources (files, network), so drawing a
// document never reads anything but its own text.
// The renderer is Qt's, behind a pointer; fmx/GraphicsQt.h has the Qt-side operations.
#pragma once

#include <memory>

#include "fmx/Bitmap.h"

class QSvgRenderer;

namespace fmx {

class TCanvas;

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
    // else its view box; 0 for an empty or invalid document.
    double NaturalWidth() const { return FNaturalWidth; }
    double NaturalHeight() const { return FNaturalHeight; }
    // Draws the document stretched into Dst of Canvas with the given opacity (0..1); nothing
    // outside a scene.
    void Render(TCanvas* Canvas, const TRectF& Dst, double Opacity) const;

    TNotifyEvent OnChange;

private:
    friend struct TSvgAccess;
    String FSource;
    double FNaturalWidth = 0;
    double FNaturalHeight = 0;
    std::unique_ptr<QSvgRenderer> FRenderer;
};

// Fits W x H into a square of side M keeping the proportions (sizes rounded half-to-even);
// unchanged when both already fit.
void FitIntoSquare(Integer& W, Integer& H, Integer M);
// Shrinks W x H (both above 0) keeping the proportions until it has at most MaxArea pixels
// (MaxArea at least 1; sizes rounded down, at least 1); unchanged when it already has.
void FitIntoArea(Integer& W, Integer& H, Int64 MaxArea);

}  // namespace fmx
