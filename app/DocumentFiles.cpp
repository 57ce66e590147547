// The main window's document: new, open, save, save as, the save question, and the format of a
// file by its extension.
#include <QApplication>
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <cerrno>
#include <sys/stat.h>

#include "MainForm.h"
#include "PictureDownload.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVDocParams.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVClasses.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "import_word/fmxRVDocXReader.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"

namespace {

// A document file is read into memory whole; the engine's streams take up to 2 GiB. No device
// or FIFO is opened.
constexpr Int64 kMaxDocumentFileSize = Int64(1) << 31;

// The system's message for Error, its first letter lower-cased ("input/output error").
String DocSystemMessage(int Error) {
    std::string text = std::generic_category().message(Error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return rtl::UTF8DecodeLenient(text);
}

// The bytes of the document file FileName, read whole through one descriptor, which is also the
// one checked: what is checked (a regular file, not too large) is what is read, and the file is
// read once. False with Reason, in the user's words, when it cannot be read.
bool DocReadFile(const String& FileName, std::string& Bytes, String& Reason) {
    rtl::TFileReadFailure failure;
    if (rtl::ReadRegularFile(FileName, kMaxDocumentFileSize, Bytes, &failure)) return true;
    switch (failure.Problem) {
        case rtl::TFileReadProblem::Folder: Reason = u"it is a folder"; break;
        case rtl::TFileReadProblem::NotAFile: Reason = u"it is not a file"; break;
        case rtl::TFileReadProblem::TooLarge: Reason = u"the file is too large to open"; break;
        default:
            switch (failure.Error) {
                case EACCES:
                case EPERM: Reason = u"permission denied"; break;
                case ENAMETOOLONG: Reason = u"the name is too long"; break;
                case ENOENT:
                case ENOTDIR:
                case ELOOP: Reason = u"no such file"; break;
                default: Reason = DocSystemMessage(failure.Error); break;
            }
    }
    return false;
}

// A read-only stream over bytes that stay where they are.
class TDocBytesStream : public rtl::TCustomMemoryStream {
public:
    explicit TDocBytesStream(std::string_view Bytes) { SetPointer(const_cast<char*>(Bytes.data()), Int64(Bytes.size())); }
    Integer Write(const void*, Integer) override { return 0; }
};

// Why a save failed, in the user's words, from the system's answer to the step of the write
// that failed (Failure, for the file as the system reached it: a symbolic link's target). Empty
// when no file operation failed (the document could not be written out).
String DocSaveFailureReason(const rtl::TFileWriteFailure& Failure) {
    if (Failure.Step == rtl::TFileWriteStep::None) return {};
    if (Failure.Step == rtl::TFileWriteStep::Target) {
        if (Failure.Error == EISDIR) return u"it is a folder";
        if (Failure.Error == ENODEV) return u"it is not a file";
        if (Failure.Error == EINVAL) return u"no file can have that name";
    }
    switch (Failure.Error) {
        case ENOENT: {
            // No new file could be made there: the folder is missing, or it is one that takes no
            // new files (a system folder such as /proc answers so).
            if (Failure.Step != rtl::TFileWriteStep::Create) break;
            struct stat st {};
            const std::string dir = rtl::UTF8Encode(rtl::ExtractFileDir(Failure.Target));
            if (!dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return u"the folder does not accept new files";
            return u"no such folder";
        }
        case ENOTDIR: return u"not a folder";
        case EISDIR: return u"it is a folder";
        case EACCES:
        case EPERM: return u"permission denied";
        case EROFS: return u"the disk is read-only";
        case ENOSPC:
        case EDQUOT: return u"the disk is full";
        case ENAMETOOLONG: return u"the name is too long";
        default: break;
    }
    return DocSystemMessage(Failure.Error);
}

// An RTF document starts with "{\rtf" (white space and a UTF-8 mark before it are allowed).
bool DocHasRTFHeader(std::string_view Bytes) {
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
    while (!Bytes.empty() && (Bytes.front() == ' ' || Bytes.front() == '\t' || Bytes.front() == '\r' || Bytes.front() == '\n'))
        Bytes.remove_prefix(1);
    return Bytes.substr(0, 5) == "{\\rtf";
}

// The window's empty style sheet: one paragraph style and one text style in Arial.
void DocResetStyles(TRVStyle& Style) {
    Style.TextStyles()->Clear();
    Style.ParaStyles()->Clear();
    Style.ListStyles()->Clear();
    Style.ParaStyles()->Add();
    Style.TextStyles()->Add()->SetFontName(u"Arial");
}

// Reads the document Bytes in Format into Edit (empty) through Source, a stream over them;
// BasePath is the folder that names in the document are relative to (pictures, style sheets).
// A text document comes with its encoding and first line break. False when it does not open;
// Reason then says why when a check before the reader knows it.
bool DocRead(TRodoVudaEdit& Edit, TRVSaveFormat Format, std::string_view Bytes, rtl::TStream& Source,
    const String& BasePath, TTextEncoding& Encoding, TTextLineBreak& LineBreak, String& Reason) {
    TRVCustomRTFReaderProperties* readerProps = Edit.RTFReadProperties();
    LineBreak = tlbLF;
    // The RTF and DOCX readers find linked pictures from the reader settings' folder.
    TBasePathGuard basePath(readerProps, BasePath);
    try {
        Source.SetPosition(0);
        switch (Format) {
            case rvsfText:
                // Binary bytes are never shown as text (and so never written back as text).
                if (!IsTextContent(Bytes)) {
                    Reason = u"not a text file (it holds binary data)";
                    return false;
                }
                return LoadTextFileFromStream(Edit, &Source, Encoding, &LineBreak);
            case rvsfHTML: return Edit.LoadHTMLFromStream(&Source, BasePath, 0);
            case rvsfRTF:
                if (!DocHasRTFHeader(Bytes.substr(0, 64))) {
                    Reason = u"not an RTF file";
                    return false;
                }
                if (readerProps) readerProps->RTFErrorCode = rtf_ec_OK;
                return Edit.LoadRTFFromStream(&Source);
            case rvsfRVF: return Edit.LoadRVFFromStream(&Source);
            case rvsfDocX:
                if (readerProps) readerProps->DocXErrorCode = rvdocxreOK;
                return Edit.LoadDocXFromStream(&Source);
            case rvsfMarkdown: return Edit.LoadMarkdownFromStream(&Source, BasePath, 65001);
            default: return false;
        }
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// Why the document Bytes in Format did not open, in the user's words: an empty file says so;
// else the reason a check before the reader gave (Reason), else the reader's results (the DOCX
// reader's error code, part and line; a ZIP archive it cannot unpack is a damaged DOCX file,
// anything else no DOCX file at all; a main document that unpacks to more than the reader takes
// is too large, one nested deeper than it goes too deep, as is an RTF document whose groups are).
String DocLoadFailureReason(TRVSaveFormat Format, const TRVCustomRTFReaderProperties* Props, std::string_view Bytes,
    const String& Reason) {
    if (Bytes.empty()) return u"the file is empty";
    if (!Reason.empty()) return Reason;
    // The reason with the part it concerns (and the line in it, when known) in brackets.
    auto inPart = [Props](const String& What) {
        String where = Props->DocXErrorPart;
        if (!where.empty() && Props->DocXErrorLine > 0) where += u", line " + rtl::IntToStr(Props->DocXErrorLine);
        return where.empty() ? What : What + u" (" + where + u")";
    };
    switch (Format) {
        case rvsfDocX:
            if (Props && Props->DocXErrorCode == rvdocxreUnpack)
                return Bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ? u"the file is damaged" : u"not a DOCX file";
            if (Props && Props->DocXErrorCode == rvdocxreDocument) return inPart(u"the file is damaged");
            if (Props && Props->DocXErrorCode == rvdocxreTooLarge) return inPart(u"the file is too large to open");
            if (Props && Props->DocXErrorCode == rvdocxreTooDeep) return inPart(u"the document is nested too deeply");
            return u"the file is damaged";
        case rvsfRTF:
            if (Props && Props->RTFErrorCode == rtf_ec_StackOverflow) return u"the document is nested too deeply";
            return u"the file is damaged";
        case rvsfRVF: return u"not an RVF file, or the file is damaged";
        case rvsfText: return u"not a text file";
        default: return u"the file cannot be read";
    }
}

// A document of its own with the window's reader settings: an editor over a style sheet of its
// own in the window's units, with header and footer documents of its own, so that the readers
// fill what they fill in the window.
struct TDocStaging {
    TRVStyle Style;
    std::unique_ptr<TRodoVuda> HeadersFooters[6];
    TRodoVudaEdit Edit;
    explicit TDocStaging(TRodoVudaEdit& Window, const TRVStyle& WindowStyle) {
        Style.ConvertToDifferentUnits(WindowStyle.Units());
        DocResetStyles(Style);
        Edit.SetStyle(&Style);
        Edit.SetRVFOptions(Window.RVFOptions());
        Edit.SetRTFOptions(Window.RTFOptions());
        Edit.SetUseStyleTemplates(Window.UseStyleTemplates());
        if (Edit.RTFReadProperties() && Window.RTFReadProperties())
            Edit.RTFReadProperties()->Assign(Window.RTFReadProperties());
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
            for (bool header : {true, false}) {
                auto& doc = HeadersFooters[t * 2 + (header ? 0 : 1)];
                doc = std::make_unique<TRodoVuda>();
                doc->SetStyle(&Style);
                doc->SetUseStyleTemplates(Window.UseStyleTemplates());
                if (header)
                    Edit.SetHeader(doc->RVData.get(), t);
                else
                    Edit.SetFooter(doc->RVData.get(), t);
            }
    }
    ~TDocStaging() {
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
            Edit.SetHeader(nullptr, t);
            Edit.SetFooter(nullptr, t);
        }
    }
};

}  // namespace

void TForm1::SaveIfNeededAndCall(const TProceedProc& Proc) {
    if (!FEditor->Modified()) {
        if (Proc) Proc();
        return;
    }
    switch (FDialogs->Confirm(this, u"Save file now?")) {
        case mrYes: Save(Proc); break;
        case mrNo:
            if (Proc) Proc();
            break;
        default: break;  // Cancel, or the box closed: the command does not happen
    }
}

void TForm1::New() {
    SaveIfNeededAndCall([this] {
        FFile = TDocumentFile{};
        SetModifiedLabel(false);
        SetCaption(u"Unnamed - " + AppBaseCaption);
        ResetDocument();
        FEditor->Format();
        UpdateUndoActions();
        ShowCurrentFont();
    });
}

void TForm1::ResetDocument() {
    FEditor->SetLeftMargin(5);
    FEditor->SetRightMargin(5);
    FEditor->SetTopMargin(5);
    FEditor->SetBottomMargin(5);
    FEditor->SetBackgroundBitmap(nullptr);
    FEditor->SetBackgroundStyle(bsNoBitmap);
    // The page size and margins of the previous file do not pass to the next document.
    if (TRVDocParameters* params = FEditor->RVData->GetDocParameters(false)) params->Reset();
    ClearHeadersFooters();
    // The editor's Clear also clears Modified, undo and redo.
    FEditor->Clear();
    DocResetStyles(*FStyle);
}

void TForm1::Open() {
    SaveIfNeededAndCall([this] {
        String chosen;
        if (!FDialogs->OpenFile(this, chosen)) return;
        OpenDocumentFile(chosen);
    });
}

void TForm1::DosyaAc(const String& FileName) {
    SaveIfNeededAndCall([this, FileName] { OpenDocumentFile(FileName); });
}

void TForm1::OpenDocumentFile(const String& FileName) {
    LoadDocumentFrom(FileName, rtl::ExtractFileName(FileName), nullptr);
}

bool TForm1::CanLoadFormat(TRVSaveFormat Format) {
    switch (Format) {
        case rvsfRTF: return TRVRTFReaderProperties::CanRead(rvlfRTF);
        case rvsfDocX: return TRVRTFReaderProperties::CanRead(rvlfDocX);
        case rvsfHTML: return FEditor->RootProperties() && FEditor->RootProperties()->HTMLLoader;
        case rvsfMarkdown: return bool(RVCreateMarkdownLoader);
        default: return true;
    }
}

bool TForm1::CanSaveFormat(TRVSaveFormat Format) {
    if (Format != rvsfDocX) return true;
    // An empty document that cannot be written either: the writer itself is missing.
    TRodoVudaEdit probe;
    probe.SetStyle(FStyle.get());
    TRVMemoryStream stream;
    return probe.SaveDocXToStream(&stream, false);
}

String TForm1::FormatMissingMessage(TRVSaveFormat Format, bool Loading) {
    return String(Loading ? u"Opening " : u"Saving ") + FormatDisplayName(Format) +
           u" documents is not available in this version.";
}

void TForm1::LoadDocument(rtl::TStream* Stream) { LoadDocumentFrom(FFile.FileName, FFile.DisplayName, Stream); }

bool TForm1::LoadDocumentFrom(const String& FileName, const String& DisplayName, rtl::TStream* Stream) {
    const TRVSaveFormat format = Stream ? GetFormatByMimeType(FFile.MimeType) : GetFormatByExtension(FileName);
    // The document's bytes are read once; both readings below take them from memory, so the file
    // changing meanwhile changes nothing.
    std::string bytes;
    if (Stream) {
        try {
            Stream->SetPosition(0);
            bytes = Stream->ReadRemainingBytes();
        } catch (...) {
            rtl::InputFailureOnly();
            ShowError(u"Cannot open " + DisplayName + u": the document cannot be read.");
            return false;
        }
    } else {
        String problem;
        // A file that cannot be read at all is named before anything is read.
        if (!DocReadFile(FileName, bytes, problem)) {
            ShowError(u"Cannot open " + DisplayName + u": " + problem + u".");
            return false;
        }
    }
    TDocBytesStream source(bytes);
    const String basePath = Stream ? String() : rtl::ExtractFilePath(FileName);
    TTextEncoding encoding = teANSI;
    TTextLineBreak lineBreak = tlbLF;
    String reason;
    auto failureMessage = [&](const TRVCustomRTFReaderProperties* Props) {
        reason = DocLoadFailureReason(format, Props, bytes, reason);
        String message = u"Cannot open " + DisplayName;
        if (!reason.empty()) message += u": " + reason + u".";
        if (!CanLoadFormat(format)) message += u"\n" + FormatMissingMessage(format, true);
        return message;
    };
    // Whether the window holds just what New leaves: no file, the new document's name, format and
    // text settings, an empty and unmodified document without undo or redo, the reset style sheet
    // at the caret, the default page, margins and background, no headers or footers.
    auto holdsNewDocument = [this] {
        if (FFile != TDocumentFile{} || FAppTitle != u"Unnamed - " + AppBaseCaption) return false;
        TRodoVudaEdit& e = *FEditor;
        if (e.Modified() || e.UndoAction() != rvutNone || e.RedoAction() != rvutNone || e.UseStyleTemplates()) return false;
        if (e.ItemCount() > 1 || (e.ItemCount() == 1 && (e.GetItemStyle(0) != 0 || !e.GetItemText(0).empty())))
            return false;
        if (FStyle->TextStyles()->Count() != 1 || FStyle->ParaStyles()->Count() != 1 || FStyle->ListStyles()->Count() != 0 ||
            e.CurTextStyleNo() != 0 || e.CurParaStyleNo() != 0)
            return false;
        const TRVDocParameters* params = e.RVData->GetDocParameters(false);
        if (params && !params->AreAllValuesDefault()) return false;
        if (e.LeftMargin() != 5 || e.RightMargin() != 5 || e.TopMargin() != 5 || e.BottomMargin() != 5 ||
            e.BackgroundBitmap() || e.BackgroundStyle() != bsNoBitmap)
            return false;
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
            for (bool header : {true, false})
                if (const TCustomRodoVuda* doc = HeaderFooterDocument(header, t); doc && doc->ItemCount() > 0) return false;
        return true;
    };
    // A window that holds a new document gets exactly that back from New when the reading fails:
    // the document is read straight into it. Any other is read into a document of its own first,
    // with the window's reader settings and headers and footers, so that one that does not open
    // leaves the window's document, name, format, caption, "Modified" and undo history as they
    // were; only then is it read into the window, from the same bytes with the same settings.
    // A reader that runs out of memory answers false as for a damaged file: the guard that
    // caught the failure counts it, and the message says what failed.
    auto read = [&](TRodoVudaEdit& Edit) {
        const unsigned long memoryFailures = rtl::OutOfMemoryFailures();
        const bool ok = DocRead(Edit, format, bytes, source, basePath, encoding, lineBreak, reason);
        if (!ok && rtl::OutOfMemoryFailures() != memoryFailures) reason = u"not enough memory";
        return ok;
    };
    if (!holdsNewDocument()) {
        TDocStaging staging(*FEditor, *FStyle);
        if (!read(staging.Edit)) {
            ShowError(failureMessage(staging.Edit.RTFReadProperties()));
            return false;
        }
        reason.clear();
    }

    FEditor->SetModified(false);
    ResetDocument();
    // Pictures the document refers to by web address are downloaded only while it is read.
    FDownloader->BeginDocument();
    bool ok = false;
    {
        struct TOpening {
            bool& Flag;
            explicit TOpening(bool& F) : Flag(F) { Flag = true; }
            ~TOpening() { Flag = false; }
        } opening(FOpeningFile);
        ok = read(*FEditor);
    }
    if (!ok) {
        // The window held a new document (or, against all odds, the same bytes did not open
        // twice): it becomes one again, and a later Save asks for a name instead of writing over
        // the file that failed.
        const String message = failureMessage(FEditor->RTFReadProperties());
        FEditor->SetModified(false);
        New();
        ShowError(message);
        return false;
    }
    try {
        FEditor->Format();
    } catch (const std::bad_alloc&) {
        // Laying the document out needed more memory than there is: the window becomes a new
        // document, as after a failed reading.
        FEditor->SetModified(false);
        New();
        ShowError(u"Cannot open " + DisplayName + u": not enough memory.");
        return false;
    }
    FFile.FileName = FileName;
    FFile.DisplayName = DisplayName;
    FFile.Format = format;
    // The encoding and line break a text document is written back with; other documents become
    // text files in the encoding the window had and with LF.
    if (format == rvsfText) FFile.Encoding = encoding;
    FFile.LineBreak = lineBreak;
    SetCaption(FFile.DisplayName + u" - " + AppBaseCaption);
    FEditor->SetModified(false);
    SetModifiedLabel(false);
    UpdateUndoActions();
    ShowCurrentFont();
    // Misspelt words of the opened document are marked without waiting for a keystroke.
    if (FSpellChecker && FSpellChecker->IsAvailable()) FEditor->StartLiveSpelling();
    return true;
}

void TForm1::Save(const TProceedProc& Then) {
    if (FFile.FileName.empty() && FFile.URL.empty()) {
        SaveAs(Then);
        return;
    }
    if (SaveDocument()) {
        FEditor->SetModified(false);
        SetModifiedLabel(false);
        if (Then) Then();
        return;
    }
    ShowError(SaveFailureMessage(FFile.FileName, FFile.DisplayName, FFile.Format));
}

String TForm1::SaveFailureMessage(const String& FileName, const String& DisplayName, TRVSaveFormat Format) {
    String message = u"Cannot save " + DisplayName;
    // The writer's own record of the step that failed (SaveDocument starts it clean).
    const String problem = FileName.empty() ? String() : DocSaveFailureReason(rtl::LastFileWriteFailure());
    if (!problem.empty()) message += u": " + problem + u".";
    if (!CanSaveFormat(Format)) message += u"\n" + FormatMissingMessage(Format, false);
    return message;
}

bool TForm1::SaveDocument() {
    // A save that fails before it writes a file is not explained by an earlier write.
    rtl::ClearLastFileWriteFailure();
    try {
        switch (FFile.Format) {
            case rvsfText: {
                TTextEncoding used = FFile.Encoding;
                const bool ok = SaveTextFile(*FEditor, FFile.FileName, FFile.Encoding, &used, FFile.LineBreak);
                // An 8-bit page that could not hold the text was written as UTF-8; later saves
                // keep that.
                if (ok) FFile.Encoding = used;
                return ok;
            }
            case rvsfHTML: return FEditor->SaveHTML(FFile.FileName, rvhtmlspComplete);
            case rvsfRTF: return FEditor->SaveRTF(FFile.FileName, false);
            case rvsfRVF: return FEditor->SaveRVF(FFile.FileName, false);
            case rvsfDocX: return FEditor->SaveDocX(FFile.FileName, false);
            case rvsfMarkdown: return FEditor->SaveMarkdown(FFile.FileName, false, 65001);
            default: return false;
        }
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

void TForm1::SaveAs(const TProceedProc& Then) {
    String chosen;
    const String dir = FFile.FileName.empty() ? String() : rtl::ExtractFileDir(FFile.FileName);
    const String name = FFile.FileName.empty() ? String() : rtl::ExtractFileName(FFile.FileName);
    if (!FDialogs->SaveFile(this, FilterIndexOfFormat(FFile.Format), dir, name, chosen)) return;
    // The document takes the new name and format only once the file is written: a failed save
    // leaves the name, format, caption and modified state as they were, and the next Save
    // writes the old file in its old format.
    const TDocumentFile old = FFile;
    FFile.FileName = chosen;
    FFile.DisplayName = rtl::ExtractFileName(chosen);
    // The extension decides the format, not the filter entry chosen in the dialog.
    FFile.Format = GetFormatByExtension(chosen);
    // A document that was no text file becomes a new text file: its lines end with LF.
    if (FFile.Format == rvsfText && old.Format != rvsfText) FFile.LineBreak = tlbLF;
    if (!SaveDocument()) {
        FFile = old;
        ShowError(SaveFailureMessage(chosen, rtl::ExtractFileName(chosen), GetFormatByExtension(chosen)));
        return;
    }
    FEditor->SetModified(false);
    SetModifiedLabel(false);
    SetCaption(FFile.DisplayName + u" - " + AppBaseCaption);
    if (Then) Then();
}
