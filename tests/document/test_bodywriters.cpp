// The body writers of the container (RTF, DOCX, Markdown) that notes and boxes call for their
// documents: text items written here, other items through their own operations.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>

#include "DocTestUtil.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVSavingData.h"

using namespace doctest;

namespace {

// A non-text item that writes a trace of the calls the writers make.
class TTraceItem : public TCustomRVItemInfo {
public:
    explicit TTraceItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -302; }
    RV_ITEM_CLASS(TTraceItem)
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        // This one property is answered by the flag and the rest go to the base class. When it is
        // true, the DOCX writer puts no run around the item and calls only the before and after
        // operations.
        if (Prop == rvbpDocXOnlyBeforeAfter) return OnlyBeforeAfter;
        return TCustomRVItemInfo::GetBoolValue(Prop);
    }
    // The trace shows what the writer passed: item number, document type as a number, and " h" for
    // a hidden parent. Item 1 in a document of type 2 under a hidden parent gives "[rtf 1 2 h]".
    void SaveRTF(rtl::TStream* Stream, TCustomRVData*, Integer ItemNo, Integer, TRVRTFSavingData*, Integer DocType,
        bool HiddenParent) override {
        Write(Stream, "[rtf " + std::to_string(ItemNo) + " " + std::to_string(DocType) + (HiddenParent ? " h" : "") + "]");
    }
    void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData*, Integer, TRVDocXSavingData*, bool) override {
        Write(Stream, "<x:before/>");
    }
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData*, Integer, TRVDocXSavingData*, bool) override {
        Write(Stream, "<x:in/>");
    }
    void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData*, Integer, TRVDocXSavingData*, bool) override {
        Write(Stream, "<x:after/>");
    }
    TRVRawByteString GetAdditionalOOXMLRunProperties(TCustomRVData*, Integer, TRVDocXSavingData*) override {
        return RunProps;
    }
    // The asterisks are there on purpose: with ShouldEncode true the writer must turn them into
    // "\*md\*", with false they must pass through unchanged.
    void AsMarkdown(TCustomRVData*, Integer, const TRVUnicodeString&, TRVMarkdownSavingData*, TRVUnicodeString& S,
        bool& ShouldEncode) override {
        S = u"*md*";
        ShouldEncode = Encode;
    }
    // Writes the bare bytes with no length or terminator, so the trace lands exactly between the
    // writer's own output.
    static void Write(rtl::TStream* Stream, const std::string& s) { Stream->WriteBuffer(s.data(), static_cast<Int64>(s.size())); }
    bool OnlyBeforeAfter = false;
    bool Encode = false;
    std::string RunProps;
};

std::string Bytes(TRVMemoryStream& m) {
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// Markdown is written as UTF-16, so two bytes make one code unit. The result is converted to UTF-8
// to compare it with plain literals.
std::string Utf16(TRVMemoryStream& m) {
    TRVUnicodeString s(static_cast<size_t>(m.Size() / 2), u'\0');
    std::memcpy(s.data(), m.Memory(), s.size() * 2);
    return rtl::ToUTF8(s);
}

// The style must be declared before the root: members are built in this order and the root takes
// the style's pointer. Destruction runs backwards, so the root goes while its style still exists.
struct Doc {
    Doc() : style(MakeStyle(3, 2)), root(style.get()) {
        // Text of style 2 is hidden: "\v" in RTF, "w:vanish" in DOCX, and left out of Markdown.
        style->TextStyles()->GetItem(2)->SetOptions(TRVTextOptions{rvteoHidden});
    }
    // ParaNo -1 continues the current paragraph, while 0 or more starts a new one with that
    // paragraph style. The returned pointer lets a test set the item's flags after it was added.
    TTraceItem* AddTrace(Integer ParaNo) {
        auto* item = new TTraceItem(&root);
        item->ParaNo = ParaNo;
        root.AddItem(u"", item);
        return item;
    }
    std::unique_ptr<TRVStyle> style;
    TRVTestRootData root;
};

}  // namespace

// Covers escaping of braces and backslash, an item inside a paragraph, and characters beyond
// ASCII. U+00E9 gets a "\'e9" fallback, U+4E2D only "?". The second paragraph has the same
// paragraph style, so "\par" is enough and the paragraph words are not repeated.
TEST(BodyWriters, RtfNoteBodyWritesItemsAndParagraphs) {
    Doc d;
    d.root.AddNLW(u"a{b}\\c", 0, 0);
    d.AddTrace(-1);
    d.root.AddNLW(u"x\u00e9\u4e2d", 0, 0);
    d.root.AddNLW(u"hid", 2, -1);
    TRVRTFSavingData sd;
    for (TRVRTFDocType t : {rvrtfdtNote, rvrtfdtSidenote, rvrtfdtTextBox}) {
        TRVMemoryStream m;
        // The 1 after the first flag is what gives "\intbl"; the calls below that pass 0 get
        // "\itap0" instead.
        ASSERT_TRUE(d.root.SaveRTFToStream(&m, false, 1, 0, nullptr, &sd, t, false, false));
        // Each paragraph gets its paragraph words (in a table cell: "\\intbl"), each run its
        // character words; the fragment has no header tables, so no font number.
        EXPECT_EQ(Bytes(m), "\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\intbl \\plain \\fs20 a\\{b\\}\\\\c[rtf 1 " +
                                std::to_string(t) +
                                "]\r\n\\par \\plain \\fs20 x\\u233 \\'e9\\u20013 ?\\plain \\b\\v\\fs20 hid");
    }
}

TEST(BodyWriters, RtfCompleteCallsWriteADocumentFragmentsDoNot) {
    Doc d;
    d.root.AddNLW(u"a", 0, 0);
    TRVRTFSavingData sd;
    for (TRVRTFDocType t : {rvrtfdtMain, rvrtfdtHeaderFooter}) {
        TRVMemoryStream complete, fragment;
        ASSERT_TRUE(d.root.SaveRTFToStream(&complete, false, 0, 0, nullptr, &sd, t, true, false));
        const std::string c = Bytes(complete);
        // A search backwards from position 0 can match only at the very start, so this is a prefix
        // test.
        EXPECT_EQ(c.rfind("{\\rtf1", 0), 0u) << c;
        EXPECT_EQ(c.substr(c.size() - 7), " a\\par}");
        // Only the second flag from the end differs from the call above. Without it there is no
        // "{\rtf1" header, no closing "\par}" and no brace.
        ASSERT_TRUE(d.root.SaveRTFToStream(&fragment, false, 0, 0, nullptr, &sd, t, false, false));
        EXPECT_EQ(Bytes(fragment), "\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20 a");
    }
}

TEST(BodyWriters, RtfHiddenParentReachesItemsAndHidesText) {
    Doc d;
    d.root.AddNLW(u"t", 0, 0);
    d.AddTrace(-1);
    // With the options empty, the accented letter loses the "\'e9" form that the note test above
    // expects.
    d.root.GetRootProperties()->RTFOptions = TRVRTFOptions{};
    d.root.AddNLW(u"\u00e9", 0, -1);
    TRVRTFSavingData sd;
    TRVMemoryStream m;
    // The last argument marks the parent as hidden: "\v" appears on runs whose own style 0 is
    // visible, and the item receives the same flag.
    ASSERT_TRUE(d.root.SaveRTFToStream(&m, false, 0, 0, nullptr, &sd, rvrtfdtNote, false, true));
    // Without duplicated Unicode the fallback is "?".
    EXPECT_EQ(Bytes(m), "\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20\\v t[rtf 1 2 h]\\plain \\fs20\\v \\u233 ");
}

// The paragraph mark of the second paragraph takes bold and colour from text style 2 but not its
// hidden option, which appears only on the run itself.
TEST(BodyWriters, DocxParagraphsRunsAndItems) {
    Doc d;
    d.root.AddNLW(u"a<b>&", 0, 0);
    TTraceItem* t = d.AddTrace(-1);
    t->RunProps = "<w:b/>";
    d.root.AddNLW(u"second", 2, 1);
    TTraceItem* only = d.AddTrace(-1);
    only->OnlyBeforeAfter = true;
    TRVDocXSavingData sd;
    TRVMemoryStream m;
    ASSERT_TRUE(d.root.SaveOOXMLDocumentToStream(&m, u"", false, false, false, false, 0, nullptr, &sd));
    const std::string out = Bytes(m);
    EXPECT_EQ(out,
        "<w:p><w:r><w:t>a&lt;b&gt;&amp;</w:t></w:r>"
        "<x:before/><w:r><w:rPr><w:b/></w:rPr><x:in/></w:r><x:after/></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/><w:color w:val=\"000080\"/></w:rPr></w:pPr>"
        "<w:r><w:rPr><w:b/><w:color w:val=\"000080\"/><w:vanish/></w:rPr><w:t>second</w:t></w:r>"
        "<x:before/><x:after/></w:p>");
    // The output has several top-level elements, so a root declaring both prefixes is put around
    // it. Parsing then catches unbalanced tags.
    pugi::xml_document xml;
    std::string wrapped = "<root xmlns:w=\"w\" xmlns:x=\"x\">" + out + "</root>";
    EXPECT_TRUE(xml.load_string(wrapped.c_str()));
}

TEST(BodyWriters, DocxHiddenDocumentAndEmptyDocument) {
    Doc d;
    TRVDocXSavingData sd;
    {
        TRVMemoryStream m;
        ASSERT_TRUE(d.root.SaveOOXMLDocumentToStream(&m, u"", false, false, false, false, 0, nullptr, &sd));
        EXPECT_EQ(Bytes(m), "<w:p/>");
    }
    d.AddTrace(0);
    d.root.AddNLW(u"b", 0, 0);
    // Item 1 was added as a paragraph start. SetBR turns that start into a line break, so "b"
    // stays in the first paragraph behind a separate "w:br" run, which carries no "w:vanish".
    d.root.GetItem(1)->SetBR(true);
    TRVMemoryStream m;
    ASSERT_TRUE(d.root.SaveOOXMLDocumentToStream(&m, u"", false, false, false, true, 0, nullptr, &sd));
    EXPECT_EQ(Bytes(m),
        "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr><x:before/><w:r><w:rPr><w:vanish/></w:rPr><x:in/></w:r>"
        "<x:after/><w:r><w:br/></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>b</w:t></w:r></w:p>");
}

TEST(BodyWriters, MarkdownEscapesTextAndJoinsParagraphs) {
    Doc d;
    d.root.AddNLW(u"a*b", 0, 0);
    TTraceItem* t = d.AddTrace(-1);
    d.root.AddNLW(u"c", 0, 0);
    d.root.AddNLW(u"hidden", 2, 0);
    // This continues the paragraph opened by the hidden text. The hidden text is dropped but its
    // paragraph start still counts, so "d" is separated from "c".
    d.root.AddNLW(u"d", 0, -1);
    d.root.AddNLW(u"e", 0, 0);
    d.root.GetItem(5)->SetBR(true);
    struct Case {
        bool single, encodeItem;
        const char* expected;
    } cases[] = {
        {false, false, "a\\*b*md*\r\n\r\nc\r\n\r\nd\\\r\ne\r\n"},
        {true, false, "a\\*b*md* c d e"},
        {true, true, "a\\*b\\*md\\* c d e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        t->Encode = c.encodeItem;
        TRVMarkdownSavingData sd;
        sd.SingleLine = c.single;
        TRVMemoryStream m;
        ASSERT_TRUE(d.root.DoSaveMarkdownToStream(&m, &sd, false));
        EXPECT_EQ(Utf16(m), c.expected);
    }
}

TEST(BodyWriters, MarkdownReferencesFollowTheTextAtTopLevelOnly) {
    Doc d;
    d.root.AddNLW(u"t", 0, 0);
    TRVMarkdownSavingData sd;
    // Added in the opposite order to the expected output, so the test fails if references are
    // simply written as they were added.
    sd.References.Add(u"[^2]:b");
    sd.References.Add(u"[^1]:a");
    {
        TRVMemoryStream m;
        ASSERT_TRUE(d.root.DoSaveMarkdownToStream(&m, &sd, false));
        EXPECT_EQ(Utf16(m), "t\r\n\r\n[^1]:a\r\n\r\n[^2]:b\r\n");
    }
    // Above level 0 the text is nested in another document, so the references are not written
    // after it.
    sd.Level = 1;
    TRVMemoryStream m;
    ASSERT_TRUE(d.root.DoSaveMarkdownToStream(&m, &sd, false));
    EXPECT_EQ(Utf16(m), "t\r\n");
}
