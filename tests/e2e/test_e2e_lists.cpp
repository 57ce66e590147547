// List markers of documents written by other programs: a number whose level names no font of its
// own is drawn in the font of its paragraph's text (the files give their numbered levels no
// fonts; the first font of the RTF file is a serif one the text does not use). Bullets name a
// symbol font of their own and are left out.
#include "E2ETestUtil.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVStyle.h"

namespace {

using namespace e2etest;

class E2EListMarkers : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// One line per list paragraph: the marker's font and the font of the text after it.
TEST_P(E2EListMarkers, MarkersTakeTheFontOfTheirText) {
    const std::string file = GetParam();
    TRVStyle style;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(viewer, ReadFile(DataPath(file)), loaded)) << file;
    std::string got, want;
    int markers = 0;
    for (Integer i = 0; i + 1 < viewer.ItemCount(); ++i) {
        auto* marker = dynamic_cast<TRVMarkerItemInfo*>(viewer.RVData->GetItem(i));
        if (!marker) continue;
        TRVListLevel* level = marker->GetLevelInfo(&style);
        const Integer textStyle = viewer.RVData->GetItem(i + 1)->StyleNo;
        if (!level || !level->HasNumbering() || textStyle < 0) continue;
        ++markers;
        got += rtl::ToUTF8(level->Font()->Name()) + "\n";
        want += rtl::ToUTF8(style.TextStyles()->GetItem(textStyle)->FontName()) + "\n";
    }
    EXPECT_GE(markers, 3) << file << ": the three numbered paragraphs";
    EXPECT_EQ(got, want) << file;
}

INSTANTIATE_TEST_SUITE_P(WrittenByOtherPrograms, E2EListMarkers,
                         ::testing::Values("libreoffice/report.docx", "libreoffice/report.rtf"),
                         [](const auto& Info) { return ParamTestName(Info.param); });

}  // namespace
