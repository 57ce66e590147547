// Copying the selection of the viewer control's document to the clipboard: the formats, their
// order and form, and the choice of formats by the rvoAutoCopy* options.
//
// Every copy builds the clipboard's new content between one open and close of the clipboard
// (the clipboard layer sets it at the close, at once): a writer that raises drops the new
// content, so the clipboard keeps what it held, and the error reaches the caller.
#include <cstring>

#include "layout/fmxRVClipboardWinFM.h"
#include "layout/fmxRVEditRootProps.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"

namespace {

TCustomRVFormattedData* Chosen(TCustomRVFormattedData* D) {
    return dynamic_cast<TCustomRVFormattedData*>(D->GetChosenRVData());
}

bool HasSelection(TCustomRVFormattedData* D) { return D->SelectionExists(true, true); }

// RVF of the selection after a 32-bit little-endian count of the bytes that follow it.
void DoCopyRVF(TCustomRVFormattedData* D, TRVColor Color, TRVBackgroundProperties* Background) {
    TRVMemoryStream mem;
    const uint32_t zero = 0;
    mem.WriteBuffer(&zero, 4);
    if (!D->SaveRVFToStream(&mem, true, Color, Background, nullptr, true)) return;
    const uint64_t n = static_cast<uint64_t>(mem.Size()) - 4;
    if (n > 0xFFFFFFFFu) return;
    const unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::memcpy(mem.Memory(), len, 4);
    mem.SetPosition(0);
    RVSetClipboardStream(rvcbfRVF, &mem);
}

// A complete RTF document of the selection; nothing when the RTF writer fails or writes nothing
// (a selection it cannot write): other programs asking for RTF must not be offered none.
void DoCopyRTF(TCustomRVFormattedData* D, TRVColor Color, TRVBackgroundProperties* Background) {
    TRVMemoryStream mem;
    TRVRTFSavingData record;
    if (!D->SaveRTFToStream(&mem, true, 0, Color, Background, &record, rvrtfdtMain, true, false) || mem.Size() == 0)
        return;
    mem.SetPosition(0);
    RVSetClipboardStream(rvcbfRTF, &mem);
}

void DoCopyTextW(TCustomRVFormattedData* D) {
    if (HasSelection(D)) RVSetClipboardStringW(D->GetSelTextW(false), rvcbfTextW);
}

void DoCopyTextA(TCustomRVFormattedData* D) {
    if (HasSelection(D)) RVSetClipboardStringA(RVUnicodeToAnsi(RVGetKeyboardCodePage(), D->GetSelTextW(false)), rvcbfTextA);
}

void DoCopyMarkdown(TCustomRVFormattedData* D) {
    if (HasSelection(D)) RVSetClipboardStringW(D->GetSelMarkdown(), rvcbfTextW);
}

bool DoCopyGraphic(TCustomRVFormattedData* D) {
    TRVGraphicFM* img = D->GetSelectedImage();
    return img && RVCopyGraphicToClipboard(img);
}

bool DoCopyGraphicByType(TCustomRVFormattedData* D) {
    TRVGraphicFM* img = D->GetSelectedImage();
    return img && RVSetClipboardGraphic(img, true);
}

// Runs Body between an open and a close of the clipboard, with the clipboard emptied first.
// Body answers whether the new content is to be kept; an error drops it and is passed on.
// Nothing happens (false) when the clipboard cannot be opened.
template <class F>
bool WithClipboard(F Body) {
    if (!RVOpenClipboard()) return false;
    bool keep = false;
    try {
        RVClipboard()->Clear();
        keep = Body();
    } catch (...) {
        RVAbortClipboard();
        throw;
    }
    if (keep)
        RVCloseClipboard();
    else
        RVAbortClipboard();
    return true;
}

void CopyAll(TCustomRVFormattedData* D, TRVColor Color, TRVBackgroundProperties* Background) {
    if (TCustomRVFormattedData* c = Chosen(D)) return CopyAll(c, 0, nullptr);
    if (!HasSelection(D)) return;
    WithClipboard([&] {
        if (TRVDataRootEvents* ev = D->GetRootEvents()) ev->DoCopy();
        DoCopyRVF(D, Color, Background);
        DoCopyGraphic(D);
        DoCopyGraphicByType(D);
        DoCopyTextW(D);
        DoCopyRTF(D, Color, Background);
        return true;
    });
}

bool CopyByOptions(TCustomRVFormattedData* D, TRVOptions Options, TRVColor Color, TRVBackgroundProperties* Background) {
    if (TCustomRVFormattedData* c = Chosen(D)) return CopyByOptions(c, Options, 0, nullptr);
    TRVGraphicFM* img = D->GetSelectedImage();
    TRVDataRootEvents* ev = D->GetRootEvents();
    const bool result = (Options.Contains(rvoAutoCopyText) && !img) || Options.Contains(rvoAutoCopyRVF) ||
                        (Options.Contains(rvoAutoCopyUnicodeText) && !img) || Options.Contains(rvoAutoCopyRTF) ||
                        Options.Contains(rvoAutoCopyImage) || (ev && ev->IsOnCopyAssigned());
    if (result && HasSelection(D)) {
        WithClipboard([&] {
            if (ev) ev->DoCopy();
            if (Options.Contains(rvoAutoCopyRVF)) DoCopyRVF(D, Color, Background);
            if (img) {
                if (Options.Contains(rvoAutoCopyImage)) {
                    DoCopyGraphicByType(D);
                    DoCopyGraphic(D);
                }
            } else {
                if (Options.Contains(rvoAutoCopyText) && !Options.Contains(rvoAutoCopyUnicodeText)) DoCopyTextA(D);
                if (Options.Contains(rvoAutoCopyUnicodeText)) DoCopyTextW(D);
            }
            if (Options.Contains(rvoAutoCopyRTF)) DoCopyRTF(D, Color, Background);
            return true;
        });
    }
    return result;
}

bool CopyImageOf(TCustomRVFormattedData* D) {
    if (TCustomRVFormattedData* c = Chosen(D)) return CopyImageOf(c);
    if (!HasSelection(D)) return false;
    bool result = false;
    WithClipboard([&] {
        const bool a = DoCopyGraphic(D);
        const bool b = DoCopyGraphicByType(D);
        result = a || b;
        return result;  // nothing copied: the clipboard keeps its content
    });
    return result;
}

// One format: the selection of the chosen document (colour 0, no background) or of D.
template <class F>
void CopyOne(TCustomRVFormattedData* D, TRVColor Color, TRVBackgroundProperties* Background, F Writer) {
    while (TCustomRVFormattedData* c = Chosen(D)) {
        if (c == D) break;
        D = c;
        Color = 0;
        Background = nullptr;
    }
    if (!HasSelection(D)) return;
    WithClipboard([&] {
        Writer(D, Color, Background);
        return true;
    });
}

}  // namespace

// Copy and CopyDef pass the colour the document is shown on (the style sheet's when Color is 0);
// CopyRVF and CopyRTF pass Color as it is.
void TCustomRodoVuda::Copy() { CopyAll(RVData.get(), GetEffectiveColor(), FBackgroundProperties.get()); }

bool TCustomRodoVuda::CopyDef() {
    return CopyByOptions(RVData.get(), FOptions, GetEffectiveColor(), FBackgroundProperties.get());
}

bool TCustomRodoVuda::CopyImage() { return CopyImageOf(RVData.get()); }

void TCustomRodoVuda::CopyTextA() {
    CopyOne(RVData.get(), FColor, FBackgroundProperties.get(),
        [](TCustomRVFormattedData* D, TRVColor, TRVBackgroundProperties*) { DoCopyTextA(D); });
}

void TCustomRodoVuda::CopyTextW() {
    CopyOne(RVData.get(), FColor, FBackgroundProperties.get(),
        [](TCustomRVFormattedData* D, TRVColor, TRVBackgroundProperties*) { DoCopyTextW(D); });
}

void TCustomRodoVuda::CopyMarkdown() {
    CopyOne(RVData.get(), FColor, FBackgroundProperties.get(),
        [](TCustomRVFormattedData* D, TRVColor, TRVBackgroundProperties*) { DoCopyMarkdown(D); });
}

void TCustomRodoVuda::CopyRTF() {
    CopyOne(RVData.get(), FColor, FBackgroundProperties.get(), DoCopyRTF);
}

void TCustomRodoVuda::CopyRVF() {
    CopyOne(RVData.get(), FColor, FBackgroundProperties.get(), DoCopyRVF);
}
