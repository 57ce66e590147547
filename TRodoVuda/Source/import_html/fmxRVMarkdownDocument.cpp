/*
 * Builds a tree of Markdown blocks and a lookup for link labels. A call that starts a block passes
 * it to AddBlock, which places it under the open container and remembers it as the last block.
 * Code text, table rows and cells then go to that remembered block if its type fits, so the order
 * of calls decides where text lands. Opening a quote or list item makes it the current container
 * and closing it returns to its parent, so closes must mirror opens. Link definitions are kept
 * apart, in a list with a map from label to position.
 */
#include "import_html/fmxRVMarkdownDocument.h"

#include "foundation/fmxRVStrFuncs.h"

namespace {

bool IsTrailingBlank(Char Ch) { return Ch == 9 || Ch == 11 || Ch == 12 || Ch == 13 || Ch == 32; }

}  // namespace

// Callers rely on this not returning: after a failed check they go on to cast or dereference the
// block.
[[noreturn]] void RVMarkdownParsingError(const char16_t* Text) {
    throw ERodoVudaError(String(u"Markdown parsing error: ") + Text);
}

TRVUnicodeString RVMarkdownDecodeUTF8(const TRVRawByteString& S) { return rtl::UTF8DecodeLenient(S); }

TRVUnicodeString RVMarkdownTrimRight(const TRVUnicodeString& S) {
    size_t n = S.size();
    while (n > 0 && IsTrailingBlank(S[n - 1])) --n;
    return S.substr(0, n);
}

TRVUnicodeString RVMarkdownUnescapeCellPipes(const TRVUnicodeString& S) {
    TRVUnicodeString r;
    r.reserve(S.size());
    bool escaped = false;
    for (size_t i = 0; i < S.size(); ++i) {
        Char ch = S[i];
        // A backslash in the last position has nothing to escape and is kept.
        if (ch == u'\\' && i + 1 < S.size()) {
            if (S[i + 1] == u'|' && !escaped) continue;  // the backslash goes, the pipe stays
            escaped = !escaped;
        }
        r += ch;
    }
    return r;
}

// ---------------------------------------------------------------- TRVMarkdownBlockList

void TRVMarkdownBlockList::AddBlock(TRVMarkdownBlock* Block) {
    Block->Parent = FCurrentContainer;
    // The child list gets a plain Add, so the building state changes in the top-level list alone.
    if (FCurrentContainer)
        FCurrentContainer->Children()->Add(Block);
    else
        Add(Block);
    FLastBlock = Block;
}

void TRVMarkdownBlockList::AddParagraph(const TRVRawByteString& Text) {
    AddBlock(new TRVMarkdownParagraphBlock(RVMarkdownTrimRight(RVMarkdownDecodeUTF8(Text))));
}

void TRVMarkdownBlockList::AddHeading(const TRVRawByteString& Text, Integer Level) {
    AddBlock(new TRVMarkdownHeadingBlock(RVMarkdownTrimRight(RVMarkdownDecodeUTF8(Text)), Level));
}

void TRVMarkdownBlockList::AddThematicBreak() { AddBlock(new TRVMarkdownThematicBreak()); }

void TRVMarkdownBlockList::StartFencedCodeBlock() { AddBlock(new TRVMarkdownCodeBlock(rvmdbFencedCode)); }

void TRVMarkdownBlockList::AddCode(const TRVRawByteString& Text, TRVMarkdownBlockType BlockType) {
    TRVMarkdownCodeBlock* block = nullptr;
    // A container just opened is itself the last block, so indented code inside it starts a new
    // block.
    if (FLastBlock && FLastBlock->BlockType == BlockType &&
        (BlockType == rvmdbIndentedCode || BlockType == rvmdbFencedCode))
        block = static_cast<TRVMarkdownCodeBlock*>(FLastBlock);
    else if (BlockType == rvmdbIndentedCode) {
        block = new TRVMarkdownCodeBlock(rvmdbIndentedCode);
        AddBlock(block);
    } else
        RVMarkdownParsingError(u"fenced code is not started");
    TRVUnicodeString s = RVMarkdownDecodeUTF8(Text);
    if (BlockType == rvmdbFencedCode) {
        block->Code()->Add(s);
        return;
    }
    // "a\r\rb" gives "a", "" and "b", while "a\r" gives just "a".
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'\r') {
            block->Code()->Add(s.substr(start, i - start));
            start = i + 1;
        }
    if (start < s.size()) block->Code()->Add(s.substr(start));
}

void TRVMarkdownBlockList::AddTable(const TRVIntegerList* Alignments) {
    auto* table = new TRVMarkdownTable();
    table->Alignments()->Assign(Alignments);
    AddBlock(table);
    table->AddRow(true);
}

void TRVMarkdownBlockList::AddTableAllLeft(Integer ColCount) {
    auto* table = new TRVMarkdownTable();
    table->Alignments()->InitWith(rvmdaLeft, ColCount);
    AddBlock(table);
}

void TRVMarkdownBlockList::AddTableRow(bool IsHeader) {
    if (!FLastBlock || FLastBlock->BlockType != rvmdbTable) RVMarkdownParsingError(u"table is not open");
    // The cast relies on the type check above.
    static_cast<TRVMarkdownTable*>(FLastBlock)->AddRow(IsHeader);
}

void TRVMarkdownBlockList::AddTableCell(const TRVRawByteString& Text, bool UpdateColCount) {
    if (!FLastBlock || FLastBlock->BlockType != rvmdbTable) RVMarkdownParsingError(u"table is not open");
    static_cast<TRVMarkdownTable*>(FLastBlock)
        ->AddCell(RVMarkdownUnescapeCellPipes(RVMarkdownDecodeUTF8(Text)), UpdateColCount);
}

void TRVMarkdownBlockList::OpenBlockQuote() {
    auto* block = new TRVMarkdownBlockQuoteBlock();
    // Must come before the container changes, or the quote would become its own parent and child.
    AddBlock(block);
    FCurrentContainer = block;
}

void TRVMarkdownBlockList::CloseBlockQuote() {
    // Checking the type enforces nesting: a list item opened inside the quote has to be closed
    // first.
    if (!FCurrentContainer || FCurrentContainer->BlockType != rvmdbBlockQuote)
        RVMarkdownParsingError(u"block quote is not open");
    // Parent is null for an outermost quote, which brings building back to the top level.
    FCurrentContainer = FCurrentContainer->Parent;
}

void TRVMarkdownBlockList::OpenListItem(TRVAnsiChar Char, Integer StartFrom) {
    auto* block = new TRVMarkdownListItemBlock(Char, StartFrom);
    AddBlock(block);
    FCurrentContainer = block;
}

void TRVMarkdownBlockList::CloseListItem() {
    if (!FCurrentContainer || FCurrentContainer->BlockType != rvmdbListItem)
        RVMarkdownParsingError(u"list item is not open");
    FCurrentContainer = FCurrentContainer->Parent;
}

void TRVMarkdownBlockList::Clear() {
    // Both pointers refer to blocks that the list owns, so they must not outlive the clearing
    // below.
    FCurrentContainer = nullptr;
    FLastBlock = nullptr;
    TRVList::Clear();
}

// ---------------------------------------------------------------- TRVMarkdownTable

void TRVMarkdownTable::AddRow(bool IsHeader) {
    // Rows added as header, header, body, header leave HeaderRowCount at 2.
    FRows->Add(new TRVStringList());
    if (!IsHeader)
        FHeaderEnded = true;
    else if (!FHeaderEnded)
        ++HeaderRowCount;
}

void TRVMarkdownTable::AddCell(const TRVUnicodeString& AText, bool UpdateColCount) {
    // This implicit row is a body row, so a header row added later no longer counts as one.
    if (FRows->Count() == 0) AddRow(false);
    TRVStringList* row = Row(FRows->Count() - 1);
    row->Add(AText);
    // With two columns, a third cell makes 3 > 2 and adds one alignment; without UpdateColCount
    // the row just grows longer than ColCount.
    if (UpdateColCount && row->Count() > FAlignments->Count()) FAlignments->Add(rvmdaLeft);
}

// ---------------------------------------------------------------- TRVMarkdownLinkDefinitionList

bool TRVMarkdownLinkDefinitionList::TLess::operator()(const TRVUnicodeString& A, const TRVUnicodeString& B) const {
    // Labels that compare as 0 are one key to the map, which is what makes lookups ignore case.
    return RVCompareTextW(A, B) < 0;
}

Integer TRVMarkdownLinkDefinitionList::AddDefinition(const TRVUnicodeString& ARef, const TRVUnicodeString& ATarget,
                                                     const TRVUnicodeString& ATitle) {
    auto* def = new TRVMarkdownLinkDefinition();
    def->Ref = ARef;
    def->Target = ATarget;
    def->Title = ATitle;
    Integer index = Add(def);
    // With "Foo" at 0 and "foo" at 1, both stay in the list but FindRef returns 0 for either.
    FIndex.emplace(ARef, index);  // an earlier equal label keeps its entry: the first wins
    return index;
}

Integer TRVMarkdownLinkDefinitionList::FindRef(const TRVUnicodeString& ARef) const {
    auto it = FIndex.find(ARef);
    return it == FIndex.end() ? -1 : it->second;
}

bool TRVMarkdownLinkDefinitionList::GetLink(const TRVUnicodeString& ARef, TRVUnicodeString& ATarget,
                                            TRVUnicodeString& ATitle) const {
    // Clearing precedes the lookup, so ARef must not be the same object as an output.
    ATarget.clear();
    ATitle.clear();
    Integer index = FindRef(ARef);
    if (index < 0) return false;
    ATarget = Definition(index)->Target;
    ATitle = Definition(index)->Title;
    return true;
}

void TRVMarkdownLinkDefinitionList::Clear() {
    // The map holds list positions, so it has to be emptied together with the list.
    FIndex.clear();
    TRVList::Clear();
}
