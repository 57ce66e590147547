// The XML layer of the DOCX reader: one package part parsed into a document (pugixml underneath),
// and the small set of operations the reader performs on it: child look-up by qualified or local
// name and namespace URI, first child and next sibling, attributes ("" when missing), text,
// node names. Node handles hold their document alive, so a node found by one routine stays valid
// after the routine returns.
//
// Safety: no DOCTYPE processing (no external entity, no file or network access, no entities
// beyond the five predefined ones and character references, so no exponential growth), and
// elements nest at most RVXMLMaxDepth deep: a deeper part counts as damaged, like malformed XML,
// so every walk over a part is bounded. Namespaces are resolved once per part at load time, so
// a look-up costs the same at any depth.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

inline constexpr Integer RVXMLMaxDepth = 1000;

// Raised by RVLoadXMLDocument for a part that is not well-formed XML or nests too deep.
class ERVXMLError : public rtl::Exception, public rtl::TInputCheckError {
public:
    using rtl::Exception::Exception;
    // The byte offset in the part where malformed XML was found; -1 when not known.
    Int64 Offset = -1;
    // The part is well-formed as far as it was read, but its elements nest deeper than
    // RVXMLMaxDepth.
    bool TooDeep = false;
    // The part did not fit in memory.
    bool OutOfMemory = false;
};

class TRVXMLDocument;

// A handle of one node (element, text, comment, ...) or nil. Holding it keeps the document alive.
class TRVXMLNode {
public:
    TRVXMLNode() = default;
    explicit operator bool() const { return FNode != nullptr; }
    bool IsNil() const { return FNode == nullptr; }
    bool operator==(const TRVXMLNode& Other) const { return FNode == Other.FNode; }
    // The next sibling node of any kind; nil after the last.
    TRVXMLNode NextSibling() const;
    // The number of child nodes of any kind.
    Integer ChildCount() const;
    // The parent node; nil for the document element.
    TRVXMLNode Parent() const;
    pugi::xml_node_struct* Raw() const { return FNode; }
    const std::shared_ptr<const TRVXMLDocument>& Document() const { return FDoc; }

private:
    friend class TRVXMLDocument;
    friend struct TRVXMLNodeAccess;
    TRVXMLNode(std::shared_ptr<const TRVXMLDocument> Doc, pugi::xml_node_struct* Node)
        : FDoc(std::move(Doc)), FNode(Node) {}
    std::shared_ptr<const TRVXMLDocument> FDoc;
    pugi::xml_node_struct* FNode = nullptr;
};

// One parsed part. Created by RVLoadXMLDocument; shared by every handle of its nodes.
class TRVXMLDocument : public std::enable_shared_from_this<TRVXMLDocument> {
public:
    ~TRVXMLDocument();
    // The root element; nil for a document without one (which does not load).
    TRVXMLNode DocumentElement() const;
    // A handle of a raw node of this document.
    TRVXMLNode Wrap(pugi::xml_node_struct* Node) const;
    // The namespace URI of an element's prefix (UTF-8), "" when it has none.
    const std::string& NamespaceOf(pugi::xml_node_struct* Element) const;

    struct TImpl;

private:
    friend std::shared_ptr<TRVXMLDocument> RVLoadXMLDocumentFromBytes(std::string_view Bytes);
    friend std::shared_ptr<TRVXMLDocument> RVLoadXMLDocumentInPlace(std::unique_ptr<rtl::TMemoryStream> Stream);
    TRVXMLDocument();
    std::unique_ptr<TImpl> FImpl;
};

using TRVXMLDocumentRef = std::shared_ptr<TRVXMLDocument>;

// Parses the whole stream (from its start, whatever its position) as UTF-8. Raises ERVXMLError
// for malformed XML, a part without an element or elements nested deeper than RVXMLMaxDepth.
TRVXMLDocumentRef RVLoadXMLDocument(rtl::TStream* Stream);
// The same over bytes in memory.
TRVXMLDocumentRef RVLoadXMLDocumentFromBytes(std::string_view Bytes);
// The same over a stream the document takes: it is parsed where it lies, with no copy, and
// lives as long as the document (its bytes are changed by the parse).
TRVXMLDocumentRef RVLoadXMLDocumentInPlace(std::unique_ptr<rtl::TMemoryStream> Stream);

// The first child element whose qualified name or local name equals Name and, when NamespaceURI
// is not empty, whose namespace URI equals it; direct children only; nil when none.
TRVXMLNode RVFindXMLChild(const TRVXMLNode& Node, const TRVUnicodeString& Name, const TRVUnicodeString& NamespaceURI);
// The same with UTF-8 name and URI (no conversion on each call).
TRVXMLNode RVFindXMLChildA(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI);
// Found[k] := RVFindXMLChildA(Node, Names[k], NamespaceURI) for every k, found in one pass over
// the children (Found holds as many nodes as Names).
void RVFindXMLChildrenA(const TRVXMLNode& Node, std::span<const std::string_view> Names,
                        std::string_view NamespaceURI, std::span<TRVXMLNode> Found);
// The first child node of any kind; nil when none.
TRVXMLNode RVGetXMLFirstChild(const TRVXMLNode& Node);
// The next sibling node of any kind; nil after the last.
inline TRVXMLNode RVGetXMLNextSibling(const TRVXMLNode& Node) { return Node.NextSibling(); }
// The value of the attribute of that qualified name; "" when missing (or for a nil node).
TRVUnicodeString RVGetXMLAttr(const TRVXMLNode& Node, const TRVUnicodeString& Name);
TRVUnicodeString RVGetXMLAttrA(const TRVXMLNode& Node, std::string_view Name);
// True when the element has the attribute (empty or not).
bool RVHasXMLAttr(const TRVXMLNode& Node, std::string_view Name);
// The attribute read by RVStrToIntDefW; Default when missing or not an integer.
Integer RVGetXMLAttrInt(const TRVXMLNode& Node, const TRVUnicodeString& Name, Integer Default);
// The character data of the node and all its descendants, in document order, unchanged
// (white space kept).
TRVUnicodeString RVGetXMLText(const TRVXMLNode& Node);
// The qualified name as written ("w:p"); "" for nodes without a name (text, nil).
TRVUnicodeString RVGetXMLNodeName(const TRVXMLNode& Node);
// The qualified name as UTF-8, without conversion.
std::string_view RVGetXMLNodeNameA(const TRVXMLNode& Node);
// The qualified name of an element as UTF-8; "" for any other node (and nil): the test for an
// element and its name in one call, for loops over children.
std::string_view RVGetXMLElementNameA(const TRVXMLNode& Node);
// The part of the name after the prefix ("p" for "w:p").
TRVUnicodeString RVGetXMLLocalName(const TRVXMLNode& Node);
// The namespace URI of an element ("" for other nodes and unprefixed names without a default
// namespace).
TRVUnicodeString RVGetXMLNamespaceURI(const TRVXMLNode& Node);
// True for an element (not text, comment, processing instruction, ...).
bool RVIsXMLElement(const TRVXMLNode& Node);
// Key := a text equal for two nodes exactly when their subtrees have the same kinds of nodes,
// names, attributes (in order) and texts; "" for a nil node.
void RVGetXMLSubtreeKey(const TRVXMLNode& Node, std::string& Key);

// The memory of a freed parse tree is kept for the next parse. While a session is open (a reader
// parsing the parts of one package, one after the other) up to 128 MiB is kept, so the large
// main part of the next import reuses memory already mapped; when the last session closes, and
// while none is open, at most RVXMLIdleKeptParseBytes() stays kept and the rest goes back to the
// system, so an idle application does not hold the tree of its last import.
class TRVXMLParseSession {
public:
    TRVXMLParseSession();
    ~TRVXMLParseSession();
    TRVXMLParseSession(const TRVXMLParseSession&) = delete;
    TRVXMLParseSession& operator=(const TRVXMLParseSession&) = delete;
};
// The bytes kept from freed trees now, and the most kept while no session is open.
size_t RVXMLKeptParseBytes();
size_t RVXMLIdleKeptParseBytes();
