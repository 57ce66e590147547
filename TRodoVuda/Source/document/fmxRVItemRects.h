// The bases of every item that is not a run of text: TRVNonTextItemInfo (delete protection,
// hidden flag, the size protocol), TRVFullLineItemInfo (items that take a whole line),
// TRVSimpleRectItemInfo (rectangles with HTML image attributes and CSS) and TRVRectItemInfo
// (rectangles with vertical alignment, spacing, border, background and outer spacing, and the
// frame painting that every such item reuses).
#pragma once

#include <functional>

#include "document/fmxRVItem.h"
#include "foundation/fmxRVFuncs.h"

class TRVHTMLSavingData;

// Vertical alignment of a rectangular item; left and right make it float at that side.
enum TRVVAlign : Byte { rvvaBaseline, rvvaMiddle, rvvaAbsTop, rvvaAbsBottom, rvvaAbsMiddle, rvvaLeft, rvvaRight };

// Bits of the draw state handed to Paint.
inline constexpr Integer rvidsSelected = 1;
inline constexpr Integer rvidsCurrent = 2;
inline constexpr Integer rvidsHover = 4;
inline constexpr Integer rvidsPrint = 16;
inline constexpr Integer rvidsControlFocused = 128;
inline constexpr Integer rvidsControlDisabled = 256;
inline constexpr Integer rvidsCanUseCustomPPI = 512;
inline constexpr Integer rvidsRTL = 1024;
inline constexpr Integer rvidsShowSpecialCharacters = 2048;
inline constexpr Integer rvidsDrawInplaceOnMainCanvas = 4096;
inline constexpr Integer rvidsUseWordPainters = 8192;
inline constexpr Integer rvidsPrintSimulation = 16384;

// ---------------------------------------------------------------- TRVNonTextItemInfo

class TRVNonTextItemInfo : public TCustomRVItemInfo {
public:
    explicit TRVNonTextItemInfo(TCustomRVData* ARVData) : TCustomRVItemInfo(ARVData) {}
    String ClassName() const override { return u"TRVNonTextItemInfo"; }

    bool DeleteProtect = false;
    bool Hidden = false;

    virtual TRVCoord GetLeftOverhang() { return 0; }
    virtual void AdjustInserted(TRVCoord Adjusty, TCustomRVData* ARVData, TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) {
        (void)Adjusty; (void)ARVData; (void)RVCanvas; (void)X; (void)Y;
    }
    // Sizes in screen pixels at PixelsPerInch (0 here).
    virtual float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
        (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch; return 0;
    }
    virtual float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
        (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch; return 0;
    }
    virtual float GetDescend(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
        (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch; return 0;
    }
    // The same, converted to device pixels when PSaD is given.
    virtual float GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch);
    virtual float GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch);
    virtual float GetDescendEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch);
    virtual void DoFreeThumbnail() {}
    virtual bool HasThumbnail() const { return false; }
    virtual bool CanBeDeleted() const { return !DeleteProtect; }

    // Removes the item from the root's thumbnail cache and frees its thumbnail.
    void FreeThumbnail(TCustomRVData* ARVData);

    void Assign(const rtl::TPersistent* Source) override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
};

// An item that takes a whole line (breaks, tables).
class TRVFullLineItemInfo : public TRVNonTextItemInfo {
public:
    using TRVNonTextItemInfo::TRVNonTextItemInfo;
    String ClassName() const override { return u"TRVFullLineItemInfo"; }
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
};

// ---------------------------------------------------------------- TRVSimpleRectItemInfo

class TRVSimpleRectItemInfo : public TRVNonTextItemInfo {
public:
    using TRVNonTextItemInfo::TRVNonTextItemInfo;
    String ClassName() const override { return u"TRVSimpleRectItemInfo"; }

    // The size for HTML in style units; IsResized when a width or height was given.
    virtual void GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W, TRVStyleLength& H);
    // alt, title, width/height and id attributes separated by blanks (8-bit text of the output
    // encoding); with AddSpace a blank follows a non-empty result.
    virtual void GetHTMLImageAttributes(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text, bool AddSpace,
        TRVHTMLSavingData* SavingData, bool NoHTMLImageSize, const TRVUnicodeString& Alt);
    // The CSS declarations, separated by blanks.
    virtual void GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS, TRVHTMLSavingData* SavingData,
        bool NoVAlign, bool ANoHTMLImageSize, bool NoColor);
    virtual TRVAnsiString GetExtraHTMLImageAttributes() { return {}; }

    // style="..." followed by a blank when CSS is used and not empty; else empty.
    TRVAnsiString GetCSSStyleAttribute(TCustomRVData* ARVData, TRVHTMLSavingData* SavingData, bool NoPadding,
        bool NoVAlign, bool ANoHTMLImageSize, bool NoColor);
    // The <img> element for Location.
    void GetHTMLImageTag(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text, TRVHTMLSavingData* SavingData,
        bool NoHTMLImageSize, const TRVUnicodeString& Alt, const TRVUnicodeString& Location);
};

// ---------------------------------------------------------------- TRVRectItemInfo

class TRVRectItemInfo : public TRVSimpleRectItemInfo {
public:
    explicit TRVRectItemInfo(TCustomRVData* ARVData) : TRVSimpleRectItemInfo(ARVData) {}
    String ClassName() const override { return u"TRVRectItemInfo"; }

    TRVVAlign VAlign = rvvaBaseline;
    Integer VShift = 0;
    bool VShiftAbs = false;
    TRVStyleLength Spacing = 1;
    TRVStyleLength BorderWidth = 0;
    TRVStyleLength OuterHSpacing = 0;
    TRVStyleLength OuterVSpacing = 0;
    TRVColor BackgroundColor = 0;
    TRVColor BorderColor = 0xFF000000;

    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    TRVStyleLength GetBorderWidth() const override { return Spacing + BorderWidth + OuterHSpacing; }
    TRVStyleLength GetBorderHeight() const override { return Spacing + BorderWidth + OuterVSpacing; }
    TRVStyleLength GetPadding() const override { return Spacing; }
    void GetHTMLImageAttributes(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text, bool AddSpace,
        TRVHTMLSavingData* SavingData, bool NoHTMLImageSize, const TRVUnicodeString& Alt) override;
    void GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS, TRVHTMLSavingData* SavingData,
        bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) override;

    void Assign(const rtl::TPersistent* Source) override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;

    // Background (or selection fill), border, current-item frame and hidden mark in the
    // rectangle X, Y, W, H.
    void PaintDef(TRVFMXCanvas* RVCanvas, Integer State, bool PaintBackground, TCustomRVData* ARVData, TRVCoord X,
        TRVCoord Y, TRVCoord W, TRVCoord H);

protected:
    Integer FMinHeightOnPage = 0;

    // The records of items whose object (a picture, a control) the record may carry.
    // The start of saving one: the header line (with the read type: 1 without the object, 2
    // binary, 0 hex) and the item's text; without the object (not Body) also the extra
    // properties, and False.
    bool SaveRVFObjectRecordStart(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo, bool ForceSameAsPrev,
        bool Body, bool Binary);
    // Line 0 of such a record (nothing for another line): the name, which is the item's text.
    void ReadRVFItemTextLine(const TRVRawByteString& s, TCustomRVData* ARVData, Integer LineNo, TRVRawByteString& Name,
        bool UTF8Strings);
    // Line LineNo of such a record, for the lines other than the name and the type line (0
    // and 1): the middle lines are the rectangle's, the last one is the object, which
    // LoadObject (told whether it is binary) reads after ReadState becomes StateAtObject; a
    // binary object's line is announced by ReadMode. False when LoadObject fails.
    bool ReadRVFObjectLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch, TRVFReadState StateAtObject,
        const std::function<bool(bool Binary)>& LoadObject);
};
