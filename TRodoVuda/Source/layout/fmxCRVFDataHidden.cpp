// Items as displayed: which items are hidden from view, and the paragraph and line starts as
// the reader sees them. Hidden text (a text style with rvteoHidden) and hidden non-text items
// (their Hidden flag) are skipped unless the options contain rvoShowHiddenText; a list marker
// is skipped too when nothing after it up to the next line start is shown.
//
// Every walk here is bounded by the stretch of skipped items it crosses (plus, for a list
// marker, the rest of its line), so queries stay linear in what they look at.
#include "layout/fmxCRVFData.h"

// ---------------------------------------------------------------- hidden items

bool TCustomRVFormattedData::ShowsHiddenText() { return GetOptions().Contains(rvoShowHiddenText); }

bool TCustomRVFormattedData::CanTextBeHidden() {
    TRVDataRootProperties* props = GetRootProperties();
    if (props && props->UseStyleTemplates) return true;
    TRVStyle* style = GetRVStyle();
    if (!style) return false;
    TFontInfos* styles = style->TextStyles();
    for (Integer i = 0; i < styles->Count(); ++i)
        if (styles->GetItem(i)->Options().Contains(rvteoHidden)) return true;
    return false;
}

bool TCustomRVFormattedData::IsItemHiddenRaw(TCustomRVItemInfo* Item) {
    if (Item->StyleNo >= 0) {
        if (FNoHiddenText) return false;
        TFontInfo* t = TextStyleOf(GetActualStyle(Item));
        return t && t->Options().Contains(rvteoHidden);
    }
    auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(Item);
    return nonText && nonText->Hidden;
}

bool TCustomRVFormattedData::IsRestOfLineHidden(Integer ItemNo) {
    for (Integer i = ItemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        // A marker inside the run is skipped exactly when what follows it is, which this walk
        // checks anyway.
        if (item->StyleNo == rvsListMarker) continue;
        if (!IsItemHiddenRaw(item)) return false;
    }
    return true;
}

bool TCustomRVFormattedData::IsSkipped(Integer ItemNo, bool ShowHidden) {
    if (ShowHidden || FNoneSkipped) return false;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (IsItemHiddenRaw(item)) return true;
    return item->StyleNo == rvsListMarker && IsRestOfLineHidden(ItemNo);
}

bool TCustomRVFormattedData::IsItemSkippedAsHidden(Integer ItemNo) {
    return !FNoneSkipped && IsSkipped(ItemNo, ShowsHiddenText());
}

bool TCustomRVFormattedData::IsAnyItemSkipped() {
    for (Integer i = 0; i < ItemCount(); ++i)
        if (IsSkipped(i, false)) return true;
    return false;
}

bool TCustomRVFormattedData::IsItemObjectHidden(TCustomRVItemInfo* Item) {
    return !ShowsHiddenText() && IsItemHiddenRaw(Item);
}

bool TCustomRVFormattedData::IsHiddenUpToLineEnd(Integer ItemNo) {
    if (ShowsHiddenText()) return false;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // A marker is skipped when the rest of its line is; any other item by its own test.
    if (item->StyleNo != rvsListMarker && !IsItemHiddenRaw(item)) return false;
    return IsRestOfLineHidden(ItemNo);
}

bool TCustomRVFormattedData::AreSpecialCharactersShown() {
    return GetOptions().Contains(rvoShowSpecialCharacters) && !State.Contains(rvstNoSpecialCharacters);
}

// ---------------------------------------------------------------- walking over shown items

Integer TCustomRVFormattedData::PrevShown(Integer ItemNo, bool ShowHidden) {
    for (Integer i = ItemNo - 1; i >= 0; --i)
        if (!IsSkipped(i, ShowHidden)) return i;
    return -1;
}

Integer TCustomRVFormattedData::GetFirstNonHiddenItemNo() {
    const bool sh = ShowsHiddenText();
    for (Integer i = 0; i < ItemCount(); ++i)
        if (!IsSkipped(i, sh)) return i;
    return -1;
}

// Read from the end without bringing a pending renumbering of the items up to date (only whether
// an item is shown matters here), so that asking right after an edit costs the items skipped,
// not a walk over the rest of the document.
Integer TCustomRVFormattedData::GetLastNonHiddenItemNo() {
    const bool sh = ShowsHiddenText();
    for (Integer i = ItemCount() - 1; i >= 0; --i) {
        if (sh) return i;
        // The entry as stored (the base list's own Get renumbers nothing).
        auto* item = static_cast<TCustomRVItemInfo*>(
            static_cast<rtl::TObject*>(static_cast<const rtl::TList*>(Items())->Get(i)));
        if (IsItemHiddenRaw(item)) continue;
        if (item->StyleNo == rvsListMarker && IsRestOfLineHidden(i)) continue;
        return i;
    }
    return -1;
}

Integer TCustomRVFormattedData::GetPrevNonHiddenItemNo(Integer ItemNo) {
    if (ItemNo > ItemCount()) ItemNo = ItemCount();
    return PrevShown(ItemNo, ShowsHiddenText());
}

Integer TCustomRVFormattedData::GetNextNonHiddenItemNo(Integer ItemNo) {
    const bool sh = ShowsHiddenText();
    for (Integer i = ItemNo < -1 ? 0 : ItemNo + 1; i < ItemCount(); ++i)
        if (!IsSkipped(i, sh)) return i;
    return -1;
}

// ---------------------------------------------------------------- paragraphs and lines as displayed

bool TCustomRVFormattedData::IsNonHiddenStart(Integer ItemNo, bool Para) {
    auto starts = [&](Integer i) { return Para ? IsParaStart(i) : IsFromNewLine(i); };
    if (starts(ItemNo)) return true;
    // Nothing skipped: the shown item before is the item before.
    if (FNoneSkipped) return ItemNo <= 0 || GetItem(ItemNo - 1)->GetBoolValue(rvbpFullWidth);
    const bool sh = ShowsHiddenText();
    if (sh || IsSkipped(ItemNo, sh)) return false;
    const Integer p = PrevShown(ItemNo, sh);
    if (p < 0) return true;  // only skipped items precede it
    return GetItem(p)->GetBoolValue(rvbpFullWidth) || starts(p + 1);
}

bool TCustomRVFormattedData::IsNonHiddenParaStart(Integer ItemNo) { return IsNonHiddenStart(ItemNo, true); }

bool TCustomRVFormattedData::IsNonHiddenFromNewLine(Integer ItemNo) { return IsNonHiddenStart(ItemNo, false); }

bool TCustomRVFormattedData::IsNextItemFromNewLine(Integer ItemNo) {
    const Integer n = GetNextNonHiddenItemNo(ItemNo);
    return n < 0 || IsNonHiddenFromNewLine(n);
}

bool TCustomRVFormattedData::IsNextItemParaStart(Integer ItemNo) {
    const Integer n = GetNextNonHiddenItemNo(ItemNo);
    return n < 0 || IsNonHiddenParaStart(n);
}

Integer TCustomRVFormattedData::GetNonHiddenParaStart(Integer ItemNo) {
    while (ItemNo > 0 && !IsNonHiddenParaStart(ItemNo)) --ItemNo;
    return ItemNo;
}

Integer TCustomRVFormattedData::GetNonHiddenLineStart(Integer ItemNo) {
    while (ItemNo > 0 && !IsNonHiddenFromNewLine(ItemNo)) --ItemNo;
    return ItemNo;
}

Integer TCustomRVFormattedData::GetNonHiddenParaNo(Integer ItemNo) {
    // A paragraph start, shown or not, has its own paragraph: asked first, as it is the usual
    // answer and cheaper than the hidden-text test.
    if (IsParaStart(ItemNo)) return GetItemPara(ItemNo);
    if (FNoneSkipped) {
        // Back over the items before it to the paragraph start or the item after a full-width
        // one; a walk that meets the item last asked about has that item's answer (the pass asks
        // for the items of a paragraph in order, so each walk crosses about one line).
        Integer i = ItemNo;
        while (i > 0 && !IsParaStart(i) && !GetItem(i - 1)->GetBoolValue(rvbpFullWidth)) {
            if (i == FParaAsked.ItemNo) {
                FParaAsked.ItemNo = ItemNo;
                return FParaAsked.ParaNo;
            }
            --i;
        }
        FParaAsked = {ItemNo, GetItemPara(i)};
        return FParaAsked.ParaNo;
    }
    const bool sh = ShowsHiddenText();
    if (sh || IsSkipped(ItemNo, sh)) return GetItemPara(ItemNo);
    // From shown item to shown item back to the one that starts the displayed paragraph.
    Integer i = ItemNo;
    for (;;) {
        if (IsParaStart(i)) return GetItemPara(i);
        const Integer p = PrevShown(i, sh);
        if (p < 0 || GetItem(p)->GetBoolValue(rvbpFullWidth) || IsParaStart(p + 1)) return GetItemPara(i);
        i = p;
    }
}

Integer TCustomRVFormattedData::GetNonHiddenParaNoEx(Integer ItemNo, Integer DefParaNo) {
    const bool sh = ShowsHiddenText();
    if (sh || IsParaStart(ItemNo) || IsSkipped(ItemNo, sh)) return GetItemPara(ItemNo);
    const Integer p = PrevShown(ItemNo, sh);
    if (p < 0 || GetItem(p)->GetBoolValue(rvbpFullWidth) || IsParaStart(p + 1)) return GetItemPara(ItemNo);
    // The item continues the paragraph of the shown item before it, which the caller knows.
    return DefParaNo;
}

void TCustomRVFormattedData::ExpandToNonHidden(Integer& StartItemNo, Integer& EndItemNo, bool Para) {
    const Integer count = ItemCount();
    if (count == 0) return;
    if (StartItemNo < 0) StartItemNo = 0;
    if (StartItemNo >= count) StartItemNo = count - 1;
    if (EndItemNo >= count) EndItemNo = count - 1;
    if (EndItemNo < StartItemNo) EndItemNo = StartItemNo;
    const bool sh = ShowsHiddenText();
    while (StartItemNo > 0 && (IsSkipped(StartItemNo, sh) || !IsNonHiddenStart(StartItemNo, Para))) --StartItemNo;
    Integer j = EndItemNo + 1;
    while (j < count && (IsSkipped(j, sh) || !IsNonHiddenStart(j, Para))) ++j;
    EndItemNo = j - 1;
}

void TCustomRVFormattedData::ExpandToNonHiddenParas(Integer& StartItemNo, Integer& EndItemNo) {
    ExpandToNonHidden(StartItemNo, EndItemNo, true);
}

void TCustomRVFormattedData::ExpandToNonHiddenLines(Integer& StartItemNo, Integer& EndItemNo) {
    ExpandToNonHidden(StartItemNo, EndItemNo, false);
}
