// Property words, the colour and font tables, the style sheet, document information and
// bookmarks, seen through the record snapshots of the recording sink.
#include <gtest/gtest.h>

#include "test_rtf_helpers.h"

namespace {

// Makes the sink add the character and paragraph properties to its text lines, after " | ".
// StyleSheet uses it to check whole traces together with their properties.
const TRTFSetup WithSnapshot = [](TRVRTFReader&, TRVTestReaderTrace& T) { T.WithSnapshot = true; };

// The snapshot of the first text run of Rtf (wrapped in a group).
std::string FirstRun(const std::string& Rtf, TRTFSetup Setup = {}) {
    // The added braces form the outermost group, so the cases can be written without them.
    std::string Trace = ReadRTF("{" + Rtf + "}", [&](TRVRTFReader& R, TRVTestReaderTrace& T) {
        T.WithSnapshot = true;
        // With this handler gone, character data arrives through OnNewText, so the run looked at
        // does not depend on whether it was Unicode.
        R.OnNewUnicodeText = nullptr;
        // Runs last, so a caller can override the settings made above.
        if (Setup) Setup(R, T);
    });
    // When no run was reported there is no bar, and the whole trace is returned. The comparison
    // then fails with the error code in view.
    size_t Bar = Trace.find(" | ");
    if (Bar == std::string::npos) return Trace;
    // The separator is three characters long, hence the 3 in both places. From a line ending in "
    // | char{} para{}" this yields "char{} para{}", without the line break.
    return Trace.substr(Bar + 3, Trace.find('\n', Bar) - Bar - 3);
}

// Snapshot lists only what differs from the defaults, so "char{} para{}" says that a word was
// ignored or undone. A property that unexpectedly changes shows up as extra text and fails the
// case.
struct PropCase {
    const char* Rtf;
    const char* Snapshot;
};

}  // namespace

TEST(RTFProperties, CharacterWords) {
    PropCase Cases[] = {
        {"\\b x", "char{StyleNormal=0x1} para{}"},
        {"\\b\\b0 x", "char{} para{}"},
        {"\\i\\strike x", "char{StyleNormal=0xA} para{}"},
        {"\\ul\\ulnone42 x", "char{} para{}"},
        {"\\uld x", "char{StyleNormal=0x4 UnderlineType=3} para{}"},
        {"\\ulth0 x", "char{} para{}"},
        {"\\uldb\\ul x", "char{StyleNormal=0x4} para{}"},
        {"\\uld99 x", "char{StyleNormal=0x4} para{}"},
        {"\\protect x", "char{IsProtected=1} para{}"},
        {"\\protect\\unprotect5 x", "char{} para{}"},
        {"\\rtlch x", "char{BiDiMode=2} para{}"},
        {"\\charscalex80\\expndtw-10 x", "char{CharScaleX=80 CharSpacingTw=-10} para{}"},
        {"\\super x", "char{SScriptType=2} para{}"},
        {"\\sub\\nosupersub5 x", "char{} para{}"},
        {"\\up x", "char{VShiftPt=6} para{}"},
        {"\\dn4 x", "char{VShiftPt=-4} para{}"},
        {"\\caps x", "char{StyleEx=0x1} para{}"},
        {"\\fs21 x", "char{SizeDoubleNormal=21} para{}"},
        {"\\fs x", "char{} para{}"},
        {"\\lang1049 x", "char{Language=1049} para{}"},
        {"\\b\\fs30\\plain x", "char{} para{}"},
        {"\\v0 x", "char{} para{}"},
    };
    for (const PropCase& C : Cases) EXPECT_EQ(FirstRun(C.Rtf), C.Snapshot) << C.Rtf;
}

// Order matters for several words. \\sl sets LineSpacingMulti back to 0, so \\slmult1 takes effect
// only when it follows. Alignment and leader words describe the next \\tx and are then forgotten:
// in \\tqr\\tldot\\tx500\\tx900 the stop at 500 carries them and the one at 900 is plain.
// \\outlinelevel2 is stored as 3, one higher than written. \\nowidctlpar is stored as 2, so that
// it can be told from a paragraph that says nothing about widows.
TEST(RTFProperties, ParagraphWords) {
    PropCase Cases[] = {
        {"\\sl360\\slmult1 x", "char{} para{LineSpacing=360}"},
        {"\\slmult1\\sl360 x", "char{} para{LineSpacing=360 LineSpacingMulti=0}"},
        {"\\qc\\li720\\ri360\\fi-360\\sb120\\sa240 x",
         "char{} para{LeftIndentTw=720 RightIndentTw=360 FirstIndentTw=-360 SpaceBeforeTw=120 SpaceAfterTw=240 Alignment=2}"},
        {"\\qd x", "char{} para{Alignment=4}"},
        {"\\qj\\pard x", "char{} para{}"},
        {"\\outlinelevel2 x", "char{} para{OutlineLevel=3}"},
        {"\\outlinelevel x", "char{} para{}"},
        {"\\rtlpar\\keep\\keepn\\pagebb x", "char{} para{BiDiMode=2 PageBreakBefore=1 KeepLinesTogether=1 KeepWithNext=1}"},
        {"\\nowidctlpar x", "char{} para{WidowOrphanControl=2}"},
        {"\\widctlpar x", "char{} para{WidowOrphanControl=1}"},
        {"\\tx1000\\tqc\\tx2000 x", "char{} para{TabsReady=1 tabs{1000 2000a2}}"},
        // \\jclisttab marks the pending tab, which the next \\tx positions
        {"\\tqr\\tldot\\tx500\\tx900\\jclisttab\\tx1200 x", "char{} para{MarkerTabTw=1200 TabsReady=1 tabs{500a1l1 900}}"},
        {"\\tx500 x", "char{} para{TabsReady=1 tabs{500}}"},
        {"\\ls7\\ilvl2 x", "char{} para{ListLevel=2}"},
    };
    for (const PropCase& C : Cases) EXPECT_EQ(FirstRun(C.Rtf), C.Snapshot) << C.Rtf;
}

// A side is printed as type/width/colour/spacing. The width is in EMU, 635 to a twip: \\brdrw30
// gives 30 * 635 = 19050, and a border with no width word has 6350, which is 10 twips. The spacing
// stays in twips. \\chbrdr sends the words that follow to the character properties, where the same
// values appear under other names, and \\pard clears the paragraph's borders.
TEST(RTFProperties, Borders) {
    PropCase Cases[] = {
        // a type word with no side word goes to the left side
        {"\\brdrs x", "char{} para{border{L=1/6350/0xFF000000/0}}"},
        {"\\brdrt\\brdrs x", "char{} para{border{T=1/6350/0xFF000000/0}}"},
        // a second type word (the side already typed) goes to all four sides
        {"\\brdrt\\brdrs\\brdrdb x",
         "char{} para{border{L=4/6350/0xFF000000/0 T=4/6350/0xFF000000/0 R=4/6350/0xFF000000/0 "
         "B=4/6350/0xFF000000/0}}"},
        {"\\brdrt\\brdrs\\brdrs x",
         "char{} para{border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 "
         "B=1/6350/0xFF000000/0}}"},
        {"\\brdrb\\brdrdot\\brdrw30\\brsp40 x", "char{} para{border{B=5/19050/0xFF000000/40}}"},
        {"\\box\\brdrs x",
         "char{} para{border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 "
         "B=1/6350/0xFF000000/0}}"},
        {"\\chbrdr\\brdrs\\brdrw20\\brsp5 x", "char{BorderWidthEMU=12700 BorderSpacingTw=5 BorderType=1} para{}"},
        {"\\brdrt\\brdrs\\pard x", "char{} para{}"},
    };
    for (const PropCase& C : Cases) EXPECT_EQ(FirstRun(C.Rtf), C.Snapshot) << C.Rtf;
}

TEST(RTFProperties, ColoursFromTheTable) {
    // Entry 0 is the empty one before the first semicolon. Entries 1 to 3 are red, black and
    // 0x0080FF, so \\cf9 points outside the table.
    const char* Table = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green128\\blue255;}";
    // \\shading5000 means 50 percent, mixing the pattern colour 0xFF0000 half and half with the
    // background 0x0080FF: 255 / 2 = 127 (7F), 128 / 2 = 64 (40) and 255 / 2 = 127 (7F), giving
    // 0x7F407F. \\highlight7 is yellow although the table ends at entry 3, so by default highlight
    // numbers are not looked up there. A highlight also wins over a \\chcbpat that comes after it.
    PropCase Cases[] = {
        {"\\cf1 x", "char{Color=0xFFFF0000} para{}"},
        {"\\cf9 x", "char{} para{}"},  // outside the table: ignored
        {"\\cf1\\cf0 x", "char{} para{}"},
        {"\\chcbpat3 x", "char{BackColor=0xFF0080FF} para{}"},
        {"\\chcbpat2 x", "char{} para{}"},  // opaque black is no background
        {"\\cbpat2 x", "char{} para{}"},
        {"\\cbpat3\\cfpat1\\shading5000 x", "char{} para{Color=0xFF7F407F ForeColor=0xFFFF0000}"},  // shading mixed at the run
        {"\\ulc3\\ul x", "char{UnderlineColor=0xFF0080FF StyleNormal=0x4} para{}"},
        {"\\brdrs\\brdrcf1 x", "char{} para{border{L=1/6350/0xFFFF0000/0}}"},
        {"\\highlight7 x", "char{BackColor=0xFFFFFF00 HasHighlight=1} para{}"},
        {"\\highlight7\\chcbpat1 x", "char{BackColor=0xFFFFFF00 HasHighlight=1} para{}"},
        {"\\highlight0 x", "char{} para{}"},
    };
    for (const PropCase& C : Cases) EXPECT_EQ(FirstRun(std::string(Table) + C.Rtf), C.Snapshot) << C.Rtf;
    // In this mode the highlight number is an index into the document's own table, so \\highlight3
    // gives the colour of entry 3.
    auto TableMode = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetConvertHighlight(rtf_hl_ColorTable); };
    EXPECT_EQ(FirstRun(std::string(Table) + "\\highlight3 x", TableMode), "char{BackColor=0xFF0080FF HasHighlight=1} para{}");
    // Entry 2 is opaque black, which is stored as no background, yet HasHighlight still records
    // that the word was there.
    EXPECT_EQ(FirstRun(std::string(Table) + "\\highlight2 x", TableMode), "char{HasHighlight=1} para{}");
    // Ignoring drops the colour but not the mark: HasHighlight is set here as well.
    auto Ignore = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetConvertHighlight(rtf_hl_Ignore); };
    EXPECT_EQ(FirstRun(std::string(Table) + "\\highlight7 x", Ignore), "char{HasHighlight=1} para{}");
}

// A semicolon finishes one colour and the reader prepares the next. After the last semicolon that
// prepared entry has no colour of its own and must go when the group closes; otherwise Count()
// would be 3 and not 2.
TEST(RTFProperties, ColourTableEndsWithoutItsPendingEntry) {
    TRVRTFReader Reader;
    std::vector<TRVColor> During;
    Reader.OnNewText = [&](TCustomRVMSWordReader* S, const TRVAnsiString&, TRVRTFPosition) {
        // Read inside the handler, because the current properties belong to the run being reported
        // and change as parsing goes on.
        During.push_back(S->CurCharProps()->Color());
    };
    rtl::TBytesStream Stream(std::string("{{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x}"));
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    EXPECT_EQ(During, std::vector<TRVColor>({0xFFFF0000}));
    ASSERT_EQ(Reader.ColorTable()->Count(), 2);
    // The empty first entry is stored as opaque black.
    EXPECT_EQ(TRVColor(Reader.ColorTable()->Get(0)), 0xFF000000u);
    EXPECT_EQ(TRVColor(Reader.ColorTable()->Get(1)), 0xFFFF0000u);
}

// Sends page words of the document and of the section through one read and checks that they end up
// in separate objects. \\paperw and \\margl belong to DocProps, while \\pgwsxn and \\marglsxn
// belong to the section and must not overwrite the document's values.
TEST(RTFProperties, SectionAndDocument) {
    TRVRTFReader Reader;
    rtl::TBytesStream Stream(std::string("{\\paperw11906\\paperh16838\\margl1134\\margr1000\\margt900\\margb800"
                                         "\\landscape\\facingp\\margmirror\\pgnstart5\\viewscale150\\viewzk2\\viewzk9"
                                         "\\widowctrl\\sftnrstpg\\sftnnalc\\saftnnruc"
                                         "\\cols3\\sbkodd\\pgnucrm\\headery500\\footery600\\titlepg"
                                         "\\pgwsxn12000\\pghsxn15000\\marglsxn700\\margrsxn710\\margtsxn720\\margbsxn730 x}"));
    // A copy filled while text is reported, so the checks after the read do not depend on what the
    // reader does with its current section when it finishes.
    TRVRTFSectionProperties Sect;
    Reader.OnNewText = [&](TCustomRVMSWordReader* S, const TRVAnsiString&, TRVRTFPosition) {
        Sect.Assign(S->CurSectProps());
        // The header and footer positions are set one by one after Assign, so the checks on them
        // below hold whether or not Assign copies them.
        Sect.SetHeaderYTw(S->CurSectProps()->HeaderYTw());
        Sect.SetFooterYTw(S->CurSectProps()->FooterYTw());
    };
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    // Document properties stay with the reader after the read and can be checked directly, unlike
    // the section's.
    TRVRTFDocProperties* DP = Reader.DocProps();
    EXPECT_EQ(DP->PaperWidthTw(), 11906);
    EXPECT_EQ(DP->PaperHeightTw(), 16838);
    EXPECT_EQ(DP->LeftMarginTw(), 1134);
    EXPECT_EQ(DP->RightMarginTw(), 1000);
    EXPECT_EQ(DP->TopMarginTw(), 900);
    EXPECT_EQ(DP->BottomMarginTw(), 800);
    EXPECT_TRUE(DP->Landscape());
    EXPECT_TRUE(DP->FacingPages());
    EXPECT_TRUE(DP->MirrorMargins());
    EXPECT_EQ(DP->PageNumberStart(), 5);
    EXPECT_EQ(DP->ViewScale(), 150);
    EXPECT_EQ(DP->ZoomKind(), rtf_zk_BestFit);  // \viewzk9 is no zoom kind
    EXPECT_TRUE(DP->FootnotePageRestart());
    EXPECT_EQ(DP->FootnoteNumbering(), rtf_seqLowerAlpha);
    EXPECT_EQ(DP->EndnoteNumbering(), rtf_seqUpperRoman);
    EXPECT_TRUE(Reader.WidowOrphanControl());
    EXPECT_EQ(Sect.ColumnCount(), 3);
    EXPECT_EQ(Sect.SectionBreakType(), rtf_sbk_Odd);
    EXPECT_EQ(Sect.PageNumberType(), rtf_pntUpperRoman);
    EXPECT_EQ(Sect.HeaderYTw(), 500);
    EXPECT_EQ(Sect.FooterYTw(), 600);
    EXPECT_TRUE(Sect.HasTitlePage());
    // The section's own page: beside the document's, which stays.
    EXPECT_EQ(Sect.PaperWidthTw(), 12000);
    EXPECT_EQ(Sect.PaperHeightTw(), 15000);
    EXPECT_EQ(Sect.LeftMarginTw(), 700);
    EXPECT_EQ(Sect.RightMarginTw(), 710);
    EXPECT_EQ(Sect.TopMarginTw(), 720);
    EXPECT_EQ(Sect.BottomMarginTw(), 730);
}

// Entries refer to each other by style number in the file but by position in the sheet once read.
// The sheet holds \\s0, \\s1, \\cs10, \\s2 and \\cs11 at positions 0 to 4, so \\cs11 in the text
// becomes StyleSheetIndex=4. \\s2 links to \\cs11, which comes later, so a link cannot be resolved
// before the later entry is known.
TEST(RTFProperties, StyleSheet) {
    std::string Rtf =
        "{{\\stylesheet{\\s0\\snext0 Normal;}{\\s1\\sbasedon0\\snext0\\b\\fs32  heading 1 ;}"
        "{\\*\\cs10\\additive Default Paragraph Font;}{\\s2\\sbasedon1\\slink11\\i\\shidden\\sqformat Sub\\u1078?;}"
        "{\\*\\cs11\\sbasedon10\\slink2 Sub Char;}}"
        "\\s1 Head\\par\\pard\\s2{\\cs11 c}\\par\\pard\\s77 n}";
    std::string Trace = ReadRTF(Rtf, WithSnapshot);
    // The runs carry the index of their style but not its formatting: "Head" shows char{} although
    // \\s1 is bold. Its outline level does reach the paragraph. The unknown \\s77 leaves the
    // paragraph without a style.
    EXPECT_EQ(Trace,
              "OK\nStyleSheet\n"
              "NewText \"Head\" NewPara | char{} para{OutlineLevel=1 StyleSheetIndex=1}\n"
              "NewText \"c\" NewPara | char{StyleSheetIndex=4} para{StyleSheetIndex=3}\n"
              "NewText \"n\" NewPara | char{} para{}\n"
              "EndParsing\n");
    TRVRTFReader Reader;
    // An empty handler is enough: its presence decides whether paragraphs and runs refer to the
    // sheet.
    Reader.OnStyleSheet = [](rtl::TObject*) {};
    rtl::TBytesStream Stream(Rtf);
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    auto* Sheet = static_cast<TRVRTFStyleSheet*>(Reader.StyleSheet());
    // Has to be an ASSERT, because the loop below asks for five entries by position.
    ASSERT_EQ(Sheet->Count(), 5);
    // Number is the one written in the file; BasedOn, Next and Link are positions, with -1 for
    // none. For \\cs11, \\sbasedon10 becomes 2, the place of \\cs10. The names also show that
    // surrounding spaces and the closing semicolon are removed.
    struct Row {
        Integer Number;
        TRVRTFStyleSheetType Type;
        const char16_t* Name;
        Integer BasedOn, Next, Link;
    } Rows[] = {{0, rtf_sst_Par, u"Normal", -1, 0, -1},
                {1, rtf_sst_Par, u"heading 1", 0, 0, -1},
                {10, rtf_sst_Char, u"Default Paragraph Font", -1, -1, -1},
                {2, rtf_sst_Par, u"Sub\u0436", 1, -1, 4},
                {11, rtf_sst_Char, u"Sub Char", 2, -1, 3}};
    for (Integer i = 0; i < 5; ++i) {
        TRVRTFStyleSheetEntry* E = Sheet->Items(i);
        EXPECT_EQ(E->Number(), Rows[i].Number) << i;
        EXPECT_EQ(E->StyleType(), Rows[i].Type) << i;
        EXPECT_EQ(E->Name(), Rows[i].Name) << i;
        EXPECT_EQ(E->BasedOnIndex(), Rows[i].BasedOn) << i;
        EXPECT_EQ(E->NextIndex(), Rows[i].Next) << i;
        EXPECT_EQ(E->LinkIndex(), Rows[i].Link) << i;
    }
    EXPECT_TRUE(Sheet->Items(2)->Additive());
    EXPECT_TRUE(Sheet->Items(3)->Hidden());
    EXPECT_TRUE(Sheet->Items(3)->QuickAccess());
    // Here is the formatting that the runs did not show: it is kept in the entry itself. The
    // outline level 1 is there too, although the entry has no \\outlinelevel word.
    EXPECT_TRUE(Sheet->Items(1)->CharProps()->StyleNormal().Contains(fmx::fsBold));
    EXPECT_EQ(Sheet->Items(1)->CharProps()->SizeDoubleNormal(), 32);
    EXPECT_EQ(Sheet->Items(1)->ParaProps()->OutlineLevel(), 1);
    // Without OnStyleSheet the style sheet is read too (paragraphs take the complex-script font
    // of their style from it), but paragraphs and runs do not refer to its entries.
    Reader.OnStyleSheet = nullptr;
    // Both start at 0 and not at -1, so the final checks fail if the handler is never called.
    Integer ParaEntry = 0, CharEntry = 0;
    Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) {
        ParaEntry = Reader.CurParaProps()->StyleSheetIndex();
        CharEntry = Reader.CurCharProps()->StyleSheetIndex();
    };
    // Removes the last brace, adds a paragraph that uses two known styles, and closes the group
    // again. The handler overwrites its values for each run, so those of the added text are the
    // ones left.
    rtl::TBytesStream Again(Rtf.substr(0, Rtf.size() - 1) + "\\par\\pard\\s1{\\cs11 text}\\par}");
    ASSERT_TRUE(Reader.ReadFromStream(&Again));
    // Still 5 and not 10: a second read with the same reader replaces the old sheet.
    EXPECT_EQ(Reader.StyleSheet()->Count(), 5);
    EXPECT_EQ(ParaEntry, -1);
    EXPECT_EQ(CharEntry, -1);
}

TEST(RTFProperties, InformationAndBookmarks) {
    std::string Rtf = "{\\ansicpg1252{\\info{\\title The \\'e9title}{\\author A. Writer}{\\doccomm Euro \\u8364?}"
                      "{\\operator skipped}}{\\author outside}Text {\\*\\bkmkstart mark\\u1078?}with{\\*\\bkmkend mark}.}";
    // A bookmark start ends the run before it, so the event comes at its exact place between "Text
    // " and "with". The end leaves the run whole: "with." arrives as a single piece.
    EXPECT_EQ(ReadRTF(Rtf), "OK\nNewText \"Text \" NewPara\nBookmarkStart \"mark\\u0436\"\n"
                            "NewText \"with.\" ContinuePara\nEndParsing\n");
    TRVRTFReader Reader;
    rtl::TBytesStream Stream(Rtf);
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    EXPECT_EQ(Reader.DocProps()->Title(), u"The \u00E9title");
    EXPECT_EQ(Reader.DocProps()->Author(), u"A. Writer");
    EXPECT_EQ(Reader.DocProps()->Comments(), u"Euro \u20AC");
}

// \\deff1 comes before the font table, so its number cannot be matched to a font at the moment it
// is read.
TEST(RTFProperties, DefaultFontAndPlain) {
    // \plain selects the default font (\deff), looked up the first time it is needed.
    std::string Rtf = "{\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0 x\\plain y}";
    TRVRTFReader Reader;
    std::vector<Integer> Fonts;
    Reader.OnNewText = [&](TCustomRVMSWordReader* S, const TRVAnsiString&, TRVRTFPosition) {
        Fonts.push_back(S->CurCharProps()->FontIndex());
    };
    rtl::TBytesStream Stream(Rtf);
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    // The first run uses \\f0, the second the default chosen by \\plain. FontIndex is a position
    // in the table, which here happens to equal the font number.
    EXPECT_EQ(Fonts, std::vector<Integer>({0, 1}));
    // An unknown font number falls back to the default font.
    Fonts.clear();
    // The reader and its handler are used again, so the list is emptied first; otherwise the fonts
    // of the first read would still be in it. The table has no font 7, and the run gets position 1
    // from \\deff1.
    rtl::TBytesStream Second(std::string("{\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f7 x}"));
    ASSERT_TRUE(Reader.ReadFromStream(&Second));
    EXPECT_EQ(Fonts, std::vector<Integer>({1}));
}
