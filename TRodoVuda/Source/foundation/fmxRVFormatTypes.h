// Enumerations and sets of the readers' and writers' settings that the lower folders name: the
// style sheet writes its own HTML and CSS fragments, the document root keeps the RTF options and
// the HTML save settings, the viewer control publishes them, and text boxes share the vertical
// text placement with the readers' box description. The writers and readers that act on them
// live in export/, import_word/ and import_html/.
#pragma once

#include <cstdint>

#include "foundation/fmxRVTypes.h"
#include "rtl/Types.h"

// ---------------------------------------------------------------- HTML

// The output encoding of an HTML save: UTF-8, or 8-bit text with character references.
enum TRVHTMLEncoding : uint8_t { rvhtmleUTF8, rvhtmleANSI };
// The HTML flavour of a save: HTML 4.01 or XHTML 1.0.
enum TRVHTMLVersion : uint8_t { rvhtmlvHTML, rvhtmlvXHTML };
// An HTML save with CSS, or simplified HTML without it.
enum TRVHTMLSavingType : uint8_t { rvhtmlstNormal, rvhtmlstSimplified };

enum TRVHTMLSaveImageOption : uint8_t {
    rvhtmlsioInlineImages, rvhtmlsioUseItemImageFileNames, rvhtmlsioImageSizes, rvhtmlsioImageSizeAttributes,
    rvhtmlsioOverrideImages, rvhtmlsioSuppressLinkUnderline
};
using TRVHTMLSaveImageOptions = rtl::TSet<TRVHTMLSaveImageOption, 8>;

// Where the CSS of a save goes: a style sheet in the head, or style attributes.
enum TRVCSSSavingType : uint8_t { rvcssstStyleSheet, rvcssstInline };
enum TRVHTMLCSSSaveOption : uint8_t { rvcsssoForceNonTextCSS, rvcsssoNoDefCSSStyle };
using TRVHTMLCSSSaveOptions = rtl::TSet<TRVHTMLCSSSaveOption, 8>;

// How list markers go to HTML: carried by the list elements, or written as text (spans).
enum TRVHTMLListMarkerSavingType : uint8_t { rvhtmlmstNormal, rvhtmlmstAsText };

// The part of the file a writer call produces: all, the head, the body, the closing part.
enum TRVHTMLSavingPart : uint8_t { rvhtmlspComplete, rvhtmlspFirst, rvhtmlspMiddle, rvhtmlspLast };

// The option set of the viewer's older HTML saves.
enum TRVSaveOption : uint8_t {
    rvsoOverrideImages, rvsoFirstOnly, rvsoMiddleOnly, rvsoLastOnly, rvsoDefault0Style, rvsoNoHypertextImageBorders,
    rvsoImageSizes, rvsoForceNonTextCSS, rvsoUseCheckpointsNames, rvsoMarkersAsText, rvsoInlineCSS, rvsoNoDefCSSStyle,
    rvsoUseItemImageFileNames, rvsoXHTML, rvsoUTF8, rvsoHeaderFooter, rvsoInlineImages
};
using TRVSaveOptions = rtl::TSet<TRVSaveOption, 32>;

// The part of an HTML file a save writes, from the options: none of the three part options gives
// the complete file; otherwise rvsoMiddleOnly, then rvsoFirstOnly, then the last part.
inline TRVHTMLSavingPart RVGetHTMLSavingPart(TRVSaveOptions Options) {
    if (!Options.Contains(rvsoFirstOnly) && !Options.Contains(rvsoMiddleOnly) && !Options.Contains(rvsoLastOnly))
        return rvhtmlspComplete;
    if (Options.Contains(rvsoMiddleOnly)) return rvhtmlspMiddle;
    if (Options.Contains(rvsoFirstOnly)) return rvhtmlspFirst;
    return rvhtmlspLast;
}

// ---------------------------------------------------------------- RTF

// Options of an RTF save.
enum TRVRTFOption : Byte {
    rvrtfSaveStyleSheet, rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng, rvrtfSaveBitmapDefault,
    rvrtfSavePicturesBinary, rvrtfPNGInsteadOfBitmap, rvrtfSaveDocParameters, rvrtfSaveHeaderFooter
};
using TRVRTFOptions = rtl::TSet<TRVRTFOption, 16>;

// What an RTF save is writing: the main text, a header or footer, or the text of a note,
// sidenote or text box (written by the item inside the main text's RTF, without a header).
enum TRVRTFDocType : Byte { rvrtfdtMain, rvrtfdtHeaderFooter, rvrtfdtNote, rvrtfdtSidenote, rvrtfdtTextBox };

// ---------------------------------------------------------------- DOCX

// The package parts that own relationships, in the package writer's order.
enum TRVDocXPart : Byte {
    rvdocxpMain, rvdocxpNumbering, rvdocxpFootnotes, rvdocxpEndnotes, rvdocxpHeader, rvdocxpFooter, rvdocxpHeader1,
    rvdocxpFooter1, rvdocxpHeaderEven, rvdocxpFooterEven
};

// ---------------------------------------------------------------- notes

// The kinds of notes (the order is the one the note items answer by GetNoteType).
enum TRVNoteType : Byte { rvntFootnote, rvntEndnote, rvntSidenote, rvntTextBox };
using TRVNoteTypes = rtl::TSet<TRVNoteType, 8>;

// ---------------------------------------------------------------- boxes

// Vertical placement of a box's text.
enum TRVTextLayout : Byte { tlTop, tlCenter, tlBottom };
