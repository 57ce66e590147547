// The space between paragraphs as the file asks for it, on small real files (tests/data/spacing):
// - pandoc_spacing.docx (pandoc, from pandoc_spacing.md): no doNotUseHTMLParagraphAutoSpacing in
//   its settings, so the larger of the space after (9 pt) and the space before (9 pt; 10 pt for
//   the second heading) counts, not their sum;
// - lo_contextual.docx and .rtf (LibreOffice, from lo_contextual.fodt): "Item" paragraphs with
//   contextual spacing between "Standard" ones (8.5 pt before, 5.65 pt after): no space between
//   two items; the DOCX takes the larger space, the RTF (no \htmautsp) the sum;
// - lo_autospacing.docx and .rtf (LibreOffice, from lo_autospacing_source.docx): two paragraphs
//   with automatic space before and after between plain ones: 14 pt each, the larger counting.
// The gaps LibreOffice draws for these files (its PDF, measured once: 9, 10, 8.5, 14.15 and 14 pt)
// are the expected ones, as the screen has them: each space is a whole number of pixels at 96
// per inch (10 pt: 13 px, 8.5 pt: 11 px, 14.15 pt: 19 px, 14 pt: 19 px). Each dump gives, per
// line, its first word and the gap from the bottom of the line above in points (pixels times
// 0.75). The documents come back the same after a round
// trip through RVF and through their own format.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "e2e/E2ETestUtil.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestWordImport.h"

namespace {

using namespace e2etest;

struct TParaGapCase {
    const char* File;
    const char* Expected;
};

const TParaGapCase kParaGapCases[] = {
    {"pandoc_spacing.docx", "Heading 0.00 | L1 9.00 | L2 9.00 | L3 9.00 | Sub 9.75 | L4 9.00"},
    {"lo_contextual.docx", "L1 0.00 | L2 8.25 | L3 0.00 | L4 0.00 | L5 8.25 | L6 8.25"},
    {"lo_contextual.rtf", "L1 0.00 | L2 14.25 | L3 0.00 | L4 0.00 | L5 14.25 | L6 14.25"},
    {"lo_autospacing.docx", "L1 0.00 | L2 14.25 | L3 14.25 | L4 14.25"},
    {"lo_autospacing.rtf", "L1 0.00 | L2 14.25 | L3 14.25 | L4 14.25"},
};

std::string ParaGapDataPath(const char* File) { return std::string(RV_TEST_DATA_DIR) + "/spacing/" + File; }

// "word gap | word gap ..." over the lines of the formatted document.
std::string ParaGapDump(TRodoVuda& V) {
    TRodoVudaRVData* d = V.RVData.get();
    std::string out;
    TRVCoord prevBottom = 0;
    bool first = true;
    for (Integer i = 0; i < d->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* li = d->DrawItems->Get(i);
        if (!li->FromNewLine) continue;
        const TRVUnicodeString& text = d->GetItemTextW(li->ItemNo);
        std::string word;
        for (char16_t c : text.substr(0, text.find(u' '))) word += char(c);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%s %.2f", first ? "" : " | ", word.c_str(),
                      first ? 0.0 : double(li->Top - prevBottom) * 0.75);
        out += buf;
        prevBottom = li->Top + li->Height;
        first = false;
    }
    return out;
}

class ParaSpacing : public ::testing::TestWithParam<TParaGapCase> {
protected:
    // The viewer reads RTF and DOCX through the import builder, as in a started engine.
    rvtest::TWordImportInstalled WordImport;
};

// Opens Bytes in V (with Style) and formats it 600 pixels wide.
void OpenParaGapDoc(TRodoVuda& V, TRVStyle& Style, fmx::TCanvas& Canvas, const std::string& Bytes, bool Rvf) {
    V.SetStyle(&Style);
    V.SetTempCanvas(&Canvas);
    V.SetBounds(0, 0, 600, 800);
    if (Rvf) {
        rtl::TBytesStream s(Bytes);
        ASSERT_TRUE(V.LoadRVFFromStream(&s));
    } else {
        TRVLoadFormat loaded = rvlfOther;
        ASSERT_TRUE(LoadBytes(V, Bytes, loaded));
    }
    V.Format();
}

TEST_P(ParaSpacing, GapsAsTheFileAsks) {
    const TParaGapCase& c = GetParam();
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVStyle style;
    TRodoVuda v;
    OpenParaGapDoc(v, style, canvas, ReadFile(ParaGapDataPath(c.File)), false);
    EXPECT_EQ(ParaGapDump(v), c.Expected) << c.File;

    const bool rtf = std::string(c.File).ends_with(".rtf");
    rtl::TBytesStream own, rvf;
    ASSERT_TRUE(rtf ? v.SaveRTFToStream(&own, false) : v.SaveDocXToStream(&own, false));
    ASSERT_TRUE(v.SaveRVFToStream(&rvf, false));
    v.SetTempCanvas(nullptr);
    for (int round = 0; round < 2; ++round) {
        TRVStyle style2;
        TRodoVuda v2;
        OpenParaGapDoc(v2, style2, canvas, round == 0 ? own.Bytes() : rvf.Bytes(), round == 1);
        EXPECT_EQ(ParaGapDump(v2), c.Expected) << c.File << (round == 0 ? " saved in its own format" : " saved as RVF");
        v2.SetTempCanvas(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ParaSpacing, ::testing::ValuesIn(kParaGapCases));

}  // namespace
