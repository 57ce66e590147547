// The Markdown loader: runs the block parser over Markdown bytes and turns its events into items
// of a document (text, tab, list marker, picture and hot picture, horizontal line), with the
// paragraph, text and list styles they need found in or added to the document's style sheet.
// It serves a document's Markdown load (appending) and the editor's Markdown insertion (at an
// item index, as an undoable edit); the start-up of this unit makes it the document model's
// Markdown loader.
//
// Bytes: a UTF-8 byte-order mark is skipped; a UTF-16 one (FF FE or FE FF) makes the rest be
// read as UTF-16 and converted; anything else is taken as UTF-8, malformed bytes as U+FFFD.
//
// Tables become table items (header rows are heading rows, header text bold). A table of more
// than MaxTableCells cells (a hostile header of thousands of columns over thousands of short
// rows) is read as text instead: one paragraph per cell that the Markdown has, in the quote and
// list context of the table, without the empty cells given to short rows.
//
// Pictures: "data:" URIs are decoded; any other source is a local path (percent escapes
// decoded, made absolute against the base path, "file:" URLs turned into paths), offered first
// to the document's ImportPicture event; only a regular file of at most MaxPictureFileSize bytes
// is read. Network addresses are never read here. A picture that cannot be loaded becomes a copy
// of the style sheet's invalid-picture image.
#pragma once

#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "import_html/fmxRVMarkdownParser.h"

class TRVStyle;
class TRVStyleTemplate;
class TRVTableItemInfo;

class TRVMarkdownItemLoader : public TRVMarkdownLoader {
public:
    static constexpr Int64 MaxPictureFileSize = Int64(256) << 20;
    static constexpr Int64 DefaultMaxTableCells = 1000000;
    // Tables of more cells than this (rows × columns) are read as paragraphs.
    Int64 MaxTableCells = DefaultMaxTableCells;

    explicit TRVMarkdownItemLoader(TRVMarkdownProperties* AProperties) : FProperties(AProperties) {}
    ~TRVMarkdownItemLoader() override;
    String ClassName() const override { return u"TRVMarkdownItemLoader"; }

    // Appends the Markdown at the end of ARVData.
    bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, const String& BasePath) override;
    // Inserts at item Index in editing mode; Index becomes the first inserted item (-1: none).
    bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* ARVData, const String& Path, Integer& Index) override;
    // Opens the file, with its folder as base path.
    bool LoadFromFile(const String& FileName, TCustomRVData* ARVData);

private:
    struct TContainer {
        TRVStyleLength Indent;  // the total indent of content inside it
        Integer ListLevelNo;    // -1 for a block quote
    };

    bool Run(rtl::TStream* Stream, TCustomRVData* ARVData, const String& BasePath, Integer Index, bool Editing);
    void Init(TCustomRVData* ARVData);
    void Done();
    void Connect(TRVMarkdownParser& Parser);

    TRVStyleLength TotalIndent() const { return FContainers.empty() ? 0 : FContainers.back().Indent; }
    Integer LastListLevelNo() const;
    Integer ParaNoFor(TRVMDPosition Position, bool Code, Integer HeadingLevel, TRVMarkdownAlignment Alignment);
    Integer MakeParaStyle(bool Code, Integer HeadingLevel, TRVMarkdownAlignment Alignment);
    Integer MakeTextStyle(bool Code, bool TableHeader, Integer HeadingLevel, Integer ParaNo, PRVMDTextInfo Info);
    TRVMarkdownTextStyles TextStylesOf(PRVMDTextInfo Info) const;
    Integer FindOrAddTextStyle(const TFontInfo& Style);
    Integer FindOrAddParaStyle(const TParaInfo& Style);
    TRVUnicodeString ProcessLinkTarget(const TRVUnicodeString& Target, Integer& StyleNo, TRVTag& Tag);
    // The paragraph of a run; a waiting list marker takes it and the run continues its line.
    Integer TakeParagraph(TRVMDPosition& Position, bool Code, Integer HeadingLevel);
    void AddText(TRVMDPosition Position, const TRVUnicodeString& Text, TRVMarkdownBlockType BlockType,
                 Integer HeadingLevel, PRVMDTextInfo Info);
    void AddImage(TRVMDPosition Position, TRVMarkdownBlockType BlockType, Integer HeadingLevel,
                  const TRVUnicodeString& Src, const TRVUnicodeString& Alt, const TRVUnicodeString& Title,
                  PRVMDTextInfo Info);
    // The picture at Src, or null; Named receives the location of a picture named by a file or an
    // address (relative names made absolute against the base path), which a picture that does
    // not load keeps.
    TRVGraphicFM* LoadPicture(const TRVUnicodeString& Src, TRVUnicodeString* Named = nullptr);
    void StartList(TRVAnsiChar Character, Integer StartFrom);
    void EndList();
    void StartListItem(TRVAnsiChar Character, Integer StartFrom);
    void EndListItem();
    void FlushWaitingMarker();
    void AddItem(TCustomRVItemInfo* Item, const TRVUnicodeString& Text, TRVMDPosition Position);

    TRVMarkdownProperties* FProperties;
    std::vector<TContainer> FContainers;
    String FBasePath;
    TCustomRVData* FTarget = nullptr;
    TRVStyle* FStyle = nullptr;
    rtl::TObject* FControl = nullptr;
    Integer FIndex = 0;       // where the next item goes
    Integer FFirstIndex = -1; // the first item inserted
    bool FEditing = false;
    bool FFirstItem = true;
    Integer FListLevel = -1, FQuoteLevel = -1;
    Integer FListNo = -1;
    bool FFirstListItem = false;
    Integer FWaitingMarker = -1;  // the list marker still waiting for its text
    TRVStyleLength FQuoteIndent = 0;
    Integer FDefaultParaNo = 0, FDefaultTextNo = 0;
    // The style templates, when the document uses them (each may be null).
    TRVStyleTemplate *FQuoteTemplate = nullptr, *FCodeBlockTemplate = nullptr, *FCodeSpanTemplate = nullptr,
                     *FStrongTemplate = nullptr, *FEmphasisTemplate = nullptr, *FHyperlinkTemplate = nullptr,
                     *FNormalTemplate = nullptr;
    bool FUseTemplates = false;
    bool FRightToLeft = false;  // the target document is right-to-left
    bool FInTable = false, FHeaderRow = false;
    TRVMarkdownAlignment FCellAlignment = rvmdaDefault;
    std::unique_ptr<TRVMarkdownParser> FParser;
    // The table being read: built on its own and added when it ends; meanwhile the items go
    // into its current cell, and the document and insertion point it interrupted wait here.
    std::unique_ptr<TCustomRVItemInfo> FTableItem;
    TRVTableItemInfo* FTable = nullptr;
    TCustomRVData* FOuterTarget = nullptr;
    Integer FOuterIndex = 0, FTableRow = -1, FTableCol = -1, FTableHeaderRows = 0;
    bool FOuterFirstItem = true;
    bool FTableAsText = false;  // the table is too large: its cells are read as paragraphs
    bool InTableCell() const { return FTable && FTarget != FOuterTarget; }
    void StartTable(Integer Rows, Integer Cols);
    void StartTableCell();
    void EndTable();
};

// Start-up and shutdown of the unit: sets and clears the document model's Markdown loader.
void fmxRVMarkdownLoadInitialization();
void fmxRVMarkdownLoadFinalization();
