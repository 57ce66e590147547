// The viewer's document area and Document property: the message painted without a style sheet
// (naming the control, on the effective colour), painting the document and OnPaint, assigning
// one control's Document to another through RVF, and the settings-only and clearing cases.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace {

// The loops top the sheet up to two text styles and one paragraph style whatever the constructor
// created, so items may use text styles 0 and 1 and paragraph style 0. Controls get the raw
// pointer, so the sheet is declared before them and destroyed after them.
std::unique_ptr<TRVStyle> ViewerDocareaNewStyle() {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

// An image with a canvas in a scene, for painting and for formatting (as a control's canvas).
struct TImageCanvas {
    // Declared before Canvas because the canvas is built on this image's address; members are
    // destroyed in reverse order, so the canvas goes first.
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TImageCanvas(int W, int H) : Image(W, H, QImage::Format_ARGB32_Premultiplied) {
        Image.fill(Qt::transparent);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Canvas->BeginScene();
    }
    // The destructor body runs before the members are destroyed, so the scene is closed while
    // canvas and image still exist. Count and Dark read the image with the scene still open.
    ~TImageCanvas() { Canvas->EndScene(); }
    // The comparison is exact and includes alpha: qRgb gives alpha 255, so a blended edge pixel of
    // a glyph is not counted as background.
    int Count(QRgb Colour) const {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == Colour ? 1 : 0;
        return n;
    }
    // The alpha test matters: an untouched pixel is transparent black, with red, green and blue
    // all 0, and would otherwise count as dark.
    int Dark() const {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QRgb p = Image.pixel(x, y);
                n += qAlpha(p) == 255 && qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100 ? 1 : 0;
            }
        return n;
    }
};

// Paints the control's document area as the framework would: its canvas set while Paint runs.
void PaintArea(TCustomRodoVuda& V, fmx::TCanvas* Canvas) {
    TCustomRVDocumentArea* area = V.DocumentArea();
    area->SetTempCanvas(Canvas);
    area->Paint();
    // Taken back at once, because the canvas belongs to the caller's TImageCanvas and may be gone
    // before the control is.
    area->SetTempCanvas(nullptr);
}

// The texts of the root document's items, separated by "|".
std::string Texts(TCustomRodoVuda& V) {
    // Each UTF-16 unit is cut to a char, so the result is readable for ASCII text alone. Three
    // items give two separators, as in "Hello| world|Second".
    std::string r;
    for (Integer i = 0; i < V.ItemCount(); ++i) {
        if (i) r += "|";
        for (char16_t c : V.GetItemText(i)) r += char(c);
    }
    return r;
}

TEST(ViewerDocArea, NoStyleMessageNamesTheControl) {
    TRodoVuda v;
    v.SetName(u"Viewer7");
    EXPECT_EQ(v.NoStyleMessage(), u"Style is not defined\rCreate a TRVStyle object and assign it to Viewer7.Style");
}

TEST(ViewerDocArea, WithoutStyleTheAreaPaintsTheMessageOnTheEffectiveColour) {
    struct Case {
        TRVColor Color;
        // Colour 0 is expected to end up as white, while an opaque value is used as given:
        // 0xFFC0E0FF paints red C0, green E0, blue FF.
        QRgb Background;
    } cases[] = {{0, qRgb(255, 255, 255)}, {0xFFC0E0FFu, qRgb(0xC0, 0xE0, 0xFF)}};
    for (const Case& c : cases) {
        TRodoVuda v;
        v.SetName(u"Viewer1");
        v.SetBounds(0, 0, 400, 120);
        v.DocumentArea()->SetBounds(0, 0, 400, 120);
        v.SetColor(c.Color);
        TImageCanvas painted(400, 120);
        PaintArea(v, painted.Canvas.get());
        const fmx::TRectF r = v.DocumentArea()->GetClipRect();
        // With an empty rectangle both pictures could stay blank and compare equal, so the
        // comparison below would prove nothing.
        ASSERT_GT(r.Width(), 0);
        // The same as the message painter with the control's message: nothing else is drawn.
        TImageCanvas expected(400, 120);
        v.DrawMessage(expected.Canvas.get(), r, v.NoStyleMessage());
        EXPECT_TRUE(painted.Image == expected.Image);
        // More than half of the 48000 pixels must have the exact background colour, which leaves
        // room for the text.
        EXPECT_GT(painted.Count(c.Background), 400 * 120 / 2);
        EXPECT_GT(painted.Dark(), 50);  // the two lines of text
        // Another name gives another picture.
        TImageCanvas other(400, 120);
        v.DrawMessage(other.Canvas.get(), r, u"Style is not defined\rCreate a TRVStyle object and assign it to X.Style");
        EXPECT_FALSE(painted.Image == other.Image);
    }
}

TEST(ViewerDocArea, MessageWrapsInsideTheRectangle) {
    TRodoVuda v;
    const String text = v.NoStyleMessage();
    // Both images have the same size and differ just in the rectangle passed to DrawMessage, 600
    // against 120 wide, so a difference comes from wrapping.
    TImageCanvas wide(600, 100), narrow(600, 100);
    v.DrawMessage(wide.Canvas.get(), fmx::TRectF{0, 0, 600, 100}, text);
    v.DrawMessage(narrow.Canvas.get(), fmx::TRectF{0, 0, 120, 100}, text);
    // Nothing is drawn right of a narrow rectangle, and the wrapped text takes more lines.
    auto lowestInk = [](const QImage& img, int maxX) {
        // Rows are scanned downwards, so the last dark row found is the lowest, and -1 means no
        // ink. Red alone is tested, so a transparent pixel with red 0 would count too; maxX
        // therefore has to keep the scan inside the painted rectangle.
        int lowest = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < maxX; ++x)
                if (qRed(img.pixel(x, y)) < 100) lowest = y;
        return lowest;
    };
    // The value 0 is the transparent fill from the constructor. The scan starts at 121, which
    // leaves column 120 at the rectangle's edge unchecked.
    for (int y = 0; y < 100; ++y)
        for (int x = 121; x < 600; ++x) ASSERT_EQ(narrow.Image.pixel(x, y), 0u) << x << "," << y;
    EXPECT_GT(lowestInk(narrow.Image, 120), lowestInk(wide.Image, 600));
}

TEST(ViewerDocArea, WithStyleTheDocumentPaintsThenOnPaint) {
    auto style = ViewerDocareaNewStyle();
    TRodoVuda v;
    v.SetBounds(0, 0, 300, 100);
    v.SetStyle(style.get());
    // Format measures on this canvas. It is lent for that step and taken back before painting, so
    // the null check at the end shows that painting restored the control's own canvas.
    TImageCanvas fmt(300, 100);
    v.SetTempCanvas(fmt.Canvas.get());
    v.AddNL(u"Hello world", 0, 0);
    v.Format();
    v.SetTempCanvas(nullptr);
    ASSERT_GT(v.DocumentHeight(), 0);
    int painted = 0;
    fmx::TCanvas* seen = nullptr;
    // The handler records the canvas it was given and how often it ran, so a second call, for
    // example one before the document is painted, would fail the count of 1.
    v.OnPaint = [&](TCustomRodoVuda* Sender, fmx::TCanvas* ACanvas, bool Prepaint) {
        EXPECT_EQ(Sender, &v);
        EXPECT_FALSE(Prepaint);
        seen = ACanvas;
        ++painted;
    };
    TImageCanvas img(300, 100);
    PaintArea(v, img.Canvas.get());
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(seen, img.Canvas.get());
    EXPECT_GT(img.Dark(), 20);  // the text
    EXPECT_EQ(v.TempCanvas(), nullptr);  // the control's canvas is its own again
}

// A is the source, with a style sheet, three items and a colour; B starts without a sheet, so a
// test decides whether a full copy is possible. Style is declared first and so outlives both
// controls.
class TDocumentPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Style = ViewerDocareaNewStyle();
        A = std::make_unique<TRodoVuda>();
        B = std::make_unique<TRodoVuda>();
        for (TRodoVuda* v : {A.get(), B.get()}) v->SetBounds(0, 0, 300, 200);
        A->SetStyle(Style.get());
        A->AddNL(u"Hello", 0, 0);
        // Add takes no paragraph number and continues the paragraph of "Hello", which is why the
        // copy's item 1 must not be a paragraph start.
        A->Add(u" world", 1);
        A->AddNL(u"Second", 0, 0);
        A->SetColor(0xFF336699u);
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> A, B;
    TImageCanvas Canvas{300, 200};
};

TEST_F(TDocumentPropertyTest, AssignCopiesTheDocumentThroughRVFAndFormats) {
    B->SetStyle(Style.get());
    // Existing content in the target shows that the assignment replaces the document instead of
    // appending to it.
    B->AddNL(u"old", 0, 0);
    // The assignment formats B, and formatting needs a canvas.
    B->SetTempCanvas(Canvas.Canvas.get());
    // The background colour travels in RVF when the options save and load it.
    A->SetRVFOptions(A->RVFOptions() + TRVFOptions{rvfoSaveBack});
    B->SetRVFOptions(B->RVFOptions() + TRVFOptions{rvfoLoadBack});
    // All six settings are changed on the source, including the two that must not be copied, so
    // those two staying false on B is a real result.
    A->Document()->SetFieldFormat(rvdbHTML);
    A->Document()->SetCodePage(1252);
    A->Document()->SetAutoDeleteUnusedStyles(true);
    A->Document()->SetIgnoreEscape(true);
    A->Document()->SetCheckEquality(true);
    A->Document()->SetAllowMarkdown(true);
    B->SetDocument(A->Document());
    EXPECT_EQ(Texts(*B), "Hello| world|Second");
    EXPECT_EQ(B->GetItemStyle(1), 1);
    EXPECT_FALSE(B->IsParaStart(1));
    EXPECT_EQ(B->Color(), 0xFF336699u);
    EXPECT_GT(B->DocumentHeight(), 0);  // formatted
    // Four settings copied, not CheckEquality and not AllowMarkdown.
    EXPECT_EQ(B->Document()->FieldFormat(), rvdbHTML);
    EXPECT_EQ(B->Document()->CodePage(), 1252);
    EXPECT_TRUE(B->Document()->AutoDeleteUnusedStyles());
    EXPECT_TRUE(B->Document()->IgnoreEscape());
    EXPECT_FALSE(B->Document()->CheckEquality());
    EXPECT_FALSE(B->Document()->AllowMarkdown());
    EXPECT_EQ(Texts(*A), "Hello| world|Second");  // the source keeps its document
    // The fixture's Canvas is its last member and is destroyed before B, so B must drop the
    // pointer first.
    B->SetTempCanvas(nullptr);
}

TEST_F(TDocumentPropertyTest, WhilePrintingTheCopyIsNotFormatted) {
    B->SetStyle(Style.get());
    B->SetTempCanvas(Canvas.Canvas.get());
    // With this flag the items still arrive, but the height stays 0 because the formatting step is
    // left out.
    B->Flags.Include(rvflPrinting);
    B->SetDocument(A->Document());
    EXPECT_EQ(Texts(*B), "Hello| world|Second");
    EXPECT_EQ(B->DocumentHeight(), 0);
    B->SetTempCanvas(nullptr);
}

TEST_F(TDocumentPropertyTest, OnlyTheSettingsWithoutAStyleOnEitherSideOrForTheSameOwner) {
    A->Document()->SetFieldFormat(rvdbText);
    B->SetDocument(A->Document());  // B has no style sheet
    EXPECT_EQ(B->ItemCount(), 0);
    EXPECT_EQ(B->Document()->FieldFormat(), rvdbText);

    TRodoVuda bare;
    B->SetStyle(Style.get());
    B->AddNL(u"kept", 0, 0);
    bare.Document()->SetFieldFormat(rvdbMarkdown);
    B->SetDocument(bare.Document());  // the source has no style sheet
    EXPECT_EQ(Texts(*B), "kept");
    EXPECT_EQ(B->Document()->FieldFormat(), rvdbMarkdown);

    // A copy that cleared the target before reading the source would lose "kept" here, since both
    // are the same document.
    B->SetDocument(B->Document());  // itself: the document stays
    EXPECT_EQ(Texts(*B), "kept");
}

TEST_F(TDocumentPropertyTest, NilClearsTheDocumentButNotTheExtraDocuments) {
    TRodoVuda header;
    A->SetHeader(header.RVData.get(), rvhftNormal);
    A->SetDocument(nullptr);
    EXPECT_EQ(A->ItemCount(), 0);
    EXPECT_EQ(A->HeaderRVData(), header.RVData.get());
    // The header control is a local that is destroyed before the fixture's A, so A must let go of
    // its data first.
    A->SetHeader(nullptr, rvhftNormal);
}

TEST_F(TDocumentPropertyTest, UnsupportedSourceRaisesTheAssignmentError) {
    rtl::TPersistent other;
    EXPECT_THROW(A->SetDocument(&other), rtl::EConvertError);
    // The three items of the fixture are still there, so the error has to come before the target
    // is cleared.
    EXPECT_EQ(A->ItemCount(), 3);
}

TEST_F(TDocumentPropertyTest, RegisteredAssignersAreAskedInOrder) {
    // Logs its name with "<" when asked to fill the document and ">" when asked to copy from it.
    // Returning false passes the request on to the next assigner, and true ends the search.
    struct TAssigner : TRVDocumentPropertyAssigner {
        std::string Name, *Log;
        bool Handles;
        bool AssignDocumentTo(TRVDocumentProperty*, rtl::TPersistent*) override {
            *Log += Name + ">";
            return Handles;
        }
        bool AssignToDocument(TRVDocumentProperty*, const rtl::TPersistent*) override {
            *Log += Name + "<";
            return Handles;
        }
    };
    std::string log;
    TAssigner first, second;
    first.Name = "1";
    first.Log = &log;
    first.Handles = false;
    second.Name = "2";
    second.Log = &log;
    second.Handles = true;
    RVDocumentPropertyAssigners().RegisterAssigner(&first);
    RVDocumentPropertyAssigners().RegisterAssigner(&second);
    rtl::TPersistent other;
    A->SetDocument(&other);
    A->Document()->AssignTo(&other);
    // SetDocument asks 1, which declines, then 2, giving "1<2<"; AssignTo goes through the same
    // order and adds "1>2>".
    EXPECT_EQ(log, "1<2<1>2>");
    // The registry outlives this test and holds the addresses of locals, so both must be removed
    // before they go out of scope.
    RVDocumentPropertyAssigners().UnregisterAssigner(&second);
    RVDocumentPropertyAssigners().UnregisterAssigner(&first);
    RVDocumentPropertyAssigners().UnregisterAssigner(&first);  // absent: nothing
    EXPECT_EQ(RVDocumentPropertyAssigners().Count(), 0);
}

TEST_F(TDocumentPropertyTest, LoadingStepsRaiseTheirEvents) {
    std::string log;
    A->OnNewDocument = [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, A.get());
        log += "new(" + std::to_string(A->ItemCount()) + ") ";
    };
    A->OnLoadDocument = [&](rtl::TObject*) { log += "loaded "; };
    A->Document()->DoBeforeLoading();
    A->Document()->DoAfterLoading();
    // A held three items, so "new(0)" shows that the document is already cleared when
    // OnNewDocument is raised.
    EXPECT_EQ(log, "new(0) loaded ");
}

TEST_F(TDocumentPropertyTest, DeleteUnusedStylesByFormat) {
    // An unused, non-standard text style goes only for the formats that ask for it or with
    // AutoDeleteUnusedStyles.
    struct Case {
        TRVDBFieldFormat Format;
        bool Auto;
        bool Deletes;
    } cases[] = {{rvdbText, false, false}, {rvdbRVF, false, false}, {rvdbMarkdown, false, false},
        {rvdbRTF, false, true}, {rvdbDocX, false, true}, {rvdbHTML, false, true}, {rvdbText, true, true}};
    for (const Case& c : cases) {
        Style->TextStyles()->Add()->SetStandard(false);  // unused and not standard: may go
        // Counted with the added style included, so a deletion leaves before - 1. Text styles 0
        // and 1 are used by the items of A and stay.
        const Integer before = Style->TextStyles()->Count();
        A->Document()->SetFieldFormat(c.Format);
        A->Document()->SetAutoDeleteUnusedStyles(c.Auto);
        A->Document()->DoDeleteUnusedStyles();
        EXPECT_EQ(Style->TextStyles()->Count(), c.Deletes ? before - 1 : before) << int(c.Format) << " " << c.Auto;
        // The surviving style is the last one, at index before - 1. Left in place, it would be
        // deleted together with the next case's style and spoil that count.
        if (!c.Deletes) Style->TextStyles()->Delete(before - 1);
    }
}

}  // namespace
