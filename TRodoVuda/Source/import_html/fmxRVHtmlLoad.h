// The HTML loader: turns the HTML reader's events (element openings and closings, text runs, each
// with its computed CSS style) into items of a document: text items with text styles, paragraph
// styles, list markers with list styles, pictures, horizontal lines and checkpoints. It loads a
// whole document, inserts HTML into an editor's document at an item index, and inserts the HTML
// fragment of a clipboard text in the CF_HTML form.
//
// Tables become table items. Each row group (thead, tbody, tfoot) is a band of rows of one table
// being built while the cells are read (each cell is the container of its content); at the
// table's end the first thead's rows move to the front and the first tfoot's (unless it is the
// last group) to the end, rows and columns made only of filler cells (positions the HTML left
// without a cell) are deleted, and the cell padding and border are the cells' votes. Content
// found between cells goes to the enclosing container, before the table. Spans are limited to
// 1..1000, and the cells that spans and short rows add beyond the cell elements themselves are
// at most MaxExtraTableCells per table (past it spans shrink, and a cell that would need a new
// column adds its content to the row's last cell), and at most MaxExtraTableCellsPerLoad over a
// whole load. Tables nest at most MaxTableDepth deep; a deeper table is read as the text of its
// cells.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "import_html/fmxRVHtmlReader.h"

class TRVBackgroundProperties;
class TRVListLevel;
class TRVTableCellData;
class TRVTableItemInfo;
enum TRVCellVAlign : Byte;

// Where the next item goes.
enum TRVHTMLContentPosition { rvhtmlcpContinuePara, rvhtmlcpNewLine, rvhtmlcpNewPara };

// The byte range and base path of a CF_HTML clipboard text.
struct TRVCFHTMLRange {
    size_t Start = 0, End = 0;
    String BasePath;
};

class TRVHTMLDocumentLoader : public TRVHTMLLoader {
public:
    // Options are taken from AProperties at every load when given, else from the target's root
    // properties (HTMLReadProperties), else the defaults.
    explicit TRVHTMLDocumentLoader(TRVHTMLReaderProperties* AProperties = nullptr);
    ~TRVHTMLDocumentLoader() override;
    String ClassName() const override { return u"TRVHTMLDocumentLoader"; }

    bool LoadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool AInsertMode, const String& ABasePath,
        bool XHTMLExt, TRVCodePage CodePage) override;
    bool InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex, const String& ABasePath,
        bool XHTMLExt, TRVCodePage CodePage) override;
    bool InsertFromClipboardStringEd(const TRVAnsiString& AContent, TCustomRVData* ARVData, Integer& AIndex) override;

    // The header of a CF_HTML text: false without "Version:" at the start, without usable start
    // and end offsets, or with an end beyond the text or before the start. Offsets saturate.
    static bool ParseCFHTML(const TRVAnsiString& Content, TRVCFHTMLRange& Range);

    // Largest picture file read for an "img" element or a list-style image.
    static constexpr Int64 MaxPictureFileSize = Int64(256) * 1024 * 1024;
    // Nesting of lists beyond this depth reuses the deepest level.
    static constexpr Integer MaxListLevels = 64;
    // Indents, spaces and outline levels are gathered from at most this many enclosing elements,
    // so that deeply nested input costs linear time.
    static constexpr Integer MaxStyleWalkDepth = 128;

    // Bounds of tables (see above).
    static constexpr Integer MaxTableDepth = 64;
    static constexpr Int64 MaxExtraTableCells = 100000;
    // Over a whole load, the cells that tables grow by beyond their cell elements (filler-only
    // rows and columns deleted at a table's end do not count back), so that many small hostile
    // tables cost no more than one large one.
    static constexpr Int64 MaxExtraTableCellsPerLoad = 1000000;
    static constexpr Integer MaxTableSpan = 1000;

    // The reader, for tests (made on the first load).
    TRVHTMLReader* Reader() const { return FReader.get(); }

private:
    struct TSpaceBelow;

    bool CheckByteOrderMark(rtl::TStream* AStream, TRVCodePage CodePage);
    // Checks the stream's byte-order mark against the code page, then sets up the loading into
    // ARVData: at its end, or at EditIndex (held inside the document) when Edit; false, with
    // nothing set up, without a document or for a mark of another encoding.
    bool StartLoading(rtl::TStream* AStream, TCustomRVData* ARVData, TRVCodePage CodePage, const String& ABasePath,
                      bool InsertMode, bool Edit, Integer EditIndex);
    bool DoLoad(rtl::TStream* AStream, bool XHTMLExt, TRVCodePage CodePage);
    void InitLoading();
    void RegisterTagHandlers();
    void DiscardLoaded();

    // Handlers.
    void DoBodyStart(TRVTagInfo* TagInfo);
    void DoBlockStart(TRVTagInfo* TagInfo);
    void DoBlockEnd(TRVTagInfo* TagInfo);
    void DoBr(TRVTagInfo* TagInfo);
    void DoWbr(TRVTagInfo* TagInfo);
    void DoA(TRVTagInfo* TagInfo);
    void DoImg(TRVTagInfo* TagInfo);
    void DoHr(TRVTagInfo* TagInfo);
    void DoListStart(TRVTagInfo* TagInfo);
    void DoLiStart(TRVTagInfo* TagInfo);
    void DoLiEnd(TRVTagInfo* TagInfo);
    void DoCellStart(TRVTagInfo* TagInfo);
    void DoText(const String& Text);
    void DoTitle(const String& Text);
    void DoMeta(TRVTagInfo* TagInfo);
    void DoSVG(const String& Text);
    void DoCloseTag(TRVTagInfo* TagInfo);

    // Items.
    bool CanAdd() const;
    void AddText(const String& Text);
    void AddItem(TRVUnicodeString& Text, TCustomRVItemInfo* Item);
    void ReadLink(const String& Link, Integer& StyleNo, TRVTag& Tag, TRVUnicodeString& Text);
    String GetHint() const;
    void NoteCheckpoint(TRVTagInfo* TagInfo);
    void NoteClear();
    TCustomRVItemInfo* LastItem() const;
    bool LastIsMarker() const;

    // Styles.
    double FontSizeDouble(const TRVHTMLStylesInfo* Style) const;
    bool SizeToUnits(const TRVHTMLSize& Size, double FontSizeDouble, TRVStyleLength& Value) const;
    TRVStyleLength SizeOrZero(const TRVHTMLSize& Size, double FontSizeDouble) const;
    // The best width of a table or cell for a CSS width: a percentage (up to 100) as a negative
    // value, a length as a positive one; false for "auto", zero, negative and unreadable widths.
    bool BestWidthOf(const TRVHTMLSizeWithAuto& Width, double FontSizeDouble, Integer& Value) const;
    bool BorderByVote(TRVHTMLStylesInfo* St, double FontSizeDouble, TRVStyleLength& Width, TRVColor& Color) const;
    void MakeTextStyle(TFontInfo& fi);
    void MakeParaStyle(TRVTagInfo* TagInfo, TParaInfo& pi);
    Integer GetTextStyleNo(bool Jump, Integer ParaNo = -1);
    Integer GetParaStyleNo(TRVTagInfo* TagInfo);

    // Style templates.
    void CreateStyleTemplates(TRVTagInfo* Body);
    const TRVStyleTemplate* SourceTemplate(const TRVStyleTemplate* DocTemplate) const;
    void ApplyParaStyleTemplate(TParaInfo& pi, TRVTagInfo* TagInfo);
    void ApplyTextStyleTemplate(TFontInfo& fi, Integer ParaNo);
    bool FUseStyleTemplates = false, FStyleTemplatesTried = false, FStyleTemplatesCreated = false;
    TRVStyleTemplateInsertMode FStyleTemplateInsertMode = rvstimUseTargetFormatting;
    std::unique_ptr<TRVStyleTemplateCollection> FHTMLStyleTemplates;
    Integer GetParaNo(TRVTagInfo* TagInfo);
    void SetListLevel(TRVTagInfo* TagInfo, TRVListLevel* Level, Integer LevelNo);

    // Pictures.
    // The picture at Location; when it cannot be loaded and AllowPlaceholder, a copy of the style
    // sheet's placeholder, and then Missing (when given) tells the location that was not found.
    TRVGraphicFM* LoadPicture(const String& Location, bool AllowPlaceholder, Integer Width, Integer Height,
                              String* Missing = nullptr);
    TRVGraphicFM* PlaceholderPicture();
    void SetPictureProperties(TRVTagInfo* TagInfo, TCustomRVItemInfo* Item, TRVGraphicFM* Graphic, bool CSSSize);
    // Missing: the location of a picture that could not be loaded, Graphic being the placeholder.
    void AddPictureItem(TRVTagInfo* TagInfo, TRVGraphicFM* Graphic, bool IsSVG, const String& Missing = String());
    void ReadBackgroundProperties(TRVHTMLStylesInfo* St, TRVBackgroundProperties* BP, bool IsBody) const;
    static bool HasBackgroundPlacement(TRVHTMLStylesInfo* St);

    TRVHTMLReaderProperties* FOwnProperties;
    std::unique_ptr<TRVHTMLReaderProperties> FDefaultProperties;
    TRVHTMLReaderProperties* FProperties = nullptr;
    std::unique_ptr<TRVHTMLReader> FReader;
    bool FTagHandlersRegistered = false;

    // Tables.
    struct TTableLoad;
    // Where items go: the target document, or the cell being read (its state is not kept: a cell
    // is entered at its end).
    struct TContainerState {
        TCustomRVData* Data = nullptr;
        Integer InsertPoint = 0, StartPoint = 0, ParaStart = -1, LastParaNo = -1;
        bool FirstTime = true, LastParaStyleWasNew = false;
        TRVCPInfo* PrecedingCP = nullptr;
        // The fields in the order of ContainerFields, to be read or assigned together.
        auto Fields() {
            return std::tie(Data, InsertPoint, StartPoint, ParaStart, LastParaNo, FirstTime, LastParaStyleWasNew,
                PrecedingCP);
        }
    };
    // The loader's fields that describe the current container, as one assignable tuple (saved
    // to and restored from FRootContainer).
    auto ContainerFields() {
        return std::tie(FRVData, FInsertPoint, FStartPoint, FParaStart, FLastParaNo, FFirstTime, FLastParaStyleWasNew,
            FPrecedingCP);
    }
    void DoTableStart(TRVTagInfo* TagInfo);
    void DoTableEnd(TRVTagInfo* TagInfo);
    void DoRowGroupStart(TRVTagInfo* TagInfo);
    void DoTRStart(TRVTagInfo* TagInfo);
    void DoCellEnd(TRVTagInfo* TagInfo);
    void DoBeforeHandlingTableCell(TRVTagInfo* TableTag, TRVTagInfo* CellTag);
    TTableLoad* TableOf(TRVTagInfo* TableTag) const;
    TTableLoad* CurrentTable() const;
    bool CanGrowTable(const TTableLoad& T, Int64 NRows, Int64 NCols) const;
    bool AddTableRows(TTableLoad& T, Integer Count);
    bool AddTableCols(TTableLoad& T, Integer Count);
    void UseContainer(TCustomRVData* Cell);
    TCustomRVData* EnclosingCell() const;
    void ResetTables();
    void SetCellProperties(TTableLoad& T, TRVTableCellData* Cell, TRVTagInfo* TagInfo, TRVCellVAlign RowVAlign);
    TRVTableItemInfo* MakeTable(TTableLoad& T);
    const TRVHTMLSizeWithAuto* ColumnWidth(TRVTagInfo* CellTag) const;
    void SetTableProperties(TTableLoad& T, TRVTableItemInfo* Table);
    std::vector<std::unique_ptr<TTableLoad>> FTables;
    TContainerState FRootContainer;
    bool FInCell = false;
    Int64 FTableCellsMade = 0, FTableCellsClaimed = 0;  // this load's, for MaxExtraTableCellsPerLoad

    // Per load.
    bool FCanAddContent = true;
    bool FFragmentMarkers = false;
    String FBasePath;
    TCustomRVData* FRVData = nullptr;
    TRVStyle* FRVStyle = nullptr;
    Integer FInsertPoint = 0, FStartPoint = 0;
    Integer FIndex = -1;
    Integer FFirstInserted = -1;  // the first item this load inserted itself; -1 none
    bool FFirstTime = true;
    bool FEditFlag = false, FInsertFlag = false;
    TRVHTMLContentPosition FContentPosition = rvhtmlcpNewPara;
    String FCheckpointName;
    bool FClearLeft = false, FClearRight = false;
    Integer FLastParaNo = -1;
    bool FLastParaStyleWasNew = false;
    Integer FParaStart = -1;  // index of the last paragraph's first item
    TRVCPInfo* FPrecedingCP = nullptr;
    std::vector<std::unique_ptr<TSpaceBelow>> FSpaceBelow;
    Integer FParaStylesAtStart = 0;
    // Text styles found for the reader's computed styles (by CacheId, whether the innermost
    // element is inline and whether the text is a link) while no style templates are used; for
    // the style sheet with FTextStylesCached styles. Emptied at the start of every load.
    std::unordered_map<uint64_t, Integer> FTextStyleCache;
    const TRVStyle* FTextStyleCacheSheet = nullptr;
    Integer FTextStylesCached = 0;
};

// Installs the loader's factory, so that every new root document gets a loader.
void fmxRVHtmlLoadInitialization();
void fmxRVHtmlLoadFinalization();
