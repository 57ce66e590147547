// Pages as their authors saw them: files written by LibreOffice and pandoc (sources in
// tests/data/docx/real/source_pages.fodt, source_pandoc_pages.md and source_wide_tables.html) read through the RTF and DOCX
// readers, then laid out. Right-to-left paragraphs sit at the right, right-to-left tables are
// mirrored (source tests/data/docx/real/source_rtl_table.fodt), a chapter's page break
// before is kept, cells keep the padding their program gave them, tables stay within the page,
// hyphens and character spacing come through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fmx/Bitmap.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"
#include "document/fmxRVSavingData.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "tables/fmxRVTable.h"

namespace {

using rvtest::TRVTestRootData;

std::string ReadPagesFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The text width of the fixtures' A4 page with 2 cm margins (9638 twips) in pixels at 96 dpi.
constexpr TRVCoord PagesTextWidth = 643;

class WordPages : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
    }
    bool LoadPages(const std::string& Name) {
        rtl::TBytesStream s(ReadPagesFixture(Name));
        return Name.ends_with(".rtf") ? Doc->LoadRTFFromStream(&s) : Doc->LoadDocXFromStream(&s);
    }
    // The first item whose text begins with Start (-1: none).
    Integer FindPagesItem(TCustomRVData* Data, const TRVUnicodeString& Start) {
        for (Integer i = 0; i < Data->ItemCount(); ++i)
            if (Data->GetItem(i)->StyleNo >= 0 && Data->GetItemTextW(i).starts_with(Start)) return i;
        return -1;
    }
    TRVTableItemInfo* FindPagesTable(Integer Nth) {
        for (Integer i = 0; i < Doc->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(i)); t && Nth-- == 0) return t;
        return nullptr;
    }
    // The document read, laid out for the page's text width: saved as RVF and loaded into a
    // formatted document with the same style sheet.
    void LayOut(TRVCoord TextWidth = PagesTextWidth) {
        rtl::TBytesStream saved;
        ASSERT_TRUE(Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        Laid = std::make_unique<rvtest::TRVTestFormattedData>(false);
        Laid->SetRVStyle(Style.get());
        Laid->LeftMargin = Laid->TopMargin = Laid->RightMargin = Laid->BottomMargin = 0;
        Laid->AreaWidth = Laid->Width = TextWidth;
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        ASSERT_TRUE(Laid->LoadRVFFromStream(&in, color, nullptr, nullptr));
        TRVGraphicInterface* gi = Style->GraphicInterface();
        Canvas = gi->InitDrawing(Screen.Canvas(), false);
        rvtest::TRVTestFormatOptions o;
        o.Canvas = Canvas.get();
        rvtest::FormatTestDocument(*Laid, TextWidth, o);
    }
    void TearDown() override {
        if (Canvas) Style->GraphicInterface()->DoneDrawing(Canvas, false);
        Laid.reset();
    }
    // The horizontal extent of the draw items of the paragraph that starts at item ItemNo, as
    // "<left>..<right>" rounded to pixels.
    std::string ParagraphExtent(Integer ItemNo) {
        Integer last = ItemNo;
        while (last + 1 < Laid->ItemCount() && !Laid->IsParaStart(last + 1)) ++last;
        TRVCoord left = 1e9, right = -1e9;
        for (Integer d = 0; d < Laid->DrawItems->Count(); ++d) {
            TRVDrawLineInfo* di = Laid->DrawItems->Get(d);
            if (di->ItemNo < ItemNo || di->ItemNo > last) continue;
            left = std::min(left, di->Left);
            right = std::max(right, di->Left + di->Width);
        }
        return std::to_string(int(std::lround(left))) + ".." + std::to_string(int(std::lround(right)));
    }

    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVTestRootData> Doc;
    std::unique_ptr<TRVRTFReaderProperties> Props;
    std::unique_ptr<rvtest::TRVTestFormattedData> Laid;
    fmx::TBitmap Screen{100, 100};
    std::unique_ptr<TRVFMXCanvas> Canvas;
};

// LibreOffice's right-to-left paragraphs (RTF \rtlpar with \qr; DOCX w:bidi with w:jc "start",
// which names the leading edge) are right to left and end at the right edge of the page's text
// area; the English paragraph stays at the left.
TEST_P(WordPages, RightToLeftParagraphsSitAtTheRight) {
    ASSERT_TRUE(LoadPages(GetParam()));
    const Integer english = FindPagesItem(Doc.get(), u"Opening");
    const Integer arabic = FindPagesItem(Doc.get(), u"\u0647\u0630\u0647");
    const Integer hebrew = FindPagesItem(Doc.get(), u"\u05D6\u05D5\u05D4\u05D9");
    ASSERT_GE(english, 0);
    ASSERT_GE(arabic, 0);
    ASSERT_GE(hebrew, 0);
    EXPECT_EQ(Doc->GetParaBiDiMode(Doc->GetItem(arabic)->ParaNo), rvbdRightToLeft);
    EXPECT_EQ(Doc->GetParaBiDiMode(Doc->GetItem(hebrew)->ParaNo), rvbdRightToLeft);
    EXPECT_EQ(Doc->GetParaBiDiMode(Doc->GetItem(english)->ParaNo), rvbdUnspecified);
    EXPECT_EQ(Style->ParaStyles()->Items(Doc->GetItem(arabic)->ParaNo)->Alignment(), rvaRight);
    LayOut();
    EXPECT_TRUE(ParagraphExtent(english).starts_with("0..")) << ParagraphExtent(english);
    for (Integer item : {arabic, hebrew}) {
        const std::string extent = ParagraphExtent(item);
        EXPECT_TRUE(extent.ends_with(".." + std::to_string(int(PagesTextWidth)))) << extent;
        EXPECT_FALSE(extent.starts_with("0..")) << extent;
    }
    // The tables stay within the page.
    for (Integer d = 0; d < Laid->DrawItems->Count(); ++d) {
        TRVDrawLineInfo* di = Laid->DrawItems->Get(d);
        EXPECT_LE(di->Left + di->Width, PagesTextWidth + 0.5) << d;
    }
}

// LibreOffice's chapter break (RTF \pagebb; DOCX a page break in the heading's first run) starts
// the heading on a new page; no other item breaks the page.
TEST_P(WordPages, AChapterBreakIsKept) {
    ASSERT_TRUE(LoadPages(GetParam()));
    const Integer chapter = FindPagesItem(Doc.get(), u"Second chapter");
    ASSERT_GE(chapter, 0);
    for (Integer i = 0; i < Doc->ItemCount(); ++i) EXPECT_EQ(Doc->GetItem(i)->PageBreakBefore(), i == chapter) << i;
}

// Hyphens that may not break and may break (U+2011, U+00AD) stay in the words, and the run with
// character spacing (0.1 cm: 57 twips) keeps it in its text style.
TEST_P(WordPages, HyphensAndCharacterSpacingComeThrough) {
    ASSERT_TRUE(LoadPages(GetParam()));
    const Integer phone = FindPagesItem(Doc.get(), u"Phone");
    ASSERT_GE(phone, 0);
    EXPECT_TRUE(Doc->GetItemTextW(phone) == u"Phone 555\u20111234 and hy\u00ADphen\u00ADation.");
    const Integer wide = FindPagesItem(Doc.get(), u"wide");
    ASSERT_GE(wide, 0);
    EXPECT_EQ(Style->TextStyles()->Items(Doc->GetItem(wide)->StyleNo)->CharSpacing(), Style->TwipsToUnits(57));
    const Integer normal = FindPagesItem(Doc.get(), u"Some");
    ASSERT_GE(normal, 0);
    EXPECT_EQ(Style->TextStyles()->Items(Doc->GetItem(normal)->StyleNo)->CharSpacing(), 0);
}

// LibreOffice's cells have 0.1 cm (57 twips) of padding on every side (RTF \clpad* over a row
// padding of 0; DOCX w:tblCellMar).
TEST_P(WordPages, CellPaddingIsKept) {
    ASSERT_TRUE(LoadPages(GetParam()));
    TRVTableItemInfo* t = FindPagesTable(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CellHPadding(), Style->TwipsToUnits(57));
    EXPECT_EQ(t->CellVPadding(), Style->TwipsToUnits(57));
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, WordPages,
    ::testing::Values("rtf/import/libreoffice_pages.rtf", "docx/real/libreoffice_pages.docx"),
    [](const ::testing::TestParamInfo<const char*>& I) {
        return std::string(I.param).ends_with(".rtf") ? std::string("RTF") : std::string("DocX");
    });

class PandocPages : public WordPages {};

// pandoc's RTF tables give no padding, only half the gap between cells (\trgaph120): the cells'
// texts are kept apart by it. Its DOCX right-to-left paragraph (w:bidi without w:jc) sits at the
// right; its RTF one has no direction (pandoc writes no \rtlpar) and stays left to right.
TEST_P(PandocPages, TablesKeepTheGapAndRightToLeftSitsAtTheRight) {
    ASSERT_TRUE(LoadPages(GetParam()));
    const bool rtf = std::string(GetParam()).ends_with(".rtf");
    TRVTableItemInfo* t = FindPagesTable(0);
    ASSERT_NE(t, nullptr);
    if (rtf) {
        EXPECT_EQ(t->CellHPadding(), Style->TwipsToUnits(120));
    }
    const Integer arabic = FindPagesItem(Doc.get(), u"\u0647\u0630\u0647");
    ASSERT_GE(arabic, 0);
    EXPECT_EQ(Doc->GetParaBiDiMode(Doc->GetItem(arabic)->ParaNo), rtf ? rvbdUnspecified : rvbdRightToLeft);
    LayOut();
    const std::string extent = ParagraphExtent(arabic);
    EXPECT_EQ(extent.ends_with(".." + std::to_string(int(PagesTextWidth))), !rtf) << extent;
    EXPECT_EQ(extent.starts_with("0.."), rtf) << extent;
}

// Borders that name no width (w:bottom w:val="single" without w:sz): pandoc's table style rules
// the header row off with one, AbiWord draws every cell's sides with them. Such a border is drawn
// as a thin line, as the other word processors draw it, not left out.
TEST_F(WordPages, BordersWithoutAWidthAreDrawn) {
    const struct {
        const char* File;
        const char* Row0;  // the first row's cells: their top and bottom borders
    } cases[] = {
        {"docx/real/pandoc_pages.docx", "row 0: -b -b"},
        {"docx/real/abiword_lists.docx", "row 0: tb tb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        SetUp();
        ASSERT_TRUE(LoadPages(c.File));
        TRVTableItemInfo* t = FindPagesTable(0);
        ASSERT_NE(t, nullptr);
        std::string row0 = "row 0:";
        for (Integer col = 0; col < t->ColCount(); ++col) {
            TRVTableCellData* cell = t->Cells(0, col);
            if (!cell) continue;
            TRVBooleanRect* b = cell->VisibleBorders();
            row0 += std::string(" ") + (b->Top() ? "t" : "-") + (b->Bottom() ? "b" : "-");
        }
        EXPECT_EQ(row0, c.Row0);
        EXPECT_GT(t->CellBorderWidth(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pandoc, PandocPages,
    ::testing::Values("rtf/import/pandoc_pages.rtf", "docx/real/pandoc_pages.docx"),
    [](const ::testing::TestParamInfo<const char*>& I) {
        return std::string(I.param).ends_with(".rtf") ? std::string("RTF") : std::string("DocX");
    });

// The page each file asks for, in twips (width, height, left, right, top, bottom margins): pandoc's
// DOCX has an empty w:sectPr, which leaves the format's default page of one-inch margins (the
// letter size is pandoc's own default); LibreOffice's files give their A4 page with 2 cm margins.
TEST_F(WordPages, ThePageTheFileAsksFor) {
    const struct {
        const char* File;
        const char* Page;
    } cases[] = {
        {"docx/real/pandoc_pages.docx", "12240 15840 1440 1440 1440 1440"},
        {"docx/real/libreoffice_pages.docx", "11906 16838 1134 1134 1134 1134"},
        {"rtf/import/libreoffice_pages.rtf", "11906 16838 1134 1134 1134 1134"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Props->SetReadDocParameters(true);
        ASSERT_TRUE(LoadPages(c.File)) << c.File;
        TRVDocParameters* p = Doc->GetDocParameters(false);
        ASSERT_NE(p, nullptr) << c.File;
        const double twips = 1440.0 / double(p->UnitsPerInch(p->Units));
        std::string page;
        for (TRVLength v : {p->PageWidth, p->PageHeight, p->LeftMargin, p->RightMargin, p->TopMargin, p->BottomMargin})
            page += (page.empty() ? "" : " ") + std::to_string(std::lround(double(v) * twips));
        EXPECT_EQ(page, c.Page) << c.File;
    }
}

// AbiWord writes the header's paragraph without a closing \par: the body's first paragraph (a
// heading) is a paragraph of its own all the same, with its own spacing (\sb226\sa170) and
// keep-with-next, not a continuation of the header's paragraph in the body's default style. (The
// style keeps whole pixels: 226 and 170 twips come back as 225 and 165.)
TEST_F(WordPages, TheBodyAfterAHeaderBeginsAParagraph) {
    TRVTestRootData header(Style.get());
    Props->SetHeader(&header, rvhftNormal);
    const bool loaded = LoadPages("rtf/import/abiword_header_heading.rtf");
    Props->SetHeader(nullptr, rvhftNormal);
    ASSERT_TRUE(loaded);
    auto paragraphs = [&](TCustomRVData* Data) {
        std::string out;
        for (Integer i = 0; i < Data->ItemCount(); ++i) {
            if (!Data->IsParaStart(i) || Data->GetItem(i)->StyleNo < 0) continue;
            TParaInfo* p = Style->ParaStyles()->Items(Data->GetItem(i)->ParaNo);
            out += rtl::UTF8Encode(Data->GetItemTextW(i)) + " | before " +
                   std::to_string(std::lround(Style->GetAsTwips(p->SpaceBefore()))) + " after " +
                   std::to_string(std::lround(Style->GetAsTwips(p->SpaceAfter()))) +
                   (p->Options().Contains(rvpaoKeepWithNext) ? " keep with next" : "") + "\n";
        }
        return out;
    };
    EXPECT_EQ(paragraphs(&header), "Running head | before 0 after 0\n");
    EXPECT_EQ(paragraphs(Doc.get()),
              "First heading | before 225 after 165 keep with next\n"
              "Body text under the heading. | before 0 after 0\n");
}

class WideTablePages : public WordPages {};

class WordPagesRTF : public WordPages {
protected:
    bool LoadRTFText(const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return Doc->LoadRTFFromStream(&s);
    }
};

// LibreOffice's tables sized as shares of the page (from HTML tables of 100 % and 50 %): in RTF
// their cells' edges are on a scale of 65534 twips, far wider than the page; in DOCX their widths
// are "pct" with cells in twips that add up to more than the page. Both stay within the page's
// text width (10205 twips: 680 pixels), their columns in the grid's proportions (30 % and 70 %).
TEST_P(WideTablePages, TablesStayWithinThePage) {
    ASSERT_TRUE(LoadPages(GetParam()));
    const bool rtf = std::string(GetParam()).ends_with(".rtf");
    TRVTableItemInfo* whole = FindPagesTable(0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->BestWidth(), -100);
    std::string shares;
    for (Integer c = 0; c < whole->ColCount(); ++c)
        if (TRVTableCellData* cell = whole->Cells(0, c)) shares += std::to_string(cell->BestWidth()) + " ";
    EXPECT_EQ(shares, "-30 -70 ");
    if (rtf) {
        // RTF rows that follow each other make one table: the second table's row joins the first.
        EXPECT_EQ(FindPagesTable(1), nullptr);
        EXPECT_EQ(whole->RowCount(), 3);
    } else {
        TRVTableItemInfo* half = FindPagesTable(1);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->BestWidth(), -50);
    }
    LayOut(680);
    for (Integer d = 0; d < Laid->DrawItems->Count(); ++d) {
        TRVDrawLineInfo* di = Laid->DrawItems->Get(d);
        EXPECT_LE(di->Left + di->Width, 680.5) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, WideTablePages,
    ::testing::Values("rtf/import/libreoffice_wide_tables.rtf", "docx/real/libreoffice_wide_tables.docx"),
    [](const ::testing::TestParamInfo<const char*>& I) {
        return std::string(I.param).ends_with(".rtf") ? std::string("RTF") : std::string("DocX");
    });

// Character spacing in quarter points (\expnd, written alone by older programs) and in twips
// (\expndtw, which wins when both are given); a run left right to left (\rtlch last) gives its
// text style that direction though the document has none; \ltrch leaves it unspecified.
TEST_F(WordPagesRTF, QuarterPointSpacingAndRightToLeftRuns) {
    ASSERT_TRUE(LoadRTFText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\expnd4 a}{\\expnd4\\expndtw30 b}{\\rtlch c}"
                            "{\\rtlch\\ltrch d}\\par}"));
    auto styleOf = [&](const char16_t* Text) {
        const Integer item = FindPagesItem(Doc.get(), Text);
        EXPECT_GE(item, 0) << rtl::UTF8Encode(Text);
        return Style->TextStyles()->Items(Doc->GetItem(std::max<Integer>(item, 0))->StyleNo);
    };
    EXPECT_EQ(styleOf(u"a")->CharSpacing(), Style->TwipsToUnits(20));
    EXPECT_EQ(styleOf(u"b")->CharSpacing(), Style->TwipsToUnits(30));
    EXPECT_EQ(styleOf(u"c")->BiDiMode(), rvbdRightToLeft);
    EXPECT_EQ(styleOf(u"d")->BiDiMode(), rvbdUnspecified);
}

// Small capitals reach the readers' character records (RTF \scaps, DOCX w:smallCaps) for the run
// "Small Caps" only.
TEST(WordPagesReaders, SmallCapitalsAreRead) {
    for (const char* name : {"rtf/import/libreoffice_pages.rtf", "docx/real/libreoffice_pages.docx"}) {
        std::unique_ptr<TCustomRVMSWordReader> reader;
        if (std::string(name).ends_with(".rtf")) reader = std::make_unique<TRVRTFReader>();
        else reader = std::make_unique<TRVDocXReader>();
        std::string seen;
        reader->OnNewUnicodeText = [&](TCustomRVMSWordReader* R, const String& Text, TRVRTFPosition) {
            if (R->CurCharProps()->StyleEx().Contains(rtf_fs_SmallCaps)) seen += "[" + rtl::UTF8Encode(Text) + "]";
        };
        rtl::TBytesStream s(ReadPagesFixture(name));
        bool ok = false;
        if (auto* rtf = dynamic_cast<TRVRTFReader*>(reader.get())) {
            rtf->OnNewText = [&](TCustomRVMSWordReader* R, const TRVAnsiString& Text, TRVRTFPosition) {
                if (R->CurCharProps()->StyleEx().Contains(rtf_fs_SmallCaps))
                    seen += "[" + std::string(Text.begin(), Text.end()) + "]";
            };
            ok = rtf->ReadFromStream(&s);
        } else {
            ok = static_cast<TRVDocXReader*>(reader.get())->ReadFromStream(&s);
        }
        ASSERT_TRUE(ok) << name;
        EXPECT_EQ(seen, "[Small Caps]") << name;
    }
}

}  // namespace

// ---------------------------------------------------------------- right-to-left tables

// LibreOffice's right-to-left table (RTF \rtlrow with \trqr; DOCX w:bidiVisual with w:jc "end"):
// three columns of 1706, 2267 and 2830 twips, "First Second Third" over a Hebrew cell spanning
// columns 0 and 1 and one in column 2; LibreOffice's own PDF reads "Third Second First" from the
// left, the table at the right edge of the text area.
class RtlTablePages : public WordPages {
protected:
    // The text of the cell's items.
    static std::string CellText(TRVTableCellData* Cell) {
        std::string s;
        for (Integer i = 0; i < Cell->ItemCount(); ++i)
            if (Cell->GetItem(i)->StyleNo >= 0) s += rtl::UTF8Encode(Cell->GetItemTextW(i));
        return s;
    }
    // "rtl|ltr, the alignment, rows x cols: each row's cells as text(span)".
    std::string DumpRtlTable(TCustomRVData* Data, TRVTableItemInfo* T) {
        std::string s = Data->GetParaBiDiMode(T->ParaNo) == rvbdRightToLeft ? "rtl" : "ltr";
        const TParaInfo* p = Style->ParaStyles()->Items(T->ParaNo);
        s += p->Alignment() == rvaRight ? " right" : p->Alignment() == rvaCenter ? " center" : " left";
        s += " " + std::to_string(T->RowCount()) + "x" + std::to_string(T->ColCount());
        for (Integer r = 0; r < T->RowCount(); ++r) {
            s += " |";
            for (Integer c = 0; c < T->ColCount(); ++c)
                if (TRVTableCellData* cell = T->Cells(r, c))
                    s += " " + CellText(cell) + (cell->ColSpan() > 1 ? "(" + std::to_string(cell->ColSpan()) + ")" : "");
        }
        return s;
    }
    static constexpr const char* ExpectedRtlDump =
        "rtl right 2x3 | First Second Third | \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd(2) \u05e1\u05e4\u05e8";
    // The document read again from what the writer of Format made of it.
    void ReadBack(bool AsRtf) {
        TRVMemoryStream m;
        if (AsRtf) {
            TRVRTFSavingData sd;
            ASSERT_TRUE(Doc->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        } else {
            TCustomRVData* none[6] = {};
            ASSERT_TRUE(RVSaveDocXPackage(Doc.get(), &m, false, 0xFFFFFFFFu, nullptr, none));
        }
        Written.assign(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
        Doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
        rtl::TBytesStream s(Written);
        ASSERT_TRUE(AsRtf ? Doc->LoadRTFFromStream(&s) : Doc->LoadDocXFromStream(&s));
    }
    std::string Written;
};

// The reader makes the table's paragraph right to left (the table's alignment kept).
TEST_P(RtlTablePages, TheReaderMakesARightToLeftTable) {
    ASSERT_TRUE(LoadPages(GetParam()));
    TRVTableItemInfo* t = FindPagesTable(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(DumpRtlTable(Doc.get(), t), ExpectedRtlDump);
    EXPECT_EQ(Style->ParaStyles()->Items(t->ParaNo)->BiDiMode(), rvbdRightToLeft);
}

// Laid out on the page (through RVF, which keeps the direction in the paragraph style): column 0
// stands at the right, the merged cell over columns 0 and 1, the table at the right edge; the
// cells' texts read "Third Second First" from the left, as in LibreOffice's PDF.
TEST_P(RtlTablePages, TheTableIsLaidOutMirrored) {
    ASSERT_TRUE(LoadPages(GetParam()));
    LayOut();
    TRVTableItemInfo* t = nullptr;
    Integer itemNo = -1;
    for (Integer i = 0; i < Laid->ItemCount() && !t; ++i)
        if ((t = dynamic_cast<TRVTableItemInfo*>(Laid->GetItem(i)))) itemNo = i;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsRightToLeft());
    TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    // The cells' shown edges in pixels: the columns of 1706, 2267 and 2830 twips from the right.
    std::string cells;
    for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
            if (TRVTableCellData* cell = t->Cells(r, c))
                cells += std::to_string(r) + "," + std::to_string(c) + ": " +
                         std::to_string(int(std::lround(cell->Left()))) + ".." +
                         std::to_string(int(std::lround(cell->Left() + cell->Width()))) + "\n";
    const int w = int(std::lround(f->FWidth));
    EXPECT_NEAR(w, 6803 / 15.0, 2) << cells;
    TRVTableCellData* c0 = t->Cells(0, 0);
    EXPECT_NEAR(c0->Left() + c0->Width(), f->FWidth - f->ColStarts[0], 0.01) << cells;
    EXPECT_NEAR(c0->Width(), 1706 / 15.0, 2) << cells;
    EXPECT_NEAR(t->Cells(0, 2)->Left(), f->ColStarts[0], 0.01) << cells;
    EXPECT_NEAR(t->Cells(1, 0)->Left(), t->Cells(0, 1)->Left(), 0.34) << cells;  // pixel refitting
    EXPECT_FLOAT_EQ(t->Cells(1, 0)->Left() + t->Cells(1, 0)->Width(), c0->Left() + c0->Width()) << cells;
    std::vector<std::pair<TRVCoord, std::string>> row;
    for (Integer c = 0; c < 3; ++c) row.emplace_back(t->Cells(0, c)->Left(), CellText(t->Cells(0, c)));
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row[0].second + " " + row[1].second + " " + row[2].second, "Third Second First");
    // The table at the right edge of the text area.
    const TRVDrawLineInfo* di = Laid->DrawItems->Get(t->DrawItemNo);
    ASSERT_EQ(di->ItemNo, itemNo);
    EXPECT_NEAR(di->Left + di->Width, PagesTextWidth, 1.01);
    // The mouse over the cell shown at the right is in column 0.
    Integer r = -1, c = -1;
    EXPECT_TRUE(t->GetCellAt(c0->Left() + c0->Width() - 4, c0->Top() + 4, r, c, false));
    EXPECT_EQ(r * 10 + c, 0);
    EXPECT_TRUE(t->GetCellAt(t->Cells(0, 2)->Left() + 4, c0->Top() + 4, r, c, false));
    EXPECT_EQ(r * 10 + c, 2);
}

// Our own RTF (\taprtl and \rtlrow) and DOCX (w:bidiVisual, inside the compressed package) read
// back as the same table.
TEST_P(RtlTablePages, RoundTripsKeepTheDirection) {
    for (const bool asRtf : {true, false}) {
        SCOPED_TRACE(asRtf ? "RTF" : "DOCX");
        SetUp();
        ASSERT_TRUE(LoadPages(GetParam()));
        ReadBack(asRtf);
        if (asRtf) EXPECT_NE(Written.find("\\taprtl\\rtlrow"), std::string::npos);
        TRVTableItemInfo* t = FindPagesTable(0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(DumpRtlTable(Doc.get(), t), ExpectedRtlDump);
    }
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, RtlTablePages,
    ::testing::Values("rtf/import/libreoffice_rtl_table.rtf", "docx/real/libreoffice_rtl_table.docx"),
    [](const ::testing::TestParamInfo<const char*>& I) {
        return std::string(I.param).ends_with(".rtf") ? std::string("RTF") : std::string("DocX");
    });
