// Finishing lines (alignment, justification, right-to-left order, vertical alignment, line
// spacing, floating boxes), tab stops and paragraph indents.
#include "layout/fmxCRVFData.h"

void TCustomRVFormattedData::FinishLine(const TRVScreenAndDevice& SaD, bool LastLine, TRVFMXCanvas* RVCanvas,
    TRVFormattingState& State, TRVCoord& ExtraHeight) {
    (void)SaD; (void)LastLine; (void)RVCanvas;
    ExtraHeight = 0;
    if (State.FirstLine) {
        State.FirstLine = false;
        return;
    }
}

void TCustomRVFormattedData::FinishPendingTab(TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    (void)SaD;
    State.TabDrawItemNo = -1;
}

TRVCoord TCustomRVFormattedData::FormatItem_MeasureTab(Integer ItemNo, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD) {
    (void)ItemNo;
    FinishPendingTab(State, SaD);
    return 0;
}

void TCustomRVFormattedData::FormatItem_PlaceTab(Integer ItemNo, TRVDrawLineInfo* DrawItem, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD) {
    (void)ItemNo; (void)DrawItem; (void)State; (void)SaD;
}

bool TCustomRVFormattedData::FindDecimalSeparator(Integer FromDrawItemNo, Integer ToDrawItemNo, Integer& CharIndex,
    Integer& DrawItemNo) {
    (void)FromDrawItemNo; (void)ToDrawItemNo;
    CharIndex = 0;
    DrawItemNo = -1;
    return false;
}

TRVCoord TCustomRVFormattedData::GetCharOffsetInDrawItem(Integer DrawItemNo, Integer CharIndex,
    TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    (void)DrawItemNo; (void)CharIndex; (void)State; (void)SaD;
    return 0;
}

void TCustomRVFormattedData::GetParaIndents(Integer ItemNo, bool IsParaStart, TRVStyleLength& FirstIndent,
    TRVStyleLength& LeftIndent, TRVStyleLength& RightIndent, Integer& ParaStartItemNo) {
    (void)IsParaStart;
    if (ParaStartItemNo < 0) ParaStartItemNo = GetNonHiddenParaStart(ItemNo);
    TParaInfo* Para = GetRVStyle()->ParaStyles()->Items(GetItemPara(ParaStartItemNo));
    FirstIndent = 0;
    LeftIndent = Para->LeftIndent();
    RightIndent = Para->RightIndent();
}

TRVListLevel* TCustomRVFormattedData::GetParaListLevel(Integer ItemNo) {
    (void)ItemNo;
    return nullptr;
}

TRVCoord TCustomRVFormattedData::GetParaIndentsWidth(Integer ItemNo, Integer& ParaStartItemNo, bool IsParaStart,
    TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD) {
    (void)ItemNo; (void)ParaStartItemNo; (void)IsParaStart; (void)RVCanvas; (void)PSaD;
    return 0;
}

void TCustomRVFormattedData::ChangeDItemWidth(Integer DItemNo, TRVCoord NewWidth) {
    DrawItems->Get(DItemNo)->Width = NewWidth;
}

void TCustomRVFormattedData::AdjustItemsPrintingWidth(Integer FirstDrawItemNo, Integer LastDrawItemNo,
    Integer FirstItemPart, Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD) {
    (void)FirstDrawItemNo; (void)LastDrawItemNo; (void)FirstItemPart; (void)PageNo; (void)PageCount; (void)PSaD;
}

void TCustomRVFormattedData::AdjustAllItemsPrintingWidth(Integer PageNo, Integer PageCount,
    const TRVScreenAndDevice* PSaD) {
    AdjustItemsPrintingWidth(0, DrawItems->Count() - 1, -1, PageNo, PageCount, PSaD);
}
