// Sidenotes and text boxes: notes whose text is shown in a floating box described by box
// properties and a box position (fmxRVBoxProps). This unit also holds the box's output forms that
// both classes share: the RTF shape and the DOCX text box (DrawingML with a VML fallback).
#pragma once

#include <functional>

#include "document/fmxRVBoxProps.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// ---------------------------------------------------------------- box output

// The RTF shape of a box up to its text: "{\shp{\*\shpinst", the rectangle, the header/footer
// flag, the anchors, wrapping and "behind the text", then the shape type (202) and the shape
// properties (inner margins, size, position, fill, line, text anchor).
TRVAnsiString RVGetRTFBoxShapeHead(const TRVBoxProperties* Props, const TRVBoxPosition* Pos, const TRVStyle* RVStyle,
    bool InHeaderFooter);

// The DOCX text box of a box, drawing index DrawingIndex: an mc:AlternateContent block holding
// the DrawingML text box (choice "wps") and the VML text box (fallback). WriteContent writes the
// box's document as body content; it is called once for each of the two forms.
void RVWriteOOXMLBoxTextBox(rtl::TStream* Stream, const TRVBoxProperties* Props, const TRVBoxPosition* Pos,
    const TRVStyle* RVStyle, Integer DrawingIndex, const std::function<void(rtl::TStream*)>& WriteContent);
