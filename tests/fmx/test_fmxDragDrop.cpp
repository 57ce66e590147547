// The drag-and-drop service in place (none where the platform cannot drag, a replacement set by
// the caller) and the rectangle shape.
#include <gtest/gtest.h>

#include "fmx/DragDrop.h"
#include "fmx/Shapes.h"

namespace {

struct TCountingService : fmx::IFMXDragDropService {
    void BeginDragDrop(fmx::TControl*, const fmx::TDragObject&, const fmx::TBitmap&) override { ++Count; }
    int Count = 0;
};

}  // namespace

TEST(FmxDragDrop, ServiceInPlace) {
    // The tests run a GUI application without widgets: the platform cannot drag.
    EXPECT_EQ(fmx::DragDropService(), nullptr);
    auto a = std::make_shared<TCountingService>();
    auto b = std::make_shared<TCountingService>();
    EXPECT_EQ(fmx::SetDragDropService(a), nullptr);
    EXPECT_EQ(fmx::DragDropService(), a);
    EXPECT_EQ(fmx::SetDragDropService(b), a);
    EXPECT_EQ(fmx::DragDropService(), b);
    EXPECT_EQ(fmx::SetDragDropService(nullptr), b);
    EXPECT_EQ(fmx::DragDropService(), nullptr);
}

TEST(FmxDragDrop, RectangleShape) {
    fmx::TControl parent;
    fmx::TRectangle r;
    EXPECT_EQ(r.FillColor(), 0xFF000000u);
    EXPECT_FALSE(r.CanFocusFlag());
    EXPECT_FALSE(r.Stored());
    r.SetFillColor(0xFF112233u);
    EXPECT_EQ(r.FillColor(), 0xFF112233u);
    r.SetParent(&parent);
    r.SetBounds(19, 10, 3, 10);
    EXPECT_EQ(r.Parent(), &parent);
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Height(), 10);
}
