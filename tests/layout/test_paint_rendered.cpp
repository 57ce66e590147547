// A small real document painted on a real canvas with real fonts: a heading with a paragraph
// background and border, text with a selected range, a picture, a page-break line and the
// paragraph marks of special characters. The images are written to build/layout/ for a look;
// the checks are golden-free (ink where text is, the selection colour where it is selected,
// the background colour beside the text, the picture's colour where it stands).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "document/fmxRVItemGraphic.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "PaintTestUtil.h"
#include "support/RVTestFormat.h"

namespace painttest {
namespace {

class PaintRenderedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<TPaintDoc>();  // the framework's own drawing interface
        Doc->LeftMargin = Doc->TopMargin = 8;
        Doc->RightMargin = Doc->BottomMargin = 8;
        Doc->AreaWidth = Doc->Width = 400;
        Image = QImage(400, 170, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Doc->Canvas = Canvas.get();
        GI = Doc->GetRVStyle()->GraphicInterface();
        RV = GI->InitDrawing(Canvas.get(), false);
        ASSERT_NE(RV, nullptr);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
    }
    void Build() {
        TRVStyle* st = Doc->GetRVStyle();
        TParaInfo* heading = st->ParaStyles()->Add();
        HeadingPara = st->ParaStyles()->Count() - 1;
        heading->Background()->SetColor(0xFFFFF0B0);  // light yellow
        heading->Border()->SetStyle(rvbSingle);
        heading->Border()->SetColor(0xFF2040C0);
        heading->SetOutlineLevel(1);
        Doc->AddText(u"Painting a document", 0, TRVTestStart::Para, HeadingPara);
        Doc->AddText(u"Plain text with a selected range and a picture");
        auto pic = RVGetGraphicHandler()->CreateBitmap(24, 18, true, 0xFF20A040u);  // green
        auto* item = new TRVGraphicItemInfo(Doc.get(), pic.release(), rvvaBaseline);
        item->SetSameAsPrev(true);
        Doc->AddItemAsIs(u"", item);
        Integer last = Doc->AddText(u"After a page break.");
        Doc->GetItem(last)->SetPageBreakBefore(true);
        rvtest::TRVTestFormatOptions o;
        o.Canvas = RV.get();
        rvtest::FormatTestDocument(*Doc, 400 - 16, o);
    }
    void PaintAll(const char* Name) {
        Doc->PaintTo(RV.get(), fmx::TRectF{0, 0, 400, 170}, false, false, false, false, true, 0, 0, 0,
            Doc->DrawItems->Count() - 1, nullptr, nullptr, false, false);
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/layout");
        QDir().mkpath(dir);
        Image.save(dir + "/" + Name);
    }
    // Pixels in a rectangle that satisfy Test.
    template <class F>
    int Count(int L, int T, int R, int B, F Test) {
        int n = 0;
        for (int y = std::max(0, T); y < std::min(B, Image.height()); ++y)
            for (int x = std::max(0, L); x < std::min(R, Image.width()); ++x) n += Test(Image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool Dark(QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

    std::unique_ptr<TPaintDoc> Doc;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> RV;
    Integer HeadingPara = 0;
};

TEST_F(PaintRenderedTest, SmallDocumentWithSelectionBackgroundPictureAndMarks) {
    Build();
    ASSERT_GE(Doc->DrawItems->Count(), 4);
    TRVOptions opts = Doc->GetOptions();
    opts.Include(rvoShowSpecialCharacters);
    opts.Include(rvoShowPageBreaks);
    Doc->SetOptions(opts);
    // "text with" selected in the second paragraph.
    Integer dno = -1, doffs = 0, eno = -1, eoffs = 0;
    Doc->Item2DrawItem(1, 7, dno, doffs, rvdpStrict);
    Doc->Item2DrawItem(1, 16, eno, eoffs, rvdpStrict);
    ASSERT_GE(dno, 0);
    ASSERT_GE(eno, 0);
    Doc->FSelStartNo = dno;
    Doc->FSelStartOffs = doffs;
    Doc->FSelEndNo = eno;
    Doc->FSelEndOffs = eoffs;
    PaintAll("paint_document.png");

    // The heading: ink inside its first draw item, the background colour beside the text.
    TRVDrawLineInfo* h = Doc->DrawItems->Get(0);
    EXPECT_GT(Count(int(h->Left), int(h->Top), int(h->Left + h->Width), int(h->Top + h->Height), Dark), 20);
    auto yellow = [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 225 && qBlue(p) < 200; };
    EXPECT_GT(Count(int(h->Left + h->Width) + 20, int(h->Top) + 2, 380, int(h->Top + h->Height) - 2, yellow), 100);
    // The selection colour (the sheet's SelColor, blue) inside the selected range only.
    auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; };
    TRVDrawLineInfo* s = Doc->DrawItems->Get(dno);
    EXPECT_GT(Count(int(s->Left), int(s->Top), int(s->Left + s->Width), int(s->Top + s->Height), blue), 50);
    EXPECT_EQ(Count(0, int(h->Top), 400, int(h->Top + h->Height), blue), 0);
    // The picture.
    TRVDrawLineInfo* p = nullptr;
    for (Integer i = 0; i < Doc->DrawItems->Count(); ++i)
        if (Doc->DrawItems->Get(i)->ItemNo == 2) p = Doc->DrawItems->Get(i);
    ASSERT_NE(p, nullptr);
    auto green = [](QRgb c) { return qGreen(c) > 140 && qRed(c) < 80 && qBlue(c) < 100; };
    EXPECT_GT(Count(int(p->Left), int(p->Top), int(p->Left + p->Width), int(p->Top + p->Height), green), 200);
    // The page-break line above the last paragraph: a row of grey pixels across.
    TRVDrawLineInfo* last = Doc->DrawItems->Get(Doc->DrawItems->Count() - 1);
    auto grey = [](QRgb c) { return qRed(c) < 235 && std::abs(qRed(c) - qGreen(c)) < 10 && std::abs(qRed(c) - qBlue(c)) < 10; };
    int y = int(last->Top) - 1;
    EXPECT_GT(Count(30, y - 1, 370, y + 2, grey), 300);
}

TEST_F(PaintRenderedTest, NothingSelectedNoMarks) {
    Build();
    PaintAll("paint_document_plain.png");
    auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; };
    EXPECT_EQ(Count(0, 0, 400, 170, blue), 0);
    TRVDrawLineInfo* t = Doc->DrawItems->Get(1);
    EXPECT_GT(Count(int(t->Left), int(t->Top), int(t->Left + t->Width), int(t->Top + t->Height), Dark), 20);
}

// Two justified paragraphs selected whole: the selection colour stands behind every draw item,
// on the lines justification widened, on the last line, behind a run without spaces and in the
// one-line paragraph (those three once showed white text on the page).
TEST_F(PaintRenderedTest, JustifiedParagraphsSelectedWhole) {
    TRVStyle* st = Doc->GetRVStyle();
    st->ParaStyles()->Add()->SetAlignment(rvaJustify);
    const Integer para = st->ParaStyles()->Count() - 1;
    Doc->AddText(u"Justified text spreads the room left on a line over its spaces, ", 0, TRVTestStart::Para, para);
    Doc->AddText(u"unbroken", 0, TRVTestStart::Same, para);
    Doc->AddText(u" runs stay as wide as they are and the last line is not spread.", 0, TRVTestStart::Same, para);
    Doc->AddText(u"One line.", 0, TRVTestStart::Para, para);
    rvtest::TRVTestFormatOptions o;
    o.Canvas = RV.get();
    rvtest::FormatTestDocument(*Doc, 400 - 16, o);
    const Integer last = Doc->DrawItems->Count() - 1;
    ASSERT_GE(last, 4);
    Doc->FSelStartNo = 0;
    Doc->FSelStartOffs = Doc->GetOffsBeforeDrawItem(0);
    Doc->FSelEndNo = last;
    Doc->FSelEndOffs = Doc->GetOffsAfterDrawItem(last);
    PaintAll("paint_justified_selected.png");
    auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; };
    for (Integer i = 0; i <= last; ++i) {
        TRVDrawLineInfo* d = Doc->DrawItems->Get(i);
        const int area = int(d->Width) * int(d->Height);
        // Most of the draw item is the selection colour (the rest is the white text on it).
        EXPECT_GT(Count(int(d->Left), int(d->Top), int(d->Left + d->Width), int(d->Top + d->Height), blue), area / 2)
            << "draw item " << i << " of " << last << " (item " << d->ItemNo << ")";
    }
}

}  // namespace
}  // namespace painttest
