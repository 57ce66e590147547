// Sidenotes and text boxes: the box's RTF shape and DOCX text box (DrawingML with the VML
// fallback, parsed to prove it well formed).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "DocTestUtil.h"
#include "document/fmxRVSidenote.h"
#include "rtl/SysUtils.h"

namespace {

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The DOCX text box of a box, with "[content]" as the document.
std::string TextBoxXml(const TRVBoxProperties& P, const TRVBoxPosition& Pos, const TRVStyle* S, Integer D = 1) {
    rtl::TBytesStream s;
    RVWriteOOXMLBoxTextBox(&s, &P, &Pos, S, D,
        [](rtl::TStream* St) { RVWriteAnsiString(St, "<w:p><w:r><w:t>[content]</w:t></w:r></w:p>"); });
    return s.Bytes();
}

// Parses markup of a run's content inside a root that declares the prefixes DOCX parts use.
bool ParseDocxFragment(const std::string& Xml, pugi::xml_document& Doc) {
    const std::string wrapped =
        "<root xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
        Xml + "</root>";
    pugi::xml_parse_result r = Doc.load_string(wrapped.c_str());
    EXPECT_TRUE(r) << r.description() << " at " << r.offset;
    return bool(r);
}

class BoxOutput : public ::testing::Test {
protected:
    std::unique_ptr<TRVStyle> style = doctest::MakeStyle();
};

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

TEST_F(BoxOutput, RTFShapeBehindTextSizesAndPlacement) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetPositionInText(rvpitBelowText);
    q.SetHorizontalAnchor(rvhanPage);
    q.SetHorizontalOffset(20);
    q.SetVerticalAnchor(rvvanMainTextArea);
    q.SetVerticalPositionKind(rvfpkAlignment);
    q.SetVerticalAlignment(rvfpvalBottom);
    q.SetRelativeToCell(false);
    p.SetWidthType(rvbwtRelRightMargin);
    p.SetWidth(25050);
    p.SetHeightType(rvbhtAbsolute);
    p.SetHeight(40);
    p.SetVAlign(tlCenter);
    p.Background()->SetColor(0);
    p.Background()->SetOpacity(50000);
    p.Border()->SetStyle(rvbTriple);
    p.Border()->SetColor(0xFF0000FFu);
    std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), true);
    EXPECT_TRUE(Has(s, "\\shpleft300\\shptop0\\shpbottom600\\shpfhdr1\\shpbxpage\\shpbxignore\\shpbymargin"
                       "\\shpbyignore\\shpwr3\\shpfblwtxt1{"));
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
    TRVVerticalAnchor Anchor;
    TRVFloatPositionKind Kind;
    const char* PosRelV;
    const char* Placement;
    const char* By;
};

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
        q.SetVerticalOffset(12500);
        std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
        EXPECT_TRUE(Has(s, std::string("{\\sp{\\sn posrelv}") + c.PosRelV + "}{\\sp{\\sn posh}{\\sv 0}}" + c.Placement +
                               "{\\sp{\\sn fFilled}"));
        EXPECT_TRUE(Has(s, c.By));
        // Only the absolute kind places the rectangle.
        EXPECT_TRUE(Has(s, c.Kind == rvfpkAbsPosition ? "\\shptop187500" : "\\shptop0"));
    }
}

TEST_F(BoxOutput, RTFHorizontalPercentPosition) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetHorizontalPositionKind(rvfpkPercentPosition);
    q.SetHorizontalOffset(33350);
    std::string s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_FALSE(Has(s, "pctHorizPos"));
    EXPECT_FALSE(Has(s, "posh"));
    q.SetHorizontalAnchor(rvhanOuterMargin);
    s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_TRUE(Has(s, "{\\sp{\\sn posrelh}{\\sv 7}}{\\sp{\\sn posrelv}{\\sv 3}}{\\sp{\\sn pctHorizPos}{\\sv 334}}"));
    EXPECT_TRUE(Has(s, "\\shpbxcolumn"));
    q.SetHorizontalAnchor(rvhanLeftMargin);
    q.SetHorizontalPositionKind(rvfpkAlignment);
    q.SetHorizontalAlignment(rvfphalRight);
    s = RVGetRTFBoxShapeHead(&p, &q, style.get(), false);
    EXPECT_TRUE(Has(s, "\\shpbxpage"));
    EXPECT_TRUE(Has(s, "{\\sp{\\sn posrelh}{\\sv 4}}{\\sp{\\sn posrelv}{\\sv 3}}{\\sp{\\sn posh}{\\sv 3}}"));
}

TEST_F(BoxOutput, DocxTextBoxIsWellFormedAndHoldsBothForms) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    const std::string xml = TextBoxXml(p, q, style.get(), 7);
    pugi::xml_document doc;
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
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
    EXPECT_STREQ(anchor.child("wp:extent").attribute("cx").value(), "952500");
    pugi::xml_node wsp = anchor.child("a:graphic").child("a:graphicData").child("wps:wsp");
    ASSERT_TRUE(wsp);
    pugi::xml_node spPr = wsp.child("wps:spPr");
    EXPECT_STREQ(spPr.child("a:solidFill").child("a:srgbClr").attribute("val").value(), "FFFFFF");
    EXPECT_STREQ(spPr.child("a:ln").attribute("w").value(), "9525");
    EXPECT_STREQ(spPr.child("a:ln").attribute("cmpd").value(), "sng");
    EXPECT_STREQ(spPr.child("a:ln").child("a:solidFill").child("a:srgbClr").attribute("val").value(), "000000");
    EXPECT_TRUE(wsp.child("wps:txbx").child("w:txbxContent").child("w:p"));
    pugi::xml_node body = wsp.child("wps:bodyPr");
    EXPECT_STREQ(body.attribute("lIns").value(), "95250");
    EXPECT_STREQ(body.attribute("tIns").value(), "47625");
    EXPECT_STREQ(body.attribute("anchor").value(), "t");
    pugi::xml_node shape = ac.child("mc:Fallback").child("w:pict").child("v:shape");
    ASSERT_TRUE(shape);
    EXPECT_STREQ(shape.attribute("id").value(), "TextBox 7");
    EXPECT_STREQ(shape.attribute("fillcolor").value(), "#ffffff");
    EXPECT_STREQ(shape.attribute("strokecolor").value(), "#000000");
    EXPECT_STREQ(shape.attribute("strokeweight").value(), "0.75pt");
    EXPECT_FALSE(shape.attribute("o:allowincell"));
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
    EXPECT_TRUE(Has(xml, "<wp:extent cx=\"952500\" cy=\"952500\"/>"));
    p.SetHeightType(rvbhtAbsolute);
    p.SetHeight(50);
    const std::string fixed = TextBoxXml(p, q, style.get());
    EXPECT_FALSE(Has(fixed, "spAutoFit"));
    EXPECT_FALSE(Has(fixed, "mso-fit-shape-to-text"));
    EXPECT_TRUE(Has(fixed, "<wp:extent cx=\"952500\" cy=\"476250\"/>"));
    EXPECT_TRUE(Has(fixed, ";height:37.5pt;"));
}

TEST_F(BoxOutput, DocxPercentPositions) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetHorizontalAnchor(rvhanPage);
    q.SetHorizontalPositionKind(rvfpkPercentPosition);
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
    EXPECT_TRUE(Has(xml, "mso-left-percent:250;mso-position-horizontal-relative:page;"
                         "mso-position-vertical:absolute;mso-position-vertical-relative:text;"));
    q.SetHorizontalAnchor(rvhanCharacter);
    q.SetVerticalAnchor(rvvanBottomMargin);
    xml = TextBoxXml(p, q, style.get());
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"character\">"
                         "<wp:posOffset>0</wp:posOffset></wp:positionH><mc:AlternateContent>"
                         "<mc:Choice Requires=\"wp14\"><wp:positionV relativeFrom=\"bottomMargin\">"
                         "<wp14:pctPosVOffset>10000</wp14:pctPosVOffset>"));
    EXPECT_TRUE(Has(xml, "mso-position-horizontal:absolute;mso-position-horizontal-relative:char;"
                         "mso-top-percent:100;mso-position-vertical-relative:bottom-margin-area;"));
}

TEST_F(BoxOutput, DocxAlignmentsAndRelativeSizes) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    q.SetHorizontalAnchor(rvhanInnerMargin);
    q.SetHorizontalPositionKind(rvfpkAlignment);
    q.SetHorizontalAlignment(rvfphalCenter);
    q.SetVerticalAnchor(rvvanParagraph);
    q.SetVerticalPositionKind(rvfpkAlignment);
    q.SetVerticalAlignment(rvfpvalBottom);
    q.SetRelativeToCell(false);
    p.SetWidthType(rvbwtRelOuterMargin);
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
    EXPECT_TRUE(Has(xml, "width:75pt;height:75pt;z-index:251659264;visibility:visible;mso-wrap-style:square;"
                         "mso-width-percent:400;mso-height-percent:600;mso-width-relative:outer-margin-area;"
                         "mso-height-relative:top-margin-area;mso-wrap-distance-left:9pt;"));
    EXPECT_TRUE(Has(xml, "mso-position-horizontal:center;mso-position-horizontal-relative:inner-margin-area;"
                         "mso-position-vertical:bottom;mso-position-vertical-relative:line;v-text-anchor:bottom\""));
    EXPECT_TRUE(Has(xml, " o:allowincell=\"f\""));
}

TEST_F(BoxOutput, DocxFillsAndLines) {
    TRVBoxProperties p;
    TRVBoxPosition q;
    p.Background()->SetColor(0xFF102030u);
    p.Background()->SetOpacity(50000);
    p.Border()->SetStyle(rvbDouble);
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
    p.Border()->SetColor(0);
    xml = TextBoxXml(p, q, style.get());
    ASSERT_TRUE(ParseDocxFragment(xml, doc));
    EXPECT_TRUE(Has(xml, "<a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>"));
    EXPECT_TRUE(Has(xml, " filled=\"f\" stroked=\"f\">"));
}

}  // namespace
