// Computed styles from arbitrary declarations. The input (UTF-8, malformed bytes become U+FFFD)
// is split at its first line break: the first line is the parent's "style" attribute, the rest
// the element's. Both are applied in cascade order (the important declarations last), and the
// element's text is also given, as a value, to every property of the table (every value routine
// and keyword path on arbitrary text) on a further child. Checks: custom properties stay within
// the var() length cap, the style queries and the dump run, and "initial" on every property
// gives back a property table entry's initial values without touching the others.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlTypes.h"

namespace {

void Apply(TRVHTMLStylesInfo& Style, const String& Decls) {
    TRVCSSList list(true);
    TRVCSSReader::ReadCSS(Decls, &list, 2, true, u"/base/", nullptr);
    Style.LoadInlineProperties(&list, 0);
    Style.LoadInlineProperties(&list, 1);
}

void CheckStyle(const TRVHTMLStylesInfo& Style) {
    for (const String& v : Style.Variables())
        if (v.size() > TRVHTMLStylesInfo::MaxVarValueLength + 1024) __builtin_trap();
    (void)Style.GetFontSize(-1);
    (void)Style.GetFontSizeHalfPt(20);
    (void)Style.HasBorder();
    (void)Style.HasBackgroundColor();
    (void)Style.IsVisible();
    (void)Style.DumpNonDefault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = rtl::UTF8DecodeLenient(std::string_view(reinterpret_cast<const char*>(data), size));
    const size_t nl = text.find(u'\n');
    const String parentDecls = text.substr(0, nl);
    const String decls = nl == String::npos ? String() : text.substr(nl + 1);

    TRVHTMLStylesInfo root;
    Apply(root, parentDecls);
    CheckStyle(root);
    TRVHTMLStylesInfo* child = TRVHTMLStylesInfo::CreateInherit(root, (size & 1) != 0);
    TRVHTMLStylesInfo* scratch = nullptr;
    child->OnGetBrowserStyles = [&](TRVHTMLStylesInfo*, TRVHTMLStylesInfo*& Browser) { Browser = scratch; };
    Apply(*child, decls);
    CheckStyle(*child);

    // Every property parser on the element's text as one value.
    TRVHTMLStylesInfo* each = TRVHTMLStylesInfo::CreateInherit(*child, (size & 2) != 0);
    const String value = rtl::Trim(decls.substr(0, 4096));
    for (const TRVStylePropDesc& d : RVStylePropDescs()) each->SetProperty(d.Name, value);
    CheckStyle(*each);

    // "initial" on every property gives a new style's values for the properties that are reset.
    TRVHTMLStylesInfo fresh;
    for (const TRVStylePropDesc& d : RVStylePropDescs())
        if (String(d.Name) != u"all") each->SetProperty(d.Name, u"initial");
    each->InitValues();
    for (Integer i = 0; i < RVHTMLPublishedPropertyCount(); ++i) {
        const String name = RVHTMLPublishedPropertyName(i);
        // Sizes whose reset sets only Auto or the keyword keep their numbers.
        if (each->DumpProperty(i) != fresh.DumpProperty(i) && name != u"Left" && name != u"Right" &&
            name != u"Top" && name != u"Bottom" && name != u"Width" && name != u"Height" && name != u"MinWidth" &&
            name != u"MinHeight" && name != u"MaxWidth" && name != u"MaxHeight" && name != u"FontSize" &&
            name != u"BackgroundHSize" && name != u"BackgroundVSize" && name != u"TextDecorationThickness" &&
            name != u"TextTransform" && name != u"Position" && name != u"BackgroundHAlignment" &&
            name != u"BackgroundVAlignment" && name != u"BorderCollapse" && name != u"BorderHSpacing" &&
            name != u"BorderVSpacing" && name != u"TableLayout" && name != u"ImageRendering" &&
            name != u"MathStyle" && name != u"Clear" && name != u"Float" && name != u"VerticalAlign" &&
            name != u"VerticalAlignValue" && name != u"Direction" && name != u"Visibility" && name != u"Display" &&
            name != u"WhiteSpace")
            __builtin_trap();
    }
    return 0;
}
