// The HTML reader's element records and the stack of open elements. The reader keeps one
// TRVTagInfo per element it has opened and a TRVTagInfoStack of the elements still open; the CSS
// reader matches selectors against a record and the stack of its ancestors, and the tag parsers
// and the loader ask the stack which elements enclose the current one.
#pragma once

#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "import_html/fmxRVCSSReader.h"

// Base of the per-element data that tag parsers attach to a record.
class TRVTagParserData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTagParserData"; }
};

// The tag-parser class that handles an element (a class reference; defined by the tag parsers).
struct TRVTagParserClassRec;
using TRVTagParserClass = const TRVTagParserClassRec*;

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
    TRVStringList* Attributes() const { return FAttributes.get(); }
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

private:
    std::unique_ptr<TRVStringList> FAttributes;
    std::unique_ptr<TRVStringList> FClasses;
    String FTagName, FID;
    bool FIsInline = false, FIsBlock = false, FIsTextFormatting = false, FIsTextFormattingIsolate = false;
    TRVTagParserClass FTagParser = nullptr;
    std::unique_ptr<TRVTagParserData> FData;
    Integer FIndexInParent = 0;
    bool FHasContent = false;
    Integer FCurrentChildIndex = 0;
};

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
    TRVTagInfo* GetItem(Integer Index) const { return static_cast<TRVTagInfo*>(FList.Get(Index)); }
    Integer Count() const { return FList.Count(); }
    // The top record, or null.
    TRVTagInfo* Last() const { return static_cast<TRVTagInfo*>(FList.Last()); }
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

private:
    TRVList FList;
};
