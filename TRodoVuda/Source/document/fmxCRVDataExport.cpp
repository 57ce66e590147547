// Services the document container offers every format writer: picture files and inline
// pictures for exports, progress of long saves, the range a save covers, and the application's
// hooks for paragraph HTML code and object identifiers.
//
// Picture files are written only inside the chosen folder: the prefix may name sub-folders but
// never climb out of the folder through "..", and a file is never written through a symbolic
// link (an existing entry is replaced only when it is a writable regular file and overwriting is
// allowed).

#include <algorithm>
#include <climits>
#include <memory>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "style/fmxRVHtmlSave.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

namespace {

bool IsBrowserFormat(TRVSaveFormat Format) { return Format == rvsfHTML || Format == rvsfMarkdown; }

bool IsEmptyGraphic(const TRVGraphicFM* gr) { return !gr || gr->Width() == 0 || gr->Height() == 0; }

// A raster copy of gr on the background Color (0: white), or a 1 x 1 picture for an empty one;
// marked as JPEG when a JPEG class is registered.
std::unique_ptr<TRVRasterGraphicFM> MakeRasterCopy(TRVGraphicFM* gr, TRVColor Color) {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    const TRVColor back = Color == 0 ? rvclWhite : Color;
    std::unique_ptr<TRVRasterGraphicFM> copy =
        IsEmptyGraphic(gr) ? handler->CreateBitmap(1, 1, false, back) : handler->ToBitmap(gr, back, true);
    if (handler->IsJpegClassAssigned()) copy->SetGraphicType(rvgtJPEG);
    return copy;
}

// True when the relative path Prefix has a ".." part (it would lead out of the export folder).
bool ClimbsOut(const String& Prefix) {
    size_t start = 0;
    while (start <= Prefix.size()) {
        size_t slash = Prefix.find_first_of(u"/\\", start);
        size_t end = slash == String::npos ? Prefix.size() : slash;
        if (Prefix.compare(start, end - start, u"..") == 0 && end - start == 2) return true;
        if (slash == String::npos) break;
        start = slash + 1;
    }
    return false;
}

// A decimal integer in the Integer range: an optional minus sign and digits, nothing else.
bool ParseDecimalId(const String& S, Integer& Value) {
    size_t i = !S.empty() && S[0] == u'-' ? 1 : 0;
    if (i == S.size()) return false;
    Int64 v = 0;
    for (; i < S.size(); ++i) {
        if (S[i] < u'0' || S[i] > u'9') return false;
        v = v * 10 + (S[i] - u'0');
        if (v > Int64(INT_MAX) + 1) return false;
    }
    if (S[0] == u'-') v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    Value = static_cast<Integer>(v);
    return true;
}

[[noreturn]] void PictureFileError(const String& FileName, const char16_t* Reason) {
    throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, {FileName, String(Reason)}));
}

}  // namespace

// ---------------------------------------------------------------- pictures

String TCustomRVData::GetAsBase64StringForHTML(TRVGraphicFM* gr, TRVColor CurrentFileColor, bool IsBackgroundImage) {
    const bool empty = IsEmptyGraphic(gr);
    if (empty && IsBackgroundImage) return {};
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    if (!empty && handler->IsHTMLGraphic(gr)) {
        String s = handler->EncodeBase64Image(gr);
        if (!s.empty()) return s;
    }
    std::unique_ptr<TRVRasterGraphicFM> copy = MakeRasterCopy(gr, CurrentFileColor);
    return handler->EncodeBase64Image(copy.get());
}

String TCustomRVData::GetNextFileName(const String& ImagesPrefix, const String& Path, const String& Ext,
    Integer& imgSaveNo, bool OverrideFiles) {
    // An absolute prefix names its own folder; a relative one is placed in Path.
    const bool absolute = !ImagesPrefix.empty() && ImagesPrefix[0] == rtl::PathDelim;
    if (ClimbsOut(ImagesPrefix)) PictureFileError(ImagesPrefix, u"Picture files are written only inside the export folder");
    const String base = absolute ? ImagesPrefix : Path + ImagesPrefix;
    for (;;) {
        if (imgSaveNo == INT_MAX) PictureFileError(base, u"No free picture file name");
        ++imgSaveNo;
        String candidate = base + rtl::IntToStr(imgSaveNo) + Ext;
        if (!rtl::FileEntryExists(candidate)) return candidate;
        if (OverrideFiles && rtl::FileIsWritableRegular(candidate)) return candidate;
    }
}

String TCustomRVData::SavePicture(TRVSaveFormat DocumentSaveFormat, const String& imgSavePrefix, const String& Path,
    Integer& imgSaveNo, bool OverrideFiles, bool InlineImage, TRVColor CurrentFileColor, TRVGraphicFM* gr,
    bool IsBackgroundImage) {
    if (InlineImage && IsBrowserFormat(DocumentSaveFormat))
        return GetAsBase64StringForHTML(gr, CurrentFileColor, IsBackgroundImage);
    const bool empty = IsEmptyGraphic(gr);
    if (empty && IsBackgroundImage) return {};
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    const bool unsupported = IsBrowserFormat(DocumentSaveFormat) && !handler->IsHTMLGraphic(gr);
    String ext = unsupported ? String(handler->IsJpegClassAssigned() ? u".jpg" : u".bmp")
                             : u"." + handler->GetGraphicExt(gr);
    String fileName = GetNextFileName(imgSavePrefix, Path, ext, imgSaveNo, OverrideFiles);

    // The reference is relative to the exported document: the prefix's folder and the name.
    String dir = rtl::ExtractFileDir(imgSavePrefix);
    if (!dir.empty() && dir.back() != u'/' && dir.back() != u'\\') dir += rtl::PathDelim;
    String location = dir + rtl::ExtractFileName(fileName);

    rtl::TMemoryStream data;
    if (unsupported || empty) {
        std::unique_ptr<TRVRasterGraphicFM> copy = MakeRasterCopy(gr, CurrentFileColor);
        copy->SaveToStream(&data, false);
    } else {
        gr->SaveToStream(&data, false);
    }
    if (!rtl::WriteFileNoFollow(fileName,
            std::string_view(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size())), OverrideFiles))
        PictureFileError(fileName, u"The file could not be written");
    return location;
}

String TCustomRVData::DoSavePicture(TRVSaveFormat DocumentSaveFormat, TCustomRVData* RVData, Integer ItemNo,
    const String& imgSavePrefix, const String& Path, Integer& imgSaveNo, bool OverrideFiles, bool InlineImages,
    TRVColor CurrentFileColor, TRVGraphicFM* gr, bool IsBackgroundImage) {
    String location;
    bool doDefault = true;
    if (TRVDataRootEvents* events = GetRootEvents())
        events->SaveImage2(RVData, ItemNo, gr, DocumentSaveFormat, Path, imgSavePrefix, imgSaveNo, location, doDefault);
    if (!doDefault) return location;
    return SavePicture(DocumentSaveFormat, imgSavePrefix, Path, imgSaveNo, OverrideFiles, InlineImages, CurrentFileColor, gr,
        IsBackgroundImage);
}

// ---------------------------------------------------------------- progress

bool TCustomRVData::SaveProgressInit(Integer& Progress, Integer Max, TRVLongOperation Operation) {
    Progress = 0;
    TRVDataRootEvents* events = GetRootEvents();
    if (Max <= 1000 || !events || !events->IsOnProgressAssigned()) return false;
    events->DoProgress(Operation, rvpstgStarting, 0);
    return true;
}

void TCustomRVData::SaveProgressRun(Integer& Progress, Integer Position, Integer Max, TRVLongOperation Operation) {
    if (Max <= 0) return;
    Integer percent = static_cast<Integer>(static_cast<Int64>(Position) * 100 / static_cast<Int64>(Max));
    if (percent == Progress) return;
    Progress = percent;
    if (TRVDataRootEvents* events = GetRootEvents())
        events->DoProgress(Operation, rvpstgRunning, static_cast<Byte>(std::clamp(percent, 0, 255)));
}

void TCustomRVData::SaveProgressDone(TRVLongOperation Operation) {
    if (TRVDataRootEvents* events = GetRootEvents()) events->DoProgress(Operation, rvpstgEnding, 0);
}

// ---------------------------------------------------------------- ranges

void TCustomRVData::GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs,
    Integer& EndItemNo, Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
    TCustomRVItemInfo*& SelectedItem) {
    (void)SaveScope;
    StartItemNo = 0;
    EndItemNo = ItemCount() - 1;
    StartPart = nullptr;
    EndPart = nullptr;
    SelectedItem = nullptr;
    if (ItemCount() == 0) return;
    StartOffs = GetOffsBeforeItem(0);
    EndOffs = GetOffsAfterItem(EndItemNo);
}

TRVFSaveScope TCustomRVData::GetRVFSaveScope(bool SelectionOnly) {
    if (SelectionOnly) return rvfss_Selection;
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root->State.Contains(rvstSavingPage)) return rvfss_FullInPage;
    return rvfss_Full;
}

// ---------------------------------------------------------------- hooks and object identifiers

TRVRawByteString TCustomRVData::GetParaHTMLCode2(TCustomRVData* RVData, Integer ItemNo, bool ParaStart, bool CSSVersion,
    TRVHTMLEncoding Encoding, TRVStyle* ARVStyle) {
    String code;
    if (TRVDataRootEvents* events = GetRootEvents()) events->GetParaHTMLCode(RVData, ItemNo, code, ParaStart, CSSVersion);
    if (code.empty()) return {};
    return RVEncodeOutputString(code, Encoding == rvhtmleANSI, ARVStyle);
}

void TCustomRVData::GetObjectPropertiesForSaving(Integer ItemNo, TRVSaveFormat Format, TRVObjectExportProperties& Props) {
    if (TRVDataRootEvents* events = GetRootEvents()) events->GetObjectPropertiesForSaving(this, ItemNo, Props, Format);
    if (Format == rvsfDocX || (Format == rvsfRTF && !Props.Id.empty())) {
        Integer value = 0;
        if (!ParseDecimalId(Props.Id, value)) throw ERodoVudaError(rvmsg::IntegerIdExpected);
    }
}

bool TCustomRVData::GetRTFObjectId(Integer ItemNo, Integer& Id) {
    TRVObjectExportProperties props;
    GetObjectPropertiesForSaving(ItemNo, rvsfRTF, props);
    return !props.Id.empty() && ParseDecimalId(props.Id, Id);
}

bool TCustomRVData::NeedFormatForRTFSaving() {
    for (Integer i = 0; i < ItemCount(); ++i)
        if (GetItem(i)->GetBoolValue(rvbpNeedFormatForRTFSaving)) return true;
    return false;
}
