// The tag parsers of the HTML reader: per tag, how its raw content is read, which open elements
// it closes implicitly, which presentational attributes become CSS properties, what happens when
// it opens and closes, and the charset, base-path, style-sheet and document-mode declarations.
// Each parser class has one stateless instance; the reader finds it by tag name.
#pragma once

#include <memory>
#include <vector>

#include "import_html/fmxRVHtmlReader.h"

class TRVHTMLReader;

// Registers the 40 tag names of the reader's parsers.
void RVRegisterHTMLTagParsers(TRVHTMLReader& Reader);
// The parser of block tags without a parser of their own.
TRVTagParserClass RVBlockTagParser();

// Per-element data of a list container (ul, ol).
class TRVListContainerTagParserData : public TRVTagParserData {
public:
    String ClassName() const override { return u"TRVListContainerTagParserData"; }
    TRVListContainerTagParserData* Parent = nullptr;
    Integer Level = 0;
    // The loader's list state, owned.
    std::unique_ptr<rtl::TObject> UserData;
};

// A column (col) or column group (colgroup) of a table, made from its computed style.
class TRVCustomColData : public rtl::TObject {
public:
    TRVCustomColData(TRVHTMLStylesInfo& Style, Integer ASpan);
    Integer Span = 1;
    TRVHTMLColor BackgroundColor;
    String BackgroundImageUrl;
    TRVHTMLSizeWithAuto Width;
    TRVHTMLTextAlign TextAlign;
    TRVHTMLVerticalAlign VerticalAlign;
};
class TRVColData : public TRVCustomColData {
public:
    using TRVCustomColData::TRVCustomColData;
    String ClassName() const override { return u"TRVColData"; }
};
class TRVColGroupData : public TRVCustomColData {
public:
    using TRVCustomColData::TRVCustomColData;
    String ClassName() const override { return u"TRVColGroupData"; }
    std::vector<std::unique_ptr<TRVColData>> Columns;
};

// Per-element data of a table: its columns and the column of the cell being opened.
class TRVTableTagParserData : public TRVTagParserData {
public:
    String ClassName() const override { return u"TRVTableTagParserData"; }
    std::vector<std::unique_ptr<TRVCustomColData>> Columns;
    // Index of the column of the cell being opened (set by the loader); -1 for none.
    Integer Column = -1;
    bool IsColGroupOpen = false;
    bool Injected = false;

    void AddColumn(TRVHTMLStylesInfo& Style, Integer Span);
    void AddColumnGroup(TRVHTMLStylesInfo& Style, Integer Span);
    void CloseColumnGroup() { IsColGroupOpen = false; }
    const TRVCustomColData* GetCurrentColData() const;
    // Makes the row group above the cell inherit the current column's properties.
    void Inject(TRVHTMLReader* Reader);
    void Restore(TRVHTMLReader* Reader);
};
