// The DOCX reader: TRVDocXReader opens a DOCX package (a ZIP archive of WordprocessingML parts),
// finds its parts through the package relationships, reads them in a fixed order, and reports
// what the main document, its notes, headers and footers contain through the reader events of
// TCustomRVMSWordReader, the same events the RTF reader raises. The import builder turns those
// events into a document; the reader itself never creates document items.
//
// Parts are extracted one at a time, parsed and freed as soon as they are read (only the two
// notes parts stay parsed for the whole read, because notes are read where the body refers to
// them). Only the main document decides the result: a missing or damaged optional part (styles,
// theme, settings, notes, a header) is skipped and reading goes on.
//
// Formatting is resolved in layers: record defaults, the document defaults of the styles part,
// the based-on chain of the paragraph style (or the style named "Normal"), the character style
// chain of a run, then direct formatting. Theme fonts and theme colours (through the settings'
// colour scheme mapping) are resolved while the properties are read.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "import_word/fmxRVDocXReadFuncs.h"
#include "document/fmxRVRTFErr.h"
#include "document/fmxRVRTFProps.h"
#include "import_word/fmxRVXmlDoc.h"
#include "foundation/fmxRVZip.h"

// The section record of DOCX: the package paths of the header and footer parts, one per kind.
class TRVOOXMLSectionProperties : public TRVRTFSectionProperties {
public:
    String ClassName() const override { return u"TRVOOXMLSectionProperties"; }
    // The inherited reset, then every header/footer path empty.
    void ResetAll();

    std::array<TRVUnicodeString, rtf_hf_FooterF + 1> HeaderFooters;
};

// The path of the relationships part of a part: "_rels/" inserted after a leading "word/",
// ".rels" appended ("word/document.xml" gives "word/_rels/document.xml.rels").
TRVAnsiString RVGetPartRelationsPath(const TRVAnsiString& PartPath);
// A part name with "." and ".." path segments resolved ("word/../media/a.png" gives
// "media/a.png"); a ".." at the top is dropped.
TRVAnsiString RVNormalizeOOXMLPartName(const TRVAnsiString& Name);
// Note numbering formats: "decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman";
// Default for anything else.
TRVRTFSeqType RVParseOOXMLNoteNumbering(const TRVUnicodeString& S, TRVRTFSeqType Default);

// A converter of m:oMath / m:oMathPara elements into document items: given the node, the
// importer's document, the doubled font size and the colour of the paragraph's text. Nothing in
// the program installs one; without it equations are skipped.
using TRVDocXMathConverter =
    std::function<rtl::TObject*(const TRVXMLNode& Node, rtl::TObject* RVData, Integer SizeDouble, TRVColor Color)>;
extern TRVDocXMathConverter RVDocXMathConverter;

class TRVDocXReader : public TCustomRVMSWordReader {
public:
    // Notes inside notes nest at most this many levels deep (the depth of sub-documents in a
    // document); a deeper reference is reported without its content.
    static constexpr Integer MaxNoteNesting = 64;

    explicit TRVDocXReader(rtl::TComponent* AOwner = nullptr);
    ~TRVDocXReader() override;
    String ClassName() const override { return u"TRVDocXReader"; }

    TRVRTFCharProperties* CurCharProps() override { return FCurCharProperties.get(); }
    TRVRTFParaProperties* CurParaProps() override { return FCurParaProperties.get(); }
    TRVRTFRowProperties* CurRowProps() override;
    TRVRTFSectionProperties* CurSectProps() override { return FCurSectProperties.get(); }
    std::unique_ptr<TCustomRVRTFStyleSheet> CreateStyleSheet() override;
    // Field processors, tried in this order on the innermost field of the field stack. Linked
    // pictures are loaded where their VML shape is read, so INCLUDEPICTURE is never handled here.
    bool ProcessIncludePictureField(TRVRTFPosition&) override { return false; }
    // SYMBOL: one character (a code point with \u, else a byte of the system code page) in the
    // field's font and size.
    bool ProcessSymbolField(TRVRTFPosition& Position) override;
    bool ProcessSeqField(TRVRTFPosition& Position) override;
    // PAGE and NUMPAGES.
    bool ProcessPageField(TRVRTFPosition& Position) override;
    bool ProcessDocPropertyPagesField(TRVRTFPosition& Position) override;
    // Asks OnField: skip the result (handled), read it as content, or collect it as text.
    bool ProcessCustomField(TRVRTFPosition& Position) override;
    void Clear() override;
    // Reads the package that starts at the stream's position; true exactly when ErrorCode is
    // rvdocxreOK.
    bool ReadFromStream(rtl::TStream* AStream) override;
    // rvdocxreFileOpenError when the file cannot be opened.
    bool ReadFromFile(const String& AFileName) override;
    String GetMarkerFontName(const TRVRTFMarkerProperties* Marker) override;
    Byte GetMarkerCharset(const TRVRTFMarkerProperties*) override { return 0; }
    // The font of the Normal style (the document defaults without one).
    void GetDefaultMarkerFont(String& FontName, Byte& Charset) override;
    // The base answer; when it is empty, the first of the ASCII, HANSI, EastAsia and CS names;
    // "Times New Roman" when the record names no font at all.
    void GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName, Byte& Charset) override;
    // Some open field is a HYPERLINK, REF or PAGEREF field.
    bool IsCurHypertext() override;
    // The innermost such field's code, trimmed.
    bool GetCurHypertextFieldCode(String& S) override;
    // The innermost MERGEFIELD's code as written.
    bool GetCurMergeFieldCode(String& S) override;
    // The innermost open field's code; empty when no field is open.
    String GetCurFieldCode() override;

    // Field states on the field stack.
    enum : Integer {
        fsIncludePicture = 0,  // a linked picture being loaded
        fsResultAsContent = 1, // simple field, hyperlink: the result is ordinary content
        fsInstruction = 2,     // complex field between begin and separate: instruction gathered
        fsHandled = 3,         // a processor handled it: the result is skipped
        fsResultShown = 4,     // the result is shown (or collected)
        fsSkipped = 5          // begun inside a skipped result
    };
    // The state of the innermost field; 0 when none is open.
    Integer GetCurFieldState() const;
    Integer FieldCount() const { return FFields->Count(); }
    // "HYPERLINK", the quoted target, \l and the quoted bookmark, \o and the quoted tooltip; empty
    // when target and bookmark are both empty.
    static String MakeHyperlinkFieldCode(const String& Target, const String& Bookmark, const String& Tooltip);
    // The same with the target of a hyperlink relationship of the part being read.
    String MakeHyperlinkFieldCodeFromRelation(const String& RelId, const String& Bookmark, const String& Tooltip);

    TRVDocXErrorCode ErrorCode() const { return FErrorCode; }
    // After rvdocxreDocument, rvdocxreTooLarge and rvdocxreTooDeep: the package path of the main
    // document part, and the line (from 1) where its XML is malformed (0 when the part is
    // missing, too large, nests too deep or failed later while being read).
    const TRVAnsiString& ErrorPart() const { return FErrorPart; }
    Integer ErrorLine() const { return FErrorLine; }
    TRVOOXMLStyleSheet* OOXMLStyleSheet() const { return static_cast<TRVOOXMLStyleSheet*>(StyleSheet()); }
    TRVOOXMLSectionProperties* SectionProperties() const { return FCurSectProperties.get(); }
    // Theme colours ("dark1", "accent1", ...) and the colour scheme mapping ("text1", "t1", ...):
    // names with their colours as the lines' integers.
    const TRVStringList* ColorScheme() const { return FColorScheme.get(); }
    const TRVStringList* ColorSchemeMapping() const { return FColorSchemeMapping.get(); }
    const TRVOOXMLThemeFont* MajorFont() const { return FMajorFont.get(); }
    const TRVOOXMLThemeFont* MinorFont() const { return FMinorFont.get(); }
    // The font name of a theme font reference ("minorHAnsi", "majorEastAsia", "minorBidi");
    // empty for anything else ("minorAscii" included).
    TRVUnicodeString GetThemeFontName(const TRVUnicodeString& Ref) const;
    // The first font name of a w:rFonts element (theme references first), else Default.
    TRVUnicodeString GetRunFontsName(const TRVXMLNode& Node, const TRVUnicodeString& Default) const;
    // Property readers: every child element of w:pPr / w:rPr by its table; sets are only added to.
    // ReadParaProperties with "w:start" and "w:end" read as the right and left sides, into a
    // record of its own (the sets it fills are dropped).
    void ReadParaPropertiesRightToLeft(TRVRTFParaProperties* Para, const TRVXMLNode& PPr);
    void ReadParaProperties(TRVRTFParaProperties* Para, const TRVXMLNode& PPr, TOOXMLParaProps& Props,
                            TOOXMLBorderProps& BorderProps);
    void ReadRunProperties(TRVRTFCharProperties* Chars, const TRVXMLNode& RPr, TOOXMLTextProps& Props);
    // Table, row and cell property readers (documents and table styles). The row and cell readers
    // empty their set first.
    void ReadTableProperties(TRVOOXMLDefRowProperties* Row, const TRVXMLNode& TblPr, TOOXMLTableProps& Props,
                             TOOXMLBorderProps& BorderProps);
    void ReadRowProperties(TRVRTFRowProperties* Row, const TRVXMLNode& TrPr, TOOXMLRowProps& Props);
    void ReadCellProperties(TRVRTFCellProperties* Cell, const TRVXMLNode& TcPr, TOOXMLCellProps& Props,
                            TOOXMLBorderProps& BorderProps);
    TRVOOXMLTableStyleSheet* TableStyleSheet() const { return FTableStyleSheet.get(); }
    TRVOOXMLListStyleSheet* ListStyleSheet() const { return FListStyleSheet.get(); }
    TRVOOXMLNumPicBulletCollection* NumPics() const { return FNumPics.get(); }
    // Columns a table may have: a row wider than its grid extends the grid up to this many.
    static constexpr Integer MaxTableColumns = 1000;

private:
    using TPartHandler = bool (TRVDocXReader::*)(const TRVXMLDocumentRef& Doc);

    // ---- package
    TRVDocXErrorCode ReadDocXPackage(rtl::TStream* AStream);
    void BeginReading();
    void EndReading();
    bool ReadPart(const TRVAnsiString& PartName, TPartHandler Handler);
    bool LoadPart(const TRVAnsiString& PartName, TRVXMLDocumentRef& Doc);
    TRVAnsiString GetPartPath(Integer Kind) const;
    bool ReadPackageRelations(const TRVXMLDocumentRef& Doc);
    bool ReadDocumentRelations(const TRVXMLDocumentRef& Doc);
    bool ReadNumberingRelations(const TRVXMLDocumentRef& Doc);
    bool ReadPartRelations(const TRVXMLDocumentRef& Doc);
    bool ReadTheme(const TRVXMLDocumentRef& Doc);
    bool ReadSettings(const TRVXMLDocumentRef& Doc);
    bool ReadCoreProperties(const TRVXMLDocumentRef& Doc);
    bool ReadStyles(const TRVXMLDocumentRef& Doc);
    bool ReadDocument(const TRVXMLDocumentRef& Doc);
    bool ReadHeaderFooter(const TRVXMLDocumentRef& Doc);
    void ReadNotesPart(Integer Kind, bool Endnotes);
    void ReadHeadersFooters();
    void UseDocumentRelations();
    void UseFootnoteRelations();
    void UseEndnoteRelations();

    // ---- styles, theme, properties
    void ReadThemeFont(const TRVXMLNode& Node, TRVOOXMLThemeFont* Font);
    void ReadColorScheme(const TRVXMLNode& Node);
    void ReadColorSchemeMapping(const TRVXMLNode& Node);
    void ReadDocDefaults(const TRVXMLNode& Styles);
    void ReadStyles_AddStyle(const TRVXMLNode& Style, std::vector<TRVXMLNode>& Nodes);
    void ReadStyles_ProcessStyle(Integer Index, const std::vector<TRVXMLNode>& Nodes);
    void ReadRunFonts(const TRVXMLNode& Node, TRVRTFCharProperties* Chars, TOOXMLTextProps& Props);
    void ReadSectionProperties(const TRVXMLNode& SectPr);
    void ReadParagraph_ResolveProperties(const TRVXMLNode& P, TRVXMLNode& PPr);
    void ReadRun_ResolveRunProperties(const TRVXMLNode& R);
    // The same from the run's w:rPr, found by the caller (nil when the run has none).
    void ReadRun_ResolveRunPropertiesFrom(const TRVXMLNode& RPr);
    void ReadParaMarkRunProperties(const TRVXMLNode& PPr, TOOXMLTextProps& Props);
    void ReadParagraph_ApplyTableStyle(TRVOOXMLTableStyle* Style, TRVOOXMLCnfStyle Flags,
                                       const TRVOOXMLStyleSheetEntry* ParaStyle);
    void ReadStyles_ProcessTableStyle(Integer Index, const std::vector<TRVXMLNode>& Nodes, Integer Depth);
    void ReadStyles_ReadTableStyle(TRVOOXMLTableStyle* Style, const TRVXMLNode& Node);
    void ReadStyles_ReadTableStyleItem(TRVOOXMLTableStyleItem* Item, const TRVXMLNode& Node);

    // ---- numbering
    bool ReadNumbering(const TRVXMLDocumentRef& Doc);
    void ReadNumbering_ReadPictureBullet(const TRVXMLNode& Node);
    std::unique_ptr<TRVGraphicFM> ReadNumbering_LoadPictureBullet(const TRVUnicodeString& BulletId);
    void ReadNumbering_ReadAbstractNum(const TRVXMLNode& Node);
    void ReadNumbering_ReadLevel(const TRVXMLNode& Node, TRVRTFList97* List, Integer DefLevel);
    void ReadNumbering_ReadLevelDefinition(const TRVXMLNode& Node, TRVRTFListLevel97* Level, Integer Number);
    void ReadNumbering_ReadNum(const TRVXMLNode& Node);
    void ApplyNumberingLevelOverrides();
    void ResolveListStyleLinks();
    void ResolveListStyleLinks_ResolveList(Integer Index, std::vector<char>& OnPath);

    // ---- tables
    void ReadTable(const TRVXMLNode& Tbl);
    void ReadTableGrid(const TRVXMLNode& TblGrid, std::vector<Integer>& Grid);
    void ReadTableRow(const TRVXMLNode& Tr, TRVOOXMLTableStyle* Style, Integer RowIndex, Integer RowCount,
                      std::vector<Integer>& Grid);
    void ReadTableCell(const TRVXMLNode& Tc, Integer& GridCol, TRVOOXMLTableStyle* Style,
                       TRVOOXMLCnfStyle RowFlags, bool RowFlagsWritten, Integer CellIndex, Integer CellCount,
                       Integer RowIndex, Integer RowCount, std::vector<Integer>& Grid);
    void ReadTableCell_ApplyStylePart(TRVOOXMLTableStyleItem* Item, TRVRTFCellProperties* Cell, bool FirstCell,
                                      bool LastCell, bool FirstRow, bool LastRow);
    bool DoTable(TRVRTFTableEventKind Kind);
    TRVOOXMLDefRowProperties* CurTableProps() const;
    TRVOOXMLRowProperties* CurOOXMLRowProps() const;

    // ---- fields, pictures, drawings
    void ReadSimpleField(const TRVXMLNode& Node, TRVRTFPosition& Position);
    void ReadHyperlink(const TRVXMLNode& Node, TRVRTFPosition& Position);
    void EndCollectedField(const String& Code, TRVRTFPosition& Position);
    void ReadFieldChar(const TRVXMLNode& FldChar, const TRVXMLNode& R, TRVRTFPosition& Position);
    void ReadCollectedRun(const TRVXMLNode& R, TRVRTFPosition& Position);
    void PushField(const String& Code, Integer State);
    // Appends instruction text to the innermost field's code.
    void AppendToFieldCode(const String& Text);
    // For each field on the stack, the index of the innermost hypertext (HYPERLINK, REF, PAGEREF)
    // and merge field at or below it (-1: none), so that the queries the builder makes for every
    // text cost constant time however deep fields nest.
    void IndexInnermostField();
    // The target of a relationship id in one of the relation lists ("" when none).
    TRVUnicodeString LookupRelation(const TRVStringList* List, const TRVUnicodeString& Id);
    void CutFields(Integer Count);
    std::unique_ptr<TRVGraphicFM> LoadPackagePicture(const TRVUnicodeString& Target);
    void ReadDrawing(const TRVXMLNode& Drawing, TRVRTFPosition& Position);
    void ReadDrawingPicture(const TRVXMLNode& Anchor, TRVRTFPosition& Position);
    void ReadDrawingTextBox(const TRVXMLNode& Anchor, TRVRTFPosition& Position);
    void ReadVMLPict(const TRVXMLNode& Pict, TRVRTFPosition& Position);
    bool ReadVMLHorizontalLine(const TRVXMLNode& Rect);
    void ReadVMLPicture(const TRVXMLNode& Shape, TRVRTFPosition& Position);
    void ReadVMLTextBox(const TRVXMLNode& Shape, TRVRTFPosition& Position);
    void ReadTextBoxContent(const TRVXMLNode& Content);
    // Reads a document of its own inside the text (a note, a text box): the surrounding text's
    // formatting state and table-style context are put aside while Read runs, Depth counts the
    // nesting meanwhile, and all is given back also when Read raises.
    void ReadSubDocument(Integer& Depth, const std::function<void()>& Read);

    // ---- content
    void ReadBlockContent(const TRVXMLNode& Container, bool TopLevel);
    void ReadParagraph(const TRVXMLNode& P);
    void ReadParagraphContent(const TRVXMLNode& Container, TRVRTFPosition& Position);
    void ReadParagraph_UpdateMarker(const TRVXMLNode& PPr);
    void ReadRun(const TRVXMLNode& R, TRVRTFPosition& Position, bool Resolve = true);
    void ReadRunContent(const TRVXMLNode& R, TRVRTFPosition& Position);
    void ReadBreak(const TRVXMLNode& Br, TRVRTFPosition& Position);
    void ReadSymbol(const TRVXMLNode& Sym, TRVRTFPosition& Position);
    void ReadAlternateContent(const TRVXMLNode& Node, TRVRTFPosition& Position);
    void ReadBidiOverride(const TRVXMLNode& Node, TRVRTFPosition& Position);
    void ReadMath(const TRVXMLNode& Node, TRVRTFPosition& Position);
    // True when the following sibling (a custom mark's w:t) was consumed.
    bool ReadNoteReference(const TRVXMLNode& Ref, TRVRTFPosition& Position);
    void ReadNoteMark(TRVRTFPosition& Position);
    TRVXMLNode FindNote(bool Endnote, const TRVUnicodeString& Id);
    void NewText(const TRVUnicodeString& Text, TRVRTFPosition& Position);
    TRVDocXFormattingRefs FormattingRefs();

    std::unique_ptr<TRVZipUnpacker> FZip;
    TOOXMLTextProps FDefCharPropSet;
    TOOXMLTextProps FCurParaCharPropSet;
    TOOXMLParaProps FDefParaPropSet;
    TOOXMLParaProps FCurParaPropSet;
    TOOXMLBorderProps FDefBorderPropSet;
    std::unique_ptr<TRVRTFCharProperties> FCurCharProperties;
    std::unique_ptr<TRVRTFCharProperties> FDefCharProperties;
    std::unique_ptr<TRVRTFCharProperties> FParaCharProperties;
    // What FParaCharProperties holds: the character properties of the paragraph style entry
    // of this index (-1: of Normal, or the document defaults), outside styled tables; -2 when
    // they come from anywhere else (a styled table, a bdo element).
    Integer FParaCharsContext = -2;
    // Runs resolved earlier, by the content of their w:rPr and the paragraph context.
    std::unordered_map<std::string, std::unique_ptr<TRVRTFCharProperties>> FRunCache;
    std::string FRunKey;
    std::unique_ptr<TRVRTFParaProperties> FCurParaProperties;
    std::unique_ptr<TRVRTFParaProperties> FDefParaProperties;
    // The document defaults read as for a right-to-left paragraph, when they name a side by
    // "w:start" or "w:end" (see TRVOOXMLStyleSheetEntry::FRightToLeftParaProps); else null.
    std::unique_ptr<TRVRTFParaProperties> FDefRightToLeftParaProperties;
    // While set, ReadParaProperties reads "w:start" and "w:end" as the right and left sides.
    bool FForceRightToLeft = false;
    std::unique_ptr<TRVList> FCurRowPropertiesList;  // of TRVOOXMLRowProperties
    std::unique_ptr<TRVList> FTablePropertiesList;   // of TRVOOXMLDefRowProperties
    std::unique_ptr<TRVOOXMLSectionProperties> FCurSectProperties;
    std::unique_ptr<TRVStringList> FDocumentRelations, FHeaderFooterFiles, FDocumentHyperlinks, FFields,
        FDocumentImages, FListImages, FFootnotesImages, FFootnotesHyperlinks, FEndnotesImages, FEndnotesHyperlinks;
    std::unique_ptr<TRVOOXMLThemeFont> FMajorFont, FMinorFont;
    std::unique_ptr<TRVStringList> FColorSchemeMapping, FColorScheme;
    TRVDocXErrorCode FErrorCode = rvdocxreOK;
    TRVAnsiString FErrorPart;
    Integer FErrorLine = 0;
    Int64 FLastXMLErrorOffset = -1;  // of the last part that was no well-formed XML
    // Why the last part LoadPart or ReadPart was asked for did not load or read: rvdocxreOK,
    // rvdocxreDocument (missing or damaged), rvdocxreTooLarge or rvdocxreTooDeep.
    TRVDocXErrorCode FLastPartProblem = rvdocxreOK;
    TRVXMLDocumentRef FFootnotesXMLDoc, FEndnotesXMLDoc;
    TRVRTFHeaderFooterType FCurHFType = rtf_hf_MainText;
    std::unique_ptr<TRVOOXMLTableStyleSheet> FTableStyleSheet;
    std::unique_ptr<TRVOOXMLListStyleSheet> FListStyleSheet;
    TRVOOXMLStyleSheetEntry* FNormalStyleSheetEntry = nullptr;
    std::unique_ptr<TRVOOXMLNumPicBulletCollection> FNumPics;
    TRVStringList* FCurrentImages = nullptr;
    TRVStringList* FCurrentHyperlinks = nullptr;
    bool FCollectingText = false;
    bool FCollectingTextFirst = false;
    String FCollectedText;
    // The table style and conditional-formatting flags of the cell whose content is read.
    TRVOOXMLTableStyle* FCurTableStyle = nullptr;
    TRVOOXMLCnfStyle FCurCnfStyle;
    // The width of the cell whose content is read (twips), 0 outside tables: the width a table
    // in it that gives no widths of its own is divided from.
    Integer FCellWidthTw = 0;
    Integer FTableNesting = 0;
    Integer FTextBoxDepth = 0;
    // Whether a column break starts a page: the body's sections have one column.
    bool FColumnBreakIsPageBreak = true;
    std::vector<Integer> FHypertextFieldAt, FMergeFieldAt;
    // Relation look-ups by list, dropped whenever relation lists are read.
    std::unordered_map<const TRVStringList*, std::unordered_map<TRVUnicodeString, TRVUnicodeString>> FRelationIndex;
    // The nodes of the table styles while the styles part is read.
    std::vector<TRVXMLNode> FTableStyleNodes;

    // Notes by id, built on the first look-up of each notes part.
    std::unordered_map<TRVUnicodeString, TRVXMLNode> FFootnoteIndex, FEndnoteIndex;
    bool FFootnoteIndexReady = false, FEndnoteIndexReady = false;
    // Notes being read inside notes: the depth, and the notes already read since the outermost
    // note began (a note read again inside the same outermost note is reported without content,
    // so notes that refer to each other cannot multiply the work).
    Integer FNoteDepth = 0;
    std::unordered_set<pugi::xml_node_struct*> FNotesRead;
};
