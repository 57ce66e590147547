// Helpers of the style-sheet tests: unit start-up, collections to and from component-stream
// bytes, hexadecimal dumps and INI text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rtl/IniFiles.h"
#include "style/fmxRVStyle.h"

namespace styletest {

// Registers the charset names and the style classes once for the whole program.
inline void Init() {
    static const bool done = (fmxRVStyleInitialization(), true);
    (void)done;
}

// The collection as a collection value (what RVF stores for a style collection).
inline std::string CollectionBytes(rtl::TCollection* C) {
    Init();
    rtl::TBytesStream s;
    TRVWriter w(&s, 4096);
    w.WriteCollection(C);
    return s.Bytes();
}

// Reads a collection value written by CollectionBytes into C; the whole input must be used.
inline void ReadCollectionBytes(const std::string& Bytes, rtl::TCollection* C) {
    Init();
    rtl::TBytesStream s(Bytes);
    rtl::TReader r(&s, 4096);
    r.CheckValue(rtl::vaCollection);
    r.ReadCollection(C);
    EXPECT_EQ(r.Remaining(), 0);
}

// Upper-case hexadecimal pairs separated by blanks, names left readable: printable runs of 3+
// characters are shown in double quotes.
inline std::string Dump(const std::string& Bytes) {
    std::string r;
    std::size_t i = 0;
    auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"'; };
    while (i < Bytes.size()) {
        std::size_t j = i;
        while (j < Bytes.size() && printable(static_cast<unsigned char>(Bytes[j]))) ++j;
        if (!r.empty()) r += ' ';
        if (j - i >= 3) {
            r += '"' + Bytes.substr(i, j - i) + '"';
            i = j;
        } else {
            static const char* hex = "0123456789ABCDEF";
            unsigned char c = static_cast<unsigned char>(Bytes[i]);
            r += hex[c >> 4];
            r += hex[c & 15];
            ++i;
        }
    }
    return r;
}

// The content of an INI object as text lines.
inline std::string IniText(rtl::TMemIniFile& Ini) {
    std::vector<String> lines;
    Ini.GetStrings(lines);
    std::string r;
    for (const String& l : lines) r += rtl::ToUTF8(l) + "\n";
    return r;
}

}  // namespace styletest
