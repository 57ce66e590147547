// The DOCX body writer of the document container: what a note, sidenote or text box writes in
// place of its mark (the text of the note inside the main text's output). The RTF writer is
// export/fmxRVRTFWrite.cpp, the Markdown writer export/fmxRVMarkdownSave.cpp.
// Text items are written here; every other item writes itself through its per-format operation
// with the caller's saving data.

#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "export/fmxRVOOXMLFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/Failures.h"

namespace {

void WriteA(rtl::TStream* Stream, const TRVAnsiString& s) {
    if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

bool IsText(const TCustomRVItemInfo* Item) { return Item->StyleNo >= 0; }

}  // namespace

// ---------------------------------------------------------------- DOCX

bool TCustomRVData::SaveOOXMLDocumentToStream(rtl::TStream* Stream, const String& Path, bool SelectionOnly,
    TRVDocXSavingData* SavingData, bool Hidden) {
    (void)Path; (void)SelectionOnly;
    try {
        if (ItemCount() == 0) {
            WriteA(Stream, "<w:p/>");
            return true;
        }
        bool paraOpen = false;
        for (Integer i = 0; i < ItemCount(); ++i) {
            TCustomRVItemInfo* item = GetItem(i);
            const bool hidden = Hidden || IsHiddenItem(i);
            const TRVAnsiString vanish = hidden ? "<w:vanish/>" : "";
            if (!IsText(item) && !item->GetBoolValue(rvbpDocXInRun)) {
                // A block item (a table) stands between paragraphs.
                if (paraOpen) WriteA(Stream, "</w:p>");
                paraOpen = false;
                item->SaveOOXML(Stream, this, i, SavingData, Hidden);
                continue;
            }
            if (!paraOpen || !item->SameAsPrev()) {
                if (!paraOpen || !item->BR()) {
                    if (paraOpen) WriteA(Stream, "</w:p>");
                    WriteA(Stream, "<w:p>");
                    paraOpen = true;
                } else {
                    WriteA(Stream, "<w:r><w:br/></w:r>");
                }
            }
            if (IsText(item)) {
                TRVUnicodeString text = GetItemTextW(i);
                if (text.empty()) continue;
                if (TFontInfo* font = GetItemTextStyle(i)) text = RVGetSymbolFontPlainText(text, false, font->FontName());
                WriteA(Stream, "<w:r>");
                if (hidden) WriteA(Stream, "<w:rPr>" + vanish + "</w:rPr>");
                WriteA(Stream, "<w:t xml:space=\"preserve\">" + RVEncodeOOXMLStr(text) + "</w:t></w:r>");
                continue;
            }
            item->SaveOOXMLBeforeRun(Stream, this, i, SavingData, Hidden);
            if (!item->GetBoolValue(rvbpDocXOnlyBeforeAfter)) {
                WriteA(Stream, "<w:r>");
                TRVAnsiString rPr = item->GetAdditionalOOXMLRunProperties(this, i, SavingData) + vanish;
                if (!rPr.empty()) WriteA(Stream, "<w:rPr>" + rPr + "</w:rPr>");
                item->SaveOOXML(Stream, this, i, SavingData, Hidden);
                WriteA(Stream, "</w:r>");
            }
            item->SaveOOXMLAfterRun(Stream, this, i, SavingData, Hidden);
        }
        WriteA(Stream, paraOpen ? "</w:p>" : "<w:p/>");
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}
