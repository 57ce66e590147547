// The window's style sheet keeps its lengths in twips: the lengths files give (paragraph spacing
// of 113 twips, 5.65 pt) stay exact through opening and saving; RVF files and clipboard content
// in pixels come in with the same look (a pixel is 15 twips), and what the window copies goes to
// a pixel sheet with its pixels again; the tool bar's lists still match lists of pixel files.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AppTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Clipboard.h"
#include "style/fmxRVStyle.h"

using namespace apptest;

namespace {

std::set<TRVStyleLength> UnSpacings(const TRVStyle& Style, bool Before) {
    std::set<TRVStyleLength> r;
    for (Integer i = 0; i < Style.ParaStyles()->Count(); ++i) {
        const TParaInfo* p = Style.ParaStyles()->GetItem(i);
        r.insert(Before ? p->SpaceBefore() : p->SpaceAfter());
    }
    return r;
}

// A pixel sheet's document: a plain paragraph, one indented and spaced (20, 10, 6 and 8 pixels),
// one in the tool bar's bullet list (24 pixels).
void UnMakePixelDocument(TRVStyle& Style, TRodoVudaEdit& Edit, fmx::TBitmap& Canvas) {
    ASSERT_EQ(Style.Units(), rvstuPixels);
    Style.TextStyles()->Clear();
    Style.ParaStyles()->Clear();
    Style.ListStyles()->Clear();
    Style.TextStyles()->Add()->SetFontName(u"Arial");
    Style.ParaStyles()->Add();
    TParaInfo* spaced = Style.ParaStyles()->Add();
    spaced->SetLeftIndent(20);
    spaced->SetFirstIndent(10);
    spaced->SetSpaceBefore(6);
    spaced->SetSpaceAfter(8);
    TRVListLevel* level = Style.ListStyles()->Add()->Levels()->Add();
    level->SetListType(rvlstBullet);
    level->SetFormatString(u"\u2022");
    level->Font()->SetName(u"Arial");
    level->Font()->SetFontSize(12);
    level->SetFirstIndent(0);
    level->SetLeftIndent(24);
    Edit.SetStyle(&Style);
    Edit.SetRVFOptions(Edit.RVFOptions() + TRVFOptions{rvfoSaveTextStyles, rvfoSaveParaStyles});
    Edit.Clear();
    Edit.AddNL(u"plain", 0, 0);
    Edit.AddNL(u"spaced and indented", 0, 1);
    Edit.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    Edit.AddNL(u"bullet", 0, 0);
    Edit.SetBounds(0, 0, 600, 300);
    Edit.SetTempCanvas(Canvas.Canvas());
    Edit.Format();
}

const TParaInfo* UnParaOf(TCustomRodoVuda& Doc, const std::u16string& Text) {
    for (Integer i = 0; i < Doc.ItemCount(); ++i)
        if (Doc.GetItemText(i) == Text) return Doc.Style()->ParaStyles()->GetItem(Doc.GetItemPara(i));
    return nullptr;
}

}  // namespace

// Spacing that is no whole number of pixels (113 and 227 twips in this AbiWord file) is kept
// exactly, also through Save As RTF, DOCX and RVF and opening again.
TEST(AppUnits, FileLengthsKeptExactly) {
    TWindowFixture w;
    TForm1& form = w.Make();
    EXPECT_EQ(form.Style().Units(), rvstuTwips);
    form.OpenDocumentFile(U16(RV_TEST_DATA_DIR "/fidelity/abiword/notes.docx"));
    ASSERT_TRUE(w.Dialogs->Errors.empty());
    EXPECT_TRUE(UnSpacings(form.Style(), false).count(113)) << "space after 113 twips";
    EXPECT_TRUE(UnSpacings(form.Style(), true).count(227)) << "space before 227 twips";
    for (const char* name : {"again.rtf", "again.docx", "again.rvf"}) {
        w.Dialogs->SaveAnswers.push_back(w.Folders.Path(name));
        form.SaveAs();
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << name;
        form.OpenDocumentFile(w.Folders.Path(name));
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << name;
        EXPECT_EQ(form.Style().Units(), rvstuTwips) << name;
        EXPECT_TRUE(UnSpacings(form.Style(), false).count(113)) << name;
        EXPECT_TRUE(UnSpacings(form.Style(), true).count(227)) << name;
    }
}

// An RVF file saved from a style sheet in pixels opens in twips with the same lengths (15 twips
// a pixel) and the same look (the lines at the same places); the tool bar's bullets on a
// further paragraph join the file's bullet list of the same look instead of making another.
TEST(AppUnits, PixelFileOpensWithTheSameLook) {
    TWindowFixture w;
    TForm1& form = w.Make();
    fmx::TBitmap canvas{10, 10};
    TRVStyle pixels;
    TRodoVudaEdit source;
    UnMakePixelDocument(pixels, source, canvas);
    const String file = w.Folders.Path("pixels.rvf");
    ASSERT_TRUE(source.SaveRVF(file, false));

    form.OpenDocumentFile(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty());
    TRodoVudaEdit& e = form.Editor();
    ASSERT_EQ(e.ItemCount(), source.ItemCount());
    const TParaInfo* spaced = UnParaOf(e, u"spaced and indented");
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->LeftIndent(), 300);
    EXPECT_EQ(spaced->FirstIndent(), 150);
    EXPECT_EQ(spaced->SpaceBefore(), 90);
    EXPECT_EQ(spaced->SpaceAfter(), 120);
    ASSERT_EQ(form.Style().ListStyles()->Count(), 1);
    EXPECT_EQ(form.Style().ListStyles()->GetItem(0)->Levels()->GetItem(0)->LeftIndent(), 360);
    EXPECT_EQ(form.Style().DefTabWidth(), 720);  // 48 pixels

    e.SetBounds(0, 0, 600, 300);
    e.Format();
    for (Integer i = 0; i < e.ItemCount(); ++i) {
        TRVCoord x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(source.GetItemCoords(i, x0, y0));
        ASSERT_TRUE(e.GetItemCoords(i, x1, y1));
        EXPECT_EQ(x1, x0) << "item " << i;
        EXPECT_EQ(y1, y0) << "item " << i;
    }

    const Integer last = e.ItemCount() - 1;
    e.SetSelectionBounds(last, e.GetOffsAfterItem(last), last, e.GetOffsAfterItem(last));
    e.InsertText(u"\rmore");
    form.Action("btnBullets")->trigger();
    EXPECT_EQ(form.Style().ListStyles()->Count(), 1) << "the file's bullet list is the tool bar's";
}

// Copy and paste between a pixel sheet and the window's twips: the pasted paragraph keeps its
// look both ways.
TEST(AppUnits, PasteBetweenPixelsAndTwips) {
    TWindowFixture w;
    TForm1& form = w.Make();
    fmx::TBitmap canvas{10, 10};
    TRVStyle pixels;
    TRodoVudaEdit source;
    UnMakePixelDocument(pixels, source, canvas);
    source.SetSelectionBounds(0, source.GetOffsBeforeItem(0), 1, source.GetOffsAfterItem(1));
    source.Copy();
    TRodoVudaEdit& e = form.Editor();
    e.Paste();
    const TParaInfo* pasted = UnParaOf(e, u"spaced and indented");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->LeftIndent(), 300);
    EXPECT_EQ(pasted->SpaceBefore(), 90);

    // Back: the window copies it, a pixel sheet pastes 20 and 6 pixels again.
    e.SelectAll();
    e.Copy();
    TRVStyle pixels2;
    TRodoVudaEdit target;
    UnMakePixelDocument(pixels2, target, canvas);
    target.Clear();
    target.AddNL(u"", 0, 0);
    target.Format();
    target.Paste();
    const TParaInfo* back = UnParaOf(target, u"spaced and indented");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixels2.Units(), rvstuPixels);
    EXPECT_EQ(back->LeftIndent(), 20);
    EXPECT_EQ(back->SpaceBefore(), 6);
    fmx::SetClipboardContent({});
}
