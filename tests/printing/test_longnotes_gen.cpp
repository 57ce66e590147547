// Documents of notes of every shape, made from seeds, printed to PDF: pagination must end for any
// of them and lose nothing. A seed makes an RTF file on a Letter or A4 page with random margins:
// body paragraphs of one word each ("b0001"), notes of 1 to 400 lines ("n03x012": note 3, line
// 12) whose lines are 8 to 24 pt, some much taller (up to taller than the page), with spaces
// before and after of up to 200 pt; two notes on one line, endnotes, notes in table cells and in
// cells of a table nested in a cell, rows taller than a page (cells of many words, "c0001"),
// heading rows (their words looked for at least once, a note in them printed once), tall body
// lines. Each file is exported to PDF in a child process under a time limit (a run that
// does not end is killed and fails), and read with pdftotext: every word of the body, the cells
// and the notes is there exactly once, none below its page's bottom edge (a line taller than the
// page itself is only looked for), each note's lines in order; the print preview shows as many
// pages as the PDF has.
//
// The suite runs a few dozen seeds; RV_LONGNOTES_SEEDS=FIRST-LAST runs those seeds instead (for a
// long run by hand: --gtest_filter='LongNotesGen.*' with that variable set; RV_LONGNOTES_KEEP=DIR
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
    std::string Summary;
};

class TLongNotesMaker {
public:
    explicit TLongNotesMaker(unsigned Seed) : R(Seed), R2(Seed ^ 0x846ca68bu) {}

    TLongNotesDoc Make() {
        const bool letter = R.Chance(50);
        PageW = letter ? 12240 : 11906;
        PageH = letter ? 15840 : 16838;
        const int ml = R.Between(720, 1800), mr = R.Between(720, 1800), mt = R.Between(720, 1800),
                  mb = R.Between(720, 1800);
        TextW = PageW - ml - mr;
        TextH = PageH - mt - mb;
        std::string body;
        const int blocks = R.Between(2, 6);
        for (int k = 0; k < blocks; ++k) {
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
        const int lines = pick < 5 ? R.Between(1, 12) : pick < 9 ? R.Between(13, 120) : R.Between(121, 400);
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
};

// The faults of one document's PDF (empty when none).
std::string LongNotesCheck(const TLongNotesDoc& Doc, const std::string& Pdf, const longnotesrun::TRun& Run) {
    if (!Run.Ended || !Run.Saved) return Run.Why;
    std::string faults;
    auto fault = [&](const std::string& F) {
        if (faults.size() < 600) faults += F + "; ";
    };
    const std::vector<longnotesrun::TWord> words = longnotesrun::PdfWords(Pdf);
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
    const int pages = longnotesrun::PdfPageCount(Pdf);
    if (Run.PreviewPages != pages)
        fault("the preview shows " + std::to_string(Run.PreviewPages) + " pages, the PDF has " + std::to_string(pages));
    return faults;
}

class LongNotesGen : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"pdftotext", "pdfinfo"})
            if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
        fmxRVPDFSaveSkiaFMInitialization();
    }
    void TearDown() override { fmxRVPDFSaveSkiaFMFinalization(); }
};

TEST_F(LongNotesGen, EveryDocumentEndsAndPrintsEveryLineOnceInsideItsPage) {
    // Seeds 1-24 (3, 8, 16 and 23 with heading rows taller than half the page), and seeds whose
    // documents lost lines once: rows going on at a page's top whose notes reserved more than the
    // page (241, 326, and 297 in a nested table), a row whose note's reference the measure with
    // its room sent on (130), a carried note line that waited for the next page above a table
    // starting its parts lower on the page (1748), a note whose first line is taller than the
    // page referenced in a nested table's row that goes on (804), a note going on with a line
    // taller than the page over the pages of a table whose heading row, drawn on each of them,
    // holds a note of its own in a nested table (806).
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 24; ++seed) seeds.push_back(seed);
    for (unsigned seed : {130u, 241u, 297u, 326u, 804u, 806u, 1748u}) seeds.push_back(seed);
    std::string range = "1-24, 130, 241, 297, 326, 804, 806, 1748";
    if (const char* given = std::getenv("RV_LONGNOTES_SEEDS")) {
        range = given;
        const size_t dash = range.find('-');
        const unsigned first = unsigned(std::stoul(range.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : unsigned(std::stoul(range.substr(dash + 1)));
        seeds.clear();
        for (unsigned seed = first; seed <= last; ++seed) seeds.push_back(seed);
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The documents of a batch of seeds are exported two at a time (the machine's two cores).
    int failed = 0;
    for (size_t from = 0; from < seeds.size(); from += 50) {
        const size_t to = std::min(seeds.size(), from + 50);
        std::vector<TLongNotesDoc> docs;
        std::vector<std::string> rtf, pdfs;
        for (size_t k = from; k < to; ++k) {
            docs.push_back(TLongNotesMaker(seeds[k]).Make());
            rtf.push_back(docs.back().Rtf);
            pdfs.push_back(tmp.path().toStdString() + "/seed" + std::to_string(seeds[k]) + ".pdf");
        }
        const std::vector<longnotesrun::TRun> runs = longnotesrun::ExportPdfsLimited(rtf, pdfs, 120);
        for (size_t k = 0; k < docs.size(); ++k) {
            const unsigned seed = seeds[from + k];
            const std::string faults = LongNotesCheck(docs[k], pdfs[k], runs[k]);
            std::remove(pdfs[k].c_str());
            EXPECT_EQ(faults, "") << "seed " << seed << ":" << docs[k].Summary;
            if (std::getenv("RV_LONGNOTES_SUMMARY")) std::printf("seed %u:%s\n", seed, docs[k].Summary.c_str());
            if (faults.empty()) continue;
            ++failed;
            // RV_LONGNOTES_KEEP=DIR keeps the files of the failing seeds there.
            if (const char* keep = std::getenv("RV_LONGNOTES_KEEP"))
                std::ofstream(std::string(keep) + "/seed" + std::to_string(seed) + ".rtf", std::ios::binary) << docs[k].Rtf;
        }
    }
    EXPECT_EQ(failed, 0) << "of seeds " << range;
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
    const std::vector<longnotesrun::TRun> runs = longnotesrun::ExportPdfsLimited(docs, pdfs, 120);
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
