// Feeds arbitrary bytes as a program of stream operations (seek, write, read, set size, clear)
// to the engine's memory stream and to the run-time layer's, beside a plain model of a byte
// string with a position. Positions include the ends of the 64-bit range and of each stream's
// capacity limit. Both streams must agree with the model after every step: size, position,
// contents, results of reads and writes, and the out-of-memory error exactly where the model
// says the capacity limit is passed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/fmxRVClasses.h"

namespace {

constexpr Int64 kMax = std::numeric_limits<Int64>::max();
constexpr Int64 kMin = std::numeric_limits<Int64>::min();
// Sizes between this and a stream's limit would really be allocated: such steps are skipped.
constexpr Int64 kLargest = Int64(4) << 20;

struct TModel {
    std::string Bytes;
    Int64 Pos = 0;
    Int64 Limit;  // the largest capacity the stream accepts
};

struct TInput {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // A number that is small most of the time and otherwise near one of the limits.
    Int64 Number() {
        const uint8_t kind = Byte(), k = Byte();
        const Int64 small = Int64(Byte()) | (Int64(Byte()) << 8);  // < 64 KiB
        switch (kind % 8) {
        case 0: return kMax - k;
        case 1: return kMin + k;
        case 2: return rtl::TMemoryStream::MaxMemoryStreamSize + 1 + k;
        case 3: return -small;
        default: return small;
        }
    }
};

[[noreturn]] void Fail() { __builtin_trap(); }

Int64 SaturatedAdd(Int64 a, Int64 b) {
    Int64 r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
    return r;
}

// Size, position and capacity after every step; the contents too when Full (every few steps and
// at the end: comparing megabytes after each step would leave little time for fuzzing).
void Check(rtl::TMemoryStream& S, const TModel& M, bool Full) {
    if (S.Size() != Int64(M.Bytes.size()) || S.Position() != M.Pos) Fail();
    if (Full && !M.Bytes.empty() && std::memcmp(S.Memory(), M.Bytes.data(), M.Bytes.size()) != 0) Fail();
    if (S.Capacity() < S.Size()) Fail();
}

void Step(rtl::TMemoryStream& S, TModel& M, uint8_t Op, Int64 Arg, const uint8_t* Data, uint8_t Len, bool Full) {
    switch (Op % 5) {
    case 0: {  // seek from the beginning, the position or the end
        const int origin = Arg & 1 ? 1 : (Arg & 2 ? 2 : 0);
        const Int64 base = origin == 1 ? M.Pos : origin == 2 ? Int64(M.Bytes.size()) : 0;
        M.Pos = SaturatedAdd(base, Arg);
        if (S.Seek(Arg, static_cast<rtl::TSeekOrigin>(origin)) != M.Pos) Fail();
        break;
    }
    case 1: {  // write Len bytes at the position
        Int64 end;
        const bool none = M.Pos < 0 || __builtin_add_overflow(M.Pos, Int64(Len), &end) || end <= 0;
        if (none) {
            if (S.Write(Data, Len) != 0) Fail();
            break;
        }
        if (end > M.Limit) {
            try {
                S.Write(Data, Len);
            } catch (const rtl::EStreamError&) {
                break;
            }
            Fail();
        }
        if (end > kLargest) break;
        if (end > Int64(M.Bytes.size())) M.Bytes.resize(size_t(end), '\0');
        std::memcpy(M.Bytes.data() + M.Pos, Data, Len);
        M.Pos = end;
        if (S.Write(Data, Len) != Len) Fail();
        break;
    }
    case 2: {  // read Len bytes
        char buf[256];
        Int64 left = M.Pos < 0 ? 0 : Int64(M.Bytes.size()) - M.Pos;
        const Int64 n = left <= 0 ? 0 : std::min<Int64>(left, Len);
        if (S.Read(buf, Len) != n) Fail();
        if (n > 0 && std::memcmp(buf, M.Bytes.data() + M.Pos, size_t(n)) != 0) Fail();
        M.Pos += n;
        break;
    }
    case 3: {  // set the size
        if (Arg < 0 || Arg > M.Limit) {
            try {
                S.SetSize(Arg);
            } catch (const rtl::EStreamError&) {
                break;
            }
            Fail();
        }
        if (Arg > kLargest) break;
        S.SetSize(Arg);
        M.Bytes.resize(size_t(Arg), '\0');
        if (M.Pos > Arg) M.Pos = Arg;
        break;
    }
    default:
        S.Clear();
        M.Bytes.clear();
        M.Pos = 0;
        break;
    }
    Check(S, M, Full);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRVMemoryStream engine;
    rtl::TMemoryStream runtime;
    TModel me{{}, 0, std::numeric_limits<Integer>::max()};
    TModel mr{{}, 0, rtl::TMemoryStream::MaxMemoryStreamSize};
    TInput in{data, size};
    for (int steps = 0; in.n > 0 && steps < 200; ++steps) {
        const uint8_t op = in.Byte();
        const Int64 arg = in.Number();
        const uint8_t len = in.Byte();
        uint8_t bytes[256];
        for (int i = 0; i < len; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + op);
        const bool full = steps % 16 == 15 || in.n == 0;
        Step(engine, me, op, arg, bytes, len, full);
        Step(runtime, mr, op, arg, bytes, len, full);
        // The engine's capacity is a multiple of 256 KiB or, after a trim, the size itself.
        if (engine.Capacity() % TRVMemoryStream::MemoryDelta != 0 && engine.Capacity() != engine.Size()) Fail();
        if (runtime.Capacity() % 8192 != 0) Fail();
    }
    return 0;
}
