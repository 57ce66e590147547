#include "layout/fmxRVFontCache.h"

#include <algorithm>
#include <cmath>

#include "fmx/TextLayout.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "layout/fmxRVLayoutFuncs.h"

namespace {

// The text measured for every style: character 1 gives the hyphen width, character 2 the
// average character width.
constexpr Char MeasuredText[] = u"-X";
constexpr Integer MeasuredLength = 2;

}  // namespace

// ================================================================ TRVFontInfoCache

TRVFontInfoCache::TRVFontInfoCache(TCustomRVData* ARVData, TRVStyle* ARVStyle, TRVFMXCanvas* ARVCanvas,
    bool AToFormatCanvas, bool ACanUseCustomPPI)
    : FRVCanvas(ARVCanvas), FToFormatCanvas(AToFormatCanvas), FRVStyle(ARVStyle),
      FCanUseCustomPPI(ACanUseCustomPPI), FOwner(ARVData) {
    SetCount(ARVStyle->TextStyles()->Count());
}

TRVFontInfoCache::~TRVFontInfoCache() = default;

void TRVFontInfoCache::Clear() {
    TRVList::Clear();
    FInvalidItem.reset();
}

// ================================================================ TRVFontInfoCacheLowResource

void TRVFontInfoCacheLowResource::ApplyStyle(Integer Index, bool IgnoreSubSuperScript, bool VerticalFont,
    float PixelsPerInch) {
    FRVStyle->ApplyStyle(FRVCanvas, Index, CurParaBiDiMode, FCanUseCustomPPI, FCanUseCustomPPI, nullptr,
        IgnoreSubSuperScript, FToFormatCanvas, VerticalFont, PSaD, PixelsPerInch);
}

TRVFontInfoCacheItem* TRVFontInfoCacheLowResource::GetItems(Integer Index) {
    TFontInfos* styles = FRVStyle->TextStyles();
    const float ppi = PSaD ? float(PSaD->ppiyScreen) : FOwner ? FOwner->GetPixelsPerInch() : 96.0f;
    TFontInfo* style = styles->GetItem(Index);
    const bool vertical = UseVerticalFonts && RVIsNotVerticalFontName(style->FontName());

    // Styles added since the cache was made get slots; the list never shrinks.
    if (Index >= Count() && Index < styles->Count()) SetCount(Index + 1);

    const bool valid = Index >= 0 && Index < Count();
    TRVFontInfoCacheItem* item = valid ? static_cast<TRVFontInfoCacheItem*>(Get(Index)) : FInvalidItem.get();
    const bool existed = item != nullptr;
    if (!existed) {
        auto made = std::make_unique<TRVFontInfoCacheItem>();
        made->Canvas = FRVCanvas;
        made->IsSymbolFont = style->IsSymbolCharset();
        item = made.get();
        if (valid) Put(Index, made.release());
        else FInvalidItem = std::move(made);
    }
    // The style object is looked up on every request, so the entry never keeps a style that
    // the collection has since freed or replaced.
    item->FontInfo = style;

    // The font is selected again for another style or another paragraph direction, and when
    // the vertical variant changed since the entry was measured (the selected font is then
    // the other variant, even though the style is the same).
    if (Index != LastTextStyle || item->LastBiDiMode != CurParaBiDiMode ||
        (existed && item->UseVerticalFont != vertical)) {
        item->LastBiDiMode = CurParaBiDiMode;
        if (!RestoreApplied(item, vertical, ppi)) {
            ApplyStyle(Index, false, vertical, ppi);
            KeepApplied(item, vertical, ppi);
        }
    }
    if (existed && item->Rotation == Rotation && item->UseVerticalFont == vertical) return item;

    item->Rotation = Rotation;
    item->UseVerticalFont = vertical;
    Measure(item, Index, vertical, ppi);
    return item;
}

// Line fitting selects styles in turn many times a pass (a line that ends in the next item
// measures in that item's style, then goes back). Applying a style again sets the canvas font
// from the style's description (which also drops the installed font it resolved to) and its
// spacing and alignment; restoring what the first selection left gives the same canvas state
// with the font still resolved. The style's font family replaces the canvas's only where they
// differ in more than letter case: a canvas font spelt otherwise is left to ApplyStyle.
bool TRVFontInfoCacheLowResource::RestoreApplied(TRVFontInfoCacheItem* Item, bool VerticalFont, float PixelsPerInch) {
    const TRVFontInfoCacheItem::TApplied& a = Item->Applied;
    if (!a.Valid || VerticalFont || a.BiDiMode != CurParaBiDiMode || a.PixelsPerInch != PixelsPerInch ||
        a.PSaD != PSaD || a.FontInfo != Item->FontInfo || FRVStyle->OnApplyStyle || FRVStyle->OnAfterApplyStyle)
        return false;
    TRVGraphicInterface* GI = FRVStyle->GraphicInterface();
    fmx::TFont* font = GI->GetFont(FRVCanvas);
    if (!font) return false;
    if (font->Family() != a.Font.Family() && rtl::SameText(font->Family(), a.Font.Family())) return false;
    *font = a.Font;
    GI->SetTextCharacterExtra(FRVCanvas, a.CharExtra);
    GI->SetTextSmallCaps(FRVCanvas, a.SmallCaps);
    GI->SetTextAlign(FRVCanvas, a.Align);
    return true;
}

void TRVFontInfoCacheLowResource::KeepApplied(TRVFontInfoCacheItem* Item, bool VerticalFont, float PixelsPerInch) {
    TRVFontInfoCacheItem::TApplied& a = Item->Applied;
    a.Valid = false;
    TRVGraphicInterface* GI = FRVStyle->GraphicInterface();
    const fmx::TFont* font = GI->GetFont(FRVCanvas);
    // Only a font the style named exactly stands for every later selection.
    if (VerticalFont || !font || font->Family() != Item->FontInfo->FontName() || FRVStyle->OnApplyStyle ||
        FRVStyle->OnAfterApplyStyle)
        return;
    a.Font = *font;
    a.Font.Resolved();  // kept resolved: measuring after a restore finds the installed font at once
    a.CharExtra = GI->GetTextCharacterExtra(FRVCanvas);
    a.SmallCaps = GI->GetTextSmallCaps(FRVCanvas);
    a.Align = GI->GetTextAlign(FRVCanvas);
    a.BiDiMode = CurParaBiDiMode;
    a.PixelsPerInch = PixelsPerInch;
    a.PSaD = PSaD;
    a.FontInfo = Item->FontInfo;
    a.Valid = true;
}

float TRVFontInfoCacheLowResource::MeasureScript(TRVFontInfoCacheItem* Item, TRVSubSuperScriptType Kind) {
    TRVGraphicInterface* GI = FRVStyle->GraphicInterface();
    float height;
    float offset;
    if (std::unique_ptr<TRVFMXOutlineTextmetric> otm = RVAllocOutlineTextMetrics(FRVCanvas, GI, nullptr)) {
        if (Kind == rvsssSubscript) {
            height = otm->otmptSubscriptSize.Y;
            offset = -otm->otmptSubscriptOffset.Y;
        } else {
            height = otm->otmptSuperscriptSize.Y;
            offset = otm->otmptSuperscriptOffset.Y;
            // A raised box that would reach above the full-size font's ascent is lowered to it
            // (the line's ascent where the font's line metrics space the lines).
            const float ascent = (otm->otmfsSelection & RVUseTypoMetricsFlag) ? otm->otmAscent + otm->otmLineGap
                                                                             : otm->otmTextMetrics.tmAscent;
            if (RVCoordGreater(offset + height, ascent)) offset = ascent - height;
        }
    } else {
        // No outline metrics: fixed ratios of the full-size font.
        const double S = GI->GetFont(FRVCanvas)->Size();
        height = float(std::fabs(RVRoundHalfEven(S * 2 / 3)));
        offset = Kind == rvsssSubscript ? -float(std::fabs(RVRoundHalfEven(S * 0.25)))
                                        : float(std::fabs(RVRoundHalfEven(S * 0.45)));
    }
    Item->ExtraFontInfo.ScriptHeight = RVFromRefCanvasScale(FToFormatCanvas, height);
    return RVFromRefCanvasScale(FToFormatCanvas, offset);
}

// Measures with the style's font selected: script metrics from the full-size font, then one
// layout of "-X" for the line height and the two widths, and the font's text metrics (outline
// metrics when the canvas gives them, with the typographic values when the font asks for them).
void TRVFontInfoCacheLowResource::Measure(TRVFontInfoCacheItem* Item, Integer Index, bool VerticalFont,
    float PixelsPerInch) {
    TRVGraphicInterface* GI = FRVStyle->GraphicInterface();
    TFontInfo* style = Item->FontInfo;

    float scriptOffset = 0;
    double unitsPerTwip;
    if (style->SubSuperScriptType() != rvsssNormal) {
        ApplyStyle(Index, true, VerticalFont, PixelsPerInch);
        unitsPerTwip = RVFontUnitsPerTwip(GI->GetFont(FRVCanvas), style->Size());
        scriptOffset = MeasureScript(Item, style->SubSuperScriptType());
        ApplyStyle(Index, false, VerticalFont, PixelsPerInch);
    } else {
        unitsPerTwip = RVFontUnitsPerTwip(GI->GetFont(FRVCanvas), style->Size());
    }

    TRVTextDrawInfo layout =
        GI->TextInit(FRVCanvas, MeasuredText, MeasuredLength, false, Item->IsSymbolFont, 0, 0);
    auto* textLayout = dynamic_cast<fmx::TTextLayout*>(layout.get());
    float h;
    float hyphenWidth;
    float charWidth;
    if (textLayout) {
        h = textLayout->TextRect().Height();
        hyphenWidth = FRVCanvas->GetTextRangeWidth(textLayout, 0, 1);
        charWidth = FRVCanvas->GetTextRangeWidth(textLayout, 1, 1);
    } else {
        // A back end whose text layouts are its own answers through its measuring operations:
        // the text's height, and the advances of the two characters of one shaped run.
        h = GI->TextSizeBasic(FRVCanvas, MeasuredText, MeasuredLength, false, layout).cy;
        std::unique_ptr<TCustomRVGlyphDXData> dx = GI->GetGlyphDX(FRVCanvas, MeasuredText, MeasuredLength, 0, 0,
            false, Item->IsSymbolFont, true, false, -1, -1);
        hyphenWidth = dx && dx->PDX.size() >= 2 ? dx->PDX[0] : 0;
        charWidth = dx && dx->PDX.size() >= 2 ? dx->PDX[1] : 0;
    }

    TRVFMXTextMetric& tm = Item->TextMetric;
    Item->DrawOffsetY = 0;
    if (std::unique_ptr<TRVFMXOutlineTextmetric> otm =
            RVAllocLineTextMetrics(FRVCanvas, GI, layout.get(), unitsPerTwip)) {
        tm = otm->otmTextMetrics;
        if (otm->otmfsSelection & RVUseTypoMetricsFlag) {
            // The ascender, the descender and the line gap each in whole twips.
            Item->EmptyLineHeight = otm->otmAscent - otm->otmDescent + otm->otmLineGap;
            const float oldAscent = tm.tmAscent;
            tm.tmAscent = otm->otmAscent + otm->otmLineGap;
            Item->DrawOffsetY = oldAscent - tm.tmAscent;
            tm.tmDescent = -otm->otmDescent;
            // The text's box is the whole line it takes: the gap above the ascender included, so
            // that what line spacing and vertical alignment read from the box is the line pitch.
            tm.tmHeight = Item->EmptyLineHeight;
        } else {
            Item->EmptyLineHeight = h;
        }
    } else {
        GI->GetTextMetrics(FRVCanvas, tm, layout.get());
        Item->EmptyLineHeight = h;
    }

    Item->HyphenWidth = hyphenWidth;
    Item->AverageCharWidth = std::max(1.0f, charWidth);
    GI->TextDone(layout);
    Item->HyphenWidthFC = Item->HyphenWidth;

    if (FToFormatCanvas) {
        tm.tmAscent /= 100;
        tm.tmHeight /= 100;
        Item->EmptyLineHeight /= 100;
        Item->HyphenWidth /= 100;
        Item->DrawOffsetY /= 100;
        tm.tmDescent = Item->EmptyLineHeight - tm.tmAscent;
    }

    Item->VerticalOffset = scriptOffset + tm.tmHeight * float(style->VShift()) / 100;
}
