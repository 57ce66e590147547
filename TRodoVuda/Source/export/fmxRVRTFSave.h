// RTF saving: the tables of one RTF save as the style sheet and the items reach them.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

class TCustomRVFontInfo;

// What an RTF save is writing: the main text, a header or footer, or the text of a note,
// sidenote or text box (written by the item inside the main text's RTF, without a header).
enum TRVRTFDocType : Byte { rvrtfdtMain, rvrtfdtHeaderFooter, rvrtfdtNote, rvrtfdtSidenote, rvrtfdtTextBox };

// An 8-bit string made safe as RTF text. Unless Raw or HexSpecials, "\\", "{" and "}" get a
// backslash in front; with EscapeQuotes (and not Raw) a double quote gets two. Bytes 0x20..0x7F stay (with
// HexSpecials the three specials become \'5c, \'7b, \'7d); 0xA0 is "\~" with AllowNBSP; every
// other byte is \'hh (lower-case digits), also with Raw.
TRVAnsiString RVEscapeRTFString(const TRVAnsiString& S, bool Raw = false, bool AllowNBSP = false,
    bool HexSpecials = false, bool EscapeQuotes = false);

// The fonts and colours of the RTF save in progress. The writer fills the tables in a pre-pass,
// before anything refers to them; style fragments and items then ask for indexes.
class TCustomRVRTFTables : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVRTFTables"; }
    virtual void ClearColors() = 0;
    virtual void ClearFonts() = 0;
    virtual void AddColor(TRVColor Color) = 0;
    virtual Integer AddFontFromStyle(const TCustomRVFontInfo* TextStyle) = 0;
    // The index of Color in the document's colour table.
    virtual Integer GetColorIndex(TRVColor Color) = 0;
};
