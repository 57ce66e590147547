// Plain text: import of UTF-16 and 8-bit text into paragraphs, line breaks, tabs and page
// breaks; export as UTF-16LE or in a code page with the endnote tail; round trips through files
// in UTF-8, UTF-16 (both byte orders) and 8-bit code pages.
#include "DocTestUtil.h"
#include "document/fmxRVNote.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "rtl/FileUtils.h"
#include "support/RVTestFailureMode.h"

using namespace doctest;

namespace {

// A non-text item with a fixed plain-text form, optionally always in text and hidden.
class TTestTextyItem : public TCustomRVItemInfo {
public:
    // Tests never pass this item as text: its negative style number keeps it apart from text runs,
    // whose style numbers count up from 0. Tabs show up the same way in the dumps, as s-12.
    explicit TTestTextyItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -400; }
    RV_ITEM_CLASS(TTestTextyItem)
    TRVUnicodeString AsText(TCustomRVData*, Integer, const TRVUnicodeString&, TRVTextSavingData*) override { return u"<obj>"; }
    // With the flag off, the question still goes to the base class, so the item then behaves like
    // any plain custom item.
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        return (Prop == rvbpAlwaysInText && AlwaysInText) || TCustomRVItemInfo::GetBoolValue(Prop);
    }
    // Answers for rvepHidden alone. Any other property gets false with Value untouched, and the
    // base class is not consulted.
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override {
        if (Prop != rvepHidden) return false;
        Value = Hidden;
        return true;
    }
    // Both fields are read each time the item is asked, so a test may set them after construction
    // as long as it does so before the export.
    bool AlwaysInText = false;
    Integer Hidden = 0;
};

// Member order matters here. The document is built on the raw pointer from style, so style must be
// declared before it; C++ destroys members in reverse, which lets the document go first, then the
// style, then the factory scope.
struct TextFixture : ::testing::Test {
    FactoryScope factory;
    // The tests use text and paragraph styles up to index 2, so neither count can be lowered.
    std::unique_ptr<TRVStyle> style = MakeStyle(3, 3);
    TRVTestRootData doc{style.get()};
    // One line per item: kind, style number (s), paragraph style (p), how the item starts (para,
    // br for a line break, cont for the same line), then pb for a page break, a tag if set, and
    // the quoted text.
    std::string Dump() { return DumpDocument(&doc); }

    // The UTF-16LE export as a string of bytes.
    std::string Export(Integer LineWidth = 80, bool TextOnly = false, bool Signature = false) {
        TRVMemoryStream s;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. The string is then built from pointer and size, since UTF-16LE text is
        // full of zero bytes that would end a C string early.
        EXPECT_TRUE(doc.SaveTextToStreamW(u"", &s, LineWidth, false, TextOnly, false, Signature, true));
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
    // The export read back as UTF-16.
    TRVUnicodeString ExportW(Integer LineWidth = 80, bool TextOnly = false) {
        // Signature stays at its default of false, so the expected texts of the callers need no
        // byte-order mark.
        std::string b = Export(LineWidth, TextOnly);
        return RVRawBytesToUnicode(b);
    }
    // ParaNo has to be set before the item is added, as it decides the item's place: -1 continues
    // the current line, 0 or more starts a new paragraph. Callers pass a bare new and never delete
    // the item.
    void Add(TCustomRVItemInfo* item, Integer ParaNo, const TRVUnicodeString& Text = {}) {
        item->ParaNo = ParaNo;
        doc.AddItem(Text, item);
    }
};

// Takes ints so that values above 127, such as 0xFF, mix with character literals without a
// narrowing error. Appending one by one also keeps zero bytes.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- import

TEST_F(TextFixture, ImportTable) {
    struct Case {
        const char* name;
        // A string object, not a pointer, so that a text can hold U+0000. In the swapped-mark case
        // each later unit has its bytes exchanged: 0x6100 becomes "a", 0x0D00 and 0x0A00 become CR
        // and LF. Line ends must be looked for after the swap, or "c" would not start a paragraph.
        TRVUnicodeString text;
        bool single;
        const char* dump;
    } cases[] = {
        {"CR LF makes two paragraphs", u"a\r\nb", false, "text s0 p0 para \"a\"\ntext s0 p1 para \"b\"\n"},
        {"LF CR is one break", u"a\n\rb", false, "text s0 p0 para \"a\"\ntext s0 p1 para \"b\"\n"},
        {"CR CR is two breaks", u"a\r\rb", false,
            "text s0 p0 para \"a\"\ntext s0 p1 para \"\"\ntext s0 p1 para \"b\"\n"},
        {"a trailing line end gives an empty paragraph", u"a\r\n", false,
            "text s0 p0 para \"a\"\ntext s0 p1 para \"\"\n"},
        {"single paragraph: CR and LF are line breaks, U+2029 is not", u"a\rb\nc\u2029d", true,
            "text s0 p0 para \"a\"\ntext s0 p1 br \"b\"\ntext s0 p1 br \"c\"\ntext s0 p1 para \"d\"\n"},
        {"VT and U+2028 are line breaks", u"a\vb\u2028c", false,
            "text s0 p0 para \"a\"\ntext s0 p1 br \"b\"\ntext s0 p1 br \"c\"\n"},
        {"FF starts a new page and paragraph", u"a\fb", false, "text s0 p0 para \"a\"\ntext s0 p1 para pb \"b\"\n"},
        {"U+0000 becomes a question mark", TRVUnicodeString(u"a\0b", 3), false, "text s0 p0 para \"a?b\"\n"},
        {"a byte-order mark is skipped", u"\uFEFFab", false, "text s0 p0 para \"ab\"\n"},
        {"a swapped mark swaps the rest", u"\uFFFE\u6100\u6200\u0D00\u0A00\u6300", false,
            "text s0 p0 para \"ab\"\ntext s0 p1 para \"c\"\n"},
        {"an empty string adds one empty item", u"", false, "text s0 p0 para \"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        // The first paragraph gets style 0 and later ones style 1, so the dump tells them apart:
        // "a\r\nb" gives p0 and then p1.
        doc.AddTextNLW(c.text, 0, 0, 1, c.single);
        EXPECT_EQ(Dump(), c.dump);
        // If the mode stayed off after a line break, paragraphs added later would turn into line
        // breaks too.
        EXPECT_TRUE(doc.AllowNewPara()) << "the add mode is restored";
    }
}

TEST_F(TextFixture, FirstParaNoMinusOneContinuesTheLastParagraph) {
    doc.AddNL(u"x", 1, 2);
    doc.AddTextNLW(u"", 0, -1, 1, false);  // nothing at all
    // "y" joins the line of "x" and so keeps paragraph style 2, although its text style is 0. Only
    // "z", after the break, takes paragraph style 1. The tag goes to both pieces.
    doc.AddTextNLW(u"y\r\nz", 0, -1, 1, false, u"t");
    EXPECT_EQ(Dump(),
        "text s1 p2 para \"x\"\n"
        "text s0 p2 cont tag=\"t\" \"y\"\n"
        "text s0 p1 para tag=\"t\" \"z\"\n");
}

TEST_F(TextFixture, TabsBecomeTabItemsOrSpaces) {
    // Zero spaces per tab asks for real tab items; a positive number replaces each tab with that
    // many spaces.
    style->SetSpacesInTab(0);
    // The second line starts with its tab, so the tab item itself opens the paragraph, with no
    // empty text item in front.
    doc.AddTextNLW(u"a\tb\r\n\tc", 2, 0, 1, false);
    EXPECT_EQ(Dump(),
        "text s2 p0 para \"a\"\n"
        "tab s-12 p0 cont \"\"\n"
        "text s2 p0 cont \"b\"\n"
        "tab s-12 p1 para \"\"\n"
        "text s2 p1 cont \"c\"\n");
    // The dump shows only the tab's own number, -12. The text style it was imported with is kept
    // in AssStyle, and the cast relies on the factory scope making tabs of the test class.
    EXPECT_EQ(static_cast<TTestTabItem*>(doc.GetItem(1))->AssStyle, 2);

    doc.Clear();
    style->SetSpacesInTab(4);
    // The count is fixed and not aligned to a column: "a" fills one column, yet four spaces
    // follow, not three. They join the text around them in a single item.
    doc.AddTextNLW(u"a\tb", 0, 0, 0, false);
    EXPECT_EQ(Dump(), "text s0 p0 para \"a    b\"\n");
}

TEST_F(TextFixture, APageBreakBeforeALeadingTabStaysWithTheParagraph) {
    style->SetSpacesInTab(0);
    // The page break belongs to whichever item opens the new paragraph, here the tab, so "b" after
    // it carries no pb.
    doc.AddTextNLW(u"a\f\tb", 0, 0, 0, false);
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"a\"\n"
        "tab s-12 p0 para pb \"\"\n"
        "text s0 p0 cont \"b\"\n");
}

TEST_F(TextFixture, WithoutATabClassTabsStayInTheText) {
    TRVItemFactory* f = RVGetItemFactory();
    TRVItemClass saved = f->TabItemClass;
    f->TabItemClass = nullptr;
    style->SetSpacesInTab(0);
    doc.AddTextNLW(u"a\tb", 0, 0, 0, false);
    // Put back straight after the import, before anything is checked, because the factory is
    // reached through a global function and other code would go on seeing no tab class.
    f->TabItemClass = saved;
    EXPECT_EQ(Dump(), "text s0 p0 para \"a\tb\"\n");
}

TEST_F(TextFixture, LongImportsReportProgress) {
    std::vector<std::string> log;
    doc.Events.OnProgress = [&](TRVLongOperation op, TRVProgressStage stage, Byte percent) {
        EXPECT_EQ(op, rvloTextRead);
        // The stage is a single digit here, so the percentage starts at index 2, which the substr
        // below depends on.
        log.push_back(std::to_string(stage) + ":" + std::to_string(percent));
    };
    doc.AddTextNLW(TRVUnicodeString(1000000, u'x'), 0, 0, 0, false);
    EXPECT_TRUE(log.empty()) << "1,000,000 characters report nothing";
    TRVUnicodeString text(2000000, u'x');
    // The break splits the text into lines of 1,000,000 and 999,999 characters, so the percentages
    // must run on across a paragraph boundary.
    text[1000000] = u'\n';
    doc.AddTextNLW(text, 0, 0, 0, false);
    // Fatal, because the checks below index the log from both ends and would read outside a
    // shorter one.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "0:0");
    EXPECT_EQ(log.back(), "2:0");
    EXPECT_EQ(log[log.size() - 2], "1:99");
    int last = 0;
    // Skips the start and end entries. Beginning from 0, each entry must be one higher than the
    // last, and the one before the end is 99, so exactly 1 to 99 are reported.
    for (size_t i = 1; i + 1 < log.size(); ++i) {
        int p = std::stoi(log[i].substr(2));
        EXPECT_EQ(p, last + 1) << "each percentage once, in order";
        last = p;
    }
}

TEST_F(TextFixture, LoadFromStreams) {
    // UTF-16LE with a mark; an odd byte count fails.
    std::string le = Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0});
    rtl::TBytesStream s1(le);
    // Style 1 and paragraph style 2 apply to both paragraphs, since this call has no separate
    // style for later ones.
    EXPECT_TRUE(doc.LoadTextFromStreamW(&s1, 1, 2, false));
    EXPECT_EQ(Dump(), "text s1 p2 para \"a\"\ntext s1 p2 para \"b\"\n");
    doc.Clear();
    rtl::TBytesStream s2(std::string("abc"));
    // Three bytes cannot form whole 16-bit units, so the load is refused before any item is added.
    EXPECT_FALSE(doc.LoadTextFromStreamW(&s2, 0, 0, false));
    EXPECT_EQ(doc.ItemCount(), 0);

    // 8-bit text: zero bytes become "?"; a stream at its end adds nothing.
    rtl::TBytesStream s3(std::string("x\0y", 3));
    doc.LoadTextFromStream(&s3, 0, 0, false, 1252);
    EXPECT_EQ(Dump(), "text s0 p0 para \"x?y\"\n");
    // The first load read s3 to its end. Unlike an empty string passed to AddTextNLW with
    // paragraph 0, an exhausted stream adds no empty item.
    doc.LoadTextFromStream(&s3, 0, 0, false, 1252);
    EXPECT_EQ(doc.ItemCount(), 1);
    EXPECT_FALSE(doc.LoadText(u"/nonexistent/file.txt", 0, 0, false, 1252));
    EXPECT_FALSE(doc.LoadTextW(u"/nonexistent/file.txt", 0, 0, false));
}

// ---------------------------------------------------------------- export

TEST_F(TextFixture, ExportBytesWithSignature) {
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"b", 0, 0);
    // Line ends stand between paragraphs only; nothing follows the last one.
    EXPECT_EQ(Export(80, false, true), Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0}));
}

TEST_F(TextFixture, SeparatorsFollowLines) {
    doc.AddNL(u"one", 0, 0);
    doc.AddNL(u"+two", 1, -1);  // same line: no separator
    doc.SetAddParagraphMode(false);
    doc.AddNL(u"line", 0, 0);   // a line break inside the paragraph
    doc.SetAddParagraphMode(true);
    doc.AddNL(u"para", 0, 0);
    // Line breaks and paragraph ends are both written as CR LF, so the exported text no longer
    // tells them apart.
    EXPECT_EQ(ExportW(), u"one+two\r\nline\r\npara");
}

TEST_F(TextFixture, TextOnlyLeavesOutHiddenTextAndObjects) {
    style->TextStyles()->GetItem(1)->SetOptions(TRVTextOptions{rvteoHidden});
    doc.AddNL(u"shown", 0, 0);
    doc.AddNL(u"hidden", 1, 0);
    auto* plain = new TTestTextyItem(&doc);
    Add(plain, -1);
    auto* always = new TTestTextyItem(&doc);
    always->AlwaysInText = true;
    Add(always, -1);
    auto* hiddenAlways = new TTestTextyItem(&doc);
    hiddenAlways->AlwaysInText = true;
    hiddenAlways->Hidden = 1;
    Add(hiddenAlways, 0);
    doc.AddNL(u"end", 0, 0);
    // Leaving out an item also leaves out its line end. "hidden" opened the second line, so the
    // object after it moves up behind "shown", and the hidden object before "end" adds no empty
    // line.
    EXPECT_EQ(ExportW(80, true), u"shown<obj>\r\nend");
    EXPECT_EQ(ExportW(80, false), u"shown\r\nhidden<obj><obj>\r\n<obj>\r\nend");
}

TEST_F(TextFixture, SaveItemToFileReplacesText) {
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"b", 0, 0);
    doc.Events.OnSaveItemToFile = [](const String& Path, TCustomRVData*, Integer ItemNo, TRVSaveFormat Format, bool Unicode,
                                      TRVUnicodeString& Text) {
        EXPECT_EQ(Path, u"");
        EXPECT_EQ(Format, rvsfText);
        EXPECT_TRUE(Unicode);
        // Returning false keeps the item's own text, so "a" is written as it stands and only item
        // 1, counted from 0, is replaced.
        if (ItemNo != 1) return false;
        Text = u"B!";
        return true;
    };
    EXPECT_EQ(ExportW(), u"a\r\nB!");
}

TEST_F(TextFixture, SymbolFontTextIsConverted) {
    style->TextStyles()->GetItem(2)->SetFontName(u"Symbol");
    // Symbol fonts place their characters at U+F000 plus the 8-bit code. Code 0x61 is alpha in
    // Symbol, so the export must give the real Greek letter U+03B1.
    doc.AddNL(u"\uF061", 2, 0);
    EXPECT_EQ(ExportW(), u"\u03B1");
}

TEST_F(TextFixture, EndnotesAreAppended) {
    doc.AddNL(u"main", 0, 0);
    auto* n1 = new TRVEndnoteItemInfo(&doc);
    n1->Document()->AddNL(u"first note", 0, 0);
    Add(n1, -1);
    auto* n2 = new TRVEndnoteItemInfo(&doc);
    n2->Document()->AddNL(u"second", 0, 0);
    n2->Document()->AddNL(u"note", 0, 0);
    n2->Hidden = true;  // hidden endnotes are written too
    Add(n2, -1);
    const TRVUnicodeString body = u"main[i][ii]";
    // The rule's length follows the line width: 26 dashes fit a third of 80, rounded down. By the
    // same measure a width of 2 gives none, which leaves the empty line expected next.
    EXPECT_EQ(ExportW(80), body + u"\r\n" + TRVUnicodeString(26, u'-') + u"\r\nfirst note\r\nsecond\r\nnote");
    EXPECT_EQ(ExportW(2), body + u"\r\n\r\nfirst note\r\nsecond\r\nnote");
    EXPECT_EQ(ExportW(80, true), u"main") << "no endnotes with text only";
    // One byte-order mark, at the start only.
    std::string withMark = Export(3, false, true);
    EXPECT_EQ(withMark.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(withMark.find("\xFF\xFE", 2), std::string::npos);
    // A document that is not the root writes no endnote tail.
    doc.SetFlags({});
    // The marks [i] and [ii] remain, being the text of the items themselves; only the rule and the
    // notes disappear.
    EXPECT_EQ(ExportW(80), body);
}

TEST_F(TextFixture, EmptyDocumentWritesNothing) {
    // Even a requested byte-order mark is left out, while the save itself still reports success.
    EXPECT_EQ(Export(80, false, true), "");
}

TEST_F(TextFixture, ExportToACodePage) {
    doc.AddNL(u"\u041F\u0440\u0438\u0432\u0435\u0442", 0, 0);  // "Privet" in Cyrillic
    doc.AddNL(u"\u20AC", 0, 0);
    TRVMemoryStream s;
    ASSERT_TRUE(doc.SaveTextToStreamA(u"", &s, 80, false, false, 1251, true));
    EXPECT_EQ(std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size())),
        Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, '\r', '\n', 0x88}));
    // -1 is the system's ANSI code page (1252 here).
    TRVMemoryStream s2;
    ASSERT_TRUE(doc.SaveTextToStreamA(u"", &s2, 80, false, false, static_cast<TRVCodePage>(-1), true));
    // Code page 1252 has no Cyrillic, so each of the six letters becomes one question mark. The
    // euro sign exists in both pages but at different places: 0x88 in 1251, 0x80 in 1252.
    EXPECT_EQ(std::string(static_cast<const char*>(s2.Memory()), static_cast<size_t>(s2.Size())),
        Bytes({'?', '?', '?', '?', '?', '?', '\r', '\n', 0x80}));
}

TEST_F(TextFixture, ProgressOfLongExports) {
    std::vector<int> stages;
    doc.Events.OnProgress = [&](TRVLongOperation op, TRVProgressStage stage, Byte) {
        EXPECT_EQ(op, rvloTextWrite);
        stages.push_back(stage);
    };
    for (int i = 0; i < 1001; ++i) doc.AddNL(u"x", 0, 0);  // 1000 steps: nothing
    Export();
    EXPECT_TRUE(stages.empty());
    // The 1002nd item makes 1001 steps, just past the limit, so the same document now reports
    // progress.
    doc.AddNL(u"x", 0, 0);
    Export();
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages.front(), rvpstgStarting);
    EXPECT_EQ(stages.back(), rvpstgEnding);
}

TEST_F(TextFixture, TextStyleBelongsToFormat) {
    struct Case {
        TRVTextOptions options;
        // A style without any code option belongs to every format asked for, and hiding plays no
        // part. With code options it belongs only to its own format, and where both DocX options
        // are set, the in-run one wins: asking for rvteoDocXCode then gives false.
        TRVTextOption asked;
        bool result;
    } cases[] = {
        {{}, rvteoHTMLCode, true},
        {{rvteoHidden}, rvteoRTFCode, true},
        {{rvteoHTMLCode}, rvteoHTMLCode, true},
        {{rvteoHTMLCode}, rvteoRTFCode, false},
        {{rvteoDocXCode, rvteoDocXInRunCode}, rvteoDocXCode, false},
        {{rvteoDocXInRunCode, rvteoHidden}, rvteoDocXInRunCode, true},
    };
    for (const Case& c : cases) {
        style->TextStyles()->GetItem(1)->SetOptions(c.options);
        EXPECT_EQ(doc.TextStyleBelongsToFormat(1, c.asked), c.result);
    }
}

// ---------------------------------------------------------------- round trips

namespace {

struct RoundTrip : TextFixture {
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests within one process share the name, so TearDown has to empty it for the next.
    std::string dir = std::string(::testing::TempDir()) + "rv_plaintext_" + std::to_string(::getpid());
    void SetUp() override { rtl::ForceDirectories(rtl::S(dir)); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    String File(const char* name) { return rtl::S(dir + "/" + name); }
    std::string ReadFile(const String& name) {
        std::string bytes;
        // Reads at most 1 MiB, far more than these samples need. A failed read is recorded, but
        // the test goes on with whatever bytes it has.
        EXPECT_TRUE(rtl::ReadRegularFile(name, 1 << 20, bytes));
        return bytes;
    }
    void BuildSample(const TRVUnicodeString& a, const TRVUnicodeString& b) {
        doc.Clear();
        // Makes four paragraphs: a, b, an empty one and "end". The empty one checks that two line
        // ends in a row survive, and paragraph style 0 throughout matches the styles used when
        // loading back.
        doc.AddTextNLW(a + u"\r\n" + b + u"\r\n\r\nend", 0, 0, 0, false);
    }
};

}  // namespace

TEST_F(RoundTrip, CodePagesAndUnicode) {
    struct Case {
        const char* name;
        TRVCodePage cp;  // 0: UTF-16LE through SaveText with Unicode
        // Each sample may use only characters its code page can hold; others would be saved as
        // question marks and the dumps would differ. U+1F600 needs a surrogate pair in UTF-16 and
        // four bytes in UTF-8.
        TRVUnicodeString a, b;
    } cases[] = {
        {"utf16le", 0, u"\u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587", u"\U0001F600 \u00E9"},
        {"utf8", 65001, u"\u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587", u"\U0001F600 \u00E9"},
        {"windows-1251", 1251, u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", u"\u0401\u0436\u0438\u043A"},
        {"936", 936, u"\u4E2D\u6587\u6587\u672C", u"\u7B80\u4F53 abc"},
        {"932", 932, u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", u"\uFF76\uFF80\uFF76\uFF85"},
        {"windows-1252", 1252, u"caf\u00E9 \u00FC\u00DF", u"\u20AC 5 \u2014 \u00BD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildSample(c.a, c.b);
        // Taken before the document is cleared, because the round trip is judged by comparing
        // items, not bytes.
        const std::string before = Dump();
        String name = File(c.name);
        ASSERT_TRUE(doc.SaveText(name, 80, c.cp == 0, c.cp));
        doc.Clear();
        if (c.cp == 0) {
            // SaveText puts the mark in the file without being asked, and LoadTextW has to skip
            // it, or the first paragraph would begin with an extra character.
            EXPECT_EQ(ReadFile(name).substr(0, 2), "\xFF\xFE");
            ASSERT_TRUE(doc.LoadTextW(name, 0, 0, false));
        } else {
            ASSERT_TRUE(doc.LoadText(name, 0, 0, false, c.cp));
        }
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(RoundTrip, BigEndianUnicode) {
    BuildSample(u"\u0391\u03B2\u03B3", u"\u4E2D");
    const std::string before = Dump();
    TRVMemoryStream le;
    // The signature is needed here: once the bytes are swapped, the mark is what tells the reader
    // about the other byte order.
    ASSERT_TRUE(doc.SaveTextToStreamW(u"", &le, 80, false, false, false, true, true));
    std::string bytes(static_cast<const char*>(le.Memory()), static_cast<size_t>(le.Size()));
    // Exchanges the two bytes of each unit, the mark included: FF FE 91 03 becomes FE FF 03 91,
    // which is the mark and U+0391 in big-endian order.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF");
    doc.Clear();
    rtl::TBytesStream be(bytes);
    ASSERT_TRUE(doc.LoadTextFromStreamW(&be, 0, 0, false));
    EXPECT_EQ(Dump(), before);
}

TEST_F(RoundTrip, AFailedSaveLeavesTheFile) {
    // A hook that raises is no failure of the file: a program's guard reports it and answers false
    // (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    String name = File("keep.txt");
    ASSERT_TRUE(rtl::WriteFileSafely(name, "old"));
    doc.AddNL(u"a", 0, 0);
    // The return type must be spelled out, since a body that only throws would be deduced as void
    // and would not fit a handler that returns bool.
    doc.Events.OnSaveItemToFile = [](const String&, TCustomRVData*, Integer, TRVSaveFormat, bool, TRVUnicodeString&) -> bool {
        throw rtl::Exception(std::string_view("hook failed"));
    };
    EXPECT_FALSE(doc.SaveText(name, 80, true, 0));
    // The old content proves that the target is not emptied or partly overwritten when the export
    // breaks off midway.
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_FALSE(doc.SaveText(File("no/such/folder.txt"), 80, true, 0));
}
