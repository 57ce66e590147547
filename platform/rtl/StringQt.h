// Text between the engine's String (UTF-16 code units) and Qt's QString, for the .cpp files of the
// platform and the application (and tests), never a header the engine reaches. Both
// directions copy the code units as they are (no normalisation, unpaired surrogates kept).
#pragma once

#include <QString>

#include "rtl/Types.h"

namespace rtl {

inline QString ToQString(const String& S) { return QString::fromUtf16(S.data(), static_cast<qsizetype>(S.size())); }

inline String FromQString(const QString& S) {
    return String(reinterpret_cast<const Char*>(S.utf16()), static_cast<size_t>(S.size()));
}

}  // namespace rtl
