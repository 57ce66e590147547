// The editor control's insertions and deletion: where each item goes, one undo step for the
// deletion of the selection and the insertion, the answers of refused insertions (items: false;
// text files and documents: true) and the state flag that keeps the current tag.
#include <functional>
#include <memory>
#include <utility>

#include "document/fmxRVItemBreaks.h"
#include "test_editor_ops_fixture.h"

namespace editoropstest {
namespace {

// A break item that reports its destruction (the flag outlives the item wherever it ends).
class TWatchedBreak : public TRVBreakItemInfo {
public:
    TWatchedBreak(TCustomRVData* ARVData, std::shared_ptr<bool> AFreed)
        : TRVBreakItemInfo(ARVData), FFreed(std::move(AFreed)) {}
    ~TWatchedBreak() override { *FFreed = true; }

private:
    std::shared_ptr<bool> FFreed;
};

TEST_F(EditorOpsTest, InsertTextReplacesTheSelectionInOneUndoStep) {
    Prepare("hello/0/0 world/1/0", 0, 1);
    const std::string before = State();
    Select(0, 2, 0, 4);
    E->InsertText(u"XY");
    EXPECT_EQ(State(), "hXYlo/0/0 world/1/0");
    EXPECT_EQ(E->UndoAction(), rvutInsert);
    EXPECT_EQ(UndoGroups(), 1);
    EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
    EXPECT_FALSE(D()->State.Contains(rvstDoNotClearCurTag));
    EXPECT_GE(Changes, 1);
    // One Undo takes back the insertion and the deletion of the selection together.
    E->Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_EQ(E->RedoAction(), rvutInsert);
    E->Redo();
    EXPECT_EQ(State(), "hXYlo/0/0 world/1/0");
}

TEST_F(EditorOpsTest, InsertTextKeepsTheTextStyleOfTheDeletedSelection) {
    Prepare("ab/0/0 cd/2/-1 ef/0/-1", 1, 2);
    // The whole item of style 2 selected: the inserted text keeps style 2.
    Select(1, 1, 1, 3);
    E->InsertText(u"X");
    EXPECT_EQ(State(), "ab/0/0 X/2/0[S] ef/0/0[S]");
}

// Each item operation at the caret inside "abcd": what it inserts, with one undo step.
TEST_F(EditorOpsTest, ItemInsertionsPutTheirItemAtTheCaret) {
    struct Case {
        const char* Name;
        std::function<bool(TCustomRodoVudaEdit*)> Op;
        const char* Expected;
    };
    const Case cases[] = {
        {"break", [](TCustomRodoVudaEdit* e) { return e->InsertBreak(1, rvbsLine, 0); },
            "ab/0/0 /-1/0 cd/0/0"},
        {"tab", [](TCustomRodoVudaEdit* e) { return e->InsertTab(); }, "ab/0/0 /-12/0[S] cd/0/0[S]"},
        {"string", [](TCustomRodoVudaEdit* e) { return e->InsertStringWTag(u"XY", u"t"); },
            "ab/0/0 XY/0/0[ST=t] cd/0/0[S]"},
        {"ansi string", [](TCustomRodoVudaEdit* e) { return e->InsertStringATag("XY", u""); },
            "ab/0/0 XY/0/0[S] cd/0/0[S]"},
        {"bullet", [](TCustomRodoVudaEdit* e) { return e->InsertBullet(0, nullptr, 0, 0); },
            "ab/0/0 /-6/0[S] cd/0/0[S]"},
        {"hotspot", [](TCustomRodoVudaEdit* e) { return e->InsertHotspot(0, 1, nullptr, 0, 0); },
            "ab/0/0 /-4/0[S] cd/0/0[S]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Prepare("abcd/0/0", 0, 3);
        EXPECT_TRUE(c.Op(E.get()));
        EXPECT_EQ(State(), c.Expected);
        EXPECT_EQ(UndoGroups(), 1);
        EXPECT_EQ(E->UndoAction(), rvutInsert);
        EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
        EXPECT_EQ(Changes, 1);
        E->Undo();
        EXPECT_EQ(State(), "abcd/0/0");
        Changes = 0;
    }
    EXPECT_EQ(Beeps, 0);
}

TEST_F(EditorOpsTest, InsertTabTakesTheCurrentTextStyle) {
    Prepare("ab/0/0 cd/2/-1", 1, 2);
    ASSERT_EQ(E->CurTextStyleNo(), 2);
    EXPECT_TRUE(E->InsertTab());
    TCustomRVItemInfo* tab = D()->GetItem(2);
    EXPECT_EQ(tab->StyleNo, rvsTab);
    EXPECT_EQ(tab->AssociatedTextStyleNo(), 2);
}

TEST_F(EditorOpsTest, InsertStringReplacesTabsBySpaces) {
    Style->SetSpacesInTab(2);
    Prepare("ab/0/0", 0, 3);
    EXPECT_TRUE(E->InsertStringWTag(u"x\ty", u""));
    ASSERT_EQ(D()->ItemCount(), 2);
    const TRVUnicodeString text = D()->GetItemTextW(1);
    EXPECT_EQ(text.find(u'\t'), TRVUnicodeString::npos);
    EXPECT_EQ(text, D()->ReplaceTabs(u"x\ty"));
    EXPECT_EQ(text, u"x  y");
}

TEST_F(EditorOpsTest, InsertPictureConvertsPixelsThenTakesTheSizesAsGiven) {
    Style->SetUnits(rvstuTwips);
    Prepare("ab/0/0", 0, 3);
    fmx::TBitmap bmp(20, 20);
    EXPECT_TRUE(E->InsertPicture(u"pic", TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaMiddle, 300, 150));
    ASSERT_EQ(D()->ItemCount(), 2);
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(D()->GetItem(1));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Narrow(D()->GetItem(1)->ItemText), "pic");
    EXPECT_EQ(pic->VAlign, rvvaMiddle);
    // The spacing of a new item (1 pixel) is in the style sheet's units now.
    EXPECT_EQ(pic->Spacing, Style->GetAsDifferentUnitsEx(1, rvstuPixels, rvstuTwips));
    EXPECT_NE(pic->Spacing, 1);
    // The sizes given are already in the style sheet's units.
    EXPECT_EQ(pic->ImageWidth, 300);
    EXPECT_EQ(pic->ImageHeight, 150);
    EXPECT_EQ(pic->StyleNo, rvsPicture);
    fmx::TBitmap bmp2(10, 10);
    EXPECT_TRUE(
        E->InsertHotPicture(u"", TRVRasterGraphicFM::CreateFromBitmap(bmp2).release(), rvvaBaseline, 0, 0));
    EXPECT_EQ(D()->GetItem(2)->StyleNo, rvsHotPicture);
}

// Refused item insertions answer false and change nothing; the refused picture and item are
// freed (the sanitizer checks the picture, the watched item tells).
TEST_F(EditorOpsTest, RefusedItemInsertionsAnswerFalse) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "read-only" : "OnChanging refuses");
        Prepare("abcd/0/0", 0, 2);
        if (way == 0)
            E->SetReadOnly(true);
        else
            AllowChanging = false;
        fmx::TBitmap bmp(20, 20);
        EXPECT_FALSE(E->InsertBreak(1, rvbsLine, 0));
        EXPECT_FALSE(E->InsertTab());
        EXPECT_FALSE(E->InsertStringWTag(u"x", u""));
        EXPECT_FALSE(E->InsertBullet(0, nullptr, 0, 0));
        EXPECT_FALSE(
            E->InsertPicture(u"", TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline, 0, 0));
        auto freed = std::make_shared<bool>(false);
        EXPECT_FALSE(E->InsertItem(u"", new TWatchedBreak(D(), freed)));
        EXPECT_TRUE(*freed);
        EXPECT_EQ(State(), "abcd/0/0");
        EXPECT_EQ(UndoGroups(), 0);
        EXPECT_EQ(Changes, 0);
        E->InsertText(u"zz");
        EXPECT_EQ(State(), "abcd/0/0");
        EXPECT_FALSE(D()->State.Contains(rvstDoNotClearCurTag));
        E->SetReadOnly(false);
        AllowChanging = true;
    }
}

TEST_F(EditorOpsTest, InsertItemTakesTheItem) {
    Prepare("abcd/0/0", 0, 5);
    auto freed = std::make_shared<bool>(false);
    EXPECT_TRUE(E->InsertItem(u"", new TWatchedBreak(D(), freed)));
    EXPECT_FALSE(*freed);
    EXPECT_EQ(State(), "abcd/0/0 /-1/0");
}

TEST_F(EditorOpsTest, TextFileInsertions) {
    const std::string path = ::testing::TempDir() + "editor_ops_text.txt";
    {
        rtl::TFileStream f(String(path.begin(), path.end()), rtl::fmCreate);
        f.WriteBytes("xyz");
    }
    const String name(path.begin(), path.end());
    Prepare("ab/0/0", 0, 2);
    EXPECT_TRUE(E->InsertTextFromFile(name, 0));
    EXPECT_EQ(State(), "axyzb/0/0");
    EXPECT_EQ(UndoGroups(), 1);
    EXPECT_FALSE(D()->State.Contains(rvstDoNotClearCurTag));
    // A missing file: false, nothing inserted.
    EXPECT_FALSE(E->InsertTextFromFile(u"/nonexistent/dir/none.txt", 0));
    EXPECT_EQ(State(), "axyzb/0/0");
    // Read-only: refused, and a refusal is not reported as success.
    E->SetReadOnly(true);
    const int beeps = Beeps;
    EXPECT_FALSE(E->InsertTextFromFile(name, 0));
    EXPECT_EQ(Beeps, beeps + 1);
    EXPECT_EQ(State(), "axyzb/0/0");
    EXPECT_FALSE(D()->State.Contains(rvstDoNotClearCurTag));
    E->SetReadOnly(false);
    // UTF-8: false only when the file cannot be read.
    {
        rtl::TFileStream f(name, rtl::fmCreate);
        f.WriteBytes("\xC3\xA9");
    }
    EXPECT_TRUE(E->InsertTextFromFileUTF8(name));
    EXPECT_EQ(D()->GetItemTextW(0), u"axyz\u00E9b");
    EXPECT_FALSE(E->InsertTextFromFileUTF8(u"/nonexistent/dir/none.txt"));
    E->SetReadOnly(true);
    EXPECT_FALSE(E->InsertTextFromFileUTF8(name));
    EXPECT_EQ(D()->GetItemTextW(0), u"axyz\u00E9b");
    EXPECT_FALSE(D()->State.Contains(rvstDoNotClearCurTag));
    E->SetReadOnly(false);
}

TEST_F(EditorOpsTest, DeleteSelectionAsksTheGate) {
    Prepare("abcd/0/0", 0, 1);
    Select(0, 2, 0, 4);
    AllowChanging = false;
    E->DeleteSelection();
    EXPECT_EQ(State(), "abcd/0/0");
    AllowChanging = true;
    EXPECT_TRUE(E->CanDelete());
    E->DeleteSelection();
    EXPECT_EQ(State(), "ad/0/0");
    EXPECT_EQ(E->UndoAction(), rvutDelete);
}

// A refused document insertion answers false, as a failed one does: nothing was inserted.
TEST_F(EditorOpsTest, RefusedDocumentInsertionsAnswerFalse) {
    Prepare("abcd/0/0", 0, 2);
    E->SetReadOnly(true);
    const int beeps = Beeps;
    TRVMemoryStream empty;
    EXPECT_FALSE(E->InsertRVFFromStreamEd(&empty));
    EXPECT_FALSE(E->InsertRTFFromStreamEd(&empty));
    EXPECT_FALSE(E->InsertHTMLFromStreamEd(&empty, u"", 65001));
    EXPECT_FALSE(E->InsertMarkdownFromStreamEd(&empty, u"", 65001));
    EXPECT_EQ(Beeps, beeps + 4);
    EXPECT_EQ(State(), "abcd/0/0");
    EXPECT_EQ(UndoGroups(), 0);
    E->SetReadOnly(false);
    // Files that cannot be opened: false, nothing changed.
    EXPECT_FALSE(E->InsertRVFFromFileEd(u"/nonexistent/dir/none.rvf"));
    EXPECT_FALSE(E->InsertRTFFromFileEd(u"/nonexistent/dir/none.rtf"));
    EXPECT_FALSE(E->InsertDocXFromFileEd(u"/nonexistent/dir/none.docx"));
    EXPECT_FALSE(E->InsertHTMLFromFileEd(u"/nonexistent/dir/none.html", 65001));
    EXPECT_FALSE(E->InsertMarkdownFromFileEd(u"/nonexistent/dir/none.md", 65001));
    EXPECT_EQ(State(), "abcd/0/0");
    EXPECT_EQ(UndoGroups(), 0);
}

}  // namespace
}  // namespace editoropstest
