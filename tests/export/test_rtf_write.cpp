// The RTF writer: documents written and read back through the RTF reader (fonts, colours,
// styles, Unicode beyond the code page, hidden text, lists, pictures, page breaks, hyperlinks,
// selections, headers and footers), and exact output of the header and its tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_word/fmxRVRTF.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace {

enum : Integer { tsNormalRtfWrite, tsBoldRed, tsItalicUnder, tsHiddenRtfWrite, tsCyr, tsLinkRtfWrite, tsBigRtfWrite };
enum : Integer { psNormalRtfWrite, psCenterRtfWrite, psRight };

using TSelData = rvtest::TRVTestSelectionData;

std::string RtfWriteHex(TRVColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// The character properties the dumps compare, as one text.
std::string RunProps(const String& Font, Integer SizeDouble, fmx::TFontStyles St, TRVColor Color, bool Hidden) {
    std::string r = rtl::ToUTF8(Font) + "," + std::to_string(SizeDouble);
    if (St.Contains(fmx::fsBold)) r += ",b";
    if (St.Contains(fmx::fsItalic)) r += ",i";
    if (St.Contains(fmx::fsUnderline)) r += ",u";
    if (St.Contains(fmx::fsStrikeOut)) r += ",s";
    if ((Color & 0xFFFFFF) != 0) r += ",#" + RtfWriteHex(Color);
    if (Hidden) r += ",h";
    return r;
}

// Collects runs; neighbouring runs with the same properties are joined, so that the way a
// reader splits text does not matter.
class TDumpBuilder {
public:
    void Para(const std::string& Head) {
        Close();
        Out += Head;
        Open = true;
    }
    void Line() { Out += " /"; Last.clear(); }
    void Run(const String& Text, const std::string& Props) {
        if (Text.empty()) return;
        if (Props == Last && !Out.empty() && Out.back() == ']') {
            Out.pop_back();
            const size_t bar = Out.rfind('|');
            Out.insert(bar, rtl::ToUTF8(Text));
            Out += ']';
            return;
        }
        Out += " [" + rtl::ToUTF8(Text) + "|" + Props + "]";
        Last = Props;
    }
    void Object(const std::string& S) {
        Out += " " + S;
        Last.clear();
    }
    void Close() {
        if (Open) Out += "\n";
        Open = false;
        Last.clear();
    }
    std::string Text() {
        Close();
        return Out;
    }

private:
    std::string Out, Last;
    bool Open = false;
};

std::string ParaHead(Integer Align, Integer LeftTw, Integer FirstTw, bool PageBreak, const std::string& List) {
    std::string r = "P a" + std::to_string(Align) + " li" + std::to_string(LeftTw) + " fi" + std::to_string(FirstTw);
    if (PageBreak) r += " pb";
    if (!List.empty()) r += " list" + List;
    return r;
}

// The document as the dump expects it back: paragraphs with their alignment and indents, runs
// with their character properties, pictures with their pixel size, list markers as the list
// and level of their paragraph.
std::string DocDump(TCustomRVData* D) {
    TRVStyle* st = D->GetRVStyle();
    TDumpBuilder b;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (!item->SameAsPrev() && !item->BR()) {
            TParaInfo* p = st->ParaStyles()->GetItem(item->ParaNo);
            std::string list;
            Integer li = st->GetAsTwips(p->LeftIndent()), fi = st->GetAsTwips(p->FirstIndent());
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
                list = std::to_string(m->ListNo) + "/" + std::to_string(m->Level);
                TRVListLevel* L = m->GetLevelInfo(st);
                li = st->GetAsTwips(L->LeftIndent());
                fi = st->GetAsTwips(L->MarkerIndent() - L->LeftIndent());
            }
            b.Para(ParaHead(p->Alignment(), li, fi, item->PageBreakBefore(), list));
        } else if (item->BR()) {
            b.Line();
        }
        if (item->StyleNo >= 0) {
            TFontInfo* f = st->TextStyles()->GetItem(item->StyleNo);
            b.Run(D->GetItemTextW(i), RunProps(f->FontName(), static_cast<Integer>(std::nearbyint(f->SizeDouble())), f->Style(), f->Color(),
                                          f->Options().Contains(rvteoHidden)));
        } else if (item->StyleNo == rvsPicture) {
            auto* g = static_cast<TRVGraphicItemInfo*>(item);
            b.Object("[pict " + std::to_string(g->Image()->Width()) + "x" +
                     std::to_string(g->Image()->Height()) + "]");
        }
    }
    return b.Text();
}

// What the RTF reader reports for Rtf, in the form of DocDump. Header and footer text is
// collected as "H<kind>{...}" lines.
std::string RtfDump(const std::string& Rtf, bool* ReadOk = nullptr) {
    TRVRTFReader reader;
    TDumpBuilder b;
    bool pageBreak = false;
    auto head = [&]() {
        TRVRTFParaProperties* p = reader.CurParaProps();
        std::string list;
        if (p->ListOverrideIndex() >= 0) list = std::to_string(p->ListOverrideIndex()) + "/" + std::to_string(p->ListLevel());
        b.Para(ParaHead(p->Alignment(), p->LeftIndentTw(), p->FirstIndentTw(), pageBreak || p->PageBreakBefore(), list));
        pageBreak = false;
    };
    auto run = [&](const String& text, TRVRTFPosition pos) {
        if (pos == rtf_ts_NewPara) head();
        else if (pos == rtf_ts_NewLine) b.Line();
        TRVRTFCharProperties* c = reader.CurCharProps();
        String font;
        Byte charset = 1;
        reader.GetFontFromCharProps(c, font, charset);
        const TRVColor color = c->Color() == 0xFF000000u ? 0 : c->Color();
        b.Run(text, RunProps(font, c->SizeDoubleNormal(), c->StyleNormal(), color, c->Hidden()));
    };
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& text, TRVRTFPosition pos) { run(text, pos); };
    reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& text, TRVRTFPosition pos) {
        run(reader.AnsiToUnicode(text, reader.GetCurrentCodePage()), pos);
    };
    reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture* pic, std::unique_ptr<TRVGraphicFM> g,
                              TRVRTFPosition pos, const String&, bool& inserted) {
        if (pos == rtf_ts_NewPara) head();
        else if (pos == rtf_ts_NewLine) b.Line();
        b.Object("[pict " + (g ? std::to_string(g->Width()) + "x" + std::to_string(g->Height()) : std::string("none")) +
                 "]");
        (void)pic;
        inserted = true;
    };
    reader.OnRequiredPageBreak = [&](rtl::TObject*) { pageBreak = true; };
    reader.OnHeaderFooter = [&](TCustomRVMSWordReader*, TRVRTFHeaderFooterType type, bool starting, bool& supported) {
        supported = true;
        if (starting) {
            b.Close();
            b.Object("H" + std::to_string(type) + "{");
        } else {
            b.Object("}");
            b.Close();
        }
    };
    std::istringstream in(Rtf);
    rtl::TBytesStream stream(Rtf);
    const bool ok = reader.ReadFromStream(&stream);
    if (ReadOk) *ReadOk = ok;
    return b.Text();
}

class RTFWrite : public ::testing::Test {
public:
    void SetUp() override {
        fmxRVMarkerInitialization();
        fmxRVItemGraphicInitialization();
        style = std::make_unique<TRVStyle>();
        style->SetDefCodePage(1252);
        while (style->TextStyles()->Count() < 7) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 3) style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return style->TextStyles()->GetItem(i); };
        ts(tsBoldRed)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsBoldRed)->SetColor(0xFFFF0000u);
        ts(tsBoldRed)->SetFontName(u"Times New Roman");
        ts(tsBoldRed)->SetSizeDouble(24);
        ts(tsItalicUnder)->SetStyle(fmx::TFontStyles{fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut});
        ts(tsItalicUnder)->SetFontName(u"Courier New");
        ts(tsItalicUnder)->SetColor(0xFF0000FFu);
        ts(tsHiddenRtfWrite)->SetOptions(TRVTextOptions{rvteoHidden});
        ts(tsCyr)->SetCharset(204);
        ts(tsCyr)->SetFontName(u"Arial");
        ts(tsLinkRtfWrite)->SetJump(true);
        ts(tsLinkRtfWrite)->SetColor(0xFF0000FFu);
        ts(tsBigRtfWrite)->SetSizeDouble(36);
        ts(tsBigRtfWrite)->SetColor(0xFF00FF00u);
        auto ps = [&](Integer i) { return style->ParaStyles()->GetItem(i); };
        ps(psCenterRtfWrite)->SetAlignment(rvaCenter);
        ps(psCenterRtfWrite)->SetLeftIndent(48);
        ps(psCenterRtfWrite)->SetFirstIndent(24);
        ps(psRight)->SetAlignment(rvaRight);
        TRVListInfo* bullets = style->ListStyles()->Add();
        bullets->Levels()->Add()->SetListType(rvlstBullet);
        bullets->Levels()->Items(0)->SetLeftIndent(24);
        bullets->Levels()->Add()->SetListType(rvlstBullet);
        bullets->Levels()->Items(1)->SetLeftIndent(48);
        TRVListInfo* numbers = style->ListStyles()->Add();
        TRVListLevel* n0 = numbers->Levels()->Add();
        n0->SetListType(rvlstDecimal);
        n0->SetFormatString(u"%0:s.");
        n0->SetLeftIndent(36);
        n0->SetMarkerIndent(12);
        doc = std::make_unique<TSelData>(style.get());
    }
    void Para(const char16_t* s, Integer styleNo = tsNormalRtfWrite, Integer paraNo = psNormalRtfWrite) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    }
    void More(const char16_t* s, Integer styleNo = tsNormalRtfWrite, const char16_t* tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    }
    void Item(Integer listNo, Integer level, const char16_t* s, bool reset = false, Integer startFrom = 0) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, level, startFrom, reset);
        m->ParaNo = psNormalRtfWrite;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    void Picture(Integer w, Integer h, Integer paraNo) {
        std::unique_ptr<TRVRasterGraphicFM> g = RVGetGraphicHandler()->CreateBitmap(w, h, true, 0xFF336699u);
        doc->AddPictureEx(u"pic", g.release(), paraNo, rvvaBaseline);
    }
    std::string Save(bool selection = false, TCustomRVData* header = nullptr, TCustomRVData* footer = nullptr) {
        TRVMemoryStream m;
        TRVRTFSavingData sd;
        EXPECT_TRUE(doc->SaveRTFToStream(&m, selection, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false, header,
            footer));
        // The saving data never keeps the tables of a finished save.
        EXPECT_EQ(sd.RTFTables, nullptr);
        EXPECT_EQ(sd.ListOverrideOffsetsList1, nullptr);
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }
    void ExpectRoundTrip() {
        const std::string rtf = Save();
        bool ok = false;
        EXPECT_EQ(RtfDump(rtf, &ok), DocDump(doc.get())) << rtf;
        EXPECT_TRUE(ok);
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TSelData> doc;
};

}  // namespace

// ---------------------------------------------------------------- round trips

TEST_F(RTFWrite, RoundTripTable) {
    struct Case {
        const char* name;
        std::function<void(RTFWrite&)> build;
    };
    const Case cases[] = {
        {"plain paragraphs", [](RTFWrite& t) { t.Para(u"one"); t.Para(u"two {braces} and \\ backslash"); }},
        {"fonts and colours",
            [](RTFWrite& t) {
                t.Para(u"plain ");
                t.More(u"bold red", tsBoldRed);
                t.More(u" italic", tsItalicUnder);
                t.Para(u"big green", tsBigRtfWrite, psRight);
            }},
        {"paragraph styles",
            [](RTFWrite& t) {
                t.Para(u"centre", tsNormalRtfWrite, psCenterRtfWrite);
                t.Para(u"right", tsNormalRtfWrite, psRight);
                t.Para(u"left");
            }},
        {"unicode beyond the code page",
            [](RTFWrite& t) {
                t.Para(u"caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u4e2d\u6587 \U0001F600 \u2014 \u201cq\u201d \u00a0end");
            }},
        {"cyrillic font charset", [](RTFWrite& t) { t.Para(u"\u041f\u0440\u0438\u0432\u0435\u0442", tsCyr); }},
        {"hidden text",
            [](RTFWrite& t) {
                t.Para(u"shown ");
                t.More(u"hidden", tsHiddenRtfWrite);
                t.More(u" again");
            }},
        {"line breaks",
            [](RTFWrite& t) {
                t.Para(u"first");
                t.Para(u"second");
                t.doc->GetItem(1)->SetBR(true);
            }},
        {"lists",
            [](RTFWrite& t) {
                t.Item(0, 0, u"bullet");
                t.Item(0, 1, u"inner");
                t.Item(1, 0, u"numbered");
                t.Para(u"after");
            }},
        {"page breaks",
            [](RTFWrite& t) {
                t.Para(u"page one");
                t.Para(u"page two");
                t.doc->GetItem(1)->SetPageBreakBefore(true);
            }},
        {"pictures",
            [](RTFWrite& t) {
                t.Para(u"before ");
                t.Picture(3, 2, -1);
                t.More(u" after");
                t.Picture(5, 4, psNormalRtfWrite);
            }},
        {"empty paragraph between", [](RTFWrite& t) { t.Para(u"a"); t.Para(u""); t.Para(u"b"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->Clear();
        c.build(*this);
        ExpectRoundTrip();
    }
}

TEST_F(RTFWrite, RoundTripWithoutDuplicatedUnicode) {
    doc->GetRootProperties()->RTFOptions = TRVRTFOptions{};
    Para(u"\u00e9t\u00e9 \u0416 \u4e2d");
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("\\uc0\\deff0"), std::string::npos);
    EXPECT_NE(rtf.find("\\u233 t\\u233  \\u1046  \\u20013 "), std::string::npos) << rtf;
    EXPECT_EQ(RtfDump(rtf), DocDump(doc.get()));
}

TEST_F(RTFWrite, StyleSheetOptionWritesStandardStyles) {
    doc->GetRootProperties()->RTFOptions = TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveStyleSheet};
    style->ParaStyles()->GetItem(psCenterRtfWrite)->SetStyleName(u"Centred");
    style->TextStyles()->GetItem(tsBoldRed)->SetStyleName(u"Strong");
    Para(u"x", tsBoldRed, psCenterRtfWrite);
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("{\\stylesheet{\\s0"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\s1\\fi360\\li720\\qc"), std::string::npos);
    EXPECT_NE(rtf.find(" Centred;}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\*\\cs4"), std::string::npos);  // text style 1 after the 3 paragraph styles
    EXPECT_NE(rtf.find(" Strong;}"), std::string::npos);
    EXPECT_NE(rtf.find("\\pard\\s1"), std::string::npos);
    EXPECT_NE(rtf.find("\\plain \\cs4\\f1"), std::string::npos);
    EXPECT_EQ(RtfDump(rtf), DocDump(doc.get()));
}

// ---------------------------------------------------------------- exact output

TEST_F(RTFWrite, HeaderAndTablesOfAnEmptyDocument) {
    style->TextStyles()->Clear();
    style->TextStyles()->Add();
    style->ParaStyles()->Clear();
    style->ParaStyles()->Add();
    style->ListStyles()->Clear();
    Para(u"");
    const std::string rtf = Save();
    EXPECT_EQ(rtf,
        "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc1\\deff0\\deflang0\\deflangfe0\\notvatxbx\\ftnrstpg"
        "{\\fonttbl{\\f0\\fnil Arial;}}"
        "{\\colortbl;\\red0\\green0\\blue0;}"  // the style's "no colour" has an entry as well
        "\r\n\\sftnrstpg\r\n"
        "\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\f0\\fs20 \\par}")
        << rtf;
}

TEST_F(RTFWrite, ColourTableKeepsAlphaVariantsAndSkipsWhiteBackground) {
    style->TextStyles()->GetItem(tsBigRtfWrite)->SetColor(0x80FF0000u);  // same RGB as bold red, other alpha
    Para(u"a", tsBoldRed);
    More(u"b", tsBigRtfWrite);
    const std::string rtf = Save();
    const size_t table = rtf.find("{\\colortbl;");
    ASSERT_NE(table, std::string::npos);
    const std::string colours = rtf.substr(table, rtf.find('}', table) - table);
    size_t reds = 0;
    for (size_t p = colours.find("\\red255\\green0\\blue0;"); p != std::string::npos;
         p = colours.find("\\red255\\green0\\blue0;", p + 1))
        ++reds;
    EXPECT_EQ(reds, 2u) << colours;
    // An opaque white background: no extra entry, no background shape.
    EXPECT_EQ(colours.find("\\red255\\green255\\blue255;"), std::string::npos);
    EXPECT_EQ(rtf.find("\\background"), std::string::npos);
}

TEST_F(RTFWrite, BackgroundColourShape) {
    Para(u"x");
    TRVMemoryStream m;
    TRVRTFSavingData sd;
    ASSERT_TRUE(doc->SaveRTFToStream(&m, false, 0, 0xFF102030u, nullptr, &sd, rvrtfdtMain, true, false));
    const std::string rtf(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    EXPECT_NE(rtf.find("\\red16\\green32\\blue48;"), std::string::npos);
    // Legacy colour value: red + 256 x green + 65536 x blue.
    EXPECT_NE(rtf.find("\\viewbksp1{\\*\\background {\\shp{\\*\\shpinst"), std::string::npos);
    EXPECT_NE(rtf.find("{\\sp{\\sn fillColor}{\\sv 3153936}}"), std::string::npos) << rtf;
}

TEST_F(RTFWrite, ListTables) {
    Item(0, 0, u"a");
    Item(1, 0, u"b");
    const std::string rtf = Save();
    // A two-level list is written with nine levels; levels 3 to 9 repeat the last one. A bullet
    // level has no start number; a numbered one has.
    const size_t first = rtf.find("{\\list\\listtemplateid");
    const size_t second = rtf.find("{\\list\\listtemplateid", first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string list0 = rtf.substr(first, second - first);
    size_t levels = 0;
    for (size_t p = list0.find("{\\listlevel"); p != std::string::npos; p = list0.find("{\\listlevel", p + 1)) ++levels;
    EXPECT_EQ(levels, 9u);
    EXPECT_EQ(list0.find("\\levelstartat"), std::string::npos);
    EXPECT_NE(list0.find("{\\listlevel\\levelnfc23\\leveljc0\\li360\\fi-360\\jclisttab\\tx510{\\leveltext\\'01\\u183 "
                         "\\'b7;}{\\levelnumbers;}\\f0\\fs16}"),
        std::string::npos)
        << list0;
    const std::string list1 = rtf.substr(second, rtf.find("{\\*\\listoverridetable") - second);
    EXPECT_NE(list1.find("\\listsimple1"), std::string::npos);
    EXPECT_NE(list1.find("\\levelnfc0\\leveljc0\\li540\\fi-360\\jclisttab\\tx690\\levelstartat1"), std::string::npos)
        << list1;
    EXPECT_NE(list1.find("{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"), std::string::npos) << list1;
    EXPECT_NE(rtf.find("{\\listoverride\\listid"), std::string::npos);
    EXPECT_NE(rtf.find("\\listoverridecount0\\ls1}\r\n{\\listoverride"), std::string::npos);
    EXPECT_NE(rtf.find("\\listoverridecount0\\ls2}"), std::string::npos);
    // The paragraphs refer to the overrides.
    EXPECT_NE(rtf.find("\\ls1\\ilvl0"), std::string::npos);
    EXPECT_NE(rtf.find("\\ls2\\ilvl0"), std::string::npos);
}

namespace {

// The list reference ("\lsN\ilvlM") of the paragraph that holds the first occurrence of Text.
std::string RtfListRefBefore(const std::string& Rtf, const std::string& Text) {
    const size_t at = Rtf.find(Text);
    const size_t ls = at == std::string::npos ? at : Rtf.rfind("\\ls", at);
    if (ls == std::string::npos) return {};
    const size_t end = Rtf.find(' ', ls);
    return Rtf.substr(ls, end - ls);
}

// The list text group ("{\\listtext...}") of the paragraph that holds the first occurrence of Text.
std::string RtfListTextBefore(const std::string& Rtf, const std::string& Text) {
    const size_t at = Rtf.find(Text);
    const size_t open = at == std::string::npos ? at : Rtf.rfind("{\\listtext", at);
    if (open == std::string::npos) return {};
    return Rtf.substr(open, Rtf.find('}', open) + 1 - open);
}

size_t RtfCountOf(const std::string& S, const std::string& Part) {
    size_t n = 0;
    for (size_t p = S.find(Part); p != std::string::npos; p = S.find(Part, p + 1)) ++n;
    return n;
}

}  // namespace

// A restart is a list of its own (LibreOffice passes over the start of an override): a copy of
// the list whose level starts at the marker's number, with a plain override; the markers after it
// refer to that override too.
TEST_F(RTFWrite, RestartedNumberingGetsAListOfItsOwn) {
    Item(1, 0, u"one");
    Item(1, 0, u"two");
    Item(1, 0, u"again", true, 7);
    Item(1, 0, u"eight");
    const std::string rtf = Save();
    const size_t table = rtf.find("{\\*\\listtable"), overrides = rtf.find("{\\*\\listoverridetable");
    ASSERT_NE(overrides, std::string::npos) << rtf;
    const std::string lists = rtf.substr(table, overrides - table);
    size_t count = 0;
    for (size_t p = lists.find("{\\list\\listtemplateid"); p != std::string::npos; p = lists.find("{\\list\\", p + 1)) ++count;
    EXPECT_EQ(count, 3u) << lists;
    EXPECT_NE(lists.find("\\levelstartat7"), std::string::npos) << lists;
    // List 0 has override 1, list 1 overrides 2 and 3; the restarting marker and the one after
    // it use 3, an override of the third list without a start of its own.
    const size_t third = lists.rfind("\\listid");
    const std::string thirdId = lists.substr(third, lists.find('}', third) - third);
    EXPECT_NE(rtf.find("{\\listoverride" + thirdId + "\\listoverridecount0\\ls3}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\listoverridestartat"), std::string::npos) << rtf;
    EXPECT_EQ(RtfListRefBefore(rtf, "two"), "\\ls2\\ilvl0");
    EXPECT_EQ(RtfListRefBefore(rtf, "again"), "\\ls3\\ilvl0");
    EXPECT_EQ(RtfListRefBefore(rtf, "eight"), "\\ls3\\ilvl0");
    bool ok = false;
    RtfDump(rtf, &ok);
    EXPECT_TRUE(ok);
}

// A restart of an inner level followed by a marker of an outer level is a list of its own too;
// the outer marker goes back to the list's own override, which keeps the outer level's counting
// ("two" is the second item there), and the levels of the restart's list above the restarted one
// start at the numbers the document shows there.
TEST_F(RTFWrite, RestartOfAnInnerLevelReturnsToItsListAbove) {
    TRVListInfo* two = style->ListStyles()->Add();
    for (Integer k = 0; k < 2; ++k) {
        TRVListLevel* L = two->Levels()->Add();
        L->SetListType(rvlstDecimal);
        L->SetFormatString(k == 0 ? u"%0:s." : u"%0:s.%1:s");
    }
    Item(2, 0, u"one");
    Item(2, 0, u"next");
    Item(2, 1, u"inner");
    Item(2, 1, u"again", true, 1);
    Item(2, 1, u"more");
    Item(2, 0, u"three");
    const std::string rtf = Save();
    EXPECT_EQ(rtf.find("\\listoverridestartat"), std::string::npos) << rtf;
    // Lists 0 and 1 have overrides 1 and 2, list 2 overrides 3 and 4 (the restart's own list:
    // level 0 starts at 2, "next", level 1 at the restart's 1).
    const size_t own = rtf.find("{\\list\\", rtf.find("{\\list\\", rtf.find("{\\list\\", rtf.find("{\\list\\") + 1) + 1) + 1);
    ASSERT_NE(own, std::string::npos) << rtf;
    const std::string ownList = rtf.substr(own, rtf.find("\\listid", own) - own);
    EXPECT_NE(ownList.find("\\levelstartat2{"), std::string::npos) << ownList;
    EXPECT_NE(ownList.find("\\levelstartat1{\\leveltext\\'03\\'00.\\'01;}"), std::string::npos) << ownList;
    EXPECT_EQ(RtfListRefBefore(rtf, "inner"), "\\ls3\\ilvl1");
    EXPECT_EQ(RtfListRefBefore(rtf, "again"), "\\ls4\\ilvl1");
    EXPECT_EQ(RtfListRefBefore(rtf, "more"), "\\ls4\\ilvl1");
    EXPECT_EQ(RtfListRefBefore(rtf, "three"), "\\ls3\\ilvl0");
    bool ok = false;
    RtfDump(rtf, &ok);
    EXPECT_TRUE(ok);
}

// A level whose marker shows nothing (an empty pattern) is followed by nothing, in the list table
// ("\\levelfollow2") and in the paragraph's list text (no "\\tab"): readers put a tab after an
// empty number as after any other, which moved the text to the next tab stop.
TEST_F(RTFWrite, LevelsThatShowNothingHaveNothingAfterThem) {
    TRVListInfo* empty = style->ListStyles()->Add();
    for (TRVListType t : {rvlstDecimal, rvlstBullet}) {
        TRVListLevel* L = empty->Levels()->Add();
        L->SetListType(t);
        L->SetFormatString(u"");
    }
    Item(2, 0, u"heading");
    Item(2, 1, u"subheading");
    Item(1, 0, u"numbered");
    const std::string rtf = Save();
    const size_t third = rtf.find("{\\list\\", rtf.find("{\\list\\", rtf.find("{\\list\\") + 1) + 1);
    ASSERT_NE(third, std::string::npos) << rtf;
    const std::string list2 = rtf.substr(third, rtf.find("\\listid", third) - third);
    EXPECT_EQ(RtfCountOf(list2, "\\levelfollow2{\\leveltext\\'00;}"), 9u) << list2;
    // The other lists keep the tab.
    EXPECT_EQ(RtfCountOf(rtf, "\\levelfollow"), 9u) << rtf;
    EXPECT_EQ(RtfListTextBefore(rtf, "heading"), "{\\listtext\\pard\\plain\\fs16\\cf0 }");
    EXPECT_EQ(RtfListTextBefore(rtf, "subheading"), "{\\listtext\\pard\\plain\\fs16\\cf0 }");
    EXPECT_EQ(RtfListTextBefore(rtf, "numbered"), "{\\listtext\\pard\\plain\\fs16\\cf0 1.\\tab}");
}

TEST_F(RTFWrite, HyperlinksShareOneFieldPerTarget) {
    Para(u"a", tsLinkRtfWrite);
    doc->SetItemTag(0, u"http://x.org/a b");
    More(u"b", tsLinkRtfWrite, u"http://x.org/a b");
    More(u" plain ");
    More(u"c", tsLinkRtfWrite, u"page.html#Part 2");
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{ HYPERLINK \"http://x.org/a%20b\"}}{\\fldrslt \\plain"), std::string::npos)
        << rtf;
    // The bookmark of a link is a bookmark name, made as bookmarks are (not percent-encoded).
    EXPECT_EQ(rtf.find("HYPERLINK", rtf.find("HYPERLINK") + 1), rtf.find("HYPERLINK \"page.html\"  \\\\l \"Part_2\""))
        << rtf;
    // One field around "ab", closed before the plain text.
    EXPECT_NE(rtf.find("ab}}\\plain "), std::string::npos) << rtf;
}

TEST_F(RTFWrite, BookmarksFromNamedCheckpoints) {
    Para(u"x");
    doc->SetCheckpointInfo(0, TRVTag(), u"9 lives-here", false);
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("{\\*\\bkmkstart bmk9_lives_here}{\\*\\bkmkend bmk9_lives_here}"), std::string::npos) << rtf;
}

TEST_F(RTFWrite, DocumentParametersAndNotesNumbering) {
    doc->GetRootProperties()->RTFOptions = TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveDocParameters};
    style->SetNumberingTypeProperty(rvsntpFootnote, rvseqLowerRoman);
    style->SetNumberingTypeProperty(rvsntpEndnote, rvseqDecimal);
    Para(u"x");
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("\\notvatxbx\\ftnnrlc\\ftnrstpg\\aftnnar\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440"
                       "\\margb1440\r\n{\\fonttbl"),
        std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\sftnnrlc\\sftnrstpg\\saftnnar\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- selections

TEST_F(RTFWrite, SelectionOnlyWritesTheSelectedPart) {
    Para(u"hello world");
    Para(u"second", tsBoldRed);
    Para(u"third");
    doc->S = 0, doc->SO = 7, doc->E = 1, doc->EO = 4;
    const std::string rtf = Save(true);
    EXPECT_EQ(RtfDump(rtf), "P a0 li0 fi0 [world|Arial,20]\nP a0 li0 fi0 [sec|Times New Roman,24,b,#FF0000]\n") << rtf;
    // The selection does not reach the end: no final paragraph mark.
    EXPECT_EQ(rtf.substr(rtf.size() - 4), "sec}");
}

TEST_F(RTFWrite, SelectionEndingAtTheStartOfATextItemLeavesItOut) {
    Para(u"one");
    Para(u"two");
    doc->S = 0, doc->SO = 1, doc->E = 1, doc->EO = 1;
    const std::string rtf = Save(true);
    EXPECT_EQ(rtf.find("two"), std::string::npos);
    EXPECT_EQ(RtfDump(rtf), "P a0 li0 fi0 [one|Arial,20]\n");
}

TEST_F(RTFWrite, SelectionInsideAListParagraphKeepsTheMarker) {
    Item(0, 0, u"bullet text");
    doc->S = 1, doc->SO = 8, doc->E = 1, doc->EO = 12;
    const std::string rtf = Save(true);
    EXPECT_NE(rtf.find("\\ls1\\ilvl0"), std::string::npos) << rtf;
    EXPECT_EQ(RtfDump(rtf), "P a0 li360 fi-360 list0/0 [text|Arial,20]\n");
}

TEST_F(RTFWrite, EmptySelectionWritesNothing) {
    Para(u"abc");
    doc->S = 0, doc->SO = 2, doc->E = 0, doc->EO = 2;
    EXPECT_EQ(Save(true), "");
}

// ---------------------------------------------------------------- headers, footers, fragments

TEST_F(RTFWrite, HeaderAndFooterDocuments) {
    rvtest::TRVTestRootData header(style.get()), footer(style.get());
    header.AddNLW(u"Head", tsBoldRed, psCenterRtfWrite, TRVTag(), false);
    footer.AddNLW(u"Foot", tsNormalRtfWrite, psRight, TRVTag(), false);
    Para(u"body");
    const std::string rtf = Save(false, &header, &footer);
    EXPECT_NE(rtf.find("{\\header \r\n\\pard"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Head\\par}{\\footer "), std::string::npos) << rtf;
    EXPECT_EQ(RtfDump(rtf),
        " H1{P a2 li720 fi360 [Head|Times New Roman,24,b,#FF0000] }\n"
        " H2{P a1 li0 fi0 [Foot|Arial,20] }\n"
        "P a0 li0 fi0 [body|Arial,20]\n");
}

TEST_F(RTFWrite, FragmentsWriteNoHeader) {
    Para(u"note text", tsBoldRed);
    TRVMemoryStream m;
    TRVRTFSavingData sd;
    ASSERT_TRUE(doc->SaveRTFToStream(&m, false, 0, 0, nullptr, &sd, rvrtfdtNote, false, true));
    const std::string out(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    EXPECT_EQ(out.find("\\rtf1"), std::string::npos);
    // A hidden parent hides the text of a style that is not hidden itself.
    EXPECT_NE(out.find("\\b\\fs24\\v note text"), std::string::npos) << out;
    EXPECT_NE(out.find("\\itap0"), std::string::npos);
}

// ---------------------------------------------------------------- failures

namespace {

// A stream that refuses to be written after a number of bytes.
class RtfWriteTFailingStream : public rtl::TMemoryStream {
public:
    explicit RtfWriteTFailingStream(Int64 Limit) : FLimit(Limit) {}
    Integer Write(const void* Buffer, Integer Count) override {
        if (Size() + Count > FLimit) throw rtl::EWriteError(u"disk full");
        return rtl::TMemoryStream::Write(Buffer, Count);
    }

private:
    Int64 FLimit;
};

}  // namespace

TEST_F(RTFWrite, AWriteFailureAnswersFalse) {
    Para(u"some text");
    for (Int64 limit : {0, 10, 200}) {
        RtfWriteTFailingStream s(limit);
        TRVRTFSavingData sd;
        EXPECT_FALSE(doc->SaveRTFToStream(&s, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        EXPECT_EQ(sd.RTFTables, nullptr);
    }
}

TEST_F(RTFWrite, SaveRTFReplacesTheFileOnlyWhenComplete) {
    char tmpl[] = "/tmp/rtfwriteXXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    const String name = rtl::UTF8DecodeLenient(tmpl);
    Para(u"file text");
    ASSERT_TRUE(doc->SaveRTF(name, false, 0xFFFFFFFFu, nullptr));
    std::ifstream in(tmpl, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, Save());
    // A folder that does not exist: false.
    EXPECT_FALSE(doc->SaveRTF(u"/nonexistent-dir-rtf/x.rtf", false, 0xFFFFFFFFu, nullptr));
    std::remove(tmpl);
}

// ---------------------------------------------------------------- helpers

TEST(RTFHelpers, UnicodeTextFallbacksAndUC) {
    TRVRTFUnicodeTextOptions force;
    force.ForceFallback = true;
    TRVMemoryStream m;
    RVWriteRTFUnicodeText(&m, u"\u0416", 1252, force);
    EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())), "\\uc1\\u1046 ?\\uc0");
    // \uN holds the unit's number, never negative.
    EXPECT_EQ(RVEncodeRTFTextEx(u"\ufffd\U0001F600", 1252, false, false, false, false, false), "\\u65533 \\u55357 \\u56832 ");
    EXPECT_EQ(RVEncodeRTFTextEx(u"\u7fff\u8000\uffff", 1252, false, false, false, false, false),
        "\\u32767 \\u32768 \\u65535 ");
    EXPECT_EQ(RVEncodeRTFText(u"a\u2014b\u00a0", 1252, true), "a\\emdash b\\~");
    EXPECT_EQ(RVEncodeRTFTextEx(u"{\\}", 1252, true, false, false, true, false), "\\'7b\\'5c\\'7d");
    EXPECT_EQ(RVEncodeRTFTextEx(u"{\\}", 1252, true, false, true, false, false), "{\\}");
    EXPECT_EQ(RVEncodeRTFFieldText(u"a\\b\"c", 1252, true), "a\\\\\\\\b\\\\\"c");
    EXPECT_EQ(RVEncodeRTFText(u"\u00e9", 1252, true), "\\u233 \\'e9");
}

// The encoded form of a unit depends on the code page, on whether fallbacks are written and on
// quote escaping: texts of each kind in turn keep their own forms, and a fallback of two bytes
// is announced and the count restored.
TEST(RTFHelpers, UnicodeTextFormsOfEachKindOfText) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(RVEncodeRTFText(u"\u0416", 1251, true), "\\u1046 \\'c6");
        EXPECT_EQ(RVEncodeRTFText(u"\u0416", 1252, true), "\\u1046 ?");
        EXPECT_EQ(RVEncodeRTFTextEx(u"\u0416", 1251, false, false, false, false, false), "\\u1046 ");
        EXPECT_EQ(RVEncodeRTFText(u"x\u6587y\u0416", 932, true), "x\\uc2\\u25991 \\'95\\'b6y\\u1046 \\'84G\\uc1");
        EXPECT_EQ(RVEncodeRTFText(u"\u6587", 932, false), "\\uc2\\u25991 \\'95\\'b6\\uc0");
        EXPECT_EQ(RVEncodeRTFFieldText(u"\u00e9\"", 1252, true), "\\u233 \\'e9\\\\\"");
    }
}

// Long texts are encoded in pieces: every kind of unit at every position gives the same bytes.
TEST(RTFHelpers, UnicodeTextLongRunsOfMixedUnits) {
    const struct {
        char16_t Unit;
        const char* Form;
    } units[] = {{u'a', "a"}, {u'{', "\\{"}, {0x00E9, "\\u233 \\'e9"}, {0x2014, "\\emdash "}, {0x0416, "\\u1046 ?"},
        {u' ', " "}, {u'\t', "\\'09"}, {0x2002, "{\\enspace }"}};
    for (size_t period : {1u, 3u, 7u, 255u, 256u, 257u}) {
        TRVUnicodeString text;
        std::string expected;
        for (size_t k = 0; k < 1500; ++k) {
            const auto& u = units[(k / period) % (sizeof units / sizeof units[0])];
            text += u.Unit;
            expected += u.Form;
        }
        EXPECT_EQ(RVEncodeRTFText(text, 1252, true), expected) << period;
    }
}

// Text is looked at in blocks of sixteen units: a unit of every kind at every position of a
// block (and across the next block's start), alone, beside a second one, and sixteen units
// further, gives its form among plain text, and the "\uc" of a fallback of two bytes is
// restored once at the end. A unit whose form is not written here is compared with its form
// alone.
TEST(RTFHelpers, UnicodeTextEveryKindOfUnitAtEveryPositionOfABlock) {
    enum TEnc { encText, encHex, encField, encNoFallback };
    const struct {
        TEnc Enc;
        TRVCodePage CodePage;
        const char16_t* Unit;
        const char* Form;  // nullptr: as the unit alone
        const char* End;   // after the whole text
        const char* Again = nullptr;  // the form of the second unit when it differs
    } cases[] = {
        {encText, 1252, u"a", "a", ""},
        {encText, 1252, u" ", " ", ""},
        {encText, 1252, u"~", "~", ""},
        {encText, 1252, u"\\", "\\\\", ""},
        {encText, 1252, u"{", "\\{", ""},
        {encText, 1252, u"}", "\\}", ""},
        {encText, 1252, u"\"", "\"", ""},
        {encText, 1252, u"\x01", "\\'01", ""},
        {encText, 1252, u"\t", "\\'09", ""},
        {encText, 1252, u"\x1f", "\\'1f", ""},
        {encText, 1252, u"\x7f", "\x7f", ""},
        {encText, 1252, u"\u0080", nullptr, ""},
        {encText, 1252, u"\u00e9", "\\u233 \\'e9", ""},
        {encText, 1252, u"\u00a0", "\\~", ""},
        {encText, 1252, u"\u2014", "\\emdash ", ""},
        {encText, 1252, u"\u0416", "\\u1046 ?", ""},
        // Units whose low byte is plain ASCII or a special, and units past 0x7FFF.
        {encText, 1252, u"\u0141", nullptr, ""},
        {encText, 1252, u"\u015c", nullptr, ""},
        {encText, 1252, u"\u8000", nullptr, ""},
        {encText, 1252, u"\uff5b", nullptr, ""},
        {encText, 1252, u"\U0001F600", "\\u55357 ?\\u56832 ?", ""},
        // A lone surrogate is no character: U+FFFD.
        {encText, 1252, u"\xd800", "\\u65533 ?", ""},
        {encText, 1252, u"\xdfff", "\\u65533 ?", ""},
        {encText, 1251, u"\u0416", "\\u1046 \\'c6", ""},
        {encText, 932, u"\u6587", "\\uc2\\u25991 \\'95\\'b6", "\\uc1", "\\u25991 \\'95\\'b6"},
        // A fallback too long to keep as a form (a shift sequence on both sides).
        {encText, 50220, u"\u6587", "\\uc8\\u25991 \\'1b$BJ8\\'1b(B", "\\uc1", "\\u25991 \\'1b$BJ8\\'1b(B"},
        {encHex, 1252, u"{", "\\'7b", ""},
        {encHex, 1252, u"\\", "\\'5c", ""},
        {encField, 1252, u"\"", "\\\\\"", ""},
        {encField, 1252, u"\\", "\\\\\\\\", ""},
        {encNoFallback, 1252, u"\u0416", "\\u1046 ", ""},
        {encNoFallback, 1252, u"}", "\\}", ""},
    };
    const auto encode = [](TEnc Enc, const TRVUnicodeString& Text, TRVCodePage CodePage) {
        switch (Enc) {
        case encText: return RVEncodeRTFText(Text, CodePage, true);
        case encHex: return RVEncodeRTFTextEx(Text, CodePage, true, false, false, true, false);
        case encField: return RVEncodeRTFFieldText(Text, CodePage, true);
        case encNoFallback: return RVEncodeRTFTextEx(Text, CodePage, false, false, false, false, false);
        }
        return TRVAnsiString();
    };
    const std::string filler = "The quick brown fox jumps over 13 lazy dogs; 24 more, too!";
    for (const auto& c : cases) {
        const TRVUnicodeString unit = c.Unit;
        std::string form;
        if (c.Form) {
            form = c.Form;
            ASSERT_EQ(encode(c.Enc, unit, c.CodePage), form + c.End) << form;
        } else {
            form = encode(c.Enc, unit, c.CodePage);
        }
        for (size_t length : {1u, 15u, 16u, 17u, 31u, 33u, 40u}) {
            for (size_t pos = 0; pos < length; ++pos) {
                for (size_t second : {size_t(0), size_t(1), size_t(16)}) {
                    // The unit at pos (and at pos + second), plain text around it.
                    TRVUnicodeString text;
                    std::string expected;
                    for (size_t k = 0; k < length; ++k) {
                        if (k == pos || (second != 0 && k == pos + second)) {
                            text += unit;
                            expected += k != pos && c.Again ? c.Again : form;
                        } else {
                            text += static_cast<char16_t>(filler[k % filler.size()]);
                            expected += filler[k % filler.size()];
                        }
                    }
                    expected += c.End;
                    ASSERT_EQ(encode(c.Enc, text, c.CodePage), expected)
                        << "form " << form << ", length " << length << ", at " << pos << ", second " << second;
                }
            }
        }
    }
}

TEST(RTFHelpers, BookmarkNames) {
    EXPECT_EQ(RVMakeBookmarkName(u""), u"");
    EXPECT_EQ(RVMakeBookmarkName(u"two words"), u"two_words");
    EXPECT_EQ(RVMakeBookmarkName(u"1st"), u"bmk1st");
    EXPECT_EQ(RVMakeBookmarkName(u"_ok-1"), u"_ok_1");
    EXPECT_EQ(RVMakeBookmarkName(TRVUnicodeString(60, u'a')), TRVUnicodeString(43, u'a'));
    // Of the CJK block only its first and last code points are members.
    EXPECT_EQ(RVMakeBookmarkName(u"\u00e9t\u4e00\u4e01\u0661"), u"\u00e9t\u4e00_\u0661");
    EXPECT_EQ(RVMakeBookmarkName(u"\u0661x"), u"bmk\u0661x");
}

TEST(RTFHelpers, TablesFontsColoursAndStyleSheetMap) {
    TRVRTFTables t;
    t.AddColor(0xFFFF0000u);
    t.AddColor(0x80FF0000u);
    t.AddColor(0xFFFF0000u);
    EXPECT_EQ(t.ColorList->Count(), 2);
    EXPECT_EQ(t.GetColorIndex(0x80FF0000u), 1);
    EXPECT_EQ(t.GetColorIndex(0xFF00FF00u), -1);
    TFontInfo a, b;
    a.SetFontName(u"Arial");
    b.SetFontName(u"ARIAL");
    EXPECT_EQ(t.AddFontFromStyle(&a), 0);
    EXPECT_EQ(t.AddFontFromStyle(&b), 0);
    b.SetCharset(204);
    EXPECT_EQ(t.GetFontStyleIndex(&b), -1);
    EXPECT_EQ(t.AddFontFromStyle(&b), 1);
    EXPECT_EQ(t.FontTable->Find(u"arial", 204), 1);
    fmx::TFont wingdings(u"Wingdings", 10);
    EXPECT_EQ(t.AddFont(&wingdings), 2);
    EXPECT_EQ(t.FontTable->Items(2)->Charset, 2);
    EXPECT_EQ(t.AddFontFromStyleEx(&a, TRVFontInfoProperties{}, false), -1);
    EXPECT_EQ(t.AddFontFromStyleEx(&b, TRVFontInfoProperties{rvfiCharset}, false), t.FontTable->Find(u"Arial", 204));
    t.AddStyleSheetMap(-1);
    t.AddStyleSheetMap(0);
    t.AddStyleSheetMap(1);
    t.AddStyleSheetMap(1);
    EXPECT_EQ(t.GetStyleSheetIndex(0, true), 1);
    EXPECT_EQ(t.GetStyleSheetIndex(1, false), 2);
    EXPECT_EQ(t.GetStyleSheetIndex(1, true), 3);
    EXPECT_EQ(t.GetStyleSheetIndex(5, false), -1);
}

TEST(RTFHelpers, MarkerFont) {
    TRVRTFTables t;
    TRVMarkerFont f;
    f.SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsUnderline});
    f.SetFontSize(10.5f);
    f.SetColor(0xFF00FF00u);
    t.AddColor(0xFF000000u);
    t.AddColor(0xFF00FF00u);
    t.AddMarkerFont(&f);
    TRVMemoryStream m;
    RVWriteRTFMarkerFont(&m, &f, &t, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())), "\\f0\\b\\ul\\fs21\\cf1");
}

// ---------------------------------------------------------------- style templates

TEST_F(RTFWrite, TemplateStyleSheetAndReferences) {
    TRVStyleTemplateCollection* tc = style->StyleTemplates();
    TRVStyleTemplate* normal = tc->Add();
    normal->SetName(u"Normal");  // a paragraph template
    TRVStyleTemplate* heading = tc->Add();
    heading->SetName(u"heading 1");  // a paragraph-and-text template
    heading->SetParentId(normal->Id());
    TRVStyleTemplate* strong = tc->Add();
    strong->SetKind(rvstkText);
    strong->SetName(u"Strong");
    doc->GetRootProperties()->UseStyleTemplates = true;
    style->ParaStyles()->GetItem(psCenterRtfWrite)->SetStyleTemplateId(heading->Id());
    style->TextStyles()->GetItem(tsBoldRed)->SetStyleTemplateId(strong->Id());
    Para(u"x", tsBoldRed, psCenterRtfWrite);
    const std::string rtf = Save();
    // Style numbers: 0 Normal, 1 the default character style, 2 and 3 the heading and its linked
    // character style, 4 Strong.
    EXPECT_NE(rtf.find("{\\stylesheet{\\s0\\fi0"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" Normal;}{\\*\\cs1 \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}{\\s2"),
        std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\sbasedon0\\slink3"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" heading 1;}{\\*\\cs3 \\additive\\slink2\\sbasedon1"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" heading 1 Text;}{\\*\\cs4 \\additive"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" Strong;}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\pard\\s2"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\plain \\cs4\\f1"), std::string::npos) << rtf;
    bool ok = false;
    EXPECT_EQ(RtfDump(rtf, &ok), DocDump(doc.get()));
    EXPECT_TRUE(ok);
}

// ---------------------------------------------------------------- pictures

TEST(RTFHelpers, PictureFormsAndGoalSize) {
    TRVStyle style;
    std::unique_ptr<TRVRasterGraphicFM> bmp = RVGetGraphicHandler()->CreateBitmap(4, 2, true, 0xFF112233u);
    auto write = [&](TRVRTFOptions o, TRVStyleLength w = 0, TRVStyleLength h = 0) {
        TRVMemoryStream m;
        RVWriteRTFPicture(&m, &style, bmp.get(), w, h, o, nullptr, true, 7);
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    };
    // A bitmap goes as a device-independent bitmap (the file header left out), or as PNG when
    // asked for; the goal size comes first, the blip tag after it.
    const std::string dib = write(TRVRTFOptions{});
    EXPECT_EQ(dib.rfind("{\\pict\\picwgoal60\\pichgoal30\\bliptag7\\dibitmap0\\wbmwidthbytes16\\picw4\\pich2 ", 0), 0u)
        << dib.substr(0, 120);
    EXPECT_EQ(dib.back(), '}');
    const std::string png = write(TRVRTFOptions{rvrtfPNGInsteadOfBitmap});
    EXPECT_EQ(png.rfind("{\\pict\\picwgoal60\\pichgoal30\\bliptag7\\pngblip\\picw4\\pich2 89504E47", 0), 0u)
        << png.substr(0, 120);
    // Binary data: "{\bin<count> " and the bytes.
    const std::string bin = write(TRVRTFOptions{rvrtfPNGInsteadOfBitmap, rvrtfSavePicturesBinary});
    EXPECT_NE(bin.find("\\pich2 {\\bin"), std::string::npos);
    EXPECT_NE(bin.find("\x89PNG"), std::string::npos);
    // A goal of 40000 x 10000 twips is scaled to fit 31681.
    style.SetUnits(rvstuTwips);
    const std::string big = write(TRVRTFOptions{}, 40000, 10000);
    EXPECT_EQ(big.rfind("{\\pict\\picwgoal31681\\pichgoal7920\\bliptag7", 0), 0u) << big.substr(0, 60);
    // Nothing for no picture.
    TRVMemoryStream none;
    RVWriteRTFPicture(&none, &style, nullptr, 0, 0, TRVRTFOptions{}, nullptr, false, 0);
    EXPECT_EQ(none.Size(), 0);
}

// ---------------------------------------------------------------- hooks and groups

TEST_F(RTFWrite, ApplicationHooksAndSuperscriptGroups) {
    style->TextStyles()->GetItem(tsBigRtfWrite)->SetSubSuperScriptType(rvsssSuperScript);
    Para(u"a");
    More(u"2", tsBigRtfWrite);
    More(u"b");
    More(u"link", tsLinkRtfWrite, u"http://e.org/");
    More(u"c");
    TRVDataRootEvents* events = doc->GetRootEvents();
    events->OnSaveRTFExtra = [](TRVRTFSaveArea Area, rtl::TObject*, Integer Index1, Integer, bool InStyleSheet,
                                 TRVUnicodeString& Text) {
        if (Area == rv_rtfs_Doc) Text = u"\\doccode";
        if (Area == rv_rtfs_TextStyle && Index1 == tsNormalRtfWrite && !InStyleSheet) Text = u"\\textcode";
    };
    events->OnSaveItemToFile = [](const String&, TCustomRVData*, Integer ItemNo, TRVSaveFormat Format, bool,
                                   TRVUnicodeString& Text) {
        if (Format != rvsfRTF || ItemNo != 2) return false;
        Text = u"{\\b own}";
        return true;
    };
    events->OnWriteHyperlink = [](Integer, TCustomRVData*, Integer, TRVSaveFormat, TRVUnicodeString& Target,
                                   TRVUnicodeString& Extras) {
        Target = u"http://other.org/";
        Extras = u"\\o \"tip\"";
    };
    const std::string rtf = Save();
    EXPECT_NE(rtf.find("\\doccode\r\n"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs20\\textcode a"), std::string::npos) << rtf;
    // The extra code is asked for every run that starts the style, also when its words are
    // written from what the writer kept.
    EXPECT_NE(rtf.find("\\plain \\f0\\fs20\\textcode c"), std::string::npos) << rtf;
    // A superscript run keeps its formatting inside a group of its own.
    EXPECT_NE(rtf.find("a{\\plain \\f0\\super\\fs36\\cf"), std::string::npos) << rtf;
    // After the group the text style in force is the one before it: no "\plain" again. The
    // hook's text is written as it is.
    EXPECT_NE(rtf.find(" 2}{\\b own}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("HYPERLINK \"http://other.org/\" \\\\o \"tip\"}}{\\fldrslt "), std::string::npos) << rtf;
}

TEST_F(RTFWrite, ADocumentWithoutItemsIsStillAnRTFDocument) {
    const std::string rtf = Save();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(rtf.substr(rtf.size() - 5), "\\par}");
    bool ok = false;
    // It reads back as one empty paragraph.
    EXPECT_EQ(RtfDump(rtf, &ok), "P a0 li0 fi0\n");
    EXPECT_TRUE(ok);
    // Its selection is empty: nothing at all.
    EXPECT_EQ(Save(true), "");
}
