// Web and e-mail addresses turned into hyperlinks: while the user types (the word before the
// caret, when a word-ending key is pressed) and when plain text is pasted (the text is scanned
// before it is inserted). A hyperlink is a text item in a text style with Jump set; its tag is the
// target: the address as typed, or "mailto:" + the address for an e-mail address that is not a URL.
//
// The scanners do not know the window's theme: they ask a style callback for the link (or the
// plain) version of a text style.
#pragma once

#include <functional>

#include "rtl/Types.h"

class TCustomRVData;
class TCustomRodoVudaEdit;

// The link version of text style StyleNo (MakeLink true) or its plain version (false).
using TRVLinkStyleCallback = std::function<Integer(Integer StyleNo, bool MakeLink)>;

// The delimiter classes of addresses: quotes, ',', ';', '<', '>', '[' and the typographic quotes
// always; '(' and '{' with OpenBrackets; ')' and ']' with CloseBrackets; '.' and ':' with Dots.
// '}' and the space are never delimiters here.
bool IsURLDelimiterChar(Char C, bool OpenBrackets, bool CloseBrackets, bool Dots);
// The 1-based position of the first space or always-delimiter among the first Len characters of
// Text; 0 when there is none.
Integer FindNextDelimiter(const Char* Text, Integer Len);

// One piece of a scanned text: Len characters from Start (0-based), a link or plain text.
struct TURLPiece {
    size_t Start = 0, Len = 0;
    bool Link = false;
};
// The pieces of Text: plain text and addresses, in order, covering the whole text; empty when
// the text holds no address (an address needs a "." and must be a URL or an e-mail address).
std::vector<TURLPiece> FindURLPieces(const String& Text);
// The tag of a link whose text is Text: the text, or "mailto:" + Text for an e-mail address that
// is not a URL.
String URLTagOf(const String& Text);

// Splits text item ItemNo of RVData into link and plain pieces (links in the style the callback
// gives, with their tags when SetTags). True when it changed the item; the document must be
// formatted again by the caller. An item that already is a link is left alone.
bool ScanItemForURLs(TCustomRVData* RVData, Integer ItemNo, bool SetTags, const TRVLinkStyleCallback& Callback);
// The same over the whole document, the cells of tables included (row by row; cells merged
// away are skipped). One pass over the items, however many links are made.
bool ScanURLs(TCustomRVData* RVData, bool SetTags, const TRVLinkStyleCallback& Callback);
// Makes the word just typed before the caret of the innermost editor a link (no "." needed);
// the caret ends after the word (after a cut closing character) and the text typed next is plain.
void DetectURLBeforeCaret(TCustomRodoVudaEdit* Edit, bool SetTags, const TRVLinkStyleCallback& Callback);
// Keeps typing out of a link: at the start of a link item, or with Force, the current text
// style becomes the plain version of the link's style.
void TerminateHyperlinkAtCaret(TCustomRodoVudaEdit* Edit, bool Force, const TRVLinkStyleCallback& Callback);
// Pastes the clipboard's Unicode text with its addresses made links, as one undoable insertion;
// only when the clipboard holds neither RVF, RTF nor a file list (the editor's paste takes
// those first). True when it pasted.
bool PasteTextWithURLDetection(TCustomRodoVudaEdit* Edit, const TRVLinkStyleCallback& Callback);
