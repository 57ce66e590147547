// The spell-checker component: a thin facade over an exchangeable back end
// (TRVSpellCheckerHelper; the system's is TRVSysSpellCheckerHelper, fmxRVSpellCheckerSys). It
// answers the language questions, checks words, gives suggestions and keeps the user's
// dictionary, ignore list and auto-replace list; it gives registered editors live spelling (it
// becomes their word-checking handler), and it answers the framework's spell-check service
// (fmxRVSpellCheckerServiceFM) once registered there.
//
// Threads: the word-checking handler it installs runs on each editor's live-spelling thread
// and the service may be asked there too, so the back end is held through a shared reference
// that those copies keep alive, and every operation of a back end is safe from any thread. The
// component itself (registrations, language, events) is used on the UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "fmx/SpellCheckerService.h"
#include "foundation/fmxRVClasses.h"
#include "layout/fmxRVScroll.h"
#include "rtl/Persistence.h"

class TCustomRodoVuda;
class TCustomRodoVudaEdit;
namespace fmx { class TfrmRVCustomSpell; }

enum TRVWordCheckResult { rvwcrOk = 0, rvwcrReplace = 1, rvwcrAsk = 2, rvwcrDelete = 3 };
enum TRVSpellFormAction {
    rvsfaIgnore = 0,
    rvsfaIgnoreAll = 1,
    rvsfaChange = 2,
    rvsfaChangeAll = 3,
    rvsfaAdd = 4,
    rvsfaGuessCompletions = 5
};
using TRVSpellFormActions = rtl::TSet<TRVSpellFormAction>;
enum TRVSpellCheckFormStyle { rvsfsClassic = 0, rvsfsMSWord = 1 };
enum TRVEnumScope { rvesFromCursor = 0, rvesFromStart = 1 };

class TRVSpellChecker;
using TRVSpellFormEvent = std::function<void(TRVSpellChecker* Sender, fmx::TfrmRVCustomSpell* Form)>;
using TRVSpellFormActionEvent = std::function<void(TRVSpellChecker* Sender, const TRVUnicodeString& AWord,
    const TRVUnicodeString& AReplaceTo, TRVSpellFormAction AAction)>;

// The back end: sixteen operations, none implemented here. Every operation may be called from
// any thread.
class TRVSpellCheckerHelper {
public:
    virtual ~TRVSpellCheckerHelper() = default;
    // The language codes the back end supports; owned by the back end, may be null.
    virtual const TRVStringList* GetAvailableLanguages() = 0;
    virtual void SetLanguage(const String& ALanguage) = 0;
    virtual bool SupportsLanguage(const String& Language) = 0;
    // The current language; empty when none could be set.
    virtual String GetLanguage() = 0;
    virtual bool IsWordValid(const TRVUnicodeString& AWord) = 0;
    virtual TRVWordCheckResult CheckWord(const TRVUnicodeString& AWord) = 0;
    // A new list owned by the caller; null when there are none.
    virtual std::unique_ptr<TRVStringList> Suggest(const TRVUnicodeString& AWord) = 0;
    virtual std::unique_ptr<TRVStringList> SuggestEx(const String& ALanguage, const TRVUnicodeString& AWord) = 0;
    virtual void AddToDictionary(const TRVUnicodeString& AWord) = 0;
    virtual void AddToIgnoreList(const TRVUnicodeString& AWord) = 0;
    virtual void AddToAutoreplaceList(const TRVUnicodeString& AWordFrom, const TRVUnicodeString& AWordTo) = 0;
    virtual String GetLanguageNameFromCode(const String& Language) = 0;
    virtual bool GetAutoCorrection(const TRVUnicodeString& AWordFrom, TRVUnicodeString& AWordTo) = 0;
    virtual TRVSpellFormActions SupportsFeatures() = 0;
    virtual std::unique_ptr<TRVStringList> GuessCompletions(const TRVUnicodeString& AWordStart) = 0;
    virtual std::vector<fmx::TTextReplacement> CheckSentence(const String& ALanguage,
        const TRVUnicodeString& ASentence) = 0;
};

// One editor registered for live spelling; EventAssigned: the checker installed its handler
// there and removes it again.
struct TRVSpellRodoVudaCollectionItem {
    TCustomRVControl* RodoVuda = nullptr;
    bool EventAssigned = false;
};

class TRVSpellChecker : public rtl::TComponent {
public:
    // The system's back end over its dictionary folders; UserFolder keeps the personal word
    // list and the auto-replacements (empty: kept for the program's run only). When the system
    // has no dictionary at all there is nothing to wrap: the checker works without a back end.
    explicit TRVSpellChecker(const String& UserFolder = {});
    // With the given back end (null: none; a back end that lists no language counts as none).
    explicit TRVSpellChecker(std::shared_ptr<TRVSpellCheckerHelper> Helper);
    // Frees the back end, then the registrations (each removes its handler), then the service
    // registration.
    ~TRVSpellChecker() override;
    TRVSpellChecker(const TRVSpellChecker&) = delete;
    TRVSpellChecker& operator=(const TRVSpellChecker&) = delete;
    String ClassName() const override { return u"TRVSpellChecker"; }
    const rtl::TPropList& PublishedProperties() const override;

    TRVSpellCheckerHelper* Helper() const { return FHelper.get(); }
    // The back end as the service and the live-spelling handlers hold it.
    std::shared_ptr<TRVSpellCheckerHelper> SharedHelper() const { return FHelper; }

    // ---- languages
    String CurrentLanguage();
    bool IsAvailable();
    const String& Language() const { return FLanguage; }
    void SetLanguage(const String& Value);
    Integer LanguageIndex();
    void SetLanguageIndex(Integer Value);
    const TRVStringList* AvailableLanguages();
    bool SupportsLanguage(const String& Language);
    String GetLanguageNameFromCode(const String& Language);
    void FillLanguageNames(rtl::TStringList* Strings);

    // ---- words
    bool IsWordValid(const TRVUnicodeString& AWord);
    std::unique_ptr<TRVStringList> Suggest(const TRVUnicodeString& AWord);
    std::unique_ptr<TRVStringList> SuggestEx(const String& ALanguage, const TRVUnicodeString& AWord);
    std::unique_ptr<TRVStringList> GuessCompletions(const TRVUnicodeString& AWordStart);
    void AddToDictionary(const TRVUnicodeString& AWord);
    void AddToIgnoreList(const TRVUnicodeString& AWord);
    void AddToAutoreplaceList(const TRVUnicodeString& AWordFrom, const TRVUnicodeString& AWordTo);
    bool GetAutoCorrection(const TRVUnicodeString& AWordFrom, TRVUnicodeString& AWordTo);
    TRVSpellFormActions SupportsFeatures();
    std::vector<fmx::TTextReplacement> CheckSentence(const String& ALanguage, const TRVUnicodeString& ASentence);

    // ---- live spelling of editors
    // Registers Edit once; installs the checker's handler only when the editor has none.
    void RegisterEditor(TCustomRVControl* Edit);
    void UnregisterEditor(TCustomRVControl* Edit);
    bool IsEditorRegistered(TCustomRVControl* Edit) const;
    // Restarts live spelling in every registered editor.
    void StartLiveSpelling();
    // The handler installed in editors: Misspelled := not valid, only when available. Runs on
    // the live-spelling thread.
    void LiveSpellingCheck(TCustomRodoVuda* Sender, const TRVUnicodeString& AWord, Integer StyleNo,
        bool& Misspelled);

    // ---- the dialog's answers
    // The modal result of the spelling dialog turned into an action (1 Add, 6 Change, 7 Ignore,
    // 13 Ignore All, 14 Change All; anything else none); OnSpellFormAction is raised for it, and
    // after Ignore All and Add the word is validated in every registered editor.
    void DoSpellFormAction(Integer ModalResult, const TRVUnicodeString& AWord, const TRVUnicodeString& AReplaceTo);
    TRVSpellCheckFormStyle SpellFormStyle() const { return FSpellFormStyle; }
    void SetSpellFormStyle(TRVSpellCheckFormStyle Value) { FSpellFormStyle = Value; }
    bool DialogShown() const { return FDialogShown; }
    TRVSpellFormActionEvent OnSpellFormAction;

    // ---- the dialog-driven check
    // Walks the words of Editor (from its caret or from the start), replacing without asking
    // where the back end says so and asking in the spelling dialog (SpellFormStyle) about the
    // questionable words; returns after the whole walk or after Cancel. DialogShown tells
    // whether the dialog was shown.
    void Execute(TCustomRodoVudaEdit* Editor, TRVEnumScope Scope);
    // Raised once for the dialog of an Execute when it has been made: first to translate it,
    // then for the application's own settings.
    TRVSpellFormEvent OnSpellFormLocalize;
    TRVSpellFormEvent OnSpellForm;

    // ---- the framework's spell-check service
    // Attaches this checker to the platform's service when it is available; false otherwise.
    bool RegisterAsService();
    void UnregisterAsService();

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    void RemoveRegistration(size_t Index);
    template <class F>
    void ForEachEditor(F Fn);

    std::vector<TRVSpellRodoVudaCollectionItem> FRodoVudas;
    std::shared_ptr<TRVSpellCheckerHelper> FHelper;
    String FLanguage;
    bool FDialogShown = false;
    TRVSpellCheckFormStyle FSpellFormStyle = rvsfsClassic;
};

// Registers TRVSpellChecker for streaming by name (start-up), and removes it.
void fmxRVSpellCheckerInitialization();
void fmxRVSpellCheckerFinalization();
