// The inline objects the Markdown inline parser finds over the text of one block: delimiter
// runs, code spans, links and images, emphasis, autolinks, comments, line breaks and raw HTML
// tags accepted by the application. Objects hold positions only (1-based, inclusive, in UTF-16
// units of the block's text); the text itself is extracted when the objects are output.
#pragma once

#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"

enum TRVMDInlineObjectType : Byte {
    rvmdiotDelimiter, rvmdiotImage, rvmdiotLink, rvmdiotAutolink, rvmdiotCode, rvmdiotComment, rvmdiotLineBreak,
    rvmdiotEmphasis, rvmdiotStrongEmphasis, rvmdiotCustomHTMLTag
};

// What the application does with a raw HTML tag (the order of TRVMarkdownCustomHTMLTagType).
enum TRVMDCustomHTMLTagType : Byte { rvmdchtNone, rvmdchtItem, rvmdchtText, rvmdchtTextLikeItem };

class TRVMDInlineObject : public rtl::TObject {
public:
    TRVMDInlineObject(TRVMDInlineObjectType AType, Integer AFrom, Integer ATo)
        : ObjectType(AType), FromIndex(AFrom), ToIndex(ATo) {}
    String ClassName() const override { return u"TRVMDInlineObject"; }
    TRVMDInlineObjectType ObjectType;
    Integer FromIndex, ToIndex;  // first and last character covered
};

// The objects of one level, ordered by position; owns them.
class TRVMDInlineObjectList : public TRVList {
public:
    String ClassName() const override { return u"TRVMDInlineObjectList"; }
    TRVMDInlineObject* Obj(Integer Index) const { return static_cast<TRVMDInlineObject*>(Get(Index)); }
};

// A run of "*" or "_", or a "[" or "![" that may open a link or image.
class TRVMDInlineDelimiter : public TRVMDInlineObject {
public:
    TRVMDInlineDelimiter(Char ADelimiter, Integer AFrom, Integer ATo)
        : TRVMDInlineObject(rvmdiotDelimiter, AFrom, ATo), Delimiter(ADelimiter), Length(ATo - AFrom + 1) {}
    String ClassName() const override { return u"TRVMDInlineDelimiter"; }
    Integer Count() const { return ToIndex - FromIndex + 1; }  // the delimiters not yet used
    Char Delimiter;  // "*", "_", "[" or "!"
    // The length of the whole run as it stands in the text, which pairing by the rule of three
    // looks at however many of its delimiters are used already.
    Integer Length;
    bool Active = true;
    bool CanOpen = false, CanClose = false;
};

class TRVMDInlineCodeSpan : public TRVMDInlineObject {
public:
    TRVMDInlineCodeSpan(Integer AFrom, Integer ATo, Integer ADelimiterLength)
        : TRVMDInlineObject(rvmdiotCode, AFrom, ATo), DelimiterLength(ADelimiterLength) {}
    String ClassName() const override { return u"TRVMDInlineCodeSpan"; }
    // Characters to skip at each end: the backtick run, plus one when a space is stripped.
    Integer DelimiterLength;
};

class TRVMDInlineContainer : public TRVMDInlineObject {
public:
    using TRVMDInlineObject::TRVMDInlineObject;
    String ClassName() const override { return u"TRVMDInlineContainer"; }
    TRVMDInlineObjectList* Items() const { return FItems.get(); }
    // How deeply containers nest in this one (1 for a container without containers).
    Integer Depth = 1;

private:
    std::unique_ptr<TRVMDInlineObjectList> FItems = std::make_unique<TRVMDInlineObjectList>();
};

class TRVMDInlineLinkOrImage : public TRVMDInlineContainer {
public:
    using TRVMDInlineContainer::TRVMDInlineContainer;
    String ClassName() const override { return u"TRVMDInlineLinkOrImage"; }
    Integer ClosingBracketIndex = 0;
    TRVUnicodeString Text, Target, Title, Ref;
};

class TRVMDInlineEmphasis : public TRVMDInlineContainer {
public:
    using TRVMDInlineContainer::TRVMDInlineContainer;
    String ClassName() const override { return u"TRVMDInlineEmphasis"; }
    Integer ContentFromIndex = 0, ContentToIndex = 0;
};

class TRVMDInlineAutolink : public TRVMDInlineObject {
public:
    TRVMDInlineAutolink(Integer AFrom, Integer ATo, bool AIsEmail)
        : TRVMDInlineObject(rvmdiotAutolink, AFrom, ATo), IsEmail(AIsEmail) {}
    String ClassName() const override { return u"TRVMDInlineAutolink"; }
    bool IsEmail;
};

class TRVMDHTMLTag : public TRVMDInlineObject {
public:
    TRVMDHTMLTag(Integer AFrom, Integer ATo) : TRVMDInlineObject(rvmdiotCustomHTMLTag, AFrom, ATo) {}
    String ClassName() const override { return u"TRVMDHTMLTag"; }
    TRVStringList* Attributes() const { return FAttributes.get(); }  // "name=value" lines
    TRVUnicodeString TagName;
    TRVMDCustomHTMLTagType TagType = rvmdchtNone;
    TRVUnicodeString Content;

private:
    std::unique_ptr<TRVStringList> FAttributes = std::make_unique<TRVStringList>();
};

// The state of the text run being reported.
struct TRVMDTextInfo {
    bool IsHypertext = false, IsCode = false;
    Integer EmphasisCounter = 0, StrongCounter = 0;  // nesting depth
    TRVUnicodeString Target, Hint;
};
using PRVMDTextInfo = const TRVMDTextInfo*;

// Where a reported run stands: continuing the paragraph, after a line break, or starting a new
// paragraph.
enum TRVMDPosition : Byte { rvmdpContinuePara, rvmdpNewLine, rvmdpNewPara };
