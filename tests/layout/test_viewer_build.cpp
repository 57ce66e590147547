// The viewer control's building, formatting and item access: the defaults of the short Add
// forms, the flags of each formatting entry point, the reformat after a width change, the
// property setters that never format, and the unit conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RootDataTestUtil.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVFFormat.h"
#include "document/fmxRVItem.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestLayoutDump.h"

using namespace rootdatatest;

namespace {

using ViewerBuild = ViewerTest;

using Strings = std::vector<std::string>;

// The last argument of the NL forms is the paragraph number: 0 starts a paragraph in that style,
// while -1 continues the current one. In the dump, "para" marks a paragraph start, "cont" a
// continuation and "br" a line break inside the paragraph.
TEST_F(ViewerBuild, AddContinuesTheParagraphAndTheNLFormsStartOne) {
    V->AddNL(u"one", 0, 0);
    V->Add(u"two", 0);
    V->AddTag(u"three", 0, u"t");
    V->AddNLW(u"four", 0, 0);
    V->AddNLA("five", 0, -1);
    // The arguments are put into the format string before the item is added, so the stored text is
    // "n=7".
    V->AddFmtW(u"n=%d", {7}, 0, 0);
    // Both multi-line calls split at the CR LF pair and drop it. This one makes "b" a new
    // paragraph, while the text block form below keeps "d" in the paragraph of "c", on a new line.
    V->AddTextNLW(u"a\r\nb", 0, 0, 0);
    V->AddTextBlockNLA("c\r\nd", 0, 0);
    EXPECT_EQ(rvtest::DumpDocument(D()),
        "text s0 p0 para \"one\"\n"
        "text s0 p0 cont \"two\"\n"
        "text s0 p0 cont tag=\"t\" \"three\"\n"
        "text s0 p0 para \"four\"\n"
        "text s0 p0 cont \"five\"\n"
        "text s0 p0 para \"n=7\"\n"
        "text s0 p0 para \"a\"\n"
        "text s0 p0 para \"b\"\n"
        "text s0 p0 para \"c\"\n"
        "text s0 p0 br \"d\"\n");
}

// Items are read back by index, in the order they were added: bullet 0, hotspot 1, picture 2,
// breaks 3 and 4, text 5. Adding an item in between shifts the numbers used below.
TEST_F(ViewerBuild, ShortFormsFillTheirDefaults) {
    fmx::TCustomImageList list(16, 16);
    // The 16 by 16 image size is what the bullet and the hotspot report later as their width and
    // height.
    list.Add(fmx::TBitmap(16, 16));
    V->AddBulletEx(u"b", 0, &list, 0);
    V->AddHotspotEx(u"h", 0, 0, &list, -1);
    // release() gives up the test's ownership of the graphic, so nothing here may delete it
    // afterwards.
    V->AddPictureEx(u"p", TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(30, 20)).release(), -1, rvvaMiddle);
    V->AddBreakTag(u"br");
    V->AddBreakEx(3, rvbsDotted, 0xFF00FF00);
    // The checkpoint is not an item of its own. It attaches to the next item added, which is why
    // the text "x" has to follow and why the checkpoint is looked up on item 5.
    EXPECT_EQ(V->AddNamedCheckpoint(u"cp"), 0);
    V->AddNLW(u"x", 0, 0);

    TRVUnicodeString name;
    // The outputs start with values that differ from the expected ones, so a getter that leaves
    // one of them untouched fails the comparison.
    Integer index = -1, hot = -1;
    fmx::TCustomImageList* il = nullptr;
    TRVTag tag;
    TRVStyleLength w = -1, h = -1;
    V->GetBulletInfo(0, name, index, il, tag, w, h);
    EXPECT_EQ(std::make_tuple(name, index, il, w, h), std::make_tuple(TRVUnicodeString(u"b"), 0, &list, 16, 16));
    EXPECT_EQ(V->GetItemVAlign(0), rvvaBaseline);
    V->GetHotspotInfo(1, name, index, hot, il, tag, w, h);
    EXPECT_EQ(std::make_tuple(name, w, h), std::make_tuple(TRVUnicodeString(u"h"), 16, 16));
    EXPECT_EQ(V->GetItemVAlign(1), rvvaBaseline);
    Integer iw = -1, ih = -1;
    // The size properties read 0 by 0 although the bitmap is 30 by 20: they hold an explicitly set
    // size, and the short form sets none.
    EXPECT_TRUE(V->GetItemExtraIntProperty(2, rvepImageWidth, iw));
    EXPECT_TRUE(V->GetItemExtraIntProperty(2, rvepImageHeight, ih));
    EXPECT_EQ(std::make_pair(iw, ih), std::make_pair(0, 0));
    EXPECT_EQ(V->GetItemVAlign(2), rvvaMiddle);

    TRVBreakStyle bs = rvbs3d;
    TRVColor color = 1;
    V->GetBreakInfo(3, w, bs, color, tag);
    // Width 0 is stored as the thinnest line, one pixel.
    EXPECT_EQ(std::make_tuple(w, bs, color, tag), std::make_tuple(1, rvbsLine, TRVColor(0), TRVTag(u"br")));
    // The tag variable still holds "br" from item 3, so the getter has to overwrite it with an
    // empty tag for this break.
    V->GetBreakInfo(4, w, bs, color, tag);
    EXPECT_EQ(std::make_tuple(w, bs, color, tag), std::make_tuple(3, rvbsDotted, TRVColor(0xFF00FF00), TRVTag()));

    TCheckpointData cp = V->GetItemCheckpoint(5);
    ASSERT_NE(cp, nullptr);
    bool raise = true;
    V->GetCheckpointInfo(cp, tag, name, raise);
    EXPECT_EQ(std::make_tuple(name, raise), std::make_tuple(TRVUnicodeString(u"cp"), false));
    EXPECT_EQ(V->FindCheckpointByName(u"cp"), cp);
    EXPECT_EQ(V->GetItemNo(V->GetItem(5)), 5);
    // A null item gives -1, the same "not found" index style as elsewhere, and is not an error.
    EXPECT_EQ(V->GetItemNo(nullptr), -1);
}

TEST_F(ViewerBuild, FormatWithoutACanvasFormatsNothing) {
    // With no canvas, Format returns without recording a pass or creating draw items, and
    // LastItemFormatted stays at -1.
    V->SetTempCanvas(nullptr);
    V->AddNLW(u"hello", 0, 0);
    V->Format();
    EXPECT_TRUE(D()->Formats.empty());
    EXPECT_EQ(D()->DrawItems->Count(), 0);
    EXPECT_EQ(D()->LastItemFormatted, -1);
}

// Arguments of Format_: resized, force, tail, nocache, reformat.
TEST_F(ViewerBuild, EntryPointsPassTheirFlags) {
    V->AddNLW(u"hello", 0, 0);
    V->Format();
    V->AddNLW(u"more", 0, 0);
    V->FormatTail();
    V->Reformat();
    // Read by position, Format sets force and nocache (01010), FormatTail adds tail (01110), and
    // Reformat sets resized, force, nocache and reformat (11011).
    EXPECT_EQ(D()->TopFormats(), (Strings{"f0 01010", "f0 01110", "f0 11011"}));
    D()->Formats.clear();
    V->ReformatOnResize();
    // Only the resized flag is set: a resize does not force the pass and leaves caches usable.
    EXPECT_EQ(D()->TopFormats(), (Strings{"f0 10000"}));
    // An editor document that was never formatted: Reformat is Format.
    D()->Formats.clear();
    D()->State.Include(rvstEditorUnformatted);
    V->Reformat();
    EXPECT_EQ(D()->TopFormats(), (Strings{"f0 01010"}));
    D()->State.Exclude(rvstEditorUnformatted);
    // Nothing while printing or without a style sheet.
    D()->Formats.clear();
    V->Flags.Include(rvflPrinting);
    V->ReformatOnResize();
    // The printing flag is cleared before the style sheet is removed, so each condition has to
    // stop the reformat by itself.
    V->Flags.Exclude(rvflPrinting);
    V->SetStyle(nullptr);
    V->ReformatOnResize();
    EXPECT_TRUE(D()->Formats.empty());
}

TEST_F(ViewerBuild, FormatLaysOutTheDocumentAndRepaintsWithFormatInvalidate) {
    // Zero margins make the expected coordinates plain text sizes: five characters take 50 pixels,
    // and the second line starts at 16, the height of the first.
    V->SetLeftMargin(0);
    V->SetRightMargin(0);
    V->SetTopMargin(0);
    V->SetBottomMargin(0);
    V->AddNLW(u"hello", 0, 0);
    V->AddNLW(u"world", 0, 0);
    V->Repaints = 0;
    V->Format();
    EXPECT_EQ(rvtest::DumpDrawItems(D()),
        "L0 [0] item 0 1+5 (0,0 50x16) para\n"
        "L1 [1] item 1 1+5 (0,16 50x16) para\n");
    EXPECT_EQ(V->Repaints, 1);
    EXPECT_EQ(V->LastFormattedWidth(), 400);
    // With the option removed, none of the three entry points may repaint, so the counter has to
    // stay at 0 through all of them.
    V->SetOptions(V->Options() - TRVOptions{rvoFormatInvalidate});
    V->Repaints = 0;
    V->Format();
    V->Reformat();
    V->FormatTail();
    EXPECT_EQ(V->Repaints, 0);
}

TEST_F(ViewerBuild, BeforeResizeHandlersRunBeforeTheResizeReformat) {
    Strings log;
    rtl::TComponent listener;
    // The handler logs how many formatting passes exist at the moment it runs. "before 0"
    // therefore shows that it ran ahead of the pass made by the same call.
    V->RegisterBeforeResizeHandler(&listener, [&](rtl::TObject*) {
        log.push_back("before " + std::to_string(D()->Formats.size()));
    });
    V->AddNLW(u"x", 0, 0);
    V->ReformatOnResize();
    EXPECT_EQ(log, Strings{"before 0"});
    // While the control is being hidden the handlers are not called, so the log keeps its single
    // entry.
    D()->State.Include(rvstControlHiding);
    V->ReformatOnResize();
    EXPECT_EQ(log.size(), 1u);
    D()->State.Exclude(rvstControlHiding);
    // The listener and the captured log are locals, while the viewer belongs to the fixture and
    // outlives them, so the handler has to be removed before the test ends.
    V->UnregisterBeforeResizeHandler(&listener);
}

// A width change of less than 0.001 does not reformat; a larger one reformats once and runs
// the framework's own viewport handling once.
TEST_F(ViewerBuild, WidthChangeReformatsOnceAboveTheTolerance) {
    int frameworkCalls = 0;
    V->OnViewportPositionChange = [&](rtl::TObject*, const fmx::TPointF&, const fmx::TPointF&, bool) {
        ++frameworkCalls;
    };
    // Thirty paragraphs of at least 16 pixels each come to 480 pixels or more, taller than the 300
    // pixel control.
    for (int i = 0; i < 30; ++i) V->AddNLW(u"a line of text that wraps at some width", 0, 0);
    V->Format();
    ASSERT_EQ(V->LastFormattedWidth(), 400);
    D()->Formats.clear();
    // The counter is cleared here so that calls made while the document was first formatted do not
    // count.
    frameworkCalls = 0;

    // The width differs from the last formatted one by 0.0005, which is below the tolerance.
    V->SetBounds(0, 0, 400.0005f, 300);
    EXPECT_TRUE(D()->Formats.empty());
    EXPECT_EQ(frameworkCalls, 0);

    V->SetBounds(0, 0, 250, 300);
    EXPECT_EQ(D()->TopFormats(), Strings{"f0 10000"});
    EXPECT_EQ(frameworkCalls, 1);
    EXPECT_EQ(V->LastFormattedWidth(), 250);
    // The text width is the control width less 10 pixels for the side margins, giving 240.
    EXPECT_EQ(D()->TextWidth, 250 - 10);

    // A height change alone keeps the width: no reformat.
    D()->Formats.clear();
    frameworkCalls = 0;
    V->SetBounds(0, 0, 250, 200);
    EXPECT_TRUE(D()->Formats.empty());
    EXPECT_EQ(frameworkCalls, 0);
    V.reset();  // before the handler's capture goes
}

TEST_F(ViewerBuild, ClearTemporalMakesTheNextSizeChangeReformat) {
    V->AddNLW(u"x", 0, 0);
    V->Format();
    // This resets the remembered width to 0. The next size change then compares 400 with 0, which
    // is above the tolerance, so even a change of height alone reformats.
    V->ClearTemporal();
    EXPECT_EQ(V->LastFormattedWidth(), 0);
    D()->Formats.clear();
    V->SetBounds(0, 0, 400, 280);
    EXPECT_EQ(D()->TopFormats(), Strings{"f0 10000"});
}

TEST_F(ViewerBuild, MarginPropertiesAreOnlyStored) {
    V->AddNLW(u"hello", 0, 0);
    V->Format();
    D()->Formats.clear();
    V->Repaints = 0;
    V->SetIntProperty(rvipLeftMargin, 20);
    V->SetIntProperty(rvipTopMargin, 30);
    V->SetIntProperty(rvipMaxTextWidth, 300);
    EXPECT_TRUE(D()->Formats.empty());
    EXPECT_EQ(V->Repaints, 0);
    // The draw item keeps the old left margin of 5 until the explicit Format below moves it to 20,
    // so stored margins and the layout can disagree in between.
    EXPECT_EQ(D()->DrawItems->Get(0)->Left, 5);
    EXPECT_EQ(V->GetIntProperty(rvipLeftMargin), 20);
    EXPECT_EQ(V->GetIntProperty(rvipTopMargin), 30);
    EXPECT_EQ(V->GetIntProperty(rvipMaxTextWidth), 300);
    V->Format();
    EXPECT_EQ(D()->DrawItems->Get(0)->Left, 20);
    EXPECT_EQ(D()->DrawItems->Get(0)->Top, 30);
}

TEST_F(ViewerBuild, BiDiModePropertyNeverFormats) {
    V->AddNLW(u"hello", 0, 0);
    V->SetIntProperty(rvipBiDiMode, rvbdRightToLeft);
    EXPECT_EQ(V->BiDiMode(), rvbdRightToLeft);
    EXPECT_EQ(V->GetIntProperty(rvipBiDiMode), Integer(rvbdRightToLeft));
    EXPECT_TRUE(D()->Formats.empty());
    // The skip flag must not be left behind by the property setter, or later formatting would be
    // suppressed.
    EXPECT_FALSE(D()->State.Contains(rvstSkipFormatting));
    // A skip set by the caller stays.
    D()->State.Include(rvstSkipFormatting);
    V->SetIntProperty(rvipBiDiMode, rvbdLeftToRight);
    EXPECT_TRUE(D()->State.Contains(rvstSkipFormatting));
    // The flag has to go before the direct writer is called, because that call is expected to
    // format.
    D()->State.Exclude(rvstSkipFormatting);
    // The writer itself formats.
    V->SetBiDiMode(rvbdUnspecified);
    EXPECT_FALSE(D()->Formats.empty());
}

TEST_F(ViewerBuild, ColorAndBackgroundStyleGoThroughTheirWriters) {
    // The alpha byte sets the top bit, so the value is negative as a signed 32-bit Integer. The
    // conversion back to a colour must keep the bits unchanged.
    V->SetIntProperty(rvipColor, Integer(0xFF112233u));
    EXPECT_EQ(V->Color(), 0xFF112233u);
    EXPECT_EQ(V->GetIntProperty(rvipColor), Integer(0xFF112233u));
    V->SetIntProperty(rvipBackgroundStyle, bsTiled);
    EXPECT_EQ(V->BackgroundStyle(), bsTiled);
    EXPECT_EQ(V->GetIntProperty(rvipBackgroundStyle), Integer(bsTiled));
}

TEST_F(ViewerBuild, DocumentParameterPropertiesHaveDefaultsWithoutParameters) {
    const struct {
        TRVFloatProperty Prop;
        TRVLength Default;
    } floats[] = {{rvfpDPLeftMargin, 1.25}, {rvfpDPRightMargin, 1.25}, {rvfpDPTopMargin, 1.0},
        {rvfpDPBottomMargin, 1.0}, {rvfpDPHeaderY, 0.5}, {rvfpDPFooterY, 0.5}};
    for (const auto& f : floats) EXPECT_EQ(V->GetFloatProperty(f.Prop), f.Default) << int(f.Prop);
    for (TRVIntProperty p : {rvipDPUnits, rvipDPOrientation, rvipDPTitlePage, rvipDPFacingPages, rvipDPMirrorMargins})
        EXPECT_EQ(V->GetIntProperty(p), 0) << int(p);
    EXPECT_EQ(V->GetStrProperty(rvspDPTitle), u"");
    EXPECT_FALSE(V->DocParametersAssigned());  // reading creates nothing

    // The first write creates the parameters object; the properties not written keep their
    // defaults.
    V->SetFloatProperty(rvfpDPHeaderY, 0.75);
    ASSERT_TRUE(V->DocParametersAssigned());
    EXPECT_EQ(V->GetFloatProperty(rvfpDPHeaderY), 0.75);
    V->SetFloatProperty(rvfpDPLeftMargin, 2);
    EXPECT_EQ(D()->GetDocParameters(false)->LeftMargin, 2);
    V->SetIntProperty(rvipDPUnits, rvuMillimeters);
    V->SetIntProperty(rvipDPOrientation, rvpoLandscape);
    // Yes/no properties are normalised: any nonzero value such as 5 reads back as 1.
    V->SetIntProperty(rvipDPTitlePage, 5);
    V->SetIntProperty(rvipDPMirrorMargins, 0);
    EXPECT_EQ(V->GetIntProperty(rvipDPUnits), Integer(rvuMillimeters));
    EXPECT_EQ(V->GetIntProperty(rvipDPOrientation), Integer(rvpoLandscape));
    EXPECT_EQ(V->GetIntProperty(rvipDPTitlePage), 1);
    EXPECT_EQ(V->GetIntProperty(rvipDPMirrorMargins), 0);
    V->SetStrProperty(rvspDPAuthor, u"me");
    V->SetStrProperty(rvspDPComments, u"note");
    EXPECT_EQ(V->GetStrProperty(rvspDPAuthor), u"me");
    EXPECT_EQ(V->GetStrProperty(rvspDPComments), u"note");
    EXPECT_EQ(D()->GetDocParameters(false)->Author, u"me");
}

TEST_F(ViewerBuild, ConvertingUnitsConvertsTheDocumentButNotTheStyleSheet) {
    V->AddBreakEx(2, rvbsLine, 0);
    // Pixels to twips: 15 twips a pixel at 96 pixels per inch.
    V->ConvertDocToTwips();
    TRVStyleLength w = 0;
    TRVBreakStyle bs;
    TRVColor c;
    TRVTag tag;
    V->GetBreakInfo(0, w, bs, c, tag);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(Style->Units(), rvstuPixels);
    // Nothing when the sheet is in the units asked for.
    Style->SetUnits(rvstuTwips);
    V->ConvertDocToTwips();
    V->GetBreakInfo(0, w, bs, c, tag);
    EXPECT_EQ(w, 30);
    // The sheet now says twips, so the conversion runs and 30 / 15 gives 2 pixels again.
    V->ConvertDocToPixels();
    V->GetBreakInfo(0, w, bs, c, tag);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(Style->Units(), rvstuTwips);
}

TEST_F(ViewerBuild, LayoutInfoRoundTripsWithoutFormatting) {
    // Each number is different, so two fields swapped while saving or applying would show up.
    V->SetLeftMargin(1);
    V->SetRightMargin(2);
    V->SetTopMargin(3);
    V->SetBottomMargin(4);
    V->SetMinTextWidth(50);
    V->SetMaxTextWidth(60);
    V->SetIntProperty(rvipBiDiMode, rvbdRightToLeft);
    std::unique_ptr<TRVLayoutInfo> layout = V->CreateLayoutInfo();
    EXPECT_EQ(std::make_tuple(layout->LeftMargin, layout->RightMargin, layout->TopMargin, layout->BottomMargin,
                  layout->MinTextWidth, layout->MaxTextWidth, layout->BiDiMode),
        std::make_tuple(1, 2, 3, 4, 50, 60, rvbdRightToLeft));
    TTestViewer other;
    other.SetStyle(Style.get());
    // The second viewer gets a style and a canvas so that it could format. The empty pass list
    // then means that applying the layout did not ask for it.
    other.SetTempCanvas(Screen.Canvas());
    other.ApplyLayoutInfo(layout.get());
    EXPECT_EQ(std::make_tuple(other.LeftMargin(), other.RightMargin(), other.TopMargin(), other.BottomMargin(),
                  other.MinTextWidth(), other.MaxTextWidth(), other.BiDiMode()),
        std::make_tuple(1, 2, 3, 4, 50, 60, rvbdRightToLeft));
    EXPECT_TRUE(other.Data()->Formats.empty());
    EXPECT_FALSE(other.RVData->State.Contains(rvstSkipFormatting));
    other.SetTempCanvas(nullptr);
}

TEST_F(ViewerBuild, PageBreakChangesRepaintWhenPageBreaksShow) {
    V->AddNLW(u"a", 0, 0);
    V->AddNLW(u"b", 0, 0);
    V->Repaints = 0;
    V->SetPageBreaksBeforeItems(1, true);
    EXPECT_TRUE(V->GetPageBreaksBeforeItems(1));
    EXPECT_EQ(V->Repaints, 1);
    V->SetOptions(V->Options() - TRVOptions{rvoShowPageBreaks});
    V->SetPageBreaksBeforeItems(1, false);
    EXPECT_FALSE(V->GetPageBreaksBeforeItems(1));
    // The counter is not reset in between: it stays at 1 because the second change, made with page
    // breaks hidden, adds no repaint.
    EXPECT_EQ(V->Repaints, 1);
}

TEST_F(ViewerBuild, ClearAllClearsTheExtraDocumentsToo) {
    TTestViewer header;
    header.SetStyle(Style.get());
    header.AddNLW(u"head", 0, 0);
    V->AddNLW(u"body", 0, 0);
    // The viewer is given a raw pointer to the document of a local, so the header must be detached
    // before the test ends.
    V->SetHeader(header.RVData.get(), rvhftNormal);
    // Clear empties the main document alone; the header keeps its item until ClearAll.
    V->Clear();
    EXPECT_EQ(V->ItemCount(), 0);
    EXPECT_EQ(header.ItemCount(), 1);
    V->AddNLW(u"body", 0, 0);
    V->ClearAll();
    EXPECT_EQ(V->ItemCount(), 0);
    EXPECT_EQ(header.ItemCount(), 0);
    V->SetHeader(nullptr, rvhftNormal);
}

TEST_F(ViewerBuild, FormatAllFormatsTheExtraDocumentsControlsFirst) {
    TTestViewer header;
    // The header is formatted through its own viewer, which needs a style sheet and a canvas of
    // its own.
    header.SetStyle(Style.get());
    header.SetTempCanvas(Screen.Canvas());
    header.AddNLW(u"head", 0, 0);
    V->AddNLW(u"body", 0, 0);
    V->SetHeader(header.RVData.get(), rvhftNormal);
    V->FormatAll();
    EXPECT_EQ(header.Data()->TopFormats(), Strings{"f0 01010"});
    EXPECT_EQ(D()->TopFormats(), Strings{"f0 01010"});
    V->ReformatAll();
    // The lists now also hold the earlier Format pass, so only the last entry is compared.
    EXPECT_EQ(header.Data()->TopFormats().back(), "f0 11011");
    EXPECT_EQ(D()->TopFormats().back(), "f0 11011");
    V->SetHeader(nullptr, rvhftNormal);
    header.SetTempCanvas(nullptr);
}

TEST_F(ViewerBuild, ItemAccessForwardsToTheRootDocument) {
    V->AddNLW(u"abc", 0, 0);
    V->AddNLW(u"def", 0, -1);
    V->SetItemTextW(1, u"xyz");
    EXPECT_EQ(V->GetItemTextW(1), u"xyz");
    EXPECT_EQ(V->GetItemTextA(1), "xyz");
    EXPECT_EQ(V->GetItemStyle(0), 0);
    EXPECT_TRUE(V->IsParaStart(0));
    EXPECT_FALSE(V->IsFromNewLine(1));
    EXPECT_EQ(V->GetItemPara(1), 0);
    // Text offsets are counted from 1, so "abc" runs from 1 before the first character to 1 + 3 =
    // 4 after the last.
    EXPECT_EQ(V->GetOffsBeforeItem(0), 1);
    EXPECT_EQ(V->GetOffsAfterItem(0), 4);
    V->SetItemTag(0, u"t0");
    EXPECT_EQ(V->GetItemTag(0), TRVTag(u"t0"));
    TRVUnicodeString text = u"stale";
    TRVTag tag = u"stale";
    V->GetTextInfo(0, text, tag);
    EXPECT_EQ(text, u"abc");
    EXPECT_EQ(tag, TRVTag(u"t0"));
    TRVUnicodeString hint = u"stale";
    EXPECT_TRUE(V->SetItemExtraStrProperty(0, rvespHint, u"h"));
    EXPECT_TRUE(V->GetItemExtraStrProperty(0, rvespHint, hint));
    EXPECT_EQ(hint, u"h");
    // Both outputs start with non-empty values; with no focused item they have to come back as
    // null and -1.
    TCustomRVFormattedData* focused = D();
    Integer focusedItem = 5;
    V->GetFocusedItem(focused, focusedItem);
    EXPECT_EQ(focused, nullptr);
    EXPECT_EQ(focusedItem, -1);
    // Deleting the first item does not turn the next one into a paragraph start: "xyz" is now
    // first but is still dumped as a continuation.
    V->DeleteItems(0, 1);
    EXPECT_EQ(rvtest::DumpDocument(D()), "text s0 p0 cont \"xyz\"\n");
}

}  // namespace
