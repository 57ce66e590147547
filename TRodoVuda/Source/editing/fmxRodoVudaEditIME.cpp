// The editor control's side of the input-method text service: keeping the service up to date
// and the text-input roles through which the platform's input-method handling reaches the
// editor (fmx::ITextInput).
#include "editing/fmxRodoVudaEdit.h"

#include <algorithm>

void TCustomRodoVudaEdit::UpdateTextService() {
    if (Destroying() || !RVData) return;
    EditRVData()->UpdateTextService();
}

fmx::TTextService* TCustomRodoVudaEdit::GetTextService() {
    if (!RVData) return nullptr;
    TRVEditRootProperties* props = EditRVData()->RootEditProperties();
    return props ? dynamic_cast<fmx::TTextService*>(props->TextService.get()) : nullptr;
}

fmx::TRectF TCustomRodoVudaEdit::GetCaretRect() {
    if (!Flags.Contains(rvflRoot))
        if (TCustomRodoVudaEdit* root = RootEditor(); root && root != this) return root->GetCaretRect();
    TCustomRodoVudaEdit* top = TopLevelEditor();
    fmx::TCaret* caret = top->EditRVData()->Caret();
    fmx::TPointF p{caret->Pos().X - top->HScrollPos(), caret->Pos().Y - top->VScrollPos()};
    if (top != this) p = AbsoluteToLocal(top->LocalToAbsolute(p));
    return fmx::TRectF{p.X, p.Y, p.X + caret->Size().Width(), p.Y + caret->Size().Height()};
}

void TCustomRodoVudaEdit::GetSelectionBounds(Integer& SelStart, Integer& SelLength) {
    Integer left = 0, right = 0;
    if (RVData) EditRVData()->GetSelectionBoundsRelativeToEditedText(left, right);
    SelStart = left;
    SelLength = std::max<Integer>(right - left, 0);
}
