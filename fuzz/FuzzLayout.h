// A formatted root document for the layout fuzz targets: fixed area and margins, no events.
#pragma once

#include "layout/fmxCRVFData.h"

namespace fuzzlayout {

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

}  // namespace fuzzlayout
