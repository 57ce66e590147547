// Settings of HTML saving shared by the writers and the style fragments, and the persistent HTML
// export settings that a document root keeps (TRVHTMLSaveProperties, created on first use by
// TRVDataRootProperties::HTMLSaveProperties and published by the viewer control).
#pragma once

#include <cstdint>

#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Persistence.h"
#include "rtl/Types.h"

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
