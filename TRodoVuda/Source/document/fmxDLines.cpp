/*
 * Keeps the list of placed draw items of a document, edits, saves and reloads it, and finds the
 * floating boxes that narrow a line of text. Moving the tail of the list is put off: one pending
 * move, starting at FShiftFrom, is applied to draw items as they are reached, and insertions and
 * deletions keep that start in step. A run can be emptied by MarkForDelete, refilled in order by
 * Insert and closed by DeleteMarked. TRVFloatingDrawItems borrows floating draw items from such a
 * list, and its AdjustLineSize fits a line beside or below them.
 */
#include "document/fmxDLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/fmxRVItem.h"
#include "foundation/fmxRVFuncs.h"

namespace {

[[noreturn]] void AssertionFailed(int Line) {
    throw rtl::EAssertionFailed(rtl::Format(rtl::msg::AssertionFailed, {"fmxDLines.cpp", Line}));
}
// The do/while makes the check a single statement, so it can stand under an if without braces.
// __LINE__ expands where the macro is used, so the exception names the line of the failed check.
#define DLINES_ASSERT(Cond) \
    do {                    \
        if (!(Cond)) AssertionFailed(__LINE__); \
    } while (0)

[[noreturn]] void SnapshotError() { throw rtl::EReadError(rtl::msg::ReadError); }

// Copy of the run-time library: Count characters of S from the 1-based Index; an Index below 1
// counts from 1, and nothing past the end of S is copied.
TRVUnicodeString CopyChars(const TRVUnicodeString& S, Int64 Index, Int64 Count) {
    // Raising Index does not shorten Count: Index 0 with Count 3 yields the first three
    // characters.
    if (Index < 1) Index = 1;
    const Int64 len = static_cast<Int64>(S.size());
    if (Count <= 0 || Index > len) return {};
    Count = std::min(Count, len - Index + 1);
    return S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

// The text of item ItemNo, or null when there is no such item.
const TRVUnicodeString* ItemText(const TRVItemList* AItems, Integer ItemNo) {
    if (!AItems || ItemNo < 0 || ItemNo >= AItems->Count()) return nullptr;
    return &AItems->GetItem(ItemNo);
}

// Record sizes of the snapshot by type code (the type code itself not counted).
constexpr Integer RecordSizes[5] = {36, 52, 56, 60, 80};
// Both markers are negative because LoadFromStream meets them where a type code (0 to 4) could
// stand.
constexpr Integer FormattingDataMarker = -1;
constexpr Integer EndMarker = -2;
constexpr Byte ByteTrue = 255;

void PutCoord(Byte* P, TRVCoord V) { rtl::LittleEndian::Encode(V, P); }
void PutInt(Byte* P, Integer V) { rtl::LittleEndian::Encode(V, P); }
TRVCoord GetCoord(const Byte* P) { return rtl::LittleEndian::Decode<TRVCoord>(P); }
Integer GetInt(const Byte* P) { return rtl::LittleEndian::Decode<Integer>(P); }

// Must agree with RecordSizes and with GetTypeCode of each class. The caller owns the result;
// LoadFromStream checks the code first, so it does not meet the null answer.
TRVDrawLineInfo* NewDrawItem(Integer TypeCode) {
    switch (TypeCode) {
        case 0: return new TRVDrawLineInfo();
        case 1: return new TRVJustifyDrawLineInfo();
        case 2: return new TRVSimpleLineHeightDrawLineInfo();
        case 3: return new TRVComplexLineHeightDrawLineInfo();
        case 4: return new TRVFloatingDrawLineInfo();
        default: return nullptr;
    }
}

// Stops the backward searches for floating boxes: a line start that uses no float above ends the
// search. An empty slot answers false, so a search passes over it.
bool IsLineStartWithoutFloats(const TRVDrawLineInfo* D) { return D && D->FromNewLine && !D->FloatingAboveUsed; }

}  // namespace

TRVDrawLineInfo* RVCreateDrawLineInfoEx(TRVDrawLineInfoClass AClass, TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth,
    TRVCoord AHeight, Integer AItemNo, bool AFromNewLine) {
    // The unique_ptr frees the draw item if one of the setters throws; afterwards the caller owns
    // it.
    std::unique_ptr<TRVDrawLineInfo> d(AClass->Create());
    d->SetData(ALeft, ATop, AItemNo, AFromNewLine);
    d->SetSize(AWidth, AHeight);
    return d.release();
}

// ================================================================ TRVDrawLines

TRVDrawLines::~TRVDrawLines() { Clear(); }

// Call it once the pointer has left its slot, so the list does not hold a freed draw item. A list
// that does not own its items leaves the object alone.
void TRVDrawLines::FreeItem(TRVDrawLineInfo* Item) const {
    if (FOwnsItems) delete Item;
}

// ---------------------------------------------------------------- the pending move

void TRVDrawLines::TrimShift() const {
    // Drops a pending move that has run off the end. Otherwise draw items added later would fall
    // into its range and be moved though they were placed already.
    if (FShiftFrom < Count()) return;
    FShiftFrom = NoShift;
    FShiftY = 0;
    FShiftItemNo = 0;
}

// Applies the pending move to the draw items from FShiftFrom up to Index and advances the start
// past them, so none is moved twice. It is const because lookups need it too; the pending-move
// fields are therefore mutable.
void TRVDrawLines::ResolveShiftTo(Integer Index) const {
    const Integer last = std::min(Index, Count() - 1);
    for (Integer i = FShiftFrom; i <= last; ++i) {
        // Entries are stored as TObject pointers, so the way back from void* goes through TObject
        // before the downcast.
        auto* d = static_cast<TRVDrawLineInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(i)]));
        if (!d) continue;  // a marked slot
        d->Top += FShiftY;
        d->ItemNo += FShiftItemNo;
        // FloatTop is a document coordinate of its own, so it has to move along with Top. The type
        // code is a quick filter before the cast.
        if (d->GetTypeCode() == 4)
            if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d)) f->FloatTop += FShiftY;
    }
    // The test keeps the start from going backwards when Index lies before it.
    if (last >= FShiftFrom) FShiftFrom = last + 1;
    TrimShift();
}

// Moves the draw items from Index to the end by DY and their item numbers by DItemNo, without
// visiting the whole tail. Only one pending move can be held, so a second one is merged by
// settling the stretch between the two starts. With a move of 10 pending from 5, ShiftFrom(8, 3,
// 0) moves items 5 to 7 by 10 and leaves 13 pending from 8.
void TRVDrawLines::ShiftFrom(Integer Index, TRVCoord DY, Integer DItemNo) {
    if (Index < 0) Index = 0;
    if (Index >= Count() || (DY == 0 && DItemNo == 0)) return;
    if (FShiftFrom == NoShift) {
        FShiftFrom = Index;
        FShiftY = DY;
        FShiftItemNo = DItemNo;
        return;
    }
    if (Index >= FShiftFrom) {
        // The draw items between the two starts take the first move only.
        if (Index > FShiftFrom) ResolveShiftTo(Index - 1);
        if (FShiftFrom == NoShift) {
            FShiftFrom = Index;
            FShiftY = DY;
            FShiftItemNo = DItemNo;
            return;
        }
    } else {
        // The draw items between the two starts take the new move only.
        for (Integer i = Index; i < FShiftFrom; ++i) {
            // With 10 pending from 5, ShiftFrom(2, 3, 0) moves items 2 to 4 by 3 at once, and 13
            // stays pending from 5. The slots are read directly, since these draw items lie before
            // the pending start.
            auto* d = static_cast<TRVDrawLineInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(i)]));
            if (!d) continue;
            d->Top += DY;
            d->ItemNo += DItemNo;
            if (d->GetTypeCode() == 4)
                if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d)) f->FloatTop += DY;
        }
    }
    // Here the pending start is a point from which both moves apply, so their amounts simply add
    // up.
    FShiftY += DY;
    FShiftItemNo += DItemNo;
}

// Also abandons a pending move and a marked run, so the list can be cleared at any stage of an
// edit.
void TRVDrawLines::Clear() {
    LinesInOrder = false;
    FShiftFrom = NoShift;
    FShiftY = 0;
    FShiftItemNo = 0;
    FStartDeletedIndex = -1;
    FDeletedCount = 0;
    if (FOwnsItems)
        TRVList::Clear();  // frees index by index; an empty slot is a null pointer
    else
        rtl::TList::Clear();
}

// While a marked run is open, an insertion fills its first empty slot instead of making room, so
// no later index changes. After MarkForDelete(3, 5), Insert(3) fills slot 3 and leaves 4 and 5
// empty; the next call must use index 4.
void TRVDrawLines::Insert(Integer Index, TRVDrawLineInfo* Item) {
    if (FDeletedCount > 0) {
        DLINES_ASSERT(Index == FStartDeletedIndex);
        items_[static_cast<size_t>(Index)] = static_cast<rtl::TObject*>(Item);
        ++FStartDeletedIndex;
        // A run filled completely closes itself, and later insertions make room again.
        if (--FDeletedCount == 0) FStartDeletedIndex = -1;
        return;
    }
    // The new draw item is placed already: the pending move starts after it when it is inserted
    // at or past the move's start.
    if (FShiftFrom != NoShift) {
        // With a move pending from 5, Insert(7) first settles 5 and 6, then the start goes from 7
        // to 8, past the new draw item. Insert(2) just pushes the start to 6, because the tail
        // slides up by one.
        if (Index > FShiftFrom) ResolveShiftTo(Index - 1);
        if (FShiftFrom != NoShift && Index <= FShiftFrom) ++FShiftFrom;
    }
    TRVList::Insert(Index, Item);
    TrimShift();
}

// Within an open marked run, the one draw item that may go is the last one filled in; its slot
// becomes empty again, which undoes one Insert. Otherwise the list closes up.
void TRVDrawLines::Delete(Integer Index) {
    if (FDeletedCount > 0) {
        DLINES_ASSERT(Index == FStartDeletedIndex - 1);
        TRVDrawLineInfo* item = Get(Index);
        items_[static_cast<size_t>(Index)] = nullptr;
        FreeItem(item);
        --FStartDeletedIndex;
        ++FDeletedCount;
        return;
    }
    TRVDrawLineInfo* item = Get(Index);  // the list's index check (and the move done to it)
    // Calls the plain list's Delete to take out the entry; freeing is left to FreeItem, which
    // respects ownership.
    rtl::TList::Delete(Index);
    FreeItem(item);
    // Get moved the pending start past Index, or the start was above it.
    if (FShiftFrom != NoShift && Index < FShiftFrom) --FShiftFrom;
    TrimShift();
}

// Frees the draw items Index1 to Index2 but keeps their slots as null pointers, so that
// replacements can be put in without shifting the tail each time. Only one run may be open, and an
// empty range opens none.
void TRVDrawLines::MarkForDelete(Integer Index1, Integer Index2) {
    DLINES_ASSERT(FDeletedCount == 0);
    if (Index2 < Index1) return;
    // Both ends through the list's index check before anything is freed. The pending move is
    // done up to the run, so that the draw items that fill it are not moved again.
    Get(Index1);
    Get(Index2);
    for (Integer i = Index1; i <= Index2; ++i) {
        TRVDrawLineInfo* item = Get(i);
        items_[static_cast<size_t>(i)] = nullptr;
        FreeItem(item);
    }
    FStartDeletedIndex = Index1;
    FDeletedCount = Index2 - Index1 + 1;
}

// Closes the gap left by the slots that were not refilled. If 3 to 5 were marked and one draw item
// was inserted, slots 4 and 5 go, and a move pending from 6 now starts at 4.
void TRVDrawLines::DeleteMarked() {
    if (FDeletedCount > 0) {
        items_.erase(static_cast<size_t>(FStartDeletedIndex), static_cast<size_t>(FDeletedCount));
        // The pending move starts after the run (MarkForDelete did it up to the run's end).
        if (FShiftFrom != NoShift) FShiftFrom -= FDeletedCount;
        TrimShift();
    }
    FDeletedCount = 0;
    FStartDeletedIndex = -1;
}

// ---------------------------------------------------------------- characters

TRVUnicodeString TRVDrawLines::GetString(Integer Index, const TRVItemList* AItems) const {
    // Offs is a 1-based position in the item's text. A missing item or an empty slot gives an
    // empty string.
    const TRVDrawLineInfo* d = Get(Index);
    const TRVUnicodeString* s = d ? ItemText(AItems, d->ItemNo) : nullptr;
    return s ? CopyChars(*s, d->Offs, d->TextLength) : TRVUnicodeString();
}

TRVUnicodeString TRVDrawLines::GetSubString(Integer Index, const TRVItemList* AItems, Integer AStartIndex,
    Integer ALength) const {
    const TRVDrawLineInfo* d = Get(Index);
    const TRVUnicodeString* s = d ? ItemText(AItems, d->ItemNo) : nullptr;
    if (!s) return {};
    // AStartIndex counts from 1 within the draw item, and the length is cut at the draw item's
    // end, not the item's. With Offs 11, TextLength 5 and AStartIndex 4, at most 2 characters are
    // copied, from position 14. A start past the end leaves no positive count and gives an empty
    // string.
    const Int64 left = static_cast<Int64>(d->TextLength) - AStartIndex + 1;
    return CopyChars(*s, static_cast<Int64>(d->Offs) + AStartIndex - 1, std::min<Int64>(ALength, left));
}

TRVUnicodeString TRVDrawLines::GetRightString(Integer Index, const TRVItemList* AItems, Integer AStartIndex) const {
    const TRVDrawLineInfo* d = Get(Index);
    const TRVUnicodeString* s = d ? ItemText(AItems, d->ItemNo) : nullptr;
    if (!s) return {};
    return CopyChars(*s, static_cast<Int64>(d->Offs) + AStartIndex - 1,
        static_cast<Int64>(d->TextLength) - AStartIndex + 1);
}

// ---------------------------------------------------------------- snapshot

void TRVDrawLines::SaveToStream(rtl::TStream* Stream, const TRVItemList* AItems) const {
    // An empty slot has no record: a marked list is saved only after DeleteMarked.
    DLINES_ASSERT(FDeletedCount == 0);
    // The snapshot is the count, then the records, each a type code followed by its fixed-size
    // data, with item formatting data in between, then EndMarker. LoadFromStream reads the same
    // offsets, so a change of layout has to be made in both.
    Stream->WriteValue<Integer>(Count());
    Integer prevItemNo = -1;
    for (Integer i = 0; i < Count(); ++i) {
        // Reading through Get has the pending move applied first, so the stored Top and ItemNo are
        // final.
        TRVDrawLineInfo* d = Get(i);
        const Integer code = d->GetTypeCode();
        DLINES_ASSERT(code >= 0 && code <= 4);
        // Zeroed so that the unused bytes of a record, such as 35 and 77 to 79, are written with a
        // fixed value.
        Byte rec[4 + 80] = {};
        PutInt(rec, code);
        Byte* p = rec + 4;
        PutCoord(p + 0, d->Left);
        PutCoord(p + 4, d->Top);
        PutCoord(p + 8, d->Width);
        PutCoord(p + 12, d->Height);
        PutInt(p + 16, d->ItemNo);
        PutInt(p + 20, d->Offs);
        PutInt(p + 24, d->TextLength);
        PutCoord(p + 28, d->DrawOffsY);
        p[32] = d->FromNewLine ? ByteTrue : 0;
        p[33] = d->FromNewPara ? ByteTrue : 0;
        p[34] = d->FloatingAboveUsed ? ByteTrue : 0;
        // The layouts are nested: a higher code keeps the fields of the lower ones at the same
        // offsets and adds its own after them. That is why the tests use >= and the sizes grow
        // from 36 to 80.
        if (code >= 1) {
            PutCoord(p + 36, d->GetTextWidth());
            PutInt(p + 40, d->GetSpaceCount());
            PutInt(p + 44, d->GetLeftNoExpandIndex());
            PutInt(p + 48, d->GetRightNoExpandIndex());
        }
        if (code >= 2) PutCoord(p + 52, d->GetExtraSpaceBelow());
        if (code >= 3) PutCoord(p + 56, d->GetExtraSpaceAbove());
        if (code == 4) {
            // A descendant elsewhere that answers 4 without being a floating draw item stores
            // an empty float rectangle.
            if (const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d)) {
                PutCoord(p + 60, f->FloatLeft);
                PutCoord(p + 64, f->FloatTop);
                PutCoord(p + 68, f->FloatWidth);
                PutCoord(p + 72, f->FloatHeight);
                p[76] = static_cast<Byte>(f->FloatType);
            }
        }
        Stream->WriteBuffer(rec, 4 + RecordSizes[code]);
        // Formatting data follows the first draw item of a run with the same ItemNo. For item
        // numbers 4, 4, 5 it is asked for after the first and the third record.
        if (d->ItemNo != prevItemNo) {
            prevItemNo = d->ItemNo;
            if (AItems && d->ItemNo >= 0 && d->ItemNo < AItems->Count())
                AItems->GetObject(d->ItemNo)->SaveFormattingToStream(Stream, d);
        }
    }
    Stream->WriteValue<Integer>(EndMarker);
}

void TRVDrawLines::LoadFromStream(rtl::TStream* Stream, const TRVItemList* AItems) {
    Clear();
    const Integer itemCount = AItems ? AItems->Count() : 0;
    auto readInt = [Stream]() -> Integer {
        Byte b[4];
        if (Stream->Read(b, 4) != 4) SnapshotError();
        return GetInt(b);
    };
    // The formatting data of the item of the draw item read last; an item without any (its
    // LoadFormattingFromStream answers false) or a short read rejects the snapshot.
    auto readFormatting = [&](Integer ItemNo) {
        if (ItemNo < 0) SnapshotError();
        if (!AItems->GetObject(ItemNo)->LoadFormattingFromStream(Stream)) SnapshotError();
    };
    try {
        // The count is checked against the bytes left before SetCapacity, so a damaged count
        // cannot cause a huge allocation. A count of 1000 needs at least 40000 bytes; the product
        // is taken in 64 bits so it cannot overflow.
        const Integer count = readInt();
        // Every record takes at least 40 bytes (type code and the base record).
        if (count < 0 || static_cast<Int64>(count) * 40 > Stream->Remaining()) SnapshotError();
        SetCapacity(count);
        Integer prevItemNo = -1;
        // Formatting data does not add a draw item, so the loop counts what is in the list and not
        // the passes.
        while (Count() < count) {
            const Integer code = readInt();
            if (code == FormattingDataMarker) {
                // The data belongs to the item of the preceding record. Before the first record
                // prevItemNo is -1, and the snapshot is rejected.
                readFormatting(prevItemNo);
                continue;
            }
            if (code < 0 || code > 4) SnapshotError();
            Byte rec[80];
            const Integer size = RecordSizes[code];
            if (Stream->Read(rec, size) != size) SnapshotError();
            std::unique_ptr<TRVDrawLineInfo> d(NewDrawItem(code));
            d->Left = GetCoord(rec + 0);
            d->Top = GetCoord(rec + 4);
            d->Width = GetCoord(rec + 8);
            d->Height = GetCoord(rec + 12);
            d->ItemNo = GetInt(rec + 16);
            d->Offs = GetInt(rec + 20);
            d->TextLength = GetInt(rec + 24);
            d->DrawOffsY = GetCoord(rec + 28);
            // Any non-zero byte counts as true, although SaveToStream writes 255.
            d->FromNewLine = rec[32] != 0;
            d->FromNewPara = rec[33] != 0;
            d->FloatingAboveUsed = rec[34] != 0;
            bool finite = std::isfinite(d->Left) && std::isfinite(d->Top) && std::isfinite(d->Width) &&
                          std::isfinite(d->Height) && std::isfinite(d->DrawOffsY);
            if (code >= 1) {
                const TRVCoord tw = GetCoord(rec + 36);
                finite = finite && std::isfinite(tw);
                d->SetTextWidth(tw);
                d->SetSpaceCount(GetInt(rec + 40));
                d->SetLeftNoExpandIndex(GetInt(rec + 44));
                d->SetRightNoExpandIndex(GetInt(rec + 48));
            }
            if (code >= 2) {
                const TRVCoord below = GetCoord(rec + 52);
                finite = finite && std::isfinite(below);
                d->SetExtraSpaceBelow(below);
            }
            if (code >= 3) {
                const TRVCoord above = GetCoord(rec + 56);
                finite = finite && std::isfinite(above);
                d->SetExtraSpaceAbove(above);
            }
            if (code == 4) {
                // The static cast holds because NewDrawItem made this very class for code 4.
                auto* f = static_cast<TRVFloatingDrawLineInfo*>(d.get());
                f->FloatLeft = GetCoord(rec + 60);
                f->FloatTop = GetCoord(rec + 64);
                f->FloatWidth = GetCoord(rec + 68);
                f->FloatHeight = GetCoord(rec + 72);
                // The right and bottom sides are tested as well, because finite positions and
                // sizes can still add up to infinity.
                finite = finite && std::isfinite(f->FloatLeft) && std::isfinite(f->FloatTop) &&
                         std::isfinite(f->FloatWidth) && std::isfinite(f->FloatHeight) &&
                         std::isfinite(f->FloatRight()) && std::isfinite(f->FloatBottom());
                // The byte is checked before the cast, so FloatType does not receive a value above
                // rvdifRight.
                if (rec[76] > rvdifRight) SnapshotError();
                f->FloatType = static_cast<TRVDItemFloatingType>(rec[76]);
            }
            // Formatting never produces an infinite or undefined coordinate.
            if (!finite) SnapshotError();
            // The item must exist, and the character range must lie inside its text.
            if (d->ItemNo < 0 || d->ItemNo >= itemCount) SnapshotError();
            if (d->Offs < 0 || d->TextLength < 0) SnapshotError();
            // A draw item without text may have Offs 0. With text, the last character must exist:
            // for a text of 10, Offs 8 with TextLength 3 ends at 10 and passes, while TextLength 4
            // is rejected.
            if (d->TextLength > 0) {
                const Int64 len = static_cast<Int64>(AItems->GetItem(d->ItemNo).size());
                if (d->Offs < 1 || static_cast<Int64>(d->Offs) - 1 + d->TextLength > len) SnapshotError();
            }
            if (d->ItemNo != prevItemNo) {
                // Count() is the index this draw item is about to get, so the item learns its
                // first draw item of the run. This must come before Add.
                AItems->GetObject(d->ItemNo)->DrawItemNo = Count();
                prevItemNo = d->ItemNo;
            }
            TRVList::Add(d.release());
        }
        // The loop ends as soon as the last record is in, so formatting data that follows that
        // record is still to be read here.
        Integer marker = readInt();
        if (marker == FormattingDataMarker) {
            readFormatting(prevItemNo);
            marker = readInt();
        }
        DLINES_ASSERT(marker == EndMarker);
    } catch (...) {
        // A rejected snapshot leaves an empty list rather than a partly loaded one, and the caller
        // still gets the exception.
        Clear();
        throw;
    }
}

// ---------------------------------------------------------------- floating boxes

Integer TRVDrawLines::FindFirstFloatingAboveDrawItem(Integer Index, Integer MinIndex, TRVCoord Bottom,
    bool UseBottom) const {
    // With UseBottom the draw item at Index is not looked up, so no draw item need exist there
    // yet.
    const TRVDrawLineInfo* at = UseBottom ? nullptr : Get(Index);
    if (!UseBottom && !at) return -1;  // an empty slot of a marked run has no top
    const TRVCoord y = UseBottom ? Bottom : at->Top;
    Integer result = -1;
    // Walks back and overwrites the result, so the answer is the lowest index reached whose box
    // extends down to y, or -1. With y 100 and boxes at 2 (bottom 120) and 5 (bottom 80), it is 2.
    // The stop test comes last, so a line start that is itself a floating draw item is still
    // considered.
    for (Integer i = Index - 1; i >= MinIndex && i >= 0; --i) {
        const TRVDrawLineInfo* d = Get(i);
        if (const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d))
            if (RVCoordGreaterOrEqual(f->FloatBottom(), y)) result = i;
        if (IsLineStartWithoutFloats(d)) break;
    }
    return result;
}

void TRVDrawLines::AssignFloatingAboveDrawItem(Integer DItemNo, TRVIntegerList* ResultList) const {
    if (const TRVDrawLineInfo* d = Get(DItemNo)) AssignFloatingCrossingY(d->Top, DItemNo, ResultList);
}

// Collects the indexes of the boxes before DItemNo that reach down to Y - 1 or lower. Walking back
// and inserting at the front gives ascending order; entries already in ResultList stay, after the
// new ones. DItemNo may lie past the end of the list.
void TRVDrawLines::AssignFloatingCrossingY(TRVCoord Y, Integer DItemNo, TRVIntegerList* ResultList) const {
    for (Integer i = std::min(DItemNo, Count()) - 1; i >= 0; --i) {
        const TRVDrawLineInfo* d = Get(i);
        if (const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d))
            if (Y - 1 <= f->FloatBottom()) ResultList->Insert(0, i);
        if (IsLineStartWithoutFloats(d)) break;
    }
}

// ================================================================ TRVFloatingDrawItems

// The base destructor would see an owning list: empty it first.
TRVFloatingDrawItems::~TRVFloatingDrawItems() { rtl::TList::Clear(); }

// Answers null for an entry that is not a floating draw item, so callers test the result.
TRVFloatingDrawLineInfo* TRVFloatingDrawItems::GetFloating(Integer Index) const {
    return dynamic_cast<TRVFloatingDrawLineInfo*>(Get(Index));
}

void TRVFloatingDrawItems::FillFloatingAboveDrawItem(Integer DItemNo, const TRVDrawLines* Source) {
    if (const TRVDrawLineInfo* d = Source->Get(DItemNo)) FillFloatingCrossingY(d->Top, DItemNo, Source);
}

// The list gets pointers to the draw items of Source, not copies, and must not be used once those
// are freed. Source->Get brings their coordinates up to date, but a later ShiftFrom on Source may
// leave them behind until it is applied. Inserting at 0 keeps the order of Source.
void TRVFloatingDrawItems::FillFloatingCrossingY(TRVCoord Y, Integer DItemNo, const TRVDrawLines* Source) {
    for (Integer i = std::min(DItemNo, Source->Count()) - 1; i >= 0; --i) {
        TRVDrawLineInfo* d = Source->Get(i);
        if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d))
            if (RVCoordGreaterOrEqual(f->FloatBottom(), Y - 1)) TRVDrawLines::Insert(0, f);
        if (IsLineStartWithoutFloats(d)) break;
    }
}

void TRVFloatingDrawItems::RemoveNonOverlapping(TRVCoord Y) {
    // One pass that keeps the order of the entries that stay.
    const auto ends = [this, Y](void* P) {
        // The entries are taken out without being freed, as they belong to the source list. With Y
        // 80, boxes ending at 50, 90 and 70 leave the one ending at 90.
        const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(static_cast<rtl::TObject*>(P));
        return f && RVCoordGreater(Y, f->FloatBottom());
    };
    const auto kept = std::remove_if(items_.begin(), items_.end(), ends);
    items_.erase(static_cast<size_t>(kept - items_.begin()), static_cast<size_t>(items_.end() - kept));
}

// The counterpart of RemoveNonOverlapping that leaves the list intact: entry i of Marks stands for
// box i and is set to 0 when the box ends above Y. It never sets a mark back, so Marks must start
// with an entry for each box.
void TRVFloatingDrawItems::MarkNonOverlapping(TRVCoord Y, TRVIntegerList* Marks) const {
    for (Integer i = 0; i < Count(); ++i) {
        const TRVFloatingDrawLineInfo* f = GetFloating(i);
        if (f && RVCoordGreater(Y, f->FloatBottom())) Marks->Put(i, 0);
    }
}

TRVCoord TRVFloatingDrawItems::GetFloatBottom() const {
    // Starting from 0 makes an empty list answer 0, and the result is never negative.
    TRVCoord result = 0;
    for (Integer i = 0; i < Count(); ++i)
        if (const TRVFloatingDrawLineInfo* f = GetFloating(i)) result = std::max(result, f->FloatBottom());
    return result;
}

// Null Marks means that each box in the list counts.
bool TRVFloatingDrawItems::HasFloatType(const TRVIntegerList* Marks, TRVDItemFloatingType FloatType) const {
    for (Integer i = 0; i < Count(); ++i) {
        const TRVFloatingDrawLineInfo* f = GetFloating(i);
        if (f && f->FloatType == FloatType && (!Marks || Marks->Get(i) != 0)) return true;
    }
    return false;
}

// Finds a place for a line at Y or lower where at least MinWidth remains between the floating
// boxes, and returns it in Y, LeftIndent and LineWidth. With AllowDelete the boxes passed on the
// way leave the list; without it they are crossed off in a temporary mark list, so the caller's
// list stays as it was.
void TRVFloatingDrawItems::AdjustLineSize(TRVCoord MinLeftIndent, TRVCoord MinWidth, TRVCoord MaxRightSide,
    TRVCoord& Y, TRVCoord& LeftIndent, TRVCoord& LineWidth, bool AllowDelete, bool ClearLeft, bool ClearRight,
    const rtl::TList* ClearIgnore) {
    std::unique_ptr<TRVIntegerList> marks;
    if (!AllowDelete) marks = std::make_unique<TRVIntegerList>(Count(), 1);
    const auto dropEndingAbove = [&]() {
        if (marks)
            MarkNonOverlapping(Y, marks.get());
        else
            RemoveNonOverlapping(Y);
    };
    const auto isMarked = [&](Integer i) { return !marks || marks->Get(i) != 0; };
    // The last marked box of a side, or -1.
    const auto lastBox = [&](TRVDItemFloatingType Side) {
        // Searching from the end finds the box that was placed latest on that side.
        for (Integer i = Count() - 1; i >= 0; --i) {
            const TRVFloatingDrawLineInfo* f = GetFloating(i);
            if (f && f->FloatType == Side && isMarked(i)) return i;
        }
        return Integer(-1);
    };
    const auto ignored = [&](const TRVFloatingDrawLineInfo* f) {
        // Boxes are compared by identity. The cast to TObject gives the same pointer form as the
        // list stores.
        return ClearIgnore && ClearIgnore->IndexOf(static_cast<const rtl::TObject*>(f)) >= 0;
    };
    // Moves the line below box Index and drops what ends above it. The box itself always goes:
    // at a very large coordinate, bottom + 1 may round back to the bottom, and the loop would
    // meet the same box again.
    const auto moveBelow = [&](Integer Index) {
        TRVFloatingDrawLineInfo* f = GetFloating(Index);
        // Y is taken from the box before its entry goes.
        Y = f->FloatBottom() + 1;
        if (marks) {
            marks->Put(Index, 0);
        } else {
            rtl::TList::Delete(Index);
        }
        dropEndingAbove();
    };

    dropEndingAbove();
    TRVCoord l = LeftIndent, w = LineWidth;
    // Each pass starts again from the caller's indent and width, since a move down changes which
    // boxes count. It ends because each repeat is preceded by moveBelow, which takes out at least
    // one box.
    for (;;) {
        l = LeftIndent;
        w = LineWidth;
        // A side without boxes is no longer limited by them, so the line gets the full extent
        // there: with MinLeftIndent 0 and MaxRightSide 400, a line free of boxes is 400 wide.
        if (!HasFloatType(marks.get(), rvdifLeft)) l = MinLeftIndent;
        if (!HasFloatType(marks.get(), rvdifRight)) w = MaxRightSide - l;
        if (Count() == 0 || (marks && marks->AreAllEqualTo(0))) break;

        const Integer left = lastBox(rvdifLeft);
        if (left >= 0) {
            const TRVFloatingDrawLineInfo* box = GetFloating(left);
            // The left edge moves to the box's right side and the right edge stays. From indent 10
            // and width 300, a box reaching to 110 gives indent 110 and width 200; a MinWidth of
            // 250 then sends the line below the box.
            if (RVCoordGreater(box->FloatRight(), l)) {
                w -= box->FloatRight() - l;
                l = box->FloatRight();
            }
            if ((ClearLeft && !ignored(box)) || RVCoordGreater(MinWidth, w)) {
                moveBelow(left);
                continue;
            }
            // The indent follows the latest left box only. An earlier one that reaches further
            // right would overlap the line, so the line goes below it and the pass is repeated.
            Integer further = -1;
            for (Integer i = left - 1; i >= 0 && further < 0; --i) {
                const TRVFloatingDrawLineInfo* f = GetFloating(i);
                if (f && f->FloatType == rvdifLeft && isMarked(i) && RVCoordGreater(f->FloatRight(), box->FloatRight()))
                    further = i;
            }
            if (further >= 0) {
                moveBelow(further);
                continue;
            }
        }

        const Integer right = lastBox(rvdifRight);
        if (right >= 0) {
            const TRVFloatingDrawLineInfo* box = GetFloating(right);
            // With l 110 and w 250, a right box starting at 300 cuts the width to 190. If the box
            // starts left of l there is no room, and -1 makes the width fail against any
            // non-negative MinWidth, even 0.
            if (RVCoordGreater(l + w, box->FloatLeft)) w = RVCoordGreater(l, box->FloatLeft) ? -1 : box->FloatLeft - l;
            if ((ClearRight && !ignored(box)) || RVCoordGreater(MinWidth, w)) {
                moveBelow(right);
                continue;
            }
            // The mirror of the left side: an earlier right box that starts further left than the
            // latest one would still cut into the line.
            Integer further = -1;
            for (Integer i = right - 1; i >= 0 && further < 0; --i) {
                const TRVFloatingDrawLineInfo* f = GetFloating(i);
                if (f && f->FloatType == rvdifRight && isMarked(i) && RVCoordGreater(box->FloatLeft, f->FloatLeft))
                    further = i;
            }
            if (further >= 0) {
                moveBelow(further);
                continue;
            }
        }
        break;
    }
    // Written back only now, because the passes above need the caller's original values.
    LeftIndent = l;
    LineWidth = w;
}
