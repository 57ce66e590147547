// What the layout fuzz targets share: a formatted root document with fixed area and margins and
// no events, a style sheet with a real canvas, a formatting pass over every item, the small
// document of the draw-item snapshot targets, the failure check and the seed writer.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <QImage>

#include "document/fmxRVLabelItem.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVFontCache.h"
#include "layout/fmxRVLayoutCheck.h"

namespace fuzzlayout {

// A broken expectation is a finding.
inline void Check(bool Condition) {
    if (!Condition) std::abort();
}

// Writes one seed file into the folder named by RV_FUZZ_WRITE_SEEDS (nothing when it is unset).
inline void WriteSeed(const char* Name, const std::string& Bytes) {
    if (const char* dir = std::getenv("RV_FUZZ_WRITE_SEEDS"))
        std::ofstream(std::string(dir) + "/" + Name, std::ios::binary) << Bytes;
}
inline bool WritingSeeds() { return std::getenv("RV_FUZZ_WRITE_SEEDS") != nullptr; }

class TDoc : public TCustomRVFormattedData {
public:
    explicit TDoc(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TDoc() override { Clear(); }
    TRVFlags GetFlags() const override { return Flags; }
    void SetFlags(TRVFlags Value) override { Flags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVOptions GetOptions() override { return {}; }
    TRVCoord GetAreaWidth() override { return 300; }
    TRVCoord GetAreaHeight() override { return 300; }
    Integer GetLeftMargin() override { return 0; }
    Integer GetRightMargin() override { return 0; }
    Integer GetTopMargin() override { return 0; }
    Integer GetBottomMargin() override { return 0; }
    Integer GetMinTextWidth() override { return 0; }
    Integer GetMaxTextWidth() override { return 0; }
    TRVCoord GetWidth() override { return 300; }
    TRVCoord GetHeight() override { return 300; }
    void SetDocumentAreaSize(TRVCoord, TRVCoord, bool, bool) override {}
    void AdjustVScrollUnits() override {}
    void ScrollTo(TRVCoord, bool) override {}
    void HScrollTo(TRVCoord) override {}
    TRVCoord GetVSmallStep() override { return 10; }
    bool IsAssignedRVMouseUp() override { return false; }
    bool IsAssignedRVMouseDown() override { return false; }
    bool IsAssignedJump() override { return false; }
    bool IsAssignedCheckpointVisible() override { return false; }
    void DoCheckpointVisible(TCheckpointData) override {}
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    void DoRVMouseUp(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoRVMouseDown(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoJump(Integer) override {}
    void DoRVMouseMove(Integer) override {}
    TCursor GetNormalCursor() override { return crDefault; }
    TRVFlags Flags{rvflRoot};
    TRVDataRootProperties Props;
    TRVDataRootEvents Events;

private:
    TRVStyle* FStyle;
};

// A style sheet and a canvas wrapper over a 1 x 1 image, made once for the process.
struct TCanvasSetup {
    TRVStyle Style;
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVFMXCanvas> RV;
    TCanvasSetup() {
        fmxRVStyleInitialization();
        RV = Style.GraphicInterface()->InitDrawing(&Canvas, true);
    }
    ~TCanvasSetup() { Style.GraphicInterface()->DoneDrawing(RV, true); }
};

inline TCanvasSetup& CanvasSetup() {
    static TCanvasSetup* s = new TCanvasSetup();  // lives as long as the process
    return *s;
}

// Lays out every item of Doc for Width on the setup's canvas: each item placed in turn, then the
// pending tab and the last line finished, and the layout checked (when the switch is on, as the
// replay driver and RVFuzzStartQt turn it). MaxLength limits the characters per line (0: none).
inline void FormatAll(TDoc& Doc, TCanvasSetup& Setup, TRVCoord Width, Integer MaxLength = 0) {
    TRVFontInfoCacheLowResource cache(&Doc, &Setup.Style, Setup.RV.get(), false, false);
    TRVScreenAndDevice sad;
    Doc.InitScreenAndDevice(Setup.RV.get(), sad);
    Doc.TextWidth = Doc.DocumentWidth = Width;
    TRVFormattingState st;
    st.FontCache = &cache;
    st.Canvas = Setup.RV.get();
    st.MaxLength = MaxLength;
    st.MinLineWidth = 1;
    st.DrawItemIndex = 0;
    for (Integer i = 0; i < Doc.ItemCount(); ++i) Doc.FormatItem(Doc.GetItemTextW(i), i, st, sad, Setup.RV.get());
    Doc.FinishPendingTab(st, sad);
    TRVCoord extra = 0;
    Doc.FinishLine(sad, true, Setup.RV.get(), st, extra);
    RVLayoutCheckAfterFormatting(Doc, TRVLayoutCheckArea{0, sad, st.MinLineWidth});
}

// The document of the snapshot targets (style sheet with two text styles and a paragraph
// style): "Hello world", a tab, "xyz" in style 1, a label "L1" and a second paragraph.
inline void AddSampleItems(TCustomRVData* Doc) {
    Doc->AddNL(u"Hello world", 0, 0);
    Doc->AddTab(0, -1);
    Doc->AddNL(u"xyz", 1, -1);
    auto* label = new TRVLabelItemInfo(Doc, 0, u"L1");
    label->SetSameAsPrev(true);
    Doc->AddItem(u"", label);
    Doc->AddNL(u"second paragraph", 0, 0);
}
inline void AddSampleStyles(TRVStyle& Style) {
    Style.TextStyles()->Add();
    Style.TextStyles()->Add();
    Style.ParaStyles()->Add();
}

}  // namespace fuzzlayout
