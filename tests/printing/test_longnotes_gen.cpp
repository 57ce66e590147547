// Documents of notes of every shape, made from seeds, printed to PDF: pagination must end for any
// of them and lose nothing. A seed makes an RTF file on a Letter or A4 page with random margins:
// body paragraphs of one word each ("b0001"), notes of 1 to 400 lines ("n03x012": note 3, line
// 12) whose lines are 8 to 24 pt, some much taller (up to taller than the page), with spaces
// before and after of up to 200 pt; two notes on one line, endnotes, notes in table cells and in
// cells of a table nested in a cell, rows taller than a page (cells of many words, "c0001"),
// heading rows (their words looked for at least once, a note in them printed once), tall body
// lines; and, from a stream of their own, documents of tables nested 2 to 4 deep holding notes.
// Each file is exported to PDF in a child process under a time limit (a run that does not end is
// killed and fails), and read as a reader sees it: pdftotext -bbox gives every word's box, which
// holds ink on the page rendered by pdftoppm at 50 dpi (a word drawn under a clip, the rest of a
// cut cell, is in the text layer but not on the page), overlaps no other word's box (a line drawn
// over another) and lies inside the page's margins, notes too. Every word of the body, the cells
// and the notes is there exactly once (a line taller than the page, which reaches past the
// margins, is only looked for, and where it is drawn on the page its ink and overlaps checked),
// each note's lines in order; the print preview shows as many pages as the PDF has.
//
// The suite runs a few dozen seeds; RV_LONGNOTES_SEEDS=FIRST-LAST runs those seeds instead (for a
// long run by hand: --gtest_filter='LongNotesGen.Every*' or 'LongNotesGen.Nested*' with that
// variable set, RV_LONGNOTES_PARALLEL=N exporting N documents at a time; RV_LONGNOTES_KEEP=DIR
// keeps the RTF files of the seeds that fail there).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LongNotesRunUtil.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"

namespace {

// The seeded generator (a linear congruential one, the same on every machine).
class TLongNotesRandom {
public:
    explicit TLongNotesRandom(unsigned Seed) : FX(Seed * 2654435761u + 12345u) {}
    // 0..N-1.
    int Below(int N) {
        FX = FX * 1103515245u + 12345u;
        return int((FX >> 8) % unsigned(N));
    }
    int Between(int Lo, int Hi) { return Lo + Below(Hi - Lo + 1); }
    bool Chance(int Percent) { return Below(100) < Percent; }

private:
    unsigned FX;
};

std::string LongNotesNum(int N, int Width) {
    std::string s = std::to_string(N);
    return std::string(size_t(std::max<int>(0, Width - int(s.size()))), '0') + s;
}

// One generated document: its RTF, the words it must print, and those on lines taller than the
// page (looked for only).
struct TLongNotesDoc {
    std::string Rtf;
    std::vector<std::string> Words;
    std::set<std::string> Tall;
    // Words of a table's heading rows, drawn on every page of the table (looked for at least
    // once).
    std::set<std::string> Repeated;
    // Each note's words in order.
    std::vector<std::vector<std::string>> Notes;
    // The page's margins in points (every word is drawn inside them).
    longnotesrun::TMargins Margins;
    std::string Summary;
};

class TLongNotesMaker {
public:
    // Nested: the documents of tables nested 2 to 4 deep holding notes, made from a stream of
    // their own (the plain documents of a seed stay as they are).
    explicit TLongNotesMaker(unsigned Seed, bool Nested = false)
        : R(Nested ? Seed * 7919u + 0x5bd1e995u : Seed), R2(Seed ^ 0x846ca68bu), Deep(Nested) {}

    TLongNotesDoc Make() {
        const bool letter = R.Chance(50);
        PageW = letter ? 12240 : 11906;
        PageH = letter ? 15840 : 16838;
        const int ml = R.Between(720, 1800), mr = R.Between(720, 1800), mt = R.Between(720, 1800),
                  mb = R.Between(720, 1800);
        TextW = PageW - ml - mr;
        TextH = PageH - mt - mb;
        Doc.Margins = {ml / 20.0, mr / 20.0, mt / 20.0, mb / 20.0};
        std::string body;
        const int blocks = R.Between(2, 6);
        for (int k = 0; k < blocks / 2 && Deep; ++k) {
            // Body paragraphs, then a table whose cells hold tables 1 to 3 levels deeper.
            const int lines = R.Between(0, 40);
            for (int j = 0; j < lines; ++j) body += BodyPara("");
            body += NestedTable(1, TextW, R.Between(2, 4));
        }
        for (int k = 0; k < blocks && !Deep; ++k) {
            const int lines = R.Between(1, 40);
            for (int j = 0; j < lines; ++j) body += BodyPara("");
            switch (R.Below(9)) {
                case 0:
                case 1: body += BodyPara(Note(false)); break;
                case 2: {
                    // Two notes on one line.
                    std::string notes = Note(false);
                    notes += Note(false);
                    body += BodyPara(notes);
                    break;
                }
                case 3: body += BodyPara(Note(true)); break;                 // an endnote
                case 4:
                case 5: body += Table(false); break;
                case 6: body += Table(true); break;  // a note in a cell of a nested table
                case 7: body += BodyPara("", LineProps(true)); break;  // a tall body line
                default: {
                    // A note on a line of another shape.
                    const std::string note = Note(false);
                    body += BodyPara(note, LineProps(false));
                    break;
                }
            }
        }
        const int last = R.Between(1, 30);
        for (int j = 0; j < last; ++j) body += BodyPara("");
        Doc.Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw" + std::to_string(PageW) +
                  "\\paperh" + std::to_string(PageH) + "\\margl" + std::to_string(ml) + "\\margr" +
                  std::to_string(mr) + "\\margt" + std::to_string(mt) + "\\margb" + std::to_string(mb) + "\n" +
                  body + "}";
        Doc.Summary += " page " + std::string(letter ? "Letter" : "A4") + " text height " +
                       std::to_string(TextH / 20) + " pt";
        return Doc;
    }

private:
    TLongNotesRandom R;
    // The choices added later (heading rows) come from a stream of their own, so that R makes
    // the same documents as before wherever they do not apply.
    TLongNotesRandom R2;
    const bool Deep;
    TLongNotesDoc Doc;
    int PageW = 0, PageH = 0, TextW = 0, TextH = 0;
    int BodyCount = 0, CellCount = 0;

    // The paragraph properties of a line and whether it is taller than the page (in twips:
    // \sl at least, \sb, \sa; the font size in half points goes with the text).
    struct TLine {
        std::string Props;
        int FontHalfPoints = 24;
        bool TallerThanPage = false;
    };
    TLine LineProps(bool Tall) {
        TLine l;
        l.FontHalfPoints = 2 * R.Between(8, 24);
        if (Tall || R.Chance(4)) {
            // From a few lines high to taller than the page.
            const int pick = R.Below(4);
            const int height = pick == 0 ? R.Between(2000, 6000)
                               : pick == 1 ? R.Between(TextH / 2, TextH * 9 / 10)
                               : pick == 2 ? R.Between(TextH * 3 / 4, TextH - 200)
                                           : R.Between(PageH + 500, PageH * 2);
            l.Props += "\\sl" + std::to_string(height) + "\\slmult0";
            l.TallerThanPage = height + 400 > TextH;
        }
        if (R.Chance(15)) l.Props += "\\sb" + std::to_string(R.Between(0, 4000));
        if (R.Chance(15)) l.Props += "\\sa" + std::to_string(R.Between(0, 4000));
        return l;
    }
    TLine LineProps() { return LineProps(false); }

    // A body paragraph of one word, with What (notes) after it.
    std::string BodyPara(const std::string& What) { return BodyPara(What, TLine{}); }
    std::string BodyPara(const std::string& What, const TLine& Line) {
        const std::string word = "b" + LongNotesNum(++BodyCount, 4);
        Doc.Words.push_back(word);
        if (Line.TallerThanPage) Doc.Tall.insert(word);
        return "\\pard\\plain" + Line.Props + "\\fs" + std::to_string(Line.FontHalfPoints) + " " + word + What +
               "\\par\n";
    }

    // A footnote (or an endnote) of 1 to 400 lines, mostly short.
    std::string Note(bool Endnote) {
        const int index = int(Doc.Notes.size()) + 1;
        const int pick = R.Below(10);
        const int lines = Deep ? (pick < 5 ? R.Between(1, 12) : pick < 8 ? R.Between(13, 60) : R.Between(61, 150))
                          : pick < 5 ? R.Between(1, 12)
                          : pick < 9 ? R.Between(13, 120)
                                     : R.Between(121, 400);
        std::vector<std::string> words;
        std::string s = " {\\super\\chftn}{\\footnote" + std::string(Endnote ? "\\ftnalt" : "");
        // Most notes share their lines' shape; some vary it line by line (the last line, for
        // instance, taller, or with a larger space after).
        const bool vary = R.Chance(50);
        const TLine shared = LineProps();
        for (int k = 1; k <= lines; ++k) {
            const TLine line = vary ? (k == lines && R.Chance(50) ? LineProps(R.Chance(50)) : LineProps()) : shared;
            const std::string word = "n" + LongNotesNum(index, 2) + "x" + LongNotesNum(k, 3);
            words.push_back(word);
            Doc.Words.push_back(word);
            if (line.TallerThanPage) Doc.Tall.insert(word);
            s += "\\pard\\plain" + line.Props + "\\fs" + std::to_string(line.FontHalfPoints) +
                 (k == 1 ? " {\\super\\chftn} " : " ") + word + (k < lines ? "\\par" : "") + "\n";
        }
        s += "}";
        Doc.Notes.push_back(words);
        Doc.Summary += " note" + std::to_string(index) + (Endnote ? "(end)" : "") + "=" + std::to_string(lines);
        return s;
    }

    // A cell's text: Words words that wrap over lines of the cell, with What after the first
    // WordsBefore of them.
    std::string CellText(int Words, int WordsBefore, const std::string& What, const std::string& Props,
        bool Heading = false) {
        std::string s = "\\pard\\plain" + Props + "\\intbl\\fs24";
        for (int k = 0; k < Words; ++k) {
            const std::string word = "c" + LongNotesNum(++CellCount, 4);
            Doc.Words.push_back(word);
            if (Heading) Doc.Repeated.insert(word);
            s += " " + word;
            if (k + 1 == WordsBefore) s += What;
        }
        return s;
    }

    // A table of 2 or 3 columns and 1 to 4 rows; one row holds a note in one of its cells (of a
    // table nested in that cell when Nested); some rows are taller than a page. The first of
    // several rows is sometimes a heading row, drawn on every page of the table, and sometimes
    // holds the note (printed once).
    std::string Table(bool Nested) {
        const int cols = R.Between(2, 3), rows = R.Between(1, 4);
        int noteRow = R.Below(rows);
        const int noteCol = R.Below(cols);
        const bool heading = rows >= 2 && R2.Chance(25);
        if (heading && R2.Chance(40)) noteRow = 0;
        std::string rowDef = "\\trowd\\trgaph108";
        for (int c = 1; c <= cols; ++c) rowDef += "\\cellx" + std::to_string(TextW * c / cols);
        std::string s;
        for (int r = 0; r < rows; ++r) {
            const bool headingRow = heading && r == 0;
            const std::string rowProps = headingRow ? rowDef + "\\trhdr" : rowDef;
            s += rowProps + "\n";
            const bool tallRow = R.Chance(20);
            for (int c = 0; c < cols; ++c) {
                const int words = tallRow && c == 0 ? R.Between(300, 700) : R.Between(1, 30);
                const bool note = r == noteRow && c == noteCol;
                if (note && Nested) {
                    // A nested table of two cells, the note in its first.
                    s += CellText(R.Between(1, 6), 0, "", "", headingRow) + "\\par\n";
                    const int innerW = TextW / cols - 400;
                    s += CellText(R.Between(1, 20), 1, Note(false), "\\itap2", headingRow) + "\\nestcell\n";
                    s += CellText(R.Between(1, 5), 0, "", "\\itap2", headingRow) + "\\nestcell\n";
                    s += "{\\*\\nesttableprops\\trowd\\trgaph108\\cellx" + std::to_string(innerW / 2) + "\\cellx" +
                         std::to_string(innerW) + "\\nestrow}{\\nonesttables\\par}\n";
                    s += "\\pard\\plain\\intbl\\itap1\\cell\n";
                } else {
                    const int before = note ? R.Between(1, words) : 0;
                    s += CellText(words, before, note ? Note(false) : "", "", headingRow) + "\\cell\n";
                }
            }
            s += rowProps + "\\row\n";
        }
        Doc.Summary += std::string(Nested ? " nested" : " table") + "(" + std::to_string(cols) + "x" +
                       std::to_string(rows) + (heading ? noteRow == 0 ? ", note in heading" : ", heading" : "") + ")";
        return s;
    }

    // A table at nesting level Level (1: in the body) of Width twips, with tables nested in its
    // cells down to level Deepest: each cell holds paragraphs before and after its nested table,
    // some of them with a note referenced on their first, a middle or their last line (so a row
    // may hold two cells' notes), and some rows are taller than a page.
    std::string NestedTable(int Level, int Width, int Deepest) {
        // Cells stay wide enough for a word and a table nested in them.
        const int cols = R.Between(1, Level == 1 ? 3 : Width >= 4000 ? 2 : 1), rows = R.Between(1, Level == 1 ? 3 : 2);
        std::string rowDef = "\\trowd\\trgaph108";
        for (int c = 1; c <= cols; ++c) rowDef += "\\cellx" + std::to_string(Width * c / cols);
        const std::string itap = "\\itap" + std::to_string(Level);
        std::string s;
        for (int r = 0; r < rows; ++r) {
            if (Level == 1) s += rowDef + "\n";
            const bool tallRow = R.Chance(15);
            for (int c = 0; c < cols; ++c) {
                const bool nest = Level < Deepest && Width / cols >= 2000 && R.Chance(Level == 1 ? 75 : 40);
                const int before = R.Between(nest ? 0 : 1, 2), after = R.Between(0, 2);
                auto para = [&](bool Tall) {
                    const int words = Tall ? R.Between(150, 500) : R.Between(1, 12);
                    int refAfter = 0;
                    if (R.Chance(25)) {
                        const int where = R.Below(3);  // first line, a middle one, the last
                        refAfter = where == 0 ? 1 : where == 1 ? std::max(1, words / 2) : words;
                    }
                    return CellText(words, refAfter, refAfter ? Note(false) : "", itap);
                };
                // The cell's paragraphs, each ended by the next one's start, and the nested table
                // between them (its rows end themselves); the cell ends with a paragraph.
                std::string cell;
                std::string open;  // the paragraph not yet ended
                for (int k = 0; k < before; ++k) {
                    if (!open.empty()) cell += open + "\\par\n";
                    open = para(tallRow && c == 0 && k == 0);
                }
                if (nest) {
                    if (!open.empty()) cell += open + "\\par\n";
                    cell += NestedTable(Level + 1, Width / cols - 400, Deepest);
                    open = "\\pard\\plain\\intbl" + itap;
                }
                for (int k = 0; k < after; ++k) {
                    if (k > 0 || !nest) cell += open + "\\par\n";
                    open = para(false);
                }
                cell += open;
                s += cell + (Level == 1 ? "\\cell\n" : "\\nestcell\n");
            }
            if (Level == 1) s += rowDef + "\\row\n";
            else s += "{\\*\\nesttableprops" + rowDef + "\\nestrow}{\\nonesttables\\par}\n";
        }
        Doc.Summary += " level" + std::to_string(Level) + "(" + std::to_string(cols) + "x" + std::to_string(rows) + ")";
        return s;
    }
};

// The faults of one document's PDF (empty when none).
// The PDF's words are read and its pages rendered in the export's child process
// (LongNotesRender), beside the other exports.
constexpr int LongNotesPerInch = 50;
std::string LongNotesRendered(const std::string& Pdf) { return Pdf + ".render"; }
void LongNotesRender(const std::string& Pdf) {
    rvtest::CommandOutput("pdftotext -bbox '" + Pdf + "' '" + Pdf + ".words'");
    longnotesrun::RenderPdf(Pdf, LongNotesPerInch, LongNotesRendered(Pdf));
}

std::string LongNotesCheck(const TLongNotesDoc& Doc, const std::string& Pdf, const longnotesrun::TRun& Run) {
    if (!Run.Ended || !Run.Saved) return Run.Why;
    std::string faults;
    auto fault = [&](const std::string& F) {
        if (faults.size() < 600) faults += F + "; ";
    };
    const std::string wordsFile = Pdf + ".words";
    const std::vector<longnotesrun::TWord> words = longnotesrun::PdfWordsOf(e2etest::ReadFile(wordsFile));
    std::remove(wordsFile.c_str());
    std::map<std::string, int> seen;
    std::map<std::string, std::pair<int, double>> where;
    for (const longnotesrun::TWord& w : words) {
        ++seen[w.Text];
        where[w.Text] = {w.Page, w.YMin};
        if (Doc.Tall.count(w.Text)) continue;
        if (w.YMin < -0.5 || w.YMax > w.PageHeight + 0.5)
            fault(w.Text + " outside page " + std::to_string(w.Page) + " (y " + std::to_string(int(w.YMin)) + ".." +
                  std::to_string(int(w.YMax)) + " of " + std::to_string(int(w.PageHeight)) + ")");
    }
    for (const std::string& w : Doc.Words) {
        const int n = seen[w];
        if (n == 1 || (n == 0 && Doc.Tall.count(w)) || (n > 1 && Doc.Repeated.count(w))) continue;
        fault(w + " printed " + std::to_string(n) + " times");
    }
    for (const std::vector<std::string>& note : Doc.Notes)
        for (size_t k = 1; k < note.size(); ++k) {
            if (!seen[note[k - 1]] || !seen[note[k]]) continue;
            if (where[note[k]] < where[note[k - 1]]) fault(note[k] + " before " + note[k - 1]);
        }
    // As a reader sees the pages: each word drawn where the text layer has it, over no other and
    // inside the margins.
    const std::set<std::string> named(Doc.Words.begin(), Doc.Words.end());
    const std::vector<longnotesrun::TPageImage> images = longnotesrun::RenderedPages(LongNotesRendered(Pdf));
    if (faults.size() < 600)
        faults += longnotesrun::VisibleWordsFaults(words, images, LongNotesPerInch,
            Doc.Margins, [&](const std::string& W) { return named.count(W) > 0; },
            [&](const std::string& W) { return Doc.Tall.count(W) > 0; });
    const int pages = longnotesrun::PdfPageCount(Pdf);
    if (Run.PreviewPages != pages)
        fault("the preview shows " + std::to_string(Run.PreviewPages) + " pages, the PDF has " + std::to_string(pages));
    return faults;
}

class LongNotesGen : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
            if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
        fmxRVPDFSaveSkiaFMInitialization();
    }
    void TearDown() override { fmxRVPDFSaveSkiaFMFinalization(); }
};

// Makes the documents of Seeds (nested tables of notes when Nested), exports and checks them;
// answers how many failed. RV_LONGNOTES_SEEDS=FIRST-LAST runs those seeds instead, and
// RV_LONGNOTES_PARALLEL=N exports N at a time (2 by default: the suite's share of the machine).
int LongNotesRunSeeds(std::vector<unsigned> seeds, std::string& range, bool Nested) {
    if (const char* given = std::getenv("RV_LONGNOTES_SEEDS")) {
        range = given;
        const size_t dash = range.find('-');
        const unsigned first = unsigned(std::stoul(range.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : unsigned(std::stoul(range.substr(dash + 1)));
        seeds.clear();
        for (unsigned seed = first; seed <= last; ++seed) seeds.push_back(seed);
    }
    int parallel = 2;
    if (const char* given = std::getenv("RV_LONGNOTES_PARALLEL")) parallel = std::max(1, std::atoi(given));
    int failed = 0;
    QTemporaryDir tmp;
    if (!tmp.isValid()) return int(seeds.size());
    // The documents of a batch of seeds are exported two at a time (the machine's two cores).
    for (size_t from = 0; from < seeds.size(); from += 50) {
        const size_t to = std::min(seeds.size(), from + 50);
        std::vector<TLongNotesDoc> docs;
        std::vector<std::string> rtf, pdfs;
        for (size_t k = from; k < to; ++k) {
            docs.push_back(TLongNotesMaker(seeds[k], Nested).Make());
            rtf.push_back(docs.back().Rtf);
            pdfs.push_back(tmp.path().toStdString() + "/seed" + std::to_string(seeds[k]) + ".pdf");
        }
        const std::vector<longnotesrun::TRun> runs = longnotesrun::ExportPdfsLimited(rtf, pdfs, 120, parallel, 1500,
            [&](size_t Job) { LongNotesRender(pdfs[Job]); });
        for (size_t k = 0; k < docs.size(); ++k) {
            const unsigned seed = seeds[from + k];
            const std::string faults = LongNotesCheck(docs[k], pdfs[k], runs[k]);
            EXPECT_EQ(faults, "") << (Nested ? "nested seed " : "seed ") << seed << ":" << docs[k].Summary;
            if (std::getenv("RV_LONGNOTES_SUMMARY")) std::printf("seed %u:%s\n", seed, docs[k].Summary.c_str());
            // RV_LONGNOTES_KEEP=DIR keeps the files of the failing seeds there (RTF and PDF).
            const char* keep = std::getenv("RV_LONGNOTES_KEEP");
            if (!faults.empty() && keep) {
                const std::string name = std::string(keep) + (Nested ? "/nested" : "/seed") + std::to_string(seed);
                std::ofstream(name + ".rtf", std::ios::binary) << docs[k].Rtf;
                std::rename(pdfs[k].c_str(), (name + ".pdf").c_str());
            }
            std::remove(pdfs[k].c_str());
            if (!faults.empty()) ++failed;
        }
    }
    return failed;
}

TEST_F(LongNotesGen, EveryDocumentEndsAndPrintsEveryLineOnceInsideItsPage) {
    // Seeds 1-24 (3, 8, 16 and 23 with heading rows taller than half the page), and seeds whose
    // documents lost lines once: rows going on at a page's top whose notes reserved more than the
    // page (241, 326, and 297 in a nested table), a row whose note's reference the measure with
    // its room sent on (130), a carried note line that waited for the next page above a table
    // starting its parts lower on the page (1748), a note whose first line is taller than the
    // page referenced in a nested table's row that goes on (804), a note going on with a line
    // taller than the page over the pages of a table whose heading row, drawn on each of them,
    // holds a note of its own in a nested table (806). Seeds 10 and 23 (a nested table's cell
    // measured again after its row's notes took room) drew cell lines under the cell's clip;
    // seed 108 (a note carried over the pages of a table whose continuing cells keep a line
    // below the repeated heading rows) pushed the note area below the bottom margin, as did seed
    // 164 (a line of large text whose note, cut below a carried one, took the room below the
    // line's raised reference only).
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 24; ++seed) seeds.push_back(seed);
    for (unsigned seed : {108u, 130u, 164u, 241u, 297u, 326u, 804u, 806u, 1748u}) seeds.push_back(seed);
    std::string range = "1-24, 108, 130, 164, 241, 297, 326, 804, 806, 1748";
    EXPECT_EQ(LongNotesRunSeeds(seeds, range, false), 0) << "of seeds " << range;
}

// Tables nested 2 to 4 deep, with paragraphs before and after the nested tables, notes of 1 to
// 150 lines referenced on a cell paragraph's first, a middle or its last line, two cells' notes
// in one row and rows going on over pages.
TEST_F(LongNotesGen, NestedTablesOfNotesPrintEveryLineOnceInsideItsPage) {
    // Seed 76: a short note in a row whose other cell's long note was cut, printed on no page.
    // Seeds 231, 310 and 311: a row measured again for its notes' room, whose cell's page began
    // inside a nested table that ended on it, kept that table's notes in the page's list, so
    // their lines printed on that page and again where their references went (two or three
    // times).
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 6; ++seed) seeds.push_back(seed);
    for (unsigned seed : {76u, 231u, 310u, 311u}) seeds.push_back(seed);
    std::string range = "1-6, 76, 231, 310, 311";
    EXPECT_EQ(LongNotesRunSeeds(seeds, range, true), 0) << "of nested seeds " << range;
}

// Documents of nested tables made by hand, each the smallest of a shape that once hid lines:
// a cell's first line referencing a note longer than the note area below a paragraph of the
// outer cell (its later lines were clipped, the paragraph after the table drawn over them); a
// row of two nested tables whose first words reference a long note and a short one (the short
// one's text was on no page); rows of nested cells going on over a page. Every word is drawn
// once, where a reader sees it, inside the margins.
struct TNestedCase {
    const char* Name;
    int Body;            // body paragraphs before the table
    bool ParaBefore;     // a paragraph in the outer cell before the nested table
    std::vector<int> NoteLines;  // one nested table per entry, its first word referencing a note of that many lines
    int CellWords;       // words after the reference in each nested cell
};

TLongNotesDoc NestedCaseDoc(const TNestedCase& Case) {
    TLongNotesDoc doc;
    doc.Margins = {72, 72, 72, 72};
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840"
                      "\\margl1440\\margr1440\\margt1440\\margb1440\n";
    int words = 0;
    auto word = [&](char Kind) {
        const std::string w = std::string(1, Kind) + LongNotesNum(++words, 3);
        doc.Words.push_back(w);
        return w;
    };
    for (int k = 0; k < Case.Body; ++k) rtf += "\\pard\\plain\\fs24 " + word('b') + "\\par\n";
    const int cols = int(Case.NoteLines.size());
    std::string rowDef = "\\trowd\\trgaph108";
    for (int c = 1; c <= cols; ++c) rowDef += "\\cellx" + std::to_string(3120 * c);
    rtf += rowDef + "\n";
    for (int c = 0; c < cols; ++c) {
        if (Case.ParaBefore) rtf += "\\pard\\plain\\intbl\\fs24 " + word('c') + " " + word('c') + "\\par\n";
        std::string note = " {\\super\\chftn}{\\footnote";
        std::vector<std::string> lines;
        for (int k = 1; k <= Case.NoteLines[size_t(c)]; ++k) {
            lines.push_back(word('n'));
            note += "\\pard\\plain\\fs24 " + std::string(k == 1 ? "{\\super\\chftn} " : "") + lines.back() +
                    (k < Case.NoteLines[size_t(c)] ? "\\par\n" : "");
        }
        doc.Notes.push_back(lines);
        rtf += "\\pard\\plain\\itap2\\intbl\\fs24 " + word('w') + note + "}";
        for (int k = 0; k < Case.CellWords; ++k) rtf += " " + word('w');
        rtf += "\\nestcell\n{\\*\\nesttableprops\\trowd\\trgaph108\\cellx1463\\nestrow}{\\nonesttables\\par}\n"
               "\\pard\\plain\\intbl\\itap1\\cell\n";
    }
    rtf += rowDef + "\\row\n";
    for (int k = 0; k < 3; ++k) rtf += "\\pard\\plain\\fs24 " + word('a') + "\\par\n";
    doc.Rtf = rtf + "}";
    return doc;
}

TEST_F(LongNotesGen, NestedCellsWithNotesAreSeenWhole) {
    const std::vector<TNestedCase> cases = {
        {"long note on the first line below a paragraph", 20, true, {40}, 18},
        {"long and short notes of two nested cells", 20, true, {64, 3}, 18},
        {"long and short notes, nested cells going on", 36, false, {64, 3}, 60},
        {"two long notes, nested cells going on", 30, true, {45, 50}, 40},
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::vector<TLongNotesDoc> docs;
    std::vector<std::string> rtf, pdfs;
    for (size_t k = 0; k < cases.size(); ++k) {
        docs.push_back(NestedCaseDoc(cases[k]));
        rtf.push_back(docs.back().Rtf);
        pdfs.push_back(tmp.path().toStdString() + "/case" + std::to_string(k) + ".pdf");
    }
    const std::vector<longnotesrun::TRun> runs =
        longnotesrun::ExportPdfsLimited(rtf, pdfs, 120, 2, 1500, [&](size_t Job) { LongNotesRender(pdfs[Job]); });
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(LongNotesCheck(docs[k], pdfs[k], runs[k]), "") << cases[k].Name;
}

// A line of large text ending in a note's reference, whose raised number reaches less far down
// than the text before it: the note takes the room below the whole line. Each shape is a
// document of pages that each end with such a line after 38, 39, ... 47 lines of 12 pt, so that
// one of them ends where the line's text, but not its reference, leaves too little room for
// the note (on A4 with 1-inch margins): a note of 3 lines printed whole, and a note of 60 lines
// cut below a note carried over from the page before.
struct TLargeRefCase {
    const char* Name;
    int NoteLines;     // the lines of each page's note
    int CarriedLines;  // a note of that many lines referenced on each page's first line (0: none)
};

TLongNotesDoc LargeRefDoc(const TLargeRefCase& Case) {
    TLongNotesDoc doc;
    doc.Margins = {72, 72, 72, 72};
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw11906\\paperh16838"
                      "\\margl1440\\margr1440\\margt1440\\margb1440\n";
    int words = 0;
    auto word = [&](char Kind) {
        const std::string w = std::string(1, Kind) + LongNotesNum(++words, 4);
        doc.Words.push_back(w);
        return w;
    };
    auto note = [&](int Lines) {
        std::string s = "{\\super\\chftn}{\\footnote";
        std::vector<std::string> lines;
        for (int k = 1; k <= Lines; ++k) {
            lines.push_back(word('n'));
            s += "\\pard\\plain\\fs24 " + std::string(k == 1 ? "{\\super\\chftn} " : "") + lines.back() +
                 (k < Lines ? "\\par\n" : "");
        }
        doc.Notes.push_back(lines);
        return s + "}";
    };
    for (int before = 38; before <= 47; ++before) {
        for (int k = 0; k < before; ++k) {
            const std::string carried = k == 0 && Case.CarriedLines > 0 ? " " + note(Case.CarriedLines) : "";
            rtf += "\\pard\\plain\\fs24 " + word('b') + carried + "\\par\n";
        }
        rtf += "\\pard\\plain\\fs46 " + word('w') + note(Case.NoteLines) + "\\par\n";
        rtf += "\\pard\\plain\\fs24 " + word('a') + "\\par\n\\page\n";
    }
    doc.Rtf = rtf + "}";
    return doc;
}

TEST_F(LongNotesGen, ANoteTakesTheRoomBelowItsWholeLine) {
    const std::vector<TLargeRefCase> cases = {
        {"a short note printed whole", 3, 0},
        {"a long note cut below a carried one", 60, 70},
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::vector<TLongNotesDoc> docs;
    std::vector<std::string> rtf, pdfs;
    for (size_t k = 0; k < cases.size(); ++k) {
        docs.push_back(LargeRefDoc(cases[k]));
        rtf.push_back(docs.back().Rtf);
        pdfs.push_back(tmp.path().toStdString() + "/case" + std::to_string(k) + ".pdf");
    }
    const std::vector<longnotesrun::TRun> runs =
        longnotesrun::ExportPdfsLimited(rtf, pdfs, 120, 2, 1500, [&](size_t Job) { LongNotesRender(pdfs[Job]); });
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(LongNotesCheck(docs[k], pdfs[k], runs[k]), "") << cases[k].Name;
}

}  // namespace

namespace {

// The files of two reports, written by pandoc (and one by LibreOffice from pandoc's DOCX): notes
// whose last line is taller than the note area (a 520 pt "W") or whose last paragraph's space
// after (200 pt) is larger than the other notes', on the 4th of 34 paragraphs, which made
// printing go on for ever; and a table row holding a long note after 20 paragraphs, whose first
// line and second cell were lost. Each is exported to PDF under a time limit: every word of its
// Markdown source that names itself (b001, n060, s30, ROWSTART, ...) is printed once, inside
// its page, and the preview shows as many pages as the PDF has.
TEST_F(LongNotesGen, ReportedFilesEndAndKeepEveryLine) {
    const std::string data = std::string(RV_TEST_DATA_DIR) + "/printing/";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::vector<std::pair<std::string, std::string>> files = {
        {"longnote_tall_last_line.rtf", "longnote_tall_last_line.md"},
        {"longnote_space_after.rtf", "longnote_space_after.md"},
        {"longnote_row.docx", "longnote_row.md"},
        {"longnote_row.rtf", "longnote_row.md"},
    };
    std::vector<std::string> docs, pdfs;
    for (const auto& [file, source] : files) {
        docs.push_back(e2etest::ReadFile(data + file));
        pdfs.push_back(tmp.path().toStdString() + "/" + file + ".pdf");
    }
    const std::vector<longnotesrun::TRun> runs =
        longnotesrun::ExportPdfsLimited(docs, pdfs, 120, 2, 1500, [&](size_t Job) { LongNotesRender(pdfs[Job]); });
    static const std::regex token(R"(\b([bamns][0-9]{2,3}|ROWSTART|CELLTWO|ROWTWO|CELLFOUR)\b)");
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].first);
        TLongNotesDoc doc;
        const std::string md = e2etest::ReadFile(data + files[k].second);
        for (std::sregex_iterator it(md.begin(), md.end(), token), end; it != end; ++it) doc.Words.push_back((*it)[1]);
        if (files[k].first.find("tall") != std::string::npos) doc.Words.push_back("W");
        ASSERT_GT(doc.Words.size(), 30u);
        EXPECT_EQ(LongNotesCheck(doc, pdfs[k], runs[k]), "");
    }
}

}  // namespace
