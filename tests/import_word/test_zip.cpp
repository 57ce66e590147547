// Aggregate entries of hand-built archives leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/fmxRVZip.h"
#include "rtl/FileUtils.h"

namespace {

// Time bounds hold for release builds; sanitizers make allocation and copying several times
// slower, so the bounds stretch under them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SlowFactor = 8;
#else
constexpr int SlowFactor = 1;
#endif

// CPU time of this thread: unlike the wall clock, it does not grow when the machine is busy.
std::chrono::nanoseconds ZipCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// ---------------------------------------------------------------- helpers

uint16_t U16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
uint32_t U32(const std::string& s, size_t at) {
    return uint32_t(U16(s, at)) | (uint32_t(U16(s, at + 2)) << 16);
}
void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

std::string RawDeflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()), '\0');
    zs.next_in = (Bytef*)data.data();
    zs.avail_in = uInt(data.size());
    zs.next_out = (Bytef*)out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Raw deflate data for Count megabytes of zeros, built from one flushed block repeated: cheap to
// make, expensive to inflate.
std::string ZeroBomb(int Megabytes) {
    std::string mb(1 << 20, '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string block(deflateBound(&zs, mb.size()) + 64, '\0');
    zs.next_in = (Bytef*)mb.data();
    zs.avail_in = uInt(mb.size());
    zs.next_out = (Bytef*)block.data();
    zs.avail_out = uInt(block.size());
    deflate(&zs, Z_FULL_FLUSH);
    block.resize(zs.total_out);
    deflateEnd(&zs);
    std::string out;
    for (int i = 0; i < Megabytes; ++i) out += block;
    out += std::string("\x03\x00", 2);  // a final empty fixed block
    return out;
}

// One entry of a hand-built archive.
struct RawEntry {
    std::string Name;
    std::string Content;
    uint16_t Method = 8;
    bool Descriptor = false;          // sizes and CRC only in a data descriptor after the data
    int64_t LocalSize = -1;           // local UncompressedSize; -1: the true size
    int64_t CentralSize = -1;         // central UncompressedSize; -1: the true size
    int64_t CentralCompressed = -1;   // central CompressedSize; -1: the true size
    std::string Data;                 // the stored bytes; empty: made from Content
};

// Builds an archive by hand, as other programs write them.
std::string BuildZip(std::vector<RawEntry> entries, const std::string& comment = "", uint16_t countOverride = 0) {
    std::string out, dir;
    for (auto& e : entries) {
        if (e.Data.empty()) e.Data = e.Method == 8 ? RawDeflate(e.Content) : e.Content;
        uint32_t crc = uint32_t(crc32(0, (const Bytef*)e.Content.data(), uInt(e.Content.size())));
        uint32_t offset = uint32_t(out.size());
        uint32_t usize = uint32_t(e.Content.size()), csize = uint32_t(e.Data.size());
        std::string local;
        Put32(local, 0x04034B50);
        Put16(local, 20);
        Put16(local, e.Descriptor ? 8 : 0);
        Put16(local, e.Method);
        Put32(local, 0);
        Put32(local, e.Descriptor ? 0 : crc);
        Put32(local, e.Descriptor ? 0 : csize);
        Put32(local, e.Descriptor ? 0 : (e.LocalSize >= 0 ? uint32_t(e.LocalSize) : usize));
        Put16(local, uint16_t(e.Name.size()));
        Put16(local, 0);
        out += local + e.Name + e.Data;
        if (e.Descriptor) {
            Put32(out, 0x08074B50);
            Put32(out, crc);
            Put32(out, csize);
            Put32(out, usize);
        }
        Put32(dir, 0x02014B50);
        Put16(dir, 20);
        Put16(dir, 20);
        Put16(dir, e.Descriptor ? 8 : 0);
        Put16(dir, e.Method);
        Put32(dir, 0);
        Put32(dir, crc);
        Put32(dir, e.CentralCompressed >= 0 ? uint32_t(e.CentralCompressed) : csize);
        Put32(dir, e.CentralSize >= 0 ? uint32_t(e.CentralSize) : usize);
        Put16(dir, uint16_t(e.Name.size()));
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0);
        Put32(dir, offset);
        dir += e.Name;
    }
    uint32_t dirStart = uint32_t(out.size());
    out += dir;
    uint16_t count = countOverride ? countOverride : uint16_t(entries.size());
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, uint32_t(dir.size()));
    Put32(out, dirStart);
    Put16(out, uint16_t(comment.size()));
    out += comment;
    return out;
}

std::string StreamBytes(TRVMemoryStream* s) {
    if (!s) return "<nil>";
    return std::string(static_cast<const char*>(s->Memory()), size_t(s->Size()));
}

std::string Extract(TRVZipUnpacker& zip, const std::string& name) {
    return StreamBytes(zip.ExtractFile(name).get());
}

std::string PackThree(rtl::TStream* stream) {
    TRVZipPacker zip;
    zip.CreateZipInStream(stream);
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\n";
    EXPECT_TRUE(zip.Add("[Content_Types].xml", "<Types/>", 8));
    EXPECT_TRUE(zip.Add("word/document.xml", big.data(), Cardinal(big.size())));
    EXPECT_TRUE(zip.Add("empty.bin", nullptr, 0));
    EXPECT_TRUE(zip.Close());
    return big;
}

std::filesystem::path TempDir() {
    auto p = std::filesystem::temp_directory_path() / ("rvzip_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// A stream that refuses to write past a limit.
class TLimitedStream : public rtl::TBytesStream {
public:
    explicit TLimitedStream(Int64 limit) : Limit(limit) {}
    Integer Write(const void* Buffer, Integer Count) override {
        if (Position() + Count > Limit) return 0;
        return TBytesStream::Write(Buffer, Count);
    }
    Int64 Limit;
};

}  // namespace

// ---------------------------------------------------------------- CRC and DOS time

TEST(ZipCrc, CheckValueAndAgreementWithZlib) {
    EXPECT_EQ(RVCalcCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(RVCalcCrc32("", 0), 0u);
    std::mt19937 rng(7);
    for (size_t len : {1u, 3u, 255u, 4096u, 100001u}) {
        std::string data(len, '\0');
        for (char& c : data) c = char(rng());
        EXPECT_EQ(RVCalcCrc32(data.data(), len), uint32_t(crc32(0, (const Bytef*)data.data(), uInt(len)))) << len;
    }
}

TEST(ZipDosTime, FieldsPackedAsMsDos) {
    // 2024-03-15 13:45:58: time = 29 | 45<<5 | 13<<11, date = 15 | 3<<5 | 44<<9.
    Cardinal v = RVZipDosDateTime(2024, 3, 15, 13, 45, 58);
    EXPECT_EQ(v & 0xFFFF, 29u | (45u << 5) | (13u << 11));
    EXPECT_EQ(v >> 16, 15u | (3u << 5) | (44u << 9));
}

// ---------------------------------------------------------------- packer

TEST(ZipPacker, ExactHeadersDirectoryAndEndRecord) {
    rtl::TBytesStream s;
    std::string big = PackThree(&s);
    std::string a = s.Bytes();

    // First local header: signature, version 20, flags 0, method 8, CRC, sizes, name length.
    ASSERT_GE(a.size(), 30u);
    EXPECT_EQ(a.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(U16(a, 4), 20);
    EXPECT_EQ(U16(a, 6), 0);
    EXPECT_EQ(U16(a, 8), 8);
    EXPECT_EQ(U32(a, 14), RVCalcCrc32("<Types/>", 8));
    EXPECT_EQ(U32(a, 22), 8u);
    EXPECT_EQ(U16(a, 26), 19);
    EXPECT_EQ(U16(a, 28), 0);
    EXPECT_EQ(a.substr(30, 19), "[Content_Types].xml");

    // The compressed data is a zlib stream without its 2-byte header and 4-byte trailer.
    uLongf zlen = compressBound(8);
    std::string z(zlen, '\0');
    compress2((Bytef*)z.data(), &zlen, (const Bytef*)"<Types/>", 8, Z_DEFAULT_COMPRESSION);
    EXPECT_EQ(U32(a, 18), zlen - 6);
    EXPECT_EQ(a.substr(49, zlen - 6), z.substr(2, zlen - 6));

    // End record: counts 3, directory size and offset consistent with the bytes.
    size_t end = a.size() - 22;
    EXPECT_EQ(U32(a, end), 0x06054B50u);
    EXPECT_EQ(U16(a, end + 8), 3);
    EXPECT_EQ(U16(a, end + 10), 3);
    uint32_t dirSize = U32(a, end + 12), dirOff = U32(a, end + 16);
    EXPECT_EQ(dirOff + dirSize, end);
    EXPECT_EQ(U16(a, end + 20), 0);

    // Central entries in Add order, each pointing at its local header.
    const char* names[] = {"[Content_Types].xml", "word/document.xml", "empty.bin"};
    size_t p = dirOff;
    for (const char* name : names) {
        ASSERT_EQ(U32(a, p), 0x02014B50u);
        EXPECT_EQ(U16(a, p + 4), 20);
        uint16_t nlen = U16(a, p + 28);
        EXPECT_EQ(a.substr(p + 46, nlen), name);
        uint32_t local = U32(a, p + 42);
        EXPECT_EQ(U32(a, local), 0x04034B50u);
        // The 26 common bytes equal the local header's.
        EXPECT_EQ(a.substr(p + 6, 26), a.substr(local + 4, 26)) << name;
        p += 46 + nlen;
    }
    EXPECT_EQ(p, end);

    // An empty entry still has deflate data (the final empty block) and CRC 0.
    TRVZipUnpacker u;
    rtl::TBytesStream in(a);
    ASSERT_TRUE(u.OpenZipStream(&in));
    EXPECT_EQ(Extract(u, "word/document.xml"), big);
    EXPECT_EQ(Extract(u, "empty.bin"), "");
}

TEST(ZipPacker, ArchivePassesAnIndependentReader) {
    auto dir = TempDir();
    String file = rtl::S((dir / "three.zip").string());
    std::string big;
    {
        TRVZipPacker zip;
        ASSERT_TRUE(zip.CreateZipFile(file));
        for (int i = 0; i < 3000; ++i) big += char('a' + i % 7);
        ASSERT_TRUE(zip.Add("a.txt", "alpha", 5));
        ASSERT_TRUE(zip.Add("dir/b.bin", big.data(), Cardinal(big.size())));
        ASSERT_TRUE(zip.Add("c.xml", "", 0));
        ASSERT_TRUE(zip.Close());
        EXPECT_FALSE(zip.Close());  // a second Close has no stream
    }
    std::string cmd = "unzip -tqq '" + (dir / "three.zip").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string out = (dir / "out").string();
    cmd = "unzip -qq -o '" + (dir / "three.zip").string() + "' -d '" + out + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out + "/dir/b.bin", std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(back, big);
    std::filesystem::remove_all(dir);
}

TEST(ZipPacker, PackageInsideAStreamAtNonZeroPosition) {
    rtl::TBytesStream s(std::string(100, 'x'));
    s.SetPosition(100);
    std::string big = PackThree(&s);
    std::string a = s.Bytes();
    // Offsets count from the archive's start.
    EXPECT_EQ(U32(a, a.size() - 22 + 16) + 100 + U32(a, a.size() - 22 + 12), a.size() - 22);
    rtl::TBytesStream in(a);
    in.SetPosition(100);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&in));
    EXPECT_EQ(u.FileCount(), 3);
    EXPECT_EQ(Extract(u, "word/document.xml"), big);
    EXPECT_EQ(Extract(u, "[Content_Types].xml"), "<Types/>");
}

TEST(ZipPacker, FailedAddIsStickyAndCloseFails) {
    TLimitedStream s(60);
    TRVZipPacker zip;
    zip.CreateZipInStream(&s);
    std::string big(5000, 'q');
    for (char& c : big) c = char(rand());
    EXPECT_FALSE(zip.Add("big.bin", big.data(), Cardinal(big.size())));
    EXPECT_TRUE(zip.Failed());
    Int64 size = s.Size();
    EXPECT_FALSE(zip.Add("small", "x", 1));
    EXPECT_EQ(s.Size(), size);  // the later Add wrote nothing
    EXPECT_FALSE(zip.Close());
}

TEST(ZipPacker, FailedPackLeavesThePreviousFile) {
    auto dir = TempDir();
    std::string path = (dir / "keep.docx").string();
    {
        std::ofstream(path, std::ios::binary) << "previous";
    }
    {
        TRVZipPacker zip;
        ASSERT_TRUE(zip.CreateZipFile(rtl::S(path)));
        EXPECT_TRUE(zip.Add("a", "a", 1));
        EXPECT_FALSE(zip.Add("b", nullptr, 10));  // content missing: the Add fails
        EXPECT_FALSE(zip.Add("c", "c", 1));
        EXPECT_FALSE(zip.Close());
    }
    std::ifstream f(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(back, "previous");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

TEST(ZipPacker, CreateZipFileRefusesAMissingFolder) {
    TRVZipPacker zip;
    EXPECT_FALSE(zip.CreateZipFile(u"/nonexistent-folder-rv/x.zip"));
    EXPECT_FALSE(zip.Add("a", "a", 1));
    EXPECT_FALSE(zip.Close());
}

TEST(ZipPacker, DestructionClosesTheArchive) {
    rtl::TBytesStream s;
    {
        TRVZipPacker zip;
        zip.CreateZipInStream(&s);
        zip.Add("a.txt", "abc", 3);
    }
    s.SetPosition(0);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&s));
    EXPECT_EQ(Extract(u, "a.txt"), "abc");
}

// ---------------------------------------------------------------- unpacker read table

TEST(ZipUnpacker, ReadTable) {
    std::string text = "Some text that repeats. Some text that repeats. Some text that repeats.";
    std::string a = BuildZip({
        {"streamed.xml", text, 8, true},                      // data descriptor, local sizes 0
        {"stored-empty", "", 0},                              // stored, size 0
        {"deflated-empty", "", 8},                            // deflated, size 0, no bit 3
        {"method12.bin", "abc", 12, false, -1, -1, -1, "xyz"},
        {"a\\b.xml", "back", 0},                              // backslash in the stored name
        {"WORD/DOCUMENT.XML", "upper", 0},
        {"stored.txt", "plain bytes", 0},
    });
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&in));
    ASSERT_EQ(u.FileCount(), 7);

    struct Case {
        const char* Want;
        std::string Expected;
    } cases[] = {
        {"streamed.xml", text},
        {"stored-empty", ""},
        {"deflated-empty", ""},
        {"method12.bin", "<nil>"},
        {"a/b.xml", "back"},
        {"a\\b.xml", "<nil>"},  // the wanted name is not normalised
        {"word/document.xml", "upper"},
        {"Stored.TXT", "plain bytes"},
        {"missing", "<nil>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Extract(u, c.Want), c.Expected) << c.Want;

    EXPECT_EQ(u.GetFileNames(4), "a/b.xml");
    EXPECT_EQ(u.GetFileNames(-1), "");
    EXPECT_EQ(u.GetFileNames(7), "");
    EXPECT_EQ(u.ExtractFileByIndex(-1), nullptr);
    EXPECT_EQ(u.ExtractFileByIndex(u.FileCount()), nullptr);
    EXPECT_TRUE(u.FileExists("WoRd/DoCuMeNt.XmL"));
    EXPECT_FALSE(u.FileExists("a\\b.xml"));
}

TEST(ZipUnpacker, DeflateMustFillTheLocalSizeWithoutDescriptor) {
    std::string text(1000, 'z');
    // Local size larger than the data: a short inflate is a failure.
    std::string longer = BuildZip({{"x", text, 8, false, 2000}});
    // Local size smaller: exactly that many bytes are given.
    std::string shorter = BuildZip({{"x", text, 8, false, 10}});
    rtl::TBytesStream s1(longer), s2(shorter);
    TRVZipUnpacker u1, u2;
    ASSERT_TRUE(u1.OpenZipStream(&s1));
    ASSERT_TRUE(u2.OpenZipStream(&s2));
    EXPECT_EQ(Extract(u1, "x"), "<nil>");
    EXPECT_EQ(Extract(u2, "x"), std::string(10, 'z'));
}

TEST(ZipUnpacker, EndRecordCommentLimit) {
    for (auto [len, opens] : {std::pair{0, true}, {65513, true}, {65514, false}}) {
        // The record is found within the last 65,535 bytes: 22 of its own and the comment.
        std::string a = BuildZip({{"a.txt", "hello", 8}}, std::string(size_t(len), 'c'));
        rtl::TBytesStream in(a);
        TRVZipUnpacker u;
        EXPECT_EQ(u.OpenZipStream(&in), opens) << len;
        if (opens) EXPECT_EQ(Extract(u, "a.txt"), "hello");
        else EXPECT_EQ(u.FileCount(), 0);
    }
}

TEST(ZipUnpacker, NotAnArchive) {
    for (std::string bytes : {std::string(), std::string("hello world"), std::string(1000, '\0'),
                              std::string("PK\x05\x06", 4)}) {
        rtl::TBytesStream in(bytes);
        TRVZipUnpacker u;
        EXPECT_FALSE(u.OpenZipStream(&in));
        EXPECT_EQ(u.FileCount(), 0);
        EXPECT_FALSE(u.FileExists("x"));
        EXPECT_EQ(u.ExtractFileByIndex(0), nullptr);
    }
    TRVZipUnpacker u;
    EXPECT_FALSE(u.OpenZipFile(u"/nonexistent-rv/none.zip"));
}

TEST(ZipUnpacker, OpenZipFileReadsOurOwnFile) {
    auto dir = TempDir();
    String file = rtl::S((dir / "f.zip").string());
    {
        TRVZipPacker zip;
        ASSERT_TRUE(zip.CreateZipFile(file));
        zip.Add("word/document.xml", "<w:document/>", 13);
    }
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipFile(file));
    EXPECT_EQ(Extract(u, "word/document.xml"), "<w:document/>");
    EXPECT_TRUE(u.Close());
    EXPECT_EQ(u.FileCount(), 0);
    std::filesystem::remove_all(dir);
}

// Where each entry of an archive written by the packer lies: its local record (header, name and
// compressed data) and its central directory entry, as [begin, end) byte ranges.
struct EntrySpan {
    size_t LocalBegin, LocalEnd, CentralBegin, CentralEnd;
    bool Holds(size_t At) const {
        return (At >= LocalBegin && At < LocalEnd) || (At >= CentralBegin && At < CentralEnd);
    }
};

static std::vector<EntrySpan> EntrySpans(const std::string& a) {
    std::vector<EntrySpan> r;
    size_t at = U32(a, a.size() - 22 + 16);  // no archive comment: the end record is the last 22 bytes
    for (int i = 0, n = U16(a, a.size() - 22 + 10); i < n; ++i) {
        EntrySpan e;
        e.CentralBegin = at;
        e.CentralEnd = at + 46 + U16(a, at + 28) + U16(a, at + 30) + U16(a, at + 32);
        e.LocalBegin = U32(a, at + 42);
        e.LocalEnd = e.LocalBegin + 30 + U16(a, e.LocalBegin + 26) + U16(a, e.LocalBegin + 28) + U32(a, at + 20);
        r.push_back(e);
        at = e.CentralEnd;
    }
    return r;
}

// No strict prefix of a packed archive opens. A flipped bit makes the archive fail to open, or
// an entry fail to extract, or leaves the entries it did not touch readable with their own bytes.
// The CRC is not checked on reading, so a flip inside an entry's own headers or data may give
// other bytes for that entry (never a crash or a read outside the archive).
TEST(ZipUnpacker, PrefixesAndByteFlipsFailCleanly) {
    rtl::TBytesStream s;
    const std::string big = PackThree(&s);
    const std::string a = s.Bytes();
    const std::string contents[] = {"<Types/>", big, ""};
    const std::vector<EntrySpan> spans = EntrySpans(a);
    ASSERT_EQ(spans.size(), 3u);
    for (size_t len = 0; len < a.size(); len += (len < 400 || len + 400 > a.size()) ? 1 : 97) {
        rtl::TBytesStream in(a.substr(0, len));
        TRVZipUnpacker u;
        EXPECT_FALSE(u.OpenZipStream(&in)) << len;
    }
    std::mt19937 rng(11);
    int untouchedRead = 0;
    for (int k = 0; k < 2000; ++k) {
        std::string b = a;
        size_t at = rng() % b.size();
        b[at] = char(b[at] ^ (1 << (rng() % 8)));
        rtl::TBytesStream in(b);
        TRVZipUnpacker u;
        if (!u.OpenZipStream(&in)) continue;
        EXPECT_LE(u.FileCount(), 3) << "flip at byte " << at;
        for (int i = 0; i < u.FileCount() && i < 3; ++i) {
            std::unique_ptr<TRVMemoryStream> m = u.ExtractFileByIndex(i);
            if (!m || spans[size_t(i)].Holds(at)) continue;
            ++untouchedRead;
            EXPECT_EQ(std::string(static_cast<const char*>(m->Memory()), size_t(m->Size())), contents[i])
                << "flip at byte " << at << ", entry " << i;
        }
    }
    EXPECT_GT(untouchedRead, 0);
}

// ---------------------------------------------------------------- hostile archives

TEST(ZipBomb, SmallEntryInflatingPastTheEntryCapIsRefusedQuickly) {
    // 300 MB of zeros in about 300 KB. The work stops at the entry cap, whatever the entry's size:
    // a lower cap keeps the test quick; the default caps are checked below.
    std::string a = BuildZip({{"bomb", "", 8, true, -1, 0, -1, ZeroBomb(300)}});
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    u.Limits.MaxEntrySize = Int64(16) << 20;
    ASSERT_TRUE(u.OpenZipStream(&in));
    auto t0 = ZipCpuNow();
    EXPECT_EQ(u.ExtractFile("bomb"), nullptr);
    EXPECT_LT(ZipCpuNow() - t0, std::chrono::milliseconds(250) * SlowFactor);
    EXPECT_EQ(u.TotalExtracted(), 0);
    // Without the descriptor the declared size is the limit, and the same cap applies.
    std::string b = BuildZip({{"bomb", "", 8, false, 300ll << 20, 300ll << 20, -1, ZeroBomb(300)}});
    rtl::TBytesStream in2(b);
    TRVZipUnpacker u2;
    u2.Limits.MaxEntrySize = Int64(16) << 20;
    ASSERT_TRUE(u2.OpenZipStream(&in2));
    EXPECT_EQ(u2.ExtractFile("bomb"), nullptr);

    TRVZipLimits defaults;
    EXPECT_EQ(defaults.MaxEntrySize, Int64(256) << 20);
    EXPECT_EQ(defaults.MaxTotalSize, Int64(1) << 30);
}

TEST(ZipBomb, CompressedSizeThatUnderstatesTheDataTripsTheRatio) {
    // 8 MB of zeros behind a central entry that claims 100 compressed bytes.
    std::string a = BuildZip({{"liar", "", 8, true, -1, 0, 100, ZeroBomb(8)}});
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&in));
    EXPECT_EQ(u.ExtractFile("liar"), nullptr);
    // With its true compressed size the same entry reads.
    std::string b = BuildZip({{"honest", "", 8, true, -1, 0, -1, ZeroBomb(8)}});
    rtl::TBytesStream in2(b);
    TRVZipUnpacker u2;
    ASSERT_TRUE(u2.OpenZipStream(&in2));
    auto s = u2.ExtractFile("honest");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Size(), 8 << 20);
}

TEST(ZipBomb, DeclaredFourGigabytesOverAFewBytes) {
    std::string a = BuildZip({
        {"deflated", "tiny", 8, false, 0xFFFFFFFFll, 0xFFFFFFFFll},
        {"stored", "tiny", 0, false, 0xFFFFFFFFll, 0xFFFFFFFFll},
    });
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&in));
    auto t0 = ZipCpuNow();
    EXPECT_EQ(u.ExtractFile("deflated"), nullptr);
    EXPECT_EQ(u.ExtractFile("stored"), nullptr);
    EXPECT_LT(ZipCpuNow() - t0, std::chrono::milliseconds(100) * SlowFactor);
}

TEST(ZipBomb, EntryCountBeyondTheDirectoryIsRefusedBeforeAllocation) {
    std::string a = BuildZip({{"a", "a", 0}}, "", 65535);
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    EXPECT_FALSE(u.OpenZipStream(&in));
    EXPECT_EQ(u.FileCount(), 0);
}

TEST(ZipBomb, SixtyFiveThousandTinyEntries) {
    std::vector<RawEntry> entries;
    for (int i = 0; i < 65535; ++i) entries.push_back({"f" + std::to_string(i), "x", 0});
    std::string a = BuildZip(entries);
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    auto t0 = ZipCpuNow();
    ASSERT_TRUE(u.OpenZipStream(&in));
    EXPECT_EQ(u.FileCount(), 65535);
    for (int i = 0; i < 65535; i += 7) EXPECT_TRUE(u.FileExists("F" + std::to_string(i)));
    // Every extracted entry costs the memory stream's smallest block (256 KiB): sample them.
    for (int i = 0; i < u.FileCount(); i += 64) EXPECT_EQ(StreamBytes(u.ExtractFileByIndex(i).get()), "x");
    EXPECT_LT(ZipCpuNow() - t0, std::chrono::seconds(1) * SlowFactor);
}

TEST(ZipBomb, PackerRefusesMoreEntriesThanTheFormatCounts) {
    rtl::TBytesStream s;
    TRVZipPacker zip;
    zip.CreateZipInStream(&s);
    bool ok = true;
    int added = 0;
    while (ok && added < 70000) {
        ok = zip.Add("e", "", 0);
        if (ok) ++added;
    }
    EXPECT_EQ(added, 65535);
    EXPECT_FALSE(zip.Close());
}

TEST(ZipBomb, OverlappingEntriesStopAtTheTotalCap) {
    // 200 central entries all pointing at one local header of 4 MB of zeros.
    std::string data = ZeroBomb(4);
    std::string a = BuildZip({{"e0", "", 8, true, -1, 0, -1, data}});
    // Rebuild the directory with 200 copies of the first entry.
    uint32_t dirOff = U32(a, a.size() - 22 + 16);
    std::string entry = a.substr(dirOff, 46 + 2);
    std::string b = a.substr(0, dirOff);
    for (int i = 0; i < 200; ++i) b += entry;
    Put32(b, 0x06054B50);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 200);
    Put16(b, 200);
    Put32(b, uint32_t(entry.size() * 200));
    Put32(b, dirOff);
    Put16(b, 0);
    rtl::TBytesStream in(b);
    TRVZipUnpacker u;
    u.Limits.MaxTotalSize = Int64(64) << 20;
    ASSERT_TRUE(u.OpenZipStream(&in));
    auto t0 = ZipCpuNow();
    int read = 0;
    for (int i = 0; i < u.FileCount(); ++i)
        if (u.ExtractFileByIndex(i)) ++read;
    EXPECT_EQ(read, 16);
    EXPECT_LE(u.TotalExtracted(), u.Limits.MaxTotalSize);
    EXPECT_LT(ZipCpuNow() - t0, std::chrono::seconds(1) * SlowFactor);
}

TEST(ZipBomb, HeaderOrDataOutsideTheArchive) {
    std::string a = BuildZip({{"a", "hello", 0}, {"b", "world", 0}});
    // Point the second entry's local header past the end.
    uint32_t dirOff = U32(a, a.size() - 22 + 16);
    size_t second = dirOff + 46 + 1;
    a[second + 42] = char(0xF0);
    a[second + 43] = char(0xFF);
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipStream(&in));
    EXPECT_EQ(Extract(u, "a"), "hello");
    EXPECT_EQ(Extract(u, "b"), "<nil>");
}

// Why an entry gave nothing: no such entry, data that cannot be read (cut off, an unknown method,
// a compressed size the data belies, a header outside the archive), or more than the limits
// allow (one entry, or the archive in all); a later entry that reads says so too.
TEST(ZipUnpacker, WhyAnEntryGaveNothing) {
    std::string text(1000, 'z');
    std::string a = BuildZip({
        {"fine", "fine", 8},
        {"cut", text, 8, false, 2000},                                 // the deflate data ends early
        {"method12", "abc", 12, false, -1, -1, -1, "xyz"},
        {"liar", "", 8, true, -1, 0, 100, ZeroBomb(8)},                // claims 100 compressed bytes
        {"bomb", "", 8, true, -1, 0, -1, ZeroBomb(20)},               // 20 MB with a descriptor
        {"declared", "", 8, false, 20ll << 20, 20ll << 20, -1, ZeroBomb(20)},
        {"declared early", "", 8, false, 20ll << 20, 20ll << 20, -1, ZeroBomb(1)},  // 1 MB of data
        {"stored", std::string(1 << 20, 's'), 0},
        {"outside", "tiny", 0, false, 0xFFFFFFFFll, 0xFFFFFFFFll},    // stored past the archive's end
    });
    rtl::TBytesStream in(a);
    TRVZipUnpacker u;
    u.Limits.MaxEntrySize = Int64(16) << 20;
    ASSERT_TRUE(u.OpenZipStream(&in));
    const struct {
        const char* Name;
        TRVZipExtractResult Result;
    } cases[] = {
        {"fine", rvzeOK}, {"missing", rvzeMissing}, {"cut", rvzeDamaged}, {"method12", rvzeDamaged},
        {"liar", rvzeDamaged}, {"bomb", rvzeTooLarge}, {"fine", rvzeOK}, {"declared", rvzeTooLarge},
        {"declared early", rvzeTooLarge},  // refused on its stated size, before the data runs out
        {"outside", rvzeDamaged}, {"stored", rvzeOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool extracted = u.ExtractFile(c.Name) != nullptr;
        EXPECT_EQ(extracted, c.Result == rvzeOK);
        EXPECT_EQ(u.LastExtractResult(), c.Result);
    }
    EXPECT_EQ(u.ExtractFileByIndex(-1), nullptr);
    EXPECT_EQ(u.LastExtractResult(), rvzeMissing);
    // The archive's total: once it is spent, a stored entry is too large as well.
    u.Limits.MaxTotalSize = u.TotalExtracted() + 1000;
    EXPECT_EQ(u.ExtractFile("stored"), nullptr);
    EXPECT_EQ(u.LastExtractResult(), rvzeTooLarge);
}

// Archives written by another program: stored entries with a backslash name, a comment, and a
// streamed archive whose entries carry data descriptors.
TEST(ZipUnpacker, ArchivesFromAnotherWriter) {
    struct Case {
        const char* File;
        const char* Name;
        std::string Want;
    } cases[] = {
        {"stored.zip", "a/b.xml", "<b/>"},
        {"stored.zip", "EMPTY", ""},
        {"deflated_comment.zip", "word/document.xml", "<w:document>"},
        {"descriptor.zip", "word/document.xml", "<w:document>streamed streamed "},
        {"descriptor.zip", "word/styles.xml", ""},
    };
    for (const Case& c : cases) {
        TRVZipUnpacker u;
        ASSERT_TRUE(u.OpenZipFile(rtl::S(std::string(RV_TEST_DATA_DIR) + "/fuzz/zip_unpacker/" + c.File))) << c.File;
        std::string got = Extract(u, c.Name);
        EXPECT_EQ(got.substr(0, c.Want.size()), c.Want) << c.File << " " << c.Name;
        if (c.Want.empty()) {
            EXPECT_EQ(got, "") << c.File << " " << c.Name;
        }
    }
    TRVZipUnpacker u;
    ASSERT_TRUE(u.OpenZipFile(rtl::S(std::string(RV_TEST_DATA_DIR) + "/fuzz/zip_unpacker/descriptor.zip")));
    EXPECT_EQ(Extract(u, "word/document.xml").size(), 12u + 9u * 100u + 13u);
}
