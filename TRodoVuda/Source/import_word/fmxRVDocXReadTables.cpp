// The DOCX reader's numbering part (abstract numberings, numbering instances, picture bullets,
// numbering-style links), its table styles with their conditional parts, and tables: the grid,
// table, row and cell properties, conditional formatting and the OnTable events through which the
// import builder makes the table.
#include <algorithm>
#include <string_view>

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVDocXReader.h"
#include "rtl/Failures.h"

namespace {

using S = TRVUnicodeString;
using namespace RVDocXNodes;

// The children named Name of Node, also those inside content controls and custom XML (rows of a
// table, cells of a row can be wrapped that way).
void collectChildren(const TRVXMLNode& Node, std::string_view Name, std::vector<TRVXMLNode>& Out, Integer Depth = 0) {
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        const std::string_view n = qname(c);
        // A match is taken and not searched further, so the rows of a table nested in a cell are
        // not mixed in with those of the outer table. Wrappers are entered in place, which keeps
        // document order, and at most eight of them deep, so hostile or broken nesting cannot
        // exhaust the stack.
        if (n == Name) Out.push_back(c);
        else if (Depth < 8 && n == "w:sdt") collectChildren(child(c, "w:sdtContent"), Name, Out, Depth + 1);
        else if (Depth < 8 && (n == "w:customXml" || n == "w:ins" || n == "w:moveTo")) collectChildren(c, Name, Out, Depth + 1);
    }
}

// The parts of a table style that paragraphs, cells and rows take, in the order they are laid on.
constexpr TRVRTFTableStyleOverrideType CellPartOrder[] = {
    rtf_tsot_Band1Vert, rtf_tsot_Band2Vert, rtf_tsot_Band1Horz, rtf_tsot_Band2Horz, rtf_tsot_LastRow,
    rtf_tsot_HeadingRow, rtf_tsot_LastCol, rtf_tsot_FirstCol, rtf_tsot_neCell, rtf_tsot_nwCell,
    rtf_tsot_seCell, rtf_tsot_swCell};
// Later parts overwrite earlier ones, so a table of one row that is both heading and last row ends
// with the heading's settings. Parts tied to columns or corners are left out, since they concern
// single cells and are laid on in ReadTableCell.
constexpr TRVRTFTableStyleOverrideType RowPartOrder[] = {rtf_tsot_Band1Horz, rtf_tsot_Band2Horz, rtf_tsot_LastRow,
                                                         rtf_tsot_HeadingRow};

// Gives null both for a missing style and for a part the style does not define; callers test the
// result instead of testing the style first. The cast relies on the items of a TRVOOXMLTableStyle
// being TRVOOXMLTableStyleItem objects.
TRVOOXMLTableStyleItem* findPart(TRVOOXMLTableStyle* Style, TRVRTFTableStyleOverrideType Type) {
    if (!Style) return nullptr;
    return static_cast<TRVOOXMLTableStyleItem*>(Style->Items()->FindItemObj(Type, false));
}

// The conditional flags a row has by its place under the table's look: heading and last row,
// odd and even horizontal bands between them.
TRVOOXMLCnfStyle rowFlagsByPlace(const TRVOOXMLDefRowProperties* Table, Integer Row, Integer RowCount) {
    TRVOOXMLCnfStyle r;
    const TRVOOXMLTableLooks look = Table->FLook;
    // A table of one row can be first and last at once and then gets both flags; the part order
    // decides which settings win.
    const bool first = look.Contains(rvooxmltlFirstRow) && Row == 0;
    const bool last = look.Contains(rvooxmltlLastRow) && Row == RowCount - 1;
    if (first) r.Include(rtf_tsot_HeadingRow);
    if (last) r.Include(rtf_tsot_LastRow);
    if (look.Contains(rvooxmltlHBand) && !first && !last) {
        // Bands are counted from the first row below the heading. With a heading and a band size
        // of 2, rows 1 and 2 give k 0 and 1 and fall in band 1, rows 3 and 4 give k 2 and 3 and
        // fall in band 2. k cannot be negative, because row 0 is excluded above whenever 1 is
        // subtracted.
        const Integer k = Row - (look.Contains(rvooxmltlFirstRow) ? 1 : 0);
        // The band size is 0 when the file gives no usable value; it then counts as 1, which also
        // keeps the division defined.
        r.Include((k / std::max<Integer>(Table->FRowBandSize, 1)) % 2 == 0 ? rtf_tsot_Band1Horz : rtf_tsot_Band2Horz);
    }
    return r;
}

// The same for a cell's column, with the corner cells where a heading or last row meets a first
// or last column.
TRVOOXMLCnfStyle columnFlagsByPlace(const TRVOOXMLDefRowProperties* Table, TRVOOXMLCnfStyle RowFlags, Integer Col,
                                    Integer ColCount) {
    TRVOOXMLCnfStyle r;
    const TRVOOXMLTableLooks look = Table->FLook;
    const bool first = look.Contains(rvooxmltlFirstColumn) && Col == 0;
    const bool last = look.Contains(rvooxmltlLastColumn) && Col == ColCount - 1;
    if (first) r.Include(rtf_tsot_FirstCol);
    if (last) r.Include(rtf_tsot_LastCol);
    if (look.Contains(rvooxmltlVBand) && !first && !last) {
        // Same counting as for rows: with a first column and a band size of 1, column 1 gives k 0
        // and takes band 1, column 2 gives k 1 and takes band 2.
        const Integer k = Col - (look.Contains(rvooxmltlFirstColumn) ? 1 : 0);
        r.Include((k / std::max<Integer>(Table->FColBandSize, 1)) % 2 == 0 ? rtf_tsot_Band1Vert : rtf_tsot_Band2Vert);
    }
    // The corners depend on the row flags passed in and not on the row's position, so a row whose
    // flags were written in the file gets the corners those flags imply. The only cell of a
    // heading row can be both the left and the right corner.
    if (RowFlags.Contains(rtf_tsot_HeadingRow) && first) r.Include(rtf_tsot_nwCell);
    if (RowFlags.Contains(rtf_tsot_HeadingRow) && last) r.Include(rtf_tsot_neCell);
    if (RowFlags.Contains(rtf_tsot_LastRow) && first) r.Include(rtf_tsot_swCell);
    if (RowFlags.Contains(rtf_tsot_LastRow) && last) r.Include(rtf_tsot_seCell);
    return r;
}

// Adds in 64 bits and holds the sum within half the 32-bit range. The difference of two such sums
// then still fits: 1073741823 minus -1073741824 is 2147483647, the largest 32-bit value. Code that
// subtracts grid edges depends on this.
Integer clampAdd(Integer A, Integer B) {
    return static_cast<Integer>(std::clamp<Int64>(Int64(A) + Int64(B), INT32_MIN / 2, INT32_MAX / 2));
}

// The grid edge of a column, the grid extended when the column lies past its end: each new column
// as wide as the last one (an inch for an empty grid), at most MaxColumns columns.
Integer gridEdge(std::vector<Integer>& Grid, Integer Col, Integer MaxColumns) {
    // Grid holds the right edge of each column, measured from the table's left side, not the
    // column widths. The caller's vector itself grows here, so columns added for one row are there
    // for the rows after it.
    Col = std::clamp<Integer>(Col, 0, MaxColumns - 1);
    while (Integer(Grid.size()) <= Col) {
        const Integer n = Integer(Grid.size());
        // The width of the last column is the difference of the last two edges. For a grid of 2000
        // and 5000, asking for column 3 gives a width of 3000 and adds the edges 8000 and 11000. A
        // width of 0 or less is replaced by 1440, one inch, so added columns do not collapse or
        // run backwards.
        const Integer width = n == 0 ? 1440 : n == 1 ? Grid[0] : Grid[n - 1] - Grid[n - 2];
        Grid.push_back(clampAdd(n == 0 ? 0 : Grid[n - 1], width > 0 ? width : 1440));
    }
    return Grid[size_t(Col)];
}

}  // namespace

// ---------------------------------------------------------------- numbering

bool TRVDocXReader::ReadNumbering(const TRVXMLDocumentRef& Doc) {
    // Cleared before the document is checked, so a missing or unsuitable numbering part leaves an
    // empty list table and not the lists of an earlier read.
    ListTable()->Clear();
    TRVXMLNode root = Doc ? Doc->DocumentElement() : TRVXMLNode();
    if (!root || qname(root) != "w:numbering") return false;
    // Three passes, because the order of the elements matters here: a level loads its picture
    // bullet while it is read, so the bullets must be known first, and an instance looks up its
    // abstract numbering in the list table, so those must all be there before the last pass.
    for (TRVXMLNode c = RVGetXMLFirstChild(root); c; c = c.NextSibling())
        if (isElement(c) && qname(c) == "w:numPicBullet") ReadNumbering_ReadPictureBullet(c);
    for (TRVXMLNode c = RVGetXMLFirstChild(root); c; c = c.NextSibling())
        if (isElement(c) && qname(c) == "w:abstractNum") ReadNumbering_ReadAbstractNum(c);
    for (TRVXMLNode c = RVGetXMLFirstChild(root); c; c = c.NextSibling())
        if (isElement(c) && qname(c) == "w:num") ReadNumbering_ReadNum(c);
    return true;
}

void TRVDocXReader::ReadNumbering_ReadPictureBullet(const TRVXMLNode& Node) {
    // The bullet is entered even when it has no image data. Its FPicId then stays unset, and
    // loading it yields no picture.
    TRVOOXMLNumPicBullet* bullet = FNumPics->AddBullet();
    bullet->FId = attr(Node, "w:numPicBulletId");
    TRVXMLNode imageData = child(child(child(Node, "w:pict"), "v:shape", ""), "v:imagedata", "");
    if (imageData) bullet->FPicId = attr(imageData, "r:id");
}

// Follows the bullet id to its entry, the entry's picture id to a target in FListImages, and loads
// that target from the package. A break at any step returns null, and the level being read keeps
// the text marker it already has.
std::unique_ptr<TRVGraphicFM> TRVDocXReader::ReadNumbering_LoadPictureBullet(const TRVUnicodeString& BulletId) {
    if (BulletId.empty()) return nullptr;
    const Integer index = FNumPics->GetEntry(BulletId);
    if (index < 0) return nullptr;
    const S picId = FNumPics->Items(index)->FPicId;
    if (picId.empty()) return nullptr;
    const S target = FListImages->GetUnicodeValue(picId);
    if (target.empty()) return nullptr;
    return LoadPackagePicture(target);
}

void TRVDocXReader::ReadNumbering_ReadAbstractNum(const TRVXMLNode& Node) {
    auto* list = new TRVOOXMLList();
    // The list goes into the table before it is filled, so the table holds it even if reading a
    // level throws.
    ListTable()->Add(list);
    const bool simple = RVGetOOXMLChildVal(Node, "w:multiLevelType") == u"singleLevel";
    list->SetSimple(simple);
    // All levels are made before any is read, one for a single-level numbering and nine otherwise.
    // Levels are then filled by number, and those the file leaves out still exist.
    list->AddNew(simple ? 1 : 9);
    list->SetId(RVGetOOXMLIntAttr(Node, "w:abstractNumId", 0));
    // Counts the level elements met so far and serves as the level number of one that has no
    // w:ilvl, so unnumbered levels fall into document order.
    Integer count = 0;
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling())
        if (isElement(c) && qname(c) == "w:lvl") ReadNumbering_ReadLevel(c, list, count++);
    // A list with a style name here takes over the levels of another list in
    // ResolveListStyleLinks. That cannot be done yet, because the instance the style points to has
    // not been read.
    list->FStyleId = RVGetOOXMLChildVal(Node, "w:numStyleLink");
}

void TRVDocXReader::ReadNumbering_ReadLevel(const TRVXMLNode& Node, TRVRTFList97* List, Integer DefLevel) {
    const Integer number = RVGetOOXMLIntAttr(Node, "w:ilvl", DefLevel);
    // A level outside the list is dropped, for example a second level in a single-level numbering.
    if (number < 0 || number >= List->Count()) return;
    ReadNumbering_ReadLevelDefinition(Node, List->Items(number), number);
}

// A w:lvl element, of an abstract numbering or of a numbering instance's level override: a
// complete definition of the level (what it does not give takes the defaults).
void TRVDocXReader::ReadNumbering_ReadLevelDefinition(const TRVXMLNode& Node, TRVRTFListLevel97* level,
                                                      Integer number) {
    // The default is used when the element is missing and is also handed on for an element whose
    // value cannot be used.
    auto valInt = [&](std::string_view Name, Integer Default) {
        TRVXMLNode c = child(Node, Name);
        return c ? RVGetOOXMLValInt(c, Default) : Default;
    };
    level->SetStart(valInt("w:start", 1));
    level->SetAlignment(RVParseOOXMLAlignment(RVGetOOXMLChildVal(Node, "w:lvlJc")));
    // A w:lvlRestart of 0 means that the level does not start again after a higher one. The
    // default, number + 1, is at least 1, so a level without the element restarts as usual.
    level->SetNoRestart(valInt("w:lvlRestart", number + 1) == 0);
    level->SetFollow(RVParseOOXMLLevelSuffix(RVGetOOXMLChildVal(Node, "w:suff")));
    level->SetLegal(RVIsOOXMLChildOn(Node, "w:isLgl"));
    level->SetText(RVConvertOOXMLLevelText(RVGetOOXMLChildVal(Node, "w:lvlText")));
    // The indents and the tab stop must be in the level before the test that follows. With a left
    // indent of 720 and a first-line indent of -360 the marker stands at 360: a stop at 360 is
    // dropped, one at 500 is kept.
    RVReadOOXMLLevelParaProps(child(Node, "w:pPr"), level);
    // A tab after the marker never goes back: a list tab stop at or before the marker's position
    // is passed over, and the text goes on to the next stop, the left indent of a hanging level,
    // as when the level has no list tab. A level followed by a space or by nothing keeps the stop
    // as read.
    if (level->Follow() == rtf_lf_Tab && level->TabPosTw() != -1000 &&
        level->TabPosTw() <= level->LeftIndentTw() + level->FirstIndentTw())
        level->SetTabPosTw(-1000);
    TRVRTFParaListType type = rtf_pn_Decimal;
    // Must come after the level text has been set, because the branch for a format without a
    // visible marker empties that text again.
    if (RVParseOOXMLListType(RVGetOOXMLChildVal(Node, "w:numFmt"), type)) {
        level->SetListType(type);
    } else {
        // "none": no visible marker.
        level->SetListType(rtf_pn_Bullet);
        level->SetText({});
    }
    // Read after the number format, so a picture bullet adds its graphic to whatever type was
    // chosen. If the picture cannot be loaded, the level stays as the lines above left it.
    if (TRVXMLNode pic = child(Node, "w:lvlPicBulletId"))
        if (std::unique_ptr<TRVGraphicFM> graphic = ReadNumbering_LoadPictureBullet(RVGetOOXMLVal(pic)))
            level->SetGraphic(std::move(graphic));
    TRVXMLNode rPr = child(Node, "w:rPr");
    RVReadOOXMLLevelRunProps(rPr, level, FColorSchemeMapping.get());
    // Set after the run properties, so the name found by GetRunFontsName is the one that stays.
    level->SetFontName(GetRunFontsName(child(rPr, "w:rFonts"), {}));
}

void TRVDocXReader::ReadNumbering_ReadNum(const TRVXMLNode& Node) {
    TRVRTFListOverride97* over = ListOverrideTable()->AddNew();
    over->SetNumber(RVGetOOXMLIntAttr(Node, "w:numId", 0));
    TRVXMLNode abstractId = child(Node, "w:abstractNumId");
    // The override refers to its list by index, not by id. The index can turn out negative when no
    // list has the id, so code that uses it has to check it, as ApplyNumberingLevelOverrides does.
    over->SetListIndex(ListTable()->FindList(abstractId ? RVGetOOXMLValInt(abstractId, 0) : 0));
    // A start override restarts the numbering of its level at the first paragraph of this
    // instance (as a second instance over the same abstract numbering does for a list that starts
    // again at 1); later paragraphs count on from there. The override levels are indexed by level
    // number, so the levels below an overridden one are added without a start of their own.
    // A level the instance defines anew (w:lvl inside w:lvlOverride) is kept on its override
    // level and replaces the abstract numbering's level once the lists are complete
    // (ApplyNumberingLevelOverrides).
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (!isElement(c) || qname(c) != "w:lvlOverride") continue;
        // A missing level number reads as -1 and the override is passed over, since there is no
        // level to apply it to. Valid numbers run from 0 to 8.
        const Integer level = RVGetOOXMLIntAttr(c, "w:ilvl", -1);
        if (level < 0 || level > 8) continue;
        TRVXMLNode startOverride = child(c, "w:startOverride");
        // A start override without a value counts as absent; otherwise it would restart the level
        // at the default of 1.
        const bool hasStart = startOverride && !attr(startOverride, "w:val").empty();
        TRVXMLNode lvl = child(c, "w:lvl");
        if (!hasStart && !lvl) continue;
        while (over->Count() <= level) over->AddNew();
        // An override of level 2 alone leaves three entries, 0 to 2. With a start of 5, entry 2
        // alone gets the start and the use flag, and levels 0 and 1 go on counting as their list
        // says.
        TRVRTFListOverrideLevel97* overLevel = over->Items(level);
        if (hasStart) {
            overLevel->SetStart(RVGetOOXMLValInt(startOverride, 1));
            overLevel->SetUseStart(true);
        }
        if (lvl) ReadNumbering_ReadLevelDefinition(lvl, overLevel->ListLevel(), level);
    }
}

// A numbering instance that defines levels anew numbers with a list of its own: a copy of its
// abstract numbering's levels (numbering-style links already followed) with those levels
// replaced. As LibreOffice shows such an instance, its paragraphs still count on with the other
// instances of the abstract numbering (FCountsWithList; the builder gives the markers their
// numbers where the lists change). Levels the list does not have (a single-level numbering) are
// passed over.
void TRVDocXReader::ApplyNumberingLevelOverrides() {
    // Needs the links between lists resolved first, because it copies the levels as they stand at
    // this moment. A copy made earlier would keep the levels the linked list had before it took
    // those of its style.
    TRVRTFListTable97* lists = ListTable();
    for (Integer o = 0; o < ListOverrideTable()->Count(); ++o) {
        TRVRTFListOverride97* over = ListOverrideTable()->Items(o);
        const Integer source = over->ListIndex();
        if (source < 0 || source >= lists->Count()) continue;
        bool any = false;
        // Looks for a level definition within both the override's entries and the list's levels.
        // An instance that merely overrides a start value finds none here and goes on sharing its
        // list.
        for (Integer l = 0; l < over->Count() && l < lists->Items(source)->Count(); ++l)
            any = any || over->Items(l)->FindListLevel();
        if (!any) continue;
        TRVRTFList97* src = lists->Items(source);
        // For an instance over list 0 that redefines level 1 of nine, the new list gets level 1
        // from the instance and the other eight from list 0. Other instances of list 0 are not
        // touched, as the source list's levels are not changed.
        auto* list = new TRVOOXMLList();
        lists->Add(list);
        list->SetSimple(src->Simple());
        list->AddNew(src->Count());
        for (Integer l = 0; l < src->Count(); ++l) {
            // FindListLevel gives null for an entry without its own definition, such as one added
            // just to fill the indexes below an overridden level, and the source's level is copied
            // then.
            const TRVRTFListLevel97* own = l < over->Count() ? over->Items(l)->FindListLevel() : nullptr;
            list->Items(l)->Assign(own ? own : src->Items(l));
        }
        // If the source itself counts with another list, that list is taken as the head. The links
        // thus stay one step long and lists that count together name the same head.
        const Integer head = src->FCountsWithList >= 0 ? src->FCountsWithList : source;
        list->FCountsWithList = head;
        lists->Items(head)->FCountedWith = true;
        // The copy was appended, so it has the last index. Lists are added at the end and none is
        // moved, which keeps the indexes held by the other instances valid.
        over->SetListIndex(lists->Count() - 1);
    }
}

void TRVDocXReader::ResolveListStyleLinks() {
    // One mark for each list, set while that list is being resolved. The marks are indexed by list
    // number, so no list may be added to the table during resolution.
    std::vector<char> onPath(size_t(ListTable()->Count()), 0);
    for (Integer i = 0; i < ListTable()->Count(); ++i) ResolveListStyleLinks_ResolveList(i, onPath);
}

// A list linked to a numbering style takes the levels of the list that style numbers with. A
// link that leads back to a list whose resolution is under way is cut there: that list keeps its
// own levels.
void TRVDocXReader::ResolveListStyleLinks_ResolveList(Integer Index, std::vector<char>& OnPath) {
    auto* list = dynamic_cast<TRVOOXMLList*>(ListTable()->Items(Index));
    // Ends the recursion for lists without a link, lists already done and lists whose resolution
    // is still under way further up the call chain.
    if (!list || list->FStyleId.empty() || list->FProcessed || OnPath[size_t(Index)]) return;
    // The path runs from the style name to the style's entry, from there to a numbering instance,
    // and from the instance to its list. If a step leads nowhere, or back to this same list, the
    // list keeps the levels it was read with.
    const Integer styleIndex = FListStyleSheet->GetEntry(list->FStyleId);
    if (styleIndex < 0) return;
    const Integer overrideIndex = FListStyleSheet->Items(styleIndex)->FListOverrideIndex;
    if (overrideIndex < 0 || overrideIndex >= ListOverrideTable()->Count()) return;
    const Integer other = ListOverrideTable()->Items(overrideIndex)->ListIndex();
    if (other < 0 || other >= ListTable()->Count() || other == Index) return;
    OnPath[size_t(Index)] = 1;
    // The other list is resolved first, so a chain is copied from its far end: if A links to B and
    // B to C, B takes the levels of C before A copies B.
    ResolveListStyleLinks_ResolveList(other, OnPath);
    OnPath[size_t(Index)] = 0;
    // True when the link closes a loop. With A and B linked to each other, starting at A, the call
    // for B stops here and B keeps its own levels, which A then copies.
    if (OnPath[size_t(other)]) return;
    TRVRTFList97* source = ListTable()->Items(other);
    // The levels are rebuilt and not just overwritten, because the counts can differ: a nine-level
    // list linked to a single-level one ends with one level.
    list->Clear();
    list->AddNew(source->Count());
    for (Integer k = 0; k < source->Count(); ++k) list->Items(k)->Assign(source->Items(k));
    list->FProcessed = true;
}

// ---------------------------------------------------------------- table styles

void TRVDocXReader::ReadStyles_ProcessTableStyle(Integer Index, const std::vector<TRVXMLNode>& Nodes, Integer Depth) {
    TRVOOXMLTableStyle* style = FTableStyleSheet->Items(Index);
    if (style->FProcessed) return;
    // Marked first, so a based-on loop ends at the style that closes it.
    style->FProcessed = true;
    // The base must be complete before it is copied, and the copy must precede the reading of this
    // style's own node, or it would overwrite what the style sets itself. At the depth limit a
    // style is read without its base, which bounds the recursion.
    const Integer base = style->BasedOnIndex();
    if (base >= 0 && base < FTableStyleSheet->Count() && base != Index && Depth < RVOOXMLMaxStyleChain) {
        ReadStyles_ProcessTableStyle(base, Nodes, Depth + 1);
        style->Assign(FTableStyleSheet->Items(base));
    }
    // Nodes runs parallel to the style sheet: the entry at Index is the XML node of the style at
    // Index.
    if (size_t(Index) < Nodes.size()) ReadStyles_ReadTableStyle(style, Nodes[size_t(Index)]);
}

void TRVDocXReader::ReadStyles_ReadTableStyle(TRVOOXMLTableStyle* Style, const TRVXMLNode& Node) {
    // Finds a part or makes it. A part already there, such as one taken from the base style, keeps
    // its settings and has the new ones laid over it; a new part starts from the document
    // defaults, which therefore have to be read before table styles.
    auto item = [&](TRVRTFTableStyleOverrideType Type) {
        TRVRTFTableStyleItemsCollection* items = Style->Items();
        if (TRVRTFTableStyleItem* found = items->FindItemObj(Type, false))
            return static_cast<TRVOOXMLTableStyleItem*>(found);
        auto* created = static_cast<TRVOOXMLTableStyleItem*>(items->AddNew(Type));
        created->CharProperties()->Assign(FDefCharProperties.get());
        created->ParaProperties()->Assign(FDefParaProperties.get());
        return created;
    };
    // Properties written directly under the style belong to the whole table, so that part is made
    // even if the style contains nothing.
    ReadStyles_ReadTableStyleItem(item(rtf_tsot_WholeTable), Node);
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (!isElement(c) || qname(c) != "w:tblStylePr") continue;
        TRVRTFTableStyleOverrideType type;
        if (RVParseOOXMLTableStyleOverride(c, type)) ReadStyles_ReadTableStyleItem(item(type), c);
    }
}

void TRVDocXReader::ReadStyles_ReadTableStyleItem(TRVOOXMLTableStyleItem* Item, const TRVXMLNode& Node) {
    // Each kind of property is read together with a set that records which ones were written.
    // Applying the part later passes that set along, so that the defaults a part was filled with
    // are not mistaken for settings of the style.
    if (TRVXMLNode rPr = child(Node, "w:rPr")) ReadRunProperties(Item->CharProperties(), rPr, Item->FValidCharProperties);
    if (TRVXMLNode pPr = child(Node, "w:pPr"))
        ReadParaProperties(Item->ParaProperties(), pPr, Item->FValidParaProperties, Item->FValidParaBorderProperties);
    if (TRVXMLNode tblPr = child(Node, "w:tblPr"))
        ReadTableProperties(Item->DefRowProperties(), tblPr, Item->FValidTableProperties,
                            Item->FValidTableBorderProperties);
    if (TRVXMLNode trPr = child(Node, "w:trPr")) ReadRowProperties(Item->RowProperties(), trPr, Item->FValidRowProperties);
    // A style part has no real cells, so its cell settings are kept in the first cell entry of its
    // row properties. ReadTableCell_ApplyStylePart fetches them from the same place.
    if (TRVXMLNode tcPr = child(Node, "w:tcPr")) {
        TRVRTFCellPropsList* cells = Item->RowProperties()->CellProps();
        if (cells->Count() == 0) cells->AddNew();
        ReadCellProperties(cells->Items(0), tcPr, Item->FValidCellProperties, Item->FValidCellBorderProperties);
    }
}

void TRVDocXReader::ReadParagraph_ApplyTableStyle(TRVOOXMLTableStyle* Style, TRVOOXMLCnfStyle Flags,
                                                  const TRVOOXMLStyleSheetEntry* ParaStyle) {
    // Lays one part on the current paragraph and its characters, and notes in FCurParaCharPropSet
    // which character properties the table style supplied.
    auto apply = [&](const TRVOOXMLTableStyleItem* Item) {
        if (!Item) return;
        RVApplyOOXMLParaProps(Item->ParaProperties(), FCurParaProperties.get(), Item->FValidParaProperties,
                              Item->FValidParaBorderProperties);
        RVApplyOOXMLCharProps(Item->CharProperties(), FParaCharProperties.get(), Item->FValidCharProperties);
        FCurParaCharPropSet += Item->FValidCharProperties;
    };
    // The general settings go first and the conditional parts follow in their fixed order, so a
    // corner cell's setting beats that of the heading row, which in turn beats a band's.
    apply(findPart(Style, rtf_tsot_WholeTable));
    for (TRVRTFTableStyleOverrideType type : CellPartOrder)
        if (Flags.Contains(type)) apply(findPart(Style, type));
    // The paragraph style comes last and so wins over the table style for the properties it sets
    // itself. Its own character properties are not added to FCurParaCharPropSet.
    if (ParaStyle) {
        RVApplyOOXMLParaProps(ParaStyle->ParaProps(), FCurParaProperties.get(), ParaStyle->FValidParaProperties,
                              ParaStyle->FValidParaBorderProperties);
        RVApplyOOXMLCharProps(ParaStyle->CharProps(), FParaCharProperties.get(), ParaStyle->FValidCharProperties);
    }
}

// ---------------------------------------------------------------- property readers

namespace {
// One spacing value serves all four sides. The use flags matter beyond the distance itself:
// ReadTableCell treats cells as inner cells on the sides where they are set.
void readSpacing(const TRVXMLNode& Node, TRVRTFRowProperties* Row) {
    Integer value = 0;
    const bool use = RVReadOOXMLWidthValue(Node, value);
    for (Integer side = 0; side < 4; ++side) {
        Row->SetSpacingTw(static_cast<TRVRTFSide>(side), value);
        Row->FUseSpacing[size_t(side)] = use;
    }
}
}  // namespace

void TRVDocXReader::ReadTableProperties(TRVOOXMLDefRowProperties* Row, const TRVXMLNode& TblPr,
                                        TOOXMLTableProps& Props, TOOXMLBorderProps& BorderProps) {
    // A missing node or target leaves everything as it was. Props is added to and not emptied, so
    // flags the caller already holds remain.
    if (!TblPr || !Row) return;
    const TRVStringList* colors = FColorSchemeMapping.get();
    for (TRVXMLNode c = RVGetXMLFirstChild(TblPr); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        TOOXMLTableProp prop;
        if (!RVGetOOXMLTableProp(qname(c), prop)) continue;
        switch (prop) {
            case rtbpJc:
                Row->SetAlignment(RVParseOOXMLAlignment(RVGetOOXMLVal(c)));
                Row->SetAlignmentDefined(true);
                break;
            case rtbpShd: Row->SetColor(RVReadOOXMLShading(c, colors)); break;
            // The inner horizontal and vertical borders are passed as well, since a table, unlike
            // a cell, has lines between its cells. BorderProps records which borders were given.
            case rtbpTblBorders:
                RVReadOOXMLBorders(c, Row->Border(), BorderProps, colors, Row->FInternalHBorder.get(),
                                   Row->FInternalVBorder.get());
                break;
            // The margins are handed Props themselves, so this case skips the shared Include at
            // the end of the loop.
            case rtbpTblCellMar: RVReadOOXMLCellMargins(c, Row, Props); continue;
            case rtbpTblCellSpacing: readSpacing(c, Row); break;
            case rtbpTblInd: {
                // Starts at 0, so there is a defined indent to set whatever the width reader makes
                // of the element.
                Integer value = 0;
                RVReadOOXMLWidthValue(c, value);
                Row->SetLeftTw(value);
                break;
            }
            case rtbptblLayout: Row->SetAutoFit(RVIsOOXMLAutofitLayout(c)); break;
            case rtbptblLook: Row->FLook = RVReadOOXMLTableLook(c); break;
            // A missing or unusable band size becomes 0 here; the code that works out the bands
            // counts 0 as 1.
            case rtbpTblStyleColBandSize: Row->FColBandSize = RVGetOOXMLValInt(c, 0); break;
            case rtbpTblStyleRowBandSize: Row->FRowBandSize = RVGetOOXMLValInt(c, 0); break;
            case rtbpTblW: Row->SetBestWidth(RVReadOOXMLTableWidth(c, true)); break;
            case rtbpBidiVisual: Row->SetRightToLeft(isOn(c)); break;
            // A property that is recognised but not handled here leaves the loop step early and is
            // not recorded as set.
            default: continue;
        }
        Props.Include(prop);
    }
}

void TRVDocXReader::ReadRowProperties(TRVRTFRowProperties* Row, const TRVXMLNode& TrPr, TOOXMLRowProps& Props) {
    Props = {};
    if (!TrPr || !Row) return;
    // The grid columns skipped before and after a row exist in the OOXML row class alone. For any
    // other row object the cast gives null and those two values are passed over.
    auto* ooxmlRow = dynamic_cast<TRVOOXMLRowProperties*>(Row);
    for (TRVXMLNode c = RVGetXMLFirstChild(TrPr); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        TOOXMLRowProp prop;
        if (!RVGetOOXMLRowProp(qname(c), prop)) continue;
        switch (prop) {
            case rrcpCantSplit: Row->SetKeepTogether(isOn(c)); break;
            case rrcpGridAfter:
                if (ooxmlRow) ooxmlRow->FGridAfter = RVGetOOXMLValInt(c, 0);
                break;
            case rrcpGridBefore:
                if (ooxmlRow) ooxmlRow->FGridBefore = RVGetOOXMLValInt(c, 0);
                break;
            case rrcpJc:
                Row->SetAlignment(RVParseOOXMLAlignment(RVGetOOXMLVal(c)));
                Row->SetAlignmentDefined(true);
                break;
            case rrcpTblCellSpacing: readSpacing(c, Row); break;
            case rrcpTblHeader: Row->SetHeading(isOn(c)); break;
            case rrcpTRHeight:
                Row->SetHeightTw(RVGetOOXMLIntAttr(c, "w:val", 0));
                // The height rule has a flag of its own, because a height can be written without
                // one. In that case the exactness the row already has is left alone.
                if (RVHasXMLAttr(c, "w:hRule")) {
                    Row->SetExactHeight(RVIsOOXMLExact(attr(c, "w:hRule")));
                    Props.Include(rrcpHRule);
                }
                break;
            default: break;
        }
        Props.Include(prop);
    }
}

void TRVDocXReader::ReadCellProperties(TRVRTFCellProperties* Cell, const TRVXMLNode& TcPr, TOOXMLCellProps& Props,
                                       TOOXMLBorderProps& BorderProps) {
    Props = {};
    if (!TcPr || !Cell) return;
    const TRVStringList* colors = FColorSchemeMapping.get();
    for (TRVXMLNode c = RVGetXMLFirstChild(TcPr); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        TOOXMLCellProp prop;
        if (!RVGetOOXMLCellProp(qname(c), prop)) continue;
        switch (prop) {
            case rcpGridSpan: Cell->SetColSpan(RVGetOOXMLValInt(c, 0)); break;
            // Any value other than "restart", and also an element without a value, means that the
            // cell continues the merge begun before it. The vertical merge below follows the same
            // rule.
            case rcpHMerge: Cell->SetHMerge(RVGetOOXMLVal(c) == u"restart" ? rtf_cm_First : rtf_cm_Merged); break;
            case rcpShd: Cell->SetColor(RVReadOOXMLShading(c, colors)); break;
            case rcpTCBorders: RVReadOOXMLBorders(c, Cell->Border(), BorderProps, colors); break;
            case rcpTCW: Cell->SetBestWidth(RVReadOOXMLTableWidth(c, true)); break;
            case rcpTextDirection: {
                const S v = RVGetOOXMLVal(c);
                // The two rotated directions are recognised by name and any other value gives
                // normal horizontal text.
                Cell->SetTextFlow(v == u"tbRl" ? rtf_ctf_TopDown : v == u"btLr" ? rtf_ctf_BottomUp : rtf_ctf_Normal);
                break;
            }
            case rcpVAlign: Cell->SetVAlign(RVReadOOXMLCellVAlign(c)); break;
            case rcpVMerge: Cell->SetVMerge(RVGetOOXMLVal(c) == u"restart" ? rtf_cm_First : rtf_cm_Merged); break;
        }
        Props.Include(prop);
    }
}

// ---------------------------------------------------------------- tables

TRVOOXMLDefRowProperties* TRVDocXReader::CurTableProps() const {
    // The list works as a stack with one entry for each table being read, and the last entry is
    // the innermost table. Outside a table there is none and the result is null. The row
    // properties below are stacked in step with it.
    if (FTablePropertiesList->Count() == 0) return nullptr;
    return static_cast<TRVOOXMLDefRowProperties*>(FTablePropertiesList->Get(FTablePropertiesList->Count() - 1));
}

TRVOOXMLRowProperties* TRVDocXReader::CurOOXMLRowProps() const {
    if (FCurRowPropertiesList->Count() == 0) return nullptr;
    return static_cast<TRVOOXMLRowProperties*>(FCurRowPropertiesList->Get(FCurRowPropertiesList->Count() - 1));
}

// A table is reported as its start, then for each row the end of each cell and the end of the row,
// and last the table's end. A cell's content is read before its end is reported. Without a handler
// the result is false.
bool TRVDocXReader::DoTable(TRVRTFTableEventKind Kind) {
    bool processed = false;
    if (OnTable) OnTable(this, Kind, false, processed);
    return processed;
}

// Turns column widths into running right edges: widths of 1000, 2000 and 1500 become 1000, 3000
// and 4500. A column without a width repeats the edge before it. The edges do not include the
// table's indent, which is added when a cell's boundary is set.
void TRVDocXReader::ReadTableGrid(const TRVXMLNode& TblGrid, std::vector<Integer>& Grid) {
    Grid.clear();
    Integer edge = 0;
    for (TRVXMLNode c = RVGetXMLFirstChild(TblGrid); c; c = c.NextSibling()) {
        if (!isElement(c) || qname(c) != "w:gridCol") continue;
        if (Integer(Grid.size()) >= MaxTableColumns) break;
        edge = clampAdd(edge, RVGetOOXMLIntAttr(c, "w:w", 0));
        Grid.push_back(edge);
    }
}

namespace {
// A grid for a table written without one: as many columns as its widest row, each as wide as
// the cell that fills it alone says (a cell spanning several columns shares its width), the
// others equal parts of what the table's width leaves (without a width, of AvailableTw: the
// cell the table is in, else 6.25 inches).
void gridFromCells(const std::vector<TRVXMLNode>& Rows, const TRVOOXMLDefRowProperties* Table, Integer MaxColumns,
                   Integer AvailableTw, std::vector<Integer>& Grid) {
    std::vector<Integer> widths;
    for (const TRVXMLNode& tr : Rows) {
        std::vector<TRVXMLNode> cells;
        collectChildren(tr, "w:tc", cells);
        std::vector<Integer> row;
        TRVXMLNode trPr = child(tr, "w:trPr");
        // Columns skipped before the first cell still take up places in the row, with width 0 for
        // unknown, so the cells after them line up with the right columns.
        const Integer before = std::clamp<Integer>(trPr ? RVGetOOXMLValInt(child(trPr, "w:gridBefore"), 0) : 0, 0,
                                                   MaxColumns);
        row.assign(size_t(before), 0);
        for (const TRVXMLNode& tc : cells) {
            TRVXMLNode tcPr = child(tc, "w:tcPr");
            const Integer span = std::clamp<Integer>(RVGetOOXMLValInt(child(tcPr, "w:gridSpan"), 1), 1, MaxColumns);
            TRVXMLNode tcW = child(tcPr, "w:tcW");
            // A percentage is not a length in twips, so such a cell counts as having no known
            // width.
            const Integer w = tcW && attr(tcW, "w:type") != u"pct" ? RVReadOOXMLTableWidth(tcW, false) : 0;
            // A cell 3000 wide over three columns gives each of them 1000. The row stops growing
            // at the column limit.
            for (Integer k = 0; k < span && Integer(row.size()) < MaxColumns; ++k) row.push_back(w > 0 ? w / span : 0);
        }
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        // The first row that knows a column's width decides it; later rows fill in just the
        // columns still unknown.
        for (size_t k = 0; k < row.size(); ++k)
            if (widths[k] == 0) widths[k] = row[k];
    }
    Integer given = 0, missing = 0;
    for (Integer w : widths) {
        if (w > 0) given = clampAdd(given, w);
        else ++missing;
    }
    Integer total = Table->BestWidth() > 0 ? Table->BestWidth() : AvailableTw > 0 ? AvailableTw : 9000;
    // With a total of 9000, one known column of 3000 and two unknown ones, each unknown column
    // gets 3000. The lower limit of 720, half an inch, applies even when the known columns already
    // use up the total, so the table can become wider than asked.
    const Integer rest = missing > 0 ? std::max<Integer>((total - given) / missing, 720) : 0;
    Grid.clear();
    Integer edge = 0;
    for (Integer w : widths) {
        edge = clampAdd(edge, w > 0 ? w : rest);
        Grid.push_back(edge);
    }
}
}  // namespace

void TRVDocXReader::ReadTable(const TRVXMLNode& Tbl) {
    std::vector<Integer> grid;
    TRVXMLNode tblGrid = child(Tbl, "w:tblGrid");
    ReadTableGrid(tblGrid, grid);
    // Each table pushes its own table and row properties, so a table nested in a cell does not
    // disturb those of the tables around it. The entries stay until pop removes them.
    auto* table = new TRVOOXMLDefRowProperties();
    FTablePropertiesList->Add(table);
    FCurRowPropertiesList->Add(new TRVOOXMLRowProperties());
    bool started = false;
    ++FTableNesting;
    // Undoes the three steps above. It is called on the normal path and on the error path, since
    // the stacks and the nesting level must match again before the outer table goes on.
    auto pop = [this] {
        --FTableNesting;
        FCurRowPropertiesList->Delete(FCurRowPropertiesList->Count() - 1);
        FTablePropertiesList->Delete(FTablePropertiesList->Count() - 1);
    };
    try {
        TRVOOXMLTableStyle* style = nullptr;
        if (TRVXMLNode tblPr = child(Tbl, "w:tblPr")) {
            style = FTableStyleSheet->GetEntryObj(RVGetOOXMLChildVal(tblPr, "w:tblStyle"));
            if (TRVOOXMLTableStyleItem* whole = findPart(style, rtf_tsot_WholeTable)) {
                table->Assign(whole->RowProperties(), true);
                table->FValidBorderProperties = whole->FValidTableBorderProperties;
            }
            TOOXMLTableProps discarded;
            // Read over what the table already holds, so direct settings win. Which borders were
            // given is gathered in FValidBorderProperties, because the cells need it later; the
            // set of other properties is not needed.
            ReadTableProperties(table, tblPr, discarded, table->FValidBorderProperties);
        }
        std::vector<TRVXMLNode> rows;
        collectChildren(Tbl, "w:tr", rows);
        // Must follow the reading of the table's properties, as it uses the table's width.
        // FCellWidthTw still describes the cell around this table at this point.
        if (grid.empty()) gridFromCells(rows, table, MaxTableColumns, FCellWidthTw, grid);
        // Set before the event, so an exception from the start handler on also leads to a table
        // end, while a failure before it reports no table at all.
        started = true;
        DoTable(rvf_tbl_TableStart);
        const Integer count = Integer(rows.size());
        for (Integer i = 0; i < count; ++i) ReadTableRow(rows[size_t(i)], style, i, count, grid);
    } catch (...) {
        if (started) DoTable(rvf_tbl_TableEnd);
        pop();
        throw;
    }
    DoTable(rvf_tbl_TableEnd);
    pop();
}

void TRVDocXReader::ReadTableRow(const TRVXMLNode& Tr, TRVOOXMLTableStyle* Style, Integer RowIndex, Integer RowCount,
                                 std::vector<Integer>& Grid) {
    TRVOOXMLRowProperties* row = CurOOXMLRowProps();
    TRVOOXMLDefRowProperties* table = CurTableProps();
    // One row object serves all rows of the table, so the previous row's cells and settings must
    // be cleared before the table's own settings are copied in as the starting point.
    row->Reset();
    row->Assign(table, false);
    TRVOOXMLCnfStyle flags;
    // Tells the cells whether the row's flags came from the file or from its position, which
    // decides how their corner flags are worked out.
    bool written = false;
    TRVXMLNode trPr = child(Tr, "w:trPr");
    if (Style) {
        // Flags as written; a row without them takes those its place gives under the table look.
        if (TRVXMLNode cnf = child(trPr, "w:cnfStyle")) {
            flags = RVReadOOXMLCnfStyle(cnf);
            written = true;
        } else {
            flags = rowFlagsByPlace(table, RowIndex, RowCount);
        }
        // The row's conditional parts are laid over the table's settings, and the row's own
        // properties follow further down, so what is written on the row itself has the last word.
        for (TRVRTFTableStyleOverrideType type : RowPartOrder) {
            if (!flags.Contains(type)) continue;
            if (TRVOOXMLTableStyleItem* item = findPart(Style, type)) {
                RVApplyOOXMLTableProps(item->DefRowProperties(), row, item->FValidTableProperties,
                                       item->FValidTableBorderProperties);
                RVApplyOOXMLRowProps(item->RowProperties(), row, item->FValidRowProperties);
            }
        }
    }
    if (trPr) {
        TOOXMLRowProps discarded;
        ReadRowProperties(row, trPr, discarded);
    }
    const Integer tableLeft = table->LeftTw();
    Integer gridCol = std::clamp<Integer>(row->FGridBefore, 0, MaxTableColumns - 1);
    // The left edge of a column is the right edge of the one before it. With two columns skipped
    // and grid edges of 1000 and 2500, the row begins 2500 to the right of the table's left side.
    if (gridCol > 0) row->SetLeftTw(clampAdd(tableLeft, gridEdge(Grid, gridCol - 1, MaxTableColumns)));
    std::vector<TRVXMLNode> cells;
    collectChildren(Tr, "w:tc", cells);
    const Integer count = Integer(cells.size());
    for (Integer i = 0; i < count; ++i)
        ReadTableCell(cells[size_t(i)], gridCol, Style, flags, written, i, count, RowIndex, RowCount, Grid);
    // Tables nested in the cells have pushed and popped their own entries meanwhile, so the top of
    // the stack is this row again.
    row = CurOOXMLRowProps();
    row->Finalize();
    DoTable(rvf_tbl_RowEnd);
}

void TRVDocXReader::ReadTableCell_ApplyStylePart(TRVOOXMLTableStyleItem* Item, TRVRTFCellProperties* Cell,
                                                 bool FirstCell, bool LastCell, bool FirstRow, bool LastRow) {
    if (!Item) return;
    // The part's table borders go on before its cell settings, so a border the part gives for
    // cells replaces the one for the table. Mind the argument order: the borders function takes
    // last before first, while this method's own parameters are first before last.
    RVApplyOOXMLTableBordersToCell(Item->DefRowProperties(), Cell, Item->FValidTableBorderProperties, LastRow, FirstRow,
                                   LastCell, FirstCell);
    TRVRTFCellPropsList* cells = Item->RowProperties()->CellProps();
    if (cells->Count() > 0)
        RVApplyOOXMLCellProps(cells->Items(0), Cell, Item->FValidCellProperties, Item->FValidCellBorderProperties);
}

void TRVDocXReader::ReadTableCell(const TRVXMLNode& Tc, Integer& GridCol, TRVOOXMLTableStyle* Style,
                                  TRVOOXMLCnfStyle RowFlags, bool RowFlagsWritten, Integer CellIndex,
                                  Integer CellCount, Integer RowIndex, Integer RowCount, std::vector<Integer>& Grid) {
    TRVOOXMLRowProperties* row = CurOOXMLRowProps();
    bool firstCell = CellIndex == 0, lastCell = CellIndex == CellCount - 1;
    bool firstRow = RowIndex == 0, lastRow = RowIndex == RowCount - 1;
    // With cell spacing every cell is an inner cell for the table's borders.
    if (row->GetUseSpacing(rtf_side_Left)) firstCell = false;
    if (row->GetUseSpacing(rtf_side_Right)) lastCell = false;
    if (row->GetUseSpacing(rtf_side_Top)) firstRow = false;
    if (row->GetUseSpacing(rtf_side_Bottom)) lastRow = false;
    TRVRTFCellProperties* cell = row->GetLastCellProps();
    // A cell fills the entry that was appended after the cell before it; a row that has no entry
    // yet gets its first one here.
    if (!cell) cell = row->CellProps()->AddNew();
    TRVXMLNode tcPr = child(Tc, "w:tcPr");
    TRVOOXMLCnfStyle flags = RowFlags;
    if (Style) {
        if (TRVXMLNode cnf = child(tcPr, "w:cnfStyle")) {
            // Written cell flags are added to the row's and do not replace them, so a cell marked
            // just as first column still takes the heading part of its row.
            flags += RVReadOOXMLCnfStyle(cnf);
        } else {
            // Without written flags the cell's column decides under the table look (and, with
            // the row's flags, the corner cells).
            TRVOOXMLCnfStyle placed = rowFlagsByPlace(CurTableProps(), RowIndex, RowCount);
            if (RowFlagsWritten) placed = RowFlags;
            flags += columnFlagsByPlace(CurTableProps(), placed, CellIndex, CellCount);
        }
        ReadTableCell_ApplyStylePart(findPart(Style, rtf_tsot_WholeTable), cell, firstCell, lastCell, firstRow, lastRow);
    }
    // The table's direct borders lie above the whole-table part but below the conditional parts,
    // and the cell's own properties come last. Moving this call changes which border wins. It runs
    // without a style too, as a table can have borders of its own.
    RVApplyOOXMLTableBordersToCell(row, cell, row->FValidBorderProperties, lastRow, firstRow, lastCell, firstCell);
    if (Style)
        for (TRVRTFTableStyleOverrideType type : CellPartOrder)
            if (flags.Contains(type))
                ReadTableCell_ApplyStylePart(findPart(Style, type), cell, firstCell, lastCell, firstRow, lastRow);
    if (tcPr) {
        TOOXMLCellProps discarded;
        TOOXMLBorderProps discardedBorders;
        ReadCellProperties(cell, tcPr, discarded, discardedBorders);
    }
    // A span of 0 (or less) counts as one column.
    if (cell->ColSpan() < 1) cell->SetColSpan(1);
    const Integer span = std::min<Integer>(cell->ColSpan(), MaxTableColumns);
    cell->SetColSpan(span);
    // The last grid column the cell covers. With edges 1000, 3000 and 4500, a cell at column 1
    // spanning 2 ends at column 2: its right boundary is the table's left plus 4500 and its width
    // is 4500 - 1000 = 3500.
    const Integer last = std::min<Integer>(GridCol + span - 1, MaxTableColumns - 1);
    cell->SetRightBoundaryTw(clampAdd(CurTableProps()->LeftTw(), gridEdge(Grid, last, MaxTableColumns)));

    // A table nested in this cell sets the same three fields for its own cells, so they are saved
    // here and put back on both ways out. Otherwise the rest of the outer cell or table would be
    // read with the inner table's style and width.
    TRVOOXMLTableStyle* savedStyle = FCurTableStyle;
    const TRVOOXMLCnfStyle savedFlags = FCurCnfStyle;
    const Integer savedWidth = FCellWidthTw;
    FCurTableStyle = Style;
    FCurCnfStyle = flags;
    // Gives a nested table without a grid the width it has to share out. Edges can step back when
    // a grid column has a negative width, so the result is held at 0 or more; 0 makes
    // gridFromCells use its default.
    FCellWidthTw = std::max<Integer>(
        0, gridEdge(Grid, last, MaxTableColumns) - (GridCol > 0 ? gridEdge(Grid, GridCol - 1, MaxTableColumns) : 0));
    try {
        ReadBlockContent(Tc, false);
    } catch (...) {
        FCurTableStyle = savedStyle;
        FCurCnfStyle = savedFlags;
        FCellWidthTw = savedWidth;
        throw;
    }
    FCurTableStyle = savedStyle;
    FCurCnfStyle = savedFlags;
    FCellWidthTw = savedWidth;
    DoTable(rvf_tbl_CellEnd);
    // Moves on by the whole span for the next cell. At the column limit it stays on the last
    // column, so further cells share that column's edge.
    GridCol = std::min<Integer>(GridCol + span, MaxTableColumns - 1);
    row = CurOOXMLRowProps();
    // Prepares the entry for the next cell. After the row's last cell it is left unfilled, and the
    // row still contains it when ReadTableRow calls Finalize.
    row->CellProps()->AddNew();
    row->SetAssumedLastCell(true);
}
