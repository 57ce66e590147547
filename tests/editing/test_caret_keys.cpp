// The caret keys: every navigation key with and without Shift and Ctrl on small documents, the
// "at the edge" result, the X remembered for vertical moves, the page keys, the paragraph
// selection mode, items that take the caret, and the caret-position questions. Every character
// is 10 wide, text 16 high, the control's margins 5.
#include <functional>

#include "test_caret_fixture.h"

using namespace carettest;

namespace {

// A picture-like item that logs the keys and caret entries offered to it and takes the caret
// when Takes is set.
class TEnterableBox : public lbtest::TBoxItem {
public:
    using lbtest::TBoxItem::TBoxItem;
    RV_ITEM_CLASS(TEnterableBox)
    bool EnterItem(Integer From, TRVCoord Coord) override {
        Log += "enter " + std::to_string(From) + " " + Num(Coord) + ";";
        return Takes;
    }
    void KeyDown(Word Key, Integer Shift) override { Log += "key " + std::to_string(Key) + " " + std::to_string(Shift) + ";"; }
    bool Takes = false;
    std::string Log;
};

}  // namespace

class CaretKeysTest : public CaretTest {
protected:
    // Presses a key as the editor control does: "Left", "S-Left" (Shift), "C-Left" (Ctrl),
    // "CS-Left"; Shift moves are bracketed by StartShiftMoving and EndShiftMoving. Answers the
    // caret and selection, with " edge" when the key reported the document's edge.
    std::string Press(const std::string& Key) {
        const size_t dash = Key.find('-');
        const std::string mods = dash == std::string::npos ? "" : Key.substr(0, dash);
        const std::string name = dash == std::string::npos ? Key : Key.substr(dash + 1);
        const bool shift = mods.find('S') != std::string::npos, ctrl = mods.find('C') != std::string::npos;
        TRVEditRVData* d = D();
        if (shift) d->StartShiftMoving();
        bool r = false;
        if (name == "Left") r = d->OnLeftPress(shift, ctrl);
        else if (name == "Right") r = d->OnRightPress(shift, ctrl);
        else if (name == "Up") r = d->OnUpPress(shift, ctrl);
        else if (name == "Down") r = d->OnDownPress(shift, ctrl);
        else if (name == "Home") r = d->OnHomePress(shift, ctrl);
        else if (name == "End") r = d->OnEndPress(shift, ctrl);
        else if (name == "PgUp") r = d->OnPgUpPress(shift);
        else if (name == "PgDn") r = d->OnPgDownPress(shift);
        else ADD_FAILURE() << "unknown key " << Key;
        if (shift) d->EndShiftMoving();
        return CaretText() + (r ? " edge" : "");
    }
    // The caret alone at the draw-item position, no selection.
    void Start(Integer No, Integer Offs) {
        D()->FSelStartNo = D()->FSelEndNo = -1;
        D()->FSelStartOffs = D()->FSelEndOffs = 0;
        CaretAt(No, Offs);
        D()->ChangeCaret(false, false, false, false);
    }
};

TEST_F(CaretKeysTest, KeysOnOneLine) {
    struct Row {
        const char* Text;
        Integer Offs;
        const char* Key;
        const char* Expected;
    };
    const Row rows[] = {
        // Words: Ctrl+Left from the end and Ctrl+Right from the start stop before the second word.
        {"ab cd", 6, "C-Left", "caret 0.4 sel 0.4-0.4"},
        {"ab cd", 1, "C-Right", "caret 0.4 sel 0.4-0.4"},
        {"ab cd", 4, "C-Left", "caret 0.1 sel 0.1-0.1"},
        {"ab cd", 4, "C-Right", "caret 0.6 sel 0.6-0.6"},
        {"ab cd", 3, "CS-Left", "caret 0.1 sel 0.3-0.1"},
        {"ab cd", 2, "CS-Right", "caret 0.4 sel 0.2-0.4"},
        // Ctrl+Left at the first character moves one position, like Left.
        {"ab cd", 2, "C-Left", "caret 0.1 sel 0.1-0.1"},
        // Punctuation: a word ends before it, the next starts after the space.
        {"ab, cd", 1, "C-Right", "caret 0.3 sel 0.3-0.3"},
        {"ab, cd", 3, "C-Right", "caret 0.5 sel 0.5-0.5"},
        {"ab, cd", 7, "C-Left", "caret 0.5 sel 0.5-0.5"},
        {"ab, cd", 5, "C-Left", "caret 0.3 sel 0.3-0.3"},
        // The edges: the caret stays and the key reports it.
        {"ab cd", 1, "Left", "caret 0.1 sel 0.1-0.1 edge"},
        {"ab cd", 1, "C-Left", "caret 0.1 sel 0.1-0.1 edge"},
        {"ab cd", 6, "Right", "caret 0.6 sel 0.6-0.6 edge"},
        {"ab cd", 6, "C-Right", "caret 0.6 sel 0.6-0.6 edge"},
        // One position.
        {"ab cd", 3, "Left", "caret 0.2 sel 0.2-0.2"},
        {"ab cd", 3, "S-Left", "caret 0.2 sel 0.3-0.2"},
        {"ab cd", 3, "Right", "caret 0.4 sel 0.4-0.4"},
        {"ab cd", 3, "S-Right", "caret 0.4 sel 0.3-0.4"},
        // Home and End: the line's ends; with Ctrl the document's, reported as the edge.
        {"ab cd", 3, "Home", "caret 0.1 sel 0.1-0.1"},
        {"ab cd", 3, "S-Home", "caret 0.1 sel 0.3-0.1"},
        {"ab cd", 3, "End", "caret 0.6 sel 0.6-0.6"},
        {"ab cd", 3, "S-End", "caret 0.6 sel 0.3-0.6"},
        {"ab cd", 3, "C-Home", "caret 0.1 sel 0.1-0.1 edge"},
        {"ab cd", 3, "C-End", "caret 0.6 sel 0.6-0.6 edge"},
        // Up and Down on the only line: the edge.
        {"ab cd", 3, "Up", "caret 0.3 sel 0.3-0.3 edge"},
        {"ab cd", 3, "S-Up", "caret 0.1 sel 0.3-0.1 edge"},
        {"ab cd", 3, "S-Down", "caret 0.6 sel 0.3-0.6 edge"},
        // The page keys never report the edge: they end at the document's ends.
        {"ab cd", 3, "PgUp", "caret 0.1 sel 0.1-0.1"},
        {"ab cd", 3, "PgDn", "caret 0.6 sel 0.6-0.6"},
        {"ab cd", 3, "S-PgDn", "caret 0.6 sel 0.3-0.6"},
    };
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        D()->AddNL(std::u16string(r.Text, r.Text + std::char_traits<char>::length(r.Text)), 0, 0);
        Format();
        Start(0, r.Offs);
        EXPECT_EQ(Press(r.Key), r.Expected) << r.Text << " at " << r.Offs << ": " << r.Key;
    }
}

TEST_F(CaretKeysTest, KeysAcrossItemsLinesAndMarkers) {
    // Paragraphs: "xy" | marker "ab" | "cd" picture.
    Build("xy/0/0");
    AddMarker();
    Build("ab/0/-1 cd/0/0");
    AddBox(20, 20);
    Format();
    ASSERT_EQ(D()->DrawItems->Count(), 5);
    struct Row {
        Integer No, Offs;
        const char* Key;
        const char* Expected;
    };
    const Row rows[] = {
        // From the start of the list paragraph to the end of the line above, and back.
        {2, 1, "Left", "caret 0.3 sel 0.3-0.3"},
        {0, 3, "Right", "caret 2.1 sel 2.1-2.1"},
        {0, 3, "C-Right", "caret 2.1 sel 2.1-2.1"},
        {2, 1, "S-Left", "caret 0.3 sel 2.1-0.3"},
        // Around the picture: its two stops.
        {3, 3, "Right", "caret 4.1 sel 4.1-4.1"},
        {4, 1, "Left", "caret 3.3 sel 3.3-3.3"},
        {4, 1, "Right", "caret 4.1 sel 4.1-4.1 edge"},
        {3, 3, "C-End", "caret 4.1 sel 4.1-4.1 edge"},
        // Ctrl+Up: the start of the paragraph, or of the one before from a line start.
        {2, 2, "C-Up", "caret 2.1 sel 2.1-2.1"},
        {2, 1, "C-Up", "caret 0.1 sel 0.1-0.1"},
        {3, 2, "C-Up", "caret 3.1 sel 3.1-3.1"},
        {3, 1, "C-Up", "caret 2.1 sel 2.1-2.1"},
        // Ctrl+Down: the start of the next paragraph (after its marker); the end in the last one.
        {0, 2, "C-Down", "caret 2.1 sel 2.1-2.1"},
        {2, 2, "C-Down", "caret 3.1 sel 3.1-3.1"},
        {3, 2, "C-Down", "caret 4.1 sel 4.1-4.1 edge"},
        {2, 2, "CS-Down", "caret 3.1 sel 2.2-3.1"},
        // Up and Down between lines.
        {2, 2, "Up", "caret 0.3 sel 0.3-0.3"},
        {2, 1, "Up", "caret 0.2 sel 0.2-0.2"},
        {3, 3, "Down", "caret 3.3 sel 3.3-3.3 edge"},
    };
    for (const Row& r : rows) {
        Start(r.No, r.Offs);
        D()->ResetUpDownMovingX();
        EXPECT_EQ(Press(r.Key), r.Expected) << r.No << "." << r.Offs << ": " << r.Key;
    }
    // Left at the start of a list paragraph that opens the document: the edge.
    TearDown();
    SetUp();
    AddMarker();
    Build("ab/0/-1");
    Format();
    Start(1, 1);
    EXPECT_EQ(Press("Left"), "caret 1.1 sel 1.1-1.1 edge");
    EXPECT_EQ(Press("Home"), "caret 1.1 sel 1.1-1.1");
    EXPECT_EQ(Press("Up"), "caret 1.1 sel 1.1-1.1 edge");
}

TEST_F(CaretKeysTest, UpAndDownKeepTheRememberedX) {
    // Lines of 6, 2 and 8 characters.
    Build("abcdef/0/0 ab/0/0 abcdefgh/0/0");
    Format();
    Start(2, 7);  // X 65
    EXPECT_EQ(Press("Up"), "caret 1.3 sel 1.3-1.3");
    EXPECT_EQ(D()->GetUpDownMovingX(), 65);
    EXPECT_EQ(Press("Up"), "caret 0.7 sel 0.7-0.7");
    EXPECT_EQ(Press("Down"), "caret 1.3 sel 1.3-1.3");
    EXPECT_EQ(Press("Down"), "caret 2.7 sel 2.7-2.7");
    EXPECT_EQ(Press("S-Up"), "caret 1.3 sel 2.7-1.3");
    // Ctrl uses the caret's own X and does not touch the remembered one.
    Start(1, 3);
    EXPECT_EQ(Press("C-Down"), "caret 2.1 sel 2.1-2.1");
    EXPECT_EQ(D()->GetUpDownMovingX(), 65);
    // Formatting (any change) forgets it: the next Up starts from the caret's own X.
    Start(1, 3);
    Format();
    EXPECT_FALSE(D()->UpDownMovingXSet());
    Start(1, 3);
    EXPECT_EQ(Press("Up"), "caret 0.3 sel 0.3-0.3");
    EXPECT_EQ(D()->GetUpDownMovingX(), 25);
}

TEST_F(CaretKeysTest, UpOnTheFirstLineSelectsThenScrolls) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line/0/0 ";
    Build(lines);
    Format();
    Start(0, 3);
    D()->ScrollTo(100, true);
    ASSERT_EQ(D()->GetVOffs(), 100);
    // Shift: to the line start first; the view does not move (the caret is out of view).
    EXPECT_EQ(Press("S-Up"), "caret 0.1 sel 0.3-0.1 edge");
    // Then the view scrolls to the top and the caret stays.
    D()->ScrollTo(100, true);
    EXPECT_EQ(Press("S-Up"), "caret 0.1 sel 0.3-0.1 edge");
    EXPECT_EQ(D()->GetVOffs(), 0);
    // Down on the last line scrolls to the bottom.
    Start(59, 2);
    D()->ScrollTo(0, true);
    EXPECT_EQ(Press("Down"), "caret 59.2 sel 59.2-59.2 edge");
    EXPECT_GT(D()->GetVOffs(), 0);
}

TEST_F(CaretKeysTest, PageKeys) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line/0/0 ";
    Build(lines);
    Format();
    // 300 high: a page down probes 225 below the top, the line there (top 5 + 14 * 16 = 229).
    Start(0, 3);
    EXPECT_EQ(Press("PgDn"), "caret 13.3 sel 13.3-13.3");
    // The view scrolled so that the caret's line is at the top.
    EXPECT_EQ(D()->GetVOffs(), D()->DrawItems->Get(13)->Top);
    EXPECT_EQ(Press("S-PgDn"), "caret 27.3 sel 13.3-27.3");
    // Page Up probes 225 above the view's top (the top of line 27): line 12.
    Start(27, 3);
    EXPECT_EQ(Press("PgUp"), "caret 12.3 sel 12.3-12.3");
    // Near the end nothing lies further down: the end of the document.
    Start(57, 3);
    D()->ScrollTo(D()->DrawItems->Get(57)->Top, true);
    EXPECT_EQ(Press("PgDn"), "caret 59.5 sel 59.5-59.5");
    // And near the start Page Up goes to its start.
    Start(2, 3);
    D()->ScrollTo(0, true);
    EXPECT_EQ(Press("PgUp"), "caret 0.1 sel 0.1-0.1");
}

TEST_F(CaretKeysTest, ParagraphSelectionModeExtendsByParagraphs) {
    Style->SetSelectionMode(rvsmParagraph);
    Build("ab/0/0 cd/0/0 ef/0/0 gh/0/0");
    Format();
    // A selection over two paragraphs: Shift+Down goes to the end of the next paragraph,
    // Shift+Up back to the end of the previous one (the selection changed, so the caret
    // follows the selection end).
    D()->FSelStartNo = 0;
    D()->FSelStartOffs = 1;
    CaretAt(1, 2);
    D()->FSelEndNo = 1;
    D()->FSelEndOffs = 2;
    EXPECT_EQ(Press("S-Down"), "caret 2.3 sel 0.1-2.3");
    EXPECT_EQ(Press("S-Up"), "caret 1.3 sel 0.1-1.3");
    // Within one paragraph the keys move by characters.
    Start(3, 2);
    EXPECT_EQ(Press("S-Right"), "caret 3.3 sel 3.2-3.3");
}

TEST_F(CaretKeysTest, ItemsAreOfferedTheCaret) {
    Build("ab/0/0");
    auto* box = new TEnterableBox(D());
    box->ParaNo = -1;
    D()->AddItem(u"", box);
    Build("cd/0/0");
    Format();
    // Right before the item offers it the caret from the left; with Shift the caret passes.
    Start(0, 3);
    EXPECT_EQ(Press("Right"), "caret 1.1 sel 1.1-1.1");
    EXPECT_EQ(box->Log, "enter 0 0;");
    box->Log.clear();
    Start(0, 3);
    EXPECT_EQ(Press("S-Right"), "caret 1.1 sel 0.3-1.1");
    EXPECT_EQ(box->Log, "");
    // Left after it offers it from the right; a taking item keeps the caret where it was.
    box->Takes = true;
    Start(1, 1);
    EXPECT_EQ(Press("Left"), "caret 1.1 sel 1.1-1.1");
    EXPECT_EQ(box->Log, "enter 1 0;");
    // A partly selected item takes the Shift+arrow keys itself.
    box->Log.clear();
    Start(0, 2);
    D()->FPartialSelectedItem = box;
    EXPECT_EQ(Press("S-Left"), "caret 0.2 sel 0.2-0.2");
    D()->FPartialSelectedItem = nullptr;
    EXPECT_EQ(box->Log, "key 37 1;");
}

TEST_F(CaretKeysTest, PositionQuestions) {
    AddMarker();
    Build("ab/0/-1 cd/0/-1");
    D()->AddNL(u"ef", 0, -1);
    D()->GetItem(D()->ItemCount() - 1)->SetBR(true);
    Build("gh/0/0");
    Format();
    // Draw items: marker, ab, cd | ef (line break) | gh.
    ASSERT_EQ(D()->DrawItems->Count(), 5);
    struct Row {
        Integer No, Offs;
        bool LineStart, LineEnd, LastLine, ParaBegin, LineBegin, ParaEnd, LineEndQ;
    };
    const Row rows[] = {
        {1, 1, true, false, false, true, true, false, false},
        {1, 2, false, false, false, false, false, false, false},
        {2, 3, false, true, false, false, false, false, true},
        {3, 1, true, false, false, false, true, false, false},
        {3, 3, false, true, false, false, false, true, true},
        {4, 3, false, true, true, false, false, true, true},
    };
    for (const Row& r : rows) {
        CaretAt(r.No, r.Offs);
        const std::string at = std::to_string(r.No) + "." + std::to_string(r.Offs);
        EXPECT_EQ(D()->IsCaretAtTheLineStart(), r.LineStart) << at;
        EXPECT_EQ(D()->IsCaretAtTheLineEnd(), r.LineEnd) << at;
        EXPECT_EQ(D()->IsCaretOnTheLastLine(), r.LastLine) << at;
        EXPECT_EQ(D()->IsCaretAtTheBeginningOfParaOrLine(true, false), r.ParaBegin) << at;
        EXPECT_EQ(D()->IsCaretAtTheBeginningOfParaOrLine(false, false), r.LineBegin) << at;
        EXPECT_EQ(D()->IsCaretAtTheEndOfParaOrLine(true), r.ParaEnd) << at;
        EXPECT_EQ(D()->IsCaretAtTheEndOfParaOrLine(false), r.LineEndQ) << at;
    }
    // Off a list marker.
    Integer item = 0, offs = 0;
    D()->MovePosOffMarker(item, offs, false);
    EXPECT_EQ(std::to_string(item) + "." + std::to_string(offs), "1.1");
    D()->CaretDrawItemNo = 0;
    Integer dOffs = 0;
    D()->SkipMarkerAtCaret(false, dOffs);
    EXPECT_EQ(std::to_string(D()->CaretDrawItemNo) + "." + std::to_string(dOffs), "1.1");
    // An item position on the marker of a later paragraph goes back to the paragraph before.
    TearDown();
    SetUp();
    Build("xy/0/0");
    AddMarker();
    Build("ab/0/-1");
    Format();
    item = 1;
    offs = 0;
    D()->MovePosOffMarker(item, offs, false);
    EXPECT_EQ(std::to_string(item) + "." + std::to_string(offs), "0.3");
    item = 1;
    offs = 0;
    D()->MovePosOffMarker(item, offs, true);
    EXPECT_EQ(std::to_string(item) + "." + std::to_string(offs), "2.1");
}

TEST_F(CaretKeysTest, UpAndDownOfferTheCaretToTheItemUnderX) {
    Build("abcd/0/0");
    auto* box = new TEnterableBox(D());
    box->ParaNo = 0;
    D()->AddItem(u"", box);
    Build("efgh/0/0");
    Format();
    ASSERT_EQ(D()->DrawItems->Get(1)->Left, 5);
    box->Takes = true;
    // Down from X 15 onto the box (5..25): offered from the top, 10 into it; it takes the caret.
    Start(0, 2);
    EXPECT_EQ(Press("Down"), "caret 0.2 sel 0.2-0.2");
    EXPECT_EQ(box->Log, "enter 2 10;");
    // Up from below: from the bottom.
    box->Log.clear();
    Start(2, 3);
    D()->ResetUpDownMovingX();
    EXPECT_EQ(Press("Up"), "caret 2.3 sel 2.3-2.3");
    EXPECT_EQ(box->Log, "enter 3 20;");
    // Beside it, or with Shift, the caret simply moves to the box's line (X 15 is its left half).
    box->Log.clear();
    Start(0, 5);
    D()->ResetUpDownMovingX();
    EXPECT_EQ(Press("Down"), "caret 1.1 sel 1.1-1.1");
    Start(0, 2);
    D()->ResetUpDownMovingX();
    EXPECT_EQ(Press("S-Down"), "caret 1.0 sel 0.2-1.0");
    EXPECT_EQ(box->Log, "");
}
