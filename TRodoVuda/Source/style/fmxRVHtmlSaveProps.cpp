/*
 * Holds the HTML saving options in one settings record, FSettings, and describes them to the
 * property system. The setters and Assign both write through Put, whereas the constructor fills
 * the record directly. The published list reads and writes through the same getters and setters
 * and repeats the constructor's defaults, so the two places have to agree. The inline-images
 * preference sits outside the record because it selects which image options count as the default.
 */
#include "style/fmxRVHtmlSaveProps.h"

using rtl::TPersistent;
using rtl::TPropList;

TRVHTMLSaveProperties::TRVHTMLSaveProperties(bool APreferInlineImages)
    : FPreferInlineImages(APreferInlineImages) {
    // The stored test of ImageOptions calls the same function with the same flag, so a new object
    // counts as unchanged.
    FSettings.ImageOptions = DefaultImageOptions(APreferInlineImages);
    // This value and the two prefixes below appear again as defaults in PublishedProperties.
    // Change both together, or a value skipped as default would differ from what a new object
    // holds.
    FSettings.UseCheckpointNames = true;
    FSettings.ImagesPrefix = u"img";
    FSettings.CheckpointsPrefix = u"cp";
}

// Name is pasted into the method name and also picks the record field, so both must be spelled
// alike: Encoding gives SetEncoding, which puts Value into FSettings.Encoding.
#define RV_HTML_SETTER(Name, Type)                                                \
    void TRVHTMLSaveProperties::Set##Name(Type Value) {                           \
        Put(FSettings.Name, Value);                                               \
    }
RV_HTML_SETTER(Encoding, TRVHTMLEncoding)
RV_HTML_SETTER(EncodingStr, const String&)
RV_HTML_SETTER(HTMLVersion, TRVHTMLVersion)
RV_HTML_SETTER(HTMLSavingType, TRVHTMLSavingType)
RV_HTML_SETTER(ImageOptions, TRVHTMLSaveImageOptions)
RV_HTML_SETTER(CSSSavingType, TRVCSSSavingType)
RV_HTML_SETTER(CSSOptions, TRVHTMLCSSSaveOptions)
RV_HTML_SETTER(ListMarkerSavingType, TRVHTMLListMarkerSavingType)
RV_HTML_SETTER(Default0Style, bool)
RV_HTML_SETTER(SaveHeaderAndFooter, bool)
RV_HTML_SETTER(UseCheckpointNames, bool)
RV_HTML_SETTER(ImagesPrefix, const String&)
RV_HTML_SETTER(CheckpointsPrefix, const String&)
RV_HTML_SETTER(ExtraStyles, const String&)
RV_HTML_SETTER(ExternalCSSFileName, const String&)
#undef RV_HTML_SETTER

void TRVHTMLSaveProperties::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TRVHTMLSaveProperties*>(Source)) {
        // Self-assignment leaves before Put is reached.
        if (s == this) return;
        // Copied along with the settings, and ahead of Put, because the default for ImageOptions
        // depends on it.
        FPreferInlineImages = s->FPreferInlineImages;
        Put(FSettings, s->FSettings);
        return;
    }
    // Reached for a null Source or one of another class; the base class decides what happens then.
    TPersistent::Assign(Source);
}

const TPropList& TRVHTMLSaveProperties::PublishedProperties() const {
    using C = TRVHTMLSaveProperties;
    // A string property stored only when it differs from Default.
    auto str = [](const char16_t* Name, const String& (C::*Get)() const, void (C::*Set)(const String&),
                   const char16_t* Default) {
        // The lambda below outlives this call, so it captures its own copy of the default text.
        const String def = Default;
        return rtl::StringProperty<C>(Name, Get, Set).Stored(
            [Get, def](const TPersistent* o) { return (static_cast<const C*>(o)->*Get)() != def; });
    };
    // Built once, on the first call, and shared by all objects; the accessors are therefore member
    // pointers, not bound to one instance. The names in braces carry no values, so keep them in
    // the order of their enum.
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
                // The default differs per object, so no constant can serve here: with the
                // preference on, a set equal to DefaultImageOptions(true) is not stored.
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
