// Applying paragraph and text styles (placeholder bodies until the style code lands).
#include "editing/fmxRVERVData.h"

bool TRVEditRVData::ApplyParaStyle(Integer ParaStyleNo, TRVEStyleConversionType ConvType, bool Recursive, bool CallOnChange) {
    (void)ParaStyleNo; (void)ConvType; (void)Recursive; (void)CallOnChange;
    return false;
}
bool TRVEditRVData::ApplyStyleConversion_(Integer UserData, TRVEStyleConversionType ConvType, bool Recursive) {
    (void)UserData; (void)ConvType; (void)Recursive;
    return false;
}
void TRVEditRVData::DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, Integer UserData,
    bool ToWholeParagraphs) {
    (void)StyleNo; (void)ParaStyleNo; (void)ItemNo; (void)UserData; (void)ToWholeParagraphs;
}
Integer TRVEditRVData::GetActualCurStyleNo() { return FCurTextStyleNo; }
