// Types of the RVF reader: the warning bits a read collects, how the styles of a stream are
// brought into the document (ignored, mapped, merged), how its style templates are treated, the
// style mappings shared by every reader working under one root document. The reader itself is TCustomRVData's
// (document/fmxCRVDataRVFLoad.cpp); the style records are read in fmxRVFStyleRecords.cpp.
#pragma once

#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// Problems of a read that lose detail but do not make the stream unreadable.
enum TRVFWarning : Byte {
    rvfwUnknownPicFmt, rvfwUnknownCtrls, rvfwConvUnknownStyles, rvfwConvLargeImageIdx, rvfwConvToUnicode,
    rvfwConvFromUnicode, rvfwInvalidPicture, rvfwUnknownStyleProperties, rvfwUnknownCtrlProperties, rvfwConvUnits
};
using TRVFWarnings = rtl::TSet<TRVFWarning, 16>;

// What the reader does with the style collections of a stream it inserts.
enum TRVFReaderStyleMode : Byte { rvf_sIgnore, rvf_sInsertMap, rvf_sInsertMerge };

// How the style templates of an inserted stream are treated.
enum TRVStyleTemplateInsertMode : Byte {
    rvstimUseTargetFormatting, rvstimUseSourceFormatting, rvstimIgnoreSourceStyleTemplates
};

// What every reader of one root document shares for the whole load: the index mappings made
// when the stream's styles were merged in insert mode (null until then), and the stream's units
// and resolution.
struct TRVFGlobalReadData {
    std::unique_ptr<TRVIntegerList> TextStylesMapping;
    std::unique_ptr<TRVIntegerList> ParaStylesMapping;
    std::unique_ptr<TRVIntegerList> ListStylesMapping;
    TRVStyleUnits Units = rvstuPixels;
    Integer PixelsPerInch = 0;
};

namespace rvmsg {
inline constexpr std::string_view InvalidRVFFormat = "Invalid RVF format";
inline constexpr std::string_view RVFSubDocError = "Error in reading RVF subdocument";
}  // namespace rvmsg
