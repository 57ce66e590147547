/*
 * Reads a DOCX package and reports its content through events such as OnNote, OnHeaderFooter and
 * OnRequiredPageBreak, while styles and document properties gather in the reader's own tables.
 * ReadFromStream goes to ReadDocXPackage, which unpacks the parts in a fixed order: relationships,
 * theme, settings, numbering, styles, notes, then the main document and its headers and footers.
 * Later parts lean on earlier ones, since styles need the colour mapping and runs need the
 * resolved styles. In the content, blocks lead to paragraphs, paragraphs to runs and runs to text,
 * with a TRVRTFPosition passed by reference telling whether the next text opens a paragraph, opens
 * a line or goes on. Shared state such as the current relation lists, the paragraph's character
 * record and the note depth is switched for a nested piece and put back afterwards, also when an
 * exception passes through.
 */
#include "import_word/fmxRVDocXReader.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/CharSearch.h"
#include "rtl/SysUtils.h"

// Hook for turning a formula node into a document object. It stays empty until something is
// assigned to it, and ReadMath tests it first, so a program without a converter still reads the
// document but gets no formulas.
TRVDocXMathConverter RVDocXMathConverter;

namespace {

using S = TRVUnicodeString;

// A failure of the reading of one part caused by its content.
class ERVDocXReadError : public rtl::Exception, public rtl::TInputCheckError {
public:
    using rtl::Exception::Exception;
};

constexpr std::string_view DrawingNS = RVDrawingMLNS;
constexpr std::string_view CoreNS = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr std::string_view DublinCoreNS = "http://purl.org/dc/elements/1.1/";
// The relationship types are held as UTF-16 strings because they are joined and compared with
// attribute values, which arrive as TRVUnicodeString; the XML namespaces above stay narrow for the
// node lookups.
const S RelationshipsNS = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const S CorePropertiesRelType = u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

using namespace RVDocXNodes;
// The element's qualified name; "" for text and every other node.
inline std::string_view elementName(const TRVXMLNode& Node) { return RVGetXMLElementNameA(Node); }
// Root is assigned before the name is checked, so it can hold a node even when the result is
// false; callers must go by the result. An empty document reference gives a null Root and false,
// which lets the part handlers call this without a test of their own.
inline bool hasRoot(const TRVXMLDocumentRef& Doc, std::string_view Name, TRVXMLNode& Root) {
    Root = Doc ? Doc->DocumentElement() : TRVXMLNode();
    return Root && qname(Root) == Name;
}

// Part kinds: relationship type (short names complete the officeDocument relationships
// namespace), default path, and whether "word/" goes in front.
struct TPartKind {
    const char16_t* Type;
    const char* Path;
    bool InWord;
};
// The rows are addressed by the pk... constants below, so both lists must keep the same order:
// index 0 is webSettings, 7 is numbering, 10 is the main document. A row inserted here without its
// constant at the same place would make GetPartPath open the wrong part.
constexpr TPartKind PartKinds[] = {
    {u"webSettings", "webSettings.xml", true},   {u"settings", "settings.xml", true},
    {u"styles", "styles.xml", true},             {u"theme", "theme/theme1.xml", true},
    {u"fontTable", "fontTable.xml", true},       {u"footnotes", "footnotes.xml", true},
    {u"endnotes", "endnotes.xml", true},         {u"numbering", "numbering.xml", true},
    {u"extended-properties", "docProps/app.xml", false},
    {nullptr, "docProps/core.xml", false},       {u"officeDocument", "word/document.xml", false},
};
enum : Integer {
    pkWebSettings, pkSettings, pkStyles, pkTheme, pkFontTable, pkFootnotes, pkEndnotes, pkNumbering, pkAppProps,
    pkCoreProps, pkDocument
};

// The core properties use a relationship type outside the officeDocument namespace, so their row
// has a null Type. The early return is what keeps that null from being appended to a string.
S relType(Integer Kind) {
    if (Kind == pkCoreProps) return CorePropertiesRelType;
    return RelationshipsNS + PartKinds[Kind].Type;
}

// Colour scheme mapping rows: mapping name, default theme slot, default colour, long name.
struct TMappingRow {
    const char16_t* Name;
    const char16_t* Slot;
    TRVColor Color;
    const char16_t* LongName;
};
// Each row gives two names to one colour. For example bg1 takes its slot from the attribute w:bg1
// of the settings, or light1 when the attribute is absent, and the colour found there is stored as
// background1 and as bg1. The colour in the row is the last resort, for a slot the theme does not
// define.
constexpr TMappingRow MappingRows[] = {
    {u"bg1", u"light1", 0xFFFFFFFF, u"background1"},  {u"lt1", u"light1", 0xFFFFFFFF, u"light1"},
    {u"t1", u"dark1", 0xFF000000, u"text1"},           {u"dk1", u"dark1", 0xFF000000, u"dark1"},
    {u"bg2", u"light2", 0xFFE7E6E6, u"background2"},  {u"lt2", u"light2", 0xFFE7E6E6, u"light2"},
    {u"t2", u"dark2", 0xFF44546A, u"text2"},           {u"dk2", u"dark2", 0xFF44546A, u"dark2"},
    {u"accent1", u"accent1", 0xFF4472C4, u"accent1"}, {u"accent2", u"accent2", 0xFFED7D31, u"accent2"},
    {u"accent3", u"accent3", 0xFFA5A5A5, u"accent3"}, {u"accent4", u"accent4", 0xFFFFC000, u"accent4"},
    {u"accent5", u"accent5", 0xFF5B9BD5, u"accent5"}, {u"accent6", u"accent6", 0xFF70AD47, u"accent6"},
    {u"hyperlink", u"hyperlink", 0xFF0563C1, u"hyperlink"},
    {u"followedHyperlink", u"followedHyperlink", 0xFF954F72, u"followedHyperlink"},
};

// True when the paragraph properties name a side of the indents or borders by "w:start" or
// "w:end", whose meaning depends on the paragraph's direction.
bool NamesSidesByDirection(const TRVXMLNode& PPr) {
    if (!PPr) return false;
    const TRVXMLNode ind = child(PPr, "w:ind"), pBdr = child(PPr, "w:pBdr");
    return (ind && (RVHasXMLAttr(ind, "w:start") || RVHasXMLAttr(ind, "w:end"))) ||
           (pBdr && (child(pBdr, "w:start") || child(pBdr, "w:end")));
}

// True when the paragraph's own properties turn right to left on.
bool TurnsRightToLeft(const TRVXMLNode& PPr) {
    const TRVXMLNode bidi = PPr ? child(PPr, "w:bidi") : TRVXMLNode();
    return bidi && isOn(bidi);
}

// The values "w:start" and "w:end" can reach: the side indents and the border.
void CopySides(const TRVRTFParaProperties* Source, TRVRTFParaProperties* Dest) {
    // The indents are copied unconditionally, while the border needs FindBorder first because a
    // record may have none. The direction, the first line indent and the other paragraph values of
    // Dest stay as they were, which lets the callers move the sides alone between the two readings
    // of a style.
    Dest->SetLeftIndentTw(Source->LeftIndentTw());
    Dest->SetRightIndentTw(Source->RightIndentTw());
    if (TRVRTFParaBorder* border = Source->FindBorder()) Dest->Border()->Assign(border);
    else if (TRVRTFParaBorder* own = Dest->FindBorder()) own->Assign(nullptr);
}

// The outline level a paragraph style's name gives: "heading 1" to "heading 9", in any case
// (Word names its built-in headings "heading 1", LibreOffice "Heading 1" and gives them no
// w:outlineLvl); 0 for any other name.
Integer DocxHeadingLevelOfStyleName(const String& Name) {
    static const char16_t prefix[] = u"heading ";
    // The prefix has eight characters and the digit is the ninth, so the length test alone turns
    // away "heading 10" and "heading". It also makes the fixed index 8 below valid.
    if (Name.size() != 9) return 0;
    for (size_t i = 0; i < 8; ++i) {
        Char c = Name[i];
        // Folds the ASCII capitals alone, which is enough because the prefix is plain ASCII:
        // "Heading 3" and "HEADING 3" both give 3.
        if (c >= u'A' && c <= u'Z') c = Char(c - u'A' + u'a');
        if (c != prefix[i]) return 0;
    }
    return Name[8] >= u'1' && Name[8] <= u'9' ? Name[8] - u'0' : 0;
}

// Element wrappers whose children are read as if the wrapper were absent.
bool isTransparentWrapper(std::string_view Name) {
    // Deleted and moved-away text (w:del, w:moveFrom) is absent from this list on purpose of the
    // result: the content readers skip element names they do not know, so the document comes out
    // as if the tracked changes were accepted. Adding a name here makes its content appear both
    // between paragraphs and inside them.
    return Name == "w:ins" || Name == "w:moveTo" || Name == "w:smartTag" || Name == "w:customXml";
}

}  // namespace

// ---------------------------------------------------------------- free functions

void TRVOOXMLSectionProperties::ResetAll() {
    // Reset covers the inherited section values, and the header and footer paths have to be
    // emptied separately. ReadSectionProperties fills just the slots that a document names, so a
    // path left from an earlier document would be taken by ReadHeadersFooters as one of the new
    // document's.
    Reset();
    for (auto& s : HeaderFooters) s.clear();
}

// The relationships of "word/document.xml" are at "word/_rels/document.xml.rels": the folder goes
// in after the five characters of "word/", then the suffix is added. A path that does not begin
// with "word/" gets the suffix alone.
TRVAnsiString RVGetPartRelationsPath(const TRVAnsiString& PartPath) {
    TRVAnsiString result = PartPath;
    if (result.rfind("word/", 0) == 0) result.insert(5, "_rels/");
    return result + ".rels";
}

TRVAnsiString RVNormalizeOOXMLPartName(const TRVAnsiString& Name) {
    // Names without a dot beside a slash have nothing to resolve and come back unchanged, which
    // spares the splitting for ordinary part names.
    if (Name.find("./") == TRVAnsiString::npos && Name.find("/.") == TRVAnsiString::npos) return Name;
    std::vector<TRVAnsiString> segments;
    size_t start = 0;
    // The bound is inclusive so that the last segment is handled too: there end equals the size,
    // and start then becomes size + 1 and ends the loop. For example "word/../media/a.png"
    // collects "word", drops it at "..", and comes out as "media/a.png".
    while (start <= Name.size()) {
        size_t end = Name.find('/', start);
        if (end == TRVAnsiString::npos) end = Name.size();
        TRVAnsiString seg = Name.substr(start, end - start);
        if (seg == "..") {
            // A ".." at the root has nothing to remove and is ignored, so a name cannot climb
            // above the package root. Empty segments from doubled or leading slashes are dropped
            // as well.
            if (!segments.empty()) segments.pop_back();
        } else if (seg != "." && !seg.empty()) {
            segments.push_back(std::move(seg));
        }
        start = end + 1;
    }
    TRVAnsiString result;
    for (const TRVAnsiString& seg : segments) {
        if (!result.empty()) result += '/';
        result += seg;
    }
    return result;
}

// The caller supplies the fallback because it differs by kind: ReadSectionProperties passes
// decimal for footnotes and lower Roman for endnotes. A format outside the five named here ends up
// as that fallback.
TRVRTFSeqType RVParseOOXMLNoteNumbering(const TRVUnicodeString& S, TRVRTFSeqType Default) {
    if (S == u"decimal") return rtf_seqDecimal;
    if (S == u"lowerLetter") return rtf_seqLowerAlpha;
    if (S == u"upperLetter") return rtf_seqUpperAlpha;
    if (S == u"lowerRoman") return rtf_seqLowerRoman;
    if (S == u"upperRoman") return rtf_seqUpperRoman;
    return Default;
}

// ---------------------------------------------------------------- life cycle

TRVDocXReader::TRVDocXReader(rtl::TComponent* AOwner) : TCustomRVMSWordReader(AOwner) {
    RecreateStyleSheet();
    FCurCharProperties = std::make_unique<TRVRTFCharProperties>();
    FDefCharProperties = std::make_unique<TRVRTFCharProperties>();
    FParaCharProperties = std::make_unique<TRVRTFCharProperties>();
    FCurParaProperties = std::make_unique<TRVRTFParaProperties>();
    FDefParaProperties = std::make_unique<TRVRTFParaProperties>();
    // Tabs of these two records are marked ready from the start, and Clear sets the marks again
    // after its Reset calls. Keep the two places in step.
    FCurParaProperties->SetTabsReady(true);
    FDefParaProperties->SetTabsReady(true);
    FCurRowPropertiesList = std::make_unique<TRVList>();
    FTablePropertiesList = std::make_unique<TRVList>();
    FCurSectProperties = std::make_unique<TRVOOXMLSectionProperties>();
    for (auto* list : {&FDocumentRelations, &FHeaderFooterFiles, &FDocumentHyperlinks, &FFields, &FDocumentImages,
                       &FListImages, &FFootnotesImages, &FFootnotesHyperlinks, &FEndnotesImages, &FEndnotesHyperlinks})
        *list = std::make_unique<TRVStringList>();
    FMajorFont = std::make_unique<TRVOOXMLThemeFont>();
    FMinorFont = std::make_unique<TRVOOXMLThemeFont>();
    FColorSchemeMapping = std::make_unique<TRVStringList>();
    FColorScheme = std::make_unique<TRVStringList>();
    FTableStyleSheet = std::make_unique<TRVOOXMLTableStyleSheet>();
    FListStyleSheet = std::make_unique<TRVOOXMLListStyleSheet>();
    FNumPics = std::make_unique<TRVOOXMLNumPicBulletCollection>();
    // Must come after the lists are created, because it takes plain pointers to two of them. The
    // lists live as long as the reader and are emptied rather than replaced, so these pointers
    // stay valid.
    UseDocumentRelations();
}

TRVDocXReader::~TRVDocXReader() = default;

// The style code here works on TRVOOXMLStyleSheetEntry records, with their string ids,
// valid-property sets and right-to-left variants, so the sheet has to be of this type for
// OOXMLStyleSheet() to be of use.
std::unique_ptr<TCustomRVRTFStyleSheet> TRVDocXReader::CreateStyleSheet() {
    return std::make_unique<TRVOOXMLStyleSheet>();
}

// The list works as a stack of rows, with the innermost table's row at the end. Null means that no
// row is open, so callers have to test the result.
TRVRTFRowProperties* TRVDocXReader::CurRowProps() {
    if (FCurRowPropertiesList->Count() == 0) return nullptr;
    return static_cast<TRVRTFRowProperties*>(FCurRowPropertiesList->Get(FCurRowPropertiesList->Count() - 1));
}

void TRVDocXReader::Clear() {
    TCustomRVMSWordReader::Clear();
    // The value -2 says that FParaCharProperties cannot be identified by a style index, which
    // keeps ReadRun_ResolveRunPropertiesFrom from using its cache. It goes with the emptied cache
    // below: remembered formatting depends on the styles and colours that are dropped here.
    FParaCharsContext = -2;
    FCellWidthTw = 0;
    FRunCache.clear();
    for (TRVRTFCharProperties* c : {FCurCharProperties.get(), FDefCharProperties.get(), FParaCharProperties.get()}) {
        // Character records are reset together with their default font name, so text of a package
        // that sets no font still has a name to report.
        c->Reset(0, -1);
        c->SetFontNameDef(u"Times New Roman");
    }
    FCurParaProperties->Reset();
    FDefParaProperties->Reset();
    // A null pointer here means that the defaults read the same in both directions.
    // ReadDocDefaults makes the record when it is needed.
    FDefRightToLeftParaProperties.reset();
    FCurParaProperties->SetTabsReady(true);
    FDefParaProperties->SetTabsReady(true);
    FCurRowPropertiesList->Clear();
    FTablePropertiesList->Clear();
    FCurSectProperties->ResetAll();
    for (TRVStringList* list : {FDocumentRelations.get(), FHeaderFooterFiles.get(), FDocumentHyperlinks.get(),
                                FFields.get(), FDocumentImages.get(), FListImages.get(), FFootnotesImages.get(),
                                FFootnotesHyperlinks.get(), FEndnotesImages.get(), FEndnotesHyperlinks.get(),
                                FColorScheme.get(), FColorSchemeMapping.get()})
        list->Clear();
    FMajorFont->Clear();
    FMinorFont->Clear();
    FTableStyleSheet->Clear();
    FListStyleSheet->Clear();
    FNumPics->Clear();
    FCollectingText = FCollectingTextFirst = false;
    FCollectedText.clear();
    FRelationIndex.clear();
    FHypertextFieldAt.clear();
    FMergeFieldAt.clear();
    // These are plain pointers into the style sheets, which have been emptied by now, so they must
    // be nulled here. The Normal entry would otherwise be used for the next paragraph that names
    // no style.
    FCurTableStyle = nullptr;
    FCurCnfStyle = {};
    FDefCharPropSet = {};
    FDefParaPropSet = {};
    FDefBorderPropSet = {};
    FNormalStyleSheetEntry = nullptr;
}

// ---------------------------------------------------------------- entry points

bool TRVDocXReader::ReadFromStream(rtl::TStream* AStream) {
    // The parts parse one after the other into memory kept between them; what is kept beyond
    // a few megabytes goes back to the system when the package is read.
    TRVXMLParseSession parseSession;
    // The error code is stored in the member as well, so a caller that gets false can ask for the
    // reason. An exception that leaves ReadDocXPackage passes through here without a new code
    // being stored.
    FErrorCode = ReadDocXPackage(AStream);
    return FErrorCode == rvdocxreOK;
}

bool TRVDocXReader::ReadFromFile(const String& AFileName) {
    // Set before the attempt, so that a failure to open needs no further assignment. Once the file
    // is open, ReadFromStream replaces it with the outcome of the reading.
    FErrorCode = rvdocxreFileOpenError;
    std::unique_ptr<rtl::TFileStream> stream;
    try {
        stream = std::make_unique<rtl::TFileStream>(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    return ReadFromStream(stream.get());
}

// Prepares the state that belongs to a single run over a package: the unpacker, the note lookup,
// the nesting counters and the run cache. Styles, relation lists and properties are not touched
// here; Clear is what empties those, and relationships read from a package are added to
// FDocumentRelations without clearing it first.
void TRVDocXReader::BeginReading() {
    FZip = std::make_unique<TRVZipUnpacker>();
    FCurHFType = rtf_hf_MainText;
    UseDocumentRelations();
    FFootnoteIndex.clear();
    FEndnoteIndex.clear();
    FFootnoteIndexReady = FEndnoteIndexReady = false;
    FNoteDepth = 0;
    FNotesRead.clear();
    FRelationIndex.clear();
    FTableNesting = FTextBoxDepth = 0;
    FRunCache.clear();
    FParaCharsContext = -2;
}

// The note indexes and FNotesRead refer to nodes of the two note documents, so they are emptied
// together with them. ReadDocXPackage calls this on its success, failure and exception paths,
// which is why it must not depend on how far the reading got.
void TRVDocXReader::EndReading() {
    FFootnotesXMLDoc.reset();
    FEndnotesXMLDoc.reset();
    FFootnoteIndex.clear();
    FEndnoteIndex.clear();
    FFootnoteIndexReady = FEndnoteIndexReady = false;
    FNotesRead.clear();
    FZip.reset();
}

TRVDocXErrorCode TRVDocXReader::ReadDocXPackage(rtl::TStream* AStream) {
    BeginReading();
    FErrorPart.clear();
    FErrorLine = 0;
    TRVDocXErrorCode result = rvdocxreOK;
    try {
        bool opened = false;
        try {
            // A null stream counts as a package that cannot be opened and gives rvdocxreUnpack,
            // the same as data that is no readable archive.
            opened = AStream && FZip->OpenZipStream(AStream);
        } catch (...) {
            rtl::InputFailureOnly();
        }
        if (!opened) {
            EndReading();
            return rvdocxreUnpack;
        }
        // Steps before the main document are best-effort: their results are not looked at.
        ReadPart("_rels/.rels", &TRVDocXReader::ReadPackageRelations);
        // The order matters from here on. The package relations just read tell where the main
        // document is, and its relations in turn tell where the other parts are, so GetPartPath is
        // called for each step at the time it runs. Computing the paths beforehand would give the
        // default names instead of the package's own.
        ReadPart(RVGetPartRelationsPath(GetPartPath(pkDocument)), &TRVDocXReader::ReadDocumentRelations);
        ReadPart(RVGetPartRelationsPath(GetPartPath(pkNumbering)), &TRVDocXReader::ReadNumberingRelations);
        ReadPart(GetPartPath(pkTheme), &TRVDocXReader::ReadTheme);
        // Paragraph spacing follows the HTML rules unless the settings turn them off.
        DocProps()->SetHTMLAutoSpacing(true);
        // A section without w:pgMar (pandoc writes an empty w:sectPr) has the format's default
        // page of one-inch margins on every side; RTF's own defaults (1.25 inches left and right)
        // do not apply to it.
        DocProps()->SetLeftMarginTw(1440);
        DocProps()->SetRightMarginTw(1440);
        // Needs the theme to be read already, because the colour mapping is turned into final
        // colours here. The margins above are set before the sections are read, so a w:pgMar can
        // still override them.
        ReadPart(GetPartPath(pkSettings), &TRVDocXReader::ReadSettings);
        ReadPart(GetPartPath(pkNumbering), &TRVDocXReader::ReadNumbering);
        ReadPart(GetPartPath(pkCoreProps), &TRVDocXReader::ReadCoreProperties);
        // Styles come after the settings and the numbering: their colours go through
        // FColorSchemeMapping, and their w:numId values are looked up in ListOverrideTable() while
        // they are read.
        ReadPart(GetPartPath(pkStyles), &TRVDocXReader::ReadStyles);
        // Placed after the styles because the numbering styles these links lead to are collected
        // by ReadStyles_AddStyle. The level overrides follow once the links are settled.
        ResolveListStyleLinks();
        ApplyNumberingLevelOverrides();
        // The note parts are loaded before the main document, since a note's content is reported
        // at the place of its reference in the text.
        ReadNotesPart(pkFootnotes, false);
        ReadNotesPart(pkEndnotes, true);
        // An earlier part may have left its own error offset here. Without this reset a main
        // document that is missing altogether would be reported with a line number from another
        // part.
        FLastXMLErrorOffset = -1;
        if (!ReadPart(GetPartPath(pkDocument), &TRVDocXReader::ReadDocument)) {
            // Why: the part unpacks to too much, nests too deep, or is missing or damaged.
            result = FLastPartProblem == rvdocxreOK ? rvdocxreDocument : FLastPartProblem;
            FErrorPart = GetPartPath(pkDocument);
            FErrorLine = 0;
            // A line is worked out only for content that failed as damaged XML; for a part that is
            // too large or nested too deep the line stays 0.
            if (result == rvdocxreDocument && FLastXMLErrorOffset >= 0)
                if (std::unique_ptr<TRVMemoryStream> part = FZip->ExtractFile(RVNormalizeOOXMLPartName(FErrorPart))) {
                    // The lines before the offset, counted in a fresh copy (a parse changes its bytes).
                    const auto* bytes = static_cast<const char*>(part->Memory());
                    const Int64 end = std::min<Int64>(FLastXMLErrorOffset, part->Size());
                    FErrorLine = Integer(std::count(bytes, bytes + end, '\n')) + 1;
                }
        } else {
            // Headers and footers wait for the body for two reasons. Their paths come from the
            // w:sectPr read with it, and reading their relations replaces the document's own image
            // and hyperlink lists, which the body needs until its end.
            ReadHeadersFooters();
            if (OnEndParsing) OnEndParsing(this);
        }
    } catch (...) {
        // Releases the unpacker and the note documents before passing the exception on, so the
        // reader does not keep them after a failed reading.
        EndReading();
        throw;
    }
    EndReading();
    return result;
}

bool TRVDocXReader::LoadPart(const TRVAnsiString& PartName, TRVXMLDocumentRef& Doc) {
    Doc.reset();
    // Starts from the general answer "damaged or missing" and is made more precise below, so the
    // paths that just return false need not set anything. The value is meaningful right after the
    // call; the next part loaded replaces it.
    FLastPartProblem = rvdocxreDocument;
    if (!FZip) return false;
    try {
        // The part is parsed where it was unpacked: the document keeps the stream.
        std::unique_ptr<TRVMemoryStream> stream = FZip->ExtractFile(RVNormalizeOOXMLPartName(PartName));
        if (!stream) {
            if (FZip->LastExtractResult() == rvzeTooLarge) FLastPartProblem = rvdocxreTooLarge;
            return false;
        }
        Doc = RVLoadXMLDocumentInPlace(std::move(stream));
        if (Doc) FLastPartProblem = rvdocxreOK;
        return Doc != nullptr;
    } catch (const ERVXMLError& E) {
        // Kept for ReadDocXPackage, which turns the offset into a line of the main document. When
        // the parser reports both excessive depth and lack of memory, the second assignment wins
        // and the part counts as too large.
        FLastXMLErrorOffset = E.Offset;
        if (E.TooDeep) FLastPartProblem = rvdocxreTooDeep;
        if (E.OutOfMemory) FLastPartProblem = rvdocxreTooLarge;
        Doc.reset();
        return false;
    } catch (const std::bad_alloc&) {
        FLastPartProblem = rvdocxreTooLarge;
        Doc.reset();
        return false;
    } catch (...) {
        rtl::InputFailureOnly();
        Doc.reset();
        return false;
    }
}

// Loads a part and hands it to a member function, turning an input failure in either step into
// false. Most callers ignore the result, which makes those parts optional; the main document is
// the one whose result decides about the whole reading.
bool TRVDocXReader::ReadPart(const TRVAnsiString& PartName, TPartHandler Handler) {
    TRVXMLDocumentRef doc;
    if (!LoadPart(PartName, doc)) return false;
    bool ok = false;
    try {
        ok = (this->*Handler)(doc);
    } catch (...) {
        // When this returns, ok is still false, so the part is reported as unread although some of
        // its content may have been reported or stored already.
        rtl::InputFailureOnly();
    }
    // A part that loaded but failed while being read is damaged, whatever parts its reading
    // loaded meanwhile.
    FLastPartProblem = ok ? rvdocxreOK : rvdocxreDocument;
    return ok;
}

// Looks the part up by relationship type and uses the default path when the package names none.
// Targets of the parts in "word/" are kept relative to that folder, so "styles.xml" becomes
// "word/styles.xml"; a target outside it, such as "../customXml/a.xml", becomes
// "word/../customXml/a.xml", which RVNormalizeOOXMLPartName resolves when the part is loaded.
TRVAnsiString TRVDocXReader::GetPartPath(Integer Kind) const {
    S path = FDocumentRelations->GetUnicodeValue(relType(Kind));
    if (path.empty()) {
        const char* def = PartKinds[Kind].Path;
        path.assign(def, def + std::char_traits<char>::length(def));
    }
    if (PartKinds[Kind].InWord) path = u"word/" + path;
    return RVUnicodeToUTF8(path);
}

// The same r:id can mean different targets in different parts, so the images and hyperlinks in
// force depend on the part being read. These three methods just switch two pointers, and code that
// switches away has to switch back before the main text goes on.
void TRVDocXReader::UseDocumentRelations() {
    FCurrentImages = FDocumentImages.get();
    FCurrentHyperlinks = FDocumentHyperlinks.get();
}

void TRVDocXReader::UseFootnoteRelations() {
    FCurrentImages = FFootnotesImages.get();
    FCurrentHyperlinks = FFootnotesHyperlinks.get();
}

void TRVDocXReader::UseEndnoteRelations() {
    FCurrentImages = FEndnotesImages.get();
    FCurrentHyperlinks = FEndnotesHyperlinks.get();
}

// ---------------------------------------------------------------- relationships

namespace {
// Calls Each(type, target, id) for every relationship. With WordRelative, targets of parts are
// given relative to the "word/" folder (the folder of the parts these relationships belong to):
// an absolute target ("/word/media/a.png") loses its "/word/", one outside the folder gets "../";
// external targets stay as written.
template <class F>
bool forEachRelationship(const TRVXMLDocumentRef& Doc, bool WordRelative, F&& Each) {
    TRVXMLNode root;
    if (!hasRoot(Doc, "Relationships", root)) return false;
    for (TRVXMLNode c = RVGetXMLFirstChild(root); c; c = c.NextSibling()) {
        if (!isElement(c) || qname(c) != "Relationship") continue;
        S target = attr(c, "Target");
        if (WordRelative && attr(c, "TargetMode") != u"External" && !target.empty() && target[0] == u'/') {
            target.erase(0, 1);
            // A short target is no problem, as compare works on the characters that exist. For
            // example "/word/media/a.png" becomes "media/a.png", and "/media/a.png" becomes
            // "../media/a.png".
            if (target.compare(0, 5, u"word/") == 0) target.erase(0, 5);
            else target = u"../" + target;
        }
        Each(attr(c, "Type"), target, attr(c, "Id"));
    }
    return true;
}
}  // namespace

// Targets are relative to the package root here, so they are kept without the "word/" treatment.
// The entries are "type=target" pairs, for example the officeDocument type with
// "word/document.xml", and are read back by type in GetPartPath.
bool TRVDocXReader::ReadPackageRelations(const TRVXMLDocumentRef& Doc) {
    return forEachRelationship(Doc, false, [this](const S& Type, const S& Target, const S&) {
        FDocumentRelations->Add(Type + u"=" + RVRemoveLeadingSlash(Target));
    });
}

// Sorts the relationships by how they are looked up later. Headers, footers, hyperlinks and images
// are referred to by id from the content and are stored as "id=target"; the rest are found by type
// and join the package relations in FDocumentRelations. That list is therefore not cleared here,
// as the package's entries are already in it.
bool TRVDocXReader::ReadDocumentRelations(const TRVXMLDocumentRef& Doc) {
    // The relation readers that refill lists keyed by id also empty FRelationIndex. A new reader
    // of that sort should do the same before it changes a list.
    FRelationIndex.clear();
    FHeaderFooterFiles->Clear();
    FDocumentHyperlinks->Clear();
    FDocumentImages->Clear();
    const S header = RelationshipsNS + u"header", footer = RelationshipsNS + u"footer",
            hyperlink = RelationshipsNS + u"hyperlink", image = RelationshipsNS + u"image";
    // A hyperlink target keeps a leading slash, because it may be an address outside the package;
    // for parts the slash is removed, as names in the archive have none.
    return forEachRelationship(Doc, true, [&](const S& Type, const S& Target, const S& Id) {
        if (Type == header || Type == footer)
            FHeaderFooterFiles->Add(Id + u"=" + RVRemoveLeadingSlash(Target));
        else if (Type == hyperlink)
            FDocumentHyperlinks->Add(Id + u"=" + Target);
        else if (Type == image)
            FDocumentImages->Add(Id + u"=" + RVRemoveLeadingSlash(Target));
        else
            FDocumentRelations->Add(Type + u"=" + RVRemoveLeadingSlash(Target));
    });
}

// Picture bullets have their own list, since the ids in the numbering part are independent of
// those in the main document: "rId1" may be a bullet image here and something else there.
bool TRVDocXReader::ReadNumberingRelations(const TRVXMLDocumentRef& Doc) {
    FRelationIndex.clear();
    FListImages->Clear();
    const S image = RelationshipsNS + u"image";
    return forEachRelationship(Doc, true, [&](const S& Type, const S& Target, const S& Id) {
        if (Type == image) FListImages->Add(Id + u"=" + RVRemoveLeadingSlash(Target));
    });
}

// Fills whichever lists are current, so the caller chooses the target beforehand: ReadNotesPart
// switches to the note lists, while ReadHeadersFooters lets the document's lists be replaced once
// the body is done. The old entries are removed first, so ids of one header cannot be found while
// reading the next.
bool TRVDocXReader::ReadPartRelations(const TRVXMLDocumentRef& Doc) {
    FRelationIndex.clear();
    FCurrentHyperlinks->Clear();
    FCurrentImages->Clear();
    const S hyperlink = RelationshipsNS + u"hyperlink", image = RelationshipsNS + u"image";
    return forEachRelationship(Doc, true, [&](const S& Type, const S& Target, const S& Id) {
        if (Type == hyperlink)
            FCurrentHyperlinks->Add(Id + u"=" + Target);
        else if (Type == image)
            FCurrentImages->Add(Id + u"=" + RVRemoveLeadingSlash(Target));
    });
}

// ---------------------------------------------------------------- theme, settings, core

bool TRVDocXReader::ReadTheme(const TRVXMLDocumentRef& Doc) {
    // Cleared before the checks, so a theme that turns out unusable leaves empty font names.
    // GetThemeFontName then returns an empty string and the font readers fall back to the names
    // written in the document.
    FMajorFont->Clear();
    FMinorFont->Clear();
    TRVXMLNode root;
    if (!hasRoot(Doc, "a:theme", root)) return false;
    TRVXMLNode elements = child(root, "a:themeElements", DrawingNS);
    TRVXMLNode fonts = child(elements, "a:fontScheme", DrawingNS);
    if (!fonts) return false;
    ReadThemeFont(child(fonts, "a:majorFont", DrawingNS), FMajorFont.get());
    ReadThemeFont(child(fonts, "a:minorFont", DrawingNS), FMinorFont.get());
    ReadColorScheme(child(elements, "a:clrScheme", DrawingNS));
    return true;
}

void TRVDocXReader::ReadThemeFont(const TRVXMLNode& Node, TRVOOXMLThemeFont* Font) {
    if (!Node) return;
    Font->FLatin = attr(child(Node, "a:latin", DrawingNS), "typeface");
    Font->FEA = attr(child(Node, "a:ea", DrawingNS), "typeface");
    Font->FCS = attr(child(Node, "a:cs", DrawingNS), "typeface");
}

void TRVDocXReader::ReadColorScheme(const TRVXMLNode& Node) {
    // Stores the theme colours under long slot names, because the slots in MappingRows and in the
    // settings are written that way: an a:dk1 element is stored as dark1 and a:folHlink as
    // followedHyperlink, while accent1 to accent6 keep their names.
    FColorScheme->Clear();
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        std::string_view name = qname(c);
        if (name.substr(0, 2) != "a:") continue;
        TRVColor color = 0;
        if (TRVXMLNode sys = child(c, "a:sysClr", DrawingNS)) {
            // A system colour carries the value it last had on the writing computer; that value is
            // passed along as the fallback for names that are not recognised.
            color = RVParseDrawingSystemColor(attr(sys, "val"), RVParseOOXMLHexColor(attr(sys, "lastClr"), 0));
        } else if (TRVXMLNode rgb = child(c, "a:srgbClr", DrawingNS)) {
            color = RVParseOOXMLHexColor(attr(rgb, "val"), 0);
        } else {
            // A slot described in some other colour form is left out of the scheme altogether, so
            // that a lookup ends at the default colour of the mapping row instead of at black.
            continue;
        }
        std::string_view slot = name.substr(2);
        std::string_view longName = slot == "dk1"       ? "dark1"
                                    : slot == "lt1"     ? "light1"
                                    : slot == "dk2"     ? "dark2"
                                    : slot == "lt2"     ? "light2"
                                    : slot == "hlink"   ? "hyperlink"
                                    : slot == "folHlink" ? "followedHyperlink"
                                                        : slot;
        FColorScheme->AddUnicodeStringWithInt(S(longName.begin(), longName.end()), static_cast<Integer>(color));
    }
}

// Resolves the mapping down to plain colours, so later readers need one lookup by name and no
// longer consult the theme. For w:bg1="dark1" with a theme whose dark1 is black, both background1
// and bg1 become black. A missing mapping element is allowed: the rows then use their default
// slots.
void TRVDocXReader::ReadColorSchemeMapping(const TRVXMLNode& Node) {
    FColorSchemeMapping->Clear();
    for (const TMappingRow& row : MappingRows) {
        S slot;
        if (Node) slot = attr(Node, "w:" + RVUnicodeToUTF8(row.Name));
        if (slot.empty()) slot = row.Slot;
        const TRVColor color = RVGetThemeColor(slot, FColorScheme.get(), row.Color);
        FColorSchemeMapping->AddUnicodeStringWithInt(row.LongName, static_cast<Integer>(color));
        // Where both names are equal, as for accent1, a second entry would be a mere duplicate, so
        // the short name is added just for rows where it differs.
        if (S(row.LongName) != row.Name)
            FColorSchemeMapping->AddUnicodeStringWithInt(row.Name, static_cast<Integer>(color));
    }
}

// Apart from the zoom, a setting that the part lacks is written too, in its off state. The spacing
// flag is the reverse: the element turns the HTML rules off, so its absence leaves them on.
bool TRVDocXReader::ReadSettings(const TRVXMLDocumentRef& Doc) {
    TRVXMLNode root;
    if (!hasRoot(Doc, "w:settings", root)) return false;
    TRVRTFDocProperties* props = DocProps();
    if (TRVXMLNode zoom = child(root, "w:zoom")) {
        const S val = attr(zoom, "w:val");
        props->SetZoomKind(val == u"fullPage" ? rtf_zk_FullPage : val == u"bestFit" ? rtf_zk_BestFit : rtf_zk_None);
        props->SetViewScale(RVGetOOXMLIntAttr(zoom, "w:percent", 100));
    }
    props->SetMirrorMargins(RVIsOOXMLChildOn(root, "w:mirrorMargins"));
    props->SetFacingPages(RVIsOOXMLChildOn(root, "w:evenAndOddHeaders"));
    props->SetHTMLAutoSpacing(!RVIsOOXMLChildOn(child(root, "w:compat"), "w:doNotUseHTMLParagraphAutoSpacing"));
    ReadColorSchemeMapping(child(root, "w:clrSchemeMapping"));
    return true;
}

bool TRVDocXReader::ReadCoreProperties(const TRVXMLDocumentRef& Doc) {
    TRVXMLNode root;
    if (!hasRoot(Doc, "cp:coreProperties", root)) return false;
    (void)CoreNS;
    TRVRTFDocProperties* props = DocProps();
    props->SetTitle(RVGetXMLText(child(root, "dc:title", DublinCoreNS)));
    props->SetAuthor(RVGetXMLText(child(root, "dc:creator", DublinCoreNS)));
    props->SetComments(RVGetXMLText(child(root, "dc:description", DublinCoreNS)));
    return true;
}

// ---------------------------------------------------------------- styles

void TRVDocXReader::ReadDocDefaults(const TRVXMLNode& Styles) {
    // The defaults have to be complete before the styles are added, since each new style entry
    // starts as a copy of them.
    TRVXMLNode defaults = child(Styles, "w:docDefaults");
    if (!defaults) return;
    FDefCharPropSet = {};
    FDefParaPropSet = {};
    FDefBorderPropSet = {};
    ReadRunProperties(FDefCharProperties.get(), child(child(defaults, "w:rPrDefault"), "w:rPr"), FDefCharPropSet);
    const TRVXMLNode pPr = child(child(defaults, "w:pPrDefault"), "w:pPr");
    FDefRightToLeftParaProperties.reset();
    // Built before the normal reading below, because it must start from the paragraph defaults as
    // they were before this element changed them. With w:start="720" the normal record gets a left
    // indent of 720 and this one a right indent of 720.
    if (NamesSidesByDirection(pPr)) {
        auto rtl = std::make_unique<TRVRTFParaProperties>();
        rtl->Assign(FDefParaProperties.get());
        ReadParaPropertiesRightToLeft(rtl.get(), pPr);
        FDefRightToLeftParaProperties = std::move(rtl);
    }
    ReadParaProperties(FDefParaProperties.get(), pPr, FDefParaPropSet, FDefBorderPropSet);
    // If the defaults run right to left themselves, the normal reading has already placed the
    // sides for that direction, and a second record would say nothing new.
    if (FDefParaProperties->BiDiMode() == rtf_bidi_RTL) FDefRightToLeftParaProperties.reset();
}

// Reads the same properties again with the direction fixed to right to left, whatever w:bidi says.
// The sets of changed properties are thrown away because the normal reading of the same element
// reports them.
void TRVDocXReader::ReadParaPropertiesRightToLeft(TRVRTFParaProperties* Para, const TRVXMLNode& PPr) {
    TOOXMLParaProps props;
    TOOXMLBorderProps borders;
    FForceRightToLeft = true;
    try {
        ReadParaProperties(Para, PPr, props, borders);
    } catch (...) {
        // The flag is a member that ReadParaProperties consults, so it has to be turned off on
        // failure too; otherwise later paragraphs would take their sides in the wrong direction.
        FForceRightToLeft = false;
        throw;
    }
    FForceRightToLeft = false;
}

// First pass over the styles: it creates the entries with their ids and links but reads no
// formatting, because a style may be based on one that comes later in the part. Nodes gets an
// element for paragraph and character styles only, so Nodes[i] belongs to entry i of the style
// sheet; ReadStyles_ProcessStyle relies on that pairing.
void TRVDocXReader::ReadStyles_AddStyle(const TRVXMLNode& Style, std::vector<TRVXMLNode>& Nodes) {
    const S type = attr(Style, "w:type");
    if (type == u"paragraph" || type == u"character") {
        TRVOOXMLStyleSheetEntry* entry = OOXMLStyleSheet()->AddEntry();
        Nodes.push_back(Style);
        entry->FStyleId = attr(Style, "w:styleId");
        entry->SetName(RVGetOOXMLChildVal(Style, "w:name"));
        // Remembered because paragraphs that name no style, or an unknown one, are formatted with
        // this entry.
        if (entry->Name() == u"Normal") FNormalStyleSheetEntry = entry;
        entry->FBasedOnId = RVGetOOXMLChildVal(Style, "w:basedOn");
        entry->FNextId = RVGetOOXMLChildVal(Style, "w:next");
        entry->FLinkId = RVGetOOXMLChildVal(Style, "w:link");
        entry->SetQuickAccess(bool(child(Style, "w:qFormat")));
        // A style without a base keeps these copied defaults as its starting point. For a style
        // with a base they are replaced in ReadStyles_ProcessStyle by the base's resolved values.
        entry->CharProps()->Assign(FDefCharProperties.get());
        entry->ParaProps()->Assign(FDefParaProperties.get());
        entry->FValidCharProperties = {};
        entry->FValidParaProperties = {};
        entry->FValidParaBorderProperties = {};
    } else if (type == u"numbering") {
        TRVOOXMLListStyle* style = FListStyleSheet->AddStyle();
        style->FStyleId = attr(Style, "w:styleId");
        TRVXMLNode numId = child(child(child(Style, "w:pPr"), "w:numPr"), "w:numId");
        // A missing or negative number means no list and is kept as -1. Other numbers are ids and
        // are turned into a position in the override table, which is what the rest of the reader
        // works with.
        const Integer number = numId ? RVGetOOXMLValInt(numId, -1) : -1;
        style->FListOverrideIndex = number < 0 ? -1 : ListOverrideTable()->FindListOverride(number);
    } else if (type == u"table") {
        TRVOOXMLTableStyle* style = FTableStyleSheet->AddStyle();
        // Kept parallel to FTableStyleSheet, in the same way as Nodes to the paragraph and
        // character styles, and released at the end of ReadStyles.
        FTableStyleNodes.push_back(Style);
        style->FStyleId = attr(Style, "w:styleId");
        style->SetName(RVGetOOXMLChildVal(Style, "w:name"));
        style->FBasedOnId = RVGetOOXMLChildVal(Style, "w:basedOn");
    }
}

// Resolves one style together with the bases it needs. If style 5 is based on 2 and 2 on 0, the
// call for 5 works through 0, 2 and 5 in that order; the later calls for 0 and 2 return at once.
// The FProcessed mark also keeps a shared base from being read again for each style built on it.
void TRVDocXReader::ReadStyles_ProcessStyle(Integer Index, const std::vector<TRVXMLNode>& Nodes) {
    TRVOOXMLStyleSheet* sheet = OOXMLStyleSheet();
    if (sheet->Items(Index)->FProcessed) return;
    // The chain from this style to its farthest base, cut where it loops back: resolved from the
    // farthest base on, so each style takes over its resolved base (a loop is cut at the link
    // that closes it).
    const std::vector<Integer> chain = sheet->GetChain(Index);
    const TRVOOXMLStyleSheetEntry* base = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TRVOOXMLStyleSheetEntry* entry = sheet->Items(*it);
        if (!entry->FProcessed) {
            // The base is already resolved at this point, as the loop runs from the farthest one.
            // This has to come before the style's own properties are read, or the base would
            // overwrite them.
            if (base) entry->Assign(base);
            const TRVXMLNode& node = Nodes[size_t(*it)];
            if (attr(node, "w:type") == u"paragraph") {
                entry->SetStyleType(rtf_sst_Par);
                const TRVXMLNode pPr = child(node, "w:pPr");
                // The right-to-left reading starts from the base's (or the defaults') own one,
                // which differs from the left-to-right record only in the sides.
                const TRVRTFParaProperties* rtlStart =
                    base ? base->FRightToLeftParaProps.get() : FDefRightToLeftParaProperties.get();
                std::unique_ptr<TRVRTFParaProperties> rtl;
                if (rtlStart || NamesSidesByDirection(pPr)) {
                    // Made before the style's own properties are read into ParaProps, so both
                    // readings start from the same inherited values. It is also made when just the
                    // base has such a record, so a derived style that names no sides still passes
                    // the base's right-to-left sides on.
                    rtl = std::make_unique<TRVRTFParaProperties>();
                    rtl->Assign(entry->ParaProps());
                    if (rtlStart) CopySides(rtlStart, rtl.get());
                    ReadParaPropertiesRightToLeft(rtl.get(), pPr);
                }
                ReadParaProperties(entry->ParaProps(), pPr, entry->FValidParaProperties,
                                   entry->FValidParaBorderProperties);
                // A style that runs right to left itself takes those sides as its own (its base
                // and the defaults were read for the other direction).
                if (rtl && entry->ParaProps()->BiDiMode() == rtf_bidi_RTL) {
                    // The inherited sides in ParaProps were placed for left to right, so they are
                    // exchanged for the ones read for this direction. Without the second record
                    // afterwards, paragraphs simply take ParaProps, which is now right for them.
                    CopySides(rtl.get(), entry->ParaProps());
                    rtl.reset();
                }
                // A "heading N" style that gives no outline level of its own has level N,
                // whatever level its base has (a "heading 2" based on "heading 1" is no level-1
                // heading).
                if (const Integer level = DocxHeadingLevelOfStyleName(entry->Name()); level > 0 && !child(pPr, "w:outlineLvl")) {
                    entry->ParaProps()->SetOutlineLevel(level);
                    // Marked as set by the style itself, so code that asks which properties the
                    // style defines sees the level although no w:outlineLvl was written.
                    entry->FValidParaProperties.Include(rppOutlineLvl);
                    if (rtl) rtl->SetOutlineLevel(level);
                }
                entry->FRightToLeftParaProps = std::move(rtl);
                ReadRunProperties(entry->CharProps(), child(node, "w:rPr"), entry->FValidCharProperties);
            } else {
                // A character style has no paragraph part to read; its paragraph record stays as
                // inherited and is not marked as defined.
                entry->SetStyleType(rtf_sst_Char);
                ReadRunProperties(entry->CharProps(), child(node, "w:rPr"), entry->FValidCharProperties);
            }
            entry->FProcessed = true;
        }
        base = entry;
    }
}

// Works in passes: collect the entries, turn their id links into references, then resolve the
// formatting. The links must be ready before the chains of bases are followed, and entries must
// keep the order of the nodes collected with them.
bool TRVDocXReader::ReadStyles(const TRVXMLDocumentRef& Doc) {
    TRVOOXMLStyleSheet* sheet = OOXMLStyleSheet();
    sheet->Clear();
    // The sheet has just been emptied, so the old pointer no longer refers to an entry.
    FNormalStyleSheetEntry = nullptr;
    TRVXMLNode root;
    if (!hasRoot(Doc, "w:styles", root)) return false;
    ReadDocDefaults(root);
    std::vector<TRVXMLNode> nodes;
    FTableStyleNodes.clear();
    for (TRVXMLNode c = RVGetXMLFirstChild(root); c; c = c.NextSibling())
        if (isElement(c) && qname(c) == "w:style") ReadStyles_AddStyle(c, nodes);
    sheet->CalculateLinks();
    sheet->Adjust();
    FTableStyleSheet->CalculateLinks();
    for (Integer i = 0; i < sheet->Count(); ++i) ReadStyles_ProcessStyle(i, nodes);
    for (Integer i = 0; i < FTableStyleSheet->Count(); ++i) ReadStyles_ProcessTableStyle(i, FTableStyleNodes, 0);
    // The nodes belong to the styles document, which is released when ReadPart returns, so they
    // are dropped here. The event follows when the styles are fully resolved.
    FTableStyleNodes.clear();
    if (OnStyleSheet) OnStyleSheet(this);
    return true;
}

// ---------------------------------------------------------------- property readers

TRVUnicodeString TRVDocXReader::GetThemeFontName(const TRVUnicodeString& Ref) const {
    const TRVOOXMLThemeFont* font = nullptr;
    const S head = Ref.substr(0, 5);
    if (head == u"minor") font = FMinorFont.get();
    else if (head == u"major") font = FMajorFont.get();
    if (!font || Ref.size() < 5) return {};
    const S rest = Ref.substr(5);
    if (rest == u"HAnsi") return font->FLatin;
    if (rest == u"EastAsia") return font->FEA;
    if (rest == u"Bidi") return font->FCS;
    return {};
}

namespace {
// The order is shared with two other places: the switch in ReadRunFonts and the property numbers
// that follow rtpRFonts_ASCII. GetRunFontsName also takes it as its order of preference.
constexpr std::string_view FontAttrs[4] = {"ascii", "hAnsi", "eastAsia", "cs"};
}

// For each script the theme reference goes before the plain name: with w:asciiTheme="minorHAnsi"
// and w:ascii="Calibri" the theme's minor Latin font is used, and the plain name serves when the
// theme gives nothing. A script named in neither way keeps the inherited font and is not marked as
// set.
void TRVDocXReader::ReadRunFonts(const TRVXMLNode& Node, TRVRTFCharProperties* Chars, TOOXMLTextProps& Props) {
    for (Integer k = 0; k < 4; ++k) {
        const std::string name = "w:" + std::string(FontAttrs[k]);
        S font;
        if (RVHasXMLAttr(Node, name + "Theme")) font = GetThemeFontName(attr(Node, name + "Theme"));
        if (font.empty()) font = attr(Node, name);
        if (font.empty()) continue;
        switch (k) {
            case 0: Chars->SetFontNameASCII(font); break;
            case 1: Chars->SetFontNameHANSI(font); break;
            case 2: Chars->SetFontNameEastAsia(font); break;
            default: Chars->SetFontNameCS(font); break;
        }
        Props.Include(static_cast<TOOXMLTextProp>(rtpRFonts_ASCII + k));
    }
}

// Reduces the fonts of a w:rFonts element to a single name, the first found in the order ascii,
// hAnsi, eastAsia, cs, with the same theme-first rule as ReadRunFonts.
TRVUnicodeString TRVDocXReader::GetRunFontsName(const TRVXMLNode& Node, const TRVUnicodeString& Default) const {
    for (std::string_view a : FontAttrs) {
        const std::string name = "w:" + std::string(a);
        S font;
        if (RVHasXMLAttr(Node, name + "Theme")) font = GetThemeFontName(attr(Node, name + "Theme"));
        if (font.empty()) font = attr(Node, name);
        if (!font.empty()) return font;
    }
    return Default;
}

// Lays the properties of one w:pPr over whatever Para already holds, so the same method serves
// defaults, styles and paragraphs, and the order of the calls makes the inheritance. Elements that
// are absent change nothing. Props and BorderProps are added to and not cleared here, and tell the
// caller what was set explicitly. A null node leaves everything as it is.
void TRVDocXReader::ReadParaProperties(TRVRTFParaProperties* Para, const TRVXMLNode& PPr, TOOXMLParaProps& Props,
                                       TOOXMLBorderProps& BorderProps) {
    if (!PPr) return;
    const TRVStringList* colors = FColorSchemeMapping.get();
    // The direction the paragraph ends up with, for the sides "w:start" and "w:end" name: the
    // one this element's w:bidi sets, else the inherited one.
    auto rightToLeft = [&] {
        if (FForceRightToLeft) return true;
        // Looks for w:bidi directly instead of waiting for the loop to meet it: w:pBdr stands
        // before w:bidi in the format's element order, and its sides would otherwise be placed
        // before the direction is known.
        if (TRVXMLNode bidi = child(PPr, "w:bidi")) return isOn(bidi);
        return Para->BiDiMode() == rtf_bidi_RTL;
    };
    for (TRVXMLNode c = RVGetXMLFirstChild(PPr); c; c = c.NextSibling()) {
        const std::string_view name = elementName(c);
        if (name.empty()) continue;
        TOOXMLParaProp prop;
        // This element is handled apart from the table of names used just below, so it needs its
        // own entry in Props and its own continue.
        if (name == "w:contextualSpacing") {
            Para->SetContextualSpacing(isOn(c));
            Props.Include(rppContextualSpacing);
            continue;
        }
        if (!RVGetOOXMLParaProp(name, prop)) continue;
        switch (prop) {
            case rppBidi:
                // Switched off, it turns an inherited right-to-left direction back to left to
                // right; a paragraph without an inherited direction keeps none.
                if (isOn(c)) Para->SetBiDiMode(rtf_bidi_RTL);
                else if (Para->BiDiMode() == rtf_bidi_RTL) Para->SetBiDiMode(rtf_bidi_LTR);
                Props.Include(rppBidi);
                break;
            case rppInd: {
                // Current values go in and come back changed, so an attribute the element lacks
                // keeps the inherited indent instead of becoming zero.
                Integer l = Para->LeftIndentTw(), r = Para->RightIndentTw(), f = Para->FirstIndentTw();
                RVReadOOXMLIndents(c, l, r, f, Props, rightToLeft());
                Para->SetLeftIndentTw(l);
                Para->SetRightIndentTw(r);
                Para->SetFirstIndentTw(f);
                break;
            }
            case rppJc:
                Para->SetAlignment(RVParseOOXMLAlignment(RVGetOOXMLVal(c)));
                Props.Include(rppJc);
                break;
            case rppKeepLines:
                Para->SetKeepLinesTogether(isOn(c));
                Props.Include(rppKeepLines);
                break;
            case rppKeepNext:
                Para->SetKeepWithNext(isOn(c));
                Props.Include(rppKeepNext);
                break;
            case rppNumPr: {
                TRVXMLNode ilvl = child(c, "w:ilvl"), numId = child(c, "w:numId");
                // Level and list are set independently: a paragraph may give just w:ilvl and take
                // the list from its style, or the other way round. An element without a value
                // counts as not given.
                if (ilvl && !RVGetOOXMLVal(ilvl).empty()) {
                    Para->SetListLevel(RVGetOOXMLValInt(ilvl, 0));
                    Props.Include(rppListLevel);
                }
                if (numId && !RVGetOOXMLVal(numId).empty()) {
                    // The document names a list by id, but the record keeps its position in the
                    // override table. ReadParagraph_ResolveProperties checks that position before
                    // it is used.
                    Para->SetListOverrideIndex(ListOverrideTable()->FindListOverride(RVGetOOXMLValInt(numId, 1)));
                    Props.Include(rppListOverrideIndex);
                }
                Props.Include(rppNumPr);
                break;
            }
            case rppOutlineLvl:
                // The file counts outline levels from 0 and the record from 1, with 0 for ordinary
                // text. So w:val="0" gives 1, the same level that a style named "heading 1" gets,
                // and a missing value gives -1 + 1 = 0.
                Para->SetOutlineLevel(RVGetOOXMLValInt(c, -1) + 1);
                Props.Include(rppOutlineLvl);
                break;
            case rppPageBreakBefore:
                Para->SetPageBreakBefore(isOn(c));
                Props.Include(rppPageBreakBefore);
                break;
            case rppPBdr:
                RVReadOOXMLBorders(c, Para->Border(), BorderProps, colors, nullptr, nullptr, rightToLeft());
                Props.Include(rppPBdr);
                break;
            case rppShd:
                Para->SetColor(RVReadOOXMLShading(c, colors));
                Props.Include(rppShd);
                break;
            case rppSpacing: {
                // As with the indents, the values already in force are passed in, so a w:spacing
                // that sets one distance leaves the other ones and the line spacing as inherited.
                Integer before = Para->SpaceBeforeTw(), after = Para->SpaceAfterTw(), line = Para->LineSpacing();
                bool multi = Para->LineSpacingMulti();
                RVReadOOXMLSpacing(c, before, after, line, multi, Props);
                bool beforeAuto = Para->SpaceBeforeAuto(), afterAuto = Para->SpaceAfterAuto();
                RVReadOOXMLAutoSpacing(c, beforeAuto, afterAuto, Props);
                Para->SetSpaceBeforeTw(before);
                Para->SetSpaceAfterTw(after);
                Para->SetSpaceBeforeAuto(beforeAuto);
                Para->SetSpaceAfterAuto(afterAuto);
                Para->SetLineSpacing(line);
                Para->SetLineSpacingMulti(multi);
                Props.Include(rppSpacing);
                break;
            }
            case rppTabs:
                RVReadOOXMLTabs(c, Para->Tabs());
                Props.Include(rppTabs);
                break;
            case rppWidowControl:
                Para->SetWidowOrphanControl(RVReadOOXMLWidowControl(c));
                Props.Include(rppWidowControl);
                break;
            case rppWordWrap:
                // Compared with "off" alone, unlike the on/off values of the other elements.
                Para->SetWordWrap(RVGetOOXMLVal(c) != u"off");
                Props.Include(rppWordWrap);
                break;
            default: break;
        }
    }
}

// Counterpart of ReadParaProperties for characters: what the w:rPr names replaces the value in
// Chars and is marked in Props, and the rest stays as inherited. Where a number is missing, most
// of the cases pass the present value as the default, so a malformed element does not reset the
// size or spacing.
void TRVDocXReader::ReadRunProperties(TRVRTFCharProperties* Chars, const TRVXMLNode& RPr, TOOXMLTextProps& Props) {
    if (!RPr) return;
    const TRVStringList* colors = FColorSchemeMapping.get();
    for (TRVXMLNode c = RVGetXMLFirstChild(RPr); c; c = c.NextSibling()) {
        const std::string_view name = elementName(c);
        if (name.empty()) continue;
        TOOXMLTextProp prop;
        if (!RVGetOOXMLTextProp(name, prop)) {
            // Small capitals are not among the names the lookup knows, so they are recognised
            // here, before other unknown elements are passed over.
            if (name == "w:smallCaps") {
                Chars->ChangeFontStyleEx(rtf_fs_SmallCaps, isOn(c));
                Props.Include(rtpSmallCaps);
            }
            continue;
        }
        switch (prop) {
            case rtpB: Chars->ChangeFontStyleNormal(fmx::fsBold, isOn(c)); break;
            case rtpBCs: Chars->ChangeFontStyleCS(fmx::fsBold, isOn(c)); break;
            case rtpBdr: RVReadOOXMLRunBorder(c, Chars, Props, colors); break;
            case rtpCaps: Chars->ChangeFontStyleEx(rtf_fs_AllCaps, isOn(c)); break;
            case rtpColor:
                Chars->SetColor(RVReadOOXMLColor(c, 0xFF000000, colors, "w:themeTint", "w:themeShade",
                                                 "w:themeColor", "w:val"));
                break;
            case rtpCs: Chars->SetIsCS(isOn(c)); break;
            case rtpHighlight: {
                const TRVColor color = RVParseOOXMLHighlight(RVGetOOXMLVal(c));
                Chars->SetBackColor(color);
                // Highlight and shading share one background colour, and this flag gives the
                // highlight precedence in either order: a highlight after w:shd overwrites the
                // colour, and a w:shd after a highlight is ignored below. A colour of 0 counts as
                // no highlight, so shading may apply again.
                Chars->SetHasHighlight(color != 0);
                Props.Include(rtpShd);
                break;
            }
            case rtpI: Chars->ChangeFontStyleNormal(fmx::fsItalic, isOn(c)); break;
            case rtpICs: Chars->ChangeFontStyleCS(fmx::fsItalic, isOn(c)); break;
            case rtpLang: break;
            // The file gives half-points and the record holds whole points, with integer division
            // cutting toward zero: 6 becomes 3, and -5 becomes -2.
            case rtpPosition: Chars->SetVShiftPt(RVGetOOXMLValInt(c, 0) / 2); break;
            case rtpRFonts: ReadRunFonts(c, Chars, Props); break;
            case rtpRtl:
                // A right-to-left run takes the complex-script properties (w:szCs, w:bCs,
                // w:iCs, the w:cs font) throughout, as a w:cs run does; a w:cs after it in the
                // same properties decides on its own.
                Chars->SetBiDiMode(isOn(c) ? rtf_bidi_RTL : rtf_bidi_LTR);
                Chars->SetIsCS(isOn(c));
                Props.Include(rtpCs);
                break;
            case rtpShd:
                // The highlight may be inherited as well as set in the same element; in both cases
                // the shading leaves the colour alone.
                if (!Chars->HasHighlight()) Chars->SetBackColor(RVReadOOXMLShading(c, colors));
                break;
            case rtpSpacing: Chars->SetCharSpacingTw(RVGetOOXMLValInt(c, Chars->CharSpacingTw())); break;
            case rtpStrike: Chars->ChangeFontStyleNormal(fmx::fsStrikeOut, isOn(c)); break;
            // Sizes stay in half-points here, so w:val="24" is 12 points. The complex-script size
            // below is a separate value and does not follow this one.
            case rtpSz: Chars->SetSizeDoubleNormal(RVGetOOXMLValInt(c, Chars->SizeDoubleNormal())); break;
            case rtpSzCs: Chars->SetSizeDoubleCS(RVGetOOXMLValInt(c, Chars->SizeDoubleCS())); break;
            case rtpU: RVReadOOXMLUnderline(c, Chars, Props, colors); break;
            case rtpVanish: Chars->SetHidden(isOn(c)); break;
            case rtpVertAlign: Chars->SetSScriptType(RVReadOOXMLVertAlign(c)); break;
            case rtpW: Chars->SetCharScaleX(RVGetOOXMLValInt(c, Chars->CharScaleX())); break;
            default: break;
        }
        Props.Include(prop);
    }
}

// ---------------------------------------------------------------- resolution

void TRVDocXReader::ReadParagraph_ResolveProperties(const TRVXMLNode& P, TRVXMLNode& PPr) {
    FCurParaCharPropSet = {};
    FCurParaPropSet = {};
    TRVOOXMLStyleSheet* sheet = OOXMLStyleSheet();
    PPr = child(P, "w:pPr");
    Integer index = -1;
    if (PPr) {
        TRVXMLNode pStyle = child(PPr, "w:pStyle");
        if (pStyle) index = sheet->GetParaEntry(RVGetOOXMLVal(pStyle));
        // Begins with what the paragraph's style defines for characters. The properties of the
        // paragraph mark are added later, and the sum decides which parts of a list marker are
        // refreshed.
        if (index >= 0) FCurParaCharPropSet += sheet->GetValidCharProperties(index);
    }
    // Without a known style the Normal entry supplies the formatting, but the index stays -1, so
    // the paragraph is still recorded as naming no style.
    const TRVOOXMLStyleSheetEntry* style = index >= 0 ? sheet->Items(index) : FNormalStyleSheetEntry;
    if (FCurTableStyle) {
        // In a styled table: document defaults, the table style's parts for the cell's (and the
        // paragraph's) conditional flags, then the paragraph style's own definitions.
        TRVOOXMLCnfStyle flags = FCurCnfStyle;
        if (PPr) flags += RVReadOOXMLCnfStyle(child(PPr, "w:cnfStyle"));
        // Inside a styled table the paragraph style cannot simply be copied, since its record
        // already contains the document defaults and would cover what the table style sets. The
        // layers are therefore rebuilt from the defaults up.
        FCurParaProperties->Assign(FDefParaProperties.get());
        FParaCharProperties->Assign(FDefCharProperties.get());
        ReadParagraph_ApplyTableStyle(FCurTableStyle, flags, style);
        FCurParaProperties->SetStyleSheetIndex(-1);
    } else if (style) {
        // A paragraph that turns right to left on itself takes its style's sides as named for
        // that direction.
        const TRVRTFParaProperties* rtl = style->FRightToLeftParaProps.get();
        // For a style that names a side by w:start, the record chosen here decides where the
        // indent lands: with w:start="720" a paragraph that turns right to left gets 720 on the
        // right, another one on the left.
        FCurParaProperties->Assign(rtl && TurnsRightToLeft(PPr) ? rtl : style->ParaProps());
        FCurParaProperties->SetStyleSheetIndex(index);
        FParaCharProperties->Assign(style->CharProps());
    } else {
        const TRVRTFParaProperties* rtl = FDefRightToLeftParaProperties.get();
        FCurParaProperties->Assign(rtl && TurnsRightToLeft(PPr) ? rtl : FDefParaProperties.get());
        FCurParaProperties->SetStyleSheetIndex(-1);
        FParaCharProperties->Assign(FDefCharProperties.get());
    }
    TOOXMLBorderProps borders;
    ReadParaProperties(FCurParaProperties.get(), PPr, FCurParaPropSet, borders);
    // A right-to-left paragraph's alignment names its leading and trailing edges: "left" and
    // "start" (and no alignment at all) align at the right, "right" and "end" at the left. The
    // document's alignments are the page's, so they are exchanged once the direction is known.
    if (FCurParaProperties->BiDiMode() == rtf_bidi_RTL) {
        if (FCurParaProperties->Alignment() == rtf_al_Left)
            FCurParaProperties->SetAlignment(rtf_al_Right);
        else if (FCurParaProperties->Alignment() == rtf_al_Right)
            FCurParaProperties->SetAlignment(rtf_al_Left);
    }
    // A list reference that leads to no list level (a numbering instance without its abstract
    // numbering, a level of 9 or more) leaves the paragraph without its list.
    const Integer overrideIndex = FCurParaProperties->ListOverrideIndex();
    if (overrideIndex >= 0) {
        const Integer level = FCurParaProperties->ListLevel();
        Integer listIndex = -1;
        // The index may come from a style as well as from the paragraph, so it is checked against
        // the table before use. A negative or too large list index is caught in the next test.
        if (overrideIndex < ListOverrideTable()->Count())
            listIndex = ListOverrideTable()->Items(overrideIndex)->ListIndex();
        if (listIndex < 0 || listIndex >= ListTable()->Count() || level >= 9 ||
            (level >= 0 && ListTable()->Items(listIndex)->Count() == 0))
            FCurParaProperties->SetListOverrideIndex(-1);
    }
    // Identifies FParaCharProperties for the run cache: paragraphs with the same style index start
    // their runs from the same record, and -1 stands for paragraphs that name no known style. In a
    // styled table the result also depends on the cell, so -2 turns the cache off.
    FParaCharsContext = FCurTableStyle ? -2 : index;
}

void TRVDocXReader::ReadRun_ResolveRunProperties(const TRVXMLNode& R) {
    ReadRun_ResolveRunPropertiesFrom(child(R, "w:rPr"));
}

// Leaves the run's complete formatting in FCurCharProperties: the paragraph's characters, then the
// character style, then the run's own properties. Runs without properties take the first of these
// alone, which is a plain copy and not worth caching.
void TRVDocXReader::ReadRun_ResolveRunPropertiesFrom(const TRVXMLNode& RPr) {
    if (!RPr) {
        FCurCharProperties->Assign(FParaCharProperties.get());
        FCurCharProperties->SetStyleSheetIndex(-1);
        return;
    }
    // Runs mostly repeat the formatting of runs before them: what a w:rPr gives in paragraphs
    // of one style is resolved once (the styles, the theme and the colour mapping do not change
    // while the parts with text are read).
    const bool cached = FParaCharsContext >= -1;
    if (cached) {
        RVGetXMLSubtreeKey(RPr, FRunKey);
        // The same w:rPr gives different results in paragraphs of different styles, so the style
        // context is part of the key. A bold run in style 3 and one in style 7 are two entries.
        FRunKey.append(reinterpret_cast<const char*>(&FParaCharsContext), sizeof FParaCharsContext);
        if (auto it = FRunCache.find(FRunKey); it != FRunCache.end()) {
            // The record is copied out of the cache, so later changes to FCurCharProperties, such
            // as the temporary font in ReadSymbol, do not reach the remembered one.
            FCurCharProperties->Assign(it->second.get());
            return;
        }
    }
    // Resolved from the paragraph's characters (a remembered resolution replaces them whole).
    FCurCharProperties->Assign(FParaCharProperties.get());
    Integer index = -1;
    if (TRVXMLNode rStyle = child(RPr, "w:rStyle")) {
        index = OOXMLStyleSheet()->GetCharEntry(RVGetOOXMLVal(rStyle));
        // The character style changes the record in place, on top of the paragraph's characters,
        // so what the style does not define still comes from the paragraph. The run's own
        // properties must follow it to have the last word.
        if (index >= 0) OOXMLStyleSheet()->ApplyToChars(index, FCurCharProperties.get());
    }
    FCurCharProperties->SetStyleSheetIndex(index);
    TOOXMLTextProps discarded;
    ReadRunProperties(FCurCharProperties.get(), RPr, discarded);
    if (!cached) return;
    // Bounded: a document of ever new formattings does not keep them all.
    if (FRunCache.size() >= 4096) FRunCache.clear();
    auto resolved = std::make_unique<TRVRTFCharProperties>();
    resolved->Assign(FCurCharProperties.get());
    FRunCache.emplace(FRunKey, std::move(resolved));
}

// Resolves the formatting of the paragraph mark in the same layers as a run, but without the
// cache, because here the caller also wants to know which properties were set. Props is added to,
// so what the caller put in it, such as the paragraph style's set, is kept.
void TRVDocXReader::ReadParaMarkRunProperties(const TRVXMLNode& PPr, TOOXMLTextProps& Props) {
    FCurCharProperties->Assign(FParaCharProperties.get());
    TRVXMLNode rPr = child(PPr, "w:rPr");
    if (!rPr) return;
    Integer index = -1;
    if (TRVXMLNode rStyle = child(rPr, "w:rStyle")) {
        index = OOXMLStyleSheet()->GetCharEntry(RVGetOOXMLVal(rStyle));
        if (index >= 0) {
            OOXMLStyleSheet()->ApplyToChars(index, FCurCharProperties.get());
            Props += OOXMLStyleSheet()->GetValidCharProperties(index);
        }
    }
    FCurCharProperties->SetStyleSheetIndex(index);
    ReadRunProperties(FCurCharProperties.get(), rPr, Props);
}

// ---------------------------------------------------------------- sections, headers, notes parts

void TRVDocXReader::ReadSectionProperties(const TRVXMLNode& SectPr) {
    TRVRTFDocProperties* props = DocProps();
    TRVOOXMLSectionProperties* sect = FCurSectProperties.get();
    TRVXMLNode footnotePr = child(SectPr, "w:footnotePr"), endnotePr = child(SectPr, "w:endnotePr");
    if (footnotePr) {
        if (TRVXMLNode fmt = child(footnotePr, "w:numFmt"))
            props->SetFootnoteNumbering(RVParseOOXMLNoteNumbering(RVGetOOXMLVal(fmt), rtf_seqDecimal));
        if (TRVXMLNode restart = child(footnotePr, "w:numRestart"))
            props->SetFootnotePageRestart(RVGetOOXMLVal(restart) == u"eachPage");
    }
    if (TRVXMLNode fmt = child(endnotePr, "w:numFmt"))
        props->SetEndnoteNumbering(RVParseOOXMLNoteNumbering(RVGetOOXMLVal(fmt), rtf_seqLowerRoman));
    if (TRVXMLNode pgSz = child(SectPr, "w:pgSz")) {
        props->SetPaperWidthTw(RVGetOOXMLIntAttr(pgSz, "w:w", 0));
        props->SetPaperHeightTw(RVGetOOXMLIntAttr(pgSz, "w:h", 0));
        props->SetLandscape(attr(pgSz, "w:orient") == u"landscape");
    }
    if (TRVXMLNode pgMar = child(SectPr, "w:pgMar")) {
        // A missing margin keeps the value in force: 1440 (one inch) for left and right, as set
        // before the reading of the settings.
        props->SetLeftMarginTw(RVGetOOXMLIntAttr(pgMar, "w:left", props->LeftMarginTw()));
        props->SetTopMarginTw(RVGetOOXMLIntAttr(pgMar, "w:top", props->TopMarginTw()));
        props->SetRightMarginTw(RVGetOOXMLIntAttr(pgMar, "w:right", props->RightMarginTw()));
        props->SetBottomMarginTw(RVGetOOXMLIntAttr(pgMar, "w:bottom", props->BottomMarginTw()));
        sect->SetHeaderYTw(RVGetOOXMLIntAttr(pgMar, "w:header", sect->HeaderYTw()));
        sect->SetFooterYTw(RVGetOOXMLIntAttr(pgMar, "w:footer", sect->FooterYTw()));
    }
    if (TRVXMLNode pgNum = child(SectPr, "w:pgNumType")) {
        props->SetPageNumberStart(RVGetOOXMLIntAttr(pgNum, "w:start", props->PageNumberStart()));
        TRVRTFPageNumberType type;
        // The format is set only when its name is recognised; otherwise the section keeps the page
        // number type it had.
        if (RVParseOOXMLPageNumberType(attr(pgNum, "w:fmt"), type)) sect->SetPageNumberType(type);
    }
    sect->SetHasTitlePage(RVIsOOXMLChildOn(SectPr, "w:titlePg"));
    if (OnNote)
        props->SetFootnotePageRestart(RVGetOOXMLVal(child(footnotePr, "w:numRestart")) == u"eachPage");
    if (OnHeaderFooter) {
        for (TRVXMLNode c = RVGetXMLFirstChild(SectPr); c; c = c.NextSibling()) {
            if (!isElement(c)) continue;
            const std::string_view name = qname(c);
            const bool header = name == "w:headerReference";
            if (!header && name != "w:footerReference") continue;
            const S target = LookupRelation(FHeaderFooterFiles.get(), attr(c, "r:id"));
            if (target.empty()) continue;
            // References with an unknown id are skipped above, so a slot is either empty or holds
            // a full path. One slot exists for each kind of header and footer, and a second
            // reference of the same kind replaces the first.
            sect->HeaderFooters[RVParseOOXMLHeaderFooterType(attr(c, "w:type"), header)] = u"word/" + target;
        }
    }
}

// Reports the headers and footers whose paths ReadSectionProperties collected, each between an
// opening and a closing OnHeaderFooter call.
void TRVDocXReader::ReadHeadersFooters() {
    if (!OnHeaderFooter) return;
    for (Integer k = rtf_hf_MainText; k <= rtf_hf_FooterF; ++k) {
        const auto kind = static_cast<TRVRTFHeaderFooterType>(k);
        const S& path = FCurSectProperties->HeaderFooters[size_t(k)];
        if (path.empty()) continue;
        const TRVAnsiString name = RVNormalizeOOXMLPartName(RVUnicodeToUTF8(path));
        // Checked before the event, so the receiver is not asked to open a header that has no part
        // behind it.
        if (!FZip->FileExists(name)) continue;
        bool supported = false;
        OnHeaderFooter(this, kind, true, supported);
        // The flag starts as false, so a receiver must set it to true to get the content. If it
        // does not, the part is not read and no closing call follows.
        if (!supported) continue;
        // Marks that the main story is left: while it is set, a page break before a paragraph is
        // not reported and a w:sectPr is not read.
        FCurHFType = kind;
        try {
            // The header's own relations have to be in place before its content, because its
            // images and links refer to them by id.
            ReadPart(RVGetPartRelationsPath(name), &TRVDocXReader::ReadPartRelations);
            ReadPart(name, &TRVDocXReader::ReadHeaderFooter);
        } catch (...) {
            FCurHFType = rtf_hf_MainText;
            // The closing call is made on failure too, so the receiver can leave the header before
            // the exception goes on.
            OnHeaderFooter(this, kind, false, supported);
            throw;
        }
        FCurHFType = rtf_hf_MainText;
        OnHeaderFooter(this, kind, false, supported);
    }
}

// Loads a note part and keeps its document for FindNote, without reporting anything yet. The
// relations go into the list pair of that kind, apart from the document's own, because notes are
// read in the middle of the main text while the document's relations are still needed.
void TRVDocXReader::ReadNotesPart(Integer Kind, bool Endnotes) {
    const TRVAnsiString path = GetPartPath(Kind);
    TRVXMLDocumentRef doc;
    if (!LoadPart(path, doc)) return;
    TRVXMLNode root;
    if (!hasRoot(doc, Endnotes ? "w:endnotes" : "w:footnotes", root)) return;
    (Endnotes ? FEndnotesXMLDoc : FFootnotesXMLDoc) = doc;
    if (Endnotes) UseEndnoteRelations();
    else UseFootnoteRelations();
    ReadPart(RVGetPartRelationsPath(path), &TRVDocXReader::ReadPartRelations);
    UseDocumentRelations();
}

bool TRVDocXReader::ReadDocument(const TRVXMLDocumentRef& Doc) {
    TRVXMLNode root;
    if (!hasRoot(Doc, "w:document", root)) return false;
    FCurHFType = rtf_hf_MainText;
    TRVXMLNode body = child(root, "w:body");
    // Without a body the result is false and the whole reading fails, unlike a body that is there
    // but empty, which is read as a document without content.
    if (!body) return false;
    // A column break of a section with one column starts a new page (as the file's programs
    // show it); the body's own w:sectPr (its last section) tells how many columns there are.
    FColumnBreakIsPageBreak = true;
    if (TRVXMLNode sectPr = child(body, "w:sectPr"))
        if (TRVXMLNode cols = child(sectPr, "w:cols")) FColumnBreakIsPageBreak = RVGetOOXMLIntAttr(cols, "w:num", 1) <= 1;
    ReadBlockContent(body, true);
    return true;
}

bool TRVDocXReader::ReadHeaderFooter(const TRVXMLDocumentRef& Doc) {
    TRVXMLNode root = Doc ? Doc->DocumentElement() : TRVXMLNode();
    if (!root || (qname(root) != "w:hdr" && qname(root) != "w:ftr")) return false;
    ReadBlockContent(root, true);
    return true;
}

// ---------------------------------------------------------------- content

void TRVDocXReader::NewText(const TRVUnicodeString& Text, TRVRTFPosition& Position) {
    if (!OnNewUnicodeText) {
        // Without a receiver the position still moves on, so ReadParagraph does not take a
        // paragraph that has text for an empty one.
        Position = rtf_ts_ContinuePara;
        return;
    }
    // A run marked complex-script (w:cs) or right to left (w:rtl, ReadRunProperties) is
    // complex-script throughout; in any other run the letters of complex scripts (Hebrew,
    // Arabic, ...) are reported apart with the complex-script properties, as the programs that
    // write these files show them. (A direction alone, as w:bdo gives it, changes no formatting.)
    // Complex-script text is 10 points where no w:szCs gives its size (w:sz is not its size).
    ReportTextByScript(Text, Position, FCurCharProperties->IsCS(), true, 20);
}

// Walks paragraphs and tables in document order and goes into content controls and transparent
// wrappers as if their children stood here. TopLevel is handed down through those wrappers; notes
// pass false, which keeps a w:sectPr inside them from changing the page layout. Unknown elements
// are skipped with their content.
void TRVDocXReader::ReadBlockContent(const TRVXMLNode& Container, bool TopLevel) {
    for (TRVXMLNode c = RVGetXMLFirstChild(Container); c; c = c.NextSibling()) {
        const std::string_view name = elementName(c);
        if (name.empty()) continue;
        if (name == "w:p") {
            ReadParagraph(c);
        } else if (name == "w:tbl") {
            ReadTable(c);
        } else if (name == "w:sectPr") {
            if (TopLevel && FCurHFType == rtf_hf_MainText) ReadSectionProperties(c);
        } else if (name == "w:sdt") {
            ReadBlockContent(child(c, "w:sdtContent"), TopLevel);
        } else if (isTransparentWrapper(name)) {
            ReadBlockContent(c, TopLevel);
        }
    }
}

// Resolves the formatting first, then reads the content, then deals with the list marker. Position
// starts as a new paragraph and changes as soon as something is reported, which is how the method
// learns below whether the paragraph was empty.
void TRVDocXReader::ReadParagraph(const TRVXMLNode& P) {
    TRVXMLNode pPr;
    ReadParagraph_ResolveProperties(P, pPr);
    // A page break before the paragraph, where pages break: in the main story outside tables.
    if (FCurParaProperties->PageBreakBefore() && OnRequiredPageBreak && !FCollectingText && FNoteDepth == 0 &&
        FTextBoxDepth == 0 && FTableNesting == 0 && FCurHFType == rtf_hf_MainText)
        OnRequiredPageBreak(this);
    TRVRTFPosition position = rtf_ts_NewPara;
    ReadParagraphContent(P, position);
    // A paragraph from which nothing was reported still exists: its empty text is reported with
    // the paragraph mark's formatting.
    if (position == rtf_ts_NewPara && !FCollectingText) {
        // A copy, so that the properties of the mark do not enter FCurParaCharPropSet here;
        // ReadParagraph_UpdateMarker adds them itself when it needs them.
        TOOXMLTextProps props = FCurParaCharPropSet;
        ReadParaMarkRunProperties(pPr, props);
        NewText({}, position);
        position = rtf_ts_NewPara;
    }
    ReadParagraph_UpdateMarker(pPr);
}

// Passes the formatting of the paragraph mark on to the marker of its list level. The checks
// repeat those for a valid list reference because this method indexes the tables itself; a
// negative level or a missing receiver ends it early.
void TRVDocXReader::ReadParagraph_UpdateMarker(const TRVXMLNode& PPr) {
    const Integer overrideIndex = FCurParaProperties->ListOverrideIndex();
    const Integer level = FCurParaProperties->ListLevel();
    if (overrideIndex < 0 || level < 0 || !OnUpdateMarker) return;
    if (overrideIndex >= ListOverrideTable()->Count()) return;
    const Integer listIndex = ListOverrideTable()->Items(overrideIndex)->ListIndex();
    if (listIndex < 0 || listIndex >= ListTable()->Count() || level >= 9) return;
    TRVRTFListLevel97* lvl = ListTable()->Items(listIndex)->Get(level);
    if (!lvl) return;
    if (lvl->FIndentsUpdated) {
        // An earlier paragraph refreshed the level's marker and had its paragraph style
        // re-applied with the level's indents then; this one gets the same treatment (with
        // nothing to refresh), so that equal list paragraphs end up with equal styles.
        OnUpdateMarker(this, TRVUpdateMarkerParts{});
        return;
    }
    // Without properties on the mark there is nothing to carry over to the marker. The test comes
    // after the one for an already refreshed level, which is reported in either case.
    if (!child(PPr, "w:rPr")) return;
    ReadParaMarkRunProperties(PPr, FCurParaCharPropSet);
    TRVUpdateMarkerParts parts;
    // A part is named only when the paragraph's style or its mark set the property explicitly: a
    // mark with just w:b and w:sz gives bold and font size, and the marker keeps its other
    // attributes.
    if (FCurParaCharPropSet.Contains(rtpRFonts)) parts.Include(rtf_ump_FontName);
    if (FCurParaCharPropSet.Contains(rtpSz)) parts.Include(rtf_ump_FontSize);
    if (FCurParaCharPropSet.Contains(rtpColor)) parts.Include(rtf_ump_Color);
    if (FCurParaCharPropSet.Contains(rtpB)) parts.Include(rtf_ump_Bold);
    if (FCurParaCharPropSet.Contains(rtpI)) parts.Include(rtf_ump_Italic);
    if (FCurParaCharPropSet.Contains(rtpU)) parts.Include(rtf_ump_Underline);
    if (FCurParaCharPropSet.Contains(rtpStrike)) parts.Include(rtf_ump_StrikeOut);
    OnUpdateMarker(this, parts);
}

// Goes through the inline children in order, passing the same Position on, so wrappers and content
// controls do not start a new paragraph. While text is being collected, only runs and the elements
// that may contain them are followed; links, fields, formulas and bookmarks are left out because
// they would raise events.
void TRVDocXReader::ReadParagraphContent(const TRVXMLNode& Container, TRVRTFPosition& Position) {
    for (TRVXMLNode c = RVGetXMLFirstChild(Container); c; c = c.NextSibling()) {
        const std::string_view name = elementName(c);
        if (name.empty()) continue;
        if (name == "w:r") {
            ReadRun(c, Position);
        } else if (name == "w:bdo") {
            ReadBidiOverride(c, Position);
        } else if (name == "w:bookmarkStart") {
            if (!FCollectingText && OnBookmarkStart) OnBookmarkStart(this, attr(c, "w:name"));
        } else if (name == "w:hyperlink") {
            if (!FCollectingText) ReadHyperlink(c, Position);
        } else if (name == "w:fldSimple") {
            if (!FCollectingText) ReadSimpleField(c, Position);
        } else if (name == "m:oMath" || name == "m:oMathPara") {
            if (!FCollectingText) ReadMath(c, Position);
        } else if (name == "w:sdt") {
            ReadParagraphContent(child(c, "w:sdtContent"), Position);
        } else if (isTransparentWrapper(name)) {
            ReadParagraphContent(c, Position);
        }
    }
}

// Decides what a run means before its content is looked at. Text collecting comes first, then a
// field character, then the state of the surrounding field; a run reaches ReadRunContent only when
// none of these takes it. With Resolve false the formatting already in FCurCharProperties is used
// as it is.
void TRVDocXReader::ReadRun(const TRVXMLNode& R, TRVRTFPosition& Position, bool Resolve) {
    if (FCollectingText) {
        ReadCollectedRun(R, Position);
        return;
    }
    // The field character and the run's properties, found in one pass over the run.
    static constexpr std::string_view names[] = {"w:fldChar", "w:rPr"};
    TRVXMLNode found[2];
    RVFindXMLChildrenA(R, names, RVOOXMLMainNS, found);
    if (const TRVXMLNode& fldChar = found[0]) {
        ReadFieldChar(fldChar, R, Position);
        return;
    }
    const TRVXMLNode& rPr = found[1];
    switch (GetCurFieldState()) {
        case fsInstruction:
            // The instruction's formatting is the field's: a field handled at its separator or
            // end reports its result with it.
            ReadRun_ResolveRunPropertiesFrom(rPr);
            // The field code may be spread over several runs and several w:instrText elements, so
            // the pieces are appended as they come. Other content of such a run is not reported.
            for (TRVXMLNode c = RVGetXMLFirstChild(R); c; c = c.NextSibling())
                if (isElement(c) && qname(c) == "w:instrText") AppendToFieldCode(RVGetXMLText(c));
            return;
        case fsHandled:
        // The field has already been reported, or is left out, so its stored result must not
        // appear as text as well.
        case fsSkipped: return;
        default: break;
    }
    if (Resolve) ReadRun_ResolveRunPropertiesFrom(rPr);
    ReadRunContent(R, Position);
}

// Reports the children of a run in order, with the formatting that has been resolved beforehand.
// Elements it does not know are passed over, so a run with nothing known in it leaves Position
// unchanged.
void TRVDocXReader::ReadRunContent(const TRVXMLNode& R, TRVRTFPosition& Position) {
    for (TRVXMLNode c = RVGetXMLFirstChild(R); c; c = c.NextSibling()) {
        const std::string_view name = elementName(c);
        if (name.empty()) continue;
        if (name == "w:t") {
            const S text = RVGetXMLText(c);
            if (rtl::FindChar16(text, u'\t') == S::npos) {
                // Empty text is worth reporting only when it opens a paragraph or a line; in the
                // middle of a line it would add nothing.
                if (!text.empty() || Position != rtf_ts_ContinuePara) NewText(text, Position);
                continue;
            }
            // A TAB written inside the text is a tab like w:tab: reported as a text of its own.
            size_t start = 0;
            // Runs one step past the end, so the piece after the last tab is reported too. For
            // "a", tab, "b" the reports are "a", the tab and "b"; empty pieces between two tabs
            // are left out.
            for (size_t i = 0; i <= text.size(); ++i) {
                if (i < text.size() && text[i] != u'\t') continue;
                if (i > start) NewText(text.substr(start, i - start), Position);
                if (i < text.size()) NewText(u"\t", Position);
                start = i + 1;
            }
        } else if (name == "w:tab" || name == "w:ptab") {
            // An absolute-position tab is read as a tab (the document's tabs are relative).
            NewText(u"\t", Position);
        } else if (name == "w:noBreakHyphen") {
            // Hyphens with a special meaning are elements in the file and become single
            // characters: U+2011 for the one that does not break, and U+00AD below for the
            // optional one.
            NewText(u"\u2011", Position);
        } else if (name == "w:softHyphen") {
            NewText(u"\u00AD", Position);
        } else if (name == "w:cr") {
            // A carriage return has no attributes of interest, so a null node is passed, which
            // ReadBreak treats as a break without a type, that is, a new line.
            ReadBreak(TRVXMLNode(), Position);
        } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
            if (ReadNoteReference(c, Position)) {
                // The custom mark's w:t was taken by the note: the run goes on after it.
                TRVXMLNode next = c.NextSibling();
                while (next && !isElement(next)) next = next.NextSibling();
                // Moves the loop variable onto the w:t that held the mark, so the loop's own step
                // goes beyond it. Otherwise the mark would be reported a second time as ordinary
                // text.
                if (next) c = next;
            }
        } else if (name == "w:footnoteRef" || name == "w:endnoteRef") {
            ReadNoteMark(Position);
        } else if (name == "w:br") {
            ReadBreak(c, Position);
        } else if (name == "w:sym") {
            ReadSymbol(c, Position);
        } else if (name == "mc:AlternateContent") {
            ReadAlternateContent(c, Position);
        } else if (name == "w:drawing") {
            ReadDrawing(c, Position);
        } else if (name == "w:pict") {
            ReadVMLPict(c, Position);
        }
    }
}

void TRVDocXReader::ReadBreak(const TRVXMLNode& Br, TRVRTFPosition& Position) {
    const S type = Br ? attr(Br, "w:type") : S();
    // A column break where the document has one column is a page break; in a document of
    // columns (which are not laid out) its text still starts a line of its own.
    const bool column = type == u"column";
    if (type.empty() || type == u"textWrapping" || (column && !FColumnBreakIsPageBreak)) {
        // A pending start of a paragraph or line must be reported before the new line replaces it.
        // With two breaks in a row, the second reports an empty text for the line between them;
        // without this the empty line would vanish.
        if (Position != rtf_ts_ContinuePara) NewText({}, Position);
        Position = rtf_ts_NewLine;
    } else if (type == u"page" || column) {
        // A page break is an event of its own and leaves Position alone, so the following text
        // continues in the state it had. Break types not named here do nothing.
        if (OnRequiredPageBreak) OnRequiredPageBreak(this);
    }
}

// A symbol character: w:char in hex (codes of symbol fonts are often written in the private use
// area F000..F0FF, which stands for the 8-bit code of the font), in the font w:font.
void TRVDocXReader::ReadSymbol(const TRVXMLNode& Sym, TRVRTFPosition& Position) {
    const S code = attr(Sym, "w:char");
    // Four hex digits are the most that fit a single char16_t, so longer codes are refused as a
    // whole, as are codes with a character that is not a hex digit.
    if (code.empty() || code.size() > 4) return;
    Integer value = 0;
    for (char16_t ch : code) {
        const Integer d = rtl::HexDigitValue(ch);
        if (d < 0) return;
        value = value * 16 + d;
    }
    const S font = attr(Sym, "w:font");
    // For example F0B7 in a symbol font becomes B7, the font's own code for the character. Without
    // a font the code is kept, since there is no symbol font to interpret it.
    if (!font.empty() && value >= 0xF000 && value <= 0xF0FF) value -= 0xF000;
    // Zero would be a null character in the text, and half of a surrogate pair is no character on
    // its own, so both are dropped. Zero can also result from the subtraction above, for F000.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return;
    const S savedDef = FCurCharProperties->FontNameDef();
    const S savedASCII = FCurCharProperties->FontNameASCII();
    if (!font.empty()) {
        // The font is changed in the run's shared record, because NewText takes its formatting
        // from there. Both names are saved and restored, on failure as well, so the rest of the
        // run keeps its own font.
        FCurCharProperties->SetFontNameDef(font);
        FCurCharProperties->SetFontNameASCII(font);
    }
    try {
        NewText(S(1, static_cast<char16_t>(value)), Position);
    } catch (...) {
        FCurCharProperties->SetFontNameDef(savedDef);
        FCurCharProperties->SetFontNameASCII(savedASCII);
        throw;
    }
    FCurCharProperties->SetFontNameDef(savedDef);
    FCurCharProperties->SetFontNameASCII(savedASCII);
}

// Chooses one of the alternative forms of the same content, so it is not reported twice. The
// choice is taken when it requires nothing or one of the two extensions listed here; one that
// requires something else, such as wpg, gives way to the fallback, and without a fallback nothing
// is read.
void TRVDocXReader::ReadAlternateContent(const TRVXMLNode& Node, TRVRTFPosition& Position) {
    constexpr std::string_view MC = RVMarkupCompatibilityNS;
    if (TRVXMLNode choice = child(Node, "mc:Choice", MC)) {
        const S req = attr(choice, "Requires");
        if (req.empty() || req == u"wps" || req == u"wp14") {
            ReadRun(choice, Position);
            return;
        }
    }
    if (TRVXMLNode fallback = child(Node, "mc:Fallback", MC)) ReadRun(fallback, Position);
}

void TRVDocXReader::ReadBidiOverride(const TRVXMLNode& Node, TRVRTFPosition& Position) {
    if (FCollectingText) {
        ReadParagraphContent(Node, Position);
        return;
    }
    const TRVRTFBiDiMode savedMode = FParaCharProperties->BiDiMode();
    const TOOXMLTextProps savedSet = FCurParaCharPropSet;
    const S val = attr(Node, "w:val");
    const Integer savedContext = FParaCharsContext;
    if (val == u"ltr" || val == u"rtl") {
        // The direction is put into the paragraph's characters, from which the runs inside start,
        // so it reaches them without being passed along. A run that sets w:rtl itself still
        // overrides it.
        FParaCharProperties->SetBiDiMode(val == u"ltr" ? rtf_bidi_LTR : rtf_bidi_RTL);
        FCurParaCharPropSet.Include(rtpRtl);
        // The paragraph's characters no longer match those of the style, so the run cache is
        // turned off for the content of this element. Otherwise runs could take a formatting
        // remembered without the override, or leave theirs behind for others.
        FParaCharsContext = -2;
    }
    try {
        ReadParagraphContent(Node, Position);
    } catch (...) {
        // Restored from local copies, so overrides inside one another each return to the state
        // they found, also when an exception passes.
        FParaCharProperties->SetBiDiMode(savedMode);
        FCurParaCharPropSet = savedSet;
        FParaCharsContext = savedContext;
        throw;
    }
    FParaCharProperties->SetBiDiMode(savedMode);
    FCurParaCharPropSet = savedSet;
    FParaCharsContext = savedContext;
}

// Formulas take size and colour from the paragraph's characters, as they stand beside the runs and
// not inside one. The converted object is not freed here, so the receiver of OnMathObject has to
// take it over; that is also why nothing is converted when there is no receiver.
void TRVDocXReader::ReadMath(const TRVXMLNode& Node, TRVRTFPosition& Position) {
    if (!RVDocXMathConverter || !OnMathObject) return;
    rtl::TObject* item = RVDocXMathConverter(Node, RVData, FParaCharProperties->SizeDoubleNormal(),
                                             FParaCharProperties->Color());
    if (!item) return;
    OnMathObject(this, item, Position);
    Position = rtf_ts_ContinuePara;
}

// ---------------------------------------------------------------- notes

TRVXMLNode TRVDocXReader::FindNote(bool Endnote, const TRVUnicodeString& Id) {
    const TRVXMLDocumentRef& doc = Endnote ? FEndnotesXMLDoc : FFootnotesXMLDoc;
    if (!doc) return {};
    auto& index = Endnote ? FEndnoteIndex : FFootnoteIndex;
    bool& ready = Endnote ? FEndnoteIndexReady : FFootnoteIndexReady;
    if (!ready) {
        // One pass over the part, so that looking notes up costs the same however many there are.
        const std::string_view noteName = Endnote ? "w:endnote" : "w:footnote";
        for (TRVXMLNode c = RVGetXMLFirstChild(doc->DocumentElement()); c; c = c.NextSibling())
            if (isElement(c) && qname(c) == noteName) index.emplace(attr(c, "w:id"), c);
        // Set even when the part had no notes, so an empty index is not built again at each
        // reference.
        ready = true;
    }
    auto it = index.find(Id);
    return it == index.end() ? TRVXMLNode() : it->second;
}

// Hands out pointers to the reader's own records instead of copies, so what the holder changes
// through them takes effect in the reader at once. They must not be kept beyond the reader's life.
TRVDocXFormattingRefs TRVDocXReader::FormattingRefs() {
    TRVDocXFormattingRefs refs;
    refs.CurParaCharPropSet = &FCurParaCharPropSet;
    refs.CurParaPropSet = &FCurParaPropSet;
    refs.CurCharProperties = FCurCharProperties.get();
    refs.ParaCharProperties = FParaCharProperties.get();
    refs.CurParaProperties = FCurParaProperties.get();
    refs.CurRowPropertiesList = FCurRowPropertiesList.get();
    refs.TablePropertiesList = FTablePropertiesList.get();
    return refs;
}

// Reports a note in a fixed order: a custom mark if there is one, the note character, the start,
// the endnote sign for endnotes, the content and the end. The result is true only when the
// following w:t was used as the custom mark, and tells ReadRunContent to skip it.
bool TRVDocXReader::ReadNoteReference(const TRVXMLNode& Ref, TRVRTFPosition& Position) {
    if (!OnNote) return false;
    const S id = attr(Ref, "w:id");
    if (id.empty()) return false;
    const bool endnote = qname(Ref) == "w:endnoteReference";
    bool consumed = false;
    if (attr(Ref, "w:customMarkFollows") == u"1") {
        TRVXMLNode next = Ref.NextSibling();
        while (next && !isElement(next)) next = next.NextSibling();
        if (next && qname(next) == "w:t") {
            consumed = true;
            if (OnNoteText) OnNoteText(this, RVGetXMLText(next));
        }
    }
    OnNote(this, rtf_ne_Character, Position);
    Position = rtf_ts_ContinuePara;
    // A reference whose note cannot be found still produces the start and the end, so the receiver
    // gets an empty note and its nesting stays balanced.
    TRVXMLNode note = FindNote(endnote, id);
    OnNote(this, rtf_ne_Start, Position);
    if (endnote) OnNote(this, rtf_ne_EndNote, Position);
    // Notes inside notes: read up to the nesting bound, and each note at most once inside the
    // outermost note, so notes that refer to each other end and cost no more than their parts.
    if (note && FNoteDepth > 0 && (FNoteDepth >= MaxNoteNesting || !FNotesRead.insert(note.Raw()).second))
        note = TRVXMLNode();
    if (note) {
        // The record of notes read starts anew at each reference in the main text, so a note
        // referred to twice there is read both times. Its own node goes in at once, which stops a
        // note that refers to itself.
        if (FNoteDepth == 0) {
            FNotesRead.clear();
            FNotesRead.insert(note.Raw());
        }
        try {
            ReadSubDocument(FNoteDepth, [&] {
                // The ids inside the note belong to the relations of the note part, so the lists
                // are switched for its content and then returned to the document's.
                if (endnote) UseEndnoteRelations();
                else UseFootnoteRelations();
                try {
                    ReadBlockContent(note, false);
                } catch (...) {
                    UseDocumentRelations();
                    throw;
                }
                UseDocumentRelations();
            });
        } catch (...) {
            // The note was opened above, so it is closed for the receiver before the exception
            // goes on.
            OnNote(this, rtf_ne_End, Position);
            throw;
        }
    }
    OnNote(this, rtf_ne_End, Position);
    return consumed;
}

// Stands for the note's own number inside its text. Position moves on even without a receiver, so
// what follows continues the paragraph.
void TRVDocXReader::ReadNoteMark(TRVRTFPosition& Position) {
    if (OnNote) OnNote(this, rtf_ne_Character, Position);
    Position = rtf_ts_ContinuePara;
}

// ---------------------------------------------------------------- font queries

void TRVDocXReader::GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName, Byte& Charset) {
    TCustomRVMSWordReader::GetFontFromCharProps(ACharProps, FontName, Charset);
    if (!FontName.empty() || !ACharProps) return;
    // Tries the names of the other scripts when the inherited lookup finds nothing, in the same
    // order of preference as GetRunFontsName. A null record is returned from above with whatever
    // the inherited method gave.
    for (const String* s : {&ACharProps->FontNameASCII(), &ACharProps->FontNameHANSI(),
                            &ACharProps->FontNameEastAsia(), &ACharProps->FontNameCS()})
        if (!s->empty()) {
            FontName = *s;
            return;
        }
    // A package that names no font anywhere (no document defaults, no theme): the font Word
    // documents fall back to.
    FontName = u"Times New Roman";
}

void TRVDocXReader::GetDefaultMarkerFont(String& FontName, Byte& Charset) {
    // Markers without a font of their own follow the Normal style, or the document defaults when
    // the package has no such style. Either way GetFontFromCharProps ends with a name, so FontName
    // is not left empty.
    GetFontFromCharProps(FNormalStyleSheetEntry ? FNormalStyleSheetEntry->CharProps() : FDefCharProperties.get(), FontName,
                         Charset);
    Charset = 0;
}

// Goes from the most specific source to the most general: the list level's own font, the theme's
// minor Latin font, then Arial. Markers that are not list levels start at the second step, because
// the cast gives null for them.
String TRVDocXReader::GetMarkerFontName(const TRVRTFMarkerProperties* Marker) {
    String name;
    if (auto* level = dynamic_cast<const TRVRTFListLevel97*>(Marker)) name = level->FontName();
    if (name.empty()) name = GetThemeFontName(u"minorHAnsi");
    if (name.empty()) name = u"Arial";
    return name;
}
