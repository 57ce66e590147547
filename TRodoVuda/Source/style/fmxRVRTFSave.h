// RTF saving: the tables of one RTF save (fonts, colours, the style-sheet map), the routines that
// turn 8-bit and Unicode text into RTF text, the bookmark-name rule shared with DOCX, and the
// character properties of a list-marker font. The document writer (export/fmxRVRTFWrite.cpp)
// and the items' SaveRTF use them, so every form is produced in one place.
#pragma once

#include <string_view>

#include <map>
#include <memory>
#include <set>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// An 8-bit string made safe as RTF text. Unless Raw or HexSpecials, "\\", "{" and "}" get a
// backslash in front; with EscapeQuotes (and not Raw) a double quote gets two. Bytes 0x20..0x7F stay (with
// HexSpecials the three specials become \'5c, \'7b, \'7d); 0xA0 is "\~" with AllowNBSP; every
// other byte is \'hh (lower-case digits), also with Raw.
TRVAnsiString RVEscapeRTFString(const TRVAnsiString& S, bool Raw = false, bool AllowNBSP = false,
    bool HexSpecials = false, bool EscapeQuotes = false);

// How RVWriteRTFUnicodeText writes text (see there).
struct TRVRTFUnicodeTextOptions {
    bool DuplicateUnicode = false;
    bool ForceFallback = false;
    bool SpecialWords = false;
    bool Raw = false;
    bool FieldBackslashes = false;
    bool HexSpecials = false;
    bool EscapeQuotes = false;
};

// Text as RTF, unit by unit (a surrogate pair gives two "\uN"): 1..127 escaped as by
// RVEscapeRTFString (a backslash as four with FieldBackslashes); with SpecialWords (not Raw)
// the special characters as control words ("\~", "\-", "\emdash ", "\ldblquote "...); every
// other unit as "\uN " (N from 0 to 65535), followed, with DuplicateUnicode or ForceFallback,
// by its conversion to CodePage ("?" for none), "\ucN" announcing each change of the fallback's
// length. The "\uc" in force at the start (1 with DuplicateUnicode, else 0) is restored at the end.
void RVWriteRTFUnicodeText(rtl::TStream* Stream, const TRVUnicodeString& Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options);
// The bytes RVWriteRTFUnicodeText writes, appended to Out (writers that reuse one buffer).
void RVAppendRTFUnicodeText(TRVAnsiString& Out, std::u16string_view Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options);
// The same bytes written straight into the buffer of a writer.
class TRVBufferedOutput;
void RVWriteRTFUnicodeText(TRVBufferedOutput& Out, std::u16string_view Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options);
TRVAnsiString RVEncodeRTFTextEx(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode,
    bool ForceFallback, bool Raw, bool HexSpecials, bool SpecialWords);
// Names and short texts: special words and a fallback after every "\uN".
TRVAnsiString RVEncodeRTFText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode);
// As RVEncodeRTFText, for text inside a quoted field argument (quotes and backslashes escaped).
TRVAnsiString RVEncodeRTFFieldText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode);

// A valid RTF and DOCX bookmark name: "bmk" in front when the first character cannot start a
// name, every later character outside the name classes as "_", at most 43 characters.
TRVUnicodeString RVMakeBookmarkName(const TRVUnicodeString& Name);

// The bookmark names of one save (RTF or DOCX): every original name gets its made name
// (RVMakeBookmarkName) once and keeps it for the save, so a bookmark and the links to it agree.
// A made name that is already taken by a different original gets "_2", "_3"... (its start cut
// so that the whole stays within 43 characters): names that differ only in characters outside
// the name classes (two Chinese names, "a b" and "a_b") stay two bookmarks.
class TRVBookmarkNameMap {
public:
    // The made name of Name in this save; empty for an empty made name.
    TRVUnicodeString Get(const TRVUnicodeString& Name);
    void Clear();

private:
    std::map<TRVUnicodeString, TRVUnicodeString> FNames;
    std::set<TRVUnicodeString> FUsed;
};

class TCustomRVData;
// Gives the named checkpoints of D (and of the documents inside its items) their bookmark names
// in document order, before anything is written: a bookmark gets its plain name before a link to
// a missing bookmark could take it.
void RVRegisterBookmarkNames(TCustomRVData* D, TRVBookmarkNameMap& Names);

// The tables of the RTF save in progress, as the style fragments and the items reach them. The
// writer fills them in a pre-pass, before anything refers to them; while writing, only look-ups
// are made. A table implementation that keeps no fonts answers -1 to the font operations.
class TCustomRVRTFTables : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVRTFTables"; }
    virtual void ClearColors() = 0;
    virtual void ClearFonts() = 0;
    virtual void AddColor(TRVColor Color) = 0;
    virtual Integer AddFontFromStyle(const TCustomRVFontInfo* TextStyle) = 0;
    // A style template's font: its name when rvfiFontName is valid (else "Arial"), its charset
    // when rvfiCharset is valid (else 1); added only when one of them is valid or Root.
    virtual Integer AddFontFromStyleEx(const TCustomRVFontInfo* TextStyle, const TRVFontInfoProperties& ValidProperties,
        bool Root) {
        (void)TextStyle; (void)ValidProperties; (void)Root;
        return -1;
    }
    virtual Integer AddFont(const fmx::TFont* Font) { (void)Font; return -1; }
    virtual Integer AddMarkerFont(const TRVMarkerFont* Font) { (void)Font; return -1; }
    virtual Integer GetMarkerFontIndex(const TRVMarkerFont* Font) { (void)Font; return -1; }
    // The index of Color in the document's colour table.
    virtual Integer GetColorIndex(TRVColor Color) = 0;
    virtual Integer GetFontStyleIndex(const TCustomRVFontInfo* TextStyle) { (void)TextStyle; return -1; }
    virtual Integer GetFontIndex(const fmx::TFont* Font) { (void)Font; return -1; }
    virtual void ClearStyleSheetMap() {}
    virtual void AddStyleSheetMap(Integer StyleTemplateNo) { (void)StyleTemplateNo; }
    virtual Integer GetStyleSheetIndex(Integer StyleTemplateNo, bool CharStyle) {
        (void)StyleTemplateNo; (void)CharStyle;
        return -1;
    }
};

// One font of the RTF font table.
class TRVRTFFontTableItem : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVRTFFontTableItem"; }
    TRVUnicodeString FontName;
    TRVFontCharset Charset = 1;
};

// The fonts in the order of first use; the position is the RTF font number. Names are compared
// without regard to case, charsets exactly.
class TRVRTFFontTable : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFFontTable"; }
    TRVRTFFontTableItem* Items(Integer Index) const { return static_cast<TRVRTFFontTableItem*>(Get(Index)); }
    Integer Find(const TRVUnicodeString& FontName, TRVFontCharset Charset) const;
    Integer AddUnique(const TRVUnicodeString& FontName, TRVFontCharset Charset);
};

class TRVRTFTables : public TCustomRVRTFTables {
public:
    TRVRTFTables();
    ~TRVRTFTables() override;
    String ClassName() const override { return u"TRVRTFTables"; }
    void ClearColors() override;
    void ClearFonts() override;
    void AddColor(TRVColor Color) override;
    Integer AddFontFromStyle(const TCustomRVFontInfo* TextStyle) override;
    Integer AddFontFromStyleEx(const TCustomRVFontInfo* TextStyle, const TRVFontInfoProperties& ValidProperties,
        bool Root) override;
    Integer AddFont(const fmx::TFont* Font) override;
    Integer AddMarkerFont(const TRVMarkerFont* Font) override;
    Integer GetMarkerFontIndex(const TRVMarkerFont* Font) override;
    Integer GetColorIndex(TRVColor Color) override;
    Integer GetFontStyleIndex(const TCustomRVFontInfo* TextStyle) override;
    Integer GetFontIndex(const fmx::TFont* Font) override;
    void ClearStyleSheetMap() override;
    void AddStyleSheetMap(Integer StyleTemplateNo) override;
    // The first position of StyleTemplateNo; with CharStyle, the next one when it holds the same
    // template (the linked character style of a paragraph-and-text template); -1 when absent.
    Integer GetStyleSheetIndex(Integer StyleTemplateNo, bool CharStyle) override;

    std::unique_ptr<TRVRTFFontTable> FontTable;
    std::unique_ptr<TRVColorList> ColorList;
    std::unique_ptr<TRVIntegerList> StyleSheetMap;

private:
    // Colour to position, kept in step with ColorList, so that look-ups are constant time.
    std::unique_ptr<struct TRVRTFColorIndex> FColorIndex;
};

// The character properties of a list marker: "\fN" (when the font is in the table), bold,
// italic, underline, strike-out, "\fsN" (half points), "\langN" (a charset of its own) and
// "\cfN" (unless opaque black).
void RVWriteRTFMarkerFont(rtl::TStream* Stream, const TRVMarkerFont* Font, TCustomRVRTFTables* RTFTables,
    const TRVStyle* RVStyle);
