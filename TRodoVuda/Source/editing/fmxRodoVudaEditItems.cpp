// The editor control's item, checkpoint and document-property operations.
#include "editing/fmxRodoVudaEdit.h"

// ---- placeholder bodies: replaced by the real ones

TCustomRVItemInfo* TCustomRodoVudaEdit::GetCurrentItem() { return nullptr; }
bool TCustomRodoVudaEdit::GetCurrentItemEx(TRVItemClassTest RequiredClass, TCustomRodoVudaEdit*& ItemRodoVudaEdit, TCustomRVItemInfo*& Item) { (void)RequiredClass; (void)ItemRodoVudaEdit; (void)Item; return false; }
TRVUnicodeString TCustomRodoVudaEdit::GetCurrentItemTextW() { return {}; }
TRVAnsiString TCustomRodoVudaEdit::GetCurrentItemTextA() { return {}; }
TRVTag TCustomRodoVudaEdit::GetCurrentTag() { return {}; }
TRVVAlign TCustomRodoVudaEdit::GetCurrentItemVAlign() { return rvvaBaseline; }
void TCustomRodoVudaEdit::GetCurrentBreakInfo(TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor, TRVTag& ATag) { (void)AWidth; (void)AStyle; (void)AColor; (void)ATag; }
void TCustomRodoVudaEdit::GetCurrentBulletInfo(TRVUnicodeString& AName, Integer& AImageIndex, fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight) { (void)AName; (void)AImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::GetCurrentHotspotInfo(TRVUnicodeString& AName, Integer& AImageIndex, Integer& AHotImageIndex, fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight) { (void)AName; (void)AImageIndex; (void)AHotImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::GetCurrentPictureInfo(TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign, TRVTag& ATag) { (void)AName; (void)Agr; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::GetCurrentControlInfo(TRVUnicodeString& AName, fmx::TControl*& ACtrl, TRVVAlign& AVAlign, TRVTag& ATag) { (void)AName; (void)ACtrl; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::GetCurrentTextInfo(TRVUnicodeString& AText, TRVTag& ATag) { (void)AText; (void)ATag; }
bool TCustomRodoVudaEdit::GetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) { (void)Prop; (void)Value; return false; }
bool TCustomRodoVudaEdit::GetCurrentItemExtraIntPropertyEx(Integer Prop, Integer& Value) { (void)Prop; (void)Value; return false; }
bool TCustomRodoVudaEdit::GetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) { (void)Prop; (void)Value; return false; }
bool TCustomRodoVudaEdit::GetCurrentItemExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) { (void)Prop; (void)Value; return false; }
TCheckpointData TCustomRodoVudaEdit::GetCurrentCheckpoint() { return {}; }
TCheckpointData TCustomRodoVudaEdit::GetCheckpointAtCaret() { return {}; }
void TCustomRodoVudaEdit::SetBreakInfoEd(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag) { (void)ItemNo; (void)AWidth; (void)AStyle; (void)AColor; (void)ATag; }
void TCustomRodoVudaEdit::SetBulletInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)ItemNo; (void)AName; (void)AImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::SetHotspotInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)ItemNo; (void)AName; (void)AImageIndex; (void)AHotImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::SetPictureInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign, const TRVTag& ATag) { (void)ItemNo; (void)AName; (void)Agr; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::SetControlInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag) { (void)ItemNo; (void)AName; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::SetItemTextEdW(Integer ItemNo, const TRVUnicodeString& s) { (void)ItemNo; (void)s; }
void TCustomRodoVudaEdit::SetItemTextEdA(Integer ItemNo, const TRVAnsiString& s) { (void)ItemNo; (void)s; }
void TCustomRodoVudaEdit::SetItemTagEd(Integer ItemNo, const TRVTag& ATag) { (void)ItemNo; (void)ATag; }
void TCustomRodoVudaEdit::SetItemVAlignEd(Integer ItemNo, TRVVAlign AVAlign) { (void)ItemNo; (void)AVAlign; }
void TCustomRodoVudaEdit::SetItemExtraIntPropertyEd(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value, bool AutoReformat) { (void)ItemNo; (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetItemExtraIntPropertyExEd(Integer ItemNo, Integer Prop, Integer Value, bool AutoReformat) { (void)ItemNo; (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetItemExtraStrPropertyEd(Integer ItemNo, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value, bool AutoReformat) { (void)ItemNo; (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetItemExtraStrPropertyExEd(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value, bool AutoReformat) { (void)ItemNo; (void)Prop; (void)Value; (void)AutoReformat; }
bool TCustomRodoVudaEdit::SetCheckpointInfoEd(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent) { (void)ItemNo; (void)ATag; (void)AName; (void)ARaiseEvent; return false; }
void TCustomRodoVudaEdit::RemoveCheckpointEd(Integer ItemNo) { (void)ItemNo; }
void TCustomRodoVudaEdit::BeginItemModify(Integer ItemNo, TRVCoord& ModifyData) { (void)ItemNo; (void)ModifyData; }
void TCustomRodoVudaEdit::EndItemModify(Integer ItemNo, TRVCoord ModifyData) { (void)ItemNo; (void)ModifyData; }
void TCustomRodoVudaEdit::AdjustControlPlacement(Integer ItemNo) { (void)ItemNo; }
void TCustomRodoVudaEdit::AdjustControlPlacement2(fmx::TControl* Control) { (void)Control; }
void TCustomRodoVudaEdit::ResizeControl(Integer ItemNo, float NewWidth, float NewHeight) { (void)ItemNo; (void)NewWidth; (void)NewHeight; }
void TCustomRodoVudaEdit::ConvertToPicture(Integer ItemNo) { (void)ItemNo; }
void TCustomRodoVudaEdit::ConvertToHotPicture(Integer ItemNo) { (void)ItemNo; }
void TCustomRodoVudaEdit::SetCurrentBreakInfo(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag) { (void)AWidth; (void)AStyle; (void)AColor; (void)ATag; }
void TCustomRodoVudaEdit::SetCurrentBulletInfo(const TRVUnicodeString& AName, Integer AImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)AName; (void)AImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::SetCurrentHotspotInfo(const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)AName; (void)AImageIndex; (void)AHotImageIndex; (void)AImageList; (void)ATag; (void)ImageWidth; (void)ImageHeight; }
void TCustomRodoVudaEdit::SetCurrentPictureInfo(const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign, const TRVTag& ATag) { (void)AName; (void)Agr; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::SetCurrentControlInfo(const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag) { (void)AName; (void)AVAlign; (void)ATag; }
void TCustomRodoVudaEdit::SetCurrentItemTextW(const TRVUnicodeString& s) { (void)s; }
void TCustomRodoVudaEdit::SetCurrentItemTextA(const TRVAnsiString& s) { (void)s; }
void TCustomRodoVudaEdit::SetCurrentTag(const TRVTag& ATag) { (void)ATag; }
void TCustomRodoVudaEdit::SetCurrentItemVAlign(TRVVAlign AVAlign) { (void)AVAlign; }
void TCustomRodoVudaEdit::SetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetCurrentItemExtraIntPropertyEx(Integer Prop, Integer Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetCurrentItemExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
bool TCustomRodoVudaEdit::SetCurrentCheckpointInfo(const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent) { (void)ATag; (void)AName; (void)ARaiseEvent; return false; }
void TCustomRodoVudaEdit::RemoveCurrentCheckpoint() { }
void TCustomRodoVudaEdit::RemoveCheckpointAtCaret() { }
bool TCustomRodoVudaEdit::InsertCheckpoint(const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent) { (void)ATag; (void)AName; (void)ARaiseEvent; return false; }
void TCustomRodoVudaEdit::BeginCurrentItemModify(TRVCoord& ModifyData) { (void)ModifyData; }
void TCustomRodoVudaEdit::EndCurrentItemModify(TRVCoord ModifyData) { (void)ModifyData; }
void TCustomRodoVudaEdit::ResizeCurrentControl(float NewWidth, float NewHeight) { (void)NewWidth; (void)NewHeight; }
void TCustomRodoVudaEdit::SetIntPropertyEd(TRVIntProperty Prop, Integer Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetStrPropertyEd(TRVStrProperty Prop, const TRVUnicodeString& Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetFloatPropertyEd(TRVFloatProperty Prop, TRVLength Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetBackgroundPropertyEd(TRVBackgroundPropertyId Prop, Integer Value, bool AutoReformat) { (void)Prop; (void)Value; (void)AutoReformat; }
void TCustomRodoVudaEdit::SetBackgroundImageEd(TRVGraphicFM* Graphic, bool AutoReformat) { (void)Graphic; (void)AutoReformat; }
void TCustomRodoVudaEdit::CheckItemClass(Integer ItemNo, TRVItemClassTest RequiredClass) { (void)ItemNo; (void)RequiredClass; }
