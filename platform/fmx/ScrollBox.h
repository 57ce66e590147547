// The framework's scroll box: a control whose content (one TScrollContent child that holds the
// scrolled controls) is moved under a viewport by a vertical and a horizontal scroll bar, by the
// mouse wheel, by dragging (kinetic scrolling) and by gestures.
//
// The state lives in the objects, so the box works the same headless (converters, tests) as in a
// widget application. Scrolling moves the content control to minus the bars' values; the bars'
// Max is the extent of the content bounds (never less than the viewport) and their viewport size
// the client size, so a bar's Value runs from Min to Max - ViewportSize.
//
// Inside a widget application each bar is mirrored by the platform's scroll bar widget, shown
// while its range is not empty, at the right and bottom edges of the box: its thumb sits at the
// value and is as long as the viewport's share of Max, and dragging it, clicking its track or
// turning the wheel over it sets the value. A shown bar takes its thickness from the viewport
// (ClientWidth, ClientHeight); headless the bars take no room.
#pragma once

#include <functional>
#include <memory>

#include "fmx/Controls.h"
#include "fmx/Types.h"

namespace fmx {

class TCustomScrollBox;

enum TOrientation : uint8_t { orHorizontal, orVertical };

// The largest size of scrolled content (and of the controls that carry a document's size).
inline constexpr float MaxScrollExtent = 1e9f;

// A scroll bar of a scroll box: a value between Min and Max - ViewportSize.
class TScrollBar : public rtl::TObject {
public:
    explicit TScrollBar(TOrientation AOrientation) : FOrientation(AOrientation) {}
    String ClassName() const override { return u"TScrollBar"; }
    TOrientation Orientation() const { return FOrientation; }

    float Min() const { return FMin; }
    float Max() const { return FMax; }
    float Value() const { return FValue; }
    float ViewportSize() const { return FViewportSize; }
    float SmallChange() const { return FSmallChange; }
    void SetMin(float Value);
    void SetMax(float Value);
    void SetViewportSize(float Value);
    void SetSmallChange(float Value);
    // Clamped to Min .. Max - ViewportSize (Min when the range is empty); a value that is not a
    // number counts as Min. OnChange runs when the value changes.
    void SetValue(float Value);
    // Whether the range is not empty: the widget mirror then shows the bar (headless: a flag
    // only).
    bool Visible() const { return FMax - FViewportSize > FMin; }

    rtl::TNotifyEvent OnChange;

private:
    void Clamp();
    TOrientation FOrientation;
    float FMin = 0, FMax = 100, FValue = 0, FViewportSize = 0, FSmallChange = 1;
};

// The control inside a scroll box that holds the scrolled controls; it sits at minus the scroll
// position, and its clip rectangle is the part of it inside the viewport.
class TScrollContent : public TControl {
public:
    explicit TScrollContent(TCustomScrollBox* AScrollBox);
    String ClassName() const override { return u"TScrollContent"; }
    TCustomScrollBox* ScrollBox() const { return FScrollBox; }
    TRectF GetClipRect() const override;
    float MaxExtent() const override { return MaxScrollExtent; }

private:
    TCustomScrollBox* FScrollBox;
};

// Kinetic-scrolling state of a scroll box: a press starts tracking, moves drag the content with
// the pointer, the release ends it. Tracking starts for touch presses, and for mouse presses
// only with MouseTracking. Every recalculation of the box (its realign) ends in DoChanged.
class TScrollCalculations : public rtl::TObject {
public:
    explicit TScrollCalculations(TCustomScrollBox* AScrollBox) : FScrollBox(AScrollBox) {}
    String ClassName() const override { return u"TScrollCalculations"; }
    TCustomScrollBox* ScrollBox() const { return FScrollBox; }

    bool TouchTracking() const { return FTouchTracking; }
    void SetTouchTracking(bool Value) { FTouchTracking = Value; }
    bool MouseTracking() const { return FMouseTracking; }
    void SetMouseTracking(bool Value) { FMouseTracking = Value; }
    // Whether a drag is being tracked.
    bool Down() const { return FDown; }

    void MouseDown(bool Touch, float X, float Y);
    void MouseMove(float X, float Y);
    void MouseUp(float X, float Y);
    // Runs after the box recalculated its bars; nothing here.
    virtual void DoChanged() {}

private:
    TCustomScrollBox* FScrollBox;
    bool FTouchTracking = true;
    bool FMouseTracking = false;
    bool FDown = false;
    TPointF FDownPoint, FDownPosition;
};

// A gesture as the gesture manager reports it.
enum TInteractiveGestureFlag : uint8_t { gfBegin, gfInertia, gfEnd };
using TInteractiveGestureFlags = rtl::TSet<TInteractiveGestureFlag, 3>;
enum : Integer { igiZoom = 256, igiPan = 260, igiRotate = 261, igiTwoFingerTap = 262, igiPressAndTap = 263,
                 igiLongTap = 264, igiDoubleTap = 265 };
struct TGestureEventInfo {
    Integer GestureID = 0;
    TPointF Location;
    TInteractiveGestureFlags Flags;
    float Angle = 0;
    Integer Distance = 0;
    TPointF TapLocation;
};
using TGestureEvent = std::function<void(rtl::TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;

class TCustomScrollBox : public TControl {
public:
    TCustomScrollBox();
    ~TCustomScrollBox() override;
    String ClassName() const override { return u"TCustomScrollBox"; }

    // The control that holds the scrolled controls.
    TScrollContent* Content() const { return FContent.get(); }
    // The bars; null while ShowScrollBars is off.
    TScrollBar* VScrollBar() const { return FShowScrollBars ? FVScrollBar.get() : nullptr; }
    TScrollBar* HScrollBar() const { return FShowScrollBars ? FHScrollBar.get() : nullptr; }
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool Value);
    // The scroll position (the content's top-left corner under the viewport's), as the bars
    // hold it; (0, 0) without bars.
    TPointF ViewportPosition() const;
    void SetViewportPosition(const TPointF& Value);
    // The viewport: the control less the thickness of each shown bar widget (the whole control
    // headless, or without bars).
    float ClientWidth() const;
    float ClientHeight() const;
    // The thickness a shown bar widget takes from the viewport: the platform style's scroll bar
    // extent inside a widget application, 0 headless.
    float ScrollBarThickness() const { return FBarThickness; }
    // The style the control's look is looked up by. "memostyle" is the look of a text area:
    // inside a widget application the box's widget is then filled with the palette's base
    // colour (white paper in a light theme, dark in a dark one) and its text colour is the
    // palette's text colour, instead of the window's colours.
    const String& StyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const String& Value);

    // The kinetic-scrolling object, made on first use by CreateAniCalculations.
    TScrollCalculations* AniCalculations();
    // Recomputes the content bounds, the bars' ranges and the content's place.
    void Realign();
    // The content bounds of the last Realign.
    const TRectF& ContentBounds() const { return FContentBounds; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    // Scrolls by three small changes a notch (120): vertically, or horizontally with ssShift or
    // ssHorizontal; handled when that bar exists.
    void MouseWheel(TShiftState Shift, Integer WheelDelta, bool& Handled) override;
    void Resize() override;
    // The gesture manager's entry: raises OnGesture; a pan that no handler took scrolls the
    // content with the finger (PanScroll).
    virtual void CMGesture(const TGestureEventInfo& EventInfo);

    TGestureEvent OnGesture;
    struct TBarWidgets;  // the Qt side (platform only)
    TBarWidgets* BarWidgets() const { return FBarWidgets.get(); }
    // Raised by ViewportPositionChange.
    std::function<void(rtl::TObject* Sender, const TPointF& OldViewportPosition, const TPointF& NewViewportPosition,
        bool ContentSizeChanged)> OnViewportPositionChange;

protected:
    // After a recalculation (Realign) that moved the viewport or changed the content bounds or
    // the viewport size (ContentSizeChanged); raises OnViewportPositionChange. It runs outside
    // the recalculation, so a handler may resize the content (which realigns again).
    virtual void ViewportPositionChange(const TPointF& OldViewportPosition, const TPointF& NewViewportPosition,
        bool ContentSizeChanged);
    // The rectangle the content needs: the union of its children's bounds and (0, 0).
    virtual TRectF DoCalcContentBounds();
    // The recalculation of Realign; ends in the scroll calculations' DoChanged.
    virtual void DoRealign();
    virtual std::unique_ptr<TScrollCalculations> CreateAniCalculations();
    // A bar's value changed; the content has moved already.
    virtual void VScrollChange() {}
    virtual void HScrollChange() {}
    // Kinetic scrolling, from the mouse handlers (Touch: the press carried ssTouch).
    virtual void AniMouseDown(bool Touch, float X, float Y);
    virtual void AniMouseMove(bool Touch, float X, float Y);
    virtual void AniMouseUp(bool Touch, float X, float Y);
    // A pan drags the content with the finger: from the position at its begin, by how far the
    // location (absolute) moved since; inertia is ignored.
    void PanScroll(const TGestureEventInfo& EventInfo);

private:
    void BarChanged(TOrientation Orientation);
    void PlaceContent();
    // Which bars the viewport leaves room for, from the content bounds and the control's size.
    void FitBars();
    // Brings the bar widgets to the bars' state, sizes and places them.
    void SyncBarWidgets();
    std::unique_ptr<TScrollContent> FContent;
    std::unique_ptr<TScrollBar> FVScrollBar, FHScrollBar;
    std::unique_ptr<TScrollCalculations> FAniCalculations;
    std::unique_ptr<TBarWidgets> FBarWidgets;
    TRectF FContentBounds;
    String FStyleLookup;
    float FBarThickness = 0;
    bool FVBarShown = false, FHBarShown = false;
    bool FShowScrollBars = true;
    bool FRealigning = false;
    bool FPanning = false;
    TPointF FPanStart, FPanPosition;
};

}  // namespace fmx
