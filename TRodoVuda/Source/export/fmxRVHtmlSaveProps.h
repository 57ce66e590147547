// Settings of HTML saving shared by the writers and the style fragments.
#pragma once

#include <cstdint>

// The output encoding of an HTML save: UTF-8, or 8-bit text with character references.
enum TRVHTMLEncoding : uint8_t { rvhtmleUTF8, rvhtmleANSI };
// The HTML flavour of a save: HTML 4.01 or XHTML 1.0.
enum TRVHTMLVersion : uint8_t { rvhtmlvHTML, rvhtmlvXHTML };
// An HTML save with CSS, or simplified HTML without it.
enum TRVHTMLSavingType : uint8_t { rvhtmlstNormal, rvhtmlstSimplified };
