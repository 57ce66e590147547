// Inserting whole documents (RVF, RTF, DOCX, HTML, Markdown) at the caret of an editor's document:
// the frame shared by every format around the readers.
// placeholder: the bodies below answer false until the frame is written.
#include "editing/fmxRVERVData.h"

bool TRVEditRVData::InsertRVFFromStreamEd_(rtl::TStream* Stream) {
    (void)Stream;
    return false;
}

bool TRVEditRVData::InsertRTFOrDocXFromStreamEd(rtl::TStream* Stream, TRVLoadFormat DocFormat) {
    (void)Stream, (void)DocFormat;
    return false;
}

bool TRVEditRVData::InsertHTMLFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path, bool XHTMLExt,
    TRVCodePage CodePage) {
    (void)Stream, (void)Path, (void)XHTMLExt, (void)CodePage;
    return false;
}

bool TRVEditRVData::InsertHTMLFromClipboardStringEd(const TRVAnsiString& AContent) {
    (void)AContent;
    return false;
}

bool TRVEditRVData::InsertMarkdownFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path) {
    (void)Stream, (void)Path;
    return false;
}

void TRVEditRVData::DoBeforeInsertingFromStream(Integer& DIStartNo, Integer& DIEndNo, Integer& InsertPoint) {
    DIStartNo = DIEndNo = InsertPoint = -1;
}

void TRVEditRVData::DoAfterInsertingFromStream(Integer DIStartNo, Integer DIEndNo, Integer InsertPoint,
    Integer LastInserted, Integer ItemsAdded, Integer Offs, bool FullFormat, bool CanProcessNbSp) {
    (void)DIStartNo, (void)DIEndNo, (void)InsertPoint, (void)LastInserted, (void)ItemsAdded, (void)Offs,
        (void)FullFormat, (void)CanProcessNbSp;
}

void TRVEditRVData::ConcateAfterAdding(Integer& InsertPoint, Integer& LastInserted, Integer& ItemsAdded,
    Integer& Offs, bool CanProcessNbSp) {
    (void)InsertPoint, (void)LastInserted, (void)ItemsAdded, (void)Offs, (void)CanProcessNbSp;
}

bool TRVEditRVData::InsertFirstRVFItem(Integer& Index, TRVUnicodeString& s, TCustomRVItemInfo*& item, bool EditFlag,
    bool& FullReformat, Integer& NewListNo) {
    return TRodoVudaRVData::InsertFirstRVFItem(Index, s, item, EditFlag, FullReformat, NewListNo);
}

void TRVEditRVData::LoadFormattingFromStream(rtl::TStream* Stream) { TRodoVudaRVData::LoadFormattingFromStream(Stream); }
