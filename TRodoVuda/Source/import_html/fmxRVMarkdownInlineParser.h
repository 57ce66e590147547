// The inline parser of Markdown: turns the inline text of one block (a paragraph, a heading or
// a table cell; lines joined by CR) into a flat run of events: text runs with their emphasis,
// code and hyperlink state, pictures, line breaks and the raw HTML tags the application accepts.
//
// It follows the CommonMark 0.30 inline rules (backslash escapes, character references, code
// spans, emphasis with a delimiter stack and the rule of three, links and images with inline
// destinations and reference labels, autolinks, hard line breaks), without strikethrough,
// footnote references or extended autolinks. Raw HTML reaches the document only through the
// application's handlers; a "br" tag is a line break.
//
// Parse builds the objects (positions only); Output walks them and reports the text between
// them. Malformed constructs are ordinary text, never errors.
//
// Bounds for hostile input: links, images and emphasis nest at most MaxNesting deep (a deeper
// link is ordinary text, deeper emphasis leaves its markers as text), so output and the freeing
// of the objects use bounded stack; a reference label is at most 999 characters, and parentheses
// nest at most 32 deep in a link destination (deeper is no link). Every input parses in time
// linear in its length: emphasis pairs delimiters with lower bounds per kind of closer (its
// character, whether it can also open, its count mod 3), kept as text positions, and neither a
// delimiter nor a bracket before a container nested as deeply as allowed is looked for again
// (WorkSteps counts the looks, for the tests).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "import_html/fmxRVMarkdownDocument.h"
#include "import_html/fmxRVMarkdownInlineStruct.h"

class TRVMarkdownInlineParser;

using TRVMDTextEvent = std::function<void(TRVMarkdownInlineParser* Sender, const TRVUnicodeString& Text,
                                          TRVMDPosition Position, PRVMDTextInfo Info)>;
using TRVMDImageEvent = std::function<void(TRVMarkdownInlineParser* Sender, TRVMDPosition Position,
                                           const TRVUnicodeString& Src, const TRVUnicodeString& Alt,
                                           const TRVUnicodeString& Title, PRVMDTextInfo TextInfo)>;
// Processing starts as rvmdchtNone (the tag stays text), NeedCloseTag as false.
using TRVCustomHTMLTagParseEvent = std::function<void(TRVMarkdownInlineParser* Sender, const TRVUnicodeString& TagName,
                                                      TRVStringList* Attributes, TRVMDCustomHTMLTagType& Processing,
                                                      bool& NeedCloseTag)>;
using TRVCustomHTMLTagOutputEvent = std::function<void(
    TRVMarkdownInlineParser* Sender, const TRVUnicodeString& TagName, const TRVUnicodeString& Content,
    TRVStringList* Attributes, TRVMDCustomHTMLTagType Processing, TRVMDPosition Position, PRVMDTextInfo Info)>;

class TRVMarkdownInlineParser : public rtl::TObject {
public:
    static constexpr Integer MaxNesting = 100;
    static constexpr Integer MaxLabelLength = 999;
    // Parentheses nest at most this deep in a link destination.
    static constexpr Integer MaxDestinationParens = 32;

    TRVMarkdownInlineParser();
    ~TRVMarkdownInlineParser() override;
    String ClassName() const override { return u"TRVMarkdownInlineParser"; }

    // Clears the objects, keeps S as the text, finds the objects and processes emphasis.
    void Parse(const TRVUnicodeString& S);
    // Reports the whole text through the events.
    void Output();

    TRVMDInlineObjectList* Objects() const { return FObjects.get(); }
    // The objects the last Parse looked at while it paired delimiters and filled containers
    // (every look counted): linear in the text, which tests check without timing anything.
    Int64 WorkSteps() const { return FWorkSteps; }
    const TRVUnicodeString& Text() const { return FText; }

    // Backslash escapes of ASCII punctuation removed (with BackslashEscapes), recognised
    // character references decoded, CR turned into space.
    static TRVUnicodeString Unescape(const TRVUnicodeString& S, bool BackslashEscapes = true);
    // Runs of two or more blanks become one space (Collapse), or line ends become spaces.
    static TRVUnicodeString NormalizeSpaces(const TRVUnicodeString& S, bool Collapse);

    TRVMDTextEvent OnText;
    TRVMDImageEvent OnImage;
    bool CollapseSpacesInText = true;
    bool CollapseSpacesInCode = true;
    TRVCustomHTMLTagParseEvent OnCustomHTMLTagParse;
    TRVCustomHTMLTagOutputEvent OnCustomHTMLTagOutput;
    bool KeepLineBreaks = false;
    TRVMarkdownLinkDefinitionList* LinkDefinitions = nullptr;  // not owned

private:
    Char C(Integer I) const { return I >= 1 && I <= Integer(FText.size()) ? FText[I - 1] : Char(0); }
    TRVUnicodeString Sub(Integer From, Integer To) const;  // From..To inclusive, clipped
    Integer Len() const { return Integer(FText.size()); }

    Integer ParseCodeSpan(Integer P);                 // the index after what it took
    Integer ParseClosingBracket(Integer P);
    Integer ParseAngle(Integer P);
    bool ParseInlineDestination(Integer P, Integer& End, TRVUnicodeString& Dest, TRVUnicodeString& Title);
    // The first unescaped Kind ('"', "'", ")" also stopping at "(", ">" also stopping at "<" and
    // at CR, escaped or not) at or after From, or past the end.
    Integer FindTerminator(Char Kind, Integer From);
    // Whether the unescaped brackets of From..To balance (see the implementation).
    bool IsBracketBalanced(Integer From, Integer To);
    bool FindLabel(const TRVUnicodeString& Label, TRVUnicodeString& Target, TRVUnicodeString& Title) const;
    Integer NextGT(Integer P);
    // Makes emphasis in List, whose containers may be at most Cap deep.
    void ProcessEmphasis(TRVMDInlineObjectList* List, Integer Cap);
    void OutputRange(Integer From, Integer To, TRVMDInlineObjectList* List);
    void OutputText(Integer From, Integer To);
    void DoText(const TRVUnicodeString& S, bool SplitAtTabs);
    TRVUnicodeString GetItemsText(Integer From, Integer To, TRVMDInlineObjectList* List) const;
    // Unescape of the characters From..To of the text (clipped).
    TRVUnicodeString GetPlainText(Integer From, Integer To) const;
    static TRVUnicodeString UnescapeChars(const Char* S, size_t N, bool BackslashEscapes);

    TRVUnicodeString FText;
    Int64 FWorkSteps = 0;
    std::vector<Integer> FBracketSums, FBracketMin;  // built on the first "]" of a text
    std::unique_ptr<TRVMDInlineObjectList> FObjects;
    TRVMDTextInfo FTextInfo;
    TRVMDPosition FPosition = rvmdpNewPara;
    // The "[" and "![" delimiters that may still open, innermost last; those below
    // FInactiveBelow have been deactivated by a link after them.
    std::vector<std::pair<TRVMDInlineDelimiter*, Integer>> FBrackets;  // with list indexes
    size_t FInactiveBelow = 0;
    // The maximal backtick runs after the current position by length: start positions, sorted.
    std::map<Integer, std::vector<Integer>> FBacktickRuns;
    Integer FNextGT = 0;
    struct TTerminatorCache {
        Integer From = 0, Found = 0;
    };
    TTerminatorCache FTerminators[4];
    std::map<TRVUnicodeString, Integer> FNoClosingTagFrom;  // closing tag -> no match from there on  // cache of the next ">" (0: not searched; > length: none)
};

// Parses the inside of "<...>" as an opening tag: name, then attributes as "name=value" lines.
bool RVMarkdownParseHTMLTag(const TRVUnicodeString& S, TRVUnicodeString& TagName, TRVStringList* Attributes);
