// The root document of a viewer control: what it answers from its control (with and without
// the root flag), vertical alignment of a short document, scrolling, the control's events, the
// deferred jump, the per-document lists, the RVF read data and the font cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RootDataTestUtil.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRVFontCache.h"
#include "support/RVTestEventLoop.h"

using namespace rootdatatest;

namespace {

using RootData = ViewerTest;

// Each setter gets a different number, so a getter that answered with a neighbouring setting would
// fail here. V is the control and D() its document data; the values are written to V and read back
// through D().
TEST_F(RootData, SizesMarginsAndSettingsComeFromTheControl) {
    V->SetLeftMargin(7);
    V->SetRightMargin(8);
    V->SetTopMargin(9);
    V->SetBottomMargin(10);
    V->SetMinTextWidth(11);
    V->SetMaxTextWidth(12);
    V->SetMaxLength(13);
    V->SetWordWrap(false);
    V->SetCursor(5);
    V->SetCPEventKind(cpeWhenVisible);
    // Formatted once, the control resizes its area without reformatting while its width stays.
    V->Format();
    // The first two arguments become the area size, 700 by 900, which is independent of the 400 by
    // 300 control size checked below.
    V->UpdateScrollBars(700, 900, true, false);
    TRodoVudaRVData* d = D();
    EXPECT_EQ(d->GetLeftMargin(), 7);
    EXPECT_EQ(d->GetRightMargin(), 8);
    EXPECT_EQ(d->GetTopMargin(), 9);
    EXPECT_EQ(d->GetBottomMargin(), 10);
    EXPECT_EQ(d->GetMinTextWidth(), 11);
    EXPECT_EQ(d->GetMaxTextWidth(), 12);
    EXPECT_EQ(d->GetMaxLength(), 13);
    EXPECT_FALSE(d->GetWordWrap());
    EXPECT_EQ(d->GetNormalCursor(), 5);
    EXPECT_EQ(d->GetCPEventKind(), cpeWhenVisible);
    EXPECT_EQ(d->GetWidth(), 400);
    EXPECT_EQ(d->GetHeight(), 300);
    EXPECT_EQ(d->GetAreaWidth(), 700);
    EXPECT_EQ(d->GetAreaHeight(), 900);
    // For a root document the full height is the control's area height, the 900 passed above, not
    // the formatted height of the text.
    EXPECT_EQ(d->GetFullDocumentHeight(), 900);
    EXPECT_EQ(d->GetVSmallStep(), 1);
    EXPECT_EQ(d->GetRVStyle(), Style.get());
    EXPECT_EQ(d->GetParentControl(), V.get());
    // Pointers are compared, not contents: the document hands out the control's own style sheet,
    // background and canvas, so a change made through either side is seen by both.
    EXPECT_EQ(d->GetBackground(), V->BackgroundProperties());
    EXPECT_EQ(d->GetCanvas(), Screen.Canvas());
    EXPECT_TRUE(d->CanLoadLayout());
    EXPECT_FALSE(d->CanResizeItems());
    EXPECT_EQ(d->GetDragDropCaretInfo(), nullptr);
    EXPECT_EQ(d->GetScaleRodoVudaInterface(), nullptr);
}

TEST_F(RootData, OptionsAndFlagsAreTheControls) {
    TRVOptions o{rvoSingleClick};
    // Writing through the document must land in the control, and the flags below are checked in
    // the other direction too.
    D()->SetOptions(o);
    EXPECT_EQ(V->Options(), o);
    TRVFlags f{rvflRoot, rvflTrim};
    D()->SetFlags(f);
    EXPECT_EQ(V->Flags, f);
    // The flag is changed on the control directly, behind the document's back; a copy of the flags
    // kept in the document would miss it.
    V->Flags.Include(rvflPrinting);
    EXPECT_TRUE(D()->GetFlags().Contains(rvflPrinting));
}

TEST_F(RootData, ColourZeroFallsBackToTheStyleSheet) {
    Style->SetColor(0xFF102030);
    // This needs the control's own colour to be still 0, so it comes before the SetColor call. The
    // order of choice is the control's colour if it is not 0, then the style sheet's, then 0.
    EXPECT_EQ(D()->GetColor(), 0xFF102030u);
    V->SetColor(0xFFABCDEF);
    EXPECT_EQ(D()->GetColor(), 0xFFABCDEFu);
    V->SetColor(0);
    // With no style sheet there is nothing to fall back on, and GetColor must answer 0 rather than
    // read through the null style.
    V->SetStyle(nullptr);
    EXPECT_EQ(D()->GetColor(), 0u);
}

// Without rvflRoot the data answers as a plain formatted document for the root-only questions;
// the "always" answers still come from the control.
TEST_F(RootData, WithoutTheRootFlagRootOnlyAnswersAreInherited) {
    // An area height of 900 is set so that the two sources of GetFullDocumentHeight can be told
    // apart once the flag is gone.
    V->UpdateScrollBars(400, 900, true, false);
    // These checks show that the answers exist while the flag is set, so the nulls and the empty
    // text further down are caused by removing it.
    ASSERT_NE(D()->GetRootProperties(), nullptr);
    ASSERT_NE(D()->GetRootEvents(), nullptr);
    EXPECT_EQ(D()->GetNoteText(), u"?");
    EXPECT_NE(D()->GetDocObjects(), nullptr);
    V->Flags.Exclude(rvflRoot);
    EXPECT_FALSE(D()->IsRoot());
    EXPECT_EQ(D()->GetRootProperties(), nullptr);
    EXPECT_EQ(D()->GetRootEvents(), nullptr);
    EXPECT_EQ(D()->GetNoteText(), u"");
    EXPECT_EQ(D()->GetDocObjects(), nullptr);
    // Passing true asks for the list to be created if absent; without the root flag even that
    // gives null, so callers must be ready for null from the creating form.
    EXPECT_EQ(D()->GetSeqList(true), nullptr);
    EXPECT_EQ(D()->GetMarkers(true), nullptr);
    EXPECT_EQ(D()->GetPrintFieldList(true), nullptr);
    EXPECT_EQ(D()->GetDocParameters(true), nullptr);
    // The answer is now the document's own DocumentHeight field instead of the area height of the
    // control.
    EXPECT_EQ(D()->GetFullDocumentHeight(), D()->DocumentHeight);
    // "Always" answers.
    EXPECT_EQ(D()->GetRVStyle(), Style.get());
    EXPECT_EQ(D()->GetLeftMargin(), 5);
    EXPECT_EQ(D()->GetOptions(), V->Options());
    // The flag is put back so that the control is torn down as a root again.
    V->Flags.Include(rvflRoot);
}

// One row: the alignment, the document height and the expected empty space above the document.
struct TExtraOffsCase {
    TRVTextLayout VAlign;
    TRVCoord DocHeight;
    TRVCoord Extra;
};

// The control is 300 high.
TEST_F(RootData, ShortDocumentsAreAlignedByVAlignNeverAboveTheTop) {
    // The free space is 300 minus the document height. For a height of 100 it is 200, so centring
    // gives 200 / 2 = 100 and bottom alignment gives 200. For a height of 500 it would be -200,
    // which must become 0, or the start of the document would lie above the top and be out of
    // reach.
    const TExtraOffsCase cases[] = {
        {tlTop, 100, 0},    {tlCenter, 100, 100}, {tlBottom, 100, 200},
        {tlCenter, 300, 0}, {tlBottom, 500, 0},   {tlCenter, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.VAlign)) + " " + std::to_string(c.DocHeight));
        V->SetVAlign(c.VAlign);
        // The height is written straight into the field, so no text has to be formatted to get an
        // exact value.
        D()->DocumentHeight = c.DocHeight;
        EXPECT_EQ(D()->GetRVDataExtraVOffs(), c.Extra);
        // The extra space is subtracted from the scroll position, so the offset can be negative:
        // at scroll position 0 a centred document of height 100 has an offset of -100.
        EXPECT_EQ(D()->GetVOffs(), V->VScrollPos() - c.Extra);
    }
}

TEST_F(RootData, ScrollingFollowsTheControlUnlessNoScroll) {
    V->Format();
    // The area is larger than the control in both directions, which leaves room for the scroll
    // positions used below.
    V->UpdateScrollBars(1000, 2000, true, false);
    D()->ScrollTo(120.4f, true);
    // Fractional positions are rounded to the nearest whole one: 120.4 becomes 120 here and 30.6
    // becomes 31 below, where cutting off the fraction would give 30.
    EXPECT_EQ(V->VScrollPos(), 120);
    EXPECT_EQ(D()->GetVOffs(), 120);
    D()->ScrollTo(80, false);
    EXPECT_EQ(V->VScrollPos(), 80);
    D()->HScrollTo(30.6f);
    EXPECT_EQ(V->HScrollPos(), 31);
    EXPECT_EQ(D()->GetHOffs(), 31);
    // The state blocks both directions. The requests are dropped, not kept for later, and the
    // positions stay at 80 and 31.
    D()->State.Include(rvstNoScroll);
    D()->ScrollTo(500, true);
    D()->HScrollTo(100);
    EXPECT_EQ(V->VScrollPos(), 80);
    EXPECT_EQ(V->HScrollPos(), 31);
    D()->State.Exclude(rvstNoScroll);
    // The area follows the size the document asks for.
    D()->SetDocumentAreaSize(640, 480, true, true);
    EXPECT_EQ(V->AreaWidth(), 640);
    EXPECT_EQ(V->AreaHeight(), 480);
    // The two flags choose which dimension is applied: with false for the width, the 10 is ignored
    // and 640 stays, while the height changes to 700.
    D()->SetDocumentAreaSize(10, 700, false, true);
    EXPECT_EQ(V->AreaWidth(), 640);
    EXPECT_EQ(V->AreaHeight(), 700);
}

TEST_F(RootData, MouseAndClickEventsReachTheControlOnlyWhenAssigned) {
    // The handlers below capture locals such as this log by reference. The locals end with the
    // test body, while V belongs to the fixture and would outlive them, hence the explicit reset
    // at the end.
    std::vector<std::string> log;
    TRodoVudaRVData* d = D();
    // Nothing assigned: nothing raised, nothing reported.
    d->DoRVMouseMove(3);
    d->DoRVDblClick(u"w", 1);
    EXPECT_FALSE(d->IsAssignedRVMouseUp());
    EXPECT_FALSE(d->IsAssignedRVMouseDown());
    EXPECT_FALSE(d->IsAssignedRVRightClick());
    EXPECT_FALSE(d->IsAssignedJump());
    EXPECT_FALSE(d->IsAssignedRVDblClick());
    EXPECT_FALSE(d->IsAssignedCheckpointVisible());
    TTestViewer* v = V.get();
    V->OnRVMouseMove = [&](rtl::TObject* s, Integer id) {
        EXPECT_EQ(s, v);
        log.push_back("move " + std::to_string(id));
    };
    V->OnRVMouseDown = [&](TCustomRodoVuda* s, fmx::TMouseButton b, fmx::TShiftState, Integer item, float x, float y) {
        EXPECT_EQ(s, v);
        log.push_back("down " + std::to_string(b) + " " + std::to_string(item) + " " + std::to_string(int(x)) + "," +
                      std::to_string(int(y)));
    };
    V->OnRVMouseUp = [&](TCustomRodoVuda*, fmx::TMouseButton, fmx::TShiftState, Integer item, float, float) {
        log.push_back("up " + std::to_string(item));
    };
    V->OnRVRightClick = [&](TCustomRodoVuda*, const TRVUnicodeString& w, Integer st, float x, float) {
        log.push_back("right " + rtl::ToUTF8(w) + " " + std::to_string(st) + " " + std::to_string(int(x)));
    };
    V->OnRVDblClick = [&](TCustomRodoVuda*, const TRVUnicodeString& w, Integer st) {
        log.push_back("dbl " + rtl::ToUTF8(w) + " " + std::to_string(st));
    };
    V->OnCheckpointVisible = [&](TCustomRodoVuda*, TCheckpointData cp) {
        log.push_back(std::string("cp ") + (cp ? "set" : "nil"));
    };
    // An empty handler is enough, because IsAssignedJump asks whether a handler is set and this
    // test raises no jump.
    V->OnJump = [&](rtl::TObject*, Integer) {};
    EXPECT_TRUE(d->IsAssignedRVMouseUp());
    EXPECT_TRUE(d->IsAssignedRVMouseDown());
    EXPECT_TRUE(d->IsAssignedRVRightClick());
    EXPECT_TRUE(d->IsAssignedJump());
    EXPECT_TRUE(d->IsAssignedRVDblClick());
    EXPECT_TRUE(d->IsAssignedCheckpointVisible());
    d->DoRVMouseMove(3);
    d->DoRVMouseDown(fmx::mbLeft, {}, 4, 10, 20);
    d->DoRVMouseUp(fmx::mbLeft, {}, 5, 0, 0);
    d->DoRVRightClick(u"word", 2, 7, 8);
    d->DoRVDblClick(u"w", 1);
    // A null checkpoint is still reported, so a handler must accept null; here it is logged as "cp
    // nil".
    d->DoCheckpointVisible(nullptr);
    // The whole log is compared, so this checks the arguments, the order and that each call raised
    // its event once. The two calls made before the handlers were assigned must have left nothing
    // behind.
    EXPECT_EQ(log, (std::vector<std::string>{"move 3", "down 0 4 10,20", "up 5", "right word 2 7", "dbl w 1",
                       "cp nil"}));
    V.reset();  // before the handlers' captures go
}

TEST_F(RootData, ItemCursorItemActionAndAddStyleGoToTheControlForTheRootOnly) {
    V->AddNLW(u"abc", 0, 0);
    int cursorCalls = 0, actions = 0, styles = 0;
    V->OnGetItemCursor = [&](TCustomRodoVuda*, TCustomRVData* rv, Integer item, TCursor& c) {
        ++cursorCalls;
        EXPECT_EQ(rv, D());
        EXPECT_EQ(item, 0);
        // The cursor is passed by reference, so the handler's value travels back to the caller of
        // DoGetItemCursor.
        c = 7;
    };
    V->OnItemAction = [&](TCustomRodoVuda*, TRVItemAction a, TCustomRVItemInfo*, TRVUnicodeString& t, TCustomRVData*) {
        if (a != rviaTextModifying) return;  // the items are destroyed with the control at the end
        ++actions;
        t = u"changed";
    };
    V->OnAddStyle = [&](TCustomRodoVuda*, TCustomRVInfo*) { ++styles; };
    TCursor c = 0;
    D()->DoGetItemCursor(D(), 0, c);
    EXPECT_EQ(c, 7);
    TRVUnicodeString text = u"abc";
    D()->ItemAction(rviaTextModifying, D()->GetItem(0), text, D());
    EXPECT_EQ(text, u"changed");
    D()->AfterAddStyle(nullptr);
    EXPECT_EQ(std::make_tuple(cursorCalls, actions, styles), std::make_tuple(1, 1, 1));
    // The handlers stay assigned, so if the counts below do not move, it is the missing flag that
    // stops the events.
    V->Flags.Exclude(rvflRoot);
    c = 0;
    D()->DoGetItemCursor(D(), 0, c);
    // The text is already "changed" from the first half, so it could not reveal a second call; the
    // unchanged action count does.
    D()->ItemAction(rviaTextModifying, D()->GetItem(0), text, D());
    D()->AfterAddStyle(nullptr);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(std::make_tuple(cursorCalls, actions, styles), std::make_tuple(1, 1, 1));
    V->Flags.Include(rvflRoot);
    V.reset();  // before the handlers' captures go
}

TEST_F(RootData, ControlActionShowsTheDocumentInTheStyleSheetFirst) {
    fmx::TControl ctrl;
    fmx::TControl* seen = nullptr;
    rtl::TPersistent* styleDoc = nullptr;
    // Unassigned: the style sheet is not touched.
    D()->ControlAction2(D(), rvcaAfterRVFLoad, 3, &ctrl);
    // The document is placed in the style sheet only after the handler is found to be assigned, so
    // a call nobody listens to has no side effect.
    EXPECT_EQ(Style->RVData, nullptr);
    V->OnControlAction = [&](TCustomRodoVuda*, TRVControlAction a, Integer item, fmx::TControl*& c) {
        EXPECT_EQ(a, rvcaAfterRVFLoad);
        EXPECT_EQ(item, 3);
        seen = c;
        // The value is read inside the event because what matters is what a handler sees at that
        // moment: it can reach the document through the style sheet.
        styleDoc = Style->RVData;
    };
    D()->ControlAction2(D(), rvcaAfterRVFLoad, 3, &ctrl);
    EXPECT_EQ(seen, &ctrl);
    EXPECT_EQ(styleDoc, D());
    V.reset();  // before the handlers' captures go
}

TEST_F(RootData, SelectEventRespectsTheLock) {
    int selects = 0;
    V->OnSelect = [&](rtl::TObject* s) {
        EXPECT_EQ(s, V.get());
        ++selects;
    };
    D()->DoSelect();
    EXPECT_EQ(selects, 1);
    // The lock is a count, not a switch: after two locks, one unlock still leaves the event
    // blocked, as the second DoSelect below shows.
    D()->GetRootEvents()->LockOnSelect();
    D()->GetRootEvents()->LockOnSelect();
    D()->DoSelect();
    D()->GetRootEvents()->UnlockOnSelect();
    D()->DoSelect();
    EXPECT_EQ(selects, 1);
    D()->GetRootEvents()->UnlockOnSelect();
    D()->DoSelect();
    // Selections made under the lock are lost rather than replayed: four calls to DoSelect give
    // two events, the first and the last.
    EXPECT_EQ(selects, 2);
    V.reset();  // before the handlers' captures go
}

TEST_F(RootData, ItemHintFallsBackToTheUpperDocumentsHint) {
    V->AddNLW(u"a", 0, 0);
    V->AddNLW(u"b", 0, 0);
    D()->GetItem(0)->Hint = u"own";
    EXPECT_EQ(D()->GetItemHint(D(), 0, u"upper"), u"own");
    EXPECT_EQ(D()->GetItemHint(D(), 1, u"upper"), u"upper");
    // An index of -1 means no item, and it must give the upper hint without trying to read an
    // item.
    EXPECT_EQ(D()->GetItemHint(D(), -1, u"upper"), u"upper");
    V->OnItemHint = [](TCustomRodoVuda*, TCustomRVData*, Integer item, TRVUnicodeString& h) {
        if (item == 1) h = u"from event";
        // Item 0 has the hint "own", yet clearing the text here makes the result "upper". The
        // fallback therefore looks at what the event leaves behind, and a handler cannot suppress
        // the upper hint by returning an empty text.
        if (item == 0) h.clear();
    };
    EXPECT_EQ(D()->GetItemHint(D(), 1, u"upper"), u"from event");
    EXPECT_EQ(D()->GetItemHint(D(), 0, u"upper"), u"upper");
    D()->SetControlHint(u"shown");
    EXPECT_EQ(V->Hint(), u"shown");
}

// The jump goes to the control as message 1039 carrying a TRVJumpMessageData; it is delivered
// after the caller returns. (The control's own handler is replaced here to see the record.)
TEST_F(RootData, JumpIsPostedToTheControlAndDeliveredLater) {
    fmxRVMessagesInitialization();
    ASSERT_NE(RVMessagingSystem(), nullptr);
    // A control made while the queue exists registers its handlers (and removes them when freed).
    V = std::make_unique<TTestViewer>();
    // The control's own handlers are removed first, so that the one registered next is what
    // receives the posted message.
    RVMessagingSystem()->UnRegister(V.get());
    std::vector<std::string> got;
    RVMessagingSystem()->RegisterMessageHandler(V.get(), RVMSG_POSTEDEVENT, [&](TRVMessage& M) {
        // The record is taken over by a unique_ptr, so the handler that receives the message is
        // also the one that frees it.
        std::unique_ptr<TRVJumpMessageData> data = RVMessageData<TRVJumpMessageData>(M);
        ASSERT_NE(data, nullptr);
        got.push_back(std::to_string(int(data->Event)) + " " + std::to_string(data->id));
    });
    D()->DoJump(5);
    EXPECT_TRUE(got.empty());  // not inside the caller
    EXPECT_TRUE(rvtest::PumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{std::to_string(int(rvetJump)) + " 5"});
    // A control freed before delivery gets nothing (its handlers and messages go with it).
    D()->DoJump(6);
    V.reset();
    // The condition is never true, so the event loop runs until the limit of 100 and a message
    // that was wrongly kept would have time to arrive.
    rvtest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(got.size(), 1u);
    // The queue is closed last, after the control that registered with it is gone.
    fmxRVMessagesFinalization();
}

TEST_F(RootData, ClearRunsTheClearHandlersOfARootControlOnly) {
    int cleared = 0;
    rtl::TComponent listener;
    // The listener serves as the key of the registration: the same pointer is passed to
    // UnRegisterClearHandler at the end.
    V->RegisterClearHandler(&listener, [&](rtl::TObject*) { ++cleared; });
    V->AddNLW(u"x", 0, 0);
    D()->Clear();
    EXPECT_EQ(D()->ItemCount(), 0);
    EXPECT_EQ(cleared, 1);
    V->Flags.Exclude(rvflRoot);
    D()->Clear();
    EXPECT_EQ(cleared, 1);
    V->Flags.Include(rvflRoot);
    // The control outlives the locals of this test, so the handler, which refers to cleared, must
    // be removed before they go.
    V->UnRegisterClearHandler(&listener);
}

TEST_F(RootData, SaveHandlersRunBeforeSavingForTheRoot) {
    int saved = 0;
    rtl::TComponent listener;
    V->RegisterSaveHandler(&listener, [&](rtl::TObject*) { ++saved; });
    // The handlers are registered with the control but run from the document, and no saving has to
    // follow for them to be called.
    D()->DoBeforeSaving();
    EXPECT_EQ(saved, 1);
    V->UnRegisterSaveHandler(&listener);
}

TEST_F(RootData, ListsAreCreatedOnRequestAndDestroyed) {
    TRodoVudaRVData* d = D();
    // In these getters false only looks and may give null, while true creates the list when it is
    // absent. After creation both forms return the same pointer until the matching Destroy call,
    // which makes pointers held by callers invalid.
    EXPECT_EQ(d->GetSeqList(false), nullptr);
    TRVSeqList* seq = d->GetSeqList(true);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(d->GetSeqList(false), seq);
    d->DestroySeqList();
    EXPECT_EQ(d->GetSeqList(false), nullptr);

    EXPECT_EQ(d->GetMarkers(false), nullptr);
    TRVMarkerList* markers = d->GetMarkers(true);
    ASSERT_NE(markers, nullptr);
    // The root's list is the start of the chain, so it has no previous list.
    EXPECT_EQ(markers->PrevMarkerList, nullptr);
    EXPECT_EQ(d->GetMarkers(true), markers);
    d->DestroyMarkers();
    EXPECT_EQ(d->GetMarkers(false), nullptr);

    EXPECT_EQ(d->GetPrintFieldList(false), nullptr);
    rtl::TList* fields = d->GetPrintFieldList(true);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(d->GetPrintFieldList(true), fields);
    d->DestroyPrintFieldList();
    EXPECT_EQ(d->GetPrintFieldList(false), nullptr);
    // Left alive for the destructor.
    d->GetSeqList(true);
    d->GetMarkers(true);
    d->GetPrintFieldList(true);
}

TEST_F(RootData, DocumentParametersAreCreatedOnRequest) {
    EXPECT_EQ(D()->GetDocParameters(false), nullptr);
    TRVDocParameters* p = D()->GetDocParameters(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(D()->GetDocParameters(false), p);
    // The parameters created through the document belong to the control's state, so the control
    // reports them as assigned as well.
    EXPECT_TRUE(V->DocParametersAssigned());
}

TEST_F(RootData, HeadersAndFootersGoToTheRootProperties) {
    TTestViewer header;
    // One document may fill two roles at once: it becomes the normal header here and the footer of
    // even pages in the next line.
    D()->SetHeader(header.RVData.get(), rvhftNormal);
    D()->SetFooter(header.RVData.get(), rvhftEvenPages);
    EXPECT_EQ(V->HeaderRVData(), header.RVData.get());
    EXPECT_EQ(V->EvenPagesFooterRVData(), header.RVData.get());
    TRVStringList* docs = D()->GetRootProperties()->GetExtraDocuments();
    ASSERT_NE(docs, nullptr);
    // Each role has its own name in the list: the normal header is found under "header" and the
    // even-page footer under "footerr".
    EXPECT_GE(docs->IndexOf(u"header"), 0);
    EXPECT_GE(docs->IndexOf(u"footerr"), 0);
    // Passing null clears the role and removes its entry from the same list object. Both roles are
    // cleared because the header viewer is a local that is destroyed before V, which would
    // otherwise keep pointers to its document.
    D()->SetHeader(nullptr, rvhftNormal);
    D()->SetFooter(nullptr, rvhftEvenPages);
    EXPECT_EQ(docs->IndexOf(u"header"), -1);
}

// Each InitStyleMappings is paired with a DoneStyleMappings; the data lives until the outermost
// load ends.
TEST_F(RootData, RVFReadDataLivesUntilTheOutermostLoadEnds) {
    TRVDataRootProperties* props = D()->GetRootProperties();
    Style->SetUnits(rvstuTwips);
    // The calls nest by count: this one creates the data (1), the next returns the same object
    // (2), the first Done leaves it alive (1) and the second frees it (0). After that, outer must
    // not be used.
    TRVFGlobalReadData* outer = D()->InitStyleMappings();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Units, rvstuPixels);  // without rvstRVFUsesUnits
    EXPECT_EQ(D()->InitStyleMappings(), outer);
    D()->DoneStyleMappings();
    EXPECT_EQ(props->RVFReadData.get(), outer);
    D()->DoneStyleMappings();
    EXPECT_EQ(props->RVFReadData, nullptr);
    // An unpaired Done does nothing.
    D()->DoneStyleMappings();
    EXPECT_EQ(props->RVFReadData, nullptr);
    D()->SetRVFUseUnits(true);
    EXPECT_TRUE(D()->State.Contains(rvstRVFUsesUnits));
    // The units are settled when the data is created, so the flag has to be set before the
    // outermost InitStyleMappings. The style sheet has been in twips throughout; only with the
    // flag does the read data take that over.
    EXPECT_EQ(D()->InitStyleMappings()->Units, rvstuTwips);
    D()->DoneStyleMappings();
    D()->SetRVFUseUnits(false);
    EXPECT_FALSE(D()->State.Contains(rvstRVFUsesUnits));
}

TEST_F(RootData, DragStartsAtHalfTheSystemDragRectangleRoundedUp) {
    // The click point is the origin from which the distances are measured, so it must be set
    // before CanStartDragging is asked.
    D()->SetClickCoords(100, 50);
    struct TCase {
        TRVCoord X, Y;
        bool Starts;
    } cases[] = {
        {100, 50, false}, {101, 50, false}, {101.9f, 51.9f, false}, {102, 50, true},
        {98, 50, true},   {100, 52, true},  {100, 48, true},        {99, 49, false},
    };
    // The threshold in these cases is 2, reached inclusively and in either direction: 102 and 98
    // both start a drag. Each axis is judged separately: at 101.9, 51.9 the straight distance is
    // about 2.7, yet neither axis reaches 2, so no drag starts.
    for (const auto& c : cases) EXPECT_EQ(D()->CanStartDragging(c.X, c.Y), c.Starts) << c.X << "," << c.Y;
    EXPECT_TRUE(D()->IsDragAllowed());
    // The option is added to the existing ones, so the change of the answer comes from this option
    // alone.
    V->SetOptions(V->Options() + TRVOptions{rvoDisallowDrag});
    EXPECT_FALSE(D()->IsDragAllowed());
}

TEST_F(RootData, AnimationIsAllowedUnlessDisabled) {
    V->SetAnimationMode(rvaniManualStart);
    // Manual start still counts as allowed; it is the disabled mode that makes the answer false.
    EXPECT_TRUE(D()->AllowAnimation());
    V->SetAnimationMode(rvaniDisabled);
    EXPECT_FALSE(D()->AllowAnimation());
}

TEST_F(RootData, FontCacheIsKeptForAPassOrMadeForTheCaller) {
    std::unique_ptr<TRVFMXCanvas> canvas = D()->InitCanvasForFormatting(Screen.Canvas());
    ASSERT_NE(canvas, nullptr);
    // Nothing kept: a new cache that the asking document owns.
    TRVFontInfoCache* own = D()->GetFontInfoCache(true, canvas.get(), D());
    ASSERT_NE(own, nullptr);
    // A cache made for a caller is not stored in the document, so that caller has to release it
    // with DestroyFontInfoCache.
    EXPECT_EQ(D()->KeptFontInfoCache(), nullptr);
    EXPECT_EQ(own->Owner(), D());
    // The pointer is passed by reference and set to null, so the caller's variable cannot be left
    // pointing at the freed cache.
    D()->DestroyFontInfoCache(own);
    EXPECT_EQ(own, nullptr);
    // Kept: the same cache for every request until it is released.
    D()->CreateFontInfoCache(true, canvas.get());
    TRVFontInfoCache* kept = D()->KeptFontInfoCache();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->CanUseCustomPPI());  // the control has rvflCanUseCustomPPI
    EXPECT_EQ(D()->GetFontInfoCache(true, canvas.get(), D()), kept);
    // Creating again replaces it.
    D()->CreateFontInfoCache(true, canvas.get());
    // The pointer is fetched again because the cache it named before has been replaced.
    kept = D()->KeptFontInfoCache();
    TRVFontInfoCache* c = D()->GetFontInfoCache(true, canvas.get(), D());
    EXPECT_EQ(c, kept);
    // Releasing the kept cache through a caller's variable also ends the keeping: both that
    // variable and the document's pointer become null. The local kept is not updated and must not
    // be used from here on.
    D()->DestroyFontInfoCache(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(D()->KeptFontInfoCache(), nullptr);
    // A cache left kept is freed with the document (the sanitizer checks it).
    D()->CreateFontInfoCache(true, canvas.get());
    D()->DoneCanvasForFormatting(canvas);
    V->SetTempCanvas(nullptr);
    V.reset();
}

TEST_F(RootData, UnassigningTheChosenDocumentIsNotReentered) {
    // Re-entry while unassigning is ignored; the state is removed afterwards.
    D()->State.Include(rvstUnAssigningChosen);
    // The state set by hand imitates a call made from inside an unassignment that is still
    // running. The call must return before it changes anything, which shows in the style change
    // state staying absent.
    D()->UnassignChosenRVData(D());
    EXPECT_FALSE(D()->State.Contains(rvstForceStyleChangeEvent));
    // The state would also block the real call that follows, so it is taken away first.
    D()->State.Exclude(rvstUnAssigningChosen);
    D()->UnassignChosenRVData(D());
    // A call that goes through leaves this state behind, whereas the guard against re-entry is
    // removed again before it returns.
    EXPECT_TRUE(D()->State.Contains(rvstForceStyleChangeEvent));
    EXPECT_FALSE(D()->State.Contains(rvstUnAssigningChosen));
    EXPECT_EQ(D()->GetChosenRVData(), nullptr);
    EXPECT_EQ(D()->GetChosenItem(), nullptr);
    EXPECT_EQ(D()->GetInplaceEditor(), nullptr);
}

TEST(RootDataEditor, StyleDeletionReachesAViewerUsedAsInplaceEditor) {
    TTestViewer outer, inner;
    outer.Data()->AfterDeleteStyles(nullptr);
    // With no in-place editor the deletion stays in the outer document, and its own counter is now
    // 1.
    EXPECT_EQ(inner.Data()->StyleDeletions, 0);
    outer.Data()->Editor = &inner;
    outer.Data()->AfterDeleteStyles(nullptr);
    // The outer document counts both calls, while the inner one counts just the call made after it
    // became the editor.
    EXPECT_EQ(outer.Data()->StyleDeletions, 2);
    EXPECT_EQ(inner.Data()->StyleDeletions, 1);
    // An in-place editor that is no viewer control is not told.
    rtl::TObject other;
    // The editor is held as a general object, so its type must be checked before the deletion is
    // passed on; a plain object is skipped and the inner count stays at 1.
    outer.Data()->Editor = &other;
    outer.Data()->AfterDeleteStyles(nullptr);
    EXPECT_EQ(inner.Data()->StyleDeletions, 1);
}

}  // namespace
