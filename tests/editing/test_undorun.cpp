// Running undo groups: records reversed newest first into the other list, typed characters undone
// one at a time, bracketed runs, the reformatting decision and the follow-up of the caret.
#include "UndoTestUtil.h"

#include "document/fmxRVItem.h"

namespace undotest {
namespace {

using namespace std::string_literals;

// A record whose undo records a mirror record (named Name + "'") in the list that receives
// records now, as the primitives do.
TRecRecord* Mirroring(TUndoDoc* D, const std::string& Name) {
    auto* r = new TRecRecord(Name, &D->Events);
    r->OnUndo = [D, Name](TCustomRVFormattedData*) {
        auto* m = new TRecRecord(Name + "'", &D->Events);
        m->OnUndo = [D, Name](TCustomRVFormattedData*) {
            D->GetUndoList()->AddInfo(Mirroring(D, Name), nullptr);
        };
        D->GetUndoList()->AddInfo(m, nullptr);
    };
    return r;
}

std::string RecordNames(const TRVUndoInfos* G) {
    std::string r;
    for (Integer i = 0; i < G->Count(); ++i) {
        if (!r.empty()) r += ',';
        r += static_cast<TRecRecord*>(G->Infos(i))->Name;
    }
    return r;
}

// ---------------------------------------------------------------- typing

TEST_F(UndoTest, TypedCharactersAreUndoneAndRedoneAsOneStep) {
    U->AddText(u"world");
    U->AddText(u"second paragraph");
    U->Format(false, false, nullptr);
    U->CurItemNo = 0;
    U->CurOffs = 1;
    for (Char c : u"abc"s) U->Type(c);
    ASSERT_EQ(Narrow(U->GetItemText(0)), "abcworld");
    ASSERT_EQ(Kinds(U->UndoList), "7/1");
    U->Format(false, false, nullptr);

    // One Undo takes the three back; the redo record holds them last typed first, its Index
    // behind the run.
    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(Narrow(U->GetItemText(0)), "world");
    EXPECT_EQ(U->Filtered({"caret", "format"}), "formatparas; caret 0,1");
    EXPECT_EQ(U->UndoList.Count(), 0);
    ASSERT_EQ(Kinds(U->RedoList), "7/1");
    auto* r = dynamic_cast<TRVRedoTypingInfo*>(U->RedoList.LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Narrow(r->s), "cba");
    EXPECT_EQ(r->Index, 4);
    // The partial reformatting gives what a full formatting gives.
    EXPECT_EQ(LayoutDump(), FreshLayoutDump());

    // One Redo puts them back, the caret behind them, as one typing record again.
    U->Events.clear();
    U->RedoList.Redo(U.get());
    EXPECT_EQ(Narrow(U->GetItemText(0)), "abcworld");
    EXPECT_EQ(U->Filtered({"caret"}), "caret 0,4");
    EXPECT_EQ(LayoutDump(), FreshLayoutDump());
    EXPECT_EQ(U->RedoList.Count(), 0);
    ASSERT_EQ(Kinds(U->UndoList), "7/1");
    auto* t = dynamic_cast<TRVUndoTypingInfo*>(U->UndoList.LastGroup()->Infos(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Index, 1);
    EXPECT_EQ(t->Length, 3);
    // A redone step takes no more characters: typing on is a step of its own.
    U->CurOffs = 4;
    U->Type(u'd');
    EXPECT_EQ(Narrow(U->GetItemText(0)), "abcdworld");
    EXPECT_EQ(U->UndoList.Count(), 2);
}

TEST_F(UndoTest, TypingRecordsOutsideTheirItemRaiseUndoErrorAndChangeNothing) {
    U->AddText(u"ab");
    U->AddTab();
    struct Case {
        Integer ItemNo, Index, Length;
    };
    for (Case c : {Case{5, 1, 1}, Case{1, 1, 1}, Case{0, 2, 3}, Case{0, 0, 1}}) {
        TRVUndoTypingInfo t;
        t.ItemNo = c.ItemNo;
        t.Index = c.Index;
        t.Length = c.Length;
        EXPECT_THROW(t.Undo(U.get()), ERodoVudaError);
        TRVRedoTypingInfo r;
        r.ItemNo = c.ItemNo;
        r.Index = c.Index + 5;
        r.s = u"x";
        EXPECT_THROW(r.Undo(U.get()), ERodoVudaError);
        EXPECT_EQ(Narrow(U->GetItemText(0)), "ab");
    }
}

// ---------------------------------------------------------------- groups

TEST_F(UndoTest, UndoReversesRecordsNewestFirstIntoTheRedoList) {
    U->AddText(u"one");
    U->Format(false, false, nullptr);
    U->CurItemNo = 0;
    U->CurOffs = 2;
    Step(rvutDelete, {Mirroring(U.get(), "a"), Mirroring(U.get(), "b"), Mirroring(U.get(), "c")});
    U->CurOffs = 4;  // the caret moved meanwhile
    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"beginredo", "a", "b", "c", "caret"}),
        "beginredo 1; c undo; b undo; a undo; caret 0,2; afterformatcaret");
    EXPECT_EQ(U->UndoList.Count(), 0);
    ASSERT_EQ(Kinds(U->RedoList), "1/3");
    EXPECT_EQ(RecordNames(U->RedoList.LastGroup()), "c',b',a'");
    // The redo group remembered the caret from before the undo.
    EXPECT_EQ(U->RedoList.LastGroup()->CaretOffs, 4);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(U->RedoList.LastGroup()->Infos(i)->FUndoList, &U->RedoList);

    U->Events.clear();
    U->RedoList.Redo(U.get());
    EXPECT_EQ(U->Filtered({"beginundo", "a", "b", "c", "caret"}),
        "beginundo 1; a' undo; b' undo; c' undo; caret 0,4; afterformatcaret");
    EXPECT_EQ(RecordNames(U->UndoList.LastGroup()), "a,b,c");
}

TEST_F(UndoTest, TheStateFlagIsSetWhileRecordsRunAndClearedAfterAFailure) {
    U->AddText(u"one");
    bool seen = false;
    TRecRecord* ok = Rec("ok");
    ok->OnUndo = [&](TCustomRVFormattedData* D) { seen = D->State.Contains(rvstNoStyleTemplateAdjustment); };
    Step(rvutDelete, {ok});
    U->UndoList.Undo(U.get());
    EXPECT_TRUE(seen);
    EXPECT_FALSE(U->State.Contains(rvstNoStyleTemplateAdjustment));

    TRecRecord* bad = Rec("bad");
    bad->OnUndo = [](TCustomRVFormattedData*) { throw ERodoVudaError(rvmsg::UndoError); };
    Step(rvutInsert, {bad});
    EXPECT_THROW(U->UndoList.Undo(U.get()), ERodoVudaError);
    EXPECT_FALSE(U->State.Contains(rvstNoStyleTemplateAdjustment));
    EXPECT_EQ(Kinds(U->UndoList), "2/1");  // the failed group is still there
}

TEST_F(UndoTest, TheCaretStaysWithAnActiveCellEditor) {
    U->AddText(u"one");
    TTestControl control("main", &U->Events), cell("cell", &U->Events);
    U->Control = &control;
    Step(rvutDelete, {Rec("a")});
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"caret"}), "caret 0,1");
    control.TopLevel = &cell;
    cell.Parent = &control;
    Step(rvutDelete, {Rec("b")});
    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"caret"}), "");
}

// ---------------------------------------------------------------- bracketed runs

TEST_F(UndoTest, ABracketedRunIsUndoneAsOneStepAndMirrored) {
    U->AddText(u"one");
    TTestControl control("main", &U->Events), cell("cell", &U->Events);
    U->Control = &control;
    control.TopLevel = &cell;
    cell.Parent = &control;
    Step(rvutTag, {Mirroring(U.get(), "g0")});
    U->BeginUndoGroup2(rvutInsert, u"ignored");
    Step(rvutDelete, {Mirroring(U.get(), "g1")});
    U->BeginUndoGroup2(rvutPara, u"");
    Step(rvutPara, {Mirroring(U.get(), "g2")});
    U->EndUndoGroup2(rvutPara, u"");
    Step(rvutInsert, {Mirroring(U.get(), "g3")});
    U->EndUndoGroup2(rvutInsert, u"");
    ASSERT_EQ(Kinds(U->UndoList), "8/1 B2/0 1/1 B3/0 3/1 E3/0 2/1 E2/0");
    EXPECT_EQ(Narrow(U->UndoList.Groups(1)->Caption), "");  // markers carry no caption

    cell.UndoSteps = 2;
    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"main", "cell", "g"}),
        "main beginupdate; cell undo; cell undo; g3 undo; g2 undo; g1 undo; main endupdate");
    EXPECT_EQ(Kinds(U->UndoList), "8/1");
    EXPECT_EQ(Kinds(U->RedoList), "B2/0 2/1 B3/0 3/1 E3/0 1/1 E2/0");

    cell.RedoSteps = 1;
    U->Events.clear();
    U->RedoList.Redo(U.get());
    EXPECT_EQ(U->Filtered({"main", "cell", "g"}),
        "main beginupdate; cell redo; g1' undo; g2' undo; g3' undo; main endupdate");
    EXPECT_EQ(Kinds(U->UndoList), "8/1 B2/0 1/1 B3/0 3/1 E3/0 2/1 E2/0");
    EXPECT_EQ(U->RedoList.Count(), 0);
}

TEST_F(UndoTest, ACellEditorThatCannotUndoDoesNotHoldABracketedRun) {
    // The cell editor offers steps but runs none when asked (read-only while it waits for steps
    // handed back to it, or refused by its change gate): each drain asks it once and goes on.
    U->AddText(u"one");
    TTestControl control("main", &U->Events), cell("cell", &U->Events);
    U->Control = &control;
    control.TopLevel = &cell;
    cell.Parent = &control;
    U->BeginUndoGroup2(rvutInsert, u"");
    Step(rvutDelete, {Mirroring(U.get(), "g1")});
    Step(rvutPara, {Mirroring(U.get(), "g2")});
    U->EndUndoGroup2(rvutInsert, u"");
    for (bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        cell.UndoSteps = cell.RedoSteps = 2;
        cell.Stuck = true;
        U->Events.clear();
        if (redo)
            U->RedoList.Redo(U.get());
        else
            U->UndoList.Undo(U.get());
        const std::string asked = redo ? "cell redo" : "cell undo";
        EXPECT_EQ(U->Filtered({"main", "cell", "g"}), "main beginupdate; " + asked + "; " +
                                                          (redo ? "g1' undo; " : "g2 undo; ") + asked + "; " +
                                                          (redo ? "g2' undo; " : "g1 undo; ") + asked + "; main endupdate");
        EXPECT_EQ(cell.UndoSteps, 2);
        EXPECT_EQ(cell.RedoSteps, 2);
    }
    EXPECT_EQ(Kinds(U->UndoList), "B2/0 1/1 3/1 E2/0");
    // One that runs a step and then gets stuck is asked once more.
    struct TStickAfterOne : TTestControl {
        using TTestControl::TTestControl;
        void DoUndo(bool A) override {
            TTestControl::DoUndo(A);
            Stuck = true;
        }
    } once("cell", &U->Events);
    once.Parent = &control;
    once.UndoSteps = 3;
    control.TopLevel = &once;
    U->UndoList.Undo(U.get());
    EXPECT_EQ(once.UndoSteps, 2);
    EXPECT_EQ(U->UndoList.Count(), 0);
}

TEST_F(UndoTest, WithALimitABracketedOperationUndoesGroupByGroup) {
    U->AddText(u"one");
    U->UndoList.Limit = 10;
    U->RedoList.Limit = 10;
    U->BeginUndoGroup2(rvutInsert, u"");
    Step(rvutDelete, {Mirroring(U.get(), "g1")});
    Step(rvutPara, {Mirroring(U.get(), "g2")});
    U->EndUndoGroup2(rvutInsert, u"");
    ASSERT_EQ(Kinds(U->UndoList), "1/1 3/1");
    U->UndoList.Undo(U.get());
    EXPECT_EQ(Kinds(U->UndoList), "1/1");
    EXPECT_EQ(Kinds(U->RedoList), "3/1");
}

// ---------------------------------------------------------------- the reformatting decision

struct ReformatCase {
    const char* Name;
    std::function<void(TRecRecord&)> Setup;
    bool Narrow;  // the document is as wide as its minimum width (its paragraphs do not wrap)
    bool Locked;  // LockRFR
    const char* Log;
};

TEST_F(UndoTest, HowMuchIsFormattedAgain) {
    const ReformatCase cases[] = {
        {"nothing to format", [](TRecRecord& r) { r.Format = false; }, false, false, "r undo"},
        {"paragraphs", [](TRecRecord&) {}, false, false, "r rf1; r undo; r rf2; formatparas"},
        {"full asked before", [](TRecRecord& r) { r.RF1 = true; }, false, false, "r rf1; r undo; format"},
        {"full asked after", [](TRecRecord& r) { r.RF2 = true; }, false, false, "r rf1; r undo; r rf2; format"},
        {"full asked, width unchanged", [](TRecRecord& r) { r.RF2 = true; }, true, false,
            "r rf1; r undo; r rf2; formatparas"},
        {"locked", [](TRecRecord& r) { r.RF2 = true; }, false, true, "r rf1; r undo; r rf2"},
        {"formatted before", [](TRecRecord& r) { r.FormattedBefore = true; }, false, false, "r rf1; format; r undo"},
        {"super format", [](TRecRecord& r) { r.SuperFormat = true; }, false, false,
            "r rf1; r undo; r rf2; formatparas; format"},
        {"styles", [](TRecRecord& r) { r.Styles = true; }, false, false,
            "r rf1; r undo; r rf2; formatparas; stylechange"},
    };
    for (const ReformatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        U->AddText(u"alpha beta");
        U->AddText(u"gamma");
        U->Width = c.Narrow ? 20 : 400;
        // Text sets the document width only where it does not wrap.
        if (c.Narrow) U->GetRVStyle()->ParaStyles()->GetItem(0)->SetOptions(TRVParaOptions{rvpaoNoWrap});
        U->Format(false, false, nullptr);
        if (c.Locked) U->UndoList.LockRFR();
        TRecRecord* r = Rec("r");
        c.Setup(*r);
        Step(rvutDelete, {r});
        U->Events.clear();
        U->UndoList.Undo(U.get());
        EXPECT_EQ(U->Filtered({"r ", "format", "stylechange"}, true), c.Log);
        EXPECT_EQ(U->UndoList.ReformatLock(), c.Locked ? 1 : 0);
    }
}

TEST_F(UndoTest, ARunBetweenTerminatorsIsJudgedAsOne) {
    struct TTerm : TRVUndoModifyItemTerminator {
        std::string Name;
        std::vector<std::string>* Log;
        bool RequiresFullReformat1(TCustomRVFormattedData*) override {
            Log->push_back(Name + " rf1");
            OldW = 42;
            return false;
        }
        bool RequiresFullReformat2(TCustomRVFormattedData*) override {
            Log->push_back(Name + " rf2 " + std::to_string(static_cast<int>(OldW)));
            return false;
        }
        void Undo(TCustomRVFormattedData*) override { Log->push_back(Name + " undo"); }
    };
    U->AddText(u"one");
    auto* open = new TTerm;
    open->Name = "open";
    open->Opening = true;
    open->Log = &U->Events;
    auto* close = new TTerm;
    close->Name = "close";
    close->Log = &U->Events;
    Step(rvutModifyItem, {Rec("before"), open, Rec("p"), close, Rec("after")});
    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"open", "close", "p ", "before", "after "}, true),
        "after rf1; after undo; after rf2; close rf1; close undo; p undo; open undo; open rf2 42; before rf1; "
        "before undo; before rf2");
}

TEST_F(UndoTest, ItemsAddedAndRemovedAreReformattedLikeAFullPass) {
    struct Case {
        const char* Name;
        Integer RangeStart, RangeEnd, Added;
        std::function<void(TUndoDoc&)> Change;
    };
    const Case cases[] = {
        {"remove the middle paragraph", 1, 1, -1, [](TUndoDoc& D) { D.DeleteItems(1, 1); }},
        {"remove the last paragraph", 2, 2, -1, [](TUndoDoc& D) { D.DeleteItems(2, 1); }},
        {"insert a paragraph", 1, 1, 1,
            [](TUndoDoc& D) {
                TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(0, &D);
                item->StyleNo = 0;
                D.Items()->InsertObject(1, u"inserted words here", item);
            }},
        {"range far outside", -7, 99, 0, [](TUndoDoc& D) { D.SetItemText(1, u"longer text than before"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        U->Width = 100;
        U->AddText(u"first line of text");
        U->AddText(u"second");
        U->AddText(u"third paragraph");
        U->Format(false, false, nullptr);
        TRecRecord* r = Rec("r");
        r->Range = std::make_pair(c.RangeStart, c.RangeEnd);
        r->Added = c.Added;
        r->OnUndo = [&](TCustomRVFormattedData*) { c.Change(*U); };
        Step(rvutDelete, {r});
        U->Events.clear();
        U->UndoList.Undo(U.get());
        EXPECT_EQ(U->Filtered({"format"}), "formatparas");
        const std::string partial = LayoutDump();
        EXPECT_EQ(partial, FreshLayoutDump());
    }
}

// ---------------------------------------------------------------- widths

TEST_F(UndoTest, WidthChangeTest) {
    U->AddText(u"abcde");
    U->Format(false, false, nullptr);
    const TRVCoord w = U->CalculateMinItemWidthPlusEx(0);
    ASSERT_GT(w, 0);
    struct Case {
        TRVCoord Old, Doc;
        bool Full;
    };
    const Case cases[] = {
        {w, 400, false},             // unchanged
        {w - 10, 400, false},        // narrower, stays narrower
        {w - 10, w - 5, true},       // grows past the document
        {w + 10, w + 10, true},      // was as wide as the document
        {w + 10, w + 10.0005f, true},  // within the tolerance
        {w + 0.0005f, w - 5, false},   // no real change
        {w - 10, w, false},          // grows up to the document width, not past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Old) + " " + std::to_string(c.Doc));
        U->DocumentWidth = c.Doc;
        EXPECT_EQ(RVWidthChangeNeedsFullReformat(0, U.get(), c.Old), c.Full);
    }
    EXPECT_FALSE(RVWidthChangeNeedsFullReformat(3, U.get(), 0));
}

}  // namespace
}  // namespace undotest

namespace undotest {
namespace {

// ---------------------------------------------------------------- sequences

// A script of steps: "sN" a step of kind N with one mirroring record, "u" undo, "r" redo; after
// each, the kinds of the undo and of the redo list.
TEST_F(UndoTest, StepUndoRedoSequences) {
    struct Case {
        const char* Name;
        std::vector<std::string> Script;
        std::vector<std::string> After;  // "undo kinds | redo kinds"
    };
    const Case cases[] = {
        {"steps undone and redone", {"s1", "s2", "u", "u", "r"},
            {"1/1 | ", "1/1 2/1 | ", "1/1 | 2/1", " | 2/1 1/1", "1/1 | 2/1"}},
        {"a step after undo", {"s1", "u", "s3"}, {"1/1 | ", " | 1/1", "3/1 | 1/1"}},
        {"a step with nothing recorded is dropped", {"s1", "e", "s2"}, {"1/1 | ", "1/1 | ", "1/1 2/1 | "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        U->AddText(u"text");
        for (size_t i = 0; i < c.Script.size(); ++i) {
            const std::string& op = c.Script[i];
            if (op[0] == 's') Step(static_cast<TRVUndoType>(std::stoi(op.substr(1))), {Mirroring(U.get(), "m")});
            if (op == "e") {
                U->BeginUndoSequence(rvutDelete);
                U->UndoList.EndItem(nullptr);
            }
            if (op == "u") U->UndoList.Undo(U.get());
            if (op == "r") U->RedoList.Redo(U.get());
            EXPECT_EQ(Kinds(U->UndoList) + " | " + Kinds(U->RedoList), c.After[i]) << "after " << op;
        }
    }
}

// Random typing, undo and redo over two paragraphs: characters typed one after another form one
// step (until a redo closes it); every undo goes back exactly one step and puts the caret where
// its first character was typed, every redo forward one with the caret behind its last; the
// partial reformatting always gives what a full formatting gives.
TEST_F(UndoTest, RandomTypingUndoAndRedoFollowAModel) {
    U->Width = 60;
    U->AddText(u"one two");
    U->AddText(u"three");
    U->Format(false, false, nullptr);
    struct State {
        TRVUnicodeString T0, T1;
        Integer Item, Offs;  // where the first character of the step that led here was typed
        Integer Length;      // the characters of that step
        bool Closed;         // redone: it takes no more characters
    };
    std::vector<State> states{{U->GetItemText(0), U->GetItemText(1), 0, 0, 0, true}};
    size_t current = 0;  // states after current can be redone
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    Integer undos = 0, redos = 0, fullFormats = 0, joined = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        U->Events.clear();
        const uint32_t op = rnd(10);
        if (op < 4) {
            // Mostly typing on at the caret, sometimes elsewhere.
            if (rnd(3) == 0) {
                U->CurItemNo = static_cast<Integer>(rnd(2));
                U->CurOffs = 1 + static_cast<Integer>(rnd(static_cast<uint32_t>(U->GetItemText(U->CurItemNo).size() + 1)));
            }
            const Integer item = U->CurItemNo, offs = U->CurOffs;
            U->Type(rnd(4) == 0 ? u' ' : static_cast<Char>(u'a' + rnd(26)));
            U->Format(false, false, nullptr);  // typing itself is not under test
            states.resize(current + 1);
            State& last = states[current];
            if (current > 0 && !last.Closed && last.Item == item && last.Offs + last.Length == offs) {
                last.T0 = U->GetItemText(0);
                last.T1 = U->GetItemText(1);
                ++last.Length;
                ++joined;
            } else {
                states.push_back({U->GetItemText(0), U->GetItemText(1), item, offs, 1, false});
                ++current;
            }
        } else if (op < 7) {
            if (U->UndoList.Count() == 0) {
                EXPECT_EQ(current, 0u);
                continue;
            }
            U->UndoList.Undo(U.get());
            ++undos;
            ASSERT_GT(current, 0u);
            EXPECT_EQ(U->CurItemNo, states[current].Item);
            EXPECT_EQ(U->CurOffs, states[current].Offs);
            --current;
        } else {
            if (U->RedoList.Count() == 0) {
                EXPECT_EQ(current + 1, states.size());
                continue;
            }
            U->RedoList.Redo(U.get());
            ++redos;
            ++current;
            ASSERT_LT(current, states.size());
            EXPECT_EQ(U->CurItemNo, states[current].Item);
            EXPECT_EQ(U->CurOffs, states[current].Offs + states[current].Length);
            states[current].Closed = true;
        }
        if (op >= 4 && U->Filtered({"format"}) == "format") ++fullFormats;
        ASSERT_EQ(U->GetItemText(0), states[current].T0);
        ASSERT_EQ(U->GetItemText(1), states[current].T1);
        const std::string partial = LayoutDump();
        ASSERT_EQ(partial, FreshLayoutDump());
    }
    EXPECT_GT(joined, 20);  // runs of several characters were undone and redone as one
    EXPECT_GT(undos, 50);
    EXPECT_GT(redos, 20);
    EXPECT_GT(fullFormats, 0);  // words grew past the document width and shrank again
}

}  // namespace
}  // namespace undotest

namespace undotest {
namespace {

// ---------------------------------------------------------------- property records and composites

TEST_F(UndoTest, PropertyRecordsCompareWidthsOnlyWhenTheyAffectSizeAndWidth) {
    U->AddText(u"abcde");
    U->Format(false, false, nullptr);
    const TRVCoord w = U->CalculateMinItemWidthPlusEx(0);
    struct Case {
        const char* Name;
        bool AffectSize, AffectWidth;
        TRVCoord DocWidth;
        TRVCoord NewOldW;  // OldW after RF1 when it is measured, else the value left
        bool RF1, RF2;     // RF2 is asked after the document width moved to half the item's width
    };
    const Case cases[] = {
        {"size and width, narrower than the document", true, true, w + 100, w, false, true},
        {"size and width, as wide as the document", true, true, w, w, true, true},
        {"size only", true, false, w, -1, false, false},
        {"width only", false, true, w, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVUndoModifyItemProps r;
        r.ItemNo = 0;
        r.AffectSize = c.AffectSize;
        r.AffectWidth = c.AffectWidth;
        r.OldW = -1;
        U->DocumentWidth = c.DocWidth;
        EXPECT_EQ(r.RequiresFormat(), c.AffectSize);
        EXPECT_EQ(r.RequiresFullReformat1(U.get()), c.RF1);
        EXPECT_EQ(r.OldW, c.NewOldW);
        // The item is now wider than the document: only a measured change counts.
        U->DocumentWidth = w / 2;
        r.OldW = w / 3;
        EXPECT_EQ(r.RequiresFullReformat2(U.get()), c.RF2);
        r.OldW = w;  // no change of the item's width
        EXPECT_FALSE(r.RequiresFullReformat2(U.get()));
    }
}

TEST_F(UndoTest, ACompositeRecordUndoesOneStepOfItsListAndStaysWhileItHasSteps) {
    U->AddText(u"text");
    Step(rvutTable, {});
    auto* comp = new TRVCompositeUndo();
    comp->ItemNo = 0;
    comp->UndoList = std::make_unique<TRVUndoList>(U.get());
    for (const char* name : {"inner1", "inner2"}) {
        comp->UndoList->BeginItem(rvutDelete, u"", 0, 1, nullptr);
        comp->UndoList->AddInfo(Rec(name), nullptr);
    }
    U->UndoList.AddInfo(comp, nullptr);
    Integer s = -1, e = -1;
    comp->GetItemsRange(s, e, U.get());
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(0, 0));
    EXPECT_FALSE(comp->RequiresFormat());

    U->Events.clear();
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"inner"}), "inner2 undo");
    ASSERT_EQ(U->UndoList.Count(), 1);  // one nested step left
    U->UndoList.Undo(U.get());
    EXPECT_EQ(U->Filtered({"inner"}), "inner2 undo; inner1 undo");
    EXPECT_EQ(U->UndoList.Count(), 0);
}

}  // namespace
}  // namespace undotest
