// The table's background and its accessors: the undo routing of the background's placement
// properties, the background picture and style, the cell setters by row and column, and the
// copying of the table-level properties from another table.
#include <exception>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndoRecords.h"
#include "rtl/Classes.h"
#include "rtl/TypInfo.h"
#include "tables/fmxRVTable.h"

// ---------------------------------------------------------------- TRVTableBackgroundProperties

bool TRVTableBackgroundProperties::IsChangeUndoable() const {
    return FTable && FTable->State().Contains(rvtsInserted);
}

void TRVTableBackgroundProperties::ChangeUndoableProperty(const TRVAnsiString& PropName, Integer Value) {
    SetPropertyUndoable(RVAnsiToUnicodeByBytes(PropName), Value);
}

void TRVTableBackgroundProperties::SetPropertyUndoable(const String& PropName, Integer Value) {
    TRVTableStates& state = FTable->State();
    const bool wasInserted = state.Contains(rvtsInserted);
    auto* edit = dynamic_cast<TRVEditRVData*>(FTable->Rows()->MainRVData());
    // rvtsInserted is cleared so that the write by name below stores the value instead of
    // coming back here; it is restored also when the write raises.
    struct Restore {
        TRVTableStates& State;
        bool Was;
        ~Restore() {
            if (Was) State.Include(rvtsInserted);
        }
    } restore{state, wasInserted};
    state.Exclude(rvtsInserted);
    if (wasInserted && edit) {
        // An equal value would leave an empty undo step behind.
        if (rtl::GetOrdProp(this, PropName) == Value) return;
        const Integer itemNo = FTable->GetMyItemNo();
        edit->BeginUndoSequence(rvutTable, true);
        // The table's own undo record (with the cell's row and column, -1 here) comes with the
        // table undo records; the item property record restores the value by name meanwhile.
        edit->Do_ModifyItemIntProperty(itemNo, this, PropName, Value, false, false,
            RVUndoClassOf<TRVUndoModifyItemIntProperty>());
        edit->Invalidate();
    } else {
        rtl::SetOrdProp(this, PropName, Value);
    }
    FTable->Changed();
}

// ---------------------------------------------------------------- picture and style

void TRVTableItemInfo::SetBackgroundImage_(TRVGraphicFM* Value, bool Copy) {
    if (Value == BackgroundImage()) return;
    FBackgroundProperties->AssignImage(Value, FRows->MainRVData(), Copy, this);
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) doc->ResetAniBackground();
}

void TRVTableItemInfo::SetBackgroundImage(TRVGraphicFM* Value) {
    if (Value == BackgroundImage()) return;
    // Recording the old picture for undo comes with the table undo records; the new picture is
    // always set as a copy.
    SetBackgroundImage_(Value, true);
}

void TRVTableItemInfo::ChangeIntProperty(const String& PropName, Integer Value) {
    const bool wasInserted = FState.Contains(rvtsInserted);
    struct Restore {
        TRVTableStates& State;
        bool Was;
        ~Restore() {
            if (Was) State.Include(rvtsInserted);
        }
    } restore{FState, wasInserted};
    auto* edit = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    if (wasInserted && edit) {
        if (rtl::GetOrdProp(this, PropName) == Value) return;  // no empty undo step
        edit->BeginUndoSequence(rvutTable, true);
        FState.Exclude(rvtsInserted);
        edit->Do_ModifyItemIntProperty(GetMyItemNo(), nullptr, PropName, Value, false, false,
            RVUndoClassOf<TRVUndoModifyItemIntProperty>());
        edit->Invalidate();
    } else {
        FState.Exclude(rvtsInserted);
        rtl::SetOrdProp(this, PropName, Value);
    }
    Changed();
}

void TRVTableItemInfo::SetBackgroundStyle(TRVItemBackgroundStyle Value) {
    if (Value == BackgroundStyle()) return;
    // An inserted table changes the style as one step by name; the write comes back here with
    // rvtsInserted cleared and stores it.
    if (FState.Contains(rvtsInserted)) {
        ChangeIntProperty(u"BackgroundStyle", Value);
        return;
    }
    if (FBackgroundProperties->HasThumbnail()) FBackgroundProperties->FreeThumbnail();
    FBackgroundProperties->SetItemBackgroundStyle(Value);
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) doc->ResetAniBackground();
    Changed();
}

void TRVTableItemInfo::SaveBackgroundImageToStream(rtl::TStream* Stream) {
    if (TRVGraphicFM* g = BackgroundImage()) g->SaveToStream(Stream, false);
}

void TRVTableItemInfo::SaveBackgroundImageToFile(const String& FileName) {
    if (TRVGraphicFM* g = BackgroundImage()) g->SaveToFile(FileName);
}

void TRVTableItemInfo::SetCellBackgroundImage(TRVGraphicFM* Value, Integer Row, Integer Col) {
    TRVTableCellData* cell = GetCells(Row, Col);
    if (!cell) throw ERodoVudaError(rvmsg::InvalidRowCol);
    cell->SetBackgroundImage(Value);
}

void TRVTableItemInfo::SetCellBackgroundImageFileName(const TRVUnicodeString& Value, Integer Row, Integer Col) {
    TRVTableCellData* cell = GetCells(Row, Col);
    if (!cell) throw ERodoVudaError(rvmsg::InvalidRowCol);
    cell->SetBackgroundImageFileName(Value);
}

void TRVTableItemInfo::SetCellHint(const TRVUnicodeString& Value, Integer Row, Integer Col) {
    TRVTableCellData* cell = GetCells(Row, Col);
    if (!cell) throw ERodoVudaError(rvmsg::InvalidRowCol);
    cell->SetHint(Value);
}

void TRVTableItemInfo::AssignProperties(TRVTableItemInfo* Source) {
    SetOptions(Source->Options());
    SetPrintOptions(Source->PrintOptions());
    SetBestWidth(Source->BestWidth());
    SetBackgroundImage(Source->BackgroundImage());
    SetBackgroundProperties(Source->BackgroundProperties());
    FBackgroundImageFileName = Source->FBackgroundImageFileName;
    SetHeadingRowCount(Source->HeadingRowCount());
    FTextRowSeparator = Source->FTextRowSeparator;
    FTextColSeparator = Source->FTextColSeparator;
    SetBorderWidth(Source->BorderWidth());
    SetBorderStyle(Source->BorderStyle());
    SetBorderVSpacing(Source->BorderVSpacing());
    SetBorderHSpacing(Source->BorderHSpacing());
    SetCellBorderWidth(Source->CellBorderWidth());
    SetOpacity(Source->Opacity());
    SetCellHPadding(Source->CellHPadding());
    SetCellVPadding(Source->CellVPadding());
    SetCellBorderStyle(Source->CellBorderStyle());
    SetVRuleWidth(Source->VRuleWidth());
    SetHRuleWidth(Source->HRuleWidth());
    SetCellVSpacing(Source->CellVSpacing());
    SetCellHSpacing(Source->CellHSpacing());
    SetVOutermostRule(Source->VOutermostRule());
    SetHOutermostRule(Source->HOutermostRule());
    SetRowBandSize(Source->RowBandSize());
    SetColBandSize(Source->ColBandSize());
    for (Integer i = 0; i < RVTableColorPropertyCount; ++i) {
        const auto c = static_cast<TRVTableColorProperty>(i);
        SetColor(c, Source->GetColor(c));
    }
}
