// The framework's drag-and-drop service, as a drag source uses it: a control starts dragging
// plain text or a picture; the service runs the platform's drag until the drop or the cancel.
// The service exists only where the platform can drag (inside a widget application); tests put
// their own in its place.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Bitmap.h"
#include "fmx/Controls.h"

namespace fmx {

// What is dragged: a picture when Bitmap is set, else the text (empty: none). Source is the
// control the drag starts from (null when it comes from another program); Files are the local
// files of a dragged file list.
struct TDragObject {
    TControl* Source = nullptr;
    std::vector<String> Files;
    String Text;
    std::unique_ptr<TBitmap> Bitmap;
};

class IFMXDragDropService {
public:
    virtual ~IFMXDragDropService() = default;
    // Drags Data from the form AForm (the top-level control of the source), showing AImage
    // under the pointer.
    virtual void BeginDragDrop(TControl* AForm, const TDragObject& Data, const TBitmap& AImage) = 0;
};

// The service in place: one set with SetDragDropService, else the platform's inside a widget
// application, else null (the platform cannot drag).
std::shared_ptr<IFMXDragDropService> DragDropService();
// Puts Service in place (null: the platform's again); answers the one set before.
std::shared_ptr<IFMXDragDropService> SetDragDropService(std::shared_ptr<IFMXDragDropService> Service);

}  // namespace fmx
