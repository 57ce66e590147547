// Notes: sequence fields that own a document of their own (the note's text). The base
// TCustomRVNoteItemInfo with its document TRVNoteData, the undo record that replaces a note's
// document, footnotes (-203) and endnotes (-204), note references (-205, the number of the
// owning note shown inside its text), and the routines that walk the notes of a document.
// Sidenotes and text boxes (floating notes) derive from TCustomRVNoteItemInfo in their own unit.
#pragma once

#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVFormatTypes.h"

class TCustomRVNoteItemInfo;

// The reserved sequence names of footnotes and endnotes.
inline constexpr char16_t RVFootnoteSeqName[] = u"@footnote@";
inline constexpr char16_t RVEndnoteSeqName[] = u"@endnote@";

// ---------------------------------------------------------------- undo

// What undoes a replacement of a note's document: Stream holds the RVF of the document before
// the replacement, ItemNo the note. The editor keeps it in its undo list inside a record of its
// own kind (the editing units bring the undo lists).
class TRVNoteDocUndo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVNoteDocUndo"; }
    Integer ItemNo = -1;
    std::unique_ptr<TRVMemoryStream> Stream = std::make_unique<TRVMemoryStream>();
    // Puts the document back into the note at ItemNo of RVData (which records the replacement
    // again, so the same kind of record redoes); nothing when that item is not a note.
    void Undo(TCustomRVData* RVData);
};

// What an editor's document offers a note that replaces its document. A container that is not
// an editor's does not implement it, and changes made there are not recorded.
class IRVNoteUndoHost {
public:
    virtual ~IRVNoteUndoHost() = default;
    // The editor has a current undo list (undo is on).
    virtual bool HasUndoList() = 0;
    // Appends Info to the current group of the undo list (the redo list while undoing).
    virtual void AddNoteDocUndo(std::unique_ptr<TRVNoteDocUndo> Info) = 0;
    // Opens the undo group of an item change.
    virtual void BeginModifyItemUndo() = 0;
    // Reports a change to the editor.
    virtual void NoteDocChanged() = 0;
};

// ---------------------------------------------------------------- note documents

// Formatting data a host application supplies for a note (none in this system).
class TRVNoteFormattingData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVNoteFormattingData"; }
    virtual Integer GetID() const = 0;
    // The identifier (32-bit), then the fields.
    void SaveToStream(rtl::TStream* Stream);
    virtual void SaveFields(rtl::TStream* Stream) = 0;
    virtual void LoadFromStream(rtl::TStream* Stream) = 0;
};

// The document of a note. It belongs to the note item; its style sheet, style mappings and
// everything of the control are those of the container that holds the note.
class TRVNoteData : public TRVSubData {
public:
    TRVNoteData(TCustomRVNoteItemInfo* AOwner, TCustomRVData* AMainRVData);
    String ClassName() const override { return u"TRVNoteData"; }
    // The owner's current number text.
    TRVUnicodeString GetNoteText() override;
    // FNoteTextForPrinting when set, else GetNoteText.
    TRVUnicodeString GetNoteTextForPrinting();
    TRVUnicodeString FNoteTextForPrinting;
    TRVStyle* GetRVStyle() override;
    TRVFGlobalReadData* InitStyleMappings() override;
    void DoneStyleMappings() override;
    // The navigation of a sub-document; a note made without a container (no main document)
    // answers none, and is its own root.
    TCustomRVData* GetParentData() override;
    TCustomRVData* GetRootData() override;
    TCustomRVData* GetAbsoluteParentData() override;
    TCustomRVData* GetAbsoluteRootData() override;
    TCustomRVNoteItemInfo* NoteOwner() const;
    // The container that holds the owner note (null when it is not in one).
    TCustomRVData* OwnerContainer() const;
    // RVF of the whole document into Stream: Root adds the records of a root document; no
    // colour, background or layout record.
    bool SaveRVFToStreamNote(rtl::TStream* Stream, bool Root);
    // Clears the document and reads Stream (from its position) into it, keeping the style
    // sheet, the templates, the units and the document's parameters as they are (the stream
    // may carry the records of a root document: they are not applied to the main document).
    bool LoadRVFFromStreamNote(rtl::TStream* Stream);
};

// ---------------------------------------------------------------- notes


class TCustomRVNoteItemInfo : public TRVSeqItemInfo {
public:
    // Create: text style 0, numbering from 1.
    explicit TCustomRVNoteItemInfo(TCustomRVData* RVData);
    // CreateEx.
    TCustomRVNoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    ~TCustomRVNoteItemInfo() override;

    TRVNoteData* Document() const { return FDocument.get(); }
    // Formatting data and a number supplied by a host application (never present here: the
    // data stays null and the number -1).
    std::unique_ptr<TRVNoteFormattingData> SRVFormattingData;
    Integer SRVCounter = -1;

    // The note's current number string (the label text).
    virtual TRVUnicodeString GetNoteText() { return Text(); }
    TRVUnicodeString NoteText() { return GetNoteText(); }
    virtual TRVNoteType GetNoteType() const = 0;
    // The RTF document type of the note's text.
    virtual TRVRTFDocType GetSubDocRTFDocType() const { return rvrtfdtNote; }
    // The anchor of the note's text in HTML; empty here.
    virtual TRVAnsiString GetHTMLAnchorName() { return {}; }
    virtual bool IsFixedHeight() const { return false; }
    // A format string of exactly one character: the note shows that character (a custom mark).
    bool HasCustomMark() const { return FormatString.size() == 1; }

    // The type comes from the style sheet; it cannot be set.
    void SetNumberType(TRVSeqType Value) override { (void)Value; }
    // The number string of the type (or the custom mark), through FormatString.
    TRVUnicodeString GetDisplayString(TRVSeqList* List, Integer ACounter) override;
    // The display string of SRVCounter when a host set it, else of Counter.
    void CalcDisplayString(TRVSeqList* List) override;
    // The document's main document follows the container.
    void SetParentRVData(TCustomRVData* Value) override;

    void Assign(const rtl::TPersistent* Source) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    TRVColor GetSubDocColor() const override;
    // The label's handling (which moves ParentRVData), the document following; moving to and from
    // the undo list takes every item of the document along.
    void Inserted(TCustomRVData* ARVData, Integer ItemNo) override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    // One sub-document: the note's text (its styles are kept and renumbered with the item's).
    Integer SubDocumentCount() const override { return 1; }
    TCustomRVData* SubDocument(Integer Index) const override;
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;
    // The label's HTML inside a link to the note's text (GetHTMLAnchorName).
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    // Outside single-line mode: the note's text written in single-line mode, as a footnote
    // reference "[^n]" with its definition in the writer's references (the footnote extension
    // on and the note's type among the notes written as references), else in place between
    // "\[" and "\]". Notes count (n) unless they are text boxes not written as references.
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;

    // Replaces the document by the RVF in Stream (empty when Stream is null). In an editor's
    // container the old document is recorded for undo first (ItemNo < 0: the item's own index).
    void ReplaceDocument(TRVMemoryStream* Stream, Integer ItemNo);
    // ReplaceDocument as one editing operation of the editor (an undo group and a change).
    void ReplaceDocumentEd(TRVMemoryStream* Stream);

    // Stored formatting: the label's, then the host's formatting data or the identifier 0.
    void SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem = nullptr) override;
    // After the -1 the caller consumed; false for a short stream or an identifier other than 0
    // (no host can read formatting data).
    bool LoadFormattingFromStream(rtl::TStream* Stream) override;

    // RVF: the label lines, Reset, StartFrom, the name, the extra lines ("format" after the
    // label's), then the document: a block in the binary form, one hexadecimal line in the text
    // form. The text and the sequence name are not stored.
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    // "format" sets FormatString; other names go to the label.
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;

    // Printing with footnote numbers restarting on each page: measured by the display string of
    // SRVCounter or of the width sample 4; without the page reset the label's text.
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;

protected:
    // The note's document as RVF (not as a root document) into a new memory stream.
    std::unique_ptr<TRVMemoryStream> SaveDocumentRVF();
    // The style sheet of the note's container.
    TRVStyle* ContainerStyle() const;
    // The number type of the notes of one kind: the style sheet's property Prop, its default
    // without a style sheet.
    TRVSeqType NumberTypeOfKind(TRVStyleNumberingTypeProperty Prop) const;
    // Sets the item type and the reserved sequence name of the note's kind (constructors).
    void SetKind(Integer AStyleNo, const TRVUnicodeString& ASeqName) {
        StyleNo = AStyleNo;
        SeqName = ASeqName;
    }

    std::unique_ptr<TRVNoteData> FDocument;

private:
    void Init();
    // Document.MainRVData := the absolute root of ParentRVData.
    void SyncMainRVData();
};

// What sets footnotes and endnotes apart in the items' common code: the item type, the reserved
// sequence name, the style sheet's numbering-type property, the prefix of HTML anchors, the note
// type, the keyword after RTF's "{\footnote", and the DOCX reference and note elements with the
// part, stream and counter of the saving data that take the notes ("footnoteReference",
// "footnote": only in the main text or a header or footer; "endnoteReference", "endnote": in
// every part).
struct TRVFootOrEndnoteKind {
    Integer StyleNo;
    const char16_t* SeqName;
    TRVStyleNumberingTypeProperty NumberingProperty;
    const char* AnchorPrefix;
    TRVNoteType NoteType;
    const char* RTFNoteKeyword;
    const char* OOXMLReference;
    const char* OOXMLElement;
    TRVDocXPart OOXMLPart;
    std::unique_ptr<TRVMemoryStream> TRVDocXSavingData::*OOXMLNotesStream;
    Integer TRVDocXSavingData::*OOXMLNoteIndex;
    bool OOXMLOnlyInMainOrHeaderFooter;
};

// Footnotes and endnotes: RTF "{\footnote", DOCX note parts and plain text.
class TRVFootOrEndnoteItemInfo : public TCustomRVNoteItemInfo {
public:
    // Create and CreateEx of a note of the kind AKind (a constant that outlives the item).
    TRVFootOrEndnoteItemInfo(TCustomRVData* RVData, const TRVFootOrEndnoteKind& AKind);
    TRVFootOrEndnoteItemInfo(TCustomRVData* RVData, const TRVFootOrEndnoteKind& AKind, Integer ATextStyleNo,
        Integer AStartFrom, bool AReset);
    // The style sheet's numbering type of the kind.
    TRVSeqType GetNumberType() const override;
    // The kind's prefix and the note's index in its list ("_footnote1").
    TRVAnsiString GetHTMLAnchorName() override;
    TRVNoteType GetNoteType() const override { return FKind->NoteType; }
    // "{}" for a footnote, "\ftnalt " for an endnote.
    virtual TRVAnsiString GetRTFNoteKeyword() const { return FKind->RTFNoteKeyword; }
    // Only in the main text (rvrtfdtMain).
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    // Nothing before or after the run.
    void SaveOOXMLBeforeRun(rtl::TStream*, TCustomRVData*, Integer, TRVDocXSavingData*, bool) override {}
    void SaveOOXMLAfterRun(rtl::TStream*, TCustomRVData*, Integer, TRVDocXSavingData*, bool) override {}
    // The kind's DOCX reference in the run, its note element (the note's document) added to the
    // kind's notes stream; footnotes only outside text boxes, in the main text or a header or
    // footer, endnotes in every part.
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;

private:
    const TRVFootOrEndnoteKind* FKind;
};

class TRVFootnoteItemInfo : public TRVFootOrEndnoteItemInfo {
public:
    explicit TRVFootnoteItemInfo(TCustomRVData* RVData);
    TRVFootnoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    RV_ITEM_CLASS(TRVFootnoteItemInfo)
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    // " [" + the note's text + "]" (nothing with text only).
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
};

class TRVEndnoteItemInfo : public TRVFootOrEndnoteItemInfo {
public:
    explicit TRVEndnoteItemInfo(TCustomRVData* RVData);
    TRVEndnoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    RV_ITEM_CLASS(TRVEndnoteItemInfo)
    // "[" + the number text + "]" (nothing with text only); the texts follow the main text.
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
};

// ---------------------------------------------------------------- note references

// The number of the note that owns the document the reference is in; it stores no text.
class TRVNoteReferenceItemInfo : public TRVLabelItemInfo {
public:
    // Create: text style 0. CreateEx: the given text style. The text is the container's note text.
    explicit TRVNoteReferenceItemInfo(TCustomRVData* RVData);
    TRVNoteReferenceItemInfo(TCustomRVData* RVData, Integer ATextStyleNo);
    RV_ITEM_CLASS(TRVNoteReferenceItemInfo)

    // The note whose document holds the reference (through the parents of ParentRVData); null
    // outside any note.
    TCustomRVNoteItemInfo* GetOwnerNote() const;
    // Takes the text of ParentRVData's GetNoteText when it differs (the label is measured again).
    void RefreshText();
    // RefreshText, then the label's formatting.
    using TRVLabelItemInfo::OnDocWidthChange;
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing, TRVFMXCanvas* Canvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc, bool OnReferenceCanvas = false) override;
    TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo) override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;

    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;

private:
    // The owner is a sidenote (its document is written as a sidenote's).
    bool OwnerIsSidenote() const;
};

// ---------------------------------------------------------------- nested documents as text

// The document of a note or of a table cell as plain text with the options of SavingData, as a
// continuation of the text being written (no byte-order mark of its own).
TRVUnicodeString RVSubDocumentAsText(TCustomRVData* Document, const TRVTextSavingData* SavingData);

// ---------------------------------------------------------------- lookup

// Whether an item is of a note class (or a descendant).
using TRVNoteClassTest = bool (*)(const TCustomRVItemInfo* Item);
template <class T>
bool RVIsNoteOfClass(const TCustomRVItemInfo* Item) {
    return dynamic_cast<const T*>(Item) != nullptr;
}

// The first note after Note (from the start when Note is null) in the sequence list of RVData's
// document that passes IsOfClass and, unless AllowHidden, is not hidden; null when there is none,
// when the document has no list, or when Note is not in it.
TCustomRVNoteItemInfo* RVGetNextNote(TCustomRVData* RVData, TCustomRVNoteItemInfo* Note, TRVNoteClassTest IsOfClass,
    bool AllowHidden);
TRVFootnoteItemInfo* RVGetFirstFootnote(TCustomRVData* RVData, bool AllowHidden);
TRVEndnoteItemInfo* RVGetFirstEndnote(TCustomRVData* RVData, bool AllowHidden);
TRVFootnoteItemInfo* RVGetNextFootnote(TCustomRVData* RVData, TRVFootnoteItemInfo* Footnote, bool AllowHidden);
TRVEndnoteItemInfo* RVGetNextEndnote(TCustomRVData* RVData, TRVEndnoteItemInfo* Endnote, bool AllowHidden);

// Start-up and shutdown of the unit: registers -203, -204 and -205 with the item factory.
void fmxRVNoteInitialization();
void fmxRVNoteFinalization();
