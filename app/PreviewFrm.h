// The print preview window: a tool bar with the zoom box and the page spin box above the
// preview control, which shows the pages of a formatted print component. Modal, closed with
// Escape.
#pragma once

#include <QDialog>
#include <memory>

#include "rtl/Types.h"

class QComboBox;
class QLabel;
class QSpinBox;
class TRVPrint;
class TRVPrintPreview;

class TfrmPreview : public QDialog {
public:
    explicit TfrmPreview(QWidget* Owner);
    ~TfrmPreview() override;

    // Binds the window to a formatted print component: page 1, "of N", the spin box's range.
    void Init(TRVPrint* ARVPrint);
    // The zoom box shows the preview's mode or its rounded percentage.
    void UpdateZoomComboBox();
    // The zoom box's text confirmed: "Full page", "Page width", or a percentage ("250",
    // "250%"; 100 when it cannot be read); empty text changes nothing.
    void cmbZoomChange(const String& Text);
    void spbPagesChange();
    void RVPrintPreview1ZoomChanged();
    void CloseActionExecute();

    TRVPrintPreview& RVPrintPreview1() const { return *FPreview; }
    QComboBox* cmbZoom() const { return FZoom; }
    QSpinBox* spbPages() const { return FPages; }
    QLabel* lblPageCount() const { return FPageCount; }

private:
    std::unique_ptr<TRVPrintPreview> FPreview;
    QComboBox* FZoom = nullptr;
    QSpinBox* FPages = nullptr;
    QLabel* FPageCount = nullptr;
    bool FUpdatingZoomComboBox = false;
};
