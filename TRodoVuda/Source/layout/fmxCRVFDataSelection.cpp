// Selection and selected content of the formatted document: the queries about the selection
// (is there one, is a position inside it, is it one whole item), setting it from item
// positions, widening it to lines, paragraphs, a word or a line, and what it yields: plain
// text, Markdown, the selected picture and its place on the screen.
//
// While a sub-document is chosen (a table cell being edited), the selection lives there: the
// queries that say so ask the chosen document instead of this one.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/fmxRVItemControl.h"
#include "fmx/Controls.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"

namespace {

// The chosen sub-document as a formatted document (the document that edits it, when it is
// being edited); null when none is chosen. Never this document itself.
TCustomRVFormattedData* ChosenFormatted(TCustomRVFormattedData* Self) {
    // Callers forward their query to the result by calling the same method on it. Answering null
    // when the result would be Self keeps that forwarding from recursing without end.
    TCustomRVData* chosen = Self->GetChosenRVData();
    if (!chosen) return nullptr;
    auto* f = dynamic_cast<TCustomRVFormattedData*>(chosen->GetRVData());
    if (!f) f = dynamic_cast<TCustomRVFormattedData*>(chosen);
    return f == Self ? nullptr : f;
}

// Holds the OnSelect lock of a document for a scope (released also when an exception passes).
class TSelectionEventsLock {
public:
    // The lock is taken on construction and given back by the destructor, so each lock has one
    // matching unlock. Copying is deleted because a second owner would unlock the same document
    // twice.
    explicit TSelectionEventsLock(TCustomRVFormattedData* AData) : D(AData) { D->LockSelectionEvents(); }
    ~TSelectionEventsLock() { D->UnlockSelectionEvents(); }
    TSelectionEventsLock(const TSelectionEventsLock&) = delete;
    TSelectionEventsLock& operator=(const TSelectionEventsLock&) = delete;

private:
    TCustomRVFormattedData* D;
};

// Compares item or draw-item positions: negative, 0 or positive.
Integer ComparePositions(Integer No1, Integer Offs1, Integer No2, Integer Offs2) {
    // Offsets are compared only within the same number: (2, 9) comes before (3, 0), because 2 < 3
    // settles it.
    if (No1 != No2) return No1 < No2 ? -1 : 1;
    if (Offs1 != Offs2) return Offs1 < Offs2 ? -1 : 1;
    return 0;
}

// Both ends follow the same border rule. For the range (2, 3) to (2, 7), the position (2, 3) is
// inside with IncludeBorders and outside without it. The range must be normalized, start before
// end, or nothing tests as inside.
bool InsideRange(Integer SNo, Integer SOffs, Integer ENo, Integer EOffs, Integer No, Integer Offs, bool IncludeBorders) {
    const Integer a = ComparePositions(SNo, SOffs, No, Offs), b = ComparePositions(No, Offs, ENo, EOffs);
    return IncludeBorders ? a <= 0 && b <= 0 : a < 0 && b < 0;
}

// The text written into a memory stream as UTF-16LE, read back (empty for an odd byte count).
TRVUnicodeString ReadBackUnicode(TRVMemoryStream& Stream) {
    // Writing left the position at the end of the stream, so it is rewound before reading.
    Stream.SetPosition(0);
    try {
        return RVReadStreamAsUnicode(&Stream);
    } catch (...) {
        rtl::InputFailureOnly();
        return {};
    }
}

// How deep SelectControl descends into documents nested in items.
constexpr Integer MaxSubDocumentDepth = 64;

// A depth-first walk in item order that stops at the first item owning the control. Data is the
// document whose items are numbered here, so the item index i has a meaning only together with it.
bool SelectControlIn(TCustomRVData* Data, fmx::TControl* AControl, Integer Depth) {
    if (!Data || Depth > MaxSubDocumentDepth) return false;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (dynamic_cast<TRVControlItemInfo*>(item)) {
            if (!item->OwnsControl(AControl)) continue;
            // The selection has to be made in the document that Edit() answers, which for a table
            // cell is the one opened for editing. If there is none, the search ends with false,
            // although the control was found.
            auto* target = dynamic_cast<TCustomRVFormattedData*>(Data->Edit());
            if (!target) return false;
            // Offsets 0 and 1 are the two sides of a non-text item, so this range covers exactly
            // the control.
            target->SetSelectionBounds(i, 0, i, 1);
            target->Invalidate();
            return true;
        }
        // Text items hold no nested documents, so the descent is limited to items with a negative
        // style number.
        if (item->StyleNo >= 0) continue;
        Integer storeState = 0;
        TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr);
        while (sub) {
            if (SelectControlIn(sub->GetRVData(), AControl, Depth + 1)) return true;
            TCustomRVData* next = item->GetSubRVData(storeState, rvdNext, sub);
            // An item that answers the same document again would keep this loop running forever.
            if (next == sub) break;
            sub = next;
        }
    }
    return false;
}

// The steps of DoSetSelectionBounds. LineStartDrawItemNo >= 0: the start belongs to the line
// that begins with that draw item (an item position at a wrap inside one text item names both
// the end of the line above and the start of this one, and converts to the former).
void SetSelectionBoundsCore(TCustomRVFormattedData* D, Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
    Integer EndItemOffs, bool PreferLineBeginning, Integer LineStartDrawItemNo) {
    {
        // The old partial selection and the in-place editor are removed with OnSelect locked, so
        // that these intermediate steps do not reach the handler. The block ends the lock before
        // the new selection is set, which leaves the notifications at the end of the function
        // unlocked.
        TSelectionEventsLock lock(D);
        D->DeselectPartiallySelectedItem(nullptr);
        D->DestroyInplace();
    }
    if (StartItemNo >= 0 && EndItemNo >= 0) {
        // A list marker stands for the start of what follows it.
        auto offMarker = [D](Integer& ItemNo, Integer& Offs) {
            // A marker that is the last item has nothing after it to stand for, so its position is
            // kept. Otherwise a position in marker 4 becomes the beginning of item 5.
            if (ItemNo + 1 < D->ItemCount() && D->GetItemStyle(ItemNo) == rvsListMarker) {
                ++ItemNo;
                Offs = D->GetOffsBeforeItem(ItemNo);
            }
        };
        offMarker(StartItemNo, StartItemOffs);
        offMarker(EndItemNo, EndItemOffs);
    }
    // Here both item numbers come first and both offsets after them, unlike the parameter order of
    // this function.
    D->RestoreSelBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs, PreferLineBeginning);
    // Suppose one text item wraps over draw items 7 and 8 and the line of 8 is wanted. The start
    // comes back as the end of 7, so it is moved to the beginning of 8. A start already at or
    // after the wanted draw item is left alone.
    if (LineStartDrawItemNo >= 0 && D->FSelStartNo >= 0 && D->FSelStartNo < LineStartDrawItemNo) {
        D->FSelStartNo = LineStartDrawItemNo;
        D->FSelStartOffs = D->GetOffsBeforeDrawItem(LineStartDrawItemNo);
    }
    // Callers may pass offsets outside the item. They are brought into range before the handlers
    // run, so that these see the corrected selection.
    D->ClampSelectionOffsets();
    D->DoOnSelection(true);
    D->DoSelect();
}

}  // namespace

// ---------------------------------------------------------------- queries

bool TCustomRVFormattedData::SelectionExists(bool AllowReset, bool UsePartialSelected) {
    // AllowReset lets this query change state: an empty selection may be cleared on the way.
    // Callers that just want to know the answer pass false. UsePartialSelected decides whether a
    // partially selected item counts as a selection by itself.
    if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->SelectionExists(AllowReset, UsePartialSelected);
    const bool makingSelection = State.Contains(rvstMakingSelection);
    if (UsePartialSelected && FPartialSelectedItem && FPartialSelectedItem->PartiallySelected()) return true;
    Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
    GetSelBounds(s, e, sOffs, eOffs, true);
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (s >= 0 && e >= 0 && s < count && e < count) {
        // The end of one draw item and the start of the next one on the same line are one
        // caret position.
        const bool empty = (s == e && sOffs == eOffs) ||
                           (e == s + 1 && sOffs >= GetOffsAfterDrawItem(s) && eOffs <= GetOffsBeforeDrawItem(e) &&
                               !IsDrawItemFromNewLine(e));
        // While a selection is being made it is left in place even when it is empty, since
        // clearing it would lose the start that the gesture extends from.
        if (empty) {
            if (AllowReset && !makingSelection) Deselect(FPartialSelectedItem, false);
            return false;
        }
    }
    return s != -1 && e != -1;
}

// These are the stored values in draw-item coordinates, not normalized: for a selection made
// backwards the start lies after the end.
void TCustomRVFormattedData::GetSelStart(Integer& DINo, Integer& DIOffs) {
    DINo = FSelStartNo;
    DIOffs = FSelStartOffs;
}

// The selection is stored in draw items, the pieces laid out on lines, and is converted here to
// item positions. With ANormalize false the direction in which it was made is kept. When there is
// no selection both item numbers are -1, so callers test those and not the offsets.
void TCustomRVFormattedData::GetSelectionBounds(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
    Integer& EndItemOffs, bool ANormalize) {
    Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
    GetSelBounds(s, e, sOffs, eOffs, ANormalize);
    StartItemOffs = sOffs;
    EndItemOffs = eOffs;
    if (s < 0 || e < 0) {
        StartItemNo = -1;
        EndItemNo = -1;
        return;
    }
    DrawItem2Item(s, sOffs, StartItemNo, StartItemOffs);
    DrawItem2Item(e, eOffs, EndItemNo, EndItemOffs);
}

void TCustomRVFormattedData::GetSelectionBoundsEx(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
    Integer& EndItemOffs, bool ANormalize) {
    GetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, ANormalize);
}

bool TCustomRVFormattedData::Item_InsideSelection(Integer ItemNo, Integer ItemOffs, bool IncludeBorders) {
    // A document inside an item is inside when that whole item is inside the parent's selection.
    if (auto* parent = dynamic_cast<TCustomRVFormattedData*>(GetParentData())) {
        // The parent is asked with the number of the item that holds this document. The parent
        // asks its own parent in the same way, so the question climbs through all nesting levels
        // before this document's own selection is looked at.
        Integer parentItemNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        GetParentInfo(parentItemNo, location);
        if (parentItemNo >= 0 && parent->Item_InsideSelection(parentItemNo, 0, true)) return true;
    }
    // Passing false for AllowReset keeps this test from clearing an empty selection.
    if (!SelectionExists(false, false)) return false;
    Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
    GetSelectionBounds(s, sOffs, e, eOffs, true);
    if (s < 0 || e < 0 || (s == e && sOffs == eOffs)) return false;
    return InsideRange(s, sOffs, e, eOffs, ItemNo, ItemOffs, IncludeBorders);
}

// Works in draw-item coordinates and looks at this document's own selection without asking the
// parents, unlike Item_InsideSelection.
bool TCustomRVFormattedData::DrawItem_InsideSelection(Integer DrawItemNo, Integer DrawItemOffs, bool IncludeBorders) {
    if (!SelectionExists(false, false)) return false;
    Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
    GetSelBounds(s, e, sOffs, eOffs, true);
    if (s < 0) return false;
    return InsideRange(s, sOffs, e, eOffs, DrawItemNo, DrawItemOffs, IncludeBorders);
}

// Equal ends count as forward, so an empty selection has a defined direction for the methods that
// expand it.
bool TCustomRVFormattedData::IsSelectionForward() {
    return FSelStartNo < FSelEndNo || (FSelStartNo == FSelEndNo && FSelEndOffs >= FSelStartOffs);
}

bool TCustomRVFormattedData::IsMultiParagraphSelection() {
    if (FSelStartNo < 0 || FSelEndNo < 0 || !DrawItems) return false;
    const Integer first = std::min(FSelStartNo, FSelEndNo);
    // The end is limited to the existing draw items, because the loop reads each one up to it.
    const Integer last = std::min(std::max(FSelStartNo, FSelEndNo), DrawItems->Count() - 1);
    for (Integer i = first + 1; i <= last; ++i) {
        const Integer itemNo = DrawItems->Get(i)->ItemNo;
        // A long text item takes several draw items with the same ItemNo. If draw items 4 and 5
        // both belong to item 2, the step between them is a line wrap and not a new paragraph, so
        // the paragraph test is made only where the item changes.
        if (itemNo != DrawItems->Get(i - 1)->ItemNo && IsNonHiddenParaStart(itemNo)) return true;
    }
    return false;
}

// The selection has to start at a paragraph's beginning and stop at a paragraph's end, but it may
// span several paragraphs. Hidden items at either side are stepped over.
bool TCustomRVFormattedData::IsWholeParagraphSelection() {
    if (FSelStartNo < 0 || FSelEndNo < 0) return false;
    Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
    GetSelectionBounds(s, sOffs, e, eOffs, true);
    if (s < 0 || e < 0) return false;
    if (sOffs > GetOffsBeforeItem(s) || eOffs < GetOffsAfterItem(e)) return false;
    // Selections set from item positions are moved off a list marker, so the first selected item
    // may follow the marker instead of starting the paragraph. A marker right before it is
    // accepted for that reason.
    if (!IsNonHiddenParaStart(s)) {
        const Integer prev = GetPrevNonHiddenItemNo(s);
        if (prev < 0 || GetItemStyle(prev) != rvsListMarker) return false;
    }
    const Integer next = GetNextNonHiddenItemNo(e);
    return next < 0 || IsNonHiddenParaStart(next);
}

// On success RVData may be a nested document. ItemNo is an index in that document, and must not be
// used with the one that was asked.
bool TCustomRVFormattedData::GetSingleSelectedItem(TCustomRVFormattedData*& RVData, Integer& ItemNo) {
    if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->GetSingleSelectedItem(RVData, ItemNo);
    RVData = nullptr;
    Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
    GetSelectionBounds(s, sOffs, e, eOffs, true);
    if (!DoGetSingleSelectedItem(s, sOffs, e, eOffs, ItemNo)) return false;
    RVData = this;
    return true;
}

bool TCustomRVFormattedData::DoGetSingleSelectedItem(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs,
    Integer& ItemNo) {
    // Stays -1 unless one of the cases below finds an item that is covered completely. The bounds
    // must be normalized.
    ItemNo = -1;
    if (StartNo < 0 || EndNo < 0 || StartNo >= ItemCount() || EndNo >= ItemCount()) return false;
    if (StartNo == EndNo) {
        if (StartOffs <= GetOffsBeforeItem(StartNo) && EndOffs >= GetOffsAfterItem(StartNo)) ItemNo = StartNo;
    } else if (EndNo == StartNo + 1) {
        // With two neighbouring items, one must be covered and the other merely touched at the
        // facing edge. From the end of item 5 to the end of item 6 gives 6; from the beginning of
        // 5 to the beginning of 6 gives 5. If both are covered there is no single item.
        if (StartOffs > GetOffsBeforeItem(StartNo)) {
            if (StartOffs >= GetOffsAfterItem(StartNo) && EndOffs >= GetOffsAfterItem(EndNo)) ItemNo = EndNo;
        } else if (EndOffs <= GetOffsBeforeItem(EndNo)) {
            ItemNo = StartNo;
        }
    } else if (EndNo == StartNo + 2) {
        // The selection runs from the end of one item to the beginning of the second one after it:
        // from the end of 5 to the beginning of 7 gives item 6.
        if (StartOffs >= GetOffsAfterItem(StartNo) && EndOffs <= GetOffsBeforeItem(EndNo)) ItemNo = StartNo + 1;
    }
    return ItemNo >= 0;
}

TRVGraphicFM* TCustomRVFormattedData::GetSelectedImage() {
    TCustomRVFormattedData* data = nullptr;
    Integer itemNo = -1;
    if (!GetSingleSelectedItem(data, itemNo)) return nullptr;
    // The item is looked up in the document that was answered, since the selection may be inside a
    // table cell.
    return data->GetItem(itemNo)->AsImage();
}

TRVUnicodeString TCustomRVFormattedData::GetSelTextW(bool ForANSI) {
    (void)ForANSI;
    if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->GetSelTextW(false);
    // A partially selected item, such as a table with some of its cells selected, counts here as
    // something to save.
    if (!SelectionExists(false, true)) return {};
    TRVMemoryStream stream;
    if (!SaveTextToStreamW(String(), &stream, 80, true, true, false, false, true)) return {};
    return ReadBackUnicode(stream);
}

// The text is collected as Unicode first and converted once with the document's default code page.
TRVAnsiString TCustomRVFormattedData::GetSelTextA() { return RVUnicodeToAnsi(GetDefaultCodePage(), GetSelTextW(true)); }

TRVUnicodeString TCustomRVFormattedData::GetSelMarkdown() {
    // The selection through the document's Markdown writer as UTF-8; the writer itself saves
    // the chosen sub-document's selection when one is chosen.
    TRVMemoryStream stream;
    // 65001 is the UTF-8 code page number. It must agree with the decoder used on the stream
    // below.
    if (!SaveMarkdownToStream(&stream, String(), 65001, true)) return {};
    return RVUTF8ToUnicode(
        TRVRawByteString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
}

fmx::TRectF TCustomRVFormattedData::GetClientSelectionRect() {
    if (TCustomRVFormattedData* chosen = ChosenFormatted(this)) return chosen->GetClientSelectionRect();
    // Without a selection the answer is the whole area of the document, not an empty rectangle, so
    // a caller cannot tell from the result whether anything was selected.
    if (!SelectionExists(false, false)) {
        TRVCoord left = 0, top = 0;
        GetOriginEx(left, top);
        return {left, top, left + GetWidth(), top + GetHeight()};
    }
    ResetSubCoords();
    Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
    GetSelBounds(s, e, sOffs, eOffs, true);
    const TRVCoord hOffs = GetHOffs(), vOffs = GetVOffs();
    fmx::TRectF r{};
    // The range is cut to the existing draw items on both sides, and an empty range leaves the
    // rectangle empty.
    const Integer last = std::min(e, DrawItems->Count() - 1);
    for (Integer i = std::max(s, Integer(0)); i <= last; ++i) {
        const TRVDrawLineInfo* d = DrawItems->Get(i);
        // Draw items are placed in document coordinates; taking off the offsets gives a place in
        // the visible area. With Left 120 and a horizontal offset of 50, the box begins at 70.
        const TRVCoord left = d->Left - hOffs, top = GetTransformedDItemTop(i) - vOffs;
        const fmx::TRectF box{left, top, left + d->Width, top + d->Height};
        fmx::UnionRect(r, r, box);
    }
    // Clipping comes before the shift by the origin, because the clipping rectangle starts at 0, 0
    // of this document's own area. In the other order a nested document would be cut in the wrong
    // place.
    fmx::IntersectRect(r, r, fmx::TRectF{0, 0, GetWidth(), GetHeight()});
    TRVCoord left = 0, top = 0;
    GetOrigin(left, top);
    r.Offset(left, top);
    return r;
}

fmx::TRectF TCustomRVFormattedData::GetSelectionRect() {
    // An in-place editor that is a viewer control answers for its own document.
    if (auto* editor = dynamic_cast<TCustomRodoVuda*>(GetInplaceEditor()); editor && editor->RVData)
        return static_cast<TCustomRVFormattedData*>(editor->RVData.get())->GetSelectionRect();
    fmx::TRectF r = GetClientSelectionRect();
    // The screen place of the client point 0, 0 is the shift for the whole rectangle, whose size
    // stays as it was.
    const fmx::TPointF p = ClientToScreen(fmx::TPointF{0, 0});
    r.Offset(p.X, p.Y);
    return r;
}

// The results are in document coordinates, without the offsets that GetClientSelectionRect takes
// off. When it returns false the output parameters are not set.
bool TCustomRVFormattedData::GetSelectionBoundsCoords(TRVCoord& X1, TRVCoord& Top1, TRVCoord& Bottom1, TRVCoord& X2,
    TRVCoord& Top2, TRVCoord& Bottom2) {
    ResetSubCoords();
    Integer s = -1, e = -1, sOffs = 0, eOffs = 0;
    GetSelBounds(s, e, sOffs, eOffs, true);
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (s < 0 || e < 0 || s >= count || e >= count) return false;
    GetCoordsOfDrawItem(s, sOffs, X1, Top1, Bottom1);
    GetCoordsOfDrawItem(e, eOffs, X2, Top2, Bottom2);
    return true;
}

void TCustomRVFormattedData::GetCoordsOfDrawItem(Integer DrawItemNo, Integer DrawItemOffs, TRVCoord& X, TRVCoord& Top,
    TRVCoord& Bottom) {
    const TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    Top = GetTransformedDItemTop(DrawItemNo);
    Bottom = Top + d->Height;
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    // The result of the conditional is a temporary string, and binding it to the reference keeps
    // it alive to the end of the method.
    const TRVUnicodeString& text = item->StyleNo >= 0 ? GetItemTextW(d->ItemNo) : TRVUnicodeString();
    // Offs is 1-based within the item's text. Start and length are limited to the text as it is
    // now, so that substr below stays within it.
    const Integer start = std::clamp<Integer>(d->Offs - 1, 0, static_cast<Integer>(text.size()));
    const Integer len = std::min<Integer>(d->TextLength, static_cast<Integer>(text.size()) - start);
    // Anything without characters has two caret places: its left edge, and its right edge for
    // offsets past the beginning.
    if (item->StyleNo < 0 || len <= 0) {
        X = DrawItemOffs <= GetOffsBeforeDrawItem(DrawItemNo) ? d->Left : d->Left + d->Width;
        return;
    }
    // The characters before the offset, measured as painted (with the spacing of justified
    // text); without a style sheet or canvas, the nearer end of the draw item.
    const Integer index = std::clamp<Integer>(DrawItemOffs - 1, 0, len);
    // This is the answer whenever measuring is not possible. For 10 characters, an index up to 5
    // gives the left edge and 6 or more the right one.
    X = index * 2 <= len ? d->Left : d->Left + d->Width;
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    const Integer styleNo = GetActualStyle(item);
    TFontInfo* fi = TextStyleOf(styleNo);
    const bool symbol = IsSymbolCharset(d->ItemNo);
    const TRVUnicodeString s = text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
    TRVUnicodeString disp = RVPrepareDisplayText(s, fi && fi->StyleEx().Contains(rvfsAllCaps),
        IsDrawItemLastOnWrappedLine(DrawItemNo), AreSpecialCharactersShown(), false, symbol);
    // The caret array is indexed by characters of the stored text. If the display form has another
    // length its indexes would not match, so the stored text is measured instead.
    if (disp.size() != s.size()) disp = s;  // positions must refer to both
    // The canvas has to be handed back through DoneCanvasForFormatting on every way out, which is
    // why the exception path below does it too before rethrowing.
    std::unique_ptr<TRVFMXCanvas> canvas = InitCanvasForFormatting(GetFormatCanvas());
    if (!canvas) return;
    // Measured at 100 times the size when the document is shown on another canvas.
    const bool reference = GetCanvas() != GetFormatCanvas();
    const TRVCoord scale = reference ? 100 : 1;
    // One place before each character and one after the last, so index may be equal to len.
    std::vector<TRVCoord> caret(static_cast<size_t>(len) + 1, 0);
    bool measured = false;
    try {
        style->ApplyStyle(canvas.get(), styleNo, GetParaBiDiMode(GetNonHiddenParaNo(d->ItemNo)), true, true, nullptr,
            false, reference, UseVerticalFonts(), nullptr, GetPixelsPerInch());
        // This is the width that justification added to the line piece. With a width of 210, 10 of
        // space at the left and a text width of 180, 20 remain, or 2000 at the scale of 100.
        const TRVCoord extra = (d->Width - d->GetSpaceAtLeft() - d->GetTextWidth()) * scale;
        measured = style->GraphicInterface()->GetCaretPositions(canvas.get(), disp.data(), len, d->GetSpaceCount(),
            extra, GetItemBiDiMode(d->ItemNo) != rvbdUnspecified, symbol, caret.data(), d->GetLeftNoExpandIndex(),
            d->GetRightNoExpandIndex());
    } catch (...) {
        DoneCanvasForFormatting(canvas);
        throw;
    }
    DoneCanvasForFormatting(canvas);
    // The measured place is brought back to normal size. With Left 30, left space 10 and a caret
    // at 4500 for scale 100, X is 30 + 10 + 45 = 85. If measuring failed, the nearer edge chosen
    // above remains.
    if (measured) X = d->Left + d->GetSpaceAtLeft() + caret[static_cast<size_t>(index)] / scale;
}

void TCustomRVFormattedData::GetCoordsOf(Integer ItemNo, Integer Offs, TRVCoord& X, TRVCoord& Top, TRVCoord& Bottom) {
    // Zeros are the answer for a position that has no draw item, so the caller gets defined values
    // in that case.
    X = 0;
    Top = 0;
    Bottom = 0;
    Integer dNo = -1, dOffs = 0;
    Item2DrawItem(ItemNo, Offs, dNo, dOffs, rvdpBetterBelow);
    if (dNo < 0) return;
    GetCoordsOfDrawItem(dNo, dOffs, X, Top, Bottom);
}

// ---------------------------------------------------------------- changing the selection

void TCustomRVFormattedData::SetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
    Integer EndItemOffs) {
    // DoSetSelectionBounds does not make this call, so code that uses it directly has to prepare
    // the change itself.
    BeforeSelectionChange();
    DoSetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, false);
}

void TCustomRVFormattedData::SetSelectionBoundsDown(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
    Integer EndItemOffs) {
    BeforeSelectionChange();
    // Differs from SetSelectionBounds in the last argument, which RestoreSelBounds receives as its
    // preference for the beginning of a line.
    DoSetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, true);
}

void TCustomRVFormattedData::DoSetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
    Integer EndItemOffs, bool PreferLineBeginning) {
    // -1 means that no particular line is required for the start.
    SetSelectionBoundsCore(this, StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, PreferLineBeginning, -1);
}

void TCustomRVFormattedData::ClampSelectionOffsets() {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    // With no selection, or with numbers that no longer fit the draw items, nothing is changed, as
    // there is no valid range to limit the offsets to.
    if (FSelStartNo < 0 || FSelEndNo < 0 || FSelStartNo >= count || FSelEndNo >= count) return;
    FSelStartOffs = std::clamp(FSelStartOffs, GetOffsBeforeDrawItem(FSelStartNo), GetOffsAfterDrawItem(FSelStartNo));
    FSelEndOffs = std::clamp(FSelEndOffs, GetOffsBeforeDrawItem(FSelEndNo), GetOffsAfterDrawItem(FSelEndNo));
}

// Answers whether the selection was expanded. It writes the selection fields directly and raises
// no events and repaints nothing, so the caller has to do that.
bool TCustomRVFormattedData::ExpandSelectionToParagraph(bool OnlyIfMultiple) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (FSelStartNo < 0 || FSelEndNo < 0 || FSelStartNo >= count || FSelEndNo >= count) return false;
    if (FSelStartNo == FSelEndNo && FSelStartOffs == FSelEndOffs) return false;
    if (OnlyIfMultiple && !IsMultiParagraphSelection()) return false;
    const bool forward = IsSelectionForward();
    // The references name the earlier and the later end whichever way the selection was made.
    // Moving them apart keeps its direction. The direction has to be read before any field
    // changes.
    Integer& firstNo = forward ? FSelStartNo : FSelEndNo;
    Integer& firstOffs = forward ? FSelStartOffs : FSelEndOffs;
    Integer& lastNo = forward ? FSelEndNo : FSelStartNo;
    Integer& lastOffs = forward ? FSelEndOffs : FSelStartOffs;
    while (firstNo > 0 && !IsDrawItemParaStart(firstNo)) --firstNo;
    // The offset belongs to the draw item reached by the walk, so it is set after the number.
    firstOffs = GetOffsBeforeDrawItem(firstNo);
    while (lastNo + 1 < count && !IsDrawItemParaStart(lastNo + 1)) ++lastNo;
    lastOffs = GetOffsAfterDrawItem(lastNo);
    return true;
}

void TCustomRVFormattedData::ExpandSelectionToLines(bool CollapseToAnchor) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (FSelStartNo < 0 || FSelEndNo < 0 || FSelStartNo >= count || FSelEndNo >= count) return;
    // The end is dropped onto the start, where the selection began, so the result is that one line
    // even if the selection covered several.
    if (CollapseToAnchor) {
        FSelEndNo = FSelStartNo;
        FSelEndOffs = FSelStartOffs;
    }
    // Read after the collapse, which makes both ends equal and therefore counts as forward. The
    // start then becomes the beginning of the line and the end its end.
    const bool forward = IsSelectionForward();
    Integer& firstNo = forward ? FSelStartNo : FSelEndNo;
    Integer& firstOffs = forward ? FSelStartOffs : FSelEndOffs;
    Integer& lastNo = forward ? FSelEndNo : FSelStartNo;
    Integer& lastOffs = forward ? FSelEndOffs : FSelStartOffs;
    while (firstNo > 0 && !DrawItems->Get(firstNo)->FromNewLine) --firstNo;
    // An empty selection grows to its whole line too, unlike in ExpandSelectionToParagraph, which
    // refuses it.
    firstOffs = GetOffsBeforeDrawItem(firstNo);
    while (lastNo + 1 < count && !DrawItems->Get(lastNo + 1)->FromNewLine) ++lastNo;
    lastOffs = GetOffsAfterDrawItem(lastNo);
}

void TCustomRVFormattedData::SelectLine(Integer ItemNo, Integer Offs) {
    Integer dNo = -1, dOffs = 0;
    Item2DrawItem(ItemNo, Offs, dNo, dOffs, rvdpBetterBelow);
    if (dNo < 0) return;
    const Integer count = DrawItems->Count();
    Integer first = dNo, last = dNo;
    while (first > 0 && !DrawItems->Get(first)->FromNewLine) --first;
    while (last + 1 < count && !DrawItems->Get(last + 1)->FromNewLine) ++last;
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    // The line is found in draw items but the selection is set from item positions, so both edges
    // are converted.
    DrawItem2Item(first, GetOffsBeforeDrawItem(first), startNo, startOffs);
    DrawItem2Item(last, GetOffsAfterDrawItem(last), endNo, endOffs);
    BeforeSelectionChange();
    // Passing first restores what the conversion loses: for a line starting in the middle of a
    // wrapped item, the item position alone would put the start at the end of the line above.
    SetSelectionBoundsCore(this, startNo, startOffs, endNo, endOffs, false, first);
}

bool TCustomRVFormattedData::SelectWordAt(TRVCoord X, TRVCoord Y, bool NoFullWidthItems) {
    if (!GetOptions().Contains(rvoAllowSelection)) return false;
    TRVUnicodeString word;
    Integer styleNo = 0, itemNo = -1, offs = 0;
    TCustomRVFormattedData* data = nullptr;
    // The word may be found in a nested document. In that case data is that document, and itemNo
    // and offs refer to it.
    if (!FindWordAt(word, X, Y, styleNo, itemNo, offs, data, false) || !data || itemNo < 0 ||
        itemNo >= data->ItemCount())
        return false;
    TCustomRVItemInfo* item = data->GetItem(itemNo);
    if (NoFullWidthItems && item->GetBoolValue(rvbpFullWidth)) return false;
    auto* target = dynamic_cast<TCustomRVFormattedData*>(data->Edit());
    if (!target) return false;
    // A non-text item is selected whole. For text, offs is where the word begins: a word of 5
    // characters at offset 4 gives the range 4 to 9.
    if (item->StyleNo < 0)
        target->SetSelectionBounds(itemNo, 0, itemNo, 1);
    else
        target->SetSelectionBounds(itemNo, offs, itemNo, offs + static_cast<Integer>(word.size()));
    // The selection may have been set in a nested document, so this one is repainted as well.
    Invalidate();
    return true;
}

bool TCustomRVFormattedData::SelectControl(fmx::TControl* AControl) {
    if (!AControl) return false;
    return SelectControlIn(this, AControl, 0);
}

void TCustomRVFormattedData::ChooseMe() {
    TCustomRVData* root = GetAbsoluteRootData();
    // In a document tree with this flag the method leaves the parent's choice as it is.
    if (root && root->GetFlags().Contains(rvflRootEditor)) return;
    TCustomRVData* parent = GetParentData();
    if (!parent) return;
    // The parent may hold either this document or one that stands for it through GetRVData, so
    // both are compared. Nothing is done when it is already chosen.
    if (TCustomRVData* chosen = parent->GetChosenRVData(); chosen == this || (chosen && chosen->GetRVData() == this))
        return;
    Integer parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    GetParentInfo(parentItemNo, location);
    if (parentItemNo < 0 || parentItemNo >= parent->ItemCount()) return;
    TCustomRVItemInfo* item = parent->GetItem(parentItemNo);
    // The item names its documents by a state number: find this one's.
    Integer storeState = 0;
    TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr);
    while (sub && sub != this && sub->GetRVData() != this) {
        TCustomRVData* next = item->GetSubRVData(storeState, rvdNext, sub);
        if (next == sub) return;
        sub = next;
    }
    // storeState was last written by the call that answered sub, so it names this very document.
    // Calling GetSubRVData again before this point would make the item choose another one.
    if (sub) item->ChooseSubRVData(storeState);
}

// Each call needs a matching UnlockSelectionEvents; TSelectionEventsLock pairs them for a scope.
void TCustomRVFormattedData::LockSelectionEvents() {
    if (TRVDataRootEvents* events = GetRootEvents()) events->LockOnSelect();
}

void TCustomRVFormattedData::UnlockSelectionEvents() {
    if (TRVDataRootEvents* events = GetRootEvents()) events->UnlockOnSelect();
}

// Scopes other than the selection are handled by the base class. For the selection, the answer is
// either a range of items or one partially selected item.
void TCustomRVFormattedData::GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs,
    Integer& EndItemNo, Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
    TCustomRVItemInfo*& SelectedItem) {
    if (SaveScope != rvfss_Selection) {
        TCustomRVData::GetRangeForSaving(SaveScope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart, EndPart,
            SelectedItem);
        return;
    }
    StartPart = nullptr;
    EndPart = nullptr;
    SelectedItem = FPartialSelectedItem;
    // In this case the range parameters are not set, so the caller has to look at SelectedItem
    // before using them.
    if (SelectedItem) return;
    // The range is normalized for saving in document order. Without a selection both item numbers
    // are -1.
    GetSelectionBounds(StartItemNo, StartOffs, EndItemNo, EndOffs, true);
}
