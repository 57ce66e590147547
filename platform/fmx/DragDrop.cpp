#include "fmx/DragDrop.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"

namespace fmx {

namespace {

// Qt's drag: the data goes out as plain text or as an image; the drop target chooses between
// copying and moving. The drag runs its own event loop until the drop or the cancel.
class TQtDragDropService : public IFMXDragDropService {
public:
    void BeginDragDrop(TControl* AForm, const TDragObject& Data, const TBitmap& AImage) override {
        QWidget* source = ControlWidget(Data.Source);
        if (!source) source = ControlWidget(AForm);
        if (!source) return;
        auto* mime = new QMimeData();
        if (Data.Bitmap && !Data.Bitmap->IsEmpty())
            mime->setImageData(QtImage(*Data.Bitmap));
        else
            mime->setText(QString::fromUtf16(Data.Text.data(), static_cast<qsizetype>(Data.Text.size())));
        // Qt frees the drag object itself once the drag has ended.
        auto* drag = new QDrag(source);
        drag->setMimeData(mime);
        if (!AImage.IsEmpty()) drag->setPixmap(QPixmap::fromImage(QtImage(AImage)));
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
};

std::shared_ptr<IFMXDragDropService>& CurrentService() {
    static std::shared_ptr<IFMXDragDropService> service;
    return service;
}

}  // namespace

std::shared_ptr<IFMXDragDropService> DragDropService() {
    if (CurrentService()) return CurrentService();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    static const std::shared_ptr<IFMXDragDropService> platform = std::make_shared<TQtDragDropService>();
    return platform;
}

std::shared_ptr<IFMXDragDropService> SetDragDropService(std::shared_ptr<IFMXDragDropService> Service) {
    std::shared_ptr<IFMXDragDropService> old = std::move(CurrentService());
    CurrentService() = std::move(Service);
    return old;
}

}  // namespace fmx
