// The text a PDF reader extracts from text the layout drew into a PDF: the document's own
// characters (Arabic letters, not their contextual presentation forms; "ffi", not a ligature
// character), in a file that poppler and qpdf read without complaint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <zlib.h>

#include "fmx/Pdf.h"
#include "fmx/TextLayout.h"
#include "support/RVTestOutside.h"

namespace {

bool PdfTextToolsPresent() {
    return rvtest::CommandOutput("for t in pdftotext qpdf; do command -v $t; done | wc -l", true).find('2') == 0;
}

// Writes the bytes of the closed document Doc to Path.
bool WritePdf(const fmx::TPdfDocument& Doc, const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Doc.Bytes().data(), qint64(Doc.Bytes().size())) == qint64(Doc.Bytes().size());
}

// The text pdftotext copies from the PDF file Path (pages end with a form feed).
QString PdfToText(const QString& Path) {
    return QString::fromStdString(rvtest::CommandOutput("pdftotext -enc UTF-8 '" + Path.toStdString() + "' -", true));
}

// The font and text of one case of the copied-text tests, and its direction.
struct TFontText {
    const char16_t* Family;
    std::u16string Text;
    bool RightToLeft;
};

// The first family of Cases that is not installed; empty when all are.
template <std::size_t N>
std::string MissingFamily(const TFontText (&Cases)[N]) {
    const QStringList families = QFontDatabase::families();
    for (const TFontText& c : Cases)
        if (!families.contains(QString::fromStdU16String(c.Family))) return QString::fromStdU16String(c.Family).toStdString();
    return {};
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
    EXPECT_TRUE(WritePdf(*doc, Path));
    return doc->Bytes();
}

// Each text drawn by a layout of its own on a page of its own, in its font at 16 pt, written to
// Path: what pdftotext copies from it (pages end with a form feed); empty when not written.
QString PdfTextOfPages(const std::vector<TFontText>& Pages, const QString& Path) {
    auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
    for (const TFontText& c : Pages) {
        fmx::TCanvas* canvas = doc->BeginPage(500, 100);
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return {};
        fmx::TTextLayout l;
        l.SetFont(fmx::TFont(c.Family, 16));
        l.SetRightToLeft(c.RightToLeft);
        l.SetText(c.Text);
        l.SetTopLeft({20, 30});
        l.SetMaxSize({460, 40});
        l.RenderLayout(canvas);
        doc->EndPage();
    }
    const bool written = doc->Close() && WritePdf(*doc, Path);
    EXPECT_TRUE(written);
    return written ? PdfToText(Path) : QString();
}

// The level byte of the zlib header of a stream started here at the default level: 0x9C for
// zlib's default level, 0x01 for the fastest.
int PdfDefaultLevelByte() {
    const std::string sample(4000, 'y');
    std::string out(compressBound(uLong(sample.size())), '\0');
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return -1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sample.data()));
    z.avail_in = uInt(sample.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int r = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    return r == Z_STREAM_END ? static_cast<unsigned char>(out[1]) : -1;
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
    const QString text = PdfToText(path);
    EXPECT_FALSE(HasPresentationForm(text.toStdU16String())) << text.toStdString();
    // The lam-alef ligature reads as lam, alef (its letters are mapped in the order they are
    // drawn, which poppler reverses with the rest of the right-to-left line).
    for (const char16_t* word : {u"\u0627\u0644\u0644\u063A\u0629", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", u" \u0644\u0627 ",
                                 u"\u0645\u0643\u062A\u0628\u0629"})
        EXPECT_TRUE(text.contains(QString::fromStdU16String(word))) << text.toStdString();
    EXPECT_TRUE(text.contains("office affine waffle")) << text.toStdString();
    const std::string check = rvtest::CommandOutput("qpdf --check '" + file + "'", true);
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
}

// Each text drawn by the layout on a page of its own in its font and read back by pdftotext:
// every glyph copies as the characters it was shaped from, ligatures that the fonts' character
// maps do not reach (Carlito's "ti", "tti", "ffi") and those they reach only from presentation
// forms (DejaVu's Arabic forms, its lam-alef ligatures) and those that are contextual forms
// of single letters (Amiri's) included, right-to-left words in their logical order.
TEST(PdfText, EveryGlyphCopiesAsItsCharacters) {
    if (!rvtest::RequireProgram("pdftotext")) GTEST_SKIP() << "pdftotext (scripts/packages.txt) is not installed";
    const TFontText cases[] = {
        {u"Carlito", u"Selection Section", false},
        {u"Carlito", u"office affine ffi fitting attitude", false},
        {u"Liberation Sans", u"office affine waffle fluff", false},
        {u"Liberation Serif", u"Selection office affine", false},
        {u"DejaVu Sans", u"office affine waffle", false},
        {u"DejaVu Sans", u"\u0644\u0627 \u0633\u0644\u0627\u0645 \u0639\u0644\u0627 \u0627\u0644\u0644\u0647", true},
        {u"DejaVu Sans", u"\u0645\u062D\u0645\u062F \u0644\u0645 \u064A\u0643\u0646 \u0628\u0644\u0627 \u0644\u062D\u0645", true},
        // Amiri's ligatures are contextual forms of each letter that no character maps to: lam-alef
        // alone and after a letter, kaf-lam-alef, the lams and heh of "allah", lam-meem, the
        // lam-meem-hah of "lmhmd", kaf-meem-alef, feh-yeh, the seen and meem of "bism".
        {u"Amiri", u"\u0644\u0627 \u0633\u0644\u0627\u0645 \u0643\u0644\u0627 \u0627\u0644\u0644\u0647", true},
        {u"Amiri", u"\u0644\u0645 \u062A\u0645 \u0644\u0645\u062D\u0645\u062F \u0643\u0645\u0627 \u0641\u064A", true},
        {u"Amiri", u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 \u0627\u0644\u0631\u062D\u064A\u0645", true},
    };
    if (const std::string family = MissingFamily(cases); !family.empty())
        GTEST_SKIP() << rvtest::MissingProgram("the font " + family);
    QTemporaryDir dir;
    // Each page's text, without the direction marks pdftotext puts around a right-to-left line
    // and without the line's end.
    const QString all = PdfTextOfPages(std::vector<TFontText>(std::begin(cases), std::end(cases)), dir.filePath("glyphs.pdf"));
    QStringList pages = all.split(QChar(u'\f'));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        QString page = k < std::size_t(pages.size()) ? pages[qsizetype(k)] : QString();
        page.remove(QChar(0x202B)).remove(QChar(0x202A)).remove(QChar(0x202C)).remove(QChar(0x200F)).remove(QChar(0x200E));
        page = page.trimmed();
        EXPECT_EQ(page.toStdU16String(), cases[k].Text)
            << QString::fromStdU16String(cases[k].Family).toStdString() << ": " << page.toStdString() << " for "
            << QString::fromStdU16String(cases[k].Text).toStdString();
    }
}

// Text that a layout of Qt's own draws (a tab between words of both directions) takes its place
// in the font's glyph numbers too: the glyphs drawn by the layouts after it still copy as their
// characters, and so do the glyphs of the ligatures in it that the layouts also drew.
TEST(PdfText, GlyphsAfterTextQtLaysOutCopyAsTheirCharacters) {
    if (!rvtest::RequireProgram("pdftotext")) GTEST_SKIP() << "pdftotext (scripts/packages.txt) is not installed";
    if (!QFontDatabase::families().contains("Carlito")) GTEST_SKIP() << rvtest::MissingProgram("the font Carlito");
    const std::u16string lines[] = {u"Selection\tSection \u05D0\u05D1\u05D2 quiz", u"Selection office fitting jukebox"};
    QTemporaryDir dir;
    const QString all = PdfTextOfPages({{u"Carlito", lines[0], false}, {u"Carlito", lines[1], false}}, dir.filePath("mixed.pdf"));
    const QStringList pages = all.split(QChar(u'\f'));
    ASSERT_GE(pages.size(), 2) << all.toStdString();
    EXPECT_TRUE(pages[0].contains("Selection") && pages[0].contains("Section") && pages[0].contains("quiz"))
        << pages[0].toStdString();
    EXPECT_EQ(pages[1].trimmed().toStdU16String(), lines[1]) << pages[1].toStdString();
}

// The fastest level is taken only for the streams of a page of an export (while it is drawn,
// which writes the page before, and at Close): the thread drawing the export between its pages,
// other threads while a page is drawn, and every thread after an export or after a document
// dropped in the middle of a page get zlib's default level.
TEST(PdfText, FastDeflateOnlyForTheExportsOwnStreams) {
    const auto otherThread = [] {
        int level = 0;
        std::thread([&] { level = PdfDefaultLevelByte(); }).join();
        return level;
    };
    EXPECT_EQ(PdfDefaultLevelByte(), 0x9C) << "before any export";
    auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
    EXPECT_EQ(PdfDefaultLevelByte(), 0x9C) << "a document made, no page begun";
    ASSERT_NE(doc->BeginPage(400, 300), nullptr);
    EXPECT_EQ(PdfDefaultLevelByte(), 0x01) << "while a page is drawn, on its thread";
    EXPECT_EQ(otherThread(), 0x9C) << "another thread while a page is drawn";
    doc->EndPage();
    EXPECT_EQ(PdfDefaultLevelByte(), 0x9C) << "between pages";
    ASSERT_NE(doc->BeginPage(400, 300), nullptr);
    doc->EndPage();
    ASSERT_TRUE(doc->Close());
    EXPECT_EQ(PdfDefaultLevelByte(), 0x9C) << "after Close";
    EXPECT_EQ(otherThread(), 0x9C) << "another thread after Close";
    auto dropped = fmx::TPdfDocument::CreateInMemory(nullptr);
    ASSERT_NE(dropped->BeginPage(400, 300), nullptr);
    dropped.reset();
    EXPECT_EQ(PdfDefaultLevelByte(), 0x9C) << "after a document dropped in a page";
}

// A PDF without presentation forms is given back byte for byte; one that cannot be read is too.
TEST(PdfText, MendingLeavesOtherPdfsAlone) {
    QTemporaryDir dir;
    const std::string latin = PdfOfLines({{u"plain words", false}}, dir.filePath("latin.pdf"));
    EXPECT_EQ(fmx::MendPdfTextMaps(latin), latin);
    const std::string odd[] = {"", "%PDF-1.4\n", "/CIDInit /ProcSet findresource begin", latin.substr(0, latin.size() / 2)};
    for (const std::string& s : odd) EXPECT_EQ(fmx::MendPdfTextMaps(s), s);
}

// A hand-made document whose one map gives a ligature's presentation form: it is mended, the
// table keeps the object's place; lengths and counts too large for the document leave it as it is.
TEST(PdfText, MendingReadsNumbersWithinTheDocument) {
    const auto pdfWith = [](const std::string& Length, const std::string& Count) {
        const std::string cmap = "/CIDInit /ProcSet findresource begin\n1 beginbfchar\n<0003> <FB01>\nendbfchar\nend";
        std::string pdf = "%PDF-1.4\n";
        const std::size_t obj = pdf.size();
        pdf += "1 0 obj\n<< /Length " + (Length.empty() ? std::to_string(cmap.size()) : Length) + " >>\nstream\n" + cmap +
               "\nendstream\nendobj\n";
        const std::size_t xref = pdf.size();
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", obj);
        pdf += "xref\n0 " + Count + "\n0000000000 65535 f \n" + entry + "trailer\n<< /Size 2 >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return pdf;
    };
    const std::string good = pdfWith("", "2"), mended = fmx::MendPdfTextMaps(good);
    EXPECT_NE(mended, good);
    EXPECT_NE(mended.find("<0003> <00660069>"), std::string::npos) << mended;
    EXPECT_NE(mended.find("0000000009 00000 n \n"), std::string::npos) << mended;
    const std::size_t xrefAt = mended.find("\nxref\n") + 1;
    EXPECT_NE(mended.find("startxref\n" + std::to_string(xrefAt) + "\n"), std::string::npos) << mended;
    for (const std::string& odd : {pdfWith("99999999999999999999999999", "2"), pdfWith("18446744073709551615", "2"),
                                   pdfWith("", "99999999999999999999999999"), pdfWith("", "922337203685477581")})
        EXPECT_EQ(fmx::MendPdfTextMaps(odd), odd);
}

// Pages of text written with the streams compressed at the export's level: the file passes
// qpdf's check (every stream decoded), pdftotext reads each page's lines, and the same text
// compressed outside an export by this thread gets the level it asks for (zlib's default).
TEST(PdfText, FastCompressedStreamsStayValid) {
    const bool qpdf = rvtest::RequireProgram("qpdf"), pdftotext = rvtest::RequireProgram("pdftotext");
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.pdf");
    auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
    std::string expected;
    for (int page = 1; page <= 6; ++page) {
        fmx::TCanvas* c = doc->BeginPage(400, 300);
        ASSERT_NE(c, nullptr);
        for (int line = 0; line < 8; ++line) {
            const std::string words = "page " + std::to_string(page) + " line " + std::to_string(line) + " quick brown fox";
            fmx::TTextLayout l;
            l.SetFont(fmx::TFont(u"DejaVu Sans", 12));
            l.SetText(String(words.begin(), words.end()));
            l.SetTopLeft({20, 20.0f + 30.0f * float(line)});
            l.SetMaxSize({360, 30});
            l.RenderLayout(c);
            expected += words + "\n";
        }
        doc->EndPage();
    }
    ASSERT_TRUE(doc->Close());
    ASSERT_TRUE(WritePdf(*doc, path));
    const std::string file = path.toStdString();
    // The Flate streams start with the zlib header of the fastest level (78 01), none with the
    // default level's (78 9C).
    int fast = 0, normal = 0;
    const std::string& bytes = doc->Bytes();
    for (std::size_t k = bytes.find("stream\n"); k != std::string::npos; k = bytes.find("stream\n", k + 1)) {
        if (k + 9 > bytes.size() || bytes[k + 7] != '\x78') continue;
        fast += bytes[k + 8] == '\x01';
        normal += bytes[k + 8] == '\x9C';
    }
    EXPECT_GE(fast, 6) << "every page's stream";
    EXPECT_EQ(normal, 0);
    // Outside the export, a default-level stream is zlib's own default again: the bytes of
    // compress2 at level 6, asked for as the default.
    const std::string sample(20000, 'x');
    std::string viaDefault(compressBound(uLong(sample.size())), '\0'), viaSix = viaDefault;
    uLongf n1 = uLongf(viaDefault.size()), n6 = uLongf(viaSix.size());
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sample.data()));
    z.avail_in = uInt(sample.size());
    z.next_out = reinterpret_cast<Bytef*>(viaDefault.data());
    z.avail_out = uInt(n1);
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    n1 = z.total_out;
    deflateEnd(&z);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(viaSix.data()), &n6,
                        reinterpret_cast<const Bytef*>(sample.data()), uLong(sample.size()), 6), Z_OK);
    EXPECT_EQ(viaDefault.substr(0, n1), viaSix.substr(0, n6));
    if (!qpdf || !pdftotext) GTEST_SKIP() << "qpdf or pdftotext (scripts/packages.txt) are not installed";
    const std::string check = rvtest::CommandOutput("qpdf --check '" + file + "'", true);
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    std::string text = rvtest::CommandOutput("pdftotext -layout -enc UTF-8 '" + file + "' -", true);
    std::string lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        std::size_t first = line.find_first_not_of(" \f");
        if (first != std::string::npos) lines += line.substr(first) + "\n";
        at = end + 1;
    }
    EXPECT_EQ(lines, expected);
}

// Invisible characters (soft hyphen, direction marks, joiners, word joiner, byte-order mark),
// combining marks and joiners that change an Arabic letter's form, each drawn inside a word
// before the same letters are drawn without them in the same document: every word copies as
// its letters, the invisible characters left out, and no letter of another word takes them on
// (a glyph that the font's character map reaches copies as that character wherever it stands).
TEST(PdfText, InvisibleCharactersNeverJoinAnotherGlyphsText) {
    if (!rvtest::RequireProgram("pdftotext")) GTEST_SKIP() << "pdftotext (scripts/packages.txt) is not installed";
    const TFontText cases[] = {
        {u"Carlito", u"hy\u00ADphen yes yak", false},
        {u"Carlito", u"ab\u200Ecd bead", false},
        {u"Carlito", u"zw\u200Dj jet", false},
        {u"Carlito", u"per\u200Csian pen pot", false},
        {u"Carlito", u"caf\u00E9 r\u00E9sum\u00E9", false},
        {u"Carlito", u"wo\u2060rd word", false},
        {u"Carlito", u"fe\uFEFFed feed", false},
        {u"Carlito", u"ra\u200Ft rat", false},
        {u"Carlito", u"cafe\u0301 de\u0301ja\u0300 vu", false},
        {u"Carlito", u"no\u00ADtion nation ti\u200Ctle title", false},
        {u"Carlito", u"pat\u00ADio patio ratio", false},
        {u"DejaVu Sans", u"hy\u00ADphen yes yak ab\u200Ecd bead zw\u200Dj jet", false},
        {u"DejaVu Sans", u"per\u200Csian pen pot wo\u2060rd word fe\uFEFFed feed", false},
        // Characters beyond the Basic Multilingual Plane, which the writer's own map leaves out.
        {u"DejaVu Sans", u"\U0001D538x \U0001F600 ok", false},
        // Hebrew and Arabic: a right-to-left line is drawn from its left, so the words with the
        // invisible characters come last, to be drawn before the same letters without them.
        {u"DejaVu Sans", u"\u05E9\u05DC\u05D5\u05DD \u05DC\u05D0 \u05E9\u05DC\u00AD\u05D5\u05DD", true},
        {u"DejaVu Sans", u"\u05E1\u05E4\u05E8 \u05E4\u05E8\u05D4 \u05E1\u05E4\u200F\u05E8", true},
        {u"DejaVu Sans", u"\u05D1\u05D9\u05EA \u05D9\u05DD \u05D1\u05D9\u200D\u05EA", true},
        {u"Liberation Sans", u"\u05D0\u05D1\u05D2 \u05D2\u05D1 \u05D0\u05D1\u200C\u05D2", true},
        {u"Liberation Sans", u"\u05D3\u05D2\u05DD \u05D2\u05DD \u05D3\u05D2\u200E\u05DD", true},
        {u"DejaVu Sans", u"\u05E9\u05DC\u05D5\u05DD \u05D5\u05E9\u05DD \u05E9\u2060\u05DC\uFEFF\u05D5\u061C\u05DD", true},
        {u"DejaVu Sans", u"\u05E9\u05DC\u05D5\u05DD \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", true},
        {u"Amiri", u"\u0643\u062A\u0627\u0628 \u0628\u0627\u0628 \u0643\u062A\u00AD\u0627\u0628", true},
        {u"Amiri", u"\u0645\u062F\u0631\u0633\u0629 \u062F\u0631\u0633 \u0645\u062F\u200F\u0631\u0633\u0629", true},
        {u"Amiri", u"\u0639\u0644\u0645 \u0644\u0645 \u0639\u0644\u061C\u0645", true},
        {u"Amiri", u"\u0645\u064A\u0631\u0648\u0645 \u0645\u064A \u0645\u064A\u200C\u0631\u0648\u0645", true},
        {u"Amiri", u"\u0644\u0627 \u0633\u0644\u0627\u0645 \u0644\u2060\u0627 \u0633\uFEFF\u0644\u0627\u0645", true},
        {u"Amiri", u"\u0628\u0628 \u0628\u200E\u0628", true},
        {u"Amiri", u"\u0633\u0644\u0627\u0645 \u0644\u0627 \u0633\u064E\u0644\u0627\u0645", true},
        // A joiner that gives a letter another form (initial, medial, final): the form copies as
        // its letter.
        {u"Amiri", u"\u0642\u0644\u0645 \u0645\u0639 \u0642\u0644\u0645\u200D", true},
        {u"Amiri", u"\u0628\u0628 \u0628 \u200D\u0628\u200D \u0628\u200D\u0628", true},
        {u"Amiri", u"\u0647\u0627 \u0647 \u0627\u0644\u0644\u0647 \u0647\u200D \u200D\u0647", true},
        {u"DejaVu Sans", u"\u0643\u062A\u0627\u0628 \u0628\u0627\u0628 \u0643\u062A\u00AD\u0627\u0628", true},
        {u"DejaVu Sans", u"\u0642\u0644\u0645 \u0645\u0639 \u0645\u064A\u0631 \u0645\u064A\u200C\u0631 \u0642\u0644\u0645\u200D", true},
        {u"DejaVu Sans", u"\u0644\u0627 \u0633\u0644\u0627\u0645 \u0639\u0644\u0645 \u0639\u0644\u061C\u0645 \u0644\uFEFF\u0627", true},
    };
    if (const std::string family = MissingFamily(cases); !family.empty())
        GTEST_SKIP() << rvtest::MissingProgram("the font " + family);
    const auto invisible = [](char16_t u) {
        return u == 0x00AD || u == 0x200E || u == 0x200F || u == 0x200D || u == 0x200C || u == 0x2060 || u == 0xFEFF ||
               u == 0x061C;
    };
    QTemporaryDir dir;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TFontText& c = cases[k];
        // The text, then the same letters without the invisible characters on a line below.
        std::u16string plain = c.Text;
        plain.erase(std::remove_if(plain.begin(), plain.end(), invisible), plain.end());
        auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
        fmx::TCanvas* canvas = doc->BeginPage(600, 120);
        ASSERT_NE(canvas, nullptr);
        for (int line = 0; line < 2; ++line) {
            fmx::TTextLayout l;
            l.SetFont(fmx::TFont(c.Family, 16));
            l.SetRightToLeft(c.RightToLeft);
            l.SetText(line == 0 ? c.Text : plain);
            l.SetTopLeft({20, 30.0f + 40.0f * float(line)});
            l.SetMaxSize({560, 40});
            l.RenderLayout(canvas);
        }
        doc->EndPage();
        ASSERT_TRUE(doc->Close());
        const QString path = dir.filePath(QString("invisible%1.pdf").arg(k));
        ASSERT_TRUE(WritePdf(*doc, path));
        QString text = PdfToText(path);
        // pdftotext puts an embedding around a right-to-left line.
        text.remove(QChar(0x202B)).remove(QChar(0x202A)).remove(QChar(0x202C));
        // A letter and its combining mark may be drawn as the one glyph of the letter with the
        // mark: the text copied is then the same text composed.
        const QString want = QString::fromStdU16String(plain + u" " + plain).normalized(QString::NormalizationForm_C);
        const QString words =
            text.normalized(QString::NormalizationForm_C).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).join(u' ');
        EXPECT_EQ(words.toStdString(), want.toStdString())
            << "case " << k + 1 << " (" << QString::fromStdU16String(c.Family).toStdString() << ")";
    }
}

// A document whose page was begun on a thread that has ended since, dropped by another thread
// while a third draws a page of its own: the export's switch to fast compression ends with the
// dropped document without touching the ended thread's storage. The C library gives a new
// thread the stack and thread-local storage of the thread that ended last, so a switch that
// wrote there would take the third thread's fast compression away in the middle of its page.
TEST(PdfText, DocumentDroppedByAnotherThreadAfterItsThreadEnded) {
    thread_local int storage = 0;  // where each thread's storage is
    std::unique_ptr<fmx::TPdfDocument> dropped;
    const void* endedStorage = nullptr;
    bool begun = false;
    std::thread([&] {
        endedStorage = &storage;
        dropped = fmx::TPdfDocument::CreateInMemory(nullptr);
        begun = dropped && dropped->BeginPage(400, 300) != nullptr;
    }).join();
    ASSERT_TRUE(begun);
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    const void* thirdStorage = nullptr;
    int before = 0, after = 0;
    std::thread third([&] {
        thirdStorage = &storage;
        auto doc = fmx::TPdfDocument::CreateInMemory(nullptr);
        const bool page = doc && doc->BeginPage(400, 300) != nullptr;
        before = page ? PdfDefaultLevelByte() : -1;
        {
            std::unique_lock<std::mutex> lock(m);
            step = 1;
            cv.notify_all();
            cv.wait(lock, [&] { return step == 2; });
        }
        after = page ? PdfDefaultLevelByte() : -1;
        if (page) doc->EndPage();
        if (doc) doc->Close();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return step == 1; });
    }
    dropped.reset();
    const int here = PdfDefaultLevelByte();
    {
        std::lock_guard<std::mutex> lock(m);
        step = 2;
        cv.notify_all();
    }
    third.join();
    EXPECT_EQ(before, 0x01) << "the third thread in its page";
    EXPECT_EQ(after, 0x01) << "the third thread in its page, after the other document was dropped"
                           << (thirdStorage == endedStorage ? " (it has the ended thread's storage)" : "");
    EXPECT_EQ(here, 0x9C) << "this thread, after dropping the document";
}
