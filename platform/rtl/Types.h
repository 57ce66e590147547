// Basic types of the run-time library layer: the engine's string and integer types, and TSet,
// the bit set that stands for the engine's sets of enumeration values.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The language-level types keep their engine names in the global namespace.
using Char = char16_t;
using String = std::u16string;         // UTF-16 text
using RawByteString = std::string;     // bytes without a code page (UTF-8, raw file bytes)
using AnsiString = std::string;        // 8-bit text in a code page
using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Byte = uint8_t;
using Word = uint16_t;
using LongWord = uint32_t;
using ShortInt = int8_t;
using SmallInt = int16_t;

namespace rtl {

// A set of values of the plain enumeration E, as the engine's "set of" types.
// N is the number of possible members (values 0..N-1).
template <class E, std::size_t N = 64>
class TSet {
public:
    constexpr TSet() = default;
    TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    TSet& Include(E e) { bits_.set(index(e)); return *this; }
    TSet& Exclude(E e) { bits_.reset(index(e)); return *this; }
    bool Contains(E e) const { return bits_.test(index(e)); }
    bool Empty() const { return bits_.none(); }
    std::size_t Count() const { return bits_.count(); }
    TSet operator+(const TSet& o) const { TSet r; r.bits_ = bits_ | o.bits_; return r; }
    TSet operator-(const TSet& o) const { TSet r; r.bits_ = bits_ & ~o.bits_; return r; }
    TSet operator*(const TSet& o) const { TSet r; r.bits_ = bits_ & o.bits_; return r; }
    TSet& operator+=(const TSet& o) { bits_ |= o.bits_; return *this; }
    TSet& operator-=(const TSet& o) { bits_ &= ~o.bits_; return *this; }
    TSet& operator*=(const TSet& o) { bits_ &= o.bits_; return *this; }
    bool operator==(const TSet& o) const { return bits_ == o.bits_; }
    bool operator!=(const TSet& o) const { return bits_ != o.bits_; }
    // True when every member of this set is in o.
    bool SubsetOf(const TSet& o) const { return (bits_ & ~o.bits_).none(); }
    // The members as a bit mask (bit i = value i); for stream formats that store sets as masks.
    uint64_t ToMask() const {
        static_assert(N <= 64, "ToMask needs at most 64 members");
        return bits_.to_ullong();
    }
    static TSet FromMask(uint64_t mask) {
        TSet r;
        for (std::size_t i = 0; i < N && i < 64; ++i)
            if (mask & (uint64_t(1) << i)) r.bits_.set(i);
        return r;
    }

private:
    static std::size_t index(E e) { return static_cast<std::size_t>(e); }
    std::bitset<N> bits_;
};

// A set of byte-range characters (0..255), as the run-time's "set of AnsiChar". Test a UTF-16
// unit with CharInSet, which answers false for units above 255.
using TSysCharSet = TSet<unsigned char, 256>;
inline bool CharInSet(char16_t C, const TSysCharSet& Set) { return C < 256 && Set.Contains(static_cast<unsigned char>(C)); }

}  // namespace rtl
