// Fuzz target: the input becomes word/document.xml of a fixed small package (styles with
// document defaults, based-on chains and a table style with conditional parts, numbering with a
// picture bullet and a numbering-style link, theme, settings, footnotes, endnotes, a header,
// pictures in PNG and SVG, hyperlink relationships), so
// that mutations reach the DOCX reader rather than the ZIP layer. The package is read twice: by
// the reader alone with every event connected (notes, headers and footers, list markers
// included), which must end with a result code and fire OnEndParsing exactly on success; and
// through the import builder into a document, which must be consistent afterwards and survive
// an RVF round trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRVF.h"
#include "document/fmxRVItemBreaks.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "foundation/fmxRVZip.h"

// The engine as the program starts it (tables, notes, fields, pictures, the reader defaults).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

namespace {

const char* const NS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string Part(const std::string& Root, const std::string& Content) {
    return "<?xml version=\"1.0\"?><" + Root + " " + NS + ">" + Content + "</" + Root + ">";
}

std::string Package(const std::string& Document) {
    static const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
        "Target=\"header1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
        "Target=\"footer1.xml\"/>"
        "<Relationship Id=\"rIdImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rIdSvg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image2.svg\"/>"
        "<Relationship Id=\"rIdAbs\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"/word/media/image1.png\"/>"
        "<Relationship Id=\"rIdExt\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"http://example.com/x.png\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rIdLink\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"http://example.com/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"http://example.com/?a=1&amp;b=2\" TargetMode=\"External\"/></Relationships>";
    static const std::string numberingRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/></Relationships>";
    static const std::string numbering = Part("w:numbering",
        "<w:numPicBullet w:numPicBulletId=\"0\"><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\">"
        "<v:imagedata r:id=\"rIdPic\"/></v:shape></w:pict></w:numPicBullet>"
        "<w:abstractNum w:abstractNumId=\"10\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
        "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl><w:lvl w:ilvl=\"1\">"
        "<w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.%2)\"/><w:rPr><w:b/></w:rPr></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"20\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
        "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/><w:lvlPicBulletId w:val=\"0\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"30\"><w:numStyleLink w:val=\"LS\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"40\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"20\"/>"
        "</w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"10\"/></w:num><w:num w:numId=\"4\"><w:abstractNumId "
        "w:val=\"20\"/></w:num><w:num w:numId=\"5\"><w:abstractNumId w:val=\"10\"/></w:num><w:num w:numId=\"6\">"
        "<w:abstractNumId w:val=\"30\"/></w:num><w:num w:numId=\"7\"><w:abstractNumId w:val=\"40\"/></w:num>"
        "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"99\"/></w:num>");
    static const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02\x00\x00\x00\x3b\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x47\x0c\x38\x39\x00\xf5\x31\x0b\xf5\x35\x7b\xfb\x82\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 73);
    static const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\"><rect width=\"8\" height=\"6\" fill=\"green\"/></svg>";
    static const std::string styles = Part("w:styles",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/></w:rPr>"
        "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/><w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"S\"><w:name w:val=\"Strong\"/><w:rPr><w:b/><w:u/></w:rPr>"
        "</w:style>"
        "<w:style w:type=\"numbering\" w:styleId=\"LS\"><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
        "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val=\"clear\" w:fill=\"4472C4\"/>"
        "</w:tcPr></w:tblStylePr><w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"D9E2F3\"/>"
        "</w:tcPr></w:tblStylePr><w:tblStylePr w:type=\"lastCol\"><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:tblStylePr>"
        "</w:style>");
    static const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
        "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"DejaVu Serif\"/></a:majorFont><a:minorFont>"
        "<a:latin typeface=\"DejaVu Sans\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    static const std::string settings = Part("w:settings", "<w:evenAndOddHeaders/><w:clrSchemeMapping w:t1=\"dark1\"/>");
    static const std::string footnotes = Part("w:footnotes",
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/><w:t>note</w:t><w:footnoteReference w:id=\"2\"/></w:r>"
        "</w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t><w:footnoteReference w:id=\"1\"/></w:r>"
        "</w:p></w:footnote>");
    static const std::string endnotes =
        Part("w:endnotes", "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/><w:t>end</w:t></w:r></w:p></w:endnote>");
    static const std::string header = Part("w:hdr", "<w:p><w:r><w:t>header</w:t></w:r></w:p>");
    static const std::string footer = Part("w:ftr", "<w:p><w:r><w:t>footer</w:t></w:r></w:p>");
    rtl::TBytesStream out;
    TRVZipPacker zip;
    zip.CreateZipInStream(&out);
    auto add = [&](const char* Name, const std::string& Content) {
        zip.Add(Name, Content.data(), Cardinal(Content.size()));
    };
    add("word/_rels/document.xml.rels", rels);
    add("word/styles.xml", styles);
    add("word/theme/theme1.xml", theme);
    add("word/settings.xml", settings);
    add("word/footnotes.xml", footnotes);
    add("word/endnotes.xml", endnotes);
    add("word/header1.xml", header);
    add("word/footer1.xml", footer);
    add("word/_rels/numbering.xml.rels", numberingRels);
    add("word/numbering.xml", numbering);
    add("word/media/image1.png", png);
    add("word/media/image2.svg", svg);
    add("word/document.xml", Document);
    zip.Close();
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    rvfuzz::RegisterKinds();
    if (!RVGetItemFactory()->TabItemClass) RVGetItemFactory()->TabItemClass = RVItemClassOf<TRVTabItemInfo>();
    const std::string package = Package(std::string(reinterpret_cast<const char*>(Data), Size));
    {
        TRVDocXReader reader;
        Integer ends = 0, openNotes = 0, openHF = 0;
        reader.OnNewUnicodeText = [](TCustomRVMSWordReader* R, const String&, TRVRTFPosition) {
            if (!R->CurCharProps() || !R->CurParaProps()) rvfuzz::Fail("records missing during text");
        };
        reader.OnNote = [&](TCustomRVMSWordReader*, TRVRTFNoteEventType What, TRVRTFPosition) {
            if (What == rtf_ne_Start) ++openNotes;
            if (What == rtf_ne_End && --openNotes < 0) rvfuzz::Fail("a note ended that did not start");
        };
        reader.OnNoteText = [](TCustomRVMSWordReader*, const String&) {};
        reader.OnHeaderFooter = [&](TCustomRVMSWordReader*, TRVRTFHeaderFooterType, bool Starting, bool& Supported) {
            Supported = true;
            openHF += Starting ? 1 : -1;
        };
        reader.OnBookmarkStart = [](TCustomRVMSWordReader*, const String&) {};
        reader.OnRequiredPageBreak = [](rtl::TObject*) {};
        reader.OnUpdateMarker = [](TCustomRVMSWordReader*, TRVUpdateMarkerParts) {};
        reader.OnStyleSheet = [](rtl::TObject*) {};
        reader.OnEndParsing = [&](rtl::TObject*) { ++ends; };
        // Tables and text boxes open and close in pairs, rows and cells only inside a table.
        Integer openTables = 0, openBoxes = 0;
        reader.OnTable = [&](TCustomRVMSWordReader* R, TRVRTFTableEventKind Kind, bool, bool&) {
            if (Kind == rvf_tbl_TableStart) ++openTables;
            else if (Kind == rvf_tbl_TableEnd && --openTables < 0) rvfuzz::Fail("a table ended that did not start");
            else if ((Kind == rvf_tbl_RowEnd || Kind == rvf_tbl_CellEnd) && (openTables <= 0 || !R->CurRowProps()))
                rvfuzz::Fail("a row or cell outside a table");
            else if (Kind == rvf_tbl_TableForcedEnd || Kind == rvf_tbl_TableLastRowEnd)
                rvfuzz::Fail("an end kind the DOCX reader does not report");
        };
        reader.OnTextBox = [&](TCustomRVMSWordReader*, TRVTextBoxEventType What, TRVRTFPosition, TRVRTFTextBox* Box) {
            if (!Box) rvfuzz::Fail("a text box without its record");
            openBoxes += What == rtf_tbe_Start ? 1 : -1;
            if (openBoxes < 0) rvfuzz::Fail("a text box ended that did not start");
        };
        reader.OnNewPicture = [](TCustomRVMSWordReader*, TRVRTFPicture* P, std::unique_ptr<TRVGraphicFM> G,
                                 TRVRTFPosition, const String&, bool& Inserted) {
            if (!P || !G) rvfuzz::Fail("a picture without its record or graphic");
            Inserted = true;
        };
        reader.OnNewHorizontalLine = [](TCustomRVMSWordReader*, TRVColor, bool, Integer) {};
        reader.OnField = [&](TCustomRVMSWordReader*, const String&, const String&, TRVRTFPosition&, bool First,
                             TRVRTFFieldResultMode& Mode) {
            if (First) Mode = static_cast<TRVRTFFieldResultMode>(Size % 3);
        };
        reader.OnNewPageNumber = [](TCustomRVMSWordReader*, TRVRTFPosition, TRVRTFPageNumberType) {};
        reader.OnNewPageCount = [](TCustomRVMSWordReader*, TRVRTFPosition, TRVRTFPageNumberType) {};
        reader.OnNewSeq = [](TCustomRVMSWordReader*, TRVRTFPosition, const String&, TRVRTFSeqType, bool, Integer) {};
        rtl::TBytesStream in(package);
        const bool ok = reader.ReadFromStream(&in);
        if (ok != (reader.ErrorCode() == rvdocxreOK)) rvfuzz::Fail("result and error code disagree");
        if (ends != (ok ? 1 : 0)) rvfuzz::Fail("OnEndParsing not fired exactly on success");
        if (openNotes != 0) rvfuzz::Fail("notes left open");
        if (openHF != 0) rvfuzz::Fail("header or footer left open");
        if (openTables != 0) rvfuzz::Fail("a table left open");
        if (openBoxes != 0) rvfuzz::Fail("a text box left open");
    }
    auto style = rvfuzz::MakeStyle(3, 2, 1);
    rvfuzz::Root d(style.get());
    TRVRTFReaderProperties props(&d);
    props.SetSkipHiddenText(Size % 2 == 0);
    rtl::TBytesStream in(package);
    const bool ok = props.ReadFromStream(&in, &d, false, rvlfDocX);
    if (ok != (props.DocXErrorCode == rvdocxreOK)) rvfuzz::Fail("result and error code disagree");
    rvfuzz::CheckDocument(&d, style.get());
    d.MassSimpleConcateAll();
    rvfuzz::CheckDocument(&d, style.get());
    const std::string saved = rvfuzz::Save(&d, false);
    if (d.ItemCount() > 0 && saved.empty()) rvfuzz::Fail("saving what was read");
    rvfuzz::Root e(style.get());
    rtl::TBytesStream in2(saved);
    TRVColor color = 0;
    if (d.ItemCount() > 0 && !e.LoadRVFFromStream(&in2, color, nullptr, nullptr)) rvfuzz::Fail("reading back the RVF");
    rvfuzz::CheckDocument(&e, style.get());
    if (e.ItemCount() != d.ItemCount()) rvfuzz::Fail("item count changed through RVF");
    return 0;
}
