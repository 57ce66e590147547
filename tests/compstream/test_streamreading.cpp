// Reading component streams: unknown properties and the error hook, wrong value types, setters
// that raise, collections, registries, and damaged streams that must fail cleanly.
#include <gtest/gtest.h>

#include "rtl/ColorNames.h"
#include "rtl/Persistence.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

class TPoint2 : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TPoint2"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TPoint2>(u"X", &TPoint2::X, &TPoint2::SetX, 0),
            IntegerProperty<TPoint2>(u"Y", &TPoint2::Y, &TPoint2::SetY, 0),
        };
        return props;
    }
    Integer X() const { return FX; }
    void SetX(Integer v) { FX = v; }
    Integer Y() const { return FY; }
    void SetY(Integer v) {
        if (v < 0) throw EArgumentOutOfRangeException(u"negative Y");
        FY = v;
    }

private:
    Integer FX = 0, FY = 0;
};

class TItem : public TCollectionItem {
public:
    String ClassName() const override { return u"TItem"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TCollectionItem::PublishedProperties(),
            {StringProperty<TItem>(u"Caption", &TItem::Caption, &TItem::SetCaption),
             IntegerProperty<TItem>(u"Charset", &TItem::Charset, &TItem::SetCharset, 1, u"TTestCharset"),
             FloatProperty<TItem>(u"Size", &TItem::Size, &TItem::SetSize, fkExtended, 10),
             ObjectProperty<TItem>(u"Pos", [](const TItem* i) -> TPersistent* { return const_cast<TPoint2*>(&i->FPos); }, nullptr)});
        return props;
    }
    void Assign(const TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TItem*>(Source)) {
            FCaption = s->FCaption;
            FCharset = s->FCharset;
            FSize = s->FSize;
            FPos.SetX(s->FPos.X());
            FPos.SetY(s->FPos.Y());
            return;
        }
        TCollectionItem::Assign(Source);
    }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte v) { FCharset = v; }
    double Size() const { return FSize; }
    void SetSize(double v) { FSize = v; }
    TPoint2& Pos() { return FPos; }

private:
    String FCaption;
    Byte FCharset = 1;
    double FSize = 10;
    TPoint2 FPos;
};

class TCounted : public TCollection {
public:
    TCounted() : TCollection(ClassOf<TItem>()) {}
    int Updates = 0;

protected:
    void Update(TCollectionItem*) override { ++Updates; }
};

class THolder : public TComponent {
public:
    String ClassName() const override { return u"THolder"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TComponent::PublishedProperties(),
            {ObjectProperty<THolder>(u"Items", [](const THolder* h) -> TPersistent* { return const_cast<TCounted*>(&h->Items); }, nullptr),
             ObjectProperty<THolder>(u"Missing", [](const THolder*) -> TPersistent* { return nullptr; },
                                     [](THolder* h, TPersistent* v) { h->MissingSet = v == nullptr; })});
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineBinaryProperty(
            u"Blob", [this](TStream* s) { Blob.assign(size_t(s->Size()), '\0'); s->ReadBuffer(Blob.data(), s->Size()); },
            [this](TStream* s) { s->WriteBytes(Blob); }, !Blob.empty());
    }
    TCounted Items;
    std::string Blob;
    bool MissingSet = false;
};

const TIdentMapEntry kCharsets[] = {{0, u"ANSI_CHARSET"}, {1, u"DEFAULT_CHARSET"}, {204, u"RUSSIAN_CHARSET"}};
bool TestIdentToCharset(const String& s, Integer& v) { return IdentToInt(s, v, kCharsets, std::size(kCharsets)); }
bool TestCharsetToIdent(Integer v, String& s) { return IntToIdent(v, s, kCharsets, std::size(kCharsets)); }

struct CharsetsRegistered {
    CharsetsRegistered() { RegisterIntegerConsts(u"TTestCharset", TestIdentToCharset, TestCharsetToIdent); }
    ~CharsetsRegistered() { UnregisterIntegerConsts(u"TTestCharset", TestIdentToCharset, TestCharsetToIdent); }
};

std::string Root(THolder& h) {
    TBytesStream s;
    TWriter w(&s, 4096);
    w.WriteDescendent(&h);
    return s.Bytes();
}

// A root record of THolder with the given raw property bytes.
std::string RootWith(const std::string& props) { return "TPF0\x07THolder\x00"s + props + "\x00\x00"s; }

}  // namespace

TEST(StreamReading, CollectionRoundTripWithIdentsNestedObjectsAndBinary) {
    CharsetsRegistered reg;
    THolder h;
    auto* a = static_cast<TItem*>(h.Items.Add());
    a->SetCaption(u"first");
    a->SetCharset(204);
    a->Pos().SetY(7);
    auto* b = static_cast<TItem*>(h.Items.Add());
    b->SetCharset(77);  // no name: an integer
    b->SetSize(12.5);
    h.Blob = "\x00\x01\x02"s;
    std::string bytes = Root(h);
    EXPECT_NE(bytes.find("\x05Items\x0E\x01\x07" "Caption\x06\x05" "first\x07" "Charset\x07\x0FRUSSIAN_CHARSET\x05Pos.Y\x02\x07\x00"s),
              std::string::npos);
    EXPECT_NE(bytes.find("\x07" "Charset\x02\x4D\x04Size\x05"s), std::string::npos);
    EXPECT_NE(bytes.find("\x07Missing\x0D"s), std::string::npos);
    EXPECT_NE(bytes.find("\x04" "Blob\x0A\x03\x00\x00\x00\x00\x01\x02"s), std::string::npos);

    THolder back;
    back.Items.Add();  // replaced by the stream's items
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    r.ReadRootComponent(&back);
    ASSERT_EQ(back.Items.Count(), 2);
    auto* a2 = static_cast<TItem*>(back.Items.Items(0));
    auto* b2 = static_cast<TItem*>(back.Items.Items(1));
    EXPECT_EQ(a2->Caption(), u"first");
    EXPECT_EQ(a2->Charset(), 204);
    EXPECT_EQ(a2->Pos().Y(), 7);
    EXPECT_EQ(b2->Charset(), 77);
    EXPECT_EQ(b2->Size(), 12.5);
    EXPECT_EQ(back.Blob, "\x00\x01\x02"s);
    EXPECT_TRUE(back.MissingSet);
}

TEST(StreamReading, UnknownPropertiesGoToTheHookAndAreSkipped) {
    // "Zed" is unknown; "Nope.X" walks through an unknown object; then a known blob follows.
    std::string bytes = RootWith("\x03Zed\x01\x02\x05\x06\x02hi\x00\x06Nope.X\x02\x01\x04" "Blob\x0A\x01\x00\x00\x00Q"s);
    THolder h;
    std::vector<String> reported;
    {
        TBytesStream s(bytes);
        TReader r(&s, 4096);
        r.OnError = [&](TReader*, const String& m, bool& handled) {
            reported.push_back(m);
            handled = true;
        };
        r.ReadRootComponent(&h);
    }
    EXPECT_EQ(reported, (std::vector<String>{u"Property Zed does not exist", u"Property Nope does not exist"}));
    EXPECT_EQ(h.Blob, "Q");

    TBytesStream s(bytes);
    TReader r(&s, 4096);
    try {
        r.ReadRootComponent(&h);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Property Zed does not exist");
    }
}

TEST(StreamReading, WrongValueTypesAndRaisingSettersAreReported) {
    // Item 1: Caption as an integer (wrong type), Pos.Y = -1 (setter raises), then Pos.X = 3.
    std::string item = "\x01\x07" "Caption\x02\x05\x05Pos.Y\x02\xFF\x05Pos.X\x02\x03\x00"s;
    std::string bytes = RootWith("\x05Items\x0E"s + item + "\x00"s);
    THolder h;
    std::vector<String> reported;
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    r.OnError = [&](TReader*, const String& m, bool& handled) {
        reported.push_back(m);
        handled = true;
    };
    r.ReadRootComponent(&h);
    EXPECT_EQ(reported, (std::vector<String>{u"Invalid property value", u"negative Y"}));
    ASSERT_EQ(h.Items.Count(), 1);
    EXPECT_EQ(static_cast<TItem*>(h.Items.Items(0))->Pos().X(), 3);

    // Without a hook, the setter's own exception escapes unchanged.
    TBytesStream s2(bytes.replace(bytes.find("Caption\x02\x05"s) + 7, 2, "\x06\x01z"s));
    TReader r2(&s2, 4096);
    THolder h2;
    EXPECT_THROW(r2.ReadRootComponent(&h2), EArgumentOutOfRangeException);
}

TEST(StreamReading, UnknownIdentifierOfARegisteredTypeIsInvalid) {
    CharsetsRegistered reg;
    std::string bytes = RootWith("\x05Items\x0E\x01\x07" "Charset\x07\x03XYZ\x00\x00"s);
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    THolder h;
    try {
        r.ReadRootComponent(&h);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Invalid property value");
    }
}

TEST(StreamReading, DamagedStreamsFailWithReadErrors) {
    THolder h;
    static_cast<TItem*>(h.Items.Add())->SetCaption(u"abc");
    h.Blob = "xyz";
    std::string good = Root(h);
    // Every proper prefix fails cleanly.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        TBytesStream s(good.substr(0, n));
        TReader r(&s, 4096);
        THolder back;
        EXPECT_THROW(r.ReadRootComponent(&back), EReadError);
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"signature", "TPF1\x07THolder\x00\x00\x00"s},
        {"huge long string", RootWith("\x03Zed\x0C\xF0\xFF\xFF\x7F"s)},
        {"negative length", RootWith("\x03Zed\x14\xFF\xFF\xFF\xFF"s)},
        {"huge wide string", RootWith("\x03Zed\x12\xFF\xFF\xFF\x3F"s)},
        {"huge binary", RootWith("\x04" "Blob\x0A\xFF\xFF\xFF\x7F"s)},
        {"unknown tag", RootWith("\x03Zed\x16"s)},
        {"child component", "TPF0\x07THolder\x00\x00\x07THolder\x00\x00\x00\x00"s},
        {"deep lists", RootWith("\x03Zed"s + std::string(100000, '\x01'))},
        {"deep collections", RootWith("\x03Zed"s + [] {
             std::string d;
             for (int i = 0; i < 5000; ++i) d += "\x0E\x01\x01P"s;
             return d;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBytesStream s(c.bytes);
        TReader r(&s, 4096);
        r.OnError = [](TReader*, const String&, bool& handled) { handled = true; };
        THolder back;
        EXPECT_THROW(r.ReadRootComponent(&back), EReadError);
    }
}

TEST(StreamReading, ClassRegistry) {
    EXPECT_EQ(GetClass(u"TItem"), nullptr);
    try {
        FindClass(u"TItem");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), u"Class TItem not found");
    }
    RegisterClass<TItem>();
    RegisterClass<TItem>();  // again: no effect
    EXPECT_EQ(GetClass(u"titem"), ClassOf<TItem>());
    std::unique_ptr<TPersistent> obj = FindClass(u"TItem")->Create();
    EXPECT_EQ(obj->ClassName(), u"TItem");
    UnRegisterClass(ClassOf<TItem>());
    EXPECT_EQ(GetClass(u"TItem"), nullptr);
}

TEST(StreamReading, IntegerConstsRegistryFindsTheLatest) {
    EXPECT_EQ(FindIntToIdent(u"TTestCharset"), nullptr);
    {
        CharsetsRegistered reg;
        String s;
        ASSERT_NE(FindIntToIdent(u"TTestCharset"), nullptr);
        EXPECT_TRUE(FindIntToIdent(u"TTestCharset")(204, s));
        EXPECT_EQ(s, u"RUSSIAN_CHARSET");
        Integer v = 0;
        EXPECT_TRUE(FindIdentToInt(u"TTestCharset")(u"russian_charset", v));
        EXPECT_EQ(v, 204);
    }
    EXPECT_EQ(FindIdentToInt(u"TTestCharset"), nullptr);
    EXPECT_EQ(FindIntToIdent(u"TColor"), &ColorToIdent);
    EXPECT_EQ(FindIdentToInt(u"TAlphaColor"), &IdentToAlphaColor);
}

TEST(Collections, AddInsertDeleteIndexAndOwnership) {
    TCounted c;
    TCollectionItem* a = c.Add();
    TCollectionItem* b = c.Add();
    TCollectionItem* x = c.Insert(1);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(x->Index(), 1);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(a->Collection(), &c);
    EXPECT_EQ(a->GetOwner(), &c);
    EXPECT_EQ(c.FindItemID(b->ID()), b);
    b->SetIndex(0);
    EXPECT_EQ(c.Items(0), b);
    EXPECT_THROW(b->SetIndex(3), EListError);
    EXPECT_THROW(c.Items(3), EListError);
    // An item taken out of its collection belongs to the caller.
    x->SetCollection(nullptr);
    std::unique_ptr<TCollectionItem> owned(x);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(x->Index(), -1);
    // Freeing an item takes it out of its collection.
    delete a;
    EXPECT_EQ(c.Count(), 1);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 0);
    owned->SetCollection(&c);
    owned.release();
    EXPECT_EQ(c.Count(), 1);
}

TEST(Collections, UpdatesAreHeldBackAndAssignCopies) {
    TCounted c;
    c.BeginUpdate();
    c.Add();
    c.Add();
    EXPECT_EQ(c.Updates, 0);
    c.EndUpdate();
    EXPECT_EQ(c.Updates, 1);
    static_cast<TItem*>(c.Items(1))->SetCaption(u"b");
    TCounted d;
    d.Add();
    d.Assign(&c);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(static_cast<TItem*>(d.Items(1))->Caption(), u"b");
    EXPECT_NE(d.Items(1), c.Items(1));
    TCollection wrongClass(ClassOf<TPoint2>());
    EXPECT_THROW(wrongClass.Add(), EInvalidOperation);
}

namespace {

// A second item class whose item part does not start the object.
class TPadding {
public:
    virtual ~TPadding() = default;
    int64_t Pad[3] = {1, 2, 3};
};
class TOtherItem : public TPadding, public TCollectionItem {
public:
    String ClassName() const override { return u"TOtherItem"; }
    Integer Value = 7;
};

}  // namespace

TEST(Collections, ItemsOfSeveralClassesInTurnAreEachOfTheirClass) {
    TCounted items;
    TCollection others(ClassOf<TOtherItem>());
    TCollection wrongClass(ClassOf<TPoint2>());
    // Adds alternate between the classes; one that is no item fails between them every time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TCollectionItem* a = items.Add();
        EXPECT_THROW(wrongClass.Add(), EInvalidOperation);
        TCollectionItem* b = others.Add();
        EXPECT_THROW(wrongClass.Add(), EInvalidOperation);
        auto* item = dynamic_cast<TItem*>(a);
        auto* other = dynamic_cast<TOtherItem*>(b);
        ASSERT_TRUE(item);
        ASSERT_TRUE(other);
        EXPECT_EQ(item->Charset(), 1);
        EXPECT_EQ(other->Value, 7);
        EXPECT_EQ(other->Pad[2], 3);
        EXPECT_EQ(b->Collection(), &others);
        EXPECT_EQ(others.Items(round), b);
    }
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(others.Count(), 3);
    EXPECT_EQ(wrongClass.Count(), 0);
}

TEST(StreamReading, CollectionValuesWithIndexPrefixesAndEmptyValues) {
    THolder h;
    h.Items.Add();
    // An empty collection value leaves the items as they are.
    {
        TBytesStream s(RootWith("\x05Items\x0E\x00"s));
        TReader r(&s, 4096);
        r.ReadRootComponent(&h);
        EXPECT_EQ(h.Items.Count(), 1);
    }
    // Items may carry an index before their list, as inherited forms write it.
    TBytesStream s(RootWith("\x05Items\x0E\x02\x00\x01\x07" "Caption\x06\x01" "a\x00\x03\x01\x00\x01\x00\x00"s));
    TReader r(&s, 4096);
    r.ReadRootComponent(&h);
    ASSERT_EQ(h.Items.Count(), 2);
    EXPECT_EQ(static_cast<TItem*>(h.Items.Items(0))->Caption(), u"a");
}

TEST(StreamReading, DuplicateClassNamesAreRefused) {
    static const TPersistentClassInfo other{u"TItem", [] { return std::unique_ptr<TPersistent>(new TPoint2()); }};
    RegisterClass<TItem>();
    EXPECT_THROW(RegisterClass(&other), EFilerError);
    UnRegisterClass(ClassOf<TItem>());
}

TEST(StreamReading, FilerFlagPrefixesAreAccepted) {
    // 0xF0 | child-position flag, then the position as an integer, then the usual record.
    TBytesStream s("TPF0\xF2\x02\x03\x07THolder\x04Name\x04" "Blob\x0A\x01\x00\x00\x00Z\x00\x00"s);
    TReader r(&s, 4096);
    THolder h;
    r.ReadRootComponent(&h);
    EXPECT_EQ(h.Name(), u"Name");
    EXPECT_EQ(h.Blob, "Z");
}
