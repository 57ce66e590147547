/*
 * Backs tests with a document whose answers are plain fields and whose callbacks are written as
 * strings to Events. The Add methods funnel into AddItemWithStart; draw items then come from a
 * formatting pass or, by hand, from Layout, for which LayoutByItems merely writes a description.
 * For a formatting pass the document also lends out a font cache, kept in FFontCache until
 * DestroyFontInfoCache takes it back. Layout has to run after the items are added, because its
 * description names them by number.
 */
#include "support/RVTestFormattedData.h"

#include "document/fmxRVSeqItem.h"

#include <sstream>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "layout/fmxRVFontCache.h"
#include "support/RVTestGraphicInterface.h"

namespace rvtest {

TRVTestFormattedData::TRVTestFormattedData(bool OwnStyle) {
    if (OwnStyle) {
        // The function-local static makes the initialization run once per process, before the
        // first owned style is created.
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        FOwnStyle = std::make_unique<TRVStyle>();
        FStyle = FOwnStyle.get();
    }
}

// Clearing here, in the destructor body, removes the items while the style, the sequence list and
// the overrides of this class still exist.
TRVTestFormattedData::~TRVTestFormattedData() { Clear(); }

TRVSeqList* TRVTestFormattedData::GetSeqList(bool AllowCreate) {
    if (!UseSeqList) return TCustomRVFormattedData::GetSeqList(AllowCreate);
    // The pointer type has its own deleter, so make_unique cannot build it. Without AllowCreate
    // the answer stays null until some caller has asked for creation.
    if (!FSeqList && AllowCreate) FSeqList.reset(new TRVSeqList());
    return FSeqList.get();
}

std::string TRVTestFormattedData::EventsText() const {
    std::string s;
    for (const auto& e : Events) s += (s.empty() ? "" : "; ") + e;
    return s;
}

void TRVTestFormattedData::SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) {
    Log("areasize " + RVTestNum(AWidth) + "x" + RVTestNum(AHeight) + (UpdateH ? " h" : "") + (AllowEvents ? " ev" : ""));
}

void TRVTestFormattedData::CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) {
    if (!GetRVStyle()) return;
    FFontCache = std::make_unique<TRVFontInfoCacheLowResource>(this, GetRVStyle(), AFormatRVCanvas, AToFormatCanvas, false);
}

TRVFontInfoCache* TRVTestFormattedData::GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
    TCustomRVFormattedData* RVData) {
    // A cache measures on a canvas: asked without one (outside a formatting pass), there is none.
    if (!GetRVStyle() || !AFormatRVCanvas) return nullptr;
    // A cache is tied to one canvas and one scale; if either differs, its measurements do not
    // apply to this pass.
    const bool fits =
        FFontCache && FFontCache->RVCanvas() == AFormatRVCanvas && FFontCache->ToFormatCanvas() == AToFormatCanvas;
    // A nested document (a table cell) formatting on another canvas gets a cache of its own,
    // freed at the end of its pass: the root's cache may be in use by a pass further out (a
    // cell holding a table formats its inner cells in the middle of its own pass).
    if (!fits && RVData && RVData != this)
        return new TRVFontInfoCacheLowResource(RVData, GetRVStyle(), AFormatRVCanvas, AToFormatCanvas, false);
    // Replacing the kept cache frees the old one, so a pointer returned earlier for another canvas
    // or scale must no longer be used.
    if (!fits) CreateFontInfoCache(AToFormatCanvas, AFormatRVCanvas);
    return FFontCache.get();
}

void TRVTestFormattedData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
    // The kept cache belongs to the unique_ptr and has to be released through it; the caller's
    // pointer is nulled so that it does not dangle. Caches made for nested documents go on to the
    // base class.
    if (Cache && Cache == FFontCache.get()) {
        FFontCache.reset();
        Cache = nullptr;
        return;
    }
    TCustomRVFormattedData::DestroyFontInfoCache(Cache);
}

void TRVTestFormattedData::ScrollTo(TRVCoord Y, bool Redraw) {
    Log("scrollto " + RVTestNum(Y) + (Redraw ? " redraw" : ""));
}

void TRVTestFormattedData::HScrollTo(TRVCoord X) { Log("hscrollto " + RVTestNum(X)); }

void TRVTestFormattedData::DoCheckpointVisible(TCheckpointData CheckpointData) {
    Log("checkpoint " + (CheckpointData ? rtl::ToUTF8(CheckpointData->Name) : std::string("nil")));
}

void TRVTestFormattedData::DoRVMouseUp(fmx::TMouseButton Button, fmx::TShiftState, Integer ItemNo, TRVCoord X, TRVCoord Y) {
    Log("mouseup " + std::to_string(Button) + " " + std::to_string(ItemNo) + " " + RVTestNum(X) + "," + RVTestNum(Y));
}

void TRVTestFormattedData::DoRVMouseDown(fmx::TMouseButton Button, fmx::TShiftState, Integer ItemNo, TRVCoord X, TRVCoord Y) {
    Log("mousedown " + std::to_string(Button) + " " + std::to_string(ItemNo) + " " + RVTestNum(X) + "," + RVTestNum(Y));
}

void TRVTestFormattedData::DoSelect() {
    ++SelectCount;
    // Logged before the callback runs, so whatever the callback triggers appears after this entry.
    Log("select");
    if (OnSelect) OnSelect();
}

void TRVTestFormattedData::BeforeSelectionChange() { Log("beforeselchange"); }

bool TRVTestFormattedData::AllowChanging() {
    // The test is whether an answer is set, not what it is, so a stored false does refuse the
    // change.
    return AllowChangingAnswer ? *AllowChangingAnswer : TCustomRVFormattedData::AllowChanging();
}

void TRVTestFormattedData::UnassignChosenRVData(TCustomRVData* RVData) {
    Log("unassign");
    TCustomRVFormattedData::UnassignChosenRVData(RVData);
    ChosenRVData = nullptr;
    ChosenItem = nullptr;
}

void TRVTestFormattedData::DoOnSelection(bool AllowScrolling) {
    Log(AllowScrolling ? "onselection scroll" : "onselection");
    TCustomRVFormattedData::DoOnSelection(AllowScrolling);
}

// ---------------------------------------------------------------- items

Integer TRVTestFormattedData::AddItemWithStart(TCustomRVItemInfo* Item, const std::u16string& Text,
    TRVTestStart Start, Integer ParaNo) {
    Item->ParaNo = ParaNo;
    // Para needs no call: an item with neither flag set begins a new paragraph.
    if (Start == TRVTestStart::Same)
        Item->SetSameAsPrev(true);
    else if (Start == TRVTestStart::Line)
        Item->SetBR(true);
    AddItemAsIs(Text, Item);
    return ItemCount() - 1;
}

Integer TRVTestFormattedData::AddText(const std::u16string& Text, Integer StyleNo, TRVTestStart Start, Integer ParaNo) {
    TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(StyleNo, this);
    item->StyleNo = StyleNo;
    return AddItemWithStart(item, Text, Start, ParaNo);
}

Integer TRVTestFormattedData::AddTab(bool Hidden, TRVTestStart Start, Integer ParaNo) {
    auto* item = new TRVTabItemInfo(this);
    item->Hidden = Hidden;
    return AddItemWithStart(item, u"", Start, ParaNo);
}

Integer TRVTestFormattedData::AddLine(Integer ParaNo) {
    return AddItemWithStart(new TRVBreakItemInfo(this), u"", TRVTestStart::Para, ParaNo);
}

Integer TRVTestFormattedData::AddListMarker(Integer ParaNo, bool Hidden) {
    TRVMarkerItemInfo* item = RVCreateMarkerItem(this, 0, 0, 1, false);
    item->Hidden = Hidden;
    return AddItemWithStart(item, u"", TRVTestStart::Para, ParaNo);
}

Integer TRVTestFormattedData::AddTextStyle(TRVTextOptions TextOptions, TRVStyleLength EmptyWidth) {
    TFontInfo* f = GetRVStyle()->TextStyles()->Add();
    f->SetOptions(TextOptions);
    f->SetEmptyWidth(EmptyWidth);
    // The new style is the last one, so this index can be passed to AddText as StyleNo.
    return GetRVStyle()->TextStyles()->Count() - 1;
}

// ---------------------------------------------------------------- draw items by hand

void TRVTestFormattedData::Layout(const std::string& Description) {
    DrawItems->Clear();
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->DrawItemNo = -1;
    // For "0 1|2:1+3" with item 0 the text "ab" and item 1 a tab, the first line holds pieces at x
    // 0 and 20, each 20 wide, and the second, at top 10, one piece 30 wide. DocumentWidth becomes
    // 40 and, with margins of 5, DocumentHeight 20 + 10 = 30.
    TRVCoord top = 0, widest = 0;
    std::istringstream lines(Description);
    std::string line;
    while (std::getline(lines, line, '|')) {
        std::istringstream pieces(line);
        std::string piece;
        TRVCoord x = 0;
        bool first = true;
        while (pieces >> piece) {
            Integer itemNo = 0, offs = -1, len = 0;
            char colon = 0, plus = 0;
            std::istringstream p(piece);
            p >> itemNo;
            if (p >> colon) p >> offs >> plus >> len;
            TCustomRVItemInfo* item = GetItem(itemNo);
            const bool text = item->StyleNo >= 0;
            // No offset was given, so the piece is the whole item. Text offsets count from 1;
            // other items use offset 0 and length 0.
            if (offs < 0) {
                offs = text ? 1 : 0;
                len = text ? static_cast<Integer>(item->ItemText.size()) : 0;
            }
            TRVCoord width = text ? (len > 0 ? 10.0f * len : (IsWideEmptyTextItem(itemNo) ? 10.0f : 0.0f)) : 20.0f;
            TRVDrawLineInfo* dli =
                item->StyleNo == rvsListMarker ? new TRVJustifyDrawLineInfo() : new TRVDrawLineInfo();
            dli->SetData(x, top, itemNo, first);
            dli->SetSize(width, 10);
            dli->Offs = offs;
            dli->TextLength = len;
            // In "0:1+5|0:6+4" both pieces start a line, but the second has offset 6 and is a
            // wrapped continuation, so it is not marked. The limit of 1 admits whole text items
            // (1) and other items (0) alike.
            dli->FromNewPara = first && offs <= 1 && IsNonHiddenFromNewLine(itemNo);
            // Only an item's first piece finds -1 here; the count is read before Add, so it is the
            // index the piece is about to get.
            if (item->DrawItemNo < 0) item->DrawItemNo = DrawItems->Count();
            DrawItems->Add(dli);
            x += width;
            first = false;
        }
        // A line without pieces takes no height: in "0||1" item 1 lands at top 10, not 20.
        if (!first) top += 10;
        if (x > widest) widest = x;
    }
    DocumentWidth = widest;
    DocumentHeight = top + static_cast<TRVCoord>(TopMargin + BottomMargin);
    TextWidth = AreaWidth - static_cast<TRVCoord>(LeftMargin + RightMargin);
    LastItemFormatted = ItemCount() - 1;
}

void TRVTestFormattedData::LayoutByItems() {
    std::string desc;
    for (Integer i = 0; i < ItemCount(); ++i) {
        if (IsItemSkippedAsHidden(i)) continue;
        // The separator is written only once something precedes it, so hidden items at the start
        // leave no empty line. Items 0 and 2 starting lines, with 1 continuing, give " 0 1 | 2".
        if (!desc.empty() && IsNonHiddenFromNewLine(i)) desc += " |";
        desc += " " + std::to_string(i);
    }
    Layout(desc);
}

}  // namespace rvtest
