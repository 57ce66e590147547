#include "import_word/fmxRVXmlDoc.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"

namespace {

using pugi::xml_node_struct;

inline pugi::xml_node node(xml_node_struct* p) { return pugi::xml_node(p); }

inline std::string_view prefixOf(const char* QName) {
    const char* colon = std::strchr(QName, ':');
    return colon ? std::string_view(QName, size_t(colon - QName)) : std::string_view();
}

inline std::string_view localOf(const char* QName) {
    const char* colon = std::strchr(QName, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(QName);
}

const std::string EmptyString;

}  // namespace

struct TRVXMLDocument::TImpl {
    // The bytes a document parsed in place lies in (declared first: freed after the tree).
    std::unique_ptr<rtl::TMemoryStream> Buffer;
    pugi::xml_document Doc;
    // Namespace URIs, interned; index 0 is "".
    std::vector<std::string> Uris{std::string()};
    // Prefix ("" for the default namespace) -> URI index, as declared on the document element.
    std::unordered_map<std::string, size_t> RootMap;
    // Elements whose prefix resolves to something else than the root's declarations give.
    std::unordered_map<xml_node_struct*, size_t> Overrides;

    size_t Intern(std::string_view Uri, std::unordered_map<std::string, size_t>& Index) {
        if (Uri.empty()) return 0;
        auto [it, added] = Index.emplace(std::string(Uri), Uris.size());
        if (added) Uris.emplace_back(Uri);
        return it->second;
    }

    // One walk over the whole tree, without recursion: checks the depth and resolves the
    // namespace of every element once.
    void Prepare() {
        pugi::xml_node root = Doc.document_element();
        if (!root) throw ERVXMLError("XML document has no element");
        std::unordered_map<std::string, size_t> uriIndex;
        // Prefix -> stack of URI indexes in scope.
        std::unordered_map<std::string, std::vector<size_t>> scope;
        scope["xml"].push_back(Intern("http://www.w3.org/XML/1998/namespace", uriIndex));
        struct Frame {
            xml_node_struct* Node;
            std::vector<std::string> Declared;
        };
        std::vector<Frame> stack;
        // Bumped whenever the declarations in scope change. Elements mostly repeat the prefix of
        // the element before them under the same declarations: their resolution is reused then.
        uint64_t generation = 0, cachedGeneration = ~uint64_t(0);
        std::string cachedPrefix;
        size_t cachedUri = 0;
        bool cachedOverride = false;

        auto enter = [&](xml_node_struct* e) {
            Frame f{e, {}};
            for (pugi::xml_attribute a = node(e).first_attribute(); a; a = a.next_attribute()) {
                const char* n = a.name();
                std::string prefix;
                if (std::strcmp(n, "xmlns") == 0)
                    prefix.clear();
                else if (std::strncmp(n, "xmlns:", 6) == 0)
                    prefix = n + 6;
                else
                    continue;
                scope[prefix].push_back(Intern(a.value(), uriIndex));
                f.Declared.push_back(std::move(prefix));
            }
            if (!f.Declared.empty()) ++generation;
            stack.push_back(std::move(f));
            if (stack.size() > size_t(RVXMLMaxDepth)) throw ERVXMLError("XML elements nest too deep");
            if (stack.size() == 1) {
                for (auto& [prefix, uris] : scope)
                    if (!uris.empty()) RootMap[prefix] = uris.back();
                ++generation;
            }
            const std::string_view prefixView = prefixOf(node(e).name());
            if (generation != cachedGeneration || prefixView != cachedPrefix) {
                std::string prefix(prefixView);
                auto it = scope.find(prefix);
                size_t uri = (it == scope.end() || it->second.empty()) ? 0 : it->second.back();
                auto r = RootMap.find(prefix);
                size_t rootUri = r == RootMap.end() ? 0 : r->second;
                cachedGeneration = generation;
                cachedPrefix = std::move(prefix);
                cachedUri = uri;
                cachedOverride = uri != rootUri;
            }
            if (cachedOverride) Overrides[e] = cachedUri;
        };
        auto leave = [&]() {
            if (!stack.back().Declared.empty()) ++generation;
            for (const std::string& p : stack.back().Declared) scope[p].pop_back();
            stack.pop_back();
        };

        xml_node_struct* cur = root.internal_object();
        enter(cur);
        while (!stack.empty()) {
            // Descend to the first element child, else move to the next element sibling,
            // leaving every finished element on the way up.
            pugi::xml_node child = node(cur).first_child();
            while (child && child.type() != pugi::node_element) child = child.next_sibling();
            if (child) {
                cur = child.internal_object();
                enter(cur);
                continue;
            }
            for (;;) {
                xml_node_struct* done = stack.back().Node;
                leave();
                if (stack.empty()) break;
                pugi::xml_node sib = node(done).next_sibling();
                while (sib && sib.type() != pugi::node_element) sib = sib.next_sibling();
                if (sib) {
                    cur = sib.internal_object();
                    enter(cur);
                    break;
                }
            }
        }
    }
};

TRVXMLDocument::TRVXMLDocument() : FImpl(std::make_unique<TImpl>()) {}
TRVXMLDocument::~TRVXMLDocument() = default;

TRVXMLNode TRVXMLDocument::DocumentElement() const { return Wrap(FImpl->Doc.document_element().internal_object()); }

TRVXMLNode TRVXMLDocument::Wrap(xml_node_struct* Node) const {
    if (!Node) return {};
    return TRVXMLNode(shared_from_this(), Node);
}

const std::string& TRVXMLDocument::NamespaceOf(xml_node_struct* Element) const {
    if (!Element || node(Element).type() != pugi::node_element) return EmptyString;
    if (!FImpl->Overrides.empty()) {
        auto it = FImpl->Overrides.find(Element);
        if (it != FImpl->Overrides.end()) return FImpl->Uris[it->second];
    }
    std::string_view prefix = prefixOf(node(Element).name());
    auto it = FImpl->RootMap.find(std::string(prefix));
    return it == FImpl->RootMap.end() ? EmptyString : FImpl->Uris[it->second];
}

TRVXMLDocumentRef RVLoadXMLDocumentFromBytes(std::string_view Bytes) {
    TRVXMLDocumentRef doc(new TRVXMLDocument());
    // Character data comes back unchanged, white-space-only text included; DOCTYPE is skipped,
    // never processed.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result r = doc->FImpl->Doc.load_buffer(Bytes.data(), Bytes.size(), options, pugi::encoding_utf8);
    if (!r) throw ERVXMLError("XML parse error");
    doc->FImpl->Prepare();
    return doc;
}

TRVXMLDocumentRef RVLoadXMLDocumentInPlace(std::unique_ptr<rtl::TMemoryStream> Stream) {
    if (!Stream) throw ERVXMLError("XML parse error");
    TRVXMLDocumentRef doc(new TRVXMLDocument());
    TRVXMLDocument::TImpl& impl = *doc->FImpl;
    impl.Buffer = std::move(Stream);
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result r = impl.Buffer->Size() > 0
        ? impl.Doc.load_buffer_inplace(impl.Buffer->Memory(), size_t(impl.Buffer->Size()), options, pugi::encoding_utf8)
        : impl.Doc.load_buffer("", 0, options, pugi::encoding_utf8);
    if (!r) throw ERVXMLError("XML parse error");
    impl.Prepare();
    return doc;
}

TRVXMLDocumentRef RVLoadXMLDocument(rtl::TStream* Stream) {
    if (!Stream) throw ERVXMLError("XML parse error");
    if (auto* mem = dynamic_cast<rtl::TCustomMemoryStream*>(Stream))
        return RVLoadXMLDocumentFromBytes(std::string_view(static_cast<const char*>(mem->Memory()), size_t(mem->Size())));
    Stream->SetPosition(0);
    RawByteString bytes = Stream->ReadRemainingBytes();
    return RVLoadXMLDocumentFromBytes(bytes);
}

// ---------------------------------------------------------------- nodes

// A node of the same document shares this handle's hold on it (no look-up of the document's
// own reference, which every step of a walk would cost).
TRVXMLNode TRVXMLNode::NextSibling() const {
    if (!FNode) return {};
    xml_node_struct* next = node(FNode).next_sibling().internal_object();
    if (!next) return {};
    return TRVXMLNode(FDoc, next);
}

TRVXMLNode TRVXMLNode::Parent() const {
    if (!FNode) return {};
    pugi::xml_node p = node(FNode).parent();
    if (!p || p.type() == pugi::node_document) return {};
    return TRVXMLNode(FDoc, p.internal_object());
}

Integer TRVXMLNode::ChildCount() const {
    Integer n = 0;
    if (FNode)
        for (pugi::xml_node c = node(FNode).first_child(); c; c = c.next_sibling()) ++n;
    return n;
}

TRVXMLNode RVFindXMLChildA(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI) {
    if (!Node) return {};
    for (pugi::xml_node c = node(Node.Raw()).first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* qname = c.name();
        if (Name != qname && Name != localOf(qname)) continue;
        if (!NamespaceURI.empty() && Node.Document()->NamespaceOf(c.internal_object()) != NamespaceURI) continue;
        return Node.Document()->Wrap(c.internal_object());
    }
    return {};
}

TRVXMLNode RVFindXMLChild(const TRVXMLNode& Node, const TRVUnicodeString& Name, const TRVUnicodeString& NamespaceURI) {
    return RVFindXMLChildA(Node, rtl::UTF8Encode(Name), rtl::UTF8Encode(NamespaceURI));
}

TRVXMLNode RVGetXMLFirstChild(const TRVXMLNode& Node) {
    if (!Node) return {};
    return Node.Document()->Wrap(node(Node.Raw()).first_child().internal_object());
}

TRVUnicodeString RVGetXMLAttrA(const TRVXMLNode& Node, std::string_view Name) {
    if (!Node) return {};
    for (pugi::xml_attribute a = node(Node.Raw()).first_attribute(); a; a = a.next_attribute())
        if (Name == a.name()) return rtl::UTF8DecodeLenient(a.value());
    return {};
}

bool RVHasXMLAttr(const TRVXMLNode& Node, std::string_view Name) {
    if (!Node) return false;
    for (pugi::xml_attribute a = node(Node.Raw()).first_attribute(); a; a = a.next_attribute())
        if (Name == a.name()) return true;
    return false;
}

TRVUnicodeString RVGetXMLAttr(const TRVXMLNode& Node, const TRVUnicodeString& Name) {
    return RVGetXMLAttrA(Node, rtl::UTF8Encode(Name));
}

Integer RVGetXMLAttrInt(const TRVXMLNode& Node, const TRVUnicodeString& Name, Integer Default) {
    return RVStrToIntDefW(RVGetXMLAttr(Node, Name), Default);
}

TRVUnicodeString RVGetXMLText(const TRVXMLNode& Node) {
    if (!Node) return {};
    pugi::xml_node start = node(Node.Raw());
    std::string text;
    // Pre-order walk of the subtree without recursion.
    pugi::xml_node cur = start;
    for (;;) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) text += cur.value();
        if (pugi::xml_node c = cur.first_child()) {
            cur = c;
            continue;
        }
        while (cur != start && !cur.next_sibling()) cur = cur.parent();
        if (cur == start) break;
        cur = cur.next_sibling();
    }
    return rtl::UTF8DecodeLenient(text);
}

std::string_view RVGetXMLNodeNameA(const TRVXMLNode& Node) {
    if (!Node) return {};
    pugi::xml_node n = node(Node.Raw());
    if (n.type() != pugi::node_element && n.type() != pugi::node_pi && n.type() != pugi::node_declaration) return {};
    return n.name();
}

TRVUnicodeString RVGetXMLNodeName(const TRVXMLNode& Node) { return rtl::UTF8DecodeLenient(RVGetXMLNodeNameA(Node)); }

TRVUnicodeString RVGetXMLLocalName(const TRVXMLNode& Node) {
    if (!RVIsXMLElement(Node)) return {};
    return rtl::UTF8DecodeLenient(localOf(node(Node.Raw()).name()));
}

TRVUnicodeString RVGetXMLNamespaceURI(const TRVXMLNode& Node) {
    if (!Node) return {};
    return rtl::UTF8DecodeLenient(Node.Document()->NamespaceOf(Node.Raw()));
}

bool RVIsXMLElement(const TRVXMLNode& Node) { return Node && node(Node.Raw()).type() == pugi::node_element; }
