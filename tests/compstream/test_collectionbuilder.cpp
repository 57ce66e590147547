// The collection builder: items of different registered classes streamed with their class
// names through TRVWriter and read back into typed items.
#include <gtest/gtest.h>

#include "foundation/fmxRVClasses.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

int gSetterCalls = 0;

class TNoteObject : public TCollectionItem {
public:
    String ClassName() const override { return u"TNoteObject"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TCollectionItem::PublishedProperties(),
            {StringProperty<TNoteObject>(u"Text", &TNoteObject::Text, &TNoteObject::SetText)});
        return props;
    }
    void Assign(const TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TNoteObject*>(Source)) {
            FText = s->FText;
            return;
        }
        TCollectionItem::Assign(Source);
    }
    const String& Text() const { return FText; }
    void SetText(const String& v) {
        ++gSetterCalls;
        FText = v;
    }

private:
    String FText;
};

class TCountObject : public TCollectionItem {
public:
    String ClassName() const override { return u"TCountObject"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TCollectionItem::PublishedProperties(),
            {IntegerProperty<TCountObject>(u"Num", &TCountObject::Num, &TCountObject::SetNum, 0)});
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty(
            u"Extra", [this](TReader* r) { FExtra = r->ReadInteger(); }, [this](TWriter* w) { w->WriteInteger(FExtra); },
            FExtra != 0);
    }
    Integer Num() const { return FNum; }
    void SetNum(Integer v) {
        ++gSetterCalls;
        FNum = v;
    }
    Integer FExtra = 0;

private:
    Integer FNum = 0;
};

struct Registered {
    Registered() {
        RegisterClass<TNoteObject>();
        RegisterClass<TCountObject>();
    }
    ~Registered() {
        UnRegisterClass(ClassOf<TNoteObject>());
        UnRegisterClass(ClassOf<TCountObject>());
    }
};

std::string WriteObjects(TCollection& objects) {
    TBytesStream s;
    TRVWriter w(&s, 4096);
    TRVCollectionBuilder builder(nullptr, &objects);
    w.WriteCollection(&builder);
    return s.Bytes();
}

void ReadObjects(const std::string& bytes, TCollection& objects) {
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    TRVCollectionBuilder builder(nullptr, &objects);
    ASSERT_EQ(r.ReadValue(), vaCollection);
    r.ReadCollection(&builder);
    builder.BuildCollection();
}

}  // namespace

TEST(CollectionBuilder, WritesClassNamesBeforePropertiesAndReadsTypedItems) {
    Registered reg;
    TCollection objects(ClassOf<TNoteObject>());
    static_cast<TNoteObject*>(objects.Add())->SetText(u"hello");
    auto* count = new TCountObject;
    count->SetNum(300);
    count->FExtra = 9;
    count->SetCollection(&objects);
    objects.Add();  // an item with every property at its default
    std::string bytes = WriteObjects(objects);
    EXPECT_EQ(bytes,
              "\x0E"
              "\x01\x0DItemClassName\x06\x0BTNoteObject\x09Item.Text\x06\x05hello\x00"
              "\x01\x0DItemClassName\x06\x0CTCountObject\x08Item.Num\x03\x2C\x01\x0AItem.Extra\x02\x09\x00"
              "\x01\x0DItemClassName\x06\x0BTNoteObject\x00"
              "\x00"s);
    // Writing through the builder leaves the wrapped collection as it was.
    ASSERT_EQ(objects.Count(), 3);
    EXPECT_EQ(objects.Items(1), count);

    TCollection back(ClassOf<TNoteObject>());
    back.Add();
    ReadObjects(bytes, back);
    ASSERT_EQ(back.Count(), 3);
    ASSERT_EQ(back.Items(0)->ClassName(), u"TNoteObject");
    EXPECT_EQ(static_cast<TNoteObject*>(back.Items(0))->Text(), u"hello");
    ASSERT_EQ(back.Items(1)->ClassName(), u"TCountObject");
    EXPECT_EQ(static_cast<TCountObject*>(back.Items(1))->Num(), 300);
    EXPECT_EQ(static_cast<TCountObject*>(back.Items(1))->FExtra, 9);
    EXPECT_EQ(back.Items(1)->Collection(), &back);
    EXPECT_EQ(back.Items(2)->Index(), 2);
}

TEST(CollectionBuilder, UnknownItemClassRaisesBeforeAnyPropertyIsRead) {
    Registered reg;
    // The second entry names an unregistered class; its Item.Text must never reach a setter.
    std::string bytes =
        "\x0E"
        "\x01\x0DItemClassName\x06\x0BTNoteObject\x09Item.Text\x06\x01" "a\x00"
        "\x01\x0DItemClassName\x06\x05TNope\x09Item.Text\x06\x01" "b\x00"
        "\x00"s;
    TCollection objects(ClassOf<TNoteObject>());
    gSetterCalls = 0;
    try {
        ReadObjects(bytes, objects);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(e.Message(), u"Unknown collection item class in DocObjects: TNope");
    }
    EXPECT_EQ(gSetterCalls, 1);  // only the first entry's Text
    // A class that exists but is not registered is refused the same way.
    TRVCollectionBuilderItem entry;
    EXPECT_THROW(entry.SetItemClassName(u"TRVCollectionBuilderItem"), ERodoVudaError);
    EXPECT_EQ(entry.Item(), nullptr);
}

TEST(CollectionBuilder, BuildWithoutReadingKeepsTheSameItems) {
    Registered reg;
    TCollection objects(ClassOf<TNoteObject>());
    TCollectionItem* a = objects.Add();
    TCollectionItem* b = objects.Add();
    {
        TRVCollectionBuilder builder(nullptr, &objects);
        static_cast<TRVCollectionBuilderItem*>(builder.Items(0))->SetItemClassName(u"TCountObject");
        builder.BuildCollection();
    }
    // The first entry now holds a new item; the second still holds b, moved, not copied; a was freed.
    ASSERT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.Items(0)->ClassName(), u"TCountObject");
    EXPECT_EQ(objects.Items(1), b);
    (void)a;
}
