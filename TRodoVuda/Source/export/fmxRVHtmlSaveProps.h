// Settings of HTML saving shared by the writers and the style fragments.
#pragma once

#include <cstdint>

// The output encoding of an HTML save: UTF-8, or 8-bit text with character references.
enum TRVHTMLEncoding : uint8_t { rvhtmleUTF8, rvhtmleANSI };
