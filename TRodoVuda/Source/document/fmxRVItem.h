// Items: the base class of every piece of a document (TCustomRVItemInfo) with its options, tag,
// hint, checkpoint and word marks; the RVF side of items (options numbers and extra-property
// lines); the text item class; the item list of a document and the process-wide item factory
// that turns a style number into a new item of the right class.
#pragma once

#include <limits>

#include <climits>
#include <functional>
#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;
class TCustomRVItemInfo;
class TRVSeqItemInfo;
class TRVCPInfo;
class TRVFMXCanvas;
class TRVGraphicInterface;
struct TRVScreenAndDevice;
// Classes of the layout, export and printing subsystems that items receive.
class TRVDrawLineInfo;
class TRVPaintItemPart;
class TRVMultiDrawItemPart;
namespace fmx {
class TBitmap;
}

// What an item is told when the document width changes (it adapts its size to it): printing,
// no caching of measurements, a partial reformatting, measuring on the reference canvas, only
// this level of nested documents, and the metafile modes of printing.
enum TRVDocWidthChangeState : Byte {
    rvdwcsPrinting, rvdwcsNoCaching, rvdwcsReformatting, rvdwcsUseFormatCanvas, rvdwcsThisLevelOnly,
    rvdwcsNoMetafiles, rvdwcsMetafileCompatibility
};
using TRVDocWidthChangeStates = rtl::TSet<TRVDocWidthChangeState, 8>;
class TRVHTMLSavingData;
class TRVMarkdownSavingData;
class TRVRTFSavingData;
class TRVDocXSavingData;
class TCustomRVRTFTables;
class TRVTextSavingData;
class TRVDeleteUnusedStylesData;
struct TRVObjectExportProperties;

// ---------------------------------------------------------------- kinds

// Style numbers of the built-in kinds (0 or more is a text style; MaxInt is the default text
// style of the paragraph).
inline constexpr Integer rvsDefStyle = INT_MAX;
inline constexpr Integer rvsBreak = -1;
inline constexpr Integer rvsPicture = -3;
inline constexpr Integer rvsHotspot = -4;
inline constexpr Integer rvsComponent = -5;
inline constexpr Integer rvsBullet = -6;
inline constexpr Integer rvsHotPicture = -10;
inline constexpr Integer rvsListMarker = -11;
inline constexpr Integer rvsTab = -12;
inline constexpr Integer rvsTable = -60;
inline constexpr Integer rvsLabel = -200;
inline constexpr Integer rvsSequence = -202;
inline constexpr Integer rvsFootnote = -203;
inline constexpr Integer rvsEndnote = -204;
inline constexpr Integer rvsNoteReference = -205;
inline constexpr Integer rvsSidenote = -206;
inline constexpr Integer rvsTextBox = -207;
inline constexpr Integer rvsPageNumber = -208;
inline constexpr Integer rvsPageCount = -209;

// Paragraph-layout flags of an item; the set is one byte, bit n = member n.
enum TRVItemOption : Byte {
    rvioSameAsPrev, rvioPageBreakBefore, rvioBR, rvioUnicode, rvioClearLeft, rvioClearRight, rvioGroupWithNext
};
using TRVItemOptions = rtl::TSet<TRVItemOption, 8>;

enum TRVItemState : Byte { rvisSpellChecked };
using TRVItemStates = rtl::TSet<TRVItemState, 8>;

enum TRVItemBoolProperty : Byte {
    rvbpIgnorePara, rvbpFullWidth, rvbpSpecialPrintImageWidth, rvbpValid, rvbpRequiresRVFLines,
    rvbpDrawingChangesFont, rvbpAlwaysInText, rvbpImmediateControlOwner, rvbpResizable,
    rvbpResizeHandlesOutside, rvbpHasSubRVData, rvbpClickSelect, rvbpNoHTML_P, rvbpSwitchToAssStyleNo,
    rvbpFloating, rvbpKeepWithPrior, rvbpDocXInRun, rvbpDocXOnlyBeforeAfter, rvbpPlaceholder, rvbpIsNote,
    rvbpIsPrintField, rvbpItemPrintsBackground, rvbpNeedFormatForRTFSaving, rvbpIntegerCoords,
    rvbpSavesHintToHTML
};

enum TRVItemBoolPropertyEx : Byte {
    rvbpDisplayActiveState, rvbpPrintToBMP, rvbpPrintToBMPIfNoMetafiles, rvbpPrintSupportsMetafiles, rvbpJump,
    rvbpAllowsFocus, rvbpHotColdJump, rvbpXORFocus, rvbpActualPrintSize, rvbpHasPrintingWidth,
    rvbpImageSizeInDocDPI
};

// Numbered integer properties of items (0..25) with their RVF names.
enum TRVExtraItemProperty : Byte {
    rvepUnknown, rvepVShift, rvepVShiftAbs, rvepImageWidth, rvepImageHeight, rvepTransparent,
    rvepTransparentMode, rvepTransparentColor, rvepMinHeightOnPage, rvepSpacing, rvepResizable,
    rvepDeleteProtect, rvepNoHTMLImageSize, rvepAnimationInterval, rvepVisible, rvepHidden, rvepShared,
    rvepBorderWidth, rvepColor, rvepBorderColor, rvepOuterHSpacing, rvepOuterVSpacing, rvepVAlign,
    rvepColorOpacity, rvepBorderColorOpacity, rvepSmoothScaling
};
inline constexpr Integer RVExtraItemPropertyCount = 26;

// Numbered string properties of items (0..4) with their RVF names.
enum TRVExtraItemStrProperty : Byte { rvespUnknown, rvespHint, rvespAlt, rvespImageFileName, rvespTag };
inline constexpr Integer RVExtraItemStrPropertyCount = 5;

// What a changed property needs.
enum TRVReformatType : Byte { rvrfNone, rvrfNormal, rvrfFull, rvrfRepaint, rvrfSRVRepaint, rvrfSRVReformat };

// Events of the item store (TCustomRVData.ItemAction).
enum TRVItemAction : Byte { rviaInserting, rviaInserted, rviaTextModifying, rviaDestroying, rviaMovingToUndoList };

// Which sub-document GetSubRVData answers.
enum TRVSubRVDataPos : Byte { rvdFirst, rvdLast, rvdChosenUp, rvdChosenDown, rvdNext, rvdPrev };

// Drawing styles of a break (horizontal line) item.
enum TRVBreakStyle : Byte { rvbsLine, rvbsRectangle, rvbs3d, rvbsDotted, rvbsDashed };
// Numbered properties of breaks: line width, style and colour.
inline constexpr Integer rvepBreakLineWidth = 200;
inline constexpr Integer rvepBreakStyle = 201;
inline constexpr Integer rvepBreakColor = 202;

// What the RVF reader hands to ReadRVFLine (the encoding of the data lines).
enum TRVFReadMode : Byte { rmText, rmBeforeBinary, rmBinary, rmBeforeUnicode, rmUnicode, rmAfterUnicode };
enum TRVFReadState : Byte { rstHeader, rstData, rstSkip };

// ---------------------------------------------------------------- item classes

// The class of an item: its name and its constructor with the owning document. Factories and
// CreateCopy create items through it, and two items are of the same class when their class
// references are equal.
struct TRVItemClassInfo {
    String Name;
    std::function<TCustomRVItemInfo*(TCustomRVData* ARVData)> Create;
};
using TRVItemClass = const TRVItemClassInfo*;

template <class T>
TRVItemClass RVItemClassOf() {
    static const TRVItemClassInfo info{T::StaticClassName(), [](TCustomRVData* d) -> TCustomRVItemInfo* { return new T(d); }};
    return &info;
}

// Declares the class name and the class reference of an item class.
#define RV_ITEM_CLASS(T)                                                       \
    static String StaticClassName() { return u"" #T; }                         \
    String ClassName() const override { return StaticClassName(); }            \
    TRVItemClass ItemClass() const override { return RVItemClassOf<T>(); }

// ---------------------------------------------------------------- word marks

// Where a word mark is shown: on screen, in the spelling report, in print.
enum TRVWordPainterVisibility : Byte { rvwpvNormal, rvwpvReport, rvwpvPrint };
using TRVWordPainterVisibilities = rtl::TSet<TRVWordPainterVisibility, 3>;

// A mark drawn over Length characters of an item's text from StartOffs (1-based).
class TRVWordPainter : public rtl::TObject {
public:
    TRVWordPainter(Integer AStartOffs, Integer ALength) : StartOffs(AStartOffs), Length(ALength) {}
    String ClassName() const override { return u"TRVWordPainter"; }
    virtual bool IsMisspelling() const { return false; }
    // Where the mark is shown (painting draws those with rvwpvNormal) and how it is drawn over
    // the rectangle R (canvas coordinates) of its characters in draw item DItem; Index is the
    // mark's place in its list. The spelling subsystem draws the misspelling underline.
    virtual TRVWordPainterVisibilities GetVisibility() const { return {rvwpvNormal}; }
    virtual void Draw(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* DItem, TCustomRVData* RVData, const fmx::TRectF& R,
        Integer Index) {
        (void)RVCanvas; (void)DItem; (void)RVData; (void)R; (void)Index;
    }
    Integer StartOffs;
    Integer Length;
};

// The live-spelling mark.
class TRVWordMisspellPainter : public TRVWordPainter {
public:
    using TRVWordPainter::TRVWordPainter;
    String ClassName() const override { return u"TRVWordMisspellPainter"; }
    bool IsMisspelling() const override { return true; }
    // A dotted one-pixel line in the style sheet's LiveSpellingColor under R (spelling unit).
    void Draw(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* DItem, TCustomRVData* RVData, const fmx::TRectF& R,
        Integer Index) override;
};

// The owning list of an item's marks.
class TRVWordPainterList : public TRVList {
public:
    String ClassName() const override { return u"TRVWordPainterList"; }
    TRVWordPainter* GetItem(Integer Index) const { return static_cast<TRVWordPainter*>(Get(Index)); }
};

// ---------------------------------------------------------------- positions in sub-documents

// A position inside an item's sub-documents, kept while the document changes; tables fill it.
class TRVStoreSubRVData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVStoreSubRVData"; }
    virtual std::unique_ptr<TRVStoreSubRVData> Duplicate() const { return nullptr; }
    // Negative, 0 or positive by the order of the two positions; 0 here.
    virtual Integer Compare(const TRVStoreSubRVData* StoreSub) const { (void)StoreSub; return 0; }
};

// ---------------------------------------------------------------- TRVRareString

// A string that is empty in nearly every object holding it (an item's tag and hint): one
// pointer, null while empty, with the text in a heap block of its own otherwise. Reads and
// assignments look like those of the string it holds (it converts to a const reference to it).
class TRVRareString {
public:
    TRVRareString() = default;
    TRVRareString(const TRVUnicodeString& Value) { Assign(Value); }
    TRVRareString(TRVUnicodeString&& Value) { Assign(std::move(Value)); }
    TRVRareString(const char16_t* Value) { Assign(TRVUnicodeString(Value)); }
    TRVRareString(const TRVRareString& Source) { Assign(Source.Get()); }
    TRVRareString(TRVRareString&& Source) noexcept = default;
    TRVRareString& operator=(const TRVRareString& Source) {
        if (this != &Source) Assign(Source.Get());
        return *this;
    }
    TRVRareString& operator=(TRVRareString&& Source) noexcept = default;
    TRVRareString& operator=(const TRVUnicodeString& Value) { Assign(Value); return *this; }
    TRVRareString& operator=(TRVUnicodeString&& Value) { Assign(std::move(Value)); return *this; }
    TRVRareString& operator=(const char16_t* Value) { Assign(TRVUnicodeString(Value)); return *this; }

    // The text (a shared empty string while there is none).
    const TRVUnicodeString& Get() const { return FText ? *FText : EmptyText(); }
    operator const TRVUnicodeString&() const { return Get(); }
    bool empty() const { return !FText; }
    std::size_t size() const { return FText ? FText->size() : 0; }
    void clear() { FText.reset(); }

    friend bool operator==(const TRVRareString& A, const TRVRareString& B) { return A.Get() == B.Get(); }
    friend bool operator==(const TRVRareString& A, const TRVUnicodeString& B) { return A.Get() == B; }
    friend bool operator==(const TRVRareString& A, const char16_t* B) { return A.Get() == B; }

private:
    static const TRVUnicodeString& EmptyText() {
        static const TRVUnicodeString empty;
        return empty;
    }
    template <class T>
    void Assign(T&& Value) {
        if (Value.empty()) FText.reset();
        else if (FText) *FText = std::forward<T>(Value);
        else FText = std::make_unique<TRVUnicodeString>(std::forward<T>(Value));
    }
    std::unique_ptr<TRVUnicodeString> FText;  // null exactly when the text is empty
};
inline void RVCopyTag(const TRVTag& Src, TRVRareString& Dest) { Dest = Src; }

// ---------------------------------------------------------------- TCustomRVItemInfo

class TCustomRVItemInfo : public rtl::TPersistent {
public:
    explicit TCustomRVItemInfo(TCustomRVData* ARVData);
    ~TCustomRVItemInfo() override;
    String ClassName() const override { return u"TCustomRVItemInfo"; }
    virtual TRVItemClass ItemClass() const = 0;

    // ---- fields
    TRVUnicodeString ItemText;
    Integer StyleNo = 0;
    Integer ParaNo = 0;
    TRVItemOptions ItemOptions{rvioUnicode};
    TRVItemStates ItemState;
    std::unique_ptr<TRVWordPainterList> WordPaintList;  // created on the first mark
    TRVCPInfo* Checkpoint = nullptr;              // freed by the document, not by the item
    Integer JumpID = 0;
    Integer DrawItemNo = -1;
    // Most items have neither: each takes one pointer while empty.
    TRVRareString Tag;
    TRVRareString Hint;

    // ---- option properties (the writers keep the rules between the bits)
    bool SameAsPrev() const { return ItemOptions.Contains(rvioSameAsPrev); }
    void SetSameAsPrev(bool Value);
    bool BR() const { return ItemOptions.Contains(rvioBR); }
    void SetBR(bool Value);
    bool PageBreakBefore() const { return ItemOptions.Contains(rvioPageBreakBefore); }
    void SetPageBreakBefore(bool Value);
    bool ClearLeft() const { return ItemOptions.Contains(rvioClearLeft); }
    void SetClearLeft(bool Value);
    bool ClearRight() const { return ItemOptions.Contains(rvioClearRight); }
    void SetClearRight(bool Value);

    // ---- virtual operations
    virtual bool IsColorProperty(TRVExtraItemProperty Prop) const;
    // The text style tied to a non-text item; -1 and writes ignored in the base.
    virtual Integer AssociatedTextStyleNo() const { return -1; }
    virtual void SetAssociatedTextStyleNo(Integer Value) { (void)Value; }
    virtual TCustomRVData* GetSubRVDataAt(TRVCoord X, TRVCoord Y, bool ReturnClosest) { (void)X; (void)Y; (void)ReturnClosest; return nullptr; }
    // 5 screen pixels; with a screen-and-device record, in device pixels.
    virtual TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData);
    virtual TRVGraphicFM* AsImage() { return nullptr; }
    // The item as a sequence field (TRVSeqItemInfo and its descendants answer themselves): the
    // test that registering and removing every item asks, without a run-time cast.
    virtual TRVSeqItemInfo* AsSeqItem() { return nullptr; }
    virtual void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    }
    // The item as plain text (export); empty in the base.
    virtual TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) {
        (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData; return {};
    }
    // Accepts and reads nothing in the base. P is a cursor into the zero-terminated header line.
    virtual void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
        (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData; S.clear(); ShouldEncode = false;
    }
    virtual bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed);
    virtual bool GetBoolValue(TRVItemBoolProperty Prop) const;
    virtual bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const;
    // Base: the line is an extra-property line.
    virtual bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch);
    // Writes the item's record. AParaNo is -1 when the item continues a paragraph; Name is the
    // item's text as a string field (UTF-8, CR and LF escaped), ready for the name line.
    virtual void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)AParaNo; (void)Name; (void)ForceSameAsPrev;
    }
    virtual void SaveTextSelectionW(rtl::TStream* Stream, TCustomRVData* ARVData, TRVTextSavingData* SavingData) {
        (void)Stream; (void)ARVData; (void)SavingData;
    }
    virtual void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)ALevel; (void)SavingData; (void)DocType; (void)HiddenParent;
    }
    virtual void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) {
        (void)RTFTables; (void)ListOverrideCountList; (void)ARVData;
    }
    virtual void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    }
    virtual void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    }
    virtual void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    }
    // Lets the item fill its export properties (id and name) before the application's event is
    // asked for them in an HTML save; the base leaves them empty.
    virtual void InitAdditionalHTMLProperties(TCustomRVData* ARVData, Integer ItemNo, bool UseCSS,
        TRVHTMLEncoding Encoding, TRVObjectExportProperties& Props);
    virtual TRVRawByteString GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData) {
        (void)ARVData; (void)ItemNo; (void)SavingData; return {};
    }
    virtual void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
        (void)X; (void)Y; (void)RVCanvas; (void)State; (void)dli; (void)ARVData; (void)ForMetafile; (void)NoMetafiles;
    }
    // Draws a full-width item (a break, a table) between Left and Right with its top at Top.
    // ADrawItemNo is its draw item in ARVData (a formatted document), PaintPart the part to
    // paint when only a part of a split item is painted (nil: all of it).
    virtual void PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVFMXCanvas* RVCanvas, Integer State,
        TRVStyle* AStyle, const fmx::TRectF& ClipRect, TCustomRVData* ARVData, Integer ADrawItemNo, TRVCoord ExtraX,
        TRVCoord ExtraY, TRVPaintItemPart* PaintPart, bool ForMetafile, bool NoMetafiles) {
        (void)Left; (void)Right; (void)Top; (void)RVCanvas; (void)State; (void)AStyle; (void)ClipRect; (void)ARVData;
        (void)ADrawItemNo; (void)ExtraX; (void)ExtraY; (void)PaintPart; (void)ForMetafile; (void)NoMetafiles;
    }
    // Draws the item into Bkgnd, a bitmap already sized to the item's image and filled with
    // what lies behind it (printing through a bitmap, print simulation). DItemNo is the item's
    // draw item in ARVData, Part the page part of an item split across pages (nil: the whole
    // item). False when nothing was drawn.
    virtual bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
        TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) {
        (void)Bkgnd; (void)Preview; (void)ARVData; (void)DItemNo; (void)Part; (void)ColorMode; (void)DarkMode;
        return false;
    }
    virtual Integer GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) { (void)RVStyle; (void)PixelsPerInch; return 0; }
    virtual Integer GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) { (void)RVStyle; (void)PixelsPerInch; return 0; }
    // GetImageWidth / GetImageHeight, converted to device pixels with a screen-and-device record.
    virtual Integer GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch);
    virtual Integer GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch);
    virtual TRVStyleLength GetBorderWidth() const { return 0; }
    // Lets the item adapt to the width DocWidth it is laid out in: items that size themselves
    // set their draw item's size; every item answers a horizontal shift and a descent. The
    // base: no shift, and the border width in pixels at the document's real resolution as the
    // descent.
    virtual void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
        TRVDocWidthChangeStates State);
    // The draw item of the item when a document is formatted for printing: in the base a new
    // draw item of the standard class the formatted document ARVData chooses for the item in
    // paragraph style ParaStyle (a plain draw item when ARVData is not formatted). Items that
    // can be split across pages answer their own kind.
    virtual std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
        const TRVScreenAndDevice& sad, TRVCoord MinLineWidth);
    // The item's width on printed page PageNo of PageCount (items whose printed text depends on
    // the page measure it); the base: the draw item's object width.
    virtual TRVCoord GetFinalPrintingWidth(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
        Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD);
    // Lets an item with sub-documents adapt their draw items to the page (Part: the page part of
    // a multi-page draw item, -1 for none); nothing in the base.
    virtual void AdjustSubitemsDIWidth(Integer PageNo, Integer PageCount, Integer Part, TRVDrawLineInfo* DrawItem,
        const TRVScreenAndDevice* PSaD) {
        (void)PageNo; (void)PageCount; (void)Part; (void)DrawItem; (void)PSaD;
    }
    virtual TRVStyleLength GetBorderHeight() const { return 0; }
    virtual TRVStyleLength GetPadding() const { return 0; }
    virtual void BeforeLoading(TRVLoadFormat FileFormat) { (void)FileFormat; }
    virtual void AfterLoading(TRVLoadFormat FileFormat) { (void)FileFormat; }
    virtual bool PartiallySelected() const { return false; }
    virtual bool ApplyStyleConversionToSubRVDatas(void* UserData, bool SelectedOnly, Integer ConvType) {
        (void)UserData; (void)SelectedOnly; (void)ConvType; return false;
    }
    virtual void StartExport() {}
    virtual void EndExport() {}
    // Reports rviaInserting with the item and its text to the document's ItemAction (the text may
    // be changed there).
    virtual void Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe);
    // UpdateAnimator, then rviaInserted.
    virtual void Inserted(TCustomRVData* ARVData, Integer ItemNo);
    virtual TCursor GetHypertextCursor(TRVStyle* RVStyle) const;
    virtual void ChooseSubRVData(Integer StoreState) { (void)StoreState; }
    virtual void CleanUpChosen() {}
    virtual void ResetSubCoords() {}
    virtual void UpdateAnimator(TCustomRVData* ARVData) { (void)ARVData; }
    virtual void RemoveLinkToAnimator() {}
    virtual TRVCoord GetSoftPageBreakDY(Integer Data) { return static_cast<TRVCoord>(Data); }
    virtual TRVColor GetSubDocColor() const { return 0; }
    // The formatting results that a formatted document's snapshot keeps for this item, written
    // after the item's first draw item (DrawItem): an item that has any writes -1, then its data.
    // The base has none and writes nothing.
    virtual void SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem = nullptr) {
        (void)Stream; (void)DrawItem;
    }
    // Reads what follows the -1 (which the document has consumed); false for short or damaged
    // data, and in the base, which has no formatting data (a -1 for it is a damaged snapshot).
    virtual bool LoadFormattingFromStream(rtl::TStream* Stream) { (void)Stream; return false; }

    // ---- hooks that few kinds override
    virtual TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) { (void)ARVData; return {}; }
    virtual Integer GetRVFExtraPropertyCount() const;
    virtual void SaveRVFExtraProperties(rtl::TStream* Stream);
    // The header line of a non-text item's record: kind, LineCount, the paragraph field (-1 when
    // AParaNo is negative), the options, ReadType, the tag and GetRVFHeaderTail.
    void SaveRVFHeaderLine(rtl::TStream* Stream, TCustomRVData* ARVData, Integer LineCount, Integer AParaNo,
        bool ForceSameAsPrev, Integer ReadType);
    // Copies StyleNo (only from an item of the same class), ParaNo, ItemOptions and Hint.
    void Assign(const rtl::TPersistent* Source) override;
    virtual void TransferProperties(TCustomRVItemInfo* Source, TCustomRVData* ARVData) { (void)Source; (void)ARVData; }
    virtual bool OwnsControl(const rtl::TObject* AControl) const { (void)AControl; return false; }
    virtual bool OwnsInplaceEditor(const rtl::TObject* AEditor) const { (void)AEditor; return false; }
    virtual void SaveRVFSelection(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)AParaNo;
    }
    // Reports rviaMovingToUndoList, then removes every word mark.
    virtual void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem);
    virtual void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) { (void)ItemNo; (void)ARVData; }
    virtual void Hiding(TCustomRVData* ARVData) { (void)ARVData; }
    virtual void Unhiding(TCustomRVData* ARVData) { (void)ARVData; }
    virtual void FinalizeUndoGroup() {}
    virtual void DeselectPartial() {}
    virtual bool CanDeletePartiallySelected(bool IsBackspace) { (void)IsBackspace; return false; }
    virtual void DeletePartiallySelected(bool IsBackspace) { (void)IsBackspace; }
    // Converts the associated text style through the formatted document's current conversion.
    virtual bool ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
        bool Recursive);
    virtual void BeforeUndoChangeProperty() {}
    virtual void AfterUndoChangeProperty() {}
    virtual void BuildJumps(Integer& StartJumpNo) { (void)StartJumpNo; }
    virtual void Focusing() {}
    virtual void ClearFocus() {}
    virtual void Execute(TCustomRVData* ARVData) { (void)ARVData; }
    // The sub-document at Position (first, last, next or previous after CurRVData); none in the base.
    virtual TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) {
        (void)Position; (void)CurRVData; StoreState = 0; return nullptr;
    }
    // The item's sub-documents in document order, for the walks that must reach every one of
    // them (the styles they use, the renumbering of styles, unit conversion): Index runs from 0 to
    // SubDocumentCount() - 1 (a table's cells row by row, a note's text); a place without a
    // document (a cell covered by a merged cell) answers null. None in the base.
    virtual Integer SubDocumentCount() const { return 0; }
    virtual TCustomRVData* SubDocument(Integer Index) const { (void)Index; return nullptr; }
    // Calls Fn(TCustomRVData*) with every sub-document there is, in that order.
    template <class F>
    void ForEachSubDocument(F&& Fn) const {
        const Integer count = SubDocumentCount();
        for (Integer i = 0; i < count; ++i)
            if (TCustomRVData* doc = SubDocument(i)) Fn(doc);
    }
    virtual bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) { (void)Prop; (void)Value; return false; }
    virtual bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) { (void)Prop; (void)Value; return false; }
    virtual bool SetExtraIntPropertyEx(Integer Prop, Integer Value);
    virtual bool GetExtraIntPropertyEx(Integer Prop, Integer& Value);
    virtual bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value);
    virtual bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value);
    virtual bool SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value);
    virtual bool GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value);
    virtual TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const { (void)Prop; return rvrfNormal; }
    virtual TRVReformatType GetExtraStrPropertyReformat(Integer Prop) const { (void)Prop; return rvrfNone; }
    // RVF property lines with names no item knows end here; the answer is ignored.
    virtual bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
        (void)PropName; (void)Value; return false;
    }
    virtual void ClearSoftPageBreaks() {}
    // Converts the item's lengths from OldUnits to NewUnits. The base converts its sub-documents:
    // their own lengths (a cell's) always, their items only when Recursive.
    virtual void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive);
    // Renumbering after the style lists changed (Index runs over the items that take part): the
    // base renumbers ParaNo (or the text style), then the sub-documents' items in their order.
    virtual void ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index);
    virtual void ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index);
    // Deleting unused styles: the base marks ParaNo and the associated text style as used, and
    // renumbers them after the deletion; then the same for the items of every sub-document.
    virtual void MarkStylesInUse(TRVDeleteUnusedStylesData* Data);
    virtual void UpdateStyles(TRVDeleteUnusedStylesData* Data);
    virtual void MouseLeave() {}
    // Shows the item's hint when the document's options ask for item hints; answers false.
    virtual bool MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData);
    virtual bool MouseDown(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) {
        (void)Button; (void)Shift; (void)X; (void)Y; (void)ItemNo; (void)ARVData; return false;
    }
    virtual bool MouseUp(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) {
        (void)Button; (void)Shift; (void)X; (void)Y; (void)ItemNo; (void)ARVData; return false;
    }
    virtual void KeyDown(Word Key, Integer Shift) { (void)Key; (void)Shift; }
    virtual bool EnterItem(Integer From, TRVCoord Coord) { (void)From; (void)Coord; return false; }
    virtual bool MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, Integer& TopLevelItemNo) {
        (void)GoForward; (void)TopLevelRVData; (void)TopLevelItemNo; return false;
    }
    virtual bool AdjustFocusToControl(const rtl::TObject* Control, TCustomRVData*& TopLevelRVData, Integer& TopLevelItemNo) {
        (void)Control; (void)TopLevelRVData; (void)TopLevelItemNo; return false;
    }

    // ---- non-virtual methods
    // An item of the same class with the same properties and Tag; the checkpoint on request.
    TCustomRVItemInfo* CreateCopy(TCustomRVData* ARVData, bool CopyCheckpoint) const;
    void AssignParaProperties(const TCustomRVItemInfo* Source);
    bool CanBeBorderStart() const { return !ItemOptions.Contains(rvioSameAsPrev) && !ItemOptions.Contains(rvioBR); }
    bool ParaStart(bool CountBR) const;
    Integer GetActualTextStyleNo() const;
    Integer GetActualTextStyleNo(TCustomRVData* RVData) const;
    Integer GetActualTextStyleNo(const TRVStyle* RVStyle) const;

    // ---- word marks
    void ClearLiveSpellingResult();
    void ClearWordPainters(Integer Index);
    bool AdjustWordPaintersOnInsert(Integer Index, const TRVUnicodeString& AText, Char ch, TCustomRVData* ARVData);
    bool AdjustWordPaintersOnDelete(Integer Index, Integer Count);
    bool GetMisspelling(Integer Offs, Integer& MisOffs, Integer& MisLength) const;
    void AddMisspelling(Integer StartOffs, Integer Length);
    bool IsMisspelled(Integer Index) const;
    bool ValidateMisspelledWord(const TRVUnicodeString& AItemText, const TRVUnicodeString& AWord);

    // Splits s at its first "=" and hands the value to the matching property setter.
    void ReadExtraPropertyLine(const TRVRawByteString& s, bool UTF8Strings, TRVCodePage CodePage);

private:
    void FreeEmptyWordPaintList();
};

// ---------------------------------------------------------------- text items

// A run of text in a text style (StyleNo >= 0, or MaxInt for the paragraph's default style).
class TRVTextItemInfo : public TCustomRVItemInfo {
public:
    explicit TRVTextItemInfo(TCustomRVData* ARVData) : TCustomRVItemInfo(ARVData) {}
    RV_ITEM_CLASS(TRVTextItemInfo)

    // An empty tail is accepted; "+" and a quoted string give the additional properties; any
    // remaining quoted string is the hint.
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Execute(TCustomRVData* ARVData) override;
    // The base handling, then StyleNo as a text style.
    void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
    void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;

    // Text items of this system carry no additional properties; descendants that do take part
    // in merging and RVF through these.
    virtual bool AreAllAdditionalPropertiesEqual(const TCustomRVItemInfo* Item) const { (void)Item; return true; }
    virtual TRVUnicodeString GetAdditionalPropertiesAsString() const { return {}; }
    virtual bool ReadAdditionalPropertiesFromString(const TRVUnicodeString& s) { (void)s; return true; }
};

// ---------------------------------------------------------------- checkpoints

// A named anchor attached to an item, linked in document order.
class TRVCPInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVCPInfo"; }
    TRVUnicodeString Name;
    TRVCPInfo* Next = nullptr;
    TRVCPInfo* Prev = nullptr;
    bool RaiseEvent = false;
    bool Persistent = false;
    TCustomRVItemInfo* ItemInfo = nullptr;
    Integer ItemNo = -1;
    TRVTag Tag;
    // Copies Name, RaiseEvent, Tag and Persistent (not the links, item or number). Tags are
    // strings either way; TagsArePChars is kept for the callers.
    void Assign(const TRVCPInfo* Source, bool TagsArePChars);
    TRVCPInfo* CreateCopy(bool TagsArePChars) const;
};
using TCheckpointData = TRVCPInfo*;

// ---------------------------------------------------------------- RVF routines of items

// The options number of an RVF header: RVAdjustRVFItemOptions, then the six low bits.
Integer RVGetRVFItemOptions(TRVItemOptions Options, bool ForceSameAsPrev, bool NoUnicode);
void RVAdjustRVFItemOptions(TRVItemOptions& Options, bool ForceSameAsPrev, bool NoUnicode);
// All eight bits of the number read.
TRVItemOptions RVReadRVFItemOptions(Integer Value);
void RVWriteExtraIntProperty(rtl::TStream* Stream, TRVExtraItemProperty Prop, Integer Value);
void RVWriteExtraStrProperty(rtl::TStream* Stream, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value);
void RVWriteCustomIntProperty(rtl::TStream* Stream, const TRVRawByteString& Name, Integer Value);
void RVWriteCustomStrProperty(rtl::TStream* Stream, const TRVRawByteString& Name, const TRVUnicodeString& Value);
TRVExtraItemProperty RVGetExtraIntPropertyByName(const TRVRawByteString& Name);
TRVExtraItemStrProperty RVGetExtraStrPropertyByName(const TRVRawByteString& Name);
TRVRawByteString RVGetExtraIntPropertyName(TRVExtraItemProperty Prop);
TRVRawByteString RVGetExtraStrPropertyName(TRVExtraItemStrProperty Prop);

// ---------------------------------------------------------------- item list

// The items of a document; each text is kept in its item's ItemText. The list frees nothing.
//
// Renumbering after an edit: when an edit adds or removes draw items, the first draw item of every
// later item moves by as many. ShiftDrawItemNos records that instead of writing every later item;
// an item's DrawItemNo is brought up to date when the list hands the item out (GetObject, Get),
// so an edit costs what it changes. One renumbering is pending at a time (a second one first
// brings the items between the two starts up to date); inserting or deleting entries keeps it
// right, and the operations that rearrange entries do it first. Items without a draw item
// (DrawItemNo -1, hidden ones) keep -1.
class TRVItemList : public rtl::TList {
public:
    static constexpr Integer NoShift = std::numeric_limits<Integer>::max();

    String ClassName() const override { return u"TRVItemList"; }
    void AddObject(const TRVUnicodeString& ItemText, TCustomRVItemInfo* Item);
    void InsertObject(Integer Index, const TRVUnicodeString& ItemText, TCustomRVItemInfo* Item);
    Integer IndexOfObject(const TCustomRVItemInfo* Item) const { return IndexOf(Item); }
    const TRVUnicodeString& GetItem(Integer Index) const { return GetObject(Index)->ItemText; }
    void SetItem(Integer Index, const TRVUnicodeString& Value) { GetObject(Index)->ItemText = Value; }
    TCustomRVItemInfo* GetObject(Integer Index) const { return static_cast<TCustomRVItemInfo*>(Get(Index)); }
    void SetObject(Integer Index, TCustomRVItemInfo* Item) { Put(Index, Item); }

    // The entry at Index, renumbered as a pending renumbering asks (not while a TStoredReads
    // scope is open).
    void* Get(Integer Index) const {
        if (Index >= FShiftFrom && FStoredReads == 0) ResolveShiftTo(Index);
        return rtl::TList::Get(Index);
    }
    // While one is open the list hands out its entries as stored, without bringing a pending
    // renumbering up to date: for a walk that reads no DrawItemNo (paragraph numbers, styles,
    // hidden flags) far below an edit, which would otherwise renumber everything up to there.
    class TStoredReads {
    public:
        explicit TStoredReads(const TRVItemList* List) : FList(List) { ++FList->FStoredReads; }
        ~TStoredReads() { --FList->FStoredReads; }
        TStoredReads(const TStoredReads&) = delete;
        TStoredReads& operator=(const TStoredReads&) = delete;

    private:
        const TRVItemList* FList;
    };
    void* operator[](Integer Index) const { return Get(Index); }
    void Put(Integer Index, void* Item) {
        if (Index >= FShiftFrom) ResolveShiftTo(Index);
        rtl::TList::Put(Index, Item);
    }
    Integer Add(void* Item) {
        ResolveShift();
        return rtl::TList::Add(Item);
    }
    void Insert(Integer Index, void* Item);
    void Delete(Integer Index);
    void Clear() override;

    // Adds By to the DrawItemNo of every item from Index on that has a draw item, lazily.
    void ShiftDrawItemNos(Integer Index, Integer By);
    // Does the pending renumbering now, to every item.
    void ResolveShift() const {
        if (FShiftFrom < Count()) ResolveShiftTo(Count() - 1);
    }
    Integer PendingShiftFrom() const { return FShiftFrom; }
    // The DrawItemNo of the item at Index with the pending renumbering counted, without doing
    // it (no index check): for reading one item far below an edit.
    Integer PeekDrawItemNo(Integer Index) const;

    // The operations that rearrange entries or hand out more than one: the pending renumbering
    // is done first.
    void SetCount(Integer NewCount) { ResolveShift(); rtl::TList::SetCount(NewCount); }
    void Exchange(Integer Index1, Integer Index2) { ResolveShift(); rtl::TList::Exchange(Index1, Index2); }
    void Move(Integer CurIndex, Integer NewIndex) { ResolveShift(); rtl::TList::Move(CurIndex, NewIndex); }
    void Pack(Integer From = 0) { ResolveShift(); rtl::TList::Pack(From); }
    void Sort(const rtl::TListSortCompare& Compare) { ResolveShift(); rtl::TList::Sort(Compare); }
    void** List() { ResolveShift(); return rtl::TList::List(); }
    void* Extract(void* Item) { ResolveShift(); return rtl::TList::Extract(Item); }
    Integer Remove(void* Item) { ResolveShift(); return rtl::TList::Remove(Item); }
    void* First() const { return Count() > 0 ? Get(0) : nullptr; }
    void* Last() const { return Count() > 0 ? Get(Count() - 1) : nullptr; }

private:
    // From item FShiftFrom on (NoShift: none), DrawItemNo + FShiftBy where it is not -1.
    mutable Integer FShiftFrom = NoShift;
    mutable Integer FShiftBy = 0;
    mutable int FStoredReads = 0;
    void ResolveShiftTo(Integer Index) const;
    void TrimShift() const;
};

// ---------------------------------------------------------------- item factory

// One registration.
class TRodoVudaItemTypeInfo : public rtl::TObject {
public:
    TRodoVudaItemTypeInfo(Integer AStyleNo, TRVItemClass AItemClass) : StyleNo(AStyleNo), ItemClass(AItemClass) {}
    String ClassName() const override { return u"TRodoVudaItemTypeInfo"; }
    Integer StyleNo;
    TRVItemClass ItemClass;
};

// Turns a style number into a new item. The class fields are public so that a program can put
// its own descendants in place of the built-in kinds. A kind whose class is not set (its unit is
// not part of the program) gives no item.
class TRVItemFactory : public rtl::TObject {
public:
    TRVItemFactory();
    ~TRVItemFactory() override;
    String ClassName() const override { return u"TRVItemFactory"; }

    TCustomRVItemInfo* CreateItem(Integer StyleNo, TCustomRVData* ARVData) const;
    // Raises ERodoVudaError for StyleNo -9 and above and for a number taken by another class.
    void RegisterItemClass(Integer StyleNo, TRVItemClass ItemClass);
    void UnregisterItemClass(TRVItemClass ItemClass);
    void RegisterTableClass(Integer StyleNo, TRVItemClass ItemClass);
    void UnregisterTableClass(TRVItemClass ItemClass);
    Integer RegisteredCount() const { return FItemClassesList ? FItemClassesList->Count() : 0; }

    TRVItemClass TextItemClass = nullptr;
    TRVItemClass GraphicItemClass = nullptr;
    TRVItemClass HotGraphicItemClass = nullptr;
    TRVItemClass ControlItemClass = nullptr;
    TRVItemClass TabItemClass = nullptr;
    TRVItemClass BulletItemClass = nullptr;
    TRVItemClass HotspotItemClass = nullptr;
    TRVItemClass BreakItemClass = nullptr;
    TRVItemClass MarkerItemClass = nullptr;
    TRVItemClass TableItemClass = nullptr;
    Integer TableStyleNo = 0;

private:
    std::unique_ptr<TRVList> FItemClassesList;
};

// Built-in classes of the kinds defined by other units; each such unit sets its entry at
// start-up (before the factory is first created) and the factory's constructor copies them.
struct TRVBuiltInItemClasses {
    TRVItemClass Graphic = nullptr, HotGraphic = nullptr, Control = nullptr, Tab = nullptr, Bullet = nullptr,
                 Hotspot = nullptr, Break = nullptr, Marker = nullptr;
};
TRVBuiltInItemClasses& RVBuiltInItemClasses();

TRVItemFactory* RVGetItemFactory();
// The factory, or null when it was never created (for shutdown).
TRVItemFactory* RVGetExistingItemFactory();
void RVRegisterItemClass(Integer StyleNo, TRVItemClass ItemClass);
void RVUnregisterItemClass(TRVItemClass ItemClass);
TCustomRVItemInfo* RVCreateItem(Integer StyleNo, TCustomRVData* ARVData);
// Unit shutdown: frees the factory.
void fmxRVItemFinalization();

inline constexpr std::string_view RVErrRegisterItemType =
    "Can't register TRodoVuda item type - this StyleNo is already registered";
