// RTF read into documents through the import builder: item dumps of small hand-written files and
// of files written by other word processors, the style mapping in its three modes, style
// templates, RVF round trips of the result, and the failure paths of the entry points.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "style/fmxRVDefReadProps.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"

namespace {

using rvtest::DumpDocument;
using rvtest::TRVTestRootData;

// Reads a file below the rtf folder of the test data as raw bytes; binary mode keeps line ends and
// 8-bit characters as they are stored. A file that cannot be opened gives an empty string and no
// error here, so a mistyped name shows up later, as a failed load or a wrong dump.
std::string ReadFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/rtf/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string RtfImportU8(const String& S) {
    std::string r;
    for (Char c : S) {
        if (c < 0x80) r += static_cast<char>(c);
        else {
            char buf[16];
            snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            r += buf;
        }
    }
    return r;
}

// The text styles as one line each: index, font, half points, the set font styles and colours
// that differ from the defaults.
std::string DumpTextStyles(TRVStyle* Style) {
    // The optional parts are appended in a fixed order (b, i, u, s, caps, cs, c, bg, sub, super,
    // sp, st), and the expected strings below have to follow it. A part is left out when the value
    // is the default, so a style that differs just in a property not listed here looks like a
    // duplicate line.
    std::string r;
    TFontInfos* ts = Style->TextStyles();
    for (Integer i = 0; i < ts->Count(); ++i) {
        TFontInfo* t = ts->Items(i);
        char buf[64];
        // The size is in half points, so Arial 10 pt prints as "t0 Arial 20". snprintf cuts the
        // line at 63 characters, so a very long font name would lose its end and its size rather
        // than overflow the buffer.
        snprintf(buf, sizeof buf, "t%d %s %g", i, RtfImportU8(t->FontName()).c_str(), t->SizeDouble());
        r += buf;
        fmx::TFontStyles fs = t->Style();
        if (fs.Contains(fmx::TFontStyle::fsBold)) r += " b";
        if (fs.Contains(fmx::TFontStyle::fsItalic)) r += " i";
        if (fs.Contains(fmx::TFontStyle::fsUnderline)) r += " u";
        if (fs.Contains(fmx::TFontStyle::fsStrikeOut)) r += " s";
        if (t->StyleEx().Contains(rvfsAllCaps)) r += " caps";
        // Charset 1 is the Windows default charset and stays silent. Charset 0 (ANSI) is a
        // different value and is printed, which is why many fixtures show "cs=0".
        if (t->Charset() != 1) r += " cs=" + std::to_string(t->Charset());
        if (t->Color() != rvclBlack) { snprintf(buf, sizeof buf, " c=%08X", t->Color()); r += buf; }
        if (t->BackColor() != rvclNone) { snprintf(buf, sizeof buf, " bg=%08X", t->BackColor()); r += buf; }
        if (t->SubSuperScriptType() == rvsssSubscript) r += " sub";
        if (t->SubSuperScriptType() == rvsssSuperScript) r += " super";
        if (t->CharSpacing() != 0) r += " sp=" + std::to_string(t->CharSpacing());
        // Tells that the style is tied to a style template, but not to which one; TemplateOfText
        // in the template tests finds the name.
        if (t->StyleTemplateId() > 0) r += " st";
        r += "\n";
    }
    return r;
}

// Writes one line per paragraph style, leaving out zero lengths and default settings, so an
// untouched left-aligned style is just "p0 left". Both name tables are indexed by the enum's
// numeric value: a change in the order of the alignment or line spacing enum has to be made here
// too, and a new value past the end would read outside the array.
std::string DumpParaStyles(TRVStyle* Style) {
    std::string r;
    TParaInfos* ps = Style->ParaStyles();
    static const char* Al[] = {"left", "right", "center", "justify", "distribute"};
    static const char* Ls[] = {"pct", "between", "atleast", "exact"};
    for (Integer i = 0; i < ps->Count(); ++i) {
        TParaInfo* p = ps->Items(i);
        r += "p" + std::to_string(i) + " " + Al[p->Alignment()];
        if (p->LeftIndent()) r += " li=" + std::to_string(p->LeftIndent());
        if (p->RightIndent()) r += " ri=" + std::to_string(p->RightIndent());
        if (p->FirstIndent()) r += " fi=" + std::to_string(p->FirstIndent());
        if (p->SpaceBefore()) r += " sb=" + std::to_string(p->SpaceBefore());
        if (p->SpaceAfter()) r += " sa=" + std::to_string(p->SpaceAfter());
        // Single spacing is percent with the value 100, and that pair alone is silent. The number
        // means percent for "pct" but a length for the other types, so the type is printed with
        // it: "ls=pct:125" against "ls=exact:20".
        if (p->LineSpacingType() != rvlsPercent || p->LineSpacing() != 100)
            r += std::string(" ls=") + Ls[p->LineSpacingType()] + ":" + std::to_string(p->LineSpacing());
        if (p->OutlineLevel()) r += " ol=" + std::to_string(p->OutlineLevel());
        // The border prints as style number, slash, width, and then the visible sides in the fixed
        // order L, T, R, B. "border=1/2 sides=TB" is border style 1 of width 2 at the top and the
        // bottom. Without a border style the width and sides are not shown, even if they are set.
        if (p->Border()->Style() != rvbNone) {
            r += " border=" + std::to_string(p->Border()->Style()) + "/" + std::to_string(p->Border()->Width());
            TRVBooleanRect* v = p->Border()->VisibleBorders();
            r += std::string(" sides=") + (v->Left() ? "L" : "") + (v->Top() ? "T" : "") + (v->Right() ? "R" : "") +
                 (v->Bottom() ? "B" : "");
        }
        if (p->Background()->Color() != rvclNone) {
            char buf[32];
            snprintf(buf, sizeof buf, " bg=%08X", p->Background()->Color());
            r += buf;
        }
        if (p->Tabs()->Count()) r += " tabs=" + std::to_string(p->Tabs()->Count());
        if (p->StyleTemplateId() > 0) r += " st";
        r += "\n";
    }
    return r;
}

// Base of all the fixtures here: a style sheet, a document that uses it and an RTF builder
// attached to the document. Tests set options on Props, call Load, and then compare dumps of the
// document and of the sheet. The style dumps matter as much as the items, since a read may add
// styles to the sheet.
class RTFImport : public ::testing::Test {
protected:
    // GoogleTest runs this pair once for each test suite, and the fixtures derived from this one
    // form suites of their own. The engine is therefore started and stopped several times in one
    // process, and must stand that.
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    // Builds the three objects in order of dependence, as the document takes the sheet and the
    // builder takes the document. One test also calls this by hand; it has to drop the old objects
    // first, because assigning Style here would otherwise destroy the old sheet while the old
    // document still refers to it.
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        // One text style (Arial, 10 pt) and one paragraph style, so that the styles a read adds
        // are numbered from 1.
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
    }
    // Reads the bytes through the document's own entry point. The document is not cleared first: a
    // second Load appends to the items already there, and tests that want a fresh result call
    // Doc->Clear() in between. On false, the reason is in the RTFErrorCode of the attached
    // builder.
    bool Load(const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return Doc->LoadRTFFromStream(&s);
    }
    // Saves the document as RVF and loads it into a fresh document with the same style sheet.
    std::string RVFRoundTrip() {
        // EXPECT is used rather than ASSERT because GoogleTest's ASSERT macros need a function
        // that returns void. After a failed save or load the function goes on and returns the dump
        // of whatever was loaded, so one fault may be reported twice, here and in the caller's
        // comparison.
        rtl::TBytesStream saved;
        EXPECT_TRUE(Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        TRVTestRootData back(Style.get());
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        EXPECT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
        return DumpDocument(&back);
    }
    // Members are destroyed in reverse order, so the builder goes first, then the document, then
    // the style sheet that both depend on. Keep this order of declaration.
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVTestRootData> Doc;
    std::unique_ptr<TRVRTFReaderProperties> Props;
};

// ---------------------------------------------------------------- fixtures

struct FixtureCase {
    const char* File;
    // The expected DumpDocument text, one line per item: its kind, text style, paragraph style,
    // how it starts (a new paragraph, a line break, or a continuation of the line) and its text.
    const char* Dump;
    const char* Styles;  // text styles, "--", paragraph styles
};

class RTFImportFixture : public RTFImport, public ::testing::WithParamInterface<FixtureCase> {};

// The styles are compared in full, so a read that gives the right items but adds a needless style
// fails too. The dump is taken once and reused as the expected value of the RVF round trip, which
// thus checks against what was really loaded even when the comparison with the table has failed.
TEST_P(RTFImportFixture, LoadsToTheExpectedDumpAndSurvivesRVF) {
    const FixtureCase& c = GetParam();
    ASSERT_TRUE(Load(ReadFixture(c.File))) << c.File << " code " << Props->RTFErrorCode;
    const std::string dump = DumpDocument(Doc.get());
    EXPECT_EQ(dump, c.Dump) << c.File;
    EXPECT_EQ(DumpTextStyles(Style.get()) + "--\n" + DumpParaStyles(Style.get()), c.Styles) << c.File;
    EXPECT_EQ(RVFRoundTrip(), dump) << c.File;
}

// Style 0 of each kind is the one made by SetUp, so "t0 Arial 20" and "p0 left" open each style
// list. New styles are numbered in order of first use. A run takes s0 only if it equals Arial 10
// pt, as in the tabs file; the others start at s1. Font sizes are in half points and colours print
// as alpha, red, green, blue: c=FFFF0000 is red.
INSTANTIATE_TEST_SUITE_P(Files, RTFImportFixture,
    ::testing::Values(
        // Paragraphs, a line break and a page break (the page-break paragraph makes no item).
        FixtureCase{"import/breaks.rtf",
            "text s1 p0 para \"One\"\n"
            "text s1 p0 para \"Two\"\n"
            "text s1 p0 br \"three\"\n"
            "text s1 p0 para pb \"After break\"\n",
            "t0 Arial 20\nt1 Times New Roman 24 cs=0\n--\np0 left\n"},
        // Runs of the same style in one paragraph merge; a bold word splits the paragraph.
        FixtureCase{"simple.rtf",
            "text s1 p0 para \"Hello, \"\n"
            "text s2 p0 cont \"world\"\n"
            "text s1 p0 cont \".\"\n"
            "text s1 p0 para \"Second paragraph.\"\n",
            "t0 Arial 20\nt1 Times New Roman 24 cs=0\nt2 Times New Roman 24 b cs=0\n--\np0 left\n"},
        // A tab becomes a tab item (SpacesInTab 0); a bookmark becomes the next item's checkpoint.
        FixtureCase{"import/tabs_bookmarks.rtf",
            "text s0 p0 para \"a\"\n"
            "tab s-12 p0 cont \"\"\n"
            "text s0 p0 cont \"b\"\n"
            "text s0 p0 para cp=\"here\" \"Marked\"\n",
            "t0 Arial 20\n--\np0 left\n"},
        FixtureCase{"import/charfmt.rtf",
            "text s1 p0 para \"plain \"\n"
            "text s2 p0 cont \"bold\"\ntext s1 p0 cont \" \"\n"
            "text s3 p0 cont \"italic\"\ntext s1 p0 cont \" \"\n"
            "text s4 p0 cont \"under\"\ntext s1 p0 cont \" \"\n"
            "text s5 p0 cont \"struck\"\ntext s1 p0 cont \" \"\n"
            "text s6 p0 cont \"mono\"\ntext s1 p0 cont \" \"\n"
            "text s7 p0 cont \"big\"\ntext s1 p0 cont \" \"\n"
            "text s8 p0 cont \"red\"\ntext s1 p0 cont \" \"\n"
            "text s9 p0 cont \"blue\"\ntext s1 p0 cont \" \"\n"
            "text s10 p0 cont \"sup\"\ntext s1 p0 cont \" \"\n"
            "text s11 p0 cont \"sub\"\ntext s1 p0 cont \" \"\n"
            "text s12 p0 cont \"caps\"\ntext s1 p0 cont \" \"\n"
            "text s13 p0 cont \"wide\"\n",
            "t0 Arial 20\nt1 Arial 24\nt2 Arial 24 b\nt3 Arial 24 i\nt4 Arial 24 u\nt5 Arial 24 s\n"
            "t6 Courier New 24\nt7 Arial 40\nt8 Arial 24 c=FFFF0000\nt9 Arial 24 bg=FF0000FF\n"
            "t10 Arial 24 super\nt11 Arial 24 sub\nt12 Arial 24 caps\nt13 Arial 24 sp=3\n--\np0 left\n"},
        // Alignment, indents, spacing; two paragraphs of the same exact spacing share a style.
        FixtureCase{"import/parafmt.rtf",
            "text s1 p1 para \"centred\"\n"
            "text s1 p2 para \"right\"\n"
            "text s1 p3 para \"justified\"\n"
            "text s1 p4 para \"spaced\"\n"
            "text s1 p5 para \"exact\"\n"
            "text s1 p5 para \"exact again\"\n"
            "text s1 p6 para \"onehalf\"\n",
            "t0 Arial 20\nt1 Arial 24\n--\np0 left\np1 center\np2 right\np3 justify li=48 ri=24 fi=-24\n"
            "p4 left sb=16 sa=8\np5 left ls=exact:20\np6 left ls=pct:150\n"},
        FixtureCase{"import/borders.rtf",
            "text s1 p1 para \"boxed\"\n"
            "text s1 p2 para \"shaded\"\n",
            "t0 Arial 20\nt1 Arial 24\n--\np0 left\np1 left li=1 ri=1 sb=5 sa=3 border=1/2 sides=TB\n"
            "p2 left bg=FFFFFF00\n"},
        // Symbol and Wingdings text becomes Unicode in the default symbol font.
        FixtureCase{"import/symbols.rtf",
            "text s1 p0 para \"alpha \"\n"
            "text s2 p0 cont \"\xCE\xB1\"\n"
            "text s1 p0 cont \" smile \"\n"
            "text s2 p0 cont \"\xE2\x98\xBA\"\n",
            "t0 Arial 20\nt1 Arial 24\nt2 Segoe UI Symbol 24 cs=0\n--\np0 left\n"},
        // \ansicpg and \deff: a Cyrillic font whose name loses its suffix, and Unicode Japanese.
        FixtureCase{"import/cyrillic_japanese.rtf",
            "text s1 p0 para \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\n"
            "text s2 p0 para \"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"\n",
            "t0 Arial 20\nt1 Arial 24 cs=204\nt2 MS Mincho 24 cs=128\n--\np0 left\n"},
        // Macintosh text is decoded once (the reader already mapped it to Windows-1252).
        FixtureCase{"import/mac.rtf",
            "text s1 p0 para \"\xC3\xA4\xC3\xBC\"\n",
            "t0 Arial 20\nt1 Geneva 24 cs=0\n--\np0 left\n"},
        // Written by LibreOffice from HTML.
        FixtureCase{"import/libreoffice.rtf",
            "text s1 p1 para \"Heading\"\n"
            "text s2 p2 para \"Plain \"\n"
            "text s3 p2 cont \"bold\"\n"
            "text s2 p2 cont \" and \"\n"
            "text s4 p2 cont \"italic\"\n"
            "text s2 p2 cont \" text.\"\n"
            "text s2 p3 para \"Centred\"\n"
            "text s2 p2 para \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\"\n",
            "t0 Arial 20\nt1 Liberation Serif 48 b cs=0\nt2 Liberation Serif 24 cs=0\n"
            "t3 Liberation Serif 24 b cs=0\nt4 Liberation Serif 24 i cs=0\n--\n"
            "p0 left\np1 left sb=16 sa=8 ol=1\np2 left sa=9 ls=pct:115\np3 center sa=9 ls=pct:115\n"},
        // Written by AbiWord from the same HTML.
        FixtureCase{"import/abiword.rtf",
            "text s1 p1 para \"Heading\"\n"
            "text s2 p2 para \"Plain \"\n"
            "text s3 p2 cont \"bold\"\n"
            "text s2 p2 cont \" and \"\n"
            "text s4 p2 cont \"italic\"\n"
            "text s2 p2 cont \" text.\"\n"
            "text s2 p3 para \"Centred\"\n"
            "text s2 p2 para \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\"\n"
            "text s2 p2 para \"\"\n"
            "text s5 p2 para \"\"\n"
            "text s2 p2 para \"\"\n",
            "t0 Arial 20\nt1 Liberation Sans 34 b cs=0\nt2 Liberation Serif 24 cs=0\n"
            "t3 Liberation Serif 24 b cs=0\nt4 Liberation Serif 24 i cs=0\nt5 Liberation Sans 24 cs=0\n--\n"
            "p0 left\np1 left sb=29 sa=4\np2 left\np3 center\n"},
        // Written by pandoc from Markdown.
        FixtureCase{"import/pandoc.rtf",
            "text s1 p1 para \"Heading\"\n"
            "text s2 p2 para \"Plain \"\n"
            "text s3 p2 cont \"bold\"\n"
            "text s2 p2 cont \" and \"\n"
            "text s4 p2 cont \"italic\"\n"
            "text s2 p2 cont \" text.\"\n"
            "text s2 p2 para \"Second paragraph with \"\n"
            "text s5 p2 cont \"code\"\n"
            "text s2 p2 cont \".\"\n",
            "t0 Arial 20\nt1 Helvetica 36 b\nt2 Helvetica 24\nt3 Helvetica 24 b\nt4 Helvetica 24 i\n"
            "t5 Courier 24\n--\np0 left\np1 left sa=12 ol=1\np2 left sa=12\n"}));

// ---------------------------------------------------------------- round trip through the RTF writer

TEST_F(RTFImport, OwnRTFOutputReadsBackToTheSameDump) {
    ASSERT_TRUE(Load(ReadFixture("import/charfmt.rtf")));
    // The second file is appended to the first, so the dump and the saved RTF cover character and
    // paragraph formatting together.
    ASSERT_TRUE(Load(ReadFixture("import/parafmt.rtf")));
    const std::string dump = DumpDocument(Doc.get());
    TRVMemoryStream m;
    TRVRTFSavingData sd;
    ASSERT_TRUE(Doc->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
    // The length is passed explicitly, so the text does not depend on a terminating zero in the
    // stream's memory.
    const std::string rtf(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    // Into a fresh document with the same style sheet: every run finds its style again.
    const Integer textStyles = Style->TextStyles()->Count(), paraStyles = Style->ParaStyles()->Count();
    // The sheet and the builder stay and just the document is replaced. The builder is in its
    // default mode, which reuses equal styles and appends the others. If a value changed on its
    // way through the writer and back, for instance by rounding, the run would match no style, a
    // new one would be added, and the counts below would rise.
    Doc = std::make_unique<TRVTestRootData>(Style.get());
    Doc->RTFProperties = Props.get();
    ASSERT_TRUE(Load(rtf)) << rtf;
    EXPECT_EQ(DumpDocument(Doc.get()), dump);
    EXPECT_EQ(Style->TextStyles()->Count(), textStyles);
    EXPECT_EQ(Style->ParaStyles()->Count(), paraStyles);
}

// ---------------------------------------------------------------- style modes

// Text styles: Arial 10 pt, then Arial 12 pt bold twice (equal styles).
class RTFImportModes : public RTFImport {
protected:
    // The base SetUp has to run first, as it creates the sheet extended here. Afterwards there are
    // three text styles (0 regular, 1 and 2 equal) and two paragraph styles (0 left, 1 centred).
    // The equal pair lets a test see which index wins a tie.
    void SetUp() override {
        RTFImport::SetUp();
        for (int i = 0; i < 2; ++i) {
            TFontInfo* t = Style->TextStyles()->Add();
            // The size is in half points: 24 is 12 pt, the same as \fs24 in the text below.
            t->SetSizeDouble(24);
            t->SetStyle(fmx::TFontStyles{fmx::TFontStyle::fsBold});
        }
        Style->ParaStyles()->Add()->SetAlignment(rvaCenter);
    }
    // Three runs in two paragraphs: "plain " in Arial 12 pt, which no style of the sheet matches,
    // then "bold" and "centred", which match styles 1 and 2 exactly. The second paragraph matches
    // paragraph style 1. Each style mode therefore gives a different dump.
    const std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 plain {\\b bold}\\par\\qc {\\b centred}\\par}";
};

// The formatting in the file is ignored: each run gets text style 2 and each paragraph style 1. As
// "plain " and "bold" then share a style, they merge into one item. The unchanged counts show that
// nothing was added to the sheet.
TEST_F(RTFImportModes, UseSpecifiedGivesTheGivenStylesToEveryRunAndParagraph) {
    Props->SetTextStyleMode(rvrsUseSpecified);
    Props->SetParaStyleMode(rvrsUseSpecified);
    Props->SetTextStyleNo(2);
    Props->SetParaStyleNo(1);
    ASSERT_TRUE(Load(Rtf));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s2 p1 para \"plain bold\"\ntext s2 p1 para \"centred\"\n");
    EXPECT_EQ(Style->TextStyles()->Count(), 3);
    EXPECT_EQ(Style->ParaStyles()->Count(), 2);
}

// "plain " is regular 12 pt and has to choose between regular 10 pt (style 0) and bold 12 pt
// (styles 1 and 2); it gets 0, so a wrong weight costs more than this difference in size. "bold"
// equals both 1 and 2 and gets the lower index.
TEST_F(RTFImportModes, UseClosestPicksTheBestScoreTheLowerIndexOnTiesAndNeverGrows) {
    Props->SetTextStyleMode(rvrsUseClosest);
    Props->SetParaStyleMode(rvrsUseClosest);
    ASSERT_TRUE(Load(Rtf));
    EXPECT_EQ(DumpDocument(Doc.get()),
        "text s0 p0 para \"plain \"\ntext s1 p0 cont \"bold\"\ntext s1 p1 para \"centred\"\n");
    EXPECT_EQ(Style->TextStyles()->Count(), 3);
    EXPECT_EQ(Style->ParaStyles()->Count(), 2);
}

TEST_F(RTFImportModes, UseClosestWithEveryStyleRefusedGivesStyleZero) {
    Props->SetTextStyleMode(rvrsUseClosest);
    Props->SetParaStyleMode(rvrsUseClosest);
    // The handler refuses each style offered, for text and paragraphs alike. With no candidate
    // left the result is index 0 rather than an error, even for "centred", whose exact paragraph
    // style exists. Style 0 is thus used although the handler refused it, and the equal runs
    // merge.
    Props->OnAllowUseStyle = [](Integer, bool, bool& Allow) { Allow = false; };
    ASSERT_TRUE(Load(Rtf));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"plain bold\"\ntext s0 p0 para \"centred\"\n");
}

// No mode is set, so this also pins the default mode of a new builder. AddedStyles is 1 because
// just the style for "plain " is new, taking the text styles from 3 to 4. The second read finds
// that style at index 3.
TEST_F(RTFImportModes, AddIfNeededReusesEqualStylesAndAppendsTheRest) {
    ASSERT_TRUE(Load(Rtf));
    // "plain" is Arial 12 (new), "bold" equals style 1, the centred paragraph style exists.
    EXPECT_EQ(DumpDocument(Doc.get()),
        "text s3 p0 para \"plain \"\ntext s1 p0 cont \"bold\"\ntext s1 p1 para \"centred\"\n");
    EXPECT_EQ(Style->TextStyles()->Count(), 4);
    EXPECT_EQ(Doc->AddedStyles, 1);
    // A second read of the same text adds nothing.
    ASSERT_TRUE(Load(Rtf));
    EXPECT_EQ(Style->TextStyles()->Count(), 4);
    EXPECT_EQ(Style->ParaStyles()->Count(), 2);
}

// The setter throws before it stores anything: the text style number keeps the 3 set earlier, and
// the paragraph style number keeps its initial 0.
TEST_F(RTFImport, NegativeStyleNumbersAreRefused) {
    Props->SetTextStyleNo(3);
    EXPECT_THROW(Props->SetTextStyleNo(-1), rtl::Exception);
    EXPECT_THROW(Props->SetParaStyleNo(-2), rtl::Exception);
    EXPECT_EQ(Props->TextStyleNo(), 3);
    EXPECT_EQ(Props->ParaStyleNo(), 0);
}

// Each source value is the opposite of the default, so a copied setting is visible. The text style
// mode and the hidden text option arrive; the bookmark and symbol font options do not, and Props
// keeps its own values. A change to what Assign copies has to be matched here.
TEST_F(RTFImport, AssignCopiesTheListedSettingsOnly) {
    TRVRTFReaderProperties src;
    src.SetTextStyleMode(rvrsUseClosest);
    src.SetSkipHiddenText(false);
    src.SetIgnoreBookmarks(true);
    src.SetConvertSymbolFonts(false);
    Props->Assign(&src);
    EXPECT_EQ(Props->TextStyleMode(), rvrsUseClosest);
    EXPECT_FALSE(Props->SkipHiddenText());
    EXPECT_FALSE(Props->IgnoreBookmarks());
    EXPECT_TRUE(Props->ConvertSymbolFonts());
    // The published defaults.
    TRVRTFReaderProperties fresh;
    EXPECT_TRUE(fresh.SkipHiddenText());
    EXPECT_EQ(fresh.ConvertHighlight(), rtfhlColorTable);
    EXPECT_TRUE(fresh.BasePathLinks());
    EXPECT_TRUE(fresh.CanReuseNumberedLists());
    EXPECT_EQ(fresh.CharsetForUnicode(), 1);
}

// ---------------------------------------------------------------- paragraph and character details

struct ParaCase {
    // Control words placed between \pard and " text". The space ends the last control word and is
    // not part of the text.
    const char* Words;
    const char* Style;  // the paragraph style of the item, as DumpParaStyles writes it
};

class RTFImportPara : public RTFImport, public ::testing::WithParamInterface<ParaCase> {};

TEST_P(RTFImportPara, LineSpacingAndBorders) {
    const ParaCase& c = GetParam();
    ASSERT_TRUE(Load(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\pard") + c.Words + " text\\par}"));
    ASSERT_EQ(Doc->ItemCount(), 1);
    const std::string all = DumpParaStyles(Style.get());
    // The trailing space is needed: without it the key for style 1, "p1", would also match the
    // start of "p10". The line is then cut out of the dump up to its line end, so just the style
    // used by the item is compared, whatever else was added.
    const std::string key = "p" + std::to_string(Doc->GetItemPara(0)) + " ";
    const size_t at = all.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(all.substr(at, all.find('\n', at) - at), c.Style) << c.Words;
}

// Lengths are twips in the RTF and pixels in the sheet, 15 twips to a pixel: \sl-300 gives 20. A
// negative \sl is an exact height, a positive one a minimum, and with \slmult1 it counts in 240ths
// of a line: 300 / 240 is 125 percent. \sl-30 would be 2 pixels. For the double border, \brsp45 is
// 3 and \brdrw15 is 1, so with an internal gap of 1 the indents are 3 + 2 + 1 - 1 = 5.
INSTANTIATE_TEST_SUITE_P(Table, RTFImportPara,
    ::testing::Values(
        ParaCase{"\\sl-300\\slmult0", "p1 left ls=exact:20"},  // exact 15 pt
        ParaCase{"\\sl-30\\slmult0", "p0 left"},               // below 4 pixels: 100 percent
        ParaCase{"\\sl300\\slmult1", "p1 left ls=pct:125"},
        ParaCase{"\\sl300\\slmult0", "p1 left ls=atleast:20"},
        ParaCase{"\\sl480\\slmult1", "p1 left ls=pct:200"},
        // A double border: indents widened to offset + 2 width + internal - 1; the spacing holds the
        // border and its space.
        ParaCase{"\\box\\brdrdb\\brdrw15\\brsp45", "p1 left li=5 ri=5 sb=6 sa=6 border=2/1 sides=LTRB"},
        ParaCase{"\\brdrl\\brdrs\\brdrw10 \\li300", "p1 left li=20 border=1/1 sides=L"}));

// Without conversion the two symbol fonts stay apart as styles 2 and 3, both with charset 2, the
// Windows symbol charset. With conversion, as in the fixture table, both runs share one Segoe UI
// Symbol style.
TEST_F(RTFImport, SymbolFontsKeepTheirFontWhenNotConverted) {
    Props->SetConvertSymbolFonts(false);
    ASSERT_TRUE(Load(ReadFixture("import/symbols.rtf")));
    EXPECT_EQ(DumpTextStyles(Style.get()), "t0 Arial 20\nt1 Arial 24\nt2 Symbol 24 cs=2\nt3 Wingdings 24 cs=2\n");
}

// Letters of complex scripts (Hebrew, Arabic, Devanagari, ...) take the associated font and size
// that \rtlch gives (\af, \afs), in the run or else in the paragraph's style and the styles it
// is based on (LibreOffice names them in its Normal style only); spaces and punctuation go with
// the letter before them. After \ltrch, \af (with \hich or \dbch) is another script's font.
TEST_F(RTFImport, ComplexScriptLettersTakeTheAssociatedFont) {
    // The outer group is left open here; the loop adds the body and the closing brace. Style 35
    // names no associated font itself. It is based on style 0, which gives Tahoma at 28 half
    // points after \rtlch, while its ordinary font after \ltrch is Times New Roman at 24.
    const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Tahoma;}{\\f2 Arial;}}"
                             "{\\stylesheet{\\s0\\rtlch\\af1\\afs28 \\ltrch\\f0\\fs24 Normal;}"
                             "{\\s35\\sbasedon0 Text Body;}}";
    const std::string bet = "\\u1489?\\u1497?\\u1514?";  // Hebrew
    const struct {
        const char* Name;
        std::string Body;
        std::string Expect;
    } cases[] = {
        {"from the style's base", "\\pard\\plain\\s35 abc " + bet + ". def\\par",
            "text s1 p0 para \"abc \"\ntext s2 p0 cont \"\xD7\x91\xD7\x99\xD7\xAA. \"\ntext s1 p0 cont \"def\"\n--\n"
            "t0 Arial 20\nt1 Times New Roman 24\nt2 Tahoma 28\n"},
        {"the run's own", "\\pard\\plain\\s35 {\\rtlch\\af2\\afs22 \\ltrch\\f0 x " + bet + "}\\par",
            "text s1 p0 para \"x \"\ntext s2 p0 cont \"\xD7\x91\xD7\x99\xD7\xAA\"\n--\n"
            "t0 Arial 20\nt1 Times New Roman 24\nt2 Arial 22\n"},
        {"no style, no associated font", "\\pard\\plain abc " + bet + "\\par",
            "text s1 p0 para \"abc \xD7\x91\xD7\x99\xD7\xAA\"\n--\nt0 Arial 20\nt1 Times New Roman 24\n"},
        {"\\af after \\ltrch", "\\pard\\plain {\\ltrch\\hich\\af2\\dbch\\af2 abc " + bet + "}\\par",
            "text s1 p0 para \"abc \xD7\x91\xD7\x99\xD7\xAA\"\n--\nt0 Arial 20\nt1 Times New Roman 24\n"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh sheet, or styles added by the case before would shift the
        // numbers. The objects are released in reverse order of dependence before SetUp builds new
        // ones.
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(head + c.Body + "}")) << c.Name;
        EXPECT_EQ(DumpDocument(Doc.get()) + "--\n" + DumpTextStyles(Style.get()), c.Expect) << c.Name;
    }
    // LibreOffice's file: the Arabic of its table cells takes Normal's complex-script font.
    Props.reset();
    Doc.reset();
    Style.reset();
    SetUp();
    ASSERT_TRUE(Load(ReadFixture("import/libreoffice_pages.rtf")));
    const std::string styles = DumpTextStyles(Style.get());
    // Just the presence of the font at 12 pt is checked, not the whole list, so other styles of
    // this large file may change without breaking the test.
    EXPECT_NE(styles.find("Lohit Devanagari 24"), std::string::npos) << styles;
}

// The limit lies between 6 and 7 twips. Spacing of 5 and -6 becomes 0, so a, b and c have equal
// styles and merge into one item; 7 is still kept and gives "d" a style of its own.
TEST_F(RTFImport, SmallCharacterSpacingVanishesInAPixelSheet) {
    ASSERT_TRUE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a{\\expndtw5 b}{\\expndtw-6 c}{\\expndtw7 d}\\par}"));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s1 p0 para \"abc\"\ntext s2 p0 cont \"d\"\n");
}

TEST_F(RTFImport, HiddenTextIsSkippedUnlessAskedFor) {
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a{\\v hidden}b\\par}";
    ASSERT_TRUE(Load(rtf));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s1 p0 para \"ab\"\n");
    // Load appends, so the items of the first read are removed. The sheet is not reset, and "a"
    // and "b" find their style 1 again.
    Doc->Clear();
    Props->SetSkipHiddenText(false);
    ASSERT_TRUE(Load(rtf));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s1 p0 para \"a\"\ntext s2 p0 cont \"hidden\"\ntext s1 p0 cont \"b\"\n");
}

TEST_F(RTFImport, TabsBecomeSpacesWithSpacesInTab) {
    // The tab turns into two spaces inside the text, so "a", the tab and "b" become one item
    // instead of three. The bookmark still becomes a checkpoint.
    Style->SetSpacesInTab(2);
    ASSERT_TRUE(Load(ReadFixture("import/tabs_bookmarks.rtf")));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"a  b\"\ntext s0 p0 para cp=\"here\" \"Marked\"\n");
}

TEST_F(RTFImport, LineBreaksAsParagraphsAndNoNewParagraphs) {
    Props->SetLineBreaksAsParagraphs(true);
    ASSERT_TRUE(Load(ReadFixture("import/breaks.rtf")));
    EXPECT_EQ(DumpDocument(Doc.get()),
        "text s1 p0 para \"One\"\ntext s1 p0 para \"Two\"\ntext s1 p0 para \"three\"\ntext s1 p0 para pb \"After break\"\n");
    Doc->Clear();
    // The first option is switched back so that the second read shows the effect of AllowNewPara
    // alone. Then \par gives a line break, as for "Two", but the first item still starts a
    // paragraph, and so does the text after a page break.
    Props->SetLineBreaksAsParagraphs(false);
    Props->AllowNewPara = false;
    ASSERT_TRUE(Load(ReadFixture("import/breaks.rtf")));
    EXPECT_EQ(DumpDocument(Doc.get()),
        "text s1 p0 para \"One\"\ntext s1 p0 br \"Two\"\ntext s1 p0 br \"three\"\ntext s1 p0 para pb \"After break\"\n");
}

TEST_F(RTFImport, AppendingKeepsEarlierItemsAndStartsANewParagraph) {
    // \fs20 is 10 pt, so the loaded text equals style 0 and would be able to merge with "before".
    // It still starts its own paragraph.
    Doc->AddNL(u"before", 0, 0);
    ASSERT_TRUE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 after\\par}"));
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"before\"\ntext s0 p0 para \"after\"\n");
}

// ---------------------------------------------------------------- failure paths

TEST_F(RTFImport, MissingFileNotRTFAndOtherFormatsFail) {
    EXPECT_FALSE(Doc->LoadRTF(u"/nonexistent/folder/file.rtf"));
    EXPECT_EQ(Props->RTFErrorCode, rtf_ec_FileOpenError);
    rtl::TBytesStream html("<html><body>x</body></html>");
    // The format argument names HTML, which this builder refuses with the assertion code. The
    // checks after it show that neither failure left an item or a style behind.
    EXPECT_FALSE(Props->ReadFromStream(&html, Doc.get(), false, rvlfHTML));
    EXPECT_EQ(Props->RTFErrorCode, rtf_ec_Assertion);
    EXPECT_EQ(Doc->ItemCount(), 0);
    EXPECT_EQ(Style->TextStyles()->Count(), 1);
}

TEST_F(RTFImport, TruncatedFileKeepsWhatWasRead) {
    // A false result does not mean that the document is unchanged: A and B stay in it. A caller
    // that wants all or nothing has to remove them itself. The round trip below checks that the
    // partial document can still be saved and loaded.
    EXPECT_FALSE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A\\par B\\par {\\b C"));
    EXPECT_EQ(Props->RTFErrorCode, rtf_ec_UnmatchedBrace);
    // The run left open at the end is not reported by the reader.
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"A\"\ntext s0 p0 para \"B\"\n");
    EXPECT_EQ(RVFRoundTrip(), DumpDocument(Doc.get()));
}

// A builder whose handler raises at the control word "\boom".
class TRaisingBuilder : public TRVRTFReaderProperties {
public:
    using TRVRTFReaderProperties::TRVRTFReaderProperties;
    // The keyword arrives without its backslash. The exception starts inside the reader's event,
    // in the middle of parsing, and has to be turned into a failed read instead of reaching the
    // caller of Load.
    void HandleTranslateKeyword(const TRVAnsiString& Keyword, Integer, bool, TRVAnsiString&, bool&) override {
        if (Keyword == "boom") throw rtl::EReadError(u"raised by a handler");
    }
};

TEST_F(RTFImport, AHandlerThatRaisesEndsTheReadWithEarlierItemsKept) {
    TRaisingBuilder b(Doc.get());
    Doc->RTFProperties = &b;
    // \boom comes after the \par that completes B, so both paragraphs are already in the document
    // and C is not reached.
    EXPECT_FALSE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A\\par B\\par\\boom C\\par}"));
    EXPECT_NE(b.RTFErrorCode, rtf_ec_OK);
    EXPECT_EQ(DumpDocument(Doc.get()), "text s0 p0 para \"A\"\ntext s0 p0 para \"B\"\n");
    // The builder reads the next file as if nothing happened.
    EXPECT_TRUE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 D\\par}"));
    EXPECT_EQ(b.RTFErrorCode, rtf_ec_OK);
    // The two items kept from the failed read plus D. The error code was reset by the new read, so
    // an earlier failure does not stick to the builder.
    EXPECT_EQ(Doc->ItemCount(), 3);
}

// A document that refuses the first item (as protected content does in an editor).
class TRefusingDoc : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    // Refuses without touching any of the reference arguments, so the item offered stays with the
    // caller.
    bool InsertFirstRVFItem(Integer&, TRVUnicodeString&, TCustomRVItemInfo*&, bool, bool&, Integer&) override {
        return false;
    }
};

TEST_F(RTFImport, ARefusedFirstItemFailsWithoutInsertingAnything) {
    TRefusingDoc doc(Style.get());
    doc.RTFProperties = Props.get();
    Integer index = 0;
    rtl::TBytesStream s("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\*\\bkmkstart m}A\\par B\\par}");
    // The target is passed explicitly and is not the document that Props was built with. The
    // bookmark stands before the first text, so it is still waiting for an item when the refusal
    // comes; it must be dropped, hence the check that no checkpoint was counted.
    // FailedBecauseOfProtect tells a refusal from a damaged file, and index comes back as -1 since
    // there is no inserted item to point to.
    EXPECT_FALSE(Props->InsertFromStreamEd(&s, &doc, index, rvlfRTF));
    EXPECT_TRUE(Props->FailedBecauseOfProtect);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(doc.ItemCount(), 0);
    EXPECT_EQ(doc.CPCount, 0);
}

TEST_F(RTFImport, ProgressOfASmallFileHasOnlyItsStartAndEnd) {
    std::string body;
    while (body.size() < 30000) body += "Some words of a paragraph.\\par ";
    std::string stages;
    // Stages are recorded by their enum numbers, so "02" is one start and one end with no
    // intermediate report (1) between them. The body is 968 repeats of 31 bytes, 30008 in all. The
    // handler holds a reference to the local string, so it may not be called after this test ends.
    Doc->Events.OnProgress = [&](TRVLongOperation Op, TRVProgressStage Stage, Byte) {
        EXPECT_EQ(Op, rvloRTFRead);
        stages += std::to_string(Stage);
    };
    ASSERT_TRUE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "}"));
    EXPECT_EQ(stages, "02");
}

// ---------------------------------------------------------------- style templates

class RTFImportTemplates : public RTFImport {
protected:
    void SetUp() override {
        RTFImport::SetUp();
        // Doc->Props is the document's own set of options, not the fixture's builder of the same
        // name. It has to be set before Load, since the reader decides during the read whether to
        // make templates.
        Doc->Props.UseStyleTemplates = true;
    }
    // One line per template in collection order, for example "heading 1 paratext parent=Normal
    // next=Normal". The kind is looked up by its enum value, so the table has to keep the enum's
    // order. Searches that include the line end also prove that no further part, such as a parent,
    // follows.
    std::string DumpTemplates() {
        std::string r;
        TRVStyleTemplateCollection* c = Style->StyleTemplates();
        static const char* Kinds[] = {"paratext", "para", "text"};
        for (Integer i = 0; i < c->Count(); ++i) {
            TRVStyleTemplate* t = c->Items(i);
            r += RtfImportU8(t->Name()) + " " + Kinds[t->Kind()];
            if (t->Parent()) r += " parent=" + RtfImportU8(t->Parent()->Name());
            if (t->Next()) r += " next=" + RtfImportU8(t->Next()->Name());
            if (t->ValidTextProperties().Empty()) r += " notext";
            r += "\n";
        }
        return r;
    }
    // Goes from the style to its template ID and from there to the name; "-" means that no
    // template has this ID. TemplateOfPara does the same for paragraph styles.
    std::string TemplateOfText(Integer StyleNo) {
        TRVStyleTemplate* t = Style->StyleTemplates()->FindItemById(Style->TextStyles()->Items(StyleNo)->StyleTemplateId());
        return t ? RtfImportU8(t->Name()) : "-";
    }
    std::string TemplateOfPara(Integer ParaNo) {
        TRVStyleTemplate* t = Style->StyleTemplates()->FindItemById(Style->ParaStyles()->Items(ParaNo)->StyleTemplateId());
        return t ? RtfImportU8(t->Name()) : "-";
    }
};

TEST_F(RTFImportTemplates, LoadingMakesTemplatesOfTheStyleSheet) {
    ASSERT_TRUE(Load(ReadFixture("import/stylesheet.rtf")));
    const std::string templates = DumpTemplates();
    // "Default Paragraph Font" and the linked character style get no template; the heading is
    // linked, so it holds text formatting too; the loop of based-on styles is cut.
    EXPECT_NE(templates.find("Normal para\n"), std::string::npos) << templates;
    EXPECT_NE(templates.find("heading 1 paratext parent=Normal next=Normal\n"), std::string::npos) << templates;
    EXPECT_NE(templates.find("Emphasis text notext\n"), std::string::npos) << templates;
    EXPECT_EQ(templates.find("Default Paragraph Font"), std::string::npos) << templates;
    EXPECT_EQ(templates.find("Heading 1 Char"), std::string::npos) << templates;
    // The five are Normal, heading 1, Emphasis, Loop A and Loop B.
    EXPECT_EQ(Style->StyleTemplates()->Count(), 5) << templates;
    const bool loopA = templates.find("Loop A para parent=Loop B") != std::string::npos;
    const bool loopB = templates.find("Loop B para parent=Loop A") != std::string::npos;
    // Exactly one of the two may keep its parent. With both the loop would remain, and with
    // neither too much would be cut; which one loses its link is left open.
    EXPECT_NE(loopA, loopB) << templates;
    // The items: the heading paragraph and the run in the linked character style take the
    // heading's template; body text takes Normal.
    ASSERT_EQ(Doc->ItemCount(), 4) << DumpDocument(Doc.get());
    EXPECT_EQ(TemplateOfPara(Doc->GetItemPara(0)), "heading 1");
    EXPECT_EQ(TemplateOfPara(Doc->GetItemPara(1)), "Normal");
    // Item 2 is the run in the linked character style. That style has no template, so the run is
    // tied to the heading's.
    EXPECT_EQ(TemplateOfText(Doc->GetItem(2)->StyleNo), "heading 1");
    // Style 0 of each kind follows "Normal".
    EXPECT_EQ(TemplateOfPara(0), "Normal");
    EXPECT_EQ(Style->TextStyles()->Items(0)->ParaStyleTemplateId(), Style->StyleTemplates()->Items(0)->Id());
    EXPECT_EQ(RVFRoundTrip(), DumpDocument(Doc.get()));
}

TEST_F(RTFImportTemplates, NoTemplatesAreReadWhenTextStylesAreOnlyClosest) {
    // Just the text mode is changed; the paragraph mode keeps its default. That is enough to
    // ignore the file's style sheet: the count stays at the one template added here, and each
    // paragraph is tied to it.
    Props->SetTextStyleMode(rvrsUseClosest);
    TRVStyleTemplate* normal = Style->StyleTemplates()->Add();
    normal->SetName(u"Normal");
    ASSERT_TRUE(Load(ReadFixture("import/stylesheet.rtf")));
    EXPECT_EQ(Style->StyleTemplates()->Count(), 1);
    for (Integer i = 0; i < Doc->ItemCount(); ++i) EXPECT_EQ(TemplateOfPara(Doc->GetItemPara(i)), "Normal");
}

TEST_F(RTFImportTemplates, InsertingMergesTemplatesByName) {
    TRVStyleTemplate* normal = Style->StyleTemplates()->Add();
    normal->SetName(u"Normal");
    const TRVStyleTemplateId normalId = normal->Id();
    Doc->AddNL(u"existing", 0, 0);
    rtl::TBytesStream s(ReadFixture("import/stylesheet.rtf"));
    // The argument true makes this an insertion into a document with content, so templates are
    // merged by name instead of simply loaded. The file's Normal maps to the existing one, whose
    // ID must not change because the document's styles refer to it; the other four are added,
    // giving 5. Item 0 is the existing text, so the heading is item 1.
    ASSERT_TRUE(Props->ReadFromStream(&s, Doc.get(), true, rvlfRTF));
    const std::string templates = DumpTemplates();
    // The document keeps its "Normal"; the file's other templates are added.
    EXPECT_EQ(Style->StyleTemplates()->FindItemByName(u"Normal")->Id(), normalId);
    EXPECT_NE(templates.find("heading 1"), std::string::npos) << templates;
    EXPECT_EQ(Style->StyleTemplates()->Count(), 5) << templates;
    EXPECT_EQ(TemplateOfPara(Doc->GetItemPara(1)), "heading 1");
    EXPECT_EQ(TemplateOfPara(Doc->GetItemPara(2)), "Normal");
}

TEST_F(RTFImportTemplates, ASecondStyleSheetInOneInsertionFails) {
    Doc->AddNL(u"existing", 0, 0);
    // Each sheet is valid by itself; it is the second one that makes the read fail. Just the
    // failure is checked, not a particular error code.
    rtl::TBytesStream s("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\stylesheet{\\s0 Normal;}} A\\par}");
    EXPECT_FALSE(Props->ReadFromStream(&s, Doc.get(), true, rvlfRTF));
    EXPECT_NE(Props->RTFErrorCode, rtf_ec_OK);
}

// ---------------------------------------------------------------- through the viewer control

TEST_F(RTFImport, TheViewerLoadsRTFFilesAndRTFBytesWithoutAFormat) {
    // The control uses the fixture's sheet but has its own document and its own builder, so errors
    // are read from V and not from Props.
    TRodoVuda V;
    V.SetStyle(Style.get());
    ASSERT_TRUE(V.LoadRTF(rtl::UTF8DecodeLenient(std::string(RV_TEST_DATA_DIR) + "/rtf/simple.rtf")));
    EXPECT_EQ(DumpDocument(V.RVData.get()),
        "text s1 p0 para \"Hello, \"\ntext s2 p0 cont \"world\"\ntext s1 p0 cont \".\"\n"
        "text s1 p0 para \"Second paragraph.\"\n");
    V.Clear();
    // The load dispatch recognises RTF bytes by themselves.
    rtl::TBytesStream s(ReadFixture("import/breaks.rtf"));
    bool unicode = false;
    // Starts as a value other than the expected one, so the check below passes only if the call
    // really reports the format. All candidate formats are offered, and the four items match the
    // dump of breaks.rtf in the fixture table.
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(V.LoadFromStreamEx(&s, rvynaAuto, {rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX}, unicode, loaded,
        u"", static_cast<TRVCodePage>(-1)));
    EXPECT_EQ(loaded, rvlfRTF);
    EXPECT_EQ(V.ItemCount(), 4);
    // A file that cannot be opened: false, and the reason is readable from the control.
    EXPECT_FALSE(V.LoadRTF(u"/nonexistent/folder/file.rtf"));
    EXPECT_EQ(V.RTFReadProperties()->RTFErrorCode, rtf_ec_FileOpenError);
}

}  // namespace
