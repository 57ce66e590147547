// The Delete and Backspace keys without a selection: tables of (document, caret, key) -> document
// and caret; every change is one delete step that undoes to the same RVF bytes and redoes to the
// same document, and a key that changes nothing leaves the lists, the redo history and the
// change notification alone.
#include <functional>
#include <random>
#include <string>

#include "support/RVTestLayoutDump.h"
#include "test_backspace_fixture.h"

using namespace backspacetest;

namespace {

enum TKey { kBS, kCtrlBS, kDel, kCtrlDel };

const char* KeyName(TKey Key) {
    switch (Key) {
        case kBS: return "Backspace";
        case kCtrlBS: return "Ctrl+Backspace";
        case kDel: return "Delete";
        case kCtrlDel: return "Ctrl+Delete";
    }
    return "";
}

}  // namespace

class BackspaceTest : public BackspaceFixture {
protected:
    // The document (Build words, see the fixture), formatted, with the caret at (ItemNo, Offs).
    void Prepare(const std::string& Doc, Integer ItemNo, Integer Offs,
        const std::function<void()>& Adjust = nullptr) {
        E->Clear();
        Build(Doc);
        if (Adjust) Adjust();
        Format();
        SetCaret(ItemNo, Offs);
        E->Changes = 0;
    }
    // One text item (any UTF-16 text) of style 0 in paragraph style 0.
    void PrepareText(const std::u16string& Text, Integer Offs) {
        E->Clear();
        D()->AddNL(Text, 0, 0);
        Format();
        SetCaret(0, Offs);
        E->Changes = 0;
    }
    void Press(TKey Key) {
        switch (Key) {
            case kBS: D()->OnBackSpacePress_(false, false, false, 0); break;
            case kCtrlBS: D()->OnBackSpacePress_(true, false, false, 0); break;
            case kDel: D()->OnDeletePress_(false, false); break;
            case kCtrlDel: D()->OnDeletePress_(true, false); break;
        }
    }
    std::string Rvf() {
        TRVMemoryStream s;
        EXPECT_TRUE(D()->SaveRVFToStream(&s, false, rvclNone, nullptr, nullptr, true));
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
    // Presses Key and checks the change: one delete step, one change notification; Undo gives
    // the same RVF bytes and caret item, Redo the same document.
    void ExpectChange(TKey Key, const std::string& After, std::pair<Integer, Integer> CaretAfter) {
        const std::string before = Dump(D()), rvf = Rvf();
        const std::pair<Integer, Integer> caretBefore = Caret();
        Press(Key);
        EXPECT_EQ(Dump(D()), After);
        EXPECT_EQ(Caret(), CaretAfter);
        ASSERT_EQ(D()->UndoList->Count(), 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
        EXPECT_EQ(E->Changes, 1);
        // The step keeps the caret from before the key (where Undo puts it).
        const TRVUndoInfos* step = D()->UndoList->LastGroup();
        EXPECT_EQ(Place(std::make_pair(step->CaretItemNo, step->CaretOffs)), Place(caretBefore));
        Undo();
        EXPECT_EQ(Dump(D()), before);
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(Dump(D()), After);
    }
    // An item position with the end of an item that the next one continues taken as the start
    // of the next (one place between the two).
    std::pair<Integer, Integer> Place(std::pair<Integer, Integer> P) const {
        const auto [i, o] = P;
        if (i >= 0 && i + 1 < D()->ItemCount() && o >= D()->GetOffsAfterItem(i) && D()->GetItem(i + 1)->SameAsPrev())
            return {i + 1, D()->GetOffsBeforeItem(i + 1)};
        return P;
    }
    // Presses Key and checks that nothing changed: document, undo lists, change notification.
    void ExpectNoChange(TKey Key) {
        const std::string before = Rvf();
        const Integer undo = D()->UndoList->Count(), redo = D()->RedoList->Count();
        Press(Key);
        EXPECT_EQ(Rvf(), before);
        EXPECT_EQ(D()->UndoList->Count(), undo);
        EXPECT_EQ(D()->RedoList->Count(), redo);
        EXPECT_EQ(E->Changes, 0);
    }
    static TRVProtectOptions Protect(TRVProtectOption Option) {
        TRVProtectOptions o;
        o.Include(Option);
        return o;
    }
    void ReadOnlyPara(Integer ParaNo) {
        TRVParaOptions readOnly;
        readOnly.Include(rvpaoReadOnly);
        Style->ParaStyles()->Items(ParaNo)->SetOptions(readOnly);
    }
};

// ---------------------------------------------------------------- characters

TEST_F(BackspaceTest, CharactersClustersAndSurrogatePairs) {
    struct Case {
        const char* Name;
        std::u16string Text;
        Integer At;
        TKey Key;
        std::u16string After;
        Integer CaretAfter;
    };
    const Case rows[] = {
        {"Backspace after a letter with a combining accent removes only the accent", u"ba\u0301c", 4, kBS, u"bac", 3},
        {"Delete before it removes both", u"ba\u0301c", 2, kDel, u"bc", 2},
        {"Backspace after a surrogate pair removes both units", u"a\U0001F600b", 4, kBS, u"ab", 2},
        {"Delete before a surrogate pair removes both units", u"a\U0001F600b", 2, kDel, u"ab", 2},
        {"Backspace inside a word", u"abcd", 3, kBS, u"acd", 2},
        {"Delete inside a word", u"abcd", 2, kDel, u"acd", 2},
        {"Ctrl+Backspace after a word and two spaces removes both", u"one two  ", 10, kCtrlBS, u"one ", 5},
        {"Ctrl+Backspace after a full stop removes only it", u"one abc.", 9, kCtrlBS, u"one abc", 8},
        {"Ctrl+Backspace inside a word removes its head", u"one two", 7, kCtrlBS, u"one o", 5},
        {"Ctrl+Delete removes the word and the space after it", u"one two  ", 1, kCtrlDel, u"two  ", 1},
        {"Ctrl+Delete in spaces removes the spaces", u"one   two", 4, kCtrlDel, u"onetwo", 4},
        {"Ctrl+Delete on the last character removes it", u"one two", 7, kCtrlDel, u"one tw", 7},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(r.Name);
        PrepareText(r.Text, r.At);
        const std::string rvf = Rvf();
        Press(r.Key);
        EXPECT_EQ(D()->GetItemText(0), r.After);
        EXPECT_EQ(Caret(), std::make_pair(0, r.CaretAfter));
        ASSERT_EQ(D()->UndoList->Count(), 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
        EXPECT_EQ(E->Changes, 1);
        Undo();
        EXPECT_EQ(D()->GetItemText(0), r.Text);
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(D()->GetItemText(0), r.After);
    }
}

TEST_F(BackspaceTest, DeleteCounts) {
    PrepareText(u"x", 1);
    TRVEditRVData* d = D();
    // Code units, clusters, Ctrl runs (the document's delimiters; a space is special).
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"a\U0001F600", 3, false, false, 0), 2);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"a\U0001F600", 3, false, true, 0), 2);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"a\u0301", 2, false, false, 0), 1);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"a\u0301", 2, false, true, 0), 2);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"abc   ", 6, true, false, 0), 6);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"x abc.", 6, true, false, 0), 1);
    // Delimiters after a space run on over the space to the word before it.
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"x ...", 5, true, false, 0), 5);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"x...", 4, true, false, 0), 3);
    // A forced count never reaches before the text.
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"abc", 3, true, false, 2), 2);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"abc", 3, true, false, 9), 3);
    EXPECT_EQ(d->OnBackSpacePress_GetDeleteCount(u"abc", 4, false, false, 0), 0);
    EXPECT_EQ(d->OnDeletePress_GetWordLength(u"one two", 1), 4);
    EXPECT_EQ(d->OnDeletePress_GetWordLength(u"one. two", 4), 2);
    EXPECT_EQ(d->OnDeletePress_GetWordLength(u"one  .two", 4), 2);
    EXPECT_EQ(d->OnDeletePress_GetWordLength(u"ab", 2), 1);
    EXPECT_EQ(d->OnDeletePress_GetWordLength(u"ab", 0), 0);
}

// ---------------------------------------------------------------- items and paragraphs

TEST_F(BackspaceTest, KeyTable) {
    const Integer list = AddNumberedList();
    const std::string L = std::to_string(list);
    struct Case {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
        TKey Key;
        std::string After;
        std::pair<Integer, Integer> CaretAfter;
        std::function<void(TRVEditRVData*)> Adjust;
    };
    const Case rows[] = {
        {"Backspace at a paragraph with a page break removes only the break", "ab/0/0 cd/0/0", {1, 1}, kBS,
            "ab/0/0 cd/0/0", {1, 1}, [](TRVEditRVData* d) { d->GetItem(1)->SetPageBreakBefore(true); }},
        {"Backspace at a list item removes the marker", "ab/0/0 *" + L + "/0 cd/0/-1", {2, 1}, kBS, "ab/0/0 cd/0/0",
            {1, 1}, nullptr},
        {"Backspace at a paragraph start merges same-style items", "ab/0/0 cd/0/0", {1, 1}, kBS, "abcd/0/0", {0, 3},
            nullptr},
        {"Backspace at a paragraph start joins other styles", "ab/0/0 cd/1/0", {1, 1}, kBS, "ab/0/0 cd/1/0[S]",
            {0, 3}, nullptr},
        {"Backspace after an empty paragraph deletes it and keeps the paragraph's style", "ab/0/0 _/0/1 cd/0/2",
            {2, 1}, kBS, "ab/0/0 cd/0/2", {1, 1}, nullptr},
        {"Backspace in an empty paragraph deletes it", "ab/0/0 _/0/0", {1, 1}, kBS, "ab/0/0", {0, 3}, nullptr},
        {"Backspace deleting the only character leaves an empty item of the current styles", "ab/0/0 x/1/1", {1, 2},
            kBS, "ab/0/0 /1/1", {1, 1}, nullptr},
        {"Backspace after a picture removes it and merges the neighbours", "ab/0/0 # cd/0/-1", {1, 1}, kBS,
            "abcd/0/0", {0, 3}, nullptr},
        {"Backspace after a picture that starts a line hands the line start over", "ab/0/0 #0 cd/0/-1", {1, 1}, kBS,
            "ab/0/0 cd/0/0", {1, 1}, nullptr},
        {"Backspace after a picture alone on its line leaves an empty item", "ab/0/0 #0", {1, 1}, kBS,
            "ab/0/0 /0/0", {1, 1}, nullptr},
        {"Backspace after a line's first item hands the line start over", "ab/0/0 c/0/0 d/1/-1", {1, 2}, kBS,
            "ab/0/0 d/1/0", {1, 1}, nullptr},
        {"Delete at a paragraph end merges same-style items into one", "ab/0/0 cd/0/0", {0, 3}, kDel, "abcd/0/0",
            {0, 3}, nullptr},
        {"Delete at a paragraph end joins other styles", "ab/0/0 cd/1/0", {0, 3}, kDel, "ab/0/0 cd/1/0[S]", {0, 3},
            nullptr},
        {"Delete at the end before an empty paragraph removes it", "ab/0/0 _/0/0 cd/0/0", {0, 3}, kDel,
            "ab/0/0 cd/0/0", {0, 3}, nullptr},
        {"Delete in an empty paragraph removes it", "ab/0/0 _/0/0 cd/0/0", {1, 1}, kDel, "ab/0/0 cd/0/0", {1, 1},
            nullptr},
        {"Delete before a list paragraph removes its marker and merges", "ab/0/0 *" + L + "/0 cd/0/-1", {0, 3},
            kDel, "abcd/0/0", {0, 3}, nullptr},
        {"Delete before a picture removes it", "ab/0/0 # cd/0/-1", {1, 0}, kDel, "abcd/0/0", {0, 3}, nullptr},
        {"Delete of the last character of an item", "ab/0/0 cd/1/-1", {0, 2}, kDel, "a/0/0 cd/1/0[S]", {0, 2},
            nullptr},
        {"Delete at a paragraph end: the joined paragraph takes the first one's style", "ab/0/1 cd/0/2 ef/1/-1",
            {0, 3}, kDel, "abcd/0/1 ef/1/1[S]", {0, 3}, nullptr},
        {"Backspace at a paragraph start: the joined paragraph takes the first one's style", "ab/0/1 cd/0/2 ef/1/-1",
            {1, 1}, kBS, "abcd/0/1 ef/1/1[S]", {0, 3}, nullptr},
        {"Backspace after an empty list item: the paragraph takes its list place", "*" + L + "/0 _/0/-1 cd/0/1",
            {2, 1}, kBS, "/-11/0 cd/0/0[S]", {1, 1}, nullptr},
        {"Delete before a list paragraph of another style removes the marker", "ab/0/0 *" + L + "/0 cd/1/-1",
            {0, 3}, kDel, "ab/0/0 cd/1/0[S]", {0, 3}, nullptr},
        {"Delete in an empty list item removes it with its marker", "ab/0/0 *" + L + "/0 _/0/-1 cd/0/0", {2, 1},
            kDel, "ab/0/0 cd/0/0", {1, 1}, nullptr},
        {"Ctrl+Delete at the end of an item removes the next item's first word", "ab/0/0 x/1/-1", {0, 3},
            kCtrlDel, "ab/0/0 ef/1/0[S]", {0, 3}, [](TRVEditRVData* d) { d->SetItemTextW(1, u"cd ef"); }},
        {"Ctrl+Backspace at the start of an item removes the previous item's last word", "x/0/0 ef/1/-1", {1, 1},
            kCtrlBS, "ab /0/0 ef/1/0[S]", {0, 4}, [](TRVEditRVData* d) { d->SetItemTextW(0, u"ab cd"); }},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(std::string(r.Name) + " (" + KeyName(r.Key) + ")");
        Prepare(r.Doc, r.At.first, r.At.second, r.Adjust ? [&] { r.Adjust(D()); } : std::function<void()>());
        ExpectChange(r.Key, r.After, r.CaretAfter);
    }
}

TEST_F(BackspaceTest, PageBreakIsDumpedAndRemoved) {
    Prepare("ab/0/0 cd/0/0", 1, 1, [this] { D()->GetItem(1)->SetPageBreakBefore(true); });
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/0/0[P]");
    ExpectChange(kBS, "ab/0/0 cd/0/0", {1, 1});
}

TEST_F(BackspaceTest, ListItemTwiceRemovesTheMarkerThenJoins) {
    const Integer list = AddNumberedList();
    Prepare("ab/0/0 *" + std::to_string(list) + "/1 cd/1/-1", 2, 1);
    Press(kBS);
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/1");
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    Press(kBS);
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/0[S]");
    // The caret between two items of a line stands at the end of the first.
    EXPECT_EQ(Caret(), std::make_pair(0, 3));
    EXPECT_EQ(D()->UndoList->Count(), 2);
    Undo();
    Undo();
    EXPECT_EQ(Dump(D()), "ab/0/0 /-11/1 cd/1/1[S]");
}

TEST_F(BackspaceTest, DeleteBeforeAFullWidthItemOnlyMovesTheCaret) {
    Prepare("ab/0/0 | cd/0/0", 0, 3);
    ExpectNoChange(kDel);
    EXPECT_EQ(Caret(), std::make_pair(1, 0));
    EXPECT_EQ(D()->UndoList->Count(), 0);
    // Backspace after it moves back over it too.
    SetCaret(2, 1);
    ExpectNoChange(kBS);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
}

TEST_F(BackspaceTest, DocumentEdgesDoNothing) {
    Prepare("ab/0/0 cd/0/0", 0, 1);
    ExpectNoChange(kBS);
    EXPECT_EQ(Caret(), std::make_pair(0, 1));
    SetCaret(1, 3);
    ExpectNoChange(kDel);
    ExpectNoChange(kCtrlDel);
    EXPECT_EQ(Caret(), std::make_pair(1, 3));
}

TEST_F(BackspaceTest, BackspaceAtTheDocumentStartRemovesItsPageBreak) {
    Prepare("ab/0/0 cd/0/0", 0, 1, [this] { D()->GetItem(0)->SetPageBreakBefore(true); });
    Press(kBS);
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/0/0");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutRemovePageBreak);
    EXPECT_EQ(E->Changes, 1);
    Undo();
    EXPECT_EQ(Dump(D()), "ab/0/0[P] cd/0/0");
}

TEST_F(BackspaceTest, DeletingTheLastEmptyItemOfTheDocument) {
    Prepare("ab/0/0 _/0/0", 1, 1);
    ExpectChange(kDel, "ab/0/0", {0, 3});
}

// ---------------------------------------------------------------- refusals

TEST_F(BackspaceTest, RefusalsChangeNothing) {
    struct Case {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
        TKey Key;
        std::function<void()> Adjust;
    };
    const Case rows[] = {
        {"a read-only paragraph refuses Backspace", "ab/0/1", {0, 2}, kBS, [this] { ReadOnlyPara(1); }},
        {"a read-only paragraph refuses Delete", "ab/0/1", {0, 2}, kDel, [this] { ReadOnlyPara(1); }},
        {"joining into a read-only paragraph", "ab/0/1 cd/0/0", {1, 1}, kBS, [this] { ReadOnlyPara(1); }},
        {"part of a modify-protected item", "abc/2/0", {0, 3}, kBS,
            [this] { Style->TextStyles()->GetItem(2)->SetProtection(Protect(rvprModifyProtect)); }},
        {"a delete-protected item before the caret", "ab/0/0 c/2/-1 de/0/-1", {1, 2}, kBS,
            [this] { Style->TextStyles()->GetItem(2)->SetProtection(Protect(rvprDeleteProtect)); }},
        {"a join of a paragraph-start-protected item", "ab/0/0 cd/2/0", {1, 1}, kBS,
            [this] { Style->TextStyles()->GetItem(2)->SetProtection(Protect(rvprParaStartProtect)); }},
        {"Delete joining a paragraph-start-protected item", "ab/0/0 cd/2/0", {0, 3}, kDel,
            [this] { Style->TextStyles()->GetItem(2)->SetProtection(Protect(rvprParaStartProtect)); }},
        {"the change gate", "abc/0/0", {0, 3}, kBS, [this] { D()->AllowChange = false; }},
        {"the change gate for Delete", "abc/0/0 de/0/0", {0, 4}, kDel, [this] { D()->AllowChange = false; }},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(std::string(r.Name) + " (" + KeyName(r.Key) + ")");
        Style->TextStyles()->GetItem(2)->SetProtection(TRVProtectOptions());
        Style->ParaStyles()->Items(1)->SetOptions(TRVParaOptions());
        D()->AllowChange = true;
        Prepare(r.Doc, r.At.first, r.At.second, r.Adjust);
        const std::pair<Integer, Integer> caret = Caret();
        ExpectNoChange(r.Key);
        EXPECT_EQ(Caret(), caret);
    }
}

TEST_F(BackspaceTest, DeleteProtectedMarkerStays) {
    const std::string L = std::to_string(AddNumberedList());
    Prepare("ab/0/0 *" + L + "/0 cd/0/-1", 2, 1,
        [this] { dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(1))->DeleteProtect = true; });
    ExpectNoChange(kBS);
    SetCaret(0, 3);
    ExpectNoChange(kDel);
}

TEST_F(BackspaceTest, PersistentCheckpointRefusesTheJoin) {
    Prepare("ab/0/0 cd/0/0 ef/1/-1", 1, 1, [this] {
        auto* cp = new TRVCPInfo();
        cp->Name = u"keep";
        cp->Persistent = true;
        D()->Do_AddCP(2, cp);
    });
    ExpectNoChange(kBS);
    SetCaret(0, 3);
    ExpectNoChange(kDel);
}

TEST_F(BackspaceTest, ModifyProtectedTextIsRefusedInPartOrDeletedWholeWithTheOption) {
    Style->TextStyles()->GetItem(2)->SetProtection(Protect(rvprModifyProtect));
    Prepare("ab/0/0 cde/2/-1 f/0/-1", 1, 2);
    ExpectNoChange(kBS);
    E->FastDelete = true;
    ExpectChange(kBS, "abf/0/0", {0, 3});
}

TEST_F(BackspaceTest, AKeyThatChangesNothingKeepsTheRedoHistory) {
    Prepare("ab/0/0 cd/0/0", 1, 3);
    Press(kBS);
    Undo();
    ASSERT_EQ(D()->RedoList->Count(), 1);
    SetCaret(0, 1);
    E->Changes = 0;
    ExpectNoChange(kBS);
    SetCaret(1, 3);
    ExpectNoChange(kDel);
    EXPECT_EQ(D()->RedoList->Count(), 1);
}

// ---------------------------------------------------------------- wrapped lines

TEST_F(BackspaceTest, DeleteAtTheEndOfAWrappedLineDeletesTheCharacterAfterTheCaret) {
    // 60 characters of 10 in a 400 wide control: the item wraps, at a space (which no line
    // shows) or after a hyphen (which stays on the line).
    std::u16string spaced, word;
    for (int w = 0; w < 12; ++w) spaced += u"abcd ";
    for (int w = 0; w < 12; ++w) word += u"abcd-";
    for (const std::u16string& text : {spaced, word}) {
        SCOPED_TRACE(Narrow(text));
        PrepareText(text, 1);
        ASSERT_GT(D()->DrawItems->Count(), 1);
        const bool gap = D()->DrawItems->Get(1)->Offs > D()->DrawItems->Get(0)->Offs + D()->DrawItems->Get(0)->TextLength;
        EXPECT_EQ(gap, text == spaced);
        // The caret at the last stop of the first line.
        D()->CaretDrawItemNo = 0;
        D()->OnChangeCaretLine(0);
        D()->CaretOffs = D()->CharEnds.Count() - 1;
        D()->ChangeCaret(false, false, false, false);
        const Integer at = D()->CharPosToItemOffs(D()->CaretOffs);
        Press(kDel);
        std::u16string expected = text;
        expected.erase(static_cast<size_t>(at - 1), 1);
        EXPECT_EQ(D()->GetItemText(0), expected);
        EXPECT_EQ(Caret(), std::make_pair(0, at));
        EXPECT_EQ(D()->UndoList->Count(), 1);
        Undo();
        EXPECT_EQ(D()->GetItemText(0), text);
    }
}

TEST_F(BackspaceTest, BackspaceAtTheStartOfAWrappedLineDeletesTheLastCharacterBefore) {
    std::u16string text;
    for (int w = 0; w < 12; ++w) text += u"abcd ";
    PrepareText(text, 1);
    ASSERT_GT(D()->DrawItems->Count(), 1);
    const Integer firstOfNext = D()->DrawItems->Get(1)->Offs;
    D()->CaretDrawItemNo = 1;
    D()->OnChangeCaretLine(-1);
    D()->CaretOffs = 0;
    D()->ChangeCaret(false, false, false, false);
    Press(kBS);
    std::u16string expected = text;
    expected.erase(static_cast<size_t>(firstOfNext - 2), 1);
    EXPECT_EQ(D()->GetItemText(0), expected);
    EXPECT_EQ(Caret(), std::make_pair(0, firstOfNext - 1));
}

TEST_F(BackspaceTest, EmptyItemWithWidth) {
    Style->TextStyles()->GetItem(3)->SetEmptyWidth(20);
    // The last character of an item whose style shows empty items: the item stays, empty, with
    // the caret behind it.
    Prepare("ab/0/0 x/3/0", 1, 2);
    ExpectChange(kBS, "ab/0/0 /3/0", {1, 2});
    // Backspace behind it then deletes it.
    SetCaret(1, 2);
    E->Changes = 0;
    D()->UndoList->Clear();
    Press(kBS);
    EXPECT_EQ(Dump(D()), "ab/0/0");
    EXPECT_EQ(Caret(), std::make_pair(0, 3));
    // The only item of the document stays.
    Prepare("x/3/0", 0, 2);
    Press(kBS);
    EXPECT_EQ(Dump(D()), "/3/0");
    E->Changes = 0;
    D()->UndoList->Clear();
    ExpectNoChange(kBS);
    EXPECT_EQ(Dump(D()), "/3/0");
}

TEST_F(BackspaceTest, ItemReplacedByAnEmptyItemKeepsItsCheckpointAndLineFlags) {
    Prepare("ab/0/0 #0", 1, 1, [this] {
        D()->GetItem(1)->SetPageBreakBefore(true);
        auto* cp = new TRVCPInfo();
        cp->Name = u"mark";
        D()->Do_AddCP(1, cp);
    });
    ExpectChange(kBS, "ab/0/0 /0/0[PC=mark] cp=1", {1, 1});
}

TEST_F(BackspaceTest, RemovingAMarkerRenumbersTheListAndLaysItOutAsAFullFormatWould) {
    const std::string L = std::to_string(AddNumberedList());
    Prepare("*" + L + "/0 a/0/-1 *" + L + "/0 b/0/-1 *" + L + "/0 c/0/-1", 3, 1);
    const auto counters = [this] {
        std::string r;
        for (Integer i = 0; i < D()->ItemCount(); ++i)
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(i))) r += std::to_string(m->Counter);
        return r;
    };
    EXPECT_EQ(counters(), "123");
    Press(kBS);
    EXPECT_EQ(Dump(D()), "/-11/0 a/0/0[S] b/0/0 /-11/0 c/0/0[S]");
    EXPECT_EQ(counters(), "12");
    const std::string layout = rvtest::DumpDrawItems(D());
    Format();
    EXPECT_EQ(rvtest::DumpDrawItems(D()), layout);
    Undo();
    EXPECT_EQ(counters(), "123");
}

TEST_F(BackspaceTest, LineWrappedBetweenTwoItems) {
    // A line full of the first item, wrapped after its last hyphen: the second item starts the
    // next line without starting a paragraph.
    std::string first;
    for (int w = 0; w < 7; ++w) first += "abcd-";
    Prepare(first + "/0/0 efghijkl/1/-1", 1, 1);
    ASSERT_EQ(D()->DrawItems->Count(), 2);
    ASSERT_EQ(D()->DrawItems->Get(1)->ItemNo, 1);
    ASSERT_TRUE(D()->DrawItems->Get(1)->FromNewLine);
    const std::string head = first.substr(0, first.size() - 1);
    // Backspace at the start of the second line deletes the last character of the first.
    ExpectChange(kBS, head + "/0/0 efghijkl/1/0[S]", {0, static_cast<Integer>(head.size()) + 1});
    // Delete at the end of the first line deletes the first character of the second.
    Prepare(first + "/0/0 efghijkl/1/-1", 0, static_cast<Integer>(first.size()) + 1);
    // (The caret stays before what follows, now at the start of the second line.)
    ExpectChange(kDel, first + "/0/0 fghijkl/1/0[S]", {1, 1});
}

TEST_F(BackspaceTest, OnlyCharacterDeletionAsksTheGateAsAKeyPress) {
    Prepare("abc/0/0 de/0/0", 0, 3);
    Press(kBS);
    SetCaret(1, 1);
    Press(kBS);
    EXPECT_EQ(D()->GateKeyPress, (std::vector<bool>{true, false}));
    EXPECT_FALSE(D()->State.Contains(rvstKeyPress));
}

TEST_F(BackspaceTest, PersistentCheckpointOfADeletedItemMovesToItsNeighbour) {
    Prepare("ab/0/0 # cd/0/-1", 1, 1, [this] {
        auto* cp = new TRVCPInfo();
        cp->Name = u"keep";
        cp->Persistent = true;
        D()->Do_AddCP(1, cp);
    });
    // The checkpoint keeps the neighbours apart.
    ExpectChange(kBS, "ab/0/0 cd/0/0[SC=keep] cp=1", {0, 3});
}

// ---------------------------------------------------------------- random keys

TEST_F(BackspaceTest, RandomKeysKeepTheDocumentSoundAndUndoToTheSameBytes) {
    const std::string L = std::to_string(AddNumberedList());
    std::mt19937 rng(20261214);
    // Style 3 shows empty items; the long runs wrap.
    Style->TextStyles()->GetItem(3)->SetEmptyWidth(20);
    const char* texts[] = {"ab", "c", "de.f", "ghi", "_", "abcd-efgh-ijkl-mnop-qrst-", "uvw-xyz-abcd-efgh-ij"};
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int steps = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Paragraphs of text runs in three styles, some with a list marker, a picture or a break.
        std::string doc;
        const int paras = 2 + pick(4);
        for (int p = 0; p < paras; ++p) {
            const std::string para = std::to_string(pick(3));
            const int kind = pick(8);
            if (kind == 0) {
                doc += "| ";
                continue;
            }
            bool first = true;
            if (kind == 1) {
                doc += "*" + L + "/" + para + " ";
                first = false;
            }
            const int runs = 1 + pick(3);
            for (int r = 0; r < runs; ++r) {
                if (pick(6) == 0) {
                    doc += first ? "#" + para + " " : "# ";
                } else {
                    doc += std::string(texts[pick(7)]) + "/" + std::to_string(pick(4)) + "/" + (first ? para : "-1") + " ";
                }
                first = false;
            }
        }
        Prepare(doc, 0, 0);
        const std::string original = Rvf();
        for (int k = 0; k < 10; ++k) {
            Integer item = pick(D()->ItemCount());
            if (D()->GetItem(item)->StyleNo == rvsListMarker) ++item;
            const Integer lo = D()->GetOffsBeforeItem(item), hi = D()->GetOffsAfterItem(item);
            SetCaret(item, lo + pick(hi - lo + 1));
            const TKey key = static_cast<TKey>(pick(4));
            SCOPED_TRACE(std::string(KeyName(key)) + " at " + std::to_string(item) + " in " + Dump(D()));
            Press(key);
            // A sound document: the first item starts a paragraph, a marker starts one and is
            // followed by an item of its paragraph; the caret is on a stop of its line.
            ASSERT_GT(D()->ItemCount(), 0);
            EXPECT_FALSE(D()->GetItem(0)->SameAsPrev());
            for (Integer i = 0; i < D()->ItemCount(); ++i) {
                if (D()->GetItem(i)->StyleNo != rvsListMarker) continue;
                EXPECT_FALSE(D()->GetItem(i)->SameAsPrev()) << "marker " << i;
                ASSERT_LT(i + 1, D()->ItemCount()) << "marker at the end";
                EXPECT_TRUE(D()->GetItem(i + 1)->SameAsPrev()) << "marker " << i;
            }
            EXPECT_GE(D()->CaretOffs, 0);
            EXPECT_LT(D()->CaretOffs, D()->CharEnds.Count());
            // The partial reformat gives what a full format gives.
            const std::string layout = rvtest::DumpDrawItems(D());
            Format();
            EXPECT_EQ(rvtest::DumpDrawItems(D()), layout);
            if (HasFailure()) return;
        }
        steps += D()->UndoList->Count();
        while (D()->UndoList->Count() > 0) Undo();
        EXPECT_EQ(Rvf(), original);
        if (HasFailure()) return;
    }
    // Most keys change something.
    EXPECT_GT(steps, 200);
}

// ---------------------------------------------------------------- keys far apart

// Keys that add or remove lines (Enter, Backspace and Delete joining paragraphs, characters
// deleted), pressed one after another far apart in a document of many wrapped paragraphs: each
// key moves what follows it, and those moves may still be pending when the next key comes. The
// draw items (as a dump), their items' first draw items and the document height must be those a
// full format of the edited document gives: read after every key in one row, only after the whole
// chain in the other (nothing in between reads the draw items but the keys themselves).
TEST_F(BackspaceTest, KeysFarApartGiveTheLayoutOfAFullFormat) {
    std::string doc;
    for (int p = 0; p < 40; ++p)
        doc += std::string(p % 3 ? "abcd-efgh-ijkl-mnop-qrst-uvw-xyz-abcd-efgh-ij" : "ab_cd") + "/" + std::to_string(p % 2) +
               "/" + std::to_string(p % 2) + " uvw-xyz-abcd-efgh-ij/" + std::to_string(1 - p % 2) + "/-1 ";
    enum TStep { sEnterInside, sEnterAtStart, sJoinBack, sJoinDel, sDeleteChar };
    // Where: a fraction of the item count (the first item of a paragraph for the joins and for
    // Enter at a start).
    struct TKeyStep {
        TStep Step;
        double Where;
    };
    const TKeyStep steps[] = {{sEnterInside, 0.9}, {sJoinBack, 0.1}, {sEnterAtStart, 0.5}, {sJoinDel, 0.95},
        {sDeleteChar, 0.05}, {sEnterInside, 0.02}, {sJoinBack, 0.97}, {sEnterAtStart, 0.99}, {sJoinDel, 0.3},
        {sDeleteChar, 0.8}, {sEnterInside, 0.6}, {sJoinBack, 0.6}};
    const auto layout = [this] {
        std::string s = rvtest::DumpDrawItems(D());
        for (Integer i = 0; i < D()->ItemCount(); ++i) s += " " + std::to_string(D()->GetItem(i)->DrawItemNo);
        return s + " height " + std::to_string(D()->DocumentHeight);
    };
    for (const bool readEachKey : {true, false}) {
        SCOPED_TRACE(readEachKey ? "read after every key" : "read after the chain");
        Prepare(doc, 0, 1);
        for (const TKeyStep& s : steps) {
            Integer item = std::min<Integer>(D()->ItemCount() - 1, static_cast<Integer>(s.Where * D()->ItemCount()));
            if (s.Step != sEnterInside && s.Step != sDeleteChar)
                while (item > 0 && !D()->IsParaStart(item)) --item;
            SCOPED_TRACE("step " + std::to_string(static_cast<int>(s.Step)) + " at item " + std::to_string(item));
            switch (s.Step) {
                case sEnterInside:
                    SetCaret(item, 3);
                    D()->OnEnterPress_(false, false);
                    break;
                case sEnterAtStart:
                    SetCaret(item, D()->GetOffsBeforeItem(item));
                    D()->OnEnterPress_(false, false);
                    break;
                case sJoinBack:
                    if (item == 0) item = D()->GetItem(1)->SameAsPrev() ? 2 : 1;
                    while (item + 1 < D()->ItemCount() && !D()->IsParaStart(item)) ++item;
                    SetCaret(item, D()->GetOffsBeforeItem(item));
                    Press(kBS);
                    break;
                case sJoinDel:
                    // The end of the paragraph before item.
                    if (item == 0) item = 1;
                    SetCaret(item - 1, D()->GetOffsAfterItem(item - 1));
                    Press(kDel);
                    break;
                case sDeleteChar:
                    SetCaret(item, D()->GetOffsBeforeItem(item) + 2);
                    Press(kBS);
                    break;
            }
            if (readEachKey) {
                const std::string partial = layout();
                Format();
                ASSERT_EQ(layout(), partial);
            }
        }
        const std::string partial = layout();
        Format();
        EXPECT_EQ(layout(), partial);
    }
}
