/*
 * Builds and tears down the viewer control and gives it its public face. Much of that face is
 * forwarding: document settings live in the root document RVData, in its root properties and its
 * root events, while the control keeps the colour, style sheet, background, options and a few
 * helper objects made on demand. Construct makes the root document before anything that may reach
 * it, and the destructor frees it near the end. Deferred work returns through handlers registered
 * with the message queue, and RVF loading and saving carry the control's colour, background and
 * layout along with the document.
 */
#include "layout/fmxRodoVuda.h"

#include "foundation/fmxRVColorFuncs.h"
#include "document/fmxRVCustomRTFReadProps.h"  // the control makes its import settings
#include "layout/fmxRVDataRootPropsEx.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRVLiveSpellThread.h"  // the control owns its live-spelling thread

namespace {

// Message numbers of the viewer's posted events.
constexpr Cardinal WM_RVDRAGDROP = 1040;
constexpr Cardinal WM_RVSELECTALL = 1045;

// These two functions belong together: Construct hands the second to RVData along with the pointer
// made by the first, so a document is released by the counterpart of what created it.
TRodoVudaRVData* CreateRootData(TCustomRodoVuda* AOwner) { return new TRodoVudaRVData(AOwner); }
void FreeRootData(TRodoVudaRVData* Data) { delete Data; }

}  // namespace

// ---------------------------------------------------------------- construction

TCustomRodoVuda::TCustomRodoVuda() : TCustomRodoVuda(TRodoVudaRVDataClass{&CreateRootData, &FreeRootData}) {}

// A descendant passes the pair for its own root document class here, because the document is made
// during this constructor.
TCustomRodoVuda::TCustomRodoVuda(TRodoVudaRVDataClass DataClass) { Construct(DataClass); }

// As this runs from the constructor, a virtual method reached from here resolves to this class's
// version and not to a descendant's. If either function of the pair is missing, both are replaced,
// so that creating and freeing never come from different pairs.
void TCustomRodoVuda::Construct(TRodoVudaRVDataClass DataClass) {
    // The root document comes first: the property writers below reach it.
    if (!DataClass.Create || !DataClass.Free) DataClass = {&CreateRootData, &FreeRootData};
    RVData = TRodoVudaRVDataPtr(DataClass.Create(this), DataClass.Free);
    FRVCursor = 0;
    // Zero means that the control has no colour of its own; GetEffectiveColor then looks
    // elsewhere.
    SetColor(0);
    FStyle = nullptr;
    FBackgroundProperties = std::make_unique<TRVBackgroundProperties>(true, this);
    // One handler serves both the picture and the properties object, so a new graphic and a
    // changed property end in the same refresh. It captures this, which holds because the control
    // owns the properties object and frees it in its destructor.
    auto changed = [this](rtl::TObject* Sender) { DoOnBackgroundPictureChange(Sender); };
    if (TRVPictureFM* pic = FBackgroundProperties->Picture()) pic->OnChange = changed;
    FBackgroundProperties->OnChange = changed;
    SetBounds(Left(), Top(), 100, 40);
    Flags = TRVFlags{rvflUseJumps, rvflTrim, rvflRoot, rvflCanUseCustomPPI, rvflCanProcessGetText};
    ScrollTimerActive = false;
    FOptions = DefaultOptions();
    FLiveSpellingMode = rvlspManualStart;
    FAnimationMode = rvaniManualStart;
    FWordWrap = true;
    FDocObjects.reset();
    CreateDocumentProperty();
    // The framework's touch gestures (long tap, double tap) have no manager here.
    CreateInternalPopupMenu();
    // The handlers capture this and are registered under this control as the key, so they have to
    // be taken off the queue before the control is gone.
    if (TRVMessagingSystem* queue = RVMessagingSystem()) {
        queue->RegisterMessageHandler(this, RVMSG_POSTEDEVENT, [this](TRVMessage& M) { WMRVEvent(M); });
        queue->RegisterMessageHandler(this, WM_RVDRAGDROP, [this](TRVMessage& M) { WMRVDragDrop(M); });
        queue->RegisterMessageHandler(this, WM_RVSELECTALL, [this](TRVMessage& M) { WMSelectAll(M); });
        // Remembered so that the destructor unregisters only what was registered; without a queue
        // at this point the flag is not set here.
        FMessagesRegistered = true;
    }
    // The document area of this class (the scroller's constructor cannot make it).
    DocumentArea();
}

// The order matters. Destruction is marked first, so that DoFormat no longer formats; then the
// worker thread, the queue handlers and the timers go, so that none of them calls into a
// half-freed control; the document follows only after them.
TCustomRodoVuda::~TCustomRodoVuda() {
    MarkDestroying();
    DestroyWordEnumThread();
    if (FMessagesRegistered)
        if (TRVMessagingSystem* queue = RVMessagingSystem()) queue->UnRegister(this);
    FInternalPopupMenu.reset();
    FScrollTimer.reset();
    FAnimationTimer.reset();
    // Takes back the request made in SetStyle; otherwise the style sheet, which can live longer,
    // would later notify a control that no longer exists.
    if (FStyle) FStyle->RemoveFreeNotification(this);
    FBackgroundProperties.reset();
    if (RVData) {
        // Clear runs while RVData still points to the document and the document objects still
        // exist, so clean-up that goes through the control can reach them.
        RVData->Clear();
        RVData.reset();
    }
    FRTFReadProperties.reset();
    FDocObjects.reset();
    FDocument.reset();
}

// Two of these switch on behaviour in this file: rvoFormatInvalidate lets a style or background
// change repaint the control, and rvoDefaultSelectionFill lets ApplyDefaultSelectionFill write to
// the style sheet. rvoSingleClick is not among them, so it starts off.
TRVOptions TCustomRodoVuda::DefaultOptions() {
    return TRVOptions{rvoAllowSelection, rvoScrollToEnd, rvoShowPageBreaks, rvoAutoCopyUnicodeText, rvoAutoCopyRVF,
        rvoAutoCopyImage, rvoAutoCopyRTF, rvoFormatInvalidate, rvoDblClickSelectsWord, rvoRClickDeselects,
        rvoShowGridLines, rvoFastFormatting, rvoDefaultSelectionFill};
}

// Only the option changes; a selection that already exists is not removed here.
void TCustomRodoVuda::SetAllowSelection(bool Value) {
    if (Value) FOptions.Include(rvoAllowSelection);
    else FOptions.Exclude(rvoAllowSelection);
}

void TCustomRodoVuda::SetSingleClick(bool Value) {
    if (Value) FOptions.Include(rvoSingleClick);
    else FOptions.Exclude(rvoSingleClick);
}

// ---------------------------------------------------------------- style and colours

void TCustomRodoVuda::SetStyle(TRVStyle* Value) {
    // Setting the same sheet again raises no events and leaves the free notification as it is.
    if (Value == FStyle) return;
    if (FStyle) {
        // Raised while FStyle is still the old sheet, and only if there was one. Going from none
        // to a sheet therefore raises just the after event, and going from a sheet to none just
        // this one.
        if (OnBeforeRVStyleChanged) OnBeforeRVStyleChanged(this);
        FStyle->RemoveFreeNotification(this);
    }
    FStyle = Value;
    // Comes before OnAfterRVStyleChanged, so a handler of that event sees the selection colours
    // already set and can override them.
    ApplyDefaultSelectionFill();
    if (FStyle) {
        if (OnAfterRVStyleChanged) OnAfterRVStyleChanged(this);
        // Asks the sheet to report its own destruction, which Notification answers by setting the
        // style to null.
        FStyle->FreeNotification(this);
    }
    // This only redraws. No Format call is made here, so laying the document out with the new
    // sheet is left to the caller.
    if (FOptions.Contains(rvoFormatInvalidate) && RVData) Repaint();
}

// Writes the document's default selection fill into the style sheet itself, so other controls
// using the same sheet are affected too. Without the option, a sheet, a document or a defined
// fill, the sheet's colours stay as they are.
void TCustomRodoVuda::ApplyDefaultSelectionFill() {
    if (!FOptions.Contains(rvoDefaultSelectionFill) || !FStyle || !RVData) return;
    TRVDataRootProperties* props = RootProperties();
    if (!props || !props->HasSelectionFill()) return;
    const TRVColor c = props->SelectionFill()->Color();
    // The fill has its alpha in the top byte, which is split off. For 0x660078D7 the selection
    // colour becomes 0xFF0078D7, the inactive one 0x800078D7, and the alpha 0x66 is passed on
    // separately as the opacity.
    const TRVColor rgb = c & 0x00FFFFFFu;
    FStyle->SetSelColor(rgb | 0xFF000000u);
    FStyle->SetInactiveSelColor(rgb | 0x80000000u);
    FStyle->SetSelOpacity(RVAlphaToOpacity(Byte(c >> 24)));
}

// The control's own colour wins, then the style sheet's, then opaque white. Because 0 means unset,
// fully transparent black cannot be chosen as the control's own colour.
TRVColor TCustomRodoVuda::GetEffectiveColor() const {
    if (FColor != 0) return FColor;
    if (FStyle) return FStyle->Color();
    return 0xFFFFFFFFu;
}

void TCustomRodoVuda::SetColor(TRVColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    if (RVData) RVData->ResetAniBackground();
    Repaint();
}

// Sender is not used, so callers may pass null. The document's animation background is reset even
// when rvoFormatInvalidate is off and no repaint is requested.
void TCustomRodoVuda::DoOnBackgroundPictureChange(rtl::TObject* Sender) {
    (void)Sender;
    if (FOptions.Contains(rvoFormatInvalidate)) Repaint();
    if (RVData) RVData->ResetAniBackground();
}

void TCustomRodoVuda::SetBiDiMode(TRVBiDiMode Value) {
    if (Value == FBiDiMode) return;
    FBiDiMode = Value;
    if (!RVData) return;
    // The selection is dropped before the text is laid out again in the new direction.
    RVData->Deselect(nullptr, true);
    // While rvstSkipFormatting is set the mode is only stored, and it takes effect with a later
    // Format.
    if (!RVData->State.Contains(rvstSkipFormatting)) Format();
}

// ---------------------------------------------------------------- background

void TCustomRodoVuda::SetBackgroundProperties(const TRVBackgroundProperties* Value) {
    // The contents are copied into the control's own object, which stays in place with its change
    // handlers. Null and the object itself are ignored.
    if (Value && Value != FBackgroundProperties.get()) FBackgroundProperties->Assign(Value);
}

// FBackgroundProperties is used unchecked, so this is valid only from the point where Construct
// makes it until the destructor frees it.
TRVPictureFM* TCustomRodoVuda::BackgroundPicture() const { return FBackgroundProperties->Picture(); }

// Null clears the picture. Passing the control's own picture does nothing, which avoids setting
// its graphic from itself.
void TCustomRodoVuda::SetBackgroundPicture(const TRVPictureFM* Value) {
    TRVPictureFM* pic = BackgroundPicture();
    if (pic && Value != pic) pic->SetGraphic(Value ? Value->Graphic() : nullptr);
}

// Null if there is no picture, no graphic in it, or a graphic that is not a raster image. The
// bitmap belongs to that graphic, so the pointer should not be kept across a change of the
// background.
fmx::TBitmap* TCustomRodoVuda::BackgroundBitmap() const {
    TRVPictureFM* pic = BackgroundPicture();
    auto* raster = pic ? dynamic_cast<TRVRasterGraphicFM*>(pic->Graphic()) : nullptr;
    return raster ? raster->Bitmap() : nullptr;
}

void TCustomRodoVuda::SetBackgroundBitmap(const fmx::TBitmap* Value) {
    TRVPictureFM* pic = BackgroundPicture();
    if (!pic) return;
    if (!Value) {
        pic->SetGraphic(nullptr);
        return;
    }
    // The graphic is a temporary that is freed on return, so this relies on SetGraphic keeping its
    // own copy.
    std::unique_ptr<TRVRasterGraphicFM> gr = TRVRasterGraphicFM::CreateFromBitmap(*Value);
    pic->SetGraphic(gr.get());
}

TBackgroundStyle TCustomRodoVuda::BackgroundStyle() const { return FBackgroundProperties->GetBackgroundStyle(); }

void TCustomRodoVuda::SetBackgroundStyle(TBackgroundStyle Value) {
    FBackgroundProperties->SetBackgroundStyle(Value);
    // The change handler is called directly, so the refresh does not depend on the properties
    // object reporting the new style.
    DoOnBackgroundPictureChange(nullptr);
}

// ---------------------------------------------------------------- owned objects made on demand

TRVDocObjectCollection* TCustomRodoVuda::DocObjects() {
    // Even a plain read makes the collection, so a non-null result does not mean that any document
    // object was added.
    if (!FDocObjects) FDocObjects = std::make_unique<TRVDocObjectCollection>(this);
    return FDocObjects.get();
}

// Null frees the collection, and pointers obtained earlier from DocObjects() become invalid; the
// next read starts with a new one. Any other collection is copied into the control's own.
void TCustomRodoVuda::SetDocObjects(const TRVDocObjectCollection* Value) {
    if (!Value) {
        FDocObjects.reset();
        return;
    }
    if (Value != FDocObjects.get()) DocObjects()->Assign(Value);
}

TRVCustomRTFReaderProperties* TCustomRodoVuda::RTFReadProperties() {
    // If nothing could be created the result stays null and the next call tries again, which is
    // why SetRTFReadProperties tests it before assigning.
    if (!FRTFReadProperties) FRTFReadProperties = GetRTFReadPropertiesClass();
    return FRTFReadProperties.get();
}

// Null discards the import settings, and the next read makes new ones. Otherwise the values are
// copied into the control's own object, which is made first if necessary.
void TCustomRodoVuda::SetRTFReadProperties(const TRVCustomRTFReaderProperties* Value) {
    if (!Value) {
        FRTFReadProperties.reset();
        return;
    }
    if (TRVCustomRTFReaderProperties* own = RTFReadProperties(); own && own != Value) own->Assign(Value);
}

// Returns a new object despite its name. It is made for the current root document, and the caller
// owns it.
std::unique_ptr<TRVCustomRTFReaderProperties> TCustomRodoVuda::GetRTFReadPropertiesClass() {
    return RVCreateRTFReaderProperties(RVData.get());
}

void TCustomRodoVuda::SetDocument(const rtl::TPersistent* Value) {
    if (FDocument) FDocument->Assign(Value);
}

void TCustomRodoVuda::CreateDocumentProperty() {
    FDocument = std::make_unique<TRVDocumentProperty>(this, IsDocumentPropertyStored());
}

void TCustomRodoVuda::SetName(const String& Value) {
    // The state is marked before the inherited call, so anything that call sets off already sees
    // that the name has been set.
    if (RVData) RVData->State.Include(rvstNameSet);
    TRVScroller::SetName(Value);
}

// ---------------------------------------------------------------- root properties

TRVDataRootProperties* TCustomRodoVuda::RootProperties() const {
    // Null without a root document. Many of the accessors below use the result unchecked, so they
    // may be called only while RVData exists.
    return RVData ? RVData->GetRootProperties() : nullptr;
}

TRVDataRootEvents* TCustomRodoVuda::RootEvents() const { return RVData ? RVData->GetRootEvents() : nullptr; }

bool TCustomRodoVuda::DarkMode() const { return RootProperties()->DarkMode; }

// The flag is kept in the root properties; DarkModeChanged runs only after a real change and once
// the new value is in place.
void TCustomRodoVuda::SetDarkMode(bool Value) {
    if (Value == RootProperties()->DarkMode) return;
    RootProperties()->DarkMode = Value;
    DarkModeChanged();
}

const TRVUnicodeString& TCustomRodoVuda::Delimiters() const { return RootProperties()->Delimiters; }
void TCustomRodoVuda::SetDelimiters(const TRVUnicodeString& Value) { RootProperties()->Delimiters = Value; }
// Compares with a freshly made properties object, so the default delimiters are defined in one
// place only and cannot drift from this test.
bool TCustomRodoVuda::IsDelimitersStored() const { return Delimiters() != TRVDataRootProperties().Delimiters; }

TRVDocParameters* TCustomRodoVuda::DocParameters() { return RVData->GetDocParameters(true); }

// Copies the values into the document's own parameters; null and that same object are ignored.
void TCustomRodoVuda::SetDocParameters(const TRVDocParameters* Value) {
    if (Value && Value != DocParameters()) DocParameters()->Assign(Value);
}

bool TCustomRodoVuda::IsDocParametersStored() const { return !RootProperties()->AreAllDocParametersDefault(); }
bool TCustomRodoVuda::DocParametersAssigned() const { return RootProperties()->IsDocParametersAssigned(); }

Integer TCustomRodoVuda::FirstJumpNo() const { return RVData->FirstJumpNo(); }
void TCustomRodoVuda::SetFirstJumpNo(Integer Value) { RVData->SetFirstJumpNo(Value); }
// The set is returned by value, so changing the result has no effect on the control. To switch one
// option, read the set, change it and write it back; the other option sets below work the same
// way.
TRVRTFOptions TCustomRodoVuda::RTFOptions() const { return RootProperties()->RTFOptions; }
void TCustomRodoVuda::SetRTFOptions(TRVRTFOptions Value) { RootProperties()->RTFOptions = Value; }
TRVFOptions TCustomRodoVuda::RVFOptions() const { return RootProperties()->RVFOptions; }
void TCustomRodoVuda::SetRVFOptions(TRVFOptions Value) { RootProperties()->RVFOptions = Value; }
TRVFReaderStyleMode TCustomRodoVuda::RVFParaStylesReadMode() const { return RootProperties()->RVFParaStylesReadMode; }
void TCustomRodoVuda::SetRVFParaStylesReadMode(TRVFReaderStyleMode Value) {
    RootProperties()->RVFParaStylesReadMode = Value;
}
TRVFReaderStyleMode TCustomRodoVuda::RVFTextStylesReadMode() const { return RootProperties()->RVFTextStylesReadMode; }
void TCustomRodoVuda::SetRVFTextStylesReadMode(TRVFReaderStyleMode Value) {
    RootProperties()->RVFTextStylesReadMode = Value;
}
TRVStyleTemplateInsertMode TCustomRodoVuda::StyleTemplateInsertMode() const {
    return RootProperties()->StyleTemplateInsertMode;
}
void TCustomRodoVuda::SetStyleTemplateInsertMode(TRVStyleTemplateInsertMode Value) {
    RootProperties()->StyleTemplateInsertMode = Value;
}

// Kept in the document itself: without one the answer is rvtnNone, and a value written is dropped.
TRVTabNavigationType TCustomRodoVuda::TabNavigation() const { return RVData ? RVData->TabNavigation : rvtnNone; }
void TCustomRodoVuda::SetTabNavigation(TRVTabNavigationType Value) {
    if (RVData) RVData->TabNavigation = Value;
}

bool TCustomRodoVuda::UseFMXThemes() const { return RootProperties()->UseThemes; }

void TCustomRodoVuda::SetUseFMXThemes(bool Value) {
    if (Value == RootProperties()->UseThemes) return;
    RootProperties()->UseThemes = Value;
    RVData->ResetAniBackground();
    Repaint();
}

bool TCustomRodoVuda::UseStyleTemplates() const { return RootProperties()->UseStyleTemplates; }
void TCustomRodoVuda::SetUseStyleTemplates(bool Value) { RootProperties()->UseStyleTemplates = Value; }
float TCustomRodoVuda::ZoomPercent() const { return RootProperties()->ZoomPercent; }
// Only stores the value; neither a Format nor a repaint follows from here.
void TCustomRodoVuda::SetZoomPercent(float Value) { RootProperties()->ZoomPercent = Value; }
// The tolerance keeps rounding noise from counting as a change: 100.0005 is treated as the
// default, while 100.01 is stored.
bool TCustomRodoVuda::IsZoomPercentStored() const { return std::abs(ZoomPercent() - 100.f) > 0.001f; }
TRVFWarnings TCustomRodoVuda::RVFWarnings() const { return RootProperties()->RVFWarnings; }
void TCustomRodoVuda::SetRVFWarnings(TRVFWarnings Value) { RootProperties()->RVFWarnings = Value; }
TRVStringList* TCustomRodoVuda::DocProperties() { return RootProperties()->GetDocProperties(); }
void TCustomRodoVuda::SetDocProperties(const rtl::TStringList* Value) { RootProperties()->SetDocProperties(Value); }
const TRVUnicodeString& TCustomRodoVuda::NoteText() const { return RootProperties()->NoteText; }
void TCustomRodoVuda::SetNoteText(const TRVUnicodeString& Value) { RootProperties()->NoteText = Value; }
TRVColor TCustomRodoVuda::TextColor() const { return RootProperties()->TextColor; }
Integer TCustomRodoVuda::ItemCount() const { return RVData ? RVData->ItemCount() : 0; }
Integer TCustomRodoVuda::FirstItemVisible() { return RVData->GetFirstItemVisible(); }
Integer TCustomRodoVuda::LastItemVisible() { return RVData->GetLastItemVisible(); }
float TCustomRodoVuda::DocumentHeight() const { return RVData ? RVData->DocumentHeight : 0; }
float TCustomRodoVuda::GetRealDocumentPixelsPerInch() const { return RootProperties()->GetRealDocumentPixelsPerInch(); }

// Null when there are no root properties, when no header or footer of this kind is set, or when
// the object set is not a TCustomRVData.
TCustomRVData* TCustomRodoVuda::GetHF(TRVFullHeaderFooterType Kind) const {
    TRVDataRootProperties* props = RootProperties();
    return props ? dynamic_cast<TCustomRVData*>(props->GetHeaderFooter(Kind)) : nullptr;
}

void TCustomRodoVuda::SetHeader(TCustomRVData* Header, TRVHFType HeaderType) { RVData->SetHeader(Header, HeaderType); }
void TCustomRodoVuda::SetFooter(TCustomRVData* Footer, TRVHFType FooterType) { RVData->SetFooter(Footer, FooterType); }

// ---------------------------------------------------------------- events kept by the root events

rtl::TNotifyEvent& TCustomRodoVuda::OnCopy() { return RootEvents()->OnCopy; }
// Like its neighbours, this returns a reference to the handler kept in the root document's events:
// assigning through it installs a handler, and assigning an empty one removes it. RootEvents()
// must not be null here.
TRVDataRootEvents::TProgressHandler& TCustomRodoVuda::OnProgress() { return RootEvents()->OnProgress; }
rtl::TNotifyEvent& TCustomRodoVuda::OnStyleTemplatesChange() { return RootEvents()->OnStyleTemplatesChange; }
decltype(TRVDataRootEvents::OnTextFound)& TCustomRodoVuda::OnTextFound() { return RootEvents()->OnTextFound; }
decltype(TRVDataRootEvents::OnAfterDrawImage)& TCustomRodoVuda::OnAfterDrawImage() {
    return RootEvents()->OnAfterDrawImage;
}
TRVDataRootEvents::TAfterFormattingHandler& TCustomRodoVuda::OnAfterFormatting() {
    return RootEvents()->OnAfterFormatting;
}
TRVDataRootEvents::TAdjustIndentsOnFormattingHandler& TCustomRodoVuda::OnAdjustIndentsOnFormatting() {
    return RootEvents()->OnAdjustIndentsOnFormatting;
}
decltype(TRVDataRootEvents::OnSpellingCheck)& TCustomRodoVuda::OnSpellingCheck() {
    return RootEvents()->OnSpellingCheck;
}
decltype(TRVDataRootEvents::OnGetSpellingSuggestions)& TCustomRodoVuda::OnGetSpellingSuggestions() {
    return RootEvents()->OnGetSpellingSuggestions;
}
decltype(TRVDataRootEvents::OnSaveComponentToFile)& TCustomRodoVuda::OnSaveComponentToFile() {
    return RootEvents()->OnSaveComponentToFile;
}
TRVDataRootEvents::TSaveItemHandler& TCustomRodoVuda::OnSaveItemToFile() { return RootEvents()->OnSaveItemToFile; }
decltype(TRVDataRootEvents::OnSaveRTFExtra)& TCustomRodoVuda::OnSaveRTFExtra() { return RootEvents()->OnSaveRTFExtra; }
decltype(TRVDataRootEvents::OnSaveDocXExtra)& TCustomRodoVuda::OnSaveDocXExtra() {
    return RootEvents()->OnSaveDocXExtra;
}
decltype(TRVDataRootEvents::OnSaveHTMLExtra)& TCustomRodoVuda::OnSaveHTMLExtra() {
    return RootEvents()->OnSaveHTMLExtra;
}
TRVDataRootEvents::TParaHTMLCodeHandler& TCustomRodoVuda::OnSaveParaToHTML() { return RootEvents()->OnSaveParaToHTML; }
decltype(TRVDataRootEvents::OnHTMLSaveImage)& TCustomRodoVuda::OnHTMLSaveImage() {
    return RootEvents()->OnHTMLSaveImage;
}
TRVDataRootEvents::TSaveImageHandler& TCustomRodoVuda::OnSaveImage2() { return RootEvents()->OnSaveImage2; }
decltype(TRVDataRootEvents::OnAssignImageFileName)& TCustomRodoVuda::OnAssignImageFileName() {
    return RootEvents()->OnAssignImageFileName;
}
decltype(TRVDataRootEvents::OnWriteHyperlink)& TCustomRodoVuda::OnWriteHyperlink() {
    return RootEvents()->OnWriteHyperlink;
}
TRVDataRootEvents::TObjectPropertiesHandler& TCustomRodoVuda::OnWriteObjectProperties() {
    return RootEvents()->OnWriteObjectProperties;
}
decltype(TRVDataRootEvents::OnReadHyperlink)& TCustomRodoVuda::OnReadHyperlink() {
    return RootEvents()->OnReadHyperlink;
}
decltype(TRVDataRootEvents::OnReadMergeField)& TCustomRodoVuda::OnReadMergeField() {
    return RootEvents()->OnReadMergeField;
}
decltype(TRVDataRootEvents::OnReadField)& TCustomRodoVuda::OnReadField() { return RootEvents()->OnReadField; }
decltype(TRVDataRootEvents::OnRVFControlNeeded)& TCustomRodoVuda::OnRVFControlNeeded() {
    return RootEvents()->OnRVFControlNeeded;
}
decltype(TRVDataRootEvents::OnRVFImageListNeeded)& TCustomRodoVuda::OnRVFImageListNeeded() {
    return RootEvents()->OnRVFImageListNeeded;
}
decltype(TRVDataRootEvents::OnRVFPictureNeeded)& TCustomRodoVuda::OnRVFPictureNeeded() {
    return RootEvents()->OnRVFPictureNeeded;
}
decltype(TRVDataRootEvents::OnImportPicture)& TCustomRodoVuda::OnImportPicture() {
    return RootEvents()->OnImportPicture;
}
decltype(TRVDataRootEvents::OnImportFile)& TCustomRodoVuda::OnImportFile() { return RootEvents()->OnImportFile; }

// ---------------------------------------------------------------- operations

void TCustomRodoVuda::AssignEvents(TCustomRodoVuda* Source) {
    // Handlers are overwritten even by empty ones, so a handler set only on this control is lost
    // if Source has none. The registered handler lists are not copied, nor is OnInsertControl,
    // whose wrapper is bound to the control it was set on.
    if (!Source || Source == this) return;
    TRVDataRootEvents* d = RootEvents();
    TRVDataRootEvents* s = Source->RootEvents();
    // Document-level handlers need root events on both sides; the control's own handlers further
    // down are copied in either case.
    if (d && s) {
        d->OnSaveHTMLExtra = s->OnSaveHTMLExtra;
        d->OnSaveRTFExtra = s->OnSaveRTFExtra;
        d->OnSaveDocXExtra = s->OnSaveDocXExtra;
        d->OnSaveComponentToFile = s->OnSaveComponentToFile;
        d->OnSaveItemToFile = s->OnSaveItemToFile;
        d->OnSaveParaToHTML = s->OnSaveParaToHTML;
        d->OnImportPicture = s->OnImportPicture;
        d->OnImportFile = s->OnImportFile;
        d->OnRVFPictureNeeded = s->OnRVFPictureNeeded;
        d->OnRVFImageListNeeded = s->OnRVFImageListNeeded;
        d->OnRVFControlNeeded = s->OnRVFControlNeeded;
        d->OnCopy = s->OnCopy;
        d->OnHTMLSaveImage = s->OnHTMLSaveImage;
        d->OnSaveImage2 = s->OnSaveImage2;
        d->OnStyleTemplatesChange = s->OnStyleTemplatesChange;
        d->OnReadHyperlink = s->OnReadHyperlink;
        d->OnWriteHyperlink = s->OnWriteHyperlink;
        d->OnWriteObjectProperties = s->OnWriteObjectProperties;
        d->OnReadMergeField = s->OnReadMergeField;
        d->OnReadField = s->OnReadField;
        d->OnAssignImageFileName = s->OnAssignImageFileName;
        d->OnTextFound = s->OnTextFound;
        d->OnSpellingCheck = s->OnSpellingCheck;
        d->OnGetSpellingSuggestions = s->OnGetSpellingSuggestions;
        d->OnAfterDrawImage = s->OnAfterDrawImage;
        d->OnAfterFormatting = s->OnAfterFormatting;
        d->OnAdjustIndentsOnFormatting = s->OnAdjustIndentsOnFormatting;
    }
    OnSelect = Source->OnSelect;
    OnRVRightClick = Source->OnRVRightClick;
    OnRVDblClick = Source->OnRVDblClick;
    OnJump = Source->OnJump;
    OnRVMouseMove = Source->OnRVMouseMove;
    OnRVMouseDown = Source->OnRVMouseDown;
    OnRVMouseUp = Source->OnRVMouseUp;
    OnControlAction = Source->OnControlAction;
    OnItemAction = Source->OnItemAction;
    OnClick = Source->OnClick;
    OnKeyDown = Source->OnKeyDown;
    OnKeyUp = Source->OnKeyUp;
    OnDblClick = Source->OnDblClick;
    OnItemHint = Source->OnItemHint;
    OnGetScaleRodoVudaInterface = Source->OnGetScaleRodoVudaInterface;
    OnPaint = Source->OnPaint;
    OnAddStyle = Source->OnAddStyle;
    OnNewDocument = Source->OnNewDocument;
    OnLoadDocument = Source->OnLoadDocument;
    OnLoadCustomFormat = Source->OnLoadCustomFormat;
}

namespace {

using TListMember = std::unique_ptr<TRVEventHandlerList> TRVDataRootEvents::*;

// List is a pointer to member that selects the handler list, so one helper serves all the
// registration methods. The owning pointer itself is passed, which allows the list to be made for
// its first handler. Without root events nothing is registered.
void Register(TRVDataRootEvents* Events, TListMember List, rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    if (Events) TCustomRVDataEvents::RegisterEventHandler(Component, std::move(Event), Events->*List);
}

void Unregister(TRVDataRootEvents* Events, TListMember List, rtl::TComponent* Component) {
    if (Events) TCustomRVDataEvents::UnregisterEventHandler(Component, Events->*List);
}

}  // namespace

// Component is the key of the registration: the matching unregister method gets nothing else to
// find the handler by.
void TCustomRodoVuda::RegisterHScrollHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::HScrollHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterVScrollHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::VScrollHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterSaveHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::SaveHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterClearHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::ClearHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterResizeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::ResizeHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterBeforeResizeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Register(RootEvents(), &TRVDataRootEvents::BeforeResizeHandlers, Component, std::move(Event));
}
void TCustomRodoVuda::RegisterStyleTemplatesChangeHandler(rtl::TObject* Component, rtl::TNotifyEvent Event) {
    // The parameter is a plain TObject, but the lists are keyed by component, so any other object
    // is ignored without notice. Unregistering applies the same test.
    if (auto* c = dynamic_cast<rtl::TComponent*>(Component))
        Register(RootEvents(), &TRVDataRootEvents::StyleTemplatesChangeHandlers, c, std::move(Event));
}
void TCustomRodoVuda::UnregisterHScrollHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::HScrollHandlers, Component);
}
void TCustomRodoVuda::UnregisterVScrollHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::VScrollHandlers, Component);
}
void TCustomRodoVuda::UnRegisterSaveHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::SaveHandlers, Component);
}
void TCustomRodoVuda::UnRegisterClearHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::ClearHandlers, Component);
}
void TCustomRodoVuda::UnregisterResizeHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::ResizeHandlers, Component);
}
void TCustomRodoVuda::UnregisterBeforeResizeHandler(rtl::TComponent* Component) {
    Unregister(RootEvents(), &TRVDataRootEvents::BeforeResizeHandlers, Component);
}
void TCustomRodoVuda::UnregisterStyleTemplatesChangeHandler(rtl::TObject* Component) {
    if (auto* c = dynamic_cast<rtl::TComponent*>(Component))
        Unregister(RootEvents(), &TRVDataRootEvents::StyleTemplatesChangeHandlers, c);
}

// There is one slot, and a handler in it is not replaced. With A installed, setting B returns
// false and A stays; an empty event clears the slot and returns true, after which B is accepted.
bool TCustomRodoVuda::SetInsertControlHandler(TRVControlEvent Event) {
    TRVDataRootEvents* ev = RootEvents();
    if (!ev) return false;
    if (Event && ev->OnInsertControl) return false;
    if (!Event) {
        ev->OnInsertControl = nullptr;
        return true;
    }
    // The stored event passes only the inserted control, so the wrapper adds this viewer as the
    // sender.
    ev->OnInsertControl = [this, Event = std::move(Event)](fmx::TControl* Control) { Event(this, Control); };
    return true;
}

void TCustomRodoVuda::DoBeforeSaving() {
    // A control that is not the root stays silent, so saving the content of a nested one is not
    // reported as a save of the whole document.
    if (IsRootControl() && RootEvents()) RootEvents()->ExecuteSave();
}

void TCustomRodoVuda::DoOnClear() {
    if (IsRootControl() && RootEvents()) RootEvents()->ExecuteClear();
}

void TCustomRodoVuda::Resize() {
    // The inherited part runs first, so resize handlers find the scroller already updated. They
    // are not called for a nested control or while rvstControlHiding is set.
    TRVScroller::Resize();
    if (IsRootControl() && RVData && !RVData->State.Contains(rvstControlHiding)) RootEvents()->ExecuteResize();
}

// Runs once the properties have been read, so the first layout can use them. Without a style sheet
// or a parent no layout is made here.
void TCustomRodoVuda::Loaded() {
    TRVScroller::Loaded();
    // The control sits on a form when it has a parent.
    if (Parent() && FStyle) Format();
}

void TCustomRodoVuda::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TRVScroller::Notification(AComponent, Operation);
    // Answers the FreeNotification requested in SetStyle, so that FStyle does not keep pointing at
    // a sheet that has been freed.
    if (Operation == rtl::opRemove && AComponent && AComponent == FStyle) SetStyle(nullptr);
}

void TCustomRodoVuda::Repaint() {
    TRVScroller::Repaint();
    // The document area is a control of its own and needs its own repaint. It can still be missing
    // while Construct runs, since it is made there last.
    if (FDocumentArea) FDocumentArea->Repaint();
}

void TCustomRodoVuda::RepaintRect(const fmx::TRectF& R) {
    TRVScroller::RepaintRect(R);
    // The document area lies scrolled under the client area: the same part in its coordinates.
    if (FDocumentArea) {
        fmx::TRectF r = R;
        // With the document scrolled down by 300, the client rectangle (10, 20)-(50, 40) becomes
        // (10, 320)-(50, 340) in the area.
        r.Offset(HScrollPos(), VScrollPos());
        FDocumentArea->RepaintRect(r);
    }
}

void TCustomRodoVuda::ClearTemporal() {
    // The flag is cleared together with the timer, so it does not claim a timer that no longer
    // exists.
    ScrollTimerActive = false;
    FScrollTimer.reset();
    if (RVData) RVData->ClearTemporal();
    FLastFormattedContentWidth = 0;
}

// The argument decides only about this level: with false this document is not refreshed, but each
// nested editor is called with true. The recursion ends where the in-place editor is absent or is
// not a viewer of this kind.
void TCustomRodoVuda::RefreshWithInplace(bool Repaint) {
    if (Repaint && RVData) RVData->Refresh();
    if (auto* editor = dynamic_cast<TCustomRodoVuda*>(InplaceEditor())) editor->RefreshWithInplace(true);
}

// The same pair the default constructor uses, so both describe the same root document class.
TRodoVudaRVDataClass TCustomRodoVuda::GetDataClass() { return {&CreateRootData, &FreeRootData}; }

String TCustomRodoVuda::SavePicture(TRVSaveFormat DocumentSaveFormat, const String& ImagePrefix, const String& Path,
    Integer& ImageSaveNo, bool OverrideImages, bool InlineImage, TRVColor BackgroundColor, TRVGraphicFM* gr,
    bool IsBackgroundImage) {
    return RVData->SavePicture(DocumentSaveFormat, ImagePrefix, Path, ImageSaveNo, OverrideImages, InlineImage,
        BackgroundColor, gr, IsBackgroundImage);
}

void TCustomRodoVuda::DarkModeChanged() { Repaint(); }

void TCustomRodoVuda::DoFormat() {
    // A request that arrives after the destructor has begun is ignored, because the document may
    // already be cleared.
    if (!Destroying()) Format();
}

// ---------------------------------------------------------------- posted messages

void TCustomRodoVuda::WMRVEvent(TRVMessage& Message) {
    // The record is this handler's: freed on every way out, also when the event's action
    // raises (the exception then reaches the queue's delivery).
    std::unique_ptr<rtl::TObject> data = RVMessageData<rtl::TObject>(Message);
    // A record of another type is not processed, yet it is still freed when data goes out of
    // scope.
    if (auto* event = dynamic_cast<TRVMessageData*>(data.get())) ProcessPostedEvent(event);
}

void TCustomRodoVuda::WMRVDragDrop(TRVMessage& Message) {
    (void)Message;
    // Runs from the queue, so the drag starts after the code that posted the message has returned.
    if (RVData) RVData->DoDrag();
}

void TCustomRodoVuda::WMSelectAll(TRVMessage& Message) {
    (void)Message;
    if (!RVData) return;
    RVData->SelectAll();
    Repaint();
}

// ---------------------------------------------------------------- RVF loading and saving

bool TCustomRodoVuda::LoadRVF(const String& FileName) {
    // The colour goes in as the present one and comes back as the data left it, so data that sets
    // none does not change the control. SetColor then does nothing if the value is the same.
    TRVColor c = FColor;
    TRVLayoutInfo layout;
    const bool r = RVData->LoadRVF(FileName, c, FBackgroundProperties.get(), &layout);
    // The layout is applied only if the data really contained one; otherwise the control keeps its
    // own settings.
    if (layout.Loaded) ApplyLayoutInfo(&layout);
    SetColor(c);
    return r;
}

bool TCustomRodoVuda::LoadRVFFromStream(rtl::TStream* Stream) {
    // The same round trip of colour, background and layout as when loading from a file.
    TRVColor c = FColor;
    TRVLayoutInfo layout;
    const bool r = RVData->LoadRVFFromStream(Stream, c, FBackgroundProperties.get(), &layout);
    if (layout.Loaded) ApplyLayoutInfo(&layout);
    SetColor(c);
    return r;
}

bool TCustomRodoVuda::InsertRVFFromStream(rtl::TStream* Stream, Integer Index) {
    TRVColor c = FColor;
    // No layout record is passed: an inserted fragment should not replace the layout settings of
    // the control that receives it. The colour still makes the round trip, and no Format call is
    // made here.
    const bool r = RVData->InsertRVFFromStream(Stream, Index, c, FBackgroundProperties.get(), nullptr, false);
    SetColor(c);
    return r;
}

bool TCustomRodoVuda::AppendRVFFromStream(rtl::TStream* Stream, Integer ParaNo) {
    TRVColor c = FColor;
    // Here too only the colour and the background are exchanged, and the control's layout settings
    // stay as they are.
    const bool r = RVData->AppendRVFFromStream(Stream, ParaNo, c, FBackgroundProperties.get());
    SetColor(c);
    return r;
}

bool TCustomRodoVuda::SaveRVF(const String& FileName, bool SelectionOnly) {
    // The layout record is a snapshot of the control made for this one save; it is lent to the
    // document and freed on return.
    std::unique_ptr<TRVLayoutInfo> layout = CreateLayoutInfo();
    return RVData->SaveRVF(FileName, SelectionOnly, FColor, FBackgroundProperties.get(), layout.get(), true);
}

bool TCustomRodoVuda::SaveRVFToStream(rtl::TStream* Stream, bool SelectionOnly) {
    std::unique_ptr<TRVLayoutInfo> layout = CreateLayoutInfo();
    return RVData->SaveRVFToStream(Stream, SelectionOnly, FColor, FBackgroundProperties.get(), layout.get(), true);
}

bool TCustomRodoVuda::SaveRVFItemRangeToStream(rtl::TStream* Stream, Integer FromItemNo, Integer ToItemNo) {
    std::unique_ptr<TRVLayoutInfo> layout = CreateLayoutInfo();
    // The mode rvfss_ItemRange makes the two item numbers decide what is written, so the current
    // selection plays no part.
    return RVData->SaveRVFToStreamEx(Stream, rvfss_ItemRange, FColor, FBackgroundProperties.get(), layout.get(), true,
        nullptr, FromItemNo, ToItemNo);
}
