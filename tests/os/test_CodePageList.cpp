// The code pages beyond the Windows ANSI and OEM ones, the tables and cached converters behind
// the conversions, and their agreement with plain iconv conversions.
#include <gtest/gtest.h>

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <random>
#include <thread>
#include <vector>

#include "os/CodePages.h"

namespace {

String decode(Cardinal cp, std::string_view bytes) {
    String out;
    EXPECT_TRUE(os::MultiByteToWide(cp, bytes, out)) << "code page " << cp;
    return out;
}

std::string encode(Cardinal cp, std::u16string_view text, bool* usedDefault = nullptr) {
    std::string out;
    EXPECT_TRUE(os::WideToMultiByte(cp, text, out, usedDefault)) << "code page " << cp;
    return out;
}

std::string hex(std::string_view s) {
    std::string r;
    for (unsigned char c : s) {
        char b[4];
        snprintf(b, sizeof b, "%02X ", c);
        r += b;
    }
    return r;
}

std::string hex(std::u16string_view s) {
    std::string r;
    for (Char c : s) {
        char b[6];
        snprintf(b, sizeof b, "%04X ", unsigned(c));
        r += b;
    }
    return r;
}

const char* hostUtf16() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

}  // namespace

// One character that tells each page apart, both ways.
TEST(CodePageList, EveryPageConvertsItsTellingCharacter) {
    struct Case {
        Cardinal cp;
        std::string bytes;
        String text;
    } cases[] = {
        {28591, "\xE9", u"\u00E9"},
        {28592, "\xB1", u"\u0105"},
        {28593, "\xA1", u"\u0126"},
        {28594, "\xA2", u"\u0138"},
        {28595, "\xB0", u"\u0410"},
        {28596, "\xC7", u"\u0627"},
        {28597, "\xC1", u"\u0391"},
        {28598, "\xE0", u"\u05D0"},
        {28599, "\xD0", u"\u011E"},
        {28600, "\xA1", u"\u0104"},
        {28601, "\xA1", u"\u0E01"},
        {28603, "\xC0", u"\u0104"},
        {28604, "\xA1", u"\u1E02"},
        {28605, "\xA4", u"\u20AC"},
        {28606, "\xAA", u"\u0218"},
        {20866, "\xC1", u"\u0430"},
        {21866, "\xA4", u"\u0454"},
        {20127, "z", u"z"},
        {858, "\xD5", u"\u20AC"},
        {10007, "\x80", u"\u0410"},
        {10017, "\xA2", u"\u0490"},
        {10029, "\x81", u"\u0100"},
        {20932, "\xA4\xA2", u"\u3042"},
        {51949, "\xB0\xA1", u"\uAC00"},
        {51936, "\xC4\xE3", u"\u4F60"},
        {54936, "\x90\x30\x81\x30", u"\U00010000"},
        {50220, "\x1B$B$\"\x1B(B", u"\u3042"},
        {50221, "\x1B$B$\"\x1B(B", u"\u3042"},
        {50222, "\x1B$B$\"\x1B(B", u"\u3042"},
        {50225, "\x1B$)C\x0E\x30\x21\x0F", u"\uAC00"},
        {65000, "+AOk-", u"\u00E9"},
        {12000, std::string("\x00\xF6\x01\x00", 4), u"\U0001F600"},
        {12001, std::string("\x00\x01\xF6\x00", 4), u"\U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(os::IsCodePageSupported(c.cp)) << c.cp;
        EXPECT_EQ(hex(decode(c.cp, c.bytes)), hex(c.text)) << "code page " << c.cp;
        bool usedDefault = true;
        EXPECT_EQ(hex(encode(c.cp, c.text, &usedDefault)), hex(c.bytes)) << "code page " << c.cp;
        EXPECT_FALSE(usedDefault) << c.cp;
    }
}

TEST(CodePageList, PagesTheSystemLacksAreUnknown) {
    // ISO-8859-12 was never published; glibc has no Macintosh Japanese, Chinese, Korean, Arabic,
    // Hebrew, Greek, Romanian, Thai, Turkish or Croatian page, and its Icelandic one is another
    // table than 10079.
    for (Cardinal cp : {28602u, 10001u, 10002u, 10003u, 10004u, 10005u, 10006u, 10008u, 10010u, 10021u,
                        10079u, 10081u, 10082u}) {
        String w;
        EXPECT_FALSE(os::IsCodePageSupported(cp)) << cp;
        EXPECT_FALSE(os::MultiByteToWide(cp, "a", w)) << cp;
    }
}

TEST(CodePageList, UndefinedBytesAndUnmappableCharacters) {
    // Undefined bytes of the new single-byte pages are U+FFFD (only the 125x pages keep C1
    // controls for theirs); characters a page lacks are "?".
    EXPECT_EQ(decode(20127, "a\x80\xFF"), u"a\uFFFD\uFFFD");
    EXPECT_EQ(decode(28593, "\xA5"), u"\uFFFD");
    EXPECT_EQ(decode(28591, "\x81"), u"\u0081");  // ISO-8859 pages define their C1 controls
    bool usedDefault = false;
    EXPECT_EQ(encode(20127, u"a\u00E9", &usedDefault), "a?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(encode(20866, u"\u0430\u00E9\U0001F600"), "\xC1??");
    EXPECT_EQ(encode(51949, u"\u3042\u0E01"), "\xAA\xA2?");
    // A stateful page returns to its initial state before the "?", and after the text.
    EXPECT_EQ(encode(50220, u"\u3042\u0E01\u3042"), "\x1B$B$\"\x1B(B?\x1B$B$\"\x1B(B");
    // The Unicode pages write U+FFFD for a lone surrogate.
    EXPECT_EQ(hex(encode(12000, u"a\xDC00")), hex(std::string("a\0\0\0\xFD\xFF\0\0", 8)));
    EXPECT_EQ(decode(65000, encode(65000, u"a\xD800" "b")), u"a\uFFFD" "b");
}

TEST(CodePageList, UndefinedUnitsOfUtf16And32KeepTheAlignment) {
    // A lone surrogate is one undefined unit: the text after it still decodes.
    EXPECT_EQ(decode(1200, std::string("\x00\xD8" "A\x00" "B\x00", 6)), u"\uFFFD" "AB");
    EXPECT_EQ(decode(1201, std::string("\xDC\x00\x00" "A", 4)), u"\uFFFD" "A");
    EXPECT_EQ(decode(12000, std::string("\x00\x00\x11\x00" "A\0\0\0", 8)), u"\uFFFD" "A");
    EXPECT_EQ(decode(12001, std::string("\0\0\0A\0\0", 6)), u"A\uFFFD");
}

TEST(CodePageList, ConvertersStartEveryConversionAfresh) {
    // A cached converter keeps no shift state from the last text.
    EXPECT_EQ(decode(50220, "\x1B$B$\""), u"\u3042");
    EXPECT_EQ(decode(50220, "$\""), u"$\"");
    EXPECT_EQ(encode(50225, u"\uAC00"), "\x1B$)C\x0E\x30\x21\x0F");
    EXPECT_EQ(encode(50225, u"\uAC00"), "\x1B$)C\x0E\x30\x21\x0F");
    EXPECT_EQ(decode(65000, "+AOk"), u"\u00E9");
    EXPECT_EQ(decode(65000, "AOk-"), u"AOk-");
    // The half-width katakana that 50221 writes, and JIS X 0212, decode in every ISO-2022-JP page.
    for (Cardinal cp : {50220u, 50221u, 50222u}) {
        EXPECT_EQ(decode(cp, "\x1B(I1\x1B(B"), u"\uFF71") << cp;
        EXPECT_EQ(decode(cp, "\x1B$(D+1\x1B(B"), u"\u00E9") << cp;
    }
}

TEST(CodePageList, ComposingPagesUseTablesAndConverterAlike) {
    // Hebrew and Vietnamese join a letter and its accent, and write a letter the page lacks as
    // a letter and an accent; without such text they take the table.
    EXPECT_EQ(decode(1255, "\xE0\xC7"), u"\uFB2E");
    EXPECT_EQ(decode(1255, "\xE0\xE1"), u"\u05D0\u05D1");
    EXPECT_EQ(encode(1258, u"\u1EA1"), "a\xF2");
    EXPECT_EQ(encode(1258, u"\u1EA1\u0081\u0416"), "a\xF2\x81?");
    EXPECT_EQ(encode(1258, u"\u0340"), "\xCC");
    EXPECT_EQ(encode(1255, u"\u05D0\u0081\U0001F600"), "\xE0\x81?");
}

namespace {

// The conversions as plain iconv calls: what the code pages produced before tables and cached
// converters, for the pages known then. The converters are opened once per test and reset
// before each text, which for these pages is the same as opening them anew.
struct Reference {
    Cardinal cp;
    const char* name;
};

class Converters {
public:
    iconv_t get(const char* to, const char* from) {
        for (auto& e : open_)
            if (e.to == to && e.from == from) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        iconv_t cd = iconv_open(to, from);
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to << " " << from;
        open_.push_back({to, from, cd});
        return cd;
    }
    ~Converters() {
        for (auto& e : open_) iconv_close(e.cd);
    }

private:
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    std::vector<Entry> open_;
};

Converters& referenceConverters() {
    static Converters c;
    return c;
}

String referenceDecode(const Reference& r, std::string_view bytes) {
    iconv_t cd = referenceConverters().get(hostUtf16(), r.name);
    const size_t unit = r.cp == 1200 || r.cp == 1201 ? 2 : 1;
    String out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    auto run = [&](char** pin, size_t* pleft) {
        for (;;) {
            Char buf[256];
            char* o = reinterpret_cast<char*>(buf);
            size_t left = sizeof buf;
            size_t res = iconv(cd, pin, pleft, &o, &left);
            int err = errno;
            out.append(buf, (sizeof buf - left) / 2);
            if (res != size_t(-1)) return 0;
            if (err != E2BIG) return err;
        }
    };
    while (inLeft > 0) {
        int err = run(&in, &inLeft);
        if (err == 0) break;
        run(nullptr, nullptr);
        if (err == EILSEQ) {
            unsigned char b = static_cast<unsigned char>(*in);
            bool c1 = r.cp >= 1250 && r.cp <= 1258 && b >= 0x80 && b <= 0x9F;
            out += c1 ? Char(b) : Char(0xFFFD);
            size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        } else {
            out += Char(0xFFFD);
            inLeft = 0;
        }
    }
    run(nullptr, nullptr);
    return out;
}

// True when the byte has no character in the page.
bool referenceUndefined(const char* name, unsigned char b) {
    iconv_t cd = iconv_open(hostUtf16(), name);
    char in = static_cast<char>(b);
    Char out[4];
    char* pin = &in;
    char* pout = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    bool undefined = iconv(cd, &pin, &inLeft, &pout, &outLeft) == size_t(-1) && errno == EILSEQ;
    iconv_close(cd);
    return undefined;
}

std::string referenceEncode(const Reference& r, std::u16string_view text) {
    iconv_t cd = referenceConverters().get(r.name, hostUtf16());
    std::string fallback = "?";
    if (r.cp == 65001) fallback = "\xEF\xBF\xBD";
    if (r.cp == 1200) fallback = std::string("\xFD\xFF", 2);
    if (r.cp == 1201) fallback = std::string("\xFF\xFD", 2);
    std::string out;
    char* base = reinterpret_cast<char*>(const_cast<Char*>(text.data()));
    char* in = base;
    size_t inLeft = text.size() * 2;
    auto run = [&](char** pin, size_t* pleft) {
        for (;;) {
            char buf[256];
            char* o = buf;
            size_t left = sizeof buf;
            size_t res = iconv(cd, pin, pleft, &o, &left);
            int err = errno;
            out.append(buf, sizeof buf - left);
            if (res != size_t(-1)) return 0;
            if (err != E2BIG) return err;
        }
    };
    while (inLeft > 0) {
        int err = run(&in, &inLeft);
        if (err == 0) break;
        run(nullptr, nullptr);
        size_t unit = size_t(in - base) / 2;
        if (err == EILSEQ) {
            Char c = text[unit];
            if (r.cp >= 1250 && r.cp <= 1258 && c >= 0x80 && c <= 0x9F && referenceUndefined(r.name, c)) {
                out += static_cast<char>(c);
                in += 2;
                inLeft -= 2;
                continue;
            }
            out += fallback;
            size_t skip = 1;
            if (unit + 1 < text.size() && c >= 0xD800 && c <= 0xDBFF && text[unit + 1] >= 0xDC00 &&
                text[unit + 1] <= 0xDFFF)
                skip = 2;
            in += 2 * skip;
            inLeft -= 2 * skip;
        } else {
            out += fallback;
            inLeft = 0;
        }
    }
    run(nullptr, nullptr);
    return out;
}

const Reference earlierPages[] = {
    {437, "CP437"},   {737, "CP737"},   {775, "CP775"},      {850, "CP850"},       {852, "CP852"},
    {855, "CP855"},   {857, "CP857"},   {860, "CP860"},      {861, "CP861"},       {862, "CP862"},
    {863, "CP863"},   {864, "CP864"},   {865, "CP865"},      {866, "CP866"},       {869, "CP869"},
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},      {949, "CP949"},       {950, "CP950"},
    {1200, "UTF-16LE"}, {1201, "UTF-16BE"}, {1250, "CP1250"}, {1251, "CP1251"},    {1252, "CP1252"},
    {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},    {1256, "CP1256"},     {1257, "CP1257"},
    {1258, "CP1258"}, {1361, "JOHAB"},  {10000, "MACINTOSH"}, {65001, "UTF-8"},
};

// The single-byte pages added since, which go through tables made from iconv.
const Reference laterSingleBytePages[] = {
    {858, "CP858"},         {10007, "CP10007"},     {10017, "MAC-UK"},      {10029, "MAC-CENTRALEUROPE"},
    {20127, "US-ASCII"},    {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28600, "ISO-8859-10"}, {28601, "ISO-8859-11"}, {28603, "ISO-8859-13"}, {28604, "ISO-8859-14"},
    {28605, "ISO-8859-15"}, {28606, "ISO-8859-16"},
};

}  // namespace

// Every byte of the pages that were known before, and of the single-byte pages added since,
// decodes as plain iconv decodes it, and every UTF-16 unit encodes as plain iconv encodes it
// (the 1200/1201 units aside: they differ only in lone surrogates, covered above).
TEST(CodePageList, EveryByteAndEveryUnitAsIconv) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::vector<Reference> list(std::begin(earlierPages), std::end(earlierPages));
    list.insert(list.end(), std::begin(laterSingleBytePages), std::end(laterSingleBytePages));
    for (const auto& r : list) {
        for (int b = 0; b < 256; ++b) {
            std::string one(1, static_cast<char>(b));
            ASSERT_EQ(hex(decode(r.cp, one)), hex(referenceDecode(r, one))) << r.cp << " byte " << b;
        }
        if (r.cp == 1200 || r.cp == 1201) continue;
        EXPECT_EQ(hex(decode(r.cp, all)), hex(referenceDecode(r, all))) << r.cp;
        // Every unit of the Basic Multilingual Plane alone (a lone surrogate included).
        String unit(1, u'\0');
        for (unsigned c = 0; c < 0x10000; ++c) {
            unit[0] = Char(c);
            std::string got = encode(r.cp, unit);
            std::string want = referenceEncode(r, unit);
            if (got != want) {
                ADD_FAILURE() << r.cp << " U+" << std::hex << c << ": " << hex(got) << "instead of " << hex(want);
                break;
            }
        }
    }
}

// Random texts, biased to the bytes and characters where pages differ, convert as before.
TEST(CodePageList, RandomTextsAsBefore) {
    std::mt19937 rng(17);
    const Char pool[] = {u'a',     u' ',     u'?',     0x00E9,  0x0416,  0x05D0,  0x05B7,  0x0301, 0x0300,
                         0x0303,   0x0309,   0x0323,   0x0081,  0x008D,  0x0098,  0x20AC,  0x3042, 0x4E00,
                         0xAC00,   0xFF71,   0x0E01,   0x0627,  0x0391,  0x1EA1,  0x00C0,  0xD83D, 0xDE00,
                         0xD800,   0xFFFD,   0x0340,   0x00A0,  0x2500};
    for (const auto& r : earlierPages) {
        for (int n = 0; n < 150; ++n) {
            std::string bytes(rng() % 12, '\0');
            for (char& b : bytes) b = static_cast<char>(rng() % 3 ? 0x80 + rng() % 128 : rng() % 128);
            ASSERT_EQ(hex(decode(r.cp, bytes)), hex(referenceDecode(r, bytes))) << r.cp << ": " << hex(bytes);
            String text(rng() % 10, u'\0');
            for (Char& c : text) c = pool[rng() % std::size(pool)];
            ASSERT_EQ(hex(encode(r.cp, text)), hex(referenceEncode(r, text))) << r.cp << ": " << hex(text);
        }
    }
}

TEST(CodePageList, ConversionsFromSeveralThreads) {
    // Tables are made once and shared; each thread has its own converters.
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                String w;
                std::string a;
                const Cardinal cp = (t + i) % 2 ? 28597 : 50220;
                const String text = cp == 28597 ? u"\u0391\u0392" : u"\u3042\u3044";
                if (!os::WideToMultiByte(cp, text, a) || !os::MultiByteToWide(cp, a, w) || w != text) ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}
