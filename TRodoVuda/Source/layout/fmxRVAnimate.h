// Picture animation. An animator (TRVAnimator) belongs to one animated picture item and draws
// the item's current frame; the root document keeps its animators in one TRVAnimatorList, which
// the viewer control's animation timer ticks (TimerEvent): each tick advances the animators
// whose interval ran out and draws their new frame at once when it is on screen. Which picture
// gets which animator class is decided by the global registry of animator infos
// (TRVAnimatorsManager, RVGetAnimatorsManager): the first registered info that accepts a picture
// gives its class. This program registers no info, so pictures get no animator unless a
// descendant program (or a test) registers one.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "document/fmxRVItemAnimator.h"
#include "fmx/Types.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

namespace fmx {
class TCanvas;
}
class TCustomRVFormattedData;
class TCustomRVItemInfo;
class TRVGraphicItemInfo;
class TRVFMXCanvas;
class TRVAnimator;
class TRVAnimatorList;

// ---------------------------------------------------------------- class references

// The class of an animator: its name and a maker of a new animator of that class for an item.
// Two animators are of the same class when their class references are equal.
struct TRVAnimatorClassInfo {
    String Name;
    TRVAnimator* (*Create)(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem);
};
using TRVAnimatorClass = const TRVAnimatorClassInfo*;

template <class T>
TRVAnimatorClass RVAnimatorClassOf() {
    static const TRVAnimatorClassInfo info{T::StaticClassName(),
        [](TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem) -> TRVAnimator* { return new T(ARVData, AItem); }};
    return &info;
}

// Declares the class name and the class reference of an animator class (which has a constructor
// taking the document and the item).
#define RV_ANIMATOR_CLASS(T)                                                 \
    static String StaticClassName() { return u"" #T; }                       \
    String ClassName() const override { return StaticClassName(); }          \
    TRVAnimatorClass AnimatorClass() const override { return RVAnimatorClassOf<T>(); }

// ---------------------------------------------------------------- TRVAnimator

// Plays the frames of one picture item. Abstract: a class says how many frames there are, how
// to reset, how to change frame (setting the next Interval) and how to draw the current frame.
// The item holds it as the item's animator (document/fmxRVItemAnimator.h).
class TRVAnimator : public TRVItemAnimator {
public:
    // Update(ARVData, AItem).
    TRVAnimator(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem);
    // Leaves its list (a list left empty becomes inactive) and the item's link to it.
    ~TRVAnimator() override;
    String ClassName() const override { return u"TRVAnimator"; }
    virtual TRVAnimatorClass AnimatorClass() const = 0;

    // ---- fields
    TRVAnimatorList* List = nullptr;  // the list it belongs to, nil when none
    Integer FrameIndex = 0;
    TCustomRVItemInfo* Item = nullptr;
    Integer Interval = 0;   // milliseconds until the next frame change
    bool Moved = false;     // the client rectangle changed at the last visibility check
    TCustomRVFormattedData* RVData = nullptr;

    // ---- virtual operations
    virtual Integer GetFrameCount() = 0;
    // FrameIndex + 1, back to 0 at the frame count.
    virtual Integer CalcNextFrameIndex();
    virtual void ResetBackground() {}
    // RVData := ARVData unless nil; Item := AItem.
    virtual void Update(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem);
    // Update with ARVData when it is a formatted document, else with nil (the document stays).
    void AssignItem(TCustomRVData* ARVData, TCustomRVItemInfo* AItem) final;
    virtual void Reset() = 0;
    // Moves to the next frame and sets the next Interval.
    virtual void ChangeFrame() = 0;
    void Draw(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, bool Animation, bool ForExport) override = 0;
    // The item's GetImageWidth and GetImageHeight for the document's style sheet at its
    // UnitsPixelsPerInch (0, 0 without a style sheet).
    void GetExportImageSize(Integer& Width, Integer& Height) override;
    void DrawForExport(fmx::TCanvas* Canvas) override = 0;

    // ---- on screen
    // Whether the item is on screen: its object rectangle in client coordinates of the root
    // control is stored (Moved tells whether it changed) and tested vertically only.
    bool IsVisible();
    // Draws the current frame at once on the control's canvas, where it shows now.
    void DrawFrame();
    const fmx::TRectF& RVRVDataRect() const { return FRVRVDataRect; }
    const fmx::TRectF& RVClientRect() const { return FRVClientRect; }

protected:
    fmx::TRectF FRVRVDataRect;
    fmx::TRectF FRVClientRect;
    fmx::TRectF FSRVClientRect;  // for a page-layout host (none in this program)
    float FZoomPercent = 100;

private:
    friend class TRVAnimatorList;
    size_t FListIndex = 0;  // where List holds it (a hint: checked before use)
};

// ---------------------------------------------------------------- TRVAnimatorList

// The animators of one root document. Does not own them (FreeAnimators frees them).
class TRVAnimatorList : public rtl::TObject {
public:
    // The most animators one list takes.
    static constexpr Integer MaxCount = 100000;

    TRVAnimatorList() = default;
    // Clear: the animators stay alive, without a list.
    ~TRVAnimatorList() override;
    String ClassName() const override { return u"TRVAnimatorList"; }

    bool Active = false;  // the control's timer runs for this list
    Integer LastMinInterval = INT_MAX;
    Integer MinInterval = INT_MAX;

    Integer Count() const { return static_cast<Integer>(FItems.size() - FHoles); }
    // The animators in the order they were added.
    TRVAnimator* Get(Integer Index);
    // When the list is full, Item is freed and becomes nil; otherwise Item is reset, MinInterval
    // takes its Interval when smaller, and it joins the list.
    void Add(TRVAnimator*& Item);
    // Takes Item out (the animator's destructor calls this); an emptied list becomes inactive.
    void Remove(TRVAnimator* Item);
    // Every animator leaves the list (not freed); the list becomes inactive.
    void Clear();
    // As Clear, freeing every animator.
    void FreeAnimators();
    void ResetBackground();
    // Resets every animator; MinInterval becomes the smallest Interval.
    void Reset();
    // One tick of the control's animation timer (whose interval is MinInterval): every animator
    // whose Interval runs out changes frame and is drawn at once when visible (its background is
    // reset otherwise); MinInterval becomes the smallest new Interval.
    void TimerEvent();

private:
    // Removes the holes left by Remove, keeping the order.
    void Pack();
    // Removed animators leave a hole, so that freeing many animators one by one (a document
    // being cleared) stays linear; holes are packed away when they are the majority.
    std::vector<TRVAnimator*> FItems;
    size_t FHoles = 0;
    Integer FIterating = 0;  // inside TimerEvent, ResetBackground or Reset: no packing
};

// ---------------------------------------------------------------- animator infos

// Decides which picture items an animator class plays.
class TRVAnimatorInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVAnimatorInfo"; }
    virtual bool IsAnimatable(TRVGraphicItemInfo* Item, TCustomRVFormattedData* RVData) = 0;
    virtual TRVAnimatorClass GetAnimatorClass() = 0;
};

// The registered animator infos (not owned: whoever registers an info unregisters and frees it).
class TRVAnimatorsManager : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVAnimatorsManager"; }
    void RegisterAnimatorInfo(TRVAnimatorInfo* Info);
    // Removed when present.
    void UnregisterAnimatorInfo(TRVAnimatorInfo* Info);
    Integer Count() const { return static_cast<Integer>(FInfos.size()); }
    // For a picture item the first info that accepts it decides: an animator of another class
    // is freed; one of its class is updated and reset; otherwise a new one of its class is made
    // and handed to the document (InsertAnimator, which may free it and leave nil). For any
    // other item, or when no info accepts it, the animator is freed and Animator is nil.
    void UpdateAnimatorForItem(TCustomRVItemInfo* Item, TCustomRVFormattedData* RVData, TRVAnimator*& Animator);

private:
    std::vector<TRVAnimatorInfo*> FInfos;
};

// The global manager, made on first use.
TRVAnimatorsManager* RVGetAnimatorsManager();
// Finalization: frees the global manager if it was made.
void RVFreeAnimatorsManager();
// Frees Animator (when any) and leaves nil (the item's animator: document/fmxRVItemAnimator.h).
void RVFreeAnimator(TRVAnimator*& Animator);
