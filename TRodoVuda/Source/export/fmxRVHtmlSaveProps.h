// Settings of HTML saving shared by the writers and the style fragments, and the persistent HTML
// export settings that a document root keeps (TRVHTMLSaveProperties, created on first use by
// TRVDataRootProperties::HTMLSaveProperties and published by the viewer control).
#pragma once

#include <cstdint>

#include "foundation/fmxRVTypes.h"
#include "rtl/Persistence.h"
#include "rtl/Types.h"

// The output encoding of an HTML save: UTF-8, or 8-bit text with character references.
enum TRVHTMLEncoding : uint8_t { rvhtmleUTF8, rvhtmleANSI };
// The HTML flavour of a save: HTML 4.01 or XHTML 1.0.
enum TRVHTMLVersion : uint8_t { rvhtmlvHTML, rvhtmlvXHTML };
// An HTML save with CSS, or simplified HTML without it.
enum TRVHTMLSavingType : uint8_t { rvhtmlstNormal, rvhtmlstSimplified };

enum TRVHTMLSaveImageOption : uint8_t {
    rvhtmlsioInlineImages, rvhtmlsioUseItemImageFileNames, rvhtmlsioImageSizes, rvhtmlsioImageSizeAttributes,
    rvhtmlsioOverrideImages, rvhtmlsioSuppressLinkUnderline
};
using TRVHTMLSaveImageOptions = rtl::TSet<TRVHTMLSaveImageOption, 8>;

// Where the CSS of a save goes: a style sheet in the head, or style attributes.
enum TRVCSSSavingType : uint8_t { rvcssstStyleSheet, rvcssstInline };
enum TRVHTMLCSSSaveOption : uint8_t { rvcsssoForceNonTextCSS, rvcsssoNoDefCSSStyle };
using TRVHTMLCSSSaveOptions = rtl::TSet<TRVHTMLCSSSaveOption, 8>;

// How list markers go to HTML: carried by the list elements, or written as text (spans).
enum TRVHTMLListMarkerSavingType : uint8_t { rvhtmlmstNormal, rvhtmlmstAsText };

// The part of the file a writer call produces: all, the head, the body, the closing part.
enum TRVHTMLSavingPart : uint8_t { rvhtmlspComplete, rvhtmlspFirst, rvhtmlspMiddle, rvhtmlspLast };

// The option set of the viewer's older HTML saves.
enum TRVSaveOption : uint8_t {
    rvsoOverrideImages, rvsoFirstOnly, rvsoMiddleOnly, rvsoLastOnly, rvsoDefault0Style, rvsoNoHypertextImageBorders,
    rvsoImageSizes, rvsoForceNonTextCSS, rvsoUseCheckpointsNames, rvsoMarkersAsText, rvsoInlineCSS, rvsoNoDefCSSStyle,
    rvsoUseItemImageFileNames, rvsoXHTML, rvsoUTF8, rvsoHeaderFooter, rvsoInlineImages
};
using TRVSaveOptions = rtl::TSet<TRVSaveOption, 32>;

// The part of an HTML file a save writes, from the options: none of the three part options gives
// the complete file; otherwise rvsoMiddleOnly, then rvsoFirstOnly, then the last part.
inline TRVHTMLSavingPart RVGetHTMLSavingPart(TRVSaveOptions Options) {
    if (!Options.Contains(rvsoFirstOnly) && !Options.Contains(rvsoMiddleOnly) && !Options.Contains(rvsoLastOnly))
        return rvhtmlspComplete;
    if (Options.Contains(rvsoMiddleOnly)) return rvhtmlspMiddle;
    if (Options.Contains(rvsoFirstOnly)) return rvhtmlspFirst;
    return rvhtmlspLast;
}

// The persistent HTML export settings of a document. Every setter stores a changed value and
// calls Changed (empty here).
class TRVHTMLSaveProperties : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    // APreferInlineImages makes [rvhtmlsioInlineImages] the default of ImageOptions.
    explicit TRVHTMLSaveProperties(bool APreferInlineImages = false);
    String ClassName() const override { return u"TRVHTMLSaveProperties"; }
    const rtl::TPropList& PublishedProperties() const override;
    // From another TRVHTMLSaveProperties: PreferInlineImages and every property.
    void Assign(const rtl::TPersistent* Source) override;

    static TRVHTMLSaveImageOptions DefaultImageOptions(bool APreferInlineImages) {
        return APreferInlineImages ? TRVHTMLSaveImageOptions{rvhtmlsioInlineImages} : TRVHTMLSaveImageOptions{};
    }
    bool PreferInlineImages() const { return FPreferInlineImages; }

    TRVHTMLEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TRVHTMLEncoding Value);
    const String& EncodingStr() const { return FEncodingStr; }
    void SetEncodingStr(const String& Value);
    TRVHTMLVersion HTMLVersion() const { return FHTMLVersion; }
    void SetHTMLVersion(TRVHTMLVersion Value);
    TRVHTMLSavingType HTMLSavingType() const { return FHTMLSavingType; }
    void SetHTMLSavingType(TRVHTMLSavingType Value);
    TRVHTMLSaveImageOptions ImageOptions() const { return FImageOptions; }
    void SetImageOptions(TRVHTMLSaveImageOptions Value);
    TRVCSSSavingType CSSSavingType() const { return FCSSSavingType; }
    void SetCSSSavingType(TRVCSSSavingType Value);
    TRVHTMLCSSSaveOptions CSSOptions() const { return FCSSOptions; }
    void SetCSSOptions(TRVHTMLCSSSaveOptions Value);
    TRVHTMLListMarkerSavingType ListMarkerSavingType() const { return FListMarkerSavingType; }
    void SetListMarkerSavingType(TRVHTMLListMarkerSavingType Value);
    bool Default0Style() const { return FDefault0Style; }
    void SetDefault0Style(bool Value);
    bool SaveHeaderAndFooter() const { return FSaveHeaderAndFooter; }
    void SetSaveHeaderAndFooter(bool Value);
    bool UseCheckpointNames() const { return FUseCheckpointNames; }
    void SetUseCheckpointNames(bool Value);
    const String& ImagesPrefix() const { return FImagesPrefix; }
    void SetImagesPrefix(const String& Value);
    const String& CheckpointsPrefix() const { return FCheckpointsPrefix; }
    void SetCheckpointsPrefix(const String& Value);
    const String& ExtraStyles() const { return FExtraStyles; }
    void SetExtraStyles(const String& Value);
    const String& ExternalCSSFileName() const { return FExternalCSSFileName; }
    void SetExternalCSSFileName(const String& Value);

protected:
    // Called after a setter changed a value.
    virtual void Changed() {}

private:
    // Stores Value and calls Changed when it differs from Field.
    template <class T, class V>
    void Put(T& Field, const V& Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    bool FPreferInlineImages;
    TRVHTMLEncoding FEncoding = rvhtmleUTF8;
    String FEncodingStr;
    TRVHTMLVersion FHTMLVersion = rvhtmlvHTML;
    TRVHTMLSavingType FHTMLSavingType = rvhtmlstNormal;
    TRVHTMLSaveImageOptions FImageOptions;
    TRVCSSSavingType FCSSSavingType = rvcssstStyleSheet;
    TRVHTMLCSSSaveOptions FCSSOptions;
    TRVHTMLListMarkerSavingType FListMarkerSavingType = rvhtmlmstNormal;
    bool FDefault0Style = false;
    bool FSaveHeaderAndFooter = false;
    bool FUseCheckpointNames = true;
    String FImagesPrefix = u"img";
    String FCheckpointsPrefix = u"cp";
    String FExtraStyles;
    String FExternalCSSFileName;
};
