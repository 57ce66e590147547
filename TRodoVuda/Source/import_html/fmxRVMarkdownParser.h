// The block parser of Markdown: reads a Markdown file and reports its content as events (list,
// list-item, block-quote, code-block and table boundaries, thematic breaks, text runs and
// pictures). It builds no document items; the Markdown loader listens to the events.
//
// Two passes: the first reads the file line by line and grows the block tree and the link
// reference definitions (fmxRVMarkdownDocument); the second walks the tree and hands the text of
// paragraphs, headings and table cells to the inline parser, whose events it forwards with the
// type and heading level of the block.
//
// The block rules are CommonMark 0.30's (containers with lazy continuation, list items with
// marker-relative indentation, block quotes, indented and fenced code, ATX and setext headings,
// thematic breaks, link reference definitions) plus pipe tables in the standard syntax or with
// "||" header separators. Meant differences: no HTML blocks (raw HTML is inline only, through
// the application's handlers), no tight or loose lists, fenced-code info strings are ignored.
//
// Bounds for hostile input: containers nest at most MaxContainerDepth deep (a deeper ">" or
// list marker is text of the innermost container); the empty cells that short table rows are
// given are at most MaxFillerCells per table (past it short rows keep only their own cells).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVSavingData.h"
#include "import_html/fmxRVMarkdownDocument.h"
#include "import_html/fmxRVMarkdownInlineParser.h"
#include "rtl/Classes.h"

class TRVMarkdownParser;

// Thrown by an event handler to stop a load without an error (LoadFromStream answers false).
class TRVMarkdownAbort {};

using TRVMarkdownStartListItemEvent = std::function<void(TRVMarkdownParser* Sender, TRVAnsiChar Character,
                                                         Integer StartFrom)>;
using TRVMarkdownNotifyEvent = std::function<void(TRVMarkdownParser* Sender)>;
// Info is null for code lines and for the empty cells of short rows.
using TRVMarkdownTextEvent = std::function<void(TRVMarkdownParser* Sender, TRVMDPosition Position,
                                                const TRVUnicodeString& Text, TRVMarkdownBlockType BlockType,
                                                Integer HeadingLevel, PRVMDTextInfo Info)>;
using TRVMarkdownImageEvent = std::function<void(TRVMarkdownParser* Sender, TRVMDPosition Position,
                                                 TRVMarkdownBlockType BlockType, Integer HeadingLevel,
                                                 const TRVUnicodeString& Src, const TRVUnicodeString& Alt,
                                                 const TRVUnicodeString& Title, PRVMDTextInfo Info)>;
using TRVMarkdownCustomHTMLTagOutputEvent = std::function<void(
    TRVMarkdownParser* Sender, TRVMDPosition Position, TRVMarkdownBlockType BlockType, Integer HeadingLevel,
    const TRVUnicodeString& TagName, const TRVUnicodeString& Content, TRVStringList* Attributes,
    TRVMDCustomHTMLTagType Processing, PRVMDTextInfo Info)>;
using TRVMarkdownTableEvent = std::function<void(TRVMarkdownParser* Sender, Integer RowCount, Integer ColCount)>;
using TRVMarkdownRowEvent = std::function<void(TRVMarkdownParser* Sender, bool IsHeader)>;
using TRVMarkdownCellEvent = std::function<void(TRVMarkdownParser* Sender, TRVMarkdownAlignment Alignment)>;

class TRVMarkdownParser : public rtl::TObject {
public:
    static constexpr Integer MaxContainerDepth = 100;
    static constexpr Integer MaxFillerCells = 100000;
    // Lines are read in chunks of this many bytes (one more when a chunk ends with CR, so that
    // CR LF is never split).
    static constexpr Integer ChunkSize = 1024;

    TRVMarkdownParser();
    ~TRVMarkdownParser() override;
    String ClassName() const override { return u"TRVMarkdownParser"; }

    // Parses the stream from its position to its end, then reports the tree. Any exception (a
    // parsing error or one raised by an event handler) gives false; events may have fired.
    bool LoadFromStream(rtl::TStream* Stream);

    TRVMarkdownBlockList* Blocks() const { return FBlocks.get(); }
    TRVMarkdownLinkDefinitionList* LinkDefinitions() const { return FLinkDefinitions.get(); }

    TRVMarkdownNotifyEvent OnThematicBreak, OnEndBlockQuote, OnStartBlockQuote;
    TRVMarkdownStartListItemEvent OnStartListItem;
    TRVMarkdownNotifyEvent OnEndListItem;
    TRVMarkdownTextEvent OnText;
    TRVMarkdownNotifyEvent OnEndCodeBlock, OnStartCodeBlock;
    TRVMarkdownImageEvent OnImage;
    bool CollapseSpacesInText = true;
    bool CollapseSpacesInCodeSpans = true;
    TRVMarkdownNotifyEvent OnEndList;
    TRVMarkdownStartListItemEvent OnStartList;
    TRVCustomHTMLTagParseEvent OnCustomHTMLTagParse;
    TRVMarkdownCustomHTMLTagOutputEvent OnCustomHTMLTagOutput;
    bool AllowTables = false;
    Integer MinTableDashCount = 1;
    TRVMarkdownTableEvent OnTableStart;
    TRVMarkdownNotifyEvent OnTableEnd;
    TRVMarkdownCellEvent OnTableCell;
    TRVMarkdownRowEvent OnTableRow;
    bool KeepLineBreaks = false;
    bool TableMustStartBlock = false;
    TRVMarkdownTableSyntax TableSyntax = rvmdtsStandard;

private:
    struct TContainer {
        TRVMarkdownBlockType BlockType;
        Integer Indent;  // list items: where the content starts, relative to the enclosing content
        TRVAnsiChar Character;
        bool IsEmpty, IsFirstLine;
    };
    using Line = std::string;

    void ReadLines(rtl::TStream* Stream);
    void ProcessLine(Line& L);
    void ProcessFenceLine(Line& L, size_t Pos);
    void ContinueContainers(Line& L, size_t& Pos, bool& Lazy, bool& Done);
    void CloseContainersFrom(size_t Index);
    void CloseForBlankLine(size_t Index);
    void CloseContainer();
    void HandleBlankLine(size_t Index, Integer Indent);
    void FinishBlock(bool Finishing);
    void AddIndentedCodeLine(const Line& L, Integer Indent, size_t FirstNB);
    void AppendParagraphLine(const Line& L, size_t FirstNB);
    bool CanBeLazy(Line& L, size_t Pos);
    void AddParagraph(const std::string& Text);
    // Removes the link reference definitions at the start of Text.
    void ExtractLinkDefinitions(std::string& Text);
    bool TryStandardTable(const Line& L, size_t FirstNB);
    bool TryAtlassianRow(const Line& L, size_t FirstNB);
    bool AddStandardRow(const Line& L, size_t FirstNB);

    void Output();
    void OutputBlocks(TRVMarkdownBlockList* List);
    void OutputTable(TRVMarkdownTable* Table);
    void OutputInline(const TRVUnicodeString& Text);

    std::unique_ptr<TRVMarkdownBlockList> FBlocks;
    TRVMarkdownBlock* FOutputBlock = nullptr;
    std::unique_ptr<TRVMarkdownLinkDefinitionList> FLinkDefinitions;
    struct {
        bool JustStarted = false;
        char Character = 0;
        Integer Indent = 0, OpeningLength = 0;
    } FFence;
    bool FMayBeLazy = false;
    std::vector<TContainer> FContainers;
    TRVMarkdownBlockType FBlockType = rvmdbParagraph;
    std::string FPendingText;
    std::string FPendingBlankCode;  // blank code lines since the last indented code line
    std::unique_ptr<TRVMarkdownInlineParser> FInline;
};

// Helpers of the line analysis, shared with the tests.
// Expands the tabs of the blank run starting at Pos (columns count from the line's first byte).
void RVMarkdownExpandBlanks(std::string& L, size_t Pos);
// The length of an ATX closing sequence at the end of S (trailing blanks, a run of "#" preceded
// by a blank or making the whole text, and the blanks before it), or of the trailing blanks.
size_t RVMarkdownATXClosingLength(const std::string& S);
// Parses a delimiter row from Pos; fills the alignments. False when it is none.
bool RVMarkdownParseDelimiterRow(const std::string& L, size_t Pos, Integer MinDashCount,
                                 std::vector<TRVMarkdownAlignment>& Alignments);
// Cuts a table row into cell texts (each trimmed).
std::vector<std::string> RVMarkdownSplitRow(const std::string& L, size_t Pos, bool Atlassian, bool& AtlassianHeader,
                                            bool& AtlassianValid);
