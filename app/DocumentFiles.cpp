// The main window's document: new, open, save, save as, the save question, and the format of a
// file by its extension.
#include <QApplication>

#include "MainForm.h"
#include "PictureDownload.h"
#include "document/fmxCRVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVClasses.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "style/fmxRVStyle.h"

namespace {

// A text file may be as large as the engine's streams take; no device or FIFO is opened.
constexpr Int64 kMaxTextFileSize = Int64(1) << 31;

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
    if (DarkTheme) {
        // Links made in this document take the theme's colours.
        for (Integer i = 0; i < FStyle->TextStyles()->Count(); ++i)
            if (TFontInfo* f = FStyle->TextStyles()->GetItem(i); f->Jump()) {
                f->SetColor(0xFFADD8E6u);
                f->SetHoverColor(0xFF00FFFFu);
            }
    }
}

void TForm1::Open() {
    SaveIfNeededAndCall([this] {
        String chosen;
        if (!FDialogs->OpenFile(this, chosen)) return;
        FFileName = chosen;
        FDisplayName = rtl::ExtractFileName(chosen);
        LoadDocument();
    });
}

void TForm1::DosyaAc(const String& FileName) {
    SaveIfNeededAndCall([this, FileName] {
        FFileName = FileName;
        FDisplayName = rtl::ExtractFileName(FileName);
        LoadDocument();
    });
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
    // Pictures the document refers to by web address are downloaded only while it is read.
    FDownloader->BeginDocument();
    struct TOpening {
        bool& Flag;
        explicit TOpening(bool& F) : Flag(F) { Flag = true; }
        ~TOpening() { Flag = false; }
    } opening(FOpeningFile);
    try {
        if (!Stream) {
            FFileFormat = GetFormatByExtension(FFileName);
            switch (FFileFormat) {
                case rvsfText: {
                    // Read as a stream is, so the encoding is detected (and kept for saving).
                    std::string bytes;
                    if (rtl::ReadRegularFile(FFileName, kMaxTextFileSize, bytes)) {
                        rtl::TBytesStream stream(bytes);
                        ok = LoadTextFileFromStream(*FEditor, &stream, FTextEncoding);
                    }
                    break;
                }
                case rvsfHTML: ok = FEditor->LoadHTML(FFileName, 0); break;
                case rvsfRTF: ok = FEditor->LoadRTF(FFileName); break;
                case rvsfRVF: ok = FEditor->LoadRVF(FFileName); break;
                case rvsfDocX: ok = FEditor->LoadDocX(FFileName); break;
                case rvsfMarkdown: ok = FEditor->LoadMarkdown(FFileName, 65001); break;
                default: break;
            }
        } else {
            Stream->SetPosition(0);
            FFileFormat = GetFormatByMimeType(FMimeType);
            switch (FFileFormat) {
                case rvsfText: ok = LoadTextFileFromStream(*FEditor, Stream, FTextEncoding); break;
                case rvsfHTML: ok = FEditor->LoadHTMLFromStream(Stream, String(), 0); break;
                case rvsfRTF: ok = FEditor->LoadRTFFromStream(Stream); break;
                case rvsfRVF: ok = FEditor->LoadRVFFromStream(Stream); break;
                case rvsfDocX: ok = FEditor->LoadDocXFromStream(Stream); break;
                case rvsfMarkdown: ok = FEditor->LoadMarkdownFromStream(Stream, String(), 65001); break;
                default: break;
            }
        }
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    FEditor->Format();
    SetCaption(FDisplayName + u" - " + AppBaseCaption);
    if (!ok) {
        String message = u"Cannot open " + FDisplayName;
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
    String message = u"Cannot save " + FDisplayName;
    if (!CanSaveFormat(FFileFormat)) message += u"\n" + FormatMissingMessage(FFileFormat, false);
    ShowError(message);
}

bool TForm1::SaveDocument() {
    try {
        switch (FFileFormat) {
            case rvsfText: {
                TTextEncoding used = FTextEncoding;
                const bool ok = SaveTextFile(*FEditor, FFileName, FTextEncoding, &used);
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
    FFileName = chosen;
    FDisplayName = rtl::ExtractFileName(chosen);
    // The extension decides the format, not the filter entry chosen in the dialog.
    FFileFormat = GetFormatByExtension(chosen);
    Save([this, Then] {
        SetCaption(rtl::ExtractFileName(FFileName) + u" - " + AppBaseCaption);
        if (Then) Then();
    });
}
