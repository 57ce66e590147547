// HTML saving: the text and attribute escaping, the value helpers, the persistent settings
// (TRVHTMLSaveProperties), the saving state (TRVHTMLSavingData) and the shared image files.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "document/fmxRVBack.h"
#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVHtmlSaveProps.h"
#include "document/fmxRVSaveSharedImages.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/Persistence.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

// ---------------------------------------------------------------- escaping and values

TEST(HtmlEscaping, AttributeValues) {
    // Of two blanks the first becomes &nbsp; and the second stays plain, so a browser keeps both
    // and can still break the line there.
    EXPECT_EQ(RVEscapeHTMLStrW(u"a  b"), u"a&nbsp; b");
    // Both kinds of quote are escaped, so the result fits inside an attribute quoted either way.
    // The tab passes through unchanged, while the control character U+0001 becomes '?'.
    EXPECT_EQ(RVEscapeHTMLStrW(u"it's <\"x\"> & y\tz\u0001"), u"it&apos;s &lt;&quot;x&quot;&gt; &amp; y\tz?");
    // Blanks are taken in pairs from the left: of the three after "c", the first two give "&nbsp;
    // " and the third stays plain. The blank that ends the text has no partner and becomes &nbsp;
    // because of the flags passed here.
    EXPECT_EQ(RVEscapeHTMLStr("a<b & c   d ", false, true, true), "a&lt;b &amp; c&nbsp;  d&nbsp;");
    // With the first flag set the text counts as ready HTML, so '<' is left alone.
    EXPECT_EQ(RVEscapeHTMLStr("a<b", true, true, true), "a<b");
    // With the flags off the final blank stays plain, but a control character is still replaced.
    EXPECT_EQ(RVEscapeHTMLStr("x\x01 ", false, false, false), "x? ");
}

// Each row pins one rule of RVEncodeHTMLText. A blank becomes &nbsp; when the one before it was
// written plain, so three blanks give plain, &nbsp;, plain. The other rows cover blanks at the
// edges of a text, markup, and characters outside ASCII.
TEST(HtmlEscaping, EncodeTextTable) {
    struct Case {
        const char* Name;
        // A string object rather than a pointer, because one row contains a NUL: that row passes
        // the length 7 explicitly, as the text would otherwise end after "a".
        std::u16string Text;
        // Same order as the arguments of RVEncodeHTMLText. The rows are filled by position and
        // these are all bool, so swapping two fields still compiles and silently changes the
        // cases. HTMLCode leaves markup and blanks as they are; NextFromSpace and LineEnd protect
        // a final blank, FromNewLine a leading one; Special false switches the blank handling off;
        // Quotes adds the escaping of quotes.
        bool HTMLCode, NextFromSpace, FromNewLine, LineEnd, Special, Quotes;
        TRVHTMLEncoding Enc;
        const char* Out;
    };
    const Case cases[] = {
        {"three blanks", u"a   b", false, false, false, false, true, false, rvhtmleUTF8, "a &nbsp; b"},
        {"blank at line start", u" a", false, false, true, false, true, false, rvhtmleUTF8, "&nbsp;a"},
        {"blank before a blank", u"a ", false, true, false, false, true, false, rvhtmleUTF8, "a&nbsp;"},
        {"line end", u"a ", false, false, false, true, true, false, rvhtmleUTF8, "a&nbsp;"},
        {"no special spaces", u"a  b ", false, true, true, true, false, false, rvhtmleUTF8, "a  b "},
        {"specials", u"<&>\u00a0\"'", false, false, false, false, true, false, rvhtmleUTF8, "&lt;&amp;&gt;&nbsp;\"'"},
        {"quotes", u"\"'", false, false, false, false, true, true, rvhtmleUTF8, "&quot;&apos;"},
        {"raw code", u"<b>  x", true, false, true, false, true, false, rvhtmleUTF8, "<b>  x"},
        {"utf-8", u"\u00e9\U0001F600", false, false, false, false, true, false, rvhtmleUTF8,
            "\xC3\xA9\xF0\x9F\x98\x80"},
        {"ansi", u"\u00e9\U0001F600\t\u00a0", false, false, false, false, true, false, rvhtmleANSI,
            "&#233;&#128512;?&nbsp;"},
        {"utf-8 control characters", std::u16string(u"a\0b\2\tc\37", 7), false, false, false, false, true, false,
            rvhtmleUTF8, "a?b?\tc?"},
        // A lone surrogate is no character: U+FFFD, as in UTF-8.
        {"ansi lone surrogate", u"a\xD800" u"b", false, false, false, false, true, false, rvhtmleANSI, "a&#65533;b"},
        {"ansi raw code", u"<b>\u00e9", true, false, false, false, true, false, rvhtmleANSI, "<b>&#233;"},
    };
    // The font is an ordinary one on purpose: the font name selects the character mapping, and
    // "Symbol" would turn letters into Greek ones.
    for (const Case& c : cases)
        EXPECT_EQ(RVEncodeHTMLText(c.Text, c.HTMLCode, c.NextFromSpace, c.FromNewLine, c.LineEnd, c.Special, c.Quotes,
                      c.Enc, u"Arial"),
            c.Out)
            << c.Name;
}

// UTF-8 text is written by a loop of its own that takes plain ASCII several units at a time:
// whatever the position of blanks, quotes and markup characters in long texts, its bytes equal
// those of the 8-bit loop (the same for ASCII), and text without them is its UTF-8 form.
TEST(HtmlEscaping, EncodeTextLongTextsAtEveryPosition) {
    // There is no tab among these parts: as the table above shows, UTF-8 output keeps a tab while
    // 8-bit output writes '?', so the two results could not be compared for equality.
    const std::u16string asciiParts[] = {u"word", u" ", u"  ", u"   ", u"&", u"<b>", u"\"q'", u"x", u"\x01"};
    // No part holds a blank or a markup character, so nothing needs escaping. U+07FF and U+0800
    // lie on either side of the step from two to three UTF-8 bytes. With step 1 the unit D800 is
    // followed directly by DC00 and the two form a valid pair; with step 2 "abc" follows D800,
    // which leaves it alone.
    const std::u16string otherParts[] = {u"\u00e9", u"\u0416\u0416", u"\u6587", u"\U0001F600", u"\xD800", u"\xDC00",
        u"abc", u"\u00ff", u"\u07ff\u0800", u"\uffff"};
    // The lead of 0 to 8 letters shifts everything behind it, so the same special unit is met at
    // different offsets by a loop that reads several units at once.
    for (size_t lead = 0; lead < 9; ++lead) {
        for (size_t step = 1; step < 6; ++step) {
            std::u16string ascii(lead, u'a'), other(lead, u'a');
            for (size_t k = 0; k < 40; ++k) {
                // The step changes which parts become neighbours. Step 1 walks the nine parts in
                // order; step 3 shares a factor with nine and repeats only "word", the three
                // blanks and the quotes.
                ascii += asciiParts[(k * step) % std::size(asciiParts)];
                other += otherParts[(k * step) % std::size(otherParts)];
            }
            for (int flags = 0; flags < 16; ++flags) {
                // One bit per flag gives all 16 combinations; flags = 5, for example, sets next
                // and special. HTMLCode and LineEnd stay false throughout.
                const bool next = flags & 1, newLine = flags & 2, special = flags & 4, quotes = flags & 8;
                // The generated text begins with a letter, so the variants with blanks at the
                // edges are what give the line-start flag a blank to act on, and they guarantee a
                // final blank for the next-text flag.
                for (const std::u16string& t : {ascii, ascii + u" ", u" " + ascii + u"  "})
                    EXPECT_EQ(RVEncodeHTMLText(t, false, next, newLine, false, special, quotes, rvhtmleUTF8, u"Arial"),
                        RVEncodeHTMLText(t, false, next, newLine, false, special, quotes, rvhtmleANSI, u"Arial"))
                        << lead << " " << step << " " << flags;
            }
            EXPECT_EQ(RVEncodeHTMLText(other, false, false, false, false, true, false, rvhtmleUTF8, u"Arial"),
                rtl::UTF8Encode(other))
                << lead << " " << step;
        }
    }
}

// Text in the Symbol font is stored as font positions, so it must be mapped to the real characters
// before it is written. A position may come as a plain code or moved up by 0xF000: 'a' is 0x61 and
// U+F061 is the same glyph, alpha. The 8-bit output uses entity names, the UTF-8 output the
// characters.
TEST(HtmlEscaping, SymbolFontText) {
    // Symbol: 'a' is alpha, '<' lt, 0xB3 greater-or-equal; blanks alternate.
    EXPECT_EQ(RVEncodeHTMLText(u"a<\uF0B3  b", false, false, false, false, true, false, rvhtmleANSI, u"Symbol"),
        "&alpha;&lt;&ge; &nbsp;&beta;");
    // A blank that opens the text becomes &nbsp; here even though FromNewLine is false, unlike the
    // first blank after a character in the case above, which stays plain.
    EXPECT_EQ(RVEncodeHTMLText(u" c", false, false, false, false, true, false, rvhtmleANSI, u"Symbol"), "&nbsp;&chi;");
    EXPECT_EQ(RVEncodeHTMLText(u"a ", false, true, false, false, true, false, rvhtmleANSI, u"Symbol"), "&alpha;&nbsp;");
    // UTF-8: the characters themselves.
    EXPECT_EQ(RVEncodeHTMLText(u"\uF061", false, false, false, false, true, false, rvhtmleUTF8, u"Symbol"),
        "\xCE\xB1");
}

TEST(HtmlValues, FontSizesCharsetsColours) {
    // HTML knows only the sizes 1 to 7, so several point sizes share one. The fractions check the
    // edges of the steps: 10.5 still gives 2 like 9, and 11 is the first value here to give 3.
    const struct { float Pt; Integer Size; } sizes[] = {
        {8, 1}, {8.4f, 1}, {9, 2}, {10.5f, 2}, {11, 3}, {12.5f, 3}, {14, 4}, {18, 5}, {24, 6}, {25, 7}};
    for (const auto& s : sizes) EXPECT_EQ(RVGetHTMLFontSize(s.Pt), s.Size) << s.Pt;
    // The argument is a font's character set number, not a code page: 204 yields Windows-1251. The
    // default character set, 1, names no page and gives an empty string.
    EXPECT_EQ(RVGetHTMLCharsetName(0), "Windows-1252");
    EXPECT_EQ(RVGetHTMLCharsetName(204), "Windows-1251");
    EXPECT_EQ(RVGetHTMLCharsetName(128), "shift_jis");
    EXPECT_EQ(RVGetHTMLCharsetName(1), "");
    // The top byte of the colour is dropped and the rest is written as red, green, blue, with
    // quotes added on request. The value 0 means no colour and gives an empty string; opaque black
    // is 0xFF000000.
    EXPECT_EQ(RVGetHTMLColorW(0xFF0A0B0C, true), u"\"#0a0b0c\"");
    EXPECT_EQ(RVGetHTMLColorW(0), u"");
}

TEST(HtmlValues, BackgroundDeclarations) {
    TRVStyle style;
    TRVBackgroundProperties b(false, nullptr);
    EXPECT_EQ(RVGetCSSBackgroundPositionX(&b, &style, false, false), "");
    // The last flag asks for the declaration even when it holds the default, which the call before
    // leaves out. The flag before it, set in later calls, returns the bare value without property
    // name and semicolon.
    EXPECT_EQ(RVGetCSSBackgroundPositionX(&b, &style, false, true), "background-position-x: left;");
    EXPECT_EQ(RVGetCSSBackgroundRepeat(&b, true, true), "repeat");
    EXPECT_EQ(RVGetCSSBackgroundSize(&b, &style, true, false), "");
    b.SetHorizontalAlignment(rvbhaRight);
    b.SetHorizontalOffset(10);
    // The offset counts from the side the picture is aligned to, so 10 with right alignment is
    // written as "right 10px".
    EXPECT_EQ(RVGetCSSBackgroundPositionX(&b, &style, true, false), "right 10px");
    b.SetVerticalAlignment(rvbvaCenter);
    b.SetVerticalOffset(10);
    // A centred picture has no side to measure from, so the vertical offset of 10 set just before
    // does not appear.
    EXPECT_EQ(RVGetCSSBackgroundPositionY(&b, &style, false, false), "background-position-y: center;");
    // CSS has single words for repeating along one axis; a pair without such a word is written as
    // two, horizontal first.
    const struct { TRVBackgroundRepeat H, V; const char* Out; } repeats[] = {
        {rvbrpRepeat, rvbrpNoRepeat, "repeat-x"}, {rvbrpRepeat, rvbrpSpace, "repeat space"},
        {rvbrpNoRepeat, rvbrpRepeat, "repeat-y"}, {rvbrpNoRepeat, rvbrpNoRepeat, "no-repeat"},
        {rvbrpNoRepeat, rvbrpSpace, "no-repeat space"}, {rvbrpSpace, rvbrpRepeat, ""}};
    for (const auto& r : repeats) {
        b.SetHorizontalRepeat(r.H);
        b.SetVerticalRepeat(r.V);
        EXPECT_EQ(RVGetCSSBackgroundRepeat(&b, true, true), r.Out) << r.Out;
    }
    b.SetHorizontalSizeKind(rvbszValue);
    b.SetVerticalSizeKind(rvbszValue);
    b.SetImageWidth(30);
    // A height of 0 is not written as "0px": the checks below want the width as "30px " at the
    // start and a percentage after it, without fixing the number.
    b.SetImageHeight(0);
    const TRVAnsiString size = RVGetCSSBackgroundSize(&b, &style, true, false);
    EXPECT_EQ(size.rfind("30px ", 0), 0u) << size;
    EXPECT_NE(size.find('%'), TRVAnsiString::npos) << size;
}

// ---------------------------------------------------------------- TRVHTMLSaveProperties

TEST(HtmlSaveProperties, DefaultsStoringAndAssign) {
    // The constructor argument is PreferInlineImages, and it decides the default of ImageOptions:
    // empty for plain, inline images for inl.
    TRVHTMLSaveProperties plain(false), inl(true);
    EXPECT_EQ(plain.Encoding(), rvhtmleUTF8);
    EXPECT_EQ(plain.HTMLVersion(), rvhtmlvHTML);
    EXPECT_EQ(plain.HTMLSavingType(), rvhtmlstNormal);
    EXPECT_TRUE(plain.ImageOptions().Empty());
    EXPECT_EQ(inl.ImageOptions(), TRVHTMLSaveImageOptions{rvhtmlsioInlineImages});
    EXPECT_TRUE(plain.UseCheckpointNames());
    EXPECT_FALSE(plain.Default0Style());
    EXPECT_EQ(plain.ImagesPrefix(), u"img");
    EXPECT_EQ(plain.CheckpointsPrefix(), u"cp");
    // Stored: only what differs from the defaults (the image options against their own default).
    // What a writer of the properties writes: the stored test when there is one, else what
    // differs from the default (a string when it is not empty).
    auto stored = [](const TRVHTMLSaveProperties& p) {
        std::vector<String> names;
        for (const rtl::TPropInfo& i : p.PublishedProperties()) {
            bool s;
            // The property's own test has to come first: a default that depends on the object, as
            // that of ImageOptions does, cannot be expressed by one fixed OrdDefault.
            if (i.IsStored) s = i.IsStored(&p);
            else if (i.Kind == rtl::pkString) s = !i.GetStr(&p).empty();
            else s = !i.OrdDefault || i.GetOrd(&p) != *i.OrdDefault;
            if (s) names.push_back(i.Name);
        }
        return names;
    };
    // This also covers the prefixes, whose defaults "img" and "cp" are not empty: the plain rule
    // for strings would report them.
    EXPECT_EQ(stored(plain), std::vector<String>{});
    EXPECT_EQ(stored(inl), std::vector<String>{});
    // The empty set is a change for inl, whose default contains inline images. In plain the same
    // empty set is the default and is not stored.
    inl.SetImageOptions({});
    EXPECT_EQ(stored(inl), std::vector<String>{u"ImageOptions"});
    plain.SetImagesPrefix(u"pic");
    plain.SetExtraStyles(u"p{}");
    EXPECT_EQ(stored(plain), (std::vector<String>{u"ImagesPrefix", u"ExtraStyles"}));

    // src and dst start with opposite constructor arguments, and src then gets values unlike the
    // defaults checked above, such as Encoding and UseCheckpointNames, so a setting that Assign
    // forgets shows up below.
    TRVHTMLSaveProperties src(true);
    src.SetEncoding(rvhtmleANSI);
    src.SetEncodingStr(u"koi8-r");
    src.SetHTMLVersion(rvhtmlvXHTML);
    src.SetHTMLSavingType(rvhtmlstSimplified);
    src.SetCSSSavingType(rvcssstInline);
    src.SetCSSOptions({rvcsssoNoDefCSSStyle});
    src.SetListMarkerSavingType(rvhtmlmstAsText);
    src.SetDefault0Style(true);
    src.SetSaveHeaderAndFooter(true);
    src.SetUseCheckpointNames(false);
    src.SetCheckpointsPrefix(u"c");
    src.SetExternalCSSFileName(u"x.css");
    TRVHTMLSaveProperties dst(false);
    dst.Assign(&src);
    EXPECT_TRUE(dst.PreferInlineImages());
    EXPECT_EQ(dst.Encoding(), rvhtmleANSI);
    EXPECT_EQ(dst.EncodingStr(), u"koi8-r");
    EXPECT_EQ(dst.HTMLVersion(), rvhtmlvXHTML);
    EXPECT_EQ(dst.HTMLSavingType(), rvhtmlstSimplified);
    // ImageOptions was never set on src; dst must take over the default that src got from its
    // constructor.
    EXPECT_EQ(dst.ImageOptions(), TRVHTMLSaveImageOptions{rvhtmlsioInlineImages});
    EXPECT_EQ(dst.CSSSavingType(), rvcssstInline);
    EXPECT_EQ(dst.CSSOptions(), TRVHTMLCSSSaveOptions{rvcsssoNoDefCSSStyle});
    EXPECT_EQ(dst.ListMarkerSavingType(), rvhtmlmstAsText);
    EXPECT_TRUE(dst.Default0Style());
    EXPECT_TRUE(dst.SaveHeaderAndFooter());
    EXPECT_FALSE(dst.UseCheckpointNames());
    EXPECT_EQ(dst.CheckpointsPrefix(), u"c");
    EXPECT_EQ(dst.ExternalCSSFileName(), u"x.css");
}

// ---------------------------------------------------------------- TRVHTMLSavingData

// A bare save and a document's properties start from different defaults; taking the
// properties copies every setting.
TEST(HtmlSavingData, DefaultsOfABareSaveAndOfADocument) {
    TRVHTMLSavingData bare;
    EXPECT_FALSE(bare.UseCheckpointNames);
    EXPECT_EQ(bare.ImagesPrefix, u"");
    EXPECT_EQ(bare.CheckpointsPrefix, u"");
    TRVHTMLSaveProperties p(true);
    EXPECT_TRUE(p.UseCheckpointNames());
    EXPECT_EQ(p.ImagesPrefix(), u"img");
    EXPECT_EQ(p.CheckpointsPrefix(), u"cp");
    EXPECT_EQ(p.ImageOptions(), TRVHTMLSaveImageOptions{rvhtmlsioInlineImages});
    p.SetExternalCSSFileName(u"a.css");
    bare.AssignProps(&p);
    // The cast narrows the saving data to the settings it shares with the properties, so one
    // comparison covers them all and a setting that AssignProps skips makes it fail.
    EXPECT_TRUE(static_cast<const TRVHTMLSaveSettings&>(bare) == p.Settings());
}

TEST(HtmlSavingData, SettingsFromPropertiesAndOptions) {
    TRVHTMLSaveProperties p(false);
    p.SetEncoding(rvhtmleANSI);
    p.SetHTMLSavingType(rvhtmlstSimplified);
    p.SetImagesPrefix(u"pics/i");
    p.SetUseCheckpointNames(true);
    TRVHTMLSavingData sd;
    sd.AssignProps(&p);
    EXPECT_EQ(sd.Encoding, rvhtmleANSI);
    EXPECT_EQ(sd.HTMLSavingType, rvhtmlstSimplified);
    EXPECT_EQ(sd.ImagesPrefix, u"pics/i");
    EXPECT_TRUE(sd.UseCheckpointNames);
    // The simplified saving type turns CSS off, and rvcsssoForceNonTextCSS alone is enough to turn
    // it on again.
    EXPECT_FALSE(sd.UseCSS());
    sd.CSSOptions.Include(rvcsssoForceNonTextCSS);
    EXPECT_TRUE(sd.UseCSS());

    TRVHTMLSavingData o;
    // Set beforehand to show that AssignHTMLOptions leaves it alone: the option set has no member
    // for the saving type.
    o.HTMLSavingType = rvhtmlstSimplified;
    // One flat set is spread over several fields: some options go into ImageOptions or CSSOptions,
    // some become bool fields, and others choose an enum value, as rvsoXHTML does for HTMLVersion.
    o.AssignHTMLOptions({rvsoOverrideImages, rvsoImageSizes, rvsoUseItemImageFileNames, rvsoInlineImages,
        rvsoForceNonTextCSS, rvsoNoDefCSSStyle, rvsoDefault0Style, rvsoUseCheckpointsNames, rvsoMarkersAsText,
        rvsoInlineCSS, rvsoXHTML, rvsoUTF8, rvsoHeaderFooter});
    EXPECT_EQ(o.ImageOptions, (TRVHTMLSaveImageOptions{rvhtmlsioOverrideImages, rvhtmlsioImageSizes,
                                  rvhtmlsioUseItemImageFileNames, rvhtmlsioInlineImages}));
    EXPECT_EQ(o.CSSOptions, (TRVHTMLCSSSaveOptions{rvcsssoForceNonTextCSS, rvcsssoNoDefCSSStyle}));
    EXPECT_TRUE(o.Default0Style && o.UseCheckpointNames && o.SaveHeaderAndFooter);
    EXPECT_EQ(o.ListMarkerSavingType, rvhtmlmstAsText);
    EXPECT_EQ(o.CSSSavingType, rvcssstInline);
    EXPECT_EQ(o.HTMLVersion, rvhtmlvXHTML);
    EXPECT_EQ(o.Encoding, rvhtmleUTF8);
    EXPECT_EQ(o.HTMLSavingType, rvhtmlstSimplified);  // not touched
    // GetCSSOptions collects its result from three places: CSSOptions, Default0Style and
    // ListMarkerSavingType. rvcsssoForceNonTextCSS is set too but has no counterpart in the
    // result.
    EXPECT_EQ(o.GetCSSOptions(), (TRVSaveCSSOptions{rvcssNoDefCSSStyle, rvcssDefault0Style, rvcssMarkersAsText}));
    // The options replace the settings instead of adding to them: an absent option resets its
    // field. Without rvsoUTF8 the encoding becomes rvhtmleANSI, although TRVHTMLSaveProperties
    // defaults to UTF-8.
    o.AssignHTMLOptions({});
    EXPECT_EQ(o.Encoding, rvhtmleANSI);
    EXPECT_EQ(o.HTMLVersion, rvhtmlvHTML);
    EXPECT_TRUE(o.ImageOptions.Empty());
    EXPECT_FALSE(o.IsStrict());
    o.HTMLSavingType = rvhtmlstNormal;
    o.ListMarkerSavingType = rvhtmlmstAsText;
    // Strictness does not depend on XHTML, since the version is plain HTML here; normal saving
    // with markers written as text is enough.
    EXPECT_TRUE(o.IsStrict());
}

TEST(HtmlSavingData, AttributesInBothFlavours) {
    TRVHTMLSavingData sd;
    EXPECT_EQ(sd.GetIntAttrVal(5), "5");
    EXPECT_EQ(sd.GetIntAttrVal2(5), u"5");
    EXPECT_EQ(sd.GetNoValueAttribute("noshade"), "noshade");
    EXPECT_EQ(sd.GetEndingSlash(), "");
    // XML demands quotes around each attribute value, a value for each attribute and a slash in
    // empty elements, so the same calls now give different text.
    sd.HTMLVersion = rvhtmlvXHTML;
    EXPECT_EQ(sd.GetIntAttrVal(5), "\"5\"");
    EXPECT_EQ(sd.GetNoValueAttribute("noshade"), "noshade=\"noshade\"");
    EXPECT_EQ(sd.GetEndingSlash(), " /");
    // The arguments are name, value and default. An attribute equal to its default is dropped, and
    // so is an empty one, even though the default here is "x".
    EXPECT_EQ(TRVHTMLSavingData::AddAttribute("a", "x", "x"), "");
    EXPECT_EQ(TRVHTMLSavingData::AddAttribute("a", "", "x"), "");
    EXPECT_EQ(TRVHTMLSavingData::AddAttribute("a", "y", "x"), " a=\"y\"");
    EXPECT_EQ(TRVHTMLSavingData::AddIntAttribute("w", 3, 0), " w=\"3\"");
    EXPECT_EQ(TRVHTMLSavingData::AddColorAttribute("c", 0), "");
    EXPECT_EQ(TRVHTMLSavingData::AddColorAttribute("c", 0xFFFF0000u), " c=\"#ff0000\"");
    EXPECT_EQ(TRVHTMLSavingData::AddColorAttributeDef("c", 0xFFFF0000u, 0xFFFF0000u), "");
    // Unlike AddAttribute, an empty string is written when the default is something else, which
    // makes alt="" possible; only equality with the default drops it.
    EXPECT_EQ(sd.AddStrAttribute(nullptr, "alt", u"", u"x"), " alt=\"\"");
    EXPECT_EQ(sd.AddStrAttribute(nullptr, "alt", u"x", u"x"), "");
    EXPECT_EQ(sd.AddStrAttribute(nullptr, "alt", u"\u00e9\"", u""), " alt=\"\xC3\xA9&quot;\"");
    sd.Encoding = rvhtmleANSI;
    TRVStyle style;
    style.TextStyles()->GetItem(0)->SetCharset(204);
    // In 8-bit output the name follows the character set of text style 0, until a non-empty
    // EncodingStr takes precedence. It is cleared again before the UTF-8 check.
    EXPECT_EQ(sd.GetHTMLEncoding(&style), "Windows-1251");
    sd.EncodingStr = u"x-mine";
    EXPECT_EQ(sd.GetHTMLEncoding(&style), "x-mine");
    sd.EncodingStr.clear();
    sd.Encoding = rvhtmleUTF8;
    EXPECT_EQ(sd.GetHTMLEncoding(&style), "utf-8");
}

TEST(HtmlSavingData, FontTags) {
    TRVStyle style;
    TFontInfo* normal = style.TextStyles()->GetItem(0);
    normal->SetFontName(u"Arial");
    normal->SetSize(10);
    normal->SetColor(0xFF000000u);
    normal->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
    TFontInfo* ts = style.TextStyles()->GetItem(1);
    // ts starts as a copy of normal, so after the next line the two differ in italics alone.
    ts->Assign(normal);
    ts->SetStyle(fmx::TFontStyles{fmx::fsBold});
    TRVHTMLSavingData sd;
    // The last argument makes the tags relative to normal, which is bold and italic and already in
    // force around the text. Opening ts therefore ends the italics, and closing it must start them
    // again.
    EXPECT_EQ(sd.OpenFontTag(ts, normal, true), u"</i>");
    EXPECT_EQ(sd.CloseFontTag(ts, normal, true), u"<i>");
    ts->SetSize(20);
    ts->SetFontName(u"Verdana \"x\"");
    ts->SetSubSuperScriptType(rvsssSuperScript);
    // 20 points lies above 18 (size 5) and gives size 6. The colour is missing because it equals
    // that of normal; the absolute form below writes it, along with <b>.
    EXPECT_EQ(sd.OpenFontTag(ts, normal, true), u"<font size=6 face=\"Verdana &quot;x&quot;\"></i><sup>");
    EXPECT_EQ(sd.CloseFontTag(ts, normal, true), u"</sup><i></font>");
    EXPECT_EQ(sd.OpenFontTag(ts, normal, false),
        u"<font size=6 color=\"#000000\" face=\"Verdana &quot;x&quot;\"><b><sup>");
    EXPECT_EQ(sd.CloseFontTag(ts, normal, false), u"</sup></b></font>");
    ts->SetSubSuperScriptType(rvsssNormal);
    // With the script type back to normal, a negative vertical shift alone is enough to make the
    // text a subscript.
    ts->SetVShift(-30);
    EXPECT_EQ(sd.CloseFontTag(ts, normal, false), u"</sub></b></font>");
    sd.HTMLVersion = rvhtmlvXHTML;
    // Thirteen characters reach just past the 6, enough to see that XHTML puts a quote before the
    // number.
    EXPECT_EQ(sd.OpenFontTag(ts, normal, false).substr(0, 13), u"<font size=\"6");
    // A marker font: relative, without vertical position; the face only when asked.
    TRVMarkerFont mf;
    // Bold, italics, size and colour all match normal, so only the underline is left to write and
    // no font tag is needed.
    mf.SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic, fmx::fsUnderline});
    mf.SetFontSize(10);
    mf.SetColor(0xFF000000u);
    EXPECT_EQ(sd.OpenFontTag3(&mf, normal, false), u"<u>");
    EXPECT_EQ(sd.CloseFontTag3(&mf, normal, false), u"</u>");
}

TEST(HtmlSavingData, NestingAndIndentation) {
    TRVHTMLSavingData sd;
    // Removing an indent when there is none must do nothing, so the string stays empty.
    sd.DecIndent();
    EXPECT_EQ(sd.Indent, "");
    // Both calls raise Level, but only the one with true adds a blank to Indent, hence level 2
    // with a single blank. The matching End calls come in reverse order with the same flags, or
    // Indent would no longer fit Level.
    sd.BeginSavingSubDoc(true);
    sd.BeginSavingSubDoc(false);
    EXPECT_EQ(sd.Level, 2);
    EXPECT_EQ(sd.Indent, " ");
    // The previous saving type is returned, not kept for the caller, who has to hand it back to
    // EndInlineStyles; this is what lets such sections nest.
    const TRVCSSSavingType old = sd.BeginInlineStyles();
    EXPECT_EQ(old, rvcssstStyleSheet);
    EXPECT_EQ(sd.CSSSavingType, rvcssstInline);
    sd.EndInlineStyles(old);
    EXPECT_EQ(sd.CSSSavingType, rvcssstStyleSheet);
    sd.EndSavingSubDoc(false);
    sd.EndSavingSubDoc(true);
    EXPECT_EQ(sd.Level, 0);
    EXPECT_EQ(sd.Indent, "");
    sd.IncLastListIndex();  // no open list: nothing
    sd.ListIndexes.push_back(0);
    sd.IncLastListIndex();
    EXPECT_EQ(sd.ListIndexes.back(), 1);
}

// ---------------------------------------------------------------- shared images

TEST(HtmlSharedImages, OneFilePerImageAndBackground) {
    TRVStyle style;
    rvtest::TRVTestRootData doc(&style);
    fmx::TCustomImageList list;
    for (int i = 0; i < 2; ++i) list.Add(fmx::TBitmap(16, 16));
    TRVHTMLSavingData sd;
    sd.ImageOptions.Include(rvhtmlsioInlineImages);
    // With inline images the result is the picture itself as a data URI, so the test needs no
    // folder to write to.
    const String a = sd.SaveSharedImage(&list, 0, nullptr, &doc, 0, 0xFFFFFFFFu, 16, 16);
    EXPECT_EQ(a.rfind(u"data:image/", 0), 0u);
    // Only the item number differs from the first call. It is not part of what identifies an
    // image, so the recorded entry is returned and the count stays at 1.
    EXPECT_EQ(sd.SaveSharedImage(&list, 0, nullptr, &doc, 1, 0xFFFFFFFFu, 16, 16), a);
    EXPECT_EQ(sd.SharedImages->Count(), 1);
    sd.SaveSharedImage(&list, 0, nullptr, &doc, 2, 0xFF000000u, 16, 16);  // another background
    sd.SaveSharedImage(&list, 1, nullptr, &doc, 3, 0xFFFFFFFFu, 16, 16);  // another image
    EXPECT_EQ(sd.SharedImages->Count(), 3);
    // A transparent picture that browsers show as it is: one entry whatever the background.
    std::unique_ptr<TRVRasterGraphicFM> png = RVGetGraphicHandler()->CreateBitmap(3, 2, true, 0x802080C0u);
    png->SetGraphicType(rvgtPNG);
    // A single picture is passed with no list and index -1. The next call changes both item number
    // and background and must still find this entry, whereas for the list images above a new
    // background meant a new entry.
    const String p = sd.SaveSharedImage(nullptr, -1, png.get(), &doc, 4, 0xFFFFFFFFu, 0, 0);
    EXPECT_EQ(sd.SaveSharedImage(nullptr, -1, png.get(), &doc, 5, 0xFF000000u, 0, 0), p);
    EXPECT_EQ(sd.SharedImages->Count(), 4);
    // No image: nothing recorded.
    EXPECT_EQ(sd.SaveSharedImage(&list, 9, nullptr, &doc, 6, 0, 16, 16), u"");
    EXPECT_EQ(sd.SharedImages->Count(), 4);
}
