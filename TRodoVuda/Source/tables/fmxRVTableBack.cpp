// The table's background and its accessors: the undo routing of the background's placement
// properties, the background picture and style, the cell setters by row and column, and the
// copying of the table-level properties from another table.
#include <exception>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndoRecords.h"
#include "rtl/Classes.h"
#include "foundation/fmxRVGrHandler.h"
#include "rtl/TypInfo.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableUndo.h"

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
        FTable->MergeInplaceUndo(false);
        edit->BeginUndoSequence(rvutTable, true);
        // Row and column -1: the record is about the table's own background.
        if (auto* ui = dynamic_cast<TRVUndoModifyBackgroundIntProperty*>(edit->Do_ModifyItemIntProperty(itemNo, this,
                PropName, Value, false, false, RVUndoClassOf<TRVUndoModifyBackgroundIntProperty>()))) {
            ui->Row = -1;
            ui->Col = -1;
        }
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

// In an editor's document the old picture goes into a record (a copy of its own, which undoing
// gives back without copying again) in an undo step of UndoType; Row and Col -1: the table's.
static void RecordBackgroundImage(TRVTableItemInfo* Table, TRVGraphicFM* Old, TRVUndoType UndoType, Integer Row,
    Integer Col) {
    auto* edit = dynamic_cast<TRVEditRVData*>(Table->Rows()->MainRVData());
    if (!edit || !Table->State().Contains(rvtsInserted)) return;
    Table->MergeInplaceUndo(false);
    edit->BeginUndoSequence(UndoType, true);
    if (auto* ui = RVAddTableUndo<TRVUndoModifyBackgroundImage>(edit, Table->GetMyItemNo(), false, false)) {
        ui->Row = Row;
        ui->Col = Col;
        if (Old) {
            ui->GraphicHolder = std::make_unique<TRVGraphicHolder>(nullptr);
            ui->GraphicHolder->SetGraphic(RVGetGraphicHandler()->Clone(Old).release());
        }
    }
}

void TRVTableItemInfo::SetBackgroundImage(TRVGraphicFM* Value) {
    if (Value == BackgroundImage()) return;
    RecordBackgroundImage(this, BackgroundImage(), rvutTable, -1, -1);
    // The new picture is always set as a copy.
    SetBackgroundImage_(Value, true);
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
    if (Value == cell->BackgroundImage()) return;
    RecordBackgroundImage(this, cell->BackgroundImage(), rvutTableCell, Row, Col);
    cell->SetBackgroundImage(Value);
    Changed();
}

void TRVTableItemInfo::SetCellBackgroundImageFileName(const TRVUnicodeString& Value, Integer Row, Integer Col) {
    TRVTableCellData* cell = GetCells(Row, Col);
    if (!cell) throw ERodoVudaError(rvmsg::InvalidRowCol);
    ChangeCellStrProperty(-1, u"BackgroundImageFileName", Value, Row, Col);
}

void TRVTableItemInfo::SetCellHint(const TRVUnicodeString& Value, Integer Row, Integer Col) {
    TRVTableCellData* cell = GetCells(Row, Col);
    if (!cell) throw ERodoVudaError(rvmsg::InvalidRowCol);
    ChangeCellStrProperty(-1, u"Hint", Value, Row, Col);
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
