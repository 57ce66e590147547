// What the writer and the reader of the native format (RVF) share: the record kinds and the
// subtypes of document-level records, the version numbers written, the save scopes, and the
// layout record (TRVLayoutInfo) with its block form. docs/RVF.md describes the format.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// ---------------------------------------------------------------- record kinds (StyleNo field)
// 0 or more: a text record of that text style; other negative numbers: an item of that kind.

inline constexpr Integer rvfrVersion = -8;        // "-8 1 3 2"
inline constexpr Integer rvfrDocument = -9;       // document-level record, subtype after the tag
inline constexpr Integer rvfrBackground = -13;    // document colour and background
inline constexpr Integer rvfrOldBackground = -7;  // legacy background (read only)
inline constexpr Integer rvfrCheckpoint = -2;     // checkpoint of the next item (or the end)

// Subtypes of the document-level record (-9).
enum TRVFDocRecordSubtype : Integer {
    rvfdrTextStyles = 1,
    rvfdrParaStyles = 2,
    rvfdrLayout = 3,
    rvfdrListStyles = 4,
    rvfdrDocProperties = 5,
    rvfdrPrevMarkers = 6,
    rvfdrDocParameters = 7,
    rvfdrExtraDocument = 8,
    rvfdrUnits = 9,
    rvfdrStyleTemplates = 10,
    rvfdrStyleTemplateNames = 11,
    rvfdrDocObjects = 12,
    rvfdrPixelsPerInch = 13
};

// The version record written: version 1, sub-version 3, string-encoding level 2 (string fields
// are UTF-8, and items read their lines as complete UTF-8).
inline constexpr Integer RVFVersion = 1;
inline constexpr Integer RVFSubVersion = 3;
inline constexpr Integer RVFStringEncodingLevel = 2;

// Read types of the header's fifth field.
inline constexpr Integer rvfrtLines = 0;    // ordinary lines (binary variant: raw UTF-16 text lines)
inline constexpr Integer rvfrtNoBody = 1;   // the item's payload is not stored
inline constexpr Integer rvfrtBinary = 2;   // the payload line is a length-prefixed block
inline constexpr Integer rvfrtUnicodeHex = 3;  // text lines are UTF-16LE in hexadecimal

// The colour field's value for "no colour" (the transparent colour 0).
inline constexpr Integer RVFNoColor = 0x1FFFFFFF;

// ---------------------------------------------------------------- save scopes

// What one save covers.
enum TRVFSaveScope : Byte {
    rvfss_Full,        // the whole document
    rvfss_Selection,   // the selection
    rvfss_Page,        // one printed page
    rvfss_FromPage,    // from a printed page to the end
    rvfss_FullInPage,  // the whole document while a page is being saved
    rvfss_ItemRange    // whole items FromItemNo..ToItemNo
};

// ---------------------------------------------------------------- layout record

// The margins and text widths of a control, in pixels (0 for a width: no limit). The viewer
// keeps its own in one of these, and the layout record carries a copy.
struct TRVViewerLayout {
    Integer LeftMargin = 0;
    Integer RightMargin = 0;
    Integer TopMargin = 0;
    Integer BottomMargin = 0;
    Integer MinTextWidth = 0;
    Integer MaxTextWidth = 0;
};

// The layout stored with a document: margins and text widths of the control, its direction, and
// for a saved page whether the range starts or ends inside a paragraph. Produced by the viewer
// or the printing code, consumed when a document is loaded into a control.
class TRVLayoutInfo : public rtl::TObject, public TRVViewerLayout {
public:
    String ClassName() const override { return u"TRVLayoutInfo"; }

    bool Loaded = false;  // set when a layout record was read
    TRVBiDiMode BiDiMode = rvbdUnspecified;
    Integer LastParaAborted = 0;   // the saved range ends inside a paragraph
    Integer FirstParaAborted = 0;  // the saved range starts inside a paragraph
    Integer FirstMarkerListNo = -1;
    Integer FirstMarkerLevel = 0;

    // Size of the bytes after the kind and Size fields: 25 for a full layout, 0 for page
    // information only, plus 16 when either aborted flag is set.
    Integer BlockSize(bool OnlyPageInfo) const;
    // The block, little-endian 32-bit integers: kind (0 full, 1 page information only), Size,
    // (full only) the four margins, MinTextWidth, MaxTextWidth, the BiDiMode byte, then (when a
    // flag is set) FirstParaAborted, LastParaAborted, FirstMarkerListNo, FirstMarkerLevel.
    // With IncludeSize a count of the bytes that follow (Size + 8) comes first.
    void SaveToStream(rtl::TStream* Stream, bool IncludeSize, bool OnlyPageInfo) const;
    // The block without the count, as one line of hexadecimal ended by CR LF.
    void SaveTextToStream(rtl::TStream* Stream, bool OnlyPageInfo) const;
    // Reading (fmxCRVDataRVFLoad.cpp): with IncludeSize a leading count is skipped; then the
    // kind and Size; a full layout (kind 0) with Size below 25 raises ERodoVudaError "Invalid RVF
    // format"; the four paragraph fields are read when at least 16 bytes remain; the rest of Size
    // is skipped. A block shorter than its fields raises rtl::EReadError. Loaded becomes true.
    void LoadFromStream(rtl::TStream* Stream, bool IncludeSize);
    // The block from hexadecimal (malformed: ERodoVudaError "Invalid RVF format") or raw bytes.
    void LoadText(const TRVRawByteString& s);
    void LoadBinary(const TRVRawByteString& s);
};
