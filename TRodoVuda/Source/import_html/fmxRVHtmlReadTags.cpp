/*
 * Teaches the HTML reader what its tags mean: for each registered tag name, one shared stateless
 * parser decides which open elements the new tag closes, turns its attributes into CSS properties,
 * reacts to opening and closing, and chooses how the inner text is read. RVRegisterHTMLTagParsers
 * connects names to parsers. State that must outlive a call sits in the reader or in the data
 * attached to an open element: lists keep their nesting level there, tables their columns. Column
 * styles reach the cells by a pair of steps, Inject when a cell opens and Restore when it closes,
 * which have to stay balanced.
 */
#include "import_html/fmxRVHtmlReadTags.h"

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

using TP = TRVTagParser;

// A whole number (an optional sign and digits, blanks around ignored); Default otherwise.
Integer ToInt(const String& S, Integer Default) {
    // At most nine characters are accepted, the sign included, so the largest result is 999999999
    // and v cannot overflow an Integer. " +12 " gives 12, while "-", "10px" and "50%" give
    // Default.
    const String t = rtl::Trim(S);
    if (t.empty() || t.size() > 9) return Default;
    size_t i = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
    if (i == t.size()) return Default;
    Integer v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return Default;
        v = v * 10 + (t[i] - u'0');
    }
    return t[0] == u'-' ? -v : v;
}

// value + "px" unless it ends with "%".
String Px(const String& V) { return V.empty() || V.back() == u'%' ? V : V + u"px"; }

// An empty value stays empty, so a missing attribute does not turn into a reference to an empty
// address.
String UrlValue(const String& V) { return V.empty() ? V : u"url(\"" + V + u"\")"; }

// The "width" and "height" attributes as the properties (pixels unless a percentage).
void AddSizeAttributes(const TRVTagInfo* T, TRVStringList& L) {
    // A width of "120" becomes "120px" and "50%" stays as it is; an empty attribute is passed on
    // empty, without a unit.
    TRVTagParser::AddProperty(L, u"width", Px(RVTagAttribute(T, u"width")));
    TRVTagParser::AddProperty(L, u"height", Px(RVTagAttribute(T, u"height")));
}

// The comparison is case-sensitive and the lists in this file are in lower case, so a name in
// another case has to be lowered by the caller first.
bool In(const String& Name, std::initializer_list<const char16_t*> Names) {
    for (const char16_t* n : Names)
        if (Name == n) return true;
    return false;
}

// ---------------------------------------------------------------- block parsers

class TRVBlockTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVBlockTagParser"; }
    // Tells which open elements the new tag ends implicitly. Derived parsers replace the list, and
    // CloseWalk applies it to every element it passes.
    virtual bool CanClose(const String& Name) const { return Name == u"p" || Name == u"head"; }
    // Tells which open elements shield those outside them from being closed. A "p" is excepted, so
    // that an open paragraph does not end the search.
    virtual bool BreakCanClose(const TRVTagInfo* T) const { return T->TagName() != u"p" && TRVHTMLReader::IsBlockTag(T); }
    // The walk of implicit closing down to (not below) Bottom; UseBreak: the BreakCanClose stop.
    bool CloseWalk(TRVHTMLReader* Reader, Integer Bottom, bool UseBreak, String& Closed) const {
        TRVTagInfoStack& c = Reader->Context();
        // The search runs from the innermost element outwards and does not end at the first match:
        // each further match replaces candidate, so the outermost one before the stop is closed.
        // With body, div, p, span open, a new "p" passes over the span, notes the p and stops at
        // the div, which counts as a block; closing down to the p takes the span with it.
        Integer candidate = -1;
        for (Integer i = c.Count() - 1; i >= Bottom; --i) {
            const TRVTagInfo* t = c.GetItem(i);
            // Closable elements are tested before the stop, so a block that is on the CanClose
            // list is noted as a candidate and does not end the walk.
            if (CanClose(t->TagName()) || TRVHTMLReader::IsEmptyTag2(t))
                candidate = i;
            else if (UseBreak && BreakCanClose(t))
                break;
        }
        if (candidate < 0) return false;
        // The name is taken before the closing, because the element at candidate is about to leave
        // the context.
        Closed = c.GetItem(candidate)->TagName();
        Reader->TagAutoCloseToIndex(candidate);
        return true;
    }
    bool ClosePreviousTag(TRVTagInfo*, TRVHTMLReader* Reader, String& Closed) const override {
        return CloseWalk(Reader, 0, true, Closed);
    }
};

// A heading ends an open paragraph and an open heading of any level, so an "h1" without an end tag
// does not swallow the "h2" after it.
class TRVHTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVHTagParser"; }
    bool CanClose(const String& N) const override {
        return In(N, {u"p", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"});
    }
};

// Terms and descriptions of a definition list end each other, as their end tags may be left out in
// HTML.
class TRVDDDTTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVDDDTTagParser"; }
    bool CanClose(const String& N) const override { return In(N, {u"dd", u"dt", u"p"}); }
};

class TRVPDivTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVPDivTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        const String a = RVTagAttribute(T, u"align");
        // align="center" becomes "-webkit-center". In WebKit the prefixed values also align the
        // block children, as the old attribute did, whereas plain "center" affects only the inline
        // content.
        if (!a.empty()) AddProperty(L, u"text-align", u"-webkit-" + a);
    }
};

class TRVBodyTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVBodyTagParser"; }
    bool CanClose(const String& N) const override { return N == u"head" || N == u"p"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        // These attributes hold bare numbers, so a leftmargin of "10" becomes a margin-left of
        // 10px. An absent one adds nothing and leaves the margin to the other styles.
        const std::pair<const char16_t*, const char16_t*> margins[] = {{u"leftmargin", u"margin-left"},
                                                                       {u"topmargin", u"margin-top"},
                                                                       {u"rightmargin", u"margin-right"},
                                                                       {u"bottommargin", u"margin-bottom"}};
        for (const auto& [attr, prop] : margins) {
            const String v = RVTagAttribute(T, attr);
            if (!v.empty()) AddProperty(L, prop, v + u"px");
        }
        AddProperty(L, u"color", RVTagAttribute(T, u"text"));
        AddProperty(L, u"background-image", UrlValue(RVTagAttribute(T, u"background")));
        // The page colour as the simplified HTML writer and other word processors write it.
        AddProperty(L, u"background-color", RVTagAttribute(T, u"bgcolor"));
    }
    bool HandleTagOpen(TRVTagInfo*, TRVHTMLReader* R) const override {
        // A body without an open html element gets one first, so that the elements after it have
        // the usual root. The counter tested here is kept by the html parser below.
        if (R->HtmlTagOpenCounter == 0) R->TagOpenWithoutText(u"html");
        ++R->BodyTagOpenCounter;
        // Unlike the counter, this flag is not taken back in HandleTagClose, so the reader can
        // still tell after the end tag that there was a body.
        R->SetWasBodyOpen(true);
        return true;
    }
    void HandleTagClose(TRVTagInfo*, TRVHTMLReader* R) const override { --R->BodyTagOpenCounter; }
};

// An element that the reader counts while it is open.
template <Integer TRVHTMLReader::*Counter>
class TRVCountedTagParser : public TRVBlockTagParser {
public:
    // The counter is a template argument, a pointer to a reader member, so html and head share
    // this code. Every opening counted here needs its HandleTagClose, or the reader would go on
    // regarding the element as open.
    bool HandleTagOpen(TRVTagInfo*, TRVHTMLReader* R) const override {
        ++(R->*Counter);
        return true;
    }
    void HandleTagClose(TRVTagInfo*, TRVHTMLReader* R) const override { --(R->*Counter); }
};

class TRVHeadTagParser : public TRVCountedTagParser<&TRVHTMLReader::HeadTagOpenCounter> {
public:
    const char* Name() const override { return "TRVHeadTagParser"; }
};

class TRVHtmlTagParser : public TRVCountedTagParser<&TRVHTMLReader::HtmlTagOpenCounter> {
public:
    const char* Name() const override { return "TRVHtmlTagParser"; }
};

// One list-type character of an ol or li "type": "I" and "i" are roman numbers.
String OLType(const String& T) {
    // The case of the letter carries the meaning, so the value must not be lowered before this
    // lookup: "A" is upper-alpha and "a" is lower-alpha.
    return RVTextFromTable(T, {{u"1", u"decimal"}, {u"A", u"upper-alpha"}, {u"a", u"lower-alpha"},
                               {u"I", u"upper-roman"}, {u"i", u"lower-roman"}});
}

// The three bullet names are recognised in any case, but the value is returned as it was written.
// Any other text gives an empty string.
String ULType(const String& T) {
    const String l = rtl::LowerCase(T);
    return l == u"disc" || l == u"circle" || l == u"square" ? T : String();
}

class TRVLITagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVLITagParser"; }
    // A new item ends the previous one. In a nested list the walk meets the inner "ul" or "ol"
    // first, which as a block stops it, so in "li, ul, li" the inner item leaves the outer one
    // open.
    bool CanClose(const String& N) const override { return N == u"li" || N == u"p"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        const String t = RVTagAttribute(T, u"type");
        // The length separates the two notations: a single character is a numbering type, anything
        // longer can only be a bullet name. An item may therefore show a bullet inside a numbered
        // list, and the other way round.
        AddProperty(L, u"list-style-type", t.size() == 1 ? OLType(t) : ULType(t));
    }
};

class TRVCustomListContainerTagParser : public TRVBlockTagParser {
public:
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        // Each list gets its own data. A list inside another is one level deeper than the nearest
        // list container, so the third of three nested lists is two levels above the outermost;
        // without an enclosing list, Parent and Level keep their defaults.
        auto data = std::make_unique<TRVListContainerTagParserData>();
        if (TRVTagInfo* outer = R->Context().GetLastListContainer())
            if (auto* od = dynamic_cast<TRVListContainerTagParserData*>(outer->Data())) {
                // Parent points into the data of the outer list's element and does not own it. It
                // is usable while the outer list is open, which covers the time the inner one is.
                data->Parent = od;
                data->Level = od->Level + 1;
            }
        // The element takes over the object here; the unique_ptr guards it only until then.
        T->SetData(data.release());
        return true;
    }
};

class TRVULTagParser : public TRVCustomListContainerTagParser {
public:
    const char* Name() const override { return "TRVULTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        AddProperty(L, u"list-style-type", ULType(RVTagAttribute(T, u"type")));
    }
};

class TRVOLTagParser : public TRVCustomListContainerTagParser {
public:
    const char* Name() const override { return "TRVOLTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        const String t = RVTagAttribute(T, u"type");
        // Only the one-character numbering types are taken, so a bullet name on an "ol" adds no
        // property, while the same name on an "li" does.
        if (t.size() == 1) AddProperty(L, u"list-style-type", OLType(t));
    }
};

// ---------------------------------------------------------------- tables

TRVTableTagParserData* TableData(TRVHTMLReader* R) {
    // Gives the data of the innermost open table, or null when no table is open or it carries no
    // such data. Rows, cells and columns can occur outside a table in real input, so the callers
    // test the result.
    TRVTagInfo* table = R->Context().GetLastTagWithName(u"table", false);
    return table ? dynamic_cast<TRVTableTagParserData*>(table->Data()) : nullptr;
}

// Opens Implied (a row group before a row, a row before a cell) when the table is nearer in the
// context than any element of Parents.
void OpenImpliedTableParent(TRVHTMLReader* R, std::initializer_list<const char16_t*> Parents, const char16_t* Implied) {
    // Restores the levels that HTML allows to be left out. For a "td" directly in a table, the
    // search meets the table before any "tr" and opens a row; the opening of that row runs the
    // same search for row groups and opens a "tbody". The result is table, tbody, tr, and then the
    // cell.
    TRVTagInfoStack& c = R->Context();
    for (Integer i = c.Count() - 1; i >= 0; --i) {
        const String& n = c.GetItem(i)->TagName();
        // An element of Parents found first means that the level already exists in this table. The
        // search ends at the nearest table, so the rows of an outer table do not count; with
        // neither found, nothing is opened.
        if (In(n, Parents)) return;
        if (n == u"table") {
            R->TagOpenWithoutText(Implied);
            return;
        }
    }
}

// Rows, row groups, columns and cells share these attributes, so their conversion is kept in one
// place.
void CellContainerAttributes(const TRVTagInfo* T, TRVStringList& L) {
    const String a = RVTagAttribute(T, u"align");
    if (!a.empty()) TP::AddProperty(L, u"text-align", u"-webkit-" + a);
    TP::AddProperty(L, u"vertical-align", RVTagAttribute(T, u"valign"));
    TP::AddProperty(L, u"background-color", RVTagAttribute(T, u"bgcolor"));
    TP::AddProperty(L, u"background-image", UrlValue(RVTagAttribute(T, u"background")));
}

class TRVTableTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVTableTagParser"; }
    bool CanClose(const String& N) const override {
        return In(N, {u"p", u"head", u"table", u"tbody", u"tfoot", u"thead", u"tr"});
    }
    bool ClosePreviousTag(TRVTagInfo*, TRVHTMLReader* R, String& Closed) const override {
        // The first pass finds how far the closing may reach. It ends at the nearest table or
        // cell; other blocks such as "div" do not end it. A table inside a cell therefore closes
        // at most what is open in that cell, for example a "p", while a table directly in a row,
        // between cells, closes the whole table around it.
        TRVTagInfoStack& c = R->Context();
        Integer candidate = -1;
        for (Integer i = c.Count() - 1; i >= 0; --i) {
            const String& n = c.GetItem(i)->TagName();
            if (n == u"table") {
                candidate = i;
                break;
            }
            if (CanClose(n)) candidate = i;
            if (n == u"td" || n == u"th") break;
        }
        // With a candidate found, the walk is bounded by its index and runs without the block
        // stop, so it surely reaches it. Without one, it falls back to the ordinary walk over the
        // whole context with the stop.
        return CloseWalk(R, candidate >= 0 ? candidate : 0, candidate < 0, Closed);
    }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        // Every table gets fresh data, so a nested table does not mix its columns with those of
        // the table around it.
        T->SetData(new TRVTableTagParserData());
        return true;
    }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        const String frame = rtl::LowerCase(RVTagAttribute(T, u"frame"));
        const String borderColor = RVTagAttribute(T, u"bordercolor");
        // The four styles follow the CSS order top, right, bottom, left. "above" thus draws the
        // top edge only, "hsides" top and bottom, and "vsides" right and left.
        static const std::pair<const char16_t*, const char16_t*> frames[] = {
            {u"void", u"hidden hidden hidden hidden"}, {u"border", u"solid solid solid solid"},
            {u"above", u"solid hidden hidden hidden"}, {u"below", u"hidden hidden solid hidden"},
            {u"hsides", u"solid hidden solid hidden"}, {u"vsides", u"hidden solid hidden solid"},
            {u"rhs", u"hidden solid hidden hidden"},   {u"lhs", u"hidden hidden hidden solid"}};
        bool framed = false;
        for (const auto& [name, styles] : frames)
            if (frame == name) {
                AddProperty(L, u"border-width", u"thin");
                AddProperty(L, u"border-style", styles);
                framed = true;
            }
        // The colour is added by itself only when no known frame name was given. With a positive
        // border it also goes into the border property below.
        if (!framed) AddProperty(L, u"border-color", borderColor);
        // A missing border, or one that is not a plain number, counts as 0 and adds no border. A
        // border of 3 with the colour red gives "3px red solid"; without a colour the style is
        // "outset", the raised look of old HTML tables.
        const Integer border = ToInt(RVTagAttribute(T, u"border"), 0);
        if (border > 0)
            AddProperty(L, u"border", RVIntToStrW(border) + u"px " + borderColor + u" " +
                                          (borderColor.empty() ? u"outset" : u"solid"));
        const String align = rtl::LowerCase(RVTagAttribute(T, u"align"));
        if (align == u"left" || align == u"right")
            AddProperty(L, u"float", align);
        else if (align == u"center") {
            // Automatic margins on both sides centre the table itself, which text-align would not
            // do, while "left" and "right" become floats that text flows around.
            AddProperty(L, u"margin-left", u"auto");
            AddProperty(L, u"margin-right", u"auto");
        }
        AddProperty(L, u"background-image", UrlValue(RVTagAttribute(T, u"background")));
        AddProperty(L, u"background-color", RVTagAttribute(T, u"bgcolor"));
        const String spacing = RVTagAttribute(T, u"cellspacing");
        if (!spacing.empty()) AddProperty(L, u"border-spacing", spacing + u"px");
        AddProperty(L, u"width", Px(RVTagAttribute(T, u"width")));
    }
};

class TRVCustomTableCellContainerTagParser : public TRVBlockTagParser {
public:
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        CellContainerAttributes(T, L);
    }
};

class TRVCustomTableBodyTagParser : public TRVCustomTableCellContainerTagParser {
public:
    const char* Name() const override { return "TRVCustomTableBodyTagParser"; }
    bool CanClose(const String& N) const override {
        return In(N, {u"caption", u"col", u"colgroup", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr"});
    }
    // Only a table stops the closing, so a new row group ends an open cell, row and group even
    // from within a "div" in that cell, but nothing of a table further out.
    bool BreakCanClose(const TRVTagInfo* T) const override { return T->TagName() == u"table"; }
};

class TRVTRTagParser : public TRVCustomTableCellContainerTagParser {
public:
    const char* Name() const override { return "TRVTRTagParser"; }
    bool CanClose(const String& N) const override {
        // A new row ends the previous row and the cells in it.
        const String l = rtl::LowerCase(N);
        return In(l, {u"caption", u"col", u"colgroup", u"td", u"th", u"tr"});
    }
    // Row groups stop the walk too, so a new row stays in the group that is open. The group is
    // closed only by another group or by the end of the table.
    bool BreakCanClose(const TRVTagInfo* T) const override {
        return In(rtl::LowerCase(T->TagName()), {u"table", u"tbody", u"tfoot", u"thead"});
    }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        // The row group has to exist before the row is finished, because the column styles are
        // applied from the row group inwards (see Inject).
        OpenImpliedTableParent(R, {u"tbody", u"tfoot", u"thead"}, u"tbody");
        return true;
    }
};

class TRVColGroupTagParser : public TRVCustomTableBodyTagParser {
public:
    const char* Name() const override { return "TRVColGroupTagParser"; }
    // HandleTagOpen reads CurrentStyle, so the element's own styles must have been computed by
    // then; with the value false it could see the style of the element around it.
    bool ApplyStylesBeforeHandling() const override { return true; }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        // The span is 1 when it is missing or unreadable. Values below 1 pass through here and are
        // raised to 1 by the constructor of the column data.
        if (TRVTableTagParserData* d = TableData(R)) d->AddColumnGroup(*R->CurrentStyle(), ToInt(RVTagAttribute(T, u"span"), 1));
        return true;
    }
    void HandleTagClose(TRVTagInfo*, TRVHTMLReader* R) const override {
        // Ends the gathering of columns into this group, so that a "col" after it stands by
        // itself.
        if (TRVTableTagParserData* d = TableData(R)) d->CloseColumnGroup();
    }
};

class TRVColTagParser : public TRVCustomTableCellContainerTagParser {
public:
    const char* Name() const override { return "TRVColTagParser"; }
    bool ApplyStylesBeforeHandling() const override { return true; }
    // "colgroup" is left out on purpose of the closing: a "col" ends the previous "col" but stays
    // inside its open group, where AddColumn files it.
    bool CanClose(const String& N) const override {
        return In(N, {u"caption", u"col", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr"});
    }
    bool BreakCanClose(const TRVTagInfo* T) const override { return T->TagName() == u"table"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TRVCustomTableCellContainerTagParser::ConvertAttributesToStyles(T, R, L);
        // The width has to be among the properties before the element is handled, because
        // AddColumn takes it from the computed style.
        AddSizeAttributes(T, L);
    }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        if (TRVTableTagParserData* d = TableData(R)) d->AddColumn(*R->CurrentStyle(), ToInt(RVTagAttribute(T, u"span"), 1));
        return true;
    }
};

class TRVTDTHTagParser : public TRVBlockTagParser {
public:
    const char* Name() const override { return "TRVTDTHTagParser"; }
    bool CanClose(const String& N) const override { return In(N, {u"td", u"th", u"caption", u"p", u"head"}); }
    // Rows and row groups stop the walk, so the first cell of a nested table does not end the cell
    // that contains that table. In "td, table, tr" the walk ends at the inner row and closes
    // nothing.
    bool BreakCanClose(const TRVTagInfo* T) const override {
        return In(T->TagName(), {u"table", u"tbody", u"tfoot", u"thead", u"tr"});
    }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        CellContainerAttributes(T, L);
        if (RVTagHasAttribute(T, u"nowrap")) AddProperty(L, u"white-space", u"nowrap");
        AddSizeAttributes(T, L);
        const TRVTagInfo* table = R->Context().GetLastTagWithName(u"table", false);
        const String cellColor = RVTagAttribute(T, u"bordercolor");
        if (table) {
            // A border on the table draws every cell's border 1px wide, whatever the table's own
            // width: border="5" still gives 1px here. The cell's colour goes before the table's,
            // and without either the edge is "inset", the counterpart of the table's "outset".
            if (ToInt(RVTagAttribute(table, u"border"), 0) > 0) {
                const String colour = cellColor.empty() ? RVTagAttribute(table, u"bordercolor") : cellColor;
                AddProperty(L, u"border-width", u"1px");
                AddProperty(L, u"border-color", colour);
                AddProperty(L, u"border-style", colour.empty() ? u"inset" : u"solid");
            } else
                AddProperty(L, u"border-color", cellColor);
            // The default of -1 tells a missing cellpadding from a zero: cellpadding="0" sets a
            // padding of 0px, a missing one leaves the padding to the other styles.
            const Integer padding = ToInt(RVTagAttribute(table, u"cellpadding"), -1);
            if (padding >= 0) AddProperty(L, u"padding", RVIntToStrW(padding) + u"px");
        } else
            AddProperty(L, u"border-color", cellColor);
    }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        TP::HandleTagOpen(T, R);
        // The implied row comes first, since Inject needs a row group with something open inside
        // it.
        OpenImpliedTableParent(R, {u"tr"}, u"tr");
        TRVTagInfo* table = R->Context().GetLastTagWithName(u"table", false);
        if (table) {
            // The event goes before Inject, which reads Column: a column number that the handler
            // sets here already counts for this cell.
            if (R->OnBeforeHandlingTableCell) R->OnBeforeHandlingTableCell(R, table, T);
            if (auto* d = dynamic_cast<TRVTableTagParserData*>(table->Data())) d->Inject(R);
        }
        return true;
    }
    void HandleTagClose(TRVTagInfo*, TRVHTMLReader* R) const override {
        // Takes the column's styles away again at the end of the cell, before the next cell, which
        // may belong to another column.
        if (TRVTableTagParserData* d = TableData(R)) d->Restore(R);
    }
};

// ---------------------------------------------------------------- declarations

class TRVMetaTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVMetaTagParser"; }
    // A known charset restarts the read in it (false); else true.
    static bool UseCharset(const String& Charset, TRVHTMLReader* R) {
        const TRVCodePage cp = RVHTMLCharsetToCodePage(Charset);
        // A charset that gives no code page is ignored, and the reading goes on with the present
        // one.
        if (cp == 0) return true;
        R->SetNewEncoding(cp);
        return false;
    }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        // An encoding that is already defined goes before the one the document declares, so a
        // later meta element cannot change it.
        if (R->IsEncodingDefined()) return true;
        if (rtl::LowerCase(RVTagAttribute(T, u"http-equiv")) == u"content-type") {
            TRVStringList items;
            // A content of "text/html; charset=utf-8" is split at the semicolon; the second item
            // has "charset" before the equals sign and "utf-8" after it. Items without an equals
            // sign are passed over.
            items.ExtractFrom(rtl::TSysCharSet{';'}, rtl::TSysCharSet{' '}, RVTagAttribute(T, u"content"), rtl::TSysCharSet{});
            for (Integer i = 0; i < items.Count(); ++i) {
                const String item = rtl::Trim(items.Strings(i));
                const size_t eq = item.find(u'=');
                if (eq != String::npos && rtl::LowerCase(rtl::Trim(item.substr(0, eq))) == u"charset")
                    return UseCharset(rtl::Trim(item.substr(eq + 1)), R);
            }
            return true;
        }
        return UseCharset(RVTagAttribute(T, u"charset"), R);
    }
};

class TRVXMLTagParser : public TRVMetaTagParser {
public:
    const char* Name() const override { return "TRVXMLTagParser"; }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        // This goes before the encoding test, so the XHTML mode is set also when the encoding is
        // known and the declaration's own is not used.
        R->SetXHTML(true);
        if (R->IsEncodingDefined()) return true;
        return UseCharset(RVTagAttribute(T, u"encoding"), R);
    }
};

class TRVDocTypeTagParser : public TRVMetaTagParser {
public:
    const char* Name() const override { return "TRVDocTypeTagParser"; }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        // Any document type declaration turns the quirks mode off, whatever it names. The loop
        // then looks for "xhtml" in each of its parts, as the word may stand inside a longer
        // identifier.
        R->SetQuirksMode(false);
        const TRVStringList* a = T->Attributes();
        for (Integer i = 0; i < a->Count(); ++i)
            if (a->Strings(i).find(u"xhtml") != String::npos) {
                R->SetXHTML(true);
                break;
            }
        return true;
    }
};

class TRVLinkTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVLinkTagParser"; }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        // Either attribute is enough: a "rel" of stylesheet or a "type" of text/css. The link is
        // skipped only when both differ.
        if (rtl::LowerCase(RVTagAttribute(T, u"rel")) != u"stylesheet" && rtl::LowerCase(RVTagAttribute(T, u"type")) != u"text/css") return true;
        const String media = RVTagAttribute(T, u"media");
        // A link without a media attribute applies to all media; with one, the style sheet is
        // loaded only when the query fits.
        if (!media.empty() && !R->CheckMediaQueriesStr(media)) return true;
        const String href = RVTagAttribute(T, u"href");
        if (href.empty()) return true;
        // The count before the loading marks where the new style sheets begin, so only those this
        // link brought are added to the selector list and earlier ones are not entered twice.
        const Integer from = R->Styles().Count();
        R->LoadExternalCSS(RVExpandRelativePath(href, R->BasePath()), RVHTMLCharsetToCodePage(RVTagAttribute(T, u"charset")));
        R->HTMLSelectorList().AddFromList(&R->Styles(), from);
        return true;
    }
};

class TRVBaseTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVBaseTagParser"; }
    bool HandleTagOpen(TRVTagInfo* T, TRVHTMLReader* R) const override {
        const String href = RVTagAttribute(T, u"href");
        // The address is resolved against the present base path and then replaces it, so it
        // affects only the relative addresses expanded afterwards, such as those of later "link"
        // elements.
        if (!href.empty()) R->SetBasePath(RVExpandRelativePath(href, R->BasePath()));
        return true;
    }
};

// ---------------------------------------------------------------- raw text

// An element whose inner text is kept as it was read (no white-space processing).
class TRVVerbatimTagParser : public TRVTagParser {
public:
    void GetInnerText(TRVStringReader*, const String& Str, bool, bool, bool, bool, String& Out) const override {
        Out = Str;
    }
};

class TRVScriptTagParser : public TRVVerbatimTagParser {
public:
    const char* Name() const override { return "TRVScriptTagParser"; }
    bool ReadInnerText(TRVStringReader& Reader, String& Str) const override {
        // A script may contain "<" and text that looks like tags, so everything up to the end tag
        // is read as one piece instead of being parsed.
        return Reader.ReadTo(u"</script>", false, false, Str);
    }
    // The script's text is dropped: it is neither content nor run.
    void HandleText(const String&, TRVHTMLReader*) const override {}
};

class TRVStyleTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVStyleTagParser"; }
    bool ReadInnerText(TRVStringReader& Reader, String& Str) const override {
        return Reader.ReadTo(u"</style>", false, false, Str);
    }
    void GetInnerText(TRVStringReader*, const String& Str, bool, bool, bool, bool, String& Out) const override {
        String s = Str;
        // Line breaks and tabs become blanks first, and the trimming follows, so that the old
        // comment marks stand exactly at the two ends. "<!-- p {} -->" between line breaks leaves
        // " p {} ".
        for (Char& c : s)
            if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
        s = rtl::Trim(s);
        if (s.compare(0, 4, u"<!--") == 0) s.erase(0, 4);
        // The length test keeps size() - 3 from wrapping round, as the size is unsigned.
        if (s.size() >= 3 && s.compare(s.size() - 3, 3, u"-->") == 0) s.erase(s.size() - 3);
        Out = s;
    }
    void HandleText(const String& Text, TRVHTMLReader* R) const override { R->AddDocumentCSS(Text, R->BasePath()); }
};

class TRVSvgTagParser : public TRVVerbatimTagParser {
public:
    const char* Name() const override { return "TRVSvgTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader*, TRVStringList& L) const override {
        AddSizeAttributes(T, L);
    }
    bool ReadInnerText(TRVStringReader& Reader, String& Str) const override {
        // The start of the opening tag is passed along with the end tag because "svg" elements can
        // nest, so the first "</svg>" need not be the end of this one.
        return Reader.ReadToClosingTag(u"<svg", u"</svg>", Str);
    }
};

class TRVMathTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVMathTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader*, TRVStringList& L) const override {
        if (RVTagHasAttribute(T, u"display"))
            AddProperty(L, u"math-style", rtl::LowerCase(RVTagAttribute(T, u"display")) == u"block" ? u"normal" : u"compact");
    }
    bool ReadInnerText(TRVStringReader& Reader, String& Str) const override {
        // With an OnMath handler the markup of the formula is taken whole; without one the element
        // is read like ordinary content. GetInnerText has to test the same condition, or raw
        // markup would go through the white-space processing.
        if (Reader.Owner() && Reader.Owner()->OnMath) return Reader.ReadToClosingTag(u"<math", u"</math>", Str);
        return TP::ReadInnerText(Reader, Str);
    }
    void GetInnerText(TRVStringReader* Reader, const String& Str, bool KS, bool KL, bool AS, bool BE,
                      String& Out) const override {
        if (Reader && Reader->Owner() && Reader->Owner()->OnMath)
            Out = Str;
        else
            TP::GetInnerText(Reader, Str, KS, KL, AS, BE, Out);
    }
};

// ---------------------------------------------------------------- inline and void elements

class TRVImgTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVImgTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader*, TRVStringList& L) const override {
        // The old names do not match the CSS ones: "bottom" means the baseline and "absbottom" the
        // real bottom. "left" and "right" are not alignments in the line but floats. The values
        // are distinct, so at most one property is added.
        static const struct {
            const char16_t *Value, *Prop, *Css;
        } aligns[] = {{u"absbottom", u"vertical-align", u"bottom"},
                      {u"absmiddle", u"vertical-align", u"middle"},
                      {u"baseline", u"vertical-align", u"baseline"},
                      {u"bottom", u"vertical-align", u"baseline"},
                      {u"left", u"float", u"left"},
                      {u"middle", u"vertical-align", u"-webkit-baseline-middle"},
                      {u"right", u"float", u"right"},
                      {u"top", u"vertical-align", u"top"}};
        const String align = rtl::LowerCase(RVTagAttribute(T, u"align"));
        for (const auto& a : aligns)
            if (align == a.Value) AddProperty(L, a.Prop, a.Css);
        const String border = RVTagAttribute(T, u"border");
        // A border of "0" is written out as no border, which also overrides the one a linked
        // picture would get; "2" gives a solid line of 2px in the text colour.
        if (!border.empty())
            AddProperty(L, u"border", border == u"0" ? String(u"currentcolor none 0px") : u"currentcolor solid " + border + u"px");
        const String h = RVTagAttribute(T, u"hspace"), v = RVTagAttribute(T, u"vspace");
        if (!h.empty()) {
            AddProperty(L, u"margin-left", h + u"px");
            AddProperty(L, u"margin-right", h + u"px");
        }
        if (!v.empty()) {
            AddProperty(L, u"margin-top", v + u"px");
            AddProperty(L, u"margin-bottom", v + u"px");
        }
        AddSizeAttributes(T, L);
    }
};

class TRVHRTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVHRTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader*, TRVStringList& L) const override {
        // The size is the total thickness. Without a usable number it is 2, so the plain rule
        // consists of just its two border lines.
        const Integer n = ToInt(RVTagAttribute(T, u"size"), 2);
        const bool colored = RVTagHasAttribute(T, u"color");
        if (!colored && !RVTagHasAttribute(T, u"noshade")) {
            // The engraved rule: an inset border around the room left inside it.
            AddProperty(L, u"background-color", u"transparent");
            // At a size of 1 only the top edge is drawn, as two edges of 1px would already make
            // the rule 2px thick.
            AddProperty(L, u"border-style", n == 1 ? u"inset none none none" : u"inset");
            AddProperty(L, u"border-width", u"1px");
            // The two 1px edges are part of the size: 5 leaves a height of 3, and 2 leaves none.
            // The maximum keeps sizes below 2 from giving a negative height.
            AddProperty(L, u"height", RVIntToStrW(std::max(n - 2, 0)) + u"px");
        } else {
            // A solid bar of the colour (the text colour of the window without one).
            AddProperty(L, u"background-color", colored ? RVTagAttribute(T, u"color") : String(u"windowtext"));
            AddProperty(L, u"border-style", u"none");
            // There are no edges here, so the whole size is the height.
            AddProperty(L, u"height", RVIntToStrW(n) + u"px");
        }
    }
};

class TRVFontTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVFontTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        static const char16_t* const sizes[] = {u"xx-small", u"small", u"medium", u"large",
                                                u"x-large", u"xx-large", u"xxx-large"};
        const String size = rtl::Trim(RVTagAttribute(T, u"size"));
        // Only the absolute sizes 1 to 7 are taken, and the digit less one is the index: "3" gives
        // sizes[2], medium. The range test guards the array access, and "+1" or "10" fail the
        // length test and add nothing.
        if (size.size() == 1 && size[0] >= u'1' && size[0] <= u'7') AddProperty(L, u"font-size", sizes[size[0] - u'1']);
        AddProperty(L, u"font-family", RVTagAttribute(T, u"face"));
        AddProperty(L, u"color", RVTagAttribute(T, u"color"));
    }
};

class TRVBRTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVBRTagParser"; }
    void ConvertAttributesToStyles(const TRVTagInfo* T, TRVHTMLReader* R, TRVStringList& L) const override {
        TP::ConvertAttributesToStyles(T, R, L);
        const String clear = RVTagAttribute(T, u"clear");
        // The attribute value "all" is called "both" in CSS; the other values have the same names
        // in both.
        AddProperty(L, u"clear", rtl::LowerCase(clear) == u"all" ? String(u"both") : clear);
    }
};

class TRVQTagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVQTagParser"; }
    void GetInnerText(TRVStringReader* Reader, const String& Str, bool KS, bool KL, bool AS, bool BE,
                      String& Out) const override {
        // The quotation marks are added after the white-space processing and only around remaining
        // text, so an empty element does not leave a pair of marks.
        TP::GetInnerText(Reader, Str, KS, KL, AS, BE, Out);
        if (!Out.empty()) Out = u"\u201C" + Out + u"\u201D";
    }
};

class TRVATagParser : public TRVTagParser {
public:
    const char* Name() const override { return "TRVATagParser"; }
    bool ClosePreviousTag(TRVTagInfo* T, TRVHTMLReader* R, String& Closed) const override {
        // Links cannot nest, so a new "a" ends the open one. Only without an open link does the
        // usual rule apply.
        if (R->Context().GetLastTagWithName(u"a", true)) {
            Closed = u"a";
            R->TagClose(u"a");
            return true;
        }
        return TP::ClosePreviousTag(T, R, Closed);
    }
};

template <class T>
const TRVTagParser* Single() {
    // One instance per parser type, made at first use and shared by all readers. The parsers must
    // therefore have no fields that change; anything about a particular element belongs in its
    // data.
    static const T instance;
    return &instance;
}

}  // namespace

TRVTagParserClass RVBlockTagParser() { return Single<TRVBlockTagParser>(); }

void RVRegisterHTMLTagParsers(TRVHTMLReader& R) {
    // Names are given in lower case, with the leading mark for "?xml" and "!doctype". One parser
    // may serve several names, and it can tell them apart only by the element it is given.
    R.RegisterTagParser(u"html", Single<TRVHtmlTagParser>());
    R.RegisterTagParser(u"head", Single<TRVHeadTagParser>());
    R.RegisterTagParser(u"meta", Single<TRVMetaTagParser>());
    R.RegisterTagParser(u"script", Single<TRVScriptTagParser>());
    R.RegisterTagParser(u"style", Single<TRVStyleTagParser>());
    R.RegisterTagParser(u"link", Single<TRVLinkTagParser>());
    R.RegisterTagParser(u"base", Single<TRVBaseTagParser>());
    R.RegisterTagParser(u"body", Single<TRVBodyTagParser>());
    for (const char16_t* n : {u"td", u"th"}) R.RegisterTagParser(n, Single<TRVTDTHTagParser>());
    R.RegisterTagParser(u"tr", Single<TRVTRTagParser>());
    for (const char16_t* n : {u"tbody", u"thead", u"tfoot"}) R.RegisterTagParser(n, Single<TRVCustomTableBodyTagParser>());
    R.RegisterTagParser(u"colgroup", Single<TRVColGroupTagParser>());
    R.RegisterTagParser(u"col", Single<TRVColTagParser>());
    R.RegisterTagParser(u"table", Single<TRVTableTagParser>());
    for (const char16_t* n : {u"div", u"p"}) R.RegisterTagParser(n, Single<TRVPDivTagParser>());
    for (const char16_t* n : {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"}) R.RegisterTagParser(n, Single<TRVHTagParser>());
    R.RegisterTagParser(u"ol", Single<TRVOLTagParser>());
    R.RegisterTagParser(u"ul", Single<TRVULTagParser>());
    R.RegisterTagParser(u"li", Single<TRVLITagParser>());
    for (const char16_t* n : {u"dd", u"dt"}) R.RegisterTagParser(n, Single<TRVDDDTTagParser>());
    R.RegisterTagParser(u"?xml", Single<TRVXMLTagParser>());
    R.RegisterTagParser(u"!doctype", Single<TRVDocTypeTagParser>());
    R.RegisterTagParser(u"img", Single<TRVImgTagParser>());
    R.RegisterTagParser(u"math", Single<TRVMathTagParser>());
    R.RegisterTagParser(u"svg", Single<TRVSvgTagParser>());
    R.RegisterTagParser(u"hr", Single<TRVHRTagParser>());
    R.RegisterTagParser(u"font", Single<TRVFontTagParser>());
    R.RegisterTagParser(u"br", Single<TRVBRTagParser>());
    R.RegisterTagParser(u"a", Single<TRVATagParser>());
    R.RegisterTagParser(u"q", Single<TRVQTagParser>());
}

// ---------------------------------------------------------------- column data

TRVCustomColData::TRVCustomColData(TRVHTMLStylesInfo& Style, Integer ASpan)
    : Span(ASpan < 1 ? 1 : ASpan), BackgroundImageUrl(Style.BackgroundImageUrl()), TextAlign(Style.TextAlign()),
      VerticalAlign(Style.VerticalAlign()) {
    // The cells are read long after the "col" element has closed, so what they need is taken from
    // its computed style here.
    BackgroundColor.Assign(Style.BackgroundColor());
    Width.Assign(Style.Width());
}

void TRVTableTagParserData::AddColumn(TRVHTMLStylesInfo& Style, Integer Span) {
    auto col = std::make_unique<TRVColData>(Style, Span);
    // While a group is open it is the last entry of Columns, because further columns go into it
    // and not behind it. The cast is a guard: a last entry of another kind makes the column stand
    // by itself.
    if (IsColGroupOpen && !Columns.empty())
        if (auto* group = dynamic_cast<TRVColGroupData*>(Columns.back().get())) {
            group->Columns.push_back(std::move(col));
            return;
        }
    Columns.push_back(std::move(col));
}

void TRVTableTagParserData::AddColumnGroup(TRVHTMLStylesInfo& Style, Integer Span) {
    Columns.push_back(std::make_unique<TRVColGroupData>(Style, Span));
    IsColGroupOpen = true;
}

// Finds the entry that covers the zero-based Column by adding up spans until the sum exceeds it.
// With a "col" of span 2 followed by a group of span 3 without columns, column 1 gives the "col"
// (2 > 1) and column 2 the group (5 > 2); column 5 gives null.
const TRVCustomColData* TRVTableTagParserData::GetCurrentColData() const {
    if (Column < 0) return nullptr;
    // The sum is 64-bit because the spans come from the input unbounded: three of 999999999
    // already exceed an Integer.
    Int64 acc = 0;
    for (const auto& entry : Columns) {
        const auto* group = dynamic_cast<const TRVColGroupData*>(entry.get());
        // A group with columns of its own is measured by them and its own span is ignored; only an
        // empty group counts as an entry itself.
        if (group && !group->Columns.empty()) {
            for (const auto& col : group->Columns) {
                acc += col->Span;
                if (acc > Column) return col.get();
            }
        } else {
            acc += entry->Span;
            if (acc > Column) return entry.get();
        }
    }
    return nullptr;
}

namespace {
// The index of the innermost row group in the context, or -1 (a table first, or none).
Integer InnermostRowGroup(TRVHTMLReader* R) {
    // A table met first ends the search, so a cell in a nested table without a row group does not
    // reach the group of the outer table.
    TRVTagInfoStack& c = R->Context();
    for (Integer i = c.Count() - 1; i >= 0; --i) {
        const String& n = c.GetItem(i)->TagName();
        if (n == u"table") return -1;
        if (n == u"tbody" || n == u"thead" || n == u"tfoot") return i;
    }
    return -1;
}

// The index of the innermost row group above the cell about to open, or -1 (a table first, none,
// the innermost element or the bottom one).
Integer RowGroupIndex(TRVHTMLReader* R) {
    const Integer i = InnermostRowGroup(R);
    // The innermost position means that no row is open inside the group, and the bottom one has no
    // parent for the column's style to inherit from. Inject does nothing in both cases.
    return i == R->Context().Count() - 1 || i == 0 ? -1 : i;
}
}  // namespace

// Puts the column's background and alignments under the row group, where CSS places columns: above
// the table, but beneath row groups, rows and cells. It builds a style that inherits from the
// group's parent, sets the column's values on it, and has the open elements from the group inwards
// recomputed on that base. The column's width is not part of it.
void TRVTableTagParserData::Inject(TRVHTMLReader* Reader) {
    const TRVCustomColData* col = GetCurrentColData();
    // Leaving here or below keeps Injected false, so the Restore at the cell's end has nothing to
    // undo.
    if (!col) return;
    const Integer index = RowGroupIndex(Reader);
    if (index < 0) return;
    const bool isInline = Reader->Context().GetItem(index)->IsInline();
    // The column's values name the preparation: the row groups of cells of equal columns under
    // parents of equal values share their styles, and so do the rows and cells in them.
    String prepared = RVIntToStrW(Integer(col->BackgroundColor.Color)) + u' ' +
                      (col->BackgroundColor.UseCurrentColor ? u'c' : u'-') + u' ' +
                      RVIntToStrW(Integer(col->TextAlign)) + u' ' + RVIntToStrW(Integer(col->VerticalAlign)) + u' ';
    // The address comes last because it is the only part that may contain blanks; the fixed parts
    // before it stay unambiguous.
    prepared += col->BackgroundImageUrl;
    Reader->RecomputeStylesFrom(
        index,
        [&](TRVHTMLStylesInfo* Parent) {
            TRVHTMLStylesInfo* s = TRVHTMLStylesInfo::CreateInherit(*Parent, isInline);
            // Each value set here must also be part of the prepared string above. A property added
            // only here would let columns that differ in it share one another's styles.
            s->BackgroundColor().Assign(col->BackgroundColor);
            s->SetBackgroundImageUrl(col->BackgroundImageUrl);
            s->SetTextAlign(col->TextAlign);
            s->SetVerticalAlign(col->VerticalAlign);
            return s;
        },
        Reader->PreparationId(prepared));
    Injected = true;
}

void TRVTableTagParserData::Restore(TRVHTMLReader* Reader) {
    // Called at the end of every cell, also when Inject found no column, so the flag spares the
    // recomputation. Without this step, a following cell in a column without data would keep the
    // previous column's look.
    if (!Injected) return;
    Injected = false;
    const Integer group = InnermostRowGroup(Reader);
    // Recomputing without a preparation brings back the styles from the group inwards as they are
    // without the column's values.
    if (group >= 0) Reader->RecomputeStylesFrom(group, nullptr);
}
