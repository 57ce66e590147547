// The undoable primitives of the editor data: each row applies a primitive inside one undo step and
// compares the items before, after the primitive, after Undo (= before) and after Redo (= after),
// twice round; then the no-op cases, errors, ownership and random sequences undone as a whole.
#include <functional>
#include <random>

#include "layout/fmxRVLayoutCheck.h"
#include "EditDataTestUtil.h"

using namespace editdatatest;

namespace {

// Widens a plain ASCII name and returns a new checkpoint that the caller owns. Handing it to an
// item, or to Do_AddCP when that succeeds, passes the ownership on.
TRVCPInfo* NewCP(const char* Name) {
    auto* cp = new TRVCPInfo();
    cp->Name = std::u16string(Name, Name + std::char_traits<char>::length(Name));
    return cp;
}

// One case. Doc is read by Build: each item is text/text style/paragraph style, a paragraph style
// of -1 continues the paragraph, "_" is an empty text. Before and After use the notation of Dump,
// where [S] marks an item that continues a paragraph, C= a checkpoint, T= a tag, B a line break, P
// a page break, L and R the cleared sides, and cp= the number of checkpoints.
struct PrimitivesRow {
    const char* Name;
    std::string Doc;
    std::function<void(TRVEditRVData*)> Setup;
    std::function<void(TRVEditRVData*)> Op;
    std::string Before, After;
    int Records;  // records the primitive left in its group; -1: not checked
};

}  // namespace

class PrimitiveRoundTrip : public EditDataTest {
protected:
    // Drives one row through the cycle. The ASSERT checks leave only this method, so after a
    // failed row the caller's loop still goes on with the next one.
    void Run(const PrimitivesRow& r) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        // Runs before the undo step is opened, so what it does is part of Before and is not
        // counted in Records.
        if (r.Setup) r.Setup(D());
        Format();
        TRVEditRVData* d = D();
        ASSERT_EQ(Dump(d), r.Before);
        // The same step type serves for every row; no check here depends on it.
        d->BeginUndoSequence(rvutInsert, true);
        r.Op(d);
        ASSERT_EQ(Dump(d), r.After);
        // The primitive must add its records to the step opened above. A group of its own would
        // make this 2.
        ASSERT_EQ(d->UndoList->Count(), 1);
        if (r.Records >= 0) EXPECT_EQ(d->UndoList->LastGroup()->Count(), r.Records);
        // In the first round Undo replays the records the primitive made, in the second the
        // records that Redo made. One round alone would not show whether the records left by a
        // reversal can be reversed again.
        for (int round = 0; round < 2; ++round) {
            // The primitives change items without formatting them, so the layout is brought up to
            // date before each undo and redo works on it.
            Format();
            d->UndoList->Undo(d);
            EXPECT_EQ(Dump(d), r.Before) << "after undo, round " << round;
            EXPECT_EQ(d->UndoList->Count(), 0);
            ASSERT_EQ(d->RedoList->Count(), 1);
            Format();
            d->RedoList->Redo(d);
            EXPECT_EQ(Dump(d), r.After) << "after redo, round " << round;
            EXPECT_EQ(d->RedoList->Count(), 0);
            ASSERT_EQ(d->UndoList->Count(), 1);
        }
    }
};

TEST_F(PrimitiveRoundTrip, ItemsAndText) {
    // Receives the primitives' answer on whether the whole document must be reformatted. The rows
    // do not look at it; other tests below do.
    bool fr = false;
    const PrimitivesRow rows[] = {
        {"delete substring to the end", "abcdef/0/0", nullptr, [](TRVEditRVData* d) { d->Do_DeleteSubstring(0, 3, -1); },
            "abcdef/0/0", "ab/0/0", 1},
        {"delete substring in the middle", "abcdef/0/0", nullptr,
            [](TRVEditRVData* d) { d->Do_DeleteSubstring(0, 2, 2); }, "abcdef/0/0", "adef/0/0", 1},
        {"insert substring", "abc/0/0", nullptr, [](TRVEditRVData* d) { d->Do_InsertSubstring(0, 2, u"XY"); },
            "abc/0/0", "aXYbc/0/0", 1},
        {"insert substring at the end", "abc/0/0", nullptr, [](TRVEditRVData* d) { d->Do_InsertSubstring(0, 4, u"!"); },
            "abc/0/0", "abc!/0/0", 1},
        {"change text", "abc/0/0 de/1/0", nullptr, [](TRVEditRVData* d) { d->Do_ChangeText(1, u"zzz", true); },
            "abc/0/0 de/1/0", "abc/0/0 zzz/1/0", 1},
        {"insert item starting the paragraph it goes into", "aa/0/0 bb/0/-1", nullptr,
            [&fr](TRVEditRVData* d) {
                // CreateTextItem takes the paragraph style before the text style: 2 and 1 here
                // give "new/1/2" in the dump. The new item starts a paragraph of style 2, and
                // "bb", which continued the paragraph of "aa", now continues this one and takes
                // style 2 as well. The group therefore holds two records.
                TRVUnicodeString s = u"new";
                d->Do_InsertItem(1, s, d->CreateTextItem(u"", 2, 1, false, false), false, fr);
            },
            "aa/0/0 bb/0/0[S]", "aa/0/0 new/1/2 bb/0/2[S]", 2},
        {"insert item with a checkpoint", "aa/0/0", nullptr,
            [&fr](TRVEditRVData* d) {
                // The checkpoint is on the item before it goes in, so the insertion has to
                // register it with the document. Dump shows that as cp=1, and Undo must bring the
                // count back to none.
                TCustomRVItemInfo* it = d->CreateTextItem(u"", 0, 1, false, false);
                it->Checkpoint = NewCP("k");
                TRVUnicodeString s = u"new";
                d->Do_InsertItem(0, s, it, false, fr);
            },
            "aa/0/0", "new/1/0[C=k] aa/0/0 cp=1", 2},
        {"delete item", "aa/0/0 bb/0/0 cc/0/0", nullptr, [&fr](TRVEditRVData* d) { d->Do_DeleteItem(1, fr); },
            "aa/0/0 bb/0/0 cc/0/0", "aa/0/0 cc/0/0", 1},
        {"delete item with a checkpoint", "aa/0/0 bb/0/0", [](TRVEditRVData* d) { d->Do_AddCP(1, NewCP("c")); },
            [&fr](TRVEditRVData* d) { d->Do_DeleteItem(1, fr); }, "aa/0/0 bb/0/0[C=c] cp=1", "aa/0/0", 2},
        {"delete items", "aa/0/0 bb/1/0 cc/2/-1 dd/0/0", [](TRVEditRVData* d) { d->Do_AddCP(2, NewCP("c")); },
            [&fr](TRVEditRVData* d) { d->Do_DeleteItems(1, 2, fr); }, "aa/0/0 bb/1/0 cc/2/0[SC=c] dd/0/0 cp=1",
            "aa/0/0 dd/0/0", 2},
        {"insert items given last first", "x/0/0 y/0/0", nullptr,
            [&fr](TRVEditRVData* d) {
                TRVItemList sl;
                // The list holds the items last first: C, B, A in the list become A, B, C in the
                // document.
                for (const char16_t* t : {u"C", u"B", u"A"}) {
                    TCustomRVItemInfo* it = d->CreateTextItem(u"", 0, 1, false, false);
                    it->ItemText = t;
                    sl.AddObject(t, it);
                }
                d->Do_InsertItems(1, &sl, false, fr);
                // The items belong to the document after the insertion. An item left in the list
                // as well would have two owners.
                EXPECT_EQ(sl.Count(), 0);
            },
            "x/0/0 y/0/0", "x/0/0 A/1/0 B/1/0 C/1/0 y/0/0", 1},
        {"replace item keeps text, place and tag", "aa/0/1 bb/0/0", [](TRVEditRVData* d) { d->Do_Tag(0, u"t", false); },
            [](TRVEditRVData* d) { d->Do_ReplaceItem(0, d->CreateTextItem(u"", 3, 2, false, false)); },
            "aa/0/1[T=t] bb/0/0", "aa/2/1[T=t] bb/0/0", 1},
        {"modify item takes new text", "aa/0/1 bb/0/-1", nullptr,
            [](TRVEditRVData* d) { d->Do_ModifyItem(1, u"zz", d->CreateTextItem(u"", 3, 2, false, false)); },
            "aa/0/1 bb/0/1[S]", "aa/0/1 zz/2/1[S]", 1},
    };
    // Each row builds its own document, so the rows do not depend on their order.
    for (const PrimitivesRow& r : rows) Run(r);
}

// Do_Concate(i) joins item i with item i + 1. Two texts are merged into the first; if either one
// is empty, that one is removed and the other keeps its text. The rows cover what must survive the
// removal: the paragraph start, the line break and clear flags, and a checkpoint on either item. A
// record count of -1 leaves the number open.
TEST_F(PrimitiveRoundTrip, Concate) {
    const PrimitivesRow rows[] = {
        {"two texts", "ab/0/0 cd/0/-1", nullptr, [](TRVEditRVData* d) { d->Do_Concate(0); }, "ab/0/0 cd/0/0[S]",
            "abcd/0/0", 2},
        {"empty second", "ab/0/0 _/0/-1", nullptr, [](TRVEditRVData* d) { d->Do_Concate(0); }, "ab/0/0 /0/0[S]",
            "ab/0/0", 1},
        {"empty first takes over the line start", "x/0/1 _/0/2 cd/0/-1",
            [](TRVEditRVData* d) {
                // The flags sit on the empty item that is about to go. "cd" only continued that
                // paragraph, so it must change from [S] to [BL] and become the start of the line
                // itself.
                d->GetItem(1)->SetBR(true);
                d->GetItem(1)->SetClearLeft(true);
            },
            [](TRVEditRVData* d) { d->Do_Concate(1); }, "x/0/1 /0/2[BL] cd/0/2[S]", "x/0/1 cd/0/2[BL]", -1},
        {"empty first passes its checkpoint", "_/0/0 cd/0/-1", [](TRVEditRVData* d) { d->Do_AddCP(0, NewCP("k")); },
            [](TRVEditRVData* d) { d->Do_Concate(0); }, "/0/0[C=k] cd/0/0[S] cp=1", "cd/0/0[C=k] cp=1", -1},
        {"second's checkpoint moves to the first", "ab/0/0 cd/0/-1",
            [](TRVEditRVData* d) { d->Do_AddCP(1, NewCP("k")); }, [](TRVEditRVData* d) { d->Do_Concate(0); },
            "ab/0/0 cd/0/0[SC=k] cp=1", "abcd/0/0[C=k] cp=1", -1},
    };
    for (const PrimitivesRow& r : rows) Run(r);
}

// Covers what makes an item start or continue a paragraph. Do_NewLine with false splits: "bb"
// starts a paragraph of style 3, and "cc" behind it follows into that style. With true it joins:
// "bb" takes the style of the paragraph before, and a line or page break on it is cleared, which
// brings the group to three records.
TEST_F(PrimitiveRoundTrip, ParagraphStructure) {
    bool fr = false;
    const PrimitivesRow rows[] = {
        {"para", "aa/0/0 bb/0/-1 cc/0/0", nullptr, [&fr](TRVEditRVData* d) { EXPECT_TRUE(d->Do_Para(0, 1, 2, fr)); },
            "aa/0/0 bb/0/0[S] cc/0/0", "aa/0/2 bb/0/2[S] cc/0/0", 1},
        {"para list", "aa/0/0 bb/0/0 cc/0/0", nullptr,
            [&fr](TRVEditRVData* d) {
                // The list gives one paragraph style per item from the start item on: item 1 gets
                // 3 and item 2 gets 1.
                TRVIntegerList l;
                l.Add(3);
                l.Add(1);
                EXPECT_TRUE(d->Do_ParaList(1, &l, fr));
            },
            "aa/0/0 bb/0/0 cc/0/0", "aa/0/0 bb/0/3 cc/0/1", 1},
        {"new line splits the paragraph", "aa/0/0 bb/0/-1 cc/0/-1 dd/0/0", nullptr,
            [&fr](TRVEditRVData* d) { d->Do_NewLine(1, false, 3, fr); }, "aa/0/0 bb/0/0[S] cc/0/0[S] dd/0/0",
            "aa/0/0 bb/0/3 cc/0/3[S] dd/0/0", 2},
        {"new line joins and clears the item's line break", "aa/0/0 bb/0/1",
            [](TRVEditRVData* d) { d->GetItem(1)->SetBR(true); },
            [&fr](TRVEditRVData* d) { d->Do_NewLine(1, true, -1, fr); }, "aa/0/0 bb/0/1[B]", "aa/0/0 bb/0/0[S]", 3},
        {"new line joins and clears the item's page break", "aa/0/0 bb/0/1",
            [](TRVEditRVData* d) { d->GetItem(1)->SetPageBreakBefore(true); },
            [&fr](TRVEditRVData* d) { d->Do_NewLine(1, true, -1, fr); }, "aa/0/0 bb/0/1[P]", "aa/0/0 bb/0/0[S]", 3},
        {"line break", "aa/0/0 bb/0/0", nullptr, [&fr](TRVEditRVData* d) { d->Do_BR(1, true, fr); },
            "aa/0/0 bb/0/0", "aa/0/0 bb/0/0[B]", 1},
        {"page break", "aa/0/0 bb/0/0", nullptr, [](TRVEditRVData* d) { d->Do_PageBreak(1, true); }, "aa/0/0 bb/0/0",
            "aa/0/0 bb/0/0[P]", 1},
        {"clear text flow", "aa/0/0 bb/0/0", nullptr, [](TRVEditRVData* d) { d->Do_ClearTextFlow(1, false, true); },
            "aa/0/0 bb/0/0", "aa/0/0 bb/0/0[R]", 1},
    };
    // The same cycle as for the other groups of rows, on a fresh document each time.
    for (const PrimitivesRow& r : rows) Run(r);
}

// Item number -1 stands for the checkpoint after the last item, which Dump prints as end=. Moving
// a checkpoint onto an item that has one drops the one there, so cp goes from 2 to 1 and the group
// holds three records; undoing them must bring back both checkpoints on their own items.
TEST_F(PrimitiveRoundTrip, StylesTagsAndCheckpoints) {
    const PrimitivesRow rows[] = {
        {"style", "aa/0/0", nullptr, [](TRVEditRVData* d) { d->Do_StyleNo(0, 2); }, "aa/0/0", "aa/2/0", 1},
        {"tag", "aa/0/0", nullptr, [](TRVEditRVData* d) { EXPECT_TRUE(d->Do_Tag(0, u"t1", true)); }, "aa/0/0",
            "aa/0/0[T=t1]", 1},
        {"add checkpoint", "aa/0/0 bb/0/0 cc/0/0", [](TRVEditRVData* d) { d->Do_AddCP(2, NewCP("z")); },
            [](TRVEditRVData* d) { d->Do_AddCP(0, NewCP("a")); }, "aa/0/0 bb/0/0 cc/0/0[C=z] cp=1",
            "aa/0/0[C=a] bb/0/0 cc/0/0[C=z] cp=2", 1},
        {"add end checkpoint", "aa/0/0", nullptr, [](TRVEditRVData* d) { d->Do_AddCP(-1, NewCP("e")); }, "aa/0/0",
            "aa/0/0 end=e cp=1", 1},
        {"delete checkpoint", "aa/0/0 bb/0/0", [](TRVEditRVData* d) { d->Do_AddCP(1, NewCP("b")); },
            [](TRVEditRVData* d) { d->Do_DeleteCP(1); }, "aa/0/0 bb/0/0[C=b] cp=1", "aa/0/0 bb/0/0", 1},
        {"move checkpoint replaces the destination's", "aa/0/0 bb/0/0",
            [](TRVEditRVData* d) {
                // Both items get a checkpoint, so the move below finds its destination taken.
                d->Do_AddCP(0, NewCP("a"));
                d->Do_AddCP(1, NewCP("b"));
            },
            [](TRVEditRVData* d) { d->Do_MoveCP(0, 1); }, "aa/0/0[C=a] bb/0/0[C=b] cp=2", "aa/0/0 bb/0/0[C=a] cp=1",
            3},
    };
    for (const PrimitivesRow& r : rows) Run(r);
}

// Positions in a text count from 1, and a length of -1 reaches to the end: from position 3 of
// "abcdef" the removed text is "cdef". The record must hold that text, as the document no longer
// has it when the step is undone.
TEST_F(EditDataTest, DeleteSubstringRecordsTheRemovedText) {
    Build("abcdef/0/0");
    Format();
    D()->BeginUndoSequence(rvutDelete, true);
    // A length of 0 removes nothing and must leave the group empty. The record read below at index
    // 0 is then the one of the second call.
    D()->Do_DeleteSubstring(0, 3, 0);
    EXPECT_EQ(D()->UndoList->LastGroup()->Count(), 0);
    D()->Do_DeleteSubstring(0, 3, -1);
    auto* r = dynamic_cast<TRVUndoDeleteSubstringInfo*>(D()->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Narrow(r->s), "cdef");
    EXPECT_EQ(r->Index, 3);
    EXPECT_EQ(r->Action, rvuDeleteSubstring);
}

// Every call here asks for something that is already so or does not apply to the item. All of them
// share one undo step, so a single stray record would show up in the count at the end.
TEST_F(EditDataTest, NoOpPrimitivesRecordNothing) {
    // The items are 0 "aa", 1 "bb" in the same paragraph, 2 the break and 3 "cc". Later calls use
    // these numbers.
    Build("aa/0/1 bb/0/-1 | cc/0/0");
    Format();
    TRVEditRVData* d = D();
    const std::string before = Dump(d);
    d->BeginUndoSequence(rvutMiscTyping, true);
    // Starts as true, so that the check after the first call proves the primitive sets the flag to
    // false and does not just leave it alone.
    bool fr = true;
    d->Do_NewLine(0, false, 2, fr);  // already starts a line
    EXPECT_FALSE(fr);
    d->Do_NewLine(2, true, -1, fr);  // a break is full-width
    d->Do_NewLine(2, false, 1, fr);
    EXPECT_FALSE(d->Do_Para(0, 1, 1, fr));  // already that paragraph style
    d->Do_BR(1, true, fr);                  // continues the line
    d->Do_PageBreak(1, true);               // continues the line
    d->Do_StyleNo(2, 1);                    // not text
    // The item has no tag, so an empty one is equal to what is there. The result is false when
    // nothing changed.
    EXPECT_FALSE(d->Do_Tag(0, u"", false));
    d->Do_InsertSubstring(0, 1, u"");
    d->Do_ChangeText(0, u"aa", true);
    d->Do_MoveCP(0, 1);  // no checkpoint at the source
    // The step was opened, so its group exists, but it must hold no records.
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(Dump(d), before);
}

// Item 0 plays the list marker and item 1 the text that follows it. The break is asked for on item
// 1 but has to land on item 0, the item that starts the paragraph.
TEST_F(EditDataTest, PageBreakOfAListParagraphGoesOnItsMarker) {
    Build("aa/0/0 bb/0/0");
    TRVEditRVData* d = D();
    // Only the kind matters to the primitive; the document is never formatted here.
    d->GetItem(0)->StyleNo = rvsListMarker;
    // Makes "bb" continue the paragraph of the marker; otherwise it would start its own and take
    // the break itself.
    d->GetItem(1)->SetSameAsPrev(true);
    d->BeginUndoSequence(rvutInsertPageBreak, true);
    d->Do_PageBreak(1, true);
    EXPECT_TRUE(d->GetItem(0)->PageBreakBefore());
    EXPECT_FALSE(d->GetItem(1)->PageBreakBefore());
    auto* r = dynamic_cast<TRVUndoPageBreakInfo*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    // The record names the marker and not the item passed in, so undo clears the flag where it was
    // really set.
    EXPECT_EQ(r->ItemNo, 0);
    // The object is an ordinary text item, so it gets a text style number back before the fixture
    // takes the document down.
    d->GetItem(0)->StyleNo = 0;
}

// Each call fails its checks before it changes or records anything. The final count and dump cover
// all of them together, so one partial change anywhere would fail the test.
TEST_F(EditDataTest, CheckpointAndUndoErrorsLeaveTheDocumentUnchanged) {
    Build("aa/0/0 | bb/0/0");
    Format();
    TRVEditRVData* d = D();
    d->Do_AddCP(0, NewCP("a"));
    d->Do_AddCP(-1, NewCP("e"));
    const std::string before = Dump(d);
    d->BeginUndoSequence(rvutAddCheckpoint, true);
    // A refused checkpoint stays with the caller. The unique_ptr keeps it over both attempts and
    // frees it at the end; if the document had kept it too, it would be freed twice.
    std::unique_ptr<TRVCPInfo> spare(NewCP("x"));
    // Both places are taken by the checkpoints added above: item 0 and the end of the document.
    for (Integer itemNo : {0, -1}) {
        try {
            d->Do_AddCP(itemNo, spare.get());
            // FAIL returns from the test and throws nothing, so the handler below cannot swallow
            // it.
            FAIL() << "no exception";
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(Narrow(e.Message()), "Checkpoint error");
        }
    }
    try {
        // Item 2 is "bb", behind the break, and it has no checkpoint to delete.
        d->Do_DeleteCP(2);
        FAIL() << "no exception";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(Narrow(e.Message()), "Checkpoint error");
    }
    // The run-time library's general exception, not the engine's.
    for (auto bad : {std::pair<Integer, Integer>{1, 1}, {7, 1}, {0, 9}}) {
        // The three pairs fail for different reasons: item 1 is the break and has no text to
        // insert into, item 7 is past the last item, 2, and position 9 is past the end of "aa",
        // where 3 is the last valid place.
        try {
            d->Do_InsertSubstring(bad.first, bad.second, u"x");
            FAIL() << "no exception";
        } catch (const ERodoVudaError&) {
            // The engine's class is caught first, so that its error cannot pass for the general
            // exception expected below.
            FAIL() << "engine error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(Narrow(e.Message()), "Undo error");
        }
    }
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(Dump(d), before);
}

TEST_F(EditDataTest, RefusedRecordStopsThePrimitive) {
    Build("abc/0/0 def/0/0");
    Format();
    TRVEditRVData* d = D();
    // The last group is a typing group: it takes no other record.
    d->UndoDest = udUndo;
    // Opens the typing group that then refuses the records of the primitives.
    d->UndoList->AddTyping(0, 1, nullptr);
    const std::string before = Dump(d);
    bool fr = false;
    // The throw must come before the item is touched. If the item were deleted first, the document
    // would have lost it with no record to bring it back, and the dump at the end would differ.
    EXPECT_THROW(d->Do_DeleteItem(1, fr), ERodoVudaError);
    EXPECT_THROW(d->Do_InsertSubstring(0, 1, u"x"), ERodoVudaError);
    EXPECT_NO_THROW(d->Do_AddCP(0, nullptr));  // nil: checks only, nothing to record
    EXPECT_EQ(Dump(d), before);
}

// Types "abc" into an empty item the way an editor would, one call per character. The text is
// changed directly and AddTyping is told only the place.
TEST_F(EditDataTest, TypingUndoneAndRedoneAsOneStep) {
    Build("_/0/0");
    Format();
    TRVEditRVData* d = D();
    for (char16_t c : std::u16string(u"abc")) {
        // Opened again for each character, yet the list must end with one group: consecutive
        // typing joins the group that is already there.
        d->BeginUndoSequence(rvutTyping, true);
        // Worked out before the text changes. It is the position, counted from 1, that the new
        // character will have: 1 for "a", 2 for "b", 3 for "c".
        const Integer offs = static_cast<Integer>(d->GetItemText(0).size()) + 1;
        d->SetItemText(0, d->GetItemText(0) + c);
        d->UndoList->AddTyping(0, offs, d->GetUndoEditor());
    }
    ASSERT_EQ(d->UndoList->Count(), 1);
    Format();
    d->UndoList->Undo(d);
    EXPECT_EQ(Narrow(d->GetItemText(0)), "");
    EXPECT_EQ(d->UndoList->Count(), 0);
    ASSERT_EQ(d->RedoList->Count(), 1);
    auto* redo = dynamic_cast<TRVRedoTypingInfo*>(d->RedoList->LastGroup()->Infos(0));
    ASSERT_NE(redo, nullptr);
    // Undo takes the characters off from the last to the first and notes them in that order, so
    // "abc" is held as "cba". Redo has to put them back in reverse.
    EXPECT_EQ(Narrow(redo->s), "cba");
    Format();
    d->RedoList->Redo(d);
    EXPECT_EQ(Narrow(d->GetItemText(0)), "abc");
    EXPECT_EQ(d->RedoList->Count(), 0);
    EXPECT_EQ(d->UndoList->Count(), 1);
}

// A deleted item moves from the document into the undo record, and undoing moves it back. At each
// moment one side owns it, and freeing a list may destroy only the items its records still hold.
TEST_F(EditDataTest, DeletedItemsOwnedOnceAndNotifiedWhenFreed) {
    Build("aa/0/0 bb/0/0 cc/0/0 dd/0/0");
    Format();
    TLoggingEditData* d = D();
    bool fr = false;
    // Undo a deletion, then free the redo list: the item belongs to the document again.
    d->BeginUndoSequence(rvutDelete, true);
    d->Do_DeleteItem(0, fr);
    Format();
    d->UndoList->Undo(d);
    // Cleared here so that the log shows just what freeing the redo list does.
    d->Log.clear();
    d->RedoList->Clear();
    // The redo record names the deletion of "aa" but does not own the item. A "destroy" entry here
    // would mean the document is left with a freed item.
    for (const auto& e : d->Log) EXPECT_EQ(e.find("destroy"), std::string::npos) << e;
    EXPECT_EQ(Dump(d), "aa/0/0 bb/0/0 cc/0/0 dd/0/0");
    // Freeing a list that holds deleted items notifies and frees them.
    d->BeginUndoSequence(rvutDelete, true);
    // Takes out "bb" and "cc" in one step. The next step removes "aa", so two groups hold three
    // items and "dd" alone stays in the document.
    d->Do_DeleteItems(1, 2, fr);
    d->BeginUndoSequence(rvutDelete, true);
    d->Do_DeleteItem(0, fr);
    d->Log.clear();
    d->UndoList->Clear();
    std::vector<std::string> seen;
    for (const auto& e : d->Log)
        if (e.find("destroy") != std::string::npos) seen.push_back(e);
    // Two entries for each of the three items: one with its text as it is destroyed, one for its
    // removal from the undo list.
    const std::vector<std::string> expected{"destroying cc", "destroyinundolist -1", "destroying bb",
        "destroyinundolist -1", "destroying aa", "destroyinundolist -1"};
    // Both sides are sorted, because the order in which the groups and items are freed is not part
    // of the check. The number of entries still is.
    std::vector<std::string> sortedSeen = seen, sortedExpected = expected;
    std::sort(sortedSeen.begin(), sortedSeen.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedSeen, sortedExpected);
    EXPECT_EQ(Dump(d), "dd/0/0");
}

// Integer properties of the editor itself are recorded like changes to items. The two differ in
// what undo must do afterwards: a colour needs no formatting, while a left margin changes the
// width for the text and needs the whole document formatted.
TEST_F(EditDataTest, EditorPropertiesRoundTrip) {
    TRVEditRVData* d = D();
    // Set before the step is opened, so 5 and 7 are the starting values that undo must return to.
    E->SetIntProperty(rvipColor, 5);
    E->SetIntProperty(rvipLeftMargin, 7);
    d->BeginUndoSequence(rvutProperty, true);
    d->Do_SetIntProperty(rvipColor, 9);
    d->Do_SetIntProperty(rvipLeftMargin, 11);
    d->Do_SetIntProperty(rvipLeftMargin, 11);  // equal: no record
    // Three calls but two records, as the last one sets the value that is already there.
    ASSERT_EQ(d->UndoList->LastGroup()->Count(), 2);
    auto* color = dynamic_cast<TRVUndoEditorIntProp*>(d->UndoList->LastGroup()->Infos(0));
    auto* margin = dynamic_cast<TRVUndoEditorIntProp*>(d->UndoList->LastGroup()->Infos(1));
    ASSERT_TRUE(color && margin);
    EXPECT_FALSE(color->RequiresFormat());
    EXPECT_TRUE(margin->RequiresFormat());
    EXPECT_TRUE(margin->RequiresFullReformat2(d));
    Format();
    d->UndoList->Undo(d);
    EXPECT_EQ(E->GetIntProperty(rvipColor), 5);
    EXPECT_EQ(E->GetIntProperty(rvipLeftMargin), 7);
    Format();
    d->RedoList->Redo(d);
    EXPECT_EQ(E->GetIntProperty(rvipColor), 9);
    EXPECT_EQ(E->GetIntProperty(rvipLeftMargin), 11);
}

// Do_DeleteItem reports through fr whether the document width may have changed. Deleting the short
// item must answer false, deleting the item as wide as the document must answer true.
TEST_F(EditDataTest, FullReformatWhenTheDeletedItemSetTheWidth) {
    // Only a paragraph that does not wrap lets a word set the document width: in a wrapping one
    // the word is cut at the line's end.
    Style->ParaStyles()->GetItem(0)->SetOptions(TRVParaOptions{rvpaoNoWrap});
    // A row of 60 letters with no place to break is the widest item by far.
    Build("aa/0/0 " + std::string(60, 'w') + "/0/0");
    Format();
    TRVEditRVData* d = D();
    d->BeginUndoSequence(rvutDelete, true);
    // Starts as true, so false afterwards shows that the call wrote it.
    bool fr = true;
    d->Do_DeleteItem(0, fr);
    EXPECT_FALSE(fr);
    // A precondition for the last step: the word that is now item 0 must really set the width, or
    // the true expected below would prove nothing.
    ASSERT_EQ(d->CalculateMinItemWidthPlusEx(0), d->DocumentWidth);
    d->Do_DeleteItem(0, fr);
    EXPECT_TRUE(fr);
}

// Random primitives on a small document, several steps; undoing every step gives the original
// items back, redoing every step the final ones.
TEST_F(EditDataTest, RandomSequencesUndoneAndRedoneAsAWhole) {
    // The raw primitives change items without formatting, so the layout is stale between them and
    // the partial passes of undo reformat only what their records name: the layout check of the
    // test build would report the stale rest. It is off here.
    const bool checking = RVLayoutCheckOn();
    RVSetLayoutCheck(false);
    // Puts the earlier setting back on every way out of the test, including a failed ASSERT or an
    // exception. The setting is global, so leaving it off would weaken the tests that run later.
    struct TRestore {
        bool On;
        ~TRestore() { RVSetLayoutCheck(On); }
    } restore{checking};
    // The fixed seed makes a given build run the same sequences each time, so a failing trial can
    // be repeated.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        E->Clear();
        Build("abc/0/0 de/1/-1 fgh/2/1 ij/0/0 k/1/-1");
        Format();
        TRVEditRVData* d = D();
        const std::string original = Dump(d);
        std::string ops;
        // Raw primitives leave a paragraph with mixed styles when a deletion takes the start of
        // a paragraph whose rest stays (editing operations mend that); such deletions are left
        // out, so that every paragraph keeps one style and undo gives exactly the start back.
        auto keepsParagraphs = [d](Integer From, Integer To) {
            // Allows a deletion if nothing follows it, if it does not begin at a paragraph start,
            // or if the next item starts a paragraph. In the starting document, deleting "abc"
            // alone is refused because "de" continues its paragraph; deleting "de", or "abc" and
            // "de" together, is allowed.
            return To + 1 >= d->ItemCount() || !d->GetItem(From)->CanBeBorderStart() ||
                   d->GetItem(To + 1)->CanBeBorderStart();
        };
        const int steps = 1 + static_cast<int>(rng() % 6);
        for (int s = 0; s < steps; ++s) {
            // One to six steps with one to three operations each. Guards below may skip an
            // operation, so a step can hold fewer changes than n.
            d->BeginUndoSequence(rvutInsert, true);
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < n; ++k) {
                const Integer count = d->ItemCount();
                // Without items the remainder below would divide by zero.
                if (count == 0) break;
                const Integer i = static_cast<Integer>(rng() % count);
                const Integer len = static_cast<Integer>(d->GetItemText(i).size());
                bool fr = false;
                const unsigned op = rng() % 11;
                // Logs the operation, the item number and the items before the change. The text is
                // printed if the comparison after undo fails, so the sequence can be followed by
                // hand.
                ops += std::to_string(op) + "@" + std::to_string(i) + " [" + Dump(d) + "]\n";
                switch (op) {
                // Positions run from 1 to len + 1, where the last one appends. An empty text has
                // just position 1.
                case 0: d->Do_InsertSubstring(i, 1 + static_cast<Integer>(rng() % (len + 1)), u"xy"); break;
                case 1:
                    // Removes one character at a position from 1 to len. An empty text is skipped,
                    // which also keeps the remainder from dividing by zero. Items can become empty
                    // this way, and the later operations must cope with them.
                    if (len > 0) d->Do_DeleteSubstring(i, 1 + static_cast<Integer>(rng() % len), 1);
                    break;
                case 2:
                    // At least one item has to remain in the document.
                    if (count > 1 && keepsParagraphs(i, i)) d->Do_DeleteItem(i, fr);
                    break;
                case 3: {
                    TRVUnicodeString t = u"n";
                    d->Do_InsertItem(i, t, d->CreateTextItem(u"", static_cast<Integer>(rng() % 3), 0, false, false),
                        false, fr);
                    break;
                }
                case 4: {
                    // A whole paragraph.
                    Integer start = i;
                    while (start > 0 && !d->GetItem(start)->CanBeBorderStart()) --start;
                    // The range runs from the item that starts the paragraph to its last item, so
                    // the paragraph does not end up with two styles.
                    d->Do_Para(start, d->GetParaEndItemNo(start), static_cast<Integer>(rng() % 3), fr);
                    break;
                }
                case 5:
                    // Item 0 starts the document and has no paragraph before it to join or split
                    // from.
                    if (i > 0) d->Do_NewLine(i, rng() % 2 == 0, static_cast<Integer>(rng() % 3), fr);
                    break;
                case 6: d->Do_Tag(i, rng() % 2 ? u"t" : u"", false); break;
                case 7:
                    // An item that has a checkpoint would raise an error, so it is left out.
                    if (!d->GetItem(i)->Checkpoint) d->Do_AddCP(i, NewCP("c"));
                    break;
                case 8:
                    // Joined items share a paragraph.
                    if (i + 1 < count && d->GetItem(i + 1)->SameAsPrev()) d->Do_Concate(i);
                    break;
                case 9:
                    // Takes two items, so it needs more than two for one to remain. The paragraph
                    // check looks at the range as a whole.
                    if (i + 1 < count && count > 2 && keepsParagraphs(i, i + 1)) d->Do_DeleteItems(i, i + 1, fr);
                    break;
                case 10: {
                    // A line break joins the item to the paragraph before: only one of the same style.
                    const bool br = rng() % 2 == 0;
                    // Removing a line break is allowed on any item; setting one needs an item
                    // before it with the same paragraph style.
                    if (!br || (i > 0 && d->GetItem(i - 1)->ParaNo == d->GetItem(i)->ParaNo)) d->Do_BR(i, br, fr);
                    break;
                }
                }
            }
            // Each step ends with a fresh layout, as the next one would find it in an editor.
            Format();
        }
        const std::string final = Dump(d);
        // Undoes until the list is empty. The number of groups is not checked, just that the
        // original items come back.
        while (d->UndoList->Count() > 0) {
            Format();
            d->UndoList->Undo(d);
        }
        EXPECT_EQ(Dump(d), original) << ops;
        while (d->RedoList->Count() > 0) {
            Format();
            d->RedoList->Redo(d);
        }
        // Compared after the whole way back and forth, so an error in a record that redo made
        // shows up here too.
        EXPECT_EQ(Dump(d), final);
    }
}
