// Code-page conversions over the C library's iconv: the Windows code-page numbers that documents
// carry, 8-bit text to UTF-16 and back, the system ANSI code page (a setting: Linux has none)
// and the default ANSI code page of a Windows locale identifier.
//
// Known code pages (as far as the system's iconv has them; platform/os/README.md lists them):
// the Windows ANSI pages 874, 1250-1258 and 932, 936, 949, 950, 1361; the OEM pages 437, 737,
// 775, 850, 852, 855, 857, 858, 860-866, 869; the Macintosh pages 10000, 10007, 10017, 10029;
// ISO-8859-1 ... 16 (28591-28606, no 28602), KOI8-R/U (20866, 21866), US-ASCII (20127),
// EUC-JP/CN/KR (20932, 51936, 51949), GB18030 (54936), ISO-2022-JP/KR (50220-50222, 50225), and
// the Unicode pages UTF-7 (65000), UTF-8 (65001), UTF-16 LE/BE (1200, 1201), UTF-32 LE/BE
// (12000, 12001). The pseudo pages: 0 and 3 are the system ANSI code page, 1 the OEM page
// (437), 2 the Macintosh page (10000). Every other number is unknown: the conversions report
// failure for it, so that the caller can fall back to another page.
//
// Single-byte pages convert through 256-entry tables made from iconv at first use; the others
// through iconv converters that each thread keeps open. Every function may be called from any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Types.h"

namespace os {

inline constexpr Cardinal CP_ACP = 0;
inline constexpr Cardinal CP_OEMCP = 1;
inline constexpr Cardinal CP_MACCP = 2;
inline constexpr Cardinal CP_THREAD_ACP = 3;
inline constexpr Cardinal CP_UTF16LE = 1200;
inline constexpr Cardinal CP_UTF16BE = 1201;
inline constexpr Cardinal CP_UTF8 = 65001;

// The code page that code page 0 stands for; 1252 until it is set.
void SetSystemAnsiCodePage(Cardinal CodePage);
Cardinal GetSystemAnsiCodePage();

// True when conversions with this code page (after resolving the pseudo pages) can be made.
bool IsCodePageSupported(Cardinal CodePage);

// Decodes 8-bit text of the code page into UTF-16, composing characters where the code page
// stores a letter and its accent separately. Never fails on the bytes: in the 125x pages an
// undefined byte 0x80..0x9F becomes the control character of the same value (as Windows
// decodes it); any other undefined byte or broken sequence becomes U+FFFD (in UTF-16 and
// UTF-32 text one U+FFFD for each undefined code unit).
// False (and Out empty) only when the code page is unknown.
bool MultiByteToWide(Cardinal CodePage, std::string_view Bytes, String& Out);

// Encodes UTF-16 text in the code page. A character the code page cannot hold, and a lone
// surrogate, becomes "?" (U+FFFD in the Unicode pages), and UsedDefaultChar (when
// given) is set. In the 125x pages a control character U+0080..U+009F whose byte is undefined
// there becomes that byte, so that every byte decodes and encodes back to itself.
// False (and Out empty) only when the code page is unknown.
bool WideToMultiByte(Cardinal CodePage, std::u16string_view Text, std::string& Out,
                     bool* UsedDefaultChar = nullptr);

// True when Byte starts a two-byte character in the code page (the East Asian pages 932, 936,
// 949, 950 and 1361); false for every single-byte page.
bool IsDBCSLeadByte(Cardinal CodePage, unsigned char Byte);

// The default ANSI code page of a Windows locale identifier (LCID) as the system's locale
// information gives it; 0 for the locales that have only Unicode. The user and system default
// locales (0x0400, 0x0800, 0) answer the system ANSI code page. False for an unknown locale.
bool GetLocaleAnsiCodePage(Cardinal Locale, Cardinal& CodePage);

}  // namespace os
