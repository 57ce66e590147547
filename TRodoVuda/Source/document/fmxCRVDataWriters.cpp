// The DOCX body writer of the document container: the main text, a header or footer as a whole
// part, or the paragraphs that a note, text box or table cell writes inside its own element.
// Text items are written here; every other item writes itself through its per-format operation
// with the caller's saving data. The other parts of a package are export/fmxRVDocXWrite.cpp.

#include <algorithm>
#include <array>
#include <unordered_map>

#include "document/fmxCRVData.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"

namespace {

// The writer of one call of SaveOOXMLDocumentToStream.
class TDocXBodyWriter {
public:
    // The open-element state and both caches live for one call. What has to continue across calls,
    // such as bookmark ids, numbering overrides and a waiting page break, is kept in the saving
    // data.
    TDocXBodyWriter(TCustomRVData* AData, rtl::TStream* AStream, TRVDocXSavingData* ASD, bool AHiddenParent,
        bool ASelectionOnly)
        : D(AData), S(AStream), SD(ASD), Style(AData->GetRVStyle()), Events(AData->GetRootEvents()),
          HiddenParent(AHiddenParent), SelectionOnly(ASelectionOnly) {
        TRVDataRootProperties* props = D->GetRootProperties();
        UseTemplates = props && props->UseStyleTemplates && Style && Style->StyleTemplates();
        PercentEncoded = D->GetOptions().Contains(rvoPercentEncodedURL);
    }

    void W(const TRVAnsiString& s) { S->WriteBytes(s); }
    TRVAnsiString Extra(TRVDocXSaveArea Area, rtl::TObject* Obj, Integer I1, Integer I2) {
        return Events ? Events->GetExtraDocXCode(Area, Obj, I1, I2) : TRVAnsiString();
    }
    // An index outside the collection gives null, which the callers treat as a style without
    // properties.
    TFontInfo* TextStyle(Integer No) const {
        return Style && No >= 0 && No < Style->TextStyles()->Count() ? Style->TextStyles()->GetItem(No) : nullptr;
    }
    TParaInfo* ParaStyle(Integer No) const {
        return Style && No >= 0 && No < Style->ParaStyles()->Count() ? Style->ParaStyles()->GetItem(No) : nullptr;
    }
    // Index is set only when a lookup takes place, to -1 if the id isn't found. With templates off
    // or a negative id it keeps its value, so callers start it at -1.
    const TRVStyleTemplate* TemplateOf(TRVStyleTemplateId Id, Integer* Index = nullptr) const {
        if (!UseTemplates || Id < 0) return nullptr;
        const Integer i = Style->StyleTemplates()->FindById(Id);
        if (Index) *Index = i;
        return i >= 0 ? Style->StyleTemplates()->GetItem(i) : nullptr;
    }

    TRVAnsiString ParaProps(Integer P, Integer F);
    TRVAnsiString RunProps(Integer T, const TRVAnsiString& Prefix, Integer ItemNo, bool Symbol);
    TRVAnsiString ParaMarkRunProps(Integer F);
    // Elements nest as paragraph, hyperlink, direction, run. Each close function first closes what
    // may be open inside its element, so calling the outermost one needed keeps the XML well
    // formed.
    void CloseDir() {
        if (!Dir.empty()) W("</w:bdo>");
        Dir.clear();
    }
    void CloseLink() {
        CloseDir();
        if (LinkOpen) W("</w:hyperlink>");
        LinkOpen = false;
        LinkAddress.clear();
        LinkBookmark.clear();
        LinkExtras.clear();
    }
    // Does nothing when no paragraph is open, so it can be called before any block or new
    // paragraph.
    void ClosePara() {
        if (!ParaOpen) return;
        CloseLink();
        W("</w:p>");
        ParaOpen = false;
    }
    void Hyperlink(Integer ItemNo, TCustomRVItemInfo* Item);
    void Direction(Integer StyleNo);
    void WriteItems(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs, bool RootData, bool InCell,
        bool Report);

    TCustomRVData* D;
    rtl::TStream* S;
    TRVDocXSavingData* SD;
    TRVStyle* Style;
    TRVDataRootEvents* Events;
    bool HiddenParent, SelectionOnly;
    bool UseTemplates = false, PercentEncoded = false;

    // What is open at this point of the output. ParaOpen and LinkOpen guard the end tags; a
    // non-empty Dir means that a direction element is open.
    bool ParaOpen = false;
    // Tells SaveOOXMLDocumentToStream whether a note, box or cell still needs its obligatory
    // paragraph.
    bool WroteAny = false;
    // CurTemplatePara is the index of the current paragraph's style template, or -1. RunProps
    // depends on it, so it has to be set before any run or paragraph mark of that paragraph is
    // written.
    Integer CurPara = -1, CurTemplatePara = -1;
    bool LinkOpen = false;
    TRVUnicodeString LinkAddress, LinkBookmark, LinkExtras;
    TRVAnsiString Dir;
    // Run properties of a text style (by style and the paragraph's template) and paragraph
    // properties of a paragraph style without list marker, made once per save call.
    std::unordered_map<Int64, TRVAnsiString> RunCache;
    using TParaPieces = std::array<TRVAnsiString, 3>;
    std::unordered_map<Integer, TParaPieces> ParaCache;
};

// Builds the pPr element for paragraph style P, where F is the first item of the paragraph. The
// order of the pieces is the element order that the schema demands, so an addition has to go to
// its own place in the sequence.
TRVAnsiString TDocXBodyWriter::ParaProps(Integer P, Integer F) {
    TParaInfo* ps = ParaStyle(P);
    TRVListLevel* level = nullptr;
    TRVMarkerItemInfo* marker = RVParaMarkerWithLevel(D, F, Style, level);
    // The style reference (with templates) into S, the properties to write and their tab stops.
    auto styleRefAndProps = [&](TRVAnsiString& S, TRVParaInfoProperties& Props, const TRVTabInfos*& Tabs) {
        Integer index = -1;
        const TRVStyleTemplate* t = TemplateOf(ps->StyleTemplateId(), &index);
        // A missing or Normal template gets no pStyle reference. The properties that differ from
        // the template are worked out on a copy, since the update changes the object it is given.
        if (UseTemplates) {
            if (t && t != Style->StyleTemplates()->NormalStyleTemplate()) S += RVGetOOXMLIntValTag("pStyle", index);
            TParaInfo copy;
            copy.Assign(ps);
            TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, &copy);
            Props = copy.ModifiedProperties();
            Tabs = TRVStyleTemplate::GetTabs(t);
        } else {
            // Without style templates a heading names the heading style of its level, which
            // styles.xml declares (readers know a heading by its style).
            if (RVIsOOXMLHeadingLevel(ps->OutlineLevel()))
                S += "<w:pStyle w:val=\"" + RVGetOOXMLHeadingStyleId(ps->OutlineLevel()) + "\"/>";
            Props = ps->CalculateModifiedProperties2(RVAllParaInfoProperties());
        }
    };
    // The style's part in three pieces, so that the paragraph's own page break and numbering
    // stand in the schema's order: the style reference with keepNext and keepLines; widowControl;
    // the rest (borders, shading, tabs, direction, spacing, indents, alignment, outline level).
    auto pieces = [&](TRVStyleLength MinTabPos, bool ListIndents) {
        TParaPieces r;
        if (!ps) return r;
        TRVParaInfoProperties props;
        const TRVTabInfos* tabs = nullptr;
        styleRefAndProps(r[0], props, tabs);
        // Direct paragraph indents would override those of the numbering level, so a list
        // paragraph leaves its style's indents out.
        if (ListIndents) {
            props.Exclude(rvpiFirstIndent);
            props.Exclude(rvpiLeftIndent);
        }
        // Each property moves out of props into at most one group, so none is written twice.
        TRVParaInfoProperties head, widow;
        for (TRVParaInfoProperty p : {rvpiKeepWithNext, rvpiKeepLinesTogether})
            if (props.Contains(p)) {
                head.Include(p);
                props.Exclude(p);
            }
        if (props.Contains(rvpiWidowOrphanControl)) {
            widow.Include(rvpiWidowOrphanControl);
            props.Exclude(rvpiWidowOrphanControl);
        }
        r[0] += ps->GetOOXMLStr(Style, MinTabPos, tabs, head);
        r[1] = ps->GetOOXMLStr(Style, MinTabPos, tabs, widow);
        r[2] = ps->GetOOXMLStr(Style, MinTabPos, tabs, props);
        return r;
    };
    TParaPieces parts;
    if (!marker) {
        // Paragraphs with a marker bypass the cache, because their pieces also depend on the list
        // level. The page break, the extra code and the mark's properties are added after the
        // cached pieces, as they differ between paragraphs of one style.
        auto it = ParaCache.find(P);
        if (it != ParaCache.end()) {
            parts = it->second;
        } else {
            parts = pieces(-1, false);
            ParaCache.emplace(P, parts);
        }
    } else if (ps) {
        // The sum is the position of the first line: a first indent of -18 and a left indent of 36
        // give 18. It is formed in 64 bits and clamped so that extreme indents can't overflow.
        const Int64 listIndent = Int64(level->FirstIndent()) + level->LeftIndent();
        parts = pieces(static_cast<TRVStyleLength>(std::clamp<Int64>(listIndent, INT32_MIN, INT32_MAX)), true);
    }
    TRVAnsiString s = parts[0];
    // The request serves one paragraph: it is cleared here, or every following paragraph would
    // start a page too.
    if (SD->SavePageBreakBeforePara) {
        s += "<w:pageBreakBefore/>";
        SD->SavePageBreakBeforePara = false;
    }
    s += parts[1];
    if (marker) {
        Integer numId = 0;
        const Integer l = marker->ListNo;
        // A marker that restarts its numbering takes the next id of its list and stores it, so a
        // stored 4 gives numId 5 and the next restart 6. Other markers read their id from the
        // second list without changing it.
        if (marker->Reset && level->HasNumbering() && l < SD->ListOverrideOffsetsList1.Count()) {
            numId = SD->ListOverrideOffsetsList1.Get(l) + 1;
            SD->ListOverrideOffsetsList1.Put(l, numId);
        } else if (l < SD->ListOverrideOffsetsList2.Count()) {
            numId = SD->ListOverrideOffsetsList2.Get(l);
        }
        // A list number beyond the tables leaves numId at 0, and the paragraph is then written
        // without numbering.
        if (numId > 0)
            s += "<w:numPr>" + RVGetOOXMLIntValTag("ilvl", marker->Level) + RVGetOOXMLIntValTag("numId", numId) +
                 "</w:numPr>";
    }
    s += parts[2];
    // The extra code comes after the style's own properties, and the paragraph mark's rPr follows
    // it, as the schema places rPr behind the ordinary paragraph properties.
    s += Extra(rv_docxs_ParaStyle, D, P, F);
    s += ParaMarkRunProps(F);
    return s.empty() ? s : "<w:pPr>" + s + "</w:pPr>";
}

// The paragraph mark's run properties: those of the paragraph's single empty text item (after a
// marker, the item after it), else of its last text item.
TRVAnsiString TDocXBodyWriter::ParaMarkRunProps(Integer F) {
    const Integer n = D->ItemCount();
    Integer first = F;
    if (first < n && D->GetItem(first)->StyleNo == rvsListMarker) {
        ++first;
        // A marker alone in its paragraph: the next item begins another paragraph.
        if (first < n && !D->GetItem(first)->SameAsPrev() && !D->GetItem(first)->BR()) return {};
    }
    if (first >= n) return {};
    // Items after a line break (BR) belong to the same DOCX paragraph, so the range runs on until
    // an item starts a real new one.
    Integer last = first;
    while (last + 1 < n && (D->GetItem(last + 1)->SameAsPrev() || D->GetItem(last + 1)->BR())) ++last;
    Integer textNo = -1;
    if (first == last && IsTextItem(D->GetItem(first)) && D->GetItemTextW(first).empty()) {
        textNo = first;
    } else {
        for (Integer i = last; i >= first; --i)
            if (IsTextItem(D->GetItem(i))) {
                textNo = i;
                break;
            }
    }
    if (textNo < 0) return {};
    const Integer styleNo = D->GetActualStyle(D->GetItem(textNo));
    // Symbol handling follows the text item that gives the style, but hiding follows the last item
    // of the paragraph, whatever its kind.
    TRVAnsiString r = RunProps(styleNo, TRVAnsiString(), last, D->IsSymbolCharset(textNo));
    return r;
}

// Builds the rPr element of one run. With a negative T it holds just Prefix and, where needed, the
// vanish mark. ItemNo is used for the hidden test alone.
TRVAnsiString TDocXBodyWriter::RunProps(Integer T, const TRVAnsiString& Prefix, Integer ItemNo, bool Symbol) {
    TRVAnsiString s = Prefix;
    if (T >= 0) {
        TFontInfo* ts = TextStyle(T);
        if (ts) {
            // The key packs the style number above bit 32, the paragraph template plus one from
            // bit 1, and the symbol flag in bit 0. Adding one turns "no template" (-1) into 0, so
            // it can't spill into the style's bits. Style 3 without a template, as symbol text,
            // gives 3 * 2^33 + 1 = 25769803777.
            const Int64 key = (Int64(T) << 33) | (Int64(CurTemplatePara + 1) << 1) | (Symbol ? 1 : 0);
            auto it = RunCache.find(key);
            if (it != RunCache.end()) {
                s += it->second;
            } else {
                TRVAnsiString r;
                TRVFontInfoProperties props;
                if (UseTemplates) {
                    Integer index = -1;
                    const TRVStyleTemplate* t = TemplateOf(ts->StyleTemplateId(), &index);
                    if (t) r += "<w:rStyle w:val=\"c" + RVIntToStrA(index) + "\"/>";
                    TFontInfo copy;
                    copy.Assign(ts);
                    // The paragraph's template takes part in deciding which properties count as
                    // modified, so the same text style can give different runs under different
                    // templates; that is why the template is in the key.
                    TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, &copy,
                        CurTemplatePara >= 0 ? Style->StyleTemplates()->GetItem(CurTemplatePara) : nullptr);
                    props = copy.ModifiedProperties();
                } else {
                    props = ts->CalculateModifiedProperties2(RVAllFontInfoProperties());
                }
                // Each w:sym element that WriteItems writes for symbol text names the font itself.
                if (Symbol) props.Exclude(rvfiFontName);
                // The extra code is cached with the properties, so the event is asked once per key
                // and not once per run. A handler's answer can't vary from item to item.
                r += ts->GetOOXMLStr(Style, props) + Extra(rv_docxs_TextStyle, ts, T, -1);
                RunCache.emplace(key, r);
                s += r;
            }
        }
    }
    // Also for items without a text style: the content of a hidden item stays hidden.
    if (HiddenParent || (ItemNo >= 0 && D->IsHiddenItem(ItemNo))) s += "<w:vanish/>";
    return s.empty() ? s : "<w:rPr>" + s + "</w:rPr>";
}

// Brings the open link in line with the item: keeps it, closes it or replaces it. An item that is
// no jump closes it, and with it any open direction element.
void TDocXBodyWriter::Hyperlink(Integer ItemNo, TCustomRVItemInfo* Item) {
    if (!Item->GetBoolValueEx(rvbpJump, Style)) {
        CloseLink();
        return;
    }
    String address, bookmark;
    TRVUnicodeString extras;
    RVHyperlinkAddressAndBookmark(Events, D, ItemNo, Item, rvsfDocX, SD->BookmarkNames, address, bookmark, extras);
    if (address.size() > 1 && address[1] == u':')
        address = u"file:///" + address;
    else if (!address.empty() && address[0] == u'/')
        address = u"file://" + address;
    // Neighbouring items with the same address, bookmark and extras share one hyperlink element,
    // so a link with mixed formatting stays one link.
    if (LinkOpen && address == LinkAddress && bookmark == LinkBookmark && extras == LinkExtras) return;
    CloseLink();
    LinkAddress = address;
    LinkBookmark = bookmark;
    LinkExtras = extras;
    if (address.empty() && bookmark.empty()) return;
    TRVAnsiString s = "<w:hyperlink";
    if (!address.empty()) {
        // The relationship id is the list's count after the addition, so the ids count from 1 and
        // depend on the order of the current part's list. A target that is only a bookmark needs
        // no relationship and gets just the anchor below.
        TRVStringList* links = SD->CurCatalog()->Hyperlinks();
        links->Add(address);
        s += " r:id=\"hrId" + RVIntToStrA(links->Count()) + "\"";
    }
    if (!extras.empty()) s += " " + RVUnicodeToUTF8(extras);
    if (!bookmark.empty()) s += " w:anchor=\"" + RVEncodeOOXMLStr(bookmark) + "\"";
    W(s + ">");
    LinkOpen = true;
}

// Needs Hyperlink to have run for the same item: opening or closing a link clears Dir, so the
// direction element is then opened again inside the new link. A style without a set direction
// closes the element.
void TDocXBodyWriter::Direction(Integer StyleNo) {
    TFontInfo* ts = TextStyle(StyleNo);
    TRVAnsiString d;
    if (ts && ts->BiDiMode() == rvbdLeftToRight) d = "ltr";
    else if (ts && ts->BiDiMode() == rvbdRightToLeft) d = "rtl";
    if (d == Dir) return;
    CloseDir();
    if (!d.empty()) W("<w:bdo w:val=\"" + d + "\">");
    Dir = d;
}

// Writes the items from StartNo to EndNo, both of which must exist. For each item the order is:
// selection test, page break, block or paragraph start, link, bookmark, direction, content. The
// link and direction steps may write end tags, so the content has to come after them.
void TDocXBodyWriter::WriteItems(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs, bool RootData,
    bool InCell, bool Report) {
    // When a single text item holds the whole range, the offsets just cut its text and the item
    // isn't skipped, so its paragraph is still written.
    const bool singleText = StartNo == EndNo && IsTextItem(D->GetItem(StartNo));
    Integer progress = 0;
    // Progress is reported for the main part only; the package writer ends it.
    const bool reporting = Report && D->SaveProgressInit(progress, EndNo - StartNo + 1, rvloDocXWrite);
    if (Report) SD->CallProgress = reporting;
    bool lastWasBlock = false;
    for (Integer i = StartNo; i <= EndNo; ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        const bool text = IsTextItem(item);
        const Integer len = text ? static_cast<Integer>(D->GetItemTextW(i).size()) : 0;
        // Selection trimming, as in the RTF writer: an item outside the selected part is left out.
        bool skip = false;
        // A start offset of 1 lies behind an item that isn't text; in a text of 3 characters an
        // offset of 4 lies behind the last one. The end test mirrors this with offsets 0 and 1.
        // Empty texts are kept, because they stand for empty paragraphs.
        if (i == StartNo && ((!text && StartOffs >= 1) || (!singleText && text && len > 0 && StartOffs > len)))
            skip = true;
        if (i == EndNo && i != StartNo && ((!text && EndOffs <= 0) || (!singleText && text && len > 0 && EndOffs <= 1)))
            skip = true;
        if (skip) {
            if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloDocXWrite);
            continue;
        }
        WroteAny = true;
        // Page break before the item: a paragraph of its own (never before the first item of the
        // root document).
        if (item->PageBreakBefore() && !(i == 0 && RootData)) {
            ClosePara();
            W("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
            if (item->BR()) {
                W("<w:p>");
                ParaOpen = true;
            }
        }
        // Tables, and other items that can't stand in a run, are siblings of paragraphs in the
        // body, so the open paragraph is closed first.
        const bool block = item->StyleNo == rvsTable || (!text && !item->GetBoolValue(rvbpDocXInRun));
        if (block) {
            ClosePara();
            if (item->StyleNo == rvsTable)
                D->SaveOOXMLTable(S, i, SD, HiddenParent);
            else
                item->SaveOOXML(S, D, i, SD, HiddenParent);
            lastWasBlock = true;
            if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloDocXWrite);
            continue;
        }
        lastWasBlock = false;
        // The ParaOpen test catches an item that continues a paragraph in the document but has no
        // open element here: the one after a block, or after a skipped first item.
        if (i == StartNo || (!item->SameAsPrev() && !item->BR()) || !ParaOpen) {
            ClosePara();
            W("<w:p>");
            ParaOpen = true;
            CurPara = item->ParaNo;
            TParaInfo* ps = ParaStyle(CurPara);
            // Has to be set before ParaProps, which already uses it for the run properties of the
            // paragraph mark.
            CurTemplatePara = -1;
            if (UseTemplates && ps) {
                Integer index = -1;
                if (TemplateOf(ps->StyleTemplateId(), &index)) CurTemplatePara = index;
            }
            // A selection that starts inside a paragraph takes the properties of the paragraph's
            // start, so a list paragraph keeps its numbering.
            const Integer first = i == StartNo ? D->GetFirstParaItem(i) : i;
            W(ParaProps(CurPara, first));
            // Clearing the sides of floating objects at the start of a paragraph needs a break of
            // its own; the run has the smallest font size so that the additional line takes little
            // height.
            if (item->ClearLeft() || item->ClearRight()) {
                const char* clear = item->ClearLeft() && item->ClearRight() ? "all" : item->ClearLeft() ? "left" : "right";
                W(TRVAnsiString("<w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr><w:br w:type=\"textWrapping\" w:clear=\"") +
                    clear + "\"/></w:r>");
            }
        } else if (item->BR() && !item->SameAsPrev()) {
            const char* clear = item->ClearLeft() && item->ClearRight() ? "all"
                                : item->ClearLeft()                     ? "left"
                                : item->ClearRight()                    ? "right"
                                                                        : nullptr;
            // The break run stands outside the direction element, but an open hyperlink stays
            // open, so a link can run across the line break.
            CloseDir();
            W(clear ? TRVAnsiString("<w:r><w:br w:type=\"textWrapping\" w:clear=\"") + clear + "\"/></w:r>"
                    : TRVAnsiString("<w:r><w:br/></w:r>"));
        }
        Hyperlink(i, item);
        // The bookmark goes before the item's run and, if the item is a link, inside the hyperlink
        // element just opened.
        if (item->Checkpoint) W(D->GetOOXMLCheckpointStr(item->Checkpoint, SD));

        // An item that isn't text counts as styled when it has an associated text style or is a
        // list marker. Otherwise styleNo is -1, and neither style properties nor a direction are
        // written for it.
        const Integer assoc = text ? -1 : item->AssociatedTextStyleNo();
        const bool styled = text || assoc >= 0 || item->StyleNo == rvsListMarker;
        Integer styleNo = text ? D->GetActualStyle(item) : (styled ? D->GetActualTextStyle(item) : -1);
        // Leaves out content whose text style is reserved for the code of another format, for
        // example HTML. The paragraph, link and bookmark before it have been written by now and
        // stay.
        const bool belongs = !styled || D->TextStyleBelongsToFormat(styleNo, rvteoDocXCode) ||
                             D->TextStyleBelongsToFormat(styleNo, rvteoDocXInRunCode);
        if (!belongs) {
            if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloDocXWrite);
            continue;
        }
        if (styled) Direction(styleNo);
        if (text) {
            TFontInfo* ts = TextStyle(styleNo);
            TRVUnicodeString s = D->GetItemTextW(i);
            // Offsets count from 1 and the end offset is exclusive. For "window" with offsets 3 to
            // 5, to is 5, from is 3 and substr(2, 2) gives "nd". Limiting from by to keeps the
            // length from becoming negative.
            Integer to = static_cast<Integer>(s.size()) + 1;
            if (i == EndNo) to = std::clamp(EndOffs, 1, to);
            const Integer from = i == StartNo ? std::clamp(StartOffs, 1, to) : 1;
            s = s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
            // Text in a rvteoDocXCode style is written unescaped in place of a run, text in a
            // rvteoDocXInRunCode style unescaped inside one, after its properties. Such text must
            // therefore be well-formed XML for that place.
            const bool code = ts && ts->Options().Contains(rvteoDocXCode);
            const bool inRunCode = ts && ts->Options().Contains(rvteoDocXInRunCode);
            TRVUnicodeString custom;
            // A handler's replacement is put inside a normal run, also for an item whose style is
            // marked as DOCX code.
            const bool replaced = Events && Events->SaveItemToFile(SD->Path, D, i, rvsfDocX, true, custom);
            if (code && !replaced) {
                W(RVUnicodeToUTF8(s));
            } else {
                const bool symbol = D->IsSymbolCharset(i);
                W("<w:r>" + RunProps(styleNo, TRVAnsiString(), i, symbol));
                if (replaced) {
                    W(RVUnicodeToUTF8(custom));
                } else if (inRunCode) {
                    W(RVUnicodeToUTF8(s));
                } else if (symbol && ts) {
                    const TRVAnsiString font = RVEncodeOOXMLAttr(ts->FontName());
                    static const char hex[] = "0123456789ABCDEF";
                    // One element per UTF-16 code unit, with the code as four hexadecimal digits:
                    // the unit 0xF0B7 is written as "F0B7".
                    for (char16_t c : s) {
                        char buf[5] = {hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15], 0};
                        W("<w:sym w:font=\"" + font + "\" w:char=\"" + buf + "\"/>");
                    }
                } else {
                    RVWriteOOXMLTextElement(S, "w:t", RVEncodeOOXMLStr(s));
                }
                W("</w:r>");
            }
        } else {
            // Other items may write parts before and after their run, outside w:r. With
            // rvbpDocXOnlyBeforeAfter there is no run at all, since an empty one would carry
            // formatting for nothing.
            item->SaveOOXMLBeforeRun(S, D, i, SD, HiddenParent);
            if (!item->GetBoolValue(rvbpDocXOnlyBeforeAfter)) {
                W("<w:r>" + RunProps(styleNo, item->GetAdditionalOOXMLRunProperties(D, i, SD), i, false));
                TRVUnicodeString custom;
                if (Events && Events->SaveItemToFile(SD->Path, D, i, rvsfDocX, true, custom))
                    W(RVUnicodeToUTF8(custom));
                else
                    item->SaveOOXML(S, D, i, SD, HiddenParent);
                W("</w:r>");
            }
            item->SaveOOXMLAfterRun(S, D, i, SD, HiddenParent);
        }
        if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloDocXWrite);
    }
    // The checkpoint behind the last item goes into the last paragraph, so it is written before
    // that is closed. A selection includes it only when it reaches the last item.
    if (D->NotAddedCP && ParaOpen && (!SelectionOnly || EndNo == D->ItemCount() - 1))
        W(D->GetOOXMLCheckpointStr(D->NotAddedCP, SD));
    ClosePara();
    // A table cell has to end with a paragraph, so one is added when a table or other block came
    // last. In hidden content its mark is hidden too, or it would show as an empty line.
    if (InCell && lastWasBlock)
        W(HiddenParent ? "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>" : "<w:p/>");
}

// The element name without its prefix; SaveOOXMLDocumentToStream uses it for both the start and
// the end tag. A part that is neither header nor footer gets the name of the main document.
const char* RootName(TRVDocXPart Part) {
    switch (Part) {
    case rvdocxpHeader: case rvdocxpHeader1: case rvdocxpHeaderEven: return "hdr";
    case rvdocxpFooter: case rvdocxpFooter1: case rvdocxpFooterEven: return "ftr";
    default: return "document";
    }
}

}  // namespace

// ---------------------------------------------------------------- DOCX

TRVAnsiString TCustomRVData::GetOOXMLCheckpointStr(const TRVCPInfo* cp, TRVDocXSavingData* SavingData) {
    // An unnamed checkpoint gives an empty string, which the callers can write without a test.
    if (!cp || cp->Name.empty() || !SavingData) return {};
    // Names go through the same map or function as the link targets in
    // RVHyperlinkAddressAndBookmark, so that the anchors of internal links match the bookmarks
    // written here.
    const TRVUnicodeString name =
        SavingData->BookmarkNames ? SavingData->BookmarkNames->Get(cp->Name) : RVMakeBookmarkName(cp->Name);
    if (name.empty()) return {};
    // Start and end carry the same id, which marks a position and not a range. The counter is in
    // the saving data, so documents saved with the same data don't repeat an id.
    const TRVAnsiString id = RVIntToStrA(SavingData->BookmarkIndex);
    ++SavingData->BookmarkIndex;
    return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + RVEncodeOOXMLStr(name) + "\"/><w:bookmarkEnd w:id=\"" +
           id + "\"/>";
}

void TCustomRVData::SaveOOXMLTable(rtl::TStream* Stream, Integer ItemNo, TRVDocXSavingData* SavingData,
    bool HiddenParent) {
    GetItem(ItemNo)->SaveOOXML(Stream, this, ItemNo, SavingData, HiddenParent);
}

// RootDocument asks for a complete part with XML header and root element; without it, just the
// content for the caller's own element is written. False means that the stream or saving data is
// missing; failures while writing aren't caught here and pass to the caller.
bool TCustomRVData::SaveOOXMLDocumentToStream(rtl::TStream* Stream, const String& Path, bool SelectionOnly,
    bool RootDocument, bool InCell, bool HiddenParent, TRVColor Color, TRVBackgroundProperties* Background,
    TRVDocXSavingData* SavingData) {
    (void)Path; (void)Background;
    if (!Stream || !SavingData) return false;
    TDocXBodyWriter w(this, Stream, SavingData, HiddenParent, SelectionOnly);
    // Background, body, section properties and progress belong to the main text. A header or
    // footer is a whole part too, but holds its paragraphs directly in the root element.
    const bool mainPart = RootDocument && SavingData->CurPart == rvdocxpMain;
    const char* root = RootName(SavingData->CurPart);
    if (RootDocument) {
        w.W("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
        // A prefix listed in mc:Ignorable has to be declared, so wp14 and mc must stay in the
        // namespace list.
        w.W(TRVAnsiString("<w:") + root + " " +
            RVGetOOXMLNamespaces({"o", "r", "m", "v", "wp", "w10", "w", "wp14", "w14", "wne", "wps", "mc"}) +
            " mc:Ignorable=\"wp14\">");
        if (mainPart) {
            // Neither 0 nor 0xFFFFFFFF as Color gives a background element.
            if (Color != 0 && Color != 0xFFFFFFFFu) w.W("<w:background w:color=\"" + RVGetOOXMLColor(Color, true) + "\"/>");
            w.W("<w:body>");
        }
    }
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    TRVMultiDrawItemPart* startPart = nullptr;
    TRVMultiDrawItemPart* endPart = nullptr;
    TCustomRVItemInfo* selected = nullptr;
    // An empty document keeps startNo at -1, which makes the range empty below, so WriteItems
    // isn't called with an item that doesn't exist.
    if (ItemCount() > 0)
        GetRangeForSaving(GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart,
            selected);
    endNo = std::min(endNo, ItemCount() - 1);
    const bool emptyRange = selected || startNo < 0 || startNo > endNo;
    if (!emptyRange) {
        w.WriteItems(startNo, startOffs, endNo, endOffs, RootDocument && GetFlags().Contains(rvflRoot), InCell,
            mainPart);
    }
    // A note, box or cell holds at least one paragraph.
    if (!RootDocument && !w.WroteAny) w.W("<w:p/>");
    if (RootDocument) {
        if (mainPart) {
            TRVDataRootProperties* props = GetRootProperties();
            const TRVAnsiString extra = w.Extra(rv_docxs_SectProps, nullptr, -1, -1);
            TRVDocParameters* params =
                props && props->RTFOptions.Contains(rvrtfSaveDocParameters) ? GetDocParameters(false) : nullptr;
            const bool notes = HasOOXMLChangedNoteProperties();
            // The section element is written when at least one source has something for it:
            // document parameters, prepared properties, the event's code or changed note
            // properties.
            if (params || !SavingData->SectProps.empty() || !extra.empty() || notes) {
                // The writer and the two functions below write to the same stream, so the order of
                // these calls is the order of the elements. The section properties have to be the
                // last child of the body.
                w.W("<w:sectPr>" + SavingData->SectProps);
                if (params) params->SaveOOXMLSectionProperties(Stream);
                SaveOOXMLNoteProperties(Stream, false);
                w.W(extra + "</w:sectPr>");
            }
            w.W("</w:body>");
        }
        w.W(TRVAnsiString("</w:") + root + ">");
    }
    return true;
}
