// A viewer control for the tests of the root document and of building and formatting: a style
// sheet over the fixed-advance measuring interface (every character 10 wide, text 16 high), an
// image canvas to format on, and a root document that records every call of Format_ with its
// arguments ("f<depth> resized force tail nocache reformat" with 0/1 flags).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LineBreakTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace rootdatatest {

class TLoggingRVData : public TRodoVudaRVData {
public:
    using TRodoVudaRVData::TRodoVudaRVData;
    std::vector<std::string> Formats;
    bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation) override {
        auto b = [](bool v) { return std::string(v ? "1" : "0"); };
        Formats.push_back("f" + std::to_string(depth) + " " + b(OnlyResized) + b(ForceFormat) + b(OnlyTail) +
                          b(NoCaching) + b(Reformatting));
        return TRodoVudaRVData::Format_(OnlyResized, ForceFormat, NoScroll, depth, Canvas, ARVCanvas, OnlyTail,
            NoCaching, Reformatting, CallOnFormat, AbsRotation);
    }
    // The calls at depth 0 only (the driver's own nested pass left out).
    std::vector<std::string> TopFormats() const {
        std::vector<std::string> r;
        for (const auto& f : Formats)
            if (f.rfind("f0", 0) == 0) r.push_back(f);
        return r;
    }
    using TRodoVudaRVData::IsRoot;
    // An in-place editor set by the test (else the control's); style-deletion notices counted.
    rtl::TObject* Editor = nullptr;
    rtl::TObject* GetInplaceEditor() override { return Editor ? Editor : TRodoVudaRVData::GetInplaceEditor(); }
    int StyleDeletions = 0;
    void AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) override {
        ++StyleDeletions;
        TRodoVudaRVData::AfterDeleteStyles(Data);
    }
};

// A control whose root document logs formatting and whose repaints are counted.
class TTestViewer : public TCustomRodoVuda {
public:
    TTestViewer()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TLoggingRVData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TTestViewer"; }
    void Repaint() override {
        ++Repaints;
        TCustomRodoVuda::Repaint();
    }
    TLoggingRVData* Data() const { return static_cast<TLoggingRVData*>(RVData.get()); }
    float LastFormattedWidth() const { return FLastFormattedContentWidth; }
    int Repaints = 0;
};

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(), fmxRVItemGraphicInitialization(), true);
        (void)init;
        Style = lbtest::MakeFixedAdvanceStyle();
        V = std::make_unique<TTestViewer>();
        V->SetBounds(0, 0, 400, 300);
        V->SetStyle(Style.get());
        V->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        if (V) V->SetTempCanvas(nullptr);
        V.reset();
        Style.reset();
    }
    TLoggingRVData* D() const { return V->Data(); }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TTestViewer> V;
};

}  // namespace rootdatatest
