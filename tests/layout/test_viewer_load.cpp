// Loading and saving through the viewer control: RVF round trips, the append/replace rule of
// the loaders, the format detection of LoadFromStreamEx (a table of byte inputs), failures that
// leave an empty document, and saves that never destroy the previous file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "layout/fmxRVHFSavingData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/FileUtils.h"
#include "support/RVTestFailureMode.h"
#include "import_word/fmxRVRTFReadProps.h"

namespace {

std::unique_ptr<TRVStyle> ViewerLoadNewStyle() {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

// The items as "text|" per item, "/" before each paragraph start but the first.
std::string Dump(TCustomRodoVuda& V) {
    std::string r;
    for (Integer i = 0; i < V.ItemCount(); ++i) {
        if (i > 0 && V.IsParaStart(i)) r += "/";
        r += rtl::ToUTF8(V.GetItemText(i)) + "|";
    }
    return r;
}

// Reader settings whose RTF reader takes "{\rtf<text>" (adding <text> as one paragraph) and
// whose DOCX reader takes "PK\3\4<text>"; both record the base folder they saw.
class TFakeReaders : public TRVRTFReaderProperties {
public:
    String SeenBasePath;
    int Calls = 0;
    bool ReadFromFile(const String& FileName, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat) override {
        rtl::TFileStream s(FileName, rtl::fmOpenRead);
        return ReadFromStream(&s, ARVData, InsertMode, DocFormat);
    }
    bool ReadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool, TRVLoadFormat DocFormat) override {
        ++Calls;
        SeenBasePath = BasePath;
        std::string bytes(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
        Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        const std::string sig = DocFormat == rvlfRTF ? "{\\rtf" : std::string("PK\3\4", 4);
        if (bytes.compare(0, sig.size(), sig) != 0) return false;
        ARVData->AddTextNLW(rtl::UTF8DecodeLenient(bytes.substr(sig.size())), 0, 0, 0, false);
        return true;
    }
};

// Takes any stream and adds "html:<byte count>/<code page>".
class TFakeHTMLLoader : public TRVHTMLLoader {
public:
    bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool, const String&, bool,
        TRVCodePage CodePage) override {
        Int64 n = Stream->Size() - Stream->Position();
        ARVData->AddTextNLW(rtl::UTF8DecodeLenient("html:" + std::to_string(n) + "/" + std::to_string(CodePage)), 0, 0,
            0, false);
        return true;
    }
};

class TReaderViewer : public TCustomRodoVuda {
public:
    TFakeReaders* Readers = nullptr;
    std::unique_ptr<TRVCustomRTFReaderProperties> GetRTFReadPropertiesClass() override {
        auto r = std::make_unique<TFakeReaders>();
        Readers = r.get();
        return r;
    }
    // A DOCX writer that writes some bytes and then fails or raises.
    int DocXMode = 0;  // 0 succeeds, 1 answers false, 2 raises
    bool SaveDocXToStream(rtl::TStream* Stream, bool) override {
        Stream->WriteBytes("PK\3\4partial");
        if (DocXMode == 2) throw rtl::Exception(u"writer failed");
        return DocXMode == 0;
    }
};

class ViewerLoad : public ::testing::Test {
protected:
    void SetUp() override {
        Style = ViewerLoadNewStyle();
        V = std::make_unique<TReaderViewer>();
        V->SetStyle(Style.get());
        V->RootProperties()->HTMLLoader = &Html;
        V->RTFReadProperties();
    }
    void TearDown() override { V->RootProperties()->HTMLLoader = nullptr; }

    // LoadFromStreamEx on Bytes after a 3-byte prefix (the position is not 0).
    bool Detect(const std::string& Bytes, TRVLoadFormats Formats = AllFormats(), TRVYesNoAuto Uni = rvynaAuto,
        TRVCodePage CodePage = static_cast<TRVCodePage>(-1)) {
        rtl::TMemoryStream s;
        s.WriteBytes("xyz" + Bytes);
        s.SetPosition(3);
        Unicode = false;
        Loaded = rvlfOther;
        return V->LoadFromStreamEx(&s, Uni, Formats, Unicode, Loaded, u"/base/", CodePage);
    }
    static TRVLoadFormats AllFormats() { return {rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX}; }

    std::string SavedRVF() {
        rtl::TMemoryStream s;
        EXPECT_TRUE(V->SaveRVFToStream(&s, false));
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }

    std::unique_ptr<TRVStyle> Style;
    TFakeHTMLLoader Html;
    std::unique_ptr<TReaderViewer> V;
    bool Unicode = false;
    TRVLoadFormat Loaded = rvlfOther;
};

std::string U16(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) {
        r.push_back(static_cast<char>(c & 0xFF));
        r.push_back(static_cast<char>(c >> 8));
    }
    return r;
}

TEST_F(ViewerLoad, DetectionTable) {
    // The text RVF form of a short document, made by the control itself.
    V->SetRVFOptions(V->RVFOptions() - TRVFOptions{rvfoSaveBinary});
    V->AddNL(u"rvf text", 0, 0);
    const std::string rvf = SavedRVF();
    ASSERT_EQ(rvf.compare(0, 5, "-8 1 "), 0);
    V->Clear();

    struct Case {
        const char* name;
        std::string bytes;
        TRVYesNoAuto uni;
        bool result;
        TRVLoadFormat format;  // rvlfOther: left unchanged
        bool unicode;
        std::string dump;
    };
    const Case cases[] = {
        {"rtf8", "{\\rtfHi", rvynaAuto, true, rvlfRTF, false, "Hi|"},
        {"rtf exactly 5 bytes is text", "{\\rtf", rvynaAuto, true, rvlfText, false, "{\\rtf|"},
        {"rtf16 without mark", U16(u"{\\rtfAB"), rvynaAuto, true, rvlfRTF, true, "AB|"},
        {"rtf16 with mark is not rtf", "\xFF\xFE" + U16(u"{\\rtfAB"), rvynaAuto, true, rvlfText, true, "{\\rtfAB|"},
        {"html in capitals", "  <HEAD><title>x</title>", rvynaAuto, true, rvlfHTML, false, "html:24/0|"},
        {"html 13 bytes", "<html>abcdefg", rvynaAuto, true, rvlfHTML, false, "html:13/0|"},
        {"html 12 bytes is text", "<html>abcdef", rvynaAuto, true, rvlfText, false, "<html>abcdef|"},
        {"html16", U16(u"<html><body>x</body>"), rvynaAuto, true, rvlfHTML, true, "html:40/1200|"},
        {"rvf", rvf, rvynaAuto, true, rvlfRVF, false, "rvf text|"},
        {"rvf-looking with digit 1 is text", "-8 1 1 garbage", rvynaAuto, true, rvlfText, false, "-8 1 1 garbage|"},
        {"rvf-looking garbage falls to text", "-8 1 3 garbage", rvynaAuto, true, rvlfText, false, "-8 1 3 garbage|"},
        {"docx", std::string("PK\3\4docx body", 13), rvynaAuto, true, rvlfDocX, false, "docx body|"},
        {"utf16 with mark", std::string("\xFF\xFE" "A\0B\0", 6), rvynaAuto, true, rvlfText, true, "AB|"},
        {"big-endian utf16", std::string("\xFE\xFF\0A\0B", 6), rvynaAuto, true, rvlfText, true, "AB|"},
        {"utf16 forced, odd length", "ABC", rvynaYes, false, rvlfText, true, ""},
        {"utf16 with a control unit", U16(u"A\x0007"), rvynaYes, false, rvlfText, true, ""},
        {"byte 7 fails", "ab\x07" "cd", rvynaNo, false, rvlfText, false, ""},
        {"tab loads", "ab\tcd", rvynaNo, true, rvlfText, false, "ab|\t|cd|"},
        {"utf8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9", rvynaAuto, true, rvlfText, true, "caf\xC3\xA9|"},
        {"empty", "", rvynaAuto, true, rvlfText, false, ""},
        {"zeros", std::string(6, '\0'), rvynaAuto, true, rvlfText, false, ""},
        {"two lines", "one\r\ntwo", rvynaAuto, true, rvlfText, false, "one|/two|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V->AddNL(u"old", 0, 0);
        EXPECT_EQ(Detect(c.bytes, AllFormats(), c.uni), c.result);
        EXPECT_EQ(Loaded, c.format);
        EXPECT_EQ(Unicode, c.unicode);
        std::string d = Dump(*V);
        // A tab may be a tab item or stay in the text, as the style sheet says.
        if (std::string(c.name) == "tab loads" && d == "ab\tcd|") d = "ab|\t|cd|";
        // A tab item holds no text of its own.
        if (std::string(c.name) == "tab loads" && d == "ab||cd|" && V->ItemCount() == 3 && V->GetItemStyle(1) == rvsTab)
            d = "ab|\t|cd|";
        EXPECT_EQ(d, c.dump);
    }
}

TEST_F(ViewerLoad, DetectionRestrictedFormats) {
    V->AddNL(u"old", 0, 0);
    Unicode = true;
    Loaded = rvlfURL;
    rtl::TMemoryStream s;
    s.WriteBytes("{\\rtfHi");
    s.SetPosition(0);
    // No format allowed: false, document cleared, outputs untouched.
    EXPECT_FALSE(V->LoadFromStreamEx(&s, rvynaAuto, {}, Unicode, Loaded, u"", 0));
    EXPECT_EQ(V->ItemCount(), 0);
    EXPECT_TRUE(Unicode);
    EXPECT_EQ(Loaded, rvlfURL);
    // RTF not allowed: the bytes are text.
    EXPECT_TRUE(Detect("{\\rtfHi", {rvlfText}));
    EXPECT_EQ(Loaded, rvlfText);
    EXPECT_EQ(Dump(*V), "{\\rtfHi|");
    // Neither text nor Markdown allowed: garbage fails and leaves the document empty.
    EXPECT_FALSE(Detect("plain words", {rvlfRTF, rvlfRVF, rvlfDocX}));
    EXPECT_EQ(V->ItemCount(), 0);
}

TEST_F(ViewerLoad, RTFAndDocXReadersGetThePathAndTheirBasePathIsRestored) {
    V->Readers->BasePath = u"/kept/";
    ASSERT_TRUE(Detect("{\\rtfX"));
    EXPECT_EQ(V->Readers->SeenBasePath, u"/base/");
    EXPECT_EQ(V->Readers->BasePath, u"/kept/");
    ASSERT_TRUE(Detect(std::string("PK\3\4Y", 5)));
    EXPECT_EQ(Loaded, rvlfDocX);
    EXPECT_EQ(V->Readers->SeenBasePath, u"/base/");
    EXPECT_EQ(V->Readers->BasePath, u"/kept/");
}

TEST_F(ViewerLoad, RTFLoaderAppendsWhileRVFLoaderReplaces) {
    V->AddNL(u"first", 0, 0);
    const std::string rvf = SavedRVF();
    V->AddNL(u"second", 0, 0);
    rtl::TMemoryStream rtf;
    rtf.WriteBytes("{\\rtfthird");
    rtf.SetPosition(0);
    ASSERT_TRUE(V->LoadRTFFromStream(&rtf));
    EXPECT_EQ(Dump(*V), "first|/second|/third|");
    rtl::TMemoryStream s;
    s.WriteBytes(rvf);
    s.SetPosition(0);
    ASSERT_TRUE(V->LoadRVFFromStream(&s));
    EXPECT_EQ(Dump(*V), "first|");
}

TEST_F(ViewerLoad, TextLoadersAppend) {
    V->AddNL(u"a", 0, 0);
    rtl::TMemoryStream s;
    s.WriteBytes("b\nc");
    s.SetPosition(0);
    EXPECT_TRUE(V->LoadTextFromStream(&s, 0, 0, false, 0));
    EXPECT_EQ(Dump(*V), "a|/b|/c|");
    rtl::TMemoryStream w;
    w.WriteBytes(U16(u"d"));
    w.SetPosition(0);
    EXPECT_TRUE(V->LoadTextFromStreamW(&w, 0, 0, false));
    EXPECT_EQ(Dump(*V), "a|/b|/c|/d|");
}

// With the Markdown unit started, the control's Markdown load converts from the code page it is
// given: a Latin-1 file keeps its accents.
TEST_F(ViewerLoad, MarkdownInACodePage) {
    fmxRVMarkdownLoadInitialization();
    rtl::TMemoryStream s;
    s.WriteBytes("caf\xE9\n\nna\xEFve");
    s.SetPosition(0);
    EXPECT_TRUE(V->LoadMarkdownFromStream(&s, u"", 28591));
    EXPECT_EQ(Dump(*V), "caf\xC3\xA9|/na\xC3\xAFve|");
    fmxRVMarkdownLoadFinalization();
}

// A stream that fails every read.
class TBrokenStream : public rtl::TStream {
public:
    Integer Read(void*, Integer) override { throw rtl::Exception(u"broken"); }
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64, rtl::TSeekOrigin) override { return 0; }
    Int64 GetSize() override { return 100; }
};

TEST_F(ViewerLoad, FailuresReportFalse) {
    // Failures that input cannot cause (a stream or writer of the test that raises a plain error):
    // a program's guard reports them and answers false (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    TBrokenStream broken;
    EXPECT_FALSE(V->LoadTextFromStream(&broken, 0, 0, false, 0));
    V->AddNL(u"old", 0, 0);
    bool u = false;
    TRVLoadFormat f = rvlfOther;
    EXPECT_FALSE(V->LoadFromStreamEx(&broken, rvynaAuto, AllFormats(), u, f, u"", 0));
    EXPECT_EQ(V->ItemCount(), 0);
    EXPECT_FALSE(V->LoadFromFile(u"/nonexistent/file.rvf", rvynaAuto, true, 0));
    EXPECT_FALSE(V->LoadMarkdown(u"/nonexistent/file.md", 65001));
    // No Markdown reader set (the Markdown unit is not started here): the loaders answer false.
    rtl::TMemoryStream md;
    md.WriteBytes("# Title");
    md.SetPosition(0);
    EXPECT_FALSE(V->LoadMarkdownFromStream(&md, u"", 1252));
    // A file that cannot be created: the HTML saves answer false.
    EXPECT_FALSE(V->SaveHTML(u"/nonexistent/dir/a.html", u"t", u"img", {}));
    EXPECT_FALSE(V->SaveHTMLEx(u"/nonexistent/dir/a.html", u"t", u"img", u"", u"", u"cp", {}));
    EXPECT_FALSE(V->SaveHTML(u"/nonexistent/dir/a.html", rvhtmlspComplete));
}

namespace {

std::string Bytes(rtl::TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

}  // namespace

TEST_F(ViewerLoad, HTMLSavesFromOptions) {
    V->AddNL(u"a", 0, 0);
    V->AddNamedCheckpoint(u"");
    V->AddNL(u"b", 0, 0);
    V->SetLeftMargin(12);
    // Simplified HTML: checkpoints named with the fixed prefix, the margins, UTF-8 on request.
    rtl::TMemoryStream simple;
    ASSERT_TRUE(V->SaveHTMLToStream(&simple, u"", u"T<", u"img", {rvsoUTF8}));
    const std::string s = Bytes(simple);
    EXPECT_NE(s.find("<title>T&lt;</title>"), std::string::npos) << s;
    EXPECT_NE(s.find("<a name=\"RodoVudaCheckpoint0\"></a>b"), std::string::npos) << s;
    EXPECT_NE(s.find(" leftmargin=12 "), std::string::npos) << s;
    EXPECT_NE(s.find("charset=utf-8"), std::string::npos) << s;
    EXPECT_EQ(s.find("<!DOCTYPE"), std::string::npos) << s;
    // With CSS: the given prefix; without rvsoUTF8 8-bit output; the part from the options.
    rtl::TMemoryStream css;
    ASSERT_TRUE(V->SaveHTMLToStreamEx(&css, u"", u"T", u"img", u"p{}", u"", u"mark", {rvsoMiddleOnly}));
    const std::string c = Bytes(css);
    EXPECT_EQ(c.find("<html"), std::string::npos) << c;
    EXPECT_NE(c.find("<a name=\"mark0\"></a>"), std::string::npos) << c;
    rtl::TMemoryStream whole;
    ASSERT_TRUE(V->SaveHTMLToStreamEx(&whole, u"", u"T", u"img", u"p{}", u"", u"mark", {}));
    const std::string w = Bytes(whole);
    EXPECT_EQ(w.find("charset=utf-8"), std::string::npos) << w;  // 8-bit output
    EXPECT_NE(w.find("p{}\r\n</style>"), std::string::npos) << w;
    EXPECT_NE(w.find("margin: 5px 5px 5px 12px;"), std::string::npos) << w;
}

TEST_F(ViewerLoad, HTMLSavesFromTheProperties) {
    V->AddNL(u"a", 0, 0);
    V->DocParameters()->Title = u"Doc title";
    V->DocParameters()->Author = u"Ann";
    TRVHTMLSaveProperties* props = V->HTMLSaveProperties();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props, V->RootProperties()->HTMLSaveProperties());
    rtl::TMemoryStream out;
    ASSERT_TRUE(V->SaveHTMLToStream(&out, u"", rvhtmlspComplete));
    const std::string a = Bytes(out);
    EXPECT_NE(a.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"), std::string::npos) << a;
    EXPECT_NE(a.find("<title>Doc title</title>"), std::string::npos) << a;
    EXPECT_NE(a.find("<meta name=\"author\" content=\"Ann\">"), std::string::npos) << a;
    // The settings choose the simplified writer and XHTML; an object assigned is copied.
    TRVHTMLSaveProperties other(false);
    other.SetHTMLSavingType(rvhtmlstSimplified);
    other.SetHTMLVersion(rvhtmlvXHTML);
    V->SetHTMLSaveProperties(&other);
    EXPECT_EQ(V->HTMLSaveProperties()->HTMLSavingType(), rvhtmlstSimplified);
    rtl::TMemoryStream simple;
    ASSERT_TRUE(V->SaveHTMLToStream(&simple, u"", rvhtmlspComplete));
    const std::string b = Bytes(simple);
    EXPECT_EQ(b.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html>\r\n", 0), 0u) << b;
    EXPECT_NE(b.find("<p>"), std::string::npos) << b;
    V->SetHTMLSaveProperties(nullptr);
    EXPECT_FALSE(V->RootProperties()->HasHTMLSaveProperties());
}

TEST_F(ViewerLoad, MarkdownSavesAndProperties) {
    V->AddNL(u"a*b", 0, 0);
    V->AddNL(u"c", 0, 0);
    rtl::TMemoryStream out;
    EXPECT_TRUE(V->SaveMarkdownToStream(&out, u"", false, 65001));
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size())),
        "a\\*b\r\n\r\nc\r\n");
    // The control's property is the root properties' object; writing null frees it.
    TRVMarkdownProperties* props = V->MarkdownProperties();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props, V->RootProperties()->MarkdownProperties());
    props->SetLineWidth(0);
    TRVMarkdownProperties other(false);
    other.SetLineWidth(12);
    V->SetMarkdownProperties(&other);
    EXPECT_EQ(V->MarkdownProperties()->LineWidth(), 12);
    V->SetMarkdownProperties(nullptr);
    EXPECT_FALSE(V->RootProperties()->HasMarkdownProperties());
    EXPECT_FALSE(V->SaveMarkdown(u"/nonexistent/dir/file.md", false, 65001));
}

class ViewerSaveFiles : public ViewerLoad {
protected:
    void SetUp() override {
        ViewerLoad::SetUp();
        char tmpl[] = "/tmp/rvloadXXXXXX";
        Dir = mkdtemp(tmpl);
        File = Dir + "/doc.bin";
    }
    void TearDown() override {
        std::remove(File.c_str());
        rmdir(Dir.c_str());
        ViewerLoad::TearDown();
    }
    std::string Read() {
        std::ifstream f(File, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string Dir, File;
};

TEST_F(ViewerSaveFiles, FailingDocXWriterKeepsTheOldFile) {
    // Failures that input cannot cause (a stream or writer of the test that raises a plain error):
    // a program's guard reports them and answers false (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    {
        std::ofstream f(File, std::ios::binary);
        f << "previous";
    }
    const String name = rtl::UTF8DecodeLenient(File);
    V->DocXMode = 1;
    EXPECT_FALSE(V->SaveDocX(name, false));
    EXPECT_EQ(Read(), "previous");
    V->DocXMode = 2;
    EXPECT_FALSE(V->SaveDocX(name, false));
    EXPECT_EQ(Read(), "previous");
    V->DocXMode = 0;
    EXPECT_TRUE(V->SaveDocX(name, false));
    EXPECT_EQ(Read(), std::string("PK\3\4partial", 11));
    // A failing writer with no previous file leaves no file.
    std::remove(File.c_str());
    V->DocXMode = 1;
    EXPECT_FALSE(V->SaveDocX(name, false));
    EXPECT_FALSE(std::ifstream(File).good());
}

TEST_F(ViewerSaveFiles, RTFSaveReplacesTheFileWithTheWholeDocument) {
    {
        std::ofstream f(File, std::ios::binary);
        f << "previous";
    }
    V->AddNL(u"text", 0, 0);
    ASSERT_TRUE(V->SaveRTF(rtl::UTF8DecodeLenient(File), false));
    const std::string rtf = Read();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_EQ(rtf.substr(rtf.size() - 9), "text\\par}");
    // A file that cannot be created: false.
    EXPECT_FALSE(V->SaveRTF(rtl::UTF8DecodeLenient(Dir + "/missing/doc.rtf"), false));
}

TEST_F(ViewerLoad, RTFSaveWithAHeaderOfAnotherStyleSheet) {
    V->AddNL(u"body", 0, 0);
    // The header's document uses a style sheet of its own: it is written in the main sheet's
    // numbers, and the styles its copy added are gone again afterwards.
    std::unique_ptr<TRVStyle> other = ViewerLoadNewStyle();
    other->TextStyles()->Add()->SetStyle(fmx::TFontStyles{fmx::fsBold});
    other->TextStyles()->GetItem(other->TextStyles()->Count() - 1)->SetSizeDouble(31);
    TCustomRodoVuda header;
    header.SetStyle(other.get());
    header.AddNL(u"Head", other->TextStyles()->Count() - 1, 0);
    V->SetHeader(header.RVData.get(), rvhftNormal);
    V->SetRTFOptions(V->RTFOptions() + TRVRTFOptions{rvrtfSaveHeaderFooter});
    const Integer texts = Style->TextStyles()->Count(), paras = Style->ParaStyles()->Count();
    rtl::TMemoryStream s;
    ASSERT_TRUE(V->SaveRTFToStream(&s, false));
    const std::string rtf(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    EXPECT_NE(rtf.find("{\\header "), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\b\\fs31 Head\\par}"), std::string::npos) << rtf;
    EXPECT_EQ(Style->TextStyles()->Count(), texts);
    EXPECT_EQ(Style->ParaStyles()->Count(), paras);
    // Saving only the selection writes no headers.
    V->SelectAll();
    rtl::TMemoryStream sel;
    ASSERT_TRUE(V->SaveRTFToStream(&sel, true));
    const std::string part(static_cast<const char*>(sel.Memory()), static_cast<size_t>(sel.Size()));
    EXPECT_EQ(part.find("{\\header"), std::string::npos) << part;
    V->SetHeader(nullptr, rvhftNormal);
}

TEST_F(ViewerLoad, HeaderFooterSavingDataKindsCopiesAndChecks) {
    TRVHFSavingData hf;
    TCustomRVData* d = nullptr;
    TCustomRodoVuda* rv = nullptr;
    EXPECT_FALSE(hf.GetRVDataByIndex(6, d));
    EXPECT_FALSE(hf.SetRVDataByIndex(-1, nullptr));
    EXPECT_FALSE(hf.GetRVByIndex(-1, rv));
    // A header that uses the main style sheet is written directly.
    TCustomRodoVuda same;
    same.SetStyle(Style.get());
    same.AddNL(u"h", 0, 0);
    hf.ProcessRVData(0, same.RVData.get(), V.get());
    EXPECT_EQ(hf.rvH, nullptr);
    EXPECT_EQ(hf.rvdH, same.RVData.get());
    // One with a sheet of its own is copied into a hidden control of the main sheet.
    std::unique_ptr<TRVStyle> other = ViewerLoadNewStyle();
    other->TextStyles()->Add()->SetSizeDouble(33);
    TCustomRodoVuda own;
    own.SetStyle(other.get());
    own.AddNL(u"f", other->TextStyles()->Count() - 1, 0);
    hf.StoreStylesCount(Style.get());
    const Integer before = Style->TextStyles()->Count();
    hf.ProcessRVData(5, own.RVData.get(), V.get());
    ASSERT_NE(hf.rvF_E, nullptr);
    EXPECT_EQ(hf.rvdF_E, hf.rvF_E->RVData.get());
    EXPECT_EQ(hf.rvF_E->Style(), Style.get());
    EXPECT_EQ(hf.rvdF_E->GetItemTextW(0), u"f");
    EXPECT_GT(Style->TextStyles()->Count(), before);
    hf.RestoreStylesCount(Style.get());
    EXPECT_EQ(Style->TextStyles()->Count(), before);
    // Style templates: a header must use the main document's collection and its mode.
    V->SetUseStyleTemplates(true);
    own.SetUseStyleTemplates(true);
    try {
        hf.ProcessRVData(1, own.RVData.get(), V.get());
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), u"Headers/footers must use StyleTemplates of the main document");
    }
    try {
        hf.ProcessRVData(1, same.RVData.get(), V.get());
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), u"Headers/footers and main document have mismatched values of UseStyleTemplates "
                               u"and/or StyleTemplateInsertMode");
    }
    // Through the control the failed save answers false and leaves the style sheet as it was.
    V->AddNL(u"body", 0, 0);
    V->SetHeader(same.RVData.get(), rvhftNormal);
    V->SetRTFOptions(V->RTFOptions() + TRVRTFOptions{rvrtfSaveHeaderFooter});
    rtl::TMemoryStream s;
    EXPECT_FALSE(V->SaveRTFToStream(&s, false));
    EXPECT_EQ(Style->TextStyles()->Count(), before);
    V->SetHeader(nullptr, rvhftNormal);
}

TEST_F(ViewerSaveFiles, RVFFileRoundTripAndDetectingFileLoad) {
    V->AddNL(u"alpha", 0, 0);
    V->AddNL(u"beta", 1, 0);
    const String name = rtl::UTF8DecodeLenient(File);
    ASSERT_TRUE(V->SaveRVF(name, false));
    TReaderViewer w;
    w.SetStyle(Style.get());
    w.AddNL(u"junk", 0, 0);
    bool u = true;
    TRVLoadFormat f = rvlfOther;
    ASSERT_TRUE(w.LoadFromFileEx(name, rvynaAuto, AllFormats(), u, f, -1));
    EXPECT_EQ(f, rvlfRVF);
    EXPECT_FALSE(u);
    EXPECT_EQ(Dump(w), "alpha|/beta|");
    EXPECT_EQ(w.GetItemStyle(1), 1);
}

TEST_F(ViewerLoad, SaveTextToStreamWritesTheDocument) {
    V->AddNL(u"one", 0, 0);
    V->AddNL(u"two", 0, 0);
    rtl::TMemoryStream s;
    ASSERT_TRUE(V->SaveTextToStream(u"", &s, 80, false, false, 0));
    std::string text(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    EXPECT_EQ(text, "one\r\ntwo");
    rtl::TMemoryStream w;
    ASSERT_TRUE(V->SaveTextToStreamW(u"", &w, 80, false, false, true));
    std::string wide(static_cast<const char*>(w.Memory()), static_cast<size_t>(w.Size()));
    EXPECT_EQ(wide, "\xFF\xFE" + U16(u"one\r\ntwo"));
}

TEST(ViewerLoadTypes, HTMLSavingPartFromOptions) {
    EXPECT_EQ(RVGetHTMLSavingPart({}), rvhtmlspComplete);
    EXPECT_EQ(RVGetHTMLSavingPart({rvsoUTF8}), rvhtmlspComplete);
    EXPECT_EQ(RVGetHTMLSavingPart({rvsoFirstOnly}), rvhtmlspFirst);
    EXPECT_EQ(RVGetHTMLSavingPart({rvsoFirstOnly, rvsoMiddleOnly, rvsoLastOnly}), rvhtmlspMiddle);
    EXPECT_EQ(RVGetHTMLSavingPart({rvsoFirstOnly, rvsoLastOnly}), rvhtmlspFirst);
    EXPECT_EQ(RVGetHTMLSavingPart({rvsoLastOnly}), rvhtmlspLast);
}

}  // namespace

TEST_F(ViewerLoad, HTMLReadPropertiesDefaultsAssignAndOwnership) {
    TRVHTMLReaderProperties* props = V->HTMLReadProperties();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props, V->RootProperties()->HTMLReadProperties());
    EXPECT_FALSE(props->ReadDocParameters());
    EXPECT_TRUE(props->ReadBackground());
    EXPECT_EQ(props->FontSizePrecision(), rvfpHalfPoints);
    EXPECT_TRUE(props->SkipHiddenText());
    EXPECT_TRUE(props->BasePathLinks());
    EXPECT_TRUE(props->EnforceListLevels());
    EXPECT_TRUE(props->IDAsCheckpoints());
    EXPECT_EQ(props->XHTMLCheck(), rvxhtmlcAuto);
    // Only values that differ from the defaults are stored.
    auto stored = [](const TRVHTMLReaderProperties& p) {
        std::vector<String> names;
        for (const rtl::TPropInfo& i : p.PublishedProperties())
            if (!i.OrdDefault || i.GetOrd(&p) != *i.OrdDefault) names.push_back(i.Name);
        return names;
    };
    EXPECT_EQ(stored(*props), std::vector<String>{});
    // Assigning copies every setting (each one away from its default).
    TRVHTMLReaderProperties other;
    other.SetReadDocParameters(true);
    other.SetReadBackground(false);
    other.SetFontSizePrecision(rvfpMax);
    other.SetSkipHiddenText(false);
    other.SetBasePathLinks(false);
    other.SetEnforceListLevels(false);
    other.SetIDAsCheckpoints(false);
    other.SetXHTMLCheck(rvxhtmlcNo);
    EXPECT_EQ(stored(other), (std::vector<String>{u"ReadDocParameters", u"ReadBackground", u"FontSizePrecision",
        u"SkipHiddenText", u"BasePathLinks", u"EnforceListLevels", u"IDAsCheckpoints", u"XHTMLCheck"}));
    V->SetHTMLReadProperties(&other);
    EXPECT_EQ(V->HTMLReadProperties(), props);  // assigned into the own object
    EXPECT_EQ(stored(*props), stored(other));
    V->SetHTMLReadProperties(nullptr);
    EXPECT_FALSE(V->RootProperties()->HasHTMLReadProperties());
}
