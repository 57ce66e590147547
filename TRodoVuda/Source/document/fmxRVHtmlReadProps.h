// The HTML reading settings and the Markdown settings a document root keeps. The HTML settings
// (created on first use by TRVDataRootProperties::HTMLReadProperties, published by the viewer
// control) say how HTML is imported. The Markdown settings (created on first use by
// TRVDataRootProperties::MarkdownProperties, published by the viewer control): how Markdown is
// written (line width, options, extensions, which notes become footnotes, hidden text, the
// prefix of image files) and read (load options, table syntax, the look of imported items,
// events that choose styles and handle raw HTML tags). Readers and writers only read them.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxRVItemRects.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Persistence.h"
#include "style/fmxRVStyle.h"

// How font sizes computed from CSS are rounded: whole points, half points, not at all.
enum TRVFontSizePrecision : Byte { rvfpPoints, rvfpHalfPoints, rvfpMax };
// Strict XHTML checking of the HTML reader: always, never, or for files with an XHTML extension.
enum TRVXHTMLCheck : Byte { rvxhtmlcYes, rvxhtmlcNo, rvxhtmlcAuto };

enum TRVMarkdownLoadOption : Byte {
    rvmdloBasePathLinks, rvmdloCollapseWhitespace, rvmdloCollapseWhitespaceInCodeSpans, rvmdloEnforceListLevels,
    rvmdloKeepLineBreaks
};
using TRVMarkdownLoadOptions = rtl::TSet<TRVMarkdownLoadOption, 8>;

enum TRVMarkdownTextStyle : Byte { rvmdtsEmphasis, rvmdtsStrongEmphasis, rvmdtsCode, rvmdtsLink };
using TRVMarkdownTextStyles = rtl::TSet<TRVMarkdownTextStyle, 8>;

enum TRVMDAlignment : Byte { rvmdalDefault, rvmdalLeft, rvmdalRight, rvmdalCenter };

// What the reader does with a raw HTML tag in Markdown text.
enum TRVMarkdownCustomHTMLTagType : Byte {
    rvmdchtmltNone, rvmdchtmltItem, rvmdchtmltText, rvmdchtmltTextLikeItem
};

// StyleNo starts at 0; 0 or more is the text style of the run, a negative value lets the reader
// choose.
using TRVMarkdownGetTextStyleEvent = std::function<void(rtl::TObject* Sender, bool IsCodeBlock, bool IsTableHeader,
    Integer HeadingLevel, Integer ListLevel, Integer BlockQuoteLevel, TRVMarkdownTextStyles TextStyles,
    Integer ParaNo, Integer& StyleNo)>;
// ParaNo starts at 0; 0 or more is used, a negative value lets the reader choose.
using TRVMarkdownGetParaStyleEvent = std::function<void(rtl::TObject* Sender, bool IsCodeBlock, bool IsTableHeader,
    Integer HeadingLevel, Integer ListLevel, Integer BlockQuoteLevel, TRVMDAlignment Alignment, Integer& ParaNo)>;
// The default text style of a whole import.
using TRVMarkdownGetDefaultTextStyleEvent = std::function<void(rtl::TObject* Sender, Integer& StyleNo)>;
// Processing starts as rvmdchtmltNone (the tag stays literal text), NeedCloseTag as false.
using TRVMDCustomHTMLTagParseEvent = std::function<void(rtl::TObject* Sender, const TRVUnicodeString& TagName,
    TRVStringList* Attributes, TRVMarkdownCustomHTMLTagType& Processing, bool& NeedCloseTag)>;
// The handler may return an item to insert.
using TRVMDCustomHTMLTagOutputEvent = std::function<void(rtl::TObject* Sender, bool IsCodeBlock, Integer HeadingLevel,
    Integer ListLevel, Integer BlockQuoteLevel, TRVMarkdownTextStyles TextStyles, Integer AParaNo, Integer AStyleNo,
    const TRVUnicodeString& TagName, const TRVUnicodeString& Content, TRVStringList* Attributes,
    TRVMarkdownCustomHTMLTagType Processing, TRVUnicodeString& ItemText, rtl::TObject*& Item)>;

class TRVMarkdownProperties;

// The look of the items a Markdown import creates. Lengths are pixels at 96 per inch.
class TRVMarkdownDefaultItemProperties : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    explicit TRVMarkdownDefaultItemProperties(TRVMarkdownProperties* AOwner = nullptr) : FOwner(AOwner) {}
    String ClassName() const override { return u"TRVMarkdownDefaultItemProperties"; }
    const rtl::TPropList& PublishedProperties() const override;
    rtl::TPersistent* GetOwner() const override;
    void Assign(const rtl::TPersistent* Source) override;

    // The colour of the horizontal-line item of a thematic break.
    TRVColor BreakColor() const { return FBreakColor; }
    void SetBreakColor(TRVColor Value);
    TRVVAlign ImageVAlign() const { return FImageVAlign; }
    void SetImageVAlign(TRVVAlign Value);
    // The marker indent of each list level (and of each quote level without a quote template).
    TRVPixel96Length ListMarkerIndentPix() const { return FListMarkerIndentPix; }
    void SetListMarkerIndentPix(TRVPixel96Length Value);
    // The left indent of list text, from the marker indent.
    TRVPixel96Length ListLeftIndentPix() const { return FListLeftIndentPix; }
    void SetListLeftIndentPix(TRVPixel96Length Value);
    TRVColor BlockQuoteBackColor() const { return FBlockQuoteBackColor; }
    void SetBlockQuoteBackColor(TRVColor Value);
    TRVColor CodeBlockBackColor() const { return FCodeBlockBackColor; }
    void SetCodeBlockBackColor(TRVColor Value);
    // The preferred width of every imported table cell; 0 leaves widths unset.
    TRVPixel96Length TableCellWidthPix() const { return FTableCellWidthPix; }
    void SetTableCellWidthPix(TRVPixel96Length Value);

private:
    // Tells the owner that a value changed.
    void Changed();
    TRVMarkdownProperties* FOwner;
    TRVColor FBreakColor = 0;
    TRVVAlign FImageVAlign = rvvaBaseline;
    TRVPixel96Length FListMarkerIndentPix = 24;
    TRVPixel96Length FListLeftIndentPix = 24;
    TRVColor FBlockQuoteBackColor = 0;
    TRVColor FCodeBlockBackColor = 0;
    TRVPixel96Length FTableCellWidthPix = 150;
};

// How a document is read from and written as Markdown.
class TRVMarkdownProperties : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    // APreferInlineImages adds rvmdsoInlineImages to the default save options.
    explicit TRVMarkdownProperties(bool APreferInlineImages = false);
    ~TRVMarkdownProperties() override;
    String ClassName() const override { return u"TRVMarkdownProperties"; }
    const rtl::TPropList& PublishedProperties() const override;
    // From another TRVMarkdownProperties: every setting (the item look by its own Assign, and
    // PreferInlineImages), not the events.
    void Assign(const rtl::TPersistent* Source) override;

    // The save options a new object has.
    static TRVMarkdownSaveOptions DefaultSaveOptions(bool APreferInlineImages);

    // ---- writer: the prefix of image files written beside the Markdown file ("img")
    const TRVUnicodeString& ImagesPrefix() const { return FImagesPrefix; }
    void SetImagesPrefix(const TRVUnicodeString& Value);
    // ---- writer: the width for wrapping paragraphs (80)
    Integer LineWidth() const { return FLineWidth; }
    void SetLineWidth(Integer Value);
    TRVMarkdownSaveOptions SaveOptions() const { return FSaveOptions; }
    void SetSaveOptions(TRVMarkdownSaveOptions Value);
    bool IsSaveOptionsStored() const { return FSaveOptions != DefaultSaveOptions(FPreferInlineImages); }
    // ---- reader (tables) and writer (both)
    TRVMarkdownExtensions Extensions() const { return FExtensions; }
    void SetExtensions(TRVMarkdownExtensions Value);
    bool SaveHiddenText() const { return FSaveHiddenText; }
    void SetSaveHiddenText(bool Value);
    // The kinds of notes written as Markdown footnotes.
    TRVNoteTypes NotesSavedAsFootnotes() const { return FNotesSavedAsFootnotes; }
    void SetNotesSavedAsFootnotes(TRVNoteTypes Value);
    TRVMarkdownLoadOptions LoadOptions() const { return FLoadOptions; }
    void SetLoadOptions(TRVMarkdownLoadOptions Value);
    TRVMarkdownDefaultItemProperties* DefaultItemProperties() const { return FDefaultItemProperties.get(); }
    // Assigns Value into the own object.
    void SetDefaultItemProperties(const TRVMarkdownDefaultItemProperties* Value);
    TRVMarkdownTableSyntax TableSyntax() const { return FTableSyntax; }
    void SetTableSyntax(TRVMarkdownTableSyntax Value);
    bool PreferInlineImages() const { return FPreferInlineImages; }

    // ---- reader events (not copied by Assign)
    TRVMDCustomHTMLTagParseEvent OnCustomHTMLTagParse;
    TRVMDCustomHTMLTagOutputEvent OnCustomHTMLTagOutput;
    TRVMarkdownGetTextStyleEvent OnGetTextStyle;
    TRVMarkdownGetParaStyleEvent OnGetParaStyle;
    TRVMarkdownGetDefaultTextStyleEvent OnGetDefaultTextStyle;

    // Called by every setter that changes a value (and by the item look's); nothing here.
    virtual void Changed() {}

private:
    TRVUnicodeString FImagesPrefix = u"img";
    Integer FLineWidth = 80;
    TRVMarkdownSaveOptions FSaveOptions;
    TRVMarkdownExtensions FExtensions{rvmdeTables, rvmdeFootnotes};
    bool FSaveHiddenText = true;
    TRVNoteTypes FNotesSavedAsFootnotes{rvntFootnote, rvntEndnote, rvntSidenote};
    TRVMarkdownLoadOptions FLoadOptions{rvmdloBasePathLinks, rvmdloCollapseWhitespace,
                                        rvmdloCollapseWhitespaceInCodeSpans, rvmdloEnforceListLevels};
    std::unique_ptr<TRVMarkdownDefaultItemProperties> FDefaultItemProperties;
    TRVMarkdownTableSyntax FTableSyntax = rvmdtsStandard;
    bool FPreferInlineImages;
};

// How HTML is imported. Readers only read these settings.
class TRVHTMLReaderProperties : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    TRVHTMLReaderProperties() = default;
    String ClassName() const override { return u"TRVHTMLReaderProperties"; }
    const rtl::TPropList& PublishedProperties() const override;
    // From another TRVHTMLReaderProperties: every setting.
    void Assign(const rtl::TPersistent* Source) override;

    // Loading a whole document: the title and the "description" and "author" meta elements
    // become the document parameters (ignored when inserting).
    bool ReadDocParameters() const { return FReadDocParameters; }
    void SetReadDocParameters(bool Value);
    // Loading a whole document: the body's margins, colour and background picture become the
    // control's.
    bool ReadBackground() const { return FReadBackground; }
    void SetReadBackground(bool Value);
    TRVFontSizePrecision FontSizePrecision() const { return FFontSizePrecision; }
    void SetFontSizePrecision(TRVFontSizePrecision Value);
    // Content whose computed style is invisible is skipped.
    bool SkipHiddenText() const { return FSkipHiddenText; }
    void SetSkipHiddenText(bool Value);
    // Hyperlink targets are made absolute against the base path.
    bool BasePathLinks() const { return FBasePathLinks; }
    void SetBasePathLinks(bool Value);
    // A list's level is its nesting depth.
    bool EnforceListLevels() const { return FEnforceListLevels; }
    void SetEnforceListLevels(bool Value);
    // An element's id names a checkpoint at its first item.
    bool IDAsCheckpoints() const { return FIDAsCheckpoints; }
    void SetIDAsCheckpoints(bool Value);
    TRVXHTMLCheck XHTMLCheck() const { return FXHTMLCheck; }
    void SetXHTMLCheck(TRVXHTMLCheck Value);

    // Called by every setter that changes a value; nothing here.
    virtual void Changed() {}

private:
    bool FReadDocParameters = false;
    bool FReadBackground = true;
    TRVFontSizePrecision FFontSizePrecision = rvfpHalfPoints;
    bool FSkipHiddenText = true;
    bool FBasePathLinks = true;
    bool FEnforceListLevels = true;
    bool FIDAsCheckpoints = true;
    TRVXHTMLCheck FXHTMLCheck = rvxhtmlcAuto;
};
