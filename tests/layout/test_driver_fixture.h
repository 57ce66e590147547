// The fixture of the formatting driver tests: a root test document over the fixed-advance
// measuring interface (every character 10 wide, text 16 high with ascent 12 and descent 4),
// formatted on a real (image) canvas by the driver itself. The document records what the
// driver asks of its owner: area resizes (an optional hook may show a scroll bar, which narrows
// the visible width), scrolling (the scroll offset follows), invalidated rectangles and every
// call of Format_ with its depth.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LineBreakTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"

namespace drivertest {

using lbtest::TBoxItem;
using rvtest::TRVTestStart;

class TDriverDoc : public rvtest::TRVTestFormattedData {
public:
    TRVCoord VOffs = 0;
    bool AutoHide = false;
    // Called with the size of every area resize (after it is logged).
    std::function<void(TRVCoord W, TRVCoord H)> OnAreaSize;
    std::vector<fmx::TRectF> Invalidated;
    std::vector<Integer> FormatDepths;

    TRVCoord GetVOffs() override { return VOffs; }
    void ScrollTo(TRVCoord Y, bool Redraw) override {
        TRVTestFormattedData::ScrollTo(Y, Redraw);
        VOffs = Y;
    }
    bool HasAutoHideScrollBars() override { return AutoHide; }
    void SetDocumentAreaSize(TRVCoord W, TRVCoord H, bool UpdateH, bool AllowEvents) override {
        TRVTestFormattedData::SetDocumentAreaSize(W, H, UpdateH, AllowEvents);
        if (OnAreaSize) OnAreaSize(W, H);
    }
    void InvalidateRect(const fmx::TRectF& R, bool FromLiveSpelling) override {
        (void)FromLiveSpelling;
        Invalidated.push_back(R);
        Log("invalidate " + RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," + RVTestNum(R.Right) + "," +
            RVTestNum(R.Bottom));
    }
    bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation) override {
        FormatDepths.push_back(depth);
        return TRVTestFormattedData::Format_(OnlyResized, ForceFormat, NoScroll, depth, Canvas, ARVCanvas, OnlyTail,
            NoCaching, Reformatting, CallOnFormat, AbsRotation);
    }
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { Doc = MakeDoc(); }

    // A fresh document: visible 400 x 300, margins 0, trimming on, the image canvas, paragraph
    // styles 0 (plain), 1 (left aligned, space before 3, after 6) and 2 (left aligned, lines 150 % high).
    std::unique_ptr<TDriverDoc> MakeDoc() {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(lbtest::MakeGI);
        auto d = std::make_unique<TDriverDoc>();
        d->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        d->LeftMargin = d->RightMargin = d->TopMargin = d->BottomMargin = 0;
        d->Width = 400;
        d->Height = 300;
        d->Canvas = Screen.Canvas();
        TRVFlags f = d->GetFlags();
        f.Include(rvflTrim);
        d->SetFlags(f);
        TRVStyle* s = d->GetRVStyle();
        while (s->ParaStyles()->Count() < 3) s->ParaStyles()->Add();
        s->ParaStyles()->Items(1)->SetSpaceBefore(3);
        s->ParaStyles()->Items(1)->SetSpaceAfter(6);
        s->ParaStyles()->Items(1)->SetAlignment(rvaLeft);
        s->ParaStyles()->Items(2)->SetAlignment(rvaLeft);
        s->ParaStyles()->Items(2)->SetLineSpacingType(rvlsPercent);
        s->ParaStyles()->Items(2)->SetLineSpacing(150);
        d->RootEvents.OnAfterFormatting = [p = d.get()](TCustomRVData*, Integer First, Integer Last) {
            p->Log("afterformatting " + std::to_string(First) + ".." + std::to_string(Last));
        };
        return d;
    }

    std::string Dump() { return rvtest::DumpDrawItems(Doc.get()); }
    std::vector<TRVDrawLineInfo*> DrawItemObjects(TDriverDoc& D) {
        std::vector<TRVDrawLineInfo*> v;
        for (Integer i = 0; i < D.DrawItems->Count(); ++i) v.push_back(D.DrawItems->Get(i));
        return v;
    }
    // A floating box W x H on the given side; Start as for text.
    TBoxItem* AddFloat(TDriverDoc& D, TRVVAlign Side, float W, float H, TRVTestStart Start = TRVTestStart::Same,
        Integer ParaNo = 0) {
        auto* box = new TBoxItem(&D);
        box->W = W;
        box->H = H;
        box->VAlign = Side;
        box->ParaNo = ParaNo;
        box->SetSameAsPrev(Start == TRVTestStart::Same);
        box->SetBR(Start == TRVTestStart::Line);
        D.AddItemAsIs(u"", box);
        return box;
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TDriverDoc> Doc;
};

}  // namespace drivertest
