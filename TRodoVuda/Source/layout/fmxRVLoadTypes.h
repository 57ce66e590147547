// Types of the viewer control's loading and saving: the set of formats a detecting load may
// choose from, the three-way choice of Unicode text, and the HTML saving options and parts.
#pragma once

#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

using TRVLoadFormats = rtl::TSet<TRVLoadFormat, 8>;
enum TRVYesNoAuto : Byte { rvynaNo, rvynaYes, rvynaAuto };
enum TRVHTMLSavingPart : Byte { rvhtmlspComplete, rvhtmlspFirst, rvhtmlspMiddle, rvhtmlspLast };
enum TRVSaveOption : Byte {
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
