/*
 * Hosts a live FMX control as an item in the document: measures it together with its border,
 * places it, prints it as an image and streams it to and from RVF. The item owns its control
 * unless FShared is set, and that flag decides whether the destructor and the reader may delete
 * it. Loading, inserting and unhiding leave the control hidden, and AdjustInserted later gives it
 * a position and shows it. A non-zero PercentWidth ties the control's width to the document width,
 * which changes the answers about minimum width, resizing and printing. Exports ask the
 * application's event for text first and, except for HTML, then try the control's IRVControlExport
 * interface.
 */
#include "document/fmxRVItemControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxDLines.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxRVMultiImagePrint.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "rtl/StartupCode.h"

namespace {

// Style lookups of a control and its children, depth first.
void ApplyStyleLookups(fmx::TControl* C, Integer Depth) {
    // The starting control is depth 0, so levels 0 to 64 get their lookup and deeper ones are left
    // as they are.
    if (Depth > 64) return;  // children of children... bounded
    // Children go first, so the walk over the list is finished before C's own lookup runs.
    for (fmx::TControl* child : C->Controls()) ApplyStyleLookups(child, Depth + 1);
    C->ApplyStyleLookup();
}

// Restores a control's width when it leaves scope.
struct TWidthKeeper {
    // Not owned; the control must outlive the keeper, whose destructor also runs when an exception
    // leaves the scope.
    fmx::TControl* Control;
    float Width;
    ~TWidthKeeper() { Control->SetWidth(Width); }
};

}  // namespace

// Casts an item to a control item, remembering up to eight classes that failed the cast so that
// repeated questions about them skip dynamic_cast. The key is the exact dynamic class, so each
// derived class takes its own slot. Successful casts are not remembered.
TRVControlItemInfo* RVAsControlItem(TCustomRVItemInfo* Item) {
    // Must come before typeid, which throws std::bad_typeid for a dereferenced null pointer.
    if (!Item) return nullptr;
    // Classes seen not to be control items: the same class answers the same.
    thread_local std::array<const std::type_info*, 8> others{};
    // The slot to overwrite next; being per thread, like the table, it needs no lock.
    thread_local size_t next = 0;
    const std::type_info* type = &typeid(*Item);
    // Unused slots are null and so never match. A type missing from the table merely costs the
    // cast below.
    for (const std::type_info* t : others)
        if (t == type) return nullptr;
    auto* control = dynamic_cast<TRVControlItemInfo*>(Item);
    if (!control) {
        others[next] = type;
        // Round robin: the eighth failed class fills slot 7 and next returns to 0, so the ninth
        // replaces the first.
        next = (next + 1) % others.size();
    }
    return control;
}

// Climbs to the absolute root, so that items in nested data get the same parent as top-level ones.
// Null data, a null root or a root whose parent is not an fmx::TControl gives nullptr, which
// callers pass to SetParent to leave the control detached.
fmx::TControl* RVGetParentForChildControls(TCustomRVData* ARVData) {
    TCustomRVData* root = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
    return root ? dynamic_cast<fmx::TControl*>(root->GetParentControl()) : nullptr;
}

// ---------------------------------------------------------------- construction

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) { Init(); }

// Takes over AControl: the destructor deletes it unless the item is marked shared afterwards. The
// control gets no parent here; Inserting does that.
TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* ARVData, fmx::TControl* AControl, TRVVAlign AVAlign)
    : TRVRectItemInfo(ARVData) {
    Init();
    Control = AControl;
    VAlign = AVAlign;
}

// Shared by both constructors and run after the base constructor, so these values replace anything
// the base class put there.
void TRVControlItemInfo::Init() {
    StyleNo = rvsComponent;
    FVisible = true;
    FDPIScalable = true;
}

// An item without a control is fine here, since deleting null does nothing.
TRVControlItemInfo::~TRVControlItemInfo() {
    if (!FShared) delete Control;
}

// Copies the sizing and display flags only. The control and FShared are not taken over here, so
// that one control does not end up with two owning items. A source of another class still reaches
// the base class.
void TRVControlItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVControlItemInfo*>(Source)) {
        if (src != this) {
            PercentWidth = src->PercentWidth;
            FResizable = src->FResizable;
            FVisible = src->FVisible;
            FDPIScalable = src->FDPIScalable;
        }
    }
    TRVRectItemInfo::Assign(Source);
}

// Compares identity. The null test keeps an item without a control from claiming to own a null
// object.
bool TRVControlItemInfo::OwnsControl(const rtl::TObject* AControl) const { return AControl && AControl == Control; }

// ---------------------------------------------------------------- text style of the control

Integer TRVControlItemInfo::AssociatedTextStyleNo() const {
    // The interface is optional: a missing control, or one that does not implement it, gives -1,
    // and the setter below then does nothing.
    if (auto* ts = dynamic_cast<IRVControlTextStyle*>(Control)) return ts->GetTextStyleNo();
    return -1;
}

void TRVControlItemInfo::SetAssociatedTextStyleNo(Integer Value) {
    if (auto* ts = dynamic_cast<IRVControlTextStyle*>(Control)) ts->SetTextStyleNo(Value);
}

// ---------------------------------------------------------------- sizes

namespace {
// A missing control counts as zero size, so such an item still measures as its border.
float ControlW(const fmx::TControl* C) { return C ? C->Width() : 0.f; }
float ControlH(const fmx::TControl* C) { return C ? C->Height() : 0.f; }
}  // namespace

// The border is counted on both sides: a control 100 wide with a border of 2 pixels gives 104.
// Without a style the raw border value is used unconverted.
float TRVControlItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    float border = RVStyle ? RVStyle->GetAsPixels(GetBorderWidth(), PixelsPerInch, MinLineWidth)
                           : static_cast<float>(GetBorderWidth());
    return ControlW(Control) + 2 * border;
}

float TRVControlItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    float border = RVStyle ? RVStyle->GetAsPixels(GetBorderHeight(), PixelsPerInch, MinLineWidth)
                           : static_cast<float>(GetBorderHeight());
    return ControlH(Control) + 2 * border;
}

// Device counterpart of GetWidth: the control's width and the border are converted separately and
// then added. Without a style PSaD is ignored and the screen width is returned; a null PSaD leaves
// the control's width unscaled.
float TRVControlItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!RVStyle) return GetWidth(RVStyle, MinLineWidth, PixelsPerInch);
    float w = ControlW(Control);
    if (PSaD) w = RVDocumentToDeviceX(*PSaD, w);
    return w + 2 * RVStyle->GetAsDevicePixelsX(GetBorderWidth(), PSaD, PixelsPerInch, MinLineWidth, false);
}

// Works as GetWidthEx does, but with the vertical conversions.
float TRVControlItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!RVStyle) return GetHeight(RVStyle, MinLineWidth, PixelsPerInch);
    float h = ControlH(Control);
    if (PSaD) h = RVDocumentToDeviceY(*PSaD, h);
    return h + 2 * RVStyle->GetAsDevicePixelsY(GetBorderHeight(), PSaD, PixelsPerInch, MinLineWidth, false);
}

// The image is the bare control, so the border counted by GetWidth is left out here.
Integer TRVControlItemInfo::GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) {
    (void)RVStyle; (void)PixelsPerInch;
    return RVRoundToInteger(ControlW(Control));
}

Integer TRVControlItemInfo::GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) {
    (void)RVStyle; (void)PixelsPerInch;
    return RVRoundToInteger(ControlH(Control));
}

// Scales first and rounds last to keep the fraction: at a factor of 3, a width of 10.4 becomes 31,
// while rounding first would give 30.
Integer TRVControlItemInfo::GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    (void)RVStyle; (void)PixelsPerInch;
    float w = ControlW(Control);
    return RVRoundToInteger(sad ? RVDocumentToDeviceX(*sad, w) : w);
}

Integer TRVControlItemInfo::GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    (void)RVStyle; (void)PixelsPerInch;
    float h = ControlH(Control);
    return RVRoundToInteger(sad ? RVDocumentToDeviceY(*sad, h) : h);
}

// Gives the narrowest width layout may use, in device units when sad is given. Missing data falls
// back to 96 pixels per inch and a line width of 1.
TRVCoord TRVControlItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    float ppi = ARVData ? ARVData->GetPixelsPerInch() : 96;
    // A percentage item can shrink, so its present width must not hold the document wide; 20 is
    // its floor. With a 2-pixel border and no sad, such an item answers 24, while a fixed control
    // 150 wide answers 154.
    float w = PercentWidth != 0 ? 20.f : ControlW(Control);
    if (sad) w = RVDocumentToDeviceX(*sad, w);
    float border = style ? style->GetAsDevicePixelsX(GetBorderWidth(), sad, ppi, mlw, false)
                         : static_cast<float>(GetBorderWidth());
    return w + 2 * border;
}

// Recomputes the size of a percentage item; for other items both reference parameters keep the
// values they came with.
void TRVControlItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVCoord& ItemWidth, TRVCoord& ItemHeight,
    TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, bool Printing) {
    if (!HasPercentWidth()) return;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    float ppi = ARVData ? ARVData->GetPixelsPerInch() : 96;
    // For a document 600 wide, 50 percent gives an item width of 300. With a 2-pixel border the
    // control below becomes 296, so control and border together fill the 300.
    ItemWidth = DocWidth * static_cast<TRVCoord>(PercentWidth) / 100;
    // When printing, only the numbers are computed; the live control keeps its width, so the
    // on-screen layout is not disturbed.
    if (!Printing && Control) {
        float border = style ? style->GetAsPixels(GetBorderWidth(), ppi, MinLineWidth)
                             : static_cast<float>(GetBorderWidth());
        Control->SetWidth(ItemWidth - 2 * border);
    }
    // Read after SetWidth, so that a control whose height depends on its width is measured at the
    // new width.
    ItemHeight = GetHeightEx(style, PSaD, MinLineWidth, ppi);
}

// ---------------------------------------------------------------- answers

bool TRVControlItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpSpecialPrintImageWidth: return PercentWidth != 0;
    case rvbpValid: return Control != nullptr;
    // A percentage width switches resizing off, because the next document width change would
    // overwrite a size set by hand.
    case rvbpResizable: return FResizable && PercentWidth == 0;
    case rvbpAlwaysInText: case rvbpImmediateControlOwner: case rvbpResizeHandlesOutside: return true;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
    }
}

bool TRVControlItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    // An item can take focus only if its control exists, is a tab stop and can be focused at this
    // moment.
    case rvbpAllowsFocus: return Control && Control->TabStop() && Control->CanFocus();
    case rvbpXORFocus: return false;
    case rvbpActualPrintSize: return HasPercentWidth();
    case rvbpDisplayActiveState: case rvbpImageSizeInDocDPI: return true;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

// ---------------------------------------------------------------- numbered properties

bool TRVControlItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    // True means the property was handled here; other properties go to the base class. The three
    // functions after this one work the same way.
    switch (Prop) {
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable ? 1 : 0; return true;
    case rvepVisible: Value = FVisible ? 1 : 0; return true;
    case rvepShared: Value = FShared ? 1 : 0; return true;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
    }
}

bool TRVControlItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    switch (Prop) {
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepVisible:
        FVisible = Value != 0;
        // A control with a parent follows the change at once. A detached one only has the flag
        // stored, and AdjustInserted applies it later.
        if (Control && Control->Parent()) Control->SetVisible(FVisible);
        return true;
    // This changes ownership as well: once set, the item no longer deletes its control.
    case rvepShared: FShared = Value != 0; return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
    }
}

bool TRVControlItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    switch (Prop) {
    case rveipcPercentWidth: Value = PercentWidth; return true;
    case rveipcDPIScalable: Value = FDPIScalable ? 1 : 0; return true;
    default: return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
    }
}

bool TRVControlItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    switch (Prop) {
    // Stored as given, without a range check; 0 means that the control keeps its own width.
    case rveipcPercentWidth: PercentWidth = Value; return true;
    case rveipcDPIScalable: FDPIScalable = Value != 0; return true;
    default: return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
    }
}

// Reads back the two named properties written by SaveRVFExtraProperties; names must match exactly,
// in lower case. Text that is not a number counts as 0, giving a fixed width or turning DPI
// scaling off.
bool TRVControlItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    if (PropName == "percentwidth") {
        PercentWidth = rtl::StrToIntDef(Value, 0);
        return true;
    }
    if (PropName == "dpiscalable") {
        FDPIScalable = rtl::StrToIntDef(Value, 0) != 0;
        return true;
    }
    return TRVRectItemInfo::SetExtraCustomProperty(PropName, Value);
}

// ---------------------------------------------------------------- RVF

Integer TRVControlItemInfo::GetRVFExtraPropertyCount() const {
    // Must test the same conditions as SaveRVFExtraProperties, or the count will not match the
    // lines written. For example, a hidden item with a width of 50 percent adds two for those
    // settings.
    Integer n = TRVRectItemInfo::GetRVFExtraPropertyCount();
    if (FMinHeightOnPage > 0) ++n;
    if (FResizable) ++n;
    if (!FVisible) ++n;
    if (FShared) ++n;
    if (PercentWidth != 0) ++n;
    if (!FDPIScalable) ++n;
    return n;
}

// Writes only the settings counted above, so a change to either function needs the same change in
// the other.
void TRVControlItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVRectItemInfo::SaveRVFExtraProperties(Stream);
    if (FMinHeightOnPage > 0) RVWriteExtraIntProperty(Stream, rvepMinHeightOnPage, FMinHeightOnPage);
    if (FResizable) RVWriteExtraIntProperty(Stream, rvepResizable, 1);
    // Visibility and DPI scaling start as true in Init, so they are written only when false; the
    // other settings are written only when set.
    if (!FVisible) RVWriteExtraIntProperty(Stream, rvepVisible, 0);
    if (FShared) RVWriteExtraIntProperty(Stream, rvepShared, 1);
    if (PercentWidth != 0) RVWriteCustomStrProperty(Stream, "percentwidth", rtl::IntToStr(PercentWidth));
    if (!FDPIScalable) RVWriteCustomStrProperty(Stream, "dpiscalable", u"0");
}

void TRVControlItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)Name;  // the name line is the item's own text
    TRVDataRootProperties* props = RVAbsoluteRootProperties(ARVData);
    // Without root properties the record is saved with its body and in binary form.
    TRVFOptions options = props ? props->RVFOptions : TRVFOptions{rvfoSaveControlsBody, rvfoSaveBinary};
    const bool body = options.Contains(rvfoSaveControlsBody);
    const bool binary = options.Contains(rvfoSaveBinary);
    // On false the record ends here: no class name, extra properties or control data follow.
    if (!SaveRVFObjectRecordStart(Stream, ARVData, AParaNo, ForceSameAsPrev, body, binary)) return;
    // This is the line ReadRVFLine takes the class from. An item without a control writes an empty
    // line, so that later lines keep their places.
    RVWriteLine(Stream, Control ? rtl::ToUTF8(Control->ClassName()) : TRVRawByteString());
    SaveRVFExtraProperties(Stream);
    // Paired with the after-save action below, so a handler can prepare the control before it is
    // streamed and put it back afterwards.
    if (ARVData) ARVData->ControlAction(ARVData, rvcaBeforeRVFSave, ItemNo, this);
    if (binary) {
        if (Control) {
            RVWriteControlBlock(Stream, Control);
        } else {
            // A zero stands where the control block would be, so the binary record keeps its shape
            // without a control.
            Stream->WriteValue<Integer>(0);
        }
    } else {
        RVWriteLine(Stream, Control ? RVSaveControlToHex(Control) : TRVRawByteString());
    }
    if (ARVData) ARVData->ControlAction(ARVData, rvcaAfterRVFSave, ItemNo, this);
}

bool TRVControlItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    const Integer readType = static_cast<Integer>(ReadType);
    // Line numbers count from 0: in a record of three lines, the last is 2.
    const bool last = LineNo == LineCount - 1;
    // Runs before the request below, which hands ItemText to the application to identify the
    // control.
    ReadRVFItemTextLine(s, ARVData, LineNo, Name, UTF8Strings);
    if (readType == 1) {  // saved without the control: the application supplies it
        if (LineNo == 0) {
            TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData);
            fmx::TControl* ctrl = events ? events->RVFControlNeeded(ItemText, Tag) : nullptr;
            if (ctrl) {
                // The handler may return the control already held, which must survive; a different
                // one replaces it, and the old one is deleted only if this item owns it.
                if (Control != ctrl && !FShared) delete Control;
                Control = ctrl;
                Control->SetVisible(false);
                Control->SetParent(RVGetParentForChildControls(ARVData));
            } else if (TRVDataRootProperties* props = RVAbsoluteRootProperties(ARVData)) {
                // Only a warning: reading goes on, and the item keeps whatever control it had.
                props->RVFWarnings.Include(rvfwUnknownCtrls);
            }
        } else {
            TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                UTF8Strings, UTF8Complete, AssStyleNameUsed, PixelsPerInch);
        }
        // The record is complete, so the reader goes back to expecting a header.
        if (last) ReadState = rstHeader;
        return true;
    }
    if (LineNo == 1) {
        // The class name: only a registered framework control is ever created.
        rtl::TPersistentClass cls = rtl::GetClass(rtl::UTF8DecodeLenient(s));
        // With an empty line or an unregistered class no control is created here, and
        // LoadRVFControl then deals with an item that has none.
        if (cls && !s.empty()) {
            // The unique_ptr frees the object if the registered class turns out not to be a
            // control; release hands it to the item otherwise.
            std::unique_ptr<rtl::TPersistent> obj = cls->Create();
            if (auto* ctrl = dynamic_cast<fmx::TControl*>(obj.get())) {
                obj.release();
                if (!FShared) delete Control;
                Control = ctrl;
                FShared = false;
                // Remembered because a later "shared" property in the same record can set FShared
                // again; LoadRVFControl uses this flag to undo that.
                FCreatedByReader = true;
                Control->SetVisible(false);
                Control->SetParent(RVGetParentForChildControls(ARVData));
            }
        }
    }
    // The class name line passes through here too. The lambda is the step that loads the control's
    // data from the current line.
    return ReadRVFObjectLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
        UTF8Complete, AssStyleNameUsed, PixelsPerInch, rstSkip,
        [&](bool Binary) { return LoadRVFControl(s, ARVData, Binary); });
}

// Fills the control created from the class name with its saved properties. Returns true if the
// item has a control afterwards, or if the options allow an item without one; a failed hex load is
// the exception.
bool TRVControlItemInfo::LoadRVFControl(const TRVRawByteString& s, TCustomRVData* ARVData, bool Binary) {
    TRVDataRootProperties* props = RVAbsoluteRootProperties(ARVData);
    // A control created here belongs to this item even when the record said "shared": nobody
    // else could free it.
    if (FCreatedByReader) FShared = false;
    if (Control) {
        rtl::TComponent* comp = Control;
        TRVReaderErrorEvent onError;
        // Without this option onError stays empty, so property errors do not reach the document's
        // handler.
        if (ARVData && props && props->RVFOptions.Contains(rvfoIgnoreUnknownCtrlProperties))
            onError = [ARVData](rtl::TReader* R, const String& M, bool& H) { ARVData->DoOnCtrlReaderError(R, M, H); };
        fmx::TControl* parent = RVGetParentForChildControls(ARVData);
        bool ok;
        {
            // Formatting is held off while the control loads. The earlier state is remembered so
            // that a flag set by an outer caller is still set afterwards.
            const bool skipping = ARVData && ARVData->State.Contains(rvstSkipFormatting);
            if (ARVData) ARVData->State.Include(rvstSkipFormatting);
            ok = Binary ? RVLoadControlFromBytes(s, comp, String(), true, onError, nullptr)
                        : RVLoadControlFromHex(s, comp, String(), true, onError, nullptr);
            if (ARVData && !skipping) ARVData->State.Exclude(rvstSkipFormatting);
        }
        Control = static_cast<fmx::TControl*>(comp);  // null when reading failed and freed it
        if (Control) {
            Control->SetVisible(false);  // shown by layout, not by the stream
            Control->SetParent(parent);
        }
        // A failed hex load ends here. A failed binary load goes on: it is accepted if the control
        // survived, and otherwise treated as an unknown control.
        if (!ok && !Binary) return false;
    }
    if (Control) return true;
    // No control: its class is not one of ours, or its stream was unreadable.
    if (!props) return false;
    props->RVFWarnings.Include(rvfwUnknownCtrls);
    // True keeps the item in the document with a null Control, which is why the other methods test
    // for it.
    return props->RVFOptions.Contains(rvfoIgnoreUnknownCtrls);
}

// ---------------------------------------------------------------- document hooks

void TRVControlItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
    // Starts hidden because no position is known yet. It gets a parent only when Safe is set;
    // otherwise it stays detached. The insert event comes after this, so handlers see the control
    // with its parent already decided.
    if (Control) {
        Control->SetVisible(false);
        Control->SetParent(Safe && ARVData ? RVGetParentForChildControls(ARVData) : nullptr);
        if (ARVData)
            if (TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData)) events->DoOnInsertControl(Control);
    }
    TRVRectItemInfo::Inserting(ARVData, AText, Safe);
}

void TRVControlItemInfo::Inserted(TCustomRVData* ARVData, Integer ItemNo) {
    TRVRectItemInfo::Inserted(ARVData, ItemNo);
    // No external scaling interface exists in this system: nobody else is told.
}

// Moves the control to its laid-out place. X and Y are the item's outer corner, so the control is
// shifted inward by the border: X of 10 with a 2-pixel border puts it at 12 before pixel
// alignment.
void TRVControlItemInfo::AdjustInserted(TRVCoord Adjusty, TCustomRVData* ARVData, TRVFMXCanvas* RVCanvas, TRVCoord X,
    TRVCoord Y) {
    (void)Adjusty;
    if (!Control) return;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TCustomRVData* root = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
    // Taken from the root data, not from ARVData itself.
    const float ppi = root ? root->GetPixelsPerInch() : 96;
    const TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    fmx::TPointF pt{X, Y};
    if (style) {
        pt.X += style->GetAsPixels(GetBorderWidth(), ppi, mlw);
        pt.Y += style->GetAsPixels(GetBorderHeight(), ppi, mlw);
        if (RVCanvas) pt = style->GraphicInterface()->AlignPointToPixel(RVCanvas, pt);
    } else {
        pt.X += static_cast<float>(GetBorderWidth());
        pt.Y += static_cast<float>(GetBorderHeight());
    }
    Control->SetPosition(pt.X, pt.Y);
    // A rotated document could only show the control through an external scaling interface,
    // and none exists here.
    const bool rotated = ARVData && ARVData->IsRotationUsed();
    // The step that makes a loaded, inserted or unhidden control appear; without it the control
    // stays invisible.
    Control->SetVisible(FVisible && !rotated);
}

// Detaches the control so that it does not stay on screen while its item is held for undo. The
// item keeps the pointer and, unless shared, the ownership, so the control lives as long as the
// undo entry keeps the item.
void TRVControlItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    if (Control) {
        Control->SetVisible(false);
        Control->SetParent(nullptr);
    }
    if (ARVData) ARVData->ControlAction(ARVData, rvcaMoveToUndoList, ItemNo, this);
    TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
}

// Reverses the order of MovingToUndoList: the action first, then the parent. The control remains
// hidden until AdjustInserted places it.
void TRVControlItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    if (ARVData) ARVData->ControlAction(ARVData, rvcaMoveFromUndoList, ItemNo, this);
    if (Control) Control->SetParent(RVGetParentForChildControls(ARVData));
}

void TRVControlItemInfo::Hiding(TCustomRVData* ARVData) {
    // Remembers whether an outer call already raised the flag; only the call that raised it may
    // clear it, on the normal path and on an exception alike.
    const bool had = ARVData && ARVData->State.Contains(rvstControlHiding);
    if (ARVData) ARVData->State.Include(rvstControlHiding);
    try {
        if (Control) {
            Control->SetVisible(false);
            Control->SetParent(nullptr);
        }
        TRVRectItemInfo::Hiding(ARVData);
    } catch (...) {
        if (ARVData && !had) ARVData->State.Exclude(rvstControlHiding);
        throw;
    }
    if (ARVData && !had) ARVData->State.Exclude(rvstControlHiding);
}

// Raises the same flag as Hiding while the parent changes. The control is attached but kept
// invisible, so it cannot flash at its old position before layout.
void TRVControlItemInfo::Unhiding(TCustomRVData* ARVData) {
    const bool had = ARVData && ARVData->State.Contains(rvstControlHiding);
    if (ARVData) ARVData->State.Include(rvstControlHiding);
    try {
        if (Control) {
            Control->SetVisible(false);
            Control->SetParent(RVGetParentForChildControls(ARVData));
        }
        TRVRectItemInfo::Unhiding(ARVData);
    } catch (...) {
        if (ARVData && !had) ARVData->State.Exclude(rvstControlHiding);
        throw;
    }
    if (ARVData && !had) ARVData->State.Exclude(rvstControlHiding);
}

void TRVControlItemInfo::Focusing() {
    if (Control) Control->SetFocus();
}

// ---------------------------------------------------------------- painting and printing

void TRVControlItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    // An item marked invisible draws nothing, not even what the base class would paint.
    if (FVisible) TRVRectItemInfo::Paint(X, Y, RVCanvas, State, dli, ARVData, ForMetafile, NoMetafiles);
}

// Returns a draw item that can be split over pages, or nullptr when the item is not printed
// through a bitmap or has no minimum height on a page. Null tells the overload below to use the
// ordinary draw item.
std::unique_ptr<TRVMultiImagePrintInfo> TRVControlItemInfo::CreatePrintingDrawItem(TCustomRVData* ARVData,
    const TRVScreenAndDevice& PSaD) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!GetBoolValueEx(rvbpPrintToBMP, style) || FMinHeightOnPage == 0) return nullptr;
    auto info = std::make_unique<TRVMultiImagePrintInfo>(this, ARVData);
    const float ppi = static_cast<float>(PSaD.ppiyScreen);
    info->SetSize(GetWidthEx(style, &PSaD, 1, ppi), GetHeightEx(style, &PSaD, 1, ppi));
    return info;
}

std::unique_ptr<TRVDrawLineInfo> TRVControlItemInfo::CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
    const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) {
    if (std::unique_ptr<TRVMultiImagePrintInfo> info = CreatePrintingDrawItem(ARVData, sad)) return info;
    return TRVRectItemInfo::CreatePrintingDrawItem(ARVData, ParaStyle, sad, MinLineWidth);
}

bool TRVControlItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
    TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) {
    (void)DItemNo; (void)ColorMode; (void)DarkMode;
    // For a part that does not belong to a multi-image draw item this gives null, and the overload
    // below then copies from the top of the image.
    auto* info = Part ? dynamic_cast<TRVMultiImagePrintInfo*>(Part->DrawItem) : nullptr;
    return PrintToBitmap(Bkgnd, Preview, RVPartIndexOf(Part), info, ARVData);
}

// Draws the control, or one page's part of it, into Bkgnd. False means nothing was drawn: the item
// is hidden, has no control or bitmap, or produced no image.
bool TRVControlItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, Integer PartIndex,
    TRVMultiImagePrintInfo* DrawItem, TCustomRVData* ARVData) {
    (void)Preview;
    if (!FVisible || !Control || !Bkgnd) return false;
    std::unique_ptr<fmx::TBitmap> img;
    {
        // The inner block ends before the image is copied, so the live control has its old width
        // back even if taking the image fails or throws.
        TWidthKeeper keep{Control, Control->Width()};
        // A percentage control is imaged at the width of the target bitmap instead of its width on
        // screen.
        if (PercentWidth > 0) Control->SetWidth(static_cast<float>(Bkgnd->Width()));
        // The print component's handler may supply the image; else the control's screenshot.
        img = ARVData ? ARVData->GetPrintComponentImage(Control) : nullptr;
        if (!img) {
            // FMX controls load their style lazily, so a control not yet shown could otherwise be
            // captured without its look.
            ApplyStyleLookups(Control, 0);
            img = Control->MakeScreenshot();
        }
    }
    if (!img || img->IsEmpty()) return false;
    // Split printing: each part copies from its own top row downward. With ImgTop of 300 in an
    // image 500 high, rows 300 to 499 land at the top of Bkgnd. A missing draw item or an index
    // out of range starts at row 0.
    if (FMinHeightOnPage > 0) {
        Integer top = 0;
        if (DrawItem && PartIndex >= 0 && PartIndex < static_cast<Integer>(DrawItem->PartsList.size()))
            top = DrawItem->Part(PartIndex)->ImgTop;
        Bkgnd->CopyRect(*img, fmx::TRect{0, top, img->Width(), img->Height()}, 0, 0);
    } else {
        // The bitmap only ever grows to fit the image. A smaller image is centred: 100 wide in a
        // bitmap of 140 leaves 20 on the left.
        if (Bkgnd->Width() < img->Width() || Bkgnd->Height() < img->Height())
            Bkgnd->SetSize(std::max(Bkgnd->Width(), img->Width()), std::max(Bkgnd->Height(), img->Height()));
        Bkgnd->CopyRect(*img, fmx::TRect{0, 0, img->Width(), img->Height()}, (Bkgnd->Width() - img->Width()) / 2,
            (Bkgnd->Height() - img->Height()) / 2);
    }
    return true;
}

// ---------------------------------------------------------------- export

bool TRVControlItemInfo::SaveComponentToFile(TCustomRVData* ARVData, Integer ItemNo, const String& Path,
    TRVSaveFormat Format, TRVUnicodeString& Text) {
    // Cleared first because non-empty text is the sign of success; old content would otherwise
    // pass for the handler's answer. Without root events the result is false and callers use their
    // fallback.
    Text.clear();
    if (TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData)) events->SaveComponentToFile(Path, Control, Text, Format, ItemNo);
    return !Text.empty();
}

void TRVControlItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    TRVUnicodeString text;
    // HTML has no fallback to the control: if the application supplies nothing, nothing is
    // written.
    if (!SaveComponentToFile(ARVData, ItemNo, SavingData ? SavingData->Path : String(), rvsfHTML, text)) return;
    // Missing saving data counts as UTF-8.
    const bool utf8 = !SavingData || SavingData->Encoding == rvhtmleUTF8;
    RVWriteAnsiString(Stream, utf8 ? rtl::ToUTF8(text) : RVUnicodeToAnsi(0, text));
}

// Tries the application's text first, then the control's own; if neither gives any, the result is
// empty.
TRVUnicodeString TRVControlItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    TRVUnicodeString text;
    if (SaveComponentToFile(ARVData, ItemNo, String(), rvsfText, text)) return text;
    if (auto* ex = dynamic_cast<IRVControlExport*>(Control))
        if (ex->GetText(ARVData, ItemNo, text, SavingData, AText)) return text;
    return {};
}

void TRVControlItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    // The default for text from the application; the control's interface receives the flag by
    // reference and may change it.
    ShouldEncode = true;
    if (SaveComponentToFile(ARVData, ItemNo, SavingData ? SavingData->Path : String(), rvsfMarkdown, S)) return;
    S.clear();
    if (auto* ex = dynamic_cast<IRVControlExport*>(Control))
        if (!ex->GetMarkdown(ARVData, ItemNo, ShouldEncode, S, SavingData, AText)) S.clear();
}

void TRVControlItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    TRVUnicodeString text;
    if (SaveComponentToFile(ARVData, ItemNo, String(), rvsfDocX, text)) {
        RVWriteAnsiString(Stream, rtl::ToUTF8(text));
        return;
    }
    // A null control fails this cast as well, so an item without one writes nothing.
    if (auto* ex = dynamic_cast<IRVControlExport*>(Control)) ex->SaveOOXML(Stream, ARVData, HiddenParent, SavingData, ItemNo);
}

void TRVControlItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    TRVUnicodeString text;
    if (SaveComponentToFile(ARVData, ItemNo, String(), rvsfRTF, text)) {
        // Application text is wrapped in an RTF hidden-text group if the item or its parent is
        // hidden. The text itself goes in as supplied, without escaping, so it has to be RTF
        // already.
        const bool hidden = HiddenParent || Hidden;
        if (hidden) RVWriteAnsiString(Stream, "{\\v");
        RVWriteAnsiString(Stream, RVUnicodeToAnsi(0, text));
        if (hidden) RVWriteAnsiString(Stream, "}");
        return;
    }
    // Here no group is written; the control receives HiddenParent and produces its own output.
    if (auto* ex = dynamic_cast<IRVControlExport*>(Control))
        ex->SaveRTF(Stream, ARVData, HiddenParent, ALevel, SavingData, DocType, ItemNo);
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVItemControlInitialization() {
    // RVF reading looks classes up by name, so control classes have to be registered before a
    // document with controls is loaded.
    fmx::RegisterControlClasses();
    TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
    b.Control = RVItemClassOf<TRVControlItemInfo>();
    // Only an existing factory is updated, and a control item class already set there is kept.
    if (TRVItemFactory* f = RVGetExistingItemFactory())
        if (!f->ControlItemClass) f->ControlItemClass = b.Control;
}

// Lets the base class do its work first, then passes the draw item's size through the simpler
// overload and stores the result. For an item without a percentage width the size comes back
// unchanged.
void TRVControlItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    TRVRectItemInfo::OnDocWidthChange(DocWidth, dli, RVCanvas, ARVData, sad, HShift, Desc, State);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    TRVCoord w = dli->Width, h = dli->Height;
    OnDocWidthChange(DocWidth, w, h, ARVData, sad, mlw, State.Contains(rvdwcsPrinting));
    dli->SetSize(w, h);
}
