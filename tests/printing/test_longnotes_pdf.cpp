// Long footnotes of real files in our PDF beside LibreOffice's: pandoc writes DOCX files of 100
// body paragraphs with a footnote of 150 or 400 one-line paragraphs on the 40th, or two such
// notes on the 40th and 42nd, and an RTF file with an endnote of 150 lines (pandoc's footnote
// marked as an endnote, on a Letter page with margins of an inch); each is opened with its page, exported to PDF and read with
// pdftotext: every line of the text and of the notes is there once, the notes in order, and every
// word lies inside its page; the page count is LibreOffice's for the same file within one page
// (LibreOffice's counts measured once with soffice --headless --convert-to pdf and pdfinfo on
// pandoc's default Letter page: 9, 21, 16 and 10 pages). The print preview shows the same pages.
// Skipped without pandoc, pdftotext or pdfinfo.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2ETestUtil.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "printing/fmxRVPrintPreview.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "support/RVTestWordImport.h"

namespace {

std::string LongNotesRun(const std::string& Cmd) {
    std::string out;
    if (FILE* f = popen((Cmd + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

std::string LongNotesNum(int N) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", N);
    return b;
}

// A file's Markdown: 100 body paragraphs ("b001 ..."), notes of the given lines on the given
// paragraphs (line k of note j: "n<j>x<k> ..."), and LibreOffice's page count for it. Tokens:
// every body and note line's token, in order of reading.
struct TLongNotesFile {
    std::string Name, Markdown;
    int TheirPages = 0;
    bool Endnotes = false;  // an RTF file whose notes are endnotes, else a DOCX file
    std::vector<std::string> BodyTokens, NoteTokens;
};

TLongNotesFile LongNotesFile(const std::string& Name, const std::vector<std::pair<int, int>>& Notes, int TheirPages,
    bool Endnotes = false) {
    TLongNotesFile f;
    f.Name = Name;
    f.TheirPages = TheirPages;
    f.Endnotes = Endnotes;
    std::string body, notes;
    for (int i = 1; i <= 100; ++i) {
        const std::string token = "b" + LongNotesNum(i);
        f.BodyTokens.push_back(token);
        std::string p = token + " says a few words about the weather and the sea.";
        for (size_t j = 0; j < Notes.size(); ++j)
            if (Notes[j].first == i) {
                const std::string mark = "[^" + std::to_string(j + 1) + "]";
                p += mark;
                notes += "\n\n" + mark + ":";
                for (int k = 1; k <= Notes[j].second; ++k) {
                    const std::string nt = "n" + std::to_string(j + 1) + "x" + LongNotesNum(k);
                    f.NoteTokens.push_back(nt);
                    notes += (k == 1 ? " " : "\n\n    ") + nt + " of a long footnote.";
                }
            }
        body += (i > 1 ? "\n\n" : "") + p;
    }
    f.Markdown = body + notes + "\n";
    return f;
}

// A word of a PDF page as pdftotext -bbox gives it.
struct TLongNotesWord {
    std::string Text;
    int Page = 0;
    bool Inside = true;
};

std::vector<TLongNotesWord> LongNotesWords(const std::string& Pdf) {
    std::vector<TLongNotesWord> words;
    const std::string html = LongNotesRun("pdftotext -bbox '" + Pdf + "' -");
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    double w = 0, h = 0;
    int pageNo = 0;
    std::istringstream in(html);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, page)) {
            w = std::stod(m[1]);
            h = std::stod(m[2]);
            ++pageNo;
        } else if (std::regex_search(line, m, word)) {
            TLongNotesWord x;
            x.Text = m[5];
            x.Page = pageNo;
            x.Inside = std::stod(m[1]) >= 0 && std::stod(m[2]) >= 0 && std::stod(m[3]) <= w && std::stod(m[4]) <= h;
            words.push_back(x);
        }
    }
    return words;
}

int LongNotesPageCount(const std::string& Pdf) {
    const std::string info = LongNotesRun("pdfinfo '" + Pdf + "'");
    std::smatch m;
    static const std::regex pages(R"(Pages:\s+([0-9]+))");
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// Opens the DOCX file with its page and exports it to Pdf; false when either fails. PreviewPages:
// the last page a print preview of the same formatting shows; Endnotes: whether it printed endnotes.
bool LongNotesOurPdf(const std::string& Docx, const std::string& Pdf, int& PreviewPages, bool& Endnotes) {
    TRVStyle style;
    style.ConvertToDifferentUnits(rvstuTwips);
    rvtest::TWordImportInstalled wordImport;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    viewer.SetLeftMargin(0);
    viewer.SetRightMargin(0);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    if (!e2etest::LoadBytes(viewer, e2etest::ReadFile(Docx), loaded)) return false;
    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = int(std::lround(double(params->PageWidth) * 96 / perInch));
    print.VirtualPrinter.PageHeight = int(std::lround(double(params->PageHeight) * 96 / perInch));
    print.AssignSource(&viewer);
    print.AssignDocParameters(params);
    if (!print.SavePDF(QString::fromStdString(Pdf).toStdU16String())) return false;
    // The preview draws the pages the PDF export draws (both through DrawPreview): as many.
    TRVPrintPreview preview;
    preview.SetRVPrint(&print);
    preview.Last();
    PreviewPages = preview.PageNo();
    Endnotes = print.rv()->FEndnotes != nullptr;
    return true;
}

}  // namespace

TEST(LongNotesPdf, EveryLineOnceInsideItsPageAndPagesAsLibreOfficeMakesThem) {
    for (const char* program : {"pandoc", "pdftotext", "pdfinfo"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    fmxRVPDFSaveSkiaFMInitialization();
    struct TSaverGuard {
        ~TSaverGuard() { fmxRVPDFSaveSkiaFMFinalization(); }
    } saverGuard;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    const std::vector<TLongNotesFile> files = {
        LongNotesFile("note150", {{40, 150}}, 9),
        LongNotesFile("note400", {{40, 400}}, 21),
        LongNotesFile("twonotes", {{40, 150}, {42, 150}}, 16),
        LongNotesFile("endnote", {{40, 150}}, 10, true),
    };
    for (const TLongNotesFile& f : files) {
        SCOPED_TRACE(f.Name);
        std::ofstream(dir + "/" + f.Name + ".md") << f.Markdown;
        const std::string file = dir + "/" + f.Name + (f.Endnotes ? ".rtf" : ".docx");
        ASSERT_EQ(std::system(("cd '" + dir + "' && pandoc -s " + f.Name + ".md -o '" + file + "'").c_str()), 0);
        if (f.Endnotes) {
            // pandoc's RTF: its page made Letter with margins of an inch, its notes endnotes.
            std::string rtf = e2etest::ReadFile(file);
            const size_t deff = rtf.find("\\deff0");
            ASSERT_NE(deff, std::string::npos);
            rtf.insert(deff + 6, "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440");
            for (size_t at = rtf.find("\\footnote"); at != std::string::npos; at = rtf.find("\\footnote", at + 1))
                rtf.insert(at + 9, "\\ftnalt");
            std::ofstream(file, std::ios::binary) << rtf;
        }
        const std::string ours = dir + "/" + f.Name + ".pdf";
        int previewPages = 0;
        bool endnotes = false;
        ASSERT_TRUE(LongNotesOurPdf(file, ours, previewPages, endnotes));
        EXPECT_EQ(endnotes, f.Endnotes);
        const std::vector<TLongNotesWord> words = LongNotesWords(ours);
        std::map<std::string, int> seen;
        std::vector<std::string> noteOrder;
        int outside = 0;
        for (const TLongNotesWord& w : words) {
            if (!w.Inside) ++outside;
            ++seen[w.Text];
            if (w.Text.size() >= 4 && w.Text[0] == 'n' && w.Text.find('x') != std::string::npos) noteOrder.push_back(w.Text);
        }
        EXPECT_EQ(outside, 0);
        for (const std::vector<std::string>* tokens : {&f.BodyTokens, &f.NoteTokens})
            for (const std::string& t : *tokens) EXPECT_EQ(seen[t], 1) << t;
        EXPECT_EQ(noteOrder, f.NoteTokens);
        const int ourPages = LongNotesPageCount(ours);
        EXPECT_EQ(previewPages, ourPages);
        EXPECT_LE(std::abs(ourPages - f.TheirPages), 1) << "ours " << ourPages << ", LibreOffice's " << f.TheirPages;
    }
}
