// What items of the document layer ask of printing: the draw item of a footnote reference whose
// numbers restart on each page, and a printed footnote's number on its page. Printing answers
// through the virtual operations it overrides (TCustomRVData::GetFootnoteIndexOnPage and
// GetPrintComponentImage, TRVMultiDrawItemPart::SaveItemPartRVF); the items call them here.
#pragma once

#include "document/fmxDLines.h"

class TCustomRVData;

// The draw item of a footnote reference in a printed document whose footnote numbers restart
// on each page. Pagination links it to the printable footnote document it references; the
// reference prints that document's number on its page.
class TRVFootnoteDrawItem : public TRVComplexLineHeightDrawLineInfo {
public:
    RV_DRAWLINE_CLASS(TRVFootnoteDrawItem)
    TCustomRVData* DocumentRVData = nullptr;
};

// The number of the printed footnote document Data among the footnotes of its page (0 before the
// page's footnotes are placed, and for nil).
Integer RVGetFootnoteIndexOnPage(const TCustomRVData* Data);
// The number on its page of the printable footnote document that the printing container
// PrintingData is or lies in (following absolute parents); -1 when PrintingData is no part of a
// printed footnote.
Integer RVGetEnclosingFootnoteIndexOnPage(TCustomRVData* PrintingData);
