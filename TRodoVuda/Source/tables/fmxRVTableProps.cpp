// The table's undoable properties: the write accessors of the published table properties (by
// name through ChangeIntProperty while the table is inserted), the colours by index, the cell
// and border setters by position, the cell editor's updates after a property change, the
// transparency answers and the item's boolean answers.
#include <cmath>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndoRecords.h"
#include "rtl/TypInfo.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableInplace.h"
#include "tables/fmxRVTableUndo.h"

namespace {

// Does nothing when the table has no rows object yet, or when the document holding the table is
// not a formatted one, so setters can call it at any stage of the table's life.
void ResetAniBackgroundOf(TRVTableItemInfo* T) {
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(T->Rows() ? T->Rows()->MainRVData() : nullptr))
        doc->ResetAniBackground();
}

// Whether (Row, Col) is the cell the open cell editor edits.
bool IsEditedCell(TRVTableItemInfo* T, Integer Row, Integer Col) {
    // The position comes from FStoredInplace, and both the editor and the cell must exist. The row
    // and column left there after an editor closes therefore never count as a match.
    return T->GetInplaceEditor() && T->GetCells(Row, Col) && T->FStoredInplace.Row == Row &&
           T->FStoredInplace.Col == Col;
}

}  // namespace

// ---------------------------------------------------------------- the table's own properties

void TRVTableItemInfo::ChangeIntProperty(const String& PropName, Integer Value, bool AffectSize, bool AffectWidth) {
    // Remembered up front because the flag is taken off below. A table that was not inserted on
    // entry must not come out marked as inserted.
    const bool wasInserted = FState.Contains(rvtsInserted);
    // Puts rvtsInserted back on each way out: the early return for an equal value, the normal end,
    // or an exception thrown while the property is written.
    struct Restore {
        TRVTableStates& State;
        bool Was;
        ~Restore() {
            if (Was) State.Include(rvtsInserted);
        }
    } restore{FState, wasInserted};
    // Null when the table's document is not an editing one. The value is then written directly and
    // no undo step is recorded.
    auto* edit = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    if (wasInserted && edit) {
        // Colours are 32-bit values read back as unsigned: compared as the Integer they are
        // written as. An equal value leaves no undo step.
        if (static_cast<Integer>(rtl::GetOrdProp(this, PropName)) == Value) return;
        // The open cell editor's own pending undo goes in before the new sequence begins, so that
        // undoing runs back through the changes in the order they were made.
        MergeInplaceUndo(false);
        // The property is written by name, which leads back to its setter. That setter tests
        // rvtsInserted and would call this method again without end, so the flag has to be off
        // while the value is written.
        FState.Exclude(rvtsInserted);
        edit->BeginUndoSequence(rvutTable, true);
        edit->Do_ModifyItemIntProperty(GetMyItemNo(), nullptr, PropName, Value, AffectSize, AffectWidth,
            RVUndoClassOf<TRVUndoModifyItemIntProperty>());
        edit->Invalidate();
    } else {
        // Needed here too: with the flag off, the setter reached through SetOrdProp takes its
        // plain branch and stores the field.
        FState.Exclude(rvtsInserted);
        rtl::SetOrdProp(this, PropName, Value);
    }
    // Runs while rvtsInserted is still off, since the flag returns only when the scope ends. An
    // equal value in an editing document has already returned and does not get here.
    Changed();
}

// Name supplies both the method name and the property name: BestWidth gives SetBestWidth and the
// string u"BestWidth". It must therefore match the published name exactly, as ChangeIntProperty
// looks it up at run time. The inserted branch returns without calling Changed because
// ChangeIntProperty does that itself.
#define RV_TABLE_LENGTH_SETTER(Name, Field, AffectSize, AffectWidth)           \
    void TRVTableItemInfo::Set##Name(decltype(Field) Value) {                   \
        if (FState.Contains(rvtsInserted)) {                                   \
            ChangeIntProperty(u## #Name, Value, AffectSize, AffectWidth);      \
            return;                                                            \
        }                                                                      \
        Field = Value;                                                         \
        Changed();                                                             \
    }

// The two flags say whether the change affects the table's size and, in particular, its width.
// Horizontal measures and border widths set both, vertical spacings set the size alone, and rule
// widths set neither.
RV_TABLE_LENGTH_SETTER(BestWidth, FBestWidth, true, true)
RV_TABLE_LENGTH_SETTER(BorderHSpacing, FBorderHSpacing, true, true)
RV_TABLE_LENGTH_SETTER(BorderVSpacing, FBorderVSpacing, true, false)
RV_TABLE_LENGTH_SETTER(BorderWidth, FBorderWidth, true, true)
RV_TABLE_LENGTH_SETTER(CellBorderWidth, FCellBorderWidth, true, true)
RV_TABLE_LENGTH_SETTER(CellHSpacing, FCellHSpacing, true, true)
RV_TABLE_LENGTH_SETTER(CellVSpacing, FCellVSpacing, true, false)
RV_TABLE_LENGTH_SETTER(HRuleWidth, FHRuleWidth, false, false)
RV_TABLE_LENGTH_SETTER(VRuleWidth, FVRuleWidth, false, false)

#undef RV_TABLE_LENGTH_SETTER

// Style and rule switches: no layout change of their own.
#define RV_TABLE_PLAIN_SETTER(Name, Field)                        \
    void TRVTableItemInfo::Set##Name(decltype(Field) Value) {      \
        if (FState.Contains(rvtsInserted)) {                      \
            ChangeIntProperty(u## #Name, Value, false, false);    \
            return;                                               \
        }                                                         \
        Field = Value;                                            \
    }

RV_TABLE_PLAIN_SETTER(BorderStyle, FBorderStyle)
RV_TABLE_PLAIN_SETTER(CellBorderStyle, FCellBorderStyle)
RV_TABLE_PLAIN_SETTER(HOutermostRule, FHOutermostRule)
RV_TABLE_PLAIN_SETTER(VOutermostRule, FVOutermostRule)

#undef RV_TABLE_PLAIN_SETTER

void TRVTableItemInfo::SetCellHPadding(TRVStyleLength Value) {
    // While the table is inserted the field is written through ChangeIntProperty, which comes back
    // into this setter with the flag off and takes the else branch. The editor update below can
    // then run twice, which gives the same result.
    if (FState.Contains(rvtsInserted)) {
        ChangeIntProperty(u"CellHPadding", Value, true, true);
    } else {
        FCellHPadding = Value;
        Changed();
    }
    // Comes after both branches because it reads the padding fields, which must already hold the
    // new value.
    UpdateInplacePaddings();
}

void TRVTableItemInfo::SetCellVPadding(TRVStyleLength Value) {
    // The vertical padding passes the width flag as well, unlike the vertical spacings, which pass
    // the size flag alone.
    if (FState.Contains(rvtsInserted)) {
        ChangeIntProperty(u"CellVPadding", Value, true, true);
    } else {
        FCellVPadding = Value;
        Changed();
    }
    UpdateInplacePaddings();
}

// One number for two paddings: 2 and 3 average to 2.5 and give 2, while 3 and 4 average to 3.5 and
// give 4. Adding as doubles keeps the sum of two large values from overflowing. The result does
// not tell whether the two paddings were equal.
TRVStyleLength TRVTableItemInfo::CellPadding() const {
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<TRVStyleLength>(std::nearbyint((double(FCellHPadding) + double(FCellVPadding)) / 2.0));
}

void TRVTableItemInfo::SetCellPadding(TRVStyleLength Value) {
    // The two paddings are changed one after the other, each with its own undo sequence, and one
    // that already has the value adds none. With 5 and 3 stored, setting 5 records a step for
    // CellVPadding alone.
    if (FState.Contains(rvtsInserted)) {
        ChangeIntProperty(u"CellHPadding", Value, true, true);
        ChangeIntProperty(u"CellVPadding", Value, true, true);
    } else {
        FCellHPadding = Value;
        FCellVPadding = Value;
        Changed();
    }
    UpdateInplacePaddings();
}

// Opacity takes part in IsCellBackgroundTransparent, so an open cell editor has to be refreshed
// even though no layout changes.
void TRVTableItemInfo::SetOpacity(TRVOpacity Value) {
    if (FState.Contains(rvtsInserted))
        ChangeIntProperty(u"Opacity", Value, false, false);
    else
        FOpacity = Value;
    UpdateInplaceColor();
}

// The property name is the colour's name with an underscore added, the same form the cell colours
// use. The cast keeps the 32 bits and changes the sign: 0xFF000000 travels as -16777216, which is
// also how ChangeIntProperty compares it with the stored value.
void TRVTableItemInfo::SetColor(TRVTableColorProperty ColorType, TRVColor Value) {
    if (FState.Contains(rvtsInserted))
        ChangeIntProperty(RVTableColorPropertyName(ColorType) + u"_", static_cast<Integer>(Value), false, false);
    else
        FColors[ColorType] = Value;
    // These are the colours that make the open editor recompute its own colour. A new colour
    // property that can show behind a cell has to be listed here, or an open editor keeps the old
    // one.
    switch (ColorType) {
    case rvtcColor:
    case rvtcHeadingRowColor:
    case rvtcLastRowColor:
    case rvtcOddRowsColor:
    case rvtcEvenRowsColor:
    case rvtcFirstColumnColor:
    case rvtcLastColumnColor:
    case rvtcOddColumnsColor:
    case rvtcEvenColumnsColor: UpdateInplaceColor(); break;
    default: break;
    }
}

void TRVTableItemInfo::SetIndexedIntProperty(Integer Index, Integer Value) {
    // Index must be 0, 1 or 2. The order of the names has to match the slots of
    // FIntegerProperties, because the same Index picks the name in one branch and the slot in the
    // other.
    static const char16_t* const Names[3] = {u"RowBandSize", u"ColBandSize", u"HeadingRowCount"};
    if (FState.Contains(rvtsInserted))
        ChangeIntProperty(Names[Index], Value, false, false);
    else
        FIntegerProperties[Index] = Value;
    UpdateInplaceColor();
}

void TRVTableItemInfo::SetBackgroundProperty(TRVBackgroundPropertyId PropId, Integer Value) {
    // The table's background turns the write into an undo step while the table is inserted.
    rtl::SetOrdProp(FBackgroundProperties.get(), RVAnsiToUnicodeByBytes(TRVBackgroundProperties::GetPropertyName(PropId)),
        Value);
    // The editor is refreshed and the table marked changed here, whether or not the write became
    // an undo step.
    UpdateInplaceColor();
    Changed();
}

// ---------------------------------------------------------------- cells by position

void TRVTableItemInfo::ChangeCellIntProperty(Integer ItemNo, const String& PropName, Integer Value, Integer Row,
    Integer Col, bool AffectSize, bool AffectWidth) {
    // The cell itself is handed over as the object whose property is written, together with the
    // undo class that can put the old value back at this row and column.
    ChangeCellIntPropertyEx(ItemNo, PropName, Value, Row, Col, AffectSize, AffectWidth,
        RVTableCellOrRaise(this, Row, Col), RVUndoClassOf<TRVUndoModifyCellIntProperty>());
}

void TRVTableItemInfo::ChangeCellBackgroundProperty(Integer ItemNo, const String& PropName, Integer Value,
    Integer Row, Integer Col) {
    TRVTableCellData* cell = RVTableCellOrRaise(this, Row, Col);
    // The cell's background properties have to exist before they are passed on below as the object
    // to write to.
    cell->BackgroundPropertiesAllocate();
    // Pairs the allocation with its finalizing call on each way out, also when the write throws.
    // It is declared after the allocation, so it runs only if that succeeded.
    struct Finalize {
        TRVTableCellData* Cell;
        ~Finalize() { Cell->BackgroundPropertiesFinalize(); }
    } finalize{cell};
    ChangeCellIntPropertyEx(ItemNo, PropName, Value, Row, Col, false, false, cell->BackgroundProperties(),
        RVUndoClassOf<TRVUndoModifyBackgroundIntProperty>());
}

void TRVTableItemInfo::SetCellBestWidthEx(Integer ItemNo, TRVHTMLLength Value, Integer Row, Integer Col) {
    // A best width can move the columns, so both flags are set; the best height below affects the
    // size but not the width.
    ChangeCellIntProperty(ItemNo, u"BestWidth", Value, Row, Col, true, true);
}

void TRVTableItemInfo::SetCellBestHeightEx(Integer ItemNo, TRVStyleLength Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(ItemNo, u"BestHeight", Value, Row, Col, true, false);
}

void TRVTableItemInfo::SetCellIgnoreContentHeight(bool Value, Integer Row, Integer Col) {
    // An ItemNo of -1 stands for no particular number given by the caller. The boolean travels as
    // 1 or 0 because the property is written as an integer.
    ChangeCellIntProperty(-1, u"IgnoreContentHeight", Value ? 1 : 0, Row, Col, true, false);
}

void TRVTableItemInfo::SetCellRotation(TRVDocRotation Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"Rotation", Value, Row, Col, true, true);
    // Rotation bears on the paddings and the vertical alignment of the text being edited. An
    // editor open over another cell is left alone.
    if (IsEditedCell(this, Row, Col)) {
        UpdateInplacePaddings();
        UpdateInplaceVAlign();
        ResetAniBackgroundOf(this);
    }
}

void TRVTableItemInfo::SetCellOptions(TRVTableCellOptions Value, Integer Row, Integer Col) {
    // The whole set travels as one integer mask, so a single undo step covers all the options,
    // however many of them differ.
    ChangeCellIntProperty(-1, u"Options", static_cast<Integer>(Value.ToMask()), Row, Col, true, true);
    if (IsEditedCell(this, Row, Col)) {
        UpdateInplacePaddings();
        UpdateInplaceVAlign();
        ResetAniBackgroundOf(this);
    }
}

// An open editor over the cell shows the cell's colour and transparency: it follows.
void TRVTableItemInfo::SetCellColor(TRVColor Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"Color_", static_cast<Integer>(Value), Row, Col, false, false);
    if (IsEditedCell(this, Row, Col)) UpdateInplaceColor();
}

void TRVTableItemInfo::SetCellOpacity(TRVOpacity Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"Opacity", Value, Row, Col, false, false);
    // Opacity decides in IsCellTransparent whether the cell lets its background through, so the
    // editor over this cell recomputes both its colour and its transparency.
    if (IsEditedCell(this, Row, Col)) UpdateInplaceColor();
}

void TRVTableItemInfo::SetCellBackgroundStyle(TRVItemBackgroundStyle Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"BackgroundStyle", Value, Row, Col, false, false);
}

void TRVTableItemInfo::SetCellBorderColor(TRVColor Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"BorderColor_", static_cast<Integer>(Value), Row, Col, false, false);
}

void TRVTableItemInfo::SetCellBorderLightColor(TRVColor Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"BorderLightColor_", static_cast<Integer>(Value), Row, Col, false, false);
}

void TRVTableItemInfo::SetCellVAlign(TRVCellVAlign Value, Integer Row, Integer Col) {
    ChangeCellIntProperty(-1, u"VAlign", Value, Row, Col, true, false);
    // Called for whichever cell was set, without asking whether it is the edited one: with no
    // editor open UpdateInplaceVAlign returns at once, and otherwise it recomputes the alignment
    // and asks for a new format.
    UpdateInplaceVAlign();
    ResetAniBackgroundOf(this);
}

void TRVTableItemInfo::SetCellTag(const TRVTag& Value, Integer Row, Integer Col) {
    // Called for its check alone and the result is dropped: a position without a cell is refused
    // before the tag change starts.
    RVTableCellOrRaise(this, Row, Col);
    ChangeCellStrProperty(-1, u"Tag", Value, Row, Col);
}

void TRVTableItemInfo::SetCellBackgroundProperty(TRVBackgroundPropertyId PropId, Integer Value, Integer Row,
    Integer Col) {
    ChangeCellBackgroundProperty(-1, RVAnsiToUnicodeByBytes(TRVBackgroundProperties::GetPropertyName(PropId)), Value,
        Row, Col);
}

// ---------------------------------------------------------------- visible borders

namespace {

// One rvutTable / rvutTableCell step with the four old values (Row = Col = -1: the table's own
// borders), then the new values; nothing for equal values. The cell editor's pending undo is
// not merged first.
void SetBordersUndoable(TRVTableItemInfo* T, TRVBooleanRect* B, Integer ItemNo, bool Left, bool Top, bool Right,
    bool Bottom, Integer Row, Integer Col) {
    // Leaves before any undo sequence is opened, so setting the borders they already have neither
    // adds an undo step nor marks the table changed.
    if (B->Left() == Left && B->Top() == Top && B->Right() == Right && B->Bottom() == Bottom) return;
    // Without an editing document the undo part is skipped, and the new values are still written
    // below.
    if (TRVEditRVData* doc = RVTableEditDoc(T)) {
        if (ItemNo == -1) ItemNo = T->GetMyItemNo();
        // A Row of -1 marks the table's own borders and names the step as a table change; a row
        // from 0 up names it as a cell change.
        doc->BeginUndoSequence(Row < 0 ? rvutTable : rvutTableCell, true);
        if (auto* ui = RVAddTableUndo<TRVUndoModifyVisibleBorders>(doc, ItemNo, false, false)) {
            // The old values are copied before SetValues overwrites them. If this block moved
            // below that call, the record would hold the new borders and undoing would change
            // nothing.
            ui->Row = Row;
            ui->Col = Col;
            ui->Left = B->Left();
            ui->Top = B->Top();
            ui->Right = B->Right();
            ui->Bottom = B->Bottom();
        }
    }
    B->SetValues(Left, Top, Right, Bottom);
    T->Changed();
}

}  // namespace

void TRVTableItemInfo::SetCellVisibleBordersEx(Integer ItemNo, bool Left, bool Top, bool Right, bool Bottom,
    Integer Row, Integer Col) {
    // The cell's own border object is passed, so the shared helper changes it in place.
    SetBordersUndoable(this, RVTableCellOrRaise(this, Row, Col)->VisibleBorders(), ItemNo, Left, Top, Right, Bottom,
        Row, Col);
}

void TRVTableItemInfo::SetTableVisibleBorders(bool Left, bool Top, bool Right, bool Bottom) {
    // Both positions are -1 so that the undo record points at the table's borders, and the item
    // number -1 is looked up by the helper when it records the step.
    SetBordersUndoable(this, FVisibleBorders.get(), -1, Left, Top, Right, Bottom, -1, -1);
}

// ---------------------------------------------------------------- the cell editor's updates

// The cell editor's paddings, alignment and colour follow the table when one is open; the
// editor itself is not built yet, so only what applies without one is done.
// The open cell editor follows a changed padding, alignment or colour; a changed layout is
// formatted again when the table is laid out next (rvtsFormatInplace, AdjustInserted).
void TRVTableItemInfo::UpdateInplacePaddings() {
    // The cast also covers a null FInplaceEditor, so the setters can call this without checking
    // for an open editor.
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor);
    if (!editor) return;
    TRVStyle* style = GetRVStyle();
    // Paddings are stored in the style's units and the editor takes pixels. Without a style there
    // is nothing to convert with, and both become 0.
    editor->SetCellPaddings(style ? style->GetAsStandardPixels(FCellHPadding) : 0,
        style ? style->GetAsStandardPixels(FCellVPadding) : 0);
    FState.Include(rvtsFormatInplace);
}

void TRVTableItemInfo::UpdateInplaceVAlign() {
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor);
    if (!editor) return;
    editor->UpdateVerticalAlignment();
    FState.Include(rvtsFormatInplace);
}

void TRVTableItemInfo::UpdateInplaceColor() {
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor);
    // The editor keeps its own row and column, which may lie outside the table after its rows or
    // columns change. The tests run from left to right, so the cell is fetched only once both
    // indexes are known to be in range.
    if (editor && editor->FCell && editor->FRow >= 0 && editor->FRow < RowCount() && editor->FCol >= 0 &&
        editor->FCol < ColCount() && FRows->Get(editor->FRow)->Get(editor->FCol)) {
        const TRVColor color = GetCellColor(editor->FRow, editor->FCol, true, true);
        // While the editor shows itself completely selected, the colour comes back on deselecting.
        if (editor->EditRVData()->State.Contains(rvstCompletelySelected))
            editor->FColor = color;
        else
            editor->SetColor(color);
        // Set apart from the colour, since it also depends on the table's colour and on the
        // paragraph background behind the table.
        editor->FTransparent = IsCellBackgroundTransparent(editor->FRow, editor->FCol);
    }
    // Outside the condition, because a changed colour matters to the document's background even
    // when no cell is being edited.
    ResetAniBackgroundOf(this);
}

// ---------------------------------------------------------------- transparency and answers

bool TRVTableItemInfo::IsCellTransparent(Integer Row, Integer Col) {
    TRVTableCellData* cell = RVTableCellOrRaise(this, Row, Col);
    // A cell hides what lies behind it only with a nonzero colour and an opacity of at least
    // 100000. With a colour set, 100000 answers false and 50000 answers true; a colour of 0
    // answers true at any opacity.
    return !(GetCellColor(Row, Col, false, false) != 0 && cell->Opacity() >= 100000);
}

bool TRVTableItemInfo::IsCellBackgroundTransparent(Integer Row, Integer Col) {
    // Goes through the layers from front to back: the cell, the table's colour, then the
    // background of the table's paragraph. The first opaque one ends the search with false, and
    // true means that none of them covers the document's background.
    if (!IsCellTransparent(Row, Col)) return false;
    if (GetColor(rvtcColor) != 0 && FOpacity >= 100000) return false;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    TRVStyle* style = doc ? doc->GetRVStyle() : nullptr;
    // ParaNo is checked against the style's list before it is used as an index. With no style or
    // an index outside the list, the paragraph layer is skipped and counts as transparent.
    if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) {
        const TRVBackgroundRect* b = style->ParaStyles()->GetItem(ParaNo)->Background();
        if (b && b->Color() != 0 && b->Opacity() >= 100000) return false;
    }
    return true;
}

bool TRVTableItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    // These answers are fixed for a table whatever its state; other properties are left to the
    // base class.
    switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpHasSubRVData:
    case rvbpNoHTML_P:
    case rvbpNeedFormatForRTFSaving: return true;
    case rvbpDocXInRun: return false;
    default: return TRVFullLineItemInfo::GetBoolValue(Prop);
    }
}

bool TRVTableItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) const {
    // Answered here before the base class is asked, so its answer for this property does not count
    // for tables.
    if (Prop == rvbpPrintToBMP) return false;
    return TRVFullLineItemInfo::GetBoolValueEx(Prop, ARVStyle);
}
