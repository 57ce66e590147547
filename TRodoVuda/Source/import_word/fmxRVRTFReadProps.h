// The import builder of RTF and DOCX files: TRVRTFReaderProperties takes the import settings of
// a control from its base (document/fmxRVCustomRTFReadProps.h, what the document, the viewer and
// the editor see), creates the reader of a read, connects the reader's events to its own
// handlers and turns every event into items, text and paragraph styles and style templates of
// the target document.
//
// One read runs BeginReading, the reader, EndReading. No exception leaves an entry point: a
// failure becomes an error code (RTFErrorCode) and a false result, and the items inserted before
// it stay in the document.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVCustomRTFReadProps.h"
#include "import_word/fmxRVRTF.h"
#include "document/fmxRVRTFErr.h"
#include "document/fmxRVRTFProps.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"

class TCustomRVItemInfo;
class TRVNonTextItemInfo;
class TRVTableItemInfo;
class TTableSubDataInfo;

// A read that cannot go on for a reason of the file or of the document's settings (a second
// style sheet, headers that do not share the main document's templates): the entry point turns
// it into the "exception" code and false.
class ERVImportError : public ERodoVudaError, public rtl::TInputCheckError {
public:
    using ERodoVudaError::ERodoVudaError;
};

// One entry of the stack of open sub-documents (tables, notes, text boxes).
class TSubDataInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TSubDataInfo"; }
    TCustomRVData* PrevRVData = nullptr;
    TRVStyleTemplate* RTFParaStyleTemplate = nullptr;
    TRVStyleTemplate* ParaStyleTemplate = nullptr;
    Integer ParentRow = -1, ParentCol = -1;
    Integer LastMarkerIndex = -1;
    // A table entry (TTableSubDataInfo) answers true.
    virtual bool IsTable() const { return false; }
};

class TRVRTFReaderProperties : public TRVCustomRTFReaderProperties {
public:
    explicit TRVRTFReaderProperties(TCustomRVData* ARVData = nullptr);
    ~TRVRTFReaderProperties() override;
    String ClassName() const override { return u"TRVRTFReaderProperties"; }

    // ---- entry points (virtual in the base, so that a control may supply another builder)
    bool ReadFromFile(const String& AFileName, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat) override;
    bool ReadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat) override;
    // Inserts at AIndex of an editor's document; on return AIndex is the first inserted item,
    // -1 when nothing reached the main document.
    bool InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex,
        TRVLoadFormat DocFormat) override;

    // The header or footer document for a header/footer part of the file, null when none.
    TCustomRVData* GetHFRVData(TRVRTFHeaderFooterType AHFType);
    void SetHeader(TCustomRVData* Header, TRVHFType HeaderType);
    void SetFooter(TCustomRVData* Footer, TRVHFType FooterType);

    // ---- virtual operations
    virtual void HandleTranslateKeyword(const TRVAnsiString& Keyword, Integer Param, bool fParam, TRVAnsiString& Text,
        bool& DoDefault) {
        (void)Keyword; (void)Param; (void)fParam; (void)Text; (void)DoDefault;
    }
    virtual std::unique_ptr<TRVRTFReader> GetRVRTFReaderClass() { return std::make_unique<TRVRTFReader>(); }

    // ---- style mapping (public for tests and for the handlers of the later features)
    Integer GetTextStyleNo(bool NoteChar, Integer ParaNo, String& SymbolFontName);
    Integer GetNewParaNo();
    // The paragraph of a table item: its alignment and its indent from the leading edge (the
    // right one of a right-to-left table, whose paragraph is then right to left).
    Integer GetTableParaNo(TRVRTFAlignment Alignment, Integer IndentTw, bool RightToLeft = false);
    Integer GetTableTextStyleNo(Integer ParaNo);
    Integer FindClosestTextStyle(String& SymbolFontName, bool NoteChar);
    Integer FindExactTextStyle(const TFontInfo* Sample, bool Hypertext);
    Integer FindClosestParaStyle();
    Integer FindExactParaStyle(const TParaInfo* Sample);
    void AssignCharProperties(TCustomRVFontInfo* Style, const TRVRTFCharProperties* CharProps, String& SymbolFontName);
    void AssignParaProperties(TCustomRVParaInfo* Style, TRVRTFParaProperties* ParaProps, TRVBorderStyle BorderStyle,
        TRVStyleLength BorderWidth, TRVStyleLength InternalWidth, TRVColor BorderColor, const TRVRect* Offsets);
    // The paragraph border parameters of a record; Offsets is null without a border.
    void GetParaBorder(TRVRTFParaProperties* ParaProps, TRVBorderStyle& Style, TRVStyleLength& Width,
        TRVStyleLength& InternalWidth, TRVColor& Color, std::unique_ptr<TRVRect>& Offsets);
    void RVConvertBorderSide(TRVRTFBorderType BorderType, Integer WidthEMU, bool RightOrBottom,
        TRVBorderStyle& Style, TRVStyleLength& Width, TRVStyleLength& InternalWidth);
    bool AllowUseStyle(Integer StyleNo, bool TextStyle);

    // ---- lists, pictures, fields, notes (fmxRVRTFReadLists.cpp, fmxRVRTFReadObjects.cpp)
    // The target, screen tip and other switches of the hyperlink field being read; false outside
    // a HYPERLINK, REF or PAGEREF field.
    bool ParseHyperlinkField(String& Target, String& Hint, String& Extras);
    // The name of the merge field being read; false outside one or without a name.
    bool GetMergeFieldName(String& Name);
    // The font name and charset of a marker or list level (the reader's font table).
    void GetMarkerFont(const TRVRTFCustomMarkerProperties* Marker, String& FontName, Byte& Charset);

    // The reader of the read in progress (null between reads).
    TCustomRVMSWordReader* CurrentReader() const { return Reader; }
    // Whether a reader of the format is part of the program (CreateReader gives one).
    static bool CanRead(TRVLoadFormat DocFormat);

protected:
    // ---- course of a read
    std::unique_ptr<TCustomRVMSWordReader> CreateReader(TRVLoadFormat DocFormat);
    bool DoRead(const std::function<bool(TCustomRVMSWordReader*)>& Read, TCustomRVData* ARVData, bool InsertMode,
        bool Edit, Integer InsertIndex, TRVLoadFormat DocFormat);
    void BeginReading();
    void EndReading();
    void SetErrorCode(TRVLoadFormat DocFormat, bool Exception);

    // ---- reader events
    void HandleNewText(const TRVAnsiString& Text, TRVRTFPosition Position);
    void HandleNewUnicodeText(const String& Text, TRVRTFPosition Position);
    void HandleNewHorizontalLine(TRVColor Color, bool ThreeD, Integer WidthEMU);
    void HandleMathObject(rtl::TObject* Item, TRVRTFPosition Position);
    void HandleRequiredPageBreak();
    void HandleBookmarkStart(const String& BookmarkName);
    void HandleEndParsing();
    void HandleProgress(TRVRTFProgressStage Stage, Byte PercentDone);
    void HandleHeaderFooter(TRVRTFHeaderFooterType AHFType, bool Starting, bool& Supported);
    void HandleStyleSheet();

    // ---- tables (fmxRVRTFReadTables.cpp)
public:
    // Ends every table open in the current sub-document stack with forced ends, innermost
    // first, down to the first entry that is not a table (a note or text box around them):
    // for the end of a note, a text box or a header whose reader did not close its tables.
    void EndAllOpenTables();
protected:
    void HandleTable(TRVRTFTableEventKind WhatHappens, bool ForRootTable, bool& Processed);
    void StartTable();
    bool EndTable(TRVRTFTableEventKind WhatHappens);
    void FinishTableRow();
    void BuildTableGrid(TTableSubDataInfo* ti);
    // The table entry on top of the stack (null when the top is no table).
    TTableSubDataInfo* TopTable() const;
    // Table entries above the first entry of another kind.
    Integer OpenTableCount() const;
    // A cell received content: the table's last row is no longer the last thing read.
    void TableCellContentAdded();
    // A row buffer handed from a table ended at its last row to the next table.
    std::unique_ptr<TRVTableItemInfo> LastRowForNewTable;
    // Table starts beyond the nesting bound, read as text of the deepest table.
    Integer FSkippedTableLevels = 0;

    // ---- items
    void InsertItem(TRVUnicodeString& Text, std::unique_ptr<TCustomRVItemInfo> Item, TRVRTFPosition Position);
    // Numbers the fields (notes, sequences) in the cells of the table just placed at ItemNo of Doc.
    void NumberTableFields(TCustomRVData* Doc, Integer ItemNo);
    std::unique_ptr<TCustomRVItemInfo> CreateTextItem(const TRVAnsiString& AnsiText, const TRVUnicodeString& WideText,
        const String& SymbolFontName, TRVUnicodeString& Text, bool IsUnicode, Integer ParaNo, Integer StyleNo);
    // AllowHyperlink: inside a hyperlink field the document's ReadHyperlink may make it a hot item.
    void InsertNonTextItem(std::unique_ptr<TRVNonTextItemInfo> Item, TRVRTFPosition Position,
        bool AllowHyperlink = false);
    Integer GetCurrentParaNo(TRVRTFPosition Position);
    // Whether an item inserted now has an item before it in its paragraph to continue.
    bool CanContinueParagraph();
    void NewText(const TRVAnsiString* AnsiText, const String* WideText, TRVRTFPosition Position);
    bool IsHiddenDropped();

    // Connects (at BeginReading, by the settings) and disconnects the events of lists, pictures,
    // fields, notes and text boxes.
    void ConnectObjectEvents();
    void DisconnectObjectEvents();
    // ---- lists (fmxRVRTFReadLists.cpp)
    bool InsertMarkerIfNeeded(Integer ParaNo);
    void HandleUpdateMarker(TRVUpdateMarkerParts Parts);
    Integer GetLegacyMarkerListNo(TRVRTFMarkerProperties* Marker);
    void CreateListStyles97();
    Integer FindReusableList(TRVRTFList97* List, const std::vector<bool>& Used);
    bool ListLevelMatches97(TRVListLevel* Level, TRVRTFListLevel97* ReaderLevel);
    void AssignListLevel97(TRVListLevel* Level, TRVRTFListLevel97* ReaderLevel);
    bool InsertListMarker97(Integer ParaNo);
    void UpdateMarkerParaNo(TCustomRVData* Doc, Integer ItemNo);
    // ---- pictures, fields, notes, text boxes (fmxRVRTFReadObjects.cpp)
    // Hyperlink (and, with MergeFields, merge field) of the field being read applied to a new item.
    void ApplyFieldToItem(TCustomRVItemInfo* Item, TRVUnicodeString& Text, bool MergeFields);
    void HandleNewPicture(TRVRTFPicture* RTFPicture, std::unique_ptr<TRVGraphicFM> Graphic, TRVRTFPosition Position,
        const String& FileName, bool& Inserted);
    void HandleImportPicture(const String& Location, std::unique_ptr<TRVGraphicFM>& Graphic, bool& Invalid);
    bool BeginFieldItem(TRVRTFPosition& Position, Integer& ParaNo, Integer& TextStyleNo);
    void InsertFieldItem(std::unique_ptr<TRVNonTextItemInfo> Item, TRVRTFPosition Position, Integer ParaNo);
    void HandleNewSeq(TRVRTFPosition Position, const String& SeqName, TRVRTFSeqType NumberingType, bool Reset,
        Integer StartFrom);
    void HandleNewPageNumber(TRVRTFPosition Position, TRVRTFPageNumberType NumberType, bool Count);
    void HandleField(TRVRTFPosition& Position, const String& FieldResult, bool FirstTime,
        TRVRTFFieldResultMode& ResultMode);
    void HandleNote(TRVRTFNoteEventType What, TRVRTFPosition Position);
    void HandleTextBox(TRVTextBoxEventType What, TRVRTFPosition Position, TRVRTFTextBox* Box);
    void PushSubData();
    void PopSubData();
    // Where reading stands (document, table cell, paragraph style templates): kept in the entry
    // of a sub-document (note, text box, table) when it opens, and taken back when it closes.
    void SaveSubDataPosition(TSubDataInfo& Entry) const;
    void RestoreSubDataPosition(const TSubDataInfo& Entry);
    // Per text box open in the reader: whether it got a document of its own.
    std::vector<bool> FTextBoxesOpened;
    bool TakeNoteCharFromText(Char& C);
    void ReplaceNoteItem(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* NewItem);
    // A picture for one that could not be decoded: the style sheet's placeholder picture, or a
    // blank square of the placeholder size.
    std::unique_ptr<TRVGraphicFM> MakePlaceholderGraphic();
    // Ends the tables open inside the note or text box being ended.
    void CloseOpenTables();
    // Tells the document a note or text box was read into which of its items holds it.
    void NotifyNoteRead();
    // Notes and text boxes open on the sub-document stack.
    Integer FOpenSubDocuments = 0;
    bool IsLastMarkerWord97 = false;
    std::vector<Integer> LevelToListNo;
    std::unique_ptr<TRVIntegerList> ListTableMaps97[7];
    // Numbers of lists that count on together (FCountsWithList): per document kind and group (the
    // list counted with), the number each level has reached and the target list of the last
    // marker. A marker that changes to another list of its group starts at the group's number.
    struct TSharedListCount {
        Integer Count[9] = {};
        bool Counted[9] = {};  // false where the level starts again at its start value
        Integer LastListNo = -1;
    };
    std::unordered_map<Int64, TSharedListCount> SharedListCounts97;
    void CountSharedListMarker97(Integer ListIndex, Integer Level, Integer ListNo, Integer& Start, bool& UseStart);
    Integer ListStylesCountBefore = 0;
    Integer NoteCharTextStyleNo = -1;
    String NextNoteFormatString;

    // ---- styles
    void InitNewTextStyle(TFontInfo* Style, bool Hypertext, String& SymbolFontName, Integer ParaNo, bool NoteChar);
    void InitNewParaStyle(TParaInfo* Style, TRVBorderStyle BorderStyle, TRVStyleLength BorderWidth,
        TRVStyleLength InternalWidth, TRVColor BorderColor, const TRVRect* Offsets);
    // The font name and charset the run's style gets, and the name compared (lower case).
    void GetRunFont(const TRVRTFCharProperties* CharProps, String& FontName, TRVFontCharset& Charset,
        String& SymbolFontName);
    bool UseStyleTemplates();
    void BuildStyleTemplates(TRVStyleTemplateCollection* Collection, TRVIntegerList* Map);
    void TextStyleTemplateStep(TFontInfo* Style, Integer ParaNo);
    void ParaStyleTemplateStep(TParaInfo* Style);
    // The style templates a style-sheet entry stands for: Index, the file's template (-1 for
    // none); File and Doc, that template and the document's one it was mapped to when the file's
    // templates are kept, else Doc alone, the document's template of that index (null when none).
    struct TEntryTemplates {
        Integer Index = -1;
        TRVStyleTemplate* File = nullptr;
        TRVStyleTemplate* Doc = nullptr;
    };
    TEntryTemplates EntryTemplates(Integer Entry, TRVStyleTemplateCollection* DocTemplates) const;

    // ---- reading state
    TRVRTFHeaderFooterType HFType = rtf_hf_MainText;
    String FBookmarkName;
    Integer FEmptyPara = -1;
    TCustomRVData* RVData = nullptr;
    TCustomRVData* CurrentRVData = nullptr;
    TRVStyle* FRVStyle = nullptr;
    bool PageBreak = false;
    TCustomRVData* PageBreakRVData = nullptr;
    TCustomRVMSWordReader* Reader = nullptr;
    bool FirstTime = true;
    Integer InsertPoint = 0;
    Integer CurrentRow = -1, CurrentCol = -1;
    std::vector<std::unique_ptr<TSubDataInfo>> SubDataList;
    bool IgnoreLists = true;
    Integer LastMarkerIndex = -1;
    TRVStyleLength LastMarkerFirstIndent = 0;
    Integer LastNoteRefIndex = -1;
    // A note's number label that begins a paragraph of the note, read before the note's own
    // paragraph properties (LibreOffice writes \chftn before the note's \pard): the paragraph
    // and the label are settled by the properties in force when the paragraph's content comes.
    TCustomRVData* FNoteLabelDoc = nullptr;
    Integer FNoteLabelIndex = -1;
    void SettleNoteLabel(TRVRTFPosition Position);
    std::unique_ptr<TRVIntegerList> FStyleTemplateMap;
    std::unique_ptr<TRVIntegerList> FStyleTemplateToTemplateMap;
    TRVStyleTemplateCollection* FRTFStyleTemplates = nullptr;  // owned by the style sheet
    TRVStyleTemplate* FRTFParaStyleTemplate = nullptr;
    TRVStyleTemplate* FParaStyleTemplate = nullptr;
    bool FStyleSheetRead = false;
    TRVLoadFormat FDocFormat = rvlfRTF;
    bool EditFlag = false, InsertFlag = false, InsertFlag2 = false;
    // The last style a search found, tried first by the next search of the same kind.
    Integer FLastTextStyle = -1, FLastParaStyle = -1;
    // Indexes of the exact searches: styles by a key of the properties every match compares,
    // valid while the collection's version is the one they were made at.
    TRVStyleSearchIndex FTextSearchIndex, FParaSearchIndex;
    // Text styles found for the character properties of earlier runs, with the font those
    // properties resolve to: a run formatted like an earlier one takes its style without a
    // sample style being built and searched. Valid for one style sheet at one version of its
    // text styles (a style the builder adds itself keeps it valid: it comes after every style an
    // entry names, so it is never an earlier match).
    struct TTextStyleCache {
        struct TEntry {
            std::unique_ptr<TRVRTFCharProperties> Props;
            String FontName, SymbolFontName;
            TRVFontCharset Charset = 0;
            bool Hypertext = false, NoteChar = false, BiDiSpecified = false;
            Integer StyleNo = -1;
        };
        const TRVStyle* Style = nullptr;
        uint64_t Version = ~uint64_t(0);
        std::unordered_map<size_t, std::vector<TEntry>> Buckets;
        void Clear() {
            Style = nullptr;
            Version = ~uint64_t(0);
            Buckets.clear();
        }
    } FTextStyleCache;
    // True while the reader is the plain DOCX reader, whose run font follows from the character
    // record alone: the cache then finds a run's style without resolving its font first.
    bool FRunFontFromRecord = false;
};

// S with every "%" doubled: a text of a document used as a format pattern shows its percent signs.
String RVEscapeFormatPercents(const String& S);

// The engine's start-up: the builder becomes what every control makes as its import settings
// (RVRTFReaderPropertiesFactory, document/fmxRVCustomRTFReadProps.h); the shutdown takes it back.
void fmxRVRTFReadPropsInitialization();
void fmxRVRTFReadPropsFinalization();
