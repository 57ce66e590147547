// LibreOffice tables whose cells have grey borders and the table none of its own
// (tests/data/rtf/greycells/README.md), opened from RTF and DOCX and pasted as RTF, painted as the
// window paints them: the cells' border lines are drawn grey, and no line of the table is dark.
#include <QImage>

#include "E2ETestUtil.h"
#include "fmx/Clipboard.h"

namespace e2etest {
namespace {

std::string GreyCellsFile(const std::string& Name) {
    return ReadFile(std::string(RV_TEST_DATA_DIR) + "/rtf/greycells/" + Name);
}

bool IsInk(QRgb P) { return qRed(P) < 235 || qGreen(P) < 235 || qBlue(P) < 235; }
bool IsDark(QRgb P) { return qRed(P) < 110 && qGreen(P) < 110 && qBlue(P) < 110; }

// The straight lines of an image (runs of ink at least 60 pixels across or 20 down: longer than
// any stroke of the text), how many there are and how many of their pixels are dark.
struct TLines {
    int Across = 0, Down = 0, DarkPixels = 0;
    std::string Text() const {
        return "across=" + std::to_string(Across) + " down=" + std::to_string(Down) +
               " dark=" + std::to_string(DarkPixels);
    }
};

TLines LinesOf(const QImage& Img) {
    TLines r;
    auto scan = [&](int Outer, int Inner, int MinRun, bool AcrossLines, auto PixelAt) {
        for (int o = 0; o < Outer; ++o)
            for (int i = 0; i < Inner;) {
                if (!IsInk(PixelAt(o, i))) {
                    ++i;
                    continue;
                }
                int e = i;
                int dark = 0;
                while (e < Inner && IsInk(PixelAt(o, e))) dark += IsDark(PixelAt(o, e++)) ? 1 : 0;
                if (e - i >= MinRun) {
                    (AcrossLines ? r.Across : r.Down) += 1;
                    r.DarkPixels += dark;
                }
                i = e;
            }
    };
    scan(Img.height(), Img.width(), 60, true, [&](int Y, int X) { return Img.pixel(X, Y); });
    scan(Img.width(), Img.height(), 20, false, [&](int X, int Y) { return Img.pixel(X, Y); });
    return r;
}

class GreyCellBorders : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(GreyCellBorders, OpenedTheCellLinesAreGreyAndNoneIsDark) {
    const std::string name = GetParam();
    TRVStyle style;
    TRodoVuda viewer;
    TImageCanvas image(700, 200);
    ASSERT_NO_FATAL_FAILURE(OpenAndFormat(name, GreyCellsFile(name), &style, viewer, image.Canvas.get(), 700, 200));
    PaintArea(viewer, image.Canvas.get());
    const TLines lines = LinesOf(image.Image);
    EXPECT_GE(lines.Across, 1) << name << ": " << lines.Text();
    EXPECT_GE(lines.Down, 2) << name << ": " << lines.Text();
    EXPECT_EQ(lines.DarkPixels, 0) << name << ": " << lines.Text();
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, GreyCellBorders,
                         ::testing::Values("libreoffice_grey_cells.rtf", "libreoffice_grey_cells.docx",
                                           "libreoffice_inner_grid.rtf", "libreoffice_inner_grid.docx",
                                           "libreoffice_thick_frame.rtf", "libreoffice_thick_frame.docx"),
                         [](const ::testing::TestParamInfo<const char*>& Info) { return ParamTestName(Info.param); });

// The RTF on the clipboard pasted into an empty editor draws as the opened file does.
TEST(GreyCellBordersPasted, TheCellLinesAreGreyAndNoneIsDark) {
    rv_engine_init();
    for (const char* name : {"libreoffice_grey_cells.rtf", "libreoffice_inner_grid.rtf", "libreoffice_thick_frame.rtf"}) {
        SCOPED_TRACE(name);
        TRVStyle style;
        TImageCanvas image(700, 200);
        {
            TRodoVudaEdit editor;
            editor.SetBounds(0, 0, 700, 200);
            editor.SetStyle(&style);
            editor.SetTempCanvas(image.Canvas.get());
            editor.Format();
            fmx::TClipboardContent c;
            c.Set("text/rtf", GreyCellsFile(name));
            ASSERT_TRUE(fmx::SetClipboardContent(c));
            ASSERT_TRUE(editor.PasteRTF());
            editor.Format();
            editor.SetTempCanvas(nullptr);
            PaintArea(editor, image.Canvas.get());
        }
        fmx::SetClipboardContent({});
        const TLines lines = LinesOf(image.Image);
        EXPECT_GE(lines.Across, 1) << lines.Text();
        EXPECT_GE(lines.Down, 2) << lines.Text();
        EXPECT_EQ(lines.DarkPixels, 0) << lines.Text();
    }
    rv_engine_fini();
}

}  // namespace
}  // namespace e2etest
