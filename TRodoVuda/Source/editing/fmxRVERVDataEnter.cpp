// New paragraphs and character codes (placeholder bodies until the Enter code lands).
#include "editing/fmxRVERVData.h"

bool TRVEditRVData::OnEnterPress_(bool Shift, bool Recursive) { (void)Shift; (void)Recursive; return false; }
Integer TRVEditRVData::GetNextParaNo(Integer ParaNo) { return ParaNo; }
Integer TRVEditRVData::GetNextStyleNo(Integer StyleNo, Integer ParaNo, bool NewLine) {
    (void)ParaNo; (void)NewLine;
    return StyleNo < 0 ? FCurTextStyleNo : StyleNo;
}
bool TRVEditRVData::ReplaceCharCode() { return false; }
void TRVEditRVData::GetCurrentHexNumberOrChar(TRVUnicodeString& Res, Integer& ItemNo, Integer& Offs, Integer MaxLength) {
    (void)MaxLength;
    Res.clear();
    ItemNo = -1;
    Offs = -1;
}
