// The style sheet as files: the INI section of a whole sheet (settings, styles, lists and
// templates) and the CSS of all its styles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "StyleTestUtil.h"
#include "rtl/Classes.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

using namespace rtl;
using styletest::IniText;

namespace {

// No options and UTF-8 are the defaults, so each test names only what it is about.
std::string SheetCSS(TRVStyle& Sheet, TRVSaveCSSOptions Options = {}, TRVHTMLEncoding Encoding = rvhtmleUTF8) {
    TBytesStream s;
    Sheet.SaveCSSToStream(&s, Options, Encoding, " ");
    return s.Bytes();
}

// A sheet with few styles, so that its whole CSS can be read in a test.
void MakeSmallSheet(TRVStyle& Sheet) {
    TFontInfos* t = Sheet.TextStyles();
    // Removes the default styles first. The tests find rules by number, such as rvts1 or rvps2, so
    // the styles added here have to be exactly 0, 1 and 2.
    t->Clear();
    t->Add();                                    // 0: Arial 10, black
    TFontInfo* h = t->Add();                     // 1: bold, blue, named
    h->SetStyle(fmx::TFontStyles{fmx::fsBold});
    h->SetColor(0xFF0000FF);
    h->SetStyleName(u"Head */ <x>");
    TFontInfo* j = t->Add();                     // 2: a link with hover colours, not standard
    j->SetJump(true);
    j->SetStyle(fmx::TFontStyles{fmx::fsUnderline});
    j->SetColor(0xFF008000);
    j->SetHoverColor(0xFFFF0000);
    j->SetHoverBackColor(0xFFFFFF00);
    // A style that is not standard gets no name comment in the CSS: the rule for rvts2 has none,
    // while style 0, which is not given a name here either, shows its default one.
    j->SetStandard(false);
    TParaInfos* p = Sheet.ParaStyles();
    p->Clear();
    p->Add();                                    // 0
    TParaInfo* c = p->Add();                     // 1: centred
    c->SetAlignment(rvaCenter);
    c->SetStyleName(u"Centered");
    TParaInfo* o = p->Add();                     // 2: a heading, no base
    o->SetOutlineLevel(1);
    // The empty name has to be set explicitly. A style left alone has a default name, as paragraph
    // style 0 shows, and that would be written as a comment.
    o->SetStyleName(u"");
}

}  // namespace

// ---------------------------------------------------------------- CSS

TEST(StyleSheetCSS, WholeSheetFrame) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    TRVListInfo* list = sheet.ListStyles()->Add();
    TRVListLevel* lv = list->Levels()->Add();
    lv->SetListType(rvlstDecimal);
    // The left indent becomes the last margin value, 24px, and the first indent of -24 becomes the
    // text-indent, so the marker hangs to the left of the text.
    lv->SetLeftIndent(24);
    lv->SetFirstIndent(-24);
    // The whole text is compared, so the order of the sections, the line ends and each space
    // count. rvts1 lists just bold and blue, its differences from style 0, because the rule for
    // body and table already gives the rest.
    EXPECT_EQ(SheetCSS(sheet),
        "/* ========== Text Styles ========== */\r\n"
        "hr { color: #000000}\r\n"
        "body, table, span.rvts0 /* Font Style */\r\n"
        "{\r\n"
        " font-size: 10pt;\r\n"
        " font-family: 'Arial', 'Helvetica', sans-serif;\r\n"
        " font-style: normal;\r\n"
        " font-weight: normal;\r\n"
        " color: #000000;\r\n"
        " text-decoration: none;\r\n"
        "}\r\n"
        // The name cannot end the comment.
        "span.rvts1 /* Head \\2A / \\3C x\\3E  */\r\n"
        "{\r\n"
        " font-weight: bold;\r\n"
        " color: #0000ff;\r\n"
        "}\r\n"
        "a.rvts2, span.rvts2\r\n"
        "{\r\n"
        " color: #008000;\r\n"
        " text-decoration: underline;\r\n"
        "}\r\n"
        "a.rvts2:hover\r\n"
        "{\r\n"
        " color: #ff0000;\r\n"
        " background-color: #ffff00;\r\n"
        "}\r\n"
        "/* ========== Para Styles ========== */\r\n"
        "p,ul,ol /* Paragraph Style */\r\n"
        "{\r\n"
        " text-align: left;\r\n"
        " text-indent: 0px;\r\n"
        " padding: 0px 0px 0px 0px;\r\n"
        " margin: 0px 0px 0px 0px;\r\n"
        "}\r\n"
        ".rvps1 /* Centered */\r\n"
        "{\r\n"
        " text-align: center;\r\n"
        "}\r\n"
        // A heading has no base: everything is written; an empty name gives no comment.
        ".rvps2\r\n"
        "{\r\n"
        " text-align: left;\r\n"
        " text-indent: 0px;\r\n"
        " padding: 0px 0px 0px 0px;\r\n"
        " margin: 0px 0px 0px 0px;\r\n"
        "}\r\n"
        "/* ========== Lists ========== */\r\n"
        ".list0 {text-indent: -24px; padding: 0; margin: 0 0 0 24px; list-style-position: outside;}\r\n"
        "li.noindent { margin-left: 0; padding-left: 0; }\r\n");
}

TEST(StyleSheetCSS, NoDefaultStyleWritesEveryStyleInFull) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    const std::string css = SheetCSS(sheet, {rvcssNoDefCSSStyle});
    // The selector for style 0 no longer includes body and table, so nothing passes its properties
    // on to the other styles.
    EXPECT_NE(css.find("span.rvts0 /* Font Style */\r\n{\r\n font-size: 10pt;"), std::string::npos) << css;
    EXPECT_EQ(css.find("body, table"), std::string::npos);
    // With no base to build on, style 1 has to start with the font size, although that equals the
    // size of style 0.
    EXPECT_NE(css.find("span.rvts1 /* Head \\2A / \\3C x\\3E  */\r\n{\r\n font-size: 10pt;"), std::string::npos) << css;
    EXPECT_NE(css.find(".rvps0 /* Paragraph Style */\r\n{\r\n"), std::string::npos) << css;
    EXPECT_NE(css.find(".rvps1 /* Centered */\r\n{\r\n text-align: center;\r\n text-indent: 0px;"), std::string::npos)
        << css;
    EXPECT_EQ(css.find("p,ul,ol"), std::string::npos);
}

TEST(StyleSheetCSS, StyleZeroThatIsALinkOrHasABackgroundIsNoBase) {
    styletest::Init();
    // Variant 0 gives style 0 an opaque background and variant 1 makes it a link. Either one alone
    // must keep it from being the base, whose rule would also apply to body and table.
    for (int variant = 0; variant < 2; ++variant) {
        TRVStyle sheet;
        MakeSmallSheet(sheet);
        TFontInfo* f0 = sheet.TextStyles()->GetItem(0);
        if (variant == 0) f0->SetBackColor(0xFFFFFFFF);
        else f0->SetJump(true);
        const std::string css = SheetCSS(sheet);
        EXPECT_EQ(css.find("body, table"), std::string::npos) << css;
        // Style 1 is then written in full.
        EXPECT_NE(css.find("span.rvts1 /* Head \\2A / \\3C x\\3E  */\r\n{\r\n font-size: 10pt;"), std::string::npos)
            << css;
    }
}

TEST(StyleSheetCSS, DefaultStyleZeroIsLeftOutButStaysTheBase) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    const std::string css = SheetCSS(sheet, {rvcssDefault0Style});
    EXPECT_EQ(css.find("rvts0"), std::string::npos);
    // The closing brace is part of the searched text, so the rule holds these two declarations and
    // no more. Font and size of style 0 are not written anywhere, so the page has to supply them
    // itself.
    EXPECT_NE(css.find("span.rvts1 /* Head \\2A / \\3C x\\3E  */\r\n{\r\n font-weight: bold;\r\n color: #0000ff;\r\n}"),
        std::string::npos) << css;
}

TEST(StyleSheetCSS, OnlyDifferenceUsesTheBaseStyle) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    TFontInfo* f = sheet.TextStyles()->Add();  // 3: as style 1 but italic, based on it
    // Style 3 takes everything from style 1 and then gains italic, so it differs from style 1 in
    // one property and from style 0 in three: italic, bold and colour.
    f->Assign(sheet.TextStyles()->GetItem(1));
    f->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
    f->SetBaseStyleNo(1);
    f->SetStandard(false);
    TFontInfo* g = sheet.TextStyles()->Add();  // 4: a base out of range gives style 0
    // There is no style 99. The base lookup must not read past the collection but fall back on
    // style 0, and as style 4 equals style 0 its rule comes out empty.
    g->SetBaseStyleNo(99);
    g->SetStandard(false);
    const std::string css = SheetCSS(sheet, {rvcssOnlyDifference});
    // Measured against style 1, bold and blue are already there and only italic is left.
    EXPECT_NE(css.find("span.rvts3\r\n{\r\n font-style: italic;\r\n}\r\n"), std::string::npos) << css;
    EXPECT_NE(css.find("span.rvts4\r\n{\r\n}\r\n"), std::string::npos) << css;
    // Without the option the base is style 0.
    const std::string plain = SheetCSS(sheet);
    // The same style measured against style 0 needs all three declarations, although its base
    // style number is still 1.
    EXPECT_NE(plain.find("span.rvts3\r\n{\r\n font-style: italic;\r\n font-weight: bold;\r\n color: #0000ff;\r\n}"),
        std::string::npos) << plain;
}

TEST(StyleSheetCSS, HoverBlockDeclarations) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    TFontInfo* j = sheet.TextStyles()->GetItem(2);
    // Both hover colours have to go. Either one left in place would be enough to produce a hover
    // block.
    j->SetHoverColor(rvclNone);
    j->SetHoverBackColor(rvclNone);
    // Nothing for the mouse: no hover block.
    EXPECT_EQ(SheetCSS(sheet).find(":hover"), std::string::npos);
    // The sheet's hover colour stands in for the style's.
    sheet.SetColorProperty(rvscpHoverColor, 0xFF112233);
    EXPECT_NE(SheetCSS(sheet).find("a.rvts2:hover\r\n{\r\n color: #112233;\r\n}\r\n"), std::string::npos);
    // Takes the sheet's colour away again, or it would add a color line to the two blocks expected
    // below.
    sheet.SetColorProperty(rvscpHoverColor, rvclNone);
    // The underline effect on a link that is not underlined, with a hover underline colour.
    j->SetStyle({});
    j->SetHoverEffects(TRVHoverEffects{rvheUnderline});
    EXPECT_NE(SheetCSS(sheet).find("a.rvts2:hover\r\n{\r\n text-decoration: underline;\r\n}\r\n"), std::string::npos)
        << SheetCSS(sheet);
    // With a colour of its own the hover underline is written as a bottom border, which replaces
    // the text-decoration line expected just before.
    j->SetHoverUnderlineColor(0xFF0000FF);
    EXPECT_NE(SheetCSS(sheet).find("a.rvts2:hover\r\n{\r\n border-bottom: solid 1px #0000ff;\r\n}\r\n"),
        std::string::npos) << SheetCSS(sheet);
}

TEST(StyleSheetCSS, NamesInTheOutputEncoding) {
    styletest::Init();
    TRVStyle sheet;
    MakeSmallSheet(sheet);
    // The code page matters only for the ANSI output: U+0416 is the single byte C6 in
    // Windows-1251, but the two bytes D0 96 in UTF-8, whatever the code page is.
    sheet.SetDefCodePage(1251);
    sheet.TextStyles()->GetItem(1)->SetStyleName(u"\u0416");
    EXPECT_NE(SheetCSS(sheet, {}, rvhtmleUTF8).find("span.rvts1 /* \xD0\x96 */"), std::string::npos);
    EXPECT_NE(SheetCSS(sheet, {}, rvhtmleANSI).find("span.rvts1 /* \xC6 */"), std::string::npos);
}

namespace {

std::string TempDir() {
    char tmpl[] = "/tmp/rvstylefilesXXXXXX";
    // mkdtemp writes the final name over the X characters, so tmpl has to be a writable array. It
    // returns null on failure, and /tmp itself is then used. The caller removes the directory
    // again.
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

std::string ReadAll(const std::string& Path) {
    // Binary mode keeps the CR LF pairs as they are in the file. A file that cannot be opened
    // gives an empty string.
    std::ifstream f(Path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST(StyleSheetCSS, SaveCSSWritesTheFileOrAnswersFalse) {
    styletest::Init();
    TRVStyle sheet;
    const std::string dir = TempDir();
    const std::string path = dir + "/sheet.css";
    ASSERT_TRUE(sheet.SaveCSS(S(path), {}, rvhtmleUTF8));
    // The file must hold the same bytes as the stream output, so the other CSS tests speak for
    // SaveCSS too.
    EXPECT_EQ(ReadAll(path), SheetCSS(sheet));
    // The folder in this path was never created, so the file cannot be opened. The failure has to
    // come back as false, since an exception would end the test.
    EXPECT_FALSE(sheet.SaveCSS(S(dir + "/missing/sheet.css"), {}, rvhtmleUTF8));
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

// ---------------------------------------------------------------- INI

namespace {

// The keys of Section in the order of the file.
std::vector<std::string> SectionLines(TMemIniFile& Ini, const String& Section) {
    // The values arrive as whole "key=value" lines. They are turned into UTF-8 so that they can be
    // compared with plain literals.
    std::vector<String> values;
    Ini.ReadSectionValues(Section, values);
    std::vector<std::string> r;
    for (const String& v : values) r.push_back(ToUTF8(v));
    return r;
}

bool IsStyleKey(const std::string& Line) {
    for (const char* p : {"Para", "Font", "List", "ST"})
        if (Line.rfind(p, 0) == 0 && Line.size() > strlen(p) &&
            (isdigit(static_cast<unsigned char>(Line[strlen(p)])) || Line.find('=') > strlen(p)))
            return true;
    return false;
}

}  // namespace

TEST(StyleSheetINI, NewSheetWritesOnlyColorAndTheCounts) {
    styletest::Init();
    TRVStyle sheet;
    TMemIniFile ini(u"");
    // Stale has to vanish, as saving replaces the whole section, while the key in the other
    // section has to survive.
    ini.WriteString(u"S", u"Stale", u"1");
    ini.WriteString(u"Other", u"Keep", u"1");
    sheet.SaveToINI(&ini, u"S");
    std::vector<std::string> own;
    for (const std::string& l : SectionLines(ini, u"S")) {
        // The four count keys begin with the same letters as the keys of single styles: ParasCount
        // also starts with Para. They are recognised first so that the prefix filter below does
        // not drop them.
        bool count = l.rfind("ParasCount=", 0) == 0 || l.rfind("FontsCount=", 0) == 0 ||
                     l.rfind("ListCount=", 0) == 0 || l.rfind("STItemCount=", 0) == 0;
        if (count || !(l.rfind("Para", 0) == 0 || l.rfind("Font", 0) == 0 || l.rfind("List", 0) == 0 ||
                         l.rfind("ST", 0) == 0))
            own.push_back(l);
    }
    // Settings at their INI defaults are left out. Color=0 appears because a new sheet has 0 while
    // the INI default is opaque white. A surviving Stale key would show up in this list as well.
    EXPECT_EQ(own, (std::vector<std::string>{"Color=0", "ParasCount=2", "FontsCount=6", "ListCount=0",
                                             "STItemCount=0"}));
    EXPECT_EQ(SectionLines(ini, u"S").front(), "Color=0");
    EXPECT_EQ(ini.ReadString(u"Other", u"Keep", u""), u"1");
}

TEST(StyleSheetINI, ColoursAreSignedIntegers) {
    styletest::Init();
    TRVStyle sheet;
    sheet.SetColor(0xFF0078FF);
    sheet.SetSelColor(0xFF112233);
    TMemIniFile ini(u"");
    sheet.SaveToINI(&ini, u"S");
    // The colour is written as a signed 32-bit number: 0xFF0078FF is 4278221055, and minus
    // 4294967296 that is -16746241. An opaque colour has its top bit set and so always comes out
    // negative.
    EXPECT_EQ(ini.ReadString(u"S", u"Color", u""), u"-16746241");
    EXPECT_EQ(ini.ReadString(u"S", u"SelColor", u""), u"-15654349");
    // Opaque white is the INI default of the background colour: not written.
    sheet.SetColor(0xFFFFFFFF);
    // This is the second save into the same section. The Color key of the first one must be gone,
    // or loading would bring back a colour the sheet no longer has.
    sheet.SaveToINI(&ini, u"S");
    EXPECT_FALSE(ini.ValueExists(u"S", u"Color"));
}

namespace {

// Every setting of the INI form away from its default, with styles, lists and templates.
void MakeFullSheet(TRVStyle& S) {
    // The lengths below count twips, 1440 to an inch: 720 for the tab width and the list indent is
    // half an inch, 360 for the paragraph a quarter.
    S.SetUnits(rvstuTwips);
    // Each colour gets its own value, so a key read into the wrong property is noticed. The loop
    // also sets the two grid colours, which the INI form does not keep.
    for (int i = 0; i < RVStyleColorPropertyCount; ++i)
        S.SetColorProperty(static_cast<TRVStyleColorProperty>(i), 0x80102030u + unsigned(i));
    S.SetSelOpacity(45000);
    S.SetJumpCursor(-5);
    S.SetLineSelectCursor(-3);
    S.SetUseSound(false);
    S.SetSelectionMode(rvsmParagraph);
    S.SetSelectionStyle(rvssLines);
    S.SetSpacesInTab(4);
    S.SetDefTabWidth(720);
    S.SetDefCodePage(1251);
    S.SetFieldHighlightType(rvfhAlways);
    S.SetNumberingTypeProperty(rvsntpFootnote, rvseqUpperRoman);
    S.SetNumberingTypeProperty(rvsntpEndnote, rvseqDecimal);
    S.SetNumberingTypeProperty(rvsntpSidenote, rvseqUpperAlpha);
    S.SetFootnotePageReset(false);
    S.SetLineWrapMode(rvWrapAnywhere);
    S.SetSelectionHandleKind(rvshkCircle);

    TFontInfo* f = S.TextStyles()->Add();
    f->SetFontName(u"Courier New");
    f->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    f->SetStyleName(u"Code \u0416");
    // An unnamed style comes back with the collection's default name: name the default one.
    S.ParaStyles()->GetItem(0)->SetStyleName(u"Body");
    TParaInfo* p = S.ParaStyles()->Add();
    p->SetLeftIndent(360);
    p->SetAlignment(rvaJustify);
    TRVListInfo* l = S.ListStyles()->Add();
    l->SetStyleName(u"Numbers");
    TRVListLevel* lv = l->Levels()->Add();
    lv->SetListType(rvlstDecimal);
    lv->SetFormatString(u"%0:s.");
    lv->SetLeftIndent(720);
    lv->Font()->SetName(u"Times New Roman");
    // At 96 pixels per inch, 9 points are 9 * 96 / 72 = 12 pixels. A size such as 10 gives 13.33
    // and would not come back unchanged.
    lv->Font()->SetFontSize(9);  // a whole number of pixels: INI keeps marker fonts in pixels
    TRVListLevel* lv2 = l->Levels()->Add();
    // A second level of another kind checks that levels are kept apart, and that the bullet
    // travels in the wide format string.
    lv2->SetListType(rvlstUnicodeBullet);
    lv2->SetFormatStringW(u"\u2022");

    TRVStyleTemplateCollection* st = S.StyleTemplates();
    TRVStyleTemplate* normal = st->Add();
    normal->SetName(u"Normal");
    TRVStyleTemplate* h = st->Add();
    h->SetName(u"heading 1");
    // The link is kept as a number, not as a pointer, so loading has to turn it back into
    // Parent(). normal is added first so that its id is known here.
    h->SetParentId(normal->Id());
    h->TextStyle()->SetStyle(fmx::TFontStyles{fmx::fsBold});
    h->SetValidTextProperties(TRVFontInfoProperties{rvfiBold});
}

std::string IniOf(TRVStyle& S) {
    TMemIniFile ini(u"");
    // The section name is fixed, so the texts of two sheets can be compared directly, whatever
    // section or file they were loaded from.
    S.SaveToINI(&ini, u"Sheet");
    return IniText(ini);
}

}  // namespace

TEST(StyleSheetINI, WholeSheetRoundTrip) {
    styletest::Init();
    TRVStyle a;
    MakeFullSheet(a);
    TMemIniFile ini(u"");
    a.SaveToINI(&ini, u"Sheet");
    const std::string text = IniText(ini);
    EXPECT_NE(text.find("UseSound=No\n"), std::string::npos);
    EXPECT_NE(text.find("FootnotePageReset=No\n"), std::string::npos);
    EXPECT_EQ(text.find("GridColor"), std::string::npos);
    // 0x80102030 plus 6, read as a signed 32-bit number, is -2146426826, so this key holds the
    // colour property with index 6. The search text also fixes the place of SelOpacity between two
    // colours.
    EXPECT_NE(text.find("ISelTextColor=-2146426826\nSelOpacity=45000\nCheckpointColor="), std::string::npos) << text;

    TRVStyle b;
    b.LoadFromINI(&ini, u"Sheet");
    // Equal texts prove that each written key was read back. A setting that is neither written nor
    // read would slip through, which is why the settings are also checked one by one below.
    EXPECT_EQ(IniOf(b), text);
    EXPECT_EQ(b.Units(), rvstuTwips);
    for (int i = 0; i < RVStyleColorPropertyCount; ++i) {
        auto prop = static_cast<TRVStyleColorProperty>(i);
        // The two grid colours are not part of the INI form, so b must show their defaults and not
        // the values set in a.
        const bool saved = prop != rvscpGridColor && prop != rvscpGridReadOnlyColor;
        EXPECT_EQ(b.GetColorProperty(prop), saved ? a.GetColorProperty(prop)
                                                  : TRVStylePropertyStorage::GetDefaultColorValue(prop)) << i;
    }
    EXPECT_EQ(b.SelOpacity(), 45000);
    EXPECT_EQ(b.JumpCursor(), -5);
    EXPECT_EQ(b.LineSelectCursor(), -3);
    EXPECT_FALSE(b.UseSound());
    EXPECT_EQ(b.SelectionMode(), rvsmParagraph);
    EXPECT_EQ(b.SelectionStyle(), rvssLines);
    EXPECT_EQ(b.SpacesInTab(), 4);
    EXPECT_EQ(b.DefTabWidth(), 720);
    EXPECT_EQ(b.DefCodePage(), 1251u);
    EXPECT_EQ(b.FieldHighlightType(), rvfhAlways);
    EXPECT_EQ(b.GetNumberingTypeProperty(rvsntpFootnote), rvseqUpperRoman);
    EXPECT_EQ(b.GetNumberingTypeProperty(rvsntpEndnote), rvseqDecimal);
    EXPECT_EQ(b.GetNumberingTypeProperty(rvsntpSidenote), rvseqUpperAlpha);
    EXPECT_FALSE(b.FootnotePageReset());
    EXPECT_EQ(b.LineWrapMode(), rvWrapAnywhere);
    EXPECT_EQ(b.SelectionHandleKind(), rvshkCircle);

    // Six defaults and one added style. b started with six of its own, so loading has replaced
    // them rather than added to them.
    ASSERT_EQ(b.TextStyles()->Count(), 7);
    EXPECT_TRUE(b.TextStyles()->GetItem(6)->IsSimpleEqual(a.TextStyles()->GetItem(6), false, false));
    EXPECT_EQ(b.TextStyles()->GetItem(6)->StyleName(), u"Code \u0416");
    // Hypertext styles take the sheet's cursor just read.
    EXPECT_EQ(b.TextStyles()->GetItem(4)->JumpCursor(), a.TextStyles()->GetItem(4)->JumpCursor());
    ASSERT_EQ(b.ParaStyles()->Count(), 3);
    EXPECT_TRUE(b.ParaStyles()->GetItem(2)->IsSimpleEqual(a.ParaStyles()->GetItem(2), false, false));
    ASSERT_EQ(b.ListStyles()->Count(), 1);
    EXPECT_TRUE(b.ListStyles()->Items(0)->IsSimpleEqual(a.ListStyles()->Items(0), false, true));
    EXPECT_EQ(b.ListStyles()->Items(0)->Levels()->Items(1)->FormatStringW(), u"\u2022");
    ASSERT_EQ(b.StyleTemplates()->Count(), 2);
    // The templates' links are resolved after loading.
    TRVStyleTemplate* h = b.StyleTemplates()->FindItemByName(u"heading 1");
    // Both ASSERTs stand before a pointer is used: a lost template or an unresolved link should
    // fail the test, not crash it.
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->Parent(), nullptr);
    EXPECT_EQ(h->Parent()->Name(), u"Normal");
    // The id itself has to survive, because ParentId refers to it. New numbers given on loading
    // would break the links.
    EXPECT_EQ(h->Id(), a.StyleTemplates()->FindItemByName(u"heading 1")->Id());
}

TEST(StyleSheetINI, LoadingReplacesTheCollections) {
    styletest::Init();
    TRVStyle a;
    a.TextStyles()->Clear();
    a.TextStyles()->Add()->SetFontName(u"Verdana");
    TMemIniFile ini(u"");
    a.SaveToINI(&ini, u"S");
    TRVStyle b;
    // b starts with more styles, a list, templates and changed settings, so whatever loading fails
    // to replace remains visible.
    MakeFullSheet(b);
    b.LoadFromINI(&ini, u"S");
    EXPECT_EQ(b.TextStyles()->Count(), 1);
    EXPECT_EQ(b.TextStyles()->GetItem(0)->FontName(), u"Verdana");
    EXPECT_EQ(b.ParaStyles()->Count(), 2);
    EXPECT_EQ(b.ListStyles()->Count(), 0);
    EXPECT_EQ(b.StyleTemplates()->Count(), 0);
    // a has sound and units at their defaults, so neither key is in the section. A missing key
    // must set the default again, or b would keep its own false and twips.
    EXPECT_TRUE(b.UseSound());
    EXPECT_EQ(b.Units(), rvstuPixels);
}

TEST(StyleSheetINI, EmptySectionGivesTheDefaultCounts) {
    styletest::Init();
    TRVStyle b;
    MakeFullSheet(b);
    TMemIniFile ini(u"");
    b.LoadFromINI(&ini, u"Nothing");
    // A missing count means the number of styles in a new sheet, 2 and 6, not zero and not the 3
    // and 7 that b had before.
    EXPECT_EQ(b.ParaStyles()->Count(), 2);
    EXPECT_EQ(b.TextStyles()->Count(), 6);
    EXPECT_EQ(b.ListStyles()->Count(), 0);
    EXPECT_EQ(b.StyleTemplates()->Count(), 0);
    // An absent "Color" is the INI default, opaque white.
    EXPECT_EQ(b.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(b.SelColor(), 0xFF0078FFu);
}

TEST(StyleSheetINI, DamagedValuesLoadSafely) {
    styletest::Init();
    TMemIniFile ini(u"");
    // Each entry spoils one kind of value: numbers outside an enumeration, text where a number is
    // expected, cursors beyond 16 bits, negative or huge counts, and a template that is its own
    // parent.
    const std::pair<const char16_t*, const char16_t*> keys[] = {
        {u"Units", u"7"}, {u"Color", u"red"}, {u"SelectionMode", u"-1"}, {u"SelectionStyle", u"9"},
        {u"JumpCursor", u"99999"}, {u"LineSelectCursor", u"-40000"}, {u"UseSound", u"maybe"},
        {u"FieldHighlightType", u"3"}, {u"FootnoteNumbering", u"200"}, {u"EndnoteNumbering", u"-3"},
        {u"LineWrapMode", u"3"}, {u"SelectionHandles", u"2"}, {u"DefTabWidth", u"x"},
        {u"ParasCount", u"99999999"}, {u"FontsCount", u"-5"}, {u"ListCount", u"2147483647"},
        {u"ListLevelsCount0", u"2000000000"}, {u"List0LvlListType0", u"250"}, {u"STItemCount", u"50000"},
        {u"ST0ParentId", u"17"}, {u"ST0Id", u"17"},
    };
    for (const auto& [k, v] : keys) ini.WriteString(u"S", k, v);
    TRVStyle b;
    try { b.LoadFromINI(&ini, u"S"); } catch (const std::exception& e) { FAIL() << e.what(); }
    // A number that names no member, such as 7 for the units or -1 for the selection mode, gives
    // the default. It must not be cast, or later code would meet an enumeration value it does not
    // know.
    EXPECT_EQ(b.Units(), rvstuPixels);
    // "red" is not a number, so the result is the same as for a missing key: the INI default,
    // opaque white.
    EXPECT_EQ(b.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(b.SelectionMode(), rvsmWord);
    EXPECT_EQ(b.SelectionStyle(), rvssItems);
    // 99999 and -40000 do not fit into a signed 16-bit number. Cutting them down would give some
    // other cursor, so the defaults are expected.
    EXPECT_EQ(b.JumpCursor(), -21);
    EXPECT_EQ(b.LineSelectCursor(), -2);
    EXPECT_FALSE(b.UseSound());  // a value that is not "Yes" is false
    EXPECT_EQ(b.FieldHighlightType(), rvfhCurrent);
    EXPECT_EQ(b.GetNumberingTypeProperty(rvsntpFootnote), rvseqDecimal);
    EXPECT_EQ(b.GetNumberingTypeProperty(rvsntpEndnote), rvseqLowerRoman);
    EXPECT_EQ(b.LineWrapMode(), rvWrapNormal);
    EXPECT_EQ(b.SelectionHandleKind(), rvshkWedge);
    EXPECT_EQ(b.DefTabWidth(), 48);
    // Counts are bounded by what the section can hold.
    EXPECT_LE(b.ParaStyles()->Count(), 1000);
    // A negative count gives an empty collection, unlike a missing key, which gives the six
    // defaults.
    EXPECT_EQ(b.TextStyles()->Count(), 0);
    EXPECT_LE(b.ListStyles()->Count(), 1000);
    EXPECT_LE(b.StyleTemplates()->Count(), 1000);
    // The upper bound above would also hold for an empty collection. At least one list is needed
    // for the reads of Items(0) below.
    ASSERT_GE(b.ListStyles()->Count(), 1);
    // The bound holds for nested counts too: the section asks for 2000000000 levels in list 0,
    // which would otherwise use up the memory.
    EXPECT_LE(b.ListStyles()->Items(0)->Levels()->Count(), 1000);
    EXPECT_EQ(b.ListStyles()->Items(0)->Levels()->Items(0)->ListType(), rvlstBullet);
    // A template naming itself as parent gets no parent.
    ASSERT_GE(b.StyleTemplates()->Count(), 1);
    // Id and ParentId are both 17. If the link were made, a walk up the parents would never end.
    EXPECT_EQ(b.StyleTemplates()->GetItem(0)->Parent(), nullptr);
    // What was loaded can be written again.
    try { EXPECT_FALSE(SheetCSS(b).empty()); } catch (const std::exception& e) { FAIL() << e.what(); }
}

TEST(StyleSheetINI, FileRoundTripKeepsOtherSections) {
    styletest::Init();
    const std::string dir = TempDir();
    const String path = S(dir + "/sheet.ini");
    // The file exists beforehand with a foreign section and an old key in the sheet's own one, so
    // saving has to merge into a file rather than create it.
    ASSERT_TRUE(WriteFileSafely(path, "[Other]\r\nKeep=1\r\n[Sheet]\r\nStale=1\r\n"));
    TRVStyle a;
    MakeFullSheet(a);
    a.SaveINI(path, u"Sheet");
    TRVStyle b;
    b.LoadINI(path, u"Sheet");
    // Both sheets are written to sections in memory, so this compares what they hold and not the
    // layout of the file.
    EXPECT_EQ(IniOf(b), IniOf(a));
    TMemIniFile check(path);
    EXPECT_EQ(check.ReadString(u"Other", u"Keep", u""), u"1");
    // Saving replaces its own section as a whole: the foreign key above survives, and the old one
    // here does not.
    EXPECT_FALSE(check.ValueExists(u"Sheet", u"Stale"));
    std::remove(ToUTF8(path).c_str());
    rmdir(dir.c_str());
}
