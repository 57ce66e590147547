// The CSS reader: style-sheet text into rules (selector texts and "name=value" declarations),
// selector texts into compound and complex selectors with their specificity, the cascade order,
// and the matching of selectors against an element and the stack of its open ancestors.
// Declaration values are not interpreted here.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"

// Empty bases of the element record and the element stack (fmxRVHtmlReader), so that selectors
// can be declared without the HTML reader's types.
// An element name of up to ten ASCII letters and digits packed six bits a character (never 0), a
// key cheaper to look up than the text; upper-case letters count as lower-case ones when
// FoldCase. False for other names (and for an upper-case letter without FoldCase).
bool RVPackElementName(const String& Name, bool FoldCase, uint64_t& Key);

class TCustomRVTagInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVTagInfo"; }
};
class TCustomRVTagInfoStack : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVTagInfoStack"; }
};

// What the CSS reader asks of the HTML reader that owns the rules: media-query tests and the
// reading of a style sheet file. LoadExternalCSS applies the limits on files that style sheets
// name (no network addresses, 16 nested sheets, 64 sheets per document, a sheet that is being
// read is not read again through its own imports) before DoLoadExternalCSS reads the file.
class TRVCSSReaderHost {
public:
    static constexpr Integer MaxNestedSheets = 16;
    static constexpr Integer MaxSheets = 64;

    virtual ~TRVCSSReaderHost() = default;
    // True when any query of the list applies (an empty list applies).
    virtual bool CheckMediaQueries(const TRVStringList* Queries) = 0;
    // The same for a comma-separated text (an empty text applies).
    virtual bool CheckMediaQueriesStr(const String& Queries) = 0;
    // Reads a style sheet into the document's rules, within the limits above.
    void LoadExternalCSS(const String& FileName, TRVCodePage DefaultCodePage);
    // Forgets the sheets read so far (a new document).
    void ResetExternalCSS();
    // Number of sheets read since the last reset.
    Integer ExternalCSSCount() const { return FSheetCount; }

protected:
    // Reads the file (a local file name, already made absolute) and its rules into the
    // document's rule list (TRVCSSReader::ReadCSS with priority 1).
    virtual void DoLoadExternalCSS(const String& FileName, TRVCodePage DefaultCodePage) = 0;

private:
    std::vector<String> FOpenSheets;  // the sheets being read, outermost first
    Integer FSheetCount = 0;
};

// One rule.
class TRVCSSItem : public rtl::TObject {
public:
    explicit TRVCSSItem(Integer APriority);
    String ClassName() const override { return u"TRVCSSItem"; }

    // The comma-separated selector texts, trimmed; empty for a "style" attribute.
    TRVStringList* Selectors() const { return FSelectors.get(); }
    // "name=value" per declaration in source order; the object slot holds 1 for important.
    TRVStringList* Properties() const { return FProperties.get(); }
    Integer Priority() const { return FPriority; }
    bool IsInline() const { return FIsInline; }
    void SetIsInline(bool Value) { FIsInline = Value; }
    Integer Index() const { return FIndex; }
    void SetIndex(Integer Value) { FIndex = Value; }
    bool HasImportantProperties() const { return FHasImportantProperties; }
    void SetHasImportantProperties(bool Value) { FHasImportantProperties = Value; }

private:
    std::unique_ptr<TRVStringList> FSelectors, FProperties;
    Integer FPriority;
    bool FIsInline = false;
    Integer FIndex = 0;
    bool FHasImportantProperties = false;
};

// The rules of a document (or of one "style" attribute).
class TRVCSSList : public rtl::TObject {
public:
    explicit TRVCSSList(bool AOwnStyles);
    ~TRVCSSList() override;
    String ClassName() const override { return u"TRVCSSList"; }

    // Appends Style and stores its position in Style's Index.
    Integer Add(TRVCSSItem* Style);
    void Delete(Integer Index);
    void Clear();
    Integer IndexOf(const TRVCSSItem* Style) const;
    Integer Count() const { return Integer(FStyles.size()); }
    TRVCSSItem* GetItem(Integer Index) const { return FStyles.at(size_t(Index)); }
    bool OwnStyles() const { return FOwnStyles; }
    // In the first of the first MaxCount rules whose Selectors hold Selector (case-insensitive),
    // sets each declaration Names[i] to Values[i]: an entry of that name (case-insensitive) is
    // replaced and keeps its important flag, a missing one is appended as not important.
    void ReplaceValuesFor(const String& Selector, Integer MaxCount, const std::vector<String>& Names,
                          const std::vector<String>& Values);

private:
    std::vector<TRVCSSItem*> FStyles;
    bool FOwnStyles;
};

class TRVCSSReader : public rtl::TObject {
public:
    // Grouping at-rules nest at most this deep; deeper blocks are skipped whole.
    static constexpr Integer MaxGroupingDepth = 64;

    String ClassName() const override { return u"TRVCSSReader"; }
    // Reads the whole Text into Styles. ReadProps: the text is a declaration list ("style"
    // attribute). BasePath is appended (after U+0001) to background and list-style values.
    static void ReadCSS(const String& Text, TRVCSSList* Styles, Integer Priority, bool ReadProps,
                        const String& BasePath, TRVCSSReaderHost* HTMLReader);
    // Reads one rule from Pos (1-based), with any statements and grouping blocks before it.
    // False when Pos was past the end of Text.
    static bool ReadStyle(const String& Text, Integer& Pos, bool ReadProps, Integer Priority, TRVCSSList* Styles,
                          const String& BasePath, TRVCSSReaderHost* HTMLReader);

private:
    static bool ReadStyleAt(const String& Text, Integer& Pos, bool ReadProps, Integer Priority, TRVCSSList* Styles,
                            const String& BasePath, TRVCSSReaderHost* HTMLReader, Integer Depth);
    static void ReadGroup(const String& Text, Integer& Pos, TRVCSSItem* Rule, TRVCSSList* Styles,
                          const String& BasePath, TRVCSSReaderHost* HTMLReader, Integer Depth);
    static void ReadImport(const String& Statement, const String& BasePath, TRVCSSReaderHost* HTMLReader);
};

enum TRVCSSSelectorCombinator {
    rvssscDescendant,
    rvssscChild,
    rvssscGeneralSibling,
    rvssscAdjacentSibling,
    rvssscColumn
};

// One nth-child(An+B) condition.
class TRVNthChildItem : public rtl::TObject {
public:
    TRVNthChildItem(Integer AA, Integer AB) : A(AA), B(AB) {}
    String ClassName() const override { return u"TRVNthChildItem"; }
    Integer A, B;
};

// Attribute condition operators (low 8 bits of the object slot of an Attributes entry).
enum {
    rvcssaoPresent = 0,
    rvcssaoEquals = 1,
    rvcssaoIncludes = 2,
    rvcssaoPrefix = 3,
    rvcssaoSuffix = 4,
    rvcssaoSubstring = 5,
    rvcssaoDashMatch = 6,
    rvcssaoCaseInsensitive = 256
};

// One compound selector: type, IDs, classes, attribute conditions and pseudo-classes.
class TRVCSSCompoundSelector : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVCSSCompoundSelector"; }

    // Reads one compound from P (1-based; leading blanks skipped); P is left on the character
    // that ended it (or past the end).
    bool Parse(const String& S, Integer& P);
    // Turns root, first-child and nth-child() into flags and conditions.
    void ApplyPseudoClasses();
    // False when other pseudo-classes remain or more than one ID was given.
    bool IsSupported();
    // 65536 x IDs + 256 x (classes + attribute conditions) + 1 for a type.
    Cardinal GetSpecificity() const;
    // TagInfo is a TRVTagInfo; ParentCount the number of its open ancestors.
    bool IsTagMatched(const TCustomRVTagInfo* TagInfo, Integer ParentCount) const;
    void Clear();

    const String& TagName() const { return FTagName; }
    TRVStringList* Classes() const { return FClasses.get(); }
    TRVStringList* Attributes() const { return FAttributes.get(); }
    TRVStringList* IDs() const { return FIDs.get(); }
    TRVStringList* PseudoClasses() const { return FPseudoClasses.get(); }
    TRVCSSSelectorCombinator Combinator() const { return FCombinator; }
    void SetCombinator(TRVCSSSelectorCombinator Value) { FCombinator = Value; }
    bool IsFirstChild() const { return FIsFirstChild; }
    bool IsRoot() const { return FIsRoot; }
    TRVList* NthChildList() const { return FNthChildList.get(); }

private:
    String FTagName;
    std::unique_ptr<TRVStringList> FClasses, FAttributes, FIDs, FPseudoClasses;
    TRVCSSSelectorCombinator FCombinator = rvssscDescendant;
    bool FIsFirstChild = false, FIsRoot = false;
    std::unique_ptr<TRVList> FNthChildList;
};

// The compounds of one selector text, left to right (owned).
class TRVCSSComplexSelector : public TRVList {
public:
    explicit TRVCSSComplexSelector(TRVCSSItem* ACSSItem) : FCSSItem(ACSSItem) {}
    String ClassName() const override { return u"TRVCSSComplexSelector"; }

    bool Parse(const String& S);
    // Context is the TRVTagInfoStack of TagInfo's open ancestors (TagInfo is not on it).
    bool IsTagMatched(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context) const;
    TRVCSSCompoundSelector* GetItem(Integer Index) const { return static_cast<TRVCSSCompoundSelector*>(Get(Index)); }
    Cardinal Specificity() const { return FSpecificity; }
    TRVCSSItem* CSSItem() const { return FCSSItem; }

private:
    Cardinal FSpecificity = 0;
    TRVCSSItem* FCSSItem;  // not owned
};

// Complex selectors of any number of rules (owned), kept in cascade order. AddFromList also
// indexes them by their last compound (its ID, else its first class, else its element name), so
// that an element is tried only against the selectors that can match it.
class TRVCSSComplexSelectorList : public TRVList {
public:
    String ClassName() const override { return u"TRVCSSComplexSelectorList"; }
    // Parses the selectors of the rules FromIndex..Count-1 of List, appends the accepted ones and
    // sorts the whole list by the rule's Priority, Specificity and the rule's Index (stable).
    void AddFromList(const TRVCSSList* List, Integer FromIndex);
    TRVCSSComplexSelector* GetItem(Integer Index) const { return static_cast<TRVCSSComplexSelector*>(Get(Index)); }
    // The positions, in cascade order, of the selectors whose last compound can match TagInfo (a
    // TRVTagInfo): a superset of the matching ones. Every position when the index is not current
    // (the list was changed other than by AddFromList) or the element's names are not ASCII.
    void GetCandidates(const TCustomRVTagInfo* TagInfo, std::vector<Integer>& Positions) const;
    // The same, without the selectors that need an ancestor (an ID, a class or an element name of
    // a compound before the last) that no element of Context has. Context deeper than
    // MaxFilteredDepth is not looked at.
    void GetCandidates(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context,
                       std::vector<Integer>& Positions) const;
    static constexpr Integer MaxFilteredDepth = 256;
    // True when a selector tests the position of an element among its siblings (first-child,
    // nth-child), or when that is not known (the list was changed other than by AddFromList).
    bool HasPositionalSelectors() const;
    // Appends to Rules each rule with a selector that matches TagInfo in Context, once, in the
    // cascade order of its first matching selector.
    void GetMatchedRules(const TCustomRVTagInfo* TagInfo, const TCustomRVTagInfoStack* Context,
                         std::vector<const TRVCSSItem*>& Rules) const;

private:
    void BuildIndex();
    std::vector<std::vector<size_t>> FRequired;  // per position: hashes of the ancestors it needs
    std::unordered_map<String, std::vector<Integer>> FByID, FByClass, FByTag;
    // FByTag again for the names of up to ten ASCII letters and digits, by their packed letters
    // (a lookup without hashing the text).
    std::unordered_map<uint64_t, const std::vector<Integer>*> FByPackedTag;
    std::vector<Integer> FOthers;
    bool FHasPositional = false;
    Integer FIndexedCount = -1;
    const void* FIndexedFirst = nullptr;
};
