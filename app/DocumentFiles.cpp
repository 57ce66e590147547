// The main window's document: new, open, save, save as, the save question, and the format of a
// file by its extension.
#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MainForm.h"
#include "PictureDownload.h"
#include "document/fmxCRVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVClasses.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "import_word/fmxRVDocXReader.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"

namespace {

// A text file may be as large as the engine's streams take; no device or FIFO is opened.
constexpr Int64 kMaxTextFileSize = Int64(1) << 31;

// Why FileName cannot be opened for reading, in the user's words; empty when it can.
String DocFileOpenProblem(const String& FileName) {
    const std::string path = rtl::UTF8Encode(FileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == EACCES ? u"permission denied" : errno == ENAMETOOLONG ? u"the name is too long" : u"no such file";
    if (S_ISDIR(st.st_mode)) return u"it is a folder";
    if (!S_ISREG(st.st_mode)) return u"it is not a file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == EACCES || errno == EPERM ? u"permission denied" : u"it cannot be read";
    ::close(fd);
    return {};
}

// Why FileName cannot be written, in the user's words, once a save has failed.
String DocFileSaveProblem(const String& FileName) {
    const std::string path = rtl::UTF8Encode(FileName);
    const std::string folder = rtl::UTF8Encode(rtl::ExtractFileDir(FileName));
    struct stat st {};
    if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return u"no such folder";
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return u"it is a folder";
    if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0) return u"permission denied";
    if (::stat(path.c_str(), &st) == 0 && ::access(path.c_str(), W_OK) != 0) return u"permission denied";
    return {};
}

// An RTF document starts with "{\rtf" (white space and a UTF-8 mark before it are allowed).
bool DocHasRTFHeader(std::string_view Bytes) {
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
    while (!Bytes.empty() && (Bytes.front() == ' ' || Bytes.front() == '\t' || Bytes.front() == '\r' || Bytes.front() == '\n'))
        Bytes.remove_prefix(1);
    return Bytes.substr(0, 5) == "{\\rtf";
}

// The first bytes of a file (at most Count); empty when it cannot be read.
std::string DocFileStart(const String& FileName, size_t Count) {
    std::string r;
    const int fd = ::open(rtl::UTF8Encode(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return r;
    r.resize(Count);
    const ssize_t n = ::read(fd, r.data(), Count);
    ::close(fd);
    r.resize(n > 0 ? size_t(n) : 0);
    return r;
}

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
        FFileName.clear();
        FURL.clear();
        FMimeType.clear();
        FDisplayName = u"Unnamed.rvf";
        FFileFormat = rvsfRVF;
        FTextEncoding = teANSI;
        FTextLineBreak = tlbLF;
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
    FStyle->TextStyles()->Clear();
    FStyle->ParaStyles()->Clear();
    FStyle->ListStyles()->Clear();
    FStyle->ParaStyles()->Add();
    FStyle->TextStyles()->Add()->SetFontName(u"Arial");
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
    // A file that cannot be read at all leaves the document and its name as they were.
    const String problem = DocFileOpenProblem(FileName);
    if (!problem.empty()) {
        ShowError(u"Cannot open " + rtl::ExtractFileName(FileName) + u": " + problem + u".");
        return;
    }
    FFileName = FileName;
    FDisplayName = rtl::ExtractFileName(FileName);
    LoadDocument();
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

void TForm1::LoadDocument(rtl::TStream* Stream) {
    FEditor->SetModified(false);
    ResetDocument();
    bool ok = false;
    // Why the document did not open, when the reader or a check before it knows.
    String reason;
    FTextLineBreak = tlbLF;
    // Pictures the document refers to by web address are downloaded only while it is read.
    FDownloader->BeginDocument();
    struct TOpening {
        bool& Flag;
        explicit TOpening(bool& F) : Flag(F) { Flag = true; }
        ~TOpening() { Flag = false; }
    } opening(FOpeningFile);
    TRVCustomRTFReaderProperties* readerProps = FEditor->RTFReadProperties();
    try {
        if (!Stream) {
            FFileFormat = GetFormatByExtension(FFileName);
            switch (FFileFormat) {
                case rvsfText: {
                    // Read as a stream is, so the encoding is detected (and kept for saving).
                    std::string bytes;
                    if (!rtl::ReadRegularFile(FFileName, kMaxTextFileSize, bytes)) {
                        reason = u"the file cannot be read as text";
                    } else if (!IsTextContent(bytes)) {
                        reason = u"not a text file (it holds binary data)";
                    } else {
                        rtl::TBytesStream stream(bytes);
                        ok = LoadTextFileFromStream(*FEditor, &stream, FTextEncoding, &FTextLineBreak);
                    }
                    break;
                }
                case rvsfHTML: ok = FEditor->LoadHTML(FFileName, 0); break;
                case rvsfRTF:
                    if (!DocHasRTFHeader(DocFileStart(FFileName, 64))) {
                        reason = u"not an RTF file";
                        break;
                    }
                    if (readerProps) readerProps->RTFErrorCode = rtf_ec_OK;
                    ok = FEditor->LoadRTF(FFileName);
                    break;
                case rvsfRVF: ok = FEditor->LoadRVF(FFileName); break;
                case rvsfDocX:
                    if (readerProps) readerProps->DocXErrorCode = rvdocxreOK;
                    ok = FEditor->LoadDocX(FFileName);
                    break;
                case rvsfMarkdown: ok = FEditor->LoadMarkdown(FFileName, 65001); break;
                default: break;
            }
        } else {
            Stream->SetPosition(0);
            FFileFormat = GetFormatByMimeType(FMimeType);
            switch (FFileFormat) {
                case rvsfText:
                    ok = LoadTextFileFromStream(*FEditor, Stream, FTextEncoding, &FTextLineBreak);
                    break;
                case rvsfHTML: ok = FEditor->LoadHTMLFromStream(Stream, String(), 0); break;
                case rvsfRTF: {
                    std::string start(64, '\0');
                    start.resize(size_t(std::max<Integer>(0, Stream->Read(start.data(), Integer(start.size())))));
                    Stream->SetPosition(0);
                    if (!DocHasRTFHeader(start)) {
                        reason = u"not an RTF file";
                        break;
                    }
                    ok = FEditor->LoadRTFFromStream(Stream);
                    break;
                }
                case rvsfRVF: ok = FEditor->LoadRVFFromStream(Stream); break;
                case rvsfDocX:
                    if (readerProps) readerProps->DocXErrorCode = rvdocxreOK;
                    ok = FEditor->LoadDocXFromStream(Stream);
                    break;
                case rvsfMarkdown: ok = FEditor->LoadMarkdownFromStream(Stream, String(), 65001); break;
                default: break;
            }
        }
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    if (!ok && reason.empty()) reason = LoadFailureReason(FFileFormat);
    FEditor->Format();
    SetCaption(FDisplayName + u" - " + AppBaseCaption);
    if (!ok) {
        String message = u"Cannot open " + FDisplayName;
        if (!reason.empty()) message += u": " + reason + u".";
        if (!CanLoadFormat(FFileFormat)) message += u"\n" + FormatMissingMessage(FFileFormat, true);
        ShowError(message);
        // What failed to open is not this document's file: a later Save asks for a name instead
        // of writing an empty document over it.
        FEditor->SetModified(false);
        New();
        return;
    }
    FEditor->SetModified(false);
    SetModifiedLabel(false);
    UpdateUndoActions();
    ShowCurrentFont();
    // Misspelt words of the opened document are marked without waiting for a keystroke.
    if (FSpellChecker && FSpellChecker->IsAvailable()) FEditor->StartLiveSpelling();
}

String TForm1::LoadFailureReason(TRVSaveFormat Format) {
    const TRVCustomRTFReaderProperties* props = FEditor->RTFReadProperties();
    switch (Format) {
        case rvsfDocX:
            if (props && props->DocXErrorCode == rvdocxreUnpack) return u"not a DOCX file";
            if (props && props->DocXErrorCode == rvdocxreDocument) {
                String where = props->DocXErrorPart;
                if (!where.empty() && props->DocXErrorLine > 0) where += u", line " + rtl::IntToStr(props->DocXErrorLine);
                return where.empty() ? String(u"the file is damaged") : u"the file is damaged (" + where + u")";
            }
            return u"the file is damaged";
        case rvsfRTF: return u"the file is damaged";
        case rvsfRVF: return u"not an RVF file, or the file is damaged";
        case rvsfText: return u"not a text file";
        default: return u"the file cannot be read";
    }
}

void TForm1::Save(const TProceedProc& Then) {
    if (FFileName.empty() && FURL.empty()) {
        SaveAs(Then);
        return;
    }
    if (SaveDocument()) {
        FEditor->SetModified(false);
        SetModifiedLabel(false);
        if (Then) Then();
        return;
    }
    ShowError(SaveFailureMessage(FFileName, FDisplayName, FFileFormat));
}

String TForm1::SaveFailureMessage(const String& FileName, const String& DisplayName, TRVSaveFormat Format) {
    String message = u"Cannot save " + DisplayName;
    const String problem = FileName.empty() ? String() : DocFileSaveProblem(FileName);
    if (!problem.empty()) message += u": " + problem + u".";
    if (!CanSaveFormat(Format)) message += u"\n" + FormatMissingMessage(Format, false);
    return message;
}

bool TForm1::SaveDocument() {
    try {
        switch (FFileFormat) {
            case rvsfText: {
                TTextEncoding used = FTextEncoding;
                const bool ok = SaveTextFile(*FEditor, FFileName, FTextEncoding, &used, FTextLineBreak);
                // An 8-bit page that could not hold the text was written as UTF-8; later saves
                // keep that.
                if (ok) FTextEncoding = used;
                return ok;
            }
            case rvsfHTML: return FEditor->SaveHTML(FFileName, rvhtmlspComplete);
            case rvsfRTF: return FEditor->SaveRTF(FFileName, false);
            case rvsfRVF: return FEditor->SaveRVF(FFileName, false);
            case rvsfDocX: return FEditor->SaveDocX(FFileName, false);
            case rvsfMarkdown: return FEditor->SaveMarkdown(FFileName, false, 65001);
            default: return false;
        }
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

void TForm1::SaveAs(const TProceedProc& Then) {
    String chosen;
    const String dir = FFileName.empty() ? String() : rtl::ExtractFileDir(FFileName);
    const String name = FFileName.empty() ? String() : rtl::ExtractFileName(FFileName);
    if (!FDialogs->SaveFile(this, FilterIndexOfFormat(FFileFormat), dir, name, chosen)) return;
    // The document takes the new name and format only once the file is written: a failed save
    // leaves the name, format, caption and modified state as they were, and the next Save
    // writes the old file in its old format.
    const String oldFileName = FFileName, oldDisplayName = FDisplayName;
    const TRVSaveFormat oldFormat = FFileFormat;
    const TTextEncoding oldEncoding = FTextEncoding;
    const TTextLineBreak oldLineBreak = FTextLineBreak;
    FFileName = chosen;
    FDisplayName = rtl::ExtractFileName(chosen);
    // The extension decides the format, not the filter entry chosen in the dialog.
    FFileFormat = GetFormatByExtension(chosen);
    // A document that was no text file becomes a new text file: its lines end with LF.
    if (FFileFormat == rvsfText && oldFormat != rvsfText) FTextLineBreak = tlbLF;
    if (!SaveDocument()) {
        FFileName = oldFileName;
        FDisplayName = oldDisplayName;
        FFileFormat = oldFormat;
        FTextEncoding = oldEncoding;
        FTextLineBreak = oldLineBreak;
        ShowError(SaveFailureMessage(chosen, rtl::ExtractFileName(chosen), GetFormatByExtension(chosen)));
        return;
    }
    FEditor->SetModified(false);
    SetModifiedLabel(false);
    SetCaption(FDisplayName + u" - " + AppBaseCaption);
    if (Then) Then();
}
