// The two spelling dialogs of the dialog-driven spell check and what the check needs of the
// window around it, with no Qt type in sight: the engine drives a dialog through
// TfrmRVCustomSpell, and the widgets live in SpellForms.cpp.
//
// TfrmRVSpell is the classic dialog (the word, a correction box, the suggestion list);
// TfrmRVSpellWord shows the word inside its sentence, which the user may edit as a whole
// (then Change replaces the whole text). Both answer with the modal results of their buttons:
// Ignore 7, Ignore All 13, Change 6, Change All 14, Add 1, Cancel 2.
//
// The dialogs are made through a factory that tests replace (SetSpellFormFactory) with dialogs
// that answer from a script, so that the walk runs without a human.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "rtl/Types.h"

namespace fmx {

class TControl;

// Modal results of the spelling dialogs' buttons.
enum : Integer {
    mrSpellAdd = 1,
    mrSpellCancel = 2,
    mrSpellChange = 6,
    mrSpellIgnore = 7,
    mrSpellIgnoreAll = 13,
    mrSpellChangeAll = 14
};

enum TSpellFormKind { sfkClassic = 0, sfkWord = 1 };

// The look of the word's text: the item's font (family, size in points, bold/italic).
struct TSpellFormFont {
    String Name = u"Arial";
    float Size = 10;
    bool Bold = false;
    bool Italic = false;
};

// The dialog as the walk uses it. Texts are UTF-16; Start is the 1-based offset of the word in
// Text, Length its length.
class TfrmRVCustomSpell {
public:
    virtual ~TfrmRVCustomSpell() = default;
    virtual TSpellFormKind Kind() const = 0;
    // Replaces the suggestion list (an empty list leaves it empty).
    virtual void SetSuggestions(const std::vector<String>& Suggestions) = 0;
    // Prepares the dialog for one word: the first suggestion is selected when there is one;
    // the buttons of actions the back end lacks are hidden.
    virtual void Init(const String& Word, const String& Text, Integer Start, Integer Length, bool CanAdd,
        bool CanIgnoreAll, bool CanChangeAll, const TSpellFormFont& Font) = 0;
    // Shows the dialog modally; the modal result of the button that closed it (Cancel when the
    // window was closed).
    virtual Integer ShowModal() = 0;
    // The replacement: the correction (classic), the selected suggestion, or the whole edited
    // text when IsReplacingItemText.
    virtual String GetCorrectedText() = 0;
    virtual bool IsReplacingItemText() { return false; }
    // The caption, for the application's translation hooks.
    virtual void SetCaption(const String& Caption) = 0;
};

using TSpellFormFactory = std::function<std::unique_ptr<TfrmRVCustomSpell>(TSpellFormKind)>;

// Makes a dialog of the kind through the installed factory (the Qt dialogs by default). Owner is
// the control the check runs in: the Qt dialog belongs to its window (it stays on top of it and
// is centred on it); without one the dialog has no parent window.
std::unique_ptr<TfrmRVCustomSpell> RVCreateSpellForm(TSpellFormKind Kind, const TControl* Owner = nullptr);
// Installs a factory (an empty one restores the Qt dialogs); answers the one before.
TSpellFormFactory SetSpellFormFactory(TSpellFormFactory Factory);
// The Qt dialogs themselves, whatever factory is installed.
std::unique_ptr<TfrmRVCustomSpell> CreateQtSpellForm(TSpellFormKind Kind, const TControl* Owner = nullptr);

// The close request of the application's main window: its window asks MainFormCloseQuery()
// before closing (CanClose starts true). A walk that must not be interrupted installs its own
// handler and puts the one before back.
using TCloseQueryEvent = std::function<void(bool& CanClose)>;
TCloseQueryEvent MainFormCloseQuery();
TCloseQueryEvent SetMainFormCloseQuery(TCloseQueryEvent Handler);
// Asks the installed handler; true when the window may close.
bool QueryMainFormClose();

// Runs the pending events of the application (and the synchronised calls of threads), so that
// windows repaint during a long operation on the UI thread.
void ProcessPendingMessages();

}  // namespace fmx
