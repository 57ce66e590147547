// Line breaking in a viewer control with real fonts: the control's own formatting (the driver
// decides the document and line widths from the visible width) measuring through the
// framework's drawing interface. A word longer than the line is cut at the fit count, at the
// start of a line and after other words; with wrapping anywhere a line breaks at the fit count;
// cuts fall between surrogate pairs; a word of 100,000 characters gives no draw item wider than
// the line. Widths are given in characters of a monospaced font (or in surrogate pairs) measured
// through the same interface; the dump shows each line's pieces, lines separated by "|".
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "foundation/fmxRVGrInFM.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"

namespace {

constexpr TRVCoord LinebreakRealTolerance = 0.01f;

class RealLineBreak : public ::testing::Test {
protected:
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        while (Style->TextStyles()->Count() < 2) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Style->TextStyles()->GetItem(1)->SetFontName(u"DejaVu Sans Mono");
        Style->TextStyles()->GetItem(1)->SetSize(12);
        V = std::make_unique<TRodoVuda>();
        V->SetStyle(Style.get());
        V->SetTempCanvas(Canvas.get());
        // The visible text width is the control's width less what the control keeps for itself
        // (margins, a scroll bar): found once with a short text.
        V->SetBounds(0, 0, 400, 3000);
        V->AddNL(u"x", 0, 0);
        V->Format();
        Spare = 400 - Data()->TextWidth;
        V->Clear();
    }
    void TearDown() override {
        V->SetTempCanvas(nullptr);
        V.reset();
    }
    TRodoVudaRVData* Data() { return V->RVData.get(); }
    // The width of S in text style StyleNo through the control's drawing interface.
    TRVCoord Measure(const std::u16string& S, Integer StyleNo) {
        TRVGraphicInterface* gi = Style->GraphicInterface();
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(Canvas.get(), false);
        Style->ApplyStyle(rv.get(), StyleNo, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
        const TRVCoord w = gi->TextWidth(rv.get(), S, false, false);
        gi->DoneDrawing(rv, false);
        return w;
    }
    // Formats Text (style StyleNo, one paragraph) in lines LineWidth wide.
    void FormatIn(const std::u16string& Text, Integer StyleNo, TRVCoord LineWidth) {
        V->Clear();
        V->AddNL(Text, StyleNo, 0);
        V->SetBounds(0, 0, LineWidth + Spare, 3000);
        V->Format();
    }
    // The lines' pieces: "|" between lines, "/" between draw items of one line.
    std::string Lines() {
        std::string r;
        for (Integer i = 0; i < Data()->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* d = Data()->DrawItems->Get(i);
            if (i > 0) r += d->FromNewLine ? "|" : "/";
            r += rtl::ToUTF8(Data()->GetItemTextW(d->ItemNo).substr(std::size_t(d->Offs - 1), std::size_t(d->TextLength)));
        }
        return r;
    }
    // Every draw item lies within the line, and every cut falls on a caret stop.
    void ExpectWithinLines() {
        const TRVCoord lineRight = Data()->TextWidth + static_cast<TRVCoord>(V->LeftMargin());
        for (Integer i = 0; i < Data()->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* d = Data()->DrawItems->Get(i);
            ASSERT_LE(d->Width, Data()->TextWidth + LinebreakRealTolerance) << "draw item " << i;
            ASSERT_LE(d->Left + d->Width, lineRight + LinebreakRealTolerance) << "draw item " << i;
            const std::u16string& text = Data()->GetItemTextW(d->ItemNo);
            const std::size_t end = std::size_t(d->Offs - 1 + d->TextLength);
            if (end < text.size()) {
                ASSERT_FALSE(text[end] >= 0xDC00 && text[end] <= 0xDFFF) << "draw item " << i;
            }
        }
    }

    std::unique_ptr<TRVStyle> Style;
    QImage Image{20, 20, QImage::Format_ARGB32_Premultiplied};
    std::unique_ptr<fmx::TCanvas> Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
    std::unique_ptr<TRodoVuda> V;
    TRVCoord Spare = 0;
};

TEST_F(RealLineBreak, WordsLongerThanTheLineAreCut) {
    // A character of the monospaced style, and a surrogate pair (every pair of the word is the
    // same, so has the same advance whatever font shows it).
    const std::u16string pair = u"\U0001D400";
    const TRVCoord ch = Measure(u"aaaaaaaaaa", 1) / 10;
    const TRVCoord pr = Measure(pair + pair + pair + pair, 1) / 4;
    ASSERT_GT(ch, 1);
    ASSERT_GT(pr, 1);
    struct Case {
        const char* Name;
        std::u16string Text;
        TRVCoord Width;  // in units of Unit
        TRVCoord Unit;
        TRVLineWrapMode Mode;
        const char* Expected;
    };
    const std::u16string pairs = pair + pair + pair + pair + pair;
    const Case cases[] = {
        {"a word longer than the line at a line start", u"abcdefghij", 4.5f, ch, rvWrapNormal, "abcd|efgh|ij"},
        {"the same, wrapping simply", u"abcdefghij", 4.5f, ch, rvWrapSimple, "abcd|efgh|ij"},
        {"a word longer than the line after other words", u"xy abcdefghij", 4.5f, ch, rvWrapNormal,
            "xy|abcd|efgh|ij"},
        {"wrapping anywhere breaks at the fit count", u"aaa bbbbbb", 5.5f, ch, rvWrapAnywhere, "aaa b|bbbbb"},
        {"a word of surrogate pairs is cut between pairs", pairs, 2.5f, pr, rvWrapNormal,
            "\U0001D400\U0001D400|\U0001D400\U0001D400|\U0001D400"},
        {"a line narrower than one pair takes one pair", pairs.substr(0, 4), 0.6f, pr, rvWrapNormal,
            "\U0001D400|\U0001D400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Style->SetLineWrapMode(c.Mode);
        FormatIn(c.Text, 1, c.Width * c.Unit);
        EXPECT_EQ(Lines(), c.Expected);
        if (c.Width >= 1) ExpectWithinLines();
    }
}

TEST_F(RealLineBreak, AWordOfAHundredThousandCharactersStaysWithinTheLines) {
    // The default font, in a control 600 wide.
    const std::u16string word(100000, u'a');
    V->Clear();
    V->AddNL(word, 0, 0);
    V->SetBounds(0, 0, 600, 400);
    V->Format();
    EXPECT_LE(Data()->TextWidth, 600);
    ASSERT_GT(Data()->DrawItems->Count(), 100);
    ExpectWithinLines();
    // The pieces follow each other and hold the whole word; each line but the last is full (the
    // next character would not have fitted).
    const TRVCoord ch = Measure(u"aaaaaaaaaa", 0) / 10;
    Integer next = 1;
    for (Integer i = 0; i < Data()->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = Data()->DrawItems->Get(i);
        ASSERT_TRUE(d->FromNewLine);
        ASSERT_EQ(d->Offs, next);
        next += d->TextLength;
        if (i + 1 < Data()->DrawItems->Count()) {
            ASSERT_GT(d->Width + ch, Data()->TextWidth - LinebreakRealTolerance) << i;
        }
    }
    EXPECT_EQ(next, 100001);
}

}  // namespace
