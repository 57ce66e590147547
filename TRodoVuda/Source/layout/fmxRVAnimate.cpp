// Picture animation: animators, the root document's animator list and its timer tick, and the
// registry of animator infos.
#include "layout/fmxRVAnimate.h"

#include <algorithm>

#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"
#include "document/fmxDLines.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Threads.h"
#include "style/fmxRVStyle.h"

namespace {

// The document whose draw items show the animator's item (the in-place editor's document when
// one edits it), or nil.
TCustomRVFormattedData* ShownData(TCustomRVFormattedData* RVData) {
    // The dynamic_cast also turns a data object that is not a formatted document into nil, so
    // callers test one pointer for both cases.
    return RVData ? dynamic_cast<TCustomRVFormattedData*>(RVData->GetRVData()) : nullptr;
}

// The draw item of Item in Data, or nil when its number is outside Data's draw items.
TRVDrawLineInfo* DrawItemOf(TCustomRVFormattedData* Data, TCustomRVItemInfo* Item) {
    // DrawItemNo can be out of step with the list, for example before the document is formatted,
    // so it is checked against Count before it is used as an index.
    if (!Data || !Item || !Data->DrawItems) return nullptr;
    const Integer dno = Item->DrawItemNo;
    if (dno < 0 || dno >= Data->DrawItems->Count()) return nullptr;
    return Data->DrawItems->Get(dno);
}

// The control that shows the absolute root document of Data, or nil.
TCustomRodoVuda* RootControlOf(TCustomRVFormattedData* Data) {
    // The parent control belongs to the outermost document, so the search starts from the absolute
    // root even when Data is nested in another document.
    TCustomRVData* root = Data ? Data->GetAbsoluteRootData() : nullptr;
    return root ? dynamic_cast<TCustomRodoVuda*>(root->GetParentControl()) : nullptr;
}

// Interval - Elapsed, kept within Integer (an animator may set any Interval, and a tick of an
// empty timer has MaxInt as its elapsed time).
Integer SubtractInterval(Integer Interval, Integer Elapsed) {
    // The subtraction is done in 64 bits and then clamped. With Interval -5 and Elapsed 2147483647
    // the result is -2147483652, which is stored as INT_MIN instead of overflowing.
    const long long r = static_cast<long long>(Interval) - Elapsed;
    return static_cast<Integer>(std::clamp<long long>(r, INT_MIN, INT_MAX));
}

// Holds the one manager but does not make it. RVGetAnimatorsManager fills the pointer on demand,
// while RVFreeAnimatorsManager can reset it without creating a manager only to free it.
std::unique_ptr<TRVAnimatorsManager>& GlobalManager() {
    rtl::CheckMainThread("the animators");
    static std::unique_ptr<TRVAnimatorsManager> manager;
    return manager;
}

}  // namespace

// ---------------------------------------------------------------- TRVAnimator

TRVAnimator::TRVAnimator(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem) { Update(ARVData, AItem); }

// Both links are cut here because neither the list nor the item is told in any other way that the
// animator is gone. Item is set to nil before the call, so code reached from RemoveLinkToAnimator
// finds an animator without an item.
TRVAnimator::~TRVAnimator() {
    if (List) List->Remove(this);
    if (TCustomRVItemInfo* item = Item) {
        Item = nullptr;
        item->RemoveLinkToAnimator();
    }
}

// With 3 frames, index 2 gives 3, which wraps to 0. A frame count of 0 or 1 also gives 0.
Integer TRVAnimator::CalcNextFrameIndex() {
    Integer next = FrameIndex + 1;
    if (next >= GetFrameCount()) next = 0;
    return next;
}

void TRVAnimator::Update(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem) {
    if (ARVData) RVData = ARVData;
    Item = AItem;
}

void TRVAnimator::AssignItem(TCustomRVData* ARVData, TCustomRVItemInfo* AItem) {
    // A document that is not a formatted one becomes nil in the cast, and Update then keeps the
    // RVData it had while still taking the new item.
    Update(dynamic_cast<TCustomRVFormattedData*>(ARVData), AItem);
}

void TRVAnimator::GetExportImageSize(Integer& Width, Integer& Height) {
    Width = 0;
    Height = 0;
    TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
    if (!style || !Item) return;
    const float ppi = static_cast<float>(style->UnitsPixelsPerInch());
    Width = Item->GetImageWidth(style, ppi);
    Height = Item->GetImageHeight(style, ppi);
}

// Works in three steps: the object rectangle in the coordinates of its own document, then rotated
// to the absolute root, then moved to client coordinates by its two corners. When the draw item or
// the control is missing it returns early, and the stored rectangles and Moved keep their earlier
// values.
bool TRVAnimator::IsVisible() {
    TCustomRVFormattedData* data = ShownData(RVData);
    TRVDrawLineInfo* dli = DrawItemOf(data, Item);
    TCustomRodoVuda* control = RootControlOf(data);
    if (!dli || !control) return false;
    const TRVCoord left = dli->GetObjectLeft(), top = dli->GetObjectTop();
    FRVRVDataRect = fmx::TRectF{left, top, left + dli->GetObjectWidth(), top + dli->GetObjectHeight()};
    fmx::TRectF r = FRVRVDataRect;
    data->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    const fmx::TPointF topLeft = control->DocumentToClient(fmx::TPointF{r.Left, r.Top});
    const fmx::TPointF bottomRight = control->DocumentToClient(fmx::TPointF{r.Right, r.Bottom});
    const fmx::TRectF client{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    // Compared before FRVClientRect is overwritten, so Moved speaks of the change since the
    // previous completed check.
    Moved = !(client == FRVClientRect);
    FRVClientRect = client;
    // Only the vertical position counts: a picture scrolled out sideways still animates.
    return client.Bottom > 0 && client.Top < control->ClientHeight();
}

// Paints outside the normal paint pass, so it has to rebuild what that pass would supply: the
// drawing canvas, the document transform and the scrolled position. It returns without drawing
// when one of the needed objects is missing.
void TRVAnimator::DrawFrame() {
    TCustomRVFormattedData* data = ShownData(RVData);
    TRVDrawLineInfo* dli = DrawItemOf(data, Item);
    TCustomRodoVuda* control = RootControlOf(data);
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    fmx::TCanvas* canvas = control ? control->Canvas() : nullptr;
    if (!dli || !style || !canvas) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(canvas, false);
    if (!rv) return;
    TRVStoreDocTransform saved;
    // Undoes the setup on every way out, including an exception from Draw. It is declared after rv
    // and saved, so it is destroyed before them, and the transform is restored while the canvas
    // still exists, before DoneDrawing.
    struct TDone {
        TCustomRVFormattedData* Data;
        TRVGraphicInterface* GI;
        std::unique_ptr<TRVFMXCanvas>& RV;
        TRVStoreDocTransform& Saved;
        ~TDone() {
            Data->RestoreTransform(RV.get(), Saved);
            GI->DoneDrawing(RV, false);
        }
    } done{data, gi, rv, saved};
    data->ResetSubCoords();
    data->PrepareTransform(rv.get(), saved, 0, 0, rvtrbRecursive, -1);
    TRVCoord ox = 0, oy = 0;
    data->GetOrigin(ox, oy);
    TCustomRVFormattedData* root = dynamic_cast<TCustomRVFormattedData*>(data->GetAbsoluteRootData());
    const TRVCoord extraVOffs = root ? root->GetRVDataExtraVOffs() : 0;
    const float ppi = data->GetPixelsPerInch();
    const TRVCoord mlw = gi->MinLineWidth(rv.get());
    // The picture starts inside its border, so the border width is added after the scroll position
    // is taken off. With origin 0, object left 50, scroll 20 and a 2-pixel border, X is 32.
    const TRVCoord X = ox + dli->GetObjectLeft() - control->HScrollPos() +
                       style->GetAsPixels(Item->GetBorderWidth(), ppi, mlw);
    // The extra vertical offset of the root reduces the scroll that is subtracted: a scroll of 300
    // with an offset of 20 moves the picture up by 280.
    const TRVCoord Y = oy + data->GetTransformedDItemObjectTop(Item->DrawItemNo) -
                       (control->VScrollPos() - extraVOffs) + style->GetAsPixels(Item->GetBorderHeight(), ppi, mlw);
    Draw(X, Y, rv.get(), true, false);
}

// ---------------------------------------------------------------- TRVAnimatorList

TRVAnimatorList::~TRVAnimatorList() { Clear(); }

// Compacts in place. The write position n cannot pass the slot being read, so no animator is
// overwritten before it is moved, and each one gets its new FListIndex. It does nothing during an
// iteration, because the running loops hold slot indexes.
void TRVAnimatorList::Pack() {
    if (FHoles == 0 || FIterating > 0) return;
    size_t n = 0;
    for (TRVAnimator* a : FItems)
        if (a) {
            a->FListIndex = n;
            FItems[n++] = a;
        }
    FItems.resize(n);
    FHoles = 0;
}

// Index counts animators, not slots. With the slots A, hole, B, Get(1) answers B both after
// packing and in the counting loop below.
TRVAnimator* TRVAnimatorList::Get(Integer Index) {
    Pack();
    if (FHoles == 0) return Index >= 0 && static_cast<size_t>(Index) < FItems.size() ? FItems[Index] : nullptr;
    // Inside an iteration the holes stay: count the animators.
    for (TRVAnimator* a : FItems)
        if (a && Index-- == 0) return a;
    return nullptr;
}

void TRVAnimatorList::Add(TRVAnimator*& Item) {
    if (!Item) return;
    if (Count() >= MaxCount) {
        RVFreeAnimator(Item);
        return;
    }
    // Reset comes before Interval is read, so MinInterval takes the value that the animator starts
    // with.
    Item->Reset();
    MinInterval = std::min(MinInterval, Item->Interval);
    Item->FListIndex = FItems.size();
    FItems.push_back(Item);
    Item->List = this;
}

// FListIndex normally finds the slot at once, and the linear search runs only when that hint does
// not match. The slot is set to null and not erased, so the indexes of the other animators stay
// valid.
void TRVAnimatorList::Remove(TRVAnimator* Item) {
    if (!Item) return;
    size_t i = Item->FListIndex;
    if (i >= FItems.size() || FItems[i] != Item) {
        auto it = std::find(FItems.begin(), FItems.end(), Item);
        if (it == FItems.end()) return;
        i = static_cast<size_t>(it - FItems.begin());
    }
    FItems[i] = nullptr;
    ++FHoles;
    Item->List = nullptr;
    if (Count() == 0) {
        Active = false;
        if (FIterating == 0) {
            FItems.clear();
            FHoles = 0;
        }
    } else if (FHoles * 2 > FItems.size()) {
        // With 5 slots the second removal leaves 2 holes (4 > 5 fails) and the third packs (6 >
        // 5). Spacing the packing out this way keeps a long run of removals linear.
        Pack();
    }
}

void TRVAnimatorList::Clear() {
    std::vector<TRVAnimator*> items;
    items.swap(FItems);
    FHoles = 0;
    for (TRVAnimator* a : items)
        if (a) a->List = nullptr;
    Active = false;
}

// The pointers are copied first because Clear empties FItems. Clear must run before the deletes,
// so that the destructors see no list and do not change it while it is being freed.
void TRVAnimatorList::FreeAnimators() {
    const std::vector<TRVAnimator*> items = FItems;
    Clear();
    for (TRVAnimator* a : items) delete a;  // holes are null
}

void TRVAnimatorList::ResetBackground() {
    ++FIterating;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (TRVAnimator* a = FItems[i]) a->ResetBackground();
    --FIterating;
    Pack();
}

void TRVAnimatorList::Reset() {
    MinInterval = INT_MAX;
    ++FIterating;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (TRVAnimator* a = FItems[i]) {
            a->Reset();
            MinInterval = std::min(MinInterval, a->Interval);
        }
    --FIterating;
    Pack();
}

// The elapsed time is taken to be the MinInterval the timer was set to, not a measured time. With
// intervals 100 and 250 a tick subtracts 100: the first animator reaches 0 and changes frame, the
// second waits another 150.
void TRVAnimatorList::TimerEvent() {
    const Integer elapsed = MinInterval;
    MinInterval = INT_MAX;
    ++FIterating;
    // By index, and each slot read again: drawing a frame may free animators (their slots
    // become holes), and nothing is packed until the loop ends.
    for (size_t i = 0; i < FItems.size(); ++i) {
        TRVAnimator* a = FItems[i];
        if (!a) continue;
        a->Interval = SubtractInterval(a->Interval, elapsed);
        if (a->Interval < 1) {
            a->ChangeFrame();
            if (a->IsVisible())
                a->DrawFrame();
            else
                a->ResetBackground();
        }
        // Drawing may have removed a, which leaves its slot null, and its Interval must not be
        // read then.
        if (FItems[i] == a) MinInterval = std::min(MinInterval, a->Interval);
    }
    --FIterating;
    // Remove leaves the slots in place during an iteration, so a list emptied by this tick is
    // cleaned up here.
    if (Count() == 0) {
        FItems.clear();
        FHoles = 0;
    } else {
        Pack();
    }
}

// ---------------------------------------------------------------- TRVAnimatorsManager

void TRVAnimatorsManager::RegisterAnimatorInfo(TRVAnimatorInfo* Info) {
    if (Info) FInfos.push_back(Info);
}

// Takes out one registration, so an info registered twice stays registered once.
void TRVAnimatorsManager::UnregisterAnimatorInfo(TRVAnimatorInfo* Info) {
    auto it = std::find(FInfos.begin(), FInfos.end(), Info);
    if (it != FInfos.end()) FInfos.erase(it);
}

void TRVAnimatorsManager::UpdateAnimatorForItem(TCustomRVItemInfo* Item, TCustomRVFormattedData* RVData,
    TRVAnimator*& Animator) {
    if (auto* picture = dynamic_cast<TRVGraphicItemInfo*>(Item)) {
        for (TRVAnimatorInfo* info : FInfos) {
            if (!info->IsAnimatable(picture, RVData)) continue;
            TRVAnimatorClass cls = info->GetAnimatorClass();
            // Class references are compared as pointers, and the old animator is freed here so
            // that the branch below can create one of the right class.
            if (Animator && Animator->AnimatorClass() != cls) RVFreeAnimator(Animator);
            if (Animator) {
                Animator->Update(RVData, Item);
                Animator->Reset();
            } else if (cls && cls->Create) {
                Animator = cls->Create(RVData, Item);
                if (RVData) RVData->InsertAnimator(Animator);
            }
            return;
        }
    }
    RVFreeAnimator(Animator);
}

TRVAnimatorsManager* RVGetAnimatorsManager() {
    std::unique_ptr<TRVAnimatorsManager>& manager = GlobalManager();
    if (!manager) manager = std::make_unique<TRVAnimatorsManager>();
    return manager.get();
}

void RVFreeAnimatorsManager() { GlobalManager().reset(); }

// The caller's pointer is cleared before the delete, so code reached from the destructor through
// that variable no longer finds the dying animator.
void RVFreeAnimator(TRVAnimator*& Animator) {
    TRVAnimator* a = Animator;
    Animator = nullptr;
    delete a;
}
