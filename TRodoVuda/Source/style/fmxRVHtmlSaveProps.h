// Settings of HTML saving shared by the writers and the style fragments, and the persistent HTML
// export settings that a document root keeps (TRVHTMLSaveProperties, created on first use by
// TRVDataRootProperties::HTMLSaveProperties and published by the viewer control).
#pragma once

#include <cstdint>

#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Persistence.h"
#include "rtl/Types.h"

// The HTML export settings as plain values: kept by TRVHTMLSaveProperties for a document and
// copied into the state of each save (TRVHTMLSavingData). The defaults are a bare save's; a
// document's properties start with checkpoint names and the prefixes "img" and "cp".
struct TRVHTMLSaveSettings {
    TRVHTMLEncoding Encoding = rvhtmleUTF8;
    // The charset to declare instead of the computed one.
    String EncodingStr;
    TRVHTMLVersion HTMLVersion = rvhtmlvHTML;
    TRVHTMLSavingType HTMLSavingType = rvhtmlstNormal;
    TRVHTMLSaveImageOptions ImageOptions;
    TRVCSSSavingType CSSSavingType = rvcssstStyleSheet;
    TRVHTMLCSSSaveOptions CSSOptions;
    TRVHTMLListMarkerSavingType ListMarkerSavingType = rvhtmlmstNormal;
    bool Default0Style = false;
    bool SaveHeaderAndFooter = false;
    bool UseCheckpointNames = false;
    String ImagesPrefix;
    String CheckpointsPrefix;
    String ExtraStyles;
    String ExternalCSSFileName;

    bool operator==(const TRVHTMLSaveSettings&) const = default;
};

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
    // Every setting at once (PreferInlineImages is not one).
    const TRVHTMLSaveSettings& Settings() const { return FSettings; }

    TRVHTMLEncoding Encoding() const { return FSettings.Encoding; }
    void SetEncoding(TRVHTMLEncoding Value);
    const String& EncodingStr() const { return FSettings.EncodingStr; }
    void SetEncodingStr(const String& Value);
    TRVHTMLVersion HTMLVersion() const { return FSettings.HTMLVersion; }
    void SetHTMLVersion(TRVHTMLVersion Value);
    TRVHTMLSavingType HTMLSavingType() const { return FSettings.HTMLSavingType; }
    void SetHTMLSavingType(TRVHTMLSavingType Value);
    TRVHTMLSaveImageOptions ImageOptions() const { return FSettings.ImageOptions; }
    void SetImageOptions(TRVHTMLSaveImageOptions Value);
    TRVCSSSavingType CSSSavingType() const { return FSettings.CSSSavingType; }
    void SetCSSSavingType(TRVCSSSavingType Value);
    TRVHTMLCSSSaveOptions CSSOptions() const { return FSettings.CSSOptions; }
    void SetCSSOptions(TRVHTMLCSSSaveOptions Value);
    TRVHTMLListMarkerSavingType ListMarkerSavingType() const { return FSettings.ListMarkerSavingType; }
    void SetListMarkerSavingType(TRVHTMLListMarkerSavingType Value);
    bool Default0Style() const { return FSettings.Default0Style; }
    void SetDefault0Style(bool Value);
    bool SaveHeaderAndFooter() const { return FSettings.SaveHeaderAndFooter; }
    void SetSaveHeaderAndFooter(bool Value);
    bool UseCheckpointNames() const { return FSettings.UseCheckpointNames; }
    void SetUseCheckpointNames(bool Value);
    const String& ImagesPrefix() const { return FSettings.ImagesPrefix; }
    void SetImagesPrefix(const String& Value);
    const String& CheckpointsPrefix() const { return FSettings.CheckpointsPrefix; }
    void SetCheckpointsPrefix(const String& Value);
    const String& ExtraStyles() const { return FSettings.ExtraStyles; }
    void SetExtraStyles(const String& Value);
    const String& ExternalCSSFileName() const { return FSettings.ExternalCSSFileName; }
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
    TRVHTMLSaveSettings FSettings;
};
