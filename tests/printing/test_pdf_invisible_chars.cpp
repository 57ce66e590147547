// Text copied from the PDF of a real file whose words hold invisible characters: tests/data/
// printing/invisible_chars.docx was written by pandoc from invisible_chars.md (see the folder's
// README.md): words with a soft hyphen, direction marks, a joiner and a non-joiner, a
// word joiner and a byte-order mark, in Latin, Hebrew and Arabic paragraphs, beside the same
// letters without them, and letters with combining marks. It is opened, exported to PDF and
// read back with pdftotext: every word copies as its letters, the invisible characters left
// out, and no other word takes them on (a search for "yes" finds "yes").
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QString>
#include <cstdio>
#include <string>

#include "e2e/E2ETestUtil.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "support/RVTestWordImport.h"

namespace {

// The words of Text, composed (a letter and its combining mark may be drawn as one glyph),
// without the embeddings pdftotext puts around right-to-left lines, one blank between words.
QString InvisibleCharsWords(QString Text) {
    Text.remove(QChar(0x202B)).remove(QChar(0x202A)).remove(QChar(0x202C));
    return Text.normalized(QString::NormalizationForm_C).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).join(u' ');
}

}  // namespace

TEST(PdfInvisibleChars, WordsCopyAsTheirLettersWithoutTheInvisibleCharacters) {
    if (!rvtest::RequireProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    fmxRVPDFSaveSkiaFMInitialization();
    struct TSaverGuard {
        ~TSaverGuard() { fmxRVPDFSaveSkiaFMFinalization(); }
    } saverGuard;
    // The source's paragraphs without the invisible characters, in logical order.
    QString source = QString::fromStdString(e2etest::ReadFile(std::string(RV_TEST_DATA_DIR) + "/printing/invisible_chars.md"));
    source.remove(QRegularExpression("::: *(\\{dir=rtl\\})?"));
    for (char16_t c : {u'\u00AD', u'\u200E', u'\u200F', u'\u200D', u'\u200C', u'\u2060', u'\uFEFF', u'\u061C'})
        source.remove(QChar(c));
    const std::string want = InvisibleCharsWords(source).toStdString();
    ASSERT_NE(want.find("hyphen yes yak"), std::string::npos) << want;
    TRVStyle style;
    rvtest::TWordImportInstalled wordImport;  // the viewer reads through the import builder
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(e2etest::LoadBytes(
        viewer, e2etest::ReadFile(std::string(RV_TEST_DATA_DIR) + "/printing/invisible_chars.docx"), loaded));
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.AssignSource(&viewer);
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("invisible_chars.pdf").toStdString();
    ASSERT_TRUE(print.SavePDF(QString::fromStdString(pdf).toStdU16String()));
    const QString text = QString::fromStdString(rvtest::CommandOutput("pdftotext -enc UTF-8 '" + pdf + "' -"));
    EXPECT_EQ(InvisibleCharsWords(text).toStdString(), want);
}
