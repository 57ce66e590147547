// HTML list tags and list CSS of list levels and list styles, and the export text routines of
// the document container that they use (output encoding, Unicode error, hyperlink targets).
#include <gtest/gtest.h>

#include "StyleTestUtil.h"
#include "document/fmxCRVData.h"
#include "style/fmxRVHtmlSaveProps.h"
#include "style/fmxRVHtmlSave.h"
#include "rtl/Classes.h"

using namespace rtl;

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
    // In C++ -1 % 2 is -1, so a check for a remainder of exactly 1 would let this count pass. The
    // next value needs a parameter wider than 32 bits.
    EXPECT_THROW(RVCheckEvenByteCount(-1), ERodoVudaError);
    EXPECT_THROW(RVCheckEvenByteCount(0x100000001LL), ERodoVudaError);
}

TEST(ExportRoutines, EncodeOutputStringUTF8OrCodePage) {
    styletest::Init();
    const String s = u"a\u00E9\u20AC\u0416";  // a, e-acute, euro sign, Cyrillic Zhe
    EXPECT_EQ(RVEncodeOutputString(s, false, TRVCodePage(1252)), "a\xC3\xA9\xE2\x82\xAC\xD0\x96");
    // Code page 1252 holds e-acute as E9 and the euro sign as 80 but has no Zhe, which turns into
    // a question mark.
    EXPECT_EQ(RVEncodeOutputString(s, true, TRVCodePage(1252)), "a\xE9\x80?");
    // Each of the four characters gives one byte in this page, so offset 3 is Zhe. What becomes of
    // e-acute, which 1251 lacks, is left unchecked.
    EXPECT_EQ(RVEncodeOutputString(s, true, TRVCodePage(1251)).substr(3), "\xC6");

    TRVStyle style;
    style.SetDefCodePage(1251);
    // This overload takes the code page from the sheet, and only when the flag is true; with false
    // the result is UTF-8 whatever page the sheet names. The null case below needs its cast to
    // select this overload.
    EXPECT_EQ(RVEncodeOutputString(u"\u0416", true, &style), "\xC6");
    EXPECT_EQ(RVEncodeOutputString(u"\u0416", false, &style), "\xD0\x96");
    // Without a sheet the system page is used.
    EXPECT_EQ(RVEncodeOutputString(u"ab", true, static_cast<const TRVStyle*>(nullptr)), "ab");
    EXPECT_EQ(RVEncodeOutputString(u"", true, &style), "");
}

TEST(ExportRoutines, SplitTargetAndBookmark) {
    struct Case { const char16_t* In; const char16_t* Target; const char16_t* Bookmark; };
    // The split falls at the first "#" that either opens the text or has a dot somewhere before
    // it. In "a#b.c#d" the first "#" follows only "a", so the second one splits. Everything after
    // the splitting "#" is the bookmark, further "#" characters included.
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
        // The bookmark starts with a stale value to show that it is overwritten even when nothing
        // is split off.
        String target = c.In, bookmark = u"old";
        RVSplitTargetAndBookmark(target, bookmark);
        EXPECT_EQ(target, String(c.Target)) << rtl::UTF8Encode(c.In);
        EXPECT_EQ(bookmark, String(c.Bookmark)) << rtl::UTF8Encode(c.In);
    }
}

TEST(ExportRoutines, SplitOfLongTargetIsLinear) {
    String target;
    // None of these 200000 "#" characters has a dot before it, so each is a candidate that fails.
    // Searching the whole prefix again for each would cost about 200000 * 200000 = 4e10 steps;
    // remembering whether a dot was seen keeps it to one pass. The target keeps 400000 + 3
    // characters.
    for (int i = 0; i < 200000; ++i) target += u"a#";
    target += u"x.y#end";
    String bookmark;
    RVSplitTargetAndBookmark(target, bookmark);
    EXPECT_EQ(bookmark, u"end");
    EXPECT_EQ(target.size(), 400003u);
}

// ---------------------------------------------------------------- list levels

struct LevelSpec {
    // The brace lists in the case tables fill these members by position, so a new member belongs
    // at the end and needs a default.
    TRVListType Type;
    // Indents are in the units of the sheet: pixels unless a test switches it to twips.
    TRVStyleLength Left, Marker, First;
    String Text = String();      // bullet text (FormatString, or FormatStringW for Unicode bullets)
    String FontName = String();  // empty: no font object (Arial)
};

// A list style in Sheet with the given levels.
TRVListInfo* MakeList(TRVStyle& Sheet, std::initializer_list<LevelSpec> Levels) {
    // The list is held by the sheet's collection, so the returned pointer is good only while Sheet
    // exists, and callers do not delete it.
    TRVListInfo* list = Sheet.ListStyles()->Add();
    for (const LevelSpec& l : Levels) {
        TRVListLevel* lv = list->Levels()->Add();
        lv->SetListType(l.Type);
        lv->SetLeftIndent(l.Left);
        lv->SetMarkerIndent(l.Marker);
        lv->SetFirstIndent(l.First);
        // Unicode bullets keep their text in a property of their own. For the other types an empty
        // Text leaves the level's default format in place, which the U+00B7 case relies on.
        if (l.Type == rvlstUnicodeBullet)
            lv->SetFormatStringW(l.Text);
        else if (!l.Text.empty())
            lv->SetFormatString(l.Text);
        // Font() is left alone when no name is given, so that the level stays without a font
        // object; the marker class test checks for exactly that state after saving.
        if (!l.FontName.empty()) lv->Font()->SetName(l.FontName);
    }
    return list;
}

std::string StreamText(TBytesStream& S) { return S.Bytes(); }

TEST(HTMLListCSS, LevelCSSVariants) {
    styletest::Init();
    struct Case {
        const char* Name;
        LevelSpec Level;
        TRVBiDiMode BiDi;
        const char* Expected;
    };
    // A marker indent below the left indent gives "outside", with the first-line indent as
    // text-indent. Otherwise the marker is "inside" and text-indent is marker minus left: 30 - 10
    // = 20, the first-line indent of 5 playing no part. An outside margin is the left indent, but
    // at most the marker indent plus a room of 24, hence 10 + 24 = 34 in place of 100.
    // Right-to-left text moves the margin to the second CSS value, the right side.
    const Case cases[] = {
        {"decimal outside", {rvlstDecimal, 24, 0, -24}, rvbdUnspecified,
            "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;"},
        {"marker at the text: inside", {rvlstDecimal, 20, 20, 0}, rvbdUnspecified,
            "text-indent: 0px; padding: 0; margin: 0 0 0 20px; list-style-position: inside;"},
        {"marker right of the text: inside", {rvlstDecimal, 10, 30, 5}, rvbdUnspecified,
            "text-indent: 20px; padding: 0; margin: 0 0 0 10px; list-style-position: inside;"},
        {"wide room: content starts after the marker room", {rvlstDecimal, 100, 10, -90}, rvbdUnspecified,
            "text-indent: -90px; padding: 0; margin: 0 0 0 34px; list-style-position: outside;"},
        {"right to left", {rvlstDecimal, 24, 0, -24}, rvbdRightToLeft,
            "text-indent: -24px; padding: 0; margin: 0 24px 0 0; list-style-position: outside;"},
        {"unicode bullet U+2022 is a disc", {rvlstUnicodeBullet, 24, 0, -24, u"\u2022"}, rvbdUnspecified,
            "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside; "
            "list-style-type: disc;"},
        {"other bullet text is quoted with a blank", {rvlstBullet, 24, 0, -24, u"x"}, rvbdUnspecified,
            "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside; "
            "list-style-type: 'x ';"},
        {"lower alpha", {rvlstLowerAlpha, 24, 0, -24}, rvbdUnspecified,
            "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside; "
            "list-style-type: lower-alpha;"},
        {"picture: no type", {rvlstPicture, 24, 0, -24}, rvbdUnspecified,
            "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;"},
    };
    for (const Case& c : cases) {
        TRVStyle sheet;
        TRVListInfo* list = MakeList(sheet, {c.Level});
        // False asks for the full declaration text, indents included. The first level has no
        // predecessor, so its margin is the whole content start.
        EXPECT_EQ(list->Levels()->Items(0)->GetHTMLOpenCSS(&sheet, c.BiDi, false, rvhtmleUTF8), c.Expected)
            << c.Name;
    }
}

TEST(HTMLListCSS, ListStyleTypeOfEveryKind) {
    styletest::Init();
    struct Case {
        LevelSpec Level;
        const char* Expected;
    };
    // The same shapes are recognised in several forms: as Unicode characters, as a plain letter
    // "o", and as private-use codes that count only together with a symbol font, whose name is
    // matched without regard to case. The match covers the entire text, so two middle dots are
    // quoted instead of becoming a disc. Decimal and the image list types give no declaration.
    const Case cases[] = {
        {{rvlstBullet, 0, 0, 0}, "list-style-type: disc;"},  // the default text U+00B7
        {{rvlstUnicodeBullet, 0, 0, 0, u"\u25A0"}, "list-style-type: square;"},
        {{rvlstUnicodeBullet, 0, 0, 0, u"\u25E6"}, "list-style-type: circle;"},
        {{rvlstBullet, 0, 0, 0, u"o"}, "list-style-type: circle;"},
        {{rvlstBullet, 0, 0, 0, u"\uF06C", u"Wingdings"}, "list-style-type: disc;"},
        {{rvlstBullet, 0, 0, 0, u"\uF06E", u"wingdings"}, "list-style-type: square;"},
        {{rvlstBullet, 0, 0, 0, u"\uF0A1", u"Wingdings"}, "list-style-type: circle;"},
        {{rvlstBullet, 0, 0, 0, u"\uF0B7", u"Symbol"}, "list-style-type: disc;"},
        {{rvlstBullet, 0, 0, 0, u"\u00B7\u00B7"}, "list-style-type: '\xC2\xB7\xC2\xB7 ';"},
        {{rvlstDecimalLeadingZero, 0, 0, 0}, "list-style-type: decimal-leading-zero;"},
        {{rvlstUpperAlpha, 0, 0, 0}, "list-style-type: upper-alpha;"},
        {{rvlstLowerRoman, 0, 0, 0}, "list-style-type: lower-roman;"},
        {{rvlstUpperRoman, 0, 0, 0}, "list-style-type: upper-roman;"},
        {{rvlstLowerGreek, 0, 0, 0}, "list-style-type: lower-greek;"},
        {{rvlstDecimal, 0, 0, 0}, ""},
        {{rvlstImageList, 0, 0, 0}, ""},
        {{rvlstImageListCounter, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        TRVStyle sheet;
        TRVListInfo* list = MakeList(sheet, {c.Level});
        // True limits the result to list-style-type, which is why the indents in the table can all
        // be zero.
        EXPECT_EQ(list->Levels()->Items(0)->GetHTMLOpenCSS(&sheet, rvbdUnspecified, true, rvhtmleUTF8), c.Expected)
            << int(c.Level.Type) << " " << rtl::UTF8Encode(c.Level.Text);
    }
}

TEST(HTMLListCSS, BulletTextCannotEndTheStringOrTheElement) {
    styletest::Init();
    TRVStyle sheet;
    // The text tries to close the CSS string, a comment and the style element. Quotes, the
    // asterisk and angle brackets become hex escapes, each ended by a blank so that a following
    // character cannot be read as another hex digit. The second blank after \22 is the one added
    // to every quoted bullet text.
    TRVListInfo* list = MakeList(sheet, {{rvlstUnicodeBullet, 0, 0, 0, u"';}*/</style>\""}});
    EXPECT_EQ(list->Levels()->Items(0)->GetHTMLOpenCSS(&sheet, rvbdUnspecified, true, rvhtmleUTF8),
        "list-style-type: '\\27 ;}\\2A /\\3C /style\\3E \\22  ';");
}

TEST(HTMLListCSS, BulletTextInTheOutputEncoding) {
    styletest::Init();
    TRVStyle sheet;
    sheet.SetDefCodePage(1251);
    TRVListInfo* list = MakeList(sheet, {{rvlstUnicodeBullet, 0, 0, 0, u"\u0416\u0416"}});
    const TRVListLevel* lv = list->Levels()->Items(0);
    EXPECT_EQ(lv->GetHTMLOpenCSS(&sheet, rvbdUnspecified, true, rvhtmleUTF8), "list-style-type: '\xD0\x96\xD0\x96 ';");
    // For ANSI output the bytes come from the sheet's default code page, here 1251, so each Zhe
    // takes one byte instead of two.
    EXPECT_EQ(lv->GetHTMLOpenCSS(&sheet, rvbdUnspecified, true, rvhtmleANSI), "list-style-type: '\xC6\xC6 ';");
}

TEST(HTMLListCSS, MarginIsTheStepFromThePreviousLevel) {
    styletest::Init();
    TRVStyle sheet;
    TRVListInfo* list = MakeList(sheet, {{rvlstDecimal, 24, 0, -24}, {rvlstDecimal, 48, 24, -24},
                                         {rvlstDecimal, 100, 10, -90}});
    // Nested lists add up their margins in HTML, so a level states only its distance from the
    // level above: 48 - 24 = 24.
    EXPECT_EQ(list->Levels()->Items(1)->GetHTMLOpenCSS(&sheet, rvbdUnspecified, false, rvhtmleUTF8),
        "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;");
    // Content start 34 after 48: a negative step.
    EXPECT_EQ(list->Levels()->Items(2)->GetHTMLOpenCSS(&sheet, rvbdUnspecified, false, rvhtmleUTF8),
        "text-indent: -90px; padding: 0; margin: 0 0 0 -14px; list-style-position: outside;");
}

TEST(HTMLListCSS, LengthsInTwipsArePoints) {
    styletest::Init();
    TRVStyle sheet;
    sheet.SetUnits(rvstuTwips);
    // Twenty twips make a point, so the content start of 360 becomes 18pt and the first-line
    // indent of -360 becomes -18pt.
    TRVListInfo* list = MakeList(sheet, {{rvlstDecimal, 720, 0, -360}});
    // The marker room is 24 pixels = 360 twips; 720 - 0 - 360 > 0, so the content starts at 360.
    EXPECT_EQ(list->Levels()->Items(0)->GetHTMLOpenCSS(&sheet, rvbdUnspecified, false, rvhtmleUTF8),
        "text-indent: -18pt; padding: 0; margin: 0 0 0 18pt; list-style-position: outside;");
}

TEST(HTMLListCSS, ExtremeIndentsDoNotOverflow) {
    styletest::Init();
    TRVStyle sheet;
    // The smallest int is written as a subtraction because 2147483648 itself does not fit an int.
    // Marker minus left in the first level is 4294967295, beyond 32 bits, and signed overflow is
    // undefined in C++, so the arithmetic needs a wider type or limits. Only the presence of a
    // result is checked, not its numbers.
    TRVListInfo* list = MakeList(sheet, {{rvlstDecimal, -2147483647 - 1, 2147483647, 2147483647},
                                         {rvlstDecimal, 2147483647, -2147483647 - 1, -2147483647 - 1}});
    for (Integer i = 0; i < 2; ++i) {
        const TRVListLevel* lv = list->Levels()->Items(i);
        EXPECT_FALSE(lv->GetHTMLOpenCSS(&sheet, rvbdUnspecified, false, rvhtmleUTF8).empty());
        EXPECT_FALSE(lv->GetIndentCSSForTextVersion(&sheet, rvbdUnspecified).empty());
    }
}

TEST(HTMLListTags, OpenAndCloseTags) {
    styletest::Init();
    struct Case {
        const char* Name;
        LevelSpec Level;
        TRVHTMLSavingType SaveType;
        bool UseCSS;
        bool InBullets;
        const char* Expected;
    };
    // Simplified output without CSS can express a marker only through the type attribute, so kinds
    // with no matching value, such as Greek letters or a text bullet, get a bare tag. With CSS it
    // carries list-style-type alone and omits indents. Normal output uses the full declarations,
    // as a class if their text is in the list and inline if not.
    const Case cases[] = {
        {"simplified lower alpha", {rvlstLowerAlpha, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol type=\"a\">\r\n"},
        {"simplified upper alpha", {rvlstUpperAlpha, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol type=\"A\">\r\n"},
        {"simplified lower roman", {rvlstLowerRoman, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol type=\"i\">\r\n"},
        {"simplified upper roman", {rvlstUpperRoman, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol type=\"I\">\r\n"},
        {"simplified decimal", {rvlstDecimal, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol>\r\n"},
        {"simplified greek", {rvlstLowerGreek, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ol>\r\n"},
        {"simplified square bullet", {rvlstUnicodeBullet, 24, 0, -24, u"\u25AA"}, rvhtmlstSimplified, false, false,
            "<ul type=\"square\">\r\n"},
        {"simplified text bullet", {rvlstBullet, 24, 0, -24, u"-"}, rvhtmlstSimplified, false, false, "<ul>\r\n"},
        {"simplified picture", {rvlstPicture, 24, 0, -24}, rvhtmlstSimplified, false, false, "<ul>\r\n"},
        {"simplified with CSS", {rvlstLowerRoman, 24, 0, -24}, rvhtmlstSimplified, true, false,
            "<ol style=\"list-style-type: lower-roman;\">\r\n"},
        {"simplified with CSS, decimal", {rvlstDecimal, 24, 0, -24}, rvhtmlstSimplified, true, false, "<ol>\r\n"},
        {"normal, inline style", {rvlstDecimal, 24, 0, -24}, rvhtmlstNormal, true, false,
            "<ol style=\"text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;\">\r\n"},
        {"normal, shared class", {rvlstDecimal, 24, 0, -24}, rvhtmlstNormal, true, true, "<ol class=\"list1\">\r\n"},
    };
    for (const Case& c : cases) {
        TRVStyle sheet;
        TRVListInfo* list = MakeList(sheet, {c.Level});
        const TRVListLevel* lv = list->Levels()->Items(0);
        TRVHTMLListCSSList bullets;
        // This entry takes position 0, so the shared class must come out as list1; a number fixed
        // at 0 would show up.
        bullets.Add("something else;");
        // The lookup goes by exact text, so the entry has to be built with the same sheet,
        // direction and encoding that are passed to HTMLOpenTag below.
        if (c.InBullets) bullets.Add(lv->GetHTMLOpenCSS(&sheet, rvbdUnspecified, false, rvhtmleUTF8));
        TBytesStream open, close;
        lv->HTMLOpenTag(&open, c.SaveType, rvhtmlvHTML, c.UseCSS, &sheet, rvhtmleUTF8, &bullets, rvbdUnspecified);
        EXPECT_EQ(StreamText(open), c.Expected) << c.Name;
        lv->HTMLCloseTag(&close);
        // The closing tag must agree with the opening one and with the name used for CSS, and all
        // three follow HasNumbering.
        EXPECT_EQ(StreamText(close), lv->HasNumbering() ? "</ol>\r\n" : "</ul>\r\n") << c.Name;
        EXPECT_EQ(lv->GetHTMLOpenTagForCSS(), lv->HasNumbering() ? "ol" : "ul");
    }
}

TEST(HTMLListCSS, IndentForMarkersAsText) {
    styletest::Init();
    struct Case {
        TRVStyleLength Left, Marker;
        TRVBiDiMode BiDi;
        const char* Expected;
    };
    // Text-indent is marker minus left. When that is negative, padding makes up the difference and
    // the margin shrinks to the marker indent, so both still add up to the left indent: for 48 and
    // 12, 36 + 12 = 48. Right-to-left text uses the right-hand properties.
    const Case cases[] = {
        {0, 10, rvbdUnspecified, "text-indent: 10px; margin-left: 0px;"},
        {20, 20, rvbdLeftToRight, "text-indent: 0px; margin-left: 20px;"},
        {24, 0, rvbdUnspecified, "text-indent: -24px; padding-left: 24px; margin-left: 0px;"},
        {48, 12, rvbdRightToLeft, "text-indent: -36px; padding-right: 36px; margin-right: 12px;"},
    };
    for (const Case& c : cases) {
        TRVStyle sheet;
        TRVListInfo* list = MakeList(sheet, {{rvlstDecimal, c.Left, c.Marker, 0}});
        EXPECT_EQ(list->Levels()->Items(0)->GetIndentCSSForTextVersion(&sheet, c.BiDi), c.Expected)
            << c.Left << "/" << c.Marker;
    }
}

// Positions in this list serve as class numbers. A text therefore gets one entry, a repeated Add
// returns false and changes nothing, and comparison is case-sensitive.
TEST(HTMLListCSS, CSSListFindsAndAddsDistinctTexts) {
    TRVHTMLListCSSList l;
    EXPECT_EQ(l.Find("a"), -1);
    EXPECT_TRUE(l.Add("a"));
    EXPECT_TRUE(l.Add("b"));
    EXPECT_FALSE(l.Add("a"));
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Find("b"), 1);
    EXPECT_EQ(l.Find("B"), -1);
    EXPECT_EQ(l.Items(1)->Text, "b");
    l.Clear();
    EXPECT_EQ(l.Find("a"), -1);
    EXPECT_TRUE(l.Add("b"));
    // Clear restarts the numbering, so class names written before it no longer match the list.
    EXPECT_EQ(l.Find("b"), 0);
}

// ---------------------------------------------------------------- list style classes

TEST(HTMLListClasses, SharedClassNumbersAndTitleOnce) {
    styletest::Init();
    TRVStyle sheet;
    // Level 1 starts where level 0 does (a zero margin step); the second list repeats the first
    // one's level 0 and shares its class.
    MakeList(sheet, {{rvlstDecimal, 24, 0, -24}, {rvlstDecimal, 24, 0, -24}, {rvlstLowerAlpha, 48, 24, -24}});
    MakeList(sheet, {{rvlstDecimal, 24, 0, -24}});
    TRVHTMLListCSSList bullets;
    TBytesStream out;
    // Numbers run on across all lists in the sheet. The three levels of the first list take 0 to
    // 2, with margin steps of 24, 24 - 24 = 0 and 48 - 24 = 24; the second list adds no rule
    // because its text is already known.
    sheet.ListStyles()->SaveCSSToStream(&out, &bullets, {}, rvhtmleUTF8, "/* lists */");
    EXPECT_EQ(StreamText(out),
        "/* lists */\r\n"
        ".list0 {text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;}\r\n"
        ".list1 {text-indent: -24px; padding: 0; margin: 0 0 0 0px; list-style-position: outside;}\r\n"
        ".list2 {text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside; "
        "list-style-type: lower-alpha;}\r\n"
        "li.noindent { margin-left: 0; padding-left: 0; }\r\n");
    EXPECT_EQ(bullets.Count(), 3);
    // The tags refer to the classes by position.
    TBytesStream tag;
    // This level belongs to the second list, yet its tag names list0, the class written for the
    // first one. It works only with the same bullets list that SaveCSSToStream filled.
    sheet.ListStyles()->Items(1)->Levels()->Items(0)->HTMLOpenTag(&tag, rvhtmlstNormal, rvhtmlvHTML, true, &sheet,
        rvhtmleUTF8, &bullets, rvbdUnspecified);
    EXPECT_EQ(StreamText(tag), "<ol class=\"list0\">\r\n");
}

TEST(HTMLListClasses, NullStreamOnlyFillsTheList) {
    styletest::Init();
    TRVStyle sheet;
    MakeList(sheet, {{rvlstDecimal, 24, 0, -24}, {rvlstBullet, 48, 24, -24}});
    TRVHTMLListCSSList bullets;
    // Without a stream the texts are still collected, so tags can be matched to class numbers when
    // the CSS itself is not written here.
    sheet.ListStyles()->SaveCSSToStream(nullptr, &bullets, {}, rvhtmleUTF8, "/* lists */");
    ASSERT_EQ(bullets.Count(), 2);
    EXPECT_EQ(bullets.Items(0)->Text,
        "text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;");
    // A second pass with a stream finds every text known: nothing but the closing rule.
    TBytesStream out;
    // The title depends on there being a new rule to write, so it is missing here, while the
    // li.noindent rule is written regardless.
    sheet.ListStyles()->SaveCSSToStream(&out, &bullets, {}, rvhtmleUTF8, "/* lists */");
    EXPECT_EQ(StreamText(out), "li.noindent { margin-left: 0; padding-left: 0; }\r\n");
}

TEST(HTMLListClasses, MarkersAsTextGiveSpanClasses) {
    styletest::Init();
    TRVStyle sheet;
    TRVListInfo* list = MakeList(sheet, {{rvlstDecimal, 24, 0, 10}, {rvlstPicture, 24, 0, 10},
                                         {rvlstBullet, 10, 30, 0}});
    TRVListLevel* lv = list->Levels()->Items(0);
    // Only this level is given a font. The third one has none and is written with the defaults:
    // Arial, 8pt, black.
    lv->Font()->SetName(u"Times New Roman");
    lv->Font()->SetFontSize(12);
    lv->Font()->SetStyle(fmx::TFontStyles{fmx::fsBold});
    lv->Font()->SetColor(0xFFFF0000);
    TRVHTMLListCSSList bullets;
    TBytesStream out;
    // With this option the classes describe the marker's font instead of the list's indents, since
    // the marker is then ordinary text in a span.
    sheet.ListStyles()->SaveCSSToStream(&out, &bullets, TRVSaveCSSOptions{rvcssMarkersAsText}, rvhtmleUTF8, "/* L */");
    EXPECT_EQ(StreamText(out),
        "/* L */\r\n"
        "span.bullet0 {font-weight: bold; font-size: 12pt; font-family: 'Times New Roman', 'Times', serif; "
        "color: #ff0000; display: inline-block; text-indent: 0px; min-width: 34px;}\r\n"
        "span.bullet1 {font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; color: #000000;}\r\n"
        "li.noindent { margin-left: 0; padding-left: 0; }\r\n");
    // Writing CSS gave the bullet level no font object of its own.
    EXPECT_FALSE(list->Levels()->Items(2)->HasFontObject());
}

TEST(HTMLListCSS, MarkerFontDeclarations) {
    styletest::Init();
    // Size 10.5 gives 10pt while 11.5 below gives 12pt: halves round to the even number. Symbol is
    // replaced by a list of fonts with Unicode coverage. Underline and strikeout share one
    // text-decoration, because a second declaration would override the first.
    TRVFont f(u"Symbol", 10.5f, fmx::TFontStyles{fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut},
        0xFF0000FF);
    EXPECT_EQ(RVGetMarkerFontCSS(&f, true),
        u"font-weight: bold; font-style: italic; font-size: 10pt; "
        u"font-family: Symbola, 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif; "
        u"text-decoration: underline line-through; color: #0000ff;");
    TRVFont g(u"It's", 11.5f, fmx::TFontStyles{fmx::fsStrikeOut}, rvclNone);
    // False leaves out the font family and keeps the rest. The colour constant for "none" is
    // written as transparent, not as a hex value.
    EXPECT_EQ(RVGetMarkerFontCSS(&g, false), u"font-size: 12pt; text-decoration: line-through; color: transparent;");
    // The apostrophe in the font name is escaped as in bullet texts, otherwise it would end the
    // quoted name early.
    EXPECT_EQ(RVGetMarkerFontCSS(&g, true),
        u"font-size: 12pt; font-family: 'It\\27 s'; text-decoration: line-through; color: transparent;");
}

}  // namespace
