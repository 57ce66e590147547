// A generator of large, varied documents for benchmarks and fuzz seeds: a style sheet with many
// text, paragraph and list styles, and pages of paragraphs made of runs in those styles (and
// now and then a few one-run paragraphs in one style, as in a list of short lines), with
// tabs and breaks (where their item kinds exist), tags, hints and checkpoints. Deterministic
// for a given seed. It uses only the engine (no test framework), so benchmarks can link it.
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
    uint32_t Seed = 1;
};

// Appends styles until the sheet holds the numbers asked for; every added style differs from
// the others (sizes, colours, indents, list formats).
void RVTestFillStyles(TRVStyle* Style, const TRVTestDocGenOptions& Options);

// Appends Pages × CharsPerPage characters (about) of paragraphs to Data, whose style sheet must
// already hold the styles (RVTestFillStyles). Answers the number of characters added.
int64_t RVTestGenerateDocument(TCustomRVData* Data, const TRVTestDocGenOptions& Options);

}  // namespace rvtest
