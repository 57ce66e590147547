// Types of the viewer control's loading and saving: the set of formats a detecting load may
// choose from and the three-way choice of Unicode text (the HTML saving options and parts are
// in foundation/fmxRVFormatTypes.h).
#pragma once

#include "foundation/fmxRVFormatTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

using TRVLoadFormats = rtl::TSet<TRVLoadFormat, 8>;
enum TRVYesNoAuto : Byte { rvynaNo, rvynaYes, rvynaAuto };

