// The font and text-layout headers that the engine includes bring no Qt header with them.
#include "fmx/Font.h"
#include "fmx/TextLayout.h"

// The Qt headers that the two headers above pulled in, by name ("" when none); read before any
// other header of this file can bring one.
static constexpr const char* kQtHeadersSeen = ""
#ifdef QFONT_H
                                              "QFont "
#endif
#ifdef QRAWFONT_H
                                              "QRawFont "
#endif
#ifdef QTEXTLAYOUT_H
                                              "QTextLayout "
#endif
#ifdef QGUIAPPLICATION_H
                                              "QGuiApplication "
#endif
#ifdef QIMAGE_H
                                              "QImage "
#endif
#ifdef QOBJECT_H
                                              "QObject "
#endif
    ;

#include <gtest/gtest.h>

TEST(QtFreeTextHeaders, FontAndTextLayoutCompileWithoutQt) { EXPECT_STREQ(kQtHeadersSeen, ""); }
