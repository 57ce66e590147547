#include "import_word/fmxRVXmlDoc.h"

#include <pugixml.hpp>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"

namespace {

using pugi::xml_node_struct;

// The error of a part whose elements nest deeper than RVXMLMaxDepth.
ERVXMLError TooDeepError() {
    ERVXMLError error("XML elements nest too deep");
    error.TooDeep = true;
    return error;
}

// The error of a part the parser refused: malformed at the offset it names, or too large for
// the memory there is.
ERVXMLError ParseError(const pugi::xml_parse_result& R) {
    ERVXMLError error("XML parse error");
    error.Offset = Int64(R.offset);
    error.OutOfMemory = R.status == pugi::status_out_of_memory;
    return error;
}

// pugixml's node handle holds the node's pointer and nothing else, yet the library defines even
// its constructor and its test for nil out of line: on the hot paths handles and pointers are
// converted without those calls.
static_assert(sizeof(pugi::xml_node) == sizeof(xml_node_struct*) && std::is_trivially_copyable_v<pugi::xml_node>);
inline pugi::xml_node node(xml_node_struct* p) { return std::bit_cast<pugi::xml_node>(p); }
inline xml_node_struct* raw(pugi::xml_node n) { return std::bit_cast<xml_node_struct*>(n); }
// The same for an attribute handle: true when it stands for an attribute.
static_assert(sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);
inline bool present(pugi::xml_attribute a) { return std::bit_cast<pugi::xml_attribute_struct*>(a) != nullptr; }

inline std::string_view prefixOf(const char* QName) {
    const char* colon = std::strchr(QName, ':');
    return colon ? std::string_view(QName, size_t(colon - QName)) : std::string_view();
}

inline std::string_view localOf(const char* QName) {
    const char* colon = std::strchr(QName, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(QName);
}

const std::string EmptyString;

// How often "xmlns" occurs in Text: at least the number of namespace declarations, whose
// attribute names all begin with it.
size_t CountDeclarationNames(std::string_view Text) {
    size_t n = 0;
    for (size_t at = Text.find("xmlns"); at != std::string_view::npos; at = Text.find("xmlns", at + 5)) ++n;
    return n;
}

// ---------------------------------------------------------------- parse arena
//
// A large part parses into a tree of many megabytes. Allocated as pugixml's usual 32 KiB pages
// from the heap, that memory goes back to the system when the document is freed and every later
// parse faults it in again, page by page. The tree of one document is therefore carved from a
// few large blocks of its own (an arena, freed as a whole with the document); blocks of 2 MiB
// and more are marked for huge pages where the system offers them, so a big part costs a few
// hundred page faults instead of tens of thousands. The blocks of a freed tree are kept for the
// next parse (up to MaxCachedBytes in all, as the heap would keep them too), so a following
// import reuses memory that is already mapped instead of having every page cleared and faulted
// in again. (Marking kept blocks lazily free was tried: on reuse every page then costs a fault
// to set it dirty again, which made small parts slower than the plain heap.)
//
// pugixml takes one allocator for the whole process: the functions below carve from the arena
// of the parse running on this thread and fall back to malloc/free otherwise, and a block
// handed back is recognised by its address, so memory allocated before they were installed (or
// by other users of pugixml) is freed as before.
class TXMLArena {
public:
    TXMLArena() = default;
    TXMLArena(const TXMLArena&) = delete;
    TXMLArena& operator=(const TXMLArena&) = delete;
    ~TXMLArena();
    // Nullptr when the system has no memory for a new block.
    void* Allocate(size_t Size);

private:
    struct Block {
        char* Base;
        size_t Size;
    };
    static constexpr size_t FirstBlockSize = size_t(128) << 10;
    static constexpr size_t MaxBlockSize = size_t(16) << 20;
    static constexpr size_t HugePageSize = size_t(2) << 20;
    std::vector<Block> FBlocks;
    char* FCur = nullptr;
    size_t FLeft = 0;
    size_t FNextSize = FirstBlockSize;
};

// Start -> end of every arena block mapped in the process (in use or kept for reuse).
std::mutex ArenaRangesLock;
std::map<uintptr_t, uintptr_t> ArenaRanges;
std::atomic<size_t> ArenaBlockCount{0};
thread_local TXMLArena* ActiveArena = nullptr;
// Blocks of freed trees kept for reuse (guarded by ArenaRangesLock), and their bytes: up to
// MaxCachedBytes while a parse session is open, IdleCachedBytes otherwise.
constexpr size_t MaxCachedBytes = size_t(128) << 20;
constexpr size_t IdleCachedBytes = size_t(4) << 20;
std::vector<std::pair<char*, size_t>> CachedBlocks;
size_t CachedBytes = 0;
size_t OpenSessions = 0;

size_t CacheLimit() { return OpenSessions > 0 ? MaxCachedBytes : IdleCachedBytes; }

// Gives the kept blocks beyond Limit back to the system, the largest first.
void TrimCachedBlocks(size_t Limit) {
    std::vector<std::pair<char*, size_t>> unmap;
    {
        std::lock_guard<std::mutex> lock(ArenaRangesLock);
        if (CachedBytes <= Limit) return;
        std::sort(CachedBlocks.begin(), CachedBlocks.end(),
                  [](const auto& A, const auto& B) { return A.second < B.second; });
        while (CachedBytes > Limit && !CachedBlocks.empty()) {
            unmap.push_back(CachedBlocks.back());
            CachedBytes -= CachedBlocks.back().second;
            ArenaRanges.erase(reinterpret_cast<uintptr_t>(CachedBlocks.back().first));
            CachedBlocks.pop_back();
        }
    }
    ArenaBlockCount.fetch_sub(unmap.size(), std::memory_order_release);
    for (const auto& [base, size] : unmap) munmap(base, size);
}

// A kept block of at least Size bytes (the smallest such), or {nullptr, 0}.
std::pair<char*, size_t> TakeCachedBlock(size_t Size) {
    std::lock_guard<std::mutex> lock(ArenaRangesLock);
    size_t best = CachedBlocks.size();
    for (size_t i = 0; i < CachedBlocks.size(); ++i)
        if (CachedBlocks[i].second >= Size && (best == CachedBlocks.size() || CachedBlocks[i].second < CachedBlocks[best].second))
            best = i;
    if (best == CachedBlocks.size()) return {nullptr, 0};
    std::pair<char*, size_t> r = CachedBlocks[best];
    CachedBlocks.erase(CachedBlocks.begin() + std::ptrdiff_t(best));
    CachedBytes -= r.second;
    return r;
}

bool InArena(void* Ptr) {
    if (ArenaBlockCount.load(std::memory_order_acquire) == 0) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(Ptr);
    std::lock_guard<std::mutex> lock(ArenaRangesLock);
    auto it = ArenaRanges.upper_bound(p);
    if (it == ArenaRanges.begin()) return false;
    --it;
    return p < it->second;
}

void* XMLAllocate(size_t Size) {
    if (TXMLArena* arena = ActiveArena) return arena->Allocate(Size);
    return std::malloc(Size);
}

void XMLDeallocate(void* Ptr) {
    // Arena memory goes with its arena.
    if (Ptr && !InArena(Ptr)) std::free(Ptr);
}

void* TXMLArena::Allocate(size_t Size) {
    // pugixml needs pointer alignment; 16 bytes suits anything it stores.
    const size_t size = (Size + 15) & ~size_t(15);
    if (size > FLeft) {
        size_t blockSize = std::max(FNextSize, size);
        if (blockSize >= HugePageSize) blockSize = (blockSize + HugePageSize - 1) & ~(HugePageSize - 1);
        auto [base, baseSize] = TakeCachedBlock(blockSize);
        if (!base) {
            void* fresh = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (fresh == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
            if (blockSize >= HugePageSize) madvise(fresh, blockSize, MADV_HUGEPAGE);
#endif
            base = static_cast<char*>(fresh);
            baseSize = blockSize;
            {
                std::lock_guard<std::mutex> lock(ArenaRangesLock);
                ArenaRanges[reinterpret_cast<uintptr_t>(base)] = reinterpret_cast<uintptr_t>(base) + baseSize;
            }
            ArenaBlockCount.fetch_add(1, std::memory_order_release);
        }
        blockSize = baseSize;
        FBlocks.push_back({base, blockSize});
        FCur = base;
        FLeft = blockSize;
        FNextSize = std::min(FNextSize * 2, MaxBlockSize);
    }
    void* r = FCur;
    FCur += size;
    FLeft -= size;
    return r;
}

TXMLArena::~TXMLArena() {
    if (FBlocks.empty()) return;
    std::vector<Block> unmap;
    {
        std::lock_guard<std::mutex> lock(ArenaRangesLock);
        const size_t limit = CacheLimit();
        for (const Block& b : FBlocks) {
            if (CachedBytes + b.Size <= limit) {
                CachedBlocks.emplace_back(b.Base, b.Size);
                CachedBytes += b.Size;
            } else {
                ArenaRanges.erase(reinterpret_cast<uintptr_t>(b.Base));
                unmap.push_back(b);
            }
        }
    }
    ArenaBlockCount.fetch_sub(unmap.size(), std::memory_order_release);
    for (const Block& b : unmap) munmap(b.Base, b.Size);
}

void InstallXMLAllocator() {
    static std::once_flag once;
    std::call_once(once, [] { pugi::set_memory_management_functions(XMLAllocate, XMLDeallocate); });
}

// Makes the arena the one this thread's parse allocates from, for the guard's lifetime.
class TArenaScope {
public:
    explicit TArenaScope(TXMLArena* Arena) : FSaved(ActiveArena) {
        InstallXMLAllocator();
        ActiveArena = Arena;
    }
    ~TArenaScope() { ActiveArena = FSaved; }
    TArenaScope(const TArenaScope&) = delete;
    TArenaScope& operator=(const TArenaScope&) = delete;

private:
    TXMLArena* FSaved;
};

}  // namespace

TRVXMLParseSession::TRVXMLParseSession() {
    std::lock_guard<std::mutex> lock(ArenaRangesLock);
    ++OpenSessions;
}

TRVXMLParseSession::~TRVXMLParseSession() {
    bool last;
    {
        std::lock_guard<std::mutex> lock(ArenaRangesLock);
        last = --OpenSessions == 0;
    }
    if (last) TrimCachedBlocks(IdleCachedBytes);
}

size_t RVXMLKeptParseBytes() {
    std::lock_guard<std::mutex> lock(ArenaRangesLock);
    return CachedBytes;
}

size_t RVXMLIdleKeptParseBytes() { return IdleCachedBytes; }

struct TRVXMLDocument::TImpl {
    // The bytes a document parsed in place lies in and the blocks of its tree (declared first:
    // freed after the tree).
    std::unique_ptr<rtl::TMemoryStream> Buffer;
    TXMLArena Arena;
    pugi::xml_document Doc;
    // Namespace URIs, interned; index 0 is "".
    std::vector<std::string> Uris{std::string()};
    // Prefix ("" for the default namespace) -> URI index, as declared on the document element.
    std::unordered_map<std::string, size_t> RootMap;
    // Elements whose prefix resolves to something else than the root's declarations give.
    std::unordered_map<xml_node_struct*, size_t> Overrides;
    // RootMap for the empty prefix (slot 0) and one-character prefixes (slot of the character),
    // -1 when undeclared: the usual prefixes resolve without hashing.
    std::array<int32_t, 128> ShortRootMap;

    size_t Intern(std::string_view Uri, std::unordered_map<std::string, size_t>& Index) {
        if (Uri.empty()) return 0;
        auto [it, added] = Index.emplace(std::string(Uri), Uris.size());
        if (added) Uris.emplace_back(Uri);
        return it->second;
    }

    // One walk over the whole tree, without recursion: checks the depth and resolves the
    // namespace of every element once. RawDeclarations is the number of times "xmlns" occurs
    // in the source text: when the document element's own declarations account for all of
    // them, no other element declares a namespace, so every element resolves through the
    // document element's declarations and the walk only checks the depth.
    void Prepare(size_t RawDeclarations) {
        pugi::xml_node root = Doc.document_element();
        if (!root) throw ERVXMLError("XML document has no element");
        std::unordered_map<std::string, size_t> uriIndex;
        // Prefix -> stack of URI indexes in scope.
        std::unordered_map<std::string, std::vector<size_t>> scope;
        scope["xml"].push_back(Intern("http://www.w3.org/XML/1998/namespace", uriIndex));
        // The open elements, and for each the end of its declarations in Declared (the prefixes
        // every open element declares, in order).
        std::vector<xml_node_struct*> stack;
        std::vector<size_t> declaredEnd;
        std::vector<std::string> declared;
        // Bumped whenever the declarations in scope change. Elements mostly repeat the prefix of
        // the element before them under the same declarations: their resolution is reused then.
        uint64_t generation = 0, cachedGeneration = ~uint64_t(0);
        std::string cachedPrefix;
        size_t cachedUri = 0;
        bool cachedOverride = false;

        auto enter = [&](xml_node_struct* e) {
            const size_t before = declared.size();
            for (pugi::xml_attribute a = node(e).first_attribute(); present(a); a = a.next_attribute()) {
                const char* n = a.name();
                // Most attributes are not declarations: one character tells.
                if (n[0] != 'x') continue;
                std::string prefix;
                if (std::strcmp(n, "xmlns") == 0)
                    prefix.clear();
                else if (std::strncmp(n, "xmlns:", 6) == 0)
                    prefix = n + 6;
                else
                    continue;
                scope[prefix].push_back(Intern(a.value(), uriIndex));
                declared.push_back(std::move(prefix));
            }
            if (declared.size() != before) ++generation;
            stack.push_back(e);
            declaredEnd.push_back(declared.size());
            if (stack.size() > size_t(RVXMLMaxDepth)) throw TooDeepError();
            if (stack.size() == 1) {
                for (auto& [prefix, uris] : scope)
                    if (!uris.empty()) RootMap[prefix] = uris.back();
                ShortRootMap.fill(-1);
                for (const auto& [prefix, uri] : RootMap)
                    if (prefix.size() <= 1 && (prefix.empty() || static_cast<unsigned char>(prefix[0]) < 128))
                        ShortRootMap[prefix.empty() ? 0 : static_cast<unsigned char>(prefix[0])] = int32_t(uri);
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
            declaredEnd.pop_back();
            const size_t start = declaredEnd.empty() ? 0 : declaredEnd.back();
            if (declared.size() != start) ++generation;
            while (declared.size() > start) {
                scope[declared.back()].pop_back();
                declared.pop_back();
            }
            stack.pop_back();
        };

        xml_node_struct* cur = root.internal_object();
        enter(cur);
        if (declared.size() == RawDeclarations) {
            // Depth first over every node below the document element; only elements have
            // children, so the depth counts elements, and only a deep element is looked at.
            size_t depth = 1;
            pugi::xml_node n = root;
            for (;;) {
                if (pugi::xml_node c = n.first_child(); raw(c)) {
                    n = c;
                    if (++depth > size_t(RVXMLMaxDepth) && n.type() == pugi::node_element)
                        throw TooDeepError();
                    continue;
                }
                // Up to the nearest node with a next sibling, never past the document element.
                for (;;) {
                    if (depth == 1) return;
                    if (pugi::xml_node next = n.next_sibling(); raw(next)) {
                        n = next;
                        break;
                    }
                    n = n.parent();
                    --depth;
                }
            }
        }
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
                xml_node_struct* done = stack.back();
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
    if (prefix.size() <= 1 && (prefix.empty() || static_cast<unsigned char>(prefix[0]) < 128)) {
        const int32_t uri = FImpl->ShortRootMap[prefix.empty() ? 0 : static_cast<unsigned char>(prefix[0])];
        return uri < 0 ? EmptyString : FImpl->Uris[size_t(uri)];
    }
    auto it = FImpl->RootMap.find(std::string(prefix));
    return it == FImpl->RootMap.end() ? EmptyString : FImpl->Uris[it->second];
}

TRVXMLDocumentRef RVLoadXMLDocumentFromBytes(std::string_view Bytes) {
    TRVXMLDocumentRef doc(new TRVXMLDocument());
    // Character data comes back unchanged, white-space-only text included; DOCTYPE is skipped,
    // never processed.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result r;
    {
        TArenaScope scope(&doc->FImpl->Arena);
        r = doc->FImpl->Doc.load_buffer(Bytes.data(), Bytes.size(), options, pugi::encoding_utf8);
    }
    if (!r) throw ParseError(r);
    doc->FImpl->Prepare(CountDeclarationNames(Bytes));
    return doc;
}

TRVXMLDocumentRef RVLoadXMLDocumentInPlace(std::unique_ptr<rtl::TMemoryStream> Stream) {
    if (!Stream) throw ERVXMLError("XML parse error");
    TRVXMLDocumentRef doc(new TRVXMLDocument());
    TRVXMLDocument::TImpl& impl = *doc->FImpl;
    impl.Buffer = std::move(Stream);
    // Counted before the parse changes the bytes.
    const size_t declarations = CountDeclarationNames(
        std::string_view(static_cast<const char*>(impl.Buffer->Memory()), size_t(impl.Buffer->Size())));
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result r;
    {
        TArenaScope scope(&impl.Arena);
        r = impl.Buffer->Size() > 0
            ? impl.Doc.load_buffer_inplace(impl.Buffer->Memory(), size_t(impl.Buffer->Size()), options, pugi::encoding_utf8)
            : impl.Doc.load_buffer("", 0, options, pugi::encoding_utf8);
    }
    if (!r) throw ParseError(r);
    impl.Prepare(declarations);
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

// Handles of nodes of the same document share the caller's hold on it (no look-up of the
// document's own reference, which every step of a walk would cost).
struct TRVXMLNodeAccess {
    static TRVXMLNode Same(const TRVXMLNode& Of, xml_node_struct* Node) {
        if (!Node) return {};
        return TRVXMLNode(Of.FDoc, Node);
    }
};

namespace {

// True when the NUL-terminated QName is exactly Name (no length of QName computed first).
// Compared in line: names are short, and most differ in their first characters.
inline bool SameName(const char* QName, std::string_view Name) {
    for (size_t i = 0; i < Name.size(); ++i)
        if (QName[i] != Name[i] || QName[i] == '\0') return false;
    return QName[Name.size()] == '\0';
}

// The local part of a QName: after its first colon, or the whole name.
inline const char* LocalPartOf(const char* QName) {
    for (const char* p = QName; *p; ++p)
        if (*p == ':') return p + 1;
    return QName;
}

}  // namespace

// A node of the same document shares this handle's hold on it (no look-up of the document's
// own reference, which every step of a walk would cost).
TRVXMLNode TRVXMLNode::NextSibling() const {
    if (!FNode) return {};
    xml_node_struct* next = raw(node(FNode).next_sibling());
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

namespace {

// True when the element's qualified name, or its local name, is Name.
inline bool NamedAs(const char* QName, std::string_view Name) {
    if (SameName(QName, Name)) return true;
    const char* local = LocalPartOf(QName);
    return local != QName && SameName(local, Name);
}

}  // namespace

TRVXMLNode RVFindXMLChildA(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI) {
    if (!Node) return {};
    for (pugi::xml_node c = node(Node.Raw()).first_child(); raw(c); c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (!NamedAs(c.name(), Name)) continue;
        if (!NamespaceURI.empty() && Node.Document()->NamespaceOf(raw(c)) != NamespaceURI) continue;
        return TRVXMLNodeAccess::Same(Node, raw(c));
    }
    return {};
}

void RVFindXMLChildrenA(const TRVXMLNode& Node, std::span<const std::string_view> Names,
                        std::string_view NamespaceURI, std::span<TRVXMLNode> Found) {
    const size_t count = std::min(Names.size(), Found.size());
    for (size_t k = 0; k < count; ++k) Found[k] = {};
    if (!Node) return;
    size_t left = count;
    for (pugi::xml_node c = node(Node.Raw()).first_child(); raw(c) && left > 0; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* qname = c.name();
        // The namespace is looked up once a name matches, and only once for the child.
        int inNamespace = -1;
        for (size_t k = 0; k < count; ++k) {
            if (Found[k] || !NamedAs(qname, Names[k])) continue;
            if (inNamespace < 0)
                inNamespace = NamespaceURI.empty() || Node.Document()->NamespaceOf(raw(c)) == NamespaceURI;
            if (!inNamespace) continue;
            Found[k] = TRVXMLNodeAccess::Same(Node, raw(c));
            --left;
        }
    }
}

TRVXMLNode RVFindXMLChild(const TRVXMLNode& Node, const TRVUnicodeString& Name, const TRVUnicodeString& NamespaceURI) {
    return RVFindXMLChildA(Node, rtl::UTF8Encode(Name), rtl::UTF8Encode(NamespaceURI));
}

TRVXMLNode RVGetXMLFirstChild(const TRVXMLNode& Node) {
    if (!Node) return {};
    return TRVXMLNodeAccess::Same(Node, raw(node(Node.Raw()).first_child()));
}

TRVUnicodeString RVGetXMLAttrA(const TRVXMLNode& Node, std::string_view Name) {
    if (!Node) return {};
    for (pugi::xml_attribute a = node(Node.Raw()).first_attribute(); present(a); a = a.next_attribute())
        if (Name == a.name()) return rtl::UTF8DecodeLenient(a.value());
    return {};
}

bool RVHasXMLAttr(const TRVXMLNode& Node, std::string_view Name) {
    if (!Node) return false;
    for (pugi::xml_attribute a = node(Node.Raw()).first_attribute(); present(a); a = a.next_attribute())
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
    // The usual case (an element holding one piece of text) is decoded without gathering.
    if (start.type() == pugi::node_element) {
        pugi::xml_node only = start.first_child();
        if (!raw(only)) return {};
        if (!raw(only.next_sibling()) && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
            return rtl::UTF8DecodeLenient(only.value());
    }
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
    const pugi::xml_node_type type = n.type();
    if (type != pugi::node_element && type != pugi::node_pi && type != pugi::node_declaration) return {};
    return n.name();
}

std::string_view RVGetXMLElementNameA(const TRVXMLNode& Node) {
    if (!Node) return {};
    const pugi::xml_node n = node(Node.Raw());
    return n.type() == pugi::node_element ? std::string_view(n.name()) : std::string_view();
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

void RVGetXMLSubtreeKey(const TRVXMLNode& Node, std::string& Key) {
    Key.clear();
    if (!Node) return;
    // Every string with its length in front, every node opened by its kind and closed by ')',
    // every attribute led by '=': two different subtrees never give the same text.
    auto put = [&Key](const char* Text) {
        const uint32_t n = uint32_t(std::strlen(Text));
        Key.append(reinterpret_cast<const char*>(&n), sizeof n);
        Key.append(Text, n);
    };
    const pugi::xml_node start = node(Node.Raw());
    pugi::xml_node cur = start;
    for (;;) {
        const pugi::xml_node_type type = cur.type();
        Key += char('0' + int(type));
        if (type == pugi::node_element) {
            put(cur.name());
            for (pugi::xml_attribute a = cur.first_attribute(); present(a); a = a.next_attribute()) {
                Key += '=';
                put(a.name());
                put(a.value());
            }
        } else {
            put(cur.value());
        }
        if (pugi::xml_node c = cur.first_child(); raw(c)) {
            cur = c;
            continue;
        }
        for (;;) {
            Key += ')';
            if (raw(cur) == raw(start)) return;
            if (pugi::xml_node next = cur.next_sibling(); raw(next)) {
                cur = next;
                break;
            }
            cur = cur.parent();
        }
    }
}
