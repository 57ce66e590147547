// Framework controls that a document can host inline: a small control base (parent and child
// controls, bounds, visibility, focus, a name and a tag, a screenshot) and two concrete controls,
// a push button and a one-line edit box. Controls are components, so they stream through the
// component-stream codec of rtl/Persistence.h; only classes registered there are ever created
// from a stream (RegisterControlClasses registers these).
//
// The state lives in the control itself. A Qt widget mirrors it when the process runs a widget
// application; without one (a headless converter, the tests) the control works the same and its
// screenshot is drawn by the control's own painting. Parents do not own their children: freeing
// a control detaches its children and takes it out of its parent.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "fmx/Bitmap.h"
#include "fmx/Cursor.h"
#include "fmx/Types.h"
#include "rtl/Persistence.h"

namespace fmx {

class TCanvas;
class TPopupMenu;
struct TDragObject;

// What a drop would do, as the drop target answers a drag over it: nothing (the drop is
// refused), move the dragged data, copy it, or link to it.
enum class TDragOperation { None, Move, Copy, Link };

// Virtual key codes of key-down events (the Key argument of TControl::KeyDown).
enum : Word {
    vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18, vkEscape = 27,
    vkSpace = 32, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38,
    vkRight = 39, vkDown = 40, vkInsert = 45, vkDelete = 46
};

class TControl : public rtl::TComponent {
public:
    TControl();
    ~TControl() override;
    String ClassName() const override { return u"TControl"; }
    const rtl::TPropList& PublishedProperties() const override;

    // ---- parent and children
    TControl* Parent() const { return FParent; }
    // Moves the control under Value (null: no parent); a control cannot become its own
    // ancestor's child (ignored).
    void SetParent(TControl* Value);
    const std::vector<TControl*>& Controls() const { return FChildren; }
    // Puts the control above its siblings (last among its parent's children).
    void BringToFront();

    // ---- bounds, in pixels of the parent
    float Left() const { return FLeft; }
    float Top() const { return FTop; }
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    void SetLeft(float Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(float Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    // Sizes below 0 become 0.
    void SetWidth(float Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(float Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    void SetPosition(float X, float Y) { SetBounds(X, Y, FWidth, FHeight); }
    void SetBounds(float ALeft, float ATop, float AWidth, float AHeight);

    // ---- state
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    // The pop-up hint text (kept only; the widget mirror does not show it yet).
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    // The pointer shape over the control; crDefault inherits the parent's.
    // The widget shows it; a number without a shape of its own shows the arrow.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // Whether the control takes part in focusing at all (true by default).
    bool CanFocusFlag() const { return FCanFocus; }
    void SetCanFocus(bool Value);
    // Focusable, visible and enabled, with every parent visible.
    bool CanFocus() const;
    // Takes the focus when it can: the previous owner of the focus loses it (its DoExit runs),
    // then this control's DoEnter runs. Nothing when it already has the focus.
    void SetFocus();
    bool IsFocused() const;
    // The control that has the focus (null for none).
    static TControl* Focused();
    // Whether mouse events reach the control (true by default); without, they reach its parent.
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool Value) { FHitTest = Value; }
    // Kept out of component streams / protected from moving in a designer (flags only).
    bool Stored() const { return FStored; }
    void SetStored(bool Value) { FStored = Value; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    // Set from the start of the destructor of a class that marks it (MarkDestroying).
    bool Destroying() const { return FDestroying; }

    // ---- coordinates
    // The control's rectangle in its own coordinates: (0, 0, Width, Height).
    TRectF LocalRect() const { return {0, 0, FWidth, FHeight}; }
    // The part of the control that can show anything, in its own coordinates (the local
    // rectangle here; the content of a scroll box answers its viewport).
    virtual TRectF GetClipRect() const { return LocalRect(); }
    // Where a point of this control lies in the coordinates of its top-level control, and back.
    TPointF LocalToAbsolute(const TPointF& P) const;
    TPointF AbsoluteToLocal(const TPointF& P) const;
    // Screen coordinates: the top-level control's widget when a widget application shows it,
    // else the top-level control's own Left and Top taken as its place on the screen.
    TPointF LocalToScreen(const TPointF& P) const;
    TPointF ScreenToLocal(const TPointF& P) const;

    // ---- painting
    // Asks for the control to be painted again (the widget's update when one exists).
    virtual void Repaint();
    // Asks for the part R of the control (its own coordinates) to be painted again, with the
    // child controls that lie in it; an empty R asks for nothing.
    virtual void RepaintRect(const TRectF& R);
    // Suspends the control's painting until the matching EndUpdate (calls nest): meanwhile the
    // widget and its children are not painted, and the outermost EndUpdate paints them again.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    // The canvas the control is being painted on while a painter has set one, else the canvas
    // of its scene (SceneCanvas), else null.
    TCanvas* Canvas() const { return FTempCanvas ? FTempCanvas : SceneCanvas(); }
    // The canvas a painter has set (null when none).
    TCanvas* TempCanvas() const { return FTempCanvas; }
    void SetTempCanvas(TCanvas* Value) { FTempCanvas = Value; }
    // The canvas of the window the control is shown in (ShowInWindow), for measuring between
    // paints (drawing on it does nothing); null for a control in no window.
    TCanvas* SceneCanvas() const;
    // Paints the control on Canvas(), in its own coordinates; nothing here. In a widget
    // application the control's widget calls it from its paint events with a canvas over the
    // widget's painter set as the temporary canvas.
    virtual void Paint() {}

    // ---- input and focus notifications, called by the widget mirror or directly; the
    // handlers here do nothing.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
        (void)Button; (void)Shift; (void)X; (void)Y;
    }
    // The pointer moved over the control (or, captured, anywhere): raises OnMouseMove with the
    // position as given (the control's client coordinates). Descendants call it from their own.
    virtual void MouseMove(TShiftState Shift, float X, float Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
        (void)Button; (void)Shift; (void)X; (void)Y;
    }
    // WheelDelta: 120 for one notch away from the user. Set Handled when the wheel was used.
    virtual void MouseWheel(TShiftState Shift, Integer WheelDelta, bool& Handled) {
        (void)Shift; (void)WheelDelta; (void)Handled;
    }
    // Key: a virtual key code (vkXxx) or 0 with a character in KeyChar; a handler that uses
    // the key sets it to 0.
    virtual void KeyDown(Word& Key, char16_t& KeyChar, TShiftState Shift) { (void)Key; (void)KeyChar; (void)Shift; }
    // The release of a key (Key and KeyChar as in KeyDown).
    virtual void KeyUp(Word& Key, char16_t& KeyChar, TShiftState Shift) { (void)Key; (void)KeyChar; (void)Shift; }
    // The control received / lost the focus.
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // Whether a key that a window could use as a shortcut belongs to the control while it has
    // the focus (a key press then reaches KeyDown instead of the window's menu); none here.
    virtual bool WantsShortcutKey(Word Key, char16_t KeyChar, TShiftState Shift) const {
        (void)Key; (void)KeyChar; (void)Shift;
        return false;
    }
    // The pointer came over the control; nothing here.
    virtual void DoMouseEnter() {}
    // The pointer left the control: raises OnMouseLeave.
    virtual void DoMouseLeave();
    // A click: raises OnClick.
    virtual void Click();
    // A double click (after the press that carried ssDouble): raises OnDblClick.
    virtual void DblClick();
    // A drag entered the control at Point (its own coordinates): raises OnDragEnter.
    virtual void DragEnter(const TDragObject& Data, const TPointF& Point);
    // A drag moves over the control: raises OnDragOver, whose handler may set Operation (it
    // comes in as None; None refuses the drop, and only a drag answered otherwise is dropped).
    virtual void DragOver(const TDragObject& Data, const TPointF& Point, TDragOperation& Operation);
    // The drag left the control without a drop: raises OnDragLeave.
    virtual void DragLeave();
    // Whether the control's window takes drops from drags (its own and other programs'): the
    // drag then reaches DragEnter, DragOver, DragLeave and DragDrop. Off by default, so that a
    // drop over a control that does not take it goes to the parent that does.
    bool AcceptsDrops() const { return FAcceptsDrops; }
    void SetAcceptsDrops(bool Value);
    // Something was dropped on the control at Point (its own coordinates): raises OnDragDrop.
    virtual void DragDrop(const TDragObject& Data, const TPointF& Point);
    // A drag that started from the control ended: raises OnDragEnd.
    virtual void DragEnd();
    rtl::TNotifyEvent OnClick, OnDblClick, OnMouseLeave, OnDragEnd;
    std::function<void(rtl::TObject* Sender, TShiftState Shift, float X, float Y)> OnMouseMove;
    std::function<void(rtl::TObject* Sender, const TDragObject& Data, const TPointF& Point)> OnDragDrop, OnDragEnter;
    std::function<void(rtl::TObject* Sender, const TDragObject& Data, const TPointF& Point,
        TDragOperation& Operation)> OnDragOver;
    rtl::TNotifyEvent OnDragLeave;
    // The context menu of the control (not owned; forgotten when the menu is freed).
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    // Forgets a popup menu being freed.
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    // The size changed (SetBounds): raises OnResize.
    virtual void Resize();
    rtl::TNotifyEvent OnResize;

    // Applies the control's look before a screenshot; nothing to do for these controls.
    virtual void ApplyStyleLookup() {}
    // A picture of the control at its size (null when it has no area or is larger than a
    // bitmap may be): the widget's own rendering when a widget application runs, else the
    // control's painting.
    std::unique_ptr<TBitmap> MakeScreenshot();

    struct TImpl;  // the Qt side (platform only)
    TImpl* Impl() const { return FImpl.get(); }

protected:
    // The caption painted by the headless screenshot (empty for the base).
    virtual String PaintCaption() const { return {}; }
    // The largest width and height SetBounds keeps: a hosted control is at most a bitmap's
    // size (it may be read from a file and screenshotted); the content of a scroll box is
    // larger.
    virtual float MaxExtent() const { return float(MaxBitmapSize); }
    // Called first thing by the destructor of a class whose destruction others must see.
    void MarkDestroying() { FDestroying = true; }
    std::unique_ptr<TImpl> FImpl;

private:
    TControl* FParent = nullptr;
    std::vector<TControl*> FChildren;
    float FLeft = 0, FTop = 0, FWidth = 80, FHeight = 22;
    bool FVisible = true;
    bool FEnabled = true;
    bool FAcceptsDrops = false;
    bool FTabStop = false;
    bool FCanFocus = true;
    bool FHitTest = true;
    bool FStored = true;
    bool FLocked = false;
    bool FDestroying = false;
    Integer FUpdateCount = 0;
    Int64 FTag = 0;
    TCursor FCursor = crDefault;
    String FHint;
    TCanvas* FTempCanvas = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
};

// A push button with a caption.
class TButton : public TControl {
public:
    TButton();
    String ClassName() const override { return u"TButton"; }
    const rtl::TPropList& PublishedProperties() const override;
    const String& Text() const { return FText; }
    void SetText(const String& Value);

protected:
    String PaintCaption() const override { return FText; }

private:
    String FText;
};

// A one-line edit box.
class TEdit : public TControl {
public:
    TEdit();
    String ClassName() const override { return u"TEdit"; }
    const rtl::TPropList& PublishedProperties() const override;
    const String& Text() const { return FText; }
    void SetText(const String& Value);

protected:
    String PaintCaption() const override { return FText; }

private:
    String FText;
};

// Shows a top-level control (one without a parent) in a window of its size with the title;
// its scene canvas exists from then on. False when no widget application runs or the control
// has a parent.
bool ShowInWindow(TControl* Control, const String& Title);

// Registers TControl, TButton and TEdit with the class registry (idempotent).
void RegisterControlClasses();

}  // namespace fmx
