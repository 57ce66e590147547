#include "style/fmxRVHtmlSaveProps.h"

using rtl::TPersistent;
using rtl::TPropList;

TRVHTMLSaveProperties::TRVHTMLSaveProperties(bool APreferInlineImages)
    : FPreferInlineImages(APreferInlineImages), FImageOptions(DefaultImageOptions(APreferInlineImages)) {}

#define RV_HTML_SETTER(Name, Type, Field)                                         \
    void TRVHTMLSaveProperties::Set##Name(Type Value) {                           \
        Put(Field, Value);                                                        \
    }
RV_HTML_SETTER(Encoding, TRVHTMLEncoding, FEncoding)
RV_HTML_SETTER(EncodingStr, const String&, FEncodingStr)
RV_HTML_SETTER(HTMLVersion, TRVHTMLVersion, FHTMLVersion)
RV_HTML_SETTER(HTMLSavingType, TRVHTMLSavingType, FHTMLSavingType)
RV_HTML_SETTER(ImageOptions, TRVHTMLSaveImageOptions, FImageOptions)
RV_HTML_SETTER(CSSSavingType, TRVCSSSavingType, FCSSSavingType)
RV_HTML_SETTER(CSSOptions, TRVHTMLCSSSaveOptions, FCSSOptions)
RV_HTML_SETTER(ListMarkerSavingType, TRVHTMLListMarkerSavingType, FListMarkerSavingType)
RV_HTML_SETTER(Default0Style, bool, FDefault0Style)
RV_HTML_SETTER(SaveHeaderAndFooter, bool, FSaveHeaderAndFooter)
RV_HTML_SETTER(UseCheckpointNames, bool, FUseCheckpointNames)
RV_HTML_SETTER(ImagesPrefix, const String&, FImagesPrefix)
RV_HTML_SETTER(CheckpointsPrefix, const String&, FCheckpointsPrefix)
RV_HTML_SETTER(ExtraStyles, const String&, FExtraStyles)
RV_HTML_SETTER(ExternalCSSFileName, const String&, FExternalCSSFileName)
#undef RV_HTML_SETTER

void TRVHTMLSaveProperties::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TRVHTMLSaveProperties*>(Source)) {
        if (s == this) return;
        FPreferInlineImages = s->FPreferInlineImages;
        SetEncoding(s->FEncoding);
        SetEncodingStr(s->FEncodingStr);
        SetHTMLVersion(s->FHTMLVersion);
        SetHTMLSavingType(s->FHTMLSavingType);
        SetImageOptions(s->FImageOptions);
        SetCSSSavingType(s->FCSSSavingType);
        SetCSSOptions(s->FCSSOptions);
        SetListMarkerSavingType(s->FListMarkerSavingType);
        SetDefault0Style(s->FDefault0Style);
        SetSaveHeaderAndFooter(s->FSaveHeaderAndFooter);
        SetUseCheckpointNames(s->FUseCheckpointNames);
        SetImagesPrefix(s->FImagesPrefix);
        SetCheckpointsPrefix(s->FCheckpointsPrefix);
        SetExtraStyles(s->FExtraStyles);
        SetExternalCSSFileName(s->FExternalCSSFileName);
        return;
    }
    TPersistent::Assign(Source);
}

const TPropList& TRVHTMLSaveProperties::PublishedProperties() const {
    using C = TRVHTMLSaveProperties;
    // A string property stored only when it differs from Default.
    auto str = [](const char16_t* Name, const String& (C::*Get)() const, void (C::*Set)(const String&),
                   const char16_t* Default) {
        const String def = Default;
        return rtl::StringProperty<C>(Name, Get, Set).Stored(
            [Get, def](const TPersistent* o) { return (static_cast<const C*>(o)->*Get)() != def; });
    };
    static const TPropList props{
        rtl::EnumProperty<C, TRVHTMLEncoding>(u"Encoding", &C::Encoding, &C::SetEncoding,
            {u"rvhtmleUTF8", u"rvhtmleANSI"}, rvhtmleUTF8),
        str(u"EncodingStr", &C::EncodingStr, &C::SetEncodingStr, u""),
        rtl::EnumProperty<C, TRVHTMLVersion>(u"HTMLVersion", &C::HTMLVersion, &C::SetHTMLVersion,
            {u"rvhtmlvHTML", u"rvhtmlvXHTML"}, rvhtmlvHTML),
        rtl::EnumProperty<C, TRVHTMLSavingType>(u"HTMLSavingType", &C::HTMLSavingType, &C::SetHTMLSavingType,
            {u"rvhtmlstNormal", u"rvhtmlstSimplified"}, rvhtmlstNormal),
        rtl::SetProperty<C, TRVHTMLSaveImageOptions>(u"ImageOptions", &C::ImageOptions, &C::SetImageOptions,
            {u"rvhtmlsioInlineImages", u"rvhtmlsioUseItemImageFileNames", u"rvhtmlsioImageSizes",
             u"rvhtmlsioImageSizeAttributes", u"rvhtmlsioOverrideImages", u"rvhtmlsioSuppressLinkUnderline"})
            .Stored([](const TPersistent* o) {
                const C* c = static_cast<const C*>(o);
                return c->ImageOptions() != DefaultImageOptions(c->PreferInlineImages());
            }),
        rtl::EnumProperty<C, TRVCSSSavingType>(u"CSSSavingType", &C::CSSSavingType, &C::SetCSSSavingType,
            {u"rvcssstStyleSheet", u"rvcssstInline"}, rvcssstStyleSheet),
        rtl::SetProperty<C, TRVHTMLCSSSaveOptions>(u"CSSOptions", &C::CSSOptions, &C::SetCSSOptions,
            {u"rvcsssoForceNonTextCSS", u"rvcsssoNoDefCSSStyle"}, TRVHTMLCSSSaveOptions{}),
        rtl::EnumProperty<C, TRVHTMLListMarkerSavingType>(u"ListMarkerSavingType", &C::ListMarkerSavingType,
            &C::SetListMarkerSavingType, {u"rvhtmlmstNormal", u"rvhtmlmstAsText"}, rvhtmlmstNormal),
        rtl::BooleanProperty<C>(u"Default0Style", &C::Default0Style, &C::SetDefault0Style, false),
        rtl::BooleanProperty<C>(u"SaveHeaderAndFooter", &C::SaveHeaderAndFooter, &C::SetSaveHeaderAndFooter, false),
        rtl::BooleanProperty<C>(u"UseCheckpointNames", &C::UseCheckpointNames, &C::SetUseCheckpointNames, true),
        str(u"ImagesPrefix", &C::ImagesPrefix, &C::SetImagesPrefix, u"img"),
        str(u"CheckpointsPrefix", &C::CheckpointsPrefix, &C::SetCheckpointsPrefix, u"cp"),
        str(u"ExtraStyles", &C::ExtraStyles, &C::SetExtraStyles, u""),
        str(u"ExternalCSSFileName", &C::ExternalCSSFileName, &C::SetExternalCSSFileName, u"")};
    return props;
}
