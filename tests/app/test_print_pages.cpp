// The pages a user names in the print dialog are the pages printed: a list ("1,3-4") prints
// exactly its pages in one job, a page the document does not have is refused with a message and
// nothing is printed. Printed through Qt into a PDF file, read back page by page with pdftotext;
// the print dialog itself (Qt's) is filled in and accepted as a user does.
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QApplication>
#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "document/fmxRVItem.h"
#include "fmx/Printer.h"
#include "printing/fmxPtblRV.h"
#include "support/RVTestOutside.h"

using namespace apptest;

namespace {

const char* const kPagesWords[] = {"one", "two", "three", "four", "five"};

// Five pages, each holding "Page <word>" and starting with a page break.
void PagesFiveDocument(TForm1& Form) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    for (const char* word : kPagesWords) {
        e.AddNL(U16(std::string("Page ") + word), 0, 0);
        if (word != kPagesWords[0]) e.RVData->GetItem(e.RVData->ItemCount() - 1)->SetPageBreakBefore(true);
    }
    e.Format();
}

QString PagesRun(const char* Program, const QStringList& Args) {
    QProcess p;
    p.start(QString::fromUtf8(Program), Args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The word of each page of a PDF file ("?" for a page without one of the five).
std::vector<std::string> PagesPrinted(const QString& Pdf) {
    std::vector<std::string> r;
    const QString info = PagesRun("pdfinfo", {Pdf});
    const QStringList lines = info.split(u'\n');
    int count = 0;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("Pages:"))) count = line.mid(6).trimmed().toInt();
    for (int page = 1; page <= count; ++page) {
        const QString text = PagesRun("pdftotext", {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                       QString::number(page), Pdf, QStringLiteral("-")})
                                 .simplified();
        std::string word = "?";
        for (const char* w : kPagesWords)
            if (text == QStringLiteral("Page ") + QString::fromUtf8(w)) word = w;
        r.push_back(word);
    }
    return r;
}

// Qt's printer printing into a PDF file of a temporary folder, installed as the program's.
struct TPagesPdfPrinter {
    QTemporaryDir Dir;
    QString File = Dir.path() + QStringLiteral("/printed.pdf");
    std::unique_ptr<fmx::TPrinter> Printer = fmx::CreateQtPdfPrinter(U16(File.toStdString()));
    TPagesPdfPrinter() { fmx::TPrinter::SetPrinter(Printer.get()); }
    ~TPagesPdfPrinter() { fmx::TPrinter::SetPrinter(nullptr); }
};

// A page range from the dialog: a list of spans, or (no list) from and to alone.
TPrintChoice PagesFromTo(Integer From, Integer To) {
    TPrintChoice c;
    c.Range = TPrintRange::PageRange;
    c.FromPage = From;
    c.ToPage = To;
    return c;
}

TPrintChoice PagesChoice(std::vector<std::pair<Integer, Integer>> Spans, Integer Copies = 1, bool Collate = false) {
    TPrintChoice c;
    c.Range = TPrintRange::PageRange;
    c.FromPage = Spans.front().first;
    c.ToPage = Spans.back().second;
    c.Copies = Copies;
    c.Collate = Collate;
    c.Pages = std::move(Spans);
    return c;
}

}  // namespace

TEST(PrintPages, AListPrintsExactlyItsPages) {
    if (!rvtest::RequireProgram("pdftotext") || !rvtest::RequireProgram("pdfinfo"))
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    const struct {
        const char* Typed;  // as the user typed it in the dialog
        TPrintChoice Choice;
        std::vector<std::string> Printed;
    } cases[] = {
        {"1,3-4", PagesChoice({{1, 1}, {3, 4}}), {"one", "three", "four"}},
        {"2-3,5", PagesChoice({{2, 3}, {5, 5}}), {"two", "three", "five"}},
        {"4", PagesChoice({{4, 4}}), {"four"}},
        {"1-5", PagesChoice({{1, 5}}), {"one", "two", "three", "four", "five"}},
        {"1,3 twice collated", PagesChoice({{1, 1}, {3, 3}}, 2, true), {"one", "three", "one", "three"}},
        {"2,5 twice", PagesChoice({{2, 2}, {5, 5}}, 2, false), {"two", "two", "five", "five"}},
        {"from 2 to 3, no list", PagesFromTo(2, 3), {"two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TPagesPdfPrinter printer;
        TWindowFixture fx;
        TForm1& form = fx.Make();
        PagesFiveDocument(form);
        fx.Dialogs->PrintAnswers = {c.Choice};
        form.Action("actPrint")->trigger();
        EXPECT_TRUE(fx.Dialogs->Errors.empty());
        ASSERT_EQ(fx.Dialogs->PrintPageLimits.size(), 1u);
        EXPECT_EQ(fx.Dialogs->PrintPageLimits[0], std::make_pair(Integer(1), Integer(5)));
        EXPECT_EQ(PagesPrinted(printer.File), c.Printed);
    }
}

TEST(PrintPages, APageTheDocumentDoesNotHaveIsRefused) {
    const struct {
        const char* Typed;
        TPrintChoice Choice;
        std::string Message;
    } cases[] = {
        {"9", PagesChoice({{9, 9}}), "There is no page 9 to print: the document has 5 pages."},
        {"1,3,9", PagesChoice({{1, 1}, {3, 3}, {9, 9}}), "There is no page 9 to print: the document has 5 pages."},
        {"4-7", PagesChoice({{4, 7}}), "There is no page 7 to print: the document has 5 pages."},
        {"0", PagesChoice({{0, 0}}), "There is no page 0 to print: the document has 5 pages."},
        {"from 6 to 6", PagesFromTo(6, 6), "There is no page 6 to print: the document has 5 pages."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TPagesPdfPrinter printer;
        TWindowFixture fx;
        TForm1& form = fx.Make();
        PagesFiveDocument(form);
        fx.Dialogs->PrintAnswers = {c.Choice};
        form.Action("actPrint")->trigger();
        EXPECT_EQ(fx.Dialogs->Errors, std::vector<std::string>{c.Message});
        EXPECT_FALSE(QFile::exists(printer.File)) << "something was printed";
    }
}

// Qt's own print dialog, its page field filled in and OK pressed: the list typed is what the
// window is told to print.
TEST(PrintPages, TheDialogGivesThePagesTyped) {
    const struct {
        const char* Typed;
        std::vector<std::pair<Integer, Integer>> Pages;
        Integer From, To;
    } cases[] = {
        {"1,3-4", {{1, 1}, {3, 4}}, 1, 4},
        {"2", {{2, 2}}, 2, 2},
        {"9", {{9, 9}}, 9, 9},
        {"1-2,4-5", {{1, 2}, {4, 5}}, 1, 5},
    };
    std::shared_ptr<IAppDialogs> dialogs = QtAppDialogs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        bool filled = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            auto* radio = dlg ? dlg->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton")) : nullptr;
            auto* edit = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit")) : nullptr;
            if (radio && edit) {
                radio->setChecked(true);
                edit->setText(QString::fromUtf8(c.Typed));
                filled = true;
            }
            if (dlg) QMetaObject::invokeMethod(dlg, "accept");
        });
        TPrintChoice choice;
        choice.FromPage = 1;
        choice.ToPage = 5;
        ASSERT_TRUE(dialogs->PrintSetup(nullptr, 1, 5, choice));
        if (!filled) GTEST_SKIP() << "this print dialog has no field for a list of pages";
        EXPECT_EQ(choice.Range, TPrintRange::PageRange);
        EXPECT_EQ(choice.Pages, c.Pages);
        EXPECT_EQ(choice.FromPage, c.From);
        EXPECT_EQ(choice.ToPage, c.To);
    }
}
