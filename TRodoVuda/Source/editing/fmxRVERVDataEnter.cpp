// New paragraphs and character codes. OnEnterPress_ is the Enter key of the editor (Shift+Enter:
// a line break): inside a line it splits the paragraph at the caret (in a text item, before or
// after an item); at the start or end of a line it adds an empty line before or after it, with
// the styles that follow (GetNextParaNo, GetNextStyleNo). A list paragraph's marker is copied to
// the new paragraph so that its numbering continues. ReplaceCharCode (Alt+X) turns the
// hexadecimal code before the caret into its character and back.
#include <algorithm>

#include "document/fmxRVMarker.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The longest hexadecimal code Alt+X converts.
constexpr Integer kMaxCodeDigits = 6;

bool IsHexDigit(Char c) { return rtl::HexDigitValue(c) >= 0; }

bool AllHexDigits(const TRVUnicodeString& s) { return std::all_of(s.begin(), s.end(), IsHexDigit); }

// The value of up to six hexadecimal digits.
Cardinal HexValue(const TRVUnicodeString& s) {
    Cardinal v = 0;
    for (Char c : s) {
        const Cardinal d = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
        v = v * 16 + d;
    }
    return v;
}

// At least four upper-case hexadecimal digits.
TRVUnicodeString HexCode(Cardinal Value) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    TRVUnicodeString r;
    do {
        r.insert(r.begin(), kDigits[Value & 0xF]);
        Value >>= 4;
    } while (Value != 0);
    while (r.size() < 4) r.insert(r.begin(), u'0');
    return r;
}

// Alt+X makes only characters a document can hold: no NUL, no lone surrogate, nothing above
// the last code point.
bool IsInsertableCodePoint(Cardinal Code) { return Code != 0 && Code <= 0x10FFFF && !(Code >= 0xD800 && Code <= 0xDFFF); }

}  // namespace

// ---------------------------------------------------------------- the styles that follow

Integer TRVEditRVData::GetNextParaNo(Integer ParaNo) {
    TRVStyle* style = GetRVStyle();
    if (!style || ParaNo < 0 || ParaNo >= style->ParaStyles()->Count()) return ParaNo;
    TParaInfo* para = style->ParaStyles()->GetItem(ParaNo);
    TRVDataRootProperties* root = GetRootProperties();
    if (root && root->UseStyleTemplates) {
        TRVStyleTemplateCollection* templates = style->StyleTemplates();
        const TRVStyleTemplate* t = templates ? templates->FindItemById(para->StyleTemplateId()) : nullptr;
        const TRVStyleTemplate* next = t ? t->Next() : nullptr;
        if (t && next && next != t) {
            // The paragraph's own changes kept, the next template applied over them.
            TParaInfo tmp;
            tmp.Assign(para);
            TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, &tmp);
            TRVStyleTemplate::ApplyToParaStyle(next, &tmp);
            return GetOrAddParaStyle(&tmp);
        }
    } else if (para->NextParaNo() >= 0 && para->NextParaNo() < style->ParaStyles()->Count()) {
        // A next style outside the sheet (a damaged file) counts as none.
        return para->NextParaNo();
    }
    return para->Options().Contains(rvpaoReadOnly) ? 0 : ParaNo;
}

Integer TRVEditRVData::GetNextStyleNo(Integer StyleNo, Integer ParaNo, bool NewLine) {
    if (StyleNo < 0) StyleNo = FCurTextStyleNo;
    TRVStyle* style = GetRVStyle();
    if (!style || StyleNo < 0 || StyleNo >= style->TextStyles()->Count()) return StyleNo;
    TFontInfo* font = style->TextStyles()->GetItem(StyleNo);
    TRVDataRootProperties* root = GetRootProperties();
    if (!root || !root->UseStyleTemplates) {
        if (StyleNo != FCurTextStyleNo) return FCurTextStyleNo;
        if (font->NextStyleNo() >= 0 && font->NextStyleNo() < style->TextStyles()->Count()) return font->NextStyleNo();
        return FCurTextStyleNo;
    }
    if (!font->Jump() && !NewLine) return StyleNo;
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    if (!templates) return StyleNo;
    const TRVStyleTemplate* t = templates->FindItemById(font->StyleTemplateId());
    const TRVStyleTemplate* pt = templates->FindItemById(font->ParaStyleTemplateId());
    const TRVStyleTemplate* b = pt;
    if (NewLine && pt && pt->Next()) b = pt->Next();
    if (NewLine && b == pt && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count() &&
        style->ParaStyles()->GetItem(ParaNo)->Options().Contains(rvpaoReadOnly))
        b = style->ParaStyles()->Count() > 0
                ? templates->FindItemById(style->ParaStyles()->GetItem(0)->StyleTemplateId())
                : nullptr;
    TFontInfo tmp;
    tmp.Assign(font);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, &tmp, pt);
    tmp.SetJump(false);
    TRVStyleTemplate::ApplyToTextStyle(font->Jump() ? nullptr : t, &tmp, b);
    tmp.SetParaStyleTemplateId(b ? b->Id() : -1);
    return GetOrAddTextStyle(&tmp);
}

// ---------------------------------------------------------------- Enter

void TRVEditRVData::OnEnterPress_PlaceCaret() {
    if (!DrawItems || CaretDrawItemNo < 0 || CaretDrawItemNo >= DrawItems->Count()) return;
    PlaceCaretOnLine(CaretDrawItemNo, GetOffsBeforeDrawItem(CaretDrawItemNo), true);
    ChangeCaret(false, true, false, false);
}

bool TRVEditRVData::OnEnterPress_(bool Shift, bool Recursive) {
    // A table with selected cells takes no line break, as it takes no typed character: the caret
    // is hidden then, and a new line at it would land beside the table.
    if (FPartialSelectedItem) {
        Beep();
        return false;
    }
    if (!GetRVStyle() || GetRVStyle()->ParaStyles()->Count() == 0 || !DrawItems || CaretOffs < 0 ||
        CaretOffs >= CharEnds.Count())
        return false;
    const Integer drawItemNo = CharEnds.Items(CaretOffs).DrawItemNo;
    if (drawItemNo < 0 || drawItemNo >= DrawItems->Count()) return false;
    CaretDrawItemNo = drawItemNo;
    const Integer I = DrawItems->Get(CaretDrawItemNo)->ItemNo;
    const Integer paraNo = GetItem(I)->ParaNo;
    const bool readOnly = IsParaProtected(paraNo, rvpaoReadOnly);
    if (IsParaProtected(paraNo, rvpaoDoNotWantReturns) || (Shift && readOnly)) {
        Beep();
        return false;
    }
    bool result;
    // Line sense: a wrapped line's start or end counts, not only the paragraph's.
    if (IsCaretAtTheBeginningOfParaOrLine(false, false) || IsCaretAtTheEndOfParaOrLine(false)) {
        if (readOnly && !IsCaretAtTheBeginningOfParaOrLine(true, false) && !IsCaretAtTheEndOfParaOrLine(true)) {
            Beep();
            return false;
        }
        BeginUndoSequence(rvutMiscTyping, true);
        result = OnEnterPress_AtLineBoundary(Shift, Recursive, I);
    } else {
        if (readOnly) {
            Beep();
            return false;
        }
        BeginUndoSequence(rvutMiscTyping, true);
        result = OnEnterPress_InsideLine(Shift, I);
    }
    // A refused case leaves an empty step, which goes.
    UndoList->EndItem(GetUndoEditor());
    return result;
}

bool TRVEditRVData::OnEnterPress_InsideLine(bool Shift, Integer I) {
    TCustomRVItemInfo* item = GetItem(I);
    TParaInfo* para = GetRVStyle()->ParaStyles()->GetItem(std::clamp(item->ParaNo, 0,
        GetRVStyle()->ParaStyles()->Count() - 1));
    // Taken before the change: the paragraphs of the caret line and the width of its section.
    Integer paraStartDI = 0, paraEndDI = -1;
    GetParaBoundsEx(CharEnds.Items(0).DrawItemNo, CharEnds.Items(CharEnds.Count() - 1).DrawItemNo, paraStartDI,
        paraEndDI, true);
    const TRVCoord minWidth = CalculateParaSectionMinWidthDef(I);
    const bool noWrap = para->Options().Contains(rvpaoNoWrap) || !GetWordWrap();
    const Integer c = CharPosToItemOffs(CaretOffs);

    bool fr = false, anyFr = false;
    Integer added = 0;
    Integer marker = -1;    // a copied marker to renumber from
    Integer lineStart = -1; // the item that begins the new line
    auto refuse = [this]() {
        Beep();
        return false;
    };
    // The new line starts at item N (before-item and after-item cases).
    auto breakBefore = [&](Integer N, Integer MarkerSource) {
        if (IsProtected(N, rvprParaStartProtect) || IsSticking(N - 1, true)) return false;
        if (Shift) {
            Do_NewLine(N, false, -1, fr);
            anyFr = anyFr || fr;
            Do_BR(N, true, fr);
            anyFr = anyFr || fr;
        } else if (CopyParaMarker(MarkerSource, N, true, true, fr)) {
            anyFr = anyFr || fr;
            LaterSetBackLiveSpellingTo(N, 0, true);
            added = 1;
            marker = N;
        } else {
            Do_NewLine(N, false, -1, fr);
            anyFr = anyFr || fr;
        }
        lineStart = N;
        return true;
    };

    if (c > GetOffsBeforeItem(I)) {
        if (c < GetOffsAfterItem(I)) {
            // The split case: the rest of the text item goes to the new line.
            if (item->StyleNo < 0 || IsProtected(I, rvprParaStartProtect) || IsProtected(I, rvprModifyProtect))
                return refuse();
            const TRVUnicodeString oldText = GetItemTextW(I);
            TRVUnicodeString tail = oldText.substr(static_cast<size_t>(c - 1));
            Do_DeleteSubstring(I, c, -1);
            TCustomRVItemInfo* newItem = RVCloneTextItemForSplit(item, this);
            newItem->SetSameAsPrev(false);
            newItem->SetBR(false);
            DoItemTextEdit(oldText, I);
            Integer pos = I + 1;
            lineStart = I + 1;
            added = 1;
            if (Shift) {
                newItem->SetBR(true);
            } else if (CopyParaMarker(I, I + 1, true, true, fr)) {
                anyFr = anyFr || fr;
                newItem->SetSameAsPrev(true);
                pos = I + 2;
                marker = I + 1;
                added = 2;
            }
            Do_InsertItem(pos, tail, newItem, false, fr);
            anyFr = anyFr || fr;
            DoItemTextEdit(oldText, pos);
            LaterSetBackLiveSpellingTo(I, 0, true);
        } else {
            // The after-item case: the next item of the line starts the new line.
            if (CaretDrawItemNo + 1 >= DrawItems->Count()) return false;
            TRVDrawLineInfo* next = DrawItems->Get(CaretDrawItemNo + 1);
            if (next->FromNewLine) return false;
            const Integer N = next->ItemNo;
            if (!breakBefore(N, N)) return refuse();
        }
    } else {
        // The before-item case: item I starts the new line.
        if (!breakBefore(I, I - 1)) return refuse();
    }

    const bool fullFormat = (noWrap && minWidth >= DocumentWidth - kCoordTolerance) || anyFr;
    Reformat_(fullFormat, paraStartDI, paraEndDI, added, true);
    if (!fullFormat && marker >= 0) UpdateRangeAfterMarkersOrSeq(marker, marker);
    Item2FirstDrawItem(lineStart, CaretDrawItemNo);
    OnEnterPress_PlaceCaret();
    DoAfterFormatAndCaretPositioning(true);
    return true;
}

bool TRVEditRVData::OnEnterPress_AtLineBoundary(bool Shift, bool Recursive, Integer I) {
    TCustomRVItemInfo* item = GetItem(I);
    const bool atEnd = IsCaretAtTheLineEnd();
    if (IsProtected(I, rvprParaStartProtect) || (atEnd ? IsSticking(I, true) : IsSticking(I - 1, true))) {
        Beep();
        return false;
    }
    // The draw items of the caret line, taken before the change.
    const Integer firstDI = CharEnds.Items(0).DrawItemNo;
    const Integer lastDI = CharEnds.Items(CharEnds.Count() - 1).DrawItemNo;
    Integer added = 1;
    Integer marker = -1;
    const Integer P = I > 0 ? GetPrevNonHiddenItemNo(I) : -1;

    // The paragraph section of I, with hidden items at its ends.
    Integer First = I, Last = I;
    ExpandToParaSection(I, I, First, Last);
    if (IsItemSkippedAsHidden(First))
        while (First > 0 && IsItemSkippedAsHidden(First - 1)) --First;
    if (IsItemSkippedAsHidden(Last))
        while (Last + 1 < ItemCount() && IsItemSkippedAsHidden(Last + 1)) ++Last;
    if (IsListMarkerItem(GetItem(First)) && First < Last) ++First;

    // Shift+Enter where a line break cannot go acts as Enter.
    if ((atEnd && GetItem(Last)->ParaNo != item->ParaNo) || (!atEnd && I != First)) Shift = false;

    // Enter in an empty list item ends the list: the marker goes (one step), then a paragraph
    // is added after the item (another step).
    if (!Shift && !Recursive && item->StyleNo >= 0 && GetItemTextW(I).empty() && P >= 0 && IsListMarkerItem(GetItem(P))) {
        OnBackSpacePress_(false, false, false, 0);
        OnEnterPress_(false, true);
        return true;
    }

    // The styles of the new line.
    if (atEnd) SetCurTextStyleNo(GetNextStyleNo(GetActualStyle(item), item->ParaNo, true));
    if (!Shift && (Last + 1 >= ItemCount() || !GetItem(Last + 1)->BR())) {
        if (atEnd)
            SetCurParaStyleNo(GetNextParaNo(item->ParaNo));
        else if (IsParaProtected(item->ParaNo, rvpaoReadOnly))
            SetCurParaStyleNo(0);
    }
    TFontInfo* curFont = TextStyleOf(GetActualCurStyleNo());
    const Integer newStyleNo = curFont && curFont->Protection().Contains(rvprModifyProtect) ? 0 : FCurTextStyleNo;
    const Integer newParaNo = Shift ? item->ParaNo : FCurParaStyleNo;
    TCustomRVItemInfo* newItem = CreateTextItem(TRVTag(), newParaNo, newStyleNo, false, false);
    bool fr = false;
    if (Shift) {
        if (atEnd) {
            newItem->SetBR(!IsFullWidth(item));
        } else {
            newItem->SetBR(item->BR() && I > 0 && !IsFullWidth(GetItem(I - 1)));
            Do_BR(First, true, fr);
        }
    }
    if (item->StyleNo == newItem->StyleNo) {
        newItem->Tag = item->Tag;
        newItem->Hint = item->Hint;
    }

    Integer pos, C;
    if (atEnd) {
        pos = Last + 1;
        C = pos;
        if (!Shift && newItem->ParaNo == item->ParaNo && CopyParaMarker(I, Last + 1, false, true, fr)) {
            marker = Last + 1;
            ++added;
            ++pos;
            C = pos;
            newItem->SetSameAsPrev(true);
        }
    } else {
        pos = First;
        C = I + 1;
        const bool afterMarker = First > 0 && IsListMarkerItem(GetItem(First - 1));
        if (!Shift) {
            if (afterMarker) newItem->SetSameAsPrev(true);
            if (CopyParaMarker(First, First, true, true, fr)) {
                // The old content becomes the next list item under the copy; the new item is an
                // empty list item under the old marker.
                marker = First + 1;
                Do_NewLine(First + 1, true, -1, fr);
                ++added;
                ++C;
            } else {
                Do_NewLine(First, false, -1, fr);
            }
        } else if (afterMarker) {
            newItem->SetSameAsPrev(true);
            Do_NewLine(First, false, -1, fr);
            Do_BR(First, true, fr);
        }
    }
    TRVUnicodeString empty;
    {
        // The current styles were chosen above: the template adjustment must not change them.
        TRVStateScope noAdjustment(GetAbsoluteRootData()->State, rvstNoStyleTemplateAdjustment);
        Do_InsertItem(pos, empty, newItem, false, fr);
    }
    if (!atEnd && !IsProtected(C, rvprModifyProtect)) Do_MoveCP(C, pos);
    LaterSetBackLiveSpellingTo(pos, 0, true);

    FormatParas(firstDI, lastDI, added, true);
    if (marker >= 0) UpdateRangeAfterMarkersOrSeq(marker, marker);
    Item2FirstDrawItem(C, CaretDrawItemNo);
    OnEnterPress_PlaceCaret();
    DoAfterFormatAndCaretPositioning(true);
    return true;
}

// ---------------------------------------------------------------- character codes

void TRVEditRVData::GetCurrentHexNumberOrChar(TRVUnicodeString& Res, Integer& ItemNo, Integer& Offs,
    Integer MaxLength) {
    Res.clear();
    ItemNo = GetCurItemNo();
    Offs = GetOffsetInCurItem();
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    if (Offs <= GetOffsBeforeItem(ItemNo) && ItemNo > 0 && !IsNonHiddenFromNewLine(ItemNo)) {
        // At the start of an item inside a line: the text before the caret ends the item before.
        --ItemNo;
        while (ItemNo > 0 && IsItemSkippedAsHidden(ItemNo)) --ItemNo;
        Offs = GetOffsAfterItem(ItemNo);
    }
    if (GetItem(ItemNo)->StyleNo < 0) return;
    const TRVUnicodeString& s = GetItemTextW(ItemNo);
    const bool atFirst = Offs <= GetOffsBeforeItem(ItemNo);
    Offs = std::min<Integer>(Offs, static_cast<Integer>(s.size()) + 1) - 1;
    if (atFirst || Offs < 1) return;
    for (Integer i = Offs; i >= 1 && static_cast<Integer>(Res.size()) < MaxLength && IsHexDigit(s[i - 1]); --i)
        Res.insert(Res.begin(), s[i - 1]);
    if (Res.empty()) {
        Res = s.substr(static_cast<size_t>(Offs - 1), 1);
        if (RVIsLowSurrogate(s[Offs - 1]) && Offs >= 2 && RVIsHighSurrogate(s[Offs - 2]))
            Res = s.substr(static_cast<size_t>(Offs - 2), 2);
    }
}

bool TRVEditRVData::ReplaceCharCode() {
    TRVUnicodeString s = GetSelTextW(false);
    Integer itemNo = -1, offs = -1;
    const bool fromSelection = !s.empty();
    if (fromSelection) {
        const size_t n = s.size();
        // Two selected digits convert like two digits before the caret.
        if (n > static_cast<size_t>(kMaxCodeDigits) || (n > 2 && !AllHexDigits(s)) ||
            (n == 2 && !AllHexDigits(s) && !(RVIsHighSurrogate(s[0]) && RVIsLowSurrogate(s[1]))))
            s.clear();
    } else {
        GetCurrentHexNumberOrChar(s, itemNo, offs, kMaxCodeDigits);
    }
    if (s.empty()) return false;
    const Integer len = static_cast<Integer>(s.size());
    // Selects [From, To) of the item and makes its text style current.
    auto select = [&](Integer From, Integer To) {
        SetSelectionBounds(itemNo, From, itemNo, To);
        DoOnSelection(false);
        SetCurTextStyleNo(GetActualStyle(GetItem(itemNo)));
    };
    TRVUnicodeString replacement;
    if (len > 1 && IsHexDigit(s[0])) {
        const Cardinal code = HexValue(s);
        if (!IsInsertableCodePoint(code)) return false;
        if (!fromSelection) select(offs - len + 1, offs + 1);
        replacement = RVCodePointToUnicode(code);
    } else if (len == 1) {
        if (!fromSelection) select(offs, offs + 1);
        replacement = HexCode(s[0]);
    } else if (len == 2 && RVIsHighSurrogate(s[0]) && RVIsLowSurrogate(s[1])) {
        if (!fromSelection) select(offs - 1, offs + 1);
        replacement = HexCode(0x10000 + ((static_cast<Cardinal>(s[0]) - 0xD800) << 10) + (s[1] - 0xDC00));
    } else {
        return false;
    }
    return EditorInsertTextW(replacement);
}

bool TRVEditRVData::EditorInsertTextW(const TRVUnicodeString& Text) {
    if (IRVEditorHooksControl* c = HooksControl()) return c->ControlInsertTextW(Text);
    TRVStateScope keepTag(State, rvstDoNotClearCurTag);
    if (FPartialSelectedItem || !CanDelete(false)) {
        Beep();
        return false;
    }
    if (!EditorBeforeChange(false)) return false;
    BeginUndoSequence(rvutInsert, true);
    SetUndoGroupMode(true);
    try {
        const Integer styleNo = GetActualCurStyleNo();
        AssignCurTag();
        DeleteSelection_(false);
        Deselect(nullptr, true);
        SetCurTextStyleNo(styleNo);
        InsertTextW(Text, true, false);
    } catch (...) {
        SetUndoGroupMode(false);
        throw;
    }
    SetUndoGroupMode(false);
    Change();
    Refresh();
    return true;
}
