// Shared helpers of the RTF reader tests: read a few bytes of RTF and return the error code and
// the trace of the reader's events.
#pragma once

#include <functional>
#include <string>

#include "import_word/fmxRVRTF.h"
#include "rtl/Classes.h"
#include "support/RVTestReaderTrace.h"

inline const char* RTFErrorName(TRVRTFErrorCode Code) {
    static const char* Names[] = {"OK", "StackUnderflow", "StackOverflow", "UnmatchedBrace", "InvalidHex",
                                  "BadTable", "Assertion", "EndOfFile", "FileOpenError", "Exception",
                                  "InvalidPicture", "Aborted"};
    return Names[Code];
}

using TRTFSetup = std::function<void(TRVRTFReader& Reader, TRVTestReaderTrace& Trace)>;

// Reads Rtf with a recording sink on every event except the noisy OnTranslateKeyword and
// OnUpdateMarker, without record snapshots; Setup may change the reader and the sink first.
// The result: the error code's name on the first line, then the trace.
inline std::string ReadRTF(const std::string& Rtf, const TRTFSetup& Setup = {}) {
    TRVRTFReader Reader;
    TRVTestReaderTrace Trace;
    Trace.WithSnapshot = false;
    Trace.AttachRTF(&Reader);
    Reader.OnTranslateKeyword = nullptr;
    Reader.OnUpdateMarker = nullptr;
    if (Setup) Setup(Reader, Trace);
    rtl::TBytesStream Stream(Rtf);
    bool Ok = Reader.ReadFromStream(&Stream);
    std::string Result = std::string(RTFErrorName(Reader.ErrorCode())) + "\n" + Trace.Text();
    if (Ok != (Reader.ErrorCode() == rtf_ec_OK)) Result += "result disagrees with ErrorCode\n";
    return Result;
}

// Only the error code of a read with every event assigned.
inline TRVRTFErrorCode ReadRTFCode(const std::string& Rtf, const TRTFSetup& Setup = {}) {
    TRVRTFReader Reader;
    TRVTestReaderTrace Trace;
    Trace.AttachRTF(&Reader);
    if (Setup) Setup(Reader, Trace);
    rtl::TBytesStream Stream(Rtf);
    Reader.ReadFromStream(&Stream);
    return Reader.ErrorCode();
}
