// The formatted document: a document laid out in lines and painted, the base of the viewer's
// document data. Only what the units below the layout call exists yet: the style sheet's
// page-break mark asks for the width of the document area. The formatter fills in the rest.
#pragma once

#include "document/fmxCRVData.h"

class TCustomRVFormattedData : public TCustomRVData {
public:
    String ClassName() const override { return u"TCustomRVFormattedData"; }
    // The width of the document area in pixels; the viewer's document data answers it.
    virtual TRVCoord GetWidth() = 0;
};
