// Feeds arbitrary text to the Markdown inline parser: the first byte chooses the options (line
// breaks kept, spaces collapsed in text and in code, whether the application accepts tags and
// asks for closing tags); the rest is the block's text as UTF-8 (malformed bytes become U+FFFD,
// LF becomes the CR line end). A few link definitions are known. Checks: the objects of every
// level lie inside the text in order and inside their container, containers nest within the
// bound, and every reported run is within the text's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_html/fmxRVMarkdownInlineParser.h"

namespace {

void Check(const TRVMDInlineObjectList* List, Integer From, Integer To, Integer Depth) {
    if (Depth > TRVMarkdownInlineParser::MaxNesting + 1) __builtin_trap();
    Integer pos = From;
    for (Integer k = 0; k < List->Count(); ++k) {
        const TRVMDInlineObject* o = List->Obj(k);
        if (o->ObjectType == rvmdiotDelimiter) __builtin_trap();  // none survive emphasis processing
        if (o->FromIndex < pos || o->ToIndex < o->FromIndex || o->ToIndex > To) __builtin_trap();
        pos = o->ToIndex + 1;
        if (auto* c = dynamic_cast<const TRVMDInlineContainer*>(o)) Check(c->Items(), o->FromIndex, o->ToIndex, Depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    String text = rtl::UTF8DecodeLenient(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    for (Char& c : text)
        if (c == u'\n') c = u'\r';
    TRVMarkdownLinkDefinitionList defs;
    defs.AddDefinition(u"foo", u"/url", u"title");
    defs.AddDefinition(u"a", u"b", u"");
    defs.AddDefinition(u"x y", u"<z>", u"&amp;");
    TRVMarkdownInlineParser parser;
    parser.LinkDefinitions = &defs;
    parser.KeepLineBreaks = flags & 1;
    parser.CollapseSpacesInText = !(flags & 2);
    parser.CollapseSpacesInCode = !(flags & 4);
    const bool closeTags = flags & 16;
    if (flags & 8)
        parser.OnCustomHTMLTagParse = [closeTags](TRVMarkdownInlineParser*, const String& Name, TRVStringList*,
                                                  TRVMDCustomHTMLTagType& Processing, bool& NeedCloseTag) {
            Processing = Name.size() % 2 ? rvmdchtText : rvmdchtItem;
            NeedCloseTag = closeTags;
        };
    size_t reported = 0;
    parser.OnText = [&](TRVMarkdownInlineParser*, const String& T, TRVMDPosition, PRVMDTextInfo I) {
        reported += T.size();
        if (I->EmphasisCounter < 0 || I->StrongCounter < 0) __builtin_trap();
    };
    parser.OnImage = [](TRVMarkdownInlineParser*, TRVMDPosition, const String&, const String&, const String&,
                        PRVMDTextInfo) {};
    parser.OnCustomHTMLTagOutput = [](TRVMarkdownInlineParser*, const String&, const String&, TRVStringList*,
                                      TRVMDCustomHTMLTagType, TRVMDPosition, PRVMDTextInfo) {};
    parser.Parse(text);
    Check(parser.Objects(), 1, Integer(text.size()), 1);
    parser.Output();
    // Text is reported once at most, except for "mailto:"-free autolink text and decoded references,
    // which are never longer than what they came from.
    if (reported > text.size()) __builtin_trap();
    return 0;
}
