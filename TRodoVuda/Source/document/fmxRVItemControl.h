// Embedded controls: TRVControlItemInfo (style number -5) places a live framework control inline
// in the document. The item moves the control to its layout position, shows and hides it with the
// document, gives it a percentage of the document width when asked, stores it in RVF as a
// component stream (only classes registered with the class registry are created when reading),
// and prints it from a screenshot, split across pages when MinHeightOnPage is set.
#pragma once

#include <memory>

#include "document/fmxRVItemRects.h"

namespace fmx {
class TBitmap;
class TControl;
}  // namespace fmx
class TRVMultiImagePrintInfo;

// A hosted control that has a text style of its own.
class IRVControlTextStyle {
public:
    virtual ~IRVControlTextStyle() = default;
    virtual Integer GetTextStyleNo() = 0;
    virtual void SetTextStyleNo(Integer Value) = 0;
};

// A hosted control that exports itself; the item asks it when the document's handler of
// SaveComponentToFile gives no text. The text forms answer whether they gave a text.
class IRVControlExport {
public:
    virtual ~IRVControlExport() = default;
    virtual bool GetMarkdown(TCustomRVData* RVData, Integer ItemNo, bool& ShouldEncode, TRVUnicodeString& Text,
        TRVMarkdownSavingData* SavingData, const TRVUnicodeString& AText) = 0;
    virtual bool GetText(TCustomRVData* RVData, Integer ItemNo, TRVUnicodeString& Text, TRVTextSavingData* SavingData,
        const TRVUnicodeString& AText) = 0;
    virtual void SaveOOXML(rtl::TStream* Stream, TCustomRVData* RVData, bool HiddenParent,
        TRVDocXSavingData* SavingData, Integer ItemNo) = 0;
    virtual void SaveRTF(rtl::TStream* Stream, TCustomRVData* RVData, bool HiddenParent, Integer Level,
        TRVRTFSavingData* SavingData, Integer DocType, Integer ItemNo) = 0;
};

// Extended numeric properties of control items.
inline constexpr Integer rveipcPercentWidth = 200;
inline constexpr Integer rveipcDPIScalable = 201;

class TRVControlItemInfo : public TRVRectItemInfo {
public:
    explicit TRVControlItemInfo(TCustomRVData* ARVData);
    TRVControlItemInfo(TCustomRVData* ARVData, fmx::TControl* AControl, TRVVAlign AVAlign);
    // Frees the control unless it is shared.
    ~TRVControlItemInfo() override;
    RV_ITEM_CLASS(TRVControlItemInfo)

    // ---- fields
    fmx::TControl* Control = nullptr;
    Integer PercentWidth = 0;  // 1..100 apply; 0 is the control's own width

    Integer MinHeightOnPage() const { return FMinHeightOnPage; }
    void SetMinHeightOnPage(Integer Value) { FMinHeightOnPage = Value; }
    bool Resizable() const { return FResizable; }
    bool Visible() const { return FVisible; }
    bool Shared() const { return FShared; }
    bool DPIScalable() const { return FDPIScalable; }
    // PercentWidth in the range that layout applies.
    bool HasPercentWidth() const { return PercentWidth >= 1 && PercentWidth <= 100; }

    // ---- item operations
    Integer AssociatedTextStyleNo() const override;
    void SetAssociatedTextStyleNo(Integer Value) override;
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    // Paints the frame when the control is visible; the control draws itself.
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    // Draws the control's screenshot into Bkgnd for printing. PartIndex >= 0 with DrawItem a
    // multi-page printing item draws that page's slice. The control's width is restored
    // afterwards, also when capturing fails. False when invisible or without an image.
    // The same for a page part of the item's printing draw item (nil: the whole control).
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
        TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) override;
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, Integer PartIndex, TRVMultiImagePrintInfo* DrawItem,
        TCustomRVData* ARVData);
    Integer GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    Integer GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    // The printing item that splits a tall control over pages (MinHeightOnPage set), else null:
    // the caller then uses the ordinary printing item.
    std::unique_ptr<TRVMultiImagePrintInfo> CreatePrintingDrawItem(TCustomRVData* ARVData,
        const TRVScreenAndDevice& PSaD);
    // The draw item formatting for printing uses: the splitting one above when the control can
    // be split across pages, else the standard one.
    std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
        const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) override;
    void Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) override;
    void Inserted(TCustomRVData* ARVData, Integer ItemNo) override;
    // Sizing for a new document width: with a percent width the item becomes DocWidth x
    // PercentWidth / 100 wide (ItemWidth) and GetHeightEx high (ItemHeight); unless Printing, the
    // control's width becomes that width less the borders. Without one nothing changes.
    void OnDocWidthChange(TRVCoord DocWidth, TRVCoord& ItemWidth, TRVCoord& ItemHeight, TCustomRVData* ARVData,
        const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, bool Printing);
    // The base sizing (no shift, the border as the descent), then the sizing above on the draw
    // item.
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    void AdjustInserted(TRVCoord Adjusty, TCustomRVData* ARVData, TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;

    void Assign(const rtl::TPersistent* Source) override;
    bool OwnsControl(const rtl::TObject* AControl) const override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    void Hiding(TCustomRVData* ARVData) override;
    void Unhiding(TCustomRVData* ARVData) override;
    void Focusing() override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;

protected:
    bool FResizable = false;
    bool FVisible = true;
    bool FShared = false;
    bool FDPIScalable = true;

private:
    bool FCreatedByReader = false;  // the RVF reader made Control from its class name
    void Init();
    // The control's line of a record with a body; false fails the read.
    bool LoadRVFControl(const TRVRawByteString& s, TCustomRVData* ARVData, bool Binary);
    // The text the document's SaveComponentToFile handler gives, if any.
    bool SaveComponentToFile(TCustomRVData* ARVData, Integer ItemNo, const String& Path, TRVSaveFormat Format,
        TRVUnicodeString& Text);
};

// Item as a control item, null for any other item. The answer for an item's class is kept after
// the first run-time cast, which walks the class hierarchy comparing type names and is asked for
// every non-text item a read inserts.
TRVControlItemInfo* RVAsControlItem(TCustomRVItemInfo* Item);

// The control that becomes the parent of embedded controls: the parent control of the root
// document when it is a framework control, else none.
fmx::TControl* RVGetParentForChildControls(TCustomRVData* ARVData);

// Start-up: makes TRVControlItemInfo the factory's control class and registers the framework
// controls that RVF may create.
void fmxRVItemControlInitialization();
