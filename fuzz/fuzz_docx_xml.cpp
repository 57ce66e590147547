// Fuzz target: the XML layer of the DOCX reader over arbitrary bytes: load, walk every node,
// resolve namespaces, look children up, read attributes and text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_word/fmxRVXmlDoc.h"

namespace {
const char* const MainNS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRVXMLDocumentRef doc;
    try {
        doc = RVLoadXMLDocumentFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rtl::Exception&) {
        return 0;
    }
    TRVXMLNode root = doc->DocumentElement();
    if (!root) __builtin_trap();
    // Pre-order walk without recursion; the depth is bounded by the loader.
    size_t visited = 0, depth = 0;
    TRVXMLNode cur = root;
    while (cur) {
        ++visited;
        if (RVIsXMLElement(cur)) {
            (void)RVGetXMLNamespaceURI(cur);
            (void)RVGetXMLLocalName(cur);
            (void)RVGetXMLAttr(cur, u"w:val");
            (void)RVGetXMLAttrInt(cur, u"w:w", -1);
            if (visited < 200) (void)RVGetXMLText(cur);
            std::string name(RVGetXMLNodeNameA(cur));
            TRVXMLNode byName = RVFindXMLChildA(cur.Parent() ? cur.Parent() : cur, name, "");
            if (cur.Parent() && !byName) __builtin_trap();  // an element finds itself (or an earlier twin)
            (void)RVFindXMLChildA(cur, "w:p", MainNS);
        }
        if (TRVXMLNode c = RVGetXMLFirstChild(cur)) {
            cur = c;
            ++depth;
            if (depth > size_t(RVXMLMaxDepth)) __builtin_trap();
            continue;
        }
        while (cur && !(cur == root) && !cur.NextSibling()) {
            cur = cur.Parent();
            --depth;
        }
        if (!cur || cur == root) break;
        cur = cur.NextSibling();
    }
    (void)RVGetXMLText(root);
    return 0;
}
