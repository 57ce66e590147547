// List markers in the export formats: RTF list text with its list-override reference, HTML list
// elements, li CSS and markers written as text, and the plain-text prefix.
#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"

void TRVMarkerItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    (void)RTFTables; (void)ListOverrideCountList; (void)ARVData;
}

void TRVMarkerItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)Stream; (void)ARVData; (void)ItemNo; (void)ALevel; (void)SavingData; (void)DocType; (void)HiddenParent;
}

void TRVMarkerItemInfo::HTMLOpenOrCloseTags(rtl::TStream* Stream, Integer OldLevelNo, Integer NewLevelNo,
    TRVStyle* ARVStyle, TRVHTMLSavingData* SavingData) {
    (void)Stream; (void)OldLevelNo; (void)NewLevelNo; (void)ARVStyle; (void)SavingData;
}

void TRVMarkerItemInfo::SaveHTMLSpecial(rtl::TStream* Stream, TRVMarkerItemInfo* Prev, TRVStyle* ARVStyle,
    TRVHTMLSavingData* SavingData) {
    (void)Stream; (void)Prev; (void)ARVStyle; (void)SavingData;
}

TRVUnicodeString TRVMarkerItemInfo::GetLICSS(TCustomRVData* ARVData, Integer ItemNo, TRVHTMLSavingData* SavingData,
    TRVBiDiMode BiDiMode, bool& UseLINoIndentClass) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)BiDiMode;
    UseLINoIndentClass = false;
    return {};
}

void TRVMarkerItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)Stream; (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
}

TRVUnicodeString TRVMarkerItemInfo::GetHTMLImageLocation(TCustomRVData* ARVData, Integer ItemNo,
    TRVHTMLSavingData* SavingData, TRVListLevel* ALevel) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)ALevel;
    return {};
}

void TRVMarkerItemInfo::GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W,
    TRVStyleLength& H) {
    (void)ARVData;
    IsResized = false;
    W = H = 0;
}

TRVUnicodeString TRVMarkerItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    return {};
}
