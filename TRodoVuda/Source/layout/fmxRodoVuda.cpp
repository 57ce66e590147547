#include "layout/fmxRodoVuda.h"

// First cut: the class compiles and can be constructed without its root document; the
// construction, properties and handlers follow with the root document's class.

TCustomRodoVuda::TCustomRodoVuda() : TCustomRodoVuda(TRodoVudaRVDataClass{}) {}

TCustomRodoVuda::TCustomRodoVuda(TRodoVudaRVDataClass DataClass) { Construct(DataClass); }

void TCustomRodoVuda::Construct(TRodoVudaRVDataClass DataClass) {
    (void)DataClass;
    FOptions = DefaultOptions();
    Flags = TRVFlags{rvflUseJumps, rvflTrim, rvflRoot, rvflCanUseCustomPPI, rvflCanProcessGetText};
    SetBounds(Left(), Top(), 100, 40);
}

TCustomRodoVuda::~TCustomRodoVuda() {
    if (FStyle) FStyle->RemoveFreeNotification(this);
}

TRVOptions TCustomRodoVuda::DefaultOptions() {
    return TRVOptions{rvoAllowSelection, rvoScrollToEnd, rvoShowPageBreaks, rvoAutoCopyUnicodeText, rvoAutoCopyRVF,
        rvoAutoCopyImage, rvoAutoCopyRTF, rvoFormatInvalidate, rvoDblClickSelectsWord, rvoRClickDeselects,
        rvoShowGridLines, rvoFastFormatting, rvoDefaultSelectionFill};
}

void TCustomRodoVuda::SetStyle(TRVStyle* Value) {
    if (Value == FStyle) return;
    if (FStyle) FStyle->RemoveFreeNotification(this);
    FStyle = Value;
    if (FStyle) FStyle->FreeNotification(this);
}

void TCustomRodoVuda::ClearTemporal() { FLastFormattedContentWidth = 0; }
void TCustomRodoVuda::RefreshWithInplace(bool Repaint) { (void)Repaint; }
TRodoVudaRVDataClass TCustomRodoVuda::GetDataClass() { return {}; }
TRVRTFReaderProperties* TCustomRodoVuda::RTFReadProperties() { return FRTFReadProperties.get(); }
void TCustomRodoVuda::CreateDocumentProperty() {}
String TCustomRodoVuda::SavePicture(TRVSaveFormat DocumentSaveFormat, const String& ImagePrefix, const String& Path,
    Integer& ImageSaveNo, bool OverrideImages, bool InlineImage, TRVColor BackgroundColor, TRVGraphicFM* gr,
    bool IsBackgroundImage) {
    (void)DocumentSaveFormat; (void)ImagePrefix; (void)Path; (void)ImageSaveNo; (void)OverrideImages;
    (void)InlineImage; (void)BackgroundColor; (void)gr; (void)IsBackgroundImage;
    return {};
}
void TCustomRodoVuda::DarkModeChanged() { Repaint(); }
void TCustomRodoVuda::DoFormat() {}
bool TCustomRodoVuda::DocParametersAssigned() const { return false; }
void TCustomRodoVuda::SetBiDiMode(TRVBiDiMode Value) { FBiDiMode = Value; }
std::unique_ptr<TCustomRVDocumentArea> TCustomRodoVuda::CreateDocumentArea() { return TRVScroller::CreateDocumentArea(); }
void TCustomRodoVuda::Resize() { TRVScroller::Resize(); }
void TCustomRodoVuda::Loaded() { TRVScroller::Loaded(); }
void TCustomRodoVuda::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TRVScroller::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FStyle) SetStyle(nullptr);
}
void TCustomRodoVuda::Repaint() { TRVScroller::Repaint(); }
void TCustomRodoVuda::WMRVEvent(TRVMessage& Message) { (void)Message; }
void TCustomRodoVuda::WMRVDragDrop(TRVMessage& Message) { (void)Message; }
void TCustomRodoVuda::WMSelectAll(TRVMessage& Message) { (void)Message; }
void TCustomRodoVuda::RegisterStyleTemplatesChangeHandler(rtl::TObject* Component, rtl::TNotifyEvent Event) {
    (void)Component; (void)Event;
}
void TCustomRodoVuda::UnregisterStyleTemplatesChangeHandler(rtl::TObject* Component) { (void)Component; }
bool TCustomRodoVuda::SetInsertControlHandler(TRVControlEvent Event) {
    (void)Event;
    return false;
}
