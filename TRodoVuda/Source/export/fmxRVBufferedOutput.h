// The output buffer of the RTF and HTML writers over their stream. A writer puts many small
// pieces (a run of text and its control words or tags); they go to the stream in blocks. Code
// that writes to the stream itself (items, styles, nested documents) gets it from Stream(),
// which writes the buffer first. What is left is written by Flush() at the end of the call, or
// by the destructor when the call ends by an exception (the partial output stays in the stream).
#pragma once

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

    void Write(std::string_view S) {
        FBuffer.append(S);
        Check();
    }
    // S and a line end (CR LF).
    void WriteLine(std::string_view S) {
        FBuffer.append(S);
        FBuffer.append("\r\n", 2);
        Check();
    }
    // The buffer itself, for encoders that append to a string; Check() after them.
    std::string& Buffer() { return FBuffer; }
    void Check() {
        if (FBuffer.size() >= kFlushAt) Flush();
    }
    void Flush() {
        if (!FBuffer.empty()) FStream->WriteBuffer(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
        FBuffer.clear();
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
        FBuffer.clear();
        FStream = AStream;
    }

private:
    static constexpr size_t kFlushAt = 32768;
    rtl::TStream* FStream;
    std::string FBuffer;
};
