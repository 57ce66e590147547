/*
 * Runs one formatting pass over a test document, item by item, at a fixed text width. The
 * constructor empties the draw items and sets the running state, Item hands one item at a time to
 * the document, and Finish closes the last line and stores the height. State and SaD carry the
 * unfinished line from one call to the next, so items go in document order and Finish comes last.
 */
#include "support/RVTestFormat.h"

#include "layout/fmxRVFontCache.h"
#include "layout/fmxRVLayoutCheck.h"
#include "support/RVTestGraphicInterface.h"

namespace rvtest {

TRVTestFormatPass::TRVTestFormatPass(TRVTestFormattedData& ADoc, TRVCoord TextWidth, const TRVTestFormatOptions& Options)
    : Canvas(Options.Canvas ? Options.Canvas : TRVTestGraphicInterface::FakeCanvas(0)), Doc(ADoc) {
    Doc.DrawItems->Clear();
    Doc.nJmps = 0;
    // The list these numbers point into has just been emptied, so none of them may survive.
    for (Integer i = 0; i < Doc.ItemCount(); ++i) Doc.GetItem(i)->DrawItemNo = -1;
    Doc.TextWidth = TextWidth;
    Doc.DocumentWidth = TextWidth;

    // State receives only a raw pointer to this cache, so the cache has to live as long as the
    // pass.
    Cache = std::make_unique<TRVFontInfoCacheLowResource>(&Doc, Doc.GetRVStyle(), Canvas, Options.UseFormatCanvas, false);
    Doc.InitScreenAndDevice(Canvas, SaD);

    State.X = 0;
    State.Y = static_cast<TRVCoord>(Doc.GetTopMargin());
    State.DrawItemIndex = Doc.DrawItems->Count();
    State.StructuralBreak = true;
    State.LineWidth = -1;
    State.FirstLine = true;
    State.ParaNo = -1;
    State.TextStyleNo = -1;
    State.FontCache = Cache.get();
    State.Canvas = Canvas;
    State.UseFormatCanvas = Options.UseFormatCanvas;
    State.MaxLength = Options.MaxLength;
    State.WordWrap = Options.WordWrap;
    State.MinLineWidth = Options.MinLineWidth;
    State.LeftMargin = static_cast<TRVCoord>(Doc.GetLeftMargin());
    State.RightMargin = static_cast<TRVCoord>(Doc.GetRightMargin());
    State.PixelsPerInch = Doc.GetPixelsPerInch();
}

TRVTestFormatPass::~TRVTestFormatPass() = default;

void TRVTestFormatPass::Item(Integer ItemNo) {
    if (Doc.IsItemSkippedAsHidden(ItemNo)) return;
    Doc.FormatItem(Doc.GetItemTextW(ItemNo), ItemNo, State, SaD, Canvas);
}

void TRVTestFormatPass::Finish() {
    Doc.FinishPendingTab(State, SaD);
    TRVCoord extra = 0;
    Doc.FinishLine(SaD, true, Canvas, State, extra);
    // Y started at the top margin, so only the bottom margin is still to be added.
    Doc.DocumentHeight = State.Y + extra + State.PendingSpace + static_cast<TRVCoord>(Doc.GetBottomMargin());
    Doc.LastItemFormatted = Doc.ItemCount() - 1;
    // The layout check of the formatting passes; a pass told not to wrap while the document would
    // wrap breaks the width rule by design and is left out.
    if (State.WordWrap == Doc.GetWordWrap())
        RVLayoutCheckAfterFormatting(Doc, TRVLayoutCheckArea{State.LeftMargin, SaD, State.MinLineWidth});
}

void FormatTestDocument(TRVTestFormattedData& Doc, TRVCoord TextWidth, const TRVTestFormatOptions& Options) {
    TRVTestFormatPass pass(Doc, TextWidth, Options);
    for (Integer i = 0; i < Doc.ItemCount(); ++i) pass.Item(i);
    pass.Finish();
}

}  // namespace rvtest
