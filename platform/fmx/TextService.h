// The text-input service of a control: what an input method composes (the marked text) and
// the text around the caret that the control gives it.
#pragma once

#include <vector>

#include "fmx/Types.h"
#include "rtl/Classes.h"

namespace fmx {

enum class TMarkedTextAttribute : uint8_t { Input, TargetConverted, Converted, TargetNotConverted, InputError };

class TTextService : public rtl::TObject {
public:
    // X is the character index of the caret in Text.
    virtual TPointF CaretPosition() const { return FCaretPosition; }
    virtual void SetCaretPosition(const TPointF& Value) { FCaretPosition = Value; }
    virtual String Text() const { return FText; }
    virtual void SetText(const String& Value) { FText = Value; }
    virtual bool HasMarkedText() const { return !FMarkedText.empty(); }
    virtual String MarkedText() const { return FMarkedText; }
    // One attribute per character of MarkedText.
    virtual std::vector<TMarkedTextAttribute> MarkedTextAttributes() const { return FMarkedTextAttributes; }
    // A selection is being made by touch between these two calls.
    virtual void BeginSelection() {}
    virtual void EndSelection() {}

protected:
    TPointF FCaretPosition;
    String FText, FMarkedText;
    std::vector<TMarkedTextAttribute> FMarkedTextAttributes;
};

}  // namespace fmx
