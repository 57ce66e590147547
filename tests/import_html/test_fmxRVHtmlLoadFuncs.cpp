/*
 * Pins down the parsing helpers that turn CSS colours, inline declarations, lengths and HTML
 * character references into values. Most tests run a table of inputs, each with its expected
 * success flag and result, and print the input when a row fails. Two more tests walk the generated
 * name tables and send each row back through the public lookup, which checks the order of the rows
 * as well as their values. The tables are included inside a namespace of their own, so their row
 * types and arrays stay apart from those of the code under test. No state passes from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"

namespace generated {
// The generated tables, included here a second time to check every entry against the lookups.
struct TRVCSSColorName {
    // The included table file builds its rows from the three structs here, so they have to be
    // declared before the include and keep their field order and types in step with it.
    const char16_t* Name;
    uint32_t Color;
};
struct TRVHTMLEntity1 {
    const char16_t* Name;
    uint32_t Code;
};
struct TRVHTMLEntity2 {
    const char16_t* Name;
    // An entity that stands for two characters decodes to Code1 followed by Code2: NotEqualTilde
    // gives U+2242 and then the combining stroke U+0338.
    uint32_t Code1, Code2;
};
#include "import_word/fmxRVHtmlTables.inc"
}  // namespace generated

namespace {

// Converting to UTF-8 lets gtest print the text legibly in failure messages and in string
// comparisons.
std::string Utf8(const String& S) { return RVUnicodeToUTF8(S); }

struct ColorCase {
    const char16_t* Text;
    bool Ok;
    // Laid out as alpha, red, green, blue from the top byte down, so 0x80FF0000 is red at half
    // opacity.
    uint32_t Color;
    // The alpha returned through its own parameter. It usually equals the top byte of Color, but
    // "transparent" gives colour 0 together with alpha 255.
    int Alpha;
};

}  // namespace

// ---------------------------------------------------------------- colours

TEST(CSSColor, Table) {
    // Short hex digits are doubled, so the 8 of "#f008" becomes 0x88 = 136. An alpha of 0.5 or 50%
    // is 127.5 of 255 and rounds to 128, and a component of 300 is clamped to 255. A missing
    // closing parenthesis and text after it are accepted. Mixing percentages with numbers, mixing
    // commas with a slash, a space before the parenthesis and blanks around the whole text make
    // the parse fail.
    const ColorCase cases[] = {
        {u"Red", true, 0xFFFF0000, 255},
        {u"RED", true, 0xFFFF0000, 255},
        {u"red", true, 0xFFFF0000, 255},
        {u"#F00", true, 0xFFFF0000, 255},
        {u"#ff0000", true, 0xFFFF0000, 255},
        {u"rgb(255,0,0)", true, 0xFFFF0000, 255},
        {u"#ff000080", true, 0x80FF0000, 128},
        {u"#f008", true, 0x88FF0000, 136},
        {u"rgba(255, 0, 0, 0.5)", true, 0x80FF0000, 128},
        {u"rgb(255 0 0 / 50%)", true, 0x80FF0000, 128},
        {u"rgba(255 0 0)", true, 0xFFFF0000, 255},
        {u"rgb(255,0,0,1)", true, 0xFFFF0000, 255},
        {u"rgb(100%, 50%, 0%)", true, 0xFFFF8000, 255},
        {u"rgb(300,0,0)", true, 0xFFFF0000, 255},
        {u"rgb(1,2,3", true, 0xFF010203, 255},
        {u"rgb(1,2,3) trailing", true, 0xFF010203, 255},
        {u"rgb(.5,1.5,2.5)", true, 0xFF000202, 255},  // halves to even: 0, 2, 2
        {u"rgb(\t1\n2\r3 )", true, 0xFF010203, 255},
        {u"rgb(0,0,0,200%)", true, 0xFF000000, 255},
        {u"transparent", true, 0x00000000, 255},
        {u"grey", true, 0xFF808080, 255},
        {u"canvastext", true, 0xFF000000, 255},
        {u"highlight", true, 0xFF0078FF, 255},
        {u"windowframe", true, 0xFF696969, 255},
        {u"activeborder", true, 0xFFD3D3D3, 255},
        {u"yellowgreen", true, 0xFF9ACD32, 255},
        {u"aliceblue", true, 0xFFF0F8FF, 255},
        {u"rebeccapurple", false, 0, 0},
        {u"rgb(100%, 128, 0)", false, 0, 0},
        {u"rgb(1 2 3 4)", false, 0, 0},
        {u"rgb(1 2 / 3)", false, 0, 0},
        {u"rgb(1,2,3,4,5)", false, 0, 0},
        {u"rgb(-1,0,0)", false, 0, 0},
        {u"rgb (1,2,3)", false, 0, 0},
        {u"rgb(1,2,3 / 4)", false, 0, 0},
        {u"rgb(1,2)", false, 0, 0},
        {u"rgb(1e2,0,0)", false, 0, 0},
        {u"rgb(1.2.3,0,0)", false, 0, 0},
        {u"rgb(1%%,0,0)", false, 0, 0},
        {u"#12345", false, 0, 0},
        {u"#1234567", false, 0, 0},
        {u"#12", false, 0, 0},
        {u"#", false, 0, 0},
        {u"#123456789", false, 0, 0},
        {u"#ggg", false, 0, 0},
        {u"#12345g", false, 0, 0},
        {u"#123456zz", false, 0, 0},
        {u" red", false, 0, 0},
        {u"red ", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const ColorCase& c : cases) {
        // Both start values differ from the expected results in the table, so a parse that reports
        // success without setting an output is caught.
        fmx::TAlphaColor color = 0x12345678;
        Byte alpha = 7;
        bool ok = RVParseCSSColorAlpha(c.Text, color, alpha);
        EXPECT_EQ(ok, c.Ok) << Utf8(c.Text);
        // Values are compared only when the parse succeeded and was meant to, so a wrong flag
        // gives one failure rather than three.
        if (ok && c.Ok) {
            EXPECT_EQ(color, c.Color) << Utf8(c.Text);
            EXPECT_EQ(int(alpha), c.Alpha) << Utf8(c.Text);
        }
    }
}

// This variant has no alpha parameter and folds the alpha into the colour. Callers may preset a
// default colour and ignore the result, because a failed parse leaves the variable as it was.
TEST(CSSColor, ParseColorLeavesColourUnchangedOnFailure) {
    fmx::TAlphaColor color = 0x11223344;
    EXPECT_FALSE(RVParseCSSColor(u"#12345", color));
    EXPECT_EQ(color, 0x11223344u);
    EXPECT_FALSE(RVParseCSSColor(u"rgb(1,2,3,4,5)", color));
    EXPECT_EQ(color, 0x11223344u);
    // CSS writes the alpha digits last, while the result keeps them in the top byte: the trailing
    // 80 moves to the front and gives 0x800000FF.
    EXPECT_TRUE(RVParseCSSColor(u"#0000ff80", color));
    EXPECT_EQ(color, 0x800000FFu);
}

TEST(CSSColor, EveryTableNameIsFoundAndTableIsSorted) {
    const size_t n = std::size(generated::kCSSColorNames);
    // The exact row count makes a regenerated table with lost or added names stop here, before the
    // rows are walked.
    ASSERT_EQ(n, 178u);
    for (size_t i = 0; i < n; ++i) {
        const String name = generated::kCSSColorNames[i].Name;
        if (i > 0) {
            // Strictly less, so a duplicate name fails as well as a misplaced one.
            EXPECT_LT(RVCompareStrW(generated::kCSSColorNames[i - 1].Name, name), 0) << Utf8(name);
        }
        fmx::TAlphaColor c = 0;
        ASSERT_TRUE(RVFindCSSColorName(name, c)) << Utf8(name);
        EXPECT_EQ(c, generated::kCSSColorNames[i].Color) << Utf8(name);
    }
    fmx::TAlphaColor c;
    EXPECT_FALSE(RVFindCSSColorName(u"Red", c));  // the lookup itself is exact
    // "a" is a prefix of real names such as aliceblue and must not match them. "zzz" and the empty
    // string check names that are simply absent.
    EXPECT_FALSE(RVFindCSSColorName(u"a", c));
    EXPECT_FALSE(RVFindCSSColorName(u"zzz", c));
    EXPECT_FALSE(RVFindCSSColorName(u"", c));
}

// ---------------------------------------------------------------- declarations

TEST(CSSDeclarations, Table) {
    struct Case {
        const char16_t* Text;
        bool Ok;
        // Null for the rows that fail, since no list is left to compare.
        const char16_t* Lines;  // the list's lines joined by "|"
    };
    // Quotes delimit a value only when it starts with one: a:"x" yields x, whereas a:b"c keeps its
    // quote. After the closing quote nothing but blanks may come before the semicolon. Property
    // names keep their case and may hold hyphens or a leading @, but digits and underscores are
    // refused. An unclosed parenthesis takes in the rest of the text, so "a:f(x;b:c" is a single
    // declaration.
    const Case cases[] = {
        {u"position:absolute;margin-left:0;width:10.5pt", true,
         u"position=absolute|margin-left=0|width=10.5pt"},
        {u"  a : b  ;\tc:d e \t", true, u"a=b|c=d e"},
        {u"A:1;a:2", true, u"A=1|a=2"},
        {u"@x:y", true, u"@x=y"},
        {u"a:b\"c;d:e'f'", true, u"a=b\"c|d=e'f'"},
        {u"a:'e'f", false, nullptr},
        {u"a:\"x\";b:c", true, u"a=x|b=c"},
        {u"a:'it\\'s';b:c", true, u"a=it's|b=c"},
        {u"a:\"q'q\" ; b:c", true, u"a=q'q|b=c"},
        // A ";" inside parentheses belongs to the value, at any depth.
        {u"a:url(data:image/png;base64,AA==);b:c", true, u"a=url(data:image/png;base64,AA==)|b=c"},
        {u"a:(x;y);b:f(g(h;i) ;j)", true, u"a=(x;y)|b=f(g(h;i) ;j)"},
        {u"a:x) ;b:c", true, u"a=x)|b=c"},
        {u"a:f(x;b:c", true, u"a=f(x;b:c"},
        {u"font-family:\"Times New Roman\"", false, nullptr},
        {u"a:b;", false, nullptr},
        {u"a:b;c:d;", false, nullptr},
        {u"1a:b", false, nullptr},
        {u"_a:b", false, nullptr},
        {u"a b:c", false, nullptr},
        {u"a:;b:c", false, nullptr},
        {u"a1:b", false, nullptr},
        {u"a_b:c", false, nullptr},
        {u"a:\"open", false, nullptr},
        {u"a:\"x\" y", false, nullptr},
        {u"abc", false, nullptr},
        {u"a:", false, nullptr},
        {u"", false, nullptr},
        {u"   ", false, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TRVStringList> list(new TRVStringList);
        bool ok = RVParseCSSDeclarations(c.Text, list);
        EXPECT_EQ(ok, c.Ok) << Utf8(c.Text);
        if (!ok) {
            // A failure resets the caller's pointer to null, even when earlier declarations were
            // well formed, so no partly filled list can be used by mistake.
            EXPECT_EQ(list, nullptr) << Utf8(c.Text);
            continue;
        }
        // An ASSERT, because the loop below dereferences the pointer.
        ASSERT_NE(list, nullptr);
        String joined;
        for (Integer i = 0; i < list->Count(); ++i) joined += (i ? u"|" : u"") + list->Strings(i);
        EXPECT_EQ(Utf8(joined), Utf8(c.Lines)) << Utf8(c.Text);
    }
}

// ---------------------------------------------------------------- lengths

TEST(CSSLength, Table) {
    struct Case {
        const char16_t* Text;
        bool Ok;
        // English Metric Units, 914400 to the inch. That makes a point 914400 / 72 = 12700 and a
        // pixel 914400 / 96 = 9525.
        Integer Emu;
    };
    // A comma works as the decimal separator, so "1,5in" is 1.5 * 914400 = 1371600. Zero may come
    // without a unit, other numbers may not. 1.5px is 14287.5 and goes to the even neighbour
    // 14288. 99999in would be 91439085600, beyond a 32-bit Integer, and has to fail instead of
    // wrapping round.
    const Case cases[] = {
        {u"12pt", true, 152400},  {u"1.5in", true, 1371600}, {u"-2px", true, -19050},
        {u"0", true, 0},          {u"00", true, 0},          {u"-0", true, 0},
        {u"1px", true, 9525},     {u"1pt", true, 12700},     {u"1pc", true, 152400},
        {u"1mm", true, 36000},    {u"1cm", true, 360000},    {u"1in", true, 914400},
        {u"1,5in", true, 1371600}, {u"1.5IN", true, 1371600}, {u"2Pt", true, 25400},
        {u".5in", true, 457200},  {u"0px", true, 0},         {u"1e1pt", true, 127000},
        // 1/96 inch = 9525 EMU exactly; 0.5px = 4762.5 rounds to even.
        {u"0.5px", true, 4762},   {u"1.5px", true, 14288},
        {u"12", false, 0},        {u"12em", false, 0},       {u"px", false, 0},
        {u"-", false, 0},         {u"", false, 0},           {u"5", false, 0},
        {u"1.2.3pt", false, 0},   {u"abcpt", false, 0},      {u"99999in", false, 0},
        {u"-99999in", false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so an output left unset shows up.
        Integer v = -777;
        bool ok = RVParseCSSLength(c.Text, v);
        EXPECT_EQ(ok, c.Ok) << Utf8(c.Text);
        if (ok && c.Ok) {
            EXPECT_EQ(v, c.Emu) << Utf8(c.Text);
        }
    }
}

// The length parser accepts "1.5IN", but this lookup knows the lower-case spelling only, so
// whoever calls it directly must fold the case first.
TEST(CSSLength, UnitsAreExactAndCaseSensitive) {
    TRVUnits u;
    const std::pair<const char16_t*, TRVUnits> good[] = {{u"px", rvuPixels},      {u"pt", rvuPoints},
                                                         {u"cm", rvuCentimeters}, {u"mm", rvuMillimeters},
                                                         {u"in", rvuInches},      {u"pc", rvuPicas}};
    for (auto& [t, expected] : good) {
        ASSERT_TRUE(RVGetCSSUnit(t, u));
        EXPECT_EQ(u, expected);
    }
    EXPECT_FALSE(RVGetCSSUnit(u"PX", u));
    EXPECT_FALSE(RVGetCSSUnit(u"em", u));
    EXPECT_FALSE(RVGetCSSUnit(u"p", u));
}

// ---------------------------------------------------------------- character references

TEST(HTMLEntity, Table) {
    struct Case {
        const char16_t* Text;
        // An empty result means that the decoder did not accept the reference.
        std::u16string Result;
    };
    // References are passed without the ampersand and the semicolon. Names must match whole and in
    // exact case: amp and AMP are both known, Amp is not, and emsp13 is not taken for emsp. Zero
    // becomes U+FFFD, 1114111 (0x10FFFF) is the highest code accepted, and digit strings too long
    // for an integer give nothing rather than a wrapped value.
    const Case cases[] = {
        {u"amp", u"&"},
        {u"AMP", u"&"},
        {u"Amp", u""},
        {u"foo", u""},
        {u"amp;", u""},
        {u"", u""},
        {u"emsp", u"\u2003"},
        {u"emsp13", u"\u2004"},
        {u"sup", u"\u2283"},
        {u"sup1", u"\u00B9"},
        {u"nbsp", u"\u00A0"},
        {u"NewLine", u"\n"},
        {u"zscr", u"\U0001D4CF"},
        {u"NotEqualTilde", u"\u2242\u0338"},
        {u"fjlig", u"fj"},
        {u"ThickSpace", u"\u205F\u200A"},
        {u"#65", u"A"},
        {u"#x41", u"A"},
        {u"#X41", u"A"},
        {u"#0065", u"A"},
        {u"#0", u"\uFFFD"},
        {u"#x0", u"\uFFFD"},
        {u"#x110000", u""},
        {u"#1114112", u""},
        {u"#x10FFFF", u"\U0010FFFF"},
        {u"#1114111", u"\U0010FFFF"},
        {u"#-5", u""},
        {u"#", u""},
        {u"#x", u""},
        {u"#12a", u""},
        {u"#xG", u""},
        {u"#128512", u"\U0001F600"},
        {u"#xD800", std::u16string(1, char16_t(0xD800))},
        {u"#99999999999999999999999", u""},
        {u"#xFFFFFFFFFFFFFFFFFFFF41", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(RVDecodeHTMLEntity(c.Text)), Utf8(c.Result)) << Utf8(c.Text);
    }
    // the lone surrogate survives as one unit (UTF-8 of it is not comparable)
    EXPECT_EQ(RVDecodeHTMLEntity(u"#xDFFF"), std::u16string(1, char16_t(0xDFFF)));
}

TEST(HTMLEntity, EveryGeneratedNameDecodes) {
    ASSERT_EQ(std::size(generated::kHTMLEntities1), 2032u);
    ASSERT_EQ(std::size(generated::kHTMLEntities2), 93u);
    for (size_t i = 0; i < std::size(generated::kHTMLEntities1); ++i) {
        const auto& e = generated::kHTMLEntities1[i];
        if (i > 0) {
            EXPECT_LT(RVCompareStrW(generated::kHTMLEntities1[i - 1].Name, e.Name), 0);
        }
        // The expected text comes from the row's code point, so a code above 0xFFFF is compared as
        // a surrogate pair.
        EXPECT_EQ(RVDecodeHTMLEntity(e.Name), RVCodePointToUnicode(e.Code)) << Utf8(e.Name);
    }
    for (size_t i = 0; i < std::size(generated::kHTMLEntities2); ++i) {
        const auto& e = generated::kHTMLEntities2[i];
        if (i > 0) {
            EXPECT_LT(RVCompareStrW(generated::kHTMLEntities2[i - 1].Name, e.Name), 0);
        }
        EXPECT_EQ(RVDecodeHTMLEntity(e.Name), RVCodePointToUnicode(e.Code1) + RVCodePointToUnicode(e.Code2))
            << Utf8(e.Name);
    }
}
