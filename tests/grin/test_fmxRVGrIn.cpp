// The drawing interface's base behaviour: abstract slots, default bodies and the helpers that
// are built on the virtual operations, checked through the measuring and recording fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QImage>

#include "fmx/Canvas.h"
#include "foundation/fmxRVStrFuncs.h"
#include "support/RVTestGraphicInterface.h"

namespace {

using Lines = std::vector<std::string>;

// Two distinct handles for the fixture, which keeps font, alignment, spacing and resolution per
// handle. The recorded drawing lines carry no canvas name, so a log alone does not tell which of
// the two was drawn on.
TRVFMXCanvas* const GrInC1 = TRVTestGraphicInterface::FakeCanvas(1);
TRVFMXCanvas* const C2 = TRVTestGraphicInterface::FakeCanvas(2);

// Converted to UTF-8 so that texts compare with narrow literals and print readably on failure.
std::string Message(const rtl::Exception& E) {
    return rtl::ToUTF8(E.Message());
}

// ---------------------------------------------------------------- abstract slots and defaults

TEST(GrInBase, AbstractSlotsRaiseTheAbstractError) {
    // The class can be instantiated although it has abstract slots: they are ordinary virtual
    // methods that raise when called, so a forgotten override shows up only at run time.
    TRVGraphicInterface GI;
    // Each call is wrapped separately, because an exception would otherwise end the list at the
    // first slot. Null canvases are enough, since the slots raise before a canvas matters.
    const std::vector<std::function<void()>> Calls = {
        [&] { GI.GetCanvas(nullptr); },
        [&] { GI.TextOut(nullptr, 0, 0, 0, 0, u"a", 1, false, nullptr); },
        [&] { TRVTextDrawInfo L; GI.TextSizeBasic(nullptr, u"a", 1, false, L); },
        [&] { GI.FillRect(nullptr, fmx::TRectF{}); },
        [&] { GI.MoveTo(nullptr, 0, 0); },
        [&] { GI.SupportsRegions(); },
        [&] { GI.GetGlyphDX(nullptr, u"a", 1, 0, 0, false, false, true, true, -1, -1); },
        [&] { TRVRegionSaveStates S; GI.SaveMultiClippingRegions(nullptr, S); },
        [&] { GI.GetFontPixelsPerInch(nullptr); },
    };
    for (size_t I = 0; I < Calls.size(); ++I) {
        try {
            Calls[I]();
            // A non-fatal failure, so the remaining slots are still checked. An exception of
            // another type is not caught here and ends the test.
            ADD_FAILURE() << "call " << I << " did not raise";
        } catch (const rtl::EAbstractError& E) {
            EXPECT_EQ(Message(E), "Abstract Error") << "call " << I;
        }
    }
}

TEST(GrInBase, DefaultBodiesAnswerWithoutABackEnd) {
    TRVGraphicInterface GI;
    EXPECT_FALSE(GI.SupportTabs);
    EXPECT_FALSE(GI.SupportHotkeys);
    EXPECT_EQ(GI.TextInit(nullptr, u"ab", 2, false, false, 0, 0), nullptr);
    EXPECT_FALSE(GI.FastImageScaling(nullptr));
    EXPECT_TRUE(GI.IsArcSupportedCompletely());
    EXPECT_EQ(GI.GetPenAntiAliasing(nullptr), 0);
    // The default alignment returns its argument unchanged: 10.4 stays 10.4 and is not rounded to
    // 10. That is why the floats here can be compared exactly.
    EXPECT_EQ(GI.AlignToPixelHorizontally(nullptr, 10.4f), 10.4f);
    EXPECT_EQ(GI.AlignToPixelVertically(nullptr, 3.3f), 3.3f);
    EXPECT_EQ(GI.AlignPointToPixel(nullptr, fmx::TPointF{1.25f, 2.5f}),
        (fmx::TPointF{1.25f, 2.5f}));
    EXPECT_EQ(GI.AlignRectToPixel(nullptr, fmx::TRectF{0.3f, 0.4f, 5.5f, 6.6f}),
        (fmx::TRectF{0.3f, 0.4f, 5.5f, 6.6f}));
    // These three return nothing; the check is that they come back without raising, even for a
    // null canvas.
    GI.RefreshCanvas(nullptr);
    GI.SetCoordCorrectionMode(true);
    GI.ShiftCoordsByHalf(nullptr, true);
}

TEST(GrInBase, DefaultBodiesGoThroughTheVirtualOperations) {
    TRVTestGraphicInterface GI;
    GI.Line(GrInC1, 1, 2, 3, 4);
    // Arc2 takes a centre and a radius and hands Arc the bounding box: centre 10,20 with radius 5
    // becomes 5,15,15,25. The angles 30 and 90 pass through as they are.
    GI.Arc2(GrInC1, 10, 20, 5, 30, 90);
    GI.PathAddEllipse(GrInC1, 0, 0, 4, 4);
    GI.PathAddArc(GrInC1, 0, 0, 4, 4, 0, 180);
    // The same conversion as for Arc2: centre 2,2 and radius 2 give the box 0,0,4,4.
    GI.PathAddArc2(GrInC1, 2, 2, 2, 0, 45);
    GI.PathAddLine(GrInC1, 0, 0, 5, 5);
    GI.PathMoveTo(GrInC1, 7, 7);
    GI.PathAddLineTo(GrInC1, 8, 8);
    GI.PathAddRect(GrInC1, 1, 1, 2, 2);
    GI.PathAddPolygon(GrInC1, {{0, 0}, {1, 0}, {1, 1}});
    GI.PrintBitmap(GrInC1, fmx::TRectF{0, 0, 8, 6}, nullptr, true);
    // The whole log is compared at once, so the order of the operations counts and an additional
    // one fails too. The path methods draw immediately with the current pen: PathAddLine is a
    // MoveTo followed by a LineTo, with no path collected in between.
    EXPECT_EQ(GI.Log, (Lines{
                          "MoveTo 1,2",
                          "LineTo 3,4 pen=FF000000 w=1 solid",
                          "Arc 5,15,15,25 30 90 pen=FF000000 w=1 solid",
                          "Ellipse 0,0,4,4 pen=FF000000 w=1 solid brush=FFFFFFFF",
                          "Arc 0,0,4,4 0 180 pen=FF000000 w=1 solid",
                          "Arc 0,0,4,4 0 45 pen=FF000000 w=1 solid",
                          "MoveTo 0,0",
                          "LineTo 5,5 pen=FF000000 w=1 solid",
                          "MoveTo 7,7",
                          "LineTo 8,8 pen=FF000000 w=1 solid",
                          "Rectangle 1,1,2,2 pen=FF000000 w=1 solid brush=FFFFFFFF",
                          "Polygon (0,0) (1,0) (1,1) pen=FF000000 w=1 solid brush=FFFFFFFF",
                          "StretchDrawGraphic 0,0,8,6 smooth",
                      }));
}

TEST(GrInBase, RaiseNotImplementedUsesTheBaseException) {
    try {
        // The handler for the abstract error has to come first, as that class derives from
        // rtl::Exception and the general handler would accept it as well.
        TRVGraphicInterface::RaiseNotImplemented();
    } catch (const rtl::EAbstractError&) {
        FAIL() << "not the abstract-call error";
    } catch (const rtl::Exception& E) {
        EXPECT_EQ(Message(E), "The method is not implemented");
    }
}

TEST(GrInBase, RegionOperationsWithoutRegionsAreNotImplemented) {
    TRVTestGraphicInterface GI;
    // The fixture starts with regions switched off. The three checks below mean something only in
    // that state, hence the fatal assertion.
    ASSERT_FALSE(GI.SupportsRegions());
    Cardinal Rgn = 0;
    EXPECT_THROW(GI.GetClipRgn(GrInC1, Rgn), rtl::Exception);
    EXPECT_THROW(GI.RemoveClipRgn(GrInC1, Rgn), rtl::Exception);
    EXPECT_THROW(GI.FreeClipRgn(1), rtl::Exception);
}

// ---------------------------------------------------------------- non-virtual helpers

TEST(GrInHelpers, SameCanvasComparesThePlatformCanvases) {
    TRVTestGraphicInterface GI;
    // Stand-alone handles cast to platform canvases. They serve as addresses to compare and are
    // not real canvas objects.
    auto* P1 = reinterpret_cast<fmx::TCanvas*>(TRVTestGraphicInterface::FakeCanvas(5));
    auto* P2 = reinterpret_cast<fmx::TCanvas*>(TRVTestGraphicInterface::FakeCanvas(6));
    GI.SetPlatformCanvas(GrInC1, P1);
    GI.SetPlatformCanvas(C2, P1);
    // Two different wrappers over one platform canvas count as the same canvas; comparing the
    // wrapper pointers would answer false here.
    EXPECT_TRUE(GI.SameCanvas(GrInC1, C2));
    GI.SetPlatformCanvas(C2, P2);
    EXPECT_FALSE(GI.SameCanvas(GrInC1, C2));
}

TEST(GrInHelpers, MinLineWidthIsOneDevicePixelWhenTheScaleIsAboveOne) {
    TRVTestGraphicInterface GI;
    EXPECT_EQ(GI.MinLineWidth(nullptr), 1);
    EXPECT_EQ(GI.MinLineWidth(GrInC1), 1);  // no platform canvas behind the wrapper
    // Above a scale of one the result is 1 / Ratio, which is one device pixel in logical units: 2
    // gives 0.5 and 4 gives 0.25. At 1 and below it stays 1, so 0.5 does not give 2.
    const struct {
        double Ratio;
        TRVCoord Width;
    } Cases[] = {{2, 0.5f}, {1, 1}, {0.5, 1}, {4, 0.25f}};
    for (const auto& C : Cases) {
        // The image is declared before the canvas that paints on it and so outlives it.
        QImage Image(8, 8, QImage::Format_ARGB32_Premultiplied);
        Image.setDevicePixelRatio(C.Ratio);
        fmx::TCanvas Canvas(&Image, fmx::ckImage);
        // The fixture is left with a pointer to a canvas that dies at the end of the pass. Each
        // pass sets its own canvas before measuring, so the old pointer is replaced before it is
        // used.
        GI.SetPlatformCanvas(GrInC1, &Canvas);
        EXPECT_EQ(GI.MinLineWidth(GrInC1), C.Width) << C.Ratio;
    }
}

TEST(GrInHelpers, CopyCanvasFontKeepsTheDestinationFontForLater) {
    TRVTestGraphicInterface GI;
    *GI.GetFont(GrInC1) = fmx::TFont(u"DejaVu Serif", 20, {fmx::fsBold});
    *GI.GetFont(C2) = fmx::TFont(u"Liberation Sans", 11, {fmx::fsItalic});
    // Alignment and character spacing travel with the font, so they are set on the source only and
    // then expected on the destination.
    GI.SetTextAlign(GrInC1, {rvtaoBaseline, rvtaoRTLReading});
    GI.SetTextCharacterExtra(GrInC1, 2);
    TRVCanvasStoreFontParams Old;
    // Old receives the destination's previous font, not the source's. It has to survive until
    // FinalizeCopyCanvasFont, which rebuilds the font of C2 from it.
    GI.CopyCanvasFont(GrInC1, C2, Old);
    EXPECT_EQ(*GI.GetFont(C2), *GI.GetFont(GrInC1));
    EXPECT_EQ(GI.GetTextAlign(C2), (TRVTextAlignOptions{rvtaoBaseline, rvtaoRTLReading}));
    EXPECT_EQ(GI.GetTextCharacterExtra(C2), 2);
    EXPECT_EQ(Old.Family, u"Liberation Sans");
    EXPECT_EQ(Old.Size, 11);
    EXPECT_EQ(Old.Style, fmx::TFontStyles{fmx::fsItalic});
    GI.FinalizeCopyCanvasFont(GrInC1, C2, Old);
    EXPECT_EQ(*GI.GetFont(C2), fmx::TFont(u"Liberation Sans", 11, {fmx::fsItalic}));
    EXPECT_EQ(GI.GetFont(GrInC1)->Family(), u"DejaVu Serif");
}

TEST(GrInHelpers, DropCaretMarksEvenLinesOnly) {
    // Y1 is rounded, moved up to the next even number if odd, and followed by steps of 2. For
    // -3..1 that is -2 and 0; for 11.5..11.5 the one mark is at 12, slightly past the raw end. A
    // start beyond the end gives no marks.
    struct Case {
        TRVCoord Y1, Y2;
        std::vector<int> Marks;
    };
    const Case Cases[] = {
        {10, 13, {10, 12}},
        {11, 13, {12}},
        {10.5f, 12.5f, {10, 12}},  // halves round to even: 10 and 12
        {11.5f, 11.5f, {12}},
        {13, 10, {}},
        {-3, 1, {-2, 0}},
        {1e20f, 1e20f, {}},  // one mark far away (checked below), never a stalled walk
    };
    for (const Case& C : Cases) {
        TRVTestGraphicInterface GI;
        GI.LineDragDropCaret(GrInC1, 5, C.Y1, C.Y2);
        // At this size neighbouring floats are much further apart than 2, so adding the step
        // leaves the value unchanged and a loop relying on it alone would not end. Two log lines
        // are one MoveTo and one LineTo, that is a single mark. The case is checked apart because
        // its position does not fit the int list of marks.
        if (C.Y1 == 1e20f) {
            EXPECT_EQ(GI.Log.size(), 2u);
            continue;
        }
        Lines Expected;
        for (int Y : C.Marks) {
            Expected.push_back("MoveTo 5," + std::to_string(Y));
            // Each mark is a horizontal stroke 2 units long, from the given x of 5 to 7.
            Expected.push_back("LineTo 7," + std::to_string(Y) + " pen=FF000000 w=1 solid");
        }
        EXPECT_EQ(GI.Log, Expected) << C.Y1 << ".." << C.Y2;
    }
}

// The y of every dash start of a dotted guide.
std::vector<float> DashStarts(const Lines& Log, bool Vertical) {
    std::vector<float> R;
    for (const std::string& L : Log) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; it drops the LineTo lines.
        if (L.rfind("MoveTo ", 0) != 0) continue;
        // 7 is the length of the prefix "MoveTo ", so what remains is "x,y".
        std::string XY = L.substr(7);
        size_t Comma = XY.find(',');
        // A vertical guide advances in y and a horizontal one in x, so the flag picks the
        // coordinate that changes.
        R.push_back(std::stof(Vertical ? XY.substr(Comma + 1) : XY.substr(0, Comma)));
    }
    return R;
}

TEST(GrInHelpers, TableResizeGuideDrawsGroupsOfThreeAndMayOvershoot) {
    TRVTestGraphicInterface GI;
    // The arguments are x, then the two ends in y. A group is three dashes of length 1 with gaps
    // of 1, and the next group starts 8 units after the previous one.
    GI.DrawTableResizeVLine(GrInC1, 3, 0, 10);
    // Two groups: at 0 and at 8 (8 is below 10 by more than 0.001); the last dash ends at 13.
    EXPECT_EQ(DashStarts(GI.Log, true), (std::vector<float>{0, 2, 4, 8, 10, 12}));
    // Two log lines per dash put the sixth dash at indices 10 and 11.
    EXPECT_EQ(GI.Log[10], "MoveTo 3,12");
    EXPECT_EQ(GI.Log[11], "LineTo 3,13 pen=FF000000 w=1 solid");

    GI.ClearLog();
    // After the first group the position is 8, and 8.0005 - 8 = 0.0005 is within the tolerance of
    // 0.001, so rounding noise in the end coordinate does not start another group.
    GI.DrawTableResizeVLine(GrInC1, 3, 0, 8.0005f);  // within the tolerance: one group only
    EXPECT_EQ(DashStarts(GI.Log, true), (std::vector<float>{0, 2, 4}));

    GI.ClearLog();
    // Here both x ends come first and y last. Groups start at 1 and 9, since 9.5 is still 0.5 away
    // from 9, and the last dash begins at 13, beyond the end.
    GI.DrawTableResizeHLine(GrInC1, 1, 9.5f, 7);
    EXPECT_EQ(DashStarts(GI.Log, false), (std::vector<float>{1, 3, 5, 9, 11, 13}));
    EXPECT_EQ(GI.Log[1], "LineTo 2,7 pen=FF000000 w=1 solid");

    GI.ClearLog();
    // With equal ends no group is started, so not even one dash is drawn.
    GI.DrawTableResizeHLine(GrInC1, 5, 5, 7);
    EXPECT_TRUE(GI.Log.empty());
}

TEST(GrInHelpers, IntersectClipRectExSavesFirst) {
    TRVTestGraphicInterface GI;
    TRVRegionSaveState State;
    // The clip is saved before it is narrowed. In the opposite order State would hold the narrowed
    // clip and restoring it would bring back the wrong one.
    GI.IntersectClipRectEx(GrInC1, 1, 2, 3, 4, State);
    EXPECT_EQ(GI.Log, (Lines{"SaveCanvasState 1", "IntersectClipRect 1,2,3,4"}));
    GI.ClearLog();
    GI.RestoreClippingRegion(GrInC1, State);
    EXPECT_EQ(GI.Log, (Lines{"RestoreCanvasState 1"}));

    // With regions supported the same pair of calls saves and restores a clip region instead of
    // the canvas state. The caller's code does not change, and State can be reused because the
    // first save was already restored.
    GI.Regions = true;
    GI.ClearLog();
    GI.IntersectClipRectEx(GrInC1, 1, 2, 3, 4, State);
    GI.RestoreClippingRegion(GrInC1, State);
    EXPECT_EQ(GI.Log, (Lines{"GetClipRgn 1", "IntersectClipRect 1,2,3,4", "RestoreClipRgn 1"}));
    EXPECT_EQ(State.Rgn, 0u);  // handed back: not to be used again
}

TEST(GrInHelpers, MultiClippingStackHoldsAtMostAHundredStates) {
    TRVTestGraphicInterface GI;
    TRVRegionSaveStates State;
    // The first save fills slot 0 and leaves Index at 0; each accepted additional save raises it
    // by one.
    GI.SaveMultiClippingRegions(GrInC1, State);
    for (int I = 0; I < 120; ++I) GI.SaveAdditionalMultiClippingRegion(GrInC1, State);
    // 99 of the 120 additional saves fit beside the first one, which gives 100 slots with 99 as
    // the last index. The other 21 are ignored.
    EXPECT_EQ(State.Index, 99);
    // An ignored save does not reach the back end either. Otherwise the canvas would hold more
    // saved states than the restore below takes off.
    EXPECT_EQ(GI.Log.size(), 100u);
    GI.ClearLog();
    GI.RestoreMultiClippingRegions(GrInC1, State);
    ASSERT_EQ(GI.Log.size(), 100u);
    EXPECT_EQ(GI.Log.front(), "RestoreCanvasState 100");  // the last saved first
    EXPECT_EQ(GI.Log.back(), "RestoreCanvasState 1");
}

// ---------------------------------------------------------------- width correction and sizes

TEST(GrInText, WidthCorrectionRemovesSoftHyphensOnly) {
    // Delta is what has to be added to the measured width, so it is negative or zero. Measurements
    // counts the TextSizeBasic calls: none without a soft hyphen, otherwise one, whose width is
    // multiplied by the number of hyphens (2 * 7 = 14).
    struct Case {
        String Text;
        TRVCoord Delta;
        Integer Measurements;
    };
    const Case Cases[] = {
        {u"plain text", 0, 0},
        {u"ab\u00ADcd", -7, 1},
        {u"a\u00ADb\u00ADc", -14, 1},  // two soft hyphens, one measurement
        {u"a\u200Bb\u2060c", 0, 0},    // zero-width space and word joiner are not corrected
        {u"\u00AD\u200B\u2060", -7, 1},
    };
    for (const Case& C : Cases) {
        TRVTestGraphicInterface GI;
        // 7 differs from the fixture's usual width of 10, so a correction that used the wrong
        // character's width would be noticed.
        GI.SetCharWidth(0x00AD, 7);
        TRVCoord D = GI.GetTextWidthAdjustingDelta(GrInC1, C.Text.data(),
            static_cast<Integer>(C.Text.size()));
        EXPECT_EQ(D, C.Delta) << rtl::ToUTF8(C.Text);
        EXPECT_EQ(GI.TextSizeBasicCalls, C.Measurements) << rtl::ToUTF8(C.Text);
    }
}

TEST(GrInText, AdjustmentRecordMeasuresOncePerCanvas) {
    TRVTestGraphicInterface GI;
    GI.SetCharWidth(0x00AD, 4);
    TRVStringAdjRecord Rec;
    // -1 means "not measured yet"; 0 could not serve for that, being a possible width.
    EXPECT_EQ(Rec.SHRWidth, -1);
    const String A = u"x\u00ADy", B = u"\u00AD\u00AD";
    EXPECT_EQ(GI.GetTextWidthAdjustingDeltaEx(GrInC1, A.data(), 3, Rec), -4);
    // The second text uses the width kept in the record: two hyphens of 4 give -8 without a new
    // measurement. As the record is not measured again by itself, it has to be initialised again
    // before use with another font.
    EXPECT_EQ(GI.GetTextWidthAdjustingDeltaEx(GrInC1, B.data(), 2, Rec), -8);
    EXPECT_EQ(GI.TextSizeBasicCalls, 1);
    EXPECT_EQ(Rec.SHRWidth, 4);
    // The fields for the other two invisible characters keep their initial value, because only the
    // soft hyphen is corrected.
    EXPECT_EQ(Rec.ZWSWidth, -1);
    EXPECT_EQ(Rec.WJWidth, -1);
    InitRVStringAdjRecord(Rec);
    EXPECT_EQ(Rec.SHRWidth, -1);
}

TEST(GrInText, SizesSubtractSoftHyphensUnlessIgnored) {
    TRVTestGraphicInterface GI;
    const String S = u"ab\u00ADc";
    TRVTextDrawInfo Layout;
    // Four units of 10 measure 40. The soft hyphen's 10 is taken off for 30, unless the last flag
    // asks for the raw width as in the next check. The height is not affected.
    EXPECT_EQ(GI.TextSize(GrInC1, S.data(), 4, false, false, Layout), (fmx::TSizeF{30, 16}));
    EXPECT_EQ(GI.TextSize(GrInC1, S.data(), 4, false, true, Layout), (fmx::TSizeF{40, 16}));
    EXPECT_EQ(GI.TextWidth(GrInC1, S, false, false), 30);
    EXPECT_EQ(GI.TextWidth(GrInC1, S, false, true), 40);
    EXPECT_EQ(GI.TextHeight(GrInC1, S, false, false), 16);
    EXPECT_EQ(GI.TextWidth(GrInC1, u"", false, false), 0);
}

TEST(GrInText, FixtureWidthsFollowTheFontSize) {
    TRVTestGraphicInterface GI;
    // The width 13 applies only while the font size is 20, so the first measurement still gives 3
    // * 10 and the one after SetFontSize gives 3 * 13.
    GI.SetWidthForSize(20, 13);
    EXPECT_EQ(GI.TextWidth(GrInC1, u"abc", false, true), 30);
    GI.SetFontSize(20);
    EXPECT_EQ(GI.TextWidth(GrInC1, u"abc", false, true), 39);
    // A mark and the low half of a pair take no width of their own.
    EXPECT_EQ(GI.TextWidth(GrInC1, u"e\u0301\U0001F600", false, true), 26);
}

TEST(GrInText, MaxFitAsksTheBackEndOnlyForText) {
    TRVTestGraphicInterface GI;
    // Fit and Size start with values that cannot be the answer, so the first check shows that
    // empty text sets both to zero and does not leave them as they were.
    Integer Fit = -1;
    fmx::TSizeF Size{5, 5};
    GI.MaxFit(GrInC1, u"", 0, 100, false, false, Fit, Size);
    EXPECT_EQ(Fit, 0);
    EXPECT_EQ(Size, (fmx::TSizeF{0, 0}));
    // Two characters of 10 fit into 25 and a third would need 30. Size still describes the whole
    // text, 4 * 10, and not the part that fits.
    GI.MaxFit(GrInC1, u"abcd", 4, 25, false, false, Fit, Size);
    EXPECT_EQ(Fit, 2);
    EXPECT_EQ(Size, (fmx::TSizeF{40, 16}));
}

// ---------------------------------------------------------------- invisible characters

TEST(GrInText, AdjustCoordArrayCollapsesSoftHyphenAndWordJoiner) {
    const String S = u"a\u00AD\u2060\u200Bb";
    // Cumulative right edges, so the advances are 10, 7, 5, 3 and 10. The 7 of the soft hyphen and
    // the 5 of the word joiner are removed from their own edge and from those after it; the
    // zero-width space keeps its 3, giving 13 and then 23.
    std::vector<TRVCoord> R{10, 17, 22, 25, 35};
    TRVGraphicInterface::AdjustCoordArray(S.data(), 5, R.data());
    EXPECT_EQ(R, (std::vector<TRVCoord>{10, 10, 10, 13, 23}));

    const String T = u"\u00ADab";  // at the start, the width is the first edge itself
    std::vector<TRVCoord> R2{6, 16, 26};
    TRVGraphicInterface::AdjustCoordArray(T.data(), 3, R2.data());
    EXPECT_EQ(R2, (std::vector<TRVCoord>{0, 10, 20}));
    // A null array is accepted and the call does nothing, so callers need no check of their own.
    TRVGraphicInterface::AdjustCoordArray(T.data(), 3, nullptr);
}

TEST(GrInText, AdjustCoordArrayBiDiWorksOnVisualCoordinates) {
    // Left to right: a, soft hyphen, b.
    const String S = u"a\u00ADb";
    // The hyphen occupies 10..15. It collapses to 10..10, and b, standing to its right, moves from
    // 15..25 to 10..20.
    std::vector<TRVCoord> L{0, 10, 15}, R{10, 15, 25};
    TRVGraphicInterface::AdjustCoordArrayBiDi(S.data(), 3, L.data(), R.data());
    EXPECT_EQ(L, (std::vector<TRVCoord>{0, 10, 10}));
    EXPECT_EQ(R, (std::vector<TRVCoord>{10, 10, 20}));

    // Right to left: the first character stands rightmost; the hyphen keeps its left edge.
    std::vector<TRVCoord> L2{15, 10, 0}, R2{25, 15, 10};
    TRVGraphicInterface::AdjustCoordArrayBiDi(S.data(), 3, L2.data(), R2.data());
    // Here a is to the right of the hyphen and moves by 5 although it comes first in the text,
    // while b at 0..10 stays. The position on the line decides, not the order of the characters.
    EXPECT_EQ(L2, (std::vector<TRVCoord>{10, 10, 0}));
    EXPECT_EQ(R2, (std::vector<TRVCoord>{20, 10, 10}));
}

// ---------------------------------------------------------------- spacing

TEST(GrInSpacing, ExpandSpacesInDXPutsRemaindersOnTheLastSpaces) {
    const String S = u"a b c d";
    std::vector<TRVCoord> DX(7, 0);
    TRVGraphicInterface::ExpandSpacesInDX(S.data(), 7, DX.data(), 3, 10, nullptr);
    // Each share is the space still left divided by the spaces still left, and the last one takes
    // the exact rest. The shares therefore add up to 10 despite rounding. The expected values
    // follow the same steps in the same order, as they are compared exactly.
    TRVCoord B1 = 10.0f / 3;
    TRVCoord B2 = (10.0f - B1) / 2;
    TRVCoord B3 = 10.0f - B1 - B2;
    EXPECT_EQ(DX[1], B1);
    EXPECT_EQ(DX[3], B2);
    EXPECT_EQ(DX[5], B3);
    EXPECT_EQ(DX[0] + DX[2] + DX[4] + DX[6], 0);
    EXPECT_FLOAT_EQ(DX[1] + DX[3] + DX[5], 10);
}

TEST(GrInSpacing, ExpandSpacesInDXStopsWhenSpacesRunOut) {
    const String S = u"a b c";
    std::vector<TRVCoord> DX(5, 10);
    // Only one space gets its share when SpaceCount says 1.
    TRVGraphicInterface::ExpandSpacesInDX(S.data(), 5, DX.data(), 1, 6, nullptr);
    EXPECT_EQ(DX, (std::vector<TRVCoord>{10, 16, 10, 10, 10}));
    // No spaces counted, or nothing to spread: untouched.
    TRVGraphicInterface::ExpandSpacesInDX(S.data(), 5, DX.data(), 0, 6, nullptr);
    // Both calls are early exits: a count of 0 would otherwise be a divisor, and 0.0005 is too
    // little to spread.
    TRVGraphicInterface::ExpandSpacesInDX(S.data(), 5, DX.data(), 2, 0.0005f, nullptr);
    EXPECT_EQ(DX, (std::vector<TRVCoord>{10, 16, 10, 10, 10}));
    // The order array sends each share to the visual slot.
    const Cardinal Order[] = {4, 3, 2, 1, 0};
    // The spaces at 1 and 3 are sent to slots 3 and 1, with 4 / 2 = 2 for each: slot 1 goes from
    // 16 to 18 and slot 3 from 10 to 12.
    TRVGraphicInterface::ExpandSpacesInDX(S.data(), 5, DX.data(), 2, 4, Order);
    EXPECT_EQ(DX, (std::vector<TRVCoord>{10, 18, 10, 12, 10}));
}

TEST(GrInSpacing, DistributeSpacingToDXSkipsUnitsInsideACharacter) {
    // A surrogate pair (its second unit has an advance, yet gets nothing), a letter with a
    // combining mark, a letter of zero advance, and a plain letter.
    const String S = u"\U0001F600e\u0301zx";
    // The expected arrays below are written unit by unit, so the text must have exactly six: two
    // for the pair, e, its mark, z and x.
    ASSERT_EQ(S.size(), 6u);
    std::vector<TRVCoord> DX{8, 8, 10, 3, 0, 10};
    // Three units qualify (the start of the pair, e and x), so each gets 9 / 3 = 3. The z is
    // passed over because its advance is 0. The two -1 arguments mean that no index is excluded.
    TRVGraphicInterface::DistributeSpacingToDX(S.data(), 6, DX.data(), 9, -1, -1, nullptr);
    EXPECT_EQ(DX, (std::vector<TRVCoord>{11, 8, 13, 3, 0, 13}));
}

TEST(GrInSpacing, DistributeSpacingToDXHonoursNoExpansionIndices) {
    const String S = u"abcd";
    std::vector<TRVCoord> DX(4, 10);
    // Indices 0 and 3 are excluded, so the 4 units of space are shared by the two middle
    // characters, 2 each.
    TRVGraphicInterface::DistributeSpacingToDX(S.data(), 4, DX.data(), 4, 0, 3, nullptr);
    EXPECT_EQ(DX, (std::vector<TRVCoord>{10, 12, 12, 10}));
    // Everything excluded, or negligible spacing: untouched.
    const String T = u"ab";
    std::vector<TRVCoord> DX2{10, 10};
    // Excluding both characters leaves no receiver, and the call has to return before dividing by
    // their number.
    TRVGraphicInterface::DistributeSpacingToDX(T.data(), 2, DX2.data(), 4, 0, 1, nullptr);
    TRVGraphicInterface::DistributeSpacingToDX(T.data(), 2, DX2.data(), 0.001f, -1, -1, nullptr);
    EXPECT_EQ(DX2, (std::vector<TRVCoord>{10, 10}));
}

TEST(GrInSpacing, DistributeSpacingToDXIgnoresOrderEntriesOutsideTheText) {
    const String S = u"ab";
    std::vector<TRVCoord> DX{10, 10};
    const Cardinal Order[] = {1, 7};  // 7 is no index of this text
    TRVGraphicInterface::DistributeSpacingToDX(S.data(), 2, DX.data(), 4, -1, -1, Order);
    // The second unit is left out of the count too, not just of the writing. The first therefore
    // receives the full 4 in slot 1 and half of the space is not lost.
    EXPECT_EQ(DX, (std::vector<TRVCoord>{10, 14}));
}

TEST(GrInSpacing, ExpandSpacesInCoordsShiftsEverythingRightOfTheSpace) {
    const String S = u"a b";
    // CP holds positions between characters and has one entry more than there are characters, the
    // last being the right end of the text.
    std::vector<TRVCoord> L{0, 10, 20}, R{10, 20, 30}, CP{0, 10, 20, 30};
    // The space at 10..20 keeps its left edge and grows to 10..26; b moves as a whole by 6, and so
    // does the end position.
    TRVGraphicInterface::ExpandSpacesInCoords(S.data(), 3, L.data(), R.data(), CP.data(), 1, 6);
    EXPECT_EQ(L, (std::vector<TRVCoord>{0, 10, 26}));
    EXPECT_EQ(R, (std::vector<TRVCoord>{10, 26, 36}));
    EXPECT_EQ(CP, (std::vector<TRVCoord>{0, 10, 26, 36}));
}

TEST(GrInSpacing, ExpandSpacesInCoordsFollowsVisualOrder) {
    // Right to left "a b": a at 20..30, space at 10..20, b at 0..10. Everything to the right of
    // the space's left edge moves, so a moves and b stays.
    const String S = u"a b";
    std::vector<TRVCoord> L{20, 10, 0}, R{30, 20, 10};
    // The position array is optional; null leaves only the two edge arrays to be adjusted.
    TRVGraphicInterface::ExpandSpacesInCoords(S.data(), 3, L.data(), R.data(), nullptr, 1, 4);
    EXPECT_EQ(L, (std::vector<TRVCoord>{24, 10, 0}));
    EXPECT_EQ(R, (std::vector<TRVCoord>{34, 24, 10}));
}

TEST(GrInSpacing, DistributeSpacingInCoordsWidensEachCharacter) {
    const String S = u"ae\u0301c";
    std::vector<TRVCoord> L{0, 10, 20, 20}, R{10, 20, 20, 30}, CP{0, 10, 20, 20, 30};
    // Three characters share 6, so each grows by 2: a ends at 12 and e runs from 12 to 24. The
    // zero-width mark gets no share and follows to 24..24, and c ends at 30 + 6 = 36.
    TRVGraphicInterface::DistributeSpacingInCoords(S.data(), 4, L.data(), R.data(), CP.data(), 6,
        -1, -1);
    EXPECT_EQ(L, (std::vector<TRVCoord>{0, 12, 24, 24}));
    EXPECT_EQ(R, (std::vector<TRVCoord>{12, 24, 24, 36}));
    EXPECT_EQ(CP, (std::vector<TRVCoord>{0, 12, 24, 24, 36}));
}

// ---------------------------------------------------------------- character ranges

// Number of records of a chain and their extents.
std::vector<std::pair<TRVCoord, TRVCoord>> Ranges(const TRVCoordRangeRecord& R) {
    std::vector<std::pair<TRVCoord, TRVCoord>> V;
    // The first record is the caller's own object and further ones hang on PNext, so the list has
    // at least one entry, even for an empty range. The extents are copied and stay valid after the
    // chain is reused.
    for (const TRVCoordRangeRecord* P = &R; P; P = P->PNext.get()) V.push_back({P->Left, P->Right});
    return V;
}

using RangeList = std::vector<std::pair<TRVCoord, TRVCoord>>;

TEST(GrInRanges, LeftToRightRangeIsOneRecord) {
    TRVTestGraphicInterface GI;
    TRVCoordRangeRecord Coords;
    // Both range indices are inclusive: characters 2 and 3, each 10 wide, span 20..40.
    GI.GetTextRangeCoords(GrInC1, u"abcdef", 6, 0, 0, false, false, 2, 3, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{20, 40}}));

    // The same head record is passed again. Its old contents and any further records are replaced,
    // not appended to.
    GI.GetTextRangeOutsideCoords(GrInC1, u"abcdef", 6, 0, 0, false, false, 2, 3, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{0, 20}, {40, 60}}));
    GI.GetTextRangeOutsideCoords(GrInC1, u"abcde", 5, 0, 0, false, false, 2, 3, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{0, 20}, {40, 50}}));
    // A range that begins with the text has nothing outside on its left, so the right remainder
    // goes into the head record and no empty piece comes before it.
    GI.GetTextRangeOutsideCoords(GrInC1, u"abcde", 5, 0, 0, false, false, 0, 2, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{30, 50}}));

    // Only the records after the head are released; the head belongs to the caller.
    TRVGraphicInterface::FreeAdditionalCoordRangeRecords(Coords);
    EXPECT_EQ(Coords.PNext, nullptr);
}

TEST(GrInRanges, RangeIndicesOutsideTheTextStayInside) {
    TRVTestGraphicInterface GI;
    TRVCoordRangeRecord Coords;
    // The indices are limited to 0..2, which gives the whole text.
    GI.GetTextRangeCoords(GrInC1, u"abc", 3, 0, 0, false, false, -4, 40, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{0, 30}}));
    // A range entirely beyond the text is not pulled back to the last character; it yields one
    // empty record.
    GI.GetTextRangeCoords(GrInC1, u"abc", 3, 0, 0, false, false, 5, 9, Coords, -1, -1);
    EXPECT_EQ(Ranges(Coords), (RangeList{{0, 0}}));
}

// "abcdef" whose characters 3..5 form a right-to-left run: visual order a b c f e d.
void MixedRuns(const Char*, Integer Length, TCustomRVGlyphDXData& D) {
    // Left edges in logical order: c is at 20..30, d at 50..60, e at 40..50 and f at 30..40. The
    // hook overwrites what the fixture filled in, and the bound on Length keeps it inside shorter
    // arrays.
    const TRVCoord Left[] = {0, 10, 20, 50, 40, 30};
    for (Integer I = 0; I < Length && I < 6; ++I) {
        D.PXL[I] = Left[I];
        D.PXR[I] = Left[I] + 10;
        D.PDX[I] = 10;
    }
}

TEST(GrInRanges, MixedDirectionsGiveOneRecordPerVisualRun) {
    TRVTestGraphicInterface GI;
    GI.GlyphDXHook = MixedRuns;
    TRVCoordRangeRecord Coords;
    GI.GetTextRangeCoords(GrInC1, u"abcdef", 6, 0, 0, true, false, 2, 3, Coords, -1, -1);
    // c and d are neighbours in the text but not on the line, so the range falls into two records.
    EXPECT_EQ(Ranges(Coords), (RangeList{{20, 30}, {50, 60}}));
    // The walk is logical: d (50..60) starts a record before e and f widen it to the left.
    GI.GetTextRangeCoords(GrInC1, u"abcdef", 6, 0, 0, true, false, 1, 5, Coords, -1, -1);
    // The two records meet at 30 and still stay separate, because f reaches that edge only after
    // the second record was begun. Callers must expect touching records.
    EXPECT_EQ(Ranges(Coords), (RangeList{{10, 30}, {30, 60}}));
}

TEST(GrInRanges, LongChainsAreFreedWithoutRecursion) {
    TRVTestGraphicInterface GI;
    // With one record per character, a chain whose destructors call each other would need 200000
    // nested calls and could exhaust the stack.
    const Integer N = 200000;
    GI.GlyphDXHook = [](const Char*, Integer Length, TCustomRVGlyphDXData& D) {
        for (Integer I = 0; I < Length; ++I) {
            // The gap of 10 between characters prevents merging, so the chain gets its full
            // length.
            D.PXL[I] = static_cast<TRVCoord>(I) * 20;  // every character apart from the next
            D.PXR[I] = D.PXL[I] + 10;
        }
    };
    String S(N, u'x');
    // The head is on the heap so that reset() below destroys the chain at a known point in the
    // test.
    auto Coords = std::make_unique<TRVCoordRangeRecord>();
    GI.GetTextRangeCoords(GrInC1, S.data(), N, 0, 0, true, false, 0, N - 1, *Coords, -1, -1);
    Integer Count = 0;
    for (const TRVCoordRangeRecord* P = Coords.get(); P; P = P->PNext.get()) ++Count;
    EXPECT_EQ(Count, N);
    Coords.reset();
}

TEST(GrInRanges, ApplyTextRangeRegionLeavesWholeAndEmptyRangesAlone) {
    TRVTestGraphicInterface GI;
    TRVRegionSaveStates SaveState;
    // True means there is something to draw. The whole text needs no narrowing of the clip, so
    // neither the clip nor the measuring is touched, as the zero counter at the end shows.
    EXPECT_TRUE(GI.ApplyTextRangeRegion(GrInC1, GrInC1, u"abcdef", 6, 0, 0, false, false, 0, 5, 0, 0, 0,
        60, 16, -1, -1, SaveState));
    // A start after the end is an empty range: false tells the caller to skip the drawing.
    EXPECT_FALSE(GI.ApplyTextRangeRegion(GrInC1, GrInC1, u"abcdef", 6, 0, 0, false, false, 3, 2, 0, 0, 0,
        60, 16, -1, -1, SaveState));
    EXPECT_TRUE(GI.Log.empty());
    EXPECT_EQ(GI.GetGlyphDXCalls, 0);
}

TEST(GrInRanges, ApplyTextRangeRegionClipsOneRange) {
    TRVTestGraphicInterface GI;
    TRVRegionSaveStates SaveState;
    // The text starts at x = 100 inside an item reaching from 90 to 170, so characters 2..3 at
    // 20..40 become 120..140. Top and bottom are those of the item. One record needs a single
    // intersection and no additional saved state.
    EXPECT_TRUE(GI.ApplyTextRangeRegion(GrInC1, GrInC1, u"abcdef", 6, 0, 0, false, false, 2, 3, 90, 100,
        5, 170, 21, -1, -1, SaveState));
    EXPECT_EQ(GI.Log, (Lines{"IntersectClipRect 120,5,140,21"}));

    // A range from the text start reaches far to the left, over the item's own left part.
    GI.ClearLog();
    // The left edge -910 is 90 - 1000, and the right edge is 100 + 20.
    EXPECT_TRUE(GI.ApplyTextRangeRegion(GrInC1, GrInC1, u"abcdef", 6, 0, 0, false, false, 0, 1, 90, 100,
        5, 170, 21, -1, -1, SaveState));
    EXPECT_EQ(GI.Log, (Lines{"IntersectClipRect -910,5,120,21"}));
}

TEST(GrInRanges, ApplyTextRangeRegionExcludesTheOutsideWithoutRegions) {
    TRVTestGraphicInterface GI;
    GI.GlyphDXHook = MixedRuns;
    TRVRegionSaveStates SaveState;
    // The exclusions below push further states onto this stack, so it must have its first entry
    // beforehand. The log is cleared to leave that save out of the comparison.
    GI.SaveMultiClippingRegions(GrInC1, SaveState);
    GI.ClearLog();
    // Successive intersections cannot express two separate pieces, as their common part would be
    // empty. The clip is therefore set to the item and the pieces outside the range are cut out.
    // The strip 90..100 goes as well, since the range does not begin with the text.
    EXPECT_TRUE(GI.ApplyTextRangeRegion(GrInC1, C2, u"abcdef", 6, 0, 0, true, false, 2, 3, 90, 100,
        5, 170, 21, -1, -1, SaveState));
    // Outside: a b (0..20), then e f (40..50 and 30..40 merge into one visual run).
    EXPECT_EQ(GI.Log, (Lines{
                          "IntersectClipRect 90,5,170,21",
                          "SaveCanvasState 2",
                          "ExcludeClipRect 100,5,120,21",
                          "SaveCanvasState 3",
                          "ExcludeClipRect 130,5,150,21",
                          "SaveCanvasState 4",
                          "ExcludeClipRect 90,5,100,21",
                      }));
    // The initial state plus one for each of the three exclusions, so the last index is 3 and a
    // single RestoreMultiClippingRegions undoes them all.
    EXPECT_EQ(SaveState.Index, 3);
}

TEST(GrInRanges, ApplyTextRangeRegionUnitesRangesWithRegions) {
    TRVTestGraphicInterface GI;
    GI.Regions = true;
    GI.GlyphDXHook = MixedRuns;
    TRVRegionSaveStates SaveState;
    EXPECT_TRUE(GI.ApplyTextRangeRegion(GrInC1, C2, u"abcdef", 6, 0, 0, true, false, 2, 3, 90, 100,
        5, 170, 21, -1, -1, SaveState));
    // The clip in force is set aside as region 1. The first piece is clipped and taken off as
    // region 2, the second piece is clipped and united with it, and the result is intersected with
    // region 1 so that drawing stays within the earlier clip. Both regions are freed.
    EXPECT_EQ(GI.Log, (Lines{
                          "RemoveClipRgn 1",
                          "IntersectClipRect 120,5,130,21",
                          "RemoveClipRgn 2",
                          "IntersectClipRect 150,5,160,21",
                          "UnionClipRgn 2",
                          "FreeClipRgn 2",
                          "IntersectClipRgn 1",
                          "FreeClipRgn 1",
                      }));
}

TEST(GrInRanges, FillTextRangeRegionFillsEachRangeAndTheLeftPart) {
    TRVTestGraphicInterface GI;
    // The range covers 0..20, hence 100..120. As it starts with the text, the strip from the
    // item's left edge to the text, 90..100, is filled too. The two rectangles only touch; an
    // overlap would show darker at opacity 128.
    GI.FillTextRangeRegion(GrInC1, GrInC1, u"abcd", 4, 0, 0, false, false, 0, 1, 90, 100, 5, 140, 21, -1,
        -1, 0xFF3366FF, 128);
    EXPECT_EQ(GI.Log, (Lines{
                          "FillRectAlpha 100,5,120,21 color=FF3366FF opacity=128",
                          "FillRectAlpha 90,5,100,21 color=FF3366FF opacity=128",
                      }));
    GI.ClearLog();
    GI.FillTextRangeRegion(GrInC1, GrInC1, u"abcd", 4, 0, 0, false, false, 3, 2, 90, 100, 5, 140, 21, -1,
        -1, 0xFF3366FF, 128);
    EXPECT_TRUE(GI.Log.empty());
}

// ---------------------------------------------------------------- reference geometry

TEST(GrInTextOutRef, SameCanvasDrawsPlainText) {
    TRVTestGraphicInterface GI;
    // With the same canvas as reference there are no foreign advances to reproduce, so the text is
    // drawn without measuring its glyphs.
    GI.TextOutRef(GrInC1, GrInC1, 3, 4, 0, 0, u"abc", 3, false, false, false, -1, -1);
    EXPECT_EQ(GI.Log, (Lines{"TextOut 3,4 \"abc\" font=FF000000"}));
}

TEST(GrInTextOutRef, EqualResolutionsKeepTheReferenceAdvances) {
    TRVTestGraphicInterface GI;
    // Even at equal resolution the advances measured on C2 are passed along explicitly, because
    // the two canvases may still measure the same text differently.
    GI.TextOutRef(GrInC1, C2, 3, 4, 0, 0, u"abc", 3, false, false, false, -1, -1);
    EXPECT_EQ(GI.Log, (Lines{"TextOutWithDX 3,4 \"abc\" dx=10,10,10 xl=0,10,20"}));
}

TEST(GrInTextOutRef, ScaledAdvancesAddUpToTheScaledTotal) {
    struct Case {
        Integer PPI, RefPPI;
        TRVCoord Width;
    };
    // The ratios include ones with no exact binary form, such as 96/144 and 600/72, and narrow
    // widths, where rounding each advance separately would add up over 50 characters.
    const Case Cases[] = {{192, 96, 10}, {300, 96, 7.3f}, {96, 144, 3.7f}, {600, 72, 0.1f}};
    for (const Case& C : Cases) {
        TRVTestGraphicInterface GI;
        GI.CharWidth = C.Width;
        GI.SetPixelsPerInch(GrInC1, C.PPI);
        GI.SetPixelsPerInch(C2, C.RefPPI);
        String S(50, u'w');
        // The reference is measured independently with the same text on the same canvas, to be
        // compared with what TextOutRef passed on.
        auto Ref = GI.GetGlyphDX(C2, S.data(), 50, 0, 0, false, false, true, true, -1, -1);
        GI.TextOutRef(GrInC1, C2, 0, 0, 0, 0, S.data(), 50, false, false, false, -1, -1);
        ASSERT_EQ(GI.LastPDX.size(), 50u);
        TRVCoord P = static_cast<TRVCoord>(C.PPI) / static_cast<TRVCoord>(C.RefPPI);
        // Each running sum of the scaled advances is the scaled running sum of the reference
        // advances: no drift builds up along the text.
        TRVCoord Sum = 0, RefSum = 0;
        for (size_t I = 0; I < 50; ++I) {
            Sum += GI.LastPDX[I];
            RefSum += Ref->PDX[I];
            // The tolerance grows with the sum and has a small fixed part for values near zero.
            EXPECT_NEAR(Sum, RefSum * P, 1e-5 * RefSum * P + 1e-6) << C.PPI << "/" << C.RefPPI;
            // Edges are scaled directly from the reference, each on its own, so they match
            // exactly; only the advances need the running-sum comparison.
            EXPECT_EQ(GI.LastPXL[I], Ref->PXL[I] * P);
            EXPECT_EQ(GI.LastPXR[I], Ref->PXR[I] * P);
        }
    }
    // Twice the resolution: exactly twice the advances.
    TRVTestGraphicInterface GI;
    GI.SetPixelsPerInch(GrInC1, 192);
    GI.TextOutRef(GrInC1, C2, 0, 0, 0, 0, u"ab", 2, false, false, false, -1, -1);
    EXPECT_EQ(GI.Log, (Lines{"TextOutWithDX 0,0 \"ab\" dx=20,20 xl=0,20"}));
}

}  // namespace

namespace {

// The units that receive spacing are exactly those at which the engine's next-character routine
// stops when it steps from the unit before.
TEST(GrInSpacing, SpacingGoesToTheUnitsWhereTheNextCharacterRoutineStops) {
    const String Texts[] = {
        u"plain",
        u"e\u0301\u0302x",                 // two marks on one letter
        u"\U0001F600\U0001F601a",          // surrogate pairs
        u"a\U0001D167b",                   // a supplementary combining mark
        String{Char(0xDC00), u'a', Char(0xD800)},   // lone low surrogate; lone high at the end
        String{Char(0xD800), Char(0x0301), u'b'},  // a lone high surrogate before a mark
        u"\u0301a",                        // a mark at the start
        u"a\u200Db\u0007\u0301c\uFFFF\u0301",  // format, control and unassigned before marks
    };
    for (const String& S : Texts) {
        const Integer N = static_cast<Integer>(S.size());
        // A starting advance of 1 instead of 0, because units without an advance get no spacing
        // and would hide the result.
        std::vector<TRVCoord> DX(S.size(), 1);
        // The texts have at most 8 units, so a share is at least 125 and cannot be mistaken for
        // the starting value.
        TRVGraphicInterface::DistributeSpacingToDX(S.data(), N, DX.data(), 1000, -1, -1, nullptr);
        const Char* P = S.c_str();  // zero-terminated for the routine
        for (Integer I = 0; I < N; ++I) {
            bool Starts = I == 0 || RVGetNextCharPtr(P + I - 1) == P + I;
            EXPECT_EQ(DX[I] > 1, Starts) << rtl::ToUTF8(S) << " unit " << I;
        }
    }
}

}  // namespace

namespace {

// A small deterministic generator of texts mixing letters, spaces, marks, surrogate pairs and
// lone surrogates.
String RandomText(uint32_t& Seed, size_t Length) {
    // The space is listed twice to make it more frequent. Surrogate halves are drawn
    // independently, so pairs and lone halves both turn up.
    static const Char Pool[] = {u'a', u'b', u' ', u' ', 0x0301, 0x0302, 0xD83D, 0xDE00, 0xDC00,
        0x00AD, 0x2060, 0x200B, 0x0007, u'z'};
    String S;
    for (size_t I = 0; I < Length; ++I) {
        // Unsigned arithmetic wraps by definition, and the seed is updated in the caller. One
        // starting value thus gives the same sequence of different texts in every run.
        Seed = Seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods.
        S += Pool[(Seed >> 16) % (sizeof Pool / sizeof Pool[0])];
    }
    return S;
}

TEST(GrInSpacing, SharesAlwaysAddUpToTheExtraSpace) {
    uint32_t Seed = 7;
    for (int Round = 0; Round < 300; ++Round) {
        // Lengths run from 1 to 23, so single-character texts occur as well.
        String S = RandomText(Seed, 1 + Round % 23);
        const Integer N = static_cast<Integer>(S.size());
        Integer Spaces = static_cast<Integer>(std::count(S.begin(), S.end(), u' '));
        const TRVCoord Extra = 3.7f + static_cast<TRVCoord>(Round % 11);

        std::vector<TRVCoord> DX(S.size(), 0);
        TRVGraphicInterface::ExpandSpacesInDX(S.data(), N, DX.data(), Spaces, Extra, nullptr);
        TRVCoord Sum = std::accumulate(DX.begin(), DX.end(), 0.0f);
        // Without a space in the text there is no receiver, and the sum has to remain 0.
        EXPECT_NEAR(Sum, Spaces > 0 ? Extra : 0, 1e-4) << Round;

        std::vector<TRVCoord> DX2(S.size(), 2);
        TRVGraphicInterface::DistributeSpacingToDX(S.data(), N, DX2.data(), Extra, -1, -1,
            nullptr);
        // Subtracting the initial 2 per unit leaves just what was handed out.
        TRVCoord Sum2 = std::accumulate(DX2.begin(), DX2.end(), 0.0f) - 2 * N;
        EXPECT_NEAR(Sum2, Extra, 1e-4) << Round;  // position 0 always counts

        // In coordinates: the right edge of the text moves by the whole extra space.
        std::vector<TRVCoord> L(S.size()), R(S.size());
        // Adjacent boxes of 10 in reading order, marks and surrogate halves included, so the text
        // ends at 10 * N before spacing.
        for (Integer I = 0; I < N; ++I) {
            L[I] = 10.0f * I;
            R[I] = L[I] + 10;
        }
        TRVGraphicInterface::DistributeSpacingInCoords(S.data(), N, L.data(), R.data(), nullptr,
            Extra, -1, -1);
        // The last edge lies to the right of every widened character and so collects all shares,
        // even when the last unit itself receives none.
        EXPECT_NEAR(R.back(), 10.0f * N + Extra, 1e-3) << Round;
    }
}

// A back end whose clipping fails.
class TFailingClip : public TRVTestGraphicInterface {
public:
    // Only the exclusion fails; saving and intersecting are still recorded, which shows how far
    // the operation got.
    void ExcludeClipRect(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord) override {
        throw rtl::Exception("clip failed");
    }
};

TEST(GrInRanges, RangeRecordsAreFreedWhenTheBackEndFails) {
    TFailingClip GI;
    // Visual order f e c d b a: characters 1..2 form two apart runs, so the outside of the range
    // is excluded piece by piece, and the first exclusion fails.
    GI.GlyphDXHook = [](const Char*, Integer Length, TCustomRVGlyphDXData& D) {
        // b stands at 40..50 and c at 20..30, with d between them, so the range 1..2 has two
        // records.
        const TRVCoord Left[] = {50, 40, 20, 30, 10, 0};
        for (Integer I = 0; I < Length && I < 6; ++I) {
            D.PXL[I] = Left[I];
            D.PXR[I] = Left[I] + 10;
            D.PDX[I] = 10;
        }
    };
    TRVRegionSaveStates SaveState;
    GI.SaveMultiClippingRegions(GrInC1, SaveState);
    EXPECT_THROW(GI.ApplyTextRangeRegion(GrInC1, GrInC1, u"abcdef", 6, 0, 0, true, false, 1, 2, 0, 0, 0,
                     60, 16, -1, -1, SaveState),
        rtl::Exception);
    // The second state is saved before the exclusion is tried, so it appears in the log. The
    // exclusion itself does not, and nothing follows it: the exception leaves the method at the
    // first piece.
    EXPECT_EQ(GI.Log, (Lines{"SaveCanvasState 1", "IntersectClipRect 0,0,60,16",
                          "SaveCanvasState 2"}));
}

}  // namespace
