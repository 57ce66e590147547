// The fixture of the line-breaking tests: a test document over the fixed-advance graphic
// interface (every character 10 wide, text 16 high with ascent 12 and descent 4), margins 0,
// trimming on, and a picture-like box item of a fixed size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/fmxRVItemRects.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestLayoutDump.h"

namespace lbtest {

using rvtest::TRVTestFormatOptions;
using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

// A picture-like item of a fixed size; KeepWithPrior keeps it with the text before it.
class TBoxItem : public TRVRectItemInfo {
public:
    // No spacing around the box by default, so that its bottom sits on the baseline.
    explicit TBoxItem(TCustomRVData* D) : TRVRectItemInfo(D) {
        StyleNo = rvsPicture;
        Spacing = 0;
    }
    RV_ITEM_CLASS(TBoxItem)
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return H; }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpKeepWithPrior ? Keep : TRVRectItemInfo::GetBoolValue(P);
    }
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        return P == rvbpJump ? Jump : TRVRectItemInfo::GetBoolValueEx(P, S);
    }
    // Inner links are numbered from the document's counter; Links of them.
    void BuildJumps(Integer& StartJumpNo) override {
        FirstLink = StartJumpNo;
        StartJumpNo += Links;
    }
    void Unhiding(TCustomRVData*) override { ++Shown; }
    float W = 20, H = 20;
    bool Keep = false, Jump = false;
    Integer Links = 0, FirstLink = -1, Shown = 0;
};

inline std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A style sheet whose graphic interface is the fixed-advance measuring one (made while the
// factory hands out that class).
inline std::unique_ptr<TRVStyle> MakeFixedAdvanceStyle() {
    auto style = std::make_unique<TRVStyle>();
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
    style->GraphicInterface();
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    return style;
}

class LineBreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        Doc = std::make_unique<TRVTestFormattedData>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        SetTrim(true);  // as a control's documents have it
    }
    std::string Format(TRVCoord Width, const TRVTestFormatOptions& Options = {}) {
        rvtest::FormatTestDocument(*Doc, Width, Options);
        return rvtest::DumpDrawItems(Doc.get());
    }
    TRVStyle* Sheet() { return Doc->GetRVStyle(); }
    void SetTrim(bool On) {
        TRVFlags f = Doc->GetFlags();
        if (On) f.Include(rvflTrim); else f.Exclude(rvflTrim);
        Doc->SetFlags(f);
    }

    // A box on the same line as the item before it.
    TBoxItem* AddBox(float W = 20, float H = 20, bool Keep = false) {
        auto* box = new TBoxItem(Doc.get());
        box->W = W;
        box->H = H;
        box->Keep = Keep;
        box->SetSameAsPrev(true);
        Doc->AddItemAsIs(u"", box);
        return box;
    }
    Integer Same(const std::u16string& Text, Integer StyleNo = 0) {
        return Doc->AddText(Text, StyleNo, TRVTestStart::Same);
    }

    std::unique_ptr<TRVTestFormattedData> Doc;
    TRVTestGraphicInterface* GI = nullptr;
};

}  // namespace lbtest
