// Rules under the mouse and resizing by rules: which column or row boundary lies under a
// coordinate (with a tolerance of at least 3 pixels, so that thin rules can be hit), the column
// or row at a coordinate, and the undoable resizing of a column or row that a rule drag ends
// with. Coordinates are screen pixels relative to the table's top-left (the screen layout Fmt).
#include <algorithm>
#include <cmath>
#include <limits>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Cursor.h"
#include "fmx/Shapes.h"
#include "foundation/fmxRVGrIn.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTableInplace.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"

namespace {

// The table's lengths in screen pixels at the document's resolution.
struct TRulePixels {
    const TRVTableItemInfo* T;
    TRVStyle* Style;
    float PPI;
    TRVCoord operator()(TRVStyleLength L) const {
        return Style ? Style->GetAsPixels(L, PPI, T->MinLineWidth()) : static_cast<TRVCoord>(L);
    }
    TRVStyleLength ToUnits(TRVCoord Px) const {
        return Style ? Style->PixelsToUnits(Px, PPI) : static_cast<TRVStyleLength>(std::lround(Px));
    }
};

TRulePixels PixelsOf(const TRVTableItemInfo* T) {
    TCustomRVData* doc = T->Rows()->MainRVData();
    return TRulePixels{T, T->GetRVStyle(), doc ? doc->GetPixelsPerInch() : 96.0f};
}

// P is near Q for a rule of thickness Base: half of it, but never less than 3 pixels.
bool NearRule(TRVCoord P, TRVCoord Q, TRVCoord Base) {
    return std::fabs(P - Q) <= std::max(Base / 2, TRVCoord(3));
}

// The rule search along one axis: Starts are the column (row) starts, Extent the table's width
// (height), Gap the space between two cells, Frame the table's border with its spacing.
Integer RuleNo(TRVCoord X, const TRVFMXCoordList& Starts, Integer Count, TRVCoord Extent, TRVCoord Gap, TRVCoord Frame,
    bool IsStrict, TRVCoord& MinX, TRVCoord& ZeroChangeX) {
    if (Count <= 0 || Starts.Count() < Count) return -1;
    if (IsStrict) {
        if (X < -RVCoordEps || X > Extent + RVCoordEps) return -1;
    } else {
        X = std::clamp(X, TRVCoord(0), Extent);
    }
    if (NearRule(X, Frame / 2, Frame)) {
        MinX = -1;
        ZeroChangeX = Frame / 2;
        return 0;
    }
    if (NearRule(X, Extent - Frame / 2, Frame)) {
        MinX = Starts[Count - 1];
        ZeroChangeX = Extent - Frame / 2;
        return Count;
    }
    for (Integer k = 1; k < Count; ++k)
        if (NearRule(X, Starts[k] - Gap / 2, Gap)) {
            MinX = Starts[k - 1];
            ZeroChangeX = Starts[k] - (Gap + 1) / 2;
            return k;
        }
    return -1;
}

Integer LineAt(TRVCoord X, const TRVFMXCoordList& Starts, const TRVFMXCoordList& Sizes, Integer Count,
    TRVCoord Padding) {
    for (Integer i = 0; i < Count && i < Starts.Count() && i < Sizes.Count(); ++i) {
        if (Starts[i] > X + RVCoordEps) return -1;
        if (Starts[i] + Sizes[i] + Padding >= X - RVCoordEps) return i;
    }
    return -1;
}

// The undo group of one resize, closed also when the change raises.
class TResizeGroup {
public:
    explicit TResizeGroup(TRVTableItemInfo* T) : FTable(T) { FTable->BeginUndoGroup(rvutResize); }
    ~TResizeGroup() { FTable->EndUndoGroup(); }
    TResizeGroup(const TResizeGroup&) = delete;
    TResizeGroup& operator=(const TResizeGroup&) = delete;

private:
    TRVTableItemInfo* FTable;
};

void RaiseItemResize(TRVEditRVData* Doc, Integer ItemNo, Integer Val1, Integer Val2) {
    if (TRVEditRVData* root = Doc->RootEditRVData())
        if (TRVEditRVData::IRVEditMouseControl* c = root->MouseControl()) c->DoItemResize(Doc, ItemNo, Val1, Val2);
}

}  // namespace

Integer TRVTableItemInfo::GetVerticalRuleNo(TRVCoord X, TRVCoord& MinX, TRVCoord& ZeroChangeX, bool IsStrict) {
    const TRulePixels px = PixelsOf(this);
    const TRVCoord cb = px(FCellBorderWidth);
    return RuleNo(MirrorX(Fmt.get(), X), Fmt->ColStarts, ColCount(), Fmt->FWidth, 2 * cb + px(FCellHSpacing),
        px(FBorderWidth) + px(FBorderHSpacing) + cb, IsStrict, MinX, ZeroChangeX);
}

Integer TRVTableItemInfo::GetHorizontalRuleNo(TRVCoord Y, TRVCoord& MinY, TRVCoord& ZeroChangeY, bool IsStrict) {
    const TRulePixels px = PixelsOf(this);
    const TRVCoord cb = px(FCellBorderWidth);
    return RuleNo(Y, Fmt->RowStarts, RowCount(), Fmt->FHeight, 2 * cb + px(FCellVSpacing),
        px(FBorderWidth) + px(FBorderVSpacing) + cb, IsStrict, MinY, ZeroChangeY);
}

Integer TRVTableItemInfo::ColumnAt(TRVCoord X) {
    return LineAt(MirrorX(Fmt.get(), X), Fmt->ColStarts, Fmt->ColWidths, ColCount(), PixelsOf(this)(FCellHPadding));
}

Integer TRVTableItemInfo::RowAt(TRVCoord Y) {
    return LineAt(Y, Fmt->RowStarts, Fmt->RowHeights, RowCount(), PixelsOf(this)(FCellVPadding));
}

// ---------------------------------------------------------------- resizing

void TRVTableItemInfo::ResizeCol(Integer Index, TRVCoord Width, bool Shift) {
    const Integer n = ColCount();
    if (Index < 0 || Index >= n || Fmt->ColStarts.Count() < n || Fmt->ColWidths.Count() < n)
        throw ERodoVudaError(rvmsg::InvalidRowCol);
    TRVEditRVData* doc = RVTableEditDoc(this);
    const Integer itemNo = doc ? GetMyItemNo() : -1;
    const TRVCoord modifyData = BeginItemModify(itemNo);
    const TRulePixels px = PixelsOf(this);
    const TRVCoord p = px(FCellHPadding), s = px(FCellHSpacing), c = px(FCellBorderWidth), w = px(FBorderWidth),
                   h = px(FBorderHSpacing);
    const TRVCoord tableWidth = Fmt->FWidth;
    {
        TResizeGroup group(this);
        // Cells that start in Col and span one column get content width v of a column whose
        // extent (from its start to its right rule) is Extent.
        auto setSingleWidths = [&](Integer Col, TRVCoord Extent) {
            TRVCoord v = Extent - 2 * p - (Col < n - 1 ? c + s / 2 : (w + h + c + 1) / 2);
            if (v <= 0) v = 1;
            for (Integer r = 0; r < RowCount(); ++r)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(Col); cell && cell->ColSpan() == 1)
                    SetCellBestWidth(px.ToUnits(v), r, Col);
        };
        if (FRows->IsPercentCol(Index)) {
            const bool inner = Index < n - 1;
            const TRVCoord m = (inner ? Width - c : Width) - (inner ? s / 2 : (c + w + h) / 2);
            const TRVCoord base = tableWidth - GetHorzExtraWidth(FMinLineWidth);
            auto percentOf = [&](TRVCoord v) {
                const Integer pc = base > 0 ? static_cast<Integer>(std::lround(v * 100 / base)) : 0;
                return std::min(-pc, -1);
            };
            bool singleSet = false;
            for (Integer r = 0; r < RowCount(); ++r)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(Index); cell && cell->ColSpan() == 1) {
                    SetCellBestWidth(percentOf(m), r, Index);
                    singleSet = true;
                }
            const TRVCoord end = Fmt->ColStarts[Index] + m;
            for (Integer r = 0; r < RowCount(); ++r)
                for (Integer col = 0; col < Index; ++col)
                    if (TRVTableCellData* cell = FRows->Get(r)->Get(col); cell && col + cell->ColSpan() - 1 == Index)
                        SetCellBestWidth(singleSet ? 0 : percentOf(end - Fmt->ColStarts[col]), r, col);
        } else {
            const bool adjustNext = !Shift && Index < n - 1 && !FRows->IsPercentCol(Index + 1);
            TRVCoord nextExtent = 0;
            if (adjustNext) {
                const Integer next = Index + 1;
                const TRVCoord t = next < n - 1 ? Fmt->ColStarts[next + 1] - c - (s + 1) / 2 : tableWidth - (c + w + h) / 2;
                nextExtent = t - (Fmt->ColStarts[Index] + Width) - c - (s + 1) / 2;
            }
            setSingleWidths(Index, Width);
            // Cells spanning several columns that end in the dragged one keep what they have
            // beyond it.
            for (Integer r = 0; r < RowCount(); ++r)
                for (Integer col = 0; col < Index; ++col)
                    if (TRVTableCellData* cell = FRows->Get(r)->Get(col); cell && col + cell->ColSpan() - 1 == Index) {
                        const TRVCoord v = std::max(TRVCoord(1), (Width - 2 * p) + (cell->Width() - Fmt->ColWidths[Index]));
                        SetCellBestWidth(px.ToUnits(v), r, col);
                    }
            if (adjustNext) setSingleWidths(Index + 1, nextExtent);
        }
    }
    Fmt->FWidth = 0;
    Changed();
    if (doc) {
        EndItemModify(itemNo, modifyData);
        doc->ChangeEx(true);
        RaiseItemResize(doc, itemNo, 1, Index);
    }
}

void TRVTableItemInfo::ResizeRow(Integer Index, TRVCoord Height) {
    const Integer nr = RowCount();
    if (Index < 0 || Index >= nr || Fmt->RowStarts.Count() < nr) throw ERodoVudaError(rvmsg::InvalidRowCol);
    TRVEditRVData* doc = RVTableEditDoc(this);
    const TRulePixels px = PixelsOf(this);
    const TRVCoord p = px(FCellVPadding), c = px(FCellBorderWidth), s = px(FCellVSpacing);
    TRVCoord e = Height - 2 * p - (Index < nr - 1 ? c + s / 2 : (px(FBorderWidth) + px(FBorderVSpacing) + c + 1) / 2);
    if (e < 0) e = 0;
    {
        TResizeGroup group(this);
        bool singleSet = false;
        for (Integer col = 0; col < ColCount(); ++col)
            if (TRVTableCellData* cell = FRows->Get(Index)->Get(col); cell && cell->RowSpan() == 1) {
                SetCellBestHeight(px.ToUnits(e), Index, col);
                singleSet = true;
            }
        for (Integer r = 0; r < Index; ++r)
            for (Integer col = 0; col < ColCount(); ++col)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(col); cell && r + cell->RowSpan() - 1 == Index)
                    SetCellBestHeight(
                        singleSet ? 0 : px.ToUnits(std::max(TRVCoord(0), Fmt->RowStarts[Index] + e - cell->Top())), r, col);
    }
    Fmt->FWidth = 0;
    Changed();
    if (doc) {
        const Integer itemNo = GetMyItemNo();
        doc->Reformat(false, false, true, itemNo, true, false);
        doc->Invalidate();
        doc->ChangeEx(true);
        RaiseItemResize(doc, itemNo, 0, Index);
    }
}

// ---------------------------------------------------------------- the mouse

namespace {

fmx::TShiftState ShiftOf(Integer Shift) { return fmx::TShiftState::FromMask(static_cast<uint64_t>(Shift)); }

Integer ShiftInt(fmx::TShiftState Shift) { return static_cast<Integer>(Shift.ToMask()); }

// The token of the table's feedback callback: the item itself, as the document knows it (so
// that the document drops the callback when it destroys the item).
const void* XorToken(const TRVTableItemInfo* T) { return static_cast<const TCustomRVItemInfo*>(T); }

// The point lies in the cell's content rectangle (inside its paddings).
bool InCellContent(const TRVTableItemInfo* T, const TRVTableCellData* Cell, TRVCoord X, TRVCoord Y) {
    const TRulePixels px = PixelsOf(T);
    const TRVCoord hp = px(T->CellHPadding()), vp = px(T->CellVPadding());
    return RVPointInBounds(X, Y, Cell->Left() + hp, Cell->Top() + vp, Cell->Width() - 2 * hp, Cell->Height() - 2 * vp);
}

// The root editor's change gate; a document of a control that is not an editor has none.
bool MayChangeDocument(TRVTableItemInfo* T) {
    TRVEditRVData* doc = RVTableEditDoc(T);
    if (!doc) return false;
    auto* editor = dynamic_cast<TCustomRodoVudaEdit*>(doc->GetAbsoluteRootData()->GetParentControl());
    return !editor || editor->BeforeChange(true);
}

}  // namespace

fmx::TLine* TRVTableItemInfo::ResizingLine() const { return dynamic_cast<fmx::TLine*>(FResizingLine.get()); }

bool TRVTableItemInfo::MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(ARVData);
    if (RowCount() == 0 || !doc) return false;
    if (doc->UsingThisXorDrawing(XorToken(this))) return false;  // a rule is dragged: the feedback follows
    fmx::TShiftState sh = ShiftOf(Shift);
    if (FMakingSelection && !sh.Contains(fmx::ssLeft)) {
        fmx::TShiftState up = sh;
        up.Exclude(fmx::ssLeft);
        up.Exclude(fmx::ssRight);
        up.Exclude(fmx::ssMiddle);
        MouseUp(fmx::mbLeft, ShiftInt(up), X, Y, ItemNo, ARVData);
    }
    MyClientTop = 0;
    MyClientLeft = 0;
    if (BusyCount >= 1) return true;
    Integer row = -1, col = -1;
    if (GetCellUnderMouse(row, col, X, Y)) {
        TRVTableCellData* cell = FRows->Get(row)->Get(col);
        if (FLastCellMovedAbove && FLastCellMovedAbove != cell) FLastCellMovedAbove->MouseLeave();
        FLastCellMovedAbove = cell;
        if (FMakingSelection && sh.Contains(fmx::ssLeft)) {
            const Integer rowOffs = row - FSelStartRow, colOffs = col - FSelStartCol;
            if (rowOffs != FSelRowOffs || colOffs != FSelColOffs) {
                const Integer oldColOffs = FSelColOffs, oldRowOffs = FSelRowOffs;
                FSelRowOffs = rowOffs;
                FSelColOffs = colOffs;
                if (rowOffs != 0 || colOffs != 0)
                    FState.Include(rvtsSelExists);
                else
                    FState.Exclude(rvtsSelExists);
                UpdateSelectionChange(FSelStartRow, FSelStartCol, oldColOffs, oldRowOffs);
                doc->Invalidate();
                // The cell editor that the press opened is shown completely selected while the
                // selection reaches beyond its cell: its release then closes it (its cell is no
                // longer the chosen one), so that the cell selection is the only selection.
                if (auto* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor))
                    editor->SelectCompletely(FState.Contains(rvtsSelExists));
            }
        }
        if ((!FMakingSelection || !FState.Contains(rvtsSelExists)) && InCellContent(this, cell, X, Y)) {
            cell->MouseMove(sh, X, Y);
            return true;
        }
        doc->SetCursor(fmx::crArrow);
        return true;
    }
    if (FLastCellMovedAbove) {
        FLastCellMovedAbove->MouseLeave();
        FLastCellMovedAbove = nullptr;
    }
    TRVCoord minX = 0, zero = 0;
    const Integer v = GetVerticalRuleNo(X, minX, zero, true);
    const Integer h = GetHorizontalRuleNo(Y, minX, zero, true);
    const bool canSelect = doc->GetOptions().Contains(rvoAllowSelection);
    const bool vertical = doc->IsReallyVerticalText();
    TCursor cursor = fmx::crArrow;
    if (v == 0 && FOptions.Contains(rvtoRowSelect) && canSelect)
        cursor = fmx::crUpArrow;
    else if (IsInEditorRoot() && FOptions.Contains(rvtoColSizing) && v > 0 && doc->AllowChanging())
        cursor = vertical ? fmx::crVSplit : fmx::crHSplit;
    else if (h == 0 && FOptions.Contains(rvtoColSelect) && canSelect)
        cursor = fmx::crUpArrow;
    else if (IsInEditorRoot() && FOptions.Contains(rvtoRowSizing) && h > 0 && doc->AllowChanging())
        cursor = vertical ? fmx::crHSplit : fmx::crVSplit;
    doc->SetCursor(cursor);
    return true;
}

bool TRVTableItemInfo::MouseDown(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo,
    TCustomRVData* ARVData) {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(ARVData);
    if (RowCount() == 0 || !doc) return false;
    const auto button = static_cast<fmx::TMouseButton>(Button);
    const fmx::TShiftState sh = ShiftOf(Shift);
    if (FMakingSelection && button == fmx::mbLeft) {
        fmx::TShiftState up = sh;
        up.Exclude(fmx::ssLeft);
        up.Exclude(fmx::ssRight);
        up.Exclude(fmx::ssMiddle);
        MouseUp(fmx::mbLeft, ShiftInt(up), X, Y, ItemNo, ARVData);
    }
    if (BusyCount > 0 || sh.Contains(fmx::ssDouble)) return false;
    const bool touch = sh.Contains(fmx::ssTouch);
    Integer row = -1, col = -1;
    // A click into a cell of an editable table opens the cell editor there and hands it the press.
    if ((button == fmx::mbLeft || button == fmx::mbRight) && IsInEditor() && FOptions.Contains(rvtoEditing) &&
        GetCellUnderMouse(row, col, X, Y)) {
        // A right click on a selected cell (or inside a selection holding the table) keeps it.
        if (button == fmx::mbRight && (IsCellSelected(row, col) || IsInDocumentSelection())) return false;
        if (ClickIntoCell(button, sh, X, Y, ItemNo, row, col)) return false;
    }
    MyClientTop = 0;
    MyClientLeft = 0;
    if (GetCellUnderMouse(row, col, X, Y)) {
        DestroyInplace(true);
        TRVTableCellData* cell = FRows->Get(row)->Get(col);
        if (button == fmx::mbLeft) {
            doc->AssignChosenRVData(cell, this);
            ChosenCellRow = row;
            ChosenCellCol = col;
        }
        if (InCellContent(this, cell, X, Y)) cell->MouseDown(button, sh, X, Y);
        if (button == fmx::mbLeft && !touch &&
            !doc->GetAbsoluteRootData()->State.Contains(rvstStartingDragDrop) && StartSelecting(row, col, false)) {
            doc->SetMouseCapture(this, MyLeft, MyTop);
            doc->Invalidate();
        }
        return false;
    }
    if (button != fmx::mbLeft || !(FOptions.Contains(rvtoRowSizing) || FOptions.Contains(rvtoColSizing) ||
                                     FOptions.Contains(rvtoColSelect) || FOptions.Contains(rvtoRowSelect))) {
        DestroyInplace(true);
        return false;
    }
    const bool inEditor = IsInEditor();
    auto startDrag = [&](Integer RuleNo, TRVCoord Coord, bool Vertical) {
        DRNo = RuleNo;
        DRDelta -= Coord;
        DRMax = -1;
        doc->AssignXorDrawing(nullptr,
            [this](rtl::TObject* Sender, fmx::TShiftState, TRVCoord PX, TRVCoord PY, TRVFMXCanvas*, bool) {
                DrawResizingLine(dynamic_cast<TCustomRVFormattedData*>(Sender), PX, PY);
            },
            XorToken(this));
        doc->SetMouseCapture(this, MyLeft, MyTop);
        if (sh.Contains(fmx::ssShift))
            FState.Include(rvtsDRChangeTableWidth);
        else
            FState.Exclude(rvtsDRChangeTableWidth);
        if (Vertical)
            FState.Include(rvtsVerticalDraggedRule);
        else
            FState.Exclude(rvtsVerticalDraggedRule);
        SaveInplace();
        auto line = std::make_unique<fmx::TLine>();
        line->SetVisible(false);
        line->SetLineType(Vertical ? fmx::ltLeft : fmx::ltTop);
        line->SetStrokeDash(fmx::sdDash);
        if (TRVStyle* style = GetRVStyle()) line->SetStrokeColor(style->SelColor());
        line->SetParent(dynamic_cast<fmx::TControl*>(doc->GetParentControl()));
        FResizingLine = std::move(line);
    };
    const bool colSizing = inEditor && FOptions.Contains(rvtoColSizing);
    const Integer a = colSizing || FOptions.Contains(rvtoRowSelect) ? GetVerticalRuleNo(X, DRMin, DRDelta, true) : -1;
    // A column rule is dragged in logical coordinates (mirrored back in a right-to-left table).
    const TRVCoord logicalX = MirrorX(Fmt.get(), X);
    DRCoord = logicalX;
    if (a > 0 && colSizing) {
        startDrag(a, logicalX, true);
        return false;
    }
    const bool rowSizing = inEditor && FOptions.Contains(rvtoRowSizing);
    const Integer b = rowSizing || FOptions.Contains(rvtoColSelect) ? GetHorizontalRuleNo(Y, DRMin, DRDelta, true) : -1;
    DRCoord = Y;
    if (b > 0 && rowSizing) {
        startDrag(b, Y, false);
        return false;
    }
    if (b == 0 && FOptions.Contains(rvtoColSelect) && !touch) {
        const Integer c = ColumnAt(X);
        if (c >= 0) {
            SelectCols(c, 1);
            doc->SetMouseCapture(this, MyLeft, MyTop);
        }
    } else if (a == 0 && FOptions.Contains(rvtoRowSelect) && !touch) {
        const Integer r = RowAt(Y);
        if (r >= 0) {
            SelectRows(r, 1);
            doc->SetMouseCapture(this, MyLeft, MyTop);
        }
    } else {
        DestroyInplace(true);
    }
    return false;
}

bool TRVTableItemInfo::ClickIntoCell(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y,
    Integer ItemNo, Integer Row, Integer Col) {
    auto edits = [this, Row, Col]() -> TRVTableInplaceEdit* {
        auto* e = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor);
        return e && e->FRow == Row && e->FCol == Col ? e : nullptr;
    };
    const bool wasEdited = edits() != nullptr;
    if (!Shift.Contains(fmx::ssTouch))
        CreateInplace(ItemNo, Row, Col, Shift.Contains(fmx::ssCtrl), false, false, Button == fmx::mbLeft, false);
    TRVTableInplaceEdit* editor = edits();
    if (!editor) return false;
    editor->CaptureMouseInput();
    TRVEditRVData* ed = editor->EditRVData();
    const Integer textStyle = ed->CurTextStyleNo(), paraStyle = ed->CurParaStyleNo();
    // The press in the editor's client coordinates, from where the editor lies (centred over
    // the cell, below the offset that the cell's vertical alignment gives its content, on whole
    // pixels: PlaceInplaceEditor). The release reaches the editor there: a press taken at
    // another place would select the text between the two points.
    TRVCoord tx = 0, ty = 0;
    GetInplaceTableOrigin(tx, ty);
    const float ex = X - (editor->Left() - tx), ey = Y - (editor->Top() - ty);
    editor->MouseDown(Button, Shift, ex, ey);
    // The application's style controls follow the newly entered cell.
    if (!wasEdited && edits() == editor) {
        if (ed->CurTextStyleNo() == textStyle) editor->CurTextStyleChange();
        if (ed->CurParaStyleNo() == paraStyle) editor->CurParaStyleChange();
    }
    return true;
}

bool TRVTableItemInfo::ClickThroughRule(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, Integer ItemNo) {
    if (!IsInEditor() || !FOptions.Contains(rvtoEditing) || RowCount() == 0 || ColCount() == 0 || !Fmt ||
        Fmt->ColStarts.Count() < 1)
        return false;
    TRVTableCellData* first = FRows->Get(0)->Get(0);
    if (!first) return false;
    // Inside the frame around the cells, as GetCellAt takes a point; then the cell whose area
    // holds it, borders and spacing included.
    const TRVCoord frame = Fmt->ColStarts[0];
    if (!RVPointInBounds(X, Y, frame, first->Top(), Fmt->FWidth - 2 * frame - 1, Fmt->FHeight - 2 * first->Top() - 1))
        return false;
    Integer row = -1, col = -1;
    if (!GetCellAt(X, Y, row, col, true)) return false;
    // Only a rule between cells: the table's outer edges lie beside one cell, and a press there
    // stays a press on the table's edge.
    const bool vertical = FState.Contains(rvtsVerticalDraggedRule);
    const Integer count = vertical ? ColCount() : RowCount();
    if (DRNo <= 0 || DRNo >= count) return false;
    // Of the two cells the rule divides, the one whose box the point is in or nearer to (the
    // borders and the spacing lie between the boxes).
    auto distance = [&](Integer R, Integer C, Integer& MR, Integer& MC) -> TRVCoord {
        TRVTableCellData* cell = FRows->GetMainCell(R, C, MR, MC);
        if (!cell) return std::numeric_limits<TRVCoord>::max();
        const TRVCoord p = vertical ? X : Y, lo = vertical ? cell->Left() : cell->Top();
        const TRVCoord hi = lo + (vertical ? cell->Width() : cell->Height());
        return std::max({TRVCoord(0), lo - p, p - hi});
    };
    Integer br = -1, bc = -1, ar = -1, ac = -1;
    const TRVCoord before = vertical ? distance(row, DRNo - 1, br, bc) : distance(DRNo - 1, col, br, bc);
    const TRVCoord after = vertical ? distance(row, DRNo, ar, ac) : distance(DRNo, col, ar, ac);
    // The middle of the gap (within rounding) goes to the cell after it.
    if (after <= before + TRVCoord(0.01) && ar >= 0) {
        row = ar;
        col = ac;
    } else if (br >= 0) {
        row = br;
        col = bc;
    }
    // The point lies at that cell or between it and its neighbours, not further out.
    TRVTableCellData* cell = FRows->Get(row)->Get(col);
    if (!cell) return false;
    const TRulePixels px = PixelsOf(this);
    const TRVCoord gx = 2 * px(FCellBorderWidth) + px(FCellHSpacing) + 1,
                   gy = 2 * px(FCellBorderWidth) + px(FCellVSpacing) + 1;
    if (!RVPointInBounds(X, Y, cell->Left() - gx, cell->Top() - gy, cell->Width() + 2 * gx, cell->Height() + 2 * gy))
        return false;
    fmx::TShiftState down = Shift, up = Shift;
    down.Include(fmx::ssLeft);
    up.Exclude(fmx::ssLeft);
    if (!ClickIntoCell(fmx::mbLeft, down, X, Y, ItemNo, row, col)) return false;
    // The release, which has come already, in the editor's coordinates as the press was.
    if (TRVTableInplaceEdit* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor)) {
        TRVCoord tx = 0, ty = 0;
        GetInplaceTableOrigin(tx, ty);
        editor->MouseUp(fmx::mbLeft, up, X - (editor->Left() - tx), Y - (editor->Top() - ty));
    }
    return true;
}

bool TRVTableItemInfo::MouseUp(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo,
    TCustomRVData* ARVData) {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(ARVData);
    if (RowCount() == 0 || BusyCount > 0 || !doc) return false;
    MyClientTop = 0;
    MyClientLeft = 0;
    const auto button = static_cast<fmx::TMouseButton>(Button);
    const fmx::TShiftState sh = ShiftOf(Shift);
    if (button == fmx::mbLeft) {
        if (doc->UsingThisXorDrawing(XorToken(this))) {
            doc->UnAssignXorDrawing(nullptr, XorToken(this));
            FResizingLine.reset();
            // A release where the drag started changes nothing: it was a click.
            const bool vertical = FState.Contains(rvtsVerticalDraggedRule);
            const TRVCoord lx = MirrorX(Fmt.get(), X);
            const bool moved = vertical ? lx != DRCoord : Y != DRCoord;
            if (moved && MayChangeDocument(this)) {
                if (vertical)
                    ResizeCol(DRNo - 1, DRDelta + lx - DRMin, FState.Contains(rvtsDRChangeTableWidth));
                else
                    ResizeRow(DRNo - 1, Y - DRMin + DRDelta);
            }
            doc->ReleaseMouseCapture(this);
            // The rule's band reaches a few pixels into the cells on both sides; a click there
            // is meant for the cell under the pointer, as it is a pixel further in. The press
            // left the caret of the table's document after the table, where a key would start
            // a new paragraph below the last row.
            if (!moved && ClickThroughRule(sh, X, Y, ItemNo)) {
                FStoredInplace.Stored = false;
                return false;
            }
            RestoreInplace();
            return false;
        }
        if (FMakingSelection) {
            FMakingSelection = false;
            if (!FInplaceEditor && FSelStartRow >= 0 && FSelStartRow < RowCount() && FSelStartCol >= 0 &&
                FSelStartCol < ColCount())
                if (TRVTableCellData* cell = FRows->Get(FSelStartRow)->Get(FSelStartCol))
                    cell->MouseUp(button, sh, X, Y);
            if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(doc->GetChosenRVData());
                chosen && chosen->State.Contains(rvstCompletelySelected))
                doc->UnassignChosenRVData(chosen);
        } else if (!FInplaceEditor) {
            Integer row = -1, col = -1;
            if (GetCellAt(X, Y, row, col, false))
                if (TRVTableCellData* cell = FRows->Get(row)->Get(col); cell && InCellContent(this, cell, X, Y))
                    cell->MouseUp(button, sh, X, Y);
        }
        doc->ReleaseMouseCapture(this);
        FStoredInplace.Stored = false;
        return false;
    }
    Integer row = -1, col = -1;
    if (FInplaceEditor || !GetCellUnderMouse(row, col, X, Y)) return false;
    TRVTableCellData* cell = FRows->Get(row)->Get(col);
    if (!InCellContent(this, cell, X, Y)) return false;
    cell->MouseUp(button, sh, X, Y);
    if (button == fmx::mbRight && doc->GetOptions().Contains(rvoRClickDeselects) && !IsCellSelected(row, col) &&
        !IsInDocumentSelection() && !cell->FChosenItem &&
        !(row == ChosenCellRow && col == ChosenCellCol && cell->SelectionExists(false, false)))
        doc->SetSelectionBounds(ItemNo, 1, ItemNo, 1);
    return false;
}

void TRVTableItemInfo::MouseLeave() {
    if (FLastCellMovedAbove) FLastCellMovedAbove->MouseLeave();
    FLastCellMovedAbove = nullptr;
}

void TRVTableItemInfo::DrawResizingLine(TCustomRVFormattedData* Doc, TRVCoord X, TRVCoord Y) {
    fmx::TLine* line = ResizingLine();
    if (!Doc || !line) return;
    const bool vertical = FState.Contains(rvtsVerticalDraggedRule);
    // The pointer in document coordinates; the table starts at MyLeft, MyTop there.
    TRVCoord coord = vertical ? X : Y;
    const TRVCoord origin = vertical ? MyLeft : MyTop;
    // The rule never goes before the start of its column: compared in logical coordinates, a
    // right-to-left table's column starting at its right.
    if (vertical) {
        TRVCoord logical = MirrorX(Fmt.get(), coord - origin);
        if (DRMin != -1 && DRMin > logical + RVCoordEps) logical = DRMin;
        coord = MirrorX(Fmt.get(), logical) + origin;
    } else if (DRMin != -1 && DRMin + origin > coord + RVCoordEps) {
        coord = DRMin + origin;
    }
    const TRVCoord hOffs = Doc->GetHOffs(), vOffs = Doc->GetVOffs();
    const float thickness = line->StrokeThickness();
    if (vertical)
        line->SetBounds(coord - hOffs, 0.5f + Doc->GetRVDataExtraVOffs(), thickness, Doc->GetHeightRot() - 1);
    else
        line->SetBounds(0, coord - vOffs + Doc->GetRVDataExtraVOffs(), Doc->GetWidthRot(), thickness);
    line->SetVisible(true);
    line->BringToFront();
}

void TRVTableItemInfo::Hiding(TCustomRVData* ARVData) {
    TRVFullLineItemInfo::Hiding(ARVData);
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) {
        doc->UnAssignXorDrawing(nullptr, XorToken(this));
        doc->ReleaseMouseCapture(this);
    }
    FResizingLine.reset();
    FMakingSelection = false;
}

// ---------------------------------------------------------------- cells and their editor

TCustomRodoVudaEdit* TRVTableItemInfo::GetEditedCell(Integer& Row, Integer& Col) {
    if (!FInplaceEditor) {
        Row = -1;
        Col = -1;
        return nullptr;
    }
    Row = -1;
    Col = -1;
    TRVEditRVData* ed = FInplaceEditor->EditRVData();
    if (auto* cell = dynamic_cast<TRVTableCellData*>(ed ? ed->GetSourceRVData() : nullptr))
        GetCellPosition(cell, Row, Col);
    return FInplaceEditor;
}

bool TRVTableItemInfo::GetCellWhichOwnsControl(const rtl::TObject* AControl, Integer& ARow, Integer& ACol,
    Integer& AItemNo) const {
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) {
                const Integer no = cell->FindControlItemNo(AControl);
                if (no >= 0) {
                    ARow = r;
                    ACol = c;
                    AItemNo = no;
                    return true;
                }
            }
    return false;
}

bool TRVTableItemInfo::OwnsControl(const rtl::TObject* AControl) const {
    Integer r = -1, c = -1, no = -1;
    return GetCellWhichOwnsControl(AControl, r, c, no);
}
