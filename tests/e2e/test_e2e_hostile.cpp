// Hostile files through the viewer's detecting load: a zip bomb, a billion-laughs part, 100,000
// nested RTF groups, tables nested 1,000 deep and a table with a million column boundaries. Each
// opens or fails, and when it opens it is formatted and painted; the process survives and its
// peak memory stays bounded. The files are made here (some are megabytes).
#include <sys/resource.h>

#include "E2ETestUtil.h"

namespace {

using namespace e2etest;

// ---------------------------------------------------------------- a ZIP writer for any bytes

Cardinal HostileCrc32(const std::string& Data) {
    static Cardinal table[256];
    static bool made = false;
    if (!made) {
        for (Cardinal n = 0; n < 256; ++n) {
            Cardinal c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    Cardinal c = 0xFFFFFFFFu;
    for (unsigned char b : Data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

struct THostileEntry {
    std::string Name;
    std::string Data;            // the bytes as stored in the archive
    Word Method = 0;             // 0 stored, 8 deflated
    Cardinal Crc = 0;
    Cardinal UncompressedSize = 0;  // as declared in the headers
};

THostileEntry StoredEntry(const std::string& Name, const std::string& Data) {
    return {Name, Data, 0, HostileCrc32(Data), Cardinal(Data.size())};
}

void Put16(std::string& S, unsigned V) {
    S += char(V & 0xFF);
    S += char((V >> 8) & 0xFF);
}
void Put32(std::string& S, Cardinal V) {
    Put16(S, V & 0xFFFF);
    Put16(S, V >> 16);
}

// An archive with the entries as given: the headers declare what the entries say, true or not.
std::string HostileZip(const std::vector<THostileEntry>& Entries) {
    std::string out, central;
    for (const THostileEntry& e : Entries) {
        const Cardinal offset = Cardinal(out.size());
        auto common = [&](std::string& S) {
            Put16(S, 20);
            Put16(S, 0);
            Put16(S, e.Method);
            Put32(S, 0);
            Put32(S, e.Crc);
            Put32(S, Cardinal(e.Data.size()));
            Put32(S, e.UncompressedSize);
            Put16(S, unsigned(e.Name.size()));
            Put16(S, 0);
        };
        Put32(out, 0x04034B50);
        common(out);
        out += e.Name + e.Data;
        Put32(central, 0x02014B50);
        Put16(central, 20);
        common(central);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.Name;
    }
    const Cardinal centralAt = Cardinal(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(Entries.size()));
    Put16(out, unsigned(Entries.size()));
    Put32(out, Cardinal(central.size()));
    Put32(out, centralAt);
    Put16(out, 0);
    return out;
}

// Deflate data (one block of fixed codes) that inflates to Prefix and then Count copies of the
// byte that ends Prefix, 258 bytes per 13 bits: made without compressing anything.
std::string DeflateRepeat(const std::string& Prefix, uint64_t Count) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t Value, int N) {  // N bits, least significant first
        acc |= Value << bits;
        bits += N;
        while (bits >= 8) {
            out += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    auto putCode = [&](uint32_t Code, int N) {  // a code, most significant bit first
        for (int i = N - 1; i >= 0; --i) put((Code >> i) & 1, 1);
    };
    put(1, 1);  // the last block
    put(1, 2);  // fixed codes
    for (unsigned char c : Prefix) {
        if (c < 144) putCode(0x30 + c, 8);
        else putCode(0x190 + (c - 144), 9);
    }
    for (uint64_t n = 0; n < Count / 258; ++n) {
        putCode(0xC5, 8);  // length 258
        putCode(0, 5);     // distance 1
    }
    putCode(0, 7);  // end of block
    if (bits > 0) out += char(acc & 0xFF);
    return out;
}

const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
const char* const kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const char* const kDocStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";

// A package whose main part is Document, stored.
std::string DocxWith(const std::string& Document) {
    return HostileZip({StoredEntry("[Content_Types].xml", kContentTypes), StoredEntry("_rels/.rels", kRels),
                       StoredEntry("word/document.xml", Document)});
}

// A package whose main part inflates to about two gigabytes of one text run; the headers
// declare that size, or a small one.
std::string ZipBomb(bool DeclareSmall) {
    const uint64_t size = (uint64_t(2) << 30) - (uint64_t(1) << 20);
    std::string data = DeflateRepeat(std::string(kDocStart) + "<w:p><w:r><w:t>a", size);
    THostileEntry bomb{"word/document.xml", std::move(data), 8, 0,
                       DeclareSmall ? Cardinal(4096) : Cardinal(size)};
    return HostileZip({StoredEntry("[Content_Types].xml", kContentTypes), StoredEntry("_rels/.rels", kRels), bomb});
}

// Entities that would expand to 10^9 copies of "lol".
std::string BillionLaughs() {
    std::string dtd = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) dtd += "&lol" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
           "<w:p><w:r><w:t>&lol9;</w:t></w:r></w:p></w:body></w:document>";
    return DocxWith(dtd);
}

std::string NestedGroupsRTF(int Depth, bool Closed) {
    return "{\\rtf1 before" + std::string(size_t(Depth), '{') + "x" + (Closed ? std::string(size_t(Depth), '}') : "") +
           " after\\par}";
}

// Tables nested Depth deep: each cell holds the next table and a paragraph.
std::string NestedTablesRTF(int Depth) {
    std::string s = "{\\rtf1\\ansi ";
    for (int d = 1; d <= Depth; ++d) s += "\\pard\\intbl\\itap" + std::to_string(d) + " L" + std::to_string(d) + "\\par ";
    for (int d = Depth; d >= 2; --d)
        s += "\\pard\\intbl\\itap" + std::to_string(d) + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}";
    s += "\\pard\\intbl\\itap1\\cell\\trowd\\cellx2000\\row\\pard after\\par}";
    return s;
}

std::string NestedTablesDocx(int Depth) {
    std::string s = kDocStart;
    for (int d = 0; d < Depth; ++d) s += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>L</w:t></w:r></w:p>";
    for (int d = 0; d < Depth; ++d) s += "<w:p/></w:tc></w:tr></w:tbl>";
    s += "<w:p><w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>";
    return DocxWith(s);
}

std::string MillionBoundariesRTF() {
    std::string s = "{\\rtf1\\ansi \\trowd";
    s.reserve(12'000'000);
    for (int i = 1; i <= 1'000'000; ++i) s += "\\cellx" + std::to_string(i);
    s += "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}";
    return s;
}

std::string MillionBoundariesDocx() {
    std::string s = kDocStart;
    s.reserve(25'000'000);
    s += "<w:tbl><w:tblGrid>";
    for (int i = 0; i < 1'000'000; ++i) s += "<w:gridCol w:w=\"1\"/>";
    s += "</w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>"
         "</w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>";
    return DocxWith(s);
}

long PeakRSSMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct THostileCase {
    const char* Name;
    std::string (*Make)();
    const char* Kept = nullptr;  // text the document keeps when it opens
    const char* Cells = nullptr;  // when set, the first table's cells: rows x columns and their texts
};

const THostileCase kHostile[] = {
    {"zip bomb, true sizes", [] { return ZipBomb(false); }},
    {"zip bomb, small sizes declared", [] { return ZipBomb(true); }},
    {"billion laughs", BillionLaughs},
    {"100000 nested RTF groups", [] { return NestedGroupsRTF(100'000, true); }},
    {"100000 unclosed RTF groups", [] { return NestedGroupsRTF(100'000, false); }},
    {"RTF table nested 1000 deep", [] { return NestedTablesRTF(1000); }, "L1000"},
    {"DOCX table nested 1000 deep", [] { return NestedTablesDocx(1000); }},
    {"RTF table with a million column boundaries", MillionBoundariesRTF, "after"},
    // The grid's columns are one twip wide: the two cells keep a column each.
    {"DOCX table with a million column boundaries", MillionBoundariesDocx, "after", "1x2 a|b"},
};

class E2EHostile : public ::testing::TestWithParam<THostileCase> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(E2EHostile, OpensOrFailsAndTheProcessSurvives) {
    const THostileCase& c = GetParam();
    auto style = RecordingStyle();
    TRodoVuda viewer;
    viewer.SetBounds(0, 0, 640, 300);
    viewer.SetStyle(style.get());
    TImageCanvas image(640, 300);
    viewer.SetTempCanvas(image.Canvas.get());
    TRVLoadFormat loaded = rvlfOther;
    const bool ok = LoadBytes(viewer, c.Make(), loaded);
    viewer.Format();
    viewer.SetTempCanvas(nullptr);
    PaintArea(viewer, image.Canvas.get());
    // What was kept, for the log: the outermost table's size and the deepest table.
    const std::string tables = TableCounts(viewer.RVData.get());
    int deepest = 0;
    for (size_t at = 0; at < tables.size(); at = tables.find('\n', at) + 1) deepest = std::max(deepest, std::atoi(tables.c_str() + at));
    std::printf("%s: %s, %d items, first table %s, deepest table %d, peak %ld MB\n", c.Name, ok ? "opened" : "failed",
                int(viewer.ItemCount()), tables.substr(0, tables.find('\n')).c_str(), deepest, PeakRSSMegabytes());
    if (ok && c.Kept) {
        const std::string text = DocumentText(viewer.RVData.get());
        EXPECT_NE(text.find(c.Kept), std::string::npos) << c.Name << ": the text after the hostile part is lost";
    }
    if (ok && c.Cells) {
        auto* table = viewer.ItemCount() > 0 ? dynamic_cast<TRVTableItemInfo*>(viewer.RVData->GetItem(0)) : nullptr;
        ASSERT_NE(table, nullptr) << c.Name;
        std::string cells = std::to_string(table->RowCount()) + "x" + std::to_string(table->ColCount()) + " ";
        for (Integer col = 0; col < table->ColCount(); ++col)
            if (TRVTableCellData* cell = table->Rows()->Get(0)->Get(col))
                cells += (col > 0 ? "|" : "") + DocumentText(cell->GetRVData());
        EXPECT_EQ(cells, c.Cells) << c.Name;
    }
    if (!ok) {
        EXPECT_EQ(viewer.ItemCount(), 0) << c.Name << ": a failed load leaves the document cleared";
    }
    // Peak memory of the whole test process (sanitizers included): the bomb's two gigabytes are never held.
    EXPECT_LT(PeakRSSMegabytes(), 1800) << c.Name;
    // The control stays usable: it takes a new document.
    viewer.Clear();
    viewer.AddNL(u"usable", 0, 0);
    viewer.SetTempCanvas(image.Canvas.get());
    viewer.Format();
    viewer.SetTempCanvas(nullptr);
    EXPECT_EQ(DocumentText(viewer.RVData.get()), "usable");
}

std::string HostileName(const ::testing::TestParamInfo<THostileCase>& Info) { return ParamTestName(Info.param.Name); }

INSTANTIATE_TEST_SUITE_P(Files, E2EHostile, ::testing::ValuesIn(kHostile), HostileName);

}  // namespace
