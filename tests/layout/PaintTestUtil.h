// The fixture of the painting tests: a hand-laid test document (characters 10 wide, lines 10
// high) over the recording graphic interface, painted on a dummy canvas handle; the log of
// drawing calls is what the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/fmxRVItemRects.h"
#include "layout/fmxCRVFData.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace painttest {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

// A test document whose control focus and enablement are set by the test.
class TPaintDoc : public TRVTestFormattedData {
public:
    bool Focused = true, Enabled = true;
    bool IsParentControlFocused() override { return Focused; }
    bool IsParentControlEnabled() override { return Enabled; }
    TRVBackgroundProperties* Back = nullptr;  // not owned
    TRVBackgroundProperties* GetBackground() override { return Back; }
    TRVColor DocColor = rvclNone;
    TRVColor GetColor() override { return DocColor; }
    // Repaint requests, one line each.
    std::vector<std::string> Invalidated;
    void InvalidateRect(const fmx::TRectF& R, bool FromLiveSpelling) override {
        Invalidated.push_back(RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," + RVTestNum(R.Right) + "," +
                              RVTestNum(R.Bottom) + (FromLiveSpelling ? " spelling" : ""));
    }
    TRVCoord VOffs = 0;
    TRVCoord GetVOffs() override { return VOffs; }
    TRVDataRootEvents* Events = nullptr;  // not owned; the document's own when null
    TRVDataRootEvents* GetRootEvents() override { return Events ? Events : TRVTestFormattedData::GetRootEvents(); }
};

// The recording interface; with LogFonts each TextOut line also names the canvas font.
class TPaintGI : public TRVTestGraphicInterface {
public:
    bool LogFonts = false;
    void TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, const Char* Str,
        Integer Length, bool ForMetafile, rtl::TObject* TextDrawInfo) override {
        TRVTestGraphicInterface::TextOut(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, TextDrawInfo);
        if (LogFonts) {
            fmx::TFont* f = GetFont(RVCanvas);
            Log.back() += " [" + rtl::ToUTF8(f->Family()) + " " + RVTestNum(f->Size()) + "]";
        }
    }
};

// A picture-like item 20 x 10 that logs how it is painted.
class TLogItem : public TRVRectItemInfo {
public:
    explicit TLogItem(TCustomRVData* D) : TRVRectItemInfo(D) {
        StyleNo = rvsPicture;
        Spacing = 0;
    }
    RV_ITEM_CLASS(TLogItem)
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas*, Integer State, TRVDrawLineInfo*, TCustomRVData*, bool,
        bool) override {
        if (Log) Log->push_back("Item " + RVTestNum(X) + "," + RVTestNum(Y) + " state=" + std::to_string(State));
    }
    float GetWidth(TRVStyle*, TRVCoord, float) override { return 20; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return 10; }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        if (P == rvbpPlaceholder) return Placeholder;
        return TRVRectItemInfo::GetBoolValue(P);
    }
    // Like a picture, it paints itself also in print simulation.
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        if (P == rvbpPrintToBMP) return false;
        return TRVRectItemInfo::GetBoolValueEx(P, S);
    }
    std::vector<std::string>* Log = nullptr;
    bool Placeholder = false;
};

inline std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TPaintGI>(); }

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        Doc = std::make_unique<TPaintDoc>();
        GI = dynamic_cast<TPaintGI*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
    }
    TRVStyle* Sheet() { return Doc->GetRVStyle(); }
    TRVFMXCanvas* Cv() { return TRVTestGraphicInterface::FakeCanvas(0); }
    // Paints every draw item as the screen does (clip given or all zero) and answers the log.
    std::string Paint(fmx::TRectF Clip = {}, bool PrintMode = false) {
        GI->ClearLog();
        Doc->PaintTo(Cv(), Clip, false, false, false, PrintMode, !PrintMode, 0, 0, 0, Doc->DrawItems->Count() - 1,
            nullptr, nullptr, false, false);
        return GI->LogText();
    }
    // The lines of the log that start with Prefix.
    std::string Only(const std::string& Log, const std::string& Prefix) {
        std::string out;
        size_t p = 0;
        while (p < Log.size()) {
            size_t e = Log.find('\n', p);
            std::string line = Log.substr(p, e - p);
            if (line.rfind(Prefix, 0) == 0) out += line + "\n";
            p = e + 1;
        }
        return out;
    }
    std::unique_ptr<TPaintDoc> Doc;
    TPaintGI* GI = nullptr;
    // A loggging item on the same line as the item before it (or starting a paragraph).
    TLogItem* AddItem(bool SameLine = true) {
        auto* it = new TLogItem(Doc.get());
        it->Log = &GI->Log;
        if (SameLine) it->SetSameAsPrev(true);
        Doc->AddItemAsIs(u"", it);
        return it;
    }
    void Select(Integer SNo, Integer SOffs, Integer ENo, Integer EOffs) {
        Doc->FSelStartNo = SNo;
        Doc->FSelStartOffs = SOffs;
        Doc->FSelEndNo = ENo;
        Doc->FSelEndOffs = EOffs;
    }
};

}  // namespace painttest
