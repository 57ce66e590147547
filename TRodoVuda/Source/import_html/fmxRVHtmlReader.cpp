#include "import_html/fmxRVHtmlReader.h"

#include <algorithm>
#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "style/fmxRVHtmlSave.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"

// ================================================================ TRVTagInfo

TRVTagInfo::TRVTagInfo(const String& ATagName) : FTagName(ATagName) {}

TRVTagInfo::~TRVTagInfo() = default;

namespace {

// The tag's "name=value" line of the attribute Name, or none.
const String* FindTagAttributeLine(const TRVTagInfo* TagInfo, std::u16string_view Name) {
    if (!TagInfo) return nullptr;
    const TRVStringList* a = TagInfo->Attributes();
    for (Integer i = 0; i < a->Count(); ++i) {
        const String& line = a->Strings(i);
        if (line.size() > Name.size() && line[Name.size()] == u'=' && line.compare(0, Name.size(), Name) == 0)
            return &line;
    }
    return nullptr;
}

}  // namespace

String RVTagAttribute(const TRVTagInfo* TagInfo, std::u16string_view Name) {
    const String* line = FindTagAttributeLine(TagInfo, Name);
    return line ? line->substr(Name.size() + 1) : String();
}

bool RVTagHasAttribute(const TRVTagInfo* TagInfo, std::u16string_view Name) {
    return FindTagAttributeLine(TagInfo, Name) != nullptr;
}

void TRVTagInfo::Assign(const TRVTagInfo* Source, bool CopyID) {
    if (!Source || Source == this) return;
    FIsInline = Source->FIsInline;
    FIsBlock = Source->FIsBlock;
    FIsTextFormatting = Source->FIsTextFormatting;
    FIsTextFormattingIsolate = Source->FIsTextFormattingIsolate;
    FTagName = Source->FTagName;
    FCachedKinds = Source->FCachedKinds;
    FCachedHandlerGeneration = 0;
    FChainId = FChainParent = 0;
    FTagParser = Source->FTagParser;
    FAttributes.Assign(&Source->FAttributes);
    if (Source->FClasses) {
        FClasses = std::make_unique<TRVStringList>();
        FClasses->Assign(Source->FClasses.get());
    } else
        FClasses.reset();
    if (CopyID)
        FID = Source->FID;
    else {
        FID.clear();
        for (Integer i = FAttributes.Count() - 1; i >= 0; --i)
            if (rtl::SameText(FAttributes.Names(i), u"id")) FAttributes.Delete(i);
    }
}

bool TRVTagInfo::RenewAsClosingTag(std::u16string_view Name) {
    if (FAttributes.Count() > 0 || FClasses || FData || !FID.empty()) return false;
    FTagName.assign(Name);
    FIsInline = FIsBlock = FIsTextFormatting = FIsTextFormattingIsolate = false;
    FTagParser = nullptr;
    FIndexInParent = 0;
    FHasContent = false;
    FCurrentChildIndex = 0;
    FCachedKinds = -1;
    FCachedHandlerGeneration = 0;
    FCachedHandler = nullptr;
    FChainId = FChainParent = 0;
    return true;
}

void TRVTagInfo::DoOnInsertChild(TRVTagInfo* Child, bool Preliminary) { DoOnInsertChild(this, Child, Preliminary); }

void TRVTagInfo::DoOnInsertChild(TRVTagInfo* Parent, TRVTagInfo* Child, bool Preliminary) {
    if (!Parent || !Child) return;
    Child->FIndexInParent = Parent->FCurrentChildIndex;
    if (!Preliminary) ++Parent->FCurrentChildIndex;
}

String TRVTagInfo::GetTagStr() const {
    String r = u"<" + FTagName;
    for (Integer i = 0; i < FAttributes.Count(); ++i)
        r += u" " + FAttributes.Names(i) + u"=\"" + RVEscapeHTMLStrW(FAttributes.ValueFromIndex(i)) + u"\"";
    return r + u">";
}

namespace {
// True when Line is "Name=..." with its name equal to Name (lower-case ASCII) regardless of case.
bool LineHasName(const String& Line, std::u16string_view Name) {
    if (Line.size() <= Name.size() || Line[Name.size()] != u'=') return false;
    for (size_t i = 0; i < Name.size(); ++i) {
        const Char c = Line[i];
        if ((c >= u'A' && c <= u'Z' ? Char(c + 32) : c) != Name[i]) return false;
    }
    return true;
}
}  // namespace

void TRVTagInfo::FillClassesAndID() {
    bool idFound = false, classFound = false;
    for (Integer i = 0; i < FAttributes.Count() && !(idFound && classFound); ++i) {
        const String& line = FAttributes.Strings(i);
        if (!idFound && LineHasName(line, u"id")) {
            FID = line.substr(3);
            idFound = true;
        } else if (!classFound && LineHasName(line, u"class")) {
            const std::u16string_view value = std::u16string_view(line).substr(6);
            FClasses = std::make_unique<TRVStringList>();
            size_t a = 0;
            while (a < value.size()) {
                while (a < value.size() && RVIsHTMLSpace(value[a])) ++a;
                size_t b = a;
                while (b < value.size() && !RVIsHTMLSpace(value[b])) ++b;
                if (b > a) FClasses->Add(String(value.substr(a, b - a)));
                a = b;
            }
            classFound = true;
        }
    }
}

// ================================================================ TRVTagInfoStack

void TRVTagInfoStack::Push(TRVTagInfo* Info) {
    FList.Add(Info);
    FChains.resize(size_t(FList.Count()));
    FChains.back() = 0;
}

String TRVTagInfoStack::Pop() {
    if (Count() == 0) return String();
    const String name = Last()->TagName();
    FList.Delete(FList.Count() - 1);
    FChains.resize(size_t(FList.Count()));
    return name;
}

void TRVTagInfoStack::PopWithoutFreeing() {
    if (Count() > 0) FList.DeleteAsPointer(FList.Count() - 1);
    FChains.resize(size_t(FList.Count()));
}

TRVTagInfo* TRVTagInfoStack::Extract() {
    TRVTagInfo* info = Last();
    if (info) FList.DeleteAsPointer(FList.Count() - 1);
    FChains.resize(size_t(FList.Count()));
    return info;
}

void TRVTagInfoStack::DeleteItem(Integer Index) {
    FList.Delete(Index);
    // The elements above the deleted one have other ancestors now.
    FChains.resize(size_t(FList.Count()));
    std::fill(FChains.begin() + std::min<std::ptrdiff_t>(std::max<Integer>(Index, 0), std::ptrdiff_t(FChains.size())),
              FChains.end(), 0);
}

void TRVTagInfoStack::Clear() {
    FList.Clear();
    FChains.clear();
}

String TRVTagInfoStack::LastTagName() const {
    const TRVTagInfo* last = Last();
    return last ? last->TagName() : String();
}

bool TRVTagInfoStack::Contains(const String& TagName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->TagName() == TagName) return true;
    return false;
}

void TRVTagInfoStack::SetHasContent() {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->HasContent()) break;
        info->SetHasContent(true);
    }
}

TRVTagInfo* TRVTagInfoStack::GetLastTagWithName(const String& TagName, bool AfterIsolates) const {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->TagName() == TagName) return info;
        if (AfterIsolates && info->IsTextFormattingIsolate()) return nullptr;
    }
    return nullptr;
}

TRVTagInfo* TRVTagInfoStack::GetLastListContainer() const {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->TagName() == u"ul" || info->TagName() == u"ol") return info;
        if (info->IsTextFormattingIsolate()) return nullptr;
    }
    return nullptr;
}

// ================================================================ TRVStringReader

#include "os/CodePages.h"

TRVStringReader::TRVStringReader(TRVHTMLReader* AOwner, rtl::TStream* AStream, TRVCodePage ACodePage,
                                 bool AEncodingDefined, Integer ABufSize)
    : FOwner(AOwner), FStream(AStream), FBufSize(ABufSize), FIsEncodingDefined(AEncodingDefined),
      FCodePage(ACodePage) {}

namespace {

bool IsDBCSPage(TRVCodePage CP) { return CP == 932 || CP == 936 || CP == 949 || CP == 950 || CP == 1361; }
bool IsISO2022Page(TRVCodePage CP) { return CP == 50220 || CP == 50221 || CP == 50222 || CP == 50225; }

TRVCodePage ResolvePage(TRVCodePage CP) {
    return CP == 0 || CP == 3 ? os::GetSystemAnsiCodePage() : CP;
}

}  // namespace

// The number of leading bytes that hold only whole characters of the code page; the rest is
// carried into the next chunk. At the end of the input everything is taken (a broken tail then
// decodes as U+FFFD).
size_t TRVStringReader::CompleteLength(const std::string& B, bool AtEnd) {
    const size_t n = B.size();
    if (AtEnd) return n;
    const TRVCodePage cp = ResolvePage(FCodePage);
    auto byte = [&](size_t i) { return static_cast<unsigned char>(B[i]); };
    if (cp == 65001) {
        // Back to the last lead byte; cut before it when its sequence is incomplete.
        size_t i = n;
        for (size_t k = 0; k < 4 && i > 0; ++k) {
            --i;
            const unsigned char c = byte(i);
            if ((c & 0xC0) != 0x80) {
                const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
                return i + len > n ? i : n;
            }
        }
        return n;
    }
    if (cp == 1200 || cp == 1201) {
        size_t m = n & ~size_t(1);
        if (m >= 2) {
            const unsigned unit = cp == 1200 ? byte(m - 2) | (byte(m - 1) << 8) : (byte(m - 2) << 8) | byte(m - 1);
            if (unit >= 0xD800 && unit <= 0xDBFF) m -= 2;  // a high surrogate waits for its pair
        }
        return m;
    }
    if (cp == 12000 || cp == 12001) return n & ~size_t(3);
    if (cp == 54936) {  // GB18030: one, two or four bytes
        size_t i = 0;
        while (i < n) {
            const unsigned char c = byte(i);
            size_t len = 1;
            if (c >= 0x81 && c <= 0xFE) {
                if (i + 1 >= n) return i;
                len = byte(i + 1) >= 0x30 && byte(i + 1) <= 0x39 ? 4 : 2;
            }
            if (i + len > n) return i;
            i += len;
        }
        return n;
    }
    if (cp == 20932 || cp == 51949 || cp == 51936) {  // EUC
        size_t i = 0;
        while (i < n) {
            const unsigned char c = byte(i);
            const size_t len = cp == 20932 && c == 0x8F ? 3 : (c == 0x8E || (c >= 0xA1 && c <= 0xFE)) ? 2 : 1;
            if (i + len > n) return i;
            i += len;
        }
        return n;
    }
    if (IsDBCSPage(cp)) {
        size_t i = 0;
        while (i < n) {
            const size_t len = os::IsDBCSLeadByte(cp, byte(i)) ? 2 : 1;
            if (i + len > n) return i;
            i += len;
        }
        return n;
    }
    if (IsISO2022Page(cp)) {
        // Walk the shift state: ESC ( x is one byte per character, ESC $ x and ESC $ ( x two,
        // SO two and SI one (Korean). Remember the sequences in force for the next chunk.
        size_t i = 0;
        bool twoBytes = false;
        // The state in force at the start of this chunk: the sequences carried from the last.
        for (size_t k = 0; k < FShiftState.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(FShiftState[k]);
            if (c == 0x1B && k + 2 < FShiftState.size()) {
                if (FShiftState[k + 1] == '(') twoBytes = false;
                else if (FShiftState[k + 1] == '$' && FShiftState[k + 2] != ')') twoBytes = true;
            } else if (c == 0x0E)
                twoBytes = true;
            else if (c == 0x0F)
                twoBytes = false;
        }
        std::string designation, shift;
        for (size_t k = 0; k < FShiftState.size(); ++k)
            if (FShiftState[k] == 0x0E || FShiftState[k] == 0x0F) shift = FShiftState.substr(k, 1);
        designation = FShiftState.substr(0, FShiftState.find_first_of("\x0E\x0F"));
        // The state at the cut is what the next chunk starts with.
        const auto finish = [&](size_t At) {
            FShiftState = designation + shift;
            return At;
        };
        while (i < n) {
            const unsigned char c = byte(i);
            if (c == 0x1B) {
                if (i + 2 >= n) return finish(i);
                size_t len = 3;
                if (byte(i + 1) == '$' && (byte(i + 2) == '(' || byte(i + 2) == ')')) {
                    if (i + 3 >= n) return finish(i);
                    len = 4;
                }
                if (byte(i + 1) == '(') twoBytes = false;
                else if (byte(i + 1) == '$' && byte(i + 2) != ')') twoBytes = true;
                designation = B.substr(i, len);
                i += len;
                continue;
            }
            if (c == 0x0E) twoBytes = true;
            if (c == 0x0F) twoBytes = false;
            if (c == 0x0E || c == 0x0F) {
                shift = B.substr(i, 1);
                ++i;
                continue;
            }
            const size_t len = twoBytes && c != '\r' && c != '\n' ? 2 : 1;
            if (i + len > n) return finish(i);
            i += len;
        }
        return finish(n);
    }
    return n;
}

namespace {
// Widens Count ASCII bytes into Out (sixteen at a time where the processor has the
// instructions); false, with Out partly written, when a byte is not ASCII.
bool WidenAscii(const char* In, size_t Count, Char* Out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= Count; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
        if (_mm_movemask_epi8(b) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i + 8), _mm_unpackhi_epi8(b, zero));
    }
#endif
    for (; i < Count; ++i) {
        const unsigned char c = static_cast<unsigned char>(In[i]);
        if (c >= 0x80) return false;
        Out[i] = Char(c);
    }
    return true;
}
}  // namespace

bool TRVStringReader::FillBuffer(const String& Tail) {
    FBufferPositionInStream = FStream->Position();
    // The byte buffers are kept between chunks (no allocation per chunk).
    std::string& bytes = FBytes;
    bytes.swap(FCarry);
    FCarry.clear();
    auto readMore = [&]() {
        const size_t had = bytes.size();
        bytes.resize(had + size_t(FBufSize));
        const Integer got = FStream->Read(bytes.data() + had, FBufSize);
        bytes.resize(had + size_t(std::max<Integer>(got, 0)));
        return got;
    };
    readMore();
    if (bytes.empty()) return false;
    if (FFirstChunk) {
        FFirstChunk = false;
        if (!FIsEncodingDefined) {
            if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                FCodePage = 65001;
                FIsEncodingDefined = true;
                bytes.erase(0, 3);
            } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
                FCodePage = 1200;
                FIsEncodingDefined = true;
                bytes.erase(0, 2);
            } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
                FCodePage = 1201;
                FIsEncodingDefined = true;
                bytes.erase(0, 2);
            }
        }
    }
    const bool atEnd = FStream->Position() >= FStream->Size();
    // A chunk that ends inside a character keeps its tail for the next chunk; a chunk of which
    // nothing is complete yet reads on. (ISO-2022: the chunk is decoded in the shift state in
    // force before it; CompleteLength moves the state to the chunk's end.)
    const std::string prefix = IsISO2022Page(ResolvePage(FCodePage)) ? FShiftState : std::string();
    size_t whole = CompleteLength(bytes, atEnd);
    while (whole == 0 && !bytes.empty() && !atEnd) {
        if (readMore() <= 0) {
            whole = bytes.size();
            break;
        }
        whole = CompleteLength(bytes, FStream->Position() >= FStream->Size());
    }
    FCarry.assign(bytes, whole, String::npos);
    bytes.resize(whole);
    const TRVCodePage page = ResolvePage(FCodePage);
    // ASCII bytes are their own characters in UTF-8 and the Windows single-byte pages: a chunk
    // of them is widened straight into the buffer, after the tail.
    const bool asciiPage = page == 65001 || (page >= 1250 && page <= 1258);
    bool widened = false;
    if (asciiPage) {
        FBufStr.resize(Tail.size() + bytes.size());
        std::copy(Tail.begin(), Tail.end(), FBufStr.begin());
        widened = WidenAscii(bytes.data(), bytes.size(), FBufStr.data() + Tail.size());
    }
    if (!widened) {
        String text;
        if (!os::MultiByteToWide(page, prefix + bytes, text)) os::MultiByteToWide(os::GetSystemAnsiCodePage(), bytes, text);
        FBufStr = Tail + text;
    }
    FBufPos = 0;
    FTagEndValid = false;
    return true;
}

bool TRVStringReader::ExtendChunk() {
    const String pending = FBufStr.substr(FBufPos);
    return FillBuffer(pending);
}

std::unique_ptr<TRVTagInfo> TRVStringReader::NewClosingTag(std::u16string_view Name) {
    if (FSpareClosingTag && FSpareClosingTag->RenewAsClosingTag(Name)) return std::move(FSpareClosingTag);
    FSpareClosingTag.reset();
    return std::make_unique<TRVTagInfo>(String(Name));
}

void TRVStringReader::CountStep() {
    if (--FProgressCounter > 0) return;
    FProgressCounter = 500;
    if (FOwner) FOwner->ProgressStep();
}

bool TRVStringReader::ReadCharSlow(Char& C) {
    CountStep();
    while (FBufPos >= FBufStr.size())
        if (!FillBuffer(String())) return false;
    C = FBufStr[FBufPos++];
    return true;
}

namespace {

Char UpperAscii(Char C) { return C >= u'a' && C <= u'z' ? Char(C - 32) : C; }

// Position of C in Text from From: eight characters compared at a time where the processor has
// the instructions for it (text runs between tags are searched for their "<" this way).
size_t FindChar(const String& Text, Char C, size_t From) {
    const Char* p = Text.data();
    const size_t n = Text.size();
    size_t i = From;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(short(C));
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, want));
        if (mask != 0) return i + size_t(__builtin_ctz(unsigned(mask))) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == C) return i;
    return String::npos;
}

// Position of S in Text from From, ASCII letters compared without case when !CaseSensitive.
size_t FindText(const String& Text, const String& S, size_t From, bool CaseSensitive) {
    if (CaseSensitive) return S.size() == 1 ? FindChar(Text, S[0], From) : Text.find(S, From);
    if (S.empty()) return From;
    const Char first = UpperAscii(S[0]);
    for (size_t i = From; i + S.size() <= Text.size(); ++i) {
        if (UpperAscii(Text[i]) != first) continue;
        size_t k = 1;
        while (k < S.size() && UpperAscii(Text[i + k]) == UpperAscii(S[k])) ++k;
        if (k == S.size()) return i;
    }
    return String::npos;
}

}  // namespace

size_t TRVStringReader::FindPendingTagEnd() {
    // The kept answer holds while the position has not passed the '>' it found (or, with none
    // found, for the rest of the chunk).
    if (!FTagEndValid || FBufPos < FTagEndFrom || (FTagEnd != String::npos && FTagEnd < FBufPos)) {
        FTagEnd = FindChar(FBufStr, u'>', FBufPos);
        FTagEndFrom = FBufPos;
        FTagEndValid = true;
    }
    return FTagEnd == String::npos ? FTagEnd : FTagEnd - FBufPos;
}

bool TRVStringReader::ReadTo(const String& S, bool Include, bool CaseSensitive, String& Str) {
    CountStep();
    if (FBufPos >= FBufStr.size() && !FillBuffer(String())) return false;
    for (;;) {
        const size_t p = FindText(FBufStr, S, FBufPos, CaseSensitive);
        if (p != String::npos) {
            const size_t end = Include ? p + S.size() : p;
            Str.append(FBufStr, FBufPos, end - FBufPos);
            FBufPos = end;
            return true;
        }
        // Keep a tail that may hold the start of a match split by the chunk border.
        const size_t keep = std::min(FBufStr.size() - FBufPos, S.size() > 0 ? S.size() - 1 : 0);
        const size_t tailStart = FBufStr.size() - keep;
        Str.append(FBufStr, FBufPos, tailStart - FBufPos);
        const String tail = FBufStr.substr(tailStart);
        if (!FillBuffer(tail)) {
            Str += tail;
            FBufStr.clear();
            FBufPos = 0;
            FTagEndValid = false;
            return false;
        }
    }
}

bool TRVStringReader::ReadToClosingTag(const String& Opening, const String& Closing, String& Str) {
    Integer depth = 0;
    bool inComment = false;
    for (;;) {
        String piece;
        const bool found = ReadTo(Closing, false, false, piece);
        // Walk the piece: openings raise the depth, comments hide what they hold.
        // The next comment start is searched again only once the walk has passed it, so that a
        // piece with many openings and no comment is walked once.
        size_t i = 0, c = String::npos;
        bool cValid = false;
        while (i < piece.size()) {
            if (inComment) {
                const size_t e = piece.find(u"-->", i);
                if (e == String::npos) {
                    i = piece.size();
                    break;
                }
                inComment = false;
                i = e + 3;
                cValid = false;
                continue;
            }
            if (!cValid || (c != String::npos && c < i)) {
                c = piece.find(u"<!--", i);
                cValid = true;
            }
            size_t o = piece.find(Opening, i);
            if (c != String::npos && (o == String::npos || c < o)) {
                inComment = true;
                i = c + 4;
                cValid = false;
                continue;
            }
            if (o == String::npos) break;
            ++depth;
            i = o + Opening.size();
        }
        Str += piece;
        if (!found) return false;
        if (depth == 0 && !inComment) return true;
        if (!inComment) --depth;
        String closing;
        ReadTo(Closing, true, false, closing);
        Str += closing;
    }
}

// ================================================================ TRVTagParser (base)

namespace {

bool IsHTMLBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

}  // namespace

const TRVTagParser* TRVTagParser::Instance() {
    static const TRVTagParser instance;
    return &instance;
}

void TRVTagParser::AddProperty(TRVStringList& List, std::u16string_view Name, const String& Value) {
    if (Value.empty()) return;
    String line;
    line.reserve(Name.size() + 1 + Value.size());
    line.append(Name).append(1, u'=').append(Value);
    List.Add(line);
}

void TRVTagParser::ConvertAttributesToStyles(const TRVTagInfo* TagInfo, TRVHTMLReader*, TRVStringList& List) const {
    AddProperty(List, u"direction", RVTagAttribute(TagInfo, u"dir"));
}

bool TRVTagParser::ReadInnerText(TRVStringReader& Reader, String& Str) const { return Reader.ReadTo(u"<", false, true, Str); }

String TRVTagParser::ProcessText(const String& Str, bool KeepSpaces, bool KeepLineBreaks, bool AfterStart,
                                 bool BeforeEnd) {
    String s;
    ProcessTextInto(Str, KeepSpaces, KeepLineBreaks, AfterStart, BeforeEnd, s);
    return s;
}

void TRVTagParser::ProcessTextInto(const String& Str, bool KeepSpaces, bool KeepLineBreaks, bool AfterStart,
                                   bool BeforeEnd, String& s) {
    if (KeepSpaces)
        s = Str;
    else {
        // Runs of white space become one space (written in place: the result is never longer).
        s.resize(Str.size());
        const Char* in = Str.data();
        Char* o = s.data();
        const size_t n = Str.size();
        size_t out = 0;
        bool inRun = false;
        auto put = [&](Char c) {
            // Every blank is a control character or the space.
            if (c > u' ') {
                o[out++] = c;
                inRun = false;
                return;
            }
            const bool blank = c == u' ' || c == u'\t' || (!KeepLineBreaks && (c == u'\r' || c == u'\n'));
            if (blank) {
                if (!inRun) o[out++] = u' ';
                inRun = true;
            } else {
                o[out++] = c;
                inRun = false;
            }
        };
        size_t i = 0;
#if defined(__SSE2__)
        // Eight characters at a time: those before the first control character or space are
        // copied as they are (the store may write past them: out never passes i, so it stays
        // within the result, and what it wrote there is overwritten later).
        const __m128i space = _mm_set1_epi16(0x20), zero = _mm_setzero_si128();
        while (i + 8 <= n) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, space), zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + out), chunk);
            const size_t plain = mask == 0 ? 8 : size_t(__builtin_ctz(mask)) / 2;
            i += plain;
            out += plain;
            if (plain > 0) inRun = false;
            if (plain < 8) put(in[i++]);
        }
#endif
        for (; i < n; ++i) put(in[i]);
        s.resize(out);
        auto trimmable = [&](Char c) { return KeepLineBreaks ? (c == u' ' || c == u'\t') : c <= u' '; };
        if (BeforeEnd)
            while (!s.empty() && trimmable(s.back())) s.pop_back();
        if (AfterStart) {
            size_t k = 0;
            while (k < s.size() && trimmable(s[k])) ++k;
            s.erase(0, k);
        }
    }
    if (s.find(u'&') == String::npos) return;
    String r;
    r.reserve(s.size());
    AppendDecodedText(r, s);
    s.swap(r);
}

void TRVTagParser::AppendDecodedText(String& Out, std::u16string_view s) {
    // Character references in one pass: a recognised "&name;" is replaced and the scan goes on
    // after it (one level only); an unrecognised one is kept and the scan goes on at its ";".
    size_t i = 0;
    while (i < s.size()) {
        const size_t amp = s.find(u'&', i);
        if (amp == String::npos) {
            Out.append(s.substr(i));
            break;
        }
        Out.append(s.substr(i, amp - i));
        const size_t semi = s.find(u';', amp + 1);
        if (semi == String::npos) {
            Out.append(s.substr(amp));
            break;
        }
        const size_t len = semi - amp - 1;
        // A decimal reference of up to seven digits (the most common kind) is decoded here, as
        // the entity decoder decodes it: 0 is U+FFFD, a lone surrogate stays one character.
        if (len >= 2 && len <= 8 && s[amp + 1] == u'#') {
            uint32_t v = 0;
            size_t k = amp + 2;
            while (k < semi && s[k] >= u'0' && s[k] <= u'9') v = v * 10 + uint32_t(s[k++] - u'0');
            if (k == semi && v <= 0x10FFFF) {
                if (v == 0) v = 0xFFFD;
                if (v <= 0xFFFF)
                    Out += Char(v);
                else {
                    Out += Char(0xD800 | (((v - 0x10000) >> 10) & 0x3FF));
                    Out += Char(0xDC00 | (v & 0x3FF));
                }
                i = semi + 1;
                continue;
            }
        }
        const String decoded = len > 0 && len <= 40 ? RVDecodeHTMLEntity(String(s.substr(amp + 1, len))) : String();
        if (!decoded.empty()) {
            Out += decoded;
            i = semi + 1;
        } else {
            Out.append(s.substr(amp, semi - amp));
            i = semi;
        }
    }
}

void TRVTagParser::GetInnerText(TRVStringReader*, const String& Str, bool KeepSpaces, bool KeepLineBreaks,
                                bool AfterStart, bool BeforeEnd, String& Out) const {
    ProcessTextInto(Str, KeepSpaces, KeepLineBreaks, AfterStart, BeforeEnd, Out);
}

bool TRVTagParser::HandleTagOpen(TRVTagInfo* TagInfo, TRVHTMLReader* Reader) const {
    const String& name = TagInfo->TagName();
    if (!name.empty() && (name[0] == u'!' || name[0] == u'?')) return true;
    if (Reader->HtmlTagOpenCounter == 0 && name != u"html") Reader->TagOpenWithoutText(u"html");
    if (Reader->BodyTagOpenCounter == 0 && Reader->HeadTagOpenCounter == 0 && name != u"html")
        Reader->TagOpenWithoutText(TRVHTMLReader::IsHeadContentTag(name) ? u"head" : u"body");
    return true;
}

void TRVTagParser::HandleTagClose(TRVTagInfo*, TRVHTMLReader*) const {}

void TRVTagParser::HandleText(const String& Text, TRVHTMLReader* Reader) const {
    if (Reader->HeadTagOpenCounter > 0 && rtl::Trim(Text).empty()) return;
    // The text of a title belongs to the title: opening the body here would close the head
    // with the title in it, and the text would become body text.
    if (Reader->HasOpenTitle()) return;
    if (Reader->HtmlTagOpenCounter == 0) Reader->TagOpenWithoutText(u"html");
    if (Reader->BodyTagOpenCounter == 0) Reader->TagOpenWithoutText(u"body");
}

bool TRVTagParser::ClosePreviousTag(TRVTagInfo*, TRVHTMLReader* Reader, String& ClosedTagName) const {
    // Only void elements kept open (XHTML) can be closed here; the reader counts them.
    if (!Reader->HasOpenVoidElement()) return false;
    TRVTagInfoStack& c = Reader->Context();
    for (Integer i = c.Count() - 1; i >= 0; --i)
        if (TRVHTMLReader::IsEmptyTag2(c.GetItem(i)->TagName())) {
            ClosedTagName = c.GetItem(i)->TagName();
            Reader->TagClose(ClosedTagName);
            return true;
        }
    return false;
}

namespace {

// Characters collected one at a time: a store per character into a buffer on the stack, moved
// to the heap only for a long name or value.
class TCharRun {
public:
    [[gnu::always_inline]] void Add(Char C) {
        if (FLen < LocalSize && !FLong)
            FLocal[FLen++] = C;
        else
            AddLong(C);
    }
    void Append(std::u16string_view Text) {
        if (!FLong && FLen + Text.size() <= LocalSize) {
            std::copy(Text.begin(), Text.end(), FLocal + FLen);
            FLen += Text.size();
        } else
            for (Char c : Text) Add(c);
    }
    void Clear() {
        FLen = 0;
        FLong = false;
    }
    bool Empty() const { return FLen == 0; }
    std::u16string_view View() const { return FLong ? std::u16string_view(FHeap.data(), FLen) : std::u16string_view(FLocal, FLen); }

private:
    static constexpr size_t LocalSize = 120;
    void AddLong(Char C) {
        if (!FLong) {
            FHeap.assign(FLocal, FLen);
            FLong = true;
        }
        FHeap += C;
        ++FLen;
    }
    Char FLocal[LocalSize];
    size_t FLen = 0;
    bool FLong = false;
    String FHeap;
};

// The characters of a tag read one by one from the reader (a tag that goes on past the decoded
// chunk, or the end of the input).
class TReaderSource {
public:
    explicit TReaderSource(TRVStringReader& AReader) : FReader(AReader) {}
    bool ReadChar(Char& C) { return FReader.ReadChar(C); }
    // Characters are taken one at a time here: the caller's loop handles each.
    template <class TStop>
    void TakeRun(TCharRun&, TStop) {}
    void TakeQuotedRun(TCharRun&, Char) {}
    void Commit() {}

private:
    TRVStringReader& FReader;
};

// The characters of a tag taken straight from the decoded chunk, which holds the whole tag up to
// its '>': Commit tells the reader how many were taken.
class TChunkSource {
public:
    TChunkSource(TRVStringReader& AReader, std::u16string_view AText) : FReader(AReader), FText(AText) {}
    bool ReadChar(Char& C) {
        if (FPos >= FText.size()) return false;
        C = FText[FPos++];
        return true;
    }
    // Appends the characters up to the next one that Stop accepts (left unread): what the
    // caller's loop would have added one at a time.
    template <class TStop>
    void TakeRun(TCharRun& Out, TStop Stop) {
        const size_t from = FPos;
        while (FPos < FText.size() && !Stop(FText[FPos])) ++FPos;
        Out.Append(FText.substr(from, FPos - from));
    }
    // TakeRun for a quoted value: up to the closing Quote, the '>' that ends the tag (also inside
    // quotes) or a tab or line break, which become spaces (a space stays as it is); eight
    // characters compared at a time where the processor has the instructions.
    void TakeQuotedRun(TCharRun& Out, Char Quote) {
        const size_t from = FPos;
        const Char* p = FText.data();
        const size_t n = FText.size();
        auto stop = [Quote](Char c) { return c == Quote || c == u'>' || c == u'\t' || c == u'\r' || c == u'\n'; };
#if defined(__SSE2__)
        const __m128i q = _mm_set1_epi16(short(Quote)), gt = _mm_set1_epi16(u'>'), tab = _mm_set1_epi16(u'\t'),
                      cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
        while (FPos + 8 <= n) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + FPos));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(c, q), _mm_cmpeq_epi16(c, gt)), _mm_cmpeq_epi16(c, tab)),
                _mm_or_si128(_mm_cmpeq_epi16(c, cr), _mm_cmpeq_epi16(c, lf)));
            const int mask = _mm_movemask_epi8(hit);
            if (mask != 0) {
                FPos += size_t(__builtin_ctz(unsigned(mask))) / 2;
                Out.Append(FText.substr(from, FPos - from));
                return;
            }
            FPos += 8;
        }
#endif
        while (FPos < n && !stop(p[FPos])) ++FPos;
        Out.Append(FText.substr(from, FPos - from));
    }
    void Commit() {
        FReader.Skip(FPos);
        FText.remove_prefix(FPos);
        FPos = 0;
    }

private:
    TRVStringReader& FReader;
    std::u16string_view FText;
    size_t FPos = 0;
};

Char LowerAsciiChar(Char C) { return C >= u'A' && C <= u'Z' ? Char(C + 32) : C; }

// The tag after its "<": its name, then its attributes up to the '>' that ends it.
template <class TSource>
TRVTagParser::TReadTagResult ReadTagBody(TSource& Source, TRVStringReader& Reader, bool& Empty, bool& Closed,
                                         std::unique_ptr<TRVTagInfo>& TagInfo, String& FallBackInnerText) {
    TCharRun nameRun, aName, aValue;
    Char c = 0;
    // The name.
    nameRun.Clear();
    bool done = false;
    for (;;) {
        if (!Source.ReadChar(c)) {
            Source.Commit();
            if (nameRun.Empty()) {
                FallBackInnerText = u"<";
                return TRVTagParser::rtrFallBackText;
            }
            return TRVTagParser::rtrEnd;
        }
        if (c == u'>') {
            done = true;
            break;
        }
        if (IsHTMLBlank(c)) break;
        if (c == u'/') {
            if (nameRun.Empty())
                Closed = true;
            else
                Empty = true;
            continue;
        }
        nameRun.Add(LowerAsciiChar(c));
    }
    Source.Commit();
    if (nameRun.Empty()) {
        FallBackInnerText = String(u"<") + (Closed ? u"/" : u"") + c;
        Closed = Empty = false;
        return TRVTagParser::rtrFallBackText;
    }
    const std::u16string_view name = nameRun.View();
    if (name[0] == u'!') {
        const bool fragment = done && (name == u"!--startfragment--" || name == u"!--endfragment--");
        if (name != u"!doctype" && !fragment) {
            String skipped;
            if (name.substr(0, 3) == u"!--") {
                if (done && name.size() > 2 && name.substr(name.size() - 2) == u"--") return TRVTagParser::rtrNothing;
                Reader.ReadTo(u"-->", true, true, skipped);
                return TRVTagParser::rtrNothing;
            }
            if (!done) Reader.ReadTo(u">", true, true, skipped);
            return TRVTagParser::rtrNothing;
        }
    }
    // A closing tag's record is only its name: the last one is used again.
    TagInfo = Closed ? Reader.NewClosingTag(name) : std::make_unique<TRVTagInfo>(String(name));
    if (!done) {
        enum { sName, sAfterName, sValue } state = sName;
        aName.Clear();
        aValue.Clear();
        Char quote = 0;
        // Each line is made here and copied into the list: the room is kept between tags.
        static thread_local String line;
        auto store = [&]() {
            if (!Closed && !aName.Empty()) {
                const std::u16string_view n = aName.View(), v = aValue.View();
                line.clear();
                line.reserve(n.size() + 1 + v.size());
                for (Char ch : n) line += LowerAsciiChar(ch);
                line += u'=';
                // Values get character references decoded (one level), nothing else.
                if (v.find(u'&') == std::u16string_view::npos)
                    line.append(v);
                else
                    TRVTagParser::AppendDecodedText(line, v);
                TagInfo->Attributes()->Add(line);
            }
            aName.Clear();
            aValue.Clear();
            quote = 0;
            state = sName;
        };
        while (Source.ReadChar(c)) {
            if (c == u'>') break;
            if (c == u'/' && quote == 0 && state != sValue) {
                Empty = true;
                store();
                continue;
            }
            if (state == sAfterName) {
                if (IsHTMLBlank(c)) continue;
                if (c == u'=') {
                    state = sValue;
                    continue;
                }
                store();  // an attribute without value; c starts the next one
            }
            if (state == sName) {
                if (quote) {
                    aName.Add(c);
                    if (c == quote) store();
                } else if (IsHTMLBlank(c)) {
                    if (!aName.Empty()) state = sAfterName;
                } else if (c == u'=')
                    state = sValue;
                else if (c == u'"' || c == u'\'') {
                    quote = c;
                    aName.Add(c);
                } else {
                    aName.Add(c);
                    Source.TakeRun(aName, [](Char n) {
                        return IsHTMLBlank(n) || n == u'=' || n == u'"' || n == u'\'' || n == u'/' || n == u'>';
                    });
                }
                continue;
            }
            // The value.
            if (quote) {
                if (c == quote)
                    store();
                else {
                    aValue.Add(IsHTMLBlank(c) ? u' ' : c);
                    Source.TakeQuotedRun(aValue, quote);
                }
            } else if (c == u'"' || c == u'\'')
                quote = c;
            else if (IsHTMLBlank(c)) {
                if (!aValue.Empty()) store();
            } else {
                aValue.Add(c);
                Source.TakeRun(aValue, [](Char n) { return IsHTMLBlank(n) || n == u'"' || n == u'\'' || n == u'>'; });
            }
        }
        Source.Commit();
        if (!aName.Empty()) store();
    }
    if (TagInfo->Attributes()->Count() > 0) TagInfo->FillClassesAndID();
    return TRVTagParser::rtrTag;
}

}  // namespace

TRVTagParser::TReadTagResult TRVTagParser::ReadTag(TRVStringReader& Reader, bool& Empty, bool& Closed,
                                                   std::unique_ptr<TRVTagInfo>& TagInfo, String& FallBackInnerText) {
    Empty = Closed = false;
    TagInfo.reset();
    // Most tags end inside the decoded chunk: they are read from it directly. A tag cut by the
    // chunk's end near it gets the next chunk appended first; one that is still cut (a tag
    // longer than a chunk, or the end of the input) is read character by character, with the
    // same rules. Only a short rest is carried, so every character is copied a bounded number
    // of times even when no '>' follows.
    constexpr size_t MaxCarriedTagStart = 256;
    std::u16string_view pending = Reader.Pending();
    if (pending.empty() || (pending[0] == u'<' && pending.size() <= MaxCarriedTagStart &&
                            Reader.FindPendingTagEnd() == std::u16string_view::npos)) {
        if (Reader.ExtendChunk()) pending = Reader.Pending();
    }
    if (pending.size() > 1 && pending[0] == u'<') {
        const size_t end = Reader.FindPendingTagEnd();
        if (end != std::u16string_view::npos) {
            Reader.Skip(1);
            TChunkSource source(Reader, pending.substr(1, end));
            return ReadTagBody(source, Reader, Empty, Closed, TagInfo, FallBackInnerText);
        }
    }
    Char c;
    if (!Reader.ReadChar(c)) return rtrEnd;
    if (c != u'<') {
        FallBackInnerText = String(1, c);
        return rtrFallBackText;
    }
    TReaderSource source(Reader);
    return ReadTagBody(source, Reader, Empty, Closed, TagInfo, FallBackInnerText);
}

// ================================================================ TRVHTMLReader

#include <algorithm>
#include <array>
#include <unordered_set>

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVInputError.h"
#include "import_html/fmxRVHtmlReadTags.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"

namespace {

using TNameSet = std::unordered_set<String>;

const TNameSet& HeadContentTags() {
    static const TNameSet s = {u"body",    u"head", u"?xml",   u"base",  u"basefont", u"bgsound",
                               u"link",    u"meta", u"script", u"style", u"title"};
    return s;
}

bool IsSpecialName(const String& Name) { return !Name.empty() && (Name[0] == u'!' || Name[0] == u'?'); }

// The kinds of the elements the reader knows, as one table of flags, so that a name is looked up
// once per question. The names are keyed by their letters and digits packed six bits each (every
// listed name has at most ten), which is cheaper than hashing the text.
enum : uint8_t {
    tkInline = 1, tkVoid = 2, tkBlock = 4, tkFormatting = 8, tkIsolate = 16,
    // Elements whose text the reader routes elsewhere, counted while open.
    tkScript = 32, tkTitle = 64, tkStyle = 128
};
uint8_t TagKinds(const String& Name) {
    // Open addressing over the packed names (never 0): a lookup is a multiply and a probe or two,
    // as this runs several times for every tag.
    constexpr unsigned Bits = 9, Size = 1u << Bits;
    struct TTable {
        std::array<uint64_t, Size> Keys{};
        std::array<uint8_t, Size> Kinds{};
    };
    auto slot = [](uint64_t Key) { return unsigned((Key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)); };
    static const TTable table = [&slot] {
        TTable t;
        // The names of each kind (a name may be of several).
        const std::pair<uint8_t, std::vector<const char16_t*>> sets[] = {
            {tkInline, {u"a",     u"abbr", u"acronym", u"b",      u"bdo",    u"big",   u"br",     u"cite",
                        u"code",  u"dfn",  u"em",      u"font",   u"i",      u"input", u"kbd",    u"label",
                        u"mark",  u"q",    u"s",       u"samp",   u"select", u"small", u"span",   u"strike",
                        u"strong", u"sub", u"sup",     u"tt",     u"u",      u"var"}},
            {tkVoid, {u"img",  u"input", u"area",   u"base",  u"br",    u"col", u"embed",
                      u"hr",   u"link",  u"meta",   u"source", u"track", u"wbr", u"basefont"}},
            {tkBlock,
             {u"address", u"article", u"aside",  u"blockquote", u"body",   u"center",  u"col",     u"colgroup", u"dd",
              u"details", u"dialog",  u"dir",    u"div",        u"dl",     u"dt",      u"fieldset", u"figcaption",
              u"figure",  u"footer",  u"h1",     u"h2",         u"h3",     u"h4",      u"h5",      u"h6",       u"head",
              u"header",  u"hgroup",  u"html",   u"li",         u"listing", u"main",   u"menu",    u"nav",      u"noscript",
              u"ol",      u"p",       u"pre",    u"section",    u"summary", u"table",  u"tbody",   u"td",       u"tfoot",
              u"th",      u"thead",   u"tr",     u"ul",         u"video"}},
            {tkFormatting, {u"a",    u"b",     u"big",   u"code",   u"em",     u"font", u"i",
                            u"nobr", u"s",     u"small", u"strike", u"strong", u"tt",   u"u"}},
            {tkIsolate, {u"applet", u"object", u"marquee", u"template", u"td", u"th", u"caption"}},
            {tkScript, {u"script"}},
            {tkTitle, {u"title"}},
            {tkStyle, {u"style"}}};
        for (const auto& [flag, names] : sets)
            for (const char16_t* n : names) {
                uint64_t key = 0;
                if (!RVPackElementName(n, false, key)) continue;
                unsigned k = slot(key);
                while (t.Keys[k] != 0 && t.Keys[k] != key) k = (k + 1) & (Size - 1);
                t.Keys[k] = key;
                t.Kinds[k] |= flag;
            }
        return t;
    }();
    uint64_t key = 0;
    if (!RVPackElementName(Name, false, key)) return 0;
    for (unsigned k = slot(key);; k = (k + 1) & (Size - 1)) {
        if (table.Keys[k] == key) return table.Kinds[k];
        if (table.Keys[k] == 0) return 0;
    }
}

// Elements that put a picture or a break opportunity into the line as a word does: the white
// space before and after them stays, as beside inline elements ("AAA <img> BBB" keeps both
// blanks), where an element of no kind (hr, title, script) ends the text before it.
bool IsInlineContent(const String& Name) {
    return Name == u"img" || Name == u"svg" || Name == u"math" || Name == u"wbr";
}

// TagKinds of a record's name, looked up once per record.
uint8_t KindsOf(const TRVTagInfo* TagInfo) {
    if (TagInfo->CachedKinds() < 0) TagInfo->SetCachedKinds(TagKinds(TagInfo->TagName()));
    return uint8_t(TagInfo->CachedKinds());
}

}  // namespace

bool TRVHTMLReader::IsBlockTag(const String& Name) { return TagKinds(Name) & tkBlock; }
bool TRVHTMLReader::IsFormattingTag(const String& Name) { return TagKinds(Name) & tkFormatting; }
bool TRVHTMLReader::IsFormattingIsolateTag(const String& Name) { return TagKinds(Name) & tkIsolate; }
bool TRVHTMLReader::IsInlineTag(const String& Name) { return TagKinds(Name) & tkInline; }
bool TRVHTMLReader::IsHeadContentTag(const String& Name) { return HeadContentTags().count(rtl::LowerCase(Name)) > 0; }
bool TRVHTMLReader::IsEmptyTag(const String& Name) const {
    return IsSpecialName(Name) || (!FIsXHTML && (TagKinds(Name) & tkVoid));
}
bool TRVHTMLReader::IsEmptyTag2(const String& Name) { return IsSpecialName(Name) || (TagKinds(Name) & tkVoid); }
bool TRVHTMLReader::IsBlockTag(const TRVTagInfo* TagInfo) { return KindsOf(TagInfo) & tkBlock; }
bool TRVHTMLReader::IsEmptyTag2(const TRVTagInfo* TagInfo) {
    return IsSpecialName(TagInfo->TagName()) || (KindsOf(TagInfo) & tkVoid);
}

TRVHTMLReader::TRVHTMLReader() : FRootStyle(std::make_unique<TRVHTMLStylesInfo>()) {
    FCurrentStyle = FRootStyle.get();
    FRootStyle->OnGetBrowserStyles = [this](TRVHTMLStylesInfo*, TRVHTMLStylesInfo*& B) { PrepareBrowserStyle(B); };
    FRootStyle->SetCacheId(++FLastStyleId);
    RegisterTagParsers();
}

TRVHTMLReader::~TRVHTMLReader() {
    FContext.Clear();
    FRootStyle->FreeChild();
}

void TRVHTMLReader::RegisterTagParser(const String& Name, TRVTagParserClass Parser) {
    const String lower = rtl::LowerCase(Name);
    FTagParsers[lower] = Parser;
    uint64_t key = 0;
    if (RVPackElementName(lower, false, key)) FPackedTagParsers[key] = Parser;
}

void TRVHTMLReader::RegisterTagParsers() { RVRegisterHTMLTagParsers(*this); }

void TRVHTMLReader::RegisterTagHandler(const String& TagName, TRVTagHandlerProc StartTagProc,
                                       TRVTagHandlerProc EndTagProc) {
    auto& slot = FTagHandlers[rtl::LowerCase(TagName)];
    RetireHandler(std::move(slot));
    slot = std::make_shared<const TRVTagHandler>(TRVTagHandler{std::move(StartTagProc), std::move(EndTagProc)});
    NewHandlersGeneration();
}

void TRVHTMLReader::UnRegisterTagHandler(const String& TagName) {
    auto it = FTagHandlers.find(rtl::LowerCase(TagName));
    if (it != FTagHandlers.end()) {
        RetireHandler(std::move(it->second));
        FTagHandlers.erase(it);
    }
    NewHandlersGeneration();
}

void TRVHTMLReader::RetireHandler(std::shared_ptr<const TRVTagHandler> Handler) {
    // A handler replaced or removed while handlers run may be the one running: it is kept until
    // the outermost call returns.
    if (Handler && FHandlerCallDepth > 0) FRetiredHandlers.push_back(std::move(Handler));
}

void TRVHTMLReader::NewHandlersGeneration() {
    static std::atomic<uint32_t> last{0};
    do
        FTagHandlersGeneration = ++last;
    while (FTagHandlersGeneration == 0);
}

void TRVHTMLReader::RegisterTagsHandler(std::initializer_list<const char16_t*> TagNames, TRVTagHandlerProc StartTagProc,
                                        TRVTagHandlerProc EndTagProc) {
    for (const char16_t* n : TagNames) RegisterTagHandler(n, StartTagProc, EndTagProc);
}

void TRVHTMLReader::CreateBrowserStyles() {
    FStyles.Clear();
    FBrowserSelectorList.Clear();
    const String inh[] = {u"vertical-align=inherit", u"background-image=inherit", u"background-color=inherit",
                          u"border-color=inherit"};
    struct TRule {
        std::vector<String> Selectors, Props;
    };
    std::vector<TRule> rules = {
        {{u"b", u"strong"}, {u"font-weight=bold"}},
        {{u"address", u"cite", u"dfn", u"em", u"i", u"var"}, {u"font-style=italic"}},
        {{u"sub"}, {u"vertical-align=sub", u"font-size=smaller"}},
        {{u"sup"}, {u"vertical-align=super", u"font-size=smaller"}},
        {{u"big"}, {u"font-size=larger"}},
        {{u"small"}, {u"font-size=smaller"}},
        {{u"code", u"kbd", u"samp", u"tt"}, {u"font-family=monospace"}},
        {{u"mark"}, {u"background-color=yellow", u"color=black"}},
        {{u"s", u"strike"}, {u"text-decoration=line-through"}},
        {{u"u"}, {u"text-decoration=underline"}},
        {{u"p"}, {u"margin=0.5em 0 0.5em 0"}},
        {{u"h1"}, {u"font-size=2em", u"font-weight=bold", u"margin=0.67em 0 0.67em 0"}},
        {{u"h2"}, {u"font-size=1.5em", u"font-weight=bold", u"margin=0.83em 0 0.83em 0"}},
        {{u"h3"}, {u"font-size=1.17em", u"font-weight=bold", u"margin=1em 0 1em 0"}},
        {{u"h4"}, {u"font-weight=bold", u"margin=1.33em 0 1.33em 0"}},
        {{u"h5"}, {u"font-size=0.83em", u"font-weight=bold", u"margin=1.67em 0 1.67em 0"}},
        {{u"h6"}, {u"font-size=.67em", u"font-weight=bold", u"margin=2.33em 0 2.33em 0"}},
        {{u"table"}, {u"text-indent=0px;", u"border-color=gray", u"border-spacing=2px"}},
        {{u"tbody", u"thead", u"tfoot"}, {u"vertical-align=middle"}},
        {{u"tr"}, {inh[0], inh[1], inh[2], inh[3]}},
        {{u"th"}, {inh[0], inh[1], inh[2], inh[3], u"padding=1px", u"font-weight=bold", u"text-align=center"}},
        {{u"td"}, {inh[0], inh[1], inh[2], inh[3], u"padding=1px"}},
        {{u"pre"}, {u"white-space=pre", u"font-family=monospace"}},
        {{u"dd"}, {u"margin-left=40px"}},
        {{u"fieldset"}, {u"padding=8px", u"border=gray 1px solid"}},
        {{u"figure", u"blockquote"}, {u"margin=0.5em 40px"}},
        {{u"listing"}, {u"white-space=pre", u"font-family=monospace", u"margin=0.5em 0px"}},
        {{u"nobr"}, {u"white-space=nowrap"}},
        {{u"body"}, {u"margin=8px"}},
        {{u"ul"}, {u"margin=0.5em 0 0.5em 40px", u"list-style-type=disc"}},
        {{u"ol"}, {u"margin=0.5em 0 0.5em 40px", u"list-style-type=decimal"}},
        {{u"ul ul", u"ol ul"}, {u"list-style-type=circle", u"margin-top=0", u"margin-bottom=0"}},
        {{u"ul ol", u"ol ol"}, {u"margin-top=0", u"margin-bottom=0"}},
        {{u"ul ul ul", u"ul ol ul", u"ol ul ul", u"ol ol ul"}, {u"list-style-type=square"}},
        {{u"colgroup>col"}, {u"background=inherit", u"vertical-align=inherit"}},
        {{u"a[href]"}, {u"color=blue", u"text-decoration=underline"}},
    };
    for (size_t r = 0; r < rules.size(); ++r) {
        auto item = std::make_unique<TRVCSSItem>(0);
        for (const String& s : rules[r].Selectors) item->Selectors()->Add(s);
        for (const String& p : rules[r].Props) item->Properties()->AddUnicodeStringWithInt(p, 0);
        FStyles.Add(item.release());
        if (r + 1 == 31) FBrowserStyleCount = FStyles.Count();
    }
    FBrowserSelectorList.AddFromList(&FStyles, 0);
}

void TRVHTMLReader::AddDocumentCSS(const String& Text, const String& BasePath) {
    const Integer from = FStyles.Count();
    TRVCSSReader::ReadCSS(Text, &FStyles, 1, false, BasePath, this);
    FHTMLSelectorList.AddFromList(&FStyles, from);
}

void TRVHTMLReader::DoLoadExternalCSS(const String& FileName, TRVCodePage DefaultCodePage) {
    std::string bytes;
    bool have = false;
    if (OnImportFile) {
        try {
            have = OnImportFile(this, FileName, bytes);
        } catch (...) {
            rtl::InputFailureOnly();
            have = false;
        }
        if (have && Int64(bytes.size()) > MaxExternalCSSSize) return;
    }
    if (!have && !rtl::ReadRegularFile(FileName, MaxExternalCSSSize, bytes)) return;
    TRVCodePage cp = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        cp = 65001;
        bytes.erase(0, 3);
    } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        cp = 1200;
        bytes.erase(0, 2);
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        cp = 1201;
        bytes.erase(0, 2);
    }
    if (bytes.compare(0, 10, "@charset \"") == 0) {
        const size_t end = bytes.find("\";", 10);
        if (end == std::string::npos) return;  // a broken charset rule: the sheet is ignored
        if (cp == 0) cp = RVHTMLCharsetToCodePage(RVAnsiToUnicodeByBytes(bytes.substr(10, end - 10)));
        bytes.erase(0, end + 2);
    }
    if (cp == 0) cp = DefaultCodePage ? DefaultCodePage : 65001;
    String text;
    if (!os::MultiByteToWide(cp, bytes, text)) os::MultiByteToWide(65001, bytes, text);
    TRVCSSReader::ReadCSS(text, &FStyles, 1, false, RVExtractFilePath(FileName), this);
}

bool TRVHTMLReader::CheckMediaQuery(const String& Query) {
    std::vector<String> words;
    const String q = rtl::LowerCase(Query);
    size_t i = 0;
    while (i < q.size()) {
        while (i < q.size() && IsHTMLBlank(q[i])) ++i;
        const size_t s = i;
        while (i < q.size() && !IsHTMLBlank(q[i])) ++i;
        if (i > s) words.push_back(q.substr(s, i - s));
    }
    if (words.empty() || words[0][0] == u'(') return true;
    if (words[0] == u"not") return words.size() > 1 && words[1] != u"screen" && words[1] != u"all";
    return words[0] == u"screen" || words[0] == u"all";
}

bool TRVHTMLReader::CheckMediaQueries(const TRVStringList* Queries) {
    if (!Queries || Queries->Count() == 0) return true;
    for (Integer i = 0; i < Queries->Count(); ++i)
        if (CheckMediaQuery(Queries->Strings(i))) return true;
    return false;
}

bool TRVHTMLReader::CheckMediaQueriesStr(const String& Queries) {
    if (Queries.empty()) return true;
    TRVStringList list;
    list.ExtractFrom(rtl::TSysCharSet{','}, rtl::TSysCharSet{' '}, Queries, rtl::TSysCharSet{'('});
    list.TrimAllItems();
    return CheckMediaQueries(&list);
}

TRVCodePage RVHTMLCharsetToCodePage(const String& Charset) {
    const String n = rtl::LowerCase(rtl::Trim(Charset));
    auto number = [](const String& s) -> TRVCodePage {
        if (s.empty() || s.size() > 9) return 0;
        TRVCodePage v = 0;
        for (Char c : s) {
            if (c < u'0' || c > u'9') return 0;
            v = v * 10 + TRVCodePage(c - u'0');
        }
        return v;
    };
    auto starts = [&](const char16_t* p) { return n.compare(0, std::char_traits<char16_t>::length(p), p) == 0; };
    if (starts(u"utf-")) {
        if (n == u"utf-8") return 65001;
        if (n == u"utf-7") return 65000;
        if (n == u"utf-16" || n == u"utf-16le") return 1200;
        if (n == u"utf-16be") return 1201;
        if (n == u"utf-32") return 12000;
        return 0;
    }
    if (starts(u"windows-")) {
        const String rest = n.substr(8);
        if (rest == u"31j") return 932;
        // Three or four digits: windows-874 (Thai) as well as windows-1250 ... 1258.
        if (rest.size() == 3 || rest.size() == 4) return number(rest);
        return 0;
    }
    if (starts(u"iso-8859-")) {
        const TRVCodePage v = number(n.substr(9));
        return v >= 1 && v <= 16 ? 28590 + v : 0;
    }
    if (starts(u"x-cp")) return number(n.substr(4));
    if (starts(u"cp")) return number(n.substr(2));
    static const std::pair<const char16_t*, TRVCodePage> names[] = {
        {u"koi8-r", 20866},      {u"koi8-u", 21866},      {u"big5", 950},       {u"euc-jp", 20932},
        {u"euc-kr", 51949},      {u"gb18030", 54936},     {u"iso-2022-jp", 50222}, {u"iso-2022-kr", 50225},
        {u"shift_jis", 932},     {u"tis-620", 874},       {u"us-ascii", 20127}};
    for (const auto& [name, cp] : names)
        if (n == name) return cp;
    return 0;
}

bool TRVHTMLReader::IsEncodingDefined() const { return FEncodingDefined || (FReader && FReader->IsEncodingDefined()); }

void TRVHTMLReader::SetNewEncoding(TRVCodePage ACodePage) {
    FReadCodePage = ACodePage;
    FStopReason = rvhtmlsrEncoding;
}

void TRVHTMLReader::SetXHTML(bool Value) {
    FIsXHTML = Value;
    if (Value) FIsQuirksMode = false;
}

String TRVHTMLReader::GetAHref() const {
    for (Integer i = FContext.Count() - 1; i >= 0; --i) {
        const TRVTagInfo* t = FContext.GetItem(i);
        if (t->TagName() == u"a") return RVTagAttribute(t, u"href");
        if (t->IsTextFormattingIsolate()) break;
    }
    return String();
}

void TRVHTMLReader::ProgressStep() {
    if (!FCallProgress || !FReader || !OnProgress) return;
    const Int64 total = FStreamSize - FStreamInitialPosition;
    if (total <= 0) return;
    Int64 pct = (FReader->BufferPositionInStream() - FStreamInitialPosition) * 100 / total;
    pct = std::clamp<Int64>(pct, 0, 100);
    if (Byte(pct) != FProgress) {
        FProgress = Byte(pct);
        OnProgress(this, rvhtmlprRunning, FProgress);
    }
}

bool TRVHTMLReader::LoadFromStream(rtl::TStream* Stream, const String& BasePath, bool StrictXHTMLCheck,
                                   TRVCodePage CodePage) {
    FStrictXHTMLCheck = StrictXHTMLCheck;
    FStreamSize = Stream->Size();
    FStreamInitialPosition = Stream->Position();
    FCallProgress = OnProgress && FStreamSize - FStreamInitialPosition > 20480;
    FProgress = 0;
    if (FCallProgress) OnProgress(this, rvhtmlprStarting, 0);
    FBasePath = BasePath;
    bool ok = ReadStream(Stream, CodePage, CodePage != 0);
    if (ok && FStopReason == rvhtmlsrEncoding) {
        Stream->SetPosition(FStreamInitialPosition);
        const TRVCodePage cp = FReadCodePage;
        FReadCodePage = 0;
        if (OnRestart) OnRestart(this);
        FBasePath = BasePath;
        ok = ReadStream(Stream, cp, true);
    }
    if (FCallProgress) OnProgress(this, rvhtmlprEnding, 0);
    return ok;
}

void TRVHTMLReader::UnwindStyles() {
    FCurrentStyle = FRootStyle.get();
    FRootStyle->FreeChild();
    FStyleContextCount = 0;
}

bool TRVHTMLReader::ReadStream(rtl::TStream* Stream, TRVCodePage CodePage, bool EncodingDefined) {
    TRVStringReader reader(this, Stream, CodePage, EncodingDefined, 1024);
    FReader = &reader;
    FEncodingDefined = EncodingDefined;
    bool result = true;
    try {
        FContext.Clear();
        UnwindStyles();
        FHTMLSelectorList.Clear();
        // The rules are made again: cached styles name rules by address.
        ClearStyleCaches();
        FChainIds.clear();
        FBareChainIds.clear();
        FChainChars = 0;
        FRootChain = ++FLastChainId;
        FCachedRuleCount = -1;  // checked again with the rules of this read
        CreateBrowserStyles();
        ResetExternalCSS();
        FInnerText.clear();
        FLastError.clear();
        FBlockTagOpenedOrClosed = true;
        FLastTextEndedWithSpace = false;
        FIsXHTML = false;
        FIsQuirksMode = true;
        FQuirksApplied = false;
        FStopReason = rvhtmlsrUnknown;
        HtmlTagOpenCounter = BodyTagOpenCounter = HeadTagOpenCounter = 0;
        FWasBodyOpen = false;
        FOpenVoidCount = FOpenScriptCount = FOpenTitleCount = FOpenStyleCount = 0;

        std::unique_ptr<TRVTagInfo> tag;
        bool empty = false, closed = false;
        String text;
        bool stopped = false;
        for (;;) {
            if (!ProcessTagOrText(tag, empty, text, closed)) {
                stopped = true;
                break;
            }
            if (tag && closed)
                reader.KeepClosingTag(std::move(tag));
            else
                tag.reset();
            text.clear();
            // The next token: the text up to the next tag, else the tag.
            const bool more = CurrentParser()->ReadInnerText(reader, text);
            if (!text.empty()) continue;
            if (!more) break;
            String fallback;
            const TRVTagParser::TReadTagResult r = TRVTagParser::ReadTag(reader, empty, closed, tag, fallback);
            if (r == TRVTagParser::rtrEnd) break;
            if (r == TRVTagParser::rtrFallBackText) {
                // A malformed tag start is text, joined with the text after it.
                text = fallback;
                CurrentParser()->ReadInnerText(reader, text);
            }
        }
        tag.reset();
        if (!stopped) {
            if (!FInnerText.empty() && !FWasBodyOpen) TagOpenWithoutText(u"body");
            ProcessPendingText(false);
        }
        FInnerText.clear();
        while (FContext.Count() > 0) CloseToIndex(0, false);
        UnwindStyles();
    } catch (...) {
        // A strict XHTML error or a failure of a handler ends the read; anything else is a fault
        // of the reader itself and goes to the failure hook as well.
        try {
            throw;
        } catch (const rtl::Exception& e) {
            FLastError = e.Message();
        } catch (...) {
        }
        rtl::InputFailureOnly();
        FContext.Clear();
        FInnerText.clear();
        UnwindStyles();
        result = false;
    }
    FReader = nullptr;
    return result;
}

TRVTagParserClass TRVHTMLReader::GetTagParser(TRVTagInfo* TagInfo) const {
    if (TagInfo->TagParser()) return TagInfo->TagParser();
    TRVTagParserClass found = nullptr;
    uint64_t key = 0;
    if (RVPackElementName(TagInfo->TagName(), false, key)) {
        auto it = FPackedTagParsers.find(key);
        if (it != FPackedTagParsers.end()) found = it->second;
    } else {
        auto it = FTagParsers.find(TagInfo->TagName());
        if (it != FTagParsers.end()) found = it->second;
    }
    TRVTagParserClass p = found                 ? found
                          : TagInfo->IsBlock() ? RVBlockTagParser()
                                               : TRVTagParser::Instance();
    TagInfo->SetTagParser(p);
    return p;
}

TRVTagParserClass TRVHTMLReader::CurrentParser() const {
    const TRVTagInfo* last = FContext.Last();
    return last && last->TagParser() ? last->TagParser() : TRVTagParser::Instance();
}

void TRVHTMLReader::ClassifyTag(TRVTagInfo* TagInfo) const {
    const uint8_t kinds = KindsOf(TagInfo);
    TagInfo->SetIsInline(kinds & tkInline);
    if (TagInfo->IsInline())
        TagInfo->SetIsTextFormatting(kinds & tkFormatting);
    else {
        TagInfo->SetIsBlock(kinds & tkBlock);
        if (TagInfo->IsBlock()) TagInfo->SetIsTextFormattingIsolate(kinds & tkIsolate);
    }
}

void TRVHTMLReader::ProcessPendingText(bool InlineTag) {
    if (FInnerText.empty()) return;
    const TRVHTMLWhiteSpace ws = FCurrentStyle ? FCurrentStyle->WhiteSpace() : htmlwsNormal;
    const bool keepSpaces = ws == htmlwsPre || ws == htmlwsPreWrap || ws == htmlwsBreakSpaces;
    const bool keepLineBreaks = keepSpaces || ws == htmlwsPreLine;
    const bool afterStart = InlineTag ? (FBlockTagOpenedOrClosed || FLastTextEndedWithSpace) : FBlockTagOpenedOrClosed;
    const TRVTagParserClass parser = CurrentParser();
    // The text is made in the room kept from the last text run (a text made while a handler
    // of this one runs gets its own).
    String own;
    const bool shared = !FTextScratchBusy;
    String& text = shared ? FTextScratch : own;
    FTextScratchBusy = true;
    struct TRelease {
        bool& Busy;
        bool Shared;
        ~TRelease() {
            if (Shared) Busy = false;
        }
    } release{FTextScratchBusy, shared};
    parser->GetInnerText(FReader, FInnerText, keepSpaces, keepLineBreaks, afterStart, !InlineTag, text);
    // The pending text is taken: elements that HandleText opens find none.
    FInnerText.clear();
    parser->HandleText(text, this);
    if (!text.empty()) {
        DoText(text);
        FBlockTagOpenedOrClosed = false;
        FLastTextEndedWithSpace = text.back() == u' ';
    }
}

void TRVHTMLReader::DoText(const String& Text) {
    const TRVTagInfo* last = FContext.Last();
    const std::u16string_view top = last ? std::u16string_view(last->TagName()) : std::u16string_view();
    if (FOpenScriptCount > 0) {
        if (OnScript) OnScript(this, Text);
    } else if (FOpenTitleCount > 0) {
        if (OnTitle) OnTitle(this, Text);
    } else if (FOpenStyleCount > 0) {
    } else if (top == u"svg") {
        if (OnSVG) OnSVG(this, Text);
    } else if (top == u"math" && OnMath)
        OnMath(this, Text);
    else if (OnText)
        OnText(this, Text);
}

void TRVHTMLReader::PushTag(TRVTagInfo* TagInfo) {
    const uint8_t kinds = KindsOf(TagInfo);
    if ((kinds & tkVoid) || IsSpecialName(TagInfo->TagName())) ++FOpenVoidCount;
    if (kinds & tkScript) ++FOpenScriptCount;
    if (kinds & tkTitle) ++FOpenTitleCount;
    if (kinds & tkStyle) ++FOpenStyleCount;
    FContext.Push(TagInfo);
}

namespace {
void Uncount(const TRVTagInfo* TagInfo, Integer& Void, Integer& Script, Integer& Title, Integer& Style) {
    if (!TagInfo) return;
    const uint8_t kinds = KindsOf(TagInfo);
    if ((kinds & tkVoid) || IsSpecialName(TagInfo->TagName())) --Void;
    if (kinds & tkScript) --Script;
    if (kinds & tkTitle) --Title;
    if (kinds & tkStyle) --Style;
}
}  // namespace

void TRVHTMLReader::PopTag() {
    Uncount(FContext.Last(), FOpenVoidCount, FOpenScriptCount, FOpenTitleCount, FOpenStyleCount);
    if (FContext.Count() > 0) FContext.DeleteItem(FContext.Count() - 1);
}

void TRVHTMLReader::DeleteTag(Integer Index) {
    Uncount(FContext.GetItem(Index), FOpenVoidCount, FOpenScriptCount, FOpenTitleCount,
            FOpenStyleCount);
    FContext.DeleteItem(Index);
}

void TRVHTMLReader::CallTagHandlers(TRVTagInfo* TagInfo, bool Empty, bool Closed) {
    // The lookup is kept in the record: an element's closing finds its handler without hashing.
    using THandlerRef = std::shared_ptr<const TRVTagHandler>;
    const THandlerRef* found;
    if (FTagHandlersGeneration != 0 && TagInfo->CachedHandlerGeneration() == FTagHandlersGeneration)
        found = static_cast<const THandlerRef*>(TagInfo->CachedHandler());
    else {
        auto it = FTagHandlers.find(TagInfo->TagName());
        found = it == FTagHandlers.end() ? nullptr : &it->second;
        TagInfo->SetCachedHandler(found, FTagHandlersGeneration);
    }
    if (!found) return;
    // A handler may register or remove handlers (this one too): what it replaces or removes is
    // kept until the outermost call returns, so the handler stays valid without a counted copy.
    const TRVTagHandler* h = found->get();
    struct TCallDepth {
        TRVHTMLReader* R;
        explicit TCallDepth(TRVHTMLReader* AR) : R(AR) { ++R->FHandlerCallDepth; }
        ~TCallDepth() {
            if (--R->FHandlerCallDepth == 0) R->FRetiredHandlers.clear();
        }
    } depth(this);
    if (!Closed) {
        if (h->StartTagProc) h->StartTagProc(this, TagInfo);
        if (Empty && h->EndTagProc) h->EndTagProc(this, TagInfo);
    } else if (h->EndTagProc)
        h->EndTagProc(this, TagInfo);
}

void TRVHTMLReader::TagOpen(TRVTagInfo* TagInfo) {
    std::unique_ptr<TRVTagInfo> tag(TagInfo);
    ProcessTagOrText(tag, false, String(), false);
}

void TRVHTMLReader::TagOpenWithoutText(const String& TagName) {
    const String saved = std::move(FInnerText);
    FInnerText.clear();
    auto tag = std::make_unique<TRVTagInfo>(TagName);
    ProcessTagOrText(tag, false, String(), false);
    FInnerText = saved;
}

void TRVHTMLReader::TagClose(const String& TagName) {
    auto tag = std::make_unique<TRVTagInfo>(TagName);
    ProcessTagOrText(tag, false, String(), true);
}

void TRVHTMLReader::TagAutoCloseToIndex(Integer Index) { TagClose(FContext.GetItem(Index)->TagName()); }

bool TRVHTMLReader::ProcessTagOrText(std::unique_ptr<TRVTagInfo>& TagInfo, bool Empty, const String& Text,
                                     bool Closed) {
    if (!TagInfo) {
        FInnerText += Text;
        return true;
    }
    TRVTagInfo* tag = TagInfo.get();
    ClassifyTag(tag);
    // A closing tag needs no parser of its own: the open element's is used.
    const TRVTagParserClass parser = Closed ? nullptr : GetTagParser(tag);
    const String& name = tag->TagName();
    if (!Closed) {
        String closedName;
        if (parser->ClosePreviousTag(tag, this, closedName) && FIsXHTML && FStrictXHTMLCheck)
            throw ERodoVudaInputError(rtl::Format(u"XHTML error: tag must be closed: %s", {closedName}));
    }
    const bool inlineContent = !tag->IsInline() && IsInlineContent(name);
    ProcessPendingText(tag->IsInline() || inlineContent);
    if (!Closed) {
        Empty = Empty || IsSpecialName(name) || (!FIsXHTML && (KindsOf(tag) & tkVoid));
        // Hostile nesting: an element deeper than the bound is not opened; its text stays.
        if (!Empty && FContext.Count() >= MaxNestingDepth) {
            TagInfo.reset();
            return true;
        }
        bool ok;
        if (parser->ApplyStylesBeforeHandling()) {
            // The implicit html and body open first, so that the element's style is computed
            // inside theirs (opened from HandleTagOpen, they would come after its style and
            // inside it; a col outside any table showed it).
            TRVTagParser::Instance()->HandleTagOpen(tag, this);
            TRVTagInfo::DoOnInsertChild(FContext.Last(), tag, true);
            ApplyStyles(tag, parser, nullptr);
            ok = parser->HandleTagOpen(tag, this);
            TRVTagInfo::DoOnInsertChild(FContext.Last(), tag, false);
        } else {
            ok = parser->HandleTagOpen(tag, this);
            TRVTagInfo::DoOnInsertChild(FContext.Last(), tag, false);
            if (ok) ApplyStyles(tag, parser, nullptr);
        }
        if (!ok) return false;
        CallTagHandlers(tag, Empty, false);
        if (tag->IsBlock() || name == u"br") {
            FBlockTagOpenedOrClosed = true;
            FLastTextEndedWithSpace = false;
        } else if (Empty || inlineContent)
            FBlockTagOpenedOrClosed = FLastTextEndedWithSpace = false;
        if (Empty) {
            if (!IsSpecialName(name)) TagCloseStyle();
            TagInfo.reset();
        } else
            PushTag(TagInfo.release());
    } else {
        if (HandleClosingTag(tag)) {
            FBlockTagOpenedOrClosed = tag->IsBlock() || name == u"br";
            if (tag->IsBlock()) FLastTextEndedWithSpace = false;
        }
        // The closing tag's record goes with the caller's pointer (the read keeps it for the next).
    }
    if (FStyleContextCount != FContext.Count()) {
        rtl::UnexpectedError();
        AdjustStyleContextCount();
    }
    return true;
}

bool TRVHTMLReader::HandleClosingTag(TRVTagInfo* TagInfo) {
    const String& name = TagInfo->TagName();
    const uint8_t kinds = KindsOf(TagInfo);
    const bool block = kinds & tkBlock, formatting = kinds & tkFormatting;
    Integer found = -1;
    for (Integer i = FContext.Count() - 1; i >= 0; --i) {
        const TRVTagInfo* t = FContext.GetItem(i);
        if (t->TagName() == name) {
            found = i;
            break;
        }
        if (block) continue;
        if (formatting ? t->IsTextFormattingIsolate() : t->IsBlock()) break;
    }
    if (found < 0) {
        if (FIsXHTML && FStrictXHTMLCheck)
            throw ERodoVudaInputError(rtl::Format(u"XHTML error: closing unopened tag: %s", {name}));
        return false;
    }
    if (formatting)
        CloseFormattingElement(found);
    else
        CloseToIndex(found, !FContext.GetItem(found)->IsTextFormattingIsolate());
    return true;
}

void TRVHTMLReader::CloseFormattingElement(Integer Index) {
    Integer block = -1;
    for (Integer i = FContext.Count() - 1; i > Index; --i)
        if (FContext.GetItem(i)->IsBlock()) {
            block = i;
            break;
        }
    const Integer keepTo = block >= 0 ? block : Index;
    if (FContext.Count() - 1 > keepTo) CloseToIndex(keepTo + 1, true);
    // Remove the element: drop the styles from it up, take the elements above it off the stack
    // and put them back with their styles computed again without it.
    std::vector<std::unique_ptr<TRVTagInfo>> above;
    while (FContext.Count() - 1 > Index) {
        TagCloseStyle();
        Uncount(FContext.Last(), FOpenVoidCount, FOpenScriptCount, FOpenTitleCount, FOpenStyleCount);
        above.emplace_back(FContext.Extract());
    }
    // The element ends here as any closed element does: its end-tag handler, its parser and
    // OnCloseTag see it, on top and with its own style current, before it goes (a consumer that
    // keeps records of open elements would otherwise keep one of an element that is gone).
    TRVTagInfo* closed = FContext.GetItem(Index);
    CallTagHandlers(closed, false, true);
    GetTagParser(closed)->HandleTagClose(closed, this);
    if (OnCloseTag) OnCloseTag(this, closed);
    TagCloseStyle();
    DeleteTag(Index);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        TRVTagInfo* t = it->release();
        ApplyStyles(t, GetTagParser(t), nullptr);
        PushTag(t);
    }
}

void TRVHTMLReader::CloseToIndex(Integer Index, bool Reopen) {
    std::vector<std::unique_ptr<TRVTagInfo>> reopen;
    while (FContext.Count() > Index) {
        TRVTagInfo* t = FContext.Last();
        if (t->IsTextFormatting() && Reopen && Integer(reopen.size()) < MaxReopenedFormattingElements) {
            auto copy = std::make_unique<TRVTagInfo>(t->TagName());
            copy->Assign(t, false);
            reopen.push_back(std::move(copy));
        }
        if (t->IsTextFormattingIsolate()) reopen.clear();
        CallTagHandlers(t, false, true);
        GetTagParser(t)->HandleTagClose(t, this);
        if (OnCloseTag) OnCloseTag(this, t);
        PopTag();
        TagCloseStyle();
    }
    for (auto it = reopen.rbegin(); it != reopen.rend(); ++it) {
        if (FContext.Count() >= MaxNestingDepth) break;
        TRVTagInfo* t = it->get();
        // As browsers do, no more than three equal formatting elements are kept open: otherwise
        // every "<p><b>x</p>" would leave one more b open and the stack would grow with the text.
        Integer same = 0;
        for (Integer k = FContext.Count() - 1; k >= 0 && same < MaxEqualFormattingElements; --k) {
            const TRVTagInfo* o = FContext.GetItem(k);
            if (o->TagName() == t->TagName() && o->Attributes()->Text() == t->Attributes()->Text()) ++same;
        }
        if (same >= MaxEqualFormattingElements) continue;
        ApplyStyles(t, GetTagParser(t), nullptr);
        CallTagHandlers(t, false, false);
        PushTag(it->release());
    }
}

void TRVHTMLReader::TagCloseStyle() {
    if (!FCurrentStyle || !FCurrentStyle->Parent()) return;
    TRVHTMLStylesInfo* parent = FCurrentStyle->Parent();
    FCurrentStyle = parent;
    std::unique_ptr<TRVHTMLStylesInfo> closed = parent->TakeChild();
    if (closed && FSpareStyles.size() < MaxSpareStyles) FSpareStyles.push_back(std::move(closed));
    --FStyleContextCount;
}

void TRVHTMLReader::ApplyStyles(TRVTagInfo* TagInfo, TRVTagParserClass Parser, TRVHTMLStylesInfo* AStyleInfo,
                                uint64_t Prepared) {
    if (IsSpecialName(TagInfo->TagName())) return;
    if (FIsQuirksMode && !FQuirksApplied) {
        ClearStyleCaches();
        FStyles.ReplaceValuesFor(u"table", FBrowserStyleCount,
                                 {u"font-size", u"text-indent", u"white-space", u"line-height", u"font-weight",
                                  u"font-style", u"font-variant", u"text-align"},
                                 {u"medium", u"0px", u"normal", u"normal", u"normal", u"normal", u"normal", u"start"});
        FQuirksApplied = true;
    }
    FCurrentTag = TagInfo;
    FBrowserStylesCreatedForTag = false;
    ComputeTagStyle(TagInfo, Parser, AStyleInfo, Prepared);
    FCurrentTag = nullptr;
    if (FIsQuirksMode && TagInfo->TagName() == u"body") {
        const fmx::TAlphaColor c = FCurrentStyle->Color();
        static const char16_t hex[] = u"0123456789ABCDEF";
        String v = u"#";
        for (int shift = 20; shift >= 0; shift -= 4) v += hex[(c >> shift) & 15];
        ClearStyleCaches();
        FStyles.ReplaceValuesFor(u"table", FBrowserStyleCount, {u"color"}, {v});
    }
}

size_t TRVHTMLReader::TStyleKeyHash::operator()(const TStyleKey& Key) const {
    size_t h = std::hash<std::u16string_view>{}(Key.Text);
    auto mix = [&h](size_t V) { h ^= V + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(size_t(Key.Parent));
    mix(size_t(Key.Prepared));
    mix(size_t(Key.Inline) | (Key.BrowserRules << 1));
    for (const TRVCSSItem* r : Key.Rules) mix(reinterpret_cast<size_t>(r));
    return h;
}

size_t TRVHTMLReader::TSharedKeyHash::operator()(const TSharedKey& Key) const {
    uint64_t h = Key.Parent * 0x9E3779B97F4A7C15ull;
    h ^= Key.Chain + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= Key.Prepared + (h << 6) + (h >> 2);
    h ^= uint64_t(reinterpret_cast<uintptr_t>(Key.Parser)) + (h << 6) + (h >> 2);
    h ^= uint64_t(Key.Inline) << 63;
    return size_t(h ^ (h >> 29));
}

void TRVHTMLReader::ClearStyleCaches() {
    FStyleCache.clear();
    FSharedStyles.clear();
}

uint64_t TRVHTMLReader::ChainOf(const TRVTagInfo* TagInfo, uint64_t ParentChain) {
    // An element without attributes (most are) is only its name (and position): numbered by
    // its packed name without writing its text. Every content goes one way or the other.
    uint64_t packed;
    if (TagInfo->Attributes()->Count() == 0 && !TagInfo->Classes() && TagInfo->ID().empty() &&
        RVPackElementName(TagInfo->TagName(), false, packed)) {
        const TBareChainKey key{ParentChain, packed,
                                FChainsWithPositions ? uint64_t(uint32_t(TagInfo->IndexInParent())) : 0};
        if (FBareChainIds.size() >= MaxChainIds) FBareChainIds.clear();
        auto [it, added] = FBareChainIds.try_emplace(key, 0);
        if (added) it->second = ++FLastChainId;
        return it->second;
    }
    // Every part after its length, so that no two different elements give the same text. The
    // text is measured first and written in one pass.
    const TRVStringList* classes = TagInfo->Classes();
    const TRVStringList* attrs = TagInfo->Attributes();
    const Integer classCount = classes ? classes->Count() : 0, attrCount = attrs->Count();
    size_t size = 4 + 2 + TagInfo->TagName().size() + 2 + TagInfo->ID().size() + 2 + 2 + (FChainsWithPositions ? 2 : 0);
    for (Integer i = 0; i < classCount; ++i) size += 2 + classes->Strings(i).size();
    for (Integer i = 0; i < attrCount; ++i) size += 2 + attrs->Strings(i).size();
    if (size > MaxChainText) return ++FLastChainId;
    String& s = FChainScratch;
    s.resize(size);
    Char* o = s.data();
    auto number = [&o](uint64_t V, int Units) {
        for (int k = 0; k < Units; ++k, V >>= 16) *o++ = Char(V & 0xFFFF);
    };
    auto text = [&](const String& T) {
        number(T.size(), 2);
        std::memcpy(o, T.data(), T.size() * sizeof(Char));
        o += T.size();
    };
    number(ParentChain, 4);
    text(TagInfo->TagName());
    text(TagInfo->ID());
    number(classes ? uint64_t(classCount) + 1 : 0, 2);
    for (Integer i = 0; i < classCount; ++i) text(classes->Strings(i));
    number(uint64_t(attrCount), 2);
    for (Integer i = 0; i < attrCount; ++i) text(attrs->Strings(i));
    if (FChainsWithPositions) number(uint64_t(uint32_t(TagInfo->IndexInParent())), 2);
    if (FChainIds.size() >= MaxChainIds || FChainChars + size > MaxChainChars) {
        FChainIds.clear();
        FChainChars = 0;
    }
    auto [it, added] = FChainIds.try_emplace(s, 0);
    if (added) {
        it->second = ++FLastChainId;
        FChainChars += size;
    }
    return it->second;
}

uint64_t TRVHTMLReader::ContextChain() {
    std::vector<uint64_t>& chains = FContext.Chains();
    const Integer n = FContext.Count();
    // The known identities are the bottom part: fill in the rest from there up.
    Integer k = n;
    while (k > 0 && chains[size_t(k - 1)] == 0) --k;
    for (; k < n; ++k) {
        const uint64_t parent = k == 0 ? FRootChain : chains[size_t(k - 1)];
        const TRVTagInfo* t = FContext.GetItem(k);
        uint64_t id = t->ChainId();
        if (id == 0 || t->ChainParent() != parent) {
            id = ChainOf(t, parent);
            t->SetChain(id, parent);
        }
        chains[size_t(k)] = id;
    }
    return n == 0 ? FRootChain : chains[size_t(n - 1)];
}

void TRVHTMLReader::UseSharedStyle(TRVHTMLStylesInfo* Parent, bool Inline, const TRVHTMLStylesInfo& Shared) {
    // A spare style with the same values if there is one (siblings alike), else the last.
    std::unique_ptr<TRVHTMLStylesInfo> spare;
    if (!FSpareStyles.empty()) {
        size_t k = FSpareStyles.size() - 1;
        for (size_t j = FSpareStyles.size(); j-- > 0;)
            if (FSpareStyles[j]->CacheId() == Shared.CacheId()) {
                k = j;
                break;
            }
        spare = std::move(FSpareStyles[k]);
        FSpareStyles[k] = std::move(FSpareStyles.back());
        FSpareStyles.pop_back();
    }
    TRVHTMLStylesInfo* s = TRVHTMLStylesInfo::CreateCopyAsChild(*Parent, Inline, Shared, std::move(spare));
    ++FStyleContextCount;
    if (!s->OnGetBrowserStyles)
        s->OnGetBrowserStyles = [this](TRVHTMLStylesInfo*, TRVHTMLStylesInfo*& B) { PrepareBrowserStyle(B); };
    FCurrentStyle = s;
}

void TRVHTMLReader::ValidateStyleCache() {
    if (FCachedRuleCount == FStyles.Count() && FCachedSelectorCount == FHTMLSelectorList.Count() &&
        FCachedBasePath == FBasePath)
        return;
    ClearStyleCaches();
    FCachedRuleCount = FStyles.Count();
    FCachedSelectorCount = FHTMLSelectorList.Count();
    FCachedBasePath = FBasePath;
    // Identities hold positions among siblings only while a selector asks for them; with
    // another form, the identities given so far are not used again.
    const bool positions =
        FBrowserSelectorList.HasPositionalSelectors() || FHTMLSelectorList.HasPositionalSelectors();
    if (positions != FChainsWithPositions || FRootChain == 0) {
        FChainsWithPositions = positions;
        FChainIds.clear();
        FBareChainIds.clear();
        FChainChars = 0;
        FRootChain = ++FLastChainId;
        std::fill(FContext.Chains().begin(), FContext.Chains().end(), 0);
    }
}

void TRVHTMLReader::ComputeTagStyle(TRVTagInfo* TagInfo, TRVTagParserClass Parser, TRVHTMLStylesInfo* AStyleInfo,
                                    uint64_t Prepared) {
    if (!FCurrentStyle) throw ERodoVudaError(u"HTML context was already cleared");
    TRVHTMLStylesInfo* parent = FCurrentStyle;
    // A style prepared by the caller without a name for the preparation is computed as it is; so
    // is any style whose parent has no name (none has: the root and every computed style get
    // one). A named preparation is part of the keys: a shared style found replaces the prepared
    // one (making a child of the parent frees the parent's prepared child).
    if (!AStyleInfo) Prepared = 0;
    const bool cacheable = (!AStyleInfo || Prepared != 0) && parent->CacheId() != 0;
    ValidateStyleCache();
    // The element's identity over its open ancestors: an element that had the same one under a
    // parent with the same values gets the same style, found without matching the selectors.
    const uint64_t parentChain = ContextChain();
    const uint64_t chain = ChainOf(TagInfo, parentChain);
    TagInfo->SetChain(chain, parentChain);
    const TSharedKey shared{parent->CacheId(), chain, Prepared, Parser, TagInfo->IsInline()};
    auto remember = [this, &shared](const TRVHTMLStylesInfo* Style) {
        if (FSharedStyles.size() >= MaxCachedStyles * 4) FSharedStyles.clear();
        FSharedStyles.emplace(shared, Style);
    };
    if (cacheable) {
        auto it = FSharedStyles.find(shared);
        if (it != FSharedStyles.end()) {
            UseSharedStyle(parent, shared.Inline, *it->second);
            return;
        }
    }
    // The scratch key is taken (its buffers with it) and given back unless the cache keeps it.
    TStyleKey key = std::move(FScratchKey);
    key.Rules.clear();
    key.Text.clear();
    key.Parent = parent->CacheId();
    key.Prepared = Prepared;
    key.Inline = TagInfo->IsInline();
    FBrowserSelectorList.GetMatchedRules(TagInfo, &FContext, key.Rules);
    key.BrowserRules = key.Rules.size();
    FHTMLSelectorList.GetMatchedRules(TagInfo, &FContext, key.Rules);
    TRVStringList pres;
    Parser->ConvertAttributesToStyles(TagInfo, this, pres);
    const String styleAttr = RVTagAttribute(TagInfo, u"style");
    auto addText = [&key](const String& T) {
        key.Text += Char(T.size() & 0xFFFF);
        key.Text += Char((T.size() >> 16) & 0xFFFF);
        key.Text += T;
    };
    addText(styleAttr);
    for (Integer i = 0; i < pres.Count(); ++i)
        if (pres.GetIntObject(i) == 0) addText(pres.Strings(i));
    if (cacheable) {
        auto it = FStyleCache.find(key);
        if (it != FStyleCache.end()) {
            remember(it->second.get());
            UseSharedStyle(parent, key.Inline, *it->second);
            FScratchKey = std::move(key);
            return;
        }
    }
    TRVHTMLStylesInfo* s = AStyleInfo ? AStyleInfo : TRVHTMLStylesInfo::CreateInherit(*parent, key.Inline);
    ++FStyleContextCount;
    s->OnGetBrowserStyles = [this](TRVHTMLStylesInfo*, TRVHTMLStylesInfo*& B) { PrepareBrowserStyle(B); };
    FCurrentStyle = s;
    std::vector<const TRVCSSItem*> important;
    auto loadRules = [&](size_t From, size_t To) {
        for (size_t i = From; i < To; ++i) {
            s->AddProperties(key.Rules[i]->Properties(), 0);
            if (key.Rules[i]->HasImportantProperties()) important.push_back(key.Rules[i]);
        }
    };
    loadRules(0, key.BrowserRules);
    if (pres.Count() > 0) s->AddProperties(&pres, 0);
    loadRules(key.BrowserRules, key.Rules.size());
    TRVCSSList inlineList(true);
    if (!styleAttr.empty()) {
        TRVCSSReader::ReadCSS(styleAttr, &inlineList, 2, true, FBasePath, this);
        s->LoadInlineProperties(&inlineList, 0);
    }
    s->LoadImportantProperties(important);
    if (!styleAttr.empty()) s->LoadInlineProperties(&inlineList, 1);
    s->SetCacheId(++FLastStyleId);
    // "revert" took values from the built-in rules of the ancestors' names, which the key does
    // not hold: such a style is not shared (its children still can be).
    if (cacheable && !FBrowserStylesCreatedForTag) {
        if (FStyleCache.size() >= MaxCachedStyles) ClearStyleCaches();
        auto copy = std::make_unique<TRVHTMLStylesInfo>();
        copy->Assign(*s);
        copy->SetCacheId(s->CacheId());
        remember(copy.get());
        FStyleCache.emplace(std::move(key), std::move(copy));
        return;
    }
    FScratchKey = std::move(key);
}

uint64_t TRVHTMLReader::PreparationId(const String& Text) {
    if (FPreparationIds.size() >= MaxCachedStyles) FPreparationIds.clear();
    auto [it, added] = FPreparationIds.try_emplace(Text, 0);
    if (added) it->second = ++FLastPreparationId;
    return it->second;
}

void TRVHTMLReader::PrepareBrowserStyle(TRVHTMLStylesInfo*& BrowserStyle) {
    if (!FBrowserStylesCreatedForTag) {
        if (!FBrowserStyle)
            FBrowserStyle = TRVHTMLStylesInfo::CreateBasingOn(FCurrentStyle);
        else
            FBrowserStyle->InitValues();
        // The scratch style is kept between elements; its parent is always the style being
        // computed, never a style freed since.
        FBrowserStyle->SetParent(FCurrentStyle);
        FBrowserStyle->LoadBrowserProperties(FCurrentTag, &FContext, FBrowserStyleCount, &FStyles);
        FBrowserStylesCreatedForTag = true;
    }
    BrowserStyle = FBrowserStyle.get();
}

void TRVHTMLReader::RecomputeStylesFrom(Integer Index,
                                        const std::function<TRVHTMLStylesInfo*(TRVHTMLStylesInfo* Parent)>& Prepare,
                                        uint64_t Prepared) {
    std::vector<std::unique_ptr<TRVTagInfo>> taken;
    while (FContext.Count() > Index) {
        TagCloseStyle();
        Uncount(FContext.Last(), FOpenVoidCount, FOpenScriptCount, FOpenTitleCount, FOpenStyleCount);
        taken.emplace_back(FContext.Extract());
    }
    TRVHTMLStylesInfo* first = Prepare ? Prepare(FCurrentStyle) : nullptr;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        TRVTagInfo* t = it->release();
        const bool isFirst = it == taken.rbegin();
        ApplyStyles(t, GetTagParser(t), isFirst ? first : nullptr, isFirst && first ? Prepared : 0);
        PushTag(t);
    }
    AdjustStyleContextCount();
}
