// Deleting the selection (DeleteSelection_): each row selects an item range of a small document,
// deletes it as one step and compares the items and the caret after it; Undo gives back the very
// RVF bytes of before and Redo the document of after, twice round.
#include "test_delete_fixture.h"

using namespace deletetest;

namespace {

struct Row {
    const char* Name;
    std::string Doc;
    Integer S, SO, E, EO;  // the selection: anchor, then the end with the caret
    std::string After;
    std::pair<Integer, Integer> CaretAfter;
};

}  // namespace

class DeleteSelectionTest : public DeleteTest {
protected:
    void Run(const Row& r) {
        SCOPED_TRACE(r.Name);
        Load(r.Doc);
        Select(r.S, r.SO, r.E, r.EO);
        ASSERT_TRUE(HasSelection());
        const std::string before = Dump(D()), rvf = Rvf();
        const Integer textStyle = D()->CurTextStyleNo();
        const int changes = E->Changes;
        EXPECT_TRUE(D()->DeleteSelection_(false));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        EXPECT_FALSE(HasSelection());
        EXPECT_EQ(D()->CurTextStyleNo(), textStyle) << "the current text style is kept";
        EXPECT_EQ(E->Changes, changes + 1);
        EXPECT_EQ(Beeps, 0);
        ASSERT_EQ(D()->UndoList->Count(), 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Dump(D()), before) << "after undo, round " << round;
            EXPECT_EQ(Rvf(), rvf) << "RVF after undo, round " << round;
            Redo();
            EXPECT_EQ(Dump(D()), r.After) << "after redo, round " << round;
        }
    }
};

TEST_F(DeleteSelectionTest, Table) {
    const Row rows[] = {
        {"bc of abcd", "abcd/0/0", 0, 2, 0, 4, "ad/0/0", {0, 2}},
        {"bc of abcd, selected backwards", "abcd/0/0", 0, 4, 0, 2, "ad/0/0", {0, 2}},
        {"the whole text of a line with more after it", "abcd/0/0 x/0/1", 0, 1, 0, 5, "/0/0 x/0/1", {0, 1}},
        // Head from the first paragraph, tail from the second, in the first paragraph's style.
        {"middle of one paragraph to the middle of the next", "abc/0/0 def/1/1", 0, 2, 1, 3, "a/0/0 f/1/0[S]",
            {0, 2}},
        {"the same across paragraphs of one text style joins the halves", "abc/0/0 def/0/1", 0, 2, 1, 3, "af/0/0",
            {0, 2}},
        {"across three paragraphs", "abc/0/0 mid/0/2 def/1/1", 0, 2, 2, 3, "a/0/0 f/1/0[S]", {0, 2}},
        {"the end of a paragraph to the start of the next joins them", "abc/0/0 def/1/1", 0, 4, 1, 1,
            "abc/0/0 def/1/0[S]", {0, 4}},
        {"a whole sole paragraph leaves an empty item", "x/0/0 abc/1/1 y/0/2", 1, 1, 1, 4, "x/0/0 /1/1 y/0/2",
            {1, 1}},
        {"a whole paragraph after a list marker leaves the marker and an empty item", "*0/0 abc/0/-1 x/0/0", 1,
            1, 1, 4, "/-11/0 /0/0[S] x/0/0", {1, 1}},
        {"the whole document of two paragraphs", "abc/0/0 def/0/1", 0, 1, 1, 4, "/0/0", {0, 1}},
        {"from a paragraph start to the middle of the next", "abc/0/0 def/1/1", 0, 1, 1, 2, "ef/1/1", {0, 1}},
        {"a picture and the text around it", "ab/0/0 # cd/0/-1", 0, 2, 2, 2, "ad/0/0", {0, 2}},
        {"a picture alone in its line's middle", "ab/0/0 # cd/0/-1", 0, 3, 2, 1, "abcd/0/0", {0, 3}},
        {"the tail of a line whose head stays", "ab/0/0 cd/1/-1 x/0/1", 1, 1, 1, 3, "ab/0/0 x/0/1", {0, 3}},
        {"a wide empty item is emptied, not deleted", "x/0/0 abc/6/-1 y/0/-1", 1, 1, 1, 4,
            "x/0/0 /6/0[S] y/0/0[S]", {1, 2}},
        {"a start at the first position of a continuing item", "ab/0/0 cd/1/-1", 1, 1, 1, 2, "ab/0/0 d/1/0[S]",
            {0, 3}},
    };
    for (const Row& r : rows) Run(r);
}

TEST_F(DeleteSelectionTest, PlaceholderKeepsTagFlagsAndTheCurrentTextStyle) {
    // The placeholder gets the current text style (not the deleted item's), the deleted item's
    // paragraph style and line-break flag, and the tag of the item at the caret end when that
    // item has the current text style.
    struct PRow {
        const char* Name;
        Integer CurTextStyle;  // -1: as the caret leaves it
        std::string After;
    };
    const PRow rows[] = {
        {"the caret's own style keeps the tag", -1, "x/0/0 ab/1/1 /1/1[BT=t]"},
        {"another current style gets no tag", 2, "x/0/0 ab/1/1 /2/1[B]"},
    };
    for (const PRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Load("x/0/0 ab/1/1 cd/1/1");
        D()->GetItem(2)->SetBR(true);
        D()->GetItem(2)->Tag = u"t";
        Format();
        Select(2, 1, 2, 3);
        if (r.CurTextStyle >= 0) D()->SetCurTextStyleNo(r.CurTextStyle);
        const std::string before = Dump(D()), rvf = Rvf();
        ASSERT_TRUE(D()->DeleteSelection_(false));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), std::make_pair(2, 1));
        Undo();
        EXPECT_EQ(Dump(D()), before);
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(DeleteSelectionTest, TheLineKeepsItsPageBreakAndClearing) {
    // The page break and the text-flow clearing of a line start stay with the line: on the
    // placeholder of a whole paragraph, or on the item that takes over the line start.
    struct FRow {
        const char* Name;
        std::string Doc;
        Integer S, SO, E, EO;
        std::string After;
        std::pair<Integer, Integer> CaretAfter;
        Integer FlagItem = 1;  // the item with the page break and the left clearing
    };
    const FRow rows[] = {
        {"the placeholder", "x/0/0 abc/1/1 y/0/2", 1, 1, 1, 4, "x/0/0 /1/1[PL] y/0/2", {1, 1}},
        {"the item after", "x/0/0 ab/1/1 cd/0/-1", 1, 1, 1, 3, "x/0/0 cd/0/1[PL]", {1, 1}},
        {"a paragraph after a deleted one keeps its own", "x/0/0 ab/1/1 cd/0/2", 1, 1, 2, 1, "x/0/0 cd/0/2[PL]",
            {1, 1}, 2},
    };
    for (const FRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Load(r.Doc);
        D()->GetItem(r.FlagItem)->SetPageBreakBefore(true);
        D()->GetItem(r.FlagItem)->SetClearLeft(true);
        Format();
        Select(r.S, r.SO, r.E, r.EO);
        const std::string before = Dump(D()), rvf = Rvf();
        ASSERT_TRUE(D()->DeleteSelection_(false));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        Undo();
        EXPECT_EQ(Dump(D()), before);
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(DeleteSelectionTest, NothingSelectedChangesNothing) {
    Load("abcd/0/0");
    Select(0, 2, 0, 2);
    const std::string rvf = Rvf();
    EXPECT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_EQ(E->Changes, 0);
    EXPECT_EQ(Beeps, 0);
    EXPECT_EQ(E->DeletingEvents, 0);
    EXPECT_TRUE(D()->CanDelete(false));
    EXPECT_EQ(E->DeletingEvents, 0) << "no event without a selection";
}

TEST_F(DeleteSelectionTest, PersistentCheckpointsMoveOutOfTheWay) {
    struct CpRow {
        const char* Name;
        std::string Doc;
        Integer CpItem;
        Integer S, SO, E, EO;
        std::string After;
    };
    const CpRow rows[] = {
        {"a checkpoint of a middle item goes to the start item", "ab/0/0 cd/1/-1 ef/0/-1", 1, 0, 2, 2, 2,
            "af/0/0[C=k] cp=1"},
        {"one of the start item that loses its tail stays", "ab/0/0 cd/1/-1", 0, 0, 2, 1, 2, "a/0/0[C=k] d/1/0[S] cp=1"},
        {"a whole start item continuing a line gives it to the item before", "ab/0/0 cd/1/-1 ef/0/-1", 1, 1, 1, 1,
            3, "abef/0/0[C=k] cp=1"},
        {"a whole paragraph's item hands it to its placeholder", "x/0/0 abc/1/1 y/0/2", 1, 1, 1, 1, 4,
            "x/0/0 /1/1[C=k] y/0/2 cp=1"},
    };
    for (const CpRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Load(r.Doc);
        AddCheckpoint(r.CpItem, u"k", true);
        Format();
        Select(r.S, r.SO, r.E, r.EO);
        const std::string before = Dump(D()), rvf = Rvf();
        ASSERT_TRUE(D()->DeleteSelection_(false));
        EXPECT_EQ(Dump(D()), r.After);
        Undo();
        EXPECT_EQ(Dump(D()), before);
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(DeleteSelectionTest, ParaStartProtectedItemDoesNotTakeOverTheLineStart) {
    // The first item of the second paragraph goes whole; the item after it may not start a
    // paragraph, so it stays on the line before, in that paragraph's style.
    Load("ab/0/0 cd/0/1 ef/7/-1");
    Select(1, 1, 1, 3);
    const std::string before = Dump(D()), rvf = Rvf();
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "ab/0/0 ef/7/0[S]");
    EXPECT_EQ(Caret(), std::make_pair(0, 3));
    Undo();
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(Dump(D()), before);
}

TEST_F(DeleteSelectionTest, UndoOffStillDeletes) {
    D()->UndoList->Limit = 0;
    Load("abcd/0/0");
    Select(0, 2, 0, 4);
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "ad/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}
