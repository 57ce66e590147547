// The font metrics cache of formatting.
//
// Formatting asks for the metrics of the same text styles again and again. TRVFontInfoCache
// keeps, for one canvas and one style sheet, one TRVFontInfoCacheItem per text style: the text
// metrics of the style's font, the baseline shift of sub- and superscript text, the height of an
// empty line, the width of a hyphen and an average character width. Asking for an entry also
// selects the style's font into the canvas, so the caller can measure and draw right away.
//
// Entries are made on first request and measured once per document rotation and vertical-font
// setting; later requests only select the font (and only when the style or the paragraph's
// reading direction differs from the last one), restoring what the entry's first selection
// left on the canvas where nothing else can have a say. A style index outside the cached range
// is served by one shared entry measured with the collection's placeholder style.
//
// On the reference canvas (ToFormatCanvas: measuring at 100 times the size) the heights, the
// hyphen width, the drawing offset and the script values are divided by 100; HyphenWidthFC and
// AverageCharWidth keep the canvas's own units.
#pragma once

#include <memory>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "style/fmxRVStyle.h"

// The metrics of one text style on the cache's canvas.
class TRVFontInfoCacheItem : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVFontInfoCacheItem"; }

    // The paragraph reading direction the font was last applied with.
    TRVBiDiMode LastBiDiMode = rvbdUnspecified;
    // The cache's canvas.
    TRVFMXCanvas* Canvas = nullptr;
    TRVFMXTextMetric TextMetric;
    // ScriptHeight: the font size of sub- and superscript text.
    TRVExtraFontInfo ExtraFontInfo;
    // The text style (the collection's placeholder for an index outside it).
    TFontInfo* FontInfo = nullptr;
    // Baseline shift: the sub/superscript offset plus VShift percent of tmHeight; positive
    // raises the text.
    float VerticalOffset = 0;
    // The height of a line holding no text in this style.
    float EmptyLineHeight = 0;
    // The width of "X", at least 1, in the canvas's own units.
    float AverageCharWidth = 0;
    // The width of "-" after the reference-canvas correction, and as the canvas measured it.
    float HyphenWidth = 0;
    float HyphenWidthFC = 0;
    // The rotation and the vertical-font variant the metrics were measured for.
    TRVDocRotation Rotation = rvrotNone;
    bool UseVerticalFont = false;
    // The style's font uses a symbol charset (measured without special-character handling).
    bool IsSymbolFont = false;
    // The vertical correction when drawing text of this style: how far the drawn baseline (at
    // the font engine's ascent below the top) is raised to sit at the line's ascent (non-zero
    // only where the canvas gives the line metrics of the font's tables). Formatting adds it to
    // the draw items' DrawOffsY.
    float DrawOffsetY = 0;

    // What selecting the style left on the cache's canvas (its font, character spacing and
    // text alignment), kept from the first selection with these settings (see
    // TRVFontInfoCacheLowResource::GetItems); Applied is false while nothing is kept.
    struct TApplied {
        bool Valid = false;
        TRVBiDiMode BiDiMode = rvbdUnspecified;
        float PixelsPerInch = 0;
        PRVScreenAndDevice PSaD = nullptr;
        const TFontInfo* FontInfo = nullptr;
        fmx::TFont Font;
        TRVCoord CharExtra = 0;
        bool SmallCaps = false;
        TRVTextAlignOptions Align;
    } Applied;
};

// One lazily made entry per text style of a style sheet. The list owns its entries.
class TRVFontInfoCache : public TRVList {
public:
    // Stores the arguments and makes one empty slot per text style of ARVStyle. ARVData is the
    // document data that owns the cache (it gives the pixels per inch when PSaD is not set).
    TRVFontInfoCache(TCustomRVData* ARVData, TRVStyle* ARVStyle, TRVFMXCanvas* ARVCanvas,
        bool AToFormatCanvas, bool ACanUseCustomPPI);
    ~TRVFontInfoCache() override;
    TRVFontInfoCache(const TRVFontInfoCache&) = delete;
    TRVFontInfoCache& operator=(const TRVFontInfoCache&) = delete;
    String ClassName() const override { return u"TRVFontInfoCache"; }

    // Frees every entry and the entry of invalid indices; the list becomes empty (it grows
    // again on request).
    void Clear() override;

    // The entry of text style Index, made or refreshed, with the style's font selected into
    // the canvas. Never null. (GetItems is the accessor of Items.)
    virtual TRVFontInfoCacheItem* GetItems(Integer Index) = 0;
    TRVFontInfoCacheItem* Items(Integer Index) { return GetItems(Index); }
    TRVFontInfoCacheItem* operator[](Integer Index) { return GetItems(Index); }

    TCustomRVData* Owner() const { return FOwner; }
    TRVFMXCanvas* RVCanvas() const { return FRVCanvas; }
    TRVStyle* RVStyle() const { return FRVStyle; }
    bool ToFormatCanvas() const { return FToFormatCanvas; }
    bool CanUseCustomPPI() const { return FCanUseCustomPPI; }

    // Set by the caller: the reading direction of the paragraph being formatted.
    TRVBiDiMode CurParaBiDiMode = rvbdUnspecified;
    // Set by callers; the cache does not read it.
    bool IgnoreParaBiDiMode = false;
    // The text style whose font is selected into the canvas; kept by the caller (-1: none).
    Integer LastTextStyle = -1;
    // The document rotation and vertical writing the entries are measured for.
    TRVDocRotation Rotation = rvrotNone;
    bool UseVerticalFonts = false;
    // Screen and device resolutions when formatting for a device, else null.
    PRVScreenAndDevice PSaD = nullptr;

protected:
    TRVFMXCanvas* FRVCanvas;
    bool FToFormatCanvas;
    TRVStyle* FRVStyle;
    bool FCanUseCustomPPI;
    TCustomRVData* FOwner;
    // The shared entry of indices outside the cached range.
    std::unique_ptr<TRVFontInfoCacheItem> FInvalidItem;
};

// The cache of this system: keeps only the metrics and selects fonts afresh on request.
class TRVFontInfoCacheLowResource : public TRVFontInfoCache {
public:
    using TRVFontInfoCache::TRVFontInfoCache;
    String ClassName() const override { return u"TRVFontInfoCacheLowResource"; }
    TRVFontInfoCacheItem* GetItems(Integer Index) override;

private:
    // Applies text style Index with the cache's settings.
    void ApplyStyle(Integer Index, bool IgnoreSubSuperScript, bool VerticalFont, float PixelsPerInch);
    // Selects the style of Item as ApplyStyle would, from what its first selection left on the
    // canvas; false where that cannot stand for it (nothing kept, other settings, a vertical
    // font, style events that may do more, a canvas font spelt otherwise).
    bool RestoreApplied(TRVFontInfoCacheItem* Item, bool VerticalFont, float PixelsPerInch);
    // Keeps what ApplyStyle just left on the canvas for RestoreApplied.
    void KeepApplied(TRVFontInfoCacheItem* Item, bool VerticalFont, float PixelsPerInch);
    // Measures the entry of style Index (its font already selected); see the .cpp.
    void Measure(TRVFontInfoCacheItem* Item, Integer Index, bool VerticalFont, float PixelsPerInch);
    // The script height and baseline offset of a sub- or superscript style, from the full-size
    // font now selected; returns the offset.
    float MeasureScript(TRVFontInfoCacheItem* Item, TRVSubSuperScriptType Kind);
};
