// Tables written as HTML (both flavours), plain text, Markdown (three forms) and RTF: golden
// texts of small tables, the parts that merged cells, widths, borders, colours, nested tables
// and formatted cell paragraphs add, and the selected cells of a partly selected table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableExportTestUtil.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "document/fmxRVHtmlReadProps.h"
#include "document/fmxRVNote.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "style/fmxRVDefReadProps.h"
#include "support/RVTestDocDump.h"

using namespace tableexport;

namespace {

using TableHTMLOut = TableExportTest;
using TableTextOut = TableExportTest;
using TableMarkdownOut = TableExportTest;
using TableRTFOut = TableExportTest;

// A new 2 x 2 table with its top two cells merged, default properties and empty cells.
TRVTableItemInfo* MergedTop(TableExportTest& F, TRVTableItemInfo* T) {
    (void)F;
    T->MergeCells(0, 0, 2, 1, false, false);
    return T;
}

TEST_F(TableHTMLOut, DefaultMergedTableInTheCSSFlavour) {
    TRVTableItemInfo* t = MergedTop(*this, AddTable(2, 2));
    TRVHTMLSavingData sd;
    EXPECT_EQ(Html(t, sd),
        "<table style=\"border-width: 0px; background-color: #ffffff; border-spacing: 2px;\">\r\n"
        " <tr style=\"vertical-align: top;\">\r\n"
        "  <td colspan=\"2\" style=\"padding: 1px;\">\r\n"
        "   <br>\r\n"
        "  </td>\r\n"
        " </tr>\r\n"
        " <tr style=\"vertical-align: top;\">\r\n"
        "  <td style=\"padding: 1px;\">\r\n"
        "   <br>\r\n"
        "  </td>\r\n"
        "  <td style=\"padding: 1px;\">\r\n"
        "   <br>\r\n"
        "  </td>\r\n"
        " </tr>\r\n"
        "</table>\r\n");
    EXPECT_EQ(sd.Level, 0);
    EXPECT_EQ(sd.Indent, "");
}

TEST_F(TableHTMLOut, DefaultMergedTableInTheSimplifiedFlavour) {
    TRVTableItemInfo* t = MergedTop(*this, AddTable(2, 2));
    TRVHTMLSavingData sd;
    sd.HTMLSavingType = rvhtmlstSimplified;
    sd.HTMLVersion = rvhtmlvXHTML;
    EXPECT_EQ(Html(t, sd),
        "<table cellpadding=\"1\" cellspacing=\"2\" bgcolor=\"#ffffff\">\r\n"
        " <tr valign=\"top\">\r\n"
        "  <td colspan=\"2\">\r\n"
        "   <br />\r\n"
        "  </td>\r\n"
        " </tr>\r\n"
        " <tr valign=\"top\">\r\n"
        "  <td>\r\n"
        "   <br />\r\n"
        "  </td>\r\n"
        "  <td>\r\n"
        "   <br />\r\n"
        "  </td>\r\n"
        " </tr>\r\n"
        "</table>\r\n");
}

// The start tags of the table and its cells for properties away from the defaults, in both
// flavours.
TEST_F(TableHTMLOut, PropertiesOfTableAndCells) {
    TRVTableItemInfo* t = AddTable(3, 3);
    t->MergeCells(0, 1, 1, 2, false, false);  // down
    t->SetBestWidth(-50);
    t->SetBorderWidth(2);
    t->SetBorderStyle(rvtbColor);
    t->SetColor(rvtcBorderColor, 0xFF102030u);
    t->SetCellBorderWidth(1);
    t->SetCellBorderStyle(rvtbColor);
    t->SetColor(rvtcCellBorderColor, 0xFF405060u);
    t->Cells(0, 0)->SetColor(0xFFFF0000u);
    t->Cells(0, 0)->SetBestWidth(40);
    t->Cells(0, 0)->SetVAlign(rvcMiddle);
    t->Cells(1, 0)->SetBorderColor(0xFF00FF00u);
    t->Rows()->Get(2)->SetVAlign(rvcBottom);

    TRVHTMLSavingData css;
    const std::string a = Html(t, css);
    EXPECT_NE(a.find("<table width=\"50%\" style=\"border-color: #102030; border-style: solid; border-width: 2px; "
                     "background-color: #ffffff; border-spacing: 2px;\">"),
        std::string::npos) << a;
    EXPECT_NE(a.find("  <td style=\"border-width : 1px; border-color: #405060; border-style: solid; padding: 1px; "
                     "background-color: #ff0000; vertical-align: middle; width: 40px;\">"),
        std::string::npos) << a;
    EXPECT_NE(a.find("  <td rowspan=\"2\" style=\"border-width : 1px; border-color: #405060;"), std::string::npos) << a;
    EXPECT_NE(a.find("  <td style=\"border-width : 1px; border-color: #00ff00; border-style: solid;"), std::string::npos)
        << a;
    EXPECT_NE(a.find(" <tr style=\"vertical-align: bottom;\">"), std::string::npos) << a;
    // The covered position writes nothing.
    EXPECT_EQ(CountOf(a, "<td"), 8u);

    TRVHTMLSavingData simple;
    simple.HTMLSavingType = rvhtmlstSimplified;
    const std::string b = Html(t, simple);
    EXPECT_NE(b.find("<table width=\"50%\" border=\"2\" bordercolor=\"#102030\" cellpadding=\"1\" cellspacing=\"2\" "
                     "bgcolor=\"#ffffff\">"),
        std::string::npos) << b;
    EXPECT_NE(b.find("  <td width=\"40\" bordercolor=\"#405060\" valign=\"middle\" bgcolor=\"#ff0000\">"),
        std::string::npos) << b;
    EXPECT_NE(b.find("  <td bordercolor=\"#00ff00\">"), std::string::npos) << b;
    EXPECT_NE(b.find(" <tr valign=\"bottom\">"), std::string::npos) << b;
    EXPECT_EQ(b.find("style="), std::string::npos) << b;
}

// Cells write their paragraphs with the document's writer, one level deeper; a table in a cell
// becomes a nested table element.
TEST_F(TableHTMLOut, CellContentAndNestedTable) {
    TRVTableItemInfo* t = AddTable(1, 2);
    SetCell(t, 0, 0, u"bold words", tsBold);
    TRVTableCellData* host = t->Cells(0, 1);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 1, 2);
    SetCell(inner, 0, 0, u"x");
    SetCell(inner, 0, 1, u"y");
    host->AddItem(u"", inner);
    for (TRVHTMLSavingType kind : {rvhtmlstNormal, rvhtmlstSimplified}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TRVHTMLSavingData sd;
        sd.HTMLSavingType = kind;
        const std::string s = Html(t, sd);
        EXPECT_EQ(CountOf(s, "<table"), 2u) << s;
        EXPECT_EQ(CountOf(s, "</table>"), 2u) << s;
        EXPECT_NE(s.find("bold words"), std::string::npos) << s;
        EXPECT_NE(s.find(kind == rvhtmlstNormal ? "<span" : "<b>bold words</b>"), std::string::npos) << s;
        // The nested table starts three indentation steps in (table, row, cell).
        EXPECT_NE(s.find("\r\n   <table"), std::string::npos) << s;
        EXPECT_NE(s.find(">x<"), std::string::npos) << s;
        EXPECT_EQ(sd.Level, 0);
    }
}

// A document with a table saved by the writers: the table is not put inside a paragraph
// element, and the XHTML output is well-formed.
TEST_F(TableHTMLOut, DocumentWithATable) {
    Doc.AddNLW(u"before", 0, 0);
    TRVTableItemInfo* t = Lettered(2, 2);
    (void)t;
    Doc.AddNLW(u"after", 0, 0);
    TRVHTMLSavingData sd;
    sd.HTMLVersion = rvhtmlvXHTML;
    TRVMemoryStream ms;
    ASSERT_TRUE(Doc.SaveHTMLToStreamEx(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr));
    const std::string s = Bytes(ms);
    EXPECT_EQ(s.find("<p><table"), std::string::npos) << s;
    EXPECT_EQ(s.find("<p>\r\n<table"), std::string::npos) << s;
    EXPECT_LT(s.find("before"), s.find("<table"));
    EXPECT_LT(s.find("</table>"), s.find("after"));
    EXPECT_EQ(CountOf(s, "<td"), 4u);
}

// Picture locations cannot leave background="..." or url('...'): the characters that would end
// them are percent-encoded (back-slashes became slashes before).
TEST_F(TableHTMLOut, BackgroundLocationsAreEscaped) {
    TRVTableItemInfo* t = AddTable(1, 1);
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(3, 2, true, 0xFF00FF00u);
    t->SetBackgroundImage(pic.get());
    t->BackgroundProperties()->SetVisible(true);
    t->Cells(0, 0)->SetBackgroundImage(pic.get());
    t->Cells(0, 0)->BackgroundProperties()->SetVisible(true);
    std::vector<Integer> asked;
    Doc.RootEvents.OnHTMLSaveImage = [&](TCustomRVData*, Integer ItemNo, const String&, TRVColor,
                                         TRVUnicodeString& Location, bool& DoDefault) {
        asked.push_back(ItemNo);
        Location = u"a\"b'c<d&e)f(g\\h.png";
        DoDefault = false;
    };
    const std::string escaped = "a%22b%27c%3cd%26e%29f%28g/h.png";
    TRVHTMLSavingData css;
    const std::string a = Html(t, css);
    EXPECT_EQ(CountOf(a, "url('" + escaped + "')"), 2u) << a;
    TRVHTMLSavingData simple;
    simple.HTMLSavingType = rvhtmlstSimplified;
    const std::string b = Html(t, simple);
    EXPECT_EQ(CountOf(b, " background=\"" + escaped + "\""), 2u) << b;
    // The table is asked with its item number, a cell with -1.
    EXPECT_EQ(asked, (std::vector<Integer>{0, -1, 0, -1}));
    Doc.RootEvents.OnHTMLSaveImage = nullptr;
}

// ---------------------------------------------------------------- plain text

TEST_F(TableTextOut, CellsWithSeparators) {
    struct Case {
        const char* Name;
        Integer Rows, Cols;
        bool MergeTop;
        const char16_t* ColSep;
        const char16_t* RowSep;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"defaults", 2, 2, false, u"\r\n", u"\r\n", "A\r\nB\r\nC\r\nD"},
        {"own separators", 2, 3, false, u"\t", u"\r\n", "A\tB\tC\r\nD\tE\tF"},
        // The covered position still gets its column separator (the merged cell took B).
        {"merged", 2, 2, true, u"|", u"/", "A\r\nB|/C|D"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TRVTableItemInfo* t = Lettered(k.Rows, k.Cols);
        if (k.MergeTop) t->MergeCells(0, 0, 2, 1, false, false);
        t->SetTextColSeparator(k.ColSep);
        t->SetTextRowSeparator(k.RowSep);
        EXPECT_EQ(Text(t), k.Expected);
    }
}

// A cell of two paragraphs and a nested table: the cell's own text writer separates them.
TEST_F(TableTextOut, CellParagraphsAndNestedTable) {
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVTableCellData* a = t->Cells(0, 0);
    a->Clear();
    a->AddNLW(u"one", 0, 0);
    a->AddNLW(u"two", tsBold, 0);
    TRVTableCellData* host = t->Cells(0, 1);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 1, 2);
    SetCell(inner, 0, 0, u"x");
    SetCell(inner, 0, 1, u"y");
    inner->SetTextColSeparator(u";");
    host->AddItem(u"", inner);
    t->SetTextColSeparator(u" | ");
    EXPECT_EQ(Text(t), "one\r\ntwo | x;y");
}

// A selection over two cells writes those cells, each row ended by the row separator.
TEST_F(TableTextOut, SelectedCells) {
    TRVTableItemInfo* t = Lettered(3, 3);
    t->SetTextColSeparator(u"\t");
    struct Case {
        const char* Name;
        Integer Row, Col, RowOffs, ColOffs;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"two in a row", 1, 1, 0, 1, "E\tF\r\n"},
        {"two in a column", 0, 2, 1, 0, "C\r\nF\r\n"},
        {"a block", 1, 0, 1, 1, "D\tE\r\nG\tH\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        t->FSelStartRow = k.Row;
        t->FSelStartCol = k.Col;
        t->FSelRowOffs = k.RowOffs;
        t->FSelColOffs = k.ColOffs;
        t->State().Include(rvtsSelExists);
        TRVMemoryStream ms;
        TRVTextSavingData sd;
        t->SaveTextSelectionW(&ms, &Doc, &sd);
        EXPECT_EQ(Utf16Bytes(ms), k.Expected);
    }
    t->State().Exclude(rvtsSelExists);
}

// ---------------------------------------------------------------- Markdown

TEST_F(TableMarkdownOut, ThreeForms) {
    TRVTableItemInfo* t = Lettered(2, 2);
    struct Case {
        const char* Name;
        bool Tables;
        TRVMarkdownTableSyntax Syntax;
        Integer HeadingRows;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"pipe", true, rvmdtsStandard, 0, "| A | B |\r\n| --- | --- |\r\n| C | D |\r\n"},
        {"atlassian, one heading row", true, rvmdtsAtlassian, 1, "|| A || B ||\r\n| C | D |\r\n"},
        {"atlassian, no heading row", true, rvmdtsAtlassian, 0, "| A | B |\r\n| C | D |\r\n"},
        {"no table extension", false, rvmdtsStandard, 0, "A\r\nB\r\nC\r\nD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TRVMarkdownSavingData sd;
        if (!k.Tables) sd.Extensions.Exclude(rvmdeTables);
        sd.TableSyntax = k.Syntax;
        t->SetHeadingRowCount(k.HeadingRows);
        const std::string s = Markdown(t, sd);
        // The plain form is the cells' own Markdown; compare without their paragraph ends.
        if (!k.Tables) {
            std::string folded;
            for (size_t i = 0; i < s.size(); ++i) {
                if (s.compare(i, 4, "\r\n\r\n") == 0) {
                    folded += "\r\n";
                    i += 3;
                    continue;
                }
                folded += s[i];
            }
            while (folded.size() >= 2 && folded.compare(folded.size() - 2, 2, "\r\n") == 0) folded.resize(folded.size() - 2);
            EXPECT_EQ(folded, k.Expected) << s;
        } else {
            EXPECT_EQ(s, k.Expected);
        }
        EXPECT_EQ(sd.Level, 0);
        EXPECT_FALSE(sd.SingleLine);
    }
}

TEST_F(TableMarkdownOut, AlignmentMarkersAndMergedCells) {
    struct Case {
        const char* Name;
        Integer TopPara, BottomPara;
        std::string Marker;
    };
    const std::vector<Case> cases = {
        {"left", psLeft, psLeft, "---"},
        {"right, right", psRight, psRight, "---:"},
        {"right above centre", psRight, psCenter, ":---:"},
        {"centre above left", psCenter, psLeft, "---"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TRVTableItemInfo* t = AddTable(2, 2);
        SetCell(t, 0, 0, u"a", tsPlain, k.TopPara);
        SetCell(t, 1, 0, u"b", tsPlain, k.BottomPara);
        SetCell(t, 0, 1, u"c");
        SetCell(t, 1, 1, u"d");
        TRVMarkdownSavingData sd;
        EXPECT_EQ(Markdown(t, sd), "| a | c |\r\n| " + k.Marker + " | --- |\r\n| b | d |\r\n");
    }
    // A merged cell is followed by an empty cell for the covered position; emphasis and a bar
    // inside a cell stay inside it.
    TRVTableItemInfo* t = AddTable(2, 2);
    t->MergeCells(0, 0, 2, 1, false, false);
    SetCell(t, 0, 0, u"wide", tsBold);
    SetCell(t, 1, 0, u"x|y");
    SetCell(t, 1, 1, u"z");
    TRVMarkdownSavingData sd;
    EXPECT_EQ(Markdown(t, sd), "| **wide** |  |\r\n| --- | --- |\r\n| x\\|y | z |\r\n");
}

TEST_F(TableMarkdownOut, SelectedCellsAsATable) {
    TRVTableItemInfo* t = Lettered(3, 3);
    t->FSelStartRow = 1;
    t->FSelStartCol = 1;
    t->FSelRowOffs = 0;
    t->FSelColOffs = 1;
    t->State().Include(rvtsSelExists);
    TRVMarkdownSavingData sd;
    TRVUnicodeString s = t->SelectionAsMarkdown(&sd);
    for (Char& c : s)
        if (c == u'\x0001') c = u' ';
    EXPECT_EQ(Utf8(s), "| E | F |\r\n| --- | --- |\r\n");
    t->State().Exclude(rvtsSelExists);
    EXPECT_TRUE(t->SelectionAsMarkdown(&sd).empty());
}

// Notes in cells are written as footnotes like notes of the body: the mark in the cell, the
// definition after the document, numbered in order with the body's notes; and after the table
// of selected cells, when only cells are selected (as a copy takes them).
TEST_F(TableMarkdownOut, NotesInCellsAsFootnotes) {
    struct TNotes {  // the note items, registered here only when nothing else did
        bool Own = !std::unique_ptr<TCustomRVItemInfo>(RVCreateItem(rvsFootnote, nullptr));
        TNotes() { if (Own) fmxRVNoteInitialization(); }
        ~TNotes() { if (Own) fmxRVNoteFinalization(); }
    } notes;
    auto addNote = [](TCustomRVData* Data, const TRVUnicodeString& Text) {
        auto* note = new TRVFootnoteItemInfo(Data);
        note->Document()->AddNLW(Text, 0, 0, TRVTag(), false);
        note->ParaNo = -1;
        Data->AddItem(u"", note);
    };
    Doc.AddNLW(u"Body", 0, 0);
    addNote(&Doc, u"Body note.");
    TRVTableItemInfo* t = Lettered(2, 2);
    addNote(t->Cells(0, 1)->GetRVData(), u"Note of B.");
    addNote(t->Cells(1, 1)->GetRVData(), u"Note of D.");
    auto save = [&](bool SelectionOnly) {
        TRVMemoryStream m;
        EXPECT_TRUE(Doc.SaveMarkdownToStream(&m, u"", 65001, SelectionOnly));
        return Bytes(m);
    };
    EXPECT_EQ(save(false),
        "Body[^1]\r\n\r\n| A | B[^2] |\r\n| --- | --- |\r\n| C | D[^3] |\r\n\r\n\r\n"
        "[^1]: Body note.\r\n\r\n[^2]: Note of B.\r\n\r\n[^3]: Note of D.\r\n");
    t->FSelStartRow = 1;
    t->FSelStartCol = 0;
    t->FSelRowOffs = 0;
    t->FSelColOffs = 1;
    t->State().Include(rvtsSelExists);
    Doc.SetPartialSelectedItem(t);
    EXPECT_EQ(save(true), "| C | D[^1] |\r\n| --- | --- |\r\n\r\n[^1]: Note of D.\r\n");
    t->State().Exclude(rvtsSelExists);
    Doc.SetPartialSelectedItem(nullptr);
}

// A table written as Markdown and read back by the Markdown loader: the same grid, texts,
// emphasis, column alignment and heading row.
TEST_F(TableMarkdownOut, RoundTripThroughTheLoader) {
    TRVTableItemInfo* t = AddTable(3, 2);
    SetCell(t, 0, 0, u"name", tsBold);
    SetCell(t, 0, 1, u"count", tsBold, psRight);
    SetCell(t, 1, 0, u"apples");
    SetCell(t, 1, 1, u"12", tsPlain, psRight);
    SetCell(t, 2, 0, u"pears and plums");
    SetCell(t, 2, 1, u"7", tsBold, psRight);
    auto cells = [](TRVTableItemInfo* T) {
        std::string r = std::to_string(T->RowCount()) + "x" + std::to_string(T->ColCount());
        TRVStyle* style = T->GetRVStyle();
        for (Integer row = 0; row < T->RowCount(); ++row)
            for (Integer col = 0; col < T->ColCount(); ++col) {
                TRVTableCellData* cell = T->Cells(row, col);
                r += " |";
                for (Integer i = 0; i < cell->ItemCount(); ++i) {
                    r += " " + Utf8(cell->GetItemTextW(i));
                    if (style->TextStyles()->GetItem(cell->GetItem(i)->StyleNo)->Style().Contains(fmx::fsBold)) r += "*";
                    if (style->ParaStyles()->GetItem(cell->GetItem(i)->ParaNo)->Alignment() == rvaRight) r += ">";
                }
            }
        return r;
    };
    // The loader takes the formatting of strong text and header cells from the default load
    // properties.
    const bool hadDefaults = RVGlobalDefaultLoadProperties() != nullptr;
    if (!hadDefaults) fmxRVDefReadPropsInitialization();
    struct TDefaults {
        bool Had;
        ~TDefaults() {
            if (!Had) fmxRVDefReadPropsFinalization();
        }
    } defaults{hadDefaults};
    TRVMemoryStream md;
    ASSERT_TRUE(Doc.SaveMarkdownToStream(&md, u"", 65001, false));
    md.SetPosition(0);
    rvtest::TRVTestRootData back(Doc.GetRVStyle());
    TRVMarkdownItemLoader loader(back.GetRootProperties()->MarkdownProperties());
    ASSERT_TRUE(loader.LoadFromStream(&md, &back, u"")) << Bytes(md);
    ASSERT_EQ(back.ItemCount(), 1) << Bytes(md);
    ASSERT_EQ(back.GetItemStyle(0), rvsTable);
    auto* read = static_cast<TRVTableItemInfo*>(back.GetItem(0));
    // The header row of a pipe table is bold and a heading row when read.
    EXPECT_EQ(cells(read), cells(t)) << Bytes(md);
    EXPECT_EQ(cells(t), "3x2 | name* | count*> | apples | 12> | pears and plums | 7*>");
    EXPECT_EQ(read->HeadingRowCount(), 1);
}

// ---------------------------------------------------------------- RTF

// Fragments of the row definition and the cells for the cases that change them.
TEST_F(TableRTFOut, RowDefinitionFragments) {
    struct Case {
        const char* Name;
        std::function<void(TRVTableItemInfo*)> Setup;
        std::vector<std::string> Present, Absent;
    };
    const std::vector<Case> cases = {
        {"percent widths",
            [](TRVTableItemInfo* t) {
                t->SetBestWidth(-50);
                t->Cells(0, 0)->SetBestWidth(-25);
            },
            {"\\trftsWidth2\\trwWidth2500", "\\clftsWidth2\\clwWidth1250\\rodovudacbw-25\\rodovudacbh0",
                "\\rodovudatbw-50"},
            {}},
        {"rows that split", [](TRVTableItemInfo*) {}, {"\\lastrow"}, {"\\trkeep"}},
        {"rows kept together",
            [](TRVTableItemInfo* t) { t->SetPrintOptions(TRVTablePrintOptions{rvtoHalftoneBorders}); },
            {"\\trkeep\\trkeepfollow"}, {}},
        {"merged down",
            [](TRVTableItemInfo* t) { t->MergeCells(0, 1, 1, 2, false, false); },
            {"\\clvmgf", "\\clvmrg", "{\\cell}"}, {}},
        {"heading row and height",
            [](TRVTableItemInfo* t) {
                t->SetHeadingRowCount(1);
                t->Cells(0, 0)->SetBestHeight(30);
                t->Cells(0, 0)->SetIgnoreContentHeight(true);
                t->Cells(0, 1)->SetBestHeight(30);
                t->Cells(0, 1)->SetIgnoreContentHeight(true);
            },
            {"\\trhdr", "\\trrh-450"}, {}},
        {"colours and cell borders",
            [](TRVTableItemInfo* t) {
                t->SetCellBorderWidth(1);
                t->SetCellBorderStyle(rvtbColor);
                t->Cells(1, 1)->SetColor(0xFF00FF00u);
                t->Cells(1, 1)->SetVAlign(rvcBottom);
            },
            {"\\clbrdrl\\brdrs\\brdrw15\\brdrcf", "\\clcbpat", "\\clvertalb", "\\trcbpat"}, {}},
        {"hidden", [](TRVTableItemInfo* t) { t->Hidden = true; }, {"{\\v\\pard\\intbl"}, {}},
        // A right-to-left table (its item's paragraph is right to left): both words of such a
        // row, the indent from the right edge, the cell edges from there.
        {"right to left, indented from the right",
            [](TRVTableItemInfo* t) {
                TRVStyle* st = t->GetRVStyle();
                TParaInfo* p = st->ParaStyles()->Add();
                p->SetBiDiMode(rvbdRightToLeft);
                p->SetLeftIndent(10);
                p->SetRightIndent(20);
                t->ParaNo = st->ParaStyles()->Count() - 1;
            },
            {"\\taprtl\\rtlrow\\trleft300"}, {"\\trleft150"}},
        {"left to right", [](TRVTableItemInfo*) {}, {"\\trleft0"}, {"\\taprtl", "\\rtlrow"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Doc.Clear();
        TRVTableItemInfo* t = Lettered(2, 2);
        k.Setup(t);
        const std::string s = DocRTF();
        for (const std::string& p : k.Present) EXPECT_NE(s.find(p), std::string::npos) << p << "\n" << s;
        for (const std::string& p : k.Absent) EXPECT_EQ(s.find(p), std::string::npos) << p << "\n" << s;
        // Every row: its group, its definition before its cells and again before \row.
        EXPECT_EQ(CountOf(s, "\\trowd"), 4u) << s;
        EXPECT_EQ(CountOf(s, "\\row}"), 2u) << s;
        EXPECT_EQ(CountOf(s, "\\lastrow"), 2u) << s;
    }
}

// The table's word for its gap from paddings, borders and spacing, in a style sheet in twips:
// 5 twips halve to 2.
TEST_F(TableRTFOut, GapIsHalvedWithTiesToEven) {
    Doc.GetRVStyle()->SetUnits(rvstuTwips);
    TRVTableItemInfo* t = Lettered(1, 1);
    t->SetCellHPadding(1);
    t->SetCellBorderWidth(1);
    t->SetCellHSpacing(1);
    const std::string s = TableRTF(t);
    EXPECT_NE(s.find("\\trowd\\trgaph2\\trleft0"), std::string::npos) << s;
    EXPECT_NE(s.find("\\rodovudatbwtw0"), std::string::npos) << s;
    EXPECT_NE(s.find("\\rodovudacbwtw0\\rodovudacbhtw0"), std::string::npos) << s;
    t->SetCellHSpacing(3);  // 2 + 2 + 3 = 7 twips: 3.5 goes to 4
    EXPECT_NE(TableRTF(t).find("\\trowd\\trgaph4"), std::string::npos);
}

// A table in a cell: its rows carry \itap2, its cells end with \nestcell and its row
// definition stands in \nesttableprops; the outer table uses \cell, \row and \lastrow.
TEST_F(TableRTFOut, NestedTable) {
    TRVTableItemInfo* t = AddTable(1, 2);
    SetCell(t, 0, 0, u"outer");
    TRVTableCellData* host = t->Cells(0, 1);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 1);
    SetCell(inner, 0, 0, u"in1");
    SetCell(inner, 1, 0, u"in2");
    host->AddItem(u"", inner);
    const std::string s = DocRTF();
    EXPECT_EQ(CountOf(s, "\\itap2"), 4u) << s;  // two rows, and the paragraph of each cell
    EXPECT_EQ(CountOf(s, "\\nestcell}"), 2u) << s;
    EXPECT_EQ(CountOf(s, "{\\*\\nesttableprops\\trowd"), 2u) << s;
    EXPECT_EQ(CountOf(s, "\\nestrow}"), 2u) << s;
    EXPECT_EQ(CountOf(s, "\\lastrow"), 2u) << s;  // the outer table's one row, twice
    EXPECT_EQ(CountOf(s, "\\cell}"), 2u) << s;
    EXPECT_EQ(CountOf(s, "\\row}"), 1u) << s;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == '{') ++depth;
        if (s[i] == '}') --depth;
        ASSERT_GE(depth, 0) << i;
    }
    EXPECT_EQ(depth, 0);
}

// The paragraph after a table follows the table's last row with no empty paragraph between
// them; two tables in a row keep one paragraph between them.
TEST_F(TableRTFOut, ParagraphsAroundTables) {
    Doc.AddNLW(u"before", 0, 0);
    Lettered(1, 1);
    Doc.AddNLW(u"after", 0, 0);
    std::string s = DocRTF();
    const size_t end = s.rfind("\\row}");
    ASSERT_NE(end, std::string::npos) << s;
    EXPECT_EQ(s.substr(end, s.find("after", end) - end).find("\\par "), std::string::npos) << s;
    EXPECT_NE(s.find("\\row}"), std::string::npos) << s;
    Doc.Clear();
    Lettered(1, 1);
    Lettered(1, 1);
    s = DocRTF();
    const size_t first = s.find("\\row}");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(s.substr(first, s.find("\\trowd", first) - first).find("\\par "), std::string::npos) << s;
}

// A table that wrote rows tells the holding document that its paragraph is ended; one without
// rows or columns writes nothing and says nothing. The writer clears the flag after each item.
TEST_F(TableRTFOut, TheSkipParagraphFlagFollowsTheRowsWritten) {
    struct Case {
        Integer Rows, Cols;
        bool Flag;
    } cases[] = {{2, 2, true}, {1, 1, true}, {0, 2, false}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rows) + "x" + std::to_string(c.Cols));
        Doc.Clear();
        TRVTableItemInfo* t = AddTable(c.Rows, c.Cols);
        Doc.State.Exclude(rvstRTFSkipPar);
        const std::string rows = TableRTF(t);
        EXPECT_EQ(Doc.State.Contains(rvstRTFSkipPar), c.Flag) << rows;
        EXPECT_EQ(rows.empty(), !c.Flag);
        Doc.State.Exclude(rvstRTFSkipPar);
        DocRTF();
        EXPECT_FALSE(Doc.State.Contains(rvstRTFSkipPar));
    }
}

// Colours of the table reach the colour table before the header is written.
TEST_F(TableRTFOut, ColoursInTheColourTable) {
    TRVTableItemInfo* t = Lettered(1, 2);
    t->SetColor(rvtcColor, 0xFF123456u);
    t->Cells(0, 1)->SetColor(0xFF654321u);
    const std::string s = DocRTF();
    const std::string table = s.substr(0, s.find('}', s.find("{\\colortbl")));
    EXPECT_NE(table.find("\\red18\\green52\\blue86;"), std::string::npos) << table;
    EXPECT_NE(table.find("\\red101\\green67\\blue33;"), std::string::npos) << table;
    EXPECT_NE(s.find("\\trcbpat"), std::string::npos);
    EXPECT_NE(s.find("\\clcbpat"), std::string::npos);
}

}  // namespace
