// The font and text-layout headers that the engine includes bring no Qt header with them.
#include "fmx/Font.h"
#include "fmx/TextLayout.h"

#if defined(QFONT_H) || defined(QRAWFONT_H) || defined(QTEXTLAYOUT_H) || defined(QGUIAPPLICATION_H) || \
    defined(QIMAGE_H) || defined(QOBJECT_H)
#error "fmx/Font.h or fmx/TextLayout.h pulls in Qt"
#endif

#include <gtest/gtest.h>

TEST(QtFreeTextHeaders, FontAndTextLayoutCompileWithoutQt) { SUCCEED(); }
