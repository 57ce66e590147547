// The window's printing, preview, PDF, picture, line-sorting, spelling and help commands.
#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MainForm.h"
#include "PictureDownload.h"
#include "PreviewFrm.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVItem.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "fmx/Printer.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "rtl/StringQt.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"

// No help page and no web address are configured for this program.
const char16_t* const AppHelpURLPrefix = u"";
const char16_t* const AppWebAddress = u"";

void IAppDialogs::ShowPreview(TfrmPreview& Preview) { Preview.exec(); }

namespace {

// The title of every print job of the window.
const char16_t* const kPrintTitle = u"Document";

// What Print and Print Preview say when the pagination failed (it did not end within its bound):
// the pages made so far would show a shorter document, so none are shown.
const char16_t* const kNotLaidOutOnPages = u"The document could not be laid out on pages.";

String RVGetItemPlainText(TCustomRVData* RVData, Integer ItemNo, TRVTextSavingData* SavingData) {
    TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
    if (item->StyleNo >= 0) return RVData->GetItemTextW(ItemNo);
    if (item->GetBoolValue(rvbpAlwaysInText))
        return item->AsText(RVData, ItemNo, RVData->GetItemTextW(ItemNo), SavingData);
    return {};
}

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// Natural order: runs of digits compare as numbers (leading zeros aside), the text between them
// by the collator, case counting.
int NaturalCompare(const QCollator& Collator, const String& A, const String& B) {
    size_t i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        if (IsDigit(A[i]) && IsDigit(B[j])) {
            size_t ei = i, ej = j;
            while (ei < A.size() && IsDigit(A[ei])) ++ei;
            while (ej < B.size() && IsDigit(B[ej])) ++ej;
            size_t si = i, sj = j;
            while (si + 1 < ei && A[si] == u'0') ++si;
            while (sj + 1 < ej && B[sj] == u'0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = A.compare(si, ei - si, B, sj, ej - sj)) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            size_t ei = i, ej = j;
            while (ei < A.size() && !IsDigit(A[ei])) ++ei;
            while (ej < B.size() && !IsDigit(B[ej])) ++ej;
            const int c = Collator.compare(rtl::ToQString(A.substr(i, ei - i)), rtl::ToQString(B.substr(j, ej - j)));
            if (c != 0) return c;
            i = ei;
            j = ej;
        }
    }
    if (i < A.size()) return 1;
    if (j < B.size()) return -1;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- plain text and sorting

String RVGetRVDataTextW(TCustomRVData* RVData, bool ForANSI) {
    if (!RVData || RVData->ItemCount() == 0) return {};
    TRVTextSavingData savingData;
    savingData.LineWidth = 0;
    savingData.TextOnly = true;
    savingData.ForANSI = ForANSI;
    savingData.WriteSignature = false;
    String r = RVGetItemPlainText(RVData, 0, &savingData);
    for (Integer i = 1; i < RVData->ItemCount(); ++i) {
        if (RVData->IsFromNewLine(i)) r += u"\r\n";
        r += RVGetItemPlainText(RVData, i, &savingData);
    }
    return r;
}

String RVGetAllTextW(TRodoVudaEdit* Edit, bool ForANSI) {
    return Edit ? RVGetRVDataTextW(Edit->RVData.get(), ForANSI) : String();
}

std::vector<String> SplitLines(const String& Text) {
    std::vector<String> r;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n') continue;
        r.push_back(Text.substr(start, i - start));
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < Text.size()) r.push_back(Text.substr(start));
    return r;
}

void SortLinesBy(std::vector<String>& Lines, TSortLinesOrder Order) {
    QCollator collator{QLocale()};
    switch (Order) {
        case TSortLinesOrder::Alphabetical:
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::sort(Lines.begin(), Lines.end(),
                [&](const String& A, const String& B) { return collator.compare(rtl::ToQString(A), rtl::ToQString(B)) < 0; });
            break;
        case TSortLinesOrder::LineLength:
            std::sort(Lines.begin(), Lines.end(), [](const String& A, const String& B) {
                if (A.size() != B.size()) return A.size() < B.size();
                return rtl::CompareText(A, B) < 0;
            });
            break;
        case TSortLinesOrder::Natural:
            collator.setCaseSensitivity(Qt::CaseSensitive);
            std::sort(Lines.begin(), Lines.end(),
                [&](const String& A, const String& B) { return NaturalCompare(collator, A, B) < 0; });
            break;
    }
}

// ---------------------------------------------------------------- the page

// The headers and footers of the window's document, in the order of the writers and readers:
// header, footer, first-page header, first-page footer, even-page header, even-page footer.
// Hidden controls over the window's style sheet, without margins of their own.
struct TPageDocuments {
    std::unique_ptr<TRodoVuda> Docs[6];
};

void TPageDocumentsDeleter::operator()(TPageDocuments* P) const { delete P; }

namespace {

// The window's page for documents whose file gave none: A4 portrait, 20 mm margins, header and
// footer 10 mm from the edges.
constexpr double kDefaultPageWidthPt = 595.2756, kDefaultPageHeightPt = 841.8898;

void PageUseWindowDefaults(TRVPrint& Print) {
    Print.SetUnits(rvuMillimeters);
    Print.SetMargins(20, 20, 20, 20);
    Print.SetHeaderY(10);
    Print.SetFooterY(10);
    Print.SetMirrorMargins(false);
    Print.SetFacingPages(false);
    Print.SetTitlePage(false);
    Print.PaperWidthPt = Print.PaperHeightPt = 0;  // the printer's own paper
    const double ppi = Print.VirtualPrinter.GetActualPixelsPerInchX();
    Print.VirtualPrinter.PageWidth = Integer(std::lround(kDefaultPageWidthPt * ppi / 72));
    Print.VirtualPrinter.PageHeight = Integer(std::lround(kDefaultPageHeightPt * ppi / 72));
}

// Whether the document's parameters say something about the page: parameters that are only
// there for the document information (an HTML title), or left at their defaults by a new
// document, give none.
bool PageGivenBy(const TRVDocParameters* Params) {
    if (!Params) return false;
    if (Params->Orientation != rvpoPortrait || Params->MirrorMargins || Params->FacingPages || Params->TitlePage)
        return true;
    TRVDocParameters defaults;
    defaults.ConvertToUnits(Params->Units);
    const TRVLength given[8] = {Params->PageWidth, Params->PageHeight, Params->LeftMargin, Params->RightMargin,
        Params->TopMargin, Params->BottomMargin, Params->HeaderY, Params->FooterY};
    const TRVLength standard[8] = {defaults.PageWidth, defaults.PageHeight, defaults.LeftMargin, defaults.RightMargin,
        defaults.TopMargin, defaults.BottomMargin, defaults.HeaderY, defaults.FooterY};
    for (int i = 0; i < 8; ++i)
        if (std::abs(double(given[i]) - double(standard[i])) > 1e-6 * (1 + std::abs(double(standard[i])))) return true;
    return false;
}

}  // namespace

TCustomRodoVuda* TForm1::HeaderFooterDocument(bool Header, Integer HFType) const {
    if (!FPageDocuments || HFType < rvhftNormal || HFType > rvhftEvenPages) return nullptr;
    return FPageDocuments->Docs[HFType * 2 + (Header ? 0 : 1)].get();
}

void TForm1::ClearHeadersFooters() {
    // The print component shares the items of the headers and footers: it lets go of them first.
    if (FRVPrint)
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
            FRVPrint->SetHeader(nullptr, t);
            FRVPrint->SetFooter(nullptr, t);
        }
    if (FPageDocuments)
        for (auto& doc : FPageDocuments->Docs) doc->Clear();
}

void TForm1::AssignPrintSource() {
    TRVPrint& print = *FRVPrint;
    print.AssignSource(FEditor.get());
    // The page margins hold the text: the editor's own margins on screen are not added inside.
    print.rv()->SetLeftMargin(0);
    print.rv()->SetRightMargin(0);
    print.Data()->FTopMarginPix = 0;
    print.Data()->FBottomMarginPix = 0;
    const TRVDocParameters* params = FEditor->RVData->GetDocParameters(false);
    if (PageGivenBy(params))
        print.AssignDocParameters(params);
    else
        PageUseWindowDefaults(print);
    // The headers and footers the file brought; kinds it left empty print none.
    for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
        for (bool header : {true, false}) {
            TCustomRodoVuda* doc = HeaderFooterDocument(header, t);
            TCustomRVFormattedData* data = doc && doc->ItemCount() > 0 ? doc->RVData.get() : nullptr;
            if (header)
                print.SetHeader(data, t);
            else
                print.SetFooter(data, t);
        }
}

// ---------------------------------------------------------------- set-up

void TForm1::InitCommands() {
    FRVPrint = std::make_unique<TRVPrint>();
    // The virtual printer (Export to PDF, and the preview without a printer) works in twips, so
    // that the pages of RTF and DOCX files, given in twips, are exactly their size.
    FRVPrint->VirtualPrinter.PixelsPerInch = 1440;
    // Print and the preview lay the pages out as Export to PDF does, in twips on the printer's
    // paper, and the printer draws them scaled: the PDF a user checks is the pages printed.
    FRVPrint->LayoutAtVirtualResolution = true;
    PageUseWindowDefaults(*FRVPrint);
    FRVPrint->PreviewCorrection = true;
    // The headers and footers of RTF and DOCX files are read into documents of their own, saved
    // back with the page by the RTF and DOCX writers, and printed.
    FPageDocuments.reset(new TPageDocuments);
    for (auto& doc : FPageDocuments->Docs) {
        doc = std::make_unique<TRodoVuda>();
        doc->SetStyle(FStyle.get());
        doc->SetUseStyleTemplates(FEditor->UseStyleTemplates());
        doc->SetLeftMargin(0);
        doc->SetRightMargin(0);
        doc->SetTopMargin(0);
        doc->SetBottomMargin(0);
    }
    for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
        FEditor->SetHeader(HeaderFooterDocument(true, t)->RVData.get(), t);
        FEditor->SetFooter(HeaderFooterDocument(false, t)->RVData.get(), t);
    }
    FEditor->SetRTFOptions(FEditor->RTFOptions() + TRVRTFOptions{rvrtfSaveDocParameters, rvrtfSaveHeaderFooter});
    FDownloader = std::make_unique<TPictureDownloader>();

    BindAction("actPrint", [this] { actPrintExecute(); });
    BindAction("actPrintPreview", [this] { actPrintPreviewExecute(); });
    BindAction("mitExportPDF", [this] { MenuItem18Click(); });
    BindAction("actInsertImage", [this] { actInsertImageExecute(); });
    BindAction("mitSortAlphabetical", [this] { SortLines(TSortLinesOrder::Alphabetical); });
    BindAction("mitSortLength", [this] { SortLines(TSortLinesOrder::LineLength); });
    BindAction("mitSortNatural", [this] { SortLines(TSortLinesOrder::Natural); });
    BindAction("actSpellingCheck", [this] { actSpellingCheckExecute(); });
    BindAction("mitAbout", [this] { MenuItem16Click(); });
    // Without a configured help address the command stays in the menu, disabled.
    if (String(AppHelpURLPrefix).empty())
        Action("mitOnlineHelp")->setEnabled(false);
    else
        BindAction("mitOnlineHelp", [this] { MenuItem15Click(); });

    // Pictures that a document being opened refers to by web address. A failed download costs
    // that picture only: it is marked invalid, which the readers turn into their placeholder.
    FEditor->OnImportPicture() = [this](const TRVUnicodeString& Location, Integer, Integer, TRVGraphicFM*& Graphic) {
        try {
            rveImportPicture(Location, Graphic);
        } catch (...) {
            rtl::InputFailureOnly();
            Graphic = nullptr;
            FEditor->CurPictureInvalid = true;
        }
    };
}

String TForm1::StatusText() const { return FStatusLabel ? rtl::FromQString(FStatusLabel->text()) : String(); }

// ---------------------------------------------------------------- printing, preview, PDF

void TForm1::actPrintExecute() {
    // A printer added since the last command (or since the start) is looked for.
    fmx::TPrinter::FindPrinter();
    AssignPrintSource();
    const Integer pages = FRVPrint->FormatPages();
    if (pages <= 0) {
        ShowError(fmx::TPrinter::Printer() && !FRVPrint->Ready ? String(kNotLaidOutOnPages)
                                                                : String(u"There is no printer to print on."));
        return;
    }
    fmx::TPrinter* printer = fmx::TPrinter::Printer();
    TPrintChoice choice;
    choice.FromPage = 1;
    choice.ToPage = pages;
    if (printer) choice.PrinterName = printer->PrinterName();
    if (!FDialogs->PrintSetup(this, 1, pages, choice)) return;
    // The job goes where the dialog says; a printer that has gone meanwhile prints nothing rather
    // than sending the pages somewhere else. The pages are formatted again for the device chosen.
    const bool elsewhere = !choice.FileName.empty() ||
                           (!choice.PrinterName.empty() && (!printer || choice.PrinterName != printer->PrinterName()));
    if (elsewhere && (!printer || !printer->SetDestination(choice.PrinterName, choice.FileName))) {
        ShowError(u"Cannot print on " + (choice.FileName.empty() ? choice.PrinterName : choice.FileName) + u".");
        return;
    }
    // A page range prints exactly the pages it names; one naming a page the document does not
    // have is refused rather than printed in part.
    std::vector<Integer> listed;
    if (choice.Range == TPrintRange::PageRange) {
        auto spans = choice.Pages;
        if (spans.empty()) spans.emplace_back(choice.FromPage, choice.ToPage);
        for (const auto& [first, last] : spans) {
            for (Integer p : {first, last})
                if (p < 1 || p > pages) {
                    ShowError(u"There is no page " + rtl::IntToStr(p) + u" to print: the document has " +
                              rtl::IntToStr(pages) + (pages == 1 ? u" page." : u" pages."));
                    return;
                }
            for (Integer p = first; p <= last; ++p) listed.push_back(p);
        }
    }
    FRVPrint->FormatPages();
    const Integer copies = std::max<Integer>(choice.Copies, 1);
    switch (choice.Range) {
        case TPrintRange::All: FRVPrint->Print(kPrintTitle, copies, choice.Collate, rvpsAll, true); break;
        case TPrintRange::PageRange: FRVPrint->PrintPageList(listed, kPrintTitle, copies, choice.Collate); break;
        case TPrintRange::Selection: break;  // never offered by the dialog; nothing to print
    }
}

void TForm1::actPrintPreviewExecute() {
    AssignPrintSource();
    // Without a printer the preview shows the pages of the virtual printer (the document's page
    // at screen resolution); the printer setting comes back when the window closes.
    const bool wasVirtual = FRVPrint->VirtualPrinter.Active;
    if (!fmx::TPrinter::FindPrinter()) FRVPrint->VirtualPrinter.Active = true;
    struct TRestore {
        TRVPrint& Print;
        bool Virtual;
        ~TRestore() { Print.VirtualPrinter.Active = Virtual; }
    } restore{*FRVPrint, wasVirtual};
    if (FRVPrint->FormatPages() <= 0 && !FRVPrint->Ready) {
        ShowError(kNotLaidOutOnPages);
        return;
    }
    TfrmPreview preview(this);
    preview.Init(FRVPrint.get());
    FDialogs->ShowPreview(preview);
}

void TForm1::MenuItem18Click() {
    if (!TCustomRVPrint::CanSavePDF()) {
        FDialogs->Message(this, u"The PDF saving engine is not available. Make sure that the PDF support "
                                u"is included in the program.");
        return;
    }
    String fileName;
    if (!FDialogs->SavePDFFile(this, fileName)) return;
    AssignPrintSource();
    // The export needs the virtual printer; the printer the window prints on comes back after
    // it, whatever happens, so that Print and the preview keep working at the printer's
    // resolution.
    const bool wasVirtual = FRVPrint->VirtualPrinter.Active;
    FRVPrint->VirtualPrinter.Active = true;
    bool ok = false;
    try {
        ok = FRVPrint->SavePDF(fileName, nullptr);
    } catch (...) {
        FRVPrint->VirtualPrinter.Active = wasVirtual;
        throw;
    }
    FRVPrint->VirtualPrinter.Active = wasVirtual;
    if (ok)
        FDialogs->Beep();
    else
        FDialogs->Message(this, u"Error: Could not save the PDF.");
}

// ---------------------------------------------------------------- pictures

void TForm1::actInsertImageExecute() {
    String fileName;
    if (!FDialogs->OpenPicture(this, fileName)) return;
    std::unique_ptr<TRVGraphicFM> picture;
    if (!fileName.empty()) picture = RVGetGraphicHandler()->LoadFromFile(fileName);
    InsertImage(std::move(picture));
}

void TForm1::InsertImage(std::unique_ptr<TRVGraphicFM> Picture) {
    if (!Picture || Picture->Width() <= 0 || Picture->Height() <= 0) {
        ShowError(u"Cannot open image file");
        return;
    }
    const double editorWidth = FEditor->Width();
    const Integer w = Picture->Width(), h = Picture->Height();
    if (w <= editorWidth || editorWidth <= 0) {
        FEditor->InsertPicture(u"", Picture.release(), rvvaAbsMiddle, 0, 0);
    } else {
        const auto width = Integer(std::lround(editorWidth));
        const auto height = Integer(std::lround(double(h) * editorWidth / double(w)));
        FEditor->InsertPicture(u"", Picture.release(), rvvaAbsMiddle, FStyle->StandardPixelsToUnits(width),
            FStyle->StandardPixelsToUnits(std::max<Integer>(height, 1)));
    }
    FEditor->Repaint();
}

void TForm1::rveImportPicture(const String& Location, TRVGraphicFM*& Graphic) {
    // Web addresses only, and only for a file being opened: pasted, dropped and inserted
    // content never makes the program reach the network.
    if (!FOpeningFile || !TPictureDownloader::IsWebLocation(Location)) return;
    FStatusLabel->setText(rtl::ToQString(u"Downloading " + Location));
    struct TClear {
        QPointer<QLabel> Label;
        ~TClear() {
            if (Label) Label->clear();
        }
    } clear{FStatusLabel};
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const std::string bytes = FDownloader->Get(Location);
    rtl::TBytesStream stream(bytes);
    std::unique_ptr<TRVGraphicFM> picture = RVGetGraphicHandler()->LoadFromStream(&stream);
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0)
        throw EPictureDownloadError(u"The data at " + Location + u" is no picture");
    Graphic = picture.release();
}

// ---------------------------------------------------------------- sorting

void TForm1::SortLines(TSortLinesOrder Order) {
    std::vector<String> lines = SplitLines(RVGetAllTextW(FEditor.get(), false));
    SortLinesBy(lines, Order);
    String text;
    for (const String& line : lines) text += line + u"\r\n";
    // The whole document becomes the sorted lines, as one undo step.
    FEditor->SelectAll();
    FEditor->BeginUndoGroup(rvutInsert);
    FEditor->SetUndoGroupMode(true);
    try {
        if (FEditor->SelectionExists()) FEditor->DeleteSelection();
        FEditor->InsertText(text);
    } catch (...) {
        FEditor->SetUndoGroupMode(false);
        throw;
    }
    FEditor->SetUndoGroupMode(false);
    FEditor->Repaint();
}

// ---------------------------------------------------------------- spelling, help, about

namespace {

// The window's commands off while the spell check walks the document (the walk lets events run
// every few hundred words and between its dialogs): every action and the font boxes disabled,
// put back as they were afterwards, in every case.
class TCommandsOffDuringCheck {
public:
    TCommandsOffDuringCheck(bool& Flag, const std::map<std::string, QAction*>& Actions, std::vector<QWidget*> Widgets)
        : FFlag(Flag) {
        for (const auto& [name, action] : Actions) {
            FActions.emplace_back(action, action->isEnabled());
            action->setEnabled(false);
        }
        for (QWidget* w : Widgets)
            if (w && w->isEnabled()) {  // one already off is left so
                w->setEnabled(false);
                FWidgets.emplace_back(w);
            }
        FFlag = true;
    }
    ~TCommandsOffDuringCheck() {
        FFlag = false;
        for (const auto& [action, enabled] : FActions)
            if (action) action->setEnabled(enabled);
        for (const QPointer<QWidget>& w : FWidgets)
            if (w) w->setEnabled(true);
    }

private:
    bool& FFlag;
    std::vector<std::pair<QPointer<QAction>, bool>> FActions;
    std::vector<QPointer<QWidget>> FWidgets;
};

}  // namespace

void TForm1::actSpellingCheckExecute() {
    if (!FSpellChecker || FSpellChecking) return;
    {
        TCommandsOffDuringCheck off(FSpellChecking, FActions, {FFontBox, FFontSizeBox, FDictionaryMenu});
        FSpellChecker->Execute(FEditor.get(), rvesFromCursor);
    }
    // What the walk changed: undo, redo and the selection's commands.
    UpdateUndoActions();
    rveSelect();
    FDialogs->Information(this, u"Spelling check complete");
}

void TForm1::MenuItem15Click() {
    if (String(AppHelpURLPrefix).empty()) return;
    String product = rtl::LowerCase(AppProductName);
    std::replace(product.begin(), product.end(), u' ', u'-');
    FDialogs->OpenURL(String(AppHelpURLPrefix) + product + u"/");
}

void TForm1::MenuItem16Click() {
    String text = AppBaseCaption + u" " + AppVersionText;
    if (!String(AppWebAddress).empty()) text += u"\r\r" + String(AppWebAddress);
    FDialogs->Information(this, text);
}
