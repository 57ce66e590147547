// Feeds arbitrary text (UTF-8, malformed bytes become U+FFFD) to the CSS reader, as a style sheet
// and as a "style" attribute, adds the selectors in cascade order and matches them against a
// small fixed element stack. Every sheet an import names is served as the input itself, so
// import cycles and chains are exercised. Checks: rule indexes are positions, the cascade list
// is sorted, and imports stay within their limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlReader.h"

namespace {

class TFuzzHost : public TRVCSSReaderHost {
public:
    TFuzzHost(const String& AText, TRVCSSList* AStyles) : Text(AText), Styles(AStyles) {}
    bool CheckMediaQueries(const TRVStringList* Queries) override {
        return Queries->Count() == 0 || (Queries->Strings(0).size() % 2) == 0;
    }
    bool CheckMediaQueriesStr(const String& Queries) override { return Queries.size() % 3 != 1; }
    const String& Text;
    TRVCSSList* Styles;
    Integer Loads = 0;

protected:
    void DoLoadExternalCSS(const String& FileName, TRVCodePage) override {
        ++Loads;
        TRVCSSReader::ReadCSS(Text, Styles, 1, false, FileName, this);
    }
};

TRVTagInfo* Element(const String& Name, std::initializer_list<const char16_t*> Attributes, TRVTagInfo* Parent) {
    auto* tag = new TRVTagInfo(Name);
    for (const char16_t* a : Attributes) tag->Attributes()->Add(a);
    tag->FillClassesAndID();
    TRVTagInfo::DoOnInsertChild(Parent, tag, false);
    return tag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = rtl::UTF8DecodeLenient(std::string_view(reinterpret_cast<const char*>(data), size));
    TRVCSSList rules(true);
    TFuzzHost host(text, &rules);
    TRVCSSReader::ReadCSS(text, &rules, 1, false, u"/base/", &host);
    TRVCSSReader::ReadCSS(text, &rules, 2, true, u"/base/", &host);
    if (host.Loads > TRVCSSReaderHost::MaxSheets) __builtin_trap();
    for (Integer i = 0; i < rules.Count(); ++i)
        if (rules.GetItem(i)->Index() != i) __builtin_trap();

    TRVCSSComplexSelectorList selectors;
    selectors.AddFromList(&rules, 0);
    for (Integer i = 1; i < selectors.Count(); ++i) {
        const TRVCSSComplexSelector* a = selectors.GetItem(i - 1);
        const TRVCSSComplexSelector* b = selectors.GetItem(i);
        if (a->CSSItem()->Priority() > b->CSSItem()->Priority()) __builtin_trap();
        if (a->CSSItem()->Priority() == b->CSSItem()->Priority() && a->Specificity() > b->Specificity())
            __builtin_trap();
    }

    TRVTagInfoStack stack;
    TRVTagInfo* html = Element(u"html", {u"lang=en-US"}, nullptr);
    stack.Push(html);
    TRVTagInfo* body = Element(u"body", {u"class=main page", u"id=top"}, html);
    stack.Push(body);
    TRVTagInfo* ul = Element(u"ul", {u"title=", u"data-x=a b c"}, body);
    stack.Push(ul);
    std::unique_ptr<TRVTagInfo> li(Element(u"li", {u"class=item", u"type=TEXT", u"href=https://x.org/a.pdf"}, ul));
    for (Integer i = 0; i < selectors.Count(); ++i) {
        selectors.GetItem(i)->IsTagMatched(li.get(), &stack);
        selectors.GetItem(i)->IsTagMatched(ul, nullptr);
    }
    if (!rules.Count()) return 0;
    // Replacing values in the first rule keeps the rule count.
    const Integer before = rules.Count();
    if (rules.GetItem(0)->Selectors()->Count() > 0)
        rules.ReplaceValuesFor(rules.GetItem(0)->Selectors()->Strings(0), before, {u"color"}, {u"red"});
    if (rules.Count() != before) __builtin_trap();
    return 0;
}
