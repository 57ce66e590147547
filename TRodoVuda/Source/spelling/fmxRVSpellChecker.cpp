/*
 * Puts one checker object between editors, the spelling dialog and the platform's spell-check
 * service on one side and a replaceable back end on the other. Language and word queries pass
 * straight to the back end, or get a neutral answer when there is none. Registered editors receive
 * a handler with its own shared reference to that back end, while the list of registrations stays
 * with the checker and is used to broadcast language changes, restarts and newly accepted words. A
 * dialog-driven check is delegated to a word enumerator, whose outcome is copied back. Destruction
 * undoes the registrations and the service link.
 */
#include "spelling/fmxRVSpellChecker.h"

#include <algorithm>

#include "layout/fmxRodoVuda.h"
#include "spelling/fmxRVSpellCheckerServiceFM.h"
#include "spelling/fmxRVSpellCheckerSys.h"
#include "spelling/fmxRVWordEnumerator.h"
#include "rtl/StartupCode.h"

namespace {

// The live-spelling answer over a back end: misspelt only when the back end has a language
// and calls the word invalid.
bool LiveMisspelled(TRVSpellCheckerHelper* Helper, const TRVUnicodeString& AWord) {
    // The order of the tests matters: the null test guards both calls, and a back end without a
    // language is never asked about the word, so in either case nothing is marked.
    return Helper && !Helper->GetLanguage().empty() && !Helper->IsWordValid(AWord);
}

// Gives null for a null control and for one that does not implement live spelling, so callers test
// the result before using it.
IRVLiveSpell* LiveSpellOf(TCustomRVControl* Edit) { return dynamic_cast<IRVLiveSpell*>(Edit); }

}  // namespace

TRVSpellChecker::TRVSpellChecker(const String& UserFolder)
    : TRVSpellChecker(
          std::make_shared<TRVSysSpellCheckerHelper>(TRVSysSpellCheckerHelper::DefaultFolders(), UserFolder)) {}

TRVSpellChecker::TRVSpellChecker(std::shared_ptr<TRVSpellCheckerHelper> Helper) : FHelper(std::move(Helper)) {
    // A back end without any language (no dictionary on the system) has nothing to check
    // with: the checker then gives the neutral answers of a checker without a back end (every
    // word valid, no suggestions, no language) instead of calling every word wrong.
    if (FHelper) {
        const TRVStringList* languages = FHelper->GetAvailableLanguages();
        // A null list and an empty list are treated alike. Dropping the reference here lets every
        // later method test just FHelper.
        if (!languages || languages->Count() == 0) FHelper.reset();
    }
}

TRVSpellChecker::~TRVSpellChecker() {
    // Handlers already installed in editors hold their own references, so this reset does not pull
    // the back end away from a check still running there.
    FHelper.reset();
    while (!FRodoVudas.empty()) RemoveRegistration(FRodoVudas.size() - 1);
    UnregisterAsService();
}

const rtl::TPropList& TRVSpellChecker::PublishedProperties() const {
    using C = TRVSpellChecker;
    // Built on the first call and shared by all instances; it extends the inherited list, so the
    // base component's properties stay published too.
    static const rtl::TPropList props = rtl::InheritProperties(rtl::TComponent::PublishedProperties(),
        {rtl::StringProperty<C>(u"Language", &C::Language, &C::SetLanguage),
         rtl::EnumProperty<C, TRVSpellCheckFormStyle>(u"SpellFormStyle", &C::SpellFormStyle, &C::SetSpellFormStyle,
             {u"rvsfsClassic", u"rvsfsMSWord"}, rvsfsClassic)});
    return props;
}

// ---------------------------------------------------------------- languages

String TRVSpellChecker::CurrentLanguage() { return FHelper ? FHelper->GetLanguage() : String(); }

bool TRVSpellChecker::IsAvailable() { return !CurrentLanguage().empty(); }

void TRVSpellChecker::SetLanguage(const String& Value) {
    // The requested value is kept even without a back end, so Language() can return a code while
    // CurrentLanguage() is empty. CurrentLanguage() asks the back end what is really in effect.
    FLanguage = Value;
    if (!FHelper) return;
    FHelper->SetLanguage(Value);
    // Results found under the previous language no longer apply. The handlers need no
    // reinstalling, because they share the same back end object.
    ForEachEditor([](IRVLiveSpell* Live) { Live->ClearLiveSpellingResults(); });
}

const TRVStringList* TRVSpellChecker::AvailableLanguages() {
    return FHelper ? FHelper->GetAvailableLanguages() : nullptr;
}

Integer TRVSpellChecker::LanguageIndex() {
    const TRVStringList* list = AvailableLanguages();
    if (!list) return -1;
    return list->IndexOf(CurrentLanguage());
}

void TRVSpellChecker::SetLanguageIndex(Integer Value) {
    const TRVStringList* list = AvailableLanguages();
    // Out-of-range values are ignored and leave the language unchanged: with three languages, 0 to
    // 2 are accepted, while -1 and 3 do nothing. This also makes the -1 from LanguageIndex
    // harmless when passed back.
    if (!list || Value < 0 || Value >= list->Count()) return;
    SetLanguage(list->Strings(Value));
}

bool TRVSpellChecker::SupportsLanguage(const String& Language) {
    return FHelper && FHelper->SupportsLanguage(Language);
}

String TRVSpellChecker::GetLanguageNameFromCode(const String& Language) {
    // Without a back end the code itself serves as the name, so a caller still has something to
    // display.
    return FHelper ? FHelper->GetLanguageNameFromCode(Language) : Language;
}

void TRVSpellChecker::FillLanguageNames(rtl::TStringList* Strings) {
    if (!Strings) return;
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        if (const TRVStringList* list = AvailableLanguages())
            for (Integer i = 0; i < list->Count(); ++i) Strings->Add(GetLanguageNameFromCode(list->Strings(i)));
    } catch (...) {
        // EndUpdate has to match BeginUpdate on the failing path as well, otherwise the list would
        // stay in its updating state. The exception then continues to the caller.
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

// ---------------------------------------------------------------- words

bool TRVSpellChecker::IsWordValid(const TRVUnicodeString& AWord) { return FHelper ? FHelper->IsWordValid(AWord) : true; }

std::unique_ptr<TRVStringList> TRVSpellChecker::Suggest(const TRVUnicodeString& AWord) {
    return FHelper ? FHelper->Suggest(AWord) : nullptr;
}

std::unique_ptr<TRVStringList> TRVSpellChecker::SuggestEx(const String& ALanguage, const TRVUnicodeString& AWord) {
    return FHelper ? FHelper->SuggestEx(ALanguage, AWord) : nullptr;
}

std::unique_ptr<TRVStringList> TRVSpellChecker::GuessCompletions(const TRVUnicodeString& AWordStart) {
    return FHelper ? FHelper->GuessCompletions(AWordStart) : nullptr;
}

void TRVSpellChecker::AddToDictionary(const TRVUnicodeString& AWord) {
    if (FHelper) FHelper->AddToDictionary(AWord);
}

void TRVSpellChecker::AddToIgnoreList(const TRVUnicodeString& AWord) {
    if (FHelper) FHelper->AddToIgnoreList(AWord);
}

void TRVSpellChecker::AddToAutoreplaceList(const TRVUnicodeString& AWordFrom, const TRVUnicodeString& AWordTo) {
    if (FHelper) FHelper->AddToAutoreplaceList(AWordFrom, AWordTo);
}

bool TRVSpellChecker::GetAutoCorrection(const TRVUnicodeString& AWordFrom, TRVUnicodeString& AWordTo) {
    // Clearing first means the caller never sees an old value in AWordTo when there is no back
    // end.
    AWordTo.clear();
    return FHelper && FHelper->GetAutoCorrection(AWordFrom, AWordTo);
}

TRVSpellFormActions TRVSpellChecker::SupportsFeatures() {
    return FHelper ? FHelper->SupportsFeatures() : TRVSpellFormActions();
}

std::vector<fmx::TTextReplacement> TRVSpellChecker::CheckSentence(const String& ALanguage,
    const TRVUnicodeString& ASentence) {
    return FHelper ? FHelper->CheckSentence(ALanguage, ASentence) : std::vector<fmx::TTextReplacement>();
}

// ---------------------------------------------------------------- live spelling

template <class F>
void TRVSpellChecker::ForEachEditor(F Fn) {
    // A copy: an editor's answer may not change the registrations, but stay safe if it does.
    const std::vector<TRVSpellRodoVudaCollectionItem> editors = FRodoVudas;
    for (const TRVSpellRodoVudaCollectionItem& item : editors)
        if (IRVLiveSpell* live = LiveSpellOf(item.RodoVuda)) Fn(live);
}

bool TRVSpellChecker::IsEditorRegistered(TCustomRVControl* Edit) const {
    return std::any_of(FRodoVudas.begin(), FRodoVudas.end(),
                       [Edit](const TRVSpellRodoVudaCollectionItem& i) { return i.RodoVuda == Edit; });
}

void TRVSpellChecker::RegisterEditor(TCustomRVControl* Edit) {
    // Keeping each editor in the list once lets UnregisterEditor stop at its first match.
    if (!Edit || IsEditorRegistered(Edit)) return;
    TRVSpellRodoVudaCollectionItem item;
    item.RodoVuda = Edit;
    // Asks the editor to report its destruction to Notification, which drops the raw pointer
    // stored in the list. RemoveRegistration cancels this request.
    Edit->FreeNotification(this);
    if (IRVLiveSpell* live = LiveSpellOf(Edit); live && !live->IsSpellingCheckEventAssigned()) {
        // The handler holds the back end itself, not the checker: the live-spelling thread keeps
        // its copy of the handler while it checks a batch of words, which may outlast both the
        // registration and the checker.
        std::shared_ptr<TRVSpellCheckerHelper> helper = FHelper;
        live->SetSpellingCheckEvent(
            [helper](TCustomRodoVuda*, const TRVUnicodeString& AWord, Integer, bool& Misspelled) {
                Misspelled = LiveMisspelled(helper.get(), AWord);
            });
        // Marks the handler as the checker's own. An editor that already had a handler keeps the
        // flag false, and its handler is left alone on removal.
        item.EventAssigned = true;
    }
    FRodoVudas.push_back(item);
}

void TRVSpellChecker::RemoveRegistration(size_t Index) {
    // Index must be valid; it is not checked. The entry is copied because erase destroys the
    // original, and it leaves the list before the editor is called.
    const TRVSpellRodoVudaCollectionItem item = FRodoVudas[Index];
    FRodoVudas.erase(FRodoVudas.begin() + static_cast<std::ptrdiff_t>(Index));
    if (item.EventAssigned)
        if (IRVLiveSpell* live = LiveSpellOf(item.RodoVuda)) live->SetSpellingCheckEvent(nullptr);
    item.RodoVuda->RemoveFreeNotification(this);
}

void TRVSpellChecker::UnregisterEditor(TCustomRVControl* Edit) {
    for (size_t i = 0; i < FRodoVudas.size(); ++i)
        if (FRodoVudas[i].RodoVuda == Edit) {
            RemoveRegistration(i);
            return;
        }
}

void TRVSpellChecker::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    // The editor is being destroyed (its own parts are gone already): the registration is
    // dropped without calling it.
    FRodoVudas.erase(std::remove_if(FRodoVudas.begin(), FRodoVudas.end(),
                                    [AComponent](const TRVSpellRodoVudaCollectionItem& i) {
                                        // Compared as base component pointers, since that is the
                                        // type the notification delivers. A component that is not
                                        // registered matches nothing and the list stays as it was.
                                        return static_cast<rtl::TComponent*>(i.RodoVuda) == AComponent;
                                    }),
                     FRodoVudas.end());
}

void TRVSpellChecker::StartLiveSpelling() {
    ForEachEditor([](IRVLiveSpell* Live) { Live->StartLiveSpelling(); });
}

void TRVSpellChecker::LiveSpellingCheck(TCustomRodoVuda* Sender, const TRVUnicodeString& AWord, Integer StyleNo,
    bool& Misspelled) {
    (void)Sender;
    (void)StyleNo;
    // Applies the same rule as the handler set by RegisterEditor, but through the checker's
    // current back end instead of a captured reference.
    Misspelled = LiveMisspelled(FHelper.get(), AWord);
}

// ---------------------------------------------------------------- dialog answers

void TRVSpellChecker::Execute(TCustomRodoVudaEdit* Editor, TRVEnumScope Scope) {
    FDialogShown = false;
    TRVSpellWordEnumerator walk(this);
    try {
        walk.Run(Editor, Scope);
    } catch (...) {
        // The enumerator is local, so its flag must be saved before the exception leaves;
        // DialogShown() is then correct after a failed walk too.
        FDialogShown = walk.DialogShown();
        throw;
    }
    FDialogShown = walk.DialogShown();
}

void TRVSpellChecker::DoSpellFormAction(Integer ModalResult, const TRVUnicodeString& AWord,
    const TRVUnicodeString& AReplaceTo) {
    TRVSpellFormAction action;
    // For example, 13 becomes rvsfaIgnoreAll, raises the event and then validates the word in the
    // editors, while 2 returns before any event.
    switch (ModalResult) {
        case 1: action = rvsfaAdd; break;
        case 6: action = rvsfaChange; break;
        case 7: action = rvsfaIgnore; break;
        case 13: action = rvsfaIgnoreAll; break;
        case 14: action = rvsfaChangeAll; break;
        default: return;
    }
    if (OnSpellFormAction) OnSpellFormAction(this, AWord, AReplaceTo, action);
    // Runs after the event, so the application's handler has finished before editors validate the
    // word. The other actions do not make the word acceptable everywhere, so they skip this.
    if (action == rvsfaIgnoreAll || action == rvsfaAdd)
        ForEachEditor([&AWord](IRVLiveSpell* Live) { Live->LiveSpellingValidateWord(AWord); });
}

// ---------------------------------------------------------------- the framework's service

bool TRVSpellChecker::RegisterAsService() {
    if (!IsAvailable()) return false;
    // The cast gives null when there is no platform service or it is of another kind, and
    // registration then reports false.
    auto service = std::dynamic_pointer_cast<IRVSpellCheckerService>(fmx::PlatformSpellCheckerService());
    if (!service) return false;
    // The service is handed a plain pointer, which is why the destructor calls
    // UnregisterAsService.
    service->SetChecker(this);
    return true;
}

void TRVSpellChecker::UnregisterAsService() {
    // This runs from the destructor, where an escaping exception would end the program, so every
    // failure is swallowed.
    try {
        if (auto service = std::dynamic_pointer_cast<IRVSpellCheckerService>(fmx::PlatformSpellCheckerService()))
            service->RemoveChecker(this);
        // The service may also have been replaced after this checker attached to it.
        if (auto installed = RVInstalledSpellCheckerService()) installed->RemoveChecker(this);
    } catch (...) {
        // The platform may be shutting down.
    }
}

// ---------------------------------------------------------------- start-up

namespace {
// Start-up and finalization both get the class reference here, so what is unregistered is what was
// registered.
rtl::TPersistentClass SpellCheckerClass() { return rtl::NamedClassOf<TRVSpellChecker>(u"TRVSpellChecker"); }
}  // namespace

RTL_STARTUP_CODE void fmxRVSpellCheckerInitialization() { rtl::RegisterClass(SpellCheckerClass()); }

RTL_STARTUP_CODE void fmxRVSpellCheckerFinalization() { rtl::UnRegisterClass(SpellCheckerClass()); }
