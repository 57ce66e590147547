#include "os/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>

#include "rtl/Character.h"

namespace os {

namespace {

std::atomic<Cardinal> systemAnsiCodePage{1252};

// How a code page is converted.
enum class PageKind : unsigned char {
    // One byte per character and no state: 256-entry tables both ways, made from iconv once.
    SingleByte,
    // One byte per character, but a letter and its accent are stored apart and iconv composes
    // them on decoding (and decomposes characters the page lacks on encoding): the tables serve
    // text that needs neither, a cached converter the rest.
    Composing,
    // Several bytes per character, or a state: a cached iconv converter for each direction.
    Converter,
};

struct PageInfo {
    Cardinal codePage;
    const char* decodeName;  // glibc iconv names
    const char* encodeName;
    PageKind kind;
    unsigned char unit;  // bytes passed over at an undefined sequence (the code unit of UTF-16/32)
    bool unicode;        // a Unicode encoding: its default character is U+FFFD, not "?"
};

constexpr PageKind SB = PageKind::SingleByte;
constexpr PageKind CM = PageKind::Composing;
constexpr PageKind CV = PageKind::Converter;

// Every known code page with the iconv names of glibc, in ascending order. 50220-50222 decode
// with ISO-2022-JP-2, which also reads the half-width katakana escape that 50221 writes and
// the JIS X 0212 escape some mail uses; they encode as plain ISO-2022-JP.
constexpr PageInfo pages[] = {
    {437, "CP437", "CP437", SB, 1, false},
    {737, "CP737", "CP737", SB, 1, false},
    {775, "CP775", "CP775", SB, 1, false},
    {850, "CP850", "CP850", SB, 1, false},
    {852, "CP852", "CP852", SB, 1, false},
    {855, "CP855", "CP855", SB, 1, false},
    {857, "CP857", "CP857", SB, 1, false},
    {858, "CP858", "CP858", SB, 1, false},
    {860, "CP860", "CP860", SB, 1, false},
    {861, "CP861", "CP861", SB, 1, false},
    {862, "CP862", "CP862", SB, 1, false},
    {863, "CP863", "CP863", SB, 1, false},
    {864, "CP864", "CP864", SB, 1, false},
    {865, "CP865", "CP865", SB, 1, false},
    {866, "CP866", "CP866", SB, 1, false},
    {869, "CP869", "CP869", SB, 1, false},
    {874, "CP874", "CP874", SB, 1, false},
    {932, "CP932", "CP932", CV, 1, false},
    {936, "CP936", "CP936", CV, 1, false},
    {949, "CP949", "CP949", CV, 1, false},
    {950, "CP950", "CP950", CV, 1, false},
    {1200, "UTF-16LE", "UTF-16LE", CV, 2, true},
    {1201, "UTF-16BE", "UTF-16BE", CV, 2, true},
    {1250, "CP1250", "CP1250", SB, 1, false},
    {1251, "CP1251", "CP1251", SB, 1, false},
    {1252, "CP1252", "CP1252", SB, 1, false},
    {1253, "CP1253", "CP1253", SB, 1, false},
    {1254, "CP1254", "CP1254", SB, 1, false},
    {1255, "CP1255", "CP1255", CM, 1, false},
    {1256, "CP1256", "CP1256", SB, 1, false},
    {1257, "CP1257", "CP1257", SB, 1, false},
    {1258, "CP1258", "CP1258", CM, 1, false},
    {1361, "JOHAB", "JOHAB", CV, 1, false},
    {10000, "MACINTOSH", "MACINTOSH", SB, 1, false},
    {10007, "CP10007", "CP10007", SB, 1, false},
    {10017, "MAC-UK", "MAC-UK", SB, 1, false},
    {10029, "MAC-CENTRALEUROPE", "MAC-CENTRALEUROPE", SB, 1, false},
    {12000, "UTF-32LE", "UTF-32LE", CV, 4, true},
    {12001, "UTF-32BE", "UTF-32BE", CV, 4, true},
    {20127, "US-ASCII", "US-ASCII", SB, 1, false},
    {20866, "KOI8-R", "KOI8-R", SB, 1, false},
    {20932, "EUC-JP", "EUC-JP", CV, 1, false},
    {21866, "KOI8-U", "KOI8-U", SB, 1, false},
    {28591, "ISO-8859-1", "ISO-8859-1", SB, 1, false},
    {28592, "ISO-8859-2", "ISO-8859-2", SB, 1, false},
    {28593, "ISO-8859-3", "ISO-8859-3", SB, 1, false},
    {28594, "ISO-8859-4", "ISO-8859-4", SB, 1, false},
    {28595, "ISO-8859-5", "ISO-8859-5", SB, 1, false},
    {28596, "ISO-8859-6", "ISO-8859-6", SB, 1, false},
    {28597, "ISO-8859-7", "ISO-8859-7", SB, 1, false},
    {28598, "ISO-8859-8", "ISO-8859-8", SB, 1, false},
    {28599, "ISO-8859-9", "ISO-8859-9", SB, 1, false},
    {28600, "ISO-8859-10", "ISO-8859-10", SB, 1, false},
    {28601, "ISO-8859-11", "ISO-8859-11", SB, 1, false},
    {28603, "ISO-8859-13", "ISO-8859-13", SB, 1, false},
    {28604, "ISO-8859-14", "ISO-8859-14", SB, 1, false},
    {28605, "ISO-8859-15", "ISO-8859-15", SB, 1, false},
    {28606, "ISO-8859-16", "ISO-8859-16", SB, 1, false},
    {50220, "ISO-2022-JP-2", "ISO-2022-JP", CV, 1, false},
    {50221, "ISO-2022-JP-2", "ISO-2022-JP", CV, 1, false},
    {50222, "ISO-2022-JP-2", "ISO-2022-JP", CV, 1, false},
    {50225, "ISO-2022-KR", "ISO-2022-KR", CV, 1, false},
    {51936, "EUC-CN", "EUC-CN", CV, 1, false},
    {51949, "EUC-KR", "EUC-KR", CV, 1, false},
    {54936, "GB18030", "GB18030", CV, 1, false},
    {65000, "UTF-7", "UTF-7", CV, 1, true},
    {65001, "UTF-8", "UTF-8", CV, 1, true},
};
constexpr size_t pageCount = std::size(pages);

static_assert([] {
    for (size_t i = 1; i < pageCount; ++i)
        if (pages[i - 1].codePage >= pages[i].codePage) return false;
    return true;
}());

// UTF-16 in the host's byte order, so that converters read and write String storage directly.
constexpr const char* hostUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

// Resolves the pseudo code pages to a real one.
Cardinal resolve(Cardinal codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return systemAnsiCodePage.load(std::memory_order_relaxed);
    case CP_OEMCP: return 437;
    case CP_MACCP: return 10000;
    default: return codePage;
    }
}

// The index of the code page (after resolving the pseudo pages) in pages, or -1.
int findPage(Cardinal codePage) {
    const Cardinal cp = resolve(codePage);
    const PageInfo* p = std::lower_bound(std::begin(pages), std::end(pages), cp,
                                         [](const PageInfo& e, Cardinal v) { return e.codePage < v; });
    return p != std::end(pages) && p->codePage == cp ? int(p - pages) : -1;
}

bool isWindowsAnsiPage(Cardinal cp) { return cp >= 1250 && cp <= 1258; }

bool isHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ---------------------------------------------------------------------------------------------
// Cached converters. Each thread keeps its own converters, one per code page and direction,
// opened at first use and closed when the thread ends; a converter is reset before each use.
// So any thread may convert, and no converter is shared between threads.

class ConverterCache {
public:
    ConverterCache() {
        decoders_.fill(nullptr);
        encoders_.fill(nullptr);
    }
    ~ConverterCache() {
        for (auto* list : {&decoders_, &encoders_})
            for (iconv_t cd : *list)
                if (cd != nullptr && cd != noConverter) iconv_close(cd);
    }
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;

    // The converter from the page to UTF-16, reset; noConverter when iconv has none.
    iconv_t decoder(int page) { return get(decoders_[page], hostUtf16, pages[page].decodeName); }
    // The converter from UTF-16 to the page, reset.
    iconv_t encoder(int page) { return get(encoders_[page], pages[page].encodeName, hostUtf16); }

private:
    static iconv_t get(iconv_t& slot, const char* to, const char* from) {
        if (slot == nullptr) slot = iconv_open(to, from);
        if (slot != noConverter) iconv(slot, nullptr, nullptr, nullptr, nullptr);
        return slot;
    }
    std::array<iconv_t, pageCount> decoders_;
    std::array<iconv_t, pageCount> encoders_;
};

ConverterCache& converters() {
    thread_local ConverterCache cache;
    return cache;
}

// ---------------------------------------------------------------------------------------------
// Tables of the single-byte pages. Each is made from iconv when the page is first used and is
// read-only afterwards, shared by every thread.

constexpr Word noByte = 0xFFFF;

struct ByteTable {
    // The character of each byte: for an undefined byte what decoding gives in its place
    // (U+FFFD, or in the 125x pages the control character of the same value for 0x80..0x9F).
    Char toWide[256];
    // Composing pages: the byte is an accent that iconv may join to the letter before it.
    bool accent[256];
    // The byte of each UTF-16 unit, in blocks of 256 by the high byte; noByte for none.
    // Blocks without any byte share one empty block.
    const Word* fromWide[256];
    std::deque<std::array<Word, 256>> blocks;

    Word byteOf(Char c) const { return fromWide[c >> 8][c & 0xFF]; }
};

// Makes the table of a single-byte page from its iconv decoder; null when iconv lacks the page
// or a byte gives more than one unit (the page then uses its converters).
std::unique_ptr<ByteTable> makeTable(const PageInfo& page) {
    iconv_t cd = iconv_open(hostUtf16, page.decodeName);
    if (cd == noConverter) return nullptr;
    auto t = std::make_unique<ByteTable>();
    std::array<bool, 256> defined{};
    bool ok = true;
    for (int b = 0; b < 256 && ok; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        Char out[4];
        char* pin = &in;
        char* pout = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1)) {
            t->toWide[b] = isWindowsAnsiPage(page.codePage) && b >= 0x80 && b <= 0x9F ? Char(b) : Char(0xFFFD);
            t->accent[b] = false;
            continue;
        }
        // A composing decoder holds a letter back until it knows no accent follows.
        iconv(cd, nullptr, nullptr, &pout, &outLeft);
        if (outLeft != sizeof out - sizeof(Char)) {
            ok = false;
            break;
        }
        defined[b] = true;
        t->toWide[b] = out[0];
        const auto cat = rtl::GetUnicodeCategory(out[0]);
        t->accent[b] = page.kind == PageKind::Composing &&
                       (cat == rtl::ucNonSpacingMark || cat == rtl::ucCombiningMark || cat == rtl::ucEnclosingMark);
    }
    iconv_close(cd);
    if (!ok) return nullptr;

    // Encoding is the inverse of decoding (glibc's tables of these pages are one-to-one);
    // the control characters that stand for undefined 125x bytes go back to those bytes.
    auto& empty = t->blocks.emplace_back();
    empty.fill(noByte);
    std::fill(std::begin(t->fromWide), std::end(t->fromWide), empty.data());
    for (int b = 0; b < 256; ++b) {
        if (!defined[b] && t->toWide[b] == 0xFFFD) continue;
        const Char c = t->toWide[b];
        if (t->fromWide[c >> 8] == empty.data()) {
            auto& block = t->blocks.emplace_back();
            block.fill(noByte);
            t->fromWide[c >> 8] = block.data();
        }
        Word* block = const_cast<Word*>(t->fromWide[c >> 8]);
        if (block[c & 0xFF] == noByte) block[c & 0xFF] = Word(b);
    }
    return t;
}

// The table of a single-byte or composing page; null when it cannot be made.
const ByteTable* tableOf(int page) {
    enum : unsigned char { notMade, made, failed };
    static std::atomic<const ByteTable*> tables[pageCount];
    static std::atomic<unsigned char> states[pageCount];
    static std::unique_ptr<ByteTable> owners[pageCount];
    static std::mutex mutex;
    const unsigned char state = states[page].load(std::memory_order_acquire);
    if (state == made) return tables[page].load(std::memory_order_relaxed);
    if (state == failed) return nullptr;
    std::lock_guard lock(mutex);
    if (states[page].load(std::memory_order_relaxed) == notMade) {
        owners[page] = makeTable(pages[page]);
        tables[page].store(owners[page].get(), std::memory_order_relaxed);
        states[page].store(owners[page] ? made : failed, std::memory_order_release);
    }
    return tables[page].load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Conversion through a converter.

// Output of a converter into a string of Unit (char or Char), grown as the converter asks.
template <class S>
class Sink {
public:
    explicit Sink(S& out, size_t initial) : out_(out) { out_.resize(std::max<size_t>(initial, 16)); }

    // Converts as far as it can: 0 when all input is consumed, else EILSEQ or EINVAL.
    // With in null, writes what the converter holds and returns it to its initial state.
    int convert(iconv_t cd, char** in, size_t* inLeft) {
        for (;;) {
            char* o = reinterpret_cast<char*>(out_.data() + used_);
            size_t left = (out_.size() - used_) * sizeof(typename S::value_type);
            const size_t r = iconv(cd, in, inLeft, &o, &left);
            const int err = errno;
            used_ = out_.size() - left / sizeof(typename S::value_type);
            if (r != static_cast<size_t>(-1)) return 0;
            if (err != E2BIG) return err;
            out_.resize(out_.size() * 2);
        }
    }
    void flush(iconv_t cd) { convert(cd, nullptr, nullptr); }
    void append(std::basic_string_view<typename S::value_type> s) {
        if (out_.size() - used_ < s.size()) out_.resize(std::max(out_.size() * 2, used_ + s.size()));
        std::copy(s.begin(), s.end(), out_.begin() + std::ptrdiff_t(used_));
        used_ += s.size();
    }
    void finish() { out_.resize(used_); }

private:
    S& out_;
    size_t used_ = 0;
};

// Decodes with the page's converter. An undefined byte (or code unit of UTF-16/32) becomes
// what the page's table says, else U+FFFD; a sequence cut off by the end becomes U+FFFD.
void decodeWithConverter(int page, iconv_t cd, std::string_view bytes, String& out, const ByteTable* table) {
    const PageInfo& info = pages[page];
    Sink<String> sink(out, bytes.size() + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        const int err = sink.convert(cd, &in, &inLeft);
        if (err == 0) break;
        // A composing decoder writes the letter it holds before the replacement.
        if (info.kind == PageKind::Composing) sink.flush(cd);
        if (err == EILSEQ) {
            const unsigned char b = static_cast<unsigned char>(*in);
            const Char repl = table ? table->toWide[b] : Char(0xFFFD);
            sink.append(std::u16string_view(&repl, 1));
            const size_t skip = std::min<size_t>(info.unit, inLeft);
            in += skip;
            inLeft -= skip;
        } else {
            sink.append(u"\uFFFD");
            inLeft = 0;
        }
    }
    sink.flush(cd);
    sink.finish();
}

// Encodes with the page's converter. A character the page cannot hold and a lone surrogate
// become the default character ("?", or U+FFFD in the Unicode pages); a surrogate pair is one
// character. A unit the page's table knows (the controls of undefined 125x bytes) becomes its byte.
void encodeWithConverter(int page, iconv_t cd, std::u16string_view text, std::string& out,
                         const ByteTable* table, bool* usedDefaultChar) {
    const PageInfo& info = pages[page];
    Sink<std::string> sink(out, text.size() * 2 + 8);
    char* const base = reinterpret_cast<char*>(const_cast<Char*>(text.data()));
    char* in = base;
    size_t inLeft = text.size() * sizeof(Char);
    auto putDefault = [&] {
        if (info.unicode) {
            Char fffd = 0xFFFD;
            char* p = reinterpret_cast<char*>(&fffd);
            size_t n = sizeof fffd;
            sink.convert(cd, &p, &n);
        } else {
            // Back to the initial shift state first, so that "?" is read as "?".
            sink.flush(cd);
            sink.append("?");
        }
        if (usedDefaultChar) *usedDefaultChar = true;
    };
    while (inLeft > 0) {
        const int err = sink.convert(cd, &in, &inLeft);
        if (err == 0) break;
        const size_t unit = static_cast<size_t>(in - base) / sizeof(Char);
        if (err == EILSEQ) {
            const Char c = text[unit];
            if (table && table->byteOf(c) != noByte) {
                sink.flush(cd);
                const char b = static_cast<char>(table->byteOf(c));
                sink.append(std::string_view(&b, 1));
                in += sizeof(Char);
                inLeft -= sizeof(Char);
                continue;
            }
            putDefault();
            size_t skip = 1;
            if (unit + 1 < text.size() && isHighSurrogate(c) && isLowSurrogate(text[unit + 1])) skip = 2;
            in += skip * sizeof(Char);
            inLeft -= skip * sizeof(Char);
        } else {
            // EINVAL: a high surrogate at the very end.
            putDefault();
            inLeft = 0;
        }
    }
    sink.flush(cd);
    sink.finish();
}

// ---------------------------------------------------------------------------------------------
// Conversion through a table.

// Decodes by the table; false (Out empty) when a composing page meets an accent byte.
bool decodeWithTable(const ByteTable& t, bool composing, std::string_view bytes, String& out) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    out.resize(n);
    Char* o = out.data();
    if (!composing) {
        for (size_t i = 0; i < n; ++i) o[i] = t.toWide[b[i]];
        return true;
    }
    bool accent = false;
    for (size_t i = 0; i < n; ++i) {
        o[i] = t.toWide[b[i]];
        accent |= t.accent[b[i]];
    }
    if (accent) out.clear();
    return !accent;
}

// Encodes by the table; false when a composing page meets a character outside the table
// (iconv may write it as a letter and an accent).
bool encodeWithTable(const ByteTable& t, bool composing, std::u16string_view text, std::string& out,
                     bool* usedDefaultChar) {
    const size_t n = text.size();
    out.resize(n);
    char* o = out.data();
    size_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        const Char c = text[i];
        const Word b = t.byteOf(c);
        if (b != noByte) {
            o[used++] = static_cast<char>(b);
            continue;
        }
        const bool pair = isHighSurrogate(c) && i + 1 < n && isLowSurrogate(text[i + 1]);
        const bool surrogate = isHighSurrogate(c) || isLowSurrogate(c);
        if (composing && !surrogate) return false;
        o[used++] = '?';
        if (usedDefaultChar) *usedDefaultChar = true;
        if (pair) ++i;
    }
    out.resize(used);
    return true;
}

}  // namespace

void SetSystemAnsiCodePage(Cardinal CodePage) { systemAnsiCodePage.store(CodePage); }
Cardinal GetSystemAnsiCodePage() { return systemAnsiCodePage.load(); }

bool IsCodePageSupported(Cardinal CodePage) {
    const int page = findPage(CodePage);
    if (page < 0) return false;
    if (pages[page].kind != PageKind::Converter && tableOf(page)) return true;
    return converters().decoder(page) != noConverter && converters().encoder(page) != noConverter;
}

bool MultiByteToWide(Cardinal CodePage, std::string_view Bytes, String& Out) {
    Out.clear();
    const int page = findPage(CodePage);
    if (page < 0) return false;
    const PageInfo& info = pages[page];
    const ByteTable* table = info.kind != PageKind::Converter ? tableOf(page) : nullptr;
    if (table && decodeWithTable(*table, info.kind == PageKind::Composing, Bytes, Out)) return true;
    const iconv_t cd = converters().decoder(page);
    if (cd == noConverter) return false;
    decodeWithConverter(page, cd, Bytes, Out, table);
    return true;
}

bool WideToMultiByte(Cardinal CodePage, std::u16string_view Text, std::string& Out, bool* UsedDefaultChar) {
    Out.clear();
    if (UsedDefaultChar) *UsedDefaultChar = false;
    const int page = findPage(CodePage);
    if (page < 0) return false;
    const PageInfo& info = pages[page];
    const ByteTable* table = info.kind != PageKind::Converter ? tableOf(page) : nullptr;
    if (table && encodeWithTable(*table, info.kind == PageKind::Composing, Text, Out, UsedDefaultChar))
        return true;
    const iconv_t cd = converters().encoder(page);
    if (cd == noConverter) return false;
    if (UsedDefaultChar) *UsedDefaultChar = false;
    Out.clear();
    encodeWithConverter(page, cd, Text, Out, table, UsedDefaultChar);
    return true;
}

bool IsDBCSLeadByte(Cardinal CodePage, unsigned char Byte) {
    switch (resolve(CodePage)) {
    case 932: return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
    case 936:
    case 949:
    case 950: return Byte >= 0x81 && Byte <= 0xFE;
    case 1361:
        return (Byte >= 0x84 && Byte <= 0xD3) || (Byte >= 0xD8 && Byte <= 0xDE) ||
               (Byte >= 0xE0 && Byte <= 0xF9);
    default: return false;
    }
}

namespace {

struct LocaleCodePage {
    Cardinal id;
    Cardinal codePage;
};

// Locales whose page depends on more than the language (script or country).
constexpr LocaleCodePage exactLocales[] = {
    {0x0404, 950},  {0x0804, 936},  {0x0C04, 950},  {0x1004, 936},  {0x1404, 950},  // Chinese
    {0x041A, 1250}, {0x081A, 1250}, {0x0C1A, 1251}, {0x101A, 1250}, {0x141A, 1250},
    {0x181A, 1250}, {0x1C1A, 1251}, {0x201A, 1251}, {0x241A, 1250}, {0x281A, 1251},
    {0x2C1A, 1250}, {0x301A, 1251},                                                  // Serbo-Croatian
    {0x042C, 1254}, {0x082C, 1251},                                                  // Azeri
    {0x0443, 1254}, {0x0843, 1251},                                                  // Uzbek
    {0x0850, 0},                                                                     // Mongolian, traditional
    {0x007F, 1252},                                                                  // invariant
};

// The rest by primary language (the low 10 bits of the identifier).
constexpr LocaleCodePage languages[] = {
    {0x01, 1256}, {0x02, 1251}, {0x03, 1252}, {0x05, 1250}, {0x06, 1252}, {0x07, 1252},
    {0x08, 1253}, {0x09, 1252}, {0x0A, 1252}, {0x0B, 1252}, {0x0C, 1252}, {0x0D, 1255},
    {0x0E, 1250}, {0x0F, 1252}, {0x10, 1252}, {0x11, 932},  {0x12, 949},  {0x13, 1252},
    {0x14, 1252}, {0x15, 1250}, {0x16, 1252}, {0x17, 1252}, {0x18, 1250}, {0x19, 1251},
    {0x1B, 1250}, {0x1C, 1250}, {0x1D, 1252}, {0x1E, 874},  {0x1F, 1254}, {0x20, 1256},
    {0x21, 1252}, {0x22, 1251}, {0x23, 1251}, {0x24, 1250}, {0x25, 1257}, {0x26, 1257},
    {0x27, 1257}, {0x28, 1251}, {0x29, 1256}, {0x2A, 1258}, {0x2B, 0},    {0x2D, 1252},
    {0x2F, 1251}, {0x36, 1252}, {0x37, 0},    {0x38, 1252}, {0x39, 0},    {0x3C, 1252},
    {0x3E, 1252}, {0x3F, 1251}, {0x40, 1251}, {0x41, 1252}, {0x44, 1251}, {0x45, 0},
    {0x46, 0},    {0x47, 0},    {0x49, 0},    {0x4A, 0},    {0x4B, 0},    {0x4E, 0},
    {0x50, 1251}, {0x52, 1252}, {0x56, 1252}, {0x5A, 0},    {0x5B, 0},    {0x62, 1252},
    {0x6E, 1252}, {0x6F, 1252}, {0x92, 1256},
};

}  // namespace

bool GetLocaleAnsiCodePage(Cardinal Locale, Cardinal& CodePage) {
    if (Locale == 0 || Locale == 0x0400 || Locale == 0x0800) {
        CodePage = GetSystemAnsiCodePage();
        return true;
    }
    // Only the language and sublanguage parts count (no sort order).
    Cardinal langId = Locale & 0xFFFF;
    for (const auto& e : exactLocales)
        if (e.id == langId) {
            CodePage = e.codePage;
            return true;
        }
    Cardinal primary = langId & 0x3FF;
    for (const auto& e : languages)
        if (e.id == primary) {
            CodePage = e.codePage;
            return true;
        }
    return false;
}

}  // namespace os
