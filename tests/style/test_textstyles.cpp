// Text styles: component-stream bytes, INI keys, comparison, similarity, searches and the
// placeholder for invalid indexes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "StyleTestUtil.h"

using namespace rtl;
using namespace std::string_literals;
using styletest::CollectionBytes;
using styletest::Dump;
using styletest::IniText;
using styletest::ReadCollectionBytes;

namespace {

// A style with every property changed from its default.
void ChangeEverything(TFontInfo* f) {
    // The last letter lies outside ASCII, which brings in the separate hexadecimal key in the INI
    // test and a non-ASCII name in the stream test.
    f->SetStyleName(u"Every\u00E9");
    f->SetBaseStyleNo(2);
    f->SetStandard(false);
    f->SetStyleTemplateId(7);
    f->SetBiDiMode(rvbdRightToLeft);
    f->SetJumpCursor(-2);
    f->SetFontName(u"Times New Roman");
    // This size counts half points, so 21 is 10.5 points. An odd number is chosen because a size
    // in whole points could not hold it.
    f->SetSizeDouble(21);
    f->SetColor(0x80102030);
    f->SetBackColor(0xFF405060);
    f->SetHoverColor(0x01020304);
    f->SetHoverBackColor(0xFFA0B0C0);
    f->SetUnderlineColor(0xFF0000FF);
    f->SetHoverUnderlineColor(0x7F00FF00);
    f->SetUnderlineType(rvutThickDashDotDotted);
    f->SetHoverEffects({rvheUnderline});
    f->SetStyle({fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut});
    f->SetStyleEx({rvfsOverline, rvfsAllCaps});
    f->SetVShift(-33);
    f->SetCharset(204);
    f->SetProtection({rvprStyleProtect, rvprModifyProtect, rvprSticking2});
    f->SetOptions({rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode, rvteoHidden});
    f->SetCharScale(80);
    f->SetCharSpacing(-3);
    f->SetEmptyWidth(9);
    f->SetSubSuperScriptType(rvsssSuperScript);
    f->SetParaStyleTemplateId(11);
    f->SetNextStyleNo(1);
    f->SetJump(true);
    f->SetUnicode(false);
    f->SetModifiedProperties({rvfiFontName, rvfiColor, rvfiCustom5});
}

// IsEqual with nothing to ignore does the bulk of the work. The lines after it cover what it
// passes over, such as the style name, or compares loosely: it accepts "aRIAL" for "Arial", while
// the check of FontName here does not.
void ExpectSameStyle(const TFontInfo* a, const TFontInfo* b) {
    EXPECT_TRUE(a->IsEqual(b, TRVFontInfoProperties()));
    EXPECT_EQ(a->Options(), b->Options());  // the highlight flag is not compared by IsEqual
    EXPECT_EQ(a->StyleName(), b->StyleName());
    EXPECT_EQ(a->Standard(), b->Standard());
    EXPECT_EQ(a->Unicode(), b->Unicode());
    EXPECT_EQ(a->FontName(), b->FontName());
    EXPECT_EQ(a->Color(), b->Color());
    EXPECT_EQ(a->HoverUnderlineColor(), b->HoverUnderlineColor());
    EXPECT_EQ(a->SizeDouble(), b->SizeDouble());
}

TEST(TextStyleStream, NewStyleBytes) {
    TFontInfos c;
    c.Add();
    // Names and texts go out behind their length, \x08 before "FontName" and \x05 before "Arial";
    // the size is the default 10, \x0A. The literal is cut after each escape because the "A" of
    // "Arial" would be read as a further hex digit, and the s suffix keeps the zero bytes that
    // would end a plain C string.
    EXPECT_EQ(CollectionBytes(&c), "\x0E\x01\x08" "FontName\x06\x05" "Arial\x07" "Unicode\x09\x04" "Size\x02\x0A\x00\x00"s);
}

TEST(TextStyleStream, SizeForms) {
    struct Row {
        float SizeDouble;
        std::string Tail;  // the properties after "Unicode"
    };
    // An even number of half points goes out as "Size" (20 is 10 points), an odd one as
    // "SizeDouble" (21 is \x15). A fraction writes two properties: 20.5 rounds to the even 20,
    // giving "Size" 10, and the exact value follows in "SizeDoubleFloat".
    const Row rows[] = {
        {20, "\x04" "Size\x02\x0A"s},
        {21, "\x0A" "SizeDouble\x02\x15"s},
        // 21.5 rounds to 22 (even): "Size" 11, then the exact value as an extended float.
        {21.5f, "\x04" "Size\x02\x0B\x0F" "SizeDoubleFloat\x05\x00\x00\x00\x00\x00\x00\x00\xAC\x03\x40"s},
        {20.5f, "\x04" "Size\x02\x0A\x0F" "SizeDoubleFloat\x05\x00\x00\x00\x00\x00\x00\x00\xA4\x03\x40"s},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.SizeDouble);
        TFontInfos c;
        c.Add()->SetSizeDouble(r.SizeDouble);
        std::string bytes = CollectionBytes(&c);
        EXPECT_EQ(Dump(bytes), Dump("\x0E\x01\x08" "FontName\x06\x05" "Arial\x07" "Unicode\x09"s + r.Tail + "\x00\x00"s));
        TFontInfos back;
        ReadCollectionBytes(bytes, &back);
        ASSERT_EQ(back.Count(), 1);
        // Comparing floats exactly is right here: all four sizes are whole numbers or halves,
        // which a float holds without rounding.
        EXPECT_EQ(back.Items(0)->SizeDouble(), r.SizeDouble);
    }
}

TEST(TextStyleStream, ColoursWithAlphaAndLegacyNames) {
    TFontInfos c;
    TFontInfo* f = c.Add();
    // The same red as the text colour but with alpha 0x80. A colour name cannot carry the alpha,
    // so it has to travel elsewhere in the stream.
    f->SetBackColor(0x80FF0000);
    f->SetColor(0xFFFF0000);  // red: a legacy colour name
    std::string bytes = CollectionBytes(&c);
    // Both colours are written as "clRed"; the alphas FF and 80 stand side by side in
    // "AllColorsOpacity". Reading joins the two again, which gives back 0x80FF0000 for the
    // background.
    EXPECT_EQ(Dump(bytes), Dump("\x0E\x01\x08" "FontName\x06\x05" "Arial\x07" "Unicode\x09"
                                "\x05" "Color\x07\x05" "clRed"
                                "\x09" "BackColor\x07\x05" "clRed"
                                "\x10" "AllColorsOpacity\x0A\x06\x00\x00\x00\xFF\x80\x00\x00\x00\x00"
                                "\x04" "Size\x02\x0A\x00\x00"s));
    TFontInfos back;
    ReadCollectionBytes(bytes, &back);
    EXPECT_EQ(back.Items(0)->BackColor(), 0x80FF0000u);
    EXPECT_EQ(back.Items(0)->Color(), 0xFFFF0000u);
}

TEST(TextStyleStream, EveryPropertyRoundTrips) {
    TRVStyle st;
    ChangeEverything(st.TextStyles()->Items(3));
    // A size with a fraction, put on a style of its own because style 3 already tests an odd whole
    // number.
    st.TextStyles()->Items(2)->SetSizeDouble(17.25f);
    // ChangeEverything leaves this option out, so another style carries it; ExpectSameStyle
    // compares the options apart from IsEqual for this case.
    st.TextStyles()->Items(1)->SetOptions({rvteHighlightable});
    std::string bytes = CollectionBytes(st.TextStyles());
    TRVStyle other;
    ReadCollectionBytes(bytes, other.TextStyles());
    ASSERT_EQ(other.TextStyles()->Count(), 6);
    for (Integer i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectSameStyle(st.TextStyles()->Items(i), other.TextStyles()->Items(i));
    }
    EXPECT_EQ(other.TextStyles()->Items(3)->ModifiedProperties(), (TRVFontInfoProperties{rvfiFontName, rvfiColor, rvfiCustom5}));
    EXPECT_EQ(other.TextStyles()->Items(3)->StyleTemplateId(), 7);
    // The charset goes out by its name.
    EXPECT_NE(bytes.find("\x07" "Charset\x07\x0F" "RUSSIAN_CHARSET"s), std::string::npos);
    // Writing the styles read back must give the same bytes. This also covers properties that
    // ExpectSameStyle does not compare one by one.
    EXPECT_EQ(CollectionBytes(other.TextStyles()), bytes);
}

TEST(TextStyleStream, TemplateLinksFollowTheSheet) {
    TRVStyle st;
    TFontInfo* f = st.TextStyles()->Items(0);
    f->SetStyleTemplateId(0);  // streamed only above 0
    f->SetModifiedProperties({rvfiSize});
    std::string bytes = CollectionBytes(st.TextStyles());
    EXPECT_EQ(bytes.find("StyleTemplateId"), std::string::npos);
    // The modified set is written even though the link to a template is not: the two do not depend
    // on each other while templates are in use.
    EXPECT_NE(bytes.find("\x0D" "ModifiedProps\x0B\x08" "rvfiSize\x00"s), std::string::npos);
    f->SetStyleTemplateId(3);
    // With templates ignored, neither the link nor the modified set is written, although both
    // still have values in the style. Switching back brings the link out again as 3, so the values
    // were skipped and not erased.
    st.IgnoreStyleTemplates = true;
    bytes = CollectionBytes(st.TextStyles());
    EXPECT_EQ(bytes.find("StyleTemplateId"), std::string::npos);
    EXPECT_EQ(bytes.find("ModifiedProps"), std::string::npos);
    st.IgnoreStyleTemplates = false;
    EXPECT_NE(CollectionBytes(st.TextStyles()).find("\x0F" "StyleTemplateId\x02\x03"s), std::string::npos);
}

TEST(TextStyleStream, ModifiedPropsOfAnotherTypeRaises) {
    // A hand-made item in which the property holds the integer 5 where a set is expected. This
    // must be an error, while an unknown member inside a real set, tried below, is passed over.
    std::string bytes = "\x0E\x01\x0D" "ModifiedProps\x02\x05\x00\x00"s;
    TFontInfos c;
    try {
        ReadCollectionBytes(bytes, &c);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(e.Message(), u"Invalid value of property ModifiedProps (text)");
    }
    // Names that are not members are skipped.
    TFontInfos d;
    // Three zeros end the bytes: the first closes the set, the second the item and the third the
    // collection. Leaving one out would make the reader run past the end.
    ReadCollectionBytes("\x0E\x01\x0D" "ModifiedProps\x0B\x03" "xyz\x08" "rvfiBold\x00\x00\x00"s, &d);
    EXPECT_EQ(d.Items(0)->ModifiedProperties(), (TRVFontInfoProperties{rvfiBold}));
}

TEST(TextStyleStream, LegacySingleSymbolsAndCharsetAsInteger) {
    TFontInfos c;
    // The old yes-or-no property turns into two protection options. The charset comes as a
    // two-byte number with the low byte first, so \xCC\x00 is 204.
    ReadCollectionBytes("\x0E\x01\x0D" "SingleSymbols\x09\x07" "Charset\x03\xCC\x00\x00\x00"s, &c);
    EXPECT_EQ(c.Items(0)->Protection(), (TRVProtectOptions{rvprStyleProtect, rvprDoNotAutoSwitch}));
    EXPECT_EQ(c.Items(0)->Charset(), 204);
}

// Small capitals go into a stream as a property of their own, after the published ones, so
// that "StyleEx" keeps only the members every reader knows: a reader that does not know
// "SmallCaps" skips that one property and keeps the overline and the capitals. A stream
// without it (every older file) reads as before.
TEST(TextStyleStream, SmallCapitalsAreAPropertyOfTheirOwn) {
    TFontInfos c;
    // This style has another member beside the small capitals, so "StyleEx" is written without
    // them. The next style has nothing else, so its "StyleEx" is left out altogether.
    c.Add()->SetStyleEx({rvfsOverline, rvfsSmallCaps});
    c.Add()->SetStyleEx({rvfsSmallCaps});
    const std::string bytes = CollectionBytes(&c);
    EXPECT_EQ(Dump(bytes), Dump("\x0E\x01\x08" "FontName\x06\x05" "Arial\x07" "StyleEx\x0B\x0C" "rvfsOverline\x00"
                                "\x07" "Unicode\x09\x09" "SmallCaps\x09\x04" "Size\x02\x0A\x00"
                                "\x01\x08" "FontName\x06\x05" "Arial"
                                "\x07" "Unicode\x09\x09" "SmallCaps\x09\x04" "Size\x02\x0A\x00\x00"s));
    TFontInfos back;
    ReadCollectionBytes(bytes, &back);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->StyleEx(), (TRVFontStyles{rvfsOverline, rvfsSmallCaps}));
    EXPECT_EQ(back.Items(1)->StyleEx(), (TRVFontStyles{rvfsSmallCaps}));
    EXPECT_EQ(CollectionBytes(&back), bytes);
    // Without the property: no small capitals, the rest as written.
    TFontInfos old;
    ReadCollectionBytes("\x0E\x01\x07" "StyleEx\x0B\x0B" "rvfsAllCaps\x00\x00\x00"s, &old);
    EXPECT_EQ(old.Items(0)->StyleEx(), (TRVFontStyles{rvfsAllCaps}));
    // Small capitals count as a difference of the capitals' property.
    TFontInfo plain, small;
    // No property of the list names small capitals. rvfiAllCaps stands for both kinds of capitals,
    // so ignoring it hides the difference and copying it brings the small capitals over.
    small.SetStyleEx({rvfsSmallCaps});
    EXPECT_FALSE(plain.IsEqual(&small, TRVFontInfoProperties()));
    EXPECT_TRUE(plain.IsEqual(&small, TRVFontInfoProperties{rvfiAllCaps}));
    plain.AssignSelectedProperties(&small, TRVFontInfoProperties{rvfiAllCaps});
    EXPECT_EQ(plain.StyleEx(), (TRVFontStyles{rvfsSmallCaps}));
}

// ---------------------------------------------------------------- INI

TEST(TextStyleIni, EveryPropertyRoundTrips) {
    TRVStyle st;
    TFontInfo* f = st.TextStyles()->Items(3);
    ChangeEverything(f);
    f->SetModifiedProperties({});  // not an INI key
    f->SetUnicode(true);           // "Unicode" is written but not read
    TMemIniFile ini(u"");
    st.TextStyles()->SaveToINI(&ini, u"Styles");
    TRVStyle other;
    // The last argument is the cursor for styles whose jump key is missing. The file has that key
    // for the styles saved here, so their cursors come from the file.
    other.TextStyles()->LoadFromINI(&ini, u"Styles", -21);
    ASSERT_EQ(other.TextStyles()->Count(), 6);
    for (Integer i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectSameStyle(st.TextStyles()->Items(i), other.TextStyles()->Items(i));
    }
    EXPECT_EQ(ini.ReadString(u"Styles", u"FontsCount", u""), u"6");
    // The hexadecimal copy appears just where a text has letters outside ASCII. "Times New Roman"
    // has none; the style name has one and is written with four digits per character, 0045 for "E"
    // up to 00E9 for the last.
    EXPECT_EQ(ini.ReadString(u"Styles", u"FontName3_Hex", u""), u"");
    EXPECT_EQ(ini.ReadString(u"Styles", u"FontStyleName3_Hex", u""), u"0045007600650072007900E9");
    EXPECT_EQ(ini.ReadString(u"Styles", u"FontSizeDouble3", u""), u"21");
    // The jump key is written even when it says no. If it were left out, reading would decide by
    // the style's position instead, as the test of the missing key shows.
    EXPECT_EQ(ini.ReadString(u"Styles", u"FontJump0", u""), u"No");
}

TEST(TextStyleIni, KeysOfAStyle) {
    TMemIniFile ini(u"");
    TFontInfo f;
    f.SetStyleName(u"");
    f.SetStyle({fmx::fsBold});
    f.SetSizeDouble(24);
    // The key name takes the place of %s, so "Size" becomes "FontSize5". The 5 is the style's
    // index, and the same pattern has to be used for reading.
    f.SaveToINI(&ini, u"S", u"Font%s5", RVAllFontInfoProperties());
    // 24 half points appear as a size of 12. The font name, the jump and the Unicode key are
    // present although they hold their default values; colours and the other defaults are not.
    EXPECT_EQ(IniText(ini), "[S]\nFontName5=Arial\nFontSize5=12\nFontBold5=Yes\nFontJump5=No\nFontUnicode5=Yes\n\n");
}

TEST(TextStyleIni, MissingJumpDependsOnIndexAndIsWrittenBack) {
    TMemIniFile ini(u"");
    // The count is the one key in the file, so everything the seven styles hold comes from the
    // fallback values.
    ini.WriteInteger(u"S", u"FontsCount", 7);
    TFontInfos c;
    c.LoadFromINI(&ini, u"S", -5);
    ASSERT_EQ(c.Count(), 7);
    for (Integer i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Without a key, the styles at positions 4 and 5 become hypertext and the others do not.
        bool jump = i == 4 || i == 5;
        EXPECT_EQ(c.Items(i)->Jump(), jump);
        // The cursor passed by the caller goes to all seven styles, those that are not hypertext
        // included.
        EXPECT_EQ(c.Items(i)->JumpCursor(), -5);
        EXPECT_EQ(c.Items(i)->StyleName(), u"Font Style");
        // Loading stores its decision in the INI object, so a second load finds the key present
        // and no longer goes by position.
        EXPECT_EQ(ini.ReadString(u"S", u"FontJump" + IntToStr(i), u"?"), jump ? u"Yes" : u"No");
    }
    // With the key present, the cursor comes from "JumpCursor".
    ini.WriteString(u"S", u"FontJump4", u"no");
    // Yes and no are read without regard to case. An explicit value also beats the position: style
    // 4 stops being hypertext and style 1 becomes it.
    ini.WriteString(u"S", u"FontJump1", u"YES");
    c.LoadFromINI(&ini, u"S", -5);
    EXPECT_FALSE(c.Items(4)->Jump());
    EXPECT_TRUE(c.Items(1)->Jump());
    // The jump key is now present but "JumpCursor" is not, so the built-in -21 applies and the -5
    // given by the caller is passed over.
    EXPECT_EQ(c.Items(1)->JumpCursor(), -21);
    // A missing count gives six styles.
    TMemIniFile empty(u"");
    c.LoadFromINI(&empty, u"S", -21);
    EXPECT_EQ(c.Count(), 6);
}

TEST(TextStyleIni, ReadingFromADiskFileWritesNothingBack) {
    String name = u"/tmp/rv_style_ini_test_" + IntToStr(static_cast<Int64>(::getpid())) + u".ini";
    {
        TIniFile ini(name);
        ini.WriteInteger(u"S", u"FontsCount", 1);
        // Puts the key on disk before the bytes are read as the reference. The block then closes
        // the object so that the file is free to be opened again.
        ini.UpdateFile();
    }
    std::string before;
    {
        TFileStream fs(name, fmOpenRead);
        before = fs.ReadRemainingBytes();
    }
    {
        TIniFile ini(name);
        TFontInfos c;
        c.LoadFromINI(&ini, u"S", -21);
        // The in-memory object in the test above received this key on loading; one that stands for
        // a disk file must not. The comparison of bytes below checks the same on disk.
        EXPECT_FALSE(ini.ValueExists(u"S", u"FontJump0"));
    }
    TFileStream fs(name, fmOpenRead);
    EXPECT_EQ(fs.ReadRemainingBytes(), before);
    ::unlink(ToUTF8(name).c_str());
}

TEST(TextStyleIni, ProtectionKeepsTenBits) {
    TMemIniFile ini(u"");
    TFontInfo f;
    f.SetProtection({rvprStickToTop, rvprDeleteProtect, rvprSticking2});
    f.SaveToINI(&ini, u"S", u"F%s", RVAllFontInfoProperties());
    // 520 is 512 + 8, bits 9 and 3. rvprStickToTop was set as well but lies beyond the ten bits
    // kept, so it is missing both from the number and from what is read back.
    EXPECT_EQ(ini.ReadString(u"S", u"FProtection", u""), u"520");  // bits 3 and 9
    TFontInfo g;
    g.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    EXPECT_EQ(g.Protection(), (TRVProtectOptions{rvprDeleteProtect, rvprSticking2}));
    // -1 has all bits set. Masking to ten bits leaves 0x3FF, so bits above them in a file cannot
    // reach the set.
    ini.WriteString(u"S", u"FProtection", u"-1");
    g.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    EXPECT_EQ(g.Protection().ToMask(), 0x3FFu);
}

TEST(TextStyleIni, SizeFallsBackFromSizeDoubleToSize) {
    TMemIniFile ini(u"");
    TFontInfo f;
    f.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    // With neither size key present, the default of 10 points is used.
    EXPECT_EQ(f.FontSize(), 10);
    ini.WriteString(u"S", u"FSize", u"14");
    f.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    // "Size" is in points and becomes 28 half points.
    EXPECT_EQ(f.SizeDouble(), 28);
    // A zero counts as no value, so "Size" still decides. Only a usable "SizeDouble" takes over:
    // 19 then beats the 14 points, which would be 28.
    ini.WriteString(u"S", u"FSizeDouble", u"0");
    f.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    EXPECT_EQ(f.SizeDouble(), 28);
    ini.WriteString(u"S", u"FSizeDouble", u"19");
    f.LoadFromINI(&ini, u"S", u"F%s", false, -21);
    EXPECT_EQ(f.SizeDouble(), 19);
}

// ---------------------------------------------------------------- comparison and searches

TEST(TextStyleCompare, IsEqualIgnoreLists) {
    TFontInfo a, b;
    ChangeEverything(&a);
    EXPECT_FALSE(a.IsEqual(&b, TRVFontInfoProperties()));
    // Everything ignored: equal, but a pair of TFontInfo still needs equal template links.
    EXPECT_FALSE(a.IsEqual(&b, RVAllFontInfoProperties()));
    // The ids are those that ChangeEverything sets. With both links equal, ignoring all the
    // properties is enough to make the styles equal.
    b.SetStyleTemplateId(7);
    b.SetParaStyleTemplateId(11);
    EXPECT_TRUE(a.IsEqual(&b, RVAllFontInfoProperties()));
    // This base class is compared without the template links, so here ignoring all the properties
    // is enough by itself.
    TCustomRVFontInfo base1, base2;
    base1.SetColor(0xFF123456);
    EXPECT_TRUE(base1.IsEqual(&base2, RVAllFontInfoProperties()));
    EXPECT_TRUE(base1.IsEqual(&base2, {rvfiColor}));
    // What is ignored is the background, so the difference in text colour still counts.
    EXPECT_FALSE(base1.IsEqual(&base2, {rvfiBackColor}));
    // Font names compare without regard to case; the highlight flag and names do not count.
    TFontInfo c, d;
    c.SetFontName(u"aRIAL");
    c.SetOptions({rvteHighlightable});
    c.SetStyleName(u"x");
    EXPECT_TRUE(c.IsEqual(&d, TRVFontInfoProperties()));
    EXPECT_FALSE(c.IsSimpleEqual(&d, false, false));  // the simple test compares every option
}

TEST(TextStyleCompare, SimilarityPrefersCloserStyles) {
    TFontInfo s, near, far;
    // Both candidates are off by the same size. Bold is then the one thing that sets them apart,
    // so the lower value has to come from it.
    near.SetSizeDouble(22);
    far.SetSizeDouble(22);
    far.SetStyle({fmx::fsBold});
    EXPECT_GT(s.SimilarityValue(&near), s.SimilarityValue(&far));
    // The exact sum for two default styles: every equality term.
    Integer same = 1000 + 5000 + 50000 + 300 + 1000 + 3000 + (30000 + 50000) + 1000 + 50000 + 10000 + 4 * 50000 +
                   2 * 50000 + 50000 + 50000 * 3 + 5000 + 50000;
    EXPECT_EQ(s.SimilarityValue(&s), same);
    // Hypertext styles add the hover terms.
    TFontInfo j1, j2;
    j1.SetJump(true);
    j2.SetJump(true);
    // The divisions are whole-number ones: 12999 / 2 is 6499 and 80000 / 2 is 40000, so being
    // hypertext adds 61499 in all.
    EXPECT_EQ(j1.SimilarityValue(&j2), same + 10000 + 12999 / 2 + 80000 / 2 + 5000);
}

TEST(TextStyleCompare, ModifiedProperties) {
    TFontInfo a, b;
    // The name differs from the default in case alone, so it is not reported as modified. The
    // other three changes are.
    a.SetFontName(u"ARIAL");
    a.SetColor(0xFF112233);
    // This option has no property of its own; it is reported as rvfiDocXCode, the one it shares
    // with rvteoDocXCode.
    a.SetOptions({rvteoDocXInRunCode});
    a.SetJump(true);
    EXPECT_EQ(a.CalculateModifiedProperties(&b, RVAllFontInfoProperties()),
              (TRVFontInfoProperties{rvfiColor, rvfiDocXCode, rvfiJump}));
    EXPECT_EQ(a.CalculateModifiedProperties(&b, {rvfiColor}), (TRVFontInfoProperties{rvfiColor}));
    // The form without another style compares with the defaults. Since b is a new style, the
    // result has to be the same as above.
    EXPECT_EQ(a.CalculateModifiedProperties2(RVAllFontInfoProperties()),
              (TRVFontInfoProperties{rvfiColor, rvfiDocXCode, rvfiJump}));
    // The two calls add to the set and do not replace it: the jump from the first is still there
    // after the second brings in the colour.
    a.IncludeModifiedProperties2({rvfiJump});
    a.IncludeModifiedProperties(&b, {rvfiColor});
    EXPECT_EQ(a.ModifiedProperties(), (TRVFontInfoProperties{rvfiColor, rvfiJump}));
}

TEST(TextStyleCompare, AssignSelectedProperties) {
    TFontInfo src, dst;
    ChangeEverything(&src);
    dst.SetStyle({fmx::fsItalic});
    dst.AssignSelectedProperties(&src, {rvfiBold, rvfiColor, rvfiDocXCode, rvfiJump});
    // Of the source's four font styles just bold was asked for. The italic that dst had stays, and
    // underline and strikeout do not come along.
    EXPECT_EQ(dst.Style(), (fmx::TFontStyles{fmx::fsBold, fmx::fsItalic}));
    EXPECT_EQ(dst.Color(), src.Color());
    EXPECT_EQ(dst.Options(), (TRVTextOptions{rvteoDocXCode, rvteoDocXInRunCode}));
    // The jump is in the list and set in the source, yet it is not copied. A caller that wants it
    // has to set it on its own.
    EXPECT_FALSE(dst.Jump());
    EXPECT_EQ(dst.FontName(), u"Arial");
}

// Each property changed alone from a new style: every operation that goes property by property
// sees that one and no other.
TEST(TextStyleCompare, EachPropertyAloneThroughCopyCompareAndReset) {
    // Hover tells which reset takes the property back: true if ResetMainProperties leaves it and
    // ResetHoverProperties clears it. The jump cursor counts as a main property.
    struct Case {
        TRVFontInfoProperty Prop;
        std::function<void(TFontInfo&)> Change;
        bool Hover;
    };
    // rvfiAllCaps and rvfiDocXCode have two rows each because each stands for two separate values;
    // a single row would leave the second untested. A new property needs a row here, or nothing
    // checks that it works alone.
    const Case cases[] = {
        {rvfiFontName, [](TFontInfo& f) { f.SetFontName(u"Times New Roman"); }, false},
        {rvfiSize, [](TFontInfo& f) { f.SetSizeDouble(21); }, false},
        {rvfiCharset, [](TFontInfo& f) { f.SetCharset(204); }, false},
        {rvfiBold, [](TFontInfo& f) { f.SetStyle({fmx::fsBold}); }, false},
        {rvfiItalic, [](TFontInfo& f) { f.SetStyle({fmx::fsItalic}); }, false},
        {rvfiUnderline, [](TFontInfo& f) { f.SetStyle({fmx::fsUnderline}); }, false},
        {rvfiStrikeout, [](TFontInfo& f) { f.SetStyle({fmx::fsStrikeOut}); }, false},
        {rvfiOverline, [](TFontInfo& f) { f.SetStyleEx({rvfsOverline}); }, false},
        {rvfiAllCaps, [](TFontInfo& f) { f.SetStyleEx({rvfsAllCaps}); }, false},
        {rvfiAllCaps, [](TFontInfo& f) { f.SetStyleEx({rvfsSmallCaps}); }, false},
        {rvfiVShift, [](TFontInfo& f) { f.SetVShift(-33); }, false},
        {rvfiEmptyWidth, [](TFontInfo& f) { f.SetEmptyWidth(9); }, false},
        {rvfiColor, [](TFontInfo& f) { f.SetColor(0x80102030); }, false},
        {rvfiBackColor, [](TFontInfo& f) { f.SetBackColor(0xFF405060); }, false},
        {rvfiHoverBackColor, [](TFontInfo& f) { f.SetHoverBackColor(0xFFA0B0C0); }, true},
        {rvfiHoverColor, [](TFontInfo& f) { f.SetHoverColor(0x01020304); }, true},
        {rvfiHoverUnderline, [](TFontInfo& f) { f.SetHoverEffects({rvheUnderline}); }, true},
        {rvfiHoverUnderlineColor, [](TFontInfo& f) { f.SetHoverUnderlineColor(0x7F00FF00); }, true},
        {rvfiJumpCursor, [](TFontInfo& f) { f.SetJumpCursor(-2); }, false},
        {rvfiProtection, [](TFontInfo& f) { f.SetProtection({rvprSticking2}); }, false},
        {rvfiCharScale, [](TFontInfo& f) { f.SetCharScale(80); }, false},
        {rvfiBiDiMode, [](TFontInfo& f) { f.SetBiDiMode(rvbdRightToLeft); }, false},
        {rvfiCharSpacing, [](TFontInfo& f) { f.SetCharSpacing(-3); }, false},
        {rvfiSubSuperScriptType, [](TFontInfo& f) { f.SetSubSuperScriptType(rvsssSubscript); }, false},
        {rvfiUnderlineType, [](TFontInfo& f) { f.SetUnderlineType(rvutDouble); }, false},
        {rvfiUnderlineColor, [](TFontInfo& f) { f.SetUnderlineColor(0xFF0000FF); }, false},
        {rvfiHTMLCode, [](TFontInfo& f) { f.SetOptions({rvteoHTMLCode}); }, false},
        {rvfiRTFCode, [](TFontInfo& f) { f.SetOptions({rvteoRTFCode}); }, false},
        {rvfiDocXCode, [](TFontInfo& f) { f.SetOptions({rvteoDocXCode}); }, false},
        {rvfiDocXCode, [](TFontInfo& f) { f.SetOptions({rvteoDocXInRunCode}); }, false},
        {rvfiHidden, [](TFontInfo& f) { f.SetOptions({rvteoHidden}); }, false},
    };
    const TRVFontInfoProperties all = RVAllFontInfoProperties();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Prop));
        const TRVFontInfoProperties only{c.Prop};
        TFontInfo fresh, changed;
        c.Change(changed);
        EXPECT_EQ(changed.CalculateModifiedProperties2(all), only);
        EXPECT_EQ(changed.CalculateModifiedProperties(&fresh, all), only);
        // Swapping the two styles must give the same set: a property set back to its default
        // differs as much as one set away from it.
        EXPECT_EQ(fresh.CalculateModifiedProperties(&changed, all), only);
        // With the changed property taken out of the range to look at, nothing may be left, so the
        // change has no side effect on another property.
        EXPECT_TRUE(changed.CalculateModifiedProperties(&fresh, all - only).Empty());
        EXPECT_FALSE(changed.IsEqual(&fresh, {}));
        EXPECT_TRUE(changed.IsEqual(&fresh, only));
        // Copying every other property leaves a new style; copying this one makes the same style.
        TFontInfo copy;
        // The copy has to stay like a new style here. If this step brought the change over through
        // some other property, the next one would prove nothing.
        copy.AssignSelectedProperties(&changed, all - only);
        EXPECT_TRUE(copy.IsEqual(&fresh, {}));
        copy.AssignSelectedProperties(&changed, only);
        EXPECT_TRUE(copy.IsEqual(&changed, {}));
        // The main reset keeps the hover properties; the hover reset takes them back.
        changed.ResetMainProperties();
        EXPECT_EQ(changed.CalculateModifiedProperties2(all), c.Hover ? only : TRVFontInfoProperties());
        changed.ResetHoverProperties();
        EXPECT_TRUE(changed.CalculateModifiedProperties2(all).Empty());
    }
    // The main reset also drops the text option that no property names.
    TFontInfo f;
    f.SetOptions({rvteoHidden, rvteHighlightable});
    f.ResetMainProperties();
    EXPECT_TRUE(f.Options().Empty());
}

TEST(TextStyleCompare, ResetKeepsNamesAndTemplateLinks) {
    TFontInfo f;
    ChangeEverything(&f);
    f.Reset();
    TFontInfo d;
    EXPECT_TRUE(f.IsEqual(&d, {}) == false);  // the template links stay
    EXPECT_EQ(f.StyleName(), u"Every\u00E9");
    EXPECT_FALSE(f.Standard());
    EXPECT_EQ(f.StyleTemplateId(), 7);
    EXPECT_EQ(f.ParaStyleTemplateId(), 11);
    // The base style number, 2 before, does go back to -1, unlike the name and the template links
    // around it.
    EXPECT_EQ(f.BaseStyleNo(), -1);
    EXPECT_FALSE(f.Unicode());  // not reset
    // Once the two links are taken off, the style equals a new one, so Reset has cleared the rest
    // of what IsEqual compares. The style name, the standard flag and Unicode still differ and do
    // not count there.
    f.SetStyleTemplateId(-1);
    f.SetParaStyleTemplateId(-1);
    EXPECT_TRUE(f.IsEqual(&d, {}));
}

TEST(TextStyleCompare, FrameworkFontsAndSymbolCharsets) {
    TFontInfo f;
    f.AssignFromFont(fmx::TFont(u"Courier New", 12, {fmx::fsItalic}));
    EXPECT_EQ(f.FontName(), u"Courier New");
    EXPECT_EQ(f.FontSize(), 12);
    fmx::TFont out;
    f.AssignToFont(out);
    // 12 points come out as 16, which is 12 * 96 / 72: the framework font is given its size at 96
    // units per inch.
    EXPECT_EQ(out.Size(), 16);
    EXPECT_EQ(out.Style(), (fmx::TFontStyles{fmx::fsItalic}));
    EXPECT_FALSE(f.IsSymbolCharset());
    f.SetFontName(u"wingdings 2");
    EXPECT_TRUE(f.IsSymbolCharset());
    f.SetFontName(u"Arial");
    // Charset 2 is the symbol charset of Windows. Either sign is enough: a known font name, as
    // above, or this charset with an ordinary font such as Arial.
    f.SetCharset(2);
    EXPECT_TRUE(f.IsSymbolCharset());
}

TEST(TextStyleFont, SymbolFontsByNameWithoutCase) {
    const struct {
        const char16_t* Name;
        // The whole name has to match, so "Symbols" and "Wingding" fail. The last letter of
        // "Symboì" has code 0xEC, and "l" has 0x6C: a comparison that folds characters carelessly
        // could take one for the other.
        bool Symbol;
    } cases[] = {{u"Symbol", true},       {u"SYMBOL", true},      {u"webdings", true},   {u"Wingdings 3", true},
                 {u"WINGDINGS", true},    {u"Symbols", false},    {u"Wingdings 4", false}, {u"Wingding", false},
                 {u"Symboì", false}, {u"", false}};
    for (const auto& c : cases) {
        TFontInfo f;
        f.SetFontName(c.Name);
        EXPECT_EQ(f.IsSymbolCharset(), c.Symbol) << "case " << (&c - cases);
    }
}

TEST(TextStyleSearch, Searches) {
    TRVStyle st;
    TFontInfos* c = st.TextStyles();
    // Styling and colour are taken away and the size set to 12, so that style 2 equals style 0 but
    // for the size. The searches below depend on this pair.
    c->Items(2)->SetStyle({});
    c->Items(2)->SetColor(0xFF000000);
    c->Items(2)->SetFontSize(12);  // style 0 at 12 points
    EXPECT_EQ(c->FindStyleWithFontSize(0, 12), 2);
    // The starting style itself is a valid answer when it already has the size wanted.
    EXPECT_EQ(c->FindStyleWithFontSize(2, 12), 2);
    EXPECT_EQ(c->FindStyleWithFontSize(0, 13), -1);
    EXPECT_EQ(c->FindStyleWithColor(0, 0xFF0000FF, 0), -1);  // "Heading" is bold too
    // The second argument holds the wanted values and the third says which of them matter. No
    // style is like style 0 with italic added, so nothing is found.
    EXPECT_EQ(c->FindStyleWithFontStyle(0, {fmx::fsItalic}, {fmx::fsItalic}), -1);
    EXPECT_EQ(c->FindStyleWithFontStyle(1, {}, {fmx::fsBold}), -1);
    EXPECT_EQ(c->FindStyleWithFontStyle(4, {}, {fmx::fsUnderline}), -1);
    EXPECT_EQ(c->FindStyleWithFont(0, fmx::TFont(u"Arial", 12)), 2);
    EXPECT_EQ(c->FindStyleWithFont(0, fmx::TFont(u"arial", 12)), -1);  // the family compares exactly
    EXPECT_EQ(c->FindStyleWithFontName(0, u"Arial"), 0);
    EXPECT_EQ(c->FindStyleWithCharset(0, 1), 0);
    EXPECT_EQ(c->FindStyleWithCharset(0, 204), -1);
    // FindSuchStyle: the mask says what must be equal; BaseStyle is tried first.
    TFontInfo probe;
    probe.SetColor(0xFF0000FF);
    EXPECT_EQ(c->FindSuchStyle(0, &probe, {rvfiColor}), 1);
    // The probe is not bold and style 1 is, so asking for equal bold as well rules out the match
    // found on the line above.
    EXPECT_EQ(c->FindSuchStyle(0, &probe, {rvfiColor, rvfiBold}), -1);
    // The same search, but a style is added when none fits. It lands behind the six existing ones,
    // at index 6, and is not marked as standard.
    Integer n = c->FindSuchStyleEx(0, &probe, {rvfiColor, rvfiBold});
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(c->Items(6)->Standard());
    EXPECT_EQ(c->Items(6)->Color(), 0xFF0000FFu);
}

TEST(TextStylePlaceholder, InvalidIndexesGiveWhiteOnRed) {
    TRVStyle st;
    st.TextStyles()->Items(0)->SetFontName(u"Courier New");
    TFontInfo* a = st.TextStyles()->Items(-1);
    TFontInfo* b = st.TextStyles()->Items(st.TextStyles()->Count());
    // One placeholder object serves an index below the range and one just past its end. It is not
    // added to the collection, whose count stays 6.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(a->BackColor(), 0xFFFF0000u);
    // The font comes from style 0 and the colours are replaced, so text with a wrong index keeps
    // its shape but stands out.
    EXPECT_EQ(a->FontName(), u"Courier New");
    EXPECT_EQ(a->GetRVStyle(), &st);
    EXPECT_EQ(st.TextStyles()->Count(), 6);
    TFontInfos empty;
    // With neither a sheet nor a style 0 to borrow from, the placeholder falls back to the default
    // font and keeps its red background.
    EXPECT_EQ(empty.Items(0)->FontName(), u"Arial");
    EXPECT_EQ(empty.Items(0)->BackColor(), 0xFFFF0000u);
}

}  // namespace
