// Line pitch with real fonts: a line of text takes the font's ascender, descender and line gap
// from its own tables (hhea's; OS/2's typographic ones when the font asks for them), each in
// whole twips of the font's size in points, with the gap above the text, as word processors
// space lines. Three one-line paragraphs of 12 pt text (16 px at 96 pixels per inch, a twip
// 1/15 px) in each font are formatted in a viewer control; the dump gives each line's top,
// height and baseline (top + height - the font's unrounded descent) relative to the first
// line's top. The expected numbers come from the fonts' tables (ascender + descender + gap):
//   DejaVu Sans        hhea 1901 / -483 / 0 of 2048 units:   223 + 57 + 0 twips = 18.667 px
//   Liberation Sans    hhea 1854 / -434 / 67 of 2048:        217 + 51 + 8 twips = 18.400 px
//   Liberation Serif   hhea 1825 / -443 / 87 of 2048:        214 + 52 + 10 twips = 18.400 px
//   Nimbus Sans        hhea 729 / -271 / 200 of 1000:        175 + 65 + 48 twips = 19.200 px
// (Nimbus Sans took 23 pixels with the font engine's rounded Windows ascent and descent; its
// Type 1 files have no tables, so the OpenType copy gives them). A font that is not installed
// is left out with a note.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <cstdio>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "fmx/Font.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace {

struct TPitchCase {
    const char16_t* Font;
    const char* Expected;  // "top/height/baseline" of the three lines
};

// Descents from the same tables: DejaVu 483/2048*16 = 3.773, Liberation Sans 434/2048*16 =
// 3.391, Liberation Serif 443/2048*16 = 3.461, Nimbus Sans 0.271*16 = 4.336.
const TPitchCase kPitchCases[] = {
    {u"DejaVu Sans", "0.00/18.67/14.89 18.67/18.67/33.56 37.33/18.67/52.23"},
    {u"Liberation Sans", "0.00/18.40/15.01 18.40/18.40/33.41 36.80/18.40/51.81"},
    {u"Liberation Serif", "0.00/18.40/14.94 18.40/18.40/33.34 36.80/18.40/51.74"},
    {u"Nimbus Sans", "0.00/19.20/14.86 19.20/19.20/34.06 38.40/19.20/53.26"},
};

bool PitchFontInstalled(const char16_t* Family) {
    return fmx::GetFontMetrics(fmx::TFont(Family, 16)).LineValid &&
           QFontDatabase::hasFamily(QString::fromStdU16String(Family));
}

class LinePitch : public ::testing::TestWithParam<TPitchCase> {};

TEST_P(LinePitch, LinesFollowTheFontTables) {
    const TPitchCase& c = GetParam();
    if (!PitchFontInstalled(c.Font))
        GTEST_SKIP() << "font not installed (or without line metrics): "
                     << fmx::GetFontMetrics(fmx::TFont(c.Font, 16)).LineValid;
    TRVStyle style;
    while (style.TextStyles()->Count() < 2) style.TextStyles()->Add();
    while (style.ParaStyles()->Count() < 1) style.ParaStyles()->Add();
    style.TextStyles()->GetItem(1)->SetFontName(c.Font);
    style.TextStyles()->GetItem(1)->SetSize(12);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRodoVuda v;
    v.SetStyle(&style);
    v.SetTempCanvas(&canvas);
    v.SetBounds(0, 0, 600, 400);
    for (int i = 0; i < 3; ++i) v.AddNL(u"Line of text", 1, 0);
    v.Format();
    TRodoVudaRVData* d = v.RVData.get();
    ASSERT_EQ(d->DrawItems->Count(), 3);
    const TRVCoord top0 = d->DrawItems->Get(0)->Top;
    const TRVCoord descent = fmx::GetFontMetrics(fmx::TFont(c.Font, 16)).LineDescent;
    std::string dump;
    for (Integer i = 0; i < 3; ++i) {
        TRVDrawLineInfo* li = d->DrawItems->Get(i);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%.2f/%.2f/%.2f", i ? " " : "", double(li->Top - top0), double(li->Height),
                      double(li->Top - top0 + li->Height - descent));
        dump += buf;
    }
    EXPECT_EQ(dump, c.Expected);
    v.SetTempCanvas(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fonts, LinePitch, ::testing::ValuesIn(kPitchCases),
                         [](const ::testing::TestParamInfo<TPitchCase>& I) {
                             std::string n;
                             for (const char16_t* p = I.param.Font; *p; ++p)
                                 if (*p != u' ') n += char(*p);
                             return n;
                         });

}  // namespace
