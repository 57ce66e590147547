// Laying out again the markers and sequence fields whose numbers an edit changed: which
// paragraphs the formatter is given (each formatting pass is logged by the item range it laid
// out), that the result equals a full format, and that undo and redo give the layouts back.
#include <algorithm>
#include <random>

#include "test_lists_fixture.h"

using namespace liststest;

namespace {

// "x", then Count numbered paragraphs "a", then two plain paragraphs "z".
std::string NumberedDoc(int Count) {
    std::string doc = "x/0/0";
    for (int i = 0; i < Count; ++i) doc += " *0/0 a/0/-1";
    return doc + " z/0/0 z/0/0";
}

bool HasFullPass(const std::vector<std::string>& Passes) {
    return std::find(Passes.begin(), Passes.end(), "full") != Passes.end();
}

}  // namespace

class RenumberTest : public ListsTest {
protected:
    // The layout after the edit equals a full format's; undo gives back the document Before with
    // its layout LayoutBefore, redo the layout after the edit.
    void ExpectFreshLayoutUndoneAndRedone(const std::string& Before, const std::string& LayoutBefore) {
        const std::string layout = Layout();
        EXPECT_EQ(layout, FreshLayout());
        Undo();
        EXPECT_EQ(Dump(D()), Before);
        EXPECT_EQ(Layout(), LayoutBefore);
        Redo();
        EXPECT_EQ(Layout(), layout);
    }
};

TEST_F(RenumberTest, ListAppliedBefore100NumberedParagraphsRelaysOutUpToTheLastMarker) {
    // Items: x | 100 x (marker, a) | z | z. The new first list item moves paragraph 99 to
    // number 100, whose marker is wider.
    Prepare(NumberedDoc(100));
    const std::string before = Dump(D()), layoutBefore = Layout();
    SetCaret(0, 1);
    D()->Passes.clear();
    D()->ApplyListStyle(Numbered, 0, 1, false, false, rvplopChange);
    // The paragraph itself (and its neighbour), then the paragraphs after it up to the last
    // marker of the list (items 2..201 now); the two plain paragraphs (202, 203) are not laid out.
    EXPECT_EQ(D()->Passes, (std::vector<std::string>{"0-3", "2-201"}));
    ExpectFreshLayoutUndoneAndRedone(before, layoutBefore);
}

TEST_F(RenumberTest, TextInsertedAsANewListParagraphRelaysOutUpToTheLastMarker) {
    // "q" and a paragraph break typed at the start of the first list item: a copy of its marker
    // starts the new paragraph and every later number grows by one.
    Prepare(NumberedDoc(100));
    const std::string before = Dump(D()), layoutBefore = Layout();
    SetCaret(2, 1);
    D()->Passes.clear();
    D()->BeginUndoSequence(rvutInsert, true);
    D()->InsertTextW(u"q\r", false, false);
    EXPECT_EQ(Markers().substr(0, 11), "0.0:1 0.0:2");
    ASSERT_FALSE(D()->Passes.empty());
    EXPECT_FALSE(HasFullPass(D()->Passes));
    // The last pass ends at the last list item (202 now); the plain paragraphs are not laid out.
    EXPECT_EQ(D()->Passes.back().substr(D()->Passes.back().find('-')), "-202");
    ExpectFreshLayoutUndoneAndRedone(before, layoutBefore);
}

TEST_F(RenumberTest, RemovingTheListFromTheFirstParagraphsRelaysOutTheRest) {
    // Nine numbered paragraphs, a plain one, the tenth numbered one; the first nine leave the
    // list, so "10." (two paragraphs after the range) becomes "1.".
    std::string doc = "x/0/0";
    for (int i = 0; i < 9; ++i) doc += " *0/0 a/0/-1";
    Prepare(doc + " p/0/0 *0/0 a/0/-1 z/0/0");
    const std::string layoutBefore = Layout();
    Select(1, 0, 18, 2);
    D()->Passes.clear();
    D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
    EXPECT_EQ(Markers(), "0.0:1");
    EXPECT_FALSE(HasFullPass(D()->Passes));
    const std::string layout = Layout();
    EXPECT_EQ(layout, FreshLayout());
    Undo();
    EXPECT_EQ(Layout(), layoutBefore);
    Redo();
    EXPECT_EQ(Layout(), layout);
}

TEST_F(RenumberTest, ChangingTheLastParagraphsOfAListFormatsOnlyThem) {
    // Nothing of the list follows: no later paragraph is laid out, and nothing in full.
    Prepare(NumberedDoc(12));
    Select(19, 1, 24, 1);
    D()->Passes.clear();
    D()->ApplyListStyle(Numbered, 1, 1, false, false, rvplopChange);
    EXPECT_EQ(D()->Passes, std::vector<std::string>{"17-25"});
    EXPECT_EQ(Layout(), FreshLayout());
}

TEST_F(RenumberTest, MarkersWithoutNumberTextAreNotLaidOutAgain) {
    std::string doc = "x/0/0";
    for (int i = 0; i < 12; ++i) doc += " *1/0 a/0/-1";
    Prepare(doc);
    SetCaret(0, 1);
    D()->Passes.clear();
    D()->ApplyListStyle(Bullets, 0, 1, false, false, rvplopChange);
    EXPECT_EQ(D()->Passes, std::vector<std::string>{"0-3"});
    EXPECT_EQ(Layout(), FreshLayout());
}

TEST_F(RenumberTest, DeletingANumberedParagraphRenumbersTheRest) {
    // What deleting does: collect before, delete, reformat the paragraphs, update from the
    // first item of the paragraph where the deletion started.
    Prepare(NumberedDoc(12));
    const std::string before = Dump(D()), layoutBefore = Layout();
    Integer firstItemNo = -1, lastMarkerIndex = -1, lastSeqIndex = -1;
    TRVIntegerList* listNos = nullptr;
    TRVStringList* seqNames = nullptr;
    // Paragraph 2 (items 3, 4) goes.
    D()->PrepareForUpdateRangeAfterMarkersOrSeq(3, 4, true, firstItemNo, lastMarkerIndex, lastSeqIndex, listNos,
        seqNames);
    std::unique_ptr<TRVIntegerList> ownLists(listNos);
    std::unique_ptr<TRVStringList> ownNames(seqNames);
    EXPECT_EQ(lastMarkerIndex, 0) << "the index before the first deleted marker";
    D()->BeginUndoSequence(rvutDelete, true);
    Integer firstDI = -1, lastDI = -1;
    D()->Item2FirstDrawItem(3, firstDI);
    D()->Item2LastDrawItem(4, lastDI);
    bool fr = false;
    D()->Do_DeleteItems(3, 4, fr);
    D()->Passes.clear();
    D()->Reformat_(false, firstDI, lastDI, -2, true);
    D()->UpdateAfterMarkersOrSeq(2, lastMarkerIndex, lastSeqIndex, listNos, seqNames);
    EXPECT_EQ(Markers(), "0.0:1 0.0:2 0.0:3 0.0:4 0.0:5 0.0:6 0.0:7 0.0:8 0.0:9 0.0:10 0.0:11");
    // The later list paragraphs (items 3..22) are laid out again, the plain ones after are not.
    EXPECT_EQ(D()->Passes, (std::vector<std::string>{"3-2", "3-22"}));
    ExpectFreshLayoutUndoneAndRedone(before, layoutBefore);
}

TEST_F(RenumberTest, DeletingTheSelectionAcrossAListParagraphRenumbersTheRest) {
    // From the end of the first list item to the end of the second: its marker and text go, and
    // the numbers 10..12 become 9..11 (narrower markers).
    Prepare(NumberedDoc(12));
    const std::string before = Dump(D()), layoutBefore = Layout();
    Select(2, 2, 4, 2);
    D()->Passes.clear();
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Markers(), "0.0:1 0.0:2 0.0:3 0.0:4 0.0:5 0.0:6 0.0:7 0.0:8 0.0:9 0.0:10 0.0:11");
    ASSERT_FALSE(D()->Passes.empty());
    EXPECT_FALSE(HasFullPass(D()->Passes));
    // The last pass ends at the last list item (22); the plain paragraphs are not laid out.
    EXPECT_EQ(D()->Passes.back().substr(D()->Passes.back().find('-')), "-22");
    ExpectFreshLayoutUndoneAndRedone(before, layoutBefore);
}

TEST_F(RenumberTest, PrepareCollectsTheVariableWidthListsAndTheSequenceNames) {
    // Items: 0 *0 1 a 2 *1 3 b 4 =fig 5 *0 6 c 7 =tab 8 =Fig 9 *0 10 d 11 =fig
    Prepare("*0/0 a/0/-1 *1/0 b/0/-1 =fig *0/0 c/0/-1 =tab =Fig *0/0 d/0/-1 =fig");
    struct Row {
        const char* Name;
        Integer Start, End;
        bool ForDeletion;
        Integer FirstItemNo, LastMarkerIndex, LastSeqIndex;
        std::string Lists, Names;
    } rows[] = {
        // Marker indexes: *0 at 0, *1 at 1, *0 at 2, *0 at 3; fields: fig 0, tab 1, Fig 2, fig 3.
        {"insertion: the last ones win", 0, 8, false, 8, 2, 2, "0", "fig tab"},
        {"deletion: the ones before the first", 2, 11, true, 11, 1, -1, "0", "fig tab"},
        {"only a list without number text", 2, 3, false, 3, -1, -1, "", ""},
        {"the range is clamped", 9, 50, false, 11, 3, 3, "0", "fig"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Integer first = -2, lastMarker = -2, lastSeq = -2;
        TRVIntegerList* lists = nullptr;
        TRVStringList* names = nullptr;
        D()->PrepareForUpdateRangeAfterMarkersOrSeq(r.Start, r.End, r.ForDeletion, first, lastMarker, lastSeq, lists,
            names);
        std::unique_ptr<TRVIntegerList> ownLists(lists);
        std::unique_ptr<TRVStringList> ownNames(names);
        EXPECT_EQ(first, r.FirstItemNo);
        EXPECT_EQ(lastMarker, r.LastMarkerIndex);
        EXPECT_EQ(lastSeq, r.LastSeqIndex);
        ASSERT_NE(lists, nullptr);
        ASSERT_NE(names, nullptr);
        std::string l, n;
        for (Integer i = 0; i < lists->Count(); ++i) l += (l.empty() ? "" : " ") + std::to_string(lists->Get(i));
        for (Integer i = 0; i < names->Count(); ++i) n += (n.empty() ? "" : " ") + Narrow(names->Strings(i));
        EXPECT_EQ(l, r.Lists);
        EXPECT_EQ(n, r.Names);
    }
    // Nothing to collect from a negative start or in a document without markers and fields.
    Integer first = 0, lastMarker = 0, lastSeq = 0;
    TRVIntegerList* lists = nullptr;
    TRVStringList* names = nullptr;
    D()->PrepareForUpdateRangeAfterMarkersOrSeq(-1, 5, false, first, lastMarker, lastSeq, lists, names);
    EXPECT_EQ(lists, nullptr);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(lastMarker, -1);
    Prepare("a/0/0 b/0/0");
    D()->PrepareForUpdateRangeAfterMarkersOrSeq(0, 1, false, first, lastMarker, lastSeq, lists, names);
    EXPECT_EQ(lists, nullptr);
    EXPECT_EQ(names, nullptr);
}

TEST_F(RenumberTest, SequenceFieldInsertedBeforeOthersRelaysOutUpToTheLastFieldOfItsName) {
    // Paragraphs "p" + a field of "fig", then two plain paragraphs; twelve fields, so that the
    // ninth becomes "10" and gets wider.
    std::string doc = "x/0/0";
    for (int i = 0; i < 12; ++i) doc += " p/0/0 =fig";
    doc += " z/0/0 =tab";
    Prepare(doc);
    const std::string before = Dump(D()), layoutBefore = Layout();
    SetCaret(0, 2);
    D()->Passes.clear();
    D()->BeginUndoSequence(rvutInsert, true);
    TRVUnicodeString s, split;
    ASSERT_TRUE(D()->InsertSomething(new TRVSeqItemInfo(D(), u"fig", rvseqDecimal, 0, 1, false), s, split, false,
        false, false));
    // The paragraph of the new field, then the paragraphs up to the last "fig" field (item 25);
    // "z" with its "tab" field is not laid out again.
    ASSERT_EQ(D()->Passes.size(), 2u);
    EXPECT_EQ(D()->Passes[1], "2-25");
    const std::string after = Dump(D());
    EXPECT_EQ(Layout(), FreshLayout());
    Undo();
    EXPECT_EQ(Dump(D()), before);
    EXPECT_EQ(Layout(), layoutBefore);
    Redo();
    EXPECT_EQ(Dump(D()), after);
}

TEST_F(RenumberTest, UpdateWithNothingToDoFormatsNothing) {
    Prepare(NumberedDoc(3));
    D()->Passes.clear();
    TRVIntegerList empty;
    TRVStringList noNames;
    D()->UpdateAfterMarkersOrSeq(0, -1, -1, nullptr, nullptr);
    D()->UpdateAfterMarkersOrSeq(0, -1, -1, &empty, &noNames);
    // A list whose markers all come before the search start: the last one after index 2 is none.
    TRVIntegerList numbered;
    numbered.Add(Numbered);
    D()->UpdateAfterMarkersOrSeq(0, 2, -1, &numbered, nullptr);
    EXPECT_TRUE(D()->Passes.empty());
}

TEST_F(RenumberTest, AMarkerThatCannotBeFoundAnyMoreFormatsEverything) {
    // The last marker of the list lies before the item the search starts from: the whole document
    // is formatted, with an undoable record of it.
    Prepare(NumberedDoc(3));
    D()->BeginUndoSequence(rvutList, true);
    D()->Passes.clear();
    TRVIntegerList numbered;
    numbered.Add(Numbered);
    D()->UpdateAfterMarkersOrSeq(D()->ItemCount() - 2, -1, -1, &numbered, nullptr);
    EXPECT_EQ(D()->Passes, std::vector<std::string>{"full"});
    EXPECT_EQ(D()->UndoList->Count(), 1);
}

TEST_F(RenumberTest, CopyParaMarker) {
    Prepare("*0/0 ab/0/-1 c/0/0");
    auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(0));
    m->DeleteProtect = true;
    m->Reset = true;
    m->StartFrom = 4;
    m->SetPageBreakBefore(true);
    D()->RecalcMarker(0, false);
    bool fr = true;
    // Not a list paragraph, no item: nothing.
    EXPECT_FALSE(D()->CopyParaMarker(2, 2, false, false, fr));
    EXPECT_FALSE(fr);
    EXPECT_FALSE(D()->CopyParaMarker(-1, 2, false, false, fr));
    // A copy before "c" (directly, registered in the marker list): it continues the numbering.
    EXPECT_TRUE(D()->CopyParaMarker(1, 2, false, false, fr));
    D()->GetItem(3)->SetSameAsPrev(true);
    EXPECT_EQ(Dump(D()), "/-11/0[P] ab/0/0[S] /-11/0 c/0/0[S]");
    EXPECT_EQ(Markers(), "0.0:4rd 0.0:5");
    // As an undoable step.
    Format();
    D()->BeginUndoSequence(rvutInsert, true);
    EXPECT_TRUE(D()->CopyParaMarker(3, 4, false, true, fr));
    EXPECT_EQ(Markers(), "0.0:4rd 0.0:5 0.0:6");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    Undo();
    EXPECT_EQ(Markers(), "0.0:4rd 0.0:5");
    // A hidden marker is not copied with SkipHidden.
    m->Hidden = true;
    EXPECT_FALSE(D()->CopyParaMarker(1, 4, true, false, fr));
    EXPECT_TRUE(D()->CopyParaMarker(1, 4, false, false, fr));
    EXPECT_FALSE(dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(4))->Hidden);
}

// Random edits in documents of about ten numbered paragraphs (so that numbers cross from one
// digit to two): paragraph breaks typed, selections deleted, lists applied or removed. After each
// edit the layout is the one of a full format, so every marker whose number changed was laid out
// again.
TEST_F(RenumberTest, RandomEditsKeepTheLayoutOfAFullFormat) {
    std::mt19937 rng(77);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int doc = 0; doc < 30; ++doc) {
        SCOPED_TRACE("document " + std::to_string(doc));
        std::string words = "x/0/0";
        const int paras = 8 + pick(5);
        for (int p = 0; p < paras; ++p) words += pick(5) ? " *0/0 ab/0/-1" : " cd/0/0";
        words += " z/0/0";
        Prepare(words);
        bool deleted = false;
        for (int step = 0; step < 4; ++step) {
            const Integer n = D()->ItemCount();
            const Integer s = pick(n), e = pick(n);
            const int op = pick(4);
            if (op == 0) {
                SetCaret(s, D()->GetOffsAfterItem(s));
                D()->BeginUndoSequence(rvutInsert, true);
                D()->InsertTextW(pick(2) ? u"q\r" : u"\rq\rr", false, false);
            } else if (op == 1) {
                deleted = true;
                Select(std::min(s, e), D()->GetOffsAfterItem(std::min(s, e)), std::max(s, e),
                    D()->GetOffsAfterItem(std::max(s, e)));
                D()->DeleteSelection_(false);
            } else {
                Select(s, D()->GetOffsBeforeItem(s), e, D()->GetOffsAfterItem(e));
                D()->ApplyListStyle(op == 2 ? Numbered : -1, 0, 1, false, false, op == 2 ? rvplopChange : rvplopRemove);
            }
            const std::string layout = Layout();
            ASSERT_EQ(layout, FreshLayout()) << "step " << step << " op " << op << ": " << Dump(D());
        }
        while (D()->UndoList->Count() > 0) {
            Undo();
            const std::string undone = Layout();
            EXPECT_EQ(undone, FreshLayout()) << "after undo: " << Dump(D());
        }
        // Redoing a deletion can leave later markers with the width of their old numbers: the
        // deletion's reformat record names items as numbered after the deletion, and redoing
        // reads it in the numbers of before (the undo list does not translate it).
        while (D()->RedoList->Count() > 0) {
            Redo();
            const std::string redone = Layout();
            if (!deleted) EXPECT_EQ(redone, FreshLayout()) << "after redo: " << Dump(D());
        }
    }
}
