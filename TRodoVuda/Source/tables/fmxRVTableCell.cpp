// Table cells: how a cell answers the document queries (its table, geometry, offsets, vertical
// alignment, reverse line order, options and lists while in the undo list), its content tests,
// its properties, its colour and the background behind its items.
#include <algorithm>
#include <cmath>
#include <optional>

#include "document/fmxRVItem.h"
#include "document/fmxRVItemControl.h"
#include "editing/fmxRVUndo.h"
#include "editing/fmxRodoVudaEdit.h"
#include "document/fmxRVFormatPass.h"
#include "layout/fmxRVRVData.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVUtilsFM.h"
#include "document/fmxRVFMisc.h"
#include "rtl/Persistence.h"
#include "rtl/Failures.h"
#include "tables/fmxRVTableInplace.h"
#include "tables/fmxRVTable.h"

// The table is reached through ARow, which may be null: with no row, no rows object or no table
// the cell simply counts as not being read, and it gets its empty text item at once.
TRVTableCellData::TRVTableCellData(TRVTableRow* ARow) : TRVItemFormattedData(ARow) {
    // Must exist before ResetCellProperties runs, because that method calls SetAll on it without a
    // null test.
    FVisibleBorders = std::make_unique<TRVBooleanRect>(true);
    // This class's own defaults: a constructor calls no virtual member (a derived cell class is
    // not made yet).
    ResetCellProperties();
    // A new cell is never empty: one empty text item of text style 0 in paragraph style 0. A
    // cell made for a cell list being read gets it after the read, when it read no document.
    TRVTableRows* rows = ARow ? ARow->Rows() : nullptr;
    TRVTableItemInfo* table = rows ? rows->Table() : nullptr;
    TRVTableStreamSaveInfo* si = table ? table->StreamSaveInfo() : nullptr;
    if (!si || !si->MakingCellsToRead) AddNLW(u"", 0, 0, {}, false);
}

TRVTableCellData::~TRVTableCellData() {
    // No cell keeps this one as its top cell any more (a cell made later may take its place).
    RVItemDataTreeChanged();
    // The table keeps a plain pointer to the cell last moved above; clearing it here stops the
    // table from reaching a destroyed cell. MovingToUndoList does the same for a cell that leaves
    // the table alive.
    if (TRVTableItemInfo* table = GetTable())
        if (table->FLastCellMovedAbove == this) table->FLastCellMovedAbove = nullptr;
    FVisibleBorders.reset();
    FBackgroundProperties.reset();
    Clear();
}

void TRVTableCellData::ResetProperties() { ResetCellProperties(); }

// Sets the defaults that the constructor and ResetProperties share. It is reached by its own name
// from the constructor, so nothing virtual runs there. Items and the laid-out rectangle are not
// touched.
void TRVTableCellData::ResetCellProperties() {
    FVisibleBorders->SetAll(true);
    // Zero stands for no colour: DefineProperties writes a colour when it is not 0, and
    // GetItemBackground paints nothing for a cell colour of 0.
    FColor = 0;
    FBorderColor = 0;
    FBorderLightColor = 0;
    FVAlign = rvcVDefault;
    // 100000 is full opacity: GetItemBackground treats a value of 100000 or more as hiding what
    // lies below, and 0 or less as drawing no plain colour.
    FOpacity = 100000;
    State = TRVStates();
    FBestWidth = 0;
    FBestHeight = 0;
    // A null pointer means that the whole background is default. BackgroundPropertiesAllocate
    // makes the object when a setter first needs it.
    FBackgroundProperties.reset();
    FBackgroundImageFileName.clear();
    FHint.clear();
    FTag = TRVTag();
    FRotation = rvrotNone;
    FOptions = TRVTableCellOptions();
}

// ---------------------------------------------------------------- the cell in its table

TRVTableItemInfo* TRVTableCellData::GetTable() const {
    // A cell held by an undo record, or in no row's list, has no table; the test of FList also has
    // to come before Row() is used. Callers must therefore accept null, and most geometry methods
    // then fall back to the cell's own numbers or to zero.
    if (ContainerUndoItem || !FList) return nullptr;
    TRVTableRows* rows = Row()->Rows();
    return rows ? rows->Table() : nullptr;
}

// The table has one cell editor at a time, so it must be open for this very cell and already have
// its document. GetRVData relies on the last condition, since it hands out that document without a
// further test.
bool TRVTableCellData::IsEdited() {
    TRVTableItemInfo* table = GetTable();
    if (!table || !table->FInplaceEditor) return false;
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(table->FInplaceEditor);
    return editor && editor->FCell == this && editor->RVData != nullptr;
}

// Methods that go through this one, such as HasData and GetMinWidth, see the text being typed in
// the cell editor. Methods that use the cell's own items directly, such as CanBeCleared, see what
// the cell itself holds, so choose deliberately between the two.
TCustomRVData* TRVTableCellData::GetRVData() {
    if (IsEdited()) return GetTable()->FInplaceEditor->RVData.get();
    return this;
}

rtl::TObject* TRVTableCellData::GetEditor() { return IsEdited() ? GetTable()->FInplaceEditor : nullptr; }

TCustomRVData* TRVTableCellData::Edit() {
    // The cell's editor opens (in an editor's document) and is the cell's current document.
    if (TRVTableItemInfo* table = GetTable(); table && !IsEdited()) {
        Integer r = -1, c = -1;
        if (table->GetCellPosition(this, r, c)) table->EditCell(r, c);
    }
    // Asked afresh, because EditCell may have changed the answer. If no editor opened for this
    // cell, or it has no table, the result is the cell itself.
    return GetRVData();
}

// Tells where the cell sits in the document above: the table's item number and a row and column
// location. Without a table the number is -1 and Location is emptied, so a location left in it by
// the caller does not survive.
void TRVTableCellData::GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) {
    TRVTableItemInfo* table = GetTable();
    ParentItemNo = table ? table->GetMyItemNo() : -1;
    Integer row = -1, col = -1;
    if (table && table->GetCellPosition(this, row, col))
        Location = std::make_unique<TRVTableStoreSubRVData>(row, col);
    else
        Location.reset();
}

TCustomRVItemInfo* TRVTableCellData::GetOwnerItem() { return GetTable(); }

// The cell's own hint replaces the one passed in and goes to the absolute parent as the hint from
// above. If that parent gives an empty answer, or there is no parent, the cell's hint is the
// result.
TRVUnicodeString TRVTableCellData::GetItemHint(TCustomRVData* RVData, Integer ItemNo,
    const TRVUnicodeString& UpperRVDataHint) {
    (void)UpperRVDataHint;
    TRVUnicodeString s;
    if (TCustomRVData* parent = GetAbsoluteParentData()) s = parent->GetItemHint(RVData, ItemNo, FHint);
    return s.empty() ? FHint : s;
}

// Tells whether the current document holds anything worth keeping. No items means no, two or more
// means yes, and a single item counts when it has a checkpoint or is not an empty text.
bool TRVTableCellData::HasData(bool CheckStyles) {
    TCustomRVData* d = GetRVData();
    const Integer n = d->ItemCount();
    if (n == 0) return false;
    if (n > 1) return true;
    TCustomRVItemInfo* item = d->GetItem(0);
    if (item->Checkpoint) return true;
    const bool emptyText = item->StyleNo >= 0 && d->GetItemTextW(0).empty();
    if (CheckStyles) return !(emptyText && item->StyleNo == 0 && item->ParaNo == 0);
    return !emptyText;
}

// One protected item is enough to refuse the whole cell. Without a style sheet no text protection
// can be looked up, and the answer is true even before non-text items are asked.
bool TRVTableCellData::CanBeCleared() {
    TRVStyle* style = GetRVStyle();
    if (!style) return true;
    for (Integer i = 0; i < ItemCount(); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        // StyleNo of 0 or more is an index into the text styles, where the protection is kept; a
        // negative one marks a non-text item, which answers for itself.
        if (item->StyleNo >= 0) {
            if (style->TextStyles()->GetItem(item->StyleNo)->Protection().Contains(rvprDeleteProtect)) return false;
        } else if (auto* nt = dynamic_cast<TRVNonTextItemInfo*>(item); nt && !nt->CanBeDeleted()) {
            return false;
        }
    }
    return true;
}

// Copies the look and settings of another cell, but neither its items nor its laid-out rectangle,
// which CopyGeometry takes. The best sizes are copied only with IncludeSize, divided by the two
// spans so that the parts of a split cell can share them.
void TRVTableCellData::AssignAttributesFrom(TRVTableCellData* Cell, bool IncludeSize, Integer DivColSpan,
    Integer DivRowSpan) {
    FColor = Cell->FColor;
    FBorderColor = Cell->FBorderColor;
    FBorderLightColor = Cell->FBorderLightColor;
    FOpacity = Cell->FOpacity;
    FVisibleBorders->Assign(Cell->FVisibleBorders.get());
    FVAlign = Cell->FVAlign;
    // The picture is set as a copy, so the two cells do not share ownership of it. The call can
    // also create or drop FBackgroundProperties, which is why the object is looked at again below.
    SetBackgroundImage_(Cell->BackgroundImage(), true);
    if (Cell->FBackgroundProperties) {
        BackgroundPropertiesAllocate();
        FBackgroundProperties->Assign(Cell->FBackgroundProperties.get());
    } else if (FBackgroundProperties && FBackgroundProperties->IsEmptyImage()) {
        // The source has no background object, so one without a picture here could only hold
        // placement settings that the source lacks; dropping it brings the cell back to the
        // defaults.
        FBackgroundProperties.reset();
    }
    FBackgroundImageFileName = Cell->FBackgroundImageFileName;
    FRotation = Cell->FRotation;
    FOptions = Cell->FOptions;
    FHint = Cell->FHint;
    FTag = Cell->FTag;
    FIgnoreContentHeight = Cell->FIgnoreContentHeight;
    if (IncludeSize) {
        // Integer division truncates toward zero: -100 div 3 = -33.
        if (DivColSpan != 0) FBestWidth = Cell->FBestWidth / DivColSpan;
        // A divisor of 0 leaves this cell's own size as it was, and 1 copies the source's size
        // whole. A best height of 90 divided by 2 gives 45.
        if (DivRowSpan != 0) FBestHeight = Cell->FBestHeight / DivRowSpan;
    }
}

void TRVTableCellData::CopyGeometry(const TRVTableCellData* Cell) {
    FLeft = Cell->FLeft;
    FTop = Cell->FTop;
    FWidth = Cell->FWidth;
    FHeight = Cell->FHeight;
}

void TRVTableCellData::ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool ConvertItems) {
    TRVItemFormattedData::ConvertToDifferentUnits(OldUnits, NewUnits, ConvertItems);
    if (TRVStyle* style = GetRVStyle()) {
        FBestHeight = style->GetAsDifferentUnitsEx(FBestHeight, OldUnits, NewUnits);
        // Only a positive best width is converted as a length; zero and negative values keep their
        // number whatever the units.
        if (FBestWidth > 0) FBestWidth = style->GetAsDifferentUnitsEx(FBestWidth, OldUnits, NewUnits);
    }
}

// ---------------------------------------------------------------- geometry

TRVCoord TRVTableCellData::Px(TRVStyleLength L) {
    // Converts a style length to pixels for this cell. Without a style sheet there is nothing to
    // convert with, so the number is returned as it stands.
    TRVStyle* style = GetRVStyle();
    if (!style) return static_cast<TRVCoord>(L);
    TRVTableItemInfo* table = GetTable();
    const TRVCoord mlw = table ? table->MinLineWidth() : 1;
    // Within a formatting pass the resolution does not change, and neither does the conversion
    // of a length with the same minimum line width.
    const uint64_t pass = TRVFormatPassScope::Current();
    // Pass 0 means that no formatting pass is running: the resolution is then read at each call
    // and nothing is kept. A new pass number does the same once and empties both slots, so that no
    // result from an earlier pass, perhaps at another resolution, is used.
    if (pass == 0 || pass != FPxPass) {
        FPxPpi = GetPixelsPerInch();
        FPxPass = pass;
        FPxMemo[0] = FPxMemo[1] = TPxMemo{};
    } else {
        for (const TPxMemo& m : FPxMemo)
            if (m.L == L && m.Mlw == mlw) return m.Px;
    }
    const TRVCoord px = style->GetAsPixels(L, FPxPpi, mlw);
    if (pass != 0) {
        // The index flips between 0 and 1, so the two latest conversions are kept. After lengths A
        // and B, a third length C takes the place of A, and asking for A again converts it anew.
        FPxMemo[FPxMemoNext] = TPxMemo{L, mlw, px};
        FPxMemoNext ^= 1u;
    }
    return px;
}

// The width left for the content: the cell's width less the horizontal padding on both sides. A
// cell 120 pixels wide with a padding of 5 gives 110.
TRVCoord TRVTableCellData::GetWidth() {
    TRVTableItemInfo* table = GetTable();
    return FWidth - 2 * (table ? Px(table->CellHPadding()) : 0);
}

TRVCoord TRVTableCellData::GetHeight() {
    TRVTableItemInfo* table = GetTable();
    return FHeight - 2 * (table ? Px(table->CellVPadding()) : 0);
}

// The cell's own setting wins, then the row's, and a row that is also on default gives the middle.
// A cell in no row is aligned to the top. GetVerticalAlign and GetExtraVOffs both rely on this
// never returning the default value.
TRVCellVAlign TRVTableCellData::GetRealVAlign() const {
    if (FVAlign != rvcVDefault) return FVAlign;
    const TRVCellVAlign rowAlign = FList ? Row()->VAlign() : rvcTop;
    return rowAlign == rvcVDefault ? rvcMiddle : rowAlign;
}

TRVVerticalAlign TRVTableCellData::GetVerticalAlign() {
    switch (GetRealVAlign()) {
    case rvcMiddle: return rvveraMiddle;
    case rvcBottom: return rvveraBottom;
    default: return rvveraTop;
    }
}

// Gives how far the content is moved down inside the cell for its vertical alignment, on top of
// the padding that the callers add themselves. A rotated cell gets no shift from here.
TRVCoord TRVTableCellData::GetExtraVOffs() {
    if (FRotation != rvrotNone) return 0;
    TRVTableItemInfo* table = GetTable();
    const bool edited = IsEdited();
    // The cell's own document unless an editor shows it (asked for every formatting of the cell:
    // no type test then).
    TCustomRVData* data = GetRVData();
    auto* cur = data == this ? this : dynamic_cast<TCustomRVFormattedData*>(data);
    const TRVCoord d = cur ? cur->DocumentHeight : DocumentHeight;
    // While the cell is edited the paddings are not subtracted. Otherwise they are, since GetVOffs
    // and GetOrigin add one top padding of their own and the shift must not count it twice.
    const TRVCoord pad = table && !edited ? Px(table->CellVPadding()) : 0;
    switch (GetRealVAlign()) {
    // For a cell 100 high, a document 40 high and a padding of 5 this gives 25, and with the
    // caller's padding the content starts at 30, leaving 30 above and below. Bottom alignment
    // gives 50, so the content starts at 55 and ends at 95, one padding above the edge.
    case rvcMiddle: return (FHeight - d) / 2 - pad;
    case rvcBottom: return FHeight - d - 2 * pad;
    default: return 0;
    }
}

TRVCoord TRVTableCellData::GetHOffs() {
    TRVTableItemInfo* table = GetTable();
    if (!table) return -FLeft;
    return -(Px(table->CellHPadding()) + table->MyClientLeft + FLeft);
}

// The counterpart of GetHOffs, with the vertical alignment shift as an extra term. Both return
// negated distances, so their sign is opposite to that of GetOrigin.
TRVCoord TRVTableCellData::GetVOffs() {
    TRVTableItemInfo* table = GetTable();
    if (!table) return -FTop;
    return -(Px(table->CellVPadding()) + table->MyClientTop + GetExtraVOffs() + FTop);
}

// Adds up the position level by level: the origin of the document that holds the table, the
// table's place in it, the cell's place in the table, the padding and the alignment shift. When
// that document is itself a cell, its own GetOrigin goes on to the next table. Without a table
// both results are 0.
void TRVTableCellData::GetOrigin(TRVCoord& ALeft, TRVCoord& ATop) {
    ALeft = 0;
    ATop = 0;
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData())) doc->GetOrigin(ALeft, ATop);
    TRVCoord l = 0, t = 0;
    table->GetItemCoords(l, t);
    ALeft += l + FLeft + Px(table->CellHPadding());
    ATop += t + FTop + Px(table->CellVPadding()) + GetExtraVOffs();
}

// The same sum as GetOrigin, except that the levels above are asked through GetOriginEx. A change
// to the cell's own part of the sum has to be made in both methods.
void TRVTableCellData::GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) {
    ALeft = 0;
    ATop = 0;
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData())) doc->GetOriginEx(ALeft, ATop);
    TRVCoord l = 0, t = 0;
    table->GetItemCoords(l, t);
    ALeft += l + FLeft + Px(table->CellHPadding());
    ATop += t + FTop + Px(table->CellVPadding()) + GetExtraVOffs();
}

void TRVTableCellData::GetOriginForInsertedControls(TRVCoord& ALeft, TRVCoord& ATop) {
    GetOriginForInsertedControlsEx(ALeft, ATop, false);
}

// With ForInplace this cell's paddings are left out, while the alignment shift is added in both
// cases. The document above is asked through the method without the flag, so ForInplace affects
// this level alone.
void TRVTableCellData::GetOriginForInsertedControlsEx(TRVCoord& ALeft, TRVCoord& ATop, bool ForInplace) {
    ALeft = 0;
    ATop = 0;
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData()))
        doc->GetOriginForInsertedControls(ALeft, ATop);
    TRVCoord l = 0, t = 0;
    table->GetItemCoords(l, t);
    ALeft += l + FLeft;
    ATop += t + FTop + GetExtraVOffs();
    if (!ForInplace) {
        ALeft += Px(table->CellHPadding());
        ATop += Px(table->CellVPadding());
    }
}

// The content stops counting only when two things hold together: a positive best height exists to
// take its place, and the table's option or the cell's own flag asks for it. With the flag but no
// best height the content still decides. Vertical text is left out of the height altogether.
bool TRVTableCellData::UsesContentHeight() {
    if (IsVerticalText()) return false;
    TRVTableItemInfo* table = GetTable();
    const bool ignore = (table && table->Options().Contains(rvtoIgnoreContentHeight)) || FIgnoreContentHeight;
    return !(FBestHeight > 0 && ignore);
}

TRVCoord TRVTableCellData::GetCellHeight() {
    TRVCoord h = 0;
    if (UsesContentHeight()) {
        if (IsEdited()) {
            // The height of the editor's text: its document less the margins it was laid out
            // with (whole standard pixels, while the cell's paddings may be fractions of one),
            // in the document's pixels: at a zoom other than 100 % its lines and its margins are
            // both scaled, and the margins counted unscaled made the row taller or shorter
            // while the cell was edited, which moved a centred or bottom-aligned cell's content.
            if (auto* ed = dynamic_cast<TRVTableInplaceRVData*>(GetRVData()))
                h = ed->DocumentHeight - ed->MarginPixels(ed->GetTopMargin()) - ed->MarginPixels(ed->GetBottomMargin());
            else if (auto* fd = dynamic_cast<TCustomRVFormattedData*>(GetRVData()))
                h = fd->DocumentHeight - static_cast<TRVCoord>(fd->GetTopMargin() + fd->GetBottomMargin());
        } else {
            h = DocumentHeight;
        }
    }
    // The best height is a minimum, not a fixed size: content of 40 with a best height of 60 gives
    // 60, and content of 80 gives 80. When the content is ignored h is still 0 here, so the result
    // is 60 for both.
    if (FBestHeight > 0) h = std::max(h, Px(FBestHeight));
    return h;
}

// Measures the narrowest width the current content can take. An empty document and vertical text
// ask for nothing, and the result is in the pixels of the device described by sad.
TRVCoord TRVTableCellData::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TRVCoord MinLineWidth) {
    TCustomRVData* d = GetRVData();
    if (d->ItemCount() == 0 || IsVerticalText()) return 0;
    // A single empty text has no words to measure, so the indents of its paragraph stand for its
    // width. This path comes before the 10 pixel minimum below, so a cell without indents may ask
    // for 0.
    if (d->ItemCount() == 1 && d->GetItem(0)->StyleNo >= 0 && d->GetItemTextW(0).empty()) {
        TRVStyle* style = GetRVStyle();
        if (!style) return 0;
        const TParaInfo* para = style->ParaStyles()->GetItem(d->GetItem(0)->ParaNo);
        const TRVStyleLength sum = para->LeftIndent() + para->RightIndent() + para->FirstIndent();
        return style->GetAsDevicePixelsX(sum, sad, GetPixelsPerInch(), MinLineWidth, false);
    }
    // The content measures alike in the cell and in the cell editor (d is then the editor's
    // document): the columns laid out while the editor is open are the ones a fresh layout gives
    // after it closes. Content that needs no width (empty paragraphs) still claims 10 pixels.
    auto* fd = d == this ? this : dynamic_cast<TCustomRVFormattedData*>(d);
    if (!fd) return 0;
    const TRVCoord w = fd->CalculateMinDocWidthPlus(0, sad, RVCanvas);
    return w == 0 ? 10 : w;
}

// Answers from a width already measured in this pass instead of measuring again. True means that
// the known minimum width fits into Width; false may also mean that nothing is known, so it must
// not be read as proof that the content is wider.
bool TRVTableCellData::IsDocWidthNeededWithin(Integer FirstItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* RVCanvas, TRVCoord Width) {
    // Only where GetMinWidth measures the cell's own document from its first item: not for an
    // empty cell (its indents), vertical text (0) or an open editor (the editor's document).
    if (FirstItemNo != 0 || ItemCount() == 0 || IsVerticalText() || IsEdited()) return false;
    if (ItemCount() == 1 && GetItem(0)->StyleNo >= 0 && GetItemTextW(0).empty()) return false;
    TRVTableItemInfo* table = GetTable();
    TRVCoord minWidth = 0;
    return table && table->GetPassCellMinWidth(this, PSaD, RVCanvas, minWidth) && minWidth <= Width;
}

// Stored coordinates depend on the levels above as well, so the reset passes on to the document
// that holds the table and to the table itself. If that document is a cell, its own reset carries
// on upwards.
void TRVTableCellData::ResetSubCoords() {
    TRVItemFormattedData::ResetSubCoords();
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData())) doc->ResetSubCoords();
    table->ResetSubCoords();
}

// ---------------------------------------------------------------- reverse line order

TRVCoord RVReversedLinesY(TCustomRVFormattedData* Data, TRVCoord TopMargin, TRVCoord BottomMargin, TRVCoord Y,
    TRVCoord LineTopY, TRVCoord LineBottomY) {
    // Example for the formula below, with no margins: in a document 100 high, a line from 10 to 30
    // moves to 70 to 90. A point at 15, 5 below the top of its line, gives 100 - 30 + 5 = 75 and
    // is still 5 below the top.
    if (!Data->IsLineOrderReversed()) return Y;
    // The line's block is mirrored inside the document; the offset in the line stays.
    return Data->DocumentHeight - BottomMargin - LineBottomY + (Y - LineTopY) + TopMargin;
}

TRVCoord RVReversedLinesDItemTop(TCustomRVFormattedData* Data, Integer DrawItemNo, bool ObjectTop) {
    TRVDrawLineInfo* d = Data->DrawItems->Get(DrawItemNo);
    if (!Data->IsLineOrderReversed()) return ObjectTop ? d->GetObjectTop() : d->Top;
    // A floating object is mirrored as a block of its own.
    if (ObjectTop && dynamic_cast<TRVFloatingDrawLineInfo*>(d))
        return Data->GetTransformedY(d->GetObjectTop(), d->GetObjectTop(), d->GetObjectTop() + d->GetObjectHeight());
    // The bounds are those of the whole line that holds the item, taken before mirroring. Items of
    // different height on one line are thus moved by the same amount and keep their places
    // relative to each other; mirroring each by its own height would pull them apart.
    TRVCoord top = 0, bottom = 0;
    Integer first = 0, last = 0;
    Data->GetLineVerticalBoundsOrigEx(DrawItemNo, top, bottom, first, last);
    return Data->GetTransformedY(d->Top, top, bottom);
}

// Supplies the cell's margins to the shared mirroring function. The two methods below come back
// here through RVReversedLinesDItemTop, which finds the line's bounds and calls GetTransformedY on
// the document, so the formula exists in one place.
TRVCoord TRVTableCellData::GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) {
    return RVReversedLinesY(this, GetTopMargin(), GetBottomMargin(), Y, LineTopY, LineBottomY);
}

TRVCoord TRVTableCellData::GetTransformedDItemTop(Integer DrawItemNo) {
    return RVReversedLinesDItemTop(this, DrawItemNo, false);
}

TRVCoord TRVTableCellData::GetTransformedDItemObjectTop(Integer DrawItemNo) {
    return RVReversedLinesDItemTop(this, DrawItemNo, true);
}

// ---------------------------------------------------------------- other answers

bool TRVTableCellData::KeepTogether() const { return FList ? Row()->KeepTogether() : false; }

// Finds the document whose undo list holds the record. The result is null when the container is
// null or is not an undo record, and each caller tests for that.
static TCustomRVData* UndoOwner(rtl::TObject* ContainerUndoItem) {
    auto* ui = dynamic_cast<TRVUndoInfo*>(ContainerUndoItem);
    return ui ? ui->GetUndoListOwnerRVData() : nullptr;
}

// A cell in the undo list has no table to ask, so it takes the options of the document that owns
// the list, or empty options if there is none. The answer is kept for the running formatting pass.
TRVOptions TRVTableCellData::GetOptions() {
    const uint64_t pass = TRVFormatPassScope::Current();
    if (pass != 0 && pass == FOptionsPass) return FPassOptions;
    TRVOptions o;
    if (ContainerUndoItem) {
        if (TCustomRVData* owner = UndoOwner(ContainerUndoItem)) o = owner->GetOptions();
    } else {
        o = TRVItemFormattedData::GetOptions();
    }
    // Taken out whatever the source of the options was, so a cell does not inherit this option
    // from its document.
    o.Exclude(rvoClientTextWidth);
    FPassOptions = o;
    // The pass number is stored last, with the options it belongs to. Outside a pass it is 0,
    // which the test at the top refuses, so that answer is not used again.
    FOptionsPass = pass;
    return o;
}

// Follows the parents as long as they are cells and returns the outermost one, or this cell if its
// parent is not a cell. The kept answer holds while both the tree's epoch and the parent are
// unchanged; it is a plain pointer, so changes to the arrangement must go through
// RVItemDataTreeChanged, as the destructor does.
TRVTableCellData* TRVTableCellData::TopCell() {
    const uint64_t epoch = RVItemDataTreeEpoch();
    TCustomRVData* parent = GetParentData();
    if (FTopEpoch == epoch && FTopParent == parent) return FTopCell;
    // Each cell above finds and keeps its own top cell on the way: after a change of the
    // arrangement the chain is walked once, not once for every cell in it.
    auto* up = dynamic_cast<TRVTableCellData*>(parent);
    // The test against this keeps a cell that is reported as its own parent from calling itself
    // without end.
    TRVTableCellData* top = up && up != this ? up->TopCell() : this;
    FTopCell = top;
    FTopParent = parent;
    FTopEpoch = epoch;
    return top;
}

// Like TopCell, but it climbs through the absolute parents and keeps its answer in separate
// fields, because the two chains can end at different cells.
TRVTableCellData* TRVTableCellData::AbsoluteTopCell() {
    const uint64_t epoch = RVItemDataTreeEpoch();
    TCustomRVData* parent = GetAbsoluteParentData();
    if (FAbsTopEpoch == epoch && FAbsTopParent == parent) return FAbsTopCell;
    TRVTableCellData* up = dynamic_cast<TRVTableCellData*>(parent);
    // A cell editor's document is not a cell, so a table inside it would end the climb there. The
    // edited cell takes the document's place and the climb goes on from it to the tables above.
    if (!up)
        if (auto* editorDoc = dynamic_cast<TRVTableInplaceRVData*>(parent)) up = editorDoc->Cell();
    TRVTableCellData* top = up && up != this ? up->AbsoluteTopCell() : this;
    FAbsTopCell = top;
    FAbsTopParent = parent;
    FAbsTopEpoch = epoch;
    return top;
}

// The base class method is named in full on the top cell. A plain call would come back to this
// override, and a cell that is its own top cell would ask itself without end.
TRVStyle* TRVTableCellData::GetRVStyle() {
    const uint64_t pass = TRVFormatPassScope::Current();
    if (pass != 0 && pass == FStylePass) return FPassStyle;
    // Every cell between this one and its top cell answers its document's style sheet.
    FPassStyle = TopCell()->TRVItemFormattedData::GetRVStyle();
    FStylePass = pass;
    return FPassStyle;
}

namespace {

// The kept answer of Kept when it was given in the running pass while the cell was in document
// Parent, else Ask's answer, kept.
template <class T, class F>
T* KeptForPass(TRVTableCellData::TPassRoot<T>& Kept, TCustomRVData* Parent, F Ask) {
    const uint64_t pass = TRVFormatPassScope::Current();
    // The parent is compared as well as the pass, so that a cell moved to another document during
    // a pass does not go on giving the roots of the old one. Pass 0 does not match, so outside a
    // pass Ask runs at each call.
    if (pass != 0 && pass == Kept.Pass && Kept.Parent == Parent) return Kept.Value;
    Kept.Value = Ask();
    Kept.Pass = pass;
    Kept.Parent = Parent;
    return Kept.Value;
}

}  // namespace

// A cell's roots are its document's, and so those of its top cells.
TCustomRVData* TRVTableCellData::GetRootData() {
    // As in GetRVStyle, the base class method is called by its full name on the top cell, so the
    // call does not return to this override.
    return KeptForPass(FPassRoot, GetParentData(), [this] { return TopCell()->TRVItemFormattedData::GetRootData(); });
}

TCustomRVData* TRVTableCellData::GetAbsoluteRootData() {
    return KeptForPass(FPassAbsRoot, GetAbsoluteParentData(),
        [this] { return AbsoluteTopCell()->TRVItemFormattedData::GetAbsoluteRootData(); });
}

TCustomRVFormattedData* TRVTableCellData::GetRootFormattedData() {
    return KeptForPass(
        FPassRootFormatted, GetParentData(), [this] { return TRVItemFormattedData::GetRootFormattedData(); });
}

TCustomRVFormattedData* TRVTableCellData::GetAbsoluteRootFormattedData() {
    return KeptForPass(FPassAbsRootFormatted, GetAbsoluteParentData(),
        [this] { return TRVItemFormattedData::GetAbsoluteRootFormattedData(); });
}

TRVDataRootProperties* TRVTableCellData::GetRootProperties() {
    return KeptForPass(
        FPassRootProperties, GetAbsoluteParentData(), [this] { return TRVItemFormattedData::GetRootProperties(); });
}

fmx::TCanvas* TRVTableCellData::GetCanvas() {
    const uint64_t pass = TRVFormatPassScope::Current();
    if (pass != 0 && pass == FCanvasPass) return FPassCanvas;
    FPassCanvas = TRVItemFormattedData::GetCanvas();
    FCanvasPass = pass;
    return FPassCanvas;
}

// Null when the cell has no table or the table has no item number in a document, even with
// AllowCreate, so that no list is created for a table outside the document. Callers must test the
// result; GetSeqList and GetPrintFieldList follow the same rule.
TRVMarkerList* TRVTableCellData::GetMarkers(bool AllowCreate) {
    TRVTableItemInfo* table = GetTable();
    if (!table || table->GetMyItemNo() < 0) return nullptr;
    return TRVItemFormattedData::GetMarkers(AllowCreate);
}

TRVSeqList* TRVTableCellData::GetSeqList(bool AllowCreate) {
    TRVTableItemInfo* table = GetTable();
    if (!table || table->GetMyItemNo() < 0) return nullptr;
    return TRVItemFormattedData::GetSeqList(AllowCreate);
}

rtl::TList* TRVTableCellData::GetPrintFieldList(bool AllowCreate) {
    TRVTableItemInfo* table = GetTable();
    if (!table || table->GetMyItemNo() < 0) return nullptr;
    return TRVItemFormattedData::GetPrintFieldList(AllowCreate);
}

void TRVTableCellData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
    TCustomRVData* RVData) {
    // For a cell in the undo list the action is reported to the document that owns the list,
    // because the usual way up through the table no longer exists. Without an owner it is dropped.
    if (ContainerUndoItem) {
        if (TCustomRVData* owner = UndoOwner(ContainerUndoItem)) owner->ItemAction(Action, Item, Text, RVData);
        return;
    }
    TRVItemFormattedData::ItemAction(Action, Item, Text, RVData);
}

void TRVTableCellData::ControlAction(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo,
    TCustomRVItemInfo* Item) {
    // Only control items carry a control; the cell's ControlAction2 knows where it goes.
    if (TRVControlItemInfo* ctrl = RVAsControlItem(Item)) ControlAction2(RVData, Action, ItemNo, ctrl->Control);
}

// Sends a control's action to the document that deals with it: the owner of the undo list for a
// cell kept there, else the absolute root above the table's document. The levels between are not
// told.
void TRVTableCellData::ControlAction2(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo,
    rtl::TObject* Control) {
    if (ContainerUndoItem) {
        // Destroying is reported as destroying in the undo list, which lets the owner tell it from
        // the removal of a control still in the document. The item number becomes -1, since the
        // item has no place in that document now.
        if (TCustomRVData* owner = UndoOwner(ContainerUndoItem))
            owner->ControlAction2(RVData, Action == rvcaDestroy ? rvcaDestroyInUndoList : Action, -1, Control);
        return;
    }
    TRVTableItemInfo* table = GetTable();
    if (table && table->Rows()->MainRVData())
        table->Rows()->MainRVData()->GetAbsoluteRootData()->ControlAction2(RVData, Action, ItemNo, Control);
}

// The focus is recorded at each level on the way up: the base class notes the item, the table
// notes the cell, and the document above is told that its focused item is the table. The top level
// document and item number pass through unchanged.
void TRVTableCellData::AdjustFocus(Integer NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData,
    Integer TopLevelItemNo) {
    TRVItemFormattedData::AdjustFocus(NewFocusedItemNo, TopLevelRVData, TopLevelItemNo);
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    Integer r, c;
    // The row and column are read only after a successful search; they have no value before it.
    if (table->GetCellPosition(this, r, c)) {
        table->FFocusedCellRow = r;
        table->FFocusedCellCol = c;
    }
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData()))
        doc->AdjustFocus(table->GetMyItemNo(), TopLevelRVData, TopLevelItemNo);
}

// ---------------------------------------------------------------- chosen document, selection

void TRVTableCellData::AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) {
    if (TRVTableItemInfo* table = GetTable()) {
        Integer r, c;
        if (table->GetCellPosition(this, r, c)) {
            table->ChosenCellRow = r;
            table->ChosenCellCol = c;
        }
    }
    TRVItemFormattedData::AssignChosenRVData(RVData, Item);
    // The former choice has to be released before the new one is stored, because
    // UnassignChosenRVData compares its argument with FChosenRVData and clears both fields. Done
    // the other way round, it would throw away the new choice.
    if (FChosenRVData && RVData != FChosenRVData) UnassignChosenRVData(FChosenRVData);
    FChosenRVData = RVData;
    FChosenItem = Item;
}

void TRVTableCellData::UnassignChosenRVData(TCustomRVData* RVData) {
    TRVItemFormattedData::UnassignChosenRVData(RVData);
    // Deselecting the chosen document below can lead back here, since Deselect tells the document
    // above to unassign it. The state flag ends that circle at the second entry.
    if (State.Contains(rvstUnAssigningChosen)) return;
    TRVStateScope own(State, rvstUnAssigningChosen);
    TCustomRVData* rv = GetRVData();
    auto* cur = rv == this ? nullptr : dynamic_cast<TCustomRVFormattedData*>(rv);
    std::optional<TRVStateScope> curScope;
    // While the cell editor holds the content, its document gets the same flag for the length of
    // this call, so a call that arrives there is recognised as nested too.
    if (cur) curScope.emplace(cur->State, rvstUnAssigningChosen);
    // The caller may pass either the chosen document or the editor's document that stands in for
    // it at the moment; both mean the same choice. Any other document leaves the choice alone.
    if (FChosenRVData && (RVData == FChosenRVData || RVData == FChosenRVData->GetRVData())) {
        if (auto* chosenCur = dynamic_cast<TCustomRVFormattedData*>(FChosenRVData->GetRVData()))
            chosenCur->Deselect(nullptr, false);
        FChosenRVData = nullptr;
        if (FChosenItem) FChosenItem->CleanUpChosen();
        FChosenItem = nullptr;
    }
}

void TRVTableCellData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
    TRVItemFormattedData::Deselect(NewPartiallySelected, MakeEvent);
    // The base class has already dropped the selection. What follows concerns the documents above,
    // which a cell in the undo list does not have, and the flag stops the nested call that
    // unassigning the chosen document makes.
    if (ContainerUndoItem || State.Contains(rvstDeselecting)) return;
    TRVStateScope own(State, rvstDeselecting);
    // The cell's own document unless the cell editor holds it (no cast for the usual case).
    TCustomRVData* rv = GetRVData();
    auto* cur = rv == this ? nullptr : dynamic_cast<TCustomRVFormattedData*>(rv);
    std::optional<TRVStateScope> curScope;
    if (cur) curScope.emplace(cur->State, rvstDeselecting);
    TRVTableItemInfo* table = GetTable();
    // Without a partly selected item nothing in this cell remains chosen, so the document above
    // has to forget it. When one is given, the choice stays.
    if (!NewPartiallySelected && table)
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData()))
            doc->UnassignChosenRVData(this);
}

// ---------------------------------------------------------------- undo list

void TRVTableCellData::MovingToUndoList(rtl::TObject* AContainerUndoItem) {
    if (FBackgroundProperties) FBackgroundProperties->FreeThumbnail();
    // This has to happen while GetTable still finds the table: once ContainerUndoItem is set or
    // the list is cleared below, it returns null and the table would keep its pointer to a cell it
    // no longer has.
    if (TRVTableItemInfo* table = GetTable())
        if (table->FLastCellMovedAbove == this) table->FLastCellMovedAbove = nullptr;
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, AContainerUndoItem);
    ContainerUndoItem = AContainerUndoItem;
    // From here on the cell belongs to no row. Together with ContainerUndoItem this makes GetTable
    // return null, and options, item actions and control actions go to the owner of the undo list.
    SetList(nullptr);
}

// Ends the undo state before the items are told, so that what they ask of the cell is no longer
// sent to the undo list's owner. The cell is not put into a row's list here; GetTable finds a
// table only when that has been done too.
void TRVTableCellData::MovingFromUndoList() {
    ContainerUndoItem = nullptr;
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

// ---------------------------------------------------------------- properties

void TRVTableCellData::NotifyBackgroundChanged() {
    TRVTableItemInfo* table = GetTable();
    if (!table) return;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(table->Rows()->MainRVData())) doc->ResetAniBackground();
}

void TRVTableCellData::SetColor(TRVColor Value) {
    FColor = Value;
    NotifyBackgroundChanged();
}

void TRVTableCellData::SetOpacity(TRVOpacity Value) {
    FOpacity = Value;
    NotifyBackgroundChanged();
}

TRVGraphicFM* TRVTableCellData::BackgroundImage() const {
    return FBackgroundProperties ? FBackgroundProperties->GetImage() : nullptr;
}

// Puts a picture into the cell. With ACopy false the cell takes over Value, and the caller must
// not use or delete it afterwards. Passing the picture the cell already has changes nothing and
// takes nothing over.
void TRVTableCellData::SetBackgroundImage_(TRVGraphicFM* Value, bool ACopy) {
    if (Value == BackgroundImage()) return;
    // A picture without width does not cause the background object to be made; if one exists
    // already, it still receives the new value.
    if (Value && Value->GetWidth() > 0) BackgroundPropertiesAllocate();
    if (FBackgroundProperties) {
        TRVTableItemInfo* table = GetTable();
        FBackgroundProperties->AssignImage(Value, table ? table->Rows()->MainRVData() : nullptr, ACopy, this);
        // May delete the background object when everything in it is back to default, so it must
        // not be used after this without a new test.
        BackgroundPropertiesFinalize();
    } else if (Value && !ACopy) {
        delete Value;  // taken over, but there is nothing to show
    }
    NotifyBackgroundChanged();
}

TRVItemBackgroundStyle TRVTableCellData::BackgroundStyle() const {
    return FBackgroundProperties ? FBackgroundProperties->GetItemBackgroundStyle() : rvbsColor;
}

// Without a background object the style already reads as rvbsColor, so the object is made only for
// another style. Setting rvbsColor later can drop it again, if nothing else in it differs from the
// defaults.
void TRVTableCellData::SetBackgroundStyle(TRVItemBackgroundStyle Value) {
    if (Value == BackgroundStyle()) return;
    if (Value != rvbsColor) BackgroundPropertiesAllocate();
    if (!FBackgroundProperties) return;
    // The thumbnail belongs to the way the picture was shown so far, so it goes before the style
    // changes.
    FBackgroundProperties->FreeThumbnail();
    FBackgroundProperties->SetItemBackgroundStyle(Value);
    BackgroundPropertiesFinalize();
    NotifyBackgroundChanged();
}

// Null does not delete the object directly: an existing one is reset and the final step then drops
// it if all its properties are default. The same step removes an object just made for a Value that
// holds nothing but defaults.
void TRVTableCellData::SetBackgroundProperties(const TRVBackgroundProperties* Value) {
    if (Value) {
        BackgroundPropertiesAllocate();
        FBackgroundProperties->Assign(Value);
    } else if (FBackgroundProperties) {
        FBackgroundProperties->ResetProperties();
    }
    BackgroundPropertiesFinalize();
}

void TRVTableCellData::BackgroundPropertiesAllocate() {
    if (FBackgroundProperties) return;
    FBackgroundProperties = std::make_unique<TRVBackgroundProperties>(false, nullptr);
    // Its picture joins the graphic cache the table's picture is in (while the table is inserted).
    if (TRVTableItemInfo* table = GetTable(); table && table->BackgroundProperties())
        FBackgroundProperties->SetGraphicCache(table->BackgroundProperties()->GraphicCache());
}

// Keeps null and all-default equivalent, so a cell without a background carries no object. A
// pointer to the properties taken before this call may be invalid after it.
void TRVTableCellData::BackgroundPropertiesFinalize() {
    if (FBackgroundProperties && FBackgroundProperties->AreAllPropertiesDefault()) FBackgroundProperties.reset();
}

bool TRVTableCellData::HasBackgroundImage() const {
    return FBackgroundProperties && !FBackgroundProperties->IsEmptyImage();
}

void TRVTableCellData::SaveBackgroundImageToStream(rtl::TStream* Stream) {
    if (TRVGraphicFM* g = BackgroundImage()) g->SaveToStream(Stream, false);
}

void TRVTableCellData::SaveBackgroundImageToFile(const String& FileName) {
    if (TRVGraphicFM* g = BackgroundImage()) g->SaveToFile(FileName);
}

const rtl::TPropList& TRVTableCellData::PublishedProperties() const {
    using T = TRVTableCellData;
    // Built at the first call and shared by all cells, so the entries hold accessors and no state
    // of a particular cell. The names are also a contract: the table's setters change Hint and
    // BackgroundImageFileName by these names, so renaming an entry here breaks them.
    static const rtl::TPropList props = [] {
        auto never = [](const rtl::TPersistent*) { return false; };
        rtl::TPropList r{
            rtl::IntegerProperty<T>(u"Color_", &T::Color, &T::SetColor, 0, u"TRVColor"),
            rtl::IntegerProperty<T>(u"BorderColor_", &T::BorderColor, &T::SetBorderColor, 0, u"TRVColor"),
            rtl::IntegerProperty<T>(u"BorderLightColor_", &T::BorderLightColor, &T::SetBorderLightColor, 0,
                u"TRVColor"),
            rtl::IntegerProperty<T>(u"Opacity", &T::Opacity, &T::SetOpacity, 100000),
            rtl::IntegerProperty<T>(u"BestWidth", &T::BestWidth, &T::SetBestWidth, 0),
            rtl::IntegerProperty<T>(u"BestHeight", &T::BestHeight, &T::SetBestHeight, 0),
            rtl::ObjectProperty<T>(u"VisibleBorders",
                [](const T* t) -> rtl::TPersistent* { return t->VisibleBorders(); },
                [](T* t, rtl::TPersistent* v) {
                    // An object of another type is ignored, and the borders stay as they were.
                    if (auto* b = dynamic_cast<TRVBooleanRect*>(v)) t->SetVisibleBorders(b);
                }),
            rtl::EnumProperty<T, TRVCellVAlign>(u"VAlign", &T::VAlign, &T::SetVAlign, RVCellVAlignNames(), rvcVDefault),
            rtl::IntegerProperty<T>(u"BackgroundStyle", &T::BackgroundStyle, &T::SetBackgroundStyle, rvbsColor),
            rtl::StringProperty<T>(u"BackgroundImageFileName", &T::BackgroundImageFileName,
                &T::SetBackgroundImageFileName),
            rtl::BooleanProperty<T>(u"IgnoreContentHeight", &T::IgnoreContentHeight, &T::SetIgnoreContentHeight, false),
            rtl::StringProperty<T>(u"Hint", &T::Hint, &T::SetHint),
            rtl::EnumProperty<T, TRVDocRotation>(u"Rotation", &T::Rotation, &T::SetRotation,
                {u"rvrotNone", u"rvrot90", u"rvrot180", u"rvrot270"}, rvrotNone),
            rtl::StringProperty<T>(u"Tag", &T::Tag, &T::SetTag),
            rtl::SetProperty<T, TRVTableCellOptions>(u"Options", &T::Options, &T::SetCellOptions,
                RVTableCellOptionNames(), TRVTableCellOptions()),
        };
        // These four can be read and set by name but are not stored from this list. The colours
        // are written by DefineProperties instead, under names without the underscore.
        for (auto& p : r)
            if (p.Name == u"Color_" || p.Name == u"BorderColor_" || p.Name == u"BorderLightColor_" ||
                p.Name == u"BackgroundStyle")
                p.Stored(never);
        return r;
    }();
    return props;
}

// ---------------------------------------------------------------- colours

TRVColor TRVTableCellData::GetColor() {
    TRVTableItemInfo* table = GetTable();
    if (!table) return FColor;
    // The table's override colour goes before the cell's own, whatever the cell holds. Zero means
    // that no override is set, and the table then works out the colour for the cell's row and
    // column.
    if (TRVColor c = table->GetColor(rvtcCellOverrideColor)) return c;
    Integer r, c;
    if (!table->GetCellPosition(this, r, c)) return FColor;
    return table->GetCellColor(r, c, true, true);
}

// Follows the same steps as GetColor but passes false for both flags to the table. This is the
// variant GetItemBackground uses for the cell layer.
TRVColor TRVTableCellData::GetCellColor() {
    TRVTableItemInfo* table = GetTable();
    if (!table) return FColor;
    if (TRVColor c = table->GetColor(rvtcCellOverrideColor)) return c;
    Integer r, c;
    if (!table->GetCellPosition(this, r, c)) return FColor;
    return table->GetCellColor(r, c, false, false);
}

// ---------------------------------------------------------------- the background behind an item

namespace {
// What a layer (the cell's or the table's background) does to what lies below it.
enum TRVBackLayer { blEmpty, blPlainOpaque, blOpaqueWithPicture, blSemiTransparent };

// A bitmap being composed and the canvas drawing on it (ended when the object goes).
struct TRVComposedBitmap {
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> Canvas;
    // Ends the drawing on whichever path GetItemBackground returns, so its many early returns need
    // no closing call of their own.
    ~TRVComposedBitmap() {
        if (Canvas && GI) GI->DoneDrawing(Canvas, false);
    }
    // Canvas stays null when there is no graphic interface or the graphic is not a raster with a
    // bitmap. The drawing steps test for that and then do nothing.
    void Begin(TRVGraphicInterface* AGI, TRVGraphicFM* Bitmap) {
        GI = AGI;
        auto* raster = dynamic_cast<TRVRasterGraphicFM*>(Bitmap);
        if (GI && raster && raster->GetBitmap()) Canvas = GI->InitDrawing(raster->GetBitmap()->Canvas(), false);
    }
};
}  // namespace

// Answers with a plain Color, or with a picture in bmp when UseBitmap is true. The layers are,
// from the top, the paragraph, the selection, the cell, the table and the document behind the
// table; the search goes down until one hides the rest, and the picture is then painted from the
// bottom up.
void TRVTableCellData::GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
    std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface, bool AllowThumbnails,
    bool Printing, Integer LocalPageNo) {
    UseBitmap = false;
    Color = 0;
    TRVStyle* style = GetRVStyle();
    TRVTableItemInfo* table = GetTable();
    TCustomRVData* cur = GetRVData();
    // For an item number out of range, or a cell without a style sheet or table, the answer is
    // colour 0 and no bitmap.
    if (!style || !table || ItemNo < 0 || ItemNo >= cur->ItemCount()) return;
    const float ppi = GetPixelsPerInch();

    // 1. An opaque paragraph background wins outright.
    const TRVBackgroundRect* P = style->ParaStyles()->GetItem(cur->GetItemPara(ItemNo))->Background();
    if (P->Color() != 0 && P->Opacity() >= 100000) {
        Color = GetActualColor(P->Color());
        return;
    }
    const bool pVisible = P->Color() != 0 && P->Opacity() > 0;
    // 2. An opaque selection.
    if (!Printing && State.Contains(rvstCompletelySelected) && style->SelOpacity() >= 100000) {
        // A selection colour of 0 does not end the search; Color is then overwritten by the cell's
        // colour below.
        Color = style->SelColor();
        if (Color != 0) return;
    }
    // 3. The cell's own colour.
    const TRVColor cellColor = GetActualColor(GetCellColor());
    Color = cellColor;
    // 4, 5. The rectangle, in the cell's coordinates.
    TCustomRVItemInfo* item = cur->GetItem(ItemNo);
    auto* fcur = dynamic_cast<TCustomRVFormattedData*>(cur);
    // The caller's rectangle is replaced by the item's picture area inside its borders. This needs
    // a laid-out item: without a valid draw item number the given R is used.
    if (MakeImageRect && fcur && item->DrawItemNo >= 0 && item->DrawItemNo < fcur->DrawItems->Count()) {
        TRVDrawLineInfo* d = fcur->DrawItems->Get(item->DrawItemNo);
        const TRVCoord l = d->Left + style->GetAsPixels(item->GetBorderWidth(), ppi, 1);
        const TRVCoord t =
            fcur->GetTransformedDItemObjectTop(item->DrawItemNo) + style->GetAsPixels(item->GetBorderHeight(), ppi, 1);
        R = fmx::TRectF{l, t, l + item->GetImageWidth(style, ppi), t + item->GetImageHeight(style, ppi)};
    }
    // Until now R is in the coordinates of the current document. The offsets below move it into
    // the cell: by the alignment shift for the editor's document, by the paddings for the cell's
    // own.
    const bool edited = IsEdited();
    if (edited) R.Offset(0, GetExtraVOffs());
    // RVRotateBitmap makes its result 2 pixels smaller, so a rotated cell composes 1 more on
    // every side.
    if (FRotation != rvrotNone) R.Inflate(1, 1);
    if (!edited)
        R.Offset(style->GetAsPixels(table->CellHPadding(), ppi, 1), style->GetAsPixels(table->CellVPadding(), ppi, 1));
    // The same area seen from the bitmap, which starts at 0, 0. All painting below uses these
    // coordinates, so the cell and the table are placed by subtracting R.Left and R.Top.
    const fmx::TRectF whole{0, 0, R.Width(), R.Height()};

    // 6. The cell layer.
    TRVBackLayer cellLayer;
    const bool cellBP = FBackgroundProperties && FBackgroundProperties->IsVisible();
    if (cellBP || pVisible || HasExtraBackground()) {
        // A visible paragraph background needs a bitmap even over a plain opaque cell colour, so
        // that case counts as opaque with picture and not as plain. With no cell colour and no
        // opaque picture the layers below can show through.
        cellLayer = (Color != 0 && FOpacity >= 100000) || (cellBP && !FBackgroundProperties->IsSemitransparent())
                        ? blOpaqueWithPicture
                        : blSemiTransparent;
    } else if (Color == 0 || FOpacity <= 0) {
        cellLayer = blEmpty;
    } else {
        cellLayer = FOpacity >= 100000 ? blPlainOpaque : blSemiTransparent;
    }

    TRVComposedBitmap composing;
    // Color is handed to the new bitmap as its colour, so it must already be that of the lowest
    // layer: steps 9 and 10 set it to the table's colour before they call this.
    auto makeBitmap = [&] {
        UseBitmap = true;
        bmp.reset();
        // Sizes are rounded to whole pixels and kept at 1 or more: a width of 30.4 gives 30, and
        // 0.3 rounds to 0 and becomes 1.
        const Integer w = static_cast<Integer>(std::nearbyint(R.Right - R.Left));
        const Integer h = static_cast<Integer>(std::nearbyint(R.Bottom - R.Top));
        bmp = RVGetGraphicHandler()->CreateBitmap(std::max(w, 1), std::max(h, 1), true, Color);
        composing.Begin(GraphicInterface, bmp.get());
    };
    auto drawCellLayer = [&] {
        if (!composing.Canvas) return;
        if (FBackgroundProperties) {
            // The cell's full area is passed, not just the part wanted, so that a stretched or
            // tiled picture falls where it does in the cell. With R.Left 30 and a cell 200 wide it
            // runs from -30 to 170. The colour is cellColor because Color may hold the table's by
            // now.
            FBackgroundProperties->Draw(composing.Canvas.get(), whole, fmx::TRectF{-R.Left, -R.Top, -R.Left + FWidth,
                -R.Top + FHeight}, fmx::TRectF{-R.Left, -R.Top, -R.Left + FWidth, -R.Top + FHeight}, cellColor, FOpacity,
                true, false, GraphicInterface, this, this, AllowThumbnails, style, ppi, 1, 1);
        } else if (cellColor != 0 && FOpacity > 0) {
            GraphicInterface->FillRectAlpha(composing.Canvas.get(), whole, cellColor, RVOpacityToAlpha(FOpacity));
        }
        DrawExtraBackground(composing.Canvas.get(), whole);
    };
    // The paragraph lies above the cell and the table, so this is called last on each path that
    // paints the layers.
    auto drawP = [&] {
        if (!composing.Canvas) return;
        TRVDataRootProperties* rp = GetRootProperties();
        P->Draw(whole, composing.Canvas.get(), Printing, GetScreenColorMode(), rp && rp->DarkMode, GraphicInterface,
            true, GetParentControl());
    };

    // 7.
    if (cellLayer == blPlainOpaque) return;
    // Nothing below the cell can show, so the table and the document are not asked. Color still
    // holds the cell's colour here and becomes the base of the bitmap.
    if (cellLayer == blOpaqueWithPicture) {
        makeBitmap();
        drawCellLayer();
        drawP();
        return;
    }

    // 8. The table layer.
    TCustomRVData* tableDoc = table->Rows()->MainRVData();
    TRVStyle* tstyle = tableDoc ? tableDoc->GetRVStyle() : nullptr;
    // The table is an item in a paragraph of its own document, and that paragraph's background
    // shows behind the table. T is null when the document or its style sheet is missing, which the
    // tests below allow for.
    const TRVBackgroundRect* T = tstyle ? tstyle->ParaStyles()->GetItem(table->ParaNo)->Background() : nullptr;
    const TRVColor TC = table->GetColor(rvtcColor);
    const TRVOpacity tOp = table->Opacity();
    const bool tColor = T && T->Color() != 0;
    TRVBackgroundProperties* tBP = table->BackgroundProperties();
    TRVBackLayer tableLayer;
    if (tBP->IsVisible()) {
        tableLayer = (TC != 0 && tOp >= 100000) || (tColor && T->Opacity() >= 100000) || !tBP->IsSemitransparent()
                         ? blOpaqueWithPicture
                         : blSemiTransparent;
    } else if ((TC != 0 && tOp != 0) || (tColor && T->Opacity() != 0)) {
        // The table's opacity is tested first: a table colour at 50000 is semi-transparent even in
        // a paragraph with an opaque background.
        if (tOp < 100000)
            tableLayer = blSemiTransparent;
        else
            tableLayer = !T || T->Opacity() >= 100000 ? blPlainOpaque : blSemiTransparent;
    } else {
        tableLayer = blEmpty;
    }
    // The table's own colour goes before that of its paragraph; 0 means that neither is set.
    const TRVColor tableColor = TC != 0 ? GetActualColor(TC) : (tColor ? GetActualColor(T->Color()) : 0);
    auto drawTableLayer = [&] {
        if (!composing.Canvas) return;
        // The table's corner seen from the bitmap. For a cell at 150 in its table and R.Left 20
        // this gives -170, so the bitmap shows the part of the table that starts at 170, and a
        // table picture runs on unbroken from cell to cell.
        const TRVCoord x = -FLeft - R.Left, y = -FTop - R.Top;
        const fmx::TRectF content{x, y, x + table->Fmt->FWidth, y + table->Fmt->FHeight};
        tBP->Draw(composing.Canvas.get(), whole, content, content, tableColor, tOp, true, false, GraphicInterface,
            tableDoc, table, AllowThumbnails, style, ppi, 1, 1);
    };

    // 9.
    if (tableLayer == blPlainOpaque) {
        Color = tableColor;
        // An empty cell layer also means that the paragraph has no visible background, as that
        // would have made the layer semi-transparent. The table's colour is therefore the complete
        // answer.
        if (cellLayer == blEmpty) return;
        makeBitmap();
        drawCellLayer();
        drawP();
        return;
    }
    // 10.
    if (tableLayer == blOpaqueWithPicture) {
        Color = tableColor;
        makeBitmap();
        drawTableLayer();
        if (cellLayer != blEmpty) drawCellLayer();
        drawP();
        return;
    }
    // 11. What the table's document shows behind the table.
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(tableDoc)) {
        TRVCoord tl = 0, tt = 0;
        table->GetItemCoords(tl, tt);
        fmx::TRectF dr = R;
        dr.Offset(tl + FLeft, tt + FTop);
        // The document above is asked in the same way for the area behind the table, with the
        // rectangle already moved into its coordinates, so MakeImageRect is false. In a nested
        // table this document is a cell, and the search goes on up from there.
        doc->GetItemBackground(table->GetMyItemNo(), dr, false, Color, bmp, UseBitmap, GraphicInterface,
            AllowThumbnails, Printing, LocalPageNo);
        if (UseBitmap && bmp) {
            // The bitmap comes back in the orientation of the document above and is turned to
            // match. The turn takes 2 pixels off the size, which are those that a rotated cell
            // adds around its rectangle. Drawing then goes on over the same bitmap.
            RVRotateBitmap(bmp, doc->GetRealRotation(false), GraphicInterface);
            composing.Begin(GraphicInterface, bmp.get());
        }
    }
    if (tableLayer == blSemiTransparent) {
        // If the document above answered with a plain colour, the bitmap starts from that colour
        // and the layers are painted over it. If it gave a bitmap, that one is used.
        if (!UseBitmap) makeBitmap();
        if (tBP->IsVisible())
            drawTableLayer();
        else if (TC != 0 && tOp > 0 && composing.Canvas)
            GraphicInterface->FillRectAlpha(composing.Canvas.get(), whole, GetActualColor(TC), RVOpacityToAlpha(tOp));
    }
    // With an empty cell layer the result so far is returned unchanged, be it a colour or a
    // bitmap.
    if (cellLayer == blSemiTransparent) {
        if (!UseBitmap) makeBitmap();
        drawCellLayer();
        drawP();
    }
}

// ---------------------------------------------------------------- streamed extras

const rtl::TPropList& TRVBackgroundPropertiesSW::PublishedProperties() const {
    using T = TRVBackgroundPropertiesSW;
    // A wrapper with the single property BP, so that the background properties can be written and
    // read as a component stream of their own.
    static const rtl::TPropList props{rtl::ObjectProperty<T>(u"BP",
        [](const T* t) -> rtl::TPersistent* { return t->BP(); }, [](T* t, rtl::TPersistent* v) { t->SetBP(v); })};
    return props;
}

// Declares what the property list cannot store. Each entry pairs a reader and a writer with a
// condition for writing, so a cell with default values adds none of these entries; the readers are
// there whatever the condition says.
void TRVTableCellData::DefineProperties(rtl::TFiler* Filer) {
    using namespace std::string_view_literals;  // names of a known length, not measured per cell
    TRVTableItemInfo* table = GetTable();
    // The cell's document: a 32-bit count and that many bytes of RVF.
    Filer->DefineBinaryProperty(u"Data"sv,
        [this, table](rtl::TStream* Stream) {
            try {
                // A cell that the cell list's read made and nothing has filled yet has nothing
                // to clear; any other cell is cleared (reading clears it too; an empty one needs
                // no clearing before).
                TRVTableStreamSaveInfo* si = table ? table->StreamSaveInfo() : nullptr;
                if (si && si->UntouchedCell == this && ItemCount() == 0) {
                    si->UntouchedCell = nullptr;
                    LoadRVFSubDocument(Stream, false);
                    return;
                }
                // The mark is valid for one read. Removing it here makes sure that a later read
                // into this cell takes the clearing path.
                if (si && si->UntouchedCell == this) si->UntouchedCell = nullptr;
                if (ItemCount() > 0) Clear();
                LoadRVFSubDocument(Stream);
            } catch (const rtl::EReadError&) {
                // Already the error the loader expects, so it passes with its own message instead
                // of being replaced by the general one below.
                throw;
            } catch (...) {
                // A failure that input can cause reads as the cell's read error; any other is a
                // programming error, reported through the failure hook (test and fuzz programs
                // abort there), and still a read error for the loader in a program.
                rtl::InputFailureOnly();
                throw rtl::EReadError(rvmsg::RVFSubDocReadError);
            }
        },
        [this](rtl::TStream* Stream) {
            // In a printed part, the page of the printed content that the part shows.
            TRVTableItemInfo* t = GetTable();
            // Looked up again when the writer runs. With printed content that has pages, the
            // part's page is saved in place of the cell's whole document.
            TRVTableStreamSaveInfo* si = t ? t->StreamSaveInfo() : nullptr;
            if (si && si->CellPtblRVData && RVPrintedCellHasPages(si->CellPtblRVData))
                RVSavePrintedCellPage(Stream, si->CellPtblRVData, si->CellPage);
            else
                SaveRVFSubDocument(Stream);
        },
        !State.Contains(rvstDoNotSaveContent) && HasData(true));
    // The picture: the length and bytes of its file extension, then its bytes with a size; only
    // when the table's save writes pictures (always outside a table save).
    const bool savePictures = !table || !table->StreamSaveInfo() || table->StreamSaveInfo()->SavePictures;
    Filer->DefineBinaryProperty(u"BackgroundImg"sv,
        [this, table](rtl::TStream* Stream) {
            // An empty block leaves the present picture alone. The new one is read in full before
            // the old is removed, so a failure while reading does not cost the cell its picture.
            if (Stream->Position() >= Stream->Size()) return;
            std::unique_ptr<TRVGraphicFM> g =
                RVReadTableBackgroundImg(Stream, table ? table->Rows()->MainRVData() : nullptr);
            SetBackgroundImage_(nullptr, true);
            // The picture is handed over and not copied. SetBackgroundImage_ also deletes it when
            // it has nothing to show, so nothing is left to free here.
            if (g) SetBackgroundImage_(g.release(), false);
        },
        [this](rtl::TStream* Stream) { RVWriteTableBackgroundImg(Stream, BackgroundImage()); },
        !State.Contains(rvstDoNotSaveContent) && HasBackgroundImage() && savePictures);
    Filer->DefineProperty(u"Color"sv, [this](rtl::TReader* R) { SetColor(RVReadColorFromTColor(R)); },
        [this](rtl::TWriter* W) { RVWriteColorAsTColor(FColor, W); }, FColor != 0);
    Filer->DefineProperty(u"BorderColor"sv, [this](rtl::TReader* R) { FBorderColor = RVReadColorFromTColor(R); },
        [this](rtl::TWriter* W) { RVWriteColorAsTColor(FBorderColor, W); }, FBorderColor != 0);
    Filer->DefineProperty(u"BorderLightColor"sv, [this](rtl::TReader* R) { FBorderLightColor = RVReadColorFromTColor(R); },
        [this](rtl::TWriter* W) { RVWriteColorAsTColor(FBorderLightColor, W); }, FBorderLightColor != 0);
    // The top byte of a colour is its alpha. The plain colour entries use a form without alpha, so
    // a further entry is written for a colour that is not opaque: an alpha of 128 is below 255 and
    // is stored, 255 is not. Zero is no colour and is left out.
    auto translucent = [](TRVColor C) { return C != 0 && (C >> 24) < 255; };
    Filer->DefineProperty(u"ColorOpacity"sv,
        [this](rtl::TReader* R) {
            // Changes the alpha inside the colour read before, so the Color entry has to come
            // first in the stream. SetColor then stores the same value again for the sake of its
            // background notification.
            RVReadColorAlpha(FColor, R);
            SetColor(FColor);
        },
        [this](rtl::TWriter* W) { RVWriteColorAlpha(FColor, W); }, translucent(FColor));
    Filer->DefineProperty(u"BorderColorOpacity"sv, [this](rtl::TReader* R) { RVReadColorAlpha(FBorderColor, R); },
        [this](rtl::TWriter* W) { RVWriteColorAlpha(FBorderColor, W); }, translucent(FBorderColor));
    Filer->DefineProperty(u"BorderLightColorOpacity"sv,
        [this](rtl::TReader* R) { RVReadColorAlpha(FBorderLightColor, R); },
        [this](rtl::TWriter* W) { RVWriteColorAlpha(FBorderLightColor, W); }, translucent(FBorderLightColor));
    // The placement: a nested component stream of a wrapper whose BP is the properties.
    Filer->DefineBinaryProperty(u"BackgroundProps"sv,
        [this](rtl::TStream* Stream) {
            // The wrapper reads into an existing object, so one must be there before it starts.
            // The final step runs on success and on failure alike, so a stream that sets nothing,
            // or breaks off early, does not leave an all-default object behind.
            BackgroundPropertiesAllocate();
            try {
                TRVBackgroundPropertiesSW sw(FBackgroundProperties.get());
                rtl::TReader reader(Stream, 4096);
                reader.ReadRootComponent(&sw);
            } catch (...) {
                BackgroundPropertiesFinalize();
                throw;
            }
            BackgroundPropertiesFinalize();
        },
        [this](rtl::TStream* Stream) {
            // The writer needs no null test: the condition below lets it run only with a
            // background object whose settings other than the picture differ from the defaults.
            TRVBackgroundPropertiesSW sw(FBackgroundProperties.get());
            rtl::TWriter writer(Stream, 4096);
            writer.WriteDescendent(&sw, nullptr);
        },
        FBackgroundProperties && !FBackgroundProperties->AreAllNonImagePropertiesDefault());
}
