// The layout invariant check (see fmxRVLayoutCheck.h for the rules).
#include "layout/fmxRVLayoutCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "style/fmxRVStyle.h"

namespace {

// How far a draw item may end past the right edge of the text area (rounding of measurements).
constexpr TRVCoord WidthTolerance = 0.01f;

bool CheckOn = false;
// A function-local static is built on first use, so a handler can be installed even while other
// units' globals are still being initialised.
TRVLayoutCheckHandler& Handler() {
    static TRVLayoutCheckHandler h;
    return h;
}

bool IsFloating(const TRVDrawLineInfo* D) { return D->GetTypeCode() == 4; }

std::string Narrow(const TRVUnicodeString& S) {
    std::string r;
    for (Char c : S) r += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return r;
}

// The checker of one document: the rules in order, each answering the first violation.
class TLayoutChecker {
public:
    // AArea and the draw item list are held by reference, so both must outlive the checker, and
    // AData.DrawItems must not be null; RVCheckLayout tests that first.
    TLayoutChecker(TCustomRVFormattedData& AData, const TRVLayoutCheckArea& AArea)
        : D(AData), Area(AArea), L(*AData.DrawItems), Trim(AData.GetFlags().Contains(rvflTrim)) {}

    std::string Run() {
        // CheckOrder goes first because the later checks dereference every slot and rely on the
        // draw items of an item being next to each other. Stopping at the first failure also keeps
        // Message to one violation.
        if (!CheckOrder()) return Message.str();
        if (!CheckCover()) return Message.str();
        if (!CheckWidth()) return Message.str();
        return {};
    }

private:
    TCustomRVFormattedData& D;
    const TRVLayoutCheckArea& Area;
    const TRVDrawLines& L;
    const bool Trim;
    std::ostringstream Message;

    // Starts the message with the draw item and its item.
    std::ostringstream& Fail(Integer DrawItemNo) {
        Message << "draw item " << DrawItemNo << " of " << L.Count();
        // CheckOrder reports empty slots and item numbers out of range through this method, so the
        // slot and the number are tested before they are used.
        if (const TRVDrawLineInfo* d = DrawItemNo >= 0 && DrawItemNo < L.Count() ? L.Get(DrawItemNo) : nullptr) {
            Message << " (item " << d->ItemNo << ", Offs " << d->Offs << ", TextLength " << d->TextLength
                    << ", Left " << d->Left << ", Width " << d->Width << ", Top " << d->Top << ")";
            if (d->ItemNo >= 0 && d->ItemNo < D.ItemCount() && D.GetItem(d->ItemNo)->StyleNo >= 0)
                Message << " text \"" << Narrow(D.GetItemTextW(d->ItemNo)) << "\"";
        }
        Message << ": ";
        return Message;
    }

    bool IsText(Integer ItemNo) const { return D.GetItem(ItemNo)->StyleNo >= 0; }

    // The first shown item after ItemNo (ItemCount when none).
    Integer NextShown(Integer ItemNo) {
        Integer i = ItemNo + 1;
        while (i < D.ItemCount() && D.IsItemSkippedAsHidden(i)) ++i;
        return i;
    }

    // The smallest top of the draw items First..Last other than floating boxes (the first's top
    // when all are boxes).
    TRVCoord LineTop(Integer First, Integer Last) const {
        TRVCoord top = L.Get(First)->Top;
        bool any = false;
        for (Integer i = First; i <= Last; ++i) {
            const TRVDrawLineInfo* d = L.Get(i);
            if (IsFloating(d)) continue;
            // The extra space above is taken off, so an item with Top 50 and 8 of extra space
            // counts as 42. The first item that is not a box replaces the starting value even when
            // it is lower on the page, because a box beside it must not set the line's top.
            const TRVCoord t = d->Top - d->GetExtraSpaceAbove();
            if (!any || t < top) top = t;
            any = true;
        }
        return top;
    }

    bool CheckOrder() {
        const Integer n = L.Count();
        for (Integer i = 0; i < n; ++i)
            if (!L.Get(i)) {
                Fail(i) << "an empty slot is left in the list";
                return false;
            }
        if (n == 0) {
            const Integer first = NextShown(-1);
            if (first < D.ItemCount()) {
                Message << "no draw items, but item " << first << " is shown";
                return false;
            }
            return true;
        }
        if (!L.Get(0)->FromNewLine) {
            Fail(0) << "the first draw item does not start a line";
            return false;
        }
        Integer expected = NextShown(-1);  // the item the next new item must be
        Integer prevItem = -1;
        for (Integer i = 0; i < n; ++i) {
            const TRVDrawLineInfo* d = L.Get(i);
            // Only the first draw item of a run is examined; an item that turns up again after a
            // later one is below expected and is reported there.
            if (d->ItemNo == prevItem) continue;
            if (d->ItemNo < 0 || d->ItemNo >= D.ItemCount()) {
                Fail(i) << "its item does not exist (" << D.ItemCount() << " items)";
                return false;
            }
            // expected skips hidden items, so a draw item of a hidden item is caught too: with
            // item 3 hidden, expected after item 2 is 4, and a draw item of 3 is reported as out
            // of order.
            if (d->ItemNo != expected) {
                if (d->ItemNo < expected)
                    Fail(i) << "out of order: the draw items of item " << d->ItemNo
                            << " are not next to each other, or come after a later item's";
                else
                    Fail(i) << "item " << expected << " is shown but has no draw item before it";
                return false;
            }
            if (!D.SharesItems() && D.GetItem(d->ItemNo)->DrawItemNo != i) {
                Fail(i) << "it is the first draw item of its item, whose DrawItemNo is "
                        << D.GetItem(d->ItemNo)->DrawItemNo;
                return false;
            }
            prevItem = d->ItemNo;
            expected = NextShown(d->ItemNo);
        }
        if (expected < D.ItemCount()) {
            Message << "item " << expected << " is shown but has no draw item (the last draw item is of item "
                    << prevItem << ")";
            return false;
        }
        // Lines go down.
        Integer lineStart = 0;
        bool havePrev = false;
        TRVCoord prevTop = 0;
        // Goes one step past the last index so that the last line is closed and compared as well;
        // the test i < n keeps L.Get away from that step.
        for (Integer i = 1; i <= n; ++i) {
            if (i < n && !L.Get(i)->FromNewLine) continue;
            const TRVCoord top = LineTop(lineStart, i - 1);
            if (havePrev && RVCoordGreater(prevTop, top)) {
                Fail(lineStart) << "its line's top " << top << " is above the top " << prevTop
                                << " of the line before";
                return false;
            }
            havePrev = true;
            prevTop = top;
            lineStart = i;
        }
        return true;
    }

    bool CheckCover() {
        const Integer n = L.Count();
        Integer i = 0;
        while (i < n) {
            const Integer itemNo = L.Get(i)->ItemNo;
            // CheckOrder has shown that an item's draw items are adjacent, so the run from i to
            // last holds all of them.
            Integer last = i;
            while (last + 1 < n && L.Get(last + 1)->ItemNo == itemNo) ++last;
            if (!IsText(itemNo)) {
                if (last != i) {
                    Fail(i) << "a non-text item has " << (last - i + 1) << " draw items";
                    return false;
                }
            } else if (!CheckTextCover(itemNo, i, last)) {
                return false;
            }
            i = last + 1;
        }
        return true;
    }

    // Whether the 1-based characters From..To of Text are spaces that line ends may drop.
    bool DroppableSpaces(const TRVUnicodeString& Text, Integer From, Integer To) const {
        if (!Trim || From < 1 || To > static_cast<Integer>(Text.size()) || From > To) return false;
        for (Integer k = From; k <= To; ++k)
            if (Text[k - 1] != SpaceChar) return false;
        return true;
    }

    // Walks the draw items with at as the next character due. With trimming, a text of ab, two
    // spaces and cd may have one draw item for 1..2 and, on a new line, one for 5..6: the gap 3..4
    // is spaces, and at finishes at 7, one past the length.
    bool CheckTextCover(Integer ItemNo, Integer First, Integer Last) {
        const TRVUnicodeString& text = D.GetItemTextW(ItemNo);
        const Integer len = static_cast<Integer>(text.size());
        if (len == 0) {
            const TRVDrawLineInfo* d = L.Get(First);
            if (First != Last || d->Offs != 1 || d->TextLength != 0) {
                Fail(First) << "an empty text item needs one draw item with Offs 1 and TextLength 0";
                return false;
            }
            return true;
        }
        Integer at = 1;  // the first character not covered yet
        for (Integer i = First; i <= Last; ++i) {
            const TRVDrawLineInfo* d = L.Get(i);
            if (d->TextLength < 0 || d->Offs < 1 || d->Offs + d->TextLength - 1 > len) {
                Fail(i) << "its characters lie outside the item's " << len;
                return false;
            }
            // Characters may be skipped only at the start of a line, and only spaces; an Offs
            // before at is an overlap and always fails.
            if (d->Offs != at && !(d->Offs > at && d->FromNewLine && DroppableSpaces(text, at, d->Offs - 1))) {
                if (d->Offs < at)
                    Fail(i) << "it repeats characters from " << d->Offs << " (covered up to " << at - 1 << ")";
                else
                    Fail(i) << "characters " << at << ".." << d->Offs - 1 << " are on no draw item";
                return false;
            }
            at = d->Offs + d->TextLength;
        }
        // Text left over at the end is accepted only as spaces at a wrap: with five characters and
        // draw items covering 1..4, at is 5, and character 5 must be a space with a line end after
        // it.
        if (at != len + 1) {
            // Floating boxes anchored after the text stay on its line but take no room in it, so
            // the line ends where the next draw item of the text flow starts a new one.
            Integer next = Last + 1;
            while (next < L.Count() && IsFloating(L.Get(next)) && !L.Get(next)->FromNewLine) ++next;
            const bool lineEnds = next >= L.Count() || L.Get(next)->FromNewLine;
            if (!(lineEnds && DroppableSpaces(text, at, len))) {
                Fail(Last) << "the item's characters " << at << ".." << len << " are on no draw item";
                return false;
            }
        }
        return true;
    }

    // Whether the draw item cannot be cut (see rule 3).
    bool CannotBeCut(const TRVDrawLineInfo* d) {
        // A true answer excuses the overhang in CheckWidth, so cases that give nothing to judge
        // by, such as an unusable character range, answer true as well.
        if (!IsText(d->ItemNo)) return true;
        TRVStyle* style = D.GetRVStyle();
        const Integer paraNo = D.GetNonHiddenParaNo(d->ItemNo);
        if (!D.GetWordWrap() || (style && paraNo >= 0 && paraNo < style->ParaStyles()->Count() &&
                                    style->ParaStyles()->GetItem(paraNo)->Options().Contains(rvpaoNoWrap)))
            return true;
        const TRVUnicodeString& text = D.GetItemTextW(d->ItemNo);
        if (d->TextLength <= 0 || d->Offs < 1 || d->Offs + d->TextLength - 1 > static_cast<Integer>(text.size()))
            return true;
        // The piece is copied so that the break functions look at this draw item's characters
        // alone and not at the text that follows on the next line.
        const TRVUnicodeString piece = text.substr(d->Offs - 1, d->TextLength);
        Integer lastNonSpace = static_cast<Integer>(piece.size()) - 1;
        while (lastNonSpace >= 0 && piece[lastNonSpace] == SpaceChar) --lastNonSpace;
        // A soft hyphen at the end stays with the character before it.
        while (lastNonSpace > 0 && piece[lastNonSpace] == SoftHyphen) --lastNonSpace;
        if (!Trim && lastNonSpace + 1 < static_cast<Integer>(piece.size())) return true;
        // With at most one unit before the trailing spaces there is no position inside the piece
        // to cut at.
        if (lastNonSpace <= 0) return true;
        // In this mode the piece is a single caret stop when the first step reaches past the last
        // visible unit: two units that form one stop give 2 > 1, while two separate letters give 1
        // > 1 and can be cut.
        if (style && style->LineWrapMode() == rvWrapAnywhere)
            return RVSkipToNextCharW(piece.data()) - piece.data() > lastNonSpace;
        return RVFindBreakPosBackward(piece.data(), lastNonSpace, false, false) == nullptr;
    }

    // The right edge of the text area for the lines of paragraph ParaNo.
    TRVCoord RightEdge(Integer ParaNo) {
        // With a left margin of 10 and a larger width of 500 the edge is 510; a right indent that
        // converts to -20 moves it to 530, while a positive one does not pull it in.
        TRVCoord edge = Area.LeftMargin + std::max(D.DocumentWidth, D.TextWidth);
        TRVStyle* style = D.GetRVStyle();
        if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) {
            const TRVStyleLength right = style->ParaStyles()->GetItem(ParaNo)->RightIndent();
            if (right < 0) edge -= style->GetAsDevicePixelsX(right, Area.SaD, Area.MinLineWidth, false);
        }
        return edge;
    }

    bool CheckWidth() {
        const Integer n = L.Count();
        Integer lineStart = 0;
        while (lineStart < n) {
            Integer lineEnd = lineStart;
            while (lineEnd + 1 < n && !L.Get(lineEnd + 1)->FromNewLine) ++lineEnd;
            const TRVCoord edge = RightEdge(D.GetNonHiddenParaNo(L.Get(lineStart)->ItemNo));
            for (Integer i = lineStart; i <= lineEnd; ++i) {
                const TRVDrawLineInfo* d = L.Get(i);
                if (IsFloating(d) || d->Left + d->Width <= edge + WidthTolerance) continue;
                // Leaves the rest of the line unchecked: an item that cannot be cut pushes those
                // after it out as well, so their position says nothing about the fit.
                if (CannotBeCut(d)) break;
                Fail(i) << "it ends at " << d->Left + d->Width << ", past the right edge " << edge
                        << " of the text area (DocumentWidth " << D.DocumentWidth << ", TextWidth " << D.TextWidth
                        << ", left margin " << Area.LeftMargin << "), and it could be cut";
                return false;
            }
            lineStart = lineEnd + 1;
        }
        return true;
    }
};

}  // namespace

std::string RVCheckLayout(TCustomRVFormattedData& Data, const TRVLayoutCheckArea& Area) {
    // A document without a draw item list has nothing to check and passes, even if it has items.
    if (!Data.DrawItems) return {};
    return TLayoutChecker(Data, Area).Run();
}

void RVSetLayoutCheck(bool On) { CheckOn = On; }
bool RVLayoutCheckOn() { return CheckOn; }

TRVLayoutCheckHandler RVSetLayoutCheckHandler(TRVLayoutCheckHandler H) {
    // Moved out before the new handler is stored, so the caller gets the old one whole and can put
    // it back later.
    TRVLayoutCheckHandler old = std::move(Handler());
    Handler() = std::move(H);
    return old;
}

void RVLayoutCheckAfterFormatting(TCustomRVFormattedData& Data, const TRVLayoutCheckArea& Area) {
    if (!CheckOn) return;
    const std::string message = RVCheckLayout(Data, Area);
    if (message.empty()) return;
    const std::string full = "layout check after formatting: " + message;
    if (Handler()) {
        // A handler that returns lets the program go on with the layout as it is; without a
        // handler the process ends below.
        Handler()(full);
        return;
    }
    std::fprintf(stderr, "%s\n", full.c_str());
    std::abort();
}
