// Text entering the editor document: typed characters (KeyPress, InsertTextTyping), written in
// place into the current text item and recorded as typing so that consecutive keystrokes undo
// as one step; strings (InsertTextW and its byte-string, stream and file front ends), cut into
// paragraphs, line breaks and tab items, the first through the caret placement and the rest with
// one record; the current tag and the item-text-edit event.
#include <algorithm>
#include <utility>
#include <cmath>
#include <memory>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVMarker.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "os/CodePages.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

TFontInfo* TextStyle(TRVStyle* Style, Integer StyleNo) {
    if (!Style || StyleNo < 0 || StyleNo >= Style->TextStyles()->Count()) return nullptr;
    return Style->TextStyles()->GetItem(StyleNo);
}

}  // namespace

// The state of one InsertTextW run.
struct TRVEditRVData::TRVTextInsertion {
    bool AutoTag = false, CaretBefore = false;
    // A line or paragraph ends before the next item; the kind of that break; a page break.
    bool BreakPending = false, NewPara = true, PageBreakPending = false;
    bool First = true;
    // Refused by the caret placement: stop.
    bool Stopped = false;
    // The first and the last inserted item, the items the document gained, the split-off text.
    Integer F = -1, L = -1, Added = 0;
    TRVUnicodeString SplitText;
    bool FullReformat = false;
    // The list marker that begins the paragraph of the first item (copied for new paragraphs).
    Integer MarkerNo = -1;
    // Draw items of the paragraphs around the caret, before the change.
    Integer FirstDI = 0, LastDI = -1;
};

// ---------------------------------------------------------------- current tag

void TRVEditRVData::AssignCurTag() {
    ClearCurTag();
    const Integer itemNo = GetCurItemNo();
    if (itemNo < 0 || itemNo >= ItemCount()) return;
    if (IsCurTagApplicable(GetItem(itemNo)->StyleNo, FCurTextStyleNo)) {
        FCurTag = GetItem(itemNo)->Tag;
        FCurTagStyleNo = FCurTextStyleNo;
    }
}

bool TRVEditRVData::IsCurTagApplicable(Integer StyleNo, Integer TagStyleNo) {
    if (StyleNo == TagStyleNo) return true;
    if (EditorClearTagOnStyleApp() || StyleNo < 0 || TagStyleNo < 0) return false;
    TRVStyle* style = GetRVStyle();
    TFontInfo* a = TextStyle(style, StyleNo);
    TFontInfo* b = TextStyle(style, TagStyleNo);
    if (!a || !b) return false;
    return a->Jump() == b->Jump() && a->Protection() == b->Protection();
}

// ---------------------------------------------------------------- item text edit event

bool TRVEditRVData::DoItemTextEdit(const TRVUnicodeString& OldText, Integer ItemNo) {
    return DoItemTextEditEx(OldText, ItemNo, rvutNone);
}

// UndoType rvutNone: the changes join the step that is open.
bool TRVEditRVData::DoItemTextEditEx(const TRVUnicodeString& OldText, Integer ItemNo, TRVUndoType UndoType) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    TRVTag tag = item->Tag;
    Integer styleNo = GetActualStyle(item);
    if (!EditorItemTextEdit(OldText, ItemNo, tag, styleNo)) return false;
    const bool changed = tag != item->Tag || styleNo != GetActualStyle(item);
    if (changed && UndoType != rvutNone) BeginUndoSequence(UndoType, true);
    Do_Tag(ItemNo, tag, true);
    Do_StyleNo(ItemNo, styleNo);
    return changed;
}

// ---------------------------------------------------------------- typing

void TRVEditRVData::KeyPress(Char& Key) {
    // The control deletes the selection before it passes a character on; a partly selected item
    // (a table's cells) and a selection that may not be deleted refuse typing.
    if (!GetRVStyle() || FPartialSelectedItem || !CanDelete(false)) {
        Beep();
        return;
    }
    FCharBuffer += Key;
    if (RVIsHighSurrogate(Key)) return;
    const TRVUnicodeString text = FCharBuffer;
    FCharBuffer.clear();
    InsertTextTyping(text);
}

void TRVEditRVData::InsertStringAsTextItem(TRVUnicodeString& s, TRVUnicodeString& SplitText, Integer StyleNo,
    bool AutoTag, bool CaretBefore) {
    TCustomRVItemInfo* item = CreateTextItem(TRVTag(), FCurParaStyleNo, StyleNo, false, false);
    InsertSomething(item, s, SplitText, AutoTag, CaretBefore, true);
}

void TRVEditRVData::InsertTextTyping_InsertAsNewItem(const TRVUnicodeString& text) {
    if (!EditorBeforeChange(false)) return;
    BeginUndoSequence(rvutMiscTyping, true);
    TRVUndoInfos* step = UndoDest == udUndo && UndoList ? UndoList->LastGroup() : nullptr;
    AssignCurTag();
    TRVUnicodeString s = text, splitText;
    InsertStringAsTextItem(s, splitText, FCurTextStyleNo, true, false);
    // The characters typed behind this one (before the caret moves) continue its step: one Undo
    // takes the whole run back, also when its first character started a new text style.
    if (step && UndoList->LastGroup() == step && !step->IsEmpty()) {
        step->TypedRunItemNo = GetCurItemNo();
        step->TypedRunOffs = GetOffsetInCurItem();
    }
    Change();
    Refresh();
}

void TRVEditRVData::InsertTextTyping(const TRVUnicodeString& text) {
    if (text.empty()) return;
    if (!GetRVStyle() || FPartialSelectedItem || !CanDelete(false)) {
        Beep();
        return;
    }
    if (!DrawItems || CaretOffs < 0 || CaretOffs >= CharEnds.Count()) {
        Beep();
        return;
    }
    const TRVCharPos& stop = CharEnds.Items(CaretOffs);
    if (stop.DrawItemNo < 0 || stop.DrawItemNo >= DrawItems->Count()) {
        Beep();
        return;
    }
    CaretDrawItemNo = stop.DrawItemNo;
    TRVDrawLineInfo* D = DrawItems->Get(CaretDrawItemNo);
    Integer itemNo = D->ItemNo;
    if (IsParaProtected(GetItem(itemNo)->ParaNo, rvpaoReadOnly)) {
        Beep();
        return;
    }
    // The caret's item offset.
    Integer P = GetItem(itemNo)->StyleNo >= 0 ? D->Offs + stop.Offset - 1 : stop.Offset;
    bool shifted = false;
    auto unshift = [&]() {
        if (shifted) --CaretOffs;
        shifted = false;
    };
    if (GetItem(itemNo)->StyleNo != FCurTextStyleNo) {
        if (P < GetOffsAfterItem(itemNo) || CaretDrawItemNo == DrawItems->Count() - 1) {
            InsertTextTyping_InsertAsNewItem(text);
            return;
        }
        // At the end of an item of another style: the text may start the next item of the line
        // when that one has the current style.
        const Integer next = DrawItems->Get(CaretDrawItemNo + 1)->ItemNo;
        if (!GetItem(next)->SameAsPrev() || GetItem(next)->StyleNo != FCurTextStyleNo) {
            InsertTextTyping_InsertAsNewItem(text);
            return;
        }
        itemNo = next;
        ++CaretOffs;
        shifted = true;
        P = 1;
    }
    TCustomRVItemInfo* item = GetItem(itemNo);
    if (TFontInfo* fi = TextStyle(GetRVStyle(), GetActualStyle(item));
        fi && fi->Protection().Contains(rvprModifyProtect)) {
        if (P > GetOffsBeforeItem(itemNo) && P < GetOffsAfterItem(itemNo)) {
            unshift();
            Beep();
            return;
        }
        unshift();
        InsertTextTyping_InsertAsNewItem(text);
        return;
    }

    const Integer oldLen = static_cast<Integer>(GetItemText(itemNo).size());
    const Integer index = std::clamp(P, 1, oldLen + 1);
    if (text.size() < 2) {
        // An empty paragraph typed into takes the current paragraph style; an empty item that
        // shares its paragraph with others (a line break's) keeps the paragraph's style, so that
        // a paragraph never holds two.
        if (oldLen == 0 && IsParaStart(itemNo) && GetLastParaItem(itemNo) == itemNo)
            item->ParaNo = FCurParaStyleNo;
        // The new text is made once; the item's old and new texts then change places by moves,
        // so a paragraph of megabytes is copied once a key, not six times.
        const TRVUnicodeString& stored = GetItemText(itemNo);
        const size_t at = static_cast<size_t>(index - 1);
        TRVUnicodeString newText;
        newText.reserve(stored.size() + text.size());
        newText.append(stored, 0, at).append(text).append(stored, at, TRVUnicodeString::npos);
        // The event sees the item with its new text.
        TRVUnicodeString oldText = std::exchange(GetItem(itemNo)->ItemText, std::move(newText));
        if (DoItemTextEditEx(oldText, itemNo, rvutTyping)) {
            GetItem(itemNo)->ItemText = std::move(oldText);
            Do_InsertSubstring(itemNo, index, text);
            LaterSetBackLiveSpellingTo(itemNo, 0, true);
        } else {
            newText = std::exchange(GetItem(itemNo)->ItemText, std::move(oldText));
            UndoDest = udUndo;
            UndoList->AddTyping(itemNo, index, GetUndoEditor());
            // The item's spelling marks follow the typed character.
            if (!text.empty()) AdjustLiveSpellingOnKeyPress(itemNo, index, text[0]);
            ItemAction(rviaTextModifying, item, newText, this);
            GetItem(itemNo)->ItemText = std::move(newText);
        }
    } else {
        BeginUndoSequence(rvutMiscTyping, true);
        Do_InsertSubstring(itemNo, index, text);
        LaterSetBackLiveSpellingTo(itemNo, 0, true);
    }

    // The whole document is formatted again only when the line's section now needs more than
    // the document's width, as a full formatting would make it: text in a wrapping paragraph
    // needs none (a word longer than the line is cut at its end), so a key that lengthens a
    // long word reformats its paragraph only and measures nothing more.
    if (CalculateParaSectionWidthNeeded(itemNo) > DocumentWidth + kCoordTolerance) {
        Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
        Invalidate();
    } else {
        FormatParas(CharEnds.Items(0).DrawItemNo, CharEnds.Items(CharEnds.Count() - 1).DrawItemNo, 0, true);
    }
    const Integer offs = std::min(index + static_cast<Integer>(text.size()), GetItemTextLength(itemNo) + 1);
    Integer drawItemNo = -1, drawOffs = 0;
    Item2CaretDrawItem(itemNo, offs, drawItemNo, drawOffs);
    if (drawItemNo >= 0) {
        CaretDrawItemNo = drawItemNo;
        OnChangeCaretLine(drawOffs - 2);
        ChangeCaret(false, true, false, false);
    }
    DoAfterFormatAndCaretPositioning(true);
    Change();
}

// ---------------------------------------------------------------- inserting strings

bool TRVEditRVData::CopyParaMarker(Integer ItemNo, Integer DestItemNo, bool SkipHidden, bool AsUndo,
    bool& FullReformat) {
    FullReformat = false;
    if (ItemNo < 0 || ItemNo >= ItemCount() || DestItemNo < 0 || DestItemNo > ItemCount()) return false;
    const Integer first = GetFirstParaItem(ItemNo);
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(first));
    if (!marker || (SkipHidden && IsItemSkippedAsHidden(first))) return false;
    auto* copy = static_cast<TRVMarkerItemInfo*>(marker->CreateCopy(this, false));
    copy->DeleteProtect = false;
    copy->Hidden = false;
    copy->Reset = false;
    // The copy starts a new paragraph of the list: the page break and the clearing of floating
    // boxes stay with the paragraph they were set for.
    copy->SetPageBreakBefore(false);
    copy->SetClearLeft(false);
    copy->SetClearRight(false);
    TRVUnicodeString s = GetItemText(first);
    if (AsUndo) {
        Do_InsertItem(DestItemNo, s, copy, false, FullReformat);
    } else {
        copy->Inserting(this, s, true);
        Items()->InsertObject(DestItemNo, s, copy);
        copy->Inserted(this, DestItemNo);
        AddMarkerInList(DestItemNo);
    }
    return true;
}

bool TRVEditRVData::AddInsertedTextItem(TRVTextInsertion& T, TCustomRVItemInfo* item, TRVUnicodeString& s) {
    if (T.First) {
        if (T.PageBreakPending) {
            item->SetPageBreakBefore(true);
            T.PageBreakPending = false;
        }
        Integer insertItemNo = -1, added = 0, newListNo = -1;
        bool fr = false;
        const bool placed = PlaceItemAtCaret(item, s, T.SplitText, T.AutoTag, false, insertItemNo, added, fr,
            newListNo, false, true);
        if (!placed || !item) {
            // Refused (a beep), or dropped silently: nothing is inserted.
            if (!placed) Beep();
            T.Stopped = true;
            return false;
        }
        T.First = false;
        T.F = T.L = insertItemNo;
        T.Added = added;
        T.FullReformat = T.FullReformat || fr;
        const Integer paraStart = GetFirstParaItem(insertItemNo);
        if (GetItem(paraStart)->StyleNo == rvsListMarker) T.MarkerNo = paraStart;
        T.BreakPending = false;
        return true;
    }
    Integer pos = T.L + 1;
    if (!T.BreakPending || !T.NewPara || T.MarkerNo < 0) {
        item->SetSameAsPrev(!T.BreakPending);
        if (T.BreakPending && !T.NewPara) item->SetBR(true);
        if (T.PageBreakPending) item->SetPageBreakBefore(true);
    } else {
        // A new list paragraph: a copy of the marker first (registered in the marker list, so
        // that the numbering continues), then the text on its line.
        bool fr = false;
        if (CopyParaMarker(T.MarkerNo, pos, false, false, fr)) {
            if (T.PageBreakPending) GetItem(pos)->SetPageBreakBefore(true);
            T.L = pos;
            ++T.Added;
            ++pos;
            item->SetSameAsPrev(true);
        } else {
            item->SetSameAsPrev(false);
            if (T.PageBreakPending) item->SetPageBreakBefore(true);
        }
    }
    T.PageBreakPending = false;
    if (T.AutoTag && item->Tag.empty() && IsCurTagApplicable(item->StyleNo, FCurTagStyleNo)) item->Tag = FCurTag;
    item->Inserting(this, s, true);
    Items()->InsertObject(pos, s, item);
    item->Inserted(this, pos);
    T.L = pos;
    ++T.Added;
    T.BreakPending = false;
    return true;
}

void TRVEditRVData::InsertTextW_AddTextPiece(TRVTextInsertion& T, TRVUnicodeString& Piece) {
    // The piece is taken over: the caller collects the next one in an empty string.
    TRVUnicodeString text = std::move(Piece);
    Piece.clear();
    if (T.Stopped) return;
    if (text.empty() && !T.BreakPending && !T.First) return;
    TRVStyle* style = GetRVStyle();
    TRVUnicodeString s = style && style->SpacesInTab() < 1 ? std::move(text) : ReplaceTabs(text);
    TCustomRVItemInfo* item = CreateTextItem(TRVTag(), FCurParaStyleNo, FCurTextStyleNo, false, false);
    AddInsertedTextItem(T, item, s);
}

void TRVEditRVData::InsertTextW_AddTab(TRVTextInsertion& T) {
    if (T.Stopped) return;
    TCustomRVItemInfo* tab = RVGetItemFactory()->CreateItem(rvsTab, this);
    if (!tab) tab = new TRVTabItemInfo(this);
    tab->StyleNo = rvsTab;
    tab->SetAssociatedTextStyleNo(FCurTextStyleNo);
    tab->ParaNo = FCurParaStyleNo;
    TRVUnicodeString s;
    AddInsertedTextItem(T, tab, s);
}

void TRVEditRVData::InsertTextW(const TRVUnicodeString& AText, bool AutoTag, bool CaretBefore) {
    TRVStyle* style = GetRVStyle();
    const bool tabItems = style && style->SpacesInTab() < 1;
    TRVTextInsertion T;
    T.AutoTag = AutoTag;
    T.CaretBefore = CaretBefore;
    if (DrawItems && CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawItems->Count())
        GetParaBoundsEx(CaretDrawItemNo, CaretDrawItemNo, T.FirstDI, T.LastDI, true);

    // A byte-order mark: skipped; a swapped one means byte-swapped UTF-16.
    TRVUnicodeString text = AText;
    size_t start = 0;
    if (!text.empty() && text[0] == 0xFEFF) {
        start = 1;
    } else if (!text.empty() && text[0] == 0xFFFE) {
        for (size_t i = 1; i < text.size(); ++i)
            text[i] = static_cast<Char>(((text[i] & 0xFF) << 8) | ((text[i] >> 8) & 0xFF));
        start = 1;
    }
    if (start >= text.size()) {
        // Nothing to insert, except an empty item after a full-width item (a break, a table).
        const Integer cur = GetCurItemNo();
        if (cur < 0 || !GetItem(cur)->GetBoolValue(rvbpFullWidth) || GetOffsetInCurItem() < GetOffsAfterItem(cur)) {
            Invalidate();
            return;
        }
    }

    TRVUnicodeString piece;
    const size_t n = text.size();
    for (size_t i = start; i < n && !T.Stopped; ++i) {
        const Char c = text[i];
        switch (c) {
        case 0:
            piece += u'?';
            break;
        case 9:
            if (tabItems) {
                InsertTextW_AddTextPiece(T, piece);
                InsertTextW_AddTab(T);
                T.BreakPending = false;
            } else {
                piece += c;
            }
            break;
        case 10:
        case 13:
            InsertTextW_AddTextPiece(T, piece);
            T.NewPara = true;
            T.BreakPending = true;
            // CR LF and LF CR are one break.
            if (i + 1 < n && text[i + 1] == (c == 10 ? 13 : 10)) ++i;
            break;
        case 11:
        case 0x2028:
            InsertTextW_AddTextPiece(T, piece);
            T.NewPara = false;
            T.BreakPending = true;
            break;
        case 12:
            InsertTextW_AddTextPiece(T, piece);
            if (SupportsPageBreaks()) T.PageBreakPending = true;
            T.BreakPending = true;
            break;
        case 0x2029:
            InsertTextW_AddTextPiece(T, piece);
            T.NewPara = true;
            T.BreakPending = true;
            break;
        default:
            piece += c;
            break;
        }
    }
    InsertTextW_AddTextPiece(T, piece);
    if (!T.Stopped && T.F >= 0) FinalizeTextInsertion(T);
}

void TRVEditRVData::FinalizeTextInsertion(TRVTextInsertion& T) {
    bool fr = false;
    Integer F = T.F, L = T.L;
    const Integer count = L - F;
    if (count > 0) {
        TRVUndoInsertItemsInfo* ui = Do_InsertItems_1(F + 1, count);
        Do_InsertItems_2(F + 1, count, ui, fr);
        T.FullReformat = T.FullReformat || fr;
    }
    Integer C = T.CaretBefore ? GetOffsBeforeItem(L) : GetOffsAfterItem(L);
    bool mergedWithPrev = false;
    if (F == L && F > 0) mergedWithPrev = CanMergeWithNextItem(F - 1, GetItem(F - 1), GetItem(F), false, true);
    const TRVUnicodeString& S = T.SplitText;

    // The last item and the one after it.
    if (L + 1 < ItemCount() && CanMergeWithNextItem(L, GetItem(L), GetItem(L + 1), false, true)) {
        const TRVUnicodeString oldText = S.empty() ? GetItemText(L + 1) : S;
        Do_Concate(L);
        if (GetItem(L)->StyleNo >= 0) {
            if (!mergedWithPrev) DoItemTextEdit(oldText, L);
            GetItem(L)->ClearLiveSpellingResult();
        } else if (!T.CaretBefore) {
            C = 0;
        }
        --T.Added;
    } else if (!S.empty() && L + 1 < ItemCount()) {
        DoItemTextEdit(S, L + 1);
    }

    // The first item and the one before it.
    Integer spellIndex = 0;
    if (F > 0 && F < ItemCount() && CanMergeWithNextItem(F - 1, GetItem(F - 1), GetItem(F), false, true)) {
        const bool prevIsText = GetItem(F - 1)->StyleNo >= 0;
        const Integer prevLen = GetItemTextLength(F - 1);
        if (prevIsText && (T.CaretBefore || F == L)) C += prevLen;
        spellIndex = prevLen;
        const TRVUnicodeString oldText = S.empty() ? GetItemText(F - 1) : S;
        Do_Concate(F - 1);
        if (GetItem(F - 1)->StyleNo >= 0)
            DoItemTextEdit(oldText, F - 1);
        else if (T.CaretBefore || F == L)
            C = 1;
        --F;
        --L;
        GetItem(F)->ClearLiveSpellingResult();
        --T.Added;
    } else if (!S.empty() && F > 0) {
        DoItemTextEdit(S, F - 1);
    }

    const Integer last = ItemCount() - 1;
    F = std::clamp(F, 0, std::max(last, 0));
    L = std::clamp(L, F, std::max(last, 0));
    // As for a typed key: only what a full formatting would widen the document to counts.
    bool full = T.FullReformat || CalculateItemsWidthNeeded(F, L) > DocumentWidth + kCoordTolerance;
    if (T.LastDI < T.FirstDI) {
        // No layout before the change: the whole document.
        Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
        Invalidate();
    } else {
        // After a partial reformat, the later markers of a list the text added paragraphs to
        // are laid out again where their numbers changed.
        const bool whole = ReformatWouldBeFull(full);
        Reformat_(whole, T.FirstDI, T.LastDI, T.Added, true);
        if (!whole && GetItem(GetFirstParaItem(F))->StyleNo == rvsListMarker) UpdateRangeAfterMarkersOrSeq(F, L);
    }

    const Integer caretItem = T.CaretBefore ? F : L;
    const Integer offs = std::min(C, GetOffsAfterItem(caretItem));
    Integer drawItemNo = -1, drawOffs = 0;
    Item2CaretDrawItem(caretItem, offs, drawItemNo, drawOffs);
    if (drawItemNo >= 0) {
        CaretDrawItemNo = drawItemNo;
        OnChangeCaretLine(drawOffs - 2);
        ChangeCaret(false, true, true, false);
    }
    LaterSetBackLiveSpellingTo(F, spellIndex + 1, true);
    DoAfterFormatAndCaretPositioning(true);
}

// ---------------------------------------------------------------- byte strings, streams, files

void TRVEditRVData::InsertTextA(const TRVAnsiString& text, bool AutoTag, bool CaretBefore, TRVCodePage CodePage) {
    InsertTextW(RVAnsiToUnicode(CodePage, text), AutoTag, CaretBefore);
}

bool TRVEditRVData::InsertTextFromStreamW(rtl::TStream* Stream, bool AutoTag) {
    // An odd byte count (or a stream that cannot tell its size) is a failed read like any other:
    // reading errors answer false. An error while the text goes into the document is not a
    // reading error: it is passed on, so that the editor's guard gives the document back.
    TRVUnicodeString text;
    try {
        const Int64 size = Stream->Size() - Stream->Position();
        if (size <= 0) return true;
        RVCheckEvenByteCount(size);
        text = RVReadStreamAsUnicode(Stream);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    InsertTextW(text, AutoTag, false);
    return true;
}

bool TRVEditRVData::InsertTextFromStream(rtl::TStream* Stream, bool OEM, bool AutoTag, TRVCodePage CodePage) {
    TRVAnsiString s;
    try {
        s = RVReadStreamAsRaw(Stream);
        ReplaceZeroBytes(s);
        if (OEM) {
            // OEM bytes to the ANSI code page, in place.
            String wide;
            std::string bytes;
            if (os::MultiByteToWide(os::CP_OEMCP, s, wide) && os::WideToMultiByte(os::CP_ACP, wide, bytes)) s = bytes;
        }
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    InsertTextA(s, AutoTag, false, CodePage);
    return true;
}

namespace {

// The file opened for reading, or nil when it cannot be (a failed read: the insertion answers false).
std::unique_ptr<rtl::TFileStream> OpenForReading(const TRVUnicodeString& FileName) {
    try {
        return std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (...) {
        rtl::InputFailureOnly();
        return nullptr;
    }
}

}  // namespace

bool TRVEditRVData::InsertTextFromFileW(const TRVUnicodeString& FileName, bool AutoTag) {
    std::unique_ptr<rtl::TFileStream> stream = OpenForReading(FileName);
    return stream && InsertTextFromStreamW(stream.get(), AutoTag);
}

bool TRVEditRVData::InsertTextFromFile(const TRVUnicodeString& FileName, bool OEM, bool AutoTag,
    TRVCodePage CodePage) {
    std::unique_ptr<rtl::TFileStream> stream = OpenForReading(FileName);
    return stream && InsertTextFromStream(stream.get(), OEM, AutoTag, CodePage);
}
