// Tab items: measuring with the associated text style, drawing (background, underline, leader,
// arrow), RVF record, stored formatting and export.
#include <algorithm>
#include <cmath>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemBreaks.h"
#include "foundation/fmxRVGrIn.h"
#include "document/fmxDLines.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "style/fmxRVHtmlSave.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Classes.h"

namespace {


// A zero or negative count gives an empty string, since the loop body never runs. DrawLeader
// relies on that when its count drops to 0, and takes the empty string as nothing to draw.
TRVUnicodeString Repeat(const TRVUnicodeString& unit, Integer times) {
    TRVUnicodeString r;
    for (Integer i = 0; i < times; ++i) r += unit;
    return r;
}

}  // namespace

TRVTabItemInfo::TRVTabItemInfo(TCustomRVData* ARVData) : TRVSimpleRectItemInfo(ARVData) { StyleNo = rvsTab; }

bool TRVTabItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpDrawingChangesFont: case rvbpAlwaysInText: case rvbpSwitchToAssStyleNo: return true;
    default: return TRVSimpleRectItemInfo::GetBoolValue(Prop);
    }
}

// Answers that depend on the text style need RVStyle; without one a tab is not a jump. The style
// number is range-checked before GetItem, because it may come from a document whose style sheet
// has fewer entries.
bool TRVTabItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpPrintToBMP: return false;
    case rvbpActualPrintSize: return true;
    case rvbpJump: {
        if (!RVStyle) return false;
        const Integer n = GetActualTextStyleNo(RVStyle);
        return n >= 0 && n < RVStyle->TextStyles()->Count() && RVStyle->TextStyles()->GetItem(n)->Jump();
    }
    default: return TRVSimpleRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

// The tab's own fields are copied when the source is also a tab. The inherited Assign runs for
// other sources too, so properties shared by rectangle items still carry over.
void TRVTabItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVTabItemInfo*>(Source)) {
        FTextStyleNo = src->FTextStyleNo;
        Leader = src->Leader;
        Align = src->Align;
    }
    TRVSimpleRectItemInfo::Assign(Source);
}

// Resolves the stored number to a usable index in three steps: the default marker becomes the
// paragraph's default style, style templates may then replace it, and the range check comes last.
// With a default marker and a paragraph whose DefStyleNo is -1, the result is max(0, -1) = 0
// before templates. The call can have a side effect through ModifyStyleNoByTemplate, so it is not
// a plain getter.
Integer TRVTabItemInfo::GetActualStyleNo(TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    Integer s = FTextStyleNo;
    if (s == rvsDefStyle) {
        s = 0;
        if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count())
            s = std::max<Integer>(0, style->ParaStyles()->GetItem(ParaNo)->DefStyleNo());
    }
    // A concrete number that the template maps to another style is reported through
    // ModifyStyleNoByTemplate. A tab holding the default marker is left out, so it goes on
    // following its paragraph instead of being pinned to today's result.
    if (s >= 0 && ARVData) {
        const Integer r = ARVData->GetStyleFromStyleTemplate(s, ParaNo);
        if (r != FTextStyleNo && FTextStyleNo != rvsDefStyle) ARVData->ModifyStyleNoByTemplate(this, r);
        s = r;
    }
    // A number outside the style sheet (a damaged file) falls back to the first style.
    if (style && (s < 0 || s >= style->TextStyles()->Count())) s = 0;
    return s;
}

// ---------------------------------------------------------------- size

void TRVTabItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVCoord& Width, TRVCoord& Height, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& HShift, TRVCoord& Desc, bool UseFormatCanvas) {
    (void)DocWidth;
    // The outputs are cleared first, so the early returns below leave a defined zero size. Width
    // stays 0 on the normal path as well: measuring a tab yields a height and a descent, not its
    // extent along the line.
    Width = 0;
    Height = 0;
    Desc = 0;
    HShift = 0;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || style->TextStyles()->Count() == 0) return;
    const Integer s = GetActualStyleNo(ARVData);
    // The style must be on the canvas before GetTextMetrics, which reads the font currently
    // selected there.
    style->ApplyStyle(RVCanvas, s, rvbdUnspecified, true, false, nullptr, false, UseFormatCanvas,
        ARVData->UseVerticalFonts(), PSaD, ARVData->GetPixelsPerInch());
    TRVFMXTextMetric tm;
    if (!style->GraphicInterface()->GetTextMetrics(RVCanvas, tm, nullptr)) return;
    Height = tm.tmHeight;
    Desc = tm.tmDescent;
    // The scale is removed before the device conversion below: a tmHeight of 1600 on the reference
    // canvas becomes 16.
    if (UseFormatCanvas) {  // the reference canvas measures 100 times larger
        Height /= 100;
        Desc /= 100;
    }
    // Measured on the device when printing: the formatter takes it in document units.
    Desc = RVPrintedDescentToDocument(PSaD, Desc);
}

// ---------------------------------------------------------------- drawing

void TRVTabItemInfo::DrawLeader(const TRVUnicodeString& Leader, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI,
    bool ForMetafile, TRVCoord H, TRVCoord W, TRVCoord X, TRVCoord Y) {
    // Fills the tab with whole copies of the leader, leaving one leader width free at each end.
    // With W = 100 and a leader 7 wide, avail is 86 and the first guess is floor(86 / 7) = 12
    // copies, drawn from X + 7. Tabs narrower than about two leader widths get nothing, and the
    // test on cw also prevents a division by zero.
    if (!GI || Leader.empty()) return;
    const TRVCoord cw = GI->TextWidth(RVCanvas, Leader, false, false);
    const TRVCoord avail = W - 2 * cw;
    if (cw <= RVCoordEps || avail <= RVCoordEps) return;
    Integer n = static_cast<Integer>(std::floor(avail / cw));
    TRVUnicodeString s;
    TRVCoord sw = 0;
    TRVTextDrawInfo info;
    // Rebuilds the string for the current n and measures it as a whole, since its width may differ
    // from n times cw. The previous layout data is released before being replaced; the last one is
    // kept for TextOut and released at the end of the method.
    auto make = [&]() {
        s = Repeat(Leader, std::max<Integer>(0, n));
        GI->TextDone(info);
        info = GI->TextInit(RVCanvas, s.data(), static_cast<Integer>(s.size()), false, false, 0, 0);
        sw = GI->TextSize(RVCanvas, s.data(), static_cast<Integer>(s.size()), false, false, info).cx;
    };
    make();
    // Corrects the guess in one direction only. Too wide a string loses copies until it fits;
    // otherwise copies are added while more than one leader width is still free. In the example 84
    // lies between 79 and 86, so 12 copies stay.
    if (sw > avail + RVCoordEps) {
        while (n >= 0 && sw > avail + RVCoordEps) {
            --n;
            make();
        }
    } else {
        while (sw < avail - cw - RVCoordEps) {
            ++n;
            make();
        }
    }
    if (n > 0 && !s.empty())
        GI->TextOut(RVCanvas, X + cw, Y, sw, H, s.data(), static_cast<Integer>(s.size()), ForMetafile, info.get());
    GI->TextDone(info);
}

void TRVTabItemInfo::DrawTabArrow(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, const fmx::TRectF& Rect,
    const TRVScreenAndDevice* PSaD, float PixelsPerInch, TRVColor AColor, bool RTL) {
    // One reference pixel in output units, per axis: from the device conversion when PSaD is
    // given, otherwise from the resolution, so 144 ppi gives 1.5. The arrow's dimensions are
    // multiples of these values and so scale with the output.
    const TRVCoord u = PSaD ? RVScreenToDeviceX(*PSaD, 1) : PixelsPerInch / 96.0f;
    const TRVCoord v = PSaD ? RVScreenToDeviceY(*PSaD, 1) : PixelsPerInch / 96.0f;
    // The shaft is between 5 and 10 units long and is centred in the tab. A tab 3 units wide still
    // gets a shaft of 5, which sticks out by 1 on each side.
    const TRVCoord L = std::clamp<TRVCoord>(Rect.Width(), 5 * u, 10 * u);
    const TRVCoord left = Rect.Left + (Rect.Width() - L) / 2;
    const TRVCoord top = Rect.Top + (Rect.Height() - v) / 2;
    // The head is built from the aligned shaft, not from the unaligned numbers, so both strokes
    // meet exactly at the shaft's end and middle.
    const fmx::TRectF shaft = GI->AlignRectToPixel(RVCanvas, fmx::TRectF{left, top, left + L, top + v});
    GI->FillColorRect(RVCanvas, shaft, AColor);
    const TRVCoord cy = (shaft.Top + shaft.Bottom) / 2;
    GI->SetPen(RVCanvas, AColor, v, rvpsSolid);
    if (RTL) {
        GI->Line(RVCanvas, shaft.Left, cy, shaft.Left + 3 * u, cy - 3 * u);
        GI->Line(RVCanvas, shaft.Left, cy, shaft.Left + 3 * u, cy + 3 * u);
    } else {
        GI->Line(RVCanvas, shaft.Right, cy, shaft.Right - 3 * u, cy - 3 * u);
        GI->Line(RVCanvas, shaft.Right, cy, shaft.Right - 3 * u, cy + 3 * u);
    }
}

// Shared by PaintSized and Print. The layers go from back to front: background, underline and
// overline, leader, arrow. The font and colours are set on the canvas first, because the later
// steps read the font colour, brush and metrics back from it.
void TRVTabItemInfo::DrawTab(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
    const TRVScreenAndDevice* PSaD, bool DarkMode, TRVColorMode ColorMode, bool ForMetafile, bool Printing,
    bool ShowSpecialCharacters, bool RTL, TRVTextDrawStates DrawState, TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || style->TextStyles()->Count() == 0) return;
    TRVGraphicInterface* GI = style->GraphicInterface();
    const Integer s = GetActualStyleNo(ARVData);
    TFontInfo* fi = style->TextStyles()->GetItem(s);
    // On a device the style is scaled from the screen resolution held in PSaD; on screen the
    // document's own resolution is used.
    const float ppi = PSaD ? static_cast<float>(PSaD->ppiyScreen) : ARVData->GetPixelsPerInch();
    style->ApplyStyleColor(RVCanvas, s, DrawState, Printing, ColorMode, DarkMode, nullptr);
    style->ApplyStyle(RVCanvas, s, rvbdUnspecified, true, false, nullptr, false, false, ARVData->UseVerticalFonts(),
        PSaD, ppi);
    if (GI->IsBrushVisible(RVCanvas)) GI->FillRect(RVCanvas, fmx::TRectF{X, Y, X + Width, Y + Height});
    const fmx::TFontStyles fs = fi->Style();
    const bool underline = fs.Contains(fmx::fsUnderline);
    const bool overline = fi->StyleEx().Contains(rvfsOverline);
    // Outline metrics are fetched only when a line has to be drawn. They may be absent for a font,
    // in which case the thickness comes from the font size.
    if (underline || overline || Hidden) {
        std::unique_ptr<TRVFMXOutlineTextmetric> otm = RVAllocOutlineTextMetrics(RVCanvas, GI, nullptr);
        const TRVCoord w = RVGetUnderlineWidth(fi->Size());
        const TRVCoord thickness = otm ? otm->otmsUnderscoreSize : w;
        const TRVColor fontColor = GI->GetFontColor(RVCanvas);
        if (underline || Hidden) {
            TRVColor c;
            // Selected and hidden tabs take the colour already on the canvas. Other tabs use the
            // style's underline colour, where 0 means not set and falls back to the text colour; a
            // hover underline colour replaces either. That choice comes straight from the style,
            // so the colour mode still has to be applied to it.
            if (DrawState.Contains(rvtsSelected) || Hidden) {
                c = fontColor;
            } else {
                c = fi->UnderlineColor() != 0 ? fi->UnderlineColor() : fi->Color();
                if (DrawState.Contains(rvtsHover) && fi->HoverUnderlineColor() != 0) c = fi->HoverUnderlineColor();
                c = RVApplyColorModeToColor(nullptr, c, ColorMode, DarkMode);
            }
            // The baseline lies at Y plus the ascent, and a negative underscore position moves the
            // line below it. With ascent 12, position -2 and thickness 1 the centre is at Y + 12 +
            // 2 + 0.5 = Y + 14.5. Without outline metrics the line sits at the bottom of the tab.
            const TRVCoord cy = otm ? Y + otm->otmTextMetrics.tmAscent - otm->otmsUnderscorePosition + thickness / 2
                                    : Y + Height - w / 2;
            if (Hidden) RVDrawHiddenUnderline(RVCanvas, c, X - 1, X + Width + 1, cy, GI);
            else RVDrawUnderline(RVCanvas, fi->UnderlineType(), c, GI, thickness, cy, X + Width + 1, X - 1);
        }
        if (overline) {
            GI->SetPen(RVCanvas, fontColor, thickness, rvpsSolid);
            GI->Line(RVCanvas, X, Y - thickness / 2, X + Width, Y - thickness / 2);
        }
    }
    if (!Leader.empty()) {
        style->ApplyStyle(RVCanvas, s, rvbdUnspecified, true, false, nullptr, false, false,
            ARVData->UseVerticalFonts(), PSaD, ppi);
        // DrawLeader passes the left edge of the string to TextOut, so left alignment is required
        // while it runs. The previous alignment is put back on the exception path as well, because
        // the canvas is shared with the caller.
        const TRVTextAlignOptions old = GI->GetTextAlign(RVCanvas);
        GI->SetTextAlign(RVCanvas, TRVTextAlignOptions{rvtaoLeft});
        try {
            DrawLeader(Leader, RVCanvas, GI, ForMetafile, Height, Width, X, Y);
        } catch (...) {
            GI->SetTextAlign(RVCanvas, old);
            throw;
        }
        GI->SetTextAlign(RVCanvas, old);
    }
    if (ShowSpecialCharacters && RVVisibleSpecialCharacters().Contains(rvscTab)) {
        const TRVColor special = style->GetColorProperty(rvscpSpecialCharactersColor);
        // A special-character colour of 0 means not set, and a selected tab ignores it; both cases
        // use the font colour so that the arrow matches the text.
        const TRVColor c = DrawState.Contains(rvtsSelected) || special == 0
                               ? GI->GetFontColor(RVCanvas)
                               : RVApplyColorModeToColor(nullptr, special, ColorMode, DarkMode);
        DrawTabArrow(RVCanvas, GI, fmx::TRectF{X, Y, X + Width, Y + Height}, PSaD, ppi, c, RTL);
    }
}

// Translates the item state bits into text draw states and draws without a device, which makes
// DrawTab use the document's resolution. Without root properties dark mode counts as off.
void TRVTabItemInfo::PaintSized(TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVFMXCanvas* RVCanvas,
    Integer State, TCustomRVData* ARVData) {
    if (!ARVData) return;
    TRVTextDrawStates ds;
    if (State & rvidsSelected) ds.Include(rvtsSelected);
    if (State & rvidsHover) ds.Include(rvtsHover);
    if (State & rvidsControlFocused) ds.Include(rvtsControlFocused);
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    DrawTab(RVCanvas, X, Y, Width, Height, nullptr, props && props->DarkMode, ARVData->GetScreenColorMode(), false,
        false, (State & rvidsShowSpecialCharacters) != 0, (State & rvidsRTL) != 0, ds, ARVData);
}

// Printed tabs carry no selection or hover state and no arrow, so the false passed for RTL has no
// effect: DrawTab uses the direction for the arrow alone.
void TRVTabItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
    const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, TCustomRVData* ARVData) {
    if (!ARVData) return;
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    DrawTab(RVCanvas, X, Y, Width, Height, PSaD, props && props->DarkMode, ColorMode, false, true, false, false, {},
        ARVData);
}

// ---------------------------------------------------------------- RVF

TRVRawByteString TRVTabItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    // Style names are written only if the root document asks for them; ReadRVFHeaderTail reads the
    // field back.
    TRVDataRootProperties* props = ARVData ? ARVData->GetRootProperties() : nullptr;
    const bool names = props && props->RVFOptions.Contains(rvfoUseStyleNames);
    return RVEncodeTextStyleField(ARVData ? ARVData->GetRVStyle() : nullptr, names, FTextStyleNo);
}

bool TRVTabItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    // A header that ends here is valid and leaves the style number as it was.
    if (*P == 0 || *P == '\r' || *P == '\n') return true;
    bool used = false;
    // Parsing works on a copy, so a malformed field returns false with FTextStyleNo unchanged.
    // AssStyleNameUsed is only ever raised, which keeps a true value set by an earlier item.
    Integer n = FTextStyleNo;
    if (!RVParseTextStyleField(P, ARVData ? ARVData->GetRVStyle() : nullptr, UTF8Strings, n, used)) return false;
    if (used) AssStyleNameUsed = true;
    FTextStyleNo = n;
    return true;
}

void TRVTabItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;
    // Hidden, DeleteProtect and Hint are kept as property lines, counted in the header like those
    // of every other non-text item.
    // The paragraph field ignores the continuation forced on the first item of a saved range.
    const Integer para = AParaNo < 0 && !SameAsPrev() ? ParaNo : AParaNo;
    // The header announces how many property lines follow, so the count must agree with what
    // SaveRVFExtraProperties writes next.
    SaveRVFHeaderLine(Stream, ARVData, GetRVFExtraPropertyCount(), para, ForceSameAsPrev, 0);
    SaveRVFExtraProperties(Stream);
}

void TRVTabItemInfo::SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem) {
    (void)DrawItem;
    // The record is the marker -1, one alignment byte, the leader's length in UTF-16 units and
    // then its units, low byte first. LoadFormattingFromStream depends on this order.
    const int32_t marker = -1;
    Stream->WriteBuffer(&marker, 4);
    const Byte a = static_cast<Byte>(Align);
    Stream->WriteBuffer(&a, 1);
    const int32_t n = static_cast<int32_t>(Leader.size());
    Stream->WriteBuffer(&n, 4);
    for (char16_t c : Leader) {
        const Byte b[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
        Stream->WriteBuffer(b, 2);
    }
}

// Reading starts at the alignment byte, so the caller must already have consumed the marker. Align
// and Leader are assigned after the last successful read, which leaves the item unchanged when
// false is returned.
bool TRVTabItemInfo::LoadFormattingFromStream(rtl::TStream* Stream) {
    Byte a = 0;
    int32_t n = 0;
    if (Stream->Read(&a, 1) != 1 || Stream->Read(&n, 4) != 4) return false;
    // The count is checked against what remains before anything is allocated.
    if (n < 0 || static_cast<Int64>(n) * 2 > Stream->Size() - Stream->Position()) return false;
    TRVUnicodeString s(static_cast<size_t>(n), u'\0');
    for (int32_t i = 0; i < n; ++i) {
        Byte b[2];
        if (Stream->Read(b, 2) != 2) return false;
        s[static_cast<size_t>(i)] = static_cast<char16_t>(b[0] | (b[1] << 8));
    }
    // An alignment byte above the last known value is read as left.
    Align = a <= rvtaDecimal ? static_cast<TRVTabAlign>(a) : rvtaLeft;
    Leader = s;
    return true;
}

// ---------------------------------------------------------------- export

TRVUnicodeString TRVTabItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    return u"\t";
}

void TRVTabItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ItemNo; (void)AText; (void)SavingData;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    Integer n = style ? style->SpacesInTab() : 0;
    if (n <= 0) n = 4;
    const TRVUnicodeString unit = Leader.empty() ? TRVUnicodeString(u" ") : Leader;
    const Integer len = static_cast<Integer>(unit.size());
    // The count is rounded up, so the tab is at least n characters wide. With n = 4 and the leader
    // "..." it is (4 + 2) / 3 = 2 copies, six characters. An empty leader has been replaced by a
    // space, so len is not 0.
    S = Repeat(unit, (n + len - 1) / len);
    ShouldEncode = true;
}

void TRVTabItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    Integer n = style ? style->SpacesInTab() : 0;
    if (n <= 0) n = 8;
    TRVAnsiString unit;
    Integer count;
    if (Leader.empty()) {
        // HTML collapses runs of ordinary blanks, so each one is paired with a no-break space. The
        // pair counts as two columns: the default of 8 gives (8 + 1) / 2 = 4 pairs.
        unit = " &nbsp;";
        count = 2;
    } else {
        // The leader in the output encoding with its blanks kept; its final blank becomes a
        // no-break space when a blank follows on the line, which would swallow it.
        const bool ansi = SavingData && SavingData->Encoding == rvhtmleANSI;
        unit = RVEscapeHTMLStr(RVEncodeOutputString(Leader, ansi, style), false,
            ARVData && ARVData->NextItemFromSpace(ItemNo), true);
        // Counted in leader characters, not in bytes of unit, which can be longer once escaped.
        count = static_cast<Integer>(Leader.size());
    }
    // Hiding relies on an inline style, so the wrapper is written only when the export may use
    // CSS.
    const bool wrap = Hidden && SavingData && SavingData->UseCSS();
    TRVAnsiString out;
    if (wrap) out += "<span style=\"display: none;\">";
    for (Integer i = 0, times = (n + count - 1) / count; i < times; ++i) out += unit;
    if (wrap) out += "</span>";
    RVWriteAnsiString(Stream, out);
}

void TRVTabItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    RVWriteAnsiString(Stream, "<w:tab/>");
}

void TRVTabItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)ALevel; (void)SavingData; (void)DocType;
    // The blank after \tab ends the control word and is not output as text. In the hidden form the
    // closing brace ends it instead, and the group keeps \v from reaching the text that follows.
    RVWriteAnsiString(Stream, HiddenParent || Hidden ? "{\\v\\tab}" : "\\tab ");
}

void TRVTabItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    // Adapts the draw-item interface to the measuring overload above. The draw item gets width 0
    // and the measured height, while HShift and Desc go straight to the caller.
    TRVCoord w = 0, h = 0;
    OnDocWidthChange(DocWidth, w, h, RVCanvas, ARVData, sad, HShift, Desc, State.Contains(rvdwcsUseFormatCanvas));
    dli->SetSize(w, h);
}
