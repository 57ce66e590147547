/*
 * Builds the print preview dialog and keeps its zoom box, page box and preview control in step.
 * Text confirmed in the zoom box goes through cmbZoomChange to the control, and zoom changes
 * announced by the control come back through UpdateZoomComboBox; FUpdatingZoomComboBox keeps the
 * two directions from running into each other. The page box drives the control one way. Init binds
 * the print component after construction and sets the page range.
 */
#include "PreviewFrm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "fmx/ControlsQt.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPrintPreview.h"
#include "rtl/Failures.h"
#include "rtl/StringQt.h"

namespace {

// These texts are both the list items and the keys that cmbZoomChange compares exactly. A typed
// "full page" does not match, is read as a number and ends up as 100%.
const char16_t* const kFullPage = u"Full page";
const char16_t* const kPageWidth = u"Page width";

// Wraps a handler so that no exception of F travels through Qt's signal dispatch, which does not
// support it; rtl::EventLoopError is called inside the catch block, while the exception is
// current. The wrapper accepts and drops whatever arguments it is called with.
template <class Fn>
auto Guarded(Fn F) {
    return [F](auto&&...) {
        try {
            F();
        } catch (...) {
            rtl::EventLoopError();
        }
    };
}

}  // namespace

TfrmPreview::TfrmPreview(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setModal(true);
    resize(562, 407);
    // Centres the window on its owner, so the size must be set first: rect().center() of 562 x 407
    // is (280, 203), and an owner centred at (800, 600) puts the corner at (520, 397).
    if (Owner) move(Owner->geometry().center() - rect().center());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(40);
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(8, 4, 8, 4);
    auto* label1 = new QLabel(QStringLiteral("Zoom:"), toolBar);
    label1->setObjectName(QStringLiteral("Label1"));
    FZoom = new QComboBox(toolBar);
    FZoom->setObjectName(QStringLiteral("cmbZoom"));
    FZoom->setEditable(true);
    FZoom->setInsertPolicy(QComboBox::NoInsert);
    // A zoom is taken as typed: completing it from the items would make "30" "300%".
    FZoom->setCompleter(nullptr);
    FZoom->setMaxVisibleItems(10);
    for (const char16_t* item : {u"20%", u"50%", u"100%", u"150%", u"200%", u"300%", u"500%", kPageWidth, kFullPage})
        FZoom->addItem(rtl::ToQString(item));
    // Adding items selects the first one; clearing that leaves the box empty until
    // UpdateZoomComboBox fills it.
    FZoom->setCurrentIndex(-1);
    auto* label2 = new QLabel(QStringLiteral("Page:"), toolBar);
    label2->setObjectName(QStringLiteral("Label2"));
    FPages = new QSpinBox(toolBar);
    FPages->setObjectName(QStringLiteral("spbPages"));
    FPages->setMinimum(1);
    FPages->setMaximum(1);
    FPages->setValue(1);
    FPageCount = new QLabel(QStringLiteral("of 1"), toolBar);
    FPageCount->setObjectName(QStringLiteral("lblPageCount"));
    row->addWidget(label1);
    row->addWidget(FZoom);
    row->addSpacing(12);
    row->addWidget(label2);
    row->addWidget(FPages);
    row->addWidget(FPageCount);
    row->addStretch(1);
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("RVPrintPreview1Host"));
    column->addWidget(toolBar);
    column->addWidget(host, 1);

    FPreview = std::make_unique<TRVPrintPreview>();
    FPreview->SetName(u"RVPrintPreview1");
    fmx::TBrush fill(fmx::bkGradient, 0xFFF8F7F7u);
    fill.Gradient().Points = {{0xFFF8F7F7u, 0}, {0xFFC7C5C5u, 1}};
    fill.Gradient().StartPosition.X = 0.4118f;
    fill.Gradient().StopPosition.X = 0.5882f;
    FPreview->SetFill(fill);
    FPreview->PageBorderColor = 0xFFA9A9A9u;  // dark grey
    FPreview->ShadowColor = 0x14000000u;
    FPreview->ShadowWidth = 5;
    fmx::HostControlInWidget(FPreview.get(), host);
    // Also brings in zoom changes that did not start in the box, such as a click on the page.
    FPreview->OnZoomChanged = [this](rtl::TObject*) { Guarded([this] { RVPrintPreview1ZoomChanged(); })(); };

    // A zoom picked from the list, or typed and confirmed with Enter. Enter applies the text
    // typed also when it is an item's: the box announces an item typed only when it differs
    // from the item chosen last, which the zoom may have left since (a click on the page).
    connect(FZoom, &QComboBox::textActivated, this, [this](const QString& Text) {
        Guarded([this, Text] { cmbZoomChange(rtl::FromQString(Text)); })();
    });
    connect(FZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        Guarded([this] { cmbZoomChange(rtl::FromQString(FZoom->currentText())); })();
    });
    connect(FPages, &QSpinBox::valueChanged, this, [this](int) { Guarded([this] { spbPagesChange(); })(); });
    auto* close = new QAction(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseAction"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut works only once the action belongs to a widget; being its parent object is not
    // enough.
    addAction(close);
    connect(close, &QAction::triggered, this, [this] { CloseActionExecute(); });
}

TfrmPreview::~TfrmPreview() {
    // The window hides as it goes, and a zoom box left with text typed then reports it: nothing
    // of the box reaches the window from here on.
    disconnect(FZoom, nullptr, this, nullptr);
    // The line edit is a sender of its own, so disconnecting the combo box does not cover it.
    disconnect(FZoom->lineEdit(), nullptr, this, nullptr);
    disconnect(FPages, nullptr, this, nullptr);
    // The control lets go of the print component and deletes its own widget before the host goes.
    if (FPreview) FPreview->SetRVPrint(nullptr);
    FPreview.reset();
}

void TfrmPreview::Init(TRVPrint* ARVPrint) {
    FPreview->SetRVPrint(ARVPrint);
    FPreview->SetPageNo(1);
    // A count of 0, or no component at all, becomes 1, which keeps the spin box range valid and
    // the label at "of 1". The component must be formatted before this call for the count to be
    // right.
    const Integer count = ARVPrint ? std::max<Integer>(ARVPrint->PagesCount(), 1) : 1;
    // Lowering the maximum or setting the value would emit valueChanged and call spbPagesChange;
    // page 1 has already been set on the control.
    const QSignalBlocker block(FPages);
    FPages->setMaximum(count);
    FPages->setValue(1);
    FPageCount->setText(QStringLiteral("of ") + QString::number(count));
    UpdateZoomComboBox();
}

void TfrmPreview::UpdateZoomComboBox() {
    // Returns while cmbZoomChange is at work, so the box does not show the state between its mode
    // and percentage steps.
    if (FUpdatingZoomComboBox) return;
    FUpdatingZoomComboBox = true;
    switch (FPreview->ZoomMode()) {
        case rvzmFullPage: FZoom->setCurrentText(rtl::ToQString(kFullPage)); break;
        case rvzmPageWidth: FZoom->setCurrentText(rtl::ToQString(kPageWidth)); break;
        // Rounded to a whole number for display: 66.7 shows as "67%".
        default: FZoom->setCurrentText(QString::number(std::lround(FPreview->ZoomPercent())) + u'%'); break;
    }
    FUpdatingZoomComboBox = false;
}

void TfrmPreview::cmbZoomChange(const String& Text) {
    // Set around the calls to the control, whose zoom announcements would otherwise rewrite the
    // box halfway through.
    FUpdatingZoomComboBox = true;
    try {
        if (Text == kFullPage)
            FPreview->SetZoomMode(rvzmFullPage);
        else if (Text == kPageWidth)
            FPreview->SetZoomMode(rvzmPageWidth);
        else if (!Text.empty()) {
            // Trimmed here and again after the sign is cut, so " 250 % " becomes "250 %", then
            // "250 ", then "250".
            QString number = rtl::ToQString(Text).trimmed();
            if (number.endsWith(u'%')) number.chop(1);
            bool ok = false;
            // Follows the default locale, so the decimal separator is that locale's.
            double percent = QLocale().toDouble(number.trimmed(), &ok);
            // The finite test is needed because "inf" and "nan" can parse successfully.
            if (!ok || !std::isfinite(percent)) percent = 100;
            FPreview->SetZoomMode(rvzmCustom);
            // No range is applied here; the refresh at the end shows whatever percentage the
            // control then reports.
            FPreview->SetZoomPercent(float(percent));
        }
    } catch (...) {
        // Without this reset, one exception would leave the flag set and the box would stop
        // following the control.
        FUpdatingZoomComboBox = false;
        throw;
    }
    FUpdatingZoomComboBox = false;
    // Rewrites the box from the control's state: a typed "30" turns into "30%" if the control took
    // it, and an emptied box shows the current zoom again.
    UpdateZoomComboBox();
}

// The spin box range set in Init bounds the page number passed on.
void TfrmPreview::spbPagesChange() { FPreview->SetPageNo(FPages->value()); }

void TfrmPreview::RVPrintPreview1ZoomChanged() { UpdateZoomComboBox(); }

void TfrmPreview::CloseActionExecute() { close(); }
