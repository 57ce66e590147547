// The undo list: opening groups under the limit and group mode, markers, adding records and its
// errors, the merging of typed characters, and the pop step.
#include "UndoTestUtil.h"

namespace undotest {
namespace {

// ---------------------------------------------------------------- opening groups and the limit

struct LimitCase {
    // In the table below, -1 keeps every group, 0 records nothing, and a positive value bounds the
    // number of groups kept.
    Integer Limit;
    bool BeginResult;          // of BeginItem
    const char* AfterFour;     // the kinds after four steps with one record each
    // Markers are taken only with the negative limit. With 3 BeginItem still opens groups, but
    // both marker calls answer false and leave the list as it was.
    bool MarkersAdded;         // AddBeginGroup2 / AddEndGroup2 answer and add
};

class UndoLimit : public UndoTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UndoLimit, GroupsMarkersAndTheOldestGroup) {
    const LimitCase& c = GetParam();
    TRVUndoList& L = U->UndoList;
    L.Limit = c.Limit;
    EXPECT_EQ(L.BeginItem(rvutDelete, u"", 0, 1, nullptr), c.BeginResult);
    // The call above may have left an empty group open, so the list is cleared to start the four
    // steps from nothing.
    L.Clear();
    const TRVUndoType kinds[] = {rvutDelete, rvutInsert, rvutPara, rvutTag};
    // With a limit of 3 the fourth step pushes out the oldest group: 1/1 goes and "2/1 3/1 8/1"
    // remains.
    for (TRVUndoType k : kinds) Step(k, {Rec("r")});
    EXPECT_EQ(Kinds(L), c.AfterFour);
    if (c.Limit == 0) EXPECT_EQ(L.CurrentUndoType(), rvutNone);
    else EXPECT_EQ(L.CurrentUndoType(), rvutTag);

    // The count is taken first because the limits leave different numbers of groups. With -1 it
    // goes from 4 to 6; with 3 it stays 3, so a refused marker must not push out a group either.
    const Integer before = L.Count();
    EXPECT_EQ(L.AddBeginGroup2(rvutInsert, u"", 0, 1, nullptr), c.MarkersAdded);
    EXPECT_EQ(L.AddEndGroup2(rvutInsert, u"", 0, 1, nullptr), c.MarkersAdded);
    EXPECT_EQ(L.Count(), before + (c.MarkersAdded ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(Table, UndoLimit,
    ::testing::Values(LimitCase{-1, true, "1/1 2/1 3/1 8/1", true},  //
        LimitCase{0, false, "", false},                               //
        LimitCase{3, true, "2/1 3/1 8/1", false}));

// The surplus is checked after the next step, not right after the assignment. Five delete groups
// and one insert group make six, and the four oldest have to go at once, not just one.
TEST_F(UndoTest, LoweringTheLimitKeepsAtMostThatManyGroups) {
    TRVUndoList& L = U->UndoList;
    for (Integer i = 0; i < 5; ++i) Step(rvutDelete, {Rec("r")});
    L.Limit = 2;
    Step(rvutInsert, {Rec("r")});
    EXPECT_EQ(Kinds(L), "1/1 2/1");
}

TEST_F(UndoTest, AnEmptyGroupIsReplacedAndKeepsTheFirstCaretAndCaption) {
    TRVUndoList& L = U->UndoList;
    ASSERT_TRUE(L.BeginItem(rvutCustom, u"first", 3, 4, nullptr));
    // The first group has no records yet, so this call replaces it instead of adding a second one.
    // The kind comes from the new call, while caption and caret stay those of the first, since
    // that is where the user's action began.
    ASSERT_TRUE(L.BeginItem(rvutDelete, u"second", 7, 8, nullptr));
    ASSERT_EQ(L.Count(), 1);
    TRVUndoInfos* g = L.LastGroup();
    EXPECT_EQ(g->UndoType, rvutDelete);
    EXPECT_EQ(Narrow(g->Caption), "first");
    EXPECT_EQ(g->CaretItemNo, 3);
    EXPECT_EQ(g->CaretOffs, 4);
    EXPECT_EQ(L.CurrentUndoType(), rvutDelete);
    EXPECT_EQ(Narrow(L.CurrentUndoCaption()), "first");
    // EndItem drops a group that received nothing.
    L.EndItem(nullptr);
    EXPECT_EQ(L.Count(), 0);
    // With no group left, the caption query has to answer an empty string rather than fail.
    EXPECT_EQ(Narrow(L.CurrentUndoCaption()), "");
}

TEST_F(UndoTest, GroupModeJoinsStepsUnlessTheLastGroupIsTyping) {
    TRVUndoList& L = U->UndoList;
    Step(rvutDelete, {Rec("a")});
    L.SetUndoGroupMode(true, nullptr);
    // Group mode is a counter, not a flag, so two calls that switch it on need two that switch it
    // off.
    L.SetUndoGroupMode(true, nullptr);
    EXPECT_EQ(L.GroupModeCount, 2);
    Step(rvutInsert, {Rec("b")});
    Step(rvutPara, {Rec("c")});
    // All three records sit in one group that keeps the kind it was opened with, 1, although the
    // later steps asked for 2 and 3.
    EXPECT_EQ(Kinds(L), "1/3");
    // PopIfEmpty leaves groups alone in group mode.
    L.BeginItem(rvutTag, u"", 0, 1, nullptr);  // joins, adds nothing
    L.PopIfEmpty();
    EXPECT_EQ(Kinds(L), "1/3");
    L.SetUndoGroupMode(false, nullptr);
    L.SetUndoGroupMode(false, nullptr);
    // A single typing record is never joined; the next group is again.
    L.AddTyping(0, 1, nullptr);
    L.SetUndoGroupMode(true, nullptr);
    // The last group is typing, so this step opens its own group despite group mode. The step
    // after it finds an ordinary group and joins it, which gives 1/2 at the end.
    Step(rvutDelete, {Rec("d")});
    Step(rvutInsert, {Rec("e")});
    EXPECT_EQ(Kinds(L), "1/3 7/1 1/2");
    L.SetUndoGroupMode(false, nullptr);
    L.SetUndoGroupMode(false, nullptr);
    // The counter was 1 here, and two switch-off calls take it through 0 to -1. Unbalanced calls
    // are therefore not absorbed: a later single switch-on would only bring it back to 0.
    EXPECT_EQ(L.GroupModeCount, -1);  // no lower bound
}

// ---------------------------------------------------------------- adding records

TEST_F(UndoTest, AddInfoErrorsLeaveTheListUnchanged) {
    TRVUndoList& L = U->UndoList;
    struct Case {
        const char* Name;
        // Brings the cleared list into the state in which adding must fail. The lambdas capture L
        // by reference, so they act on the list under test.
        std::function<void()> Prepare;
        const char* Message;
    };
    const Case cases[] = {
        {"no group", [] {}, "Can't modify empty undo list"},
        {"after a begin marker", [&] { L.AddBeginGroup2(rvutInsert, u"", 0, 1, nullptr); },
            "Can't modify empty undo list"},
        {"after an end marker", [&] { L.AddEndGroup2(rvutInsert, u"", 0, 1, nullptr); },
            "Can't modify empty undo list"},
        {"into a typing group", [&] { L.AddTyping(0, 1, nullptr); }, "Incorrect adding into undo list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        L.Clear();
        c.Prepare();
        const std::string before = Kinds(L);
        // AddInfo takes the record over only when it succeeds. As it has to throw here, the
        // unique_ptr remains the owner and frees the record at the end of the pass.
        auto r = std::unique_ptr<TRecRecord>(Rec("x"));
        try {
            L.AddInfo(r.get(), nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ERodoVudaError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(Kinds(L), before);
        // A failed add must not leave the record pointing at a list that does not hold it.
        EXPECT_EQ(r->FUndoList, nullptr);
        // AddInfoIfPossible frees what it cannot add (the leak checker watches).
        Integer freed = 0;
        TRecRecord* q = Rec("q");
        // The counter lives outside the record, so it can still be read after the record is gone.
        q->Freed = &freed;
        L.AddInfoIfPossible(q, nullptr);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(Kinds(L), before);
    }
}

TEST_F(UndoTest, AddInfoPointsTheRecordAtItsList) {
    // A step without records leaves its group open, which gives AddInfoIfPossible a place to put
    // the record. On an empty list it would free r, and the lines below would read freed memory.
    Step(rvutDelete, {});
    TRecRecord* r = Rec("r");
    U->UndoList.AddInfoIfPossible(r, nullptr);
    EXPECT_EQ(r->FUndoList, &U->UndoList);
    EXPECT_EQ(r->GetUndoListOwnerRVData(), U.get());
    // A whole group moved in from another list points its records here.
    auto g = std::make_unique<TRVUndoInfos>();
    TRecRecord* r2 = Rec("r2");
    // Starts from the other list, so that the check below proves AddInfos changed the pointer.
    r2->FUndoList = &U->RedoList;
    g->Add(r2);
    // The list takes ownership of the group, hence release. The group stays separate and is not
    // merged into the last one, so the count becomes 2.
    U->UndoList.AddInfos(g.release(), nullptr);
    EXPECT_EQ(r2->FUndoList, &U->UndoList);
    EXPECT_EQ(U->UndoList.Count(), 2);
}

// ---------------------------------------------------------------- typing

struct TypingCase {
    const char* Name;
    std::vector<std::pair<Integer, Integer>> Typed;  // (item, offset) of each character
    // Per group: item, index, length and the group's caret offset.
    std::vector<std::array<Integer, 4>> Groups;
};

// A character joins the last record when it has the same item and its offset equals Index +
// Length. After offsets 1 and 2 the record has Index 1 and Length 2, so 3 joins and 7 starts a new
// group. The test runs one typing script per case on a cleared list.
TEST_F(UndoTest, TypingMergesAdjacentCharactersOfOneItem) {
    const TypingCase cases[] = {
        {"three in a row", {{5, 1}, {5, 2}, {5, 3}}, {{5, 1, 3, 3}}},
        {"a gap", {{5, 1}, {5, 2}, {5, 7}}, {{5, 1, 2, 2}, {5, 7, 1, 7}}},
        {"another item", {{5, 1}, {5, 2}, {6, 3}}, {{5, 1, 2, 2}, {6, 3, 1, 3}}},
        {"back one", {{5, 4}, {5, 3}}, {{5, 4, 1, 4}, {5, 3, 1, 3}}},
        // (-1, -1): the caret left the typed text (CloseTyping).
        {"closed between", {{5, 1}, {-1, -1}, {5, 2}, {5, 3}}, {{5, 1, 1, 1}, {5, 2, 2, 3}}},
        {"closed after another group", {{5, 1}, {6, 1}, {-1, -1}, {5, 2}}, {{5, 1, 1, 1}, {6, 1, 1, 1}, {5, 2, 1, 2}}},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVUndoList& L = U->UndoList;
        L.Clear();
        for (auto [item, offs] : c.Typed) {
            if (item < 0)
                L.CloseTyping();
            else
                L.AddTyping(item, offs, nullptr);
        }
        // Stops the test on a mismatch, because the loop below uses the same index for the
        // expected groups.
        ASSERT_EQ(L.Count(), static_cast<Integer>(c.Groups.size()));
        for (Integer i = 0; i < L.Count(); ++i) {
            TRVUndoInfos* g = L.Groups(i);
            ASSERT_EQ(g->Count(), 1);
            auto* t = dynamic_cast<TRVUndoTypingInfo*>(g->Infos(0));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(g->UndoType, rvutTyping);
            EXPECT_EQ(t->Action, rvuTyping);
            // The group's caret offset is that of the last character typed, Index + Length - 1:
            // for the run 1, 2, 3 it is 1 + 3 - 1 = 3.
            EXPECT_EQ((std::array<Integer, 4>{t->ItemNo, t->Index, t->Length, g->CaretOffs}), c.Groups[i]);
        }
    }
}

TEST_F(UndoTest, TypingReplacesAnEmptyGroupAndRecordsNothingWithoutUndo) {
    TRVUndoList& L = U->UndoList;
    L.BeginItem(rvutTyping, u"", 2, 2, nullptr);
    // The empty group is replaced here too, but unlike with BeginItem the caret is taken from the
    // new call: 5, not 2.
    L.AddTyping(2, 5, nullptr);
    EXPECT_EQ(Kinds(L), "7/1");
    EXPECT_EQ(L.LastGroup()->CaretOffs, 5);
    L.Clear();
    L.Limit = 0;
    // With undo switched off typing is ignored silently; it does not raise as AddInfo does.
    L.AddTyping(2, 5, nullptr);
    EXPECT_EQ(L.Count(), 0);
}

TEST_F(UndoTest, UntypingOfEachUndoIsARedoStepOfItsOwn) {
    // An Undo hands all the characters it removed at once; the next Undo's characters, even
    // right before them, make another step.
    TRVUndoList& R = U->RedoList;
    R.AddUntyping(u"cba", 0, 4, nullptr);
    // Offset 1 lies directly before the run held by the first record, yet nothing is merged: each
    // call makes a group.
    R.AddUntyping(u"x", 0, 1, nullptr);
    ASSERT_EQ(R.Count(), 2);
    auto* t = dynamic_cast<TRVRedoTypingInfo*>(R.Groups(0)->Infos(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Narrow(t->s), "cba");
    EXPECT_EQ(t->Index, 4);
    EXPECT_EQ(R.Groups(0)->CaretOffs, 4);
    EXPECT_EQ(Narrow(dynamic_cast<TRVRedoTypingInfo*>(R.Groups(1)->Infos(0))->s), "x");
}

// ---------------------------------------------------------------- the pop step

TEST_F(UndoTest, PopStepDeletesFinishedGroupsAndMovesTheCaretOfPartlyUndoneOnes) {
    TRVUndoList& L = U->UndoList;
    L.AddTyping(0, 1, nullptr);
    L.AddTyping(0, 2, nullptr);
    // The second character merged into the first record, so this pointer covers both. It stays
    // valid while the group does, which the first pop must not delete.
    auto* t = static_cast<TRVUndoTypingInfo*>(L.LastGroup()->Infos(0));
    L.PopOrAdjustLast();  // two characters left
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L.LastGroup()->CaretOffs, 1);
    // Emptied by hand, as if all its characters had been undone; only then may the pop delete the
    // group.
    t->Length = 0;
    L.PopOrAdjustLast();
    EXPECT_EQ(L.Count(), 0);

    TRVUndoList& R = U->RedoList;
    R.AddUntyping(u"c", 0, 4, nullptr);
    // The record still holds a character, so the group stays. The caret moves forward here, from 4
    // to 5, whereas for undo typing it moved back from 2 to 1.
    R.PopOrAdjustLast();
    ASSERT_EQ(R.Count(), 1);
    EXPECT_EQ(R.LastGroup()->CaretOffs, 5);

    // A composite record stays while its nested list has groups.
    L.BeginItem(rvutTable, u"", 0, 0, nullptr);
    auto* comp = new TRVCompositeUndo();
    comp->UndoList = std::make_unique<TRVUndoList>(U.get());
    // A nested group without any records is enough to keep the composite: what counts is the
    // number of groups in the nested list.
    comp->UndoList->BeginItem(rvutDelete, u"", 0, 0, nullptr);
    L.AddInfo(comp, nullptr);
    EXPECT_FALSE(L.LastGroup()->CanDelete());
    comp->UndoList->Clear();
    EXPECT_TRUE(L.LastGroup()->CanDelete());
    L.PopOrAdjustLast();
    EXPECT_EQ(L.Count(), 0);
    // Other groups go after they ran once; markers hold nothing and go too.
    Step(rvutDelete, {Rec("r")});
    L.AddEndGroup2(rvutDelete, u"", 0, 0, nullptr);
    // The first pop removes the end marker on top, the second the delete group below it.
    L.PopOrAdjustLast();
    L.PopOrAdjustLast();
    EXPECT_EQ(L.Count(), 0);
}

TEST_F(UndoTest, UndoOfAnEmptyListRaises) {
    // The casts give both elements one pointer type, which the braced list needs for its type to
    // be deduced.
    for (TRVUndoList* L : {static_cast<TRVUndoList*>(&U->UndoList), static_cast<TRVUndoList*>(&U->RedoList)}) {
        try {
            L->Undo(U.get());
            ADD_FAILURE();
        } catch (const ERodoVudaError& e) {
            EXPECT_STREQ(e.what(), "Undo buffer is empty");
        }
        EXPECT_THROW(L->Redo(U.get()), ERodoVudaError);
    }
}

}  // namespace
}  // namespace undotest
