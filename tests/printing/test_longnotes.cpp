// Footnotes taller than a page continue over as many pages as they need, as LibreOffice prints
// them: the first lines under their reference's line, then at the top of the note area of each
// following page, which takes at most four fifths of the page, so that every page keeps text;
// notes referenced while one goes on follow it; after the last line of text, pages of notes
// only. Endnotes go on over pages of their own after the text.
//
// The fixture's page holds 60 lines of 16 (971.8); a note area of at most four fifths of it less
// the band above the notes (8.27) holds 48 note lines. Each page is drawn: each line of the body
// ("h") and of the notes ("n") once, inside its page. (test_longnotes_pdf.cpp checks the pages
// the preview and the PDF export draw.)
#include <functional>
#include <sstream>

#include "PrintCompUtil.h"
#include "tables/fmxRVTable.h"

namespace printcomptest {
namespace {

// The text lines a page draws: "x,y text" for each, in drawing order.
std::vector<std::string> LongNoteTextLines(const std::string& Log) {
    std::vector<std::string> lines;
    std::istringstream in(Log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("TextOutWithDX ", 0) == 0) lines.push_back(line.substr(14));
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
    // "body+notes" lines of every page; checks that each line is drawn once, inside its page.
    std::string Pages(Integer BodyLines, Integer NoteLines) {
        std::string s;
        Integer body = 0, notes = 0;
        for (Integer p = 1; p <= P->PagesCount(); ++p) {
            const std::vector<std::string> printed = LongNoteTextLines(Draw(p));
            Integer b = 0, n = 0;
            for (const std::string& line : printed) {
                const bool isBody = line.find("\"h\"") != std::string::npos;
                if (!isBody && line.find("\"n\"") == std::string::npos) continue;
                ++(isBody ? b : n);
                // Text is drawn from the top of its line (16 high): inside the page's 1123.
                const double y = std::stod(line.substr(line.find(',') + 1));
                EXPECT_TRUE(y >= 0 && y + 16 <= 1123) << "page " << p << ": " << line;
            }
            s += (s.empty() ? "" : " ") + std::to_string(b) + "+" + std::to_string(n);
            body += b;
            notes += n;
        }
        EXPECT_EQ(body, BodyLines);
        EXPECT_EQ(notes, NoteLines);
        return s;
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
        // The row with the note goes to the next page with the note's first 48 lines.
        {"in a table cell",
            [this] {
                AddLines(40);
                AddTableWithNote(150);
                AddLines(60);
            },
            100, 150,
            "page 1: di 0 y=0 h=662\n"
            "page 2: di 40 part 2 y=640 y2=660 h=182 notes=1 lastnote=768\n"
            "page 3: di 50 y=842 h=192 continued=768+768\n"
            "page 4: di 62 y=1034 h=192 continued=1536+768\n"
            "page 5: di 74 y=1226 h=432 continued=2304\n",
            "40+0 9+48 12+48 12+48 27+6"},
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
