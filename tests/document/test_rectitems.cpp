// Rectangle item bases: defaults, numbered properties, RVF extra lines and header tail, HTML
// attributes and CSS, and the frame painting through the recording drawing interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVSavingData.h"
#include "rtl/SysUtils.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// A rectangle whose content is 40 x 40 pixels at 96 pixels per inch.
class TTestRect : public TRVRectItemInfo {
public:
    // A negative style number sets this item apart from text, whose style numbers are indexes from
    // 0 upwards.
    explicit TTestRect(TCustomRVData* d) : TRVRectItemInfo(d) { StyleNo = -300; }
    RV_ITEM_CLASS(TTestRect)
    Integer GetImageWidth(TRVStyle*, float PixelsPerInch) override { return static_cast<Integer>(40 * PixelsPerInch / 96); }
    // The cast drops the fraction. At 96 pixels per inch the result is 40, at 144 it is 60.
    // GetWidth and GetHeight below return the same numbers as floats and ignore the TRVCoord
    // argument.
    Integer GetImageHeight(TRVStyle*, float PixelsPerInch) override { return static_cast<Integer>(40 * PixelsPerInch / 96); }
    float GetWidth(TRVStyle* s, TRVCoord, float ppi) override { return static_cast<float>(GetImageWidth(s, ppi)); }
    float GetHeight(TRVStyle* s, TRVCoord, float ppi) override { return static_cast<float>(GetImageHeight(s, ppi)); }
};

// Returns the raw bytes the item writes, so a comparison covers the order of the lines and their
// CR LF ends as well as the values. An item with default values gives an empty string.
std::string Extras(TRVRectItemInfo& r) {
    rtl::TBytesStream s;
    r.SaveRVFExtraProperties(&s);
    return s.Bytes();
}

// Reads "name=value" CR LF lines back into the item.
void ReadExtras(TRVRectItemInfo& r, const std::string& lines) {
    size_t pos = 0;
    while (pos < lines.size()) {
        // Relies on CR LF after the last line too, because pos moves on from the pair that was
        // found. For "spacing=0\r\n" e is 9, the nine characters before it are passed on, and pos
        // becomes 11, which ends the loop.
        size_t e = lines.find("\r\n", pos);
        r.ReadExtraPropertyLine(lines.substr(pos, e - pos), true, 0);
        pos = e + 2;
    }
}

// A plain function, so that SetUp can hand it to the factory as the maker of graphic interfaces.
std::unique_ptr<TRVGraphicInterface> RectitemsMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

class RectItems : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording interface is registered only while the style is made and its interface is
        // fetched. The reset to nullptr below keeps it from reaching styles made by other tests.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(RectitemsMakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        // The cast gives null if the style got another kind of interface. Stopping here spares
        // FramePainting a null dereference.
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    // Declared before doc, so it is destroyed after it: doc holds a plain pointer to the style. GI
    // also points into an object that came from the style and is not freed here.
    std::unique_ptr<TRVStyle> style;
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

TEST_F(RectItems, DefaultsAndSizes) {
    TTestRect r(doc.get());
    EXPECT_EQ(r.VAlign, rvvaBaseline);
    EXPECT_EQ(r.Spacing, 1);
    EXPECT_EQ(r.BorderColor, 0xFF000000u);
    EXPECT_EQ(r.BackgroundColor, 0u);
    EXPECT_FALSE(r.GetBoolValue(rvbpFloating));
    r.Spacing = 2;
    r.BorderWidth = 3;
    r.OuterHSpacing = 5;
    r.OuterVSpacing = 7;
    // One side of the frame is spacing plus border plus outer spacing: 2 + 3 + 5 = 10 horizontally
    // and 2 + 3 + 7 = 12 vertically. GetPadding gives the spacing alone.
    EXPECT_EQ(r.GetBorderWidth(), 10);
    EXPECT_EQ(r.GetBorderHeight(), 12);
    EXPECT_EQ(r.GetPadding(), 2);
    // Floating is not stored separately but follows from the alignment: the baseline item above
    // answered false, and a right-aligned one answers true.
    r.VAlign = rvvaRight;
    EXPECT_TRUE(r.GetBoolValue(rvbpFloating));
    EXPECT_TRUE(r.CanBeDeleted());
    r.DeleteProtect = true;
    EXPECT_FALSE(r.CanBeDeleted());
}

TEST_F(RectItems, ExtraLinesByProperty) {
    struct Case {
        const char* what;
        std::function<void(TRVRectItemInfo&)> set;
        const char* lines;
    };
    // Colours are held as AARRGGBB but written as decimal numbers with red in the lowest byte.
    // Opaque blue 0xFF0000FF becomes 16711680 and opaque red 0xFFFF0000 becomes 255. Alpha goes to
    // an opacity line of its own, 0x80 as 128, which is left out when the colour is opaque.
    const std::vector<Case> cases = {
        {"defaults", [](TRVRectItemInfo&) {}, ""},
        {"spacing 0", [](TRVRectItemInfo& r) { r.Spacing = 0; }, "spacing=0\r\n"},
        {"hint first", [](TRVRectItemInfo& r) { r.Hint = u"h"; r.Hidden = true; r.DeleteProtect = true; },
         "hint=h\r\nunremovable=1\r\nhidden=1\r\n"},
        {"vshift", [](TRVRectItemInfo& r) { r.VShift = -20; r.VShiftAbs = true; }, "vshift=-20\r\nvshiftabs=1\r\n"},
        {"border", [](TRVRectItemInfo& r) { r.BorderWidth = 2; r.BorderColor = 0xFF0000FF; },
         "borderwidth=2\r\nbordercolor=16711680\r\n"},
        {"background", [](TRVRectItemInfo& r) { r.BackgroundColor = 0xFFFF0000; }, "color=255\r\n"},
        {"outer", [](TRVRectItemInfo& r) { r.OuterHSpacing = 3; r.OuterVSpacing = 4; },
         "outerhspacing=3\r\noutervspacing=4\r\n"},
        {"opacities after the colours",
         [](TRVRectItemInfo& r) { r.BorderColor = 0x80000000; r.BackgroundColor = 0x4000FF00; },
         "bordercolor=0\r\ncolor=65280\r\nbordercoloropacity=128\r\ncoloropacity=64\r\n"},
    };
    for (const Case& c : cases) {
        TTestRect r(doc.get());
        c.set(r);
        const std::string lines = Extras(r);
        EXPECT_EQ(lines, c.lines) << c.what;
        Integer n = 0;
        // Counts the CR LF pairs, one per line. The count the item announces has to agree with the
        // lines it really writes, so a new property must be added to both methods.
        for (size_t p = lines.find("\r\n"); p != std::string::npos; p = lines.find("\r\n", p + 2)) ++n;
        EXPECT_EQ(r.GetRVFExtraPropertyCount(), n) << c.what;
        // and back
        TTestRect back(doc.get());
        // Compares the written text of the two items, so a property that is saved but not read
        // back shows up as a missing line.
        ReadExtras(back, lines);
        EXPECT_EQ(Extras(back), lines) << c.what;
    }
}

TEST_F(RectItems, BorderAlphaSurvivesRVF) {
    TTestRect r(doc.get());
    r.BorderWidth = 1;
    r.BorderColor = 0x80112233;
    TTestRect back(doc.get());
    // Colour and alpha arrive on two lines, bordercolor first and bordercoloropacity=128 later.
    // Reading the second must replace the top byte only and keep 112233.
    ReadExtras(back, Extras(r));
    EXPECT_EQ(back.BorderColor, 0x80112233u);
    EXPECT_EQ(back.BorderWidth, 1);
}

TEST_F(RectItems, NumberedPropertiesClampAndOpacity) {
    TTestRect r(doc.get());
    for (TRVExtraItemProperty p : {rvepSpacing, rvepBorderWidth, rvepOuterHSpacing, rvepOuterVSpacing}) {
        EXPECT_TRUE(r.SetExtraIntProperty(p, -5));
        // Starts at 99 so that the 0 below can only come from the getter. The setter accepts -5,
        // returns true and stores 0.
        Integer v = 99;
        EXPECT_TRUE(r.GetExtraIntProperty(p, v));
        EXPECT_EQ(v, 0) << p;
    }
    r.BackgroundColor = 0xFF102030;
    // Only the alpha byte changes, 0xFF to 0x7F, and the colour 102030 stays.
    EXPECT_TRUE(r.SetExtraIntProperty(rvepColorOpacity, 0x7F));
    EXPECT_EQ(r.BackgroundColor, 0x7F102030u);
    Integer v = 0;
    EXPECT_TRUE(r.GetExtraIntProperty(rvepBorderColorOpacity, v));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(r.SetExtraIntProperty(rvepVAlign, rvvaAbsTop));
    EXPECT_EQ(r.VAlign, rvvaAbsTop);
    // Unlike the negative sizes above, a bad alignment is refused and not clamped: the result is
    // false and the former value stays.
    EXPECT_FALSE(r.SetExtraIntProperty(rvepVAlign, 7));  // outside the enumeration
    EXPECT_FALSE(r.SetExtraIntProperty(rvepVAlign, -1));
    EXPECT_EQ(r.VAlign, rvvaAbsTop);
    EXPECT_TRUE(r.SetExtraIntProperty(rvepHidden, 5));
    EXPECT_TRUE(r.Hidden);
}

TEST_F(RectItems, HeaderTail) {
    TTestRect r(doc.get());
    r.VAlign = rvvaAbsMiddle;
    // The tail is the alignment's number in the enumeration as decimal text, so reordering
    // TRVVAlign would change the meaning of saved files.
    EXPECT_EQ(r.GetRVFHeaderTail(doc.get()), "4");
    struct Case {
        const char* tail;
        bool ok;
        TRVVAlign align;
    };
    // An empty tail or a bare line end is accepted and means baseline. "2 extra" shows that
    // reading stops after the number. Text that is no number, or a number outside the enumeration,
    // fails.
    for (const Case& c : {Case{"", true, rvvaBaseline}, Case{"\r\n", true, rvvaBaseline}, Case{"6", true, rvvaRight},
             Case{"2 extra", true, rvvaAbsTop}, Case{"x", false, rvvaMiddle}, Case{"9", false, rvvaMiddle}}) {
        TTestRect t(doc.get());
        // Starts from a value that no successful case yields, so a failed read can be seen to
        // leave the alignment alone.
        t.VAlign = rvvaMiddle;
        const char* p = c.tail;
        bool used = false;
        EXPECT_EQ(t.ReadRVFHeaderTail(p, doc.get(), true, used), c.ok) << c.tail;
        EXPECT_EQ(t.VAlign, c.align) << c.tail;
    }
}

TEST_F(RectItems, HTMLAttributesWithoutCSS) {
    TRVHTMLSavingData sd;
    sd.HTMLSavingType = rvhtmlstSimplified;
    TTestRect r(doc.get());
    TRVAnsiString text;
    r.VAlign = rvvaAbsMiddle;
    // Simplified HTML has no CSS to rely on, so alignment and spacing become attributes. Quotes in
    // the alternative text are escaped, since the attribute itself is quoted.
    r.GetHTMLImageAttributes(doc.get(), 0, text, false, &sd, false, u"a \"b\"");
    EXPECT_EQ(text, "alt=\"a &quot;b&quot;\"  align=\"absmiddle\" hspace=1 vspace=1");
    r.VAlign = rvvaBaseline;
    r.Spacing = 0;
    r.BorderWidth = 2;
    r.Hint = u"tip";
    sd.HTMLVersion = rvhtmlvXHTML;
    // Baseline alignment and zero spacing add nothing to the text, and XHTML puts the border value
    // in quotes. The string is replaced on each call, not appended to.
    r.GetHTMLImageAttributes(doc.get(), 0, text, true, &sd, false, u"");
    EXPECT_EQ(text, "alt=\"\" title=\"tip\" border=\"2\" ");
    // sizes only when asked for (and not suppressed) or when the item is resized
    sd.ImageOptions.Include(rvhtmlsioImageSizes);
    r.GetHTMLImageAttributes(doc.get(), 0, text, false, &sd, false, u"");
    EXPECT_EQ(text, "alt=\"\" title=\"tip\" width=\"40\" height=\"40\" border=\"2\"");
    // The size option is still on from above; the true argument alone takes width and height away.
    r.GetHTMLImageAttributes(doc.get(), 0, text, false, &sd, true, u"");
    EXPECT_EQ(text, "alt=\"\" title=\"tip\" border=\"2\"");
}

TEST_F(RectItems, CSSDeclarations) {
    TRVHTMLSavingData sd;
    TTestRect r(doc.get());
    TRVAnsiString css;
    r.VShift = 50;  // percent of the 40-pixel height
    // The shift is a percentage here: 50 percent of 40 pixels is 20px. The padding comes from the
    // default spacing of 1.
    r.GetCSS(doc.get(), false, css, &sd, false, false, false);
    EXPECT_EQ(css, "vertical-align : 20px; padding : 1px;");
    r.VShiftAbs = true;
    // With VShiftAbs the 50 is taken as pixels. The second argument, now true, leaves the padding
    // out.
    r.GetCSS(doc.get(), true, css, &sd, false, false, false);
    EXPECT_EQ(css, "vertical-align : 50px;");
    r.VShift = 0;
    r.VAlign = rvvaLeft;
    r.BackgroundColor = 0xFFFF0000;
    r.BorderWidth = 1;
    r.BorderColor = 0xFF0000FF;
    r.OuterHSpacing = 4;
    // CSS colours are written as red, green, blue without alpha, so 0xFFFF0000 gives #ff0000. The
    // margin lists the vertical value first: outer spacings of 0 and 4 give "0px 4px".
    r.GetCSS(doc.get(), false, css, &sd, false, false, false);
    EXPECT_EQ(css, "float: left; padding : 1px; background-color : #ff0000; border : #0000ff solid 1px; margin : 0px 4px;");
    r.GetCSS(doc.get(), true, css, &sd, true, false, true);
    EXPECT_EQ(css, "border : #0000ff solid 1px; margin : 0px 4px;");
    TTestRect h(doc.get());
    h.Hidden = true;
    h.VAlign = rvvaMiddle;
    EXPECT_EQ(h.GetCSSStyleAttribute(doc.get(), &sd, false, false, false, false),
        "style=\"display : none; vertical-align: -webkit-baseline-middle; padding : 1px;\" ");
    sd.HTMLSavingType = rvhtmlstSimplified;
    // Without CSS the whole attribute disappears; no empty style="" is left in the tag.
    EXPECT_EQ(h.GetCSSStyleAttribute(doc.get(), &sd, false, false, false, false), "");
}

TEST_F(RectItems, ImageTag) {
    TRVHTMLSavingData sd;
    sd.HTMLVersion = rvhtmlvXHTML;
    TTestRect r(doc.get());
    r.Spacing = 0;
    TRVAnsiString tag;
    // The backslash becomes a slash and spaces become %20, so a Windows path turns into a usable
    // URL. XHTML needs the closing " />".
    r.GetHTMLImageTag(doc.get(), 0, tag, &sd, false, u"x", u"img dir\\a b.png");
    EXPECT_EQ(tag, "<img alt=\"x\" src=\"img%20dir/a%20b.png\" />");
}

TEST_F(RectItems, AssignAndUnits) {
    TTestRect a(doc.get()), b(doc.get());
    a.VAlign = rvvaAbsBottom;
    a.VShift = 30;
    a.VShiftAbs = true;
    a.Spacing = 96;
    a.BorderWidth = 48;
    a.BorderColor = 0xFF00FF00;
    a.BackgroundColor = 0xFF0000FF;
    a.OuterHSpacing = 24;
    a.OuterVSpacing = 12;
    a.Hidden = true;
    b.Assign(&a);
    EXPECT_EQ(Extras(b), Extras(a));
    // The alignment is saved in the header tail and not in the extra lines, so comparing Extras
    // would not notice if Assign skipped it.
    EXPECT_EQ(b.VAlign, rvvaAbsBottom);
    // An inch has 1440 twips, which at 96 pixels per inch is 15 per pixel: 96 becomes 1440, 48
    // becomes 720 and the shift of 30 becomes 450.
    b.ConvertToDifferentUnits(style.get(), rvstuPixels, rvstuTwips, false);
    EXPECT_EQ(b.Spacing, 1440);
    EXPECT_EQ(b.BorderWidth, 720);
    EXPECT_EQ(b.OuterHSpacing, 360);
    EXPECT_EQ(b.OuterVSpacing, 180);
    EXPECT_EQ(b.VShift, 450);  // absolute: converted
    b.VShiftAbs = false;
    b.ConvertToDifferentUnits(style.get(), rvstuTwips, rvstuPixels, false);
    EXPECT_EQ(b.VShift, 450);  // percent: kept
}

TEST_F(RectItems, FramePainting) {
    TTestRect r(doc.get());
    r.Spacing = 2;
    r.BorderWidth = 3;
    r.BorderColor = 0xFF0000FF;
    r.BackgroundColor = 0xFFFFFF00;
    r.OuterHSpacing = 4;
    r.OuterVSpacing = 5;
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    // The last four arguments are left, top, width and height. The outer spacing is taken off
    // first: 10 + 4 = 14, 20 + 5 = 25, 10 + 60 - 4 = 66 and 20 + 70 - 5 = 85. The fill must come
    // before the border, or it would cover it.
    r.PaintDef(cv, 0, true, doc.get(), 10, 20, 60, 70);
    EXPECT_EQ(GI->LogText(),
        "FillRect 14,25,66,85 brush=FFFFFF00\n"
        "Rectangle 14,25,66,85 pen=FF0000FF w=3 insideframe brush=none\n");
    GI->ClearLog();
    style->SetColorProperty(rvscpCurrentItemColor, 0xFF00FF00);
    // With false as the third argument the background is not filled. The current-item frame goes
    // around the full rectangle, outer spacing included, and one pixel beyond it: 9,19 to 71,91.
    r.PaintDef(cv, rvidsSelected | rvidsCurrent, false, doc.get(), 10, 20, 60, 70);
    EXPECT_EQ(GI->LogText(),
        "Rectangle 14,25,66,85 pen=FF0000FF w=3 insideframe brush=none\n"
        "Rectangle 9,19,71,91 pen=FF00FF00 w=1 solid brush=none\n");
    GI->ClearLog();
    // selected and opaque selection: the selection colour, one pixel larger on each side
    r.BorderWidth = 0;
    r.PaintDef(cv, rvidsSelected | rvidsControlFocused, true, doc.get(), 10, 20, 60, 70);
    const std::string sel = GI->LogText();
    // rfind with position 0 tests whether the log starts with this text. The brush colour is left
    // open.
    EXPECT_EQ(sel.rfind("FillRect 13,24,67,86 brush=", 0), 0u) << sel;
    EXPECT_EQ(sel.find("Rectangle"), std::string::npos);
    GI->ClearLog();
    // A selection that is not fully opaque must not be painted as the solid fill checked above, so
    // no rectangle starting at 13 may appear.
    style->SetSelOpacity(50000);
    r.BackgroundColor = 0;
    r.Hidden = true;
    r.PaintDef(cv, rvidsSelected, true, doc.get(), 10, 20, 60, 70);
    const std::string hidden = GI->LogText();
    EXPECT_EQ(hidden.find("FillRect 13"), std::string::npos) << hidden;
    EXPECT_NE(hidden, "") << "the hidden mark is drawn";
}
