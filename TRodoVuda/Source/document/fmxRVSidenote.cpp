/*
 * Saves floating boxes anchored in the text to RTF and DOCX, and defines the two document items
 * that carry them. Small functions translate size, anchor, border and fill settings into the
 * numbers and words of each format, and two larger ones assemble them into a complete shape around
 * the box's text. A sidenote item first writes its number as a sequence field inside a bookmark,
 * then the shape, then its inner document as the shape's text. The text box item inherits that
 * path and adds its own zero-width mark on screen. In DOCX the calls before, for and after the run
 * must come in that order, because they share bookmark and drawing numbers through the saving
 * data.
 */
#include "document/fmxRVSidenote.h"

#include <cstring>
#include <string>

#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxDLines.h"
#include "rtl/StartupCode.h"

namespace {

// round(V / 100), halves to even: thousandths of a percent as whole percent (the forms that
// have no finer unit).
TRVAnsiString Pct(Integer V) { return RVIntToStrA(RVRoundToInteger(static_cast<long double>(V) / 100)); }
TRVAnsiString Quoted(const TRVAnsiString& S) { return "\"" + S + "\""; }
TRVAnsiString QNum(Int64 V) { return Quoted(RVIntToStrA(V)); }

bool IsBehindText(const TRVBoxPosition* Pos) { return Pos->PositionInText() == rvpitBelowText; }

// The border is drawn: it has a style, a width and a colour.
bool HasLine(const TRVBoxProperties* P) {
    // Any one of the three being empty suppresses the line; a colour of 0 counts as no colour, as
    // it does for the fill.
    return P->Border()->Style() != rvbNone && P->Border()->Width() != 0 && P->Border()->Color() != 0;
}

bool IsRelativeWidth(const TRVBoxProperties* P) { return P->WidthType() != rvbwtAbsolute; }
// Automatic height is neither absolute nor relative: the box fits its text, so P->Height() must
// not be written as a percentage.
bool IsRelativeHeight(const TRVBoxProperties* P) {
    return P->HeightType() != rvbhtAbsolute && P->HeightType() != rvbhtAuto;
}

// ---------------------------------------------------------------- RTF

TRVAnsiString SP(const char* Name, const TRVAnsiString& Value) {
    // One shape property as a name and value pair. The value goes in unescaped, which suffices
    // because the callers here pass numbers only.
    return TRVAnsiString("{\\sp{\\sn ") + Name + "}{\\sv " + Value + "}}";
}

// The base that a relative width is measured from. The main text area has no case of its own and
// falls to 0; callers ask only when IsRelativeWidth holds.
Integer RTFSizeRelH(TRVBoxWidthType T) {
    switch (T) {
    case rvbwtRelPage: return 1;
    case rvbwtRelLeftMargin: return 2;
    case rvbwtRelRightMargin: return 3;
    case rvbwtRelInnerMargin: return 4;
    case rvbwtRelOuterMargin: return 5;
    default: return 0;
    }
}

Integer RTFSizeRelV(TRVBoxHeightType T) {
    switch (T) {
    case rvbhtRelPage: return 1;
    case rvbhtRelTopMargin: return 2;
    case rvbhtRelBottomMargin: return 3;
    default: return 0;
    }
}

// Position bases use another numbering than size bases: the left margin is 4 here but 2 in
// RTFSizeRelH, so the two tables cannot be merged.
Integer RTFPosRelH(TRVHorizontalAnchor A) {
    switch (A) {
    case rvhanCharacter: return 3;
    case rvhanPage: return 1;
    case rvhanMainTextArea: return 0;
    case rvhanLeftMargin: return 4;
    case rvhanRightMargin: return 5;
    case rvhanInnerMargin: return 6;
    case rvhanOuterMargin: return 7;
    }
    return 0;
}

Integer RTFPosRelV(const TRVBoxPosition* Pos) {
    switch (Pos->VerticalAnchor()) {
    case rvvanLine: return 3;
    // An aligned box anchored to its paragraph is written as aligned to the line; with an offset
    // or a percentage it keeps the paragraph. DrawingRelV and VMLRelV apply the same rule, and the
    // three must change together or the formats would place one box differently.
    case rvvanParagraph: return Pos->VerticalPositionKind() == rvfpkAlignment ? 3 : 2;
    case rvvanPage: return 1;
    case rvvanMainTextArea: return 0;
    case rvvanTopMargin: return 4;
    case rvvanBottomMargin: return 5;
    }
    return 0;
}

Integer RTFLineStyle(TRVBorderStyle S) {
    switch (S) {
    case rvbDouble: return 1;
    case rvbThickOutside: return 2;
    case rvbThickInside: return 3;
    case rvbTriple: return 4;
    // Single lines, and every style without a compound form, are written as a simple line.
    default: return 0;
    }
}

// ---------------------------------------------------------------- DOCX

const char* DrawingRelH(TRVHorizontalAnchor A) {
    switch (A) {
    case rvhanCharacter: return "character";
    case rvhanPage: return "page";
    // The main text area is what the drawing format calls the margin, meaning the area between the
    // margins; the margins themselves have names of their own.
    case rvhanMainTextArea: return "margin";
    case rvhanLeftMargin: return "leftMargin";
    case rvhanRightMargin: return "rightMargin";
    case rvhanInnerMargin: return "insideMargin";
    case rvhanOuterMargin: return "outsideMargin";
    }
    return "character";
}

const char* DrawingRelV(const TRVBoxPosition* Pos) {
    switch (Pos->VerticalAnchor()) {
    case rvvanLine: return "line";
    // The same switch from paragraph to line for aligned boxes as in RTFPosRelV.
    case rvvanParagraph: return Pos->VerticalPositionKind() == rvfpkAlignment ? "line" : "paragraph";
    case rvvanPage: return "page";
    case rvvanMainTextArea: return "margin";
    case rvvanTopMargin: return "topMargin";
    case rvvanBottomMargin: return "bottomMargin";
    }
    return "line";
}

const char* DrawingSizeRelH(TRVBoxWidthType T) {
    switch (T) {
    case rvbwtRelMainTextArea: return "margin";
    case rvbwtRelLeftMargin: return "leftMargin";
    case rvbwtRelRightMargin: return "rightMargin";
    case rvbwtRelInnerMargin: return "insideMargin";
    case rvbwtRelOuterMargin: return "outsideMargin";
    // Here the fallback is the page, while RTFSizeRelH falls back to the main text area, so each
    // table names the other case explicitly.
    default: return "page";
    }
}

const char* DrawingSizeRelV(TRVBoxHeightType T) {
    switch (T) {
    case rvbhtRelMainTextArea: return "margin";
    case rvbhtRelTopMargin: return "topMargin";
    case rvbhtRelBottomMargin: return "bottomMargin";
    default: return "page";
    }
}

// These words serve both the drawing markup and the VML style, which share them for alignment.
// Anything but centre and right counts as left.
const char* HAlignName(TRVFloatHorizontalAlignment A) {
    return A == rvfphalCenter ? "center" : A == rvfphalRight ? "right" : "left";
}
const char* VAlignName(TRVFloatVerticalAlignment A) {
    return A == rvfpvalCenter ? "center" : A == rvfpvalBottom ? "bottom" : "top";
}

// One wp:positionH or wp:positionV element (Tag), with the wp14 compatibility block for a
// percent position whose anchor allows it (PercentAllowed).
TRVAnsiString DrawingPosition(const char* Tag, const char* RelFrom, TRVFloatPositionKind Kind,
    const char* AlignName, Integer OffsetEMU, Integer PercentValue, bool PercentAllowed, const char* PctTag) {
    // The opening and closing tags are the same for all three kinds of position, so only the
    // content between them varies. OffsetEMU and PercentValue come from the same setting, and Kind
    // decides which of them has a meaning.
    const TRVAnsiString open = TRVAnsiString("<wp:") + Tag + " relativeFrom=\"" + RelFrom + "\">";
    const TRVAnsiString close = TRVAnsiString("</wp:") + Tag + ">";
    switch (Kind) {
    case rvfpkAlignment: return open + "<wp:align>" + AlignName + "</wp:align>" + close;
    case rvfpkAbsPosition: return open + "<wp:posOffset>" + RVIntToStrA(OffsetEMU) + "</wp:posOffset>" + close;
    case rvfpkPercentPosition: break;
    }
    // Offset 0 is both the whole answer when the anchor takes no percentage and the fallback for
    // readers that do not know the wp14 extension.
    const TRVAnsiString zero = open + "<wp:posOffset>0</wp:posOffset>" + close;
    if (!PercentAllowed) return zero;
    // A reader that understands wp14 takes the percentage, any other takes the fallback with
    // offset 0. The value is written unscaled: 25000 is 25 percent.
    return "<mc:AlternateContent><mc:Choice Requires=\"wp14\">" + open + "<wp14:" + PctTag + ">" +
           RVIntToStrA(PercentValue) + "</wp14:" + PctTag + ">" + close + "</mc:Choice><mc:Fallback>" + zero +
           "</mc:Fallback></mc:AlternateContent>";
}

const char* CompoundLine(TRVBorderStyle S) {
    switch (S) {
    case rvbDouble: return "dbl";
    case rvbTriple: return "tri";
    // The compound names run from the outer edge inwards, so a line that is thick inside is
    // thinThick.
    case rvbThickInside: return "thinThick";
    case rvbThickOutside: return "thickThin";
    default: return "sng";
    }
}

TRVAnsiString SolidFill(TRVColor Color, TRVOpacity Opacity) {
    TRVAnsiString s = "<a:solidFill><a:srgbClr val=" + Quoted(RVGetOOXMLColor(Color, false));
    // The colour tag is still open at this point. Full opacity, 100000, closes it at once;
    // anything less adds an alpha element inside it, so 50000 gives a half transparent fill.
    if (Opacity == 100000)
        s += "/>";
    else
        s += "><a:alpha val=" + QNum(Opacity) + "/></a:srgbClr>";
    return s + "</a:solidFill>";
}

// VML has its own words for the areas DrawingSizeRelH names: leftMargin there is left-margin-area
// here.
const char* VMLSizeRelH(TRVBoxWidthType T) {
    switch (T) {
    case rvbwtRelMainTextArea: return "margin";
    case rvbwtRelLeftMargin: return "left-margin-area";
    case rvbwtRelRightMargin: return "right-margin-area";
    case rvbwtRelInnerMargin: return "inner-margin-area";
    case rvbwtRelOuterMargin: return "outer-margin-area";
    default: return "page";
    }
}

const char* VMLSizeRelV(TRVBoxHeightType T) {
    switch (T) {
    case rvbhtRelMainTextArea: return "margin";
    case rvbhtRelTopMargin: return "top-margin-area";
    case rvbhtRelBottomMargin: return "bottom-margin-area";
    default: return "page";
    }
}

const char* VMLRelH(TRVHorizontalAnchor A) {
    switch (A) {
    case rvhanCharacter: return "char";
    case rvhanPage: return "page";
    case rvhanMainTextArea: return "margin";
    case rvhanLeftMargin: return "left-margin-area";
    case rvhanRightMargin: return "right-margin-area";
    case rvhanInnerMargin: return "inner-margin-area";
    case rvhanOuterMargin: return "outer-margin-area";
    }
    return "char";
}

const char* VMLRelV(const TRVBoxPosition* Pos) {
    switch (Pos->VerticalAnchor()) {
    case rvvanLine: return "line";
    // VML calls the paragraph text; the rule for aligned boxes is that of RTFPosRelV.
    case rvvanParagraph: return Pos->VerticalPositionKind() == rvfpkAlignment ? "line" : "text";
    case rvvanPage: return "page";
    case rvvanMainTextArea: return "margin";
    case rvvanTopMargin: return "top-margin-area";
    case rvvanBottomMargin: return "bottom-margin-area";
    }
    return "line";
}

const char* VMLLineStyle(TRVBorderStyle S) {
    switch (S) {
    case rvbDouble: return "thinThin";
    case rvbTriple: return "thickBetweenThin";
    case rvbThickInside: return "thinThick";
    case rvbThickOutside: return "thickThin";
    // A null result tells the caller to leave out the line style element, where CompoundLine would
    // name the single line outright.
    default: return nullptr;
    }
}

// The VML shape's style attribute value.
TRVAnsiString VMLStyle(const TRVBoxProperties* P, const TRVBoxPosition* Pos, const TRVStyle* S) {
    // A length of 100 standard pixels fills in for a width or height that is not absolute. The
    // percentage entries or the fit to the text give the real size.
    const TRVStyleLength std100 = S->StandardPixelsToUnits(100);
    TRVAnsiString r = "position:absolute;margin-left:";
    // The offset is a length only for an absolute position. For a percentage the same field holds
    // a share of the anchor's area, so converting it to points would give nonsense, and 0 is
    // written.
    r += Pos->HorizontalPositionKind() == rvfpkAbsPosition ? S->GetCSSSizeInPoints(Pos->HorizontalOffset()) : "0";
    r += ";margin-top:";
    r += Pos->VerticalPositionKind() == rvfpkAbsPosition ? S->GetCSSSizeInPoints(Pos->VerticalOffset()) : "0";
    r += ";width:" + S->GetCSSSizeInPoints(P->WidthType() == rvbwtAbsolute ? P->Width() : std100);
    r += ";height:" + S->GetCSSSizeInPoints(P->HeightType() == rvbhtAbsolute ? P->Height() : std100);
    r += ";z-index:";
    // The sign decides the layer: a negative index puts the box behind the text, a positive one in
    // front.
    r += IsBehindText(Pos) ? "-251659264" : "251659264";
    r += ";visibility:visible;mso-wrap-style:square;mso-width-percent:";
    // A width of 50000, which the drawing markup takes as it is, becomes 500 here; 0 says that no
    // relative size applies.
    r += IsRelativeWidth(P) ? Pct(P->Width()) : "0";
    r += ";mso-height-percent:";
    r += IsRelativeHeight(P) ? Pct(P->Height()) : "0";
    r += ";";
    if (IsRelativeWidth(P)) r += TRVAnsiString("mso-width-relative:") + VMLSizeRelH(P->WidthType()) + ";";
    if (IsRelativeHeight(P)) r += TRVAnsiString("mso-height-relative:") + VMLSizeRelV(P->HeightType()) + ";";
    r += "mso-wrap-distance-left:9pt;mso-wrap-distance-top:3.75pt;mso-wrap-distance-right:9pt;"
         "mso-wrap-distance-bottom:3.75pt;";
    switch (Pos->HorizontalPositionKind()) {
    case rvfpkAlignment:
        r += TRVAnsiString("mso-position-horizontal:") + HAlignName(Pos->HorizontalAlignment()) + ";";
        break;
    case rvfpkAbsPosition: r += "mso-position-horizontal:absolute;"; break;
    case rvfpkPercentPosition:
        // A character anchor has no area to take a share of, so the position is declared absolute
        // and works with the zero margin-left written earlier.
        if (Pos->HorizontalAnchor() == rvhanCharacter)
            r += "mso-position-horizontal:absolute;";
        else
            r += "mso-left-percent:" + Pct(Pos->HorizontalOffset()) + ";";
        break;
    }
    r += TRVAnsiString("mso-position-horizontal-relative:") + VMLRelH(Pos->HorizontalAnchor()) + ";";
    // A line or a paragraph gives no height to take a share of, so both fall back to an absolute
    // position, as the character anchor does horizontally.
    const bool lineOrPara = Pos->VerticalAnchor() == rvvanLine || Pos->VerticalAnchor() == rvvanParagraph;
    switch (Pos->VerticalPositionKind()) {
    case rvfpkAlignment:
        r += TRVAnsiString("mso-position-vertical:") + VAlignName(Pos->VerticalAlignment()) + ";";
        break;
    case rvfpkAbsPosition: r += "mso-position-vertical:absolute;"; break;
    case rvfpkPercentPosition:
        if (lineOrPara)
            r += "mso-position-vertical:absolute;";
        else
            r += "mso-top-percent:" + Pct(Pos->VerticalOffset()) + ";";
        break;
    }
    r += TRVAnsiString("mso-position-vertical-relative:") + VMLRelV(Pos) + ";v-text-anchor:";
    r += P->VAlign() == tlCenter ? "middle" : P->VAlign() == tlBottom ? "bottom" : "top";
    return r;
}

}  // namespace

// ---------------------------------------------------------------- RTF shape

TRVAnsiString RVGetRTFBoxShapeHead(const TRVBoxProperties* P, const TRVBoxPosition* Pos, const TRVStyle* S,
    bool InHeaderFooter) {
    // Opens two groups, the shape and its instructions, and returns with both still open. The
    // caller must add the text group and then close them, as TRVSidenoteItemInfo::SaveRTF does.
    TRVAnsiString r = "{\\shp{\\*\\shpinst";
    // The rectangle in twips; Int64 sums, so that lengths from a damaged file cannot overflow.
    const Int64 left = Pos->HorizontalPositionKind() == rvfpkAbsPosition ? S->GetAsTwips(Pos->HorizontalOffset()) : 0;
    // A relative width leaves 0 here, and the right edge is then left out. With a left edge of
    // 1440 and a width of 2880 twips the right edge is 4320.
    const Int64 w = P->WidthType() == rvbwtAbsolute ? S->GetAsTwips(P->Width()) : 0;
    r += "\\shpleft" + RVIntToStrA(left);
    if (w > 0) r += "\\shpright" + RVIntToStrA(left + w);
    const Int64 top = Pos->VerticalPositionKind() == rvfpkAbsPosition ? S->GetAsTwips(Pos->VerticalOffset()) : 0;
    // Automatic height starts from 100 standard pixels and is later marked to fit the text. A
    // relative height stays 0, so no bottom edge is written and the percentage below settles it.
    Int64 h = 0;
    if (P->HeightType() == rvbhtAbsolute)
        h = S->GetAsTwips(P->Height());
    else if (P->HeightType() == rvbhtAuto)
        h = S->StandardPixelsToTwips(100);
    r += "\\shptop" + RVIntToStrA(top);
    if (h > 0) r += "\\shpbottom" + RVIntToStrA(top + h);
    r += InHeaderFooter ? "\\shpfhdr1" : "\\shpfhdr0";
    // These older keywords know fewer anchors than the box does, so this is the nearest match; the
    // exact anchor follows as posrelh.
    r += Pos->HorizontalAnchor() == rvhanPage || Pos->HorizontalAnchor() == rvhanLeftMargin ? "\\shpbxpage"
                                                                                           : "\\shpbxcolumn";
    // Tells readers that know the newer properties to use posrelh instead of the keyword just
    // written. The vertical counterpart comes after the next switch.
    r += "\\shpbxignore";
    switch (Pos->VerticalAnchor()) {
    case rvvanLine:
    case rvvanParagraph: r += "\\shpbypara"; break;
    case rvvanPage:
    case rvvanTopMargin:
    case rvvanBottomMargin: r += "\\shpbypage"; break;
    case rvvanMainTextArea: r += "\\shpbymargin"; break;
    }
    // Wrap kind 3 lets the text run as if the shape were not there, the same as wrapNone in the
    // drawing markup.
    r += "\\shpbyignore\\shpwr3\\shpfblwtxt";
    r += IsBehindText(Pos) ? "1" : "0";
    r += SP("shapeType", "202");
    // Inner margins.
    const TRVRect* pad = P->Background()->BorderOffsets();
    // Shape properties take lengths in EMU, unlike the rectangle above, which is in twips; one
    // twip is 635 EMU.
    r += SP("dxTextLeft", RVIntToStrA(S->GetAsEMU(pad->Left())));
    r += SP("dyTextTop", RVIntToStrA(S->GetAsEMU(pad->Top())));
    r += SP("dxTextRight", RVIntToStrA(S->GetAsEMU(pad->Right())));
    r += SP("dyTextBottom", RVIntToStrA(S->GetAsEMU(pad->Bottom())));
    // Size.
    if (IsRelativeWidth(P)) {
        // The base and the percentage belong together: without the first the reader could not tell
        // what the second is a share of.
        r += SP("sizerelh", RVIntToStrA(RTFSizeRelH(P->WidthType())));
        r += SP("pctHoriz", Pct(P->Width()));
    }
    // Lets the shape grow or shrink from the starting height given in the rectangle.
    if (P->HeightType() == rvbhtAuto) r += SP("fFitShapeToText", "1");
    if (IsRelativeHeight(P)) {
        r += SP("sizerelv", RVIntToStrA(RTFSizeRelV(P->HeightType())));
        r += SP("pctVert", Pct(P->Height()));
    }
    // Position.
    r += SP("fLayoutInCell", Pos->RelativeToCell() ? "1" : "0");
    r += SP("fBehindDocument", IsBehindText(Pos) ? "1" : "0");
    r += SP("posrelh", RVIntToStrA(RTFPosRelH(Pos->HorizontalAnchor())));
    r += SP("posrelv", RVIntToStrA(RTFPosRelV(Pos)));
    switch (Pos->HorizontalPositionKind()) {
    // The value 0 is taken by the absolute position, so the alignments are shifted up by one.
    case rvfpkAlignment: r += SP("posh", RVIntToStrA(Pos->HorizontalAlignment() + 1)); break;
    case rvfpkAbsPosition: r += SP("posh", "0"); break;
    case rvfpkPercentPosition:
        // For a character anchor neither an alignment nor a percentage is written, and the shape
        // stays at the left edge of 0 given in the rectangle.
        if (Pos->HorizontalAnchor() != rvhanCharacter) r += SP("pctHorizPos", Pct(Pos->HorizontalOffset()));
        break;
    }
    switch (Pos->VerticalPositionKind()) {
    case rvfpkAlignment: r += SP("posv", RVIntToStrA(Pos->VerticalAlignment() + 1)); break;
    case rvfpkAbsPosition: r += SP("posv", "0"); break;
    case rvfpkPercentPosition:
        // The same exception for the two anchors without a height of their own; the top edge of 0
        // then holds.
        if (Pos->VerticalAnchor() != rvvanLine && Pos->VerticalAnchor() != rvvanParagraph)
            r += SP("pctVertPos", Pct(Pos->VerticalOffset()));
        break;
    }
    // Fill (the opacity has no RTF form here) and line.
    if (P->Background()->Color() != 0) {
        r += SP("fFilled", "1");
        r += SP("fillColor", RVIntToStrA(RVAlphaColorToTColor(P->Background()->Color())));
    } else {
        r += SP("fFilled", "0");
    }
    if (HasLine(P)) {
        r += SP("fLine", "1");
        r += SP("lineStyle", RVIntToStrA(RTFLineStyle(P->Border()->Style())));
        r += SP("lineColor", RVIntToStrA(RVAlphaColorToTColor(P->Border()->Color())));
        // The total width covers all strokes of a compound border and the gaps between them, since
        // the line style above only divides that width up.
        r += SP("lineWidth", RVIntToStrA(S->GetAsEMU(P->Border()->GetTotalWidth())));
    } else {
        r += SP("fLine", "0");
    }
    r += SP("anchorText", P->VAlign() == tlCenter ? "1" : P->VAlign() == tlBottom ? "2" : "0");
    return r;
}

// ---------------------------------------------------------------- DOCX text box

void RVWriteOOXMLBoxTextBox(rtl::TStream* Stream, const TRVBoxProperties* P, const TRVBoxPosition* Pos,
    const TRVStyle* S, Integer D, const std::function<void(rtl::TStream*)>& WriteContent) {
    // Writes the same box twice: as DrawingML for readers that know the wps extension and as VML
    // in the fallback for the others. Both halves read the same settings, so a change to one
    // normally needs its match in the other.
    const Integer std100EMU = S->StandardPixelsToEMU(100);
    // A relative or fitted box still needs a size in the markup, so 100 standard pixels stand in
    // until the relative size or the fit applies.
    const Integer cx = P->WidthType() == rvbwtAbsolute ? S->GetAsEMU(P->Width()) : std100EMU;
    const Integer cy = P->HeightType() == rvbhtAbsolute ? S->GetAsEMU(P->Height()) : std100EMU;
    const bool behind = IsBehindText(Pos);
    const TRVRect* pad = P->Background()->BorderOffsets();
    auto W = [Stream](const TRVAnsiString& s) { RVWriteAnsiString(Stream, s); };

    W("<mc:AlternateContent><mc:Choice Requires=\"wps\">");
    // DrawingML.
    W("<w:drawing><wp:anchor distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
      "relativeHeight=\"251659264\" behindDoc=" + QNum(behind ? 1 : 0) + " locked=\"0\" layoutInCell=" +
      QNum(Pos->RelativeToCell() ? 1 : 0) + " allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>");
    // The same setting is passed twice, once converted to EMU and once raw. DrawingPosition uses
    // the first for an absolute position and the second for a percentage.
    W(DrawingPosition("positionH", DrawingRelH(Pos->HorizontalAnchor()), Pos->HorizontalPositionKind(),
        HAlignName(Pos->HorizontalAlignment()), S->GetAsEMU(Pos->HorizontalOffset()), Pos->HorizontalOffset(),
        Pos->HorizontalAnchor() != rvhanCharacter, "pctPosHOffset"));
    W(DrawingPosition("positionV", DrawingRelV(Pos), Pos->VerticalPositionKind(),
        VAlignName(Pos->VerticalAlignment()), S->GetAsEMU(Pos->VerticalOffset()), Pos->VerticalOffset(),
        Pos->VerticalAnchor() != rvvanLine && Pos->VerticalAnchor() != rvvanParagraph, "pctPosVOffset"));
    // D must differ for each drawing in the document, as it is the drawing's id and also names the
    // box here and in the VML half.
    W("<wp:extent cx=" + QNum(cx) + " cy=" + QNum(cy) + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
      "<wp:wrapNone/><wp:docPr id=" + QNum(D) + " name=\"TextBox " + RVIntToStrA(D) + "\"/>");
    W("<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
      "<wps:cNvSpPr txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\"/></wps:cNvSpPr><wps:spPr bwMode=\"auto\">"
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=" + QNum(cx) + " cy=" + QNum(cy) + "/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>");
    // The fill keeps its opacity in this format, while the border below is written as fully
    // opaque.
    W(P->Background()->Color() != 0 ? SolidFill(P->Background()->Color(), P->Background()->Opacity())
                                    : TRVAnsiString("<a:noFill/>"));
    if (HasLine(P))
        W("<a:ln w=" + QNum(S->GetAsEMU(P->Border()->GetTotalWidth())) + " cmpd=\"" +
          CompoundLine(P->Border()->Style()) + "\">" + SolidFill(P->Border()->Color(), 100000) +
          "<a:miter lim=\"800000\"/><a:headEnd/><a:tailEnd/></a:ln>");
    else
        W("<a:ln><a:noFill/></a:ln>");
    W("</wps:spPr><wps:txbx><w:txbxContent>");
    // The first of two calls: the callback writes the box's text once for each half, so it must be
    // repeatable, and whatever it changes outside the stream is changed twice.
    WriteContent(Stream);
    W("</w:txbxContent></wps:txbx>");
    // The inner margins go on the text body and not on the shape, so they move the text without
    // changing the size of the box.
    W("<wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=" + QNum(S->GetAsEMU(pad->Left())) +
      " tIns=" + QNum(S->GetAsEMU(pad->Top())) + " rIns=" + QNum(S->GetAsEMU(pad->Right())) +
      " bIns=" + QNum(S->GetAsEMU(pad->Bottom())) + " anchor=\"" +
      (P->VAlign() == tlCenter ? "ctr" : P->VAlign() == tlBottom ? "b" : "t") + "\" anchorCtr=\"0\">");
    if (P->HeightType() == rvbhtAuto) W("<a:spAutoFit/>");
    W("</wps:bodyPr></wps:wsp></a:graphicData></a:graphic>");
    // The percentage is written unscaled, so a width of 50000 is 50 percent of the named area. It
    // takes the place of the 100 pixel width given in the extent.
    if (IsRelativeWidth(P))
        W(TRVAnsiString("<wp14:sizeRelH relativeFrom=\"") + DrawingSizeRelH(P->WidthType()) + "\"><wp14:pctWidth>" +
          RVIntToStrA(P->Width()) + "</wp14:pctWidth></wp14:sizeRelH>");
    if (IsRelativeHeight(P))
        W(TRVAnsiString("<wp14:sizeRelV relativeFrom=\"") + DrawingSizeRelV(P->HeightType()) +
          "\"><wp14:pctHeight>" + RVIntToStrA(P->Height()) + "</wp14:pctHeight></wp14:sizeRelV>");
    W("</wp:anchor></w:drawing>");

    // VML.
    W("</mc:Choice><mc:Fallback><w:pict><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
      "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
      "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>");
    // The shape refers to the shape type just defined by its id, so that definition has to come
    // first.
    TRVAnsiString shape = "<v:shape id=\"TextBox " + RVIntToStrA(D) + "\" type=\"#_x0000_t202\" style=\"" + VMLStyle(P, Pos, S) + "\"";
    // Written only to forbid layout in the cell, since allowing it is what a reader assumes.
    if (!Pos->RelativeToCell()) shape += " o:allowincell=\"f\"";
    if (P->Background()->Color() != 0)
        shape += " fillcolor=" + RVGetHTMLColor(P->Background()->Color(), true);
    else
        shape += " filled=\"f\"";
    if (HasLine(P))
        shape += " strokecolor=" + RVGetHTMLColor(P->Border()->Color(), true) + " strokeweight=\"" +
                 S->GetCSSSizeInPoints(P->Border()->GetTotalWidth()) + "\"";
    else
        shape += " stroked=\"f\"";
    shape += ">";
    // Only compound borders get this element. A border that is not drawn has already been switched
    // off by the stroked attribute, so an entry here does no harm.
    if (const char* ls = VMLLineStyle(P->Border()->Style())) shape += TRVAnsiString("<v:stroke linestyle=\"") + ls + "\"/>";
    shape += "<v:textbox ";
    if (P->HeightType() == rvbhtAuto) shape += "style=\"mso-fit-shape-to-text:t\" ";
    // The insets are positional: left, top, right, bottom. Another order would silently swap the
    // margins.
    shape += "inset=\"" + S->GetCSSSizeInPoints(pad->Left()) + "," + S->GetCSSSizeInPoints(pad->Top()) + "," +
             S->GetCSSSizeInPoints(pad->Right()) + "," + S->GetCSSSizeInPoints(pad->Bottom()) + "\"><w:txbxContent>";
    W(shape);
    // The second call for the same text, this time inside the VML text box.
    WriteContent(Stream);
    W("</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>");
}

// ---------------------------------------------------------------- TRVSidenoteItemInfo

TRVSidenoteItemInfo::TRVSidenoteItemInfo(TCustomRVData* RVData) : TCustomRVNoteItemInfo(RVData) { InitSidenote(); }

TRVSidenoteItemInfo::TRVSidenoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TCustomRVNoteItemInfo(RVData, ATextStyleNo, AStartFrom, AReset) {
    InitSidenote();
}

TRVSidenoteItemInfo::~TRVSidenoteItemInfo() = default;

// Shared by both constructors and run after the base ones, so the sidenote kind and its reserved
// sequence name are what remains. TRVTextBoxItemInfo sets its own kind over this in turn.
void TRVSidenoteItemInfo::InitSidenote() {
    SetKind(rvsSidenote, RVSidenoteSeqName);
    SRVCounter = -1;
}

// The type belongs to the kind of note and not to the single item, so the type stored in the item
// is not consulted.
TRVSeqType TRVSidenoteItemInfo::GetNumberType() const { return NumberTypeOfKind(rvsntpSidenote); }

// Takes the cached index as it stands, without the check IndexInContainerList makes, so the list
// must be up to date before anchors are written.
TRVAnsiString TRVSidenoteItemInfo::GetHTMLAnchorName() { return "_sidenote" + RVIntToStrA(FCachedIndexInList); }

TRVColor TRVSidenoteItemInfo::GetSubDocColor() const {
    // The box's own fill wins, so the note's text is shown on the colour it will have in the box;
    // without a fill the general note colour applies.
    const TRVColor c = FBoxProperties->Background()->Color();
    return c != 0 ? c : TCustomRVNoteItemInfo::GetSubDocColor();
}

void TRVSidenoteItemInfo::Assign(const rtl::TPersistent* Source) {
    // The box settings are copied into the objects this item already owns, so source and copy can
    // change independently. Assigning an item to itself skips this, and a source of another class
    // leaves the box as it is.
    if (auto* src = dynamic_cast<const TRVSidenoteItemInfo*>(Source); src && src != this) {
        FBoxProperties->Assign(src->FBoxProperties.get());
        FBoxPosition->Assign(src->FBoxPosition.get());
    }
    TCustomRVNoteItemInfo::Assign(Source);
}

// The box and its position hold lengths of their own, so all three parts must be converted with
// the same pair of units or the box would change size against its text.
void TRVSidenoteItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TCustomRVNoteItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    FBoxProperties->ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits);
    FBoxPosition->ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits);
}

bool TRVSidenoteItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    // The number is offered to the box, then to its position, then to the note, and the first to
    // accept it ends the chain. The ranges must therefore not overlap, or a later owner would
    // never see its property.
    return FBoxProperties->SetExtraIntPropertyEx(Prop, Value) || FBoxPosition->SetExtraIntPropertyEx(Prop, Value) ||
           TCustomRVNoteItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVSidenoteItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    // The same order as in the setter, so a value is read back from the object that stored it.
    return FBoxProperties->GetExtraIntPropertyEx(Prop, Value) || FBoxPosition->GetExtraIntPropertyEx(Prop, Value) ||
           TCustomRVNoteItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

TRVReformatType TRVSidenoteItemInfo::GetExtraIntPropertyReformat(Integer Prop) const {
    TRVReformatType r = rvrfNone;
    // Either object answers true only for a property of its own and leaves the result in r;
    // otherwise the note decides.
    if (FBoxPosition->GetExtraIntPropertyReformat(Prop, r) || FBoxProperties->GetExtraIntPropertyReformat(Prop, r))
        return r;
    return TCustomRVNoteItemInfo::GetExtraIntPropertyReformat(Prop);
}

bool TRVSidenoteItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    // The same chain for properties known by name.
    return FBoxProperties->SetExtraCustomProperty(PropName, Value) ||
           FBoxPosition->SetExtraCustomProperty(PropName, Value) ||
           TCustomRVNoteItemInfo::SetExtraCustomProperty(PropName, Value);
}

Integer TRVSidenoteItemInfo::GetRVFExtraPropertyCount() const {
    // Must count exactly the lines SaveRVFExtraProperties writes. TRVSeqItemInfo::SaveRVF adds
    // such a count to the ten fixed lines, and a reader relies on the total. Only changed
    // properties count, so a default box adds nothing.
    return TCustomRVNoteItemInfo::GetRVFExtraPropertyCount() + FBoxProperties->GetChangedPropertyCount() +
           FBoxPosition->GetChangedPropertyCount();
}

void TRVSidenoteItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    // The base lines come first, then those of the box and of its position: the same three parts
    // the count adds up.
    TCustomRVNoteItemInfo::SaveRVFExtraProperties(Stream);
    FBoxProperties->SaveRVFExtraProperties(Stream);
    FBoxPosition->SaveRVFExtraProperties(Stream);
}

Integer TRVSidenoteItemInfo::IndexInContainerList() {
    TCustomRVData* data = ParentRVData();
    // Goes through the checked index, so a stale cache is mended before the number goes into a
    // bookmark name. Without parent data or a list the answer is -1.
    return GetIndexInList(data ? data->GetSeqList(false) : nullptr);
}

void TRVSidenoteItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    // A box inside a note or another box has no RTF form.
    if (DocType != rvrtfdtMain && DocType != rvrtfdtHeaderFooter) return;
    // The item's own parent serves when no data is passed. Lengths cannot be converted without a
    // style, so in that case nothing at all is written.
    TCustomRVData* data = ARVData ? ARVData : ParentRVData();
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!style) return;
    const bool hidden = Hidden || HiddenParent;
    if (GetNoteType() == rvntSidenote) {
        // Taken once and used for both ends, so the two bookmark names are sure to match.
        const TRVAnsiString n = RVIntToStrA(IndexInContainerList());
        RVWriteAnsiString(Stream, "{\\*\\bkmkstart _sidenote" + n + "}");
        // Names the sequence class directly, passing over the note class between them, so the
        // number is written as an ordinary sequence field.
        TRVSeqItemInfo::SaveRTF(Stream, ARVData, ItemNo, ALevel, SavingData, DocType, HiddenParent);
        RVWriteAnsiString(Stream, "{\\*\\bkmkend _sidenote" + n + "}");
    }
    RVWriteAnsiString(Stream, RVGetRTFBoxShapeHead(FBoxProperties.get(), FBoxPosition.get(), style,
                                  DocType == rvrtfdtHeaderFooter));
    RVWriteAnsiString(Stream, "{\\shptxt ");
    // The box's text is a story of its own, in no table, whatever table its mark is in.
    FDocument->SaveRTFToStream(Stream, false, 0, 0, nullptr, SavingData, GetSubDocRTFDocType(), false, hidden);
    // Ends the last paragraph and closes the text and instruction groups, then adds an empty
    // result group and closes the shape. The first two braces pair with the text group opened
    // above and the instructions opened in RVGetRTFBoxShapeHead.
    RVWriteAnsiString(Stream, "\\par}}{\\shprslt}}");
}

bool TRVSidenoteItemInfo::CanSaveOOXML(const TRVDocXSavingData* SavingData) {
    return SavingData && SavingData->InMainOrHeaderFooter();
}

void TRVSidenoteItemInfo::SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    // SaveOOXMLAfterRun tests the same two conditions before it closes the field and the bookmark.
    // If the tests ever differed, the XML would be left unbalanced.
    if (GetNoteType() != rvntSidenote || !CanSaveOOXML(SavingData)) return;
    RVWriteAnsiString(Stream, "<w:bookmarkStart w:id=\"" + RVIntToStrA(SavingData->BookmarkIndex) + "\" w:name=\"_sidenote" +
                                  RVIntToStrA(IndexInContainerList()) + "\"/>");
    // Keeps the id for the closing tag while the shared counter moves on. Starting from 7, the
    // bookmark opens and closes as 7 and the next one gets 8.
    SavingData->NoteBookmarkIndex = SavingData->BookmarkIndex++;
    // The field opens inside the bookmark, so it has to close first.
    TRVSeqItemInfo::SaveOOXMLBeforeRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}

void TRVSidenoteItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    // The run with the number exists for a sidenote only; for other note types the output waits
    // until SaveOOXMLAfterRun.
    if (GetNoteType() != rvntSidenote || !CanSaveOOXML(SavingData)) return;
    TCustomRVNoteItemInfo::SaveOOXML(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}

void TRVSidenoteItemInfo::SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    if (!CanSaveOOXML(SavingData)) return;
    // The field and the bookmark opened before the run are closed whatever follows.
    if (GetNoteType() == rvntSidenote) {
        // Closes in the reverse of the opening order. The bookmark ends before the box is written,
        // so it covers the number and not the box's text.
        TRVSeqItemInfo::SaveOOXMLAfterRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
        RVWriteAnsiString(Stream, "<w:bookmarkEnd w:id=\"" + RVIntToStrA(SavingData->NoteBookmarkIndex) + "\"/>");
    }
    TCustomRVData* data = ARVData ? ARVData : ParentRVData();
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!style) return;
    // Raised before use, so each box gets a number of its own. It identifies the drawing in both
    // halves of the markup.
    const Integer d = ++SavingData->DrawingIndex;
    const bool hidden = Hidden || HiddenParent;
    RVWriteAnsiString(Stream, "<w:r>");
    // Hides the run that anchors the box. The flag is also handed to the inner document below,
    // because the text in the box does not inherit it from this run.
    if (hidden) RVWriteAnsiString(Stream, "<w:rPr><w:vanish/></w:rPr>");
    // Boxes do not nest: a box met while this one's text is written writes nothing.
    SavingData->CurInTextBox = true;
    try {
        RVWriteOOXMLBoxTextBox(Stream, FBoxProperties.get(), FBoxPosition.get(), style, d, [&](rtl::TStream* S) {
            // Runs once for the drawing half and once for the VML half, so the inner document is
            // saved twice with the same saving data.
            FDocument->SaveOOXMLDocumentToStream(S, u"", false, false, false, hidden, 0, nullptr, SavingData);
        });
    } catch (...) {
        // The saving data outlives this call, so the flag is cleared on failure as well; otherwise
        // it would go on claiming that a box is open.
        SavingData->CurInTextBox = false;
        throw;
    }
    SavingData->CurInTextBox = false;
    RVWriteAnsiString(Stream, "</w:r>");
}

TRVUnicodeString TRVSidenoteItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText;
    if (!SavingData || SavingData->TextOnly) return {};
    // The box's text stands in brackets to set it off from the surrounding text. A sidenote gets a
    // leading space as well, which parts the bracket from the number before it.
    const TRVUnicodeString text = u"[" + RVSubDocumentAsText(FDocument.get(), SavingData) + u"]";
    return GetNoteType() == rvntSidenote ? u" " + text : text;
}

// ---------------------------------------------------------------- TRVTextBoxItemInfo

TRVTextBoxItemInfo::TRVTextBoxItemInfo(TCustomRVData* RVData) : TRVSidenoteItemInfo(RVData) {
    // The sidenote constructor has already set its own kind, so this call must come after it to
    // have the last word.
    SetKind(rvsTextBox, RVTextBoxSeqName);
}

// The text style passed in is ignored and style 0 goes to the base instead.
TRVTextBoxItemInfo::TRVTextBoxItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TRVSidenoteItemInfo(RVData, 0, AStartFrom, AReset) {
    (void)ATextStyleNo;
    SetKind(rvsTextBox, RVTextBoxSeqName);
}

bool TRVTextBoxItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    // Both answers are fixed for this class, whatever the base would say. The first fits the DOCX
    // path, where an item that is not numbered as a sidenote writes its output outside the
    // ordinary run.
    if (Prop == rvbpDocXOnlyBeforeAfter || Prop == rvbpPlaceholder) return true;
    return TRVSidenoteItemInfo::GetBoolValue(Prop);
}

bool TRVTextBoxItemInfo::ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
    bool Recursive) {
    (void)ARVData; (void)ItemNo; (void)UserData; (void)ConvType; (void)Recursive;
    // Style conversion leaves the mark alone, whatever conversion is asked for.
    return false;
}

void TRVTextBoxItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing,
    TRVFMXCanvas* Canvas, TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc,
    bool OnReferenceCanvas) {
    (void)DocWidth; (void)Printing; (void)Canvas; (void)ARVData; (void)PSaD; (void)OnReferenceCanvas;
    // Set before the null check, so the caller gets a valid descent even without a line record.
    Desc = 0;
    if (!dli) return;
    // The mark takes no width, so the text around it does not move; the small height keeps a line
    // that holds nothing else from collapsing.
    dli->SetSize(0, RVMinLineHeight);
    dli->DrawOffsY = 0;
}

void TRVTextBoxItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    (void)ForMetafile; (void)NoMetafiles;
    TCustomRVData* data = ARVData ? ARVData : ParentRVData();
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!style) return;
    // The colour falls back step by step: the special characters colour, the floating line colour,
    // then a fixed opaque grey. A value of 0 means not set at each step.
    TRVColor color = style->GetColorProperty(rvscpSpecialCharactersColor);
    if (color == 0) color = style->GetColorProperty(rvscpFloatingLineColor);
    if (color == 0) color = 0xFFA9A9A9u;
    // The current item's colour replaces the choice only when the style defines one, so the mark
    // never ends up without a colour.
    if ((State & rvidsCurrent) != 0 && style->GetColorProperty(rvscpCurrentItemColor) != 0)
        color = style->GetColorProperty(rvscpCurrentItemColor);
    color = data->GetActualColor(color);
    TRVGraphicInterface* gi = style->GraphicInterface();
    const float ppi = data->GetPixelsPerInch();
    const TRVCoord mlw = gi->MinLineWidth(RVCanvas);
    const TRVCoord size = style->GetAsPixels(5, ppi, mlw);
    // Without a line record the height is the one OnDocWidthChange would have set.
    const TRVCoord height = dli ? dli->Height : RVMinLineHeight;
    gi->SetBrush(RVCanvas, RVScaleColorLightness(color, 1.2), 255);
    gi->SetPen(RVCanvas, color, style->StandardPixelsToPixels(1, ppi), rvpsInsideFrame);
    // The drawing reaches outside the item's empty width. At X 100, Y 50 with size 6 and height 20
    // the line runs from 44 down to 70, and the square below covers 94 to 100 across and 44 to 50
    // down.
    gi->Line(RVCanvas, X, Y - size, X, Y + height);
    gi->Rectangle(RVCanvas, X - size, Y - size, X, Y);
}

// Left empty so that the mark, which is an aid on screen, does not appear on paper.
void TRVTextBoxItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVDrawLineInfo* dli,
    const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, Integer PageCount, Integer PageNo, TCustomRVData* ARVData) {
    (void)RVCanvas; (void)X; (void)Y; (void)dli; (void)PSaD; (void)ColorMode; (void)PageCount; (void)PageNo;
    (void)ARVData;
}

// ---------------------------------------------------------------- lookup and start-up

TRVSidenoteItemInfo* RVGetFirstSidenote(TCustomRVData* RVData, bool AllowHidden) {
    // Starting from null means from the beginning. The cast holds because the class test passed
    // along lets only this class through.
    return static_cast<TRVSidenoteItemInfo*>(
        RVGetNextNote(RVData, nullptr, RVIsNoteOfClass<TRVSidenoteItemInfo>, AllowHidden));
}

TRVSidenoteItemInfo* RVGetNextSidenote(TCustomRVData* RVData, TRVSidenoteItemInfo* Sidenote, bool AllowHidden) {
    // Goes on after the given note under the same class test, so calling it repeatedly from
    // RVGetFirstSidenote walks through them all.
    return static_cast<TRVSidenoteItemInfo*>(
        RVGetNextNote(RVData, Sidenote, RVIsNoteOfClass<TRVSidenoteItemInfo>, AllowHidden));
}

RTL_STARTUP_CODE void fmxRVSidenoteInitialization() {
    // Ties each kind number to its class, which must happen before the factory is asked for an
    // item of either kind.
    RVRegisterItemClass(rvsSidenote, RVItemClassOf<TRVSidenoteItemInfo>());
    RVRegisterItemClass(rvsTextBox, RVItemClassOf<TRVTextBoxItemInfo>());
}

RTL_STARTUP_CODE void fmxRVSidenoteFinalization() {
    // With no factory left there is nothing to take back; otherwise both classes registered at
    // start-up are removed again.
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        f->UnregisterItemClass(RVItemClassOf<TRVSidenoteItemInfo>());
        f->UnregisterItemClass(RVItemClassOf<TRVTextBoxItemInfo>());
    }
}
