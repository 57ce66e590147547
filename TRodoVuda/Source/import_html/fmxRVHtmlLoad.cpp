/*
 * Turns HTML into items of a rich text document. The entry points set a target and an insertion
 * point, then run a reader whose tag, text and close events call the handlers here. Handlers make
 * items from the current computed style and pass them to one insertion routine, which joins each
 * to the line or paragraph according to a shared content position. A paragraph's bottom space is
 * added later, when its enclosing elements close. While a table is open, the target fields point
 * into the cell being read; they return to the outer container when the cell or table ends.
 */
#include "import_html/fmxRVHtmlLoad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/fmxRVBack.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVListRegistration.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVDocParams.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVInputError.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_html/fmxRVHtmlReadTags.h"
#include "style/fmxRVDefReadProps.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "rtl/StartupCode.h"

namespace {

// Walks up the ancestors stop at these elements, because their boxes are not paragraph boxes: the
// body's margins and padding become document margins, and a cell's padding goes to the table.
// Without the stop, text in a cell would also be indented by the boxes around its table.
bool IsContainerBoundary(const String& Name) {
    return Name == u"body" || Name == u"td" || Name == u"th" || Name == u"caption";
}

// The per-list state of an open ul or ol, kept in its parser data.
class TRVListContainerData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVListContainerData"; }
    // Index in the document's list styles, or -1 before one is chosen. A nested list takes its
    // parent's index, so one tree of nested lists is one list style with several levels.
    Integer ListStyleNo = -1;
    // Index of this list's level inside that list style, counted from 0. The first li may move it
    // to another level that looks like the li.
    Integer ListLevelRV = 0;
    // Level made for the first list nested directly in this one, or -1 while there is none. Later
    // nested lists start from it, so sibling sublists of equal look share a level instead of
    // adding one each.
    Integer FirstChildListLevelRV = -1;
    // False while this list still owns the look of the level it added: its first li then writes
    // its own style there. True from the start when the level came from an earlier sibling list or
    // the level limit was reached, since overwriting it would change markers already placed.
    bool LevelInitialized = false;
    // True until the first li is handled. Just that item may pick another level; later items of
    // the list keep what it picked.
    bool EmptyList = true;
};

// The background colour the style sets; false when it sets none.
bool OwnBackgroundColor(TRVHTMLStylesInfo* St, TRVColor& Color) {
    // Color is left as it was when the result is false, so a caller has to test the result before
    // using it.
    if (!St->HasBackgroundColor()) return false;
    fmx::TAlphaColor c = 0;
    St->GetActualNonMainColor(rvhtmlceBackground, c);
    Color = TRVColor(c);
    return true;
}

// Gives null for a null tag, for a tag that is not a list container, and for a list opened where
// no content was allowed, because DoListStart attaches the data as its last step. Callers treat
// null as a list without markers.
TRVListContainerData* ListDataOf(TRVTagInfo* TagInfo) {
    auto* pd = TagInfo ? dynamic_cast<TRVListContainerTagParserData*>(TagInfo->Data()) : nullptr;
    return pd ? dynamic_cast<TRVListContainerData*>(pd->UserData.get()) : nullptr;
}

// Reads an optional sign followed by digits, after trimming. Empty text, a lone sign and trailing
// characters give Def, so "12px" does not become 12. The magnitude stops at the largest Integer,
// and so the smallest Integer is never parsed; DoLiStart relies on that to tell a missing value
// from a given one.
Integer StrToIntDef(const String& S, Integer Def) {
    String t = rtl::Trim(S);
    if (t.empty()) return Def;
    size_t i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        i = 1;
    }
    if (i >= t.size()) return Def;
    Int64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return Def;
        // The cap is applied after each digit, so the Int64 product cannot overflow however long
        // the digit string is.
        v = std::min<Int64>(v * 10 + (t[i] - u'0'), Int64(std::numeric_limits<Integer>::max()));
    }
    return Integer(neg ? -v : v);
}

// A null tag, or one without an attribute list, reads as an empty string. Where an empty attribute
// must be told from an absent one, RVTagHasAttribute is used instead.
String GetAttr(const TRVTagInfo* TagInfo, const char16_t* Name) {
    return TagInfo && TagInfo->Attributes() ? TagInfo->Attributes()->Values(Name) : String();
}

// The global defaults of loaded documents, or their initial values before the engine's start-up.
const TRVDefaultLoadProperties& DefProps() {
    if (const TRVDefaultLoadProperties* p = RVGlobalDefaultLoadProperties()) return *p;
    static const TRVDefaultLoadProperties fallback;
    return fallback;
}

// These are the styles drawn with a light and a dark side. Callers give them two-colour treatment,
// or a colour of 0 that leaves the shades to the table's raised or lowered style.
bool Is3DBorder(TRVHTMLBorderStyle S) {
    return S == htmlbsGroove || S == htmlbsRidge || S == htmlbsInset || S == htmlbsOutset;
}

}  // namespace

// A counted element whose bottom margin and padding are added to the last paragraph when it
// closes. The record is compared by address only and never read through.
struct TRVHTMLDocumentLoader::TSpaceBelow {
    const TRVTagInfo* Tag;
    TRVStyleLength Space;  // bottom margin and padding, added to the space after
    TRVStyleLength Padding = 0;  // bottom padding, added to the border's and background's offsets
    TRVStyleLength BorderWidth = 0;  // the paragraph border's width, when this element draws it
    // MakeParaStyle walks from the inside out. On reaching the box that draws the border or
    // background it sets the flag on the records gathered so far, that box's own included; boxes
    // further out are recorded later and keep false, as their padding lies outside the frame.
    bool InBorder = false, InBackground = false;  // inside (or being) the border's or background's box
};

// ---------------------------------------------------------------- life

TRVHTMLDocumentLoader::TRVHTMLDocumentLoader(TRVHTMLReaderProperties* AProperties) : FOwnProperties(AProperties) {}

TRVHTMLDocumentLoader::~TRVHTMLDocumentLoader() = default;

// ---------------------------------------------------------------- entry points

bool TRVHTMLDocumentLoader::CheckByteOrderMark(rtl::TStream* AStream, TRVCodePage CodePage) {
    // The three numbers are the code pages of UTF-16 little-endian, UTF-16 big-endian and UTF-8.
    // For another code page the stream is not looked at. A mark that contradicts the stated code
    // page fails the load, a matching one is skipped, and without a mark the stream position stays
    // unchanged.
    if (CodePage != 1200 && CodePage != 1201 && CodePage != 65001) return true;
    const Int64 pos = AStream->Position();
    unsigned char b[3] = {0, 0, 0};
    const Int64 n = AStream->Read(b, 3);
    // The position goes back before the bytes are judged, so the paths that find no mark or a
    // wrong one need no rewinding of their own. The count tests below keep a stream shorter than a
    // mark from matching on the zero filler.
    AStream->SetPosition(pos);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        if (CodePage != 65001) return false;
        AStream->SetPosition(pos + 3);
        return true;
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        if (CodePage != 1200) return false;
        AStream->SetPosition(pos + 2);
        return true;
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        if (CodePage != 1201) return false;
        AStream->SetPosition(pos + 2);
        return true;
    }
    return true;
}

// Common set-up of the two stream entry points. On a null target or a contradicting byte order
// mark it returns false before the loader's fields are touched. DoLoad must follow, since
// InitLoading takes its start values from the fields set here.
bool TRVHTMLDocumentLoader::StartLoading(rtl::TStream* AStream, TCustomRVData* ARVData, TRVCodePage CodePage,
    const String& ABasePath, bool InsertMode, bool Edit, Integer EditIndex) {
    try {
        if (!ARVData || !CheckByteOrderMark(AStream, CodePage)) return false;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    const Integer count = ARVData->ItemCount();
    FRVData = ARVData;
    // An editor names the place, and an index out of range is pulled to the nearest end. Without
    // an editor the content is appended after the existing items.
    FInsertPoint = Edit ? std::clamp<Integer>(EditIndex, 0, count) : count;
    FEditFlag = Edit;
    // True when the HTML will not be the whole document: an editor or insert mode, items already
    // present, or a target that is not the root. The title, meta data and body background are then
    // left alone, and style templates are merged instead of replaced.
    FInsertFlag = Edit || InsertMode || count > 0 || !ARVData->GetFlags().Contains(rvflRoot);
    FBasePath = ABasePath;
    // Stream input has no fragment markers to wait for, so body content is accepted from the
    // start.
    FCanAddContent = true;
    FFragmentMarkers = false;
    return true;
}

bool TRVHTMLDocumentLoader::LoadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool AInsertMode,
    const String& ABasePath, bool XHTMLExt, TRVCodePage CodePage) {
    if (!StartLoading(AStream, ARVData, CodePage, ABasePath, AInsertMode, false, 0)) return false;
    return DoLoad(AStream, XHTMLExt, CodePage);
}

// AIndex is read and written: it enters as the wanted position and leaves as the index of the
// first item added, or -1 when the read added nothing. If StartLoading refuses the input it is not
// changed.
bool TRVHTMLDocumentLoader::InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex,
    const String& ABasePath, bool XHTMLExt, TRVCodePage CodePage) {
    if (!StartLoading(AStream, ARVData, CodePage, ABasePath, true, true, AIndex)) return false;
    bool r = DoLoad(AStream, XHTMLExt, CodePage);
    AIndex = FIndex;
    return r;
}

// Reads the header of the clipboard's HTML format. The offsets in it count bytes from the start of
// the whole string, header included, so they are used on the raw bytes before decoding. Range is
// meaningful only after a true result.
bool TRVHTMLDocumentLoader::ParseCFHTML(const TRVAnsiString& Content, TRVCFHTMLRange& Range) {
    if (Content.compare(0, 8, "Version:") != 0) return false;
    // Returns the digits that follow the first occurrence of Key, or -1 when the key is absent or
    // no digit follows it. "StartHTML:0000000105" gives 105; "StartHTML:-1" gives -1, which sends
    // the caller to the fragment offsets.
    auto number = [&](const char* Key) -> Int64 {
        size_t p = Content.find(Key);
        if (p == TRVAnsiString::npos) return -1;
        p += std::char_traits<char>::length(Key);
        Int64 v = -1;
        while (p < Content.size() && Content[p] >= '0' && Content[p] <= '9') {
            const Int64 d = Content[p] - '0';
            // A number too large for Int64 sticks at the maximum instead of wrapping to a small or
            // negative one. The range test below then rejects it, since it exceeds the content's
            // size.
            v = v < 0 ? d : (v > (std::numeric_limits<Int64>::max() - d) / 10 ? std::numeric_limits<Int64>::max()
                                                                                : v * 10 + d);
            ++p;
        }
        return v;
    };
    Int64 start = number("StartHTML:");
    if (start < 0) start = number("StartFragment:");
    Int64 end = number("EndHTML:");
    if (end < 0) end = number("EndFragment:");
    // An end equal to the size is allowed because End is exclusive. Equal start and end pass as
    // well and give an empty range.
    if (start < 0 || end < 0 || end > Int64(Content.size()) || start > end) return false;
    Range.Start = size_t(start);
    Range.End = size_t(end);
    Range.BasePath.clear();
    size_t p = Content.find("SourceURL:");
    if (p != TRVAnsiString::npos) {
        p += 10;
        size_t e = Content.find_first_of("\r\n", p);
        if (e == TRVAnsiString::npos) e = Content.size();
        String url = rtl::UTF8DecodeLenient(std::string_view(Content).substr(p, e - p));
        if (url.compare(0, 7, u"file://") == 0) url.erase(0, 7);
        if (url.find(u':') != String::npos && !url.empty() && url[0] == u'/') url.erase(0, 1);
        Range.BasePath = RVExtractURLPath(url);
    }
    return true;
}

// Sets the same target fields as StartLoading, but from the clipboard header. The range named by
// the header is parsed whole, so elements and styles ahead of the fragment marker still take
// effect while adding no content.
bool TRVHTMLDocumentLoader::InsertFromClipboardStringEd(const TRVAnsiString& AContent, TCustomRVData* ARVData,
    Integer& AIndex) {
    if (!ARVData) return false;
    TRVCFHTMLRange range;
    if (!ParseCFHTML(AContent, range)) return false;
    std::string bytes = AContent.substr(range.Start, range.End - range.Start);
    rtl::TBytesStream stream(bytes);
    FRVData = ARVData;
    FInsertPoint = std::clamp<Integer>(AIndex, 0, ARVData->ItemCount());
    FEditFlag = true;
    FInsertFlag = true;
    FBasePath = range.BasePath;
    // Only the fragment between the markers is inserted; without markers, everything.
    FFragmentMarkers = AContent.find("<!--StartFragment") != TRVAnsiString::npos ||
                       AContent.find("<!--startfragment") != TRVAnsiString::npos;
    // With markers present, adding stays off until the start marker's handler turns it on. The two
    // spellings searched for above decide this, so without either of them the handlers are not
    // registered and content is accepted at once.
    FCanAddContent = !FFragmentMarkers;
    // The clipboard format is defined as UTF-8, hence the fixed code page.
    bool r = DoLoad(&stream, true, 65001);
    AIndex = FIndex;
    return r;
}

// Runs one load after the target fields are set. A failure gives false but does not remove the
// items already added; tables still open are dropped. The steps after the catch run on success and
// on failure alike, so the loader can be used again.
bool TRVHTMLDocumentLoader::DoLoad(rtl::TStream* AStream, bool XHTMLExt, TRVCodePage CodePage) {
    bool result = false;
    try {
        InitLoading();
        const TRVXHTMLCheck check = FProperties->XHTMLCheck();
        // Strict XHTML parsing applies when the properties demand it, or in automatic mode when
        // the caller's XHTMLExt flag is set.
        const bool strict = check == rvxhtmlcYes || (check == rvxhtmlcAuto && XHTMLExt);
        result = FReader->LoadFromStream(AStream, FBasePath, strict, CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        result = false;
    }
    ResetTables();  // tables left open by a failed read are dropped
    FSpaceBelow.clear();
    FHTMLStyleTemplates.reset();
    // Sent once, after the whole read. ResetTables has by now put FRVData back to the target
    // document, so a read that broke off inside a cell does not send this to the cell.
    if (FStyleTemplatesCreated) FRVData->DoStyleTemplatesChange();
    return result;
}

// Resets what belongs to one load. The reader and its general handlers are kept between loads, so
// a field that describes a single document must be reset here or it carries over into the next
// one.
void TRVHTMLDocumentLoader::InitLoading() {
    FTextStyleCache.clear();
    FTextStyleCacheSheet = nullptr;
    // Three sources in order: the properties given to the constructor, those of the target's root,
    // and a default set made on first need. FProperties is therefore not null after this block.
    FProperties = FOwnProperties;
    if (!FProperties)
        if (TRVDataRootProperties* rp = FRVData->GetRootProperties()) FProperties = rp->HTMLReadProperties();
    if (!FProperties) {
        if (!FDefaultProperties) FDefaultProperties = std::make_unique<TRVHTMLReaderProperties>();
        FProperties = FDefaultProperties.get();
    }
    FRVStyle = FRVData->GetRVStyle();
    // DoLoad catches this and reports a failed load. Everything later looks up and adds styles
    // through FRVStyle, so nothing can be built without it.
    if (!FRVStyle) throw ERodoVudaInputError(u"HTML loader: the document has no style sheet");
    if (!FReader) FReader = std::make_unique<TRVHTMLReader>();
    FTables.clear();
    FInCell = false;
    FTableCellsMade = FTableCellsClaimed = 0;
    // FStartPoint stays put while FInsertPoint moves on with each item. Items below it belonged to
    // the document before the load, which is how LastIsMarker and DoCloseTag avoid touching them.
    FStartPoint = FInsertPoint;
    FLastParaNo = -1;
    FLastParaStyleWasNew = false;
    FParaStart = -1;
    FSpaceBelow.clear();
    RegisterTagHandlers();
    FContentPosition = rvhtmlcpNewPara;
    FFirstTime = true;
    FIndex = -1;
    FFirstInserted = -1;
    FClearLeft = FClearRight = false;
    FCheckpointName.clear();
    FailedBecauseOfProtect = false;
    NonFirstItemsAdded = 0;
    FullReformat = false;
    // New checkpoints are linked behind this one. Past the last item it is the end of the chain;
    // in the middle it has to be searched for, so that the chain keeps the order of the items.
    FPrecedingCP = FInsertPoint >= FRVData->ItemCount() ? FRVData->LastCP : FRVData->FindCPBeforeItem(FInsertPoint);
    // Paragraph styles below this count existed before the load. DoCloseTag replaces only styles
    // at or above it.
    FParaStylesAtStart = FRVStyle->ParaStyles()->Count();
    TRVDataRootProperties* rp = FRVData->GetRootProperties();
    FUseStyleTemplates = rp && rp->UseStyleTemplates;
    FStyleTemplateInsertMode = rp ? rp->StyleTemplateInsertMode : rvstimUseTargetFormatting;
    // The first flag stops a second body element from building the templates again; the second
    // tells DoLoad that the document has to be notified at the end.
    FStyleTemplatesTried = FStyleTemplatesCreated = false;
    FHTMLStyleTemplates.reset();
}

// A late charset declaration makes the reader start again from the first byte: what the first
// pass added is removed, so the content appears once.
void TRVHTMLDocumentLoader::DiscardLoaded() {
    FTextStyleCache.clear();
    // Has to come before the deletion: if the restart happens inside a cell, FRVData and
    // FInsertPoint refer to that cell until this call restores the target document's values.
    ResetTables();
    FTableCellsMade = FTableCellsClaimed = 0;
    // Only items this load inserted are removed (text that the editor merged into the caret's
    // own item stays).
    const Integer first = FFirstInserted >= 0 ? FFirstInserted : FInsertPoint;
    // In editing mode the checkpoints of inserted items are not in the document's chain yet
    // (the editor links them after the read): they are freed here, not by the deletion, which
    // would count them off the document's checkpoints.
    if (FEditFlag)
        for (Integer i = first; i < FInsertPoint && i < FRVData->ItemCount(); ++i) {
            TCustomRVItemInfo* item = FRVData->GetItem(i);
            TRVCPInfo* cp = item->Checkpoint;
            // A checkpoint with no neighbours that is not the document's first one is in no chain
            // and can be deleted directly. One that is linked stays on its item and goes with
            // DeleteItems, which keeps the chain whole.
            if (cp && !cp->Prev && !cp->Next && FRVData->FirstCP != cp) {
                item->Checkpoint = nullptr;
                delete cp;
            }
        }
    if (FInsertPoint > first) FRVData->DeleteItems(first, FInsertPoint - first);
    // From here the fields return to their values at the start of the load, with the insertion
    // point back where the first item went in. A field left out would make the second pass
    // continue the state of the first, for example by joining its first text to a paragraph that
    // is gone.
    FInsertPoint = first;
    FStartPoint = first;
    FIndex = -1;
    FFirstInserted = -1;
    FFirstTime = true;
    NonFirstItemsAdded = 0;
    FContentPosition = rvhtmlcpNewPara;
    FLastParaNo = -1;
    FParaStart = -1;
    FSpaceBelow.clear();
    FCheckpointName.clear();
    FClearLeft = FClearRight = false;
    // The second pass meets the fragment markers again, so content is held back until the start
    // marker, as at first.
    FCanAddContent = !FFragmentMarkers;
    FPrecedingCP = FInsertPoint >= FRVData->ItemCount() ? FRVData->LastCP : FRVData->FindCPBeforeItem(FInsertPoint);
}

// Runs for each load but does its main part once. The two marker handlers are set or removed each
// time, because one loader may first read a clipboard fragment and then a plain stream.
void TRVHTMLDocumentLoader::RegisterTagHandlers() {
    TRVHTMLReader* R = FReader.get();
    if (FFragmentMarkers) {
        R->RegisterTagHandler(u"!--startfragment--", [this](TRVHTMLReader*, TRVTagInfo*) { FCanAddContent = true; },
                              nullptr);
        R->RegisterTagHandler(u"!--endfragment--", [this](TRVHTMLReader*, TRVTagInfo*) { FCanAddContent = false; },
                              nullptr);
    } else {
        R->UnRegisterTagHandler(u"!--startfragment--");
        R->UnRegisterTagHandler(u"!--endfragment--");
    }
    if (FTagHandlersRegistered) return;
    FTagHandlersRegistered = true;
    // Wraps a member function as a reader callback bound to this loader. The reader belongs to the
    // loader, and the callbacks live no longer than the object they capture.
    auto start = [this](void (TRVHTMLDocumentLoader::*M)(TRVTagInfo*)) -> TRVTagHandlerProc {
        return [this, M](TRVHTMLReader*, TRVTagInfo* T) { (this->*M)(T); };
    };
    R->RegisterTagHandler(u"body", start(&TRVHTMLDocumentLoader::DoBodyStart), nullptr);
    R->RegisterTagHandler(u"br", start(&TRVHTMLDocumentLoader::DoBr), nullptr);
    R->RegisterTagHandler(u"wbr", start(&TRVHTMLDocumentLoader::DoWbr), nullptr);
    R->RegisterTagHandler(u"img", start(&TRVHTMLDocumentLoader::DoImg), nullptr);
    R->RegisterTagHandler(u"hr", start(&TRVHTMLDocumentLoader::DoHr), nullptr);
    R->RegisterTagHandler(u"a", start(&TRVHTMLDocumentLoader::DoA), nullptr);
    R->RegisterTagHandler(u"meta", start(&TRVHTMLDocumentLoader::DoMeta), nullptr);
    R->RegisterTagsHandler({u"address", u"article", u"aside", u"blockquote", u"center", u"dd", u"details", u"dir",
                            u"div", u"dl", u"dt", u"fieldset", u"figcaption", u"figure", u"footer", u"h1", u"h2",
                            u"h3", u"h4", u"h5", u"h6", u"head", u"header", u"hgroup", u"listing", u"main", u"menu",
                            u"nav", u"p", u"pre", u"section", u"summary", u"caption"},
                           start(&TRVHTMLDocumentLoader::DoBlockStart), start(&TRVHTMLDocumentLoader::DoBlockEnd));
    R->RegisterTagHandler(u"table", start(&TRVHTMLDocumentLoader::DoTableStart),
                          start(&TRVHTMLDocumentLoader::DoTableEnd));
    // No end handler is needed: a row group lasts until the next group's first row, or to the end
    // of the table.
    R->RegisterTagsHandler({u"thead", u"tbody", u"tfoot"}, start(&TRVHTMLDocumentLoader::DoRowGroupStart), nullptr);
    R->RegisterTagHandler(u"tr", start(&TRVHTMLDocumentLoader::DoTRStart), start(&TRVHTMLDocumentLoader::DoBlockEnd));
    // Sets the column index in the table's parser data before the cell itself is handled, because
    // widths from col and colgroup elements are found through that index.
    R->OnBeforeHandlingTableCell = [this](TRVHTMLReader*, TRVTagInfo* Table, TRVTagInfo* Cell) {
        DoBeforeHandlingTableCell(Table, Cell);
    };
    R->RegisterTagHandler(u"li", start(&TRVHTMLDocumentLoader::DoLiStart), start(&TRVHTMLDocumentLoader::DoLiEnd));
    R->RegisterTagsHandler({u"ul", u"ol"}, start(&TRVHTMLDocumentLoader::DoListStart),
                           start(&TRVHTMLDocumentLoader::DoBlockEnd));
    R->RegisterTagsHandler({u"td", u"th"}, start(&TRVHTMLDocumentLoader::DoCellStart),
                           start(&TRVHTMLDocumentLoader::DoCellEnd));
    R->OnText = [this](TRVHTMLReader*, const String& T) { DoText(T); };
    R->OnTitle = [this](TRVHTMLReader*, const String& T) { DoTitle(T); };
    R->OnSVG = [this](TRVHTMLReader*, const String& T) { DoSVG(T); };
    R->OnCloseTag = [this](TRVHTMLReader*, TRVTagInfo* T) { DoCloseTag(T); };
    R->OnRestart = [this](TRVHTMLReader*) { DiscardLoaded(); };
    // External files come only through the application's event. Without a handler, without a
    // stream, or with more bytes left than the reader's CSS limit, the import is refused and the
    // read goes on. Size is measured from the stream's current position, so a handler may return
    // one that is already advanced.
    R->OnImportFile = [this](TRVHTMLReader*, const String& Location, std::string& Content) -> bool {
        TRVDataRootEvents* ev = FRVData ? FRVData->GetRootEvents() : nullptr;
        if (!ev || !ev->OnImportFile) return false;
        std::unique_ptr<rtl::TStream> s(ev->ImportFile(Location));
        if (!s) return false;
        const Int64 size = s->Size() - s->Position();
        if (size < 0 || size > TRVHTMLReader::MaxExternalCSSSize) return false;
        Content.resize(size_t(size));
        if (size > 0) s->ReadBuffer(Content.data(), size);
        return true;
    };
}

// ---------------------------------------------------------------- content position and items

bool TRVHTMLDocumentLoader::CanAdd() const {
    // Content is accepted inside the body, between fragment markers if there are any, and not from
    // invisible elements when hidden text is to be skipped. An element without a computed style
    // counts as visible.
    if (!FCanAddContent || FReader->BodyTagOpenCounter <= 0) return false;
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    return !(st && FProperties->SkipHiddenText() && !st->IsVisible());
}

TCustomRVItemInfo* TRVHTMLDocumentLoader::LastItem() const {
    // The item just before the insertion point. It can be one the document had before the load,
    // and it is null at the very start of a container.
    return FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount() ? FRVData->GetItem(FInsertPoint - 1) : nullptr;
}

bool TRVHTMLDocumentLoader::LastIsMarker() const {
    TCustomRVItemInfo* it = LastItem();
    // The comparison with FStartPoint limits this to markers made by this load in the current
    // container. A marker the document already had just before the insertion point does not
    // attract the new text.
    return it && FInsertPoint > FStartPoint && it->StyleNo == rvsListMarker;
}

void TRVHTMLDocumentLoader::NoteCheckpoint(TRVTagInfo* TagInfo) {
    // The name waits for the next item that is added, which takes it in AddItem. If two elements
    // with an ID open before any content, the inner one's ID replaces the outer one's.
    if (TagInfo && FProperties->IDAsCheckpoints() && !TagInfo->ID().empty()) FCheckpointName = TagInfo->ID();
}

void TRVHTMLDocumentLoader::NoteClear() {
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!st) return;
    // The flags add up until an item uses them: a left clear followed by a right clear, with
    // nothing added between, makes the next item clear both sides.
    if (st->Clear() == htmlcLeft || st->Clear() == htmlcBoth) FClearLeft = true;
    if (st->Clear() == htmlcRight || st->Clear() == htmlcBoth) FClearRight = true;
}

// The one place where finished items enter the document or a cell. It takes ownership of Item,
// even when it throws. The first item of a load goes through InsertFirstRVFItem, where an editor
// may merge or refuse it; later ones, and those in cells, are inserted directly. The pending clear
// flags and checkpoint name are used up here.
void TRVHTMLDocumentLoader::AddItem(TRVUnicodeString& Text, TCustomRVItemInfo* Item) {
    std::unique_ptr<TCustomRVItemInfo> owned(Item);
    // The content position becomes two flags: continuing sets "same as previous", a new line sets
    // BR, and a new paragraph sets neither.
    Item->SetSameAsPrev(FContentPosition == rvhtmlcpContinuePara);
    Item->SetBR(FContentPosition == rvhtmlcpNewLine);
    if (FClearLeft) Item->SetClearLeft(true);
    if (FClearRight) Item->SetClearRight(true);
    FClearLeft = FClearRight = false;
    TCustomRVItemInfo* before = LastItem();
    // An item of full width, such as a rule, fills its own paragraph. Nothing may continue its
    // line, so the item after it is forced to start a paragraph, just as the full-width item
    // itself is below.
    const bool afterFullWidth = before && before->GetBoolValue(rvbpFullWidth);
    const bool fullWidth = Item->GetBoolValue(rvbpFullWidth);
    if (fullWidth) {
        Item->SetSameAsPrev(false);
        Item->SetBR(false);
    }
    std::unique_ptr<TRVCPInfo> cp;
    if (!FCheckpointName.empty()) {
        cp = std::make_unique<TRVCPInfo>();
        cp->Name = FCheckpointName;
        // Cleared as soon as it is taken, so that one name marks one item.
        FCheckpointName.clear();
    }
    const bool startsPara = !Item->SameAsPrev() && !Item->BR();
    Integer index = FInsertPoint;
    if (FFirstTime) {
        if (!FEditFlag && (index == 0 || afterFullWidth)) {
            Item->SetSameAsPrev(false);
            Item->SetBR(false);
        }
        // In an editor the checkpoint has to be on the item before the hand-over, because the
        // editor links it and may not give the item back.
        if (FEditFlag && cp) {
            cp->ItemInfo = Item;
            Item->Checkpoint = cp.release();
        }
        TCustomRVItemInfo* item = owned.release();
        bool fullReformat = false;
        Integer newListNo = -1;
        if (!FRVData->InsertFirstRVFItem(index, Text, item, FEditFlag, fullReformat, newListNo)) {
            delete item;
            FailedBecauseOfProtect = true;
            // The refusal ends the whole load: DoLoad turns the exception into false, and
            // FailedBecauseOfProtect lets the caller tell this case from a reading error.
            throw ERodoVudaInputError(u"HTML loader: insertion refused");
        }
        if (fullReformat) FullReformat = true;
        // A null item means its content now lives in an item of the document. Nothing was added to
        // the list, FFirstTime stays true, and the next item takes the same first-item path. The
        // first such position is reported as the index of the load.
        if (!item) {
            // The editor took the item into its own paragraph.
            FInsertPoint = index;
            if (FIndex < 0) FIndex = index;
            return;
        }
        FFirstTime = false;
        item->AfterLoading(rvlfHTML);
        FIndex = index;
        FFirstInserted = index;
        FInsertPoint = index + 1;
        Item = item;
    } else {
        // A continuation needs something to continue. At the start of a container, or after a
        // full-width item, the new item opens a paragraph whatever the content position says.
        if ((Item->SameAsPrev() || Item->BR()) && (afterFullWidth || !before)) {
            Item->SetSameAsPrev(false);
            Item->SetBR(false);
        }
        Item->Inserting(FRVData, Text, true);
        FRVData->Items()->InsertObject(index, Text, Item);
        // Released only after the list holds the pointer, so a failure in the steps above still
        // frees the item.
        owned.release();
        Item->Inserted(FRVData, index);
        Item->AfterLoading(rvlfHTML);
        FRVData->DoOnAddSpecialItem(index);
        ++FInsertPoint;
        // Counts items of the target document alone. A table filled with many cell items adds one.
        if (!FInCell) ++NonFirstItemsAdded;
    }
    if (cp) {
        // The editor links the checkpoints of the items it inserts; a cell of a table being
        // built is a document of its own, whose chain takes them at once.
        if (FEditFlag && !FInCell) {
            cp->ItemInfo = Item;
            Item->Checkpoint = cp.release();
        } else {
            // Linked straight away behind the last known checkpoint, and the count is raised by
            // hand along with it.
            TRVCPInfo* raw = cp.release();
            FRVData->SetCP(Item, FPrecedingCP, raw);
            ++FRVData->CPCount;
        }
    }
    if (Item->Checkpoint) FPrecedingCP = Item->Checkpoint;
    if (startsPara || !Item->SameAsPrev()) {
        // Remembers where the current paragraph begins. An item after a line break does not move
        // it, so DoCloseTag can restyle all the lines of that paragraph.
        if (!Item->SameAsPrev() && !Item->BR()) FParaStart = FInsertPoint - 1;
    }
    FContentPosition = rvhtmlcpContinuePara;
}

// Turns a link address into the item's tag in fixed steps: percent-decoding unless the document
// keeps encoded addresses, then expansion against the base path, then the application's event.
// Addresses starting with # are not expanded, so they go on pointing inside the document. The
// event may change style, tag and text; without one the address becomes the tag.
void TRVHTMLDocumentLoader::ReadLink(const String& Link, Integer& StyleNo, TRVTag& Tag, TRVUnicodeString& Text) {
    String target = Link;
    if (!FRVData->GetOptions().Contains(rvoPercentEncodedURL)) target = RVDecodeURL(target, true);
    if (FProperties->BasePathLinks() && !FBasePath.empty() && !target.empty() && target[0] != u'#')
        target = RVExpandRelativePath(target, FBasePath);
    if (TRVDataRootEvents* ev = FRVData->GetRootEvents())
        ev->ReadHyperlink(FRVData, target, String(), rvlfHTML, StyleNo, Tag, Text);
    else
        Tag = target;
}

// Takes the title of the innermost element that has one. The search ends at the nearest a element
// after looking at its own title, so a link without a title shows none, even inside a paragraph
// that has one.
String TRVHTMLDocumentLoader::GetHint() const {
    TRVTagInfoStack& stack = FReader->Context();
    for (Integer i = stack.Count() - 1; i >= 0; --i) {
        TRVTagInfo* t = stack.GetItem(i);
        if (RVTagHasAttribute(t, u"title")) return GetAttr(t, u"title");
        if (t->TagName() == u"a") break;
    }
    return String();
}

void TRVHTMLDocumentLoader::AddText(const String& Text) {
    if (!CanAdd()) return;
    // An empty string makes an item only where one is needed to hold a place: at the start of a
    // line or paragraph, as the first item, or after a list marker. In running text it would be an
    // item without effect.
    if (Text.empty() && FContentPosition == rvhtmlcpContinuePara && FInsertPoint > FStartPoint && !LastIsMarker())
        return;
    const String link = FReader->GetAHref();
    // The paragraph style comes first because, with style templates, the text style depends on the
    // template of its paragraph.
    const Integer paraNo = GetParaNo(nullptr);
    Integer styleNo = GetTextStyleNo(!link.empty(), paraNo);
    TCustomRVItemInfo* item = RVCreateItem(styleNo, FRVData);
    if (!item) return;
    std::unique_ptr<TCustomRVItemInfo> owned(item);
    item->StyleNo = styleNo;
    item->ParaNo = paraNo;
    TRVUnicodeString text = Text;
    if (!link.empty()) {
        TRVTag tag;
        // The event may replace the style and the text, so StyleNo is set again afterwards and the
        // changed text is what AddItem receives.
        ReadLink(link, styleNo, tag, text);
        item->StyleNo = styleNo;
        item->Tag = tag;
    }
    item->Hint = GetHint();
    item->BeforeLoading(rvlfHTML);
    AddItem(text, owned.release());
    // Marks the open elements as having content. MakeParaStyle reads this mark to give a box's top
    // margin and padding to its first paragraph alone.
    FReader->Context().SetHasContent();
}

// Splits the text at CR, LF or CRLF and starts a paragraph after each break. "a\n\nb" adds "a",
// then an empty item because the position is already at a new paragraph, then "b". A break at the
// very end adds nothing by itself: it leaves the position at a new paragraph for what follows.
void TRVHTMLDocumentLoader::DoText(const String& Text) {
    size_t start = 0;
    for (;;) {
        size_t p = Text.find_first_of(u"\r\n", start);
        if (p == String::npos) {
            if (start < Text.size() || start == 0) AddText(Text.substr(start));
            return;
        }
        if (p > start) AddText(Text.substr(start, p - start));
        else if (CanAdd() && FContentPosition != rvhtmlcpContinuePara)
            AddText(String());  // an empty line
        if (CanAdd()) FContentPosition = rvhtmlcpNewPara;
        start = p + 1;
        // CRLF counts as one break; otherwise an extra empty line would appear between the lines.
        if (Text[p] == u'\r' && start < Text.size() && Text[start] == u'\n') ++start;
        if (start >= Text.size()) return;
    }
}

// ---------------------------------------------------------------- handlers

void TRVHTMLDocumentLoader::DoBodyStart(TRVTagInfo* TagInfo) {
    // Templates are made before the checks below, as they are needed for insertions too, while the
    // rest of the handler applies only when the HTML is the whole document.
    CreateStyleTemplates(TagInfo);
    // The reader may open an implicit body before the document's own: the last one opened wins.
    if (FInsertFlag || FEditFlag || !FProperties->ReadBackground()) return;
    auto* control = dynamic_cast<TCustomRodoVuda*>(FRVData->GetAbsoluteRootData()->GetParentControl());
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!control || !st) return;
    // The body's margin and padding on each side become the document's margins.
    const double f = FontSizeDouble(st);
    // Adds one side's margin and padding, counting an auto margin or a negative value as 0, and
    // converts the sum to whole pixels between 0 and 100000.
    auto side = [&](TRVHTMLSizeWithAuto& M, TRVHTMLSize& P) {
        const TRVStyleLength v = (M.Auto ? 0 : std::max<TRVStyleLength>(0, SizeOrZero(M, f))) +
                                 std::max<TRVStyleLength>(0, SizeOrZero(P, f));
        return TRVPixelLength(std::clamp<double>(std::round(FRVStyle->GetAsStandardPixels(v)), 0, 100000));
    };
    control->SetLeftMargin(side(st->MarginLeft(), st->PaddingLeft()));
    control->SetTopMargin(side(st->MarginTop(), st->PaddingTop()));
    control->SetRightMargin(side(st->MarginRight(), st->PaddingRight()));
    control->SetBottomMargin(side(st->MarginBottom(), st->PaddingBottom()));
    fmx::TAlphaColor back = 0;
    if (st->HasBackgroundColor()) st->GetActualNonMainColor(rvhtmlceBackground, back);
    // A colour of 0 is fully transparent. The document needs an opaque one, so it becomes white.
    control->SetColor(back != 0 ? TRVColor(back) : TRVColor(0xFFFFFFFF));
    if (st->BackgroundImageUrl().empty()) return;
    // No placeholder is asked for, so a background that cannot be loaded leaves the document
    // without a picture. The graphic stays owned here and is freed when the handler returns.
    std::unique_ptr<TRVGraphicFM> g(LoadPicture(st->BackgroundImageUrl(), false, 0, 0));
    if (!g) return;
    TRVBackgroundProperties* bp = control->BackgroundProperties();
    if (TRVPictureFM* pic = control->BackgroundPicture()) {
        pic->SetGraphic(g.get());
    } else
        bp->AssignImage(g.get(), FRVData, true, control);
    ReadBackgroundProperties(st, bp, true);
    bp->SetVisible(true);
}

void TRVHTMLDocumentLoader::DoBlockStart(TRVTagInfo* TagInfo) {
    // Right after a list marker the position is kept, so in "<li><p>text" the text stands on the
    // marker's line instead of leaving an empty list item above it.
    if (!LastIsMarker()) FContentPosition = rvhtmlcpNewPara;
    NoteCheckpoint(TagInfo);
    NoteClear();
}

void TRVHTMLDocumentLoader::DoBlockEnd(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    // No item is added. The new paragraph arises with the next content, so a run of closing tags
    // leaves no empty paragraphs behind.
    FContentPosition = rvhtmlcpNewPara;
}

void TRVHTMLDocumentLoader::DoBr(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    // Noted before the test below, so a br that adds nothing can still pass its clear on to the
    // next item.
    NoteClear();
    if (!CanAdd()) return;
    // A line with nothing on it needs an empty item to exist. After "text", the first br only
    // moves the position to a new line; a second br finds that line empty, adds the empty item,
    // and one blank line results.
    if (FContentPosition != rvhtmlcpContinuePara) AddText(String());
    FContentPosition = rvhtmlcpNewLine;
}

void TRVHTMLDocumentLoader::DoWbr(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    // A zero-width space gives the text a place to break without showing anything.
    AddText(String(1, char16_t(0x200B)));
}

void TRVHTMLDocumentLoader::DoA(TRVTagInfo* TagInfo) {
    NoteCheckpoint(TagInfo);
    // A non-empty name overrides the ID noted just before, since both feed the same pending
    // checkpoint.
    if (RVTagHasAttribute(TagInfo, u"name") && !GetAttr(TagInfo, u"name").empty()) FCheckpointName = GetAttr(TagInfo, u"name");
}

void TRVHTMLDocumentLoader::DoTitle(const String& Text) {
    if (FInsertFlag || FEditFlag || !FProperties->ReadDocParameters()) return;
    if (TRVDocParameters* dp = FRVData->GetDocParameters(true)) dp->Title = Text;
}

void TRVHTMLDocumentLoader::DoMeta(TRVTagInfo* TagInfo) {
    // As for the title, document properties are taken only when the HTML is the whole document; an
    // inserted piece must not rename its host.
    if (FInsertFlag || FEditFlag || !FProperties->ReadDocParameters()) return;
    const String name = rtl::LowerCase(GetAttr(TagInfo, u"name"));
    if (name != u"description" && name != u"author") return;
    if (TRVDocParameters* dp = FRVData->GetDocParameters(true)) {
        if (name == u"description")
            dp->Comments = GetAttr(TagInfo, u"content");
        else
            dp->Author = GetAttr(TagInfo, u"content");
    }
}

// Adds the bottom margin, padding and border width of the closing element to the last paragraph.
// When that paragraph's style was made it was not yet known to be the last one in the box. In
// "<div><p>a</p><p>b</p></div>" the div's space goes to "b", because starting "b" renewed the
// records and "a" no longer has one.
void TRVHTMLDocumentLoader::DoCloseTag(TRVTagInfo* TagInfo) {
    if (FLastParaNo < 0 || FSpaceBelow.empty()) return;
    TRVStyleLength add = 0, borderPad = 0, backPad = 0;
    bool found = false;
    for (auto it = FSpaceBelow.begin(); it != FSpaceBelow.end();) {
        if ((*it)->Tag == TagInfo) {
            const TSpaceBelow& r = **it;
            add += r.Space + r.BorderWidth;
            // The padding also lies inside the frame, so besides the space after the paragraph it
            // widens the bottom offset of the border or background that encloses it.
            if (r.InBorder) borderPad += r.Padding;
            if (r.InBackground) backPad += r.Padding;
            found = true;
            it = FSpaceBelow.erase(it);
        } else
            ++it;
    }
    if (!found || (add <= 0 && borderPad <= 0 && backPad <= 0) || FLastParaNo >= FRVStyle->ParaStyles()->Count())
        return;
    // A paragraph style may be shared with other paragraphs, so a changed copy is looked up
    // instead of altering the style in place.
    TParaInfo copy;
    copy.Assign(FRVStyle->ParaStyles()->GetItem(FLastParaNo));
    copy.SetSpaceAfter(copy.SpaceAfter() + add);
    if (borderPad > 0) copy.Border()->BorderOffsets()->SetBottom(copy.Border()->BorderOffsets()->Bottom() + borderPad);
    if (backPad > 0)
        copy.Background()->BorderOffsets()->SetBottom(copy.Background()->BorderOffsets()->Bottom() + backPad);
    const Integer old = FLastParaNo;
    // A style this load made for the last paragraph alone is replaced rather than left unused.
    if (FLastParaStyleWasNew && old == FRVStyle->ParaStyles()->Count() - 1 && old >= FParaStylesAtStart)
        FRVStyle->ParaStyles()->Delete(old);
    // Counted after the possible deletion. With five styles and the last one removed the count is
    // 4, and a result of 4 from FindParaStyle then means that a new style was added.
    const Integer count = FRVStyle->ParaStyles()->Count();
    const Integer newNo = FRVStyle->FindParaStyle(&copy);
    FLastParaStyleWasNew = newNo >= count;
    if (FLastParaStyleWasNew) FRVData->AfterAddStyle(FRVStyle->ParaStyles()->GetItem(newNo));
    // The items of the last paragraph take the new style.
    const Integer first = std::max(FIndex >= 0 && !FInCell ? FIndex : FStartPoint, FParaStart);
    // Goes back from the last item to the one that opens the paragraph. The loop stops at an item
    // with another style number and at the paragraph's first item, so earlier paragraphs keep
    // their style even when it is the same one.
    for (Integer i = FInsertPoint - 1; i >= first && i >= 0; --i) {
        TCustomRVItemInfo* it = FRVData->GetItem(i);
        if (it->ParaNo != old) break;
        it->ParaNo = newNo;
        if (!it->SameAsPrev() && !it->BR()) break;
    }
    // Lets the next closing element add to the same paragraph: after the inner p closes, an
    // enclosing div builds on the changed style.
    FLastParaNo = newNo;
}

// ---------------------------------------------------------------- lengths and styles

double TRVHTMLDocumentLoader::FontSizeDouble(const TRVHTMLStylesInfo* Style) const {
    // Returns twice the size in points, a unit that the other methods halve where they need
    // points. A missing, non-finite or non-positive size falls back to the default, and 1638
    // points is the cap. For 10.6 points the result is 22 when rounding to points, 21 for half
    // points and 21.2 otherwise.
    const double defDouble = DefProps().DefaultFontSizeDouble();
    double pt = Style ? Style->GetFontSize(defDouble / 2) : defDouble / 2;
    if (!std::isfinite(pt) || pt <= 0) pt = defDouble / 2;
    pt = std::min(pt, 1638.0);
    switch (FProperties->FontSizePrecision()) {
        case rvfpPoints: return std::max(1.0, std::round(pt)) * 2;
        case rvfpHalfPoints: return std::max(1.0, std::round(pt * 2));
        default: return pt * 2;
    }
}

bool TRVHTMLDocumentLoader::BestWidthOf(const TRVHTMLSizeWithAuto& Width, double FontSizeDouble,
                                        Integer& Value) const {
    // One number carries both kinds of width: a positive value is a length in style units, a
    // negative one a percentage, so 50% gives -50 and anything above 100% gives -100. Auto, zero
    // and negative widths give false and leave Value alone.
    if (Width.Auto) return false;
    if (Width.Units == htmluPercent) {
        if (!(Width.Value > 0 && std::isfinite(Width.Value))) return false;
        Value = -TRVHTMLLength(std::lround(std::min(Width.Value, 100.0)));
        return true;
    }
    TRVStyleLength v = 0;
    if (!SizeToUnits(Width, FontSizeDouble, v) || v <= 0) return false;
    Value = v;
    return true;
}

bool TRVHTMLDocumentLoader::SizeToUnits(const TRVHTMLSize& Size, double FontSizeDouble,
                                        TRVStyleLength& Value) const {
    // All units pass through CSS pixels at 96 to the inch, and a number without a unit counts as
    // pixels. FontSizeDouble is in half-points: 2em at 12 points is 2 * 24 / 2 * 96 / 72 = 32
    // pixels. Percentages and unknown units give false, as there is nothing here to measure them
    // against, and Value stays unchanged.
    double px;
    const double v = Size.Value;
    switch (Size.Units) {
        case htmluNone: case htmluPX: px = v; break;
        case htmluPT: px = v * 96 / 72; break;
        case htmluPC: px = v * 16; break;
        case htmluIN: px = v * 96; break;
        case htmluCM: px = v * 96 / 2.54; break;
        case htmluMM: px = v * 96 / 25.4; break;
        case htmluQ: px = v * 96 / 25.4 / 4; break;
        case htmluEM: px = v * FontSizeDouble / 2 * 96 / 72; break;
        case htmluEX: px = v * FontSizeDouble / 4 * 96 / 72; break;
        case htmluREM: px = v * DefProps().DefaultFontSizeDouble() / 2 * 96 / 72; break;
        default: return false;
    }
    if (!std::isfinite(px)) return false;
    // Bounds the value before the unit conversion, so an absurd length in the HTML cannot overflow
    // the layout's integers.
    px = std::clamp(px, -1e6, 1e6);
    Value = FRVStyle->HTMLPixelsToUnits(float(px));
    return true;
}

// One border for a box with a border per side: the sides that show (a style, a colour that is
// not transparent, a width of at least 1) give the average width, and the colour most of them
// vote for (the first of equals). 3D styles in the text colour vote the greys they are drawn
// with; an explicit colour is darkened on the shaded sides. False when no side shows.
bool TRVHTMLDocumentLoader::BorderByVote(TRVHTMLStylesInfo* St, double FontSizeDouble, TRVStyleLength& Width,
                                         TRVColor& Color) const {
    struct Side {
        TRVHTMLBorderStyle Style;
        TRVHTMLSize* Width;
        TRVHTMLColorEnum Color;
        bool Shaded;  // left and top for inset, right and bottom for outset
    };
    const Side sides[4] = {
        {St->BorderLeftStyle(), &St->BorderLeftWidth(), rvhtmlceBorderLeft, St->BorderLeftStyle() == htmlbsInset},
        {St->BorderTopStyle(), &St->BorderTopWidth(), rvhtmlceBorderTop, St->BorderTopStyle() == htmlbsInset},
        {St->BorderRightStyle(), &St->BorderRightWidth(), rvhtmlceBorderRight, St->BorderRightStyle() == htmlbsOutset},
        {St->BorderBottomStyle(), &St->BorderBottomWidth(), rvhtmlceBorderBottom,
         St->BorderBottomStyle() == htmlbsOutset},
    };
    Int64 total = 0;
    Integer n = 0;
    TRVColor votes[4] = {};
    Integer counts[4] = {};
    Integer nColors = 0;
    // Each side that shows adds its width and one vote for its colour. Three red sides of width 2
    // and a blue one of width 4 give a red border of 10 / 4 = 2, as the division drops the
    // fraction.
    for (const Side& sd : sides) {
        if (sd.Style == htmlbsNone || sd.Style == htmlbsHidden || St->IsTransparentColor(sd.Color)) continue;
        TRVStyleLength w = 0;
        if (!SizeToUnits(*sd.Width, FontSizeDouble, w) || w < 1) continue;
        total += w;
        ++n;
        TRVColor c;
        const TRVHTMLColor& hc = St->GetColorProp(sd.Color);
        // With the text colour in use, a 3D side is given the grey it would be drawn in, so that
        // its vote stands for what the reader would see.
        if (hc.UseCurrentColor) {
            if (sd.Style == htmlbsGroove || sd.Style == htmlbsRidge)
                c = 0xFFD3D3D3;
            else if (sd.Style == htmlbsInset || sd.Style == htmlbsOutset)
                c = sd.Shaded ? 0xFFA9A9A9 : 0xFFF5F5F5;
            else
                c = TRVColor(St->Color());
        } else {
            c = TRVColor(hc.Color);
            if (sd.Shaded) c = RVScaleColorLightness(c, 0.66);
        }
        Integer k = 0;
        while (k < nColors && votes[k] != c) ++k;
        if (k == nColors) votes[nColors++] = c;
        ++counts[k];
    }
    if (n == 0) {
        Width = 0;
        // The outputs are still filled when no side shows, but the false result tells the caller
        // to draw no border.
        Color = TRVColor(St->Color());
        return false;
    }
    Width = TRVStyleLength(total / n);
    Integer best = 0;
    // The strict comparison keeps the colour that was seen first when two have the same number of
    // votes.
    for (Integer k = 1; k < nColors; ++k)
        if (counts[k] > counts[best]) best = k;
    Color = votes[best];
    return true;
}

// For sums, where an unreadable length should count as nothing. The result can be negative, which
// margins may be; callers that need a padding or a width limit it at 0 themselves.
TRVStyleLength TRVHTMLDocumentLoader::SizeOrZero(const TRVHTMLSize& Size, double FontSizeDouble) const {
    TRVStyleLength v = 0;
    return SizeToUnits(Size, FontSizeDouble, v) ? v : 0;
}

// Fills a font record from the current computed style. Without a style the record keeps its
// defaults. The result is looked up in the style table by GetTextStyleNo, so two runs with equal
// values end with the same style number.
void TRVHTMLDocumentLoader::MakeTextStyle(TFontInfo& fi) {
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (st) {
        fmx::TFontStyles fs;
        if (st->FontWeight() > 500) fs.Include(fmx::TFontStyle::fsBold);
        if (st->FontStyle() != htmlfsNormal) fs.Include(fmx::TFontStyle::fsItalic);
        fi.SetColor(st->Color());
        TRVTagInfo* top = FReader->Context().Last();
        // Only an inline element colours the text itself. A block's background is drawn behind the
        // paragraph by MakeParaStyle, and setting it here as well would paint it twice.
        if (top && top->IsInline() && st->HasBackgroundColor()) fi.SetBackColor(st->BackgroundColor().Color);
        const double fsd = FontSizeDouble(st);
        fi.SetSizeDouble(float(fsd));
        TRVStyleLength sp = 0;
        if (st->LetterSpacing().Units != htmluNone && SizeToUnits(st->LetterSpacing(), fsd, sp)) fi.SetCharSpacing(sp);
        if (st->VerticalAlign() == htmlvaSub) fi.SetSubSuperScriptType(rvsssSubscript);
        else if (st->VerticalAlign() == htmlvaSuper) fi.SetSubSuperScriptType(rvsssSuperScript);
        if (st->HasTextDecoration(htmltdLineThrough)) fs.Include(fmx::TFontStyle::fsStrikeOut);
        fmx::TAlphaColor lineColor = 0;
        const TRVHTMLSizeWithAuto* thickness = nullptr;
        TRVHTMLTextDecorationStyle lineStyle = htmltdSolid;
        if (st->GetTextDecorationProperties(htmltdUnderline, lineColor, thickness, lineStyle)) {
            fs.Include(fmx::TFontStyle::fsUnderline);
            // Set only when it differs from the text colour, so that ordinary underlined text does
            // not need a style of its own.
            if (lineColor != st->Color()) fi.SetUnderlineColor(lineColor);
            switch (lineStyle) {
                case htmltdDouble: fi.SetUnderlineType(rvutDouble); break;
                case htmltdDotted: fi.SetUnderlineType(rvutDotted); break;
                case htmltdDashed: fi.SetUnderlineType(rvutDashed); break;
                default: break;
            }
        }
        TRVFontStyles ex;
        if (st->HasTextDecoration(htmltdOverline)) ex.Include(rvfsOverline);
        if (st->TextTransform() == htmlttUpperCase) ex.Include(rvfsAllCaps);
        if (st->FontVariant() == htmlfvSmallCaps) ex.Include(rvfsSmallCaps);
        fi.SetStyleEx(ex);
        fi.SetStyle(fs);
        // Reached when hidden text is loaded instead of skipped: CanAdd lets it through and the
        // option keeps it hidden in the document.
        if (!st->IsVisible()) {
            TRVTextOptions o = fi.Options();
            o.Include(rvteoHidden);
            fi.SetOptions(o);
        }
        fi.SetFontName(DefProps().GetFontName(st->FontFamilies()));
    }
}

Integer TRVHTMLDocumentLoader::GetTextStyleNo(bool Jump, Integer ParaNo) {
    // Without style templates the text style depends only on the computed style's values and
    // its ancestors' (which its CacheId names), on whether the innermost element is inline and on
    // the link: runs that agree on these share the lookup.
    const TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    const TRVTagInfo* top = FReader->Context().Last();
    // An ID of 0 is not cached. The upper bound leaves room for the two flag bits in the key, so
    // the shift cannot push out bits and make two styles share an entry.
    const bool cacheable = !FUseStyleTemplates && st && st->CacheId() != 0 && st->CacheId() < (uint64_t(1) << 60);
    uint64_t key = 0;
    if (cacheable) {
        // The ID is moved up by two bits; bit 1 holds "inline" and bit 0 "link". ID 5 for a link
        // in an inline element gives 20 + 2 + 1 = 23.
        key = (st->CacheId() << 2) | (top && top->IsInline() ? 2 : 0) | (Jump ? 1 : 0);
        const Integer count = FRVStyle->TextStyles()->Count();
        // Cached numbers are positions in one particular style table. They are dropped when the
        // table is another one or has become shorter, because a number could then name a different
        // style.
        if (FTextStyleCacheSheet != FRVStyle || count < FTextStylesCached) FTextStyleCache.clear();
        FTextStyleCacheSheet = FRVStyle;
        FTextStylesCached = count;
        auto it = FTextStyleCache.find(key);
        if (it != FTextStyleCache.end() && it->second < count) return it->second;
    }
    TFontInfo fi;
    MakeTextStyle(fi);
    fi.SetJump(Jump);
    if (FUseStyleTemplates) ApplyTextStyleTemplate(fi, ParaNo);
    const Integer count = FRVStyle->TextStyles()->Count();
    const Integer no = FRVStyle->FindTextStyle(&fi);
    // FindTextStyle adds the style when no equal one exists, and an index at or past the former
    // count shows that this happened. The document is told about new styles only.
    if (no >= count) FRVData->AfterAddStyle(FRVStyle->TextStyles()->GetItem(no));
    if (cacheable) {
        FTextStyleCache[key] = no;
        FTextStylesCached = FRVStyle->TextStyles()->Count();
    }
    return no;
}

Integer TRVHTMLDocumentLoader::GetParaNo(TRVTagInfo* TagInfo) {
    // Only a new paragraph gets a style computed from the open elements. Continuing text and new
    // lines take over the number of the item before them, since items of one paragraph must agree
    // on it.
    if (FContentPosition == rvhtmlcpNewPara) return GetParaStyleNo(TagInfo);
    TCustomRVItemInfo* it = LastItem();
    return it ? it->ParaNo : 0;
}

// Remembers the style as that of the last paragraph, for DoCloseTag. The two fields are set after
// MakeParaStyle, which resets the number to -1 and fills the list of boxes still open below the
// paragraph.
Integer TRVHTMLDocumentLoader::GetParaStyleNo(TRVTagInfo* TagInfo) {
    TParaInfo pi;
    MakeParaStyle(TagInfo, pi);
    if (FUseStyleTemplates) ApplyParaStyleTemplate(pi, TagInfo);
    const Integer count = FRVStyle->ParaStyles()->Count();
    const Integer no = FRVStyle->FindParaStyle(&pi);
    FLastParaStyleWasNew = no >= count;
    if (FLastParaStyleWasNew) FRVData->AfterAddStyle(FRVStyle->ParaStyles()->GetItem(no));
    FLastParaNo = no;
    return no;
}

// Builds a paragraph style from the open elements. TagInfo is null for text, or the element being
// opened, which is not on the stack yet. Alignment, line height and text indent come from the
// innermost block; indents, space before, border and background from the chain of boxes up to the
// body or cell. Bottom spaces are only recorded in FSpaceBelow, for DoCloseTag to add.
void TRVHTMLDocumentLoader::MakeParaStyle(TRVTagInfo* TagInfo, TParaInfo& pi) {
    FSpaceBelow.clear();
    FLastParaNo = -1;
    TRVTagInfoStack& stack = FReader->Context();
    TRVHTMLStylesInfo* cur = FReader->CurrentStyle();
    // The innermost block and its style: the element itself when it is a block.
    Integer startIndex;
    TRVHTMLStylesInfo* startStyle;
    // Decides whose box is the first to count. A table brings its own margins to its paragraph.
    // For another element being opened the walk starts at its parent, so its own margins do not
    // become indents. For text it starts at the innermost open element.
    if (TagInfo && TagInfo->TagName() == u"table") {
        startIndex = stack.Count();  // the table itself, not on the stack yet
        startStyle = cur;
    } else if (TagInfo) {
        startIndex = stack.Count() - 1;
        startStyle = cur ? cur->Parent() : nullptr;
    } else {
        startIndex = stack.Count() - 1;
        startStyle = cur;
    }
    // The block style gives alignment, line height and text indent.
    TRVHTMLStylesInfo* blockStyle = cur;
    {
        // Climbs from the current style to that of the nearest block, keeping the style pointer
        // and the stack index in step. An element being opened takes the index just past the top
        // of the stack. If no block is found the current style is used.
        TRVHTMLStylesInfo* s = cur;
        Integer i = TagInfo ? stack.Count() : stack.Count() - 1;
        bool isBlock = TagInfo ? TagInfo->IsBlock() : false;
        while (s && i >= 0 && !isBlock && stack.Count() - i < MaxStyleWalkDepth) {
            if (i < stack.Count() && stack.GetItem(i)->IsBlock()) break;
            s = s->Parent();
            --i;
        }
        if (s) blockStyle = s;
    }
    const double fsd = FontSizeDouble(blockStyle);
    if (blockStyle) {
        // Outline level: the nearest heading inside the container.
        for (Integer i = stack.Count() - 1; i >= 0 && i >= stack.Count() - MaxStyleWalkDepth; --i) {
            const String& n = stack.GetItem(i)->TagName();
            if (IsContainerBoundary(n)) break;
            if (n.size() == 2 && n[0] == u'h' && n[1] >= u'1' && n[1] <= u'6') {
                // h1 to h6 give levels 1 to 6. With style templates this level also picks the
                // heading template in ApplyParaStyleTemplate.
                pi.SetOutlineLevel(n[1] - u'0');
                break;
            }
        }
        const bool rtl = blockStyle->Direction() == htmldRTL;
        switch (blockStyle->TextAlign()) {
            case htmltaEnd: case htmltaRight: case htmltaAttrRight: pi.SetAlignment(rvaRight); break;
            case htmltaCenter: case htmltaAttrCenter: pi.SetAlignment(rvaCenter); break;
            case htmltaLeft: case htmltaAttrLeft: pi.SetAlignment(rvaLeft); break;
            case htmltaStart: pi.SetAlignment(rtl ? rvaRight : rvaLeft); break;
            case htmltaJustify: case htmltaJustifyAll: case htmltaAttrJustify:
                // With text-justify none the lines are not stretched, so the paragraph goes to its
                // starting side: right for right-to-left text, otherwise left.
                if (blockStyle->TextJustify() == htmltjNone)
                    pi.SetAlignment(rtl ? rvaRight : rvaLeft);
                else if (blockStyle->TextJustify() == htmltjInterCharacter)
                    pi.SetAlignment(rvaDistribute);
                else {
                    pi.SetAlignment(rvaJustify);
                    if (blockStyle->TextAlign() == htmltaJustifyAll) pi.SetLastLineAlignment(rvllaJustify);
                    else switch (blockStyle->TextAlignLast()) {
                        case htmltalCenter: pi.SetLastLineAlignment(rvllaCenter); break;
                        case htmltalJustify: pi.SetLastLineAlignment(rvllaJustify); break;
                        case htmltalRight: pi.SetLastLineAlignment(rvllaRight); break;
                        case htmltalEnd: pi.SetLastLineAlignment(rtl ? rvllaLeft : rvllaRight); break;
                        case htmltalLeft: pi.SetLastLineAlignment(rvllaLeft); break;
                        default: break;
                    }
                }
                break;
            default: break;
        }
        const TRVHTMLSize& lh = blockStyle->LineHeight();
        if (lh.Units == htmluPercent) {
            // The document's percentage counts a line height of 1.2 as 100, so 120% becomes 100
            // and 150% becomes 125. Values that are not finite or out of range leave the default
            // spacing.
            const double v = std::round(lh.Value / 1.2);
            if (std::isfinite(v) && v > 0 && v < 10000) {
                pi.SetLineSpacingType(rvlsPercent);
                pi.SetLineSpacing(TRVLineSpacingValue(v));
            }
        } else if (lh.Units != htmluNone) {
            TRVStyleLength v = 0;
            if (SizeToUnits(lh, fsd, v) && v > 0) {
                // A length is a minimum, so a line that holds something taller, such as a picture,
                // can still grow.
                pi.SetLineSpacingType(rvlsLineHeightAtLeast);
                pi.SetLineSpacing(TRVLineSpacingValue(v));
            }
        }
        pi.SetFirstIndent(SizeOrZero(blockStyle->TextIndent(), fsd));
        TRVParaOptions opts;
        if (blockStyle->WhiteSpace() == htmlwsNoWrap || blockStyle->WhiteSpace() == htmlwsPre)
            opts.Include(rvpaoNoWrap);
        if (blockStyle->BreakInside() == htmlbiAvoid) opts.Include(rvpaoKeepLinesTogether);
        if (blockStyle->BreakAfter() == htmlbbaAvoid) opts.Include(rvpaoKeepWithNext);
        pi.SetOptions(opts);
    }
    // Indents, space before, the border and background of the innermost box that has them, and
    // the bottom space of the enclosing boxes.
    TRVStyleLength left = 0, right = 0, top = 0;
    // Inline elements inside the innermost block are passed over; counting starts at that block
    // and stays on for its ancestors. firstContent remains true as long as the new paragraph is
    // the first thing in the boxes walked so far.
    bool counting = false, firstContent = true;
    bool hasBack = false, hasBorder = false;
    TRVTagInfo* startTag = startIndex < stack.Count() ? stack.GetItem(startIndex) : TagInfo;
    // Text directly in the body or a cell has no paragraph box around it, so the walk below is
    // skipped and the indents and space before are 0.
    if (startTag && IsContainerBoundary(startTag->TagName())) startStyle = nullptr;
    // A box that already holds content gives its top space to its first paragraph only.
    if (startTag && startTag != TagInfo && startTag->HasContent()) firstContent = false;
    TRVHTMLStylesInfo* s = startStyle;
    // Index 0, the root of the stack, is left out, and the depth limit keeps deeply nested HTML
    // from making each paragraph expensive.
    for (Integer i = startIndex; s && i > 0 && startIndex - i < MaxStyleWalkDepth; --i, s = s->Parent()) {
        TRVTagInfo* tag = i < stack.Count() ? stack.GetItem(i) : TagInfo;
        if (!tag || IsContainerBoundary(tag->TagName())) break;
        if (tag->IsBlock()) counting = true;
        if (counting) {
            const double f = FontSizeDouble(s);
            auto margin = [&](TRVHTMLSizeWithAuto& M) { return M.Auto ? 0 : SizeOrZero(M, f); };
            auto padding = [&](TRVHTMLSize& P) { return std::max<TRVStyleLength>(0, SizeOrZero(P, f)); };
            auto border = [&](bool Has, TRVHTMLSize& W) { return Has ? std::max<TRVStyleLength>(0, SizeOrZero(W, f)) : 0; };
            const TRVStyleLength padBottom = padding(s->PaddingBottom());
            const TRVStyleLength bottom = margin(s->MarginBottom()) + padBottom;
            TSpaceBelow* rec = nullptr;
            // Recorded for later, since a following paragraph may turn out to be the last one in
            // this box. The table being opened is left out: its paragraph ends with the table
            // itself.
            if (bottom > 0 && tag != TagInfo) {
                FSpaceBelow.push_back(std::make_unique<TSpaceBelow>(TSpaceBelow{tag, bottom, padBottom}));
                rec = FSpaceBelow.back().get();
            }
            // A table draws its own border: only the boxes around it give its paragraph one.
            if (!hasBorder && s->HasBorder() && !(tag == TagInfo && TagInfo->TagName() == u"table")) {
                TRVStyleLength width = 0;
                TRVColor color = 0;
                if (BorderByVote(s, f, width, color)) {
                    hasBorder = true;
                    TRVBorder* b = pi.Border();
                    // The paragraph border has one style for its four sides, so the style comes
                    // from the first side present in the order top, left, bottom, right.
                    const TRVHTMLBorderStyle bs = s->HasBorderTop()      ? s->BorderTopStyle()
                                                  : s->HasBorderLeft()   ? s->BorderLeftStyle()
                                                  : s->HasBorderBottom() ? s->BorderBottomStyle()
                                                                         : s->BorderRightStyle();
                    if (bs == htmlbsDouble) {
                        // A double border splits its width into two lines and a gap: 9 gives 3, 3
                        // and 3, and 4 gives lines of 1 with a gap of 2. Lines and gap are at
                        // least 1, so a very thin border still shows as double.
                        const TRVStyleLength w = std::max<TRVStyleLength>(1, width / 3);
                        b->SetStyle(rvbDouble);
                        b->SetWidth(w);
                        b->SetInternalWidth(std::max<TRVStyleLength>(1, width - 2 * w));
                    } else {
                        b->SetStyle(rvbSingle);
                        b->SetWidth(width);
                    }
                    b->SetColor(color);
                    b->VisibleBorders()->SetValues(s->HasBorderLeft(), s->HasBorderTop(), s->HasBorderRight(),
                                                   s->HasBorderBottom());
                    // At this point left holds the margins and padding of the inner boxes. Adding
                    // this box's padding gives the distance from the text to the frame: a p with
                    // left margin 5 in a bordered div with padding 10 gives an offset of 15.
                    b->BorderOffsets()->SetLeft(padding(s->PaddingLeft()) + left);
                    b->BorderOffsets()->SetTop(padding(s->PaddingTop()) + (firstContent ? top : 0));
                    b->BorderOffsets()->SetRight(padding(s->PaddingRight()) + right);
                    // Left at 0 because the padding below belongs to the last paragraph in the
                    // box; DoCloseTag adds it there.
                    b->BorderOffsets()->SetBottom(0);
                    // The border's box takes the space below it when it closes, even without a
                    // bottom margin or padding of its own.
                    if (!rec && tag != TagInfo) {
                        FSpaceBelow.push_back(std::make_unique<TSpaceBelow>(TSpaceBelow{tag, bottom, padBottom}));
                        rec = FSpaceBelow.back().get();
                    }
                    // The line at the bottom takes up room of its own, and the width kept here
                    // joins the space after the paragraph when the box closes. Otherwise the next
                    // paragraph would start on the line.
                    if (rec && s->HasBorderBottom()) rec->BorderWidth = b->GetTotalWidth();
                    for (auto& r : FSpaceBelow) r->InBorder = true;
                }
            }
            if (!hasBack && tag->IsBlock() && s->HasBackgroundColor()) {
                // The innermost coloured block wins and outer ones are ignored, as a paragraph has
                // a single background. The offsets follow the same rule as those of the border.
                hasBack = true;
                TRVBackgroundRect* bg = pi.Background();
                bg->SetColor(s->BackgroundColor().Color);
                bg->BorderOffsets()->SetLeft(padding(s->PaddingLeft()) + left);
                bg->BorderOffsets()->SetTop(padding(s->PaddingTop()) + (firstContent ? top : 0));
                bg->BorderOffsets()->SetRight(padding(s->PaddingRight()) + right);
                bg->BorderOffsets()->SetBottom(0);
                for (auto& r : FSpaceBelow) r->InBackground = true;
            }
            // Done after the frame is placed, so that this box's own margin and border lie outside
            // its border offsets but inside the indents of the paragraph.
            left += margin(s->MarginLeft()) + padding(s->PaddingLeft()) + border(s->HasBorderLeft(), s->BorderLeftWidth());
            right += margin(s->MarginRight()) + padding(s->PaddingRight()) +
                     border(s->HasBorderRight(), s->BorderRightWidth());
            if (firstContent)
                top += margin(s->MarginTop()) + padding(s->PaddingTop()) + border(s->HasBorderTop(), s->BorderTopWidth());
            // The next box out gives its top space only if this element is the first child in it
            // and nothing was added there before. In "<div><p>a</p><p>b</p></div>" the div's top
            // margin goes to "a" and not to "b".
            firstContent = firstContent && tag->IndexInParent() <= 0 && i > 0 && !stack.GetItem(i - 1)->HasContent();
        }
    }
    pi.SetLeftIndent(left);
    pi.SetRightIndent(right);
    pi.SetSpaceBefore(top);
    // Starts at 0; the space below is added by DoCloseTag, or in CreateStyleTemplates by its own
    // sum.
    pi.SetSpaceAfter(0);
}

// ---------------------------------------------------------------- style templates

namespace {

// The text templates and the tags whose computed style gives them.
const struct {
    const char16_t* Name;
    const char16_t* Tag;
} kTextTemplates[] = {
    {u"Strong", u"strong"},           {u"Hyperlink", u"a"},          {u"Emphasis", u"em"},
    {u"HTML Code", u"code"},          {u"HTML Acronym", u"acronym"}, {u"HTML Variable", u"var"},
    {u"HTML Keyboard", u"kbd"},       {u"HTML Sample", u"samp"},     {u"HTML Typewriter", u"tt"},
    {u"HTML Definition", u"dfn"},     {u"HTML Cite", u"cite"},
};

// The paragraph templates of elements other than headings, by tag.
const char16_t* ParaTemplateOfTag(const String& Tag) {
    if (Tag == u"address") return u"HTML Address";
    if (Tag == u"blockquote") return u"Quote";
    if (Tag == u"pre") return u"HTML Preformatted";
    return nullptr;
}

// Leaves out the a element although it is in the table: the Hyperlink template is chosen by the
// link flag of the text, so an a that is merely a named anchor does not look like a link.
const char16_t* TextTemplateOfTag(const String& Tag) {
    for (const auto& t : kTextTemplates)
        if (Tag == t.Tag && Tag != u"a") return t.Name;
    return nullptr;
}

String HeadingTemplateName(Integer Level) { return u"heading " + rtl::IntToStr(Level); }

}  // namespace

// Makes the loader's named templates from the computed styles of temporary elements inside the
// body: "Normal" from a paragraph, the text templates inside that paragraph, the heading,
// preformatted, address and quote templates inside the body. A load replaces the document's
// templates; an insertion makes them aside and adds those the document lacks.
void TRVHTMLDocumentLoader::CreateStyleTemplates(TRVTagInfo* Body) {
    // Works once per load, at the first body handled while the target uses style templates. The
    // flag is set before the work, so a failure or a second body does not start it over.
    if (!FUseStyleTemplates || FStyleTemplatesTried || !Body) return;
    FStyleTemplatesTried = true;
    const bool inserting = FInsertFlag || FEditFlag;
    if (inserting && FStyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates) return;
    TRVStyleTemplateCollection* coll;
    // An insertion builds its templates in a separate collection, which also serves SourceTemplate
    // during the rest of the load. A full load empties the document's collection and fills it
    // directly.
    if (inserting) {
        FHTMLStyleTemplates = std::make_unique<TRVStyleTemplateCollection>(FRVStyle);
        coll = FHTMLStyleTemplates.get();
    } else {
        coll = FRVStyle->StyleTemplates();
        coll->Clear();
    }
    TRVTagInfoStack& ctx = FReader->Context();
    // The body is not on the stack while its start handler runs: it is put there for the
    // temporary elements, which are taken off again in any case.
    Integer pushed = 0;
    bool bodyPushed = false;
    // Does for a temporary element what the reader does for a real one: block and inline flags,
    // computed style, then the place on the stack. MakeTextStyle and MakeParaStyle can then be
    // used unchanged. The counter lets the catch block take off what is still open.
    auto open = [&](TRVTagInfo& T) {
        T.SetIsBlock(TRVHTMLReader::IsBlockTag(T.TagName()));
        T.SetIsInline(TRVHTMLReader::IsInlineTag(T.TagName()));
        FReader->ApplyStyles(&T, TRVTagParser::Instance(), nullptr);
        ctx.Push(&T);
        ++pushed;
    };
    auto close = [&] {
        // The elements are local objects, so the stack must give them up without deleting them.
        ctx.PopWithoutFreeing();
        FReader->TagCloseStyle();
        --pushed;
    };
    // Stands in for DoCloseTag, which never sees these elements. Records of other elements, such
    // as the p's surroundings, are not counted.
    auto bottomSpace = [&](const TRVTagInfo& T) {
        TRVStyleLength v = 0;
        for (const auto& r : FSpaceBelow)
            if (r->Tag == &T) v += r->Space;
        return v;
    };
    auto makePara = [&](TRVStyleTemplate* Template, const TRVTagInfo& T) {
        TParaInfo pi;
        MakeParaStyle(nullptr, pi);
        pi.SetSpaceAfter(pi.SpaceAfter() + bottomSpace(T));
        Template->ParaStyle()->Assign(&pi);
        // The records hold the address of a temporary element, so they are emptied as soon as they
        // have been used.
        FSpaceBelow.clear();
    };
    try {
        ctx.Push(Body);
        bodyPushed = true;
        TRVTagInfo p(u"p");
        open(p);
        TRVStyleTemplate* normal = coll->Add();
        normal->SetName(u"Normal");
        normal->SetKind(rvstkPara);
        {
            TFontInfo fi;
            MakeTextStyle(fi);
            normal->TextStyle()->Assign(&fi);
        }
        // Normal is completed before the others because their differing properties are worked out
        // against it. The p must still be open here, as its margins are read from the stack.
        makePara(normal, p);
        normal->SetValidTextProperties(normal->TextStyle()->CalculateModifiedProperties2(RVAllFontInfoProperties()));
        normal->SetValidParaProperties(normal->ParaStyle()->CalculateModifiedProperties2(RVAllParaInfoProperties()));
        for (const auto& d : kTextTemplates) {
            TRVTagInfo t(d.Tag);
            // Gives the a element an address, as a real link has, so that it is styled as a link
            // and not as a bare anchor.
            if (String(d.Tag) == u"a") t.Attributes()->Add(u"href=#");
            open(t);
            TRVStyleTemplate* st = coll->Add();
            st->SetName(d.Name);
            st->SetKind(rvstkText);
            TFontInfo fi;
            MakeTextStyle(fi);
            st->TextStyle()->Assign(&fi);
            st->SetValidTextProperties(
                st->TextStyle()->CalculateModifiedProperties(normal->TextStyle(), RVAllFontInfoProperties()));
            close();
        }
        // The p closes before the paragraph templates are made; otherwise the margins of p would
        // be added to those of the headings and the quote.
        close();  // p
        const TRVStyleTemplateId normalId = normal->Id();
        auto paraText = [&](const String& Name, const char16_t* Tag) {
            TRVTagInfo t(Tag);
            open(t);
            TRVStyleTemplate* st = coll->Add();
            st->SetName(Name);
            st->SetKind(rvstkParaText);
            // Ties the template to Normal, and the valid properties set below are those that
            // differ from Normal. A change in the document's Normal can so reach the headings
            // wherever they do not set their own value.
            st->SetParentId(normalId);
            TFontInfo fi;
            MakeTextStyle(fi);
            st->TextStyle()->Assign(&fi);
            makePara(st, t);
            st->SetValidTextProperties(
                st->TextStyle()->CalculateModifiedProperties(normal->TextStyle(), RVAllFontInfoProperties()));
            st->SetValidParaProperties(
                st->ParaStyle()->CalculateModifiedProperties(normal->ParaStyle(), RVAllParaInfoProperties()));
            close();
        };
        static const char16_t* const headings[] = {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"};
        for (Integer i = 0; i < 6; ++i) paraText(HeadingTemplateName(i + 1), headings[i]);
        paraText(u"HTML Preformatted", u"pre");
        paraText(u"HTML Address", u"address");
        paraText(u"Quote", u"blockquote");
    } catch (...) {
        while (pushed > 0) close();
        // The reader's stack must look the same as when the handler was called, also when the
        // exception leaves this method.
        if (bodyPushed) ctx.PopWithoutFreeing();
        FSpaceBelow.clear();
        FLastParaNo = -1;
        throw;
    }
    if (bodyPushed) ctx.PopWithoutFreeing();
    FSpaceBelow.clear();
    // The trial paragraphs were not inserted, so DoCloseTag must not take one of their styles for
    // the last paragraph of the document.
    FLastParaNo = -1;
    coll->UpdateReferences();
    if (inserting) {
        TRVIntegerList map;
        FRVStyle->StyleTemplates()->MergeWith(coll, &map);
    }
    FStyleTemplatesCreated = true;
}

// The template of the inserted HTML with the name of a document template, when inserting with
// the document's formatting; null otherwise.
const TRVStyleTemplate* TRVHTMLDocumentLoader::SourceTemplate(const TRVStyleTemplate* DocTemplate) const {
    if (!DocTemplate || !FHTMLStyleTemplates) return nullptr;
    return FHTMLStyleTemplates->FindItemByName(DocTemplate->Name());
}

// Picks a template by name: the heading for an outline level, otherwise the one for the opening
// element or its nearest ancestor that has one, otherwise Normal. The climb ends at an element
// that isolates text formatting. If the document lacks a template of that name, the style keeps
// its direct formatting and gets no template.
void TRVHTMLDocumentLoader::ApplyParaStyleTemplate(TParaInfo& pi, TRVTagInfo* TagInfo) {
    TRVStyleTemplateCollection* docs = FRVStyle->StyleTemplates();
    const bool inserting = FInsertFlag || FEditFlag;
    if (inserting && FStyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates) {
        // When the source's templates are ignored the paragraph is tied to the document's Normal,
        // and its own formatting stays as read.
        if (TRVStyleTemplate* n = docs->FindItemByName(u"Normal")) pi.SetStyleTemplateId(n->Id());
        return;
    }
    String name;
    if (pi.OutlineLevel() > 0)
        name = HeadingTemplateName(pi.OutlineLevel());
    else {
        TRVTagInfoStack& stack = FReader->Context();
        if (TagInfo)
            if (const char16_t* n = ParaTemplateOfTag(TagInfo->TagName())) name = n;
        for (Integer i = stack.Count() - 1; name.empty() && i >= 0 && i >= stack.Count() - MaxStyleWalkDepth; --i) {
            TRVTagInfo* t = stack.GetItem(i);
            if (t->IsTextFormattingIsolate()) break;
            if (const char16_t* n = ParaTemplateOfTag(t->TagName())) name = n;
        }
        if (name.empty()) name = u"Normal";
    }
    TRVStyleTemplate* doc = docs->FindItemByName(name);
    if (!doc) return;
    // Using the target's formatting takes two steps in this order: the style is first compared
    // with the HTML's own template of that name, then the document's template is applied. The
    // other modes keep the values from the HTML and merely set the template's ID.
    if (inserting && FStyleTemplateInsertMode == rvstimUseTargetFormatting) {
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(SourceTemplate(doc), &pi);
        TRVStyleTemplate::ApplyToParaStyle(doc, &pi);
    }
    pi.SetStyleTemplateId(doc->Id());
}

void TRVHTMLDocumentLoader::ApplyTextStyleTemplate(TFontInfo& fi, Integer ParaNo) {
    TRVStyleTemplateCollection* docs = FRVStyle->StyleTemplates();
    const bool inserting = FInsertFlag || FEditFlag;
    const TRVStyleTemplate* paraTemplate = nullptr;
    // Also covers the call without a paragraph, made for empty table cells: a number out of range
    // leaves the paragraph template null, which the steps below accept.
    if (ParaNo >= 0 && ParaNo < FRVStyle->ParaStyles()->Count()) {
        paraTemplate = docs->FindItemById(FRVStyle->ParaStyles()->GetItem(ParaNo)->StyleTemplateId());
        if (paraTemplate) fi.SetParaStyleTemplateId(paraTemplate->Id());
    }
    const TRVStyleTemplate* doc = nullptr;
    // A link takes the Hyperlink template before any element around it is considered, even when
    // the source's other templates are ignored. Other text takes the template of its nearest
    // matching element, so code inside strong gets the code template.
    if (fi.Jump())
        doc = docs->FindItemByName(u"Hyperlink");
    else if (!(inserting && FStyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates)) {
        TRVTagInfoStack& stack = FReader->Context();
        for (Integer i = stack.Count() - 1; i >= 0 && i >= stack.Count() - MaxStyleWalkDepth; --i) {
            TRVTagInfo* t = stack.GetItem(i);
            if (t->IsTextFormattingIsolate()) break;
            if (const char16_t* n = TextTemplateOfTag(t->TagName())) {
                doc = docs->FindItemByName(n);
                break;
            }
        }
    }
    if (inserting && FStyleTemplateInsertMode == rvstimUseTargetFormatting && (doc || paraTemplate)) {
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(SourceTemplate(doc), &fi, SourceTemplate(paraTemplate));
        TRVStyleTemplate::ApplyToTextStyle(doc, &fi, paraTemplate);
    }
    if (doc) fi.SetStyleTemplateId(doc->Id());
}

// ---------------------------------------------------------------- lists

void TRVHTMLDocumentLoader::SetListLevel(TRVTagInfo* TagInfo, TRVListLevel* Level, Integer LevelNo) {
    // Fills a list level from the current style: the marker's kind and font, then the indents.
    // TagInfo is the ul, ol or li being opened. DoListStart calls it first with the container's
    // style; the first li repeats it with its own, which then decides.
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!st) return;
    const double fsd = FontSizeDouble(st);
    bool picture = false;
    if (!st->ListStyleImageUrl().empty()) {
        // Without a placeholder a picture that fails to load gives null, and the marker falls back
        // to the one named by the list style type.
        if (TRVGraphicFM* g = LoadPicture(st->ListStyleImageUrl(), false, 0, 0)) {
            std::unique_ptr<TRVGraphicFM> owned(g);
            TRVPictureFM pic;
            pic.SetGraphic(owned.get());
            Level->SetListType(rvlstPicture);
            Level->SetPicture(&pic);
            picture = true;
        }
    }
    if (!picture) {
        String text;
        switch (st->ListStyleType()) {
            case htmllstDisc: Level->SetListType(rvlstBullet); text = u"\u2022"; break;
            // No marker is still a list level: a bullet with empty text, which keeps the indents
            // and the place in the list.
            case htmllstNone: Level->SetListType(rvlstBullet); break;
            case htmllstCircle: Level->SetListType(rvlstBullet); text = u"\u25CB"; break;
            case htmllstSquare: Level->SetListType(rvlstBullet); text = u"\u25AA"; break;
            case htmllstDecimal: Level->SetListType(rvlstDecimal); break;
            case htmllstDecimalLeadingZero: Level->SetListType(rvlstDecimalLeadingZero); break;
            case htmllstLowerGreek: Level->SetListType(rvlstLowerGreek); break;
            case htmllstLowerLatin: Level->SetListType(rvlstLowerAlpha); break;
            case htmllstLowerRoman: Level->SetListType(rvlstLowerRoman); break;
            case htmllstUpperLatin: Level->SetListType(rvlstUpperAlpha); break;
            case htmllstUpperRoman: Level->SetListType(rvlstUpperRoman); break;
            case htmllstString:
                Level->SetListType(rvlstBullet);
                text = st->ListStyleText();
                // One trailing space is dropped, so a marker given as "- " becomes "-"; the gap to
                // the text comes from the indents.
                if (!text.empty() && text.back() == u' ') text.pop_back();
                break;
        }
        // A numbered level refers to its own index in its format: level 0 gets "%0:s." and level 1
        // "%1:s.". The string is therefore tied to the level's position and must be rewritten when
        // the settings move to another one, as DoLiStart does.
        if (Level->ListType() == rvlstBullet)
            Level->SetFormatString(text);
        else
            Level->SetFormatString(u"%" + rtl::IntToStr(LevelNo) + u":s.");
        fmx::TFontStyles fs;
        if (st->FontWeight() > 500) fs.Include(fmx::TFontStyle::fsBold);
        if (st->FontStyle() != htmlfsNormal) fs.Include(fmx::TFontStyle::fsItalic);
        TRVMarkerFont font;
        font.SetStyle(fs);
        font.SetColor(st->Color());
        const TRVHTMLListStyleType t = st->ListStyleType();
        if (t == htmllstDisc || t == htmllstCircle || t == htmllstSquare) {
            font.SetName(DefProps().DefaultBulletFontName());
            font.SetCharset(0);
            // The font size is halved from half-points, and the symbol bullets are enlarged by a
            // fifth: 12 points, held as 24, gives 14.4.
            font.SetFontSize(float(fsd / 2 * 1.2));
        } else {
            font.SetName(DefProps().GetFontName(st->FontFamilies()));
            font.SetFontSize(float(fsd / 2));
        }
        Level->SetFont(&font);
    }
    // The start-side indent of the element and its block ancestors.
    TRVStyleLength left = 0;
    {
        TRVTagInfoStack& stack = FReader->Context();
        const bool rtl = st->Direction() == htmldRTL;
        bool counting = false;
        TRVHTMLStylesInfo* s = st;
        // Starts one past the top of the stack, at the element being opened, whose style is the
        // current one. As in MakeParaStyle, inline elements are passed over until the first block,
        // and the body or a cell ends the walk.
        for (Integer i = stack.Count(); s && i > 0 && stack.Count() - i < MaxStyleWalkDepth; --i, s = s->Parent()) {
            TRVTagInfo* tag = i < stack.Count() ? stack.GetItem(i) : TagInfo;
            if (!tag || IsContainerBoundary(tag->TagName())) break;
            if (tag->IsBlock()) counting = true;
            if (!counting) continue;
            const double f = FontSizeDouble(s);
            TRVHTMLSizeWithAuto& m = rtl ? s->MarginRight() : s->MarginLeft();
            left += (m.Auto ? 0 : SizeOrZero(m, f)) +
                    std::max<TRVStyleLength>(0, SizeOrZero(rtl ? s->PaddingRight() : s->PaddingLeft(), f));
        }
    }
    const TRVStyleLength textIndent = SizeOrZero(st->TextIndent(), fsd);
    const TRVStyleLength markerRoom = FRVStyle->HTMLPixelsToUnits(float(RVDefaultListMarkerIndentPix()));
    Level->SetLeftIndent(left);
    // Inside: the marker stands at the text edge like a first word, and the first line leaves room
    // behind it.
    if (st->ListStylePosition() == htmllspInside) {
        Level->SetMarkerIndent(left + textIndent);
        Level->SetFirstIndent(markerRoom + textIndent);
    } else {
        const TRVStyleLength pad = std::max<TRVStyleLength>(
            0, SizeOrZero(st->Direction() == htmldRTL ? st->PaddingRight() : st->PaddingLeft(), fsd));
        // Outside: the marker hangs in the space before the content edge. For an li without
        // padding in a list indented by 40, with a marker room of 24, it stands at 16. The limit
        // at 0 keeps it within the page when the indent is smaller than that room.
        Level->SetMarkerIndent(std::max<TRVStyleLength>(0, left - pad - markerRoom));
        Level->SetFirstIndent(textIndent);
    }
}

void TRVHTMLDocumentLoader::DoListStart(TRVTagInfo* TagInfo) {
    FContentPosition = rvhtmlcpNewPara;
    auto* pd = dynamic_cast<TRVListContainerTagParserData*>(TagInfo->Data());
    // A list opened where nothing may be added gets no data. DoLiStart then finds none and makes
    // no markers for it.
    if (!pd || !CanAdd()) return;
    auto data = std::make_unique<TRVListContainerData>();
    TRVListContainerData* parent = nullptr;
    // Looks outwards for the nearest list that has data, so a list that was skipped in between
    // does not break the chain.
    for (TRVListContainerTagParserData* p = pd->Parent; p && !parent; p = p->Parent)
        parent = dynamic_cast<TRVListContainerData*>(p->UserData.get());
    TRVListInfos* lists = FRVStyle->ListStyles();
    if (parent && parent->ListStyleNo >= 0 && parent->ListStyleNo < lists->Count()) {
        data->ListStyleNo = parent->ListStyleNo;
        // A sibling of an earlier sublist starts at that sublist's level. The flag is set because
        // markers already use the level; DoLiStart may still move this list to a level of its own
        // look.
        if (parent->FirstChildListLevelRV >= 0) {
            data->ListLevelRV = parent->FirstChildListLevelRV;
            data->LevelInitialized = true;
        }
    } else {
        TRVListInfo* li = lists->Add();
        li->SetStandard(false);
        data->ListStyleNo = lists->Count() - 1;
        FRVData->AfterAddStyle(li);
    }
    TRVListInfo* list = lists->GetItem(data->ListStyleNo);
    if (!data->LevelInitialized) {
        // At the limit a deeper list shares the last level. The flag then stops its first li from
        // restyling the markers that use it.
        if (list->Levels()->Count() >= MaxListLevels) {
            data->ListLevelRV = list->Levels()->Count() - 1;
            data->LevelInitialized = true;
        } else {
            TRVListLevel* level = list->Levels()->Add();
            data->ListLevelRV = list->Levels()->Count() - 1;
            level->SetStartFrom(StrToIntDef(GetAttr(TagInfo, u"start"), 1));
            // A first look from the container, so the level is usable at once; LevelInitialized
            // stays false and the first li refines it.
            SetListLevel(TagInfo, level, data->ListLevelRV);
        }
        if (parent) parent->FirstChildListLevelRV = data->ListLevelRV;
    }
    pd->UserData = std::move(data);
}

// Adds the marker that opens an item. An li without a list around it, or in a list without data,
// just starts a paragraph. The marker's text follows through the normal handlers, which see it
// with LastIsMarker.
void TRVHTMLDocumentLoader::DoLiStart(TRVTagInfo* TagInfo) {
    if (!LastIsMarker()) FContentPosition = rvhtmlcpNewPara;
    if (!CanAdd()) return;
    TRVTagInfo* container = FReader->Context().GetLastListContainer();
    TRVListContainerData* data = ListDataOf(container);
    if (!data || data->ListStyleNo < 0 || data->ListStyleNo >= FRVStyle->ListStyles()->Count()) return;
    TRVListInfo* list = FRVStyle->ListStyles()->GetItem(data->ListStyleNo);
    // Guards against a level index that no longer fits the list style, in which case the text is
    // loaded without a marker.
    if (data->ListLevelRV < 0 || data->ListLevelRV >= list->Levels()->Count()) return;
    if (!data->LevelInitialized) {
        SetListLevel(TagInfo, list->Levels()->GetItem(data->ListLevelRV), data->ListLevelRV);
        data->LevelInitialized = true;
    } else if (data->EmptyList && !FProperties->EnforceListLevels()) {
        // The level of this depth was set up by another list: this list takes the first equal
        // level from there on, or a new one of its own look.
        TRVListLevel candidate;
        // Built aside in the look this li asks for, numbering start included, and then compared
        // with the levels that exist. With EnforceListLevels this search is skipped and the depth
        // alone decides the level.
        candidate.SetStartFrom(StrToIntDef(GetAttr(container, u"start"), 1));
        SetListLevel(TagInfo, &candidate, data->ListLevelRV);
        TRVListLevelCollection* levels = list->Levels();
        Integer found = -1;
        for (Integer i = data->ListLevelRV; i < levels->Count() && found < 0; ++i) {
            // The format string names the level's index, so it is rewritten for each level tried;
            // otherwise two numbered levels of the same look would differ by that digit alone.
            if (candidate.HasNumbering()) candidate.SetFormatString(u"%" + rtl::IntToStr(i) + u":s.");
            if (levels->GetItem(i)->IsSimpleEqual(&candidate, false)) found = i;
        }
        if (found < 0 && levels->Count() < MaxListLevels) {
            TRVListLevel* added = levels->Add();
            added->Assign(&candidate);
            found = levels->Count() - 1;
            if (added->HasNumbering()) added->SetFormatString(u"%" + rtl::IntToStr(found) + u":s.");
        }
        // If no level matched and the limit leaves no room, the list stays on the level of its
        // depth, with that level's look.
        if (found >= 0) data->ListLevelRV = found;
    }
    data->EmptyList = false;
    const String value = GetAttr(TagInfo, u"value");
    // The smallest Integer cannot come from the parser, so it stands for a missing or unreadable
    // value. With value="5" the marker restarts at 5; without the attribute it carries on the
    // count.
    const Integer v = StrToIntDef(value, std::numeric_limits<Integer>::min());
    const bool reset = v != std::numeric_limits<Integer>::min();
    TRVMarkerItemInfo* marker =
        RVCreateMarkerItem(FRVData, data->ListStyleNo, data->ListLevelRV, reset ? v : 1, reset);
    if (!marker) return;
    std::unique_ptr<TCustomRVItemInfo> owned(marker);
    marker->BeforeLoading(rvlfHTML);
    // Set before GetParaNo, which computes a style only at a new paragraph; in another position
    // the marker would take the style of the paragraph before it.
    FContentPosition = rvhtmlcpNewPara;
    marker->ParaNo = GetParaNo(TagInfo);
    NoteCheckpoint(TagInfo);
    NoteClear();
    TRVUnicodeString text;
    AddItem(text, owned.release());
    FReader->Context().SetHasContent();
}

void TRVHTMLDocumentLoader::DoLiEnd(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    // An empty li would leave its marker alone in the paragraph. An empty text item in the same
    // paragraph style is put after it, so the line has text to hold the caret.
    if (LastIsMarker() && FCanAddContent) {
        TCustomRVItemInfo* marker = LastItem();
        Integer styleNo = GetTextStyleNo(false, marker->ParaNo);
        std::unique_ptr<TCustomRVItemInfo> item(RVCreateItem(styleNo, FRVData));
        if (!item) return;
        item->StyleNo = styleNo;
        item->ParaNo = marker->ParaNo;
        item->BeforeLoading(rvlfHTML);
        FContentPosition = rvhtmlcpContinuePara;
        TRVUnicodeString text;
        AddItem(text, item.release());
    }
    FContentPosition = rvhtmlcpNewPara;
}

// ---------------------------------------------------------------- pictures and rules

TRVGraphicFM* TRVHTMLDocumentLoader::PlaceholderPicture() {
    // Returns a copy that the caller owns, or null when the style sheet has no picture for this
    // purpose.
    TRVPictureFM* inv = FRVStyle->InvalidPicture();
    if (!inv || !inv->Graphic()) return nullptr;
    return RVGetGraphicHandler()->Clone(inv->Graphic()).release();
}

// The placement of a background picture from the computed style: alignment and offset on each
// axis (a percentage as thousandths), size (a percentage as minus thousandths), repetition;
// a body's picture scrolls with the text unless its attachment is fixed, a table's or a
// cell's stays with its box.
void TRVHTMLDocumentLoader::ReadBackgroundProperties(TRVHTMLStylesInfo* St, TRVBackgroundProperties* BP,
                                                     bool IsBody) const {
    const double f = FontSizeDouble(St);
    BP->SetAttachment(IsBody && St->BackgroundAttachment() != htmlbaFixed ? rvbatContent : rvbatOwner);
    BP->SetHorizontalAlignment(St->BackgroundHAlignment() == htmlhbalCenter  ? rvbhaCenter
                               : St->BackgroundHAlignment() == htmlhbalRight ? rvbhaRight
                                                                             : rvbhaLeft);
    BP->SetVerticalAlignment(St->BackgroundVAlignment() == htmlvbalCenter   ? rvbvaCenter
                             : St->BackgroundVAlignment() == htmlvbalBottom ? rvbvaBottom
                                                                            : rvbvaTop);
    // Percentages are kept as whole thousandths, so 12.5% is 12500. The limits hold the product
    // within an Integer.
    auto thousandths = [](double V) {
        return Integer(std::clamp<double>(std::round(V * 1000), -1e9, 1e9));
    };
    // A percentage in thousandths (Percent) or a length in style units; false when unreadable.
    auto percentOrLength = [&](const TRVHTMLSize& S, bool& Percent, Integer& Value) {
        Percent = S.Units == htmluPercent;
        if (Percent) {
            if (!std::isfinite(S.Value)) return false;
            Value = thousandths(S.Value);
            return true;
        }
        TRVStyleLength v = 0;
        if (!SizeToUnits(S, f, v)) return false;
        Value = v;
        return true;
    };
    auto offset = [&](TRVHTMLSize& Pos, TRVDualSignedLengthKind& Kind, TRVDualSignedLength& Value) {
        // The defaults are set first, so a position that cannot be read ends as an offset of 0
        // from the aligned side.
        Kind = rvdslkAbsolute;
        Value = 0;
        bool percent = false;
        if (Integer v = 0; percentOrLength(Pos, percent, v)) {
            Kind = percent ? rvdslkPercent : rvdslkAbsolute;
            Value = v;
        }
    };
    TRVDualSignedLengthKind hk, vk;
    TRVDualSignedLength hv, vv;
    offset(St->BackgroundHPosition(), hk, hv);
    offset(St->BackgroundVPosition(), vk, vv);
    BP->SetHorizontalOffsetKind(hk);
    BP->SetHorizontalOffset(hv);
    BP->SetVerticalOffsetKind(vk);
    BP->SetVerticalOffset(vv);
    auto size = [&](TRVHTMLBackgroundSize& Sz, TRVBackgroundSize& Kind, TRVDualLength& Value) {
        Kind = rvbszAuto;
        // Minus thousandths again: -100000 is 100%. It is the value left beside the kinds auto,
        // contain and cover.
        Value = -100000;
        switch (Sz.PredefinedSize) {
            case htmlbksContain: Kind = rvbszContain; return;
            case htmlbksCover: Kind = rvbszCover; return;
            case htmlbksNone: break;
            default: return;
        }
        bool percent = false;
        // A percentage is tested by its own value and a length after conversion; a negative one
        // leaves the size automatic. 50% is stored as -50000, and the sign is what tells it from a
        // length.
        if (Integer v = 0; percentOrLength(Sz, percent, v) && (percent ? Sz.Value >= 0 : v >= 0)) {
            Kind = rvbszValue;
            Value = percent ? -v : v;  // a percentage as a negative value
        }
    };
    TRVBackgroundSize hs, vs;
    TRVDualLength hw, vh;
    size(St->BackgroundHSize(), hs, hw);
    size(St->BackgroundVSize(), vs, vh);
    BP->SetHorizontalSizeKind(hs);
    BP->SetVerticalSizeKind(vs);
    BP->SetImageWidth(hw);
    BP->SetImageHeight(vh);
    auto repeat = [](TRVHTMLRepeat R) {
        // Whatever is neither no-repeat nor plain repeat is shown as evenly spaced copies.
        return R == htmlrNoRepeat ? rvbrpNoRepeat : R == htmlrRepeat ? rvbrpRepeat : rvbrpSpace;
    };
    BP->SetHorizontalRepeat(repeat(St->BackgroundRepeatX()));
    BP->SetVerticalRepeat(repeat(St->BackgroundRepeatY()));
}

// Whether the style places its background picture otherwise than tiled from the top left.
bool TRVHTMLDocumentLoader::HasBackgroundPlacement(TRVHTMLStylesInfo* St) {
    // A position of 0% on both axes is the initial one. For a cell, a false result here lets it
    // keep the default placement of its background properties.
    auto atStart = [](TRVHTMLSize& P) { return P.Units == htmluPercent && P.Value == 0; };
    return St->BackgroundHAlignment() != htmlhbalLeft || St->BackgroundVAlignment() != htmlvbalTop ||
           !atStart(St->BackgroundHPosition()) || !atStart(St->BackgroundVPosition()) ||
           St->BackgroundHSize().PredefinedSize != htmlbksAuto || St->BackgroundVSize().PredefinedSize != htmlbksAuto ||
           St->BackgroundRepeatX() != htmlrRepeat || St->BackgroundRepeatY() != htmlrRepeat;
}

// Returns a picture the caller owns, or null. It tries in turn embedded data, the application's
// event, the file as named and the file with the name decoded. If these fail, the result is the
// placeholder where allowed, and Missing then receives the location. Width and Height are in style
// units, with 0 for unknown.
TRVGraphicFM* TRVHTMLDocumentLoader::LoadPicture(const String& Location, bool AllowPlaceholder, Integer Width,
                                                 Integer Height, String* Missing) {
    TRVGraphicHandler* gh = RVGetGraphicHandler();
    if (Missing) Missing->clear();
    // The location as the document names it, made absolute against the base path; a picture that
    // does not load keeps it (a data URI holds no location to keep).
    String named;
    auto placeholder = [&]() -> TRVGraphicFM* {
        if (!AllowPlaceholder) return nullptr;
        TRVGraphicFM* p = PlaceholderPicture();
        if (p && Missing) *Missing = named;
        return p;
    };
    try {
        // Embedded data holds the picture itself, so neither the event nor the disk is asked. A
        // picture without a size counts as failed, as it could not be laid out.
        if (RVStartsWithNoCase(Location, u"data:")) {
            std::unique_ptr<TRVGraphicFM> g = gh->DecodeBase64Image(Location);
            if (g && (g->GetWidth() <= 0 || g->GetHeight() <= 0)) g.reset();
            if (g) return g.release();
            return AllowPlaceholder ? PlaceholderPicture() : nullptr;
        }
        String loc = Location;
        // A trailing character with code 1 is taken off and means that the location is not to be
        // expanded against the base path.
        if (!loc.empty() && loc.back() == char16_t(1))
            loc.pop_back();
        else if (!loc.empty())
            loc = RVExpandRelativePath(loc, FReader->BasePath());
        if (RVStartsWithNoCase(loc, u"file:")) loc = RVFileURLToPath(loc);
        // Kept decoded: the writers percent-encode it again.
        named = RVDecodeURL(loc, false);
        std::unique_ptr<TRVGraphicFM> g;
        if (TRVDataRootEvents* ev = FRVData->GetRootEvents()) {
            bool invalid = false;
            // The event receives pixels, not style units, and 0 when the HTML gives no size.
            const Integer w = Width > 0 ? Integer(FRVStyle->GetAsStandardPixels(Width)) : 0;
            const Integer h = Height > 0 ? Integer(FRVStyle->GetAsStandardPixels(Height)) : 0;
            try {
                g.reset(ev->ImportPicture(loc, w, h, invalid));
            } catch (...) {
                // The application's handler failed: that costs this picture only (it becomes the
                // placeholder), and the load goes on.
                g.reset();
                invalid = true;
            }
            // A picture the handler calls invalid is kept only where a placeholder would also do,
            // so it can stand for an img but not for a background. An invalid answer without a
            // picture ends the search and skips the files.
            if (g && invalid && !AllowPlaceholder) g.reset();
            if (!g && invalid) return placeholder();
        }
        auto fromFile = [&](const String& Name) -> std::unique_ptr<TRVGraphicFM> {
            // Only local files are opened here; fetching a remote picture is left to the
            // application's event. The size limit below bounds the memory one picture can take.
            if (Name.empty() || RVIsRemoteLocation(Name)) return nullptr;
            std::string bytes;
            if (!rtl::ReadRegularFile(Name, MaxPictureFileSize, bytes)) return nullptr;
            rtl::TBytesStream stream(bytes);
            std::unique_ptr<TRVGraphicFM> r = gh->LoadFromStream(&stream);
            if (r && (r->GetWidth() <= 0 || r->GetHeight() <= 0)) r.reset();
            return r;
        };
        if (!g) g = fromFile(loc);
        if (!g) {
            const String decoded = RVDecodeURL(loc, false);
            // A second try for names encoded as in an address: "my%20photo.png" is first sought
            // under that very name and then as "my photo.png".
            if (decoded != loc) g = fromFile(decoded);
        }
        if (g) return g.release();
    } catch (...) {
        rtl::InputFailureOnly();
    }
    return placeholder();
}

void TRVHTMLDocumentLoader::SetPictureProperties(TRVTagInfo* TagInfo, TCustomRVItemInfo* Item,
                                                 TRVGraphicFM* Graphic, bool CSSSize) {
    (void)CSSSize;
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    auto* rect = dynamic_cast<TRVRectItemInfo*>(Item);
    // With the img element as TagInfo the walk for the paragraph starts at its parent. An SVG
    // passes null, because its element is already on the stack.
    Item->ParaNo = GetParaNo(TagInfo);
    NoteCheckpoint(TagInfo);
    if (!st || !rect) return;
    const double f = FontSizeDouble(st);
    // The item has one spacing for its four sides, so the paddings are averaged: 4, 4, 8 and 8
    // give 6. Margins are averaged in pairs below, sideways and vertically.
    rect->Spacing = (std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingLeft(), f)) +
                     std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingTop(), f)) +
                     std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingRight(), f)) +
                     std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingBottom(), f))) / 4;
    auto margin = [&](TRVHTMLSizeWithAuto& M) { return M.Auto ? 0 : SizeOrZero(M, f); };
    rect->OuterHSpacing = (margin(st->MarginLeft()) + margin(st->MarginRight())) / 2;
    rect->OuterVSpacing = (margin(st->MarginTop()) + margin(st->MarginBottom())) / 2;
    // One border for the four sides: the average width of those that have one.
    {
        TRVStyleLength total = 0;
        Integer sides = 0;
        fmx::TAlphaColor color = st->Color();
        auto side = [&](bool Has, TRVHTMLSize& W, TRVHTMLColorEnum C) {
            if (!Has || st->IsTransparentColor(C)) return;
            TRVStyleLength w = 0;
            if (!SizeToUnits(W, f, w) || w < 1) return;
            total += w;
            // The colour comes from the first side that shows, in the order left, top, right,
            // bottom.
            if (sides == 0) st->GetActualNonMainColor(C, color);
            ++sides;
        };
        side(st->HasBorderLeft(), st->BorderLeftWidth(), rvhtmlceBorderLeft);
        side(st->HasBorderTop(), st->BorderTopWidth(), rvhtmlceBorderTop);
        side(st->HasBorderRight(), st->BorderRightWidth(), rvhtmlceBorderRight);
        side(st->HasBorderBottom(), st->BorderBottomWidth(), rvhtmlceBorderBottom);
        if (sides > 0) {
            rect->BorderWidth = total / sides;
            rect->BorderColor = color;
        }
    }
    // A float decides the placement before vertical-align is looked at, since a floating picture
    // does not sit on a text line.
    if (st->Float() == htmlfLeft)
        rect->VAlign = rvvaLeft;
    else if (st->Float() == htmlfRight)
        rect->VAlign = rvvaRight;
    else
        switch (st->VerticalAlign()) {
            case htmlvaBaseline: rect->VAlign = rvvaBaseline; break;
            case htmlvaBottom: rect->VAlign = rvvaAbsBottom; break;
            case htmlvaMiddle: case htmlvaTextBottom: rect->VAlign = rvvaAbsMiddle; break;
            case htmlvaTextTop: case htmlvaTop: rect->VAlign = rvvaAbsTop; break;
            case htmlvaBaselineMiddle: rect->VAlign = rvvaMiddle; break;
            default: break;
        }
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(Item);
    if (!pic || !Graphic) return;
    TRVStyleLength w = 0, h = 0;
    // Percentages are not used here and leave the size at 0, which means that the HTML sets none.
    if (!st->Width().Auto && st->Width().Units != htmluPercent) w = std::max<TRVStyleLength>(0, SizeOrZero(st->Width(), f));
    if (!st->Height().Auto && st->Height().Units != htmluPercent) h = std::max<TRVStyleLength>(0, SizeOrZero(st->Height(), f));
    const Int64 gw = Graphic->GetWidth(), gh = Graphic->GetHeight();
    // Exactly one size given: the other follows from the picture's proportions. A picture of 200 x
    // 100 with a width of 50 gets a height of 25. The product is made in 64 bits and limited to an
    // Integer.
    if ((w >= 1) != (h >= 1) && gw > 0 && gh > 0) {
        if (w >= 1)
            h = TRVStyleLength(std::min<Int64>(Int64(gh) * w / gw, std::numeric_limits<Integer>::max()));
        else
            w = TRVStyleLength(std::min<Int64>(Int64(gw) * h / gh, std::numeric_limits<Integer>::max()));
    }
    pic->ImageWidth = w;
    pic->ImageHeight = h;
}

void TRVHTMLDocumentLoader::AddPictureItem(TRVTagInfo* TagInfo, TRVGraphicFM* Graphic, bool IsSVG,
                                          const String& Missing) {
    // Takes ownership of Graphic at once, so the early return below does not leak it. The item's
    // graphic holder receives it as soon as the item exists.
    std::unique_ptr<TRVGraphicFM> owned(Graphic);
    const String link = FReader->GetAHref();
    TRVItemFactory* factory = RVGetItemFactory();
    TRVItemClass cls = link.empty() ? factory->GraphicItemClass : factory->HotGraphicItemClass;
    std::unique_ptr<TCustomRVItemInfo> item(cls ? cls->Create(FRVData) : nullptr);
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get());
    if (!pic) return;
    pic->StyleNo = link.empty() ? rvsPicture : rvsHotPicture;
    pic->GraphicHolder->SetGraphic(owned.release());
    if (!link.empty()) {
        Integer styleNo = pic->StyleNo;
        TRVTag tag;
        TRVUnicodeString text;
        // The event can change style and text, but a picture keeps its own style number and has no
        // text, so only the tag is used.
        ReadLink(link, styleNo, tag, text);
        pic->Tag = tag;
    }
    SetPictureProperties(IsSVG ? nullptr : TagInfo, pic, pic->GraphicHolder->GetGraphic(), false);
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (IsSVG && pic->ImageWidth == 0 && pic->ImageHeight == 0) {
        // Without a size of its own (no width, height or viewBox) an inline picture gets 100 x 100.
        TRVGraphicFM* g = pic->GraphicHolder->GetGraphic();
        TRVTagInfo* svg = FReader->Context().Last();
        const bool sized = RVTagHasAttribute(svg, u"width") || RVTagHasAttribute(svg, u"height") || RVTagHasAttribute(svg, u"viewbox");
        if (!g || g->GetWidth() <= 0 || g->GetHeight() <= 0 || !sized) {
            pic->ImageWidth = FRVStyle->StandardPixelsToUnits(100);
            pic->ImageHeight = FRVStyle->StandardPixelsToUnits(100);
        }
    }
    // Hidden pictures reach this point only if hidden content is loaded; CanAdd has turned them
    // away otherwise.
    pic->Hidden = st && !st->IsVisible();
    pic->MissingPictureLocation = Missing;
    pic->BeforeLoading(rvlfHTML);
    if (!IsSVG && TagInfo) {
        pic->Hint = GetAttr(TagInfo, u"title");
        pic->Alt = GetAttr(TagInfo, u"alt");
        const String src = GetAttr(TagInfo, u"src");
        // An embedded picture has no file name to record, so data addresses are left out.
        if (FRVData->GetOptions().Contains(rvoAssignImageFileNames) && !RVStartsWithNoCase(src, u"data:"))
            if (TRVDataRootEvents* ev = FRVData->GetRootEvents())
                pic->SetExtraStrProperty(rvespImageFileName,
                                         ev->GetImageFileName(RVExpandRelativePath(src, FReader->BasePath())));
    }
    TRVUnicodeString text;
    AddItem(text, item.release());
    FReader->Context().SetHasContent();
}

void TRVHTMLDocumentLoader::DoImg(TRVTagInfo* TagInfo) {
    if (!CanAdd()) return;
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    TRVStyleLength w = 0, h = 0;
    if (st) {
        const double f = FontSizeDouble(st);
        // A percentage counts as 0 here, so the event is told that the size is unknown.
        if (!st->Width().Auto) w = std::max<TRVStyleLength>(0, SizeOrZero(st->Width(), f));
        if (!st->Height().Auto) h = std::max<TRVStyleLength>(0, SizeOrZero(st->Height(), f));
    }
    String missing;
    TRVGraphicFM* g = LoadPicture(GetAttr(TagInfo, u"src"), true, w, h, &missing);
    // No picture and no placeholder: the img adds nothing, not even an empty item.
    if (!g) return;
    AddPictureItem(TagInfo, g, false, missing);
}

void TRVHTMLDocumentLoader::DoSVG(const String& Text) {
    if (!CanAdd()) return;
    TRVTagInfo* svg = FReader->Context().Last();
    if (!svg) return;
    // The reader hands over just the content of the element. Its start tag is put back in front
    // and an end tag behind, so the graphic loader receives a complete document, encoded as UTF-8.
    const String all = svg->GetTagStr() + Text + u"</svg>";
    std::string bytes = rtl::UTF8Encode(all);
    rtl::TBytesStream stream(bytes);
    std::unique_ptr<TRVGraphicFM> g;
    try {
        g = RVGetGraphicHandler()->LoadFromStream(&stream);
    } catch (...) {
        rtl::InputFailureOnly();
        g.reset();
    }
    // Unlike an img, a drawing that cannot be read gets no placeholder and is dropped.
    if (!g) return;
    AddPictureItem(nullptr, g.release(), true);
}

void TRVHTMLDocumentLoader::DoHr(TRVTagInfo* TagInfo) {
    if (!CanAdd()) return;
    // A rule is not text that an enclosing element's earlier records may refer to, so they go;
    // GetParaNo below sets up new ones for the rule's own paragraph.
    FSpaceBelow.clear();
    FLastParaNo = -1;
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!st) return;
    const double f = FontSizeDouble(st);
    // A side that does not show has no width, so it adds nothing to the thickness of the rule.
    auto sideWidth = [&](TRVHTMLBorderStyle S, TRVHTMLColorEnum C, TRVHTMLSize& W) -> TRVStyleLength {
        if (S == htmlbsNone || S == htmlbsHidden || st->IsTransparentColor(C)) return 0;
        return std::max<TRVStyleLength>(0, SizeOrZero(W, f));
    };
    TRVStyleLength tw = sideWidth(st->BorderTopStyle(), rvhtmlceBorderTop, st->BorderTopWidth());
    TRVStyleLength bw = sideWidth(st->BorderBottomStyle(), rvhtmlceBorderBottom, st->BorderBottomWidth());
    TRVStyleLength height = st->Height().Auto ? 0 : std::max<TRVStyleLength>(0, SizeOrZero(st->Height(), f));
    const TRVStyleLength total = height + tw + bw;
    TRVStyleLength fill = total - tw - bw;
    fmx::TAlphaColor back = 0, topColor = 0, bottomColor = 0;
    st->GetActualNonMainColor(rvhtmlceBackground, back);
    st->GetActualNonMainColor(rvhtmlceBorderTop, topColor);
    st->GetActualNonMainColor(rvhtmlceBorderBottom, bottomColor);
    // A flat border in the fill's colour cannot be told from the fill and is counted as part of
    // it. Height 2 with two such borders of 1 becomes a fill of 4 without borders, which is a
    // plain line.
    if (tw > 0 && !Is3DBorder(st->BorderTopStyle()) && topColor == back) {
        fill += tw;
        tw = 0;
    }
    if (bw > 0 && !Is3DBorder(st->BorderBottomStyle()) && bottomColor == back) {
        fill += bw;
        bw = 0;
    }
    TRVBreakStyle style = rvbsLine;
    // Starting point for a rule without visible borders: a plain line in the background colour.
    // The block below replaces it when a border is left.
    TRVColor color = back;
    if (tw > 0 || bw > 0) {
        if (((tw == 0 || bw == 0) || !Is3DBorder(st->BorderTopStyle())) && !Is3DBorder(st->BorderBottomStyle())) {
            // The thicker border gives style and colour, the top one when they are equal. A solid
            // border around a fill becomes a rectangle, and without a fill a line.
            const bool useTop = tw >= bw;
            const TRVHTMLBorderStyle bs = useTop ? st->BorderTopStyle() : st->BorderBottomStyle();
            color = useTop ? topColor : bottomColor;
            switch (bs) {
                case htmlbsDotted: style = rvbsDotted; break;
                case htmlbsDashed: style = rvbsDashed; break;
                case htmlbsSolid: case htmlbsDouble: style = fill > 0 ? rvbsRectangle : rvbsLine; break;
                default: style = rvbs3d; break;
            }
        } else {
            style = rvbs3d;
            color = 0xFF000000;
        }
    }
    std::unique_ptr<TCustomRVItemInfo> item(RVCreateItem(rvsBreak, FRVData));
    auto* br = dynamic_cast<TRVBreakItemInfo*>(item.get());
    if (!br) return;
    br->StyleNo = rvsBreak;
    // The thickness covers fill and both borders as they were before borders joined the fill. At
    // least 1 is used, so a rule without height still shows.
    br->LineWidth = std::max<TRVStyleLength>(1, total);
    br->Style = style;
    br->Color = color;
    if (!st->IsVisible()) br->SetExtraIntProperty(rvepHidden, 1);
    br->BeforeLoading(rvlfHTML);
    FContentPosition = rvhtmlcpNewPara;
    br->ParaNo = GetParaNo(TagInfo);
    NoteCheckpoint(TagInfo);
    TRVUnicodeString text;
    AddItem(text, item.release());
    // A rule has its paragraph to itself, so what follows starts a new one.
    FContentPosition = rvhtmlcpNewPara;
    FReader->Context().SetHasContent();
}

// ---------------------------------------------------------------- tables

// One open HTML table: its rows as one table item being built, the row groups as bands of rows,
// the position of the cell being read and the votes of its cells for the table-wide padding
// and cell border.
struct TRVHTMLDocumentLoader::TTableLoad {
    enum TFragmentType { ftBody, ftHead, ftFoot };
    struct TFragment {
        TFragmentType Type;
        Integer FirstRow;  // the group's rows run to the next group's first row
    };
    TRVTagInfo* Tag = nullptr;
    // Created by the first tr, not by the table element, so a table without rows leaves nothing to
    // insert.
    std::unique_ptr<TRVTableItemInfo> Table;
    std::vector<TFragment> Fragments;
    // -1 means before the first row or cell. The next cell starts at CurrentCol + LastColSpan:
    // after a cell at column 1 spanning 2, the search begins at column 3.
    Integer CurrentRow = -1, CurrentCol = -1, LastColSpan = 1;
    bool IsInCell = false;
    TRVTableCellData* Cell = nullptr;  // the cell being read
    // Sums over the cells read so far; SetTableProperties divides them into one padding and one
    // border width for the whole table.
    Int64 TotalCellHPadding = 0, TotalCellVPadding = 0, TotalBorderWidth = 0;
    Integer CellCount = 0, SideCount = 0, InsetCount = 0, OutsetCount = 0;
    // Left and top sides vote apart from right and bottom ones, so that a raised or sunken look
    // with two colours survives.
    std::vector<std::pair<TRVColor, Integer>> VotesTL, VotesBR;
    // Taken when the table opens, because the later cells change the state from which a paragraph
    // style is made.
    Integer ParaNo = 0;
    bool ClearLeft = false, ClearRight = false;

    Integer Rows() const { return Table ? Table->RowCount() : 0; }
    Integer Cols() const { return Table ? Table->ColCount() : 0; }
    // Cells that may exist: the cell elements read so far and the allowance for fillers.
    bool Fits(Int64 NRows, Int64 NCols) const {
        // The bound grows with the cells really present in the HTML, so a small file with huge
        // spans cannot ask for an enormous grid. The product is formed in 64 bits.
        return NRows * NCols <= Int64(CellCount) + 1 + TRVHTMLDocumentLoader::MaxExtraTableCells;
    }
    static void Vote(std::vector<std::pair<TRVColor, Integer>>& Votes, TRVColor Color) {
        for (auto& v : Votes)
            if (v.first == Color) {
                ++v.second;
                return;
            }
        // Past 64 different colours a new one is not counted, which bounds the search in each
        // vote; colours already listed go on collecting votes.
        if (Votes.size() < 64) Votes.emplace_back(Color, 1);
    }
    // The colour with most votes (the first of equals); opaque black without votes.
    static TRVColor Winner(const std::vector<std::pair<TRVColor, Integer>>& Votes) {
        TRVColor c = 0xFF000000;
        Integer n = 0;
        for (const auto& v : Votes)
            if (v.second > n) {
                n = v.second;
                c = v.first;
            }
        return c;
    }
};

namespace {

// Marks positions that exist to keep the grid rectangular but that no HTML cell has taken. A later
// cell may claim such a position, and the mark is gone by the time the table is placed.
const char16_t* const kFillerTag = u"nocell";

void MakeFiller(TRVTableCellData* Cell) {
    if (!Cell) return;
    Cell->SetTag(TRVTag(kFillerTag));
    Cell->VisibleBorders()->SetAll(false);
}

// False for null as well: a null position is covered by a merged cell, so searches for a free
// place treat it as taken.
bool IsFiller(const TRVTableCellData* Cell) { return Cell && Cell->Tag() == TRVTag(kFillerTag); }

TRVCellVAlign VAlignOf(const TRVHTMLStylesInfo* St) {
    if (!St) return rvcTop;
    switch (St->VerticalAlign()) {
        case htmlvaBottom: return rvcBottom;
        case htmlvaMiddle: return rvcMiddle;
        default: return rvcTop;
    }
}

Integer SpanAttr(const TRVTagInfo* TagInfo, const char16_t* Name) {
    // Unreadable, zero and negative spans count as 1, and large ones are cut to the limit before
    // they enter the arithmetic on rows and columns.
    const Int64 v = rtl::StrToInt64Def(rtl::Trim(GetAttr(TagInfo, Name)), 1);
    return Integer(std::clamp<Int64>(v, 1, TRVHTMLDocumentLoader::MaxTableSpan));
}

}  // namespace

TRVHTMLDocumentLoader::TTableLoad* TRVHTMLDocumentLoader::TableOf(TRVTagInfo* TableTag) const {
    // Only the innermost table being built can match. For a table that was refused in DoTableStart
    // the tags differ and the result is null, so its rows cannot end up in the table around it.
    return TableTag && !FTables.empty() && FTables.back()->Tag == TableTag ? FTables.back().get() : nullptr;
}

// The table that the element being handled belongs to: the innermost open table element, when
// this load builds it (a table nested too deep, or started where no content was allowed, is not
// built).
TRVHTMLDocumentLoader::TTableLoad* TRVHTMLDocumentLoader::CurrentTable() const {
    return TableOf(FReader->Context().GetLastTagWithName(u"table", false));
}

TCustomRVData* TRVHTMLDocumentLoader::EnclosingCell() const {
    // From the innermost table outwards, the first one with an open cell. Null means that content
    // belongs to the target document.
    for (auto it = FTables.rbegin(); it != FTables.rend(); ++it)
        if ((*it)->IsInCell && (*it)->Cell) return (*it)->Cell;
    return nullptr;
}

// Makes Cell (or, for nullptr, the target document) the container of the next items.
void TRVHTMLDocumentLoader::UseContainer(TCustomRVData* Cell) {
    // The target document's fields are saved once, on the way into the outermost cell. Moving from
    // one cell to another must not overwrite them with those of a cell.
    if (!FInCell && Cell) FRootContainer.Fields() = ContainerFields();
    if (Cell) {
        FRVData = Cell;
        // Items go to the end of what the cell holds. FFirstTime is off, so they are inserted
        // directly and do not pass through the editor's handling of a first item.
        FInsertPoint = FStartPoint = Cell->ItemCount();
        FParaStart = FLastParaNo = -1;
        FFirstTime = false;
        FLastParaStyleWasNew = false;
        FPrecedingCP = Cell->LastCP;
        FInCell = true;
    } else if (FInCell) {
        // Brings back the target, its insertion point and the other saved fields together, so
        // loading goes on where the table interrupted it.
        ContainerFields() = FRootContainer.Fields();
        FInCell = false;
    }
    FSpaceBelow.clear();
    FContentPosition = rvhtmlcpNewPara;
}

// Drops the tables being built and returns to the target document.
void TRVHTMLDocumentLoader::ResetTables() {
    UseContainer(nullptr);
    FTables.clear();
}

bool TRVHTMLDocumentLoader::CanGrowTable(const TTableLoad& T, Int64 NRows, Int64 NCols) const {
    // Two limits apply: one for this table and one for the load as a whole, so many small tables
    // cannot get round the first. Growing from 3 x 4 to 5 x 4 counts 8 new cells.
    const Int64 added = std::max<Int64>(0, NRows * NCols - Int64(T.Rows()) * T.Cols());
    return T.Fits(NRows, NCols) && FTableCellsMade + added <= FTableCellsClaimed + 1 + MaxExtraTableCellsPerLoad;
}

bool TRVHTMLDocumentLoader::AddTableRows(TTableLoad& T, Integer Count) {
    if (Count <= 0) return true;
    if (!CanGrowTable(T, Int64(T.Rows()) + Count, T.Cols())) return false;
    // Counted before the rows are made. The new cells are fillers until DoCellStart claims them.
    // False means that the limit was hit and nothing was changed.
    FTableCellsMade += Int64(Count) * T.Cols();
    const Integer cols = T.Cols();
    for (Integer i = 0; i < Count; ++i) {
        TRVTableRow* row = T.Table->Rows()->Add(cols);
        for (Integer c = 0; c < cols; ++c) MakeFiller(row->Get(c));
    }
    return true;
}

bool TRVHTMLDocumentLoader::AddTableCols(TTableLoad& T, Integer Count) {
    if (Count <= 0) return true;
    if (!CanGrowTable(T, T.Rows(), Int64(T.Cols()) + Count)) return false;
    FTableCellsMade += Int64(Count) * T.Rows();
    for (Integer r = 0; r < T.Rows(); ++r) {
        // Each row gets the same number of fillers, so the grid stays rectangular, as the position
        // searches expect.
        TRVTableRow* row = T.Table->Rows()->Get(r);
        for (Integer i = 0; i < Count; ++i) MakeFiller(row->Add());
    }
    return true;
}

void TRVHTMLDocumentLoader::DoTableStart(TRVTagInfo* TagInfo) {
    // A table too deep or in a place without content is not built. Its rows are ignored and its
    // cells become plain paragraphs in DoCellStart.
    if (!CanAdd() || Integer(FTables.size()) >= MaxTableDepth) return;
    auto t = std::make_unique<TTableLoad>();
    t->Tag = TagInfo;
    FContentPosition = rvhtmlcpNewPara;
    t->ParaNo = GetParaNo(TagInfo);
    NoteClear();
    // A clear on the table applies to the table as an item. Left pending, it would be used by the
    // first item in its first cell; DoTableEnd puts it back.
    t->ClearLeft = FClearLeft;
    t->ClearRight = FClearRight;
    FClearLeft = FClearRight = false;
    FTables.push_back(std::move(t));
}

void TRVHTMLDocumentLoader::DoRowGroupStart(TRVTagInfo* TagInfo) {
    TTableLoad* t = CurrentTable();
    if (!t) return;
    const String& n = TagInfo->TagName();
    const auto type = n == u"thead" ? TTableLoad::ftHead : n == u"tfoot" ? TTableLoad::ftFoot : TTableLoad::ftBody;
    // The group starts below the rows that exist, those made by row spans of the group before
    // included. This keeps spans within their group, which MakeTable relies on when it moves
    // groups.
    t->Fragments.push_back({type, t->Rows()});
}

void TRVHTMLDocumentLoader::DoTRStart(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    TTableLoad* t = CurrentTable();
    if (!t) return;
    // Rows outside a group form a body group of their own.
    if (t->Fragments.empty()) t->Fragments.push_back({TTableLoad::ftBody, t->Rows()});
    TTableLoad::TFragment& f = t->Fragments.back();
    if (!t->Table) {
        // The table starts as a single filler, and the first cell claims it or grows the grid from
        // it.
        t->Table.reset(RVCreateTableItem(FRVData, 1, 1));
        ++FTableCellsMade;
        t->Table->BeforeLoading(rvlfHTML);
        MakeFiller(t->Table->Cells(0, 0));
        f.FirstRow = 0;
        t->CurrentRow = 0;
    } else {
        // The first row of a group jumps to the group's start. If spans of a head in row 0 made
        // rows 1 and 2, the body begins at row 3 and not at 1. Otherwise the next row down is
        // used, which a span from above may have made already.
        const Integer next = t->CurrentRow < f.FirstRow ? f.FirstRow : t->CurrentRow + 1;
        // Past the bound the row's cells join the last row.
        if (next < t->Rows() || AddTableRows(*t, next + 1 - t->Rows())) t->CurrentRow = next;
    }
    t->CurrentRow = std::min(t->CurrentRow, t->Rows() - 1);
    t->Table->Rows()->Get(t->CurrentRow)->SetVAlign(VAlignOf(FReader->CurrentStyle()));
    t->CurrentCol = -1;
    t->LastColSpan = 1;
}

void TRVHTMLDocumentLoader::DoBeforeHandlingTableCell(TRVTagInfo* TableTag, TRVTagInfo* CellTag) {
    (void)CellTag;
    // Finds the column in the same way as DoCellStart will, just before it runs. -1 stays when the
    // table is not built or has no row yet, which means no column.
    TTableLoad* t = TableOf(TableTag);
    auto* data = dynamic_cast<TRVTableTagParserData*>(TableTag ? TableTag->Data() : nullptr);
    if (!data) return;
    data->Column = -1;
    if (!t || !t->Table || t->CurrentRow < 0) return;
    Integer col = t->CurrentCol < 0 ? 0 : t->CurrentCol + t->LastColSpan;
    while (col < t->Cols() && !IsFiller(t->Table->Cells(t->CurrentRow, col))) ++col;
    data->Column = col;
}

// Places a cell in the grid and makes it the container for what follows. In order: find the free
// column, trim the spans to free positions and to the limits, grow the grid, empty the covered
// positions, set the properties. The order matters because each step relies on the spans left by
// the one before.
void TRVHTMLDocumentLoader::DoCellStart(TRVTagInfo* TagInfo) {
    TTableLoad* t = CurrentTable();
    if (!t || !t->Table || t->CurrentRow < 0) {
        // A cell of a table that is not built: its text starts a paragraph.
        FContentPosition = rvhtmlcpNewPara;
        NoteCheckpoint(TagInfo);
        return;
    }
    TRVTableRows* rows = t->Table->Rows();
    const Integer row = t->CurrentRow;
    // The first free position (after a row that could not be added, the row's cells may all be
    // taken already).
    Integer col = t->CurrentCol < 0 ? 0 : t->CurrentCol + t->LastColSpan;
    while (col < t->Cols() && !IsFiller(rows->Get(row)->Get(col))) ++col;
    Integer colSpan = SpanAttr(TagInfo, u"colspan"), rowSpan = SpanAttr(TagInfo, u"rowspan");
    // A column span stops before a position covered by a cell from above.
    for (Integer k = 1; k < colSpan; ++k)
        if (col + k < t->Cols() && !IsFiller(rows->Get(row)->Get(col + k))) {
            colSpan = k;
            break;
        }
    // Past the bound on cells the spans shrink.
    auto fits = [&] {
        return CanGrowTable(*t, std::max<Int64>(t->Rows(), Int64(row) + rowSpan),
                            std::max<Int64>(t->Cols(), Int64(col) + colSpan));
    };
    // Rows are given up first. If that is not enough, the column span shrinks to the columns that
    // exist, and only if even one position is too much does the content join an earlier cell.
    if (!fits()) rowSpan = 1;
    if (!fits()) colSpan = std::max<Integer>(1, std::min(colSpan, t->Cols() - col));
    TRVTableCellData* cell = nullptr;
    if (fits()) {
        // A row span stops above a row where the area is not free.
        for (Integer r = row + 1; r < row + rowSpan && r < t->Rows(); ++r) {
            bool free = true;
            for (Integer c = col; c < col + colSpan && c < t->Cols() && free; ++c) {
                TRVTableCellData* o = rows->Get(r)->Get(c);
                // The area of a merge may contain nothing but unclaimed single cells. A covered
                // position is null, which IsFiller reports as false, so overlapping spans cannot
                // arise.
                free = IsFiller(o) && o->ColSpan() == 1 && o->RowSpan() == 1;
            }
            if (!free) {
                rowSpan = r - row;
                break;
            }
        }
        // A count of zero or less does nothing. The limit was checked for the final size, so both
        // calls find room, and the positions used below exist.
        AddTableRows(*t, row + rowSpan - t->Rows());
        AddTableCols(*t, col + colSpan - t->Cols());
        for (Integer r = row; r < row + rowSpan; ++r)
            for (Integer c = col; c < col + colSpan; ++c) {
                if (r == row && c == col) continue;
                TRVTableRow* rr = rows->Get(r);
                delete rr->Get(c);
                // Covered positions hold null instead of a cell, and the merged cell at the top
                // left stands for them. Other code has to expect null from the grid.
                rr->Put(c, nullptr);
            }
        cell = rows->Get(row)->Get(col);
        cell->SetColSpan_(colSpan);
        cell->SetRowSpan_(rowSpan);
        t->CurrentCol = col;
        t->LastColSpan = colSpan;
        // A real cell raises both limits for the rest of the table and of the load.
        ++t->CellCount;
        ++FTableCellsClaimed;
        SetCellProperties(*t, cell, TagInfo, rows->Get(row)->VAlign());
        // Removing the mark claims the position. Clear takes out the content a new cell starts
        // with, so the first item read becomes the first in the cell.
        cell->SetTag(TRVTag());
        cell->Clear();
    } else {
        // No room for another column: the content joins the row's last cell.
        for (Integer c = t->Cols() - 1; c >= 0 && !cell; --c) cell = rows->Get(row)->Get(c);
        if (!cell) {
            FContentPosition = rvhtmlcpNewPara;
            return;
        }
        // A filler used this way has to lose its mark, or MakeTable could delete it with the text
        // inside.
        if (IsFiller(cell)) {
            cell->SetTag(TRVTag());
            cell->Clear();
        }
    }
    t->Cell = cell;
    t->IsInCell = true;
    UseContainer(cell);
    // Noted after the change of container, so the ID goes to the first item in the cell.
    NoteCheckpoint(TagInfo);
}

void TRVHTMLDocumentLoader::DoCellEnd(TRVTagInfo* TagInfo) {
    (void)TagInfo;
    FContentPosition = rvhtmlcpNewPara;
    TTableLoad* t = CurrentTable();
    // A cell that belongs to no built table opened no container, so there is none to leave.
    if (!t || !t->IsInCell) return;
    t->IsInCell = false;
    t->Cell = nullptr;
    // Goes to the cell around this table if the table is nested, otherwise back to the target
    // document.
    UseContainer(EnclosingCell());
}

// The width given to the column of the cell being opened (by a col or colgroup element), or
// null when it has none.
const TRVHTMLSizeWithAuto* TRVHTMLDocumentLoader::ColumnWidth(TRVTagInfo* CellTag) const {
    (void)CellTag;
    TTableLoad* t = CurrentTable();
    // The column index in this data was set by DoBeforeHandlingTableCell just before the cell's
    // start.
    auto* data = dynamic_cast<TRVTableTagParserData*>(t && t->Tag ? t->Tag->Data() : nullptr);
    const TRVCustomColData* col = data ? data->GetCurrentColData() : nullptr;
    return col && !col->Width.Auto ? &col->Width : nullptr;
}

void TRVHTMLDocumentLoader::SetCellProperties(TTableLoad& T, TRVTableCellData* Cell, TRVTagInfo* TagInfo,
                                              TRVCellVAlign RowVAlign) {
    // Sets what belongs to the cell alone and adds its paddings and borders to the table's sums
    // and votes. The border colours are provisional: SetTableProperties removes those that the
    // table's border style supplies.
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!st) return;
    const double fsd = FontSizeDouble(st);
    if (TRVColor c = 0; OwnBackgroundColor(st, c)) Cell->SetColor(c);
    if (!st->BackgroundImageUrl().empty())
        if (std::unique_ptr<TRVGraphicFM> g{LoadPicture(st->BackgroundImageUrl(), false, 0, 0)}) {
            Cell->BackgroundPropertiesAllocate();
            Cell->SetBackgroundImage_(g.release(), false);
            if (TRVBackgroundProperties* bp = Cell->BackgroundProperties()) {
                bp->SetVisible(true);
                if (HasBackgroundPlacement(st)) ReadBackgroundProperties(st, bp, false);
            }
            Cell->BackgroundPropertiesFinalize();
        }
    // Without a width of its own a cell takes its column's.
    TRVHTMLSizeWithAuto w = st->Width();
    if (w.Auto)
        if (const TRVHTMLSizeWithAuto* cw = ColumnWidth(TagInfo)) w.Assign(*cw);
    if (TRVHTMLLength bw = 0; BestWidthOf(w, fsd, bw)) Cell->SetBestWidth(bw);
    const TRVStyleLength pl = std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingLeft(), fsd)),
                         pr = std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingRight(), fsd)),
                         pt = std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingTop(), fsd)),
                         pb = std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingBottom(), fsd));
    const TRVHTMLSizeWithAuto& h = st->Height();
    if (!h.Auto && h.Units != htmluPercent) {
        TRVStyleLength v = 0;
        // The best height leaves out the padding, which the table adds for all its cells: a height
        // of 40 with 5 above and below gives 30.
        if (SizeToUnits(h, fsd, v) && v > 0) Cell->SetBestHeight(std::max<TRVStyleLength>(0, v - pt - pb));
    }
    // Both sides are added together, which is why the average is later divided by twice the number
    // of cells.
    T.TotalCellHPadding += Int64(pl) + pr;
    T.TotalCellVPadding += Int64(pt) + pb;
    // The four sides vote for the table's cell border.
    struct Side {
        bool Has;
        TRVHTMLBorderStyle Style;
        TRVHTMLSize* Width;
        TRVHTMLColorEnum Color;
        bool TopLeft;
    };
    const Side sides[4] = {
        {st->HasBorderLeft(), st->BorderLeftStyle(), &st->BorderLeftWidth(), rvhtmlceBorderLeft, true},
        {st->HasBorderTop(), st->BorderTopStyle(), &st->BorderTopWidth(), rvhtmlceBorderTop, true},
        {st->HasBorderRight(), st->BorderRightStyle(), &st->BorderRightWidth(), rvhtmlceBorderRight, false},
        {st->HasBorderBottom(), st->BorderBottomStyle(), &st->BorderBottomWidth(), rvhtmlceBorderBottom, false},
    };
    TRVColor colorTL = 0, colorBR = 0;
    for (const Side& s : sides) {
        TRVStyleLength width = 0;
        if (!s.Has || !SizeToUnits(*s.Width, fsd, width)) continue;
        T.TotalBorderWidth += std::max<TRVStyleLength>(0, width);
        ++T.SideCount;
        const TRVHTMLColor& c = st->GetColorProp(s.Color);
        TRVColor vote;
        if (c.UseCurrentColor) {
            // A 3D side in the text colour votes 0, meaning no colour of its own, and is counted
            // as inset or outset. If 0 wins, SetTableProperties picks a raised or lowered border
            // from those counts.
            vote = Is3DBorder(s.Style) ? 0 : TRVColor(st->Color());
            if (s.Style == htmlbsInset) ++T.InsetCount;
            if (s.Style == htmlbsOutset) ++T.OutsetCount;
        } else {
            vote = TRVColor(c.Color);
            // An explicit colour is darkened on the sides that lie in shadow: left and top for
            // inset, right and bottom for outset.
            if ((s.TopLeft && s.Style == htmlbsInset) || (!s.TopLeft && s.Style == htmlbsOutset))
                vote = RVScaleColorLightness(vote, 0.66);
        }
        TTableLoad::Vote(s.TopLeft ? T.VotesTL : T.VotesBR, vote);
        (s.TopLeft ? colorTL : colorBR) = vote;
    }
    TRVBooleanRect* vb = Cell->VisibleBorders();
    vb->SetLeft(sides[0].Has);
    vb->SetTop(sides[1].Has);
    vb->SetRight(sides[2].Has);
    vb->SetBottom(sides[3].Has);
    Cell->SetBorderColor(colorBR);
    Cell->SetBorderLightColor(colorTL);
    const TRVCellVAlign va = VAlignOf(st);
    // A cell that agrees with its row keeps following the row's alignment; only a difference is
    // stored.
    if (va != RowVAlign) Cell->SetVAlign(va);
    if (RVTagHasAttribute(TagInfo, u"title")) Cell->SetHint(GetAttr(TagInfo, u"title"));
}

// Joins the row groups: the first thead's rows to the front, the first tfoot's among all but the
// last group to the end; then rows and columns after the first that hold only fillers go.
TRVTableItemInfo* TRVHTMLDocumentLoader::MakeTable(TTableLoad& T) {
    TRVTableItemInfo* table = T.Table.get();
    if (!table || table->RowCount() == 0 || table->ColCount() == 0) return nullptr;
    // Row ranges of the groups that have rows.
    struct Band {
        TTableLoad::TFragmentType Type;
        Integer First, Count;
    };
    std::vector<Band> bands;
    for (size_t i = 0; i < T.Fragments.size(); ++i) {
        const Integer first = T.Fragments[i].FirstRow;
        const Integer end = i + 1 < T.Fragments.size() ? T.Fragments[i + 1].FirstRow : table->RowCount();
        // A group without rows is dropped here, so it is neither moved nor taken for the last
        // group.
        if (end > first) bands.push_back({T.Fragments[i].Type, first, end - first});
    }
    // Moves band From to place To among the bands (row objects change places; no span crosses
    // a band's edge, since each group starts below the rows its predecessors' spans made).
    auto moveBand = [&](size_t From, size_t To) {
        // To counts positions after band From is taken out. For body, foot, body, moving 1 to 2
        // gives body, body, foot. Only the row pointers are rearranged, so the cells and their
        // contents stay where they are in memory, and the bands are renumbered to match.
        TRVTableRows* rows = table->Rows();
        std::vector<TRVTableRow*> all;
        for (Integer r = 0; r < rows->Count(); ++r) all.push_back(rows->Get(r));
        std::vector<TRVTableRow*> order;
        std::vector<size_t> bandOrder;
        for (size_t b = 0; b < bands.size(); ++b)
            if (b != From) bandOrder.push_back(b);
        bandOrder.insert(bandOrder.begin() + std::ptrdiff_t(To), From);
        std::vector<Band> newBands;
        Integer at = 0;
        for (size_t b : bandOrder) {
            for (Integer r = 0; r < bands[b].Count; ++r) order.push_back(all[size_t(bands[b].First + r)]);
            newBands.push_back({bands[b].Type, at, bands[b].Count});
            at += bands[b].Count;
        }
        for (size_t r = 0; r < order.size(); ++r) rows->Put(Integer(r), order[r]);
        bands = newBands;
    };
    for (size_t b = 0; b < bands.size(); ++b)
        if (bands[b].Type == TTableLoad::ftHead) {
            if (b > 0) moveBand(b, 0);
            break;
        }
    // The last band is left out, since a foot already at the end need not move. The head was moved
    // before this, so the indexes here are those of the new order.
    for (size_t b = 0; b + 1 < bands.size(); ++b)
        if (bands[b].Type == TTableLoad::ftFoot) {
            moveBand(b, bands.size() - 1);
            break;
        }
    // Filler-only rows and columns (positions covered by a merged cell count as none) after the
    // first go, each run of them in one step.
    auto fillersOnly = [&](Integer R, Integer C) {
        TRVTableCellData* cell = table->Cells(R, C);
        // Null counts as nothing of its own: a column that holds just fillers and covered
        // positions adds no content, and the merged cell reaches across it.
        return !cell || IsFiller(cell);
    };
    // Lines (columns or rows) 1 .. Count - 1 that hold only fillers across their Across cells
    // are deleted from the last, each run of them in one step.
    auto dropFillerLines = [&](Integer Count, Integer Across, auto FillerAt, auto DeleteLines) {
        std::vector<bool> drop(size_t(Count), false);
        for (Integer l = 1; l < Count; ++l) {
            bool all = true;
            for (Integer k = 0; k < Across && all; ++k) all = FillerAt(l, k);
            drop[size_t(l)] = all;
        }
        // Works from the last line back, so deleting a run does not shift the lines still to be
        // looked at. The first line is never dropped, which leaves even a table of pure fillers
        // with one cell.
        for (Integer l = Count - 1; l >= 1;) {
            if (!drop[size_t(l)]) {
                --l;
                continue;
            }
            Integer first = l;
            while (first > 1 && drop[size_t(first - 1)]) --first;
            DeleteLines(first, l - first + 1);
            l = first - 1;
        }
    };
    // Columns go first. Rows are then judged with the columns that remain, and their count is read
    // anew.
    dropFillerLines(table->ColCount(), table->RowCount(), [&](Integer c, Integer r) { return fillersOnly(r, c); },
        [&](Integer first, Integer n) { table->DeleteCols(first, n, false); });
    dropFillerLines(table->RowCount(), table->ColCount(), [&](Integer r, Integer c) { return fillersOnly(r, c); },
        [&](Integer first, Integer n) { table->DeleteRows(first, n, false); });
    if (table->RowCount() == 0 || table->ColCount() == 0) return nullptr;
    return table;
}

void TRVHTMLDocumentLoader::SetTableProperties(TTableLoad& T, TRVTableItemInfo* Table) {
    // Runs when all cells have been read, since padding, cell border and colours are averages and
    // majorities over them. The current style must be that of the table element.
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (!st) return;
    const double fsd = FontSizeDouble(st);
    if (TRVColor c = 0; OwnBackgroundColor(st, c)) Table->SetColor(rvtcColor, c);
    if (!st->BackgroundImageUrl().empty())
        if (std::unique_ptr<TRVGraphicFM> g{LoadPicture(st->BackgroundImageUrl(), false, 0, 0)}) {
            Table->SetBackgroundImage_(g.release(), false);
            TRVBackgroundProperties* bp = Table->BackgroundProperties();
            bp->SetVisible(true);
            ReadBackgroundProperties(st, bp, false);
        }
    if (TRVHTMLLength bw = 0; BestWidthOf(st->Width(), fsd, bw)) Table->SetBestWidth(bw);
    if (T.CellCount > 0) {
        // The sums hold two sides per cell. Two cells with left and right paddings adding up to 10
        // and 14 give 24 / 4 = 6.
        Table->SetCellHPadding(TRVStyleLength(T.TotalCellHPadding / (2 * Int64(T.CellCount))));
        Table->SetCellVPadding(TRVStyleLength(T.TotalCellVPadding / (2 * Int64(T.CellCount))));
    }
    // The cells' border.
    TRVStyleLength cellBorder = 0;
    // Sides present with zero width count in the average, so borders on a few cells are thinned
    // out, down to none when the quotient is 0.
    if (T.SideCount > 0) cellBorder = TRVStyleLength(T.TotalBorderWidth / T.SideCount);
    Table->SetCellBorderWidth(cellBorder);
    if (cellBorder > 0) {
        TRVColor tl = TTableLoad::Winner(T.VotesTL), br = TTableLoad::Winner(T.VotesBR);
        TRVColor main = br, light = tl;
        // 0 means that no colour was given. One known colour serves for both sides, and only if
        // both are unknown do the inset and outset counts choose the border style.
        if (main == 0) main = light;
        if (light == 0) light = main;
        if (main == 0) {
            if (T.InsetCount > T.OutsetCount)
                Table->SetCellBorderStyle(rvtbLowered);
            else if (T.OutsetCount > T.InsetCount)
                Table->SetCellBorderStyle(rvtbRaised);
            else {
                // As many inset as outset sides, or none of either, give no direction for the
                // light, so a flat light grey border is used.
                Table->SetColor(rvtcCellBorderColor, 0xFFD3D3D3);
                Table->SetCellBorderStyle(rvtbColor);
            }
        } else {
            Table->SetColor(rvtcCellBorderColor, main);
            if (light != main) {
                Table->SetColor(rvtcCellBorderLightColor, light);
                Table->SetCellBorderStyle(rvtbRaisedColor);
            } else
                Table->SetCellBorderStyle(rvtbColor);
        }
    }
    // The table's own border: the sides that have one.
    struct Side {
        bool Has;
        TRVHTMLSize* Width;
        TRVHTMLColorEnum Color;
    };
    const Side sides[4] = {{st->HasBorderLeft(), &st->BorderLeftWidth(), rvhtmlceBorderLeft},
                           {st->HasBorderTop(), &st->BorderTopWidth(), rvhtmlceBorderTop},
                           {st->HasBorderRight(), &st->BorderRightWidth(), rvhtmlceBorderRight},
                           {st->HasBorderBottom(), &st->BorderBottomWidth(), rvhtmlceBorderBottom}};
    Int64 total = 0;
    Integer n = 0;
    bool visible[4] = {};
    TRVColor tl = 0, br = 0;
    for (Integer i = 0; i < 4; ++i) {
        TRVStyleLength v = 0;
        if (!sides[i].Has || !SizeToUnits(*sides[i].Width, fsd, v) || v <= 0) continue;
        visible[i] = true;
        total += v;
        ++n;
        fmx::TAlphaColor c = 0;
        // Left and top share one colour, right and bottom the other; if the two sides of a pair
        // differ, the later one in this order stays, so top overrides left and bottom overrides
        // right.
        st->GetActualNonMainColor(sides[i].Color, c);
        (i < 2 ? tl : br) = TRVColor(c);
    }
    // Without a side that shows, the table keeps its present border width, and the collapsed
    // spacing below is worked out from that.
    TRVStyleLength tableBorder = Table->BorderWidth();
    if (n > 0) {
        TRVBooleanRect* vb = Table->VisibleBorders();
        vb->SetLeft(visible[0]);
        vb->SetTop(visible[1]);
        vb->SetRight(visible[2]);
        vb->SetBottom(visible[3]);
        tableBorder = TRVStyleLength(total / n);
        Table->SetBorderWidth(tableBorder);
        if (tl == 0) tl = br;
        if (br == 0) br = tl;
        // These two greys are the light and the shaded one that BorderByVote uses for outset and
        // inset sides. Light above and dark below reads as raised, the reverse as lowered; other
        // pairs are kept as plain colours.
        if (tl == 0xFFF5F5F5 && br == 0xFFA9A9A9)
            Table->SetBorderStyle(rvtbRaised);
        else if (tl == 0xFFA9A9A9 && br == 0xFFF5F5F5)
            Table->SetBorderStyle(rvtbLowered);
        else if (tl == br) {
            Table->SetBorderStyle(rvtbColor);
            Table->SetColor(rvtcBorderColor, br);
        } else {
            Table->SetBorderStyle(rvtbRaisedColor);
            Table->SetColor(rvtcBorderColor, br);
            Table->SetColor(rvtcBorderLightColor, tl);
        }
    }
    // Spacing.
    if (st->BorderCollapse() == htmlbcCollapse) {
        // Collapsed borders are made by negative spacing: with a cell border of 1 the cells
        // overlap by 1, and two neighbouring lines fall on each other. Towards the outer border
        // the thinner of the two widths is the overlap.
        Table->SetCellHSpacing(-cellBorder);
        Table->SetCellVSpacing(-cellBorder);
        Table->SetBorderHSpacing(-std::min(cellBorder, tableBorder));
        Table->SetBorderVSpacing(-std::min(cellBorder, tableBorder));
    } else {
        const TRVStyleLength h = std::max<TRVStyleLength>(0, SizeOrZero(st->BorderHSpacing(), fsd)),
                             v = std::max<TRVStyleLength>(0, SizeOrZero(st->BorderVSpacing(), fsd));
        const TRVStyleLength pad =
            TRVStyleLength((Int64(std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingLeft(), fsd))) +
                            std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingTop(), fsd)) +
                            std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingRight(), fsd)) +
                            std::max<TRVStyleLength>(0, SizeOrZero(st->PaddingBottom(), fsd))) /
                           4);
        Table->SetCellHSpacing(h);
        Table->SetCellVSpacing(v);
        // The table's own padding lies between its border and the outer cells, so the average of
        // its four sides is added there and not between cells.
        Table->SetBorderHSpacing(h + pad);
        Table->SetBorderVSpacing(v + pad);
    }
    // The cells: fillers lose their mark; real cells keep only the colours the table's style
    // leaves to them.
    const Integer textNo = GetTextStyleNo(false);
    for (Integer r = 0; r < Table->RowCount(); ++r)
        for (Integer c = 0; c < Table->ColCount(); ++c) {
            TRVTableCellData* cell = Table->Cells(r, c);
            if (!cell) continue;
            if (IsFiller(cell))
                cell->SetTag(TRVTag());
            else if (cellBorder != 0) {
                const TRVTableBorderStyle bs = Table->CellBorderStyle();
                if (bs == rvtbRaised || bs == rvtbLowered) {
                    // In a raised or lowered table the style supplies the shades, so the cell's
                    // colours are cleared. With one flat colour just the light one is cleared, and
                    // a cell may still keep a border colour of its own.
                    cell->SetBorderColor(0);
                    cell->SetBorderLightColor(0);
                } else if (bs == rvtbColor)
                    cell->SetBorderLightColor(0);
            } else {
                // The table has no cell border, so the cell goes back to the plain state: the
                // sides are enabled and the colours cleared.
                cell->VisibleBorders()->SetAll(true);
                cell->SetBorderColor(0);
                cell->SetBorderLightColor(0);
            }
            // A cell must hold at least one item. An empty text in the table's text style is put
            // into those that received none, former fillers included.
            if (cell->ItemCount() == 0) cell->AddNLW(TRVUnicodeString(), textNo, 0);
        }
}

void TRVHTMLDocumentLoader::DoTableEnd(TRVTagInfo* TagInfo) {
    TTableLoad* t = TableOf(TagInfo);
    if (!t) return;
    // Keeps the record alive to the end of the method: t points into it although it has left the
    // list. On an early return it frees the unfinished table with it.
    std::unique_ptr<TTableLoad> owned = std::move(FTables.back());
    FTables.pop_back();
    // Back to the container that holds the table.
    UseContainer(EnclosingCell());
    TRVTableItemInfo* table = MakeTable(*t);
    // A table without rows leaves no trace in the document.
    if (!table) return;
    SetTableProperties(*t, table);
    TRVHTMLStylesInfo* st = FReader->CurrentStyle();
    if (st && !st->IsVisible()) {
        // CanAdd allowed the table when it opened, yet its style may hide it; it is then dropped
        // here or, if hidden content is kept, inserted as hidden.
        if (FProperties->SkipHiddenText()) return;
        table->SetExtraIntProperty(rvepHidden, 1);
    }
    NoteCheckpoint(TagInfo);
    // The rows were made while FRVData was the container at the first tr. They are tied to the
    // container that receives the table before it is inserted.
    table->Rows()->SetMainRVData(FRVData);
    table->ParaNo = t->ParaNo;
    // The clear set aside at the start goes back to the pending flags, and AddItem puts it on the
    // table.
    FClearLeft = t->ClearLeft;
    FClearRight = t->ClearRight;
    FContentPosition = rvhtmlcpNewPara;
    TRVUnicodeString text;
    // Ownership passes to AddItem. Afterwards the pointer is compared with the last item by
    // address, so that markers are joined only if the table really stands at that place.
    TRVTableItemInfo* placed = t->Table.release();
    AddItem(text, placed);
    // The cells were filled while the table stood in no document, so their list markers joined
    // no list (and every marker after them waits behind them). Placed in the target document,
    // they join its list now; a table placed in a cell of a table still being built joins with
    // the outermost one.
    if (!FInCell && FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount() &&
        FRVData->GetItem(FInsertPoint - 1) == placed)
        RVAddMarkersOfRangeInList(FRVData, FInsertPoint - 1, FInsertPoint);
    FContentPosition = rvhtmlcpNewPara;
    FReader->Context().SetHasContent();
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVHtmlLoadInitialization() {
    // Registers the factory through which other code creates an HTML loader without depending on
    // this class. The loader is made without properties of its own, so InitLoading takes those of
    // the document being loaded.
    RVCreateHTMLLoader = [](TRVDataRootProperties*) -> std::unique_ptr<TRVHTMLLoader> {
        return std::make_unique<TRVHTMLDocumentLoader>();
    };
}

// Clearing the factory makes a later request find no loader instead of calling into code that is
// shutting down.
RTL_STARTUP_CODE void fmxRVHtmlLoadFinalization() { RVCreateHTMLLoader = nullptr; }
