// The text-input service of a control: what an input method composes (the marked text) and
// the text around the caret that the control gives it.
//
// A control that takes text from input methods implements ITextInput; its service is made by
// CreatePlatformTextService, which offers one only inside a widget application (input methods
// reach widgets, nothing else). The Qt side of the control widget hands the input method's
// events to the service and the control (TextServiceQt.h): the composition becomes the marked
// text, committed text is typed into the control as key presses, and the input method's
// questions (the caret rectangle, the text around the caret, the caret position) are answered
// from the service and the control.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Types.h"
#include "rtl/Classes.h"

namespace fmx {

class TControl;

enum class TMarkedTextAttribute : uint8_t { Input, TargetConverted, Converted, TargetNotConverted, InputError };

class TTextService : public rtl::TObject {
public:
    TTextService() = default;
    // The service of Owner (not owned; may be null); MultiLine: the control takes several lines.
    explicit TTextService(TControl* AOwner, bool AMultiLine = true) : FOwner(AOwner), FMultiLine(AMultiLine) {}
    String ClassName() const override { return u"TTextService"; }

    TControl* Owner() const { return FOwner; }
    bool MultiLine() const { return FMultiLine; }
    // X is the character index of the caret in Text.
    virtual TPointF CaretPosition() const { return FCaretPosition; }
    virtual void SetCaretPosition(const TPointF& Value) { FCaretPosition = Value; }
    virtual String Text() const { return FText; }
    virtual void SetText(const String& Value) { FText = Value; }
    virtual bool HasMarkedText() const { return !FMarkedText.empty(); }
    virtual String MarkedText() const { return FMarkedText; }
    // One attribute per character of MarkedText.
    virtual std::vector<TMarkedTextAttribute> MarkedTextAttributes() const { return FMarkedTextAttributes; }
    // The composition of the input method: Attributes is cut or filled up (with Input) to one
    // per character of Text. An empty Text ends the composition. The cursor goes back to the
    // end of the composition.
    virtual void SetMarkedText(const String& Text, std::vector<TMarkedTextAttribute> Attributes);
    // Where the input method puts its cursor in the marked text (0 .. its length); -1 when it
    // said nothing, and the cursor is after the composition.
    Integer MarkedTextCursor() const { return FMarkedTextCursor; }
    // Value outside 0 .. the marked text's length counts as not given (-1).
    void SetMarkedTextCursor(Integer Value);
    // A selection is being made by touch between these two calls.
    virtual void BeginSelection() {}
    virtual void EndSelection() {}

protected:
    TControl* FOwner = nullptr;
    bool FMultiLine = true;
    TPointF FCaretPosition;
    String FText, FMarkedText;
    std::vector<TMarkedTextAttribute> FMarkedTextAttributes;
    Integer FMarkedTextCursor = -1;
};

// What a control that takes text from input methods answers (the framework's text-input
// roles). Coordinates are the control's own.
class ITextInput {
public:
    virtual ~ITextInput() = default;
    // The control's service; null when it has none.
    virtual TTextService* GetTextService() = 0;
    // The caret (of the control that receives the text), where the input method puts its
    // candidate window.
    virtual TRectF GetCaretRect() = 0;
    // The selection relative to the service's text: its start and length.
    virtual void GetSelectionBounds(Integer& SelStart, Integer& SelLength) = 0;
    // A composition starts (the control deletes its selection) / ends.
    virtual void StartIMEInput() = 0;
    virtual void EndIMEInput() = 0;
    // The marked text changed: the control shows it again.
    virtual void IMEStateUpdated() = 0;
};

// The platform's text service for Owner (a control), multi-line or not; null when the platform
// offers none (no widget application runs, or Owner is no control).
std::unique_ptr<TTextService> CreatePlatformTextService(rtl::TObject* Owner, bool MultiLine);

}  // namespace fmx
