// Box properties and positions of floating boxes: defaults, numbered properties (600..624,
// 500..509) with their RVF names and reformat answers, RVF lines and their order, the legacy
// colour form with separate alpha lines, unit conversion, inner spacing, and the readers' box
// description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVBoxProps.h"
#include "document/fmxRVRTFProps.h"
#include "rtl/SysUtils.h"

namespace {

// A template because box properties and positions both offer SaveRVFExtraProperties. An object
// with nothing changed gives an empty string.
template <class T>
std::string Lines(const T& Obj) {
    rtl::TBytesStream s;
    Obj.SaveRVFExtraProperties(&s);
    return s.Bytes();
}

// The names of the lines, in order, without values.
std::vector<std::string> LineNames(const std::string& Text) {
    // The text must end its lines with CR LF, the last one included, because the position found is
    // used directly to step to the next line. Empty text gives an empty list.
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < Text.size()) {
        size_t e = Text.find("\r\n", pos);
        std::string line = Text.substr(pos, e - pos);
        names.push_back(line.substr(0, line.find('=')));
        pos = e + 2;
    }
    return names;
}

// Reads "name=value" CR LF lines back, as the RVF reader hands them to an item.
template <class T>
void ReadLines(T& Obj, const std::string& Text) {
    // Splits at the first "=", so a value may itself contain one. The fatal check needs a function
    // returning void and leaves only this helper when it fails; the calling test goes on with a
    // partly filled object.
    size_t pos = 0;
    while (pos < Text.size()) {
        size_t e = Text.find("\r\n", pos);
        std::string line = Text.substr(pos, e - pos);
        size_t eq = line.find('=');
        ASSERT_TRUE(Obj.SetExtraCustomProperty(line.substr(0, eq), rtl::S(line.substr(eq + 1).c_str())))
            << line;
        pos = e + 2;
    }
}

TEST(BoxProps, DefaultsOfTheValueClasses) {
    TRVBoxProperties p;
    EXPECT_EQ(p.Border()->Style(), rvbSingle);
    EXPECT_EQ(p.Border()->Color(), 0xFF000000u);
    EXPECT_EQ(p.Border()->Width(), 1);
    EXPECT_EQ(p.Border()->InternalWidth(), 1);
    EXPECT_TRUE(p.Border()->VisibleBorders()->IsAllEqual(true));
    EXPECT_FALSE(p.Border()->AllowNegativeOffsets());
    // The getter returns the general TRVRect, so the casts check that the object behind it is
    // really the padding class, whose starting values differ by side.
    EXPECT_NE(dynamic_cast<TRVBoxPaddingRect*>(p.Border()->BorderOffsets()), nullptr);
    EXPECT_NE(dynamic_cast<TRVBoxPaddingRect*>(p.Background()->BorderOffsets()), nullptr);
    for (TRVRect* r : {p.Border()->BorderOffsets(), p.Background()->BorderOffsets()}) {
        EXPECT_EQ(r->Left(), 10);
        EXPECT_EQ(r->Right(), 10);
        EXPECT_EQ(r->Top(), 5);
        EXPECT_EQ(r->Bottom(), 5);
    }
    EXPECT_EQ(p.Background()->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(p.Background()->Opacity(), 100000);
    EXPECT_FALSE(p.Background()->AllowNegativeOffsets());
    EXPECT_EQ(p.Width(), 100);
    EXPECT_EQ(p.Height(), 100);
    EXPECT_EQ(p.WidthType(), rvbwtAbsolute);
    EXPECT_EQ(p.HeightType(), rvbhtAuto);
    EXPECT_EQ(p.VAlign(), tlTop);

    TRVBoxPosition q;
    EXPECT_EQ(q.HorizontalAnchor(), rvhanCharacter);
    EXPECT_EQ(q.VerticalAnchor(), rvvanLine);
    EXPECT_EQ(q.HorizontalPositionKind(), rvfpkAbsPosition);
    EXPECT_EQ(q.VerticalPositionKind(), rvfpkAbsPosition);
    EXPECT_EQ(q.HorizontalOffset(), 0);
    EXPECT_EQ(q.VerticalOffset(), 0);
    EXPECT_EQ(q.HorizontalAlignment(), rvfphalLeft);
    EXPECT_EQ(q.VerticalAlignment(), rvfpvalTop);
    EXPECT_EQ(q.PositionInText(), rvpitAboveText);
    EXPECT_TRUE(q.RelativeToCell());
}

TEST(BoxProps, NewObjectsWriteNoLine) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    // Saving writes only what differs from the defaults, and the changed count follows the same
    // rule. This is why the default values cannot be altered without changing the meaning of
    // stored documents.
    EXPECT_EQ(Lines(p), "");
    EXPECT_EQ(Lines(q), "");
    EXPECT_EQ(p.GetChangedPropertyCount(), 0);
    EXPECT_EQ(q.GetChangedPropertyCount(), 0);
}

// id, RVF name, value of a new object, reformat answer.
struct TIdCase {
    Integer Id;
    const char* Name;
    // Colours are cast to a signed Integer, so an opaque colour such as 0xFF000000 appears here as
    // a negative number.
    Integer Default;
    TRVReformatType Reformat;
};

// Two pairs of ids look at the same stored colour: 604 and 623 at the border colour, 616 and 624
// at the background colour. The second of each pair sees only the alpha byte, hence 255 for an
// opaque default.
const TIdCase BoxIds[] = {
    {600, "boxwidth", 100, rvrfSRVReformat},
    {601, "boxheight", 100, rvrfSRVReformat},
    {602, "boxwidthtype", 0, rvrfSRVReformat},
    {603, "boxheighttype", 5, rvrfSRVReformat},
    {604, "boxbordercolor", static_cast<Integer>(0xFF000000u), rvrfSRVRepaint},
    {605, "boxborderwidth", 1, rvrfSRVReformat},
    {606, "boxborderiwidth", 1, rvrfSRVReformat},
    {607, "boxborderstyle", 1, rvrfSRVReformat},
    {608, "boxvb_left", 1, rvrfSRVRepaint},
    {609, "boxvb_top", 1, rvrfSRVRepaint},
    {610, "boxvb_right", 1, rvrfSRVRepaint},
    {611, "boxvb_bottom", 1, rvrfSRVRepaint},
    {612, "boxbo_left", 10, rvrfSRVReformat},
    {613, "boxbo_top", 5, rvrfSRVReformat},
    {614, "boxbo_right", 10, rvrfSRVReformat},
    {615, "boxbo_bottom", 5, rvrfSRVReformat},
    {616, "boxcolor", static_cast<Integer>(0xFFFFFFFFu), rvrfSRVRepaint},
    {617, "boxpadding_left", 10, rvrfSRVReformat},
    {618, "boxpadding_top", 5, rvrfSRVReformat},
    {619, "boxpadding_right", 10, rvrfSRVReformat},
    {620, "boxpadding_bottom", 5, rvrfSRVReformat},
    {621, "boxcontentvalign", 0, rvrfSRVReformat},
    {622, "boxopacity", 100000, rvrfSRVRepaint},
    {623, "boxbordercoloropacity", 255, rvrfSRVRepaint},
    {624, "boxcoloropacity", 255, rvrfSRVRepaint},
};

// Rows follow the ids, not the order of the written lines: offset 502 stands before alignment 503
// here, but "boxhalign" is written before "boxhoffs".
const TIdCase PosIds[] = {
    {500, "boxhanchor", 0, rvrfSRVReformat},  {501, "boxhposkind", 1, rvrfSRVReformat},
    {502, "boxhoffs", 0, rvrfSRVReformat},    {503, "boxhalign", 0, rvrfSRVReformat},
    {504, "boxvanchor", 0, rvrfSRVReformat},  {505, "boxvposkind", 1, rvrfSRVReformat},
    {506, "boxvoffs", 0, rvrfSRVReformat},    {507, "boxvalign", 0, rvrfSRVReformat},
    {508, "boxreltocell", 1, rvrfSRVReformat}, {509, "boxposintext", 0, rvrfSRVReformat},
};

// A value other than the default that every property accepts (ordinals within their ranges).
Integer OtherValue(const TIdCase& c) {
    // The replacement colours keep alpha 0xFF, so setting one of them needs no separate alpha
    // line. Id 509 gets 1 because its range ends there; the usual 2 would be refused.
    switch (c.Id) {
    case 604: return static_cast<Integer>(0xFF102030u);
    case 616: return static_cast<Integer>(0xFF405060u);
    case 623:
    case 624: return 0x40;
    case 608: case 609: case 610: case 611: case 508: return 0;
    case 509: return 1;
    // A default of 0 becomes 2, so 602 gives 2. Other defaults go down by one: 600 gives 99 and
    // 613, a length of 5, gives 4. The height type 603 also starts at 5 but is an ordinal, and
    // gets 1.
    default: return c.Default == 0 ? 2 : (c.Default == 5 && c.Id == 603 ? 1 : c.Default - 1);
    }
}

// Runs each row on a new object, so a change made for one id cannot hide a mistake in another.
// Below and Above are the ids just outside the class's range.
template <class T>
void CheckIdTable(const TIdCase* Cases, size_t N, Integer Below, Integer Above) {
    for (size_t i = 0; i < N; ++i) {
        const TIdCase& c = Cases[i];
        SCOPED_TRACE(c.Name);
        T obj;
        // A value no row has as its default, so a getter that returns true without storing
        // anything is noticed.
        Integer v = -12345;
        ASSERT_TRUE(obj.GetExtraIntPropertyEx(c.Id, v));
        EXPECT_EQ(v, c.Default);
        TRVReformatType rf = rvrfNone;
        ASSERT_TRUE(obj.GetExtraIntPropertyReformat(c.Id, rf));
        EXPECT_EQ(rf, c.Reformat);
        // Set through the id, read back through the id, and through an RVF line of its name.
        Integer other = OtherValue(c);
        ASSERT_TRUE(obj.SetExtraIntPropertyEx(c.Id, other));
        ASSERT_TRUE(obj.GetExtraIntPropertyEx(c.Id, v));
        EXPECT_EQ(v, other);
        EXPECT_GE(obj.GetChangedPropertyCount(), 1);
        T back;
        ReadLines(back, Lines(obj));
        ASSERT_TRUE(back.GetExtraIntPropertyEx(c.Id, v));
        EXPECT_EQ(v, other);
        // Comparing the whole text, not just the one value, shows whether reading the line also
        // changed some other written property.
        EXPECT_EQ(Lines(back), Lines(obj));
    }
    T obj;
    Integer v = 0;
    TRVReformatType rf = rvrfNone;
    // 0 and 300 lie outside the ranges of both classes. An unknown id must answer false in all
    // three calls.
    for (Integer id : {Below, Above, 0, 300}) {
        EXPECT_FALSE(obj.SetExtraIntPropertyEx(id, 1)) << id;
        EXPECT_FALSE(obj.GetExtraIntPropertyEx(id, v)) << id;
        EXPECT_FALSE(obj.GetExtraIntPropertyReformat(id, rf)) << id;
    }
}

TEST(BoxProps, NumberedPropertiesOfTheBox) {
    CheckIdTable<TRVBoxProperties>(BoxIds, std::size(BoxIds), 599, 625);
}

TEST(BoxProps, NumberedPropertiesOfThePosition) {
    CheckIdTable<TRVBoxPosition>(PosIds, std::size(PosIds), 499, 510);
}

TEST(BoxProps, RVFNamesBelongToOneClass) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    // A name the class does not know gives false without an exception, so a caller can offer the
    // line to another object. Names are matched whole and with their case: neither the bare "box",
    // nor "width" without the prefix, nor "boxWidth" is accepted.
    EXPECT_FALSE(p.SetExtraCustomProperty("boxhanchor", u"1"));
    EXPECT_FALSE(q.SetExtraCustomProperty("boxwidth", u"1"));
    EXPECT_FALSE(p.SetExtraCustomProperty("width", u"1"));
    EXPECT_FALSE(p.SetExtraCustomProperty("box", u"1"));
    EXPECT_FALSE(p.SetExtraCustomProperty("boxWidth", u"1"));
    EXPECT_FALSE(q.SetExtraCustomProperty("format", u"1"));
    EXPECT_EQ(Lines(p), "");
    EXPECT_EQ(Lines(q), "");
}

// A known name with a bad value throws, unlike an unknown name, which returns false. Bad means not
// a number, empty, or an ordinal outside the range.
TEST(BoxProps, DamagedValuesAreRefused) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    EXPECT_THROW(p.SetExtraCustomProperty("boxwidth", u"wide"), rtl::EConvertError);
    EXPECT_THROW(p.SetExtraCustomProperty("boxwidthtype", u"7"), rtl::EConvertError);
    EXPECT_THROW(p.SetExtraCustomProperty("boxheighttype", u"-1"), rtl::EConvertError);
    EXPECT_THROW(p.SetExtraCustomProperty("boxborderstyle", u"6"), rtl::EConvertError);
    EXPECT_THROW(p.SetExtraCustomProperty("boxcontentvalign", u"3"), rtl::EConvertError);
    EXPECT_THROW(q.SetExtraCustomProperty("boxhanchor", u"7"), rtl::EConvertError);
    EXPECT_THROW(q.SetExtraCustomProperty("boxvanchor", u"6"), rtl::EConvertError);
    EXPECT_THROW(q.SetExtraCustomProperty("boxposintext", u"2"), rtl::EConvertError);
    EXPECT_THROW(q.SetExtraCustomProperty("boxhoffs", u""), rtl::EConvertError);
    // Nothing refused was stored.
    EXPECT_EQ(Lines(p), "");
    EXPECT_EQ(Lines(q), "");
    // Through the numbered properties an ordinal out of range is ignored.
    EXPECT_TRUE(p.SetExtraIntPropertyEx(602, 99));
    EXPECT_EQ(p.WidthType(), rvbwtAbsolute);
    EXPECT_TRUE(q.SetExtraIntPropertyEx(501, -1));
    EXPECT_EQ(q.HorizontalPositionKind(), rvfpkAbsPosition);
}

TEST(BoxProps, WriteOrderOfTheBoxLines) {
    TRVBoxProperties p;
    // The two alpha ids are held back until both colours are set. A colour brings its own alpha of
    // 0xFF, and setting it after 623 or 624 would remove the alpha line again.
    for (const TIdCase& c : BoxIds)
        if (c.Id != 623 && c.Id != 624) p.SetExtraIntPropertyEx(c.Id, OtherValue(c));
    p.SetExtraIntPropertyEx(623, 0x40);
    p.SetExtraIntPropertyEx(624, 0x41);
    // The order differs from the ids: the content alignment, 621, follows the height. The alpha
    // lines come last, after both colours, so that a reader going from top to bottom applies the
    // alpha to a colour it already has.
    const std::vector<std::string> expected = {
        "boxwidth", "boxheight", "boxcontentvalign", "boxwidthtype", "boxheighttype", "boxbordercolor",
        "boxborderwidth", "boxborderiwidth", "boxborderstyle", "boxvb_left", "boxvb_top", "boxvb_right",
        "boxvb_bottom", "boxbo_left", "boxbo_top", "boxbo_right", "boxbo_bottom", "boxcolor", "boxopacity",
        "boxpadding_left", "boxpadding_top", "boxpadding_right", "boxpadding_bottom", "boxbordercoloropacity",
        "boxcoloropacity"};
    EXPECT_EQ(LineNames(Lines(p)), expected);
    // Ids 600 to 624 make 25 properties, and a colour and its alpha count separately.
    EXPECT_EQ(p.GetChangedPropertyCount(), 25);

    TRVBoxPosition q;
    for (const TIdCase& c : PosIds) q.SetExtraIntPropertyEx(c.Id, OtherValue(c));
    const std::vector<std::string> expectedPos = {"boxhanchor", "boxhposkind", "boxhalign", "boxhoffs",
                                                  "boxvanchor", "boxvposkind", "boxvalign", "boxvoffs",
                                                  "boxposintext", "boxreltocell"};
    EXPECT_EQ(LineNames(Lines(q)), expectedPos);
    EXPECT_EQ(q.GetChangedPropertyCount(), 10);
}

// The colour line has no room for alpha, so 0x80112233 is stored as 0x332211, which is 3351057,
// and a second line with 0x80, which is 128. Both lines are needed to get the same colour back.
TEST(BoxProps, ColoursAreWrittenInTheLegacyFormWithAlphaApart) {
    TRVBoxProperties p;
    p.Background()->SetColor(0x80112233u);
    // Red and blue swapped, alpha dropped; then the alpha byte.
    EXPECT_EQ(Lines(p), "boxcolor=" + std::to_string(0x332211) + "\r\nboxcoloropacity=128\r\n");
    TRVBoxProperties back;
    ReadLines(back, Lines(p));
    EXPECT_EQ(back.Background()->Color(), 0x80112233u);

    // A translucent black border keeps the default legacy colour: only its alpha is written, and
    // reading applies it to the default colour.
    TRVBoxProperties b;
    b.Border()->SetColor(0x80000000u);
    EXPECT_EQ(Lines(b), "boxbordercoloropacity=128\r\n");
    TRVBoxProperties bb;
    ReadLines(bb, Lines(b));
    EXPECT_EQ(bb.Border()->Color(), 0x80000000u);

    // No colour is the legacy "none" value and comes back as no colour.
    TRVBoxProperties n;
    n.Background()->SetColor(0);
    // Colour 0 is handled before alpha: although its high byte is not 255, no alpha line follows
    // the "none" value.
    EXPECT_EQ(Lines(n), "boxcolor=" + std::to_string(0x1FFFFFFF) + "\r\n");
    TRVBoxProperties nb;
    ReadLines(nb, Lines(n));
    EXPECT_EQ(nb.Background()->Color(), 0u);
}

TEST(BoxProps, OpacityIdsReplaceOnlyTheHighByte) {
    TRVBoxProperties p;
    p.Border()->SetColor(0xFF123456u);
    // The lower three bytes stay: 0xFF123456 with 0x7F becomes 0x7F123456.
    ASSERT_TRUE(p.SetExtraIntPropertyEx(623, 0x7F));
    EXPECT_EQ(p.Border()->Color(), 0x7F123456u);
    ASSERT_TRUE(p.SetExtraIntPropertyEx(624, 0));
    // Fully transparent white is not the same as no colour, which is 0. The colour bytes survive,
    // so raising the alpha later brings the white back.
    EXPECT_EQ(p.Background()->Color(), 0x00FFFFFFu);
    Integer v = 0;
    ASSERT_TRUE(p.GetExtraIntPropertyEx(623, v));
    EXPECT_EQ(v, 0x7F);
    ASSERT_TRUE(p.GetExtraIntPropertyEx(624, v));
    EXPECT_EQ(v, 0);
}

// The spacing on a side is the larger of two values: the border thickness plus its offset, or the
// background padding. Offsets below 0 count as 0.
TEST(BoxProps, TotalInnerSpacing) {
    auto style = doctest::MakeStyle();
    // The expected numbers are pixels at 96 per inch, so other style units would make them
    // meaningless.
    ASSERT_EQ(style->Units(), rvstuPixels);
    TRVBoxProperties p;
    // A negative border offset counts as 0: max(1 + 0, 8).
    p.Border()->BorderOffsets()->SetLeft(-3);
    p.Background()->BorderOffsets()->SetLeft(8);
    EXPECT_FLOAT_EQ(p.GetTotalLeftPadding(style.get(), 96, 1), 8);
    // The border and its offset win when larger: double 2 + 1 + 2 = 5, plus the offset 5 = 10.
    p.Border()->SetStyle(rvbDouble);
    p.Border()->SetWidth(2);
    p.Border()->SetInternalWidth(1);
    EXPECT_FLOAT_EQ(p.GetTotalTopPadding(style.get(), 96, 1), 10);
    // The right side keeps its offset of 10, so 5 + 10 = 15 beats the padding of 10. At 192 pixels
    // per inch it doubles to 30.
    EXPECT_FLOAT_EQ(p.GetTotalRightPadding(style.get(), 96, 1), 15);
    EXPECT_FLOAT_EQ(p.GetTotalRightPadding(style.get(), 192, 1), 30);
    TRVScreenAndDevice sad;
    // Different densities show which one is used. The right side takes the horizontal one, 15 *
    // 192 / 96 = 30, and the bottom the vertical one, 10 * 288 / 96 = 30.
    sad.ppixDevice = 192;
    sad.ppiyDevice = 288;
    EXPECT_FLOAT_EQ(p.GetTotalRightPaddingSaD(style.get(), &sad, 96, 1), 30);
    EXPECT_FLOAT_EQ(p.GetTotalBottomPaddingSaD(style.get(), &sad, 96, 1), 30);
    p.Background()->BorderOffsets()->SetBottom(20);
    EXPECT_FLOAT_EQ(p.GetTotalBottomPadding(style.get(), 96, 1), 20);
    // The left side now has a border of 5 with a negative offset counted as 0, so its padding of 8
    // still wins; the right side adds 15.
    EXPECT_FLOAT_EQ(p.GetMinWidth(style.get(), 96, 1), 8 + 15);
    EXPECT_FLOAT_EQ(p.GetMinHeight(style.get(), 96, 1), 10 + 20);
    // Each edge moves inwards by its own spacing: 100 + 8, 200 + 10, 300 - 15 and 400 - 20.
    fmx::TRectF r = p.GetInternalRect(fmx::TRectF(100, 200, 300, 400), style.get(), 96, 1);
    EXPECT_FLOAT_EQ(r.Left, 108);
    EXPECT_FLOAT_EQ(r.Top, 210);
    EXPECT_FLOAT_EQ(r.Right, 285);
    EXPECT_FLOAT_EQ(r.Bottom, 380);
}

TEST(BoxProps, ConvertingUnitsKeepsRelativeValues) {
    auto style = doctest::MakeStyle();
    TRVBoxProperties p;
    p.SetWidthType(rvbwtRelPage);
    p.SetWidth(50000);
    p.SetHeightType(rvbhtAbsolute);
    p.SetHeight(20);
    p.Border()->SetWidth(2);
    // One pixel at 96 per inch is 15 twips, so height 20 becomes 300 and border width 2 becomes
    // 30. The relative width of 50000 is a share of the page, and scaling it would change the
    // box's size.
    p.ConvertToDifferentUnits(style.get(), rvstuPixels, rvstuTwips);
    EXPECT_EQ(p.Width(), 50000);
    EXPECT_EQ(p.Height(), 300);
    EXPECT_EQ(p.Border()->Width(), 30);
    EXPECT_EQ(p.Border()->BorderOffsets()->Left(), 150);
    EXPECT_EQ(p.Background()->BorderOffsets()->Top(), 75);
    // An automatic height is not a length.
    TRVBoxProperties a;
    // The new box has an absolute width, so 100 becomes 1500, while its height keeps the stored
    // 100.
    a.ConvertToDifferentUnits(style.get(), rvstuPixels, rvstuTwips);
    EXPECT_EQ(a.Height(), 100);
    EXPECT_EQ(a.Width(), 1500);

    TRVBoxPosition q;
    q.SetHorizontalOffset(10);
    // Only the kind decides whether an offset is a length. The horizontal one is absolute and is
    // converted; the vertical one is a percentage and stays.
    q.SetVerticalPositionKind(rvfpkPercentPosition);
    q.SetVerticalOffset(25000);
    q.ConvertToDifferentUnits(style.get(), rvstuPixels, rvstuTwips);
    EXPECT_EQ(q.HorizontalOffset(), 150);
    EXPECT_EQ(q.VerticalOffset(), 25000);
}

// The ids touch the box itself and its parts: sizes, border offsets, visible sides, padding and
// opacity. Comparing the written lines then shows a part that Assign failed to copy.
TEST(BoxProps, AssignCopiesEverything) {
    TRVBoxProperties p;
    p.SetExtraIntPropertyEx(600, 77);
    p.SetExtraIntPropertyEx(603, 1);
    p.SetExtraIntPropertyEx(612, 3);
    p.SetExtraIntPropertyEx(619, 4);
    p.SetExtraIntPropertyEx(610, 0);
    p.SetExtraIntPropertyEx(621, 2);
    p.SetExtraIntPropertyEx(622, 5000);
    TRVBoxProperties c;
    c.Assign(&p);
    EXPECT_EQ(Lines(c), Lines(p));
    TRVBoxPosition q;
    q.SetExtraIntPropertyEx(504, 3);
    q.SetExtraIntPropertyEx(508, 0);
    q.SetExtraIntPropertyEx(506, -40);
    TRVBoxPosition d;
    d.Assign(&q);
    EXPECT_EQ(Lines(d), Lines(q));
    // A box cannot take its values from a position; the two classes are unrelated and Assign
    // throws.
    EXPECT_THROW(c.Assign(&q), rtl::EConvertError);
}

// Border kind and width (pixels, given to the reader as EMU) -> style, width, internal width.
struct TBorderCase {
    TRVRTFBoxBorderType Kind;
    Integer WidthPx;
    TRVBorderStyle Style;
    Integer Width, InternalWidth;
};

TEST(BoxProps, BordersFromTheReaders) {
    auto style = doctest::MakeStyle();
    // The reader gives the total width, which is shared out by kind: double divides by 3, triple
    // by 5, the thick kinds by 4. So double 6 gives 2 and 2, and triple 10 gives 2 and 2. A double
    // border of 1 would round down to 0 and is raised to 1, but a width of 0 stays 0. None and
    // single leave the internal width at its starting value of 1.
    const TBorderCase cases[] = {
        {rvrtfbbtNone, 4, rvbNone, 0, 1},
        {rvrtfbbtSingle, 3, rvbSingle, 3, 1},
        {rvrtfbbtDouble, 6, rvbDouble, 2, 2},
        {rvrtfbbtDouble, 1, rvbDouble, 1, 1},
        {rvrtfbbtDouble, 0, rvbDouble, 0, 0},
        {rvrtfbbtTriple, 10, rvbTriple, 2, 2},
        {rvrtfbbtTriple, 0, rvbTriple, 0, 0},
        {rvrtfbbtThickInside, 8, rvbThickInside, 2, 2},
        {rvrtfbbtThickOutside, 12, rvbThickOutside, 3, 3},
        {rvrtfbbtThickOutside, 0, rvbThickOutside, 0, 0},
    };
    for (const TBorderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.WidthPx);
        TRVRTFBoxProperties src;
        src.SetBorderType(c.Kind);
        // There are 914400 EMU in an inch, so one pixel at 96 per inch is 9525 EMU.
        src.SetBorderWidthEMU(c.WidthPx * 9525);
        src.SetBorderColor(0xFF00FF00u);
        TRVBoxProperties p;
        p.AssignFromRTF(&src, style.get());
        EXPECT_EQ(p.Border()->Style(), c.Style);
        EXPECT_EQ(p.Border()->Width(), c.Width);
        EXPECT_EQ(p.Border()->InternalWidth(), c.InternalWidth);
        EXPECT_EQ(p.Border()->Color(), 0xFF00FF00u);
    }
}

TEST(BoxProps, SizesAndSpacingFromTheReaders) {
    auto style = doctest::MakeStyle();
    // With twips as the unit, one unit is 635 EMU (914400 / 1440), so the factors below are the
    // expected results.
    style->SetUnits(rvstuTwips);
    TRVRTFBoxProperties src;
    src.SetPaddingLeftEMU(635 * 100);
    src.SetPaddingTopEMU(635 * 50);
    src.SetPaddingRightEMU(635 * 200);
    src.SetPaddingBottomEMU(0);
    src.SetColor(0x80FF0000u);
    src.SetOpacity(40000);
    src.SetWidthType(rvrtfbwtAbsolute);
    src.SetWidth(635 * 1440);
    src.SetHeightType(rvrtfbhtAuto);
    // The number is there to be ignored: with an automatic height the result is 0, neither this
    // value nor the 100 of a new box.
    src.SetHeight(12345);
    src.SetVAlign(tlCenter);
    TRVBoxProperties p;
    p.AssignFromRTF(&src, style.get());
    EXPECT_EQ(p.Border()->BorderOffsets()->Left(), 100);
    EXPECT_EQ(p.Border()->BorderOffsets()->Top(), 50);
    EXPECT_EQ(p.Border()->BorderOffsets()->Right(), 200);
    EXPECT_EQ(p.Border()->BorderOffsets()->Bottom(), 0);
    // The readers have one set of paddings, and it is copied to both the border offsets and the
    // background padding.
    EXPECT_TRUE(p.Background()->BorderOffsets()->IsEqual(*p.Border()->BorderOffsets()));
    EXPECT_EQ(p.Background()->Color(), 0x80FF0000u);
    EXPECT_EQ(p.Background()->Opacity(), 40000);
    EXPECT_EQ(p.Width(), 1440);
    EXPECT_EQ(p.HeightType(), rvbhtAuto);
    EXPECT_EQ(p.Height(), 0);
    EXPECT_EQ(p.VAlign(), tlCenter);
    // The starting internal width is one pixel in style units.
    EXPECT_EQ(p.Border()->InternalWidth(), 15);

    src.SetWidthType(rvrtfbwtRelMainTextArea);
    // A relative width is copied as it is. Dividing it by 635 like a length would give 62 instead
    // of 40000.
    src.SetWidth(40000);
    src.SetHeightType(rvrtfbhtAbsolute);
    src.SetHeight(635 * 720);
    // The same target is filled again, so the types and sizes of the first call must be replaced,
    // including the height of 0.
    p.AssignFromRTF(&src, style.get());
    EXPECT_EQ(p.WidthType(), rvbwtRelMainTextArea);
    EXPECT_EQ(p.Width(), 40000);
    EXPECT_EQ(p.Height(), 720);
    // Relative heights follow the rule for widths: 30000 is copied without conversion.
    src.SetHeightType(rvrtfbhtRelBottomMargin);
    src.SetHeight(30000);
    p.AssignFromRTF(&src, style.get());
    EXPECT_EQ(p.HeightType(), rvbhtRelBottomMargin);
    EXPECT_EQ(p.Height(), 30000);
}

TEST(BoxProps, PositionFromTheReaders) {
    auto style = doctest::MakeStyle();
    TRVRTFBoxPosition src;
    src.SetHorizontalAnchor(rvrtfhanRightMargin);
    src.SetHorizontalPositionKind(rvrtffpkAlignment);
    src.SetHorizontalAlignment(rvrtffphalCenter);
    src.SetHorizontalOffset(9525 * 40);  // ignored with the alignment kind
    src.SetVerticalAnchor(rvrtfvanTopMargin);
    src.SetVerticalPositionKind(rvrtffpkAbsPosition);
    src.SetVerticalOffset(9525 * 30);
    // Alignment is copied even though the vertical kind is an absolute position, unlike an offset
    // under the alignment kind, which becomes 0.
    src.SetVerticalAlignment(rvrtffpvalBottom);
    src.SetPositionInText(rvrtfpitBelowText);
    src.SetRelativeToCell(false);
    TRVBoxPosition q;
    q.AssignFromRTF(&src, style.get());
    EXPECT_EQ(q.HorizontalAnchor(), rvhanRightMargin);
    EXPECT_EQ(q.HorizontalPositionKind(), rvfpkAlignment);
    EXPECT_EQ(q.HorizontalAlignment(), rvfphalCenter);
    EXPECT_EQ(q.HorizontalOffset(), 0);
    EXPECT_EQ(q.VerticalAnchor(), rvvanTopMargin);
    EXPECT_EQ(q.VerticalPositionKind(), rvfpkAbsPosition);
    EXPECT_EQ(q.VerticalOffset(), 30);
    EXPECT_EQ(q.VerticalAlignment(), rvfpvalBottom);
    EXPECT_EQ(q.PositionInText(), rvpitBelowText);
    EXPECT_FALSE(q.RelativeToCell());
    // The same field now holds a percentage, so 33000 must arrive unchanged, where the absolute
    // kind above turned 9525 * 30 into 30 pixels.
    src.SetVerticalPositionKind(rvrtffpkPercentPosition);
    src.SetVerticalOffset(33000);
    q.AssignFromRTF(&src, style.get());
    EXPECT_EQ(q.VerticalOffset(), 33000);
}

}  // namespace
