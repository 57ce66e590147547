// The state of one HTML, Markdown, DOCX or RTF save as items see it: the settings they read,
// the counters they advance and the places their pictures go. The document writers own these
// objects and fill them; items only read and advance them. Also the two picture writers that
// items hand their pictures to: the DOCX drawing element and the RTF picture group.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "export/fmxRVHtmlSaveProps.h"
#include "export/fmxRVRTFSave.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"
#include "fmx/Font.h"
#include "rtl/Classes.h"

class TRVStyle;
class TRVHTMLListCSSList;

// ---------------------------------------------------------------- HTML

enum TRVHTMLSaveImageOption : Byte {
    rvhtmlsioInlineImages, rvhtmlsioUseItemImageFileNames, rvhtmlsioImageSizes, rvhtmlsioImageSizeAttributes,
    rvhtmlsioOverrideImages, rvhtmlsioSuppressLinkUnderline
};
using TRVHTMLSaveImageOptions = rtl::TSet<TRVHTMLSaveImageOption, 8>;


// How list markers go to HTML: carried by the list elements, or written as text (spans).
enum TRVHTMLListMarkerSavingType : Byte { rvhtmlmstNormal, rvhtmlmstAsText };

class TRVHTMLSavingData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVHTMLSavingData"; }
    String Path;
    String ImagesPrefix;
    TRVHTMLSaveImageOptions ImageOptions;
    Integer ImgSaveNo = 0;
    TRVColor CurrentFileColor = 0;
    TRVHTMLVersion HTMLVersion = rvhtmlvHTML;
    TRVHTMLSavingType HTMLSavingType = rvhtmlstNormal;
    TRVHTMLEncoding Encoding = rvhtmleUTF8;
    bool UseCSS = true;
    // The indentation written before block elements of the current level.
    TRVAnsiString Indent;
    // Images of image lists saved so far (list, index) and their locations: each is saved once.
    std::map<std::pair<const void*, Integer>, TRVUnicodeString> SharedImages;
    // ---- list markers
    TRVHTMLListMarkerSavingType ListMarkerSavingType = rvhtmlmstNormal;
    // The list CSS classes shared by the whole file (filled before the body; not owned).
    TRVHTMLListCSSList* ListBullets = nullptr;
    // One entry per open list element (pushed when opened, removed when closed).
    std::vector<Integer> ListIndexes;
    // Two blanks deeper or shallower.
    void IncIndent() { Indent += "  "; }
    void DecIndent() { Indent.resize(Indent.size() >= 2 ? Indent.size() - 2 : 0); }
    // ---- end of list markers
    // The integer as an attribute value: quoted in XHTML.
    TRVAnsiString GetIntAttrVal(Integer Value) const;
    // " /" in XHTML, else empty.
    TRVAnsiString GetEndingSlash() const { return HTMLVersion == rvhtmlvXHTML ? " /" : ""; }
};

// ---------------------------------------------------------------- notes

// The kinds of notes (the order is the one the note items answer by GetNoteType).
enum TRVNoteType : Byte { rvntFootnote, rvntEndnote, rvntSidenote, rvntTextBox };
using TRVNoteTypes = rtl::TSet<TRVNoteType, 8>;

// ---------------------------------------------------------------- Markdown

enum TRVMarkdownSaveOption : Byte {
    rvmdsoUseSetextHeadings, rvmdsoCompact, rvmdsoListInBlockQuote, rvmdsoUseBR, rvmdsoOverrideImages,
    rvmdsoUseItemImageFileNames, rvmdsoInlineImages
};
using TRVMarkdownSaveOptions = rtl::TSet<TRVMarkdownSaveOption, 8>;

// Markdown syntax beyond CommonMark that a save may use.
enum TRVMarkdownExtension : Byte { rvmdeTables, rvmdeFootnotes };
using TRVMarkdownExtensions = rtl::TSet<TRVMarkdownExtension, 8>;

// Pipe tables with a delimiter row, or the syntax with "||" header cells.
enum TRVMarkdownTableSyntax : Byte { rvmdtsStandard, rvmdtsAtlassian };

class TRVMarkdownProperties;

// The state of one Markdown save and the toolbox of everything that writes Markdown text: the
// document writer, the items' AsMarkdown and tables. Text is UTF-16; positions count from 1.
//
// U+0001 is a protected blank: a blank that must not become a line break when lines are
// wrapped; it is turned back into a blank when a line is written.
class TRVMarkdownSavingData : public rtl::TObject {
public:
    TRVMarkdownSavingData() = default;
    // The settings of a save: LineWidth, imgSavePrefix (ImagesPrefix), Options (SaveOptions),
    // Extensions, TableSyntax, NotesAsReferences (NotesSavedAsFootnotes) and SaveHiddenText.
    explicit TRVMarkdownSavingData(const TRVMarkdownProperties* Properties);
    String ClassName() const override { return u"TRVMarkdownSavingData"; }
    String Path;
    TRVMarkdownSaveOptions Options;
    String imgSavePrefix;
    Integer imgSaveNo = 0;
    // The width of the output's lines in characters (0 or less: no wrapping), and whether the
    // text goes on one line (a table cell): block marks such as rules are then left out.
    Integer LineWidth = 80;
    bool SingleLine = false;
    // Nesting depth of the document being written: 0 for the saved document, deeper for the
    // text of a note written in place of its mark.
    Integer Level = 0;
    // Hidden text and hidden items are written.
    bool SaveHiddenText = false;
    // Notes: the number of the next counted note (from 1), the reference text of the note being
    // written (note references inside its text show it), the syntax extensions in use, the kinds
    // of notes written as footnote references, and the footnote definitions collected so far
    // (written after the text of the saved document).
    Integer NoteIndex = 1;
    TRVUnicodeString CurNoteRefStr;
    TRVMarkdownExtensions Extensions{rvmdeTables, rvmdeFootnotes};
    TRVMarkdownTableSyntax TableSyntax = rvmdtsStandard;
    TRVNoteTypes NotesAsReferences{rvntFootnote, rvntEndnote, rvntSidenote};
    TRVStringList References;
    // Images of image lists saved so far (list, index) and their locations: each is saved once.
    std::map<std::pair<const void*, Integer>, TRVUnicodeString> SharedImages;

    // Every blank becomes U+0001, which the writer turns back into a blank after wrapping lines.
    static void ChangeSpaces(TRVUnicodeString& S);
    // Markdown escaping of text: a backslash before "!", "&", "*", "<", ">", "[", backslash,
    // "]", "^", "_", grave accent and "|", and before double quotes with EncodeDblQuotes.
    static TRVUnicodeString Encode(const TRVUnicodeString& S, bool EncodeDblQuotes);
    // Protects the first character of a line: a digit becomes its character reference (so "1."
    // starts no list), a blank (TAB, U+000B, FF, space) "&nbsp;", and "#", "+", "-", "=", "~"
    // get a backslash.
    static void EncodeLineStart(TRVUnicodeString& S);
    // Makes runs of blanks survive: walking from the end, blanks alternate between "&nbsp;" and
    // plain, the rightmost of a run being plain when text follows it (NonSpaceAfter) and
    // "&nbsp;" at the end of a text that nothing follows.
    static void EncodeLineBeforeSplitting(TRVUnicodeString& S, bool NonSpaceAfter);
    // Prepares one output line: the line start protected (AEncodeLineStart), protected blanks
    // made plain, the ATX heading marks added at a section's start and end.
    void EncodeLineBeforeSaving(TRVUnicodeString& S, Integer OutlineLevel, bool ParaHasMarker, bool AEncodeLineStart,
        bool IsParaSectionStart, bool IsParaSectionEnd) const;
    // Appends the run S, whose bold and italic are Style, to CurS, whose open emphasis is
    // CurStyle: closing and opening markers are placed so that a CommonMark reader takes them
    // as emphasis of exactly the marked text (a hair-space reference separates a marker from
    // punctuation where it would not be read). S is escaped when EncodeS, and its start
    // protected as a line start when IsParaSectionStart as well.
    void AppendString(TRVUnicodeString& CurS, const TRVUnicodeString& S, fmx::TFontStyles& CurStyle,
        fmx::TFontStyles Style, bool EncodeS, bool IsParaSectionStart) const;
    // Closes the emphasis open at the end of CurS.
    static void FinalizeFormatting(TRVUnicodeString& CurS, fmx::TFontStyles& CurStyle);
    // ATX ("#") headings: levels 1..6 outside single-line mode, except levels 1 and 2 of a
    // paragraph without list marker when Setext headings are asked for.
    bool UseATXHeadingFor(Integer OutlineLevel, bool ParaHasMarker) const;
    bool UseSetextHeadingFor(Integer OutlineLevel, bool ParaHasMarker) const;
    // The underline of a Setext heading: "=" (level 1) or "-" (level 2), once with
    // rvmdsoCompact, else TextLength times (at most LineWidth when it is positive); empty when
    // the paragraph is no Setext heading.
    TRVUnicodeString GetSetextHeadingString(Integer OutlineLevel, Integer TextLength, bool IsMarker) const;
    // Takes the next output line from CurS into S: all of it when it fits in LineWidth - Indent
    // (or when nothing wraps), else up to the last blank that fits (or the first one after, an
    // overlong word staying whole); the rest loses that blank and has its start protected.
    void ExtractFirstLine(TRVUnicodeString& CurS, TRVUnicodeString& S, Integer Indent, Integer OutlineLevel,
        bool ParaHasMarker, bool LineHasMarker, bool LineHasQuote) const;
    static bool IsStrongStyleTemplate(const TRVUnicodeString& Name) { return Name == u"Strong"; }
    static bool IsEmphasisStyleTemplate(const TRVUnicodeString& Name) {
        return Name == u"Emphasis" || Name == u"Subtle Emphasis" || Name == u"Intense Emphasis";
    }
    static bool IsStrongEmphasisStyleTemplate(const TRVUnicodeString& Name) { (void)Name; return false; }
    static bool IsBlockQuoteStyleTemplate(const TRVUnicodeString& Name) {
        return Name == u"Quote" || Name == u"Intense Quote";
    }
    // "![" alt "](<" location ">" [U+0001 "title"] ")"; an empty alternative text becomes "Image";
    // an empty location gives empty text.
    static TRVUnicodeString GetImageStr(const TRVUnicodeString& Location, const TRVUnicodeString& Alt,
        const TRVUnicodeString& Title);
};

// ---------------------------------------------------------------- DOCX

// The relationships of one package part: the names of the images it refers to.
class TRVDocXRelCatalog : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDocXRelCatalog"; }
    TRVStringList* GetImages() { return &FImages; }

private:
    TRVStringList FImages;
};

// One file of the package below "word/media/".
struct TRVDocXMediaFile {
    TRVRawByteString FileName;  // UTF-8
    TRVRawByteString Data;
};

// The package parts that own relationships, in the package writer's order.
enum TRVDocXPart : Byte {
    rvdocxpMain, rvdocxpNumbering, rvdocxpFootnotes, rvdocxpEndnotes, rvdocxpHeader, rvdocxpFooter, rvdocxpHeader1,
    rvdocxpFooter1, rvdocxpHeaderEven, rvdocxpFooterEven
};

class TRVDocXSavingData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDocXSavingData"; }
    // The part being written, and whether the content of a text box is being written.
    TRVDocXPart CurPart = rvdocxpMain;
    bool CurInTextBox = false;
    // Footnotes, sidenotes and text boxes are written only here: outside text boxes, in the
    // main document or a header or footer.
    bool InMainOrHeaderFooter() const {
        return !CurInTextBox && (CurPart == rvdocxpMain || (CurPart >= rvdocxpHeader && CurPart <= rvdocxpFooterEven));
    }
    Integer ImageIndex = 0;
    Integer DrawingIndex = 0;
    Integer BreakIndex = 0;
    // Next bookmark id, and the counter of the bookmarks that note references point to.
    Integer BookmarkIndex = 0;
    Integer NoteBookmarkIndex = 0;
    // Footnotes and endnotes written so far (each note increments its counter before writing),
    // and their w:footnote / w:endnote elements: null until the first note of the kind; the
    // package writer puts them into the footnotes and endnotes parts.
    Integer FootnoteIndex = 0;
    Integer EndnoteIndex = 0;
    std::unique_ptr<TRVMemoryStream> FootnotesStream;
    std::unique_ptr<TRVMemoryStream> EndnotesStream;
    // Images of image lists stored so far (list, index): their file names and relationship ids.
    std::map<std::pair<const void*, Integer>, std::pair<String, TRVAnsiString>> SharedImageListImages;
    TRVDocXRelCatalog* GetCurCatalog() { return &FMainCatalog; }
    // Saves Graphic in its own format as "word/media/" + FileName (UTF-8).
    void AddGraphic(TRVGraphicFM* Graphic, const TRVRawByteString& FileName);
    // The package files added so far, in order.
    const std::vector<TRVDocXMediaFile>& Media() const { return FMedia; }

private:
    TRVDocXRelCatalog FMainCatalog;
    std::vector<TRVDocXMediaFile> FMedia;
};

// Escapes a drawing attribute (name, title): XML text with quotes escaped.
TRVAnsiString RVEncodeOOXMLDrawingAttr(const String& S);
// The w:drawing element of a picture: inline, or anchored at the left or right of the column
// with square wrapping (VAlign 5 and 6 are left and right). Lengths in EMU.
void RVWriteOOXMLDrawing(rtl::TStream* Stream, const TRVAnsiString& FileNameAttr, const TRVAnsiString& RelId,
    bool IsSvg, TRVColor FillColor, Integer BorderWidth, Integer DocPrId, Integer DistLR, Integer DistTB,
    Integer VAlign, Integer Height, Integer Width, const String& Name, const String& Title);

// ---------------------------------------------------------------- RTF

enum TRVRTFOption : Byte {
    rvrtfSaveStyleSheet, rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng, rvrtfSaveBitmapDefault,
    rvrtfSavePicturesBinary, rvrtfPNGInsteadOfBitmap, rvrtfSaveDocParameters, rvrtfSaveHeaderFooter
};
using TRVRTFOptions = rtl::TSet<TRVRTFOption, 16>;

// The state of one RTF save passed to every item and sub-document. The top-level writer
// creates the tables and lists and frees them at the end (they are null outside a save).
class TRVRTFSavingData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVRTFSavingData"; }
    // Folder of the target file (with its trailing separator); empty for a stream.
    String Path;
    TCustomRVRTFTables* RTFTables = nullptr;
    // The font number of each text style.
    TRVIntegerList* StyleToFont = nullptr;
    // List overrides of the file, one entry per list style (not owned; either may be null): the
    // last override number used by restarting markers, and the number of the others.
    TRVIntegerList* ListOverrideOffsetsList1 = nullptr;
    TRVIntegerList* ListOverrideOffsetsList2 = nullptr;
    // Set by an item that asks for a page break before the next paragraph.
    bool SavePageBreakBeforePara = false;
};

// A "{\pict" group: goal size in twips (Width and Height in style units when positive, else the
// picture's own size), "\bliptag" when HasBlipTag, then JPEG (with rvrtfSaveJpegAsJpeg) or PNG
// data; other pictures are converted to PNG. Nothing for null.
void RVWriteRTFPicture(rtl::TStream* Stream, TRVStyle* RVStyle, TRVGraphicFM* Graphic, TRVStyleLength Width,
    TRVStyleLength Height, TRVRTFOptions RTFOptions, bool HasBlipTag, Integer BlipTag);
