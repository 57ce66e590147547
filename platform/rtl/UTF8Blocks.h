// UTF-8 encoding for writers of large texts: appended to a string, or handed on in blocks
// without a string of the whole text. Same bytes as UTF8Encode (rtl/SysUtils.h): no byte-order
// mark, a lone surrogate as U+FFFD.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rtl {

// Writes the UTF-8 form of code point Cp (up to U+10FFFF; the caller has made a lone surrogate
// U+FFFD) at P, one to four bytes, and returns the end.
inline char* UTF8PutCodePoint(char* P, uint32_t Cp) {
    if (Cp < 0x80) {
        *P++ = static_cast<char>(Cp);
    } else if (Cp < 0x800) {
        *P++ = static_cast<char>(0xC0 | (Cp >> 6));
        *P++ = static_cast<char>(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
        *P++ = static_cast<char>(0xE0 | (Cp >> 12));
        *P++ = static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        *P++ = static_cast<char>(0x80 | (Cp & 0x3F));
    } else {
        *P++ = static_cast<char>(0xF0 | (Cp >> 18));
        *P++ = static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
        *P++ = static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        *P++ = static_cast<char>(0x80 | (Cp & 0x3F));
    }
    return P;
}

// The encoding of S appended to Out.
void UTF8EncodeAppend(std::string& Out, std::u16string_view S);
// The encoding of S handed to Sink in blocks of at most 4096 bytes, each ending with a whole
// character. A surrogate pair split between two calls is two lone surrogates: callers keep
// pairs in one piece.
void UTF8EncodeBlocks(std::u16string_view S, const std::function<void(const char*, size_t)>& Sink);

}  // namespace rtl
