#include "rtl/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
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
void* TList::Get(Integer Index) const {
    if (Index < 0 || Index >= Count()) Error(msg::ListIndexError, Index);
    return items_[static_cast<size_t>(Index)];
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
    items_.insert(items_.begin() + Index, Item);
}
void TList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) Error(msg::ListIndexError, Index);
    items_.erase(items_.begin() + Index);
}
void TList::Clear() {
    items_.clear();
    items_.shrink_to_fit();
}
Integer TList::IndexOf(const void* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<Integer>(it - items_.begin());
}
Integer TList::Remove(void* Item) {
    Integer i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}
void* TList::Extract(void* Item) {
    Integer i = IndexOf(Item);
    if (i < 0) return nullptr;
    items_.erase(items_.begin() + i);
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
    items_.erase(items_.begin() + CurIndex);
    items_.insert(items_.begin() + NewIndex, item);
}
void* TList::First() const { return Get(0); }
void* TList::Last() const {
    if (items_.empty()) Error(msg::ListIndexError, -1);
    return items_.back();
}
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }
void TList::Sort(const TListSortCompare& Compare) {
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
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
    if (Count == 0) {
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
    if (n > 0) std::memcpy(Buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning: position_ = Offset; break;
    case soCurrent: position_ += Offset; break;
    case soEnd: position_ = size_ + Offset; break;
    }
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
    if (NewCapacity > 0) NewCapacity = (NewCapacity + 8191) & ~Int64(8191);
    if (NewCapacity == capacity_) return;
    if (NewCapacity == 0) {
        std::free(memory_);
        memory_ = nullptr;
    } else {
        void* p = std::realloc(memory_, static_cast<size_t>(NewCapacity));
        if (!p) throw EStreamError(u"Out of memory while expanding memory stream");
        memory_ = static_cast<Byte*>(p);
    }
    capacity_ = NewCapacity;
}
void TMemoryStream::SetSize(Int64 NewSize) {
    Int64 old = position_;
    SetCapacity(NewSize);
    size_ = NewSize;
    if (old > NewSize) Seek(0, soEnd);
}
Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
    if (position_ < 0 || Count < 0) return 0;
    Int64 end = position_ + Count;
    if (end <= 0) return 0;
    if (end > capacity_) SetCapacity(end);
    if (end > size_) size_ = end;
    std::memcpy(memory_ + position_, Buffer, static_cast<size_t>(Count));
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

TFileStream::TFileStream(const String& FileName, Word Mode) : fileName_(FileName) {
    std::string path = FileSystemPath(FileName);
    if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
        file_ = std::fopen(path.c_str(), "w+b");
        if (!file_) throw EFCreateError(Format(msg::FCreateError, {FileName, S(std::strerror(errno))}));
        return;
    }
    const char* m = (Mode & 3) == fmOpenRead ? "rb" : "r+b";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EFOpenError(Format(msg::FOpenError, {FileName, S(std::strerror(EISDIR))}));
    file_ = std::fopen(path.c_str(), m);
    if (!file_) throw EFOpenError(Format(msg::FOpenError, {FileName, S(std::strerror(errno))}));
}
TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}
Integer TFileStream::Read(void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    return static_cast<Integer>(std::fread(Buffer, 1, static_cast<size_t>(Count), file_));
}
Integer TFileStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    return static_cast<Integer>(std::fwrite(Buffer, 1, static_cast<size_t>(Count), file_));
}
Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, static_cast<off_t>(Offset), whence) != 0) return -1;
    return static_cast<Int64>(ftello(file_));
}
void TFileStream::SetSize(Int64 NewSize) {
    std::fflush(file_);
    if (ftruncate(fileno(file_), static_cast<off_t>(NewSize)) != 0) throw EStreamError(msg::WriteError);
    if (Position() > NewSize) Seek(0, soEnd);
}

// ---------------------------------------------------------------- TBytesStream

TBytesStream::TBytesStream(std::string_view bytes) {
    WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    SetPosition(0);
}

}  // namespace rtl
