// Measuring on the reference canvas: printing formats text on a reference canvas at 100 times
// the size and divides what it measures by 100. A line measured there must be as wide as the
// same line measured on the screen canvas, for every font and size, or printed lines would
// break differently from the screen's.
#include <gtest/gtest.h>

#include <QImage>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"

namespace {

TEST(ReferenceCanvas, LineWidthsEqualTheScreens) {
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    const struct {
        const char16_t* Font;
        Integer HalfPoints;
    } cases[] = {
        {u"Liberation Serif", 20}, {u"Liberation Serif", 24}, {u"Liberation Sans", 16}, {u"Liberation Sans", 21},
        {u"DejaVu Sans", 20}, {u"DejaVu Sans", 40}, {u"Liberation Mono", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Font, c.Font + std::char_traits<char16_t>::length(c.Font)) + " " +
                     std::to_string(c.HalfPoints));
        rvtest::TRVTestFormattedData doc;
        doc.LeftMargin = doc.RightMargin = doc.TopMargin = doc.BottomMargin = 0;
        TFontInfo* font = doc.GetRVStyle()->TextStyles()->Items(0);
        font->SetFontName(c.Font);
        font->SetSizeDouble(c.HalfPoints);
        doc.AddText(u"The quick brown fox jumps over the lazy dog");
        TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        rvtest::TRVTestFormatOptions screen;
        screen.Canvas = rv.get();
        screen.WordWrap = false;
        rvtest::FormatTestDocument(doc, 5000, screen);
        ASSERT_EQ(doc.DrawItems->Count(), 1);
        const TRVCoord onScreen = doc.DrawItems->Get(0)->Width;
        rvtest::TRVTestFormatOptions reference = screen;
        reference.UseFormatCanvas = true;
        rvtest::FormatTestDocument(doc, 5000, reference);
        ASSERT_EQ(doc.DrawItems->Count(), 1);
        const TRVCoord onReference = doc.DrawItems->Get(0)->Width;
        gi->DoneDrawing(rv, false);
        // The screen rounds glyph advances at its small size (a line may differ by a few per
        // cent); a wrong font size on the reference canvas made every line a third wider.
        EXPECT_NEAR(onReference, onScreen, onScreen * 0.04f);
    }
}

}  // namespace
