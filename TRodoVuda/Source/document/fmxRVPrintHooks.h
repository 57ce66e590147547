// What items of the document layer ask of printing: the draw item of a footnote reference whose
// numbers restart on each page, and the operations the printing unit (printing/) answers for
// items printed by a printable document.
#pragma once

#include <memory>

#include "document/fmxDLines.h"

namespace fmx {
class TBitmap;
class TControl;
}  // namespace fmx
class TCustomRVData;
class TRVFootnotePtblRVData;

// The draw item of a footnote reference in a printed document whose footnote numbers restart
// on each page. Pagination links it to the printable footnote document it references; the
// reference prints that document's number on its page.
class TRVFootnoteDrawItem : public TRVComplexLineHeightDrawLineInfo {
public:
    RV_DRAWLINE_CLASS(TRVFootnoteDrawItem)
    TRVFootnotePtblRVData* DocumentRVData = nullptr;
};

// The number of footnote document Data among the footnotes of its page (0 before the page's
// footnotes are placed).
Integer RVGetFootnoteIndexOnPage(const TRVFootnotePtblRVData* Data);
// The number on its page of the printable footnote document that the printing container
// PrintingData is or lies in (following absolute parents); -1 when PrintingData is no part of a
// printed footnote.
Integer RVGetEnclosingFootnoteIndexOnPage(TCustomRVData* PrintingData);
// The image of Control that the print component printing PrintingData supplies through its
// OnPrintComponent handler; null when PrintingData is no printable document, the component has
// no handler or the handler supplies none.
std::unique_ptr<fmx::TBitmap> RVGetPrintComponentImage(TCustomRVData* PrintingData, fmx::TControl* Control);

class TRVMultiDrawItemPart;
struct TRVScreenAndDevice;
namespace rtl {
class TStream;
}
// Writes the RVF record of item ItemNo of ARVData as far as page part Part of its printing draw
// item shows it (a table: the part's rows, its heading rows and the printed column widths), with
// paragraph field ParaNo and the resolutions SaD the part was printed at; false when the item has
// no such record (it is then written whole).
bool RVSaveItemPartRVF(TRVMultiDrawItemPart* Part, rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    Integer ParaNo, const TRVScreenAndDevice* SaD);
