// The text a PDF reader extracts from text the layout drew into a PDF: the document's own
// characters (Arabic letters, not their contextual presentation forms; "ffi", not a ligature
// character), in a file that poppler and qpdf read without complaint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "fmx/Pdf.h"
#include "fmx/TextLayout.h"

namespace {

std::string PdfTextToolOutput(const std::string& Cmd) {
    std::string out;
    if (FILE* f = popen((Cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

bool PdfTextToolsPresent() {
    return PdfTextToolOutput("for t in pdftotext qpdf; do command -v $t; done | wc -l").find('2') == 0;
}

// One line of each text, drawn by the layout on a page of a PDF in memory, written to Path.
std::string PdfOfLines(const std::vector<std::pair<String, bool>>& Lines, const QString& Path) {
    auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
    fmx::TCanvas* c = doc->BeginPage(400, 300);
    float y = 20;
    for (const auto& [text, rtl] : Lines) {
        fmx::TTextLayout l;
        l.SetFont(fmx::TFont(u"DejaVu Sans", 14));
        l.SetRightToLeft(rtl);
        l.SetText(text);
        l.SetTopLeft({20, y});
        l.SetMaxSize({360, 30});
        l.RenderLayout(c);
        y += 30;
    }
    doc->EndPage();
    EXPECT_TRUE(doc->Close());
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc->Bytes().data(), qint64(doc->Bytes().size()));
    return doc->Bytes();
}

bool HasPresentationForm(const std::u16string& S) {
    for (char16_t u : S)
        if ((u >= 0xFB00 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFC)) return true;
    return false;
}

}  // namespace

TEST(PdfText, ArabicAndLigaturesExtractAsTheirOwnCharacters) {
    if (!PdfTextToolsPresent()) GTEST_SKIP() << "pdftotext or qpdf (scripts/packages.txt) are not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("text.pdf");
    const String arabic = u"\u0627\u0644\u0644\u063A\u0629 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0644\u0627 \u0645\u0643\u062A\u0628\u0629";
    PdfOfLines({{arabic, true}, {u"office affine waffle", false}}, path);
    const std::string file = path.toStdString();
    const QString text = QString::fromStdString(PdfTextToolOutput("pdftotext -enc UTF-8 '" + file + "' -"));
    EXPECT_FALSE(HasPresentationForm(text.toStdU16String())) << text.toStdString();
    // The lam-alef ligature maps to its two letters in logical order; poppler, which reverses
    // right-to-left text character by character, reads them the other way round, so "\u0644\u0627"
    // itself is not looked for.
    for (const char16_t* word : {u"\u0627\u0644\u0644\u063A\u0629", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                                 u"\u0645\u0643\u062A\u0628\u0629"})
        EXPECT_TRUE(text.contains(QString::fromStdU16String(word))) << text.toStdString();
    EXPECT_TRUE(text.contains("office affine waffle")) << text.toStdString();
    const std::string check = PdfTextToolOutput("qpdf --check '" + file + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
}

// A PDF without presentation forms is given back byte for byte; one that cannot be read is too.
TEST(PdfText, MendingLeavesOtherPdfsAlone) {
    QTemporaryDir dir;
    const std::string latin = PdfOfLines({{u"plain words", false}}, dir.filePath("latin.pdf"));
    EXPECT_EQ(fmx::MendPdfTextMaps(latin), latin);
    const std::string odd[] = {"", "%PDF-1.4\n", "/CIDInit /ProcSet findresource begin", latin.substr(0, latin.size() / 2)};
    for (const std::string& s : odd) EXPECT_EQ(fmx::MendPdfTextMaps(s), s);
}
