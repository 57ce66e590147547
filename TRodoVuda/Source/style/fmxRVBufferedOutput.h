// The output buffer of the RTF and HTML writers over their stream. A writer puts many small
// pieces (a run of text and its control words or tags); they go to the stream in blocks. Code
// that writes to the stream itself (items, styles, nested documents) gets it from Stream(),
// which writes the buffer first. What is left is written by Flush() at the end of the call, or
// by the destructor when the call ends by an exception (the partial output stays in the stream).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/Classes.h"

class TRVBufferedOutput {
public:
    explicit TRVBufferedOutput(rtl::TStream* AStream) : FStream(AStream) {}
    ~TRVBufferedOutput() {
        try {
            Flush();
        } catch (...) {
        }
    }
    TRVBufferedOutput(const TRVBufferedOutput&) = delete;
    TRVBufferedOutput& operator=(const TRVBufferedOutput&) = delete;

    // A piece is copied into the buffer as it is; the buffer goes to the stream when the next
    // piece does not fit. (A plain block of memory: the writers put a piece of a few bytes at a
    // time, and a string's append cost more than the copy.)
    // Inline at every call: a piece of known length (most are literals) is copied without a call.
    __attribute__((always_inline)) void Write(std::string_view S) {
        if (S.size() <= static_cast<size_t>(FLimit - FEnd)) [[likely]] {
            Copy(FEnd, S.data(), S.size());
            FEnd += S.size();
        } else {
            WriteLong(S);
        }
    }
    // S and a line end (CR LF).
    void WriteLine(std::string_view S) {
        Write(S);
        Write(std::string_view("\r\n", 2));
    }
    // Room for N bytes written straight into the buffer: the returned pointer, up to which the
    // buffer holds what was written before. Commit() takes the end of what was written there.
    char* Reserve(size_t N) {
        if (N > static_cast<size_t>(FLimit - FEnd)) [[unlikely]]
            ReserveLong(N);
        return FEnd;
    }
    void Commit(char* End) { FEnd = End; }
    // A string for encoders that append to one; what they append goes into the buffer by the
    // next Check(), which is to follow right after them.
    std::string& Buffer() { return FText; }
    void Check() {
        if (FText.empty()) return;
        if (FText.size() <= static_cast<size_t>(FLimit - FEnd)) {
            std::memcpy(FEnd, FText.data(), FText.size());
            FEnd += FText.size();
            FText.clear();
        } else {
            Flush();  // the buffer, then the string
        }
    }
    void Flush() {
        if (FEnd != FData.get()) FStream->WriteBuffer(FData.get(), static_cast<Int64>(FEnd - FData.get()));
        FEnd = FData.get();
        if (!FText.empty()) FStream->WriteBuffer(FText.data(), static_cast<Int64>(FText.size()));
        FText.clear();
    }
    rtl::TStream* Stream() {
        Flush();
        return FStream;
    }
    // Output goes to AStream from now on (the buffer is written to the old stream first);
    // returns the old stream.
    rtl::TStream* Redirect(rtl::TStream* AStream) {
        Flush();
        rtl::TStream* const old = FStream;
        FStream = AStream;
        return old;
    }
    // Forgets what is buffered and sends output to AStream (an abandoned redirection).
    void Restore(rtl::TStream* AStream) {
        FEnd = FData.get();
        FText.clear();
        FStream = AStream;
    }

private:
    static constexpr size_t kSize = 32768;

    // Copies N bytes. Most pieces are a few bytes to a few dozen: up to 32 they are copied by
    // two overlapping moves of the largest size that fits, without a call.
    __attribute__((always_inline)) static void Copy(char* To, const char* From, size_t N) {
        auto two = [To, From, N](auto chunk) {
            decltype(chunk) a, b;
            std::memcpy(&a, From, sizeof a);
            std::memcpy(&b, From + N - sizeof b, sizeof b);
            std::memcpy(To, &a, sizeof a);
            std::memcpy(To + N - sizeof b, &b, sizeof b);
        };
        struct T16 {
            uint64_t Lo, Hi;
        };
        if (N > 32) std::memcpy(To, From, N);
        else if (N >= 16) two(T16{});
        else if (N >= 8) two(uint64_t{});
        else if (N >= 4) two(uint32_t{});
        else if (N != 0) {
            To[0] = From[0];
            To[N - 1] = From[N - 1];
            To[N / 2] = From[N / 2];
        }
    }

    __attribute__((noinline)) void WriteLong(std::string_view S) {
        Flush();
        if (!FData) Allocate(kSize);
        if (S.size() > kSize) {
            FStream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
            return;
        }
        std::memcpy(FEnd, S.data(), S.size());
        FEnd += S.size();
    }
    void ReserveLong(size_t N) {
        Flush();
        if (N > static_cast<size_t>(FLimit - FEnd)) Allocate(std::max(N, kSize));
    }
    // An empty buffer of Size bytes (the buffer is empty when this is called).
    void Allocate(size_t Size) {
        FData = std::make_unique_for_overwrite<char[]>(Size);
        FEnd = FData.get();
        FLimit = FEnd + Size;
    }

    rtl::TStream* FStream;
    std::unique_ptr<char[]> FData;
    char* FEnd = nullptr;
    char* FLimit = nullptr;
    std::string FText;
};
