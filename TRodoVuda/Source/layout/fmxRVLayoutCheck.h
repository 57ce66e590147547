// The layout invariant check: what every formatting pass must leave behind in a document's draw
// items, checked over the whole list.
//
// The formatting passes (full and partial) call RVLayoutCheckAfterFormatting when they end. It
// does nothing unless the process-wide switch is on: test and fuzz programs turn it on at start
// (tests/support/main.cpp, fuzz/replay_main.cpp, fuzz/FuzzQt.h); the program leaves it off, so a
// layout that breaks a rule costs it nothing and stops nothing there. With the switch on, the
// first violation goes to the handler: by default a message on stderr and abort(), so a fuzz
// run crashes on it; a GoogleTest program installs a handler that fails the running test.
#pragma once

#include <functional>
#include <string>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"

class TCustomRVFormattedData;

// What the check needs of the pass that laid the document out: the left margin it used and the
// resolutions it converted paragraph indents with (device units, as the draw items).
struct TRVLayoutCheckArea {
    TRVCoord LeftMargin = 0;
    TRVScreenAndDevice SaD;
    TRVCoord MinLineWidth = 1;
};

// The first violation of the layout invariants in Data's draw items, as one sentence naming the
// draw item and the item; empty when there is none. The rules:
//
// 1. Order. There are no empty slots; the first draw item starts a line; the draw items follow
//    the items in order: every shown item (not skipped as hidden) has its draw items next to
//    each other, after those of the shown item before it, and none belongs to an item that is
//    skipped or missing. An item's DrawItemNo is its first draw item (not checked for a document
//    that shares the items of another). Lines go down: the top of a line (the smallest top of
//    its draw items other than floating boxes) is not above the top of the line before.
// 2. Cover. A non-text item has one draw item (Offs 0, TextLength 0 are not required). A text
//    item's draw items cover its characters in order without overlap and without gaps, from the
//    first character to the last, with one exception when the document trims (rvflTrim): the
//    spaces where a line wraps belong to no line (the one that ends the line and the one that
//    would begin the next), so spaces, and nothing else, may be missing before a draw item that
//    starts a line, and at the end of the item before a line start or the end of the document.
//    An empty text item has one draw item, Offs 1, TextLength 0.
// 3. Width. The right edge of the text area is the left margin plus the larger of DocumentWidth
//    and TextWidth, plus the size of the paragraph's right indent when that is negative (its
//    lines reach into the margin). No draw item other than a floating box ends more than 0.01
//    past it, unless the first draw item of its line that does cannot be cut: a non-text item
//    (a picture, a tab, a control ...), text of a paragraph that does not wrap (rvpaoNoWrap, or
//    word wrap off), a piece of text in which no line may break before its last character that
//    is not a space or a closing soft hyphen (one word, or one caret stop in wrap-anywhere mode),
//    or, in a document that
//    does not trim, a piece that ends with a space (spaces at a wrap stay on their line). Words
//    wider than the line are not cut yet when they run on into the next item, which this last
//    allowance for words covers; once they are, only a single caret stop needs it.
std::string RVCheckLayout(TCustomRVFormattedData& Data, const TRVLayoutCheckArea& Area);

// The process-wide switch (off unless turned on).
void RVSetLayoutCheck(bool On);
bool RVLayoutCheckOn();

// Who hears of a violation (null: the default, stderr and abort()). Answers the handler before.
using TRVLayoutCheckHandler = std::function<void(const std::string& Message)>;
TRVLayoutCheckHandler RVSetLayoutCheckHandler(TRVLayoutCheckHandler Handler);

// Called by the formatting passes: with the switch on, checks Data and hands the first violation
// to the handler.
void RVLayoutCheckAfterFormatting(TCustomRVFormattedData& Data, const TRVLayoutCheckArea& Area);
