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

#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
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

// Paragraphs that start with a list marker, or hold a note number, keep the pitch of plain
// text: a marker and a note number are measured as text is (the font's ascender, descender and
// line gap each in whole twips) and sit in the line as text does (not moved to a whole pixel), so
// 40 numbered one-line paragraphs of 12 pt text take exactly the height of 40 plain ones (with
// DejaVu Sans they took 19 px a line instead of 18.667: the marker's top was snapped to a whole
// pixel). Liberation Sans's ascender rounds down (217.27 twips to 217): a marker measured from
// the unrounded ascender made its lines taller. The dump gives, per line, the top and height of
// its text (the words after the marker or around the note), and the document's height.
enum class TPitchMark { None, Numbered, Bullet, FootnoteNumberFirst, SuperscriptFootnoteNumber };

struct TMarkedPitchCase {
    const char* Name;
    const char16_t* Font;
    TPitchMark Mark;
};

const TMarkedPitchCase kMarkedPitchCases[] = {
    {"numbered_DejaVuSans", u"DejaVu Sans", TPitchMark::Numbered},
    {"bullets_DejaVuSans", u"DejaVu Sans", TPitchMark::Bullet},
    {"footnote_number_first_DejaVuSans", u"DejaVu Sans", TPitchMark::FootnoteNumberFirst},
    {"superscript_footnote_number_DejaVuSans", u"DejaVu Sans", TPitchMark::SuperscriptFootnoteNumber},
    {"numbered_LiberationSans", u"Liberation Sans", TPitchMark::Numbered},
    {"footnote_number_first_LiberationSans", u"Liberation Sans", TPitchMark::FootnoteNumberFirst},
};

// The note item class registered while a test runs (another test of the program may have done it).
class PitchNoteKinds {
public:
    PitchNoteKinds() {
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwn = true;
        }
    }
    ~PitchNoteKinds() {
        if (FOwn) fmxRVNoteFinalization();
    }

private:
    bool FOwn = false;
};

// 40 one-line paragraphs of 12 pt text in Font, each marked as Mark asks, laid out in a viewer;
// the dump of the lines' text tops and heights.
std::string MarkedPitchDump(const char16_t* Font, TPitchMark Mark) {
    PitchNoteKinds kinds;
    TRVStyle style;
    while (style.TextStyles()->Count() < 3) style.TextStyles()->Add();
    while (style.ParaStyles()->Count() < 1) style.ParaStyles()->Add();
    for (Integer i = 0; i < 3; ++i) {
        style.TextStyles()->GetItem(i)->SetFontName(Font);
        style.TextStyles()->GetItem(i)->SetSize(12);
    }
    // Style 1: the text of the paragraphs and the plain note numbers; style 2: superscript ones.
    style.TextStyles()->GetItem(2)->SetSubSuperScriptType(rvsssSuperScript);
    TRVListInfo* list = style.ListStyles()->Add();
    TRVListLevel* level = list->Levels()->Add();
    level->SetListType(Mark == TPitchMark::Bullet ? rvlstBullet : rvlstDecimal);
    level->SetFormatString(Mark == TPitchMark::Bullet ? u"\u2022" : u"%0:s.");
    level->Font()->SetName(Font);
    level->Font()->SetFontSize(12);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRodoVuda v;
    v.SetStyle(&style);
    v.SetTempCanvas(&canvas);
    v.SetBounds(0, 0, 600, 400);
    TCustomRVData* d = v.RVData.get();
    const auto addNote = [d](Integer StyleNo, bool StartsParagraph) {
        auto* note = new TRVFootnoteItemInfo(d, StyleNo, 0, false);
        note->Document()->AddNLW(u"The note.", 1, 0);
        d->AddItem(u"", note);
        if (!StartsParagraph) d->GetItem(d->ItemCount() - 1)->SetSameAsPrev(true);  // AddItem starts a paragraph
    };
    for (int i = 0; i < 40; ++i) {
        const std::u16string text = u"Line of text " + std::u16string(1, char16_t(u'a' + i % 26));
        if (Mark == TPitchMark::FootnoteNumberFirst) {
            addNote(1, true);
            d->AddNLW(text, 1, -1);
        } else {
            d->AddNLW(text, 1, 0);
        }
        if (Mark == TPitchMark::SuperscriptFootnoteNumber) addNote(2, false);
    }
    if (Mark == TPitchMark::Numbered || Mark == TPitchMark::Bullet)
        for (Integer i = d->ItemCount() - 1; i >= 0; --i)
            if (d->IsParaStart(i)) v.SetListMarkerInfo(i, 0, 0, 1, 0, false);
    v.Format();
    TRodoVudaRVData* f = v.RVData.get();
    std::string dump;
    Integer lines = 0;
    for (Integer i = 0; i < f->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* li = f->DrawItems->Get(i);
        if (f->GetItemStyle(li->ItemNo) != 1) continue;  // the text of the line only
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f/%.3f\n", double(li->Top), double(li->Height));
        dump += buf;
        ++lines;
    }
    char end[64];
    std::snprintf(end, sizeof end, "%d lines, document %.3f", int(lines), double(v.DocumentHeight()));
    v.SetTempCanvas(nullptr);
    return dump + end;
}

class MarkedLinePitch : public ::testing::TestWithParam<TMarkedPitchCase> {};

TEST_P(MarkedLinePitch, KeepsThePitchOfPlainText) {
    const TMarkedPitchCase& c = GetParam();
    if (!PitchFontInstalled(c.Font)) GTEST_SKIP() << "font not installed";
    const std::string plain = MarkedPitchDump(c.Font, TPitchMark::None);
    ASSERT_NE(plain.find("40 lines"), std::string::npos) << plain;
    EXPECT_EQ(MarkedPitchDump(c.Font, c.Mark), plain);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkedLinePitch, ::testing::ValuesIn(kMarkedPitchCases),
                         [](const ::testing::TestParamInfo<TMarkedPitchCase>& I) { return std::string(I.param.Name); });

}  // namespace
