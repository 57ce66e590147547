// Component streams: byte layout of every value tag, property tables (defaults, stored, nested
// paths, defined properties), collections, components, and reading damaged streams.
#include <gtest/gtest.h>

#include <cmath>

#include "rtl/ColorNames.h"
#include "rtl/Persistence.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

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

template <class F>
std::string ComponentstreamWritten(F&& f) {
    TBytesStream s;
    {
        TWriter w(&s, 4096);
        f(w);
    }
    return s.Bytes();
}

// ------------------------------------------------------------ a small table model

enum TTestBorderStyle { rvtbRaised, rvtbLowered, rvtbFlat };
enum TTestTableOption { rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect, rvtoNoCellSelect };
using TTestTableOptions = TSet<TTestTableOption, 6>;

class TTestCell : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TTestCell"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TTestCell>(u"Opacity", &TTestCell::Opacity, &TTestCell::SetOpacity, 100000),
            IntegerProperty<TTestCell>(u"BestWidth", &TTestCell::BestWidth, &TTestCell::SetBestWidth, 0),
            StringProperty<TTestCell>(u"Hint", &TTestCell::Hint, &TTestCell::SetHint),
        };
        return props;
    }
    Integer Opacity() const { return FOpacity; }
    void SetOpacity(Integer v) { FOpacity = v; }
    Integer BestWidth() const { return FBestWidth; }
    void SetBestWidth(Integer v) { FBestWidth = v; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }

    Integer ColSpan = 1, RowSpan = 1;
    bool Covered = false;

private:
    Integer FOpacity = 100000;
    Integer FBestWidth = 0;
    String FHint;
};

class TTestTable : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TTestTable"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TTestTable>(u"HeadingRowCount", &TTestTable::HeadingRowCount, &TTestTable::SetHeadingRowCount, 0),
            SetProperty<TTestTable, TTestTableOptions>(
                u"Options", &TTestTable::Options, &TTestTable::SetOptions,
                {u"rvtoEditing", u"rvtoRowSizing", u"rvtoColSizing", u"rvtoRowSelect", u"rvtoColSelect", u"rvtoNoCellSelect"},
                TTestTableOptions{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect}),
            StringProperty<TTestTable>(u"TextRowSeparator", &TTestTable::TextRowSeparator, &TTestTable::SetTextRowSeparator),
            StringProperty<TTestTable>(u"TextColSeparator", &TTestTable::TextColSeparator, &TTestTable::SetTextColSeparator),
            EnumProperty<TTestTable, TTestBorderStyle>(u"BorderStyle", &TTestTable::BorderStyle, &TTestTable::SetBorderStyle,
                                                       {u"rvtbRaised", u"rvtbLowered", u"rvtbFlat"}, rvtbRaised),
            BooleanProperty<TTestTable>(u"VOutermostRule", &TTestTable::VOutermostRule, &TTestTable::SetVOutermostRule, false),
        };
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty(
            u"Color", [this](TReader* r) { FColor = Cardinal(r->ReadInteger()); }, [this](TWriter* w) { w->WriteInteger(Integer(FColor)); },
            FColor != 0xFFFFFFFFu);
    }
    Integer HeadingRowCount() const { return FHeadingRowCount; }
    void SetHeadingRowCount(Integer v) { FHeadingRowCount = v; }
    TTestTableOptions Options() const { return FOptions; }
    void SetOptions(TTestTableOptions v) { FOptions = v; }
    const String& TextRowSeparator() const { return FTextRowSeparator; }
    void SetTextRowSeparator(const String& v) { FTextRowSeparator = v; }
    const String& TextColSeparator() const { return FTextColSeparator; }
    void SetTextColSeparator(const String& v) { FTextColSeparator = v; }
    TTestBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TTestBorderStyle v) { FBorderStyle = v; }
    bool VOutermostRule() const { return FVOutermostRule; }
    void SetVOutermostRule(bool v) { FVOutermostRule = v; }
    Cardinal FColor = 0xFFFFFFFFu;

    // A rows x cols grid; Merge marks the covered cells.
    void Reset(int rows, int cols) {
        Rows = rows;
        Cols = cols;
        Cells.clear();
        for (int i = 0; i < rows * cols; ++i) Cells.push_back(std::make_unique<TTestCell>());
    }
    TTestCell* Cell(int r, int c) { return Cells[size_t(r * Cols + c)].get(); }
    void Merge(int r, int c, int colSpan, int rowSpan) {
        Cell(r, c)->ColSpan = colSpan;
        Cell(r, c)->RowSpan = rowSpan;
        for (int rr = r; rr < r + rowSpan; ++rr)
            for (int cc = c; cc < c + colSpan; ++cc)
                if (rr != r || cc != c) Cell(rr, cc)->Covered = true;
    }
    int Rows = 0, Cols = 0;
    std::vector<std::unique_ptr<TTestCell>> Cells;

private:
    Integer FHeadingRowCount = 0;
    TTestTableOptions FOptions{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect};
    String FTextRowSeparator = u"\r\n";
    String FTextColSeparator = u"\r\n";
    TTestBorderStyle FBorderStyle = rvtbRaised;
    bool FVOutermostRule = false;
};

class TD : public TComponent {
public:
    String ClassName() const override { return u"TD"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TComponent::PublishedProperties(),
            {ObjectProperty<TD>(u"c", [](const TD* d) -> TPersistent* { return d->FCell; }, nullptr)});
        return props;
    }
    void Loaded() override { ++LoadedCount; }
    TTestCell* FCell = nullptr;
    int LoadedCount = 0;
};

class TTableSW : public TComponent {
public:
    String ClassName() const override { return u"TRVTableSW"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TComponent::PublishedProperties(),
            {ObjectProperty<TTableSW>(u"T", [](const TTableSW* s) -> TPersistent* { return s->FTable; }, nullptr)});
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty(u"C", [this](TReader* r) { ReadCells(r); }, [this](TWriter* w) { WriteCells(w); }, true);
    }
    void WriteCells(TWriter* w) {
        w->WriteInteger(FTable->Rows);
        if (FTable->Rows <= 0) return;
        w->WriteInteger(FTable->Cols);
        w->WriteListBegin();
        for (int r = 0; r < FTable->Rows; ++r)
            for (int c = 0; c < FTable->Cols; ++c) {
                TTestCell* cell = FTable->Cell(r, c);
                if (cell->Covered) continue;
                w->WriteInteger(cell->ColSpan);
                w->WriteInteger(cell->RowSpan);
                FTD.FCell = cell;
                w->WriteComponent(&FTD);
            }
        w->WriteListEnd();
    }
    void ReadCells(TReader* r) {
        int rows = r->ReadInteger();
        if (rows == 0) {
            FTable->Reset(0, 0);
            return;
        }
        int cols = r->ReadInteger();
        if (rows < 0 || cols <= 0 || rows > 1000 || cols > 1000) throw EReadError(u"Wrong end of cells list");
        FTable->Reset(rows, cols);
        r->ReadListBegin();
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < cols; ++c) {
                if (FTable->Cell(row, c)->Covered) continue;
                if (r->EndOfList()) throw EReadError(u"Wrong end of cells list");
                int cs = r->ReadInteger(), rs = r->ReadInteger();
                if (cs < 1 || rs < 1 || c + cs > cols || row + rs > rows) throw EReadError(u"Wrong end of cells list");
                FTable->Merge(row, c, cs, rs);
                FTD.FCell = FTable->Cell(row, c);
                r->ReadComponent(&FTD);
            }
        if (!r->EndOfList()) throw EReadError(u"Wrong end of cells list");
        r->ReadListEnd();
    }
    TTestTable* FTable = nullptr;
    TD FTD;
};

const char* kTableHex =
    "545046300A5452565461626C6553570012542E54657874526F77536570617261746F7206020D0A12542E54657874436F6C536570617261746F7206"
    "020D0A01430202020201020202010254440000000201020102544400000002010201025444000000000000";

}  // namespace

TEST(ComponentStream, MergedTableWritesTheKnown102Bytes) {
    TTestTable table;
    table.Reset(2, 2);
    table.Merge(0, 0, 2, 1);
    TTableSW sw;
    sw.FTable = &table;
    std::string bytes = ComponentstreamWritten([&](TWriter& w) { w.WriteDescendent(&sw, nullptr); });
    EXPECT_EQ(bytes.size(), 102u);
    EXPECT_EQ(Hex(bytes), kTableHex);
}

TEST(ComponentStream, MergedTableReadsBack) {
    TBytesStream s(Unhex(kTableHex));
    TTestTable table;
    table.SetTextRowSeparator(u"x");
    table.SetTextColSeparator(u"");
    TTableSW sw;
    sw.FTable = &table;
    TReader r(&s, 4096);
    r.ReadRootComponent(&sw);
    EXPECT_EQ(table.TextRowSeparator(), u"\r\n");
    EXPECT_EQ(table.TextColSeparator(), u"\r\n");
    ASSERT_EQ(table.Rows, 2);
    ASSERT_EQ(table.Cols, 2);
    EXPECT_EQ(table.Cell(0, 0)->ColSpan, 2);
    EXPECT_TRUE(table.Cell(0, 1)->Covered);
    EXPECT_FALSE(table.Cell(1, 1)->Covered);
    EXPECT_EQ(r.Position(), 102);
    // Loaded once per record read into the cell wrapper (three cells), once for the root.
    EXPECT_EQ(sw.FTD.LoadedCount, 3);
}

TEST(ComponentStream, NonDefaultValuesRoundTripThroughNestedPaths) {
    TTestTable table;
    table.Reset(1, 1);
    table.SetHeadingRowCount(3);
    table.SetOptions({rvtoNoCellSelect, rvtoEditing});
    table.SetBorderStyle(rvtbFlat);
    table.SetVOutermostRule(true);
    table.SetTextColSeparator(u"");
    table.FColor = 0xFF123456u;
    table.Cell(0, 0)->SetHint(u"h\u00E9");
    table.Cell(0, 0)->SetBestWidth(-5);
    TTableSW sw;
    sw.FTable = &table;
    std::string bytes = ComponentstreamWritten([&](TWriter& w) { w.WriteDescendent(&sw); });
    // The set lists its members in value order and ends with an empty name.
    EXPECT_NE(bytes.find("\x0BrvtoEditing\x10rvtoNoCellSelect\x00"s), std::string::npos);
    EXPECT_NE(bytes.find("\x0DT.BorderStyle\x07\x08rvtbFlat"), std::string::npos);
    EXPECT_NE(bytes.find("\x10T.VOutermostRule\x09"), std::string::npos);
    EXPECT_EQ(bytes.find("TextColSeparator"), std::string::npos);
    EXPECT_NE(bytes.find("\x07T.Color\x04"), std::string::npos);
    EXPECT_NE(bytes.find("\x06" "c.Hint\x14\x03\x00\x00\x00h\xC3\xA9"s), std::string::npos);

    TTestTable back;
    TTableSW sw2;
    sw2.FTable = &back;
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    r.ReadRootComponent(&sw2);
    EXPECT_EQ(back.HeadingRowCount(), 3);
    EXPECT_EQ(back.Options(), (TTestTableOptions{rvtoNoCellSelect, rvtoEditing}));
    EXPECT_EQ(back.BorderStyle(), rvtbFlat);
    EXPECT_TRUE(back.VOutermostRule());
    EXPECT_EQ(back.TextRowSeparator(), u"\r\n");
    EXPECT_EQ(back.FColor, 0xFF123456u);
    EXPECT_EQ(back.Cell(0, 0)->Hint(), u"h\u00E9");
    EXPECT_EQ(back.Cell(0, 0)->BestWidth(), -5);
}

// ------------------------------------------------------------ objects of differently laid out classes

namespace {

class TLayoutPlain : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TLayoutPlain"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{IntegerProperty<TLayoutPlain>(u"N", &TLayoutPlain::N, nullptr, 0)};
        return props;
    }
    Integer N() const { return 5; }
};

// A class whose TPersistent part does not start the object: another polymorphic base comes
// first, so the published-properties interface lies at another distance from it than above.
class TLayoutOtherBase {
public:
    virtual ~TLayoutOtherBase() = default;
    Integer Padding[5] = {};
};
class TLayoutShifted : public TLayoutOtherBase, public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TLayoutShifted"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{IntegerProperty<TLayoutShifted>(u"M", &TLayoutShifted::M, nullptr, 0)};
        return props;
    }
    Integer M() const { return 7; }
};

class TLayoutItem : public TCollectionItem {
public:
    String ClassName() const override { return u"TLayoutItem"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{IntegerProperty<TLayoutItem>(u"N", &TLayoutItem::N, nullptr, 0)};
        return props;
    }
    Integer N() const { return 3; }
};

// A persistent object without published properties.
class TLayoutBare : public TPersistent {
public:
    String ClassName() const override { return u"TLayoutBare"; }
};

class TLayoutHolder : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TLayoutHolder"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            ObjectProperty<TLayoutHolder>(u"Obj", [](const TLayoutHolder* h) { return h->Obj; }, nullptr)};
        return props;
    }
    TPersistent* Obj = nullptr;
};

}  // namespace

// The writer finds an object's published properties (and whether it is a collection) from its
// class, once per class: objects of classes laid out differently, written one after another and
// again, each write their own properties.
TEST(ComponentStream, ObjectsOfDifferentlyLaidOutClassesWriteTheirOwnProperties) {
    TLayoutPlain plain;
    TLayoutShifted shifted;
    TCollection collection(ClassOf<TLayoutItem>());
    collection.Add();
    TLayoutBare bare;
    struct TCase {
        TPersistent* Obj;
        std::string Expected;
    };
    const TCase cases[] = {
        {&plain, "\x05Obj.N\x02\x05"s},
        {&shifted, "\x05Obj.M\x02\x07"s},
        {&collection, "\x03Obj\x0E\x01\x01N\x02\x03\x00\x00"s},
        {&bare, ""s},
        {nullptr, "\x03Obj\x0D"s},
    };
    for (int round = 0; round < 2; ++round)
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", case " << (&c - cases));
            TLayoutHolder holder;
            holder.Obj = c.Obj;
            EXPECT_EQ(Hex(ComponentstreamWritten([&](TWriter& w) { w.WriteProperties(&holder); })), Hex(c.Expected));
        }
}
