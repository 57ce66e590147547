// Items drawn by the engine itself rather than from a picture: breaks (horizontal lines across the
// document), tab items (the space up to the next tab stop, with its leader) and image-list items
// (bullets and hotspots, which show an image of a list the application owns). Each class measures,
// paints, prints, stores itself in RVF and writes itself to the export formats.
#pragma once

#include "document/fmxRVItemRects.h"
#include "fmx/Bitmap.h"

// The 3D frame of breaks and boxes: dark left and top edges, light right and bottom ones, Width
// thick (0 or less counts as 1).
void RVDraw3DFrame(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect, TRVColor DarkColor, TRVCoord Width,
    TRVColor LightColor, TRVGraphicInterface* GraphicInterface);

// ---------------------------------------------------------------- breaks

class TRVBreakItemInfo : public TRVFullLineItemInfo {
public:
    explicit TRVBreakItemInfo(TCustomRVData* ARVData);
    TRVBreakItemInfo(TCustomRVData* ARVData, TRVStyleLength ALineWidth, TRVBreakStyle AStyle, TRVColor AColor);
    RV_ITEM_CLASS(TRVBreakItemInfo)

    TRVStyleLength LineWidth = 1;
    TRVBreakStyle Style = rvbsLine;
    TRVColor Color = 0;  // 0: the colour of text style 0

    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Assign(const rtl::TPersistent* Source) override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;

    // The size of the draw item for a document DocWidth wide: the width less 5 screen pixels at
    // each side, and a height that leaves 5 screen pixels (or half the line) above and below.
    void OnDocWidthChange(TRVCoord DocWidth, TRVCoord& Width, TRVCoord& Height, TRVFMXCanvas* RVCanvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& HShift, TRVCoord& Desc);
    // The same, written into the draw item.
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    // Draws the line of a draw item DrawWidth x DrawHeight placed at Left, Top.
    void PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVCoord DrawWidth, TRVCoord DrawHeight,
        TRVFMXCanvas* RVCanvas, Integer State, TCustomRVData* ARVData, TRVCoord ExtraX, TRVCoord ExtraY);
    // The same for a break painted by a document: the size comes from its draw item.
    void PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVFMXCanvas* RVCanvas, Integer State,
        TRVStyle* AStyle, const fmx::TRectF& ClipRect, TCustomRVData* ARVData, Integer ADrawItemNo, TRVCoord ExtraX,
        TRVCoord ExtraY, TRVPaintItemPart* PaintPart, bool ForMetafile, bool NoMetafiles) override;
    // Prints the line in the rectangle of its draw item (device pixels).
    void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord DrawWidth, TRVCoord DrawHeight,
        const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, TCustomRVData* ARVData);

    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;

    // The line as text with the saving data's line width (80 without saving data).
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;

private:
    // Color, or the colour of text style 0 when it is 0.
    TRVColor BaseColor(TCustomRVData* ARVData) const;
    // Draws the line of style Style from X1 to X2 around Cy; PenWidth is the frame's pen.
    void DrawLine(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVColor AColor, TRVCoord X1, TRVCoord X2,
        TRVCoord& Cy, TRVCoord Lw, TRVCoord PenWidth, TRVColor Dark, TRVColor Light);
};

// ---------------------------------------------------------------- tabs

class TRVTabItemInfo : public TRVSimpleRectItemInfo {
public:
    explicit TRVTabItemInfo(TCustomRVData* ARVData);
    RV_ITEM_CLASS(TRVTabItemInfo)

    TRVUnicodeString Leader;  // leader of the reached tab stop (set by the formatter)
    TRVTabAlign Align = rvtaLeft;

    Integer AssociatedTextStyleNo() const override { return FTextStyleNo; }
    void SetAssociatedTextStyleNo(Integer Value) override { FTextStyleNo = Value; }
    Integer TextStyleNo() const { return FTextStyleNo; }

    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Assign(const rtl::TPersistent* Source) override;

    // The text style the tab draws with: MaxInt becomes the paragraph's default style (0 when
    // that is negative); style templates may move it (the document records the new number).
    Integer GetActualStyleNo(TCustomRVData* ARVData);
    // Height and descent of the resolved text style's font; the width is 0 (the formatter
    // gives it from the tab stops).
    void OnDocWidthChange(TRVCoord DocWidth, TRVCoord& Width, TRVCoord& Height, TRVFMXCanvas* RVCanvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& HShift, TRVCoord& Desc,
        bool UseFormatCanvas);
    // The same, written into the draw item (measured on the reference canvas when the state
    // says so).
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    // The tab of a draw item Width x Height at X, Y: background, underline or hidden mark,
    // overline, leader and (with special characters) the arrow.
    void DrawTab(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const TRVScreenAndDevice* PSaD, bool DarkMode, TRVColorMode ColorMode, bool ForMetafile, bool Printing,
        bool ShowSpecialCharacters, bool RTL, TRVTextDrawStates DrawState, TCustomRVData* ARVData);
    // Screen painting with the draw state bits of Paint.
    void PaintSized(TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVFMXCanvas* RVCanvas, Integer State,
        TCustomRVData* ARVData);
    void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, TCustomRVData* ARVData);
    // The leader repeated across the tab, one leader width from each edge; nothing when the
    // leader does not fit twice.
    static void DrawLeader(const TRVUnicodeString& Leader, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI,
        bool ForMetafile, TRVCoord H, TRVCoord W, TRVCoord X, TRVCoord Y);
    // The arrow of a shown tab character, pointing left when RTL.
    void DrawTabArrow(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, const fmx::TRectF& Rect,
        const TRVScreenAndDevice* PSaD, float PixelsPerInch, TRVColor AColor, bool RTL);

    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    // The formatting results (alignment and leader) of a formatted document's stored layout.
    void SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem = nullptr) override;
    // Reads what follows the -1 marker (which the document has consumed); false for a short or
    // damaged stream.
    bool LoadFormattingFromStream(rtl::TStream* Stream) override;

    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;

private:
    Integer FTextStyleNo = 0;
};

// ---------------------------------------------------------------- bullets and hotspots

class TRVBulletItemInfo : public TRVRectItemInfo {
public:
    explicit TRVBulletItemInfo(TCustomRVData* ARVData);
    TRVBulletItemInfo(TCustomRVData* ARVData, Integer AImageIndex, fmx::TCustomImageList* AImageList,
        TRVVAlign AVAlign, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight);
    RV_ITEM_CLASS(TRVBulletItemInfo)

    fmx::TCustomImageList* ImageList = nullptr;  // not owned
    Integer ImageIndex = 0;
    bool NoHTMLImageSize = false;
    TRVUnicodeString Alt;
    TRVStyleLength ImageWidth = 0;   // 0: 16 pixels
    TRVStyleLength ImageHeight = 0;

    virtual Integer GetImageIndex(bool Hot) const { (void)Hot; return ImageIndex; }
    // The image's size in pixels at PixelsPerInch, as the image list adjusts the requested one.
    void GetImageSize(TRVStyle* RVStyle, float PixelsPerInch, Integer& W, Integer& H);

    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;
    Integer GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    Integer GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    void GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W, TRVStyleLength& H) override;

    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Assign(const rtl::TPersistent* Source) override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) override;
    bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) override;

    // Frame and background, then the image in the draw item's Width x Height at X, Y.
    void PaintSized(TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVFMXCanvas* RVCanvas, Integer State,
        TCustomRVData* ARVData);
    void Print(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD, TRVCoord X, TRVCoord Y, TCustomRVData* ARVData);
    // The image over the whole bitmap (a background colour fills it first).
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, TCustomRVData* ARVData);
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
        TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) override {
        (void)Preview; (void)DItemNo; (void)Part; (void)ColorMode; (void)DarkMode;
        return PrintToBitmap(Bkgnd, ARVData);
    }

    // Export: the image is saved (HTML, Markdown) or stored (DOCX) once per list and index.
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;

    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;

protected:
    // Reads an image index of the header and checks it against the list: an index outside it
    // (negative ones too) gives the warning and either 0 or a failed record.
    bool ReadImageIndex(const char*& P, TCustomRVData* ARVData, Integer& Index);
    // Whether the record stores the alignment (hotspots do not).
    virtual bool StoresVAlign() const { return true; }
};

class TRVHotspotItemInfo : public TRVBulletItemInfo {
public:
    explicit TRVHotspotItemInfo(TCustomRVData* ARVData);
    TRVHotspotItemInfo(TCustomRVData* ARVData, Integer AImageIndex, Integer AHotImageIndex,
        fmx::TCustomImageList* AImageList, TRVVAlign AVAlign, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight);
    RV_ITEM_CLASS(TRVHotspotItemInfo)

    Integer HotImageIndex = 0;

    Integer GetImageIndex(bool Hot) const override { return Hot ? HotImageIndex : ImageIndex; }
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Assign(const rtl::TPersistent* Source) override;
    void Execute(TCustomRVData* ARVData) override;
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;

protected:
    bool StoresVAlign() const override { return false; }
};

// Numbered properties of bullets and hotspots.
inline constexpr Integer rvepBulletImageIndex = 200;
inline constexpr Integer rvepHotspotHotImageIndex = 201;

// Start-up: makes these classes the factory's break, tab, bullet and hotspot classes (also of a
// factory that already exists, where those classes are not set).
void fmxRVItemBreaksInitialization();
