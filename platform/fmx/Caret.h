// The text caret of a control: a thin filled rectangle in a control (an editor's document area)
// that blinks while it is shown. It keeps its state in the object (position, size, colour,
// whether it is shown); inside a widget application a child widget of the parent shows it.
#pragma once

#include <memory>

#include "fmx/Shapes.h"
#include "fmx/Timer.h"
#include "fmx/Types.h"

namespace fmx {

class TCaret : public rtl::TObject {
public:
    // AParent: the control the caret is drawn in (null: none yet, see SetParent).
    explicit TCaret(TControl* AParent = nullptr);
    ~TCaret() override;
    String ClassName() const override { return u"TCaret"; }

    TControl* Parent() const { return FShape->Parent(); }
    void SetParent(TControl* Value) { FShape->SetParent(Value); }

    // Position (top-left corner) and size in the coordinates of the parent.
    TPointF Pos() const { return FPos; }
    void SetPos(const TPointF& Value);
    TSizeF Size() const { return FSize; }
    // How far from Pos the caret is drawn ((0, 0) normally): while an input method composes
    // at Pos, the drawn caret stands after the composition and Pos stays where the text goes.
    TPointF ShownOffset() const { return FShownOffset; }
    void SetShownOffset(const TPointF& Value);
    // Where the caret is drawn: Pos moved by ShownOffset.
    TPointF ShownPos() const { return {FPos.X + FShownOffset.X, FPos.Y + FShownOffset.Y}; }
    void SetSize(const TSizeF& Value);
    TAlphaColor Color() const { return FShape->FillColor(); }
    void SetColor(TAlphaColor Value) { FShape->SetFillColor(Value); }

    // Shown: the caret is on (it blinks while on); hidden: nothing is drawn.
    void Show();
    void Hide();
    bool Shown() const { return FShown; }
    // The half period of the blinking in milliseconds (0: no blinking): the desktop's setting.
    Cardinal BlinkInterval() const { return FBlink.Interval(); }

    // The desktop's caret width in pixels, at least 1.
    static float SystemCaretWidth();

private:
    void UpdateShape();
    // The shape's widget fills itself with the caret's colour (its background role and palette
    // set again when something changed them).
    void KeepShapeColor();
    void Toggle(rtl::TObject* Sender);
    std::unique_ptr<TRectangle> FShape;
    TTimer FBlink;
    TPointF FPos{};
    TPointF FShownOffset{};
    TSizeF FSize{};
    bool FShown = false;
};

}  // namespace fmx
