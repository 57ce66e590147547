// RTF saving: the tables of one RTF save as the style sheet and the items reach them.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

class TCustomRVFontInfo;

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
