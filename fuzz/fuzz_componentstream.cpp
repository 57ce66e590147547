// Fuzz target: the component-stream reader on arbitrary bytes. A small model with every kind
// of property (integers with names, enumerations, sets, floats, strings, nested objects,
// collections, binary and hand-written properties, nested component records) is read from the
// input three times: as a "TPF0" root, as a bare collection value, and as a collection of
// class-named items through TRVCollectionBuilder (only the registered item class may be created). Any exception derived from
// rtl::Exception is a clean failure; crashes, hangs and sanitizer reports are faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/fmxRVClasses.h"
#include "rtl/Persistence.h"

using namespace rtl;

namespace {

enum TFuzzKind { fzA, fzB, fzC };
using TFuzzFlags = TSet<TFuzzKind, 3>;

class TFuzzPoint : public TPersistent, public IPublishedProperties {
public:
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TFuzzPoint>(u"X", [](const TFuzzPoint* p) { return p->X; }, [](TFuzzPoint* p, Integer v) { p->X = v; }, 0),
            Int64Property<TFuzzPoint>(u"Y", [](const TFuzzPoint* p) { return p->Y; }, [](TFuzzPoint* p, Int64 v) { p->Y = v; }, 0),
        };
        return props;
    }
    Integer X = 0;
    Int64 Y = 0;
};

class TFuzzItem : public TCollectionItem {
public:
    String ClassName() const override { return u"TFuzzItem"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TCollectionItem::PublishedProperties(),
            {StringProperty<TFuzzItem>(u"Caption", [](const TFuzzItem* i) { return i->Caption; },
                                       [](TFuzzItem* i, const String& v) { i->Caption = v; }),
             EnumProperty<TFuzzItem, TFuzzKind>(u"Kind", [](const TFuzzItem* i) { return i->Kind; },
                                                [](TFuzzItem* i, TFuzzKind v) { i->Kind = v; }, {u"fzA", u"fzB", u"fzC"}, fzA),
             SetProperty<TFuzzItem, TFuzzFlags>(u"Flags", [](const TFuzzItem* i) { return i->Flags; },
                                                [](TFuzzItem* i, TFuzzFlags v) { i->Flags = v; }, {u"fzA", u"fzB", u"fzC"},
                                                TFuzzFlags{}),
             FloatProperty<TFuzzItem>(u"Size", [](const TFuzzItem* i) { return i->Size; }, [](TFuzzItem* i, float v) { i->Size = v; },
                                      fkSingle, 0),
             IntegerProperty<TFuzzItem>(u"Color", [](const TFuzzItem* i) { return i->Color; },
                                        [](TFuzzItem* i, Integer v) { i->Color = v; }, 0, u"TColor"),
             IntegerProperty<TFuzzItem>(u"Fill", [](const TFuzzItem* i) { return i->Fill; },
                                        [](TFuzzItem* i, Integer v) { i->Fill = v; }, 0, u"TAlphaColor"),
             BooleanProperty<TFuzzItem>(u"On", [](const TFuzzItem* i) { return i->On; }, [](TFuzzItem* i, bool v) { i->On = v; }, false),
             ObjectProperty<TFuzzItem>(u"Pos", [](const TFuzzItem* i) -> TPersistent* { return const_cast<TFuzzPoint*>(&i->Pos); },
                                       nullptr)});
        return props;
    }
    String Caption;
    TFuzzKind Kind = fzA;
    TFuzzFlags Flags;
    float Size = 0;
    Integer Color = 0, Fill = 0;
    bool On = false;
    TFuzzPoint Pos;
};

class TFuzzRoot : public TComponent {
public:
    String ClassName() const override { return u"TFuzzRoot"; }
    const TPropList& PublishedProperties() const override {
        static const TPropList props = InheritProperties(
            TComponent::PublishedProperties(),
            {ObjectProperty<TFuzzRoot>(u"Items", [](const TFuzzRoot* r) -> TPersistent* { return const_cast<TCollection*>(&r->Items); },
                                       nullptr),
             ObjectProperty<TFuzzRoot>(u"Pos", [](const TFuzzRoot* r) -> TPersistent* { return const_cast<TFuzzPoint*>(&r->Pos); },
                                       nullptr),
             FloatProperty<TFuzzRoot>(u"Scale", [](const TFuzzRoot* r) { return r->Scale; },
                                      [](TFuzzRoot* r, long double v) { r->Scale = v; }, fkExtended, 1)});
        return props;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineBinaryProperty(u"Blob", [this](TStream* s) { Blob = static_cast<Integer>(s->Size()); }, nullptr, false);
        // A count, then that many nested records in a list, as the table's cell list does.
        Filer->DefineProperty(u"C", [this](TReader* r) {
            Integer n = r->ReadInteger();
            r->ReadListBegin();
            for (Integer i = 0; i < n && !r->EndOfList(); ++i) {
                if (!Child) Child = std::make_unique<TFuzzRoot>();
                r->ReadComponent(Child.get());
            }
            r->ReadListEnd();
        }, nullptr, false);
    }
    TCollection Items{ClassOf<TFuzzItem>()};
    TFuzzPoint Pos;
    long double Scale = 1;
    Integer Blob = 0;
    std::unique_ptr<TFuzzRoot> Child;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto skipUnknown = [](TReader*, const String& message, bool& handled) {
        handled = message.find(u"does not exist") != String::npos;
    };
    try {
        TBytesStream s(bytes);
        TReader r(&s, 4096);
        r.OnError = skipUnknown;
        TFuzzRoot root;
        r.ReadRootComponent(&root);
    } catch (const Exception&) {
    }
    try {
        TBytesStream s(bytes);
        TReader r(&s, 4096);
        r.OnError = skipUnknown;
        TCollection items(ClassOf<TFuzzItem>());
        if (r.ReadValue() == vaCollection) r.ReadCollection(&items);
    } catch (const Exception&) {
    }
    try {
        static const bool registered = (RegisterClass<TFuzzItem>(), true);
        (void)registered;
        TBytesStream s(bytes);
        TReader r(&s, 4096);
        r.OnError = skipUnknown;
        TCollection items(ClassOf<TFuzzItem>());
        TRVCollectionBuilder builder(nullptr, &items);
        if (r.ReadValue() == vaCollection) {
            r.ReadCollection(&builder);
            builder.BuildCollection();
        }
    } catch (const Exception&) {
    }
    return 0;
}
