// List markers in the export formats: RTF list text with its list-override reference, HTML list
// elements, li CSS and markers written as text, and the plain-text prefix.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSaveSharedImages.h"
#include "document/fmxRVSavingData.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "style/fmxRVDefReadProps.h"

namespace {

// This depends on the order of the enumeration: the counting types must stay together between
// rvlstDecimal and rvlstLowerGreek. The RTF restart logic uses it in two places.
bool IsCountingType(TRVListType t) { return t >= rvlstDecimal && t <= rvlstLowerGreek; }
bool IsImageType(TRVListType t) { return t == rvlstImageList || t == rvlstImageListCounter; }

// The character formatting of a marker font in RTF: size, styles and colour.
TRVAnsiString RTFMarkerFontProps(const TRVFont* Font, TRVRTFSavingData* SavingData) {
    // RTF gives font sizes in half points, so 10.5 points is written as 21. Rounding keeps sizes
    // finer than half a point valid.
    TRVAnsiString r = "\\fs" + RVIntToStrA(std::llround(static_cast<double>(Font->FontSize()) * 2));
    const fmx::TFontStyles st = Font->Style();
    if (st.Contains(fmx::TFontStyle::fsBold)) r += "\\b";
    if (st.Contains(fmx::TFontStyle::fsItalic)) r += "\\i";
    if (st.Contains(fmx::TFontStyle::fsUnderline)) r += "\\ul";
    if (st.Contains(fmx::TFontStyle::fsStrikeOut)) r += "\\strike";
    // Colour 0 is left out because the \plain written before these properties already selects the
    // default colour. Other colours are written as an index into the RTF colour table, so they
    // need the tables.
    if (SavingData && SavingData->RTFTables && Font->Color() != 0)
        r += "\\cf" + RVIntToStrA(SavingData->RTFTables->GetColorIndex(Font->Color()));
    return r;
}

}  // namespace

// ---------------------------------------------------------------- RTF

void TRVMarkerItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    (void)RTFTables;
    // The condition for counting a restart, Reset on a counting level, is the same one SaveRTF
    // uses when it takes a new override number. The two must change together, or SaveRTF would
    // refer to more or fewer overrides than were counted.
    if (!Reset || ListNo < 0 || Level < 0 || !ListOverrideCountList || !ARVData) return;
    TRVListLevel* L = GetLevelInfo(ARVData->GetRVStyle());
    // Each restart of a counting level needs one more override of its list.
    if (L && IsCountingType(L->ListType()) && ListNo < ListOverrideCountList->Count())
        ListOverrideCountList->Put(ListNo, ListOverrideCountList->Get(ListNo) + 1);
}

// Picture and image-list markers are written as plain images and return early. Only text markers
// reach the list text and the list-override reference. A marker without a level writes nothing.
void TRVMarkerItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ALevel; (void)DocType; (void)HiddenParent;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVListLevel* L = GetLevelInfo(style);
    if (!L) return;
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    // Without root properties JPEG and PNG pictures keep their own formats.
    const TRVRTFOptions options = props ? props->RTFOptions : TRVRTFOptions{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
    switch (L->ListType()) {
    case rvlstPicture: {
        if (!L->HasPictureObject() || !L->Picture()->Graphic()) return;
        Integer id = 0;
        const bool hasId = ARVData->GetRTFObjectId(ItemNo, id);
        RVWriteRTFPicture(Stream, style, L->Picture()->Graphic(), 0, 0, options, nullptr, hasId, id);
        return;
    }
    case rvlstImageList:
    case rvlstImageListCounter: {
        Integer w = 0, h = 0;
        // The size is taken at the document's unit resolution, with h passed before w.
        GetImageListImageSize(style, nullptr, h, w, L, static_cast<float>(style->UnitsPixelsPerInch()));
        Integer id = 0;
        const bool hasId = ARVData->GetRTFObjectId(ItemNo, id);
        RVWriteRTFImageListImage(Stream, L->ImageList(), GetImageListIndex(L), w, h, hasId, id, options);
        return;
    }
    default: break;
    }
    TRVIntegerList* l1 = SavingData ? SavingData->ListOverrideOffsetsList1 : nullptr;
    TRVIntegerList* l2 = SavingData ? SavingData->ListOverrideOffsetsList2 : nullptr;
    // Both lists are needed to give out override numbers. Without them the marker becomes an
    // ordinary text group with no list reference. With them it goes into \listtext, which readers
    // that support lists skip in favour of their own numbering.
    const bool overrides = l1 && l2;
    TRVAnsiString out = overrides ? "{\\listtext\\pard\\plain" : "{\\pard\\plain";
    // The space ends the last control word. Without it a marker such as "1." after \fs20 would be
    // read as \fs201.
    out += RTFMarkerFontProps(L->Font(), SavingData) + " ";
    TRVUnicodeString text = MarkerText(L);
    // Without duplicated 8-bit forms the text is written as Unicode only where the code page
    // has no byte for a character; the writer's routine always gives one fallback byte.
    out += RVMakeRTFText(text, style->DefCodePage());
    // As in the list table: nothing follows a level that shows nothing.
    out += text.empty() && L->HasEmptyText() ? "}" : "\\tab}";
    if (overrides && ListNo >= 0 && ListNo < l1->Count() && ListNo < l2->Count()) {
        // Each restart is a list of its own (SaveRTFListTable97). The markers after a restart at
        // its level or deeper go on counting in it; one above its level returns to the list the
        // restart interrupted, where the levels above count on.
        auto& open = SavingData->ListRestarts;
        // Each list has its own stack, created when the list is first met. An entry pairs the
        // level of a restart with the override number it was given.
        if (open.size() <= static_cast<size_t>(ListNo)) open.resize(static_cast<size_t>(ListNo) + 1);
        std::vector<std::pair<Integer, Integer>>& stack = open[static_cast<size_t>(ListNo)];
        // Before the list's first restart its counter is its own override's number.
        if (stack.empty()) stack.emplace_back(-1, l1->Get(ListNo));
        // With base number 5, a plain marker at level 0 gets 5. A restart at level 1 gets 6, and
        // later markers at level 1 stay on 6. The next marker at level 0 drops that entry and
        // returns to 5. Another restart at level 1 then gets 7, because numbers are not reused.
        // The base entry with level -1 is never removed.
        Integer number;
        if (Reset && IsCountingType(L->ListType())) {
            // The first list holds the highest number given out so far, so it only grows. The
            // second holds the number used by the latest marker, which can go back down.
            number = l1->Get(ListNo) + 1;
            l1->Put(ListNo, number);
            while (stack.size() > 1 && stack.back().first >= Level) stack.pop_back();
            // Entries at this level or deeper are gone by now, so levels rise strictly from the
            // bottom of the stack to the top. The search for non-restarting markers depends on
            // that order.
            stack.emplace_back(Level, number);
        } else {
            while (stack.size() > 1 && stack.back().first > Level) stack.pop_back();
            number = stack.back().second;
        }
        l2->Put(ListNo, number);
        // The reference follows the closed text group so that it applies to the paragraph itself.
        // The final space ends \ilvl before the paragraph's text.
        out += "\\ls" + RVIntToStrA(number) + "\\ilvl" + RVIntToStrA(Level) + " ";
    }
    RVWriteAnsiString(Stream, out);
}

// ---------------------------------------------------------------- HTML list elements

void TRVMarkerItemInfo::HTMLOpenOrCloseTags(rtl::TStream* Stream, Integer OldLevelNo, Integer NewLevelNo,
    TRVStyle* ARVStyle, TRVHTMLSavingData* SavingData) {
    // Moves from one nesting depth to another, where -1 means outside the list. At most one of the
    // two loops runs: from 2 to 0 closes levels 2 and 1, from -1 to 1 opens levels 0 and 1, and
    // equal levels write nothing.
    if (!SavingData) return;
    // One element per level: never more than the deepest level a marker can have.
    OldLevelNo = std::clamp(OldLevelNo, -1, RVMaxMarkerLevel);
    NewLevelNo = std::clamp(NewLevelNo, -1, RVMaxMarkerLevel);
    for (Integer n = OldLevelNo; n > NewLevelNo; --n) {
        RVWriteAnsiString(Stream, SavingData->Indent);
        // Closing writes the indent before reducing it and opening increases it before writing, so
        // both tags of a level line up. Level 0 leaves the indent alone in both directions.
        if (n != 0) SavingData->DecIndent();
        if (TRVListLevel* L = GetListLevel(ARVStyle, n)) L->HTMLCloseTag(Stream);
        // ListIndexes has one entry for each open level. It is updated even when the style has no
        // such level and no tag is written, which keeps it and the indent in balance.
        if (!SavingData->ListIndexes.empty()) SavingData->ListIndexes.pop_back();
    }
    TRVBiDiMode bidi = rvbdUnspecified;
    // The direction comes from this marker's paragraph and stays unspecified when the paragraph
    // number is out of range.
    if (ARVStyle && ParaNo >= 0 && ParaNo < ARVStyle->ParaStyles()->Count())
        bidi = ARVStyle->ParaStyles()->GetItem(ParaNo)->BiDiMode();
    for (Integer n = OldLevelNo + 1; n <= NewLevelNo; ++n) {
        if (n != 0) SavingData->IncIndent();
        RVWriteAnsiString(Stream, SavingData->Indent);
        if (TRVListLevel* L = GetListLevel(ARVStyle, n))
            L->HTMLOpenTag(Stream, SavingData->HTMLSavingType, SavingData->HTMLVersion, SavingData->UseCSS(), ARVStyle,
                SavingData->Encoding, SavingData->ListBullets, bidi);
        SavingData->ListIndexes.push_back(0);
    }
}

void TRVMarkerItemInfo::SaveHTMLSpecial(rtl::TStream* Stream, TRVMarkerItemInfo* Prev, TRVStyle* ARVStyle,
    TRVHTMLSavingData* SavingData) {
    // Within one list only the difference in depth is written. Prev does the work, so any newly
    // opened element takes its direction from the paragraph of Prev.
    if (Prev && Prev->ListNo == ListNo) {
        Prev->HTMLOpenOrCloseTags(Stream, Prev->Level, Level, ARVStyle, SavingData);
    } else {
        // Another list begins. Prev has to close its elements down to -1 first, because the
        // closing tags depend on its own list's levels; then this marker opens from level 0 to its
        // own.
        if (Prev) Prev->HTMLOpenOrCloseTags(Stream, Prev->Level, -1, ARVStyle, SavingData);
        HTMLOpenOrCloseTags(Stream, -1, Level, ARVStyle, SavingData);
    }
}

// An empty result means there is no image to refer to, and the callers then leave out the image.
// The event handler is asked before anything is saved by default.
TRVUnicodeString TRVMarkerItemInfo::GetHTMLImageLocation(TCustomRVData* ARVData, Integer ItemNo,
    TRVHTMLSavingData* SavingData, TRVListLevel* ALevel) {
    if (!ARVData || !SavingData || !ALevel) return {};
    const bool picture = ALevel->ListType() == rvlstPicture;
    if (!picture && !IsImageType(ALevel->ListType())) return {};
    TRVUnicodeString location;
    bool doDefault = true;
    TCustomRVData* root = ARVData->GetAbsoluteRootData();
    if (TRVDataRootEvents* events = root ? root->GetRootEvents() : nullptr)
        events->HTMLSaveImage(ARVData, ItemNo, SavingData->Path, SavingData->CurrentFileColor, location, doDefault);
    // Once the handler has turned the default off, its location is final, even an empty one.
    // Backslashes become slashes because the value is used as a URL.
    if (!doDefault) return RVConvertBackslashesToSlashes(location);
    if (picture) {
        TRVGraphicFM* gr = ALevel->HasPictureObject() ? ALevel->Picture()->Graphic() : nullptr;
        if (!gr) return {};
        return ARVData->DoSavePicture(rvsfHTML, ARVData, ItemNo, SavingData->ImagesPrefix, SavingData->Path,
            SavingData->ImgSaveNo, SavingData->ImageOptions.Contains(rvhtmlsioOverrideImages),
            SavingData->ImageOptions.Contains(rvhtmlsioInlineImages), SavingData->CurrentFileColor, gr, false);
    }
    fmx::TCustomImageList* list = ALevel->ImageList();
    const Integer index = GetImageListIndex(ALevel);
    if (!list || index < 0 || index >= list->Count()) return {};
    Integer w = 0, h = 0;
    // CSS counts 96 pixels to the inch, so the size is measured at that resolution whatever the
    // document's units are.
    GetImageListImageSize(ARVData->GetRVStyle(), nullptr, h, w, ALevel, 96);
    return SavingData->SaveSharedImage(list, index, nullptr, ARVData, ItemNo, SavingData->CurrentFileColor, w, h);
}

// Builds the style text of a list item and tells the caller, through UseLINoIndentClass, when the
// zero indents can come from a shared class instead. Without a level the text is empty and the
// flag is false.
TRVUnicodeString TRVMarkerItemInfo::GetLICSS(TCustomRVData* ARVData, Integer ItemNo, TRVHTMLSavingData* SavingData,
    TRVBiDiMode BiDiMode, bool& UseLINoIndentClass) {
    UseLINoIndentClass = false;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVListLevel* L = GetLevelInfo(style);
    if (!L) return {};
    std::vector<TRVAnsiString> decl;
    if (L->ListType() == rvlstPicture || IsImageType(L->ListType())) {
        const TRVUnicodeString location = GetHTMLImageLocation(ARVData, ItemNo, SavingData, L);
        if (!location.empty())
            decl.push_back("list-style-image: url('" + RVEncodeOutputString(location, false, style) + "')");
    }
    const TRVAnsiString side = BiDiMode == rvbdRightToLeft ? "right" : "left";
    const Int64 M = style->HTMLPixelsToUnits(static_cast<float>(RVDefaultListMarkerIndentPix()));
    Int64 P, T;
    // If M were 10, left indent 48 and marker indent 24 would give a padding of 48 - 24 - 10 = 14,
    // with the first indent as text indent. A marker at 60 with left indent 48 stands inside the
    // text area, so the padding is 0 and the text indent is 60 - 48 = 12.
    if (L->MarkerIndent() < L->LeftIndent()) {
        P = std::max<Int64>(0, Int64(L->LeftIndent()) - L->MarkerIndent() - M);
        T = L->FirstIndent();
    } else {
        P = 0;
        T = Int64(L->MarkerIndent()) - L->LeftIndent();
    }
    // Right-to-left items write their zeros explicitly and do not use the class.
    if (P != 0 || BiDiMode == rvbdRightToLeft) {
        decl.push_back("margin-" + side + ": 0");
        decl.push_back("padding-" + side + ": " + RVCSSLength(style, P));
    } else {
        UseLINoIndentClass = true;
    }
    Int64 paraFirst = 0;
    if (ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) paraFirst = style->ParaStyles()->GetItem(ParaNo)->FirstIndent();
    // A text indent equal to the paragraph style's own first indent is left out as redundant.
    // Without a valid paragraph style it is compared with 0.
    if (T != paraFirst) decl.push_back("text-indent: " + RVCSSLength(style, T));
    if (Hidden) decl.push_back("display : none");
    TRVAnsiString r;
    for (const TRVAnsiString& d : decl) {
        // The separator goes only between declarations, so the result has no trailing semicolon. A
        // caller that appends more has to add one.
        if (!r.empty()) r += "; ";
        r += d;
    }
    return rtl::S(r);
}

// Does its work only when markers are saved as text; in other modes it returns without output.
// Images, simplified text and styled text each have their own form, and each branch writes the
// stream once.
void TRVMarkerItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    if (!SavingData || SavingData->ListMarkerSavingType != rvhtmlmstAsText) return;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVListLevel* L = GetLevelInfo(style);
    if (!L) return;
    const bool simplified = SavingData->HTMLSavingType == rvhtmlstSimplified;
    // The same gap that MeasureMarker calls G, in the style's units: 48 + 0 - 24 = 24. At zero or
    // below there is no room to reserve, so no width is written.
    const Int64 W = Int64(L->LeftIndent()) + L->FirstIndent() - L->MarkerIndent();
    TRVAnsiString out;
    if (L->ListType() == rvlstPicture || IsImageType(L->ListType())) {
        const TRVUnicodeString location = GetHTMLImageLocation(ARVData, ItemNo, SavingData, L);
        const bool span = !simplified && W > 0;
        if (span)
            out += "<span style=\"width : " + RVCSSLength(style, W) + "; text-indent : 0;" +
                   (Hidden ? " display : none;" : " display : inline-block;") + "\">";
        // Without an image the span is still written, so the text after it keeps its position.
        if (!location.empty()) {
            TRVAnsiString tag;
            GetHTMLImageTag(ARVData, ItemNo, tag, SavingData, NoHTMLImageSize, TRVUnicodeString(), location);
            out += tag;
        }
        if (span) out += "</span>";
        RVWriteAnsiString(Stream, out);
        return;
    }
    TRVMarkerFont* font = L->Font();
    // Symbol-font characters are normalised before encoding, because that step works on characters
    // and not on HTML entities.
    const TRVAnsiString text =
        RVEncodeHTMLText(RVNormalizeSymbolFontText(MarkerText(L), font->Name()), SavingData->Encoding);
    if (simplified) {
        // Font tags of the marker font where it differs from text style 0.
        TRVAnsiString open, close;
        const fmx::TFontStyles st = font->Style();
        open = "<font face=\"" + RVEncodeHTMLText(font->Name(), SavingData->Encoding) + "\"";
        if (font->Color() != 0) open += " color=" + RVGetHTMLColor(font->Color(), true);
        open += ">";
        close = "</font>";
        // Each closing tag is put in front of the earlier ones, so the nesting stays valid: bold
        // italic text ends with </i></b></font>.
        if (st.Contains(fmx::TFontStyle::fsBold)) { open += "<b>"; close = "</b>" + close; }
        if (st.Contains(fmx::TFontStyle::fsItalic)) { open += "<i>"; close = "</i>" + close; }
        // Simplified output reserves no width, so a space keeps the marker apart from the text.
        RVWriteAnsiString(Stream, open + text + close + " ");
        return;
    }
    TRVAnsiString C = RVEncodeOutputString(RVGetMarkerFontCSS(font, true), SavingData->Encoding == rvhtmleANSI, style);
    if (W > 0)
        C += " display: inline-block; text-indent: " + RVCSSLength(style, 0) + "; min-width: " + RVCSSLength(style, W) + ";";
    // The complete style text is the key of the lookup. Its wording, order and spacing must match
    // what was registered in ListBullets; a marker that is not found gets the same style inline.
    const Integer n = SavingData->ListBullets ? SavingData->ListBullets->Find(C) : -1;
    if (n >= 0) {
        out += "<span class=\"bullet" + RVIntToStrA(n) + "\"";
        // The inline style overrides the display value that the class may set, so a hidden marker
        // stays hidden.
        if (Hidden) out += " style=\"display: none;\"";
        out += ">";
    } else {
        if (Hidden) {
            // The inline form has a single style attribute, so the inline-block display is taken
            // out and one display declaration remains. When W is not positive it was not added,
            // and there may be nothing to erase.
            const TRVAnsiString ib = "display: inline-block; ";
            const size_t p = C.find(ib);
            if (p != TRVAnsiString::npos) C.erase(p, ib.size());
            C += "display: none;";
        }
        out += "<span style=\"" + C + "\">";
    }
    out += text + "</span>";
    RVWriteAnsiString(Stream, out);
}

// Reports the image's own size in the style's units and does not mark it as resized. Text markers
// and levels without an image give zeros. Image-list sizes are measured at 96 ppi before being
// converted from HTML pixels.
void TRVMarkerItemInfo::GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W,
    TRVStyleLength& H) {
    IsResized = false;
    W = H = 0;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVListLevel* L = GetLevelInfo(style);
    if (!L) return;
    if (L->ListType() == rvlstPicture) {
        if (TRVGraphicFM* gr = L->HasPictureObject() ? L->Picture()->Graphic() : nullptr) {
            W = style->StandardPixelsToUnits(static_cast<float>(gr->Width()));
            H = style->StandardPixelsToUnits(static_cast<float>(gr->Height()));
        }
    } else if (IsImageType(L->ListType()) && L->ImageList()) {
        Integer w = 0, h = 0;
        GetImageListImageSize(style, nullptr, h, w, L, 96);
        W = style->HTMLPixelsToUnits(static_cast<float>(w));
        H = style->HTMLPixelsToUnits(static_cast<float>(h));
    }
}

// ---------------------------------------------------------------- plain text

TRVUnicodeString TRVMarkerItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ItemNo; (void)AText;
    TRVListLevel* L = GetLevelInfo(ARVData ? ARVData->GetRVStyle() : nullptr);
    if (!L) return {};
    // An image has no text form, so an asterisk takes its place.
    if (L->ListType() == rvlstPicture || IsImageType(L->ListType())) return u"* ";
    // Text from a symbol font is converted using the font's name, since the same codes mean other
    // characters in ordinary fonts. Without saving data the text is not limited to ANSI. The space
    // separates the marker from the paragraph's text.
    return RVGetSymbolFontPlainText(MarkerText(L), SavingData && SavingData->ForANSI, L->Font()->Name()) + u" ";
}
