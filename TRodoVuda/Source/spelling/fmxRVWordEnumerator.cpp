// The dialog-driven word walk and the spell check over it.
#include "spelling/fmxRVWordEnumerator.h"

#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVItem.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "os/Sound.h"
#include "style/fmxRVStyle.h"

namespace {

// The document that holds Data's items now: Data itself, or for a table cell being edited the
// cell editor's document, into which the cell's items moved. The walk names documents by their
// source (the cell) and reads their items here, since a cell editor can open on the way.
TCustomRVData* Cur(TCustomRVData* Data) { return Data->GetRVData(); }

bool IsTextItem(TCustomRVData* Data, Integer ItemNo) { return Cur(Data)->GetItemStyle(ItemNo) >= 0; }

Integer ItemCountOf(TCustomRVData* Data) { return Cur(Data)->ItemCount(); }

TRVUnicodeString ItemText(TCustomRVData* Data, Integer ItemNo) { return Cur(Data)->GetItemTextW(ItemNo); }

// The offset after the item's last position: text length + 1 for text, 1 for other items.
Integer ItemEnd(TCustomRVData* Data, Integer ItemNo) {
    return IsTextItem(Data, ItemNo) ? static_cast<Integer>(ItemText(Data, ItemNo).size()) + 1 : 1;
}

Integer FirstOffs(TCustomRVData* Data, Integer ItemNo) { return IsTextItem(Data, ItemNo) ? 1 : 0; }

TFontInfo* TextStyleOf(TCustomRVData* Data, Integer ItemNo) {
    TCustomRVData* cur = Cur(Data);
    TRVStyle* style = cur->GetRVStyle();
    const Integer no = cur->GetItem(ItemNo)->GetActualTextStyleNo(cur);
    return style && no >= 0 && no < style->TextStyles()->Count() ? style->TextStyles()->GetItem(no) : nullptr;
}

// Puts the window's close request and the editor's read-only state back in every case.
class TWalkGuard {
public:
    explicit TWalkGuard(TCustomRodoVudaEdit* Edit) : FEdit(Edit), FWasReadOnly(Edit->ReadOnly()) {
        FOld = fmx::SetMainFormCloseQuery([](bool& CanClose) {
            os::MessageBeep();
            CanClose = false;
        });
        FEdit->SetReadOnly(true);
    }
    ~TWalkGuard() {
        fmx::SetMainFormCloseQuery(std::move(FOld));
        FEdit->SetReadOnly(FWasReadOnly);
    }
    bool WasReadOnly() const { return FWasReadOnly; }

private:
    TCustomRodoVudaEdit* FEdit;
    bool FWasReadOnly;
    fmx::TCloseQueryEvent FOld;
};

}  // namespace

bool RVIsSpellDelimiter(TCustomRVData* RVData, Char Ch) {
    if (Ch == u'&') return true;
    return RVData ? RVData->IsDelimiterW(Ch) : (Ch == u' ' || Ch == u'\t');
}

bool RVIsSpellDelimiterAt(TCustomRVData* RVData, const TRVUnicodeString& Text, Integer Index) {
    const Integer n = static_cast<Integer>(Text.size());
    if (Index < 1 || Index > n) return true;
    const Char ch = Text[static_cast<size_t>(Index - 1)];
    if (RVIsApostrophe(ch)) {
        if (Index == 1 || Index == n) return true;
        if (RVIsSpellDelimiter(RVData, Text[static_cast<size_t>(Index)])) return true;
        return RVIsSpellDelimiterAt(RVData, Text, Index - 1);
    }
    return RVIsSpellDelimiter(RVData, ch);
}

// ---------------------------------------------------------------- the walk

void TRVWordEnumerator::Run(TCustomRodoVudaEdit* Edit, TRVEnumScope Scope) {
    FDialogShown = false;
    if (!Edit || !Edit->RVData) return;
    FEdit = Edit;
    FEditorReadOnly = Edit->ReadOnly();
    TWalkGuard guard(Edit);
    FCounter = FCounterMax;
    FWorking = true;
    try {
        TCustomRVData* data = nullptr;
        Integer itemNo = 0, offs = 0;
        GetStartPosition(Scope, data, itemNo, offs);
        if (data && ItemCountOf(data) > 0) WalkFrom(data, itemNo, offs);
    } catch (...) {
        FWorking = false;
        FEdit = nullptr;
        throw;
    }
    FWorking = false;
    FEdit = nullptr;
}

bool TRVWordEnumerator::IsEditorData(TCustomRVData* Data) const {
    return FEdit && Data && FEdit->RVData && Data == FEdit->RVData->GetSourceRVData();
}

void TRVWordEnumerator::GetStartPosition(TRVEnumScope Scope, TCustomRVData*& Data, Integer& ItemNo, Integer& Offs) {
    TCustomRVData* root = FEdit->RVData->GetSourceRVData();
    auto fromStart = [&] {
        Data = root;
        ItemNo = 0;
        Offs = root->ItemCount() > 0 ? FirstOffs(root, 0) : 0;
    };
    if (Scope == rvesFromStart) return fromStart();
    TCustomRodoVudaEdit* top = FEdit->TopLevelEditor();
    Integer sNo = 0, sOffs = 0, eNo = 0, eOffs = 0;
    top->TCustomRodoVuda::GetSelectionBounds(sNo, sOffs, eNo, eOffs, true);
    Data = top->RVData->GetSourceRVData();
    if (sNo < 0 || sNo >= ItemCountOf(Data)) {
        sNo = top->CurItemNo();
        sOffs = top->OffsetInCurItem();
    }
    if (sNo < 0 || sNo >= ItemCountOf(Data)) return fromStart();
    ItemNo = sNo;
    Offs = sOffs;
    const bool inCell = top != FEdit;
    if (Offs >= ItemEnd(Data, ItemNo) && ItemNo + 1 < ItemCountOf(Data)) {
        ++ItemNo;
        Offs = FirstOffs(Data, ItemNo);
    }
    if (!inCell && ItemNo == ItemCountOf(Data) - 1 && Offs >= ItemEnd(Data, ItemNo)) fromStart();
}

Integer TRVWordEnumerator::MoveToWordStart(TCustomRVData* Data, Integer ItemNo, const TRVUnicodeString& Text,
    Integer Offs) {
    if (!CanCheckItem(Data, ItemNo)) return Offs;
    Offs = std::min<Integer>(Offs, static_cast<Integer>(Text.size()));
    while (Offs > 1 && !RVIsSpellDelimiterAt(Data, Text, Offs - 1)) --Offs;
    return std::max<Integer>(Offs, 1);
}

bool TRVWordEnumerator::WalkFrom(TCustomRVData* Data, Integer ItemNo, Integer Offs) {
    if (Offs >= ItemEnd(Data, ItemNo)) {
        if (ItemNo + 1 >= ItemCountOf(Data)) {
            ItemNo = ItemCountOf(Data);
        } else {
            ++ItemNo;
            Offs = FirstOffs(Data, ItemNo);
        }
    }
    if (ItemNo < ItemCountOf(Data)) {
        if (IsTextItem(Data, ItemNo)) {
            Offs = MoveToWordStart(Data, ItemNo, ItemText(Data, ItemNo), Offs);
            if (!CheckItemWords(Data, ItemNo, Offs)) return false;
            ++ItemNo;
        }
        if (!CheckItems(Data, ItemNo)) return false;
    }
    // Out of sub-documents: the parent item's later sub-documents, then the items after it.
    TCustomRVData* root = FEdit->RVData->GetSourceRVData();
    while (Data != root) {
        Integer parentNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        Data->GetParentInfo(parentNo, location);
        TCustomRVData* parent = Data->GetAbsoluteParentData();
        if (!parent || parentNo < 0) return true;
        parent = parent->GetSourceRVData();
        if (parentNo >= ItemCountOf(parent)) return true;
        if (!CheckSubDocuments(parent, parentNo, Data)) return false;
        if (!CheckItems(parent, parentNo + 1)) return false;
        Data = parent;
    }
    return true;
}

bool TRVWordEnumerator::CheckItems(TCustomRVData* Data, Integer ItemNo) {
    for (Integer i = ItemNo; i < ItemCountOf(Data); ++i) {
        if (IsTextItem(Data, i)) {
            if (!CheckItemWords(Data, i, 1)) return false;
        } else if (!CheckSubDocuments(Data, i, nullptr)) {
            return false;
        }
    }
    return true;
}

bool TRVWordEnumerator::CheckSubDocuments(TCustomRVData* Data, Integer ItemNo, TCustomRVData* After) {
    if (Cur(Data)->IsHiddenItem(ItemNo) && !Data->GetOptions().Contains(rvoShowHiddenText)) return true;
    TCustomRVItemInfo* item = Cur(Data)->GetItem(ItemNo);
    Integer storeState = 0;
    TCustomRVData* sub = After ? item->GetSubRVData(storeState, rvdNext, After)
                               : item->GetSubRVData(storeState, rvdFirst, nullptr);
    while (sub) {
        TCustomRVData* src = sub->GetSourceRVData();
        if (!CheckItems(src, 0)) return false;
        sub = item->GetSubRVData(storeState, rvdNext, sub);
    }
    return true;
}

bool TRVWordEnumerator::CanCheckItem(TCustomRVData* RVData, Integer ItemNo) {
    TFontInfo* fi = TextStyleOf(RVData, ItemNo);
    if (fi && fi->Charset() == 2) return false;
    if (RVData->GetOptions().Contains(rvoShowHiddenText)) return true;
    return !(fi && fi->Options().Contains(rvteoHidden));
}

bool TRVWordEnumerator::CheckItemWords(TCustomRVData* Data, Integer& ItemNo, Integer Offs) {
    if (!CanCheckItem(Data, ItemNo)) return true;
    TRVUnicodeString text = ItemText(Data, ItemNo);
    Integer wordStart = 0;
    for (Integer p = Offs;; ++p) {
        const Integer n = static_cast<Integer>(text.size());
        if (p >= n + 2) return true;
        if (p > n || RVIsSpellDelimiterAt(Data, text, p)) {
            if (wordStart > 0) {
                const Integer s = wordStart;
                wordStart = 0;
                if (!ProcessOneWord(Data, ItemNo, s, p, text, p)) return false;
                if (ItemNo >= ItemCountOf(Data)) return true;
            }
        } else if (wordStart == 0) {
            wordStart = p;
        }
    }
}

TCustomRodoVudaEdit* TRVWordEnumerator::EditorFor(TCustomRVData* Data) {
    // The walk makes the editor read-only itself; one that was read-only before stays unchanged.
    if (FEditorReadOnly || !FEdit) return nullptr;
    if (IsEditorData(Data)) return FEdit;
    // A table cell (also inside a table in a cell): its cell editor opens, as a click would open
    // it; a cell that may not be edited gets none.
    auto* formatted = dynamic_cast<TCustomRVFormattedData*>(Data);
    if (!formatted || formatted->GetAbsoluteRootData() != FEdit->RVData->GetAbsoluteRootData()) return nullptr;
    if (!formatted->GetEditor()) {
        const bool wasReadOnly = FEdit->ReadOnly();
        FEdit->SetReadOnly(false);
        try {
            Data->Edit();
        } catch (...) {
            FEdit->SetReadOnly(wasReadOnly);
            throw;
        }
        FEdit->SetReadOnly(wasReadOnly);
    }
    return dynamic_cast<TCustomRodoVudaEdit*>(formatted->GetEditor());
}

bool TRVWordEnumerator::Replace(TCustomRodoVudaEdit* Editor, Integer ItemNo, Integer From, Integer To,
    const TRVUnicodeString& Text) {
    // The cell editor's read-only state is its document editor's.
    const bool wasReadOnly = FEdit->ReadOnly();
    FEdit->SetReadOnly(false);
    bool ok = false;
    try {
        Editor->SetSelectionBounds(ItemNo, From, ItemNo, To);
        if (Editor->CanChange()) {
            Editor->InsertText(Text);
            ok = true;
        }
    } catch (...) {
        FEdit->SetReadOnly(wasReadOnly);
        throw;
    }
    FEdit->SetReadOnly(wasReadOnly);
    return ok;
}

// Processes the word S..E-1 of item ItemNo whose text is T; P is where the item's scan goes on
// (the next position looked at is P + 1). ItemNo and T follow the document when a replacement
// split or merged items.
bool TRVWordEnumerator::ProcessOneWord(TCustomRVData* Data, Integer& ItemNo, Integer S, Integer E,
    TRVUnicodeString& T, Integer& P) {
    FRVData = Data;
    FItemNo = ItemNo;
    FStartOffs = S;
    FEndOffs = E;
    FWord = T.substr(static_cast<size_t>(S - 1), static_cast<size_t>(E - S));
    FText = T;
    FWordChanged = FWordStyleChanged = FTextChanged = false;
    FFontStyle = TextStyleOf(Data, ItemNo);
    const Integer count = ItemCountOf(Data);
    const TRVUnicodeString oldWord = FWord;
    if (!ProcessWord()) return false;

    // The dialog lets the application run: when the item is gone or its text is no longer the
    // one the word came from, nothing is replaced and the walk looks on from the caret.
    const bool stale = ItemNo >= ItemCountOf(Data) || ItemText(Data, ItemNo) != T;
    if (stale) {
        if (IsEditorData(Data)) {
            TCustomRodoVudaEdit* top = FEdit->TopLevelEditor();
            ItemNo = std::min(top->CurItemNo(), ItemCountOf(Data));
            if (ItemNo < ItemCountOf(Data) && IsTextItem(Data, ItemNo)) {
                T = ItemText(Data, ItemNo);
                P = MoveToWordStart(Data, ItemNo, T, top->OffsetInCurItem()) - 1;
            } else {
                T.clear();
                P = 1;
            }
        } else {
            T.clear();
            P = 1;
        }
    } else {
        bool changed = false;
        // A word in a table cell is replaced in the cell's editor, opened for it.
        if (FTextChanged || FWordChanged) {
            if (TCustomRodoVudaEdit* editor = EditorFor(Data)) {
                if (FTextChanged)
                    changed = Replace(editor, ItemNo, 1, static_cast<Integer>(T.size()) + 1, FText);
                else
                    changed = Replace(editor, ItemNo, S, E, FWord);
            }
        }
        changed = changed || FWordStyleChanged;
        if (changed && ItemCountOf(Data) != count) {
            TCustomRodoVudaEdit* top = FEdit->TopLevelEditor();
            ItemNo = top->CurItemNo();
            P = top->OffsetInCurItem() - 1;
        } else if (changed && FTextChanged) {
            const TRVUnicodeString now = ItemNo < ItemCountOf(Data) ? ItemText(Data, ItemNo) : TRVUnicodeString();
            Integer d = 1;
            while (d <= static_cast<Integer>(std::min(now.size(), T.size())) && now[d - 1] == T[d - 1]) ++d;
            while (d > 1 && !RVIsSpellDelimiterAt(Data, now, d)) --d;
            P = std::min(d, S) - 1;
        } else if (changed) {
            P = S + static_cast<Integer>(FWord.size());
        } else {
            P = S + static_cast<Integer>(oldWord.size());
        }
        if (changed) T = ItemNo < ItemCountOf(Data) ? ItemText(Data, ItemNo) : TRVUnicodeString();
    }
    if (--FCounter <= 0) {
        fmx::ProcessPendingMessages();
        FCounter = FCounterMax;
    }
    return true;
}

void TRVWordEnumerator::SelectCurrentWord() {
    if (!FEdit || !FRVData || FItemNo >= ItemCountOf(FRVData)) return;
    // A word in a cell is shown selected in the cell's editor.
    TCustomRodoVudaEdit* editor = IsEditorData(FRVData) ? FEdit : EditorFor(FRVData);
    if (!editor) return;
    editor->SetSelectionBounds(FItemNo, FStartOffs, FItemNo, FEndOffs);
    // Setting the bounds draws nothing: the editor is painted again (with the cell editors over
    // it), so that the word asked about before (ignored, or in another cell) shows unselected.
    FEdit->RVData->Refresh();
}

// ---------------------------------------------------------------- the spell check

bool TRVSpellWordEnumerator::ProcessWord() {
    TRVSpellCheckerHelper* helper = FSpellChecker->IsAvailable() ? FSpellChecker->Helper() : nullptr;
    if (!helper) return true;
    switch (helper->CheckWord(FWord)) {
    case rvwcrOk:
        return true;
    case rvwcrReplace: {
        std::unique_ptr<TRVStringList> s = FSpellChecker->Suggest(FWord);
        if (s && s->Count() > 0) {
            FWord = s->Strings(0);
            FWordChanged = true;
        }
        return true;
    }
    case rvwcrDelete:
        FWord.clear();
        FWordChanged = true;
        return true;
    case rvwcrAsk:
        return AskInDialog();
    }
    return true;
}

bool TRVSpellWordEnumerator::AskInDialog() {
    std::unique_ptr<TRVStringList> suggestions = FSpellChecker->Suggest(FWord);
    SelectCurrentWord();
    if (!frm) {
        // The dialog belongs to the window of the editor being checked.
        frm = fmx::RVCreateSpellForm(
            FSpellChecker->SpellFormStyle() == rvsfsMSWord ? fmx::sfkWord : fmx::sfkClassic, FEdit);
        // No dialog can be shown (no widget application): the check stops here.
        if (!frm) return false;
        if (FSpellChecker->OnSpellFormLocalize) FSpellChecker->OnSpellFormLocalize(FSpellChecker, frm.get());
        if (FSpellChecker->OnSpellForm) FSpellChecker->OnSpellForm(FSpellChecker, frm.get());
    }
    std::vector<String> list;
    if (suggestions)
        for (Integer i = 0; i < suggestions->Count(); ++i) list.push_back(suggestions->Strings(i));
    frm->SetSuggestions(list);
    const TRVSpellFormActions features = FSpellChecker->SupportsFeatures();
    fmx::TSpellFormFont font;
    if (FFontStyle) {
        font.Name = FFontStyle->FontName();
        font.Size = FFontStyle->Size();
        font.Bold = FFontStyle->Style().Contains(fmx::fsBold);
        font.Italic = FFontStyle->Style().Contains(fmx::fsItalic);
    }
    frm->Init(FWord, FText, FStartOffs, FEndOffs - FStartOffs, features.Contains(rvsfaAdd),
        features.Contains(rvsfaIgnoreAll), features.Contains(rvsfaChangeAll), font);
    FDialogShown = true;
    const Integer r = frm->ShowModal();
    const TRVUnicodeString corrected = frm->GetCorrectedText();
    FSpellChecker->DoSpellFormAction(r, FWord, corrected);
    switch (r) {
    case fmx::mrSpellAdd:
        FSpellChecker->AddToDictionary(FWord);
        break;
    case fmx::mrSpellCancel:
        return false;
    case fmx::mrSpellIgnoreAll:
        FSpellChecker->AddToIgnoreList(FWord);
        break;
    case fmx::mrSpellChangeAll:
        FSpellChecker->AddToAutoreplaceList(FWord, corrected);
        [[fallthrough]];
    case fmx::mrSpellChange:
        if (frm->IsReplacingItemText()) {
            FText = corrected;
            FTextChanged = true;
        } else {
            FWord = corrected;
            FWordChanged = true;
        }
        break;
    default:
        break;
    }
    return true;
}
