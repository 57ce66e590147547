// The window's remaining commands: Sort Lines in its three orders (one undo step), Insert
// picture (scaled to the editor's width), Print through a scripted dialog onto a recording
// printer, Export to PDF (the printer restored afterwards), the preview window's boxes, Print and
// Print Preview of a document that cannot be laid out on pages, Help and About.
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

#include "AppTestUtil.h"
#include "fmx/Menus.h"
#include "support/RVTestEventLoop.h"
#include "PreviewFrm.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "fmx/Printer.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "printing/fmxRVPrintPreview.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "support/RVTestPictureFiles.h"

using namespace apptest;

namespace {

// A printer that records the job: copies, title, document start and end, new pages.
class TCmdPrinter : public fmx::TPrinter {
public:
    TCmdPrinter() : Img(32, 32, QImage::Format_ARGB32_Premultiplied), ImgCanvas(&Img, fmx::ckImage) {}
    QImage Img;
    fmx::TCanvas ImgCanvas;
    Integer Copies_ = 1;
    String Title_;
    bool InDoc = false;
    std::vector<std::string> Log;
    std::vector<fmx::TPoint> Resolutions() const override { return {{96, 96}}; }
    Integer ActiveDPIIndex() const override { return 0; }
    void SetActiveDPIIndex(Integer) override {}
    void SelectDPI(Integer, Integer) override {}
    fmx::TPoint DPI() const override { return {96, 96}; }
    Integer PageWidth() const override { return 768; }
    Integer PageHeight() const override { return 1056; }
    Integer Copies() const override { return Copies_; }
    void SetCopies(Integer V) override { Copies_ = V; }
    String Title() const override { return Title_; }
    void SetTitle(const String& V) override { Title_ = V; }
    bool BeginDoc() override {
        Log.push_back("begin " + U8(Title_));
        InDoc = true;
        return true;
    }
    void NewPage() override { Log.push_back("page"); }
    void EndDoc() override {
        Log.push_back("end");
        InDoc = false;
    }
    bool Printing() const override { return InDoc; }
    fmx::TCanvas* Canvas() override { return &ImgCanvas; }
    // The system's printers, the one jobs go to ("" for a file); changes are logged as "to ...".
    std::vector<std::string> Known{"Desk", "Office"};
    std::string Name_ = "Desk";
    bool SetDestination(const String& Name, const String& File) override {
        if (InDoc) return false;
        if (File.empty() && std::find(Known.begin(), Known.end(), U8(Name)) == Known.end()) return false;
        Name_ = File.empty() ? U8(Name) : std::string();
        Log.push_back("to " + (File.empty() ? Name_ : "file " + U8(File)));
        return true;
    }
    String PrinterName() const override { return U16(Name_); }
    // The job as one line: "begin Document", a "+" per further page, "end".
    std::string Job() const {
        std::string r;
        for (const std::string& s : Log) r += s == "page" ? std::string("+") : (r.empty() ? "" : " ") + s;
        return r;
    }
};

struct TCmdPrinterInstall {
    TCmdPrinter Printer;
    TCmdPrinterInstall() { fmx::TPrinter::SetPrinter(&Printer); }
    ~TCmdPrinterInstall() { fmx::TPrinter::SetPrinter(nullptr); }
};

// Lines as paragraphs of a new document.
void CmdSetLines(TForm1& Form, const std::vector<std::string>& Lines) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    for (const std::string& line : Lines) e.AddNL(U16(line), 0, 0);
    e.Format();
}

// A document of several printed pages.
void CmdLongDocument(TForm1& Form, int Paragraphs) {
    std::vector<std::string> lines;
    for (int i = 1; i <= Paragraphs; ++i) lines.push_back("Paragraph " + std::to_string(i) + " of a long document.");
    CmdSetLines(Form, lines);
}

String CmdWritePicture(const TAppFolders& Folders, const std::string& Name, int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const String path = Folders.Path(Name);
    EXPECT_TRUE(img.save(QString::fromStdString(U8(path)), "PNG"));
    return path;
}

TRVGraphicItemInfo* CmdLastPicture(TForm1& Form) {
    TCustomRVData* d = Form.Editor().RVData.get();
    for (Integer i = d->ItemCount() - 1; i >= 0; --i)
        if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(d->GetItem(i))) return pic;
    return nullptr;
}

}  // namespace

TEST(AppCommands, SplitLinesAtEveryBreak) {
    const struct {
        std::u16string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {u"", {}},
        {u"a", {"a"}},
        {u"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {u"a\r\n", {"a"}},
        {u"a\r\n\r\nb", {"a", "", "b"}},
        {u"\n\n", {"", ""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const String& s : SplitLines(c.Text)) got.push_back(U8(s));
        EXPECT_EQ(got, c.Lines) << U8(c.Text);
    }
}

TEST(AppCommands, SortOrders) {
    const struct {
        TSortLinesOrder Order;
        std::vector<std::string> In, Out;
    } cases[] = {
        {TSortLinesOrder::Alphabetical, {"b", "a", "C"}, {"a", "b", "C"}},
        {TSortLinesOrder::LineLength, {"b", "a", "C"}, {"a", "b", "C"}},
        {TSortLinesOrder::LineLength, {"ccc", "Bb", "a", "aa"}, {"a", "aa", "Bb", "ccc"}},
        {TSortLinesOrder::Natural, {"x10", "x2", "x1"}, {"x1", "x2", "x10"}},
        {TSortLinesOrder::Alphabetical, {"x10", "x2", "x1"}, {"x1", "x10", "x2"}},
        {TSortLinesOrder::Natural, {"page 007b", "page 7a", "page 12"}, {"page 7a", "page 007b", "page 12"}},
        {TSortLinesOrder::Natural, {"b", "a1", "a"}, {"a", "a1", "b"}},
    };
    for (const auto& c : cases) {
        std::vector<String> lines;
        for (const std::string& s : c.In) lines.push_back(U16(s));
        SortLinesBy(lines, c.Order);
        std::vector<std::string> got;
        for (const String& s : lines) got.push_back(U8(s));
        EXPECT_EQ(got, c.Out) << int(c.Order);
    }
}

TEST(AppCommands, SortLinesReplacesTheDocumentAsOneUndoStep) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    // (Natural order compares case by the user's locale: its lines differ in digits only.)
    const struct {
        const char* Action;
        std::vector<std::string> Lines;
        std::string Result;
    } cases[] = {
        {"mitSortAlphabetical", {"item 10", "item 2", "Item 3", "item 1"}, "item 1|item 10|item 2|Item 3|"},
        {"mitSortLength", {"item 10", "item 2", "Item 3", "item 1"}, "item 1|item 2|Item 3|item 10|"},
        {"mitSortNatural", {"item 10", "item 2", "item 3", "item 1"}, "item 1|item 2|item 3|item 10|"},
    };
    for (const auto& c : cases) {
        CmdSetLines(form, c.Lines);
        form.Editor().ClearUndo();
        ASSERT_TRUE(form.Action(c.Action)->isEnabled());
        form.Action(c.Action)->trigger();
        EXPECT_EQ(DocText(form.Editor()), c.Result) << c.Action;
        EXPECT_EQ(U8(RVGetAllTextW(&form.Editor(), false)), [&] {
            std::string r = c.Result;
            std::string out;
            for (char ch : r) out += ch == '|' ? std::string("\r\n") : std::string(1, ch);
            return out;
        }()) << c.Action;
        form.Editor().Undo();
        std::string original;
        for (const std::string& line : c.Lines) original += (original.empty() ? "" : "|") + line;
        EXPECT_EQ(DocText(form.Editor()), original) << c.Action;
        EXPECT_EQ(form.Editor().UndoAction(), rvutNone) << c.Action;
    }
}

TEST(AppCommands, InsertPictureScaledToTheEditor) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    form.Editor().SetBounds(0, 0, 800, 300);
    ASSERT_EQ(form.Editor().Width(), 800);
    const TRVStyle& style = form.Style();

    fx.Dialogs->PictureAnswers = {CmdWritePicture(fx.Folders, "wide.png", 2000, 1000)};
    form.Action("actInsertImage")->trigger();
    TRVGraphicItemInfo* pic = CmdLastPicture(form);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->ImageWidth, style.StandardPixelsToUnits(800));
    EXPECT_EQ(pic->ImageHeight, style.StandardPixelsToUnits(400));
    EXPECT_EQ(pic->VAlign, rvvaAbsMiddle);

    fx.Dialogs->PictureAnswers = {CmdWritePicture(fx.Folders, "small.png", 120, 60)};
    form.Action("actInsertImage")->trigger();
    pic = CmdLastPicture(form);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->ImageWidth, 0);  // its own size
    EXPECT_EQ(pic->ImageHeight, 0);
    EXPECT_EQ(pic->Image()->Width(), 120);
    EXPECT_TRUE(fx.Dialogs->Errors.empty());

    const Integer items = form.Editor().ItemCount();
    WriteBytes(fx.Folders.Path("broken.png"), "not a picture at all");
    for (const String& answer : {fx.Folders.Path("broken.png"), fx.Folders.Path("missing.png")}) {
        fx.Dialogs->PictureAnswers = {answer};
        form.Action("actInsertImage")->trigger();
    }
    EXPECT_EQ(form.Editor().ItemCount(), items);
    EXPECT_EQ(fx.Dialogs->Errors, (std::vector<std::string>{"Cannot open image file", "Cannot open image file"}));
    // Cancel inserts nothing and says nothing.
    form.Action("actInsertImage")->trigger();
    EXPECT_EQ(fx.Dialogs->PictureAsked, 5);
    EXPECT_EQ(fx.Dialogs->Errors.size(), 2u);
}

// A picture file that cannot be read (damaged: its start, then noise; cut off; empty; no
// picture at all) gives "Cannot open image file" and inserts nothing; the good ones go in at
// their size.
TEST(AppCommands, InsertPictureRefusesWhatCannotBeShown) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    form.Editor().SetBounds(0, 0, 800, 300);
    fx.Type("Pictures: ");
    const std::string png = rvtest::GreenPictureBytes("PNG", 80, 60), jpg = rvtest::GreenPictureBytes("JPEG", 80, 60),
                      svg = rvtest::GreenSvgText(80, 60);
    const struct {
        const char* Name;
        std::string Bytes;
        bool Inserted;
    } cases[] = {
        {"damaged.png", rvtest::DamagedPicture(png), false},
        {"damaged.jpg", rvtest::DamagedPicture(jpg), false},
        {"damaged.svg", rvtest::DamagedPicture(svg), false},
        {"cut.png", png.substr(0, png.size() / 2), false},
        {"empty.png", "", false},
        {"notes.png", "These are notes, not a picture.", false},
        {"good.png", png, true},
        {"good.jpg", jpg, true},
        {"good.svg", svg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const String path = fx.Folders.Path(c.Name);
        WriteBytes(path, c.Bytes);
        const Integer items = form.Editor().ItemCount();
        fx.Dialogs->Errors.clear();
        fx.Dialogs->PictureAnswers = {path};
        form.Action("actInsertImage")->trigger();
        if (c.Inserted) {
            EXPECT_TRUE(fx.Dialogs->Errors.empty());
            ASSERT_EQ(form.Editor().ItemCount(), items + 1);
            TRVGraphicItemInfo* pic = CmdLastPicture(form);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->Image()->Width(), 80);
            EXPECT_EQ(pic->Image()->Height(), 60);
        } else {
            EXPECT_EQ(fx.Dialogs->Errors, std::vector<std::string>{"Cannot open image file"});
            EXPECT_EQ(form.Editor().ItemCount(), items);
        }
    }
}

TEST(AppCommands, PrintThroughTheDialog) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    CmdLongDocument(form, 150);
    const Integer pages = [&] {
        form.RVPrint1().AssignSource(&form.Editor());
        return form.RVPrint1().FormatPages();
    }();
    ASSERT_GE(pages, 3);
    std::string many = "begin Document";
    for (Integer i = 1; i < pages; ++i) many += "+";
    const struct {
        TPrintChoice Choice;
        std::string Job;
        Integer Copies;
    } cases[] = {
        {{TPrintRange::All, 1, pages, 1, false}, many + " end", 1},
        {{TPrintRange::PageRange, 2, 3, 1, false}, "begin Document+ end", 1},
        {{TPrintRange::PageRange, 3, 3, 1, true}, "begin Document end", 1},
        {{TPrintRange::Selection, 1, 1, 1, false}, "", 1},
    };
    for (const auto& c : cases) {
        install.Printer.Log.clear();
        fx.Dialogs->PrintAnswers = {c.Choice};
        form.Action("actPrint")->trigger();
        EXPECT_EQ(install.Printer.Job(), c.Job) << int(c.Choice.Range);
        ASSERT_FALSE(fx.Dialogs->PrintPageLimits.empty());
        EXPECT_EQ(fx.Dialogs->PrintPageLimits.back(), std::make_pair(Integer(1), pages));
        EXPECT_EQ(fx.Dialogs->PrintProposals.back().FromPage, 1);
        EXPECT_EQ(fx.Dialogs->PrintProposals.back().ToPage, pages);
    }
    // Cancel prints nothing.
    install.Printer.Log.clear();
    form.Action("actPrint")->trigger();
    EXPECT_TRUE(install.Printer.Log.empty());
    EXPECT_TRUE(fx.Dialogs->Errors.empty());
}

TEST(AppCommands, PrintGoesWhereTheDialogSays) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    CmdLongDocument(form, 5);
    // In order: each dialog opens at the printer the previous job went to.
    const struct {
        std::string Printer, File;
        std::string OpenedAt, Job, Error;
    } cases[] = {
        {"Office", "", "Desk", "to Office begin Document end", ""},
        {"Office", "", "Office", "begin Document end", ""},  // already there: nothing to change
        {"", "/nowhere/job.pdf", "Office", "to file /nowhere/job.pdf begin Document end", ""},
        {"Desk", "", "", "to Desk begin Document end", ""},
        {"Gone", "", "Desk", "", "Cannot print on Gone."},  // never sent to another printer instead
        {"Desk", "", "Desk", "begin Document end", ""},
    };
    for (const auto& c : cases) {
        install.Printer.Log.clear();
        fx.Dialogs->Errors.clear();
        TPrintChoice choice{TPrintRange::All, 1, 1, 1, false, U16(c.Printer), U16(c.File), {}};
        fx.Dialogs->PrintAnswers = {choice};
        form.Action("actPrint")->trigger();
        SCOPED_TRACE(c.Printer + c.File);
        EXPECT_EQ(U8(fx.Dialogs->PrintProposals.back().PrinterName), c.OpenedAt);
        EXPECT_EQ(install.Printer.Job(), c.Job);
        EXPECT_EQ(fx.Dialogs->Errors, c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error});
    }
}

TEST(AppCommands, PrintCopiesAndCollation) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    CmdLongDocument(form, 150);
    for (const bool collate : {false, true}) {
        install.Printer.Log.clear();
        fx.Dialogs->PrintAnswers = {{TPrintRange::PageRange, 1, 2, 2, collate}};
        form.Action("actPrint")->trigger();
        // Two copies of pages 1 and 2: four pages in one job, whoever makes the copies.
        const std::string job = install.Printer.Job();
        const auto pagesPrinted = std::count(job.begin(), job.end(), '+') + 1;
        EXPECT_EQ(pagesPrinted * install.Printer.Copies_, 4) << job << " collate " << collate;
    }
}

TEST(AppCommands, PrintWithoutPrinterSaysSo) {
    fmx::TPrinter::SetPrinter(nullptr);
    if (fmx::TPrinter::Printer()) GTEST_SKIP() << "this machine has a printer";
    TWindowFixture fx;
    TForm1& form = fx.Make();
    form.Action("actPrint")->trigger();
    EXPECT_TRUE(fx.Dialogs->PrintPageLimits.empty());
    EXPECT_EQ(fx.Dialogs->Errors.size(), 1u);
}

TEST(AppCommands, ExportToPDFRestoresThePrinter) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    CmdLongDocument(form, 80);
    const String pdf = fx.Folders.Path("out.pdf");
    fx.Dialogs->PDFAnswers = {pdf};
    form.Action("mitExportPDF")->trigger();
    EXPECT_EQ(fx.Dialogs->Beeps, 1);
    EXPECT_TRUE(fx.Dialogs->Messages.empty());
    ASSERT_TRUE(Exists(pdf));
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_FALSE(form.RVPrint1().VirtualPrinter.Active);
    QProcess info;
    // Without pdfinfo the page count goes unchecked and the run is reported as skipped.
    const bool haveInfo = rvtest::RequireProgram("pdfinfo");
    if (haveInfo) info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(U8(pdf))});
    if (haveInfo && info.waitForFinished(20000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0) {
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+[2-9]")))) << out.toStdString();
    }

    // Print works afterwards, at the printer's resolution.
    fx.Dialogs->PrintAnswers = {{TPrintRange::PageRange, 1, 1, 1, false}};
    form.Action("actPrint")->trigger();
    EXPECT_EQ(install.Printer.Job(), "begin Document end");
    EXPECT_TRUE(fx.Dialogs->Errors.empty());

    // A failed export leaves the file that was there and says so.
    WriteBytes(pdf, "the previous file");
    fx.Dialogs->PDFAnswers = {fx.Folders.Path("no such folder/out.pdf")};
    form.Action("mitExportPDF")->trigger();
    EXPECT_EQ(fx.Dialogs->Messages, std::vector<std::string>{"Error: Could not save the PDF."});
    EXPECT_EQ(ReadBytes(pdf), "the previous file");
    EXPECT_EQ(fx.Dialogs->Beeps, 1);
    EXPECT_FALSE(form.RVPrint1().VirtualPrinter.Active);

    // Cancel writes nothing.
    form.Action("mitExportPDF")->trigger();
    EXPECT_EQ(fx.Dialogs->PDFAsked, 3);
    EXPECT_EQ(fx.Dialogs->Messages.size(), 1u);
}

TEST(AppCommands, ExportToPDFWithoutSaver) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    RVSetPDFSaver(nullptr);
    form.Action("mitExportPDF")->trigger();
    fmxRVPDFSaveSkiaFMInitialization();
    EXPECT_EQ(fx.Dialogs->PDFAsked, 0);
    ASSERT_EQ(fx.Dialogs->Messages.size(), 1u);
    EXPECT_NE(fx.Dialogs->Messages[0].find("PDF saving engine is not available"), std::string::npos);
}

TEST(AppCommands, PreviewWindowBoxes) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    CmdLongDocument(form, 150);
    Integer pages = 0;
    fx.Dialogs->OnPreview = [&](TfrmPreview& p) {
        pages = form.RVPrint1().PagesCount();
        EXPECT_EQ(p.lblPageCount()->text().toStdString(), "of " + std::to_string(pages));
        EXPECT_EQ(p.spbPages()->maximum(), pages);
        EXPECT_EQ(p.spbPages()->value(), 1);
        EXPECT_EQ(p.windowTitle().toStdString(), "Print Preview");
        EXPECT_EQ(p.cmbZoom()->count(), 9);
        // The page spin box shows pages.
        p.spbPages()->setValue(3);
        EXPECT_EQ(p.RVPrintPreview1().PageNo(), 3);
        const struct {
            std::u16string Text;
            TRVZoomMode Mode;
            float Percent;  // custom mode only
            std::string Shown;
        } cases[] = {
            {u"250", rvzmCustom, 250, "250%"},
            {u"Full page", rvzmFullPage, 0, "Full page"},
            {u"250%", rvzmCustom, 250, "250%"},
            {u"Page width", rvzmPageWidth, 0, "Page width"},
            {u"abc", rvzmCustom, 100, "100%"},
            {u"37.6%", rvzmCustom, 37.6f, "38%"},
        };
        for (const auto& c : cases) {
            p.cmbZoomChange(c.Text);
            EXPECT_EQ(p.RVPrintPreview1().ZoomMode(), c.Mode) << U8(c.Text);
            if (c.Mode == rvzmCustom) {
                EXPECT_NEAR(p.RVPrintPreview1().ZoomPercent(), c.Percent, 0.01) << U8(c.Text);
            }
            EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), c.Shown) << U8(c.Text);
        }
        // Empty text changes nothing.
        p.cmbZoomChange(u"");
        EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), "38%");
        // Zooming in the control writes the new mode or rounded percentage into the box.
        p.RVPrintPreview1().SetZoomPercent(123.4f);
        EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), "123%");
        p.RVPrintPreview1().SetZoomMode(rvzmPageWidth);
        p.UpdateZoomComboBox();
        EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), "Page width");
    };
    form.Action("actPrintPreview")->trigger();
    EXPECT_EQ(fx.Dialogs->Previews, 1);
    EXPECT_GE(pages, 3);
}

TEST(AppCommands, PreviewOfOnePage) {
    TCmdPrinterInstall install;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    fx.Type("One short page.");
    fx.Dialogs->OnPreview = [&](TfrmPreview& p) {
        EXPECT_EQ(p.lblPageCount()->text().toStdString(), "of 1");
        EXPECT_EQ(p.spbPages()->maximum(), 1);
        EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), "Full page");
    };
    form.Action("actPrintPreview")->trigger();
    EXPECT_EQ(fx.Dialogs->Previews, 1);
}

// A button taller than a hosted control may be (a picture of it could not be made, but its
// pages can be laid out): 120,000,000 pixels, split over pages at least a pixel each, take more
// parts than the pagination's bound of calls allows.
class TCmdTallButton : public fmx::TButton {
protected:
    float MaxExtent() const override { return 1e9f; }
};

// A document whose pagination fails (the tall button above) has no pages to show. Print and
// Print Preview say so, with a printer and (the preview, on the virtual printer) without one;
// no preview window opens on an empty page and no print dialog asks for pages.
TEST(AppCommands, PrintAndPreviewOfAPaginationThatFailsSaySo) {
    const std::string said = "The document could not be laid out on pages.";
    for (const bool withPrinter : {true, false}) {
        std::optional<TCmdPrinterInstall> install;
        if (withPrinter) install.emplace();
        else fmx::TPrinter::SetPrinter(nullptr);
        if (!withPrinter && fmx::TPrinter::Printer()) continue;  // this machine has a printer
        TWindowFixture fx;
        TForm1& form = fx.Make();
        CmdLongDocument(form, 3);
        auto* tall = new TCmdTallButton();
        tall->SetBounds(0, 0, 40, 120000000);
        TCustomRVData* d = form.Editor().RVData.get();
        d->AddControlExTag(u"tall", tall, 0, rvvaBaseline, {});
        static_cast<TRVControlItemInfo*>(d->GetItem(d->ItemCount() - 1))->SetMinHeightOnPage(1);
        form.Editor().Format();
        form.Action("actPrintPreview")->trigger();
        EXPECT_EQ(fx.Dialogs->Previews, 0) << withPrinter;
        EXPECT_EQ(fx.Dialogs->Errors, std::vector<std::string>{said}) << withPrinter;
        if (withPrinter) {
            form.Action("actPrint")->trigger();
            EXPECT_TRUE(fx.Dialogs->PrintPageLimits.empty());
            EXPECT_EQ(fx.Dialogs->Errors, (std::vector<std::string>{said, said}));
            EXPECT_EQ(install->Printer.Job(), "");
        }
        // Without the control the same window previews its page.
        d->DeleteItems(d->ItemCount() - 1, 1);
        form.Editor().Format();
        form.Action("actPrintPreview")->trigger();
        EXPECT_EQ(fx.Dialogs->Previews, 1) << withPrinter;
    }
}

TEST(AppCommands, HelpAndAbout) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    // No help address is configured: the command is there and disabled.
    ASSERT_NE(form.Action("mitOnlineHelp"), nullptr);
    EXPECT_FALSE(form.Action("mitOnlineHelp")->isEnabled());
    form.MenuItem15Click();
    EXPECT_TRUE(fx.Dialogs->OpenedURLs.empty());
    form.Action("mitAbout")->trigger();
    ASSERT_EQ(fx.Dialogs->Informations.size(), 1u);
    EXPECT_EQ(fx.Dialogs->Informations[0], U8(AppBaseCaption + u" " + AppVersionText));
}

TEST(AppCommands, SpellingCheckNeedsAChecker) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    EXPECT_FALSE(form.Action("actSpellingCheck")->isEnabled());
}

// The "Spelling" submenu of the context menu: suggestions in bold in front of its separator,
// "Add to Dictionary" and "Ignore All"; the suggestions of the last word go before the next
// word's; a chosen suggestion replaces the word.
TEST(AppCommands, SpellingSubmenu) {
    TWindowFixture fx;
    TForm1& form = fx.Make({}, {}, true);
    if (!form.Action("actSpellingCheck")->isEnabled()) GTEST_SKIP() << "no dictionary";
    fx.Type("Ths is qzxjvkqwpt here");
    TRodoVudaEdit& e = form.Editor();
    fmx::TPopupMenu* menu = e.InternalPopupMenu();
    ASSERT_NE(menu, nullptr);
    auto misspeltAt = [&](Integer Offs) {
        e.SetSelectionBounds(0, Offs, 0, Offs);
        return rvtest::PumpUntil([&] {
            TRVUnicodeString w;
            Integer st = -1;
            return e.GetCurrentMisspelling(false, w, st);
        }, 10000);
    };
    ASSERT_TRUE(misspeltAt(2));
    form.PopupMenu1Popup();
    fmx::TMenuItem* spelling = menu->FindItem(u"spelling");
    ASSERT_NE(spelling, nullptr);
    EXPECT_TRUE(spelling->Visible());
    ASSERT_GT(spelling->ItemsCount(), 3);
    std::vector<std::string> texts;
    for (Integer i = 0; i < spelling->ItemsCount(); ++i) texts.push_back(U8(spelling->Items(i)->Text()));
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
        (std::vector<std::string>{"-", "Add to Dictionary", "Ignore All"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "This"), texts.end());
    EXPECT_TRUE(spelling->Items(0)->FontStyle().Contains(fmx::fsBold));
    EXPECT_TRUE(menu->FindItem(u"spellingseparator")->Visible());
    // The editor's own suggestions are not at the top of the menu as well.
    EXPECT_EQ(menu->Items(0)->StyleName(), u"removehyperlink");
    EXPECT_EQ(menu->Items(2)->StyleName(), u"spelling");

    // A word without suggestions: only the two commands, no separator; the old ones are gone.
    ASSERT_TRUE(misspeltAt(9));
    form.PopupMenu1Popup();
    EXPECT_EQ(spelling->ItemsCount(), 3);
    EXPECT_FALSE(menu->FindItem(u"spellingseparator")->Visible());
    EXPECT_TRUE(menu->FindItem(u"addtodictionary")->Visible());

    // A chosen suggestion replaces the word.
    ASSERT_TRUE(misspeltAt(2));
    form.PopupMenu1Popup();
    for (Integer i = 0; i < spelling->ItemsCount(); ++i)
        if (U8(spelling->Items(i)->Text()) == "This") {
            spelling->Items(i)->Click();
            break;
        }
    EXPECT_EQ(DocText(e).substr(0, 8), "This is ");

    // No misspelt word: no submenu.
    e.SetSelectionBounds(0, 6, 0, 6);
    form.PopupMenu1Popup();
    EXPECT_FALSE(spelling->Visible());
}
