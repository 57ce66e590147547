// The RTF reader: a byte-by-byte parser of RTF documents that reports what it reads through the
// events of the common reader base (text runs, pictures, objects, fields, notes, tables, headers
// and footers) and keeps the document's font table, colour table, style sheet and lists.
//
// This header also exposes the reader's constant data for tests: the control-word table, the
// highlight palette and the two 8-bit conversion tables for PC-437 and Macintosh fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVTypes.h"
#include "document/fmxRVRTFErr.h"
#include "document/fmxRVRTFProps.h"
#include "rtl/Classes.h"

// ---------------------------------------------------------------- the control-word table

enum TRVRTFKeywordType { rtf_kwd_Char, rtf_kwd_WideChar, rtf_kwd_Dest, rtf_kwd_Prop, rtf_kwd_Spec };
enum TRVRTFKeywordAffect { rtf_af_None, rtf_af_CharProp, rtf_af_ParaProp, rtf_af_BothProp };

// Destination codes of the destination words (what a word enters, before the general rules).
enum TRVRTFDestCode {
    idestAuthor, idestBkmkStart, idestBupTim, idestColorTbl, idestComment, idestCreaTim,
    idestDocComm, idestField, idestFldInst, idestFldRslt, idestFontTbl, idestFooter, idestFooterF,
    idestFooterL, idestFooterR, idestFootnote, idestFtnCn, idestFtnSep, idestFtnSepC, idestHeader,
    idestHeaderF, idestHeaderL, idestHeaderR, idestHTMLTag, idestInfo, idestKeywords,
    idestLevelNumbers, idestLevelText, idestLFOLevel, idestList, idestListLevel, idestListName,
    idestListOverride, idestListOverrideTable, idestListTable, idestListText, idestNestTableProps,
    idestNoNestTables, idestNonShpPict, idestObjData, idestObject, idestOperator, idestPict,
    idestPN, idestPNText, idestPNTxtA, idestPNTxtB, idestPrintTim, idestPrivate1, idestResult,
    idestRevTim, idestRXE, idestShpPict, idestStyleSheet, idestSubject, idestTC, idestTitle,
    idestUD, idestUpr,
    // drawing shapes and old-style drawing objects
    idestShp, idestShpInst, idestShpRslt, idestShpTxt, idestShpGrp, idestSP, idestSN, idestSV, idestDo,
    idestCount
};

// Property codes of the property words. Words that share a code differ by their table value.
enum TRVRTFPropCode {
    // character properties
    ipropProtect, ipropBold, ipropItalic, ipropStrike, ipropUnderline, ipropUnderlineType,
    ipropUnderlineColor, ipropCharBiDi, ipropCharScaleX, ipropCharSpacing, ipropSScript, ipropUp,
    ipropDown, ipropAllCaps, ipropSmallCaps, ipropCharSpacingQuarter, ipropFontSize, ipropColor, ipropCharBackColor, ipropHighlight,
    ipropLanguage, ipropDefLanguage, ipropFontNum, ipropAssocFont, ipropAssocFontSize, ipropAssocBold,
    ipropAssocItalic, ipropDefFont, ipropHidden, ipropDeleted,
    ipropPlain, ipropCharStyle, ipropUnicode, ipropUnicodeSkip,
    // paragraph properties
    ipropLineSpacing, ipropLineSpacingMulti, ipropPageBreakBefore, ipropLeftIndent,
    ipropRightIndent, ipropFirstIndent, ipropSpaceBefore, ipropSpaceAfter, ipropAlignment,
    ipropParaBiDi, ipropKeep, ipropKeepNext, ipropWidowOrphan, ipropOutlineLevel, ipropParaColor,
    ipropParaForeColor, ipropParaShading, ipropTabPos, ipropTabAlign, ipropTabLeader,
    ipropListTab, ipropPard, ipropParaStyle, ipropListOverride, ipropListLevel, ipropContextualSpace,
    ipropSpaceBeforeAuto, ipropSpaceAfterAuto,
    // borders
    ipropParaBorderSide, ipropCharBorder, ipropRowBorderSide, ipropOtherBorder,
    ipropCellBorderSide, ipropBorderType, ipropBorderWidth, ipropBorderColor, ipropBorderSpace,
    // font table, document code page
    ipropFontFamily, ipropFontCharset, ipropAnsiCodePage,
    // style-sheet entries
    ipropSectStyle, ipropTableStyle, ipropStyleBasedOn, ipropStyleLink, ipropStyleNext,
    ipropStyleAdditive, ipropStyleHidden, ipropStyleQFormat,
    // section and document
    ipropSectd, ipropColumns, ipropPageNumX, ipropPageNumY, ipropHeaderY, ipropFooterY,
    ipropTitlePage, ipropSectBreak, ipropPageNumType, ipropPaperWidth, ipropPaperHeight,
    ipropMarginL, ipropMarginR, ipropMarginT, ipropMarginB, ipropPageNumStart, ipropFacingPages,
    ipropMirrorMargins, ipropLandscape, ipropViewScale, ipropViewZoomKind, ipropWidowCtrl,
    ipropPage, ipropSpltPgPar, ipropSectPaperWidth, ipropSectPaperHeight, ipropSectMarginL, ipropSectMarginR,
    ipropSectMarginT, ipropSectMarginB, ipropHtmlAutoSpacing,
    // notes
    ipropFtnAlt, ipropChFtn, ipropFtnRestart, ipropFtnNumbering, ipropEndnoteNumbering,
    // tables
    ipropTrowd, ipropInTable, ipropItap, ipropRowEnd, ipropCellEnd, ipropLastRow, ipropRowAlign, ipropRowRtl,
    ipropRowGapH, ipropRowLeft, ipropRowHeight, ipropRowHeader, ipropRowKeep, ipropRowAutoFit,
    ipropRowBestWidth, ipropRowWidthType, ipropRowPaddL, ipropRowPaddT, ipropRowPaddR,
    ipropRowPaddB, ipropRowPaddFL, ipropRowPaddFT, ipropRowPaddFR, ipropRowPaddFB, ipropRowSpcL,
    ipropRowSpcT, ipropRowSpcR, ipropRowSpcB, ipropRowSpcFL, ipropRowSpcFT, ipropRowSpcFR,
    ipropRowSpcFB, ipropCellPaddL, ipropCellPaddT,
    ipropCellPaddR, ipropCellPaddB, ipropCellPaddFL, ipropCellPaddFT, ipropCellPaddFR, ipropCellPaddFB, ipropCellX, ipropCellVMerge, ipropCellHMerge, ipropCellTextFlow,
    ipropCellBestWidth, ipropCellWidthType, ipropCellColor, ipropCellColorRaw, ipropCellForeColor,
    ipropCellShading, ipropCellVAlign, ipropNoTableEv, ipropRVCellBestWidth,
    ipropRVCellBestHeight, ipropRVTableBestWidth, ipropRVCellBestWidthTw,
    ipropRVCellBestHeightTw, ipropRVTableBestWidthTw,
    // HTML in RTF, attachments
    ipropFromHTML, ipropFromText, ipropHTMLRTF, ipropObjAttPH,
    // colour table
    ipropRed, ipropGreen, ipropBlue,
    // pictures
    ipropPicW, ipropPicH, ipropPicWGoal, ipropPicHGoal, ipropPicScaleX, ipropPicScaleY,
    ipropWBMWidthBytes, ipropWBMBitsPixel, ipropWBMPlanes, ipropEmfBlip, ipropPngBlip,
    ipropJpegBlip, ipropMacPict, ipropPmMetafile, ipropDIBitmap, ipropWBitmap, ipropWMetafile,
    ipropPicBmp,
    // objects
    ipropObjEmb, ipropObjLink, ipropObjAutLink, ipropObjSub, ipropObjPub, ipropObjICEmb,
    ipropObjHTML, ipropObjOCX, ipropObjW, ipropObjH,
    // legacy paragraph numbering
    ipropPNSecLvl, ipropPnLevel, ipropPnHang, ipropPnType, ipropPnBold, ipropPnItalic,
    ipropPnStrike, ipropPnUnderline, ipropPnColor, ipropPnFont, ipropPnFontSize, ipropPnIndent,
    ipropPnSpace, ipropPnAlign, ipropPnStart,
    // lists and list overrides
    ipropListId, ipropListSimple, ipropLevelStartAt, ipropLevelNfc, ipropLevelJc, ipropLevelOld,
    ipropLevelIndent, ipropLevelSpace, ipropLevelFollow, ipropLevelLegal, ipropLevelNoRestart,
    ipropLOCount, ipropLOFormat, ipropLOStartAt,
    // drawing shapes: the rectangle and the horizontal reference of \shpbx...
    ipropShpLeft, ipropShpTop, ipropShpRight, ipropShpBottom, ipropShpRelH,
    ipropCount
};

// Special codes.
enum TRVRTFSpecCode { ipfnBin, ipfnHex, ipfnSkipDest };

// One control word: its keyword (without the backslash), the value used without a parameter
// (or always, when UseDef), its kind, its code (character, fallback byte, destination,
// property or special code) and which properties it changes.
struct TRVRTFsymbol {
    std::string_view Keyword;
    int64_t DefValue;
    bool UseDef;
    TRVRTFKeywordType Kwd;
    Integer Idx;
    TRVRTFKeywordAffect AffectTo;
};

inline constexpr Integer RVRTFSymbolCount = 468;

// Sorts the table by keyword (byte order) and indexes it by keyword the first time it is
// called; safe from any thread.
void RVPrepareRTFSymbols();
// The sorted table (prepared on first use).
const TRVRTFsymbol* RVGetRTFSymbols();
// Index of the keyword in the sorted table, or -1.
Integer RVFindRTFKeyword(std::string_view Keyword);

// ---------------------------------------------------------------- colours and code pages

// The fixed colour of \highlightN (1..16); 0 for any other index.
TRVColor RVGetHighlightColor(Integer Index);
// Windows-1252 bytes for bytes 0x80..0xFF of PC-437 and Macintosh fonts (charsets 254 and 77).
extern const Byte RVConvertPC437ToAnsiA[128];
extern const Byte RVConvertMacToAnsiA[128];
// Text converted in place through one of the tables above (bytes below 0x80 are kept).
void RVConvertAnsiByTable(TRVAnsiString& S, const Byte (&Table)[128]);

// ---------------------------------------------------------------- the reader


enum TRVRTFHighlightConvert { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };
enum TRVRTFEncapsulationType { rtf_enc_None, rtf_enc_HTML };

class TRVRTFReader : public TCustomRVMSWordReader {
public:
    // Groups may nest this deep; one more "{" ends the read with rtf_ec_StackOverflow.
    static constexpr Integer MaxGroupDepth = 10000;
    // Letters of a control word beyond this count are read and dropped.
    static constexpr Integer MaxKeywordLength = 32;
    // Every group copies the current state, so the parts of it that a file can grow are bounded:
    // tabs of a paragraph and cells of a row definition beyond these counts are dropped, and
    // table levels beyond MaxTableNesting count as that level.
    static constexpr Integer MaxTabs = 256;
    static constexpr Integer MaxCells = 256;
    static constexpr Integer MaxTableNesting = 64;
    // The saved copies of the state together stay below this size; a "{" beyond it ends the
    // read with rtf_ec_StackOverflow, as a state that cannot be made.
    static constexpr Int64 MaxSavedStateBytes = Int64(256) * 1024 * 1024;
    // Style-sheet entries and fonts beyond these counts are not added.
    static constexpr Integer MaxStyles = 32768;
    static constexpr Integer MaxFonts = 32768;

    // Field codes of hyperlinks (HYPERLINK, REF, PAGEREF) and merge fields (MERGEFIELD).
    static bool IsHyperlinkField(const String& FieldCode);
    static bool IsMergeField(const String& FieldCode);

    explicit TRVRTFReader(rtl::TComponent* AOwner = nullptr);
    ~TRVRTFReader() override;
    String ClassName() const override { return u"TRVRTFReader"; }

    TRVRTFCharProperties* CurCharProps() override;
    TRVRTFParaProperties* CurParaProps() override;
    TRVRTFRowProperties* CurRowProps() override;
    TRVRTFSectionProperties* CurSectProps() override;

    void Clear() override;
    bool ReadFromStream(rtl::TStream* AStream) override;
    bool ReadFromFile(const String& AFileName) override;

    bool IsMarkerValid(const TRVRTFMarkerProperties* Marker) override;
    String GetMarkerFontName(const TRVRTFMarkerProperties* Marker) override;
    Byte GetMarkerCharset(const TRVRTFMarkerProperties* Marker) override;
    // The document's default font (\deff).
    void GetDefaultMarkerFont(String& FontName, Byte& Charset) override;
    void GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName,
                              Byte& Charset) override;

    bool IsCurHypertext() override;
    bool GetCurHypertextFieldCode(String& S) override;
    bool GetCurMergeFieldCode(String& S) override;
    String GetCurFieldCode() override;

    bool ProcessIncludePictureField(TRVRTFPosition& Position) override;
    bool ProcessSymbolField(TRVRTFPosition& Position) override;
    bool ProcessSeqField(TRVRTFPosition& Position) override;
    bool ProcessPageField(TRVRTFPosition& Position) override;
    bool ProcessDocPropertyPagesField(TRVRTFPosition& Position) override;
    bool ProcessCustomField(TRVRTFPosition& Position) override;

    // The code page of text in the current font (see the code-page rules in the .cpp).
    TRVCodePage GetCurrentCodePage();
    TRVUnicodeString AnsiToUnicode(const TRVAnsiString& S, TRVCodePage ACodePage);
    TRVAnsiString UnicodeToAnsi(const TRVUnicodeString& S);

    // Index of a keyword in the control-word table, or -1.
    static Integer FindKeyword(std::string_view Keyword) { return RVFindRTFKeyword(Keyword); }

    // The document's tables (available during and after a read).
    TRVRTFFontList* FontTable() { return FFontTable.get(); }
    TRVRTFColorList* ColorTable() { return FColorTable.get(); }
    TRVRTFReaderState* RTFState() { return FRTFState.get(); }

    TRVRTFErrorCode ErrorCode() const { return FErrorCode; }
    TRVCodePage CodePage() const { return FCodePage; }
    TRVCodePage DefCodePage() const { return FDefCodePage; }
    void SetDefCodePage(TRVCodePage Value) { FDefCodePage = Value; }
    TRVCodePage DefCharsetCodePage() const { return FDefCharsetCodePage; }
    void SetDefCharsetCodePage(TRVCodePage Value) { FDefCharsetCodePage = Value; }
    TRVRTFHighlightConvert ConvertHighlight() const { return FConvertHighlight; }
    void SetConvertHighlight(TRVRTFHighlightConvert Value) { FConvertHighlight = Value; }
    bool ExtractMetafileBitmaps() const { return FExtractMetafileBitmaps; }
    void SetExtractMetafileBitmaps(bool Value) { FExtractMetafileBitmaps = Value; }
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
    bool ProcessFinalPar() const { return FProcessFinalPar; }
    void SetProcessFinalPar(bool Value) { FProcessFinalPar = Value; }
    TRVRTFEncapsulationType EncapsulationType() const { return FEncapsulationType; }
    void SetEncapsulationType(TRVRTFEncapsulationType Value) { FEncapsulationType = Value; }
    // The table level already announced to the builder.
    Integer CurrentNestingLevel() const { return FCurrentNestingLevel; }

    TRVRTFNewTextEvent OnNewText;
    TRVRTFTranslateKeywordEvent OnTranslateKeyword;
    TRVRTFAttachmentPositionEvent OnAttachmentPosition;

private:
    // ---- input
    bool GetChar(Byte& C);
    Byte GetCharOrFail();
    void UngetChar() { FUseLastChar = true; }
    bool IsEndOfInput();
    Int64 BytesRemaining();
    bool FillBuffer();
    void CheckProgress();
    // Makes up to N unread bytes available in the input buffer (fewer at the end of the input);
    // answers how many are.
    Integer EnsureLookahead(Integer N);
    // Whether the \listtext group being entered holds a paragraph end: then its content is a
    // paragraph of document text (as some programs write list paragraphs), not a marker text.
    bool ListTextHoldsParagraph();

    // ---- parser
    TRVRTFErrorCode ParseRTF();
    void ReadTextRun();
    TRVRTFErrorCode PushRTFState();
    static Int64 EstimatedStateBytes(TRVRTFReaderState* State);
    TRVRTFErrorCode PopRTFState();
    TRVRTFErrorCode ParseRTFKeyword();
    TRVRTFErrorCode ParseSpecialKeyword(Integer Index);
    TRVRTFErrorCode TranslateKeyword(const TRVAnsiString& Keyword, Integer Param, bool fParam);
    TRVRTFErrorCode ChangeDest(Integer DestCode, Integer Value);
    TRVRTFErrorCode ChangeListDest(Integer DestCode);
    TRVRTFErrorCode EnterHeaderFooter(TRVRTFHeaderFooterType Kind);
    TRVRTFErrorCode EnterFootnote();
    TRVRTFErrorCode ApplyPropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode ApplyStyleSheetEntryProp(Integer PropCode, Integer Value, bool& Done);
    TRVRTFErrorCode ParseSpecialProperty(Integer PropCode);
    TRVRTFErrorCode ApplyFontNumber(Integer Number);
    void TakeStyleComplexScriptFont(Integer StyleIndex);
    void ApplyBorderType(Integer Value);
    void ApplyBorderValue(Integer PropCode, Integer Value);
    void ApplyTab(Integer PropCode, Integer Value);
    TRVColor ColorOf(Integer Index, bool& Found) const;
    TRVRTFErrorCode EndGroupAction(TRTFrds Dest, TRVRTFReaderState* Outer);
    TRVRTFErrorCode ParseChar(Byte C);
    TRVRTFErrorCode ParseCharW(Char C);
    TRVRTFErrorCode ParseUnicodeChar(Integer Value);

    // ---- collected text (names, information, field instructions)
    TRVUnicodeString TakeTmpString(TRVCodePage ACodePage);
    void ClearTmpString();
    void AddTmpChar(Char C, TRVCodePage ACodePage);
    void FlushFieldCode();
    void AppendFontName(const TRVUnicodeString& S);
    void AppendCollectedText(TRTFrds rds, const TRVUnicodeString& S);
    TRVRTFErrorCode AppendNumberingText(const TRVUnicodeString& S);
    static bool IsNumberingTextDest(TRTFrds rds);
    void FlushNumberingText();

    // ---- text output
    TRVRTFErrorCode PrintChar(Byte C, bool AllowClose, bool UpdateNesting);
    TRVRTFErrorCode Flush(bool AllowClose, bool UpdateNesting);
    TRVRTFErrorCode FlushText(TRVRTFPosition& NewPos);
    TRVRTFErrorCode DoNewText(TRVRTFPosition Pos, TRVRTFPosition& NewPos);
    void DoUpdateMarker();
    void SetHidden(bool Value);
    TRVRTFErrorCode DoPageBreak();

    // ---- look-ups by number (constant time)
    TRVRTFStyleSheet* RVRTFStyleSheet() const;
    Integer FontIndexOf(Integer Number, Integer DefaultNumber) const;
    void NoteStyleEntryNumber(Integer Index, Integer OldNumber, Integer NewNumber);
    Integer StyleEntryOf(Integer Number) const;
    Integer ListOverrideOf(Integer Number) const;

    // ---- tables
    bool DoTable(TRVRTFTableEventKind WhatHappens, bool ForRootTable);
    void UpdateTableNesting(bool AllowClose);
    void ForceEndTables();
    void EndTables();
    TRVRTFErrorCode ApplyTablePropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode DoCellEnd(bool ForRootTable);
    TRVRTFErrorCode DoRowEnd(bool ForRootTable);

    // ---- pictures, objects
    TRVRTFErrorCode ApplyPictPropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode ApplyObjPropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode ParsePictureChar(Byte C, bool Binary);
    TRVRTFErrorCode ParseObjDataChar(Byte C, bool Binary);
    TRVRTFErrorCode EndPicture(bool InShape);
    TRVRTFErrorCode InsertObject();
    void EndObjectGroup();

    // ---- drawing shapes
    TRVRTFErrorCode ChangeShapeDest(Integer DestCode);
    void ApplyShapeProperty(const String& Name, const TRVUnicodeString& Value);
    void ApplyShapeToPicture(TRVRTFPicture* Picture);
    TRVRTFPictureAlign ShapeAlignment();
    bool ShapeColumn(Int64& ColumnLeft, Int64& ColumnRight, Int64& MarginLeft);
    void EndShape();

    // ---- numbering and lists
    TRVRTFErrorCode ApplyPNPropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode ApplyListPropChange(Integer PropCode, Integer Value);
    TRVRTFErrorCode ApplyListLevelPropChange(Integer PropCode, Integer Value);
    TRVRTFListLevel97* CurrentListLevel();

    // ---- fields
    TRVRTFReaderState* FindHypertextState();
    TRVRTFReaderState* FindMergeFieldState();
    TRVRTFErrorCode EndField(TRVRTFReaderState* Outer);

    // ---- input state
    rtl::TStream* FStream = nullptr;
    Int64 FStreamInitialPosition = 0;
    Int64 FStreamSize = 0;
    std::vector<Byte> FInputString;
    Integer FInputStringIndex = 0;   // 0-based index of the next buffered byte
    Integer FInputStringLength = 0;  // bytes in the buffer
    Byte FLastChar = 0;
    bool FUseLastChar = false;
    // Bytes of the input consumed before the buffer's first byte, and how far \listtext groups
    // have been looked into (each byte is looked at once at most).
    Int64 FBufferStartOffset = 0;
    Int64 FListTextScanEnd = 0;
    bool FCallProgress = false;
    Integer FProgress = 0;
    Integer FProgressCounter = 0;

    // ---- pending text
    TRVAnsiString FText;
    TRVUnicodeString FTextW;
    TRVRTFPosition FPosition = rtf_ts_NewPara;
    bool FForceEvenEmptyNewLine = false;
    bool FAfterTableRow = false;

    // ---- document tables and state
    std::unique_ptr<TRVRTFFontList> FFontTable;
    std::unique_ptr<TRVRTFColorList> FColorTable;
    TRVAnsiString FTmpString;     // collected bytes not yet decoded
    TRVUnicodeString FTmpStringW;  // collected text already decoded
    TRVUnicodeString FFieldResultText;
    std::unique_ptr<TRVRTFReaderState> FRTFState;
    std::vector<std::unique_ptr<TRVRTFReaderState>> FSaveList;
    std::vector<std::unique_ptr<TRVRTFReaderState>> FFreeStates;  // reused by PushRTFState
    // Per saved state: the index of the innermost saved state (itself or outside it) that is not
    // in \upr, and of the innermost with a hyperlink and a merge-field code; -1 for none.
    struct TSavedInfo {
        Integer NonUpr, Hyperlink, MergeField;
        Int64 Bytes;  // estimated size of the saved copy
    };
    std::vector<TSavedInfo> FSaveInfo;
    Int64 FSavedBytes = 0;
    std::unique_ptr<TRVRTFPicture> FPicture;
    std::unique_ptr<TRVRTFObject> FObject;
    std::unique_ptr<TRVRTFMarkerProperties> FMarkerProps;
    std::unordered_map<Integer, Integer> FFontIndexByNumber;           // first font with a number
    std::unordered_map<Integer, std::vector<Integer>> FStyleIndexByNumber;  // entries by number, ascending
    bool FStylesHaveCSFont = false;  // a style of the style sheet gives a complex-script font or size
    std::unordered_map<Integer, Integer> FListById;                     // first list with an id
    std::unordered_map<Integer, Integer> FListOverrideByNumber;         // first override with a number

    TRVCodePage FDefCodePage = 0;
    TRVCodePage FCodePage = 0;
    TRVCodePage FFieldCodePage = 0;
    TRVCodePage FDefCharsetCodePage = 0;
    bool FSpltPgPar = false;
    Integer FSkipNext = 0;
    Integer FCurrentNestingLevel = 0;
    // The cells ended so far in the current row of the outermost table (\cell, not \nestcell):
    // the index of the cell being read there.
    Integer FRootCellIndex = 0;
    TRVRTFHighlightConvert FConvertHighlight = rtf_hl_FixedColors;
    Integer FCurPNSecLvl = 0;
    bool FShpPictInserted = false;
    bool FObjectInserted = false;
    // The group of the embedded object being read (0: none) and whether its \result was read.
    Integer FObjectGroup = 0;
    bool FObjectResultRead = false;
    // The drawing shape being read (\shp), from its group (FShapeGroup) to that group's end:
    // its rectangle in twips, its horizontal reference (\shpbx...: 0 margin, 1 page, 2 column;
    // "posrelh" as well, 3 character; -1 not given) and alignment ("posh": 0 absolute, 1 left,
    // 2 centre, 3 right, 4 inside, 5 outside), its wrapping distances (EMU: left, top, right,
    // bottom), its description, the name of the property being read, and whether its picture
    // property held a picture and that picture went into the document.
    struct TShape {
        Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
        Integer RelH = -1, PosRelH = -1, PosH = 0;
        Integer WrapDistEMU[4] = {0, 0, 0, 0};
        String Description;
        String PropName;
        bool HasPicture = false;
        bool PictureInserted = false;
    };
    bool FInShape = false;
    Integer FShapeGroup = 0;
    TShape FShape;
    bool FExtractMetafileBitmaps = true;
    Integer FPixelsPerInch = 0;
    bool FProcessFinalPar = false;
    TRVRTFErrorCode FErrorCode = rtf_ec_OK;
    TRVRTFErrorCode FPendingError = rtf_ec_OK;  // a failure inside a field processor
    TRVRTFEncapsulationType FEncapsulationType = rtf_enc_None;
    bool FHTMLDeEncapsulation = false;
    bool FHFRead[6] = {};
    // Where the main text stood when a header or footer began: it goes on there afterwards (the
    // header's last paragraph, which needs no \par, does not continue into the body).
    TRVRTFPosition FPositionBeforeHF = rtf_ts_NewPara;

    Integer FGroup = 0;      // group depth
    Integer FBin = 0;        // binary bytes still to come
    Integer FParam = 0;      // parameter of the control word being handled
    Integer FHexValue = 0;   // the first digit of a \'hh escape
    Integer FHexDigits = 0;  // digits of the escape read so far
    Byte FPicHexVal = 0;
    bool FPicHexStrt = true;
    bool FSkipDestIfUnk = false;
};
