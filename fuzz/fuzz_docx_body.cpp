// Fuzz target: the input becomes word/document.xml of a fixed small package (styles with
// document defaults and based-on chains, theme, settings, footnotes, endnotes, a header), so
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
#include "import_word/fmxRVZip.h"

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
        "Target=\"footer1.xml\"/></Relationships>";
    static const std::string styles = Part("w:styles",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/></w:rPr>"
        "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/><w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"S\"><w:name w:val=\"Strong\"/><w:rPr><w:b/><w:u/></w:rPr>"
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
        rtl::TBytesStream in(package);
        const bool ok = reader.ReadFromStream(&in);
        if (ok != (reader.ErrorCode() == rvdocxreOK)) rvfuzz::Fail("result and error code disagree");
        if (ends != (ok ? 1 : 0)) rvfuzz::Fail("OnEndParsing not fired exactly on success");
        if (openNotes != 0) rvfuzz::Fail("notes left open");
        if (openHF != 0) rvfuzz::Fail("header or footer left open");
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
