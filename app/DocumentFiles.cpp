// The main window's document: new, open, save, save as, the save question, and the format of a
// file by its extension.
#include <QApplication>
#include <algorithm>
#include <string>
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

// Why FileName cannot be written, in the user's words, once a save has failed: what the system
// answers when a file is created beside it (a save writes a new file in the folder and puts it
// in the file's place), removed again at once. Empty when that works: the failure was elsewhere.
String DocFileSaveProblem(const String& FileName) {
    const std::string path = rtl::UTF8Encode(FileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return u"it is a folder";
        if (!S_ISREG(st.st_mode)) return u"it is not a file";
    }
    const std::string probe = path + ".check." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }
    switch (errno) {
        case ENOENT: return u"no such folder";
        case ENOTDIR: return u"not a folder";
        case EACCES:
        case EPERM: return u"permission denied";
        case EROFS: return u"the disk is read-only";
        case ENOSPC:
        case EDQUOT: return u"the disk is full";
        case ENAMETOOLONG: return u"the name is too long";
        default: return {};
    }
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

// The size of a file in bytes; -1 when it cannot be told.
Int64 DocFileSize(const String& FileName) {
    struct stat st {};
    return ::stat(rtl::UTF8Encode(FileName).c_str(), &st) == 0 ? Int64(st.st_size) : -1;
}

// The window's empty style sheet: one paragraph style and one text style in Arial.
void DocResetStyles(TRVStyle& Style) {
    Style.TextStyles()->Clear();
    Style.ParaStyles()->Clear();
    Style.ListStyles()->Clear();
    Style.ParaStyles()->Add();
    Style.TextStyles()->Add()->SetFontName(u"Arial");
}

// Reads a document in Format into Edit (empty), from Stream when given, else from the file
// FileName. A text document comes with its encoding and first line break. False when it does
// not open; Reason then says why when a check before the reader knows it.
bool DocRead(TRodoVudaEdit& Edit, TRVSaveFormat Format, const String& FileName, rtl::TStream* Stream,
    TTextEncoding& Encoding, TTextLineBreak& LineBreak, String& Reason) {
    TRVCustomRTFReaderProperties* readerProps = Edit.RTFReadProperties();
    LineBreak = tlbLF;
    try {
        if (!Stream) {
            switch (Format) {
                case rvsfText: {
                    // Read as a stream is, so the encoding is detected (and kept for saving).
                    std::string bytes;
                    if (!rtl::ReadRegularFile(FileName, kMaxTextFileSize, bytes)) {
                        Reason = u"the file cannot be read as text";
                        return false;
                    }
                    if (!IsTextContent(bytes)) {
                        Reason = u"not a text file (it holds binary data)";
                        return false;
                    }
                    rtl::TBytesStream stream(bytes);
                    return LoadTextFileFromStream(Edit, &stream, Encoding, &LineBreak);
                }
                case rvsfHTML: return Edit.LoadHTML(FileName, 0);
                case rvsfRTF:
                    if (!DocHasRTFHeader(DocFileStart(FileName, 64))) {
                        Reason = u"not an RTF file";
                        return false;
                    }
                    if (readerProps) readerProps->RTFErrorCode = rtf_ec_OK;
                    return Edit.LoadRTF(FileName);
                case rvsfRVF: return Edit.LoadRVF(FileName);
                case rvsfDocX:
                    if (readerProps) readerProps->DocXErrorCode = rvdocxreOK;
                    return Edit.LoadDocX(FileName);
                case rvsfMarkdown: return Edit.LoadMarkdown(FileName, 65001);
                default: return false;
            }
        }
        Stream->SetPosition(0);
        switch (Format) {
            case rvsfText: return LoadTextFileFromStream(Edit, Stream, Encoding, &LineBreak);
            case rvsfHTML: return Edit.LoadHTMLFromStream(Stream, String(), 0);
            case rvsfRTF: {
                std::string start(64, '\0');
                start.resize(size_t(std::max<Integer>(0, Stream->Read(start.data(), Integer(start.size())))));
                Stream->SetPosition(0);
                if (!DocHasRTFHeader(start)) {
                    Reason = u"not an RTF file";
                    return false;
                }
                return Edit.LoadRTFFromStream(Stream);
            }
            case rvsfRVF: return Edit.LoadRVFFromStream(Stream);
            case rvsfDocX:
                if (readerProps) readerProps->DocXErrorCode = rvdocxreOK;
                return Edit.LoadDocXFromStream(Stream);
            case rvsfMarkdown: return Edit.LoadMarkdownFromStream(Stream, String(), 65001);
            default: return false;
        }
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// Why a document in Format did not open, in the user's words: an empty file says so; else the
// reason a check before the reader gave (Reason), else the reader's results (the DOCX reader's
// error code, part and line; a ZIP archive it cannot unpack is a damaged DOCX file, anything
// else no DOCX file at all).
String DocLoadFailureReason(TRVSaveFormat Format, const TRVCustomRTFReaderProperties* Props, const String& FileName,
    rtl::TStream* Stream, const String& Reason) {
    std::string start;
    Int64 size = -1;
    try {
        if (Stream) {
            size = Stream->Size();
            start.resize(4);
            Stream->SetPosition(0);
            start.resize(size_t(std::max<Integer>(0, Stream->Read(start.data(), Integer(start.size())))));
            Stream->SetPosition(0);
        } else {
            size = DocFileSize(FileName);
            start = DocFileStart(FileName, 4);
        }
    } catch (...) {
        rtl::InputFailureOnly();
    }
    if (size == 0) return u"the file is empty";
    if (!Reason.empty()) return Reason;
    switch (Format) {
        case rvsfDocX:
            if (Props && Props->DocXErrorCode == rvdocxreUnpack)
                return start == std::string("PK\x03\x04", 4) ? u"the file is damaged" : u"not a DOCX file";
            if (Props && Props->DocXErrorCode == rvdocxreDocument) {
                String where = Props->DocXErrorPart;
                if (!where.empty() && Props->DocXErrorLine > 0) where += u", line " + rtl::IntToStr(Props->DocXErrorLine);
                return where.empty() ? String(u"the file is damaged") : u"the file is damaged (" + where + u")";
            }
            return u"the file is damaged";
        case rvsfRTF: return u"the file is damaged";
        case rvsfRVF: return u"not an RVF file, or the file is damaged";
        case rvsfText: return u"not a text file";
        default: return u"the file cannot be read";
    }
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
    // A file that cannot be read at all is named before anything is read.
    const String problem = DocFileOpenProblem(FileName);
    if (!problem.empty()) {
        ShowError(u"Cannot open " + rtl::ExtractFileName(FileName) + u": " + problem + u".");
        return;
    }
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

void TForm1::LoadDocument(rtl::TStream* Stream) { LoadDocumentFrom(FFileName, FDisplayName, Stream); }

bool TForm1::LoadDocumentFrom(const String& FileName, const String& DisplayName, rtl::TStream* Stream) {
    const TRVSaveFormat format = Stream ? GetFormatByMimeType(FMimeType) : GetFormatByExtension(FileName);
    TTextEncoding encoding = teANSI;
    TTextLineBreak lineBreak = tlbLF;
    String reason;
    bool ok = false;
    {
        // The file is read first into a document of its own, so that one that does not open
        // leaves the window's document, name, format, caption, "Modified" and undo history as
        // they were. The reader settings are the editor's, so what opens here opens there.
        TRVStyle style;
        style.ConvertToDifferentUnits(FStyle->Units());
        DocResetStyles(style);
        TRodoVudaEdit probe;
        probe.SetStyle(&style);
        probe.SetRVFOptions(FEditor->RVFOptions());
        probe.SetRTFOptions(FEditor->RTFOptions());
        probe.SetUseStyleTemplates(FEditor->UseStyleTemplates());
        if (probe.RTFReadProperties() && FEditor->RTFReadProperties())
            probe.RTFReadProperties()->Assign(FEditor->RTFReadProperties());
        ok = DocRead(probe, format, FileName, Stream, encoding, lineBreak, reason);
        if (!ok) reason = DocLoadFailureReason(format, probe.RTFReadProperties(), FileName, Stream, reason);
    }
    if (!ok) {
        String message = u"Cannot open " + DisplayName;
        if (!reason.empty()) message += u": " + reason + u".";
        if (!CanLoadFormat(format)) message += u"\n" + FormatMissingMessage(format, true);
        ShowError(message);
        return false;
    }

    FEditor->SetModified(false);
    ResetDocument();
    // Pictures the document refers to by web address are downloaded only while it is read.
    FDownloader->BeginDocument();
    {
        struct TOpening {
            bool& Flag;
            explicit TOpening(bool& F) : Flag(F) { Flag = true; }
            ~TOpening() { Flag = false; }
        } opening(FOpeningFile);
        ok = DocRead(*FEditor, format, FileName, Stream, encoding, lineBreak, reason);
    }
    FEditor->Format();
    if (!ok) {
        // Read a moment ago, the file no longer opens (it changed meanwhile): what is left is not
        // this file's document, so a later Save asks for a name instead of writing over it.
        ShowError(u"Cannot open " + DisplayName + u": " +
                  DocLoadFailureReason(format, FEditor->RTFReadProperties(), FileName, Stream, reason) + u".");
        FEditor->SetModified(false);
        New();
        return false;
    }
    FFileName = FileName;
    FDisplayName = DisplayName;
    FFileFormat = format;
    // The encoding and line break a text document is written back with; other documents become
    // text files in the encoding the window had and with LF.
    if (format == rvsfText) FTextEncoding = encoding;
    FTextLineBreak = lineBreak;
    SetCaption(FDisplayName + u" - " + AppBaseCaption);
    FEditor->SetModified(false);
    SetModifiedLabel(false);
    UpdateUndoActions();
    ShowCurrentFont();
    // Misspelt words of the opened document are marked without waiting for a keystroke.
    if (FSpellChecker && FSpellChecker->IsAvailable()) FEditor->StartLiveSpelling();
    return true;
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
