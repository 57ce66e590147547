// The editor control's context menu, spelling menu and touch input: the built-in menu with its
// enabling rules, the suggestions for a misspelled word at the caret put at the top of a menu,
// the platform spell-checker service turned on and off, the answers to the text spell-check
// roles, and touch: a long tap places the caret under the loupe, the caret then follows the
// finger until it is lifted, and a pan that begins on a resize handle resizes the selected item.
#include <vector>

#include "editing/fmxRVResize.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Menus.h"
#include "fmx/SpellCheckerService.h"
#include "fmx/TextService.h"
#include "foundation/fmxRVFuncs.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "layout/fmxRVSmartPopup.h"

namespace {

// The misspelling at the caret of D (no descent into a cell editor): the caret's text item, or
// the text item right after a non-text caret item when it continues the same line. MisOffs and
// MisLength are the mark's caret offsets within item ItemNo; a mark that no longer fits the
// item's text (left behind by an edit the live spelling has not seen yet) does not count.
bool MisspellingAtCaret(TRVEditRVData* D, Integer& ItemNo, Integer& MisOffs, Integer& MisLength) {
    if (!D) return false;
    ItemNo = D->GetCurItemNo();
    if (ItemNo < 0 || ItemNo >= D->ItemCount()) return false;
    Integer offs = D->GetOffsetInCurItem();
    if (D->GetItemStyle(ItemNo) < 0) {
        const Integer next = ItemNo + 1;
        if (next >= D->ItemCount() || D->IsFromNewLine(next) || D->GetItemStyle(next) < 0) return false;
        ItemNo = next;
        offs = D->GetOffsBeforeItem(next);
    }
    if (!D->GetItem(ItemNo)->GetMisspelling(offs, MisOffs, MisLength)) return false;
    const Integer length = static_cast<Integer>(D->GetItemText(ItemNo).size());
    return MisOffs >= 1 && MisLength > 0 && MisLength <= length - (MisOffs - 1);
}

// The text-input service of the editor's root edit properties (null when there is none).
fmx::TTextService* TextServiceOf(TCustomRodoVudaEdit* Editor) {
    TRVEditRVData* data = Editor->EditRVData();
    TRVEditRootProperties* props = data ? data->RootEditProperties() : nullptr;
    return props ? dynamic_cast<fmx::TTextService*>(props->TextService.get()) : nullptr;
}

bool CaretFollowsMouse(TCustomRodoVuda* Control) {
    return Control->RVData && Control->RVData->GetAbsoluteRootData()->State.Contains(rvstCaretFollowsMouse);
}

void StopCaretFollowingMouse(TCustomRodoVuda* Control) {
    if (Control->RVData) Control->RVData->GetAbsoluteRootData()->State.Exclude(rvstCaretFollowsMouse);
}

// The client point of D in D's document coordinates, converted as the editor's mouse converts
// it for the resizer (so that the handle found under a point and the press agree).
void ClientToDoc(TRVEditRVData* D, TRVCoord& X, TRVCoord& Y) {
    X += D->GetHOffs();
    Y += D->GetVOffs();
    D->RotateCoordsFromScreenToDoc(X, Y, false, false);
}

}  // namespace

// ---------------------------------------------------------------- the context menu

void TCustomRodoVudaEdit::CreateInternalPopupMenu() {
    FInternalPopupMenu = std::make_unique<fmx::TPopupMenu>();
    fmx::TPopupMenu* menu = FInternalPopupMenu.get();
    menu->AddItem(u"Undo", u"undo", [this](rtl::TObject*) { Undo(); });
    menu->AddItem(u"-", String(), nullptr);
    menu->AddItem(u"Cut", u"cut", [this](rtl::TObject*) { CutDef(); });
    menu->AddItem(u"Copy", u"copy", [this](rtl::TObject*) { CopyDef(); });
    menu->AddItem(u"Paste", u"paste", [this](rtl::TObject*) { Paste(); });
    menu->AddItem(u"Delete", u"delete", [this](rtl::TObject*) { DeleteSelection(); });
    menu->AddItem(u"-", String(), nullptr);
    menu->AddItem(u"Select All", u"selectall", [this](rtl::TObject*) {
        SelectAll();
        Repaint();
    });
}

void TCustomRodoVudaEdit::UpdatePopupMenu() {
    TCustomRodoVuda::UpdatePopupMenu();
    AddSpellingMenuItemsToPopup();
}

bool TCustomRodoVudaEdit::IsPopupMenuItemEnabled(fmx::TMenuItem* Item) {
    if (!Item || !RVData) return TCustomRodoVuda::IsPopupMenuItemEnabled(Item);
    const String& name = Item->StyleName();
    if (name == u"undo") return UndoAction() != rvutNone;
    // Also in a read-only editor: the paste itself beeps there.
    if (name == u"paste") return CanPaste();
    if (name == u"delete" || name == u"cut") return SelectionExists();
    return TCustomRodoVuda::IsPopupMenuItemEnabled(Item);
}

void TCustomRodoVudaEdit::AdjustPopupMenuPosition(fmx::TPointF& P) {
    TRVEditRVData* data = EditRVData();
    Integer itemNo = -1, misOffs = 0, misLength = 0;
    if (!MisspellingAtCaret(data, itemNo, misOffs, misLength)) return;
    Integer drawItemNo = -1, drawItemOffs = 0;
    data->Item2DrawItem(itemNo, misOffs, drawItemNo, drawItemOffs, rvdpBetterBelow);
    if (!data->DrawItems || drawItemNo < 0 || drawItemNo >= data->DrawItems->Count()) return;
    const TRVDrawLineInfo* drawItem = data->DrawItems->Get(drawItemNo);
    // Just below the word's line, so that the menu does not cover the word.
    P.Y = drawItem->Top + drawItem->Height - data->GetVOffs();
}

// ---------------------------------------------------------------- the spelling menu

void TCustomRodoVudaEdit::AddSpellingMenuItems(fmx::TPopupMenu* AMenu) {
    ClearSpellingMenuItems();
    TRVUnicodeString word;
    Integer styleNo = -1;
    if (!AMenu || !GetCurrentMisspelling(false, word, styleNo)) return;
    TRVDataRootEvents* events = RVData->GetRootEvents();
    TRVEditRootProperties* props = EditRVData()->RootEditProperties();
    if (!events || !props) return;
    std::vector<TRVUnicodeString> suggestions;
    events->GetSpellingSuggestions(word, styleNo, suggestions);
    if (suggestions.empty()) return;
    // The root editor owns the list of spelling items and outlives every editor nested in it:
    // it hears of an item being freed, and it runs the clicks (which descend to the editor that
    // has the caret).
    TCustomRodoVudaEdit* owner = RootEditor();
    if (!owner) owner = this;
    auto add = [&](Integer Index, const String& Text, rtl::TNotifyEvent OnClick) {
        fmx::TMenuItem* item = AMenu->InsertItem(Index, Text, String(), std::move(OnClick));
        item->FreeNotification(owner);
        props->AddSpellMenuItem(item);
        return item;
    };
    for (size_t i = 0; i < suggestions.size(); ++i) {
        fmx::TMenuItem* item =
            add(static_cast<Integer>(i), suggestions[i], [owner](rtl::TObject* Sender) { owner->SpellingMenuItemClick(Sender); });
        fmx::TFontStyles style = item->FontStyle();
        style.Include(fmx::fsBold);
        item->SetFontStyle(style);
    }
    add(static_cast<Integer>(suggestions.size()), u"-", nullptr);
}

void TCustomRodoVudaEdit::AddSpellingMenuItemsToPopup() { AddSpellingMenuItems(FInternalPopupMenu.get()); }

void TCustomRodoVudaEdit::ClearSpellingMenuItems() {
    TRVEditRVData* data = EditRVData();
    if (TRVEditRootProperties* props = data ? data->RootEditProperties() : nullptr) props->ClearSpellMenuItems();
}

void TCustomRodoVudaEdit::SpellingMenuItemClick(rtl::TObject* Sender) {
    auto* item = dynamic_cast<fmx::TMenuItem*>(Sender);
    if (!item) return;
    // The item may be freed by what the insertion sets off: its text is taken first.
    const TRVUnicodeString replacement = item->Text();
    TRVUnicodeString word;
    Integer styleNo = -1;
    if (!GetCurrentMisspelling(true, word, styleNo)) return;
    InsertTextW(replacement, false);
}

bool TCustomRodoVudaEdit::GetCurrentMisspelling(bool SelectIt, TRVUnicodeString& Word, Integer& StyleNo) {
    Word.clear();
    if (TCustomRodoVudaEdit* inner = InplaceEdit()) return inner->GetCurrentMisspelling(SelectIt, Word, StyleNo);
    TRVEditRVData* data = EditRVData();
    Integer itemNo = -1, misOffs = 0, misLength = 0;
    if (!MisspellingAtCaret(data, itemNo, misOffs, misLength)) return false;
    Word = data->GetItemText(itemNo).substr(static_cast<size_t>(misOffs - 1), static_cast<size_t>(misLength));
    StyleNo = data->GetItemStyle(itemNo);
    if (SelectIt) {
        SetSelectionBounds(itemNo, misOffs, itemNo, misOffs + misLength);
        RepaintControl(true);
    }
    return true;
}

// ---------------------------------------------------------------- the spell-checker service

void TCustomRodoVudaEdit::SetSpellService(bool Value) {
    TRVDataRootEvents* events = RVData ? RVData->GetRootEvents() : nullptr;
    TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr;
    if (!events || !props) return;
    events->SpellService = nullptr;
    if (Value) {
        events->SpellService = fmx::PlatformSpellCheckerService();
        props->CheckSpelling = events->SpellService != nullptr;
        return;
    }
    props->CheckSpelling = false;
    ClearLiveSpellingResults();
}

bool TCustomRodoVudaEdit::IsCurrentWordWrong() {
    TRVUnicodeString word;
    Integer styleNo = -1;
    return GetCurrentMisspelling(false, word, styleNo);
}

void TCustomRodoVudaEdit::GetCurrentWordSuggestions(std::vector<TRVUnicodeString>& Suggestions) {
    Suggestions.clear();
    const TRVUnicodeString word = GetCurrentWord();
    if (word.empty() || !RVData) return;
    if (TRVDataRootEvents* events = RVData->GetRootEvents())
        events->GetSpellingSuggestions(word, CurItemStyle(), Suggestions);
}

// ---------------------------------------------------------------- the caret following the finger

void TCustomRodoVudaEdit::MouseMove(fmx::TShiftState Shift, float X, float Y) {
    if (CaretFollowsMouse(this)) {
        SetLoupeAt(X, Y, fmx::TLoupeMode::Circle);
        if (InplaceEdit()) {
            TCustomRodoVudaEdit* top = TopLevelEditor();
            const fmx::TPointF p = top->AbsoluteToLocal(LocalToAbsolute(fmx::TPointF{X, Y}));
            top->MouseMove(Shift, p.X, p.Y);
            return;
        }
    }
    TCustomRodoVuda::MouseMove(Shift, X, Y);
}

void TCustomRodoVudaEdit::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    if (CaretFollowsMouse(this)) {
        if (fmx::TTextService* service = TextServiceOf(this)) service->EndSelection();
        if (InplaceEdit()) {
            TCustomRodoVudaEdit* top = TopLevelEditor();
            const fmx::TPointF p = top->AbsoluteToLocal(LocalToAbsolute(fmx::TPointF{X, Y}));
            top->MouseUp(Button, Shift, p.X, p.Y);
            StopCaretFollowingMouse(this);
            return;
        }
        StopCaretFollowingMouse(this);
    }
    TCustomRodoVuda::MouseUp(Button, Shift, X, Y);
    HideLoupe();
}

// ---------------------------------------------------------------- long taps

void TCustomRodoVudaEdit::DoLongTap(const fmx::TPointF& Pt) {
    TRVDataRootProperties* rootProps = RVData ? RootProperties() : nullptr;
    TRVFMXSelectionHandles* handles = rootProps ? RVData->GetFMXSelectionHandles() : nullptr;
    if (rootProps && rootProps->LoupeService && !(handles && handles->IsValid(true))) {
        fmx::TPointF p = AbsoluteToLocal(Pt);
        RVData->AdjustFromClientCoordinates(p.X, p.Y);
        // An item that a single click selects (a picture) is selected as in the viewer.
        const fmx::TPointF docPoint = ClientToDocument(p);
        TCustomRVFormattedData* hitData = nullptr;
        Integer itemNo = -1, offs = 0;
        const bool onSelectableItem = GetItemAt(docPoint.X, docPoint.Y, hitData, itemNo, offs, true) && hitData &&
                                      hitData->IsItemSelectedOnSingleClick(itemNo);
        if (!onSelectableItem) {
            if (fmx::TTextService* service = TextServiceOf(this)) service->BeginSelection();
            SetLoupeAt(p.X, p.Y, fmx::TLoupeMode::Circle);
            MoveCaretTo(p.X, p.Y);
            TCustomRVData* absRoot = RVData->GetAbsoluteRootData();
            absRoot->State.Include(rvstCaretFollowsMouse);
            absRoot->State.Exclude(rvstStartingDragDrop);
            return;
        }
    }
    TCustomRodoVuda::DoLongTap(Pt);
}

void TCustomRodoVudaEdit::LongTapAt(const fmx::TPointF& P) {
    fmx::TTextService* service = TextServiceOf(this);
    if (service) service->BeginSelection();
    try {
        TCustomRodoVuda::LongTapAt(P);
    } catch (...) {
        if (service) service->EndSelection();
        throw;
    }
    if (service) service->EndSelection();
}

// ---------------------------------------------------------------- gestures on the resizer

void TCustomRodoVudaEdit::DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) {
    const bool pan = EventInfo.GestureID == fmx::igiPan, longTap = EventInfo.GestureID == fmx::igiLongTap;
    TRVEditRVData* data = EditRVData();
    TRVItemResizer* resizer = data ? data->Resizer() : nullptr;
    if ((pan || longTap) && resizer) {
        const fmx::TPointF local = AbsoluteToLocal(EventInfo.Location);
        TRVCoord x = local.X, y = local.Y;
        data->AdjustFromClientCoordinates(x, y);
        const bool begin = EventInfo.Flags.Contains(fmx::gfBegin);
        TRVResizeHandleIndex index = rvrhLeftTop;
        if ((begin && data->GetResizeHandleAt(x, y, true, index)) || resizer->Dragging()) {
            Handled = true;
            if (longTap) return;
            TRVCoord docX = x, docY = y;
            ClientToDoc(data, docX, docY);
            if (begin && resizer->MouseDown(docX, docY, true, data->GetPixelsPerInch(), data))
                data->DoXorDrawing(nullptr);
            if (!EventInfo.Flags.Contains(fmx::gfInertia) && resizer->Dragging()) {
                data->ClearXorDrawing(nullptr);
                resizer->DragTo(RVGetKeyboardShiftState(), docX, docY, data);
                data->XorDrawingEx(x, y, nullptr);
            }
            if (EventInfo.Flags.Contains(fmx::gfEnd)) {
                data->ClearXorDrawing(nullptr);
                const bool dragging = resizer->Dragging();
                resizer->MouseUp(docX, docY);
                if (dragging) {
                    // Resizing changes the document, which makes a new resizer: its answers first.
                    const Integer itemNo = resizer->ItemNo();
                    const TRVCoord w = resizer->Width(), h = resizer->Height();
                    data->ResizeItem(itemNo, w, h);
                }
            }
            return;
        }
    }
    TCustomRodoVuda::DoGesture(EventInfo, Handled);
}

// ---------------------------------------------------------------- the smart popup button

void TCustomRodoVudaEdit::AttachSmartPopupToCurrentItem() {
    // The button lives in the absolute root document (ShowSmartPopup puts it there).
    auto* root = RVData ? dynamic_cast<TRodoVudaRVData*>(RVData->GetAbsoluteRootData()) : nullptr;
    TRVSmartPopupButton* button = root ? root->SmartPopupButton() : nullptr;
    if (!button) return;
    TCustomRodoVudaEdit* top = TopLevelEditor();
    TRVEditRVData* data = top->EditRVData();
    button->RVData = data->GetSourceRVData();
    button->ItemNo = top->CurItemNo();
    TCustomRVData* items = data->GetRVData();
    button->Item = button->ItemNo >= 0 && button->ItemNo < items->ItemCount() ? items->GetItem(button->ItemNo) : nullptr;
    root->SetSmartPopupCoords();
}
