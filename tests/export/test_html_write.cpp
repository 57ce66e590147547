// The document's HTML writers (with and without CSS): exact output of short documents (head,
// style sheet classes, inline styles, lists, checkpoints, hyperlinks, XHTML, parts, headers and
// footers), the character encodings, and the failures that answer false.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "style/fmxRVHtmlSave.h"
#include "document/fmxRVSavingData.h"
#include "rtl/FileUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

#include "HtmlWriteTestUtil.h"

using namespace htmltest;

// ---------------------------------------------------------------- the frame

TEST_F(HtmlWriter, HeadOfTheCSSVersion) {
    sd.Title = u"A & <B>";
    sd.Description = u"d \"q\"";
    sd.Author = u"me";
    // With an external sheet the text and paragraph classes stay out of the page, which leaves
    // only the body rule in the style element and keeps the expected text short.
    sd.ExternalCSSFileName = u"s.css";
    // CSS lists margins as top, right, bottom, left, so left 1, top 2, right 3 and bottom 4 come
    // out as 2px 3px 4px 1px.
    sd.LeftMargin = 1, sd.TopMargin = 2, sd.RightMargin = 3, sd.BottomMargin = 4;
    color = 0xFFFFFFFFu;
    EXPECT_EQ(Save(true),
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
        "<title>A &amp; &lt;B&gt;</title>\r\n"
        "<meta name=\"description\" content=\"d &quot;q&quot;\">\r\n"
        "<meta name=\"author\" content=\"me\">\r\n"
        "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n"
        "<link href=\"s.css\" rel=\"stylesheet\">\r\n"
        "<style type=\"text/css\">\r\n"
        "body {\r\n margin: 2px 3px 4px 1px;\r\n background-color: #ffffff;\r\n}\r\n"
        "</style>\r\n</head>\r\n<body>\r\n</body></html>\r\n");
}

TEST_F(HtmlWriter, InlineCSSPutsTheBodyDeclarationsOnTheBody) {
    // Inline saving has no classes to define. The style element holds just the extra styles, and
    // what would be the body rule moves to the body tag's style attribute.
    sd.CSSSavingType = rvcssstInline;
    sd.ExtraStyles = u"p { x: 1 }";
    doc->BiDiMode = rvbdRightToLeft;
    // Between returns text that starts with its first marker and stops before the second, so the
    // closing body tag is not in the expected string.
    EXPECT_EQ(Between(Save(true), "<meta http-equiv=\"Content-Style-Type\"", "</body>"),
        "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n"
        "<style type=\"text/css\">\r\np { x: 1 }\r\n</style>\r\n</head>\r\n"
        "<body style=\"margin: 0px 0px 0px 0px; background-color: transparent; direction: rtl;\">\r\n");
}

TEST_F(HtmlWriter, StyleSheetHoldsTheClassesOfTheStyles) {
    Para(u"x");
    const std::string out = Save(true);
    // The link style is defined for both a and span, because link text without a target is written
    // as a span and must look the same.
    for (const char* s : {"span.rvts1", "a.rvts3, span.rvts3", ".rvps1", "p,ul,ol", "body, table, span.rvts0"})
        EXPECT_NE(out.find(s), std::string::npos) << s;
    EXPECT_LT(out.find("<style type=\"text/css\">"), out.find("span.rvts1"));
    EXPECT_LT(out.find("span.rvts1"), out.find("</style>"));
}

TEST_F(HtmlWriter, XHTMLVersion) {
    sd.HTMLVersion = rvhtmlvXHTML;
    sd.ExternalCSSFileName = u"s.css";
    // An empty paragraph gets a line break inside, as browsers would otherwise give it no height.
    // XHTML needs that break closed, like the meta and link elements above it.
    Para(u"");
    EXPECT_EQ(Save(true),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
        "<title></title>\r\n"
        "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />\r\n"
        "<link href=\"s.css\" rel=\"stylesheet\" />\r\n"
        "<style type=\"text/css\">\r\nbody {\r\n margin: 0px 0px 0px 0px;\r\n background-color: transparent;\r\n}\r\n"
        "</style>\r\n</head>\r\n<body>\r\n"
        "<p><br /></p>\r\n"
        "</body></html>\r\n");
}

TEST_F(HtmlWriter, StrictDoctypeWhenMarkersAreText) {
    sd.ListMarkerSavingType = rvhtmlmstAsText;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the output begins with this text.
    EXPECT_EQ(Save(true).rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                               "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n<html>\r\n",
                  0),
        0u);
    sd.HTMLVersion = rvhtmlvXHTML;
    EXPECT_NE(Save(true).find("XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"),
        std::string::npos);
}

TEST_F(HtmlWriter, PartsAreWrittenSeparately) {
    sd.ExternalCSSFileName = u"s.css";
    Para(u"a");
    const std::string whole = Save(true);
    const std::string head = Save(true, rvhtmlspFirst), body = Save(true, rvhtmlspMiddle),
                      tail = Save(true, rvhtmlspLast);
    // The three parts must join into exactly the complete document, so an application can put
    // other output between them. Anything written twice or left out at a seam breaks the equality.
    EXPECT_EQ(head + body + tail, whole);
    EXPECT_EQ(body, "<p>a</p>\r\n");
    EXPECT_EQ(tail, "</body></html>\r\n");
    // The body tag has 6 characters and the line end 2, which makes the 8 compared here.
    EXPECT_EQ(head.substr(head.size() - 8), "<body>\r\n");
    // The same for the simplified writer.
    const std::string simple = Save(false);
    EXPECT_EQ(Save(false, rvhtmlspFirst) + Save(false, rvhtmlspMiddle) + Save(false, rvhtmlspLast), simple);
}

TEST_F(HtmlWriter, ExtraCodeOfTheApplication) {
    doc->Events.OnSaveHTMLExtra = [](TRVHTMLSaveArea Area, bool CSS, TRVUnicodeString& Text) {
        // The area's enumerator is used as the index, so the names must stand in the order of the
        // enumeration. The plus or minus added below tells which writer made the call.
        static const char16_t* names[] = {u"H", u"HEAD", u"BA", u"BODY", u"END"};
        Text = TRVUnicodeString(names[Area]) + (CSS ? u"+" : u"-");
    };
    sd.ExternalCSSFileName = u"s.css";
    const std::string css = Save(true);
    EXPECT_NE(css.find("<html H+>\r\n"), std::string::npos);
    // The document is empty, so the code for the start and for the end of the body meet with
    // nothing between them. The attribute code goes inside the body tag, the head code just before
    // the head closes.
    EXPECT_NE(css.find("HEAD+</head>\r\n<body BA+>\r\nBODY+END+</body></html>\r\n"), std::string::npos) << css;
    const std::string simple = Save(false);
    EXPECT_NE(simple.find("<html H->\r\n"), std::string::npos);
    EXPECT_NE(simple.find("HEAD-</head>\r\n<body BA- leftmargin=0"), std::string::npos) << simple;
}

// ---------------------------------------------------------------- paragraphs and text (CSS)

TEST_F(HtmlWriter, ParagraphsOfPlainStyleZero) {
    Para(u"one");
    Para(u"two");
    // Style 0 needs no class by default, because the sheet gives its look to the plain p and body
    // selectors. With the option included below, those defaults can't be relied on, and each
    // paragraph and run names its class.
    EXPECT_EQ(Body(true), "<p>one</p>\r\n<p>two</p>\r\n");
    sd.CSSOptions.Include(rvcsssoNoDefCSSStyle);
    EXPECT_EQ(Body(true), "<p class=\"rvps0\"><span class=\"rvts0\">one</span></p>\r\n"
                          "<p class=\"rvps0\"><span class=\"rvts0\">two</span></p>\r\n");
}

TEST_F(HtmlWriter, RunsParagraphStylesAndHeadings) {
    Para(u"a");
    More(u"b", tsBold);
    Para(u"c", tsRed, psCenter);
    // Browsers give headings a font of their own, so even text of style 0 must name its class
    // here. The bold run is nested in a span of style 0 for the same reason: its class alone would
    // leave the heading's font showing through.
    Para(u"Title", tsNormal, psH2);
    More(u"!", tsBold);
    EXPECT_EQ(Body(true),
        "<p>a<span class=\"rvts1\">b</span></p>\r\n"
        "<p class=\"rvps1\"><span class=\"rvts2\">c</span></p>\r\n"
        "<h2 class=\"rvps2\"><span class=\"rvts0\">Title</span>"
        "<span class=\"rvts0\"><span class=\"rvts1\">!</span></span></h2>\r\n");
}

TEST_F(HtmlWriter, InlineStylesCarryTheDeclarations) {
    sd.CSSSavingType = rvcssstInline;
    Para(u"a", tsBold, psCenter);
    const std::string body = Body(true);
    // The paragraph's declarations must come first in the body, while the checks below look for
    // single declarations of the run, so that they don't depend on the complete list.
    EXPECT_EQ(body.rfind("<p style=\"text-align: center;", 0), 0u) << body;
    EXPECT_NE(body.find("<span style=\"font-size: 10pt;"), std::string::npos) << body;
    EXPECT_NE(body.find("font-weight: bold;"), std::string::npos) << body;
    EXPECT_NE(body.find("\">a</span></p>\r\n"), std::string::npos) << body;
}

TEST_F(HtmlWriter, PageBreakAndClear) {
    Para(u"a");
    Para(u"b", tsNormal, psCenter);
    // Each Para call adds one item here, so item 1 is the paragraph b. It shows that a class and a
    // style attribute can stand on one tag; the paragraph c has only the style, as its paragraph
    // style is plain.
    doc->GetItem(1)->SetPageBreakBefore(true);
    doc->GetItem(1)->SetClearLeft(true);
    Para(u"c");
    doc->GetItem(2)->SetPageBreakBefore(true);
    EXPECT_EQ(Body(true), "<p>a</p>\r\n"
                          "<p class=\"rvps1\" style=\"break-before: always; clear: left;\">b</p>\r\n"
                          "<p style=\"break-before: always;\">c</p>\r\n");
}

// The simplified writer clears floats with a break in a small font: in XHTML its attribute is
// quoted, so that the output stays well-formed.
TEST_F(HtmlWriter, SimplifiedClearBreakIsWellFormedXHTML) {
    Para(u"a");
    Para(u"b");
    doc->GetItem(1)->SetClearRight(true);
    // The break stands before the paragraph that it clears, outside of the p element.
    EXPECT_NE(Body(false).find("<p>a</p>\r\n<font size=1><br clear=\"right\"></font><p>b</p>"), std::string::npos)
        << Body(false);
    sd.HTMLVersion = rvhtmlvXHTML;
    EXPECT_NE(Body(false).find("<font size=\"1\"><br clear=\"right\" /></font><p>b</p>"), std::string::npos)
        << Body(false);
}

TEST_F(HtmlWriter, LineBreaksAndEmptyParagraphs) {
    Para(u"a");
    Para(u"b");
    // With this flag the item starts a new line in the paragraph of the item before it, so a and b
    // share one p element with a break between them.
    doc->GetItem(1)->SetBR(true);
    Para(u"");
    Para(u"c");
    EXPECT_EQ(Body(true), "<p>a<br>b</p>\r\n<p><br></p>\r\n<p>c</p>\r\n");
    EXPECT_EQ(Body(false, true), "<p>a<br>b</p>\r\n<p><br></p>\r\n<p>c</p>\r\n");
}

TEST_F(HtmlWriter, HorizontalLineBetweenParagraphs) {
    fmxRVItemBreaksInitialization();
    Para(u"a");
    doc->AddBreakEx(1, rvbsLine, 0);
    Para(u"b");
    const std::string body = Body(true);
    // A rule can't stand inside a p element in HTML: its tag would end the paragraph. The p before
    // it must therefore be closed first, and the next one opened only after it.
    EXPECT_EQ(body.rfind("<p>a</p>\r\n<hr", 0), 0u) << body;
    EXPECT_NE(body.find(">\r\n<p>b</p>\r\n"), std::string::npos) << body;
    EXPECT_EQ(body.find("<p><hr"), std::string::npos) << body;
}

// ---------------------------------------------------------------- text encoding

TEST_F(HtmlWriter, SpecialCharactersAndBlanks) {
    // Browsers fold a run of spaces into one and drop those at the ends of a line. So the second
    // of two spaces, a leading one and a trailing one become &nbsp; entities. The quotes need no
    // escaping in text, only in attributes.
    Para(u"a<b>&\"c'  d");
    Para(u" lead");
    Para(u"end ");
    EXPECT_EQ(Body(true), "<p>a&lt;b&gt;&amp;\"c' &nbsp;d</p>\r\n<p>&nbsp;lead</p>\r\n<p>end&nbsp;</p>\r\n");
}

TEST_F(HtmlWriter, UTF8AndEightBitOutput) {
    // The characters take 2, 3 and 4 bytes in UTF-8. In the 8-bit output they turn into decimal
    // references: 0xE9 is 233, 0x4E2D is 20013 and 0x1F600 is 128512. The last one is a surrogate
    // pair in UTF-16 and must give one reference, not two. The no-break space is an entity in
    // both.
    Para(u"\u00e9\u4e2d\U0001F600\u00a0x");
    EXPECT_EQ(Body(true), "<p>\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80&nbsp;x</p>\r\n");
    sd.Encoding = rvhtmleANSI;
    EXPECT_EQ(Body(true), "<p>&#233;&#20013;&#128512;&nbsp;x</p>\r\n");
    EXPECT_EQ(Body(false, true), "<p>&#233;&#20013;&#128512;&nbsp;x</p>\r\n");
    // The charset of text style 0 is declared; the default charset has no name.
    EXPECT_EQ(Save(true).find("charset="), std::string::npos);
    style->TextStyles()->GetItem(0)->SetCharset(0);
    EXPECT_NE(Save(true).find("charset=Windows-1252\">"), std::string::npos);
    style->TextStyles()->GetItem(0)->SetCharset(204);
    EXPECT_NE(Save(true).find("charset=Windows-1251\">"), std::string::npos);
    // An encoding name set by the caller wins over the one derived from the charset, which is
    // still 204 here.
    sd.EncodingStr = u"koi8-r";
    EXPECT_NE(Save(true).find("charset=koi8-r\">"), std::string::npos);
}

TEST_F(HtmlWriter, RawHTMLCodeStyle) {
    // Text with this option goes out unescaped, so its tags work as markup. The span of its style
    // is still written around it.
    style->TextStyles()->GetItem(tsBig)->SetOptions(TRVTextOptions{rvteoHTMLCode});
    Para(u"<b>raw</b>", tsBig);
    EXPECT_EQ(Body(true), "<p><span class=\"rvts4\"><b>raw</b></span></p>\r\n");
}

// ---------------------------------------------------------------- links and checkpoints

TEST_F(HtmlWriter, Hyperlinks) {
    Para(u"go", tsLink, psNormal);
    // The target needs two steps: the space becomes %20 for the URL, then the ampersand and the
    // quotes become entities for the attribute.
    doc->GetItem(0)->Tag = u"http://x/a b?c=1&d=\"2\"";
    doc->GetItem(0)->Hint = u"tip";
    EXPECT_EQ(Body(true),
        "<p><a class=\"rvts3\" href=\"http://x/a%20b?c=1&amp;d=&quot;2&quot;\" title=\"tip\">go</a></p>\r\n");
    // Without CSS the look of the link style is made with tags inside the anchor, here a font
    // colour and an underline.
    EXPECT_EQ(Body(false, true), "<p><a href=\"http://x/a%20b?c=1&amp;d=&quot;2&quot;\" title=\"tip\">"
                                 "<font color=\"#008000\"><u>go</u></font></a></p>\r\n");
    // This option says that the targets are percent-encoded already. The writer then adds no
    // encoding of its own, and the space stays a space.
    doc->SetOptions(TRVOptions{rvoPercentEncodedURL});
    EXPECT_NE(Body(true).find("href=\"http://x/a b?c"), std::string::npos);
    // No target: no link.
    doc->GetItem(0)->Tag = u"";
    doc->GetItem(0)->Hint = u"";
    EXPECT_EQ(Body(true), "<p><span class=\"rvts3\">go</span></p>\r\n");
}

TEST_F(HtmlWriter, Checkpoints) {
    Para(u"a");
    // A checkpoint belongs to the item added next, so this one ends up in the paragraph b, and the
    // paragraph a has no anchor.
    doc->AddNamedCheckpoint(u"");
    Para(u"b");
    doc->AddNamedCheckpoint(u"named");
    Para(u"c");
    doc->AddNamedCheckpoint(u"");
    Para(u"d");
    sd.CheckpointsPrefix = u"cp";
    sd.UseCheckpointNames = true;
    // The number counts all checkpoints, including those written by name: the named one uses up 1,
    // so the third is cp2. This keeps the numbers the same whether names are used or not, as the
    // cp1 below shows.
    EXPECT_EQ(Body(true), "<p>a</p>\r\n<p><a name=\"cp0\"></a>b</p>\r\n<p><a name=\"named\"></a>c</p>\r\n"
                          "<p><a name=\"cp2\"></a>d</p>\r\n");
    sd.UseCheckpointNames = false;
    EXPECT_NE(Body(true).find("<a name=\"cp1\"></a>c"), std::string::npos);
    // The checkpoint after the last item.
    doc->AddNamedCheckpoint(u"end");
    sd.UseCheckpointNames = true;
    EXPECT_NE(Body(true).find("d</p>\r\n<a name=\"end\"></a>"), std::string::npos) << Body(true);
}

// ---------------------------------------------------------------- lists

TEST_F(HtmlWriter, NumberedListStartingAtThree) {
    // The last two arguments give an explicit start number. Only the items that have one get a
    // value attribute, here two of three; y leaves its number 4 to the browser.
    Item(1, 0, u"x", true, 3);
    Item(1, 0, u"y");
    Item(1, 0, u"z", true, 7);
    const std::string body = Body(true);
    EXPECT_NE(body.find("<li value=3"), std::string::npos) << body;
    EXPECT_NE(body.find("<li value=7"), std::string::npos) << body;
    EXPECT_EQ(Count(body, "<li"), 3u) << body;
    EXPECT_EQ(Count(body, "value="), 2u) << body;
    // Starting again at 7 must not open a second list: the value attribute alone changes the
    // count.
    EXPECT_EQ(Count(body, "<ol"), 1u) << body;
    EXPECT_EQ(Count(body, "</ol>"), 1u) << body;
    EXPECT_EQ(Count(body, "</li>"), 3u) << body;
    EXPECT_LT(body.rfind("</li>"), body.find("</ol>"));
}

TEST_F(HtmlWriter, ListLevelsNestAndClose) {
    // Levels 0, 1, 0 need two lists in all, as the third item goes back to the list that is still
    // open. The plain paragraph at the end has to close whatever is open before it starts.
    Item(0, 0, u"a");
    Item(0, 1, u"b");
    Item(0, 0, u"c");
    Para(u"after");
    const std::string body = Body(true);
    EXPECT_EQ(Count(body, "<ul"), 2u) << body;
    EXPECT_EQ(Count(body, "</ul>"), 2u) << body;
    EXPECT_LT(body.rfind("</ul>"), body.find("<p>after</p>")) << body;
    const std::string simple = Body(false, true);
    EXPECT_EQ(Count(simple, "<ul"), 2u) << simple;
    EXPECT_EQ(Count(simple, "</ul>"), 2u) << simple;
    EXPECT_LT(simple.rfind("</ul>"), simple.find("<p>after</p>")) << simple;
}

TEST_F(HtmlWriter, SimplifiedListItemInACentredParagraphGetsADiv) {
    Item(0, 0, u"a", false, 0, psCenter);
    const std::string body = Body(false, true);
    // The div must enclose the list item as a whole, so the four positions are expected in the
    // order div, li, end of li, end of div.
    const size_t div = body.find("<div align=\"center\">"), li = body.find("<li>"), endLi = body.find("</li>"),
                 endDiv = body.find("</div>");
    ASSERT_NE(div, std::string::npos) << body;
    EXPECT_LT(div, li);
    EXPECT_LT(endLi, endDiv);
}

TEST_F(HtmlWriter, MarkersAsText) {
    sd.ListMarkerSavingType = rvhtmlmstAsText;
    Item(0, 0, u"a");
    const std::string body = Body(true);
    EXPECT_EQ(body.find("<ul"), std::string::npos) << body;
    // With no list element to make the indent, the paragraph has to carry its layout in a style
    // attribute of its own.
    EXPECT_EQ(body.rfind("<p style=\"", 0), 0u) << body;
    EXPECT_NE(body.find("a</p>"), std::string::npos) << body;
}

// ---------------------------------------------------------------- the simplified writer

TEST_F(HtmlWriter, SimplifiedFontTags) {
    Para(u"a");
    More(u"b", tsBold);
    Para(u"T", tsNormal, psH2);
    // One outer font element sets the look of style 0 for the whole body, so the bold run needs
    // only a b tag. The heading repeats the font element, since a browser's heading font would
    // replace the outer one.
    EXPECT_EQ(Body(false),
        "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
        "<p>a<b>b</b></p>\r\n"
        "<h2><font size=2 color=\"#000000\" face=\"Arial\">T</font></h2>\r\n"
        "</font>\r\n");
    // Style 0 now counts as the browser's default look, so neither the outer font element nor the
    // one in the heading is written.
    sd.Default0Style = true;
    EXPECT_EQ(Body(false), "<p>a<b>b</b></p>\r\n<h2>T</h2>\r\n");
}

TEST_F(HtmlWriter, SimplifiedParagraphAttributes) {
    style->ParaStyles()->GetItem(psCenter)->SetBiDiMode(rvbdRightToLeft);
    Para(u"a", tsNormal, psCenter);
    Para(u"b", tsRed);
    EXPECT_EQ(Body(false, true), "<p align=\"center\" dir=\"RTL\">a</p>\r\n<p><font color=\"#ff0000\">b</font></p>\r\n");
}

TEST_F(HtmlWriter, SimplifiedBodyAttributes) {
    color = 0xFF102030u;
    sd.LeftMargin = 7;
    // Numbers stand without quotes in HTML, but XHTML allows no unquoted attribute value, so the
    // same margins are quoted in the check further down.
    EXPECT_NE(Save(false).find("<body bgcolor=\"#102030\" leftmargin=7 topmargin=0 rightmargin=0 bottommargin=0>\r\n"),
        std::string::npos)
        << Save(false);
    sd.HTMLVersion = rvhtmlvXHTML;
    const std::string x = Save(false);
    EXPECT_EQ(x.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html>\r\n", 0), 0u) << x;
    EXPECT_NE(x.find(" leftmargin=\"7\" topmargin=\"0\""), std::string::npos) << x;
}

// ---------------------------------------------------------------- headers and footers

TEST_F(HtmlWriter, FooterWithoutHeaderGetsTheSeparator) {
    rvtest::TRVTestRootData footer(style.get());
    footer.AddNLW(u"foot", 0, 0, TRVTag(), false);
    doc->Props.SetFooter(&footer, rvhftNormal);
    Para(u"main");
    EXPECT_EQ(Body(true), "<p>main</p>\r\n");  // not asked for
    sd.SaveHeaderAndFooter = true;
    // The main text uses the classes of the sheet, while the footer carries every declaration
    // inline. A header or footer can have a style object of its own, whose style numbers would not
    // match the classes on this page.
    EXPECT_EQ(Body(true), "<p>main</p>\r\n<br clear=\"all\">\r\n<p style=\"text-align: left; text-indent: 0px; "
                          "padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;\"><span style=\"font-size: 10pt; "
                          "font-family: 'Arial', 'Helvetica', sans-serif; font-style: normal; font-weight: normal; "
                          "color: #000000; background-color: transparent; text-decoration: none;\">foot</span>"
                          "</p>\r\n");
    EXPECT_EQ(Body(false, true), "<p>main</p>\r\n<br clear=\"all\">\r\n<p>foot</p>\r\n");
    // The footer is written with other settings than the main text, through the same saving data.
    // The nesting level and the CSS mode must be back at the caller's values afterwards, or the
    // next save would come out differently.
    EXPECT_EQ(sd.Level, 0);
    EXPECT_EQ(sd.CSSSavingType, rvcssstStyleSheet);
    // A header too, and the first-page kinds with a title page.
    rvtest::TRVTestRootData header(style.get()), first(style.get());
    header.AddNLW(u"head", 0, 0, TRVTag(), false);
    first.AddNLW(u"first", 0, 0, TRVTag(), false);
    doc->Props.SetHeader(&header, rvhftNormal);
    doc->Props.SetHeader(&first, rvhftFirstPage);
    EXPECT_EQ(Body(false, true), "<p>head</p>\r\n<br clear=\"all\">\r\n<p>main</p>\r\n<br clear=\"all\">\r\n<p>foot</p>\r\n");
    // A title page switches to the first-page header and footer. No first-page footer was set and
    // the normal one is not used in its place, so the output ends with the main text.
    doc->GetDocParameters(true)->TitlePage = true;
    EXPECT_EQ(Body(false, true), "<p>first</p>\r\n<br clear=\"all\">\r\n<p>main</p>\r\n");
    // The header and footer objects are locals of this test, but the document belongs to the
    // fixture and lives longer. It must let go of them before they are destroyed.
    doc->Props.SetHeader(nullptr, rvhftNormal);
    doc->Props.SetHeader(nullptr, rvhftFirstPage);
    doc->Props.SetFooter(nullptr, rvhftNormal);
}

// Every list class that a list element or a marker names is one that the style sheet defines:
// the header's own list styles (a sheet of its own) are written with inline list CSS, the main
// text's lists with the sheet's classes, with markers as list items and as text.
TEST_F(HtmlWriter, HeaderListsOfAnotherSheetGetInlineListCSS) {
    // Declared before the header that uses it, so that it is destroyed after it.
    TRVStyle hstyle;
    hstyle.TextStyles()->GetItem(0)->SetFontName(u"Arial");
    TRVListInfo* hl = hstyle.ListStyles()->Add();
    TRVListLevel* lev = hl->Levels()->Add();
    lev->SetListType(rvlstDecimal);
    lev->SetLeftIndent(48);
    lev->SetMarkerIndent(12);
    rvtest::TRVTestRootData header(&hstyle);
    TRVMarkerItemInfo* hm = RVCreateMarkerItem(&header, 0, 0, 0, false);
    header.AddItem(TRVUnicodeString(), hm);
    header.DoOnAddSpecialItem(header.ItemCount() - 1);
    // Paragraph number -1 continues the current paragraph, which puts the text behind the marker
    // just added.
    header.AddNLW(u"head item", 0, -1, TRVTag(), false);
    doc->Props.SetHeader(&header, rvhftNormal);
    // List style 0 exists in both style objects with different contents. A class made from the
    // number alone would give the header the look of the main text's list.
    Item(0, 0, u"main item");
    sd.SaveHeaderAndFooter = true;
    struct Case {
        const char* Name;
        TRVHTMLListMarkerSavingType Markers;
    };
    for (const Case c : {Case{"markers as list items", rvhtmlmstNormal}, Case{"markers as text", rvhtmlmstAsText}}) {
        sd.ListMarkerSavingType = c.Markers;
        const std::string out = Save(true);
        const std::string sheet = Between(out, "<style type=\"text/css\">", "</style>");
        const std::string body = Between(out, "<body", "</body>");
        size_t classes = 0;
        for (const char* kind : {"list", "bullet"})
            for (size_t p = body.find(std::string("class=\"") + kind); p != std::string::npos;
                 p = body.find(std::string("class=\"") + kind, p + 1)) {
                // The text before the name, from the c of class to the opening quote, has 7
                // characters, so a is where the name starts and b is its closing quote.
                const size_t a = p + 7, b = body.find('"', a);
                const std::string name = body.substr(a, b - a);
                ++classes;
                // The space after the name makes the match exact: without it, a name ending in 1
                // would also be found in one ending in 10.
                EXPECT_NE(sheet.find("." + name + " "), std::string::npos) << c.Name << ": " << name << "\n" << out;
            }
        // The loop checks nothing when the body names no class, so at least one must have been
        // seen.
        EXPECT_GE(classes, 1u) << c.Name << "\n" << out;  // the main text's list uses the sheet
        // The header is written first and ends at the separating break, so the text up to there
        // must hold its inline styles.
        EXPECT_NE(Between(body, "<", "<br clear").find("style=\""), std::string::npos) << c.Name << "\n" << out;
        EXPECT_NE(body.find("head item"), std::string::npos) << c.Name;
        EXPECT_NE(body.find("main item"), std::string::npos) << c.Name;
    }
    doc->Props.SetHeader(nullptr, rvhftNormal);
}

// ---------------------------------------------------------------- notes

TEST_F(HtmlWriter, NotesSectionsAfterTheText) {
    fmxRVNoteInitialization();
    Para(u"a");
    auto add = [&](TCustomRVNoteItemInfo* note, const char16_t* text) {
        // With -1 the note stays in the paragraph of the text before it. The note's own text goes
        // into its inner document, and the item is then handed to the main one.
        note->ParaNo = -1;
        note->Document()->AddNLW(text, 0, 0);
        doc->AddItem(u"", note);
    };
    // The kinds are mixed on purpose: the numbers are shared by footnotes and endnotes, so the
    // anchors are footnote 0, endnote 1 and footnote 2, though the endnote is written last.
    add(new TRVFootnoteItemInfo(doc.get()), u"foot one");
    add(new TRVEndnoteItemInfo(doc.get()), u"end one");
    add(new TRVFootnoteItemInfo(doc.get()), u"foot two");
    // The notes' documents are written by the writer that the saving type names.
    sd.HTMLSavingType = rvhtmlstSimplified;
    const std::string body = Body(false, true);
    // The references link to the anchors; footnotes first, then endnotes, each after a rule.
    EXPECT_NE(body.find("<a href=\"#_footnote0\">"), std::string::npos) << body;
    const size_t hr1 = body.find("<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >");
    ASSERT_NE(hr1, std::string::npos) << body;
    const size_t f0 = body.find("<a name=\"_footnote0\"></a>\r\n<p>foot one</p>");
    const size_t f1 = body.find("<a name=\"_footnote2\"></a>\r\n<p>foot two</p>");
    const size_t hr2 = body.find("<hr", hr1 + 1);
    const size_t e0 = body.find("<a name=\"_endnote1\"></a>\r\n<p>end one</p>");
    ASSERT_NE(f0, std::string::npos) << body;
    ASSERT_NE(f1, std::string::npos) << body;
    ASSERT_NE(e0, std::string::npos) << body;
    EXPECT_LT(hr1, f0);
    EXPECT_LT(f0, f1);
    EXPECT_LT(f1, hr2);
    // Without a second rule hr2 would be npos, the largest value, and this comparison would fail.
    EXPECT_LT(hr2, e0);
    EXPECT_EQ(Count(body, "<hr"), 2u) << body;
    // With CSS the rule's colour is a style, and the notes' text is written with inline CSS.
    sd.HTMLSavingType = rvhtmlstNormal;
    const std::string css = Body(true);
    EXPECT_NE(css.find("<hr noshade style= \"color: #c0c0c0; border-width: 0px\" width=\"30%\""), std::string::npos)
        << css;
    EXPECT_NE(css.find("<a name=\"_footnote0\"></a>\r\n<p style=\""), std::string::npos) << css;
    // The notes' documents go through the same saving data, so its level and CSS mode must be
    // restored here too.
    EXPECT_EQ(sd.Level, 0);
    EXPECT_EQ(sd.CSSSavingType, rvcssstStyleSheet);
    // The document holds note items, so it goes first, while the notes' set-up is still in place.
    doc.reset();
    fmxRVNoteFinalization();
}

// ---------------------------------------------------------------- pictures

TEST_F(HtmlWriter, PictureFilesOnlyInsideTheFolder) {
    fmxRVItemGraphicInitialization();
    // The process number in the name keeps test runs that go on at the same time out of each
    // other's folders.
    const std::string dir = std::string(::testing::TempDir()) + "rv_htmlpic_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto g = RVGetGraphicHandler()->CreateBitmap(4, 3, false, 0xFF2080C0u);
    g->SetGraphicType(rvgtPNG);
    Para(u"x");
    // release() gives up the bitmap's ownership, so g must not be used after this call.
    doc->AddPictureEx(u"", g.release(), -1, rvvaBaseline);
    sd.Path = rtl::S(dir + "/");
    // The prefix may name a subfolder of the saving path. The picture's number and extension are
    // added to it, which gives pics/img1.png both in the page and on disk.
    sd.ImagesPrefix = u"pics/img";
    std::filesystem::create_directories(dir + "/pics");
    EXPECT_NE(Body(true).find("src=\"pics/img1.png\""), std::string::npos) << Body(true);
    EXPECT_TRUE(std::filesystem::exists(dir + "/pics/img1.png"));
    // A prefix that climbs out of the folder: the writer fails.
    sd.ImagesPrefix = u"../img";
    rtl::TBytesStream m;
    EXPECT_FALSE(doc->SaveHTMLToStreamEx(&m, 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_FALSE(doc->SaveHTMLToStream(&m, 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "img3.png"));
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- failures

namespace {

// A stream whose writes fail after Limit bytes.
class TFailingStream : public rtl::TMemoryStream {
public:
    explicit TFailingStream(Int64 ALimit) : Limit(ALimit) {}
    Integer Write(const void* Buffer, Integer Count) override {
        // A write that would pass the limit is refused as a whole: with a limit of 20 and 15 bytes
        // stored, 10 more return 0 and the size stays 15.
        if (Size() + Count > Limit) return 0;
        return rtl::TMemoryStream::Write(Buffer, Count);
    }
    Int64 Limit;
};

}  // namespace

TEST_F(HtmlWriter, FailuresAnswerFalse) {
    Para(u"text");
    // Either document is longer than 20 bytes, so each writer meets the refused write before it is
    // done and has to report it.
    TFailingStream broken(20);
    EXPECT_FALSE(doc->SaveHTMLToStreamEx(&broken, 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_FALSE(doc->SaveHTMLToStream(&broken, 0, rvhtmlspComplete, &sd, nullptr));
    rtl::TBytesStream ok;
    // Without a style object neither writer can start. Both must answer false before anything
    // reaches the stream, which is why it is still empty after the two calls.
    doc->SetRVStyle(nullptr);
    EXPECT_FALSE(doc->SaveHTMLToStreamEx(&ok, 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_FALSE(doc->SaveHTMLToStream(&ok, 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_EQ(ok.Bytes(), "");
    // The style has to be back before the next two calls, so that only the path can make them
    // fail.
    doc->SetRVStyle(style.get());
    EXPECT_FALSE(doc->SaveHTMLEx(u"/nonexistent/dir/a.html", 0, rvhtmlspComplete, &sd, nullptr));
    EXPECT_FALSE(doc->SaveHTML(u"/nonexistent/dir/a.html", 0, rvhtmlspComplete, &sd, nullptr));
}

TEST_F(HtmlWriter, FileSavesReplaceTheFileOnlyWhenComplete) {
    const std::string dir = std::string(::testing::TempDir()) + "rv_htmlw_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const String file = rtl::S(dir + "/doc.html");
    Para(u"text");
    ASSERT_TRUE(doc->SaveHTMLEx(file, 0, rvhtmlspComplete, &sd, nullptr));
    // Saving to a file sets the path in the saving data to the file's folder, with the slash at
    // its end, so pictures would go beside the page.
    EXPECT_EQ(sd.Path, rtl::S(dir + "/"));
    std::string bytes;
    ASSERT_TRUE(rtl::ReadRegularFile(file, 1 << 20, bytes));
    EXPECT_NE(bytes.find("<p>text</p>"), std::string::npos);
    ASSERT_TRUE(doc->SaveHTML(file, 0, rvhtmlspComplete, &sd, nullptr));
    ASSERT_TRUE(rtl::ReadRegularFile(file, 1 << 20, bytes));
    // Margins are body attributes only in the simplified writer's output, so finding one proves
    // that the second save replaced the first file.
    EXPECT_NE(bytes.find("leftmargin="), std::string::npos);
    // A failing writer leaves the old file as it was.
    doc->SetRVStyle(nullptr);
    // The file exists at this point, and a writer that opened it directly would have emptied it
    // before failing. The bytes read back below must equal those of the last good save.
    EXPECT_FALSE(doc->SaveHTMLEx(file, 0, rvhtmlspComplete, &sd, nullptr));
    doc->SetRVStyle(style.get());
    std::string again;
    ASSERT_TRUE(rtl::ReadRegularFile(file, 1 << 20, again));
    EXPECT_EQ(again, bytes);
    std::filesystem::remove_all(dir);
}
