#include "rtl/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace rtl {

// ---------------------------------------------------------------- TPersistent

void TPersistent::Assign(const TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    throw EConvertError(Format(msg::AssignError, {this == Dest ? String(u"nil") : ClassName(), Dest->ClassName()}));
}

// ---------------------------------------------------------------- TList

void TList::Error(std::string_view m, Int64 data) { throw EListError(Format(m, {static_cast<long long>(data)})); }

void TList::SetCount(Integer NewCount) {
    if (NewCount < 0) Error(msg::ListCountError, NewCount);
    items_.resize(static_cast<size_t>(NewCount), nullptr);
}
void TList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < Count()) Error(msg::ListCapacityError, NewCapacity);
    if (NewCapacity > Capacity()) items_.reserve(static_cast<size_t>(NewCapacity));
    else items_.shrink_to_fit();
}
void TList::Put(Integer Index, void* Item) {
    if (Index < 0 || Index >= Count()) Error(msg::ListIndexError, Index);
    items_[static_cast<size_t>(Index)] = Item;
}
Integer TList::Add(void* Item) {
    items_.push_back(Item);
    return Count() - 1;
}
void TList::Insert(Integer Index, void* Item) {
    if (Index < 0 || Index > Count()) Error(msg::ListIndexError, Index);
    items_.insert(static_cast<size_t>(Index), Item);
}
void TList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) Error(msg::ListIndexError, Index);
    items_.erase(static_cast<size_t>(Index));
}
void TList::Clear() {
    items_.clear();
    items_.shrink_to_fit();
}
Integer TList::IndexOf(const void* Item) const {
    return static_cast<Integer>(items_.find(Item));
}
Integer TList::Remove(void* Item) {
    Integer i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}
void* TList::Extract(void* Item) {
    Integer i = IndexOf(Item);
    if (i < 0) return nullptr;
    items_.erase(static_cast<size_t>(i));
    return Item;
}
void TList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= Count()) Error(msg::ListIndexError, Index1);
    if (Index2 < 0 || Index2 >= Count()) Error(msg::ListIndexError, Index2);
    std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
}
void TList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (NewIndex < 0 || NewIndex >= Count()) Error(msg::ListIndexError, NewIndex);
    void* item = Get(CurIndex);
    items_.erase(static_cast<size_t>(CurIndex));
    items_.insert(static_cast<size_t>(NewIndex), item);
}
void* TList::First() const { return Get(0); }
void* TList::Last() const {
    if (items_.empty()) Error(msg::ListIndexError, -1);
    return items_.back();
}
void TList::Pack(Integer From) {
    const auto first = items_.begin() + std::clamp<std::ptrdiff_t>(From, 0, static_cast<std::ptrdiff_t>(items_.size()));
    const auto kept = std::remove(first, items_.end(), nullptr);
    items_.erase(static_cast<size_t>(kept - items_.begin()), static_cast<size_t>(items_.end() - kept));
}
void TList::Sort(const TListSortCompare& Compare) {
    // Bottom-up merge sort: every index stays inside its run whatever Compare answers.
    size_t n = items_.size();
    void** list = items_.data();
    std::vector<void*> cur(list, list + n), tmp(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) tmp[k++] = Compare(cur[b], cur[a]) < 0 ? cur[b++] : cur[a++];
            while (a < mid) tmp[k++] = cur[a++];
            while (b < hi) tmp[k++] = cur[b++];
        }
        cur.swap(tmp);
    }
    std::copy(cur.begin(), cur.end(), list);
}

// ---------------------------------------------------------------- TStream

Int64 TStream::GetSize() {
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}
void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
    auto* p = static_cast<Byte*>(Buffer);
    while (Count > 0) {
        Integer chunk = static_cast<Integer>(std::min<Int64>(Count, std::numeric_limits<Integer>::max()));
        Integer got = Read(p, chunk);
        if (got <= 0) throw EReadError(msg::ReadError);
        p += got;
        Count -= got;
    }
    if (Count < 0) throw EReadError(msg::ReadError);
}
void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
    auto* p = static_cast<const Byte*>(Buffer);
    while (Count > 0) {
        Integer chunk = static_cast<Integer>(std::min<Int64>(Count, std::numeric_limits<Integer>::max()));
        Integer put = Write(p, chunk);
        if (put <= 0) throw EWriteError(msg::WriteError);
        p += put;
        Count -= put;
    }
    if (Count < 0) throw EWriteError(msg::WriteError);
}
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    Int64 result = Count;
    std::vector<Byte> buf(static_cast<size_t>(std::min<Int64>(Count, 65536)));
    while (Count > 0) {
        Integer n = static_cast<Integer>(std::min<Int64>(Count, static_cast<Int64>(buf.size())));
        Source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        Count -= n;
    }
    return result;
}
RawByteString TStream::ReadRemainingBytes() {
    const Int64 n = Remaining();
    RawByteString bytes(static_cast<size_t>(n), '\0');
    if (n > 0) ReadBuffer(bytes.data(), n);
    return bytes;
}

Int64 TStream::Remaining() {
    Int64 pos = Position();
    Int64 size = Size();
    return size > pos ? size - pos : 0;
}

// ---------------------------------------------------------------- TCustomMemoryStream

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
    if (position_ < 0 || Count < 0) return 0;
    Int64 left = size_ - position_;
    if (left <= 0) return 0;
    Integer n = static_cast<Integer>(std::min<Int64>(left, Count));
    // memmove: a stream may be loaded from itself, so source and target can be the same bytes.
    if (n > 0) std::memmove(Buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    Int64 base = Origin == soCurrent ? position_ : Origin == soEnd ? size_ : 0;
    if (__builtin_add_overflow(base, Offset, &position_))
        position_ = Offset > 0 ? std::numeric_limits<Int64>::max() : std::numeric_limits<Int64>::min();
    return position_;
}
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
    if (size_ > 0) Stream->WriteBuffer(memory_, size_);
}
void TCustomMemoryStream::SaveToFile(const String& FileName) {
    TFileStream f(FileName, fmCreate);
    SaveToStream(&f);
}

// ---------------------------------------------------------------- TMemoryStream

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    if (NewCapacity < 0 || NewCapacity > MaxMemoryStreamSize)
        throw EStreamError(u"Out of memory while expanding memory stream");
    if (NewCapacity > 0) NewCapacity = (NewCapacity + 8191) & ~Int64(8191);
    SetBlockCapacity(NewCapacity);
}
void TMemoryStream::SetBlockCapacity(Int64 NewCapacity) {
    if (NewCapacity < 0 || NewCapacity > MaxMemoryStreamSize)
        throw EStreamError(u"Out of memory while expanding memory stream");
    if (NewCapacity == capacity_) return;
    if (NewCapacity == 0) {
        std::free(memory_);
        memory_ = nullptr;
        allocated_ = 0;
    } else if (NewCapacity > allocated_) {
        // Geometric growth: a block that grows by half of itself at least is copied O(1) times
        // per byte in all, on allocators that cannot grow a block in place too.
        const Int64 grown = std::min(MaxMemoryStreamSize, allocated_ + allocated_ / 2);
        Int64 want = std::max(NewCapacity, grown);
        void* p = std::realloc(memory_, static_cast<size_t>(want));
        if (!p && want > NewCapacity) {
            want = NewCapacity;
            p = std::realloc(memory_, static_cast<size_t>(want));
        }
        if (!p) throw EStreamError(u"Out of memory while expanding memory stream");
        memory_ = static_cast<Byte*>(p);
        allocated_ = want;
    } else if (NewCapacity < capacity_) {
        // Asked for less: give the rest back. A shrink that fails keeps the larger block.
        if (void* p = std::realloc(memory_, static_cast<size_t>(NewCapacity))) {
            memory_ = static_cast<Byte*>(p);
            allocated_ = NewCapacity;
        }
    }
    capacity_ = NewCapacity;
}
void TMemoryStream::SetSize(Int64 NewSize) {
    Int64 old = position_;
    SetCapacity(NewSize);
    if (NewSize > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(NewSize - size_));
    size_ = NewSize;
    if (old > NewSize) Seek(0, soEnd);
}
Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
    // Appending within the block, the common case of a stream being filled: nothing to grow,
    // nothing skipped over to clear.
    if (position_ == size_ && Count > 0 && Count <= capacity_ - size_) {
        std::memcpy(memory_ + size_, Buffer, static_cast<size_t>(Count));
        size_ += Count;
        position_ = size_;
        return Count;
    }
    if (position_ < 0 || Count < 0) return 0;
    // An end beyond the 64-bit range is no positive position either.
    Int64 end;
    if (__builtin_add_overflow(position_, Int64(Count), &end) || end <= 0) return 0;
    if (end > capacity_) SetCapacity(end);
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
    if (end > size_) size_ = end;
    if (Count > 0) std::memcpy(memory_ + position_, Buffer, static_cast<size_t>(Count));
    position_ = end;
    return Count;
}
void TMemoryStream::Clear() {
    SetCapacity(0);
    size_ = 0;
    position_ = 0;
}
void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    Int64 count = Stream->Size();
    SetSize(count);
    if (count > 0) Stream->ReadBuffer(memory_, count);
}
void TMemoryStream::LoadFromFile(const String& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

// ---------------------------------------------------------------- TFileStream

std::string FileSystemPath(const String& FileName) { return UTF8Encode(FileName); }

namespace {
// The file-system path of FileName, or false when the name cannot name a file (an embedded NUL
// would silently cut it short).
bool SystemPath(const String& FileName, std::string& path) {
    path = FileSystemPath(FileName);
    return path.find('\0') == std::string::npos;
}
}  // namespace

TFileStream::TFileStream(const String& FileName, Word Mode) : fileName_(FileName) {
    std::string path;
    const bool create = Mode == fmCreate || (Mode & 0xFF00) == fmCreate;
    auto fail = [&](int err) {
        String reason = S(std::strerror(err));
        if (create) throw EFCreateError(Format(msg::FCreateError, {FileName, reason}));
        throw EFOpenError(Format(msg::FOpenError, {FileName, reason}));
    };
    if (!SystemPath(FileName, path)) fail(EINVAL);
    int flags = O_CLOEXEC;
    if (create) flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if ((Mode & 3) == fmOpenWrite) flags |= O_WRONLY;
    else if ((Mode & 3) == fmOpenReadWrite) flags |= O_RDWR;
    else flags |= O_RDONLY;
    handle_ = ::open(path.c_str(), flags, 0666);
    if (handle_ < 0) fail(errno);
    struct stat st;
    if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(handle_);
        handle_ = -1;
        fail(EISDIR);
    }
}
TFileStream::~TFileStream() {
    if (handle_ >= 0) ::close(handle_);
}
Integer TFileStream::Read(void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    ssize_t n;
    do n = ::read(handle_, Buffer, static_cast<size_t>(Count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : static_cast<Integer>(n);
}
Integer TFileStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    ssize_t n;
    do n = ::write(handle_, Buffer, static_cast<size_t>(Count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : static_cast<Integer>(n);
}
Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return static_cast<Int64>(::lseek(handle_, static_cast<off_t>(Offset), whence));
}
void TFileStream::SetSize(Int64 NewSize) {
    if (NewSize < 0 || ::ftruncate(handle_, static_cast<off_t>(NewSize)) != 0) throw EStreamError(msg::WriteError);
    if (Position() > NewSize) Seek(0, soEnd);
}

// ---------------------------------------------------------------- TBytesStream

TBytesStream::TBytesStream(std::string_view bytes) {
    WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    SetPosition(0);
}

}  // namespace rtl
