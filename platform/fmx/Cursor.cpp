/*
 * Asks Qt afresh for the pointer's position on each call.
 */
#include "fmx/Cursor.h"

#include <QCursor>

namespace fmx {

// The result has no fractions, since QPoint holds integers.
TPointF GetCursorPos() {
    const QPoint P = QCursor::pos();
    return {static_cast<float>(P.x()), static_cast<float>(P.y())};
}

}  // namespace fmx
