// The root events of a viewer control's document: the hooks of TRVDataRootEvents raised with
// the control behind them (its style sheet for converted extra code, its flag for pictures that
// could not be imported) and the application's hyperlink drawing.
#pragma once

#include "document/fmxCRVData.h"
#include "layout/fmxRodoVuda.h"

// Draws a hyperlink item of RVData in R.
using TRVDataDrawHyperlinkEvent = std::function<void(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& R)>;

class TRVDataRootEventsEx : public TRVDataRootEvents {
public:
    explicit TRVDataRootEventsEx(TCustomRodoVuda* AOwner) : TRVDataRootEvents(AOwner), FControl(AOwner) {}
    String ClassName() const override { return u"TRVDataRootEventsEx"; }
    TCustomRodoVuda* Control() const { return FControl; }

    TRVDataDrawHyperlinkEvent OnDrawHyperlink;
    void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& R) override {
        if (OnDrawHyperlink) OnDrawHyperlink(RVData, ItemNo, R);
    }

protected:
    bool* CurPictureInvalidFlag() override { return FControl ? &FControl->CurPictureInvalid : nullptr; }
    // The control's style sheet, else RVData's.
    TRVStyle* GetHookStyle(TCustomRVData* RVData) override {
        if (FControl && FControl->Style()) return FControl->Style();
        return TRVDataRootEvents::GetHookStyle(RVData);
    }

private:
    TCustomRodoVuda* FControl;
};
