// Page fields as a reader sees them on the pages of a PDF: each "<Kind> page N of M" read from
// the words' boxes (pdftotext -bbox) and, on chosen pages, from the page rendered in grey
// (pdftoppm): the words "page", the page's own number, "of" and the page count one space apart,
// and ink in the place of every digit of both numbers.
#pragma once

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LongNotesRunUtil.h"
#include "support/RVTestOutside.h"

namespace pagefieldwords {

using longnotesrun::TWord;

// The grey picture of one page of a PDF.
struct TPagePicture {
    int Width = 0, Height = 0, PerInch = 0;
    QByteArray Pixels;
    // Whether the box (points) holds a dark pixel.
    bool Ink(double XMin, double YMin, double XMax, double YMax) const {
        const double k = PerInch / 72.0;
        const int x0 = std::max(0, int(std::floor(XMin * k))), x1 = std::min(Width - 1, int(std::ceil(XMax * k)));
        const int y0 = std::max(0, int(std::floor(YMin * k))), y1 = std::min(Height - 1, int(std::ceil(YMax * k)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (static_cast<unsigned char>(Pixels[qsizetype(y) * Width + x]) < 128) return true;
        return false;
    }
};

inline TPagePicture RenderPage(const std::string& Pdf, int Page, const std::string& Dir) {
    TPagePicture pic;
    pic.PerInch = 96;
    const std::string base = Dir + "/digits_page";
    rvtest::CommandOutput("pdftoppm -gray -r " + std::to_string(pic.PerInch) + " -f " + std::to_string(Page) +
                          " -l " + std::to_string(Page) + " -singlefile '" + Pdf + "' '" + base + "'");
    QFile f(QString::fromStdString(base + ".pgm"));
    if (!f.open(QIODevice::ReadOnly)) return pic;
    const QByteArray bytes = f.readAll();
    std::istringstream head(bytes.left(64).toStdString());
    std::string magic;
    int max = 0;
    head >> magic >> pic.Width >> pic.Height >> max;
    const qsizetype start = bytes.size() - qsizetype(pic.Width) * pic.Height;
    if (magic != "P5" || start < 0) return pic;
    pic.Pixels = bytes.mid(start);
    return pic;
}

// The words right of Key on its line (their middles within its height), left to right.
inline std::vector<TWord> WordsAfter(const std::vector<TWord>& Words, const TWord& Key) {
    std::vector<TWord> out;
    for (const TWord& w : Words) {
        const double mid = (w.YMin + w.YMax) / 2;
        if (w.Page == Key.Page && mid > Key.YMin && mid < Key.YMax && w.XMin > Key.XMin + 0.5) out.push_back(w);
    }
    std::sort(out.begin(), out.end(), [](const TWord& a, const TWord& b) { return a.XMin < b.XMin; });
    return out;
}

// What is wrong with the fields of Pdf, pages of a job of Pages pages (Shown: the job's page on
// each page of Pdf; empty: all, in order), whose first words are Kinds: a line per field that
// does not read "page <its page> of <Pages>" one space apart, on InkPages per digit without
// ink, and per kind that Want(page) names and the page lacks. Empty when every field reads as
// it must.
inline std::string FieldProblems(const std::string& Pdf, int Pages, const std::vector<int>& Shown,
    const std::set<std::string>& Kinds, const std::function<std::set<std::string>(int)>& Want,
    const std::set<int>& InkPages, const std::string& Dir) {
    const std::vector<TWord> words = longnotesrun::PdfWords(Pdf);
    std::map<int, std::vector<const TWord*>> keys;  // page of Pdf -> the fields' first words
    for (const TWord& w : words)
        if (Kinds.count(w.Text)) keys[w.Page].push_back(&w);
    std::vector<int> shown = Shown;
    if (shown.empty())
        for (int p = 1; p <= Pages; ++p) shown.push_back(p);
    std::string out;
    const int count = longnotesrun::PdfPageCount(Pdf);
    if (count != int(shown.size())) out += "pages: " + std::to_string(count) + "\n";
    for (int i = 1; i <= int(shown.size()); ++i) {
        const int p = shown[size_t(i - 1)];
        std::set<std::string> seen;
        TPagePicture picture;
        if (InkPages.count(p)) picture = RenderPage(Pdf, i, Dir);
        for (const TWord* key : keys[i]) {
            seen.insert(key->Text);
            const std::string where = std::to_string(p) + " " + key->Text + ":";
            const std::vector<TWord> after = WordsAfter(words, *key);
            std::string read;
            for (size_t k = 0; k < after.size() && k < 4; ++k) read += " " + after[k].Text;
            const std::string expected = " page " + std::to_string(p) + " of " + std::to_string(Pages);
            if (read != expected) {
                out += where + read + "\n";
                continue;
            }
            // The blank between the kind and "page" is an ordinary space of the text.
            const double space = after[0].XMin - key->XMax;
            for (size_t k = 1; k < 4; ++k) {
                const double gap = after[k].XMin - after[k - 1].XMax;
                if (gap < 0.6 * space || gap > 1.5 * space)
                    out += where + " gap before " + after[k].Text + " " + std::to_string(gap) + " (a space " +
                           std::to_string(space) + ")\n";
            }
            if (!InkPages.count(p)) continue;
            for (size_t k : {size_t(1), size_t(3)}) {
                const TWord& n = after[k];
                const double digit = (n.XMax - n.XMin) / double(n.Text.size());
                const double h = n.YMax - n.YMin;
                for (size_t d = 0; d < n.Text.size(); ++d) {
                    const double x = n.XMin + digit * double(d);
                    if (!picture.Ink(x + 0.2 * digit, n.YMin + 0.2 * h, x + 0.8 * digit, n.YMax - 0.2 * h))
                        out += where + " no ink for digit " + std::to_string(d + 1) + " of " + n.Text + "\n";
                }
            }
        }
        for (const std::string& k : Want(p))
            if (!seen.count(k)) out += std::to_string(p) + " " + k + ": missing\n";
    }
    return out;
}

}  // namespace pagefieldwords
