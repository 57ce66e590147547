// Feeds arbitrary text to the editor's text insertion. The first byte chooses the document, the
// caret position and whether tabs become items; the rest, read as UTF-16 units, is inserted at
// the caret with InsertTextW as one step, then its first units are typed one by one (KeyPress;
// U+0000, which the control never types, is left out). No input may crash or hang; undoing
// every step must give back the document as it was, and redoing them all the document as it was
// after the typing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQt.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "editing/fmxRVERVData.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }

namespace {

class TFuzzEditor : public TCustomRodoVuda {
public:
    TFuzzEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TRVEditRVData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TFuzzEditor"; }
    TRVEditRVData* Data() const { return static_cast<TRVEditRVData*>(RVData.get()); }
};

// A style sheet of its own for each input: loads and edits may add styles to it, and a sheet
// shared by all inputs would grow and make a run depend on the inputs before it.
std::unique_ptr<TRVStyle> NewStyle() {
    static const bool initialized = [] {
        fmxRVStyleInitialization();
        fmxRVMarkerInitialization();
        return true;
    }();
    (void)initialized;
    auto s = std::make_unique<TRVStyle>();
    while (s->TextStyles()->Count() < 2) s->TextStyles()->Add();
    while (s->ParaStyles()->Count() < 2) s->ParaStyles()->Add();
    TRVListInfo* li = s->ListStyles()->Add();
    TRVListLevel* l = li->Levels()->Add();
    l->SetListType(rvlstDecimal);
    l->SetFormatString(u"%0:s.");
    return s;
}

// Every item with its text, style, paragraph and flags.
std::u16string Dump(TCustomRVData* D) {
    std::u16string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* it = D->GetItem(i);
        r += D->GetItemText(i);
        r += u'/';
        r += static_cast<char16_t>(it->StyleNo + 100);
        r += static_cast<char16_t>(it->ParaNo + 100);
        r += static_cast<char16_t>(u'a' + (it->SameAsPrev() ? 1 : 0) + (it->BR() ? 2 : 0) +
                                   (it->PageBreakBefore() ? 4 : 0));
        r += u'|';
    }
    return r;
}

void Build(TRVEditRVData* D, int Kind) {
    switch (Kind) {
    case 0: D->AddNL(u"abcd", 0, 0); break;
    case 1: D->AddNL(u"", 0, 0); break;
    case 2:
        D->AddNL(u"ab", 0, 0);
        D->AddItem(u"", new TRVBreakItemInfo(D));
        D->AddNL(u"cd", 1, 1);
        break;
    default: {
        auto* m = new TRVMarkerItemInfo(D, 0, 0, 1, false);
        m->ParaNo = 0;
        D->AddItem(u"", m);
        D->AddMarkerInList(0);
        D->AddNL(u"abcd", 0, -1);
        D->AddNL(u"ef", 1, 1);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 4096) return 0;
    const uint8_t flags = Data[0];
    std::u16string text;
    for (size_t i = 1; i + 1 < Size; i += 2) text += static_cast<char16_t>(Data[i] | (Data[i + 1] << 8));

    const std::unique_ptr<TRVStyle> style = NewStyle();
    style->SetSpacesInTab((flags & 0x40) ? 0 : 2);
    fmx::TBitmap screen(10, 10);
    auto editor = std::make_unique<TFuzzEditor>();
    editor->SetBounds(0, 0, 300, 200);
    editor->SetStyle(style.get());
    editor->SetTempCanvas(screen.Canvas());
    TRVEditRVData* d = editor->Data();
    Build(d, flags & 3);
    editor->Format();
    // The caret at some stop of the first line.
    const Integer item = (flags >> 2) & 1 ? d->ItemCount() - 1 : 0;
    Integer drawItemNo = -1, drawOffs = 0;
    d->Item2DrawItem(item, d->GetOffsBeforeItem(item) + ((flags >> 3) & 3), drawItemNo, drawOffs, rvdpBetterBelow);
    if (drawItemNo < 0) __builtin_trap();
    d->CaretDrawItemNo = drawItemNo;
    d->OnChangeCaretLine(drawOffs - 2);
    d->ChangeCaret(false, false, false, false);
    const std::u16string before = Dump(d);

    d->BeginUndoSequence(rvutInsert, true);
    d->InsertTextW(text, (flags & 0x80) != 0, (flags & 0x20) != 0);
    d->EndUndoSequence();
    for (size_t i = 0; i < text.size() && i < 8; ++i) {
        // The control never types U+0000 (it stands for "no character" there).
        Char c = text[i];
        if (c != 0) d->KeyPress(c);
    }
    const std::u16string after = Dump(d);

    // Undo everything (one typed character per Undo), then redo everything.
    for (int guard = 0; d->UndoList->Count() > 0; ++guard) {
        if (guard > 64) __builtin_trap();
        editor->Format();
        d->UndoList->Undo(d);
    }
    if (Dump(d) != before) __builtin_trap();
    for (int guard = 0; d->RedoList->Count() > 0; ++guard) {
        if (guard > 64) __builtin_trap();
        editor->Format();
        d->RedoList->Redo(d);
    }
    if (Dump(d) != after) __builtin_trap();
    editor->SetTempCanvas(nullptr);
    return 0;
}
