// The HTML reader's element records and the stack of open elements. The reader keeps one
// TRVTagInfo per element it has opened and a TRVTagInfoStack of the elements still open; the CSS
// reader matches selectors against a record and the stack of its ancestors, and the tag parsers
// and the loader ask the stack which elements enclose the current one.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlTypes.h"
#include "rtl/Classes.h"

// Base of the per-element data that tag parsers attach to a record.
class TRVTagParserData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTagParserData"; }
};

// The tag-parser class that handles an element: a pointer to the parser's single instance.
class TRVTagParser;
using TRVTagParserClass = const TRVTagParser*;

// One element opened by the reader.
class TRVTagInfo : public TCustomRVTagInfo {
public:
    explicit TRVTagInfo(const String& ATagName);
    ~TRVTagInfo() override;
    String ClassName() const override { return u"TRVTagInfo"; }

    // Copies the flags, TagName, TagParser, Attributes and Classes of Source. Without CopyID the
    // ID is emptied and the "id" attribute removed. Data, IndexInParent, HasContent and
    // CurrentChildIndex are not copied.
    void Assign(const TRVTagInfo* Source, bool CopyID);
    // Makes a record that holds only a name and its looked-up kinds (a closing tag's) that of
    // another closing tag named Name; false (and nothing changed) when it holds more.
    bool RenewAsClosingTag(std::u16string_view Name);
    // Called on the parent when Child opens: Child's IndexInParent becomes this record's
    // CurrentChildIndex, which then counts the child unless Preliminary. Does nothing when the
    // parent is null (call it through the static form).
    void DoOnInsertChild(TRVTagInfo* Child, bool Preliminary);
    static void DoOnInsertChild(TRVTagInfo* Parent, TRVTagInfo* Child, bool Preliminary);
    // The opening tag as text: <name attr="value" ...> with the values escaped.
    String GetTagStr() const;
    // Sets ID from the first "id" attribute and Classes from the first "class" attribute (its
    // value split at blanks).
    void FillClassesAndID();

    // Entries "name=value" in source order; names compared without regard to case.
    TRVStringList* Attributes() const { return &FAttributes; }
    // Class names, or null when the element has no class attribute.
    TRVStringList* Classes() const { return FClasses.get(); }
    const String& TagName() const { return FTagName; }
    const String& ID() const { return FID; }
    bool IsInline() const { return FIsInline; }
    void SetIsInline(bool Value) { FIsInline = Value; }
    bool IsBlock() const { return FIsBlock; }
    void SetIsBlock(bool Value) { FIsBlock = Value; }
    bool IsTextFormatting() const { return FIsTextFormatting; }
    void SetIsTextFormatting(bool Value) { FIsTextFormatting = Value; }
    bool IsTextFormattingIsolate() const { return FIsTextFormattingIsolate; }
    void SetIsTextFormattingIsolate(bool Value) { FIsTextFormattingIsolate = Value; }
    TRVTagParserClass TagParser() const { return FTagParser; }
    void SetTagParser(TRVTagParserClass Value) { FTagParser = Value; }
    // Per-element data of the tag parser, owned (setting frees the previous data).
    TRVTagParserData* Data() const { return FData.get(); }
    void SetData(TRVTagParserData* Value) { FData.reset(Value); }
    Integer IndexInParent() const { return FIndexInParent; }
    bool HasContent() const { return FHasContent; }
    void SetHasContent(bool Value) { FHasContent = Value; }
    Integer CurrentChildIndex() const { return FCurrentChildIndex; }
    void SetCurrentChildIndex(Integer Value) { FCurrentChildIndex = Value; }
    // The reader's classification of TagName (its flags), kept once found; -1 before.
    int16_t CachedKinds() const { return FCachedKinds; }
    void SetCachedKinds(uint8_t Value) const { FCachedKinds = Value; }
    // The reader's handler of TagName (null for none) as found under the reader's handler
    // generation Generation (0: not looked up yet).
    const void* CachedHandler() const { return FCachedHandler; }
    uint32_t CachedHandlerGeneration() const { return FCachedHandlerGeneration; }
    void SetCachedHandler(const void* Handler, uint32_t Generation) const {
        FCachedHandler = Handler;
        FCachedHandlerGeneration = Generation;
    }
    // The reader's identity of this element with its open ancestors (see
    // TRVTagInfoStack::Chains), found when its style was computed over the ancestors named
    // ChainParent; 0 before.
    uint64_t ChainId() const { return FChainId; }
    uint64_t ChainParent() const { return FChainParent; }
    void SetChain(uint64_t Id, uint64_t Parent) const {
        FChainId = Id;
        FChainParent = Parent;
    }

private:
    // Held in the record (every tag has one, closing tags too: no allocation of its own).
    mutable TRVStringList FAttributes;
    std::unique_ptr<TRVStringList> FClasses;
    String FTagName, FID;
    bool FIsInline = false, FIsBlock = false, FIsTextFormatting = false, FIsTextFormattingIsolate = false;
    TRVTagParserClass FTagParser = nullptr;
    std::unique_ptr<TRVTagParserData> FData;
    Integer FIndexInParent = 0;
    bool FHasContent = false;
    Integer FCurrentChildIndex = 0;
    mutable int16_t FCachedKinds = -1;
    mutable uint32_t FCachedHandlerGeneration = 0;
    mutable const void* FCachedHandler = nullptr;
    mutable uint64_t FChainId = 0, FChainParent = 0;
};

// The value of the tag's attribute Name (a lower-case name), or empty when it has none.
String RVTagAttribute(const TRVTagInfo* TagInfo, std::u16string_view Name);
// Whether the tag (none counts as without) has the attribute Name (a lower-case name), even an empty one.
bool RVTagHasAttribute(const TRVTagInfo* TagInfo, std::u16string_view Name);

// The open elements, outermost at index 0. The stack owns its records.
class TRVTagInfoStack : public TCustomRVTagInfoStack {
public:
    TRVTagInfoStack() = default;
    ~TRVTagInfoStack() override = default;
    String ClassName() const override { return u"TRVTagInfoStack"; }

    // Takes ownership of Info and puts it on top.
    void Push(TRVTagInfo* Info);
    // Removes and frees the top record; returns its tag name (empty, and nothing happens, on an
    // empty stack).
    String Pop();
    // Removes the top record without freeing it (the caller holds it elsewhere).
    void PopWithoutFreeing();
    // Removes the top record without freeing it and returns it (null on an empty stack).
    TRVTagInfo* Extract();
    void DeleteItem(Integer Index);
    void Clear();
    // An index outside the stack raises the list's index error.
    TRVTagInfo* GetItem(Integer Index) const {
        return static_cast<TRVTagInfo*>(Index >= 0 && Index < FList.Count() ? static_cast<rtl::TObject*>(FList.List()[Index])
                                                                            : FList.Get(Index));
    }
    Integer Count() const { return FList.Count(); }
    // The top record, or null.
    TRVTagInfo* Last() const { return FList.Count() > 0 ? GetItem(FList.Count() - 1) : nullptr; }
    // The top record's tag name, or empty.
    String LastTagName() const;
    // True when an open element is named TagName exactly (case-sensitive).
    bool Contains(const String& TagName) const;
    // Marks HasContent from the top down to the first record that already has it.
    void SetHasContent();
    // From the top down, the first record named TagName exactly; with AfterIsolates the search
    // ends after the first record with IsTextFormattingIsolate (that record is still examined).
    TRVTagInfo* GetLastTagWithName(const String& TagName, bool AfterIsolates) const;
    // From the top down, the first "ul" or "ol" record, not searching below an isolate.
    TRVTagInfo* GetLastListContainer() const;
    // One entry per open element: the reader's identity of the elements from the bottom up to
    // that one (their names, IDs, classes and attributes), or 0 while not known. Every change of
    // the stack forgets the identities from the changed position up, so the known ones are
    // always the bottom part.
    std::vector<uint64_t>& Chains() const { return FChains; }

private:
    mutable TRVList FList;  // mutable for its inline List(), which the accessors only read
    mutable std::vector<uint64_t> FChains;
};

class TRVHTMLReader;

// ---------------------------------------------------------------- the string reader

// Reads an HTML byte stream in chunks and decodes each chunk to UTF-16. A character split by a
// chunk border (a UTF-8 or UTF-16 sequence, a double-byte or GB18030 character, a character of
// an ISO-2022 page with its shift state) is carried whole into the next chunk.
class TRVStringReader {
public:
    // CodePage 0 with !EncodingDefined: a byte-order mark decides, else the system ANSI page.
    TRVStringReader(TRVHTMLReader* AOwner, rtl::TStream* AStream, TRVCodePage ACodePage, bool AEncodingDefined,
                    Integer ABufSize);

    bool ReadChar(Char& C) {
        if (--FProgressCounter > 0 && FBufPos < FBufStr.size()) {
            C = FBufStr[FBufPos++];
            return true;
        }
        ++FProgressCounter;
        return ReadCharSlow(C);
    }
    // The decoded characters not yet read from the current chunk (possibly none), left unread.
    std::u16string_view Pending() const { return {FBufStr.data() + FBufPos, FBufStr.size() - FBufPos}; }
    // Appends the next chunk to the characters not yet read (the chunk then holds them at its
    // start); false, and nothing changed, at the end of the input.
    bool ExtendChunk();
    // Offset in Pending() of its first '>', or npos. The answer is kept for the chunk, so that
    // text with many '<' and no '>' is searched once per chunk, not once per '<'.
    size_t FindPendingTagEnd();
    // Takes Count characters of Pending() as read (counted for progress like single reads).
    void Skip(size_t Count) {
        FBufPos += Count;
        FProgressCounter -= Integer(std::min<size_t>(Count, 500));
        if (FProgressCounter <= 0) {
            FProgressCounter = 1;
            CountStep();
        }
    }
    // Text up to the first occurrence of S (ASCII; CaseSensitive or not), with S when Include;
    // false (and the rest of the input in Str) when the input ended first.
    bool ReadTo(const String& S, bool Include, bool CaseSensitive, String& Str);
    // Raw content up to the Closing that matches, nesting of Opening (case-sensitive) and
    // comments respected; the reader is left on that Closing.
    bool ReadToClosingTag(const String& Opening, const String& Closing, String& Str);

    TRVCodePage CodePage() const { return FCodePage; }
    bool IsEncodingDefined() const { return FIsEncodingDefined; }
    TRVHTMLReader* Owner() const { return FOwner; }
    // Bytes of the stream consumed so far (for progress).
    Int64 BufferPositionInStream() const { return FBufferPositionInStream; }

private:
    bool ReadCharSlow(Char& C);
    bool FillBuffer(const String& Tail);
public:
    // A record for a closing tag named Name: the one kept by KeepClosingTag, else a new one.
    std::unique_ptr<TRVTagInfo> NewClosingTag(std::u16string_view Name);
    // Keeps the record of a closing tag that has been handled, for the next closing tag.
    void KeepClosingTag(std::unique_ptr<TRVTagInfo> Tag) { FSpareClosingTag = std::move(Tag); }

private:
    std::unique_ptr<TRVTagInfo> FSpareClosingTag;

    size_t CompleteLength(const std::string& Bytes, bool AtEnd);
    void CountStep();

    TRVHTMLReader* FOwner;
    rtl::TStream* FStream;
    Integer FBufSize;
    String FBufStr;
    size_t FBufPos = 0;
    bool FIsEncodingDefined;
    bool FFirstChunk = true;
    TRVCodePage FCodePage;
    std::string FCarry;      // bytes of a character split by the last chunk border
    std::string FBytes;      // the bytes of the chunk being decoded (kept for its room)
    std::string FShiftState; // ISO-2022: the escape sequences in force at the end of the last chunk
    Int64 FBufferPositionInStream = 0;
    Integer FProgressCounter = 500;
    // The position in FBufStr of the first '>' at or after FTagEndFrom (npos: none to the end).
    size_t FTagEnd = 0, FTagEndFrom = 0;
    bool FTagEndValid = false;
};

// ---------------------------------------------------------------- tag parsers

// The behaviour of one kind of tag. Parsers have no state: each class has one instance, and the
// reader stores a pointer to it in the element (TRVTagInfo::TagParser).
class TRVTagParser {
public:
    virtual ~TRVTagParser() = default;
    virtual const char* Name() const { return "TRVTagParser"; }

    // Presentational attributes as "name=value" property lines ("dir" to "direction").
    virtual void ConvertAttributesToStyles(const TRVTagInfo* TagInfo, TRVHTMLReader* Reader,
                                           TRVStringList& List) const;
    // Reads the text after the tag, up to the next "<".
    virtual bool ReadInnerText(TRVStringReader& Reader, String& Str) const;
    // White-space processing and character references: the text of Str as the element's text,
    // into Out (its content replaced, its room used).
    virtual void GetInnerText(TRVStringReader* Reader, const String& Str, bool KeepSpaces, bool KeepLineBreaks,
                              bool AfterStart, bool BeforeEnd, String& Out) const;
    // Opens html, head and body implicitly; false stops the read.
    virtual bool HandleTagOpen(TRVTagInfo* TagInfo, TRVHTMLReader* Reader) const;
    virtual void HandleTagClose(TRVTagInfo* TagInfo, TRVHTMLReader* Reader) const;
    virtual void HandleText(const String& Text, TRVHTMLReader* Reader) const;
    // Implicit closing before TagInfo opens; ClosedTagName names what was closed.
    virtual bool ClosePreviousTag(TRVTagInfo* TagInfo, TRVHTMLReader* Reader, String& ClosedTagName) const;
    virtual bool ApplyStylesBeforeHandling() const { return false; }

    // What ReadTag found.
    enum TReadTagResult { rtrTag, rtrFallBackText, rtrNothing, rtrEnd };
    // Reads one tag from "<" (Algorithms of the tokenizer); TagInfo is made for rtrTag.
    static TReadTagResult ReadTag(TRVStringReader& Reader, bool& Empty, bool& Closed,
                                  std::unique_ptr<TRVTagInfo>& TagInfo, String& FallBackInnerText);
    // Adds "Name=Value" when Value is not empty.
    static void AddProperty(TRVStringList& List, std::u16string_view Name, const String& Value);
    // Collapses white space and decodes character references in one pass.
    static String ProcessText(const String& Str, bool KeepSpaces, bool KeepLineBreaks, bool AfterStart,
                              bool BeforeEnd);
    // The same into Out (its content replaced, its room used).
    static void ProcessTextInto(const String& Str, bool KeepSpaces, bool KeepLineBreaks, bool AfterStart,
                                bool BeforeEnd, String& Out);
    // Appends Text with its character references decoded (one level, in one pass).
    static void AppendDecodedText(String& Out, std::u16string_view Text);
    static const TRVTagParser* Instance();
};

// ---------------------------------------------------------------- the reader

enum TRVHTMLProgressStage { rvhtmlprStarting, rvhtmlprRunning, rvhtmlprEnding };
enum TRVHTMLStopReason { rvhtmlsrUnknown, rvhtmlsrEncoding };

using TRVHTMLProgressEvent = std::function<void(TRVHTMLReader* Sender, TRVHTMLProgressStage Stage, Byte PercentDone)>;
using TRVTagHandlerProc = std::function<void(TRVHTMLReader* Sender, TRVTagInfo* TagInfo)>;
using TRVHTMLTextEvent = std::function<void(TRVHTMLReader* Sender, const String& Text)>;
// Supplies the bytes of a linked file; false when not supplied.
using TRVHTMLImportFileEvent = std::function<bool(TRVHTMLReader* Sender, const String& Location, std::string& Content)>;
using TRVBeforeHandlingTableCellEvent =
    std::function<void(TRVHTMLReader* Sender, TRVTagInfo* TableTagInfo, TRVTagInfo* CellTagInfo)>;

struct TRVTagHandler {
    TRVTagHandlerProc StartTagProc, EndTagProc;
};

// Turns an HTML byte stream into element openings, closings and text runs, each seen with the
// computed style of its element (CurrentStyle). Tolerant: it repairs structure as it goes and
// fails only in strict XHTML mode or on internal errors.
class TRVHTMLReader : public rtl::TObject, public TRVCSSReaderHost {
public:
    // Elements nested deeper are not opened (their text stays).
    static constexpr Integer MaxNestingDepth = 1024;
    // Closing an element reopens at most this many formatting elements that were open in it.
    static constexpr Integer MaxReopenedFormattingElements = 16;
    // A formatting element is not reopened when this many equal ones (name and attributes) are open.
    static constexpr Integer MaxEqualFormattingElements = 3;
    // A linked or imported style sheet larger than this is not read.
    static constexpr Int64 MaxExternalCSSSize = 4 * 1024 * 1024;

    TRVHTMLReader();
    ~TRVHTMLReader() override;
    String ClassName() const override { return u"TRVHTMLReader"; }

    // Reads the stream from its position; true on success. CodePage 0: a byte-order mark or a
    // charset declaration decides (a declaration restarts the read once).
    bool LoadFromStream(rtl::TStream* Stream, const String& BasePath, bool StrictXHTMLCheck, TRVCodePage CodePage);

    void RegisterTagHandler(const String& TagName, TRVTagHandlerProc StartTagProc, TRVTagHandlerProc EndTagProc);
    void UnRegisterTagHandler(const String& TagName);
    void RegisterTagsHandler(std::initializer_list<const char16_t*> TagNames, TRVTagHandlerProc StartTagProc,
                             TRVTagHandlerProc EndTagProc);
    void FinalizeRegisterTagHandlers() {}

    // Structure operations used by the tag parsers.
    void TagOpen(TRVTagInfo* TagInfo);
    void TagOpenWithoutText(const String& TagName);
    void TagClose(const String& TagName);
    void TagAutoCloseToIndex(Integer Index);
    // Computes the style of TagInfo as the current style's child. AStyleInfo, when given, is a
    // child style prepared by the caller that the element's rules then apply to; Prepared names
    // the preparation (see PreparationId), 0 when it has no name: an unnamed preparation's style
    // and the styles of its descendants are computed anew, not shared.
    void ApplyStyles(TRVTagInfo* TagInfo, TRVTagParserClass Parser, TRVHTMLStylesInfo* AStyleInfo,
                     uint64_t Prepared = 0);
    void TagCloseStyle();
    void AdjustStyleContextCount() { FStyleContextCount = FContext.Count(); }
    String GetAHref() const;
    void SetNewEncoding(TRVCodePage ACodePage);
    void SetXHTML(bool Value);
    void SetQuirksMode(bool Value) { FIsQuirksMode = Value; }
    bool IsXHTML() const { return FIsXHTML; }
    bool IsQuirksMode() const { return FIsQuirksMode; }
    bool IsEncodingDefined() const;
    bool HasOpenVoidElement() const { return FOpenVoidCount > 0; }
    bool HasOpenTitle() const { return FOpenTitleCount > 0; }

    bool CheckMediaQueries(const TRVStringList* Queries) override;
    bool CheckMediaQueriesStr(const String& Queries) override;
    static bool CheckMediaQuery(const String& Query);

    static bool IsBlockTag(const String& Name);
    static bool IsFormattingTag(const String& Name);
    static bool IsFormattingIsolateTag(const String& Name);
    static bool IsInlineTag(const String& Name);
    static bool IsHeadContentTag(const String& Name);
    bool IsEmptyTag(const String& Name) const;
    static bool IsEmptyTag2(const String& Name);
    // The same questions of an element record (its name's kinds are looked up once per record).
    static bool IsBlockTag(const TRVTagInfo* TagInfo);
    static bool IsEmptyTag2(const TRVTagInfo* TagInfo);

    // Reads the rules of a style-sheet text into the document's rules (priority 1).
    void AddDocumentCSS(const String& Text, const String& BasePath);

    TRVTagInfoStack& Context() { return FContext; }
    TRVCSSList& Styles() { return FStyles; }
    TRVHTMLStylesInfo* CurrentStyle() const { return FCurrentStyle; }
    void SetCurrentStyle(TRVHTMLStylesInfo* Value) { FCurrentStyle = Value; }
    TRVCSSComplexSelectorList& HTMLSelectorList() { return FHTMLSelectorList; }
    TRVStringReader* StringReader() const { return FReader; }
    const String& BasePath() const { return FBasePath; }
    void SetBasePath(const String& Value) { FBasePath = Value; }
    Integer HtmlTagOpenCounter = 0, BodyTagOpenCounter = 0, HeadTagOpenCounter = 0;
    bool WasBodyOpen() const { return FWasBodyOpen; }
    void SetWasBodyOpen(bool Value) { FWasBodyOpen = Value; }
    TRVHTMLStopReason StopReason() const { return FStopReason; }
    // The error of the last failed read (an XHTML error text), empty otherwise.
    const String& LastError() const { return FLastError; }

    TRVHTMLTextEvent OnText, OnTitle, OnScript, OnSVG, OnMath;
    TRVHTMLImportFileEvent OnImportFile;
    TRVBeforeHandlingTableCellEvent OnBeforeHandlingTableCell;
    TRVTagHandlerProc OnCloseTag;
    TRVHTMLProgressEvent OnProgress;
    // Called when a charset declaration makes the read start again from the first byte, before
    // the second pass: a consumer drops what the first pass gave it.
    std::function<void(TRVHTMLReader* Sender)> OnRestart;

    // Progress of the string reader (every 500 steps).
    void ProgressStep();

    void RegisterTagParser(const String& Name, TRVTagParserClass Parser);
    // Takes the elements from Index up off the stack (with their styles), calls Prepare with the
    // style of the parent of the element at Index made current, and puts them back with their
    // styles computed again; the element at Index gets FirstStyle when Prepare gives one.
    // Prepared names what Prepare does to its parent's values (see ApplyStyles).
    void RecomputeStylesFrom(Integer Index, const std::function<TRVHTMLStylesInfo*(TRVHTMLStylesInfo* Parent)>& Prepare,
                             uint64_t Prepared = 0);
    // A name for a preparation of a style that Text describes completely: equal texts get equal
    // names (never 0) while the reader lives.
    uint64_t PreparationId(const String& Text);

protected:
    virtual void RegisterTagParsers();
    void DoLoadExternalCSS(const String& FileName, TRVCodePage DefaultCodePage) override;

private:
    bool ReadStream(rtl::TStream* Stream, TRVCodePage CodePage, bool EncodingDefined);
    void CreateBrowserStyles();
    TRVTagParserClass GetTagParser(TRVTagInfo* TagInfo) const;
    TRVTagParserClass CurrentParser() const;
    void ClassifyTag(TRVTagInfo* TagInfo) const;
    bool ProcessTagOrText(std::unique_ptr<TRVTagInfo>& TagInfo, bool Empty, const String& Text, bool Closed);
    void ProcessPendingText(bool InlineTag);
    bool HandleClosingTag(TRVTagInfo* TagInfo);
    void CloseFormattingElement(Integer Index);
    void CloseToIndex(Integer Index, bool Reopen);
    void CallTagHandlers(TRVTagInfo* TagInfo, bool Empty, bool Closed);
    void PushTag(TRVTagInfo* TagInfo);

    void PopTag();
    void DeleteTag(Integer Index);
    void ComputeTagStyle(TRVTagInfo* TagInfo, TRVTagParserClass Parser, TRVHTMLStylesInfo* AStyleInfo,
                         uint64_t Prepared);
    // Makes a copy of the cached style Shared the current style, as the child of Parent.
    void UseSharedStyle(TRVHTMLStylesInfo* Parent, bool Inline, const TRVHTMLStylesInfo& Shared);
    void ClearStyleCaches();
    // The identity of the open elements (filled in from the bottom where not known).
    uint64_t ContextChain();
    // The identity of TagInfo over the open elements named ParentChain.
    uint64_t ChainOf(const TRVTagInfo* TagInfo, uint64_t ParentChain);
    void PrepareBrowserStyle(TRVHTMLStylesInfo*& BrowserStyle);
    void ValidateStyleCache();
    void DoText(const String& Text);
    void UnwindStyles();

    TRVTagInfoStack FContext;
    std::unique_ptr<TRVHTMLStylesInfo> FRootStyle;
    TRVHTMLStylesInfo* FCurrentStyle = nullptr;
    std::unique_ptr<TRVHTMLStylesInfo> FBrowserStyle;
    TRVCSSList FStyles{true};
    TRVCSSComplexSelectorList FHTMLSelectorList, FBrowserSelectorList;
    std::unordered_map<String, TRVTagParserClass> FTagParsers;  // by lower-cased name
    // The same for names of up to ten lower-case letters and digits, by their packed letters.
    std::unordered_map<uint64_t, TRVTagParserClass> FPackedTagParsers;
    // By lower-cased name. A handler may register or remove handlers while it runs: the ones it
    // replaces or removes go to FRetiredHandlers until the calls return.
    std::unordered_map<String, std::shared_ptr<const TRVTagHandler>> FTagHandlers;
    // Changes with every registration or removal of a handler (unique among readers): a record's
    // cached handler is valid while its generation is this one.
    uint32_t FTagHandlersGeneration = 0;
    void NewHandlersGeneration();
    // Handler calls in progress, and the handlers replaced or removed meanwhile (freed when the
    // outermost call returns).
    Integer FHandlerCallDepth = 0;
    std::vector<std::shared_ptr<const TRVTagHandler>> FRetiredHandlers;
    void RetireHandler(std::shared_ptr<const TRVTagHandler> Handler);
    TRVStringReader* FReader = nullptr;
    String FInnerText;
    // The room of the last text run's processed text, used for the next (busy while its
    // handlers run).
    String FTextScratch;
    bool FTextScratchBusy = false;
    bool FBlockTagOpenedOrClosed = true, FLastTextEndedWithSpace = false;
    bool FIsXHTML = false, FIsQuirksMode = true, FQuirksApplied = false;
    TRVHTMLStopReason FStopReason = rvhtmlsrUnknown;
    String FBasePath;
    TRVCodePage FReadCodePage = 0;
    Integer FBrowserStyleCount = 0;
    bool FBrowserStylesCreatedForTag = false;
    TRVTagInfo* FCurrentTag = nullptr;
    bool FWasBodyOpen = false;
    Integer FStyleContextCount = 0;
    bool FCallProgress = false;
    Int64 FStreamSize = 0, FStreamInitialPosition = 0;
    Byte FProgress = 0;
    bool FStrictXHTMLCheck = false;
    bool FEncodingDefined = false;
    String FLastError;
    // Open elements that matter to every text run or tag, counted instead of searched.
    Integer FOpenVoidCount = 0, FOpenScriptCount = 0, FOpenTitleCount = 0, FOpenStyleCount = 0;

    // Computed styles by what they are computed from: the parent's values (its CacheId), whether
    // the element is inline, the matched rules of the built-in and the document's sheets, the
    // presentational attributes and the style attribute. Elements with equal keys get copies of
    // one computed style instead of applying their declarations again.
    struct TStyleKey {
        uint64_t Parent = 0;
        uint64_t Prepared = 0;  // the caller's preparation of the style (0: none)
        bool Inline = false;
        size_t BrowserRules = 0;  // Rules[0..BrowserRules) come from the built-in sheet
        std::vector<const TRVCSSItem*> Rules;
        String Text;  // presentational declarations and the style attribute, each after its length
        bool operator==(const TStyleKey& Other) const = default;
    };
    struct TStyleKeyHash {
        size_t operator()(const TStyleKey& Key) const;
    };
    static constexpr size_t MaxCachedStyles = 4096;
    std::unordered_map<TStyleKey, std::unique_ptr<TRVHTMLStylesInfo>, TStyleKeyHash> FStyleCache;
    // The key of the element being computed, kept between elements for its buffers.
    TStyleKey FScratchKey;
    // Styles of closed elements, reused for the next elements instead of being made anew.
    static constexpr size_t MaxSpareStyles = 64;
    std::vector<std::unique_ptr<TRVHTMLStylesInfo>> FSpareStyles;
    uint64_t FLastStyleId = 0;
    // Element identities: an element's name, ID, classes and attributes (and its position among
    // its siblings when a selector asks for positions) after the identity of its open ancestors,
    // numbered once each. Equal identities match the same selectors and give the same
    // presentational attributes and style attribute. Numbers are never given twice in a reader,
    // so the table may be emptied at any time.
    // The table holds at most this many contents and characters; a longer content gets a number
    // of its own (it shares nothing).
    static constexpr size_t MaxChainIds = 65536, MaxChainChars = size_t(1) << 22, MaxChainText = 4096;
    size_t FChainChars = 0;
    struct TChainTextEqual {
        bool operator()(const String& A, const String& B) const {
            return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(Char)) == 0;
        }
    };
    // Four characters mixed at a time (the texts are long and hashed once per element).
    struct TChainTextHash {
        size_t operator()(const String& S) const {
            const Char* p = S.data();
            const size_t n = S.size();
            uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
            size_t i = 0;
            for (; i + 4 <= n; i += 4) {
                uint64_t w;
                std::memcpy(&w, p + i, sizeof w);
                h = (h ^ w) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
            }
            uint64_t w = 0;
            std::memcpy(&w, p + i, (n - i) * sizeof(Char));
            h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<String, uint64_t, TChainTextHash, TChainTextEqual> FChainIds;
    // The identities of elements without attributes, classes or ID whose names pack into a
    // number: by the parent's identity, the packed name and the position (0 without positions).
    struct TBareChainKey {
        uint64_t Parent = 0, Name = 0, Position = 0;
        bool operator==(const TBareChainKey& Other) const = default;
    };
    struct TBareChainKeyHash {
        size_t operator()(const TBareChainKey& Key) const {
            uint64_t h = (Key.Parent * 0x9E3779B97F4A7C15ull) ^ Key.Name;
            h = (h ^ (h >> 31) ^ Key.Position) * 0xFF51AFD7ED558CCDull;
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<TBareChainKey, uint64_t, TBareChainKeyHash> FBareChainIds;
    uint64_t FLastChainId = 0, FRootChain = 0;
    bool FChainsWithPositions = false;
    String FChainScratch;
    // Computed styles by the parent's values, the element's identity, its tag parser and whether
    // it is inline: styles of FStyleCache found without matching selectors or reading attributes.
    struct TSharedKey {
        uint64_t Parent = 0, Chain = 0, Prepared = 0;
        const void* Parser = nullptr;
        bool Inline = false;
        bool operator==(const TSharedKey& Other) const = default;
    };
    struct TSharedKeyHash {
        size_t operator()(const TSharedKey& Key) const;
    };
    std::unordered_map<TSharedKey, const TRVHTMLStylesInfo*, TSharedKeyHash> FSharedStyles;
    // Names of preparations by their texts (PreparationId).
    std::unordered_map<String, uint64_t> FPreparationIds;
    uint64_t FLastPreparationId = 0;
    // The rules, selectors and base path the cached styles were computed with.
    Integer FCachedRuleCount = -1, FCachedSelectorCount = -1;
    String FCachedBasePath;
};

// Code page of an HTML or CSS charset name; 0 when unknown.
TRVCodePage RVHTMLCharsetToCodePage(const String& Charset);
