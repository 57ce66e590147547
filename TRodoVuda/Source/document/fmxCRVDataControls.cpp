// The container's control operations: adding a control item, reading and changing its name,
// alignment and tag, and the control notifications passed on to the root document.
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemControl.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"

// Only a printed document has a print component to ask.
std::unique_ptr<fmx::TBitmap> TCustomRVData::GetPrintComponentImage(fmx::TControl* Control) {
    (void)Control;
    return nullptr;
}

void TCustomRVData::ControlAction(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo,
    TCustomRVItemInfo* Item) {
    TRVControlItemInfo* ctrl = RVAsControlItem(Item);
    if (!ctrl) return;  // only control items carry a control
    TCustomRVData* root = GetAbsoluteRootData();
    if (root) root->ControlAction2(RVData, Action, ItemNo, ctrl->Control);
}

void TCustomRVData::AddControl(const TRVUnicodeString& Name, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign VAlign,
    const TRVTag& Tag) {
    std::unique_ptr<fmx::TControl> owned(ctrl);
    TRVItemClass cls = RVGetItemFactory()->ControlItemClass;
    if (!cls) return;
    std::unique_ptr<TCustomRVItemInfo> item(cls->Create(this));
    auto* ci = dynamic_cast<TRVControlItemInfo*>(item.get());
    if (!ci) return;  // a replacement class that is no control item cannot take the control
    ci->Control = owned.release();
    ci->VAlign = VAlign;
    ci->StyleNo = rvsComponent;
    ci->ParaNo = ParaNo;
    ci->Tag = Tag;
    DoAddItem(Name, item.release());
    if (ci->Control) ci->Control->SetParent(RVGetParentForChildControls(this));
}

namespace {

TRVControlItemInfo* ControlItemAt(TCustomRVData* RVData, Integer ItemNo) {
    auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(ItemNo));
    if (!item) throw ERodoVudaError(rvmsg::ItemClassError);
    return item;
}

}  // namespace

void TCustomRVData::GetControlInfo(Integer ItemNo, TRVUnicodeString& AName, fmx::TControl*& actrl, TRVVAlign& AVAlign,
    TRVTag& ATag) {
    TRVControlItemInfo* item = ControlItemAt(this, ItemNo);
    actrl = item->Control;
    AVAlign = item->VAlign;
    ATag = item->Tag;
    AName = item->ItemText;
}

bool TCustomRVData::SetControlInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    TRVControlItemInfo* item = ControlItemAt(this, ItemNo);
    const bool changed = item->VAlign != AVAlign;
    item->ItemText = AName;
    item->VAlign = AVAlign;
    SetItemTag(ItemNo, ATag);
    return changed;
}
