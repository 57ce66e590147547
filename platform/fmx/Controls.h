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

#include <memory>
#include <vector>

#include "fmx/Bitmap.h"
#include "rtl/Persistence.h"

namespace fmx {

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
    void SetEnabled(bool Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    // Visible and enabled, with every parent visible.
    bool CanFocus() const;
    // Takes the focus when it can (the previous owner of the focus loses it).
    void SetFocus();
    bool IsFocused() const;

    // Applies the control's look before a screenshot; nothing to do for these controls.
    virtual void ApplyStyleLookup() {}
    // A picture of the control at its size (null when it has no area): the widget's own
    // rendering when a widget application runs, else the control's painting.
    std::unique_ptr<TBitmap> MakeScreenshot();

    struct TImpl;  // the Qt side (platform only)
    TImpl* Impl() const { return FImpl.get(); }

protected:
    // The caption painted by the headless screenshot (empty for the base).
    virtual String PaintCaption() const { return {}; }
    std::unique_ptr<TImpl> FImpl;

private:
    TControl* FParent = nullptr;
    std::vector<TControl*> FChildren;
    float FLeft = 0, FTop = 0, FWidth = 80, FHeight = 22;
    bool FVisible = true;
    bool FEnabled = true;
    bool FTabStop = false;
    Int64 FTag = 0;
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

// Registers TControl, TButton and TEdit with the class registry (idempotent).
void RegisterControlClasses();

}  // namespace fmx
