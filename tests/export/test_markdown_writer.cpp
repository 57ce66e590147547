// The document's Markdown writer: small documents and the Markdown text they give (paragraphs,
// headings, lists, quotes, emphasis, links, line breaks, wrapping, hidden text), selections,
// code pages and the file save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVMarkdownFuncs.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "document/fmxRVHtmlReadProps.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace {

// The values are indexes into the text styles that SetUp adds, so their order and number must
// match it: seven names here, and SetUp adds styles until there are 7. A new name needs a higher
// count there.
enum : Integer { tsNormalMarkdownWriter, tsBoldMarkdownWriter, tsItalicMarkdownWriter, tsBoldItalicMarkdownWriter, tsHidden, tsLinkMarkdownWriter, tsBoldLinkMarkdownWriter };
enum : Integer { psNormalMarkdownWriter, psH1MarkdownWriter, psH2MarkdownWriter, psH3, psQuote };

using TSelData = rvtest::TRVTestSelectionData;

// Each test gets a fresh style and an empty document. The helpers append items in call order, so a
// test can name an item by its index, and Save can be called again after a property change to
// compare two forms of the same document.
class MarkdownWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to run before Item is used, because that helper creates list markers.
        fmxRVMarkerInitialization();
        style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 7) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 5) style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return style->TextStyles()->GetItem(i); };
        ts(tsBoldMarkdownWriter)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsItalicMarkdownWriter)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
        ts(tsBoldItalicMarkdownWriter)->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
        ts(tsHidden)->SetOptions(TRVTextOptions{rvteoHidden});
        ts(tsLinkMarkdownWriter)->SetJump(true);
        ts(tsBoldLinkMarkdownWriter)->SetJump(true);
        ts(tsBoldLinkMarkdownWriter)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        style->ParaStyles()->GetItem(psH1MarkdownWriter)->SetOutlineLevel(1);
        style->ParaStyles()->GetItem(psH2MarkdownWriter)->SetOutlineLevel(2);
        style->ParaStyles()->GetItem(psH3)->SetOutlineLevel(3);
        // List 0: bullets on two levels and a numbered third; list 1: numbered from 5.
        TRVListInfo* l0 = style->ListStyles()->Add();
        l0->Levels()->Add()->SetListType(rvlstBullet);
        l0->Levels()->Add()->SetListType(rvlstBullet);
        l0->Levels()->Add()->SetListType(rvlstDecimal);
        TRVListInfo* l1 = style->ListStyles()->Add();
        l1->Levels()->Add()->SetListType(rvlstDecimal);
        // Items of this list are expected to begin with "5.".
        l1->Levels()->Items(0)->SetStartFrom(5);
        doc = std::make_unique<TSelData>(style.get());
    }
    // A paragraph number of 0 or more starts a new paragraph; More passes -1 instead, which
    // continues the current one.
    void Para(const char* s, Integer styleNo = tsNormalMarkdownWriter, Integer paraNo = psNormalMarkdownWriter) {
        doc->AddNLW(rtl::S(s), styleNo, paraNo, TRVTag(), false);
    }
    // The tag is the link target when styleNo is one of the two styles with the jump flag set.
    void More(const char* s, Integer styleNo = tsNormalMarkdownWriter, const char* tag = "") {
        doc->AddNLW(rtl::S(s), styleNo, -1, rtl::S(tag), false);
    }
    // The text is first added as the start of a paragraph and then turned into a line break inside
    // the previous one. It has the normal paragraph style, so a test that breaks a line in another
    // style must set ParaNo itself.
    void Break(const char* s, Integer styleNo = tsNormalMarkdownWriter) {
        doc->AddNLW(rtl::S(s), styleNo, psNormalMarkdownWriter, TRVTag(), false);
        doc->GetItem(doc->ItemCount() - 1)->SetBR(true);
    }
    void Item(Integer listNo, Integer level, const char* s, Integer paraNo = psNormalMarkdownWriter, bool reset = false,
        Integer startFrom = 0) {
        // RVCreateMarkerItem takes the start number before the reset flag, the reverse of this
        // helper's own parameters.
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, level, startFrom, reset);
        m->ParaNo = paraNo;
        // The marker, not the text, starts the paragraph: it carries paraNo, and the text follows
        // with More. DoOnAddSpecialItem takes an item index, so it can be called only once the
        // marker is in the document.
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    TRVMarkdownProperties* Props() { return doc->GetRootProperties()->MarkdownProperties(); }
    // The whole document (or the selection) through SaveMarkdownToStream as UTF-8.
    std::string Save(bool selection = false, TRVCodePage cp = 65001) {
        TRVMemoryStream m;
        // A failed save is reported but does not stop the test, and whatever was written is still
        // returned. The length is taken from the stream, so zero bytes in UTF-16 output are kept.
        EXPECT_TRUE(doc->SaveMarkdownToStream(&m, u"", cp, selection));
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }

    // Declared before doc so that it is destroyed after it: doc is built on the raw pointer to
    // this style.
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TSelData> doc;
};

}  // namespace

TEST_F(MarkdownWriter, ParagraphsAndEscaping) {
    Para("one *two*");
    Para("3. not a list");
    Para("");
    Para("# not a heading");
    // The digit 3 is written by its character code, 51, because "3." at a line start would begin a
    // list. The empty paragraph needs "&nbsp;", since blank lines alone only separate paragraphs
    // and it would vanish.
    EXPECT_EQ(Save(), "one \\*two\\*\r\n\r\n&#51;. not a list\r\n\r\n&nbsp;\r\n\r\n\\# not a heading\r\n");
}

TEST_F(MarkdownWriter, EmptyDocumentWritesNothing) { EXPECT_EQ(Save(), ""); }

TEST_F(MarkdownWriter, Headings) {
    Para("Title", tsNormalMarkdownWriter, psH1MarkdownWriter);
    Para("Sub", tsNormalMarkdownWriter, psH2MarkdownWriter);
    Para("Third", tsBoldMarkdownWriter, psH3);  // heading text gets no emphasis
    Para("text");
    // Levels 1 and 2 are underlined to the length of the text, 5 signs for "Title" and 3 for
    // "Sub". Markdown has no underlined form for level 3, so that one takes number signs.
    EXPECT_EQ(Save(), "Title\r\n=====\r\n\r\nSub\r\n---\r\n\r\n### Third ###\r\n\r\ntext\r\n");
    Props()->SetSaveOptions(TRVMarkdownSaveOptions{});
    EXPECT_EQ(Save(), "# Title #\r\n\r\n## Sub ##\r\n\r\n### Third ###\r\n\r\ntext\r\n");
    // The compact form shortens each underline to one sign and drops the closing number signs,
    // which Markdown does not require.
    Props()->SetSaveOptions(TRVMarkdownSaveOptions{rvmdsoCompact, rvmdsoUseSetextHeadings});
    EXPECT_EQ(Save(), "Title\r\n=\r\n\r\nSub\r\n-\r\n\r\n### Third\r\n\r\ntext\r\n");
}

TEST_F(MarkdownWriter, HardLineBreaks) {
    Para("a");
    Break("b");
    Para("H", tsNormalMarkdownWriter, psH3);
    Break("I");
    doc->GetItem(3)->ParaNo = psH3;
    // In plain text a break is a backslash at the line end. A heading with number signs cannot
    // span lines, so each of its lines becomes a heading of its own.
    EXPECT_EQ(Save(), "a\\\r\nb\r\n\r\n### H ###\r\n### I ###\r\n");
}

TEST_F(MarkdownWriter, Emphasis) {
    Para("plain ");
    More("bold", tsBoldMarkdownWriter);
    More(" and ");
    More("both", tsBoldItalicMarkdownWriter);
    More(".");
    EXPECT_EQ(Save(), "plain **bold** and ***both***.\r\n");
}

TEST_F(MarkdownWriter, ListsSeparatedAndNumbered) {
    Para("intro");
    Item(0, 0, "a");
    Item(0, 0, "b");
    Item(0, 1, "b1");
    Item(0, 0, "c");
    Para("after");
    // The nested item is indented by 2, the width of "* ", which puts it inside item b.
    EXPECT_EQ(Save(), "intro\r\n\r\n* a\r\n* b\r\n\r\n  * b1\r\n\r\n* c\r\n\r\nafter\r\n");
}

TEST_F(MarkdownWriter, NumberedListAndADifferentListAfterIt) {
    Item(1, 0, "five", psNormalMarkdownWriter, true, 5);
    Item(1, 0, "six");
    Item(0, 0, "bullet");
    // The second item repeats "5." instead of counting on, as Markdown readers number a list from
    // its first item. The bullet list right after another list takes "-", where the lists in the
    // other tests begin with "*".
    EXPECT_EQ(Save(), "5. five\r\n5. six\r\n\r\n- bullet\r\n");
}

TEST_F(MarkdownWriter, ListStartingAtALevelBelowItsTopGetsPlaceholders) {
    Item(0, 2, "deep");
    // The two missing parent levels are filled with empty items. Without them "1. deep" would
    // stand four blanks in with no list around it, which Markdown reads as code.
    EXPECT_EQ(Save(), "* &nbsp;\r\n\r\n  * &nbsp;\r\n    1. deep\r\n");
}

TEST_F(MarkdownWriter, EmptyListItem) {
    Item(0, 0, "");
    EXPECT_EQ(Save(), "* &nbsp;\r\n");
}

TEST_F(MarkdownWriter, WrappingAndListContinuation) {
    Props()->SetLineWidth(20);
    Item(0, 0, "alpha beta gamma delta epsilon");
    Para("one two three four five six");
    // "* alpha beta gamma" has 18 characters, and " delta" would make 24, over the width of 20.
    // The marker counts towards the width, and the next line is indented by 2 to stay in the item.
    EXPECT_EQ(Save(), "* alpha beta gamma\r\n  delta epsilon\r\n\r\none two three four\r\nfive six\r\n");
    Props()->SetSaveOptions(TRVMarkdownSaveOptions{rvmdsoCompact});
    // Compact output leaves out the indent; Markdown still takes the line as part of the item,
    // because no blank line comes between.
    EXPECT_EQ(Save(), "* alpha beta gamma\r\ndelta epsilon\r\n\r\none two three four\r\nfive six\r\n");
}

TEST_F(MarkdownWriter, HyperlinksSpanItems) {
    Para("see ");
    More("the ", tsLinkMarkdownWriter, "http://x.org/a b");
    More("site", tsBoldLinkMarkdownWriter, "http://x.org/a b");
    More(" now");
    // Neighbouring items with the same target share one link, with the bold marks inside its text.
    // The blank in the target becomes %20.
    EXPECT_EQ(Save(), "see [the **site**](<http://x.org/a%20b>) now\r\n");
}

TEST_F(MarkdownWriter, HyperlinkWithTitleAndAnEventTarget) {
    // Target and Extras are passed by reference, so the handler decides both. The target is still
    // escaped afterwards, and Extras comes out as the quoted title.
    doc->Events.OnWriteHyperlink = [](Integer, TCustomRVData*, Integer, TRVSaveFormat Format, TRVUnicodeString& Target,
                                       TRVUnicodeString& Extras) {
        EXPECT_EQ(Format, rvsfMarkdown);
        Target = u"a_b";
        Extras = u"Two words";
    };
    Para("x", tsLinkMarkdownWriter);
    EXPECT_EQ(Save(), "[x](<a\\_b> \"Two words\")\r\n");
}

TEST_F(MarkdownWriter, HiddenText) {
    Para("shown");
    More("hidden", tsHidden);
    Para("gone", tsHidden);
    Para("first hidden", tsHidden);
    More(" visible");
    Props()->SetSaveHiddenText(false);
    // The wholly hidden paragraph leaves no trace, not even a separator. In the last one the
    // hidden item opens the paragraph, so " visible" must still start a new one, and its leading
    // blank becomes "&nbsp;" to survive at the line start.
    EXPECT_EQ(Save(), "shown\r\n\r\n&nbsp;visible\r\n");
    Props()->SetSaveHiddenText(true);
    EXPECT_EQ(Save(), "shownhidden\r\n\r\ngone\r\n\r\nfirst hidden visible\r\n");
}

TEST_F(MarkdownWriter, ItemsWriteThemselvesAndEventsReplaceThem) {
    Para("a");
    // Returning true puts Text into the output as it is, without escaping; returning false leaves
    // the item to the writer. So "*raw*" keeps its asterisks while "*c*" gets backslashes.
    doc->Events.OnSaveItemToFile = [](const String&, TCustomRVData* D, Integer ItemNo, TRVSaveFormat Format, bool,
                                       TRVUnicodeString& Text) {
        EXPECT_EQ(Format, rvsfMarkdown);
        if (D->GetItemTextW(ItemNo) != u"b") return false;
        Text = u"*raw*";
        return true;
    };
    More("b");
    More("*c*");
    EXPECT_EQ(Save(), "a*raw*\\*c\\*\r\n");
}

TEST_F(MarkdownWriter, SelectionOnly) {
    Para("Hello world");
    Para("second para");
    Para("third");
    // S and E are item numbers, SO and EO are positions counted from 1 that stand before a
    // character. Position 7 in "Hello world" is before the w, and ending at 7 in "second para"
    // takes its first six characters.
    doc->S = 0, doc->SO = 7, doc->E = 1, doc->EO = 7;
    EXPECT_EQ(Save(true), "world\r\n\r\nsecond\r\n");
    doc->S = 1, doc->SO = 3, doc->E = 1, doc->EO = 3;  // a caret
    EXPECT_EQ(Save(true), "");
    doc->S = -1, doc->E = -1;  // nothing selected
    EXPECT_EQ(Save(true), "");
}

TEST_F(MarkdownWriter, CodePages) {
    Para("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");  // e-acute, euro, a CJK character
    EXPECT_EQ(Save(false, 65001), "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\r\n");
    // In code page 1252 the first two characters have single bytes, E9 and 80; the third has none
    // and becomes a question mark.
    EXPECT_EQ(Save(false, 1252), "\xE9\x80?\r\n");
    const std::string u16 = Save(false, 1200);
    // The length is given because the text holds zero bytes, which would otherwise end it early:
    // three characters and the line end make 5 units, or 10 bytes.
    EXPECT_EQ(u16, std::string("\xE9\x00\xAC\x20\x2D\x4E\r\x00\n\x00", 10));  // UTF-16LE, no byte-order mark
}

// The UTF-8 save converts the writer's pieces as they come, eight units at a time: it must equal
// the UTF-16 save converted as a whole (a lone surrogate as U+FFFD), for text that changes
// script every few units, at every alignment, and across the converter's blocks.
TEST_F(MarkdownWriter, UTF8SaveEqualsTheUTF16SaveConverted) {
    // The pieces cover UTF-8 lengths of one to four bytes and both lone surrogate halves. A high
    // half followed by a low one forms a valid pair, so that case arises too.
    const TRVUnicodeString pieces[] = {u"a", u"\u00E9", u"\u4E2D", u"\U0001F600", TRVUnicodeString(1, Char(0xD800)),
        TRVUnicodeString(1, Char(0xDC00)), u" ", u"\u0416x"};
    // Shifts 0 to 8 put the mixed text at each offset within a group of eight units, and once
    // after a full group.
    for (size_t shift = 0; shift < 9; ++shift) {
        doc = std::make_unique<TSelData>(style.get());
        TRVUnicodeString s(shift, u'x');
        uint32_t r = 12345u + static_cast<uint32_t>(shift);
        while (s.size() < 40000) {
            // A simple generator with a fixed start gives the same text on each run; the unsigned
            // product wraps by definition. The upper bits choose the piece because the low bits of
            // such a generator repeat after a few steps.
            r = r * 1103515245u + 12345u;
            s += pieces[(r >> 16) % 8];
        }
        doc->AddNLW(s, tsNormalMarkdownWriter, psNormalMarkdownWriter, TRVTag(), false);
        // A second, short paragraph with emphasis marks makes the writer hand over several pieces.
        // The cut may fall inside a surrogate pair and leave half of it.
        doc->AddNLW(s.substr(0, 100 + shift), tsBoldMarkdownWriter, psNormalMarkdownWriter, TRVTag(), false);
        const std::string bytes16 = Save(false, 1200);
        TRVUnicodeString u16(bytes16.size() / 2, u'\0');
        // The bytes are copied straight into 16-bit units, which takes the machine to be
        // little-endian like the output.
        std::memcpy(u16.data(), bytes16.data(), u16.size() * 2);
        EXPECT_EQ(Save(false, 65001), rtl::UTF8Encode(u16)) << "shift " << shift;
    }
}

TEST_F(MarkdownWriter, FootnoteDefinitionsFollowSorted) {
    Para("text");
    // The saving data is made by hand so that note definitions can be put in before the save. No
    // code page is passed on this path, and the result is read as UTF-16.
    TRVMarkdownSavingData sd(Props());
    sd.References.Add(u"[^2]:b");
    sd.References.Add(u"[^10]:a");
    TRVMemoryStream m;
    ASSERT_TRUE(doc->DoSaveMarkdownToStream(&m, &sd, false));
    TRVUnicodeString s(static_cast<size_t>(m.Size() / 2), u'\0');
    std::memcpy(s.data(), m.Memory(), s.size() * 2);
    EXPECT_EQ(rtl::ToUTF8(s), "text\r\n\r\n[^10]:a\r\n\r\n[^2]:b\r\n");  // as text, not by number
}

TEST_F(MarkdownWriter, FileSaveReplacesOnlyWhenComplete) {
    // mkdtemp writes the final name into this array, so it must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/rvmdXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/doc.md";
    Para("saved");
    ASSERT_TRUE(doc->SaveMarkdown(rtl::S(file.c_str()), false, 65001));
    std::ifstream in(file, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "saved\r\n");
    EXPECT_FALSE(doc->SaveMarkdown(rtl::S((dir + "/missing/doc.md").c_str()), false, 65001));
    std::remove(file.c_str());
    rmdir(dir.c_str());
}

namespace {

// The names of the files in Dir other than Except.
std::vector<std::string> FilesIn(const std::string& Dir, const std::string& Except) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* d = opendir(Dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != Except) names.push_back(n);
        }
        closedir(d);
    }
    // readdir returns names in no set order, and callers compare the list as a whole.
    std::sort(names.begin(), names.end());
    return names;
}

// Handles one level only: rmdir removes the folder only if nothing is left in it.
void RemoveFolder(const std::string& Dir) {
    for (const std::string& n : FilesIn(Dir, "")) std::remove((Dir + "/" + n).c_str());
    rmdir(Dir.c_str());
}

}  // namespace

TEST_F(MarkdownWriter, ImageListImagesAreWrittenOncePerSave) {
    char tmpl[] = "/tmp/rvmdimgXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    fmxRVItemBreaksInitialization();
    fmx::TCustomImageList list;
    for (int i = 0; i < 2; ++i) list.Add(fmx::TBitmap(16, 16));
    Props()->SetSaveOptions(TRVMarkdownSaveOptions{});  // files, not inline data
    Props()->SetImagesPrefix(u"img");
    // Three bullets show image 0 and one shows image 1, so four pictures should need just two
    // files.
    for (int i = 0; i < 3; ++i) {
        Para("a ");
        doc->AddBulletEx(u"", 0, &list, -1);
    }
    Para("b ");
    doc->AddBulletEx(u"", 1, &list, -1);
    ASSERT_TRUE(doc->SaveMarkdown(rtl::S((dir + "/doc.md").c_str()), false, 65001));
    EXPECT_EQ(FilesIn(dir, "doc.md"), (std::vector<std::string>{"img1.jpg", "img2.jpg"}));
    std::ifstream in(dir + "/doc.md", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(),
        "a ![Image](<img1.jpg>)\r\n\r\na ![Image](<img1.jpg>)\r\n\r\na ![Image](<img1.jpg>)\r\n\r\n"
        "b ![Image](<img2.jpg>)\r\n");
    // A second save starts a new list of shared images and replaces nothing without the option.
    ASSERT_TRUE(doc->SaveMarkdown(rtl::S((dir + "/doc.md").c_str()), false, 65001));
    // img1.jpg and img2.jpg stay and two new files join them. doc.md is left out of the count, as
    // it is written again under its own name.
    EXPECT_EQ(FilesIn(dir, "doc.md").size(), 4u);
    RemoveFolder(dir);
}

TEST_F(MarkdownWriter, PictureFilesStayInsideTheChosenFolder) {
    char tmpl[] = "/tmp/rvmdimgXXXXXX";
    const std::string parent = mkdtemp(tmpl);
    // The document goes two folders deep so that "../../x" leads to parent, a folder of this test
    // where a stray picture could be seen.
    const std::string dir = parent + "/a/b";
    ASSERT_EQ(mkdir((parent + "/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    fmxRVItemBreaksInitialization();
    fmx::TCustomImageList list;
    list.Add(fmx::TBitmap(16, 16));
    Props()->SetSaveOptions(TRVMarkdownSaveOptions{});
    Props()->SetImagesPrefix(u"../../x");
    Para("a ");
    doc->AddBulletEx(u"", 0, &list, -1);
    // The picture cannot be written where the prefix points: the save fails and writes nothing.
    EXPECT_FALSE(doc->SaveMarkdown(rtl::S((dir + "/doc.md").c_str()), false, 65001));
    EXPECT_EQ(FilesIn(parent, "a"), std::vector<std::string>{});
    // Nothing is excluded here, so a partly written doc.md would fail the test as well.
    EXPECT_EQ(FilesIn(dir, ""), std::vector<std::string>{});
    // Innermost first, since rmdir refuses a folder that still holds something.
    rmdir(dir.c_str());
    rmdir((parent + "/a").c_str());
    rmdir(parent.c_str());
}

namespace {

// The lines of the paragraph rest CurS as the writer wrapped them before lines were taken from
// an offset: each line removed from the front of the rest, whose start is then protected.
std::vector<TRVUnicodeString> LinesByErasing(TRVUnicodeString CurS, Integer LineWidth, Integer Indent) {
    std::vector<TRVUnicodeString> lines;
    do {
        const Integer len = static_cast<Integer>(CurS.size());
        // The last line is a rest that fits, or a single blank. An empty rest also gives one line,
        // either here or through the case without a blank below.
        if (LineWidth - Indent >= len || (len == 1 && RVIsMarkdownBlank(CurS[0]))) {
            lines.push_back(CurS);
            break;
        }
        // The position of the blank to break at, counted from 1; 0 means none found yet.
        Integer b = 0;
        // The blank may stand one past the width, because it is dropped. With width 5 and indent
        // 0, "alpha beta" has e = 6, the blank is at 6, and the line is "alpha". The search runs
        // backwards for the longest line and stops at 2, so that it does not produce an empty one.
        const Integer e = 1 + LineWidth - Indent;
        if (e >= 2)
            for (Integer p = std::min(e, len); p >= 2 && b == 0; --p)
                if (RVIsMarkdownBlank(CurS[static_cast<size_t>(p - 1)])) b = p;
        // A word longer than the width is not cut: the line runs over to the next blank after it.
        // If the indent exceeds the width, e can be negative, and max keeps the index from going
        // below 1.
        if (b == 0)
            for (Integer p = std::max(1, e + 1); p <= len && b == 0; ++p)
                if (RVIsMarkdownBlank(CurS[static_cast<size_t>(p - 1)])) b = p;
        if (b == 0) {
            lines.push_back(CurS);
            break;
        }
        lines.push_back(CurS.substr(0, static_cast<size_t>(b - 1)));
        // Removes the line and its blank: b - 1 characters were kept, b are erased. If that
        // empties the rest, the loop ends without adding an empty line.
        CurS.erase(0, static_cast<size_t>(b));
        // Has to follow the erase, because only now is it known which character begins the next
        // line. Protecting it may lengthen the rest, and the next round measures the longer text.
        TRVMarkdownSavingData::EncodeLineStart(CurS);
    } while (!CurS.empty());
    return lines;
}

}  // namespace

// Random rests of blanks, words and characters that need protecting at a line start, wrapped
// at random widths: lines taken from an offset are the lines of the erasing form.
TEST(MarkdownWrapping, LinesFromAnOffsetEqualTheErasingForm) {
    // The standard fixes the output of mt19937 for a given seed, so a failing round can be
    // repeated anywhere.
    std::mt19937 rng(12345);
    const char16_t alphabet[] = u"ab  1#-=\t~+x";
    TRVMarkdownSavingData sd;
    for (int round = 0; round < 3000; ++round) {
        TRVUnicodeString text;
        const int n = static_cast<int>(rng() % 60);
        // Subtracting 1 leaves out the terminating zero, so one of 12 characters is chosen. The
        // blank is listed twice to make breaks more frequent.
        for (int i = 0; i < n; ++i) text += alphabet[rng() % (sizeof(alphabet) / 2 - 1)];
        // Widths are 1 to 12 and indents 0 to 3, so rounds where the indent is larger than the
        // width are included.
        sd.LineWidth = 1 + static_cast<Integer>(rng() % 12);
        const Integer indent = static_cast<Integer>(rng() % 4);
        std::vector<TRVUnicodeString> lines;
        size_t start = 0;
        // The text is not changed between lines: start moves through it, and head carries the
        // protected beginning of the next line. Both must be used up before the loop ends, or that
        // beginning would be lost.
        TRVUnicodeString head;
        do {
            TRVUnicodeString line;
            sd.ExtractFirstLine(text, start, head, line, indent, 0, false);
            lines.push_back(line);
        } while (!head.empty() || start < text.size());
        ASSERT_EQ(lines, LinesByErasing(text, sd.LineWidth, indent))
            << "text \"" << rtl::ToUTF8(text) << "\" width " << sd.LineWidth << " indent " << indent;
    }
}

TEST(MarkdownProperties, DefaultsStoringAndAssign) {
    TRVMarkdownProperties plain(false), inl(true);
    EXPECT_EQ(inl.SaveOptions(),
        (TRVMarkdownSaveOptions{rvmdsoUseSetextHeadings, rvmdsoUseItemImageFileNames, rvmdsoInlineImages}));
    EXPECT_FALSE(inl.IsSaveOptionsStored());
    // The same set of options is the default for one object and not for the other: whether it is
    // stored depends on the flag given to the constructor.
    plain.SetSaveOptions(inl.SaveOptions());
    EXPECT_TRUE(plain.IsSaveOptionsStored());
    EXPECT_EQ(plain.LineWidth(), 80);
    EXPECT_TRUE(plain.SaveHiddenText());
    EXPECT_EQ(plain.Extensions(), (TRVMarkdownExtensions{rvmdeTables, rvmdeFootnotes}));
    EXPECT_EQ(plain.NotesSavedAsFootnotes(), (TRVNoteTypes{rvntFootnote, rvntEndnote, rvntSidenote}));
    EXPECT_EQ(plain.TableSyntax(), rvmdtsStandard);
    // ImagesPrefix is stored only when it is not "img" (an empty one is stored).
    const rtl::TPropInfo* prefix = rtl::FindPropInfo(plain.PublishedProperties(), u"ImagesPrefix");
    // An assertion that ends the test, because the pointer and its function are used right after.
    ASSERT_TRUE(prefix && prefix->IsStored);
    EXPECT_FALSE(prefix->IsStored(&plain));
    plain.SetImagesPrefix(u"");
    EXPECT_TRUE(prefix->IsStored(&plain));
    // Assign copies the item look (all seven values) and PreferInlineImages.
    TRVMarkdownProperties src(true);
    TRVMarkdownDefaultItemProperties* d = src.DefaultItemProperties();
    // The numbers differ from each other, so a value copied into the wrong property would show.
    d->SetBreakColor(1);
    d->SetImageVAlign(rvvaMiddle);
    d->SetListMarkerIndentPix(2);
    d->SetListLeftIndentPix(3);
    d->SetBlockQuoteBackColor(4);
    d->SetCodeBlockBackColor(5);
    d->SetTableCellWidthPix(6);
    src.SetLineWidth(40);
    src.SetTableSyntax(rvmdtsAtlassian);
    plain.Assign(&src);
    const TRVMarkdownDefaultItemProperties* c = plain.DefaultItemProperties();
    EXPECT_EQ(c->BreakColor(), 1u);
    EXPECT_EQ(c->ImageVAlign(), rvvaMiddle);
    EXPECT_EQ(c->ListMarkerIndentPix(), 2);
    EXPECT_EQ(c->ListLeftIndentPix(), 3);
    EXPECT_EQ(c->BlockQuoteBackColor(), 4u);
    EXPECT_EQ(c->CodeBlockBackColor(), 5u);
    EXPECT_EQ(c->TableCellWidthPix(), 6);
    EXPECT_EQ(plain.LineWidth(), 40);
    EXPECT_EQ(plain.TableSyntax(), rvmdtsAtlassian);
    EXPECT_TRUE(plain.PreferInlineImages());
    // Before Assign these options counted as stored. Now PreferInlineImages is copied too, so they
    // equal the default again.
    EXPECT_FALSE(plain.IsSaveOptionsStored());
}

TEST(MarkdownProperties, SavingDataTakesTheSettings) {
    TRVMarkdownProperties p(false);
    // The settings changed here get values other than their defaults, so a field that was not
    // taken over would show. The save options stay as they are and are compared with the property
    // itself.
    p.SetLineWidth(33);
    p.SetImagesPrefix(u"pic");
    p.SetSaveHiddenText(false);
    p.SetNotesSavedAsFootnotes(TRVNoteTypes{rvntTextBox});
    p.SetExtensions(TRVMarkdownExtensions{rvmdeTables});
    p.SetTableSyntax(rvmdtsAtlassian);
    TRVMarkdownSavingData sd(&p);
    EXPECT_EQ(sd.LineWidth, 33);
    EXPECT_EQ(sd.imgSavePrefix, u"pic");
    EXPECT_FALSE(sd.SaveHiddenText);
    EXPECT_EQ(sd.NotesAsReferences, TRVNoteTypes{rvntTextBox});
    EXPECT_EQ(sd.Extensions, TRVMarkdownExtensions{rvmdeTables});
    EXPECT_EQ(sd.TableSyntax, rvmdtsAtlassian);
    EXPECT_EQ(sd.Options, p.SaveOptions());
    // The two counters do not come from the properties: notes start at 1, pictures at 0.
    EXPECT_EQ(sd.NoteIndex, 1);
    EXPECT_EQ(sd.imgSaveNo, 0);
}
