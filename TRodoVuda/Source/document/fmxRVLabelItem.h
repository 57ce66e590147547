// Label items (kind -200): a short text the document treats as one indivisible object, measured
// and drawn in a text style of the style sheet. Labels are the base of every field-like item
// (sequence fields, note marks, note references), which override the text operations to show
// computed numbers.
#pragma once

#include "document/fmxRVItemRects.h"
#include "style/fmxRVStyle.h"

class TRVDrawLineInfo;

// Position of the text inside a label wider than its text (the run-time library's ordinals).
enum TAlignment : Byte { taLeftJustify, taRightJustify, taCenter };

// Numbered integer properties of labels (GetExtraIntPropertyEx / SetExtraIntPropertyEx), and the
// string property of the text.
inline constexpr Integer rvepProtectTextStyleNo = 200;
inline constexpr Integer rvepRemoveInternalLeading = 201;
inline constexpr Integer rvepCursor = 202;
inline constexpr Integer rvepMinWidth = 203;
inline constexpr Integer rvepAlignment = 204;
inline constexpr Integer rvepRemoveSpaceBelow = 205;
inline constexpr Integer rvepUseTypoMetric = 206;
inline constexpr Integer rvespText = 200;

// The sizes one measurement gives (screen or device pixels).
struct TRVLabelMetrics {
    TRVCoord Width = 0;
    TRVCoord Height = 0;
    TRVCoord Descend = 0;
    TRVCoord YOffs = 0;
    TRVCoord DrawOffsY = 0;
    bool DrawOffsYSet = false;  // the font asked for typographic metrics
};

class TRVLabelItemInfo : public TRVRectItemInfo {
public:
    // Create: an empty label in text style 0 (the factory's constructor).
    explicit TRVLabelItemInfo(TCustomRVData* ARVData);
    // CreateEx: a label with text AText in text style ATextStyleNo.
    TRVLabelItemInfo(TCustomRVData* ARVData, Integer ATextStyleNo, const TRVUnicodeString& AText);
    RV_ITEM_CLASS(TRVLabelItemInfo)

    // ---- measured values (screen pixels at LastUsedDPI, Width already raised to MinWidth)
    TRVCoord Width = 0;
    TRVCoord Height = 0;
    TRVCoord Descend = 0;
    TRVCoord YOffs = 0;
    // The drawing offset handed to the draw item (only fonts that ask for typographic metrics).
    TRVCoord DrawOffsY = 0;
    // The text style must not be changed by style conversions or by switching to it.
    bool ProtectTextStyleNo = false;
    // Mouse cursor over the label; 0 means the container's normal cursor.
    TCursor Cursor = 0;

    // ---- properties; setting a measuring property clears the measurement
    const TRVUnicodeString& Text() const { return FText; }
    void SetText(const TRVUnicodeString& Value);
    // Read and write accessors of the text style (descendants may keep it elsewhere).
    virtual Integer TextStyleNo() const { return FTextStyleNo; }
    virtual void SetTextStyleNo(Integer Value);
    TRVStyleLength MinWidth() const { return FMinWidth; }
    void SetMinWidth(TRVStyleLength Value);
    // Only stored: a repaint is enough.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    bool RemoveInternalLeading() const { return FRemoveInternalLeading; }
    void SetRemoveInternalLeading(bool Value);
    bool RemoveSpaceBelow() const { return FRemoveSpaceBelow; }
    void SetRemoveSpaceBelow(bool Value);
    bool UseTypoMetric() const { return FUseTypoMetric; }
    void SetUseTypoMetric(bool Value);
    // The container that holds the label; it follows insertions and undo moves.
    TCustomRVData* ParentRVData() const { return FParentRVData; }
    virtual void SetParentRVData(TCustomRVData* Value);
    // The style sheet of ParentRVData (null without one).
    TRVStyle* Style() const;
    bool Updated() const { return FUpdated; }
    float LastUsedDPI() const { return FLastUsedDPI; }
    bool CanUseCustomPPI() const { return FCanUseCustomPPI; }

    Integer AssociatedTextStyleNo() const override { return TextStyleNo(); }
    void SetAssociatedTextStyleNo(Integer Value) override { SetTextStyleNo(Value); }

    // ---- measuring
    // The measurement must be made again before its next use.
    void Changed() { FUpdated = false; }
    // Measures when the measurement is not valid, at the document's pixels per inch, on Canvas
    // (the formatter's canvas; nothing is measured without one). OnReferenceCanvas: the canvas
    // measures at 100 times the scale.
    void UpdateMe(TRVFMXCanvas* Canvas, bool OnReferenceCanvas = false);
    // Measures AText in the effective text style of ARVData on Canvas (PSaD: device pixels).
    // False, with M untouched, when there is no canvas or style sheet. DrawOffsY is set only
    // for fonts that ask for typographic metrics (M.DrawOffsYSet).
    bool MeasureText(const TRVUnicodeString& AText, TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD,
        TRVFMXCanvas* Canvas, bool UseMinWidth, bool OnReferenceCanvas, TRVLabelMetrics& M);
    // The effective text style: MaxInt is the paragraph style's default (0 when negative), a
    // style template may move the number (written back to the label); a number outside the
    // sheet becomes 0.
    Integer GetEffectiveTextStyleNo(TCustomRVData* ARVData);

    // ---- sizes for the formatter
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetDescend(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetDescendEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;

    // ---- formatting and painting
    // Sizes the draw item for the document: on screen (Printing false) the measurement plus the
    // borders and DrawOffsY; for printing, GetTextForPrintMeasuring measured in device pixels,
    // raised to MinWidth, plus the device borders. Desc receives the descent.
    virtual void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing, TRVFMXCanvas* Canvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc, bool OnReferenceCanvas = false);
    // The same from the document-width-change state (no horizontal shift).
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    // The printed width: GetTextForPrinting measured with MinWidth, plus the device borders.
    TRVCoord GetFinalPrintingWidth(TRVFMXCanvas* Canvas, TRVDrawLineInfo* dli, const TRVScreenAndDevice* PSaD,
        Integer PageCount, Integer PageNo, TCustomRVData* ARVData);
    TRVCoord GetFinalPrintingWidth(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
        Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD) override {
        return GetFinalPrintingWidth(RVCanvas, dli, PSaD, PageCount, PageNo, ARVData);
    }
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    // Prints the text of GetTextForPrinting in the draw item at X, Y (device pixels).
    virtual void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVDrawLineInfo* dli, const TRVScreenAndDevice* PSaD,
        TRVColorMode ColorMode, Integer PageCount, Integer PageNo, TCustomRVData* ARVData);
    // Draws AText into Rect: clipped, in the effective style and colours, with the field
    // highlight, aligned (or spread over the rectangle when MinWidth is 0 and the widths
    // differ), with the hidden mark. State holds the rvids bits of the draw item.
    virtual void DrawLabelText(const fmx::TRectF& Rect, TRVFMXCanvas* Canvas, const TRVScreenAndDevice* PSaD,
        TRVCoord BorderHeight, TRVCoord BorderWidth, bool ForMetafile, TCustomRVData* ARVData,
        const TRVUnicodeString& AText, bool DarkMode, TRVColorMode ColorMode, TRVDrawLineInfo* dli, Integer State);
    // The text printed for a draw item on page PageNo of PageCount (the label's own text here).
    virtual TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo);
    // The text the label is measured by when formatted for printing (the own text here).
    virtual TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData);

    // ---- item protocol
    void Assign(const rtl::TPersistent* Source) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Execute(TCustomRVData* ARVData) override;
    bool MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) override;
    void Inserted(TCustomRVData* ARVData, Integer ItemNo) override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    bool ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
        bool Recursive) override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;
    void AfterLoading(TRVLoadFormat FileFormat) override;

    // ---- numbered properties 200..206 and the text (string 200)
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    bool GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) override;
    bool SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value) override;
    TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const override;
    TRVReformatType GetExtraStrPropertyReformat(Integer Prop) const override;
    // "protect", "removeinternalleading", "cursor", "minwidth", "alignment", "removespacebelow",
    // "usetypometric": the strict integer conversion of Value (raises on malformed input).
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;

    // ---- stored formatting: -1, five singles, the measured flag
    void SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem = nullptr) override;
    // Reads what follows the -1 (consumed by the caller); false for a short stream.
    bool LoadFormattingFromStream(rtl::TStream* Stream) override;

    // ---- RVF
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    // The four label lines: text style, MinWidth, Alignment, "protect" / "no-protect".
    void SaveLabelRVFLines(rtl::TStream* Stream, TCustomRVData* ARVData);
    // A label's whole RVF record: the header line, the text (when WithText), the four label
    // lines, the item name, the extra properties.
    void SaveLabelRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo, bool ForceSameAsPrev,
        bool WithText);
    // One of the four label lines (Index 0..3).
    void ReadLabelRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, Integer Index, bool UTF8Strings,
        bool& AssStyleNameUsed);
    // Line NameLineNo is the item name (the item joins ARVData); any other line goes to the
    // rectangle item. The label-based items read their own lines first and leave the rest here.
    void ReadRVFNameOrRectLine(Integer NameLineNo, const TRVRawByteString& s, TCustomRVData* ARVData,
        TRVFReadMode ReadType, Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode,
        TRVFReadState& ReadState, bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch);

    // ---- export
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    TRVRawByteString GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData) override;
    void GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W, TRVStyleLength& H) override;
    void GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS, TRVHTMLSavingData* SavingData,
        bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) override;
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;

protected:
    // The text as RTF (the code page of the effective text style; specials as control words,
    // other characters as \u with a fallback).
    void DoSaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, const TRVUnicodeString& AText);

    float FLastUsedDPI = 0;
    TRVStyleLength FMinWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FCanUseCustomPPI = false;
    TCustomRVData* FParentRVData = nullptr;
    Integer FTextStyleNo = 0;
    TRVUnicodeString FText;
    bool FRemoveInternalLeading = false;
    bool FRemoveSpaceBelow = false;
    bool FUseTypoMetric = true;
    bool FUpdated = false;
    // Whether the last measurement on a canvas was on a reference canvas (its values at 100
    // times the size): a minimum width asked on the format canvas is measured the same way.
    bool FOnReferenceCanvas = false;
};

// RTF text of S: "\", "{" and "}" escaped, tab, non-breaking space and the special dashes and
// quotes as control words, other characters below 128 as they are, characters of CodePage as
// \'hh, the rest as \uN followed by "?" (one fallback character).
TRVAnsiString RVMakeRTFText(const TRVUnicodeString& S, TRVCodePage CodePage);

// Start-up and shutdown of the unit: registers the label with the item factory (-200).
void fmxRVLabelItemInitialization();
void fmxRVLabelItemFinalization();
