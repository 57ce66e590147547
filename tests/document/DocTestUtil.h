// Helpers of the document tests: stand-in item kinds (break, picture, marker, and an item that
// owns one sub-document), a style sheet with a few styles, and short names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/RVTestDocDump.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItem.h"
#include "style/fmxRVStyle.h"

namespace doctest {

using rvtest::DumpDocument;
using rvtest::TRVTestRootData;

inline String U(const char* s) { return rtl::S(s); }

// A full-width item like a break line.
class TTestBreakItem : public TCustomRVItemInfo {
public:
    explicit TTestBreakItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsBreak; }
    RV_ITEM_CLASS(TTestBreakItem)
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        return Prop == rvbpFullWidth || TCustomRVItemInfo::GetBoolValue(Prop);
    }
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override {
        if (Prop == rvepBreakLineWidth) LineWidth = Value;
        else if (Prop == rvepBreakStyle) Style = Value;
        else if (Prop == rvepBreakColor) Color = static_cast<TRVColor>(Value);
        else return TCustomRVItemInfo::SetExtraIntPropertyEx(Prop, Value);
        return true;
    }
    Integer LineWidth = 1, Style = 0;
    TRVColor Color = 0;
};

// A tab-like item with an associated text style.
class TTestTabItem : public TCustomRVItemInfo {
public:
    explicit TTestTabItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsTab; }
    RV_ITEM_CLASS(TTestTabItem)
    Integer AssociatedTextStyleNo() const override { return AssStyle; }
    void SetAssociatedTextStyleNo(Integer Value) override { AssStyle = Value; }
    Integer AssStyle = -1;
};

// A picture-like item with a hidden flag and an associated text style.
class TTestPictureItem : public TCustomRVItemInfo {
public:
    explicit TTestPictureItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TTestPictureItem)
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override {
        if (Prop == rvepHidden) { Value = Hidden; return true; }
        if (Prop == rvepColor) { Value = static_cast<Integer>(Color); return true; }
        if (Prop == rvepTransparentColor) { Value = static_cast<Integer>(TransparentColor); return true; }
        if (Prop == rvepImageWidth) { Value = Width; return true; }
        return false;
    }
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override {
        if (Prop == rvepHidden) { Hidden = Value; return true; }
        if (Prop == rvepColor) { Color = static_cast<TRVColor>(Value); return true; }
        if (Prop == rvepTransparentColor) { TransparentColor = static_cast<TRVColor>(Value); return true; }
        if (Prop == rvepImageWidth) { Width = Value; return true; }
        return false;
    }
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override {
        CustomLog += PropName + "=" + rtl::ToUTF8(Value) + ";";
        return false;
    }
    Integer AssociatedTextStyleNo() const override { return AssStyle; }
    void SetAssociatedTextStyleNo(Integer Value) override { AssStyle = Value; }
    Integer Hidden = 0;
    TRVColor Color = 0, TransparentColor = 12345;
    Integer Width = 0;
    Integer AssStyle = -1;
    std::string CustomLog;
};

class TTestMarkerItem : public TCustomRVItemInfo {
public:
    explicit TTestMarkerItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsListMarker; }
    RV_ITEM_CLASS(TTestMarkerItem)
};

// An item that owns one sub-document (like a note), with an optional position for comparisons.
class TTestNoteItem : public TCustomRVItemInfo {
public:
    explicit TTestNoteItem(TCustomRVData* d) : TCustomRVItemInfo(d), Doc(this, d) { StyleNo = -300; }
    RV_ITEM_CLASS(TTestNoteItem)
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override {
        StoreState = 0;
        if (Position == rvdFirst || Position == rvdLast) return &Doc;
        (void)CurRVData;
        return nullptr;
    }
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        return Prop == rvbpHasSubRVData || TCustomRVItemInfo::GetBoolValue(Prop);
    }
    TRVSubData Doc;
};

// A position of a cell inside its owner item, compared by the cell's index.
class TTestCellLocation : public TRVStoreSubRVData {
public:
    explicit TTestCellLocation(Integer AIndex) : Index(AIndex) {}
    Integer Compare(const TRVStoreSubRVData* StoreSub) const override {
        return Index - static_cast<const TTestCellLocation*>(StoreSub)->Index;
    }
    Integer Index;
};

class TTestTableItem;

// A cell-like document nested in an item of Parent: its parent chain is explicit, and it knows
// its own rotation.
class TTestCell : public TCustomRVData {
public:
    TTestCell(TTestTableItem* AOwner, TCustomRVData* AParent, Integer AIndex) : Owner(AOwner), Parent(AParent), Index(AIndex) {}
    ~TTestCell() override { Clear(); }
    TRVFlags GetFlags() const override { return {}; }
    void SetFlags(TRVFlags) override {}
    TCustomRVData* GetParentData() override { return Parent; }
    TCustomRVData* GetAbsoluteParentData() override { return Parent; }
    TCustomRVData* GetRootData() override { return Parent->GetRootData(); }
    TCustomRVData* GetAbsoluteRootData() override { return Parent->GetAbsoluteRootData(); }
    TRVStyle* GetRVStyle() override { return Parent->GetRVStyle(); }
    TRVDocRotation GetRotation() override { return Rotation; }
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override;
    TTestTableItem* Owner;
    TCustomRVData* Parent;
    Integer Index;
    TRVDocRotation Rotation = rvrotNone;
};

// A table-like item with a number of cells.
class TTestTableItem : public TCustomRVItemInfo {
public:
    explicit TTestTableItem(TCustomRVData* d) : TCustomRVItemInfo(d), Parent(d) { StyleNo = -301; }
    RV_ITEM_CLASS(TTestTableItem)
    TTestCell* AddCell() {
        Cells.push_back(std::make_unique<TTestCell>(this, Parent, static_cast<Integer>(Cells.size())));
        return Cells.back().get();
    }
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override {
        if (Position == rvdFirst) StoreState = 0;
        else if (Position == rvdNext) StoreState = static_cast<TTestCell*>(CurRVData)->Index + 1;
        else return nullptr;
        return StoreState < static_cast<Integer>(Cells.size()) ? Cells[StoreState].get() : nullptr;
    }
    TCustomRVData* Parent;
    std::vector<std::unique_ptr<TTestCell>> Cells;
};

inline void TTestCell::GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) {
    ParentItemNo = Parent->GetItemNo(Owner);
    Location = std::make_unique<TTestCellLocation>(Index);
}

// Registers the stand-ins as the factory's break, picture and marker classes, and the note as
// -300, for the lifetime of the object.
class FactoryScope {
public:
    FactoryScope() {
        TRVItemFactory* f = RVGetItemFactory();
        saved_[0] = f->BreakItemClass;
        saved_[1] = f->GraphicItemClass;
        saved_[2] = f->MarkerItemClass;
        saved_[3] = f->TabItemClass;
        f->TabItemClass = RVItemClassOf<TTestTabItem>();
        f->BreakItemClass = RVItemClassOf<TTestBreakItem>();
        f->GraphicItemClass = RVItemClassOf<TTestPictureItem>();
        f->MarkerItemClass = RVItemClassOf<TTestMarkerItem>();
    }
    ~FactoryScope() {
        TRVItemFactory* f = RVGetItemFactory();
        f->BreakItemClass = saved_[0];
        f->GraphicItemClass = saved_[1];
        f->MarkerItemClass = saved_[2];
        f->TabItemClass = saved_[3];
    }

private:
    TRVItemClass saved_[4];
};

// A style sheet with NText text styles and NPara paragraph styles (defaults otherwise).
inline std::unique_ptr<TRVStyle> MakeStyle(int NText = 3, int NPara = 3) {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < NText) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < NPara) style->ParaStyles()->Add();
    for (int i = 0; i < NText; ++i) style->TextStyles()->GetItem(i)->SetStyleName(U("T") + rtl::IntToStr(i));
    for (int i = 0; i < NPara; ++i) style->ParaStyles()->GetItem(i)->SetStyleName(U("P") + rtl::IntToStr(i));
    return style;
}

// Adds an item of the factory's class for StyleNo with the paragraph rules.
inline TCustomRVItemInfo* AddKind(TCustomRVData& d, Integer StyleNo, Integer ParaNo, const char* Name = "") {
    TCustomRVItemInfo* item = RVCreateItem(StyleNo, &d);
    item->ParaNo = ParaNo;
    d.AddItem(U(Name), item);
    return item;
}

}  // namespace doctest
