// The input-method text service of the editor: the text and caret the service is given, the
// selection relative to that text, and the composition drawn at the caret (recording canvas).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "EditorControlTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Canvas.h"
#include "fmx/TextService.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "support/RVTestGraphicInterface.h"

namespace {

using editortest::EditorControlTest;
using fmx::TMarkedTextAttribute;

// A service that logs what it is given, in order, and counts the times it held a caret beyond
// its text. OnSetText runs after each new text (a notification that comes back to the editor).
class TLoggingTextService : public fmx::TTextService {
public:
    TLoggingTextService() : fmx::TTextService(nullptr, true) {}
    void SetCaretPosition(const fmx::TPointF& Value) override {
        Log.push_back("caret " + RVTestNum(Value.X));
        fmx::TTextService::SetCaretPosition(Value);
        Check();
    }
    void SetText(const String& Value) override {
        Log.push_back("text " + editortest::Narrow(Value));
        fmx::TTextService::SetText(Value);
        Check();
        if (OnSetText) OnSetText();
    }
    std::vector<std::string> Log;
    int CaretBeyondText = 0;
    std::function<void()> OnSetText;

private:
    void Check() {
        if (FCaretPosition.X > float(FText.size())) ++CaretBeyondText;
    }
};

// The editor fixture with a logging service in its root edit properties.
class ImeTest : public EditorControlTest {
protected:
    void SetUp() override {
        FSavedFactory = TRVEditRootProperties::TextServiceFactory;
        TRVEditRootProperties::TextServiceFactory = [](rtl::TObject*, bool) -> std::unique_ptr<rtl::TObject> {
            return std::make_unique<TLoggingTextService>();
        };
        EditorControlTest::SetUp();
        TRVEditRootProperties::TextServiceFactory = FSavedFactory;
        Service = dynamic_cast<TLoggingTextService*>(Props()->TextService.get());
        ASSERT_NE(Service, nullptr);
    }
    TRVEditRootProperties* Props() const { return D()->RootEditProperties(); }
    // The service's text and caret as "text|caret", the item given and whether its text was.
    std::string Given() const {
        return editortest::Narrow(Service->Text()) + "|" + RVTestNum(Service->CaretPosition().X) + " item " +
               std::to_string(Props()->TextServiceItemNo) + (Props()->TextServiceUseTextItem ? " own" : " none");
    }
    // A picture (a 24 x 18 green bitmap) continuing the paragraph, or starting one.
    void AddPicture(bool NewPara) {
        auto* item = new TRVGraphicItemInfo(D(), RVGetGraphicHandler()->CreateBitmap(24, 18, true, 0xFF20A040u).release(),
            rvvaBaseline);
        item->SetSameAsPrev(!NewPara);
        D()->AddItemAsIs(u"", item);
    }

    TLoggingTextService* Service = nullptr;

private:
    TRVEditRootProperties::TTextServiceFactory FSavedFactory;
};

TEST_F(ImeTest, TheCaretItemsTextAndTheCaretIndexInItAreGiven) {
    BuildAndFormat("abc/0/0 def/1/-1");
    Caret(0, 3);
    EXPECT_EQ(Given(), "abc|2 item 0 own");
    // In the middle of an item of another style the style of that text is current.
    Caret(1, 2);
    EXPECT_EQ(Given(), "def|1 item 1 own");
}

TEST_F(ImeTest, ACaretInAPictureWithoutTextBesideItGivesEmptyText) {
    Build("abc/0/0");
    AddPicture(true);
    Build("def/0/0");
    Format();
    Caret(0, 2);
    ASSERT_EQ(Given(), "abc|1 item 0 own");
    Caret(1, 1);
    EXPECT_EQ(Given(), "|0 item 1 none");
    EXPECT_EQ(Service->CaretBeyondText, 0);
}

TEST_F(ImeTest, TheNeighbourOnTheLineStandsInForTheCaretItem) {
    // Documents: "P" is a picture continuing the paragraph, "P/new" one starting a paragraph.
    struct Case {
        const char* Doc;
        Integer CurStyle, ItemNo, Offs;
        Integer WantItemNo, WantOffs;
    };
    const Case cases[] = {
        {"bold/1/0 plain/0/-1", 0, 0, 5, 1, 1},   // end of bold, plain current: the next item
        {"bold/1/0 plain/0/-1", 0, 0, 3, 0, 3},   // inside the bold word: stays
        {"plain/0/0 bold/1/-1", 0, 1, 1, 0, 6},   // start of bold: the previous item, at its end
        {"bold/1/0 more/2/-1", 0, 0, 5, 0, 5},    // no neighbour of the current style
        {"bold/1/0 plain/0/0", 0, 0, 5, 0, 5},    // the neighbour is on the next line
        {"abc/0/0 def/1/-1", 0, 0, 4, 0, 4},      // the caret item is of the current style
        {"ab/1/0 P cd/2/-1", 0, 1, 0, 0, 3},      // before a picture: the text before it
        {"ab/1/0 P cd/2/-1", 0, 1, 1, 2, 1},      // after a picture: the text after it
        {"ab/1/0 P/new cd/2/0", 0, 1, 1, 1, 1},   // a picture alone on its line: stays
        {"ab/1/0 P/new cd/2/0", 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        E->Clear();
        for (const std::string& w : editdatatest::SplitWords(c.Doc)) {
            if (w == "P" || w == "P/new")
                AddPicture(w == "P/new");
            else
                Build(w);
        }
        Format();
        D()->SetCurTextStyleNo(c.CurStyle);
        Integer itemNo = c.ItemNo, offs = c.Offs;
        D()->UpdateTextService_UseNeighbour(itemNo, offs);
        EXPECT_EQ(itemNo, c.WantItemNo) << c.Doc << " at " << c.ItemNo << "," << c.Offs;
        EXPECT_EQ(offs, c.WantOffs) << c.Doc << " at " << c.ItemNo << "," << c.Offs;
    }
}

TEST_F(ImeTest, AtTheEndOfABoldWordWithPlainCurrentTheNextPlainItemIsGiven) {
    BuildAndFormat("bold/1/0 plain/0/-1");
    Caret(0, 3);
    E->SetCurTextStyleNo(0);
    // Inside the bold word nothing stands in for it: no text is given.
    EXPECT_EQ(Given(), "|0 item 0 none");
    Caret(0, 5);
    E->SetCurTextStyleNo(0);
    EXPECT_EQ(Given(), "plain|0 item 1 own");
}

TEST_F(ImeTest, AShorterTextGetsTheCaretFirstSoTheCaretNeverPassesTheText) {
    BuildAndFormat("abcdef/0/0 ab/0/0");
    Caret(0, 7);
    // (A caret move updates the service more than once: the first update is the one that
    // meets the old caret.)
    Service->Log.clear();
    Caret(1, 2);  // "ab" is shorter than the caret index 6
    ASSERT_GE(Service->Log.size(), 2u);
    EXPECT_EQ(Service->Log[0], "caret 1");
    EXPECT_EQ(Service->Log[1], "text ab");
    Service->Log.clear();
    Caret(0, 5);  // "abcdef" is not shorter than the caret index 1
    ASSERT_GE(Service->Log.size(), 2u);
    EXPECT_EQ(Service->Log[0], "text abcdef");
    EXPECT_EQ(Service->Log[1], "caret 4");
    EXPECT_EQ(Service->CaretBeyondText, 0);
}

TEST_F(ImeTest, AnUpdateThatComesBackFromTheServiceDoesNothingAndTheGuardIsLeftOnEveryPath) {
    BuildAndFormat("abc/0/0 xy/0/0");
    Caret(0, 1);
    int nested = 0;
    Service->OnSetText = [&] {
        ++nested;
        EXPECT_TRUE(D()->State.Contains(rvstUpdatingIME));
        const size_t before = Service->Log.size();
        E->UpdateTextService();
        EXPECT_EQ(Service->Log.size(), before);
    };
    Service->Log.clear();
    Caret(1, 3);
    // Each update gave the text and the caret once, whatever came back during it.
    EXPECT_GE(nested, 1);
    EXPECT_EQ(Service->Log.size(), size_t(2 * nested));
    EXPECT_EQ(Service->Log.back(), "caret 2");
    EXPECT_FALSE(D()->State.Contains(rvstUpdatingIME));
    // A service that fails leaves the document able to update it again.
    Service->OnSetText = [] { throw std::runtime_error("service failed"); };
    EXPECT_THROW(D()->UpdateTextService(), std::runtime_error);
    EXPECT_FALSE(D()->State.Contains(rvstUpdatingIME));
    Service->OnSetText = nullptr;
    Caret(0, 2);
    EXPECT_EQ(Given(), "abc|1 item 0 own");
}

TEST_F(ImeTest, TheSelectionIsReportedRelativeToTheTextGiven) {
    BuildAndFormat("ab/0/0 cdef/0/-1 gh/0/-1");
    struct Case {
        Integer SNo, SOffs, ENo, EOffs;
        Integer Left, Right;
    };
    const Case cases[] = {
        {0, 1, 0, 2, 0, 0},  // before the item
        {0, 2, 1, 3, 0, 2},  // from before into it
        {1, 2, 1, 4, 1, 3},  // inside it
        {1, 2, 2, 2, 1, 4},  // from inside to after it
        {2, 1, 2, 3, 4, 4},  // after it
        {2, 2, 0, 2, 0, 4},  // made backwards: normalized
    };
    for (const Case& c : cases) {
        D()->SetSelectionBounds(c.SNo, c.SOffs, c.ENo, c.EOffs);
        Props()->TextServiceItemNo = 1;
        Props()->TextServiceUseTextItem = true;
        Integer l = -1, r = -1;
        D()->GetSelectionBoundsRelativeToEditedText(l, r);
        EXPECT_EQ(l, c.Left) << c.SNo << "," << c.SOffs << " - " << c.ENo << "," << c.EOffs;
        EXPECT_EQ(r, c.Right) << c.SNo << "," << c.SOffs << " - " << c.ENo << "," << c.EOffs;
    }
    // The control's role: the start and the length.
    D()->SetSelectionBounds(1, 2, 2, 2);
    Props()->TextServiceItemNo = 1;
    Props()->TextServiceUseTextItem = true;
    Integer start = -1, length = -1;
    E->GetSelectionBounds(start, length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
    // What gives 0 and 0.
    const std::function<void()> zeroing[] = {
        [&] { Props()->TextServiceUseTextItem = false; },
        [&] { Props()->TextServiceItemNo = -1; },
        [&] { D()->State.Include(rvstNoKillFocusEvents); },
        [&] { Props()->TextServiceItemNo = 7; },  // an item number the document no longer has
    };
    for (size_t i = 0; i < std::size(zeroing); ++i) {
        Props()->TextServiceItemNo = 1;
        Props()->TextServiceUseTextItem = true;
        zeroing[i]();
        Integer l = -1, r = -1;
        D()->GetSelectionBoundsRelativeToEditedText(l, r);
        EXPECT_EQ(l, 0) << i;
        EXPECT_EQ(r, 0) << i;
        D()->State.Exclude(rvstNoKillFocusEvents);
    }
}

// ---------------------------------------------------------------- drawing the composition

class ImeDrawTest : public ImeTest {
protected:
    void SetUp() override {
        ImeTest::SetUp();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
        ASSERT_NE(GI, nullptr);
        Image = QImage(400, 300, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        RV = GI->InitDrawing(Canvas.get(), false);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
        ImeTest::TearDown();
    }
    // Draws the composition with the caret at (X, Y) (client coordinates), 20 high.
    std::vector<std::string> Draw(float X, float Y) {
        D()->Caret()->SetPos({X + E->HScrollPos(), Y + E->VScrollPos()});
        D()->Caret()->SetSize({1, 20});
        GI->ClearLog();
        D()->DrawMarkedText(RV.get(), 0, 0);
        return GI->Log;
    }
    // The number after Key in Line ("FillRectAlpha 1,2,3,4 ..." with Key "FillRectAlpha " gives
    // the four numbers).
    static std::vector<float> Numbers(const std::string& Line, const std::string& Key) {
        std::vector<float> r;
        size_t p = Line.find(Key);
        if (p == std::string::npos) return r;
        p += Key.size();
        while (p < Line.size()) {
            size_t q = p;
            while (q < Line.size() && (std::isdigit(static_cast<unsigned char>(Line[q])) || Line[q] == '.' || Line[q] == '-')) ++q;
            if (q == p) break;
            r.push_back(std::stof(Line.substr(p, q - p)));
            if (q >= Line.size() || Line[q] != ',') break;
            p = q + 1;
        }
        return r;
    }
    // The margin of the document on one side, in pixels.
    float LeftMargin() { return Style->StandardPixelsToPixels(D()->GetLeftMargin(), D()->GetPixelsPerInch()); }
    float RightMargin() { return Style->StandardPixelsToPixels(D()->GetRightMargin(), D()->GetPixelsPerInch()); }

    TRVTestGraphicInterface* GI = nullptr;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    std::unique_ptr<TRVFMXCanvas> RV;
};

TEST_F(ImeDrawTest, NothingIsDrawnWithoutAComposition) {
    BuildAndFormat("abc/0/0");
    EXPECT_TRUE(Draw(10, 10).empty());
    Service->SetMarkedText(u"", {});
    EXPECT_TRUE(Draw(10, 10).empty());
}

TEST_F(ImeDrawTest, EachAttributeUnderlinesItsCharacterAsTheTableSays) {
    BuildAndFormat("abc/0/0");
    Service->SetMarkedText(u"abcdef", {TMarkedTextAttribute::Input, TMarkedTextAttribute::TargetConverted,
                                           TMarkedTextAttribute::Converted, TMarkedTextAttribute::TargetNotConverted,
                                           TMarkedTextAttribute::InputError});
    const std::vector<std::string> log = Draw(30, 40);
    ASSERT_EQ(log.size(), 1u + 6 * 2) << ::testing::PrintToString(log);
    // The box first, then a line along the bottom of each character, raised by half its
    // thickness and moved left by as much (the canvas needs the line-pattern offset).
    const std::vector<float> box = Numbers(log[0], "FillRectAlpha ");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0], 30);
    EXPECT_EQ(box[1], 40);
    const struct {
        const char* Pen;
        float Thickness;
    } expected[] = {{"w=1 dash", 1}, {"w=2 solid", 2}, {"w=1 solid", 1}, {"w=4 solid", 4}, {"w=1 dot", 1},
                    {"w=1 dash", 1}};  // a character given no attribute is being typed
    float previousRight = -1;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const std::string& move = log[1 + 2 * i];
        const std::string& line = log[2 + 2 * i];
        EXPECT_NE(line.find(std::string("pen=FF000000 ") + expected[i].Pen), std::string::npos) << i << ": " << line;
        const std::vector<float> from = Numbers(move, "MoveTo "), to = Numbers(line, "LineTo ");
        ASSERT_EQ(from.size(), 2u);
        ASSERT_EQ(to.size(), 2u);
        const float half = expected[i].Thickness / 2;
        EXPECT_EQ(from[1], to[1]) << i;
        EXPECT_EQ(from[1], std::round(box[3]) - half) << i;
        EXPECT_LT(from[0], to[0]) << i;
        // Characters follow each other: each line starts where the one before ended (both
        // pixel-aligned, moved left by their half thickness).
        if (previousRight >= 0) {
            EXPECT_EQ(from[0] + half, previousRight) << i;
        }
        previousRight = to[0] + half;
    }
}

TEST_F(ImeDrawTest, LightTextIsComposedOnBlackAndDarkTextOnWhite) {
    BuildAndFormat("abc/0/0");
    Service->SetMarkedText(u"ka", {});
    struct Case {
        TRVColor Text;
        const char* Box;
    };
    const Case cases[] = {
        {0xFF000000u, "color=FFFFFFFF opacity=230"}, {0xFF202080u, "color=FFFFFFFF opacity=230"},
        {0xFFFFFFFFu, "color=FF000000 opacity=230"}, {0xFFFFFF00u, "color=FF000000 opacity=230"},
    };
    for (const Case& c : cases) {
        Style->TextStyles()->GetItem(D()->CurTextStyleNo())->SetColor(c.Text);
        const std::vector<std::string> log = Draw(10, 10);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log[0].find(c.Box), std::string::npos) << log[0];
        // The underlines are in the text's colour.
        char pen[16];
        std::snprintf(pen, sizeof pen, "pen=%08X", c.Text);
        EXPECT_NE(log.back().find(pen), std::string::npos) << log.back();
    }
}

TEST_F(ImeDrawTest, ACompositionNearTheRightEdgeGoesToTheNextLineFromTheLeftMargin) {
    BuildAndFormat("abc/0/0");
    Service->SetMarkedText(u"kana", {});
    const float width = D()->GetWidth();
    // 20 pixels before the right edge: the line below, from the left margin.
    std::vector<float> box = Numbers(Draw(width - 20, 40)[0], "FillRectAlpha ");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0], LeftMargin());
    EXPECT_EQ(box[1], 40 + 20);
    // 60 pixels before it there is room on the caret's line.
    box = Numbers(Draw(width - 60, 40)[0], "FillRectAlpha ");
    EXPECT_EQ(box[0], width - 60);
    EXPECT_EQ(box[1], 40);
}

TEST_F(ImeDrawTest, ALongCompositionWrapsWithinTheRoomLeft) {
    BuildAndFormat("abc/0/0");
    const std::u16string marked = u"wrapping a long composition over lines";
    Service->SetMarkedText(marked, {});
    const float width = D()->GetWidth(), x = width - 100;
    const std::vector<std::string> log = Draw(x, 40);
    std::vector<std::vector<float>> boxes;
    size_t underlines = 0;
    for (const std::string& line : log) {
        if (line.rfind("FillRectAlpha ", 0) == 0) boxes.push_back(Numbers(line, "FillRectAlpha "));
        if (line.rfind("MoveTo ", 0) == 0) ++underlines;
    }
    ASSERT_GE(boxes.size(), 3u) << ::testing::PrintToString(log);
    // Line below line, each from the caret's X and within the room right of it; every
    // character underlined once.
    for (size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_EQ(boxes[i].size(), 4u);
        EXPECT_EQ(boxes[i][0], x) << i;
        EXPECT_LE(boxes[i][2], x + 100 + 0.01) << i;
        EXPECT_EQ(boxes[i][1], i == 0 ? 40.f : boxes[i - 1][3]) << i;
    }
    EXPECT_EQ(underlines, marked.size());
    // A word that fits no line is cut between its characters.
    Service->SetMarkedText(u"incomprehensibilities", {});
    const std::vector<std::string> cut = Draw(width - 50, 40);
    EXPECT_GE(std::count_if(cut.begin(), cut.end(), [](const std::string& L) { return L.rfind("FillRectAlpha", 0) == 0; }), 2);
}

TEST_F(ImeDrawTest, RightToLeftCompositionsEndAtTheCaret) {
    Style->TextStyles()->GetItem(0)->SetBiDiMode(rvbdRightToLeft);
    BuildAndFormat("abc/0/0");
    Caret(0, 2);
    Service->SetMarkedText(u"kana", {});
    std::vector<float> box = Numbers(Draw(200, 40)[0], "FillRectAlpha ");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[2], 200, 0.01);
    EXPECT_LT(box[0], 200);
    EXPECT_EQ(box[1], 40);
    // Too near the left edge: the line below, ending at the right margin.
    box = Numbers(Draw(30, 40)[0], "FillRectAlpha ");
    EXPECT_NEAR(box[2], D()->GetWidth() - RightMargin(), 0.01);
    EXPECT_EQ(box[1], 60);
}

// While an input method composes, the caret is drawn after the composition (or at the input
// method's cursor in it); its place in the document, where the text will go, stays at the start.
TEST_F(ImeDrawTest, TheCaretIsDrawnAfterTheCompositionOrAtTheInputMethodsCursor) {
    BuildAndFormat("abc/0/0");
    fmx::TCaret* caret = D()->Caret();
    // The caret as drawn, in client coordinates.
    auto shown = [&] { return fmx::TPointF{caret->ShownPos().X - E->HScrollPos(), caret->ShownPos().Y - E->VScrollPos()}; };
    Service->SetMarkedText(u"kana", {});
    std::vector<std::string> log = Draw(30, 40);
    E->IMEStateUpdated();
    std::vector<float> box = Numbers(log[0], "FillRectAlpha ");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(shown().X, box[2], 0.01);  // right after the composed text
    EXPECT_NEAR(shown().Y, 40, 0.01);
    EXPECT_NEAR(caret->Pos().X - E->HScrollPos(), 30, 0.01);  // the text goes in here still

    // The input method's cursor after "ka": where the underline of the third character starts.
    Service->SetMarkedTextCursor(2);
    log = Draw(30, 40);
    E->IMEStateUpdated();
    ASSERT_GE(log.size(), 1u + 4 * 2);
    const std::vector<float> third = Numbers(log[1 + 2 * 2], "MoveTo ");
    ASSERT_EQ(third.size(), 2u);
    EXPECT_NEAR(shown().X, third[0], 1.0);
    EXPECT_LT(shown().X, box[2] - 1);

    // A composition that wraps: after its last character, at the top of its last line.
    Service->SetMarkedText(u"wrapping a long composition over lines", {});
    const float width = D()->GetWidth();
    log = Draw(width - 100, 40);
    E->IMEStateUpdated();
    std::vector<float> lastBox;
    for (const std::string& line : log)
        if (line.rfind("FillRectAlpha ", 0) == 0) lastBox = Numbers(line, "FillRectAlpha ");
    ASSERT_EQ(lastBox.size(), 4u);
    EXPECT_GT(lastBox[1], 40);
    EXPECT_NEAR(shown().X, lastBox[2], 0.01);
    EXPECT_NEAR(shown().Y, lastBox[1], 0.01);

    // The composition ends: the caret is drawn at its place again.
    Service->SetMarkedText(u"", {});
    E->IMEStateUpdated();
    EXPECT_EQ(caret->ShownPos().X, caret->Pos().X);
    EXPECT_EQ(caret->ShownPos().Y, caret->Pos().Y);
}

TEST_F(ImeDrawTest, ARightToLeftCompositionHasTheCaretAtItsLeftEnd) {
    Style->TextStyles()->GetItem(0)->SetBiDiMode(rvbdRightToLeft);
    BuildAndFormat("abc/0/0");
    Caret(0, 2);
    Service->SetMarkedText(u"kana", {});
    const std::vector<float> box = Numbers(Draw(200, 40)[0], "FillRectAlpha ");
    E->IMEStateUpdated();
    ASSERT_EQ(box.size(), 4u);
    fmx::TCaret* caret = D()->Caret();
    // The caret stands just left of the text, as it stands left of typed right-to-left text.
    EXPECT_NEAR(caret->ShownPos().X - E->HScrollPos() + caret->Size().Width(), box[0], 0.01);
    EXPECT_NEAR(caret->ShownPos().Y - E->VScrollPos(), 40, 0.01);
}

// A real composition on a real canvas, written to build/editing/ime_composition.png for a look:
// "Typing " with the composition "nihongo" after it, its second clause being converted.
TEST(ImeRendered, ACompositionOverTheDocument) {
    static const bool init = (fmxRVStyleInitialization(), true);
    (void)init;
    auto saved = TRVEditRootProperties::TextServiceFactory;
    TRVEditRootProperties::TextServiceFactory = [](rtl::TObject*, bool) -> std::unique_ptr<rtl::TObject> {
        return std::make_unique<fmx::TTextService>();
    };
    auto style = std::make_unique<TRVStyle>();  // the framework's own drawing interface
    while (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    style->TextStyles()->GetItem(0)->SetSize(16);
    auto edit = std::make_unique<TRodoVudaEdit>();
    TRVEditRootProperties::TextServiceFactory = saved;
    QImage image(360, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    edit->SetBounds(0, 0, 360, 80);
    edit->SetStyle(style.get());
    edit->SetTempCanvas(&canvas);
    edit->AddNL(u"Typing ", 0, 0);
    edit->Format();
    edit->SetFocus();
    auto* data = static_cast<TRVEditRVData*>(edit->RVData.get());
    data->SetSelectionBounds(0, 8, 0, 8);
    data->DoOnSelection(false);
    auto* service = dynamic_cast<fmx::TTextService*>(data->RootEditProperties()->TextService.get());
    ASSERT_NE(service, nullptr);
    std::vector<TMarkedTextAttribute> attributes(7, TMarkedTextAttribute::Converted);
    for (size_t i = 4; i < 7; ++i) attributes[i] = TMarkedTextAttribute::TargetConverted;
    service->SetMarkedText(u"nihongo", attributes);
    TRVGraphicInterface* gi = style->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, false);
    data->PaintTo(rv.get(), fmx::TRectF{0, 0, 360, 80}, false, false, false, false, true, 0, 0, 0,
        data->DrawItems->Count() - 1, nullptr, nullptr, false, false);
    gi->DoneDrawing(rv, false);
    edit->SetTempCanvas(nullptr);
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/editing");
    QDir().mkpath(dir);
    image.save(dir + "/ime_composition.png");
    // Ink right of the typed text, where the composition stands on its white box.
    const fmx::TPointF caret = data->Caret()->Pos();
    int dark = 0;
    for (int y = int(caret.Y); y < std::min(80, int(caret.Y) + 24); ++y)
        for (int x = int(caret.X) + 1; x < std::min(360, int(caret.X) + 70); ++x) {
            const QRgb p = image.pixel(x, y);
            dark += qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    EXPECT_GT(dark, 40);
    edit.reset();
}

}  // namespace
