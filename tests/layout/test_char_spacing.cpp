// Character spacing (a text style's CharSpacing) through the framework's own drawing interface
// with a real monospaced font: every caret stop takes the spacing after it, so a text of n stops
// is n spacings wider; glyph geometry, caret positions, fitting, the widths of pieces that line
// breaking puts together and the minimal width all agree, lines break where the spaced words
// fill them, and the glyphs are drawn where they were measured (ink columns on a real image,
// written to build/layout/char_spacing.png for a look).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "PaintTestUtil.h"
#include "rtl/SysUtils.h"
#include "support/RVTestFormat.h"

namespace charspacingtest {
namespace {

constexpr TRVCoord kSpacingEps = 0.01f;
constexpr TRVStyleLength kSpacing = 10;  // pixels: style 1 is style 0 spaced by 10 px

class CharSpacing : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<painttest::TPaintDoc>();  // the framework's own drawing interface
        Image = QImage(420, 80, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Doc->Canvas = Canvas.get();
        Sheet = Doc->GetRVStyle();
        Sheet->SetUnits(rvstuPixels);
        while (Sheet->TextStyles()->Count() < 2) Sheet->TextStyles()->Add();
        for (Integer i = 0; i < 2; ++i) {
            if (i > 0) Sheet->TextStyles()->GetItem(i)->Assign(Sheet->TextStyles()->GetItem(0));
            Sheet->TextStyles()->GetItem(i)->SetFontName(u"DejaVu Sans Mono");
            Sheet->TextStyles()->GetItem(i)->SetSize(12);
        }
        Sheet->TextStyles()->GetItem(1)->SetCharSpacing(kSpacing);
        GI = Sheet->GraphicInterface();
        RV = GI->InitDrawing(Canvas.get(), false);
        ASSERT_NE(RV, nullptr);
        W = Width(u"a", 0);
        ASSERT_GT(W, 5);
        Stop = W + TRVCoord(kSpacing);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
    }
    void Apply(Integer StyleNo) {
        Sheet->ApplyStyle(RV.get(), StyleNo, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
    }
    TRVCoord Width(const std::u16string& S, Integer StyleNo) {
        Apply(StyleNo);
        return GI->TextWidth(RV.get(), S, false, false);
    }
    void Format(TRVCoord TextWidth) {
        rvtest::TRVTestFormatOptions o;
        o.Canvas = RV.get();
        rvtest::FormatTestDocument(*Doc, TextWidth, o);
    }
    // The lines' pieces: "|" between lines, "/" between draw items of one line.
    std::string Lines() {
        std::string r;
        for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* d = Doc->DrawItems->Get(i);
            if (i > 0) r += d->FromNewLine ? "|" : "/";
            r += rtl::ToUTF8(Doc->GetItemTextW(d->ItemNo).substr(std::size_t(d->Offs - 1), std::size_t(d->TextLength)));
        }
        return r;
    }
    // The left edges of the runs of dark columns between rows Top and Bottom.
    std::vector<int> InkStarts(int Top, int Bottom) {
        std::vector<int> r;
        bool inside = false;
        for (int x = 0; x < Image.width(); ++x) {
            bool ink = false;
            for (int y = Top; y < Bottom && !ink; ++y) ink = qGray(Image.pixel(x, y)) < 128;
            if (ink && !inside) r.push_back(x);
            inside = ink;
        }
        return r;
    }

    std::unique_ptr<painttest::TPaintDoc> Doc;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TRVStyle* Sheet = nullptr;
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> RV;
    TRVCoord W = 0;     // one character of the font
    TRVCoord Stop = 0;  // one character with its spacing
};

}  // namespace

TEST_F(CharSpacing, ATextGrowsByTheSpacingOfEachCaretStop) {
    struct TCase {
        std::u16string Text;
        int Stops;
    };
    const TCase cases[] = {
        {u"abc", 3},
        {u"a b", 3},                // a space is a stop like any other
        {u"e\u0301x", 2},           // a letter with its mark is one stop
        {u"\U0001D400b", 2},        // so is a surrogate pair
        {u"abc\u00ADdef", 6},       // a soft hyphen takes no room, its spacing neither
    };
    for (const TCase& c : cases) {
        const TRVCoord plain = Width(c.Text, 0), spaced = Width(c.Text, 1);
        EXPECT_NEAR(spaced - plain, c.Stops * TRVCoord(kSpacing), kSpacingEps) << rtl::ToUTF8(c.Text);
    }
    // A wrapper without spacing measures as before, whatever the style applied last.
    Apply(1);
    Apply(0);
    EXPECT_EQ(GI->GetTextCharacterExtra(RV.get()), 0);
    EXPECT_NEAR(GI->TextWidth(RV.get(), u"abc", false, false), 3 * W, kSpacingEps);
}

TEST_F(CharSpacing, GlyphGeometryCaretPositionsAndFitAgree) {
    Apply(1);
    const std::u16string s = u"abc";
    auto dx = GI->GetGlyphDX(RV.get(), s.data(), 3, 0, 0, false, false, true, true, -1, -1);
    ASSERT_EQ(dx->PXL.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dx->PDX[i], Stop, kSpacingEps) << i;
        EXPECT_NEAR(dx->PXL[i], i * Stop, kSpacingEps) << i;
        EXPECT_NEAR(dx->PXR[i], (i + 1) * Stop, kSpacingEps) << i;
    }
    TRVCoord cp[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(GI->GetCaretPositions(RV.get(), s.data(), 3, 0, 0, false, false, cp, -1, -1));
    for (int i = 0; i <= 3; ++i) EXPECT_NEAR(cp[i], i * Stop, kSpacingEps) << i;
    // Fitting counts a stop with its spacing.
    Integer fit = -1;
    fmx::TSizeF size;
    GI->GetTextExtentExPoint(RV.get(), s.data(), 3, 2 * Stop + 0.5f, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 2);
    EXPECT_NEAR(size.cx, 3 * Stop, kSpacingEps);
    GI->GetTextExtentExPoint(RV.get(), s.data(), 3, 2 * Stop - 0.5f, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 1);
    // The pieces line breaking measures have the spacing of their own stops.
    const std::u16string t = u"aaaa bbbb";
    auto pieces = GI->MeasureTextPieces(RV.get(), t.data(), Integer(t.size()), false, false);
    EXPECT_NEAR(pieces->Width(0, 4), 4 * Stop, kSpacingEps);
    EXPECT_NEAR(pieces->Width(5, 4), 4 * Stop, kSpacingEps);
    EXPECT_NEAR(pieces->Width(0, 9), 9 * Stop, kSpacingEps);
    EXPECT_NEAR(pieces->WidthNear(0, 5, 5 * Stop), 5 * Stop, kSpacingEps);
}

TEST_F(CharSpacing, LinesBreakWhereTheSpacedWordsFillThem) {
    // 16 characters: the plain text takes three words a line, the spaced one a word a line.
    Doc->AddText(u"aaaa bbbb cccc dddd", 0);
    Format(16 * W);
    EXPECT_EQ(Lines(), "aaaa bbbb cccc |dddd");
    Doc->Clear();
    Doc->AddText(u"aaaa bbbb cccc dddd", 1);
    Format(16 * W);
    EXPECT_EQ(Lines(), "aaaa |bbbb |cccc |dddd");
    // The draw item of a word is as wide as its stops with their spacing (its trailing space
    // left out of the line), and the next line's item stands at the line's start.
    EXPECT_NEAR(Doc->DrawItems->Get(3)->Width, 4 * Stop, kSpacingEps);
    EXPECT_NEAR(Doc->DrawItems->Get(3)->Left, Doc->DrawItems->Get(0)->Left, kSpacingEps);
    // The minimal width of the paragraph is its widest spaced word.
    EXPECT_NEAR(Doc->CalculateMinItemWidthPlusEx(0), 4 * Stop, 0.05f);
}

TEST_F(CharSpacing, HitTestingFindsTheSpacedStops) {
    Doc->AddText(u"abcd", 1);
    Format(400);
    // The middle of each stop's glyph part and of its spacing belongs to that stop.
    for (int i = 0; i < 4; ++i) {
        Integer no = -1, offs = -1;
        Doc->FindDrawItemForSel(Doc->DrawItems->Get(0)->Left + i * Stop + W * 0.25f, 5, no, offs, false, false, false, false);
        EXPECT_EQ(offs, i + 1) << "left part of stop " << i;
        Doc->FindDrawItemForSel(Doc->DrawItems->Get(0)->Left + i * Stop + Stop * 0.75f, 5, no, offs, false, false, false, false);
        EXPECT_EQ(offs, i + 2) << "right part of stop " << i;
    }
}

TEST_F(CharSpacing, GlyphsAreDrawnWhereTheyWereMeasured) {
    // A plain line and a spaced line of "I" (a single upright stroke each): the strokes of
    // the spaced line stand one spacing further apart, the first where the plain one stands.
    Doc->AddText(u"IIIIII", 0);
    Doc->AddText(u"IIIIII", 1);
    Format(400);
    Doc->PaintTo(RV.get(), fmx::TRectF{0, 0, 420, 80}, false, false, false, false, true, 0, 0, 0,
                 Doc->DrawItems->Count() - 1, nullptr, nullptr, false, false);
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/layout");
    QDir().mkpath(dir);
    Image.save(dir + "/char_spacing.png");
    TRVDrawLineInfo* plainItem = Doc->DrawItems->Get(0);
    TRVDrawLineInfo* spacedItem = Doc->DrawItems->Get(1);
    const std::vector<int> plain = InkStarts(int(plainItem->Top) + 2, int(plainItem->Top + plainItem->Height) - 2);
    const std::vector<int> spaced = InkStarts(int(spacedItem->Top) + 2, int(spacedItem->Top + spacedItem->Height) - 2);
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(spaced.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(plain[i] - plain[0], i * W, 1.01) << i;
        EXPECT_NEAR(spaced[i] - spaced[0], i * Stop, 1.01) << i;
    }
    EXPECT_NEAR(spaced[0], plain[0], 1.01);
}

}  // namespace charspacingtest
