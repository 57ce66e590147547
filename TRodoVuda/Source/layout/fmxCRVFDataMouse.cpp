// Mouse input and selecting in the formatted document.
#include "layout/fmxCRVFData.h"

void TRVSelectingInfo::InitE(TRVSelectingState ASWordState) { (void)ASWordState; }
bool TRVSelectingInfo::IsInSWord(Integer, Integer) const { return false; }
bool TRVSelectingInfo::IsAboveSWord(Integer, Integer) const { return false; }
bool TRVSelectingInfo::IsBelowSWord(Integer, Integer) const { return false; }
bool TRVSelectingInfo::AreWordsEqual() const { return false; }
bool TRVSelectingInfo::IsEWord(Integer, Integer, Integer) const { return false; }
bool TRVSelectingInfo::IsEFreeStateNeeded(Integer, Integer) const { return false; }

void TCustomRVFormattedData::MouseDown(fmx::TMouseButton, fmx::TShiftState, TRVCoord, TRVCoord) {}
void TCustomRVFormattedData::MouseMove(fmx::TShiftState, TRVCoord, TRVCoord) {}
void TCustomRVFormattedData::MouseUp(fmx::TMouseButton, fmx::TShiftState, TRVCoord, TRVCoord) {}
void TCustomRVFormattedData::MouseLeave() {}
void TCustomRVFormattedData::DblClick() {}
void TCustomRVFormattedData::DblClickAt(const fmx::TPointF&) {}
void TCustomRVFormattedData::TripleClick() {}
bool TCustomRVFormattedData::IsAboveLineSelectMargin(TRVCoord, TRVCoord) { return false; }
void TCustomRVFormattedData::UpdateDrawItemUnderMouse(TRVCoord, TRVCoord, TRVCoord, TRVCoord) {}
bool TCustomRVFormattedData::AdjustSelectionByMouse(TRVCoord, TRVCoord) { return false; }
bool TCustomRVFormattedData::AdjustLineSelectionByMouse(TRVCoord, TRVCoord) { return false; }
bool TCustomRVFormattedData::IsInsideWord(Integer, Integer) { return false; }
void TCustomRVFormattedData::GetWordBoundsInDrawItem(Integer, Integer DrawItemOffs, Integer& WordStart, Integer& WordEnd) {
    WordStart = WordEnd = DrawItemOffs;
}
void TCustomRVFormattedData::SetCursor(TCursor Cursor) { FControlCursor = Cursor; }
void TCustomRVFormattedData::SetClickCoords(TRVCoord, TRVCoord) {}
bool TCustomRVFormattedData::CanStartDragging(TRVCoord, TRVCoord) { return false; }
bool TCustomRVFormattedData::IsDragAllowed() { return false; }
void TCustomRVFormattedData::SetMouseCapture(TCustomRVItemInfo* Item, TRVCoord& Left, TRVCoord& Top) {
    FCaptureMouseItem = Item;
    Left = Top = 0;
}
void TCustomRVFormattedData::ReleaseMouseCapture(TCustomRVItemInfo* Item) {
    if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
}
void TCustomRVFormattedData::DestroyItem(TCustomRVItemInfo* Item, bool Clearing) {
    TCustomRVData::DestroyItem(Item, Clearing);
}
void TCustomRVFormattedData::AssignXorDrawing(TRVFMXCanvas*, TRVXorDrawingEvent Event, const void* Token) {
    FXORDrawing = std::move(Event);
    FXORDrawingToken = Token;
}
void TCustomRVFormattedData::UnAssignXorDrawing(TRVFMXCanvas*, const void* Token) {
    if (!UsingThisXorDrawing(Token)) return;
    FXORDrawing = nullptr;
    FXORDrawingToken = nullptr;
}
bool TCustomRVFormattedData::UsingThisXorDrawing(const void* Token) const {
    return FXORDrawing && FXORDrawingToken == Token;
}
bool TCustomRVFormattedData::ClearXorDrawing(TRVFMXCanvas*) { return false; }
void TCustomRVFormattedData::DoXorDrawing(TRVFMXCanvas*) {}
void TCustomRVFormattedData::XorDrawing(TRVFMXCanvas*) {}
void TCustomRVFormattedData::XorDrawingEx(TRVCoord, TRVCoord, TRVFMXCanvas*) {}
bool TCustomRVFormattedData::CancelResize() { return false; }
void TCustomRVFormattedData::GetMouseClientCoords(rtl::TObject*, TRVCoord& X, TRVCoord& Y) { X = Y = 0; }
