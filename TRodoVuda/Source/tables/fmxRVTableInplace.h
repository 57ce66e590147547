// The cell editor: an editor control laid exactly over one table cell while the cell is edited.
// When a cell is entered (TRVTableItemInfo::CreateInplace, fmxRVTableInplaceTable.cpp) the cell's
// items move into the editor's document; when the editor goes they move back
// (TRVTableItemInfo::InplaceDeleted). Meanwhile the editor hands to the table and to the editor of
// the table's document (the parent editor) everything that concerns them: leaving the cell with
// the keyboard, Tab, undo and redo beyond its own history, clicks and drags, hyperlink numbering,
// scrolling. The editor never scrolls itself: it is as large as its cell.
//
// Actions that end the editor's life are never run inside the editor's own event handling:
// they are posted to the editor (messages 1034, 1035, 1036, 1042, 1043) and run after the
// current event. The queue drops the messages of an editor that no longer exists (the control
// unregisters itself in its destructor), with their data objects.
#pragma once

#include <functional>

#include "editing/fmxRodoVudaEdit.h"
#include "tables/fmxRVTable.h"

class TRVTableInplaceEdit;

// The posted messages of the cell editor.
constexpr Cardinal WM_RVINPLACEGETOUT = 1034;     // leave the cell; WParam a TRVCellDirection
constexpr Cardinal WM_RVINPLACEUNDO = 1035;       // undo the groups handed back by the document
constexpr Cardinal WM_RVINPLACEREDO = 1036;       // redo them
constexpr Cardinal WM_RVINPLACESELGETOUT = 1042;  // leave while selecting; WParam a key code 37..40
constexpr Cardinal WM_RVINPLACECLOSE = 1043;      // close the editor
// WParam of a close that the table may withdraw (TRVTableItemInfo::KeepInplaceChosen); 0 closes
// in every case.
constexpr intptr_t InplaceCloseWithdrawable = 1;

// Called after every change of the cell editor's document.
using TRVTableInplaceChangeEvent = std::function<void(TCustomRodoVudaEdit* Sender, bool ClearRedo)>;

// The cell editor's document: the edited cell answers for it wherever the document is asked
// where it lives (its source, parent, root, owner item, rotation and page breaks).
class TRVTableInplaceRVData : public TRVEditRVData {
public:
    explicit TRVTableInplaceRVData(TCustomRodoVuda* AOwner) : TRVEditRVData(AOwner) {}
    String ClassName() const override { return u"TRVTableInplaceRVData"; }
    TRVTableInplaceEdit* InplaceEdit() const;
    TRVTableCellData* Cell() const;

    TCustomRVData* GetSourceRVData() override;
    TCustomRVData* GetAbsoluteParentData() override;
    TCustomRVData* GetAbsoluteRootData() override;
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override;
    TCustomRVItemInfo* GetOwnerItem() override;
    TRVUnicodeString GetItemHint(TCustomRVData* RVData, Integer ItemNo,
        const TRVUnicodeString& UpperRVDataHint) override;
    // Hyperlinks are numbered by the parent document (the table numbers the editor's links
    // through ReallyBuildJumpsInfo); -100 tells the caller so.
    Integer BuildJumpsInfo(bool IgnoreReadOnly) override;
    Integer ReallyBuildJumpsInfo() { return TRVEditRVData::BuildJumpsInfo(true); }
    void ClearJumpsInfo() override;
    void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) override;
    // The table paints the cell's background under the editor.
    void DrawBackground(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface, bool AllowThumbnails,
        bool Printing, const fmx::TRectF& ARect, const fmx::TPointF& AOrigin) override;
    // The cell's background properties while the cell is not shown completely selected (the
    // editor's own otherwise, or when the cell has none); item backgrounds are the cell's.
    TRVBackgroundProperties* GetBackground() override;
    void GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
        std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface,
        bool AllowThumbnails, bool Printing, Integer LocalPageNo) override;
    // The parent editor scrolls to show the rectangle (the cell editor never scrolls).
    void ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) override;
    TRVVerticalAlign GetVerticalAlign() override { return VAlignment; }
    // A double click on a word is raised by the root control (posted as message 1039).
    void DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo) override;
    // A cell holds no page breaks (a form feed typed in it ends the paragraph only).
    bool SupportsPageBreaks() const override { return false; }
    // The cell's content origin less the paddings (this document's margins, exchanged for
    // vertical text).
    void GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) override;
    // Controls (and the editor of a table inside this cell) are children of the root control:
    // this document starts at the editor's place there.
    void GetOriginForInsertedControls(TRVCoord& ALeft, TRVCoord& ATop) override;
    TRVCoord GetHOffs() override;
    TRVCoord GetVOffs() override;
    // The ordinary painting, with the selection overlay when the cell is completely selected
    // and the selection colour translucent. Painting itself (not drawn by the table), the
    // editor applies the rotation of the documents it lies in, offset by the clip rectangle's
    // corner, and takes it away afterwards (also when painting fails).
    void PaintTo(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, bool StrictTop, bool StrictBottom,
        bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, TRVCoord ExtraXOffs, TRVCoord ExtraYOffs,
        Integer MinDItemNo, Integer MaxDItemNo, TRVPaintItemPart* MinItemPart, TRVPaintItemPart* MaxItemPart,
        bool ForMetafile, bool NoMetafiles) override;

    bool resized = false;
    bool DrawOnParentMode = false;
    TRVVerticalAlign VAlignment = rvveraTop;

    // The editor's canvas, or its parent document's while the editor has none (it is shown in
    // no window yet). The editor formats and measures on it as its parent document does: never
    // through a separate format canvas the parent does not use.
    fmx::TCanvas* GetCanvas() override;

    // A cell editor loads no saved layout.
    bool CanLoadLayout() const override { return false; }

    // ---- the edited cell's rotation, fonts, line order and page breaks: the document is laid
    // out along the cell's rotated axis and shown as the cell shows its own content.
    TRVDocRotation GetRotation() override;
    bool UseVerticalFonts() override;
    bool IsLineOrderReversed() override;
    TRVSoftPageBreakList* GetSoftPageBreaks() override;
    // The cell's box before rotation, in this document's coordinates (which hold the paddings
    // as margins).
    void GetPrerotatedSize(TRVCoord& W, TRVCoord& H) override;
    // Height for width (and back) when the text runs really vertically, the documents this one
    // lies in counted.
    TRVCoord GetAreaWidthRot() override;
    TRVCoord GetWidthRot() override;
    TRVCoord GetHeightRot() override;
    // With the cell's lines in reversed order, each line's block is mirrored between the
    // margins; otherwise the plain values.
    TRVCoord GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) override;
    TRVCoord GetTransformedDItemTop(Integer DrawItemNo) override;
    TRVCoord GetTransformedDItemObjectTop(Integer DrawItemNo) override;

    // A margin (standard pixels) in this document's pixels: at the document's resolution, which
    // the zoom of the document it lies in sets.
    TRVCoord MarginPixels(Integer Margin);

private:
    // The table's cell paddings in this document's pixels.
    void PaddingPixels(TRVCoord& H, TRVCoord& V);
};

class TRVTableInplaceEdit : public TCustomRodoVudaEdit {
public:
    TRVTableInplaceEdit();
    // Hands the cell back to the table (TRVTableItemInfo::InplaceDeleted) and returns the focus to
    // the parent editor unless clearing.
    ~TRVTableInplaceEdit() override;
    String ClassName() const override { return u"TRVTableInplaceEdit"; }
    TRodoVudaRVDataClass GetDataClass() override;
    TRVTableInplaceRVData* InplaceRVData() const { return static_cast<TRVTableInplaceRVData*>(RVData.get()); }

    void SetCell(Integer Row, Integer Col, TRVTableItemInfo* Table, TRVPixelLength CellHPadding,
        TRVPixelLength CellVPadding);
    // The paddings become the margins (exchanged for vertical text).
    void SetCellPaddings(TRVPixelLength CellHPadding, TRVPixelLength CellVPadding);
    void UpdateVerticalAlignment();
    void SetParentRVData(TCustomRVFormattedData* ARVData);
    // The editor goes as part of clearing: its content is not formatted back, no focus returns.
    void SetClearingState() { FClearing = true; }
    bool Clearing() const { return FClearing; }
    // Reports and clears the flag set when the document area was resized.
    bool resized();
    // The editor's width over its cell: the cell's content width and the editor's margins
    // (whole standard pixels, in the document's pixels at its zoom), so that the text wraps at
    // the width it has in the cell also when the paddings are fractions of a pixel. A cell of
    // vertical text: the cell's width.
    TRVCoord WidthForCell() const;
    // The nearest editor control up the parent chain (the editor of the table's document).
    TCustomRodoVudaEdit* ParentEditor() const;
    // From the editor's client coordinates to the client coordinates of the parent document's
    // control.
    void ConvertCoordToParentEditor(float& X, float& Y);
    void SelectCompletely(bool Select);
    // The framework's mouse capture for the editor: a press in a cell keeps reaching the editor
    // while the pointer is dragged out of it.
    void CaptureMouseInput();
    void ReleaseMouseInput();
    bool HasMouseCapture() const;

    TRVTableItemInfo* Table() const { return FTable; }
    TRVTableCellData* Cell() const { return FCell; }
    Integer Row() const { return FRow; }
    Integer Col() const { return FCol; }
    TCustomRVFormattedData* ParentRVData() const { return FRVData; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    // Read through the editor of the table's document, or-ed with the editor's own field (set
    // while handed-back undo groups wait for their posted message).
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;

    // ---- overrides
    void KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) override;
    void DoCaretGetOutEx(TRVGetOutDirection Direction, bool Selecting) override;
    void DoChange(bool AClearRedo) override;
    void Undo() override;
    void Redo() override;
    bool BeforeChange(bool FromOutside) override;
    void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    // A drag out of the cell extends the table's cell selection through the parent control.
    void MouseMove(fmx::TShiftState Shift, float X, float Y) override;
    // Clicks, drops, the end of a drag and long taps are the root control's events: posted to it
    // (message 1039) and raised there after the current event.
    void Click() override;
    void DragEnd() override;
    void DragDrop(const fmx::TDragObject& Data, const fmx::TPointF& Point) override;
    void DoLongTap(const fmx::TPointF& P) override;
    // The control showing the table's document, and the root document's control.
    TCustomRodoVuda* ParentRVControl() const;
    TCustomRodoVuda* RootRVControl() const;
    // The parent shows through a cell without an opaque background: only then does the editor
    // repaint when its parent is refreshed with it (after scrolling, for one).
    bool IsTransparent() override { return FTransparent; }
    // No background of its own (the table paints the cell's under the editor), except the
    // selection colour of a completely selected editor (SelectCompletely).
    void Paint() override;
    // The reader settings and the document parameters are those of the control showing the
    // table's document (the editor has no document property of its own).
    TRVCustomRTFReaderProperties* RTFReadProperties() override;
    bool DocParametersAssigned() const override;
    // The content control takes the editor's whole area at (0, 0).
    void ForceRealignContent();
    void RefreshWithInplace(bool Repaint) override;
    void SetVPos(float p, bool Redraw) override { (void)p, (void)Redraw; }
    void SetHScrollPos(float Value) override { (void)Value; }

    TRVTableInplaceChangeEvent OnChangeEx;

    // ---- fields (in the order of the design)
    TCustomRVFormattedData* FRVData = nullptr;
    TRVTableItemInfo* FTable = nullptr;
    bool FClearing = false;
    TRVColor FColor = 0;
    bool FTransparent = false;
    Integer FTableItemNo = -1;
    TRVTableCellData* FCell = nullptr;
    Integer FRow = -1, FCol = -1;

private:
    // The end of the left button's press in this editor: the cell selection it began in the
    // table ends, and the editor closes when that selection holds other cells too (it was shown
    // completely selected), else shows its own selection again.
    void EndCellSelection();
    void WMInplaceGetOut(TRVMessage& Message);
    void WMInplaceUndoRedo(bool IsRedo);
    void WMInplaceSelGetOut(TRVMessage& Message);
    void WMInplaceClose(TRVMessage& Message);
    bool FDestroying = false;
    friend class TRVTableItemInfo;
};

// The class the tables create their cell editors through (an application may derive from it).
using TRVTableInplaceEditFactory = TRVTableInplaceEdit* (*)();
extern TRVTableInplaceEditFactory RVTableInplaceEditFactory;
