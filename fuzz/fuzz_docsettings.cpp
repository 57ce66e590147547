// Fuzz target: the name=value line readers of document parameters and background properties
// over arbitrary lines (the input split at LF). A bad value may raise rtl::Exception (a clean
// failure of the read); afterwards both objects must still write lines they read back to the
// same lines (parameters: read back at all), and placing the background must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/fmxRVBack.h"
#include "document/fmxRVDocParams.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {
std::string Lines(const TRVDocParameters& p) {
    rtl::TBytesStream s;
    p.SaveToRVF(&s);
    return s.Bytes();
}
std::string Lines(const TRVBackgroundProperties& b) {
    rtl::TBytesStream s;
    b.SaveToRVF(&s);
    return s.Bytes();
}
template <class F>
void EachLine(const std::string& s, F f) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t e = s.find('\n', pos);
        if (e == std::string::npos) e = s.size();
        std::string l = s.substr(pos, e - pos);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        f(l);
        pos = e + 1;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string in(reinterpret_cast<const char*>(Data), Size);
    TRVDocParameters p;
    TRVBackgroundProperties b(false, nullptr);
    EachLine(in, [&](const std::string& l) {
        try { p.ReadProperyFromString(l, true, 0); } catch (const rtl::Exception&) {}
        try { b.ReadProperyFromString(l); } catch (const rtl::Exception&) {}
    });
    // What was accepted writes lines that read back to the same lines.
    std::string pl = Lines(p), bl = Lines(b);
    TRVDocParameters p2;
    TRVBackgroundProperties b2(false, nullptr);
    EachLine(pl, [&](const std::string& l) { p2.ReadProperyFromString(l, true, 0); });
    EachLine(bl, [&](const std::string& l) { b2.ReadProperyFromString(l); });
    if (Lines(b2) != bl || !b2.IsEqual(b)) abort();
    // Lengths are written with 15 significant digits, so parameters are only checked to read back.
    rtl::TBytesStream rtf, sect, set, core;
    p.SaveToRTF(&rtf, false);
    p.SaveOOXMLSectionProperties(&sect);
    p.SaveOOXMLDocumentSettings(&set);
    p.SaveOOXMLCoreProperties(&core);
    TRVCoord w, h, x, y;
    b.GetImageSize(500, 300, nullptr, 96, 1, 1, w, h);
    b.GetImagePosition(500, 300, 100, 50, nullptr, 96, x, y);
    b.GetItemBackgroundStyle();
    b.GetBackgroundStyle();
    return 0;
}
