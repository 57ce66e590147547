// Run-time library layer: the object root, the pointer list and the stream classes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace rtl {

// Root of the engine's polymorphic classes: a virtual destructor and the class name that
// registries and component streams use.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    virtual String ClassName() const { return u"TObject"; }
};

// An object whose properties can be copied from another with Assign.
class TPersistent : public TObject {
public:
    String ClassName() const override { return u"TPersistent"; }
    // Copies Source's properties. The base asks Source->AssignTo(this); when nobody knows how,
    // raises EConvertError "Cannot assign a X to a Y".
    virtual void Assign(const TPersistent* Source);
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* Dest) const;
};

// ---------------------------------------------------------------- TList

// The event that only tells who sent it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void*, void*)>;

// The storage of TList: an array of pointers with a gap, a run of unused slots kept where the
// last insertion or deletion happened. Inserting or deleting moves only the entries between the
// gap and the new place, so edits that keep returning to one part of a long list (an editor's
// items and draw items) do not move the rest of it each time. Reading by index costs one
// comparison more than a plain array. What needs the entries in one run (data, begin/end) first
// moves the gap to the end; const readers never move it.
class TPointerArray {
public:
    size_t size() const { return buf_.size() - gapLen(); }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return buf_.size(); }
    void*& operator[](size_t I) { return buf_[I < gapStart_ ? I : I + gapLen()]; }
    void* operator[](size_t I) const { return buf_[I < gapStart_ ? I : I + gapLen()]; }
    void* back() const { return (*this)[size() - 1]; }

    void insert(size_t Index, void* Item) {
        if (gapLen() == 0) grow(size() + 1);
        moveGap(Index);
        buf_[gapStart_++] = Item;
    }
    void push_back(void* Item) { insert(size(), Item); }
    // Removes Count entries from Index.
    void erase(size_t Index, size_t Count = 1) {
        moveGap(Index);
        gapEnd_ += Count;
    }
    void clear() {
        gapStart_ = 0;
        gapEnd_ = buf_.size();
    }
    void reserve(size_t N) {
        if (N > capacity()) grow(N);
    }
    void shrink_to_fit() {
        moveGap(size());
        buf_.resize(gapStart_);
        buf_.shrink_to_fit();
        gapEnd_ = gapStart_;
    }
    void resize(size_t N, void* Value) {
        const size_t n = size();
        if (N < n) {
            erase(N, n - N);
            return;
        }
        // The new entries take the start of the gap, moved to the end, in one fill.
        reserve(N);
        moveGap(n);
        std::fill(buf_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
            buf_.begin() + static_cast<std::ptrdiff_t>(gapStart_ + (N - n)), Value);
        gapStart_ += N - n;
    }
    // The entries as one run (the gap moved to the end).
    void** data() {
        moveGap(size());
        return buf_.data();
    }
    void** begin() { return data(); }
    void** end() { return data() + size(); }
    // Index of the first entry equal to Item, or -1.
    std::ptrdiff_t find(const void* Item) const {
        for (size_t i = 0; i < gapStart_; ++i)
            if (buf_[i] == Item) return static_cast<std::ptrdiff_t>(i);
        for (size_t i = gapEnd_; i < buf_.size(); ++i)
            if (buf_[i] == Item) return static_cast<std::ptrdiff_t>(i - gapLen());
        return -1;
    }

private:
    std::vector<void*> buf_;
    // The gap: slots gapStart_ .. gapEnd_ - 1 of buf_.
    size_t gapStart_ = 0, gapEnd_ = 0;
    size_t gapLen() const { return gapEnd_ - gapStart_; }
    void moveGap(size_t Index) {
        if (Index < gapStart_) {
            std::copy_backward(buf_.begin() + static_cast<std::ptrdiff_t>(Index),
                buf_.begin() + static_cast<std::ptrdiff_t>(gapStart_), buf_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
        } else if (Index > gapStart_) {
            std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                buf_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + Index - gapStart_),
                buf_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
        }
        gapEnd_ = Index + gapLen();
        gapStart_ = Index;
    }
    // A larger buffer (at least MinCapacity, at least twice the entries) with the gap kept where
    // it is.
    void grow(size_t MinCapacity) {
        const size_t n = size();
        const size_t cap = std::max<size_t>({MinCapacity, 2 * n, 4});
        std::vector<void*> next(cap);
        std::copy(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(gapStart_), next.begin());
        const size_t tail = buf_.size() - gapEnd_;
        std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), buf_.end(),
            next.end() - static_cast<std::ptrdiff_t>(tail));
        buf_.swap(next);
        gapEnd_ = cap - tail;
    }
};

// A list of untyped pointers. Index errors raise EListError "List index out of bounds (%d)".
class TList : public TObject {
public:
    ~TList() override = default;
    String ClassName() const override { return u"TList"; }

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    void SetCount(Integer NewCount);
    Integer Capacity() const { return static_cast<Integer>(items_.capacity()); }
    void SetCapacity(Integer NewCapacity);
    // Inline: the documents' item lists are read through it at every step of every walk.
    void* Get(Integer Index) const {
        if (Index < 0 || Index >= Count()) [[unlikely]]
            Error(msg::ListIndexError, Index);
        return items_[static_cast<size_t>(Index)];
    }
    void Put(Integer Index, void* Item);
    void* operator[](Integer Index) const { return Get(Index); }
    Integer Add(void* Item);
    void Insert(Integer Index, void* Item);
    // Not virtual: a descendant's Delete (an owning list's, which frees the object) is its own
    // operation, and Remove or a call through TList only takes the entry out.
    void Delete(Integer Index);
    virtual void Clear();
    Integer IndexOf(const void* Item) const;
    Integer Remove(void* Item);
    void* Extract(void* Item);
    void Exchange(Integer Index1, Integer Index2);
    void Move(Integer CurIndex, Integer NewIndex);
    void* First() const;
    void* Last() const;
    // Removes the null entries from From on (all of them by default), keeping the order.
    void Pack(Integer From = 0);
    // A stable merge sort; a Compare that is not a consistent order gives some order of the same
    // entries, never an access outside the list.
    void Sort(const TListSortCompare& Compare);
    void** List() { return items_.data(); }

protected:
    [[noreturn]] static void Error(std::string_view msg, Int64 data);
    TPointerArray items_;
};

// ---------------------------------------------------------------- streams

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// The little-endian codec of the binary formats (component streams, integer and coordinate
// lists, picture records): integers, enumerations, float and double as their bytes, least
// significant first. Written with shifts, so it is right on any host and compiles to a plain
// load or store on a little-endian one.
namespace LittleEndian {
template <class T>
using TBits = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <class T>
constexpr void Encode(T Value, Byte* Out) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "numbers only");
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    const auto bits = std::bit_cast<TBits<T>>(Value);
    for (size_t i = 0; i < sizeof(T); ++i) Out[i] = static_cast<Byte>(bits >> (8 * i));
}
template <class T>
constexpr T Decode(const Byte* In) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "numbers only");
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    TBits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits = static_cast<TBits<T>>(bits | (TBits<T>(In[i]) << (8 * i)));
    return std::bit_cast<T>(bits);
}
}  // namespace LittleEndian

// An abstract sequence of bytes with a position.
class TStream : public TObject {
public:
    String ClassName() const override { return u"TStream"; }
    // Reads up to Count bytes; returns how many were read.
    virtual Integer Read(void* Buffer, Integer Count) = 0;
    // Writes up to Count bytes; returns how many were written.
    virtual Integer Write(const void* Buffer, Integer Count) = 0;
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
    virtual Int64 GetSize();
    virtual void SetSize(Int64 NewSize);

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
    Int64 Size() { return GetSize(); }
    // Reads exactly Count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* Buffer, Int64 Count);
    // Writes exactly Count bytes or raises EWriteError "Stream write error".
    void WriteBuffer(const void* Buffer, Int64 Count);
    // Copies Count bytes from Source (Count 0 or less: all of Source from its start); returns
    // the number of bytes copied.
    Int64 CopyFrom(TStream* Source, Int64 Count);

    // Numbers in the binary formats: little-endian whatever the host's byte order
    // (see LittleEndian below).
    template <class T>
    T ReadValue() {
        Byte b[sizeof(T)];
        ReadBuffer(b, sizeof b);
        return LittleEndian::Decode<T>(b);
    }
    template <class T>
    void WriteValue(T v) {
        Byte b[sizeof(T)];
        LittleEndian::Encode(v, b);
        WriteBuffer(b, sizeof b);
    }
    void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size())); }
    // Bytes left between the position and the end (0 when the position is past the end).
    Int64 Remaining();
    // Reads everything from the position to the end; raises EReadError when it cannot.
    RawByteString ReadRemainingBytes();
};

// A stream over a block of memory.
class TCustomMemoryStream : public TStream {
public:
    String ClassName() const override { return u"TCustomMemoryStream"; }
    Integer Read(void* Buffer, Integer Count) override;
    // Not bounds-checked; a position that would leave the 64-bit range stops at its limit.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 GetSize() override { return size_; }
    void* Memory() const { return memory_; }
    virtual void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);

protected:
    void SetPointer(void* Ptr, Int64 Size) {
        memory_ = static_cast<Byte*>(Ptr);
        size_ = Size;
    }
    Byte* memory_ = nullptr;
    Int64 size_ = 0;
    Int64 position_ = 0;
};

// A growable stream in memory. Bytes that a write past the end or a larger size skip over read
// as zero. This is the one growable memory stream: the engine's TRVMemoryStream derives from it
// and only changes how the capacity is rounded.
//
// Capacity() is what the class's rounding rule gives (here the next multiple of 8 KiB). The
// block underneath grows geometrically (by half of its size at least), so writing N bytes in
// any pieces copies O(N) bytes whatever the allocator does; a capacity set below the current
// one gives the memory back. Blocks above MaxMemoryStreamSize are refused like a failed
// allocation (EStreamError "Out of memory while expanding memory stream").
class TMemoryStream : public TCustomMemoryStream {
public:
    static constexpr Int64 MaxMemoryStreamSize = Int64(1) << 38;

    ~TMemoryStream() override;
    String ClassName() const override { return u"TMemoryStream"; }
    Integer Write(const void* Buffer, Integer Count) override;
    void SetSize(Int64 NewSize) override;
    virtual void Clear();
    virtual void LoadFromStream(TStream* Stream);
    virtual void LoadFromFile(const String& FileName);
    Int64 Capacity() const { return capacity_; }

protected:
    // Rounds NewCapacity by the class's rule and calls SetBlockCapacity.
    virtual void SetCapacity(Int64 NewCapacity);
    // Makes Capacity() NewCapacity (already rounded): 0 frees the block; a larger value grows
    // the block geometrically when it is too small; a smaller value shrinks it to exactly that.
    // Raises EStreamError when the block cannot be allocated; the stream then keeps its block.
    void SetBlockCapacity(Int64 NewCapacity);
    Int64 capacity_ = 0;

private:
    Int64 allocated_ = 0;  // bytes of the block, at least capacity_
};

// File open modes (fmCreate or fmOpenRead/fmOpenWrite/fmOpenReadWrite, with a share mode).
enum : Word {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A stream over a file on disk. Opening failures raise EFOpenError / EFCreateError with the
// run-time's texts (a name with an embedded NUL names no file and fails too). Share modes are
// accepted and not enforced (Linux has no mandatory locks).
class TFileStream : public TStream {
public:
    TFileStream(const String& FileName, Word Mode);
    ~TFileStream() override;
    String ClassName() const override { return u"TFileStream"; }
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    void SetSize(Int64 NewSize) override;
    const String& FileName() const { return fileName_; }

private:
    String fileName_;
    int handle_ = -1;
};

// A stream that owns a byte string: convenient for tests and small in-memory data.
class TBytesStream : public TMemoryStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(std::string_view bytes);
    String ClassName() const override { return u"TBytesStream"; }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(memory_), size_t(size_)); }
};

// The file system path of a String (UTF-8 on Linux).
std::string FileSystemPath(const String& FileName);

}  // namespace rtl
