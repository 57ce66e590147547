// Tables in RVF: the component stream of a table (known bytes, round trips of every stored
// property), the record in the text and binary variants, legacy colours, selections, printed
// parts with their column widths, joining a stream into an existing table, copying, and
// damaged or hostile input (refused cleanly, the grid sound afterwards).
#include <cstring>
#include <vector>

#include "TablesTestUtil.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVInputError.h"
#include "rtl/SysUtils.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestDocGen.h"

using namespace rvtest;
using namespace std::string_literals;

namespace {

const char* kMergedHex =
    "545046300A5452565461626C6553570012542E54657874526F77536570617261746F7206020D0A12542E54657874436F6C536570617261746F7206"
    "020D0A01430202020201020202010254440000000201020102544400000002010201025444000000000000";

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        r.push_back(digits[c >> 4]);
        r.push_back(digits[c & 15]);
    }
    return r;
}

std::string Unhex(std::string_view hex) {
    std::string r;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) r.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return r;
}

std::string Int32(uint32_t n) {
    std::string r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = char((n >> (8 * i)) & 0xFF);
    return r;
}

std::string Bytes(rtl::TBytesStream& s) { return s.Bytes(); }

std::string StreamOf(TRVTableItemInfo* t) {
    rtl::TBytesStream s;
    t->SaveToStream(&s);
    return s.Bytes();
}

class TableRVF : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // Register the note kinds when nothing else did.
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwnNotes = true;
        }
        // And the table class of -60, as the start-up does.
        TRVItemFactory* f = RVGetItemFactory();
        if (f->TableStyleNo != rvsTable || !f->TableItemClass) {
            fmxRVTableInitialization();
            FOwnTables = true;
        }
    }
    void TearDown() override {
        if (FOwnTables) fmxRVTableFinalization();
        if (FOwnNotes) fmxRVNoteFinalization();
        TablesTest::TearDown();
    }

    void SetOptions(TCustomRVData& D, bool Binary, bool Pictures = true) {
        TRVFOptions& o = D.GetRootProperties()->RVFOptions;
        if (Binary) o.Include(rvfoSaveBinary); else o.Exclude(rvfoSaveBinary);
        if (Pictures) o.Include(rvfoSavePicturesBody); else o.Exclude(rvfoSavePicturesBody);
    }

    std::string Save(TCustomRVData& D, bool Binary) {
        SetOptions(D, Binary);
        rtl::TBytesStream s;
        EXPECT_TRUE(D.SaveRVFToStream(&s, false, 0, nullptr, nullptr, false));
        return s.Bytes();
    }

    bool Load(TCustomRVData& D, const std::string& Bytes) {
        rtl::TBytesStream s(Bytes);
        TRVColor color = 0;
        return D.LoadRVFFromStream(&s, color, nullptr, nullptr);
    }

    // Every table of the document (nested ones included) keeps its grid invariant.
    void ExpectGridsOk(TCustomRVData* D, int Depth = 0) {
        if (Depth > 70) return;
        for (Integer i = 0; i < D->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
                EXPECT_GRID_OK(t);
                for (Integer r = 0; r < t->RowCount(); ++r)
                    for (Integer c = 0; c < t->ColCount(); ++c)
                        if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c)) ExpectGridsOk(cell, Depth + 1);
            } else if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(D->GetItem(i))) {
                ExpectGridsOk(note->Document(), Depth + 1);
            }
    }

    // Adds list A (levels "%0:s." and "%0:s.%1:s") and list B ("[%0:s]"), both decimal, to the
    // style sheet and returns A's number (B's is the next).
    Integer AddListsAB() {
        TRVStyle* style = Doc.GetRVStyle();
        const Integer a = style->ListStyles()->Count();
        for (const auto& patterns : {std::vector<const char16_t*>{u"%0:s.", u"%0:s.%1:s"}, std::vector<const char16_t*>{u"[%0:s]"}}) {
            TRVListInfo* list = style->ListStyles()->Add();
            for (const char16_t* pattern : patterns) {
                TRVListLevel* level = list->Levels()->Add();
                level->SetListType(rvlstDecimal);
                level->SetFormatString(pattern);
            }
        }
        return a;
    }

    // The text of each marker of Markers in its order, each followed by a space.
    static std::string MarkerTexts(TRVMarkerList* Markers) {
        std::string r;
        for (Integer i = 0; Markers && i < Markers->Count(); ++i)
            r += rtl::ToUTF8(Markers->GetItem(i)->DisplayString) + " ";
        return r;
    }

    bool FOwnNotes = false;
    bool FOwnTables = false;
};

// The 2 x 2 table of the known stream: the top row merged, everything else default.
TRVTableItemInfo* AddMerged(TRVTestFormattedData& Doc) {
    TRVTableItemInfo* t = RVCreateTableItem(&Doc, 2, 2);
    Doc.AddItem(u"", t);
    t->MergeCells(0, 0, 2, 1, true, false);
    return t;
}

}  // namespace

// ---------------------------------------------------------------- the known bytes

TEST_F(TableRVF, MergedTableWritesTheKnown102ByteStream) {
    TRVTableItemInfo* t = AddMerged(Doc);
    const std::string bytes = StreamOf(t);
    EXPECT_EQ(bytes.size(), 102u);
    EXPECT_EQ(Hex(bytes), kMergedHex);
}

TEST_F(TableRVF, KnownStreamReadsIntoATable) {
    TRVTableItemInfo* t = AddTable(1, 1);
    rtl::TBytesStream s(Unhex(kMergedHex));
    t->LoadFromStream(&s);
    EXPECT_GRID_OK(t);
    EXPECT_EQ(GridPicture(t), "0,0|0,0\n1,0|1,1\n");
    EXPECT_EQ(s.Position(), 102);
}

TEST_F(TableRVF, RecordLinesAreTheKnownOnesInBothVariants) {
    TRVTableItemInfo* t = AddMerged(Doc);
    const std::string stream = Unhex(kMergedHex);
    struct Case {
        bool Binary;
        bool Pictures;
        std::string Expected;
    } cases[] = {
        {false, true, "-60 3 0 0 0 0 \r\n\r\n1\r\n" + std::string(kMergedHex) + "\r\n"},
        {false, false, "-60 3 0 0 0 0 \r\n\r\n2\r\n" + std::string(kMergedHex) + "\r\n"},
        {true, true, "-60 3 0 0 2 0 \r\n\r\n1\r\n" + Int32(102) + stream},
    };
    for (const Case& c : cases) {
        SetOptions(Doc, c.Binary, c.Pictures);
        rtl::TBytesStream s;
        t->SaveRVF(&s, &Doc, 0, 0, "", false);
        EXPECT_EQ(s.Bytes(), c.Expected) << c.Binary << c.Pictures;

        // ... and the record reads back into a document.
        TRVTestFormattedData back;
        ASSERT_TRUE(Load(back, "-8 1 3 2\r\n" + c.Expected)) << c.Binary << c.Pictures;
        ASSERT_EQ(back.ItemCount(), 1);
        auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
        ASSERT_NE(bt, nullptr);
        EXPECT_GRID_OK(bt);
        EXPECT_EQ(StreamOf(bt), stream);
    }
}

TEST_F(TableRVF, ACellWithContentCarriesItsDocumentAsData) {
    TRVTableItemInfo* t = AddTable(1, 1);
    t->Cells(0, 0)->Clear();
    t->Cells(0, 0)->AddNLW(u"x", 0, 0);
    const std::string bytes = StreamOf(t);
    const std::string name = "\x06" "c.Data\x0A";
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    uint32_t n = 0, inner = 0;
    std::memcpy(&n, bytes.data() + at + name.size(), 4);
    std::memcpy(&inner, bytes.data() + at + name.size() + 4, 4);
    EXPECT_EQ(inner + 4, n);
    // The RVF document follows its inner count.
    EXPECT_EQ(bytes.substr(at + name.size() + 8, 8), "-8 1 3 2");
}

TEST_F(TableRVF, AnEmptyTableWritesZeroRowsAndReadsBackEmpty) {
    TRVTableItemInfo* t = AddTable(1, 1);
    t->Rows()->Reset(0, 0);
    const std::string bytes = StreamOf(t);
    EXPECT_NE(bytes.find("\x01" "C\x02\x00\x00\x00"s), std::string::npos);
    TRVTableItemInfo* u = AddTable(2, 2);
    rtl::TBytesStream s(bytes);
    u->LoadFromStream(&s);
    EXPECT_EQ(u->RowCount(), 0);
    // Joining an empty stream into a table never wipes it.
    TRVTableItemInfo* v = AddTable(2, 2);
    rtl::TBytesStream s2(bytes);
    v->LoadFromStreamEx(&s2, 1, 0, true);
    EXPECT_EQ(v->RowCount(), 2);
    rtl::TBytesStream s3(bytes);
    v->LoadFromStreamEx(&s3, 0, 0, false);
    EXPECT_EQ(v->RowCount(), 2);
}

// Deleting every column of a table leaves its rows without cells: the document saved then opens
// again, in both variants, with the rows (and their row properties) and no columns, and the
// paragraphs around the table.
TEST_F(TableRVF, RowsWithoutColumnsReadBackAsTheyWereSaved) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Doc.Clear();
        Doc.AddNL(u"before", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(&Doc, 3, 2);
        Doc.AddItem(u"", t);
        Doc.AddNL(u"after", 0, 0);
        t->Rows()->Get(1)->SetVAlign(rvcBottom);
        t->Rows()->DeleteCols(0, 2, false);
        ASSERT_EQ(t->RowCount(), 3);
        ASSERT_EQ(t->ColCount(), 0);
        const std::string bytes = Save(Doc, binary);
        TRVTestFormattedData copy;
        ASSERT_TRUE(Load(copy, bytes));
        ASSERT_EQ(copy.ItemCount(), 3);
        EXPECT_EQ(copy.GetItemTextW(0), u"before");
        EXPECT_EQ(copy.GetItemTextW(2), u"after");
        auto* u = dynamic_cast<TRVTableItemInfo*>(copy.GetItem(1));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->RowCount(), 3);
        EXPECT_EQ(u->ColCount(), 0);
        EXPECT_EQ(u->Rows()->Get(1)->VAlign(), rvcBottom);
        // And the same bytes again.
        EXPECT_EQ(Save(copy, binary), bytes);
    }
    // A row count without columns that the rest of the stream could not describe is refused
    // before rows are made for it.
    TRVTableItemInfo* t = AddTable(1, 1);
    std::string bytes = StreamOf(t);
    const std::string cells = "\x01" "C\x02\x01\x02\x01\x01"s;
    const size_t at = bytes.find(cells);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, cells.size(), "\x01" "C\x04\xFF\xFF\xFF\x7F\x02\x00\x01"s);
    TRVTableItemInfo* v = AddTable(2, 2);
    rtl::TBytesStream s(bytes);
    EXPECT_ANY_THROW(v->LoadFromStream(&s));
    EXPECT_LE(v->RowCount(), 2);
}

// ---------------------------------------------------------------- round trips

namespace {

// A table with every kind of stored value: spans, the sixteen colours (one translucent), cell
// colours with opacity, borders, paddings, row lists, strings of every string tag, pictures
// and a nested table.
TRVTableItemInfo* MakeRich(TRVTestFormattedData& Doc) {
    TRVTableItemInfo* t = RVCreateTableItem(&Doc, 4, 3);
    Doc.AddItem(u"", t);
    t->MergeCells(0, 0, 2, 2, true, false);
    t->MergeCells(2, 2, 1, 2, true, false);
    for (Integer i = 0; i < RVTableColorPropertyCount; ++i)
        t->SetColor(static_cast<TRVTableColorProperty>(i), 0xFF102030u + 0x010101u * i);
    t->SetColor(rvtcOddRowsColor, 0x80FF0000u);
    t->SetColor(rvtcBorderColor, 0);  // no colour where the default is one: clNone
    t->SetHeadingRowCount(1);
    t->SetBorderWidth(3);
    t->SetBorderStyle(rvtbColor);
    t->SetCellHPadding(4);
    t->SetCellVPadding(6);
    t->SetBestWidth(-80);
    t->SetOpacity(50000);
    t->SetVOutermostRule(true);
    t->SetOptions({rvtoEditing, rvtoHideGridLines});
    t->SetTextColSeparator(u"\u00E9t\u00E9");              // UTF-8 with high bytes: tag 20
    t->SetTextRowSeparator(u"\u4E2D\u6587\u4E2D\u6587");  // UTF-16 is shorter: tag 18
    TRVBooleanRect vb(true);
    vb.SetLeft(false);
    t->SetVisibleBorders(&vb);
    t->Rows()->Get(1)->SetVAlign(rvcBottom);
    t->Rows()->Get(2)->SetPageBreakBefore(true);
    t->Rows()->Get(3)->SetKeepTogether(true);
    t->SetBackgroundImageFileName(u"back.png");
    t->Hint = u"a table";
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(3, 2, true, 0xFF00FF00);
    t->SetBackgroundImage(pic.get());

    TRVTableCellData* a = t->Cells(0, 0);
    a->SetColor(0x40123456u);
    a->SetBorderColor(0xFF00FFFFu);
    a->SetHint(std::u16string(300, u'h'));  // a long ASCII string: tag 12
    a->SetTag(u"tag");
    a->SetVAlign(rvcMiddle);
    a->SetBestWidth(120);
    a->Clear();
    a->AddNLW(u"merged text", 0, 0);
    TRVTableCellData* b = t->Cells(0, 2);
    b->SetBackgroundImage(pic.get());
    b->BackgroundPropertiesAllocate();
    if (TRVBackgroundProperties* bp = b->BackgroundProperties()) bp->SetHorizontalOffset(7);
    b->BackgroundPropertiesFinalize();
    TRVTableCellData* c = t->Cells(2, 2);
    c->SetOpacity(30000);
    c->SetBestHeight(40);
    c->SetRotation(rvrot90);
    TRVBooleanRect cvb(true);
    cvb.SetBottom(false);
    c->SetVisibleBorders(&cvb);

    // A table nested in a cell, itself with a merged row.
    TRVTableCellData* host = t->Cells(3, 0);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 2);
    host->AddItem(u"", inner);
    inner->MergeCells(1, 0, 2, 1, true, false);
    inner->Cells(0, 1)->Clear();
    inner->Cells(0, 1)->AddNLW(u"inner", 0, 0);
    inner->SetColor(rvtcColor, 0xFFAABBCCu);
    return t;
}

}  // namespace

TEST_F(TableRVF, ARichTableComesBackEqualThroughTextAndBinaryRVF) {
    TRVTableItemInfo* t = MakeRich(Doc);
    Doc.AddNLW(u"after", 0, 0);
    const std::string expectedDump = DumpDocument(&Doc);
    for (bool binary : {false, true}) {
        const std::string rvf = Save(Doc, binary);
        // The cells' documents inside the stream follow the document's variant.
        const std::string expectedStream = StreamOf(t);
        TRVTestFormattedData back;
        SetOptions(back, binary);
        ASSERT_TRUE(Load(back, rvf)) << binary;
        EXPECT_EQ(DumpDocument(&back), expectedDump) << binary;
        ExpectGridsOk(&back);
        auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
        ASSERT_NE(bt, nullptr);
        EXPECT_EQ(Hex(StreamOf(bt)), Hex(expectedStream)) << binary;
        EXPECT_EQ(bt->GetColor(rvtcOddRowsColor), 0x80FF0000u);
        EXPECT_EQ(bt->GetColor(rvtcBorderColor), 0u);
        EXPECT_EQ(bt->Cells(0, 0)->Color(), 0x40123456u);
        EXPECT_EQ(bt->CellHPadding(), 4);
        EXPECT_EQ(bt->CellVPadding(), 6);
        EXPECT_FALSE(bt->VisibleBorders()->Left());
        EXPECT_EQ(bt->TextRowSeparator(), u"\u4E2D\u6587\u4E2D\u6587");
        EXPECT_EQ(bt->BackgroundImageFileName(), u"back.png");
        EXPECT_EQ(bt->Hint, u"a table");
        EXPECT_TRUE(bt->HasBackgroundImage());
        EXPECT_TRUE(bt->Cells(0, 2)->HasBackgroundImage());
        ASSERT_NE(bt->Cells(0, 2)->BackgroundProperties(), nullptr);
        EXPECT_FALSE(bt->Cells(0, 2)->BackgroundProperties()->AreAllNonImagePropertiesDefault());
        EXPECT_EQ(bt->Cells(2, 2)->Rotation(), rvrot90);
    }
}

namespace {

// A stream that is not in memory as far as its readers can tell: the component reader copies
// binary values out of it, and a cell's document is read from such a copy.
class TTableRVFOpaqueStream : public rtl::TStream {
public:
    explicit TTableRVFOpaqueStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
    Integer Read(void* Buffer, Integer Count) override {
        const Int64 left = static_cast<Int64>(FBytes.size()) - FPos;
        const Integer n = static_cast<Integer>(std::max<Int64>(0, std::min<Int64>(left, Count)));
        if (n > 0) std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
        FPos += n;
        return n;
    }
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64 Offset, rtl::TSeekOrigin Origin) override {
        FPos = (Origin == rtl::soCurrent ? FPos : Origin == rtl::soEnd ? static_cast<Int64>(FBytes.size()) : 0) + Offset;
        return FPos;
    }

private:
    std::string FBytes;
    Int64 FPos = 0;
};

}  // namespace

// A table's stream and a cell's document read the same from a stream in memory (read in place,
// its binary values handed on as views), from a view of bytes, and from a stream that is not in
// memory (its values copied first).
TEST_F(TableRVF, TheStreamReadsTheSameFromEveryKindOfStream) {
    const std::string bytes = StreamOf(MakeRich(Doc));
    TRVTableCellData* source = dynamic_cast<TRVTableItemInfo*>(Doc.GetItem(0))->Cells(0, 0);
    rtl::TBytesStream data;
    source->SaveRVFSubDocument(&data);
    const std::string cellBytes = data.Bytes();
    const std::string cellDump = DumpDocument(source);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        auto streamOf = [kind](const std::string& B) -> std::unique_ptr<rtl::TStream> {
            if (kind == 0) return std::make_unique<rtl::TBytesStream>(B);
            if (kind == 1) return std::make_unique<rtl::TMemoryViewStream>(B.data(), static_cast<Int64>(B.size()));
            return std::make_unique<TTableRVFOpaqueStream>(B);
        };
        TRVTableItemInfo* t = AddTable(1, 1);
        std::unique_ptr<rtl::TStream> s = streamOf(bytes);
        t->LoadFromStream(s.get());
        EXPECT_GRID_OK(t);
        EXPECT_EQ(Hex(StreamOf(t)), Hex(bytes));
        // A cell's document alone, its size first, as the cell's "Data" holds it.
        TRVTableCellData* cell = t->Cells(1, 2);
        std::unique_ptr<rtl::TStream> d = streamOf(cellBytes);
        cell->LoadRVFSubDocument(d.get());
        EXPECT_EQ(DumpDocument(cell), cellDump);
        EXPECT_EQ(d->Position(), static_cast<Int64>(cellBytes.size()));
    }
}

// The generated documents of the benchmarks with tables: about one table a page on top of the
// same text as without them, every grid sound, and the whole document through text and binary
// RVF back to the same dump and the same bytes.
TEST_F(TableRVF, AGeneratedDocumentWithTablesRoundTripsInBothVariants) {
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 4;
    o.TextStyles = 20;
    o.ParaStyles = 10;
    o.ListStyles = 2;
    o.NonTextItems = false;
    o.Tables = true;
    rvtest::RVTestFillStyles(Doc.GetRVStyle(), o);
    rvtest::RVTestGenerateDocument(&Doc, o);
    TRVTestFormattedData plain;
    o.Tables = false;
    rvtest::RVTestFillStyles(plain.GetRVStyle(), o);
    rvtest::RVTestGenerateDocument(&plain, o);
    std::vector<TRVUnicodeString> texts, plainTexts;
    int tables = 0;
    for (Integer i = 0; i < Doc.ItemCount(); ++i) {
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Doc.GetItem(i))) {
            ++tables;
            EXPECT_GE(t->RowCount(), 2);
            EXPECT_LE(t->RowCount(), 5);
            EXPECT_GE(t->ColCount(), 2);
            EXPECT_LE(t->ColCount(), 4);
        } else {
            texts.push_back(Doc.GetItemTextW(i));
        }
    }
    for (Integer i = 0; i < plain.ItemCount(); ++i) plainTexts.push_back(plain.GetItemTextW(i));
    EXPECT_EQ(tables, 4);
    EXPECT_TRUE(texts == plainTexts);
    ExpectGridsOk(&Doc);
    const std::string expectedDump = DumpDocument(&Doc);
    for (bool binary : {false, true}) {
        const std::string rvf = Save(Doc, binary);
        TRVTestFormattedData back;
        rvtest::RVTestFillStyles(back.GetRVStyle(), o);
        SetOptions(back, binary);
        ASSERT_TRUE(Load(back, rvf)) << binary;
        ExpectGridsOk(&back);
        EXPECT_EQ(DumpDocument(&back), expectedDump) << binary;
        EXPECT_EQ(Save(back, binary), rvf) << binary;
    }
}

namespace {

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string TableRVFHash(const std::string& S) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : S) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

// The exact bytes that saving writes for documents with tables, kept as sizes and hashes: the
// rich table of every stored value (with a paragraph after it), and the generated rich document
// of the benchmarks with about one table a page (list markers, notes, captions, pictures;
// merged, coloured and nested tables, heading rows), each in both variants, as a root with every
// style record and as items alone. The writers are tuned for speed; none of that may change a
// byte, and a changed hash says that some byte changed.
TEST_F(TableRVF, SavedDocumentsWithTablesKeepTheirBytes) {
    rvtest::RVTestRegisterItemKinds();
    MakeRich(Doc);
    Doc.AddNLW(u"after", 0, 0);
    TRVStyle style;
    rvtest::TRVTestDocGenOptions o = rvtest::RVTestRichDocGenOptions(8);
    o.TextStyles = 40;
    o.ParaStyles = 20;
    o.ListStyles = 4;
    o.Tables = true;
    rvtest::RVTestFillStyles(&style, o);
    // List styles draw their ids at random; fixed ones make the style record the same each run.
    for (Integer i = 0; i < style.ListStyles()->Count(); ++i) style.ListStyles()->Items(i)->SetListID(1000 + i);
    rvtest::TRVTestRootData generated(&style);
    rvtest::RVTestGenerateDocument(&generated, o);
    int tables = 0;
    for (Integer i = 0; i < generated.ItemCount(); ++i) tables += generated.GetItem(i)->StyleNo == rvsTable;
    ASSERT_EQ(tables, 8);

    struct TCase {
        bool Generated, Binary, Root;
        size_t Size;
        const char* Hash;
    };
    const TCase cases[] = {
        {false, false, true, 5484, "590b47d7da9ed454"},
        {false, true, true, 2633, "34b4c91da7f30345"},
        {false, false, false, 4291, "5be0bf8dcc7446b1"},
        {false, true, false, 1982, "f2f168ef6ce98687"},
        {true, false, true, 165759, "e8c7b3f994aa5b7f"},
        {true, true, true, 80582, "6dc6089b1538409c"},
        {true, false, false, 154948, "b14054e055455ecf"},
        {true, true, false, 75122, "aee08731827b1491"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Generated ? "generated" : "rich table") << (c.Binary ? " binary" : " text")
                                        << (c.Root ? " root" : " items"));
        TCustomRVData& d = c.Generated ? static_cast<TCustomRVData&>(generated) : Doc;
        TRVFOptions& options = d.GetRootProperties()->RVFOptions;
        const TRVFOptions saved = options;
        if (!c.Root) options = TRVFOptions{rvfoSavePicturesBody};
        if (c.Binary) options.Include(rvfoSaveBinary); else options.Exclude(rvfoSaveBinary);
        rtl::TBytesStream s;
        EXPECT_TRUE(d.SaveRVFToStream(&s, false, 0, nullptr, nullptr, c.Root));
        options = saved;
        const std::string bytes = s.Bytes();
        EXPECT_EQ(bytes.size(), c.Size);
        EXPECT_EQ(TableRVFHash(bytes), c.Hash);
    }
}

TEST_F(TableRVF, StringsTakeTheirTags) {
    TRVTableItemInfo* t = MakeRich(Doc);
    const std::string bytes = StreamOf(t);
    EXPECT_NE(bytes.find("\x12T.TextColSeparator\x14\x05\x00\x00\x00\xC3\xA9t\xC3\xA9"s), std::string::npos);
    EXPECT_NE(bytes.find("\x12T.TextRowSeparator\x12\x04\x00\x00\x00"s), std::string::npos);
    EXPECT_NE(bytes.find("\x06" "c.Hint\x0C\x2C\x01\x00\x00"s), std::string::npos);
    EXPECT_NE(bytes.find("\x05" "c.Tag\x06\x03tag"s), std::string::npos);
    // Paddings that differ go out on their own; equal ones as CellPadding.
    EXPECT_NE(bytes.find("T.CellHPadding"), std::string::npos);
    EXPECT_EQ(bytes.find("T.CellPadding"), std::string::npos);
    t->SetCellVPadding(4);
    const std::string equal = StreamOf(t);
    EXPECT_EQ(equal.find("T.CellHPadding"), std::string::npos);
    EXPECT_NE(equal.find("\x0DT.CellPadding\x02\x04"), std::string::npos);
    // The sixteen alpha bytes follow the colours.
    EXPECT_NE(bytes.find("\x0FT.ColorsOpacity\x0A\x10\x00\x00\x00"s), std::string::npos);
}

TEST_F(TableRVF, RowsMergedIntoSingleCellsComeBack) {
    // Few entries for many positions: the stream is shorter than a few bytes per position.
    TRVTableItemInfo* t = AddTable(6, 40);
    for (Integer r = 0; r < 6; ++r) t->MergeCells(r, 0, 40, 1, true, false);
    const std::string bytes = StreamOf(t);
    ASSERT_LT(bytes.size(), 6u * 6 * 40);
    TRVTableItemInfo* u = AddTable(1, 1);
    rtl::TBytesStream s(bytes);
    u->LoadFromStream(&s);
    EXPECT_GRID_OK(u);
    EXPECT_EQ(StreamOf(u), bytes);
}

TEST_F(TableRVF, ATableInANoteRoundTrips) {
    auto* note = new TRVFootnoteItemInfo(&Doc);
    note->ParaNo = -1;
    Doc.AddNLW(u"text", 0, 0);
    Doc.AddItem(u"", note);
    TRVTableItemInfo* t = RVCreateTableItem(note->Document(), 2, 3);
    note->Document()->AddItem(u"", t);
    t->MergeCells(0, 1, 2, 2, true, false);
    t->Cells(1, 0)->SetColor(0xFF336699u);
    const std::string expected = DumpDocument(&Doc) + DumpDocument(note->Document());
    for (bool binary : {false, true}) {
        TRVTestFormattedData back;
        SetOptions(back, binary);
        ASSERT_TRUE(Load(back, Save(Doc, binary)));
        auto* bn = dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(1));
        ASSERT_NE(bn, nullptr);
        EXPECT_EQ(DumpDocument(&back) + DumpDocument(bn->Document()), expected) << binary;
        ExpectGridsOk(&back);
    }
}

// Read into a style sheet in other units, every length converts once: a table's, a table's in a
// cell (read with the cell, not again with the outer table) and a table's in a note.
TEST_F(TableRVF, NestedTablesConvertOnceWhenReadInOtherUnits) {
    Doc.AddNLW(u"text", 0, 0);
    auto* note = new TRVFootnoteItemInfo(&Doc);
    note->ParaNo = -1;
    Doc.AddItem(u"", note);
    TRVTableItemInfo* inNote = RVCreateTableItem(note->Document(), 1, 1);
    note->Document()->AddItem(u"", inNote);
    TRVTableItemInfo* outer = RVCreateTableItem(&Doc, 1, 1);
    Doc.AddItem(u"", outer);
    TRVTableCellData* cell = outer->Cells(0, 0);
    cell->Clear();
    TRVTableItemInfo* inCell = RVCreateTableItem(cell, 1, 1);
    cell->AddItem(u"", inCell);
    for (TRVTableItemInfo* t : {outer, inCell, inNote}) t->SetBorderWidth(3);
    cell->SetBestHeight(20);
    for (bool binary : {false, true}) {
        TRVTestFormattedData back;
        back.GetRVStyle()->SetUnits(rvstuTwips);
        ASSERT_TRUE(Load(back, Save(Doc, binary)));
        ASSERT_EQ(back.ItemCount(), 3);
        auto* bn = dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(1));
        auto* bo = dynamic_cast<TRVTableItemInfo*>(back.GetItem(2));
        ASSERT_TRUE(bn && bo);
        auto* bNote = dynamic_cast<TRVTableItemInfo*>(bn->Document()->GetItem(0));
        auto* bCell = dynamic_cast<TRVTableItemInfo*>(bo->Cells(0, 0)->GetItem(0));
        ASSERT_TRUE(bNote && bCell);
        EXPECT_EQ(bo->BorderWidth(), 45) << binary;
        EXPECT_EQ(bo->Cells(0, 0)->BestHeight(), 300) << binary;
        EXPECT_EQ(bCell->BorderWidth(), 45) << binary;
        EXPECT_EQ(bNote->BorderWidth(), 45) << binary;
        ExpectGridsOk(&back);
    }
}

TEST_F(TableRVF, ACopyOfATableIsEqual) {
    TRVTableItemInfo* t = MakeRich(Doc);
    std::unique_ptr<TCustomRVItemInfo> copy(t->CreateCopy(&Doc, false));
    auto* ct = dynamic_cast<TRVTableItemInfo*>(copy.get());
    ASSERT_NE(ct, nullptr);
    EXPECT_GRID_OK(ct);
    EXPECT_EQ(Hex(StreamOf(ct)), Hex(StreamOf(t)));
    EXPECT_EQ(ct->Hint, t->Hint);
}

// ---------------------------------------------------------------- legacy colours

TEST_F(TableRVF, LegacyColoursBothWays) {
    struct Case {
        TRVColor Color;
        std::string Written;  // the value after the property name
    } cases[] = {
        {0, "\x07\x06" "clNone"},
        {0xFF000000u, "\x07\x07" "clBlack"},
        {0xFF00FFFFu, "\x07\x06" "clAqua"},         // not the later clCyan
        {0xFFC0C0C0u, "\x07\x08" "clSilver"},       // not the later clLtGray
        {0xFF123456u, "\x04\x12\x34\x56\x00"s},     // no name: an integer, red and blue swapped
    };
    for (const Case& c : cases) {
        TRVTableItemInfo* t = AddTable(1, 1);
        t->SetColor(rvtcColor, c.Color);  // default $FFFFFFFF, so always written here
        const std::string bytes = StreamOf(t);
        EXPECT_NE(bytes.find("\x07T.Color" + c.Written), std::string::npos) << std::hex << c.Color;
        TRVTableItemInfo* u = AddTable(1, 1);
        rtl::TBytesStream s(bytes);
        u->LoadFromStream(&s);
        EXPECT_EQ(u->GetColor(rvtcColor), c.Color);
    }
}

TEST_F(TableRVF, LegacyColourReadingMapsSystemAndUnknownValues) {
    // T.Color as an integer or an identifier, inside a minimal stream with an empty cell list.
    auto stream = [](const std::string& Value) {
        return "TPF0\x0ATRVTableSW\x00\x07T.Color"s + Value + "\x01" "C\x02\x00\x00\x00"s;
    };
    struct Case {
        std::string Value;
        TRVColor Expected;
    } cases[] = {
        {"\x04\x0F\x00\x00\xFF"s, 0xFFD3D3D3u},   // a system colour ($FF00000F)
        {"\x04\x0D\x00\x00\xFF"s, 0xFF0078FFu},
        {"\x04\xFF\xFF\xFF\x1F"s, 0u},            // $1FFFFFFF: no colour
        {"\x07\x06" "clCyan"s, 0xFF00FFFFu},     // a later duplicate is still read
        {"\x07\x05" "clFoo"s, 0xFF000000u},      // an unknown name is legacy 0 (black)
        {"\x07\x09" "clBtnFace"s, 0xFFD3D3D3u},
    };
    for (const Case& c : cases) {
        TRVTableItemInfo* t = AddTable(1, 1);
        rtl::TBytesStream s(stream(c.Value));
        t->LoadFromStream(&s);
        EXPECT_EQ(t->GetColor(rvtcColor), c.Expected) << Hex(c.Value);
    }
}

// ---------------------------------------------------------------- selections and parts

TEST_F(TableRVF, ASelectionKeepsUnselectedCellsWithoutTheirData) {
    // Row 1 selected from column 0 to 2; the cell at (0,1) spans rows 0-1, so the saved
    // rectangle is rows 0-1, and (0,0) and (0,2) are in it without being selected.
    TRVTableItemInfo* t = AddTable(3, 3);
    t->MergeCells(0, 1, 1, 2, true, false);
    for (Integer r = 0; r < 3; ++r)
        for (Integer c = 0; c < 3; ++c)
            if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c)) {
                cell->Clear();
                cell->AddNLW(u"c" + rtl::UTF8DecodeLenient(std::to_string(r) + std::to_string(c)), 0, 0);
                cell->SetBestWidth(10 + c);
            }
    t->State().Include(rvtsSelExists);
    t->FSelStartRow = 1;
    t->FSelStartCol = 0;
    t->FSelRowOffs = 0;
    t->FSelColOffs = 2;
    for (bool binary : {false, true}) {
        SetOptions(Doc, binary);
        rtl::TBytesStream s;
        t->SaveRVFSelection(&s, &Doc, 0, 0);
        TRVTestFormattedData back;
        ASSERT_TRUE(Load(back, "-8 1 3 2\r\n" + s.Bytes()));
        auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
        ASSERT_NE(bt, nullptr);
        EXPECT_GRID_OK(bt);
        EXPECT_EQ(DumpDocument(&back),
            "table s-60 p0 para \"\" rows=2 cols=3\n"
            "  row 0\n"
            "    cell 0,0 bw=10\n"
            "      text s0 p0 para \"\"\n"
            "    cell 0,1 span=1x2 bw=11\n"
            "      text s0 p0 para \"c01\"\n"
            "    cell 0,2 bw=12\n"
            "      text s0 p0 para \"\"\n"
            "  row 1\n"
            "    cell 1,0 bw=10\n"
            "      text s0 p0 para \"c10\"\n"
            "    cell 1,2 bw=12\n"
            "      text s0 p0 para \"c12\"\n");
    }
    // The table itself is unchanged by the save.
    EXPECT_FALSE(t->Cells(0, 0)->State.Contains(rvstDoNotSaveContent));
}

TEST_F(TableRVF, AMergedCellStartingAboveTheSavedRowsIsWrittenOnceWithItsSpanCut) {
    TRVTableItemInfo* t = AddTable(4, 2);
    t->MergeCells(0, 0, 1, 3, true, false);
    t->MergeCells(1, 1, 1, 3, true, false);
    rtl::TBytesStream s;
    t->SaveRowsToStream(&s, 1, 2, false);
    TRVTableItemInfo* u = AddTable(1, 1);
    s.SetPosition(0);
    u->LoadFromStream(&s);
    EXPECT_GRID_OK(u);
    EXPECT_EQ(GridPicture(u), "0,0|0,1\n0,0|0,1\n");
}

TEST_F(TableRVF, APrintedPartWritesItsRowsHeadingsAndColumnWidths) {
    TRVTableItemInfo* t = AddTable(5, 3);
    t->SetHeadingRowCount(1);
    t->MergeCells(1, 1, 1, 3, true, false);  // starts above the part
    TRVTableRVFPart part;
    part.FirstRow = 2;
    part.RowCount = 2;
    part.ppxDevice = 600;
    part.TableWidth = 1000.4f;
    part.ColWidths = {100.5f, 401.5f, 498.4f};
    SetOptions(Doc, false);
    rtl::TBytesStream s;
    t->DoSaveRVF(&s, &Doc, 0, false, &part);
    const std::string rvf = s.Bytes();
    // Ties round to even.
    EXPECT_EQ(rvf.substr(0, rvf.find("\r\n1\r\n")), "-60 4 0 0 0 0 \r\n\r\ncolwidths=600 1000 100 402 498");
    TRVTestFormattedData back;
    ASSERT_TRUE(Load(back, "-8 1 3 2\r\n" + rvf));
    auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
    ASSERT_NE(bt, nullptr);
    EXPECT_GRID_OK(bt);
    EXPECT_EQ(GridPicture(bt), "0,0|0,1|0,2\n1,0|1,1|1,2\n2,0|1,1|2,2\n");
    ASSERT_NE(bt->FStoredColWidths, nullptr);
    EXPECT_EQ(bt->FStoredColWidths->ppxDevice, 600);
    EXPECT_EQ(bt->FStoredColWidths->TableWidth, 1000);
    ASSERT_EQ(bt->FStoredColWidths->ColWidths.Count(), 3);
    EXPECT_EQ(bt->FStoredColWidths->ColWidths[1], 402);
}

TEST_F(TableRVF, ColWidthsLinesAreCheckedOnReading) {
    struct Case {
        std::string Line;
        bool Kept;
    } cases[] = {
        {"colwidths=96 300 100 200", true},
        {"colwidths=96 300 100 200 x 5", true},   // parsing stops at the first bad token
        {"colwidths=96 300 100 -200", true},
        {"colwidths=0 300 100 200", false},       // no resolution
        {"colwidths=96 300 100", false},          // one width for two columns
        {"colwidths=96 300 100 200 300", false},
        {"colwidths=96 300 1x0 200", false},
    };
    TRVTableItemInfo* t = AddTable(1, 2);
    SetOptions(Doc, false);
    rtl::TBytesStream s;
    t->SaveRVF(&s, &Doc, 0, 0, "", false);
    std::string rec = s.Bytes();
    const size_t eol = rec.find("\r\n");
    for (const Case& c : cases) {
        std::string r = "-60 4" + rec.substr(5, eol - 5) + "\r\n\r\n" + c.Line + "\r\n" + rec.substr(eol + 4);
        TRVTestFormattedData back;
        ASSERT_TRUE(Load(back, "-8 1 3 2\r\n" + r)) << c.Line;
        auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
        ASSERT_NE(bt, nullptr);
        EXPECT_EQ(bt->FStoredColWidths != nullptr, c.Kept) << c.Line;
    }
}

// ---------------------------------------------------------------- joining

TEST_F(TableRVF, JoiningPlacesTheStreamsCellsIntoAnExistingTable) {
    TRVTableItemInfo* src = AddTable(1, 2);
    src->MergeCells(0, 0, 2, 1, true, false);
    src->Cells(0, 0)->SetColor(0xFF010203u);
    src->Cells(0, 0)->Clear();
    src->Cells(0, 0)->AddNLW(u"joined", 0, 0);
    const std::string bytes = StreamOf(src);
    TRVTableItemInfo* target = AddTable(3, 3);
    target->Cells(0, 0)->Clear();
    target->Cells(0, 0)->AddNLW(u"kept", 0, 0);
    rtl::TBytesStream s(bytes);
    target->LoadFromStreamEx(&s, 2, 1, false);
    EXPECT_GRID_OK(target);
    EXPECT_EQ(GridPicture(target), "0,0|0,1|0,2\n1,0|1,1|1,2\n2,0|2,1|2,1\n");
    EXPECT_EQ(target->Cells(2, 1)->Color(), 0xFF010203u);
    EXPECT_EQ(rtl::ToUTF8(target->Cells(0, 0)->GetItemTextW(0)), "kept");
    EXPECT_EQ(rtl::ToUTF8(target->Cells(2, 1)->GetItemTextW(0)), "joined");
}

TEST_F(TableRVF, ATooSmallTargetRefusesTheStreamBeforeAnyChange) {
    TRVTableItemInfo* src = AddTable(2, 2);
    src->Cells(0, 0)->SetColor(0xFF010203u);
    const std::string bytes = StreamOf(src);
    TRVTableItemInfo* target = AddTable(2, 2);
    const std::string before = StreamOf(target);
    for (auto [row, col, reset] : {std::tuple{1, 0, false}, std::tuple{0, 1, true}, std::tuple{0, 0, false}}) {
        if (row == 0 && col == 0) {
            target->Rows()->Reset(1, 2);
        }
        const std::string was = StreamOf(target);
        rtl::TBytesStream s(bytes);
        try {
            target->LoadFromStreamEx(&s, row, col, reset);
            ADD_FAILURE() << "no error for " << row << "," << col;
        } catch (const rtl::EReadError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), "Wrong end of cells list");
        }
        EXPECT_GRID_OK(target);
        EXPECT_EQ(StreamOf(target), was);
    }
    (void)before;
}

TEST_F(TableRVF, StreamOperationsDuringASaveOfTheSameTableAreRefused) {
    TRVTableItemInfo* t = AddTable(1, 1);
    TRVTableStreamSaveInfo busy;
    t->FStreamSaveInfo = &busy;
    rtl::TBytesStream s;
    EXPECT_THROW(t->SaveToStream(&s), ERodoVudaError);
    rtl::TBytesStream in(Unhex(kMergedHex));
    EXPECT_THROW(t->LoadFromStream(&in), ERodoVudaError);
    t->FStreamSaveInfo = nullptr;
    EXPECT_EQ(t->RowCount(), 1);
}

// ---------------------------------------------------------------- pictures outside the record

TEST_F(TableRVF, PicturesNotInsideAreAskedForAfterReading) {
    TRVTableItemInfo* t = AddTable(1, 2);
    t->ItemText = u"name";
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(2, 2, true, 0xFF0000FF);
    t->SetBackgroundImage(pic.get());
    SetOptions(Doc, false, false);
    rtl::TBytesStream s;
    t->SaveRVF(&s, &Doc, 0, 0, "", false);
    EXPECT_EQ(s.Bytes().find("BackgroundImg"), std::string::npos);
    std::vector<std::string> asked;
    TRVTestFormattedData back;
    back.RootEvents.OnRVFPictureNeeded = [&](const TRVUnicodeString& Name, TCustomRVItemInfo* Item) -> TRVGraphicFM* {
        asked.push_back(rtl::ToUTF8(Name) + (dynamic_cast<TRVTableItemInfo*>(Item) ? " table" : " ?"));
        return asked.size() == 2 ? RVGetGraphicHandler()->CreateBitmap(1, 1, true, 0xFF00FF00).release() : nullptr;
    };
    ASSERT_TRUE(Load(back, "-8 1 3 2\r\n" + s.Bytes()));
    EXPECT_EQ(asked, (std::vector<std::string>{"name table", " table", " table"}));
    auto* bt = dynamic_cast<TRVTableItemInfo*>(back.GetItem(0));
    ASSERT_NE(bt, nullptr);
    EXPECT_FALSE(bt->HasBackgroundImage());
    EXPECT_TRUE(bt->Cells(0, 0)->HasBackgroundImage());
    EXPECT_FALSE(bt->Cells(0, 1)->HasBackgroundImage());
}

TEST_F(TableRVF, ABackgroundPictureThatCannotBeDecodedLoadsAsThePlaceholder) {
    TRVTableItemInfo* t = AddTable(1, 1);
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(2, 2, true, 0xFF0000FF);
    t->SetBackgroundImage(pic.get());
    std::string bytes = StreamOf(t);
    // Spoil the picture's own bytes (after the extension and the picture's count).
    const std::string name = "\x0FT.BackgroundImg\x0A";
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    uint32_t extLen = 0;
    std::memcpy(&extLen, bytes.data() + at + name.size() + 4, 4);
    const size_t pic0 = at + name.size() + 8 + extLen + 4;
    for (size_t i = pic0; i < pic0 + 8 && i < bytes.size(); ++i) bytes[i] = 'Z';
    // The style sheet's placeholder starts empty; give it a picture of 5 x 4.
    std::unique_ptr<TRVGraphicFM> placeholder = RVGetGraphicHandler()->CreateBitmap(5, 4, true, 0xFFFF0000);
    Doc.GetRVStyle()->InvalidPicture()->SetGraphic(placeholder.get());
    TRVTableItemInfo* u = AddTable(1, 1);
    rtl::TBytesStream s(bytes);
    u->LoadFromStream(&s);
    EXPECT_GRID_OK(u);
    ASSERT_TRUE(u->HasBackgroundImage());
    EXPECT_EQ(u->BackgroundImage()->Width(), 5);
}

// ---------------------------------------------------------------- damaged and hostile input

namespace {

// A stream of a table: the given properties of T, then "C" with the given counts and raw list.
std::string TableStream(const std::string& Props, const std::string& Cells) {
    return "TPF0\x0ATRVTableSW\x00"s + Props + "\x01" "C"s + Cells + "\x00\x00"s;
}
const std::string kTD = "\x02TD\x00\x00\x00"s;
const std::string kCell = "\x02\x01\x02\x01"s + kTD;

}  // namespace

TEST_F(TableRVF, DamagedAndHostileStreamsFailCleanly) {
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Loads;
    } cases[] = {
        {"one cell", TableStream("", "\x02\x01\x02\x01\x01"s + kCell + "\x00"s), true},
        {"unknown property skipped",
            TableStream("\x05T.Foo\x02\x07\x07T.Bar.X\x06\x01z"s, "\x02\x01\x02\x01\x01"s + kCell + "\x00"s), true},
        {"unknown cell property skipped",
            TableStream("", "\x02\x01\x02\x01\x01\x02\x01\x02\x01\x02TD\x00\x05" "c.Foo\x09\x00\x00\x00"s), true},
        {"short cell list", TableStream("", "\x02\x01\x02\x02\x01"s + kCell + "\x00"s), false},
        {"long cell list", TableStream("", "\x02\x01\x02\x01\x01"s + kCell + kCell + "\x00"s), false},
        {"span past the grid is cut", TableStream("", "\x02\x01\x02\x01\x01\x02\x09\x02\x09"s + kTD + "\x00"s), true},
        {"negative span", TableStream("", "\x02\x01\x02\x01\x01\x02\xFF\x02\x01"s + kTD + "\x00"s), false},
        {"negative rows", TableStream("", "\x02\xFF\x02\x01\x01"s + kCell + "\x00"s), false},
        {"zero columns", TableStream("", "\x02\x01\x02\x00\x01"s + kCell + "\x00"s), false},
        {"huge counts", TableStream("", "\x04\xFF\xFF\xFF\x7F\x04\xFF\xFF\xFF\x7F\x01"s + kCell + "\x00"s), false},
        {"many rows, few bytes", TableStream("", "\x04\x00\x00\x01\x00\x02\x10\x01"s + kCell + "\x00"s), false},
        {"data length past the end",
            TableStream("", "\x02\x01\x02\x01\x01\x02\x01\x02\x01\x02TD\x00\x06" "c.Data\x0A\xFF\xFF\x00\x00"s), false},
        {"negative data length",
            TableStream("", "\x02\x01\x02\x01\x01\x02\x01\x02\x01\x02TD\x00\x06" "c.Data\x0A\xFF\xFF\xFF\xFF"s), false},
        {"inner document length past the end",
            TableStream("", "\x02\x01\x02\x01\x01\x02\x01\x02\x01\x02TD\x00\x06" "c.Data\x0A\x04\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00"s),
            false},
        {"picture extension past the end",
            TableStream("\x0FT.BackgroundImg\x0A\x04\x00\x00\x00\xFF\x00\x00\x00"s,
                "\x02\x01\x02\x01\x01"s + kCell + "\x00"s),
            false},
        {"long string past the end", TableStream("\x0BT.Something\x0C\xFF\xFF\xFF\x00"s, ""), false},
        {"wide string past the end", TableStream("\x12T.TextRowSeparator\x12\xFF\xFF\xFF\x0F"s, ""), false},
        {"row list longer than the rows",
            TableStream("", "\x02\x01\x02\x01\x01"s + kCell + "\x00\x09RowVAlign\x01\x02\x01\x02\x02\x02\x01\x00"s), true},
        {"row list of the wrong type",
            TableStream("", "\x02\x01\x02\x01\x01"s + kCell + "\x00\x0FRowKeepTogether\x01\x02\x01\x00"s), false},
        {"empty cell document",
            TableStream("", "\x02\x01\x02\x01\x01\x02\x01\x02\x01\x02TD\x00\x06" "c.Data\x0A"s + Int32(4) + Int32(0) +
                "\x00\x00\x00"s),
            true},
    };
    for (const Case& c : cases) {
        TRVTableItemInfo* t = AddTable(2, 2);
        rtl::TBytesStream s(c.Bytes);
        bool loaded = true;
        try {
            t->LoadFromStream(&s);
        } catch (const rtl::Exception&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.Loads) << c.Name;
        EXPECT_GRID_OK(t) << c.Name;
        // Read or not, every cell holds at least its empty paragraph.
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer col = 0; col < t->ColCount(); ++col)
                if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(col))
                    EXPECT_GE(cell->ItemCount(), 1) << c.Name << " " << r << "," << col;
    }
}

namespace {

// The "c.Data" property of the cell (0, 0) of T's stream: name, value tag, count and bytes.
std::string DataPropertyOf(TRVTableItemInfo* T) {
    const std::string bytes = StreamOf(T);
    const std::string name = "\x06" "c.Data\x0A";
    const size_t at = bytes.find(name);
    if (at == std::string::npos) return {};
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at + name.size(), 4);
    return bytes.substr(at, name.size() + 4 + n);
}

}  // namespace

TEST_F(TableRVF, ACellRecordWithTwoDocumentsKeepsTheSecond) {
    auto dataOf = [&](const char16_t* Text) {
        TRVTableItemInfo* src = AddTable(1, 1);
        src->Cells(0, 0)->Clear();
        if (Text) src->Cells(0, 0)->AddNLW(Text, 0, 0);
        src->Cells(0, 0)->SetColor(0xFF000001u);  // so that an empty cell is written too
        return DataPropertyOf(src);
    };
    // An empty document: a count of 4, an inner count of 0.
    const std::string empty = "\x06" "c.Data\x0A"s + Int32(4) + Int32(0);
    struct Case {
        const char* Name;
        std::string First, Second;
        const char* Text;  // of the cell's one item afterwards
    } cases[] = {
        {"text, then text", dataOf(u"first"), dataOf(u"second"), "second"},
        {"empty, then text", empty, dataOf(u"second"), "second"},
        {"text, then empty", dataOf(u"first"), empty, ""},
        {"empty twice", empty, empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.First.empty());
        ASSERT_FALSE(c.Second.empty());
        const std::string cell = "\x02\x01\x02\x01\x02TD\x00"s + c.First + c.Second + "\x00\x00"s;
        for (bool intoNewGrid : {true, false}) {
            SCOPED_TRACE(intoNewGrid ? "new grid" : "existing table");
            TRVTableItemInfo* t = AddTable(1, 1);
            rtl::TBytesStream s(TableStream("", "\x02\x01\x02\x01\x01"s + cell + "\x00"s));
            if (intoNewGrid)
                t->LoadFromStream(&s);
            else
                t->LoadFromStreamEx(&s, 0, 0, false);
            EXPECT_GRID_OK(t);
            TRVTableCellData* back = t->Cells(0, 0);
            ASSERT_EQ(back->ItemCount(), 1);
            EXPECT_EQ(rtl::ToUTF8(back->GetItemTextW(0)), c.Text);
        }
    }
}

TEST_F(TableRVF, CellsReadIntoANewGridEqualThoseReadIntoAnExistingTable) {
    // Cells of several kinds of content (each has a document to write): text in two
    // paragraphs, a paragraph after an empty one, a nested table, a coloured cell with a tag.
    TRVTableItemInfo* src = AddTable(2, 3);
    src->Cells(0, 0)->Clear();
    src->Cells(0, 0)->AddNLW(u"one", 0, 0);
    src->Cells(0, 0)->AddNLW(u"two", 0, 0);
    src->Cells(0, 1)->AddNLW(u"after an empty one", 0, 0);
    src->Cells(0, 2)->Clear();
    src->Cells(0, 2)->AddNLW(u"x", 0, 0);
    src->Cells(1, 1)->Clear();
    src->Cells(1, 1)->AddNLW(u"y", 0, 0);
    src->Cells(1, 2)->Clear();
    src->Cells(1, 2)->AddNLW(u"z", 0, 0);
    TRVTableCellData* host = src->Cells(1, 0);
    host->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 2);
    host->AddItem(u"", inner);
    inner->Cells(1, 1)->Clear();
    inner->Cells(1, 1)->AddNLW(u"inner", 0, 0);
    src->Cells(1, 2)->SetColor(0x80102030u);
    src->Cells(1, 2)->SetTag(u"t");
    const std::string bytes = StreamOf(src);

    TRVTableItemInfo* fresh = AddTable(1, 1);
    rtl::TBytesStream s1(bytes);
    fresh->LoadFromStream(&s1);
    // The existing table's cells hold text of their own, which the read replaces.
    TRVTableItemInfo* existing = AddTable(2, 3);
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 3; ++c) existing->Cells(r, c)->AddNLW(u"before", 0, 0);
    rtl::TBytesStream s2(bytes);
    existing->LoadFromStreamEx(&s2, 0, 0, false);
    ASSERT_EQ(fresh->RowCount(), 2);
    ASSERT_EQ(fresh->ColCount(), 3);
    EXPECT_GRID_OK(fresh);
    EXPECT_GRID_OK(existing);
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            EXPECT_EQ(DumpDocument(fresh->Cells(r, c)), DumpDocument(src->Cells(r, c)));
            EXPECT_EQ(DumpDocument(existing->Cells(r, c)), DumpDocument(src->Cells(r, c)));
        }
    EXPECT_EQ(StreamOf(fresh), bytes);
}

TEST_F(TableRVF, EveryTruncationOfARecordFailsWithoutDamage) {
    TRVTableItemInfo* t = MakeRich(Doc);
    (void)t;
    for (bool binary : {false, true}) {
        const std::string rvf = Save(Doc, binary);
        for (size_t n = 0; n < rvf.size(); n += std::max<size_t>(1, rvf.size() / 300)) {
            TRVTestFormattedData back;
            (void)Load(back, rvf.substr(0, n));
            ExpectGridsOk(&back);
        }
    }
}

TEST_F(TableRVF, BadHexAndUnknownReadTypesFailWithoutTouchingTheTable) {
    TRVTableItemInfo* t = AddMerged(Doc);
    SetOptions(Doc, false);
    rtl::TBytesStream s;
    t->SaveRVF(&s, &Doc, 0, 0, "", false);
    std::string rec = s.Bytes();
    struct Case {
        const char* Name;
        std::string Record;
    } cases[] = {
        {"bad digit", std::string(rec).replace(rec.size() - 6, 1, "G")},
        {"odd length", std::string(rec).erase(rec.size() - 3, 1)},
        {"read type 3", std::string(rec).replace(10, 1, "3")},
        {"too few lines", "-60 2 0 0 0 0 \r\n\r\n1\r\n"},
    };
    for (const Case& c : cases) {
        TRVTestFormattedData back;
        EXPECT_FALSE(Load(back, "-8 1 3 2\r\n" + c.Record)) << c.Name;
        ExpectGridsOk(&back);
    }
}

TEST_F(TableRVF, NestingAThousandDeepFailsCleanlyAndQuickly) {
    // A table whose only cell holds a table whose only cell holds ... (binary RVF).
    std::string doc;  // the innermost document: nothing
    for (int depth = 0; depth < 1000; ++depth) {
        std::string data = Int32(static_cast<uint32_t>(doc.size())) + doc;
        std::string cell = "\x02\x01\x02\x01\x02TD\x00\x06" "c.Data\x0A"s + Int32(static_cast<uint32_t>(data.size())) +
                           data + "\x00\x00"s;
        std::string stream = TableStream("", "\x02\x01\x02\x01\x01"s + cell + "\x00"s);
        doc = "-8 1 3 2\r\n-60 3 0 0 2 0 \r\n\r\n1\r\n" + Int32(static_cast<uint32_t>(stream.size())) + stream;
    }
    TRVTestFormattedData back;
    EXPECT_FALSE(Load(back, doc));
    ExpectGridsOk(&back);
}

// ---------------------------------------------------------------- sequence fields in cells

namespace {

// The item texts of the document's sequence fields with their numbers, in list order.
std::string SeqOrder(TCustomRVData* Holder) {
    TRVSeqList* list = Holder->GetSeqList(false);
    if (!list) return "(none)";
    std::string r;
    for (Integer i = 0; i < list->Count(); ++i) {
        if (!r.empty()) r += " ";
        r += rtl::ToUTF8(list->GetItem(i)->ItemText) + "=" + rtl::ToUTF8(list->GetItem(i)->Text());
    }
    return r;
}

TRVSeqItemInfo* AddSeqField(TCustomRVData* Into, const char16_t* Text) {
    auto* s = new TRVSeqItemInfo(Into, u"n", rvseqDecimal, 0, 0, false);
    s->ParaNo = 0;
    Into->AddItem(Text, s);
    return s;
}

}  // namespace

TEST_F(TableRVF, FieldsInCellsOfALoadedTableNumberInDocumentOrder) {
    fmxRVLabelItemInitialization();
    fmxRVSeqItemInitialization();
    // a, a table (b in its first cell, c in a table nested in its second cell), d.
    TRVTestFormattedData src;
    src.UseSeqList = true;
    AddSeqField(&src, u"a");
    TRVTableItemInfo* t = RVCreateTableItem(&src, 1, 2);
    src.AddItem(u"", t);
    AddSeqField(t->Cells(0, 0), u"b");
    TRVTableItemInfo* inner = RVCreateTableItem(t->Cells(0, 1), 1, 1);
    t->Cells(0, 1)->AddItem(u"", inner);
    AddSeqField(inner->Cells(0, 0), u"c");
    AddSeqField(&src, u"d");
    ASSERT_EQ(SeqOrder(&src), "a=1 b=2 c=3 d=4");
    for (bool binary : {false, true}) {
        const std::string bytes = Save(src, binary);
        TRVTestFormattedData back;
        back.UseSeqList = true;
        ASSERT_TRUE(Load(back, bytes)) << binary;
        EXPECT_EQ(SeqOrder(&back), "a=1 b=2 c=3 d=4") << binary;

        // Inserted between two fields of another document, the four go between them.
        TRVTestFormattedData into;
        into.UseSeqList = true;
        AddSeqField(&into, u"x");
        AddSeqField(&into, u"y");
        rtl::TBytesStream s(bytes);
        TRVColor color = 0;
        Integer index = 1;
        ASSERT_TRUE(into.InsertRVFFromStream(&s, index, color, nullptr, nullptr, false)) << binary;
        EXPECT_EQ(SeqOrder(&into), "x=1 a=2 b=3 c=4 d=5 y=6") << binary;
    }
    // A document without fields keeps no list after a load.
    TRVTestFormattedData plain, back;
    back.UseSeqList = true;
    plain.AddNLW(u"text", 0, 0);
    ASSERT_TRUE(Load(back, Save(plain, false)));
    EXPECT_EQ(back.GetSeqList(false), nullptr);
}

// ---------------------------------------------------------------- list markers in cells

TEST_F(TableRVF, ListMarkersBeforeInAndAfterTablesNumberInDocumentOrderAfterALoad) {
    fmxRVMarkerInitialization();
    // List A with two levels, list B with one.
    TRVStyle* style = Doc.GetRVStyle();
    const Integer a = AddListsAB(), b = a + 1;
    auto paragraph = [](TCustomRVData* d, Integer listNo, Integer level, const char16_t* text) {
        d->SetListMarkerInfo(-1, listNo, level, 1, 0, false);
        d->AddNLW(text, 0, -1, TRVTag(), false);
    };
    auto dump = [](TCustomRVData& d) {
        TRVMarkerList* markers = d.GetMarkers(false);
        return markers ? MarkerTexts(markers) : std::string("(none)");
    };
    // A 1. | a table: A 1.1 in its first cell, a nested table with B [1] and A 1.2 in its second |
    // A 2. | B [2] | a table with A 2.1 | A 3.
    rvtest::TRVTestRootData src(style);
    paragraph(&src, a, 0, u"one");
    TRVTableItemInfo* t = RVCreateTableItem(&src, 1, 2);
    src.AddItem(u"", t);
    paragraph(t->Cells(0, 0), a, 1, u"one.one");
    TRVTableItemInfo* inner = RVCreateTableItem(t->Cells(0, 1), 1, 1);
    t->Cells(0, 1)->AddItem(u"", inner);
    paragraph(inner->Cells(0, 0), b, 0, u"b one");
    paragraph(inner->Cells(0, 0), a, 1, u"one.two");
    paragraph(&src, a, 0, u"two");
    paragraph(&src, b, 0, u"b two");
    TRVTableItemInfo* second = RVCreateTableItem(&src, 1, 1);
    src.AddItem(u"", second);
    paragraph(second->Cells(0, 0), a, 1, u"two.one");
    paragraph(&src, a, 0, u"three");
    const std::string numbered = dump(src);
    ASSERT_EQ(numbered, "1. 1.1 [1] 1.2 2. [2] 2.1 3. ");
    for (bool binary : {false, true}) {
        const std::string bytes = Save(src, binary);
        rvtest::TRVTestRootData back(style);
        ASSERT_TRUE(Load(back, bytes)) << binary;
        EXPECT_EQ(dump(back), numbered) << binary;
    }
}

// A document from a short script, for the numbering of list markers and sequence fields around
// tables and notes: "a0" / "a1" / "b0" a list paragraph of list A (levels 0 and 1) or B, "p" a
// plain paragraph, "s" a paragraph with a sequence field, "T(...|...)" a table of one row whose
// cells hold the scripts between the bars, "F(...)" a footnote (at the end of a plain paragraph)
// whose document holds the script.
class TableRVFListScripts : public TableRVF {
protected:
    void SetUp() override {
        TableRVF::SetUp();
        fmxRVMarkerInitialization();
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        FListA = AddListsAB();
    }

    // The parts of Script at its top level: split at Sep outside parentheses.
    static std::vector<std::string> Split(const std::string& Script, char Sep) {
        std::vector<std::string> r(1);
        int depth = 0;
        for (char ch : Script) {
            if (ch == '(') ++depth;
            if (ch == ')') --depth;
            if (ch == Sep && depth == 0)
                r.emplace_back();
            else
                r.back() += ch;
        }
        return r;
    }

    void Build(TCustomRVData* D, const std::string& Script) {
        for (const std::string& token : Split(Script, ' ')) {
            if (token.empty()) continue;
            if (token[0] == 'a' || token[0] == 'b') {
                D->SetListMarkerInfo(-1, FListA + (token[0] == 'b'), token[1] - '0', 1, 0, false);
                D->AddNLW(u"x", 0, -1, TRVTag(), false);
            } else if (token == "p") {
                D->AddNLW(u"plain", 0, 0, TRVTag(), false);
            } else if (token == "s") {
                AddSeqField(D, u"s");
            } else if (token[0] == 'T') {
                const std::vector<std::string> cells = Split(token.substr(2, token.size() - 3), '|');
                TRVTableItemInfo* t = RVCreateTableItem(D, 1, static_cast<Integer>(cells.size()));
                D->AddItem(u"", t);
                for (size_t c = 0; c < cells.size(); ++c) {
                    TRVTableCellData* cell = t->Cells(0, static_cast<Integer>(c));
                    if (cells[c].empty()) continue;
                    cell->Clear();
                    Build(cell, cells[c]);
                }
            } else if (token[0] == 'F') {
                D->AddNLW(u"noted", 0, 0, TRVTag(), false);
                auto* note = new TRVFootnoteItemInfo(D, 0, 0, false);
                note->ParaNo = -1;
                note->Document()->Clear();
                Build(note->Document(), token.substr(2, token.size() - 3));
                D->AddItem(u"", note);
            }
        }
    }

    // The root's marker list in its order (each marker's text), then its sequence list.
    static std::string Numbers(TCustomRVData& D) {
        TRVMarkerList* markers = D.GetMarkers(false);
        return (markers ? MarkerTexts(markers) : std::string("(none) ")) + "| " + SeqOrder(&D);
    }

    Integer FListA = 0;
};

TEST_F(TableRVFListScripts, MarkersAroundTablesAndNotesNumberAsBuiltAfterALoadAndAnInsertion) {
    const char* scripts[] = {
        "a0 a0 a1 a0",
        "a0 T(|) a0 T(p|p) a1 a0",
        "T(a0) a0 a0",
        "a0 T(a1|b0) a0 p T(p) T(a1) a1 b0 a0",
        "a0 T(T(a1|b0)|p) a0 T(p|T(p)) a1",
        "a0 T(b0 a1|p) T(|a1) p a0 b0 T(b0) b0",
        "a0 F(a0 a0) a0 F(p) T(F(a0)|a1) a0",
        "T(p) T(a0) T(p) T(p) a0 T(p) a0 T(p)",
        "s T(p|s) s T(p) F(s) T(T(s)|a0) a0 s",
        "a0 s T(s a1|b0 s) F(a0 s) s a0",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        rvtest::TRVTestRootData src(Doc.GetRVStyle());
        Build(&src, script);
        const std::string numbered = Numbers(src);
        for (bool binary : {false, true}) {
            SCOPED_TRACE(binary);
            const std::string bytes = Save(src, binary);
            rvtest::TRVTestRootData back(Doc.GetRVStyle());
            ASSERT_TRUE(Load(back, bytes));
            EXPECT_EQ(Numbers(back), numbered);
            // Inserted between the paragraphs of a numbered document: the numbers are those of
            // the document built with the script in that place.
            rvtest::TRVTestRootData into(Doc.GetRVStyle()), expected(Doc.GetRVStyle());
            Build(&into, "a0 s p a1 s a0");
            Build(&expected, std::string("a0 s p ") + script + " a1 s a0");
            rtl::TBytesStream s(bytes);
            TRVColor color = 0;
            Integer index = 4;  // after the plain paragraph
            ASSERT_TRUE(into.InsertRVFFromStream(&s, index, color, nullptr, nullptr, false));
            EXPECT_EQ(Numbers(into), Numbers(expected));
        }
    }
}
