// UTF-8 encoding for writers of large texts: appended to a string, or handed on in blocks
// without a string of the whole text. Same bytes as UTF8Encode (rtl/SysUtils.h): no byte-order
// mark, a lone surrogate as U+FFFD.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rtl {

// The encoding of S appended to Out.
void UTF8EncodeAppend(std::string& Out, std::u16string_view S);
// The encoding of S handed to Sink in blocks of at most 4096 bytes, each ending with a whole
// character. A surrogate pair split between two calls is two lone surrogates: callers keep
// pairs in one piece.
void UTF8EncodeBlocks(std::u16string_view S, const std::function<void(const char*, size_t)>& Sink);

}  // namespace rtl
