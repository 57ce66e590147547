// The editor control's paste, cut and drop: the paste decision over the clipboard's formats, the
// single-format pastes, files inserted by kind, and the framework's drag handlers (drop caret,
// auto-scroll, moving a selection inside the document, copying from other controls).
//
// Pasted and dropped content is inserted through the editor's own insertions, so each asks the
// change gate and forms its own undo step. Files are read only when they are regular local files:
// a name that is a folder, a device, a FIFO or a socket (or a URL, which names no local file) is
// never opened.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "layout/fmxRVClipboardWinFM.h"
#include "layout/fmxRVEditRootProps.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/DragDrop.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "document/fmxRVCustomRTFReadProps.h"

namespace {

// The file name field of the first descriptor of a file group descriptor block: it starts at
// byte 76 and holds at most 260 characters (UTF-16 or 8-bit) up to a 0; never read beyond the
// block.
constexpr size_t DescriptorNameOffset = 76;
constexpr size_t DescriptorNameMax = 260;

TRVUnicodeString DescriptorNameW(const std::string& Block) {
    TRVUnicodeString r;
    for (size_t i = 0; i < DescriptorNameMax; ++i) {
        const size_t p = DescriptorNameOffset + 2 * i;
        if (p + 1 >= Block.size()) break;
        const Char c = static_cast<Char>(static_cast<unsigned char>(Block[p]) |
                                         (static_cast<unsigned char>(Block[p + 1]) << 8));
        if (c == 0) break;
        r.push_back(c);
    }
    return r;
}

TRVAnsiString DescriptorNameA(const std::string& Block) {
    TRVAnsiString r;
    for (size_t i = 0; i < DescriptorNameMax; ++i) {
        const size_t p = DescriptorNameOffset + i;
        if (p >= Block.size() || Block[p] == 0) break;
        r.push_back(Block[p]);
    }
    return r;
}

// The block of a clipboard format, read while the clipboard is open; false when absent.
bool ClipboardBlock(TRVClipboardFormat Format, std::string& Block) {
    TRVFMXWinClipboard* cb = RVClipboard();
    const Cardinal id = cb->GetFormatId(Format);
    return cb->HasFormat(id) && cb->GetAsHandle(id, Block);
}

// Whether the drag carries text: the text of a drag that carries no picture (an empty text is
// no data).
bool IsDraggedText(const fmx::TDragObject& Data) { return !Data.Bitmap && !Data.Text.empty(); }

TRVDragOperation ToRVDragOperation(fmx::TDragOperation Operation) {
    switch (Operation) {
        case fmx::TDragOperation::Move: return rvdoMove;
        case fmx::TDragOperation::Copy: return rvdoCopy;
        case fmx::TDragOperation::Link: return rvdoLink;
        case fmx::TDragOperation::None: break;
    }
    return rvdoNone;
}

// Whether two document controls show the same absolute root document (a drag inside one
// document, possibly between a cell and its table's document).
bool SameRootDocument(TCustomRodoVuda* A, TCustomRodoVuda* B) {
    return A && B && A->RVData && B->RVData && A->RVData->GetAbsoluteRootData() == B->RVData->GetAbsoluteRootData();
}

TRVEditRVData* AbsoluteRootEditData(TCustomRodoVudaEdit* Editor) {
    if (!Editor->RVData) return nullptr;
    return dynamic_cast<TRVEditRVData*>(Editor->RVData->GetAbsoluteRootData());
}

// The bookkeeping of one drop: where the inserted content starts (item -1: nothing prepared),
// whether the caret stood at the start of its item and whether that item was a text item.
struct TDropStart {
    Integer ItemNo = -1, ItemOffs = 0;
    bool AtStart = false, WasText = false;
};

// Makes the drop caret's position the caret: a move inside the document first deletes the
// dragged selection (the core moves the drop caret along, and refuses when it lies inside), then
// the drop caret's document becomes the edited one (a table cell opens its editor) with the
// selection collapsed there; the top-level editor's caret is remembered as the start.
void PrepareInsertionPoint(TCustomRodoVudaEdit* Editor, const fmx::TDragObject& Data, TDropStart& Start) {
    if (!Editor->RVData) return;
    if (!Editor->RVData->GetDragDropCaretInfo()) return;  // no drop point
    if (SameRootDocument(dynamic_cast<TCustomRodoVuda*>(Data.Source), Editor)) Editor->DeleteSelection();
    TRVDragDropCaretInfo* info = Editor->RVData->GetDragDropCaretInfo();
    if (!info || !info->RVData) return;
    info->RVData = info->RVData->Edit();
    auto* dropData = dynamic_cast<TCustomRVFormattedData*>(info->RVData);
    if (!dropData) return;
    dropData->SetSelectionBounds(info->ItemNo, info->ItemOffs, info->ItemNo, info->ItemOffs);
    TCustomRodoVudaEdit* top = Editor->TopLevelEditor();
    if (!top || !top->RVData) return;
    Start.ItemNo = top->CurItemNo();
    Start.ItemOffs = top->OffsetInCurItem();
    if (Start.ItemNo < 0 || Start.ItemNo >= top->RVData->ItemCount()) {
        Start.ItemNo = -1;
        return;
    }
    Start.AtStart = Start.ItemOffs <= top->RVData->GetOffsBeforeItem(Start.ItemNo);
    if (Start.AtStart) Start.WasText = top->RVData->GetItemStyle(Start.ItemNo) >= 0;
}

// Selects from the remembered start to the top-level editor's caret. An item that was text at
// the start and is no longer (or the other way round) shifts the start offset by the numbering
// of the two kinds (text offsets start at 1, other items at 0).
void SelectInserted(TCustomRodoVudaEdit* Editor, const TDropStart& Start) {
    if (Start.ItemNo < 0) return;
    TCustomRodoVudaEdit* top = Editor->TopLevelEditor();
    if (!top || !top->RVData || Start.ItemNo >= top->RVData->ItemCount()) return;
    Integer offs = Start.ItemOffs;
    if (Start.AtStart) {
        const bool isText = top->RVData->GetItemStyle(Start.ItemNo) >= 0;
        if (Start.WasText && !isText)
            offs = 0;
        else if (isText && offs == 0)
            offs = 1;
    }
    top->SetSelectionBounds(Start.ItemNo, offs, top->CurItemNo(), top->OffsetInCurItem());
}

// Inserts what is dragged from editor Source at the drop caret, in the format this editor
// takes from it.
void InsertFromEditor(TCustomRodoVudaEdit* Editor, TCustomRodoVudaEdit* Source, const fmx::TDragObject& Data,
    TDropStart& Start) {
    Integer format = 0;
    if (!Editor->GetDragDropFormat(Source, format)) return;
    TRVDragDropCaretInfo* info = Editor->RVData->GetDragDropCaretInfo();
    auto* dropData = info ? dynamic_cast<TCustomRVFormattedData*>(info->RVData) : nullptr;
    // A selection dropped on itself (borders included) is left alone.
    if (!dropData || dropData->Item_InsideSelection(info->ItemNo, info->ItemOffs, true)) return;
    // A move inside the document deletes the dragged selection and inserts it at the drop point:
    // one undo step. When both are in the document that is being edited (the selection's editor
    // stays the drop point's), that editor's group holds it. Between a cell and its table's
    // document (or two cells) the cell editor that holds one end is closed or opened by the drop:
    // the root editor's group holds the document's part, and the cell editor's steps of the move
    // join it as one record that undoes and redoes them whole (when the editor closes, or at the
    // end of the drop for an editor the drop opened). Steps a cell editor made before the move
    // become a step of their own first.
    TCustomRodoVudaEdit* group = nullptr;
    TRVEditRVData* wholeCells = nullptr;
    if (SameRootDocument(Source, Editor)) {
        TCustomRodoVudaEdit* top = Editor->TopLevelEditor();
        if (top && top->RVData && top->RVData->GetSourceRVData() == info->RVData->GetSourceRVData()) {
            group = top;
        } else if (TCustomRodoVudaEdit* root = Editor->RootEditor()) {
            group = root;
            wholeCells = root->EditRVData();
        }
    }
    if (group) {
        group->BeginUndoGroup(rvutInsert);
        group->SetUndoGroupMode(true);
    }
    if (wholeCells) ++wholeCells->WholeCellUndoCount;
    struct TGroupEnd {
        TCustomRodoVudaEdit* Group;
        TRVEditRVData* WholeCells;
        ~TGroupEnd() {
            if (WholeCells) {
                // The cell editor the drop opened: its steps of the move join the group now.
                try {
                    WholeCells->FinalizeUndoGroup();
                } catch (...) {
                    rtl::InputFailureOnly();
                }
                --WholeCells->WholeCellUndoCount;
            }
            if (Group) Group->SetUndoGroupMode(false);
        }
    } groupEnd{group, wholeCells};
    switch (format) {
        case 0:
        case 1: {
            // Saved before anything changes; a selection that cannot be saved is neither moved
            // nor copied.
            TRVMemoryStream stream;
            const bool saved = format == 0 ? Source->SaveRVFToStream(&stream, true) : Source->SaveRTFToStream(&stream, true);
            if (!saved) {
                Editor->RVData->Beep();
                return;
            }
            PrepareInsertionPoint(Editor, Data, Start);
            stream.SetPosition(0);
            if (format == 0)
                Editor->InsertRVFFromStreamEd(&stream);
            else
                Editor->InsertRTFFromStreamEd(&stream);
            break;
        }
        case 2: {
            const TRVUnicodeString text = Source->GetSelTextW();
            PrepareInsertionPoint(Editor, Data, Start);
            Editor->InsertTextW(text, false);
            break;
        }
        case 3: {
            TRVGraphicFM* image = Source->GetSelectedImage();
            if (!image) return;
            std::unique_ptr<TRVGraphicFM> copy = RVGetGraphicHandler()->Clone(image);
            if (!copy) return;
            PrepareInsertionPoint(Editor, Data, Start);
            Editor->InsertPicture(String(), copy.release(), Editor->DefaultPictureVAlign(), 0, 0);
            break;
        }
        default: break;
    }
}

// Inserts the dropped files at the drop caret as one undo step, after OnDropFiles.
void DropFiles(TCustomRodoVudaEdit* Editor, const fmx::TDragObject& Data, TDropStart& Start) {
    PrepareInsertionPoint(Editor, Data, Start);
    rtl::TStringList files;
    for (const String& f : Data.Files) files.Add(f);
    TCustomRodoVudaEdit* top = Editor->TopLevelEditor();
    if (!top) top = Editor;
    top->BeginUndoGroup(rvutInsert);
    top->SetUndoGroupMode(true);
    try {
        TRVDropFileAction FileAction = rvdfNone;
        bool DoDefault = true;
        if (Editor->OnDropFiles) Editor->OnDropFiles(Editor->RootEditor(), &files, FileAction, DoDefault);
        if (DoDefault)
            for (Integer i = 0; i < files.Count(); ++i) Editor->InsertDroppedFile(files.Strings(i));
    } catch (...) {
        top->SetUndoGroupMode(false);
        throw;
    }
    top->SetUndoGroupMode(false);
}

}  // namespace

// ---------------------------------------------------------------- paste

bool TCustomRodoVudaEdit::CanPaste() {
    const TRVDragDropFormats F = FAcceptPasteFormats;
    return (F.Contains(rvddUnicodeText) && RVClipboardHasTextW()) || (F.Contains(rvddBitmap) && RVClipboardHasImage()) ||
           (F.Contains(rvddRTF) && RVClipboardHasRTF()) || (F.Contains(rvddHTML) && RVClipboardHasHTML()) ||
           (F.Contains(rvddFiles) && RVClipboardHasFiles()) || (F.Contains(rvddURL) && RVClipboardHasURL()) ||
           (F.Contains(rvddBitmap) && RVClipboardHasGraphic()) || (F.Contains(rvddRVF) && RVClipboardHasRVF());
}

bool TCustomRodoVudaEdit::CanPasteRVF() { return RVClipboardHasRVF(); }
bool TCustomRodoVudaEdit::CanPasteRTF() { return RVClipboardHasRTF(); }
// HTML counts only when the document has an HTML reader: without one the paste takes the next
// format of the same copy (its plain text) instead of inserting nothing.
bool TCustomRodoVudaEdit::CanPasteHTML() {
    TRVDataRootProperties* props = RootProperties();
    return props && props->HTMLLoader && RVClipboardHasHTML();
}
bool TCustomRodoVudaEdit::CanPasteURL() { return RVClipboardHasURL(); }
bool TCustomRodoVudaEdit::CanPasteGraphic() { return RVClipboardHasGraphic(); }

void TCustomRodoVudaEdit::Paste() {
    RunGuardedEdit([&] {
        if (!BeforeChange(false)) return;
        bool DoDefault = true;
        if (OnPaste) OnPaste(RootEditor(), DoDefault);
        if (!DoDefault) return;
        // The first accepted format on the clipboard; each insertion asks the gate again.
        const TRVDragDropFormats F = FAcceptPasteFormats;
        if (F.Contains(rvddRVF) && CanPasteRVF()) {
            PasteRVF();
            return;
        }
        if (F.Contains(rvddRTF) && CanPasteRTF() && PasteRTF()) return;
        if (F.Contains(rvddHTML) && CanPasteHTML()) {
            PasteHTML();
            return;
        }
        if (F.Contains(rvddURL) && CanPasteURL()) {
            PasteURL();
            return;
        }
        if (F.Contains(rvddFiles) && PasteGraphicFiles(false, Options().Contains(rvoAssignImageFileNames))) return;
        if (F.Contains(rvddUnicodeText) && RVClipboardHasTextW()) {
            PasteTextW();
            return;
        }
        if (F.Contains(rvddBitmap) && RVClipboardHasGraphic()) {
            PasteGraphic(false, rvgtOther);
            return;
        }
        if (F.Contains(rvddBitmap) && RVClipboardHasImage()) PasteBitmap(false);
    });
}

void TCustomRodoVudaEdit::PasteRVF() {
    if (!RVClipboardHasRVF() || !RVOpenClipboard()) return;
    std::unique_ptr<TRVMemoryStream> stream;
    try {
        stream = RVGetClipboardStream(rvcbfRVF);
    } catch (...) {
        RVCloseClipboard();
        throw;
    }
    RVCloseClipboard();
    if (!stream) return;
    // A 32-bit little-endian length N, then N bytes of RVF; what the block holds behind them is
    // not part of the data. A block too short for its length (or a negative one) is not RVF of
    // this editor: nothing is inserted.
    const Int64 size = stream->Size();
    int32_t n = -1;
    if (size >= 4) {
        const auto* p = static_cast<const unsigned char*>(stream->Memory());
        const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        std::memcpy(&n, &u, sizeof n);
    }
    if (n < 0 || Int64(n) > size - 4) {
        if (RVData) RVData->Beep();
        return;
    }
    stream->SetSize(Int64(n) + 4);
    stream->SetPosition(4);
    InsertRVFFromStreamEd(stream.get());
}

bool TCustomRodoVudaEdit::PasteRTF() {
    bool result = false;
    // Pasted RTF has no folder of its own: linked pictures are not resolved against the folder
    // of a file read before.
    auto clearBasePath = [this] {
        if (FRTFReadProperties) FRTFReadProperties->BasePath.clear();
    };
    try {
        if (RVClipboardHasRTF() && RVOpenClipboard()) {
            std::unique_ptr<TRVMemoryStream> stream;
            try {
                stream = RVGetClipboardStream(rvcbfRTF);
            } catch (...) {
                RVCloseClipboard();
                throw;
            }
            RVCloseClipboard();
            if (stream) {
                // The RTF text ends at its first 0 byte.
                const Integer size = static_cast<Integer>(std::min<Int64>(stream->Size(), 0x7FFFFFFF));
                stream->SetSize(RVStrLLenA(static_cast<const char*>(stream->Memory()), size));
                stream->SetPosition(0);
                // A refused or failed insertion answers false.
                result = InsertRTFFromStreamEd(stream.get());
            }
        }
    } catch (...) {
        clearBasePath();
        throw;
    }
    clearBasePath();
    return result;
}

bool TCustomRodoVudaEdit::PasteHTML() {
    if (!RVClipboardHasHTML() || !RVOpenClipboard()) return false;
    // The HTML format with its description first; else the "text/html" of other programs, a
    // document or fragment read as a stream in its own encoding.
    TRVAnsiString s;
    std::string text;
    TRVCodePage codePage = 65001;
    bool described = false, plain = false;
    try {
        described = RVGetClipboardStringA(s, rvcbfHTML);
        if (!described) plain = RVGetClipboardHTMLText(text, codePage);
    } catch (...) {
        RVCloseClipboard();
        throw;
    }
    RVCloseClipboard();
    if (described) return PasteHTMLString(s);
    if (!plain) return false;
    rtl::TMemoryStream stream;
    stream.WriteBytes(text);
    stream.SetPosition(0);
    return InsertHTMLFromStreamEd(&stream, String(), codePage);
}

bool TCustomRodoVudaEdit::PasteHTMLString(const TRVAnsiString& Content) {
    if (TCustomRodoVudaEdit* e = InplaceEdit()) return e->PasteHTMLString(Content);
    // The document insertion's frame (gate, undo group, the selection deleted; an error gives
    // false) around the core's reading of the clipboard's HTML description and fragment.
    return InsertDocumentFromStream(
        [&](TRVEditRVData* Data) { return Data->InsertHTMLFromClipboardStringEd(Content); });
}

bool TCustomRodoVudaEdit::PasteURL() {
    if (!RVClipboardHasURL() || !RVOpenClipboard()) return false;
    bool result = false;
    try {
        TRVUnicodeString URL;
        if (RVGetClipboardURL(URL)) {
            // The title: the name of the Internet shortcut file that came with the URL, without
            // its extension (".url"); a name too short for one gives the URL itself.
            TRVUnicodeString Title = URL, name;
            bool named = false;
            std::string block;
            if (ClipboardBlock(rvcbfFileDescriptorW, block)) {
                name = DescriptorNameW(block);
                named = true;
            } else if (ClipboardBlock(rvcbfFileDescriptorA, block)) {
                name = RVAnsiToUnicode(0, DescriptorNameA(block));
                named = true;
            }
            if (named) Title = name.size() < 5 ? URL : name.substr(0, name.size() - 4);
            InsertURL(URL, Title);
            result = true;
        }
    } catch (...) {
        RVCloseClipboard();
        throw;
    }
    RVCloseClipboard();
    return result;
}

void TCustomRodoVudaEdit::InsertURL(const TRVUnicodeString& URL, const TRVUnicodeString& Title) {
    TRVDataRootEvents* events = RootEvents();
    if (!events || !events->IsOnReadHyperlinkAssigned()) {
        InsertTextW(URL, false);
        return;
    }
    const Integer current = CurTextStyleNo();
    Integer StyleNo = current;
    TRVTag ItemTag;
    TRVUnicodeString ItemName = Title;
    OnReadHyperlink()(URL, TRVUnicodeString(), rvlfURL, StyleNo, ItemTag, ItemName);
    // The handler's style stays the current one; a number that names no text style of the style
    // sheet keeps the current style.
    if (!Style() || StyleNo < 0 || StyleNo >= Style()->TextStyles()->Count()) StyleNo = current;
    SetCurTextStyleNo(StyleNo);
    InsertStringWTag(ItemName, ItemTag);
}

bool TCustomRodoVudaEdit::PasteTextW() {
    if (!BeforeChange(false)) return false;
    TRVUnicodeString s;
    if (!RVGetClipboardStringW(s, rvcbfTextW)) return false;
    InsertTextW(s, false);
    return true;
}

bool TCustomRodoVudaEdit::PasteMarkdown() {
    if (!BeforeChange(false)) return false;
    TRVUnicodeString s;
    if (!RVGetClipboardStringW(s, rvcbfTextW)) return false;
    std::unique_ptr<TRVMemoryStream> stream = RVUnicodeToUTF8Stream(s);
    stream->SetPosition(0);
    return InsertMarkdownFromStreamEd(stream.get(), String(), 65001);
}

bool TCustomRodoVudaEdit::PasteGraphicFiles(bool FileNamesAsNames, bool StoreFileNames) {
    if (TCustomRodoVudaEdit* e = InplaceEdit()) return e->PasteGraphicFiles(FileNamesAsNames, StoreFileNames);
    if (!BeforeChange(false) || !RVClipboardHasFiles() || !RVOpenClipboard()) return false;
    std::unique_ptr<TRVStringList> files;
    try {
        files = RVGetClipboardFiles();
    } catch (...) {
        RVCloseClipboard();
        throw;
    }
    RVCloseClipboard();
    if (!files || files->Count() == 0) return false;
    // All the pictures form one undo step, refused as a whole when an insertion fails part way;
    // a file that cannot be read as a picture is skipped.
    return GuardedEdit(false, [&] {
        bool result = false;
        BeginUndoGroup(rvutInsert);
        SetUndoGroupMode(true);
        try {
            for (Integer i = 0; i < files->Count(); ++i) {
                const String name = files->Strings(i);
                std::unique_ptr<TRVGraphicFM> gr;
                try {
                    bool DoDefault = true;
                    DoDropFile(name, DoDefault);
                    if (!DoDefault || !rtl::FileIsRegular(name)) continue;
                    gr = RVGetGraphicHandler()->LoadFromFile(name);
                } catch (...) {
                    rtl::InputFailureOnly();
                    continue;
                }
                if (!gr) continue;  // pictures only
                if (!InsertPicture(FileNamesAsNames ? name : String(), gr.release(), DefaultPictureVAlign(), 0, 0))
                    continue;
                result = true;
                if (StoreFileNames) {
                    TRVDataRootEvents* events = RootEvents();
                    SetCurrentItemExtraStrProperty(rvespImageFileName,
                        events ? events->GetImageFileName(name) : TRVUnicodeString(name), true);
                }
            }
        } catch (...) {
            SetUndoGroupMode(false);
            throw;
        }
        SetUndoGroupMode(false);
        return result;
    });
}

bool TCustomRodoVudaEdit::PasteGraphic(bool TextAsName, TRVGraphicType PreferredFormat) {
    if (TCustomRodoVudaEdit* e = InplaceEdit()) return e->PasteGraphic(TextAsName, PreferredFormat);
    if (!BeforeChange(false)) return false;
    std::unique_ptr<TRVGraphicFM> gr = RVGetClipboardGraphic(PreferredFormat);
    if (!gr) return false;
    TRVUnicodeString name;
    if (TextAsName && !RVGetClipboardStringW(name, rvcbfTextW)) name.clear();
    return InsertPicture(name, gr.release(), DefaultPictureVAlign(), 0, 0);
}

bool TCustomRodoVudaEdit::PasteBitmap(bool TextAsName) {
    if (TCustomRodoVudaEdit* e = InplaceEdit()) return e->PasteBitmap(TextAsName);
    if (!BeforeChange(false) || !RVClipboardHasImage()) return false;
    std::unique_ptr<TRVGraphicFM> gr = RVGetClipboardBitmap();
    if (!gr) return false;
    TRVUnicodeString name;
    if (TextAsName && !RVGetClipboardStringW(name, rvcbfTextW)) name.clear();
    return InsertPicture(name, gr.release(), DefaultPictureVAlign(), 0, 0);
}

// ---------------------------------------------------------------- cut

bool TCustomRodoVudaEdit::CutDef() {
    if (!BeforeChange(false)) return false;
    // A copy that fails raises before anything is deleted.
    if (!CopyDef()) return false;
    // A deletion that fails part way is refused (the document as it was): not cut.
    return GuardedEdit(false, [&] {
        DeleteSelection();
        return true;
    });
}

// Errors beep and are not reported, as with Paste.
void TCustomRodoVudaEdit::Cut() {
    RunGuardedEdit([&] { CutDef(); });
}

// ---------------------------------------------------------------- files

void TCustomRodoVudaEdit::DoDropFile(const TRVUnicodeString& FileName, bool& DoDefault) {
    DoDefault = true;
    if (OnDropFile) OnDropFile(this, FileName, DoDefault);
}

bool TCustomRodoVudaEdit::InsertDroppedFile(const TRVUnicodeString& FileName) {
    try {
        bool DoDefault = true;
        DoDropFile(FileName, DoDefault);
        if (!DoDefault) return true;  // the handler took it
        if (!rtl::FileIsRegular(FileName)) return false;
        // Each kind answers whether it was inserted: a refusal is not reported as success.
        if (std::unique_ptr<TRVGraphicFM> gr = RVGetGraphicHandler()->LoadFromFile(FileName)) {
            const bool inserted = InsertPicture(String(), gr.release(), DefaultPictureVAlign(), 0, 0);
            if (inserted && Options().Contains(rvoAssignImageFileNames)) {
                TRVDataRootEvents* events = RootEvents();
                SetCurrentItemExtraStrProperty(rvespImageFileName,
                    events ? events->GetImageFileName(FileName) : FileName, true);
            }
            return inserted;
        }
        const String ext = RVLowerCaseW(RVExtractFileExt(FileName));
        if (ext == u".docx") return InsertDocXFromFileEd(FileName);
        if (ext == u".rtf") return InsertRTFFromFileEd(FileName);
        if (ext == u".rvf") return InsertRVFFromFileEd(FileName);
        if (ext == u".txt") return InsertTextFileAutoEncoding(FileName);
        return false;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVudaEdit::InsertTextFileAutoEncoding(const TRVUnicodeString& FileName) {
    if (!rtl::FileIsRegular(FileName)) return false;
    if (RVTestFileUnicode(FileName) == 1) return InsertTextFromFileW(FileName);
    if (RVIsUTF8File(FileName)) return InsertTextFromFileUTF8(FileName);
    return InsertTextFromFile(FileName, 0);
}

// ---------------------------------------------------------------- drag and drop

bool TCustomRodoVudaEdit::GetDragDropFormat(TCustomRodoVuda* Source, Integer& Format) {
    const TRVDragDropFormats F = FAcceptDragDropFormats;
    if (F.Contains(rvddRVF)) {
        Format = 0;
        return true;
    }
    if (F.Contains(rvddRTF)) {
        Format = 1;
        return true;
    }
    if (Source && Source->GetSelectedImage()) {
        Format = 3;
        return true;
    }
    if (F.Contains(rvddUnicodeText)) {
        Format = 2;
        return true;
    }
    return false;
}

void TCustomRodoVudaEdit::DragEnter(const fmx::TDragObject& Data, const fmx::TPointF& Point) {
    if (Style() && RVData && EditRVData()->AllowChanging()) {
        if (TRVEditRVData* root = AbsoluteRootEditData(this)) root->CreateDragDropCaretInfo();
        ActivateScrollTimer(true);
        if (TCustomRodoVudaEdit* top = TopLevelEditor(); top && top->RVData)
            top->EditRVData()->ChangeCaret(false, false, false, true);
    }
    TCustomRodoVuda::DragEnter(Data, Point);
}

void TCustomRodoVudaEdit::DragOver(const fmx::TDragObject& Data, const fmx::TPointF& Point,
    fmx::TDragOperation& Operation) {
    TCustomRodoVuda::DragOver(Data, Point, Operation);
    if (RVData) EditRVData()->RootEditProperties()->LastUserDragOverOperation = ToRVDragOperation(Operation);
    if (Operation == fmx::TDragOperation::None) {
        if (auto* source = dynamic_cast<TCustomRodoVuda*>(Data.Source)) {
            Integer format = 0;
            if (GetDragDropFormat(source, format))
                Operation = SameRootDocument(source, this) ? fmx::TDragOperation::Move : fmx::TDragOperation::Copy;
        } else if (!Data.Files.empty() || IsDraggedText(Data) || Data.Bitmap) {
            Operation = fmx::TDragOperation::Copy;
        }
    }
    // Near the top or bottom edge the auto-scroll timer scrolls by one step a tick.
    VScrollDelta = Point.Y < 20 ? -1 : Point.Y > ClientHeight() - 20 ? 1 : 0;
    if (!RVData) {
        Operation = fmx::TDragOperation::None;
        return;
    }
    if (!RVData->GetDragDropCaretInfo()) DragEnter(Data, Point);
    if (TRVDragDropCaretInfo* info = RVData->GetDragDropCaretInfo()) {
        RVData->SetDragDropCaretTo(Point.X, Point.Y);
        info = RVData->GetDragDropCaretInfo();
        auto* dropData = info ? dynamic_cast<TCustomRVFormattedData*>(info->RVData) : nullptr;
        if (dropData && dropData->CanInsertHere(info->ItemNo, info->ItemOffs)) return;
    }
    Operation = fmx::TDragOperation::None;
}

void TCustomRodoVudaEdit::DragLeave() {
    DeactivateScrollTimer();
    if (RVData) {
        RVData->RemoveDragDropCaret();
        if (TRVEditRVData* root = AbsoluteRootEditData(this)) {
            root->ReleaseDragDropCaretInfo();
            if (!root->GetDragDropCaretInfo() && Style())
                if (TCustomRodoVudaEdit* top = TopLevelEditor(); top && top->RVData)
                    top->EditRVData()->ChangeCaret(false, false, false, true);
        }
    }
    TCustomRodoVuda::DragLeave();
}

void TCustomRodoVudaEdit::DragDrop(const fmx::TDragObject& Data, const fmx::TPointF& Point) {
    TDropStart start;
    auto finish = [&] {
        SelectInserted(this, start);
        DeactivateScrollTimer();
        if (TRVEditRVData* root = AbsoluteRootEditData(this)) root->ReleaseDragDropCaretInfo();
    };
    try {
        if (!RVData) {
            TCustomRodoVuda::DragDrop(Data, Point);
        } else if (EditRVData()->RootEditProperties()->LastUserDragOverOperation != rvdoNone) {
            // The application accepted the drag: its OnDragDrop inserts at the drop point.
            PrepareInsertionPoint(this, Data, start);
            TCustomRodoVuda::DragDrop(Data, Point);
        } else {
            TCustomRodoVuda::DragDrop(Data, Point);
            // Without a drop caret (no drag-over came first, or a read-only editor) there is no
            // insertion point: nothing is inserted.
            if (RVData->GetDragDropCaretInfo()) {
                RVData->SetDragDropCaretTo(Point.X, Point.Y);
                if (auto* source = dynamic_cast<TCustomRodoVudaEdit*>(Data.Source)) {
                    InsertFromEditor(this, source, Data, start);
                } else if (!Data.Files.empty()) {
                    DropFiles(this, Data, start);
                } else if (IsDraggedText(Data)) {
                    PrepareInsertionPoint(this, Data, start);
                    InsertTextW(Data.Text, false);
                } else if (Data.Bitmap) {
                    PrepareInsertionPoint(this, Data, start);
                    auto gr = std::make_unique<TRVRasterGraphicFM>();
                    gr->Assign(Data.Bitmap.get());
                    InsertPicture(String(), gr.release(), DefaultPictureVAlign(), 0, 0);
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
