// The viewer control's picture animation: its animation mode, the timer that ticks the root
// document's animator list, and the root document's side of the list.
#include <algorithm>

#include "fmx/Timer.h"
#include "layout/fmxRVAnimate.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace {

// The timer's interval for a list's MinInterval. An animator may ask for 0 or less, which would
// stop the timer for good (it runs only with an interval above 0): the next tick comes after 1 ms.
Cardinal TimerIntervalOf(const TRVAnimatorList* List) { return static_cast<Cardinal>(std::max(List->MinInterval, 1)); }

}  // namespace

// ---------------------------------------------------------------- the control

void TCustomRodoVuda::SetAnimationMode(TRVAnimationMode Value) {
    if (Value == FAnimationMode) return;
    FAnimationMode = Value;
    if (!RVData) return;
    if (Value == rvaniDisabled) {
        StopAnimation();
        RVData->FreeAnimatorList();
        return;
    }
    TRodoVudaRVData* data = RVData.get();
    for (Integer i = 0; i < data->ItemCount(); ++i) data->GetItem(i)->UpdateAnimator(data);
}

void TCustomRodoVuda::StartAnimation() {
    if (!RVData) return;
    RVData->SetPlayingAnimation(true);
    TRVAnimatorList* list = RVData->AnimatorList();
    if (!list || list->Count() == 0 || list->Active) return;
    list->Active = true;
    list->LastMinInterval = list->MinInterval;
    if (!FAnimationTimer) {
        FAnimationTimer = std::make_unique<fmx::TTimer>();
        FAnimationTimer->SetOnTimer([this](rtl::TObject*) { AnimationTimerTick(); });
    }
    FAnimationTimer->SetInterval(TimerIntervalOf(list));
    FAnimationTimer->SetEnabled(true);
}

void TCustomRodoVuda::StopAnimation() {
    if (!RVData) return;
    RVData->SetPlayingAnimation(false);
    TRVAnimatorList* list = RVData->AnimatorList();
    if (list && list->Active) {
        list->Active = false;
        FAnimationTimer.reset();
    }
}

void TCustomRodoVuda::ResetAnimation() {
    if (!RVData) return;
    if (TRVAnimatorList* list = RVData->AnimatorList()) list->Reset();
}

void TCustomRodoVuda::AnimationTimerTick() {
    TRVAnimatorList* list = RVData ? RVData->AnimatorList() : nullptr;
    if (!list || list->Count() == 0) {
        FAnimationTimer.reset();
        return;
    }
    list->TimerEvent();
    // Drawing a frame may have stopped the animation (and freed this timer).
    if (FAnimationTimer && list->LastMinInterval != list->MinInterval) {
        FAnimationTimer->SetInterval(TimerIntervalOf(list));
        list->LastMinInterval = list->MinInterval;
    }
}

// ---------------------------------------------------------------- the root document

void TRodoVudaRVData::InsertAnimator(TRVAnimator*& Animator) {
    if (!IsRoot()) {
        TRVControlData::InsertAnimator(Animator);
        return;
    }
    if (!Animator) return;
    if (!FAnimatorList) FAnimatorList = std::make_unique<TRVAnimatorList>();
    FAnimatorList->Add(Animator);
    if (Animator && FPlayingAnimation) FRodoVuda->StartAnimation();
}

void TRodoVudaRVData::ResetAniBackground() {
    if (!IsRoot()) {
        TRVControlData::ResetAniBackground();
        return;
    }
    if (FAnimatorList) FAnimatorList->ResetBackground();
}

void TRodoVudaRVData::FreeAnimatorList() {
    if (!FAnimatorList) return;
    FAnimatorList->FreeAnimators();
    FAnimatorList.reset();
}
