// The HTML loader's boxes and named styles: paragraph borders and backgrounds from enclosing
// boxes, the body's margins, colour and background picture given to the control, background
// pictures of tables and cells, column widths from col and colgroup, the order of row groups,
// list levels with EnforceListLevels off, and style templates on load and on insertion. Short
// HTML texts and files written by LibreOffice and pandoc.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "document/fmxRVBack.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

// A 2x1 red PNG.
const char* const kBoxesPng =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4z8AARAAI/gH/xp559wAAAABJRU5ErkJggg==";

class HtmlLoadBoxes : public ::testing::Test {
public:
    void SetUp() override {
        RVGetGraphicHandler();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVMarkerInitialization();
        style = std::make_unique<TRVStyle>();
        style->TextStyles()->Clear();
        style->ParaStyles()->Clear();
        style->ListStyles()->Clear();
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        loader = std::make_unique<TRVHTMLDocumentLoader>(&props);
    }
    void TearDown() override {
        loader.reset();
        doc.reset();
    }
    bool LoadInto(TCustomRVData* Data, const std::string& Html, bool InsertMode = false) {
        rtl::TBytesStream s(Html);
        return loader->LoadFromStream(&s, Data, InsertMode, u"", false, 0);
    }
    std::string Load(const std::string& Html) {
        EXPECT_TRUE(LoadInto(doc.get(), Html));
        return rvtest::DumpDocument(doc.get());
    }
    TParaInfo* PS(Integer i) { return style->ParaStyles()->GetItem(i); }
    TParaInfo* ParaOf(Integer Item) { return PS(doc->GetItem(Item)->ParaNo); }
    // The border of a paragraph style: style, width, inner width, colour, visible sides, offsets.
    static std::string BorderDesc(const TParaInfo* P) {
        const TRVBorder* b = P->Border();
        bool l, t, r, bt;
        b->VisibleBorders()->GetValues(l, t, r, bt);
        char buf[200];
        std::snprintf(buf, sizeof buf, "style=%d w=%d iw=%d color=%08X sides=%d%d%d%d offs=%d,%d,%d,%d", int(b->Style()),
            int(b->Width()), int(b->InternalWidth()), unsigned(b->Color()), l, t, r, bt, int(b->BorderOffsets()->Left()),
            int(b->BorderOffsets()->Top()), int(b->BorderOffsets()->Right()), int(b->BorderOffsets()->Bottom()));
        return buf;
    }
    static std::string BackDesc(const TParaInfo* P) {
        const TRVBackgroundRect* b = P->Background();
        char buf[120];
        std::snprintf(buf, sizeof buf, "color=%08X offs=%d,%d,%d,%d", unsigned(b->Color()),
            int(b->BorderOffsets()->Left()), int(b->BorderOffsets()->Top()), int(b->BorderOffsets()->Right()),
            int(b->BorderOffsets()->Bottom()));
        return buf;
    }
    static std::string Spaces(const TParaInfo* P) {
        return "left=" + std::to_string(P->LeftIndent()) + " before=" + std::to_string(P->SpaceBefore()) +
               " after=" + std::to_string(P->SpaceAfter());
    }
    // The placement of a background picture.
    static std::string PlacementDesc(const TRVBackgroundProperties* B) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "ha=%d va=%d off=%d:%d,%d:%d size=%d:%d,%d:%d rep=%d,%d att=%d vis=%d",
            int(B->HorizontalAlignment()), int(B->VerticalAlignment()), int(B->HorizontalOffsetKind()),
            int(B->HorizontalOffset()), int(B->VerticalOffsetKind()), int(B->VerticalOffset()),
            int(B->HorizontalSizeKind()), int(B->ImageWidth()), int(B->VerticalSizeKind()), int(B->ImageHeight()),
            int(B->HorizontalRepeat()), int(B->VerticalRepeat()), int(B->Attachment()), int(B->Visible()));
        return buf;
    }
    TRVTableItemInfo* FirstTable() {
        for (Integer i = 0; i < doc->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(doc->GetItem(i))) return t;
        return nullptr;
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    TRVHTMLReaderProperties props;
    std::unique_ptr<TRVHTMLDocumentLoader> loader;
};

std::string BoxesReadFile(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + Name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// ---------------------------------------------------------------- paragraph borders and backgrounds

TEST_F(HtmlLoadBoxes, BorderOfTheEnclosingBox) {
    Load("<body style='margin:0'><div style='border:3px solid red;padding:4px;margin:0 0 6px 0'>"
         "<p style='margin:0'>a</p><p style='margin:0'>b</p></div><p style='margin:0'>c</p></body>");
    // The border's width and the box's padding indent the text; the offsets put the border
    // around the padding.
    EXPECT_EQ(BorderDesc(ParaOf(0)), "style=1 w=3 iw=1 color=FFFF0000 sides=1111 offs=4,4,4,0");
    EXPECT_EQ(Spaces(ParaOf(0)), "left=7 before=7 after=0");
    // The second paragraph of the box gets no top space; the box's bottom padding, border and
    // margin go to its last paragraph when the box closes.
    EXPECT_EQ(BorderDesc(ParaOf(1)), "style=1 w=3 iw=1 color=FFFF0000 sides=1111 offs=4,4,4,4");
    EXPECT_EQ(Spaces(ParaOf(1)), "left=7 before=0 after=13");
    EXPECT_EQ(ParaOf(2)->Border()->Style(), rvbNone);
    EXPECT_EQ(Spaces(ParaOf(2)), "left=0 before=0 after=0");
}

TEST_F(HtmlLoadBoxes, BorderKindsAndSides) {
    struct Case {
        const char* Style;
        const char* Border;
    } cases[] = {
        // a double border: three equal parts
        {"border:6px double blue", "style=2 w=2 iw=2 color=FF0000FF sides=1111 offs=0,0,0,0"},
        // only the sides that have a border show; the width is their average
        {"border-left:2px solid green;border-right:4px solid green",
         "style=1 w=3 iw=1 color=FF008000 sides=1010 offs=0,0,0,0"},
        // the colour most sides vote for
        {"border:1px solid red;border-top-color:blue", "style=1 w=1 iw=1 color=FFFF0000 sides=1111 offs=0,0,0,0"},
        // inset in the text colour: the shaded sides' grey wins the tie by coming first
        {"border:2px inset", "style=1 w=2 iw=1 color=FFA9A9A9 sides=1111 offs=0,0,0,0"},
    };
    for (const Case& c : cases) {
        SetUp();
        Load(std::string("<body style='margin:0'><div style='margin:0;") + c.Style + "'><p style='margin:0'>x</p></div>");
        EXPECT_EQ(BorderDesc(ParaOf(0)), c.Border) << c.Style;
    }
}

TEST_F(HtmlLoadBoxes, InnermostBorderAndBackgroundWithOffsets) {
    Load("<body style='margin:0'><blockquote style='margin:0;border:1px solid red;padding:9px'>"
         "<div style='margin:0 0 0 10px;padding:2px;background:#ffff00'><p style='margin:0'>q</p></div>"
         "</blockquote></body>");
    // The background is the div's, 2px around its text; the border is the blockquote's, around
    // the div's margin and padding and its own padding.
    EXPECT_EQ(BackDesc(ParaOf(0)), "color=FFFFFF00 offs=2,2,2,2");
    EXPECT_EQ(BorderDesc(ParaOf(0)), "style=1 w=1 iw=1 color=FFFF0000 sides=1111 offs=21,11,11,11");
    EXPECT_EQ(Spaces(ParaOf(0)), "left=22 before=12 after=12");
}

TEST_F(HtmlLoadBoxes, ATableKeepsItsBorderToItself) {
    Load("<body style='margin:0'><div style='border:2px solid blue'><table border=1><tr><td>a</table></div>"
         "<table style='border:3px solid red'><tr><td>b</table></body>");
    // The table inside the bordered box: the box's border; the other table: none of its own.
    EXPECT_EQ(ParaOf(0)->Border()->Color(), TRVColor(0xFF0000FF));
    EXPECT_EQ(ParaOf(1)->Border()->Style(), rvbNone);
}

TEST_F(HtmlLoadBoxes, LibreOfficeBorderedParagraphAndPageColour) {
    TRodoVuda V;
    V.SetStyle(style.get());
    ASSERT_TRUE(LoadInto(V.RVData.get(), BoxesReadFile("/html/libreoffice_boxes.html")));
    TCustomRVData* d = V.RVData.get();
    // "border: 1.50pt solid #ff0000; padding: 0.03in" (2px and about 3px)
    EXPECT_EQ(BorderDesc(style->ParaStyles()->GetItem(d->GetItem(0)->ParaNo)),
        "style=1 w=2 iw=1 color=FFFF0000 sides=1111 offs=3,3,3,3");
    EXPECT_EQ(style->ParaStyles()->GetItem(d->GetItem(1)->ParaNo)->Border()->Style(), rvbNone);
    // bgcolor of the body
    EXPECT_EQ(V.Color(), TRVColor(0xFFFFFFCC));
}

// ---------------------------------------------------------------- the body

TEST_F(HtmlLoadBoxes, BodyMarginsColourAndBackground) {
    TRodoVuda V;
    V.SetStyle(style.get());
    ASSERT_TRUE(LoadInto(V.RVData.get(),
        std::string("<body style='margin:10px 20px;padding:5px 6px;background:#123456 url(\"") + kBoxesPng +
            "\") no-repeat right bottom fixed'>x</body>"));
    EXPECT_EQ(V.LeftMargin(), 26);
    EXPECT_EQ(V.RightMargin(), 26);
    EXPECT_EQ(V.TopMargin(), 15);
    EXPECT_EQ(V.BottomMargin(), 15);
    EXPECT_EQ(V.Color(), TRVColor(0xFF123456));
    ASSERT_TRUE(V.BackgroundPicture() && V.BackgroundPicture()->Graphic());
    EXPECT_EQ(V.BackgroundPicture()->Graphic()->GetWidth(), 2);
    EXPECT_EQ(PlacementDesc(V.BackgroundProperties()), "ha=2 va=2 off=1:0,1:0 size=0:-100000,0:-100000 rep=1,1 att=1 vis=1");
}

TEST_F(HtmlLoadBoxes, BodyDefaultsAndInsertionLeavesTheControlAlone) {
    TRodoVuda V;
    V.SetStyle(style.get());
    V.SetColor(0xFF00FF00);
    ASSERT_TRUE(LoadInto(V.RVData.get(), "<body>x</body>"));
    // The built-in 8px margin; no background colour gives white.
    EXPECT_EQ(V.LeftMargin(), 8);
    EXPECT_EQ(V.TopMargin(), 8);
    EXPECT_EQ(V.Color(), TRVColor(0xFFFFFFFF));
    V.SetColor(0xFF00FF00);
    V.SetLeftMargin(1);
    ASSERT_TRUE(LoadInto(V.RVData.get(), "<body style='margin:30px;background:red'>y</body>", true));
    EXPECT_EQ(V.LeftMargin(), 1);
    EXPECT_EQ(V.Color(), TRVColor(0xFF00FF00));
    // Off without ReadBackground.
    props.SetReadBackground(false);
    V.Clear();
    ASSERT_TRUE(LoadInto(V.RVData.get(), "<body style='margin:30px;background:red'>y</body>"));
    EXPECT_EQ(V.LeftMargin(), 1);
}

TEST_F(HtmlLoadBoxes, PandocPageMargins) {
    TRodoVuda V;
    V.SetStyle(style.get());
    ASSERT_TRUE(LoadInto(V.RVData.get(), BoxesReadFile("/html/pandoc_colgroup.html")));
    // "margin: 0 auto" and 50px paddings; the colour is on the html element, not the body.
    EXPECT_EQ(V.LeftMargin(), 50);
    EXPECT_EQ(V.TopMargin(), 50);
    EXPECT_EQ(V.RightMargin(), 50);
    EXPECT_EQ(V.BottomMargin(), 50);
    EXPECT_EQ(V.Color(), TRVColor(0xFFFFFFFF));
}

// ---------------------------------------------------------------- tables

TEST_F(HtmlLoadBoxes, BackgroundPicturesOfTablesAndCells) {
    // (quoted: a data URI's ";" would end the declaration otherwise)
    const std::string png = std::string("\"") + kBoxesPng + "\"";
    Load("<table style='background:url(" + png + ") center'><tr><td style='background-image:url(" + png +
         ")'>a<td style='background:url(" + png + ") no-repeat 10px 50%'>b<td style='background:url(missing.png)'>c"
         "</table>");
    TRVTableItemInfo* t = FirstTable();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->HasBackgroundImage());
    // a table's picture stays with the table
    EXPECT_EQ(PlacementDesc(t->BackgroundProperties()), "ha=1 va=1 off=1:0,1:0 size=0:-100000,0:-100000 rep=0,0 att=1 vis=1");
    TRVTableCellData* a = t->Cells(0, 0);
    ASSERT_TRUE(a->HasBackgroundImage());
    EXPECT_EQ(a->BackgroundImage()->GetWidth(), 2);
    // tiled from the top left: the placement is not read
    EXPECT_EQ(PlacementDesc(a->BackgroundProperties()), "ha=0 va=0 off=0:0,0:0 size=0:-100000,0:-100000 rep=0,0 att=0 vis=1");
    TRVTableCellData* b = t->Cells(0, 1);
    ASSERT_TRUE(b->HasBackgroundImage());
    EXPECT_EQ(PlacementDesc(b->BackgroundProperties()), "ha=0 va=0 off=0:10,1:50000 size=0:-100000,0:-100000 rep=1,1 att=1 vis=1");
    // a picture that does not load leaves the cell without one (no placeholder)
    EXPECT_FALSE(t->Cells(0, 2)->HasBackgroundImage());
}

TEST_F(HtmlLoadBoxes, UnquotedDataAddressesKeepTheirPictures) {
    // The ";" after the picture type is part of the address, in a style attribute and in a sheet,
    // and the declarations after the address are still read.
    const std::string png = kBoxesPng;
    Load("<style>td.s { background: url(" + png + ") no-repeat; color: red }</style>"
         "<table><tr><td style='background-image:url(" + png + ");background-color:yellow'>a"
         "<td class=s>b</table>");
    TRVTableItemInfo* t = FirstTable();
    ASSERT_TRUE(t);
    TRVTableCellData* a = t->Cells(0, 0);
    ASSERT_TRUE(a->HasBackgroundImage());
    EXPECT_EQ(a->BackgroundImage()->GetWidth(), 2);
    EXPECT_EQ(a->Color(), TRVColor(0xFFFFFF00));
    TRVTableCellData* b = t->Cells(0, 1);
    ASSERT_TRUE(b->HasBackgroundImage());
    EXPECT_EQ(b->BackgroundImage()->GetWidth(), 2);
    EXPECT_EQ(style->TextStyles()->GetItem(b->GetItem(0)->StyleNo)->Color(), TRVColor(0xFFFF0000));
}

TEST_F(HtmlLoadBoxes, ColumnWidths) {
    struct Case {
        const char* Html;
        const char* Widths;  // the best widths of the first row's cells
    } cases[] = {
        {"<table><col width=100><col style='width:30%'><tr><td>a<td>b<td>c</table>", "100 -30 0"},
        // a cell's own width wins
        {"<table><col width=100><tr><td style='width:40px'>a<td>b</table>", "40 0"},
        // a group's width for each of its columns; spans count
        {"<table><colgroup span=2 style='width:25px'></colgroup><col span=2 width=7><tr><td>a<td>b<td>c<td>d</table>",
         "25 25 7 7"},
        // columns inside a group
        {"<table><colgroup><col width=11><col width=12></colgroup><tr><td>a<td colspan=1>b</table>", "11 12"},
    };
    for (const Case& c : cases) {
        SetUp();
        Load(c.Html);
        TRVTableItemInfo* t = FirstTable();
        ASSERT_TRUE(t) << c.Html;
        std::string w;
        for (Integer col = 0; col < t->ColCount(); ++col)
            if (TRVTableCellData* cell = t->Cells(0, col)) w += (w.empty() ? "" : " ") + std::to_string(cell->BestWidth());
        EXPECT_EQ(w, c.Widths) << c.Html;
    }
}

// A leading head group's rows come first, the foot's last; the loader sets no heading rows.
TEST_F(HtmlLoadBoxes, TheHeadComesFirstAndSetsNoHeadingRows) {
    struct Case {
        const char* Html;
        const char* FirstColumn;
    } cases[] = {
        {"<table><thead><tr><td>h</thead><tbody><tr><td>b</tbody></table>", "h b"},
        // a head written after the body and a foot before it
        {"<table><tfoot><tr><td>f</tfoot><tbody><tr><td>b</tbody><thead><tr><td>h1<tr><td>h2</thead></table>",
            "h1 h2 b f"},
        {"<table><tr><td>b<tr><td>c</table>", "b c"},
    };
    for (const Case& c : cases) {
        SetUp();
        Load(c.Html);
        TRVTableItemInfo* t = FirstTable();
        ASSERT_TRUE(t) << c.Html;
        EXPECT_EQ(t->HeadingRowCount(), 0) << c.Html;
        std::string column;
        for (Integer r = 0; r < t->RowCount(); ++r) {
            TCustomRVData* cell = t->Cells(r, 0)->GetRVData();
            std::string text;
            for (Integer i = 0; i < cell->ItemCount(); ++i)
                for (char16_t ch : cell->GetItemTextW(i)) text += static_cast<char>(ch);  // ASCII texts
            column += (column.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(column, c.FirstColumn) << c.Html;
    }
}

TEST_F(HtmlLoadBoxes, PandocColumnGroupAndHead) {
    ASSERT_TRUE(LoadInto(doc.get(), BoxesReadFile("/html/pandoc_colgroup.html")));
    TRVTableItemInfo* t = FirstTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HeadingRowCount(), 0);
    ASSERT_EQ(t->ColCount(), 2);
    EXPECT_EQ(t->Cells(0, 0)->BestWidth(), -16);
    EXPECT_EQ(t->Cells(0, 1)->BestWidth(), -83);
    EXPECT_EQ(t->Cells(1, 1)->BestWidth(), -83);
}

// ---------------------------------------------------------------- list levels

TEST_F(HtmlLoadBoxes, ListLevelsWithAndWithoutEnforcing) {
    const char* html = "<ul><li>a<ul><li>b</ul><ol><li>c</ol><ul><li>d</ul></ul>";
    struct Case {
        bool Enforce;
        Integer Levels;
        const char* MarkerLevels;
    } cases[] = {
        // the nesting depth decides: the ol takes the bullet level of its depth
        {true, 2, "0 1 1 1"},
        // an ol of another look gets a level of its own; the second ul finds the first's
        {false, 3, "0 1 2 1"},
    };
    for (const Case& c : cases) {
        SetUp();
        props.SetEnforceListLevels(c.Enforce);
        Load(html);
        ASSERT_EQ(style->ListStyles()->Count(), 1);
        TRVListLevelCollection* levels = style->ListStyles()->GetItem(0)->Levels();
        EXPECT_EQ(levels->Count(), c.Levels);
        std::string m;
        for (Integer i = 0; i < doc->ItemCount(); ++i)
            if (auto* mk = dynamic_cast<TRVMarkerItemInfo*>(doc->GetItem(i)))
                m += (m.empty() ? "" : " ") + std::to_string(mk->Level);
        EXPECT_EQ(m, c.MarkerLevels) << c.Enforce;
        if (!c.Enforce) {
            EXPECT_EQ(levels->GetItem(2)->ListType(), rvlstDecimal);
            EXPECT_EQ(levels->GetItem(2)->FormatString(), u"%2:s.");
        }
    }
}

// ---------------------------------------------------------------- style templates

namespace {
const char* const kTemplatesHtml =
    "<h1>T</h1><p>n <strong>s</strong> <a href='x'>l</a> <em>e</em></p><blockquote>q</blockquote><pre>c</pre>";

std::string TemplateOfPara(TRVStyle* S, TCustomRVData* D, Integer Item) {
    TRVStyleTemplate* t =
        S->StyleTemplates()->FindItemById(S->ParaStyles()->GetItem(D->GetItem(Item)->ParaNo)->StyleTemplateId());
    return t ? rtl::ToUTF8(t->Name()) : "-";
}

std::string TemplateOfText(TRVStyle* S, TCustomRVData* D, Integer Item) {
    const Integer no = D->GetItem(Item)->StyleNo;
    if (no < 0) return "?";
    TRVStyleTemplate* t = S->StyleTemplates()->FindItemById(S->TextStyles()->GetItem(no)->StyleTemplateId());
    return t ? rtl::ToUTF8(t->Name()) : "-";
}
}  // namespace

TEST_F(HtmlLoadBoxes, LoadingReplacesTheTemplates) {
    doc->Props.UseStyleTemplates = true;
    style->StyleTemplates()->Add()->SetName(u"Mine");
    Load(kTemplatesHtml);
    TRVStyleTemplateCollection* st = style->StyleTemplates();
    EXPECT_EQ(st->Count(), 21);
    EXPECT_LT(st->FindByName(u"Mine"), 0);
    for (const char16_t* n : {u"Normal", u"Strong", u"Hyperlink", u"Emphasis", u"HTML Code", u"HTML Acronym",
             u"HTML Variable", u"HTML Keyboard", u"HTML Sample", u"HTML Typewriter", u"HTML Definition", u"HTML Cite",
             u"heading 1", u"heading 6", u"HTML Preformatted", u"HTML Address", u"Quote"})
        EXPECT_GE(st->FindByName(n), 0) << rtl::ToUTF8(n);
    TRVStyleTemplate* h1 = st->FindItemByName(u"heading 1");
    ASSERT_TRUE(h1 && h1->Parent());
    EXPECT_EQ(h1->Parent()->Name(), u"Normal");
    EXPECT_EQ(h1->Kind(), rvstkParaText);
    EXPECT_TRUE(h1->ValidTextProperties().Contains(rvfiBold));
    EXPECT_TRUE(h1->ValidTextProperties().Contains(rvfiSize));
    TRVStyleTemplate* strong = st->FindItemByName(u"Strong");
    EXPECT_EQ(strong->Kind(), rvstkText);
    EXPECT_TRUE(strong->ValidTextProperties().Contains(rvfiBold));
    EXPECT_FALSE(strong->ValidTextProperties().Contains(rvfiSize));
    EXPECT_EQ(st->FindItemByName(u"Normal")->Kind(), rvstkPara);
    // The items: h1 "T" / p "n ", "s", " ", "l", " ", "e" / blockquote "q" / pre "c".
    ASSERT_EQ(doc->ItemCount(), 9);
    EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 0), "heading 1");
    EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 1), "Normal");
    EXPECT_EQ(TemplateOfText(style.get(), doc.get(), 1), "-");
    EXPECT_EQ(TemplateOfText(style.get(), doc.get(), 2), "Strong");
    EXPECT_EQ(TemplateOfText(style.get(), doc.get(), 4), "Hyperlink");
    EXPECT_EQ(TemplateOfText(style.get(), doc.get(), 6), "Emphasis");
    EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 7), "Quote");
    EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 8), "HTML Preformatted");
    // A text style remembers the template of its paragraph.
    EXPECT_EQ(style->TextStyles()->GetItem(doc->GetItem(1)->StyleNo)->ParaStyleTemplateId(),
        st->FindItemByName(u"Normal")->Id());
}

TEST_F(HtmlLoadBoxes, InsertingMergesOrIgnoresTheTemplates) {
    struct Case {
        TRVStyleTemplateInsertMode Mode;
        Integer Count;
        const char* FirstPara;
    } cases[] = {
        {rvstimUseTargetFormatting, 22, "heading 1"},
        {rvstimUseSourceFormatting, 22, "heading 1"},
        // nothing is made: paragraphs take the document's "Normal"
        {rvstimIgnoreSourceStyleTemplates, 2, "Normal"},
    };
    for (const Case& c : cases) {
        SetUp();
        doc->Props.UseStyleTemplates = true;
        doc->Props.StyleTemplateInsertMode = c.Mode;
        TRVStyleTemplate* normal = style->StyleTemplates()->Add();
        normal->SetName(u"Normal");
        normal->SetKind(rvstkPara);
        style->StyleTemplates()->Add()->SetName(u"Mine");
        ASSERT_TRUE(LoadInto(doc.get(), kTemplatesHtml, true));
        TRVStyleTemplateCollection* st = style->StyleTemplates();
        // The document's templates stay; the missing ones are added once.
        EXPECT_EQ(st->Count(), c.Count) << int(c.Mode);
        EXPECT_GE(st->FindByName(u"Mine"), 0);
        EXPECT_EQ(st->FindItemByName(u"Normal"), normal);
        EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 0), c.FirstPara) << int(c.Mode);
    }
}

TEST_F(HtmlLoadBoxes, NoTemplatesWhenTheDocumentDoesNotUseThem) {
    Load(kTemplatesHtml);
    EXPECT_EQ(style->StyleTemplates()->Count(), 0);
    EXPECT_EQ(TemplateOfPara(style.get(), doc.get(), 0), "-");
}

