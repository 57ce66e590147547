// Mouse input and selecting in the formatted document: pressing, moving and releasing a button,
// double and triple clicks, the mouse leaving the control, hover over hypertext and
// highlightable text, the cursor, the start of dragging the selection, mouse capture by an item
// and the resize feedback an item draws while it is resized.
//
// Selecting by mouse runs from a left press (rvstMakingSelection) to the release. The anchor is
// FSelStartNo/FSelStartOffs, the active end FSelEndNo/FSelEndOffs. In rvsmWord and rvsmParagraph
// modes FSelectingInfo keeps the start word and the end word while the mouse moves:
//   - the press inside a word selects characters while the mouse stays in that word;
//   - once the mouse leaves it, the anchor moves to the far bound of the start word and the end
//     snaps to the bound of the word under the mouse that lies away from the start;
//   - coming back into the start word returns to characters from the press point (free mode);
//   - the end stops snapping inside its word once it turns back towards the start.
// In rvsmParagraph mode a selection becomes whole paragraphs once it spans more than one. A
// press in the line-selection margin selects whole lines.
//
// State bits that belong to the control live in the absolute root document: the caret that
// follows the mouse, a pending drag of the selection, hypertext numbers rebuilt since the last
// move, and a long tap.
#include <algorithm>
#include <memory>

#include "fmx/Cursor.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVCtrlData.h"
#include "layout/fmxRVScroll.h"
#include "style/fmxRVStyle.h"

namespace {

// The message that asks the control to start dragging its selection (no parameters).
constexpr Cardinal RVMSG_DRAGSELECTION = 1040;

// The absolute root document (the document itself when it is the root).
TCustomRVData* AbsRoot(TCustomRVFormattedData* D) {
    TCustomRVData* root = D->GetAbsoluteRootData();
    return root ? root : D;
}

// The root as a formatted document (the document itself when the root is not one).
TCustomRVFormattedData* AbsRootFormatted(TCustomRVFormattedData* D) {
    TCustomRVFormattedData* root = D->GetAbsoluteRootFormattedData();
    return root ? root : D;
}

// The chosen sub-document as a formatted document; null when none is chosen.
TCustomRVFormattedData* ChosenSubDocument(TCustomRVFormattedData* D) {
    TCustomRVData* chosen = D->GetChosenRVData();
    if (!chosen) return nullptr;
    auto* f = dynamic_cast<TCustomRVFormattedData*>(chosen->GetRVData());
    if (!f) f = dynamic_cast<TCustomRVFormattedData*>(chosen);
    return f == D ? nullptr : f;
}

bool ValidDrawItem(TCustomRVFormattedData* D, Integer DrawItemNo) {
    return DrawItemNo >= 0 && D->DrawItems && DrawItemNo < D->DrawItems->Count();
}

// The item of a valid draw item.
TCustomRVItemInfo* ItemOfDrawItem(TCustomRVFormattedData* D, Integer DrawItemNo) {
    return D->GetItem(D->DrawItems->Get(DrawItemNo)->ItemNo);
}

// The text style of a text item (null for a non-text item or a number outside the sheet).
TFontInfo* TextStyleOfItem(TCustomRVFormattedData* D, TCustomRVItemInfo* Item) {
    TRVStyle* style = D->GetRVStyle();
    if (!style || Item->StyleNo < 0) return nullptr;
    const Integer n = D->GetActualStyle(Item);
    return n >= 0 && n < style->TextStyles()->Count() ? style->TextStyles()->GetItem(n) : nullptr;
}

Integer ShiftToInt(fmx::TShiftState Shift) { return static_cast<Integer>(Shift.ToMask()); }

// The four selection fields, to tell whether a step changed the selection.
struct TSelFields {
    Integer StartNo, StartOffs, EndNo, EndOffs;
    explicit TSelFields(const TCustomRVFormattedData* D)
        : StartNo(D->FSelStartNo), StartOffs(D->FSelStartOffs), EndNo(D->FSelEndNo), EndOffs(D->FSelEndOffs) {}
    bool Differ(const TCustomRVFormattedData* D) const {
        return StartNo != D->FSelStartNo || StartOffs != D->FSelStartOffs || EndNo != D->FSelEndNo ||
               EndOffs != D->FSelEndOffs;
    }
};

// Holds the OnSelect lock of the root events for a scope.
class TSelectLock {
public:
    explicit TSelectLock(TCustomRVFormattedData* AData) : D(AData) { D->LockSelectionEvents(); }
    ~TSelectLock() { D->UnlockSelectionEvents(); }
    TSelectLock(const TSelectLock&) = delete;
    TSelectLock& operator=(const TSelectLock&) = delete;

private:
    TCustomRVFormattedData* D;
};

// The text of a text draw item (its characters only).
TRVUnicodeString DrawItemText(TCustomRVFormattedData* D, Integer DrawItemNo) {
    const TRVDrawLineInfo* d = D->DrawItems->Get(DrawItemNo);
    const TRVUnicodeString& s = D->GetItemTextW(d->ItemNo);
    const Integer start = std::clamp<Integer>(d->Offs - 1, 0, static_cast<Integer>(s.size()));
    const Integer len = std::clamp<Integer>(d->TextLength, 0, static_cast<Integer>(s.size()) - start);
    return s.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

// Compares draw-item positions: negative, 0 or positive.
Integer ComparePos(Integer No1, Integer Offs1, Integer No2, Integer Offs2) {
    if (No1 != No2) return No1 < No2 ? -1 : 1;
    if (Offs1 != Offs2) return Offs1 < Offs2 ? -1 : 1;
    return 0;
}

}  // namespace

// ================================================================ word-wise selecting state

void TRVSelectingInfo::InitE(TRVSelectingState ASWordState) {
    DrawItemENo = DrawItemSNo;
    DrawItemEOffs = DrawItemSOffs;
    DrawItemEWordOffs1 = DrawItemSWordOffs1;
    DrawItemEWordOffs2 = DrawItemSWordOffs2;
    if (ASWordState == rvsesParaMode) {
        SWordState = rvsesParaMode;
        EWordState = rvsesParaMode;
    } else {
        SWordState = ASWordState;
        EWordState = rvsesInWord;
    }
}

bool TRVSelectingInfo::IsInSWord(Integer DINo, Integer DIOffs) const {
    return DINo == DrawItemSNo && DIOffs >= DrawItemSWordOffs1 && DIOffs <= DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsAboveSWord(Integer DINo, Integer DIOffs) const {
    return DINo < DrawItemSNo || (DINo == DrawItemSNo && DIOffs < DrawItemSWordOffs1);
}

bool TRVSelectingInfo::IsBelowSWord(Integer DINo, Integer DIOffs) const {
    return DINo > DrawItemSNo || (DINo == DrawItemSNo && DIOffs > DrawItemSWordOffs2);
}

bool TRVSelectingInfo::AreWordsEqual() const {
    return DrawItemENo == DrawItemSNo && DrawItemEWordOffs1 == DrawItemSWordOffs1 &&
           DrawItemEWordOffs2 == DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsEWord(Integer DINo, Integer WordOffs1, Integer WordOffs2) const {
    return DINo == DrawItemENo && WordOffs1 == DrawItemEWordOffs1 && WordOffs2 == DrawItemEWordOffs2;
}

bool TRVSelectingInfo::IsEFreeStateNeeded(Integer DINo, Integer DIOffs) const {
    const Integer c = ComparePos(DINo, DIOffs, DrawItemENo, DrawItemEOffs);
    return (IsAboveSWord(DINo, DIOffs) && c > 0) || (IsBelowSWord(DINo, DIOffs) && c < 0);
}

// ================================================================ words in draw items

bool TCustomRVFormattedData::IsInsideWord(Integer DrawItemNo, Integer DrawItemOffs) {
    if (!ValidDrawItem(this, DrawItemNo) || ItemOfDrawItem(this, DrawItemNo)->StyleNo < 0) return false;
    if (DrawItemOffs <= GetOffsBeforeDrawItem(DrawItemNo) || DrawItemOffs >= GetOffsAfterDrawItem(DrawItemNo))
        return false;
    const TRVUnicodeString s = DrawItemText(this, DrawItemNo);
    if (DrawItemOffs > static_cast<Integer>(s.size())) return false;
    return !IsDelimiterAt(s, DrawItemOffs - 1) && !IsDelimiterAt(s, DrawItemOffs);
}

void TCustomRVFormattedData::GetWordBoundsInDrawItem(Integer DrawItemNo, Integer DrawItemOffs, Integer& WordStart,
    Integer& WordEnd) {
    WordStart = DrawItemOffs;
    WordEnd = DrawItemOffs;
    if (!ValidDrawItem(this, DrawItemNo) || ItemOfDrawItem(this, DrawItemNo)->StyleNo < 0) return;
    const TRVUnicodeString s = DrawItemText(this, DrawItemNo);
    const Integer len = static_cast<Integer>(s.size());
    WordStart = std::clamp<Integer>(DrawItemOffs - 1, 1, std::max<Integer>(len, 1));
    while (WordStart >= 2 && !IsDelimiterAt(s, WordStart - 1)) --WordStart;
    WordEnd = std::clamp<Integer>(DrawItemOffs, 1, len + 1);
    while (WordEnd <= len && !IsDelimiterAt(s, WordEnd)) ++WordEnd;
}

// ================================================================ the point under the mouse

bool TCustomRVFormattedData::IsAboveLineSelectMargin(TRVCoord X, TRVCoord Y) {
    RotateCoordsFromScreenToDoc(X, Y, false, false);
    TRVStyle* style = GetRVStyle();
    auto toPixels = [&](Integer Margin) {
        return style ? style->StandardPixelsToPixels(Margin, GetPixelsPerInch())
                     : static_cast<TRVCoord>(Margin);
    };
    if (GetBiDiMode() == rvbdRightToLeft) return X > DocumentWidth - toPixels(GetRightMargin());
    return X < toPixels(GetLeftMargin());
}

void TCustomRVFormattedData::UpdateDrawItemUnderMouse(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs) {
    if (FCaptureMouseItem) return;
    X += HOffs;
    Y += VOffs;
    RotateCoordsFromScreenToDoc(X, Y, false, false);
    if (ValidDrawItem(this, LastDIMovedAbove)) {
        const TRVDrawLineInfo* d = DrawItems->Get(LastDIMovedAbove);
        const TRVCoord above = d->GetExtraSpaceAbove();
        if (RVPointInBounds(X, Y, d->Left, GetTransformedDItemTop(LastDIMovedAbove) - above, d->Width,
                d->Height + above))
            return;
    }
    LastDIMovedAbove = IsLineOrderReversed() ? FindDrawItemAtPointReversed(X, Y) : FindDrawItemAtPoint(X, Y);
}

// ================================================================ the cursor and dragging hooks

void TCustomRVFormattedData::SetCursor(TCursor Cursor) {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) {
        root->SetCursor(Cursor);
        return;
    }
    if (FControlCursor == Cursor) return;
    FControlCursor = Cursor;
    // The control that shows the document shows the pointer (its own property, not the viewer's
    // normal cursor of the same name).
    if (auto* control = dynamic_cast<fmx::TControl*>(GetParentControl())) control->fmx::TControl::SetCursor(Cursor);
}

void TCustomRVFormattedData::SetClickCoords(TRVCoord X, TRVCoord Y) {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    if (!root) return;
    RotateCoordsFromDocToScreen(X, Y, rvtrbAbsRoot);
    root->SetClickCoords(X, Y);
}

bool TCustomRVFormattedData::CanStartDragging(TRVCoord X, TRVCoord Y) {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    if (!root) return false;
    RotateCoordsFromDocToScreen(X, Y, rvtrbAbsRoot);
    return root->CanStartDragging(X, Y);
}

bool TCustomRVFormattedData::IsDragAllowed() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->IsDragAllowed() : false;
}

void TCustomRVFormattedData::GetMouseClientCoords(rtl::TObject* Control, TRVCoord& X, TRVCoord& Y) {
    // This system has no scaled view: the platform pointer, converted by the control.
    const fmx::TPointF p = fmx::GetCursorPos();
    X = 0;
    Y = 0;
    if (auto* rv = dynamic_cast<TCustomRVControl*>(Control)) {
        const fmx::TPointF c = rv->ScreenToClient(p);
        X = c.X;
        Y = c.Y;
    } else if (auto* ctrl = dynamic_cast<fmx::TControl*>(Control)) {
        const fmx::TPointF c = ctrl->ScreenToLocal(p);
        X = c.X;
        Y = c.Y;
    }
}

// ================================================================ mouse capture

void TCustomRVFormattedData::SetMouseCapture(TCustomRVItemInfo* Item, TRVCoord& Left, TRVCoord& Top) {
    Left = 0;
    Top = 0;
    if (!(ValidDrawItem(this, LastDIMovedAbove) && ItemOfDrawItem(this, LastDIMovedAbove) == Item)) {
        Integer first = -1;
        const Integer itemNo = Item ? GetItemNo(Item) : -1;
        if (itemNo >= 0) Item2FirstDrawItem(itemNo, first);
        LastDIMovedAbove = first;
    }
    if (ValidDrawItem(this, LastDIMovedAbove)) {
        Left = DrawItems->Get(LastDIMovedAbove)->Left;
        Top = GetTransformedDItemTop(LastDIMovedAbove);
    }
    FCaptureMouseItem = Item;
}

void TCustomRVFormattedData::ReleaseMouseCapture(TCustomRVItemInfo* Item) {
    if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
}

void TCustomRVFormattedData::DestroyItem(TCustomRVItemInfo* Item, bool Clearing) {
    if (Item) {
        if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
        if (FActiveItem == Item) FActiveItem = nullptr;
        if (LastRaisedCP && LastRaisedCP == Item->Checkpoint) LastRaisedCP = nullptr;
        // Feedback installed by the item (a table whose rule is dragged) must not outlive it.
        if (UsingThisXorDrawing(Item)) UnAssignXorDrawing(nullptr, Item);
    }
    TCustomRVData::DestroyItem(Item, Clearing);
}

// ================================================================ resize feedback

void TCustomRVFormattedData::XorDrawing(TRVFMXCanvas* RVCanvas) {
    if (!FXORDrawing || !RVCanvas) return;
    TRVStoreDocTransform saved;
    PrepareTransform(RVCanvas, saved, 0, 0, rvtrbAbsRoot, -1);
    try {
        FXORDrawing(this, fmx::TShiftState(), MouseX, MouseY, RVCanvas, false);
    } catch (...) {
        RestoreTransform(RVCanvas, saved);
        throw;
    }
    RestoreTransform(RVCanvas, saved);
    XorImageDrawn = !XorImageDrawn;
}

void TCustomRVFormattedData::DoXorDrawing(TRVFMXCanvas* RVCanvas) {
    // Without a callback nothing is drawn (and no canvas is prepared for nothing).
    if (!FXORDrawing) return;
    if (RVCanvas) {
        XorDrawing(RVCanvas);
        return;
    }
    fmx::TCanvas* canvas = GetCanvas();
    if (!canvas) return;
    std::unique_ptr<TRVFMXCanvas> rv = InitCanvasForFormatting(canvas);
    if (!rv) return;
    try {
        XorDrawing(rv.get());
    } catch (...) {
        DoneCanvasForFormatting(rv);
        throw;
    }
    DoneCanvasForFormatting(rv);
}

void TCustomRVFormattedData::XorDrawingEx(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas) {
    X += GetHOffs();
    Y += GetVOffs();
    RotateCoordsFromScreenToDoc(X, Y, false, false);
    MouseX = X;
    MouseY = Y;
    DoXorDrawing(RVCanvas);
}

bool TCustomRVFormattedData::ClearXorDrawing(TRVFMXCanvas* RVCanvas) {
    const bool drawn = XorImageDrawn;
    if (drawn) DoXorDrawing(RVCanvas);
    // Drawn feedback that could not be erased (no callback or canvas any more) is gone with
    // the next repaint; it is not drawn as far as this document knows.
    XorImageDrawn = false;
    return drawn;
}

void TCustomRVFormattedData::AssignXorDrawing(TRVFMXCanvas* RVCanvas, TRVXorDrawingEvent Event, const void* Token) {
    ClearXorDrawing(RVCanvas);
    FXORDrawing = std::move(Event);
    FXORDrawingToken = FXORDrawing ? Token : nullptr;
}

bool TCustomRVFormattedData::UsingThisXorDrawing(const void* Token) const {
    return static_cast<bool>(FXORDrawing) && FXORDrawingToken == Token;
}

void TCustomRVFormattedData::UnAssignXorDrawing(TRVFMXCanvas* RVCanvas, const void* Token) {
    if (!UsingThisXorDrawing(Token)) return;
    auto* control = dynamic_cast<fmx::TControl*>(AbsRoot(this)->GetParentControl());
    if (!(control && control->Destroying())) ClearXorDrawing(RVCanvas);
    XorImageDrawn = false;
    FXORDrawing = nullptr;
    FXORDrawingToken = nullptr;
}

bool TCustomRVFormattedData::CancelResize() {
    if (!FCaptureMouseItem || !FXORDrawing) return false;
    UnAssignXorDrawing(nullptr, FXORDrawingToken);
    ReleaseMouseCapture(FCaptureMouseItem);
    SetCursor(GetNormalCursor());
    return true;
}

// ================================================================ selecting by mouse

bool TCustomRVFormattedData::AdjustSelectionByMouse(TRVCoord X, TRVCoord Y) {
    const TSelFields before(this);
    Integer no = -1, offs = -1;
    FindDrawItemForSel(X, Y, no, offs, false, false, false, false);
    if (!FSelectingInfo) {
        FSelEndNo = no;
        FSelEndOffs = offs;
        return before.Differ(this);
    }
    TRVSelectingInfo& si = *FSelectingInfo;
    if (si.SWordState == rvsesParaMode) {
        si.DrawItemENo = no;
        si.DrawItemEOffs = offs;
        FSelStartNo = si.DrawItemSNo;
        FSelStartOffs = si.DrawItemSOffs;
        FSelEndNo = no;
        FSelEndOffs = offs;
        ExpandSelectionToParagraph(true);
        return before.Differ(this);
    }
    if (no < 0) {
        FSelEndNo = no;
        FSelEndOffs = offs;
        return before.Differ(this);
    }
    // The start word: snapping begins once the mouse has left it.
    bool snap = false;
    switch (si.SWordState) {
        case rvsesInWord:
            if (si.IsAboveSWord(no, offs)) {
                si.SWordState = rvsesOutsideWord;
                FSelStartOffs = si.DrawItemSWordOffs2;
                snap = true;
            } else if (si.IsBelowSWord(no, offs)) {
                si.SWordState = rvsesOutsideWord;
                FSelStartOffs = si.DrawItemSWordOffs1;
                snap = true;
            }
            break;
        case rvsesOutsideWord:
            if (si.IsInSWord(no, offs)) {
                FSelStartOffs = si.DrawItemSOffs;
                si.SWordState = rvsesFreeMode;
            } else {
                snap = true;
            }
            break;
        default:
            snap = true;
            break;
    }
    // The end word.
    if (snap) {
        if (IsInsideWord(no, offs)) {
            Integer w1 = offs, w2 = offs;
            GetWordBoundsInDrawItem(no, offs, w1, w2);
            if (si.IsEWord(no, w1, w2)) {
                if (si.EWordState == rvsesFreeMode) {
                    snap = false;
                } else if (si.IsEFreeStateNeeded(no, offs)) {
                    si.EWordState = rvsesFreeMode;
                    snap = false;
                } else {
                    si.DrawItemEOffs = offs;
                }
            } else {
                si.EWordState = rvsesInWord;
                si.DrawItemENo = no;
                si.DrawItemEWordOffs1 = w1;
                si.DrawItemEWordOffs2 = w2;
                si.DrawItemEOffs = offs;
            }
            if (snap) {
                if (si.IsAboveSWord(no, offs))
                    offs = w1;
                else if (si.IsBelowSWord(no, offs))
                    offs = w2;
            }
        } else {
            si.EWordState = rvsesInWord;
            si.DrawItemEWordOffs1 = -1;
            si.DrawItemEWordOffs2 = -1;
        }
    }
    FSelEndNo = no;
    FSelEndOffs = offs;
    return before.Differ(this);
}

bool TCustomRVFormattedData::AdjustLineSelectionByMouse(TRVCoord X, TRVCoord Y) {
    const TSelFields before(this);
    Integer no = -1, offs = -1;
    FindDrawItemForSel(X, Y, no, offs, false, false, false, false);
    // A point beside every draw item (an empty document) leaves the lines as they are.
    if (no >= 0) {
        FSelEndNo = no;
        FSelEndOffs = offs;
        ExpandSelectionToLines(false);
        TRVStyle* style = GetRVStyle();
        if (style && style->SelectionMode() == rvsmParagraph) ExpandSelectionToParagraph(true);
    }
    return before.Differ(this);
}

namespace {

// Clamps the client point into the visible area unless the root says the coordinates are
// always correct.
void ClampToVisible(TCustomRVFormattedData* D, TRVCoord& X, TRVCoord& Y) {
    if (AbsRoot(D)->GetFlags().Contains(rvflMouseXYAlwaysCorrect)) return;
    Y = std::clamp<TRVCoord>(Y, 0, std::max<TRVCoord>(D->GetHeight(), 0));
    X = std::clamp<TRVCoord>(X, 0, std::max<TRVCoord>(D->GetWidth(), 0));
}

// The steps of the mouse operations that are not part of the document's interface.
struct TMouseSteps {
    TCustomRVFormattedData* D;

    // Extends a mouse selection in progress to the client point (X, Y).
    void ExtendSelection(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs) {
        if (AbsRoot(D)->State.Contains(rvstLongTap) || !D->State.Contains(rvstMakingSelection)) return;
        const TSelFields before(D);
        ClampToVisible(D, X, Y);
        const TRVCoord px = X + HOffs, py = Y + VOffs;
        if (D->State.Contains(rvstLineSelection)) {
            if (D->AdjustLineSelectionByMouse(px, py)) {
                D->ExpandSelectionToLines(false);
                if (before.Differ(D)) {
                    D->DoOnSelection(false);
                    D->Refresh();
                }
            }
        } else if (D->AdjustSelectionByMouse(px, py) && before.Differ(D)) {
            D->DoOnSelection(true);
            D->Invalidate();
        }
    }

    // Places a caret at the client point (KeepIfInside: unless the point lies in the
    // selection, bounds included).
    void CollapseAt(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs, bool KeepIfInside) {
        Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
        D->GetSelBounds(s, e, sOffs, eOffs, true);
        Integer no = -1, offs = -1;
        D->FindDrawItemForSel(X + HOffs, Y + VOffs, no, offs, false, false, false, false);
        if (KeepIfInside || no == -1) {
            const bool inside = s >= 0 && e >= 0 && no >= 0 && ComparePos(s, sOffs, no, offs) <= 0 &&
                                ComparePos(no, offs, e, eOffs) <= 0;
            if (inside) return;
        }
        if (no < 0) offs = 0;
        D->FSelStartNo = no;
        D->FSelStartOffs = offs;
        D->FSelEndNo = no;
        D->FSelEndOffs = offs;
        D->AdjustMouseUpSelection();
        D->DoOnSelection(true);
        if (D->SelectionExists(false, false)) D->ChooseMe();
        D->DoSelect();
        D->Refresh();
    }

    // A caret at the item position under the client point (the caret that follows the mouse).
    void CaretFollows(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs) {
        Integer no = -1, offs = -1;
        D->FindDrawItemForSel(X + HOffs, Y + VOffs, no, offs, false, false, false, false);
        if (no < 0) return;
        Integer itemNo = -1, itemOffs = 0;
        D->DrawItem2Item(no, offs, itemNo, itemOffs);
        if (itemNo < 0) return;
        D->SetSelectionBounds(itemNo, itemOffs, itemNo, itemOffs);
    }

    // The control hint for "no item", when item hints are shown.
    void HintForNoItem() {
        if (!D->GetOptions().Contains(rvoShowItemHints)) return;
        D->SetControlHint(D->GetItemHint(D, -1, TRVUnicodeString()));
    }

    // The document point of the client point, and that point relative to draw item DrawItemNo.
    void RelativePoint(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs, Integer DrawItemNo, TRVCoord& RX,
        TRVCoord& RY) {
        RX = X + HOffs;
        RY = Y + VOffs;
        D->RotateCoordsFromScreenToDoc(RX, RY, false, false);
        RX -= D->DrawItems->Get(DrawItemNo)->Left;
        RY -= D->GetTransformedDItemTop(DrawItemNo);
    }

    // Whether the old highlight range is a hypertext highlight.
    bool HighlightIsJump(TRVStyle* Style) {
        const Integer first = D->LastJumpDIMovedAboveFirst;
        return ValidDrawItem(D, first) && ItemOfDrawItem(D, first)->GetBoolValueEx(rvbpJump, Style);
    }

    // Hypertext hover for draw item DItem (the previous one PItem); whether a cursor was set.
    bool JumpHover(Integer DItem, Integer PItem, bool Force) {
        if (!AbsRoot(D)->GetFlags().Contains(rvflUseJumps)) {
            if (Force) D->ClearJumps(true);
            return false;
        }
        TRVStyle* style = D->GetRVStyle();
        TCustomRVItemInfo* item = ValidDrawItem(D, DItem) ? ItemOfDrawItem(D, DItem) : nullptr;
        const bool jump = item && item->GetBoolValueEx(rvbpJump, style);
        bool cursorSet = false;
        if (jump) {
            TCursor cursor = crHandPoint;
            if (item->StyleNo < 0) {
                cursor = item->GetHypertextCursor(style);
            } else if (TFontInfo* fi = TextStyleOfItem(D, item)) {
                cursor = fi->JumpCursor();
            }
            D->SetCursor(cursor);
            cursorSet = true;
        }
        if (DItem == PItem && !Force) return cursorSet;
        if (ValidDrawItem(D, PItem) &&
            (!item || D->DrawItems->Get(PItem)->ItemNo != D->DrawItems->Get(DItem)->ItemNo))
            ItemOfDrawItem(D, PItem)->MouseLeave();
        if (jump)
            D->DoRVMouseMove(item->JumpID + D->FirstJumpNo());
        else if (HighlightIsJump(style))
            D->DoRVMouseMove(-1);
        D->InvalidateHighlightedJump();
        if (jump) {
            D->LastJumpDIMovedAboveFirst = DItem;
            D->LastJumpDIMovedAboveLast = DItem;
            D->ExtendHoverJumpRange();
            D->State.Include(rvstDrawHover);
            D->InvalidateHighlightedJump();
        } else {
            D->LastJumpDIMovedAboveFirst = -1;
            D->LastJumpDIMovedAboveLast = -1;
            D->State.Exclude(rvstDrawHover);
        }
        return cursorSet;
    }

    // Highlightable-text hover; never sets a cursor.
    void HighlightHover(Integer DItem, Integer PItem, bool Force) {
        if (ValidDrawItem(D, DItem)) {
            TCustomRVItemInfo* item = ItemOfDrawItem(D, DItem);
            TFontInfo* fi = TextStyleOfItem(D, item);
            if (!(fi && fi->Options().Contains(rvteHighlightable))) DItem = -1;
        } else {
            DItem = -1;
        }
        if (DItem == PItem && !Force) return;
        D->InvalidateHighlightedJump();
        D->LastJumpDIMovedAboveFirst = DItem;
        D->LastJumpDIMovedAboveLast = DItem;
        if (DItem >= 0) {
            D->State.Include(rvstDrawHover);
            D->InvalidateHighlightedJump();
        } else {
            D->State.Exclude(rvstDrawHover);
        }
    }

    bool Hover(Integer DItem, Integer PItem, bool Force) {
        if (JumpHover(DItem, PItem, Force)) return true;
        HighlightHover(DItem, PItem, Force);
        return false;
    }

    // Follows the draw item under the mouse (with hover, or without while an item captures the
    // mouse); whether a cursor was set.
    bool TrackItem(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs, bool WithHover,
        bool Force) {
        const Integer prev = D->LastDIMovedAbove;
        D->UpdateDrawItemUnderMouse(X, Y, HOffs, VOffs);
        const Integer cur = D->LastDIMovedAbove;
        if (!ValidDrawItem(D, cur)) {
            if (WithHover) Hover(-1, prev, Force);
            if (!D->State.Contains(rvstMakingSelection)) HintForNoItem();
            return false;
        }
        const Integer itemNo = D->DrawItems->Get(cur)->ItemNo;
        TCustomRVItemInfo* item = D->GetItem(itemNo);
        TRVCoord rx = 0, ry = 0;
        RelativePoint(X, Y, HOffs, VOffs, cur, rx, ry);
        if (WithHover && Hover(cur, prev, Force)) {
            item->MouseMove(ShiftToInt(Shift), rx, ry, itemNo, D);
            return true;
        }
        if (item->MouseMove(ShiftToInt(Shift), rx, ry, itemNo, D)) return true;
        if (!Shift.Contains(fmx::ssShift) && D->IsDragAllowed()) {
            Integer no = -1, offs = -1;
            D->FindDrawItemForSel(X + HOffs, Y + VOffs, no, offs, true, false, false, false);
            if (no >= 0 && D->DrawItem_InsideSelection(no, offs, true)) {
                D->SetCursor(crArrow);
                return true;
            }
        }
        TCursor cursor = -1;
        D->DoGetItemCursor(D, itemNo, cursor);
        if (cursor != -1) {
            D->SetCursor(cursor);
            return true;
        }
        return false;
    }
};

}  // namespace

// ================================================================ pressing

void TCustomRVFormattedData::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    if (Shift.Contains(fmx::ssTouch) && (FCaptureMouseItem || GetInplaceEditor())) return;
    BeforeSelectionChange();
    const TRVCoord hOffs = GetHOffs(), vOffs = GetVOffs();
    UpdateDrawItemUnderMouse(X, Y, hOffs, vOffs);
    FClickedDrawItemNo = LastDIMovedAbove;
    TMouseSteps steps{this};
    Integer itemNo = -1;
    if (!ValidDrawItem(this, LastDIMovedAbove)) {
        LastDIMovedAbove = -1;
        DestroyInplace();
    } else {
        itemNo = DrawItems->Get(LastDIMovedAbove)->ItemNo;
        TCustomRVItemInfo* item = GetItem(itemNo);
        if (item != FPartialSelectedItem && item != GetChosenItem()) {
            TSelectLock lock(this);
            DeselectPartiallySelectedItem(nullptr);
        }
        if (rtl::TObject* editor = GetInplaceEditor(); editor && !item->OwnsInplaceEditor(editor)) DestroyInplace();
        TRVCoord rx = 0, ry = 0;
        steps.RelativePoint(X, Y, hOffs, vOffs, LastDIMovedAbove, rx, ry);
        TSelectLock lock(this);
        item->MouseDown(static_cast<Integer>(Button), ShiftToInt(Shift), rx, ry, itemNo, this);
    }
    if (!GetInplaceEditor() && IsAssignedRVMouseDown()) DoRVMouseDown(Button, Shift, itemNo, X, Y);

    LastJumpDIDowned = -1;
    if (ValidDrawItem(this, LastDIMovedAbove) && AbsRoot(this)->GetFlags().Contains(rvflUseJumps) &&
        ItemOfDrawItem(this, LastDIMovedAbove)->GetBoolValueEx(rvbpJump, GetRVStyle()))
        LastJumpDIDowned = LastDIMovedAbove;

    if (FCaptureMouseItem || GetInplaceEditor()) {
        if (ValidDrawItem(this, LastDIMovedAbove)) {
            FSelStartNo = LastDIMovedAbove;
            FSelEndNo = LastDIMovedAbove;
            FSelStartOffs = 1;
            FSelEndOffs = 1;
            DoOnSelection(true);
        }
        return;
    }

    TCustomRVData* root = AbsRoot(this);
    if (Button != fmx::mbLeft || Shift.Contains(fmx::ssDouble) || root->State.Contains(rvstCaretFollowsMouse) ||
        root->State.Contains(rvstStartingDragDrop))
        return;
    const TRVOptions options = GetOptions();
    if (options.Contains(rvoSingleClick) && IsAssignedRVDblClick()) {
        TRVUnicodeString word;
        Integer styleNo = 0, wItemNo = -1, wOffs = 0;
        TCustomRVFormattedData* data = nullptr;
        if (FindWordAt(word, X, Y, styleNo, wItemNo, wOffs, data, true)) DoRVDblClick(word, styleNo);
    }
    if (!options.Contains(rvoAllowSelection) || !Shift.Contains(fmx::ssLeft)) return;

    State.Exclude(rvstLineSelection);
    DeselectPartiallySelectedItem(nullptr);
    GetSelStart(FSelStartNo, FSelStartOffs);
    const TRVCoord px = X + hOffs, py = Y + vOffs;
    Integer no = -1, offs = -1, strictNo = -1, strictOffs = -1;
    FindDrawItemForSel(px, py, no, offs, false, false, false, false);
    if (no >= 0 && DrawItem_InsideSelection(no, offs, true))
        FindDrawItemForSel(px, py, strictNo, strictOffs, true, false, false, false);
    // A press on the selection may start dragging it; the selection stays as it is.
    if (strictNo >= 0 && !Shift.Contains(fmx::ssShift) && !IsAboveLineSelectMargin(px, py) &&
        DrawItem_InsideSelection(strictNo, strictOffs, true) && IsDragAllowed()) {
        root->State.Include(rvstStartingDragDrop);
        SetClickCoords(px, py);
        return;
    }
    if (Shift.Contains(fmx::ssTouch)) return;
    FSelEndNo = no;
    FSelEndOffs = offs;
    if (!Shift.Contains(fmx::ssShift) || FSelStartNo < 0) {
        FSelStartNo = no;
        FSelStartOffs = offs;
    }
    if (no == -1) {
        State.Exclude(rvstMakingSelection);
    } else {
        State.Include(rvstMakingSelection);
        FSelectingInfo.reset();
        TRVStyle* style = GetRVStyle();
        const TRVSelectionMode mode = style ? style->SelectionMode() : rvsmChar;
        if (style && style->LineSelectCursor() != -1 && IsAboveLineSelectMargin(px, py) &&
            !Shift.Contains(fmx::ssShift)) {
            State.Include(rvstLineSelection);
            ExpandSelectionToLines(true);
        } else if (mode == rvsmWord || mode == rvsmParagraph) {
            FSelectingInfo = std::make_unique<TRVSelectingInfo>();
            TRVSelectingInfo& si = *FSelectingInfo;
            si.DrawItemSOffs = FSelStartOffs;
            si.DrawItemEOffs = FSelStartOffs;
            si.DrawItemSNo = FSelStartNo;
            // Outside a word the start "word" is the empty one at the anchor, so that the end
            // snaps away from the anchor in both directions.
            si.DrawItemSWordOffs1 = FSelStartOffs;
            si.DrawItemSWordOffs2 = FSelStartOffs;
            if (mode == rvsmParagraph) {
                si.InitE(rvsesParaMode);
                if (Shift.Contains(fmx::ssShift)) AdjustSelectionByMouse(px, py);
            } else if (IsInsideWord(FSelStartNo, FSelStartOffs)) {
                GetWordBoundsInDrawItem(FSelStartNo, FSelStartOffs, si.DrawItemSWordOffs1, si.DrawItemSWordOffs2);
                si.InitE(rvsesInWord);
            } else {
                si.InitE(rvsesFreeMode);
            }
        }
    }
    DoOnSelection(!State.Contains(rvstMakingSelection));
    Invalidate();
}

// ================================================================ moving

void TCustomRVFormattedData::MouseMove(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    TCustomRVData* root = AbsRoot(this);
    const bool force = root->State.Contains(rvstJumpsJustBuilt);
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    if (State.Contains(rvstMakingSelection) && !Shift.Contains(fmx::ssLeft)) {
        State.Exclude(rvstMakingSelection);
        FSelectingInfo.reset();
    }
    ClearXorDrawing(nullptr);
    const TRVCoord hOffs = GetHOffs(), vOffs = GetVOffs();
    TMouseSteps steps{this};
    if (!FCaptureMouseItem) {
        if (root->State.Contains(rvstStartingDragDrop) && !root->State.Contains(rvstCaretFollowsMouse) &&
            CanStartDragging(X + hOffs, Y + vOffs)) {
            // Dragging starts outside this handler: the control handles the message later.
            TCustomRVData* rootData = GetRootData();
            if (rtl::TObject* control = (rootData ? rootData : root)->GetParentControl())
                RVPostMessage(control, RVMSG_DRAGSELECTION, 0, 0, false);
            root->State.Exclude(rvstJumpsJustBuilt);
            return;
        }
        if (root->State.Contains(rvstCaretFollowsMouse))
            steps.CaretFollows(X, Y, hOffs, vOffs);
        else
            steps.ExtendSelection(X, Y, hOffs, vOffs);
        if (style->LineSelectCursor() != -1 && !State.Contains(rvstMakingSelection) &&
            IsAboveLineSelectMargin(X + hOffs, Y + vOffs) && GetOptions().Contains(rvoAllowSelection)) {
            steps.HintForNoItem();
            SetCursor(style->LineSelectCursor());
        } else if (!steps.TrackItem(Shift, X, Y, hOffs, vOffs, true, force)) {
            SetCursor(GetNormalCursor());
        }
    } else if (!steps.TrackItem(Shift, X, Y, hOffs, vOffs, false, force)) {
        SetCursor(GetNormalCursor());
    }
    XorDrawingEx(X, Y, nullptr);
    root->State.Exclude(rvstJumpsJustBuilt);
}

// ================================================================ releasing

void TCustomRVFormattedData::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    const TRVCoord hOffs = GetHOffs(), vOffs = GetVOffs();
    TCustomRVData* root = AbsRoot(this);
    TMouseSteps steps{this};
    if (Button == fmx::mbLeft && root->State.Contains(rvstStartingDragDrop)) {
        // A press on the selection that did not become a drag: a caret at the point.
        root->State.Exclude(rvstStartingDragDrop);
        if (!Shift.Contains(fmx::ssTouch)) steps.CollapseAt(X, Y, hOffs, vOffs, false);
    }
    bool wasSelection = SelectionExists(true, true);
    if (root->State.Contains(rvstCaretFollowsMouse)) {
        steps.CaretFollows(X, Y, hOffs, vOffs);
    } else if (!FCaptureMouseItem) {
        const bool longTap = root->State.Contains(rvstLongTap);
        if (State.Contains(rvstMakingSelection) && Button == fmx::mbLeft) {
            TRVCoord cx = X, cy = Y;
            ClampToVisible(this, cx, cy);
            if (!longTap) {
                if (State.Contains(rvstLineSelection))
                    AdjustLineSelectionByMouse(cx + hOffs, cy + vOffs);
                else
                    AdjustSelectionByMouse(cx + hOffs, cy + vOffs);
            }
            State.Exclude(rvstMakingSelection);
            State.Exclude(rvstLineSelection);
            FSelectingInfo.reset();
            if (!longTap) {
                UpdateDrawItemUnderMouse(X, Y, hOffs, vOffs);
                AdjustMouseUpSelection();
                DoOnSelection(true);
                if (SelectionExists(false, false)) ChooseMe();
                DoSelect();
                Invalidate();
            }
        }
        root->State.Exclude(rvstLongTap);
        if (Button == fmx::mbRight && GetOptions().Contains(rvoRClickDeselects))
            steps.CollapseAt(X, Y, hOffs, vOffs, true);
    }

    UpdateDrawItemUnderMouse(X, Y, hOffs, vOffs);
    Integer itemNo = -1;
    if (ValidDrawItem(this, LastDIMovedAbove)) {
        itemNo = DrawItems->Get(LastDIMovedAbove)->ItemNo;
        TRVCoord rx = 0, ry = 0;
        steps.RelativePoint(X, Y, hOffs, vOffs, LastDIMovedAbove, rx, ry);
        GetItem(itemNo)->MouseUp(static_cast<Integer>(Button), ShiftToInt(Shift), rx, ry, itemNo, this);
    }
    if (FCaptureMouseItem) return;

    if (!wasSelection && (Button == fmx::mbLeft || Button == fmx::mbRight) && itemNo >= 0 && itemNo < ItemCount()) {
        TCustomRVItemInfo* item = GetItem(itemNo);
        auto* control = dynamic_cast<TRVControlData*>(root);
        if (item->GetBoolValueEx(rvbpAllowsFocus, GetRVStyle()) && control && control->TabNavigation != rvtnNone) {
            AdjustFocus(itemNo, this, itemNo);
            item->Focusing();
        }
    }
    if (IsAssignedRVMouseUp()) DoRVMouseUp(Button, Shift, itemNo, X, Y);
    if (Button == fmx::mbRight && IsAssignedRVRightClick()) {
        TRVUnicodeString word;
        Integer styleNo = 0, wItemNo = -1, wOffs = 0;
        TCustomRVFormattedData* data = nullptr;
        if (FindWordAt(word, X, Y, styleNo, wItemNo, wOffs, data, true)) {
            const fmx::TPointF p = ClientToScreen(fmx::TPointF{X, Y});
            DoRVRightClick(word, styleNo, p.X, p.Y);
        }
    }
    // A single selected picture is no selection for hypertext: a click on a linked picture
    // selects it and still follows the link.
    if (wasSelection && GetSelectedImage()) wasSelection = false;
    TCustomRVFormattedData* rootF = AbsRootFormatted(this);
    if (Button == fmx::mbLeft && LastJumpDIDowned >= 0 && LastJumpDIDowned == LastDIMovedAbove &&
        ValidDrawItem(this, LastJumpDIDowned) && rootF->IsAssignedJump() && !wasSelection) {
        TCustomRVItemInfo* item = ItemOfDrawItem(this, LastJumpDIDowned);
        rootF->DoJump(item->JumpID + FirstJumpNo());
    }
    LastJumpDIDowned = -1;
    FClickedDrawItemNo = -1;
}

// ================================================================ leaving, double and triple clicks

void TCustomRVFormattedData::MouseLeave() {
    if (!AbsRoot(this)->GetFlags().Contains(rvflUseJumps)) return;
    if (LastDIMovedAbove >= 0 && !FCaptureMouseItem) {
        if (ValidDrawItem(this, LastDIMovedAbove)) ItemOfDrawItem(this, LastDIMovedAbove)->MouseLeave();
        LastDIMovedAbove = -1;
    }
    const Integer first = LastJumpDIMovedAboveFirst, last = LastJumpDIMovedAboveLast;
    ClearJumps(true);
    if (first >= 0 && DrawItems)
        for (Integer i = first; i <= last && i < DrawItems->Count(); ++i) InvalidateDrawItem(i, 5, false);
}

void TCustomRVFormattedData::DblClick() {
    const fmx::TPointF p = ScreenToClient(fmx::GetCursorPos());
    DblClickAt(p);
}

void TCustomRVFormattedData::DblClickAt(const fmx::TPointF& P) {
    const TRVOptions options = GetOptions();
    if (!((!options.Contains(rvoSingleClick) && IsAssignedRVDblClick()) || options.Contains(rvoDblClickSelectsWord)))
        return;
    TRVUnicodeString word;
    Integer styleNo = 0, itemNo = -1, offs = 0;
    TCustomRVFormattedData* data = nullptr;
    if (options.Contains(rvoDblClickSelectsWord) && options.Contains(rvoAllowSelection)) {
        if (!FindWordAt(word, P.X, P.Y, styleNo, itemNo, offs, data, true) || !data || itemNo < 0 ||
            itemNo >= data->ItemCount())
            return;
        if (data->GetItem(itemNo)->StyleNo >= 0 && !data->IsWideEmptyTextItem(itemNo))
            data->SetSelectionBounds(itemNo, offs, itemNo, offs + static_cast<Integer>(word.size()));
        else
            data->SetSelectionBounds(itemNo, data->GetOffsBeforeItem(itemNo), itemNo, data->GetOffsAfterItem(itemNo));
        data->ChooseMe();
        data->State.Exclude(rvstMakingSelection);
        State.Exclude(rvstMakingSelection);
        CreateSelectionHandlesAfterMultiTap();
        DoRVDblClick(word, styleNo);
        Invalidate();
    } else if (IsAssignedRVDblClick()) {
        if (FindWordAt(word, P.X, P.Y, styleNo, itemNo, offs, data, true)) DoRVDblClick(word, styleNo);
    }
}

void TCustomRVFormattedData::TripleClick() {
    if (TCustomRVFormattedData* chosen = ChosenSubDocument(this)) {
        chosen->TripleClick();
        return;
    }
    const TRVOptions options = GetOptions();
    if (!options.Contains(rvoDblClickSelectsWord) || !options.Contains(rvoAllowSelection)) return;
    Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
    GetSelectionBoundsEx(s, sOffs, e, eOffs, true);
    if (s < 0 || e < 0) return;
    ExpandToNonHiddenParas(s, e);
    SetSelectionBounds(s, GetOffsBeforeItem(s), e, GetOffsAfterItem(e));
    CreateSelectionHandlesAfterMultiTap();
    Invalidate();
}
