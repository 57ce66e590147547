// The body writers of the document container for RTF and DOCX: what a note, sidenote or text
// box writes in place of its mark (the text of the note inside the main text's output). The
// Markdown writer is export/fmxRVMarkdownSave.cpp.
// Text items are written here; every other item writes itself through its per-format operation
// with the caller's saving data. Paragraph and character formatting beyond hidden text is left
// to the complete-document writers, which are built on these.

#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "export/fmxRVOOXMLFuncs.h"
#include "export/fmxRVRTFSave.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"

namespace {

void WriteA(rtl::TStream* Stream, const TRVAnsiString& s) {
    if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

bool IsText(const TCustomRVItemInfo* Item) { return Item->StyleNo >= 0; }

// Unicode text as RTF text: ASCII escaped, TAB as "\tab ", every other UTF-16 unit as "\uN"
// (N signed 16-bit) followed by a one-byte fallback: the character in CodePage when
// DuplicateUnicode asks for it and it converts to exactly one byte, else "?".
TRVAnsiString RTFText(const TRVUnicodeString& s, TRVCodePage CodePage, bool DuplicateUnicode) {
    TRVAnsiString r;
    r.reserve(s.size());
    for (Char ch : s) {
        if (ch == u'\t') {
            r += "\\tab ";
        } else if (ch < 0x80) {
            r += RVEscapeRTFString(TRVAnsiString(1, static_cast<char>(ch)));
        } else {
            r += "\\u";
            r += RVIntToStrA(static_cast<int16_t>(ch));
            TRVAnsiString fallback;
            if (DuplicateUnicode) fallback = RVUnicodeToAnsi(CodePage, TRVUnicodeString(1, ch));
            r += fallback.size() == 1 ? RVEscapeRTFString(fallback) : TRVAnsiString("?");
        }
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- RTF

void TCustomRVData::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList) {
    for (Integer i = 0; i < ItemCount(); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (!IsText(item)) item->FillRTFTables(RTFTables, ListOverrideCountList, this);
    }
}

bool TCustomRVData::SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
    TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool CompleteDocument,
    bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
    TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter) {
    (void)SelectionOnly; (void)Color; (void)Background; (void)CompleteDocument; (void)Header; (void)Footer;
    (void)FirstPageHeader; (void)FirstPageFooter; (void)EvenPagesHeader; (void)EvenPagesFooter;
    if (DocType != rvrtfdtNote && DocType != rvrtfdtSidenote && DocType != rvrtfdtTextBox) return false;
    try {
        TRVDataRootProperties* props = GetRootProperties();
        const bool duplicate = !props || props->RTFOptions.Contains(rvrtfDuplicateUnicode);
        for (Integer i = 0; i < ItemCount(); ++i) {
            TCustomRVItemInfo* item = GetItem(i);
            if (i > 0 && !item->SameAsPrev()) WriteA(Stream, item->BR() ? "\\line " : "\\par ");
            if (IsText(item)) {
                const bool hidden = HiddenParent || IsHiddenItem(i);
                TRVUnicodeString text = GetItemTextW(i);
                if (TFontInfo* font = GetItemTextStyle(i)) text = RVGetSymbolFontPlainText(text, false, font->FontName());
                TRVAnsiString s = RTFText(text, GetItemCodePage(i), duplicate);
                if (hidden && !s.empty()) s = "{\\v " + s + "}";
                WriteA(Stream, s);
            } else {
                item->SaveRTF(Stream, this, i, Level, SavingData, DocType, HiddenParent);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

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
        return false;
    }
}
