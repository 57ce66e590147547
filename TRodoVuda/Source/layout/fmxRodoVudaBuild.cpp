// The viewer control: building the document item by item, formatting it for display, clearing
// it, and reading or changing the items of the root document. Nearly everything forwards to the
// root document; what is decided here is which flags each formatting entry point passes, when
// the control repaints, when it reformats after a width change, and the defaults that the short
// forms of the building operations fill in.
#include <cmath>

#include "document/fmxRVBack.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVFFormat.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "layout/fmxRodoVuda.h"

namespace {

// Adds a state flag for a scope and removes it at its end (also when an exception passes)
// unless it was set before.
class TAddedState {
public:
    // The initializer of FWasSet reads the set before the body adds the flag, so it records the
    // state the caller had. Moving the Include ahead of that read would make FWasSet true in every
    // case, and the flag would then never be removed.
    TAddedState(TRVStates& AState, TRVState AFlag) : FState(AState), FFlag(AFlag), FWasSet(AState.Contains(AFlag)) {
        FState.Include(FFlag);
    }
    // With nested scopes on the same flag, the inner object finds it set and leaves it alone, and
    // the outer one removes it. The flag therefore stays on until the outermost scope ends.
    ~TAddedState() {
        if (!FWasSet) FState.Exclude(FFlag);
    }
    // A copy would run the destructor a second time and could drop the flag while the first scope
    // still relies on it, so copying is ruled out.
    TAddedState(const TAddedState&) = delete;
    TAddedState& operator=(const TAddedState&) = delete;

private:
    // Held by reference, so the state set must outlive this object. Here it is used on
    // RVData->State inside one case block of SetIntProperty.
    TRVStates& FState;
    TRVState FFlag;
    bool FWasSet;
};

}  // namespace

// ---------------------------------------------------------------- building

void TCustomRodoVuda::Add(const TRVUnicodeString& s, Integer StyleNo) { RVData->AddNLW(s, StyleNo, -1, {}, true); }

// Like Add, this passes a fixed ParaNo of -1, so the caller cannot choose a paragraph style here.
// The forms with NL in their names take ParaNo as an argument.
void TCustomRodoVuda::AddTag(const TRVUnicodeString& s, Integer StyleNo, const TRVTag& ATag) {
    RVData->AddNLW(s, StyleNo, -1, ATag, true);
}

// AddNL, AddNLTag, AddNLW and AddNLWTag all end in the same root document call with the same
// arguments. A change to one of them has to be made in the other three to keep them
// interchangeable.
void TCustomRodoVuda::AddNL(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLW(s, StyleNo, ParaNo, ATag, true);
}

void TCustomRodoVuda::AddNLTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLW(s, StyleNo, ParaNo, ATag, true);
}

void TCustomRodoVuda::AddNLW(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLW(s, StyleNo, ParaNo, ATag, true);
}

void TCustomRodoVuda::AddNLWTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLW(s, StyleNo, ParaNo, ATag, true);
}

// ANSI text takes its own path in the root document, and no code page is passed with it.
// AddTextNLA is the form that lets the caller name one.
void TCustomRodoVuda::AddNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLA(s, StyleNo, ParaNo, ATag);
}

void TCustomRodoVuda::AddNLATag(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddNLA(s, StyleNo, ParaNo, ATag);
}

// The format string and its arguments go to the root document unexpanded, unlike in AddFmtW, which
// expands them first.
void TCustomRodoVuda::AddFmt(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args,
    Integer StyleNo, Integer ParaNo) {
    RVData->AddFmt(FormatStr, Args, StyleNo, ParaNo);
}

void TCustomRodoVuda::AddFmtW(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args,
    Integer StyleNo, Integer ParaNo) {
    // The string is expanded here and then added like any other Unicode text, with an empty tag.
    // Args need to live only until RVFormatW returns.
    RVData->AddNLW(RVFormatW(FormatStr, Args), StyleNo, ParaNo, {}, true);
}

// Same call as AddTextNLW. FirstParaNo and OtherParaNo are passed separately so that the first
// paragraph of the text can differ from those after it.
void TCustomRodoVuda::AddTextNL(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
    bool AsSingleParagraph, const TRVTag& ATag) {
    RVData->AddTextNLW(s, StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, ATag);
}

void TCustomRodoVuda::AddTextNLW(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
    bool AsSingleParagraph, const TRVTag& ATag) {
    RVData->AddTextNLW(s, StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, ATag);
}

void TCustomRodoVuda::AddTextNLA(const TRVAnsiString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
    bool AsSingleParagraph, const TRVTag& ATag, TRVCodePage CodePage) {
    RVData->AddTextNLA(s, StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, ATag, CodePage);
}

// Short form of AddTextNLA for text that is to stay one paragraph: ParaNo is used for both
// paragraph arguments, AsSingleParagraph is true, the tag is empty and the code page is 0. A call
// with ParaNo 3 passes 3 as FirstParaNo and 3 as OtherParaNo.
void TCustomRodoVuda::AddTextBlockNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo) {
    RVData->AddTextNLA(s, StyleNo, ParaNo, ParaNo, true, {}, 0);
}

void TCustomRodoVuda::AddTab(Integer TextStyleNo, Integer ParaNo) { RVData->AddTab(TextStyleNo, ParaNo); }

void TCustomRodoVuda::AddBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag) {
    RVData->AddBreak(AWidth, AStyle, AColor, ATag);
}

// Leaves the tag empty; AddBreakExTag is the same call with a tag.
void TCustomRodoVuda::AddBreakEx(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor) {
    RVData->AddBreak(AWidth, AStyle, AColor, {});
}

void TCustomRodoVuda::AddBreakExTag(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag) {
    RVData->AddBreak(AWidth, AStyle, AColor, ATag);
}

// Only the tag is chosen by the caller; the width is 0, the style rvbsLine and the colour value 0.
void TCustomRodoVuda::AddBreakTag(const TRVTag& ATag) { RVData->AddBreak(0, rvbsLine, 0, ATag); }

Integer TCustomRodoVuda::AddCheckpoint(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& CpTag) {
    return RVData->AddCheckpoint(CpName, RaiseEvent, CpTag);
}

// The short checkpoint forms differ only in what they fill in. This one sets RaiseEvent to false
// and leaves the tag empty, AddNamedCheckpointEx leaves only the tag empty, and
// AddNamedCheckpointExTag takes all three values, just as AddCheckpoint does.
Integer TCustomRodoVuda::AddNamedCheckpoint(const TRVUnicodeString& CpName) {
    return RVData->AddCheckpoint(CpName, false, {});
}

Integer TCustomRodoVuda::AddNamedCheckpointEx(const TRVUnicodeString& CpName, bool RaiseEvent) {
    return RVData->AddCheckpoint(CpName, RaiseEvent, {});
}

Integer TCustomRodoVuda::AddNamedCheckpointExTag(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& ATag) {
    return RVData->AddCheckpoint(CpName, RaiseEvent, ATag);
}

// The name is left empty, so such a checkpoint is meant to be looked up by its tag, with
// FindCheckpointByTag, and not by name.
Integer TCustomRodoVuda::AddCheckpointTag(const TRVTag& ATag) { return RVData->AddCheckpoint({}, false, ATag); }

void TCustomRodoVuda::AddPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
    const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    RVData->AddPicture(AName, gr, ParaNo, AVAlign, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVuda::AddHotPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
    const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    RVData->AddHotPicture(AName, gr, ParaNo, AVAlign, ATag, ImageWidth, ImageHeight);
}

// The short picture forms pass 0 for both ImageWidth and ImageHeight. A caller that wants to give
// a size has to use AddPicture or AddHotPicture.
void TCustomRodoVuda::AddPictureEx(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign) {
    RVData->AddPicture(AName, gr, ParaNo, AVAlign, {}, 0, 0);
}

void TCustomRodoVuda::AddPictureExTag(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    RVData->AddPicture(AName, gr, ParaNo, AVAlign, ATag, 0, 0);
}

void TCustomRodoVuda::AddHotPictureTag(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    RVData->AddHotPicture(AName, gr, ParaNo, AVAlign, ATag, 0, 0);
}

void TCustomRodoVuda::AddBullet(const TRVUnicodeString& AName, Integer ImageIndex, fmx::TCustomImageList* ImageList,
    Integer ParaNo, TRVVAlign AVAlign, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    RVData->AddBullet(AName, ImageIndex, ImageList, ParaNo, AVAlign, ATag, ImageWidth, ImageHeight);
}

// Fills in baseline alignment, an empty tag and a size of 16 by 16. The size does not come from
// ImageList, so a list with larger images needs AddBullet with an explicit width and height.
void TCustomRodoVuda::AddBulletEx(const TRVUnicodeString& AName, Integer ImageIndex, fmx::TCustomImageList* ImageList,
    Integer ParaNo) {
    RVData->AddBullet(AName, ImageIndex, ImageList, ParaNo, rvvaBaseline, {}, 16, 16);
}

void TCustomRodoVuda::AddBulletExTag(const TRVUnicodeString& AName, Integer ImageIndex,
    fmx::TCustomImageList* ImageList, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddBullet(AName, ImageIndex, ImageList, ParaNo, rvvaBaseline, ATag, 16, 16);
}

void TCustomRodoVuda::AddHotspot(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
    fmx::TCustomImageList* ImageList, Integer ParaNo, TRVVAlign AVAlign, const TRVTag& ATag,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    RVData->AddHotspot(AName, ImageIndex, HotImageIndex, ImageList, ParaNo, AVAlign, ATag, ImageWidth, ImageHeight);
}

// Uses the same defaults as AddBulletEx: baseline alignment, no tag, 16 by 16. HotImageIndex is
// the extra argument that separates a hotspot from a bullet, and both indexes refer to the one
// ImageList.
void TCustomRodoVuda::AddHotspotEx(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
    fmx::TCustomImageList* ImageList, Integer ParaNo) {
    RVData->AddHotspot(AName, ImageIndex, HotImageIndex, ImageList, ParaNo, rvvaBaseline, {}, 16, 16);
}

void TCustomRodoVuda::AddHotspotExTag(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
    fmx::TCustomImageList* ImageList, Integer ParaNo, const TRVTag& ATag) {
    RVData->AddHotspot(AName, ImageIndex, HotImageIndex, ImageList, ParaNo, rvvaBaseline, ATag, 16, 16);
}

void TCustomRodoVuda::AddControl(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    RVData->AddControl(AName, ctrl, ParaNo, AVAlign, ATag);
}

void TCustomRodoVuda::AddControlEx(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo,
    TRVVAlign AVAlign) {
    RVData->AddControl(AName, ctrl, ParaNo, AVAlign, {});
}

void TCustomRodoVuda::AddControlExTag(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    RVData->AddControl(AName, ctrl, ParaNo, AVAlign, ATag);
}

void TCustomRodoVuda::AddItem(const TRVUnicodeString& AText, TCustomRVItemInfo* Item) { RVData->AddItem(AText, Item); }

void TCustomRodoVuda::AppendFrom(TCustomRodoVuda* Source) {
    // A null source is ignored. So is the control itself, because the root document would
    // otherwise be read and extended at the same time.
    if (Source && Source != this) RVData->AppendFrom(Source->RVData.get());
}

void TCustomRodoVuda::SetAddParagraphMode(bool AllowNewPara) { RVData->SetAddParagraphMode(AllowNewPara); }

// ---------------------------------------------------------------- clearing and deleting

void TCustomRodoVuda::Clear() { RVData->Clear(); }

void TCustomRodoVuda::ClearAll() {
    // Only a root control clears the extra documents. GetExtraDocuments may return null, and then
    // just the control's own document is cleared.
    if (Flags.Contains(rvflRoot))
        if (TRVStringList* docs = RVData->GetRootProperties()->GetExtraDocuments())
            for (Integer i = 0; i < docs->Count(); ++i)
                if (auto* doc = dynamic_cast<TCustomRVData*>(docs->Objects(i))) doc->Clear();
    Clear();
}

void TCustomRodoVuda::DeleteSection(const TRVUnicodeString& CpName) { RVData->DeleteSection(CpName); }

void TCustomRodoVuda::DeleteItems(Integer FirstItemNo, Integer Count) { RVData->DeleteItems(FirstItemNo, Count); }

// Takes both ends of a range, while DeleteItems takes a start and a count. The range from item 4
// to item 6 is given as (4, 6) here but as (4, 3) there.
void TCustomRodoVuda::DeleteParas(Integer FirstItemNo, Integer LastItemNo) {
    RVData->DeleteParas(FirstItemNo, LastItemNo);
}

void TCustomRodoVuda::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
    RVData->DeleteUnusedStyles(TextStyles, ParaStyles, ListStyles);
}

void TCustomRodoVuda::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) { RVData->MarkStylesInUse(Data); }

void TCustomRodoVuda::DeleteMarkedStyles(TRVDeleteUnusedStylesData* Data) { RVData->DeleteMarkedStyles(Data); }

// ---------------------------------------------------------------- formatting

float TCustomRodoVuda::ContentAreaWidth() const { return ClientWidth(); }

// The one place where this control starts a formatting pass. Format, Reformat, FormatTail and
// ReformatOnResize differ in the flags they pass and in what they do around the call. The
// arguments that are the same for all of them (false, 0 and the last false) are fixed inside.
void TCustomRodoVuda::RunFormatting(bool OnlyResized, bool ForceFormat, bool OnlyTail, bool NoCaching,
    bool Reformatting, bool CallOnFormat, fmx::TCanvas* ACanvas) {
    // Without a canvas nothing can be measured. Returning here also leaves
    // FLastFormattedContentWidth alone, so a later size change is still compared with the width of
    // the last recorded pass.
    if (!ACanvas) return;
    // The formatting canvas is owned here by the unique_ptr. Every successful
    // InitCanvasForFormatting must be matched by one DoneCanvasForFormatting, which is why that
    // call appears both in the catch block and after it.
    std::unique_ptr<TRVFMXCanvas> rvCanvas = RVData->InitCanvasForFormatting(ACanvas);
    if (rvCanvas) {
        try {
            RVData->Format_(OnlyResized, ForceFormat, false, 0, ACanvas, rvCanvas.get(), OnlyTail, NoCaching,
                Reformatting, CallOnFormat, false);
        } catch (...) {
            RVData->DoneCanvasForFormatting(rvCanvas);
            throw;
        }
        RVData->DoneCanvasForFormatting(rvCanvas);
    }
    // Recorded after the pass, because formatting may itself change the client width.
    // ViewportPositionChange compares against this value to tell a real width change from other
    // content size changes. When Format_ throws, this line is not reached and the old width stays.
    FLastFormattedContentWidth = ContentAreaWidth();
}

void TCustomRodoVuda::Format() {
    // Style lookup, formatting and painting make no sense on a control that is being torn down, so
    // the call does nothing then.
    if (Destroying()) return;
    // The platform style is applied before the canvas is requested and the text measured, so that
    // the pass works on the control as it will be shown.
    ApplyStyleLookup();
    // A full pass: not limited to a resize or to the tail, forced, with caching off, and with the
    // format event requested.
    RunFormatting(false, true, false, true, false, true, GetFormatCanvas(RVData->GetCanvas()));
    if (FOptions.Contains(rvoFormatInvalidate)) Repaint();
    // Only Format starts animation this way. Reformat and FormatTail do not.
    if (FAnimationMode == rvaniOnFormat) StartAnimation();
}

void TCustomRodoVuda::Reformat() {
    // A pass with OnlyResized set builds on the results of an earlier one. A document marked as
    // unformatted has none to build on, so it gets a full Format instead, which does its own
    // repaint.
    if (RVData->State.Contains(rvstEditorUnformatted)) {
        Format();
        return;
    }
    // Differs from the pass in Format in two flags: OnlyResized and Reformatting are true. The
    // pass is still forced, so it runs even when the width has not changed.
    RunFormatting(true, true, false, true, true, true, GetFormatCanvas(RVData->GetCanvas()));
    if (FOptions.Contains(rvoFormatInvalidate)) Repaint();
}

// Passes the same flags as Format except OnlyTail, so it depends on the earlier part of the
// document having been formatted already. It neither applies the style nor starts animation.
void TCustomRodoVuda::FormatTail() {
    RunFormatting(false, true, true, true, false, true, GetFormatCanvas(RVData->GetCanvas()));
    if (FOptions.Contains(rvoFormatInvalidate)) Repaint();
}

namespace {
// The controls of the extra documents of a root control that are root documents of their own.
template <class F>
void ForEachExtraControl(TCustomRodoVuda* Self, F Action) {
    // Extra documents are reached through the root properties, so for a control that is not a root
    // there is nothing to visit.
    if (!Self->Flags.Contains(rvflRoot)) return;
    TRVStringList* docs = Self->RVData->GetRootProperties()->GetExtraDocuments();
    if (!docs) return;
    // Three kinds of entries are passed over: objects that are not a TRodoVudaRVData, those with
    // no control attached, and the one that belongs to Self. Without the last test FormatAll would
    // format Self twice. Action must not add or remove extra documents, since the list is walked
    // by index.
    for (Integer i = 0; i < docs->Count(); ++i)
        if (auto* doc = dynamic_cast<TRodoVudaRVData*>(docs->Objects(i)))
            if (doc->RodoVuda() && doc->RodoVuda() != Self) Action(doc->RodoVuda());
}
}  // namespace

void TCustomRodoVuda::FormatAll() {
    // The extra controls come first and this control last. Each gets a plain Format, not
    // FormatAll, so the walk goes one level deep and cannot recurse.
    ForEachExtraControl(this, [](TCustomRodoVuda* c) { c->Format(); });
    Format();
}

void TCustomRodoVuda::ReformatAll() {
    // Same order as in FormatAll. Each control decides for itself in Reformat whether it needs a
    // full Format, so formatted and unformatted ones can be mixed.
    ForEachExtraControl(this, [](TCustomRodoVuda* c) { c->Reformat(); });
    Reformat();
}

void TCustomRodoVuda::ReformatOnResize() {
    // While printing, the layout must not follow the size of the window, and without a style there
    // is nothing to measure text with. Neither case reaches RunFormatting, so the recorded width
    // stays as it was.
    if (Flags.Contains(rvflPrinting) || !Style()) return;
    // The event is raised before formatting, so that its handler can act while the old layout is
    // still in place. It is limited to root controls and held back while rvstControlHiding is set.
    if (Flags.Contains(rvflRoot) && RVData && !RVData->State.Contains(rvstControlHiding))
        RVData->GetRootEvents()->ExecuteBeforeResize();
    // OnlyResized is set as in Reformat, but the pass is not forced and caching is allowed,
    // because this can run many times while the user drags a window edge.
    RunFormatting(true, false, false, false, false, true, GetFormatCanvas(RVData->GetCanvas()));
}

// Called by the scroll box both when the view scrolls and when the content size changes. The
// selection handles are updated in both cases; reformatting is considered only for a content size
// change.
void TCustomRodoVuda::ViewportPositionChange(const fmx::TPointF& OldViewportPosition,
    const fmx::TPointF& NewViewportPosition, bool ContentSizeChanged) {
    // RVData is tested here and again below, because the platform may call this when the control
    // has no root document. Handles are left alone during a partial formatting pass, when item
    // positions are not yet final.
    if (TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
        props && props->FMXSelectionHandles && !RVData->State.Contains(rvstFormattingPart))
        props->FMXSelectionHandles->UpdatePositions();
    // FResizing stops recursion: the reformatting below can change the content size and bring the
    // platform straight back into this method. A plain scroll leaves the line breaks as they are
    // and ends here too.
    if (FResizing || !ContentSizeChanged) return;
    // The platform recalculates at once, so a formatting pass's own resize of the document area
    // arrives here while the pass runs (before it records its width): it is not a width change.
    if (RVData && RVData->State.Contains(rvstFormatting)) return;
    // Widths are floats, so they are compared with a tolerance. With a recorded width of 300, a
    // new width of 300.0004 differs by 0.0004 and is ignored, while 283 differs by 17 and leads to
    // a reformat. A change in height alone gives a difference of 0 and also stops here.
    if (std::fabs(ContentAreaWidth() - FLastFormattedContentWidth) < 0.001f) return;
    FResizing = true;
    try {
        ReformatOnResize();
        TRVScroller::ViewportPositionChange(OldViewportPosition, NewViewportPosition, ContentSizeChanged);
    } catch (...) {
        // The flag must be cleared on this path as well. If it stayed set, every later width
        // change would be ignored and the text would keep its old line breaks.
        FResizing = false;
        throw;
    }
    FResizing = false;
}

// ---------------------------------------------------------------- item access

Integer TCustomRodoVuda::GetItemStyle(Integer ItemNo) { return RVData->GetItemStyle(ItemNo); }
// The item methods from here on pass ItemNo to the root document without a range check of their
// own. Text comes in three forms: the default one, W and A, and the last returns an ANSI string.
TRVUnicodeString TCustomRodoVuda::GetItemText(Integer ItemNo) { return RVData->GetItemText(ItemNo); }
TRVUnicodeString TCustomRodoVuda::GetItemTextW(Integer ItemNo) { return RVData->GetItemTextW(ItemNo); }
TRVAnsiString TCustomRodoVuda::GetItemTextA(Integer ItemNo) { return RVData->GetItemTextA(ItemNo); }
// The text setters neither reformat nor repaint here. After changing text the caller has to run a
// formatting method itself for the layout to match.
void TCustomRodoVuda::SetItemText(Integer ItemNo, const TRVUnicodeString& s) { RVData->SetItemText(ItemNo, s); }
void TCustomRodoVuda::SetItemTextW(Integer ItemNo, const TRVUnicodeString& s) { RVData->SetItemTextW(ItemNo, s); }
void TCustomRodoVuda::SetItemTextA(Integer ItemNo, const TRVAnsiString& s) { RVData->SetItemTextA(ItemNo, s); }
TCustomRVItemInfo* TCustomRodoVuda::GetItem(Integer ItemNo) { return RVData->GetItem(ItemNo); }
// The reverse of GetItem: from the item object back to its index. Indexes shift when items before
// them are added or deleted, so a stored item pointer can be turned into a current index this way.
Integer TCustomRodoVuda::GetItemNo(TCustomRVItemInfo* Item) { return RVData->GetItemNo(Item); }
bool TCustomRodoVuda::IsFromNewLine(Integer ItemNo) { return RVData->IsFromNewLine(ItemNo); }
bool TCustomRodoVuda::IsParaStart(Integer ItemNo) { return RVData->IsParaStart(ItemNo); }
Integer TCustomRodoVuda::GetItemPara(Integer ItemNo) { return RVData->GetItemPara(ItemNo); }
Integer TCustomRodoVuda::GetOffsBeforeItem(Integer ItemNo) { return RVData->GetOffsBeforeItem(ItemNo); }
Integer TCustomRodoVuda::GetOffsAfterItem(Integer ItemNo) { return RVData->GetOffsAfterItem(ItemNo); }
bool TCustomRodoVuda::GetPageBreaksBeforeItems(Integer Index) { return RVData->GetPageBreaksBeforeItems(Index); }

void TCustomRodoVuda::SetPageBreaksBeforeItems(Integer Index, bool Value) {
    RVData->SetPageBreaksBeforeItems(Index, Value);
    // A page break mark affects the screen only while such marks are shown, so the repaint is tied
    // to that option. Nothing is reformatted.
    if (FOptions.Contains(rvoShowPageBreaks)) Repaint();
}

bool TCustomRodoVuda::GetClearLeft(Integer Index) { return RVData->GetClearLeft(Index); }
bool TCustomRodoVuda::GetClearRight(Integer Index) { return RVData->GetClearRight(Index); }
void TCustomRodoVuda::SetClearLeft(Integer Index, bool Value) { RVData->SetClearLeft(Index, Value); }
void TCustomRodoVuda::SetClearRight(Integer Index, bool Value) { RVData->SetClearRight(Index, Value); }

void TCustomRodoVuda::GetTextInfo(Integer ItemNo, TRVUnicodeString& AText, TRVTag& ATag) {
    // The outputs are emptied first, so a caller that reuses its variables for several items
    // cannot take the text or tag of the previous item for that of this one.
    AText.clear();
    ATag = {};
    RVData->GetTextInfo(ItemNo, AText, ATag);
}

void TCustomRodoVuda::GetBreakInfo(Integer ItemNo, TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor,
    TRVTag& ATag) {
    // Only the tag is reset here. Width, style and colour are whatever the root document writes.
    ATag = {};
    RVData->GetBreakInfo(ItemNo, AWidth, AStyle, AColor, ATag);
}

void TCustomRodoVuda::GetBulletInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex,
    fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight) {
    // Name and tag start out empty, as in GetTextInfo. The image index, list and sizes are left
    // for the root document to fill in, and the other Get...Info methods below follow the same
    // split.
    AName.clear();
    ATag = {};
    RVData->GetBulletInfo(ItemNo, AName, AImageIndex, AImageList, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVuda::GetHotspotInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex,
    Integer& AHotImageIndex, fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth,
    TRVStyleLength& ImageHeight) {
    AName.clear();
    ATag = {};
    RVData->GetHotspotInfo(ItemNo, AName, AImageIndex, AHotImageIndex, AImageList, ATag, ImageWidth, ImageHeight);
}

void TCustomRodoVuda::GetPictureInfo(Integer ItemNo, TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign,
    TRVTag& ATag) {
    AName.clear();
    ATag = {};
    RVData->GetPictureInfo(ItemNo, AName, Agr, AVAlign, ATag);
}

void TCustomRodoVuda::GetControlInfo(Integer ItemNo, TRVUnicodeString& AName, fmx::TControl*& Actrl,
    TRVVAlign& AVAlign, TRVTag& ATag) {
    AName.clear();
    ATag = {};
    RVData->GetControlInfo(ItemNo, AName, Actrl, AVAlign, ATag);
}

TRVTag TCustomRodoVuda::GetItemTag(Integer ItemNo) { return RVData->GetItemTag(ItemNo); }
TRVVAlign TCustomRodoVuda::GetItemVAlign(Integer ItemNo) { return RVData->GetItemVAlign(ItemNo); }

void TCustomRodoVuda::SetBreakInfo(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor,
    const TRVTag& ATag) {
    RVData->SetBreakInfo(ItemNo, AWidth, AStyle, AColor, ATag);
}

void TCustomRodoVuda::SetBulletInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight) {
    RVData->SetBulletInfo(ItemNo, AName, AImageIndex, AImageList, ATag, AImageWidth, AImageHeight);
}

void TCustomRodoVuda::SetHotspotInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth,
    TRVStyleLength AImageHeight) {
    RVData->SetHotspotInfo(ItemNo, AName, AImageIndex, AHotImageIndex, AImageList, ATag, AImageWidth, AImageHeight);
}

// Returns the root document's result, unlike SetBulletInfo and SetHotspotInfo, so a caller can
// tell whether the change was accepted.
bool TCustomRodoVuda::SetPictureInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    return RVData->SetPictureInfo(ItemNo, AName, Agr, AVAlign, ATag);
}

// There is no parameter for the control itself: name, alignment and tag can be changed this way,
// but the embedded control cannot be swapped for another.
bool TCustomRodoVuda::SetControlInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign,
    const TRVTag& ATag) {
    return RVData->SetControlInfo(ItemNo, AName, AVAlign, ATag);
}

void TCustomRodoVuda::SetItemTag(Integer ItemNo, const TRVTag& ATag) { RVData->SetItemTag(ItemNo, ATag); }
void TCustomRodoVuda::SetItemVAlign(Integer ItemNo, TRVVAlign AVAlign) { RVData->SetItemVAlign(ItemNo, AVAlign); }

// Value is not reset here, so it should be relied on only when the method returns true. The string
// version below empties its output first.
bool TCustomRodoVuda::GetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer& Value) {
    return RVData->GetItemExtraIntProperty(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::SetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value) {
    return RVData->SetItemExtraIntProperty(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::GetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    Value.clear();
    return RVData->GetItemExtraStrProperty(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::SetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop,
    const TRVUnicodeString& Value) {
    return RVData->SetItemExtraStrProperty(ItemNo, Prop, Value);
}
// The Ex forms take the property as a plain Integer instead of an enumeration value and go to
// separate methods of the root document.
bool TCustomRodoVuda::GetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer& Value) {
    return RVData->GetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::SetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer Value) {
    return RVData->SetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::GetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, TRVUnicodeString& Value) {
    Value.clear();
    return RVData->GetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}
bool TCustomRodoVuda::SetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value) {
    return RVData->SetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}

// Checkpoints are walked with these four methods: start at the first or last one, then pass each
// result back to get its neighbour. The handles come from the root document and have a meaning
// only there.
TCheckpointData TCustomRodoVuda::GetFirstCheckpoint() { return RVData->GetFirstCheckpoint(); }
TCheckpointData TCustomRodoVuda::GetLastCheckpoint() { return RVData->GetLastCheckpoint(); }
TCheckpointData TCustomRodoVuda::GetNextCheckpoint(TCheckpointData CheckpointData) {
    return RVData->GetNextCheckpoint(CheckpointData);
}
TCheckpointData TCustomRodoVuda::GetPrevCheckpoint(TCheckpointData CheckpointData) {
    return RVData->GetPrevCheckpoint(CheckpointData);
}
void TCustomRodoVuda::GetCheckpointInfo(TCheckpointData CheckpointData, TRVTag& ATag, TRVUnicodeString& AName,
    bool& RaiseEvent) {
    ATag = {};
    AName.clear();
    RVData->GetCheckpointInfo(CheckpointData, ATag, AName, RaiseEvent);
}
// Writing goes by item number, while GetCheckpointInfo reads through a checkpoint handle.
// GetCheckpointItemNo and GetItemCheckpoint convert between the two.
void TCustomRodoVuda::SetCheckpointInfo(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName,
    bool ARaiseEvent) {
    RVData->SetCheckpointInfo(ItemNo, ATag, AName, ARaiseEvent);
}
bool TCustomRodoVuda::RemoveCheckpoint(Integer ItemNo) { return RVData->RemoveCheckpoint(ItemNo); }
TCheckpointData TCustomRodoVuda::FindCheckpointByName(const TRVUnicodeString& AName) {
    return RVData->FindCheckpointByName(AName);
}
TCheckpointData TCustomRodoVuda::FindCheckpointByTag(const TRVTag& ATag) { return RVData->FindCheckpointByTag(ATag); }
TCheckpointData TCustomRodoVuda::GetCheckpointByNo(Integer no) { return RVData->GetCheckpointByNo(no); }
Integer TCustomRodoVuda::GetCheckpointNo(TCheckpointData CheckpointData) {
    return RVData->GetCheckpointNo(CheckpointData);
}
Integer TCustomRodoVuda::GetCheckpointItemNo(TCheckpointData CheckpointData) {
    return RVData->GetCheckpointItemNo(CheckpointData);
}
TCheckpointData TCustomRodoVuda::GetItemCheckpoint(Integer ItemNo) { return RVData->GetItemCheckpoint(ItemNo); }

void TCustomRodoVuda::GetCheckpointXY(TCheckpointData CheckpointData, TRVCoord& X, TRVCoord& Y) {
    RVData->GetCheckpointXY(CheckpointData, X, Y);
}
TRVCoord TCustomRodoVuda::GetCheckpointYEx(TCheckpointData CheckpointData) {
    return RVData->GetCheckpointYEx(CheckpointData);
}
// Works in two steps: the checkpoint number is turned into a handle, and the handle into a
// position. GetCheckpointYEx saves the first step when the handle is already known.
TRVCoord TCustomRodoVuda::GetCheckpointY(Integer no) { return RVData->GetCheckpointYEx(RVData->GetCheckpointByNo(no)); }
TRVCoord TCustomRodoVuda::GetJumpPointY(Integer id) { return RVData->GetJumpPointY(id); }
Integer TCustomRodoVuda::GetJumpPointItemNo(Integer id) { return RVData->GetJumpPointItemNo(id); }
// An item number counts within one document only, so the two outputs belong together: ItemNo must
// be used with the ARVData returned beside it and not with this control's own item methods.
void TCustomRodoVuda::GetJumpPointLocation(Integer id, TCustomRVFormattedData*& ARVData, Integer& ItemNo) {
    RVData->GetJumpPointLocation(id, ARVData, ItemNo);
}

Integer TCustomRodoVuda::SetListMarkerInfo(Integer AItemNo, Integer AListNo, Integer AListLevel, Integer AStartFrom,
    Integer AParaNo, bool AUseStartFrom) {
    return RVData->SetListMarkerInfo(AItemNo, AListNo, AListLevel, AStartFrom, AParaNo, AUseStartFrom);
}
void TCustomRodoVuda::RemoveListMarker(Integer ItemNo) { RVData->RemoveListMarker(ItemNo); }
Integer TCustomRodoVuda::GetListMarkerInfo(Integer AItemNo, Integer& AListNo, Integer& AListLevel,
    Integer& AStartFrom, bool& AUseStartFrom) {
    return RVData->GetListMarkerInfo(AItemNo, AListNo, AListLevel, AStartFrom, AUseStartFrom);
}

Integer TCustomRodoVuda::FindControlItemNo(fmx::TControl* Actrl) { return RVData->FindControlItemNo(Actrl); }

void TCustomRodoVuda::GetFocusedItem(TCustomRVFormattedData*& ARVData, Integer& AItemNo) {
    // Both values are copied from the root document as they stand. The index belongs to the
    // returned ARVData, which need not be the root document, so test that pointer before using the
    // number.
    ARVData = RVData->TopLevelFocusedRVData;
    AItemNo = RVData->TopLevelFocusedItemNo;
}

// ---------------------------------------------------------------- lists, layout, properties

void TCustomRodoVuda::RefreshListMarkers() {
    // Passing false means the list is not created just for this call. A document without markers
    // gives null and needs no refresh.
    TRVMarkerList* list = RVData->GetMarkers(false);
    if (!list || !Style()) return;
    // Counters come first, because the display strings are built from them; in the other order the
    // strings would show the old numbers. Starting at 0 covers the whole list. The new strings are
    // not formatted or painted here.
    list->RecalcCounters(0, Style(), true);
    list->RecalcDisplayStrings(Style());
}

void TCustomRodoVuda::RefreshSequences() {
    // Works just like RefreshListMarkers, on the list of numbered sequences: no list or no style
    // means nothing to do, and counters are brought up to date before their strings.
    TRVSeqList* list = RVData->GetSeqList(false);
    if (!list || !Style()) return;
    list->RecalcCounters(0, Style(), true);
    list->RecalcDisplayStrings(Style());
}

std::unique_ptr<TRVLayoutInfo> TCustomRodoVuda::CreateLayoutInfo() {
    auto layout = std::make_unique<TRVLayoutInfo>();
    // The cast selects the base part of the new object, so the viewer's layout is copied in one
    // assignment. The BiDi mode is kept by the control and not in FLayout, so it is added
    // separately. The caller owns the result.
    static_cast<TRVViewerLayout&>(*layout) = FLayout;
    layout->BiDiMode = BiDiMode();
    return layout;
}

void TCustomRodoVuda::ApplyLayoutInfo(const TRVLayoutInfo* Layout) {
    if (!Layout) return;
    // Takes only the base part of Layout, the mirror image of the copy in CreateLayoutInfo. The
    // BiDi mode follows through its own setter.
    FLayout = *Layout;
    // Keeps SetBiDiMode from starting a formatting pass of its own. The new margins and mode reach
    // the layout when the caller next formats the document.
    RVData->State.Include(rvstSkipFormatting);
    try {
        SetBiDiMode(Layout->BiDiMode);
    } catch (...) {
        RVData->State.Exclude(rvstSkipFormatting);
        throw;
    }
    RVData->State.Exclude(rvstSkipFormatting);
}

// The margins and text widths only change FLayout and trigger no formatting here, whereas
// background style, colour and BiDi mode go through their setters. The document parameters are
// written straight into the record of the root document.
void TCustomRodoVuda::SetIntProperty(TRVIntProperty Prop, Integer Value) {
    switch (Prop) {
        case rvipLeftMargin: FLayout.LeftMargin = Value; break;
        case rvipRightMargin: FLayout.RightMargin = Value; break;
        case rvipTopMargin: FLayout.TopMargin = Value; break;
        case rvipBottomMargin: FLayout.BottomMargin = Value; break;
        case rvipMaxTextWidth: FLayout.MaxTextWidth = Value; break;
        case rvipMinTextWidth: FLayout.MinTextWidth = Value; break;
        case rvipBackgroundStyle: SetBackgroundStyle(static_cast<TBackgroundStyle>(Value)); break;
        case rvipColor: SetColor(static_cast<TRVColor>(Value)); break;
        case rvipBiDiMode: {
            // Has the same purpose as the flag in ApplyLayoutInfo, but an outer scope that had
            // already set it keeps it. The braces of this case end the object's life right after
            // the setter.
            TAddedState skip(RVData->State, rvstSkipFormatting);
            SetBiDiMode(static_cast<TRVBiDiMode>(Value));
            break;
        }
        // Passing true asks for a record even when the document has none yet, and the result is
        // used without a null test. From then on DocParametersAssigned applies, and the getters
        // read from the record instead of giving defaults.
        case rvipDPUnits: RVData->GetDocParameters(true)->Units = static_cast<TRVUnits>(Value); break;
        case rvipDPOrientation:
            RVData->GetDocParameters(true)->Orientation = static_cast<TRVPrinterOrientation>(Value);
            break;
        case rvipDPTitlePage: RVData->GetDocParameters(true)->TitlePage = Value != 0; break;
        case rvipDPFacingPages: RVData->GetDocParameters(true)->FacingPages = Value != 0; break;
        case rvipDPMirrorMargins: RVData->GetDocParameters(true)->MirrorMargins = Value != 0; break;
    }
}

Integer TCustomRodoVuda::GetIntProperty(TRVIntProperty Prop) {
    // The first switch answers what the control itself knows and does not touch the document
    // parameters. The remaining properties fall through to the second one.
    switch (Prop) {
        case rvipLeftMargin: return FLayout.LeftMargin;
        case rvipRightMargin: return FLayout.RightMargin;
        case rvipTopMargin: return FLayout.TopMargin;
        case rvipBottomMargin: return FLayout.BottomMargin;
        case rvipMaxTextWidth: return FLayout.MaxTextWidth;
        case rvipMinTextWidth: return FLayout.MinTextWidth;
        case rvipBackgroundStyle: return static_cast<Integer>(BackgroundStyle());
        case rvipColor: return static_cast<Integer>(FColor);
        case rvipBiDiMode: return static_cast<Integer>(BiDiMode());
        default: break;
    }
    // Reading must not create the parameter record, so a document without one gives 0 for all of
    // these. The test also makes sure that the pointer fetched with false is usable.
    if (!DocParametersAssigned()) return 0;
    const TRVDocParameters* dp = RVData->GetDocParameters(false);
    switch (Prop) {
        case rvipDPUnits: return static_cast<Integer>(dp->Units);
        case rvipDPOrientation: return static_cast<Integer>(dp->Orientation);
        case rvipDPTitlePage: return dp->TitlePage ? 1 : 0;
        case rvipDPFacingPages: return dp->FacingPages ? 1 : 0;
        case rvipDPMirrorMargins: return dp->MirrorMargins ? 1 : 0;
        default: return 0;
    }
}

void TCustomRodoVuda::SetStrProperty(TRVStrProperty Prop, const TRVUnicodeString& Value) {
    // The record is obtained before Prop is looked at, so any call gives the document its
    // parameters, even one that stores an empty string.
    TRVDocParameters* dp = RVData->GetDocParameters(true);
    switch (Prop) {
        case rvspDPTitle: dp->Title = Value; break;
        case rvspDPAuthor: dp->Author = Value; break;
        case rvspDPComments: dp->Comments = Value; break;
    }
}

TRVUnicodeString TCustomRodoVuda::GetStrProperty(TRVStrProperty Prop) {
    if (!DocParametersAssigned()) return {};
    const TRVDocParameters* dp = RVData->GetDocParameters(false);
    switch (Prop) {
        case rvspDPTitle: return dp->Title;
        case rvspDPAuthor: return dp->Author;
        case rvspDPComments: return dp->Comments;
    }
    return {};
}

void TCustomRodoVuda::SetFloatProperty(TRVFloatProperty Prop, TRVLength Value) {
    // Setting one value brings the whole record into being. After setting only the header
    // position, for example, GetFloatProperty reads the margins from that record too and no longer
    // from its built-in defaults.
    TRVDocParameters* dp = RVData->GetDocParameters(true);
    switch (Prop) {
        case rvfpDPLeftMargin: dp->LeftMargin = Value; break;
        case rvfpDPRightMargin: dp->RightMargin = Value; break;
        case rvfpDPTopMargin: dp->TopMargin = Value; break;
        case rvfpDPBottomMargin: dp->BottomMargin = Value; break;
        case rvfpDPHeaderY: dp->HeaderY = Value; break;
        case rvfpDPFooterY: dp->FooterY = Value; break;
    }
}

TRVLength TCustomRodoVuda::GetFloatProperty(TRVFloatProperty Prop) {
    // With a record its values are returned as stored. Without one, the fixed defaults at the end
    // are used: 1.25 for the left and right margins, 1.0 for top and bottom, 0.5 for the header
    // and footer positions. GetIntProperty gives 0 in that situation.
    if (DocParametersAssigned()) {
        const TRVDocParameters* dp = RVData->GetDocParameters(false);
        switch (Prop) {
            case rvfpDPLeftMargin: return dp->LeftMargin;
            case rvfpDPRightMargin: return dp->RightMargin;
            case rvfpDPTopMargin: return dp->TopMargin;
            case rvfpDPBottomMargin: return dp->BottomMargin;
            case rvfpDPHeaderY: return dp->HeaderY;
            case rvfpDPFooterY: return dp->FooterY;
        }
        return 0;
    }
    switch (Prop) {
        case rvfpDPLeftMargin:
        case rvfpDPRightMargin: return 1.25;
        case rvfpDPTopMargin:
        case rvfpDPBottomMargin: return 1.0;
        case rvfpDPHeaderY:
        case rvfpDPFooterY: return 0.5;
    }
    return 0;
}

void TCustomRodoVuda::ConvertDocToDifferentUnits(TRVStyleUnits NewUnits) {
    TRVStyle* style = Style();
    // Stopping when the units already match matters, because a second conversion would scale every
    // length again.
    if (!style || style->Units() == NewUnits) return;
    // The old units are saved first, since the style may report the new ones once the document has
    // been converted, and the background conversion still needs the old value.
    const TRVStyleUnits old = style->Units();
    RVData->ConvertToDifferentUnits(old, NewUnits, true);
    // The background is held outside the root document, so its lengths need a conversion of their
    // own, with the same pair of units.
    if (TRVBackgroundProperties* back = BackgroundProperties()) back->ConvertToDifferentUnits(style, old, NewUnits);
}

// The three short forms differ only in the target unit. Calling one twice in a row is harmless, as
// the second call finds the units equal and returns.
void TCustomRodoVuda::ConvertDocToTwips() { ConvertDocToDifferentUnits(rvstuTwips); }
void TCustomRodoVuda::ConvertDocToPixels() { ConvertDocToDifferentUnits(rvstuPixels); }
void TCustomRodoVuda::ConvertDocToEMU() { ConvertDocToDifferentUnits(rvstuEMU); }
