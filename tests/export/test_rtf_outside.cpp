// The RTF writer checked by readers that are not ours: a document with every kind of item,
// styles, lists, notes, side notes, a text box, a header and a footer, links and bookmarks is
// written as RTF, converted to text by unrtf, LibreOffice, pandoc and AbiWord, and what each
// shows must hold the texts a user would see there. A reader that is not installed skips its
// case. The same document is read back by our own reader as well.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSidenote.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_word/fmxRVRTF.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestOutside.h"

namespace fs = std::filesystem;

namespace {

// Registers the item kinds of the document unless another test did; undoes only its own.
class ItemKinds {
public:
    ItemKinds() {
        fmxRVMarkerInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        Probe(rvsFootnote, fmxRVNoteInitialization, fmxRVNoteFinalization);
        Probe(rvsSidenote, fmxRVSidenoteInitialization, fmxRVSidenoteFinalization);
    }
    ~ItemKinds() {
        for (auto it = FFinal.rbegin(); it != FFinal.rend(); ++it) (*it)();
    }

private:
    void Probe(Integer StyleNo, void (*Init)(), void (*Fin)()) {
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(StyleNo, nullptr));
        if (probe) return;
        Init();
        FFinal.push_back(Fin);
    }
    std::vector<void (*)()> FFinal;
};

enum : Integer { tsNormalRtfOutside, tsHeading, tsLinkRtfOutside, tsBoldRtfOutside };
enum : Integer { psNormalRtfOutside, psCenter };

bool HasProgram(const char* Name) {
    const std::string cmd = std::string("command -v ") + Name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a shell command; its exit status (-1 when it could not run).
int RunCommand(const std::string& Command) {
    const int r = std::system(Command.c_str());
    return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

std::string ReadFile(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Blanks, line breaks and no-break spaces (UTF-8) folded into single blanks, so that the way a
// reader wraps lines does not matter.
std::string Fold(const std::string& S) {
    std::string r;
    bool blank = false;
    for (size_t i = 0; i < S.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(S[i]);
        bool isBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (c == 0xC2 && i + 1 < S.size() && static_cast<unsigned char>(S[i + 1]) == 0xA0) {
            isBlank = true;
            ++i;
        }
        if (isBlank) {
            blank = true;
            continue;
        }
        if (blank && !r.empty()) r += ' ';
        blank = false;
        r += static_cast<char>(c);
    }
    return r;
}

// HTML with its tags taken out and the few entities LibreOffice writes for text replaced.
std::string HtmlText(const std::string& Html) {
    std::string r;
    bool tag = false;
    for (char c : Html) {
        if (c == '<') tag = true;
        else if (c == '>') { tag = false; r += ' '; }
        else if (!tag) r += c;
    }
    for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
             {"&quot;", "\""}, {"&nbsp;", " "}}) {
        for (size_t p = r.find(from); p != std::string::npos; p = r.find(from, p + to.size())) r.replace(p, from.size(), to);
    }
    return r;
}

// A folder of its own for one test run, removed at the end.
struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/rtfoutsideXXXXXX";
        Path = mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
    fs::path Path;
};

class RTFOutside : public ::testing::Test {
public:
    void SetUp() override {
        style = std::make_unique<TRVStyle>();
        style->SetDefCodePage(1252);
        while (style->TextStyles()->Count() < 4) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
        style->TextStyles()->GetItem(tsHeading)->SetSizeDouble(32);
        style->TextStyles()->GetItem(tsHeading)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        style->TextStyles()->GetItem(tsHeading)->SetFontName(u"Times New Roman");
        style->TextStyles()->GetItem(tsLinkRtfOutside)->SetJump(true);
        style->TextStyles()->GetItem(tsLinkRtfOutside)->SetColor(0xFF0000FFu);
        style->TextStyles()->GetItem(tsBoldRtfOutside)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
        style->TextStyles()->GetItem(tsBoldRtfOutside)->SetColor(0xFFC00000u);
        style->ParaStyles()->GetItem(psCenter)->SetAlignment(rvaCenter);
        TRVListInfo* numbers = style->ListStyles()->Add();
        TRVListLevel* n0 = numbers->Levels()->Add();
        n0->SetListType(rvlstDecimal);
        n0->SetFormatString(u"%0:s.");
        n0->SetLeftIndent(36);
        TRVListInfo* bullets = style->ListStyles()->Add();
        bullets->Levels()->Add()->SetListType(rvlstBullet);
        bullets->Levels()->Items(0)->SetLeftIndent(24);
        images.Add(fmx::TBitmap(16, 16));
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        header = std::make_unique<rvtest::TRVTestRootData>(style.get());
        footer = std::make_unique<rvtest::TRVTestRootData>(style.get());
        Build();
    }

    void Para(const char16_t* s, Integer styleNo = tsNormalRtfOutside, Integer paraNo = psNormalRtfOutside) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    }
    void More(const char16_t* s, Integer styleNo = tsNormalRtfOutside, const char16_t* tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    }
    // Adds a non-text item to the paragraph being built.
    void Add(TCustomRVItemInfo* item) {
        item->ParaNo = -1;
        doc->AddItem(u"", item);
    }
    void ListItem(Integer listNo, const char16_t* s) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, 0, 1, false);
        m->ParaNo = psNormalRtfOutside;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    template <class T>
    void Note(const char16_t* text) {
        auto* note = new T(doc.get());
        note->Document()->AddNLW(text, tsNormalRtfOutside, psNormalRtfOutside, TRVTag(), false);
        Add(note);
    }

    // Every item kind of the engine's documents except tables: text in several styles, tabs, a
    // line break, a horizontal rule, pictures (plain and hot), a bullet and a hotspot, list
    // markers of two lists, a label and a sequence field, footnotes, endnotes, a side note and a
    // text box, links out and in, a bookmark, a page break.
    void Build() {
        Para(u"Outside check heading", tsHeading, psCenter);
        Para(u"Plain start ");
        More(u"bold italic words", tsBoldRtfOutside);
        More(u" plain end");
        Para(u"Before the tab");
        doc->AddTab(tsNormalRtfOutside, -1);
        More(u"after the tab");
        Para(u"Line one");
        doc->AddNLW(u"Line two", tsNormalRtfOutside, psNormalRtfOutside, TRVTag(), false);
        doc->GetItem(doc->ItemCount() - 1)->SetBR(true);
        doc->AddBreakEx(1, rvbsLine, 0xFF000000u);
        Para(u"Picture here ");
        doc->AddPictureEx(u"pic", RVGetGraphicHandler()->CreateBitmap(8, 6, true, 0xFF3366CCu).release(), -1,
            rvvaBaseline);
        More(u" hot picture ");
        doc->AddHotPicture(u"hot", RVGetGraphicHandler()->CreateBitmap(6, 6, true, 0xFFCC6633u).release(), -1,
            rvvaBaseline, u"http://example.org/hot", 0, 0);
        More(u" bullet ");
        doc->AddBulletEx(u"b", 0, &images, -1);
        More(u" hotspot ");
        doc->AddHotspotEx(u"h", 0, 0, &images, -1);
        More(u" end of pictures");
        ListItem(0, u"First numbered item");
        ListItem(0, u"Second numbered item");
        ListItem(1, u"Bulleted item");
        Para(u"A link to ");
        More(u"the example site", tsLinkRtfOutside, u"http://example.org/");
        More(u" and one to ");
        More(u"the marked paragraph", tsLinkRtfOutside, u"#the mark");
        Para(u"Figure ");
        Add(new TRVSeqItemInfo(doc.get(), u"Figure", rvseqDecimal, tsNormalRtfOutside, 1, false));
        More(u" caption and ");
        Add(new TRVLabelItemInfo(doc.get(), tsBoldRtfOutside, u"label text"));
        Para(u"Text with a footnote");
        Note<TRVFootnoteItemInfo>(u"Footnote words");
        More(u" and an endnote");
        Note<TRVEndnoteItemInfo>(u"Endnote words");
        Para(u"Marked paragraph on a new page");
        doc->GetItem(doc->ItemCount() - 1)->SetPageBreakBefore(true);
        doc->SetCheckpointInfo(doc->ItemCount() - 1, TRVTag(), u"the mark", false);
        Para(u"Caf\u00e9 \u00e0 la cr\u00e8me, \u0416\u0438\u0437\u043d\u044c, \u4e2d\u6587");
        // Last: AbiWord stops reading at the second shape with text in a file.
        Para(u"Text with a side note");
        Note<TRVSidenoteItemInfo>(u"Side note words");
        More(u" and a text box");
        Note<TRVTextBoxItemInfo>(u"Text box words");
        header->AddNLW(u"Header words", tsNormalRtfOutside, psCenter, TRVTag(), false);
        footer->AddNLW(u"Footer words", tsNormalRtfOutside, psNormalRtfOutside, TRVTag(), false);
    }

    std::string Save() {
        TRVMemoryStream m;
        TRVRTFSavingData sd;
        EXPECT_TRUE(doc->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false,
            header.get(), footer.get()));
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }

    ItemKinds kinds;
    std::unique_ptr<TRVStyle> style;
    fmx::TCustomImageList images{16, 16};
    std::unique_ptr<rvtest::TRVTestRootData> doc, header, footer;
};

// The texts of the body that every reader must show.
const std::vector<std::string> kBodyTexts = {
    "Outside check heading", "Plain start bold italic words plain end", "Before the tab", "after the tab",
    "Line one", "Line two", "Picture here", "hot picture", "bullet", "hotspot", "end of pictures",
    "First numbered item", "Second numbered item", "Bulleted item", "A link to the example site and one to the marked paragraph",
    "caption and", "label text", "Text with a footnote", "and an endnote", "Marked paragraph on a new page",
    "Text with a side note", "and a text box"};
const std::string kUnicodeText = "Caf\u00e9 \u00e0 la cr\u00e8me, \u0416\u0438\u0437\u043d\u044c, \u4e2d\u6587";

struct Reader {
    const char* name;
    const char* program;
    // Converts In to what the reader shows, as text; empty on failure.
    std::function<std::string(const fs::path& Dir, const fs::path& In)> convert;
    // What it shows besides the body (headers, footers, notes, boxes, non-Latin text).
    std::vector<std::string> more;
    // Pieces of its HTML output that show formatting, links and bookmarks.
    std::vector<std::string> markup = {};
};

std::string Quote(const fs::path& P) { return "'" + P.string() + "'"; }

}  // namespace

TEST_F(RTFOutside, ReadersThatAreNotOursShowEveryText) {
    const std::string rtf = Save();
    if (const char* keep = std::getenv("RV_KEEP_RTF")) std::ofstream(keep, std::ios::binary) << rtf;
    TempDir dir;
    ASSERT_FALSE(dir.Path.empty());
    const fs::path in = dir.Path / "doc.rtf";
    {
        std::ofstream out(in, std::ios::binary);
        out << rtf;
    }
    const std::vector<Reader> readers = {
        {"unrtf", "unrtf",
            [](const fs::path& Dir, const fs::path& In) {
                const fs::path out = Dir / "unrtf.txt";
                if (RunCommand("timeout 60 unrtf --nopict --text " + Quote(In) + " > " + Quote(out) + " 2>/dev/null") != 0)
                    return std::string();
                return ReadFile(out);
            },
            // Its text output leaves out headers and footers, writes 8-bit text as Latin-1 and
            // shapes as a remark.
            {"Footnote words", "Endnote words"}},
        {"LibreOffice", "soffice",
            [](const fs::path& Dir, const fs::path& In) {
                // A profile of its own, so that it runs beside other instances.
                const std::string cmd = "cd " + Quote(Dir) + " && timeout 180 soffice -env:UserInstallation=file://" +
                                        (Dir / "profile").string() +
                                        " --headless --convert-to html:HTML --outdir " + Quote(Dir / "lo") + " " +
                                        Quote(In) + " >/dev/null 2>&1";
                if (RunCommand(cmd) != 0) return std::string();
                return ReadFile(Dir / "lo" / "doc.html");
            },
            {"Header words", "Footer words", "Footnote words", "Endnote words", "Side note words", "Text box words",
                kUnicodeText},
            // The link into the document reaches its bookmark; lists, emphasis, alignment, the
            // page break and the pictures are there.
            {"<a href=\"#the_mark\">", "<a name=\"the_mark\">", "<a href=\"http://example.org/\">",
                "<a href=\"http://example.org/hot\">", "<i><b>bold italic words</b></i>", "<p align=\"center\"",
                "<ol> <li>", "<ul> <li>", "page-break-before: always", "width=\"8\" height=\"6\"",
                "width=\"16\" height=\"16\"", "<div title=\"header\">", "<div title=\"footer\">"}},
        {"pandoc", "pandoc",
            [](const fs::path& Dir, const fs::path& In) {
                const fs::path out = Dir / "pandoc.txt";
                if (RunCommand("timeout 60 pandoc -f rtf -t plain --wrap=none -o " + Quote(out) + " " + Quote(In) +
                        " 2>/dev/null") != 0)
                    return std::string();
                return ReadFile(out);
            },
            // Headers, footers and shapes are not part of its documents.
            {"Footnote words", "Endnote words", kUnicodeText}},
        {"AbiWord", "abiword",
            [](const fs::path& Dir, const fs::path& In) {
                const fs::path out = Dir / "abiword.txt";
                if (RunCommand("cd " + Quote(Dir) + " && HOME=" + Quote(Dir) + " timeout 120 abiword --to=txt --to-name=" +
                        Quote(out) + " " + Quote(In) + " >/dev/null 2>&1") != 0)
                    return std::string();
                return ReadFile(out);
            },
            {"Header words", "Footer words", "Footnote words", "Endnote words", "Side note words", "Text box words",
                kUnicodeText}},
    };
    int ran = 0;
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        if (!HasProgram(r.program)) {
            rvtest::MissingProgram(r.program);
            continue;
        }
        ++ran;
        const std::string output = Fold(r.convert(dir.Path, in));
        ASSERT_FALSE(output.empty()) << r.name << " read nothing";
        const std::string shown = r.markup.empty() ? output : Fold(HtmlText(output));
        for (const std::string& piece : r.markup)
            EXPECT_NE(output.find(piece), std::string::npos) << r.name << " has no \"" << piece << "\"\n" << output;
        std::vector<std::string> expected = kBodyTexts;
        expected.insert(expected.end(), r.more.begin(), r.more.end());
        for (const std::string& text : expected)
            EXPECT_NE(shown.find(text), std::string::npos) << r.name << " does not show \"" << text << "\"\n" << shown;
    }
    if (ran < static_cast<int>(std::size(readers))) GTEST_SKIP() << "not every reader is installed (see above)";
}

// Our own reader shows the body of the same document, paragraph by paragraph.
TEST_F(RTFOutside, OurReaderShowsEveryBodyText) {
    const std::string rtf = Save();
    TRVRTFReader reader;
    std::string shown;
    auto text = [&](const String& t, TRVRTFPosition pos) {
        if (pos == rtf_ts_NewPara || pos == rtf_ts_NewLine) shown += "\n";
        shown += rtl::ToUTF8(t);
    };
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& t, TRVRTFPosition pos) { text(t, pos); };
    reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& t, TRVRTFPosition pos) {
        text(reader.AnsiToUnicode(t, reader.GetCurrentCodePage()), pos);
    };
    rtl::TBytesStream in(rtf);
    ASSERT_TRUE(reader.ReadFromStream(&in));
    shown = Fold(shown);
    std::vector<std::string> expected = kBodyTexts;
    expected.push_back(kUnicodeText);
    for (const std::string& t : expected) EXPECT_NE(shown.find(t), std::string::npos) << t << "\n" << shown;
}

// Notes write their text with the control words of its styles as the body does; the text of a
// hidden note is hidden ("\v" before it), that of the notes around it is not, whatever the order.
TEST_F(RTFOutside, HiddenNotesHideTheirTextOnly) {
    doc->Clear();
    header->Clear();
    footer->Clear();
    Para(u"Body words");
    Note<TRVFootnoteItemInfo>(u"First shown note");
    Note<TRVFootnoteItemInfo>(u"Hidden note words");
    static_cast<TRVNonTextItemInfo*>(doc->GetItem(doc->ItemCount() - 1))->Hidden = true;
    Note<TRVEndnoteItemInfo>(u"Second shown note");
    More(u" more body words");
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("\\v Hidden note words"), std::string::npos) << rtf;
    for (const char* shown : {"Body words", "First shown note", "Second shown note", "more body words"}) {
        const size_t at = rtf.find(shown);
        ASSERT_NE(at, std::string::npos) << shown << "\n" << rtf;
        EXPECT_NE(rtf.compare(at - 3, 3, "\\v "), 0) << shown << "\n" << rtf;
    }
    // The shown notes' runs begin with the same control words as the body's run.
    const auto wordsBefore = [&](const char* text) {
        const size_t at = rtf.find(text);
        const size_t start = rtf.rfind("\\plain", at);
        return at == std::string::npos || start == std::string::npos ? std::string() : rtf.substr(start, at - start);
    };
    EXPECT_EQ(wordsBefore("First shown note"), wordsBefore("Body words")) << rtf;
    EXPECT_EQ(wordsBefore("Second shown note"), wordsBefore("Body words")) << rtf;
}
