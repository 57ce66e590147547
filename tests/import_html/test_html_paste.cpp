// Pasting HTML into the editor control through the clipboard: the "text/html" other programs offer
// (a fragment or a whole document, UTF-8 or UTF-16 by its byte-order mark) is read by the HTML
// loader as formatted text; the HTML format with its description is taken before it; a paste
// that does not accept HTML takes the text of the same copy.
#include "editing/test_editor_paste_fixture.h"
#include "import_html/fmxRVHtmlLoad.h"

namespace {

using namespace pastetest;

// The items' texts in order, bold ones between "*", "|" before each new paragraph.
std::string StyledText(TCustomRodoVudaEdit* Ed) {
    std::string r;
    TCustomRVData* d = Ed->RVData.get();
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        if (i > 0 && d->IsParaStart(i)) r += '|';
        const Integer st = d->GetItemStyle(i);
        if (st < 0) {
            r += '#';
            continue;
        }
        const bool bold = Ed->Style()->TextStyles()->GetItem(st)->Style().Contains(fmx::TFontStyle::fsBold);
        const std::string t = rtl::ToUTF8(d->GetItemText(i));
        r += bold ? "*" + t + "*" : t;
    }
    return r;
}

// UTF-16 little- or big-endian bytes with the byte-order mark, of UTF-8 text.
std::string Utf16WithMark(const std::string& Utf8, bool BigEndian) {
    const String s = rtl::UTF8DecodeLenient(Utf8);
    std::string r = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (Char c : s) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        r += BigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return r;
}

// The HTML format with its description around a fragment.
std::string DescribedHtml(const std::string& Fragment) {
    const std::string head = "<html><body><!--StartFragment-->", tail = "<!--EndFragment--></body></html>";
    auto describe = [&](int StartHtml, int EndHtml, int StartFrag, int EndFrag) {
        char d[200];
        std::snprintf(d, sizeof d,
            "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n",
            StartHtml, EndHtml, StartFrag, EndFrag);
        return std::string(d);
    };
    const int start = int(describe(0, 0, 0, 0).size());
    const int startFrag = start + int(head.size()), endFrag = startFrag + int(Fragment.size());
    return describe(start, endFrag + int(tail.size()), startFrag, endFrag) + head + Fragment + tail;
}

class HtmlPaste : public PasteTest {
protected:
    void SetUp() override {
        // Editors made from here on get the HTML loader, as in the application.
        fmxRVHtmlLoadInitialization();
        PasteTest::SetUp();
    }
    void TearDown() override {
        PasteTest::TearDown();
        fmxRVHtmlLoadFinalization();
    }
};

}  // namespace

TEST_F(HtmlPaste, OtherProgramsTextHtmlIsPastedAsFormattedText) {
    const std::string fragment = "<meta charset='utf-8'><b>Bold</b> \xC3\xA9t\xC3\xA9";
    const std::string document =
        "<!DOCTYPE html><html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"
        "<style>.s { font-weight: bold }</style></head><body><p>One <span class=\"s\">two</span></p>"
        "<p>three</p></body></html>";
    struct Row {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Formats;
        bool RemoveHTML;
        std::string After;
    };
    const Row rows[] = {
        {"a browser's UTF-8 fragment", {{"text/html", fragment}, {"text/plain", "X"}}, false, "ab*Bold* \xC3\xA9t\xC3\xA9"},
        {"the same, UTF-16 little-endian with its mark and a final zero",
            {{"text/html", Utf16WithMark(fragment, false) + std::string(2, '\0')}, {"text/plain", "X"}}, false,
            "ab*Bold* \xC3\xA9t\xC3\xA9"},
        {"the same, UTF-16 big-endian", {{"text/html", Utf16WithMark(fragment, true)}}, false,
            "ab*Bold* \xC3\xA9t\xC3\xA9"},
        {"an office program's whole document with a style sheet", {{"text/html", document}}, false,
            "abOne *two*|three"},
        {"the HTML format with its description comes first",
            {{"text/html", "<b>T</b>"}, {Named("HTML Format"), DescribedHtml("<i>D</i>")}}, false, "abD"},
        {"HTML not accepted: the text of the same copy", {{"text/html", fragment}, {"text/plain", "X"}}, true,
            "abX"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        ASSERT_NE(ed->RootProperties()->HTMLLoader, nullptr);
        Build(ed, "ab/0/0");
        Caret(ed, 0, 3);
        TRVDragDropFormats f = ed->AcceptPasteFormats();
        if (r.RemoveHTML) f.Exclude(rvddHTML);
        ed->SetAcceptPasteFormats(f);
        fmx::TClipboardContent c;
        for (const auto& kv : r.Formats) c.Set(kv.first, kv.second);
        PutClipboard(c);
        EXPECT_TRUE(ed->CanPaste());
        Beeps = 0;
        ed->Paste();
        EXPECT_EQ(StyledText(ed), r.After);
        EXPECT_EQ(Beeps, 0);
        EXPECT_EQ(RVClipboard()->OpenCount(), 0);
        // One undoable step.
        ed->Undo();
        EXPECT_EQ(StyledText(ed), "ab");
    }
}
