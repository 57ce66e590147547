// Reading component streams in place: a stream in memory is read where its bytes lie, any other
// stream through its reads; both give the same objects and leave the stream at the same
// position. Property names are found through each list's index by name, in any case.
#include <gtest/gtest.h>

#include <cstring>

#include "rtl/Persistence.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

// A stream that is not in memory as far as the reader can tell.
class TInPlaceOpaqueStream : public TStream {
public:
    explicit TInPlaceOpaqueStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
    Integer Read(void* Buffer, Integer Count) override {
        const Int64 left = static_cast<Int64>(FBytes.size()) - FPos;
        const Integer n = static_cast<Integer>(std::max<Int64>(0, std::min<Int64>(left, Count)));
        if (n > 0) std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
        FPos += n;
        return n;
    }
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        FPos = (Origin == soCurrent ? FPos : Origin == soEnd ? static_cast<Int64>(FBytes.size()) : 0) + Offset;
        return FPos;
    }

private:
    std::string FBytes;
    Int64 FPos = 0;
};

enum TInPlaceShape { ipsNone, ipsRound, ipsSquare };
using TInPlaceFlags = TSet<int, 8>;

class TInPlacePoint : public TPersistent, public IPublishedProperties {
public:
    String ClassName() const override { return u"TInPlacePoint"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TInPlacePoint>(u"X", &TInPlacePoint::X, &TInPlacePoint::SetX, 0),
            IntegerProperty<TInPlacePoint>(u"Y", &TInPlacePoint::Y, &TInPlacePoint::SetY, 0),
        };
        return props;
    }
    Integer X() const { return FX; }
    void SetX(Integer v) { FX = v; }
    Integer Y() const { return FY; }
    void SetY(Integer v) { FY = v; }

private:
    Integer FX = 0, FY = 0;
};

class TInPlaceItem : public TCollectionItem {
public:
    String ClassName() const override { return u"TInPlaceItem"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(TCollectionItem::PublishedProperties(),
            {StringProperty<TInPlaceItem>(u"Caption", &TInPlaceItem::Caption, &TInPlaceItem::SetCaption),
             ObjectProperty<TInPlaceItem>(u"Pos", [](const TInPlaceItem* i) { return const_cast<TInPlacePoint*>(&i->FPos); },
                 nullptr)});
        return props;
    }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    TInPlacePoint& Pos() { return FPos; }

private:
    String FCaption;
    TInPlacePoint FPos;
};

class TInPlaceHolder : public TComponent {
public:
    String ClassName() const override { return u"TInPlaceHolder"; }
    const TPropList& PublishedProperties() const override {
        using H = TInPlaceHolder;
        static const TPropList props = InheritProperties(TComponent::PublishedProperties(),
            {EnumProperty<H, TInPlaceShape>(u"Shape", &H::Shape, &H::SetShape, {u"ipsNone", u"ipsRound", u"ipsSquare"},
                 ipsNone),
             SetProperty<H, TInPlaceFlags>(u"Flags", &H::Flags, &H::SetFlags, {u"fA", u"fB", u"fC"}, TInPlaceFlags()),
             StringProperty<H>(u"Title", &H::Title, &H::SetTitle),
             ObjectProperty<H>(u"Origin", [](const H* h) { return const_cast<TInPlacePoint*>(&h->FOrigin); }, nullptr),
             ObjectProperty<H>(u"Items", [](const H* h) { return const_cast<TCollection*>(&h->FItems); }, nullptr)});
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineBinaryProperty(u"Blob",
            [this](TStream* s) {
                BlobStreamSize = s->Size();
                Blob.assign(size_t(s->Size()), '\0');
                s->ReadBuffer(Blob.data(), s->Size());
            },
            [this](TStream* s) { s->WriteBytes(Blob); }, !Blob.empty());
        Filer->DefineProperty(u"Count", [this](TReader* r) { Count = r->ReadInteger(); },
            [this](TWriter* w) { w->WriteInteger(Count); }, Count != 0);
    }
    TInPlaceShape Shape() const { return FShape; }
    void SetShape(TInPlaceShape v) { FShape = v; }
    TInPlaceFlags Flags() const { return FFlags; }
    void SetFlags(TInPlaceFlags v) { FFlags = v; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& v) { FTitle = v; }
    TInPlacePoint& Origin() { return FOrigin; }
    TCollection& Items() { return FItems; }
    std::string Blob;
    Int64 BlobStreamSize = -1;
    Integer Count = 0;

private:
    TInPlaceShape FShape = ipsNone;
    TInPlaceFlags FFlags;
    String FTitle;
    TInPlacePoint FOrigin;
    TCollection FItems{ClassOf<TInPlaceItem>()};
};

std::string InPlaceSaved(TInPlaceHolder& h) {
    TBytesStream s;
    TWriter w(&s, 4096);
    w.WriteDescendent(&h);
    return s.Bytes();
}

// What a holder read back holds, as one text.
std::string InPlaceDump(TInPlaceHolder& h) {
    std::string r = std::to_string(h.Shape()) + " " + std::to_string(h.Flags().ToMask()) + " " + ToUTF8(h.Title()) +
                     " " + std::to_string(h.Origin().X()) + "," + std::to_string(h.Origin().Y()) + " [" + h.Blob +
                     "] " + std::to_string(h.BlobStreamSize) + " " + std::to_string(h.Count);
    for (Integer i = 0; i < h.Items().Count(); ++i) {
        auto* item = static_cast<TInPlaceItem*>(h.Items().Items(i));
        r += " {" + ToUTF8(item->Caption()) + " " + std::to_string(item->Pos().X()) + "," +
             std::to_string(item->Pos().Y()) + "}";
    }
    return r;
}

// Bytes in a memory stream, which the reader reads in place, or in a stream that is not one.
std::unique_ptr<TStream> InPlaceStream(bool InMemory, const std::string& Bytes) {
    if (InMemory) return std::make_unique<TBytesStream>(Bytes);
    return std::make_unique<TInPlaceOpaqueStream>(Bytes);
}

}  // namespace

TEST(StreamInPlace, MemoryAndOtherStreamsReadAlikeAndEndAtTheSamePosition) {
    TInPlaceHolder h;
    h.SetShape(ipsSquare);
    h.SetFlags(TInPlaceFlags{0, 2});
    h.SetTitle(u"t\u00e9l\u00e9");
    h.Origin().SetX(-3);
    h.Origin().SetY(300000);
    h.Blob = "\x00\x01\x02\xFF"s;
    h.Count = 7;
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<TInPlaceItem*>(h.Items().Add());
        item->SetCaption(u"item " + String(1, char16_t(u'a' + i)));
        item->Pos().SetY(i * 1000);
    }
    const std::string record = InPlaceSaved(h);
    const std::string expected = "2 5 t\xC3\xA9l\xC3\xA9 -3,300000 [\x00\x01\x02\xFF] 4 7 {item a 0,0} {item b 0,1000} {item c 0,2000}"s;
    // A prefix before the record and bytes after it: the reader starts at the stream's position
    // and leaves the stream right after the record.
    const std::string bytes = "pre" + record + "tail";
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "other stream");
        std::unique_ptr<TStream> s = InPlaceStream(inMemory, bytes);
        s->SetPosition(3);
        TInPlaceHolder back;
        {
            TReader r(s.get(), 4096);
            r.ReadRootComponent(&back);
            EXPECT_EQ(r.Position(), 3 + static_cast<Int64>(record.size()));
            EXPECT_EQ(s->Position(), 3 + static_cast<Int64>(record.size()));
            EXPECT_EQ(r.Remaining(), 4);
        }
        EXPECT_EQ(s->Position(), 3 + static_cast<Int64>(record.size()));
        EXPECT_EQ(InPlaceDump(back), expected);
        // A reader that stops between values hands its position to the stream when it goes.
        s->SetPosition(3);
        {
            TReader r(s.get(), 4096);
            r.ReadSignature();
            EXPECT_EQ(r.ReadStr(), u"TInPlaceHolder");
        }
        EXPECT_EQ(s->Position(), 3 + 4 + 1 + 14);
    }
}

TEST(StreamInPlace, NamesAreFoundInAnyCaseAndDamageStillFails) {
    // Property names of any case, dotted paths included; an unknown name goes to the hook.
    const std::string record = "TPF0\x0ETInPlaceHolder\x00"
                               "\x05shape\x07\x08ipsround"
                               "\x08ORIGIN.x\x02\x05"
                               "\x05title\x06\x02ok"
                               "\x05" "count\x02\x09"
                               "\x04" "BLOB\x0A\x02\x00\x00\x00zz"
                               "\x05Zebra\x02\x01"
                               "\x00\x00"s;
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "other stream");
        std::unique_ptr<TStream> s = InPlaceStream(inMemory, record);
        TReader r(s.get(), 4096);
        std::vector<String> unknown;
        r.OnError = [&](TReader* R, const String& Message, bool& Handled) {
            EXPECT_EQ(R->ErrorKind(), TReader::pekUnknownProperty);
            unknown.push_back(Message);
            Handled = true;
        };
        TInPlaceHolder back;
        r.ReadRootComponent(&back);
        EXPECT_EQ(InPlaceDump(back), "1 0 ok 5,0 [zz] 2 9");
        EXPECT_EQ(unknown, std::vector<String>{u"Property Zebra does not exist"});
    }
    // Cut short anywhere, both kinds of stream fail the read.
    for (std::size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        TBytesStream m(record.substr(0, n));
        TInPlaceOpaqueStream o(record.substr(0, n));
        for (TStream* s : {static_cast<TStream*>(&m), static_cast<TStream*>(&o)}) {
            TReader r(s, 4096);
            r.OnError = [](TReader*, const String&, bool& Handled) { Handled = true; };
            TInPlaceHolder back;
            EXPECT_THROW(r.ReadRootComponent(&back), EReadError);
        }
    }
}

TEST(StreamInPlace, PropertyListsFindNamesThroughTheirIndex) {
    const TPropList& props = TInPlaceHolder().PublishedProperties();
    struct Case {
        std::string_view name;
        const char16_t* found;  // null: none
    } cases[] = {
        {"Shape", u"Shape"}, {"SHAPE", u"Shape"}, {"items", u"Items"}, {"tItLe", u"Title"},
        {"Shap", nullptr},   {"Shapes", nullptr}, {"", nullptr},        {"Sh\xC3\xA4pe", nullptr},
        {"Blob", nullptr},   // a defined property is not published
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const TPropInfo* p = props.Find(c.name);
        if (!c.found) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Name, c.found);
    }
    // Names beyond ASCII are compared as their decoded text; the first of equal names wins.
    TPropList odd{StringProperty<TInPlaceItem>(u"Gr\u00f6\u00dfe", &TInPlaceItem::Caption, nullptr),
        StringProperty<TInPlaceItem>(u"Size", &TInPlaceItem::Caption, nullptr),
        StringProperty<TInPlaceItem>(u"SIZE", &TInPlaceItem::Caption, nullptr)};
    ASSERT_TRUE(odd.Find("Gr\xC3\xB6\xC3\x9F" "e"));
    EXPECT_EQ(odd.Find("Gr\xC3\xB6\xC3\x9F" "e")->Name, u"Gr\u00f6\u00dfe");
    EXPECT_EQ(odd.Find("size"), &odd[1]);
    TPropList plain{StringProperty<TInPlaceItem>(u"Size", &TInPlaceItem::Caption, nullptr),
        StringProperty<TInPlaceItem>(u"SIZE", &TInPlaceItem::Caption, nullptr)};
    EXPECT_EQ(plain.Find("size"), &plain[0]);
    // The bytes of a later equal name find the first one too.
    EXPECT_EQ(plain.Find("SIZE"), &plain[0]);
    // A list that grows after its first look-up still finds every name; a copy has its own index.
    plain.push_back(StringProperty<TInPlaceItem>(u"Later", &TInPlaceItem::Caption, nullptr));
    ASSERT_TRUE(plain.Find("later"));
    EXPECT_EQ(plain.Find("later")->Name, u"Later");
    TPropList copy = plain;
    EXPECT_EQ(copy.Find("LATER"), &copy[2]);
    EXPECT_EQ(copy.Find("size"), &copy[0]);
}

TEST(StreamInPlace, TypedObjectGettersReachThePublishedSideWithoutACheck) {
    const TPropList& props = TInPlaceHolder().PublishedProperties();
    const TPropInfo* origin = props.Find("Origin");
    const TPropInfo* items = props.Find("Items");
    ASSERT_TRUE(origin && items);
    // A point is no collection and has a published side; a collection never takes the shortcut.
    ASSERT_TRUE(origin->GetPublished);
    EXPECT_FALSE(items->GetPublished);
    TInPlaceHolder h;
    auto [obj, pub] = origin->GetPublished(&h);
    EXPECT_EQ(obj, &h.Origin());
    EXPECT_EQ(pub, static_cast<IPublishedProperties*>(&h.Origin()));
    // A getter typed as the base class gives no shortcut either.
    TPropInfo untyped =
        ObjectProperty<TInPlaceHolder>(u"Any", [](const TInPlaceHolder*) -> TPersistent* { return nullptr; }, nullptr);
    EXPECT_FALSE(untyped.GetPublished);
}

TEST(StreamInPlace, ViewStreamsReadTheirBytesAndRefuseWrites) {
    const char bytes[] = "abcdef";
    TMemoryViewStream v(bytes + 1, 4);
    EXPECT_EQ(v.Size(), 4);
    char got[4] = {};
    v.ReadBuffer(got, 4);
    EXPECT_EQ(std::string(got, 4), "bcde");
    EXPECT_THROW(v.ReadBuffer(got, 1), EReadError);
    v.SetPosition(0);
    EXPECT_THROW(v.WriteBuffer("x", 1), EWriteError);
    EXPECT_EQ(std::string(bytes), "abcdef");
}
