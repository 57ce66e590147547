// PDF export and printing into a PDF through the platform's printer in PDF mode, checked with
// the PDF tools of poppler-utils: page count and size, the text of every page in reading order
// (the words the print component puts on that page), embedded fonts, document information, the
// guards, and a failed export that leaves the previous file alone. Page 1 is also rendered to
// build/printing/pdf_page1.png for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Font.h"
#include "fmx/GraphicsQt.h"
#include "fmx/Printer.h"
#include "fmx/TextLayout.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "document/fmxRVFieldItems.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFailureMode.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestOutside.h"

namespace {

bool PdfToolsPresent() {
    return rvtest::CommandOutput("for t in pdfinfo pdftotext pdffonts pdftoppm; do command -v $t; done | wc -l", true).find('4') == 0;
}

std::string PdfInfoField(const std::string& Info, const std::string& Name) {
    const std::regex re(Name + ":[ \t]*([^\n]*)");
    std::smatch m;
    return std::regex_search(Info, m, re) ? m[1].str() : std::string();
}

// Collapses runs of white space into one blank.
std::string PdfWords(const std::string& S) {
    std::string r;
    for (char c : S) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (space) {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

struct TPrinterInstall {
    explicit TPrinterInstall(fmx::TPrinter* P) { fmx::TPrinter::SetPrinter(P); }
    ~TPrinterInstall() { fmx::TPrinter::SetPrinter(nullptr); }
};

class PdfExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PdfToolsPresent()) GTEST_SKIP() << rvtest::MissingProgram("pdfinfo (poppler-utils)");
        static const bool init = (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(),
            fmxRVNoteInitialization(), fmxRVFieldItemsInitialization(), true);
        (void)init;
        fmxRVPDFSaveSkiaFMInitialization();
        Style = std::make_unique<TRVStyle>();
        while (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 2) Style->ParaStyles()->Add();
        Style->ParaStyles()->GetItem(1)->SetBiDiMode(rvbdRightToLeft);
        Src = std::make_unique<TRodoVuda>();
        Src->SetStyle(Style.get());
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override {
        P.reset();
        Src.reset();
        HF.clear();
        Style.reset();
        fmxRVPDFSaveSkiaFMFinalization();
    }
    TCustomRVData* Doc() { return Src->RVData.get(); }
    std::string Path(const char* Name) const { return (Dir.path() + "/" + Name).toStdString(); }
    static String U(const std::string& S) { return QString::fromStdString(S).toStdU16String(); }
    TCustomRVFormattedData* MakeHF(const char16_t* Text, bool Fields) {
        auto d = std::make_unique<rvtest::TRVTestFormattedData>(false);
        d->SetRVStyle(Style.get());
        d->UseSeqList = true;
        d->AddText(Text);
        if (Fields) {
            auto* n = new TRVPageNumberItemInfo(d.get());
            d->AddItem(u"", n);
            n->SetSameAsPrev(true);  // AddItem starts a paragraph
            d->AddNLW(u" of ", 0, -1);
            auto* c = new TRVPageCountItemInfo(d.get());
            d->AddItem(u"", c);
            c->SetSameAsPrev(true);  // AddItem starts a paragraph
        }
        HF.push_back(std::move(d));
        return HF.back().get();
    }
    template <class T>
    void AddNote(const char16_t* Text) {
        auto* note = new T(Doc());
        note->Document()->AddNLW(Text, 0, 0);
        note->SetSameAsPrev(true);
        Doc()->AddItem(u"", note);
        Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);
    }
    // Paragraphs "Paragraph k of the printed document." with a header, a footer "Page n of N",
    // two footnotes, a right-to-left paragraph and an endnote long enough to need pages of its
    // own.
    void Build(Integer Paragraphs) {
        P->SetHeader(MakeHF(u"Header of every page", false), rvhftNormal);
        P->SetFooter(MakeHF(u"Page ", true), rvhftNormal);
        for (Integer k = 1; k <= Paragraphs; ++k) {
            Doc()->AddNLW(u"Paragraph " + U(std::to_string(k)) + u" of the printed document.", 0, 0);
            if (k == 2) AddNote<TRVFootnoteItemInfo>(u"The first footnote.");
            if (k == 4) AddNote<TRVFootnoteItemInfo>(u"The second footnote.");
            if (k == 5) Doc()->AddNLW(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", 0, 1);
        }
        auto* end = new TRVEndnoteItemInfo(Doc());
        for (Integer k = 1; k <= 60; ++k)
            end->Document()->AddNLW(u"Endnote line " + U(std::to_string(k)) + u".", 0, 0);
        end->SetSameAsPrev(true);
        Doc()->AddItem(u"", end);
        P->AssignSource(Src.get());
    }
    // The paragraph numbers the component puts on page PageNo (by the first items of the pages).
    std::vector<Integer> ParagraphsOnPage(Integer PageNo) {
        std::vector<Integer> r;
        Integer first = 0, offs = 0, next = Doc()->ItemCount();
        if (PageNo > P->MainPagesCount()) return r;
        P->GetFirstItemOnPage(PageNo, first, offs);
        if (PageNo < P->MainPagesCount()) P->GetFirstItemOnPage(PageNo + 1, next, offs);
        static const std::regex re("^Paragraph ([0-9]+) ");
        for (Integer i = first; i < next; ++i) {
            const std::string t = rtl::ToUTF8(Doc()->GetItemText(i));
            std::smatch m;
            if (std::regex_search(t, m, re)) r.push_back(std::stoi(m[1].str()));
        }
        return r;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Src;
    std::vector<std::unique_ptr<rvtest::TRVTestFormattedData>> HF;
    std::unique_ptr<TRVPrint> P;
};

TEST_F(PdfExport, EveryPageWithItsText) {
    Build(90);
    ASSERT_TRUE(TCustomRVPrint::CanSavePDF());
    TRVPDFMetadata meta;
    meta.Title = u"Quarterly report";
    meta.Author = u"A. Writer";
    meta.Creator = u"The test";
    meta.Keywords = u"alpha, beta";
    const std::string file = Path("doc.pdf");
    ASSERT_TRUE(P->SavePDF(U(file), &meta));
    EXPECT_EQ(P->VirtualPrinter.Canvas, nullptr);
    const Integer pages = P->PagesCount();
    ASSERT_GT(P->MainPagesCount(), 1);
    ASSERT_GT(pages, P->MainPagesCount());  // endnote pages were added

    const std::string info = rvtest::CommandOutput("pdfinfo '" + file + "'", true);
    EXPECT_EQ(PdfInfoField(info, "Pages"), std::to_string(pages)) << info;
    // 794 x 1123 pixels at 96 dpi are 595.5 x 842.25 points; Qt's writer keeps whole points.
    EXPECT_EQ(PdfInfoField(info, "Page size"), "596 x 842 pts (A4)") << info;
    EXPECT_EQ(PdfInfoField(info, "Title"), "Quarterly report");
    EXPECT_EQ(PdfInfoField(info, "Creator"), "The test");
    const std::string xmp = rvtest::CommandOutput("pdfinfo -meta '" + file + "'", true);
    EXPECT_NE(xmp.find("A. Writer"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("alpha, beta"), std::string::npos);

    for (Integer pg = 1; pg <= pages; ++pg) {
        const std::string n = std::to_string(pg);
        const std::string text =
            PdfWords(rvtest::CommandOutput("pdftotext -layout -f " + n + " -l " + n + " '" + file + "' -", true));
        EXPECT_NE(text.find("Header of every page"), std::string::npos) << "page " << pg << ": " << text;
        EXPECT_NE(text.find("Page " + n + " of " + std::to_string(pages)), std::string::npos)
            << "page " << pg << ": " << text;
        // The page's paragraphs, all of them and in order.
        size_t at = 0;
        for (Integer k : ParagraphsOnPage(pg)) {
            const size_t found = text.find("Paragraph " + std::to_string(k) + " of the printed document.", at);
            EXPECT_NE(found, std::string::npos) << "paragraph " << k << " on page " << pg << ": " << text;
            if (found != std::string::npos) at = found;
        }
        if (pg == pages) {
            EXPECT_NE(text.find("Endnote line 60."), std::string::npos) << text;
        }
    }
    const std::string all = PdfWords(rvtest::CommandOutput("pdftotext '" + file + "' -", true));
    EXPECT_NE(all.find("The first footnote."), std::string::npos);
    // Right-to-left text is text (in logical or in visual order).
    EXPECT_TRUE(all.find("\u05E9\u05DC\u05D5\u05DD") != std::string::npos ||
                all.find("\u05DD\u05D5\u05DC\u05E9") != std::string::npos)
        << all;

    // Every font is embedded.
    const std::string fonts = rvtest::CommandOutput("pdffonts '" + file + "'", true);
    std::istringstream lines(fonts);
    std::string line;
    Integer fontLines = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++fontLines;
        // name type [encoding] emb sub uni object ID: emb is the fifth token from the end.
        std::istringstream tokens(line);
        std::vector<std::string> t;
        for (std::string w; tokens >> w;) t.push_back(w);
        ASSERT_GE(t.size(), 6u) << line;
        EXPECT_EQ(t[t.size() - 5], "yes") << line;
    }
    EXPECT_GT(fontLines, 0) << fonts;

    // Page 1 rendered, for a look.
    const QString out = QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing");
    QDir().mkpath(out);
    rvtest::CommandOutput("pdftoppm -r 60 -png -f 1 -l 1 -singlefile '" + file + "' '" + out.toStdString() + "/pdf_page1'", true);
    EXPECT_TRUE(QFile::exists(out + "/pdf_page1.png"));
}

TEST_F(PdfExport, InMemoryAndWithoutInformation) {
    Build(10);
    TRVSkiaPDFSaver saver;
    std::string bytes;
    ASSERT_TRUE(saver.SaveToPDFBytes(P.get(), bytes, -1, -1, nullptr));
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    const std::string file = Path("mem.pdf");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    const std::string info = rvtest::CommandOutput("pdfinfo '" + file + "'", true);
    EXPECT_EQ(PdfInfoField(info, "Pages"), std::to_string(P->PagesCount()));
    EXPECT_EQ(PdfInfoField(info, "Title"), "");
    // A 300-dpi virtual printer page of the same size in inches gives the same PDF page.
    P->VirtualPrinter.PixelsPerInch = 300;
    P->VirtualPrinter.PageWidth = 2481;
    P->VirtualPrinter.PageHeight = 3509;
    ASSERT_TRUE(P->SavePDF(U(file)));
    EXPECT_EQ(PdfInfoField(rvtest::CommandOutput("pdfinfo '" + file + "'", true), "Page size"), "595 x 842 pts (A4)");
}

// Pictures stay lossless unless the document information allows lossy encoding (a quality of
// 100 or less), also when no information is given; an opaque photo-like picture is then stored
// as JPEG, which makes the file smaller.
TEST_F(PdfExport, EncodingQualityDecidesWhetherPicturesMayLoseDetail) {
    fmx::TBitmap bmp(160, 120);
    QImage& img = fmx::QtImage(bmp);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    Doc()->AddNLW(u"A picture:", 0, 0);
    Doc()->AddItem(u"", new TRVGraphicItemInfo(Doc(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline));
    P->AssignSource(Src.get());
    struct Case {
        Integer Quality;  // 0: no document information
        bool Jpeg;
    } cases[] = {{0, false}, {101, false}, {100, true}, {40, true}};
    TRVSkiaPDFSaver saver;
    size_t lossless = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Quality);
        TRVPDFMetadata meta;
        meta.EncodingQuality = c.Quality;
        std::string bytes;
        ASSERT_TRUE(saver.SaveToPDFBytes(P.get(), bytes, -1, -1, c.Quality ? &meta : nullptr));
        EXPECT_EQ(bytes.find("/DCTDecode") != std::string::npos, c.Jpeg);
        if (!c.Jpeg) lossless = bytes.size();
        else EXPECT_LT(bytes.size(), lossless);
    }
}

TEST_F(PdfExport, GuardsAndFailures) {
    Build(10);
    const std::string file = Path("guard.pdf");
    // Virtual printer off: the error reaches the caller and no file is made.
    P->VirtualPrinter.Active = false;
    try {
        P->SavePDF(U(file));
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "This feature requires VirtualPrinter.Active = True");
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    P->VirtualPrinter.Active = true;
    // A folder that does not exist.
    EXPECT_FALSE(P->SavePDF(U(Path("missing/x.pdf"))));
    // A failure while drawing leaves the previous file as it was and nothing beside it.
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    P->OnPagePrepaint = [](rtl::TObject*, Integer PageNo, TRVFMXCanvas*, bool, const fmx::TRectF&,
                            const fmx::TRectF&) {
        if (PageNo == 2) throw std::runtime_error("drawing failed");
    };
    // An error that no file can cause is a programming error: the failure hook reports it, which
    // stops a test program; the program itself goes on and the saver answers false.
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(P->SavePDF(U(file)), "unexpected error caught at .*drawing failed");
        std::string bytes;
        TRVSkiaPDFSaver saver;
        EXPECT_DEATH(saver.SaveToPDFBytes(P.get(), bytes, -1, -1, nullptr), "unexpected error caught at .*drawing failed");
    }
    {
        rvtest::TUnexpectedErrorModeScope program;
        EXPECT_FALSE(P->SavePDF(U(file)));
        std::string bytes = "x";
        TRVSkiaPDFSaver saver;
        EXPECT_FALSE(saver.SaveToPDFBytes(P.get(), bytes, -1, -1, nullptr));
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(P->VirtualPrinter.Canvas, nullptr);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "previous");
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"guard.pdf"});
    // Without a registered saver nothing is written.
    fmxRVPDFSaveSkiaFMFinalization();
    EXPECT_FALSE(TCustomRVPrint::CanSavePDF());
    P->OnPagePrepaint = nullptr;
    EXPECT_FALSE(P->SavePDF(U(Path("none.pdf"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("none.pdf"))));
}

TEST_F(PdfExport, PrintingToThePrinterInPdfMode) {
    Build(90);
    const std::string file = Path("printed.pdf");
    std::unique_ptr<fmx::TPrinter> printer = fmx::CreateQtPdfPrinter(U(file));
    ASSERT_NE(printer, nullptr);
    TPrinterInstall install(printer.get());
    P->VirtualPrinter.Active = false;
    const Integer pages = P->FormatPages();
    ASSERT_GE(pages, 3);
    // The even pages, descending, two collated copies.
    P->PrintPages(1, pages, u"Printed", 2, true, rvpsEven, false);
    std::vector<Integer> expected;
    for (Integer copy = 0; copy < 2; ++copy)
        for (Integer p = pages; p >= 1; --p)
            if (p % 2 == 0) expected.push_back(p);
    const std::string info = rvtest::CommandOutput("pdfinfo '" + file + "'", true);
    EXPECT_EQ(PdfInfoField(info, "Pages"), std::to_string(expected.size())) << info;
    EXPECT_EQ(PdfInfoField(info, "Title"), "Printed");
    for (size_t k = 0; k < expected.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        const std::string text = PdfWords(rvtest::CommandOutput("pdftotext -f " + n + " -l " + n + " '" + file + "' -", true));
        EXPECT_NE(text.find("Page " + std::to_string(expected[k]) + " of " + std::to_string(pages)),
            std::string::npos)
            << "sheet " << n << ": " << text;
    }
}

}  // namespace

// Misspelling marks are drawn on screen only: a document whose words carry marks gives the same
// pages in a PDF as without them (rendered and compared pixel by pixel).
TEST_F(PdfExport, SpellingMarksDoNotPrint) {
    Build(6);
    Integer marked = 0;
    for (Integer i = 0; i < Doc()->ItemCount(); ++i) {
        if (Doc()->GetItemStyle(i) < 0 || Doc()->GetItemTextW(i).size() < 12) continue;
        Doc()->GetItem(i)->AddMisspelling(1, 9);
        ++marked;
    }
    ASSERT_GT(marked, 0);
    const std::string withMarks = Path("marks.pdf"), without = Path("nomarks.pdf");
    ASSERT_TRUE(P->SavePDF(U(withMarks)));
    for (Integer i = 0; i < Doc()->ItemCount(); ++i) Doc()->GetItem(i)->ClearLiveSpellingResult();
    ASSERT_TRUE(P->SavePDF(U(without)));
    rvtest::CommandOutput("pdftoppm -r 100 -png -f 1 -l 1 -singlefile '" + withMarks + "' '" + Path("marks") + "'", true);
    rvtest::CommandOutput("pdftoppm -r 100 -png -f 1 -l 1 -singlefile '" + without + "' '" + Path("nomarks") + "'", true);
    QImage a(QString::fromStdString(Path("marks.png"))), b(QString::fromStdString(Path("nomarks.png")));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_TRUE(a == b);
}

// Long paragraphs, left-aligned and justified, are drawn from the glyphs their formatting
// shaped: drawing the pages shapes no line again where the line can be read from its paragraph
// (at most the pieces refused are shaped), and the PDF has the same text at the same places as
// when every line is shaped on its own. The words of the first paragraphs end in letters and
// kern with nothing around them; the last ones bring kerning across spaces, punctuation and
// ligatures, whose pieces may be refused.
TEST_F(PdfExport, LinesOfLongParagraphsAreDrawnFromTheirParagraphsGlyphs) {
    while (Style->ParaStyles()->Count() < 3) Style->ParaStyles()->Add();
    Style->ParaStyles()->Items(2)->SetAlignment(rvaJustify);
    static const char16_t* const plain[] = {u"paragraph", u"lines", u"drawn", u"from", u"glyphs", u"shaped",
        u"once", u"when", u"formatting", u"measures", u"every", u"piece", u"window", u"print", u"naïve", u"café",
        u"memory", u"second", u"reading"};
    static const char16_t* const mixed[] = {u"AVAILABLE", u"office,", u"To", u"Wave", u"1,234.5", u"(quoted)",
        u"affluent", u"Yet", u"LT", u"fjord.", u"—dash—", u"kerning"};
    const Integer plainParagraphs = 16, paragraphs = 22;
    for (Integer k = 0; k < paragraphs; ++k) {
        const bool isPlain = k < plainParagraphs;
        String text = u"Paragraph" + U(std::to_string(k));  // no two alike
        for (Integer w = 0; w < 100 + 7 * (k % 5); ++w) {
            text += u' ';
            text += isPlain ? plain[std::size_t((k * 7 + w * 3 + w / 4) % 19)] : mixed[std::size_t((k + w * 5) % 12)];
        }
        Doc()->AddNLW(text, 0, k % 2 == 0 ? 0 : 2);
    }
    P->AssignSource(Src.get());
    const unsigned threads = fmx::ShapingThreadsSetting();
    fmx::SetShapingThreads(1);  // every text shaped on this thread, counted as a miss
    struct TRestore {
        unsigned Threads;
        ~TRestore() {
            fmx::SetShapingThreads(Threads);
            fmx::SetShapedPiecesEnabled(true);
        }
    } restore{threads};

    // The texts the formatting alone shapes.
    fmx::ClearFontCaches();
    fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    P->FormatPages();
    const uint64_t formatting = fmx::ShapeCacheStats().Misses - before.Misses;
    ASSERT_GT(formatting, 0u);

    struct TExport {
        std::string File;
        uint64_t Shaped = 0, FromWhole = 0, Refused = 0;
    };
    auto exportTo = [&](const char* Name, bool Pieces) {
        TExport r{Path(Name)};
        fmx::SetShapedPiecesEnabled(Pieces);
        fmx::ClearFontCaches();
        const fmx::TShapeCacheStats s0 = fmx::ShapeCacheStats();
        EXPECT_TRUE(P->SavePDF(U(r.File)));
        const fmx::TShapeCacheStats s1 = fmx::ShapeCacheStats();
        r.Shaped = s1.Misses - s0.Misses;
        r.FromWhole = s1.PiecesFromWhole - s0.PiecesFromWhole;
        r.Refused = s1.PiecesRefused - s0.PiecesRefused;
        EXPECT_EQ(fmx::TShapeKeeping::Count(), 0u);  // nothing stays after the export
        return r;
    };
    const TExport alone = exportTo("alone.pdf", false);
    const TExport fromWhole = exportTo("whole.pdf", true);
    ASSERT_GE(P->MainPagesCount(), 3);

    // The lines (and the words of the justified ones) came from their paragraphs; what drawing
    // shaped beyond the formatting are refused pieces (a word that ends in a digit or a
    // punctuation mark before a space, kerning across a space), each shaped once. Shaped alone,
    // every line of some 130 is shaped again.
    EXPECT_GT(fromWhole.FromWhole, 1000u);
    EXPECT_GT(fromWhole.Refused, 0u);
    EXPECT_LE(fromWhole.Shaped, formatting + fromWhole.Refused);
    EXPECT_GE(alone.Shaped, formatting + 100);
    EXPECT_LT(4 * (fromWhole.Shaped - formatting), alone.Shaped - formatting);

    // The same pages, the same text at the same places.
    const std::string pagesAlone = PdfInfoField(rvtest::CommandOutput("pdfinfo '" + alone.File + "'", true), "Pages");
    EXPECT_EQ(pagesAlone, std::to_string(P->PagesCount()));
    EXPECT_EQ(PdfInfoField(rvtest::CommandOutput("pdfinfo '" + fromWhole.File + "'", true), "Pages"), pagesAlone);
    // The words with their boxes (the head's creation time left out: the two files may have
    // been written in different seconds).
    auto boxes = [](const std::string& File) {
        std::istringstream in(rvtest::CommandOutput("pdftotext -bbox '" + File + "' -", true));
        std::string r;
        for (std::string line; std::getline(in, line);)
            if (line.find("CreationDate") == std::string::npos) r += line + '\n';
        return r;
    };
    const std::string boxesAlone = boxes(alone.File);
    const std::string boxesWhole = boxes(fromWhole.File);
    EXPECT_NE(boxesAlone.find(">formatting<"), std::string::npos) << boxesAlone.substr(0, 2000);
    EXPECT_NE(boxesAlone.find(">AVAILABLE<"), std::string::npos);
    EXPECT_TRUE(boxesWhole == boxesAlone);
    if (!rvtest::CommandOutput("command -v qpdf", true).empty()) {
        const std::string check = rvtest::CommandOutput("qpdf --check '" + fromWhole.File + "'", true);
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    }
}
