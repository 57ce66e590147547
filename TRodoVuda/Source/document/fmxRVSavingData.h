// The state of one HTML, Markdown, DOCX or RTF save as items see it: the settings they read,
// the counters they advance and the places their pictures go. The document writers own these
// objects and fill them; items only read and advance them. Also the two picture writers that
// items hand their pictures to: the DOCX drawing element and the RTF picture group.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "style/fmxRVHtmlSaveProps.h"
#include "style/fmxRVRTFSave.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"
#include "fmx/Font.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

class TRVStyle;
class TRVItemAnimator;
class TRVHTMLListCSSList;
namespace fmx { class TCustomImageList; }

class TCustomRVData;

// Where the document being written stands, as the RTF and DOCX writers describe it to what it
// holds: the width of its text column (for pictures floating against the column's edges) and,
// while a table cell is written, the cell with its content width in the layout written for its
// table (for tables inside it). A writer sets it for its whole document; a table sets it for
// each cell it writes through TRVExportColumnScope, which gives back the enclosing one after.
struct TRVExportColumn {
    // The width in twips of the text column, as the file describes it (the page's width less its
    // margins; the text of a cell while a table cell is written); 0 when not known.
    Int64 WidthTw = 0;
    // The cell's document and its content width in pixels in a layout made for writing its table;
    // no cell while its table is written with the layout it has (or outside tables).
    const TCustomRVData* Cell = nullptr;
    TRVCoord CellWidthPx = 0;
};

// Sets a saving data's column for as long as it lives, then restores the one before.
class TRVExportColumnScope {
public:
    TRVExportColumnScope(TRVExportColumn& Column, const TRVExportColumn& Value) : FColumn(Column), FSaved(Column) {
        FColumn = Value;
    }
    ~TRVExportColumnScope() { FColumn = FSaved; }
    TRVExportColumnScope(const TRVExportColumnScope&) = delete;
    TRVExportColumnScope& operator=(const TRVExportColumnScope&) = delete;

private:
    TRVExportColumn& FColumn;
    TRVExportColumn FSaved;
};

// ---------------------------------------------------------------- HTML

class TRVSharedImageSaveInfoList;

// The state of one HTML save (methods in document/fmxRVHtmlSavingData.cpp): the settings (its
// TRVHTMLSaveSettings part), taken from a TRVHTMLSaveProperties or from an option set, and what
// the writers, the items' own HTML output and tables advance while they write (nesting level,
// indentation, open lists, images written). Its methods produce attributes and font tags in the
// save's flavour (HTML 4.01 or XHTML 1.0).
class TRVHTMLSavingData : public rtl::TObject, public TRVHTMLSaveSettings {
public:
    TRVHTMLSavingData();
    ~TRVHTMLSavingData() override;
    String ClassName() const override { return u"TRVHTMLSavingData"; }

    // Images written so far (image-list images and shared pictures are written once).
    std::unique_ptr<TRVSharedImageSaveInfoList> SharedImages;
    // The list CSS collected for the style sheet at the top level, so that list elements and
    // markers can refer to its classes: the own list unless a caller lends another (may be
    // null: no classes).
    TRVHTMLListCSSList* ListBullets;
    // One counter per open list element: how many items the innermost list has received.
    std::vector<Integer> ListIndexes;
    // The folder of the output file (with a final delimiter); picture files go relative to it.
    String Path;
    String Title, Description, Author;
    TRVPixelLength LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    // The number of the last picture file name made (0 before the first).
    Integer ImgSaveNo = 0;
    // The colour behind the paragraph being written (its background, else the document's).
    TRVColor CurrentFileColor = 0;
    // The indentation written before block elements of the current nesting, and its step.
    TRVAnsiString Indent;
    TRVAnsiString IndentStep = " ";
    TRVAnsiString CSSIndentStep = " ";
    // 0 for the saved document, one more inside each note, header, footer or cell.
    Integer Level = 0;

    // Copies the settings (not PreferInlineImages).
    void AssignProps(const TRVHTMLSaveProperties* Props);
    // The settings from an option set; HTMLSavingType is not touched.
    void AssignHTMLOptions(TRVSaveOptions AOptions);
    // The options of the style sheet's CSS writer.
    TRVSaveCSSOptions GetCSSOptions() const;
    // Items describe themselves with CSS: the CSS flavour, or CSS forced on the simplified one.
    bool UseCSS() const {
        return HTMLSavingType == rvhtmlstNormal || CSSOptions.Contains(rvcsssoForceNonTextCSS);
    }
    // The strict DOCTYPE is declared: the CSS flavour with markers written as text.
    bool IsStrict() const { return HTMLSavingType == rvhtmlstNormal && ListMarkerSavingType == rvhtmlmstAsText; }
    // The charset to declare: EncodingStr when set; for 8-bit output the charset of text style
    // 0; else "utf-8".
    TRVAnsiString GetHTMLEncoding(const TRVStyle* ARVStyle) const;
    // " /" in XHTML, else empty.
    TRVAnsiString GetEndingSlash() const { return HTMLVersion == rvhtmlvXHTML ? " /" : ""; }
    // XHTML: Attr="Attr"; HTML: Attr.
    TRVAnsiString GetNoValueAttribute(const TRVAnsiString& Attr) const;
    // The integer as an attribute value: quoted in XHTML.
    TRVAnsiString GetIntAttrVal(Integer Value) const;
    String GetIntAttrVal2(Integer Value) const;
    // ' Name="Value"', empty for an empty value or one equal to DefValue.
    static TRVAnsiString AddAttribute(const TRVAnsiString& Name, const TRVAnsiString& Value,
        const TRVAnsiString& DefValue);
    static TRVAnsiString AddIntAttribute(const TRVAnsiString& Name, Integer Value, Integer DefValue);
    // " Name="#rrggbb"", empty for no colour.
    static TRVAnsiString AddColorAttribute(const TRVAnsiString& Name, TRVColor Value);
    static TRVAnsiString AddColorAttributeDef(const TRVAnsiString& Name, TRVColor Value, TRVColor DefValue);
    // ' Name="Value"' with Value escaped and in the output encoding; empty when Value equals
    // DefValue (an empty Value different from DefValue still gives the attribute).
    TRVAnsiString AddStrAttribute(const TRVStyle* ARVStyle, const TRVAnsiString& Name, const String& Value,
        const String& DefValue) const;
    // Font tags of text style ts: absolute, or (Relative) only what differs from normalts.
    // Unicode text; the writers convert it to the output encoding.
    String OpenFontTag(const TCustomRVFontInfo* ts, const TCustomRVFontInfo* normalts, bool Relative) const;
    String CloseFontTag(const TCustomRVFontInfo* ts, const TCustomRVFontInfo* normalts, bool Relative) const;
    // The same, always relative, for a platform font and colour (the face only with UseFontName).
    String OpenFontTag2(const fmx::TFont* fnt, TRVColor FntColor, const TCustomRVFontInfo* normalts,
        bool UseFontName) const;
    String CloseFontTag2(const fmx::TFont* fnt, TRVColor FntColor, const TCustomRVFontInfo* normalts,
        bool UseFontName) const;
    // The same for a list-marker font, without vertical position.
    String OpenFontTag3(const TRVMarkerFont* fnt, const TCustomRVFontInfo* normalts, bool UseFontName) const;
    String CloseFontTag3(const TRVMarkerFont* fnt, const TCustomRVFontInfo* normalts, bool UseFontName) const;
    // Level one deeper (and one indentation step with AChangeIndent), and back.
    void BeginSavingSubDoc(bool AChangeIndent);
    void EndSavingSubDoc(bool AChangeIndent);
    // Switches to inline CSS and answers the previous kind, which EndInlineStyles restores.
    TRVCSSSavingType BeginInlineStyles();
    void EndInlineStyles(TRVCSSSavingType OldValue) { CSSSavingType = OldValue; }
    void IncIndent() { Indent += IndentStep; }
    void DecIndent() { Indent.resize(Indent.size() >= IndentStep.size() ? Indent.size() - IndentStep.size() : 0); }
    void IncLastListIndex() {
        if (!ListIndexes.empty()) ++ListIndexes.back();
    }
    // The location of an image-list image or a picture, written once per save (see
    // TRVSharedImageSaveInfoList::SaveSharedImage).
    String SaveSharedImage(fmx::TCustomImageList* ImageList, Integer ImageIndex, TRVGraphicFM* Graphic,
        TCustomRVData* RVData, Integer ItemNo, TRVColor BackgroundColor, Integer ImageListWidth,
        Integer ImageListHeight);

private:
    std::unique_ptr<TRVHTMLListCSSList> FOwnListBullets;
};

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
    TRVMarkdownSavingData();
    // The settings of a save: LineWidth, imgSavePrefix (ImagesPrefix), Options (SaveOptions),
    // Extensions, TableSyntax, NotesAsReferences (NotesSavedAsFootnotes) and SaveHiddenText.
    explicit TRVMarkdownSavingData(const TRVMarkdownProperties* Properties);
    ~TRVMarkdownSavingData() override;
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
    // A note's text is being written (in place of its mark or as a footnote definition): notes
    // met there write nothing.
    bool InNoteText = false;
    TRVMarkdownExtensions Extensions{rvmdeTables, rvmdeFootnotes};
    TRVMarkdownTableSyntax TableSyntax = rvmdtsStandard;
    TRVNoteTypes NotesAsReferences{rvntFootnote, rvntEndnote, rvntSidenote};
    TRVStringList References;
    // The images written so far in this save: an image used several times is written once.
    std::unique_ptr<TRVSharedImageSaveInfoList> SharedImages;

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
    // The same over a rest that is Head followed by Text from position Start (0-based), so that a
    // long paragraph is wrapped without moving its text once per line: the line is taken from
    // the front, Start moves past it and the protected start of the new rest goes to Head.
    // Gives exactly the lines of the form above.
    void ExtractFirstLine(const TRVUnicodeString& Text, size_t& Start, TRVUnicodeString& Head, TRVUnicodeString& S,
        Integer Indent, Integer OutlineLevel, bool ParaHasMarker) const;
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
    // The location of an image-list image (drawn ImageListWidth x ImageListHeight on opaque
    // white) or a picture, written once per save as a file in Path named with imgSavePrefix and
    // the save's counter (replacing a file of that name with rvmdsoOverrideImages), never inline.
    String SaveSharedImage(fmx::TCustomImageList* ImageList, Integer ImageIndex, TRVGraphicFM* Graphic,
        TCustomRVData* RVData, Integer ItemNo, Integer ImageListWidth, Integer ImageListHeight);
    // The Markdown image link of that location.
    TRVUnicodeString GetSharedImgStr(fmx::TCustomImageList* ImageList, Integer ImageIndex, TRVGraphicFM* Graphic,
        TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& Alt, const TRVUnicodeString& Title,
        Integer ImageListWidth, Integer ImageListHeight);
};

// ---------------------------------------------------------------- DOCX

// One file of the package below "word/media/".
struct TRVDocXMediaFile {
    TRVRawByteString FileName;  // UTF-8
    TRVRawByteString Data;
};

class TRVZipPacker;
class TCustomRodoVuda;
class TRVBackgroundProperties;

// The relationships of one package part: the hyperlink targets and the media file names (relative
// to "word/media/") it refers to. Relationship ids are positions in these lists: "hrId" + N for
// Hyperlinks, "prId" + N for Images (from 1). Each list is created on first access.
class TRVDocXRelationCatalog : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDocXRelationCatalog"; }
    TRVStringList* Hyperlinks();
    TRVStringList* Images();
    // Neither list was ever created.
    bool IsEmpty() const { return !FHyperlinks && !FImages; }
    const TRVStringList* HyperlinksIfAny() const { return FHyperlinks.get(); }
    const TRVStringList* ImagesIfAny() const { return FImages.get(); }

private:
    std::unique_ptr<TRVStringList> FHyperlinks, FImages;
};

using TRVDocXParts = rtl::TSet<TRVDocXPart, 16>;

// One set of parts per image of an image list: the parts whose relationships name that image.
class TRVDocXPartsList : public TRVIntegerList {
public:
    TRVDocXPartsList(Integer ACount) : TRVIntegerList(ACount, 0) {}
    String ClassName() const override { return u"TRVDocXPartsList"; }
    TRVDocXParts GetParts(Integer Index) const;
    void IncludePart(Integer Index, TRVDocXPart Part);
};

enum TRVDocXImageListPicType : Byte { rvdxilptBitmap, rvdxilptIcon, rvdxilptPng };

// An image list whose images are picture bullets of the package, and where each image was used.
class TRVDocXImageListItem : public rtl::TObject {
public:
    TRVDocXImageListItem(fmx::TCustomImageList* AImageList, TRVDocXImageListPicType APicsType, Integer ACount)
        : ImageList(AImageList), PicsType(APicsType), SavedIndices(std::make_unique<TRVDocXPartsList>(ACount)) {}
    String ClassName() const override { return u"TRVDocXImageListItem"; }
    fmx::TCustomImageList* ImageList;
    TRVDocXImageListPicType PicsType;
    std::unique_ptr<TRVDocXPartsList> SavedIndices;
};

// The state of one DOCX save: the package, the relationship catalogue of every part, the
// picture bullets of image lists, the counters and the note texts. The package writer
// (RVSaveDocXToStream, export/fmxRVDocXWrite.cpp) creates it; part writers and items advance it.
class TRVDocXSavingData : public rtl::TObject {
public:
    // Without a package (Zip null) media files are kept in Media() instead of being packed.
    explicit TRVDocXSavingData(TRVZipPacker* Zip = nullptr);
    ~TRVDocXSavingData() override;
    String ClassName() const override { return u"TRVDocXSavingData"; }
    // The part being written, and whether the content of a text box is being written.
    TRVDocXPart CurPart = rvdocxpMain;
    bool CurInTextBox = false;
    // Footnotes, sidenotes and text boxes are written only here: outside text boxes, in the
    // main document or a header or footer.
    bool InMainOrHeaderFooter() const {
        return !CurInTextBox && (CurPart == rvdocxpMain || (CurPart >= rvdocxpHeader && CurPart <= rvdocxpFooterEven));
    }
    // The numbering part has picture bullets; media of these kinds need their content types.
    bool HasNumPics = false;
    bool HasBitmaps = false, HasIcons = false, HasPng = false;
    // Set by an item that asks for a page break before the next paragraph.
    bool SavePageBreakBeforePara = false;
    // Where the document being written stands (the cell of a table being written).
    TRVExportColumn Column;
    Integer ImageIndex = 0;
    Integer DrawingIndex = 0;
    Integer BreakIndex = 0;
    // Next bookmark id, and the counter of the bookmarks that note references point to.
    Integer BookmarkIndex = 0;
    Integer NoteBookmarkIndex = 0;
    // Per list style: first the override counts, then (after the numbering part) the next
    // w:num id of restarting markers and the base w:num id.
    TRVIntegerList ListOverrideOffsetsList1, ListOverrideOffsetsList2;
    // Footnotes and endnotes written so far (each note increments its counter before writing),
    // and their w:footnote / w:endnote elements: null until the first note of the kind; the
    // package writer puts them into the footnotes and endnotes parts.
    Integer FootnoteIndex = 0;
    Integer EndnoteIndex = 0;
    std::unique_ptr<TRVMemoryStream> FootnotesStream;
    std::unique_ptr<TRVMemoryStream> EndnotesStream;
    // Header and footer references for the section properties.
    TRVAnsiString SectProps;
    // Progress is reported for this save.
    bool CallProgress = false;
    // Folder handed to the SaveItemToFile event.
    String Path;
    // The bookmark names of the save, shared by bookmarks and the links to them (not owned;
    // null: RVMakeBookmarkName alone).
    TRVBookmarkNameMap* BookmarkNames = nullptr;

    TRVDocXRelationCatalog* Catalogs(TRVDocXPart Part);
    TRVDocXRelationCatalog* CurCatalog() { return Catalogs(CurPart); }
    // The catalog of Part when it was ever asked for, else null.
    const TRVDocXRelationCatalog* CatalogIfAny(TRVDocXPart Part) const;
    // Saves Graphic in its own format as "word/media/" + FileName (UTF-8); ERodoVudaError
    // "Error while saving image to DocX" when the package refuses the entry.
    void AddGraphic(TRVGraphicFM* Graphic, const TRVRawByteString& FileName);
    // Image AImageIndex of ImageList as a PNG picture bullet drawn AImageWidth x AImageHeight:
    // stored once per save as "bullet" + N + "_" + index + ".png" and related from the current
    // part as "prId" + N + "_" + index. Both results empty for no list or an index outside it.
    void AddImageListImage(fmx::TCustomImageList* ImageList, Integer AImageIndex, Integer AImageWidth,
        Integer AImageHeight, String& FileName, TRVAnsiString& RelId);
    // Some image of a registered image list was related from Part.
    bool HasImageListImagesFor(TRVDocXPart Part) const;
    Integer ImageListCount() const { return static_cast<Integer>(FImageLists.size()); }
    const TRVDocXImageListItem* ImageLists(Integer Index) const { return FImageLists[size_t(Index)].get(); }
    // The media files kept when there is no package, in order.
    const std::vector<TRVDocXMediaFile>& Media() const { return FMedia; }
    TRVZipPacker* Zip() const { return FZip; }

private:
    TRVZipPacker* FZip;
    std::unique_ptr<TRVDocXRelationCatalog> FCatalogs[10];
    std::vector<std::unique_ptr<TRVDocXImageListItem>> FImageLists;
    std::vector<TRVDocXMediaFile> FMedia;
};

// Writes the DOCX package of Control's document (or of its selection) into Stream. False on
// any failure (the stream then holds a partial package).
bool RVSaveDocXToStream(TCustomRodoVuda* Control, rtl::TStream* Stream, bool SelectionOnly);
// The package of the document Main with the header and footer documents HF (header, footer,
// first-page header and footer, even-pages header and footer; each may be null), already in
// Main's style sheet. Color and Background are the page's. False on any failure.
bool RVSaveDocXPackage(TCustomRVData* Main, rtl::TStream* Stream, bool SelectionOnly, TRVColor Color,
    TRVBackgroundProperties* Background, TCustomRVData* const (&HF)[6]);

// Escapes a drawing attribute (name, title): XML text with quotes escaped.
TRVAnsiString RVEncodeOOXMLDrawingAttr(const String& S);
// The w:drawing element of a picture: inline, or anchored at the left or right of the column
// with square wrapping (VAlign 5 and 6 are left and right). Lengths in EMU.
void RVWriteOOXMLDrawing(rtl::TStream* Stream, const TRVAnsiString& FileNameAttr, const TRVAnsiString& RelId,
    bool IsSvg, TRVColor FillColor, Integer BorderWidth, Integer DocPrId, Integer DistLR, Integer DistTB,
    Integer VAlign, Integer Height, Integer Width, const String& Name, const String& Title);

// ---------------------------------------------------------------- RTF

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
    // Per list style, the lists its markers count in at the point being written: the level of
    // each open restart with its override number, innermost last, above the list's own override
    // (level -1). A marker above a restart's level closes it. Cleared by the top-level writer.
    std::vector<std::vector<std::pair<Integer, Integer>>> ListRestarts;
    // Set by an item that asks for a page break before the next paragraph.
    bool SavePageBreakBeforePara = false;
    // The bookmark names of the save, shared by bookmarks and the links to them (not owned;
    // the top-level writer creates it, a call without one uses a map of its own).
    TRVBookmarkNameMap* BookmarkNames = nullptr;
    // Where the document being written stands. A picture floating at the right is a shape whose
    // rectangle ends at the column's right edge.
    TRVExportColumn Column;
};

// A "{\pict" group: goal size in twips (Width and Height in style units when positive, else the
// picture's own size; at most 31681 either way, proportions kept), "\bliptag" when HasBlipTag,
// then JPEG (with rvrtfSaveJpegAsJpeg) or PNG data, other pictures as PNG or a device-independent
// bitmap. With an animator the picture is the animator's export image (its own size when the
// animator's export ignores scaling). Nothing for null.
void RVWriteRTFPicture(rtl::TStream* Stream, TRVStyle* RVStyle, TRVGraphicFM* Graphic, TRVStyleLength Width,
    TRVStyleLength Height, TRVRTFOptions RTFOptions, TRVItemAnimator* Animator, bool HasBlipTag, Integer BlipTag);
// The goal size in twips RVWriteRTFPicture writes for these arguments (0 x 0 for null).
void RVGetRTFPictureGoalSize(TRVStyle* RVStyle, TRVGraphicFM* Graphic, TRVStyleLength Width, TRVStyleLength Height,
    TRVItemAnimator* Animator, Int64& GoalWidth, Int64& GoalHeight);

// A "{\pict" group of image ImageIndex of ImageList drawn at Width x Height pixels (one
// renderer with the other formats, RVRenderImageListImage): "\bliptag" first when HasBlipTag,
// the goal size of 15 twips a pixel, the bitmap as PNG or DIB. Nothing for no list, an index
// outside it or an image that cannot be drawn.
void RVWriteRTFImageListImage(rtl::TStream* Stream, fmx::TCustomImageList* ImageList, Integer ImageIndex,
    Integer Width, Integer Height, bool HasBlipTag, Integer BlipTag, TRVRTFOptions RTFOptions);
