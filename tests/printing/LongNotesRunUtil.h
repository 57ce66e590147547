// Exporting a document to PDF in a child process under a time and memory limit, for the tests of
// pagination that must end whatever the document: the child opens the document (RTF or DOCX)
// with its page, exports it to PDF and counts the print preview's pages; the parent waits for
// its answer and kills a child that runs past the limit or grows past the memory bound, which
// fails the run instead of hanging the test program. The PDF is read with pdftotext -bbox.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2ETestUtil.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPrintPreview.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "support/RVTestWordImport.h"

namespace longnotesrun {

// Opens Bytes with its page, exports it to Pdf; answers false when either fails. PreviewPages:
// the page count the print preview of the same print component shows.
inline bool ExportPdf(const std::string& Bytes, const std::string& Pdf, int& PreviewPages) {
    TRVStyle style;
    style.ConvertToDifferentUnits(rvstuTwips);
    rvtest::TWordImportInstalled wordImport;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    viewer.SetLeftMargin(0);
    viewer.SetRightMargin(0);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    if (!e2etest::LoadBytes(viewer, Bytes, loaded)) return false;
    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = int(std::lround(double(params->PageWidth) * 96 / perInch));
    print.VirtualPrinter.PageHeight = int(std::lround(double(params->PageHeight) * 96 / perInch));
    print.AssignSource(&viewer);
    print.AssignDocParameters(params);
    if (!print.SavePDF(QString::fromStdString(Pdf).toStdU16String())) return false;
    TRVPrintPreview preview;
    preview.SetRVPrint(&print);
    preview.Last();
    PreviewPages = preview.PageNo();
    return true;
}

// The outcome of one export in a child process.
struct TRun {
    bool Ended = false;    // the child answered before the limit
    bool Saved = false;    // the export answered true
    int PreviewPages = 0;  // the preview's page count
    std::string Why;       // what went wrong, for the failure message
};

// The resident memory of process Pid in megabytes (0 when it cannot be read).
inline long ResidentMB(pid_t Pid) {
    std::ifstream statm("/proc/" + std::to_string(Pid) + "/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// A child process exporting one document.
struct TChild {
    pid_t Pid = -1;
    int Fd = -1;
    size_t Job = 0;
    std::chrono::steady_clock::time_point Deadline;
    std::string Answer;
};

// Starts ExportPdf (Bytes to Pdf) in a child process that writes its answer to a pipe; After,
// when given, runs in the child once the PDF is saved (work on the PDF that runs beside the other
// children instead of after them).
inline bool StartChild(const std::string& Bytes, const std::string& Pdf, TChild& Child,
    const std::function<void()>& After = {}) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        int pages = 0;
        const bool ok = ExportPdf(Bytes, Pdf, pages);
        if (ok && After) After();
        const std::string answer = (ok ? "saved " : "failed ") + std::to_string(pages) + "\n";
        [[maybe_unused]] const ssize_t n = write(fds[1], answer.data(), answer.size());
        close(fds[1]);
        _exit(0);  // no destructors, no leak report of the copied process
    }
    close(fds[1]);
    Child.Pid = pid;
    Child.Fd = fds[0];
    Child.Answer.clear();
    return true;
}

// Exports each of Docs to Pdfs[k] in child processes, Parallel at a time (After (k) runs in the
// child of Docs[k] once its PDF is saved); a child still running after Seconds, or holding more
// than MaxMB of memory, is killed and its run fails. A run that
// only ran out of time is tried once more (a machine busy with other work can slow a child
// down that much; pagination that never ends runs out of time again, and grows meanwhile).
inline std::vector<TRun> ExportPdfsLimited(const std::vector<std::string>& Docs, const std::vector<std::string>& Pdfs,
    double Seconds, int Parallel = 2, long MaxMB = 1500, const std::function<void(size_t)>& After = {}) {
    std::vector<TRun> runs(Docs.size());
    std::vector<TChild> children;
    std::vector<size_t> again;  // runs that ran out of time once
    std::vector<bool> retried(Docs.size(), false);
    size_t next = 0;
    auto finish = [&](TChild& c, const std::string& Why) {
        if (!Why.empty()) kill(c.Pid, SIGKILL);
        close(c.Fd);
        int status = 0;
        waitpid(c.Pid, &status, 0);
        TRun& run = runs[c.Job];
        if (!Why.empty()) {
            run.Why = Why;
            if (Why.rfind("did not end", 0) == 0 && !retried[c.Job]) {
                retried[c.Job] = true;
                again.push_back(c.Job);
            }
            return;
        }
        std::istringstream in(c.Answer);
        std::string word;
        in >> word >> run.PreviewPages;
        run.Ended = !word.empty();
        run.Saved = word == "saved";
        if (!run.Ended) run.Why = "the child died (status " + std::to_string(status) + ")";
        else if (!run.Saved) run.Why = "the export failed";
    };
    while (next < Docs.size() || !again.empty() || !children.empty()) {
        while ((next < Docs.size() || !again.empty()) && int(children.size()) < Parallel) {
            TChild c;
            if (!again.empty()) {
                c.Job = again.back();
                again.pop_back();
            } else {
                c.Job = next++;
            }
            c.Deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                 std::chrono::duration<double>(Seconds));
            runs[c.Job] = TRun{};
            const size_t job = c.Job;
            std::function<void()> after;
            if (After) after = [&After, job] { After(job); };
            if (StartChild(Docs[c.Job], Pdfs[c.Job], c, after)) children.push_back(c);
            else runs[c.Job].Why = "no child process";
        }
        if (children.empty()) break;
        std::vector<pollfd> fds;
        for (const TChild& c : children) fds.push_back(pollfd{c.Fd, POLLIN, 0});
        // Wake at least every 100 ms to look at the children's memory and time.
        poll(fds.data(), nfds_t(fds.size()), 100);
        const auto now = std::chrono::steady_clock::now();
        for (size_t k = children.size(); k-- > 0;) {
            TChild& c = children[k];
            std::string why;
            bool done = false;
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[256];
                const ssize_t n = read(c.Fd, buf, sizeof buf);
                if (n > 0) c.Answer.append(buf, size_t(n));
                else done = true;  // the child closed its end: it has answered or died
            }
            if (!done && now > c.Deadline) why = "did not end within " + std::to_string(int(Seconds)) + " s";
            else if (!done)
                if (const long mb = ResidentMB(c.Pid); mb > MaxMB) why = "grew to " + std::to_string(mb) + " MB";
            if (done || !why.empty()) {
                finish(c, why);
                children.erase(children.begin() + long(k));
            }
        }
    }
    return runs;
}

// What Work answers, run in a child process under the same limits (for pagination that may not
// end): Ended is false, with Why, when the child was killed or died.
inline TRun RunLimited(const std::function<std::string()>& Work, double Seconds, std::string& Answer,
    long MaxMB = 1500) {
    TRun run;
    int fds[2];
    Answer.clear();
    if (pipe(fds) != 0) {
        run.Why = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        run.Why = "no fork";
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string answer = "ok\n" + Work();
        for (size_t at = 0; at < answer.size();) {
            const ssize_t n = write(fds[1], answer.data() + at, answer.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(Seconds));
    std::string got;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        poll(&p, 1, 100);
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline) run.Why = "did not end within " + std::to_string(int(Seconds)) + " s";
        else if (const long mb = ResidentMB(pid); mb > MaxMB) run.Why = "grew to " + std::to_string(mb) + " MB";
        if (!run.Why.empty()) break;
    }
    close(fds[0]);
    if (!run.Why.empty()) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.Why.empty()) return run;
    run.Ended = got.rfind("ok\n", 0) == 0;
    if (!run.Ended) {
        run.Why = "the child died (status " + std::to_string(status) + ")";
        return run;
    }
    run.Saved = true;
    Answer = got.substr(3);
    return run;
}

// One document, as ExportPdfsLimited.
inline TRun ExportPdfLimited(const std::string& Bytes, const std::string& Pdf, double Seconds, long MaxMB = 1500) {
    return ExportPdfsLimited({Bytes}, {Pdf}, Seconds, 1, MaxMB).front();
}

// A word of a PDF page as pdftotext -bbox gives it, with its page's size.
struct TWord {
    std::string Text;
    int Page = 0;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0, PageWidth = 0, PageHeight = 0;
};

// The words of pdftotext -bbox's output Html.
inline std::vector<TWord> PdfWordsOf(const std::string& Html) {
    std::vector<TWord> words;
    const std::string& html = Html;
    // The lines are read by hand: a regular expression per line of thousands of words made the
    // check of a document cost more than its export.
    auto attr = [](const std::string& Line, const char* Name, double& Value) {
        const size_t at = Line.find(Name);
        if (at == std::string::npos) return false;
        Value = std::strtod(Line.c_str() + at + std::strlen(Name), nullptr);
        return true;
    };
    double w = 0, h = 0;
    int pageNo = 0;
    std::istringstream in(html);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (line.compare(start, 6, "<page ") == 0) {
            if (attr(line, "width=\"", w) && attr(line, "height=\"", h)) ++pageNo;
        } else if (line.compare(start, 6, "<word ") == 0) {
            TWord x;
            const size_t open = line.find('>', start), close = line.find("</word>", start);
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            if (!attr(line, "xMin=\"", x.XMin) || !attr(line, "yMin=\"", x.YMin) || !attr(line, "xMax=\"", x.XMax) ||
                !attr(line, "yMax=\"", x.YMax))
                continue;
            x.Text = line.substr(open + 1, close - open - 1);
            x.Page = pageNo;
            x.PageWidth = w;
            x.PageHeight = h;
            words.push_back(x);
        }
    }
    return words;
}

inline std::vector<TWord> PdfWords(const std::string& Pdf) {
    return PdfWordsOf(rvtest::CommandOutput("pdftotext -bbox '" + Pdf + "' -"));
}

inline int PdfPageCount(const std::string& Pdf) {
    const std::string info = rvtest::CommandOutput("pdfinfo '" + Pdf + "'");
    std::smatch m;
    static const std::regex pages(R"(Pages:\s+([0-9]+))");
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

}  // namespace longnotesrun

namespace longnotesrun {

// A page of a PDF rendered in grey (one byte a pixel, 0 black).
struct TPageImage {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;
    // Ink: small text at a low resolution is drawn in greys, none of them dark.
    bool Inked(int X, int Y) const {
        return X >= 0 && Y >= 0 && X < Width && Y < Height && Pixels[size_t(Y) * size_t(Width) + size_t(X)] < 192;
    }
};

// Renders every page of Pdf at PerInch pixels per inch with pdftoppm into files named from Base,
// for RenderedPages.
inline void RenderPdf(const std::string& Pdf, int PerInch, const std::string& Base) {
    rvtest::CommandOutput("pdftoppm -gray -r " + std::to_string(PerInch) + " '" + Pdf + "' '" + Base + "'");
}

// The pages RenderPdf rendered into files named from Base (the files are removed); empty when
// there are none.
inline std::vector<TPageImage> RenderedPages(const std::string& Base) {
    const std::string& base = Base;
    std::vector<TPageImage> pages;
    for (int page = 1;; ++page) {
        // pdftoppm pads the page number to the width of the last one.
        std::ifstream in;
        std::string name;
        for (int width = 1; width <= 5 && !in.is_open(); ++width) {
            std::string digits = std::to_string(page);
            if (int(digits.size()) > width) continue;
            digits.insert(0, size_t(width) - digits.size(), '0');
            name = base + "-" + digits + ".pgm";
            in.open(name, std::ios::binary);
        }
        if (!in.is_open()) break;
        std::string magic;
        TPageImage img;
        int max = 0;
        in >> magic >> img.Width >> img.Height >> max;
        in.get();
        img.Pixels.resize(size_t(img.Width) * size_t(img.Height));
        in.read(reinterpret_cast<char*>(img.Pixels.data()), std::streamsize(img.Pixels.size()));
        const bool good = magic == "P5" && in.gcount() == std::streamsize(img.Pixels.size());
        in.close();
        std::remove(name.c_str());
        if (!good) break;
        pages.push_back(std::move(img));
    }
    return pages;
}

// The page's text area in points, from the page's edges; a margin below 0 is not checked.
struct TMargins {
    double Left = -1, Right = -1, Top = -1, Bottom = -1;
};

// What a reader of the rendered pages would miss of Words (as pdftotext -bbox reads them):
// a word with no ink in its box (drawn under a clip, or off the page), two words whose boxes
// overlap (a line drawn over another), a word outside the page's text area (Margins). Looked:
// the words looked at (the document's own: note numbers, small and raised, are left out). Tall:
// words of lines taller than the page, which reach past its margins: where they are drawn on the
// page they are checked for ink and overlaps.
inline std::string VisibleWordsFaults(const std::vector<TWord>& Words, const std::vector<TPageImage>& Pages,
    int PerInch, const TMargins& Margins, const std::function<bool(const std::string&)>& Looked,
    const std::function<bool(const std::string&)>& Tall) {
    std::string faults;
    auto fault = [&](const std::string& F) {
        if (faults.size() < 600) faults += F + "; ";
    };
    auto at = [](const TWord& w) {
        char s[96];
        std::snprintf(s, sizeof s, " (page %d, x %.1f..%.1f, y %.1f..%.1f)", w.Page, w.XMin, w.XMax, w.YMin, w.YMax);
        return std::string(s);
    };
    const double scale = PerInch / 72.0;
    // Words by page, for the overlap test.
    std::vector<std::vector<const TWord*>> byPage;
    for (const TWord& w : Words) {
        if (!Looked(w.Text)) continue;
        const bool tall = Tall(w.Text);
        if (tall && (w.YMin < 0 || w.YMax > w.PageHeight)) continue;
        if (w.Page >= int(byPage.size())) byPage.resize(size_t(w.Page) + 1);
        byPage[size_t(w.Page)].push_back(&w);
        // Inside the text area (half a point either way for rounding).
        const double tol = 0.5;
        if (!tall && ((Margins.Top >= 0 && w.YMin < Margins.Top - tol) ||
            (Margins.Bottom >= 0 && w.YMax > w.PageHeight - Margins.Bottom + tol) ||
            (Margins.Left >= 0 && w.XMin < Margins.Left - tol) ||
            (Margins.Right >= 0 && w.XMax > w.PageWidth - Margins.Right + tol)))
            fault(w.Text + " outside the margins" + at(w));
        // Ink in the middle of its box (its upper and lower sixths left out: a border beside a
        // line, or the line above's descenders, may reach into them).
        if (w.Page < 1 || w.Page > int(Pages.size())) {
            fault(w.Text + " on no rendered page" + at(w));
            continue;
        }
        const TPageImage& img = Pages[size_t(w.Page) - 1];
        const double h = w.YMax - w.YMin;
        const int x0 = int(std::floor(w.XMin * scale)), x1 = int(std::ceil(w.XMax * scale));
        const int y0 = int(std::floor((w.YMin + h / 6) * scale)), y1 = int(std::ceil((w.YMax - h / 6) * scale));
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += img.Inked(x, y);
        if (ink < 2) fault(w.Text + " not drawn" + at(w));
    }
    // Two words overlap when their boxes share more than a point each way (a superscript note
    // number may touch the line above).
    for (std::vector<const TWord*>& list : byPage) {
        std::sort(list.begin(), list.end(), [](const TWord* a, const TWord* b) { return a->YMin < b->YMin; });
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size() && list[b]->YMin < list[a]->YMax - 1; ++b) {
                const TWord& p = *list[a];
                const TWord& q = *list[b];
                const double dx = std::min(p.XMax, q.XMax) - std::max(p.XMin, q.XMin);
                const double dy = std::min(p.YMax, q.YMax) - std::max(p.YMin, q.YMin);
                if (dx > 1 && dy > 1) fault(p.Text + " and " + q.Text + " overlap" + at(p) + at(q));
            }
    }
    return faults;
}

}  // namespace longnotesrun
