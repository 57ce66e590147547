// Sidenotes and text boxes on printed pages: sizes and positions from the box properties and
// the page geometry (600 dpi, A4, margins 30 mm left and 10 mm right), header boxes placed by
// their page kind, and footnotes stacked above the bottom margin.
#include "PageLayoutUtil.h"

namespace pagelayouttest {
namespace {

// No padding: no border line and no offsets, so the content rectangle is the box.
void NoPadding(TRVSidenoteItemInfo* Box) {
    Box->BoxProperties()->Border()->SetStyle(rvbNone);
    Box->BoxProperties()->Border()->BorderOffsets()->SetAll(0);
    Box->BoxProperties()->Background()->BorderOffsets()->SetAll(0);
}

std::string Round2(TRVCoord V) { return RVTestNum(static_cast<TRVCoord>(std::round(V * 100) / 100)); }

// "left,top-right,bottom top=…" of a placed box (device pixels).
std::string Placed(const TRVSidenotePtblRVData* D) {
    return Round2(D->FullRect.Left) + "," + Round2(D->FullRect.Top) + "-" + Round2(D->FullRect.Right) + "," +
           Round2(D->FullRect.Bottom) + " top=" + Round2(D->Top);
}

struct TBoxCase {
    const char* Name;
    Integer Page;  // the page of the anchor
    void (*Setup)(TRVBoxProperties*, TRVBoxPosition*);
    const char* Expected;
};

class PageBoxesTest : public PageLayoutTest {
protected:
    void SetUp() override {
        PageLayoutTest::SetUp();
        SetMargins(30, 20, 10, 20);  // 708.66 and 236.22 px wide; the text area 472.44 px down
    }
    // The placed document of Box on page PageNo (null when it was not placed there).
    TRVSidenotePtblRVData* Find(Integer PageNo, TRVSidenoteItemInfo* Box) {
        TRVSidenoteList* list = M()->GetSidenoteList(PageNo);
        for (Integer k = 0; list && k < list->Count(); ++k)
            if (list->GetItems(k)->Sidenote == Box) return list->GetItems(k);
        return nullptr;
    }
};

TEST_F(PageBoxesTest, PlacementTable) {
    // Relative widths are whole pixels (Round); the boxes of page 1 come first.
    const TBoxCase cases[] = {
        {"half the page wide, centred on the page: equal room both sides", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidthType(rvbwtRelPage);
                b->SetWidth(50000);
                p->SetHorizontalAnchor(rvhanPage);
                p->SetHorizontalPositionKind(rvfpkAlignment);
                p->SetHorizontalAlignment(rvfphalCenter);
                p->SetVerticalAnchor(rvvanPage);
            },
            "1240,0-3720,16 top=0"},
        {"inner margin on an odd page: the left margin", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidthType(rvbwtRelInnerMargin);
                b->SetWidth(100000);
                p->SetHorizontalAnchor(rvhanInnerMargin);
                p->SetVerticalAnchor(rvvanPage);
            },
            "0,0-709,16 top=0"},
        {"outer margin on an odd page: the right margin", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidthType(rvbwtRelOuterMargin);
                b->SetWidth(100000);
                p->SetHorizontalAnchor(rvhanOuterMargin);
                p->SetVerticalAnchor(rvvanPage);
            },
            "4723.78,0-4959.78,16 top=0"},
        {"right-aligned in the text area, bottom of the bottom margin", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);  // 100 device px
                p->SetHorizontalAnchor(rvhanMainTextArea);
                p->SetHorizontalPositionKind(rvfpkAlignment);
                p->SetHorizontalAlignment(rvfphalRight);
                p->SetVerticalAnchor(rvvanBottomMargin);
                p->SetVerticalPositionKind(rvfpkAlignment);
                p->SetVerticalAlignment(rvfpvalBottom);
            },
            "4623.78,7000-4723.78,7016 top=7000"},
        {"half way across the text area", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);
                p->SetHorizontalAnchor(rvhanMainTextArea);
                p->SetHorizontalPositionKind(rvfpkPercentPosition);
                p->SetHorizontalOffset(50000);
                p->SetVerticalAnchor(rvvanMainTextArea);
                p->SetVerticalOffset(16);
            },
            "2716.22,572.44-2816.22,588.44 top=572.44"},
        {"automatic height, bottom alignment: the text starts at the top", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);
                b->SetVAlign(tlBottom);
                p->SetHorizontalAnchor(rvhanPage);
                p->SetVerticalAnchor(rvvanPage);
            },
            "0,0-100,16 top=0"},
        {"fixed height taller than the text, bottom alignment", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);
                b->SetHeightType(rvbhtAbsolute);
                b->SetHeight(16);  // 100 px for 16 px of text
                b->SetVAlign(tlBottom);
                p->SetHorizontalAnchor(rvhanPage);
                p->SetVerticalAnchor(rvvanPage);
            },
            "0,0-100,100 top=84"},
        {"text taller than the fixed height starts at the top", 1,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);
                b->SetHeightType(rvbhtAbsolute);
                b->SetHeight(1);  // 6.25 px
                b->SetVAlign(tlBottom);
                p->SetHorizontalAnchor(rvhanPage);
                p->SetVerticalAnchor(rvvanPage);
            },
            "0,0-100,6.25 top=0"},
        {"inner margin on an even page: the right margin", 2,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidthType(rvbwtRelInnerMargin);
                b->SetWidth(100000);
                p->SetHorizontalAnchor(rvhanInnerMargin);
                p->SetVerticalAnchor(rvvanPage);
            },
            "4723.78,0-4959.78,16 top=0"},
        {"at its character and line, on the second page", 2,
            [](TRVBoxProperties* b, TRVBoxPosition* p) {
                b->SetWidth(16);
                p->SetHorizontalAnchor(rvhanCharacter);
                p->SetVerticalAnchor(rvvanLine);
            },
            // Its line is 21 px below the top of page 2's text (each box here takes a line).
            "708.66,493.44-808.66,509.44 top=493.44"},
    };
    // Page 1: "x" and the boxes anchored there; page 2 (a page break): "y" and its boxes.
    std::vector<TRVSidenoteItemInfo*> boxes;
    Src->AddText(u"x");
    bool secondPage = false;
    for (const TBoxCase& c : cases) {
        if (c.Page == 2 && !secondPage) {
            const Integer y = Src->AddText(u"y");
            Src->GetItem(y)->SetPageBreakBefore(true);
            secondPage = true;
        }
        auto* box = AddBox<TRVTextBoxItemInfo>(Src.get(), u"box");
        NoPadding(box);
        c.Setup(box->BoxProperties(), box->BoxPosition());
        boxes.push_back(box);
    }
    ASSERT_EQ(FormatAll(), 2);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].Name);
        TRVSidenotePtblRVData* d = Find(cases[k].Page, boxes[k]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Find(3 - cases[k].Page, boxes[k]), nullptr);
        EXPECT_EQ(Placed(d), cases[k].Expected);
    }
}

TEST_F(PageBoxesTest, HeaderBoxesArePlacedByPageKind) {
    // Facing pages, a title page and mirror margins: each header's box anchored in the inner
    // margin is placed with its page kind's geometry (normal: an odd page, text area from
    // 30 mm; even: the mirrored area from 10 mm, the inner margin on the right; title: page 1).
    M()->Print.FacingPages = true;
    M()->Print.TitlePage = true;
    M()->Print.MirrorMargins = true;
    struct TCase {
        std::unique_ptr<TRVHeaderFooterRVData>* Slot;
        const char* Expected;
    } cases[] = {
        {&M()->Header, "0,237.5-709,253.5 top=237.5"},
        {&M()->EvenPagesHeader, "4251.34,237.5-4960.34,253.5 top=237.5"},
        {&M()->FirstPageHeader, "0,237.5-709,253.5 top=237.5"},
    };
    for (TCase& c : cases) {
        TRVHeaderFooterRVData* hf = MakeHF(*c.Slot, 1);
        auto* box = AddBox<TRVTextBoxItemInfo>(hf->GetSourceRVDataForPrinting(), u"box");
        NoPadding(box);
        box->BoxProperties()->SetWidthType(rvbwtRelInnerMargin);
        box->BoxProperties()->SetWidth(100000);
        box->BoxPosition()->SetHorizontalAnchor(rvhanInnerMargin);
        box->BoxPosition()->SetVerticalAnchor(rvvanTopMargin);
        box->BoxPosition()->SetVerticalOffset(38);  // 237.5 px down
    }
    Prepare();
    Prepare();  // formatting again places each box once
    for (TCase& c : cases) {
        TRVHeaderFooterRVData* hf = c.Slot->get();
        ASSERT_NE(hf->Sidenotes, nullptr);
        ASSERT_EQ(hf->Sidenotes->Count(), 1);
        EXPECT_EQ(Placed(hf->Sidenotes->GetItems(0)), c.Expected);
        // A header's boxes answer for its one page only.
        EXPECT_EQ(hf->GetSidenoteList(1), hf->Sidenotes.get());
        EXPECT_EQ(hf->GetSidenoteList(2), nullptr);
    }
}

TEST_F(PageBoxesTest, FootnotesStackAboveTheBottomMargin) {
    // Two references on page 1: the notes (one line each, 16 px) stack upwards from the top of
    // the bottom margin (7016 - 472.44), the last lowest, numbered on the page.
    Src->AddText(u"a");
    AddFootnote(u"first");
    Src->AddText(u"b");
    AddFootnote(u"second");
    ASSERT_EQ(FormatAll(), 1);
    TRVFootnoteRefList* notes = M()->Pages->Items(0)->FootnoteRVDataList.get();
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->Count(), 2);
    std::string s;
    for (Integer k = 0; k < 2; ++k)
        s += std::to_string(notes->Get(k)->IndexOnPage) + ": " + Round2(notes->Get(k)->Left) + "," +
             Round2(notes->Get(k)->Top) + " h=" + Round2(notes->Get(k)->DocumentHeight) + "\n";
    EXPECT_EQ(s, "1: 708.66,6511.56 h=16\n2: 708.66,6527.56 h=16\n");
}

}  // namespace
}  // namespace pagelayouttest
