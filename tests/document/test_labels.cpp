// Label items: defaults and the measurement cache, measuring with text and outline metrics
// (typographic metrics asked for by the font or chosen by the label), the draw item, device
// sizes, drawing (alignment, spreading, field highlight), numbered properties, the RVF record
// and round trip, the stored formatting, and the RTF, DOCX, HTML, Markdown and text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxDLines.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// Factory function in the form the graphic interface factory takes; SetUp installs it so that the
// style under test gets a recording interface with settable metrics.
std::unique_ptr<TRVGraphicInterface> LabelsMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Fixture with one style, its test graphic interface and a root document. The helpers below wrap
// each saving format so that a test can compare whole output strings.
class Labels : public ::testing::Test {
protected:
    // The test factory is installed only while the style is created and is reset to nullptr right
    // after, so styles made later by other code do not pick it up. The cast must succeed before GI
    // is used, which is why the null check precedes the metric settings.
    void SetUp() override {
        fmxRVLabelItemInitialization();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(LabelsMakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
        // Base figures behind the expected numbers in the tests: height 20, ascent 15, descent 5,
        // internal leading 3. With 10 px per character, "abc" is 30 px wide.
        GI->Metrics = TRVFMXTextMetric{20, 15, 5, 3, 0};
        GI->OutlineMetrics.otmAscent = 13;
        GI->OutlineMetrics.otmDescent = -4;
        GI->OutlineMetrics.otmLineGap = 1;
        GI->OutlineMetrics.otmfsSelection = 0;
    }
    // The label is handed to doc and the returned pointer only observes it, so tests must not
    // delete it. ParaNo is set before AddItem, and the item name is left empty.
    TRVLabelItemInfo* Add(const char16_t* Text, Integer TextStyle = 0, Integer Para = 0) {
        auto* l = new TRVLabelItemInfo(doc.get(), TextStyle, Text);
        l->ParaNo = Para;
        doc->AddItem(u"", l);
        return l;
    }
    // Saves the single item record rather than a document. The item number is looked up in doc, so
    // the label must have been added there first.
    std::string Save(TRVLabelItemInfo* l) {
        rtl::TBytesStream s;
        l->SaveRVF(&s, doc.get(), doc->GetItemNo(l), l->ParaNo, "", false);
        return s.Bytes();
    }
    // Passes no saving data, hence no colour table: border colours come out as index 0 in the
    // tests that use this helper. HiddenParent stands for an enclosing hidden context.
    std::string Rtf(TRVLabelItemInfo* l, bool HiddenParent = false) {
        rtl::TBytesStream s;
        l->SaveRTF(&s, doc.get(), 0, 0, nullptr, 0, HiddenParent);
        return s.Bytes();
    }
    std::string Docx(TRVLabelItemInfo* l) {
        rtl::TBytesStream s;
        l->SaveOOXML(&s, doc.get(), 0, nullptr, false);
        return s.Bytes();
    }
    std::string Html(TRVLabelItemInfo* l, TRVHTMLSavingType Type = rvhtmlstNormal) {
        TRVHTMLSavingData sd;
        sd.HTMLSavingType = Type;
        rtl::TBytesStream s;
        l->SaveToHTML(&s, doc.get(), 0, {}, &sd);
        return s.Bytes();
    }
    // Returns the log entries that begin with Prefix. "TextOut" therefore also matches
    // "TextOutWithDX" entries; a test that wants plain output alone passes "TextOut " with the
    // trailing space.
    std::vector<std::string> Lines(const char* Prefix) const {
        std::vector<std::string> r;
        for (const std::string& l : GI->Log)
            if (l.rfind(Prefix, 0) == 0) r.push_back(l);
        return r;
    }
    static TRVFMXCanvas* Canvas() { return TRVTestGraphicInterface::FakeCanvas(0); }

    // Declared before doc, so it is destroyed after it: the document holds a pointer to this
    // style.
    std::unique_ptr<TRVStyle> style;
    // Not owned: it points at the interface obtained from style, and tests change it directly to
    // alter what the next measurement sees.
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

// The cache is observed through Updated(): UpdateMe with a canvas turns it on, and setters that
// affect the size must turn it off again.
TEST_F(Labels, DefaultsAndTheMeasurementCache) {
    TRVLabelItemInfo* l = Add(u"abc", 1);
    EXPECT_EQ(l->StyleNo, rvsLabel);
    EXPECT_EQ(l->VAlign, rvvaBaseline);
    EXPECT_EQ(l->Spacing, 0);
    EXPECT_TRUE(l->UseTypoMetric());
    EXPECT_EQ(l->AssociatedTextStyleNo(), 1);
    EXPECT_EQ(l->ParentRVData(), doc.get());
    EXPECT_EQ(l->Style(), style.get());
    TRVLabelItemInfo plain(doc.get());
    EXPECT_EQ(plain.TextStyleNo(), 0);
    EXPECT_TRUE(plain.Text().empty());

    EXPECT_FALSE(l->Updated());
    l->UpdateMe(nullptr);  // no canvas: nothing is measured
    EXPECT_FALSE(l->Updated());
    l->UpdateMe(Canvas());
    EXPECT_TRUE(l->Updated());
    EXPECT_EQ(l->LastUsedDPI(), 96);
    // Alignment and unchanged values keep the measurement; real changes drop it.
    l->SetAlignment(taCenter);
    // This setter and the three after it pass the value the label already has, so they must be
    // recognised as no change.
    l->SetMinWidth(0);
    l->SetUseTypoMetric(true);
    l->SetRemoveSpaceBelow(false);
    l->SetRemoveInternalLeading(false);
    EXPECT_TRUE(l->Updated());
    struct Change {
        const char* Name;
        std::function<void()> Do;
    };
    const std::vector<Change> changes = {
        {"text", [&] { l->SetText(u"x"); }},
        {"style", [&] { l->SetTextStyleNo(2); }},
        {"minwidth", [&] { l->SetMinWidth(5); }},
        {"leading", [&] { l->SetRemoveInternalLeading(true); }},
        {"below", [&] { l->SetRemoveSpaceBelow(true); }},
        {"typo", [&] { l->SetUseTypoMetric(false); }},
        {"changed", [&] { l->Changed(); }},
        {"loaded", [&] { l->AfterLoading(rvlfRVF); }},
    };
    // The label is measured afresh before each change, so every entry is checked alone. The label
    // itself is not reset: changes pile up, and a setter entry must pass a value that differs from
    // the current one, or the cache would rightly stay valid.
    for (const Change& c : changes) {
        l->UpdateMe(Canvas());
        ASSERT_TRUE(l->Updated()) << c.Name;
        c.Do();
        EXPECT_FALSE(l->Updated()) << c.Name;
    }
}

// Runs one text through combinations of font flag, outline metrics and label options, and checks
// the five values that layout and drawing take from a measurement.
TEST_F(Labels, MeasuringWithTextAndOutlineMetrics) {
    // Text metrics: height 20, ascent 15, descent 5, internal leading 3. Outline metrics:
    // ascent 13, descent -4, line gap 1.
    struct Case {
        const char* Name;
        bool TypoFont, Outline, RemoveLeading, RemoveBelow, UseTypo;
        float Height, Descend, YOffs, DrawOffsY;
    };
    // In the rows without the font flag, the typographic option trims the ascent from 15 to 13, so
    // height is 20 - 2 = 18 and YOffs is -2, and the descent from 5 to 4, giving 19; both give 17.
    // Without the option the internal leading goes instead, 20 - 3 = 17, and the space below
    // stays. Without outline metrics the typographic option has nothing to work from and changes
    // nothing.
    const Case cases[] = {
        {"plain", false, true, false, false, true, 20, 5, 0, 7},
        {"leading by typo", false, true, true, false, true, 18, 5, -2, 7},
        {"below by typo", false, true, false, true, true, 19, 4, 0, 7},
        {"both by typo", false, true, true, true, true, 17, 4, -2, 7},
        {"leading without typo", false, true, true, false, false, 17, 5, -3, 7},
        {"below without typo", false, true, false, true, false, 20, 5, 0, 7},
        {"typo font", true, true, false, false, true, 18, 4, 0, 1},
        {"typo font, no leading", true, true, true, false, true, 17, 4, 0, 2},
        {"typo font ignores the options", true, true, false, true, false, 18, 4, 0, 1},
        {"typo font, leading without typo", true, true, true, true, false, 17, 4, 0, 2},
        {"no outline, leading by typo", false, false, true, true, true, 20, 5, 0, 7},
        {"no outline, leading without typo", false, false, true, false, false, 17, 5, -3, 7},
    };
    for (const Case& c : cases) {
        // With this flag the font's own typographic metrics are used: height 13 + 4 + 1 = 18 and
        // DrawOffsY 15 - 13 - 1 = 1. Removing the leading drops the line gap, giving 17 and 15 -
        // 13 = 2; the other two options have no effect.
        GI->OutlineMetrics.otmfsSelection = c.TypoFont ? 0x80 : 0;
        // A size of 0 is how the test interface reports that outline metrics are unavailable,
        // whatever OutlineMetrics holds.
        GI->OutlineMetricsSize = c.Outline ? RVOutlineTextmetricSize : 0;
        TRVLabelItemInfo* l = Add(u"abc");
        l->DrawOffsY = 7;  // kept unless the font asks for typographic metrics
        l->SetRemoveInternalLeading(c.RemoveLeading);
        l->SetRemoveSpaceBelow(c.RemoveBelow);
        l->SetUseTypoMetric(c.UseTypo);
        l->UpdateMe(Canvas());
        EXPECT_EQ(l->Width, 30) << c.Name;
        EXPECT_EQ(l->Height, c.Height) << c.Name;
        EXPECT_EQ(l->Descend, c.Descend) << c.Name;
        EXPECT_EQ(l->YOffs, c.YOffs) << c.Name;
        EXPECT_EQ(l->DrawOffsY, c.DrawOffsY) << c.Name;
    }
}

// Follows the width and height from the raw measurement through the reference scale to the sizes
// reported for screen and device.
TEST_F(Labels, MinimumWidthReferenceCanvasAndDeviceSizes) {
    TRVLabelItemInfo* l = Add(u"abc");
    l->SetMinWidth(50);
    l->UpdateMe(Canvas());
    EXPECT_EQ(l->Width, 50);
    l->SetMinWidth(10);  // smaller than the text: the text width stays
    l->UpdateMe(Canvas());
    EXPECT_EQ(l->Width, 30);

    // A reference canvas measures at 100 times the scale: the results are divided by 100.
    GI->CharWidth = 1000;
    GI->Metrics = TRVFMXTextMetric{2000, 1500, 500, 300, 0};
    GI->OutlineMetricsSize = 0;
    // Changing the test interface does not touch the label, so the cached measurement has to be
    // dropped by hand; otherwise UpdateMe would keep the old values.
    l->Changed();
    l->UpdateMe(Canvas(), true);
    EXPECT_EQ(l->Width, 30);
    EXPECT_EQ(l->Height, 20);
    EXPECT_EQ(l->Descend, 5);

    // Screen sizes add the borders (spacing + border + outer spacing); device sizes scale the
    // measured values by the vertical device resolution, the width too.
    l->Spacing = 1;
    l->BorderWidth = 1;
    l->OuterHSpacing = 2;
    // Each side adds 1 + 1 + 2 = 4 horizontally. Vertically only spacing and border count, 1 + 1 =
    // 2, because the outer spacing set here is the horizontal one; the descent includes just the
    // bottom side.
    EXPECT_EQ(l->GetWidth(style.get(), 0, 96), 30 + 2 * 4);
    EXPECT_EQ(l->GetHeight(style.get(), 0, 96), 20 + 2 * 2);
    EXPECT_EQ(l->GetDescend(style.get(), 0, 96), 5 + 2);
    TRVScreenAndDevice sad;
    // The two resolutions differ on purpose: 288 / 96 = 3 turns the text width 30 into 90, whereas
    // scaling by the horizontal resolution would leave it at 30. The borders are still converted
    // along their own axis.
    sad.ppixDevice = 96;
    sad.ppiyDevice = 288;
    EXPECT_FLOAT_EQ(l->GetWidthEx(style.get(), &sad, 0, 96),
        90 + 2 * style->GetAsDevicePixelsX(4, &sad, 96, 0, false));
    EXPECT_FLOAT_EQ(l->GetHeightEx(style.get(), &sad, 0, 96), 60 + 2 * style->GetAsDevicePixelsY(2, &sad, 96, 0, false));
    EXPECT_FLOAT_EQ(l->GetDescendEx(style.get(), &sad, 0, 96), 15 + style->GetAsDevicePixelsY(2, &sad, 96, 0, false));
    // Without device information the extended call falls back to the screen size.
    EXPECT_EQ(l->GetWidthEx(style.get(), nullptr, 0, 96), l->GetWidth(style.get(), 0, 96));
}

// Checks what OnDocWidthChange writes into the draw item and the descent it returns, first for the
// screen, then after a zoom, then for a printer.
TEST_F(Labels, DrawItemOnScreenAndForPrinting) {
    GI->OutlineMetrics.otmfsSelection = 0x80;  // DrawOffsY 1
    TRVLabelItemInfo* l = Add(u"abc");
    l->Spacing = 1;
    TRVDrawLineInfo dli;
    TRVCoord desc = 0;
    // The text is 30 wide and 13 + 4 + 1 = 18 high; the spacing of 1 is added on both sides,
    // giving 32 and 20.
    l->OnDocWidthChange(500, &dli, false, Canvas(), doc.get(), nullptr, desc);
    EXPECT_EQ(dli.Width, 32);
    EXPECT_EQ(dli.Height, 20);  // 18 + 2
    EXPECT_EQ(dli.DrawOffsY, 1);
    EXPECT_EQ(desc, 5);  // 4 + 1
    // A new zoom is a new resolution: the label is measured again.
    EXPECT_TRUE(l->Updated());
    doc->Props.ZoomPercent = 200;
    // The test interface does not scale with resolution, so the character width is doubled by hand
    // to act as the font at 192 pixels per inch: three characters make 60.
    GI->CharWidth = 20;
    l->OnDocWidthChange(500, &dli, false, Canvas(), doc.get(), nullptr, desc);
    EXPECT_EQ(l->LastUsedDPI(), 192);
    EXPECT_EQ(dli.Width, 60 + 2 * style->GetAsPixels(1, 192, 0));
    // Zoom and character width go back to their base values, so the printing figures below start
    // again from a 30 px text.
    doc->Props.ZoomPercent = 100;
    GI->CharWidth = 10;

    // Printing measures the print text without the minimum width, then raises the width to the
    // minimum width in device pixels and adds the device borders.
    TRVScreenAndDevice sad;
    sad.ppixDevice = 192;
    sad.ppiyDevice = 192;
    l->SetMinWidth(20);
    TRVDrawLineInfo pdli;
    l->OnDocWidthChange(500, &pdli, true, Canvas(), doc.get(), &sad, desc);
    // The spacing of 1 expressed in device pixels, separately for each axis; it is added twice to
    // the width and height but once to the descent.
    const float bx = style->GetAsDevicePixelsX(1, &sad, 96, 0, false);
    const float by = style->GetAsDevicePixelsY(1, &sad, 96, 0, false);
    EXPECT_EQ(pdli.Width, std::max(30.0f, style->GetAsDevicePixelsX(20, &sad, 96, 0, false)) + 2 * bx);
    // Measured as text is, the ascender, the descender and the line gap in whole twips of the
    // device font (a twip is 2/15 px at 192 pixels per inch): 13 px is 97.5 twips, taken as 98,
    // 4 px 30 and 1 px 7.5, taken as 8; the drawing offset is the rest of the font engine's
    // ascent (15).
    const float ascent = 98.0f * 2 / 15, gap = 8.0f * 2 / 15;
    // Without the borders this is about 13.07 + 4 + 1.07 = 18.13, not the 18 of the screen, and
    // the drawing offset is about 0.87 instead of 1. Rounding to twips must be kept in the
    // expectation, or the comparison fails.
    EXPECT_FLOAT_EQ(pdli.Height, ascent + 4 + gap + 2 * by);
    EXPECT_FLOAT_EQ(pdli.DrawOffsY, 15 - ascent - gap);
    // The descent measured on the device goes back in document units (the formatter scales it).
    EXPECT_EQ(desc, (4 + by) * sad.ppiDocument / sad.ppiyDevice);
    EXPECT_EQ(l->GetFinalPrintingWidth(Canvas(), &pdli, &sad, 1, 1, doc.get()),
        std::max(30.0f, style->GetAsPixels(20, 96, 0)) + 2 * bx);
}

// Two ways of filling a box wider than the text: a minimum width places the text by its alignment,
// while a wider rectangle with no minimum width stretches it.
TEST_F(Labels, DrawingAlignsOrSpreadsTheText) {
    GI->OutlineMetricsSize = 0;
    TRVLabelItemInfo* l = Add(u"abc");
    l->SetMinWidth(100);
    TRVDrawLineInfo dli;
    TRVCoord desc = 0;
    l->OnDocWidthChange(500, &dli, false, Canvas(), doc.get(), nullptr, desc);
    // Set by hand to show that drawing subtracts it: painting at 20 puts the text at 20 - 2 = 18
    // in all three cases.
    dli.DrawOffsY = 2;
    struct Case {
        TAlignment Align;
        const char* Expected;
    };
    // The box is 100 wide and the text 30, leaving 70 free. From left edge 10 the text starts at
    // 10, at 10 + 70 = 80 when right-aligned, and at 10 + 35 = 45 when centred.
    for (const Case& c : {Case{taLeftJustify, "TextOut 10,18 \"abc\""}, Case{taRightJustify, "TextOut 80,18 \"abc\""},
             Case{taCenter, "TextOut 45,18 \"abc\""}}) {
        l->SetAlignment(c.Align);
        GI->ClearLog();
        l->Paint(10, 20, Canvas(), 0, &dli, doc.get(), false, false);
        std::vector<std::string> outs = Lines("TextOut");
        ASSERT_EQ(outs.size(), 1u) << c.Expected;
        // Only the beginning of the entry is compared, so anything the interface logs after the
        // text does not matter here.
        EXPECT_EQ(outs[0].substr(0, std::string(c.Expected).size()), c.Expected);
    }

    // Without a minimum width, a rectangle wider than the text (a justified line) spreads the
    // characters over it.
    l->SetMinWidth(0);
    GI->ClearLog();
    l->DrawLabelText(fmx::TRectF{0, 0, 50, 20}, Canvas(), nullptr, 0, 0, false, doc.get(), u"abc", false, rvcmColor,
        nullptr, 0);
    std::vector<std::string> dx = Lines("TextOutWithDX");
    ASSERT_EQ(dx.size(), 1u);
    EXPECT_EQ(dx[0].rfind("TextOutWithDX 0,0 \"abc\"", 0), 0u);
    ASSERT_EQ(GI->LastPDX.size(), 3u);
    // The advances of the three characters must add up to the rectangle width, so the 20 px beyond
    // the natural 30 are fully shared out. Only the sum is checked, not how each character is
    // treated.
    EXPECT_FLOAT_EQ(GI->LastPDX[0] + GI->LastPDX[1] + GI->LastPDX[2], 50);
    // The exact width draws the text once.
    GI->ClearLog();
    l->DrawLabelText(fmx::TRectF{0, 0, 30, 20}, Canvas(), nullptr, 0, 0, false, doc.get(), u"abc", false, rvcmColor,
        nullptr, 0);
    EXPECT_EQ(Lines("TextOutWithDX").size(), 0u);
    EXPECT_EQ(Lines("TextOut ").size(), 1u);
}

// The highlight depends on the style's highlight type and on the draw state flags, both of which
// are varied here.
TEST_F(Labels, FieldHighlight) {
    GI->OutlineMetricsSize = 0;
    TRVLabelItemInfo* l = Add(u"abc");
    style->SetColorProperty(rvscpFieldHighlightColor, 0xFF112233);
    struct Case {
        TRVFieldHighlightType Type;
        Integer State;
        bool Filled;
    };
    // The "current" type needs both flags, the item being current and the control being focused;
    // either one alone draws nothing. Selection suppresses the highlight even for the "always"
    // type, and "never" ignores the flags.
    const Case cases[] = {
        {rvfhAlways, 0, true},
        {rvfhAlways, rvidsSelected, false},
        {rvfhCurrent, rvidsCurrent | rvidsControlFocused, true},
        {rvfhCurrent, rvidsCurrent, false},
        {rvfhCurrent, rvidsControlFocused, false},
        {rvfhNever, rvidsCurrent | rvidsControlFocused, false},
    };
    for (const Case& c : cases) {
        style->SetFieldHighlightType(c.Type);
        GI->ClearLog();
        l->DrawLabelText(fmx::TRectF{0, 0, 30, 20}, Canvas(), nullptr, 0, 0, false, doc.get(), u"abc", false,
            rvcmColor, nullptr, c.State);
        bool filled = false;
        // Other fills may cover the same rectangle, so a match also requires the highlight colour
        // set above to appear in the entry.
        for (const std::string& f : Lines("FillRect 0,0,30,20"))
            filled = filled || f.find("FF112233") != std::string::npos;
        EXPECT_EQ(filled, c.Filled) << c.Type << " " << c.State;
    }
    style->SetFieldHighlightType(rvfhCurrent);
    // Only the "current" type makes the label's look depend on its active state, so only then does
    // the item report that it displays that state.
    EXPECT_TRUE(l->GetBoolValueEx(rvbpDisplayActiveState, style.get()));
    style->SetFieldHighlightType(rvfhAlways);
    EXPECT_FALSE(l->GetBoolValueEx(rvbpDisplayActiveState, style.get()));
}

// Each property is reachable by number and by its RVF name. Both routes must reach the same value,
// and the reformat type tells the caller how much work a change needs.
TEST_F(Labels, NumberedProperties) {
    TRVLabelItemInfo* l = Add(u"abc");
    struct Case {
        Integer Id;
        const char* Name;
        Integer Value;
        TRVReformatType Reformat;
    };
    // Changes that affect measurement ask for a normal reformat, alignment only needs a repaint,
    // and protection and cursor need nothing.
    const Case cases[] = {
        {200, "protect", 1, rvrfNone},       {201, "removeinternalleading", 1, rvrfNormal},
        {202, "cursor", -21, rvrfNone},      {203, "minwidth", 40, rvrfNormal},
        {204, "alignment", 2, rvrfRepaint},  {205, "removespacebelow", 1, rvrfNormal},
        {206, "usetypometric", 0, rvrfNormal},
    };
    for (const Case& c : cases) {
        // A new label for every row keeps one property from influencing the next.
        TRVLabelItemInfo fresh(doc.get());
        // A value no row uses, so a getter that leaves the variable untouched is noticed.
        Integer v = -999;
        ASSERT_TRUE(fresh.SetExtraIntPropertyEx(c.Id, c.Value)) << c.Name;
        ASSERT_TRUE(fresh.GetExtraIntPropertyEx(c.Id, v)) << c.Name;
        EXPECT_EQ(v, c.Value) << c.Name;
        EXPECT_EQ(l->GetExtraIntPropertyReformat(c.Id), c.Reformat) << c.Name;
        // The RVF name sets the same property.
        TRVLabelItemInfo byName(doc.get());
        byName.SetExtraCustomProperty(c.Name, rtl::IntToStr(c.Value));
        Integer w = -999;
        byName.GetExtraIntPropertyEx(c.Id, w);
        EXPECT_EQ(w, c.Value) << c.Name;
    }
    // Any non-zero number counts as true here: 7 turns protection on. With it on, the item no
    // longer asks to follow a change of its associated text style.
    EXPECT_TRUE(l->SetExtraIntPropertyEx(200, 7));
    EXPECT_TRUE(l->ProtectTextStyleNo);
    EXPECT_FALSE(l->GetBoolValue(rvbpSwitchToAssStyleNo));
    // Alignments run from 0 to 2. An out-of-range number is refused with false, and the label
    // keeps the value it had.
    EXPECT_FALSE(l->SetExtraIntPropertyEx(204, 3));  // not an alignment
    EXPECT_EQ(l->Alignment(), taLeftJustify);
    // The route by name parses text and raises an exception when it is not a whole number, unlike
    // the numeric route, which reports refusal through its result.
    EXPECT_THROW(l->SetExtraCustomProperty("minwidth", u"12x"), rtl::Exception);

    TRVUnicodeString s;
    // String properties are numbered apart from integer ones: 200 is protection above and a string
    // here, whose change asks for a normal reformat.
    EXPECT_TRUE(l->SetExtraStrPropertyEx(200, u"new"));
    EXPECT_TRUE(l->GetExtraStrPropertyEx(200, s));
    EXPECT_EQ(s, u"new");
    EXPECT_EQ(l->GetExtraStrPropertyReformat(200), rvrfNormal);
    // Numbers of the rectangle item still reach it.
    EXPECT_TRUE(l->SetExtraIntPropertyEx(rvepBorderWidth, 3));
    EXPECT_EQ(l->BorderWidth, 3);
}

TEST_F(Labels, ProtectedStyleAndOwnerBinding) {
    TRVLabelItemInfo* l = Add(u"abc", 1);
    // Makes the test document's style conversion add 1 to a style number, so a conversion that ran
    // shows up as 1 becoming 2.
    doc->ConversionDelta = 1;
    EXPECT_TRUE(l->GetBoolValue(rvbpSwitchToAssStyleNo));
    // Protection must block both paths: the item stops offering its text style for switching, and
    // a direct conversion returns false and leaves style 1 alone.
    l->ProtectTextStyleNo = true;
    EXPECT_FALSE(l->GetBoolValue(rvbpSwitchToAssStyleNo));
    EXPECT_FALSE(l->ApplyStyleConversion(doc.get(), 0, nullptr, 0, false));
    EXPECT_EQ(l->TextStyleNo(), 1);
    // Unprotected, the conversion runs and the label is measured again.
    l->ProtectTextStyleNo = false;
    l->UpdateMe(Canvas());
    l->ApplyStyleConversion(doc.get(), 0, nullptr, 0, false);
    EXPECT_EQ(l->TextStyleNo(), 2);
    EXPECT_FALSE(l->Updated());

    // Moving a label between documents must rebind its parent pointer, since the label keeps a
    // plain pointer to the data it belongs to.
    doctest::TRVTestRootData other(style.get());
    l->Inserted(&other, 0);
    EXPECT_EQ(l->ParentRVData(), &other);
    auto* table = new doctest::TTestTableItem(doc.get());
    doc->AddItem(u"", table);
    doctest::TTestCell* cell = table->AddCell();
    // While an item sits in an undo list, its cell may be deleted, so the label is bound to the
    // cell's root document instead. Coming back from the list binds it to the cell again.
    l->MovingToUndoList(0, cell, nullptr);
    EXPECT_EQ(l->ParentRVData(), doc.get());  // the root outlives the cell
    l->MovingFromUndoList(0, cell);
    EXPECT_EQ(l->ParentRVData(), cell);
    // Leaves the label bound to its real owner, as it was never actually placed in the cell.
    l->SetParentRVData(doc.get());
}

// The first header number is the item type and the second counts the lines that follow: 7 here is
// six fixed lines plus one property. The line break inside the text is stored as two control
// characters, so the text still fills one line. The literal is split before "b" because "b" is a
// hex digit and would extend the escape.
TEST_F(Labels, RVFRecord) {
    TRVLabelItemInfo* l = Add(u"a\r\nb", 1);
    // Text, text style, MinWidth, Alignment, protection, name; the rectangle's spacing line (the
    // label's spacing 0 is not the rectangle's default).
    EXPECT_EQ(Save(l), "-200 7 0 0 0 0 0\r\na\x01\x02" "b\r\n1\r\n0\r\n0\r\nno-protect\r\n\r\nspacing=0\r\n");
    // Every setting now differs from its default, so three property lines join the record and the
    // count rises from 7 to 10. The last header number turns from 0 to 4 with the vertical
    // alignment.
    l->SetMinWidth(12);
    l->SetAlignment(taRightJustify);
    l->ProtectTextStyleNo = true;
    l->SetRemoveInternalLeading(true);
    l->SetRemoveSpaceBelow(true);
    l->SetUseTypoMetric(false);
    l->ItemText = u"nm";
    l->VAlign = rvvaAbsMiddle;
    EXPECT_EQ(Save(l),
        "-200 10 0 0 0 0 4\r\na\x01\x02" "b\r\n1\r\n12\r\n1\r\nprotect\r\nnm\r\nspacing=0\r\n"
        "removeinternalleading=1\r\nremovespacebelow=1\r\nusetypometric=0\r\n");
    // With this option the text style is written as a quoted name in place of its index, at the
    // same position in the record.
    doc->Props.RVFOptions.Include(rvfoUseStyleNames);
    EXPECT_NE(Save(l).find("\r\n\"T1\"\r\n12\r\n"), std::string::npos);
    doc->Props.RVFOptions.Exclude(rvfoUseStyleNames);
    // A spacing of 1 is the rectangle's default but not the label's: it is written after the
    // rectangle's lines.
    l->Spacing = 1;
    EXPECT_EQ(Save(l),
        "-200 10 0 0 0 0 4\r\na\x01\x02" "b\r\n1\r\n12\r\n1\r\nprotect\r\nnm\r\nspacing=1\r\n"
        "removeinternalleading=1\r\nremovespacebelow=1\r\nusetypometric=0\r\n");
}

// Saves and reloads a whole document in both text and binary form. The two labels differ in their
// settings, so a value lost or mixed up between items is detected.
TEST_F(Labels, RVFRoundTripThroughTheDocument) {
    for (bool binary : {false, true}) {
        doctest::TRVTestRootData src(style.get());
        src.AddNL(u"before ", 0, 0);
        auto* a = new TRVLabelItemInfo(&src, 2, u"L\u00e9");
        // A paragraph number of -1 continues the current paragraph, which the dump below shows as
        // "cont" and paragraph 0.
        a->ParaNo = -1;
        a->SetMinWidth(40);
        a->SetAlignment(taCenter);
        a->SetUseTypoMetric(false);
        a->BorderWidth = 2;
        a->BorderColor = 0x80FF0000;
        a->Tag = u"t";
        src.AddItem(u"name", a);
        // An empty text still needs its own line in the record; losing it would shift every line
        // after it.
        auto* b = new TRVLabelItemInfo(&src, 1, u"");
        b->ParaNo = 1;
        b->ProtectTextStyleNo = true;
        b->SetRemoveInternalLeading(true);
        b->Spacing = 1;  // the rectangle's default, not the label's
        src.AddItem(u"", b);
        if (binary) src.Props.RVFOptions.Include(rvfoSaveBinary);
        rtl::TBytesStream s;
        ASSERT_TRUE(src.SaveRVFToStreamEx(&s, rvfss_Full, 0, nullptr, nullptr, true));

        // Both documents share one style object, so the text style numbers 1 and 2 mean the same
        // after loading.
        doctest::TRVTestRootData dst(style.get());
        rtl::TBytesStream in(s.Bytes());
        TRVColor color = 0;
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        EXPECT_EQ(DumpDocument(&dst),
            "text s0 p0 para \"before \"\n"
            "label s-200 p0 cont tag=\"t\" \"name\" text=\"L\u00e9\"\n"
            "label s-200 p1 para \"\" text=\"\"\n");
        auto* ra = dynamic_cast<TRVLabelItemInfo*>(dst.GetItem(1));
        auto* rb = dynamic_cast<TRVLabelItemInfo*>(dst.GetItem(2));
        ASSERT_NE(ra, nullptr);
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(ra->TextStyleNo(), 2);
        EXPECT_EQ(ra->MinWidth(), 40);
        EXPECT_EQ(ra->Alignment(), taCenter);
        EXPECT_FALSE(ra->UseTypoMetric());
        EXPECT_FALSE(ra->ProtectTextStyleNo);
        EXPECT_EQ(ra->BorderColor, 0x80FF0000u);
        EXPECT_EQ(ra->ParentRVData(), &dst);
        // A loaded label counts as not measured, so its size is worked out again before use.
        EXPECT_FALSE(ra->Updated());
        EXPECT_EQ(rb->TextStyleNo(), 1);
        EXPECT_TRUE(rb->ProtectTextStyleNo);
        EXPECT_TRUE(rb->RemoveInternalLeading());
        EXPECT_TRUE(rb->UseTypoMetric());
        EXPECT_EQ(rb->Spacing, 1);
        // The label never given a spacing must come back with the label's default 0, not the
        // rectangle's 1.
        EXPECT_EQ(ra->Spacing, 0);
    }
}

TEST_F(Labels, MalformedNumbersFailTheRead) {
    // A complete record of six lines: text, text style, minimum width, alignment, protection and
    // an empty name.
    const std::string good = "-200 6 0 0 0 0 0\r\nx\r\n1\r\n0\r\n0\r\nno-protect\r\n\r\n";
    // Trailing characters, an empty line and a number too large for a 32-bit integer. All three
    // keep the line count intact, so only the number itself can make the load fail.
    for (const char* bad : {"1x", "", "99999999999"}) {
        std::string data = good;
        // The pattern first matches where two lines of a single 0 follow each other; adding 2
        // skips the line break, so exactly the first 0 is replaced.
        data.replace(data.find("\r\n0\r\n0\r\n") + 2, 1, bad);  // the MinWidth line
        doctest::TRVTestRootData dst(style.get());
        rtl::TBytesStream in(data);
        TRVColor color = 0;
        EXPECT_FALSE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << bad;
    }
    // Control case: the unaltered record loads, which shows that the failures above come from the
    // replaced number.
    doctest::TRVTestRootData dst(style.get());
    rtl::TBytesStream in(good);
    TRVColor color = 0;
    EXPECT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr));
}

TEST_F(Labels, StoredFormatting) {
    TRVLabelItemInfo* l = Add(u"abc");
    l->UpdateMe(Canvas());
    // Values that no measurement here would give, so the copy can only have got them from the
    // stream. The fractions are exact in binary, which allows plain equality below.
    l->Width = 31.5f;
    l->YOffs = -2;
    l->DrawOffsY = 1.25f;
    rtl::TBytesStream s;
    l->SaveFormattingToStream(&s);
    // A 4-byte marker, five 4-byte values (width, height, descent, YOffs, DrawOffsY) and one final
    // byte: 25 bytes in all.
    ASSERT_EQ(s.Bytes().size(), 4u + 5 * 4 + 1);
    EXPECT_EQ(s.Bytes().substr(0, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    TRVLabelItemInfo back(doc.get());
    // Loading expects the marker to have been consumed already, so the test cuts off those 4
    // bytes.
    rtl::TBytesStream in(s.Bytes().substr(4));
    ASSERT_TRUE(back.LoadFormattingFromStream(&in));
    EXPECT_EQ(back.Width, 31.5f);
    EXPECT_EQ(back.Height, l->Height);
    EXPECT_EQ(back.Descend, l->Descend);
    EXPECT_EQ(back.YOffs, -2);
    EXPECT_EQ(back.DrawOffsY, 1.25f);
    // Restored formatting counts as a measurement, so no canvas is needed after loading.
    EXPECT_TRUE(back.Updated());
    // Twenty of the 21 bytes: all five values are present but the last byte is missing, and the
    // load must still report failure.
    rtl::TBytesStream shortStream(s.Bytes().substr(4, 20));
    EXPECT_FALSE(back.LoadFormattingFromStream(&shortStream));
}

TEST_F(Labels, RTF) {
    // Covers the three characters RTF reserves plus one outside ASCII: hexadecimal 0416 is written
    // as decimal 1046, followed by "?" for readers without Unicode support.
    TRVLabelItemInfo* l = Add(u"a{b}\\\u0416");
    EXPECT_EQ(Rtf(l), "a\\{b\\}\\\\\\u1046?");
    EXPECT_EQ(Rtf(l, true), "{\\v a\\{b\\}\\\\\\u1046?}");
    l->SetText(u"abc");
    // At 15 twips per pixel, a border of 1 becomes 15 and a spacing of 2 becomes 30. The colour
    // index is 0 because the helper passes no colour table.
    l->BorderWidth = 1;
    l->Spacing = 2;
    l->BorderColor = 0xFFFF0000;
    EXPECT_EQ(Rtf(l), "{\\chbrdr\\brdrs\\brdrw15\\brsp30\\brdrcf0 abc}");
    // The hidden mark forms its own group around the border group, so each ends with its own
    // brace.
    l->Hidden = true;
    EXPECT_EQ(Rtf(l), "{\\v {\\chbrdr\\brdrs\\brdrw15\\brsp30\\brdrcf0 abc}}");
    // A border of no colour is no border.
    l->Hidden = false;
    l->BorderColor = 0;
    EXPECT_EQ(Rtf(l), "abc");
}

// Checks how each format escapes text and which label settings it can express.
TEST_F(Labels, DocxHtmlMarkdownAndText) {
    TRVLabelItemInfo* l = Add(u"a<b", 1);
    EXPECT_EQ(Docx(l), "<w:t>a&lt;b</w:t>");
    EXPECT_EQ(l->GetAdditionalOOXMLRunProperties(doc.get(), 0, nullptr), "");
    l->BorderWidth = 2;  // 30 twips: 12 eighths of a point
    l->Spacing = 1;      // 0.75 pt
    l->BorderColor = 0xFFFF0000;
    // The spacing is written in whole points, so 0.75 becomes 1; the colour is written without its
    // alpha part.
    EXPECT_EQ(l->GetAdditionalOOXMLRunProperties(doc.get(), 0, nullptr),
        "<w:bdr w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"FF0000\"/>");
    // A symbol font: one w:sym per character.
    style->TextStyles()->GetItem(2)->SetCharset(2);
    style->TextStyles()->GetItem(2)->SetFontName(u"Sym&bol");
    TRVLabelItemInfo* s = Add(u"ab", 2);
    EXPECT_EQ(Docx(s), "<w:sym w:font=\"Sym&amp;bol\" w:char=\"0061\"/><w:sym w:font=\"Sym&amp;bol\" w:char=\"0062\"/>");

    TRVLabelItemInfo* h = Add(u"x&y");
    EXPECT_EQ(Html(h), "x&amp;y");
    // A minimum width or a floating alignment needs a span to carry the CSS; a label with neither
    // is written as bare text, as just above.
    h->SetMinWidth(20);
    h->SetAlignment(taCenter);
    EXPECT_EQ(Html(h),
        "<span style=\"display : inline-block; text-indent : 0; min-width : 20px; text-align : center;\" >x&amp;y</span>");
    h->VAlign = rvvaRight;
    h->SetMinWidth(0);
    // The rectangle's CSS floats the label too, so the span stays inside the floating div.
    EXPECT_EQ(Html(h),
        "<div style=\"float: right;\"><span style=\"display : inline-block; text-indent : 0; float: right;\" >"
        "x&amp;y</span></div>");
    h->SetMinWidth(20);
    EXPECT_EQ(Html(h, rvhtmlstSimplified), "x&amp;y");
    // Filled with values that must not survive: the call has to clear the flag and set both sizes
    // to 0, since a label has no image size.
    bool resized = true;
    TRVStyleLength w = 5, ht = 5;
    h->GetImageSizeForHTML(doc.get(), resized, w, ht);
    EXPECT_FALSE(resized);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(ht, 0);

    TRVUnicodeString md;
    bool encode = false;
    h->AsMarkdown(doc.get(), 0, {}, nullptr, md, encode);
    // The text is returned unescaped, and the encode flag tells the caller to do the escaping.
    EXPECT_EQ(md, u"x&y");
    EXPECT_TRUE(encode);
    EXPECT_EQ(h->AsText(doc.get(), 0, {}, nullptr), u"x&y");
}

TEST_F(Labels, FactoryAndCopies) {
    // The item is never added to the document, so the smart pointer owns it; the copy below is
    // owned the same way.
    std::unique_ptr<TCustomRVItemInfo> item(RVCreateItem(rvsLabel, doc.get()));
    auto* l = dynamic_cast<TRVLabelItemInfo*>(item.get());
    ASSERT_NE(l, nullptr);
    l->SetText(u"t");
    l->SetTextStyleNo(2);
    l->SetMinWidth(9);
    l->SetAlignment(taRightJustify);
    l->Cursor = 5;
    l->SetRemoveSpaceBelow(true);
    l->BorderWidth = 4;
    // Every property set above differs from its default, so one that the copy leaves out shows up
    // in the checks.
    std::unique_ptr<TCustomRVItemInfo> copy(l->CreateCopy(doc.get(), false));
    auto* c = dynamic_cast<TRVLabelItemInfo*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), u"t");
    EXPECT_EQ(c->TextStyleNo(), 2);
    EXPECT_EQ(c->MinWidth(), 9);
    EXPECT_EQ(c->Alignment(), taRightJustify);
    EXPECT_EQ(c->Cursor, 5);
    EXPECT_TRUE(c->RemoveSpaceBelow());
    EXPECT_EQ(c->BorderWidth, 4);
}

namespace {

// A label whose printed text is the page number, as page fields are.
class TPageLabel : public TRVLabelItemInfo {
public:
    using TRVLabelItemInfo::TRVLabelItemInfo;
    // Called when the page is known, so the printed text can differ in length from the one that
    // was measured.
    TRVUnicodeString GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, Integer PageCount, Integer PageNo) override {
        return rtl::IntToStr(PageNo) + u"/" + rtl::IntToStr(PageCount);
    }
    // The page number is not known during layout, so a fixed text reserves the room: five
    // characters, 50 px.
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData*) override { return u"00/00"; }
};

// Colour tables that number colours in the order they were added, from 1.
class TColorTables : public TCustomRVRTFTables {
public:
    void ClearColors() override { Colors.clear(); }
    void ClearFonts() override {}
    void AddColor(TRVColor Color) override {
        // Duplicates are ignored, so an index handed out earlier stays valid. Index 0 is kept for
        // "not in the table".
        if (GetColorIndex(Color) == 0) Colors.push_back(Color);
    }
    Integer AddFontFromStyle(const TCustomRVFontInfo*) override { return 0; }
    Integer GetColorIndex(TRVColor Color) override {
        for (size_t i = 0; i < Colors.size(); ++i)
            if (Colors[i] == Color) return static_cast<Integer>(i) + 1;
        return 0;
    }
    std::vector<TRVColor> Colors;
};

}  // namespace

// Layout, final width and printing each ask the label for its text separately; the constructor's
// "screen" must not appear in any of them.
TEST_F(Labels, PrintingUsesThePrintTexts) {
    GI->OutlineMetricsSize = 0;
    auto* l = new TPageLabel(doc.get(), 0, u"screen");
    doc->AddItem(u"", l);
    TRVScreenAndDevice sad;
    TRVDrawLineInfo dli;
    TRVCoord desc = 0;
    l->OnDocWidthChange(500, &dli, true, Canvas(), doc.get(), &sad, desc);
    EXPECT_EQ(dli.Width, 50);  // "00/00", not the screen text
    // The page's own text gives the final width, which the draw item takes before printing.
    EXPECT_EQ(l->GetFinalPrintingWidth(Canvas(), &dli, &sad, 12, 3, doc.get()), 40);
    // Stands in for the caller, which stores the final width in the draw item. The box then fits
    // "3/12" exactly (4 x 10 = 40), so the text is drawn without spreading.
    dli.Width = 40;
    GI->ClearLog();
    l->Print(Canvas(), 100, 200, &dli, &sad, rvcmColor, 12, 3, doc.get());
    std::vector<std::string> outs = Lines("TextOut");
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].rfind("TextOut 100,200 \"3/12\"", 0), 0u) << outs[0];
    // Printed into the wider measured box, the text is spread over it.
    dli.Width = 50;
    GI->ClearLog();
    l->Print(Canvas(), 100, 200, &dli, &sad, rvcmColor, 12, 3, doc.get());
    EXPECT_EQ(Lines("TextOutWithDX").size(), 1u);
}

// Draws the same label shown and hidden and compares the number of logged calls; the exact form of
// the mark is left open.
TEST_F(Labels, HiddenLabelsGetTheHiddenMark) {
    GI->OutlineMetricsSize = 0;
    TRVLabelItemInfo* l = Add(u"abc");
    auto drawCalls = [&]() {
        GI->ClearLog();
        l->DrawLabelText(fmx::TRectF{0, 0, 30, 20}, Canvas(), nullptr, 0, 0, false, doc.get(), u"abc", false,
            rvcmColor, nullptr, 0);
        return GI->Log.size();
    };
    const size_t shown = drawCalls();
    l->Hidden = true;
    EXPECT_GT(drawCalls(), shown);
}

TEST_F(Labels, RTFBorderColourComesFromTheColourTable) {
    TRVLabelItemInfo* l = Add(u"abc");
    TColorTables tables;
    // Takes index 1 in advance, so the label's border colour must get 2. An index of 1 or 0 in the
    // output would mean the table was not consulted properly.
    tables.AddColor(0xFF00FF00);
    l->FillRTFTables(&tables, nullptr, doc.get());
    EXPECT_EQ(tables.Colors.size(), 1u);  // no border: nothing added
    l->BorderWidth = 1;
    l->BorderColor = 0xFF0000FF;
    // The tables have to be filled before saving, because SaveRTF only looks up the index of the
    // border colour.
    l->FillRTFTables(&tables, nullptr, doc.get());
    ASSERT_EQ(tables.Colors.size(), 2u);
    TRVRTFSavingData sd;
    sd.RTFTables = &tables;
    rtl::TBytesStream s;
    l->SaveRTF(&s, doc.get(), 0, 0, &sd, 0, false);
    EXPECT_EQ(s.Bytes(), "{\\chbrdr\\brdrs\\brdrw15\\brsp0\\brdrcf2 abc}");
}
