// A generator of large, varied documents for benchmarks and fuzz seeds: a style sheet with many
// text, paragraph and list styles, and pages of paragraphs made of runs in those styles (and
// now and then a few one-run paragraphs in one style, as in a list of short lines), with
// tabs and breaks (where their item kinds exist), tags, hints and checkpoints. On request it adds
// list paragraphs, footnotes with documents of their own, captions with sequence fields,
// small pictures and tables. Deterministic for a given seed. It uses only the engine (no test framework),
// so benchmarks can link it.
#pragma once

#include <cstdint>

#include "document/fmxCRVData.h"

namespace rvtest {

struct TRVTestDocGenOptions {
    int Pages = 1;
    int CharsPerPage = 3300;    // about 1,000,000 characters in 300 pages
    int TextStyles = 200;
    int ParaStyles = 100;
    int ListStyles = 10;
    bool NonTextItems = true;   // tabs and breaks, added only where their kinds exist
    bool Extras = true;         // tags, hints and checkpoints now and then
    // The richer content is off by default, so that documents made without asking for it stay
    // the same. Each kind is added only where its item kind is registered with the factory
    // (RVTestRegisterItemKinds).
    bool Lists = false;     // runs of list paragraphs: markers of several lists and levels
    bool Footnotes = false; // now and then a footnote whose document has one or two paragraphs
    bool Captions = false;  // caption paragraphs ("Figure 3. ...") with a sequence field
    bool Pictures = false;  // small pictures in paragraphs of their own (one tiny PNG, copied)
    // About one table a page, added on top of the page's text (the text stays the same as
    // without tables): 2 to 5 rows of 2 to 4 cells holding a short paragraph each, now and then
    // a merged top row, coloured cells, a heading row or a small table nested in a cell. Not part
    // of the rich options.
    bool Tables = false;
    uint32_t Seed = 1;
};

// The options with every kind of content on.
TRVTestDocGenOptions RVTestRichDocGenOptions(int Pages);

// Registers the item kinds the generator can add (tabs, breaks, pictures, list markers, labels,
// sequence fields, notes) with the item factory, in the engine's start-up order, and makes the
// graphic handler. Runs once; for programs that do not start the whole engine.
void RVTestRegisterItemKinds();

// Appends styles until the sheet holds the numbers asked for; every added style differs from
// the others (sizes, colours, indents, list formats).
void RVTestFillStyles(TRVStyle* Style, const TRVTestDocGenOptions& Options);

// Appends Pages × CharsPerPage characters (about) of paragraphs to Data, whose style sheet must
// already hold the styles (RVTestFillStyles). Answers the number of characters added (those of
// the footnotes' documents and of table cells included). Markers and sequence fields number as
// in a real document when the root of Data owns a marker list and a sequence list.
int64_t RVTestGenerateDocument(TCustomRVData* Data, const TRVTestDocGenOptions& Options);

}  // namespace rvtest
