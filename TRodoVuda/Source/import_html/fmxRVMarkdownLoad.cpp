/*
 * Turns parsed Markdown into document items at an insertion point. Run resets the results, lets
 * Init gather styles and connect the parser's callbacks, feeds the stream to the parser and clears
 * the working state with Done. The callbacks keep a stack of open quotes and lists, from which
 * indents and list levels follow, and pass text, pictures, breaks, markers and tables to AddItem,
 * which inserts at FIndex in FTarget and moves FIndex on. A list marker goes in as soon as its
 * item starts and waits in FWaitingMarker for the first text, so handlers that begin something
 * else flush it first. While a table is read, FTarget and FIndex point into its cells, and the
 * finished table goes into the document as one item.
 */
#include "import_html/fmxRVMarkdownLoad.h"

#include <algorithm>
#include <utility>

#include "document/fmxRVItem.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "style/fmxRVDefReadProps.h"
#include "rtl/FileUtils.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "rtl/StartupCode.h"

namespace {

TRVMarkdownDefaultItemProperties* ItemProps(TRVMarkdownProperties* P) { return P->DefaultItemProperties(); }

// The text of a UTF-16 byte stream (BigEndian for FE FF); an odd last byte is dropped.
TRVUnicodeString DecodeUTF16(const std::string& Bytes, bool BigEndian) {
    TRVUnicodeString r;
    r.reserve(Bytes.size() / 2);
    // The test on i + 1 is what drops an odd last byte, and it also holds for an empty string,
    // where a size minus one would wrap around.
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(Bytes[i]), b = static_cast<unsigned char>(Bytes[i + 1]);
        // The bytes 20 AC give U+20AC when big-endian; little-endian, the same character stands as
        // AC 20. Surrogate pairs need no special care, because each half is copied as a unit of
        // its own.
        r += BigEndian ? Char((a << 8) | b) : Char((b << 8) | a);
    }
    return r;
}

// Reads from the current position until Read returns nothing more, so the size of the stream need
// not be known beforehand. The position is left at the end.
std::string ReadRest(rtl::TStream* Stream) {
    std::string bytes;
    char buf[65536];
    Integer n;
    while ((n = Stream->Read(buf, Integer(sizeof buf))) > 0) bytes.append(buf, size_t(n));
    return bytes;
}

// Indexed by the nesting depth of the list, counted from 0; StartList uses the last entry for all
// deeper lists.
const char16_t* const BulletChars[] = {u"\u2022", u"\u25CB", u"\u25AA"};

}  // namespace

// ---------------------------------------------------------------- entry points

TRVMarkdownItemLoader::~TRVMarkdownItemLoader() = default;

// Appends: the insertion index is the present item count, so existing content stays before the new
// items. A null target is refused before any state of the loader changes.
bool TRVMarkdownItemLoader::LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, const String& BasePath) {
    if (!ARVData) return false;
    return Run(Stream, ARVData, BasePath, ARVData->ItemCount(), false);
}

// Index is clamped on the way in, so 50 in a document of 10 items inserts at 10. On the way out it
// is the index of the first item inserted, or -1 when none was, for example when all the text was
// merged into an existing item. With a null target it is left as it was.
bool TRVMarkdownItemLoader::InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* ARVData, const String& Path,
                                              Integer& Index) {
    if (!ARVData) return false;
    const bool r = Run(Stream, ARVData, Path, std::clamp<Integer>(Index, 0, ARVData->ItemCount()), true);
    Index = FFirstIndex;
    return r;
}

bool TRVMarkdownItemLoader::LoadFromFile(const String& FileName, TCustomRVData* ARVData) {
    // Run has its own handler, but opening the stream happens before Run, so that failure has to
    // be caught here.
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        // The folder of the file becomes the base path, against which LoadPicture and, if the
        // option is set, ProcessLinkTarget resolve relative names.
        return LoadFromStream(&stream, ARVData, rtl::ExtractFilePath(FileName));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TRVMarkdownItemLoader::Run(rtl::TStream* Stream, TCustomRVData* ARVData, const String& BasePath, Integer Index,
                                bool Editing) {
    // The results are reset before the first step that can fail, so after a failed run the caller
    // does not read values left from an earlier one.
    FailedBecauseOfProtect = false;
    NonFirstItemsAdded = 0;
    FullReformat = false;
    FFirstIndex = -1;
    bool result = false;
    try {
        FBasePath = BasePath;
        FIndex = Index;
        FEditing = Editing;
        // Inside the try because Init throws when the target has no style sheet.
        Init(ARVData);
        // The byte-order marks: UTF-8 is skipped, UTF-16 is converted.
        rtl::TStream* source = Stream;
        std::unique_ptr<TRVMemoryStream> converted;
        // The mark is looked for at the current position, not at the start of the stream, so
        // Markdown that begins in the middle of a larger stream is read correctly.
        const Int64 start = Stream->Position();
        unsigned char bom[3] = {0, 0, 0};
        const Integer n = Stream->Read(bom, 3);
        // Three bytes are read whichever mark is there. A UTF-16 mark has two, so the position
        // goes back to start + 2; after a UTF-8 mark it is already right; without a mark it
        // returns to start so that no text is lost. The checks on n keep a stream of one or two
        // bytes from matching a longer mark.
        if (n >= 2 && ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF))) {
            Stream->SetPosition(start + 2);
            converted = RVUnicodeToUTF8Stream(DecodeUTF16(ReadRest(Stream), bom[0] == 0xFE));
            converted->SetPosition(0);
            // The parser reads through a plain pointer, so the converted stream is declared
            // outside this branch and lives until the parser has finished.
            source = converted.get();
        } else if (!(n == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF))
            Stream->SetPosition(start);
        result = FParser->LoadFromStream(source);
    } catch (...) {
        rtl::InputFailureOnly();
        result = false;
    }
    Done();
    return result;
}

// Prepares one run. The target and its style sheet are set first because FindOrAddParaStyle and
// FindOrAddTextStyle, used further down, need both; the callbacks are connected last, when the
// parser exists and has its options. Every state field set here starts afresh, so the same loader
// can serve several runs.
void TRVMarkdownItemLoader::Init(TCustomRVData* ARVData) {
    FTarget = ARVData;
    FStyle = ARVData->GetRVStyle();
    if (!FStyle) throw ERodoVudaError(u"Markdown parsing error: no style sheet");
    TCustomRVData* root = ARVData->GetAbsoluteRootData();
    // The control is passed to the application's events and may be null.
    FControl = root ? root->GetParentControl() : nullptr;
    FFirstItem = true;
    // For these four fields -1 means none: no list style in use, no marker waiting for text, and
    // no list or quote open. The first list or quote therefore raises its level to 0.
    FListNo = -1;
    FWaitingMarker = -1;
    FListLevel = -1;
    FQuoteLevel = -1;
    FContainers.clear();
    FInTable = FHeaderRow = false;
    FCellAlignment = rvmdaDefault;
    // A template that stays null, because templates are off or the name is not found, makes the
    // style builders below set the formatting directly.
    FQuoteTemplate = FCodeBlockTemplate = FCodeSpanTemplate = FStrongTemplate = FEmphasisTemplate =
        FHyperlinkTemplate = FNormalTemplate = nullptr;
    TRVDataRootProperties* rootProps = ARVData->GetRootProperties();
    FUseTemplates = rootProps && rootProps->UseStyleTemplates;
    if (FUseTemplates) {
        TRVStyleTemplateCollection* st = FStyle->StyleTemplates();
        FQuoteTemplate = st->FindItemByName(u"Quote");
        if (!FQuoteTemplate) FQuoteTemplate = st->FindItemByName(u"Intense Quote");
        FCodeBlockTemplate = st->FindItemByName(u"HTML Preformatted");
        FCodeSpanTemplate = st->FindItemByName(u"HTML Code");
        FStrongTemplate = st->FindItemByName(u"Strong");
        FEmphasisTemplate = st->FindItemByName(u"Emphasis");
        FHyperlinkTemplate = st->FindItemByName(u"Hyperlink");
        FNormalTemplate = st->FindItemByName(u"Normal");
    }
    // Containers indent the side where lines start: the right one in a right-to-left document.
    FRightToLeft = ARVData->GetBiDiMode() == rvbdRightToLeft;
    // A quote is indented by the first start-side indent in its template's chain, else (no
    // template) by the marker room.
    FQuoteIndent = FStyle->HTMLPixelsToUnits(float(ItemProps(FProperties)->ListMarkerIndentPix()));
    if (FQuoteTemplate) {
        // With a quote template the marker room no longer counts: if no template in the chain
        // gives a start-side indent, quotes are not indented at all.
        FQuoteIndent = 0;
        const TRVParaInfoProperty side = FRightToLeft ? rvpiRightIndent : rvpiLeftIndent;
        // The walk goes from the quote template up to its ancestors and stops at the first one
        // that sets the indent, so the nearest setting wins.
        for (const TRVStyleTemplate* t = FQuoteTemplate; t; t = t->Parent())
            if (t->ValidParaProperties().Contains(side)) {
                FQuoteIndent = FRightToLeft ? t->ParaStyle()->RightIndent() : t->ParaStyle()->LeftIndent();
                break;
            }
    }
    FDefaultParaNo = 0;
    FDefaultTextNo = 0;
    // Without a Normal template both defaults stay at style 0. With one, a style that carries its
    // formatting and its id is found or added, so that the default paragraphs refer to the
    // template.
    if (FNormalTemplate) {
        TParaInfo p;
        TRVStyleTemplate::ApplyToParaStyle(FNormalTemplate, &p);
        p.SetStyleTemplateId(FNormalTemplate->Id());
        FDefaultParaNo = FindOrAddParaStyle(p);
    }
    // The application's handler goes before the Normal template. An index outside the style list
    // is ignored and leaves style 0; the template is not tried in that case.
    if (FProperties->OnGetDefaultTextStyle) {
        Integer no = 0;
        FProperties->OnGetDefaultTextStyle(FControl, no);
        if (no >= 0 && no < FStyle->TextStyles()->Count()) FDefaultTextNo = no;
    } else if (FNormalTemplate) {
        TFontInfo f;
        TRVStyleTemplate::ApplyToTextStyle(FNormalTemplate, &f, nullptr);
        f.SetParaStyleTemplateId(FNormalTemplate->Id());
        FDefaultTextNo = FindOrAddTextStyle(f);
    }
    FParser = std::make_unique<TRVMarkdownParser>();
    const TRVMarkdownLoadOptions opts = FProperties->LoadOptions();
    FParser->CollapseSpacesInText = opts.Contains(rvmdloCollapseWhitespace);
    FParser->CollapseSpacesInCodeSpans = opts.Contains(rvmdloCollapseWhitespaceInCodeSpans);
    FParser->KeepLineBreaks = opts.Contains(rvmdloKeepLineBreaks);
    FParser->AllowTables = FProperties->Extensions().Contains(rvmdeTables);
    FParser->TableSyntax = FProperties->TableSyntax();
    Connect(*FParser);
}

// Run calls this after a success and after a failure it has caught. It drops the callbacks along
// with the parser, and the pointers into the document, so nothing from this run reaches the next.
void TRVMarkdownItemLoader::Done() {
    FParser.reset();
    FContainers.clear();
    FTable = nullptr;
    FTableItem.reset();  // a table whose reading was broken off
    FTableAsText = false;
    FOuterTarget = nullptr;
    FTarget = nullptr;
}

// The callbacks capture this object. That is sound because the loader owns the parser and destroys
// it in Done, so the parser does not outlive what they refer to.
void TRVMarkdownItemLoader::Connect(TRVMarkdownParser& P) {
    P.OnText = [this](TRVMarkdownParser*, TRVMDPosition Position, const TRVUnicodeString& Text,
                      TRVMarkdownBlockType BlockType, Integer HeadingLevel, PRVMDTextInfo Info) {
        // A table read as text drops the empty cells that short rows are given.
        if (FTableAsText && BlockType == rvmdbTable && !Info && Text.empty()) return;
        AddText(Position, Text, BlockType, HeadingLevel, Info);
    };
    P.OnImage = [this](TRVMarkdownParser*, TRVMDPosition Position, TRVMarkdownBlockType BlockType,
                       Integer HeadingLevel, const TRVUnicodeString& Src, const TRVUnicodeString& Alt,
                       const TRVUnicodeString& Title, PRVMDTextInfo Info) {
        AddImage(Position, BlockType, HeadingLevel, Src, Alt, Title, Info);
    };
    P.OnStartList = [this](TRVMarkdownParser*, TRVAnsiChar C, Integer N) { StartList(C, N); };
    P.OnEndList = [this](TRVMarkdownParser*) { EndList(); };
    P.OnStartListItem = [this](TRVMarkdownParser*, TRVAnsiChar C, Integer N) { StartListItem(C, N); };
    P.OnEndListItem = [this](TRVMarkdownParser*) { EndListItem(); };
    P.OnStartBlockQuote = [this](TRVMarkdownParser*) {
        // Container indents are cumulative: a quote indented by 40 inside a list whose text stands
        // at 48 is stored as 88. The -1 makes LastListLevelNo pass over the quote and find the
        // list around it.
        FContainers.push_back({TotalIndent() + FQuoteIndent, -1});
        ++FQuoteLevel;
    };
    P.OnEndBlockQuote = [this](TRVMarkdownParser*) {
        FlushWaitingMarker();
        FContainers.pop_back();
        --FQuoteLevel;
        // Once the outermost container closes, the list style is forgotten, so the next list gets
        // a new one.
        if (FContainers.empty()) FListNo = -1;
    };
    P.OnThematicBreak = [this](TRVMarkdownParser*) {
        // A break stands in a paragraph of its own, so a marker still waiting for text gets its
        // empty text before it.
        FlushWaitingMarker();
        TRVItemClass cls = RVGetItemFactory()->BreakItemClass;
        if (!cls) return;
        TCustomRVItemInfo* item = cls->Create(FTarget);
        item->StyleNo = rvsBreak;
        item->SetExtraIntPropertyEx(rvepBreakColor, Integer(ItemProps(FProperties)->BreakColor()));
        item->SetExtraIntPropertyEx(rvepBreakStyle, rvbsLine);
        item->SetExtraIntPropertyEx(rvepBreakLineWidth, FStyle->StandardPixelsToUnits(1));
        item->ParaNo = ParaNoFor(rvmdpNewPara, false, 0, rvmdaDefault);
        AddItem(item, TRVUnicodeString(), rvmdpNewPara);
    };
    // Tables become table items (header rows are the table's heading rows); each cell gets the
    // paragraphs of its text.
    P.OnTableStart = [this](TRVMarkdownParser*, Integer Rows, Integer Cols) {
        FlushWaitingMarker();
        // FInTable makes TakeParagraph use the alignment of the current cell. It is set even when
        // StartTable creates no table item.
        FInTable = true;
        StartTable(Rows, Cols);
    };
    P.OnTableRow = [this](TRVMarkdownParser*, bool IsHeader) {
        // The header flag is kept even without a table item, since the text styles of a table read
        // as text depend on it too.
        FHeaderRow = IsHeader;
        if (!FTable) return;
        // StartTable leaves the row at -1, so the first row becomes 0. The column goes back to -1
        // in the same way, and StartTableCell raises it before use.
        ++FTableRow;
        FTableCol = -1;
        if (IsHeader) ++FTableHeaderRows;
    };
    P.OnTableCell = [this](TRVMarkdownParser*, TRVMarkdownAlignment A) {
        FCellAlignment = A;
        StartTableCell();
    };
    P.OnTableEnd = [this](TRVMarkdownParser*) {
        // The flags are cleared before EndTable, which asks for the paragraph style of the table
        // itself; that style must not be taken for one of a header cell.
        FInTable = FHeaderRow = false;
        FCellAlignment = rvmdaDefault;
        EndTable();
    };
    if (FProperties->OnCustomHTMLTagParse)
        P.OnCustomHTMLTagParse = [this](TRVMarkdownInlineParser*, const TRVUnicodeString& TagName,
                                        TRVStringList* Attributes, TRVMDCustomHTMLTagType& Processing,
                                        bool& NeedCloseTag) {
            // The two enumerations are converted by value in both directions, so their members
            // must stay in the same order.
            TRVMarkdownCustomHTMLTagType p = TRVMarkdownCustomHTMLTagType(Processing);
            FProperties->OnCustomHTMLTagParse(FControl, TagName, Attributes, p, NeedCloseTag);
            Processing = TRVMDCustomHTMLTagType(p);
        };
    if (FProperties->OnCustomHTMLTagOutput)
        P.OnCustomHTMLTagOutput = [this](TRVMarkdownParser*, TRVMDPosition Position, TRVMarkdownBlockType BlockType,
                                         Integer HeadingLevel, const TRVUnicodeString& TagName,
                                         const TRVUnicodeString& Content, TRVStringList* Attributes,
                                         TRVMDCustomHTMLTagType Processing, PRVMDTextInfo Info) {
            const bool code = BlockType == rvmdbIndentedCode || BlockType == rvmdbFencedCode;
            const Integer heading = BlockType == rvmdbHeading ? HeadingLevel : 0;
            // The paragraph comes first: TakeParagraph may add an item and change Position, and
            // the text style depends on the paragraph number.
            const Integer paraNo = TakeParagraph(Position, code, heading);
            const Integer styleNo = Processing == rvmdchtText || Processing == rvmdchtTextLikeItem
                                        ? MakeTextStyle(code, FHeaderRow, heading, paraNo, Info)
                                        : -1;
            TRVUnicodeString itemText;
            rtl::TObject* item = nullptr;
            FProperties->OnCustomHTMLTagOutput(FControl, code, heading, LastListLevelNo(), FQuoteLevel,
                                               TextStylesOf(Info), paraNo, styleNo, TagName, Content, Attributes,
                                               TRVMarkdownCustomHTMLTagType(Processing), itemText, item);
            // AddItem takes over an item the application returns. Any other object is deleted
            // here, and a null pointer passes through the delete without effect.
            if (auto* rvItem = dynamic_cast<TCustomRVItemInfo*>(item)) {
                rvItem->ParaNo = paraNo;
                AddItem(rvItem, itemText, Position);
            } else
                delete item;
        };
}

// ---------------------------------------------------------------- styles

Integer TRVMarkdownItemLoader::LastListLevelNo() const {
    // Searches from the innermost container outwards and skips quotes, so a quote inside a list at
    // level 0 still gives 0. The result is -1 outside lists.
    for (auto it = FContainers.rbegin(); it != FContainers.rend(); ++it)
        if (it->ListLevelNo >= 0) return it->ListLevelNo;
    return -1;
}

// Without text info the set is empty. The counters are nesting depths, so emphasis inside emphasis
// counts as emphasis once.
TRVMarkdownTextStyles TRVMarkdownItemLoader::TextStylesOf(PRVMDTextInfo Info) const {
    TRVMarkdownTextStyles s;
    if (!Info) return s;
    if (Info->EmphasisCounter > 0) s.Include(rvmdtsEmphasis);
    if (Info->StrongCounter > 0) s.Include(rvmdtsStrongEmphasis);
    if (Info->IsCode) s.Include(rvmdtsCode);
    if (Info->IsHypertext) s.Include(rvmdtsLink);
    return s;
}

// The search may add the style when there is none like it. Comparing the counts tells the two
// cases apart, so the target is notified of new styles and not of reused ones.
Integer TRVMarkdownItemLoader::FindOrAddTextStyle(const TFontInfo& Style) {
    const Integer before = FStyle->TextStyles()->Count();
    const Integer r = FStyle->TextStyles()->FindSuchStyleEx(0, &Style, RVAllFontInfoProperties());
    if (FStyle->TextStyles()->Count() > before) FTarget->AfterAddStyle(FStyle->TextStyles()->Items(r));
    return r;
}

Integer TRVMarkdownItemLoader::FindOrAddParaStyle(const TParaInfo& Style) {
    const Integer before = FStyle->ParaStyles()->Count();
    const Integer r = FStyle->ParaStyles()->FindSuchStyleEx(0, &Style, RVAllParaInfoProperties());
    if (FStyle->ParaStyles()->Count() > before) FTarget->AfterAddStyle(FStyle->ParaStyles()->Items(r));
    return r;
}

Integer TRVMarkdownItemLoader::ParaNoFor(TRVMDPosition Position, bool Code, Integer HeadingLevel,
                                         TRVMarkdownAlignment Alignment) {
    if (Position != rvmdpNewPara) {
        // The paragraph goes on: the style of the item before the insertion point.
        return FIndex > 0 && FIndex <= FTarget->ItemCount() ? FTarget->GetItem(FIndex - 1)->ParaNo : 0;
    }
    // The answer starts as 0, so a handler that leaves it alone chooses style 0. An index out of
    // range, such as -1, hands the choice back to MakeParaStyle.
    if (FProperties->OnGetParaStyle) {
        Integer no = 0;
        FProperties->OnGetParaStyle(FControl, Code, FHeaderRow, HeadingLevel, LastListLevelNo(), FQuoteLevel,
                                    TRVMDAlignment(Alignment), no);
        if (no >= 0 && no < FStyle->ParaStyles()->Count()) return no;
    }
    return MakeParaStyle(Code, HeadingLevel, Alignment);
}

// Builds the style in layers, each applied over the one before: default paragraph, container
// indent, quote, code block, heading template, column alignment. An equal style in the style sheet
// is reused.
Integer TRVMarkdownItemLoader::MakeParaStyle(bool Code, Integer HeadingLevel, TRVMarkdownAlignment Alignment) {
    // An ordinary paragraph outside containers needs no search through the styles.
    if (!Code && HeadingLevel == 0 && FContainers.empty() && Alignment == rvmdaDefault) return FDefaultParaNo;
    TParaInfo p;
    p.Assign(FStyle->ParaStyles()->Items(FDefaultParaNo));
    p.SetOutlineLevel(HeadingLevel);
    // These two work on the side where lines start, so the code below need not ask about the text
    // direction.
    auto startIndent = [&]() { return FRightToLeft ? p.RightIndent() : p.LeftIndent(); };
    auto setStartIndent = [&](TRVStyleLength V) {
        if (FRightToLeft)
            p.SetRightIndent(V);
        else
            p.SetLeftIndent(V);
    };
    setStartIndent(TotalIndent());
    if (FQuoteLevel >= 0) {
        p.Background()->SetColor(ItemProps(FProperties)->BlockQuoteBackColor());
        if (FQuoteTemplate) {
            // The paragraph's own indent wins over the template's.
            TRVStyleTemplate::ApplyToParaStyle(FQuoteTemplate, &p);
            setStartIndent(TotalIndent());
        }
    }
    if (Code) {
        p.Background()->SetColor(ItemProps(FProperties)->CodeBlockBackColor());
        if (FCodeBlockTemplate) {
            TRVStyleTemplate::ApplyToParaStyle(FCodeBlockTemplate, &p);
            // Outside containers the template's own indent stands. Inside a list or quote it gives
            // way to the container's, or the code would not line up with the text around it.
            if (!FContainers.empty()) setStartIndent(TotalIndent());
        }
    }
    if (HeadingLevel > 0 && FUseTemplates) {
        // A missing heading template is no error: the paragraph still has the outline level set
        // above, and MakeTextStyle uses the default heading font.
        const Integer i = FStyle->StyleTemplates()->FindByName(u"heading " + rtl::IntToStr(HeadingLevel));
        if (i >= 0) {
            TRVStyleTemplate::ApplyToParaStyle(FStyle->StyleTemplates()->Items(i), &p);
            setStartIndent(startIndent() + TotalIndent());
        }
    }
    switch (Alignment) {
    case rvmdaLeft: p.SetAlignment(rvaLeft); break;
    case rvmdaRight: p.SetAlignment(rvaRight); break;
    case rvmdaCenter: p.SetAlignment(rvaCenter); break;
    default: break;
    }
    return FindOrAddParaStyle(p);
}

// The application's choice comes first, then the default style for unformatted text. Otherwise a
// style is built on the default one, from templates as far as they exist and from direct
// formatting for the rest. ParaNo must be the final paragraph style, because its template decides
// whether heading defaults apply.
Integer TRVMarkdownItemLoader::MakeTextStyle(bool Code, bool TableHeader, Integer HeadingLevel, Integer ParaNo,
                                             PRVMDTextInfo Info) {
    const TRVMarkdownTextStyles styles = TextStylesOf(Info);
    if (FProperties->OnGetTextStyle) {
        Integer no = 0;
        FProperties->OnGetTextStyle(FControl, Code, TableHeader, HeadingLevel, LastListLevelNo(), FQuoteLevel, styles,
                                    ParaNo, no);
        if (no >= 0 && no < FStyle->TextStyles()->Count()) return no;
    }
    if (!Code && !TableHeader && HeadingLevel == 0 && styles == TRVMarkdownTextStyles()) return FDefaultTextNo;
    TFontInfo f;
    f.Assign(FStyle->TextStyles()->Items(FDefaultTextNo));
    const TRVDefaultLoadProperties* defaults = RVGlobalDefaultLoadProperties();
    auto mono = [&] {
        if (defaults && !defaults->DefaultMonoSpacedFontName().empty()) f.SetFontName(defaults->DefaultMonoSpacedFontName());
    };
    // A size or colour of zero and an empty font name count as not given and leave the present
    // value. The font style is different: it is replaced each time, so callers that want to keep
    // bold or italic must save it.
    auto apply = [&](TRVFormattingType Type) {
        if (!defaults) return;
        const TRVFormattingDefaultItem d = defaults->GetDefaultProperties(Type);
        if (d.FontSizeDouble) f.SetSizeDouble(float(d.FontSizeDouble));
        if (!d.FontName.empty()) f.SetFontName(d.FontName);
        if (d.Color) f.SetColor(TRVColor(d.Color));
        f.SetStyle(d.Style);
    };
    // With style templates a text style takes one template, tried in the order hyperlink, code
    // span, strong, emphasis; what no template gives is set directly.
    const TRVStyleTemplate* chosen = nullptr;
    // Returns true when T has been taken as the template; on false the caller sets the formatting
    // directly. For bold italic text with both templates present, Strong is taken and the italic
    // is set on the font.
    auto take = [&](TRVStyleTemplate* T) {
        if (!T || chosen) return false;
        chosen = T;
        return true;
    };
    const TRVStyleTemplate* paraTemplate = nullptr;
    if (FUseTemplates && ParaNo >= 0 && ParaNo < FStyle->ParaStyles()->Count())
        paraTemplate = FStyle->StyleTemplates()->FindItemById(FStyle->ParaStyles()->Items(ParaNo)->StyleTemplateId());
    // In a code block the emphasis and link state of the run is not looked at; the whole block
    // gets the code template or the monospaced font.
    if (Code) {
        if (!take(FCodeSpanTemplate)) mono();
    } else {
        // The default heading font is for paragraphs without a heading template of their own. A
        // paragraph with one takes its font from that template when the templates are applied
        // below.
        const bool headingDefaults =
            !paraTemplate || paraTemplate == FNormalTemplate || paraTemplate == FQuoteTemplate;
        if (headingDefaults && HeadingLevel >= 1 && HeadingLevel <= 6)
            apply(TRVFormattingType(rvftH1 + HeadingLevel - 1));
        if (styles.Contains(rvmdtsLink)) {
            if (take(FHyperlinkTemplate))
                f.SetJump(true);
            else {
                // Applying the hyperlink defaults replaces the font style, so within a heading the
                // earlier style, such as bold, is added back.
                fmx::TFontStyles keep = f.Style();
                apply(rvftHyperlink);
                if (HeadingLevel > 0) f.SetStyle(f.Style() + keep);
                f.SetJump(true);
            }
        }
        if (styles.Contains(rvmdtsCode) && !take(FCodeSpanTemplate)) mono();
        // Read after the heading and hyperlink defaults, which replace the font style; a copy
        // taken earlier would undo them.
        fmx::TFontStyles s = f.Style();
        // Text in a header row is bold whether or not the Strong template was taken.
        if ((styles.Contains(rvmdtsStrongEmphasis) && !take(FStrongTemplate)) || TableHeader) s.Include(fmx::fsBold);
        if (styles.Contains(rvmdtsEmphasis) && !take(FEmphasisTemplate)) s.Include(fmx::fsItalic);
        f.SetStyle(s);
    }
    if (FUseTemplates) {
        // The link flag is saved and set again, so that applying the templates cannot turn a link
        // into ordinary text.
        const bool jump = f.Jump();
        TRVStyleTemplate::ApplyToTextStyle(chosen, &f, paraTemplate);
        if (jump) f.SetJump(true);
    }
    return FindOrAddTextStyle(f);
}

// ---------------------------------------------------------------- text and pictures

Integer TRVMarkdownItemLoader::TakeParagraph(TRVMDPosition& Position, bool Code, Integer HeadingLevel) {
    const TRVMarkdownAlignment alignment = FInTable ? FCellAlignment : rvmdaDefault;
    // The first paragraph of a list item joins the line of its marker. For "- # Title" the marker
    // was added with the style of ordinary text; here it gets the heading's paragraph style, and
    // Position becomes a continuation so that the title does not start a new line. Position is
    // changed for the caller, which must pass the new value to AddItem.
    if (FWaitingMarker >= 0 && Position == rvmdpNewPara) {
        const Integer paraNo = ParaNoFor(rvmdpNewPara, Code, HeadingLevel, alignment);
        FTarget->GetItem(FWaitingMarker)->ParaNo = paraNo;
        FWaitingMarker = -1;
        Position = rvmdpContinuePara;
        return paraNo;
    }
    // The flush adds an item, so it has to come before ParaNoFor, which takes the style of a
    // continued paragraph from the item just before FIndex.
    if (FWaitingMarker >= 0) FlushWaitingMarker();
    return ParaNoFor(Position, Code, HeadingLevel, alignment);
}

TRVUnicodeString TRVMarkdownItemLoader::ProcessLinkTarget(const TRVUnicodeString& Target, Integer& StyleNo,
                                                          TRVTag& Tag) {
    TRVUnicodeString t = FTarget->GetOptions().Contains(rvoPercentEncodedURL) ? Target : RVDecodeURL(Target, false);
    // With the option set, a relative name such as "doc/a.md" is resolved against the base path.
    // Left alone are "#top", a path from the root, anything with a colon, such as "mailto:" or a
    // drive letter, and a full URL.
    if (FProperties->LoadOptions().Contains(rvmdloBasePathLinks) && !FBasePath.empty() && !t.empty() && t[0] != u'#' &&
        t[0] != u'/' && t.find(u':') == String::npos && !RVIsURL(t))
        t = RVExpandRelativePath(t, FBasePath);
    TRVUnicodeString name;
    // With root events present, the tag is whatever ReadHyperlink makes of the target; without
    // them the target itself is the tag.
    if (TRVDataRootEvents* events = FTarget->GetRootEvents())
        events->ReadHyperlink(FTarget, t, TRVUnicodeString(), rvlfMarkdown, StyleNo, Tag, name);
    else
        Tag = t;
    return t;
}

void TRVMarkdownItemLoader::AddText(TRVMDPosition Position, const TRVUnicodeString& Text,
                                    TRVMarkdownBlockType BlockType, Integer HeadingLevel, PRVMDTextInfo Info) {
    const bool code = BlockType == rvmdbIndentedCode || BlockType == rvmdbFencedCode;
    const Integer heading = BlockType == rvmdbHeading ? HeadingLevel : 0;
    const Integer paraNo = TakeParagraph(Position, code, heading);
    Integer styleNo = MakeTextStyle(code, FHeaderRow, heading, paraNo, Info);
    TCustomRVItemInfo* item;
    // A tab becomes an item of its own when the style sheet has no fixed number of spaces for it
    // and the run is a single tab. The text style is kept as the associated one, because StyleNo
    // then holds the item kind; AddItem below gets an empty text.
    if (FStyle->SpacesInTab() == 0 && Text == u"\t" && RVGetItemFactory()->TabItemClass) {
        item = RVGetItemFactory()->TabItemClass->Create(FTarget);
        item->StyleNo = rvsTab;
        item->SetAssociatedTextStyleNo(styleNo);
    } else {
        item = RVGetItemFactory()->TextItemClass->Create(FTarget);
        item->StyleNo = styleNo;
    }
    item->ParaNo = paraNo;
    if (Info && Info->IsHypertext) {
        Integer s = item->StyleNo;
        TRVTag tag = item->Tag;
        ProcessLinkTarget(Info->Target, s, tag);
        item->Tag = std::move(tag);
        item->Hint = Info->Hint;
    }
    AddItem(item, item->StyleNo == rvsTab ? TRVUnicodeString() : Text, Position);
}

// The caller owns the graphic returned; null means that the picture could not be loaded. Named
// receives the resolved location and keeps it on failure, which AddImage relies on. For a "data:"
// source it stays empty, as there is no location to keep.
TRVGraphicFM* TRVMarkdownItemLoader::LoadPicture(const TRVUnicodeString& Src, TRVUnicodeString* Named) {
    if (Named) Named->clear();
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    if (!handler) return nullptr;
    std::string bytes;
    if (RVStartsWithNoCase(Src, u"data:")) {
        const size_t comma = Src.find(u',');
        // The part before the comma must name base64: a source like "data:image/png,..." counts as
        // not loaded.
        if (comma == String::npos || Src.substr(0, comma).find(u";base64") == String::npos) return nullptr;
        if (!rtl::TryBase64Decode(RVUnicodeToUTF8(Src.substr(comma + 1)), bytes)) return nullptr;
    } else {
        TRVUnicodeString path = RVDecodeURL(Src, false);
        if (RVStartsWithNoCase(path, u"file:"))
            path = RVFileURLToPath(path);
        else if (!RVIsURL(path) && !FBasePath.empty() && !path.empty() && path[0] != u'/')
            path = RVExpandRelativePath(path, FBasePath);
        if (Named) *Named = path;
        // The application is asked before the disk, so it can supply a picture for any location,
        // and what it returns is used as it is.
        if (TRVDataRootEvents* events = FTarget->GetRootEvents()) {
            bool invalid = false;
            if (TRVGraphicFM* g = events->ImportPicture(path, 0, 0, invalid)) return g;
        }
        // Only local regular files are read here; a network address goes only to the event.
        if (RVIsURL(path) || !rtl::ReadRegularFile(path, MaxPictureFileSize, bytes)) return nullptr;
    }
    if (bytes.empty()) return nullptr;
    TRVMemoryStream ms;
    ms.WriteBuffer(bytes.data(), Integer(bytes.size()));
    ms.SetPosition(0);
    std::unique_ptr<TRVGraphicFM> g = handler->LoadFromStream(&ms);
    if (!g) return nullptr;
    handler->AfterImportGraphic(g.get());
    return g.release();
}

void TRVMarkdownItemLoader::AddImage(TRVMDPosition Position, TRVMarkdownBlockType BlockType, Integer HeadingLevel,
                                     const TRVUnicodeString& Src, const TRVUnicodeString& Alt,
                                     const TRVUnicodeString& Title, PRVMDTextInfo Info) {
    std::unique_ptr<TRVGraphicFM> graphic;
    // A picture that does not load keeps its place (the style sheet's placeholder) and its
    // location, which the writers write back.
    TRVUnicodeString missing;
    // The handler is here, around a single picture, so that one that fails to load does not end
    // the whole import. The location is declared outside the try because it is needed after a
    // failure.
    try {
        graphic.reset(LoadPicture(Src, &missing));
    } catch (...) {
        rtl::InputFailureOnly();
    }
    // The location is recorded for pictures that did not load, so that it does not appear on an
    // item with a real picture.
    if (graphic) missing.clear();
    if (!graphic) {
        TRVPictureFM* invalid = FStyle->InvalidPicture();
        // A copy is taken because the item will own its graphic, while the style sheet keeps the
        // placeholder for further use.
        if (invalid && invalid->Graphic() && !invalid->Graphic()->Empty())
            graphic = RVGetGraphicHandler()->Clone(invalid->Graphic());
    }
    if (!graphic || graphic->Empty()) {
        // Neither the picture nor a stand-in: a blank square of the placeholder size keeps the
        // image's place, alternative text and link. A picture item without a picture would not
        // survive saving: the RVF reader leaves such items out.
        TRVGraphicHandler* handler = RVGetGraphicHandler();
        graphic = handler ? handler->CreateGraphicByType(rvgtPNG) : nullptr;
        if (!graphic) return;
        graphic->SetWidth(RVPlaceholderPictureSize);
        graphic->SetHeight(RVPlaceholderPictureSize);
    }
    const bool code = BlockType == rvmdbIndentedCode || BlockType == rvmdbFencedCode;
    // The paragraph is taken after the graphic is certain. Returning above leaves a waiting list
    // marker as it was, still ready for the next text.
    const Integer paraNo = TakeParagraph(Position, code, BlockType == rvmdbHeading ? HeadingLevel : 0);
    const bool hot = Info && Info->IsHypertext;
    TRVItemClass cls = hot ? RVGetItemFactory()->HotGraphicItemClass : RVGetItemFactory()->GraphicItemClass;
    if (!cls) return;
    // The smart pointer frees the item on the early return below; from the release in the last
    // line AddItem owns it.
    std::unique_ptr<TCustomRVItemInfo> item(cls->Create(FTarget));
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get());
    if (!pic) return;
    pic->StyleNo = hot ? rvsHotPicture : rvsPicture;
    pic->GraphicHolder->SetGraphic(graphic.release());
    pic->VAlign = ItemProps(FProperties)->ImageVAlign();
    pic->ParaNo = paraNo;
    pic->Alt = Alt;
    pic->MissingPictureLocation = missing;
    // The image's own title goes before the title of a link around it.
    pic->Hint = Title.empty() && Info ? Info->Hint : Title;
    if (hot) {
        Integer s = pic->StyleNo;
        TRVTag tag = pic->Tag;
        ProcessLinkTarget(Info->Target, s, tag);
        pic->Tag = std::move(tag);
    }
    if (FTarget->GetOptions().Contains(rvoAssignImageFileNames))
        if (TRVDataRootEvents* events = FTarget->GetRootEvents()) pic->ImageFileName = events->GetImageFileName(Src);
    AddItem(item.release(), TRVUnicodeString(), Position);
}

// ---------------------------------------------------------------- lists

void TRVMarkdownItemLoader::StartList(TRVAnsiChar Character, Integer StartFrom) {
    FlushWaitingMarker();
    // Lists nested in one another share one list style and differ by level. A list outside every
    // container adds a new style.
    if (FListNo < 0) {
        TRVListInfo* list = FStyle->ListStyles()->Add();
        FListNo = FStyle->ListStyles()->Count() - 1;
        FTarget->AfterAddStyle(list);
    }
    ++FListLevel;
    TRVListInfo* list = FStyle->ListStyles()->Items(FListNo);
    // Read before the new container is pushed, so that it is the indent of what surrounds this
    // list.
    const TRVStyleLength enclosing = TotalIndent();
    // Fills one level. With units equal to pixels, a marker indent of 24, a left indent of 24 and
    // an enclosing indent of 48, the marker stands at 72 and the text at 96.
    auto setUp = [&](TRVListLevel* L, Integer Index) {
        L->SetFirstIndent(0);
        const TRVStyleLength markerIndent =
            FStyle->HTMLPixelsToUnits(float(ItemProps(FProperties)->ListMarkerIndentPix())) + enclosing;
        L->SetMarkerIndent(markerIndent);
        L->SetLeftIndent(FStyle->HTMLPixelsToUnits(float(ItemProps(FProperties)->ListLeftIndentPix())) + markerIndent);
        TFontInfo* normal = FStyle->TextStyles()->Items(0);
        TRVMarkerFont* font = L->Font();
        font->SetName(normal->FontName());
        // SizeDouble counts half points, so 22 gives a marker of 11 points.
        font->SetFontSize(normal->SizeDouble() / 2);
        font->SetColor(normal->Color());
        if (Character == '.' || Character == ')') {
            L->SetListType(rvlstDecimal);
            L->SetStartFrom(StartFrom);
            // Index is the level's own number, so level 1 gets "%1:s." and shows its own counter
            // without those of the outer levels. A list written with ")" is shown with a dot as
            // well.
            L->SetFormatString(u"%" + rtl::IntToStr(Index) + u":s.");
        } else {
            L->SetListType(rvlstBullet);
            const TRVDefaultLoadProperties* defaults = RVGlobalDefaultLoadProperties();
            if (defaults && !defaults->DefaultBulletFontName().empty()) font->SetName(defaults->DefaultBulletFontName());
            font->SetCharset(0);
            // Relative to the size set above: 10 points become 12.
            font->SetFontSize(font->FontSize() * 1.2f);
            L->SetFormatString(BulletChars[std::min<Integer>(FListLevel, 2)]);
        }
    };
    Integer levelNo;
    if (FProperties->LoadOptions().Contains(rvmdloEnforceListLevels)) {
        // One level per depth, made when first needed and then used unchanged.
        levelNo = FListLevel;
        while (list->Levels()->Count() <= levelNo) {
            TRVListLevel* added = list->Levels()->Add();
            setUp(added, list->Levels()->Count() - 1);
        }
    } else {
        TRVListLevel* added = list->Levels()->Add();
        levelNo = list->Levels()->Count() - 1;
        setUp(added, levelNo);
        // The level just added is compared with the earlier ones and removed again if one looks
        // the same, so two bulleted lists at the same depth and indent share a level. After that
        // the level must be reached through levelNo, because the added object may be gone.
        for (Integer i = 0; i < levelNo; ++i) {
            TRVListLevel* l = list->Levels()->Items(i);
            if (l->ListType() == added->ListType() && l->FormatString() == added->FormatString() &&
                l->LeftIndent() == added->LeftIndent() && l->MarkerIndent() == added->MarkerIndent() &&
                l->StartFrom() == added->StartFrom()) {
                delete added;
                levelNo = i;
                break;
            }
        }
    }
    // The level's left indent already contains the enclosing indent, so it is stored without
    // adding anything, and nested containers build on it.
    FContainers.push_back({list->Levels()->Items(levelNo)->LeftIndent(), levelNo});
    FFirstListItem = true;
}

// The last item may have had no text, so its marker is completed before the list is left. Closing
// the outermost container also ends the use of the list style.
void TRVMarkdownItemLoader::EndList() {
    FlushWaitingMarker();
    --FListLevel;
    if (!FContainers.empty()) FContainers.pop_back();
    if (FContainers.empty()) FListNo = -1;
}

void TRVMarkdownItemLoader::StartListItem(TRVAnsiChar Character, Integer StartFrom) {
    (void)Character;
    FlushWaitingMarker();
    if (FListNo < 0 || FContainers.empty()) return;
    const Integer levelNo = FContainers.back().ListLevelNo;
    TRVListLevel* level = FStyle->ListStyles()->Items(FListNo)->Levels()->Items(levelNo);
    // Numbering is restarted at the first item, and there if the level starts from another number:
    // a list starting at 5 on a reused level that starts at 1 needs it. Later items simply count
    // on.
    const bool restart = FFirstListItem && level->ListType() == rvlstDecimal && level->StartFrom() != StartFrom;
    TRVMarkerItemInfo* marker = RVCreateMarkerItem(FTarget, FListNo, levelNo, StartFrom, restart);
    // This style is provisional: when the first text arrives, TakeParagraph gives the marker the
    // style of that text.
    marker->ParaNo = ParaNoFor(rvmdpNewPara, false, 0, rvmdaDefault);
    FFirstListItem = false;
    AddItem(marker, TRVUnicodeString(), rvmdpNewPara);
    // AddItem has moved FIndex past the marker, so the marker is the item just before it.
    FWaitingMarker = FIndex - 1;
}

void TRVMarkdownItemLoader::EndListItem() { FlushWaitingMarker(); }

// Completes a marker whose item brought no text, by adding an empty text item in the same
// paragraph, so that the marker does not stand alone. Without a waiting marker it does nothing, so
// handlers may call it freely.
void TRVMarkdownItemLoader::FlushWaitingMarker() {
    if (FWaitingMarker < 0) return;
    const Integer paraNo = FTarget->GetItem(FWaitingMarker)->ParaNo;
    FWaitingMarker = -1;
    TCustomRVItemInfo* item = RVGetItemFactory()->TextItemClass->Create(FTarget);
    item->StyleNo = FDefaultTextNo;
    item->ParaNo = paraNo;
    AddItem(item, TRVUnicodeString(), rvmdpContinuePara);
}

// ---------------------------------------------------------------- tables

void TRVMarkdownItemLoader::StartTable(Integer Rows, Integer Cols) {
    // Any table left from before is dropped first. When no table is created, FTable stays null,
    // the cell handlers do not redirect FTarget, and the texts become ordinary paragraphs.
    FTableItem.reset();
    FTable = nullptr;
    FTableAsText = false;
    if (Rows <= 0 || Cols <= 0) return;
    // Multiplied in 64 bits, because 100000 rows by 100000 columns would overflow a 32-bit product
    // and could get past the limit.
    if (Int64(Rows) * Int64(Cols) > MaxTableCells) {
        FTableAsText = true;
        return;
    }
    FTable = RVCreateTableItem(FTarget, Rows, Cols);
    // FTableItem owns the table until EndTable hands it over; FTable points to the same object for
    // access.
    FTableItem.reset(FTable);
    // Collapsed one-pixel borders in the default text colour, 4 pixels of padding inside cells.
    const TRVStyleLength border = FStyle->StandardPixelsToUnits(1);
    const TRVColor color = FDefaultTextNo < FStyle->TextStyles()->Count()
                               ? FStyle->TextStyles()->GetItem(FDefaultTextNo)->Color()
                               : TRVColor(0);
    FTable->SetBorderStyle(rvtbColor);
    FTable->SetCellBorderStyle(rvtbColor);
    FTable->SetBorderWidth(border);
    FTable->SetCellBorderWidth(border);
    FTable->SetColor(rvtcBorderColor, color);
    FTable->SetColor(rvtcCellBorderColor, color);
    // The negative spacing pulls neighbouring cells together by one border width, so their borders
    // coincide in a single line.
    FTable->SetCellHSpacing(-border);
    FTable->SetCellVSpacing(-border);
    FTable->SetBorderHSpacing(0);
    FTable->SetBorderVSpacing(0);
    FTable->SetCellPadding(FStyle->StandardPixelsToUnits(4));
    // The place in the document is saved here and restored by EndTable. The first-item flag is
    // saved as well, because the cells clear it and the table itself may still be the first item
    // inserted.
    FOuterTarget = FTarget;
    FOuterIndex = FIndex;
    FOuterFirstItem = FFirstItem;
    FTableRow = -1;
    FTableCol = -1;
    FTableHeaderRows = 0;
}

void TRVMarkdownItemLoader::StartTableCell() {
    if (!FTable) return;
    ++FTableCol;
    if (FTableRow < 0 || FTableRow >= FTable->RowCount() || FTableCol >= FTable->ColCount()) return;
    TRVTableCellData* cell = FTable->Cells(FTableRow, FTableCol);
    if (!cell) return;
    // The cell is emptied so that its text starts at index 0. AddItem then fills it through
    // FTarget and FIndex just as it fills the document.
    cell->Clear();
    FTarget = cell;
    FIndex = 0;
    // Merging into existing text concerns the insertion point in the document, so items in cells
    // take the plain insertion path.
    FFirstItem = false;
}

void TRVMarkdownItemLoader::EndTable() {
    FTableAsText = false;
    if (!FTable) return;
    // The document has to be the target again before ParaNoFor and AddItem run, or the table would
    // be inserted into its own last cell.
    FTarget = FOuterTarget;
    FIndex = FOuterIndex;
    FFirstItem = FOuterFirstItem;
    // Cells that received no text, including those the parser did not report, get an empty
    // paragraph, so that no cell is left without items.
    for (Integer r = 0; r < FTable->RowCount(); ++r)
        for (Integer c = 0; c < FTable->ColCount(); ++c)
            if (TRVTableCellData* cell = FTable->Cells(r, c); cell && cell->ItemCount() == 0)
                cell->AddNLW(TRVUnicodeString(), FDefaultTextNo, FDefaultParaNo);
    FTable->SetHeadingRowCount(FTableHeaderRows);
    // Every cell's preferred width: positive values are pixels at 96 dpi, negative ones percents.
    if (const TRVPixel96Length w = ItemProps(FProperties)->TableCellWidthPix(); w != 0) {
        const TRVHTMLLength best = w > 0 ? FStyle->HTMLPixelsToUnits(float(w)) : w;
        for (Integer r = 0; r < FTable->RowCount(); ++r)
            for (Integer c = 0; c < FTable->ColCount(); ++c)
                if (TRVTableCellData* cell = FTable->Cells(r, c)) cell->SetBestWidth(best);
    }
    FTable->ParaNo = ParaNoFor(rvmdpNewPara, false, 0, rvmdaDefault);
    // Cleared before the call because AddItem takes over the table and may delete it; the pointer
    // would then refer to a freed object.
    FTable = nullptr;
    AddItem(FTableItem.release(), TRVUnicodeString(), rvmdpNewPara);
}

// ---------------------------------------------------------------- adding items

void TRVMarkdownItemLoader::AddItem(TCustomRVItemInfo* Item, const TRVUnicodeString& Text, TRVMDPosition Position) {
    // The item is owned from the first line, so the caller must not use or free it after the call,
    // even if an exception comes out.
    std::unique_ptr<TCustomRVItemInfo> owned(Item);
    TCustomRVData* doc = FTarget;
    TCustomRVItemInfo* prev = FIndex > 0 && FIndex <= doc->ItemCount() ? doc->GetItem(FIndex - 1) : nullptr;
    // A new paragraph starts not just on request: a full-width item cannot share a line, nor can
    // text follow one on the same line, and the first item of a target has nothing to continue.
    const bool newPara = Position == rvmdpNewPara || Item->GetBoolValue(rvbpFullWidth) || !prev ||
                         prev->GetBoolValue(rvbpFullWidth);
    // At most one of the two flags is set: the first for an item continuing the line, the second
    // for one after a line break. Both are off at the start of a paragraph.
    Item->SetSameAsPrev(!newPara && Position != rvmdpNewLine);
    Item->SetBR(!newPara && Position == rvmdpNewLine);
    Item->BeforeLoading(rvlfMarkdown);
    TRVUnicodeString s = Text;
    if (FFirstItem) {
        Integer index = FIndex, newListNo = -1;
        bool fullReformat = false;
        TCustomRVItemInfo* item = owned.release();
        // The first item goes through the document's own routine, which may refuse it, insert it
        // or merge it into text already there. After a refusal the item is still ours to delete,
        // and the exception breaks off the parsing from within the callback.
        if (!doc->InsertFirstRVFItem(index, s, item, FEditing, fullReformat, newListNo)) {
            delete item;
            FailedBecauseOfProtect = true;
            throw TRVMarkdownAbort();
        }
        // Combined with the earlier value, since several items in turn may be handled as the first
        // when the ones before were merged.
        FullReformat = FullReformat || fullReformat;
        if (!item) {
            // Merged into the text at the insertion point: the next item is the first again.
            FIndex = index;
            return;
        }
        FFirstItem = false;
        FFirstIndex = index;
        FIndex = index + 1;
        item->AfterLoading(rvlfMarkdown);
        return;
    }
    TCustomRVItemInfo* item = owned.get();
    item->Inserting(doc, s, true);
    // The text moves into the item (a paragraph of megabytes is not held twice).
    item->ItemText = std::move(s);
    // Ownership is given up after the insertion, so the item is freed if Insert throws. Inserting
    // has to come before it and Inserted after it, when the index is valid.
    doc->Items()->Insert(FIndex, item);
    owned.release();
    item->Inserted(doc, FIndex);
    doc->DoOnAddSpecialItem(FIndex);
    ++FIndex;
    // Items inside cells belong to the table, which is counted once as an item of the document.
    if (!InTableCell()) ++NonFirstItemsAdded;
    item->AfterLoading(rvlfMarkdown);
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVMarkdownLoadInitialization() {
    // Registers a factory, so that code which needs a loader can get one through the function
    // variable without knowing this class. Without root properties it returns null.
    RVCreateMarkdownLoader = [](TRVDataRootProperties* Properties) -> std::unique_ptr<TRVMarkdownLoader> {
        if (!Properties) return nullptr;
        return std::make_unique<TRVMarkdownItemLoader>(Properties->MarkdownProperties());
    };
}

// Takes the factory away again at shutdown, leaving the variable empty.
RTL_STARTUP_CODE void fmxRVMarkdownLoadFinalization() { RVCreateMarkdownLoader = nullptr; }
