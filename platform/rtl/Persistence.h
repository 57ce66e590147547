// Run-time library layer: persistent objects with property tables, collections, components,
// the class and integer-constant registries, and the binary component-stream codec
// (TWriter/TReader: the "TPF0" property streams that style collections and tables are stored in).
//
// There is no runtime reflection: every streamable class lists its published properties in a
// table of its own (IPublishedProperties::PublishedProperties), in declaration order, built with
// the *Property helpers below. Values that the table cannot express are streamed through
// DefineProperties (DefineProperty / DefineBinaryProperty), exactly as the run-time does.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rtl/Classes.h"

namespace rtl {

class TFiler;
class TReader;
class TWriter;
class TCollection;
class IPublishedProperties;

// Fixed texts of component streaming.
namespace msg {
inline constexpr std::string_view InvalidImage = "Invalid stream format";
inline constexpr std::string_view InvalidPropertyValue = "Invalid property value";
inline constexpr std::string_view UnknownProperty = "Property %s does not exist";
inline constexpr std::string_view ClassNotFound = "Class %s not found";
inline constexpr std::string_view DuplicateClass = "A class named %s already exists";
inline constexpr std::string_view InvalidCollectionItem = "%s is not a valid item class for %s";
inline constexpr std::string_view StreamNestingTooDeep = "Invalid stream format";
}  // namespace msg

RTL_DECLARE_EXCEPTION(EFilerError, EStreamError)
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError)

// ---------------------------------------------------------------- class registry

// A class reference: its name and a factory that creates an instance with default state.
struct TPersistentClassInfo {
    String Name;
    std::function<std::unique_ptr<TPersistent>()> Create;
};
using TPersistentClass = const TPersistentClassInfo*;

// The class reference of T (one per type, created on first use; T must be default-constructible).
template <class T>
TPersistentClass ClassOf() {
    static const TPersistentClassInfo info{T().ClassName(), [] { return std::unique_ptr<TPersistent>(new T()); }};
    return &info;
}

// The class reference of T under Name (T's ClassName), made without an instance of T: for a
// class that is costly to make (one that builds controls or a whole viewer), which ClassOf would
// make only to learn its name. One per type, created on first use.
template <class T>
TPersistentClass NamedClassOf(const char16_t* Name) {
    static const TPersistentClassInfo info{Name, [] { return std::unique_ptr<TPersistent>(new T()); }};
    return &info;
}

// The registry of classes that streams may create by name. Only registered classes are ever
// instantiated from a stream. Names are compared case-insensitively (ASCII).
void RegisterClass(TPersistentClass AClass);
template <class T>
void RegisterClass() { RegisterClass(ClassOf<T>()); }
void UnRegisterClass(TPersistentClass AClass);
// The registered class of that name, or null.
TPersistentClass GetClass(const String& ClassName);
// The registered class of that name; raises EClassNotFound "Class %s not found".
TPersistentClass FindClass(const String& ClassName);

// ---------------------------------------------------------------- integer-constant registry

// One name of an integer constant ("clRed" = 0x000000FF).
struct TIdentMapEntry {
    Integer Value;
    const char16_t* Name;
};
using TIdentToInt = bool (*)(const String& Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, String& Ident);

// Table lookups: IdentToInt compares names case-insensitively (ASCII); IntToIdent gives the
// first entry of that value.
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, std::size_t Count);
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, std::size_t Count);

// Names for the values of an integer type, keyed by the type's name ("TRVFontCharset",
// "TColor"): an integer property of that type is written as an identifier when it has a name,
// and an identifier read for it is converted back.
void RegisterIntegerConsts(const String& TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
void UnregisterIntegerConsts(const String& TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(const String& TypeName);
TIntToIdent FindIntToIdent(const String& TypeName);

// ---------------------------------------------------------------- property tables

enum TPropKind { pkInteger, pkInt64, pkBoolean, pkEnumeration, pkSet, pkFloat, pkString, pkClass };
enum TFloatKind { fkExtended, fkDouble, fkSingle, fkCurrency, fkDate };

// One published property: its name, its kind, how to get and set it, its default and whether
// it is stored. Ordinal kinds (integer, Int64, Boolean, enumeration, set as a bit mask) go
// through GetOrd/SetOrd.
struct TPropInfo {
    String Name;
    TPropKind Kind = pkInteger;
    String TypeName;                                  // integer-constant registry key
    std::shared_ptr<const std::vector<String>> Names; // enumeration and set member names
    TFloatKind FloatKind = fkExtended;
    std::optional<Int64> OrdDefault;                  // none: always written
    long double FloatDefault = 0;
    std::function<Int64(const TPersistent*)> GetOrd;
    std::function<void(TPersistent*, Int64)> SetOrd;
    std::function<long double(const TPersistent*)> GetFloat;
    std::function<void(TPersistent*, long double)> SetFloat;
    std::function<String(const TPersistent*)> GetStr;
    std::function<void(TPersistent*, const String&)> SetStr;
    std::function<TPersistent*(const TPersistent*)> GetObj;
    std::function<void(TPersistent*, TPersistent*)> SetObj;  // called with null for the nil tag
    // Object properties whose getter's type has a published side and is no collection: the
    // object with that side, found without a run-time type check (null: GetObj and a check).
    std::function<std::pair<TPersistent*, IPublishedProperties*>(const TPersistent*)> GetPublished;
    std::function<bool(const TPersistent*)> IsStored;         // null: always stored

    // Chaining helper: the property is stored only when Fn answers true.
    TPropInfo& Stored(std::function<bool(const TPersistent*)> Fn) { IsStored = std::move(Fn); return *this; }
};
// The published properties of a class in declaration order. Streams name properties by their
// text; Find answers from an index by name that is built on the first look-up (the lists are
// made once per class and not changed afterwards; one that grew is searched one by one).
class TPropList : public std::vector<TPropInfo> {
public:
    using std::vector<TPropInfo>::vector;
    TPropList() = default;
    TPropList(const TPropList& Other) : std::vector<TPropInfo>(Other) {}
    TPropList(TPropList&& Other) noexcept : std::vector<TPropInfo>(std::move(Other)) {}
    TPropList& operator=(const TPropList& Other);
    TPropList& operator=(TPropList&& Other) noexcept;
    ~TPropList();
    // The property whose name is Name (UTF-8 bytes as a stream holds them), compared as
    // SameText compares, or null.
    const TPropInfo* Find(std::string_view Name) const;

private:
    struct TNameIndex;
    const TNameIndex* Index() const;
    void DropIndex() noexcept;
    mutable std::atomic<const TNameIndex*> FIndex{nullptr};
};

// A persistent class's published side. Classes that stream their state implement it next to
// their TPersistent base.
class IPublishedProperties {
public:
    virtual ~IPublishedProperties() = default;
    // The published properties in declaration order (the parent class's first).
    virtual const TPropList& PublishedProperties() const = 0;
    // Declares the properties that are streamed by hand, in their order.
    virtual void DefineProperties(TFiler* Filer) { (void)Filer; }
};

// The property table of a class: its parent's properties followed by its own.
inline TPropList InheritProperties(const TPropList& Parent, std::initializer_list<TPropInfo> Own) {
    TPropList r = Parent;
    r.insert(r.end(), Own.begin(), Own.end());
    return r;
}
// The published side of an object, or null when it has none.
inline IPublishedProperties* PublishedOf(TPersistent* Obj) { return dynamic_cast<IPublishedProperties*>(Obj); }
inline const IPublishedProperties* PublishedOf(const TPersistent* Obj) {
    return dynamic_cast<const IPublishedProperties*>(Obj);
}
// The property of that name (case-insensitive), or null.
const TPropInfo* FindPropInfo(const TPropList& Props, const String& Name);

// Table builders. C is the class, G a getter and S a setter (member function pointers or any
// callables taking a C*); pass nullptr as setter for a read-only property.
template <class C, class G, class S>
TPropInfo IntegerProperty(String Name, G Get, S Set, std::optional<Int64> Default = std::nullopt,
                          String TypeName = u"Integer") {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkInteger;
    p.TypeName = std::move(TypeName);
    p.OrdDefault = Default;
    p.GetOrd = [Get](const TPersistent* o) { return static_cast<Int64>(std::invoke(Get, static_cast<const C*>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetOrd = [Set](TPersistent* o, Int64 v) {
            using V = std::decay_t<std::invoke_result_t<G, const C*>>;
            std::invoke(Set, static_cast<C*>(o), static_cast<V>(v));
        };
    return p;
}

template <class C, class G, class S>
TPropInfo Int64Property(String Name, G Get, S Set, std::optional<Int64> Default = std::nullopt) {
    TPropInfo p = IntegerProperty<C>(std::move(Name), Get, Set, Default, u"Int64");
    p.Kind = pkInt64;
    return p;
}

template <class C, class G, class S>
TPropInfo BooleanProperty(String Name, G Get, S Set, std::optional<bool> Default = std::nullopt) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkBoolean;
    p.TypeName = u"Boolean";
    if (Default) p.OrdDefault = *Default ? 1 : 0;
    p.GetOrd = [Get](const TPersistent* o) { return Int64(std::invoke(Get, static_cast<const C*>(o)) ? 1 : 0); };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetOrd = [Set](TPersistent* o, Int64 v) { std::invoke(Set, static_cast<C*>(o), v != 0); };
    return p;
}

// An enumeration property: written as the member's name. Names lists the members in value order.
template <class C, class E, class G, class S>
TPropInfo EnumProperty(String Name, G Get, S Set, std::vector<String> Names, std::optional<E> Default = std::nullopt) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkEnumeration;
    p.Names = std::make_shared<const std::vector<String>>(std::move(Names));
    if (Default) p.OrdDefault = static_cast<Int64>(*Default);
    p.GetOrd = [Get](const TPersistent* o) { return static_cast<Int64>(std::invoke(Get, static_cast<const C*>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetOrd = [Set](TPersistent* o, Int64 v) { std::invoke(Set, static_cast<C*>(o), static_cast<E>(v)); };
    return p;
}

// A set property (T is a TSet): written as the names of its members, closed by an empty name.
template <class C, class T, class G, class S>
TPropInfo SetProperty(String Name, G Get, S Set, std::vector<String> Names, std::optional<T> Default = std::nullopt) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkSet;
    p.Names = std::make_shared<const std::vector<String>>(std::move(Names));
    if (Default) p.OrdDefault = static_cast<Int64>(Default->ToMask());
    p.GetOrd = [Get](const TPersistent* o) {
        return static_cast<Int64>(T(std::invoke(Get, static_cast<const C*>(o))).ToMask());
    };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetOrd = [Set](TPersistent* o, Int64 v) { std::invoke(Set, static_cast<C*>(o), T::FromMask(uint64_t(v))); };
    return p;
}

template <class C, class G, class S>
TPropInfo FloatProperty(String Name, G Get, S Set, TFloatKind Kind = fkExtended, long double Default = 0) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkFloat;
    p.FloatKind = Kind;
    p.FloatDefault = Default;
    p.GetFloat = [Get](const TPersistent* o) { return static_cast<long double>(std::invoke(Get, static_cast<const C*>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetFloat = [Set](TPersistent* o, long double v) {
            using V = std::decay_t<std::invoke_result_t<G, const C*>>;
            if constexpr (std::is_floating_point_v<V>)  // a stream may hold values beyond V's range
                v = std::clamp<long double>(v, std::numeric_limits<V>::lowest(), std::numeric_limits<V>::max());
            std::invoke(Set, static_cast<C*>(o), static_cast<V>(v));
        };
    return p;
}

// A string property: written when it is not empty.
template <class C, class G, class S>
TPropInfo StringProperty(String Name, G Get, S Set) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkString;
    p.GetStr = [Get](const TPersistent* o) { return String(std::invoke(Get, static_cast<const C*>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetStr = [Set](TPersistent* o, const String& v) { std::invoke(Set, static_cast<C*>(o), v); };
    return p;
}

// An object property: a collection is written as a collection value, any other object as its
// own properties under the path "Name."; a missing object as the nil tag. A getter that returns
// a class with a published side that cannot be a collection lets readers reach that side
// without a run-time type check.
template <class C, class G, class S>
TPropInfo ObjectProperty(String Name, G Get, S Set) {
    TPropInfo p;
    p.Name = std::move(Name);
    p.Kind = pkClass;
    p.GetObj = [Get](const TPersistent* o) -> TPersistent* { return std::invoke(Get, static_cast<const C*>(o)); };
    using R = std::invoke_result_t<G, const C*>;
    if constexpr (std::is_pointer_v<R>) {
        using Y = std::remove_cv_t<std::remove_pointer_t<R>>;
        if constexpr (std::is_base_of_v<TPersistent, Y> && std::is_base_of_v<IPublishedProperties, Y> &&
                      !std::is_base_of_v<TCollection, Y> && !std::is_base_of_v<Y, TCollection>)
            p.GetPublished = [Get](const TPersistent* o) -> std::pair<TPersistent*, IPublishedProperties*> {
                Y* y = std::invoke(Get, static_cast<const C*>(o));
                return {y, y};
            };
    }
    if constexpr (!std::is_null_pointer_v<S>)
        p.SetObj = [Set](TPersistent* o, TPersistent* v) { std::invoke(Set, static_cast<C*>(o), v); };
    return p;
}

// ---------------------------------------------------------------- collections

// An item of a TCollection. An item that belongs to a collection is owned by it; an item with
// no collection is owned by whoever created it.
class TCollectionItem : public TPersistent, public IPublishedProperties {
public:
    TCollectionItem() = default;
    ~TCollectionItem() override;
    String ClassName() const override { return u"TCollectionItem"; }
    const TPropList& PublishedProperties() const override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item to Value (appended; null: out of its collection, ownership to the caller).
    virtual void SetCollection(TCollection* Value);
    Integer ID() const { return FID; }
    // The position in the collection, -1 without one.
    Integer Index() const;
    virtual void SetIndex(Integer Value);
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection that the item (or, with AllItems, every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    Integer FID = 0;
};

// An owning, ordered collection of items of one item class.
class TCollection : public TPersistent {
public:
    explicit TCollection(TPersistentClass ItemClass);
    ~TCollection() override;
    String ClassName() const override { return u"TCollection"; }

    // A new item of the item class appended at the end.
    TCollectionItem* Add();
    // A new item inserted at Index.
    TCollectionItem* Insert(Integer Index);
    // Frees the item at Index.
    void Delete(Integer Index);
    void Clear();
    TCollectionItem* Items(Integer Index) const;
    TCollectionItem* GetItem(Integer Index) const { return Items(Index); }
    // Assigns Value's properties to the item at Index.
    void SetItem(Integer Index, TCollectionItem* Value);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TPersistentClass ItemClass() const { return FItemClass; }
    TCollectionItem* FindItemID(Integer ID) const;
    // Replaces the items by copies of Source's items (Source must be a collection).
    void Assign(const TPersistent* Source) override;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Reorders the items by Less (a stable sort), then reports the change.
    void SortItems(const std::function<bool(const TCollectionItem*, const TCollectionItem*)>& Less);
    Integer UpdateCount() const { return FUpdateCount; }
    TPersistent* Owner() const { return GetOwner(); }
    TPersistent* GetOwner() const override { return nullptr; }

protected:
    // Called after a change (Item null: the whole collection), except inside BeginUpdate/EndUpdate.
    virtual void Update(TCollectionItem* Item) { (void)Item; }
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    TPersistentClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    Integer FNextID = 0;
    Integer FUpdateCount = 0;
};

// A collection whose owner is given at creation (for the property path of its items).
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* AOwner, TPersistentClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
    String ClassName() const override { return u"TOwnedCollection"; }
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

// ---------------------------------------------------------------- components

// What a component is told about another one: it was inserted, or it is being removed (freed).
enum TOperation : Byte { opInsert, opRemove };

// A named persistent object that can be the root of a component stream.
class TComponent : public TPersistent, public IPublishedProperties {
public:
    TComponent() = default;
    // Tells every component that asked for it (FreeNotification) that this one is being
    // removed, then drops the links both ways.
    ~TComponent() override;
    String ClassName() const override { return u"TComponent"; }
    const TPropList& PublishedProperties() const override;
    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    // Sent by the reader once per record read into this component, after the whole stream.
    virtual void Loaded() {}

    // AComponent's Notification(this, opRemove) runs when this component is freed; the link
    // goes both ways, so that freeing AComponent first forgets it. Asking twice links once.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    // Told that AComponent was inserted or is being removed; nothing here.
    virtual void Notification(TComponent* AComponent, TOperation Operation) {
        (void)AComponent; (void)Operation;
    }

private:
    String FName;
    std::vector<TComponent*> FFreeNotifies;
};

// ---------------------------------------------------------------- streaming

// Value tags of component streams.
enum TValueType : Byte {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
    vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
    vaUTF8String = 20, vaDouble = 21
};

// A callable handed down for the length of one call, not kept: it refers to the caller's
// function object (a lambda of the full expression, usually) without copying it, so defining
// the many properties of an object whose one property is being read costs no construction of
// owning function objects. Empty (null) when made from nullptr or nothing.
template <class Signature>
class TProcRef;
template <class R, class... Args>
class TProcRef<R(Args...)> {
public:
    TProcRef() = default;
    TProcRef(std::nullptr_t) {}
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TProcRef> && std::is_invocable_r_v<R, F&, Args...>)
    TProcRef(F&& Fn) : FObject(const_cast<void*>(static_cast<const void*>(std::addressof(Fn)))) {
        using TFn = std::remove_reference_t<F>;
        if constexpr (std::is_pointer_v<std::remove_cvref_t<F>> || IsStdFunction<std::remove_cvref_t<F>>::value) {
            // A null function pointer or an empty std::function stays empty.
            if (!Fn) {
                FObject = nullptr;
                return;
            }
        }
        FCall = [](void* Object, Args... A) -> R { return std::invoke(*static_cast<TFn*>(Object), std::forward<Args>(A)...); };
    }
    explicit operator bool() const { return FCall != nullptr; }
    R operator()(Args... A) const { return FCall(FObject, std::forward<Args>(A)...); }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};
    void* FObject = nullptr;
    R (*FCall)(void*, Args...) = nullptr;
};

using TReaderProc = TProcRef<void(TReader* Reader)>;
using TWriterProc = TProcRef<void(TWriter* Writer)>;
using TStreamProc = TProcRef<void(TStream* Stream)>;

// What DefineProperties talks to: the writer writes the defined values, the reader hands the
// value of a matching name to ReadData.
class TFiler : public TObject {
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}
    String ClassName() const override { return u"TFiler"; }
    virtual void DefineProperty(std::u16string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(std::u16string_view Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;

protected:
    TStream* FStream;
};

// Writes component streams. The stream gets the bytes as they are produced (BufSize is
// accepted for the callers' sake; nothing is held back).
class TWriter : public TFiler {
public:
    TWriter(TStream* Stream, Integer BufSize);
    String ClassName() const override { return u"TWriter"; }
    void DefineProperty(std::u16string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(std::u16string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // "TPF0".
    void WriteSignature();
    // The signature and the component record of Root (Ancestor is not used: always null here).
    void WriteDescendent(TComponent* Root, TComponent* Ancestor = nullptr);
    void WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
    // One component record: class name, name, properties, end, children (none), end.
    void WriteComponent(TComponent* Component);
    // The stored, non-default published properties of Instance, then its defined properties.
    void WriteProperties(TPersistent* Instance);
    // A collection value: each item as a list of its properties.
    void WriteCollection(TCollection* Value);

    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // The smallest of the tags int8, int16, int32 (int64 beyond 32 bits).
    void WriteInteger(Int64 Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    // UTF-8 (tag 6, 12 or 20) when shorter than the UTF-16 form, else UTF-16 (tag 18).
    void WriteString(const String& Value);
    void WriteWideString(const String& Value);
    void WriteUTF8Str(const String& Value);
    void WriteIdent(const String& Ident);
    void WriteFloat(long double Value);    // 10-byte extended
    void WriteDouble(double Value);
    void WriteSingle(float Value);
    void WriteCurrency(long double Value);  // scaled by 10000
    void WriteDate(double Value);
    // A set value: the member names, then an empty name.
    void WriteSet(uint64_t Mask, const std::vector<String>& Names);
    // A byte-length-prefixed string (names; at most 255 bytes of UTF-8).
    void WriteStr(const String& Value);
    void Write(const void* Buf, Integer Count) { FStream->WriteBuffer(Buf, Count); }

private:
    void WritePropName(const String& Name);
    void WriteName(std::u16string_view Name);
    void WriteNameBytes();
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop);
    void WriteBytes(const std::string& Bytes, TValueType ShortTag, TValueType LongTag);
    String FPropPath;
    std::string FName;  // the bytes of the short string being written
};

// A read-only stream over bytes that another owner keeps unchanged while the stream lives
// (writing to it fails). Readers hand parts of a buffer on without copying them.
class TMemoryViewStream : public TCustomMemoryStream {
public:
    TMemoryViewStream(const void* Data, Int64 Size) { SetPointer(const_cast<void*>(Data), Size); }
    String ClassName() const override { return u"TMemoryViewStream"; }
    Integer Write(const void* Buffer, Integer Count) override {
        (void)Buffer; (void)Count;
        return 0;
    }
};

// Reads component streams. Every count and length is checked against the bytes left in the
// stream before anything is allocated; nesting is bounded. Structural damage raises EReadError.
//
// A stream in memory is read in place: the reader keeps its own position and puts it into the
// stream when a root or single component has been read and when the reader goes (the stream
// must not change meanwhile); binary values are handed to their readers as views of the bytes.
class TReader : public TFiler {
public:
    TReader(TStream* Stream, Integer BufSize);
    ~TReader() override;
    String ClassName() const override { return u"TReader"; }
    void DefineProperty(std::u16string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(std::u16string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Errors of single properties (an unknown name: "Property X does not exist"; a value of the
    // wrong type; a setter that raised) are offered here first; when Handled is set the reader
    // goes on with the next property, the value having been consumed. Otherwise it raises.
    std::function<void(TReader* Reader, const String& Message, bool& Handled)> OnError;
    // The kind of the error being offered to OnError (a handler decides by it, not by the text).
    enum TPropertyErrorKind : Byte { pekUnknownProperty, pekInvalidValue, pekSetterFailed };
    TPropertyErrorKind ErrorKind() const { return FErrorKind; }

    void ReadSignature();
    // Reads the signature and one root record into Root; afterwards every component that was
    // read (the root and each nested record) gets Loaded, once per record, in reading order.
    TComponent* ReadRootComponent(TComponent* Root);
    // Reads one component record into an existing component.
    TComponent* ReadComponent(TComponent* Component);
    // Reads one property (name and value) into Instance.
    void ReadProperty(TPersistent* Instance);
    // Reads a collection value into Collection (clearing it first when the value has items).
    void ReadCollection(TCollection* Collection);

    TValueType NextValue();
    TValueType ReadValue();
    // True when the next byte is the end-of-list marker. The byte is looked at as it is: where
    // a property name may follow, it is the name's length, which can be any value.
    bool EndOfList();
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    void CheckValue(TValueType Value);
    Integer ReadInteger();
    Int64 ReadInt64();
    bool ReadBoolean();
    String ReadString();
    String ReadIdent();
    long double ReadFloat();
    // The narrower reads hold a value beyond the type's range at its largest value.
    double ReadDouble();
    float ReadSingle();
    long double ReadCurrency();
    double ReadDate();
    String ReadStr();
    // Skips one value of any type.
    void SkipValue();
    // Reads Count bytes (checked against what is left).
    void Read(void* Buf, Integer Count);
    // Reads a number stored little-endian (checked against what is left).
    template <class T>
    T ReadNumber() {
        Byte b[sizeof(T)];
        Read(b, sizeof(T));
        return LittleEndian::Decode<T>(b);
    }
    // Position in the stream.
    Int64 Position() const { return FPos; }
    Int64 Remaining() const { return FSize - FPos; }

private:
    // One property of an object whose published side is known (null: it has none).
    void ReadPropertyOf(TPersistent* Instance, IPublishedProperties* Published);
    void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop);
    // A byte-length-prefixed name as its bytes: a view of the stream's memory, or Scratch.
    std::string_view ReadNameBytes(std::string& Scratch);
    void SkipBytes(Int64 Count);
    Byte ReadByte();
    Byte PeekByte();
    Integer ReadLength();
    void ReadComponentRecord(TComponent* Component);
    void PropertyError(const String& Message, TPropertyErrorKind Kind = pekInvalidValue);
    // Puts the reader's position into the stream (reading in place).
    void SyncStream();
    TPropertyErrorKind FErrorKind = pekInvalidValue;

    const Byte* FMem = nullptr;  // the stream's bytes when it is in memory
    Int64 FPos = 0;
    Int64 FSize = 0;
    Integer FDepth = 0;
    // The name of the property being read, offered to DefineProperties (empty: taken or none);
    // it views bytes that live as long as that property's reading.
    std::string_view FPropName;
    bool FPropNameAscii = false;
    // Whether Name is the property name being offered to the defined properties.
    bool Offered(std::u16string_view Name) const;
    std::vector<TComponent*> FLoaded;
};

}  // namespace rtl
