// Tables printed across pages: the parts a table is cut into (rows, cut lines, heading rows,
// page breaks, cells taller than a page, fixed heights, footnotes in cells, nested tables), taking
// pages back, the page queries for items in cells and the drawing of the parts.
//
// The fixture prints at 96 dpi with lines 16 high (PrintCompUtil.h): a page has 971.82 pixels of
// room (1123 less two margins of 75.59). With the default table lengths (cell padding 1, cell
// spacing 2, border spacing 2, no borders) a row of one line takes 20 pixels, row r starts at
// 2 + 20 r, and a part ends before a row whose bottom reaches 970.82 (the room less 1).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PrintCompUtil.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSidenote.h"
#include "tables/fmxRVTable.h"

namespace printcomptest {
namespace {

class TablePrintTest : public PrintCompTest {
protected:
    using LinesOf = std::function<Integer(Integer Row, Integer Col)>;

    // A table whose cell (r, c) holds Lines(r, c) paragraphs "r<r>c<c>" (one line each).
    TRVTableItemInfo* AddTable(Integer Rows, Integer Cols, const LinesOf& Lines = {}) {
        TRVTableItemInfo* t = RVCreateTableItem(Doc(), Rows, Cols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) Fill(t->Cells(r, c), r, c, Lines ? Lines(r, c) : 1);
        Doc()->AddItem(u"", t);
        return t;
    }
    static void Fill(TRVTableCellData* Cell, Integer Row, Integer Col, Integer Lines) {
        Cell->Clear();
        const TRVUnicodeString text = u"r" + RVIntToStr(Row) + u"c" + RVIntToStr(Col);
        for (Integer k = 0; k < Lines; ++k) Cell->AddNLW(text, 0, 0);
    }
    static TRVUnicodeString RVIntToStr(Integer V) {
        std::string s = std::to_string(V);
        return TRVUnicodeString(s.begin(), s.end());
    }
    // The printing draw item of the Index-th table of the printed document.
    TRVTablePrintInfo* Info(Integer Index = 0) {
        TPrintableRVData* d = P->Data();
        for (Integer i = 0; i < d->DrawItems->Count(); ++i)
            if (auto* info = dynamic_cast<TRVTablePrintInfo*>(d->DrawItems->Get(i)))
                if (Index-- == 0) return info;
        return nullptr;
    }
    // One line per part: "rows <first>-<last slot row> h=<Height>[ head=<FHeadingHeight>]
    // [ top=<cut line>][ bottom=<cut line>][ goes on]".
    static std::string Parts(TRVTablePrintInfo* Info) {
        if (!Info) return "no table\n";
        if (Info->PartsList.empty()) return "whole h=" + Num(Info->Height) + "\n";
        std::string s;
        auto line = [](const std::vector<Integer>& v) {
            std::string r;
            for (Integer x : v) r += (r.empty() ? "" : ",") + std::to_string(x);
            return r;
        };
        for (Integer i = 0; i < Info->PartCount(); ++i) {
            TRVTablePrintPart* p = Info->Part(i);
            if (p->IsPlaceholder()) {
                s += "placeholder\n";
                continue;
            }
            s += "rows " + std::to_string(p->FRowIndices.front()) + "-" +
                 std::to_string(p->FRowIndices[p->FRowIndices.size() - 2]) + " h=" + Num(p->Height);
            if (p->FHeadingHeight > 0) s += " head=" + Num(p->FHeadingHeight);
            if (p->FTableTopCutLine) s += " top=" + line(*p->FTableTopCutLine);
            if (p->FTableBottomCutLine) s += " bottom=" + line(*p->FTableBottomCutLine);
            if (!p->FRowFinished) s += " goes on";
            s += "\n";
        }
        return s;
    }
    static std::string Num(TRVCoord V) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(V));
        return buf;
    }
    // The texts drawn on page PageNo, blank-separated, in drawing order.
    std::string Texts(Integer PageNo) {
        const std::string log = Draw(PageNo);
        std::string out;
        size_t pos = 0;
        while ((pos = log.find('"', pos)) != std::string::npos) {
            const size_t end = log.find('"', pos + 1);
            if (end == std::string::npos) break;
            out += (out.empty() ? "" : " ") + log.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        }
        return out;
    }
    // Whether the page's texts hold Text.
    bool Shows(Integer PageNo, const std::string& Text) {
        const std::string t = " " + Texts(PageNo) + " ";
        return t.find(" " + Text + " ") != std::string::npos;
    }
};

// ---------------------------------------------------------------- splitting by rows

// ---------------------------------------------------------------- printed row heights

// A cell spanning rows that needs more room than its rows give (six lines, 96, where its rows
// give 16 each plus the gaps of 4 between them) grows the rows of its span that no cell starting
// in them ends in (never its first row), in proportion to their heights; when there is none, all
// rows of its span.
TEST_F(TablePrintTest, SpanningCellGrowsTheFreeRowsOfItsSpan) {
    struct Case {
        const char* Name;
        Integer Rows;
        std::vector<std::array<Integer, 4>> Merges;  // row, col, column span, row span
        const char* Heights;
    };
    const Case cases[] = {
        // Every row has a cell of its own in column 1: no free row. 96 - (48 + 8) = 40 over
        // three rows of 16.
        {"no free row", 3, {{0, 0, 1, 3}}, "29.3333 29.3333 29.3333"},
        // Rows 1 and 2 hold no cell ending inside the span (column 1 from row 1 goes on to row
        // 3): they are free, 10 high each (empty rows); 96 - (16 + 20 + 8) = 52 split evenly.
        {"free rows", 4, {{0, 0, 1, 3}, {1, 1, 1, 3}}, "16 36 36 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc()->Clear();
        TRVTableItemInfo* t = AddTable(c.Rows, 2);
        for (const auto& m : c.Merges) t->MergeCells(m[0], m[1], m[2], m[3], true, false);
        Fill(t->Cells(0, 0), 0, 0, 6);
        for (const auto& m : c.Merges)
            if (m[0] != 0) Fill(t->Cells(m[0], m[1]), m[0], m[1], 1);
        Format();
        ASSERT_NE(Info(), nullptr);
        std::string heights;
        for (Integer r = 0; r < c.Rows; ++r)
            heights += (r ? " " : "") + Num(Info()->Fmt->RowHeights[r]);
        EXPECT_EQ(heights, c.Heights);
    }
}

// A printed cell whose content measures nothing while its first item is text (here an empty
// paragraph in hidden text, which printing leaves out; an empty row would be 10 high) is as high
// as a cell holding one space in the same font and paragraph, with the paragraph's spacing
// before and after.
TEST_F(TablePrintTest, EmptyCellIsAsHighAsASpace) {
    while (Style->TextStyles()->Count() < 2) Style->TextStyles()->Add();
    TFontInfo* hidden = Style->TextStyles()->GetItem(1);
    hidden->SetOptions(hidden->Options() + TRVTextOptions{rvteoHidden});
    while (Style->ParaStyles()->Count() < 2) Style->ParaStyles()->Add();
    Style->ParaStyles()->GetItem(1)->SetSpaceBefore(3);
    Style->ParaStyles()->GetItem(1)->SetSpaceAfter(5);
    for (Integer para : {0, 1}) {
        SCOPED_TRACE(para);
        Doc()->Clear();
        TRVTableItemInfo* t = AddTable(2, 1);
        t->Cells(0, 0)->Clear();
        t->Cells(0, 0)->AddNLW(u"", 1, para);
        t->Cells(1, 0)->Clear();
        t->Cells(1, 0)->AddNLW(u" ", 0, para);
        Format();
        ASSERT_NE(Info(), nullptr);
        EXPECT_EQ(Num(Info()->Fmt->RowHeights[0]), Num(Info()->Fmt->RowHeights[1]));
        EXPECT_EQ(Num(Info()->Fmt->RowHeights[1]), para == 0 ? "16" : "24");
    }
}

TEST_F(TablePrintTest, TallTableSplitsBetweenRows) {
    AddTable(100, 2);
    AddLines(1);
    // 48 rows (ending at 962) fit a page; row 48 would end at 982.
    EXPECT_EQ(Format(), 3);
    EXPECT_EQ(Parts(Info()),
        "rows 0-47 h=962\n"
        "rows 48-95 h=962\n"
        "rows 96-99 h=82\n");
    // The table starts page 1, so every page starts with a part; the line after the table sits
    // under the last part (y2 = the table's bottom less that part).
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 part 1 y=0 y2=1040 h=962\n"
        "page 2: di 0 part 2 y=0 y2=1040 h=962\n"
        "page 3: di 0 part 3 y=0 y2=1920 h=98\n");
    // Every row is printed once, in order.
    EXPECT_TRUE(Shows(1, "r0c0"));
    EXPECT_TRUE(Shows(1, "r47c1"));
    EXPECT_FALSE(Shows(1, "r48c0"));
    EXPECT_TRUE(Shows(2, "r48c0"));
    EXPECT_TRUE(Shows(2, "r95c1"));
    EXPECT_FALSE(Shows(2, "r96c0"));
    EXPECT_FALSE(Shows(2, "r47c0"));
    EXPECT_TRUE(Shows(3, "r99c1"));
    EXPECT_TRUE(Shows(3, "h"));
}

// A right-to-left table (its item's paragraph is right to left) is printed mirrored on every
// page it is cut over: each row's cells from the right, column 0 rightmost.
TEST_F(TablePrintTest, ARightToLeftTablePrintsItsColumnsFromTheRight) {
    TRVTableItemInfo* t = AddTable(100, 3);
    TParaInfo* rtl = Style->ParaStyles()->Add();
    rtl->SetBiDiMode(rvbdRightToLeft);
    t->ParaNo = Style->ParaStyles()->Count() - 1;
    ASSERT_EQ(Format(), 3);
    // The texts of row Row drawn on page PageNo, from left to right.
    auto rowLeftToRight = [&](Integer PageNo, Integer Row) {
        std::vector<std::pair<float, std::string>> cells;
        std::istringstream log(Draw(PageNo));
        const std::string prefix = "r" + std::to_string(Row) + "c";
        for (std::string l; std::getline(log, l);) {
            const size_t q = l.find('"');
            if (l.rfind("TextOut", 0) != 0 || q == std::string::npos) continue;
            const std::string text = l.substr(q + 1, l.find('"', q + 1) - q - 1);
            if (text.rfind(prefix, 0) != 0) continue;
            const size_t at = l.find(' ') + 1;
            cells.emplace_back(std::stof(l.substr(at, l.find(',', at) - at)), text);
        }
        std::sort(cells.begin(), cells.end());
        std::string s;
        for (const auto& [x, text] : cells) s += (s.empty() ? "" : " ") + text;
        return s;
    };
    EXPECT_EQ(rowLeftToRight(1, 0), "r0c2 r0c1 r0c0");
    EXPECT_EQ(rowLeftToRight(2, 48), "r48c2 r48c1 r48c0");
    EXPECT_EQ(rowLeftToRight(3, 99), "r99c2 r99c1 r99c0");
}

TEST_F(TablePrintTest, WithoutRowsSplitTheTableIsNeverSplit) {
    TRVTableItemInfo* t = AddTable(100, 1);
    t->SetPrintOptions(TRVTablePrintOptions{});
    AddLines(1);
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(Parts(Info()), "whole h=2002\n");
    // Heading rows that are all the rows: no split either.
    P.reset();
    P = std::make_unique<TRVPrint>();
    P->VirtualPrinter.Active = true;
    P->VirtualPrinter.Canvas = ScratchCanvas.get();
    t->SetPrintOptions(TRVTablePrintOptions{rvtoRowsSplit});
    t->SetHeadingRowCount(100);
    Format();
    EXPECT_EQ(Parts(Info()), "whole h=2002\n");
}

TEST_F(TablePrintTest, PageBreakBeforeARowStartsAPart) {
    TRVTableItemInfo* t = AddTable(10, 1);
    t->SetPrintOptions(TRVTablePrintOptions{});  // a page break alone allows the split
    t->Rows()->Get(4)->SetPageBreakBefore(true);
    t->Rows()->Get(1)->SetPageBreakBefore(true);  // row 0 is the first body row: row 1 may break
    Format();
    EXPECT_EQ(Parts(Info()),
        "rows 0-0 h=22\n"
        "rows 1-3 h=62\n"
        "rows 4-9 h=122\n");
    // With a heading row, the first body row below it never breaks.
    t->SetHeadingRowCount(1);
    t->SetPrintOptions(TRVTablePrintOptions{rvtoRowsSplit});
    t->Rows()->Get(4)->SetPageBreakBefore(false);
    Format();
    EXPECT_EQ(Parts(Info()), "rows 1-9 h=202 head=20\n");
}

TEST_F(TablePrintTest, HeadingRowsOnEveryPart) {
    TRVTableItemInfo* t = AddTable(100, 2);
    t->SetHeadingRowCount(1);
    EXPECT_EQ(Format(), 3);
    // The heading row is on top of every part, the first one included.
    EXPECT_EQ(Parts(Info()),
        "rows 1-47 h=962 head=20\n"
        "rows 48-94 h=962 head=20\n"
        "rows 95-99 h=122 head=20\n");
    for (Integer pg = 1; pg <= 3; ++pg) EXPECT_TRUE(Shows(pg, "r0c1")) << pg;
    EXPECT_TRUE(Shows(2, "r48c0"));
    EXPECT_FALSE(Shows(2, "r47c0"));
    // Continuing tables: the first part shows no heading row, the later ones do.
    t->SetPrintOptions(TRVTablePrintOptions{rvtoRowsSplit, rvtoContinue});
    Format();
    EXPECT_EQ(Parts(Info()),
        "rows 1-48 h=962\n"
        "rows 49-95 h=962 head=20\n"
        "rows 96-99 h=102 head=20\n");
    EXPECT_FALSE(Shows(1, "r0c0"));
    EXPECT_TRUE(Shows(2, "r0c0"));
    EXPECT_TRUE(Shows(3, "r0c0"));
}

// ---------------------------------------------------------------- rows cut inside

TEST_F(TablePrintTest, CellTallerThanAPageContinuesOverParts) {
    // Row 1 column 0 holds 130 lines; its neighbour one line.
    AddTable(3, 2, [](Integer r, Integer c) { return r == 1 && c == 0 ? 130 : 1; });
    EXPECT_EQ(Format(), 3);
    // Page 1: row 0, then 59 of the lines (room 971.82 - 22 - 4); page 2: 60 lines; page 3:
    // the last 11 (176 + 4) and row 2. A part that goes on reaches the page bottom.
    EXPECT_EQ(Parts(Info()),
        "rows 0-1 h=971.819 goes on\n"
        "rows 1-1 h=971.819 top=2,0 goes on\n"
        "rows 1-2 h=202 top=3,0\n");
    // The long cell's lines go on page by page; the short neighbour prints once.
    EXPECT_TRUE(Shows(1, "r1c1"));
    EXPECT_FALSE(Shows(2, "r1c1"));
    EXPECT_TRUE(Shows(2, "r1c0"));
    EXPECT_TRUE(Shows(3, "r2c1"));
    // Draw 130 lines in all: count the cell's lines over the pages.
    Integer lines = 0;
    for (Integer pg = 1; pg <= 3; ++pg) {
        const std::string t = " " + Texts(pg) + " ";
        for (size_t pos = 0; (pos = t.find(" r1c0 ", pos)) != std::string::npos; ++pos) ++lines;
    }
    EXPECT_EQ(lines, 130);
    // A page starting inside cell content is a complex soft page break.
    EXPECT_FALSE(Info()->Part(0)->IsComplexSoftPageBreak(Info()));
    EXPECT_TRUE(Info()->Part(1)->IsComplexSoftPageBreak(Info()));
}

TEST_F(TablePrintTest, FixedHeightCellOnAnEmptyPageIsCutToTheRoom) {
    TRVTableItemInfo* t = AddTable(2, 1);
    t->Cells(0, 0)->SetBestHeight(2000);
    t->Cells(0, 0)->SetIgnoreContentHeight(true);
    EXPECT_EQ(Format(), 2);
    // The fixed cell is cut to the room of the empty page (965.82 - 3 + 4 from its top at 2) and
    // never breaks.
    EXPECT_EQ(Parts(Info()),
        "rows 0-0 h=968.819\n"
        "rows 1-1 h=22\n");
}

// ---------------------------------------------------------------- taking pages back

TEST_F(TablePrintTest, UnformatLastPageAndResetPagesGiveTheSameParts) {
    AddTable(3, 2, [](Integer r, Integer c) { return r == 1 && c == 0 ? 130 : 1; });
    Format();
    const std::string parts = Parts(Info());
    TRVTablePrintInfo* info = Info();
    TRVNoteListOwner list;
    TRVCoord released = 0;
    // The last part is taken back; the split makes it again from the state before it.
    info->PartsList.push_back(std::make_unique<TRVTablePrintPart>());  // the placeholder of a running split
    info->UnformatLastPage(list, released, true);
    EXPECT_EQ(info->PartCount(), 3);  // two parts and the placeholder
    TRVCoord maxHeight = 960;
    TRVScreenAndDevice sad = info->sad;
    EXPECT_FALSE(info->SplitAt(960, sad, true, list, maxHeight, true, false, 1));
    EXPECT_EQ(Parts(info), parts);
    info->ResetPages(list, released, true);
    EXPECT_TRUE(info->PartsList.empty());
    EXPECT_FALSE(list);
    // Formatting again after the reset gives the same parts.
    Format();
    EXPECT_EQ(Parts(Info()), parts);
}

// A cell's page that began with a table nested in it (the table moved on to start there, went
// on from the page before, or is placed whole as a line) and on which that table ended gives back,
// when taken back, the table's part on it with the notes its rows placed: the cell's page is
// measured again with other room (its row's notes), and notes kept from the first measure would
// print on this page for rows that the second measure sends on (and again where those rows are
// printed).
TEST_F(TablePrintTest, TakingBackACellPageGivesBackTheNotesOfTheTableEndingOnIt) {
    struct TCase {
        bool RowsSplit;
        // Page 2 made again in a room of 30: its notes and whether the cell is finished.
        Integer NotesAgain;
        bool FinishedAgain;
    };
    for (const TCase& c : {TCase{true, 1, false}, TCase{false, 2, true}}) {
        SCOPED_TRACE(c.RowsSplit ? "rows split" : "placed whole");
        // An empty source and a new print component for each case.
        P.reset();
        Src->Clear();
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        P->VirtualPrinter.Canvas = ScratchCanvas.get();
        TRVTableItemInfo* t = AddTable(1, 1);
        TCustomRVData* cell = t->Cells(0, 0);
        for (Integer k = 0; k < 4; ++k) cell->AddNLW(u"p", 0, 0);
        TRVTableItemInfo* inner = RVCreateTableItem(cell, 2, 1);
        if (!c.RowsSplit) inner->SetPrintOptions(TRVTablePrintOptions{});
        for (Integer r = 0; r < 2; ++r) {
            TRVTableCellData* in = inner->Cells(r, 0);
            in->Clear();
            in->AddNLW(u"in", 0, 0);
            auto* note = new TRVFootnoteItemInfo(in);
            note->Document()->AddNLW(u"n", 0, 0);
            in->AddItem(u"", note);
            in->GetItem(in->ItemCount() - 1)->SetSameAsPrev(true);
        }
        cell->AddItem(u"", inner);
        Format();
        TCellPtblRVData* P = Info()->GetPrintableCell(0, 0);
        ASSERT_NE(P, nullptr);
        TRVNoteListOwner list;
        TRVCoord released = 0;
        P->ResetPages(list, released, true, false);
        auto notes = [&] { return list ? list->Count() : 0; };
        // Page 1 holds the cell's five lines (16 each) and not the nested table's first row,
        // which starts page 2; there the table ends, its two rows placing their notes.
        TRVCoord room = 90;
        ASSERT_TRUE(P->FormatNextPage(room, list, true, 1));
        EXPECT_EQ(notes(), 0);
        EXPECT_FALSE(P->Finished());
        room = 500;
        ASSERT_TRUE(P->FormatNextPage(room, list, true, 1));
        EXPECT_TRUE(P->Finished());
        EXPECT_EQ(notes(), 2);
        // Taken back, page 2 gives back both notes and the nested table's part.
        P->UnformatLastPage(list, released, true);
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(P->CurPageNo, 1);
        // Made again in less room, page 2 holds the notes of the rows it places.
        room = 30;
        ASSERT_TRUE(P->FormatNextPage(room, list, true, 1));
        EXPECT_EQ(P->Finished(), c.FinishedAgain);
        EXPECT_EQ(notes(), c.NotesAgain);
        P->ResetPages(list, released, true, false);
        EXPECT_EQ(notes(), 0);
    }
}

// ---------------------------------------------------------------- footnotes and nesting

TEST_F(TablePrintTest, FootnoteInACellReservesRoomOnItsPage) {
    AddTable(60, 1);
    // A five-line footnote referenced from row 40.
    TRVTableItemInfo* t = static_cast<TRVTableItemInfo*>(Doc()->GetItem(0));
    TCustomRVData* cell = t->Cells(40, 0);
    auto* note = new TRVFootnoteItemInfo(cell);
    for (Integer k = 0; k < 5; ++k) note->Document()->AddNLW(u"n", 0, 0);
    note->SetSameAsPrev(true);
    cell->AddItem(u"", note);
    cell->GetItem(cell->ItemCount() - 1)->SetSameAsPrev(true);
    EXPECT_EQ(Format(), 2);
    // The note (80) and the band above it (8.27) take room from the first page: 44 rows fit
    // there instead of 48, and the page records the note.
    EXPECT_EQ(Parts(Info()),
        "rows 0-43 h=882\n"
        "rows 44-59 h=322\n");
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 part 1 y=0 y2=320 h=882 notes=1\n"
        "page 2: di 0 part 2 y=0 y2=880 h=322\n");
    // The note is drawn at the bottom of page 1 only.
    EXPECT_TRUE(Shows(1, "n"));
    EXPECT_FALSE(Shows(2, "n"));
}

TEST_F(TablePrintTest, NestedTableIsPrintedInItsCell) {
    TRVTableItemInfo* t = AddTable(2, 1);
    TCustomRVData* cell = t->Cells(1, 0);
    TRVTableItemInfo* inner = RVCreateTableItem(cell, 3, 2);
    for (Integer r = 0; r < 3; ++r)
        for (Integer c = 0; c < 2; ++c) {
            inner->Cells(r, c)->Clear();
            inner->Cells(r, c)->AddNLW(u"in", 0, 0);
        }
    cell->AddItem(u"", inner);
    EXPECT_EQ(Format(), 1);
    EXPECT_EQ(Texts(1), "r0c0 r1c0 in in in in in in");
}

// ---------------------------------------------------------------- queries and drawing

TEST_F(TablePrintTest, PageOfAnItemInACell) {
    TRVTableItemInfo* t = AddTable(100, 1);
    Format();
    auto pageOf = [&](Integer Row) {
        Integer page = 0, local = 0, count = 0;
        TCustomMultiPagePtblRVData* pt = nullptr;
        if (!P->Data()->GetPageNo(t->Cells(Row, 0), 0, 1, page, local, count, pt)) return -1;
        return page;
    };
    EXPECT_EQ(pageOf(0), 1);
    EXPECT_EQ(pageOf(47), 1);
    EXPECT_EQ(pageOf(48), 2);
    EXPECT_EQ(pageOf(95), 2);
    EXPECT_EQ(pageOf(96), 3);
    EXPECT_EQ(pageOf(99), 3);
}

TEST_F(TablePrintTest, ATableChangedAfterFormattingDrawsNoCells) {
    TRVTableItemInfo* t = AddTable(60, 2);
    Format();
    EXPECT_TRUE(Shows(2, "r48c0"));
    // A row more: the printed layout no longer fits the grid, the stale pages draw no cells.
    t->Rows()->Add(2);
    EXPECT_EQ(Texts(1), "");
    EXPECT_EQ(Texts(2), "");
    Format();
    EXPECT_TRUE(Shows(2, "r48c0"));
}

// The soft page breaks a viewer shows: a page starting at a row is a break before that row of
// the table; a page starting inside a cell's content is a break in that cell's document.
std::string Breaks(TCustomRVFormattedData* D) {
    TRVSoftPageBreakList* breaks = D->SoftPageBreaks();
    if (!breaks) return "none";
    std::string s;
    for (Integer k = 0; k < breaks->Count(); ++k)
        s += std::to_string(breaks->Info(k)->ItemNo) + ":" + std::to_string(breaks->Info(k)->Offset) + " row " +
             std::to_string(breaks->Info(k)->ExtraData) + "\n";
    return s;
}

TEST_F(TablePrintTest, SoftPageBreaksOfTheViewer) {
    AddTable(100, 1);
    Format();
    RVAssignSoftPageBreaks(Src.get(), P.get());
    EXPECT_EQ(Breaks(Src->RVData.get()), "0:0 row 48\n0:0 row 96\n");
}

TEST_F(TablePrintTest, SoftPageBreaksInsideACell) {
    TRVTableItemInfo* t = AddTable(3, 2, [](Integer r, Integer c) { return r == 1 && c == 0 ? 130 : 1; });
    Format();
    RVAssignSoftPageBreaks(Src.get(), P.get());
    // Pages 2 and 3 start inside cell (1, 0): at its lines 59 and 119.
    EXPECT_EQ(Breaks(Src->RVData.get()), "");
    EXPECT_EQ(Breaks(t->Cells(1, 0)), "59:1 row -1\n119:1 row -1\n");
    EXPECT_EQ(Breaks(t->Cells(1, 1)), "none");
}

TEST_F(TablePrintTest, PartIsDrawnAtThePageTop) {
    TRVTableItemInfo* t = AddTable(60, 1);
    t->SetColor(rvtcColor, 0xFF00FF00);
    Format();
    const std::string log = Draw(2);
    // The part (rows 48 to 59, 2 + 12 x 20 high) starts at the top of the text area (75.59):
    // its background first, then each cell's text clipped to its box, 1 pixel of padding in.
    EXPECT_EQ(log.substr(0, log.find("RestoreCanvasState 1")),
        "FillRect 75.59055,75.59055,718.4095,317.59055 brush=FF00FF00\n"
        "SaveCanvasState 1\n"
        "IntersectClipRect 77.59055,77.59055,716.4095,95.59055\n"
        "TextOutWithDX 78.59055,78.59055 \"r48c0\" dx=10,10,10,10,10 xl=0,10,20,30,40\n");
    EXPECT_EQ(log.find("\"r47c0\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"r59c0\""), std::string::npos) << log;
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// A cell whose text starts inside a list paragraph begun on an earlier page (a saved page read
// back) prints that paragraph with its list's indent; the printed cell keeps both states.
TEST_F(TablePrintTest, CellContinuingAListParagraphKeepsItsIndent) {
    TRVListLevel* level = Style->ListStyles()->Add()->Levels()->Add();
    level->SetListType(rvlstBullet);
    level->SetFormatString(u"\u2022");
    level->SetLeftIndent(24);
    TRVTableItemInfo* t = AddTable(1, 1);
    for (const bool aborted : {false, true}) {
        SCOPED_TRACE(aborted ? "continued" : "own paragraph");
        TRVTableCellData* cell = t->Cells(0, 0);
        if (aborted) {
            cell->State.Include(rvstFirstParaAborted);
            cell->State.Include(rvstLastParaAborted);
            cell->FFirstParaListNo = 0;
            cell->FFirstParaLevel = 0;
        }
        Format();
        ASSERT_NE(Info(), nullptr);
        TCellPtblRVData* printed = Info()->GetPrintableCell(0, 0);
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(printed->State.Contains(rvstFirstParaAborted), aborted);
        EXPECT_EQ(printed->State.Contains(rvstLastParaAborted), aborted);
        Integer listNo = -1, levelNo = -1;
        EXPECT_EQ(printed->GetFirstParaListInfo(listNo, levelNo), aborted);
        EXPECT_EQ(listNo, aborted ? 0 : -1);
        ASSERT_GT(printed->DrawItems->Count(), 0);
        EXPECT_FLOAT_EQ(printed->DrawItems->Get(0)->Left, aborted ? 24 : 0);
    }
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// A saved page that starts inside a table holds the table's part on that page: its heading row,
// the page's rows and the widths the columns were printed with ("colwidths="), which the table
// read back keeps for its layout.
TEST_F(TablePrintTest, SavedPageHoldsTheTablePartItShows) {
    // The table class of -60 for reading, as the start-up registers it (when nothing else did).
    TRVItemFactory* factory = RVGetItemFactory();
    const bool ownTables = factory->TableStyleNo != rvsTable || !factory->TableItemClass;
    if (ownTables) fmxRVTableInitialization();
    struct TFinal {
        bool Own;
        ~TFinal() {
            if (Own) fmxRVTableFinalization();
        }
    } final{ownTables};
    TRVTableItemInfo* t = AddTable(100, 2);
    t->SetHeadingRowCount(1);
    AddLines(1);
    ASSERT_EQ(Format(), 3);
    struct Case {
        Integer Page;
        Integer Rows;         // heading row included
        const char* FirstBodyCell;
    } cases[] = {{1, 48, "r1c0"}, {2, 48, "r48c0"}, {3, 6, "r95c0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        TRVMemoryStream stream;
        ASSERT_TRUE(P->SavePageAsRVF(&stream, c.Page));
        const std::string text(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
        EXPECT_NE(text.find("colwidths=96 "), std::string::npos);
        stream.SetPosition(0);
        TRodoVuda loaded;
        loaded.SetStyle(Style.get());
        TRVColor color = 0;
        ASSERT_TRUE(loaded.RVData->LoadRVFFromStream(&stream, color, nullptr, nullptr));
        TRVTableItemInfo* back = nullptr;
        for (Integer i = 0; i < loaded.RVData->ItemCount() && !back; ++i)
            back = dynamic_cast<TRVTableItemInfo*>(loaded.RVData->GetItem(i));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->RowCount(), c.Rows);
        EXPECT_EQ(back->ColCount(), 2);
        EXPECT_TRUE(back->Cells(0, 0)->GetItemTextW(0) == u"r0c0");
        const TRVUnicodeString first(c.FirstBodyCell, c.FirstBodyCell + std::strlen(c.FirstBodyCell));
        EXPECT_TRUE(back->Cells(1, 0)->GetItemTextW(0) == first);
        // Printed again on a page narrower than the first one, the part keeps the widths its
        // columns were printed with.
        const size_t at = text.find("colwidths=");
        std::istringstream widths(text.substr(at + 10, text.find('\r', at) - at - 10));
        Integer ppx = 0, tableWidth = 0, w0 = 0, w1 = 0;
        widths >> ppx >> tableWidth >> w0 >> w1;
        ASSERT_GT(w0, 250);
        TRVPrint again;
        again.VirtualPrinter.Active = true;
        again.VirtualPrinter.Canvas = ScratchCanvas.get();
        again.VirtualPrinter.PageWidth = 500;
        again.AssignSource(&loaded);
        ASSERT_GT(again.FormatPages(), 0);
        TRVTablePrintInfo* info = nullptr;
        for (Integer i = 0; i < again.Data()->DrawItems->Count() && !info; ++i)
            info = dynamic_cast<TRVTablePrintInfo*>(again.Data()->DrawItems->Get(i));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->Fmt->ColWidths.Count(), 2);
        EXPECT_EQ(std::lround(info->Fmt->ColWidths.Get(0)), w0);
        EXPECT_EQ(std::lround(info->Fmt->ColWidths.Get(1)), w1);
    }
}

// A saved page that shows part of a cell whose content goes on over pages holds only the lines
// of that cell printed on the page.
TEST_F(TablePrintTest, SavedPageHoldsThePageOfACellThatGoesOn) {
    TRVItemFactory* factory = RVGetItemFactory();
    const bool ownTables = factory->TableStyleNo != rvsTable || !factory->TableItemClass;
    if (ownTables) fmxRVTableInitialization();
    struct TFinal {
        bool Own;
        ~TFinal() {
            if (Own) fmxRVTableFinalization();
        }
    } final{ownTables};
    TRVTableItemInfo* t = AddTable(3, 2);
    TRVTableCellData* tall = t->Cells(1, 0);
    tall->Clear();
    for (Integer k = 0; k < 130; ++k) tall->AddNLW(u"L" + RVIntToStr(k), 0, 0);
    ASSERT_EQ(Format(), 3);
    ASSERT_EQ(Parts(Info()),
        "rows 0-1 h=971.819 goes on\n"
        "rows 1-1 h=971.819 top=2,0 goes on\n"
        "rows 1-2 h=202 top=3,0\n");
    struct Case {
        Integer Page;
        Integer Row;  // the tall cell's row in the table read back
        Integer Lines;
        const char16_t *First, *Last;
    } cases[] = {{1, 1, 59, u"L0", u"L58"}, {2, 0, 60, u"L59", u"L118"}, {3, 0, 11, u"L119", u"L129"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        TRVMemoryStream stream;
        ASSERT_TRUE(P->SavePageAsRVF(&stream, c.Page));
        stream.SetPosition(0);
        TRodoVuda loaded;
        loaded.SetStyle(Style.get());
        TRVColor color = 0;
        ASSERT_TRUE(loaded.RVData->LoadRVFFromStream(&stream, color, nullptr, nullptr));
        TRVTableItemInfo* back = nullptr;
        for (Integer i = 0; i < loaded.RVData->ItemCount() && !back; ++i)
            back = dynamic_cast<TRVTableItemInfo*>(loaded.RVData->GetItem(i));
        ASSERT_NE(back, nullptr);
        TRVTableCellData* cell = back->Cells(c.Row, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->ItemCount(), c.Lines);
        EXPECT_TRUE(cell->GetItemTextW(0) == c.First);
        EXPECT_TRUE(cell->GetItemTextW(c.Lines - 1) == c.Last);
    }
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// A text box anchored in a table cell: relative to the cell, the text-area anchors are the cell's
// inner rectangle (row 1 starts 22 below the table, its text one padding lower); otherwise the
// page's text area.
TEST_F(TablePrintTest, BoxAnchoredInACellCanBePlacedRelativeToTheCell) {
    TRVTableItemInfo* t = AddTable(2, 2);
    TRVTableCellData* cell = t->Cells(1, 1);
    auto* box = new TRVTextBoxItemInfo(cell);
    box->Document()->AddNLW(u"b", 0, 0);
    box->SetSameAsPrev(true);
    cell->AddItem(u"", box);
    box->BoxPosition()->SetHorizontalAnchor(rvhanMainTextArea);
    box->BoxPosition()->SetVerticalAnchor(rvvanMainTextArea);
    TRVCoord padTop = 0, padLeft = 0;
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative to the cell" : "relative to the page");
        box->BoxPosition()->SetRelativeToCell(relative);
        ASSERT_EQ(Format(), 1);
        TRVSidenoteList* list = P->Data()->GetSidenoteList(1);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Count(), 1);
        const TRVSidenotePtblRVData* placed = list->GetItems(0);
        const TCellPtblRVData* printed = Info()->GetPrintableCell(1, 1);
        ASSERT_NE(printed, nullptr);
        const TRVCoord areaLeft = P->Data()->GetPrintableAreaLeft(1), areaTop = P->Data()->GetPrintableAreaTop(1);
        const TRVCoord tableLeft = P->Data()->DrawItems->Get(0)->GetObjectLeft();
        const TRVCoord outerTop = placed->FullRect.Top, outerLeft = placed->FullRect.Left;
        // The content rectangle lies inside the box's padding and border: compare the anchor
        // edges through the offset the box keeps in both placements.
        if (!relative) {
            padTop = outerTop - areaTop;
            padLeft = outerLeft - areaLeft;
            EXPECT_GE(padTop, 0);
        } else {
            EXPECT_FLOAT_EQ(outerTop - padTop, areaTop + 23);
            EXPECT_FLOAT_EQ(outerLeft - padLeft, areaLeft + tableLeft + printed->Left);
        }
    }
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// Cells whose text is turned (vertical) or runs right to left, in a table cut over pages: every
// row is printed once, on the page of its part, whatever the direction of its cells.
TEST_F(TablePrintTest, TurnedAndRightToLeftCellsOverPages) {
    struct Case {
        const char* Name;
        void (*Setup)(TRVTableItemInfo*);
    } cases[] = {
        {"turned cells", [](TRVTableItemInfo* T) {
             for (Integer r = 0; r < T->RowCount(); r += 7) T->Cells(r, 1)->SetRotation(rvrot90);
         }},
        {"cells turned the other way", [](TRVTableItemInfo* T) {
             for (Integer r = 3; r < T->RowCount(); r += 5) T->Cells(r, 1)->SetRotation(rvrot270);
         }},
        {"right-to-left paragraphs in cells", [](TRVTableItemInfo* T) {
             // Paragraph style 1 runs right to left.
             for (Integer r = 0; r < T->RowCount(); ++r) {
                 TRVTableCellData* cell = T->Cells(r, 0);
                 const TRVUnicodeString text = cell->GetItemTextW(0);
                 cell->Clear();
                 cell->AddNLW(text, 0, 1);
             }
         }},
    };
    while (Style->ParaStyles()->Count() < 2) Style->ParaStyles()->Add();
    Style->ParaStyles()->GetItem(1)->SetBiDiMode(rvbdRightToLeft);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc()->Clear();
        TRVTableItemInfo* t = AddTable(100, 2);
        c.Setup(t);
        const Integer pages = Format();
        ASSERT_GE(pages, 2);
        // Each row's first cell shows on exactly one page, and the pages go down the table.
        std::vector<std::string> texts;
        for (Integer pg = 1; pg <= pages; ++pg) texts.push_back(" " + Texts(pg) + " ");
        Integer lastPage = 0;
        for (Integer r = 0; r < 100; ++r) {
            const std::string cell = " r" + std::to_string(r) + "c0 ";
            Integer shown = 0, page = 0;
            for (Integer pg = 1; pg <= pages; ++pg)
                if (texts[static_cast<size_t>(pg - 1)].find(cell) != std::string::npos) {
                    ++shown;
                    page = pg;
                }
            EXPECT_EQ(shown, 1) << cell;
            EXPECT_GE(page, lastPage) << cell;
            lastPage = page;
        }
    }
}

}  // namespace
}  // namespace printcomptest
