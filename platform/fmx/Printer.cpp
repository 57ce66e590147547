// The printer over Qt's printing support.
#include "fmx/Printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "fmx/Canvas.h"

namespace fmx {

namespace {

// Puts a QPrinter behind the TPrinter interface and decides which printer callers get. Printer and
// FindPrinter answer the one installed through SetPrinter if there is one, else the system's,
// which is made on demand and kept. A job runs from BeginDoc, which makes the canvas, through
// NewPage to EndDoc, which destroys it. The canvas doubles as the printing state: while it exists,
// SetDestination and SetPaperSize refuse to change anything.
TPrinter* GInstalled = nullptr;

class TQtPrinter : public TPrinter {
public:
    explicit TQtPrinter(const QPrinterInfo& Info) : FPrinter(Info, QPrinter::HighResolution) {}
    // A printer that prints into a PDF file.
    explicit TQtPrinter(const QString& PdfFileName) : FPrinter(QPrinter::HighResolution) {
        FPrinter.setOutputFormat(QPrinter::PdfFormat);
        FPrinter.setOutputFileName(PdfFileName);
        FPrinter.setPageSize(QPageSize(QPageSize::A4));
    }
    std::vector<TPoint> Resolutions() const override {
        std::vector<TPoint> r;
        for (int v : FPrinter.supportedResolutions()) r.push_back(TPoint{v, v});
        return r;
    }
    Integer ActiveDPIIndex() const override { return FActiveIndex; }
    void SetActiveDPIIndex(Integer Index) override {
        const auto r = Resolutions();
        // An index outside the current list is ignored, leaving the former choice and resolution
        // in force.
        if (Index < 0 || Index >= static_cast<Integer>(r.size())) return;
        FActiveIndex = Index;
        FPrinter.setResolution(r[static_cast<size_t>(Index)].X);
    }
    // Picks the offered resolution with the smallest summed X and Y distance. With 300 and 600
    // offered, a request for 450 x 450 is 300 away from both; the strict comparison keeps the
    // earlier entry. An empty list changes nothing.
    void SelectDPI(Integer X, Integer Y) override {
        const auto r = Resolutions();
        Integer best = -1;
        long bestDist = 0;
        for (size_t k = 0; k < r.size(); ++k) {
            const long d = std::labs(static_cast<long>(r[k].X) - X) + std::labs(static_cast<long>(r[k].Y) - Y);
            if (best < 0 || d < bestDist) {
                best = static_cast<Integer>(k);
                bestDist = d;
            }
        }
        if (best >= 0) SetActiveDPIIndex(best);
    }
    TPoint DPI() const override {
        const int v = FPrinter.resolution();
        return TPoint{v, v};
    }
    Integer PageWidth() const override {
        // The whole sheet without margins, in pixels at the current resolution, so the answer
        // changes with the DPI: 612 points at 600 DPI give 5100.
        return static_cast<Integer>(std::lround(FPrinter.pageLayout().fullRectPixels(FPrinter.resolution()).width()));
    }
    Integer PageHeight() const override {
        return static_cast<Integer>(std::lround(FPrinter.pageLayout().fullRectPixels(FPrinter.resolution()).height()));
    }
    Integer Copies() const override { return FPrinter.copyCount(); }
    void SetCopies(Integer Value) override { FPrinter.setCopyCount(Value < 1 ? 1 : Value); }
    String Title() const override { return FPrinter.docName().toStdU16String(); }
    void SetTitle(const String& Value) override { FPrinter.setDocName(QString::fromStdU16String(Value)); }
    bool BeginDoc() override {
        if (FCanvas) return false;
        // Puts the origin at the paper's corner instead of the margins' corner, so that drawing
        // coordinates span the same area as PageWidth and PageHeight.
        FPrinter.setFullPage(true);
        FCanvas = std::make_unique<TCanvas>(&FPrinter, ckPrinter);
        return true;
    }
    void NewPage() override {
        if (FCanvas) FPrinter.newPage();
    }
    void EndDoc() override { FCanvas.reset(); }
    bool Printing() const override { return FCanvas != nullptr; }
    TCanvas* Canvas() override { return FCanvas.get(); }
    bool SetDestination(const String& PrinterName, const String& FileName) override {
        if (FCanvas) return false;
        const QString name = QString::fromStdU16String(PrinterName);
        // Both values are read before the device changes, since the resolution may differ
        // afterwards.
        const bool chosen = FActiveIndex >= 0;
        const TPoint dpi = DPI();
        if (FileName.empty()) {
            // Checked before any setter runs, so an unknown name leaves the current destination as
            // it was.
            if (QPrinterInfo::printerInfo(name).isNull()) return false;
            FPrinter.setOutputFileName(QString());
            FPrinter.setOutputFormat(QPrinter::NativeFormat);
            FPrinter.setPrinterName(name);
        } else {
            // Set explicitly, so the output is PDF whatever the file name's extension.
            FPrinter.setOutputFormat(QPrinter::PdfFormat);
            FPrinter.setOutputFileName(QString::fromStdU16String(FileName));
        }
        // Another device offers other resolutions: the one chosen is looked up again.
        FActiveIndex = -1;
        // If 600 was chosen and the new device offers 300 and 1200, this selects 300. Without an
        // earlier choice the device keeps its own resolution.
        if (chosen) SelectDPI(dpi.X, dpi.Y);
        return true;
    }
    String PrinterName() const override {
        return FPrinter.outputFormat() == QPrinter::NativeFormat ? FPrinter.printerName().toStdU16String() : String();
    }
    bool SetPaperSize(double WidthPt, double HeightPt) override {
        if (FCanvas) return false;
        if (WidthPt <= 0 || HeightPt <= 0) {
            // The printer's own paper again (when a document's page replaced it).
            if (!FOwnLayout) return true;
            const bool ok = FPrinter.setPageLayout(*FOwnLayout);
            FOwnLayout.reset();
            return ok;
        }
        // NaN gets past the test for zero or less, because comparisons with it are false, and is
        // stopped here.
        if (!std::isfinite(WidthPt) || !std::isfinite(HeightPt) || WidthPt > 1e5 || HeightPt > 1e5) return false;
        const QPageLayout before = FPrinter.pageLayout();
        // The paper is named portrait (a size matching a standard one takes its name); the
        // orientation turns it.
        const QPageSize size(QSizeF(std::min(WidthPt, HeightPt), std::max(WidthPt, HeightPt)), QPageSize::Point,
            QString(), QPageSize::FuzzyMatch);
        // A page of 792 x 612 becomes 612 x 792 paper turned to landscape; a square page stays
        // portrait.
        const QPageLayout layout(size, WidthPt > HeightPt ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (!FPrinter.setPageLayout(layout)) return false;
        // Only the first replacement saves the layout; a second page size must not overwrite the
        // printer's own paper with the previous page's.
        if (!FOwnLayout) FOwnLayout = before;
        return true;
    }

private:
    QPrinter FPrinter;
    std::optional<QPageLayout> FOwnLayout;  // the paper before a document's page replaced it
    Integer FActiveIndex = -1;
    // Declared after FPrinter so that it is destroyed first, while the printer it draws on still
    // exists.
    std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace

std::unique_ptr<TPrinter> CreateQtPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty()) return nullptr;
        return std::make_unique<TQtPrinter>(all.first());
    }
    return std::make_unique<TQtPrinter>(info);
}

std::unique_ptr<TPrinter> CreateQtPdfPrinter(const String& FileName) {
    return std::make_unique<TQtPrinter>(QString::fromStdU16String(FileName));
}

namespace {

// The system's printer: looked for at the first use, and again by FindPrinter while there is none.
std::unique_ptr<TPrinter>& SystemPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}
bool GLookedForSystemPrinter = false;

void LookForSystemPrinter() {
    // Set before the attempt, so a search that finds nothing or throws also counts and Printer
    // does not repeat it.
    GLookedForSystemPrinter = true;
    try {
        SystemPrinter() = CreateQtPrinter();
    } catch (...) {
        SystemPrinter().reset();
    }
}

}  // namespace

TPrinter* TPrinter::Printer() {
    if (GInstalled) return GInstalled;
    if (!GLookedForSystemPrinter) LookForSystemPrinter();
    return SystemPrinter().get();
}

TPrinter* TPrinter::FindPrinter() {
    if (GInstalled) return GInstalled;
    // Ignores the flag, so a printer added while the program runs can still be found.
    if (!SystemPrinter()) LookForSystemPrinter();
    return SystemPrinter().get();
}

// Not owned: P must outlive its installation. Null brings the system's printer back.
void TPrinter::SetPrinter(TPrinter* P) { GInstalled = P; }

}  // namespace fmx
