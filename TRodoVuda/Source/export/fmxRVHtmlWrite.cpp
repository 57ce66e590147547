// The document container's HTML writers: SaveHTMLToStreamEx (formatting carried by CSS, in a
// style sheet or in style attributes) and SaveHTMLToStream (simplified HTML with font, b, i, u,
// s, sub and sup elements), the file wrappers SaveHTMLEx and SaveHTML, and the services they and
// the items share (background image, image identifiers, NextItemFromSpace).
//
// Both writers write straight into the stream (items and nested documents write into it too),
// call themselves for headers, footers and notes with the same saving data, and answer false
// when anything raises; what was written stays in the stream. Files are written from memory and
// replace an existing file only when complete.

#include <cmath>
#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSidenote.h"
#include "style/fmxRVBufferedOutput.h"
#include "style/fmxRVHtmlSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

// Nested documents (headers, footers, notes, cells) deeper than this are not written: a
// document tree that refers to itself cannot recurse without end.
constexpr Integer kMaxHTMLNesting = 64;

// "&", "<" and ">" as entities (text of the title element).
String EscapeText(const String& S) {
    // One pass over the source characters means entities already written are not escaped again:
    // "a<b" becomes "a&lt;b", while a source "&lt;" becomes "&amp;lt;" and shows literally. Quotes
    // stay as they are, so the result fits element content but not an attribute value.
    String r;
    r.reserve(S.size());
    for (Char c : S) {
        if (c == u'&') r += u"&amp;";
        else if (c == u'<') r += u"&lt;";
        else if (c == u'>') r += u"&gt;";
        else r += c;
    }
    return r;
}

// Strips blanks and line breaks from both ends; a string of nothing else gives an empty one. The
// CSS captured from the style classes passes through here before it goes into a style attribute.
TRVAnsiString Trim(const TRVAnsiString& S) {
    size_t a = S.find_first_not_of(" \t\r\n");
    if (a == TRVAnsiString::npos) return {};
    size_t b = S.find_last_not_of(" \t\r\n");
    return S.substr(a, b - a + 1);
}

// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// through unchanged.
TRVAnsiString Upper(TRVAnsiString S) {
    for (char& c : S)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return S;
}

// Both the style number and the class are tested, so an item class derived from the sidenote but
// carrying another style number is not listed here. Null gives false.
bool IsSidenoteOnly(const TCustomRVItemInfo* Item) {
    return Item && Item->StyleNo == rvsSidenote && dynamic_cast<const TRVSidenoteItemInfo*>(Item) != nullptr;
}

// Level and inline CSS of a nested document restored on every path.
class TSubDocScope {
public:
    // The level is entered first and inline CSS second; the destructor undoes them in the opposite
    // order.
    TSubDocScope(TRVHTMLSavingData* SD, bool ChangeIndent, bool InlineStyles)
        : SD(SD), ChangeIndent(ChangeIndent), Inline(InlineStyles) {
        SD->BeginSavingSubDoc(ChangeIndent);
        // Old is set, and later read, only when Inline is true.
        if (Inline) Old = SD->BeginInlineStyles();
    }
    // Runs during an exception too, so the saving data shared with the outer writer calls gets its
    // level and CSS mode back even when a nested document fails halfway.
    ~TSubDocScope() {
        if (Inline) SD->EndInlineStyles(Old);
        SD->EndSavingSubDoc(ChangeIndent);
    }
    // A copy would end the same nested document twice, so copying is ruled out.
    TSubDocScope(const TSubDocScope&) = delete;
    TSubDocScope& operator=(const TSubDocScope&) = delete;

private:
    // Not owned; the saving data must outlive the scope.
    TRVHTMLSavingData* SD;
    bool ChangeIndent, Inline;
    TRVCSSSavingType Old = rvcssstStyleSheet;
};

// One call of a writer: the document, its style sheet, the saving data and the output helpers;
// CSS selects the writer with CSS, otherwise the simplified one.
class THTMLWriter {
public:
    // AData and ASD are dereferenced here, so neither may be null, and the later methods use Style
    // without testing it. The container's two stream operations check the saving data and the
    // style before they construct a writer. Events may be null and is tested wherever it is used.
    THTMLWriter(TCustomRVData* AData, rtl::TStream* AStream, TRVHTMLSavingData* ASD, TRVColor AColor,
        TRVBackgroundProperties* ABackground, bool ACSS)
        : D(AData), Buf(AStream), SD(ASD), Color(AColor), Background(ABackground), CSS(ACSS),
          Style(AData->GetRVStyle()), Events(AData->GetRootEvents()), Ansi(ASD->Encoding == rvhtmleANSI) {}

    // Produces the requested part from start to end. The caches and the open-tag state belong to
    // one call, so a writer object is made for each call and not reused.
    void Run(TRVHTMLSavingPart Part);

private:
    // ---- output
    // Output goes through the writer's buffer (TRVBufferedOutput); whatever writes to the
    // stream itself gets it from Strm(), which writes the buffer first.
    void Text(std::string_view S) { Buf.Write(S); }
    void Line(std::string_view S) { Buf.WriteLine(S); }
    void Flush() { Buf.Flush(); }
    rtl::TStream* Strm() { return Buf.Stream(); }
    // Converts document and event text to the output encoding. It does not escape markup, so
    // callers escape first where the text is not meant as HTML.
    TRVAnsiString Out(const String& S) const { return RVEncodeOutputString(S, Ansi, Style); }
    TRVAnsiString Slash() const { return SD->GetEndingSlash(); }
    // Code supplied by the event handler for a place in the file, empty without a handler. The CSS
    // flag tells the handler which of the two writers is asking.
    TRVAnsiString Extra(TRVHTMLSaveArea Area) const {
        return Events ? Out(Events->GetExtraHTMLCode(Area, CSS)) : TRVAnsiString();
    }

    // ---- styles
    TFontInfo* TextStyle(Integer No) const {
        // A number outside the collection, such as -1 for an item without a text style, gives null
        // instead of an access out of range; callers have to test the result.
        return No >= 0 && No < Style->TextStyles()->Count() ? Style->TextStyles()->GetItem(No) : nullptr;
    }
    TParaInfo* ParaStyle(Integer No) const {
        return No >= 0 && No < Style->ParaStyles()->Count() ? Style->ParaStyles()->GetItem(No) : nullptr;
    }
    // Returns 0 for an ordinary paragraph or an unknown style, otherwise the outline level, which
    // BlockTag turns into an element name: level 2 gives "h2", 0 gives "p".
    Integer HeadingLevel(Integer ParaNo) const {
        TParaInfo* p = ParaStyle(ParaNo);
        return p && p->IsHeading(6) ? p->OutlineLevel() : 0;
    }
    TRVAnsiString BlockTag(Integer ParaNo) const {
        const Integer h = HeadingLevel(ParaNo);
        return h > 0 ? "h" + RVIntToStrA(h) : TRVAnsiString("p");
    }
    bool Inline() const { return SD->CSSSavingType == rvcssstInline; }
    bool NoDefCSS() const { return SD->CSSOptions.Contains(rvcsssoNoDefCSSStyle); }
    // The font size, in points, that an element of the body inherits: text style 0's when the
    // style sheet gives it to the body, else the size a page's text has by default (medium).
    long double InheritedFontSize() const {
        TFontInfo* ts0 = TextStyle(0);
        // SizeDouble counts half points, so 21 gives 10.5; the division is made in long double to
        // keep the half.
        if (!Inline() && Plain0 && ts0) return static_cast<long double>(ts0->SizeDouble()) / 2;
        return 12;
    }
    // A text item is a link when its text style says so; another item answers through its own
    // property, and TextStyleNo is then ignored.
    bool IsJump(TCustomRVItemInfo* Item, Integer TextStyleNo) const {
        if (Item->StyleNo >= 0) {
            TFontInfo* f = TextStyle(TextStyleNo);
            return f && f->Jump();
        }
        return Item->GetBoolValueEx(rvbpJump, Style);
    }

    // ---- shared pieces
    void Head();
    void HeadInformation();
    void Closing();
    void BodyFrame(bool ByHeaderFooterLookup);
    void Items();
    void SubDocument(TCustomRVData* Doc);
    TRVAnsiString BodyDeclarations(char Quote, const TRVAnsiString& Separator);
    bool HyperlinkStart(Integer ItemNo, const TRVAnsiString& ExtraAttr);
    void CheckpointAnchor(TRVCPInfo* CP);
    void SaveNonText(Integer ItemNo, bool& WrittenByItem);
    void TextContent(Integer ItemNo, Integer StyleNo);
    void NotesSections();
    void NotesOfClass(TRVNoteClassTest IsOfClass);
    // The application's code around a paragraph. At a start ItemNo is the paragraph's first item;
    // at an end it is the first item of the following paragraph, or the item count after the last
    // one.
    TRVAnsiString ParaCode(Integer ItemNo, bool Start) const {
        return D->GetParaHTMLCode2(D, ItemNo, Start, CSS, SD->Encoding, Style);
    }
    // Moves the list nesting from the open marker's level to -1, which is outside every list. The
    // li itself must have been closed before, by CloseOpenCSS, CloseOpenSimple or the end of
    // Items. A second call does nothing, because OpenLI is null by then.
    void CloseAllLists() {
        if (!OpenLI) return;
        OpenLI->HTMLOpenOrCloseTags(Strm(), OpenLI->Level, -1, Style, SD);
        OpenLI = nullptr;
    }

    // ---- with CSS
    TRVAnsiString PageBreakAndClear(TCustomRVItemInfo* Item) const;
    TRVAnsiString InlineParaCSS(Integer ParaNo, bool IgnoreStartIndents) const;
    TRVAnsiString ParaAttrs(TCustomRVItemInfo* Item, bool IgnoreStartIndents) const;
    // The attributes of a text style's span (a class, or inline declarations), made once per
    // call.
    const TRVAnsiString& TextAttrs(Integer StyleNo) const;
    // Opens a span for a text style; the caller has to write the matching end tag.
    void SpanStart(Integer StyleNo) {
        Text("<span ");
        Text(TextAttrs(StyleNo));
        Text(">");
    }
    void ItemCSS(Integer ItemNo);
    void ParagraphStartCSS(Integer ItemNo, TCustomRVItemInfo* Item);
    void CloseOpenCSS(Integer ItemNo);
    void DirectionMarks(Integer ItemNo, Integer StyleNo);

    // ---- without CSS
    TRVAnsiString ParaAttrsSimple(TCustomRVItemInfo* Item) const;
    void ItemSimple(Integer ItemNo);
    void ParagraphStartSimple(Integer ItemNo, TCustomRVItemInfo* Item);
    void CloseOpenSimple(Integer ItemNo);
    TRVAnsiString ClosingTextSimple() const;

    TCustomRVData* D;
    TRVBufferedOutput Buf;
    TRVHTMLSavingData* SD;
    TRVColor Color;
    TRVBackgroundProperties* Background;
    const bool CSS;
    TRVStyle* Style;
    TRVDataRootEvents* Events;
    const bool Ansi;

    // Header and Footer stay null unless the saving data asks for them, the document is a root and
    // the chosen header or footer has at least one item.
    TCustomRVData* Header = nullptr;
    TCustomRVData* Footer = nullptr;
    // The state of the body pass.
    TRVMarkerItemInfo* OpenLI = nullptr;
    bool LISized = false;            // with CSS: the open li names a font size for its marker
    bool LIDiv = false;              // without CSS: a div was written around the open li
    // True while an ordinary paragraph is open, even one that got no tag. A list item is tracked
    // by OpenLI instead, and the two are not set together.
    bool ParaOpen = false;
    // How the open paragraph ends in the CSS writer; it has a meaning only while ParaOpen is true.
    enum TCloseKind { ckNone, ckTag, ckDiv } CloseKind = ckNone;
    TRVAnsiString ParaTag;           // the open block tag (empty: none)
    bool DivWithBreak = false;       // without CSS: the open tag is a div followed by a line break
    Integer CPCounter = 0;
    // True when text style 0 is plain enough to be left to the body rule: it exists, is not a
    // link, has no background colour, and the default CSS style is not switched off.
    bool Plain0 = false;
    TRVAnsiString Open0, Close0;     // without CSS: the font tags of text style 0
    // Without CSS: the relative font tags of each text style as written (the same for every
    // run of the style during one call), made on first use.
    struct TFontTags {
        bool Made = false;
        TRVAnsiString Open, Close;
    };
    // Indexed by text style number and grown on demand, so a reference taken from it lasts only
    // until the next growth.
    std::vector<TFontTags> RunFontTags;
    mutable std::vector<std::pair<bool, TRVAnsiString>> TextAttrsCache;  // by text style
    mutable TRVAnsiString NoStyleAttrs;                                   // of a style number below 0
    std::vector<Integer> SymbolFontIndex;  // by text style: RVIsSymbolFont's index, -2 not known yet
    // A negative number shares the entry of style 0. The returned reference is meant for immediate
    // use, since a later call with a higher number may move the entries.
    const TFontTags& FontTagsOf(Integer StyleNo) {
        if (StyleNo < 0) StyleNo = 0;
        if (static_cast<size_t>(StyleNo) >= RunFontTags.size()) RunFontTags.resize(static_cast<size_t>(StyleNo) + 1);
        TFontTags& t = RunFontTags[static_cast<size_t>(StyleNo)];
        // A separate flag is needed because empty tags are a possible result and could not mark an
        // entry as not made yet.
        if (!t.Made) {
            TFontInfo* ts = TextStyle(StyleNo);
            TFontInfo* ts0 = TextStyle(0);
            t.Open = Out(SD->OpenFontTag(ts, ts0, true));
            t.Close = Out(SD->CloseFontTag(ts, ts0, true));
            t.Made = true;
        }
        return t;
    }
};

// ---------------------------------------------------------------- the frame

void THTMLWriter::Run(TRVHTMLSavingPart Part) {
    SD->CurrentFileColor = Color;
    TFontInfo* ts0 = TextStyle(0);
    // Computed before any output, because both the spans in ItemCSS and the marker size comparison
    // depend on it.
    Plain0 = ts0 && !ts0->Jump() && ts0->BackColor() == rvclNone && !NoDefCSS();
    // When style 0 is not left to the browser's default, its font tags wrap the whole body and are
    // written again inside headings. They are made with the last argument false, unlike the tags
    // of single runs, which are relative to style 0.
    if (!CSS && !SD->Default0Style && ts0) {
        Open0 = Out(SD->OpenFontTag(ts0, ts0, false));
        Close0 = Out(SD->CloseFontTag(ts0, ts0, false));
    }
    // The header and footer of the saved document.
    if (SD->SaveHeaderAndFooter && D->GetFlags().Contains(rvflRoot)) {
        if (TRVDataRootProperties* props = D->GetRootProperties()) {
            TRVDocParameters* params = D->GetDocParameters(false);
            // The file has no pages, so one header and one footer are chosen for all of it: the
            // first-page pair when the document has a title page, otherwise the normal pair.
            const bool title = params && params->TitlePage;
            auto doc = [&](TRVFullHeaderFooterType T) -> TCustomRVData* {
                // The cast also turns a null answer into null. A document that is its own header,
                // or one without items, is left out, and then BodyFrame writes no separator for it
                // either.
                auto* d = dynamic_cast<TCustomRVData*>(props->GetHeaderFooter(T));
                return d && d != D && d->ItemCount() > 0 ? d : nullptr;
            };
            Header = doc(title ? rvfhftFirstPageHeader : rvfhftNormalHeader);
            Footer = doc(title ? rvfhftFirstPageFooter : rvfhftNormalFooter);
        }
    }
    // The parts are complementary: the first, the middle and the last part written one after
    // another contain the same sections as a complete save. Headers, footers and notes belong to
    // the middle part.
    if (Part == rvhtmlspComplete || Part == rvhtmlspFirst) Head();
    if (Part == rvhtmlspComplete || Part == rvhtmlspMiddle) BodyFrame(true);
    if (Part == rvhtmlspComplete || Part == rvhtmlspLast) Closing();
    // Hands the tail of the output to the stream; until then it may exist only in the buffer.
    Flush();
}

void THTMLWriter::HeadInformation() {
    const TRVAnsiString slash = Slash();
    // XHTML names its encoding in the XML declaration written by Head, so the meta element is for
    // the HTML flavour alone.
    if (SD->HTMLVersion != rvhtmlvXHTML) {
        const TRVAnsiString enc = SD->GetHTMLEncoding(Style);
        if (!enc.empty())
            Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + enc + "\"" + slash + ">");
    }
    // The title element is written even for an empty title, because HTML requires one in the head;
    // description and author are optional and are skipped when empty.
    Line("<title>" + Out(EscapeText(SD->Title)) + "</title>");
    if (!SD->Description.empty())
        Line("<meta name=\"description\" content=\"" + Out(RVEscapeHTMLStrW(SD->Description)) + "\"" + slash + ">");
    if (!SD->Author.empty())
        Line("<meta name=\"author\" content=\"" + Out(RVEscapeHTMLStrW(SD->Author)) + "\"" + slash + ">");
}

// Quote is the character used inside url(). It must differ from the one around the whole text: the
// style sheet passes a double quote, the style attribute, itself in double quotes, a single one.
// With an image this call can also save the picture, so it is made once per head.
TRVAnsiString THTMLWriter::BodyDeclarations(char Quote, const TRVAnsiString& Separator) {
    std::vector<TRVAnsiString> decl;
    // CSS reads four margin values as top, right, bottom, left. Margins of 5, 10, 6 and 20 HTML
    // pixels in that order give "margin: 5px 10px 6px 20px;".
    decl.push_back("margin: " + RVIntToStrA(Style->StandardPixelsToHTMLPixels(SD->TopMargin)) + "px " +
                   RVIntToStrA(Style->StandardPixelsToHTMLPixels(SD->RightMargin)) + "px " +
                   RVIntToStrA(Style->StandardPixelsToHTMLPixels(SD->BottomMargin)) + "px " +
                   RVIntToStrA(Style->StandardPixelsToHTMLPixels(SD->LeftMargin)) + "px;");
    decl.push_back("background-color: " + RVGetCSSColor(Color) + ";");
    if (Background && Background->IsVisible()) {
        String location;
        D->SaveBackgroundToHTML(Background->GetImage(), Color, location, SD);
        // Without a location there is no image, so position, repeat, size and attachment are left
        // out as well and only the colour remains.
        if (!location.empty()) {
            decl.push_back("background-image: url(" + TRVAnsiString(1, Quote) + Out(location) +
                           TRVAnsiString(1, Quote) + ");");
            if (Background->Attachment() == rvbatOwner) decl.push_back("background-attachment: fixed;");
            // A helper answers with an empty string when it has nothing to declare; such strings
            // are dropped so that no blank lines or double separators appear.
            for (const TRVAnsiString& s : {RVGetCSSBackgroundPositionX(Background, Style, false, false),
                     RVGetCSSBackgroundPositionY(Background, Style, false, false),
                     RVGetCSSBackgroundRepeat(Background, false, false),
                     RVGetCSSBackgroundSize(Background, Style, false, false)})
                if (!s.empty()) decl.push_back(s);
        }
    }
    if (D->GetBiDiMode() != rvbdUnspecified) decl.push_back("direction: " + RVGetCSSDirection(D->GetBiDiMode()) + ";");
    TRVAnsiString r;
    // The separator goes before every declaration except the first, so the text neither starts nor
    // ends with one.
    for (size_t i = 0; i < decl.size(); ++i) r += (i ? Separator : TRVAnsiString()) + decl[i];
    return r;
}

void THTMLWriter::Head() {
    const TRVAnsiString slash = Slash();
    const bool xhtml = SD->HTMLVersion == rvhtmlvXHTML;
    // An XML declaration is only valid at the very start of a file, so it comes before the
    // document type and the html element.
    if (xhtml) {
        Text("<?xml version=\"1.0\"");
        const TRVAnsiString enc = SD->GetHTMLEncoding(Style);
        if (!enc.empty()) Text(" encoding=\"" + Upper(enc) + "\"");
        Line("?>");
    }
    if (CSS) {
        if (xhtml) {
            if (SD->IsStrict())
                Line("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
            else
                Line("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
            Text("<html xmlns=\"http://www.w3.org/1999/xhtml\"");
        } else {
            if (SD->IsStrict())
                Line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">");
            else
                Line("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
            Text("<html");
        }
    } else {
        Text("<html");
    }
    // The handler's code is an attribute without a leading space; the tag is left open above so
    // that it can be added here.
    const TRVAnsiString htmlAttr = Extra(rv_thms_HtmlAttribute);
    if (!htmlAttr.empty()) Text(" " + htmlAttr);
    Line(">");
    Line("<head>");
    HeadInformation();
    if (CSS) {
        Line("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + slash + ">");
        if (!SD->ExternalCSSFileName.empty())
            Line("<link href=\"" + Out(RVEscapeHTMLStrW(SD->ExternalCSSFileName)) + "\" rel=\"stylesheet\"" + slash + ">");
        // In style sheet mode the element holds the body rule and the classes; with inline CSS it
        // is needed only when there are extra styles.
        if (SD->CSSSavingType == rvcssstStyleSheet || !SD->ExtraStyles.empty()) {
            Line("<style type=\"text/css\">");
            if (SD->CSSSavingType == rvcssstStyleSheet) {
                Line("body {");
                Line(SD->CSSIndentStep + BodyDeclarations('"', "\r\n" + SD->CSSIndentStep));
                Line("}");
                // With an external style sheet the text, paragraph and list classes are expected
                // from that file, so only the body rule is written here.
                if (SD->ExternalCSSFileName.empty()) {
                    // A nested document must not clear the list classes that the main document has
                    // registered.
                    if (SD->Level == 0 && SD->ListBullets) {
                        // The list classes of the sheet, so that list elements can name them.
                        // Only this document's list styles: the sheet below numbers its classes
                        // from them alone, so a header's or footer's own list styles (a style
                        // sheet of their own) find no class and are written with inline CSS.
                        SD->ListBullets->Clear();
                        // This pass has no stream and no output of its own; it is made only to
                        // fill ListBullets before the real sheet is written below.
                        Style->ListStyles()->SaveCSSToStream(nullptr, SD->ListBullets, SD->GetCSSOptions(), SD->Encoding,
                            TRVAnsiString());
                    }
                    // Strm() writes the buffered body rule first; taking the raw stream here would
                    // put the sheet in front of text produced earlier.
                    Style->SaveCSSToStream(Strm(), SD->GetCSSOptions(), SD->Encoding, SD->CSSIndentStep);
                }
            }
            // Extra styles come after the generated classes, so at equal specificity they win.
            if (!SD->ExtraStyles.empty()) Line(Out(SD->ExtraStyles));
            Line("</style>");
        }
    } else if (!SD->ExtraStyles.empty()) {
        Line("<style type=\"text/css\">");
        Line(Out(SD->ExtraStyles));
        Line("</style>");
    }
    Text(Extra(rv_thms_Head));
    Line("</head>");
    Text("<body");
    if (CSS) {
        // The attribute is delimited by double quotes, hence the single quotes for the image
        // address and a blank instead of line breaks between the declarations.
        if (SD->CSSSavingType == rvcssstInline) Text(" style=\"" + BodyDeclarations('\'', " ") + "\"");
        const TRVAnsiString bodyAttr = Extra(rv_thms_BodyAttribute);
        if (!bodyAttr.empty()) Text(" " + bodyAttr);
        Line(">");
    } else {
        // Without CSS the page colour, the background image and the margins are carried by
        // attributes of the body element.
        if (Color != rvclNone) Text(" bgcolor=" + RVGetHTMLColor(Color, true));
        if (Background && Background->IsVisible()) {
            String location;
            D->SaveBackgroundToHTML(Background->GetImage(), Color, location, SD);
            if (!location.empty()) {
                Text(" background=\"" + Out(location) + "\"");
                if (Background->Attachment() == rvbatOwner) Text(" bgproperties=\"fixed\"");
            }
        }
        const TRVAnsiString bodyAttr = Extra(rv_thms_BodyAttribute);
        if (!bodyAttr.empty()) Text(" " + bodyAttr);
        Line(" leftmargin=" + SD->GetIntAttrVal(Style->StandardPixelsToHTMLPixels(SD->LeftMargin)) +
             " topmargin=" + SD->GetIntAttrVal(Style->StandardPixelsToHTMLPixels(SD->TopMargin)) +
             " rightmargin=" + SD->GetIntAttrVal(Style->StandardPixelsToHTMLPixels(SD->RightMargin)) +
             " bottommargin=" + SD->GetIntAttrVal(Style->StandardPixelsToHTMLPixels(SD->BottomMargin)) + ">");
    }
    Text(Extra(rv_thms_Body));
}

// Ends the elements that Head opened; with the parts saved separately, those are in the output of
// another call.
void THTMLWriter::Closing() {
    Text(Extra(rv_thms_End));
    Line("</body></html>");
}

// Writes a header or footer as a middle part, so no html, head or body element appears inside the
// page. Its text and paragraph styles may not be those of the main style sheet, and therefore the
// CSS writer uses inline declarations for it.
void THTMLWriter::SubDocument(TCustomRVData* Doc) {
    TSubDocScope scope(SD, false, CSS);
    if (CSS)
        Doc->SaveHTMLToStreamEx(Strm(), Color, rvhtmlspMiddle, SD, nullptr);
    else
        Doc->SaveHTMLToStream(Strm(), Color, rvhtmlspMiddle, SD, nullptr);
}

void THTMLWriter::BodyFrame(bool) {
    // Clearing both sides keeps objects floating in the header from reaching into the body, and
    // those of the body from reaching into the footer.
    const TRVAnsiString sep = "<br clear=\"all\"" + Slash() + ">";
    if (Header) {
        SubDocument(Header);
        Line(sep);
    }
    Items();
    if (Footer) {
        Line(sep);
        SubDocument(Footer);
    }
}

void THTMLWriter::Items() {
    const Integer n = D->ItemCount();
    Integer progress = 0;
    // Progress is reported by the outermost document only; headers, notes and other nested
    // documents run at a higher level. When SaveProgressInit answers false, no further progress
    // call is made.
    const bool reporting = SD->Level == 0 && D->SaveProgressInit(progress, n, rvloHTMLWrite);
    // Close0 after the loop ends these font tags, so everything between the two inherits text
    // style 0.
    if (!CSS && !SD->Default0Style) Line(SD->Indent + Open0);
    for (Integer i = 0; i < n; ++i) {
        if (CSS) ItemCSS(i);
        else ItemSimple(i);
        if (reporting) D->SaveProgressRun(progress, i + 1, n, rvloHTMLWrite);
    }
    // What is open after the last item.
    if (OpenLI) {
        // A paragraph is normally closed by the start of the next one. The last has no successor,
        // so the same closing steps are repeated here, with the item count as the item number.
        Line("</li>");
        if (!CSS && LIDiv) Line(SD->Indent + "</div>");
        SD->DecIndent();
        Text(ParaCode(n, false));
        // The list elements can be closed only after the li, and after the div around it in the
        // writer without CSS.
        CloseAllLists();
    } else if (ParaOpen) {
        if (CSS) {
            if (CloseKind == ckTag) Line("</" + ParaTag + ">");
            else if (CloseKind == ckDiv) Line(SD->Indent + "</div>");
        } else {
            Line(ClosingTextSimple());
        }
        Text(ParaCode(n, false));
    }
    ParaOpen = false;
    if (!CSS && !SD->Default0Style) Line(SD->Indent + Close0);
    // A checkpoint placed behind the last item belongs to no item, so its anchor is written
    // separately; null writes nothing.
    CheckpointAnchor(D->NotAddedCP);
    NotesSections();
    if (reporting) D->SaveProgressDone(rvloHTMLWrite);
}

// Answers true only when an a element was opened, and the caller must then close it. Without a
// handler, or when the handler gives neither a target nor extra attributes, nothing is written and
// the item is saved as ordinary content.
bool THTMLWriter::HyperlinkStart(Integer ItemNo, const TRVAnsiString& ExtraAttr) {
    if (!Events) return false;
    TRVUnicodeString target, extras;
    // JumpID counts within this document; adding FirstJumpNo turns it into the number the event
    // handler is given.
    Events->WriteHyperlink(D->GetItem(ItemNo)->JumpID + D->FirstJumpNo(), D, ItemNo, rvsfHTML, target, extras);
    if (target.empty() && extras.empty()) return false;
    const TRVAnsiString extra = ExtraAttr.empty() ? TRVAnsiString() : " " + ExtraAttr;
    const TRVAnsiString ext = extras.empty() ? TRVAnsiString() : " " + Out(extras);
    if (!target.empty()) {
        // Characters special to XML are escaped in every case. URL encoding is skipped when the
        // document says its targets are already percent-encoded, since encoding twice would turn
        // "%20" into "%2520".
        String t = RVEscapeXMLChars(target);
        if (!D->GetOptions().Contains(rvoPercentEncodedURL)) t = RVEncodeURLChars(t);
        Text("<a" + extra + " href=\"" + Out(t) + "\"" + ext + ">");
    } else {
        // Extra attributes alone still make an element, without href.
        Text("<a" + extra + ext + ">");
    }
    return true;
}

void THTMLWriter::CheckpointAnchor(TRVCPInfo* CP) {
    if (!CP) return;
    String name = SD->UseCheckpointNames && !CP->Name.empty() ? CP->Name
                                                               : SD->CheckpointsPrefix + rtl::IntToStr(CPCounter);
    // The counter advances for named checkpoints too. With the prefix "cp", a first checkpoint
    // saved under its own name and a second without one give that name and "cp1".
    ++CPCounter;
    Text("<a name=\"" + Out(RVEscapeHTMLStrW(name)) + "\"></a>");
}

// The event handler comes first: when it answers true, its text replaces the item and is written
// as HTML, encoded but not escaped. WrittenByItem tells the caller that the item wrote itself.
void THTMLWriter::SaveNonText(Integer ItemNo, bool& WrittenByItem) {
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    TRVUnicodeString text;
    WrittenByItem = false;
    if (Events && Events->SaveItemToFile(SD->Path, D, ItemNo, rvsfHTML, true, text)) {
        Text(RVEncodeOutputString(text, Ansi, D->GetItemCodePage(ItemNo)));
        return;
    }
    // The item writes into the stream directly, so the buffer has to be written before; Strm()
    // does that.
    item->SaveToHTML(Strm(), D, ItemNo, D->GetItemText(ItemNo), SD);
    WrittenByItem = true;
}

void THTMLWriter::TextContent(Integer ItemNo, Integer StyleNo) {
    TRVUnicodeString text;
    if (Events && Events->SaveItemToFile(SD->Path, D, ItemNo, rvsfHTML, true, text)) {
        Text(RVEncodeOutputString(text, Ansi, D->GetItemCodePage(ItemNo)));
        return;
    }
    const TRVUnicodeString& s = D->GetItemText(ItemNo);
    const Integer n = D->ItemCount();
    // An empty text gets a line break only when it is all its paragraph contains, or all that
    // follows a list marker, because browsers collapse an empty block. Between other items on a
    // line it writes nothing.
    if (s.empty()) {
        const bool afterMarker = ItemNo > 0 && D->GetItem(ItemNo - 1)->StyleNo == rvsListMarker &&
                                 SD->ListMarkerSavingType != rvhtmlmstAsText;
        if ((D->IsFromNewLine(ItemNo) || afterMarker) && (ItemNo == n - 1 || D->IsFromNewLine(ItemNo + 1)))
            Text("<br" + Slash() + ">");
        return;
    }
    TFontInfo* f = TextStyle(StyleNo);
    // Whether a style's font is a symbol font is found once per call.
    Integer symbolIndex = -1;
    if (f) {
        // New entries start at -2, so the font name is examined once per style and not for every
        // run.
        if (static_cast<size_t>(StyleNo) >= SymbolFontIndex.size()) SymbolFontIndex.resize(static_cast<size_t>(StyleNo) + 1, -2);
        Integer& known = SymbolFontIndex[static_cast<size_t>(StyleNo)];
        if (known == -2) RVIsSymbolFont(f->FontName(), known);
        symbolIndex = known;
    }
    // Appends to the output buffer itself to avoid a temporary string for each run. The
    // neighbouring items matter because a browser merges spaces: a space at the end of this text
    // followed by one at the start of the next would show as a single space.
    RVAppendHTMLText(Buf.Buffer(), s, f && f->Options().Contains(rvteoHTMLCode), D->NextItemFromSpace(ItemNo),
        D->IsFromNewLine(ItemNo), D->IsLineEnd(ItemNo), true, false, SD->Encoding, symbolIndex);
    // The append above bypasses Text(), so the buffer is given its check explicitly.
    Buf.Check();
}

// Writes one class of notes under a short rule, each with an anchor in front of it. Without a note
// of the class not even the rule is written.
void THTMLWriter::NotesOfClass(TRVNoteClassTest IsOfClass) {
    TCustomRVNoteItemInfo* note = RVGetNextNote(D, nullptr, IsOfClass, true);
    if (!note) return;
    const TRVColor grey = 0xFFC0C0C0u;
    const TRVAnsiString color = SD->UseCSS() ? "style= \"color: " + RVGetCSSColor(grey) + "; border-width: 0px\""
                                             : "color=" + RVGetHTMLColor(grey, true);
    Line("<hr " + SD->GetNoValueAttribute("noshade") + " " + color + " width=\"30%\" align=\"left\" size=\"2\" " +
         Slash() + ">");
    // Note documents are written one level deeper and with inline CSS. A single scope covers the
    // whole loop and restores the saving data at the end.
    TSubDocScope scope(SD, false, true);
    TRVSeqList* list = D->GetSeqList(false);
    for (; note; note = RVGetNextNote(D, note, IsOfClass, true)) {
        note->GetIndexInList(list);
        // The anchor precedes the note's text, so a link to this name lands at the beginning of
        // the note.
        Line("<a name=\"" + note->GetHTMLAnchorName() + "\"></a>");
        if (TRVNoteData* doc = note->Document()) {
            if (SD->HTMLSavingType == rvhtmlstSimplified)
                doc->SaveHTMLToStream(Strm(), Color, rvhtmlspMiddle, SD, nullptr);
            else
                doc->SaveHTMLToStreamEx(Strm(), Color, rvhtmlspMiddle, SD, nullptr);
        }
    }
}

void THTMLWriter::NotesSections() {
    // Only the outermost document lists the notes. Cells, headers and note documents pass through
    // the same body code and would otherwise repeat the sections inside the page.
    if (D->GetAbsoluteRootData() != D || dynamic_cast<TRVNoteData*>(D)) return;
    NotesOfClass(&RVIsNoteOfClass<TRVFootnoteItemInfo>);
    NotesOfClass(&RVIsNoteOfClass<TRVEndnoteItemInfo>);
    NotesOfClass(&IsSidenoteOnly);
}

// ---------------------------------------------------------------- with CSS

TRVAnsiString THTMLWriter::PageBreakAndClear(TCustomRVItemInfo* Item) const {
    TRVAnsiString r;
    if (Item->PageBreakBefore()) RVAppendWithSpaceA(r, "break-before: always;");
    // Both sides are tested first because two separate clear declarations would not add up: the
    // later one would replace the earlier.
    if (Item->ClearLeft() && Item->ClearRight()) RVAppendWithSpaceA(r, "clear: both;");
    else if (Item->ClearLeft()) RVAppendWithSpaceA(r, "clear: left;");
    else if (Item->ClearRight()) RVAppendWithSpaceA(r, "clear: right;");
    return r;
}

// The declarations of a paragraph style on one line, captured through a memory stream. An unknown
// style gives an empty string. IgnoreStartIndents is set for list items, whose indentation comes
// from the marker's level.
TRVAnsiString THTMLWriter::InlineParaCSS(Integer ParaNo, bool IgnoreStartIndents) const {
    TParaInfo* p = ParaStyle(ParaNo);
    if (!p) return {};
    TRVMemoryStream ms;
    p->SaveCSSToStream(&ms, nullptr, false, false, IgnoreStartIndents, D->GetBiDiMode(), " ");
    return Trim(TRVAnsiString(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size())));
}

TRVAnsiString THTMLWriter::ParaAttrs(TCustomRVItemInfo* Item, bool IgnoreStartIndents) const {
    const TRVAnsiString pbc = PageBreakAndClear(Item);
    if (Inline()) {
        TRVAnsiString css = InlineParaCSS(Item->ParaNo, IgnoreStartIndents);
        RVAppendWithSpaceA(css, pbc);
        return css.empty() ? TRVAnsiString() : "style=\"" + css + "\"";
    }
    TRVAnsiString r;
    // Paragraph style 0 normally needs no class. When the default style is switched off it is
    // named like the others, so the results are class="rvps3" for style 3 and class="rvps0" for
    // style 0 in that case only.
    if (Item->ParaNo > 0 || NoDefCSS()) r = "class=\"rvps" + RVIntToStrA(Item->ParaNo) + "\"";
    if (!pbc.empty()) RVAppendWithSpaceA(r, "style=\"" + pbc + "\"");
    return r;
}

// Returns a reference into the cache, valid until a call with a higher style number makes the
// cache grow. With inline CSS an unknown style gives an empty string.
const TRVAnsiString& THTMLWriter::TextAttrs(Integer StyleNo) const {
    auto make = [this](Integer No) -> TRVAnsiString {
        if (!Inline()) return "class=\"rvts" + RVIntToStrA(No) + "\"";
        TFontInfo* f = TextStyle(No);
        if (!f) return {};
        TRVMemoryStream ms;
        f->SaveCSSToStream(&ms, nullptr, false, f->Jump(), SD->Encoding, " ");
        return "style=\"" + Trim(TRVAnsiString(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()))) +
               "\"";
    };
    // A negative number cannot index the cache, so its result is made anew each time and kept in a
    // member, which gives the returned reference something to refer to.
    if (StyleNo < 0) {
        NoStyleAttrs = make(StyleNo);
        return NoStyleAttrs;
    }
    if (static_cast<size_t>(StyleNo) >= TextAttrsCache.size()) TextAttrsCache.resize(static_cast<size_t>(StyleNo) + 1);
    auto& cached = TextAttrsCache[static_cast<size_t>(StyleNo)];
    // Making the attributes does not touch the cache, so the reference taken above is still valid
    // when the result is stored.
    if (!cached.first) cached = {true, make(StyleNo)};
    return cached.second;
}

// Closes whatever the previous paragraph left open. OpenLI deliberately stays set after the li is
// closed: the list elements around it are still open, and the next marker compares itself with it
// before CloseAllLists or a new li replaces it.
void THTMLWriter::CloseOpenCSS(Integer ItemNo) {
    LISized = false;
    if (OpenLI) {
        Line("</li>");
        SD->DecIndent();
        Text(ParaCode(ItemNo, false));
    } else if (ParaOpen) {
        if (CloseKind == ckTag) Line("</" + ParaTag + ">");
        else if (CloseKind == ckDiv) Line(SD->Indent + "</div>");
        Text(ParaCode(ItemNo, false));
    }
    ParaOpen = false;
}

void THTMLWriter::ParagraphStartCSS(Integer ItemNo, TCustomRVItemInfo* Item) {
    // Nothing is open after a break item, for instance, so the line is ended here; otherwise the
    // closing tag below ends it.
    if (ItemNo > 0 && !ParaOpen && !OpenLI) Line("");
    // A forced line break stays inside the current block, so no tag is closed and the paragraph's
    // state does not change.
    if (Item->BR()) {
        TRVAnsiString clear;
        if (Item->ClearLeft() && Item->ClearRight()) clear = " style=\"clear: both;\"";
        else if (Item->ClearLeft()) clear = " style=\"clear: left;\"";
        else if (Item->ClearRight()) clear = " style=\"clear: right;\"";
        Text("<br" + clear + Slash() + ">");
        return;
    }
    // The li or block of the previous paragraph must end before any list element is opened or
    // closed below.
    CloseOpenCSS(ItemNo);
    TParaInfo* para = ParaStyle(Item->ParaNo);
    const TRVColor paraBack = para && para->Background() ? para->Background()->Color() : rvclNone;
    // Items saved in this paragraph find its own background colour in the saving data, or the page
    // colour when it has none.
    SD->CurrentFileColor = paraBack != rvclNone ? paraBack : Color;
    const TRVAnsiString tag = BlockTag(Item->ParaNo);
    auto* marker = Item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr;
    TRVListLevel* level = marker ? marker->GetLevelInfo(Style) : nullptr;
    // A marker written as text starts an ordinary block, not a list element, so open lists are
    // ended and OpenLI remains null.
    if (marker && level && SD->ListMarkerSavingType == rvhtmlmstAsText) {
        CloseAllLists();
        Text(ParaCode(ItemNo, true));
        const TRVBiDiMode bidi = para ? para->BiDiMode() : rvbdUnspecified;
        const TRVAnsiString indentCSS = level->GetIndentCSSForTextVersion(Style, bidi);
        if ((Item->ParaNo != 0 || NoDefCSS()) && !Inline()) {
            Text(SD->Indent + "<" + tag + " " + ParaAttrs(Item, true) + " style=\"" + indentCSS + "\">");
        } else {
            TRVAnsiString css = InlineParaCSS(Item->ParaNo, true);
            RVAppendWithSpaceA(css, PageBreakAndClear(Item));
            RVAppendWithSpaceA(css, indentCSS);
            Text(SD->Indent + "<" + tag + " style=\"" + css + "\">");
        }
        ParaOpen = true;
        ParaTag = tag;
        CloseKind = ckTag;
        return;
    }
    if (marker && level) {
        // OpenLI is still the previous marker here, which lets the list code work out the elements
        // to open or close between the two. It may be replaced only at the end of this branch.
        marker->SaveHTMLSpecial(Strm(), OpenLI, Style, SD);
        Text(ParaCode(ItemNo, true));
        SD->IncIndent();
        SD->IncLastListIndex();
        TRVAnsiString li = SD->Indent + "<li";
        // A browser numbers the items of a new list from 1 by itself. The value is named when
        // numbering is reset at this marker, or when this is the first item of the list element
        // but the counter differs: a list resumed at 4 after a plain paragraph gets value 4.
        if (level->HasNumbering() &&
            (marker->Reset || (!SD->ListIndexes.empty() && SD->ListIndexes.back() == 1 && marker->Counter != 1)))
            li += " value=" + SD->GetIntAttrVal(marker->Counter);
        // The list item's attributes: the marker's indentation and the paragraph's own CSS, and
        // the classes.
        bool noIndent = false;
        const TRVBiDiMode bidi = para ? para->BiDiMode() : rvbdUnspecified;
        TRVAnsiString style = Out(marker->GetLICSS(D, ItemNo, SD, bidi, noIndent));
        TRVAnsiString paraCSS = Inline() ? InlineParaCSS(Item->ParaNo, true) : TRVAnsiString();
        RVAppendWithSpaceA(paraCSS, PageBreakAndClear(Item));
        // The two groups of declarations come without a common separator, so one is inserted, but
        // only when the first group is not empty.
        if (!paraCSS.empty()) style += (style.empty() ? "" : "; ") + paraCSS;
        // The marker is drawn at the size of its list element, which otherwise inherits the size
        // of the page's text: a marker of another size names it on the element, and the element's
        // text is then written inside a span of text style 0 (as under headings), so that it keeps
        // its own size.
        const long double markerSize = level->GetHTMLElementFontSize();
        // Sizes are fractional, so they are compared with a small tolerance. A 14 point marker on
        // a page inheriting 12 points gets "font-size" on its li and sets LISized, which makes
        // ItemCSS open the span of style 0; a size of 0 or less declares nothing.
        if (markerSize > 0 && std::fabs(markerSize - InheritedFontSize()) >= 0.01L) {
            style += (style.empty() ? "" : "; ") + TRVAnsiString("font-size: ") + RVGetCSSPointSize(markerSize);
            LISized = true;
        }
        TRVAnsiString attrs;
        if (!style.empty()) attrs = "style=\"" + style + "\"";
        TRVAnsiString classes;
        if (!Inline() && (Item->ParaNo > 0 || NoDefCSS())) classes = "rvps" + RVIntToStrA(Item->ParaNo);
        if (noIndent) RVAppendWithSpaceA(classes, "noindent");
        if (!classes.empty()) RVAppendWithSpaceA(attrs, "class=\"" + classes + "\"");
        if (!attrs.empty()) li += " " + attrs;
        Text(li + ">");
        OpenLI = marker;
        return;
    }
    // A marker whose list level cannot be found is written as an ordinary paragraph, keeping the
    // paragraph's own start indents.
    if (marker) {
        CloseAllLists();
        Text(ParaCode(ItemNo, true));
        const TRVAnsiString attrs = ParaAttrs(Item, false);
        Text(SD->Indent + "<" + tag + (attrs.empty() ? "" : " " + attrs) + ">");
        ParaOpen = true;
        ParaTag = tag;
        CloseKind = ckTag;
        return;
    }
    // A break is not placed in a paragraph element. ParaOpen stays false, so the next paragraph
    // has nothing to close.
    if (Item->StyleNo == rvsBreak) {
        CloseAllLists();
        return;
    }
    CloseAllLists();
    Text(ParaCode(ItemNo, true));
    const TRVAnsiString attrs = ParaAttrs(Item, false);
    // Some items ask not to be placed in a p element. A div replaces it when there are attributes
    // to carry; without them no tag is written, yet ParaOpen becomes true so that the paragraph's
    // end code is still produced.
    if (Item->GetBoolValue(rvbpNoHTML_P)) {
        if (!attrs.empty()) {
            Line(SD->Indent + "<div " + attrs + ">");
            CloseKind = ckDiv;
        } else {
            CloseKind = ckNone;
        }
    } else {
        Text(SD->Indent + "<" + tag + (attrs.empty() ? "" : " " + attrs) + ">");
        CloseKind = ckTag;
    }
    ParaTag = tag;
    ParaOpen = true;
}

// Adds a direction mark between two runs of one paragraph. Nothing is done at a paragraph's end or
// for a run without an explicit direction.
void THTMLWriter::DirectionMarks(Integer ItemNo, Integer StyleNo) {
    if (ItemNo + 1 >= D->ItemCount() || !D->GetItem(ItemNo + 1)->SameAsPrev()) return;
    TFontInfo* f = TextStyle(StyleNo);
    if (!f || f->BiDiMode() == rvbdUnspecified) return;
    const TRVBiDiMode mode = f->BiDiMode();
    const bool runRTL = mode == rvbdRightToLeft;
    const bool paraRTL = D->GetParaBiDiMode(D->GetItem(ItemNo)->ParaNo) == rvbdRightToLeft;
    const TRVBiDiMode nextMode = D->GetItemBiDiMode(ItemNo + 1);
    // A mark is useful only behind a run that goes against its paragraph and is followed by a run
    // of another direction.
    if (runRTL == paraRTL || nextMode == mode) return;
    TRVBiDiMode start, ending, nextStart, nextEnding;
    D->GetItemBiDiModeEx(ItemNo, start, ending);
    D->GetItemBiDiModeEx(ItemNo + 1, nextStart, nextEnding);
    // The mark has the direction opposite to the run: a right-to-left run in a left-to-right
    // paragraph is followed by "&lrm;", so neutral characters after it, such as punctuation, are
    // not drawn into the run. The text at the boundary must really have the directions of the two
    // runs.
    if (ending == mode && nextStart == nextMode) Text(runRTL ? "&lrm;" : "&rlm;");
}

// Writes one item: the paragraph start if it begins one, the checkpoint, then the content in its
// link, style and hint elements. The paragraph comes first so that the anchor falls inside the new
// block.
void THTMLWriter::ItemCSS(Integer ItemNo) {
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    if (!item->SameAsPrev()) ParagraphStartCSS(ItemNo, item);
    CheckpointAnchor(item->Checkpoint);
    // An item with no text style of its own, neither directly nor by association, needs no span,
    // only an optional link.
    if (item->StyleNo < 0 && item->AssociatedTextStyleNo() < 0) {
        bool link = false;
        if (item->GetBoolValueEx(rvbpJump, Style))
            link = HyperlinkStart(ItemNo, SD->ImageOptions.Contains(rvhtmlsioSuppressLinkUnderline)
                                              ? TRVAnsiString("style=\"text-decoration: none;\"")
                                              : TRVAnsiString());
        bool byItem = false;
        SaveNonText(ItemNo, byItem);
        if (link) Text("</a>");
        return;
    }
    // Under a heading, or in a list element that names a size of its own, the text is written
    // inside a span of text style 0, whose sizes the other styles' spans are written against.
    const bool inStyle0 = HeadingLevel(item->ParaNo) > 0 || LISized;
    if (inStyle0) SpanStart(0);
    const Integer S = D->GetActualTextStyle(item);
    // Text whose style does not belong to the HTML format is left out, while the outer span of
    // style 0 is still closed below.
    if (D->TextStyleBelongsToFormat(S, rvteoHTMLCode)) {
        bool link = false, styleSpan = false, hintSpan = false;
        // The link element carries the attributes of the text style itself, which is why no style
        // span follows when a link was opened.
        if (IsJump(item, S)) link = HyperlinkStart(ItemNo, TextAttrs(S));
        // Only plain text of style 0 goes without a span, and only with a style sheet, where the
        // body rule supplies its look. With inline CSS the body names no font, so every run needs
        // its own declarations.
        if (!link && (S != 0 || !Plain0 || Inline())) {
            SpanStart(S);
            styleSpan = true;
        }
        // The hint is skipped for links and for items that save it themselves, so that it does not
        // appear twice.
        if (!link && !item->GetBoolValue(rvbpSavesHintToHTML)) {
            TRVUnicodeString hint;
            item->GetExtraStrProperty(rvespHint, hint);
            const String attr = RVMakeHintAttribute(rvsfHTML, hint);
            if (!attr.empty()) {
                Text("<span " + Out(attr) + ">");
                hintSpan = true;
            }
        }
        if (item->StyleNo >= 0) {
            TextContent(ItemNo, S);
        } else {
            bool byItem = false;
            SaveNonText(ItemNo, byItem);
        }
        // End tags come in the reverse order of the start tags: the hint, then the link or the
        // style span, and last the outer span.
        if (hintSpan) Text("</span>");
        if (link) Text("</a>");
        else if (styleSpan) Text("</span>");
        DirectionMarks(ItemNo, S);
    }
    if (inStyle0) Text("</span>");
}

// ---------------------------------------------------------------- without CSS

TRVAnsiString THTMLWriter::ParaAttrsSimple(TCustomRVItemInfo* Item) const {
    // Each attribute brings its own leading space, unlike the result of ParaAttrs, so callers
    // append the string directly to the element name.
    TRVAnsiString r;
    if (TParaInfo* p = ParaStyle(Item->ParaNo)) {
        switch (p->Alignment()) {
            case rvaRight: r += " align=\"right\""; break;
            case rvaCenter: r += " align=\"center\""; break;
            // The align attribute has no value for distributed text, so it is written as
            // justified. Left alignment is the default and is not written.
            case rvaJustify:
            case rvaDistribute: r += " align=\"justify\""; break;
            default: break;
        }
        if (p->BiDiMode() == rvbdLeftToRight) r += " dir=\"LTR\"";
        else if (p->BiDiMode() == rvbdRightToLeft) r += " dir=\"RTL\"";
    }
    if (SD->UseCSS() && Item->PageBreakBefore()) r += " style=\"break-before: always;\"";
    return r;
}

TRVAnsiString THTMLWriter::ClosingTextSimple() const {
    if (ParaTag.empty()) return {};
    // The possible tags are p, div and h1 to h6, so the first letter is enough to recognise a
    // heading. Its start text ended with Open0, which has to be closed before the heading is.
    if (ParaTag[0] == 'h') return Close0 + "</" + ParaTag + ">";
    return (DivWithBreak ? SD->Indent : TRVAnsiString()) + "</" + ParaTag + ">";
}

void THTMLWriter::CloseOpenSimple(Integer ItemNo) {
    if (OpenLI) {
        Line("</li>");
        // The div was opened before the li, so it is closed after it.
        if (LIDiv) Line(SD->Indent + "</div>");
        SD->DecIndent();
        Text(ParaCode(ItemNo, false));
        LIDiv = false;
    } else if (ParaOpen) {
        Line(ClosingTextSimple());
        Text(ParaCode(ItemNo, false));
    }
    ParaOpen = false;
}

void THTMLWriter::ParagraphStartSimple(Integer ItemNo, TCustomRVItemInfo* Item) {
    // As in the CSS writer, a forced line break leaves the open block as it is; only the way to
    // clear the sides differs.
    if (Item->BR()) {
        TRVAnsiString clear;
        if (Item->ClearLeft() && Item->ClearRight()) clear = " clear=\"all\"";
        else if (Item->ClearLeft()) clear = " clear=\"left\"";
        else if (Item->ClearRight()) clear = " clear=\"right\"";
        Text("<br" + clear + Slash() + ">");
        return;
    }
    CloseOpenSimple(ItemNo);
    auto* marker = Item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr;
    TRVListLevel* level = marker ? marker->GetLevelInfo(Style) : nullptr;
    // Markers saved as text, and markers without level information, fall through to the ordinary
    // paragraph code below.
    if (marker && level && SD->ListMarkerSavingType != rvhtmlmstAsText) {
        marker->SaveHTMLSpecial(Strm(), OpenLI, Style, SD);
        Text(ParaCode(ItemNo, true));
        SD->IncIndent();
        const TRVAnsiString attrs = ParaAttrsSimple(Item);
        // The alignment and direction of a list paragraph are carried by a div around the li. The
        // flag is kept so that the div is closed with this item.
        LIDiv = !attrs.empty();
        if (LIDiv) Line(SD->Indent + "<div" + attrs + ">");
        SD->IncLastListIndex();
        TRVAnsiString value;
        // The same rule for naming a number as in the CSS writer: after a reset, or at the first
        // item of a list element that does not start at 1.
        if (level->HasNumbering() &&
            (marker->Reset || (!SD->ListIndexes.empty() && SD->ListIndexes.back() == 1 && marker->Counter != 1)))
            value = " value=" + SD->GetIntAttrVal(marker->Counter);
        const TRVAnsiString pageBreak =
            SD->UseCSS() && Item->PageBreakBefore() ? TRVAnsiString(" style=\"break-before: always;\"") : "";
        Text(SD->Indent + "<li" + pageBreak + value + ">");
        OpenLI = marker;
        return;
    }
    CloseAllLists();
    LIDiv = false;
    // A break gets no block; ItemSimple writes it with a line end of its own.
    if (Item->StyleNo == rvsBreak && !marker) return;
    Text(ParaCode(ItemNo, true));
    // The paragraph's start text.
    const TRVAnsiString attrs = ParaAttrsSimple(Item);
    TRVAnsiString tag;
    DivWithBreak = false;
    // Without attributes the tag stays empty and the paragraph is open without an element;
    // ClosingTextSimple then returns an empty string.
    if (Item->GetBoolValue(rvbpNoHTML_P)) {
        if (!attrs.empty()) {
            tag = "div";
            DivWithBreak = true;
        }
    } else {
        tag = BlockTag(Item->ParaNo);
    }
    TRVAnsiString start = tag.empty() ? TRVAnsiString() : "<" + tag + attrs + ">";
    // Only a br element can carry the clear attribute here, so one is placed before the block, in
    // the smallest font to keep the extra line low.
    if (Item->ClearLeft() || Item->ClearRight()) {
        const TRVAnsiString clear = Item->ClearLeft() && Item->ClearRight() ? " clear=\"all\""
                                    : Item->ClearLeft()                      ? " clear=\"left\""
                                                                             : " clear=\"right\"";
        // XHTML needs the attribute's value quoted, as every other integer attribute of this writer.
        const TRVAnsiString font = SD->HTMLVersion == rvhtmlvXHTML ? "<font size=\"1\">" : "<font size=1>";
        start = font + "<br" + clear + Slash() + "></font>" + start;
    }
    if (DivWithBreak) start += "\r\n";
    else if (!tag.empty() && tag[0] == 'h') start += Open0;
    if (!start.empty()) Text(SD->Indent + start);
    ParaTag = tag;
    ParaOpen = true;
}

// The counterpart of ItemCSS. The link is the outermost element, around the hint span and the font
// tags, and it is opened and closed even when the text style does not belong to HTML.
void THTMLWriter::ItemSimple(Integer ItemNo) {
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    if (!item->SameAsPrev()) ParagraphStartSimple(ItemNo, item);
    CheckpointAnchor(item->Checkpoint);
    // -1 marks an item without any text style, such as one that has no associated style; it gets
    // neither font tags nor a hint span.
    const Integer S = item->StyleNo >= 0 || item->AssociatedTextStyleNo() >= 0 ? D->GetActualTextStyle(item) : -1;
    bool link = false;
    if (IsJump(item, S)) link = HyperlinkStart(ItemNo, TRVAnsiString());
    TRVAnsiString hint;
    if (!link && !item->GetBoolValue(rvbpSavesHintToHTML)) {
        TRVUnicodeString h;
        item->GetExtraStrProperty(rvespHint, h);
        hint = Out(RVMakeHintAttribute(rvsfHTML, h));
    }
    if (S < 0) {
        bool byItem = false;
        SaveNonText(ItemNo, byItem);
        // The line is ended only when the break wrote itself; text supplied by the event handler
        // is left exactly as given.
        if (byItem && item->StyleNo == rvsBreak) Line("");
    } else if (D->TextStyleBelongsToFormat(S, rvteoHTMLCode)) {
        if (!hint.empty()) Text("<span " + hint + ">");
        // Style 0 needs no tags, because its font is already set around the whole body or left to
        // the browser. Other styles write only their difference from it.
        if (S != 0) Text(FontTagsOf(S).Open);
        if (item->StyleNo >= 0) {
            TextContent(ItemNo, S);
        } else {
            bool byItem = false;
            SaveNonText(ItemNo, byItem);
        }
        if (S != 0) Text(FontTagsOf(S).Close);
        if (!hint.empty()) Text("</span>");
    }
    if (link) Text("</a>");
}

}  // namespace

// ---------------------------------------------------------------- the container's operations

bool TCustomRVData::NextItemFromSpace(Integer ItemNo) const {
    // Only an item on the same line counts; the start of a new line or the end of the document
    // gives false.
    if (ItemNo + 1 >= ItemCount() || IsFromNewLine(ItemNo + 1)) return false;
    const TCustomRVItemInfo* next = GetItem(ItemNo + 1);
    // A tab counts as a space, while any other non-text item does not.
    if (next->StyleNo == rvsTab) return true;
    if (next->StyleNo < 0) return false;
    const TRVUnicodeString& s = GetItemTextW(ItemNo + 1);
    return !s.empty() && s[0] == u' ';
}

TRVAnsiString TCustomRVData::GetHTMLImgIdAttr(Integer ItemNo, bool UseCSS, TRVHTMLEncoding Encoding) {
    TRVObjectExportProperties props;
    // A number outside the document, such as -1 for something that is not an item, skips the
    // item's own proposal, but the call below is still made.
    if (ItemNo >= 0 && ItemNo < ItemCount())
        GetItem(ItemNo)->InitAdditionalHTMLProperties(this, ItemNo, UseCSS, Encoding, props);
    // Comes second and receives the properties the item has already filled in, so it can work on
    // top of them.
    GetObjectPropertiesForSaving(ItemNo, rvsfHTML, props);
    if (props.Id.empty()) return {};
    // The result starts with a space, so it can be appended directly inside a tag; without an
    // identifier it is empty.
    return " id=\"" + RVEncodeOutputString(RVEscapeHTMLStrW(props.Id), Encoding == rvhtmleANSI, GetRVStyle()) + "\"";
}

// Gives the address of the background image for the page. The handler is asked first, with the
// item number -1 because no item is involved; Location stays empty when there is no picture to
// save.
void TCustomRVData::SaveBackgroundToHTML(TRVGraphicFM* Image, TRVColor Color, String& Location,
    TRVHTMLSavingData* SavingData) {
    Location.clear();
    bool doDefault = true;
    if (TRVDataRootEvents* events = GetRootEvents())
        events->HTMLSaveImage(this, -1, SavingData->Path, Color, Location, doDefault);
    // The handler has taken over, and its location is used even when empty, which means a page
    // without an image.
    if (!doDefault) return;
    // A handler may have filled Location and still asked for the default handling, so it is
    // cleared again.
    Location.clear();
    if (!Image || Image->Width() == 0 || Image->Height() == 0) return;
    // Backslashes of a file path are not separators in a URL, so they are converted. The picture
    // goes to a file or inline according to the image options.
    Location = RVConvertBackslashesToSlashes(DoSavePicture(rvsfHTML, this, -1, SavingData->ImagesPrefix,
        SavingData->Path, SavingData->ImgSaveNo, SavingData->ImageOptions.Contains(rvhtmlsioOverrideImages),
        SavingData->ImageOptions.Contains(rvhtmlsioInlineImages), Color, Image, true));
}

bool TCustomRVData::SaveHTMLToStreamEx(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    try {
        // Called before the arguments are checked, so it runs even for a call that then answers
        // false.
        DoBeforeSaving();
        if (!Stream || !SavingData || !GetRVStyle()) return false;
        // A nested document at level 64 is still written; at 65 it is skipped and true is
        // returned, so the surrounding save goes on without it.
        if (SavingData->Level > kMaxHTMLNesting) return true;
        THTMLWriter(this, Stream, SavingData, Color, Background, true).Run(Part);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::SaveHTMLToStream(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    try {
        DoBeforeSaving();
        if (!Stream || !SavingData || !GetRVStyle()) return false;
        if (SavingData->Level > kMaxHTMLNesting) return true;
        // Differs from SaveHTMLToStreamEx only in the last constructor argument, which selects the
        // writer without CSS; the checks and the nesting limit are the same.
        THTMLWriter(this, Stream, SavingData, Color, Background, false).Run(Part);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

namespace {

// Writes the file from memory, replacing an existing one only when the writer completed.
template <class F>
bool SaveHTMLFile(const String& FileName, TRVHTMLSavingData* SavingData, F Write) {
    try {
        // Tested before anything else because the path is stored in the saving data on the next
        // line.
        if (!SavingData) return false;
        // Must be set before writing starts: images saved along the way and the event handler both
        // receive this path. It stays in the saving data after the call.
        SavingData->Path = RVExtractFilePath(FileName);
        TRVMemoryStream mem;
        // When the writer fails, the function returns before the file is touched, so an existing
        // file keeps its content.
        if (!Write(&mem)) return false;
        return rtl::WriteFileSafely(
            FileName, std::string_view(static_cast<const char*>(mem.Memory()), static_cast<size_t>(mem.Size())));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

}  // namespace

// Saves with CSS. The lambda captures by reference, which is sound because SaveHTMLFile calls it
// before returning.
bool TCustomRVData::SaveHTMLEx(const String& FileName, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    return SaveHTMLFile(FileName, SavingData, [&](rtl::TStream* S) {
        return SaveHTMLToStreamEx(S, Color, Part, SavingData, Background);
    });
}

// The same file handling with the simplified writer.
bool TCustomRVData::SaveHTML(const String& FileName, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    return SaveHTMLFile(FileName, SavingData, [&](rtl::TStream* S) {
        return SaveHTMLToStream(S, Color, Part, SavingData, Background);
    });
}

// ---------------------------------------------------------------- root properties

void TRVHTMLSavePropertiesDeleter::operator()(TRVHTMLSaveProperties* P) const { delete P; }

TRVHTMLSaveProperties* TRVDataRootProperties::HTMLSaveProperties() {
    // PreferInlineImages is read at this moment only. Changing it later does not alter the
    // settings object that already exists.
    if (!FHTMLSaveProperties) FHTMLSaveProperties.reset(new TRVHTMLSaveProperties(PreferInlineImages));
    return FHTMLSaveProperties.get();
}

// Copies the values, so the caller keeps ownership of Value. Null discards the settings: pointers
// obtained earlier from HTMLSaveProperties become invalid, and its next call creates an object
// with default values.
void TRVDataRootProperties::SetHTMLSaveProperties(const TRVHTMLSaveProperties* Value) {
    if (!Value) {
        FHTMLSaveProperties.reset();
        return;
    }
    TRVHTMLSaveProperties* own = HTMLSaveProperties();
    // Passing the object's own settings back is accepted and changes nothing.
    if (own != Value) own->Assign(Value);
}
