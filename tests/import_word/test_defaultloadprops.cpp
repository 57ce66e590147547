// The default load properties: initial values, font names for CSS font-family lists, the
// independence of the named font entries and the process-wide instance.
#include <gtest/gtest.h>

#include "style/fmxRVDefReadProps.h"

namespace {

// Folds text to ASCII for failure messages only, so the loss never affects a comparison. Each
// UTF-16 unit from 0x80 up becomes one "?", so "élégance" prints as "?l?gance".
std::string U8(const String& S) {
    std::string r;
    for (Char c : S) r += c < 0x80 ? static_cast<char>(c) : '?';
    return r;
}

TEST(DefaultLoadProperties, NewInstanceHasTheInitialFormatting) {
    TRVDefaultLoadProperties p;
    // Headings: round(24 * factor / 2) * 2 with the factors 2, 1.5, 1.17, 1, 0.83, 0.67.
    const Integer headings[] = {48, 36, 28, 24, 20, 16};
    // The enumerator doubles as the array index, so rvftH1 has to be 0 and the six headings
    // consecutive. The doubled rounding keeps sizes even: for H3, 24 * 1.17 / 2 = 14.04, rounded
    // to 14, gives 28.
    for (Integer i = rvftH1; i <= rvftH6; ++i) {
        const TRVFormattingDefaultItem item = p.GetDefaultProperties(static_cast<TRVFormattingType>(i));
        EXPECT_EQ(item.FontSizeDouble, headings[i]) << "H" << i + 1;
        EXPECT_EQ(item.FontName, u"");
        // Colours carry alpha in the top byte: this is opaque black, and the link's 0xFF0000FF
        // below is opaque blue.
        EXPECT_EQ(item.Color, 0xFF000000u);
        EXPECT_TRUE(item.Style == fmx::TFontStyles{fmx::fsBold});
    }
    const TRVFormattingDefaultItem link = p.GetDefaultProperties(rvftHyperlink);
    // A link record brings only colour and underline; its size stays 0, unlike the headings, which
    // have sizes of their own.
    EXPECT_EQ(link.FontSizeDouble, 0);
    EXPECT_EQ(link.FontName, u"");
    EXPECT_EQ(link.Color, 0xFF0000FFu);
    EXPECT_TRUE(link.Style == fmx::TFontStyles{fmx::fsUnderline});

    // Indexed by TRVFontSizeType from rvfstDefault, so the first 24 is the default entry and the
    // second, at index 4, belongs to the graded sizes.
    const Integer sizes[] = {24, 16, 18, 20, 24, 28, 36, 48, 56};
    for (Integer i = rvfstDefault; i <= rvfstXXXLarge; ++i)
        EXPECT_EQ(p.GetDefaultFontSizesDouble(static_cast<TRVFontSizeType>(i)), sizes[i]) << i;
    EXPECT_EQ(p.DefaultFontSizeDouble(), 24);
    EXPECT_EQ(p.ListMarkerIndentPix(), 24);
}

TEST(DefaultLoadProperties, GenericFamiliesHaveTheirCssNamesAndFonts) {
    struct Row {
        TRVGenericFontFamily Family;
        const char16_t* Css;
        const char16_t* Font;
    };
    const Row rows[] = {
        {rvgffRVDefault, u"", u"Tahoma"},
        {rvgffSerif, u"serif", u"Times New Roman"},
        {rvgffSansSerif, u"sans-serif", u"Arial"},
        {rvgffMonospace, u"monospace", u"Courier New"},
        {rvgffCursive, u"cursive", u"Comic Sans MS"},
        {rvgffFantasy, u"fantasy", u"Impact"},
        {rvgffSystemUI, u"system-ui", u"Segoe UI"},
        {rvgffUISerif, u"ui-serif", u"Times New Roman"},
        {rvgffUISansSerif, u"ui-sans-serif", u"Arial"},
        {rvgffUIMonospace, u"ui-monospace", u"Courier New"},
        {rvgffUIRrounded, u"ui-rounded", u"Arial"},
        {rvgffEmoji, u"emoji", u"Arial"},
        {rvgffMath, u"math", u"Arial"},
        {rvgffFangsong, u"fangsong", u"FangSong"},
        {rvgffRVSymbols, u"rv:symbols", u"Segoe UI Symbol"},
        {rvgffRVBullets, u"rv:bullets", u"Tahoma"},
    };
    // A family added to the enumeration without a row here stops the test before the loop.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(RVGenericFontFamilyCount));
    TRVDefaultLoadProperties p;
    for (const Row& r : rows) {
        EXPECT_EQ(p.GetGenericFontFamilyNames(r.Family), r.Css) << r.Family;
        EXPECT_EQ(p.GetGenericFontNames(r.Family), r.Font) << r.Family;
        // Starts at the last family, so a lookup that returned true without writing its result
        // would fail in every row but the last.
        TRVGenericFontFamily found = rvgffRVBullets;
        ASSERT_TRUE(p.GetGenericFontFamily(r.Css, found)) << r.Family;
        EXPECT_EQ(found, r.Family);
    }
    TRVGenericFontFamily found = rvgffSerif;
    // Starting from rvgffSerif, the change to rvgffSansSerif shows that letter case is ignored and
    // the result is really written.
    EXPECT_TRUE(p.GetGenericFontFamily(u"SANS-Serif", found));
    EXPECT_EQ(found, rvgffSansSerif);
    // The name is compared whole, with its trailing space. Trimming belongs to GetFontName, which
    // does accept "  Serif ,Arial".
    EXPECT_FALSE(p.GetGenericFontFamily(u"serif ", found));
    EXPECT_FALSE(p.GetGenericFontFamily(u"Arial", found));
    EXPECT_EQ(found, rvgffSansSerif);  // unchanged when nothing matches
}

TEST(DefaultLoadProperties, FontNameOfAFontFamilyValue) {
    struct Row {
        const char16_t* Value;
        const char16_t* Font;
    };
    // The first entry that is neither blank nor a var() decides, and later ones are not looked at.
    // A generic name gives its configured font; another name is trimmed and gets a capital first
    // letter, "verdana , serif" giving "Verdana". A quoted name keeps its quotes and its case,
    // since its first character is the quote. With no usable entry the default font is returned.
    const Row rows[] = {
        {u"var(--main-font), \"Open Sans\", sans-serif", u"\"Open Sans\""},
        {u"VAR(--x),'times new roman',serif", u"'times new roman'"},
        {u"monospace", u"Courier New"},
        {u"MONOSPACE", u"Courier New"},
        {u"  Serif ,Arial", u"Times New Roman"},
        {u"cursive", u"Comic Sans MS"},
        {u"rv:bullets", u"Tahoma"},
        {u"verdana", u"Verdana"},
        {u"verdana , serif", u"Verdana"},
        {u"\tgeorgia\r\n, serif", u"Georgia"},
        {u"my font", u"My font"},
        {u"\u00e9l\u00e9gance", u"\u00c9l\u00e9gance"},
        {u"", u"Tahoma"},
        {u"var(--a), , var(--b)", u"Tahoma"},
        {u",,,", u"Tahoma"},
        {u"   ", u"Tahoma"},
    };
    TRVDefaultLoadProperties p;
    for (const Row& r : rows) EXPECT_EQ(p.GetFontName(String(r.Value)), r.Font) << U8(r.Value);
}

TEST(DefaultLoadProperties, FontNameOfAList) {
    TRVDefaultLoadProperties p;
    TRVStringList list;
    // An empty list falls back to the default font, as does one holding only entries that are
    // passed over.
    EXPECT_EQ(p.GetFontName(list), u"Tahoma");
    list.Add(u"");
    list.Add(u"var(--x)");
    EXPECT_EQ(p.GetFontName(list), u"Tahoma");
    // An empty entry is passed over, not taken for the default family.
    list.Add(u"fantasy");
    // Not reached: "fantasy" before it already resolves to Impact.
    list.Add(u"arial");
    EXPECT_EQ(p.GetFontName(list), u"Impact");
    TRVStringList names;
    names.Add(u"arial narrow");
    names.Add(u"serif");
    // Only the first letter of the whole name is raised, not that of each word.
    EXPECT_EQ(p.GetFontName(names), u"Arial narrow");
}

TEST(DefaultLoadProperties, ConfiguredFontsAreUsedAndStayIndependent) {
    TRVDefaultLoadProperties p;
    p.SetDefaultMonoSpacedFontName(u"DejaVu Sans Mono");
    EXPECT_EQ(p.GetFontName(String(u"monospace")), u"DejaVu Sans Mono");
    EXPECT_EQ(p.GetGenericFontNames(rvgffMonospace), u"DejaVu Sans Mono");
    // Both monospace families start as Courier New but are separate entries, so setting one leaves
    // the other.
    EXPECT_EQ(p.GetGenericFontNames(rvgffUIMonospace), u"Courier New");

    p.SetDefaultFontName(u"Liberation Sans");
    // The bullet font also starts as Tahoma, so only a change of the default font can show that
    // the two are not shared.
    EXPECT_EQ(p.DefaultBulletFontName(), u"Tahoma");
    EXPECT_EQ(p.GetFontName(String()), u"Liberation Sans");
    EXPECT_EQ(p.GetFontName(String(u"var(--x)")), u"Liberation Sans");
    p.SetDefaultBulletFontName(u"Symbola");
    EXPECT_EQ(p.DefaultFontName(), u"Liberation Sans");
    EXPECT_EQ(p.GetGenericFontNames(rvgffRVBullets), u"Symbola");
    p.SetDefaultUnicodeSymbolFontName(u"Noto Sans Symbols");
    EXPECT_EQ(p.GetFontName(String(u"rv:symbols")), u"Noto Sans Symbols");

    // The default size is the rvfstDefault entry; heading sizes are not derived again.
    p.SetDefaultFontSizeDouble(30);
    EXPECT_EQ(p.GetDefaultFontSizesDouble(rvfstDefault), 30);
    // Deriving the headings again from 30 would give 60 here.
    EXPECT_EQ(p.GetDefaultProperties(rvftH1).FontSizeDouble, 48);
    p.SetDefaultFontSizesDouble(rvfstDefault, 22);
    EXPECT_EQ(p.DefaultFontSizeDouble(), 22);

    // Formatting records are copied in and out.
    TRVFormattingDefaultItem item = p.GetDefaultProperties(rvftH2);
    item.FontName = u"Georgia";
    // The getter returned a copy, so editing it changes nothing until it is set back.
    EXPECT_EQ(p.GetDefaultProperties(rvftH2).FontName, u"");
    p.SetDefaultProperties(rvftH2, item);
    item.FontName = u"Other";
    EXPECT_EQ(p.GetDefaultProperties(rvftH2).FontName, u"Georgia");
    // Setting replaces the whole record; the size survives because the item was fetched from the
    // same entry before its font name was changed.
    EXPECT_EQ(p.GetDefaultProperties(rvftH2).FontSizeDouble, 36);
}

TEST(DefaultLoadProperties, IndexesOutsideTheEnumerationsAreIgnored) {
    TRVDefaultLoadProperties p;
    // The count is one past the last valid index and -1 is one before the first; setters ignore
    // both, and getters answer with an empty string or 0.
    p.SetGenericFontNames(static_cast<TRVGenericFontFamily>(RVGenericFontFamilyCount), u"X");
    p.SetDefaultFontSizesDouble(static_cast<TRVFontSizeType>(-1), 99);
    p.SetDefaultProperties(static_cast<TRVFormattingType>(RVFormattingTypeCount), TRVFormattingDefaultItem{});
    EXPECT_EQ(p.GetGenericFontNames(static_cast<TRVGenericFontFamily>(RVGenericFontFamilyCount)), u"");
    EXPECT_EQ(p.GetGenericFontFamilyNames(static_cast<TRVGenericFontFamily>(-1)), u"");
    EXPECT_EQ(p.GetDefaultFontSizesDouble(static_cast<TRVFontSizeType>(-1)), 0);
    EXPECT_EQ(p.GetDefaultProperties(static_cast<TRVFormattingType>(RVFormattingTypeCount)).FontSizeDouble, 0);
    // The rejected writes have not spilled into a valid entry.
    EXPECT_EQ(p.GetDefaultProperties(rvftHyperlink).Color, 0xFF0000FFu);
}

TEST(DefaultLoadProperties, TheProcessWideInstanceLivesBetweenStartupAndShutdown) {
    // The instance is shared by the whole process, so this holds only if nothing run earlier has
    // left it started.
    ASSERT_EQ(RVGlobalDefaultLoadProperties(), nullptr);
    fmxRVDefReadPropsInitialization();
    TRVDefaultLoadProperties* p = RVGlobalDefaultLoadProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->DefaultBulletFontName(), u"Tahoma");
    p->SetDefaultBulletFontName(u"Symbola");
    // A second start-up keeps the configured instance.
    fmxRVDefReadPropsInitialization();
    EXPECT_EQ(RVGlobalDefaultLoadProperties(), p);
    EXPECT_EQ(RVGlobalDefaultLoadProperties()->DefaultBulletFontName(), u"Symbola");
    fmxRVDefReadPropsFinalization();
    // One shutdown ends it after two start-ups, so the calls are not counted. The pointer p must
    // not be used from here on.
    EXPECT_EQ(RVGlobalDefaultLoadProperties(), nullptr);
    fmxRVDefReadPropsInitialization();
    // A start-up after a shutdown builds a new instance, without the Symbola set on the old one.
    EXPECT_EQ(RVGlobalDefaultLoadProperties()->DefaultBulletFontName(), u"Tahoma");
    // Leaves no instance behind, which the first assertion needs when the test is repeated in the
    // same process.
    fmxRVDefReadPropsFinalization();
}

}  // namespace
