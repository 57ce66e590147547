/*
 * Supplies the printing tests with documents whose page breaks can be worked out by hand. A test
 * creates one of the two controls, which makes its own document, then fills the draw items with
 * LayoutPrintable, and may swap one for a splittable item with MakeTallDrawItem. The hooks add
 * lines to the test's log while pages are painted, and DumpPages writes the resulting page list as
 * text.
 */
#include "support/RVTestPrintable.h"

#include <algorithm>
#include <sstream>

#include "support/RVTestGraphicInterface.h"

namespace rvtest {

// Screen and document share one resolution and only the device differs: with the defaults, 96
// against 600, a screen unit is 6.25 device pixels.
TRVScreenAndDevice TRVTestVirtualPrinter::Sad(Integer ScreenPPI) const {
    TRVScreenAndDevice s;
    s.ppixScreen = s.ppiyScreen = ScreenPPI;
    s.ppixDevice = s.ppiyDevice = PixelsPerInch;
    s.ppiDocument = ScreenPPI;
    return s;
}

namespace {
std::string Flag(bool InRange) { return InRange ? " inrange" : ""; }
}  // namespace

// PageNo is logged as received, whereas DumpPages adds 1 to its index.
void TRVTestPrintableData::DoPagePrepaint(TRVFMXCanvas*, Integer PageNo, bool, bool, bool, bool PageInRange) {
    if (Log) Log->push_back("-- prepaint " + std::to_string(PageNo) + Flag(PageInRange));
}

void TRVTestPrintableData::DoPagePostpaint(TRVFMXCanvas*, Integer PageNo, bool, bool, bool, bool PageInRange) {
    if (Log) Log->push_back("-- postpaint " + std::to_string(PageNo) + Flag(PageInRange));
}

void TRVTestPrintableData::DoDrawHyperlink(TCustomRVData*, Integer ItemNo, const fmx::TRectF& Rect) {
    if (Log)
        Log->push_back("-- hyperlink " + std::to_string(ItemNo) + " " + RVTestNum(Rect.Left) + "," +
                       RVTestNum(Rect.Top) + "," + RVTestNum(Rect.Right) + "," + RVTestNum(Rect.Bottom));
}

void TRVTestPrintableData::DoDrawCheckpoint(TCustomRVData*, Integer ItemNo, TRVCoord X, TRVCoord Y) {
    if (Log) Log->push_back("-- checkpoint " + std::to_string(ItemNo) + " " + RVTestNum(X) + "," + RVTestNum(Y));
}

// Data() casts RVData without a check, so the factory given here must go on creating a
// TRVTestPrintableData.
TRVTestPrintControl::TRVTestPrintControl()
    : TCustomRodoVuda(TRodoVudaRVDataClass{
          [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TRVTestPrintableData(Owner); },
          [](TRodoVudaRVData* Data) { delete Data; }}) {
    // The page is the control: no margins, a page 400 x 1000 unless the test sets another.
    SetLeftMargin(0);
    SetRightMargin(0);
    SetTopMargin(0);
    SetBottomMargin(0);
    SetBounds(0, 0, 400, 1000);
}

// As above, the factory's type must match the cast in Data(), here TPrintableRVData.
TRVTestMainPrintControl::TRVTestMainPrintControl()
    : TCustomRodoVuda(TRodoVudaRVDataClass{
          [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TPrintableRVData(Owner); },
          [](TRodoVudaRVData* Data) { delete Data; }}) {
    SetLeftMargin(0);
    SetRightMargin(0);
    SetTopMargin(0);
    SetBottomMargin(0);
    SetBounds(0, 0, 400, 1000);
}

// With LineHeight 10, text item 0 and a non-text item 1, "0:1+6 1*30|0:7+5" gives boxes at (0,0)
// 60x10, (60,0) 20x30 and (0,30) 50x10, and a document of 80x40. DrawItems must already exist, and
// its old contents are dropped.
void LayoutPrintable(TCustomPrintableRVData* Doc, const std::string& Description, TRVCoord LineHeight) {
    Doc->DrawItems->Clear();
    TRVCoord top = 0, widest = 0;
    std::istringstream lines(Description);
    std::string line;
    while (std::getline(lines, line, '|')) {
        std::istringstream pieces(line);
        std::string piece;
        TRVCoord x = 0, lineHeight = 0;
        bool first = true;
        const Integer lineStart = Doc->DrawItems->Count();
        while (pieces >> piece) {
            Integer itemNo = 0, offs = -1, len = 0;
            TRVCoord height = LineHeight;
            const size_t star = piece.find('*');
            // The height suffix is cut off first, so that only the item number and range are left
            // to parse.
            if (star != std::string::npos) {
                height = std::stof(piece.substr(star + 1));
                piece = piece.substr(0, star);
            }
            char colon = 0, plus = 0;
            std::istringstream p(piece);
            p >> itemNo;
            // Without a colon offs stays -1, which below stands for the whole item.
            if (p >> colon) p >> offs >> plus >> len;
            TCustomRVItemInfo* item = Doc->GetItem(itemNo);
            const bool text = item->StyleNo >= 0;
            if (offs < 0) {
                offs = text ? 1 : 0;
                len = text ? static_cast<Integer>(item->ItemText.size()) : 0;
            }
            const TRVCoord width = text ? 10.0f * static_cast<TRVCoord>(len) : 20.0f;
            auto* dli = new TRVComplexLineHeightDrawLineInfo();
            dli->SetData(x, top, itemNo, first);
            dli->SetSize(width, height);
            dli->SetTextWidth(width);
            dli->Offs = offs;
            dli->TextLength = len;
            // Text offsets count from 1, so "0:7+5" at the start of a line continues its paragraph
            // and "0:1+6" may begin one.
            dli->FromNewPara = first && offs <= 1 && item->CanBeBorderStart();
            Doc->DrawItems->Add(dli);
            x += width;
            lineHeight = std::max(lineHeight, height);
            first = false;
        }
        (void)lineStart;
        // A line without pieces, as between two bars in a row, adds no height.
        top += lineHeight;
        widest = std::max(widest, x);
    }
    // No formatting runs here, so the sizes and the last formatted item that it would leave behind
    // are set by hand.
    Doc->DocumentWidth = widest;
    Doc->DocumentHeight = top;
    Doc->TextWidth = widest;
    Doc->LastItemFormatted = Doc->ItemCount() - 1;
}

// Begins again with a single part of the full height, dropping any earlier cuts.
bool TRVTestTallDrawItem::InitSplit(const TRVScreenAndDevice&, bool, TRVCoord) {
    PartsList.clear();
    auto part = std::make_unique<TRVMultiDrawItemPart>();
    part->DrawItem = this;
    part->Height = Height;
    PartsList.push_back(std::move(part));
    return true;
}

// Only the last part is ever cut, so repeated calls work down the item: a height of 250 with Y =
// 100 each time gives 100+150, then 100+100+50, and the third call returns false because 50 fits.
// Before InitSplit there are no parts and nothing is split.
bool TRVTestTallDrawItem::SplitAt(TRVCoord Y, const TRVScreenAndDevice&, bool, TRVNoteListOwner&, TRVCoord&, bool, bool,
    TRVCoord) {
    if (PartsList.empty()) return false;
    TRVMultiDrawItemPart* last = PartsList.back().get();
    // The small tolerance lets a part that exceeds the room only by rounding count as fitting,
    // instead of leaving a sliver for the next page.
    if (last->Height <= Y + 0.001f) return false;
    // MinPart wins over the room given: with Y = 5, MinPart = 20 and a height of 50 the parts are
    // 20 and 30. A part no higher than MinPart stays whole.
    const TRVCoord cut = std::max(Y, MinPart);
    if (cut >= last->Height) return false;
    auto rest = std::make_unique<TRVMultiDrawItemPart>();
    rest->DrawItem = this;
    rest->Height = last->Height - cut;
    last->Height = cut;
    PartsList.push_back(std::move(rest));
    return true;
}

TRVTestTallDrawItem* MakeTallDrawItem(TCustomPrintableRVData* Doc, Integer DItemNo, TRVCoord MinPart) {
    TRVDrawLineInfo* old = Doc->DrawItems->Get(DItemNo);
    auto* tall = new TRVTestTallDrawItem();
    tall->SetData(old->Left, old->Top, old->ItemNo, old->FromNewLine);
    tall->SetSize(old->Width, old->Height);
    tall->FromNewPara = old->FromNewPara;
    tall->Offs = old->Offs;
    tall->TextLength = old->TextLength;
    tall->SetTextWidth(old->GetTextWidth());
    tall->MinPart = MinPart;
    // Everything needed from old is read before this point, as it leaves the list here. Inserting
    // at the same index keeps the numbers of the other draw items.
    Doc->DrawItems->Delete(DItemNo);
    Doc->DrawItems->Insert(DItemNo, tall);
    return tall;
}

std::string DumpPages(TCustomMultiPagePtblRVData* Doc) {
    std::string s;
    if (!Doc->Pages) return s;
    for (Integer p = 0; p < Doc->Pages->Count(); ++p) {
        TRVPageInfo* page = Doc->Pages->Items(p);
        s += "page " + std::to_string(p + 1) + ": di " + std::to_string(page->StartDrawItemNo);
        if (page->StartPart != 0) s += " part " + std::to_string(page->StartPart);
        s += " y=" + RVTestNum(page->StartY);
        if (page->StartPart != 0) s += " y2=" + RVTestNum(page->StartY2);
        s += " h=" + RVTestNum(page->DocumentHeight);
        if (page->FootnoteRVDataList) s += " notes=" + std::to_string(page->FootnoteRVDataList->Count());
        if (page->LastNotePart > 0) s += " lastnote=" + RVTestNum(page->LastNotePart);
        // Notes share one field: one from y 120 that goes on with height 300, then one from 40,
        // give " continued=120+300,40".
        for (size_t k = 0; k < page->Carried.size(); ++k) {
            s += (k == 0 ? " continued=" : ",") + RVTestNum(page->Carried[k].From);
            if (page->Carried[k].GoesOn) s += "+" + RVTestNum(page->Carried[k].Height);
        }
        s += "\n";
    }
    return s;
}

}  // namespace rvtest
