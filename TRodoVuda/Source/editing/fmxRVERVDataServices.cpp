// Services of the editor data that the editing operations and the editor control call around
// every change: formatting with the caret kept, reformatting after an edit, the change
// notification, the current item, selection overrides, hyperlinks of an editor, the start of a
// search, the word at the caret, splitting an item and inserting a page break at the caret,
// persistent checkpoints, live-spelling hooks, the platform caret and the root-only objects.
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"

#include <algorithm>
#include <cmath>

#include "fmx/TextService.h"
#include "layout/fmxRodoVuda.h"

// ---------------------------------------------------------------- root-only objects

TRVEditRVData* TRVEditRVData::RootEditRVData() {
    if (IsRoot()) return this;
    auto* root = dynamic_cast<TRVEditRVData*>(GetAbsoluteRootData());
    return root ? root : this;
}

TRVEditRootEvents* TRVEditRVData::RootEditEvents() { return RootEditRVData()->FRootEditEvents.get(); }

TRVEditRootProperties* TRVEditRVData::RootEditProperties() { return RootEditRVData()->FRootEditProperties.get(); }

fmx::TTextService* TRVEditRVData::GetTouchTextService() {
    TRVEditRootProperties* props = RootEditProperties();
    return props ? dynamic_cast<fmx::TTextService*>(props->TextService.get()) : nullptr;
}

// ---------------------------------------------------------------- persistent checkpoints

bool TRVEditRVData::HasPersistentCheckpoint(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    const TRVCPInfo* cp = GetItem(ItemNo)->Checkpoint;
    return cp && cp->Persistent;
}

bool TRVEditRVData::ParaHasPersistentCheckpoint(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    // Back to the paragraph's first item, then forward to its end.
    for (Integer i = ItemNo; i >= 0; --i) {
        if (HasPersistentCheckpoint(i)) return true;
        if (IsParaStart(i)) break;
    }
    for (Integer i = ItemNo + 1; i < ItemCount() && !IsParaStart(i); ++i)
        if (HasPersistentCheckpoint(i)) return true;
    return false;
}

bool TRVEditRVData::MovePersistentCheckpoint(Integer ItemNo, bool ToPrev) {
    if (!HasPersistentCheckpoint(ItemNo)) return true;
    const Integer next = ItemNo + 1;
    if (!ToPrev && next < ItemCount() && !IsParaStart(next) && !HasPersistentCheckpoint(next)) {
        Do_MoveCP(ItemNo, next);
        return true;
    }
    const Integer prev = ItemNo - 1;
    if (prev >= 0 && !IsParaStart(ItemNo) && !HasPersistentCheckpoint(prev)) {
        Do_MoveCP(ItemNo, prev);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- helpers

using namespace rvedit;

namespace {

// The caret as an item position; ItemNo -1 when there is none.
struct TCaretItemPos {
    Integer ItemNo = -1;
    Integer Offs = 0;
};

// The caret stop CharEnds[CaretOffs] when there is a caret and the stop is a valid one.
const TRVCharPos* CaretStop(TRVEditRVData& D) {
    if (!ValidDrawItem(D, D.CaretDrawItemNo) || D.CaretOffs < 0 || D.CaretOffs >= D.CharEnds.Count()) return nullptr;
    const TRVCharPos& p = D.CharEnds.Items(D.CaretOffs);
    return ValidDrawItem(D, p.DrawItemNo) ? &p : nullptr;
}

// Remembers the caret as an item position; CaretDrawItemNo becomes the caret stop's draw item.
TCaretItemPos StoreCaret(TRVEditRVData& D) {
    TCaretItemPos r;
    if (!ValidDrawItem(D, D.CaretDrawItemNo)) return r;
    Integer drawOffs = D.GetOffsBeforeDrawItem(D.CaretDrawItemNo);
    if (const TRVCharPos* p = CaretStop(D)) {
        D.CaretDrawItemNo = p->DrawItemNo;
        drawOffs = p->Offset;
    }
    D.DrawItem2Item(D.CaretDrawItemNo, drawOffs, r.ItemNo, r.Offs);
    return r;
}

// Puts the caret at the start of the first draw item (no caret without draw items).
void CaretToDocumentStart(TRVEditRVData& D) {
    if (!D.DrawItems || D.DrawItems->Count() == 0) {
        D.CaretDrawItemNo = -1;
        D.CaretOffs = -1;
        D.CharEnds.Clear();
        return;
    }
    D.CaretDrawItemNo = 0;
    D.OnChangeCaretLine(D.GetOffsBeforeDrawItem(0) - 2);
}

// Puts the caret at an item position (rebuilding the caret line); a position that no draw item
// shows (the items changed in between) gives the start of the document.
void PlaceCaretAt(TRVEditRVData& D, Integer ItemNo, Integer Offs) {
    if (ItemNo < 0 || ItemNo >= D.ItemCount() || !D.DrawItems || D.DrawItems->Count() == 0) {
        CaretToDocumentStart(D);
        return;
    }
    Integer d = -1, o = 0;
    D.Item2CaretDrawItem(ItemNo, Offs, d, o);
    if (!ValidDrawItem(D, d)) {
        CaretToDocumentStart(D);
        return;
    }
    D.CaretDrawItemNo = d;
    D.OnChangeCaretLine(o - 2);
}

bool IsListMarker(TCustomRVData& D, Integer ItemNo) {
    return ItemNo >= 0 && ItemNo < D.ItemCount() && D.GetItem(ItemNo)->StyleNo == rvsListMarker;
}

// The paragraph of ItemNo has a page break before it (on its list marker in a list paragraph).
bool HasPageBreak(TCustomRVData& D, Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= D.ItemCount()) return false;
    if (D.GetItem(ItemNo)->PageBreakBefore()) return true;
    return IsListMarker(D, ItemNo - 1) && D.GetItem(ItemNo - 1)->PageBreakBefore();
}

}  // namespace

TRVEditRVData::IRVEditServicesControl* TRVEditRVData::ServicesControl() const {
    return dynamic_cast<IRVEditServicesControl*>(FRodoVuda);
}

// ---------------------------------------------------------------- formatting

bool TRVEditRVData::Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
    TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat, bool AbsRotation) {
    if (State.Contains(rvstSkipFormatting) || ChangingCaretVisibility) return false;
    PrepareForEdit();
    if (AlreadyFormatted) {
        AlreadyFormatted = false;
        return false;
    }
    const bool topLevel = depth == 0 && GetRVStyle() != nullptr;
    const bool keepCaret = OnlyResized || OnlyTail;
    TCaretItemPos caret;
    if (topLevel) {
        if (keepCaret) {
            caret = StoreCaret(*this);
        } else {
            // The draw items may describe items that a change (an undo) has just replaced: the
            // deselection must not tell the text-input service about the caret of that layout
            // (its draw item may name an item that is gone). The service hears of the caret
            // once the new layout places it.
            TRVEditRVData* root = RootEditRVData();
            TRVStateScope noService((root ? root : this)->State, rvstUpdatingIME);
            Deselect(nullptr, true);
        }
    }
    const bool result = TRodoVudaRVData::Format_(OnlyResized, ForceFormat, NoScroll, depth, Canvas, ARVCanvas,
        OnlyTail, NoCaching, Reformatting, CallOnFormat, AbsRotation);
    if (topLevel) {
        if (keepCaret)
            PlaceCaretAt(*this, caret.ItemNo, caret.Offs);
        else {
            Deselect(nullptr, true);
            CaretToDocumentStart(*this);
        }
        CreateResizer();
        ChangeCaret(false, false, false, !State.Contains(rvstEditorUnformatted));
        if (CallOnFormat) DoAfterFormatAndCaretPositioning(false);
    }
    if (depth == 0) State.Exclude(rvstEditorUnformatted);
    return result;
}

void TRVEditRVData::PrepareForEdit() {
    if (ItemCount() != 0 || !GetRVStyle() || State.Contains(rvstSkipFormatting)) return;
    AddNLW(TRVUnicodeString(), FCurTextStyleNo, FCurParaStyleNo, TRVTag(), true);
    Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, true, false);
    if (DrawItems && DrawItems->Count() > 0 && CharEnds.Count() > 0) {
        CaretDrawItemNo = 0;
        CaretOffs = 0;
    }
}

void TRVEditRVData::DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress) {
    TRodoVudaRVData::DoAfterFormatting(FirstItemNo, LastItemNo, Partial, Suppress);
    TRVStyle* style = GetRVStyle();
    if (FAddingShownParagraph || !style || (DrawItems && DrawItems->Count() > 0) || GetFirstNonHiddenItemNo() >= 0)
        return;
    // With every text style hidden the new paragraph would be hidden too: nothing to add.
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i) {
        if (style->TextStyles()->Items(i)->Options().Contains(rvteoHidden)) continue;
        AddNL(TRVUnicodeString(), i, 0);
        // One paragraph at most, also when formatting it leads here again.
        FAddingShownParagraph = true;
        try {
            Format(true, false, nullptr);
        } catch (...) {
            FAddingShownParagraph = false;
            throw;
        }
        FAddingShownParagraph = false;
        return;
    }
}

// ---------------------------------------------------------------- reformatting after an edit

void TRVEditRVData::Reformat(bool FullFormat, bool ForceFormat, bool NoScroll, Integer ItemNo, bool AUpdateView,
    bool ThisLevelOnly) {
    Integer s = -1, e = -1, so = 0, eo = 0;
    StoreSelBounds(s, e, so, eo, false);
    ReformatEx(FullFormat, ForceFormat, NoScroll, ItemNo, AUpdateView, ThisLevelOnly, s, so, e, eo);
}

void TRVEditRVData::ReformatEx(bool FullFormat, bool ForceFormat, bool NoScroll, Integer ItemNo, bool AUpdateView,
    bool ThisLevelOnly, Integer SelStartNo, Integer SelStartOffs, Integer SelEndNo, Integer SelEndOffs) {
    const TCaretItemPos caret = StoreCaret(*this);
    bool formatted = false;
    if (FullFormat) {
        formatted = Format_(true, ForceFormat, NoScroll, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
        Invalidate();
    }
    if (!formatted && ItemNo >= 0 && ItemNo < ItemCount()) {
        Integer d = -1;
        if (ItemNo == caret.ItemNo && ValidDrawItem(*this, CaretDrawItemNo))
            d = CaretDrawItemNo;
        else
            Item2FirstDrawItem(ItemNo, d);
        if (ValidDrawItem(*this, d)) FormatParas(d, d, 0, ThisLevelOnly);
    }
    PlaceCaretAt(*this, caret.ItemNo, caret.Offs);
    if (SelStartNo >= 0) RestoreSelBounds(SelStartNo, SelEndNo, SelStartOffs, SelEndOffs, false);
    ChangeCaret(false, AUpdateView, AUpdateView, false);
    DoAfterFormatAndCaretPositioning(true);
}

void TRVEditRVData::BeginItemModify(Integer ItemNo, TRVCoord& ModifyData) {
    ModifyData = CalculateMinItemWidthPlusEx(ItemNo);
}

void TRVEditRVData::EndItemModify(Integer ItemNo, TRVCoord ModifyData) {
    Integer s = -1, e = -1, so = 0, eo = 0;
    StoreSelBounds(s, e, so, eo, false);
    EndItemModifyEx(ItemNo, ModifyData, s, so, e, eo);
}

void TRVEditRVData::EndItemModifyEx(Integer ItemNo, TRVCoord ModifyData, Integer SelStartNo, Integer SelStartOffs,
    Integer SelEndNo, Integer SelEndOffs) {
    const TRVCoord w = CalculateMinItemWidthPlusEx(ItemNo);
    const bool full = WidthChangeNeedsFullFormat(ModifyData, w, DocumentWidth);
    ReformatEx(full, true, false, ItemNo, true, false, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs);
}

bool TRVEditRVData::NotFormatted() { return !DrawItems || DrawItems->Count() == 0; }

// ---------------------------------------------------------------- change notification

void TRVEditRVData::ChangeEx(bool ClearRedo) {
    CreateResizer();
    if (TRVDataRootProperties* props = GetRootProperties(); props && (props->SelectionHandles || props->FMXSelectionHandles))
        if (auto* root = dynamic_cast<TRodoVudaRVData*>(GetAbsoluteRootData())) root->UpdateSelectionHandles(false, false);
    ResetUpDownMovingX();
    if (IRVEditDataControl* c = EditControl()) c->SetModified(true);
    if (!State.Contains(rvstDoNotClearCurTag)) ClearCurTag();
    if (!FCaptureMouseItem) LastDIMovedAbove = -1;
    if (IRVEditServicesControl* s = ServicesControl())
        s->DoChange(ClearRedo);
    else if (IRVEditDataControl* c = EditControl())
        c->Change();
}

// ---------------------------------------------------------------- selection

void TRVEditRVData::GetSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs,
    bool ANormalize) {
    if (FSelStartNo < 0 || FSelEndNo < 0) {
        const TRVCharPos* p = CaretStop(*this);
        StartNo = EndNo = CaretDrawItemNo;
        StartOffs = EndOffs = p ? p->Offset : -1;
        return;
    }
    TRodoVudaRVData::GetSelBounds(StartNo, EndNo, StartOffs, EndOffs, ANormalize);
}

void TRVEditRVData::GetSelectionBoundsEx(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
    Integer& EndItemOffs, bool ANormalize) {
    if (FSelStartNo < 0 || FSelEndNo < 0) {
        StartItemNo = EndItemNo = GetCurItemNo();
        StartItemOffs = EndItemOffs = GetOffsetInCurItem();
        return;
    }
    TRodoVudaRVData::GetSelectionBoundsEx(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, ANormalize);
}

void TRVEditRVData::GetSelStart(Integer& DINo, Integer& DIOffs) {
    if (FSelStartNo < 0) {
        const TRVCharPos* p = CaretStop(*this);
        DINo = p ? p->DrawItemNo : CaretDrawItemNo;
        DIOffs = p ? p->Offset : -1;
        return;
    }
    TRodoVudaRVData::GetSelStart(DINo, DIOffs);
}

void TRVEditRVData::DoOnSelection(bool AllowScrolling) {
    if (IRVEditServicesControl* s = ServicesControl()) s->Selecting();
    if (ValidDrawItem(*this, FSelEndNo)) {
        // The caret never stands on a list marker: the start of the draw item after it.
        if (IsListMarker(*this, DrawItems->Get(FSelEndNo)->ItemNo) && FSelEndNo + 1 < DrawItems->Count()) {
            ++FSelEndNo;
            FSelEndOffs = GetOffsBeforeDrawItem(FSelEndNo);
        }
        CaretDrawItemNo = FSelEndNo;
        OnChangeCaretLine(FSelEndOffs - 2);
    }
    CreateResizer();
    ChangeCaret(false, AllowScrolling, false, false);
    ResetAniBackground();
}

void TRVEditRVData::DoSelect() {
    TRodoVudaRVData::DoSelect();
    if (IRVEditServicesControl* s = ServicesControl()) s->UpdateTextService();
}

void TRVEditRVData::DeselectPartiallySelectedItem(TCustomRVItemInfo* NewPartiallySelected) {
    const bool hadPartial = FPartialSelectedItem != nullptr;
    TRodoVudaRVData::DeselectPartiallySelectedItem(NewPartiallySelected);
    if (!hadPartial) return;
    // Not while this document or one above it is being cleared.
    for (TCustomRVData* d = this; d; d = d->GetParentData())
        if (d->State.Contains(rvstClearing)) return;
    AfterCaretMove();
}

void TRVEditRVData::SetPartialSelectedItem(TCustomRVItemInfo* Value) {
    const bool changed = FPartialSelectedItem != Value;
    TRodoVudaRVData::SetPartialSelectedItem(Value);
    if (changed) AfterCaretMove();
}

// ---------------------------------------------------------------- hyperlinks

namespace {

// Whether the hyperlink list of an editor may change: not in a read-only editor whose hyperlinks
// stay built (rvoNoReadOnlyJumps off), and not while an item captures the mouse.
bool JumpsMayChange(TRVEditRVData& D, bool IgnoreReadOnly) {
    if (D.CaptureMouseItem()) return false;
    if (IgnoreReadOnly) return true;
    TRVEditRVData::ICaretControl* c = D.CaretControl();
    const bool readOnly = c && c->CaretReadOnly();
    TRVEditRVData::IRVEditServicesControl* s = D.ServicesControl();
    const bool noReadOnlyJumps = s && s->NoReadOnlyJumps();
    return !(readOnly && !noReadOnlyJumps);
}

}  // namespace

Integer TRVEditRVData::BuildJumpsInfo(bool IgnoreReadOnly) {
    if (!JumpsMayChange(*this, IgnoreReadOnly)) return 0;
    ClearJumps(false);
    Integer count = 0;
    BuildJumps(count);
    TCustomRVData* root = GetAbsoluteRootData();
    TRVFlags flags = root->GetFlags();
    flags.Include(rvflUseJumps);
    root->SetFlags(flags);
    root->State.Include(rvstJumpsJustBuilt);
    State.Exclude(rvstDrawHover);
    Invalidate();
    return count;
}

void TRVEditRVData::ClearJumpsInfo() {
    if (!JumpsMayChange(*this, false)) return;
    TCustomRVData* root = GetAbsoluteRootData();
    TRVFlags flags = root->GetFlags();
    if (!flags.Contains(rvflUseJumps)) return;
    ClearJumps(false);
    flags.Exclude(rvflUseJumps);
    root->SetFlags(flags);
    root->State.Include(rvstJumpsJustBuilt);
    State.Exclude(rvstDrawHover);
    // The caret is drawn again (a link at it is no longer hovered), but it has not moved: the
    // style of the text typed next stays as it was. Ctrl+B with nothing selected sets it just
    // before its Ctrl is released (which clears the list), and saving clears it too.
    ChangeCaret(false, false, true, true);
    Invalidate();
}

// ---------------------------------------------------------------- search

void TRVEditRVData::SrchStart(bool Down, bool FromStart, bool SmartStart, bool FromStored, Integer& strt,
    Integer& Offs) {
    const Integer itemNo = (FromStart || FromStored) ? -1 : GetCurItemNo();
    if (FromStart || FromStored || (SmartStart && SelectionExists(false, false)) || itemNo < 0) {
        TRodoVudaRVData::SrchStart(Down, FromStart, SmartStart, FromStored, strt, Offs);
        return;
    }
    strt = itemNo;
    Offs = GetOffsetInCurItem();
    if (Down) {
        if (Offs >= GetOffsAfterItem(strt) && strt + 1 < ItemCount()) {
            ++strt;
            Offs = GetOffsBeforeItem(strt);
        }
    } else if (Offs <= GetOffsBeforeItem(strt) && strt > 0) {
        --strt;
        Offs = GetOffsAfterItem(strt);
    }
}

void TRVEditRVData::SrchSelectIt(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs,
    bool Invert) {
    // As the viewer's, without scrolling the match's start into view.
    SelectFoundText(StartItemNo, StartOffs, EndItemNo, EndOffs, Invert, false);
}

// ---------------------------------------------------------------- the word at the caret

bool TRVEditRVData::GetCurrentWordBounds(Integer& ItemNo1, Integer& Offs1, Integer& ItemNo2, Integer& Offs2) {
    PrepareForEdit();
    const Integer itemNo = GetCurItemNo();
    if (itemNo < 0 || itemNo >= ItemCount() || GetItem(itemNo)->StyleNo < 0) return false;
    const TRVUnicodeString& s = GetItemTextW(itemNo);
    const Integer len = static_cast<Integer>(s.size());
    const Integer offs = std::clamp<Integer>(GetOffsetInCurItem(), 1, len + 1);
    Integer e = offs;
    while (e <= len && !IsDelimiterAt(s, e)) ++e;
    Integer b = offs;
    while (b > 1 && !IsDelimiterAt(s, b - 1)) --b;
    ItemNo1 = ItemNo2 = itemNo;
    Offs1 = b;
    Offs2 = e;
    return true;
}

TRVUnicodeString TRVEditRVData::GetCurrentWord() {
    Integer i1 = -1, o1 = 0, i2 = -1, o2 = 0;
    if (!GetCurrentWordBounds(i1, o1, i2, o2) || o2 <= o1) return TRVUnicodeString();
    return GetItemTextW(i1).substr(static_cast<size_t>(o1 - 1), static_cast<size_t>(o2 - o1));
}

void TRVEditRVData::SelectCurrentWord() {
    Integer i1 = -1, o1 = 0, i2 = -1, o2 = 0;
    if (!GetCurrentWordBounds(i1, o1, i2, o2)) return;
    SetSelectionBounds(i1, o1, i2, o2);
    Invalidate();
}

// ---------------------------------------------------------------- splitting and page breaks

bool TRVEditRVData::SplitAtCaret() {
    const Integer itemNo = GetCurItemNo();
    if (itemNo < 0 || itemNo >= ItemCount() || GetItem(itemNo)->StyleNo < 0) return true;
    const Integer offs = GetOffsetInCurItem();
    if (offs <= GetOffsBeforeItem(itemNo) || offs >= GetOffsAfterItem(itemNo)) return true;
    if (IsProtected(itemNo, rvprModifyProtect)) {
        Beep();
        return false;
    }
    Deselect(nullptr, true);
    BeginUndoSequence(rvutModifyItem, true);
    TRVUndoGroupModeScope groupMode(*this);
    TCustomRVItemInfo* item = GetItem(itemNo);
    TRVUnicodeString tail = GetItemTextW(itemNo).substr(static_cast<size_t>(offs - 1));
    const Integer caretDrawItemNo = CaretDrawItemNo;
    Do_DeleteSubstring(itemNo, offs, -1);
    // The second part continues the line: the same style, paragraph style and tag.
    TCustomRVItemInfo* second = RVCloneTextItemForSplit(item, this);
    second->SetSameAsPrev(true);
    bool fr = false;
    Do_InsertItem(itemNo + 1, tail, second, false, fr);
    if (ValidDrawItem(*this, caretDrawItemNo)) Reformat_(false, caretDrawItemNo, caretDrawItemNo, 1, true);
    // The caret stays at the end of the first part.
    PlaceCaretAt(*this, itemNo, offs);
    ChangeCaret(false, false, false, true);
    LaterSetBackLiveSpellingTo(itemNo, 1, true);
    DoAfterFormatAndCaretPositioning(true);
    return true;
}

void TRVEditRVData::InsertPageBreak() {
    Deselect(nullptr, true);
    BeginUndoSequence(rvutInsertPageBreak, true);
    TRVUndoGroupModeScope groupMode(*this);
    Integer itemNo = GetCurItemNo();
    if (itemNo < 0 || itemNo >= ItemCount()) return;
    const Integer offs = GetOffsetInCurItem();
    const bool atItemStart = offs <= GetOffsBeforeItem(itemNo);
    const bool inside = !atItemStart || (GetItem(itemNo)->SameAsPrev() && !IsListMarker(*this, itemNo - 1));
    const bool atDocStart = atItemStart && (itemNo == 0 || (itemNo == 1 && IsListMarker(*this, 0)));
    const bool atBreak = !atDocStart && atItemStart && HasPageBreak(*this, itemNo);
    if (inside || atDocStart || atBreak) {
        // The paragraph is split as the Enter key splits it (list markers copied); a refused
        // split (a paragraph that takes no returns, protection) leaves everything as it was.
        if (!OnEnterPress_(false, false)) {
            EndUndoSequence();
            return;
        }
        itemNo = GetCurItemNo();
        if (itemNo < 0 || itemNo >= ItemCount()) return;
    }
    Integer target = itemNo;
    if (atBreak && HasPageBreak(*this, itemNo)) {
        target = itemNo - 1;
        if (IsListMarker(*this, target)) --target;
        if (target < 0) target = 0;
    }
    // A list paragraph's page break is carried by its marker.
    if (IsListMarker(*this, target - 1) && GetItem(target)->SameAsPrev()) --target;
    bool fr = false;
    Do_BR(target, false, fr);
    Do_PageBreak(target, true);
    Reformat(fr, true, false, itemNo, true, true);
    Change();
    Refresh();
}

// ---------------------------------------------------------------- live spelling

void TRVEditRVData::BeforeSelectionChange() {
    // The root control checks the current item of the innermost editor.
    if (IRVEditServicesControl* s = RootEditRVData()->ServicesControl()) s->LiveSpellingCheckCurrentItem();
}

// ---------------------------------------------------------------- custom caret

void TRVEditRVData::MeasureCustomCaret(fmx::TRectF& Rect) {
    Rect = FCustomCaretRect;
    if (IRVEditServicesControl* s = RootEditRVData()->ServicesControl()) s->DoMeasureCustomCaret(Rect);
}
