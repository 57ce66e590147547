// RTF saving (the document writer is built on these tables).
#include "export/fmxRVRTFSave.h"

TRVAnsiString RVEscapeRTFString(const TRVAnsiString& S, bool Raw, bool AllowNBSP, bool HexSpecials, bool EscapeQuotes) {
    static const char Hex[] = "0123456789abcdef";
    TRVAnsiString r;
    r.reserve(S.size());
    for (unsigned char c : S) {
        bool special = c == '\\' || c == '{' || c == '}';
        if (special && HexSpecials) {
            r += "\\'";
            r += Hex[c >> 4];
            r += Hex[c & 15];
            continue;
        }
        if (special && !Raw) r += '\\';
        if (c == '"' && EscapeQuotes && !Raw) r += "\\\\";
        if (c >= 0x20 && c <= 0x7F)
            r += static_cast<char>(c);
        else if (c == 0xA0 && AllowNBSP)
            r += "\\~";
        else {
            r += "\\'";
            r += Hex[c >> 4];
            r += Hex[c & 15];
        }
    }
    return r;
}
