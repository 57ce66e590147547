// Small capitals (rvfsSmallCaps): lower-case letters are measured and drawn as capitals at 80 %
// of the font size (the size LibreOffice gives them: its PDF of a 12 pt small-capitals run sets
// the lower-case letters in 9.6 pt), on the text's baseline, while the text stays as written.
// Measured through the framework's drawing interface with a real font; drawn on a real image
// (build/layout/small_caps.png); read from LibreOffice's RTF and DOCX (the run "Small Caps" of
// the page fixtures) and carried through RTF, DOCX, HTML and RVF written by this system.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "e2e/E2ETestUtil.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "PaintTestUtil.h"
#include "rtl/SysUtils.h"
#include "support/RVTestFormat.h"
#include "support/RVTestWordImport.h"

namespace smallcapstest {
namespace {

constexpr TRVCoord kSmallCapsEps = 0.02f;

class SmallCaps : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<painttest::TPaintDoc>();
        Image = QImage(300, 60, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Doc->Canvas = Canvas.get();
        Sheet = Doc->GetRVStyle();
        // 0: 24 pt, 1: the same in small capitals, 2: 80 % of it (19.2 pt).
        while (Sheet->TextStyles()->Count() < 3) Sheet->TextStyles()->Add();
        for (Integer i = 0; i < 3; ++i) {
            if (i > 0) Sheet->TextStyles()->GetItem(i)->Assign(Sheet->TextStyles()->GetItem(0));
            Sheet->TextStyles()->GetItem(i)->SetFontName(u"DejaVu Sans");
        }
        Sheet->TextStyles()->GetItem(0)->SetSizeDouble(48);
        Sheet->TextStyles()->GetItem(1)->SetSizeDouble(48);
        Sheet->TextStyles()->GetItem(1)->SetStyleEx({rvfsSmallCaps});
        Sheet->TextStyles()->GetItem(2)->SetSizeDouble(48 * 0.8f);
        GI = Sheet->GraphicInterface();
        RV = GI->InitDrawing(Canvas.get(), false);
        ASSERT_NE(RV, nullptr);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
    }
    TRVCoord Width(const std::u16string& S, Integer StyleNo) {
        Sheet->ApplyStyle(RV.get(), StyleNo, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
        return GI->TextWidth(RV.get(), S, false, false);
    }
    // The first and last rows with ink between columns Left and Right.
    std::pair<int, int> InkRows(int Left, int Right) {
        int first = -1, last = -1;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = Left; x < Right; ++x)
                if (qGray(Image.pixel(x, y)) < 128) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }

    std::unique_ptr<painttest::TPaintDoc> Doc;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TRVStyle* Sheet = nullptr;
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> RV;
};

// The style of the text item holding Text, or null.
const TFontInfo* StyleOfText(TCustomRodoVuda& V, const std::u16string& Text) {
    TCustomRVData* d = V.RVData.get();
    for (Integer i = 0; i < d->ItemCount(); ++i)
        if (d->GetItemStyle(i) >= 0 && d->GetItemTextW(i).find(Text) != std::u16string::npos)
            return V.Style()->TextStyles()->GetItem(d->GetItemStyle(i));
    return nullptr;
}

std::string SmallCapsBytes(rtl::TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

}  // namespace

TEST_F(SmallCaps, LowerCaseLettersMeasureAsSmallerCapitals) {
    struct TCase {
        std::u16string Text;
        TRVCoord Expected;
    };
    const TCase cases[] = {
        {u"abc", Width(u"ABC", 2)},
        {u"Small", Width(u"S", 0) + Width(u"MALL", 2)},
        {u"AB 12!", Width(u"AB 12!", 0)},             // nothing in lower case: as it is
        {u"x y", Width(u"X", 2) + Width(u" ", 0) + Width(u"Y", 2)},
    };
    for (const TCase& c : cases) EXPECT_NEAR(Width(c.Text, 1), c.Expected, kSmallCapsEps) << rtl::ToUTF8(c.Text);
    // Caret positions follow the runs.
    Sheet->ApplyStyle(RV.get(), 1, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
    TRVCoord cp[3] = {-1, -1, -1};
    ASSERT_TRUE(GI->GetCaretPositions(RV.get(), u"Ab", 2, 0, 0, false, false, cp, -1, -1));
    EXPECT_NEAR(cp[1], Width(u"A", 0), kSmallCapsEps);
    EXPECT_NEAR(cp[2], Width(u"A", 0) + Width(u"B", 2), kSmallCapsEps);
}

TEST_F(SmallCaps, DrawnAsCapitalsOnTheBaselineWhileTheTextStays) {
    Doc->AddText(u"XX", 0);
    Doc->AddText(u"xx", 1, rvtest::TRVTestStart::Same);
    rvtest::TRVTestFormatOptions o;
    o.Canvas = RV.get();
    rvtest::FormatTestDocument(*Doc, 300, o);
    ASSERT_EQ(Doc->DrawItems->Count(), 2);
    EXPECT_EQ(Doc->GetItemTextW(1), u"xx");
    EXPECT_NEAR(Doc->DrawItems->Get(1)->Width, Width(u"XX", 2), kSmallCapsEps);
    Doc->PaintTo(RV.get(), fmx::TRectF{0, 0, 300, 60}, false, false, false, false, true, 0, 0, 0, 1, nullptr, nullptr,
                 false, false);
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/layout");
    QDir().mkpath(dir);
    Image.save(dir + "/small_caps.png");
    TRVDrawLineInfo* full = Doc->DrawItems->Get(0);
    TRVDrawLineInfo* small = Doc->DrawItems->Get(1);
    const auto [fullTop, fullBottom] = InkRows(int(full->Left) + 1, int(full->Left + full->Width) - 1);
    const auto [smallTop, smallBottom] = InkRows(int(small->Left) + 1, int(small->Left + small->Width) - 1);
    ASSERT_GE(fullTop, 0);
    ASSERT_GE(smallTop, 0);
    // The same baseline; capitals four fifths as tall (an "x" in small capitals is an "X").
    EXPECT_NEAR(smallBottom, fullBottom, 1);
    EXPECT_NEAR(double(smallBottom - smallTop + 1), 0.8 * (fullBottom - fullTop + 1), 1.5);
}

// LibreOffice's files: the run "Small Caps" comes in small capitals, the text around it not.
TEST(SmallCapsFiles, ReadFromLibreOfficesRtfAndDocx) {
    rvtest::TWordImportInstalled wordImport;
    for (const char* name : {"rtf/import/libreoffice_pages.rtf", "docx/real/libreoffice_pages.docx"}) {
        TRVStyle style;
        TRodoVuda v;
        v.SetStyle(&style);
        TRVLoadFormat loaded = rvlfOther;
        ASSERT_TRUE(e2etest::LoadBytes(v, e2etest::ReadFile(std::string(RV_TEST_DATA_DIR) + "/" + name), loaded))
            << name;
        const TFontInfo* f = StyleOfText(v, u"Small Caps");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->StyleEx(), (TRVFontStyles{rvfsSmallCaps})) << name;
        EXPECT_EQ(StyleOfText(v, u"Small Caps")->StyleEx().Contains(rvfsAllCaps), false) << name;
    }
}

// Written as RTF (\scaps), DOCX (w:smallCaps), HTML (font-variant) and RVF, each read back.
TEST(SmallCapsFiles, CarriedThroughEveryWriter) {
    rvtest::TWordImportInstalled wordImport;
    TRVStyle style;
    while (style.TextStyles()->Count() < 2) style.TextStyles()->Add();
    style.TextStyles()->GetItem(1)->SetStyleEx({rvfsSmallCaps});
    TRodoVuda v;
    v.SetStyle(&style);
    v.AddNL(u"plain ", 0, 0);
    v.AddNL(u"Small Caps", 1, -1);
    struct TCase {
        const char* Format;
        const char* Mark;
    };
    for (const TCase& c : {TCase{"rtf", "\\scaps"}, TCase{"docx", nullptr}, TCase{"html", "font-variant: small-caps"},
                           TCase{"rvf", nullptr}}) {
        rtl::TMemoryStream s;
        const std::string f = c.Format;
        if (f == "rtf") ASSERT_TRUE(v.SaveRTFToStream(&s, false));
        if (f == "docx") ASSERT_TRUE(v.SaveDocXToStream(&s, false));
        if (f == "html") ASSERT_TRUE(v.SaveHTMLToStreamEx(&s, u"", u"T", u"img", u"", u"", u"", {rvsoUTF8}));
        if (f == "rvf") ASSERT_TRUE(v.SaveRVFToStream(&s, false));
        const std::string bytes = SmallCapsBytes(s);
        if (c.Mark) EXPECT_NE(bytes.find(c.Mark), std::string::npos) << f;
        if (f == "html") continue;  // read back by the HTML reader's own tests
        TRVStyle backStyle;
        TRodoVuda back;
        back.SetStyle(&backStyle);
        rtl::TMemoryStream in;
        in.WriteBytes(bytes);
        in.SetPosition(0);
        if (f == "rtf") ASSERT_TRUE(back.LoadRTFFromStream(&in));
        if (f == "docx") ASSERT_TRUE(back.LoadDocXFromStream(&in));
        if (f == "rvf") ASSERT_TRUE(back.LoadRVFFromStream(&in));
        const TFontInfo* small = StyleOfText(back, u"Small Caps");
        const TFontInfo* plain = StyleOfText(back, u"plain");
        ASSERT_NE(small, nullptr) << f;
        ASSERT_NE(plain, nullptr) << f;
        EXPECT_TRUE(small->StyleEx().Contains(rvfsSmallCaps)) << f;
        EXPECT_FALSE(plain->StyleEx().Contains(rvfsSmallCaps)) << f;
    }
}

}  // namespace smallcapstest
