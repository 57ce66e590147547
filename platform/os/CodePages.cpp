#include "os/CodePages.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>

namespace os {

namespace {

std::atomic<Cardinal> systemAnsiCodePage{1252};

struct CodePageName {
    Cardinal codePage;
    const char* iconvName;
};

// The iconv names of glibc for the Windows code pages.
constexpr CodePageName codePageNames[] = {
    {437, "CP437"},     {737, "CP737"},     {775, "CP775"},     {850, "CP850"},
    {852, "CP852"},     {855, "CP855"},     {857, "CP857"},     {860, "CP860"},
    {861, "CP861"},     {862, "CP862"},     {863, "CP863"},     {864, "CP864"},
    {865, "CP865"},     {866, "CP866"},     {869, "CP869"},     {874, "CP874"},
    {932, "CP932"},     {936, "CP936"},     {949, "CP949"},     {950, "CP950"},
    {1200, "UTF-16LE"}, {1201, "UTF-16BE"}, {1250, "CP1250"},   {1251, "CP1251"},
    {1252, "CP1252"},   {1253, "CP1253"},   {1254, "CP1254"},   {1255, "CP1255"},
    {1256, "CP1256"},   {1257, "CP1257"},   {1258, "CP1258"},   {1361, "JOHAB"},
    {10000, "MACINTOSH"}, {65001, "UTF-8"},
};

// Resolves the pseudo code pages to a real one.
Cardinal resolve(Cardinal codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return systemAnsiCodePage.load();
    case CP_OEMCP: return 437;
    case CP_MACCP: return 10000;
    default: return codePage;
    }
}

const char* iconvName(Cardinal codePage) {
    Cardinal cp = resolve(codePage);
    for (const auto& e : codePageNames)
        if (e.codePage == cp) return e.iconvName;
    return nullptr;
}

// An open iconv descriptor, closed on scope exit.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Output buffer that grows as iconv asks for room.
class Sink {
public:
    explicit Sink(size_t initial) : buf_(initial < 16 ? 16 : initial, '\0') {}
    char** out() { return &out_; }
    size_t* left() { return &left_; }
    void begin() {
        out_ = buf_.data();
        left_ = buf_.size();
    }
    void grow() {
        size_t used = used_();
        buf_.resize(buf_.size() * 2);
        out_ = buf_.data() + used;
        left_ = buf_.size() - used;
    }
    void append(std::string_view bytes) {
        while (left_ < bytes.size()) grow();
        for (char c : bytes) *out_++ = c;
        left_ -= bytes.size();
    }
    // Flushes the state of a stateful converter (a letter that waits for its accent).
    void flush(iconv_t cd) {
        while (iconv(cd, nullptr, nullptr, &out_, &left_) == static_cast<size_t>(-1) && errno == E2BIG) grow();
    }
    std::string take() {
        buf_.resize(used_());
        return std::move(buf_);
    }

private:
    size_t used_() const { return static_cast<size_t>(out_ - buf_.data()); }
    std::string buf_;
    char* out_ = nullptr;
    size_t left_ = 0;
};

std::string_view utf16le(Char c, char (&b)[2]) {
    b[0] = static_cast<char>(c & 0xFF);
    b[1] = static_cast<char>(c >> 8);
    return {b, 2};
}

bool isWindowsAnsiPage(Cardinal cp) { return cp >= 1250 && cp <= 1258; }

// True when the byte has no character in the code page (iconv rejects it alone).
bool isUndefinedByte(const char* iconvName, unsigned char b) {
    Iconv cd("UTF-16LE", iconvName);
    if (!cd.ok()) return false;
    char in = static_cast<char>(b), out[8];
    char* pin = &in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    return iconv(cd.get(), &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1) && errno == EILSEQ;
}

}  // namespace

void SetSystemAnsiCodePage(Cardinal CodePage) { systemAnsiCodePage.store(CodePage); }
Cardinal GetSystemAnsiCodePage() { return systemAnsiCodePage.load(); }

bool IsCodePageSupported(Cardinal CodePage) {
    const char* name = iconvName(CodePage);
    if (!name) return false;
    Iconv cd("UTF-16LE", name);
    return cd.ok();
}

bool MultiByteToWide(Cardinal CodePage, std::string_view Bytes, String& Out) {
    Out.clear();
    const char* name = iconvName(CodePage);
    if (!name) return false;
    Iconv cd("UTF-16LE", name);
    if (!cd.ok()) return false;
    const Cardinal cp = resolve(CodePage);
    char tmp[2];
    Sink sink(Bytes.size() * 2 + 16);
    sink.begin();
    char* in = const_cast<char*>(Bytes.data());
    size_t inLeft = Bytes.size();
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, sink.out(), sink.left()) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            sink.grow();
        } else if (errno == EILSEQ) {
            // An undefined byte: keep what the converter holds, then the replacement.
            sink.flush(cd.get());
            unsigned char b = static_cast<unsigned char>(*in);
            Char repl = (isWindowsAnsiPage(cp) && b >= 0x80 && b <= 0x9F) ? Char(b) : Char(0xFFFD);
            sink.append(utf16le(repl, tmp));
            ++in;
            --inLeft;
        } else {
            // EINVAL: the text ends inside a multi-byte sequence.
            sink.flush(cd.get());
            sink.append(utf16le(0xFFFD, tmp));
            inLeft = 0;
        }
    }
    sink.flush(cd.get());
    std::string bytes = sink.take();
    Out.resize(bytes.size() / 2);
    for (size_t i = 0; i < Out.size(); ++i)
        Out[i] = static_cast<Char>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return true;
}

bool WideToMultiByte(Cardinal CodePage, std::u16string_view Text, std::string& Out, bool* UsedDefaultChar) {
    Out.clear();
    if (UsedDefaultChar) *UsedDefaultChar = false;
    const char* name = iconvName(CodePage);
    if (!name) return false;
    Iconv cd(name, "UTF-16LE");
    if (!cd.ok()) return false;
    const Cardinal cp = resolve(CodePage);
    std::string_view defaultChar = "?";
    if (cp == CP_UTF8) defaultChar = "\xEF\xBF\xBD";
    else if (cp == CP_UTF16LE) defaultChar = std::string_view("\xFD\xFF", 2);
    else if (cp == CP_UTF16BE) defaultChar = std::string_view("\xFF\xFD", 2);

    std::string input(Text.size() * 2, '\0');
    for (size_t i = 0; i < Text.size(); ++i) {
        input[2 * i] = static_cast<char>(Text[i] & 0xFF);
        input[2 * i + 1] = static_cast<char>(Text[i] >> 8);
    }
    Sink sink(Text.size() * 2 + 16);
    sink.begin();
    char* in = input.data();
    size_t inLeft = input.size();
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, sink.out(), sink.left()) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            sink.grow();
        } else if (errno == EILSEQ) {
            // A character the code page cannot hold (one default character for a whole
            // surrogate pair), or a lone surrogate. In the 125x pages the control characters
            // that stand for undefined bytes go back to those bytes, as they were decoded.
            sink.flush(cd.get());
            size_t unit = static_cast<size_t>(in - input.data()) / 2;
            Char c = Text[unit];
            if (isWindowsAnsiPage(cp) && c >= 0x80 && c <= 0x9F && isUndefinedByte(name, static_cast<unsigned char>(c))) {
                sink.append(std::string_view(reinterpret_cast<const char*>(&input[2 * unit]), 1));
                in += 2;
                inLeft -= 2;
                continue;
            }
            sink.append(defaultChar);
            if (UsedDefaultChar) *UsedDefaultChar = true;
            size_t skip = 1;
            if (unit + 1 < Text.size() && Text[unit] >= 0xD800 && Text[unit] <= 0xDBFF &&
                Text[unit + 1] >= 0xDC00 && Text[unit + 1] <= 0xDFFF)
                skip = 2;
            in += 2 * skip;
            inLeft -= 2 * skip;
        } else {
            // EINVAL: a high surrogate at the very end.
            sink.flush(cd.get());
            sink.append(defaultChar);
            if (UsedDefaultChar) *UsedDefaultChar = true;
            inLeft = 0;
        }
    }
    sink.flush(cd.get());
    Out = sink.take();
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
