// Applying, removing and shifting lists over the paragraphs of the selection (ApplyListStyle):
// each row compares the items, the markers and the selection after the operation, after Undo
// and after Redo, and the layout with the one a full format gives.
#include <random>

#include "test_lists_fixture.h"

using namespace liststest;

namespace {

// One case: the document in the words Prepare reads, the selection, the arguments of
// ApplyListStyle and the three strings expected afterwards. In the words a paragraph number of -1
// continues the paragraph before it; the dump shows such an item with that paragraph's own number
// and [S], so b/1/-1 after a/0/0 reads b/1/0[S].
struct ListRow {
    const char* Name;
    std::string Doc;
    // The selection as item positions; an empty selection is a caret there.
    Integer S, SO, E, EO;
    TRVParaListOperation Op;
    Integer List;  // -1, 0 (the numbered list), 1 (the bullets)
    // With rvplopChange this is the level to set, and -1 keeps the level of a marker being
    // replaced. With rvplopLevel it is a signed shift, so there -1 means one level towards 0.
    Integer Level;
    Integer StartFrom;
    // When true, the first marker restarts at StartFrom and is shown with an r, and the later ones
    // count on from it: 0.0:5r, 0.0:6, 0.0:7.
    bool UseStartFrom;
    std::string After;
    // Each marker as list.level:counter, with r for a restart and d for delete protection. The
    // dump shows a marker just as style -11, so a wrong list or level is seen here and not in
    // After.
    std::string MarkersAfter;
    // Item and offset of the anchor, then of the other end, so a backwards selection has the later
    // item first. Items are numbered as after the operation: with three markers put in, c moves
    // from item 2 to item 5.
    std::string SelectionAfter;
};

}  // namespace

class ApplyListTest : public ListsTest {
protected:
    // Needs Prepare to leave an empty undo list, since the operation must end up as the single
    // group there. The selection is compared after the operation only, not after undo or redo.
    void Run(const ListRow& r) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc);
        // Equal ends go through SetCaret, which gives the rows where the operation has to find its
        // paragraph from the caret alone.
        if (r.S == r.E && r.SO == r.EO)
            SetCaret(r.S, r.SO);
        else
            Select(r.S, r.SO, r.E, r.EO);
        const std::string before = Dump(D()), markersBefore = Markers(), layoutBefore = Layout();
        // Compared as a difference, because preparing the document may already have counted
        // changes. Exactly one more is expected even from the row where no marker is there to
        // remove.
        const int changes = E->Changes;
        D()->ApplyListStyle(r.List, r.Level, r.StartFrom, r.UseStartFrom, false, r.Op);
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Markers(), r.MarkersAfter);
        EXPECT_EQ(Selection(), r.SelectionAfter);
        EXPECT_EQ(E->Changes, changes + 1);
        // Kept in a variable because the order in which a call's arguments are evaluated is not
        // fixed, so Layout() might otherwise run after FreshLayout(). Redo has to reproduce the
        // same string below.
        const std::string layout = Layout();
        EXPECT_EQ(layout, FreshLayout()) << "the layout after the operation is the one of a full format";
        // A fatal check, as the undo type and the loop below rely on this group. It leaves Run
        // only; the caller goes on with its next row.
        ASSERT_EQ(D()->UndoList->Count(), 1) << "one undo step";
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutList);
        // The second round undoes what Redo rebuilt, so a record that is used up or spoilt by its
        // first undo and redo is noticed.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Dump(D()), before) << "after undo, round " << round;
            EXPECT_EQ(Markers(), markersBefore) << "after undo, round " << round;
            EXPECT_EQ(Layout(), layoutBefore) << "after undo, round " << round;
            Redo();
            EXPECT_EQ(Dump(D()), r.After) << "after redo, round " << round;
            EXPECT_EQ(Layout(), layout) << "after redo, round " << round;
            EXPECT_EQ(Markers(), r.MarkersAfter) << "after redo, round " << round;
        }
    }
};

// A marker goes to the start of a paragraph even if the selection starts further in. In the row
// with a, b/1/-1 and c, the selection starts on b, yet the marker enters before a: b moves from
// item 1 to 2, and c, behind two markers, from 2 to 4. Replacing a marker leaves the item numbers
// alone.
TEST_F(ApplyListTest, Change) {
    // Paragraph style 1 is read-only for the whole table, but just the row with b/0/1 uses it.
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->Items(1)->SetOptions(readOnly);
    const ListRow rows[] = {
        {"three paragraphs get three markers", "a/0/0 b/0/0 c/0/0", 0, 1, 2, 2, rvplopChange, 0, 0, 1, false,
            "/-11/0 a/0/0[S] /-11/0 b/0/0[S] /-11/0 c/0/0[S]", "0.0:1 0.0:2 0.0:3", "1.1-5.2"},
        {"a backwards selection stays backwards", "a/0/0 b/0/0 c/0/0", 2, 2, 0, 1, rvplopChange, 0, 0, 1, false,
            "/-11/0 a/0/0[S] /-11/0 b/0/0[S] /-11/0 c/0/0[S]", "0.0:1 0.0:2 0.0:3", "5.2-1.1"},
        {"with AUseStartFrom only the first paragraph restarts", "a/0/0 b/0/0 c/0/0", 0, 1, 2, 2, rvplopChange, 0, 0,
            5, true, "/-11/0 a/0/0[S] /-11/0 b/0/0[S] /-11/0 c/0/0[S]", "0.0:5r 0.0:6 0.0:7", "1.1-5.2"},
        {"no selection: the caret's paragraph, in its style", "a/0/0 bc/0/2 d/0/-1", 1, 2, 1, 2, rvplopChange, 0, 1, 1,
            false, "a/0/0 /-11/2 bc/0/2[S] d/0/2[S]", "0.1:1", "2.2-2.2"},
        {"a paragraph of several items gets one marker", "a/0/0 b/1/-1 c/0/0", 1, 1, 2, 1, rvplopChange, 0, 0, 1,
            false, "/-11/0 a/0/0[S] b/1/0[S] /-11/0 c/0/0[S]", "0.0:1 0.0:2", "2.1-4.1"},
        {"a break paragraph gets no marker", "a/0/0 | b/0/0", 0, 1, 2, 1, rvplopChange, 0, 0, 1, false,
            "/-11/0 a/0/0[S] /-1/0 /-11/0 b/0/0[S]", "0.0:1 0.0:2", "1.1-4.1"},
        {"a read-only paragraph is skipped", "a/0/0 b/0/1 c/0/0", 0, 1, 2, 1, rvplopChange, 0, 0, 1, false,
            "/-11/0 a/0/0[S] b/0/1 /-11/0 c/0/0[S]", "0.0:1 0.0:2", "1.1-4.1"},
        {"markers of another list are replaced, the old levels kept with level -1", "*1.1/0 a/0/-1 *1.1/0 b/0/-1", 1,
            1, 3, 1, rvplopChange, 0, -1, 1, false, "/-11/0 a/0/0[S] /-11/0 b/0/0[S]", "0.1:1 0.1:2", "1.1-3.1"},
        {"a given level replaces the old one", "*0.2/0 a/0/-1", 1, 1, 1, 1, rvplopChange, 0, 1, 1, false,
            "/-11/0 a/0/0[S]", "0.1:1", "1.1-1.1"},
        {"a selection starting on a marker", "*0/0 ab/0/-1 c/0/0", 0, 0, 2, 1, rvplopChange, 1, 0, 1, false,
            "/-11/0 ab/0/0[S] /-11/0 c/0/0[S]", "1.0:1 1.0:2", "1.1-3.1"},
    };
    for (const ListRow& r : rows) Run(r);
}

// Ends of the selection move down by the number of markers removed before them: in the first row c
// goes from item 4 to 2. Markers left behind are counted anew, so in the third row the one at c
// falls from 3 to 2.
TEST_F(ApplyListTest, Remove) {
    const ListRow rows[] = {
        {"markers go, the text starts the paragraph", "*0/0 a/0/-1 *0/0 b/0/-1 c/0/0", 1, 1, 4, 1, rvplopRemove, -1,
            -1, -1, false, "a/0/0 b/0/0 c/0/0", "", "0.1-2.1"},
        {"a selection on a marker moves to the text after it", "*0/0 ab/0/-1", 0, 0, 1, 2, rvplopRemove, -1, -1, -1,
            false, "ab/0/0", "", "0.1-0.2"},
        {"the paragraphs outside the selection keep their markers", "*0/0 a/0/-1 *0/0 b/0/-1 *0/0 c/0/-1", 3, 1, 3, 1,
            rvplopRemove, -1, -1, -1, false, "/-11/0 a/0/0[S] b/0/0 /-11/0 c/0/0[S]", "0.0:1 0.0:2", "2.1-2.1"},
        {"no markers: nothing changes", "a/0/0 b/0/0", 0, 1, 1, 1, rvplopRemove, -1, -1, -1, false, "a/0/0 b/0/0", "",
            "0.1-1.1"},
    };
    for (const ListRow& r : rows) Run(r);
}

// The shift is clamped to the levels of the marker's own list: 0 - 1 stays 0, and 0 + 5 in the
// two-level bullet list gives 1. Paragraphs without a marker get none.
TEST_F(ApplyListTest, Levels) {
    const ListRow rows[] = {
        {"+1 moves one level down, at the deepest level it stays", "*0.0/0 a/0/-1 *0.2/0 b/0/-1 c/0/0", 1, 1, 4, 1,
            rvplopLevel, -1, 1, -1, false, "/-11/0 a/0/0[S] /-11/0 b/0/0[S] c/0/0", "0.1:1 0.2:1", "1.1-4.1"},
        {"-1 at level 0 stays", "*0.1/0 a/0/-1 *0.0/0 b/0/-1", 1, 1, 3, 1, rvplopLevel, -1, -1, -1, false,
            "/-11/0 a/0/0[S] /-11/0 b/0/0[S]", "0.0:1 0.0:2", "1.1-3.1"},
        {"a bullet list of two levels: +5 stops at its last level", "*1.0/0 a/0/-1", 1, 1, 1, 1, rvplopLevel, -1, 5,
            -1, false, "/-11/0 a/0/0[S]", "1.1:1", "1.1-1.1"},
    };
    for (const ListRow& r : rows) Run(r);
}

TEST_F(ApplyListTest, ReplacedMarkerKeepsCheckpointTagAndDeleteProtection) {
    Prepare("*0.1/0 a/0/-1 *0.1/0 b/0/-1");
    auto* old = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(0));
    old->DeleteProtect = true;
    old->Tag = u"t";
    auto* cp = new TRVCPInfo();
    cp->Name = u"k";
    D()->Do_AddCP(0, cp);
    const std::string before = Dump(D());
    // T= is the tag and C= the checkpoint name. Neither the list nor the level appears here, which
    // is why the dump must be identical after the change and Markers() has to show the new list.
    ASSERT_EQ(before, "/-11/0[T=tC=k] a/0/0[S] /-11/0 b/0/0[S] cp=1");
    Select(1, 1, 3, 1);
    D()->ApplyListStyle(Bullets, -1, 1, false, false, rvplopChange);
    EXPECT_EQ(Dump(D()), before);
    EXPECT_EQ(Markers(), "1.1:1d 1.1:2");
    Undo();
    EXPECT_EQ(Dump(D()), before);
    EXPECT_EQ(Markers(), "0.1:1d 0.1:2");
}

TEST_F(ApplyListTest, RemovingSkipsDeleteProtectedMarkers) {
    Prepare("*0/0 a/0/-1 *0/0 b/0/-1");
    // Items alternate marker and text, so item 2 is the marker of b.
    dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(2))->DeleteProtect = true;
    Select(1, 1, 3, 1);
    D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
    EXPECT_EQ(Dump(D()), "a/0/0 /-11/0 b/0/0[S]");
    EXPECT_EQ(Markers(), "0.0:1d");
    // Applying a list replaces the protected marker (the protection passes to the new one).
    Select(0, 1, 2, 1);
    D()->ApplyListStyle(Bullets, 0, 1, false, false, rvplopChange);
    EXPECT_EQ(Dump(D()), "/-11/0 a/0/0[S] /-11/0 b/0/0[S]");
    EXPECT_EQ(Markers(), "1.0:1 1.0:2d");
}

TEST_F(ApplyListTest, PageBreakStaysWithTheParagraph) {
    // A list paragraph's page break sits on its marker: applying a list moves it there and
    // removing the list gives it back to the text.
    E->Clear();
    Build("a/0/0 b/0/0");
    // Set on the item itself before formatting, so it belongs to the starting document that the
    // two undo steps below return to.
    D()->GetItem(1)->SetPageBreakBefore(true);
    Format();
    const std::string before = Dump(D());
    ASSERT_EQ(before, "a/0/0 b/0/0[P]");
    Select(0, 1, 1, 1);
    D()->ApplyListStyle(Numbered, 0, 1, false, false, rvplopChange);
    const std::string listed = "/-11/0 a/0/0[S] /-11/0[P] b/0/0[S]";
    EXPECT_EQ(Dump(D()), listed);
    // The items are now marker, a, marker, b, so the two texts are items 1 and 3.
    Select(1, 1, 3, 1);
    D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
    EXPECT_EQ(Dump(D()), before);
    Undo();
    EXPECT_EQ(Dump(D()), listed);
    Undo();
    EXPECT_EQ(Dump(D()), before);
    Redo();
    EXPECT_EQ(Dump(D()), listed);
}

// The selection covers b and c. The text style of b has the sticking protection, so no marker may
// come between it and a; c, in style 0, gets one as usual.
TEST_F(ApplyListTest, ParagraphStickingToThePreviousOneGetsNoNewMarker) {
    TRVProtectOptions sticking;
    sticking.Include(rvprSticking);
    Style->TextStyles()->Items(1)->SetProtection(sticking);
    Prepare("a/1/0 b/1/0 c/0/0");
    Select(1, 1, 2, 1);
    D()->ApplyListStyle(Numbered, 0, 1, false, false, rvplopChange);
    EXPECT_EQ(Dump(D()), "a/1/0 b/1/0 /-11/0 c/0/0[S]");
}

// Random list operations on random small documents (plain, list, read-only and break
// paragraphs, several items per paragraph): after every operation the layout is the one of a full
// format and the markers are in the marker list in document order; undoing every step gives the
// original items back, redoing them the final ones.
TEST_F(ApplyListTest, RandomOperationsUndoneAndRedone) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->Items(3)->SetOptions(readOnly);
    // The fixed seed repeats the same numbers on every run, so a failure reported by document and
    // step can be reproduced.
    std::mt19937 rng(2024);
    // Gives 0 to n - 1; n must not be 0, since it is the divisor.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int doc = 0; doc < 30; ++doc) {
        SCOPED_TRACE("document " + std::to_string(doc));
        std::string words;
        const int paras = 3 + pick(8);
        for (int p = 0; p < paras; ++p) {
            // Kinds 0 and 1 are list paragraphs, 2 and 3 plain text, 4 a break and 5 text in the
            // read-only paragraph style 3.
            const int kind = pick(6);
            const int para = kind == 5 ? 3 : 0;
            if (kind == 4) {
                words += " |";
                continue;
            }
            // The marker opens the paragraph and the text continues it with -1: for paragraph 2
            // with list 1 and level 0 the words are *1.0/0 t2/0/-1.
            if (kind <= 1) words += " *" + std::to_string(pick(2)) + "." + std::to_string(pick(2)) + "/" + std::to_string(para);
            words += " t" + std::to_string(p) + "/0/" + (kind <= 1 ? "-1" : std::to_string(para));
            if (pick(2)) words += " u/1/-1";
        }
        Prepare(words);
        // The state (items and markers) after each undo group; an operation that changed
        // nothing leaves an empty group that the next one replaces.
        auto state = [this] { return Dump(D()) + " | " + Markers(); };
        // The index is the number of undo groups at that moment, so states[0] is the untouched
        // document.
        std::vector<std::string> states{state()};
        const int steps = 1 + pick(4);
        for (int step = 0; step < steps; ++step) {
            // Read again in each step, because the previous operation may have added or removed
            // markers.
            const Integer n = D()->ItemCount();
            // The two are drawn independently, so the selection may run backwards or stay within
            // one item.
            Integer s = pick(n), e = pick(n);
            Select(s, D()->GetOffsBeforeItem(s), e, D()->GetOffsAfterItem(e));
            const int op = pick(3);
            if (op == 0)
                D()->ApplyListStyle(pick(2), pick(3) - 1, 1 + pick(5), pick(2) == 0, false, rvplopChange);
            else if (op == 1)
                D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
            else
                D()->ApplyListStyle(-1, pick(5) - 2, -1, false, false, rvplopLevel);
            const size_t groups = static_cast<size_t>(D()->UndoList->Count());
            ASSERT_GE(groups, 1u);
            // Drops the state of an empty group that this step replaced. If step 2 changes nothing
            // there are 2 groups; if step 3 then takes that group's place there are still 2, and
            // states[2] is overwritten.
            states.resize(groups + 1);
            states[groups] = state();
            const std::string layout = Layout();
            EXPECT_EQ(layout, FreshLayout()) << "step " << step << " op " << op;
            // The marker list holds the document's markers in document order.
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
            // A fatal failure inside the helper would return from the helper alone; the macro ends
            // the test as well.
            ASSERT_NO_FATAL_FAILURE(ExpectMarkerListInOrder());
        }
        // Undoing goes back through the states (an empty group changes nothing and leaves no
        // redo group), to the original; redoing forward to the final one.
        const std::string final = state();
        // Walks down to the newest state equal to the present one. With states A, B, B the first
        // undo, of the empty group, leaves the index at 2 and the second takes it to 0. A state
        // that never occurred runs it down to 0, where the comparison fails.
        size_t at = states.size() - 1;
        while (D()->UndoList->Count() > 0) {
            Undo();
            while (at > 0 && states[at] != state()) --at;
            EXPECT_EQ(state(), states[at]) << "an undo step ends in a state of the sequence";
            const std::string undone = Layout();
            EXPECT_EQ(undone, FreshLayout()) << "the layout after an undo step";
        }
        EXPECT_EQ(state(), states[0]);
        while (D()->RedoList->Count() > 0) {
            Redo();
            const std::string redone = Layout();
            EXPECT_EQ(redone, FreshLayout()) << "the layout after a redo step";
        }
        // Only the end is compared with a recorded state: empty groups leave nothing to redo, so
        // redo steps need not match the indexes of states.
        EXPECT_EQ(state(), final);
    }
}
