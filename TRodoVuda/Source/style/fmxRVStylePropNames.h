// The file-format names of the text- and paragraph-style properties (private to the style
// sheet's .cpp files): component streams and INI files write sets of properties by these names,
// the modified properties of a style as well as the valid properties of a style template.
#pragma once

#include <vector>

#include "style/fmxRVStyle.h"

// "rvfiFontName", "rvfiSize", ... in the order of TRVFontInfoProperty (fmxRVStyleFont.cpp).
const std::vector<String>& RVFontInfoPropertyNames();
// "rvpiFirstIndent", "rvpiLeftIndent", ... in the order of TRVParaInfoProperty (fmxRVStylePara.cpp).
const std::vector<String>& RVParaInfoPropertyNames();
