// Inserting whole documents (RVF, RTF, DOCX, HTML, Markdown) at the caret of an editor's document:
// the frame shared by every format around the readers.
//
// 1. DoBeforeInsertingFromStream notes the draw items of the paragraphs around the caret (the
//    range formatted afterwards) and where the reader starts.
// 2. One rvutInsert step is opened; the reader inserts in editing mode: its first item goes in
//    through InsertFirstRVFItem (the caret placement, recorded as usual), the items after it go
//    straight into the item list.
// 3. Those later items are recorded as one insertion (Do_InsertItems_1/2), so that one undo
//    removes the whole block.
// 4. DoAfterInsertingFromStream merges the block with its neighbours (ConcateAfterAdding),
//    formats the smallest range that covers it and puts the caret after it.
#include <algorithm>
#include <cmath>

#include "document/fmxRVMarker.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "document/fmxRVCustomRTFReadProps.h"

using namespace rvedit;

namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';

bool IsMarkerItem(TCustomRVData& D, Integer ItemNo) {
    return ItemNo >= 0 && ItemNo < D.ItemCount() && D.GetItem(ItemNo)->StyleNo == rvsListMarker;
}

// ItemNo starts a line, or follows the list marker that starts its paragraph.
bool StartsLineOrFollowsMarker(TCustomRVData& D, Integer ItemNo) {
    return D.IsFromNewLine(ItemNo) || IsMarkerItem(D, ItemNo - 1);
}

// A text item whose whole text is one no-break space: what other programs write for an empty
// paragraph.
bool IsNoBreakSpaceOnly(TCustomRVData& D, Integer ItemNo) {
    if (D.GetItem(ItemNo)->StyleNo < 0) return false;
    const TRVUnicodeString& s = D.GetItemText(ItemNo);
    return s.size() == 1 && s[0] == kNoBreakSpace;
}

// A reader's call; an exception is a failed read (the reader's counters are read afterwards).
template <class F>
bool RunReader(F&& Read) {
    try {
        return Read();
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool IsEmptyTextItem(TCustomRVData& D, Integer ItemNo) {
    return D.GetItem(ItemNo)->StyleNo >= 0 && D.GetItemText(ItemNo).empty();
}

}  // namespace

// ---------------------------------------------------------------- the frame

void TRVEditRVData::DoBeforeInsertingFromStream(Integer& DIStartNo, Integer& DIEndNo, Integer& InsertPoint) {
    DIStartNo = -1;
    DIEndNo = -1;
    InsertPoint = GetCurItemNo();
    if (DrawItems && CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawItems->Count())
        GetParaBoundsEx(CaretDrawItemNo, CaretDrawItemNo, DIStartNo, DIEndNo, true);
    if (InsertPoint < 0 || InsertPoint >= ItemCount()) {
        InsertPoint = std::clamp(InsertPoint, 0, ItemCount());
        return;
    }
    // After the end of its item the caret inserts before the next item.
    const Integer offs = GetOffsetInCurItem();
    if (GetItem(InsertPoint)->StyleNo >= 0) {
        if (offs >= GetOffsAfterItem(InsertPoint)) ++InsertPoint;
    } else if (offs >= 1) {
        ++InsertPoint;
    }
}

bool TRVEditRVData::InsertFirstRVFItem(Integer& Index, TRVUnicodeString& s, TCustomRVItemInfo*& item, bool EditFlag,
    bool& FullReformat, Integer& NewListNo) {
    if (!EditFlag) return TRodoVudaRVData::InsertFirstRVFItem(Index, s, item, EditFlag, FullReformat, NewListNo);
    // The item joins the caret's paragraph; it takes no tag from the current tag.
    TRVUnicodeString splitText;
    Integer itemsAdded = 0;
    Integer insertItemNo = Index;
    if (!PlaceItemAtCaret(item, s, splitText, false, false, insertItemNo, itemsAdded, FullReformat, NewListNo, false,
            false)) {
        Beep();
        return false;
    }
    Index = insertItemNo;
    // A null item was dropped silently by the placement (a list marker where no paragraph may
    // start, sticking neighbours): the reader's later items then begin at Index.
    FFirstDocItem = item ? rvfdiPlaced : rvfdiDropped;
    return true;
}

bool TRVEditRVData::FinishInsertingFromStream(bool ReaderResult, bool FailedBecauseOfProtect, bool ReaderFullReformat,
    Integer DIStartNo, Integer DIEndNo, Integer InsertPoint, Integer NonFirstItemsAdded, Integer OldItemCount,
    bool CanProcessNbSp, bool RVF) {
    if (FailedBecauseOfProtect || InsertPoint < 0) return ReaderResult;
    if (FFirstDocItem == rvfdiNone && RVF) return ReaderResult;
    // The items the reader put in after the first one, unrecorded so far: after the first item,
    // or from InsertPoint on when the first item was dropped (or a reader put nothing in through
    // the caret placement). Clipped to the document, so that a reader that miscounts cannot make
    // the record name missing items.
    const bool placed = FFirstDocItem == rvfdiPlaced;
    const Integer first = placed ? InsertPoint + 1 : InsertPoint;
    // The reader counts its later items as they go in, so the count holds after a failure too:
    // an unrecorded item would put the undo records out of step with the items.
    const Integer count = std::clamp(NonFirstItemsAdded, 0, std::max(0, ItemCount() - first));
    bool fullReformat = ReaderFullReformat;
    if (count > 0) {
        bool fr = false;
        TRVUndoInsertItemsInfo* ui = Do_InsertItems_1(first, count);
        Do_InsertItems_2(first, count, ui, fr);
        fullReformat = fullReformat || fr;
    }
    if (!ReaderResult) {
        // What was inserted before the failure stays, recorded (one undo removes it too); the
        // layout cannot be patched around an unknown range.
        if (TCustomRodoVuda* control = RodoVuda()) control->Format();
        Invalidate();
        Beep();
        return false;
    }
    if (!placed && count == 0) return ReaderResult;
    const Integer LastInserted = placed ? InsertPoint + count : InsertPoint + count - 1;
    if (LastInserted < 0 || LastInserted >= ItemCount()) return ReaderResult;
    const Integer Offs = GetOffsAfterItem(LastInserted);
    InsertPoint = std::max(InsertPoint, 0);
    const Integer itemsAdded = ItemCount() - OldItemCount;
    const bool fullFormat =
        fullReformat || CalculateMinItemsWidthPlusEx(InsertPoint, LastInserted) > DocumentWidth + kCoordTolerance;
    DoAfterInsertingFromStream(DIStartNo, DIEndNo, InsertPoint, LastInserted, itemsAdded, Offs, fullFormat,
        CanProcessNbSp);
    return ReaderResult;
}

void TRVEditRVData::DoAfterInsertingFromStream(Integer DIStartNo, Integer DIEndNo, Integer InsertPoint,
    Integer LastInserted, Integer ItemsAdded, Integer Offs, bool FullFormat, bool CanProcessNbSp) {
    ConcateAfterAdding(InsertPoint, LastInserted, ItemsAdded, Offs, CanProcessNbSp);
    if (ItemCount() == 0) return;
    LastInserted = std::clamp(LastInserted, 0, ItemCount() - 1);
    InsertPoint = std::clamp(InsertPoint, 0, LastInserted);
    if (FullFormat || DIStartNo < 0 || DIEndNo < DIStartNo) {
        Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
        Invalidate();
    } else {
        FormatParasExact(DIStartNo, DIEndNo, ItemsAdded, false, false);
        UpdateRangeAfterMarkersOrSeq(InsertPoint, LastInserted);
    }
    // The caret after the block.
    Offs = std::clamp(Offs, GetOffsBeforeItem(LastInserted), GetOffsAfterItem(LastInserted));
    Integer drawItemNo = -1, drawOffs = 0;
    Item2CaretDrawItem(LastInserted, Offs, drawItemNo, drawOffs);
    if (drawItemNo >= 0 && DrawItems && drawItemNo < DrawItems->Count()) {
        CaretDrawItemNo = drawItemNo;
        OnChangeCaretLine(drawOffs - 2);
    }
    // Style templates read with the block may have changed what the caret's styles are called.
    if (TCustomRodoVuda* control = RodoVuda();
        control && control->UseStyleTemplates() &&
        control->StyleTemplateInsertMode() != rvstimIgnoreSourceStyleTemplates)
        State.Include(rvstForceStyleChangeEvent);
    ChangeCaret(false, true, true, false);
    DoAfterFormatAndCaretPositioning(true);
}

// ---------------------------------------------------------------- merging

void TRVEditRVData::ConcateAfterAdding(Integer& InsertPoint, Integer& LastInserted, Integer& ItemsAdded,
    Integer& Offs, bool CanProcessNbSp) {
    // While tracking, Offs follows the joins of the last inserted item with the items before it.
    bool tracking = true;
    bool fr = false;
    if (LastInserted < 0 || LastInserted >= ItemCount()) return;

    // 1. The last inserted item and the item after it.
    if (LastInserted < ItemCount() - 1) {
        if (CanProcessNbSp && StartsLineOrFollowsMarker(*this, LastInserted) && IsNoBreakSpaceOnly(*this, LastInserted)) {
            Do_ChangeText(LastInserted, TRVUnicodeString(), false);
            Offs = std::max(Offs - 1, 1);
        }
        if (CanMergeWithNextItem(LastInserted, GetItem(LastInserted), GetItem(LastInserted + 1), false, true)) {
            const bool wasEmptyText = IsEmptyTextItem(*this, LastInserted);
            Do_Concate(LastInserted);
            if (GetItem(LastInserted)->StyleNo >= 0) {
                GetItem(LastInserted)->ClearLiveSpellingResult();
            } else if (wasEmptyText) {
                Offs = 0;
                tracking = false;
            }
            --ItemsAdded;
        } else if (GetItem(LastInserted)->GetBoolValue(rvbpFullWidth) && GetItem(LastInserted + 1)->SameAsPrev()) {
            // Text after a full-width item (a table) starts a paragraph of its own.
            Do_NewLine(LastInserted + 1, false, GetItem(LastInserted + 1)->ParaNo, fr);
        }
    }

    // 2. Inside the block, from its end to its second item.
    for (Integer i = LastInserted; i > InsertPoint && i < ItemCount(); --i) {
        if (CanProcessNbSp && StartsLineOrFollowsMarker(*this, i) && (i + 1 >= ItemCount() || IsFromNewLine(i + 1)) &&
            IsNoBreakSpaceOnly(*this, i)) {
            Do_ChangeText(i, TRVUnicodeString(), false);
            // The caret offset of the last item shrinks with it (an empty item has one position).
            if (i == LastInserted && tracking) Offs = std::max(Offs - 1, 1);
        }
        MassSimpleConcateSubDocs(i, CanProcessNbSp);
        if (CanMergeWithNextItem(i - 1, GetItem(i - 1), GetItem(i), false, true)) {
            const bool prevIsText = GetItem(i - 1)->StyleNo >= 0;
            const bool prevWasEmpty = IsEmptyTextItem(*this, i - 1);
            if (tracking && prevIsText) Offs += GetItemTextLength(i - 1);
            Do_Concate(i - 1);
            if (GetItem(i - 1)->StyleNo >= 0)
                GetItem(i - 1)->ClearLiveSpellingResult();
            else if (tracking && prevWasEmpty)
                Offs = 1;
            --ItemsAdded;
            --LastInserted;
        } else {
            tracking = false;
        }
    }

    // 3. The sub-documents of the first inserted item.
    if (InsertPoint >= 0 && InsertPoint < ItemCount()) MassSimpleConcateSubDocs(InsertPoint, CanProcessNbSp);

    // 4. The first inserted item and the item before it.
    if (InsertPoint > 0 && InsertPoint < ItemCount()) {
        if (CanMergeWithNextItem(InsertPoint - 1, GetItem(InsertPoint - 1), GetItem(InsertPoint), false, true)) {
            const bool prevIsText = GetItem(InsertPoint - 1)->StyleNo >= 0;
            const bool prevWasEmpty = IsEmptyTextItem(*this, InsertPoint - 1);
            const Integer prevLength = prevIsText ? GetItemTextLength(InsertPoint - 1) : 0;
            if (tracking && prevIsText) Offs += prevLength;
            Do_Concate(InsertPoint - 1);
            if (GetItem(InsertPoint - 1)->StyleNo >= 0)
                GetItem(InsertPoint - 1)->ClearLiveSpellingResult();
            else if (tracking && prevWasEmpty)
                Offs = 1;
            LaterSetBackLiveSpellingTo(InsertPoint - 1, prevLength + 1, true);
            --ItemsAdded;
            --LastInserted;
        } else {
            if (IsEmptyTextItem(*this, InsertPoint) && GetItem(InsertPoint)->SameAsPrev() &&
                !IsWideEmptyTextItem(InsertPoint) && !IsMarkerItem(*this, InsertPoint - 1)) {
                // An empty item left at the insertion point by the split of the caret's item.
                const bool wasLast = LastInserted == InsertPoint;
                Do_DeleteItem(InsertPoint, fr);
                --ItemsAdded;
                --LastInserted;
                if (InsertPoint >= ItemCount()) --InsertPoint;
                if (wasLast && LastInserted >= 0) Offs = GetOffsAfterItem(LastInserted);
            }
            if (InsertPoint >= 0) LaterSetBackLiveSpellingTo(InsertPoint, 0, true);
        }
    }
}

// ---------------------------------------------------------------- the formats

bool TRVEditRVData::InsertRVFFromStreamEd_(rtl::TStream* Stream) {
    Integer DIStartNo = -1, DIEndNo = -1, InsertPoint = 0;
    DoBeforeInsertingFromStream(DIStartNo, DIEndNo, InsertPoint);
    BeginUndoSequence(rvutInsert, true);
    const Integer oldCount = ItemCount();
    TCustomRodoVuda* control = RodoVuda();
    TRVColor color = control ? control->Color() : rvclNone;
    bool fullReformat = false, inserted = false, failedBecauseOfProtect = false;
    Integer nonFirstItemsAdded = 0;
    FFirstDocItem = rvfdiNone;
    bool result = false;
    try {
        result = DoInsertRVFFromStream(Stream, InsertPoint, nullptr, nullptr, fullReformat, inserted,
            failedBecauseOfProtect, nonFirstItemsAdded, nullptr, control ? control->BackgroundProperties() : nullptr,
            color, true, false, false, -1);
    } catch (...) {
        rtl::InputFailureOnly();
        result = false;
    }
    if (result && control) control->SetColor(color);
    if (!inserted) FFirstDocItem = rvfdiNone;
    return FinishInsertingFromStream(result, failedBecauseOfProtect, fullReformat, DIStartNo, DIEndNo, InsertPoint,
        nonFirstItemsAdded, oldCount, false, true);
}

template <class TReader, class F>
TRVEditRVData::TRVReaderResult TRVEditRVData::ReadCounted(TReader& Reader, F&& Read) {
    Reader.FailedBecauseOfProtect = false;
    Reader.NonFirstItemsAdded = 0;
    Reader.FullReformat = false;
    const bool r = RunReader(Read);
    return TRVReaderResult{r, Reader.FailedBecauseOfProtect, Reader.FullReformat, Reader.NonFirstItemsAdded};
}

bool TRVEditRVData::InsertRTFOrDocXFromStreamEd(rtl::TStream* Stream, TRVLoadFormat DocFormat) {
    try {
        if (Stream->Position() >= Stream->Size()) return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    TRVCustomRTFReaderProperties* reader = GetRTFProperties();
    if (!reader) return false;
    return InsertFromReaderEd([&](Integer& InsertPoint) {
        return ReadCounted(*reader, [&] { return reader->InsertFromStreamEd(Stream, this, InsertPoint, DocFormat); });
    });
}

bool TRVEditRVData::InsertHTMLFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path, bool XHTMLExt,
    TRVCodePage CodePage) {
    TRVDataRootProperties* props = GetRootProperties();
    TRVHTMLLoader* loader = props ? props->HTMLLoader : nullptr;
    if (!loader) return false;
    return InsertFromReaderEd([&](Integer& InsertPoint) {
        return ReadCounted(
            *loader, [&] { return loader->InsertFromStreamEd(Stream, this, InsertPoint, Path, XHTMLExt, CodePage); });
    });
}

bool TRVEditRVData::InsertHTMLFromClipboardStringEd(const TRVAnsiString& AContent) {
    TRVDataRootProperties* props = GetRootProperties();
    TRVHTMLLoader* loader = props ? props->HTMLLoader : nullptr;
    if (!loader) return false;
    return InsertFromReaderEd([&](Integer& InsertPoint) {
        return ReadCounted(*loader, [&] { return loader->InsertFromClipboardStringEd(AContent, this, InsertPoint); });
    });
}

bool TRVEditRVData::InsertMarkdownFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path) {
    try {
        RVSkipUTF8BOM(Stream);
        if (Stream->Position() >= Stream->Size()) return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    if (!RVCreateMarkdownLoader) return false;
    std::unique_ptr<TRVMarkdownLoader> loader;
    try {
        loader = RVCreateMarkdownLoader(GetRootProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    if (!loader) return false;
    return InsertFromReaderEd([&](Integer& InsertPoint) {
        return ReadCounted(*loader, [&] { return loader->InsertFromStreamEd(Stream, this, Path, InsertPoint); });
    });
}

bool TRVEditRVData::InsertFromReaderEd(const std::function<TRVReaderResult(Integer& InsertPoint)>& Read) {
    Integer DIStartNo = -1, DIEndNo = -1, InsertPoint = 0;
    DoBeforeInsertingFromStream(DIStartNo, DIEndNo, InsertPoint);
    BeginUndoSequence(rvutInsert, true);
    const Integer oldCount = ItemCount();
    FFirstDocItem = rvfdiNone;
    TRVReaderResult r;
    try {
        r = Read(InsertPoint);
    } catch (...) {
        rtl::InputFailureOnly();
        // A reader that raises has failed; what it inserted is handled as after a failure.
        r.Result = false;
    }
    return FinishInsertingFromStream(r.Result, r.FailedBecauseOfProtect, r.FullReformat, DIStartNo, DIEndNo,
        InsertPoint, r.NonFirstItemsAdded, oldCount, true, false);
}

// ---------------------------------------------------------------- stored formatting

void TRVEditRVData::LoadFormattingFromStream(rtl::TStream* Stream) {
    TRodoVudaRVData::LoadFormattingFromStream(Stream);
    State.Exclude(rvstEditorUnformatted);
    if (DrawItems && DrawItems->Count() > 0) {
        CaretDrawItemNo = 0;
        OnChangeCaretLine(GetOffsBeforeDrawItem(0) - 2);
        CaretOffs = 0;
        ChangeCaret(false, false, false, false);
    } else {
        CaretDrawItemNo = -1;
        CaretOffs = -1;
        CharEnds.Clear();
    }
}
