// The formatting snapshot of a document: written, read back into a document with the same
// items, its header form, damaged snapshots, and the selection around writing.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FmtTestUtil.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

using namespace fmttest;

namespace {

// Text, a tab and a second paragraph; the tab writes formatting data of its own.
void BuildItems(TDoc& Doc) {
    // Later layout strings and expected dumps refer to these items by number, so their order must
    // not change. "hello world" has 11 characters, which the pieces 1+6 and 7+5 cover exactly.
    Doc.AddText(u"hello world");  // 0
    Doc.AddTab();                  // 1
    Doc.AddText(u"next", 0, TRVTestStart::Para);  // 2
}

// Expects an empty document, because it adds the items itself before giving them a layout by hand.
void Format(TDoc& Doc) {
    BuildItems(Doc);
    // Item 0 is split over two lines and the tab follows its second piece, so three items give
    // four draw items on three lines.
    Doc.Layout("0:1+6 | 0:7+5 1 | 2");
    Doc.LastItemFormatted = 2;
    Doc.DocumentWidth = 390;
    // A half is exact in binary, so the value can be compared for equality after reading, and a
    // size rounded to a whole number would show.
    Doc.DocumentHeight = 40.5f;
    Doc.TextWidth = 380;
}

// Writes to a new stream on each call, so two results can be compared byte for byte.
std::string Save(TDoc& Doc) {
    rtl::TBytesStream s;
    Doc.SaveFormattingToStream(&s);
    return s.Bytes();
}

// Shifting puts the lowest byte first whatever the byte order of the host: 1000000 is 0x000F4240
// and gives 40 42 0F 00.
std::string Le32(uint32_t v) {
    std::string r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return r;
}
std::string LeFloat(float f) {
    uint32_t u;
    // Copies the bits as they are, so NaN and the infinities reach the header unchanged.
    std::memcpy(&u, &f, 4);
    return Le32(u);
}

// A document with the items and a layout of its own, which a failed read must clear.
void ExpectRejected(const std::string& Bytes) {
    TDoc doc;
    BuildItems(doc);
    // Three draw items and a height of 25 stand here beforehand; otherwise the checks for an empty
    // layout would prove nothing.
    doc.Layout("0:1+11 1 | 2");
    doc.LastItemFormatted = 2;
    doc.DocumentHeight = 25;
    rtl::TBytesStream in(Bytes);
    EXPECT_THROW(doc.LoadFormattingFromStream(&in), rtl::Exception);
    EXPECT_EQ(doc.DrawItems->Count(), 0);
    EXPECT_EQ(doc.LastItemFormatted, -1);
    EXPECT_EQ(doc.DocumentHeight, 0);
}

}  // namespace

TEST(FmtSnapshot, RoundTripGivesTheSameLayoutAndSizes) {
    TDoc a;
    Format(a);
    const std::string dump = rvtest::DumpDrawItems(&a);
    const std::string bytes = Save(a);

    TDoc b;
    // The snapshot names items by number, so the items must be there before it is read.
    BuildItems(b);
    rtl::TBytesStream in(bytes);
    b.LoadFormattingFromStream(&in);
    // Nothing may be left over: the reader takes exactly what the writer wrote, the tab's own data
    // included.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(rvtest::DumpDrawItems(&b), dump);
    EXPECT_EQ(dump,
        "L0 [0] item 0 1+6 (0,0 60x10) para\n"
        "L1 [1] item 0 7+5 (0,10 50x10)\n"
        "   [2] item 1 0+0 (50,10 20x10)\n"
        "L2 [3] item 2 1+4 (0,20 40x10) para\n");
    EXPECT_EQ(b.LastItemFormatted, 2);
    EXPECT_EQ(b.DocumentWidth, 390);
    EXPECT_EQ(b.DocumentHeight, 40.5f);
    EXPECT_EQ(b.TextWidth, 380);
    // An item points to its first draw item. Item 0 owns draw items 0 and 1, so the tab gets 2 and
    // the last paragraph 3.
    EXPECT_EQ(b.GetItem(0)->DrawItemNo, 0);
    EXPECT_EQ(b.GetItem(1)->DrawItemNo, 2);
    EXPECT_EQ(b.GetItem(2)->DrawItemNo, 3);
    // Written again, the same bytes.
    EXPECT_EQ(Save(b), bytes);
}

TEST(FmtSnapshot, UnformattedDocumentRoundTrips) {
    TDoc a;
    BuildItems(a);
    const std::string bytes = Save(a);
    TDoc b;
    BuildItems(b);
    // Gives the reader an old layout, so the empty snapshot has to replace it and not merely add
    // nothing.
    b.Layout("0:1+11 1 | 2");
    b.LastItemFormatted = 2;
    rtl::TBytesStream in(bytes);
    b.LoadFormattingFromStream(&in);
    EXPECT_EQ(b.DrawItems->Count(), 0);
    EXPECT_EQ(b.LastItemFormatted, -1);
    EXPECT_EQ(b.DocumentWidth, -1);
    EXPECT_EQ(b.TextWidth, -1);
}

TEST(FmtSnapshot, HeaderBytes) {
    TDoc a;
    Format(a);
    const std::string bytes = Save(a);
    ASSERT_GE(bytes.size(), 20u);
    // 2; 390.0f; 40.5f; 380.0f; then the draw-item count 4.
    const std::string golden = std::string("\x02\x00\x00\x00", 4) + std::string("\x00\x00\xC3\x43", 4) +
                               std::string("\x00\x00\x22\x42", 4) + std::string("\x00\x00\xBE\x43", 4) +
                               std::string("\x04\x00\x00\x00", 4);
    EXPECT_EQ(bytes.substr(0, 20), golden);
}

TEST(FmtSnapshot, DamagedHeaderIsRejected) {
    TDoc a;
    Format(a);
    const std::string good = Save(a);
    // Four header fields of 4 bytes come first, so the rest starts at offset 16 with the draw-item
    // count.
    const std::string rest = good.substr(16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* Name;
        int32_t Last;
        float W, H, T;
    } cases[] = {
        {"last below -1", -2, 390, 40, 380},
        {"last past the items", 3, 390, 40, 380},
        {"last far out", std::numeric_limits<int32_t>::min(), 390, 40, 380},
        {"width NaN", 2, nan, 40, 380},
        {"height infinite", 2, 390, inf, 380},
        {"text width -infinite", 2, 390, 40, -inf},
    };
    // With items 0 to 2 the last formatted item may be -1 to 2, and the sizes must be finite. Each
    // case breaks a single field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cast wraps a negative number modulo 2^32, so -2 is stored as FE FF FF FF.
        ExpectRejected(Le32(static_cast<uint32_t>(c.Last)) + LeFloat(c.W) + LeFloat(c.H) + LeFloat(c.T) + rest);
    }
    // The same header with sound values is read.
    TDoc b;
    BuildItems(b);
    // Shows that the cases above fail for their header and not for the spliced remainder. A last
    // item of -1 is accepted even with four draw items behind it.
    rtl::TBytesStream in(Le32(static_cast<uint32_t>(-1)) + LeFloat(1) + LeFloat(2) + LeFloat(3) + rest);
    b.LoadFormattingFromStream(&in);
    EXPECT_EQ(b.DrawItems->Count(), 4);
    EXPECT_EQ(b.LastItemFormatted, -1);
    EXPECT_EQ(b.TextWidth, 3);
}

TEST(FmtSnapshot, TruncatedSnapshotIsRejected) {
    TDoc a;
    Format(a);
    const std::string good = Save(a);
    // The cuts fall before and inside the first field, around the end of the sizes at 16, inside
    // the count, right after it at 20, and then among the records.
    for (size_t len : {size_t(0), size_t(3), size_t(15), size_t(16), size_t(19), size_t(20), size_t(40),
             good.size() / 2, good.size() - 5, good.size() - 1}) {
        SCOPED_TRACE(len);
        ExpectRejected(good.substr(0, len));
    }
}

TEST(FmtSnapshot, DamagedDrawItemsLeaveTheDocumentUnformatted) {
    TDoc a;
    Format(a);
    std::string bad = Save(a);
    // The draw-item count claims far more records than remain.
    bad.replace(16, 4, Le32(1000000));
    ExpectRejected(bad);
    // Items the document does not have: read into a document with fewer items.
    const std::string good = Save(a);
    TDoc b;
    // With a single item, the header's last item 2 and the draw items of items 1 and 2 all point
    // past the end.
    b.AddText(u"hello world");
    rtl::TBytesStream in(good);
    EXPECT_THROW(b.LoadFormattingFromStream(&in), rtl::Exception);
    EXPECT_EQ(b.DrawItems->Count(), 0);
    EXPECT_EQ(b.LastItemFormatted, -1);
}

TEST(FmtSnapshot, SelectionIsRestoredAfterWriting) {
    TDoc a;
    Format(a);
    a.FSelStartNo = 0;
    a.FSelStartOffs = 3;
    a.FSelEndNo = 2;
    a.FSelEndOffs = 4;
    const std::string bytes = Save(a);
    EXPECT_EQ(a.FSelStartNo, 0);
    EXPECT_EQ(a.FSelStartOffs, 3);
    EXPECT_EQ(a.FSelEndNo, 2);
    EXPECT_EQ(a.FSelEndOffs, 4);
}

namespace {

// A stream that refuses every write, to make writing the snapshot fail.
class TFullStream : public rtl::TStream {
public:
    Integer Read(void*, Integer) override { return 0; }
    // Reports 0 bytes written and does not throw itself, so the exception expected below has to
    // come from the saving side.
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64, rtl::TSeekOrigin) override { return 0; }
};

}  // namespace

namespace {

// A memory stream that notes the document's selection on its first write.
class TSpyStream : public rtl::TBytesStream {
public:
    explicit TSpyStream(TDoc* D) : FDoc(D) {}
    Integer Write(const void* Buffer, Integer Count) override {
        // Records before passing the data on, and just once, so Sel shows the state at the first
        // byte written.
        if (!Seen) {
            Seen = true;
            Sel = {FDoc->FSelStartNo, FDoc->FSelStartOffs, FDoc->FSelEndNo, FDoc->FSelEndOffs};
        }
        return rtl::TBytesStream::Write(Buffer, Count);
    }
    bool Seen = false;
    std::vector<Integer> Sel;

private:
    // Borrowed, so the document must outlive the stream.
    TDoc* FDoc;
};

}  // namespace

TEST(FmtSnapshot, SelectionIsCollapsedToItemZeroWhileWriting) {
    TDoc a;
    Format(a);
    a.FSelStartNo = 0;
    a.FSelStartOffs = 3;
    a.FSelEndNo = 2;
    a.FSelEndOffs = 4;
    TSpyStream spy(&a);
    a.SaveFormattingToStream(&spy);
    ASSERT_TRUE(spy.Seen);
    EXPECT_EQ(spy.Sel, (std::vector<Integer>{0, 1, 0, 1}));
    EXPECT_EQ(spy.Bytes(), Save(a));
    // While printing the selection is left alone.
    TRVFlags flags = a.GetFlags();
    flags.Include(rvflPrinting);
    a.SetFlags(flags);
    TSpyStream printing(&a);
    a.SaveFormattingToStream(&printing);
    EXPECT_EQ(printing.Sel, (std::vector<Integer>{0, 3, 2, 4}));
}

TEST(FmtSnapshot, SelectionIsRestoredWhenWritingFails) {
    TDoc a;
    Format(a);
    // The start lies after the end on purpose: the restored selection must keep its direction and
    // not come back sorted.
    a.FSelStartNo = 2;
    a.FSelStartOffs = 2;
    a.FSelEndNo = 0;
    a.FSelEndOffs = 1;
    TFullStream full;
    EXPECT_THROW(a.SaveFormattingToStream(&full), rtl::Exception);
    EXPECT_EQ(a.FSelStartNo, 2);
    EXPECT_EQ(a.FSelStartOffs, 2);
    EXPECT_EQ(a.FSelEndNo, 0);
    EXPECT_EQ(a.FSelEndOffs, 1);
}
