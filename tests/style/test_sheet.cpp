// The style sheet component: default styles, shared settings through MainRVStyle, the style
// templates rule, searches that append, CSS lengths and the stream helpers.
#include <gtest/gtest.h>

#include "StyleTestUtil.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

TEST(StyleSheet, NewSheetHasTheDefaultStyles) {
    TRVStyle st;
    // The two ASSERT counts guard the indexed reads below. With fewer than six text styles or two
    // paragraph styles the test stops here, before Items is asked for an index that does not
    // exist.
    ASSERT_EQ(st.TextStyles()->Count(), 6);
    ASSERT_EQ(st.ParaStyles()->Count(), 2);
    EXPECT_EQ(st.ListStyles()->Count(), 0);
    EXPECT_EQ(st.StyleTemplates()->Count(), 0);
    struct Row {
        const char16_t* Name;
        fmx::TFontStyles Style;
        TRVColor Color;
        bool Jump;
    };
    // The rows follow the index order of the collection, and other tests lean on it: style 3 is
    // the one the search test copies, and rows 4 and 5 differ only in their name, which gives that
    // search two equal candidates.
    const Row rows[] = {{u"Normal text", {}, 0xFF000000, false},
                        {u"Heading", {fmx::fsBold}, 0xFF0000FF, false},
                        {u"Subheading", {fmx::fsBold}, 0xFF000080, false},
                        {u"Keywords", {fmx::fsItalic}, 0xFF800000, false},
                        {u"Jump 1", {fmx::fsUnderline}, 0xFF008000, true},
                        {u"Jump 2", {fmx::fsUnderline}, 0xFF008000, true}};
    for (int i = 0; i < 6; ++i) {
        // Adds the index to the failure messages of this pass, since the expectations below read
        // the same for all six styles.
        SCOPED_TRACE(i);
        TFontInfo* f = st.TextStyles()->Items(i);
        EXPECT_EQ(f->StyleName(), rows[i].Name);
        EXPECT_EQ(f->Style(), rows[i].Style);
        EXPECT_EQ(f->Color(), rows[i].Color);
        EXPECT_EQ(f->Jump(), rows[i].Jump);
        EXPECT_EQ(f->FontName(), u"Arial");
        EXPECT_EQ(f->FontSize(), 10);
    }
    EXPECT_EQ(st.TextStyles()->Items(4)->JumpCursor(), -21);
    EXPECT_EQ(st.ParaStyles()->Items(0)->StyleName(), u"");
    EXPECT_EQ(st.ParaStyles()->Items(1)->StyleName(), u"Centered");
    EXPECT_EQ(st.ParaStyles()->Items(1)->Alignment(), rvaCenter);
    EXPECT_EQ(st.ParaStyles()->Items(0)->Alignment(), rvaLeft);
}

TEST(StyleSheet, SettingsDefaults) {
    TRVStyle st;
    EXPECT_EQ(st.DefTabWidth(), 48);
    EXPECT_EQ(st.JumpCursor(), -21);
    EXPECT_EQ(st.LineSelectCursor(), -2);
    EXPECT_EQ(st.Units(), rvstuPixels);
    EXPECT_EQ(st.UnitsPixelsPerInch(), 96);
    EXPECT_EQ(st.SelOpacity(), 100000);
    // The component's own default is 0, while the INI form takes opaque white as its default. That
    // is why a new sheet still writes Color=0 to an INI section.
    EXPECT_EQ(st.Color(), 0u);
    EXPECT_EQ(st.SelColor(), 0xFF0078FFu);
    EXPECT_EQ(st.GetColorProperty(rvscpFloatingLineColor), 0xFF8AA2BDu);
    EXPECT_EQ(st.GetColorProperty(rvscpLiveSpellingColor), 0xFFFF0000u);
    EXPECT_EQ(st.GetNumberingTypeProperty(rvsntpFootnote), rvseqDecimal);
    EXPECT_EQ(st.GetNumberingTypeProperty(rvsntpEndnote), rvseqLowerRoman);
    EXPECT_EQ(st.GetNumberingTypeProperty(rvsntpSidenote), rvseqLowerAlpha);
    EXPECT_TRUE(st.DefaultUnicodeStyles());
    EXPECT_FALSE(st.GetBooleanProperty(rvsbpFullRedraw));
    EXPECT_TRUE(st.UseSound());
    EXPECT_TRUE(st.FootnotePageReset());
    EXPECT_EQ(st.GridReadOnlyStyle(), rvpsClear);
    EXPECT_EQ(st.LineWrapMode(), rvWrapNormal);
    EXPECT_EQ(st.SelectionMode(), rvsmWord);
    EXPECT_EQ(st.TextBackgroundKind(), rvtbkItems);
    EXPECT_EQ(st.FieldHighlightType(), rvfhCurrent);
}

TEST(StyleSheet, MainSheetSharesSettings) {
    TRVStyle main, other;
    // The two sheets start with different values, so each later read tells whose storage it came
    // from: the 7 kept by other is hidden by main's 100 as soon as the link is set.
    main.SetDefTabWidth(100);
    other.SetDefTabWidth(7);
    other.SetMainRVStyle(&main);
    EXPECT_EQ(other.DefTabWidth(), 100);
    // Setters go through the link as well. The 200 set on other is read back from main, so code
    // that changes a linked sheet changes the settings of the main one.
    other.SetDefTabWidth(200);
    EXPECT_EQ(main.DefTabWidth(), 200);
    other.SetUnits(rvstuTwips);
    EXPECT_EQ(main.Units(), rvstuTwips);
    EXPECT_EQ(other.GraphicInterface(), main.GraphicInterface());
    EXPECT_EQ(other.StyleTemplates(), main.StyleTemplates());
    // The collections stay the sheet's own.
    EXPECT_NE(other.TextStyles(), main.TextStyles());

    // Clearing keeps the values it had, in storage of its own.
    other.SetMainRVStyle(nullptr);
    EXPECT_EQ(other.DefTabWidth(), 200);
    EXPECT_EQ(other.Units(), rvstuTwips);
    // If the two sheets still shared storage after the link was cleared, main would read 5 on the
    // next line instead of 200.
    other.SetDefTabWidth(5);
    EXPECT_EQ(main.DefTabWidth(), 200);
    EXPECT_NE(other.GraphicInterface(), main.GraphicInterface());
}

TEST(StyleSheet, MainSheetChainIsFollowedAndSelfIsNull) {
    TRVStyle a, b, c;
    a.SetDefTabWidth(33);
    b.SetMainRVStyle(&a);
    c.SetMainRVStyle(&b);
    // The value is two links away: c refers to b and b refers to a. Nothing was ever set on b or
    // c, so 33 can only come from the end of the chain.
    EXPECT_EQ(c.DefTabWidth(), 33);
    // Passing the sheet itself counts as passing null. The link to b is dropped and c keeps the
    // value it saw through the chain, instead of pointing at itself and being followed without
    // end.
    c.SetMainRVStyle(&c);
    EXPECT_EQ(c.MainRVStyle(), nullptr);
    EXPECT_EQ(c.DefTabWidth(), 33);  // copied from the chain when cleared
}

TEST(StyleSheet, MainSheetCycleIsRefused) {
    TRVStyle a, b;
    b.SetMainRVStyle(&a);
    // b already refers to a, so this link would close a loop and a lookup along the chain would
    // have no end. The call has to throw before it changes anything, which the next two lines
    // check on both sheets.
    EXPECT_THROW(a.SetMainRVStyle(&b), ERodoVudaError);
    EXPECT_EQ(a.MainRVStyle(), nullptr);
    EXPECT_EQ(b.MainRVStyle(), &a);
    a.SetDefTabWidth(12);
    EXPECT_EQ(b.DefTabWidth(), 12);  // still usable
}

TEST(StyleSheet, DestroyingTheMainSheetClearsTheReference) {
    TRVStyle other;
    {
        // main is declared after other and dies first, at the end of this block, while other still
        // refers to it. other then has to drop the pointer and take over the values, or the reads
        // below would touch a destroyed object.
        TRVStyle main;
        main.SetDefTabWidth(77);
        main.SetSelColor(0xFF123456);
        other.SetMainRVStyle(&main);
    }
    EXPECT_EQ(other.MainRVStyle(), nullptr);
    EXPECT_EQ(other.DefTabWidth(), 77);
    EXPECT_EQ(other.SelColor(), 0xFF123456u);
}

TEST(StyleSheet, StyleTemplatesCannotBeAssignedWithMainSheet) {
    TRVStyle main, other;
    other.SetMainRVStyle(&main);
    TRVStyleTemplateCollection templates;
    // A try block is used rather than EXPECT_THROW because the message text is checked too. FAIL
    // covers the case that nothing is thrown.
    try {
        other.SetStyleTemplates(&templates);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign StyleTemplate property because MainRVStyle is assigned");
    }
    // The collection that is already active is silently accepted.
    EXPECT_NO_THROW(other.SetStyleTemplates(other.StyleTemplates()));
    // main has no main sheet of its own, so the assignment refused for other goes through here.
    EXPECT_NO_THROW(main.SetStyleTemplates(&templates));
}

TEST(StyleSheet, UnitsWithoutConversionOnlyRelabel) {
    TRVStyle st;
    st.ParaStyles()->Items(0)->SetLeftIndent(30);
    // Changing the unit does not rescale lengths: the tab width stays 48 and the indent stays 30,
    // although both now count twips. A caller that wants to keep the physical size has to convert
    // the numbers as well.
    st.SetUnits(rvstuTwips);
    EXPECT_EQ(st.DefTabWidth(), 48);
    EXPECT_EQ(st.ParaStyles()->Items(0)->LeftIndent(), 30);
}

TEST(StyleSheet, ZeroResolutionIsTakenAsDefault) {
    TRVStyle st;
    st.SetUnitsPixelsPerInch(0);
    EXPECT_EQ(st.UnitsPixelsPerInch(), 96);
    // A negative resolution ends at 96 just as zero does. The 120 that follows shows that a
    // positive value is kept.
    st.SetUnitsPixelsPerInch(-5);
    EXPECT_EQ(st.UnitsPixelsPerInch(), 96);
    st.SetUnitsPixelsPerInch(120);
    EXPECT_EQ(st.UnitsPixelsPerInch(), 120);
}

TEST(StyleSheet, FindTextStyleAppendsWhenNothingMatches) {
    TRVStyle st;
    TFontInfo probe;
    // The probe is a copy of style 3, so the first search returns 3 and adds nothing.
    probe.Assign(st.TextStyles()->Items(3));
    EXPECT_EQ(st.FindTextStyle(&probe), 3);
    probe.SetFontSize(13);
    // Size 13 matches none of the six styles, so a new one is appended at index 6 and marked as
    // not standard. A search can therefore change the sheet, and callers must expect the count to
    // grow.
    Integer n = st.FindTextStyle(&probe);
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(st.TextStyles()->Items(6)->Standard());
    EXPECT_EQ(st.FindTextStyle(&probe), 6);  // found now, not appended again
    EXPECT_EQ(st.TextStyles()->Count(), 7);
    // A style changed after the search is found by its new properties.
    st.TextStyles()->Items(6)->SetColor(0xFF112233);
    // Style 6 now has another colour, so the unchanged probe misses it and is appended once more,
    // at 7.
    EXPECT_EQ(st.FindTextStyle(&probe), 7);
    probe.SetColor(0xFF112233);
    // With the new colour the probe meets style 6 again. A lookup that remembered the old
    // properties of style 6 would fail in this call or in the one before.
    EXPECT_EQ(st.FindTextStyle(&probe), 6);
}

TEST(StyleSheet, FindTextStylePrefersStyleZeroThenLowestIndex) {
    TRVStyle st;
    TFontInfo probe;
    probe.Assign(st.TextStyles()->Items(5));  // equal to 4 as well
    probe.SetStyleName(u"whatever");          // names do not take part
    EXPECT_EQ(st.FindTextStyle(&probe), 4);
    probe.Assign(st.TextStyles()->Items(0));
    // Styles 0 and 2 now have equal properties, and the answer must be 0.
    st.TextStyles()->Items(2)->Assign(st.TextStyles()->Items(0));
    EXPECT_EQ(st.FindTextStyle(&probe), 0);
}

TEST(StyleSheet, FindParaStyleAppendsWhenNothingMatches) {
    TRVStyle st;
    TParaInfo probe;
    // Only the alignment is set on the probe, never a name, yet it matches the default style
    // called Centered: names take no part in this search either.
    probe.SetAlignment(rvaCenter);
    EXPECT_EQ(st.FindParaStyle(&probe), 1);
    probe.Border()->SetStyle(rvbSingle);  // border changes are seen as well
    EXPECT_EQ(st.FindParaStyle(&probe), 2);
    EXPECT_FALSE(st.ParaStyles()->Items(2)->Standard());
    EXPECT_EQ(st.FindParaStyle(&probe), 2);
}

TEST(StyleSheet, CSSSizes) {
    TRVStyle st;
    EXPECT_EQ(st.GetCSSSize(16), "16px");
    EXPECT_EQ(st.GetCSSSizeW(16), u"16px");
    st.SetUnits(rvstuTwips);
    EXPECT_EQ(st.GetCSSSize(240), "12pt");
    // A point has 20 twips: 240 / 20 = 12, 210 / 20 = 10.5 and 215 / 20 = 10.75. A whole result is
    // written without a decimal part.
    EXPECT_EQ(st.GetCSSSize(210), "10.5pt");
    EXPECT_EQ(st.GetCSSSize(215), "10.75pt");
    st.SetUnits(rvstuEMU);
    // A point has 12700 EMU, so this is exactly one point.
    EXPECT_EQ(st.GetCSSSize(12700), "1pt");
}

TEST(StyleSheet, StreamHelpers) {
    TBytesStream s;
    RVWriteAnsiString(&s, "ab");
    RVWriteLine(&s, "cd");
    // The flag decides about the line end: "e" with false stays on the line that "f" with true
    // then closes. RVWriteLine has no flag and ends its line itself.
    RVWriteAnsiStringLn(&s, "e", false);
    RVWriteAnsiStringLn(&s, "f", true);
    EXPECT_EQ(s.Bytes(), "abcd\r\nef\r\n");
}

TEST(StyleSheet, AddAndDeleteTextStyle) {
    TRVStyle st;
    EXPECT_EQ(st.AddTextStyle(), 6);
    st.TextStyles()->Items(6)->SetStyleName(u"x");
    // AddTextStyle returned the old count, 6, as the new index. Deleting style 1 moves the later
    // ones down by one: Subheading goes from 2 to 1 and the new style from 6 to 5. A style number
    // kept from before the deletion may now mean another style.
    st.DeleteTextStyle(1);
    EXPECT_EQ(st.TextStyles()->Count(), 6);
    EXPECT_EQ(st.TextStyles()->Items(1)->StyleName(), u"Subheading");
    EXPECT_EQ(st.TextStyles()->Items(5)->StyleName(), u"x");
}

}  // namespace

namespace {

std::string SheetBytes(TRVStyle* St) {
    // Called here so that the stream tests need no call of their own. ReadSheet has none and
    // relies on SheetBytes having run earlier in the same test.
    styletest::Init();
    TBytesStream s;
    TRVWriter w(&s, 4096);
    w.WriteRootComponent(St);
    return s.Bytes();
}

void ReadSheet(const std::string& Bytes, TRVStyle* St) {
    TBytesStream s(Bytes);
    TReader r(&s, 4096);
    r.ReadRootComponent(St);
    // The reader must have used up the stream. Bytes left over would mean that writing and reading
    // disagree on where the component ends.
    EXPECT_EQ(r.Remaining(), 0);
}

TEST(StyleSheetStream, NewSheetBytes) {
    TRVStyle st;
    std::string bytes = SheetBytes(&st);
    // Settings at their defaults are not written; the two default collections are.
    EXPECT_EQ(bytes.substr(0, 14), "TPF0\x08TRVStyle\x00"s);
    EXPECT_EQ(bytes.find("DefTabWidth"), std::string::npos);
    // The byte in front is the length of the name, 10 letters. Searching with it and with the type
    // byte behind the name finds the property itself, not just the same word somewhere in the
    // data.
    EXPECT_NE(bytes.find("\x0A" "TextStyles\x0E"s), std::string::npos);
    EXPECT_NE(bytes.find("\x0A" "ParaStyles\x0E"s), std::string::npos);
    EXPECT_EQ(bytes.find("ListStyles"), std::string::npos);
}

TEST(StyleSheetStream, EverySettingRoundTrips) {
    TRVStyle st;
    st.SetDefaultUnicodeStyles(false);
    st.SetSpacesInTab(4);
    st.SetDefTabWidth(60);
    st.SetJumpCursor(-3);
    st.SetLineSelectCursor(-4);
    st.SetUseSound(false);
    // Each colour gets its own value, 0x10203000 plus its index, so two properties swapped on the
    // way through the stream would show up.
    for (int i = 0; i < RVStyleColorPropertyCount; ++i)
        st.SetColorProperty(static_cast<TRVStyleColorProperty>(i), 0x10203000u + static_cast<TRVColor>(i));
    st.SetSelOpacity(40000);
    st.SetGridStyle(rvpsDot);
    st.SetGridReadOnlyStyle(rvpsDash);
    st.SetSelectionMode(rvsmParagraph);
    st.SetSelectionStyle(rvssLines);
    st.SetTextBackgroundKind(rvtbkLines);
    st.SetFieldHighlightType(rvfhAlways);
    st.SetNumberingTypeProperty(rvsntpFootnote, rvseqUpperRoman);
    st.SetNumberingTypeProperty(rvsntpEndnote, rvseqUpperAlpha);
    st.SetNumberingTypeProperty(rvsntpSidenote, rvseqDecimal);
    st.SetFootnotePageReset(false);
    st.SetLineWrapMode(rvWrapAnywhere);
    st.SetDefCodePage(1251);
    // Set after the tab width on purpose or not, the unit leaves the 60 above untouched, because
    // no conversion takes place.
    st.SetUnits(rvstuTwips);
    st.SetUnitsPixelsPerInch(72);
    st.SetSelectionHandleKind(rvshkCircle);
    st.SetParaBackAroundContent(true);
    st.TextStyles()->Items(2)->SetCharSpacing(30);
    st.TextStyles()->Add()->SetFontName(u"Courier New");
    st.ParaStyles()->Items(1)->SetLeftIndent(720);
    st.ParaStyles()->Items(1)->Tabs()->Add()->SetPosition(1440);

    std::string bytes = SheetBytes(&st);
    TRVStyle back;
    ReadSheet(bytes, &back);
    EXPECT_FALSE(back.DefaultUnicodeStyles());
    EXPECT_EQ(back.SpacesInTab(), 4);
    EXPECT_EQ(back.DefTabWidth(), 60);
    EXPECT_EQ(back.JumpCursor(), -3);
    EXPECT_EQ(back.LineSelectCursor(), -4);
    EXPECT_FALSE(back.UseSound());
    for (int i = 0; i < RVStyleColorPropertyCount; ++i)
        EXPECT_EQ(back.GetColorProperty(static_cast<TRVStyleColorProperty>(i)), 0x10203000u + static_cast<TRVColor>(i))
            << i;
    EXPECT_EQ(back.SelOpacity(), 40000);
    EXPECT_EQ(back.GridStyle(), rvpsDot);
    EXPECT_EQ(back.GridReadOnlyStyle(), rvpsDash);
    EXPECT_EQ(back.SelectionMode(), rvsmParagraph);
    EXPECT_EQ(back.SelectionStyle(), rvssLines);
    EXPECT_EQ(back.TextBackgroundKind(), rvtbkLines);
    EXPECT_EQ(back.FieldHighlightType(), rvfhAlways);
    EXPECT_EQ(back.GetNumberingTypeProperty(rvsntpFootnote), rvseqUpperRoman);
    EXPECT_EQ(back.GetNumberingTypeProperty(rvsntpEndnote), rvseqUpperAlpha);
    EXPECT_EQ(back.GetNumberingTypeProperty(rvsntpSidenote), rvseqDecimal);
    EXPECT_FALSE(back.FootnotePageReset());
    EXPECT_EQ(back.LineWrapMode(), rvWrapAnywhere);
    EXPECT_EQ(back.DefCodePage(), 1251u);
    EXPECT_EQ(back.Units(), rvstuTwips);
    EXPECT_EQ(back.UnitsPixelsPerInch(), 72);
    EXPECT_EQ(back.SelectionHandleKind(), rvshkCircle);
    EXPECT_TRUE(back.ParaBackAroundContent());
    // Seven styles are the six defaults plus the added one. back had six of its own, so a reader
    // that appended instead of replacing would give 13.
    ASSERT_EQ(back.TextStyles()->Count(), 7);
    EXPECT_EQ(back.TextStyles()->Items(2)->CharSpacing(), 30);
    EXPECT_EQ(back.TextStyles()->Items(6)->FontName(), u"Courier New");
    EXPECT_EQ(back.ParaStyles()->Items(1)->LeftIndent(), 720);
    EXPECT_EQ(back.ParaStyles()->Items(1)->Tabs()->Items(0)->Position(), 1440);
    // Writing the loaded sheet again must give the same bytes. This also covers written properties
    // that no expectation above names.
    EXPECT_EQ(SheetBytes(&back), bytes);
}

TEST(StyleSheetStream, ZeroResolutionInAStreamIsTakenAsDefault) {
    TRVStyle st;
    st.SetUnitsPixelsPerInch(120);
    std::string bytes = SheetBytes(&st);
    // 0x12 is the length of the name, 18 letters, and 0x78 at the end is the value 120. The
    // resolution is set to 120 because a default of 96 would not be written at all.
    std::string key = "\x12" "UnitsPixelsPerInch\x02\x78"s;
    std::size_t at = bytes.find(key);
    // Without a match, at would be npos and the patch below would write to a wrong place.
    ASSERT_NE(at, std::string::npos);
    // The setter never stores 0, so the stream itself is changed: the last byte of the key, the
    // 120, becomes 0. No length changes, so the rest of the stream can still be read.
    bytes[at + key.size() - 1] = 0;
    TRVStyle back;
    ReadSheet(bytes, &back);
    EXPECT_EQ(back.UnitsPixelsPerInch(), 96);
}

}  // namespace
