// The Markdown writer of the document container: TCustomRVData::DoSaveMarkdownToStream,
// SaveMarkdownToStream and SaveMarkdown (declared with the container) are defined in
// fmxRVMarkdownSave.cpp on top of the walker declared here.
//
// A document (or its selection) becomes CommonMark text: paragraphs separated by an empty line,
// ATX or Setext headings, block quotes (paragraphs of a "Quote" template), nested bullet and
// numbered lists, emphasis, hyperlinks, hard line breaks, and whatever the items write
// themselves (pictures, breaks, notes, tables). Lines are wrapped at the saving data's
// LineWidth. The text is UTF-16LE while it is written.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

class TCustomRVData;
class TRVMarkdownSavingData;

// Writes items StartItemNo..EndItemNo of RVData (the first from StartOffs, the last up to
// EndOffs: characters from 1 for text items, 0 before and 1 after other items) as Markdown,
// UTF-16LE, into Stream; at Level 0 outside single-line mode the footnote definitions
// collected in SavingData follow the text. Exceptions pass to the caller.
void RVWriteMarkdownItems(TCustomRVData* RVData, rtl::TStream* Stream, TRVMarkdownSavingData* SavingData,
    Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs);
