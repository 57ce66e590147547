// The exact bytes of the RTF, HTML (with CSS and simplified) and Markdown writers for three
// documents: two generated ones (plain, and rich with lists, notes, captions and pictures) and a
// hand-made one with every character class the writers treat apart (RTF and HTML specials,
// Markdown syntax characters, blanks in runs, special spaces and quotes, Latin-1, Cyrillic, CJK,
// astral characters, lone surrogates, control characters, symbol-font text, raw-code styles,
// emphasis at punctuation, links, headings, lists, line breaks, a long paragraph to wrap).
//
// The writers are tuned for speed (escaping by runs, UTF-8 written straight from UTF-16, fewer
// temporaries); none of that may change a byte. The expected files are in
// tests/data/writers/. A deliberate change of a writer's output rewrites them:
//     RV_UPDATE_WRITER_BYTES=1 build/test/tests/export/test_export --gtest_filter='WriterBytes*'
// and the diff of the files shows what changed (for the 30-page documents, whose outputs are
// kept as sizes and hashes in large30.hashes, only that they changed). RV_WRITER_BYTES_DUMP=<folder> with
// RV_WRITER_BYTES_PAGES=<n> writes the outputs of the generated documents at n pages (the
// benchmark's style counts) into the folder, to compare large outputs before and after a change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestDocGen.h"

namespace writerbytes {

namespace fs = std::filesystem;

// A document with its own style sheet.
struct TDoc {
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<rvtest::TRVTestRootData> Data;
    ~TDoc() { Data.reset(); }  // before the style sheet it refers to
};

std::unique_ptr<TDoc> Generated(int Pages, bool Rich, bool FewStyles) {
    rvtest::RVTestRegisterItemKinds();
    auto d = std::make_unique<TDoc>();
    rvtest::TRVTestDocGenOptions o = Rich ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
    o.Pages = Pages;
    if (FewStyles) {
        o.TextStyles = 24;
        o.ParaStyles = 12;
        o.ListStyles = 3;
    }
    rvtest::RVTestFillStyles(d->Style.get(), o);
    d->Data = std::make_unique<rvtest::TRVTestRootData>(d->Style.get());
    rvtest::RVTestGenerateDocument(d->Data.get(), o);
    return d;
}

enum : Integer { tsPlain, tsBold, tsItalic, tsBoldItalic, tsLink, tsCyrillic, tsSymbol, tsRTFCode, tsHTMLCode, tsSuper,
    tsHidden, tsCount };
enum : Integer { psPlain, psH1, psH2, psCenter, psCount };

std::u16string Units(std::initializer_list<char16_t> L) { return std::u16string(L); }

// Every character class the writers treat apart, in paragraphs of several kinds.
std::unique_ptr<TDoc> Specials() {
    rvtest::RVTestRegisterItemKinds();
    fmxRVMarkerInitialization();
    fmxRVItemBreaksInitialization();
    auto d = std::make_unique<TDoc>();
    TRVStyle* st = d->Style.get();
    st->TextStyles()->Clear();
    st->ParaStyles()->Clear();
    for (Integer i = 0; i < tsCount; ++i) st->TextStyles()->Add();
    for (Integer i = 0; i < psCount; ++i) st->ParaStyles()->Add();
    auto ts = [&](Integer i) { return st->TextStyles()->GetItem(i); };
    for (Integer i = 0; i < tsCount; ++i) {
        ts(i)->SetFontName(u"Arial");
        ts(i)->SetSize(10);
        ts(i)->SetColor(0xFF000000u);
    }
    ts(tsBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
    ts(tsItalic)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    ts(tsBoldItalic)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
    ts(tsLink)->SetJump(true);
    ts(tsLink)->SetColor(0xFF0000FFu);
    ts(tsCyrillic)->SetCharset(204);
    ts(tsCyrillic)->SetFontName(u"Times New Roman");
    ts(tsSymbol)->SetFontName(u"Symbol");
    ts(tsSymbol)->SetCharset(2);
    ts(tsRTFCode)->SetOptions(TRVTextOptions{rvteoRTFCode});
    ts(tsHTMLCode)->SetOptions(TRVTextOptions{rvteoHTMLCode});
    ts(tsSuper)->SetSubSuperScriptType(rvsssSuperScript);
    ts(tsHidden)->SetOptions(TRVTextOptions{rvteoHidden});
    st->ParaStyles()->GetItem(psH1)->SetOutlineLevel(1);
    st->ParaStyles()->GetItem(psH2)->SetOutlineLevel(2);
    st->ParaStyles()->GetItem(psCenter)->SetAlignment(rvaCenter);
    TRVListInfo* bullets = st->ListStyles()->Add();
    bullets->Levels()->Add()->SetListType(rvlstBullet);
    bullets->Levels()->Add()->SetListType(rvlstBullet);
    TRVListInfo* numbers = st->ListStyles()->Add();
    numbers->Levels()->Add()->SetListType(rvlstDecimal);
    d->Data = std::make_unique<rvtest::TRVTestRootData>(st);
    rvtest::TRVTestRootData* doc = d->Data.get();

    auto para = [&](const std::u16string& s, Integer styleNo = tsPlain, Integer paraNo = psPlain) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    };
    auto more = [&](const std::u16string& s, Integer styleNo = tsPlain, const std::u16string& tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    };
    auto lineBreak = [&](const std::u16string& s, Integer styleNo = tsPlain) {
        doc->AddNLW(s, styleNo, psPlain, TRVTag(), false);
        doc->GetItem(doc->ItemCount() - 1)->SetBR(true);
    };
    auto item = [&](Integer listNo, Integer level, const std::u16string& s) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc, listNo, level, 0, false);
        m->ParaNo = psPlain;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        more(s);
    };

    para(u"A title with <markup> & \"quotes\"", tsPlain, psH1);
    para(u"ASCII specials: \\ { } \" & < > ' * _ [ ] ! # | ~ ^ ` = + - and   three blanks, two  blanks, end  ");
    para(u"1. starts like a numbered item");
    para(u"# starts like a heading");
    para(u"- starts like a bullet");
    para(u"+ plus, = equals, ~ tilde");
    para(u"   leading blanks and a tab\tinside\tand trailing\t");
    para(u"nbsp\u00A0shy\u00ADen\u2002em\u2003qm\u2005zwnj\u200Czwj\u200Dendash\u2013emdash\u2014"
         u"\u2018lq rq\u2019 \u201Cldq rdq\u201D bullet\u2022 hair\u200A thin\u2009 word joiner\u2060");
    para(u"Latin caf\u00E9 na\u00EFve \u00FF\u00A9\u00AE\u00B0 Greek \u03B1\u03B2\u03B3 Cyrillic "
         u"\u0441\u043B\u043E\u0432\u043E Hebrew \u05E9\u05DC\u05D5\u05DD CJK \u6587\u5B57 Hangul \uD55C "
         u"astral \U0001F600\U0001D11E replacement \uFFFD bom \uFEFF private \uE000");
    para(u"lone high " + Units({0xD800}) + u" lone low " + Units({0xDC00}) + u" reversed " + Units({0xDC00, 0xD800}) +
         u" at end " + Units({0xD83D}));
    para(u"controls " + Units({0x0001, 0x0002, 0x0008, 0x000B, 0x000C, 0x001F, 0x007F}) + u" end");
    para(u"Cyrillic run: ");
    more(u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440 \u2014 Latin \u00E9 \u20AC and { braces }",
        tsCyrillic);
    para(u"Symbol run: ");
    more(u"abg d ep & < > \uF061\uF062\uF0E0", tsSymbol);
    para(u"Raw code runs: ");
    more(u"{\\b raw rtf}", tsRTFCode);
    more(u" and ");
    more(u"<b>raw html</b> &amp;", tsHTMLCode);
    para(u"E = mc");
    more(u"2", tsSuper);
    more(u" shown ");
    more(u"hidden text", tsHidden);
    more(u" after hidden");
    // Emphasis next to punctuation, blanks at the run boundaries, alternating styles.
    para(u"plain ");
    more(u"bold", tsBold);
    more(u"(bold in parentheses)", tsBold);
    more(u".");
    more(u"italic", tsItalic);
    more(u" both ", tsBoldItalic);
    more(u"x");
    more(u"  ", tsBold);
    more(u"end.", tsItalic);
    more(u"*stars* and _underscores_ ", tsBold);
    more(u"plain again");
    // Links: an address with characters to escape and encode, two runs of one link.
    para(u"See ");
    more(u"the site", tsLink, u"http://example.com/a b?x=1&y=<2>\"q\"");
    more(u" and ", tsLink, u"http://example.com/a b?x=1&y=<2>\"q\"");
    more(u" then ");
    more(u"another", tsLink, u"https://example.org/\u00E9t\u00E9#frag");
    more(u".");
    doc->AddNamedCheckpoint(u"my anchor");
    para(u"Anchored paragraph and ");
    more(u"a link to it", tsLink, u"#my anchor");
    para(u"First line");
    lineBreak(u"second line after a break");
    lineBreak(u"");
    lineBreak(u"after an empty line");
    para(u"");
    para(u"Heading two *with* stars", tsPlain, psH2);
    lineBreak(u"and a second heading line");
    para(u"Centred", tsPlain, psCenter);
    item(0, 0, u"bullet one");
    item(0, 1, u"nested bullet with & and <");
    item(0, 0, u"bullet two");
    item(1, 0, u"number one");
    item(1, 0, u"2. number two with a number");
    para(u"After the list.");
    std::u16string longText;
    const char16_t* words[] = {u"alpha", u"be", u"gamma,", u"delta.", u"epsilonic", u"zeta", u"#eta", u"1.theta",
        u"-iota", u"kappa*", u"lambda_"};
    for (int i = 0; i < 140; ++i) {
        longText += words[i % 11];
        longText += i % 17 == 16 ? u"   " : i % 13 == 12 ? u"\t" : u" ";
    }
    longText += u"averyveryverylongwordthatislongerthananylineeverwouldbeallowedtobeinthewrappedoutputatall end";
    para(longText);
    return d;
}

// ---------------------------------------------------------------- the writers

using TSave = std::function<bool(rvtest::TRVTestRootData*, rtl::TStream*, const String& Folder)>;

struct TWriterCase {
    const char* Name;
    TSave Save;
};

bool SaveRTF(rvtest::TRVTestRootData* D, rtl::TStream* S, bool Duplicate) {
    if (!Duplicate) D->Props.RTFOptions.Exclude(rvrtfDuplicateUnicode);
    TRVRTFSavingData sd;
    const bool ok = D->SaveRTFToStream(S, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false);
    D->Props.RTFOptions.Include(rvrtfDuplicateUnicode);
    return ok;
}

bool SaveHTML(rvtest::TRVTestRootData* D, rtl::TStream* S, bool CSS, TRVHTMLEncoding Encoding, bool Inline, bool XHTML) {
    TRVHTMLSavingData sd;
    sd.Title = u"Writer <bytes> & \"more\"";
    sd.ImageOptions.Include(rvhtmlsioInlineImages);
    sd.Encoding = Encoding;
    if (Inline) sd.CSSSavingType = rvcssstInline;
    if (XHTML) sd.HTMLVersion = rvhtmlvXHTML;
    return CSS ? D->SaveHTMLToStreamEx(S, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr)
               : D->SaveHTMLToStream(S, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr);
}

bool SaveMD(rvtest::TRVTestRootData* D, rtl::TStream* S, const String& Folder, TRVCodePage CodePage, Integer Width) {
    D->Props.MarkdownProperties()->SetLineWidth(Width);
    return D->SaveMarkdownToStream(S, Folder, CodePage, false);
}

const std::vector<TWriterCase>& Writers() {
    using D = rvtest::TRVTestRootData;
    static const std::vector<TWriterCase> cases = {
        {"rtf", [](D* d, rtl::TStream* s, const String&) { return SaveRTF(d, s, true); }},
        {"nodup.rtf", [](D* d, rtl::TStream* s, const String&) { return SaveRTF(d, s, false); }},
        {"css.html", [](D* d, rtl::TStream* s, const String&) { return SaveHTML(d, s, true, rvhtmleUTF8, false, false); }},
        {"css-ansi.html", [](D* d, rtl::TStream* s, const String&) { return SaveHTML(d, s, true, rvhtmleANSI, false, false); }},
        {"css-inline.xhtml", [](D* d, rtl::TStream* s, const String&) { return SaveHTML(d, s, true, rvhtmleUTF8, true, true); }},
        {"simple.html", [](D* d, rtl::TStream* s, const String&) { return SaveHTML(d, s, false, rvhtmleUTF8, false, false); }},
        {"simple-ansi.html", [](D* d, rtl::TStream* s, const String&) { return SaveHTML(d, s, false, rvhtmleANSI, false, false); }},
        {"utf8.md", [](D* d, rtl::TStream* s, const String& f) { return SaveMD(d, s, f, 65001, 80); }},
        {"utf16.md", [](D* d, rtl::TStream* s, const String& f) { return SaveMD(d, s, f, 1200, 80); }},
        {"cp1251.md", [](D* d, rtl::TStream* s, const String& f) { return SaveMD(d, s, f, 1251, 40); }},
        {"nowrap.md", [](D* d, rtl::TStream* s, const String& f) { return SaveMD(d, s, f, 65001, 0); }},
    };
    return cases;
}

// Picture files go to a new empty folder for every save: names of files already there would
// change the names the writer chooses.
std::string RunWriter(const TWriterCase& W, rvtest::TRVTestRootData* D, const fs::path& Folder) {
    static int saves = 0;
    const fs::path own = Folder / std::to_string(++saves);
    fs::create_directories(own);
    rtl::TBytesStream s;
    EXPECT_TRUE(W.Save(D, &s, rtl::S(own.string() + "/"))) << W.Name;
    return s.Bytes();
}

std::string ReadFile(const fs::path& P) {
    std::ifstream f(P, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The first difference of two outputs, for the failure message.
std::string FirstDifference(const std::string& Expected, const std::string& Actual) {
    size_t i = 0;
    while (i < Expected.size() && i < Actual.size() && Expected[i] == Actual[i]) ++i;
    const size_t from = i > 40 ? i - 40 : 0;
    return "sizes " + std::to_string(Expected.size()) + " / " + std::to_string(Actual.size()) + ", first difference at " +
           std::to_string(i) + ":\n  expected: " + Expected.substr(from, 100) + "\n  actual:   " + Actual.substr(from, 100);
}

class WriterBytes : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("rv_writer_bytes_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Compares every writer's output for D with the expected files <Doc>.<writer>.
    void Check(const std::string& Doc, rvtest::TRVTestRootData* D) {
        const fs::path data = fs::path(RV_TEST_DATA_DIR) / "writers";
        const bool update = std::getenv("RV_UPDATE_WRITER_BYTES") != nullptr;
        for (const TWriterCase& w : Writers()) {
            const std::string out = RunWriter(w, D, folder);
            const fs::path file = data / (Doc + "." + w.Name);
            if (update) {
                fs::create_directories(data);
                std::ofstream(file, std::ios::binary) << out;
                continue;
            }
            ASSERT_TRUE(fs::exists(file)) << file;
            const std::string expected = ReadFile(file);
            EXPECT_TRUE(expected == out) << file.filename() << ": " << FirstDifference(expected, out);
            // The same document written twice gives the same bytes (no state is left behind).
            EXPECT_TRUE(RunWriter(w, D, folder) == out) << file.filename();
        }
    }
    fs::path folder;
};

TEST_F(WriterBytes, GeneratedPlainDocument) {
    auto d = Generated(1, false, true);
    Check("plain", d->Data.get());
}

TEST_F(WriterBytes, GeneratedRichDocument) {
    auto d = Generated(1, true, true);
    Check("rich", d->Data.get());
}

TEST_F(WriterBytes, CharacterClassesAndParagraphKinds) {
    auto d = Specials();
    Check("specials", d->Data.get());
}

// The outputs of the generated documents at 30 pages with the benchmark's style counts (a few
// megabytes in all): too large to keep as files, so their sizes and hashes are kept. Pieces of
// the writers that work in blocks (runs split into pieces, buffers written out when full) meet
// their block ends many times here; a changed hash says that some byte changed, and the dump
// below shows which.
TEST_F(WriterBytes, LargeGeneratedDocumentsKeepTheirBytes) {
    const fs::path file = fs::path(RV_TEST_DATA_DIR) / "writers" / "large30.hashes";
    const bool update = std::getenv("RV_UPDATE_WRITER_BYTES") != nullptr;
    // FNV-1a, 64 bits.
    auto hash = [](const std::string& S) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : S) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    std::ostringstream made;
    for (bool rich : {false, true}) {
        auto d = Generated(30, rich, false);
        for (const TWriterCase& w : Writers()) {
            const std::string out = RunWriter(w, d->Data.get(), folder);
            char line[160];
            std::snprintf(line, sizeof line, "%s30.%s %zu %016llx\n", rich ? "rich" : "plain", w.Name, out.size(),
                static_cast<unsigned long long>(hash(out)));
            made << line;
        }
    }
    if (update) {
        std::ofstream(file, std::ios::binary) << made.str();
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    std::istringstream expected(ReadFile(file)), actual(made.str());
    std::string e, a;
    while (std::getline(expected, e)) {
        ASSERT_TRUE(std::getline(actual, a)) << "missing: " << e;
        EXPECT_EQ(e, a) << "output name, size and hash";
    }
    EXPECT_FALSE(std::getline(actual, a)) << "not expected: " << a;
}

// Not a check: writes the outputs of large generated documents for comparing them by hand.
TEST_F(WriterBytes, DumpLargeDocuments) {
    const char* dir = std::getenv("RV_WRITER_BYTES_DUMP");
    if (!dir) GTEST_SKIP() << "RV_WRITER_BYTES_DUMP not set";
    const char* pages = std::getenv("RV_WRITER_BYTES_PAGES");
    const int n = pages ? std::atoi(pages) : 30;
    fs::create_directories(dir);
    for (bool rich : {false, true}) {
        auto d = Generated(n, rich, false);
        for (const TWriterCase& w : Writers())
            std::ofstream(fs::path(dir) / ((rich ? "rich" : "plain") + std::to_string(n) + "." + w.Name),
                std::ios::binary)
                << RunWriter(w, d->Data.get(), folder);
    }
}

}  // namespace writerbytes
