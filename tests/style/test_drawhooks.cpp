// The style sheet's drawing hooks: events that take the work over, colours under selection,
// hover and themes, selected text, backgrounds, checkpoint and page-break marks, and the search
// for the next tab stop. Checked through the recording canvas with short traces; the marks are
// also drawn on a real canvas and written to build/style/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "StyleTestUtil.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrInFM.h"
#include "layout/fmxCRVFData.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// The recording canvas, with the reference-canvas transform written to the trace.
class TScalingTestGI : public TRVTestGraphicInterface {
public:
    // Only records the call and leaves the canvas unscaled. That is why the recording canvas still
    // measures characters 10 units wide on the reference canvas, which the expected clip of the
    // reference-canvas test depends on.
    void ScaleCanvasTransform(TRVFMXCanvas*, TRVCanvasStoreTransformParams&, Integer ScaleFactor) override {
        Log.push_back("ScaleCanvasTransform 1/" + std::to_string(ScaleFactor));
    }
    // The counterpart of ScaleCanvasTransform; with both in the trace a test can see whether the
    // transform is put back before the next drawing step.
    void RestoreCanvasTransform(TRVFMXCanvas*, const TRVCanvasStoreTransformParams&) override {
        Log.push_back("RestoreCanvasTransform");
    }
};

// Factory function registered by SetUp, so that the sheet draws through TScalingTestGI.
std::unique_ptr<TRVGraphicInterface> DrawhooksMakeTestGI() { return std::make_unique<TScalingTestGI>(); }

// A laid-out document of a fixed width with root properties of its own, without a style sheet
// and without root flags.
class TTestFormattedData : public rvtest::TRVTestFormattedData {
public:
    TTestFormattedData() : rvtest::TRVTestFormattedData(false) {
        // Replaces the flags left by the base constructor with an empty set.
        SetFlags({});
        // The page-break tests compute the right edge from this width: 200 less the 8 units of the
        // triangle and less the horizontal shift.
        Width = 200;
    }
};

class DrawHooksTest : public ::testing::Test {
protected:
    // Registers the factory class before the sheet exists and resets it once the interface has
    // been fetched, so other sheets are unaffected. The log is cleared last, because many tests
    // compare the whole trace and must not see what creating the sheet may have recorded.
    void SetUp() override {
        styletest::Init();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(DrawhooksMakeTestGI);
        Sheet = std::make_unique<TRVStyle>();
        GI = dynamic_cast<TScalingTestGI*>(Sheet->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        GI->ClearLog();
    }
    TRVFMXCanvas* Cv() { return TRVTestGraphicInterface::FakeCanvas(0); }
    // A second canvas, handed over as the reference canvas whose finer units are used for
    // measuring.
    TRVFMXCanvas* Ref() { return TRVTestGraphicInterface::FakeCanvas(1); }

    // Handlers set on the sheet capture locals of the tests by reference, so nothing may be drawn
    // through it once a test body has returned.
    std::unique_ptr<TRVStyle> Sheet;
    TScalingTestGI* GI = nullptr;
    std::vector<std::string> Events;
};

// ---------------------------------------------------------------- applying styles

TEST_F(DrawHooksTest, ApplyStyleHandlerThatTakesOverSuppressesTheFontAndTheAfterEvent) {
    Sheet->TextStyles()->Items(1)->SetFontName(u"Courier New");
    // Records the font family at the moment of the event: "Courier New" proves that the style's
    // font is already on the canvas when OnAfterApplyStyle runs.
    Sheet->OnAfterApplyStyle = [&](TRVStyle* Sender, TRVFMXCanvas*, Integer StyleNo) {
        EXPECT_EQ(Sender, Sheet.get());
        Events.push_back("after " + std::to_string(StyleNo) + " " + rtl::ToUTF8(GI->GetFont(Cv())->Family()));
    };
    bool takeOver = false;
    Sheet->OnApplyStyle = [&](TRVStyle*, TRVFMXCanvas*, Integer StyleNo, const TRVScreenAndDevice*, bool& DoDefault) {
        // The flag arrives as true, so a handler that leaves it alone gets the default work.
        EXPECT_TRUE(DoDefault);
        Events.push_back("apply " + std::to_string(StyleNo));
        if (takeOver) DoDefault = false;
    };
    GI->GetFont(Cv())->SetFamily(u"Mine");
    Sheet->ApplyStyle(Cv(), 1, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
    EXPECT_EQ(Events, (std::vector<std::string>{"apply 1", "after 1 Courier New"}));

    Events.clear();
    takeOver = true;
    // Resets the family left by the first call; if "Mine" is still there afterwards, the style's
    // font was not applied.
    GI->GetFont(Cv())->SetFamily(u"Mine");
    Sheet->ApplyStyle(Cv(), 1, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
    EXPECT_EQ(Events, (std::vector<std::string>{"apply 1"}));
    // With DoDefault cleared neither the font is selected nor the after event raised; the event
    // list above has just the one entry.
    EXPECT_EQ(GI->GetFont(Cv())->Family(), u"Mine");
}

// Runs three sheet methods through one table of member pointers, first with a handler that lets
// the default run and then with one that takes over. Each method must name exactly the parts it is
// about to colour.
TEST_F(DrawHooksTest, ColourHooksAskForTheirPartsAndMayTakeOver) {
    TFontInfo* f = Sheet->TextStyles()->Items(1);  // "Heading": blue text
    f->SetBackColor(0xFF00FF00);
    using Hook = void (TRVStyle::*)(TRVFMXCanvas*, Integer, TRVTextDrawStates, bool, TRVColorMode, bool,
        const rtl::TObject*);
    // Text and Back are the colours before grey conversion. Where a method does not touch a part,
    // the entry repeats the colour preset on the canvas: ApplyStyleBackColor leaves the text at
    // 0xFF123456.
    const struct {
        Hook H;
        TRVColoredParts Parts;
        TRVColor Text, Back;  // what the default sets
    } cases[] = {
        {&TRVStyle::ApplyStyleColor, {rvcpBack, rvcpText}, 0xFF0000FF, 0xFF00FF00},
        {&TRVStyle::ApplyStyleBackColor, {rvcpBack}, 0xFF123456, 0xFF00FF00},
        {&TRVStyle::ApplyStyleTextColor, {rvcpText}, 0xFF0000FF, 0xFF654321},
    };
    for (bool takeOver : {false, true}) {
        for (const auto& c : cases) {
            // Declared inside the loop so that a hook which raises no event leaves an empty set
            // and fails the comparison.
            TRVColoredParts asked;
            Sheet->OnApplyStyleColor = [&](TRVStyle*, TRVFMXCanvas*, Integer StyleNo, TRVTextDrawStates, TRVColoredParts
                ApplyTo, bool Printing, TRVColorMode Mode, bool Dark, bool& DoDefault) {
                EXPECT_EQ(StyleNo, 1);
                EXPECT_TRUE(Printing);
                EXPECT_EQ(Mode, rvcmGrayScale);
                EXPECT_FALSE(Dark);
                asked = ApplyTo;
                if (takeOver) DoDefault = false;
            };
            // Preset colours that no style uses: a part still showing its preset has not been
            // written.
            GI->SetFontColor(Cv(), 0xFF123456);
            GI->SetBrush(Cv(), 0xFF654321, 255);
            (Sheet.get()->*c.H)(Cv(), 1, {}, true, rvcmGrayScale, false, nullptr);
            EXPECT_TRUE(asked == c.Parts);
            if (takeOver) {
                // After a takeover both presets must survive, whichever parts were asked for.
                EXPECT_EQ(GI->GetFontColor(Cv()), 0xFF123456u);
                EXPECT_EQ(GI->GetBrushColor(Cv()), 0xFF654321u);
            } else {
                // Printing in grey scale: the colours go through the grey conversion.
                EXPECT_EQ(GI->GetFontColor(Cv()), c.Text == 0xFF123456 ? c.Text : RVColorToGrayscale(c.Text));
                // A preset that was not touched is compared as it is, since it never went through
                // the grey conversion; the style's colour is expected converted.
                EXPECT_EQ(GI->GetBrushColor(Cv()), c.Back == 0xFF654321 ? c.Back : RVColorToGrayscale(c.Back));
            }
        }
    }
}

// With an opaque selection the text gets the selection colours. With a translucent one it keeps
// its own, black on yellow here, because the selection is then a half-transparent fill over the
// selected characters.
TEST_F(DrawHooksTest, TranslucentSelectionKeepsTheNormalColours) {
    Sheet->SetColorProperty(rvscpSelColor, 0xFF000001);
    Sheet->SetColorProperty(rvscpSelTextColor, 0xFF000002);
    Sheet->TextStyles()->Items(0)->SetBackColor(0xFFFFFF00);
    Sheet->ApplyStyleColor(Cv(), 0, {rvtsSelected, rvtsControlFocused}, false, rvcmColor, false, nullptr);
    EXPECT_EQ(GI->GetFontColor(Cv()), 0xFF000002u);
    EXPECT_EQ(GI->GetBrushColor(Cv()), 0xFF000001u);
    // Half opacity: the fills in the traces of this file show 50000 as 128.
    Sheet->SetSelOpacity(50000);
    Sheet->ApplyStyleColor(Cv(), 0, {rvtsSelected, rvtsControlFocused}, false, rvcmColor, false, nullptr);
    EXPECT_EQ(GI->GetFontColor(Cv()), rvclBlack);
    EXPECT_EQ(GI->GetBrushColor(Cv()), 0xFFFFFF00u);
}

TEST_F(DrawHooksTest, EmptySelectedPieceReappliesItsColoursThroughTheSheet) {
    // The leading space of an empty selected piece is filled in the style's own colours, and
    // the colour event sees that request with the piece's style.
    Sheet->TextStyles()->Items(3)->SetBackColor(0xFFABCDEF);
    TRVTextDrawStates seen;
    // No style has the number -1, so the value shows whether the event was raised at all.
    Integer seenStyle = -1;
    Sheet->OnApplyStyleColor = [&](TRVStyle*, TRVFMXCanvas*, Integer StyleNo, TRVTextDrawStates DS, TRVColoredParts,
                                   bool, TRVColorMode, bool, bool&) {
        seenStyle = StyleNo;
        seen = DS;
    };
    // Leaves a foreign brush colour on the canvas; the expected fill can appear only if the
    // style's own background is applied again before filling.
    GI->SetBrush(Cv(), 0xFF000001, 255);
    Sheet->DrawStyleText(u"", Cv(), 0, 1, 3, nullptr, 6, 10, 20, 6, 16, 0, 0, 0, {rvtsSelected}, false, false,
        false, rvcmColor, false, rvbdUnspecified, nullptr, -1, -1, nullptr, nullptr);
    EXPECT_EQ(seenStyle, 3);
    // The piece was drawn with rvtsSelected, yet the request for its colours must come without it.
    // The filled space starts at x 10 and is 6 wide, hence 10 to 16, and 16 high, hence 20 to 36.
    EXPECT_FALSE(seen.Contains(rvtsSelected));
    EXPECT_NE(GI->LogText().find("FillRect 10,20,16,36 brush=FFABCDEF"), std::string::npos) << GI->LogText();
}

// ---------------------------------------------------------------- text

TEST_F(DrawHooksTest, DrawStyleTextTellsTheHandlerWhatIsDrawn) {
    TTestFormattedData doc;
    // Captured by reference, so changing it later switches the same handler from taking over to
    // letting the default run.
    bool takeOver = true;
    Sheet->OnDrawStyleText = [&](TRVStyle* Sender, const String& s, TRVFMXCanvas*, Integer StyleNo, TRVCoord,
                                 TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord, TRVCoord, TRVCoord, Integer,
                                 TRVTextDrawStates, bool, bool, bool, TRVColorMode, bool, TRVBiDiMode, TRVFMXCanvas*,
                                 Integer, Integer, const TRVScreenAndDevice*, bool& DoDefault) {
        // Item number, offset and document are not arguments of the event; the handler reads them
        // from the sheet, so DrawStyleText has to store them there before raising it.
        Events.push_back(rtl::ToUTF8(s) + " style " + std::to_string(StyleNo) + " at " + RVTestNum(ALeft) + "," +
                         RVTestNum(ATop) + " w " + RVTestNum(AWidth) + " item " + std::to_string(Sender->ItemNo) +
                         " offset " + std::to_string(Sender->OffsetInItem) +
                         (Sender->RVData == &doc ? " doc" : " ?"));
        if (takeOver) DoDefault = false;
    };
    auto draw = [&] {
        // Draws item 7 at offset 4 with style 2, the values that come back in the event text.
        Sheet->DrawStyleText(u"abc", Cv(), 7, 4, 2, &doc, 0, 10, 20, 30, 16, 0, 30, 0, {}, false, false, false,
            rvcmColor, false, rvbdUnspecified, nullptr, -1, -1, nullptr, nullptr);
    };
    draw();
    EXPECT_EQ(Events, (std::vector<std::string>{"abc style 2 at 10,20 w 30 item 7 offset 4 doc"}));
    // The takeover leaves the trace empty, without even a background.
    EXPECT_EQ(GI->LogText(), "");
    takeOver = false;
    draw();
    EXPECT_EQ(GI->LogText(), "TextOut 10,20 \"abc\" bg=30x16 brush=FFFFFFFF font=FF000000\n");
}

// Text "abcdef" at x 10 (characters 10 units wide), 16 high at y 20; characters 2..3 selected.
class SelectedTextTest : public DrawHooksTest {
protected:
    // Index1 and Index2 count from 1 and both are included: character n covers 10 * n to 10 * n +
    // 10, so 2 to 3 spans x 20 to 40. The state passed in has no rvtsSelected; ColorApplied tells
    // the sheet that the selection colours are already on the canvas.
    void DrawSelected(Integer Index1, Integer Index2, TRVFMXCanvas* RefCanvas = nullptr, bool ColorApplied = false) {
        Sheet->DrawSelectedStyleText(u"abcdef", Cv(), 0, 1, 0, nullptr, 0, 10, 20, 60, 16, 0, 60, 0,
            {rvtsControlFocused}, false, false, false, rvcmColor, false, rvbdUnspecified, RefCanvas, Index1, Index2, -1,
            -1, nullptr, ColorApplied);
    }
};

TEST_F(SelectedTextTest, OpaqueSelectionDrawsTheTextClippedToTheSelectedCharacters) {
    // Keeps the states of the last text drawn, so the checks can tell what DrawSelectedStyleText
    // added to those it was given.
    TRVTextDrawStates drawn;
    Sheet->OnDrawStyleText = [&](TRVStyle*, const String&, TRVFMXCanvas*, Integer, TRVCoord, TRVCoord, TRVCoord,
                                 TRVCoord, TRVCoord, TRVCoord, TRVCoord, Integer, TRVTextDrawStates DS, bool, bool, bool,
                                 TRVColorMode, bool, TRVBiDiMode, TRVFMXCanvas*, Integer, Integer,
                                 const TRVScreenAndDevice* PSaD, bool&) {
        drawn = DS;
        EXPECT_EQ(PSaD, nullptr);
    };
    DrawSelected(2, 3, nullptr, true);
    // The clip reaches from the text's top to the underline's bottom (ascent 12 + 0.5 + 1 =
    // 13.5) or the text height plus a pixel, whichever is lower: 20 + 17.
    EXPECT_EQ(GI->LogText(),
        "SaveCanvasState 1\n"
        "IntersectClipRect 20,20,40,37\n"
        "TextOut 10,20 \"abcdef\" bg=60x16 brush=FFFFFFFF font=FF000000\n"
        "RestoreCanvasState 1\n");
    // With the colours already applied the sheet adds rvtsSelected by itself, and the state that
    // was passed in is kept.
    EXPECT_TRUE(drawn.Contains(rvtsSelected));
    EXPECT_TRUE(drawn.Contains(rvtsControlFocused));

    // Without the selection colours applied the state stays as given.
    GI->ClearLog();
    DrawSelected(2, 3, nullptr, false);
    EXPECT_FALSE(drawn.Contains(rvtsSelected));
    // An empty range draws nothing, and the clipping is restored all the same.
    GI->ClearLog();
    // The first index lies behind the second. Saving and restoring must still come in pairs; the
    // number 3 counts the third save since the test began.
    DrawSelected(4, 3);
    EXPECT_EQ(GI->LogText(), "SaveCanvasState 3\nRestoreCanvasState 3\n");
    // A range past the end of the text stops at its last character.
    GI->ClearLog();
    // The end 99 is cut to character 6, whose right edge is 70; the left edge of character 3 is
    // 30.
    DrawSelected(3, 99);
    EXPECT_NE(GI->LogText().find("IntersectClipRect 30,20,70,37\n"), std::string::npos) << GI->LogText();
}

// The clip must reach down to a thick underline, or the selection would cut it off. The bottom is
// 42, that is 22 below the top of the text, where the text height plus a pixel alone would give
// 37.
TEST_F(SelectedTextTest, UnderlineBelowTheTextWidensTheClip) {
    // A thick underline reaches below the text: ascent 12 - (-0.5) + 1 + 1 more for thick.
    TFontInfo* f = Sheet->TextStyles()->Items(0);
    f->SetStyle({fmx::fsUnderline});
    f->SetUnderlineType(rvutThick);
    // Moves the underline well below the baseline (a negative position is under it), so that it
    // and not the text height decides the bottom of the clip.
    GI->OutlineMetrics.otmsUnderscorePosition = -6;
    GI->OutlineMetrics.otmsUnderscoreSize = 2;
    DrawSelected(1, 6);
    EXPECT_NE(GI->LogText().find("SaveCanvasState"), std::string::npos);
    // The whole text leaves the clipping alone; so check the bottom through a partial range.
    GI->ClearLog();
    DrawSelected(1, 2);
    // A range starting at the first character opens the clip by 1000 to the left, 10 - 1000 =
    // -990, so ink reaching out before the text is kept. The right edge stays at 30, the end of
    // character 2.
    EXPECT_NE(GI->LogText().find("IntersectClipRect -990,20,30,42\n"), std::string::npos) << GI->LogText();
    // Not underlined but of a thick kind: the text height decides.
    f->SetStyle({});
    GI->ClearLog();
    DrawSelected(1, 2);
    // The type is still rvutThick, but without fsUnderline it must not count: the bottom is 20 +
    // 16 + 1 = 37 again.
    EXPECT_NE(GI->LogText().find("IntersectClipRect -990,20,30,37\n"), std::string::npos) << GI->LogText();
}

// A translucent selection is a fill over text that has already been drawn, with the same extents
// as the clip of the opaque one. Drawing the text a second time is not expected, which the handler
// would notice.
TEST_F(SelectedTextTest, TranslucentSelectionOnlyFillsTheSelectedCharacters) {
    Sheet->SetSelOpacity(50000);
    Sheet->SetColorProperty(rvscpSelColor, 0xFF0000FF);
    bool drawnText = false;
    Sheet->OnDrawStyleText = [&](TRVStyle*, const String&, TRVFMXCanvas*, Integer, TRVCoord, TRVCoord, TRVCoord,
                                 TRVCoord, TRVCoord, TRVCoord, TRVCoord, Integer, TRVTextDrawStates, bool, bool, bool,
                                 TRVColorMode, bool, TRVBiDiMode, TRVFMXCanvas*, Integer, Integer,
                                 const TRVScreenAndDevice*, bool&) { drawnText = true; };
    DrawSelected(2, 3);
    EXPECT_EQ(GI->LogText(), "FillRectAlpha 20,20,40,37 color=FF0000FF opacity=128\n");
    EXPECT_FALSE(drawnText);
}

// The clip is computed in reference units. The left edge of the text is 10 * 100 = 1000; character
// 2 starts 10 units further on and character 3 ends 30 units on, giving 1010 and 1030. Top and
// bottom are 20 and 37 times 100.
TEST_F(SelectedTextTest, ReferenceCanvasComputesTheClipAtItsScale) {
    DrawSelected(2, 3, Ref());
    const std::string log = GI->LogText();
    // The clip in units of the reference canvas (left, top and bottom a hundred times; the
    // recording canvas measures the characters 10 wide on the reference canvas too), the
    // transform put back before the text is drawn (with the reference canvas's advances).
    const std::string head =
        "SaveCanvasState 1\n"
        "ScaleCanvasTransform 1/100\n"
        "IntersectClipRect 1010,2000,1030,3700\n"
        "RestoreCanvasTransform\n"
        "ScaleCanvasTransform 1/100\n"
        "TextOutWithDX 1000,2000 \"abcdef\"";
    // Compares just the beginning, since the entry continues after the text with details that are
    // not checked here.
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    // The clipping is undone last, after the text has been drawn at the scale of the reference
    // canvas.
    EXPECT_EQ(GI->Log.back(), "RestoreCanvasState 1");
}

// ---------------------------------------------------------------- backgrounds

TEST_F(DrawHooksTest, TextBackgroundOfSimpleKindCannotBeTakenOver) {
    Sheet->TextStyles()->Items(0)->SetBackColor(0xFFFFFF00);
    TTestFormattedData doc;
    // With rvtbkSimple the background is painted whatever the handler answers. With the two other
    // kinds the takeover leaves it out.
    const struct {
        TRVTextBackgroundKind Kind;
        bool HandlerTakesOver;
        bool Painted;
    } cases[] = {
        {rvtbkSimple, false, true}, {rvtbkSimple, true, true},  {rvtbkItems, false, true},
        {rvtbkItems, true, false},  {rvtbkLines, true, false},
    };
    for (const auto& c : cases) {
        Sheet->SetTextBackgroundKind(c.Kind);
        Sheet->OnDrawTextBack = [&](TRVStyle* Sender, TRVFMXCanvas*, Integer StyleNo, TRVCoord, TRVCoord, TRVCoord,
                                    TRVCoord, TRVTextDrawStates, bool& DoDefault) {
            // The sheet must hold the item number and the document while the event runs, as for
            // text.
            EXPECT_EQ(StyleNo, 0);
            EXPECT_EQ(Sender->ItemNo, 5);
            EXPECT_EQ(Sender->RVData, &doc);
            if (c.HandlerTakesOver) DoDefault = false;
        };
        // Each case compares the complete trace, so the fill of the case before has to go.
        GI->ClearLog();
        Sheet->DrawTextBack(Cv(), 5, 0, &doc, 10, 20, 30, 16, {}, false, rvcmColor, false, nullptr);
        EXPECT_EQ(GI->LogText(), c.Painted ? "FillRect 10,20,40,36 brush=FFFFFF00\n" : "")
            << int(c.Kind) << " " << c.HandlerTakesOver;
    }
    // No background colour: nothing is filled.
    Sheet->OnDrawTextBack = nullptr;
    // The handler is removed as well, so the empty trace is due to the missing colour and not to a
    // takeover.
    Sheet->TextStyles()->Items(0)->SetBackColor(rvclNone);
    GI->ClearLog();
    Sheet->DrawTextBack(Cv(), 5, 0, &doc, 10, 20, 30, 16, {}, false, rvcmColor, false, nullptr);
    EXPECT_EQ(GI->LogText(), "");
}

TEST_F(DrawHooksTest, ParagraphBackgroundIsTheStylesAndMayBeTakenOver) {
    Sheet->ParaStyles()->Items(1)->Background()->SetColor(0xFFC0C0FF);
    Sheet->ParaStyles()->Items(1)->Background()->SetOpacity(50000);
    // The fill reaches one unit beyond the rectangle to the right and at the bottom: 110 and 60
    // become 111 and 61.
    Sheet->DrawParaBack(Cv(), 1, fmx::TRectF{10, 20, 110, 60}, false, rvcmColor, false, true, nullptr);
    EXPECT_EQ(GI->LogText(), "FillRectAlpha 10,20,111,61 color=FFC0C0FF opacity=128\n");
    GI->ClearLog();
    Sheet->OnDrawParaBack = [&](TRVStyle*, TRVFMXCanvas*, Integer ParaNo, const fmx::TRectF& R, bool& DoDefault) {
        EXPECT_EQ(ParaNo, 1);
        // The handler gets the rectangle as passed in, without the extra unit of the default fill.
        EXPECT_EQ(R.Right, 110);
        DoDefault = false;
    };
    Sheet->DrawParaBack(Cv(), 1, fmx::TRectF{10, 20, 110, 60}, false, rvcmColor, false, true, nullptr);
    EXPECT_EQ(GI->LogText(), "");
}

// ---------------------------------------------------------------- checkpoints and page breaks

TEST_F(DrawHooksTest, CheckpointIsACircleAndADottedLine) {
    // A wrapper without a canvas: it asks for the half-pixel offset of line patterns.
    TRVFMXCanvas cv(nullptr, rvclBlack);
    TTestFormattedData doc;
    // The circle has its centre at 30,20 and a radius of 2. The line starts at 15 less the shift
    // of 10 plus the half pixel, 5.5, and is 100 long, so it ends at 105.5.
    Sheet->DrawCheckpoint(&cv, 30, 20, 15, 100, &doc, 3, 10, false, nullptr);
    EXPECT_EQ(GI->LogText(),
        "Ellipse 28,18,32,22 pen=FF008000 w=1 solid brush=none\n"
        "MoveTo 5.5,20\n"
        "LineTo 105.5,20 pen=FF008000 w=1 dot\n");
    // The checkpoint at the end of a document has no item, so no circle; with an event it
    // takes the event colour.
    GI->ClearLog();
    // The item number -1 means no item. The shift is 0 here, so the line starts at 15.5.
    Sheet->DrawCheckpoint(&cv, 30, 20, 15, 100, &doc, -1, 0, true, nullptr);
    EXPECT_EQ(GI->LogText(), "MoveTo 15.5,20\nLineTo 115.5,20 pen=FF00FF00 w=1 dot\n");
}

// Draws both marks for each case and reads the pen back. Both sheet colours get the same setting,
// so one expected value serves the two marks.
TEST_F(DrawHooksTest, MarkColoursFollowTheThemeAndDarkMode) {
    TRVFMXCanvas cv(nullptr, rvclBlack);
    TTestFormattedData doc;
    const struct {
        bool Themes, Dark;
        TRVColor Setting, Want;
    } cases[] = {
        {true, false, rvclBlack, 0xFF336699},                               // theme text colour
        {true, false, 0xFF008000, 0xFF008000},                              // not black: kept
        {false, true, 0xFF008000, RVInvertColorLightness(0xFF008000)},      // dark mode
        {false, false, rvclBlack, rvclBlack},
    };
    // Present in all cases, but it may be used only when UseThemes is on and the mark's own colour
    // is black.
    doc.Props.TextColor = 0xFF336699;
    for (const auto& c : cases) {
        doc.Props.UseThemes = c.Themes;
        doc.Props.DarkMode = c.Dark;
        Sheet->SetColorProperty(rvscpCheckpointColor, c.Setting);
        Sheet->SetColorProperty(rvscpPageBreakColor, c.Setting);
        TRVColor pen;
        TRVCoord w;
        TRVPenStyle st;
        // RaiseEvent is false, so the pen comes from the checkpoint colour set above and not from
        // the event colour.
        Sheet->DrawCheckpoint(&cv, 30, 20, 15, 100, &doc, 0, 0, false, nullptr);
        GI->GetPen(&cv, pen, w, st);
        EXPECT_EQ(pen, c.Want) << std::hex << c.Setting;
        Sheet->DrawPageBreak(&cv, 20, 0, rvpbPageBreak, nullptr, &doc, 0);
        GI->GetPen(&cv, pen, w, st);
        EXPECT_EQ(pen, c.Want) << std::hex << c.Setting;
    }
}

// The marks ask the document they are drawn for only through IRVStyleDocument: any object that
// implements it answers (here one that is no document at all), and an object that does not keeps
// the sheet's colours and counts as 0 wide.
TEST_F(DrawHooksTest, MarksAskTheDocumentThroughTheSheetsInterface) {
    // Implements IRVStyleDocument beside rtl::TPersistent, so the sheet can be given it as a
    // document and has to find the interface on the object itself. Returning true goes with the
    // three values having been filled in.
    struct TStubDocument : rtl::TPersistent, IRVStyleDocument {
        bool GetStyleDocumentColors(bool& UseThemes, TRVColor& TextColor, bool& DarkMode) override {
            UseThemes = true;
            TextColor = 0xFF336699;
            DarkMode = false;
            return true;
        }
        TRVCoord GetStyleDocumentWidth() override { return 120; }
    } stub;
    // Black is the setting a theme colour replaces; with another one the stub's text colour would
    // not show up in the trace.
    Sheet->SetColorProperty(rvscpPageBreakColor, rvclBlack);
    // The stub is 120 wide and the shift is 10: the triangle ends at 110, the line ends 8 earlier
    // at 102, and it starts at -10.
    Sheet->DrawPageBreak(Cv(), 50, 10, rvpbPageBreak, nullptr, &stub, 0);
    EXPECT_EQ(GI->LogText(),
        "MoveTo -10,50\n"
        "LineTo 102,50 pen=FF336699 w=1 solid\n"
        "Polygon (102,50) (110,58) (102,58) pen=FF336699 w=1 solid brush=FFFFFFFF\n");
    GI->ClearLog();
    rtl::TPersistent plain;
    // Without the interface the width counts as 0, so the tip lies at -10 and the line runs
    // backwards to -18. The colour stays the black set on the sheet.
    Sheet->DrawPageBreak(Cv(), 50, 10, rvpbPageBreak, nullptr, &plain, 0);
    EXPECT_EQ(GI->LogText(),
        "MoveTo -10,50\n"
        "LineTo -18,50 pen=FF000000 w=1 solid\n"
        "Polygon (-18,50) (-10,58) (-18,58) pen=FF000000 w=1 solid brush=FFFFFFFF\n");
}

TEST_F(DrawHooksTest, PageBreakIsALineWithATriangleAtTheDocumentsRightEdge) {
    TTestFormattedData doc;  // 200 wide
    // The triangle's tip is at 200 - 10 = 190 and the line ends 8 before it, at 182. The shift
    // moves the start to -10 too.
    Sheet->DrawPageBreak(Cv(), 50, 10, rvpbPageBreak, nullptr, &doc, 2);
    EXPECT_EQ(GI->LogText(),
        "MoveTo -10,50\n"
        "LineTo 182,50 pen=FFA9A9A9 w=1 solid\n"
        "Polygon (182,50) (190,58) (182,58) pen=FFA9A9A9 w=1 solid brush=FFFFFFFF\n");
    // A soft page break in dark mode: its own colour, and the triangle filled dark.
    GI->ClearLog();
    doc.Props.DarkMode = true;
    Sheet->DrawPageBreak(Cv(), 50, 0, rvpbSoftPageBreak, nullptr, &doc, 2);
    // The expected colours go through the same inversion function as the drawing, so the test
    // checks that it is applied and not what it yields. The buffer holds eight hexadecimal digits
    // and the terminating zero.
    const std::string pen = "pen=" + [] {
        char b[9];
        std::snprintf(b, sizeof b, "%08X", RVInvertColorLightness(0xFFD3D3D3));
        return std::string(b);
    }();
    char fill[9];
    std::snprintf(fill, sizeof fill, "%08X", RVInvertColorLightness(rvclWhite));
    EXPECT_EQ(GI->LogText(), "MoveTo 0,50\n"
                             "LineTo 192,50 " + pen + " w=1 solid\n"
                             "Polygon (192,50) (200,58) (192,58) " + pen + " w=1 solid brush=" + fill + "\n");
}

TEST_F(DrawHooksTest, MarkHandlersTakeOver) {
    TRVFMXCanvas cv(nullptr, rvclBlack);
    TTestFormattedData doc;
    Sheet->OnDrawCheckpoint = [&](TRVStyle* Sender, TRVFMXCanvas*, TRVCoord X, TRVCoord Y, Integer ItemNo,
                                  TRVCoord XShift, bool RaiseEvent, const rtl::TObject*, bool& DoDefault) {
        // Writes the item number both from the argument and from the sheet, which have to agree:
        // "3/3".
        Events.push_back("checkpoint " + RVTestNum(X) + "," + RVTestNum(Y) + " item " + std::to_string(ItemNo) +
                         "/" + std::to_string(Sender->ItemNo) + " shift " + RVTestNum(XShift) +
                         (RaiseEvent ? " event" : "") + (Sender->RVData == &doc ? " doc" : ""));
        DoDefault = false;
    };
    Sheet->OnDrawPageBreak = [&](TRVStyle* Sender, TRVFMXCanvas*, TRVCoord Y, TRVCoord XShift, TRVPageBreakType T,
                                 const rtl::TObject*, bool& DoDefault) {
        // The page-break event has no item argument, so the handler can learn the item from the
        // sheet alone.
        Events.push_back("page break " + RVTestNum(Y) + " shift " + RVTestNum(XShift) +
                         (T == rvpbSoftPageBreak ? " soft" : "") + " item " + std::to_string(Sender->ItemNo));
        DoDefault = false;
    };
    Sheet->DrawCheckpoint(&cv, 30, 20, 15, 100, &doc, 3, 10, true, nullptr);
    Sheet->DrawPageBreak(&cv, 50, 4, rvpbSoftPageBreak, nullptr, &doc, 6);
    EXPECT_EQ(Events, (std::vector<std::string>{"checkpoint 30,20 item 3/3 shift 10 event doc",
                                                "page break 50 shift 4 soft item 6"}));
    // Both handlers cleared DoDefault, so neither circle, lines nor triangle may be recorded.
    EXPECT_EQ(GI->LogText(), "");
}

// The marks drawn by the framework's drawing interface on a real canvas.
TEST(DrawHooksRendered, CheckpointAndPageBreakMarks) {
    // Needed because this test has no fixture that would do the start-up.
    styletest::Init();
    TRVStyle sheet;  // the framework's own drawing interface
    QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVGraphicInterface* gi = sheet.GraphicInterface();
    // The marks are drawn on the wrapper returned here and not on the canvas itself; DoneDrawing
    // closes it before any pixel is read.
    auto rv = gi->InitDrawing(&canvas, false);
    ASSERT_NE(rv, nullptr);
    TTestFormattedData doc;
    // Narrower than the image, so the right edge of the document at 220 lies inside the 240
    // pixels.
    doc.Width = 220;
    sheet.SetColorProperty(rvscpCheckpointColor, 0xFF008000);
    sheet.DrawCheckpoint(rv.get(), 20, 15, 10, 200, &doc, 0, 0, false, nullptr);
    sheet.DrawPageBreak(rv.get(), 40, 0, rvpbPageBreak, nullptr, &doc, 1);
    gi->DoneDrawing(rv, false);

    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/style");
    // Creates the folder if needed. The picture is for viewing; whether saving worked does not
    // affect the result of the test.
    QDir().mkpath(dir);
    image.save(dir + "/drawhooks_marks.png");

    // Asks for a clear lead of green over the two other channels instead of an exact colour,
    // because smoothing mixes the pen with the white ground.
    auto greenish = [](QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; };
    auto grey = [](QRgb p) { return qRed(p) < 235 && std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qRed(p) - qBlue(p)) < 8; };
    // The circle around (20, 15): ink 2 pixels left and right of the centre, none in it.
    EXPECT_TRUE(greenish(image.pixel(18, 15)) || greenish(image.pixel(17, 15))) << "circle";
    // The dotted line: some pixels of the row are green, some are not.
    int on = 0;
    // Counts green pixels in 170 columns right of the circle. A solid line would give about 170
    // and a missing one 0; a dotted line has to lie between 30 and 140, which leaves room for
    // differences in how the dots are rendered.
    for (int x = 30; x < 200; ++x) on += greenish(image.pixel(x, 15)) ? 1 : 0;
    EXPECT_GT(on, 30);
    EXPECT_LT(on, 140);
    // The page-break line runs to the triangle at 220 - 8 = 212; the triangle is white inside.
    EXPECT_TRUE(grey(image.pixel(100, 40)));
    // On the triangle's left side, which runs down from the line at x 212.
    EXPECT_TRUE(grey(image.pixel(212, 44)));
    // At x 214 the slanted side is at y 42, so the point at y 46 lies inside the triangle, clear
    // of its outline.
    EXPECT_EQ(image.pixel(214, 46), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
}

// A selection drawn over a line of text on a real canvas: the selected characters again, in the
// selection colours and clipped to their extents.
TEST(DrawHooksRendered, OpaqueSelectionRepaintsOnlyTheSelectedCharacters) {
    styletest::Init();
    TRVStyle sheet;
    QImage image(220, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVGraphicInterface* gi = sheet.GraphicInterface();
    auto rv = gi->InitDrawing(&canvas, false);
    ASSERT_NE(rv, nullptr);
    const String s = u"Hello, wide world";
    const Integer len = Integer(s.size());
    // The font must be selected before the text is measured, since width, height and glyph
    // positions come from the canvas font.
    sheet.ApplyStyle(rv.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
    const TRVCoord w = gi->TextWidth(rv.get(), s, false, false);
    const TRVCoord h = gi->TextHeight(rv.get(), s, false, false);
    // Left and right edges of the characters, measured from the start of the text and indexed from
    // 0.
    auto dx = gi->GetGlyphDX(rv.get(), s.data(), len, 0, 0, false, false, true, true, -1, -1);
    sheet.ApplyStyleColor(rv.get(), 0, {}, false, rvcmColor, false, nullptr);
    sheet.DrawStyleText(s, rv.get(), 0, 1, 0, nullptr, 0, 10, 10, w, h, 0, w, 0, {}, false, false, false, rvcmColor,
        false, rvbdUnspecified, nullptr, -1, -1, nullptr, nullptr);
    // "wide" is characters 8..11.
    const TRVTextDrawStates selected{rvtsSelected, rvtsControlFocused};
    // The selection colours are put on the canvas first, which is what the final true of the next
    // call reports. If they were not, the characters would be repainted in their normal colours.
    sheet.ApplyStyleColor(rv.get(), 0, selected, false, rvcmColor, false, nullptr);
    sheet.DrawSelectedStyleText(s, rv.get(), 0, 1, 0, nullptr, 0, 10, 10, w, h, 0, w, 0, selected, false, false,
        false, rvcmColor, false, rvbdUnspecified, nullptr, 8, 11, -1, -1, nullptr, true);
    gi->DoneDrawing(rv, false);

    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/style");
    QDir().mkpath(dir);
    image.save(dir + "/drawhooks_selection.png");

    // Characters 8 and 11 counted from 1 are the entries 7 and 10. The edges are rounded inwards
    // and moved one more pixel, so that partly covered pixels do not take part.
    const int selLeft = int(std::ceil(10 + dx->PXL[7])) + 1;
    const int selRight = int(std::floor(10 + dx->PXR[10])) - 1;
    ASSERT_LT(selLeft, selRight);
    // Matches a strong blue with little red, which neither white nor dark text satisfies.
    auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; };
    // The top row of the text cell is background: the selection colour inside, white outside.
    const int y = 11;
    EXPECT_TRUE(blue(image.pixel((selLeft + selRight) / 2, y)));
    // Four pixels out from the inset edge is still well outside the selection, where the white
    // ground must be untouched.
    EXPECT_EQ(image.pixel(selLeft - 4, y), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(selRight + 4, y), qRgb(255, 255, 255));
    // Both sides of the selection keep dark text.
    auto inked = [&](int x1, int x2) {
        // Looks for a pixel dark in both red and blue; the selection's blue does not count as ink.
        for (int x = x1; x < x2; ++x)
            for (int yy = 10; yy < 10 + int(h); ++yy)
                if (qRed(image.pixel(x, yy)) < 100 && qBlue(image.pixel(x, yy)) < 100) return true;
        return false;
    };
    // Finding ink before and after the selection shows that the repainting did not wipe the
    // neighbouring characters.
    EXPECT_TRUE(inked(10, selLeft - 2));
    EXPECT_TRUE(inked(selRight + 2, 10 + int(w)));
}

// ---------------------------------------------------------------- colour getters

TEST_F(DrawHooksTest, HoverSensitivity) {
    TFontInfo* f = Sheet->TextStyles()->Items(0);
    EXPECT_FALSE(Sheet->StyleHoverSensitive(0));
    // The lambdas capture f by reference: the loop resets the styles and then points f at the new
    // item, so each change reaches the current style and not a removed one.
    const std::function<void()> changes[] = {
        [&] { f->SetHoverColor(0xFF0000FF); },
        [&] { f->SetHoverBackColor(0xFFFFFF00); },
        [&] { f->SetHoverUnderlineColor(0xFFFF0000); },
        [&] { f->SetHoverEffects({rvheUnderline}); },
        [&] { Sheet->SetColorProperty(rvscpHoverColor, 0xFF00FF00); },  // the sheet's hover colour
    };
    for (const auto& change : changes) {
        // Starts each change from fresh styles without a sheet hover colour, so that one change
        // alone has to make the style sensitive.
        Sheet->ResetTextStyles();
        Sheet->SetColorProperty(rvscpHoverColor, rvclNone);
        f = Sheet->TextStyles()->Items(0);
        change();
        EXPECT_TRUE(Sheet->StyleHoverSensitive(0));
    }
    // Equal hover and normal backgrounds make no difference.
    Sheet->ResetTextStyles();
    Sheet->SetColorProperty(rvscpHoverColor, rvclNone);
    f = Sheet->TextStyles()->Items(0);
    f->SetBackColor(0xFFFFFF00);
    f->SetHoverBackColor(0xFFFFFF00);
    EXPECT_FALSE(Sheet->StyleHoverSensitive(0));
    // The event has the last word.
    Sheet->OnStyleHoverSensitive = [](TRVStyle*, Integer StyleNo, bool& Sensitive) {
        // The handler is given the sheet's own answer, false because the backgrounds are equal,
        // and its own value replaces it.
        EXPECT_FALSE(Sensitive);
        Sensitive = StyleNo == 0;
    };
    EXPECT_TRUE(Sheet->StyleHoverSensitive(0));
}

// Checks the fallbacks: style 2 has a hover colour of its own, style 0 takes the sheet's, and
// rvclNone given as a colour means the sheet's as well.
TEST_F(DrawHooksTest, HoverSelectionAndGridColours) {
    Sheet->SetColorProperty(rvscpHoverColor, 0xFF000010);
    Sheet->TextStyles()->Items(2)->SetHoverColor(0xFF000020);
    EXPECT_EQ(Sheet->GetHoverColor(2), 0xFF000020u);
    EXPECT_EQ(Sheet->GetHoverColor(0), 0xFF000010u);
    EXPECT_EQ(Sheet->GetHoverColorByColor(rvclNone), 0xFF000010u);
    EXPECT_EQ(Sheet->GetHoverColorByColor(0xFF000030), 0xFF000030u);

    Sheet->SetColorProperty(rvscpSelColor, 1);
    Sheet->SetColorProperty(rvscpSelTextColor, 2);
    Sheet->SetColorProperty(rvscpInactiveSelColor, 3);
    Sheet->SetColorProperty(rvscpInactiveSelTextColor, 4);
    // The first argument chooses the active or inactive pair, the second the background (true) or
    // the text colour (false).
    EXPECT_EQ(Sheet->GetSelectionColor(true, true), 1u);
    EXPECT_EQ(Sheet->GetSelectionColor(true, false), 2u);
    EXPECT_EQ(Sheet->GetSelectionColor(false, true), 3u);
    EXPECT_EQ(Sheet->GetSelectionColor(false, false), 4u);

    Sheet->SetColorProperty(rvscpGridColor, 0xFF000040);
    Sheet->SetColorProperty(rvscpGridReadOnlyColor, 0xFF000050);
    TRVColor c;
    TRVPenStyle st;
    Sheet->GetGridAttributes(true, c, st);
    EXPECT_EQ(c, 0xFF000040u);
    EXPECT_EQ(st, rvpsSolid);
    Sheet->GetGridAttributes(false, c, st);
    EXPECT_EQ(c, 0xFF000050u);
    // For false the colour is still reported, but the pen style is clear.
    EXPECT_EQ(st, rvpsClear);
}

// ---------------------------------------------------------------- tab stops

struct TabCase {
    // One search for a tab stop. X, the indents and the wanted position are given relative to the
    // left margin; the test adds the margin when it calls and when it compares.
    const char* Name;
    std::vector<std::tuple<TRVStyleLength, TRVTabAlign, const char16_t*>> Tabs;  // position, align, leader
    TRVBiDiMode BiDi;
    TRVCoord X, LeftIndent, RightIndent;
    TRVCoord WantPosition;  // relative to the left margin
    TRVTabAlign WantAlign;
    const char16_t* WantLeader;
};

TEST_F(DrawHooksTest, NextTabStop) {
    // Not zero, so that mixing up positions with and without the margin would show in the results.
    const TRVCoord margin = 5;
    const TabCase cases[] = {
        {"default grid from the margin", {}, rvbdUnspecified, 0, 0, 0, 48, rvtaLeft, u""},
        {"just before a grid stop", {}, rvbdUnspecified, 47.5f, 0, 0, 48, rvtaLeft, u""},
        {"on a grid stop: the next one", {}, rvbdUnspecified, 48, 0, 0, 96, rvtaLeft, u""},
        {"a pixel past a grid stop", {}, rvbdUnspecified, 49, 0, 0, 96, rvtaLeft, u""},
        {"indent before a stop", {{100, rvtaRight, u"."}}, rvbdUnspecified, 10, 20, 0, 20, rvtaLeft, u""},
        {"a stop with its leader and alignment", {{30, rvtaLeft, u"-"}, {100, rvtaRight, u"."}}, rvbdUnspecified,
         40, 0, 0, 100, rvtaRight, u"."},
        {"past the indent: the stop", {{100, rvtaCenter, u"_"}}, rvbdUnspecified, 25, 20, 0, 100, rvtaCenter, u"_"},
        {"no stops, the indent ahead", {}, rvbdUnspecified, 10, 20, 0, 20, rvtaLeft, u""},
        {"stops behind, the indent ahead", {{8, rvtaRight, u"."}}, rvbdUnspecified, 10, 20, 0, 20, rvtaLeft, u""},
        {"past every stop: the grid", {{30, rvtaRight, u"."}}, rvbdUnspecified, 31, 0, 0, 48, rvtaLeft, u""},
        // Right to left: measured from the right indent's side, then moved back.
        {"right to left, grid", {}, rvbdRightToLeft, 10, 4, 12, 48 + 4 - 12, rvtaLeft, u""},
        {"right to left, indent", {}, rvbdRightToLeft, 0, 4, 12, 12 + 4 - 12, rvtaLeft, u""},
    };
    for (const TabCase& c : cases) {
        TParaInfo* para = Sheet->ParaStyles()->Items(0);
        // All cases share paragraph style 0, so the stops of the case before must be removed.
        para->Tabs()->Clear();
        for (const auto& [pos, align, leader] : c.Tabs) {
            TRVTabInfo* t = para->Tabs()->Add();
            t->SetPosition(pos);
            t->SetAlign(align);
            t->SetLeader(leader);
        }
        // The three results start with values that none of the cases expects, so a value that
        // GetNextTab forgets to set is noticed.
        TRVCoord position = -1;
        String leader = u"stale";
        TRVTabAlign align = rvtaDecimal;
        Sheet->GetNextTab(0, margin + c.X, TRVScreenAndDevice{}, position, leader, align, c.BiDi, c.LeftIndent,
            c.RightIndent, margin);
        // Right to left, grid: the stop at 48 counts from the other side, so the left indent 4 is
        // added and the right indent 12 taken off, giving 40. For the indent case the same sum
        // gives 12 + 4 - 12 = 4.
        EXPECT_FLOAT_EQ(position, margin + c.WantPosition) << c.Name;
        EXPECT_EQ(align, c.WantAlign) << c.Name;
        EXPECT_EQ(leader, String(c.WantLeader)) << c.Name;
    }
}

TEST_F(DrawHooksTest, NextTabStopUsesTheParagraphDirectionAndDeviceResolution) {
    // The paragraph's own direction when the caller has none.
    TParaInfo* para = Sheet->ParaStyles()->Items(0);
    para->SetBiDiMode(rvbdRightToLeft);
    TRVCoord position;
    String leader;
    TRVTabAlign align;
    Sheet->GetNextTab(0, 10, TRVScreenAndDevice{}, position, leader, align, rvbdUnspecified, 4, 12, 0);
    // The caller's direction is unspecified, so the paragraph's right-to-left one applies: 40, and
    // not 48.
    EXPECT_FLOAT_EQ(position, 48 + 4 - 12);
    // A direction given by the caller wins over that of the paragraph, hence the plain grid stop.
    Sheet->GetNextTab(0, 10, TRVScreenAndDevice{}, position, leader, align, rvbdLeftToRight, 4, 12, 0);
    EXPECT_FLOAT_EQ(position, 48);
    // On a 192-dpi device the grid is 96 device pixels apart; stops scale likewise.
    TRVScreenAndDevice sad;
    sad.ppixDevice = sad.ppiyDevice = 192;
    Sheet->GetNextTab(0, 10, sad, position, leader, align, rvbdLeftToRight, 0, 0, 0);
    EXPECT_FLOAT_EQ(position, 96);
    para->Tabs()->Add()->SetPosition(100);
    // The stop at 100 becomes 200 on the device. It is taken although the grid stop at 96 is
    // nearer, because explicit stops ahead come before the grid.
    Sheet->GetNextTab(0, 10, sad, position, leader, align, rvbdLeftToRight, 0, 0, 0);
    EXPECT_FLOAT_EQ(position, 200);
    // A tab width of 0 becomes a grid of one pixel.
    para->Tabs()->Clear();
    Sheet->SetDefTabWidth(0);
    // From 10.25 the next whole pixel is 11. The search must still move forward with a width of 0,
    // and the explicit stop was cleared first because it would win over the grid.
    Sheet->GetNextTab(0, 10.25f, TRVScreenAndDevice{}, position, leader, align, rvbdLeftToRight, 0, 0, 0);
    EXPECT_FLOAT_EQ(position, 11);
}

}  // namespace
