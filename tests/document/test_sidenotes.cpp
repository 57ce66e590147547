// Sidenotes and text boxes: the items (class values, numbered properties, RVF with the box lines,
// RTF, DOCX, HTML, Markdown and plain text, the text box's mark), the box's RTF shape and DOCX
// text box (DrawingML with the VML fallback, parsed to prove it well formed).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVSidenote.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxDLines.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// What the RTF writer puts before the text of a note or box document: its paragraph and
// character words (no font number: the items are written without header tables here).
const std::string kPara = "\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20";


// This is a plain substring search, so a short needle can match inside a longer word. Where order
// or adjacency matters, the tests below include the neighbouring properties in the needle, which
// also proves that nothing is written between them.
bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The DOCX text box of a box, with "[content]" as the document.
std::string TextBoxXml(const TRVBoxProperties& P, const TRVBoxPosition& Pos, const TRVStyle* S, Integer D = 1) {
    // The writer gets a stream and a callback instead of a finished document. The paragraph from
    // the callback must turn up in both the DrawingML and the VML form, which is why the markup
    // from here holds it twice.
    rtl::TBytesStream s;
    // D is the drawing index. It becomes the id of wp:docPr and the number in the name, so 7 gives
    // "TextBox 7" in both forms.
    RVWriteOOXMLBoxTextBox(&s, &P, &Pos, S, D,
        [](rtl::TStream* St) { RVWriteAnsiString(St, "<w:p><w:r><w:t>[content]</w:t></w:r></w:p>"); });
    return s.Bytes();
}

// Parses markup of a run's content inside a root that declares the prefixes DOCX parts use.
bool ParseDocxFragment(const std::string& Xml, pugi::xml_document& Doc) {
    // The root is needed because the markup of a run is a fragment and may have several top
    // elements. pugixml treats a prefixed name such as w:p as one plain name, so the lookups in
    // the tests spell out the prefix.
    const std::string wrapped =
        "<root xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
        Xml + "</root>";
    // load_string discards what the document held before, so a test can pass the same xml_document
    // again for its second markup. Nodes taken from the earlier parse must not be used after that.
    pugi::xml_parse_result r = Doc.load_string(wrapped.c_str());
    // The failure is recorded here with the parser's reason, and the result is returned as well,
    // so that a caller can stop with ASSERT_TRUE before it reads nodes. The offset counts from the
    // start of the wrapped text, root element included.
    EXPECT_TRUE(r) << r.description() << " at " << r.offset;
    return bool(r);
}

// These tests call the RTF and DOCX box writers directly on property objects, without a document
// and without registered item kinds. The style sheet is needed because sizes in the properties are
// in its units.
class BoxOutput : public ::testing::Test {
protected:
    // One unit of this style comes out as 15 twips in RTF, 9525 EMU in DrawingML and 0.75pt in
    // VML. The expected numbers below follow from these three factors.
    std::unique_ptr<TRVStyle> style = doctest::MakeStyle();
};

// Pins the whole head for untouched properties, so a changed default or a changed order of
// properties shows up here first. The width of 100 units gives \shpright1500, the insets of 10 and
// 5 units give 95250 and 47625, and a border of one unit gives 9525.
TEST_F(BoxOutput, RTFShapeOfADefaultBox) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    EXPECT_EQ(RVGetRTFBoxShapeHead(&p, &q, style.get(), false),
        "{\\shp{\\*\\shpinst\\shpleft0\\shpright1500\\shptop0\\shpbottom1500\\shpfhdr0\\shpbxcolumn\\shpbxignore"
        "\\shpbypara\\shpbyignore\\shpwr3\\shpfblwtxt0"
        "{\\sp{\\sn shapeType}{\\sv 202}}"
        "{\\sp{\\sn dxTextLeft}{\\sv 95250}}{\\sp{\\sn dyTextTop}{\\sv 47625}}"
        "{\\sp{\\sn dxTextRight}{\\sv 95250}}{\\sp{\\sn dyTextBottom}{\\sv 47625}}"
        "{\\sp{\\sn fFitShapeToText}{\\sv 1}}"
        "{\\sp{\\sn fLayoutInCell}{\\sv 1}}{\\sp{\\sn fBehindDocument}{\\sv 0}}"
        "{\\sp{\\sn posrelh}{\\sv 3}}{\\sp{\\sn posrelv}{\\sv 3}}{\\sp{\\sn posh}{\\sv 0}}{\\sp{\\sn posv}{\\sv 0}}"
        "{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 16777215}}"
        "{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineStyle}{\\sv 0}}{\\sp{\\sn lineColor}{\\sv 0}}"
        "{\\sp{\\sn lineWidth}{\\sv 9525}}"
        "{\\sp{\\sn anchorText}{\\sv 0}}");
}

// Moves nearly every property away from its default, so that each keyword is seen with a second
// value. The last argument of the head function is true here and yields \shpfhdr1.
TEST_F(BoxOutput, RTFShapeBehindTextSizesAndPlacement) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetPositionInText(rvpitBelowText);
    q.SetHorizontalAnchor(rvhanPage);
    // The offset is an absolute one, so it moves the rectangle: 20 units * 15 = 300 twips in
    // \shpleft.
    q.SetHorizontalOffset(20);
    q.SetVerticalAnchor(rvvanMainTextArea);
    // With the alignment kind the vertical place is carried by posv (3 for bottom), and the
    // rectangle itself stays at \shptop0.
    q.SetVerticalPositionKind(rvfpkAlignment);
    q.SetVerticalAlignment(rvfpvalBottom);
    q.SetRelativeToCell(false);
    p.SetWidthType(rvbwtRelRightMargin);
    // Relative sizes are in thousandths of a percent, while RTF takes tenths. 25050 / 100 = 250.5
    // is expected as 250, and the horizontal test expects 333.5 as 334, so a half goes to the even
    // neighbour; truncating or rounding halves up would break one of the two.
    p.SetWidth(25050);
    p.SetHeightType(rvbhtAbsolute);
    // An absolute height is converted like an offset, 40 * 15 = 600 for \shpbottom, and it also
    // removes fFitShapeToText, which belongs to the automatic height.
    p.SetHeight(40);
    p.SetVAlign(tlCenter);
    // Colour 0 means no colour at all, not black. Opaque black would be 0xFF000000, because the
    // top byte is the alpha.
    p.Background()->SetColor(0);
    p.Background()->SetOpacity(50000);
    // The triple border is written as its total thickness: 47625 is 5 units of 9525, which three
    // lines and two gaps of one unit each add up to.
    p.Border()->SetStyle(rvbTriple);
    // The value is ARGB, so this is opaque blue. RTF keeps red in the lowest byte, which moves
    // blue to the highest: 255 * 65536 = 16711680.
    p.Border()->SetColor(0xFF0000FFu);
    std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), true);
    EXPECT_TRUE(Has(s, "\\shpleft300\\shptop0\\shpbottom600\\shpfhdr1\\shpbxpage\\shpbxignore\\shpbymargin"
                       "\\shpbyignore\\shpwr3\\shpfblwtxt1{"));
    // The needle runs on into fLayoutInCell, which proves that no size property for the height
    // stands between the two: just the width is relative here.
    EXPECT_TRUE(Has(s, "{\\sp{\\sn sizerelh}{\\sv 3}}{\\sp{\\sn pctHoriz}{\\sv 250}}{\\sp{\\sn fLayoutInCell}"));
    EXPECT_FALSE(Has(s, "fFitShapeToText"));
    EXPECT_FALSE(Has(s, "sizerelv"));
    EXPECT_TRUE(Has(s, "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
                       "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 0}}{\\sp{\\sn posh}{\\sv 0}}"
                       "{\\sp{\\sn posv}{\\sv 3}}"));
    // No colour: not filled, and the opacity is not written at all.
    EXPECT_TRUE(Has(s, "{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineStyle}{\\sv 4}}"
                       "{\\sp{\\sn lineColor}{\\sv 16711680}}{\\sp{\\sn lineWidth}{\\sv 47625}}"
                       "{\\sp{\\sn anchorText}{\\sv 1}}"));
    EXPECT_FALSE(Has(s, "50000"));
    EXPECT_FALSE(Has(s, "fillColor"));
}

// Vertical anchor and kind -> posrelv, vertical placement property, "\shpby..." keyword.
struct TVertCase {
    // The anchor alone does not decide posrelv. A paragraph anchor gives 2 for an absolute or
    // percent position but 3, the value of the line anchor, for an alignment.
    TRVVerticalAnchor Anchor;
    TRVFloatPositionKind Kind;
    const char* PosRelV;
    // An empty string means that no placement property may appear at all, as for a percent
    // position from a paragraph.
    const char* Placement;
    // The older keyword knows fewer anchors than posrelv does: line and paragraph share
    // \shpbypara, while the page and the top and bottom margins share \shpbypage.
    const char* By;
};

// Walks a table of anchor and kind pairs. Each row starts from fresh property objects, so no
// setting leaks from one row into the next, and the trace prints both enum values when a row
// fails.
TEST_F(BoxOutput, RTFVerticalAnchorsAndKinds) {
    const TVertCase cases[] = {
        {rvvanLine, rvfpkAbsPosition, "{\\sv 3}", "{\\sp{\\sn posv}{\\sv 0}}", "\\shpbypara"},
        {rvvanParagraph, rvfpkAbsPosition, "{\\sv 2}", "{\\sp{\\sn posv}{\\sv 0}}", "\\shpbypara"},
        {rvvanParagraph, rvfpkAlignment, "{\\sv 3}", "{\\sp{\\sn posv}{\\sv 2}}", "\\shpbypara"},
        {rvvanParagraph, rvfpkPercentPosition, "{\\sv 2}", "", "\\shpbypara"},
        {rvvanPage, rvfpkPercentPosition, "{\\sv 1}", "{\\sp{\\sn pctVertPos}{\\sv 125}}", "\\shpbypage"},
        {rvvanTopMargin, rvfpkAlignment, "{\\sv 4}", "{\\sp{\\sn posv}{\\sv 2}}", "\\shpbypage"},
        {rvvanBottomMargin, rvfpkAbsPosition, "{\\sv 5}", "{\\sp{\\sn posv}{\\sv 0}}", "\\shpbypage"},
    };
    for (const TVertCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Anchor) << " " << int(c.Kind));
        TRVBoxProperties p;
        TRVBoxPosition q;
        q.SetVerticalAnchor(c.Anchor);
        q.SetVerticalPositionKind(c.Kind);
        q.SetVerticalAlignment(rvfpvalCenter);
        // The same number is read in two ways. As an absolute position it is 12500 units, so 12500
        // * 15 = 187500 twips; as a percent position it is 12.5%, written as 125 tenths. For an
        // alignment it has no effect.
        q.SetVerticalOffset(12500);
        std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
        // The text between posrelv and fFilled is matched without a gap. For a row with an empty
        // placement this proves that nothing was written there, which a search for the placement
        // alone could not show.
        EXPECT_TRUE(Has(s, std::string("{\\sp{\\sn posrelv}") + c.PosRelV + "}{\\sp{\\sn posh}{\\sv 0}}" + c.Placement +
                               "{\\sp{\\sn fFilled}"));
        EXPECT_TRUE(Has(s, c.By));
        // Only the absolute kind places the rectangle.
        EXPECT_TRUE(Has(s, c.Kind == rvfpkAbsPosition ? "\\shptop187500" : "\\shptop0"));
    }
}

// Goes through three states of one position object, and each state builds on the setters called
// before it.
TEST_F(BoxOutput, RTFHorizontalPercentPosition) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    // The default horizontal anchor allows no percent position. Neither pctHorizPos nor posh may
    // be written then, so the absence of both is checked.
    q.SetHorizontalPositionKind(rvfpkPercentPosition);
    q.SetHorizontalOffset(33350);
    std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_FALSE(Has(s, "pctHorizPos"));
    EXPECT_FALSE(Has(s, "posh"));
    // An outer margin anchor does accept a percent. 33350 thousandths are 333.5 tenths, expected
    // as 334. The older keyword still falls back to \shpbxcolumn, and posrelh alone names the
    // margin.
    q.SetHorizontalAnchor(rvhanOuterMargin);
    s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_TRUE(Has(s, "{\\sp{\\sn posrelh}{\\sv 7}}{\\sp{\\sn posrelv}{\\sv 3}}{\\sp{\\sn pctHorizPos}{\\sv 334}}"));
    EXPECT_TRUE(Has(s, "\\shpbxcolumn"));
    // A left margin anchor maps to \shpbxpage in the older keyword and to 4 in posrelh. The offset
    // set earlier is still in the object but plays no part once the kind is an alignment.
    q.SetHorizontalAnchor(rvhanLeftMargin);
    q.SetHorizontalPositionKind(rvfpkAlignment);
    q.SetHorizontalAlignment(rvfphalRight);
    s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_TRUE(Has(s, "\\shpbxpage"));
    EXPECT_TRUE(Has(s, "{\\sp{\\sn posrelh}{\\sv 4}}{\\sp{\\sn posrelv}{\\sv 3}}{\\sp{\\sn posh}{\\sv 3}}"));
}

// Reads the markup of a default box through the parsed tree instead of by substring, so that the
// nesting of the elements is tested too. The later DOCX tests rely on this structure and look at
// text fragments.
TEST_F(BoxOutput, DocxTextBoxIsWellFormedAndHoldsBothForms) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    const std::string xml = TextBoxXml(p, q, style.get(), 7);
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    // The box is written as a choice: a reader that knows the wps prefix takes the DrawingML
    // drawing, any other takes the VML picture in the fallback. Both must therefore describe the
    // same box.
    pugi::xml_node ac = doc.child("root").child("mc:AlternateContent");
    ASSERT_TRUE(ac);
    EXPECT_STREQ(ac.child("mc:Choice").attribute("Requires").value(), "wps");
    pugi::xml_node anchor = ac.child("mc:Choice").child("w:drawing").child("wp:anchor");
    ASSERT_TRUE(anchor);
    EXPECT_STREQ(anchor.attribute("behindDoc").value(), "0");
    EXPECT_STREQ(anchor.attribute("layoutInCell").value(), "1");
    EXPECT_STREQ(anchor.child("wp:docPr").attribute("id").value(), "7");
    EXPECT_STREQ(anchor.child("wp:docPr").attribute("name").value(), "TextBox 7");
    EXPECT_STREQ(anchor.child("wp:positionH").attribute("relativeFrom").value(), "character");
    EXPECT_STREQ(anchor.child("wp:positionH").child_value("wp:posOffset"), "0");
    EXPECT_STREQ(anchor.child("wp:positionV").attribute("relativeFrom").value(), "line");
    // 100 units * 9525 = 952500 EMU. The VML style gives the same width as 100 * 0.75 = 75pt.
    EXPECT_STREQ(anchor.child("wp:extent").attribute("cx").value(), "952500");
    pugi::xml_node wsp = anchor.child("a:graphic").child("a:graphicData").child("wps:wsp");
    ASSERT_TRUE(wsp);
    pugi::xml_node spPr = wsp.child("wps:spPr");
    // Colours are written without their alpha byte, in upper case with no sign here and in lower
    // case with a # in VML.
    EXPECT_STREQ(spPr.child("a:solidFill").child("a:srgbClr").attribute("val").value(), "FFFFFF");
    EXPECT_STREQ(spPr.child("a:ln").attribute("w").value(), "9525");
    EXPECT_STREQ(spPr.child("a:ln").attribute("cmpd").value(), "sng");
    EXPECT_STREQ(spPr.child("a:ln").child("a:solidFill").child("a:srgbClr").attribute("val").value(), "000000");
    EXPECT_TRUE(wsp.child("wps:txbx").child("w:txbxContent").child("w:p"));
    pugi::xml_node body = wsp.child("wps:bodyPr");
    // The insets are those of the RTF shape: 10 units are 95250 EMU here and 7.5pt in the VML
    // inset, 5 units are 47625 EMU and 3.75pt.
    EXPECT_STREQ(body.attribute("lIns").value(), "95250");
    EXPECT_STREQ(body.attribute("tIns").value(), "47625");
    EXPECT_STREQ(body.attribute("anchor").value(), "t");
    pugi::xml_node shape = ac.child("mc:Fallback").child("w:pict").child("v:shape");
    ASSERT_TRUE(shape);
    EXPECT_STREQ(shape.attribute("id").value(), "TextBox 7");
    EXPECT_STREQ(shape.attribute("fillcolor").value(), "#ffffff");
    EXPECT_STREQ(shape.attribute("strokecolor").value(), "#000000");
    EXPECT_STREQ(shape.attribute("strokeweight").value(), "0.75pt");
    // The attribute is left out while the box is placed relative to its cell. It is written, with
    // the value "f", when RelativeToCell is off, as the test of alignments shows.
    EXPECT_FALSE(shape.attribute("o:allowincell"));
    // The whole style is compared as one string, so the order of its entries is fixed as well.
    // Adding an entry to the VML writer means changing this text.
    EXPECT_STREQ(shape.attribute("style").value(),
        "position:absolute;margin-left:0pt;margin-top:0pt;width:75pt;height:75pt;z-index:251659264;"
        "visibility:visible;mso-wrap-style:square;mso-width-percent:0;mso-height-percent:0;"
        "mso-wrap-distance-left:9pt;mso-wrap-distance-top:3.75pt;mso-wrap-distance-right:9pt;"
        "mso-wrap-distance-bottom:3.75pt;mso-position-horizontal:absolute;mso-position-horizontal-relative:char;"
        "mso-position-vertical:absolute;mso-position-vertical-relative:line;v-text-anchor:top");
    pugi::xml_node tb = shape.child("v:textbox");
    EXPECT_STREQ(tb.attribute("inset").value(), "7.5pt,3.75pt,7.5pt,3.75pt");
    EXPECT_TRUE(tb.child("w:txbxContent").child("w:p"));
}

// Covers the two settings that each form expresses in its own way: behindDoc against a negative
// z-index, and spAutoFit against mso-fit-shape-to-text.
TEST_F(BoxOutput, DocxBehindTextAndAutomaticHeight) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetPositionInText(rvpitBelowText);
    const std::string xml = TextBoxXml(p, q, style.get());
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "behindDoc=\"1\""));
    EXPECT_TRUE(Has(xml, "z-index:-251659264;"));
    EXPECT_TRUE(Has(xml, "<a:spAutoFit/></wps:bodyPr>"));
    EXPECT_TRUE(Has(xml, "<v:textbox style=\"mso-fit-shape-to-text:t\" inset="));
    // With an automatic height the extent still needs a number, and the stored height of 100 units
    // is used for it.
    EXPECT_TRUE(Has(xml, "<wp:extent cx=\"952500\" cy=\"952500\"/>"));
    // A fixed height removes the fit markers from both forms. 50 units become 50 * 9525 = 476250
    // EMU and 50 * 0.75 = 37.5pt.
    p.SetHeightType(rvbhtAbsolute);
    p.SetHeight(50);
    const std::string fixed = TextBoxXml(p, q, style.get());
    EXPECT_FALSE(Has(fixed, "spAutoFit"));
    EXPECT_FALSE(Has(fixed, "mso-fit-shape-to-text"));
    EXPECT_TRUE(Has(fixed, "<wp:extent cx=\"952500\" cy=\"476250\"/>"));
    EXPECT_TRUE(Has(fixed, ";height:37.5pt;"));
}

// Percent positions need the newer wp14 elements, so each one is wrapped in a compatibility block
// of its own, with a zero offset for readers without wp14. The two halves of the test swap which
// direction has an anchor that allows a percent.
TEST_F(BoxOutput, DocxPercentPositions) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetHorizontalAnchor(rvhanPage);
    q.SetHorizontalPositionKind(rvfpkPercentPosition);
    // DrawingML takes the thousandths of a percent as they are, 25000, while VML wants tenths, so
    // mso-left-percent is 250.
    q.SetHorizontalOffset(25000);
    q.SetVerticalAnchor(rvvanParagraph);
    q.SetVerticalPositionKind(rvfpkPercentPosition);
    q.SetVerticalOffset(10000);
    std::string xml = TextBoxXml(p, q, style.get());
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:positionH relativeFrom=\"page\">"
                         "<wp14:pctPosHOffset>25000</wp14:pctPosHOffset></wp:positionH></mc:Choice><mc:Fallback>"
                         "<wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                         "</mc:Fallback></mc:AlternateContent>"));
    // A paragraph anchor allows no percent: a zero offset without a compatibility block.
    EXPECT_TRUE(Has(xml, "</mc:AlternateContent><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0"
                         "</wp:posOffset></wp:positionV><wp:extent"));
    // In VML the paragraph anchor is called "text". As a percent is not allowed from it, the
    // vertical position is absolute there as well, in step with the DrawingML form.
    EXPECT_TRUE(Has(xml, "mso-left-percent:250;mso-position-horizontal-relative:page;"
                         "mso-position-vertical:absolute;mso-position-vertical-relative:text;"));
    // Now the horizontal anchor is the one that allows no percent. The needle starts at
    // wp:simplePos to show that wp:positionH follows directly, without a block around it.
    q.SetHorizontalAnchor(rvhanCharacter);
    q.SetVerticalAnchor(rvvanBottomMargin);
    xml = TextBoxXml(p, q, style.get());
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"character\">"
                         "<wp:posOffset>0</wp:posOffset></wp:positionH><mc:AlternateContent>"
                         "<mc:Choice Requires=\"wp14\"><wp:positionV relativeFrom=\"bottomMargin\">"
                         "<wp14:pctPosVOffset>10000</wp14:pctPosVOffset>"));
    // The vertical offset of 10000 thousandths is 10%, hence 100 tenths in mso-top-percent.
    EXPECT_TRUE(Has(xml, "mso-position-horizontal:absolute;mso-position-horizontal-relative:char;"
                         "mso-top-percent:100;mso-position-vertical-relative:bottom-margin-area;"));
}

// Uses an anchor or size base with a different name in each form: an inner margin is insideMargin
// in DrawingML and inner-margin-area in VML, an outer one outsideMargin and outer-margin-area.
TEST_F(BoxOutput, DocxAlignmentsAndRelativeSizes) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetHorizontalAnchor(rvhanInnerMargin);
    q.SetHorizontalPositionKind(rvfpkAlignment);
    q.SetHorizontalAlignment(rvfphalCenter);
    // As in RTF, an alignment to the paragraph is written relative to the line. An absolute or
    // percent position keeps the paragraph.
    q.SetVerticalAnchor(rvvanParagraph);
    q.SetVerticalPositionKind(rvfpkAlignment);
    q.SetVerticalAlignment(rvfpvalBottom);
    q.SetRelativeToCell(false);
    p.SetWidthType(rvbwtRelOuterMargin);
    // The relative sizes go into wp14:sizeRelH and wp14:sizeRelV unchanged, 40000 and 60000, and
    // into VML as tenths, 400 and 600.
    p.SetWidth(40000);
    p.SetHeightType(rvbhtRelTopMargin);
    p.SetHeight(60000);
    p.SetVAlign(tlBottom);
    std::string xml = TextBoxXml(p, q, style.get());
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<wp:positionH relativeFrom=\"insideMargin\"><wp:align>center</wp:align></wp:positionH>"
                         "<wp:positionV relativeFrom=\"line\"><wp:align>bottom</wp:align></wp:positionV>"));
    EXPECT_TRUE(Has(xml, "layoutInCell=\"0\""));
    EXPECT_TRUE(Has(xml, "anchor=\"b\" anchorCtr=\"0\">"));
    EXPECT_TRUE(Has(xml, "</a:graphic><wp14:sizeRelH relativeFrom=\"outsideMargin\"><wp14:pctWidth>40000"
                         "</wp14:pctWidth></wp14:sizeRelH><wp14:sizeRelV relativeFrom=\"topMargin\"><wp14:pctHeight>"
                         "60000</wp14:pctHeight></wp14:sizeRelV></wp:anchor>"));
    // The absolute width and height stay in the style beside the percentages, at 75pt, so a
    // relative size of 40000 is never converted as if it were a length.
    EXPECT_TRUE(Has(xml, "width:75pt;height:75pt;z-index:251659264;visibility:visible;mso-wrap-style:square;"
                         "mso-width-percent:400;mso-height-percent:600;mso-width-relative:outer-margin-area;"
                         "mso-height-relative:top-margin-area;mso-wrap-distance-left:9pt;"));
    EXPECT_TRUE(Has(xml, "mso-position-horizontal:center;mso-position-horizontal-relative:inner-margin-area;"
                         "mso-position-vertical:bottom;mso-position-vertical-relative:line;v-text-anchor:bottom\""));
    EXPECT_TRUE(Has(xml, " o:allowincell=\"f\""));
}

// Checks fills and lines first with colours set and then without any. The second half reuses the
// same property objects, so the double border is still selected when its colour is removed.
TEST_F(BoxOutput, DocxFillsAndLines) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    p.Background()->SetColor(0xFF102030u);
    // Opacity has its own property, in thousandths of a percent, and is written as a:alpha inside
    // the fill colour. The VML needle goes straight from fillcolor to strokecolor, so no opacity
    // stands between them.
    p.Background()->SetOpacity(50000);
    p.Border()->SetStyle(rvbDouble);
    // The width is that of one line and the internal width is the gap. A double border is written
    // as its total, 1 + 2 + 1 = 4 units, which is 38100 EMU and 3pt.
    p.Border()->SetWidth(1);
    p.Border()->SetInternalWidth(2);
    p.Border()->SetColor(0xFFAABBCCu);
    std::string xml = TextBoxXml(p, q, style.get());
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<a:solidFill><a:srgbClr val=\"102030\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>"
                         "<a:ln w=\"38100\" cmpd=\"dbl\"><a:solidFill><a:srgbClr val=\"AABBCC\"/></a:solidFill>"
                         "<a:miter lim=\"800000\"/><a:headEnd/><a:tailEnd/></a:ln>"));
    EXPECT_TRUE(Has(xml, " fillcolor=\"#102030\" strokecolor=\"#aabbcc\" strokeweight=\"3pt\">"
                         "<v:stroke linestyle=\"thinThin\"/><v:textbox "));
    // No background colour and no border colour.
    p.Background()->SetColor(0);
    // Without a colour the line loses its width and its compound type too: a:ln is written with
    // nothing but a:noFill, whatever border style is set.
    p.Border()->SetColor(0);
    xml = TextBoxXml(p, q, style.get());
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>"));
    EXPECT_TRUE(Has(xml, " filled=\"f\" stroked=\"f\">"));
}

}  // namespace

// ---------------------------------------------------------------- the items

namespace {

using doctest::TRVTestRootData;

// Registers the note, sidenote and text-box kinds while a test runs (when nothing else did).
class SidenoteKinds {
public:
    // Creating an item is the probe: RVCreateItem gives null for a kind that is not registered.
    // Probing first prevents a second registration when the program or another test has already
    // done it. The unique_ptr deletes the probe item.
    SidenoteKinds() {
        std::unique_ptr<TCustomRVItemInfo> note(RVCreateItem(rvsFootnote, nullptr));
        if (!note) {
            fmxRVNoteInitialization();
            FOwnNotes = true;
        }
        std::unique_ptr<TCustomRVItemInfo> side(RVCreateItem(rvsSidenote, nullptr));
        if (!side) {
            fmxRVSidenoteInitialization();
            FOwn = true;
        }
    }
    // Takes back just what this object registered, in reverse order. Finalizing without the flags
    // would remove kinds that somebody else still relies on.
    ~SidenoteKinds() {
        if (FOwn) fmxRVSidenoteFinalization();
        if (FOwnNotes) fmxRVNoteFinalization();
    }

private:
    bool FOwn = false, FOwnNotes = false;
};

// The length comes from the stream and not from a terminator, so binary RVF with zero bytes inside
// survives the copy.
std::string SidenotesBytes(TRVMemoryStream& m) {
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// For the Markdown output, which is UTF-16. The size is halved to get the number of code units,
// and the copy is skipped for an empty stream.
std::string SidenotesUtf16(TRVMemoryStream& m) {
    TRVUnicodeString s(static_cast<size_t>(m.Size() / 2), u'\0');
    if (!s.empty()) std::memcpy(s.data(), m.Memory(), s.size() * 2);
    return rtl::ToUTF8(s);
}

// Splits at CR LF and keeps empty lines, but adds none after a final CR LF: "a\r\n\r\nb" gives
// "a", "" and "b". Used on the text form of RVF, where a record can be checked line by line.
std::vector<std::string> RVFLines(const std::string& s) {
    std::vector<std::string> r;
    size_t p = 0;
    while (p < s.size()) {
        size_t e = s.find("\r\n", p);
        // A last line without a terminator is taken up to the end of the text. The next start then
        // lies beyond the size, which ends the loop.
        if (e == std::string::npos) e = s.size();
        r.push_back(s.substr(p, e - p));
        p = e + 2;
    }
    return r;
}

// A factory function in the form the graphic interface factory expects. The returned object
// records its drawing calls, which the paint test compares.
std::unique_ptr<TRVGraphicInterface> SidenotesMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Gives each test a style with a recording graphic interface, a root document on that style and
// the registered item kinds. The helpers add items to the root and save it, or one item, in a
// given format.
struct Sidenotes : ::testing::Test {
    Sidenotes() {
        // The factory is shared by the whole program, so the test interface is set just while the
        // style is made and asked for its interface, and is cleared right afterwards.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(SidenotesMakeTestGI);
        style = doctest::MakeStyle(3, 2);
        // The cast gives null if the style received another kind of interface. The style keeps
        // ownership, so this pointer is valid as long as the style is.
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        // Decimal numbers keep the expected texts short (the sheet's default is alphabetic).
        style->SetNumberingTypeProperty(rvsntpSidenote, rvseqDecimal);
        root = std::make_unique<TRVTestRootData>(style.get());
    }
    // The order of these members matters. The kinds are registered before any item is made, and as
    // members are destroyed in reverse order, the root goes first, then the style it points to,
    // and the registration last.
    SidenoteKinds kinds;
    std::unique_ptr<TRVStyle> style;
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVTestRootData> root;

    // Adds an item of the given class with one line of text in its own document; a null text
    // leaves that document without the line. The new item is handed over to the data and is not
    // deleted by the tests.
    template <class T>
    T* Add(TCustomRVData& d, const char16_t* Text) {
        auto* note = new T(&d);
        // A paragraph number of -1 continues the current paragraph, so items added in a row stand
        // on one line. The Markdown texts further down depend on it.
        note->ParaNo = -1;
        if (Text) note->Document()->AddNLW(Text, 0, 0);
        d.AddItem(u"", note);
        return note;
    }
    // The option is changed on the root itself and stays as set after the call. The round trip
    // test uses this when it copies the options to the loaded document.
    std::string SaveRVF(bool Binary) {
        if (Binary)
            root->Props.RVFOptions.Include(rvfoSaveBinary);
        else
            root->Props.RVFOptions.Exclude(rvfoSaveBinary);
        TRVMemoryStream m;
        EXPECT_TRUE(root->SaveRVFToStream(&m, false, 0, nullptr, nullptr, false));
        return SidenotesBytes(m);
    }
    // Returns the reader's result without a check of its own, because one test expects the read to
    // fail.
    bool LoadRVF(TRVTestRootData& Into, const std::string& Data) {
        rtl::TBytesStream in(Data);
        TRVColor color = 0;
        return Into.LoadRVFFromStream(&in, color, nullptr, nullptr);
    }
    // Writes a single item of the root with fresh saving data, so no header tables precede it.
    // DocType tells the item what kind of document it is being written into, and that decides
    // whether it writes anything.
    std::string Rtf(TCustomRVItemInfo* Item, Integer DocType, bool HiddenParent = false) {
        TRVRTFSavingData sd;
        TRVMemoryStream m;
        Item->SaveRTF(&m, root.get(), root->GetItemNo(Item), 0, &sd, DocType, HiddenParent);
        return SidenotesBytes(m);
    }
    // The saving data belongs to the caller, who can preset its indexes and read them after the
    // save.
    std::string Docx(TRVDocXSavingData& sd) {
        TRVMemoryStream m;
        EXPECT_TRUE(root->SaveOOXMLDocumentToStream(&m, u"", false, false, false, false, 0, nullptr, &sd));
        return SidenotesBytes(m);
    }
};

}  // namespace

// Collects the constant answers of both classes, then their numbering, anchors, text styles and
// derived values. The items are placed as sidenote, text box, sidenote, so that counting both
// kinds together would give different numbers from counting them apart.
TEST_F(Sidenotes, ClassValues) {
    style->SetNumberingTypeProperty(rvsntpSidenote, rvseqUpperRoman);
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"side");
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"box");
    auto* sn2 = Add<TRVSidenoteItemInfo>(*root, u"side 2");
    EXPECT_EQ(sn->StyleNo, -206);
    EXPECT_EQ(tb->StyleNo, -207);
    EXPECT_EQ(sn->SeqName, u"@Sidenote@");
    EXPECT_EQ(tb->SeqName, u"@TextBox@");
    EXPECT_EQ(sn->GetNoteType(), rvntSidenote);
    EXPECT_EQ(tb->GetNoteType(), rvntTextBox);
    EXPECT_EQ(sn->GetSubDocRTFDocType(), rvrtfdtSidenote);
    EXPECT_EQ(tb->GetSubDocRTFDocType(), rvrtfdtTextBox);
    EXPECT_EQ(sn->SRVCounter, -1);
    // Sidenotes and text boxes are numbered apart; the style sheet chooses the number type.
    EXPECT_EQ(sn->NumberType(), rvseqUpperRoman);
    // A text box answers with the number type of sidenotes, although it has a sequence of its own
    // and shows "?" in place of a number.
    EXPECT_EQ(tb->NumberType(), rvseqUpperRoman);
    EXPECT_EQ(sn->GetNoteText(), u"I");
    EXPECT_EQ(sn2->GetNoteText(), u"II");
    EXPECT_EQ(tb->Counter, 1);
    EXPECT_EQ(tb->GetNoteText(), u"?");
    EXPECT_EQ(sn2->Document()->GetNoteText(), u"II");
    // Setting a number type on the item has no effect: the next line still gets the value of the
    // style sheet.
    sn->SetNumberType(rvseqDecimal);
    EXPECT_EQ(sn->NumberType(), rvseqUpperRoman);
    // The anchor names use an index from the sequence list, so the list is recalculated before
    // they are read. The index counts text boxes as well, which is why the second sidenote is
    // _sidenote2 and not _sidenote1.
    root->GetSeqList(false)->RecalcCounters(0, style.get(), true);
    EXPECT_EQ(sn->GetHTMLAnchorName(), "_sidenote0");
    EXPECT_EQ(sn2->GetHTMLAnchorName(), "_sidenote2");
    // A text box has no text style.
    EXPECT_EQ(sn->AssociatedTextStyleNo(), 0);
    EXPECT_EQ(tb->AssociatedTextStyleNo(), -1);
    // Setting a text style on a text box is ignored, and the answer stays -1.
    tb->SetAssociatedTextStyleNo(2);
    EXPECT_EQ(tb->AssociatedTextStyleNo(), -1);
    // The constructor takes a text style, a start number and a reset flag. A text box drops the
    // style 2 given here and keeps 0, while the sidenote made below stores all three.
    TRVTextBoxItemInfo made(root.get(), 2, 0, false);
    EXPECT_EQ(made.TextStyleNo(), 0);
    TRVSidenoteItemInfo madeSn(root.get(), 2, 5, true);
    EXPECT_EQ(madeSn.TextStyleNo(), 2);
    EXPECT_EQ(madeSn.StartFrom, 5);
    EXPECT_TRUE(madeSn.Reset);
    // Bool answers.
    EXPECT_TRUE(tb->GetBoolValue(rvbpDocXOnlyBeforeAfter));
    EXPECT_TRUE(tb->GetBoolValue(rvbpPlaceholder));
    EXPECT_FALSE(sn->GetBoolValue(rvbpDocXOnlyBeforeAfter));
    EXPECT_FALSE(sn->GetBoolValue(rvbpPlaceholder));
    EXPECT_TRUE(tb->GetBoolValue(rvbpIsNote));
    EXPECT_FALSE(tb->ApplyStyleConversion(root.get(), 1, nullptr, 0, false));
    // Derived values.
    EXPECT_FALSE(sn->IsFixedHeight());
    // A height relative to the page counts as fixed just as an absolute one would; it is the
    // automatic height that is not fixed.
    sn->BoxProperties()->SetHeightType(rvbhtRelPage);
    EXPECT_TRUE(sn->IsFixedHeight());
    EXPECT_FALSE(sn->IsBehindText());
    sn->BoxPosition()->SetPositionInText(rvpitBelowText);
    EXPECT_TRUE(sn->IsBehindText());
    EXPECT_EQ(sn->GetSubDocColor(), 0xFFFFFFFFu);
    EXPECT_EQ(sn->Document()->GetColor(), 0xFFFFFFFFu);
    // With no background colour of its own, the note's document takes the colour of the document
    // that holds the item. Before this line the default, opaque white, was used.
    sn->BoxProperties()->Background()->SetColor(0);
    EXPECT_EQ(sn->GetSubDocColor(), root->GetColor());
}

// One item answers for three groups of property numbers. 300 reaches the note's start number, 505
// the position object and 600 the box object, so a number sent to the wrong group would show up as
// a value left unchanged.
TEST_F(Sidenotes, NumberedPropertiesDispatch) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"x");
    ASSERT_TRUE(sn->SetExtraIntPropertyEx(600, 250));
    ASSERT_TRUE(sn->SetExtraIntPropertyEx(505, 2));
    ASSERT_TRUE(sn->SetExtraIntPropertyEx(300, 9));
    EXPECT_EQ(sn->BoxProperties()->Width(), 250);
    EXPECT_EQ(sn->BoxPosition()->VerticalPositionKind(), rvfpkPercentPosition);
    EXPECT_EQ(sn->StartFrom, 9);
    Integer v = 0;
    ASSERT_TRUE(sn->GetExtraIntPropertyEx(616, v));
    // Integer is signed, so opaque white comes back as a negative number and has to be cast to the
    // colour type before the comparison.
    EXPECT_EQ(static_cast<TRVColor>(v), 0xFFFFFFFFu);
    ASSERT_TRUE(sn->GetExtraIntPropertyEx(508, v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(sn->GetExtraIntPropertyEx(301, v));
    EXPECT_EQ(v, 0);
    // Each property also tells how much work its change causes. 604 needs a repaint, 601 and 509 a
    // new layout of the side notes, and 300 a full reformat, since a new start number changes text
    // in the main document.
    EXPECT_EQ(sn->GetExtraIntPropertyReformat(604), rvrfSRVRepaint);
    EXPECT_EQ(sn->GetExtraIntPropertyReformat(601), rvrfSRVReformat);
    EXPECT_EQ(sn->GetExtraIntPropertyReformat(509), rvrfSRVReformat);
    EXPECT_EQ(sn->GetExtraIntPropertyReformat(300), rvrfFull);
    // RVF names of the box, the position and the note.
    EXPECT_TRUE(sn->SetExtraCustomProperty("boxheighttype", u"2"));
    // This name sets the vertical alignment of the box's position. The alignment of the text
    // inside the box is stored under a different name, boxcontentvalign, as the next test shows.
    EXPECT_TRUE(sn->SetExtraCustomProperty("boxvalign", u"1"));
    EXPECT_TRUE(sn->SetExtraCustomProperty("format", u"(%s)"));
    EXPECT_EQ(sn->BoxProperties()->HeightType(), rvbhtRelMainTextArea);
    EXPECT_EQ(sn->BoxPosition()->VerticalAlignment(), rvfpvalCenter);
    EXPECT_EQ(sn->FormatString, u"(%s)");
}

// Saves a sidenote and a text box with a few changed properties, reads them back and saves again,
// in the text and the binary form. The text form is also checked line by line.
TEST_F(Sidenotes, RvfRecordsCarryTheBoxLinesAndRoundTrip) {
    root->AddNLW(u"main", 0, 0);
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"side text");
    sn->FormatString = u"<%s>";
    sn->BoxProperties()->SetWidth(150);
    // The colour is split for RVF. The alpha byte 0x80 becomes boxcoloropacity=128, and the rest
    // is stored with red in the lowest byte, so 0x102030 turns into 0x302010.
    sn->BoxProperties()->Background()->SetColor(0x80102030u);
    sn->BoxPosition()->SetHorizontalAnchor(rvhanPage);
    sn->BoxPosition()->SetRelativeToCell(false);
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"box text");
    tb->BoxProperties()->SetVAlign(tlBottom);
    tb->BoxPosition()->SetPositionInText(rvpitBelowText);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        const std::string rvf = SaveRVF(binary);
        if (!binary) {
            std::vector<std::string> lines = RVFLines(rvf);
            // A record starts with the style number of its item, -206 for a sidenote, followed by
            // a space and the number of lines.
            auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("-206 ", 0) == 0; });
            ASSERT_NE(it, lines.end());
            // The count in the record's first line covers eight fixed entries and the extra
            // properties. Counted from that first line, it + count is one past the last property,
            // and the checks below use it as their end.
            const Integer count = 8 + sn->GetRVFExtraPropertyCount();
            // Properties that keep their default are not written: three lines come from the box
            // (width, colour, opacity) and two from the position. The call with the class name
            // gets the note's own share.
            EXPECT_EQ(sn->GetRVFExtraPropertyCount(), sn->TCustomRVNoteItemInfo::GetRVFExtraPropertyCount() + 3 + 2);
            EXPECT_EQ(it->rfind("-206 " + std::to_string(count) + " ", 0), 0u) << *it;
            // The note's lines end with "format"; the box lines, then the position lines follow;
            // the document ends the record.
            auto fmt = std::find(it, it + count, std::string("format=<%s>"));
            ASSERT_NE(fmt, it + count);
            EXPECT_EQ(std::vector<std::string>(fmt + 1, it + count),
                (std::vector<std::string>{"boxwidth=150", "boxcolor=" + std::to_string(0x302010), "boxcoloropacity=128",
                    "boxhanchor=1", "boxreltocell=0"}));
            auto tbIt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("-207 ", 0) == 0; });
            ASSERT_NE(tbIt, lines.end());
            const Integer tbCount = 8 + tb->GetRVFExtraPropertyCount();
            EXPECT_EQ(tbIt->rfind("-207 " + std::to_string(tbCount) + " ", 0), 0u);
            // The last two property lines of the text box are one from the box and one from the
            // position, again in this order.
            EXPECT_EQ(tbIt[tbCount - 2], "boxcontentvalign=2");
            EXPECT_EQ(tbIt[tbCount - 1], "boxposintext=1");
        }
        // The loaded document uses the same style sheet, so style numbers and units mean the same
        // in both.
        TRVTestRootData back(style.get());
        ASSERT_TRUE(LoadRVF(back, rvf));
        ASSERT_EQ(back.ItemCount(), 3);
        auto* sn2 = dynamic_cast<TRVSidenoteItemInfo*>(back.GetItem(1));
        auto* tb2 = dynamic_cast<TRVTextBoxItemInfo*>(back.GetItem(2));
        ASSERT_NE(sn2, nullptr);
        ASSERT_NE(tb2, nullptr);
        // A text box is a kind of sidenote by inheritance, so the cast above would accept either.
        // This one makes sure that record -206 did not come back as a text box.
        EXPECT_EQ(dynamic_cast<TRVTextBoxItemInfo*>(sn2), nullptr);
        EXPECT_EQ(sn2->BoxProperties()->Width(), 150);
        EXPECT_EQ(sn2->BoxProperties()->Background()->Color(), 0x80102030u);
        EXPECT_EQ(sn2->BoxPosition()->HorizontalAnchor(), rvhanPage);
        EXPECT_FALSE(sn2->BoxPosition()->RelativeToCell());
        EXPECT_EQ(sn2->FormatString, u"<%s>");
        // The number is not one of the values set on the item: it is counted anew in the loaded
        // document and put into the format string, giving <1>.
        EXPECT_EQ(sn2->GetNoteText(), u"<1>");
        EXPECT_EQ(tb2->BoxProperties()->VAlign(), tlBottom);
        EXPECT_TRUE(tb2->IsBehindText());
        EXPECT_EQ(rtl::ToUTF8(sn2->Document()->GetItemTextW(0)), "side text");
        EXPECT_EQ(rtl::ToUTF8(tb2->Document()->GetItemTextW(0)), "box text");
        // Saving the loaded document gives the same bytes.
        TRVMemoryStream again;
        // The options decide between text and binary form, so they must be equal in both documents
        // before the bytes can be compared.
        back.Props.RVFOptions = root->Props.RVFOptions;
        ASSERT_TRUE(back.SaveRVFToStream(&again, false, 0, nullptr, nullptr, false));
        EXPECT_EQ(SidenotesBytes(again), rvf);
    }
}

// A value outside the range of its enum must make the whole read fail instead of being replaced by
// a default.
TEST_F(Sidenotes, RvfWithADamagedBoxLineFailsTheRead) {
    root->AddNLW(u"main", 0, 0);
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"s");
    sn->BoxProperties()->SetWidthType(rvbwtRelPage);
    std::string rvf = SaveRVF(false);
    const size_t at = rvf.find("boxwidthtype=1");
    ASSERT_NE(at, std::string::npos);
    // Both texts are 14 characters long, so the one value changes and the size of the record stays
    // the same.
    rvf.replace(at, 14, "boxwidthtype=9");
    TRVTestRootData back(style.get());
    EXPECT_FALSE(LoadRVF(back, rvf));
}

// Assigns a sidenote to a text box, so the source and target classes differ. Box, position, format
// and document are taken over, but the target keeps its own style number and remains a text box.
TEST_F(Sidenotes, AssignCopiesTheBoxAndTheNote) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"copied");
    sn->BoxProperties()->SetHeight(77);
    sn->BoxPosition()->SetVerticalAnchor(rvvanPage);
    sn->FormatString = u"*";
    TRVTextBoxItemInfo copy(root.get());
    copy.Assign(sn);
    EXPECT_EQ(copy.BoxProperties()->Height(), 77);
    EXPECT_EQ(copy.BoxPosition()->VerticalAnchor(), rvvanPage);
    EXPECT_EQ(copy.FormatString, u"*");
    EXPECT_EQ(rtl::ToUTF8(copy.Document()->GetItemTextW(0)), "copied");
    EXPECT_EQ(copy.StyleNo, rvsTextBox);
    TRVBoxProperties props;
    props.SetWidth(3);
    // The values are copied into the item's own object. The last check confirms that the item does
    // not hold on to the local variable, which ends with this test.
    copy.SetBoxProperties(&props);
    EXPECT_EQ(copy.BoxProperties()->Width(), 3);
    EXPECT_NE(copy.BoxProperties(), &props);
}

// The default width of 100 pixels becomes 100 * 15 = 1500 twips and the offset 4 * 15 = 60, so
// both the box and the position object are converted along with the item.
TEST_F(Sidenotes, ConvertingUnitsConvertsTheBox) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"x");
    sn->BoxPosition()->SetVerticalOffset(4);
    sn->ConvertToDifferentUnits(style.get(), rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(sn->BoxProperties()->Width(), 1500);
    EXPECT_EQ(sn->BoxPosition()->VerticalOffset(), 60);
}

// Checks what the item writes around the shape head; the head itself is built by the function
// tested above, with default properties. A sidenote puts its number into the main text first, as a
// bookmarked SEQ field, and the shape follows.
TEST_F(Sidenotes, RtfOfSidenotesAndTextBoxes) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"side");
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"box");
    TRVBoxProperties props;
    TRVBoxPosition pos;
    const std::string head = RVGetRTFBoxShapeHead(&props, &pos, style.get(), false);
    EXPECT_EQ(Rtf(sn, rvrtfdtMain),
        "{\\*\\bkmkstart _sidenote0}{\\field{\\*\\fldinst {SEQ @Sidenote@ \\\\* MERGEFORMAT }}{\\fldrslt {1}}}"
        "{\\*\\bkmkend _sidenote0}" + head + "{\\shptxt " + kPara + " side\\par}}{\\shprslt}}");
    // A text box: no bookmark and no SEQ field.
    EXPECT_EQ(Rtf(tb, rvrtfdtMain), head + "{\\shptxt " + kPara + " box\\par}}{\\shprslt}}");
    // In a header or footer the shape says so.
    const std::string hf = Rtf(tb, rvrtfdtHeaderFooter);
    EXPECT_NE(hf.find("\\shpfhdr1"), std::string::npos);
    EXPECT_EQ(hf.find("\\shpfhdr0"), std::string::npos);
    // Inside a note or another box: nothing.
    for (Integer type : {rvrtfdtNote, rvrtfdtSidenote, rvrtfdtTextBox}) {
        EXPECT_EQ(Rtf(sn, type), "") << type;
        EXPECT_EQ(Rtf(tb, type), "") << type;
    }
    // Behind the text and with an automatic height.
    tb->BoxPosition()->SetPositionInText(rvpitBelowText);
    const std::string behind = Rtf(tb, rvrtfdtMain);
    EXPECT_NE(behind.find("\\shpfblwtxt1"), std::string::npos);
    EXPECT_NE(behind.find("{\\sp{\\sn fBehindDocument}{\\sv 1}}"), std::string::npos);
    EXPECT_NE(behind.find("{\\sp{\\sn fFitShapeToText}{\\sv 1}}"), std::string::npos);
    // An automatic height still writes the stored height of 100 units as the bottom of the
    // rectangle, and fFitShapeToText is added to it.
    EXPECT_NE(behind.find("\\shptop0\\shpbottom1500"), std::string::npos);
    // The opacity of the background is not written; the colour is.
    tb->BoxProperties()->Background()->SetOpacity(50000);
    tb->BoxProperties()->Background()->SetColor(0xFF0000FFu);
    const std::string fill = Rtf(tb, rvrtfdtMain);
    EXPECT_NE(fill.find("{\\sp{\\sn fillColor}{\\sv 16711680}}"), std::string::npos);
    EXPECT_EQ(fill.find("50000"), std::string::npos);
}

// The inner sidenote is saved as part of the footnote's document, with the document type of a
// note, and so leaves no trace. The footnote's text simply ends after "foot ".
TEST_F(Sidenotes, RtfOfASidenoteInsideAFootnoteIsEmpty) {
    auto* fn = Add<TRVFootnoteItemInfo>(*root, u"foot ");
    Add<TRVSidenoteItemInfo>(*fn->Document(), u"inner");
    TRVRTFSavingData sd;
    TRVMemoryStream m;
    fn->SaveRTF(&m, root.get(), 0, 0, &sd, rvrtfdtMain, false);
    EXPECT_EQ(SidenotesBytes(m), "\\chftn{\\footnote{}" + kPara + " foot }");
}

// The sidenote holds nothing but a reference to its own number. The reference must name the same
// bookmark that the sidenote writes around its SEQ field.
TEST_F(Sidenotes, RtfReferenceInsideASidenotePointsToItsBookmark) {
    root->AddNLW(u"a", 0, 0);
    Add<TRVTextBoxItemInfo>(*root, u"box");
    auto* sn = Add<TRVSidenoteItemInfo>(*root, nullptr);
    sn->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(sn->Document()));
    const std::string rtf = Rtf(sn, rvrtfdtMain);
    // The bookmark index counts the text box before it, so it is 1 here, but the number shown is
    // also 1, since text boxes are numbered apart. The main text item takes no index.
    EXPECT_NE(rtf.find("{\\*\\bkmkstart _sidenote1}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst REF _sidenote1}{\\fldrslt 1}}\\par}}"), std::string::npos)
        << rtf;
}

// Follows the two running indexes of the saving data through a document with a sidenote and two
// boxes. Bookmark and drawing ids have to be unique, so each is raised once it has been used.
TEST_F(Sidenotes, DocxSidenoteAndTextBoxes) {
    root->AddNLW(u"A", 0, 0);
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"side");
    Add<TRVTextBoxItemInfo>(*root, u"first box");
    Add<TRVTextBoxItemInfo>(*root, u"second box");
    // A box inside a box is not written.
    Add<TRVTextBoxItemInfo>(*sn->Document(), u"nested");
    TRVDocXSavingData sd;
    // Starting at 4 shows that the id comes from the saving data. It ends at 5, because the
    // sidenote writes a bookmark and the text boxes do not.
    sd.BookmarkIndex = 4;
    const std::string xml = Docx(sd);
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    // Three drawings, not four: the nested box is skipped before it takes an index.
    EXPECT_EQ(sd.DrawingIndex, 3);
    EXPECT_EQ(sd.BookmarkIndex, 5);
    // The flag is on while the content of a box is being written, which is how a nested box knows
    // to write nothing. It must be off again at the end, or later boxes would vanish.
    EXPECT_FALSE(sd.CurInTextBox);
    EXPECT_EQ(xml.find("nested"), std::string::npos);
    // The number: bookmark, SEQ field around the run, bookmark end; then the box's run.
    const std::string number =
        "<w:bookmarkStart w:id=\"4\" w:name=\"_sidenote0\"/>"
        "<w:fldSimple w:instr=\" SEQ @Sidenote@ \\* MERGEFORMAT \"><w:r><w:t>1</w:t></w:r></w:fldSimple>"
        "<w:bookmarkEnd w:id=\"4\"/><w:r><mc:AlternateContent>";
    EXPECT_NE(xml.find(number), std::string::npos) << xml;
    // Consecutive drawing indexes, in DrawingML and VML.
    pugi::xpath_node_set docPr = doc.select_nodes("//wp:docPr");
    ASSERT_EQ(docPr.size(), 3u);
    EXPECT_STREQ(docPr[0].node().attribute("id").value(), "1");
    EXPECT_STREQ(docPr[1].node().attribute("id").value(), "2");
    EXPECT_STREQ(docPr[2].node().attribute("name").value(), "TextBox 3");
    pugi::xpath_node_set shapes = doc.select_nodes("//v:shape");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_STREQ(shapes[1].node().attribute("id").value(), "TextBox 2");
    // Each box holds its document twice (DrawingML and VML).
    pugi::xpath_node_set contents = doc.select_nodes("//w:txbxContent");
    // Three boxes with two forms each make six. Entries 0 and 1 belong to the sidenote, so 2 and 3
    // are the two copies of the first text box.
    ASSERT_EQ(contents.size(), 6u);
    EXPECT_STREQ(contents[2].node().child("w:p").child("w:r").child_value("w:t"), "first box");
    EXPECT_STREQ(contents[3].node().child("w:p").child("w:r").child_value("w:t"), "first box");
    // A text box has no run of its own and no number.
    EXPECT_EQ(xml.find("@TextBox@"), std::string::npos);
}

// Hiding the item has to reach two places: the run that carries the drawing, and the runs inside
// the box.
TEST_F(Sidenotes, DocxHiddenSidenote) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"hidden text");
    sn->Hidden = true;
    TRVDocXSavingData sd;
    const std::string xml = Docx(sd);
    EXPECT_NE(xml.find("<w:bookmarkEnd w:id=\"0\"/><w:r><w:rPr><w:vanish/></w:rPr><mc:AlternateContent>"),
        std::string::npos) << xml;
    // The document is written as hidden text, in both forms.
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    pugi::xpath_node_set runs = doc.select_nodes("//w:txbxContent/w:p/w:r");
    // One run for the DrawingML copy and one for the VML copy; both must carry w:vanish.
    ASSERT_EQ(runs.size(), 2u);
    for (const pugi::xpath_node& r : runs) EXPECT_TRUE(r.node().child("w:rPr").child("w:vanish"));
}

// Each row gives a part of the DOCX package, whether a box is already being written, and whether
// output is expected. Both kinds of item go through every row with fresh saving data.
TEST_F(Sidenotes, DocxOnlyInMainHeaderAndFooterOutsideTextBoxes) {
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"s");
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"t");
    struct Case {
        TRVDocXPart part;
        bool inTextBox;
        bool writes;
    } cases[] = {
        {rvdocxpMain, false, true},       {rvdocxpHeader, false, true},    {rvdocxpFooterEven, false, true},
        {rvdocxpFootnotes, false, false}, {rvdocxpEndnotes, false, false}, {rvdocxpMain, true, false},
    };
    for (const Case& c : cases) {
        // Part and flag are packed into one number for the trace: the part's value times ten, plus
        // one when inside a box.
        SCOPED_TRACE(static_cast<int>(c.part) * 10 + c.inTextBox);
        for (TRVSidenoteItemInfo* item : {sn, static_cast<TRVSidenoteItemInfo*>(tb)}) {
            TRVDocXSavingData sd;
            sd.CurPart = c.part;
            sd.CurInTextBox = c.inTextBox;
            TRVMemoryStream m;
            // The output of an item is spread over the steps before, in and after its run, and the
            // two classes answer differently on which steps they use. All three are called in
            // order, and the sum of their bytes is checked.
            item->SaveOOXMLBeforeRun(&m, root.get(), 0, &sd, false);
            item->SaveOOXML(&m, root.get(), 0, &sd, false);
            item->SaveOOXMLAfterRun(&m, root.get(), 0, &sd, false);
            EXPECT_EQ(!SidenotesBytes(m).empty(), c.writes);
            // The drawing index moves just when something was written, so a suppressed box leaves
            // no gap in the ids.
            EXPECT_EQ(sd.DrawingIndex, c.writes ? 1 : 0);
            EXPECT_EQ(sd.CurInTextBox, c.inTextBox);
        }
    }
}

// Shows how the two kinds differ in formats without floating boxes: a sidenote acts as a note with
// a number, a text box as text in brackets at its place.
TEST_F(Sidenotes, PlainTextHtmlAndMarkdown) {
    root->AddNLW(u"A", 0, 0);
    auto* sn = Add<TRVSidenoteItemInfo>(*root, u"side");
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"box");
    TRVTextSavingData text;
    // The sidenote puts a space before its bracket and the text box does not. With TextOnly both
    // disappear completely.
    EXPECT_EQ(sn->AsText(root.get(), 1, {}, &text), u" [side]");
    EXPECT_EQ(tb->AsText(root.get(), 2, {}, &text), u"[box]");
    text.TextOnly = true;
    EXPECT_EQ(sn->AsText(root.get(), 1, {}, &text), u"");
    EXPECT_EQ(tb->AsText(root.get(), 2, {}, &text), u"");

    // The HTML link is built from the anchor name, which needs up-to-date indexes in the sequence
    // list.
    root->GetSeqList(false)->RecalcCounters(0, style.get(), true);
    TRVHTMLSavingData html;
    TRVMemoryStream h;
    sn->SaveToHTML(&h, root.get(), 1, {}, &html);
    const std::string link = SidenotesBytes(h);
    EXPECT_EQ(link.rfind("<a href=\"#_sidenote0\">", 0), 0u) << link;
    // The search starts at 1 to step over the opening link found above, so a hit would be a second
    // link inside it.
    EXPECT_EQ(link.find("<a ", 1), std::string::npos) << "one link only: " << link;
    EXPECT_NE(link.find(">1<"), std::string::npos) << link;
    EXPECT_EQ(link.substr(link.size() - 4), "</a>");

    {
        // A sidenote is a footnote reference; a text box stands in place and is not counted.
        TRVMarkdownSavingData md;
        TRVMemoryStream m;
        ASSERT_TRUE(root->DoSaveMarkdownToStream(&m, &md, false));
        // The brackets of the text box are escaped so that Markdown does not read them as a link.
        // The note texts follow the main text, each after an empty line.
        EXPECT_EQ(SidenotesUtf16(m), "A[^1]\\[box\\]\r\n\r\n[^1]: side\r\n");
        EXPECT_EQ(md.NoteIndex, 2);
    }
    {
        TRVMarkdownSavingData md;
        // Asking for text boxes as references gives them a number in the same run as sidenotes, so
        // the box becomes the second reference.
        md.NotesAsReferences.Include(rvntTextBox);
        TRVMemoryStream m;
        ASSERT_TRUE(root->DoSaveMarkdownToStream(&m, &md, false));
        EXPECT_EQ(SidenotesUtf16(m), "A[^1][^2]\r\n\r\n[^1]: side\r\n\r\n[^2]: box\r\n");
    }
    {
        TRVMarkdownSavingData md;
        // The set replaces the default extensions, so footnotes are no longer among them. Both
        // items then fall back to bracketed text in place, even though text boxes are still listed
        // as references.
        md.Extensions = TRVMarkdownExtensions{rvmdeTables};
        md.NotesAsReferences.Include(rvntTextBox);
        TRVMemoryStream m;
        ASSERT_TRUE(root->DoSaveMarkdownToStream(&m, &md, false));
        EXPECT_EQ(SidenotesUtf16(m), "A\\[side\\]\\[box\\]\r\n");
        EXPECT_EQ(md.NoteIndex, 2) << "without the extension only the sidenote counts";
    }
}

// A text box leaves a small mark in the main text. The test formats it first and then paints it
// with the same line info, so the height of 5 computed here shapes the drawing below.
TEST_F(Sidenotes, TextBoxMarkFormatsAndPaints) {
    auto* tb = Add<TRVTextBoxItemInfo>(*root, u"box");
    // The line info and the descent start with values other than zero, so the checks show that
    // formatting overwrites them. The mark takes no width in the line.
    TRVDrawLineInfo dli(10, 20, 33, 44, 0, true);
    dli.DrawOffsY = 3;
    TRVCoord desc = 7;
    tb->OnDocWidthChange(500, &dli, false, TRVTestGraphicInterface::FakeCanvas(0), root.get(), nullptr, desc);
    EXPECT_EQ(dli.Width, 0);
    EXPECT_EQ(dli.Height, 5);
    EXPECT_EQ(dli.DrawOffsY, 0);
    EXPECT_EQ(desc, 0);

    struct Case {
        TRVColor Special, Floating, Current;
        Integer State;
        const char* Pen;
    } cases[] = {
        {0, 0, 0, 0, "FFA9A9A9"},
        {0, 0xFF00FF00u, 0, 0, "FF00FF00"},
        {0xFF0000FFu, 0xFF00FF00u, 0, 0, "FF0000FF"},
        {0xFF0000FFu, 0, 0xFFFF0000u, rvidsCurrent, "FFFF0000"},
        {0xFF0000FFu, 0, 0, rvidsCurrent, "FF0000FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pen);
        style->SetColorProperty(rvscpSpecialCharactersColor, c.Special);
        style->SetColorProperty(rvscpFloatingLineColor, c.Floating);
        style->SetColorProperty(rvscpCurrentItemColor, c.Current);
        // The log collects calls, so it is cleared before each painting; otherwise the lines of
        // earlier rows would be compared too.
        GI->ClearLog();
        tb->Paint(100, 50, TRVTestGraphicInterface::FakeCanvas(0), c.State, &dli, root.get(), false, false);
        // The pen is kept as the hexadecimal text the log uses and parsed here, because the brush
        // is computed from it: the same colour, lightened by a factor of 1.2.
        const TRVColor pen = static_cast<TRVColor>(std::stoul(c.Pen, nullptr, 16));
        // Eight hexadecimal digits and the terminating zero.
        char brush[9];
        std::snprintf(brush, sizeof brush, "%08X", RVScaleColorLightness(pen, 1.2));
        // A line from 5 units above the item down to its bottom, then the square that ends at it.
        const std::vector<std::string> expected = {
            "MoveTo 100,45", std::string("LineTo 100,55 pen=") + c.Pen + " w=1 insideframe",
            std::string("Rectangle 95,45,100,50 pen=") + c.Pen + " w=1 insideframe brush=" + brush};
        // Painted at 100,50 with a height of 5, the line runs from 50 - 5 = 45 to 50 + 5 = 55. The
        // square covers 95 to 100 across and 45 to 50 down, touching the line with its right side.
        EXPECT_EQ(GI->Log, expected);
    }
    // The mark is an aid on the screen, and printing the item must draw nothing.
    GI->ClearLog();
    tb->Print(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, &dli, nullptr, rvcmColor, 1, 1, root.get());
    EXPECT_TRUE(GI->Log.empty());
}

// The walk visits sidenotes and text boxes together in document order and steps over the footnote
// at the start and the endnote at the end. The last argument says whether hidden items count, so b
// is found or skipped by it.
TEST_F(Sidenotes, LookupWalksSidenotesAndTextBoxes) {
    Add<TRVFootnoteItemInfo>(*root, u"f");
    auto* a = Add<TRVSidenoteItemInfo>(*root, u"a");
    auto* b = Add<TRVTextBoxItemInfo>(*root, u"b");
    auto* c = Add<TRVSidenoteItemInfo>(*root, u"c");
    Add<TRVEndnoteItemInfo>(*root, u"e");
    b->Hidden = true;
    EXPECT_EQ(RVGetFirstSidenote(root.get(), true), a);
    EXPECT_EQ(RVGetNextSidenote(root.get(), a, true), b);
    EXPECT_EQ(RVGetNextSidenote(root.get(), a, false), c);
    // After the last sidenote the walk answers null instead of returning the endnote or starting
    // over.
    EXPECT_EQ(RVGetNextSidenote(root.get(), c, true), nullptr);
    TRVTestRootData empty(style.get());
    EXPECT_EQ(RVGetFirstSidenote(&empty, true), nullptr);
}

// The two sources of use get different numbers to tell them apart: paragraph style 1 comes from
// the item, text style 2 and paragraph style 0 from the document in the box.
TEST_F(Sidenotes, UnusedStylesOfATextBoxAreItsParagraphAndItsDocument) {
    auto* tb = Add<TRVTextBoxItemInfo>(*root, nullptr);
    tb->ParaNo = 1;
    tb->Document()->AddNLW(u"in box", 2, 0);
    // The standard flag is cleared on each text and paragraph style, so that the marks can come
    // from use alone.
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i) style->TextStyles()->GetItem(i)->SetStandard(false);
    for (Integer i = 0; i < style->ParaStyles()->Count(); ++i) style->ParaStyles()->GetItem(i)->SetStandard(false);
    TRVDeleteUnusedStylesData data(true, true, true);
    data.Init(style.get());
    tb->MarkStylesInUse(&data);
    // The item's paragraph style and the styles of its document; text style 0, which the item
    // is measured with, is not its own.
    EXPECT_EQ(data.UsedParaStyles().Get(0), 1);
    EXPECT_EQ(data.UsedParaStyles().Get(1), 1);
    EXPECT_EQ(data.UsedTextStyles().Get(0), 0);
    EXPECT_EQ(data.UsedTextStyles().Get(1), 0);
    EXPECT_EQ(data.UsedTextStyles().Get(2), 1);
}

// Checks the entry in the table of startup units, then registers and unregisters the kinds by
// hand. Unlike the fixture it does not probe first, and it leaves both kinds unregistered at the
// end.
TEST(SidenoteStartup, RowEightRegistersBothKinds) {
    bool found = false;
    for (const TRVStartupUnit& u : RVEngineStartupUnits())
        if (std::string(u.UnitName) == "fmxRVSidenote") {
            found = true;
            EXPECT_EQ(u.Order, 8);
        }
    EXPECT_TRUE(found);
    // One call registers both kinds, and the one finalization below removes both: after it,
    // creating a text box gives null.
    fmxRVSidenoteInitialization();
    std::unique_ptr<TCustomRVItemInfo> sn(RVCreateItem(rvsSidenote, nullptr));
    std::unique_ptr<TCustomRVItemInfo> tb(RVCreateItem(rvsTextBox, nullptr));
    EXPECT_NE(dynamic_cast<TRVSidenoteItemInfo*>(sn.get()), nullptr);
    EXPECT_NE(dynamic_cast<TRVTextBoxItemInfo*>(tb.get()), nullptr);
    EXPECT_EQ(sn->StyleNo, rvsSidenote);
    EXPECT_EQ(tb->StyleNo, rvsTextBox);
    fmxRVSidenoteFinalization();
    std::unique_ptr<TCustomRVItemInfo> gone(RVCreateItem(rvsTextBox, nullptr));
    EXPECT_EQ(gone, nullptr);
}

