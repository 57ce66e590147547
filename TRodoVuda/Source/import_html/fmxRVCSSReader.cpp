/*
 * Turns CSS text into a list of rules, parses the rules' selectors, and finds which rules apply to
 * an HTML element. ReadCSS calls ReadStyleAt once per rule; grouping blocks such as "@media" go
 * through ReadGroup, which calls ReadStyleAt again, and "@import" goes through ReadImport to the
 * host, which limits how many sheets may load. AddFromList then parses each rule's selector texts
 * into chains of compound selectors, sorts them in cascade order and builds an index by ID, class
 * and element name. GetMatchedRules takes candidates from that index and confirms each against the
 * element and its ancestors. The index stores positions in the sorted list, so it must be rebuilt
 * whenever the list changes; until then lookups try every selector.
 */
#include "import_html/fmxRVCSSReader.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVTextPrefix.h"
#include "import_html/fmxRVHtmlReader.h"

namespace {

bool IsCSSBlank(Char C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

String LowerAscii(const String& S) { return rtl::LowerCase(S); }

bool EndsWithText(const String& S, std::u16string_view LowerSuffix) {
    if (S.size() < LowerSuffix.size()) return false;
    return RVStartsWithText(S.substr(S.size() - LowerSuffix.size()), LowerSuffix);
}

// Equal without regard to case. ASCII text is compared directly; other text goes through the
// engine's case-insensitive comparison.
bool SameTextW(const String& A, const String& B) {
    // The length test comes before any folding, so two names that would become equal only through
    // a folding that changes their length count as different.
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i) {
        Char a = A[i], b = B[i];
        // One character outside ASCII on either side hands both whole strings to the engine, even
        // when the characters before it already matched.
        if (a >= 0x80 || b >= 0x80) return RVCompareTextW(A, B) == 0;
        if (a >= u'A' && a <= u'Z') a = Char(a + 32);
        if (b >= u'A' && b <= u'Z') b = Char(b + 32);
        if (a != b) return false;
    }
    return true;
}

// True when List holds S, compared without regard to case.
bool ListHasText(const TRVStringList* List, const String& S) {
    for (Integer i = 0; i < List->Count(); ++i)
        if (SameTextW(List->Strings(i), S)) return true;
    return false;
}

// Follows the quotes and brackets of a growing selector buffer the way TRVStringList.ExtractFrom
// does with the opening brackets "(" and "[", so that the buffer is split only when it can be
// balanced: a buffer left unbalanced is then never split again character by character.
class TBracketTracker {
public:
    void Reset() {
        FQuote = 0;
        FClosers.clear();
    }
    // Only the innermost awaited closer is recognised: after "([" a "]" and then a ")" empty the
    // stack, while after "(" a "]" changes nothing. Within quotes everything is ignored up to the
    // same quote character, so a bracket in a quoted attribute value does not count.
    void Add(Char C) {
        if (FQuote != 0) {
            if (C == FQuote) FQuote = 0;
        } else if (C == u'"' || C == u'\'')
            FQuote = C;
        else if ((C == u'(' || C == u'[') && FClosers.size() < 101)
            FClosers.push_back(C == u'(' ? u')' : u']');
        else if (!FClosers.empty() && C == FClosers.back())
            FClosers.pop_back();
    }
    bool Balanced() const { return FQuote == 0 && FClosers.empty(); }

private:
    Char FQuote = 0;
    // The closing characters still awaited, innermost last. Add stops recording opening brackets
    // once 101 are held.
    std::vector<Char> FClosers;
};

// Index after a comment that starts at I ("/*"), or the end of the text.
size_t SkipComment(const String& Text, size_t I) {
    size_t e = Text.find(u"*/", I + 2);
    return e == String::npos ? Text.size() : e + 2;
}

// From just after a "{", the index of its matching "}" (quotes and comments respected), or the
// end of the text. Used for blocks nested too deep to be read.
size_t SkipBlock(const String& Text, size_t I) {
    // Counts the "{" the caller has already passed, so the block ends on the "}" that brings the
    // depth back to zero.
    size_t depth = 1;
    Char quote = 0;
    while (I < Text.size()) {
        Char c = Text[I];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'/' && I + 1 < Text.size() && Text[I + 1] == u'*') {
            I = SkipComment(Text, I);
            // SkipComment already returns the index of the next character to look at; the common
            // step below would lose it.
            continue;
        } else if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth == 0)
            return I;
        ++I;
    }
    return Text.size();
}

// These rules hold declarations directly in their block, not nested rules, so ReadStyleAt reads
// the block as properties. Such a rule is stored with its "@..." name as selector and matches no
// element, since the selector parser refuses "@".
bool IsDeclarationAtRule(const String& LowerName) {
    static const char16_t* const Names[] = {u"@color-profile", u"@counter-style", u"@font-face",
                                            u"@font-palette-values", u"@page", u"@property", u"@styleset"};
    for (const char16_t* n : Names)
        if (LowerName == n) return true;
    return false;
}

// Adds one declaration to Rule.
void AddDeclaration(TRVCSSItem* Rule, const String& Name, const String& Value, const String& BasePath) {
    if (Name.empty() || Name[0] == u'@') return;
    String v = rtl::Trim(Value);
    bool important = false;
    if (EndsWithText(v, u"important")) {
        // For "10px !important" the nine letters are cut and the rest trimmed to "10px !";
        // removing the "!" and trimming leaves "10px". Blanks between "!" and the word are
        // therefore accepted. Without a "!" the word stays part of the value.
        String rest = rtl::TrimRight(v.substr(0, v.size() - 9));
        if (!rest.empty() && rest.back() == u'!') {
            v = rtl::Trim(rest.substr(0, rest.size() - 1));
            important = true;
            Rule->SetHasImportantProperties(true);
        }
    }
    const String lower = LowerAscii(Name);
    // These values may hold an image address. The base path is appended behind a Char(1), also
    // when the value has no address, because the declaration is otherwise stored without any note
    // of where its sheet lies.
    if (lower == u"background" || lower == u"background-image" || lower == u"list-style" ||
        lower == u"list-style-image")
        v += Char(1) + BasePath;
    // Each property is a "name=value" entry whose attached integer is 1 for an important
    // declaration and 0 otherwise. The name keeps the case it was written in.
    Rule->Properties()->AddUnicodeStringWithInt(Name + u"=" + v, important ? 1 : 0);
}

// True for a location that is not a local file: a URL other than file:, or a network path.
bool IsNetworkLocation(const String& Location) {
    if (Location.size() >= 2 && (Location[0] == u'/' || Location[0] == u'\\') && (Location[1] == u'/' || Location[1] == u'\\'))
        return true;
    // Must come before the general URL test, which would otherwise be asked about "file:"
    // addresses that count as local here.
    if (RVStartsWithText(Location, u"file:")) return false;
    if (RVIsURL(Location)) return true;
    // In "c:\a.css" the colon is at index 1, so it is taken for a drive letter and the path is
    // local. In "data:text/css" it is at index 4 and the letters before it form a scheme, so the
    // location is refused.
    const size_t colon = Location.find(u':');
    // A scheme of two letters or more ("x:" alone is a drive letter).
    if (colon != String::npos && colon >= 2) {
        bool scheme = true;
        for (size_t i = 0; i < colon && scheme; ++i) {
            Char c = Location[i];
            scheme = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        }
        if (scheme) return true;
    }
    return false;
}

}  // namespace

// ================================================================ TRVCSSReaderHost

void TRVCSSReaderHost::LoadExternalCSS(const String& FileName, TRVCodePage DefaultCodePage) {
    // Refused locations are passed over silently: the rest of the importing sheet is still read
    // and the caller gets no error.
    if (FileName.empty() || IsNetworkLocation(FileName)) return;
    // Two separate limits: how many sheets may be open inside one another, and how many may be
    // loaded in total. The first bounds the recursion, the second bounds the work when sheets
    // import many others side by side.
    if (Integer(FOpenSheets.size()) >= MaxNestedSheets || FSheetCount >= MaxSheets) return;
    // A sheet that is still being read may not be loaded again, which breaks import cycles such as
    // a.css importing b.css importing a.css. The same sheet may be loaded again once it has been
    // closed.
    if (std::find(FOpenSheets.begin(), FOpenSheets.end(), FileName) != FOpenSheets.end()) return;
    // Counted before loading, so a sheet whose loading throws uses up a place as well.
    ++FSheetCount;
    FOpenSheets.push_back(FileName);
    try {
        DoLoadExternalCSS(FileName, DefaultCodePage);
    } catch (...) {
        // The stack must lose this entry on failure too; otherwise the name would stay listed as
        // open and later requests for the sheet would be refused.
        FOpenSheets.pop_back();
        throw;
    }
    FOpenSheets.pop_back();
}

// FSheetCount does not fall when a sheet is closed, so without this call the sheets of earlier
// documents go on counting towards MaxSheets. It must not run while a sheet is loading, because
// LoadExternalCSS removes its own entry afterwards.
void TRVCSSReaderHost::ResetExternalCSS() {
    FOpenSheets.clear();
    FSheetCount = 0;
}

// ================================================================ TRVCSSItem, TRVCSSList

TRVCSSItem::TRVCSSItem(Integer APriority)
    : FSelectors(std::make_unique<TRVStringList>()), FProperties(std::make_unique<TRVStringList>()), FPriority(APriority) {}

TRVCSSList::TRVCSSList(bool AOwnStyles) : FOwnStyles(AOwnStyles) {}

TRVCSSList::~TRVCSSList() { Clear(); }

// An owning list takes over Style and deletes it in Delete or Clear; a list that does not own its
// items just drops the pointer. Style must not be null.
Integer TRVCSSList::Add(TRVCSSItem* Style) {
    FStyles.push_back(Style);
    // The index serves as the last tie-breaker in AddFromList: of two equally strong rules the one
    // added later wins.
    Style->SetIndex(Integer(FStyles.size()) - 1);
    return Style->Index();
}

void TRVCSSList::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
    if (FOwnStyles) delete FStyles[size_t(Index)];
    FStyles.erase(FStyles.begin() + Index);
}

void TRVCSSList::Clear() {
    if (FOwnStyles)
        for (TRVCSSItem* s : FStyles) delete s;
    FStyles.clear();
}

// Compares pointers, not contents; returns -1 when the item is not in the list.
Integer TRVCSSList::IndexOf(const TRVCSSItem* Style) const {
    auto it = std::find(FStyles.begin(), FStyles.end(), Style);
    return it == FStyles.end() ? -1 : Integer(it - FStyles.begin());
}

// Changes the first rule among the first MaxCount that has Selector as one of its selectors, then
// stops; later rules with the same selector stay as they are. If there is no such rule, nothing is
// added. Names and Values are paired by position, and surplus entries of the longer list are
// ignored.
void TRVCSSList::ReplaceValuesFor(const String& Selector, Integer MaxCount, const std::vector<String>& Names,
                                  const std::vector<String>& Values) {
    const Integer limit = std::min(MaxCount, Count());
    for (Integer i = 0; i < limit; ++i) {
        TRVCSSItem* rule = FStyles[size_t(i)];
        if (rule->Selectors()->IndexOf(Selector) < 0) continue;
        TRVStringList* props = rule->Properties();
        for (size_t k = 0; k < Names.size() && k < Values.size(); ++k) {
            const String entry = Names[k] + u"=" + Values[k];
            Integer j = props->IndexOfName(Names[k]);
            if (j >= 0) {
                // The flag is read before Put and written back after it, so a replaced value stays
                // important, or not important, as it was.
                Integer important = props->GetIntObject(j);
                props->Put(j, entry);
                props->SetIntObject(j, important);
            } else
                props->AddUnicodeStringWithInt(entry, 0);
        }
        return;
    }
}

// ================================================================ TRVCSSReader

void TRVCSSReader::ReadCSS(const String& Text, TRVCSSList* Styles, Integer Priority, bool ReadProps,
                           const String& BasePath, TRVCSSReaderHost* HTMLReader) {
    Integer pos = 1;
    // ReadStyle returns false only when Pos is past the end. A true result means that text was
    // consumed, not that a rule was added, so an empty or dropped rule does not end the loop.
    while (ReadStyle(Text, pos, ReadProps, Priority, Styles, BasePath, HTMLReader)) {
    }
}

bool TRVCSSReader::ReadStyle(const String& Text, Integer& Pos, bool ReadProps, Integer Priority, TRVCSSList* Styles,
                             const String& BasePath, TRVCSSReaderHost* HTMLReader) {
    return ReadStyleAt(Text, Pos, ReadProps, Priority, Styles, BasePath, HTMLReader, 0);
}

// Reads one character at a time in two phases. The selector phase fills the buffer up to "{", and
// the declaration phase then splits the block into names and values up to "}". For "p{color:red}"
// the buffer "p" becomes the selector, ":" moves "color" into the name, and "}" stores
// "color=red". Pos is 1-based and is left where the next call must go on.
bool TRVCSSReader::ReadStyleAt(const String& Text, Integer& Pos, bool ReadProps, Integer Priority, TRVCSSList* Styles,
                               const String& BasePath, TRVCSSReaderHost* HTMLReader, Integer Depth) {
    const size_t n = Text.size();
    if (Pos < 1) Pos = 1;
    if (size_t(Pos) > n) return false;
    // Held by the smart pointer until it is handed to Styles, so a rule that is dropped at the
    // end, or an exception on the way, leaves nothing behind.
    auto rule = std::make_unique<TRVCSSItem>(Priority);
    rule->SetIsInline(ReadProps);
    // With ReadProps the text is a bare list of declarations without selector or braces, so the
    // selector phase is skipped.
    bool inSelector = !ReadProps;
    String buffer, name;
    Char quote = 0;
    // Open parentheses of the declaration value being read: a ";" inside "url(...)" or another
    // function (an unquoted "data:" address) belongs to the value.
    Integer parens = 0;
    TBracketTracker brackets;
    auto append = [&](Char C) {
        buffer.push_back(C);
        if (inSelector) brackets.Add(C);
    };
    bool stopped = false, closesGroup = false;
    size_t i = size_t(Pos) - 1;
    while (i < n && !stopped && !closesGroup) {
        const Char c = Text[i];
        // Within quotes each character is kept as it is, including ";", "{" and "}", until the
        // same quote character returns.
        if (quote != 0) {
            append(c);
            if (c == quote) quote = 0;
            ++i;
            continue;
        }
        switch (c) {
        // Line breaks and tabs become blanks, since the selector list and the "@import" statement
        // are later split and trimmed as one line of text.
        case u'\t':
        case u'\n':
        case u'\r':
            append(u' ');
            break;
        case u'"':
        case u'\'':
            quote = c;
            append(c);
            break;
        case u'/':
            if (i + 1 < n && Text[i + 1] == u'*') {
                // The comment vanishes without leaving a blank, and the index already points
                // behind it, so the common step at the end of the loop must be passed over.
                i = SkipComment(Text, i);
                continue;
            }
            append(c);
            break;
        case u':':
            // Only the first ":" of a declaration ends the name; later ones, as in
            // "url(http:...)", belong to the value. In a selector the colon introduces a
            // pseudo-class and is kept.
            if (inSelector || !name.empty()) append(c);
            else {
                name = rtl::Trim(buffer);
                buffer.clear();
            }
            break;
        case u';':
            if (!inSelector && parens > 0) {
                append(c);
                break;
            }
            // "@import url(a;b.css);": the ";" inside the unquoted address does not end it.
            if (inSelector && !brackets.Balanced() && RVStartsWithText(rtl::TrimLeft(buffer), u"@import")) {
                append(c);
                break;
            }
            // Text without a ":" has no name and is dropped, so one malformed declaration costs
            // nothing but itself.
            if (!inSelector) {
                if (!name.empty()) AddDeclaration(rule.get(), name, buffer, BasePath);
                name.clear();
                buffer.clear();
            } else {
                // A statement that ends in ";" before any block comes here whatever it is;
                // ReadImport ignores those that are not "@import", such as "@charset".
                ReadImport(rtl::Trim(buffer), BasePath, HTMLReader);
                buffer.clear();
                brackets.Reset();
            }
            break;
        case u'{':
            // A "{" among the declarations removes the rule's selectors. What was read may still
            // be stored, but AddFromList then finds no selector in it and it matches no element.
            if (!inSelector) {
                rule->Selectors()->Clear();
                append(c);
                break;
            }
            {
                TRVStringList* selectors = rule->Selectors();
                selectors->Clear();
                bool balanced = brackets.Balanced() &&
                                selectors->ExtractFrom(rtl::TSysCharSet{','}, rtl::TSysCharSet{' '}, buffer,
                                                       rtl::TSysCharSet{'(', '['});
                // The "{" lies inside open quotes or brackets, so it is treated as ordinary
                // selector text and the selector phase goes on.
                if (!balanced) {
                    selectors->Clear();
                    append(c);
                    break;
                }
                selectors->TrimAllItems();
                buffer.clear();
                brackets.Reset();
                // An ordinary selector: what follows is a block of declarations. A text starting
                // with "@" needs the further decisions below.
                if (selectors->Count() == 0 || selectors->Strings(0).empty() || selectors->Strings(0)[0] != u'@') {
                    inSelector = false;
                    break;
                }
                if (IsDeclarationAtRule(LowerAscii(selectors->Strings(0)))) {
                    inSelector = false;
                    break;
                }
                Integer p = Integer(i) + 2;  // 1-based, after the "{"
                ReadGroup(Text, p, rule.get(), Styles, BasePath, HTMLReader, Depth);
                // The same rule object serves for the text after the group. Its selectors still
                // hold the group's heading and must go, or that heading could end up on the stored
                // rule.
                rule->Selectors()->Clear();
                // ReadGroup leaves p on the closing "}" of the group, or past the end of the text.
                // The brace is stepped over here, and reading goes on in the selector phase.
                i = size_t(p) - 1;
                if (i < n && Text[i] == u'}') ++i;
                continue;
            }
        case u'}':
            // The block ends here even if a "(" is still open, so an unclosed bracket can swallow
            // the remaining declarations of its own block but not the rules after it. The last
            // declaration needs no ";". At the top level, a stray "}" in the selector phase is
            // skipped.
            if (!inSelector) {
                if (!name.empty()) AddDeclaration(rule.get(), name, buffer, BasePath);
                stopped = true;
            } else if (Depth > 0) {
                // Inside a grouping block this "}" closes the block: the reading stops on it, so
                // that rules after a nested block are not read into the nested block's list.
                closesGroup = true;
                // Leaves the index on the "}" so that ReadGroup finds it there and ends its own
                // loop.
                continue;
            }
            break;
        case u'(':
        case u')':
            if (!inSelector) {
                // A ")" without an opening one is not counted; a negative count would throw off
                // the test made at the next ";".
                if (c == u'(') ++parens;
                else if (parens > 0) --parens;
            }
            append(c);
            break;
        default:
            append(c);
            break;
        }
        ++i;
    }
    // The text ended without "}": the declaration begun last is still kept. This is also how a
    // list of inline declarations normally ends.
    if (!stopped && !inSelector && !buffer.empty() && !name.empty()) AddDeclaration(rule.get(), name, buffer, BasePath);
    Pos = Integer(std::min(i, n)) + 1;
    TRVStringList* selectors = rule->Selectors();
    const bool noSelector = selectors->Count() == 0 || (!selectors->Strings(0).empty() && selectors->Strings(0)[0] == u'@');
    // Text that yielded neither a selector nor a property is dropped, for example the blanks at
    // the end of a sheet or an inline style without declarations. An ordinary rule with an empty
    // block, such as "p{}", is still added.
    if (noSelector && rule->Properties()->Count() == 0) return true;
    Styles->Add(rule.release());
    return true;
}

// Reads the rules of a grouping block into Styles if the group applies, or into a list that is
// thrown away. On entry Pos is just after "{"; on return it is on the matching "}", or past the
// end of the text if there is none. Rule is used only for its selectors, which hold the group's
// heading.
void TRVCSSReader::ReadGroup(const String& Text, Integer& Pos, TRVCSSItem* Rule, TRVCSSList* Styles,
                             const String& BasePath, TRVCSSReaderHost* HTMLReader, Integer Depth) {
    // ReadStyleAt and ReadGroup call each other once per nested block; this limit keeps deeply
    // nested text from using up the stack.
    if (Depth >= MaxGroupingDepth) {
        // Too deep: the block is skipped whole, Pos left on its closing "}" as after reading it.
        Pos = Integer(SkipBlock(Text, size_t(Pos) - 1)) + 1;
        return;
    }
    TRVStringList* selectors = Rule->Selectors();
    const String first = LowerAscii(selectors->Strings(0));
    TRVCSSList* target = nullptr;
    std::unique_ptr<TRVCSSList> dropped;
    // The rules of a layer are added as if they stood outside it; the layer's name and order play
    // no part.
    if (RVStartsWithText(first, u"@layer"))
        target = Styles;
    else if (RVStartsWithText(first, u"@media")) {
        // Cuts off the six characters of "@media", so that the list holds just the queries,
        // already split at commas. Without a host to ask, the group is accepted.
        selectors->Put(0, first.substr(6));
        if (!HTMLReader || HTMLReader->CheckMediaQueries(selectors)) target = Styles;
    }
    if (!target) {
        // A group that is not accepted is still read rule by rule, since that is how Pos gets to
        // its end. The list owns the rules and deletes them when this method returns.
        dropped = std::make_unique<TRVCSSList>(true);
        target = dropped.get();
    }
    const size_t n = Text.size();
    for (;;) {
        // Blanks and comments are passed over here so that the closing "}" is recognised in front
        // of the next rule and not inside ReadStyleAt.
        size_t i = size_t(Pos) - 1;
        while (i < n) {
            if (IsCSSBlank(Text[i])) ++i;
            else if (Text[i] == u'/' && i + 1 < n && Text[i + 1] == u'*') i = SkipComment(Text, i);
            else break;
        }
        if (i >= n) {
            Pos = Integer(n) + 1;
            return;
        }
        // This test has to precede the call below: at a nested depth ReadStyleAt stops on such a
        // "}" without moving Pos, and the loop would never end.
        if (Text[i] == u'}') {
            Pos = Integer(i) + 1;
            return;
        }
        Pos = Integer(i) + 1;
        // The raised depth tells ReadStyleAt that a "}" in the selector phase closes this group.
        // Its result is not needed, because the loop checks for the end of the text itself.
        ReadStyleAt(Text, Pos, false, 0, target, BasePath, HTMLReader, Depth + 1);
    }
}

void TRVCSSReader::ReadImport(const String& Statement, const String& BasePath, TRVCSSReaderHost* HTMLReader) {
    // "@import" takes indexes 0 to 6 and the required blank index 7, so the arguments begin at
    // index 8.
    if (Statement.size() < 8 || !RVStartsWithText(Statement, u"@import") || !IsCSSBlank(Statement[7])) return;
    TRVStringList items;
    // Splits the arguments at blanks while keeping bracketed text together, so "url(a b.css)
    // screen" gives two items.
    items.ExtractFrom(rtl::TSysCharSet{' '}, rtl::TSysCharSet{' ', '\t'}, Statement.substr(8), rtl::TSysCharSet{'('});
    items.TrimAllItems();
    if (items.Count() == 0) return;
    String location;
    const String& first = items.Strings(0);
    auto unquote = [](const String& S, String& Out) {
        // Needs the same quote character at both ends. The length test keeps a lone quote from
        // being taken for its own partner.
        if (S.size() >= 2 && (S[0] == u'"' || S[0] == u'\'') && S.back() == S[0]) {
            Out = S.substr(1, S.size() - 2);
            return true;
        }
        return false;
    };
    if (RVStartsWithText(first, u"url(") && first.back() == u')') {
        // Takes off "url(" and ")", five characters in all: "url(a.css)" has 10 characters, so 5
        // are taken from index 4, which gives "a.css". An empty "url()" gives an empty location
        // and is refused below.
        location = rtl::Trim(first.substr(4, first.size() - 5));
        String inner;
        if (unquote(location, inner)) location = inner;
    } else if (!unquote(first, location))
        return;
    if (location.empty()) return;
    Integer k = 1;
    // A "layer" or "layer(name)" item is stepped over, and the sheet is loaded like any other.
    if (k < items.Count() && RVStartsWithText(items.Strings(k), u"layer")) ++k;
    // Conditions of this kind are not evaluated, so an import that carries one is not loaded.
    if (k < items.Count() && RVStartsWithText(items.Strings(k), u"supports(")) return;
    String media;
    // What remains is the media query, joined again with blanks. If nothing remains, the import
    // applies without asking the host.
    for (; k < items.Count(); ++k) media += items.Strings(k) + u" ";
    if (!HTMLReader || (!media.empty() && !HTMLReader->CheckMediaQueriesStr(media))) return;
    // The address is relative to the importing sheet, hence BasePath. The host's LoadExternalCSS
    // applies the limits and the cycle check.
    HTMLReader->LoadExternalCSS(RVExpandRelativePath(location, BasePath), 0);
}

// ================================================================ TRVCSSCompoundSelector

namespace {

// The position in the name is not considered, so a name may also begin with a digit. Characters
// from 0x80 up count as letters.
bool IsIdentChar(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'-' ||
           C == u'_' || C >= 0x80;
}

// Characters that end a compound selector. The comma is not among them, because the selector list
// was split at commas when the rule was read.
bool IsEndChar(Char C) { return IsCSSBlank(C) || C == u'+' || C == u'>' || C == u'~'; }

// An escape at S[I] ("\"): on true, Text is its characters and Next the index after it.
bool ReadEscape(const String& S, size_t I, String& Text, size_t& Next) {
    if (S.size() - I - 1 < 2) return false;  // fewer than two characters follow
    const Char first = S[I + 1];
    if (IsCSSBlank(first)) return false;
    auto isHex = [](Char c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    if (!isHex(first)) {
        Text = String(1, first);
        Next = I + 2;
        return true;
    }
    Cardinal code = 0;
    size_t j = I + 1, digits = 0;
    while (j < S.size() && digits < 6 && isHex(S[j])) {
        Char c = S[j];
        // Setting bit 0x20 turns "A" to "F" into lower case, so "B" and "b" both give 11.
        code = code * 16 + Cardinal(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        ++j;
        ++digits;
    }
    if (code == 0) return false;
    // One blank may close a short hexadecimal escape and is swallowed with it: "\31 a" gives the
    // character "1", and reading goes on at "a".
    if (digits < 6 && j < S.size() && IsCSSBlank(S[j])) ++j;
    // Codes beyond the Unicode range and lone surrogates are replaced by U+FFFD, so the conversion
    // below gets a valid code point.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    Text = RVCodePointToUnicode(code);
    Next = j;
    return true;
}

// Lists are created at their first entry, so a null pointer means that the selector has no such
// part. IsSupported and IsTagMatched rely on this.
TRVStringList* EnsureList(std::unique_ptr<TRVStringList>& L) {
    if (!L) L = std::make_unique<TRVStringList>();
    return L.get();
}

// Removes a leading "|" or "*|" (the namespace part).
String WithoutNamespace(const String& S) {
    // A named prefix, as in "svg|a", is not removed and stays part of the name.
    if (!S.empty() && S[0] == u'|') return S.substr(1);
    if (S.size() >= 2 && S[0] == u'*' && S[1] == u'|') return S.substr(2);
    return S;
}

// Parses the argument of nth-child(): "odd", "even" or An+B.
bool ParseNthChild(const String& Arg, Integer& A, Integer& B) {
    // Expects the text trimmed and in lower case, as ApplyPseudoClasses passes it. The result
    // stands for the positions A*n+B with n from 0, counted from 1: "odd" is 2n+1, "-n+3" gives A
    // = -1 and B = 3, and a plain "5" gives A = 0 and B = 5.
    if (Arg == u"odd") {
        A = 2;
        B = 1;
        return true;
    }
    if (Arg == u"even") {
        A = 2;
        B = 0;
        return true;
    }
    const size_t n = Arg.size();
    size_t i = 0;
    String aText, bText;
    bool hasN = false;
    // Before "n": an optional sign first, then digits.
    while (i < n) {
        Char c = Arg[i];
        if ((c == u'+' || c == u'-') && aText.empty()) aText.push_back(c);
        else if (c >= u'0' && c <= u'9') aText.push_back(c);
        else if (c == u'n') {
            hasN = true;
            ++i;
            break;
        } else
            return false;
        ++i;
    }
    auto toInt = [](const String& T, Integer& V) {
        if (T.empty()) {
            V = 0;
            return true;
        }
        long long v = 0;
        size_t k = 0;
        bool neg = false;
        if (T[0] == u'+' || T[0] == u'-') {
            neg = T[0] == u'-';
            k = 1;
        }
        if (k == T.size()) return false;
        for (; k < T.size(); ++k) {
            v = v * 10 + (T[k] - u'0');
            // Tested after each digit, so v cannot overflow however long the number is. 2147483648
            // itself passes here because with a minus sign it is still a valid Integer; the range
            // test after the sign settles it.
            if (v > 2147483648LL) return false;
        }
        if (neg) v = -v;
        if (v > INT_MAX || v < INT_MIN) return false;
        V = Integer(v);
        return true;
    };
    if (!hasN) {
        A = 0;
        return toInt(aText, B);
    }
    // A missing number before "n" means 1, so "n" and "+n" give 1 and "-n" gives -1.
    if (aText.empty() || aText == u"+") A = 1;
    else if (aText == u"-") A = -1;
    else if (!toInt(aText, A)) return false;
    // After "n": blanks, a sign, blanks, digits.
    while (i < n && IsCSSBlank(Arg[i])) ++i;
    if (i == n) {
        B = 0;
        return true;
    }
    if (Arg[i] != u'+' && Arg[i] != u'-') return false;
    // The sign is put in front of the digits without the blanks between them, so "2n - 3" passes
    // "-3" to the conversion.
    bText.push_back(Arg[i++]);
    while (i < n && IsCSSBlank(Arg[i])) ++i;
    if (i == n) return false;  // a lone sign
    for (; i < n; ++i) {
        if (Arg[i] < u'0' || Arg[i] > u'9') return false;
        bText.push_back(Arg[i]);
    }
    return toInt(bText, B);
}

}  // namespace

void TRVCSSCompoundSelector::Clear() {
    FTagName.clear();
    FClasses.reset();
    FAttributes.reset();
    FIDs.reset();
    FPseudoClasses.reset();
    FNthChildList.reset();
    FIsFirstChild = FIsRoot = false;
}

// Reads one compound selector, such as "p.a[lang]", starting at the 1-based position P after any
// blanks. On success P is on the character that ended it, or one past the end of the text. On
// failure the object may be partly filled, so the caller must discard it.
bool TRVCSSCompoundSelector::Parse(const String& S, Integer& P) {
    Clear();
    const size_t n = S.size();
    size_t i = P < 1 ? 0 : size_t(P) - 1;
    while (i < n && IsCSSBlank(S[i])) ++i;
    if (i >= n) {
        P = Integer(i) + 1;
        return false;
    }
    // States: 0 element name, 1 ID, 2 class, 3 pseudo-class, 4 attribute name, 5 after the
    // attribute name, 6 attribute value, 7 after the value, 8 after "]", 9 end of the compound.
    int state = 0;
    String buf;
    Char quote = 0;
    int depth = 0;
    auto finishType = [&]() {
        FTagName = WithoutNamespace(FTagName);
        // "*" is stored as an empty name, which places no condition on the element and adds
        // nothing to the specificity.
        if (FTagName == u"*") FTagName.clear();
    };
    // Adds the buffer to the list of the current state (1 ID, 2 class, 3 pseudo-class).
    auto commit = [&]() -> bool {
        if (state == 0) {
            finishType();
            return true;
        }
        // A marker without a name after it, as in "p." or "p##a", makes the whole compound
        // invalid.
        if (buf.empty()) return false;
        if (state == 1) EnsureList(FIDs)->Add(buf);
        else if (state == 2) EnsureList(FClasses)->Add(buf);
        else if (state == 3) EnsureList(FPseudoClasses)->Add(buf);
        buf.clear();
        return true;
    };
    auto commitAttrName = [&]() -> bool {
        String name = WithoutNamespace(buf);
        buf.clear();
        if (name.empty()) return false;
        // Stored as "name=" with the operator in the attached integer, so the list's name and
        // value access works even while there is no value. An operator or value that follows is
        // added to this last entry.
        EnsureList(FAttributes)->AddUnicodeStringWithInt(name + u"=", rvcssaoPresent);
        return true;
    };
    auto setOperator = [&](Integer Op) {
        TRVStringList* a = FAttributes.get();
        Integer last = a->Count() - 1;
        // The low byte holds the operator and the bits above it hold flags, so setting the
        // operator must leave the upper bits alone.
        a->SetIntObject(last, (a->GetIntObject(last) & ~0xFF) | Op);
    };
    auto commitValue = [&]() {
        TRVStringList* a = FAttributes.get();
        Integer last = a->Count() - 1;
        // Operator and flags are saved before the entry's text is replaced and then set again, so
        // they do not depend on what Put does with the integer.
        Integer obj = a->GetIntObject(last);
        a->Put(last, a->Strings(last) + buf);
        a->SetIntObject(last, obj);
        buf.clear();
    };
    auto operatorOf = [](Char c) -> Integer {
        switch (c) {
        case u'~': return rvcssaoIncludes;
        case u'^': return rvcssaoPrefix;
        case u'$': return rvcssaoSuffix;
        case u'*': return rvcssaoSubstring;
        case u'|': return rvcssaoDashMatch;
        }
        return -1;
    };
    bool ok = true;
    while (i < n && state != 9 && ok) {
        const Char c = S[i];
        const Char next = i + 1 < n ? S[i + 1] : Char(0);
        // A double bar ends the compound, while a single "|" separates a namespace from a name.
        const bool doubleBar = c == u'|' && next == u'|';
        // Escapes (except inside a quoted pseudo-class argument, where the text is kept).
        if (c == u'\\' && !(state == 3 && (quote != 0 || depth > 0))) {
            String esc;
            size_t after;
            if (ReadEscape(S, i, esc, after)) {
                // In these states only an operator, a flag, "]" or the next part may follow, so an
                // escaped character has no place.
                if (state == 5 || state == 7 || state == 8) {
                    ok = false;
                    break;
                }
                // Escaped characters go straight into the name without passing the state switch,
                // so in ".a\.b" the second dot does not end the class, which becomes "a.b".
                if (state == 0) FTagName += esc;
                else buf += esc;
                i = after;
                continue;
            }
        }
        switch (state) {
        case 0:
            if (IsIdentChar(c) || c == u'*') FTagName.push_back(c);
            else if (IsEndChar(c) || doubleBar) {
                finishType();
                state = 9;
                // Leaves the index on the ending character, because the caller must see it to know
                // which combinator follows.
                continue;
            } else if (c == u'#' || c == u'.' || c == u':' || c == u'[') {
                finishType();
                state = c == u'#' ? 1 : c == u'.' ? 2 : c == u':' ? 3 : 4;
            } else if (c == u'|') FTagName.push_back(c);
            else
                ok = false;
            break;
        case 1:
        case 2:
            if (IsIdentChar(c)) buf.push_back(c);
            else if (IsEndChar(c) || doubleBar) {
                ok = commit();
                state = 9;
                continue;
            } else if (c == u'#' || c == u'.' || c == u':' || c == u'[') {
                ok = commit();
                state = c == u'#' ? 1 : c == u'.' ? 2 : c == u':' ? 3 : 4;
            } else
                ok = false;
            break;
        case 3:
            if (quote != 0) {
                buf.push_back(c);
                if (c == quote) quote = 0;
            } else if (depth > 0) {
                // The whole argument is kept with its blanks and nested brackets up to the
                // matching ")", so "nth-child(2n + 1)" becomes one entry.
                buf.push_back(c);
                if (c == u'(') ++depth;
                else if (c == u')') --depth;
                else if (c == u'"' || c == u'\'') quote = c;
            } else if (IsIdentChar(c)) buf.push_back(c);
            else if (c == u'(') {
                buf.push_back(c);
                ++depth;
            } else if (IsEndChar(c) || doubleBar) {
                ok = commit();
                state = 9;
                continue;
            } else if (c == u'#' || c == u'.' || c == u'[') {
                ok = commit();
                state = c == u'#' ? 1 : c == u'.' ? 2 : 4;
            } else if (c == u':') {
                // With "::before" the second colon finds an empty buffer and is kept as the first
                // character, giving ":before". ApplyPseudoClasses does not know that name, so the
                // selector is refused later. With ":a:b" the colon instead stores "a" and starts
                // the next name.
                if (buf.empty()) buf.push_back(c);
                else ok = commit();
            } else
                ok = false;
            break;
        case 4:
            if (IsCSSBlank(c)) {
                if (!buf.empty()) {
                    ok = commitAttrName();
                    state = 5;
                }
            } else if (c == u'=') {
                ok = commitAttrName();
                if (ok) setOperator(rvcssaoEquals);
                state = 6;
            } else if (operatorOf(c) >= 0 && next == u'=') {
                // The "=" behind it makes the character part of an operator, as in "[lang|=en]";
                // without it "|" and "*" belong to the name. This test must therefore come before
                // the one for the bare characters.
                ok = commitAttrName();
                if (ok) setOperator(operatorOf(c));
                ++i;
                state = 6;
            } else if (c == u'*' || c == u'|') {
                if (!buf.empty() && !(buf == u"*" && c == u'|')) ok = commitAttrName();
                buf.push_back(c);
            } else if (c == u']') {
                ok = commitAttrName();
                state = 8;
            } else if (IsIdentChar(c)) buf.push_back(c);
            else
                ok = false;
            break;
        case 5:
            if (IsCSSBlank(c)) {
            } else if (c == u'=') {
                setOperator(rvcssaoEquals);
                state = 6;
            } else if (operatorOf(c) >= 0 && next == u'=') {
                setOperator(operatorOf(c));
                ++i;
                state = 6;
            } else if (c == u']')
                state = 8;
            else
                ok = false;
            break;
        case 6:
            if (quote != 0) {
                // The value is stored at the closing quote even when it is empty, and until then
                // blanks and "]" are part of it.
                if (c == quote) {
                    quote = 0;
                    commitValue();
                    state = 7;
                } else
                    buf.push_back(c);
            } else if (IsCSSBlank(c)) {
                if (!buf.empty()) {
                    commitValue();
                    state = 7;
                }
            } else if (c == u'"' || c == u'\'') {
                // A quote may only open a value, not appear in the middle of an unquoted one.
                if (buf.empty()) quote = c;
                else ok = false;
            } else if (c == u']') {
                commitValue();
                state = 8;
            } else if (IsIdentChar(c)) buf.push_back(c);
            else
                ok = false;
            break;
        case 7:
            if (IsCSSBlank(c)) {
            } else if (c == u']')
                state = 8;
            else if ((c == u'i' || c == u's') && next == u']') {
                // In [type="a" i] the flag is added to the operator already stored. An "s" is
                // accepted and changes nothing, as comparing with regard to case is the default.
                if (c == u'i') {
                    TRVStringList* a = FAttributes.get();
                    a->SetIntObject(a->Count() - 1, a->GetIntObject(a->Count() - 1) | rvcssaoCaseInsensitive);
                }
                ++i;
                state = 8;
            } else
                ok = false;
            break;
        case 8:
            if (c == u'#') state = 1;
            else if (c == u'.') state = 2;
            else if (c == u'[') state = 4;
            else if (IsEndChar(c) || doubleBar) {
                state = 9;
                continue;
            } else
                ok = false;
            break;
        }
        ++i;
    }
    P = Integer(i) + 1;
    // Text that ends inside quotes or an open bracket is refused, even if the part read so far
    // would be usable.
    if (!ok || quote != 0 || depth != 0) return false;
    switch (state) {
    case 0:
        finishType();
        return true;
    case 1:
    case 2:
    case 3:
        return commit();
    case 8:
    case 9:
        return true;
    // The text ended inside "[...]", as in "a[href".
    default:
        return false;
    }
}

// Turns the pseudo-classes that can be tested into fields and removes them from the text list.
// What stays in the list was not understood, and this makes IsSupported refuse the selector.
void TRVCSSCompoundSelector::ApplyPseudoClasses() {
    if (!FPseudoClasses) return;
    // Runs backwards because deleting an entry moves the later ones down.
    for (Integer k = FPseudoClasses->Count() - 1; k >= 0; --k) {
        const String pc = RVLowerCaseW(FPseudoClasses->Strings(k));
        bool applied = false;
        if (pc == u"root") {
            FIsRoot = true;
            applied = true;
        } else if (pc == u"first-child") {
            FIsFirstChild = true;
            applied = true;
        } else if (pc.compare(0, 10, u"nth-child(") == 0) {
            // The argument runs to the matching ")"; nothing may follow it.
            size_t depth = 1, j = 10;
            Char quote = 0;
            for (; j < pc.size(); ++j) {
                Char c = pc[j];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == u'"' || c == u'\'')
                    quote = c;
                else if (c == u'(')
                    ++depth;
                else if (c == u')' && --depth == 0)
                    break;
            }
            Integer a, b;
            // For "nth-child(2n+1)" the argument starts at index 10 and the matching ")" is at
            // index 14, so four characters are taken. As 14 + 1 equals the length, nothing follows
            // the bracket. If the argument is invalid, the entry stays in the list.
            if (j + 1 == pc.size() && ParseNthChild(rtl::Trim(pc.substr(10, j - 10)), a, b)) {
                if (!FNthChildList) FNthChildList = std::make_unique<TRVList>();
                FNthChildList->Add(new TRVNthChildItem(a, b));
                applied = true;
            }
        }
        if (applied) FPseudoClasses->Delete(k);
    }
    // An empty list must become null, since the tests elsewhere look at the pointer and not at the
    // count.
    if (FPseudoClasses->Count() == 0) FPseudoClasses.reset();
}

// Has to run once after Parse and before matching, because it also converts the pseudo-classes;
// IsTagMatched rejects each element as long as unconverted ones remain. Two or more IDs are
// refused because matching compares only the first.
bool TRVCSSCompoundSelector::IsSupported() {
    ApplyPseudoClasses();
    return !FPseudoClasses && !(FIDs && FIDs->Count() > 1);
}

Cardinal TRVCSSCompoundSelector::GetSpecificity() const {
    // An ID weighs 65536, a class or attribute 256 and an element name 1, so "p#x.a.b" gives 65536
    // + 512 + 1 = 66049. The sum is kept in 64 bits and capped, so a very long selector cannot
    // wrap round to a small weight.
    uint64_t r = 0;
    if (FIDs) r += 65536ull * uint64_t(FIDs->Count());
    r += 256ull * uint64_t((FClasses ? FClasses->Count() : 0) + (FAttributes ? FAttributes->Count() : 0));
    if (!FTagName.empty()) r += 1;
    return Cardinal(std::min<uint64_t>(r, 0xFFFFFFFFull));
}

// Tests the element alone, from the cheap conditions to the costly ones, and leaves at the first
// that fails. ParentCount is the number of its ancestors, so zero marks the root.
bool TRVCSSCompoundSelector::IsTagMatched(const TCustomRVTagInfo* TagInfo, Integer ParentCount) const {
    const TRVTagInfo* tag = static_cast<const TRVTagInfo*>(TagInfo);
    if (FPseudoClasses) return false;
    if (FIsRoot && ParentCount != 0) return false;
    if (FIsFirstChild && tag->IndexInParent() != 0) return false;
    if (FNthChildList) {
        // IndexInParent counts from 0 and the CSS position from 1. The wider type keeps the
        // subtraction of B below from overflowing.
        const long long p = (long long)tag->IndexInParent() + 1;
        for (Integer k = 0; k < FNthChildList->Count(); ++k) {
            const TRVNthChildItem* nth = static_cast<const TRVNthChildItem*>(FNthChildList->Get(k));
            if (nth->A == 0) {
                if (p != nth->B) return false;
            } else {
                // The quotient is the n of A*n+B and must be whole and not negative. For 2n+1,
                // position 5 gives d = 4 and n = 2, a match, while position 4 gives d = 3 and
                // fails. For -n+3, position 2 gives d = -1 and n = 1, a match, while position 5
                // gives n = -2 and fails.
                const long long d = p - nth->B;
                if (d % nth->A != 0 || d / nth->A < 0) return false;
            }
        }
    }
    if (!FTagName.empty() && !SameTextW(FTagName, tag->TagName())) return false;
    if (FIDs && FIDs->Count() > 0 && !SameTextW(FIDs->Strings(0), tag->ID())) return false;
    if (FClasses && FClasses->Count() > 0) {
        const TRVStringList* classes = tag->Classes();
        if (!classes) return false;
        // The element must have each class the selector names; further classes on the element do
        // not matter.
        for (Integer k = 0; k < FClasses->Count(); ++k)
            if (!ListHasText(classes, FClasses->Strings(k))) return false;
    }
    if (FAttributes && FAttributes->Count() > 0) {
        const TRVStringList* attrs = tag->Attributes();
        if (!attrs || attrs->Count() == 0) return false;
        for (Integer k = 0; k < FAttributes->Count(); ++k) {
            const Integer code = FAttributes->GetIntObject(k);
            const String name = FAttributes->Names(k);
            const Integer at = attrs->IndexOfName(name);
            if (at < 0) return false;
            const Integer op = code & 0xFF;
            // For a bare "[name]" the presence of the attribute, just established, is enough.
            if (op == rvcssaoPresent) continue;
            String want = FAttributes->ValueFromIndex(k);
            String have = attrs->ValueFromIndex(at);
            if (code & rvcssaoCaseInsensitive) {
                want = RVLowerCaseW(want);
                have = RVLowerCaseW(have);
            }
            bool match = false;
            switch (op) {
            case rvcssaoEquals: match = have == want; break;
            case rvcssaoIncludes: {
                if (want.empty()) {
                    match = true;
                    break;
                }
                // The element value's items, split at blanks, looked up without regard to case.
                TRVStringList words;
                size_t a = 0;
                while (a < have.size()) {
                    while (a < have.size() && IsCSSBlank(have[a])) ++a;
                    size_t b = a;
                    while (b < have.size() && !IsCSSBlank(have[b])) ++b;
                    if (b > a) words.Add(have.substr(a, b - a));
                    a = b;
                }
                match = ListHasText(&words, want);
                break;
            }
            case rvcssaoPrefix: match = have.compare(0, want.size(), want) == 0 && have.size() >= want.size(); break;
            case rvcssaoSuffix:
                match = have.size() >= want.size() && have.compare(have.size() - want.size(), want.size(), want) == 0;
                break;
            case rvcssaoSubstring: match = have.find(want) != String::npos; break;
            case rvcssaoDashMatch:
                // "en" matches "en" and "en-US" but not "english", because the character after the
                // prefix must be a hyphen.
                match = have == want || (have.size() > want.size() && have.compare(0, want.size(), want) == 0 &&
                                         have[want.size()] == u'-');
                break;
            default: match = false;
            }
            if (!match) return false;
        }
    }
    return true;
}

// ================================================================ TRVCSSComplexSelector

bool TRVCSSComplexSelector::Parse(const String& S) {
    // Starting from empty lets the object be parsed again. A text of blanks alone gives true with
    // no compounds, so the caller has to check the count as well.
    Clear();
    FSpecificity = 0;
    if (S.empty()) return false;
    const size_t n = S.size();
    // A compound may begin only at the start of the text or after a blank; after ">" the branch
    // below lets it begin at once.
    bool canStart = true;
    size_t i = 0;
    while (i < n) {
        const Char c = S[i];
        TRVCSSSelectorCombinator combinator;
        Integer p;
        if (IsCSSBlank(c)) {
            canStart = true;
            ++i;
            continue;
        }
        if (c == u'>') {
            if (Count() == 0) return false;
            // The 1-based position just after the ">". The compound's own Parse skips blanks
            // there, and if nothing follows, it fails and the selector is refused.
            p = Integer(i) + 2;
            combinator = rvssscChild;
        } else if (canStart) {
            p = Integer(i) + 1;
            combinator = rvssscDescendant;
        } else
            return false;
        canStart = false;
        auto compound = std::make_unique<TRVCSSCompoundSelector>();
        // One part that cannot be read or tested discards the whole selector, because matching
        // without it would apply the rule to elements it does not name.
        if (!compound->Parse(S, p) || !compound->IsSupported()) {
            Clear();
            return false;
        }
        // The combinator is kept on the right-hand compound and tells how that compound is tied to
        // the one on its left.
        compound->SetCombinator(combinator);
        Add(compound.release());
        // Step back onto the character that ended the compound; the loop then moves past it.
        i = size_t(p) - 1;
        if (i >= n) break;
        if (IsCSSBlank(S[i])) continue;
        // The ">" is left for the next turn. For "a + b" the "+" itself is taken as the start of a
        // compound, which comes out empty and ends on the same "+", so it is refused below.
        if (S[i] == u'>') continue;
        // Any other character right after a compound ('+', '~', '|') is refused.
        return Clear(), false;
    }
    uint64_t total = 0;
    for (Integer k = 0; k < Count(); ++k) total += GetItem(k)->GetSpecificity();
    FSpecificity = Cardinal(std::min<uint64_t>(total, 0xFFFFFFFFull));
    return true;
}

// Works from right to left: the last compound must match the element, and the others must match
// its ancestors. Context holds the ancestors from the root down, with the parent last and without
// the element itself. An ancestor at position p therefore has p ancestors of its own, which is the
// number passed for it.
bool TRVCSSComplexSelector::IsTagMatched(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context) const {
    const TRVTagInfoStack* stack = static_cast<const TRVTagInfoStack*>(Context);
    const Integer count = stack ? stack->Count() : 0;
    const Integer last = Count() - 1;
    if (last < 0) return false;
    if (!GetItem(last)->IsTagMatched(TagInfo, count)) return false;
    if (last == 0) return true;
    Integer p = count - 1;
    for (Integer k = last - 1; k >= 0; --k) {
        if (p < 0) return false;
        const TRVCSSCompoundSelector* compound = GetItem(k);
        // The combinator between the compounds k and k + 1 is stored on k + 1. A child combinator
        // allows just the ancestor at p, while a descendant one lets the search move up from
        // there.
        if (GetItem(k + 1)->Combinator() == rvssscChild) {
            if (!compound->IsTagMatched(stack->GetItem(p), p)) return false;
        } else {
            while (p >= 0 && !compound->IsTagMatched(stack->GetItem(p), p)) --p;
            if (p < 0) return false;
        }
        // Moves above the ancestor just used, so that one element cannot serve for two compounds.
        --p;
    }
    return true;
}

// ================================================================ TRVCSSComplexSelectorList

void TRVCSSComplexSelectorList::AddFromList(const TRVCSSList* List, Integer FromIndex) {
    // FromIndex lets a caller add only the rules that were appended to List since the last call.
    // The selectors keep pointers to the rules and GetMatchedRules hands them out, so the rules
    // must outlive this list.
    for (Integer r = std::max(FromIndex, 0); r < List->Count(); ++r) {
        TRVCSSItem* rule = List->GetItem(r);
        const TRVStringList* selectors = rule->Selectors();
        for (Integer k = 0; k < selectors->Count(); ++k) {
            auto selector = std::make_unique<TRVCSSComplexSelector>(rule);
            // Selectors that cannot be parsed are left out one by one, so the other selectors of
            // the same rule still count.
            if (selector->Parse(selectors->Strings(k)) && selector->Count() > 0) Add(selector.release());
        }
    }
    std::vector<TRVCSSComplexSelector*> items;
    items.reserve(size_t(Count()));
    for (Integer k = 0; k < Count(); ++k) items.push_back(GetItem(k));
    // Sorts from weakest to strongest by priority, then specificity, then order of addition, so
    // ".a" (256) comes after "p" (1) at equal priority. Selectors from earlier calls are sorted
    // again together with the new ones.
    std::stable_sort(items.begin(), items.end(), [](const TRVCSSComplexSelector* a, const TRVCSSComplexSelector* b) {
        if (a->CSSItem()->Priority() != b->CSSItem()->Priority()) return a->CSSItem()->Priority() < b->CSSItem()->Priority();
        if (a->Specificity() != b->Specificity()) return a->Specificity() < b->Specificity();
        return a->CSSItem()->Index() < b->CSSItem()->Index();
    });
    for (Integer k = 0; k < Count(); ++k) Put(k, items[size_t(k)]);
    // Must come after the sorting, because the index stores positions in the sorted list.
    BuildIndex();
}

// Packs a short name into one number, six bits per character: ten characters need 60 bits. Letters
// give 1 to 26 and digits 27 to 36; zero is not used, so names of different lengths cannot share a
// key. "h1" gives 8 * 64 + 28 = 540. Other characters, such as a hyphen, make it return false, and
// the caller has to look the name up as text.
bool RVPackElementName(const String& Name, bool FoldCase, uint64_t& Key) {
    if (Name.empty() || Name.size() > 10) return false;
    Key = 0;
    for (Char c : Name) {
        unsigned v;
        if (c >= u'a' && c <= u'z') v = unsigned(c - u'a') + 1;
        else if (FoldCase && c >= u'A' && c <= u'Z') v = unsigned(c - u'A') + 1;
        else if (c >= u'0' && c <= u'9') v = unsigned(c - u'0') + 27;
        else return false;
        Key = (Key << 6) | v;
    }
    return true;
}

namespace {
bool IsAsciiText(const String& S) {
    for (Char c : S)
        if (c >= 0x80) return false;
    return true;
}
// A hash of a lower-cased ASCII name with its kind ('t' element name, '#' ID, '.' class).
size_t AncestorKey(Char Kind, const String& Name) { return std::hash<String>{}(Kind + LowerAscii(Name)); }
}  // namespace

// Files each selector once, under a name from its last compound, because that is the part the
// element itself must match. An ID is preferred to a class and a class to an element name, as the
// rarer name leaves fewer candidates. Positions are added in rising order, so each list is in
// cascade order.
void TRVCSSComplexSelectorList::BuildIndex() {
    FByID.clear();
    FByClass.clear();
    FByTag.clear();
    FByPackedTag.clear();
    FOthers.clear();
    for (Integer i = 0; i < Count(); ++i) {
        const TRVCSSComplexSelector* sel = GetItem(i);
        // AddFromList lets in only selectors with at least one compound, so there is a last one.
        const TRVCSSCompoundSelector* last = sel->GetItem(sel->Count() - 1);
        // Names with other than ASCII letters are compared with the full case folding: such
        // selectors stay in the list that every element tries.
        if (last->IDs() && last->IDs()->Count() > 0 && IsAsciiText(last->IDs()->Strings(0)))
            FByID[LowerAscii(last->IDs()->Strings(0))].push_back(i);
        else if (last->Classes() && last->Classes()->Count() > 0 && IsAsciiText(last->Classes()->Strings(0)))
            FByClass[LowerAscii(last->Classes()->Strings(0))].push_back(i);
        else if (!last->TagName().empty() && IsAsciiText(last->TagName()))
            FByTag[LowerAscii(last->TagName())].push_back(i);
        else
            FOthers.push_back(i);
    }
    // The packed map points to the position lists held inside FByTag. This is done after FByTag is
    // complete, and both maps are cleared together when the index is rebuilt.
    for (const auto& [name, positions] : FByTag) {
        uint64_t key = 0;
        if (RVPackElementName(name, true, key)) FByPackedTag[key] = &positions;
    }
    // The ancestors each selector needs: one name per compound before the last, when every
    // combinator is a descendant or child one.
    FRequired.assign(size_t(Count()), {});
    for (Integer i = 0; i < Count(); ++i) {
        const TRVCSSComplexSelector* sel = GetItem(i);
        std::vector<size_t> need;
        bool usable = true;
        // The last compound is left out, since the element and not an ancestor must match it. A
        // compound without a usable name, such as "*", simply adds no requirement.
        for (Integer k = 0; k + 1 < sel->Count() && usable; ++k) {
            const TRVCSSCompoundSelector* c = sel->GetItem(k);
            const TRVCSSCompoundSelector* next = sel->GetItem(k + 1);
            if (next->Combinator() != rvssscDescendant && next->Combinator() != rvssscChild) usable = false;
            if (c->Combinator() != rvssscDescendant && c->Combinator() != rvssscChild) usable = false;
            if (c->IDs() && c->IDs()->Count() > 0 && IsAsciiText(c->IDs()->Strings(0)))
                need.push_back(AncestorKey(u'#', c->IDs()->Strings(0)));
            else if (c->Classes() && c->Classes()->Count() > 0 && IsAsciiText(c->Classes()->Strings(0)))
                need.push_back(AncestorKey(u'.', c->Classes()->Strings(0)));
            else if (!c->TagName().empty() && IsAsciiText(c->TagName()))
                need.push_back(AncestorKey(u't', c->TagName()));
        }
        // Otherwise the entry stays empty, which demands nothing and lets the selector through the
        // ancestor filter.
        if (usable) FRequired[size_t(i)] = std::move(need);
    }
    FHasPositional = false;
    for (Integer i = 0; i < Count() && !FHasPositional; ++i) {
        const TRVCSSComplexSelector* sel = GetItem(i);
        for (Integer k = 0; k < sel->Count(); ++k)
            if (sel->GetItem(k)->IsFirstChild() || sel->GetItem(k)->NthChildList()) FHasPositional = true;
    }
    // The count and the first pointer serve as a cheap stamp. GetCandidates and
    // HasPositionalSelectors compare them with the current list to notice that it has changed
    // since it was indexed.
    FIndexedCount = Count();
    FIndexedFirst = Count() > 0 ? Get(0) : nullptr;
}

bool TRVCSSComplexSelectorList::HasPositionalSelectors() const {
    if (Count() == 0) return false;
    // With an outdated index the answer is not known, so true is returned as the cautious one.
    if (FIndexedCount != Count() || FIndexedFirst != Get(0)) return true;
    return FHasPositional;
}

void TRVCSSComplexSelectorList::GetCandidates(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context,
                                              std::vector<Integer>& Positions) const {
    GetCandidates(TagInfo, Positions);
    // Each early return from here on leaves the full list of candidates in place. The filter only
    // removes selectors that cannot match, so leaving it out costs time but does not change the
    // result. FRequired is read by position and so needs an index of the current size.
    const TRVTagInfoStack* stack = static_cast<const TRVTagInfoStack*>(Context);
    // A few candidates are matched faster than the ancestors' names are gathered.
    if (Positions.size() < 32 || !stack || stack->Count() > MaxFilteredDepth || FIndexedCount != Count()) return;
    std::vector<size_t> have;
    for (Integer e = 0; e < stack->Count(); ++e) {
        const TRVTagInfo* t = stack->GetItem(e);
        // The keys are made with ASCII lower-casing, which does not cover names with other
        // letters, so one such ancestor makes the filter give up.
        if (!IsAsciiText(t->TagName()) || !IsAsciiText(t->ID())) return;
        have.push_back(AncestorKey(u't', t->TagName()));
        if (!t->ID().empty()) have.push_back(AncestorKey(u'#', t->ID()));
        if (t->Classes())
            for (Integer k = 0; k < t->Classes()->Count(); ++k) {
                if (!IsAsciiText(t->Classes()->Strings(k))) return;
                have.push_back(AncestorKey(u'.', t->Classes()->Strings(k)));
            }
    }
    std::sort(have.begin(), have.end());
    size_t out = 0;
    for (Integer p : Positions) {
        bool ok = true;
        // A missing key proves that no ancestor has the needed name. All keys being present proves
        // nothing yet: neither the order of the ancestors nor child combinators are checked, and
        // two names may share a hash. IsTagMatched decides.
        for (size_t key : FRequired[size_t(p)])
            if (!std::binary_search(have.begin(), have.end(), key)) {
                ok = false;
                break;
            }
        // Compacts the list in place: out cannot run ahead of the entry being read, so nothing
        // unread is overwritten, and the cascade order is kept.
        if (ok) Positions[out++] = p;
    }
    Positions.resize(out);
}

void TRVCSSComplexSelectorList::GetMatchedRules(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context,
                                                std::vector<const TRVCSSItem*>& Rules) const {
    // Rules may already hold entries from the caller. New ones are appended, and duplicates are
    // looked for only among those added by this call.
    const size_t first = Rules.size();
    // The candidates' buffer is kept between calls (taken, so that a nested call makes its own).
    static thread_local std::vector<Integer> spare;
    std::vector<Integer> candidates = std::move(spare);
    GetCandidates(TagInfo, Context, candidates);
    for (Integer i : candidates) {
        const TRVCSSComplexSelector* sel = GetItem(i);
        const TRVCSSItem* rule = sel->CSSItem();
        // A rule with several matching selectors is added once. Testing this first also saves
        // matching its further selectors.
        if (std::find(Rules.begin() + std::ptrdiff_t(first), Rules.end(), rule) != Rules.end()) continue;
        if (sel->IsTagMatched(TagInfo, Context)) Rules.push_back(rule);
    }
    // Gives the buffer back with its capacity for the next call on this thread. If an exception
    // skips this line, the next call simply starts with an empty buffer.
    spare = std::move(candidates);
}

void TRVCSSComplexSelectorList::GetCandidates(const TCustomRVTagInfo* TagInfo, std::vector<Integer>& Positions) const {
    Positions.clear();
    const TRVTagInfo* tag = static_cast<const TRVTagInfo*>(TagInfo);
    // The index may be used only if the list is unchanged and the element's names are plain ASCII,
    // because its keys were lower-cased as ASCII. Otherwise all positions are returned, already in
    // cascade order, and the matching sorts them out.
    bool ascii = FIndexedCount == Count() && FIndexedFirst == (Count() > 0 ? Get(0) : nullptr) &&
                 IsAsciiText(tag->TagName()) && IsAsciiText(tag->ID());
    if (ascii && tag->Classes())
        for (Integer k = 0; k < tag->Classes()->Count(); ++k)
            if (!IsAsciiText(tag->Classes()->Strings(k))) ascii = false;
    if (!ascii) {
        Positions.resize(size_t(Count()));
        for (Integer i = 0; i < Count(); ++i) Positions[size_t(i)] = i;
        return;
    }
    // Each list of the index is in cascade order already: only positions taken from more than
    // one list need sorting.
    size_t lists = 0;
    auto add = [&](const std::unordered_map<String, std::vector<Integer>>& Map, const String& Key) {
        if (Key.empty() || Map.empty()) return;
        // Names are mostly lower-case already (element names always): no copy for them.
        const bool lower = std::none_of(Key.begin(), Key.end(), [](Char c) { return c >= u'A' && c <= u'Z'; });
        auto it = lower ? Map.find(Key) : Map.find(LowerAscii(Key));
        if (it == Map.end() || it->second.empty()) return;
        Positions.insert(Positions.end(), it->second.begin(), it->second.end());
        ++lists;
    };
    // Selectors without an indexed name could match whatever the element is called, so they are
    // candidates each time.
    Positions = FOthers;
    lists = FOthers.empty() ? 0 : 1;
    uint64_t packed = 0;
    // A name that cannot be packed is looked up as text. A packed name missing from its map has no
    // selectors, because BuildIndex packs the element names by the same rule.
    if (FByTag.empty() || !RVPackElementName(tag->TagName(), true, packed))
        add(FByTag, tag->TagName());
    else if (auto it = FByPackedTag.find(packed); it != FByPackedTag.end() && !it->second->empty()) {
        Positions.insert(Positions.end(), it->second->begin(), it->second->end());
        ++lists;
    }
    add(FByID, tag->ID());
    if (tag->Classes())
        for (Integer k = 0; k < tag->Classes()->Count(); ++k) add(FByClass, tag->Classes()->Strings(k));
    // A single list is already sorted and free of duplicates.
    if (lists <= 1) return;
    // Restores the cascade order across the joined lists, which GetMatchedRules depends on for the
    // order of its result. As each selector is filed in one list only, duplicates come from an
    // element that names the same class twice, as in class="a A".
    std::sort(Positions.begin(), Positions.end());
    Positions.erase(std::unique(Positions.begin(), Positions.end()), Positions.end());
}
