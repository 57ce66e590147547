// The viewer control's input: mouse, keys, focus and scrolling notifications of the framework,
// the deferred events posted to the control (message 1039), the built-in context menu, the
// auto-scroll timer that keeps selecting while the pointer is outside, and triple clicks.
#include <chrono>
#include <cstdlib>

#include "layout/fmxRVEditRootProps.h"
#include "foundation/fmxRVFuncs.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRVSelectionHandles.h"
#include "layout/fmxRodoVuda.h"

namespace {

// A left press no later than this after a double-click press is a triple click.
constexpr int64_t TripleClickTime = 500;
// The auto-scroll step beyond this distance outside the control, and within it.
constexpr float AutoScrollFarDistance = 20;
// These are added to the scroll position at each timer tick. At the 100 ms interval the far step
// moves about 100 units a second and the near step about 10.
constexpr Integer AutoScrollFarStep = 10, AutoScrollNearStep = 1;
// Documents chosen inside documents (table cells inside cells) nest no deeper than tables do;
// the bound only guards against a cycle.
constexpr int MaxChosenDepth = 1000;

// The step for a point coordinate V of a client extent Size.
Integer AutoScrollStep(float V, float Size) {
    // The far limits are tested first because a far point also passes the near test. With Size
    // 300: -25 gives -10, -5 gives -1, 0 to 300 give 0, 310 gives 1 and 325 gives 10.
    if (V < -AutoScrollFarDistance) return -AutoScrollFarStep;
    if (V < 0) return -AutoScrollNearStep;
    if (V > Size + AutoScrollFarDistance) return AutoScrollFarStep;
    if (V > Size) return AutoScrollNearStep;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- helpers

Cardinal TCustomRodoVuda::GetTickCount() {
    using namespace std::chrono;
    // The steady clock does not follow changes of the system time, so such a change cannot stretch
    // or shorten the triple-click interval. Only differences between two values mean anything.
    return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TCustomRVFormattedData* TCustomRodoVuda::InnermostChosenRVData() {
    // Walks from the root document down the chain of chosen documents, such as a table cell and a
    // cell inside it. The result is the root itself when nothing is chosen, and null only when
    // there is no root document.
    TCustomRVFormattedData* data = RVData.get();
    for (int i = 0; data && i < MaxChosenDepth; ++i) {
        auto* chosen = dynamic_cast<TCustomRVFormattedData*>(data->GetChosenRVData());
        if (!chosen || chosen == data) break;
        data = chosen;
    }
    return data;
}

// ---------------------------------------------------------------- mouse

void TCustomRodoVuda::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    // Without a style sheet or a document only the framework's part runs, with the coordinates as
    // they came.
    if (!FStyle || !RVData) {
        TRVScroller::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (Button == fmx::mbLeft) {
        const Cardinal now = GetTickCount();
        // FDblClickTime is 0 unless the last left press was a double-click press. After one at
        // 1000 ms, a press at 1400 is a triple click, and one at 1600 is an ordinary press.
        if (FDblClickTime != 0 && std::llabs(int64_t(now) - int64_t(FDblClickTime)) <= TripleClickTime) {
            auto data = std::make_unique<TRVTripleClickMessageData>();
            data->Event = rvetTripleClick;
            // The triple click is not handled here but posted; ProcessPostedEvent later passes it
            // to the document's TripleClick. The press itself goes no further, so the document
            // gets no MouseDown for it.
            RVPostMessage(this, RVMSG_POSTEDEVENT, 0, std::move(data), false);
            // Forgetting the time keeps a quick fourth press from counting as another triple
            // click.
            FDblClickTime = 0;
            return;
        }
        // An ordinary left press clears the time, so the third press has to follow the double
        // click directly.
        FDblClickTime = Shift.Contains(fmx::ssDouble) ? now : 0;
    }
    // Presses belong to the document-drawn selection handles while they exist.
    if (RVData->GetSelectionHandles()) return;
    // KeyDown takes this state off again before it starts tab navigation.
    if (!InplaceEditor()) RVData->State.Include(rvstDoNotTab);
    const bool touch = Shift.Contains(fmx::ssTouch);
    // The touch state lives in the outermost document and is set or cleared by each press that
    // gets this far, so it describes the latest one.
    TCustomRVData* absRoot = RVData->GetAbsoluteRootData();
    if (touch) NoteTouchInput();
    if (touch)
        absRoot->State.Include(rvstTouchMouseDown);
    else
        absRoot->State.Exclude(rvstTouchMouseDown);
    // From here on the scroller and the document get document coordinates. x and y are copies; X
    // and Y stay in client coordinates.
    TRVCoord x = X, y = Y;
    RVData->AdjustFromClientCoordinates(x, y);
    TRVScroller::MouseDown(Button, Shift, x, y);
    if (touch) {
        // This is the nested document chosen before this press, since the root document handles
        // the press only further down. Its control gets the focus first.
        TCustomRVFormattedData* inner = InnermostChosenRVData();
        if (inner && inner != RVData.get())
            if (auto* control = dynamic_cast<fmx::TControl*>(inner->GetParentControl())) control->SetFocus();
    }
    RVData->MouseDown(Button, Shift, x, y);
    // Only a mouse drag scrolls by timer, not a touch. The ticks scroll nothing while both deltas
    // are 0; MouseMove sets them and MouseUp stops the timer.
    if (Button == fmx::mbLeft && !touch) ActivateScrollTimer(false);
}

void TCustomRodoVuda::MouseMove(fmx::TShiftState Shift, float X, float Y) {
    TRVCoord x = X, y = Y;
    if (!FStyle || !RVData) {
        if (RVData) RVData->AdjustFromClientCoordinates(x, y);
        TRVScroller::MouseMove(Shift, x, y);
        return;
    }
    // While a selection handle is dragged, the moves belong to the handle, here and in MouseUp.
    if (TRVSelectionHandles* handles = RVData->GetSelectionHandles(); handles && handles->Dragging()) return;
    // The steps compare the pointer with the client size, so they must be computed from X and Y
    // before the conversion to document coordinates.
    VScrollDelta = AutoScrollStep(Y, ClientHeight());
    HScrollDelta = AutoScrollStep(X, ClientWidth());
    RVData->AdjustFromClientCoordinates(x, y);
    // While the caret follows the mouse the scroller does not see the moves, but the document
    // still does.
    if (!RVData->GetAbsoluteRootData()->State.Contains(rvstCaretFollowsMouse)) TRVScroller::MouseMove(Shift, x, y);
    RVData->MouseMove(Shift, x, y);
}

void TCustomRodoVuda::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    if (!RVData) {
        TRVScroller::MouseUp(Button, Shift, X, Y);
        return;
    }
    if (TRVSelectionHandles* handles = RVData->GetSelectionHandles(); handles && handles->Dragging()) return;
    TCustomRVData* absRoot = RVData->GetAbsoluteRootData();
    TRVCoord x = X, y = Y;
    try {
        RVData->AdjustFromClientCoordinates(x, y);
        TRVScroller::MouseUp(Button, Shift, x, y);
        if (FStyle) {
            // The timer stops before the document handles the release, so no later tick extends a
            // finished selection.
            if (Button == fmx::mbLeft) DeactivateScrollTimer();
            RVData->MouseUp(Button, Shift, x, y);
        }
    } catch (...) {
        // The state must go on the error path too: left set, it would keep later moves from the
        // scroller.
        absRoot->State.Exclude(rvstCaretFollowsMouse);
        throw;
    }
    absRoot->State.Exclude(rvstCaretFollowsMouse);
    // X and Y are passed rather than x and y, because ShowPopupMenu works in the control's own
    // coordinates.
    if (FStyle && Button == fmx::mbRight) ShowPopupMenu(X, Y);
}

void TCustomRodoVuda::DoMouseLeave() {
    // Replaces the framework's handling: OnMouseLeave is not raised.
    if (!RVData) return;
    // ShowPopupMenu sets this flag while it opens a menu.
    if (!RVData->GetAbsoluteRootData()->GetFlags().Contains(rvflIgnoreMouseLeave)) RVData->MouseLeave();
}

void TCustomRodoVuda::DblClick() {
    TRVScroller::DblClick();
    if (RVData) RVData->DblClick();
}

void TCustomRodoVuda::AniMouseDown(bool Touch, float X, float Y) {
    TCustomRVFormattedData* inner = InnermostChosenRVData();
    // While a selection is being made the drag belongs to it; letting the scroller in would move
    // the content at the same time.
    if (inner && inner->State.Contains(rvstMakingSelection)) return;
    TRVScroller::AniMouseDown(Touch, X, Y);
}

void TCustomRodoVuda::AniMouseMove(bool Touch, float X, float Y) {
    TCustomRVFormattedData* inner = InnermostChosenRVData();
    // Tested again for each move, because the selection may begin only after the press was passed
    // on.
    if (inner && inner->State.Contains(rvstMakingSelection)) return;
    TRVScroller::AniMouseMove(Touch, X, Y);
}

void TCustomRodoVuda::GenerateMouseMove() {
    // After scrolling, other content lies under a pointer that has not moved, so a move is made up
    // from the pointer's real position. The left button is reported while a selection is in
    // progress, so that the document goes on extending it.
    fmx::TShiftState shift;
    TCustomRVFormattedData* inner = InnermostChosenRVData();
    if (inner && inner->State.Contains(rvstMakingSelection)) shift.Include(fmx::ssLeft);
    const fmx::TPointF p = ScreenToLocal(RVGetMousePos());
    constexpr float eps = 0.001f;
    // Outside the client area no move is made up, so the auto-scroll steps of the last real move
    // stay in force. For a width of 200, X may run from just above -0.001 to just below 199.999.
    if (p.X > -eps && p.X < ClientWidth() - eps && p.Y > -eps && p.Y < ClientHeight() - eps) MouseMove(shift, p.X, p.Y);
}

// ---------------------------------------------------------------- keys and focus

void TCustomRodoVuda::KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) {
    // The framework's handling raises OnKeyDown before the scroller's keys.
    if (OnKeyDown) OnKeyDown(this, Key, KeyChar, Shift);
    TRVScroller::KeyDown(Key, KeyChar, Shift);
    ProcessCopyShortcut(Key, Shift);
    // A Key of 0 means that the key was used up, for example by ProcessCopyShortcut, and nothing
    // further may act on it.
    if (Key == 0 || !RVData) return;
    const TRVTabNavigationType nav = TabNavigation();
    const bool ctrl = Shift.Contains(fmx::ssCtrl);
    // Plain Tab navigates under rvtnTab and Ctrl+Tab under rvtnCtrlTab; neither does with Alt
    // held. Shift is handed on to DoTabNavigation.
    if (nav != rvtnNone && Key == fmx::vkTab && !Shift.Contains(fmx::ssAlt) &&
        ((ctrl && nav == rvtnCtrlTab) || (!ctrl && nav == rvtnTab))) {
        RVData->State.Exclude(rvstDoNotTab);
        RVData->DoTabNavigation(Shift.Contains(fmx::ssShift), this);
    }
    if (Key == fmx::vkReturn) RVData->ExecuteFocused();
    // The smart popup button's shortcut is checked last.
    ProcessSmartPopupShortcut(Key, Shift);
}

void TCustomRodoVuda::ProcessCopyShortcut(Word& Key, fmx::TShiftState Shift) {
    if (!RVIsCopyShortcut(Shift, Key)) return;
    CopyDef();
    // The shortcut counts as used even when CopyDef had nothing to copy.
    Key = 0;
}

void TCustomRodoVuda::DoEnter() {
    TRVScroller::DoEnter();
    if (FStyle) Repaint();
}

void TCustomRodoVuda::DoExit() {
    TRVScroller::DoExit();
    if (FStyle) Repaint();
}

// ---------------------------------------------------------------- context menu

void TCustomRodoVuda::CreateInternalPopupMenu() {
    FInternalPopupMenu = std::make_unique<fmx::TPopupMenu>();
    // IsPopupMenuItemEnabled looks for the name "copy" to tie this item to the selection; the two
    // strings must stay equal.
    FInternalPopupMenu->AddItem(u"Copy", u"copy", [this](rtl::TObject*) { CopyDef(); });
    FInternalPopupMenu->AddItem(u"Select All", u"selectall", [this](rtl::TObject*) {
        SelectAll();
        Repaint();
    });
}

void TCustomRodoVuda::UpdatePopupMenu() {
    if (!FInternalPopupMenu) return;
    for (Integer i = 0; i < FInternalPopupMenu->ItemsCount(); ++i) {
        fmx::TMenuItem* item = FInternalPopupMenu->Items(i);
        // Items without a click handler keep their state. This runs each time before the built-in
        // menu opens, since the selection may have changed since the last time.
        if (item->OnClick) item->SetEnabled(IsPopupMenuItemEnabled(item));
    }
}

bool TCustomRodoVuda::IsPopupMenuItemEnabled(fmx::TMenuItem* Item) {
    if (Item && Item->StyleName() == u"copy") return SelectionExists();
    return true;
}

void TCustomRodoVuda::ShowPopupMenu(float AX, float AY) {
    TCustomRodoVuda* root = nullptr;
    // For a control nested in another one this finds the outermost control, whose flags
    // DoMouseLeave reads through the absolute root document. A document without such a parent
    // control falls back to this one.
    if (RVData) root = dynamic_cast<TCustomRodoVuda*>(RVData->GetAbsoluteRootData()->GetParentControl());
    if (!root) root = this;
    // The menu takes the pointer: the document must not treat that as the mouse leaving it.
    root->Flags.Include(rvflIgnoreMouseLeave);
    auto restore = [&] { root->Flags.Exclude(rvflIgnoreMouseLeave); };
    try {
        // With this flag set no menu is opened here.
        if (!root->Flags.Contains(rvflStandardWMContextPopup)) {
            fmx::TPointF p{AX, AY};
            // The position is adjusted in local coordinates, so this has to come before
            // LocalToScreen.
            AdjustPopupMenuPosition(p);
            p = LocalToScreen(p);
            fmx::TPopupMenu* menu = nullptr;
            // The nearest menu wins: the control's own, then that of its parents going outwards.
            // The built-in menu is used only when none of them has one.
            for (fmx::TControl* c = this; c && !menu; c = c->Parent()) menu = c->PopupMenu();
            if (!menu && FInternalPopupMenu) {
                UpdatePopupMenu();
                if (Parent()) {
                    // The built-in menu is attached to the topmost control of the parent chain,
                    // found by climbing until there is no parent.
                    fmx::TControl* form = Parent();
                    while (form->Parent()) form = form->Parent();
                    FInternalPopupMenu->SetParent(form);
                }
                menu = FInternalPopupMenu.get();
            }
            if (menu) {
                menu->SetPopupComponent(this);
                menu->Popup(p.X, p.Y);
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// ---------------------------------------------------------------- auto-scroll

void TCustomRodoVuda::ActivateScrollTimer(bool Slow) {
    // A running timer is left as it is, so a call with another Slow value does not change its
    // interval.
    if (ScrollTimerActive) return;
    if (!FScrollTimer) {
        FScrollTimer = std::make_unique<fmx::TTimer>();
        FScrollTimer->SetOnTimer([this](rtl::TObject* Sender) { ScrollTimerTick(Sender); });
    }
    FScrollTimer->SetInterval(Slow ? 300 : 100);
    FScrollTimer->SetEnabled(true);
    ScrollTimerActive = true;
}

void TCustomRodoVuda::DeactivateScrollTimer() {
    if (!ScrollTimerActive) return;
    // The timer is destroyed, not just disabled; the next activation makes a new one.
    FScrollTimer.reset();
    ScrollTimerActive = false;
}

void TCustomRodoVuda::ScrollTimerTick(rtl::TObject* Sender) {
    (void)Sender;
    // The deltas are those of the last MouseMove, so scrolling goes on while the pointer rests
    // outside the control.
    if (VScrollDelta != 0) SetVScrollPos(VScrollPos() + float(VScrollDelta));
    if (HScrollDelta != 0) SetHScrollPos(HScrollPos() + float(HScrollDelta));
    // After a scroll the document is told, so that it can follow although no mouse event came.
    // With both deltas 0 nothing has moved and it is left alone.
    if ((VScrollDelta != 0 || HScrollDelta != 0) && RVData) RVData->OnTimerScroll();
}

// ---------------------------------------------------------------- after scrolling

void TCustomRodoVuda::DoVScrolled() {
    // Scrolling during formatting, full or partial, is ignored altogether, the scroller's own part
    // included.
    if (RVData && (RVData->State.Contains(rvstFormatting) || RVData->State.Contains(rvstFormattingPart))) return;
    TRVScroller::DoVScrolled();
    if (!RVData) return;
    // The root's handlers run first, then the made-up mouse move, then the document's own work;
    // the refresh comes last and so shows the result of them all.
    if (TRVDataRootEvents* events = RVData->GetRootEvents()) events->ExecuteAfterVScroll();
    GenerateMouseMove();
    RVData->AfterVScroll();
    RefreshWithInplace(false);
}

void TCustomRodoVuda::DoHScrolled() {
    // The same rules and order as in DoVScrolled, for the horizontal position.
    if (RVData && (RVData->State.Contains(rvstFormatting) || RVData->State.Contains(rvstFormattingPart))) return;
    TRVScroller::DoHScrolled();
    if (!RVData) return;
    if (TRVDataRootEvents* events = RVData->GetRootEvents()) events->ExecuteAfterHScroll();
    GenerateMouseMove();
    RVData->AfterHScroll();
    RefreshWithInplace(false);
}

// ---------------------------------------------------------------- posted events

void TCustomRodoVuda::ProcessPostedEvent(TRVMessageData* Data) {
    // Each record is read as the class its poster makes for the event; a record of another
    // class is dropped rather than read as what it is not.
    if (!Data || !RVData) return;
    // Clicks, double and triple clicks and the end of a drag need no more than Event itself; the
    // others also need the fields of their record. An Event not listed here does nothing.
    switch (Data->Event) {
        case rvetRVDblClick:
            if (auto* d = dynamic_cast<TRVDblClickMessageData*>(Data)) RVData->DoRVDblClick(d->ClickedWord, d->StyleNo);
            break;
        case rvetJump:
            // A jump goes straight to the control's OnJump and not through the document, so
            // without a handler it has no effect.
            if (auto* d = dynamic_cast<TRVJumpMessageData*>(Data); d && OnJump) OnJump(this, d->id);
            break;
        case rvetRVMouseUp:
            if (auto* d = dynamic_cast<TRVMouseUpDownMessageData*>(Data))
                RVData->DoRVMouseUp(d->Button, d->Shift, d->ItemNo, d->X, d->Y);
            break;
        case rvetRVMouseDown:
            if (auto* d = dynamic_cast<TRVMouseUpDownMessageData*>(Data))
                RVData->DoRVMouseDown(d->Button, d->Shift, d->ItemNo, d->X, d->Y);
            break;
        case rvetClick: Click(); break;
        case rvetDblClick: DblClick(); break;
        case rvetTripleClick: RVData->TripleClick(); break;
        case rvetMouseMove:
            if (auto* d = dynamic_cast<TRVMouseMoveMessageData*>(Data)) MouseMove(d->Shift, d->X, d->Y);
            break;
        case rvetDragDrop:
            if (auto* d = dynamic_cast<TRVDNDMessageData*>(Data)) DragDrop(d->Data, {d->X, d->Y});
            break;
        case rvetEndDrag: DragEnd(); break;
        case rvetTap: break;
        case rvetLongTap:
            if (auto* d = dynamic_cast<TRVGestureMessageData*>(Data)) DoLongTap(d->Pt);
            break;
    }
}
