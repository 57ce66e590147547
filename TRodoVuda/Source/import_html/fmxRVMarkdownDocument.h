// The block tree of a Markdown import and the link reference definitions.
//
// Markdown is read in two passes: the block parser reads every line and grows a tree of blocks
// (paragraphs, headings, code, rules, tables inside block quotes and list items) together with
// the list of link reference definitions; only then is the inline text of each block parsed, so
// a reference link may use a definition that stands later in the file.
//
// The block parser grows the tree through the building operations of the top-level
// TRVMarkdownBlockList, which keeps the current container and the last block added. Operations
// that do not fit the current state raise ERodoVudaError with a "Markdown parsing error: " text.
//
// Texts handed to the building operations are raw UTF-8 bytes; they are decoded to UTF-16 here,
// each malformed byte as U+FFFD (so a file with a stray Latin-1 byte keeps its paragraphs).
#pragma once

#include <map>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"

enum TRVMarkdownBlockType : Byte {
    rvmdbParagraph, rvmdbListItem, rvmdbBlockQuote, rvmdbIndentedCode, rvmdbFencedCode, rvmdbHeading,
    rvmdbThematicBreak, rvmdbTable
};

// The alignment of a table column. The parser produces only the last three (a column without
// colons is rvmdaLeft).
enum TRVMarkdownAlignment : Byte { rvmdaDefault, rvmdaLeft, rvmdaRight, rvmdaCenter };

class TRVMarkdownContainerBlock;
class TRVMarkdownBlockList;

class TRVMarkdownBlock : public rtl::TObject {
public:
    explicit TRVMarkdownBlock(TRVMarkdownBlockType ABlockType) : BlockType(ABlockType) {}
    String ClassName() const override { return u"TRVMarkdownBlock"; }
    virtual Integer GetHeadingLevel() const { return 0; }

    TRVMarkdownContainerBlock* Parent = nullptr;  // nil at top level
    TRVMarkdownBlockType BlockType;
};

// The blocks of the top level or of one container. Owns its blocks: freeing the list frees the
// whole subtree. The top-level list also keeps the building state.
class TRVMarkdownBlockList : public TRVList {
public:
    String ClassName() const override { return u"TRVMarkdownBlockList"; }
    TRVMarkdownBlock* Block(Integer Index) const { return static_cast<TRVMarkdownBlock*>(Get(Index)); }

    // ---- building operations (called on the top-level list only)
    // Sets the block's parent to the current container, appends it to the container's children
    // (or to this list at top level) and makes it the last block. Takes ownership.
    void AddBlock(TRVMarkdownBlock* Block);
    // Decodes Text, removes trailing TAB, U+000B, FF, CR and space (not LF) and adds a paragraph;
    // an empty text still makes a block.
    void AddParagraph(const TRVRawByteString& Text);
    void AddHeading(const TRVRawByteString& Text, Integer Level);
    void AddThematicBreak();
    // Adds an empty fenced code block.
    void StartFencedCodeBlock();
    // Adds code text to the last block when it is a code block of BlockType; indented code
    // otherwise starts a new block, fenced code raises "fenced code is not started". Fenced code
    // is one line per call (even empty); indented code is split at CRs (a remainder after the last
    // CR only when not empty).
    void AddCode(const TRVRawByteString& Text, TRVMarkdownBlockType BlockType);
    // A table with a copy of Alignments (TRVMarkdownAlignment values) and one empty header row.
    void AddTable(const TRVIntegerList* Alignments);
    // A table of ColCount left-aligned columns and no row.
    void AddTableAllLeft(Integer ColCount);
    // Rows and cells go to the last block, which must be a table ("table is not open").
    void AddTableRow(bool IsHeader);
    // Decodes Text, removes the backslash of escaped pipes, adds it to the last row.
    void AddTableCell(const TRVRawByteString& Text, bool UpdateColCount);
    void OpenBlockQuote();
    void CloseBlockQuote();
    void OpenListItem(TRVAnsiChar Char, Integer StartFrom);
    void CloseListItem();
    // Frees all blocks and resets the building state.
    void Clear() override;

    TRVMarkdownContainerBlock* CurrentContainer() const { return FCurrentContainer; }
    TRVMarkdownBlock* LastBlock() const { return FLastBlock; }

private:
    TRVMarkdownContainerBlock* FCurrentContainer = nullptr;
    TRVMarkdownBlock* FLastBlock = nullptr;
};

// Abstract base of block quotes and list items.
class TRVMarkdownContainerBlock : public TRVMarkdownBlock {
public:
    using TRVMarkdownBlock::TRVMarkdownBlock;
    String ClassName() const override { return u"TRVMarkdownContainerBlock"; }
    TRVMarkdownBlockList* Children() const { return FChildren.get(); }

private:
    std::unique_ptr<TRVMarkdownBlockList> FChildren = std::make_unique<TRVMarkdownBlockList>();
};

class TRVMarkdownBlockQuoteBlock : public TRVMarkdownContainerBlock {
public:
    TRVMarkdownBlockQuoteBlock() : TRVMarkdownContainerBlock(rvmdbBlockQuote) {}
    String ClassName() const override { return u"TRVMarkdownBlockQuoteBlock"; }
};

// One list item; consecutive items of a list are siblings.
class TRVMarkdownListItemBlock : public TRVMarkdownContainerBlock {
public:
    TRVMarkdownListItemBlock(TRVAnsiChar AChar, Integer AStartFrom)
        : TRVMarkdownContainerBlock(rvmdbListItem), Char(AChar), StartFrom(AStartFrom) {}
    String ClassName() const override { return u"TRVMarkdownListItemBlock"; }
    // The bullet "*", "+" or "-", or the delimiter "." or ")" of an ordered item.
    TRVAnsiChar Char;
    // The number of an ordered item; 1 for bullets.
    Integer StartFrom;
};

class TRVMarkdownCodeBlock : public TRVMarkdownBlock {
public:
    explicit TRVMarkdownCodeBlock(TRVMarkdownBlockType ABlockType) : TRVMarkdownBlock(ABlockType) {}
    String ClassName() const override { return u"TRVMarkdownCodeBlock"; }
    TRVStringList* Code() const { return FCode.get(); }  // one line per entry, without line ends

private:
    std::unique_ptr<TRVStringList> FCode = std::make_unique<TRVStringList>();
};

class TRVMarkdownThematicBreak : public TRVMarkdownBlock {
public:
    TRVMarkdownThematicBreak() : TRVMarkdownBlock(rvmdbThematicBreak) {}
    String ClassName() const override { return u"TRVMarkdownThematicBreak"; }
};

class TRVMarkdownParagraphBlock : public TRVMarkdownBlock {
public:
    explicit TRVMarkdownParagraphBlock(const TRVUnicodeString& AText, TRVMarkdownBlockType ABlockType = rvmdbParagraph)
        : TRVMarkdownBlock(ABlockType), Text(AText) {}
    String ClassName() const override { return u"TRVMarkdownParagraphBlock"; }
    TRVUnicodeString Text;  // the raw inline text; lines joined by CR
};

class TRVMarkdownHeadingBlock : public TRVMarkdownParagraphBlock {
public:
    TRVMarkdownHeadingBlock(const TRVUnicodeString& AText, Integer ALevel)
        : TRVMarkdownParagraphBlock(AText, rvmdbHeading), Level(ALevel) {}
    String ClassName() const override { return u"TRVMarkdownHeadingBlock"; }
    Integer GetHeadingLevel() const override { return Level; }
    Integer Level;  // 1..6
};

class TRVMarkdownTable : public TRVMarkdownBlock {
public:
    TRVMarkdownTable() : TRVMarkdownBlock(rvmdbTable) {}
    String ClassName() const override { return u"TRVMarkdownTable"; }
    // Appends an empty row. A header row counts in HeaderRowCount only while no body row has
    // been added; later header rows are body rows.
    void AddRow(bool IsHeader);
    // Appends the text to the last row (a row is added first when there is none). With
    // UpdateColCount, a cell beyond the column count adds one left-aligned column.
    void AddCell(const TRVUnicodeString& AText, bool UpdateColCount);
    TRVStringList* Row(Integer Index) const { return static_cast<TRVStringList*>(FRows->Get(Index)); }
    Integer RowCount() const { return FRows->Count(); }
    Integer ColCount() const { return FAlignments->Count(); }
    TRVIntegerList* Alignments() const { return FAlignments.get(); }
    TRVList* Rows() const { return FRows.get(); }
    Integer HeaderRowCount = 0;

private:
    bool FHeaderEnded = false;
    std::unique_ptr<TRVIntegerList> FAlignments = std::make_unique<TRVIntegerList>();
    std::unique_ptr<TRVList> FRows = std::make_unique<TRVList>();
};

class TRVMarkdownLinkDefinition : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVMarkdownLinkDefinition"; }
    TRVUnicodeString Ref, Target, Title;
};

// The link reference definitions in the order they were found. Lookups ignore letter case (the
// engine's case-insensitive comparison); the first of several definitions with equal labels
// wins. An index kept beside the list makes each lookup logarithmic.
class TRVMarkdownLinkDefinitionList : public TRVList {
public:
    String ClassName() const override { return u"TRVMarkdownLinkDefinitionList"; }
    TRVMarkdownLinkDefinition* Definition(Integer Index) const {
        return static_cast<TRVMarkdownLinkDefinition*>(Get(Index));
    }
    // Appends a definition (the list owns it) and returns its index.
    Integer AddDefinition(const TRVUnicodeString& ARef, const TRVUnicodeString& ATarget, const TRVUnicodeString& ATitle);
    // The index of the first definition whose Ref equals ARef ignoring case, or -1.
    Integer FindRef(const TRVUnicodeString& ARef) const;
    // Clears both outputs, then fills them from the found definition.
    bool GetLink(const TRVUnicodeString& ARef, TRVUnicodeString& ATarget, TRVUnicodeString& ATitle) const;
    void Clear() override;

private:
    struct TLess {
        bool operator()(const TRVUnicodeString& A, const TRVUnicodeString& B) const;
    };
    std::map<TRVUnicodeString, Integer, TLess> FIndex;
};

// Raises ERodoVudaError "Markdown parsing error: " + Text (a broken invariant of the parser).
[[noreturn]] void RVMarkdownParsingError(const char16_t* Text);
// Decodes the UTF-8 bytes of the Markdown source; a malformed byte becomes U+FFFD.
TRVUnicodeString RVMarkdownDecodeUTF8(const TRVRawByteString& S);
// Removes trailing TAB, U+000B, FF, CR and space (not LF).
TRVUnicodeString RVMarkdownTrimRight(const TRVUnicodeString& S);
// Removes the backslash of "\|" when the backslash is not itself escaped ("\\|" stays).
TRVUnicodeString RVMarkdownUnescapeCellPipes(const TRVUnicodeString& S);
