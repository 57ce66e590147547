// Notes: the note document, the note items (numbering, RVF with the nested document, the
// replacement of the document with undo, RTF, DOCX, HTML, Markdown and plain text), note
// references, and the lookup of notes through the document's sequence list.
#include "document/fmxRVNote.h"

#include <algorithm>

#include "document/fmxRVFMisc.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxRVPrintHooks.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

namespace {

// Keeps the RVF options of a root's properties and puts them back, also when saving fails.
class RVFOptionsKeeper {
public:
    // Null Props is accepted: then neither the constructor nor the destructor touches anything.
    explicit RVFOptionsKeeper(TRVDataRootProperties* Props) : FProps(Props) {
        if (FProps) FSaved = FProps->RVFOptions;
    }
    ~RVFOptionsKeeper() {
        if (FProps) FProps->RVFOptions = FSaved;
    }
    // Not copyable, because a second destructor would write the saved options back at some later
    // moment, over changes made since.
    RVFOptionsKeeper(const RVFOptionsKeeper&) = delete;
    RVFOptionsKeeper& operator=(const RVFOptionsKeeper&) = delete;

private:
    TRVDataRootProperties* FProps;
    TRVFOptions FSaved;
};

// Without a document or root properties the answer is false, and the note's document is then
// written as hexadecimal text.
bool SaveBinaryRVF(TCustomRVData* RVData) {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    return props && props->RVFOptions.Contains(rvfoSaveBinary);
}

}  // namespace

// ---------------------------------------------------------------- undo

void TRVNoteDocUndo::Undo(TCustomRVData* RVData) {
    // The record finds its note by index, so the index must again mean the same item when the undo
    // runs; an index out of range or an item of another class leaves the document as it is.
    // ReplaceDocument stores the document being replaced in a new record when the host keeps an
    // undo list, which is how the step can be reversed again.
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(RVData->GetItem(ItemNo));
    if (!note) return;
    // The record keeps its stream while the note records the document it replaces.
    note->ReplaceDocument(Stream.get(), ItemNo);
}

// ---------------------------------------------------------------- TRVNoteFormattingData

void TRVNoteFormattingData::SaveToStream(rtl::TStream* Stream) {
    // The identifier goes first because LoadFormattingFromStream begins by reading one Integer,
    // where 0 means that no formatting data follows.
    Stream->WriteValue<Integer>(GetID());
    SaveFields(Stream);
}

// ---------------------------------------------------------------- TRVNoteData

TRVNoteData::TRVNoteData(TCustomRVNoteItemInfo* AOwner, TCustomRVData* AMainRVData) : TRVSubData(AOwner, AMainRVData) {}

// The constructor takes a TCustomRVNoteItemInfo as owner, which makes the static cast valid. The
// result can be null, and the methods below test for it.
TCustomRVNoteItemInfo* TRVNoteData::NoteOwner() const { return static_cast<TCustomRVNoteItemInfo*>(Owner()); }

// The document in which the note's mark stands, which may be a table cell rather than the main
// document. It is null while the note has no parent.
TCustomRVData* TRVNoteData::OwnerContainer() const {
    TCustomRVNoteItemInfo* owner = NoteOwner();
    return owner ? owner->ParentRVData() : nullptr;
}

// Note references inside this document get their text here, through GetNoteText of the document
// they lie in.
TRVUnicodeString TRVNoteData::GetNoteText() {
    TCustomRVNoteItemInfo* owner = NoteOwner();
    return owner ? owner->Text() : TRVUnicodeString();
}

// A non-empty printing text takes the place of the note's own text; an empty one means there is no
// replacement.
TRVUnicodeString TRVNoteData::GetNoteTextForPrinting() {
    return FNoteTextForPrinting.empty() ? GetNoteText() : FNoteTextForPrinting;
}

// The direct container is asked first and the main document serves as the fallback for a note
// without one. The comparison with this keeps the call from recursing into itself.
TRVStyle* TRVNoteData::GetRVStyle() {
    TCustomRVData* container = OwnerContainer();
    if (container && container != this) return container->GetRVStyle();
    return MainRVData ? MainRVData->GetRVStyle() : nullptr;
}

// Mappings belong to the container when there is one, so that a note read within a larger document
// shares them. DoneStyleMappings makes the same choice by the same tests: the note's parent must
// not change between the two calls, or the mappings would be opened on one document and closed on
// another.
TRVFGlobalReadData* TRVNoteData::InitStyleMappings() {
    TCustomRVData* container = OwnerContainer();
    if (container && container != this) return container->InitStyleMappings();
    return MainRVData ? TRVSubData::InitStyleMappings() : nullptr;
}

void TRVNoteData::DoneStyleMappings() {
    TCustomRVData* container = OwnerContainer();
    if (container && container != this)
        container->DoneStyleMappings();
    else if (MainRVData)
        TRVSubData::DoneStyleMappings();
}

// Parent and root both lead straight to the absolute root of the main document, passing over the
// container. A note that belongs to no document has no parent and is its own root, so a walk
// upwards ends here.
TCustomRVData* TRVNoteData::GetParentData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : nullptr; }
TCustomRVData* TRVNoteData::GetRootData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : this; }
TCustomRVData* TRVNoteData::GetAbsoluteParentData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : nullptr; }
TCustomRVData* TRVNoteData::GetAbsoluteRootData() { return MainRVData ? MainRVData->GetAbsoluteRootData() : this; }

// Root is false for the copy kept inside a note's record and for Assign, and true for the undo
// copy made by ReplaceDocument.
bool TRVNoteData::SaveRVFToStreamNote(rtl::TStream* Stream, bool Root) {
    return SaveRVFToStreamEx(Stream, rvfss_Full, 0, nullptr, nullptr, Root);
}

bool TRVNoteData::LoadRVFFromStreamNote(rtl::TStream* Stream) {
    // Read as a part of the main document: the stream's style sheet, templates and units are
    // not applied, and a non-root document takes no document parameters or properties.
    const bool wasSubDoc = State.Contains(rvstLoadingAsSubDoc);
    // Set before the read starts, since the reader looks at this state to decide what it may apply
    // to the document.
    State.Include(rvstLoadingAsSubDoc);
    bool ok = false;
    try {
        TRVColor color = 0;
        ok = LoadRVFFromStream(Stream, color, nullptr, nullptr);
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    // Cleared only when this call set it: if an outer read had already turned the state on, it
    // must still be on when control returns there.
    if (!wasSubDoc) State.Exclude(rvstLoadingAsSubDoc);
    return ok;
}

// ---------------------------------------------------------------- TCustomRVNoteItemInfo

TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* RVData) : TRVSeqItemInfo(RVData) { Init(); }

// The sequence name is empty and the type decimal only for the moment; the constructors of
// footnotes and endnotes follow with SetKind, and GetNumberType takes the type from the style.
TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom,
    bool AReset)
    : TRVSeqItemInfo(RVData, TRVUnicodeString(), rvseqDecimal, ATextStyleNo, AStartFrom, AReset) {
    Init();
}

TCustomRVNoteItemInfo::~TCustomRVNoteItemInfo() = default;

// The document is created without a main document, and SyncMainRVData then fills it in from the
// parent that the base constructor has stored. A negative SRVCounter means that no outside number
// replaces the item's own Counter.
void TCustomRVNoteItemInfo::Init() {
    FDocument = std::make_unique<TRVNoteData>(this, nullptr);
    SyncMainRVData();
    SRVCounter = -1;
}

// MainRVData is a stored copy of the parent's absolute root, not looked up on use. Code that
// changes the parent, or the place of the parent in a larger document, must call this again, or
// the nested document would take its styles and root from the former owner. Without a parent it
// becomes null.
void TCustomRVNoteItemInfo::SyncMainRVData() {
    if (FDocument) FDocument->MainRVData = FParentRVData ? FParentRVData->GetAbsoluteRootData() : nullptr;
}

// The base call comes first, as SyncMainRVData reads the parent that it stores.
void TCustomRVNoteItemInfo::SetParentRVData(TCustomRVData* Value) {
    TRVSeqItemInfo::SetParentRVData(Value);
    SyncMainRVData();
}

void TCustomRVNoteItemInfo::Inserted(TCustomRVData* ARVData, Integer ItemNo) {
    TRVSeqItemInfo::Inserted(ARVData, ItemNo);
    SyncMainRVData();
}

// The link is refreshed after the base class has handled the move, and then the nested document is
// told too, so that the items inside the note go through the same move. MovingFromUndoList mirrors
// these steps.
void TCustomRVNoteItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    TRVSeqItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    SyncMainRVData();
    FDocument->MovingToUndoList(AContainerUndoItem);
}

void TCustomRVNoteItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TRVSeqItemInfo::MovingFromUndoList(ItemNo, ARVData);
    SyncMainRVData();
    FDocument->MovingFromUndoList();
}

TRVUnicodeString TCustomRVNoteItemInfo::GetDisplayString(TRVSeqList* List, Integer ACounter) {
    // A one-character pattern has no room for the number: the note shows the character.
    if (HasCustomMark()) return FormatString;
    return TRVSeqItemInfo::GetDisplayString(List, ACounter);
}

// An SRVCounter of 0 or more wins over Counter: with SRVCounter 2 and Counter 7 the note shows
// number 2. A custom mark ignores both.
void TCustomRVNoteItemInfo::CalcDisplayString(TRVSeqList* List) {
    SetText(GetDisplayString(List, SRVCounter >= 0 ? SRVCounter : Counter));
}

TRVStyle* TCustomRVNoteItemInfo::ContainerStyle() const { return Style(); }

// A note without a style still needs a number type, so the default for that property is used.
TRVSeqType TCustomRVNoteItemInfo::NumberTypeOfKind(TRVStyleNumberingTypeProperty Prop) const {
    TRVStyle* style = Style();
    return style ? style->GetNumberingTypeProperty(Prop) : TRVStylePropertyStorage::GetDefaultNumberingTypeValue(Prop);
}

// The nested document is copied by writing it to memory and reading it back, which gives this note
// items of its own instead of shared ones. The stream must be rewound between the two steps,
// because writing leaves it at its end. Assigning a note to itself, or from an item of another
// class, skips this step.
void TCustomRVNoteItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TCustomRVNoteItemInfo*>(Source); src && src != this) {
        TRVMemoryStream stream;
        src->Document()->SaveRVFToStreamNote(&stream, false);
        stream.SetPosition(0);
        FDocument->LoadRVFFromStreamNote(&stream);
    }
    TRVSeqItemInfo::Assign(Source);
}

// These three answers are fixed for notes. Keeping with the prior item stops a line break from
// parting the mark from the word it belongs to.
bool TCustomRVNoteItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpFloating: return false;
    case rvbpKeepWithPrior: case rvbpIsNote: return true;
    default: return TRVSeqItemInfo::GetBoolValue(Prop);
    }
}

TRVColor TCustomRVNoteItemInfo::GetSubDocColor() const {
    return FDocument && FDocument->MainRVData ? FDocument->MainRVData->GetColor() : 0;
}

// A note holds exactly one document, at index 0; other indexes give null.
TCustomRVData* TCustomRVNoteItemInfo::SubDocument(Integer Index) const {
    return Index == 0 ? FDocument.get() : nullptr;
}

// The tables at the head of an RTF file serve the note's text as well, so what is used only inside
// the note must be collected here before anything is written.
void TCustomRVNoteItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    TRVSeqItemInfo::FillRTFTables(RTFTables, ListOverrideCountList, ARVData);
    FDocument->FillRTFTables(RTFTables, ListOverrideCountList);
}

// ---------------------------------------------------------------- HTML and Markdown

void TCustomRVNoteItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    // The mark links to the anchor of the note's text. For a footnote with cached index 3 the
    // target is "#_footnote3", so the text must be saved under the same GetHTMLAnchorName.
    RVWriteAnsiString(Stream, "<a href=\"#" + GetHTMLAnchorName() + "\">");
    TRVSeqItemInfo::SaveToHTML(Stream, ARVData, ItemNo, AText, SavingData);
    RVWriteAnsiString(Stream, "</a>");
}

void TCustomRVNoteItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ARVData; (void)ItemNo; (void)AText;
    // Two forms are possible. With NoteIndex 2, a note written as a reference puts "[^2]" in the
    // text and "[^2]: " followed by its content in References. Otherwise the content stands in
    // place between escaped square brackets.
    S.clear();
    ShouldEncode = false;
    // The text of a note being written in place holds no further notes. A note in a table cell
    // (also written on one line) is written like any other.
    if (!SavingData || SavingData->InNoteText) return;
    // SavingData is shared by the whole save, and the note's text is written with other settings.
    // These values are put back at the end, whether or not the writing succeeds.
    const TRVUnicodeString savedRef = SavingData->CurNoteRefStr;
    const Integer savedLevel = SavingData->Level;
    const bool savedSingleLine = SavingData->SingleLine;
    const TRVNoteType type = GetNoteType();
    // Text boxes take a number only when they are written as references; the other kinds take one
    // even when their text is written in place.
    const bool counts =
        type != rvntTextBox ||
        (SavingData->NotesAsReferences.Contains(rvntTextBox) && SavingData->Extensions.Contains(rvmdeFootnotes));
    const bool asReference =
        SavingData->Extensions.Contains(rvmdeFootnotes) && SavingData->NotesAsReferences.Contains(type);
    // Both forms put the whole note on one line: a line break would end the definition or break up
    // the bracketed text.
    SavingData->SingleLine = true;
    SavingData->InNoteText = true;
    SavingData->Level = savedLevel + 1;
    try {
        // The number is fixed before the body is written. Notes inside the body write nothing
        // while InNoteText is set, so NoteIndex can't move in the meantime.
        const TRVUnicodeString number = counts ? rtl::IntToStr(SavingData->NoteIndex) : TRVUnicodeString();
        // A footnote definition shows its number by its label: the note's own reference mark
        // inside the text writes nothing then (it would show the number twice).
        SavingData->CurNoteRefStr = asReference ? TRVUnicodeString() : number;
        TRVMemoryStream body;
        FDocument->DoSaveMarkdownToStream(&body, SavingData, false);
        body.SetPosition(0);
        TRVUnicodeString text = RVReadStreamAsUnicode(&body);
        if (asReference) {
            // The label already ends in a blank, so blanks at the start of the text are dropped.
            size_t lead = 0;
            while (lead < text.size() && (text[lead] == u' ' || text[lead] == u'\t')) ++lead;
            text.erase(0, lead);
            SavingData->References.Add(u"[^" + number + u"]: " + text);
            S = u"[^" + number + u"]";
        } else {
            S = u"\\[" + text + u"\\]";
        }
        // Raised only after the note is complete, so a failed save leaves the number unused.
        if (counts) ++SavingData->NoteIndex;
    } catch (...) {
        SavingData->SingleLine = savedSingleLine;
        // Plain false is the former value here, because the method returns early when InNoteText
        // was already set.
        SavingData->InNoteText = false;
        SavingData->Level = savedLevel;
        SavingData->CurNoteRefStr = savedRef;
        // The caller still has to learn of the failure, so the exception goes on after the
        // settings are restored.
        throw;
    }
    SavingData->SingleLine = savedSingleLine;
    SavingData->InNoteText = false;
    SavingData->Level = savedLevel;
    SavingData->CurNoteRefStr = savedRef;
}

// ---------------------------------------------------------------- replacing the document

void TCustomRVNoteItemInfo::ReplaceDocument(TRVMemoryStream* Stream, Integer ItemNo) {
    // The old document is stored for undo first, then cleared, then the new one is read. A null
    // Stream leaves the note with an empty document. A container that is no undo host gets the
    // replacement without an undo record.
    TCustomRVData* container = ParentRVData();
    auto* host = dynamic_cast<IRVNoteUndoHost*>(container);
    if (host) {
        // A negative ItemNo asks for the position to be looked up. If the index is still outside
        // the container afterwards, no record is made, yet the document is replaced all the same.
        if (ItemNo < 0) ItemNo = container->GetItemNo(this);
        if (ItemNo >= 0 && ItemNo < container->ItemCount() && host->HasUndoList()) {
            auto record = std::make_unique<TRVNoteDocUndo>();
            record->ItemNo = ItemNo;
            // Taken before the record is moved into the host, as the unique_ptr is null after
            // that. The stream stays owned by the record, which the host must keep until the copy
            // has been written.
            TRVMemoryStream* copy = record->Stream.get();
            host->AddNoteDocUndo(std::move(record));
            // The copy is a root document without the background, the styles and the layout;
            // the main document's options are put back whatever happens.
            TRVDataRootProperties* props = FDocument->GetRootProperties();
            // Declared inside this block, so the options are back before the new document is read
            // below.
            RVFOptionsKeeper keeper(props);
            if (props)
                for (TRVFOption o : {rvfoSaveBack, rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveLayout})
                    props->RVFOptions.Exclude(o);
            // Must run before Clear, while the old content still exists.
            FDocument->SaveRVFToStreamNote(copy, true);
        }
    }
    FDocument->Clear();
    if (Stream) {
        // A stream that has just been written, such as the one in an undo record, stands at its
        // end and would otherwise read as empty.
        Stream->SetPosition(0);
        FDocument->LoadRVFFromStreamNote(Stream);
    }
}

// The order matters: the host opens its undo group, the replacement adds its record to it, and the
// host is told of the change once the new document is in place. Passing -1 makes ReplaceDocument
// find the item's index itself. Without a host only the replacement happens.
void TCustomRVNoteItemInfo::ReplaceDocumentEd(TRVMemoryStream* Stream) {
    auto* host = dynamic_cast<IRVNoteUndoHost*>(ParentRVData());
    if (host) host->BeginModifyItemUndo();
    ReplaceDocument(Stream, -1);
    if (host) host->NoteDocChanged();
}

// ---------------------------------------------------------------- formatting streams

void TCustomRVNoteItemInfo::SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem) {
    // The base part comes first and LoadFormattingFromStream reads in the same order. A note
    // without formatting data writes a single 0 where the identifier would be.
    TRVSeqItemInfo::SaveFormattingToStream(Stream, DrawItem);
    if (SRVFormattingData)
        SRVFormattingData->SaveToStream(Stream);
    else
        Stream->WriteValue<Integer>(0);
}

bool TCustomRVNoteItemInfo::LoadFormattingFromStream(rtl::TStream* Stream) {
    // Old data is dropped before reading, so a failed load can't leave formatting that belongs to
    // an earlier layout.
    SRVFormattingData.reset();
    if (!TRVSeqItemInfo::LoadFormattingFromStream(Stream)) return false;
    // A stream that ends too early is answered with false instead of a read past its end.
    if (Stream->Size() - Stream->Position() < static_cast<Int64>(sizeof(Integer))) return false;
    const Integer id = Stream->ReadValue<Integer>();
    // Only a host application creates formatting data; there is none here.
    return id == 0;
}

// ---------------------------------------------------------------- RVF

std::unique_ptr<TRVMemoryStream> TCustomRVNoteItemInfo::SaveDocumentRVF() {
    // The caller owns the returned stream. It holds the document written as a non-root part, the
    // form LoadRVFFromStreamNote expects.
    auto stream = std::make_unique<TRVMemoryStream>();
    // A note whose document could not be written makes the whole save fail.
    if (!FDocument->SaveRVFToStreamNote(stream.get(), false)) throw rtl::EWriteError("Stream write error");
    return stream;
}

// This count enters the line count in the record's header, so it must agree with what
// SaveRVFExtraProperties writes. An empty FormatString is neither counted nor written; a change to
// one method needs the same change in the other.
Integer TCustomRVNoteItemInfo::GetRVFExtraPropertyCount() const {
    return TRVSeqItemInfo::GetRVFExtraPropertyCount() + (FormatString.empty() ? 0 : 1);
}

void TCustomRVNoteItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVSeqItemInfo::SaveRVFExtraProperties(Stream);
    if (!FormatString.empty()) RVWriteCustomStrProperty(Stream, "format", FormatString);
}

// Reads back the property written by SaveRVFExtraProperties. True means the name was recognised;
// other names go to the base class.
bool TCustomRVNoteItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    if (PropName == "format") {
        FormatString = Value;
        return true;
    }
    return TRVSeqItemInfo::SetExtraCustomProperty(PropName, Value);
}

void TCustomRVNoteItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;
    const bool binary = SaveBinaryRVF(ARVData);
    // The document first: nothing of the record is written when it cannot be saved.
    std::unique_ptr<TRVMemoryStream> doc = SaveDocumentRVF();
    // The 8 fixed lines are four label lines, Reset, StartFrom, the text and the document. One
    // "format" property makes the count 9. The last argument marks the document as a binary block
    // (2) or hexadecimal text (0), and ReadRVFLine tests for the same 2.
    SaveRVFHeaderLine(Stream, ARVData, 8 + GetRVFExtraPropertyCount(), AParaNo, ForceSameAsPrev, binary ? 2 : 0);
    SaveLabelRVFLines(Stream, ARVData);
    RVWriteLine(Stream, Reset ? "1" : "0");
    RVWriteLine(Stream, RVIntToStrA(StartFrom));
    // The text is encoded so that it stays on one line; a line break inside it would shift the
    // lines after it.
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    SaveRVFExtraProperties(Stream);
    if (binary)
        RVWriteStreamBlock(doc.get(), Stream);
    else
        RVWriteLine(Stream, RVEncodeStreamToHex(doc.get()));
}

bool TCustomRVNoteItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    const bool binary = static_cast<Integer>(ReadType) == 2;
    if (LineNo == LineCount - 1) {
        // The document: the block's bytes, or hexadecimal that must decode completely.
        TRVMemoryStream stream;
        if (binary) {
            // An empty block has no bytes to write, and the stream simply stays empty.
            if (!s.empty()) stream.WriteBuffer(s.data(), static_cast<Int64>(s.size()));
        } else if (!RVDecodeHexToStream(s, &stream)) {
            return false;
        }
        stream.SetPosition(0);
        // The parent is set before the nested read, so that the note's document already knows its
        // main document and finds styles and style mappings there.
        if (ARVData && ParentRVData() != ARVData) SetParentRVData(ARVData);
        return FDocument->LoadRVFFromStreamNote(&stream);
    }
    switch (LineNo) {
    case 0: case 1: case 2: case 3: ReadLabelRVFLine(s, ARVData, LineNo, UTF8Strings, AssStyleNameUsed); break;
    // Any text other than "0" turns Reset on.
    case 4: Reset = s != "0"; break;
    case 5: StartFrom = RVStrToIntRaw(s); break;
    default:
        // The 6 is the line number of the note's text, the first one after the fixed lines; extra
        // property lines that follow it arrive here too.
        ReadRVFNameOrRectLine(6, s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
            UTF8Complete, AssStyleNameUsed, PixelsPerInch);
    }
    if (binary && LineNo == LineCount - 2) ReadMode = rmBeforeBinary;
    return true;
}

// ---------------------------------------------------------------- printing

TRVUnicodeString TCustomRVNoteItemInfo::GetTextForPrintMeasuring(TCustomRVData* ARVData) {
    // Only footnotes whose numbers restart on each page need a sample; other notes are measured
    // with their real text. An SRVCounter of 0 or more is a known number and is used in place of
    // the sample.
    TRVStyle* style = ContainerStyle();
    if (GetNoteType() != rvntFootnote || !style || !style->FootnotePageReset())
        return TRVSeqItemInfo::GetTextForPrintMeasuring(ARVData);
    // The page's numbers are not known while formatting: 4 is the width sample.
    return GetDisplayString(nullptr, SRVCounter >= 0 ? SRVCounter : 4);
}

// ---------------------------------------------------------------- footnotes and endnotes

void TRVFootOrEndnoteItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo;
    // Notes are written from the main document only: RTF has no place for them in the other
    // document types, so the mark is left out as well.
    if (DocType != rvrtfdtMain) return;
    const bool hidden = Hidden || HiddenParent;
    // The group keyword is followed by a blank, so that a custom mark cannot extend it.
    if (hidden) RVWriteAnsiString(Stream, "{\\v ");
    // A custom mark is written as ordinary text, while \chftn lets the RTF reader insert its own
    // automatic number.
    if (HasCustomMark())
        DoSaveRTF(Stream, ARVData, Text());
    else
        RVWriteAnsiString(Stream, "\\chftn");
    // The keyword part comes from the kind: a footnote starts with "{\footnote{}" and an endnote
    // with "{\footnote\ftnalt ". In both cases the empty group or the blank ends the control word
    // before the note's text begins.
    RVWriteAnsiString(Stream, "{\\footnote" + GetRTFNoteKeyword());
    // The note's text is a story of its own, in no table, whatever table its mark is in (ALevel):
    // a paragraph of a note marked as in a table is an empty note to other readers.
    (void)ALevel;
    // The hidden state is passed down, so that the text of a hidden note is hidden along with its
    // mark.
    FDocument->SaveRTFToStream(Stream, false, 0, 0, nullptr, SavingData, GetSubDocRTFDocType(), false, hidden);
    // Closes the \footnote group; the second brace closes the \v group and must be written under
    // the same condition that opened it.
    RVWriteAnsiString(Stream, "}");
    if (hidden) RVWriteAnsiString(Stream, "}");
}

void TRVFootOrEndnoteItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo;
    if (!SavingData) return;
    // By their kinds, footnotes are limited to the main text and headers or footers, while
    // endnotes are not. The test stands before the counter is raised, so a skipped note uses up no
    // id.
    if (FKind->OOXMLOnlyInMainOrHeaderFooter && !SavingData->InMainOrHeaderFooter()) return;
    // The kind holds pointers to members of SavingData, so the same code fills the footnote or the
    // endnote stream and counter. Being a reference to the unique_ptr, notes stores the new stream
    // in SavingData itself, where later notes find it.
    std::unique_ptr<TRVMemoryStream>& notes = SavingData->*FKind->OOXMLNotesStream;
    if (!notes) notes = std::make_unique<TRVMemoryStream>();
    // The id is taken before the text is written. If endnote 3 contains an endnote, the inner one
    // gets 4 although its element reaches the stream first; mark and element are matched by id,
    // not by order.
    const Integer index = ++(SavingData->*FKind->OOXMLNoteIndex);
    const bool custom = HasCustomMark();
    // The attribute customMarkFollows tells the reader not to number this note and to take the
    // text right after the reference as its mark.
    RVWriteAnsiString(Stream, TRVAnsiString("<w:") + FKind->OOXMLReference +
                                  (custom ? " w:customMarkFollows=\"1\"" : "") + " w:id=\"" + RVIntToStrA(index) + "\"/>");
    if (custom) RVWriteAnsiString(Stream, "<w:t>" + RVEncodeOOXMLStr(Text()) + "</w:t>");
    // The note's element is built aside: a note inside this note's text adds its own element to
    // a notes stream while this one is being written, and elements must not interleave.
    TRVMemoryStream element;
    RVWriteAnsiString(&element, TRVAnsiString("<w:") + FKind->OOXMLElement + " w:id=\"" + RVIntToStrA(index) + "\">");
    const TRVDocXPart savedPart = SavingData->CurPart;
    // While the note's text is written, the current part is the notes part, so that nested items
    // are saved for the part they really go to. The old value returns on failure too.
    SavingData->CurPart = FKind->OOXMLPart;
    try {
        FDocument->SaveOOXMLDocumentToStream(&element, u"", false, false, false, Hidden || HiddenParent, 0, nullptr,
            SavingData);
    } catch (...) {
        SavingData->CurPart = savedPart;
        throw;
    }
    SavingData->CurPart = savedPart;
    RVWriteAnsiString(&element, TRVAnsiString("</w:") + FKind->OOXMLElement + ">");
    // The element is added only when complete, and at the end, behind elements that nested notes
    // may have added meanwhile.
    notes->Seek(0, rtl::soEnd);
    notes->WriteBuffer(element.Memory(), element.Size());
}

// ---- footnotes and endnotes

namespace {
// The two kinds hold all that differs between footnotes and endnotes. Items keep a pointer to
// them, so they must exist for the whole run. The values are positional: their order must follow
// the fields of TRVFootOrEndnoteKind.
constexpr TRVFootOrEndnoteKind FootnoteKindOfNotes{rvsFootnote, RVFootnoteSeqName, rvsntpFootnote, "_footnote",
    rvntFootnote, "{}", "footnoteReference", "footnote", rvdocxpFootnotes, &TRVDocXSavingData::FootnotesStream,
    &TRVDocXSavingData::FootnoteIndex, true};
constexpr TRVFootOrEndnoteKind EndnoteKindOfNotes{rvsEndnote, RVEndnoteSeqName, rvsntpEndnote, "_endnote",
    rvntEndnote, "\\ftnalt ", "endnoteReference", "endnote", rvdocxpEndnotes, &TRVDocXSavingData::EndnotesStream,
    &TRVDocXSavingData::EndnoteIndex, false};
}  // namespace

// Only the address of AKind is kept, so it must outlive the item; a temporary would not do.
// SetKind then gives the item its style number and the name of its sequence.
TRVFootOrEndnoteItemInfo::TRVFootOrEndnoteItemInfo(TCustomRVData* RVData, const TRVFootOrEndnoteKind& AKind)
    : TCustomRVNoteItemInfo(RVData), FKind(&AKind) {
    SetKind(AKind.StyleNo, AKind.SeqName);
}

TRVFootOrEndnoteItemInfo::TRVFootOrEndnoteItemInfo(TCustomRVData* RVData, const TRVFootOrEndnoteKind& AKind,
    Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TCustomRVNoteItemInfo(RVData, ATextStyleNo, AStartFrom, AReset), FKind(&AKind) {
    SetKind(AKind.StyleNo, AKind.SeqName);
}

TRVSeqType TRVFootOrEndnoteItemInfo::GetNumberType() const { return NumberTypeOfKind(FKind->NumberingProperty); }

// Built from the cached index, which must be up to date before saving, or the links would lead to
// another note. Index 3 gives "_footnote3" or "_endnote3".
TRVAnsiString TRVFootOrEndnoteItemInfo::GetHTMLAnchorName() {
    return FKind->AnchorPrefix + RVIntToStrA(FCachedIndexInList);
}

// ---- footnotes

TRVFootnoteItemInfo::TRVFootnoteItemInfo(TCustomRVData* RVData) : TRVFootOrEndnoteItemInfo(RVData, FootnoteKindOfNotes) {}

TRVFootnoteItemInfo::TRVFootnoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TRVFootOrEndnoteItemInfo(RVData, FootnoteKindOfNotes, ATextStyleNo, AStartFrom, AReset) {}

// With numbers that restart on each page, the printed number can differ from the one on screen, so
// the item asks for a width of its own in printing. The style passed in is preferred to the item's
// own.
bool TRVFootnoteItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    if (Prop == rvbpHasPrintingWidth) {
        TRVStyle* style = RVStyle ? RVStyle : Style();
        if (style && style->FootnotePageReset()) return true;
    }
    return TRVFootOrEndnoteItemInfo::GetBoolValueEx(Prop, RVStyle);
}

// A footnote's text goes into the line at the place of its mark, after a blank and in square
// brackets. Text-only output, or a call without SavingData, gives nothing.
TRVUnicodeString TRVFootnoteItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText;
    if (!SavingData || SavingData->TextOnly) return {};
    return u" [" + RVSubDocumentAsText(FDocument.get(), SavingData) + u"]";
}

// The settings are copied into a fresh object, so that writing the nested document can't disturb
// the state of the save in progress. SavingData and Document must not be null.
TRVUnicodeString RVSubDocumentAsText(TCustomRVData* Document, const TRVTextSavingData* SavingData) {
    TRVTextSavingData data;
    data.LineWidth = SavingData->LineWidth;
    data.TextOnly = SavingData->TextOnly;
    data.ForANSI = SavingData->ForANSI;
    data.Path = SavingData->Path;
    TRVMemoryStream stream;
    Document->DoSaveTextToStreamW(&stream, false, false, &data);
    stream.SetPosition(0);
    return RVReadStreamAsUnicode(&stream);
}

// ---- endnotes

TRVEndnoteItemInfo::TRVEndnoteItemInfo(TCustomRVData* RVData) : TRVFootOrEndnoteItemInfo(RVData, EndnoteKindOfNotes) {}

TRVEndnoteItemInfo::TRVEndnoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TRVFootOrEndnoteItemInfo(RVData, EndnoteKindOfNotes, ATextStyleNo, AStartFrom, AReset) {}

// Unlike a footnote, an endnote contributes only its mark: one shown as iii gives "[iii]", and its
// text is not written here.
TRVUnicodeString TRVEndnoteItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText;
    if (!SavingData || SavingData->TextOnly) return {};
    return u"[" + Text() + u"]";
}

// ---------------------------------------------------------------- note references

TRVNoteReferenceItemInfo::TRVNoteReferenceItemInfo(TCustomRVData* RVData)
    : TRVLabelItemInfo(RVData, 0, RVData ? RVData->GetNoteText() : TRVUnicodeString()) {
    // Replaces the style number given by the label class with the one under which this class is
    // registered at start-up.
    StyleNo = rvsNoteReference;
}

TRVNoteReferenceItemInfo::TRVNoteReferenceItemInfo(TCustomRVData* RVData, Integer ATextStyleNo)
    : TRVLabelItemInfo(RVData, ATextStyleNo, RVData ? RVData->GetNoteText() : TRVUnicodeString()) {
    StyleNo = rvsNoteReference;
}

// Walks up from the reference to the nearest nested document and returns its owner if that is a
// note. A reference in a table cell of a footnote thus goes from the cell to the footnote's
// document and finds the footnote. If the nearest such document belongs to something other than a
// note, the result is null.
TCustomRVNoteItemInfo* TRVNoteReferenceItemInfo::GetOwnerNote() const {
    // Notes nest at most as deep as the RVF reader reads; the walk is bounded the same way.
    TCustomRVData* data = ParentRVData();
    for (int depth = 0; data && depth < 256; ++depth) {
        if (auto* sub = dynamic_cast<TRVSubData*>(data)) return dynamic_cast<TCustomRVNoteItemInfo*>(sub->Owner());
        TCustomRVData* parent = data->GetAbsoluteParentData();
        // A document that names itself as its parent is the top; going on would only repeat it.
        if (parent == data) break;
        data = parent;
    }
    return nullptr;
}

bool TRVNoteReferenceItemInfo::OwnerIsSidenote() const {
    TCustomRVNoteItemInfo* owner = GetOwnerNote();
    return owner && owner->GetSubDocRTFDocType() == rvrtfdtSidenote;
}

// The text is a copy of the note's mark and becomes stale when notes are renumbered. SetText is
// called only for a real change.
void TRVNoteReferenceItemInfo::RefreshText() {
    if (!ParentRVData()) return;
    const TRVUnicodeString text = ParentRVData()->GetNoteText();
    if (text != Text()) SetText(text);
}

void TRVNoteReferenceItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing,
    TRVFMXCanvas* Canvas, TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc,
    bool OnReferenceCanvas) {
    // Must come before the base call, which measures the item: after a change from 9 to 10 the old
    // width would be too small.
    RefreshText();
    TRVLabelItemInfo::OnDocWidthChange(DocWidth, dli, Printing, Canvas, ARVData, PSaD, Desc, OnReferenceCanvas);
}

// ---------------------------------------------------------------- printed footnote numbers

Integer RVGetFootnoteIndexOnPage(const TCustomRVData* Data) {
    // Turns a missing document or a negative index into 0, for callers that need no distinction
    // between them.
    return Data ? std::max<Integer>(0, Data->GetFootnoteIndexOnPage()) : 0;
}

// Climbs until a document knows its index. An index of 0 also ends the search, and -1 means that
// no document on the way has one.
Integer RVGetEnclosingFootnoteIndexOnPage(TCustomRVData* PrintingData) {
    // A footnote's text may lie in a table cell of the footnote: its printable cell document's
    // absolute parent chain reaches the footnote document.
    for (TCustomRVData* d = PrintingData; d; d = d->GetAbsoluteParentData())
        if (const Integer index = d->GetFootnoteIndexOnPage(); index >= 0) return index;
    return -1;
}

TRVUnicodeString TRVNoteReferenceItemInfo::GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli,
    Integer PageCount, Integer PageNo) {
    (void)dli; (void)PageCount; (void)PageNo;
    // The number in a printed footnote follows the number of its reference on the page.
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : Style();
    // A footnote numbered 7 in the document may be the second on its page. With an index of 2 the
    // reference prints the mark for 2, matching the one in the text. An index of 0 or below, an
    // endnote, or continuous numbering falls through to the normal text.
    if (style && style->FootnotePageReset()) {
        TCustomRVNoteItemInfo* owner = GetOwnerNote();
        const Integer index = RVGetEnclosingFootnoteIndexOnPage(ARVData);
        if (owner && owner->GetNoteType() == rvntFootnote && index > 0) return owner->GetDisplayString(nullptr, index);
    }
    return ParentRVData() ? ParentRVData()->GetNoteText() : Text();
}

bool TRVNoteReferenceItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    if (Prop == rvbpHasPrintingWidth) {
        TRVStyle* style = RVStyle ? RVStyle : Style();
        TCustomRVNoteItemInfo* owner = GetOwnerNote();
        // A width of its own for printing is needed only inside a footnote whose numbers restart
        // on each page, the same conditions under which GetTextForPrinting may use a page number.
        return style && style->FootnotePageReset() && owner && owner->GetNoteType() == rvntFootnote;
    }
    return TRVLabelItemInfo::GetBoolValueEx(Prop, RVStyle);
}

void TRVNoteReferenceItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;
    SaveLabelRVF(Stream, ARVData, AParaNo, ForceSameAsPrev, false);  // the text is the note's
}

bool TRVNoteReferenceItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    switch (LineNo) {
    case 0: case 1: case 2: case 3: ReadLabelRVFLine(s, ARVData, LineNo, UTF8Strings, AssStyleNameUsed); break;
    default:
        ReadRVFNameOrRectLine(4, s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
            UTF8Complete, AssStyleNameUsed, PixelsPerInch);
        // Attached to its document, the reference takes the note's text.
        if (LineNo == 4) RefreshText();
    }
    return true;
}

void TRVNoteReferenceItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo; (void)ALevel; (void)SavingData;
    const bool hidden = Hidden || HiddenParent;
    // In a footnote or endnote the reader numbers the text itself through \chftn. The blank ends
    // the control word; in the hidden form the closing brace does so.
    if (DocType == rvrtfdtNote) {
        RVWriteAnsiString(Stream, hidden ? "{\\v\\chftn}" : "\\chftn ");
        return;
    }
    // A side note has no automatic number in RTF, so the reference becomes a REF field to the name
    // "_sidenote" plus the note's list index. The field result holds the current text for readers
    // that don't update fields. For other document types nothing is written.
    if (DocType != rvrtfdtSidenote) return;
    TCustomRVNoteItemInfo* owner = GetOwnerNote();
    if (!owner) return;
    TCustomRVData* ownerData = owner->ParentRVData();
    const Integer index = owner->GetIndexInList(ownerData ? ownerData->GetSeqList(false) : nullptr);
    TRVCodePage cp = 0;
    // The text of the mark is written in the code page of the reference's own text style; without
    // a document it stays 0.
    if (ARVData) cp = ARVData->GetStyleCodePage(GetEffectiveTextStyleNo(ARVData));
    TRVAnsiString out = "{\\field{\\*\\fldinst REF _sidenote" + RVIntToStrA(index) + "}{\\fldrslt " +
                        RVMakeRTFText(owner->NoteText(), cp) + "}}";
    if (hidden) out = "{\\v " + out + "}";
    RVWriteAnsiString(Stream, out);
}

void TRVNoteReferenceItemInfo::SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    // Opens the field element that SaveOOXMLAfterRun closes. Both rest on OwnerIsSidenote, so the
    // tags stay in pairs; a change to the condition must be made in both. The test also guarantees
    // that owner is not null below.
    if (!OwnerIsSidenote()) return;
    TCustomRVNoteItemInfo* owner = GetOwnerNote();
    TCustomRVData* ownerData = owner->ParentRVData();
    const Integer index = owner->GetIndexInList(ownerData ? ownerData->GetSeqList(false) : nullptr);
    RVWriteAnsiString(Stream, "<w:fldSimple w:instr=\" REF _sidenote" + RVIntToStrA(index) + "\">");
}

void TRVNoteReferenceItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    TCustomRVNoteItemInfo* owner = GetOwnerNote();
    if (!owner) return;
    const TRVRTFDocType type = owner->GetSubDocRTFDocType();
    // Footnotes and endnotes share one document type, so the style number decides between them.
    // The elements written here have no text, as the reader supplies the number; a side note
    // writes its text as the content of the field.
    if (type == rvrtfdtNote) {
        if (owner->StyleNo == rvsEndnote)
            RVWriteAnsiString(Stream, "<w:endnoteRef/>");
        else if (owner->StyleNo == rvsFootnote)
            RVWriteAnsiString(Stream, "<w:footnoteRef/>");
    } else if (type == rvrtfdtSidenote) {
        RVWriteAnsiString(Stream, "<w:t>" + RVEncodeOOXMLStr(owner->NoteText()) + "</w:t>");
    }
}

void TRVNoteReferenceItemInfo::SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    if (OwnerIsSidenote()) RVWriteAnsiString(Stream, "</w:fldSimple>");
}

void TRVNoteReferenceItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    // The base class saves the item's stored text, so it is brought up to date first.
    RefreshText();
    TRVLabelItemInfo::SaveToHTML(Stream, ARVData, ItemNo, AText, SavingData);
}

void TRVNoteReferenceItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ARVData; (void)ItemNo; (void)AText;
    // The string is set by AsMarkdown of the enclosing note: its number when the text stands in
    // place, or empty when it is a footnote definition whose label already shows the number.
    S = SavingData ? SavingData->CurNoteRefStr : TRVUnicodeString();
    ShouldEncode = false;
}

TRVUnicodeString TRVNoteReferenceItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    // Asks the note directly, so the stored text needs no refresh; outside a note the result is
    // empty.
    TCustomRVNoteItemInfo* owner = GetOwnerNote();
    return owner ? owner->NoteText() : TRVUnicodeString();
}

// ---------------------------------------------------------------- lookup

TCustomRVNoteItemInfo* RVGetNextNote(TCustomRVData* RVData, TCustomRVNoteItemInfo* Note, TRVNoteClassTest IsOfClass,
    bool AllowHidden) {
    // Notes are searched in the order of the document's sequence list. Without that list there are
    // no notes to find.
    if (!RVData || !IsOfClass) return nullptr;
    TRVSeqList* list = RVData->GetSeqList(false);
    if (!list) return nullptr;
    Integer start = 0;
    if (Note) {
        const Integer index = Note->GetIndexInList(list);
        // A note that is not in this list gives null instead of starting again from the first,
        // which could make a loop over the notes endless. A note at index 2 continues at 3.
        if (index < 0) return nullptr;
        start = index + 1;
    }
    for (Integer i = start; i < list->Count(); ++i) {
        auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(list->GetItem(i));
        // The list can hold sequence items that are not notes, hence the dynamic cast before the
        // class test and the hidden test.
        if (!note || !IsOfClass(note) || (!AllowHidden && note->Hidden)) continue;
        return note;
    }
    return nullptr;
}

TRVFootnoteItemInfo* RVGetFirstFootnote(TCustomRVData* RVData, bool AllowHidden) {
    // The static cast relies on the class test passed here, which must name the same class as the
    // cast; the three functions below depend on this as well.
    return static_cast<TRVFootnoteItemInfo*>(
        RVGetNextNote(RVData, nullptr, RVIsNoteOfClass<TRVFootnoteItemInfo>, AllowHidden));
}

TRVEndnoteItemInfo* RVGetFirstEndnote(TCustomRVData* RVData, bool AllowHidden) {
    return static_cast<TRVEndnoteItemInfo*>(RVGetNextNote(RVData, nullptr, RVIsNoteOfClass<TRVEndnoteItemInfo>, AllowHidden));
}

TRVFootnoteItemInfo* RVGetNextFootnote(TCustomRVData* RVData, TRVFootnoteItemInfo* Footnote, bool AllowHidden) {
    return static_cast<TRVFootnoteItemInfo*>(
        RVGetNextNote(RVData, Footnote, RVIsNoteOfClass<TRVFootnoteItemInfo>, AllowHidden));
}

TRVEndnoteItemInfo* RVGetNextEndnote(TCustomRVData* RVData, TRVEndnoteItemInfo* Endnote, bool AllowHidden) {
    return static_cast<TRVEndnoteItemInfo*>(RVGetNextNote(RVData, Endnote, RVIsNoteOfClass<TRVEndnoteItemInfo>, AllowHidden));
}

// ---------------------------------------------------------------- unit start-up

RTL_STARTUP_CODE void fmxRVNoteInitialization() {
    // Links each style number to its class, so that items can be created from the number alone.
    // This must have run before a document with notes is read.
    RVRegisterItemClass(rvsEndnote, RVItemClassOf<TRVEndnoteItemInfo>());
    RVRegisterItemClass(rvsFootnote, RVItemClassOf<TRVFootnoteItemInfo>());
    RVRegisterItemClass(rvsNoteReference, RVItemClassOf<TRVNoteReferenceItemInfo>());
}

RTL_STARTUP_CODE void fmxRVNoteFinalization() {
    // Asks for the factory only if it exists: at shutdown it may be gone already or may never have
    // been made, and then there is nothing to remove.
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        f->UnregisterItemClass(RVItemClassOf<TRVEndnoteItemInfo>());
        f->UnregisterItemClass(RVItemClassOf<TRVFootnoteItemInfo>());
        f->UnregisterItemClass(RVItemClassOf<TRVNoteReferenceItemInfo>());
    }
}
