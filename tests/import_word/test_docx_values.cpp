// The OOXML value readers and the drawing value readers, on small WordprocessingML snippets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/fmxRVColorFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_word/fmxRVDocXReadFuncs.h"

namespace {

// Feeds small XML snippets to the value readers and compares what comes back, one group of related
// values per test. El wraps a snippet in a root element that declares the namespaces in NS and
// hands its first element to the reader under test. Most tests run a table of cases and print the
// failing input after <<. Targets are often preset to odd values first, so that a value left alone
// can be told from one written. Theme stands for a document theme, while WithL and LOf compute
// expected colours through the same HLS conversions that the foundation offers.
const std::string NS =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Parses "<root ns>Inner</root>" and returns the first element child of the root (kept alive
// by the handle).
TRVXMLNode El(const std::string& Inner) {
    // NS begins with a space, so it can be joined straight to "<root". A snippet that uses another
    // prefix has to declare it itself, as the wps:spPr one does further down.
    auto doc = RVLoadXMLDocumentFromBytes("<root" + NS + ">" + Inner + "</root>");
    // Text and comment nodes before the first element are stepped over. Later siblings are
    // ignored, so a snippet should have one top element.
    for (TRVXMLNode n = RVGetXMLFirstChild(doc->DocumentElement()); n; n = n.NextSibling())
        if (RVIsXMLElement(n)) return n;
    // A root without element children gives an empty handle, the same value the tests pass on
    // purpose as TRVXMLNode() to stand for an absent element.
    return {};
}

// Maps theme colour names to ARGB values kept in the integer slot of a string list, hence the
// casts from unsigned. The caller owns the list and passes get() to the readers. Names left out
// here, such as accent6 and accent9, serve as the unknown names in the tests, so adding them would
// change those cases.
std::unique_ptr<TRVStringList> Theme() {
    auto t = std::make_unique<TRVStringList>();
    t->AddUnicodeStringWithInt(u"accent1", Integer(0xFF4472C4u));
    t->AddUnicodeStringWithInt(u"text1", Integer(0xFF000000u));
    return t;
}

// Swaps the lightness of C for L and keeps hue and saturation. The result is fully opaque whatever
// alpha C had. nearbyint rounds halves to even in the default rounding mode, so 92.88 becomes 93
// and 170.4 becomes 170. Note the argument order: hue, lightness, saturation.
TRVColor WithL(TRVColor C, double L) {
    Integer h, l, s;
    RVColorToHLS(C, h, l, s);
    return RVHLSToColor(h, Integer(std::nearbyint(L)), s, 255);
}
// Lightness is on a scale of 0 to 240, not 0 to 255, which is why the tint and luminance formulas
// below use 240 and 96.
Integer LOf(TRVColor C) {
    Integer h, l, s;
    RVColorToHLS(C, h, l, s);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- attributes and on/off

TEST(DocxValues, OnOffValues) {
    // An element with no w:val is on, so mere presence switches a property on and an explicit off
    // value is needed to switch it off.
    struct Case {
        const char* Xml;
        bool On;
    } cases[] = {
        {"<w:b/>", true},
        {"<w:b w:val=\"1\"/>", true},
        {"<w:b w:val=\"true\"/>", true},
        {"<w:b w:val=\"on\"/>", true},
        {"<w:b w:val=\"0\"/>", false},
        // The standard's other off values: with only "0" off, <w:vanish w:val="false"/> hid text.
        {"<w:b w:val=\"false\"/>", false},
        {"<w:b w:val=\"off\"/>", false},
    };
    for (const Case& c : cases) {
        // The property sits inside w:rPr because the reader is given the parent and looks the
        // child up by its prefixed name.
        TRVXMLNode rPr = El(std::string("<w:rPr>") + c.Xml + "</w:rPr>");
        EXPECT_EQ(RVIsOOXMLChildOn(rPr, "w:b"), c.On) << c.Xml;
    }
    // An absent child is off, while an absent attribute, two lines below, is on. The two defaults
    // differ, and the second is what makes a bare <w:b/> count as on.
    EXPECT_FALSE(RVIsOOXMLChildOn(El("<w:rPr/>"), "w:b"));
    TRVXMLNode n = El("<w:x a=\"\" b=\"7\"/>");
    EXPECT_TRUE(RVIsOOXMLAttrOn(n, "missing"));
    EXPECT_FALSE(RVHasOOXMLAttr(n, "a"));  // empty counts as missing
    // The last argument is the default, returned for an attribute that is empty: b gives 7, a
    // gives 1.
    EXPECT_EQ(RVGetOOXMLIntAttr(n, "b", 1), 7);
    EXPECT_EQ(RVGetOOXMLIntAttr(n, "a", 1), 1);
    EXPECT_EQ(RVGetOOXMLChildVal(El("<w:pPr><w:jc w:val=\"both\"/></w:pPr>"), "w:jc"), u"both");
    // The word ends at the first space and leading spaces are not skipped, so a field code that
    // starts with a space yields an empty word. Whoever needs the field name has to trim first.
    EXPECT_EQ(RVGetFirstWord(u" HYPERLINK x"), u"");
    EXPECT_EQ(RVGetFirstWord(u"PAGE \\* MERGEFORMAT"), u"PAGE");
    EXPECT_EQ(RVRemoveLeadingSlash(u"/word/document.xml"), u"word/document.xml");
    EXPECT_EQ(RVRemoveLeadingSlash(u"word/a.xml"), u"word/a.xml");
}

// ---------------------------------------------------------------- colours

TEST(DocxValues, HexColors) {
    // An odd default, unlike any colour in the table, so a returned default cannot be taken for a
    // parsed value. Six hex digits in either letter case are accepted and get alpha FF; five or
    // seven digits, a non-hex letter, an empty text and "auto" give the default back.
    const TRVColor def = 0x12345678;
    struct Case {
        const char16_t* Text;
        TRVColor Want;
    } cases[] = {
        {u"FF0000", 0xFFFF0000}, {u"00ff80", 0xFF00FF80}, {u"auto", def}, {u"FFFFF", def},
        {u"GG0000", def}, {u"", def}, {u"FF00001", def},
    };
    for (const Case& c : cases) EXPECT_EQ(RVParseOOXMLHexColor(c.Text, def), c.Want) << rtl::ToUTF8(c.Text);
}

// Follows the order in which a colour is settled: the plain hex value first, then a theme colour
// that replaces it when the name is known, then shade or tint applied to that theme colour.
TEST(DocxValues, ThemeColorsWithShadeAndTint) {
    auto theme = Theme();
    const TRVColor accent = 0xFF4472C4;
    // The attribute names are arguments of the reader, in the order tint, shade, theme colour,
    // plain value. Swapping the first two would still compile and would turn darkening into
    // lightening.
    auto read = [&](const std::string& attrs) {
        return RVReadOOXMLColor(El("<w:color " + attrs + "/>"), 0xFF000000, theme.get(), "w:themeTint",
                                "w:themeShade", "w:themeColor", "w:val");
    };
    EXPECT_EQ(read("w:val=\"FF0000\""), 0xFFFF0000u);
    // Shade and tint are not looked at without a theme colour.
    EXPECT_EQ(read("w:val=\"FF0000\" w:themeShade=\"80\""), 0xFFFF0000u);
    // A known theme name beats w:val, so the red given beside it is dropped.
    EXPECT_EQ(read("w:val=\"FF0000\" w:themeColor=\"accent1\""), accent);
    EXPECT_EQ(read("w:val=\"FF0000\" w:themeColor=\"Accent1\""), accent);  // letter case ignored
    // accent6 is not in the list made by Theme(), so the reader falls back to w:val rather than to
    // the default colour.
    EXPECT_EQ(read("w:val=\"FF0000\" w:themeColor=\"accent6\""), 0xFFFF0000u);
    // Shade BF scales the lightness by 191/255.
    TRVColor shaded = read("w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeShade=\"BF\"");
    // The accent has a lightness of about 124, and 124 * 191 / 255 is about 93. Hue and saturation
    // stay as they were, which WithL reproduces.
    EXPECT_EQ(shaded, WithL(accent, LOf(accent) * 191.0 / 255.0));
    // The line above takes its expected value from the same conversion helpers. This one checks
    // independently of the formula that a shade really darkens.
    EXPECT_LT(LOf(shaded), LOf(accent));
    // Tint 99: L*T/255 + (1 - T/255)*240.
    double t = 0x99;
    // 0x99 is 153, and 153 / 255 is 0.6. A lightness of 124 therefore becomes 124 * 0.6 + 0.4 *
    // 240, about 170: the tint moves the colour towards white, and a smaller tint value moves it
    // further.
    EXPECT_EQ(read("w:themeColor=\"accent1\" w:themeTint=\"99\""), WithL(accent, LOf(accent) * t / 255 + (1 - t / 255) * 240));
    // Shade wins over tint; a shade that is not hex leaves the theme colour.
    EXPECT_EQ(read("w:themeColor=\"accent1\" w:themeShade=\"BF\" w:themeTint=\"33\""), shaded);
    EXPECT_EQ(read("w:themeColor=\"accent1\" w:themeShade=\"XY\""), accent);
}

// Shading reduces a pattern, its colour and its fill to one flat colour. A result of 0, with zero
// alpha, stands for no shading, which differs from opaque black 0xFF000000.
TEST(DocxValues, ShadingAndBlend) {
    // "pctN" mixes N parts of w:color with 100 - N parts of w:fill for each channel: at 20 with
    // black on white, 255 * 80 / 100 is 204, or CC. "solid" takes the pattern colour, "nil" gives
    // 0 even when a fill is written, and a pattern without a percentage, such as horzStripe, gives
    // the fill.
    struct Case {
        const char* Attrs;
        TRVColor Want;
    } cases[] = {
        {"w:val=\"pct20\" w:color=\"000000\" w:fill=\"FFFFFF\"", 0xFFCCCCCC},  // (0*20 + 255*80) div 100
        {"w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"", 0},
        {"w:val=\"clear\" w:fill=\"D9D9D9\"", 0xFFD9D9D9},
        {"w:val=\"solid\" w:color=\"4472C4\" w:fill=\"FFFFFF\"", 0xFF4472C4},
        {"w:val=\"nil\" w:fill=\"FFFFFF\"", 0},
        {"w:val=\"pct50\" w:color=\"auto\"", 0xFF000000},  // no fill: the pattern colour itself
        {"w:val=\"pctX\" w:color=\"FF0000\" w:fill=\"0000FF\"", 0xFF0000FF},  // N 0: the fill
        {"w:val=\"horzStripe\" w:color=\"FF0000\" w:fill=\"00FF00\"", 0xFF00FF00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RVReadOOXMLShading(El(std::string("<w:shd ") + c.Attrs + "/>"), nullptr), c.Want) << c.Attrs;
    // A colour of 0 on either side means there is nothing to mix with, so the other colour comes
    // back unchanged instead of being blended towards black.
    EXPECT_EQ(RVBlendColors(0xFF102030, 0, 50), 0xFF102030u);
    EXPECT_EQ(RVBlendColors(0, 0xFF102030, 50), 0xFF102030u);
    // The percentage is the weight of the first colour. Without the clamp, 150 would give the
    // second colour a weight of -50.
    EXPECT_EQ(RVBlendColors(0xFF0000FF, 0xFFFF0000, 150), 0xFF0000FFu);  // P clamped to 100
}

// Highlight names are matched with their letter case, unlike theme colour names, so "Yellow" is
// unknown and gives 0, the same as "none".
TEST(DocxValues, Highlight) {
    EXPECT_EQ(RVParseOOXMLHighlight(u"yellow"), 0xFFFFFF00u);
    EXPECT_EQ(RVParseOOXMLHighlight(u"darkBlue"), 0xFF00008Bu);
    EXPECT_EQ(RVParseOOXMLHighlight(u"none"), 0u);
    EXPECT_EQ(RVParseOOXMLHighlight(u"Yellow"), 0u);
}

// ---------------------------------------------------------------- paragraph values

TEST(DocxValues, Spacing) {
    // Line is the resulting value and Multi says whether it is a multiple of single spacing, where
    // 240 is one line. Exact spacing is stored as a negative number and "atLeast" as a positive
    // one, both with Multi false. A line without a rule is read as "auto". An unknown rule
    // discards the line value too, so 300 with "bogus" leaves the current 240.
    struct Case {
        const char* Attrs;
        Integer Line;
        bool Multi;
        bool LineValid;
    } cases[] = {
        {"w:line=\"360\" w:lineRule=\"auto\"", 360, true, true},
        {"w:line=\"300\" w:lineRule=\"exact\"", -300, false, true},
        {"w:line=\"280\" w:lineRule=\"atLeast\"", 280, false, true},
        {"w:line=\"480\"", 480, true, true},
        {"w:lineRule=\"exact\"", -240, false, true},  // the current value negated
        {"w:line=\"300\" w:lineRule=\"bogus\"", 240, true, false},
    };
    for (const Case& c : cases) {
        // The start values are part of the expected results: 240 is what the "exact" case without
        // w:line negates and what the "bogus" case keeps, and 11 shows that an absent w:before is
        // not written.
        Integer before = 11, after = 22, line = 240;
        bool multi = true;
        TOOXMLParaProps props;
        RVReadOOXMLSpacing(El(std::string("<w:spacing ") + c.Attrs + "/>"), before, after, line, multi, props);
        EXPECT_EQ(line, c.Line) << c.Attrs;
        EXPECT_EQ(multi, c.Multi) << c.Attrs;
        // The property set records what the element really gave, so that a value which merely kept
        // its old number is not taken as set.
        EXPECT_EQ(props.Contains(rppSpLine), c.LineValid) << c.Attrs;
        EXPECT_EQ(before, 11);
        EXPECT_FALSE(props.Contains(rppSpBefore));
    }
    Integer before = 0, after = 0, line = 240;
    bool multi = true;
    TOOXMLParaProps props;
    RVReadOOXMLSpacing(El("<w:spacing w:before=\"120\" w:after=\"0\"/>"), before, after, line, multi, props);
    EXPECT_EQ(before, 120);
    EXPECT_EQ(after, 0);
    // w:after="0" counts as given. Zero spacing has to stay distinct from an absent attribute, or
    // it could not override a value set earlier.
    EXPECT_TRUE(props.Contains(rppSpBefore) && props.Contains(rppSpAfter));
    // Without a line or a rule the line spacing is not given: exact spacing stays exact.
    line = -360;
    multi = false;
    // Runs with the property set of the call before, so the last check of this test shows that
    // neither call marked the line spacing as given.
    RVReadOOXMLSpacing(El("<w:spacing w:after=\"60\"/>"), before, after, line, multi, props);
    EXPECT_EQ(after, 60);
    EXPECT_EQ(line, -360);
    EXPECT_FALSE(multi);
    EXPECT_FALSE(props.Contains(rppSpLine));
}

// Start values of 1, 2 and 3 appear in the expected columns wherever an indent must stay
// untouched.
TEST(DocxValues, Indents) {
    // A hanging indent is stored as a negative first-line indent, and w:firstLine wins when both
    // are written. In the last case, right-to-left, w:end would fill the left side but w:left is
    // there, so left is 720. w:start fills the right side, as no w:right competes, so right is 500
    // and the 20 is dropped.
    struct Case {
        const char* Attrs;
        bool RightToLeft;
        Integer Left, Right, First;
        bool FirstValid;
    } cases[] = {
        {"w:left=\"720\" w:hanging=\"360\"", false, 720, 2, -360, true},
        {"w:firstLine=\"200\" w:hanging=\"360\"", false, 1, 2, 200, true},
        {"w:right=\"100\"", false, 1, 100, 3, false},
        // The later names of the leading and trailing sides; the older names win when both are
        // there.
        {"w:start=\"500\"", false, 500, 2, 3, false},
        {"w:start=\"709\" w:end=\"40\" w:hanging=\"283\"", false, 709, 40, -283, true},
        {"w:left=\"720\" w:start=\"500\" w:right=\"10\" w:end=\"20\"", false, 720, 10, 3, false},
        // In a right-to-left paragraph the leading side is the right one; left and right stay.
        {"w:start=\"709\" w:end=\"40\" w:hanging=\"283\"", true, 40, 709, -283, true},
        {"w:start=\"500\"", true, 1, 500, 3, false},
        {"w:left=\"720\" w:right=\"10\"", true, 720, 10, 3, false},
        {"w:left=\"720\" w:start=\"500\" w:end=\"20\"", true, 720, 500, 3, false},
    };
    for (const Case& c : cases) {
        Integer l = 1, r = 2, f = 3;
        // A new set for each case, since flags left over from an earlier one would make the
        // FirstValid check pass wrongly.
        TOOXMLParaProps props;
        RVReadOOXMLIndents(El(std::string("<w:ind ") + c.Attrs + "/>"), l, r, f, props, c.RightToLeft);
        EXPECT_EQ(l, c.Left) << c.Attrs;
        EXPECT_EQ(r, c.Right) << c.Attrs;
        EXPECT_EQ(f, c.First) << c.Attrs;
        EXPECT_EQ(props.Contains(rppIndFirstLine), c.FirstValid) << c.Attrs;
    }
}

// Tabs are merged into the list by position: an existing stop is updated and a new position is
// added. A w:tab without w:pos has no key to merge by and is skipped, as is the XML comment.
TEST(DocxValues, TabsMergeAndSkipTabsWithoutPosition) {
    TRVRTFTabList tabs;
    // Puts a stop with a leader in the list beforehand, at the position of the first w:tab below,
    // to show that the reader updates it instead of adding a second one.
    tabs.GetTabAt(9350)->SetLeader(rtf_tl_Hyphen);
    RVReadOOXMLTabs(El("<w:tabs><w:tab w:val=\"right\" w:pos=\"9350\"/><w:tab w:val=\"left\"/><!-- c -->"
                       "<w:tab w:val=\"num\" w:pos=\"720\" w:leader=\"dot\"/><w:tab w:val=\"clear\" w:pos=\"1440\"/>"
                       "<w:tab w:val=\"bar\" w:pos=\"2000\"/></w:tabs>"),
                    &tabs);
    // The four are 9350, 720, 1440 and 2000. They stay in the order they were added and are not
    // sorted by position, which the indexes below rely on.
    ASSERT_EQ(tabs.Count(), 4);
    EXPECT_EQ(tabs[0]->PositionTW(), 9350);
    EXPECT_EQ(tabs[0]->Align(), rtf_tab_Right);
    EXPECT_EQ(tabs[0]->Leader(), rtf_tl_Hyphen);  // no w:leader: kept
    EXPECT_EQ(tabs[1]->PositionTW(), 720);
    // "num" gives two results: decimal alignment and the mark of a list tab.
    EXPECT_EQ(tabs[1]->Align(), rtf_tab_Decimal);
    EXPECT_TRUE(tabs[1]->IsListTab());
    EXPECT_EQ(tabs[1]->Leader(), rtf_tl_Dot);
    // "clear" does not remove anything from this list. It adds an entry marked as deleted, so that
    // the removal itself is recorded.
    EXPECT_TRUE(tabs[2]->IsDeletedTab());
    EXPECT_EQ(tabs[3]->Align(), rtf_tab_Left);  // "bar" keeps the alignment
    EXPECT_EQ(RVReadOOXMLWidowControl(El("<w:widowControl/>")), rtf_woc_On);
    EXPECT_EQ(RVReadOOXMLWidowControl(El("<w:widowControl w:val=\"0\"/>")), rtf_woc_Off);
    // An empty node gives Default, a third state apart from On and Off, so "not stated" is not
    // confused with "switched off".
    EXPECT_EQ(RVReadOOXMLWidowControl(TRVXMLNode()), rtf_woc_Default);
    EXPECT_EQ(RVParseOOXMLAlignment(u"both"), rtf_al_Justify);
    EXPECT_EQ(RVParseOOXMLAlignment(u"start"), rtf_al_Left);
    EXPECT_EQ(RVParseOOXMLAlignment(u"end"), rtf_al_Right);
    EXPECT_EQ(RVParseOOXMLTabLeader(u"heavy"), rtf_tl_EqualSign);
}

// ---------------------------------------------------------------- borders and run values

TEST(DocxValues, BorderTypesAndSides) {
    // Easy to mix up: "thick" maps to DoubleThickness, while "double" maps to Double. An empty or
    // unknown name gives no border rather than a plain line.
    struct TypeCase {
        const char16_t* Name;
        TRVRTFBorderType Want;
    } types[] = {
        {u"single", rtf_brdr_SingleThickness}, {u"thick", rtf_brdr_DoubleThickness}, {u"double", rtf_brdr_Double},
        {u"dotDotDash", rtf_brdr_DotDotDash}, {u"outset", rtf_brdr_Outset}, {u"nil", rtf_brdr_None},
        {u"", rtf_brdr_None}, {u"unknown", rtf_brdr_None},
    };
    for (const TypeCase& c : types) EXPECT_EQ(RVParseOOXMLBorderType(c.Name), c.Want) << rtl::ToUTF8(c.Name);

    // w:sz is in eighths of a point and a point is 12700 EMU, so 12 gives 12 * 12700 / 8 = 19050.
    // w:space is in points and is stored in twips, so 1 gives 20. Unreadable numbers are read as
    // sz 4 and space 1, which yields 6350 and 20.
    struct SideCase {
        const char* Attrs;
        Integer Width, Space;
        TRVColor Color;
    } sides[] = {
        {"w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"", 6350, 0, 0xFF000000},
        {"w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"FF0000\"", 19050, 20, 0xFFFF0000},
        {"w:val=\"single\" w:sz=\"x\" w:space=\"x\" w:color=\"auto\"", 6350, 20, 0xFF000000},
        {"w:val=\"single\" w:sz=\"3\"", 4762, 7, 0xFF123456},  // 3*12700/8 = 4762.5: half to even
    };
    for (const SideCase& c : sides) {
        TRVRTFBorderSide side;
        // These presets show the difference between absent and unreadable: with no w:space or
        // w:color, as in the last case, 7 and 0xFF123456 stay, while "auto" sets opaque black.
        side.SetSpaceTw(7);
        side.SetColor(0xFF123456);
        TOOXMLBorderProps props;
        RVReadOOXMLBorderSide(El(std::string("<w:top ") + c.Attrs + "/>"), &side, props, rvobsTop, nullptr);
        EXPECT_EQ(side.BorderType(), rtf_brdr_SingleThickness);
        EXPECT_EQ(side.WidthEMU(), c.Width) << c.Attrs;
        EXPECT_EQ(side.SpaceTw(), c.Space) << c.Attrs;
        EXPECT_EQ(side.Color(), c.Color) << c.Attrs;
        // The rvobsTop argument selects which flags are set. The element's own name does not reach
        // the flags, so the caller has to pass the matching side.
        EXPECT_TRUE(props.Contains(rbpBdrTType) && props.Contains(rbpBdrTWidth));
        EXPECT_FALSE(props.Contains(rbpBdrLType));
    }
}

// The inside lines have no place in a paragraph border, so they go to two separate sides that the
// caller may pass or leave out.
TEST(DocxValues, BorderContainerWithAndWithoutInsideTargets) {
    const std::string xml =
        "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"double\"/><w:bottom w:val=\"dotted\"/>"
        "<w:right w:val=\"dashed\"/><w:insideH w:val=\"wave\" w:sz=\"4\"/><w:insideV w:val=\"triple\"/></w:tblBorders>";
    TRVRTFParaBorder border;
    TRVRTFBorderSide h, v;
    TOOXMLBorderProps props;
    RVReadOOXMLBorders(El(xml), &border, props, nullptr, &h, &v);
    // sz 8 is one point, 8 * 12700 / 8 = 12700 EMU.
    EXPECT_EQ(border.GetSides(rtf_side_Top)->WidthEMU(), 12700);
    EXPECT_EQ(border.GetSides(rtf_side_Left)->BorderType(), rtf_brdr_Double);
    EXPECT_EQ(border.GetSides(rtf_side_Bottom)->BorderType(), rtf_brdr_Dot);
    EXPECT_EQ(border.GetSides(rtf_side_Right)->BorderType(), rtf_brdr_Dash);
    EXPECT_EQ(h.BorderType(), rtf_brdr_Wavy);
    EXPECT_EQ(v.BorderType(), rtf_brdr_Triple);
    EXPECT_TRUE(props.Contains(rbpBdrHWidth) && props.Contains(rbpBdrVType) && props.Contains(rbpBdrRType));

    TRVRTFParaBorder para;
    TOOXMLBorderProps p2;
    // Called without inside targets, so w:insideH is passed over and, as checked below, leaves no
    // flag behind.
    RVReadOOXMLBorders(El("<w:pBdr><w:bottom w:val=\"single\"/><w:insideH w:val=\"wave\"/></w:pBdr>"), &para, p2, nullptr);
    EXPECT_EQ(para.FindSide(rtf_side_Top), nullptr);  // a missing child leaves its side alone
    EXPECT_EQ(para.GetSides(rtf_side_Bottom)->BorderType(), rtf_brdr_SingleThickness);
    EXPECT_FALSE(p2.Contains(rbpBdrHType));

    // "w:start" and "w:end" name the left and right sides when "w:left" and "w:right" are absent.
    TRVRTFParaBorder cell, both;
    TOOXMLBorderProps p3, p4;
    RVReadOOXMLBorders(El("<w:tcBorders><w:start w:val=\"double\"/><w:end w:val=\"dotted\"/></w:tcBorders>"), &cell, p3,
                       nullptr);
    EXPECT_EQ(cell.GetSides(rtf_side_Left)->BorderType(), rtf_brdr_Double);
    EXPECT_EQ(cell.GetSides(rtf_side_Right)->BorderType(), rtf_brdr_Dot);
    // With both names present the side is taken from w:left, the same rule as for the indents.
    RVReadOOXMLBorders(El("<w:tcBorders><w:start w:val=\"double\"/><w:left w:val=\"dashed\"/></w:tcBorders>"), &both, p4,
                       nullptr);
    EXPECT_EQ(both.GetSides(rtf_side_Left)->BorderType(), rtf_brdr_Dash);

    // In a right-to-left paragraph "w:start" is the right side and "w:end" the left one.
    TRVRTFParaBorder rtl;
    TOOXMLBorderProps p5;
    // The two null arguments are the inside targets; the last one, true, is the right-to-left
    // switch that exchanges the sides of w:start and w:end.
    RVReadOOXMLBorders(El("<w:pBdr><w:start w:val=\"double\"/><w:end w:val=\"dotted\"/></w:pBdr>"), &rtl, p5, nullptr,
                       nullptr, nullptr, true);
    EXPECT_EQ(rtl.GetSides(rtf_side_Right)->BorderType(), rtf_brdr_Double);
    EXPECT_EQ(rtl.GetSides(rtf_side_Left)->BorderType(), rtf_brdr_Dot);
}

// Reading an underline has two separate results: whether there is one at all, and its type.
TEST(DocxValues, UnderlineAndRunBorder) {
    // A value can be on and still have the Normal type, as "wavyHeavy" does, so the type alone
    // does not tell whether text is underlined. "otDotDash" is accepted as another spelling of
    // "dotDotDash".
    struct Case {
        const char16_t* Val;
        bool On;
        TRVRTFUnderlineType Type;
    } cases[] = {
        {u"single", true, rtf_rvut_Normal}, {u"double", true, rtf_rvut_Double},
        {u"dotDotDash", true, rtf_rvut_DashDotDotted}, {u"otDotDash", true, rtf_rvut_DashDotDotted},
        {u"dashDotDotHeavy", true, rtf_rvut_ThickDashDotDotted}, {u"wavyHeavy", true, rtf_rvut_Normal},
        {u"none", false, rtf_rvut_Normal},
    };
    for (const Case& c : cases) {
        TRVRTFUnderlineType t = rtf_rvut_Normal;
        EXPECT_EQ(RVParseOOXMLUnderlineType(c.Val, t), c.On) << rtl::ToUTF8(c.Val);
        EXPECT_EQ(t, c.Type) << rtl::ToUTF8(c.Val);
    }
    TRVRTFCharProperties cp;
    // The text colour has to be set before the underline is read, because an "auto" underline
    // takes its colour from it at that moment.
    cp.SetColor(0xFF00FF00);
    TOOXMLTextProps props;
    RVReadOOXMLUnderline(El("<w:u w:val=\"double\" w:color=\"auto\"/>"), &cp, props, nullptr);
    EXPECT_TRUE(cp.StyleNormal().Contains(fmx::fsUnderline));
    EXPECT_EQ(cp.UnderlineType(), rtf_rvut_Double);
    EXPECT_EQ(cp.UnderlineColor(), 0xFF00FF00u);  // "auto": the text colour
    EXPECT_TRUE(props.Contains(rtpU) && props.Contains(rtpUType) && props.Contains(rtpUColor));
    // Uses the same properties again, so the underline set by the first call must be taken away.
    // "none" is an active off, not a value to skip.
    RVReadOOXMLUnderline(El("<w:u w:val=\"none\"/>"), &cp, props, nullptr);
    EXPECT_FALSE(cp.StyleNormal().Contains(fmx::fsUnderline));

    // A separate set, so that the count of 4 below covers the border alone: type, width, space and
    // colour.
    TOOXMLTextProps bprops;
    RVReadOOXMLRunBorder(El("<w:bdr w:val=\"single\" w:sz=\"16\" w:space=\"2\" w:color=\"0000FF\"/>"), &cp, bprops, nullptr);
    EXPECT_EQ(cp.BorderType(), rtf_brdr_SingleThickness);
    // 16 eighths are two points, hence 25400 EMU; the space of 2 points gives 40 twips.
    EXPECT_EQ(cp.BorderWidthEMU(), 25400);
    EXPECT_EQ(cp.BorderSpacingTw(), 40);
    EXPECT_EQ(cp.BorderColor(), 0xFF0000FFu);
    EXPECT_EQ(bprops.Count(), 4u);
    EXPECT_EQ(RVReadOOXMLVertAlign(El("<w:vertAlign w:val=\"superscript\"/>")), rtf_ss_Superscript);
    EXPECT_EQ(RVReadOOXMLVertAlign(El("<w:vertAlign w:val=\"baseline\"/>")), rtf_ss_Normal);
}

// ---------------------------------------------------------------- table values

TEST(DocxValues, WidthsAndMargins) {
    // A percentage comes back as a negative number, so one integer can carry both kinds of width:
    // -2500 is 2500 fiftieths of a percent, or 50%. A caller that cannot use percentages passes
    // false and gets 0. Without w:type the number is read as twips, like "dxa".
    struct Case {
        const char* Attrs;
        Integer WithPct, WithoutPct;
        bool ValueOk;
        Integer Value;
    } cases[] = {
        {"w:w=\"2500\" w:type=\"pct\"", -2500, 0, true, 0},
        {"w:w=\"1440\" w:type=\"dxa\"", 1440, 1440, true, 1440},
        {"w:w=\"0\" w:type=\"auto\"", 0, 0, true, 0},
        {"w:w=\"99\" w:type=\"nil\"", 0, 0, false, 0},
        {"w:w=\"99\"", 99, 99, true, 99},
    };
    for (const Case& c : cases) {
        TRVXMLNode n = El(std::string("<w:tblW ") + c.Attrs + "/>");
        EXPECT_EQ(RVReadOOXMLTableWidth(n, true), c.WithPct) << c.Attrs;
        EXPECT_EQ(RVReadOOXMLTableWidth(n, false), c.WithoutPct) << c.Attrs;
        // The preset -7 shows that the value is written in all the cases, even for "nil", where
        // the function returns false and still stores 0.
        Integer v = -7;
        EXPECT_EQ(RVReadOOXMLWidthValue(n, v), c.ValueOk) << c.Attrs;
        EXPECT_EQ(v, c.Value) << c.Attrs;
    }
    TRVRTFRowProperties row;
    TOOXMLTableProps props;
    // The bottom margin in percent is not usable as a length, so it is stored as 0, yet it still
    // counts as given. w:left and w:start name the same side here, and the 108 of w:left stays
    // although w:start comes later.
    RVReadOOXMLCellMargins(El("<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"50\" w:type=\"pct\"/>"
                              "<w:start w:w=\"5\"/></w:tblCellMar>"),
                           &row, props);
    EXPECT_EQ(row.GetPaddingTw(rtf_side_Left), 108);
    EXPECT_TRUE(row.GetUsePadding(rtf_side_Left));
    EXPECT_EQ(row.GetPaddingTw(rtf_side_Bottom), 0);
    EXPECT_TRUE(row.GetUsePadding(rtf_side_Bottom));
    // Top is not in the snippet, so its use flag stays off: a padding of 0 that was given differs
    // from one that was not.
    EXPECT_FALSE(row.GetUsePadding(rtf_side_Top));
    EXPECT_TRUE(props.Contains(rtbpTblCellMarL) && props.Contains(rtbpTblCellMarB) && !props.Contains(rtbpTblCellMarT));
    TRVRTFRowProperties startEnd;
    TOOXMLTableProps startEndProps;
    RVReadOOXMLCellMargins(El("<w:tblCellMar><w:start w:w=\"28\" w:type=\"dxa\"/><w:end w:w=\"30\" w:type=\"dxa\"/>"
                              "</w:tblCellMar>"),
                           &startEnd, startEndProps);
    EXPECT_EQ(startEnd.GetPaddingTw(rtf_side_Left), 28);
    EXPECT_EQ(startEnd.GetPaddingTw(rtf_side_Right), 30);
    EXPECT_TRUE(startEndProps.Contains(rtbpTblCellMarL) && startEndProps.Contains(rtbpTblCellMarR));
    EXPECT_FALSE(RVIsOOXMLAutofitLayout(El("<w:tblLayout w:type=\"fixed\"/>")));
    EXPECT_TRUE(RVIsOOXMLAutofitLayout(El("<w:tblLayout w:type=\"autofit\"/>")));
    EXPECT_EQ(RVReadOOXMLCellVAlign(El("<w:vAlign w:val=\"center\"/>")), rtf_val_Center);
}

// Both elements exist in two forms, a packed value and separate attributes, and each reader has to
// turn either form into the same set.
TEST(DocxValues, TableLookAndConditionalFlags) {
    // The older hexadecimal form: 0x20 first row, 0x80 first column, 0x400 no vertical bands.
    TRVOOXMLTableLooks hexOnly = RVReadOOXMLTableLook(El("<w:tblLook w:val=\"04A0\"/>"));
    // 04A0 is 0x400 + 0x80 + 0x20. The band bits are negative, meaning "no bands", so horizontal
    // bands are in the set because 0x200 is clear, and vertical ones are out because 0x400 is set.
    EXPECT_EQ(hexOnly, (TRVOOXMLTableLooks{rvooxmltlFirstRow, rvooxmltlFirstColumn, rvooxmltlHBand}));
    // 0760 is 0x400 + 0x200 + 0x100 + 0x40 + 0x20: last column is 0x100, last row is 0x40, and
    // both kinds of bands are off.
    EXPECT_EQ(RVReadOOXMLTableLook(El("<w:tblLook w:val=\"0760\"/>")),
              (TRVOOXMLTableLooks{rvooxmltlFirstRow, rvooxmltlLastRow, rvooxmltlLastColumn}));
    // Text that is not hex gives an empty set. It must not be treated as the number 0, whose clear
    // band bits would switch both kinds of bands on.
    EXPECT_TRUE(RVReadOOXMLTableLook(El("<w:tblLook w:val=\"zz\"/>")).Empty());
    // With both forms written the attributes decide.
    EXPECT_EQ(RVReadOOXMLTableLook(El("<w:tblLook w:val=\"04A0\" w:firstRow=\"0\" w:lastRow=\"0\" "
                                      "w:firstColumn=\"0\" w:lastColumn=\"1\" w:noHBand=\"1\" w:noVBand=\"1\"/>")),
              (TRVOOXMLTableLooks{rvooxmltlLastColumn}));
    TRVOOXMLTableLooks look = RVReadOOXMLTableLook(
        El("<w:tblLook w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>"));
    EXPECT_EQ(look, (TRVOOXMLTableLooks{rvooxmltlFirstRow, rvooxmltlFirstColumn, rvooxmltlHBand}));

    // The older form: twelve characters, one per part.
    EXPECT_EQ(RVReadOOXMLCnfStyle(El("<w:cnfStyle w:val=\"100000000000\"/>")), (TRVOOXMLCnfStyle{rtf_tsot_HeadingRow}));
    EXPECT_EQ(RVReadOOXMLCnfStyle(El("<w:cnfStyle w:val=\"011110000000\"/>")),
              (TRVOOXMLCnfStyle{rtf_tsot_LastRow, rtf_tsot_FirstCol, rtf_tsot_LastCol, rtf_tsot_Band1Vert}));
    EXPECT_EQ(RVReadOOXMLCnfStyle(El("<w:cnfStyle w:val=\"000001110000\"/>")),
              (TRVOOXMLCnfStyle{rtf_tsot_Band2Vert, rtf_tsot_Band1Horz, rtf_tsot_Band2Horz}));
    EXPECT_EQ(RVReadOOXMLCnfStyle(El("<w:cnfStyle w:val=\"000000001111\"/>")),
              (TRVOOXMLCnfStyle{rtf_tsot_nwCell, rtf_tsot_neCell, rtf_tsot_swCell, rtf_tsot_seCell}));
    TRVOOXMLCnfStyle flags = RVReadOOXMLCnfStyle(El(
        "<w:cnfStyle w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" w:oddVBand=\"0\" "
        "w:evenVBand=\"0\" w:oddHBand=\"0\" w:evenHBand=\"0\" w:firstRowFirstColumn=\"0\" w:firstRowLastColumn=\"0\" "
        "w:lastRowFirstColumn=\"0\" w:lastRowLastColumn=\"1\"/>"));
    // lastRowLastColumn names the corner where the two meet, so it becomes the south-east cell and
    // does not add the last row or last column.
    EXPECT_EQ(flags, (TRVOOXMLCnfStyle{rtf_tsot_HeadingRow, rtf_tsot_seCell}));
    EXPECT_TRUE(RVReadOOXMLCnfStyle(TRVXMLNode()).Empty());

    TRVRTFTableStyleOverrideType t{};
    EXPECT_TRUE(RVParseOOXMLTableStyleOverride(El("<w:tblStylePr w:type=\"firstRow\"/>"), t));
    EXPECT_EQ(t, rtf_tsot_HeadingRow);
    EXPECT_TRUE(RVParseOOXMLTableStyleOverride(El("<w:tblStylePr w:type=\"wholeTable\"/>"), t));
    EXPECT_EQ(t, rtf_tsot_WholeTable);
    EXPECT_FALSE(RVParseOOXMLTableStyleOverride(El("<w:tblStylePr w:type=\"other\"/>"), t));
}

// ---------------------------------------------------------------- numbering and names

TEST(DocxValues, LevelText) {
    // The result begins with its own length, and "%1" to "%9" become one character holding the
    // level counted from 0: "%1.%2." turns into 4, 0, '.', 1, '.'. "%0" and a lone "%" are not
    // level marks and stay as text. The expected strings are built from lists because a character
    // of value 0 would end an ordinary literal.
    struct Case {
        const char16_t* In;
        std::u16string Want;
    } cases[] = {
        {u"%1.", std::u16string{2, 0, u'.'}},
        {u"%1.%2.", std::u16string{4, 0, u'.', 1, u'.'}},
        {u"(%9)", std::u16string{3, u'(', 8, u')'}},
        {u"%0%", std::u16string{3, u'%', u'0', u'%'}},
        {u"\u2022", std::u16string{1, u'\u2022'}},
        {u"", std::u16string{0}},
    };
    for (const Case& c : cases) EXPECT_EQ(RVConvertOOXMLLevelText(c.In), c.Want) << rtl::ToUTF8(c.In);
}

// A list level records which properties were defined as well as their values, so both are checked.
TEST(DocxValues, LevelParagraphAndRunProperties) {
    TRVRTFListLevel97 level;
    // Of the two tabs, the "num" one supplies the tab position of the level; the ordinary stop at
    // 100 is not used.
    RVReadOOXMLLevelParaProps(El("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"100\"/><w:tab w:val=\"num\" w:pos=\"720\"/>"
                                 "</w:tabs><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"),
                              &level);
    EXPECT_EQ(level.LeftIndentTw(), 720);
    EXPECT_EQ(level.FirstIndentTw(), -360);
    EXPECT_EQ(level.TabPosTw(), 720);
    EXPECT_EQ(level.DefinedProperties97(), (TRVRTFMarkerProps97{rtfmp_LeftIndent, rtfmp_FirstIndent, rtfmp_TabPos}));
    TRVRTFListLevel97 startLevel;
    RVReadOOXMLLevelParaProps(El("<w:pPr><w:ind w:start=\"1418\" w:hanging=\"283\"/></w:pPr>"), &startLevel);
    EXPECT_EQ(startLevel.LeftIndentTw(), 1418);
    EXPECT_EQ(startLevel.FirstIndentTw(), -283);

    auto theme = Theme();
    // Bold is switched on first so that w:b with "0" has something to turn off. Bold remains among
    // the defined properties below, since an explicit off is a definition too.
    level.ChangeFontStyle(fmx::fsBold, true, rtfmp_Bold);
    RVReadOOXMLLevelRunProps(El("<w:rPr><w:b w:val=\"0\"/><w:i/><w:u w:val=\"single\"/><w:sz w:val=\"21\"/>"
                                "<w:color w:val=\"auto\" w:themeColor=\"accent1\"/></w:rPr>"),
                             &level, theme.get());
    EXPECT_EQ(level.FontStyle(), (fmx::TFontStyles{fmx::fsItalic, fmx::fsUnderline}));
    // w:sz counts half points, so 21 is 10.5 points.
    EXPECT_EQ(level.FontSize(), 10);  // 10.5 to the even neighbour
    EXPECT_TRUE(level.FFontSizeDefined);
    // The theme colour is applied even though w:val is "auto".
    EXPECT_EQ(level.Color(), 0xFF4472C4u);
    EXPECT_EQ(level.DefinedProperties(), (TRVRTFMarkerProps{rtfmp_Bold, rtfmp_Italic, rtfmp_Underline, rtfmp_Size, rtfmp_Color}));
}

// Lookups that can fail return false and leave the decision to the caller; the others map directly
// to a value.
TEST(DocxValues, NumberingSectionAndNameLookups) {
    TRVRTFParaListType lt = rtf_pn_Default;
    EXPECT_FALSE(RVParseOOXMLListType(u"none", lt));
    // "none" must leave the output variable alone, so a caller can keep its own default.
    EXPECT_EQ(lt, rtf_pn_Default);
    EXPECT_TRUE(RVParseOOXMLListType(u"decimalZero", lt));
    EXPECT_EQ(lt, rtf_pn_DecimalLeadingZero);
    // A numbering format with no counterpart still succeeds and falls back to plain decimal. The
    // previous result was DecimalLeadingZero, so the change is visible.
    EXPECT_TRUE(RVParseOOXMLListType(u"chineseCounting", lt));
    EXPECT_EQ(lt, rtf_pn_Decimal);
    TRVRTFPageNumberType pt{};
    EXPECT_TRUE(RVParseOOXMLPageNumberType(u"numberInDash", pt));
    EXPECT_EQ(pt, rtf_pntDecimalDash);
    EXPECT_FALSE(RVParseOOXMLPageNumberType(u"none", pt));
    EXPECT_EQ(RVParseOOXMLLevelSuffix(u"nothing"), rtf_lf_None);
    EXPECT_EQ(RVParseOOXMLLevelSuffix(u"tab"), rtf_lf_Tab);
    // The flag chooses header (true) or footer (false). "even" maps to the left-page variant,
    // "first" to the first-page one and "default" to the plain one.
    EXPECT_EQ(RVParseOOXMLHeaderFooterType(u"even", true), rtf_hf_HeaderL);
    EXPECT_EQ(RVParseOOXMLHeaderFooterType(u"first", false), rtf_hf_FooterF);
    EXPECT_EQ(RVParseOOXMLHeaderFooterType(u"default", false), rtf_hf_Footer);

    TOOXMLParaProp pp;
    // Names are matched with their "w:" prefix, so the bare "wordWrap" fails, and so does an
    // element such as w:rPr that is not a paragraph property.
    EXPECT_TRUE(RVGetOOXMLParaProp("w:wordWrap", pp));
    EXPECT_EQ(pp, rppWordWrap);
    EXPECT_FALSE(RVGetOOXMLParaProp("wordWrap", pp));
    EXPECT_FALSE(RVGetOOXMLParaProp("w:rPr", pp));
    TOOXMLTextProp tp;
    EXPECT_TRUE(RVGetOOXMLTextProp("w:w", tp));
    EXPECT_EQ(tp, rtpW);
    TOOXMLCellProp cp;
    EXPECT_TRUE(RVGetOOXMLCellProp("w:vMerge", cp));
    EXPECT_EQ(cp, rcpVMerge);
    TOOXMLRowProp rp;
    EXPECT_TRUE(RVGetOOXMLRowProp("w:trHeight", rp));
    EXPECT_EQ(rp, rrcpTRHeight);
    TOOXMLTableProp tbp;
    EXPECT_TRUE(RVGetOOXMLTableProp("w:tblW", tbp));
    EXPECT_EQ(tbp, rtbpTblW);
}

// ---------------------------------------------------------------- drawing values

TEST(DocxDrawing, ColorModel) {
    auto theme = Theme();
    // 0xFF010203 in the expected column is the default passed to the reader, returned for unknown
    // names, bad hex and unknown elements. Channels and opacity are in thousandths of a percent:
    // 50000 of 255 is 127.5, cut to 7F, and 200000 is limited to FF. For sysClr the known name
    // decides over lastClr. Hue, saturation and lightness are rescaled to 240, so a lum of 50000
    // becomes 120.
    struct Case {
        const char* Xml;
        TRVColor Want;
        Integer Opacity;
    } cases[] = {
        {"<a:scrgbClr r=\"100000\" g=\"50000\" b=\"0\"/>", 0xFFFF7F00, 100000},
        {"<a:scrgbClr r=\"200000\" g=\"0\" b=\"0\"><a:alpha val=\"50000\"/></a:scrgbClr>", 0xFFFF0000, 50000},
        {"<a:srgbClr val=\"123456\"/>", 0xFF123456, 100000},
        {"<a:srgbClr val=\"bad\"/>", 0xFF010203, 100000},
        {"<a:sysClr val=\"window\" lastClr=\"000000\"/>", 0xFFFFFFFF, 100000},
        {"<a:sysClr val=\"unknown\"/>", 0xFF010203, 100000},
        {"<a:prstClr val=\"dkGreen\"/>", 0xFF006400, 100000},
        {"<a:prstClr val=\"ltGray\"/>", 0xFFD3D3D3, 100000},
        {"<a:prstClr val=\"noSuchColour\"/>", 0xFF010203, 100000},
        {"<a:hslClr hue=\"0\" sat=\"100000\" lum=\"50000\"/>", RVHLSToColor(0, 120, 240, 255), 100000},
        {"<a:schemeClr val=\"accent1\"/>", 0xFF4472C4, 100000},
        {"<a:schemeClr val=\"accent9\"/>", 0xFF010203, 100000},
        {"<a:other/>", 0xFF010203, 100000},
    };
    for (const Case& c : cases) {
        // Both outputs start at 0, which shows that the opacity is written as 100000 even where
        // the colour falls back to the default.
        TRVColor color = 0;
        Integer opacity = 0;
        RVReadDrawingColor(El(std::string("<a:solidFill>") + c.Xml + "</a:solidFill>"), theme.get(), 0xFF010203, color, opacity);
        EXPECT_EQ(color, c.Want) << c.Xml;
        EXPECT_EQ(opacity, c.Opacity) << c.Xml;
    }
    // Luminance modulation: L * 0.6 + 96 (scheme colours only).
    TRVColor color;
    Integer opacity;
    RVReadDrawingColor(El("<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/>"
                          "</a:schemeClr></a:solidFill>"),
                       theme.get(), 0, color, opacity);
    // lumOff 40000 is 40% of 240, the 96 in the formula: a lightness of 124 becomes 74.4 + 96,
    // about 170.
    EXPECT_EQ(color, WithL(0xFF4472C4, LOf(0xFF4472C4) * 0.6 + 96));
    RVReadDrawingColor(El("<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"60000\"/></a:srgbClr></a:solidFill>"),
                       theme.get(), 0, color, opacity);
    // The same modulation on a plain RGB colour leaves it as it was.
    EXPECT_EQ(color, 0xFF4472C4u);
}

// Fill and outline are read independently of each other, from an element whose own name does not
// matter: both wps:spPr and a bare spPr are accepted.
TEST(DocxDrawing, ShapeAndBodyProperties) {
    TRVRTFTextBox box;
    // The box gets a border first, so that the snippet's noFill outline has one to remove. Type,
    // width and colour are all cleared, and the w="12700" on the same element does not bring the
    // width back.
    box.BoxProperties()->SetBorderType(rvrtfbbtSingle);
    box.BoxProperties()->SetBorderWidthEMU(9525);
    RVReadDrawingShapeProperties(El("<wps:spPr xmlns:wps=\"urn:x\"><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/>"
                                    "</a:srgbClr></a:solidFill><a:ln w=\"12700\"><a:noFill/></a:ln></wps:spPr>"),
                                 &box, nullptr);
    EXPECT_EQ(box.BoxProperties()->Color(), 0xFFFF0000u);
    EXPECT_EQ(box.BoxProperties()->Opacity(), 40000);
    EXPECT_EQ(box.BoxProperties()->BorderType(), rvrtfbbtNone);
    EXPECT_EQ(box.BoxProperties()->BorderWidthEMU(), 0);
    EXPECT_EQ(box.BoxProperties()->BorderColor(), 0u);

    TRVRTFTextBox b2;
    RVReadDrawingShapeProperties(El("<spPr><a:noFill/><a:ln w=\"25400\" cmpd=\"dbl\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                                    "</a:solidFill></a:ln></spPr>"),
                                 &b2, nullptr);
    // noFill gives the colour 0, the mark for no background, not black.
    EXPECT_EQ(b2.BoxProperties()->Color(), 0u);
    EXPECT_EQ(b2.BoxProperties()->BorderColor(), 0xFF0000FFu);
    EXPECT_EQ(b2.BoxProperties()->BorderWidthEMU(), 25400);
    EXPECT_EQ(b2.BoxProperties()->BorderType(), rvrtfbbtDouble);
    // An outline whose colour is fully transparent is no outline.
    RVReadDrawingShapeProperties(El("<spPr><a:ln><a:solidFill><a:srgbClr val=\"0000FF\"><a:alpha val=\"0\"/></a:srgbClr>"
                                    "</a:solidFill></a:ln></spPr>"),
                                 &b2, nullptr);
    // The box still had the double border of the call before, so None here shows that it was
    // replaced.
    EXPECT_EQ(b2.BoxProperties()->BorderType(), rvrtfbbtNone);

    TRVRTFTextBox b3;
    // lIns is the one inset written, yet all four paddings read 91440, a tenth of an inch.
    // spAutoFit makes the height follow the content.
    RVReadDrawingBodyProperties(El("<bodyPr lIns=\"91440\" anchor=\"ctr\"><a:spAutoFit/></bodyPr>"), &b3);
    auto* p = b3.BoxProperties();
    EXPECT_EQ(p->PaddingLeftEMU(), 91440);
    EXPECT_EQ(p->PaddingTopEMU(), 91440);
    EXPECT_EQ(p->PaddingRightEMU(), 91440);
    EXPECT_EQ(p->PaddingBottomEMU(), 91440);
    EXPECT_EQ(p->VAlign(), tlCenter);
    EXPECT_EQ(p->HeightType(), rvrtfbhtAuto);
    // A second read on the same box changes the top padding and the vertical alignment, and the
    // left padding keeps its value.
    RVReadDrawingBodyProperties(El("<bodyPr tIns=\"5\" anchor=\"b\"/>"), &b3);
    EXPECT_EQ(p->PaddingLeftEMU(), 91440);
    EXPECT_EQ(p->PaddingTopEMU(), 5);
    EXPECT_EQ(p->VAlign(), tlBottom);
}

// The drawing may offer alternatives for newer and older programs, so a position is searched for
// inside them as well as directly under the anchor.
TEST(DocxDrawing, AnchorPositionsAndExtent) {
    // positionH only inside mc:AlternateContent / mc:Choice; positionV only in the Fallback.
    TRVXMLNode anchor = El(
        "<wp:anchor><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionH relativeFrom=\"margin\">"
        "<wp14:pctPosHOffset>40000</wp14:pctPosHOffset></wp:positionH></mc:Choice><mc:Fallback>"
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"topMargin\"><wp:align>bottom</wp:align></wp:positionV></mc:Fallback>"
        "</mc:AlternateContent><wp:extent cx=\"1828800\" cy=\"914400\"/>"
        "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>50000</wp14:pctWidth></wp14:sizeRelH>"
        "<wp14:sizeRelV relativeFrom=\"page\"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV></wp:anchor>");
    TRVRTFTextBox box;
    RVReadDrawingHorizontalPosition(anchor, &box);
    RVReadDrawingVerticalPosition(anchor, &box);
    RVReadDrawingExtent(anchor, &box);
    auto* pos = box.BoxPosition();
    // The Choice and the Fallback both hold a horizontal position. The one in Choice is used, so
    // the anchor is the margin and the offset is 40000, or 40%, instead of 1 from the page.
    EXPECT_EQ(pos->HorizontalAnchor(), rvrtfhanMainTextArea);
    EXPECT_EQ(pos->HorizontalPositionKind(), rvrtffpkPercentPosition);
    EXPECT_EQ(pos->HorizontalOffset(), 40000);
    EXPECT_EQ(pos->VerticalAnchor(), rvrtfvanTopMargin);
    EXPECT_EQ(pos->VerticalPositionKind(), rvrtffpkAlignment);
    EXPECT_EQ(pos->VerticalAlignment(), rvrtffpvalBottom);
    auto* p = box.BoxProperties();
    EXPECT_EQ(p->WidthType(), rvrtfbwtRelMainTextArea);
    // Width has two meanings, told apart by WidthType: 50000 is 50% of the text area here and
    // replaces the 1828800 EMU from wp:extent. Height keeps 914400 EMU, one inch.
    EXPECT_EQ(p->Width(), 50000);
    EXPECT_EQ(p->HeightType(), rvrtfbhtAbsolute);  // a percentage of 0 is not applied
    EXPECT_EQ(p->Height(), 914400);

    // The vertical percentage element, and an absolute offset.
    TRVRTFTextBox b2;
    TRVXMLNode a2 = El("<wp:anchor><wp:positionV relativeFrom=\"page\"><wp14:pctPosVOffset>25000</wp14:pctPosVOffset>"
                       "</wp:positionV><wp:positionH relativeFrom=\"character\"><wp:posOffset>914400</wp:posOffset>"
                       "</wp:positionH></wp:anchor>");
    // The readers run in either order, and neither depends on which position element comes first
    // in the anchor.
    RVReadDrawingVerticalPosition(a2, &b2);
    RVReadDrawingHorizontalPosition(a2, &b2);
    EXPECT_EQ(b2.BoxPosition()->VerticalPositionKind(), rvrtffpkPercentPosition);
    EXPECT_EQ(b2.BoxPosition()->VerticalOffset(), 25000);
    EXPECT_EQ(b2.BoxPosition()->VerticalAnchor(), rvrtfvanPage);
    EXPECT_EQ(b2.BoxPosition()->HorizontalPositionKind(), rvrtffpkAbsPosition);
    EXPECT_EQ(b2.BoxPosition()->HorizontalOffset(), 914400);
    EXPECT_EQ(b2.BoxPosition()->HorizontalAnchor(), rvrtfhanCharacter);
}

TEST(DocxDrawing, VmlPositionAndSize) {
    // Turns a style attribute into the list of declarations that the VML readers take. The test
    // keeps ownership and lends the list through get(), so it has to outlive the call.
    auto styleOf = [](const char16_t* css) {
        std::unique_ptr<TRVStringList> list;
        EXPECT_TRUE(RVParseCSSDeclarations(css, list)) << rtl::ToUTF8(css);
        return list;
    };
    TRVRTFTextBox box;
    auto s1 = styleOf(u"position:absolute;mso-left-percent:250;margin-left:72pt;mso-position-horizontal-relative:page");
    RVReadVMLHorizontalPosition(s1.get(), &box);
    EXPECT_EQ(box.BoxPosition()->HorizontalPositionKind(), rvrtffpkPercentPosition);
    // VML percentages are in tenths of a percent and are stored in thousandths: 250 is 25%, kept
    // as 25000.
    EXPECT_EQ(box.BoxPosition()->HorizontalOffset(), 25000);  // margin-left only for absolute positions
    EXPECT_EQ(box.BoxPosition()->HorizontalAnchor(), rvrtfhanPage);

    auto s2 = styleOf(u"mso-position-horizontal:center;margin-left:72pt");
    RVReadVMLHorizontalPosition(s2.get(), &box);
    EXPECT_EQ(box.BoxPosition()->HorizontalPositionKind(), rvrtffpkAlignment);
    EXPECT_EQ(box.BoxPosition()->HorizontalAlignment(), rvrtffphalCenter);
    // The box is reused on purpose: 25000 is left over from the first style, which shows that
    // margin-left is not read when an alignment is given.
    EXPECT_EQ(box.BoxPosition()->HorizontalOffset(), 25000);

    auto s3 = styleOf(u"margin-top:1in;mso-position-vertical-relative:line");
    RVReadVMLVerticalPosition(s3.get(), &box);
    EXPECT_EQ(box.BoxPosition()->VerticalPositionKind(), rvrtffpkAbsPosition);
    // One inch is 914400 EMU, the same as 72pt, so units other than points have to be converted
    // too.
    EXPECT_EQ(box.BoxPosition()->VerticalOffset(), 914400);
    EXPECT_EQ(box.BoxPosition()->VerticalAnchor(), rvrtfvanLine);

    auto s4 = styleOf(u"width:144pt;height:72pt;mso-width-percent:400;mso-width-relative:margin;"
                      u"mso-height-percent:0;mso-height-relative:page");
    RVReadVMLSize(s4.get(), &box);
    EXPECT_EQ(box.BoxProperties()->WidthType(), rvrtfbwtRelMainTextArea);
    // 400 tenths of a percent become 40000, which takes the place of the 144pt width.
    EXPECT_EQ(box.BoxProperties()->Width(), 40000);
    EXPECT_EQ(box.BoxProperties()->HeightType(), rvrtfbhtAbsolute);  // percent 0: back to absolute
    EXPECT_EQ(box.BoxProperties()->Height(), 914400);

    EXPECT_EQ(RVParseVMLTextAnchor(u"middle"), tlCenter);
    EXPECT_EQ(RVParseVMLLineStyle(u"thickBetweenThin"), rvrtfbbtTriple);
    EXPECT_EQ(RVParseVMLVerticalAlign(u"outside"), rvrtffpvalBottom);
    EXPECT_EQ(RVParseVMLHorizontalRelative(u"text"), rvrtfhanMainTextArea);
    // An empty value gives the paragraph, the anchor for a style that does not name one.
    EXPECT_EQ(RVParseVMLVerticalRelative(u""), rvrtfvanParagraph);
    // The VML "text" above and the DrawingML "column" here lead to the same anchor, although the
    // two formats have separate parsers.
    EXPECT_EQ(RVParseDrawingHorizontalRelative(u"column"), rvrtfhanMainTextArea);
    EXPECT_EQ(RVParseDrawingCompoundLine(u"tri"), rvrtfbbtTriple);
}
