// Footnotes taller than a page continue over as many pages as they need, as LibreOffice prints
// them: the first lines under their reference's line, then at the top of the note area of each
// following page, which takes at most four fifths of the page, so that every page keeps text;
// notes referenced while one goes on follow it; after the last line of text, pages of notes
// only. Endnotes go on over pages of their own after the text.
//
// The fixture's page holds 60 lines of 16 (971.8); a note area of at most four fifths of it less
// the band above the notes (8.27) holds 48 note lines. Each page is drawn: each line of the body
// ("h") and of the notes ("n") once, inside its page and inside the clipping it is drawn in (a
// table cell's box). (test_longnotes_pdf.cpp checks the pages the preview and the PDF export
// draw; test_longnotes_gen.cpp prints generated documents of notes of every shape to PDF.)
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "LongNotesRunUtil.h"
#include "PrintCompUtil.h"
#include "tables/fmxRVTable.h"

namespace printcomptest {
namespace {

// The text lines a page draws: "x,y text" for each, in drawing order. A line drawn inside a
// clipping rectangle (a table cell's box) that cuts it off is answered as "clipped x,y text": it
// does not show.
std::vector<std::string> LongNoteTextLines(const std::string& Log) {
    std::vector<std::string> lines;
    // The top and bottom of the clipping in force (none: the whole canvas), and those saved with
    // the canvas state (or a region) to be restored.
    const std::pair<double, double> none{-1e9, 1e9};
    std::pair<double, double> clip = none;
    std::vector<std::pair<double, double>> saved;
    std::istringstream in(Log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("SaveCanvasState ", 0) == 0 || line.rfind("GetClipRgn ", 0) == 0) {
            saved.push_back(clip);
        } else if (line.rfind("RestoreCanvasState ", 0) == 0 || line.rfind("RestoreClipRgn ", 0) == 0) {
            clip = saved.empty() ? none : saved.back();
            if (!saved.empty()) saved.pop_back();
        } else if (line.rfind("IntersectClipRect ", 0) == 0) {
            double l = 0, t = 0, r = 0, b = 0;
            std::sscanf(line.c_str() + 18, "%lf,%lf,%lf,%lf", &l, &t, &r, &b);
            clip = {std::max(t, clip.first), std::min(b, clip.second)};
        } else if (line.rfind("TextOutWithDX ", 0) == 0) {
            std::string text = line.substr(14);
            // Text is drawn from the top of its line, 16 high.
            const double y = std::stod(text.substr(text.find(',') + 1));
            if (y < clip.first - 0.5 || y + 16 > clip.second + 0.5) text = "clipped " + text;
            lines.push_back(text);
        }
    }
    return lines;
}

class LongNotesTest : public PrintCompTest {
protected:
    // An empty source and a new print component, for the next document.
    void Restart() {
        P.reset();
        Src->Clear();
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        P->VirtualPrinter.Canvas = ScratchCanvas.get();
    }
    // A two-by-two table of cells of CellLines lines "c", with a note of NoteLines lines in its
    // last cell.
    void AddTableWithNote(Integer NoteLines, Integer CellLines = 1) {
        TRVTableItemInfo* t = RVCreateTableItem(Doc(), 2, 2);
        for (Integer r = 0; r < 2; ++r)
            for (Integer c = 0; c < 2; ++c) {
                t->Cells(r, c)->Clear();
                for (Integer k = 0; k < CellLines; ++k) t->Cells(r, c)->AddNLW(u"c", 0, 0);
            }
        TCustomRVData* cell = t->Cells(1, 1);
        auto* note = new TRVFootnoteItemInfo(cell);
        for (Integer k = 0; k < NoteLines; ++k) note->Document()->AddNLW(u"n", 0, 0);
        note->SetSameAsPrev(true);
        cell->AddItem(u"", note);
        Doc()->AddItem(u"", t);
    }
    // A table of a heading row (two cells of 20 lines "r", not counted: drawn on every page of
    // the table) whose second cell holds a note of NoteLines lines "n" (its line TallLine, if
    // any, 900 high: paragraph style 2), and a body row of two cells of 120 lines "h"; 10 lines
    // "h" after it.
    void AddTableWithHeadingNote(Integer NoteLines, Integer TallLine) {
        TRVTableItemInfo* t = RVCreateTableItem(Doc(), 2, 2);
        t->SetHeadingRowCount(1);
        for (Integer r = 0; r < 2; ++r)
            for (Integer c = 0; c < 2; ++c) {
                t->Cells(r, c)->Clear();
                for (Integer k = 0; k < (r == 0 ? 20 : 120); ++k) t->Cells(r, c)->AddNLW(r == 0 ? u"r" : u"h", 0, 0);
            }
        TCustomRVData* cell = t->Cells(0, 1);
        auto* note = new TRVFootnoteItemInfo(cell);
        for (Integer k = 0; k < NoteLines; ++k) note->Document()->AddNLW(u"n", 0, k == TallLine ? 2 : 0);
        cell->AddItem(u"", note);
        cell->GetItem(cell->ItemCount() - 1)->SetSameAsPrev(true);
        Doc()->AddItem(u"", t);
        AddLines(10);
    }
    // Whether lines of cells ("c") count as body lines.
    bool CountCells = false;
    // "body+notes" lines of every page (lines "t", taller than the page, are counted with the
    // notes and not looked for inside their page); Faults gets the lines drawn outside their
    // page, notes drawn over the page's text, and the counts that differ from BodyLines and
    // NoteLines.
    std::string PageLines(Integer BodyLines, Integer NoteLines, std::string& Faults) {
        std::string s;
        Integer body = 0, notes = 0;
        for (Integer p = 1; p <= P->PagesCount(); ++p) {
            const std::vector<std::string> printed = LongNoteTextLines(Draw(p));
            Integer b = 0, n = 0;
            // The page's notes are drawn below its text: the lowest line of text and the
            // highest note line.
            double textBottom = -1e9, notesTop = 1e9;
            for (const std::string& line : printed) {
                if (line.rfind("clipped ", 0) == 0) {
                    Faults += "page " + std::to_string(p) + ": " + line + "; ";
                    continue;
                }
                const bool isBody = line.find("\"h\"") != std::string::npos ||
                                    (CountCells && line.find("\"c\"") != std::string::npos);
                const bool tall = line.find("\"t\"") != std::string::npos;
                if (!isBody && !tall && line.find("\"n\"") == std::string::npos) continue;
                ++(isBody ? b : n);
                // Text is drawn from the top of its line (16 high): inside the page's 1123.
                const double y = std::stod(line.substr(line.find(',') + 1));
                if (!tall && !(y >= 0 && y + 16 <= 1123)) Faults += "page " + std::to_string(p) + ": " + line + "; ";
                if (isBody) textBottom = std::max(textBottom, y + 16);
                else if (!tall) notesTop = std::min(notesTop, y);
            }
            if (notesTop < textBottom - 0.5)
                Faults += "page " + std::to_string(p) + ": notes from " + std::to_string(int(notesTop)) +
                          " over text down to " + std::to_string(int(textBottom)) + "; ";
            s += (s.empty() ? "" : " ") + std::to_string(b) + "+" + std::to_string(n);
            body += b;
            notes += n;
        }
        if (body != BodyLines) Faults += std::to_string(body) + " body lines; ";
        if (notes != NoteLines) Faults += std::to_string(notes) + " note lines; ";
        return s;
    }
    // The same, checked here.
    std::string Pages(Integer BodyLines, Integer NoteLines) {
        std::string faults;
        const std::string s = PageLines(BodyLines, NoteLines, faults);
        EXPECT_EQ(faults, "");
        return s;
    }
    // A footnote at the end of the source's last paragraph whose lines are Lines: one-character
    // paragraphs, each (text, paragraph style).
    void AddShapedNote(const std::vector<std::pair<const char16_t*, Integer>>& Lines) {
        auto* note = new TRVFootnoteItemInfo(Doc());
        for (const auto& [text, para] : Lines) note->Document()->AddNLW(text, 0, para);
        Doc()->AddItem(u"", note);
        Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);  // in the paragraph before
    }
    // Paragraph style Index: lines at least Height high, SpaceAfter after the paragraph.
    void SetPara(Integer Index, Integer Height, Integer SpaceAfter = 0) {
        while (Style->ParaStyles()->Count() <= Index) Style->ParaStyles()->Add();
        TParaInfo* para = Style->ParaStyles()->Items(Index);
        if (Height > 0) {
            para->SetLineSpacingType(rvlsLineHeightAtLeast);
            para->SetLineSpacing(Height);
        }
        para->SetSpaceAfter(SpaceAfter);
    }
};

TEST_F(LongNotesTest, NotesGoOnOverPagesAndEveryPageKeepsText) {
    struct Case {
        const char* Name;
        std::function<void()> Make;
        Integer Body, Notes;
        const char* Dump;   // the page records
        const char* Lines;  // body+notes lines drawn on each page
    };
    const Case cases[] = {
        // 20 lines of the note under its reference's line (the 40th), then 48 a page above the
        // text's 12 lines, the last 34 under 26 lines of text.
        {"150 lines",
            [this] {
                AddLines(40);
                AddNote<TRVFootnoteItemInfo>(150);
                AddLines(60);
            },
            100, 150,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 53 y=832 h=192 continued=1088+768\n"
            "page 4: di 65 y=1024 h=416 continued=1856\n"
            "page 5: di 91 y=1440 h=160\n",
            "40+20 12+48 12+48 26+34 10+0"},
        // After the last line of text the note goes on over pages of notes only.
        {"400 lines",
            [this] {
                AddLines(40);
                AddNote<TRVFootnoteItemInfo>(400);
                AddLines(60);
            },
            100, 400,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 53 y=832 h=192 continued=1088+768\n"
            "page 4: di 65 y=1024 h=192 continued=1856+768\n"
            "page 5: di 77 y=1216 h=192 continued=2624+768\n"
            "page 6: di 89 y=1408 h=192 continued=3392+768\n"
            "page 7: di 101 y=1600 h=0 continued=4160+768\n"
            "page 8: di 101 y=1600 h=0 continued=4928+768\n"
            "page 9: di 101 y=1600 h=0 continued=5696\n",
            "40+20 12+48 12+48 12+48 12+48 12+48 0+48 0+48 0+44"},
        // On the page's first line the note takes its area (48 lines) and text goes on below.
        {"on the first line",
            [this] {
                AddLines(1);
                AddNote<TRVFootnoteItemInfo>(100);
                AddLines(30);
            },
            31, 100,
            "page 1: di 0 y=0 h=192 notes=1 lastnote=768\n"
            "page 2: di 13 y=192 h=192 continued=768+768\n"
            "page 3: di 25 y=384 h=112 continued=1536\n",
            "12+48 12+48 7+4"},
        // The second note, referenced while the first goes on, follows it: the first's last 34
        // lines and the second's first 14 share page 4.
        {"two notes on a page",
            [this] {
                AddLines(40);
                AddNote<TRVFootnoteItemInfo>(150);
                AddLines(2);
                AddNote<TRVFootnoteItemInfo>(150);
                AddLines(60);
            },
            102, 300,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 54 y=832 h=192 continued=1088+768\n"
            "page 4: di 66 y=1024 h=192 continued=1856,0+224\n"
            "page 5: di 78 y=1216 h=192 continued=224+768\n"
            "page 6: di 90 y=1408 h=192 continued=992+768\n"
            "page 7: di 102 y=1600 h=32 continued=1760\n",
            "40+20 12+48 12+48 12+48 12+48 12+48 2+40"},
        // The row is cut below its first line (the note's reference is on the cell's second):
        // the reference's line goes to the next page with the note's first 48 lines.
        {"in a table cell",
            [this] {
                AddLines(40);
                AddTableWithNote(150);
                AddLines(60);
            },
            100, 150,
            "page 1: di 0 y=0 h=971.8189\n"
            "page 2: di 40 part 2 y=640 y2=676 h=182 notes=1 lastnote=768\n"
            "page 3: di 51 y=858 h=192 continued=768+768\n"
            "page 4: di 63 y=1050 h=192 continued=1536+768\n"
            "page 5: di 75 y=1242 h=416 continued=2304\n",
            "40+0 10+48 12+48 12+48 26+6"},
        // An endnote starts under the text's last line and goes on over full pages.
        {"endnote",
            [this] {
                AddLines(40);
                AddNote<TRVEndnoteItemInfo>(150);
                AddLines(10);
            },
            50, 150, "page 1: di 0 y=0 h=800\n", "50+10 0+60 0+60 0+20"},
        // An endnote after pages of footnotes only: its first 25 lines above the last 34 of the
        // footnote, the rest on a page of its own.
        {"endnote after a long footnote",
            [this] {
                AddLines(40);
                AddNote<TRVFootnoteItemInfo>(150);
                AddLines(10);
                AddNote<TRVEndnoteItemInfo>(30);
            },
            50, 180,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=160 continued=320+768\n"
            "page 3: di 52 y=800 h=0 continued=1088+768\n"
            "page 4: di 52 y=800 h=0 continued=1856\n",
            "40+20 10+48 0+48 0+59 0+5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        c.Make();
        Format();
        EXPECT_EQ(rvtest::DumpPages(P->Data()), c.Dump);
        EXPECT_EQ(Pages(c.Body, c.Notes), c.Lines);
    }
}

// Notes whose lines are not all of one height: a last line taller than the others, than the note
// area (777 high here) or than the page (971); the tall line first; a tall line in the middle of
// a note that goes on over pages; a note whose space after is larger than the other notes' (the
// space below a page's last note that is not kept is the least of them); a tall line of text on
// a page that prints notes carried over, and one that leaves a carried line no room on a page
// where a table starts its parts. Pagination ends for each (it runs in a child process
// killed after a time limit: a page that places nothing must not be added again and again), and
// every line is drawn once, inside its page (a line taller than the page, "t", is only counted).
TEST_F(LongNotesTest, NotesOfAnyShapeEndAndEveryLineIsPrintedOnce) {
    SetPara(1, 300);       // a line 300 high
    SetPara(2, 900);       // taller than the note area
    SetPara(3, 1100);      // taller than the page
    SetPara(4, 0, 267);    // 16 high, 267 (4000 twips) after the paragraph
    SetPara(5, 600);       // a line 600 high
    SetPara(6, 400);       // a line 400 high
    struct Case {
        const char* Name;
        std::function<void()> Make;
        Integer Body, Notes;
        const char* Dump;   // the page records, then the lines drawn on each page
    };
    auto longNote = [](Integer Lines, Integer At, Integer Para) {
        std::vector<std::pair<const char16_t*, Integer>> lines(size_t(Lines), {u"n", 0});
        lines[size_t(At)].second = Para;
        return lines;
    };
    const Case cases[] = {
        // The note's last line is taller than the note area (or the page): the first line stays
        // under its reference and the tall one goes alone on the next page (here one of notes
        // only, after the text).
        {"last line taller than the note area",
            [this] {
                AddLines(4);
                AddShapedNote({{u"n", 0}, {u"n", 2}});
                AddLines(30);
            },
            34, 2,
            "page 1: di 0 y=0 h=544 notes=1 lastnote=16\n"
            "page 2: di 35 y=544 h=0 continued=16\n"
            "34+1 0+1\n"},
        {"last line taller than the page",
            [this] {
                AddLines(4);
                AddShapedNote({{u"n", 0}, {u"t", 3}});
                AddLines(30);
            },
            34, 2,
            "page 1: di 0 y=0 h=544 notes=1 lastnote=16\n"
            "page 2: di 35 y=544 h=0 continued=16\n"
            "34+1 0+1\n"},
        // The tall line first: it goes with its reference's line, which moves to the next page
        // (four lines, the band and the tall line are a pixel too many for one).
        {"tall line first",
            [this] {
                AddLines(4);
                AddShapedNote({{u"n", 2}, {u"n", 0}});
                AddLines(30);
            },
            34, 2,
            "page 1: di 0 y=0 h=48\n"
            "page 2: di 3 y=48 h=48 notes=1 lastnote=900\n"
            "page 3: di 7 y=96 h=448 continued=900\n"
            "3+0 3+1 28+1\n"},
        // A tall line in the middle of a note that goes on: the page before takes the lines
        // above it, the next one the tall line alone.
        {"tall line in a long note",
            [this, &longNote] {
                AddLines(40);
                AddShapedNote(longNote(150, 75, 2));
                AddLines(60);
            },
            100, 150,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 53 y=832 h=768 continued=1088+112\n"
            "page 4: di 101 y=1600 h=0 continued=1200+900\n"
            "page 5: di 101 y=1600 h=0 continued=2100+768\n"
            "page 6: di 101 y=1600 h=0 continued=2868\n"
            "40+20 12+48 48+7 0+1 0+48 0+26\n"},
        // A line taller than the page in the middle of such a note while the text goes on: it
        // takes a page of its own between pages of text.
        {"line taller than the page in a long note",
            [this, &longNote] {
                AddLines(40);
                std::vector<std::pair<const char16_t*, Integer>> lines = longNote(150, 75, 3);
                lines[75].first = u"t";
                AddShapedNote(lines);
                AddLines(100);
            },
            140, 150,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 53 y=832 h=848 continued=1088+112\n"
            "page 4: di 106 y=1680 h=0 continued=1200+1100\n"
            "page 5: di 106 y=1680 h=192 continued=2300+768\n"
            "page 6: di 118 y=1872 h=368 continued=3068\n"
            "40+20 12+48 53+7 0+1 12+48 23+26\n"},
        // A note referenced on a text line taller than the page: the line has a page of its own
        // and keeps its note, which has no room below it there and starts the next page's notes.
        {"note on a text line taller than the page",
            [this] {
                AddLines(10);
                Doc()->AddNLW(u"t", 0, 3);
                auto* note = new TRVFootnoteItemInfo(Doc());
                for (Integer k = 0; k < 5; ++k) note->Document()->AddNLW(u"n", 0, 0);
                Doc()->AddItem(u"", note);
                Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);
                AddLines(20);
            },
            30, 6,
            "page 1: di 0 y=0 h=160\n"
            "page 2: di 10 y=160 h=1100\n"
            "page 3: di 12 y=1260 h=320 continued=0\n"
            "10+0 0+1 20+5\n"},
        // 90 lines whose last paragraph has a space after 267 high, after a note of one line
        // (which has none): the last 43 lines fit on the next page, their space after does not.
        {"space after larger than the other notes'",
            [this, &longNote] {
                AddLines(2);
                AddShapedNote({{u"n", 0}});
                AddLines(2);
                AddShapedNote(longNote(90, 89, 4));
                AddLines(30);
            },
            34, 91,
            "page 1: di 0 y=0 h=192 notes=2 lastnote=752\n"
            "page 2: di 14 y=192 h=272 continued=752\n"
            "page 3: di 31 y=464 h=80\n"
            "12+48 17+43 5+0\n"},
        // A text line 300 high at the top of a page whose note area takes 777 of 971 for the
        // notes carried over: the notes leave it room.
        {"tall text line below carried notes",
            [this] {
                AddLines(40);
                AddNote<TRVFootnoteItemInfo>(150);
                AddLines(12);
                Doc()->AddNLW(u"h", 0, 1);
                AddLines(40);
            },
            93, 150,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=192 continued=320+768\n"
            "page 3: di 53 y=832 h=300 continued=1088+656\n"
            "page 4: di 54 y=1132 h=304 continued=1744\n"
            "page 5: di 73 y=1436 h=336\n"
            "40+20 12+48 1+41 19+41 21+0\n"},
        // A note line 600 high carried to a page whose first line of text is 400 high: it does
        // not fit above that line and waits for the next page, also when a table further down
        // the page starts its parts there (the page is formatted in a second call for it).
        {"carried line waiting above a table that splits",
            [this] {
                AddLines(40);
                std::vector<std::pair<const char16_t*, Integer>> lines(26, {u"n", 0});
                lines[20].second = 5;
                AddShapedNote(lines);
                Doc()->AddNLW(u"h", 0, 6);
                AddLines(5);
                TRVTableItemInfo* t = RVCreateTableItem(Doc(), 1, 2);
                for (Integer c = 0; c < 2; ++c) {
                    t->Cells(0, c)->Clear();
                    for (Integer k = 0; k < 60; ++k) t->Cells(0, c)->AddNLW(u"h", 0, 0);
                }
                Doc()->AddItem(u"", t);
                AddLines(10);
            },
            176, 26,
            "page 1: di 0 y=0 h=640 notes=1 lastnote=320\n"
            "page 2: di 41 y=640 h=971.81885\n"
            "page 3: di 47 part 2 y=1120 y2=1802.4478 h=283.55225 continued=320\n"
            "page 4: di 47 part 3 y=1120 y2=1872 h=374\n"
            "40+20 66+0 34+6 36+0\n"},
        // A note whose first line is taller than the page, referenced in a cell of a table nested
        // in a row that goes on to the next page: the row's part stays on the page (it cannot
        // move on with its reference), and the note, which cannot start below it, waits (the part
        // keeps the height it was measured with, the note's room); the next pages keep the first
        // lines of the cells that go on, so it waits for the first page after the table.
        {"first line taller than the page, in a row that goes on",
            [this] {
                AddLines(3);
                TRVTableItemInfo* t = RVCreateTableItem(Doc(), 1, 2);
                for (Integer c = 0; c < 2; ++c) {
                    t->Cells(0, c)->Clear();
                    for (Integer k = 0; k < 80; ++k) t->Cells(0, c)->AddNLW(u"h", 0, 0);
                }
                Doc()->AddItem(u"", t);
                // The note is in a table nested in the first cell, made inside the table in the
                // document so that it is numbered.
                TCustomRVData* outer = t->Cells(0, 0);
                outer->Clear();
                outer->AddNLW(u"h", 0, 0);
                TRVTableItemInfo* inner = RVCreateTableItem(outer, 1, 2);
                for (Integer c = 0; c < 2; ++c) {
                    inner->Cells(0, c)->Clear();
                    for (Integer k = 0; k < 80; ++k) inner->Cells(0, c)->AddNLW(u"h", 0, 0);
                }
                TCustomRVData* cell = inner->Cells(0, 0);
                auto* note = new TRVFootnoteItemInfo(cell);
                note->Document()->AddNLW(u"t", 0, 3);
                for (Integer k = 0; k < 5; ++k) note->Document()->AddNLW(u"n", 0, 0);
                cell->Clear();
                cell->AddNLW(u"h", 0, 0);
                cell->AddItem(u"", note);
                cell->GetItem(cell->ItemCount() - 1)->SetSameAsPrev(true);
                for (Integer k = 1; k < 80; ++k) cell->AddNLW(u"h", 0, 0);
                outer->AddItem(u"", inner);
                AddLines(10);
            },
            254, 6,
            "page 1: di 0 y=0 h=194.36377\n"
            "page 2: di 3 part 2 y=48 y2=384.1811 h=971.8189\n"
            "page 3: di 3 part 3 y=48 y2=1120 h=396\n"
            "page 4: di 14 y=444 h=0 continued=0+1100\n"
            "page 5: di 14 y=444 h=0 continued=1100\n"
            "26+0 178+0 50+0 0+1 0+5\n"},
        // A table whose heading row (20 lines "r", drawn on every page of the table) holds a
        // note of 150 lines, printed under the heading's first part and going on over the next
        // pages, where the table goes on too: the notes leave the heading rows, and the first
        // lines of the cells that go on, their room on top of each part (they took all but a
        // fifth of the page, less than the heading, and the rows were drawn over them).
        {"heading row's note carried to the table's next pages",
            [this] { AddTableWithHeadingNote(150, -1); },
            250, 150,
            "page 1: di 0 part 1 y=0 y2=1904 h=346 notes=1 lastnote=608\n"
            "page 2: di 0 part 2 y=0 y2=1894.4478 h=355.55225 continued=608+608\n"
            "page 3: di 0 part 3 y=0 y2=1894.4478 h=355.55225 continued=1216+608\n"
            "page 4: di 0 part 4 y=0 y2=1862.4478 h=387.55225 continued=1824\n"
            "page 5: di 0 part 5 y=0 y2=1278.1812 h=971.8189\n"
            "page 6: di 0 part 6 y=0 y2=1278.1812 h=971.8189\n"
            "page 7: di 0 part 7 y=0 y2=1376 h=970\n"
            "page 8: di 7 y=2346 h=64\n"
            "2+38 2+38 2+38 6+36 80+0 80+0 74+0 4+0\n"},
        // The same note with a line taller than the note area (900 high): below a table that goes
        // on it cannot take a page of notes alone (the table's parts take consecutive pages), so
        // it waits for the first page after the table.
        {"tall note line carried inside a table with a heading row",
            [this] { AddTableWithHeadingNote(150, 60); },
            250, 150,
            "page 1: di 0 part 1 y=0 y2=1904 h=346 notes=1 lastnote=608\n"
            "page 2: di 0 part 2 y=0 y2=1638.4478 h=611.55225 continued=608+352\n"
            "page 3: di 0 part 3 y=0 y2=1278.1812 h=971.8189\n"
            "page 4: di 0 part 4 y=0 y2=1278.1812 h=971.8189\n"
            "page 5: di 0 part 5 y=0 y2=1568 h=842\n"
            "page 6: di 11 y=842 h=0 continued=960+900\n"
            "page 7: di 11 y=842 h=0 continued=1860+768\n"
            "page 8: di 11 y=842 h=0 continued=2628\n"
            "2+38 34+22 80+0 80+0 54+0 0+1 0+48 0+41\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        c.Make();
        std::string answer;
        const longnotesrun::TRun run = longnotesrun::RunLimited(
            [&] {
                Format();
                std::string faults;
                const std::string lines = PageLines(c.Body, c.Notes, faults);
                return rvtest::DumpPages(P->Data()) + lines + "\n" + faults;
            },
            20, answer);
        EXPECT_TRUE(run.Ended) << run.Why;
        if (run.Ended) EXPECT_EQ(answer, c.Dump);
    }
}

// A table row holding a note keeps every line of every cell, wherever the row falls: at the top of
// a page, in its middle, at its bottom (the page holds 60 lines), with a note that fits the note
// area and one longer than it, referenced on the first or on the third of its cell's four lines,
// the row first in its table, after a heading row, or after a body row; or in a heading row drawn
// on every page of the table, whose note is printed once. Tables of three rows:
// the row with the note (its first cell four lines, its second one) and rows of one line. When
// the row does not fit whole its cells are cut below the lines that fit with the note (or the row
// moves on with it); no line of either cell is lost.
TEST_F(LongNotesTest, ATableRowWithANoteKeepsEveryLineOfEveryCell) {
    enum { kFirst, kAfterHeading, kAfterRow, kInHeading };
    for (const Integer before : {0, 28, 50, 56})
        for (const Integer noteLines : {30, 150})
            for (const Integer refLine : {1, 3})
                for (const int place : {kFirst, kAfterHeading, kAfterRow, kInHeading}) {
                    SCOPED_TRACE(std::to_string(before) + " lines before, a note of " + std::to_string(noteLines) +
                                 " lines on the cell's line " + std::to_string(refLine) + ", place " +
                                 std::to_string(place));
                    Restart();
                    CountCells = true;
                    AddLines(before);
                    TRVTableItemInfo* t = RVCreateTableItem(Doc(), 3, 2);
                    for (Integer r = 0; r < 3; ++r)
                        for (Integer c = 0; c < 2; ++c) {
                            t->Cells(r, c)->Clear();
                            t->Cells(r, c)->AddNLW(u"c", 0, 0);
                        }
                    if (place == kAfterHeading || place == kInHeading) {
                        // Drawn on every page of the table: not counted.
                        t->SetHeadingRowCount(1);
                        for (Integer c = 0; c < 2; ++c) {
                            t->Cells(0, c)->Clear();
                            t->Cells(0, c)->AddNLW(u"r", 0, 0);
                        }
                    }
                    if (place == kInHeading)
                        // Body rows of 20 lines, so that the heading row is drawn on two pages
                        // or three; its note is printed once.
                        for (Integer r = 1; r < 3; ++r)
                            for (Integer c = 0; c < 2; ++c)
                                for (Integer k = 1; k < 20; ++k) t->Cells(r, c)->AddNLW(u"c", 0, 0);
                    TCustomRVData* cell = t->Cells(place == kFirst || place == kInHeading ? 0 : 1, 0);
                    const char16_t* cellText = place == kInHeading ? u"r" : u"c";
                    for (Integer k = 2; k <= 4; ++k) {
                        if (k == refLine + 1) {
                            auto* note = new TRVFootnoteItemInfo(cell);
                            for (Integer j = 0; j < noteLines; ++j) note->Document()->AddNLW(u"n", 0, 0);
                            cell->AddItem(u"", note);
                            cell->GetItem(cell->ItemCount() - 1)->SetSameAsPrev(true);
                        }
                        cell->AddNLW(cellText, 0, 0);
                    }
                    Doc()->AddItem(u"", t);
                    AddLines(30);
                    Format();
                    std::string faults;
                    const Integer cellLines = place == kInHeading ? 80 : 4 + (place == kAfterHeading ? 3 : 5);
                    PageLines(before + 30 + cellLines, noteLines, faults);
                    EXPECT_EQ(faults, "") << rvtest::DumpPages(P->Data());
                }
}

// Heading rows that take more than half of the page their table starts at the top of are not
// drawn on every page of the table (they would leave its rows little room or none; a table whose
// heading rows are taller than the room left on a page starts on the next one): they print once,
// as body rows, and every line of them and of the rows below is printed once inside its page,
// with the note of a heading cell. Heading rows of 35 lines (more than half of the page's 60) or
// of 70 (taller than the page).
TEST_F(LongNotesTest, TallHeadingRowsPrintOnceAndKeepEveryLine) {
    for (const auto& [before, headingLines] : {std::pair<Integer, Integer>{0, 35}, {0, 70}, {10, 70}})
        for (const Integer noteLines : {0, 5, 150}) {
            SCOPED_TRACE(std::to_string(before) + " lines before, " + std::to_string(headingLines) +
                         " heading lines, a note of " + std::to_string(noteLines));
            Restart();
            CountCells = true;
            AddLines(before);
            TRVTableItemInfo* t = RVCreateTableItem(Doc(), 3, 2);
            for (Integer r = 0; r < 3; ++r)
                for (Integer c = 0; c < 2; ++c) {
                    t->Cells(r, c)->Clear();
                    for (Integer k = 0; k < (r == 0 ? headingLines : 40); ++k) t->Cells(r, c)->AddNLW(u"c", 0, 0);
                }
            t->SetHeadingRowCount(1);
            if (noteLines > 0) {
                TCustomRVData* cell = t->Cells(0, 1);
                auto* note = new TRVFootnoteItemInfo(cell);
                for (Integer k = 0; k < noteLines; ++k) note->Document()->AddNLW(u"n", 0, 0);
                cell->AddItem(u"", note);
                cell->GetItem(cell->ItemCount() - 1)->SetSameAsPrev(true);
            }
            Doc()->AddItem(u"", t);
            AddLines(10);
            Format();
            std::string faults;
            PageLines(before + 10 + 2 * headingLines + 4 * 40, noteLines, faults);
            EXPECT_EQ(faults, "") << rvtest::DumpPages(P->Data());
        }
}

// A table row whose notes need more room than its page has left keeps every line of its cells:
// a cell that goes on at the top of a page keeps its page's first line whatever its notes need
// (as a text line does), so its part holds that line and the notes are cut below it, or wait for
// the next page. Notes here take more than the page when they reserve their note area: their
// paragraphs' space after (267, the least of the document's notes', which a page does not keep
// below its last note) counts on top of that area. The reference falls on the cell's first line
// on the table's second page, or near it; the cell is in the table itself or in a table nested in
// it. Also a row whose note's reference went on to the next page when the row was measured with
// its note's room, in a table whose next row's note made it measure its rows again: the cells keep
// that reference on the next page, with its note.
TEST_F(LongNotesTest, ARowWhoseNotesNeedMoreThanThePageKeepsItsCellLines) {
    SetPara(4, 0, 267);  // 16 high, 267 after the paragraph
    // Cells of Lines lines "c" (Note: the cell's line holding the note's reference, 0: none).
    auto fill = [](TCustomRVData* Cell, Integer Lines, Integer Ref, TCustomRVItemInfo* Note) {
        Cell->Clear();
        for (Integer k = 1; k <= Lines; ++k) {
            Cell->AddNLW(u"c", 0, 0);
            if (k == Ref && Note) {
                Cell->AddItem(u"", Note);
                Cell->GetItem(Cell->ItemCount() - 1)->SetSameAsPrev(true);
            }
        }
    };
    // A note of Lines lines of paragraph style Para.
    auto note = [](TCustomRVData* Owner, Integer Lines, Integer Para) {
        auto* n = new TRVFootnoteItemInfo(Owner);
        for (Integer k = 0; k < Lines; ++k) n->Document()->AddNLW(u"n", 0, Para);
        return n;
    };
    struct Case {
        const char* Name;
        Integer Before, Ref;
        bool Nested;
    };
    std::vector<Case> cases;
    // The table starts 10 lines above the page's bottom: its cell's 9th line is the last there.
    for (Integer ref = 8; ref <= 12; ++ref) cases.push_back({"in the table's cell", 50, ref, false});
    for (Integer ref = 8; ref <= 12; ++ref) cases.push_back({"in a nested table's cell", 50, ref, true});
    cases.push_back({"in a nested table's cell, early", 10, 2, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", the note on the cell's line " + std::to_string(c.Ref));
        Restart();
        CountCells = true;
        AddLines(c.Before);
        TRVTableItemInfo* t = RVCreateTableItem(Doc(), 1, 2);
        TCustomRVData* cell = t->Cells(0, 0);
        fill(cell, c.Nested ? 1 : 20, c.Ref, c.Nested ? nullptr : note(cell, 12, 4));
        fill(t->Cells(0, 1), 12, 0, nullptr);
        Doc()->AddItem(u"", t);
        if (c.Nested) {
            // Made inside the table in the document, so that the cell's note is numbered.
            TRVTableItemInfo* inner = RVCreateTableItem(cell, 1, 2);
            fill(inner->Cells(0, 0), 20, c.Ref, note(inner->Cells(0, 0), 12, 4));
            fill(inner->Cells(0, 1), 12, 0, nullptr);
            cell->AddItem(u"", inner);
        }
        AddLines(30);
        Format();
        std::string faults;
        PageLines(c.Before + 30 + 32 + (c.Nested ? 13 : 0), 12, faults);
        EXPECT_EQ(faults, "") << rvtest::DumpPages(P->Data());
    }
    // Two cells with a note each: the first's, on its first line, leaves the second's reference
    // room for its line but not for its note (20 lines), so the second's goes on to the next
    // page; the row is measured again in the room the first note leaves.
    for (Integer ref = 2; ref <= 8; ++ref) {
        SCOPED_TRACE("the second note on the cell's line " + std::to_string(ref));
        Restart();
        CountCells = true;
        AddLines(50);
        TRVTableItemInfo* t = RVCreateTableItem(Doc(), 1, 2);
        fill(t->Cells(0, 0), 12, 1, note(t->Cells(0, 0), 3, 0));
        fill(t->Cells(0, 1), 12, ref, note(t->Cells(0, 1), 20, 0));
        Doc()->AddItem(u"", t);
        AddLines(30);
        Format();
        std::string faults;
        PageLines(50 + 30 + 24, 23, faults);
        EXPECT_EQ(faults, "") << rvtest::DumpPages(P->Data());
    }
}

// Documents of many notes of any length at any place (made from fixed seeds): footnotes, two on
// a line, endnotes, notes in table cells of one line or of rows taller than a page, references
// at the end of chains of keep-with-next paragraphs; every line of the text and of the notes is
// drawn once, inside its page, whatever the mix.
TEST_F(LongNotesTest, ManyNotesOfAnyLengthAreAllPrintedInsideTheirPages) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Restart();
        unsigned x = seed * 2654435761u;
        auto next = [&x](unsigned N) {
            x = x * 1103515245u + 12345u;
            return (x >> 8) % N;
        };
        // Paragraph style 1 keeps its paragraph with the next one: chains of such lines lead up
        // to some references, so that a page may end before the chain.
        while (Style->ParaStyles()->Count() < 2) Style->ParaStyles()->Add();
        Style->ParaStyles()->Items(1)->SetOptions({rvpaoKeepWithNext});
        Integer body = 0, notes = 0;
        for (Integer k = 0; k < 8; ++k) {
            const Integer lines = 1 + static_cast<Integer>(next(50));
            AddLines(lines);
            body += lines;
            const Integer chain = static_cast<Integer>(next(2)) * static_cast<Integer>(next(8));
            for (Integer c = 0; c < chain; ++c) Doc()->AddNLW(u"h", 0, 1);
            body += chain;
            const Integer noteLines = 1 + static_cast<Integer>(next(k % 3 == 0 ? 250 : 40));
            switch (next(4)) {
                case 0: AddTableWithNote(noteLines, 1 + static_cast<Integer>(next(k % 2 == 0 ? 3 : 90))); break;
                case 1: AddNote<TRVEndnoteItemInfo>(noteLines); break;
                case 2: AddNote<TRVFootnoteItemInfo>(noteLines); break;
                default: {
                    // Two notes on one line.
                    const Integer second = 1 + static_cast<Integer>(next(30));
                    AddNote<TRVFootnoteItemInfo>(noteLines);
                    AddNote<TRVFootnoteItemInfo>(second);
                    notes += second;
                    break;
                }
            }
            notes += noteLines;
        }
        const Integer last = 1 + static_cast<Integer>(next(30));
        AddLines(last);
        body += last;
        Format();
        Pages(body, notes);
    }
}

}  // namespace
}  // namespace printcomptest
