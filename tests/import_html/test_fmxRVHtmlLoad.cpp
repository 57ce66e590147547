// The HTML loader: small HTML texts loaded into a document and compared as document dumps, the
// text and paragraph styles they make, lists, tables, pictures (with hostile and
// missing locations), CF_HTML clipboard texts, the charset restart, files written by other
// programs, and round trips through the engine's own HTML writers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

// A 2x1 red PNG.
const char* const kPng2x1 =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4z8AARAAI/gH/xp559wAAAABJRU5ErkJggg==";
// A 3x3 blue PNG: the style sheet's placeholder for pictures that do not load.
const char* const kPng3x3 =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZSiLoAAAAD0lEQVR4nGNgYPgPQ5gsAH2gCPgfW8MjAAAAAElFTkSuQmCC";

// Fixture shared by the tests that load into a document. It owns a style object, a document built
// over that style and a loader that reads its settings from props. Tests compare dumps in which sN
// and pN are indexes into the style object's text and paragraph style lists, so TS(N) and PS(N)
// look up the style a dump names. A test may call SetUp again in its body to begin another case.
// That replaces style, document and loader but leaves props and the list of temporary files as
// they are.
class HtmlLoad : public ::testing::Test {
public:
    void SetUp() override {
        RVGetGraphicHandler();
        // A function-local static is initialised once per process, so the SVG class is registered
        // a single time although SetUp runs for every test and again inside many of them. The
        // comma expression discards the call's own result and yields true.
        static const bool svg = (RVRegisterSvgGraphicClass(), true);
        (void)svg;
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVMarkerInitialization();
        style = std::make_unique<TRVStyle>();
        // With the three lists emptied, the style indexes in a dump count from the first style
        // that loading adds. Without this, the expected s0 and p0 would point at styles already in
        // a new style object.
        style->TextStyles()->Clear();
        style->ParaStyles()->Clear();
        style->ListStyles()->Clear();
        // The placeholder is 3 pixels wide while the picture used for successful loads is 2 wide.
        // Tests tell the two outcomes apart by width alone.
        std::unique_ptr<TRVGraphicFM> placeholder = RVGetGraphicHandler()->DecodeBase64Image(rtl::S(kPng3x3));
        style->InvalidPicture()->SetGraphic(placeholder.get());
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        loader = std::make_unique<TRVHTMLDocumentLoader>(&props);
    }
    // Loader and document go first because the document was built on a raw pointer to the style,
    // which must outlive it. The style itself is freed later, with the members.
    void TearDown() override {
        loader.reset();
        doc.reset();
    }
    // Returns the loader's own result so that a test can also expect a refusal, as the byte order
    // mark test does. The base path is prefixed to relative links and picture names, hence callers
    // pass it with its trailing slash. Code page 0 names no encoding, which leaves room for a
    // declaration in the text.
    bool LoadBytes(const std::string& Html, const String& BasePath = u"", TRVCodePage CodePage = 0) {
        rtl::TBytesStream s(Html);
        return loader->LoadFromStream(&s, doc.get(), false, BasePath, false, CodePage);
    }
    // The failure of a load is recorded without ending the test, so the dump is still returned and
    // the caller's comparison shows how far the load got.
    std::string Load(const std::string& Html) {
        EXPECT_TRUE(LoadBytes(Html));
        return rvtest::DumpDocument(doc.get());
    }
    TFontInfo* TS(Integer i) { return style->TextStyles()->GetItem(i); }
    TParaInfo* PS(Integer i) { return style->ParaStyles()->GetItem(i); }
    TCustomRVItemInfo* Item(Integer i) { return doc->GetItem(i); }
    // A short description of a text style: bold, italic, underline, strike, size, colour, font.
    std::string TextDesc(Integer i) {
        TFontInfo* f = TS(i);
        std::string r;
        if (f->Style().Contains(fmx::TFontStyle::fsBold)) r += "b ";
        if (f->Style().Contains(fmx::TFontStyle::fsItalic)) r += "i ";
        if (f->Style().Contains(fmx::TFontStyle::fsUnderline)) r += "u ";
        if (f->Style().Contains(fmx::TFontStyle::fsStrikeOut)) r += "s ";
        if (f->Jump()) r += "jump ";
        if (f->Options().Contains(rvteoHidden)) r += "hidden ";
        // The size is in half-points: ordinary text gives 24 for 12 pt. The colour is eight hex
        // digits with alpha first, so opaque black is FF000000 and opaque red FFFF0000. Flags come
        // before the numbers, for example "b 24 FF000000" for plain bold text.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g %08X", double(f->SizeDouble()), unsigned(f->Color()));
        return r + buf;
    }
    std::string ParaDesc(Integer i) {
        TParaInfo* p = PS(i);
        // The labels take 41 characters and six 32-bit numbers at most 66, so the buffer cannot
        // truncate. Alignment is printed as the number of its enum value; 0 is what paragraphs
        // without an alignment of their own show.
        char buf[160];
        std::snprintf(buf, sizeof buf, "left=%d right=%d first=%d before=%d after=%d align=%d", int(p->LeftIndent()),
            int(p->RightIndent()), int(p->FirstIndent()), int(p->SpaceBefore()), int(p->SpaceAfter()),
            int(p->Alignment()));
        return buf;
    }
    // A temporary file with the given bytes, removed at the end of the test.
    std::string TempFile(const std::string& Name, const std::string& Bytes) {
        // The process id in the folder name keeps test processes that run at the same time away
        // from each other's files. A second call in the same test finds the folder already there,
        // and the failing mkdir is harmless because its result is ignored.
        std::string dir = ::testing::TempDir() + "htmlload_" + std::to_string(getpid()) + "/";
        mkdir(dir.c_str(), 0700);
        std::string path = dir + Name;
        // The stream is a temporary, destroyed at the end of this statement. The bytes are
        // therefore flushed and the file closed before the path is handed to the loader.
        std::ofstream(path, std::ios::binary) << Bytes;
        files.push_back(path);
        return path;
    }
    // Runs after TearDown, so the files exist for as long as the document and the loader do. Tests
    // that create files by other means append their paths to the same list to have them deleted
    // here.
    ~HtmlLoad() override {
        for (auto& f : files) std::remove(f.c_str());
    }

    // Members are destroyed in reverse order of declaration. Keeping the style above the document,
    // and props above the loader that points to it, means that neither pointer outlives its
    // target.
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    TRVHTMLReaderProperties props;
    std::unique_ptr<TRVHTMLDocumentLoader> loader;
    std::vector<std::string> files;
};

// Gives the raw file bytes of the red picture, for tests that need it on disk instead of in a data
// URI. It decodes the URI and saves the graphic again; if decoding fails the result is an empty
// string, and a file written from it holds no picture.
std::string Png2x1Bytes() {
    std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->DecodeBase64Image(rtl::S(kPng2x1));
    if (!g) return {};
    rtl::TBytesStream s;
    g->SaveToStream(&s, false);
    return s.Bytes();
}

}  // namespace

// ---------------------------------------------------------------- lines and paragraphs

TEST_F(HtmlLoad, LineBreaksAndEmptyLines) {
    // In the dumps "para" starts a paragraph, "br" starts a new line in the same paragraph and
    // "cont" continues the line. An empty line is a text item with an empty string: two breaks
    // between a and b give one such item, and a break at the very start gives an empty first line.
    // In a pre element a newline starts a paragraph, not a line break.
    struct Case {
        const char* Html;
        const char* Dump;
    } cases[] = {
        {"<body>a<br>b</body>", "text s0 p0 para \"a\"\ntext s0 p0 br \"b\"\n"},
        {"<body>a<br><br>b</body>", "text s0 p0 para \"a\"\ntext s0 p0 br \"\"\ntext s0 p0 br \"b\"\n"},
        {"<p>a</p><p>b</p>", "text s0 p0 para \"a\"\ntext s0 p0 para \"b\"\n"},
        {"<body><br>x</body>", "text s0 p0 para \"\"\ntext s0 p0 br \"x\"\n"},
        {"<pre>l1\nl2</pre>", "text s0 p0 para \"l1\"\ntext s0 p0 para \"l2\"\n"},
        {"<html><head><title>t</title></head></html>", ""},
    };
    for (const Case& c : cases) {
        // Each case gets an empty document and empty style lists, so its expected indexes do not
        // depend on the cases before it.
        SetUp();
        EXPECT_EQ(Load(c.Html), c.Dump) << c.Html;
    }
}

TEST_F(HtmlLoad, TextStylesFromInlineElementsAndCSS) {
    // Styles are numbered in the order in which the text first needs them. The spaces between
    // elements go back to s0, the style of the opening text, instead of creating new styles, so
    // six distinct looks give s0 to s5 although there are eight items.
    EXPECT_EQ(Load("<p>n <b>b</b> <i style='color:red'>i</i> <u>u</u><s>s</s><font size=5>f</font></p>"),
        "text s0 p0 para \"n \"\n"
        "text s1 p0 cont \"b\"\n"
        "text s0 p0 cont \" \"\n"
        "text s2 p0 cont \"i\"\n"
        "text s0 p0 cont \" \"\n"
        "text s3 p0 cont \"u\"\n"
        "text s4 p0 cont \"s\"\n"
        "text s5 p0 cont \"f\"\n");
    EXPECT_EQ(TextDesc(0), "24 FF000000");
    EXPECT_EQ(TextDesc(1), "b 24 FF000000");
    EXPECT_EQ(TextDesc(2), "i 24 FFFF0000");
    EXPECT_EQ(TextDesc(3), "u 24 FF000000");
    EXPECT_EQ(TextDesc(4), "s 24 FF000000");
    EXPECT_EQ(TextDesc(5), "36 FF000000");  // size 5 = x-large, 18 pt
}

// "font-variant: small-caps" gives small capitals, "text-transform: uppercase" capitals; the
// text stays as written.
TEST_F(HtmlLoad, SmallCapitalsAndCapitals) {
    EXPECT_EQ(Load("<p><span style='font-variant:small-caps'>Small</span>"
                   "<span style='text-transform:uppercase'>up</span></p>"),
        "text s0 p0 para \"Small\"\n"
        "text s1 p0 cont \"up\"\n");
    EXPECT_EQ(TS(0)->StyleEx(), (TRVFontStyles{rvfsSmallCaps}));
    EXPECT_EQ(TS(1)->StyleEx(), (TRVFontStyles{rvfsAllCaps}));
}

// A size of 13.3px is 13.3 x 0.75 = 9.975 pt, or 19.95 in the half-points that styles store.
// Rounding to whole points gives 10 pt, stored as 20; rounding to half-points gives 20 as well;
// the maximum precision keeps 19.95.
TEST_F(HtmlLoad, FontSizePrecisions) {
    struct Case {
        TRVFontSizePrecision P;
        double Expected;
    } cases[] = {{rvfpPoints, 20}, {rvfpHalfPoints, 20}, {rvfpMax, 19.95}};
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not reset the settings, and the loader reads them through a pointer. Setting
        // the precision after SetUp, but before loading, is therefore enough.
        props.SetFontSizePrecision(c.P);
        Load("<p style='font-size:13.3px'>x</p>");
        // The tolerance of 0.01 has to stay below 0.05, the distance between the rounded 20 and
        // the exact 19.95; otherwise the last case could not fail.
        EXPECT_NEAR(TS(0)->SizeDouble(), c.Expected, 0.01) << int(c.P);
    }
}

// By default the text of both kinds of hidden element is left out, and the text after it continues
// the same paragraph. With skipping switched off, hidden text is kept as an item of its own, in a
// separate style that carries the hidden option.
TEST_F(HtmlLoad, HiddenElements) {
    EXPECT_EQ(Load("<p>a<span style='display:none'>h</span><span style='visibility:hidden'>v</span>b</p>"),
        "text s0 p0 para \"a\"\ntext s0 p0 cont \"b\"\n");
    SetUp();
    props.SetSkipHiddenText(false);
    EXPECT_EQ(Load("<p>a<span style='display:none'>h</span></p>"), "text s0 p0 para \"a\"\ntext s1 p0 cont \"h\"\n");
    EXPECT_EQ(TextDesc(1), "hidden 24 FF000000");
}

// A link target is stored in the item's tag with its percent escapes decoded, and the title
// attribute becomes the item's hint. A name or an id becomes a checkpoint on the item that
// follows. The link text needs its own style, since the jump flag belongs to the style and not to
// the item.
TEST_F(HtmlLoad, LinksHintsAndCheckpoints) {
    EXPECT_EQ(Load("<p><a href='http://x.org/a%20b' title='tip'>go</a> <a name='n1'>here</a></p>"
                   "<div id='d1'>div</div>"),
        "text s0 p0 para tag=\"http://x.org/a b\" \"go\"\n"
        "text s1 p0 cont \" \"\n"
        "text s1 p0 cont cp=\"n1\" \"here\"\n"
        "text s1 p1 para cp=\"d1\" \"div\"\n");
    EXPECT_EQ(Item(0)->Hint, u"tip");
    EXPECT_TRUE(TS(0)->Jump());
    EXPECT_FALSE(TS(1)->Jump());
    EXPECT_EQ(doc->CPCount, 2);
    SetUp();
    // Only the id attributes are switched off by this setting. The div therefore loses its
    // checkpoint, while the anchor keeps the one from its name even though it has an id too.
    props.SetIDAsCheckpoints(false);
    EXPECT_EQ(Load("<div id='d1'>x</div><a id='i' name='n'>y</a>"),
        "text s0 p0 para \"x\"\ntext s0 p0 para cp=\"n\" \"y\"\n");
}

TEST_F(HtmlLoad, RelativeLinksUseTheBasePath) {
    // The base path is put in front of a relative target, so "/docs/" and "sub/page.html" give
    // "/docs/sub/page.html". A target that starts with "#" points into the document itself and
    // stays as it is. The second link is item 2 because the space between the links is item 1.
    ASSERT_TRUE(LoadBytes("<a href='sub/page.html'>p</a> <a href='#top'>t</a>", u"/docs/"));
    EXPECT_EQ(Item(0)->Tag, u"/docs/sub/page.html");
    EXPECT_EQ(Item(2)->Tag, u"#top");
}

// ---------------------------------------------------------------- paragraph styles

TEST_F(HtmlLoad, IndentsMarginsAndSpace) {
    // Zero margins on the body and the paragraphs remove the built-in ones, so the numbers below
    // come from the styles written here and nothing else.
    Load("<body style='margin:0'><div style='margin-left:20px;padding-left:10px;margin-top:7px;margin-bottom:9px'>"
         "<p style='margin:0 0 0 5px'>one</p><p style='margin:0'>two</p></div><p style='margin:0'>after</p></body>");
    EXPECT_EQ(rvtest::DumpDocument(doc.get()),
        "text s0 p0 para \"one\"\ntext s0 p1 para \"two\"\ntext s0 p2 para \"after\"\n");
    // Left indents of nested blocks add up: 20 of margin and 10 of padding from the div plus 5
    // from the paragraph make 35. The second paragraph has no margin of its own and stays at 30.
    // These differences are why three paragraphs need three styles.
    EXPECT_EQ(ParaDesc(0), "left=35 right=0 first=0 before=7 after=0 align=0");
    // The second paragraph gets no part of the div's top margin, and the div's bottom margin
    // goes to its last paragraph only.
    EXPECT_EQ(Item(1)->ParaNo, 1);
    EXPECT_EQ(ParaDesc(1), "left=30 right=0 first=0 before=0 after=9 align=0");
    EXPECT_EQ(ParaDesc(2), "left=0 right=0 first=0 before=0 after=0 align=0");
}

TEST_F(HtmlLoad, AlignmentLineHeightAndOutline) {
    Load("<body style='margin:0'><p style='margin:0;text-align:center;line-height:150%'>c</p>"
         "<p style='margin:0;text-align:right;line-height:20px'>r</p>"
         "<h2 style='margin:0'>h</h2><p align=justify style='margin:0'>j</p></body>");
    EXPECT_EQ(PS(0)->Alignment(), rvaCenter);
    EXPECT_EQ(PS(0)->LineSpacingType(), rvlsPercent);
    // The percentage is not carried over unchanged. CSS measures line height against the font
    // size, and 150% arrives here as a spacing of 125, which equals 150 / 1.2.
    EXPECT_EQ(PS(0)->LineSpacing(), 125);
    EXPECT_EQ(PS(1)->Alignment(), rvaRight);
    // A line height in pixels becomes a minimum, so a line with taller content can still grow
    // beyond 20.
    EXPECT_EQ(PS(1)->LineSpacingType(), rvlsLineHeightAtLeast);
    EXPECT_EQ(PS(1)->LineSpacing(), 20);
    // The outline level comes from the heading element itself: h2 gives level 2, whatever its
    // margins are set to.
    EXPECT_EQ(PS(2)->OutlineLevel(), 2);
    EXPECT_EQ(PS(3)->Alignment(), rvaJustify);
}

// ---------------------------------------------------------------- lists

TEST_F(HtmlLoad, DefaultBulletList) {
    // A list item gives two document items: a marker that starts the paragraph and a text that
    // continues it. An empty li still gets an empty text after its marker.
    EXPECT_EQ(Load("<body style='margin:0'><ul><li>a</li><li></li></ul></body>"),
        "marker s-11 p0 para \"\"\ntext s0 p0 cont \"a\"\nmarker s-11 p1 para \"\"\ntext s0 p1 cont \"\"\n");
    // The first item gets the list's top margin, the last its bottom margin.
    EXPECT_EQ(ParaDesc(0), "left=40 right=0 first=0 before=8 after=0 align=0");
    EXPECT_EQ(ParaDesc(1), "left=40 right=0 first=0 before=0 after=8 align=0");
    ASSERT_EQ(style->ListStyles()->Count(), 1);
    TRVListLevel* l = style->ListStyles()->GetItem(0)->Levels()->GetItem(0);
    EXPECT_EQ(l->ListType(), rvlstBullet);
    EXPECT_EQ(l->FormatString(), u"\u2022");
    EXPECT_EQ(l->LeftIndent(), 40);
    EXPECT_EQ(l->MarkerIndent(), 16);
    EXPECT_EQ(l->FirstIndent(), 0);
}

TEST_F(HtmlLoad, NumberedAndNestedLists) {
    // The end tags of the list items are left out on purpose: the next li or the end of the list
    // closes an open one. Every li gives a marker and a text, so the markers sit at the even
    // indexes: 0 five, 2 ten, 4 in, 6 deep, 8 other.
    Load("<ol start=5><li>five<li value=10>ten<ul><li>in<ul><li>deep</ul></ul></ol><ol><li>other</ol>");
    ASSERT_EQ(style->ListStyles()->Count(), 2);  // top-level lists never share a list style
    TRVListInfo* l = style->ListStyles()->GetItem(0);
    // One list style serves the whole nested list, with one level per depth: decimal, then two
    // bullets. The bullet changes with the depth, from a circle at the second level to a small
    // square at the third.
    ASSERT_EQ(l->Levels()->Count(), 3);
    EXPECT_EQ(l->Levels()->GetItem(0)->ListType(), rvlstDecimal);
    EXPECT_EQ(l->Levels()->GetItem(0)->StartFrom(), 5);
    EXPECT_EQ(l->Levels()->GetItem(0)->FormatString(), u"%0:s.");
    EXPECT_EQ(l->Levels()->GetItem(1)->FormatString(), u"\u25CB");
    EXPECT_EQ(l->Levels()->GetItem(2)->FormatString(), u"\u25AA");
    auto* m = dynamic_cast<TRVMarkerItemInfo*>(Item(2));
    ASSERT_TRUE(m);
    // A value attribute acts on the single marker, which restarts the count at 10. The start
    // attribute of the list goes into the level instead, as the 5 checked above.
    EXPECT_TRUE(m->Reset);
    EXPECT_EQ(m->StartFrom, 10);
    auto* deep = dynamic_cast<TRVMarkerItemInfo*>(Item(6));
    ASSERT_TRUE(deep);
    // Levels count from 0, so the third depth is level 2.
    EXPECT_EQ(deep->Level, 2);
    auto* other = dynamic_cast<TRVMarkerItemInfo*>(Item(8));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ListNo, 1);
}

TEST_F(HtmlLoad, ListItemWithoutListAddsNoMarker) {
    // Without an enclosing list there is no list style to refer to, so every li becomes a plain
    // paragraph.
    EXPECT_EQ(Load("<li>a</li><li>b</li>"), "text s0 p0 para \"a\"\ntext s0 p0 para \"b\"\n");
}

// ---------------------------------------------------------------- tables

// Table shapes and the table item they give (dumped with the cells' items below each cell).
TEST_F(HtmlLoad, TableShapes) {
    // In a table dump s-60 is the style number of a table item, and a span is written columns by
    // rows, so rowspan=2 shows as 1x2. A width bw is in pixels when positive and in percent when
    // negative: 40px gives 40 and 50% gives -50. A row aligned to the top prints no valign, and a
    // cell prints one only if it has its own. A filler cell holds one empty text in s0 p0.
    struct Case {
        const char* Html;
        const char* Dump;
    } cases[] = {
        // a short row: the table is as wide as the longest row, its missing cells empty fillers
        {"<table><tr><td>a<td>b<td>c<tr><td>d</table>",
         "table s-60 p0 para \"\" rows=2 cols=3\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"
         "    cell 0,1\n"
         "      text s0 p0 para \"b\"\n"
         "    cell 0,2\n"
         "      text s0 p0 para \"c\"\n"
         "  row 1 valign=middle\n"
         "    cell 1,0\n"
         "      text s0 p0 para \"d\"\n"
         "    cell 1,1\n"
         "      text s0 p0 para \"\"\n"
         "    cell 1,2\n"
         "      text s0 p0 para \"\"\n"},
        // a column span cut where a cell from above covers the position
        {"<table><tr><td>a<td rowspan=2>b<tr><td colspan=3>c</table>",
         "table s-60 p0 para \"\" rows=2 cols=2\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"
         "    cell 0,1 span=1x2\n"
         "      text s0 p0 para \"b\"\n"
         "  row 1 valign=middle\n"
         "    cell 1,0\n"
         "      text s0 p0 para \"c\"\n"},
        // a tfoot written first ends last, a thead anywhere comes first
        {"<table><tfoot><tr><td>F</tfoot><tbody><tr><td>B</tbody><thead><tr><td>H</thead></table>",
         "table s-60 p0 para \"\" rows=3 cols=1\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"H\"\n"
         "  row 1 valign=middle\n"
         "    cell 1,0\n"
         "      text s0 p0 para \"B\"\n"
         "  row 2 valign=middle\n"
         "    cell 2,0\n"
         "      text s0 p0 para \"F\"\n"},
        // text between cells goes before the table
        {"<table><tr><td>a</td>between<td>b</td></tr></table>after",
         "text s0 p0 para \"between\"\n"
         "table s-60 p0 para \"\" rows=1 cols=2\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"
         "    cell 0,1\n"
         "      text s0 p0 para \"b\"\n"
         "text s0 p0 para \"after\"\n"},
        // a table with only a caption is dropped; the caption's text stays
        {"<table><caption>Cap</caption></table>after",
         "text s0 p0 para \"Cap\"\n"
         "text s0 p0 para \"after\"\n"},
        // a table inside a cell, with the cell's text around it
        {"<table><tr><td>x<table><tr><td>in</td></tr></table>y</td><td>z</td></tr></table>",
         "table s-60 p0 para \"\" rows=1 cols=2\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"x\"\n"
         "      table s-60 p0 para \"\" rows=1 cols=1\n"
         "        row 0 valign=middle\n"
         "          cell 0,0\n"
         "            text s0 p0 para \"in\"\n"
         "      text s0 p0 para \"y\"\n"
         "    cell 0,1\n"
         "      text s0 p0 para \"z\"\n"},
        // width in percent and in pixels, cell colour, the row's and a cell's own vertical alignment
        {"<table style='width:50%'><tr valign=bottom><td style='width:40px;background:#FF0000'>a"
         "<td style='vertical-align:top'>b</table>",
         "table s-60 p0 para \"\" rows=1 cols=2 bw=-50\n"
         "  row 0 valign=bottom\n"
         "    cell 0,0 color=#FFFF0000 bw=40\n"
         "      text s0 p0 para \"a\"\n"
         "    cell 0,1 valign=top\n"
         "      text s0 p0 para \"b\"\n"},
        // rows are vertically centred unless they say otherwise (white space between the tags is
        // no content)
        {"<table><tr valign=top><td>a</table>",
         "table s-60 p0 para \"\" rows=1 cols=1\n"
         "  row 0\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"},
        {"<table>\n<tbody>\n\t<tr valign=\"top\">\n<td>a</td>\n</tr>\n</tbody>\n</table>",
         "table s-60 p0 para \"\" rows=1 cols=1\n"
         "  row 0\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"},
        // the shape a word processor writes: col elements, thead with th, widths as attributes
        {"<table><col width=\"128*\"/><col width=\"128*\"/><thead><tr valign=\"top\"><th width=\"50%\">a</th>"
         "<th width=\"50%\">b</th></tr></thead><tbody><tr valign=\"top\"><td width=\"50%\">c</td></tr></tbody></table>",
         "table s-60 p0 para \"\" rows=2 cols=2\n"
         "  row 0\n"
         "    cell 0,0 bw=-50\n"
         "      text s0 p1 para \"a\"\n"
         "    cell 0,1 bw=-50\n"
         "      text s0 p1 para \"b\"\n"
         "  row 1\n"
         "    cell 1,0 bw=-50\n"
         "      text s1 p0 para \"c\"\n"
         "    cell 1,1\n"
         "      text s0 p0 para \"\"\n"},
        // cell widths and alignment from attributes and from CSS
        {"<table><tr><td width=50% valign=bottom>a<td width=30>b<td style='width:20%'>c</table>",
         "table s-60 p0 para \"\" rows=1 cols=3\n"
         "  row 0 valign=middle\n"
         "    cell 0,0 valign=bottom bw=-50\n"
         "      text s0 p0 para \"a\"\n"
         "    cell 0,1 bw=30\n"
         "      text s0 p0 para \"b\"\n"
         "    cell 0,2 bw=-20\n"
         "      text s0 p0 para \"c\"\n"},
        // rows and columns made only of filler cells go (covered positions count as none)
        {"<table><tr><td colspan=3>a<tr><td>b</table>",
         "table s-60 p0 para \"\" rows=2 cols=1\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s0 p0 para \"a\"\n"
         "  row 1 valign=middle\n"
         "    cell 1,0\n"
         "      text s0 p0 para \"b\"\n"},
    };
    // Two cases worth tracing. In the cut span, b covers column 1 of both rows, so the cell with
    // colspan=3 in the second row has just column 0 left and ends with no span. In the last case a
    // spans three columns, but below it columns 1 and 2 contain nothing except fillers; both
    // columns are removed, the span shrinks with them and a 2 x 1 table remains.
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Load(c.Html), c.Dump) << c.Html;
    }
}

// Spans are limited to 1..1000.
TEST_F(HtmlLoad, TableSpansAreLimited) {
    // Both limits are hit by one cell: colspan 2000 is cut to 1000 and rowspan 0 is raised to 1.
    std::string s = "<table><tr><td colspan=2000 rowspan=0>x</td></tr><tr>";
    // The second row has 1,001 real cells. They keep the columns under the wide cell from being
    // removed as covered or filler columns, and they add one column beyond the span.
    for (int i = 0; i < 1001; ++i) s += "<td>c</td>";
    ASSERT_TRUE(LoadBytes(s + "</tr></table>"));
    ASSERT_EQ(doc->ItemCount(), 1);
    auto* t = dynamic_cast<TRVTableItemInfo*>(Item(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->ColCount(), 1001);
    EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 1000);
    EXPECT_EQ(t->Cells(0, 0)->RowSpan(), 1);
    // The span takes columns 0 to 999, so column 1000 of the first row is a filler cell and not a
    // covered position, for which Cells would give null.
    EXPECT_TRUE(t->Cells(0, 1000));
}

// The cells' borders vote for the table's cell border; collapse makes the spacing negative.
TEST_F(HtmlLoad, TableBordersAndSpacing) {
    // Widths in the table item are in the style's own length units. Converting the HTML pixels
    // here keeps the expectations right whichever unit the style uses.
    const TRVStyleLength px = style->HTMLPixelsToUnits(1);
    {
        ASSERT_TRUE(LoadBytes("<table style='border-collapse:collapse'><tr><td style='border:1px solid red;"
                              "padding:3px 5px'>a<td style='border:1px solid red;padding:3px 5px'>b</table>"));
        auto* t = dynamic_cast<TRVTableItemInfo*>(Item(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->CellBorderWidth(), px);
        EXPECT_EQ(t->CellBorderStyle(), rvtbColor);
        EXPECT_EQ(t->GetColor(rvtcCellBorderColor), TRVColor(0xFFFF0000));
        // With collapsed borders the spacing is minus the border width, here one pixel in both
        // directions.
        EXPECT_EQ(t->CellHSpacing(), -px);
        EXPECT_EQ(t->CellVSpacing(), -px);
        // In the CSS shorthand "3px 5px" the first value is for top and bottom and the second for
        // left and right, so 5 is the horizontal padding and 3 the vertical.
        EXPECT_EQ(t->CellHPadding(), style->HTMLPixelsToUnits(5));
        EXPECT_EQ(t->CellVPadding(), style->HTMLPixelsToUnits(3));
    }
    {
        // The border attribute gives cells inset borders in the text colour: lowered.
        SetUp();
        ASSERT_TRUE(LoadBytes("<table border=1 cellspacing=2><tr><td>a<td>b</table>"));
        auto* t = dynamic_cast<TRVTableItemInfo*>(Item(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->CellBorderWidth(), px);
        EXPECT_EQ(t->CellBorderStyle(), rvtbLowered);
    }
    {
        // Without cell borders every side of a real cell is visible (the table's width 0 hides
        // them); filler cells have none.
        SetUp();
        // The second row is one cell short, which makes cell (1,1) a filler. It is the counterpart
        // to the real cell (0,0) in the checks below.
        ASSERT_TRUE(LoadBytes("<table><tr><td>a<td>b<tr><td>c</table>"));
        auto* t = dynamic_cast<TRVTableItemInfo*>(Item(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->CellBorderWidth(), 0);
        EXPECT_TRUE(t->Cells(0, 0)->VisibleBorders()->Left());
        EXPECT_FALSE(t->Cells(1, 1)->VisibleBorders()->Left());
        EXPECT_FALSE(t->Cells(1, 1)->VisibleBorders()->Top());
        EXPECT_TRUE(t->Cells(1, 1)->Tag().empty());
    }
}

// Hostile spans and rows: the cells beyond the cell elements stay within the bound, and every
// cell's text is kept.
TEST_F(HtmlLoad, PathologicalTableSpans) {
    struct Shape {
        std::string Html;
        int Texts;
    };
    // In the first shape every row asks for a span of 1000 x 1000, and the spans overlap the rows
    // that follow. In the second, the last row widens a table that already has 300 rows; filled
    // completely it would have 301 x 3,000 = 903,000 cells.
    std::string spans = "<table>", growing = "<table>";
    for (int i = 0; i < 200; ++i) spans += "<tr><td colspan=1000 rowspan=1000>x</td>";
    // 300 rows of one cell, then a row of 3,000 cells: each new column costs 301 cells.
    for (int r = 0; r < 300; ++r) growing += "<tr><td>x";
    growing += "<tr>";
    for (int c = 0; c < 3000; ++c) growing += "<td>x";
    // Counts one text per cell element: 300 from the single-cell rows and 3,000 from the last row.
    const int growingTexts = 3300;
    for (const Shape& shape : {Shape{spans + "</table>", 200}, Shape{growing + "</table>", growingTexts}}) {
        SetUp();
        ASSERT_TRUE(LoadBytes(shape.Html));
        ASSERT_EQ(doc->ItemCount(), 1);
        auto* t = dynamic_cast<TRVTableItemInfo*>(Item(0));
        ASSERT_TRUE(t);
        // The limit applies to the cells beyond those written in the HTML, so it grows with the
        // number of cell elements. The product is formed in 64 bits because rows times columns
        // need not fit the type of either factor.
        EXPECT_LE(Int64(t->RowCount()) * t->ColCount(), shape.Texts + 1 + TRVHTMLDocumentLoader::MaxExtraTableCells);
        int texts = 0;
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < t->ColCount(); ++c)
                if (TRVTableCellData* cell = t->Cells(r, c))
                    for (Integer i = 0; i < cell->ItemCount(); ++i) texts += cell->GetItemTextW(i) == u"x";
        // Cells at covered positions are null and are skipped, and fillers hold an empty text, so
        // this counts the written cells. It shows that limiting a table's size moves text at most
        // and does not drop it.
        EXPECT_EQ(texts, shape.Texts);
    }
}

// ---------------------------------------------------------------- pictures and rules

TEST_F(HtmlLoad, PicturesFromDataURIs) {
    // The first address has characters that are not base64, so decoding fails, yet the picture
    // still takes its place in the document. There is no text between the four images, so item
    // indexes follow the order of the img elements.
    Load(std::string("<p><img src='data:image/png;base64,!!!' alt='bad'>") + "<img width=100 src='" + kPng2x1 +
         "' title='t' alt='a'><a href='http://l/'><img src='" + kPng2x1 + "'></a><img align=left src='" + kPng2x1 +
         "'></p>");
    ASSERT_EQ(doc->ItemCount(), 4);
    auto* bad = dynamic_cast<TRVGraphicItemInfo*>(Item(0));
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->GraphicHolder->GetGraphic());  // the placeholder
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(Item(1));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->ImageWidth, 100);
    // Only the width was given. The height follows from the proportions of the 2 x 1 picture: 100
    // / 2 = 50.
    EXPECT_EQ(pic->ImageHeight, 50);
    EXPECT_EQ(pic->Hint, u"t");
    EXPECT_EQ(pic->Alt, u"a");
    // A picture inside a link gets a different item style from a plain picture, and the link
    // target goes into its tag, as it does for linked text.
    EXPECT_EQ(Item(2)->StyleNo, rvsHotPicture);
    EXPECT_EQ(Item(2)->Tag, u"http://l/");
    auto* left = dynamic_cast<TRVGraphicItemInfo*>(Item(3));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->VAlign, rvvaLeft);
}

TEST_F(HtmlLoad, InlineSvgAndRules) {
    // Expected are four items: the text x, the drawing and the two rules. The second rule has no
    // border except a dotted top edge, and it is that edge which gives the rule its style, width
    // and colour.
    Load("<p>x<svg xmlns='http://www.w3.org/2000/svg'><rect width='1' height='1'/></svg></p>"
         "<hr><hr style='border:none;border-top:3px dotted red;height:0'>");
    ASSERT_EQ(doc->ItemCount(), 4) << rvtest::DumpDocument(doc.get());
    auto* svg = dynamic_cast<TRVGraphicItemInfo*>(Item(1));
    ASSERT_TRUE(svg);
    // Shown at 100 x 100: the picture's own size, or the item's size when the picture has none.
    TRVGraphicFM* g = svg->GraphicHolder->GetGraphic();
    ASSERT_TRUE(g);
    // A zero item width means that the picture is shown at its own width, so the check takes
    // whichever of the two applies.
    EXPECT_EQ(svg->ImageWidth ? svg->ImageWidth : g->GetWidth(), 100);
    EXPECT_EQ(svg->ImageHeight ? svg->ImageHeight : g->GetHeight(), 100);
    auto* plain = dynamic_cast<TRVBreakItemInfo*>(Item(2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Style, rvbs3d);
    EXPECT_EQ(plain->LineWidth, 2);
    auto* dotted = dynamic_cast<TRVBreakItemInfo*>(Item(3));
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->Style, rvbsDotted);
    EXPECT_EQ(dotted->LineWidth, 3);
    EXPECT_EQ(dotted->Color, 0xFFFF0000u);
}

// Files named by a document: a regular file loads; a missing file, a folder, a FIFO, a device and
// a network address give the placeholder without blocking or reading anything else.
TEST_F(HtmlLoad, PictureFilesAreReadOnlyAsRegularLocalFiles) {
    const std::string png = TempFile("pic.png", Png2x1Bytes());
    const std::string dir = png.substr(0, png.rfind('/') + 1);
    // Nothing ever writes to this pipe. Opening it for reading in the usual way would wait for a
    // writer, so a loader that did not check the file type first would hang the test instead of
    // failing it. Reading /dev/zero would likewise never reach an end.
    const std::string fifo = dir + "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    files.push_back(fifo);
    std::vector<std::string> located;
    // The handler notes every location it is offered and leaves the picture argument alone, so the
    // loader has to find a picture by itself. The list is captured by reference and is gone when
    // the test body ends; no load may run on this document after that.
    doc->Events.OnImportPicture = [&](const TRVUnicodeString& L, Integer, Integer, TRVGraphicFM*&) {
        located.push_back(rtl::ToUTF8(L));
    };
    ASSERT_TRUE(LoadBytes("<p><img src='pic.png'><img src='missing.png'><img src='.'><img src='fifo.png'>"
                          "<img src='/dev/zero'><img src='http://example.invalid/x.png'><img src='pic%2Epng'></p>",
        rtl::S(dir.c_str())));
    ASSERT_EQ(doc->ItemCount(), 7);
    const TRVGraphicFM* placeholder = style->InvalidPicture()->Graphic();
    auto graphic = [&](Integer i) { return dynamic_cast<TRVGraphicItemInfo*>(Item(i))->GraphicHolder->GetGraphic(); };
    EXPECT_EQ(graphic(0)->GetWidth(), 2);
    // Items 1 to 5 are, in the order of the HTML, the missing file, the folder, the pipe, the
    // device and the network address. Each must be a picture item with the 3 pixel wide
    // placeholder, which the 2 pixel wide real picture cannot be mistaken for.
    for (Integer i = 1; i <= 5; ++i) {
        ASSERT_TRUE(graphic(i)) << i;
        EXPECT_EQ(graphic(i)->GetWidth(), placeholder->GetWidth()) << i;
    }
    EXPECT_EQ(graphic(6)->GetWidth(), 2);  // the percent-decoded name
    // The size is asserted first because the next check indexes the list. Seven entries also mean
    // that the handler is asked about local files, not just about network addresses.
    ASSERT_EQ(located.size(), 7u);
    EXPECT_EQ(located[5], "http://example.invalid/x.png");  // only the application sees it
}

TEST_F(HtmlLoad, AThrowingPictureHandlerCostsThatPictureOnly) {
    // The exception must not leave the load, which still has to succeed. The picture item stays at
    // its place in the line, and the texts before and after it are kept.
    doc->Events.OnImportPicture = [](const TRVUnicodeString&, Integer, Integer, TRVGraphicFM*&) {
        throw std::runtime_error("no");
    };
    EXPECT_EQ(Load("<p>a<img src='x.png'>b</p>"),
        "text s0 p0 para \"a\"\npicture s-3 p0 cont \"\"\ntext s0 p0 cont \"b\"\n");
}

// ---------------------------------------------------------------- entry points

TEST_F(HtmlLoad, DocumentDataOnlyWhenLoading) {
    // Title and meta elements reach the document parameters only with this setting on. Entities in
    // the title are decoded, and the description ends up in the comments field. Meta names match
    // regardless of case, as "Description" shows.
    props.SetReadDocParameters(true);
    const char* html = "<html><head><title>T &amp; x</title><meta name=author content='Ann'>"
                       "<meta name=Description content='D'></head><body>x</body></html>";
    Load(html);
    ASSERT_TRUE(doc->GetDocParameters(false));
    EXPECT_EQ(doc->GetDocParameters(false)->Title, u"T & x");
    EXPECT_EQ(doc->GetDocParameters(false)->Author, u"Ann");
    EXPECT_EQ(doc->GetDocParameters(false)->Comments, u"D");
    SetUp();
    props.SetReadDocParameters(true);
    // The second half inserts the same text into a document that already has content. The item
    // refers to style 0 of both lists, so an entry is added to each list before anything reads the
    // document.
    doc->AddNLW(u"old", 0, 0, TRVTag(), false);
    style->TextStyles()->Add();
    style->ParaStyles()->Add();
    rtl::TBytesStream s{std::string(html)};
    Integer index = 1;
    ASSERT_TRUE(loader->InsertFromStreamEd(&s, doc.get(), index, u"", false, 0));
    EXPECT_EQ(index, 1);
    // The parameters may be absent altogether, so the pointer is tested before the title. Either
    // no parameters or an empty title will do; what must not happen is that the inserted text's
    // title replaces that of the document.
    EXPECT_FALSE(doc->GetDocParameters(false) && !doc->GetDocParameters(false)->Title.empty());
}

TEST_F(HtmlLoad, InsertingAtAnIndex) {
    style->TextStyles()->Add();
    style->ParaStyles()->Add();
    doc->AddNLW(u"first", 0, 0, TRVTag(), false);
    doc->AddNLW(u"last", 0, 0, TRVTag(), false);
    // Three items are inserted between two existing ones. The existing texts keep s0 and p0, and
    // the styles for the new text are added behind them, which is why the dump shows s1, s2 and p1
    // for it.
    rtl::TBytesStream s(std::string("<p>a<b>b</b></p><p>c</p>"));
    Integer index = 1;
    ASSERT_TRUE(loader->InsertFromStreamEd(&s, doc.get(), index, u"", false, 0));
    // The index is passed by reference and still names the first inserted item afterwards. The
    // count checked next leaves that first item out: three inserted items give 2.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(loader->NonFirstItemsAdded, 2);
    EXPECT_EQ(rvtest::DumpDocument(doc.get()),
        "text s0 p0 para \"first\"\ntext s1 p1 para \"a\"\ntext s2 p1 cont \"b\"\ntext s1 p1 para \"c\"\n"
        "text s0 p0 para \"last\"\n");
}

TEST_F(HtmlLoad, ByteOrderMarksOfTheGivenCodePage) {
    // A UTF-8 mark agrees with code page 65001. It is consumed and does not turn up as a character
    // at the start of the text.
    EXPECT_TRUE(LoadBytes("\xEF\xBB\xBF<p>\xC3\xA9</p>", u"", 65001));
    EXPECT_EQ(rvtest::DumpDocument(doc.get()), "text s0 p0 para \"\xC3\xA9\"\n");
    SetUp();
    // A mark that contradicts the requested code page fails the load, and the document is left
    // without items.
    EXPECT_FALSE(LoadBytes("\xFF\xFE<\0p\0>\0", u"", 65001));  // a UTF-16 mark for UTF-8
    EXPECT_EQ(doc->ItemCount(), 0);
}

// A charset declaration after content restarts the read: the content appears once, decoded in
// the declared encoding.
TEST_F(HtmlLoad, LateCharsetDeclarationLeavesTheContentOnce) {
    // The byte E9 is an accented e in ISO 8859-1, while in UTF-8 it cannot stand alone before a t.
    // The dump is in UTF-8, where the same letter is the two bytes C3 A9. A first paragraph
    // appearing twice would mean that the first attempt had not been discarded.
    EXPECT_EQ(Load("<p>\xE9t\xE9</p><meta charset='iso-8859-1'><p>b</p>"),
        "text s0 p0 para \"\xC3\xA9t\xC3\xA9\"\ntext s0 p0 para \"b\"\n");
}

TEST(HtmlLoadCFHTML, HeaderFields) {
    // StartHTML and EndHTML win over the fragment offsets, which serve when the first two are
    // missing. Refused are an end before the start, an end beyond the text, an empty or
    // overflowing number and a first field in the wrong case. A base path is the source address up
    // to its last slash; with a drive letter the slash before it goes as well. For refused texts
    // the remaining columns are not compared.
    struct Case {
        std::string Text;
        bool Ok;
        size_t Start, End;
        const char* Base;
    } cases[] = {
        {"Version:0.9\r\nStartHTML:40\r\nEndHTML:4400\r\nStartFragment:41\r\nEndFragment:42\r\nxx", false, 0, 0, ""},
        {"Version:0.9\r\nStartHTML:5\r\nEndHTML:10\r\nStartFragment:1\r\nEndFragment:2\r\n", true, 5, 10, ""},
        {"Version:0.9\r\nStartFragment:3\r\nEndFragment:4\r\n", true, 3, 4, ""},
        {"Version:0.9\r\nStartHTML:9\r\nEndHTML:4\r\n", false, 0, 0, ""},
        {"Version:0.9\r\nStartHTML:99999999999999999999999\r\nEndHTML:4\r\n", false, 0, 0, ""},
        {"version:0.9\r\nStartHTML:1\r\nEndHTML:4\r\n", false, 0, 0, ""},
        {"Version:0.9\r\nStartHTML:\r\nEndHTML:4\r\n", false, 0, 0, ""},
        {"Version:0.9\r\nStartHTML:1\r\nEndHTML:4\r\nSourceURL:file:///C:/dir/page.html\r\n", true, 1, 4,
         "C:/dir/"},
        {"Version:0.9\r\nStartHTML:1\r\nEndHTML:4\r\nSourceURL:file:///home/u/p.html", true, 1, 4, "/home/u/"},
    };
    for (const Case& c : cases) {
        TRVCFHTMLRange r;
        EXPECT_EQ(TRVHTMLDocumentLoader::ParseCFHTML(c.Text, r), c.Ok) << c.Text;
        if (!c.Ok) continue;
        EXPECT_EQ(r.Start, c.Start) << c.Text;
        EXPECT_EQ(r.End, c.End) << c.Text;
        EXPECT_EQ(rtl::ToUTF8(r.BasePath), c.Base) << c.Text;
    }
}

// The clipboard text of another program: only the fragment between the markers is inserted.
TEST_F(HtmlLoad, ClipboardFragmentOnly) {
    const std::string html = "<html><body>outside<!--StartFragment--><b>in</b> side<!--EndFragment-->tail</body></html>";
    char header[200];
    // The header states its own length indirectly, because the offsets count from its first byte.
    // Every number is padded to ten digits, so the length is 105 whatever the values are. The
    // first call writes zeros just to measure it, and the second writes the real offsets into a
    // header of equal length.
    const int headerLen = std::snprintf(header, sizeof header,
        "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", 0, 0, 0,
        0);
    const int start = headerLen, end = headerLen + int(html.size());
    std::snprintf(header, sizeof header,
        "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", start,
        end, start, end);
    // Both pairs of offsets cover the whole HTML, so the fragment offsets do not exclude anything.
    // What keeps "outside" and "tail" out of the document are the two marker comments in the text.
    Integer index = 0;
    ASSERT_TRUE(loader->InsertFromClipboardStringEd(std::string(header) + html, doc.get(), index));
    EXPECT_EQ(rvtest::DumpDocument(doc.get()), "text s0 p0 para \"in\"\ntext s1 p0 cont \" side\"\n");
    EXPECT_EQ(TextDesc(0), "b 24 FF000000");
}

// ---------------------------------------------------------------- files of other programs

// The text of every paragraph, one per line (markers as "* "); a table as "[table" and its
// cells' texts in reading order, each in parentheses with " ; " between paragraphs, then "]".
std::string ParagraphTexts(TCustomRVData* D) {
    // Calls itself for table cells, so nested tables are written in the same form. A separator is
    // written before an item that starts a new line, never after it. Items that are not text,
    // marker or table appear as their style number in brackets.
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* it = D->GetItem(i);
        if (i > 0 && !it->SameAsPrev()) r += it->BR() ? " / " : "\n";
        if (it->StyleNo == rvsListMarker) r += "* ";
        else if (it->StyleNo >= 0) r += rtl::ToUTF8(D->GetItemText(i));
        else if (auto* t = dynamic_cast<TRVTableItemInfo*>(it)) {
            r += "[table";
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer col = 0; col < t->ColCount(); ++col)
                    if (TRVTableCellData* cell = t->Cells(row, col)) {
                        std::string ct = ParagraphTexts(cell);
                        // Every result ends in a newline, even for an empty cell, so there is
                        // always a character to remove.
                        ct.pop_back();
                        // The search resumes at the start of the replacement. As " ; " contains no
                        // newline, every pass removes one and the loop ends.
                        for (size_t p = ct.find('\n'); p != std::string::npos; p = ct.find('\n', p))
                            ct.replace(p, 1, " ; ");
                        r += " (" + ct + ")";
                    }
            r += "]";
        } else r += "[" + std::to_string(it->StyleNo) + "]";
    }
    return r + "\n";
}

// A file that cannot be opened gives an empty string instead of an error, so a wrong test data
// path shows up as a failed comparison later in the test.
std::string ReadFile(const std::string& Name) {
    std::ifstream f(Name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(HtmlLoad, PandocFile) {
    ASSERT_TRUE(LoadBytes(ReadFile(std::string(RV_TEST_DATA_DIR) + "/html/pandoc.html")));
    const std::string t = ParagraphTexts(doc.get());
    // The word stands in the file's style sheet. Finding it among the paragraph texts would mean
    // that the contents of a style element were loaded as text.
    EXPECT_EQ(t.find("orphans"), std::string::npos);  // style sheets are no text
    EXPECT_NE(t.find("\n* "), std::string::npos) << t;
    EXPECT_GE(doc->ItemCount(), 10);
}

TEST_F(HtmlLoad, LibreOfficeFile) {
    ASSERT_TRUE(LoadBytes(ReadFile(std::string(RV_TEST_DATA_DIR) + "/html/libreoffice.html")));
    EXPECT_EQ(ParagraphTexts(doc.get()),
        "Title one\nSome bold and italic text with a link & entities < >.\n* item 1\n* item 2\n* nested\n"
        "* nested two\n[table (A) (B) (1) (2)]\nquote\ncode  block\nText with a note.1\n1The note.\n1\n");
}

// The dump of the first table of a document: its line and the indented lines below it.
std::string FirstTableDump(TCustomRVData* D) {
    // Works on the dump text: items of the document itself start at the first column, and whatever
    // belongs to a table is indented by at least two spaces. The first line is taken
    // unconditionally, and the copy stops at the first later line without that indent. A document
    // without a table gives an empty string.
    const std::string all = rvtest::DumpDocument(D);
    size_t a = all.find("table ");
    if (a == std::string::npos) return {};
    std::string r;
    for (size_t b; a < all.size(); a = b + 1) {
        b = all.find('\n', a);
        if (b == std::string::npos) b = all.size();
        const std::string line = all.substr(a, b - a);
        if (!r.empty() && line.compare(0, 2, "  ") != 0) break;
        r += line + "\n";
    }
    return r;
}

// The tables that pandoc and LibreOffice write (thead and tbody; LibreOffice's cells 50% wide).
TEST_F(HtmlLoad, TablesWrittenByOtherPrograms) {
    struct Case {
        const char* File;
        const char* Dump;
    } cases[] = {
        // a style sheet makes the table 100% wide; rows keep the built-in vertical centring
        {"/html/pandoc.html",
         "table s-60 p6 para \"\" rows=2 cols=2 bw=-100\n"
         "  row 0 valign=middle\n"
         "    cell 0,0\n"
         "      text s3 p7 para \"A\"\n"
         "    cell 0,1\n"
         "      text s3 p7 para \"B\"\n"
         "  row 1 valign=middle\n"
         "    cell 1,0\n"
         "      text s2 p8 para \"1\"\n"
         "    cell 1,1\n"
         "      text s2 p8 para \"2\"\n"},
        {"/html/libreoffice.html",
         "table s-60 p6 para \"\" rows=2 cols=2 bw=-100\n"
         "  row 0\n"
         "    cell 0,0 bw=-50\n"
         "      text s3 p7 para \"A\"\n"
         "    cell 0,1 bw=-50\n"
         "      text s3 p7 para \"B\"\n"
         "  row 1\n"
         "    cell 1,0 bw=-50\n"
         "      text s2 p7 para \"1\"\n"
         "    cell 1,1 bw=-50\n"
         "      text s2 p7 para \"2\"\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(LoadBytes(ReadFile(std::string(RV_TEST_DATA_DIR) + c.File))) << c.File;
        EXPECT_EQ(FirstTableDump(doc.get()), c.Dump) << c.File;
    }
}

TEST_F(HtmlLoad, HandWrittenShapesOfOtherPrograms) {
    // The expected texts use the notation of ParagraphTexts. In the font example " / " is a line
    // break inside a paragraph. In the table example the caption becomes a paragraph before the
    // table, and the rows come in the order head, body, foot.
    struct Case {
        const char* File;
        const char* Texts;
    } cases[] = {
        {"/html/mail_list.html", "Hello,\n* one\n* two\n* nested\n\nBye\n"},
        {"/html/font_tags.html", "Big red\nsmall / next line\n"},
        {"/html/table_head_foot.html", "Caption\n[table (H1) (H2) (B1) (B2) (F1) (F2)]\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(LoadBytes(ReadFile(std::string(RV_TEST_DATA_DIR) + c.File))) << c.File;
        EXPECT_EQ(ParagraphTexts(doc.get()), c.Texts) << c.File;
    }
}

TEST_F(HtmlLoad, SavedPageWithItsPictureFolder) {
    // This call also creates the temporary folder, whose path is then cut from the result,
    // trailing slash included. The page refers to its picture relative to that folder.
    const std::string png = TempFile("page_files_pic.png", Png2x1Bytes());
    const std::string dir = png.substr(0, png.rfind('/') + 1);
    mkdir((dir + "page_files").c_str(), 0700);
    const std::string inFolder = dir + "page_files/p.png";
    std::ofstream(inFolder, std::ios::binary) << Png2x1Bytes();
    files.push_back(inFolder);
    const std::string page = TempFile("page.html", "<p>see <img src=\"page_files/p.png\" width=\"20\"></p>");
    ASSERT_TRUE(LoadBytes(ReadFile(page), rtl::S(dir.c_str())));
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(Item(doc->ItemCount() - 1));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GraphicHolder->GetGraphic()->GetWidth(), 2);
    EXPECT_EQ(pic->ImageWidth, 20);
    // The width attribute sets 20, and the 2 x 1 picture gives the height 10, while the graphic
    // itself keeps its own size.
    EXPECT_EQ(pic->ImageHeight, 10);
    rmdir((dir + "page_files").c_str());
}

// ---------------------------------------------------------------- round trips through the writers

// Paragraph texts with bold, italic, colour and links, the way both HTML writers can carry them.
std::string Normalised(TCustomRVData* D, TRVStyle* S) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* it = D->GetItem(i);
        if (i > 0 && !it->SameAsPrev()) r += it->BR() ? "|" : "\n";
        if (it->StyleNo == rvsListMarker) {
            r += "* ";
            continue;
        }
        if (it->StyleNo < 0) {
            r += "[" + std::to_string(it->StyleNo) + "]";
            continue;
        }
        const std::string text = rtl::ToUTF8(D->GetItemText(i));
        // An empty text adds no braces, but the separator for its paragraph or line has already
        // been written, so empty lines still count in the comparison.
        if (text.empty()) continue;
        TFontInfo* f = S->TextStyles()->GetItem(it->StyleNo);
        std::string attrs;
        if (f->Style().Contains(fmx::TFontStyle::fsBold)) attrs += "b";
        if (f->Style().Contains(fmx::TFontStyle::fsItalic)) attrs += "i";
        // A link without a colour of its own takes the reader's link colour.
        if ((f->Color() & 0xFFFFFF) != 0 && !f->Jump()) attrs += "c";
        if (f->Jump()) attrs += "@" + rtl::ToUTF8(it->Tag);
        r += "{" + attrs + "}" + text;
    }
    return r + "\n";
}

TEST(HtmlLoadRoundTrip, BothWritersReadBack) {
    // This test does not use the fixture, so it has to set up the graphic handler and register the
    // item classes itself before it creates or loads items.
    RVGetGraphicHandler();
    fmxRVItemGraphicInitialization();
    fmxRVItemBreaksInitialization();
    fmxRVMarkerInitialization();
    for (bool css : {true, false}) {
        TRVStyle src;
        src.TextStyles()->Clear();
        src.ParaStyles()->Clear();
        // Four text styles: 0 stays plain, 1 becomes bold italic, 2 red and 3 a link. Of the two
        // paragraph styles, the second is centred.
        for (int i = 0; i < 4; ++i) src.TextStyles()->Add();
        src.ParaStyles()->Add();
        src.ParaStyles()->Add()->SetAlignment(rvaCenter);
        src.TextStyles()->GetItem(1)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
        src.TextStyles()->GetItem(2)->SetColor(0xFFFF0000u);
        src.TextStyles()->GetItem(3)->SetJump(true);
        TRVListInfo* list = src.ListStyles()->Add();
        list->Levels()->Add()->SetListType(rvlstDecimal);
        rvtest::TRVTestRootData a(&src);
        // A paragraph number of -1 continues the current paragraph, so "bold" joins the first text
        // and "link" joins "red". The angle brackets, the ampersand and the accented letter check
        // the escaping and the encoding of both writers.
        a.AddNLW(u"Plain \u00e9 & <text>", 0, 0, TRVTag(), false);
        a.AddNLW(u"bold", 1, -1, TRVTag(), false);
        a.AddNLW(u"red", 2, 1, TRVTag(), false);
        a.AddNLW(u"link", 3, -1, u"http://x.org/", false);
        auto* br = RVCreateItem(0, &a);
        // The flag has to be on the item before it is added, so that the text starts a new line in
        // the centred paragraph instead of a new paragraph.
        br->SetBR(true);
        a.AddItem(u"after break", br);
        TRVMarkerItemInfo* m = RVCreateMarkerItem(&a, 0, 0, 1, false);
        m->ParaNo = 0;
        a.AddItem(TRVUnicodeString(), m);
        // The marker is announced by its index, so this call can come only after AddItem has put
        // it at the end of the list.
        a.DoOnAddSpecialItem(a.ItemCount() - 1);
        a.AddNLW(u"item", 0, -1, TRVTag(), false);
        TRVHTMLSavingData sd;
        rtl::TBytesStream out;
        ASSERT_TRUE(css ? a.SaveHTMLToStreamEx(&out, 0, rvhtmlspComplete, &sd, nullptr)
                        : a.SaveHTMLToStream(&out, 0, rvhtmlspComplete, &sd, nullptr));
        // The target starts with empty style lists, so every style the comparison sees was made
        // from the HTML.
        TRVStyle dst;
        dst.TextStyles()->Clear();
        dst.ParaStyles()->Clear();
        dst.ListStyles()->Clear();
        rvtest::TRVTestRootData b(&dst);
        TRVHTMLReaderProperties props;
        TRVHTMLDocumentLoader loader(&props);
        rtl::TBytesStream in(out.Bytes());
        ASSERT_TRUE(loader.LoadFromStream(&in, &b, false, u"", false, 0));
        EXPECT_EQ(Normalised(&b, &dst), Normalised(&a, &src)) << (css ? "CSS" : "simplified") << "\n" << out.Bytes();
        // Alignment is missing from the normalised text and is checked separately. Item 2 is
        // "red", the first text of the centred paragraph.
        EXPECT_EQ(dst.ParaStyles()->GetItem(b.GetItem(2)->ParaNo)->Alignment(), rvaCenter);
    }
}

// ---------------------------------------------------------------- hostile sizes

// Shapes that must finish quickly and keep memory bounded (not timed here: bench/ measures).
// Many small tables with huge spans: the cells they grow by are bounded over the whole load
// (each table ends as one cell, since rows and columns covered by the span go).
TEST_F(HtmlLoad, PathologicalManyTablesWithSpans) {
    std::string s;
    // Each would be 100 x 1000 cells (within one table's bound), 3,000,000 in all.
    for (int i = 0; i < 30; ++i) s += "<table><tr><td colspan=1000 rowspan=100>x</td></tr></table>";
    ASSERT_TRUE(LoadBytes(s));
    ASSERT_EQ(doc->ItemCount(), 30);
    for (Integer i = 0; i < doc->ItemCount(); ++i) {
        auto* t = dynamic_cast<TRVTableItemInfo*>(Item(i));
        ASSERT_TRUE(t) << i;
        // A single written cell covers the whole table, so once the covered rows and columns are
        // gone the table is 1 x 1, however far its span was allowed to grow during the load.
        ASSERT_EQ(t->RowCount(), 1);
        ASSERT_EQ(t->ColCount(), 1);
        EXPECT_EQ(t->Cells(0, 0)->GetItemTextW(0), u"x");
    }
}

TEST_F(HtmlLoad, PathologicalNestedTables) {
    std::string s;
    // None of the 20,000 tables is closed, so they are all still open when the text ends. The test
    // asks only that the load returns and reports success.
    for (int i = 0; i < 20000; ++i) s += "<table><tr><td>";
    EXPECT_TRUE(LoadBytes(s + "x"));
}

TEST_F(HtmlLoad, PathologicalNestedLists) {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "<ul><li>";
    EXPECT_TRUE(LoadBytes(s + "x"));
    // The nesting is far deeper than a list style may grow. The number of levels must stop at the
    // loader's limit while the load still succeeds.
    EXPECT_LE(style->ListStyles()->GetItem(0)->Levels()->Count(), TRVHTMLDocumentLoader::MaxListLevels);
}

TEST_F(HtmlLoad, PathologicalLineBreaks) {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "<br>";
    EXPECT_TRUE(LoadBytes("<body>" + s));
    // Every break ends one empty line, so n breaks give n items; the last one does not open a
    // further empty line behind it.
    EXPECT_EQ(doc->ItemCount(), 20000);
}

TEST_F(HtmlLoad, PathologicalListItemsWithoutList) {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "<li>x";
    EXPECT_TRUE(LoadBytes(s));
    // One paragraph per li and no markers, as in the small case above, so the number of items
    // equals the number of elements.
    EXPECT_EQ(doc->ItemCount(), 20000);
}

TEST_F(HtmlLoad, PathologicalLongParagraph) {
    EXPECT_TRUE(LoadBytes("<p>" + std::string(1 << 20, 'a') + "</p>"));
    // The 1,048,576 characters have to stay together in one text item, however the reader takes
    // them from the stream.
    EXPECT_EQ(doc->ItemCount(), 1);
}
