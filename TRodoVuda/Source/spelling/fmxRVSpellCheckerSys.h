// The system's spell-checking back end: the sixteen operations of TRVSpellCheckerHelper over
// the platform's spell checker (os::TSpellChecker: the installed dictionaries, the personal
// word list, the ignore list and the auto-replacements).
//
// Languages are the dictionaries found, by tag ("en-US"); a tag asked for is normalised first
// ("en_US" is taken as "en-US" unless the list holds "en_US" itself). Start-up and language
// switches are plain synchronous calls. Every language has its own dictionary and lock, so
// SuggestEx and CheckSentence in another language use that language's dictionary while the
// current language stays as it is: a live-spelling thread checking at the same time never gets
// an answer from the wrong dictionary. Every operation may be called from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "spelling/fmxRVSpellChecker.h"

namespace os {
class TSpellChecker;
}

class TRVSysSpellCheckerHelper : public TRVSpellCheckerHelper {
public:
    // Looks for dictionaries in Folders (DefaultFolders: the system's, then Extra) and makes
    // the first language that loads the current one. UserFolder keeps the personal lists
    // (empty: none are kept).
    TRVSysSpellCheckerHelper(const std::vector<String>& Folders, const String& UserFolder);
    ~TRVSysSpellCheckerHelper() override;
    static std::vector<String> DefaultFolders(const String& Extra = {});

    const TRVStringList* GetAvailableLanguages() override;
    void SetLanguage(const String& ALanguage) override;
    bool SupportsLanguage(const String& Language) override;
    String GetLanguage() override;
    bool IsWordValid(const TRVUnicodeString& AWord) override;
    TRVWordCheckResult CheckWord(const TRVUnicodeString& AWord) override;
    std::unique_ptr<TRVStringList> Suggest(const TRVUnicodeString& AWord) override;
    std::unique_ptr<TRVStringList> SuggestEx(const String& ALanguage, const TRVUnicodeString& AWord) override;
    void AddToDictionary(const TRVUnicodeString& AWord) override;
    void AddToIgnoreList(const TRVUnicodeString& AWord) override;
    void AddToAutoreplaceList(const TRVUnicodeString& AWordFrom, const TRVUnicodeString& AWordTo) override;
    String GetLanguageNameFromCode(const String& Language) override;
    bool GetAutoCorrection(const TRVUnicodeString& AWordFrom, TRVUnicodeString& AWordTo) override;
    TRVSpellFormActions SupportsFeatures() override;
    std::unique_ptr<TRVStringList> GuessCompletions(const TRVUnicodeString& AWordStart) override;
    std::vector<fmx::TTextReplacement> CheckSentence(const String& ALanguage,
        const TRVUnicodeString& ASentence) override;

    // L as listed when the list holds it exactly; otherwise with every "_" written as "-".
    String NormalizeLanguage(const String& L) const;
    // Dictionaries that could not be read and personal files that could not be written.
    std::vector<String> Errors() const;

private:
    // The language that a check in ALanguage uses: ALanguage (normalised) when it can be
    // loaded, else the current one (as a refused switch would leave it).
    String LanguageFor(const String& ALanguage);
    bool IsValidIn(const String& Tag, const TRVUnicodeString& AWord);
    std::unique_ptr<TRVStringList> SuggestIn(const String& Tag, const TRVUnicodeString& AWord);

    std::unique_ptr<os::TSpellChecker> FChecker;
    std::unique_ptr<TRVStringList> FAvailableLanguages;  // null when there are none; fixed
    mutable std::mutex FLock;                            // guards FLanguage
    String FLanguage;
};
