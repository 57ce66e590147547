// Output fragments of text and paragraph styles: RTF control words, DOCX property elements and
// CSS declarations.
#include <gtest/gtest.h>

#include <map>

#include "StyleTestUtil.h"
#include "style/fmxRVRTFSave.h"

namespace {

// Colour table of a fake RTF save: indexes given in order of first request, from 1.
class FakeRTFTables : public TCustomRVRTFTables {
public:
    // The next colour requested after this gets index 1 again, since indexes come from the map's
    // size.
    void ClearColors() override { Colors.clear(); }
    void ClearFonts() override {}
    void AddColor(TRVColor Color) override { GetColorIndex(Color); }
    Integer AddFontFromStyle(const TCustomRVFontInfo*) override { return 0; }
    // A known colour returns its old index, so asking twice adds no entry. A new one gets the
    // map's size plus 1, read before the insertion: the first colour is 1, the second 2. The
    // numbers in the expected strings therefore depend on the order in which the save code asks
    // for colours.
    Integer GetColorIndex(TRVColor Color) override {
        auto it = Colors.find(Color);
        if (it != Colors.end()) return it->second;
        Integer n = static_cast<Integer>(Colors.size()) + 1;
        Colors[Color] = n;
        return n;
    }
    std::map<TRVColor, Integer> Colors;
};

// googletest builds a new fixture for each test, so a test starts with its own sheet and an empty
// colour table. Within one test both persist across calls of the helpers, so a colour keeps its
// index from one ParaRTF call to the next.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { styletest::Init(); }
    // The style lives in the sheet's collection, not on its own, and tests keep the pointer while
    // adding further styles.
    TFontInfo* NewFont() { return Sheet.TextStyles()->Add(); }
    TParaInfo* NewPara() { return Sheet.ParaStyles()->Add(); }

    // Inherited = true leaves out a size that equals the default, as the first test below shows.
    // Colour indexes come from Tables, so the result also depends on what was saved earlier in the
    // same test.
    std::string FontRTF(const TFontInfo* F, bool Inherited) {
        rtl::TBytesStream s;
        F->SaveRTFToStream(&s, nullptr, &Tables, &Sheet, Inherited);
        return s.Bytes();
    }
    // A null Base asks for a full description, otherwise only differences from Base are written.
    // The last argument is the text put before a declaration: two spaces in multiline output, one
    // space in single-line output.
    std::string FontCSS(const TFontInfo* F, const TFontInfo* Base, bool Multiline = false, bool Jump = false) {
        rtl::TBytesStream s;
        F->SaveCSSToStream(&s, Base, Multiline, Jump, rvhtmleUTF8, Multiline ? "  " : " ");
        return s.Bytes();
    }
    // Tabs at or before MinTab are left out; the default of -1 keeps those at position 0 and
    // above. A non-empty FILI is written in place of the style's own \fi and \li words.
    std::string ParaRTF(const TParaInfo* P, TRVStyleLength MinTab = -1, const std::string& FILI = "") {
        rtl::TBytesStream s;
        P->SaveRTFToStream(&s, &Tables, MinTab, FILI, &Sheet);
        return s.Bytes();
    }
    // IgnoreStart leaves out the text indent and the start-side margin. Main is the direction of
    // the surrounding document, used here for styles that set no direction themselves; it decides
    // which side a hanging indent pads.
    std::string ParaCSS(const TParaInfo* P, const TParaInfo* Base, bool IgnoreStart = false,
        TRVBiDiMode Main = rvbdUnspecified) {
        rtl::TBytesStream s;
        P->SaveCSSToStream(&s, Base, false, false, IgnoreStart, Main, " ");
        return s.Bytes();
    }

    TRVStyle Sheet;
    FakeRTFTables Tables;
};

// ---------------------------------------------------------------- text styles: RTF

TEST_F(OutputTest, TextRTFDefaultStyleInheritedWritesNothingElseSizeOnly) {
    TFontInfo* f = NewFont();
    EXPECT_EQ(FontRTF(f, true), "");
    // RTF font sizes are in half-points, so \fs20 is the default 10 pt.
    EXPECT_EQ(FontRTF(f, false), "\\fs20");
}

TEST_F(OutputTest, TextRTFVerticalShiftInHalfPointsRounded) {
    TFontInfo* f = NewFont();
    f->SetSizeDouble(24);
    f->SetVShift(-30);
    EXPECT_EQ(FontRTF(f, false), "\\dn7\\fs24");  // 30 x 24 / 100 = 7.2
    f->SetVShift(50);
    f->SetSizeDouble(25);
    EXPECT_EQ(FontRTF(f, false), "\\up12\\fs25");  // 12.5 rounds to even
}

TEST_F(OutputTest, TextRTFWordsInFixedOrder) {
    TFontInfo* f = NewFont();
    f->SetStyle({fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut});
    // The underline kind alone writes nothing; fsUnderline in the style set above is what makes it
    // visible.
    f->SetUnderlineType(rvutThickDashed);
    f->SetUnderlineColor(0xFF00FF00);
    f->SetSubSuperScriptType(rvsssSuperScript);
    f->SetCharScale(80);
    f->SetCharSpacing(2);  // pixels: 30 twips
    f->SetStyleEx({rvfsAllCaps});
    f->SetBiDiMode(rvbdRightToLeft);
    // The charset has no RTF word of its own here: 204 comes out as \lang1049.
    f->SetCharset(204);
    f->SetOptions({rvteoHidden});
    f->SetProtection({rvprModifyProtect, rvprDeleteProtect});
    f->SetBackColor(0xFFFFFF00);
    f->SetColor(0xFFFF0000);
    // The words come in the writer's order, not in the order of the setters above. Colours are
    // requested in that same order, so the underline gets index 1, the background 2 and the text
    // 3; moving one of these words in the writer changes the numbers too.
    EXPECT_EQ(FontRTF(f, true),
        "\\b\\i\\ulthdash\\ulc1\\strike\\super\\charscalex80\\expndtw30\\caps\\rtlch\\lang1049\\v\\protect"
        "\\chcbpat2\\cf3");
    // Modify protection alone is not protection in RTF.
    f->SetProtection({rvprModifyProtect});
    EXPECT_EQ(FontRTF(f, true).find("\\protect"), std::string::npos);
}

TEST_F(OutputTest, TextRTFUnderlineWordPerKind) {
    // Indexed by the numeric value of TRVUnderlineType, so the words must stay in the order of the
    // enum. The loop below runs up to rvutThickDashDotDotted, and a kind inserted before it needs
    // a word at the same place, or the later ones shift and the last read passes the end of the
    // array.
    const char* words[] = {"ul", "ulth", "uldb", "uld", "ulthd", "uldash", "ulthdash", "ulldash", "ulthldash",
        "uldashd", "ulthdashd", "uldashdd", "ulthdashdd"};
    TFontInfo* f = NewFont();
    f->SetStyle({fmx::fsUnderline});
    for (int k = 0; k <= rvutThickDashDotDotted; ++k) {
        f->SetUnderlineType(static_cast<TRVUnderlineType>(k));
        EXPECT_EQ(FontRTF(f, true), std::string("\\") + words[k]) << k;
    }
}

// ---------------------------------------------------------------- text styles: DOCX

TEST_F(OutputTest, TextOOXMLRunProperties) {
    TFontInfo* f = NewFont();
    f->SetFontName(u"A&B");
    f->SetStyle({fmx::fsBold, fmx::fsUnderline});
    f->SetUnderlineType(rvutDashDotted);
    f->SetUnderlineColor(0xFF123456);
    f->SetSizeDouble(21);
    // 50% of 21 half-points is 10.5, which rounds to the even 10 and gives w:position -10.
    f->SetVShift(-50);
    f->SetBackColor(0xFFABCDEF);
    // With all properties requested, attributes that are off are stated too, such as w:i with 0,
    // so that they override what a parent style turns on. The ampersand of the font name is
    // escaped because it lands in an XML attribute.
    EXPECT_EQ(f->GetOOXMLStr(&Sheet, RVAllFontInfoProperties()),
        "<w:rFonts w:ascii=\"A&amp;B\" w:hAnsi=\"A&amp;B\" w:cs =\"A&amp;B\" w:eastAsia=\"A&amp;B\"/>"
        "<w:b/><w:i w:val=\"0\"/><w:strike w:val=\"0\"/><w:u w:val=\"dotDash\" w:color=\"123456\"/>"
        "<w:caps w:val=\"0\"/><w:vertAlign w:val=\"baseline\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
              "<w:w w:val=\"100\"/>"
        "<w:spacing w:val=\"0\"/><w:position w:val=\"-10\"/><w:color w:val=\"auto\"/>"
        "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"ABCDEF\"/><w:rtl w:val=\"0\"/>");
    // Underline kind and colour share one w:u element. When only the colour is requested, w:val is
    // left out and the kind stays inherited.
    TRVFontInfoProperties onlyColor{rvfiUnderlineColor};
    EXPECT_EQ(f->GetOOXMLStr(&Sheet, onlyColor), "<w:u w:color=\"123456\"/>");
    f->SetStyle({});
    // A requested underline that the style lacks is written as "none"; leaving the element out
    // would let a parent's underline through.
    EXPECT_EQ(f->GetOOXMLStr(&Sheet, TRVFontInfoProperties{rvfiUnderline}), "<w:u w:val=\"none\"/>");
}

// ---------------------------------------------------------------- text styles: CSS

TEST_F(OutputTest, TextCSSWithoutBaseMultiline) {
    TFontInfo* f = NewFont();
    // In multiline output each declaration is indented and ends with CR LF, and the default
    // transparent background is not mentioned.
    EXPECT_EQ(FontCSS(f, nullptr, true),
        "  font-size: 10pt;\r\n  font-family: 'Arial', 'Helvetica', sans-serif;\r\n  font-style: normal;\r\n"
        "  font-weight: normal;\r\n  color: #000000;\r\n  text-decoration: none;\r\n");
    // Single-line output always states the background; the prefix starts empty.
    EXPECT_EQ(FontCSS(f, nullptr, false).substr(0, 19), "font-size: 10pt; fo");
    EXPECT_NE(FontCSS(f, nullptr, false).find(" background-color: transparent;"), std::string::npos);
}

TEST_F(OutputTest, TextCSSSubscriptSizeRelativeToBase) {
    TFontInfo* f = NewFont();
    // The style is 12 pt, but a subscript is shown at 8 pt, two thirds of that. This reduced size
    // is what gets compared with the base: it differs from 12 pt and is written, but equals the 8
    // pt of the second base and is left out.
    f->SetSizeDouble(24);
    f->SetSubSuperScriptType(rvsssSubscript);
    TFontInfo* base12 = NewFont();
    base12->SetSizeDouble(24);
    TFontInfo* base8 = NewFont();
    base8->SetSizeDouble(16);
    EXPECT_EQ(FontCSS(f, base12), "font-size: 8pt; vertical-align: sub;");
    EXPECT_EQ(FontCSS(f, base8), "vertical-align: sub;");
}

TEST_F(OutputTest, TextCSSEqualBaseWritesNothingUnlessJumpDecorates) {
    TFontInfo* f = NewFont();
    TFontInfo* b = NewFont();
    EXPECT_EQ(FontCSS(f, b), "");
    f->SetStyle({fmx::fsUnderline});
    b->SetStyle({fmx::fsUnderline});
    // Both styles are underlined, so the comparison alone would write nothing. The Jump flag has
    // the decoration stated even when the base agrees.
    EXPECT_EQ(FontCSS(f, b, false, true), "text-decoration: underline;");
}

TEST_F(OutputTest, TextCSSDirectionHiddenCapsAndUnderlineBorder) {
    TFontInfo* f = NewFont();
    TFontInfo* b = NewFont();
    f->SetBiDiMode(rvbdRightToLeft);
    f->SetOptions({rvteoHidden});
    f->SetStyleEx({rvfsAllCaps});
    f->SetStyle({fmx::fsUnderline, fmx::fsStrikeOut});
    // A kind or colour of its own turns the underline into a bottom border, thick giving 2px. The
    // strikeout stays in text-decoration, where "underline" must then be missing, or the line
    // would be drawn twice.
    f->SetUnderlineType(rvutThickDotted);
    f->SetUnderlineColor(0xFFFF0000);
    // The two spaces before "direction" are part of the expected text.
    EXPECT_EQ(FontCSS(f, b),
        "display: none;  direction: rtl; text-transform: uppercase; text-decoration: line-through; "
        "border-bottom: dotted 2px #ff0000;");
    // The reverse: the base has caps, this style does not.
    EXPECT_EQ(FontCSS(b, f).find("text-transform: none;") != std::string::npos, true);
}

TEST_F(OutputTest, TextCSSFontNameCannotEndStringOrComment) {
    TFontInfo* f = NewFont();
    // The quote, asterisk and angle brackets become hexadecimal CSS escapes. The space after the
    // digits ends the escape and is not part of the name; without it a following character such as
    // "a" would be read as one more digit. The semicolon and brace stay, as they have no meaning
    // inside a quoted string.
    f->SetFontName(u"Evil'; } */ <x>");
    TFontInfo* b = NewFont();
    std::string css = FontCSS(f, b);
    EXPECT_EQ(css, "font-family: 'Evil\\27 ; } \\2A / \\3C x\\3E ';");
    EXPECT_EQ(css.find("*/"), std::string::npos);
}

// ---------------------------------------------------------------- paragraph styles: RTF

TEST_F(OutputTest, ParaRTFDefaultStyle) { EXPECT_EQ(ParaRTF(NewPara()), "\\fi0\\li0\\ql\\ri0\\sb0\\sa0"); }

TEST_F(OutputTest, ParaLineSpacingInThreeFormats) {
    TParaInfo* p = NewPara();
    // RTF and DOCX count proportional spacing in 240ths of a line: 240 x 150 / 100 = 360. CSS gets
    // 1.5 x 1.2 = 1.80, because the percentage refers to the normal line height and not to the
    // font size.
    p->SetLineSpacing(150);
    EXPECT_EQ(ParaRTF(p), "\\sl360\\slmult1\\fi0\\li0\\ql\\ri0\\sb0\\sa0");
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, nullptr, TRVParaInfoProperties{rvpiLineSpacing}),
        "<w:spacing w:lineRule=\"auto\" w:line=\"360\"/>");
    EXPECT_EQ(ParaCSS(p, nullptr, false), "text-align: left; text-indent: 0px; line-height: 1.80; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;");
    p->SetLineSpacing(100);
    EXPECT_EQ(ParaCSS(p, nullptr).find("line-height"), std::string::npos);
}

TEST_F(OutputTest, ParaRTFExactLineHeightIsNegative) {
    // With the sheet in twips the value 300 reaches the output without conversion.
    Sheet.SetUnits(rvstuTwips);
    TParaInfo* p = NewPara();
    p->SetLineSpacingType(rvlsLineHeightExact);
    p->SetLineSpacing(300);
    // In RTF a negative \sl means an exact height and a positive one a minimum, so losing the sign
    // would change the meaning. \slmult0 marks the number as a length, not a multiple.
    EXPECT_EQ(ParaRTF(p).substr(0, 14), "\\sl-300\\slmult");
    EXPECT_EQ(ParaRTF(p).substr(0, 15), "\\sl-300\\slmult0");
}

TEST_F(OutputTest, ParaRTFFullOrder) {
    TParaInfo* p = NewPara();
    p->SetBiDiMode(rvbdLeftToRight);
    p->SetOptions({rvpaoKeepLinesTogether, rvpaoKeepWithNext, rvpaoWidowOrphanControl});
    // Lengths are in pixels, 15 twips each: -2 gives \fi-30, 4 gives \li60 and the tab at 10 gives
    // \tx150.
    p->SetFirstIndent(-2);
    p->SetLeftIndent(4);
    p->SetRightIndent(1);
    p->SetAlignment(rvaJustify);
    // Outline levels count from 1 here and from 0 in RTF, so 2 becomes \outlinelevel1.
    p->SetOutlineLevel(2);
    p->SetSpaceBefore(1);
    p->Background()->SetColor(0xFF00FF00);
    TRVTabInfo* t = p->Tabs()->Add();
    t->SetPosition(10);
    t->SetAlign(rvtaRight);
    t->SetLeader(u"_");
    // \tqr and \tlul stand before \tx150 because RTF applies the kind and the leader to the tab
    // position that follows them.
    EXPECT_EQ(ParaRTF(p),
        "\\ltrpar\\keep\\keepn\\widctlpar\\fi-30\\li60\\tqr\\tlul\\tx150\\qj\\ri15\\outlinelevel1\\cbpat1\\sb15\\sa0");
    // Only the \fi and \li words change. The background keeps index 1, as the colour table already
    // knows it from the call above.
    EXPECT_EQ(ParaRTF(p, -1, "\\fi-5\\li5"),
        "\\ltrpar\\keep\\keepn\\widctlpar\\fi-5\\li5\\tqr\\tlul\\tx150\\qj\\ri15\\outlinelevel1\\cbpat1\\sb15\\sa0");
}

TEST_F(OutputTest, ParaThickInsideBorderMirroredWithDoubleWidth) {
    TParaInfo* p = NewPara();
    // The thick line has to face the text on all sides, so top and left use one compound style and
    // right and bottom its mirror image.
    p->Border()->SetStyle(rvbThickInside);
    p->Border()->SetWidth(1);
    p->Border()->SetColor(0xFF0000FF);
    p->Border()->BorderOffsets()->SetTop(2);
    std::string rtf = ParaRTF(p);
    // The width covers the compound line: 1 px is 15 twips, doubled to \brdrw30. The top offset of
    // 2 px becomes \brsp30, and the four sides share colour 1.
    EXPECT_NE(rtf.find("\\brdrbtw\\brdrl\\brsp0\\brdrthtnmg\\brdrcf1\\brdrw30\\brdrt\\brsp30\\brdrthtnmg\\brdrcf1\\brdrw30"
                       "\\brdrr\\brsp0\\brdrtnthmg\\brdrcf1\\brdrw30\\brdrb\\brsp0\\brdrtnthmg\\brdrcf1\\brdrw30"),
        std::string::npos)
        << rtf;
    // Only the top offset is requested, so only w:top gets w:space. That attribute is in points: 2
    // px are 1.5 points, written as 1.
    TRVParaInfoProperties props{rvpiBorder_Style, rvpiBorder_Width, rvpiBorder_Color, rvpiBorder_BO_Top};
    // 1 px = 9525 EMU, doubled = 19050; x 8 / 12700 = 12.
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, nullptr, props),
        "<w:pBdr><w:top w:val=\"thickThinMediumGap\" w:sz=\"12\" w:space=\"1\" w:color=\"0000FF\"/>"
        "<w:left w:val=\"thickThinMediumGap\" w:sz=\"12\" w:color=\"0000FF\"/>"
        "<w:bottom w:val=\"thinThickMediumGap\" w:sz=\"12\" w:color=\"0000FF\"/>"
        "<w:right w:val=\"thinThickMediumGap\" w:sz=\"12\" w:color=\"0000FF\"/>"
        "<w:between w:val=\"thickThinMediumGap\" w:sz=\"12\" w:color=\"0000FF\"/></w:pBdr>");
}

TEST_F(OutputTest, ParaOOXMLNoBorderStyleGivesNoneSides) {
    TParaInfo* p = NewPara();
    // Asking for one border property brings out all five sides, and without a border style each
    // says "none".
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, nullptr, TRVParaInfoProperties{rvpiBorder_Color}),
        "<w:pBdr><w:top w:val=\"none\" w:color=\"auto\"/><w:left w:val=\"none\" w:color=\"auto\"/>"
        "<w:bottom w:val=\"none\" w:color=\"auto\"/><w:right w:val=\"none\" w:color=\"auto\"/>"
        "<w:between w:val=\"none\" w:color=\"auto\"/></w:pBdr>");
    // No tabs and no parent list give no element at all rather than an empty w:tabs.
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, nullptr, TRVParaInfoProperties{rvpiTabs}), "");
}

TEST_F(OutputTest, ParaTabAtOrBeforeMinimumIsDroppedOrCleared) {
    TParaInfo* p = NewPara();
    p->Tabs()->Add()->SetPosition(10);
    TRVTabInfo* t = p->Tabs()->Add();
    t->SetPosition(20);
    t->SetAlign(rvtaDecimal);
    t->SetLeader(u"\u00B7");
    // The limit is in sheet units and inclusive, so the tab at 10 px goes and the one at 20 px
    // stays. DOCX names the dropped tab as "clear" at 150 twips, which also removes it when a
    // parent style defines it.
    EXPECT_EQ(ParaRTF(p, 10), "\\fi0\\li0\\tqdec\\tlmdot\\tx300\\ql\\ri0\\sb0\\sa0");
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, 10, nullptr, TRVParaInfoProperties{rvpiTabs}),
        "<w:tabs><w:tab w:val=\"clear\" w:pos=\"150\"/>"
        "<w:tab w:val=\"decimal\" w:pos=\"300\" w:leader=\"middleDot\"/></w:tabs>");
}

TEST_F(OutputTest, ParaOOXMLParentTabsTheStyleLacksAreCleared) {
    TParaInfo* p = NewPara();
    p->Tabs()->Add()->SetPosition(20);
    TRVTabInfos parent;
    parent.Add()->SetPosition(5);
    parent.Add()->SetPosition(20);
    // Tabs are inherited one by one in DOCX, so the parent's stop at 5 px (75 twips) must be
    // cleared by name. The stop at 20 px is in both lists and is written as usual.
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, &parent, TRVParaInfoProperties{rvpiTabs}),
        "<w:tabs><w:tab w:val=\"clear\" w:pos=\"75\"/><w:tab w:val=\"left\" w:pos=\"300\"/></w:tabs>");
}

TEST_F(OutputTest, ParaOOXMLElementOrder) {
    TParaInfo* p = NewPara();
    p->SetAlignment(rvaDistribute);
    p->SetOutlineLevel(1);
    p->SetFirstIndent(-1);
    p->SetLeftIndent(2);
    p->SetBiDiMode(rvbdRightToLeft);
    p->SetSpaceAfter(1);
    p->Background()->SetColor(0xFF102030);
    TRVParaInfoProperties props{rvpiAlignment, rvpiOutlineLevel, rvpiKeepWithNext, rvpiLeftIndent, rvpiFirstIndent,
        rvpiBiDiMode, rvpiSpaceBefore, rvpiSpaceAfter, rvpiBackground_Color};
    // The order of child elements is fixed by the DOCX schema, whatever the order of setters or
    // set members. The negative first indent becomes a positive w:hanging, and outline level 1
    // becomes the zero-based 0.
    EXPECT_EQ(p->GetOOXMLStr(&Sheet, -1, nullptr, props),
        "<w:keepNext w:val=\"0\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"102030\"/><w:bidi/>"
        "<w:spacing w:before=\"0\" w:after=\"15\"/><w:ind w:left=\"30\" w:hanging=\"15\"/>"
        "<w:jc w:val=\"distribute\"/><w:outlineLvl w:val=\"0\"/>");
}

// ---------------------------------------------------------------- paragraph styles: CSS

TEST_F(OutputTest, ParaCSSEqualBaseWritesNothing) {
    TParaInfo* p = NewPara();
    TParaInfo* b = NewPara();
    // Both styles get the same values other than the defaults, so the empty result comes from the
    // comparison with the base and not from skipping defaults.
    for (TParaInfo* x : {p, b}) {
        x->SetOptions({rvpaoNoWrap, rvpaoWidowOrphanControl});
        x->Border()->SetStyle(rvbSingle);
        x->Background()->SetColor(0xFFEEEEEE);
        x->SetAlignment(rvaJustify);
    }
    EXPECT_EQ(ParaCSS(p, b), "");
}

TEST_F(OutputTest, ParaCSSHangingIndentGoesToPadding) {
    TParaInfo* p = NewPara();
    p->SetFirstIndent(-20);
    p->SetLeftIndent(50);
    // The hanging part moves from margin to padding: 20px of padding and 50 - 20 = 30px of margin
    // still put the text at 50px.
    EXPECT_EQ(ParaCSS(p, nullptr),
        "text-align: left; text-indent: -20px; padding: 0px 0px 0px 20px; margin: 0px 0px 0px 30px;");
    // Right to left: the hanging indent pads the right side.
    EXPECT_EQ(ParaCSS(p, nullptr, false, rvbdRightToLeft),
        "text-align: left; text-indent: -20px; padding: 0px 20px 0px 0px; margin: 0px 0px 0px 50px;");
    // With the start indents supplied elsewhere, only the end-side margin is written.
    EXPECT_EQ(ParaCSS(p, nullptr, true),
        "text-align: left; padding: 0px 0px 0px 20px; margin-top: 0px; margin-right: 0px; margin-bottom: 0px;");
}

TEST_F(OutputTest, ParaCSSAgainstBase) {
    TParaInfo* p = NewPara();
    TParaInfo* b = NewPara();
    b->SetOptions({rvpaoKeepWithNext});
    b->Border()->SetStyle(rvbDouble);
    p->SetAlignment(rvaJustify);
    p->SetLastLineAlignment(rvllaCenter);
    p->Background()->SetColor(0xFF112233);
    p->Background()->SetOpacity(50000);
    // What the base has and the style lacks must be undone, hence "break-after: auto" and "border:
    // none". Opacity 50000 of 100000 gives 0.5; the plain colour comes first, so a reader that
    // does not know rgba() still has a background.
    EXPECT_EQ(ParaCSS(p, b),
        "text-align: justify; text-justify: inter-word; text-align-last: center; break-after: auto; "
        "border: none; background: #112233; background-color: rgba(17,34,51,0.5);");
    TParaInfo* q = NewPara();
    q->Border()->SetStyle(rvbSingle);
    q->Border()->SetWidth(2);
    q->Border()->VisibleBorders()->SetLeft(false);
    q->Border()->BorderOffsets()->SetAll(3);
    q->SetLeftIndent(10);
    // "border-left: none" must follow the declarations for all sides, which would otherwise turn
    // the left line on again. The left margin is the indent less offset and width: 10 - 3 - 2 =
    // 5px.
    EXPECT_EQ(ParaCSS(q, nullptr),
        "text-align: left; text-indent: 0px; border-color: #000000; border-style: solid; border-width: 2px; "
        "border-left: none; padding: 3px 3px 3px 3px; margin: 0px 0px 0px 5px;");
}

}  // namespace
