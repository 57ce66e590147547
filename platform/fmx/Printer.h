// The printer: one process-wide printer object over the system's default printer, or none when
// the system lists no printer (as on build machines). Resolutions, page size in device pixels,
// copies, title, and the document protocol BeginDoc / NewPage / EndDoc with a canvas for the page
// being printed. Tests install a printer of their own (SetPrinter) that records what is printed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fmx/Types.h"

namespace fmx {


class TCanvas;

class TPrinter {
public:
    virtual ~TPrinter() = default;
    // The process-wide printer (the installed one, else the default printer at high resolution);
    // null when there is none. Never raises.
    static TPrinter* Printer();
    // The same, but when the system had no printer the system is asked again first: a printer
    // added since (a print system started, a printer installed) is found. Commands that are
    // about to print call this; Printer() itself does not ask the system again on every call.
    static TPrinter* FindPrinter();
    // Installs P as the process-wide printer (null: the system's again); the caller owns it.
    static void SetPrinter(TPrinter* P);

    // Resolutions the device offers, and the active one (index -1: none chosen).
    virtual std::vector<TPoint> Resolutions() const = 0;
    virtual Integer ActiveDPIIndex() const = 0;
    virtual void SetActiveDPIIndex(Integer Index) = 0;
    // Selects the resolution closest to (X, Y).
    virtual void SelectDPI(Integer X, Integer Y) = 0;
    // The active resolution (0, 0 when none).
    virtual TPoint DPI() const = 0;
    // The page in device pixels at the active resolution.
    virtual Integer PageWidth() const = 0;
    virtual Integer PageHeight() const = 0;
    virtual Integer Copies() const = 0;
    virtual void SetCopies(Integer Value) = 0;
    virtual String Title() const = 0;
    virtual void SetTitle(const String& Value) = 0;
    // The printing protocol: pages are drawn on Canvas() between BeginDoc and EndDoc.
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual bool Printing() const = 0;
    // The canvas of the page being printed (null outside a document).
    virtual TCanvas* Canvas() = 0;
    // Where later jobs go: the system printer of that name, or the file FileName (PDF) when it
    // is not empty. False, and nothing changed, when the system has no printer of that name or a
    // job is running. A printer that is not the system's keeps its one destination.
    virtual bool SetDestination(const String& PrinterName, const String& FileName) {
        (void)PrinterName;
        (void)FileName;
        return false;
    }
    // The system name of the printer jobs go to ("" for a file or a printer not the system's).
    virtual String PrinterName() const { return {}; }
    // The paper of later jobs: WidthPt x HeightPt points, landscape when wider than high; (0, 0)
    // gives back the paper the printer had before. False, and nothing changed, when the printer
    // cannot take it or a job is running; a printer that is not the system's keeps its paper.
    virtual bool SetPaperSize(double WidthPt, double HeightPt) {
        (void)WidthPt;
        (void)HeightPt;
        return false;
    }
};

// The printer over Qt's printing support; made by TPrinter::Printer when the system lists a
// printer.
std::unique_ptr<TPrinter> CreateQtPrinter();
// The same printer in Qt's PDF output mode, printing into FileName (A4): a real printer for
// tests and for machines without one.
std::unique_ptr<TPrinter> CreateQtPdfPrinter(const String& FileName);

}  // namespace fmx
