// Bullets and hotspots: images of an application's image list shown inline. Sizes, painting,
// printing and the RVF record (the list is stored by its Tag and handed back by the application
// when the document is read); the factory registration of the item classes of this unit group.
#include <algorithm>
#include <cmath>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemBreaks.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/ImageList.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSaveSharedImages.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

// ---------------------------------------------------------------- construction

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) { StyleNo = rvsBullet; }

// The delegated constructor runs first and sets StyleNo to rvsBullet, so only the image fields
// remain to be filled. The list pointer is stored as passed: the item refers to the caller's list
// object and makes no copy of it.
TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* ARVData, Integer AImageIndex, fmx::TCustomImageList* AImageList,
    TRVVAlign AVAlign, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight)
    : TRVBulletItemInfo(ARVData) {
    ImageIndex = AImageIndex;
    ImageList = AImageList;
    VAlign = AVAlign;
    ImageWidth = AImageWidth;
    ImageHeight = AImageHeight;
}

// ---------------------------------------------------------------- sizes

void TRVBulletItemInfo::GetImageSize(TRVStyle* RVStyle, float PixelsPerInch, Integer& W, Integer& H) {
    // The size is found in three steps: the stored ImageWidth and ImageHeight are converted to
    // device pixels at PixelsPerInch, sizes that are not positive are replaced, and then the
    // graphic interface gets the list with those values. The other size methods, painting and the
    // exports all go through here, so a change in this order changes layout and saved files alike.
    if (RVStyle) {
        W = RVRoundToInteger(RVStyle->GetAsDevicePixelsX(ImageWidth, nullptr, PixelsPerInch, 1, false));
        H = RVRoundToInteger(RVStyle->GetAsDevicePixelsY(ImageHeight, nullptr, PixelsPerInch, 1, false));
    } else {
        // Without a style there is nothing to convert units with, so the stored numbers serve as
        // pixels unchanged.
        W = ImageWidth;
        H = ImageHeight;
    }
    // Width and height fall back separately: a stored 24 by 0 without a style gives 24 by 16. The
    // fallback comes after rounding, so a converted width that rounds down to 0 also becomes 16.
    if (W <= 0) W = 16;
    if (H <= 0) H = 16;
    // This comes last so that GetImageListSize starts from positive sizes. It needs both a style,
    // which supplies the graphic interface, and a list; otherwise the values above are the result.
    if (RVStyle && ImageList)
        RVStyle->GraphicInterface()->GetImageListSize(ImageList, ImageIndex, RVRoundToInteger(PixelsPerInch), W, H);
}

Integer TRVBulletItemInfo::GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) {
    Integer w = 0, h = 0;
    GetImageSize(RVStyle, PixelsPerInch, w, h);
    return w;
}

Integer TRVBulletItemInfo::GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) {
    Integer w = 0, h = 0;
    GetImageSize(RVStyle, PixelsPerInch, w, h);
    return h;
}

Integer TRVBulletItemInfo::GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    (void)sad;
    // The device record plays no part here; PixelsPerInch alone sets the resolution.
    return GetImageWidth(RVStyle, PixelsPerInch);
}

Integer TRVBulletItemInfo::GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    (void)sad;
    return GetImageHeight(RVStyle, PixelsPerInch);
}

float TRVBulletItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    // The border is turned into pixels with MinLineWidth passed along, while without a style its
    // raw value is used, as GetImageSize does for the image.
    const float border = RVStyle ? RVStyle->GetAsPixels(GetBorderWidth(), PixelsPerInch, MinLineWidth)
                                 : static_cast<float>(GetBorderWidth());
    // The border stands on both sides: a 16 pixel image with a 2 pixel border takes 16 + 2 * 2 =
    // 20. PaintSized subtracts the same 2 * border to get the image width back.
    return static_cast<float>(GetImageWidth(RVStyle, PixelsPerInch)) + 2 * border;
}

float TRVBulletItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    const float border = RVStyle ? RVStyle->GetAsPixels(GetBorderHeight(), PixelsPerInch, MinLineWidth)
                                 : static_cast<float>(GetBorderHeight());
    return static_cast<float>(GetImageHeight(RVStyle, PixelsPerInch)) + 2 * border;
}

float TRVBulletItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    // All the conversions below go through the style, so without one the plain pixel width has to
    // do and the device is ignored.
    if (!RVStyle) return GetWidth(RVStyle, MinLineWidth, PixelsPerInch);
    // The image is measured at the pixel density on which the style's units are based, not at
    // PixelsPerInch, because StandardPixelsToUnits takes standard pixels. The units are then
    // scaled to the device in one go. Print measures from the same base, so keep the two in step
    // or the printed image will no longer fit its place in the layout.
    const Integer w = GetImageWidth(RVStyle, static_cast<float>(RVStyle->UnitsPixelsPerInch()));
    const TRVStyleLength units = RVStyle->StandardPixelsToUnits(w);
    return RVStyle->GetAsDevicePixelsX(units, PSaD, PixelsPerInch, 1, false) +
           2 * RVStyle->GetAsDevicePixelsX(GetBorderWidth(), PSaD, PixelsPerInch, MinLineWidth, false);
}

float TRVBulletItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!RVStyle) return GetHeight(RVStyle, MinLineWidth, PixelsPerInch);
    // The vertical twin of GetWidthEx: standard pixels, then units, then device pixels, with the Y
    // conversions and the border height.
    const Integer h = GetImageHeight(RVStyle, static_cast<float>(RVStyle->UnitsPixelsPerInch()));
    const TRVStyleLength units = RVStyle->StandardPixelsToUnits(h);
    return RVStyle->GetAsDevicePixelsY(units, PSaD, PixelsPerInch, 1, false) +
           2 * RVStyle->GetAsDevicePixelsY(GetBorderHeight(), PSaD, PixelsPerInch, MinLineWidth, false);
}

TRVCoord TRVBulletItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // The thinnest line can be asked for only with both a style and a canvas; otherwise 1 is used.
    // A missing document likewise gives 96 pixels per inch and a null style, which GetWidthEx
    // accepts.
    const TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    return GetWidthEx(style, sad, mlw, ARVData ? ARVData->GetPixelsPerInch() : 96);
}

void TRVBulletItemInfo::GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W,
    TRVStyleLength& H) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    Integer w = 0, h = 0;
    // HTML sizes are taken at a fixed 96 pixels per inch, whatever the document uses. SaveToHTML
    // measures the image file at the same 96, so the two agree.
    GetImageSize(style, 96, w, h);
    IsResized = false;
    // The pixels go back to style units because the caller expects TRVStyleLength values; without
    // a style the pixel numbers are returned as they are.
    W = style ? style->HTMLPixelsToUnits(static_cast<float>(w)) : w;
    H = style ? style->HTMLPixelsToUnits(static_cast<float>(h)) : h;
}

// ---------------------------------------------------------------- answers and properties

bool TRVBulletItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    // An item is valid as soon as it has a list. The image index is not looked at here.
    case rvbpValid: return ImageList != nullptr;
    case rvbpSavesHintToHTML: return true;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
    }
}

bool TRVBulletItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpDisplayActiveState: case rvbpImageSizeInDocDPI: return true;
    case rvbpPrintToBMP: return false;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

void TRVBulletItemInfo::Assign(const rtl::TPersistent* Source) {
    // A source of another class skips these fields but still reaches the inherited Assign below,
    // which copies what it can. After the copy both items point to the same image list.
    if (auto* src = dynamic_cast<const TRVBulletItemInfo*>(Source)) {
        ImageList = src->ImageList;
        ImageIndex = src->ImageIndex;
        NoHTMLImageSize = src->NoHTMLImageSize;
        ImageWidth = src->ImageWidth;
        ImageHeight = src->ImageHeight;
    }
    TRVRectItemInfo::Assign(Source);
}

void TRVBulletItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    // The inherited lengths are converted first, and also when there is no style. The image sizes
    // need the style's conversion and keep their old numbers without it.
    TRVRectItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    if (!RVStyle) return;
    ImageWidth = RVStyle->GetAsDifferentUnitsEx(ImageWidth, OldUnits, NewUnits);
    ImageHeight = RVStyle->GetAsDifferentUnitsEx(ImageHeight, OldUnits, NewUnits);
}

bool TRVBulletItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    switch (Prop) {
    case rvepImageWidth: Value = ImageWidth; return true;
    case rvepImageHeight: Value = ImageHeight; return true;
    // The flag travels as an integer: 1 or 0 on reading, while the setter takes any nonzero value
    // as true.
    case rvepNoHTMLImageSize: Value = NoHTMLImageSize ? 1 : 0; return true;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
    }
}

bool TRVBulletItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    switch (Prop) {
    // The size is in the style's units, not in pixels, and may be 0 or less: GetImageSize puts 16
    // in place of such a size when it is used. Returning true tells the caller that the property
    // was handled here.
    case rvepImageWidth: ImageWidth = Value; return true;
    case rvepImageHeight: ImageHeight = Value; return true;
    case rvepNoHTMLImageSize: NoHTMLImageSize = Value != 0; return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
    }
}

bool TRVBulletItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    if (Prop == rvepBulletImageIndex) {
        Value = ImageIndex;
        return true;
    }
    return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TRVBulletItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop == rvepBulletImageIndex) {
        // The index is stored as given. The comparison with the list's Count() is made in
        // ReadImageIndex, which runs while a document is being read.
        ImageIndex = Value;
        return true;
    }
    return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    if (Prop == rvespAlt) {
        Value = Alt;
        return true;
    }
    return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
}

bool TRVBulletItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    if (Prop == rvespAlt) {
        Alt = Value;
        return true;
    }
    return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
}

// ---------------------------------------------------------------- painting and printing

void TRVBulletItemInfo::PaintSized(TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVFMXCanvas* RVCanvas,
    Integer State, TCustomRVData* ARVData) {
    // The inherited painting goes first so that the image is drawn over it. It also runs before
    // the test below, so an item without a style or a list still gets this part.
    TRVRectItemInfo::Paint(X, Y, RVCanvas, State, nullptr, ARVData, false, false);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !ImageList) return;
    TRVGraphicInterface* GI = style->GraphicInterface();
    const float ppi = ARVData->GetPixelsPerInch();
    const TRVCoord mlw = GI->MinLineWidth(RVCanvas);
    const TRVCoord bw = style->GetAsPixels(GetBorderWidth(), ppi, mlw);
    const TRVCoord bh = style->GetAsPixels(GetBorderHeight(), ppi, mlw);
    // The blend color stays 0 unless the item is selected and the selection opacity is above
    // 99999. The color then depends on whether the control has the focus, and passes through
    // GetActualColor of the document.
    TRVColor blend = 0;
    if ((State & rvidsSelected) && style->SelOpacity() > 99999)
        blend = ARVData->GetActualColor(style->GetSelectionColor((State & rvidsControlFocused) != 0, true));
    // Only the corner inside the border is aligned to whole pixels. The size passed on is the full
    // size less both borders: Width 20 with bw 2 leaves an image 16 wide.
    const TRVCoord x = GI->AlignToPixelHorizontally(RVCanvas, X + bw);
    const TRVCoord y = GI->AlignToPixelVertically(RVCanvas, Y + bh);
    // The index comes from GetImageIndex with the hover flag rather than straight from ImageIndex,
    // so that the picture can depend on the hover state.
    GI->DrawImageList(RVCanvas, ImageList, GetImageIndex((State & rvidsHover) != 0), x, y, Width - 2 * bw,
        Height - 2 * bh, blend, RVRoundToInteger(ppi));
}

void TRVBulletItemInfo::Print(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD, TRVCoord X, TRVCoord Y,
    TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !ImageList || !PSaD) return;
    TRVGraphicInterface* GI = style->GraphicInterface();
    Integer w = 0, h = 0;
    // The image is measured in standard pixels, and the two device resolutions are applied
    // separately below. This is the same base as in GetWidthEx and GetHeightEx.
    GetImageSize(style, static_cast<float>(style->UnitsPixelsPerInch()), w, h);
    // The vertical screen resolution serves as the pixel density for both border conversions,
    // horizontal and vertical.
    const float ppi = static_cast<float>(PSaD->ppiyScreen);
    const TRVCoord mlw = GI->MinLineWidth(RVCanvas);
    const TRVCoord left = X + style->GetAsDevicePixelsX(GetBorderWidth(), PSaD, ppi, mlw, false);
    const TRVCoord top = Y + style->GetAsDevicePixelsY(GetBorderHeight(), PSaD, ppi, mlw, false);
    // The division takes standard pixels to device pixels. With 96 standard pixels per inch and a
    // 600 dpi device, a 16 pixel image becomes 16 * 600 / 96 = 100 device pixels. Width and height
    // have their own resolutions, so a device with unequal ones keeps the proportions on paper.
    const TRVCoord dw = static_cast<TRVCoord>(w) * PSaD->ppixDevice / style->UnitsPixelsPerInch();
    const TRVCoord dh = static_cast<TRVCoord>(h) * PSaD->ppiyDevice / style->UnitsPixelsPerInch();
    const fmx::TRectF r = GI->AlignRectToPixel(RVCanvas, fmx::TRectF{left, top, left + dw, top + dh});
    // The image is rendered at its standard size w by h and stretched to the device rectangle
    // afterwards. If the list renders nothing, nothing is drawn.
    std::unique_ptr<fmx::TBitmap> bmp = ImageList->Render(ImageIndex, w, h);
    if (!bmp) return;
    // The bitmap moves into the graphic object, so bmp must not be used after this line. The
    // graphic lives until the end of the method, which covers the drawing call that takes its bare
    // pointer.
    std::unique_ptr<TRVRasterGraphicFM> gr = TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
    GI->StretchDrawGraphic(RVCanvas, r, gr.get(), true);
}

bool TRVBulletItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, TCustomRVData* ARVData) {
    // The early returns come before a scene has been opened, so they need no EndScene. They report
    // true, the same answer as after drawing.
    if (!Bkgnd || Bkgnd->IsEmpty()) return true;
    fmx::TCanvas* c = Bkgnd->Canvas();
    if (!c || !c->BeginScene()) return true;
    // A BackgroundColor of 0 means no background of its own: the pixels already in the bitmap then
    // stay under the image.
    if (BackgroundColor != 0) Bkgnd->Clear(BackgroundColor);
    // The image is stretched over the whole bitmap, so the caller sets the size of the result by
    // the size of Bkgnd.
    if (ImageList) ImageList->Draw(c, fmx::TRectF{0, 0, float(Bkgnd->Width()), float(Bkgnd->Height())}, ImageIndex, 1.0f);
    c->EndScene();
    (void)ARVData;
    return true;
}

// ---------------------------------------------------------------- RVF

TRVRawByteString TRVBulletItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    (void)ARVData;
    // The tail is the tag, a space and the image index: a list with Tag 3 and image 5 give "3 5".
    // The list itself is not saved. ReadRVFHeaderTail reads the two numbers in this order, so both
    // methods must change together.
    return RVIntToStrA(ImageList ? ImageList->Tag : 0) + " " + RVIntToStrA(ImageIndex);
}

bool TRVBulletItemInfo::ReadImageIndex(const char*& P, TCustomRVData* ARVData, Integer& Index) {
    // P is passed by reference and is shared by the successive reads of one header. The range test
    // below is made only with a list at hand; without one the parsed index is kept.
    if (!RVParseInteger(P, Index)) return false;
    // A negative index is out of the list as much as one past its end.
    if (ImageList && (Index < 0 || Index >= ImageList->Count())) {
        TRVDataRootProperties* props = ARVData ? ARVData->GetRootProperties() : nullptr;
        // The warning is recorded whether or not the index can be mended. With 4 images and index
        // 7, rvfoConvLargeImageIdxToZero turns 7 into 0 and reading goes on; without that option,
        // or without root properties, the method returns false.
        if (props) props->RVFWarnings.Include(rvfwConvLargeImageIdx);
        if (!props || !props->RVFOptions.Contains(rvfoConvLargeImageIdxToZero)) return false;
        Index = 0;
    }
    return true;
}

bool TRVBulletItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    (void)UTF8Strings; (void)AssStyleNameUsed;
    Integer tag = 0;
    if (!RVParseInteger(P, tag)) return false;
    // The application maps the saved tag back to a list. This has to happen before the index is
    // read, because ReadImageIndex checks against ImageList.
    TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData);
    ImageList = events ? events->RVFImageListNeeded(ARVData, tag) : nullptr;
    return ReadImageIndex(P, ARVData, ImageIndex);
}

bool TRVBulletItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    if (LineNo == 0) {
        Name = s;
        // Name keeps the raw bytes of the line, while ItemText gets the decoded text. The
        // document's default code page is passed along with the UTF8Strings flag.
        ItemText = RVDecodeStringField(s, UTF8Strings, ARVData ? ARVData->GetDefaultCodePage() : 0);
    } else {
        TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
            UTF8Complete, AssStyleNameUsed, PixelsPerInch);
    }
    return true;
}

Integer TRVBulletItemInfo::GetRVFExtraPropertyCount() const {
    Integer n = TRVRectItemInfo::GetRVFExtraPropertyCount() + 2;  // width and height, always
    // These conditions must match those in SaveRVFExtraProperties one for one, because the count
    // is written to the header before the properties. An item with an Alt text and nothing else
    // optional adds 2 + 1 = 3 to the inherited count.
    if (NoHTMLImageSize) ++n;
    if (!Alt.empty()) ++n;
    if (StoresVAlign() && VAlign != rvvaBaseline) ++n;
    return n;
}

void TRVBulletItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    // Baseline is the default alignment and is left out, in the count as well as here.
    if (StoresVAlign() && VAlign != rvvaBaseline) RVWriteExtraIntProperty(Stream, rvepVAlign, VAlign);
    TRVRectItemInfo::SaveRVFExtraProperties(Stream);
    if (NoHTMLImageSize) RVWriteExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
    RVWriteExtraIntProperty(Stream, rvepImageWidth, ImageWidth);
    RVWriteExtraIntProperty(Stream, rvepImageHeight, ImageHeight);
    if (!Alt.empty()) RVWriteExtraStrProperty(Stream, rvespAlt, Alt);
}

void TRVBulletItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;  // the name line is the item's own text
    // The header announces how many lines follow: the properties plus 1 for the name line. With a
    // property count of 2 it states 3.
    SaveRVFHeaderLine(Stream, ARVData, GetRVFExtraPropertyCount() + 1, AParaNo, ForceSameAsPrev, 0);
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    SaveRVFExtraProperties(Stream);
}

// ---------------------------------------------------------------- export

void TRVBulletItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    if (!ARVData || !SavingData) return;
    TRVUnicodeString location;
    bool doDefault = true;
    TCustomRVData* root = ARVData->GetAbsoluteRootData();
    // The application is asked first. It can supply the location itself and clear doDefault, in
    // which case no image file is saved here.
    if (TRVDataRootEvents* events = root ? root->GetRootEvents() : nullptr)
        events->HTMLSaveImage(ARVData, ItemNo, SavingData->Path, SavingData->CurrentFileColor, location, doDefault);
    if (doDefault) {
        // One file per image and background for the whole save.
        Integer w = 0, h = 0;
        GetImageSize(ARVData->GetRVStyle(), 96, w, h);
        // The item's own background wins; 0 means none, and the color of the current file is used
        // in its place.
        const TRVColor back = BackgroundColor != 0 ? BackgroundColor : SavingData->CurrentFileColor;
        location = SavingData->SaveSharedImage(ImageList, ImageIndex, nullptr, ARVData, ItemNo, back, w, h);
    } else {
        // A location from the application may hold backslashes, which are turned into slashes for
        // use in HTML.
        location = RVConvertBackslashesToSlashes(location);
    }
    // The element is written even without a location.
    TRVAnsiString tag;
    GetHTMLImageTag(ARVData, ItemNo, tag, SavingData, NoHTMLImageSize, Alt, location);
    RVWriteAnsiString(Stream, tag);
}

void TRVBulletItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)AText;
    // The results are set before the test, so a call without a document or saving data leaves an
    // empty string. ShouldEncode is false because S is finished Markdown, which further encoding
    // would spoil.
    S.clear();
    ShouldEncode = false;
    if (!ARVData || !SavingData) return;
    // Saved once for all its uses in this save, at the document's pixels per inch.
    Integer w = 0, h = 0;
    GetImageSize(ARVData->GetRVStyle(), ARVData->GetPixelsPerInch(), w, h);
    S = SavingData->GetSharedImgStr(ImageList, ImageIndex, nullptr, ARVData, ItemNo, Alt, Hint, w, h);
    TRVMarkdownSavingData::ChangeSpaces(S);
}

void TRVBulletItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)HiddenParent;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !SavingData) return;
    const float ppi = ARVData->GetPixelsPerInch();
    Integer w = 0, h = 0;
    GetImageSize(style, ppi, w, h);
    // Each exported item takes a new drawing number, even if no image comes of it, so later
    // drawings do not reuse it.
    ++SavingData->DrawingIndex;
    // Stored once per save and related from every part that shows it.
    String fileName;
    TRVAnsiString relId;
    SavingData->AddImageListImage(ImageList, ImageIndex, w, h, fileName, relId);
    // An empty relation id means there is no stored image to refer to. An empty text element is
    // written in place of the drawing.
    if (relId.empty()) {
        RVWriteAnsiString(Stream, "<w:t/>");
        return;
    }
    TRVObjectExportProperties props;
    // The number and name are proposals that GetObjectPropertiesForSaving may replace. With
    // DrawingIndex 4 they are "4" and "Pic 4".
    props.Id = rtl::IntToStr(SavingData->DrawingIndex);
    props.Name = u"Pic " + rtl::IntToStr(SavingData->DrawingIndex);
    ARVData->GetObjectPropertiesForSaving(ItemNo, rvsfDocX, props);
    // The number is read back so that counting goes on from a replaced one: an Id of "10" makes
    // the next drawing 11. The Id must therefore remain a number in text form.
    SavingData->DrawingIndex = rtl::StrToInt(props.Id);
    // Mind the order of the sizes: the height is passed before the width. Both were measured at
    // ppi and are converted to EMU with the same ppi, so the drawing keeps its physical size.
    RVWriteOOXMLDrawing(Stream, RVEncodeOOXMLAttr(fileName), relId, false, 0, 0, SavingData->DrawingIndex,
        style->GetAsEMU(OuterHSpacing), style->GetAsEMU(OuterVSpacing), VAlign,
        style->GetAsEMUEx(style->PixelsToUnitsEx(static_cast<float>(h), ppi, rvstuEMU), rvstuEMU),
        style->GetAsEMUEx(style->PixelsToUnitsEx(static_cast<float>(w), ppi, rvstuEMU), rvstuEMU), props.Name, Alt);
}

void TRVBulletItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ALevel; (void)DocType;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    const bool hidden = HiddenParent || Hidden;
    // FillRTFTables tests the same condition before it adds the color. Keep the two alike, or a
    // border could ask for a color that was not put in the table.
    const bool border = BorderWidth > 0 && BorderColor != 0;
    // The hidden group opens outside the border group, and each opened brace has its own closing
    // one at the end under the same flag. An unpaired brace would upset the nesting of the rest of
    // the RTF.
    if (hidden) RVWriteAnsiString(Stream, "{\\v");
    if (border) {
        // Without saving data or its tables the index is 0, which in RTF stands for the default
        // color.
        const Integer color = SavingData && SavingData->RTFTables ? SavingData->RTFTables->GetColorIndex(BorderColor) : 0;
        RVWriteAnsiString(Stream, "{\\chbrdr\\brdrs\\brdrw" + std::to_string(style->GetAsTwips(BorderWidth)) +
                                      "\\brsp" + std::to_string(style->GetAsTwips(Spacing)) + "\\brdrcf" +
                                      std::to_string(color));
    }
    Integer id = 0;
    const bool hasId = ARVData->GetRTFObjectId(ItemNo, id);
    Integer w = 0, h = 0;
    GetImageSize(style, static_cast<float>(style->UnitsPixelsPerInch()), w, h);
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    // Without root properties, JPEG and PNG images are saved in their own formats by default.
    RVWriteRTFImageListImage(Stream, ImageList, ImageIndex, w, h, hasId, id,
        props ? props->RTFOptions : TRVRTFOptions{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng});
    if (border) RVWriteAnsiString(Stream, "}");
    if (hidden) RVWriteAnsiString(Stream, "}");
}

void TRVBulletItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    TRVRectItemInfo::FillRTFTables(RTFTables, ListOverrideCountList, ARVData);
    // RTF refers to colors by their place in a color table, so the border color has to be
    // collected before SaveRTF looks it up.
    if (RTFTables && BorderWidth > 0 && BorderColor != 0) RTFTables->AddColor(BorderColor);
}

// ---------------------------------------------------------------- hotspots

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* ARVData) : TRVBulletItemInfo(ARVData) { StyleNo = rvsHotspot; }

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* ARVData, Integer AImageIndex, Integer AHotImageIndex,
    fmx::TCustomImageList* AImageList, TRVVAlign AVAlign, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight)
    : TRVBulletItemInfo(ARVData, AImageIndex, AImageList, AVAlign, AImageWidth, AImageHeight) {
    // The bullet constructor has set rvsBullet by now, so the style number must be set again here.
    StyleNo = rvsHotspot;
    HotImageIndex = AHotImageIndex;
}

bool TRVHotspotItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpJump: case rvbpAllowsFocus: case rvbpXORFocus: return true;
    // The item looks different under the pointer only if it has two different images; with equal
    // indexes there is no hot state to show.
    case rvbpHotColdJump: return ImageIndex != HotImageIndex;
    default: return TRVBulletItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

void TRVHotspotItemInfo::Assign(const rtl::TPersistent* Source) {
    // A plain bullet as the source leaves HotImageIndex as it was, while the call below still
    // copies the bullet fields.
    if (auto* src = dynamic_cast<const TRVHotspotItemInfo*>(Source)) HotImageIndex = src->HotImageIndex;
    TRVBulletItemInfo::Assign(Source);
}

// The jump belongs to the formatted document of the viewer, which raises it for the item's jump
// number; a document that is not formatted has no jumps.
void TRVHotspotItemInfo::Execute(TCustomRVData* ARVData) { (void)ARVData; }

bool TRVHotspotItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    if (Prop == rvepHotspotHotImageIndex) {
        Value = HotImageIndex;
        return true;
    }
    return TRVBulletItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TRVHotspotItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop == rvepHotspotHotImageIndex) {
        HotImageIndex = Value;
        return true;
    }
    return TRVBulletItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

TRVRawByteString TRVHotspotItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    // The hot index follows the two bullet numbers: tag 3, image 5 and hot image 6 give "3 5 6".
    return TRVBulletItemInfo::GetRVFHeaderTail(ARVData) + " " + RVIntToStrA(HotImageIndex);
}

bool TRVHotspotItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    // The bullet part goes first: it sets ImageList, against which the hot index is checked, and
    // moves P on to the rest of the header.
    if (!TRVBulletItemInfo::ReadRVFHeaderTail(P, ARVData, UTF8Strings, AssStyleNameUsed)) return false;
    if (*P == 0 || *P == '\r' || *P == '\n') {
        // A header that ends after two numbers has no hot image, so the normal one is used for
        // both. ImageIndex has been checked by now, so an index mended to 0 is copied as 0.
        HotImageIndex = ImageIndex;
        return true;
    }
    // The hot index follows the same rule as the normal one: out of range it becomes 0 with a
    // warning, or the read fails, depending on the options.
    return ReadImageIndex(P, ARVData, HotImageIndex);
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVItemBreaksInitialization() {
    // The table of built-in classes is filled without conditions, since its entries are also the
    // source for the factory below.
    TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
    b.Break = RVItemClassOf<TRVBreakItemInfo>();
    b.Tab = RVItemClassOf<TRVTabItemInfo>();
    b.Bullet = RVItemClassOf<TRVBulletItemInfo>();
    b.Hotspot = RVItemClassOf<TRVHotspotItemInfo>();
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        // Only empty slots are filled, so a class that was put into the factory earlier, such as
        // an application's own bullet class, stays in place.
        if (!f->BreakItemClass) f->BreakItemClass = b.Break;
        if (!f->TabItemClass) f->TabItemClass = b.Tab;
        if (!f->BulletItemClass) f->BulletItemClass = b.Bullet;
        if (!f->HotspotItemClass) f->HotspotItemClass = b.Hotspot;
    }
}
