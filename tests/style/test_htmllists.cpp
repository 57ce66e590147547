// HTML list tags and list CSS of list levels and list styles, and the export text routines of
// the document container that they use (output encoding, Unicode error, hyperlink targets).
#include <gtest/gtest.h>

#include "StyleTestUtil.h"
#include "document/fmxCRVData.h"
#include "export/fmxRVHtmlSaveProps.h"
#include "rtl/Classes.h"

namespace {

// ---------------------------------------------------------------- export unit routines

TEST(ExportRoutines, UnicodeErrorAndEvenByteCount) {
    try {
        RVRaiseUnicodeError();
        FAIL() << "no exception";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Can't perform Unicode operation");
    }
    EXPECT_NO_THROW(RVCheckEvenByteCount(0));
    EXPECT_NO_THROW(RVCheckEvenByteCount(4));
    EXPECT_THROW(RVCheckEvenByteCount(3), ERodoVudaError);
    EXPECT_THROW(RVCheckEvenByteCount(-1), ERodoVudaError);
    EXPECT_THROW(RVCheckEvenByteCount(0x100000001LL), ERodoVudaError);
}

TEST(ExportRoutines, EncodeOutputStringUTF8OrCodePage) {
    styletest::Init();
    const String s = u"a\u00E9\u20AC\u0416";  // a, e-acute, euro sign, Cyrillic Zhe
    EXPECT_EQ(RVEncodeOutputString(s, false, TRVCodePage(1252)), "a\xC3\xA9\xE2\x82\xAC\xD0\x96");
    EXPECT_EQ(RVEncodeOutputString(s, true, TRVCodePage(1252)), "a\xE9\x80?");
    EXPECT_EQ(RVEncodeOutputString(s, true, TRVCodePage(1251)).substr(3), "\xC6");

    TRVStyle style;
    style.SetDefCodePage(1251);
    EXPECT_EQ(RVEncodeOutputString(u"\u0416", true, &style), "\xC6");
    EXPECT_EQ(RVEncodeOutputString(u"\u0416", false, &style), "\xD0\x96");
    // Without a sheet the system page is used.
    EXPECT_EQ(RVEncodeOutputString(u"ab", true, static_cast<const TRVStyle*>(nullptr)), "ab");
    EXPECT_EQ(RVEncodeOutputString(u"", true, &style), "");
}

TEST(ExportRoutines, SplitTargetAndBookmark) {
    struct Case { const char16_t* In; const char16_t* Target; const char16_t* Bookmark; };
    const Case cases[] = {
        {u"#top", u"", u"top"},
        {u"#", u"", u""},
        {u"#a#b", u"", u"a#b"},
        {u"page#part", u"page#part", u""},          // no dot before the "#": no split
        {u"doc.htm#one#two", u"doc.htm", u"one#two"},
        {u"a#b.c#d", u"a#b.c", u"d"},                // the first part without a dot stays
        {u"http://x.org/p#s", u"http://x.org/p", u"s"},
        {u"x.y#", u"x.y", u""},
        {u"plain.txt", u"plain.txt", u""},
        {u"", u"", u""},
        {u"a.b#c.d#e", u"a.b", u"c.d#e"},
        {u"a#.#b", u"a#.", u"b"},
    };
    for (const Case& c : cases) {
        String target = c.In, bookmark = u"old";
        RVSplitTargetAndBookmark(target, bookmark);
        EXPECT_EQ(target, String(c.Target)) << rtl::UTF8Encode(c.In);
        EXPECT_EQ(bookmark, String(c.Bookmark)) << rtl::UTF8Encode(c.In);
    }
}

TEST(ExportRoutines, SplitOfLongTargetIsLinear) {
    String target;
    for (int i = 0; i < 200000; ++i) target += u"a#";
    target += u"x.y#end";
    String bookmark;
    RVSplitTargetAndBookmark(target, bookmark);
    EXPECT_EQ(bookmark, u"end");
    EXPECT_EQ(target.size(), 400003u);
}

}  // namespace
