// The Qt side of the text-input service, private to the platform layer (its .cpp files and tests
// include this): Qt's input-method events and queries in the framework's terms. The control
// widget calls HandleInputMethodEvent and InputMethodQueryFor; tests call them directly, since a
// widget exists only inside a widget application.
#pragma once

#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QVariant>
#include <vector>

#include "fmx/TextService.h"

namespace fmx {

// The marked-text attribute of a preedit character formatted by Qt as Format. Qt knows no
// clause kinds, only how the input method wants a character to look, so the kind is read back
// from the look:
//   highlighted (a background brush set: the clause being converted) -> TargetConverted
//   wave or spell-check underline                                    -> InputError
//   dotted underline                                                 -> InputError
//   dashed, dash-dot or dash-dot-dot underline                       -> Input
//   solid underline                                                  -> Converted
//   no underline and no highlight                                    -> Input
// TargetNotConverted is never produced: Qt gives both kinds of target clause the same
// highlight, and the converted kind is the common one.
TMarkedTextAttribute MarkedTextAttributeFromQt(const QTextCharFormat& Format);

// One attribute per UTF-16 unit of the event's preedit string, from its TextFormat attributes
// (the later attribute wins where two overlap); units that none covers are Input. Ranges
// outside the preedit string are cut off.
std::vector<TMarkedTextAttribute> MarkedTextAttributesFromQt(const QInputMethodEvent& Event);

// Hands an input-method event to Control, when it takes text input (ITextInput) and has a
// service: the committed text first, typed into the control one character at a time through
// KeyDown as typed text (so that it undoes like typing; control characters are dropped), then
// the preedit string as the service's marked text, with the input method's cursor in it when the
// event carries one (the Cursor attribute's start). A composition that starts makes the control
// delete its selection (StartIMEInput); one that ends is announced (EndIMEInput). The control is
// told to show the marked text again (IMEStateUpdated). False when Control took nothing.
bool HandleInputMethodEvent(TControl* Control, const QInputMethodEvent& Event);

// The answer for Qt's input-method query: whether input methods are enabled (Control has a
// service), the hints (multi-line), the cursor rectangle (the caret), the surrounding text, the
// cursor and anchor positions in it (from the service and the selection bounds). An invalid
// QVariant for every other query and for a control without a service.
QVariant InputMethodQueryFor(TControl* Control, Qt::InputMethodQuery Query);

}  // namespace fmx
