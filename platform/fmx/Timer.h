// The framework's timer: calls OnTimer on the UI thread every Interval milliseconds while it is
// enabled.
#pragma once

#include "rtl/Classes.h"

namespace fmx {

class TTimer : public rtl::TObject {
public:
    // Made, used and freed on the UI thread. A timer may free itself from its own OnTimer.
    TTimer() = default;
    ~TTimer() override;
    String ClassName() const override { return u"TTimer"; }

    // The timer runs while it is enabled, its interval is above 0 and OnTimer is set; changing
    // any of them starts the interval again. Enabled by default, 1000 ms.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    void SetOnTimer(rtl::TNotifyEvent Value);
    const rtl::TNotifyEvent& OnTimer() const { return FOnTimer; }

private:
    friend struct TTimerAccess;
    void UpdateTimer();
    void Fire();
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    rtl::TNotifyEvent FOnTimer;
    int FTimerId = 0;  // the running system timer, 0 for none
};

}  // namespace fmx
