// Opening hostile shapes of text as the window does (the main window opens the file: the reader,
// then the layout at the window's width) and exporting it to PDF, each beside a baseline in the
// same program run, at 1x, 2x and 4x their size:
// - one cluster of N combining marks ("MK a" and U+0301 N times, one paragraph) in DOCX, RTF,
//   HTML and Markdown, beside the same text as plain text;
// - text of mixed scripts (Arabic, Hebrew, CJK, Devanagari, Thai, Greek, Hangul, direction
//   controls) in HTML, RTF, Markdown and plain text, beside the same text in DOCX: a line of
//   them a paragraph, ten lines a paragraph, and all in one paragraph; the DOCX both in one run
//   a paragraph and in the runs LibreOffice writes (one a kind of script, the direction
//   controls ending them), which is the DOCX users have;
// - Markdown emphasis "*a**a**a*" repeated N times (one paragraph of 3N formatted pieces with no
//   break opportunity), beside the same letters without emphasis; the same word of italic and
//   bold italic letters in RTF, HTML and DOCX;
// - Markdown notes as the window's Markdown save writes them: one paragraph referencing N notes
//   ("word[^k]"), then their N definitions ("[^k]: its text") on lines of their own, which the
//   reader (no footnotes) reads as text: one paragraph of N lines; beside the same text in
//   paragraphs (the references 50 a paragraph, each definition a paragraph of its own).
// The files are written by the engine's own writers (DOCX) or by hand (the other formats).
// Counters: "open_ms" and "pdf_ms" (processor time of the open and of the export), "us/char".
// Read a case's figures beside its baseline's at the same size: near 1 and flat from 1x to 4x
// when linear.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "app/AppTestUtil.h"
#include "layout/fmxRodoVuda.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string U8(const std::u16string& S) { return QString::fromStdU16String(S).toStdString(); }

std::string Escaped(const std::u16string& S, bool Rtf) {
    std::string r;
    for (char16_t c : S) {
        if (c < 128 && c != '<' && c != '>' && c != '&' && c != '\\' && c != '{' && c != '}') {
            r += char(c);
        } else if (Rtf) {
            r += "\\u" + std::to_string(int16_t(c)) + "?";
        } else {
            r += "&#" + std::to_string(unsigned(c)) + ";";
        }
    }
    return r;
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    QFile f(QString::fromStdString(Path));
    if (f.open(QIODevice::WriteOnly)) f.write(Bytes.data(), qint64(Bytes.size()));
}

// Writes Paragraphs in the format of Ext to Path.
void WriteFile(const std::string& Path, const std::string& Ext, const std::vector<std::u16string>& Paragraphs) {
    std::string s;
    if (Ext == "txt" || Ext == "md") {
        for (const auto& p : Paragraphs) s += U8(p) + (Ext == "md" ? "\n\n" : "\n");
    } else if (Ext == "html") {
        s = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n";
        for (const auto& p : Paragraphs) s += "<p>" + Escaped(p, false) + "</p>\n";
        s += "</body></html>\n";
    } else if (Ext == "rtf") {
        s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\uc1\n";
        for (const auto& p : Paragraphs) s += "\\pard " + Escaped(p, true) + "\\par\n";
        s += "}";
    } else if (Ext == "docx") {
        TRVStyle style;
        TRodoVuda doc;
        doc.SetStyle(&style);
        for (const auto& p : Paragraphs) doc.RVData->AddNLW(p, 0, 0, TRVTag(), false);
        doc.SaveDocX(QString::fromStdString(Path).toStdU16String(), false);
        return;
    } else if (Ext == "runs.docx") {
        // As LibreOffice writes the text: a run for each stretch of one kind of script (Latin
        // and Greek, right-to-left letters, Asian, other complex scripts), the right-to-left
        // ones marked so; each direction control in the run it follows, a run starting after it.
        TRVStyle style;
        style.TextStyles()->Add()->Assign(style.TextStyles()->GetItem(0));
        style.TextStyles()->GetItem(1)->SetBiDiMode(rvbdRightToLeft);
        TRodoVuda doc;
        doc.SetStyle(&style);
        auto kind = [](char16_t c) {
            if ((c >= 0x0590 && c <= 0x08FF)) return 2;
            if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)) return 3;
            if (c >= 0x0900 && c <= 0x0E7F) return 4;
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0x0370 && c <= 0x03FF)) return 1;
            return 0;
        };
        for (const auto& p : Paragraphs) {
            std::size_t from = 0;
            int current = 0;
            bool first = true;
            auto flush = [&](std::size_t To) {
                if (To <= from) return;
                doc.RVData->AddNLW(p.substr(from, To - from), current == 2 ? 1 : 0, first ? 0 : -1, TRVTag(), false);
                first = false;
                from = To;
            };
            for (std::size_t k = 0; k < p.size(); ++k) {
                const char16_t c = p[k];
                if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
                    flush(k + 1);
                    current = 0;
                    continue;
                }
                const int kd = kind(c);
                if (kd != 0 && kd != current) {
                    if (current != 0) flush(k);
                    current = kd;
                }
            }
            flush(p.size());
        }
        doc.SaveDocX(QString::fromStdString(Path).toStdU16String(), false);
        return;
    }
    WriteBytes(Path, s);
}

struct TWindow {
    apptest::TWindowFixture W;
    TForm1* Form = nullptr;
    QTemporaryDir Dir;
    TWindow() {
        Form = &W.Make();
        Form->resize(1000, 750);
        Form->show();
        QApplication::processEvents();
    }
};

// The window, made on first use and closed before the application object ends.
std::unique_ptr<TWindow> TheWindow;
TWindow& Window() {
    if (!TheWindow) TheWindow = std::make_unique<TWindow>();
    return *TheWindow;
}

// Opens Paragraphs written as Ext in the window and exports them to PDF; the processor times.
// Write, when given, writes the file instead of WriteFile, and Chars is then its characters.
void OpenAndExport(benchmark::State& State, const std::string& Ext, const std::vector<std::u16string>& Paragraphs,
    const std::function<void(const std::string&)>& Write = {}, std::size_t Chars = 0) {
    TWindow& w = Window();
    std::size_t chars = Chars;
    for (const auto& p : Paragraphs) chars += p.size();
    const std::string path = w.Dir.path().toStdString() + "/case." + Ext;
    if (Write)
        Write(path);
    else
        WriteFile(path, Ext, Paragraphs);
    double open = 0, pdf = 0;
    for (auto _ : State) {
        const double t0 = CpuSeconds();
        w.Form->OpenDocumentFile(QString::fromStdString(path).toStdU16String());
        QApplication::processEvents();
        const double t1 = CpuSeconds();
        w.W.Dialogs->PDFAnswers.push_back(QString::fromStdString(w.Dir.path().toStdString() + "/case.pdf").toStdU16String());
        w.Form->MenuItem18Click();
        const double t2 = CpuSeconds();
        open += t1 - t0;
        pdf += t2 - t1;
        State.SetIterationTime(t2 - t0);
        if (!w.W.Dialogs->Errors.empty()) {
            State.SkipWithError("the open or the export failed");
            break;
        }
        w.Form->Editor().SetModified(false);
    }
    const double n = double(State.iterations());
    State.counters["open_ms"] = open / n * 1000;
    State.counters["pdf_ms"] = pdf / n * 1000;
    State.counters["us/char"] = (open + pdf) / n / double(chars) * 1e6;
    State.counters["items"] = w.Form->Editor().ItemCount();
}

std::vector<std::u16string> Marks(int N) { return {u"MK a" + std::u16string(std::size_t(N), u'\u0301')}; }

// Paragraphs of mixed scripts, about Chars characters, Lines lines of them a paragraph (0: all
// in one paragraph).
std::vector<std::u16string> MixedScripts(int Chars, int Lines = 1) {
    const std::u16string line =
        u"Latin words \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
        u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u4F60\u597D\u4E16\u754C\u3002 "
        u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E "
        u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01 "
        u"\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5 \uC548\uB155\uD558\uC138\uC694 "
        u"\u202Bembedded \u05D0\u05D1\u202C \u2067isolated\u2069 digits 12345.";
    std::vector<std::u16string> r;
    int inParagraph = 0;
    for (int done = 0; done < Chars; done += int(line.size())) {
        if (r.empty() || (Lines > 0 && inParagraph == Lines)) {
            r.emplace_back();
            inParagraph = 0;
        } else {
            r.back() += u' ';
        }
        r.back() += line;
        ++inParagraph;
    }
    return r;
}

std::vector<std::u16string> Emphasis(int N, bool Marked) {
    std::u16string s;
    for (int i = 0; i < N; ++i) s += Marked ? u"*a**a**a*" : u"aaa";
    return {s};
}

// N note references in one paragraph and their definitions in one paragraph (one line each),
// or, as the baseline, the same text in paragraphs.
std::vector<std::u16string> NoteDefinitions(int N, bool OneParagraph) {
    std::vector<std::u16string> r;
    std::u16string refs, defs;
    for (int k = 1; k <= N; ++k) {
        const std::u16string no = QString::number(k).toStdU16String();
        refs += u"word[^" + no + u"] ";
        if (!OneParagraph && k % 50 == 0) {
            r.push_back(refs);
            refs.clear();
        }
    }
    if (!refs.empty()) r.push_back(refs);
    for (int k = 1; k <= N; ++k) {
        const std::u16string def = u"[^" + QString::number(k).toStdU16String() + u"]: The text of note " +
                                   QString::number(k).toStdU16String() + u".";
        if (OneParagraph)
            defs += (defs.empty() ? u"" : u"\n") + def;
        else
            r.push_back(def);
    }
    if (!defs.empty()) r.push_back(defs);
    return r;
}

void BM_MarksPlainTextBaseline(benchmark::State& S) { OpenAndExport(S, "txt", Marks(int(S.range(0)))); }
void BM_MarksDocx(benchmark::State& S) { OpenAndExport(S, "docx", Marks(int(S.range(0)))); }
void BM_MarksRtf(benchmark::State& S) { OpenAndExport(S, "rtf", Marks(int(S.range(0)))); }
void BM_MarksHtml(benchmark::State& S) { OpenAndExport(S, "html", Marks(int(S.range(0)))); }
void BM_MarksMarkdown(benchmark::State& S) { OpenAndExport(S, "md", Marks(int(S.range(0)))); }

// Arguments: the characters, the lines of mixed scripts a paragraph (0: one paragraph).
std::vector<std::u16string> ScriptsOf(const benchmark::State& S) { return MixedScripts(int(S.range(0)), int(S.range(1))); }
void BM_ScriptsDocxBaseline(benchmark::State& S) { OpenAndExport(S, "docx", ScriptsOf(S)); }
void BM_ScriptsDocxInRuns(benchmark::State& S) { OpenAndExport(S, "runs.docx", ScriptsOf(S)); }
void BM_ScriptsHtml(benchmark::State& S) { OpenAndExport(S, "html", ScriptsOf(S)); }
void BM_ScriptsRtf(benchmark::State& S) { OpenAndExport(S, "rtf", ScriptsOf(S)); }
void BM_ScriptsMarkdown(benchmark::State& S) { OpenAndExport(S, "md", ScriptsOf(S)); }
void BM_ScriptsText(benchmark::State& S) { OpenAndExport(S, "txt", ScriptsOf(S)); }

void BM_EmphasisPlainBaseline(benchmark::State& S) { OpenAndExport(S, "md", Emphasis(int(S.range(0)), false)); }
void BM_EmphasisMarkdown(benchmark::State& S) { OpenAndExport(S, "md", Emphasis(int(S.range(0)), true)); }

void BM_NotesParagraphsBaseline(benchmark::State& S) { OpenAndExport(S, "md", NoteDefinitions(int(S.range(0)), false)); }
void BM_NotesOneParagraph(benchmark::State& S) { OpenAndExport(S, "md", NoteDefinitions(int(S.range(0)), true)); }
// The same word of 3N letters as the other formats write it: N times an italic "a", a bold
// italic "a" and an italic "a".
void WriteEmphasis(const std::string& Path, const std::string& Ext, int N) {
    if (Ext == "docx") {
        TRVStyle style;
        while (style.TextStyles()->Count() < 2) style.TextStyles()->Add();
        style.TextStyles()->GetItem(0)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
        style.TextStyles()->GetItem(1)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
        TRodoVuda doc;
        doc.SetStyle(&style);
        for (int i = 0; i < N; ++i) {
            doc.RVData->AddNLW(u"a", 0, i == 0 ? 0 : -1, TRVTag(), false);
            doc.RVData->AddNLW(u"a", 1, -1, TRVTag(), false);
            doc.RVData->AddNLW(u"a", 0, -1, TRVTag(), false);
        }
        doc.SaveDocX(QString::fromStdString(Path).toStdU16String(), false);
        return;
    }
    std::string s;
    if (Ext == "rtf") {
        s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\n\\pard ";
        for (int i = 0; i < N; ++i) s += "{\\i a}{\\i\\b a}{\\i a}";
        s += "\\par\n}";
    } else {
        s = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n<p>";
        for (int i = 0; i < N; ++i) s += "<i>a<b>a</b>a</i>";
        s += "</p>\n</body></html>\n";
    }
    WriteBytes(Path, s);
}

void OpenAndExportEmphasis(benchmark::State& S, const std::string& Ext) {
    const int n = int(S.range(0));
    OpenAndExport(S, Ext, {}, [&](const std::string& Path) { WriteEmphasis(Path, Ext, n); }, std::size_t(3 * n));
}
void BM_EmphasisRtf(benchmark::State& S) { OpenAndExportEmphasis(S, "rtf"); }
void BM_EmphasisHtml(benchmark::State& S) { OpenAndExportEmphasis(S, "html"); }
void BM_EmphasisDocx(benchmark::State& S) { OpenAndExportEmphasis(S, "docx"); }

#define RV_CASE(F, A) BENCHMARK(F) A->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
#define RV_MARKS ->Arg(25000)->Arg(50000)->Arg(100000)
#define RV_SCRIPTS                                                                                       \
    ->Args({10000, 1})->Args({20000, 1})->Args({40000, 1})->Args({10000, 10})->Args({20000, 10})           \
        ->Args({40000, 10})->Args({10000, 0})->Args({20000, 0})->Args({40000, 0})
#define RV_EMPHASIS ->Arg(50000)->Arg(100000)->Arg(200000)
#define RV_NOTES ->Arg(5000)->Arg(10000)->Arg(20000)
RV_CASE(BM_MarksPlainTextBaseline, RV_MARKS);
RV_CASE(BM_MarksDocx, RV_MARKS);
RV_CASE(BM_MarksRtf, RV_MARKS);
RV_CASE(BM_MarksHtml, RV_MARKS);
RV_CASE(BM_MarksMarkdown, RV_MARKS);
RV_CASE(BM_ScriptsDocxBaseline, RV_SCRIPTS);
RV_CASE(BM_ScriptsDocxInRuns, RV_SCRIPTS);
RV_CASE(BM_ScriptsHtml, RV_SCRIPTS);
RV_CASE(BM_ScriptsRtf, RV_SCRIPTS);
RV_CASE(BM_ScriptsMarkdown, RV_SCRIPTS);
RV_CASE(BM_ScriptsText, RV_SCRIPTS);
RV_CASE(BM_EmphasisPlainBaseline, RV_EMPHASIS);
RV_CASE(BM_EmphasisMarkdown, RV_EMPHASIS);
RV_CASE(BM_NotesParagraphsBaseline, RV_NOTES);
RV_CASE(BM_NotesOneParagraph, RV_NOTES);
RV_CASE(BM_EmphasisRtf, RV_EMPHASIS);
RV_CASE(BM_EmphasisHtml, RV_EMPHASIS);
RV_CASE(BM_EmphasisDocx, RV_EMPHASIS);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    rv_engine_init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (TheWindow) TheWindow->Form->Editor().SetModified(false);
    TheWindow.reset();
    rv_engine_fini();
    return 0;
}
