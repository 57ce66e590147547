// Printing tall items across pages: an item that prints through a bitmap (an embedded control)
// with MinHeightOnPage above 0 may be cut horizontally into parts, one per page, each at least
// MinHeightOnPage screen pixels high. TRVMultiImagePrintInfo is the printing draw item of such an
// item: the paginator calls InitSplit once, CanSplitFirst for the page on which the item starts
// and SplitAt on each page while the last part is too tall.
#pragma once

#include <memory>
#include <vector>

#include "document/fmxRVItem.h"
#include "document/fmxDLines.h"

class TRVRectItemInfo;
class TRVMultiDrawItemInfo;
namespace rtl {
class TStream;
}  // namespace rtl

// One page part of a draw item that spans pages. Height is in device units.
class TRVMultiDrawItemPart : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVMultiDrawItemPart"; }
    TRVMultiDrawItemInfo* DrawItem = nullptr;
    TRVCoord Height = 0;
    virtual Integer GetImageHeight() { return 0; }
    // The value stored with a soft page break before this part.
    virtual Integer GetSoftPageBreakInfo() { return -1; }
    // Whether the soft page break before this part lies inside the item (a table row split
    // between pages) rather than at a line start; false here.
    virtual bool IsComplexSoftPageBreak(TRVMultiDrawItemInfo* ADrawItem) { (void)ADrawItem; return false; }
    // Hands the soft page break before this part to the item shown by a viewer; nothing here.
    virtual void AssignSoftPageBreaksToItem(TRVMultiDrawItemInfo* ADrawItem, TCustomRVItemInfo* Item) {
        (void)ADrawItem; (void)Item;
    }
    // Writes the RVF record of item ItemNo of ARVData as far as this part shows it (a printed
    // table part: its rows, its heading rows and the printed column widths), with paragraph
    // field ParaNo and the resolutions SaD the part was printed at; false when the part has no
    // such record (the item is then written whole). False here.
    virtual bool SaveItemPartRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ParaNo,
        const TRVScreenAndDevice* SaD) {
        (void)Stream; (void)ARVData; (void)ItemNo; (void)ParaNo; (void)SaD;
        return false;
    }
};

// A printing draw item made of page parts (owned, in page order). Formatting tests for this
// class (a multi-page draw item never wraps) and reads the number of its parts.
//
// The pagination of printing drives it through InitSplit, CanSplitFirst and SplitAt (fmxDLines)
// and the operations below; FootnoteRVDataList holds the page's list of printable footnote
// documents (a TRVFootnoteRefList of printing/fmxPtRVData, made on first use, see
// fmxRVNoteList.h), AHeight the room left on the page. The base answers suit an item without footnotes.
class TRVMultiDrawItemInfo : public TRVComplexLineHeightDrawLineInfo {
public:
    String ClassName() const override { return u"TRVMultiDrawItemInfo"; }
    std::vector<std::unique_ptr<TRVMultiDrawItemPart>> PartsList;

    // The item moves to another page: its parts are forgotten (the footnotes it reserved are
    // given back by items that have any).
    virtual void ResetPages(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
        bool FootnotesChangeHeight) {
        (void)FootnoteRVDataList; (void)ReleasedHeightAfterFootnotes; (void)FootnotesChangeHeight;
        PartsList.clear();
    }
    // Takes back the last part placed; nothing here.
    virtual void UnformatLastPage(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
        bool FootnotesChangeHeight) {
        (void)FootnoteRVDataList; (void)ReleasedHeightAfterFootnotes; (void)FootnotesChangeHeight;
    }
    // Reserves the footnotes referenced inside the item on the page; nothing here.
    virtual void AddAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight, bool FootnotesChangeHeight) {
        (void)FootnoteRVDataList; (void)AHeight; (void)FootnotesChangeHeight;
    }
    // Lowers AHeight by the footnotes of the item's first part; nothing here.
    virtual void DecHeightByFootnotes(TRVCoord& AHeight, bool& ThisPageHasFootnotes) {
        (void)AHeight; (void)ThisPageHasFootnotes;
    }
    virtual void RemoveAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight, bool FootnotesChangeHeight) {
        (void)FootnoteRVDataList; (void)AHeight; (void)FootnotesChangeHeight;
    }
    // The least height the item's next part takes at the top of a page whatever the room (a
    // table's heading rows, drawn again on every part, with its borders and the first line each
    // continuing cell keeps): notes carried to a page the item goes on leave it that room. 0 here.
    virtual TRVCoord ContinuedPartLeastHeight(TRVCoord MinLineWidth) const {
        (void)MinLineWidth;
        return 0;
    }
    // The part that prints item AItemNo of RVData (a document inside this item): false here.
    virtual bool GetPartNo(TCustomRVData* RVData, Integer AItemNo, Integer OffsInItem, Integer& PartNo,
        Integer& LocalPageNo, Integer& LocalPageCount, TCustomRVData*& APtRVData) {
        (void)RVData; (void)AItemNo; (void)OffsInItem;
        PartNo = -1;
        LocalPageNo = 0;
        LocalPageCount = 0;
        APtRVData = nullptr;
        return false;
    }
};

// The position of Part among its draw item's parts; -1 for nil or a part of no draw item.
Integer RVPartIndexOf(const TRVMultiDrawItemPart* Part);

// A part of a tall item: ImgHeight screen pixels of its image starting at ImgTop.
class TRVImagePrintPart : public TRVMultiDrawItemPart {
public:
    String ClassName() const override { return u"TRVImagePrintPart"; }
    Integer ImgTop = 0;
    Integer ImgHeight = 0;
    Integer GetImageHeight() override { return ImgHeight; }
    Integer GetSoftPageBreakInfo() override { return ImgTop; }
};

class TRVMultiImagePrintInfo : public TRVMultiDrawItemInfo {
public:
    TRVMultiImagePrintInfo(TRVRectItemInfo* AItem, TCustomRVData* ARVData) : FItem(AItem), FRVData(ARVData) {}
    String ClassName() const override { return u"TRVMultiImagePrintInfo"; }

    // The size of the parts comes from splitting: nothing to do.
    void SetSize(TRVCoord AWidth, TRVCoord AHeight) override { (void)AWidth; (void)AHeight; }
    // Starts splitting: one part holding the whole image. False (no part) when the item has no
    // MinHeightOnPage.
    bool InitSplit(const TRVScreenAndDevice& sad, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;
    // Whether a first part fits in the Y device units left on the page.
    bool CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice& sad, bool FirstOnPage, bool PageHasFootnotes,
        bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;
    // Cuts the last part so that its first piece fits in Y device units; answers whether a cut
    // was made. Raises ERodoVudaError "Internal printing error" when there is no part.
    bool SplitAt(TRVCoord Y, const TRVScreenAndDevice& sad, bool FirstOnPage, TRVNoteListOwner& FootnoteRVDataList,
        TRVCoord& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;

    TRVImagePrintPart* Part(Integer Index) const {
        return static_cast<TRVImagePrintPart*>(PartsList.at(static_cast<size_t>(Index)).get());
    }
    TRVRectItemInfo* Item() const { return FItem; }

private:
    Integer MinHeight() const;
    // The item's vertical border in screen pixels.
    TRVCoord BorderHeight(const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) const;
    Integer ImageHeight(const TRVScreenAndDevice& sad) const;
    TRVImagePrintPart* AddPart(Integer ImgTop, Integer ImgHeight, const TRVScreenAndDevice& sad, TRVCoord B);
    void UpdateHeight(TRVImagePrintPart* Part, const TRVScreenAndDevice& sad, TRVCoord B);

    TRVRectItemInfo* FItem;
    TCustomRVData* FRVData;
};
