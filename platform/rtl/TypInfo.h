// Run-time library layer: published properties read and written by name, as the run-time type
// information does, over the property tables of rtl/Persistence (IPublishedProperties).
#pragma once

#include <string_view>

#include "rtl/Persistence.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EPropertyError, Exception)

namespace msg {
inline constexpr std::string_view InvalidPropertyType = "Invalid property type: %s";
inline constexpr std::string_view ReadOnlyProperty = "Property %s is read-only";
}  // namespace msg

// A published property of Instance by its name (case-insensitive). The ordinal forms take
// integer, Int64, Boolean, enumeration and set properties (a set as its bit mask), the string
// forms string properties. Raises EPropertyError "Property %s does not exist" when Instance
// publishes no property of that name, "Invalid property type: %s" for a property of another kind
// and "Property %s is read-only" when writing one without a setter.
Int64 GetOrdProp(const TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
String GetStrProp(const TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);

}  // namespace rtl
