#include "foundation/fmxRVClasses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

// ================================================================ TRVList

TRVList::~TRVList() { Clear(); }

void TRVList::Clear() {
    // Index-based, so that the list is still consistent while each destructor runs.
    for (size_t i = 0; i < items_.size(); ++i) delete static_cast<rtl::TObject*>(items_[i]);
    rtl::TList::Clear();
}

void TRVList::Delete(Integer Index) {
    delete Get(Index);
    rtl::TList::Delete(Index);
}

void TRVList::SortPointers() {
    std::sort(items_.begin(), items_.end(), [](void* a, void* b) { return std::less<void*>()(a, b); });
}

rtl::TObject* TRVList::Last() const {
    return items_.empty() ? nullptr : static_cast<rtl::TObject*>(items_.back());
}

Integer TRVList::Find(rtl::TObject* FindThis, const TRVCompareProc& CompareProc) const {
    Integer low = 0, high = Count() - 1;
    while (low <= high) {
        Integer mid = low + (high - low) / 2;
        int c = CompareProc(static_cast<rtl::TObject*>(items_[static_cast<size_t>(mid)]), FindThis);
        if (c < 0) low = mid + 1;
        else if (c > 0) high = mid - 1;
        else return mid;
    }
    return -1;
}

// ================================================================ TRVIntegerList

namespace {
void putLE32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
uint32_t getLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

void TRVIntegerList::IndexError(Integer Index) {
    throw rtl::EListError(rtl::Format(rtl::msg::ListIndexError, {Index}));
}

TRVIntegerList::TRVIntegerList(Integer ACount, Integer AValue) { InitWith(AValue, ACount); }

TRVIntegerList::TRVIntegerList(const TRVIntegerList* Source) { Assign(Source); }

void TRVIntegerList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < Count()) throw rtl::EListError(rtl::Format(rtl::msg::ListCapacityError, {NewCapacity}));
    if (NewCapacity > Capacity()) FItems.reserve(static_cast<size_t>(NewCapacity));
}

Integer TRVIntegerList::Add(Integer Value) {
    FItems.push_back(Value);
    return Count() - 1;
}

void TRVIntegerList::Insert(Integer Index, Integer Value) {
    if (Index < 0 || Index > Count()) IndexError(Index);
    FItems.insert(FItems.begin() + Index, Value);
}

Integer TRVIntegerList::Get(Integer Index) const {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TRVIntegerList::Put(Integer Index, Integer Value) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FItems[static_cast<size_t>(Index)] = Value;
}

Integer TRVIntegerList::IndexOf(Integer Value) const {
    auto it = std::find(FItems.begin(), FItems.end(), Value);
    return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

void TRVIntegerList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FItems.erase(FItems.begin() + Index);
}

void TRVIntegerList::Clear() {
    FItems.clear();
    FItems.shrink_to_fit();
}

void TRVIntegerList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= Count()) IndexError(Index1);
    if (Index2 < 0 || Index2 >= Count()) IndexError(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TRVIntegerList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (CurIndex < 0 || CurIndex >= Count()) IndexError(CurIndex);
    if (NewIndex < 0 || NewIndex >= Count()) IndexError(NewIndex);
    Integer v = FItems[static_cast<size_t>(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, v);
}

Integer TRVIntegerList::AddUnique(Integer Value) {
    Integer i = IndexOf(Value);
    return i >= 0 ? i : Add(Value);
}

void TRVIntegerList::Assign(const TRVIntegerList* Source) {
    if (Source == this) return;
    Clear();
    if (!Source) return;
    FItems.reserve(Source->FItems.size());
    FItems.insert(FItems.end(), Source->FItems.begin(), Source->FItems.end());
}

bool TRVIntegerList::IsIdentityMap() const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] != static_cast<Integer>(i)) return false;
    return true;
}

void TRVIntegerList::FillReverseMap(TRVIntegerList* Map) const {
    for (size_t i = 0; i < FItems.size(); ++i) Map->Put(FItems[i], static_cast<Integer>(i));
}

void TRVIntegerList::DeleteLast() { Delete(Count() - 1); }

void TRVIntegerList::InitWith(Integer AValue, Integer ACount) {
    Clear();
    SetCapacity(ACount);
    FItems.assign(static_cast<size_t>(ACount), AValue);
}

void TRVIntegerList::Fill(Integer Value) { std::fill(FItems.begin(), FItems.end(), Value); }

void TRVIntegerList::Sort() { std::sort(FItems.begin(), FItems.end()); }

bool TRVIntegerList::AreAllEqualTo(Integer Value) const {
    return std::all_of(FItems.begin(), FItems.end(), [Value](Integer v) { return v == Value; });
}

void TRVIntegerList::SaveToStream(rtl::TStream* Stream) const {
    std::vector<unsigned char> buf((FItems.size() + 1) * 4);
    putLE32(buf.data(), static_cast<uint32_t>(Count()));
    for (size_t i = 0; i < FItems.size(); ++i) putLE32(buf.data() + 4 * (i + 1), static_cast<uint32_t>(FItems[i]));
    Stream->WriteBuffer(buf.data(), static_cast<Int64>(buf.size()));
}

void TRVIntegerList::LoadFromStream(rtl::TStream* Stream) {
    unsigned char head[4];
    Stream->ReadBuffer(head, 4);
    Integer n = static_cast<Integer>(getLE32(head));
    // The count comes from outside: check it against what the stream still holds before
    // allocating anything for it.
    if (n < 0 || Int64(n) * 4 > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    std::vector<unsigned char> buf(static_cast<size_t>(n) * 4);
    if (n > 0) Stream->ReadBuffer(buf.data(), static_cast<Int64>(buf.size()));
    std::vector<Integer> items(static_cast<size_t>(n));
    for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<Integer>(getLE32(buf.data() + 4 * i));
    FItems.swap(items);
}

// ================================================================ TRVColorList

void TRVColorList::AddUnique(TRVColor Value) {
    if (Value == rvclNone) return;
    if (IndexOf(static_cast<Integer>(Value)) < 0) Add(static_cast<Integer>(Value));
}

// ================================================================ TRVMemoryStream

namespace {
const char* const SMemoryStreamError = "Out of memory while expanding memory stream";
}

TRVMemoryStream::~TRVMemoryStream() { Clear(); }

void TRVMemoryStream::SetCapacity(Int64 NewCapacity) {
    if (NewCapacity < 0) throw rtl::EStreamError(SMemoryStreamError);
    // A capacity equal to the size is not rounded: setting the unchanged size trims the block.
    if (NewCapacity > 0 && NewCapacity != size_)
        NewCapacity = (NewCapacity + (MemoryDelta - 1)) / MemoryDelta * MemoryDelta;
    if (NewCapacity == FCapacity) return;
    // The capacity is a 32-bit count: a larger block cannot be described, so it fails like an
    // allocation that cannot be satisfied.
    if (NewCapacity > std::numeric_limits<Integer>::max()) throw rtl::EStreamError(SMemoryStreamError);
    if (NewCapacity == 0) {
        std::free(memory_);
        memory_ = nullptr;
    } else {
        void* p = std::realloc(memory_, static_cast<size_t>(NewCapacity));
        if (!p) throw rtl::EStreamError(SMemoryStreamError);
        memory_ = static_cast<Byte*>(p);
    }
    FCapacity = static_cast<Integer>(NewCapacity);
}

void TRVMemoryStream::SetSize(Int64 NewSize) {
    Int64 oldPosition = position_;
    SetCapacity(NewSize);
    // New bytes read as zero rather than as whatever the allocator left there.
    if (NewSize > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(NewSize - size_));
    size_ = NewSize;
    if (oldPosition > NewSize) Seek(0, rtl::soEnd);
}

Integer TRVMemoryStream::Read(void* Buffer, Integer Count) { return rtl::TCustomMemoryStream::Read(Buffer, Count); }

Integer TRVMemoryStream::Write(const void* Buffer, Integer Count) {
    if (position_ < 0 || Count < 0) return 0;
    Int64 end = position_ + Count;
    if (end <= 0) return 0;
    if (end > FCapacity) SetCapacity(end);
    // A write after a seek past the end leaves a gap: it reads as zero.
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
    if (end > size_) size_ = end;
    if (Count > 0) std::memcpy(memory_ + position_, Buffer, static_cast<size_t>(Count));
    position_ = end;
    return Count;
}

Int64 TRVMemoryStream::Seek(Int64 Offset, rtl::TSeekOrigin Origin) {
    return rtl::TCustomMemoryStream::Seek(Offset, Origin);
}

void TRVMemoryStream::SaveToStream(rtl::TStream* Stream) {
    if (size_ > 0) Stream->WriteBuffer(memory_, size_);
}

void TRVMemoryStream::Clear() {
    SetCapacity(0);
    size_ = 0;
    position_ = 0;
}

void TRVMemoryStream::LoadFromStream(rtl::TStream* Stream) {
    Stream->SetPosition(0);
    Int64 count = Stream->Size();
    SetSize(count);
    if (count > 0) Stream->ReadBuffer(memory_, count);
}

void TRVMemoryStream::LoadFromFile(const String& FileName) {
    rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(&file);
}
