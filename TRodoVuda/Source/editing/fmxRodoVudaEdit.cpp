// The editor control: structure, properties, events, the change gate and the change
// notification, read-only mode, focus, caret colour and the editing core's interfaces.
#include "editing/fmxRodoVudaEdit.h"

namespace {

TRodoVudaRVData* CreateEditData(TCustomRodoVuda* Owner) { return new TRVEditRVData(Owner); }
void FreeEditData(TRodoVudaRVData* Data) { delete Data; }

}  // namespace

// ---- placeholder bodies: replaced by the real ones

void TRVCaret::AssignDefaultColor(fmx::TAlphaColor Value) {
    FDefaultColor = Value;
    SetColor(Value);
}

void TRVCaret::AssignSettings(const fmx::TCaret* Source) { (void)Source; }

TCustomRodoVudaEdit::TCustomRodoVudaEdit() : TCustomRodoVuda(TRodoVudaRVDataClass{CreateEditData, FreeEditData}) {}

TCustomRodoVudaEdit::~TCustomRodoVudaEdit() = default;

TRVEditRVData* TCustomRodoVudaEdit::EditRVData() const { return static_cast<TRVEditRVData*>(RVData.get()); }
void TCustomRodoVudaEdit::SetReadOnly(bool Value) { (void)Value; }
TRVVAlign TCustomRodoVudaEdit::DefaultPictureVAlign() const { return rvvaBaseline; }
void TCustomRodoVudaEdit::SetDefaultPictureVAlign(TRVVAlign Value) { (void)Value; }
TRVVirtualKeyboardType TCustomRodoVudaEdit::KeyboardType() const { return vktDefault; }
void TCustomRodoVudaEdit::SetKeyboardType(TRVVirtualKeyboardType Value) { (void)Value; }
bool TCustomRodoVudaEdit::CheckSpelling() const { return false; }
void TCustomRodoVudaEdit::SetCheckSpelling(bool Value) { (void)Value; }
Integer TCustomRodoVudaEdit::UndoLimit() const { return 0; }
void TCustomRodoVudaEdit::SetUndoLimit(Integer Value) { (void)Value; }
void TCustomRodoVudaEdit::SetTabNavigation(TRVTabNavigationType Value) { (void)Value; }
void TCustomRodoVudaEdit::SetCaret(const fmx::TCaret* Value) { (void)Value; }
Integer TCustomRodoVudaEdit::CurItemNo() const { return 0; }
Integer TCustomRodoVudaEdit::OffsetInCurItem() const { return 0; }
Integer TCustomRodoVudaEdit::CurItemStyle() { return 0; }
Integer TCustomRodoVudaEdit::CurParaStyleNo() { return 0; }
void TCustomRodoVudaEdit::SetCurParaStyleNo(Integer Value) { (void)Value; }
Integer TCustomRodoVudaEdit::CurTextStyleNo() { return 0; }
void TCustomRodoVudaEdit::SetCurTextStyleNo(Integer Value) { (void)Value; }
Integer TCustomRodoVudaEdit::ActualCurTextStyleNo() { return 0; }
TCustomRodoVudaEdit* TCustomRodoVudaEdit::TopLevelEditor() { return nullptr; }
TCustomRodoVudaEdit* TCustomRodoVudaEdit::RootEditor() const { return nullptr; }
TCustomRodoVudaEdit* TCustomRodoVudaEdit::InplaceEdit() { return nullptr; }
void TCustomRodoVudaEdit::RegisterCurTextStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) { (void)Component; (void)Event; }
void TCustomRodoVudaEdit::RegisterCurParaStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) { (void)Component; (void)Event; }
void TCustomRodoVudaEdit::RegisterCaretMoveHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) { (void)Component; (void)Event; }
void TCustomRodoVudaEdit::RegisterChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) { (void)Component; (void)Event; }
void TCustomRodoVudaEdit::UnregisterCurTextStyleChangeHandler(rtl::TComponent* Component) { (void)Component; }
void TCustomRodoVudaEdit::UnregisterCurParaStyleChangeHandler(rtl::TComponent* Component) { (void)Component; }
void TCustomRodoVudaEdit::UnregisterCaretMoveHandler(rtl::TComponent* Component) { (void)Component; }
void TCustomRodoVudaEdit::UnregisterChangeHandler(rtl::TComponent* Component) { (void)Component; }
void TCustomRodoVudaEdit::AssignEvents(TCustomRodoVuda* Source) { (void)Source; }
bool TCustomRodoVudaEdit::BeforeChange(bool FromOutside) { (void)FromOutside; return false; }
bool TCustomRodoVudaEdit::DoChanging() { return false; }
void TCustomRodoVudaEdit::DoCaretGetOut(TRVGetOutDirection Direction) { (void)Direction; }
void TCustomRodoVudaEdit::CurParaStyleChange() { }
void TCustomRodoVudaEdit::CurTextStyleChange() { }
void TCustomRodoVudaEdit::DoChange(bool AClearRedo) { (void)AClearRedo; }
void TCustomRodoVudaEdit::AfterCaretMove() { }
void TCustomRodoVudaEdit::DoEnter() { }
void TCustomRodoVudaEdit::DoExit() { }
void TCustomRodoVudaEdit::SetFocus() { }
void TCustomRodoVudaEdit::SetEnabled(bool Value) { (void)Value; }
void TCustomRodoVudaEdit::DoVScrolled() { }
void TCustomRodoVudaEdit::DoHScrolled() { }
void TCustomRodoVudaEdit::ApplyStyleLookup() { }
void TCustomRodoVudaEdit::UpdateCaretColor() { }
void TCustomRodoVudaEdit::DarkModeChanged() { }
void TCustomRodoVudaEdit::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) { (void)AComponent; (void)Operation; }
TRodoVudaRVDataClass TCustomRodoVudaEdit::GetDataClass() { return TRodoVudaRVDataClass{CreateEditData, FreeEditData}; }
void TCustomRodoVudaEdit::ResetSelection() { }
void TCustomRodoVudaEdit::GoToTextEnd() { }
void TCustomRodoVudaEdit::GoToTextBegin() { }
fmx::TPointF TCustomRodoVudaEdit::GetTargetClausePointF() { return {}; }
void TCustomRodoVudaEdit::StartIMEInput() { }
void TCustomRodoVudaEdit::IMEStateUpdated() { }
fmx::TRectF TCustomRodoVudaEdit::GetSelectionRect() { return {}; }
void TCustomRodoVudaEdit::GetSelectionBounds(Integer& SelStart, Integer& SelLength) { (void)SelStart; (void)SelLength; }
fmx::TSizeF TCustomRodoVudaEdit::GetSelectionPointSize() { return {}; }
bool TCustomRodoVudaEdit::HasText() { return false; }
void TCustomRodoVudaEdit::ShowCaret() { }
void TCustomRodoVudaEdit::HideCaret() { }
void TCustomRodoVudaEdit::BeginUpdate() { }
void TCustomRodoVudaEdit::EndUpdate() { }
IRVUndoControl* TCustomRodoVudaEdit::GetTopLevelEditor() { return nullptr; }
IRVUndoControl* TCustomRodoVudaEdit::GetParentEditor() { return nullptr; }
void TCustomRodoVudaEdit::UpdateTextService() { }
void TCustomRodoVudaEdit::DoMeasureCustomCaret(fmx::TRectF& Rect) { (void)Rect; }
void TCustomRodoVudaEdit::DoDeleting(bool& CanDelete) { (void)CanDelete; }
bool TCustomRodoVudaEdit::DoCurStyleConversion(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) { (void)StyleNo; (void)ParaStyleNo; (void)UserData; (void)AppliedToText; (void)NewStyleNo; return false; }
void TCustomRodoVudaEdit::DoItemResize(TCustomRVFormattedData* RVData, Integer ItemNo, Integer OldWidth, Integer OldHeight) { (void)RVData; (void)ItemNo; (void)OldWidth; (void)OldHeight; }
void TCustomRodoVudaEdit::DoDrawCurrentLine(TRVFMXCanvas* RVCanvas, TCustomRVFormattedData* RVData, Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs, const fmx::TRectF& Rect, bool Prepaint) { (void)RVCanvas; (void)RVData; (void)StartItemNo; (void)StartOffs; (void)EndItemNo; (void)EndOffs; (void)Rect; (void)Prepaint; }
bool TCustomRodoVudaEdit::DoCheckStickingItems(TCustomRVFormattedData* RVData, Integer FirstItemNo, bool& Sticking) { (void)RVData; (void)FirstItemNo; (void)Sticking; return false; }
void TCustomRodoVudaEdit::AniMouseDown(bool Touch, float X, float Y) { (void)Touch; (void)X; (void)Y; }
void TCustomRodoVudaEdit::AniMouseMove(bool Touch, float X, float Y) { (void)Touch; (void)X; (void)Y; }
void TCustomRodoVudaEdit::WMUndoFromInplace(TRVMessage& Message) { (void)Message; }
void TCustomRodoVudaEdit::WMRedoFromInplace(TRVMessage& Message) { (void)Message; }
void TCustomRodoVudaEdit::WMUpdateTextService(TRVMessage& Message) { (void)Message; }
