// The Markdown loader: Markdown files become items with their paragraph, text and list styles,
// shown as a compact dump compared with short expected texts; byte-order marks and code pages;
// pictures that fail; and round trips through the Markdown writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "style/fmxRVDefReadProps.h"
#include "rtl/SysUtils.h"
#include "document/fmxRVHtmlReadProps.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

std::string MarkdownLoadU8(const String& S) { return RVUnicodeToUTF8(S); }

// One line per item: how it stands (para, br, cont), its kind and text, then the formatting
// that the Markdown carried: b, i, link=<tag>, mono, h<outline level>, indent=<left indent>,
// align=<c|r>, and for list markers list=<style>.<level> with the marker's restart.
std::string Dump(TCustomRVData* Doc) {
    TRVStyle* style = Doc->GetRVStyle();
    std::string r;
    for (Integer i = 0; i < Doc->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Doc->GetItem(i);
        std::string line = item->SameAsPrev() ? "cont" : item->BR() ? "br" : "para";
        TParaInfo* para = style->ParaStyles()->Items(item->ParaNo);
        const Integer s = item->StyleNo;
        if (s >= 0) {
            line += " \"" + MarkdownLoadU8(Doc->GetItemTextW(i)) + "\"";
            TFontInfo* f = style->TextStyles()->Items(s);
            if (f->Style().Contains(fmx::fsBold)) line += " b";
            if (f->Style().Contains(fmx::fsItalic)) line += " i";
            if (f->Jump()) line += " link=" + MarkdownLoadU8(item->Tag);
            if (f->FontName() != style->TextStyles()->Items(0)->FontName()) line += " mono";
        } else if (s == rvsListMarker) {
            auto* m = static_cast<TRVMarkerItemInfo*>(item);
            line += " marker list=" + std::to_string(m->ListNo) + "." + std::to_string(m->Level);
            if (m->Reset) line += " restart=" + std::to_string(m->StartFrom);
        } else if (s == rvsBreak)
            line += " hr";
        else if (s == rvsPicture || s == rvsHotPicture) {
            auto* p = static_cast<TRVGraphicItemInfo*>(item);
            line += s == rvsPicture ? " picture" : " hotpicture link=" + MarkdownLoadU8(item->Tag);
            TRVGraphicFM* g = p->GraphicHolder->GetGraphic();
            TRVPictureFM* invalid = style->InvalidPicture();
            if (invalid && g && invalid->Graphic() && g->Equals(invalid->Graphic())) line += " invalid";
            line += " alt=\"" + MarkdownLoadU8(p->Alt) + "\"";
        } else if (s == rvsTab)
            line += " tab";
        else if (s == rvsTable) {
            // The table, then each cell's items, one line each, indented and led by the position.
            auto* t = static_cast<TRVTableItemInfo*>(item);
            line += " table " + std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount()) +
                    " heading=" + std::to_string(t->HeadingRowCount());
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer col = 0; col < t->ColCount(); ++col) {
                    TRVTableCellData* cell = t->Cells(row, col);
                    if (!cell) continue;
                    const std::string cd = Dump(cell);
                    for (size_t a = 0, b; a < cd.size(); a = b + 1) {
                        b = cd.find('\n', a);
                        line += "\n  " + std::to_string(row) + "." + std::to_string(col) + " " + cd.substr(a, b - a);
                    }
                }
        } else
            line += " kind" + std::to_string(s);
        if (para->OutlineLevel()) line += " h" + std::to_string(para->OutlineLevel());
        if (para->LeftIndent()) line += " indent=" + std::to_string(para->LeftIndent());
        if (para->Alignment() == rvaCenter) line += " align=c";
        if (para->Alignment() == rvaRight) line += " align=r";
        r += line + "\n";
    }
    return r;
}

class MarkdownLoad : public ::testing::Test {
public:
    void SetUp() override {
        fmxRVMarkerInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVDefReadPropsInitialization();
        NewStyle();
    }
    void TearDown() override { fmxRVDefReadPropsFinalization(); }
    // A fresh style sheet whose invalid-picture image is a 1x1 PNG.
    void NewStyle() {
        doc.reset();
        style = std::make_unique<TRVStyle>();
        std::string png;
        ASSERT_TRUE(rtl::TryBase64Decode(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", png));
        TRVMemoryStream ms;
        ms.WriteBuffer(png.data(), Integer(png.size()));
        ms.SetPosition(0);
        std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->LoadFromStream(&ms);
        ASSERT_TRUE(g);
        TRVPictureFM pic;
        pic.SetGraphic(g.get());
        style->SetInvalidPicture(&pic);
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
    }
    TRVMarkdownProperties* Props() { return doc->GetRootProperties()->MarkdownProperties(); }
    bool Load(const std::string& Source, const String& BasePath = u"") {
        TRVMemoryStream ms;
        if (!Source.empty()) ms.WriteBuffer(Source.data(), Integer(Source.size()));
        ms.SetPosition(0);
        TRVMarkdownItemLoader loader(Props());
        loader.MaxTableCells = maxTableCells;
        return loader.LoadFromStream(&ms, doc.get(), BasePath);
    }
    std::string Run(const std::string& Source) {
        NewStyle();
        EXPECT_TRUE(Load(Source)) << Source;
        return Dump(doc.get());
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    Int64 maxTableCells = TRVMarkdownItemLoader::DefaultMaxTableCells;
};

struct LoadCase {
    const char* Source;
    const char* Dump;
};

}  // namespace

TEST_F(MarkdownLoad, Documents) {
    // 24 pixels of marker room and 24 of left indent (the defaults) at 96 dpi in pixel units.
    const LoadCase cases[] = {
        {"", ""},
        {"Hello *you* **there**\nnext  \nline", "para \"Hello \"\ncont \"you\" i\ncont \" \"\ncont \"there\" b\n"
                                                "cont \" next\"\nbr \"line\"\n"},
        {"# Title\n\n## Sub", "para \"Title\" b h1\npara \"Sub\" b h2\n"},
        {"[a](http://x.y/) `code`", "para \"a\" link=http://x.y/\ncont \" \"\ncont \"code\" mono\n"},
        {"    code\n    more", "para \"code\" mono\npara \"more\" mono\n"},
        {"a\n\n---\nb", "para \"a\"\npara hr\npara \"b\"\n"},
        // nested lists, and a quote with a list, then the middle list again
        {"- a\n  - b\n    - c\n\n    > - q\n  - d",
         "para marker list=0.0 indent=48\ncont \"a\" indent=48\n"
         "para marker list=0.1 indent=96\ncont \"b\" indent=96\n"
         "para marker list=0.2 indent=144\ncont \"c\" indent=144\n"
         // the quote is in b's item: its list is the third level, made for c before
         "para marker list=0.2 indent=144\ncont \"q\" indent=144\n"
         "para marker list=0.1 indent=96\ncont \"d\" indent=96\n"},
        // an ordered list starting at 3 (its level starts at 3: no restart), and an empty item
        {"3. a\n4. b\n5.\n", "para marker list=0.0 indent=48\ncont \"a\" indent=48\npara marker list=0.0 indent=48\n"
                             "cont \"b\" indent=48\npara marker list=0.0 indent=48\ncont \"\" indent=48\n"},
        // two top-level lists: two list styles; the second ordered one restarts in its own style
        {"- a\n\npara\n\n1. b", "para marker list=0.0 indent=48\ncont \"a\" indent=48\npara \"para\"\n"
                                "para marker list=1.0 indent=48\ncont \"b\" indent=48\n"},
        // a level made for one start and used again with another restarts
        {"> 1. a\n>\n> x\n>\n> 5. b", "para marker list=0.0 indent=72\ncont \"a\" indent=72\npara \"x\" indent=24\n"
                                      "para marker list=0.0 restart=5 indent=72\ncont \"b\" indent=72\n"},
        // quotes indent by the marker room per level
        {"> a\n>> b", "para \"a\" indent=24\npara \"b\" indent=48\n"},
        // tables: a table item, the header row its heading row with bold text, column alignment
        // in the cells' paragraphs, a missing cell an empty paragraph
        {"| h1 | h2 |\n|---|--:|\n| a | *b* |\n| c |",
         "para table 3x2 heading=1\n  0.0 para \"h1\" b\n  0.1 para \"h2\" b align=r\n  1.0 para \"a\"\n"
         "  1.1 para \"b\" i align=r\n  2.0 para \"c\"\n  2.1 para \"\" align=r\n"},
        // a picture that cannot be loaded, and one with bad Base64
        {"![alt *x*](missing.png) ![b](data:image/png;base64,@@@)",
         "para picture invalid alt=\"alt x\"\ncont \" \"\ncont picture invalid alt=\"b\"\n"},
        {"[![i](nope.png)](http://l/)", "para hotpicture link=http://l/ invalid alt=\"i\"\n"},
    };
    for (const LoadCase& c : cases) EXPECT_EQ(Run(c.Source), c.Dump) << "source:\n" << c.Source;
}

// A picture that cannot be found, with no stand-in picture in the style sheet: the image keeps
// its place as a blank square, with its alternative text, title and link, and all of it survives
// saving as RVF and reading back (a picture item without a picture would be left out there).
TEST_F(MarkdownLoad, MissingPictureWithoutStandInSurvivesRVF) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        NewStyle();
        TRVPictureFM none;
        style->SetInvalidPicture(&none);
        ASSERT_TRUE(Load("![a](b.png) [![i](nope.png \"t\")](http://l/)"));
        const std::string loaded = Dump(doc.get());
        ASSERT_EQ(loaded, "para picture alt=\"a\"\ncont \" \"\ncont hotpicture link=http://l/ alt=\"i\"\n");
        auto* hot = static_cast<TRVGraphicItemInfo*>(doc->GetItem(2));
        EXPECT_EQ(hot->Hint, u"t");
        ASSERT_TRUE(hot->GraphicHolder->GetGraphic());
        EXPECT_EQ(hot->GraphicHolder->GetGraphic()->GetWidth(), RVPlaceholderPictureSize);
        if (!binary) doc->GetRootProperties()->RVFOptions.Exclude(rvfoSaveBinary);
        TRVMemoryStream saved;
        ASSERT_TRUE(doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        rvtest::TRVTestRootData back(style.get());
        saved.SetPosition(0);
        TRVColor color = 0;
        ASSERT_TRUE(back.LoadRVFFromStream(&saved, color, nullptr, nullptr));
        EXPECT_TRUE(back.GetRootProperties()->RVFWarnings.Empty());
        EXPECT_EQ(Dump(&back), loaded);
        EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(back.GetItem(2))->Hint, u"t");
    }
}

TEST_F(MarkdownLoad, TabItemsWhenTabsAreNotSpaces) {
    style->SetSpacesInTab(0);
    Props()->SetLoadOptions(Props()->LoadOptions().Exclude(rvmdloCollapseWhitespace));
    ASSERT_TRUE(Load("a\tb"));
    EXPECT_EQ(Dump(doc.get()), "para \"a\"\ncont tab\ncont \"b\"\n");
}

// A loaded table has collapsed one-pixel borders in the default text colour, 4 pixels of padding
// and the preferred cell width of the properties (pixels at 96 dpi; a negative width is a percent).
TEST_F(MarkdownLoad, TableLook) {
    for (const TRVPixel96Length width : {150, -25, 0}) {
        NewStyle();
        style->TextStyles()->GetItem(0)->SetColor(0x123456);
        Props()->DefaultItemProperties()->SetTableCellWidthPix(width);
        ASSERT_TRUE(Load("| a | b |\n|---|---|\n| c | d |"));
        ASSERT_EQ(doc->GetItemStyle(0), rvsTable);
        auto* t = static_cast<TRVTableItemInfo*>(doc->GetItem(0));
        const TRVStyleLength px = style->StandardPixelsToUnits(1);
        EXPECT_EQ(t->BorderStyle(), rvtbColor);
        EXPECT_EQ(t->CellBorderStyle(), rvtbColor);
        EXPECT_EQ(t->BorderWidth(), px);
        EXPECT_EQ(t->CellBorderWidth(), px);
        EXPECT_EQ(t->GetColor(rvtcBorderColor), TRVColor(0x123456));
        EXPECT_EQ(t->GetColor(rvtcCellBorderColor), TRVColor(0x123456));
        EXPECT_EQ(t->CellHSpacing(), -px);
        EXPECT_EQ(t->CellVSpacing(), -px);
        EXPECT_EQ(t->BorderHSpacing(), 0);
        EXPECT_EQ(t->BorderVSpacing(), 0);
        EXPECT_EQ(t->CellPadding(), style->StandardPixelsToUnits(4));
        const TRVHTMLLength best = width > 0 ? style->HTMLPixelsToUnits(float(width)) : width;
        for (Integer r = 0; r < 2; ++r)
            for (Integer c = 0; c < 2; ++c) EXPECT_EQ(t->Cells(r, c)->BestWidth(), best) << width;
    }
}

// A table of more cells than the loader's bound is read as text: one paragraph per cell the
// Markdown has (header cells bold, alignment kept), and none for the empty cells that short rows
// would be given in a table. At the bound itself the table is still a table item.
TEST_F(MarkdownLoad, TableOverTheCellBoundIsText) {
    maxTableCells = 6;
    const LoadCase cases[] = {
        // 3 rows x 2 columns = 6 cells: at the bound, a table
        {"| h | k |\n|---|--:|\n| a | b |\n| c |",
         "para table 3x2 heading=1\n  0.0 para \"h\" b\n  0.1 para \"k\" b align=r\n  1.0 para \"a\"\n"
         "  1.1 para \"b\" align=r\n  2.0 para \"c\"\n  2.1 para \"\" align=r\n"},
        // 4 x 2 = 8 cells: text; the short rows' missing cells add nothing
        {"| h | k |\n|---|--:|\n| a | *b* |\n| c |\n| d |\n\nafter",
         "para \"h\" b\npara \"k\" b align=r\npara \"a\"\npara \"b\" i align=r\npara \"c\"\npara \"d\"\n"
         "para \"after\"\n"},
        // in a quote and a list item, the paragraphs keep the container's indent
        {"> | h | k | l |\n> |---|---|---|\n> | a |\n> | b |",
         "para \"h\" b indent=24\npara \"k\" b indent=24\npara \"l\" b indent=24\npara \"a\" indent=24\n"
         "para \"b\" indent=24\n"},
        // a small table after a large one is a table again
        {"| h | k | l | m |\n|---|---|---|---|\n| a |\n\n| x |\n|---|\n| y |",
         "para \"h\" b\npara \"k\" b\npara \"l\" b\npara \"m\" b\npara \"a\"\n"
         "para table 2x1 heading=1\n  0.0 para \"x\" b\n  1.0 para \"y\"\n"},
    };
    for (const LoadCase& c : cases) EXPECT_EQ(Run(c.Source), c.Dump) << "source:\n" << c.Source;
}

// The bound that loads use: 1,000,000 cells. A header of 10,000 columns over 10,000 short rows
// (100 million cells as a table) loads as the 20,000 cells the Markdown has; 1,000 columns over
// 1,001 rows is one row past the bound and is text too.
TEST_F(MarkdownLoad, HostileTableLoadsAsItsText) {
    EXPECT_EQ(TRVMarkdownItemLoader::DefaultMaxTableCells, 1000000);
    struct Shape {
        int Cols, BodyRows;
    };
    for (const Shape shape : {Shape{10000, 10000}, Shape{1000, 1000}}) {
        std::string s = "|";
        for (int i = 0; i < shape.Cols; ++i) s += "a|";
        s += "\n|";
        for (int i = 0; i < shape.Cols; ++i) s += "-|";
        s += "\n";
        for (int i = 0; i < shape.BodyRows; ++i) s += "|x\n";
        NewStyle();
        ASSERT_TRUE(Load(s));
        ASSERT_EQ(doc->ItemCount(), shape.Cols + shape.BodyRows) << shape.Cols;
        for (Integer i = 0; i < doc->ItemCount(); ++i) {
            ASSERT_GE(doc->GetItemStyle(i), 0) << i;
            ASSERT_FALSE(doc->GetItem(i)->SameAsPrev()) << i;
            ASSERT_EQ(doc->GetItemTextW(i), i < shape.Cols ? u"a" : u"x") << i;
        }
    }
}

// A UTF-8 mark is skipped; UTF-16 in either byte order is converted; invalid UTF-8 costs only
// the bad byte.
TEST_F(MarkdownLoad, ByteOrderMarksAndBadBytes) {
    EXPECT_EQ(Run("\xEF\xBB\xBF# A"), "para \"A\" b h1\n");
    const std::string le("\xFF\xFE#\0 \0\xE9\0", 8), be("\xFE\xFF\0#\0 \0\xE9", 8);
    EXPECT_EQ(Run(le), "para \"\xC3\xA9\" b h1\n");
    EXPECT_EQ(Run(be), "para \"\xC3\xA9\" b h1\n");
    EXPECT_EQ(Run("caf\xE9 au lait\n\nnext"), "para \"caf\xEF\xBF\xBD au lait\"\npara \"next\"\n");
}

// Loading through the document with a code page: a Latin-1 file keeps its accents.
TEST_F(MarkdownLoad, ThroughTheDocument) {
    fmxRVMarkdownLoadInitialization();
    TRVMemoryStream ms;
    const std::string s = "**caf\xC3\xA9**";
    ms.WriteBuffer(s.data(), Integer(s.size()));
    ms.SetPosition(0);
    EXPECT_TRUE(doc->LoadMarkdownFromStream(&ms, u""));
    EXPECT_EQ(Dump(doc.get()), "para \"caf\xC3\xA9\" b\n");
    fmxRVMarkdownLoadFinalization();
    ms.SetPosition(0);
    EXPECT_FALSE(doc->LoadMarkdownFromStream(&ms, u""));
}

// Thematic breaks are one standard pixel in the break colour.
TEST_F(MarkdownLoad, BreakLook) {
    Props()->DefaultItemProperties()->SetBreakColor(0xFF112233);
    ASSERT_TRUE(Load("***"));
    ASSERT_EQ(doc->ItemCount(), 1);
    TCustomRVItemInfo* item = doc->GetItem(0);
    Integer color = 0, width = 0;
    item->GetExtraIntPropertyEx(rvepBreakColor, color);
    item->GetExtraIntPropertyEx(rvepBreakLineWidth, width);
    EXPECT_EQ(TRVColor(color), TRVColor(0xFF112233));
    EXPECT_EQ(width, style->StandardPixelsToUnits(1));
}

// Bullet levels: "•", "○", "▪" by depth, ordered levels "%N:s.".
TEST_F(MarkdownLoad, ListLevels) {
    ASSERT_TRUE(Load("- a\n  - b\n    - c\n      - d\n\n1. x"));
    TRVListInfo* bullets = style->ListStyles()->Items(0);
    ASSERT_EQ(bullets->Levels()->Count(), 4);
    EXPECT_EQ(bullets->Levels()->Items(0)->FormatString(), u"\u2022");
    EXPECT_EQ(bullets->Levels()->Items(1)->FormatString(), u"\u25CB");
    EXPECT_EQ(bullets->Levels()->Items(2)->FormatString(), u"\u25AA");
    EXPECT_EQ(bullets->Levels()->Items(3)->FormatString(), u"\u25AA");
    TRVListInfo* numbers = style->ListStyles()->Items(1);
    EXPECT_EQ(numbers->Levels()->Items(0)->ListType(), rvlstDecimal);
    EXPECT_EQ(numbers->Levels()->Items(0)->FormatString(), u"%0:s.");
}

// Raw HTML reaches the document only through the application's handlers: a tag the parse event
// accepts is offered to the output event, whose item goes in with the run's paragraph.
TEST_F(MarkdownLoad, CustomTagsThroughTheHandlers) {
    std::string seen;
    Props()->OnCustomHTMLTagParse = [](rtl::TObject*, const TRVUnicodeString& Name, TRVStringList*,
                                       TRVMarkdownCustomHTMLTagType& Processing, bool& NeedCloseTag) {
        if (Name == u"kbd") {
            Processing = rvmdchtmltText;
            NeedCloseTag = true;
        }
    };
    Props()->OnCustomHTMLTagOutput = [&](rtl::TObject*, bool, Integer, Integer ListLevel, Integer, TRVMarkdownTextStyles,
                                         Integer, Integer StyleNo, const TRVUnicodeString& TagName,
                                         const TRVUnicodeString& Content, TRVStringList*, TRVMarkdownCustomHTMLTagType,
                                         TRVUnicodeString& ItemText, rtl::TObject*& Item) {
        seen += MarkdownLoadU8(TagName) + "[" + MarkdownLoadU8(Content) + "] list " + std::to_string(ListLevel);
        TCustomRVItemInfo* item = RVGetItemFactory()->TextItemClass->Create(doc.get());
        item->StyleNo = StyleNo;
        ItemText = u"<" + Content + u">";
        Item = item;
    };
    ASSERT_TRUE(Load("- a <kbd>Ctrl</kbd> <span>b</span>"));
    EXPECT_EQ(seen, "kbd[Ctrl] list 0");
    EXPECT_EQ(Dump(doc.get()), "para marker list=0.0 indent=48\ncont \"a \" indent=48\ncont \"<Ctrl>\" indent=48\n"
                               "cont \" <span>b</span>\" indent=48\n");
}

// With style templates in use: a "Quote" template whose paragraph part sets a left indent
// indents each quote level by it; without that indent quotes are not indented; strong emphasis
// takes the "Strong" template (its text style carries the template, not a bold set directly).
TEST_F(MarkdownLoad, StyleTemplates) {
    for (bool withIndent : {true, false}) {
        NewStyle();
        doc->GetRootProperties()->UseStyleTemplates = true;
        TRVStyleTemplate* quote = style->StyleTemplates()->Add();
        quote->SetName(u"Quote");
        if (withIndent) {
            quote->ParaStyle()->SetLeftIndent(40);
            TRVParaInfoProperties valid;
            valid.Include(rvpiLeftIndent);
            quote->SetValidParaProperties(valid);
        }
        TRVStyleTemplate* strong = style->StyleTemplates()->Add();
        strong->SetName(u"Strong");
        strong->SetKind(rvstkText);
        strong->TextStyle()->SetStyle(fmx::TFontStyles{fmx::fsBold});
        TRVFontInfoProperties bold;
        bold.Include(rvfiBold);
        strong->SetValidTextProperties(bold);
        ASSERT_TRUE(Load("> a\n>> **b**"));
        EXPECT_EQ(Dump(doc.get()), withIndent ? "para \"a\" indent=40\npara \"b\" b indent=80\n"
                                              : "para \"a\"\npara \"b\" b\n");
        TFontInfo* b = style->TextStyles()->Items(doc->GetItemStyle(1));
        EXPECT_EQ(b->StyleTemplateId(), strong->Id());
    }
}

// In a right-to-left document quotes and list contents are indented from the right, and a
// "Quote" template's right indent is the quote step.
TEST_F(MarkdownLoad, RightToLeftDocumentsIndentTheRightSide) {
    auto sides = [this](Integer Item) {
        TParaInfo* p = style->ParaStyles()->Items(doc->GetItem(Item)->ParaNo);
        return std::to_string(p->LeftIndent()) + "/" + std::to_string(p->RightIndent());
    };
    NewStyle();
    doc->BiDiMode = rvbdRightToLeft;
    ASSERT_TRUE(Load("> a\n>> b\n\n# h\n"));
    const std::string step = std::to_string(style->HTMLPixelsToUnits(float(RVDefaultListMarkerIndentPix())));
    const std::string twice = std::to_string(2 * style->HTMLPixelsToUnits(float(RVDefaultListMarkerIndentPix())));
    EXPECT_EQ(sides(0), "0/" + step);
    EXPECT_EQ(sides(1), "0/" + twice);
    EXPECT_EQ(sides(2), "0/0");
    for (bool rtl : {true, false}) {
        NewStyle();
        if (rtl) doc->BiDiMode = rvbdRightToLeft;
        doc->GetRootProperties()->UseStyleTemplates = true;
        TRVStyleTemplate* quote = style->StyleTemplates()->Add();
        quote->SetName(u"Quote");
        quote->ParaStyle()->SetLeftIndent(40);
        quote->ParaStyle()->SetRightIndent(30);
        TRVParaInfoProperties valid;
        valid.Include(rvpiLeftIndent);
        valid.Include(rvpiRightIndent);
        quote->SetValidParaProperties(valid);
        ASSERT_TRUE(Load("> a\n>> b"));
        // The template's other side stays as the template sets it.
        EXPECT_EQ(sides(0), rtl ? "40/30" : "40/30");
        EXPECT_EQ(sides(1), rtl ? "40/60" : "80/30");
    }
}

// ---------------------------------------------------------------- round trips

namespace {

// A dump under the normalisation of a round trip: the writer has no code blocks (their
// paragraphs come back in the normal font), and adjacent runs of the same formatting are merged
// (the writer and the reader may cut text differently).
std::string Merged(const std::string& D) {
    std::string out, lastFmt, text;
    bool open = false;
    std::istringstream in(D);
    std::string line;
    auto flush = [&] {
        if (open) out += "\"" + text + "\"" + lastFmt + "\n";
        open = false;
        text.clear();
    };
    while (std::getline(in, line)) {
        for (size_t m; (m = line.find(" mono")) != std::string::npos;) line.erase(m, 5);
        const size_t q1 = line.find('"'), q2 = line.rfind('"');
        if (q1 == std::string::npos || q1 == q2) {
            flush();
            out += line + "\n";
            continue;
        }
        const std::string pos = line.substr(0, q1 - 1), t = line.substr(q1 + 1, q2 - q1 - 1), fmt = line.substr(q2 + 1);
        if (pos == "cont" && open && fmt == lastFmt) {
            text += t;
            continue;
        }
        flush();
        out += pos + " ";
        text = t;
        lastFmt = fmt;
        open = true;
    }
    flush();
    return out;
}

}  // namespace

// Documents written by the Markdown writer read back with the same text, emphasis, headings,
// links and lists (each read into a fresh style sheet). Block quotes are left out: the writer
// writes a quote's paragraphs as plain ones.
// A picture whose file is missing keeps its place (the placeholder) and its location; the
// Markdown writer writes the location back, relative to the folder it writes into.
TEST_F(MarkdownLoad, MissingPictureKeepsItsLocation) {
    struct TCase {
        const char* Source;
        const char16_t* Folder;  // where the writers write
        const char* Markdown;    // the picture as the Markdown writer writes it
    };
    const TCase cases[] = {
        {"Before ![gone picture](nothere.png) after.\n", u"/tmp/mdpages/", "![gone picture](<nothere.png>)"},
        {"Before ![gone picture](pics/nothere.png) after.\n", u"/tmp/mdpages/saved/",
         "![gone picture](<../pics/nothere.png>)"},
        {"Before ![gone picture](http://example.org/nothere.png) after.\n", u"/tmp/mdpages/",
         "![gone picture](<http://example.org/nothere.png>)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        NewStyle();
        ASSERT_TRUE(Load(c.Source, u"/tmp/mdpages/"));
        ASSERT_EQ(Dump(doc.get()), "para \"Before \"\ncont picture invalid alt=\"gone picture\"\ncont \" after.\"\n");
        auto* pic = static_cast<TRVGraphicItemInfo*>(doc->GetItem(1));
        EXPECT_FALSE(pic->MissingPictureLocation.empty());
        TRVMemoryStream md;
        ASSERT_TRUE(doc->SaveMarkdownToStream(&md, c.Folder, 65001, false));
        const std::string mdText(static_cast<const char*>(md.Memory()), size_t(md.Size()));
        EXPECT_NE(mdText.find(c.Markdown), std::string::npos) << mdText;
        EXPECT_EQ(mdText.find("img"), std::string::npos) << "the placeholder was written as a file:\n" << mdText;
    }
}

TEST_F(MarkdownLoad, RoundTripThroughTheWriter) {
    const char* sources[] = {
        "# Title\n\nSome *italic* and **bold** and ***both*** text.\n\n## Second\n\nA [link](http://e.x/a) here.\n",
        "- one\n- two\n  - nested\n- three\n\n1. first\n2. second\n",
        "Line one  \nline two\n\n    code block\n",
        "Characters \\* \\_ \\` \\[ \\] \\# and 1\\. at start\n",
    };
    for (const char* s : sources) {
        ASSERT_TRUE(Load(s));
        const std::string first = Dump(doc.get());
        TRVMemoryStream out;
        ASSERT_TRUE(doc->SaveMarkdownToStream(&out, u"", 65001, false));
        const std::string md(static_cast<const char*>(out.Memory()), size_t(out.Size()));
        NewStyle();
        ASSERT_TRUE(Load(md));
        EXPECT_EQ(Merged(Dump(doc.get())), Merged(first)) << "source:\n" << s << "\nwritten:\n" << md;
        NewStyle();
    }
}

// Random runs of plain, bold, italic and bold-italic text with punctuation at their edges keep
// the emphasis of every character that is not a blank through the writer and this reader.
TEST_F(MarkdownLoad, EmphasisPropertyThroughOwnReader) {
    while (style->TextStyles()->Count() < 4) style->TextStyles()->Add();
    style->TextStyles()->Items(1)->SetStyle(fmx::TFontStyles{fmx::fsBold});
    style->TextStyles()->Items(2)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    style->TextStyles()->Items(3)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
    std::mt19937 rng(71);
    const char* pieces[] = {"a", "bc", " ", "(", ")", ".", ",", "x y", "!", "-", "'", "\"", "d."};
    Integer failures = 0;
    for (int round = 0; round < 300; ++round) {
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        std::string expect;  // per non-blank character: its styles
        const int runs = 1 + int(rng() % 6);
        for (int k = 0; k < runs; ++k) {
            std::string t;
            const int n = 1 + int(rng() % 3);
            for (int j = 0; j < n; ++j) t += pieces[rng() % (sizeof pieces / sizeof *pieces)];
            const Integer st = Integer(rng() % 4);
            doc->AddNLW(rtl::S(t.c_str()), st, k == 0 ? 0 : -1, TRVTag(), false);
            for (char c : t)
                if (c != ' ') expect += std::string(1, c) + char('0' + st);
        }
        TRVMemoryStream out;
        ASSERT_TRUE(doc->SaveMarkdownToStream(&out, u"", 65001, false));
        const std::string md(static_cast<const char*>(out.Memory()), size_t(out.Size()));
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        ASSERT_TRUE(Load(md));
        std::string got;
        for (Integer i = 0; i < doc->ItemCount(); ++i) {
            if (doc->GetItemStyle(i) < 0) continue;
            TFontInfo* f = style->TextStyles()->Items(doc->GetItemStyle(i));
            const int st = (f->Style().Contains(fmx::fsBold) ? 1 : 0) + (f->Style().Contains(fmx::fsItalic) ? 2 : 0);
            for (char16_t c : doc->GetItemTextW(i))
                if (c != u' ' && c != 0xA0 && c != 0x200A) got += MarkdownLoadU8(String(1, c)) + char('0' + st);
        }
        if (got != expect && ++failures <= 5) ADD_FAILURE() << "written:\n" << md << "\nexpected " << expect << "\ngot " << got;
    }
    EXPECT_EQ(failures, 0);
}
