// Paste and cut of the editor control: which clipboard format the paste takes, the RVF block's
// length prefix (and blocks that do not hold what they claim), RTF cut at its 0, URLs titled by
// the file group descriptor, files pasted as pictures, text files by their encoding (and names
// that are no regular files), OnPaste, errors that beep, and cut through the change gate.
#include <sys/stat.h>

#include <cstring>

#include "foundation/fmxRVStrFuncs.h"
#include "test_editor_paste_fixture.h"
#include "support/RVTestFailureMode.h"
#include "support/RVTestPictureFiles.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "support/RVTestWordImport.h"

using namespace pastetest;

namespace {

std::string LE32(uint32_t n) {
    std::string r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return r;
}

// The clipboard's HTML format: the description with the offsets of the HTML and of the
// fragment, then the HTML.
std::string CfHtml(const std::string& Fragment) {
    const std::string head = "<html><body>\r\n<!--StartFragment-->";
    const std::string tail = "<!--EndFragment-->\r\n</body></html>";
    char desc[200];
    const int descLen = std::snprintf(desc, sizeof desc,
        "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", 0, 0, 0, 0);
    const int startHtml = descLen, startFrag = startHtml + int(head.size());
    const int endFrag = startFrag + int(Fragment.size()), endHtml = endFrag + int(tail.size());
    std::snprintf(desc, sizeof desc,
        "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n", startHtml,
        endHtml, startFrag, endFrag);
    return std::string(desc) + head + Fragment + tail;
}

class EditorPaste : public PasteTest {
protected:
    void SetUp() override {
        PasteTest::SetUp();
        Build("ab/0/0");
        Caret(0, 3);
    }
    // The RVF block the copy side puts for a document of the words, and its RTF.
    std::string RvfBlock(const std::string& Words) {
        TRodoVudaEdit* src = MakeEditor();
        Build(src, Words);
        rtl::TMemoryStream s;
        EXPECT_TRUE(src->SaveRVFToStream(&s, false));
        return LE32(uint32_t(s.Size())) + Bytes(s);
    }
    std::string RtfOf(const std::string& Words) {
        TRodoVudaEdit* src = MakeEditor();
        Build(src, Words);
        rtl::TMemoryStream s;
        EXPECT_TRUE(src->SaveRTFToStream(&s, false));
        return Bytes(s);
    }
    static std::string Utf8(const std::string& S) { return S; }
};

}  // namespace

// ---------------------------------------------------------------- the paste decision

TEST_F(EditorPaste, DecisionTakesTheFirstAcceptedFormat) {
    // The editors read RTF through the import builder, as in a started engine.
    rvtest::TWordImportInstalled wordImport;
    const String png = File("p.png", PngBytes());
    const String txt = File("t.txt", "file text");
    const std::string rvf = RvfBlock("R/0/0"), rtf = RtfOf("T/0/0");
    struct Row {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Formats;
        bool AddURL, RemoveHTML;
        std::string After;
    };
    const Row rows[] = {
        {"RVF and RTF, as the editor's own copy puts them: RVF",
            {{Named("RodoVuda Format"), rvf}, {Named("Vire Text Format"), rtf}, {"text/plain", "X"}}, false, false,
            "abR"},
        // The RTF is read at the caret, the final paragraph mark of the copy included.
        {"RTF before text", {{Named("Vire Text Format"), rtf}, {"text/plain", "X"}}, false, false, "abT|"},
        // Other programs offer RTF under its MIME types; it keeps its place in the decision.
        {"text/rtf before text", {{"text/rtf", rtf}, {"text/plain", "X"}}, false, false, "abT|"},
        {"application/rtf before text", {{"application/rtf", rtf}, {"text/plain", "X"}}, false, false, "abT|"},
        {"RVF before text/rtf", {{Named("RodoVuda Format"), rvf}, {"text/rtf", rtf}}, false, false, "abR"},
        {"text/rtf before HTML", {{Named("HTML Format"), CfHtml("H")}, {"text/rtf", rtf}, {"text/plain", "X"}},
            false, false, "abT|"},
        // These editors have no HTML reader (it is not started here): the text of the same copy is
        // taken. Pasting with the reader: tests/import_html/test_html_paste.cpp.
        {"HTML before text", {{Named("HTML Format"), CfHtml("H")}, {"text/plain", "X"}}, false, false, "abX"},
        {"HTML not accepted: the text of the same copy", {{Named("HTML Format"), CfHtml("H")}, {"text/plain", "X"}},
            false, true, "abX"},
        {"a URL alone is not accepted by default", {{Named("UniformResourceLocator"), "http://x.org/"}}, false, false,
            "ab"},
        {"a URL alone with rvddURL: inserted as text without a handler",
            {{Named("UniformResourceLocator"), "http://x.org/"}}, true, false, "abhttp://x.org/"},
        {"files: only the picture, the text file is left out",
            {{"text/uri-list", UriList({txt, png})}, {"text/plain", "X"}}, false, false, "ab#"},
        {"files without a picture: the text instead", {{"text/uri-list", UriList({txt})}, {"text/plain", "X"}}, false,
            false, "abX"},
        {"text alone", {{"text/plain", "X"}}, false, false, "abX"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "ab/0/0");
        Caret(ed, 0, 3);
        TRVDragDropFormats f = ed->AcceptPasteFormats();
        if (r.AddURL) f.Include(rvddURL);
        if (r.RemoveHTML) f.Exclude(rvddHTML);
        ed->SetAcceptPasteFormats(f);
        fmx::TClipboardContent c;
        for (const auto& kv : r.Formats) c.Set(kv.first, kv.second);
        PutClipboard(c);
        EXPECT_TRUE(ed->CanPaste() || r.After == "ab");
        Beeps = 0;
        ed->Paste();
        EXPECT_EQ(Text(ed), r.After);
        EXPECT_EQ(Beeps, 0);
    }
}

TEST_F(EditorPaste, APictureOfTheClipboardIsPasted) {
    fmx::TClipboardContent c;
    c.Image = PngBytes();
    PutClipboard(c);
    ASSERT_TRUE(E->CanPaste());
    E->Paste();
    EXPECT_EQ(Text(E), "ab#");
    // Without rvddBitmap the picture is not taken.
    TRodoVudaEdit* ed = MakeEditor();
    Build(ed, "ab/0/0");
    TRVDragDropFormats f = ed->AcceptPasteFormats();
    f.Exclude(rvddBitmap);
    ed->SetAcceptPasteFormats(f);
    EXPECT_FALSE(ed->CanPaste());
    ed->Paste();
    EXPECT_EQ(Text(ed), "ab");
}

TEST_F(EditorPaste, OnPasteCanTakeOver) {
    fmx::TClipboardContent c;
    c.Set("text/plain", "X");
    PutClipboard(c);
    TCustomRodoVudaEdit* sender = nullptr;
    E->OnPaste = [&](TCustomRodoVudaEdit* Sender, bool& DoDefault) {
        sender = Sender;
        DoDefault = false;
    };
    E->Paste();
    EXPECT_EQ(sender, E);
    EXPECT_EQ(Text(E), "ab");
    E->OnPaste = [&](TCustomRodoVudaEdit*, bool&) {};
    E->Paste();
    EXPECT_EQ(Text(E), "abX");
}

TEST_F(EditorPaste, ReadOnlyRefusesEveryPasteWithABeep) {
    fmx::TClipboardContent c;
    c.Set("text/plain", "X");
    PutClipboard(c);
    E->SetReadOnly(true);
    EXPECT_TRUE(E->CanPaste());
    int calls = 0;
    E->OnPaste = [&](TCustomRodoVudaEdit*, bool&) { ++calls; };
    E->Paste();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(E->PasteTextW());
    EXPECT_EQ(Text(E), "ab");
    EXPECT_EQ(Beeps, 2);
}

namespace {
// A clipboard that another program holds: it never opens.
class THeldClipboard : public TRVFMXWinClipboard {
protected:
    bool OpenSystemClipboard(String& Error) override {
        Error = u"held";
        return false;
    }
};
}  // namespace

TEST_F(EditorPaste, AnErrorWhilePastingBeepsAndIsNotReported) {
    // The application's handler raises an error that input cannot cause: a program's guard reports
    // it and beeps (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    fmx::TClipboardContent c;
    c.Set(Named("RodoVuda Format"), RvfBlock("R/0/0"));
    PutClipboard(c);
    auto old = RVReplaceClipboard(std::make_unique<THeldClipboard>());
    // The single-format paste passes the error on; Paste turns it into a beep.
    EXPECT_THROW(E->PasteRVF(), ERodoVudaError);
    Beeps = 0;
    EXPECT_NO_THROW(E->Paste());
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Text(E), "ab");
    // An error of the application's handler too.
    RVReplaceClipboard(std::move(old));
    E->OnPaste = [](TCustomRodoVudaEdit*, bool&) { throw ERodoVudaError(u"handler"); };
    Beeps = 0;
    EXPECT_NO_THROW(E->Paste());
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Text(E), "ab");
}

// ---------------------------------------------------------------- RVF and RTF blocks

TEST_F(EditorPaste, RVFBlockIsItsLengthThenTheData) {
    const std::string good = RvfBlock("R/0/0");
    struct Row {
        const char* Name;
        std::string Block;
        std::string After;
        int Beeps;
    };
    const Row rows[] = {
        {"exactly N + 4 bytes", good, "abR", 0},
        {"bytes after the data are not read", good + "trailing garbage \x01\x02", "abR", 0},
        {"a length beyond the block", LE32(uint32_t(good.size())) + good.substr(4), "ab", 1},
        {"a negative length", LE32(0xFFFFFFF0u) + good.substr(4), "ab", 1},
        {"a block shorter than its length field", std::string("\x05\x00", 2), "ab", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "ab/0/0");
        Caret(ed, 0, 3);
        fmx::TClipboardContent c;
        c.Set(Named("RodoVuda Format"), r.Block);
        PutClipboard(c);
        Beeps = 0;
        ed->PasteRVF();
        EXPECT_EQ(Text(ed), r.After);
        EXPECT_EQ(Beeps, r.Beeps);
    }
}

TEST_F(EditorPaste, CopyThenPasteGivesTheSameDocument) {
    TRodoVudaEdit* src = MakeEditor();
    Build(src, "Hello/0/0 world/1/-1 Second/2/1 line/0/2");
    src->RVData->SelectAll();
    src->Copy();
    ASSERT_TRUE(E->CanPasteRVF());
    TRodoVudaEdit* dst = MakeEditor();
    Build(dst, "_/0/0");
    Caret(dst, 0, 1);
    dst->Paste();
    EXPECT_EQ(Dump(dst), Dump(src));
    EXPECT_EQ(Rvf(dst), Rvf(src));
}

namespace {

// An RTF reader that keeps the bytes it is given and inserts nothing.
class TRecordingRTFReader : public TRVRTFReaderProperties {
public:
    static inline std::string Seen;
    static inline int Calls = 0;
    bool ReadFromFile(const String&, TCustomRVData*, bool, TRVLoadFormat) override { return false; }
    bool ReadFromStream(rtl::TStream*, TCustomRVData*, bool, TRVLoadFormat) override { return false; }
    bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData*, Integer&, TRVLoadFormat) override {
        ++Calls;
        Seen.assign(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
        if (!Seen.empty()) Stream->ReadBuffer(Seen.data(), static_cast<Int64>(Seen.size()));
        return false;
    }
};

class TRecordingRTFEdit : public TRodoVudaEdit {
public:
    std::unique_ptr<TRVCustomRTFReaderProperties> GetRTFReadPropertiesClass() override {
        return std::make_unique<TRecordingRTFReader>();
    }
};

}  // namespace

// The reader gets the RTF text up to its first zero byte; what it could not insert is reported.
TEST_F(EditorPaste, RTFEndsAtItsFirstZeroByte) {
    TRecordingRTFEdit ed;
    ed.SetBounds(0, 0, 400, 300);
    ed.SetStyle(Style.get());
    ed.SetTempCanvas(Screen.Canvas());
    Build(&ed, "ab/0/0");
    Caret(&ed, 0, 3);
    const std::string rtf = "{\\rtf1 T}";
    fmx::TClipboardContent c;
    c.Set(Named("Vire Text Format"), rtf + std::string("\0{\\rtf1 not this}", 17));
    PutClipboard(c);
    TRecordingRTFReader::Calls = 0;
    TRecordingRTFReader::Seen.clear();
    EXPECT_FALSE(ed.PasteRTF()) << "nothing was inserted";
    EXPECT_EQ(TRecordingRTFReader::Calls, 1);
    EXPECT_EQ(TRecordingRTFReader::Seen, rtf);
    EXPECT_EQ(Text(&ed), "ab");
    // Without RTF on the clipboard: false, the reader is not asked.
    fmx::SetClipboardContent({});
    EXPECT_FALSE(ed.PasteRTF());
    EXPECT_EQ(TRecordingRTFReader::Calls, 1);
    ed.SetTempCanvas(nullptr);
}

// ---------------------------------------------------------------- URL

TEST_F(EditorPaste, URLTitleComesFromTheShortcutFileName) {
    auto descW = [](const std::u16string& Name, size_t Size = 592) {
        std::string b(Size, '\0');
        for (size_t i = 0; i < Name.size() && 76 + 2 * i + 1 < b.size(); ++i) {
            b[76 + 2 * i] = static_cast<char>(Name[i] & 0xFF);
            b[76 + 2 * i + 1] = static_cast<char>(Name[i] >> 8);
        }
        return b;
    };
    auto descA = [](const std::string& Name) {
        std::string b(336, '\0');
        std::memcpy(&b[76], Name.data(), Name.size());
        return b;
    };
    struct Row {
        const char* Name;
        std::string Format, Block;
        std::string ItemName;
    };
    const Row rows[] = {
        {"eleven characters: the first seven", Named("FileGroupDescriptorW"), descW(u"Example.url"), "Example"},
        {"five characters: the first one", Named("FileGroupDescriptorW"), descW(u"a.url"), "a"},
        {"four characters: the URL", Named("FileGroupDescriptorW"), descW(u"a.ur"), "http://x.org/"},
        {"the 8-bit descriptor", Named("FileGroupDescriptor"), descA("Site.url"), "Site"},
        {"a block too short for the name: the URL", Named("FileGroupDescriptorW"), descW(u"Example.url", 80),
            "http://x.org/"},
        {"no descriptor: the URL", "", "", "http://x.org/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "ab/0/0");
        Caret(ed, 0, 3);
        std::vector<std::string> got;
        ed->OnReadHyperlink() = [&](const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                    TRVLoadFormat DocFormat, Integer& StyleNo, TRVTag& ItemTag,
                                    TRVUnicodeString& ItemName) {
            got.push_back(Narrow(Target) + " [" + Narrow(Extras) + "] " + std::to_string(int(DocFormat)) + " " +
                          Narrow(ItemName));
            StyleNo = 2;
            ItemTag = u"link";
        };
        fmx::TClipboardContent c;
        c.Set(Named("UniformResourceLocatorW"), std::string("h\0t\0t\0p\0:\0/\0/\0x\0.\0o\0r\0g\0/\0\0\0", 28));
        if (!r.Format.empty()) c.Set(r.Format, r.Block);
        PutClipboard(c);
        EXPECT_TRUE(ed->PasteURL());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "http://x.org/ [] 6 " + r.ItemName);
        EXPECT_EQ(Dump(ed), "ab/0/0 " + r.ItemName + "/2/0[ST=link]");
        // The handler's style stays the current one.
        EXPECT_EQ(ed->CurTextStyleNo(), 2);
    }
}

TEST_F(EditorPaste, AHyperlinkStyleThatIsNoTextStyleKeepsTheCurrentOne) {
    E->OnReadHyperlink() = [](const TRVUnicodeString&, const TRVUnicodeString&, TRVLoadFormat, Integer& StyleNo,
                               TRVTag&, TRVUnicodeString&) { StyleNo = 999; };
    E->InsertURL(u"http://x.org/", u"x");
    EXPECT_EQ(Dump(), "ab/0/0 x/0/0[S]");
    EXPECT_EQ(E->CurTextStyleNo(), 0);
}

// ---------------------------------------------------------------- files

TEST_F(EditorPaste, PastedFilesArePicturesInOneUndoStep) {
    const String png1 = File("a.png", PngBytes()), png2 = File("b.png", PngBytes());
    const String txt = File("t.txt", "text");
    fmx::TClipboardContent c;
    c.Set("text/uri-list", UriList({png1, txt, png2}) + "http://example.org/remote.png\r\n");
    PutClipboard(c);
    std::vector<std::string> seen;
    E->OnDropFile = [&](TCustomRodoVudaEdit* Sender, const TRVUnicodeString& FileName, bool& DoDefault) {
        EXPECT_EQ(Sender, E);
        seen.push_back(rtl::ToUTF8(rtl::ExtractFileName(FileName)));
        EXPECT_TRUE(DoDefault);
    };
    EXPECT_TRUE(E->PasteGraphicFiles(true, true));
    // The remote address is no file of the list.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png", "t.txt", "b.png"}));
    EXPECT_EQ(Text(E), "ab##");
    // Names as names, and stored file names.
    TRVUnicodeString stored;
    EXPECT_TRUE(E->RVData->GetItemExtraStrProperty(2, rvespImageFileName, stored));
    EXPECT_EQ(stored, png2);
    EXPECT_EQ(E->RVData->GetItem(1)->ItemText, png1);
    // One undo step takes both pictures away.
    E->Undo();
    EXPECT_EQ(Text(E), "ab");
}

TEST_F(EditorPaste, DroppedFilesByKind) {
    const String png = File("p.png", PngBytes());
    const String txt = File("t.txt", "plain");
    const String other = File("o.dat", "data");
    EXPECT_TRUE(E->InsertDroppedFile(png));
    EXPECT_TRUE(E->InsertDroppedFile(txt));
    EXPECT_FALSE(E->InsertDroppedFile(other));
    EXPECT_FALSE(E->InsertDroppedFile(Dir.empty() ? u"" : String(Dir.begin(), Dir.end())));  // a folder
    EXPECT_FALSE(E->InsertDroppedFile(u"/nonexistent/file.txt"));
    EXPECT_EQ(Text(E), "ab#plain");
    // A handler that takes the file: handled, nothing inserted.
    E->OnDropFile = [](TCustomRodoVudaEdit*, const TRVUnicodeString&, bool& DoDefault) { DoDefault = false; };
    EXPECT_TRUE(E->InsertDroppedFile(other));
    EXPECT_EQ(Text(E), "ab#plain");
}

TEST_F(EditorPaste, TextFilesByTheirEncoding) {
    struct Row {
        const char* Name;
        std::string Bytes;
        std::u16string Text;
    };
    const Row rows[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBFh\xC3\xA9", u"h\u00e9"},
        {"UTF-16 with its mark", std::string("\xFF\xFEh\0i\0", 6), u"hi"},
        {"UTF-16 found by a zero byte", std::string("h\0i\0", 4), u"hi"},
        {"8-bit text in the system code page", "x\xE9", RVAnsiToUnicode(0, "x\xE9")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "_/0/0");
        Caret(ed, 0, 1);
        EXPECT_TRUE(ed->InsertTextFileAutoEncoding(File("f.txt", r.Bytes)));
        EXPECT_EQ(ed->RVData->GetItemText(0), r.Text);
    }
}

// A picture file that cannot be decoded (its start, then noise) is no picture: a pasted list
// skips it, a dropped one is not inserted (no kind of the table takes ".png"); a good picture
// beside it still goes in.
TEST_F(EditorPaste, DamagedPictureFilesAreNoPictures) {
    const std::string png = rvtest::GreenPictureBytes("PNG", 40, 30), jpg = rvtest::GreenPictureBytes("JPEG", 40, 30);
    const String damagedPng = File("d.png", rvtest::DamagedPicture(png));
    const String damagedJpg = File("d.jpg", rvtest::DamagedPicture(jpg));
    const String damagedSvg = File("d.svg", rvtest::DamagedPicture(rvtest::GreenSvgText(40, 30)));
    const String good = File("g.png", png);
    for (const String& f : {damagedPng, damagedJpg, damagedSvg}) {
        SCOPED_TRACE(rtl::ToUTF8(f));
        EXPECT_FALSE(E->InsertDroppedFile(f));
        fmx::TClipboardContent c;
        c.Set("text/uri-list", UriList({f}));
        PutClipboard(c);
        EXPECT_FALSE(E->PasteGraphicFiles(false, false));
        EXPECT_EQ(Text(E), "ab");
    }
    fmx::TClipboardContent c;
    c.Set("text/uri-list", UriList({damagedPng, good, damagedSvg}));
    PutClipboard(c);
    EXPECT_TRUE(E->PasteGraphicFiles(false, false));
    EXPECT_EQ(Text(E), "ab#");
}

TEST_F(EditorPaste, NamesThatAreNoRegularFilesAreNeverOpened) {
    // Opening a FIFO would wait for a writer; a device would never end.
    const std::string fifo = Dir + "/pipe.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Files.push_back(fifo);
    const String name(fifo.begin(), fifo.end());
    EXPECT_FALSE(E->InsertTextFileAutoEncoding(name));
    EXPECT_FALSE(E->InsertDroppedFile(name));
    EXPECT_FALSE(E->InsertDroppedFile(u"/dev/zero"));
    EXPECT_FALSE(E->InsertTextFileAutoEncoding(u"/dev/zero"));
    fmx::TClipboardContent c;
    c.Set("text/uri-list", UriList({name, u"/dev/zero"}));
    PutClipboard(c);
    EXPECT_FALSE(E->PasteGraphicFiles(false, false));
    EXPECT_EQ(Text(E), "ab");
}

// ---------------------------------------------------------------- cut

TEST_F(EditorPaste, CutCopiesThenDeletesThroughTheGate) {
    Select(E, 0, 1, 0, 2);
    EXPECT_TRUE(E->CutDef());
    EXPECT_EQ(Text(E), "b");
    TRVUnicodeString s;
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"a");
    EXPECT_TRUE(RVClipboardHasRVF());

    // Refused by the gate: nothing copied, nothing deleted.
    fmx::TClipboardContent c;
    c.Set("text/plain", "user");
    PutClipboard(c);
    E->RVData->SelectAll();
    int asked = 0;
    E->OnChanging = [&](TCustomRodoVudaEdit*, bool& CanEdit) {
        ++asked;
        CanEdit = false;
    };
    Beeps = 0;
    EXPECT_FALSE(E->CutDef());
    EXPECT_GE(asked, 1);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Text(E), "b");
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"user");
}
