// Inserting one item at the caret (InsertSomething): each row puts an item into a small document
// at a caret position inside one undo step and compares the items and the caret after it, after
// Undo (the document before) and after Redo (the document after), twice round; then the
// refusals, which change neither the document nor the undo list.
#include "test_insert_fixture.h"

using namespace inserttest;

namespace {

// Runs InsertSomething on small documents built from word strings and compares text dumps, caret
// positions, undo counts and logged events. In a dump an item reads text/text style/paragraph
// style; an item that is not text has empty text and a negative style, and [S] marks one that
// continues the line of the item before it. The placement table goes through one shared runner,
// while the other tests prepare their own flags, tags, protection or checkpoints. The usual order
// is build, format, place the caret, open an undo sequence, insert, because the caret helper works
// on the formatted layout.
enum TNewItem { niPicture, niBreak, niText, niMarker0, niMarker1 };

// Doc is written in build words and Before in dump notation, so the two can differ: "#0 cd/0/-1"
// dumps as "/-3/0 cd/0/0[S]". Offsets in text count from 1, so 3 in "abcd" lies between b and c; a
// picture has 0 before it and 1 after it.
struct InsertRow {
    const char* Name;
    std::string Doc;
    std::pair<Integer, Integer> At;  // the caret before: item, offset
    TNewItem What;
    std::string Before, After;
    std::pair<Integer, Integer> CaretAfter;
    bool CaretBefore = false;
    // The whole text of the item that was cut in two; empty when the insertion splits nothing.
    std::string SplitText = "";
};

}  // namespace

class InsertSomethingTest : public InsertTest {
protected:
    // A text item's string travels beside the item, so s is filled for niText only and is cleared
    // first for the other kinds.
    TCustomRVItemInfo* NewItem(TNewItem What, TRVUnicodeString& s) {
        s.clear();
        switch (What) {
        case niPicture: return NewPicture();
        case niBreak: return new TRVBreakItemInfo(D());
        case niText:
            s = u"x";
            return D()->CreateTextItem(TRVTag(), 0, 0, false, false);
        case niMarker0: return new TRVMarkerItemInfo(D(), 0, 0, 1, false);
        case niMarker1: return new TRVMarkerItemInfo(D(), 1, 0, 1, false);
        }
        return nullptr;
    }
    void Run(const InsertRow& r) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        Format();
        ASSERT_EQ(Dump(D()), r.Before);
        if (D()->ItemCount() > 0) SetCaret(r.At.first, r.At.second);
        D()->SetCurTextStyleNo(0);
        // The current styles are fixed explicitly, so a row's result depends on the caret position
        // and not on styles left by the row before.
        D()->SetCurParaStyleNo(D()->ItemCount() > 0 ? D()->GetItem(r.At.first)->ParaNo : 0);
        // Whatever the insertion does, such as splitting the text and adding the item, is
        // collected into one record; the count of 1 checked below depends on it.
        D()->BeginUndoSequence(rvutInsert, true);
        TRVUnicodeString s, split;
        TCustomRVItemInfo* item = NewItem(r.What, s);
        // The fourth argument turns on the choice of a tag and the last one the item-text-edit
        // event. Both stay off here and have tests of their own below.
        EXPECT_TRUE(D()->InsertSomething(item, s, split, false, r.CaretBefore, false));
        D()->EndUndoSequence();
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        EXPECT_EQ(Narrow(split), r.SplitText);
        // Equal dumps mean the item was not taken although the call returned true, so there is
        // nothing to undo or redo.
        if (r.After == r.Before) {
            // Dropped: the step stays empty and goes.
            EXPECT_EQ(D()->UndoList->Count(), 0);
            return;
        }
        ASSERT_EQ(D()->UndoList->Count(), 1);
        // The second round shows that the record rebuilt by the redo can be undone just like the
        // first one.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Dump(D()), r.Before) << "after undo, round " << round;
            Redo();
            EXPECT_EQ(Dump(D()), r.After) << "after redo, round " << round;
        }
    }
};

TEST_F(InsertSomethingTest, Placement) {
    // In the first row offset 3 cuts "abcd" into "ab" and "cd", both the picture and "cd" continue
    // the line, and the caret {1, 1} is right after the picture. At a paragraph start the new item
    // loses [S] and the old first item gains it. A break always stands in its own paragraph, so
    // the text after it carries no [S].
    const InsertRow rows[] = {
        {"a picture splits the text item", "abcd/0/0", {0, 3}, niPicture, "abcd/0/0",
            "ab/0/0 /-3/0[S] cd/0/0[S]", {1, 1}, false, "abcd"},
        // Before the picture is the caret stop at the end of the text before it.
        {"caret before the new item", "abcd/0/0", {0, 3}, niPicture, "abcd/0/0", "ab/0/0 /-3/0[S] cd/0/0[S]",
            {0, 3}, true, "abcd"},
        {"at the end of a text item", "ab/0/0", {0, 3}, niPicture, "ab/0/0", "ab/0/0 /-3/0[S]", {1, 1}},
        {"at the end, caret before", "ab/0/0", {0, 3}, niPicture, "ab/0/0", "ab/0/0 /-3/0[S]", {0, 3}, true},
        {"at the start of a paragraph it takes over the line start", "x/0/1 ab/0/2", {1, 1}, niPicture,
            "x/0/1 ab/0/2", "x/0/1 /-3/2 ab/0/2[S]", {1, 1}},
        {"a full-width item in the middle starts its own paragraph", "abcd/0/0", {0, 3}, niBreak, "abcd/0/0",
            "ab/0/0 /-1/0 cd/0/0", {1, 1}, false, "abcd"},
        {"a full-width item at a paragraph start", "ab/0/0", {0, 1}, niBreak, "ab/0/0", "/-1/0 ab/0/0", {0, 1}},
        {"text before a picture that starts the line", "#0 cd/0/-1", {0, 0}, niText, "/-3/0 cd/0/0[S]",
            "x/0/0 /-3/0[S] cd/0/0[S]", {0, 2}},
        {"text after a picture", "#0 cd/0/-1", {0, 1}, niText, "/-3/0 cd/0/0[S]", "/-3/0 x/0/0[S] cd/0/0[S]",
            {1, 2}},
        {"after a full-width item the item opens the next paragraph", "ab/0/0 | cd/0/0", {1, 1}, niPicture,
            "ab/0/0 /-1/0 cd/0/0", "ab/0/0 /-1/0 /-3/0 cd/0/0", {2, 1}},
        {"a list marker inside a line is dropped", "abcd/0/0", {0, 3}, niMarker0, "abcd/0/0", "abcd/0/0", {0, 3}},
    };
    for (const InsertRow& r : rows) Run(r);
}

TEST_F(InsertSomethingTest, EmptyItemIsReplacedWithItsLineStart) {
    E->Clear();
    Build("x/0/0 _/0/1 y/0/0");
    // These two flags belong to the line start and appear as [PL] in the dump. The picture that
    // takes the empty item's place has to carry them, or the page break would vanish with the
    // item.
    D()->GetItem(1)->SetPageBreakBefore(true);
    D()->GetItem(1)->SetClearLeft(true);
    Format();
    const std::string before = "x/0/0 /0/1[PL] y/0/0";
    ASSERT_EQ(Dump(D()), before);
    SetCaret(1, 1);
    // The picture is expected in paragraph style 1, the style of the empty item it replaces.
    D()->SetCurParaStyleNo(1);
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    EXPECT_TRUE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
    const std::string after = "x/0/0 /-3/1[PL] y/0/0";
    EXPECT_EQ(Dump(D()), after);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    Undo();
    EXPECT_EQ(Dump(D()), before);
    Redo();
    EXPECT_EQ(Dump(D()), after);
}

TEST_F(InsertSomethingTest, NumberedMarkerJoinsTheListOfThePreviousParagraph) {
    // Two equal numbered list styles: a marker of the second put into the empty paragraph after
    // a paragraph of the first continues the first list.
    AddNumberedList();
    AddNumberedList();
    E->Clear();
    Build("*0/0 a/0/-1 _/0/0");
    Format();
    const std::string before = "/-11/0 a/0/0[S] /0/0";
    ASSERT_EQ(Dump(D()), before);
    SetCaret(2, 1);
    D()->SetCurParaStyleNo(0);
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    // The marker is created for list 1, yet it must end up in list 0, taking the place of the
    // empty text item.
    EXPECT_TRUE(D()->InsertSomething(new TRVMarkerItemInfo(D(), 1, 0, 1, false), s, split, false, false, false));
    EXPECT_EQ(Dump(D()), "/-11/0 a/0/0[S] /-11/0");
    auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(2));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ListNo, 0);
    // The marker of the first paragraph counts 1, so the joined one counts 2; a list of its own
    // would have started again.
    EXPECT_EQ(m->Counter, 2);
    Undo();
    EXPECT_EQ(Dump(D()), before);
}

TEST_F(InsertSomethingTest, EmptyDocumentGetsItsFirstParagraph) {
    // Not formatted yet (formatting gives an empty document its empty paragraph): no caret line.
    E->Clear();
    ASSERT_EQ(D()->ItemCount(), 0);
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    EXPECT_TRUE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
    // With no item before it, the picture opens a paragraph itself and so has no [S].
    EXPECT_EQ(Dump(D()), "/-3/0");
    EXPECT_EQ(Caret(), std::make_pair(0, 1));
    Undo();
    // The picture is gone; formatting may have given the document its empty paragraph.
    EXPECT_TRUE(Dump(D()) == "" || Dump(D()) == "/0/0") << Dump(D());
}

TEST_F(InsertSomethingTest, SplitRaisesTheItemTextEditEventForBothHalves) {
    E->Clear();
    Build("abcd/0/0");
    Format();
    SetCaret(0, 3);
    // The handler changes neither tag nor style, but it has to be set: without one the test data
    // reports the event as unhandled and logs nothing.
    D()->OnItemTextEdit = [](const TRVUnicodeString&, Integer, TRVTag&, Integer&) {};
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    EXPECT_TRUE(D()->InsertSomething(NewPicture(), s, split, false, false, true));
    EXPECT_EQ(Dump(D()), "ab/0/0 /-3/0[S] cd/0/0[S]");
    // With the event in use the old text reaches the handler instead, so split stays empty where
    // the same cut in the placement table returns "abcd".
    EXPECT_EQ(Narrow(split), "");
    // Both halves report the full old text. The second is number 1 because the picture is not yet
    // between them; afterwards it is item 2.
    EXPECT_EQ(D()->Events, (std::vector<std::string>{"textedit abcd 0", "textedit abcd 1"}));
}

TEST_F(InsertSomethingTest, TagsFromTheCurrentTagAndTheNeighbour) {
    struct TagRow {
        const char* Name;
        std::string Doc;
        const char16_t* NeighbourTag;
        std::string After;
    };
    // The new text has style 0. A tagged neighbour of style 0 passes on its tag "n", while one of
    // style 1 is passed over and the current tag "cur" is used, as it is when the neighbour has no
    // tag.
    const TagRow rows[] = {
        {"the current tag", "ab/0/0", u"", "ab/0/0 x/0/0[ST=cur]"},
        {"the neighbour's tag wins", "ab/0/0", u"n", "ab/0/0[T=n] x/0/0[ST=n]"},
        {"a neighbour of another style gives none", "ab/1/0", u"n", "ab/1/0[T=n] x/0/0[ST=cur]"},
    };
    for (const TagRow& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        D()->GetItem(0)->Tag = r.NeighbourTag;
        Format();
        SetCaret(0, 3);
        // Set after the caret, because placing the caret takes over the styles found there; in the
        // last row that would be style 1.
        D()->SetCurTextStyleNo(0);
        D()->SetCurTag(u"cur", 0);
        D()->BeginUndoSequence(rvutInsert, true);
        TRVUnicodeString s = u"x", split;
        EXPECT_TRUE(D()->InsertSomething(D()->CreateTextItem(TRVTag(), 0, 0, false, false), s, split, true, false,
            false));
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(InsertSomethingTest, StickingNeighboursRefuseWhatCannotJoinThem) {
    TRVProtectOptions sticking;
    sticking.Include(rvprSticking);
    // Protection sits on text style 1, which both items of the document use, and the caret goes to
    // the boundary between them.
    Style->TextStyles()->GetItem(1)->SetProtection(sticking);
    E->Clear();
    Build("ab/1/0 cd/1/-1");
    Format();
    const std::string before = "ab/1/0 cd/1/0[S]";
    SetCaret(0, 3);
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    EXPECT_FALSE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
    EXPECT_EQ(Dump(D()), before);
    // Text of the same style joins them: allowed.
    s = u"x";
    EXPECT_TRUE(D()->InsertSomething(D()->CreateTextItem(TRVTag(), 0, 1, false, false), s, split, false, false,
        false));
    EXPECT_EQ(Dump(D()), "ab/1/0 x/1/0[S] cd/1/0[S]");
}

TEST_F(InsertSomethingTest, RefusalsChangeNothing) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    // Paragraph style 2 and text style 3 are the ones the two rows below refer to; the other
    // styles stay unprotected by this test.
    Style->ParaStyles()->Items(2)->SetOptions(readOnly);
    TRVProtectOptions modify;
    modify.Include(rvprModifyProtect);
    Style->TextStyles()->GetItem(3)->SetProtection(modify);
    struct Refusal {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
    };
    const Refusal rows[] = {
        {"a read-only paragraph", "abcd/0/2", {0, 3}},
        {"a modify-protected item that would be split", "abcd/3/0", {0, 3}},
    };
    for (const Refusal& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        Format();
        const std::string before = Dump(D());
        SetCaret(r.At.first, r.At.second);
        D()->BeginUndoSequence(rvutInsert, true);
        TRVUnicodeString s, split;
        EXPECT_FALSE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
        // Closed before the count is read, since an empty sequence is discarded only when it ends.
        D()->EndUndoSequence();
        EXPECT_EQ(Dump(D()), before);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(Narrow(split), "");
    }
}

TEST_F(InsertSomethingTest, PartlySelectedItemRefuses) {
    E->Clear();
    Build("ab/0/0 #");
    Format();
    SetCaret(0, 2);
    // The caret is inside the text and not at the picture, so the refusal comes from the partial
    // selection alone.
    D()->FPartialSelectedItem = D()->GetItem(1);
    TRVUnicodeString s, split;
    EXPECT_FALSE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
    D()->FPartialSelectedItem = nullptr;
    EXPECT_EQ(Dump(D()), "ab/0/0 /-3/0[S]");
}

TEST_F(InsertSomethingTest, PersistentCheckpointMovesOntoTheNewItem) {
    E->Clear();
    Build("ab/0/0 cd/0/-1");
    auto* cp = new TRVCPInfo();
    cp->Name = u"k";
    cp->Persistent = true;
    // The checkpoint is attached to item 1, "cd", the item that will follow the insertion point.
    D()->Do_AddCP(1, cp);
    Format();
    ASSERT_EQ(Dump(D()), "ab/0/0 cd/0/0[SC=k] cp=1");
    SetCaret(0, 3);
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    EXPECT_TRUE(D()->InsertSomething(NewPicture(), s, split, false, false, false));
    // The checkpoint leaves "cd" and is not copied: C=k appears once, now on the picture. Undo has
    // to hand it back to "cd" when the picture goes.
    EXPECT_EQ(Dump(D()), "ab/0/0 /-3/0[SC=k] cd/0/0[S] cp=1");
    Undo();
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/0/0[SC=k] cp=1");
}
