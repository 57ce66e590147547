#include "rtl/TypInfo.h"

namespace rtl {

namespace {

// The published property PropName of Instance; raises when there is none.
const TPropInfo& NamedProperty(const TObject* Instance, const String& PropName) {
    const auto* obj = dynamic_cast<const TPersistent*>(Instance);
    const IPublishedProperties* pub = obj ? PublishedOf(obj) : nullptr;
    const TPropInfo* p = pub ? FindPropInfo(pub->PublishedProperties(), PropName) : nullptr;
    if (!p) throw EPropertyError(Format(msg::UnknownProperty, {PropName}));
    return *p;
}

bool IsOrdinal(TPropKind Kind) {
    return Kind == pkInteger || Kind == pkInt64 || Kind == pkBoolean || Kind == pkEnumeration || Kind == pkSet;
}

}  // namespace

Int64 GetOrdProp(const TObject* Instance, const String& PropName) {
    const TPropInfo& p = NamedProperty(Instance, PropName);
    if (!IsOrdinal(p.Kind) || !p.GetOrd) throw EPropertyError(Format(msg::InvalidPropertyType, {PropName}));
    return p.GetOrd(dynamic_cast<const TPersistent*>(Instance));
}

void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value) {
    const TPropInfo& p = NamedProperty(Instance, PropName);
    if (!IsOrdinal(p.Kind)) throw EPropertyError(Format(msg::InvalidPropertyType, {PropName}));
    if (!p.SetOrd) throw EPropertyError(Format(msg::ReadOnlyProperty, {PropName}));
    p.SetOrd(dynamic_cast<TPersistent*>(Instance), Value);
}

String GetStrProp(const TObject* Instance, const String& PropName) {
    const TPropInfo& p = NamedProperty(Instance, PropName);
    if (p.Kind != pkString || !p.GetStr) throw EPropertyError(Format(msg::InvalidPropertyType, {PropName}));
    return p.GetStr(dynamic_cast<const TPersistent*>(Instance));
}

void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
    const TPropInfo& p = NamedProperty(Instance, PropName);
    if (p.Kind != pkString) throw EPropertyError(Format(msg::InvalidPropertyType, {PropName}));
    if (!p.SetStr) throw EPropertyError(Format(msg::ReadOnlyProperty, {PropName}));
    p.SetStr(dynamic_cast<TPersistent*>(Instance), Value);
}

}  // namespace rtl
