// The system's spell checker: the Hunspell dictionaries installed on the system (and in folders
// the caller adds), the user's personal word list, the session's ignore list and the user's
// auto-replacement pairs.
//
// A language is a dictionary pair "<name>.aff" + "<name>.dic"; its tag is the name with "_"
// written as "-" ("en_US.aff" is "en-US"). The dictionary of a language is loaded when it is
// first asked for (Load) and kept; every language has its own dictionary object and its own
// lock, so checks in different languages never wait for each other and a check never runs
// against a dictionary another thread is switching. Every function may be called from any
// thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "rtl/Types.h"

namespace os {

// The folders the system's dictionary packages install Hunspell dictionaries into.
std::vector<String> SystemDictionaryFolders();

// The display name of a language tag in English ("en-US" -> "English (United States)",
// "de" -> "German"); the tag itself when the language is unknown.
String LanguageDisplayName(const String& Tag);

class TSpellChecker {
public:
    // Looks for dictionary pairs in Folders, in order (a language found twice is taken from the
    // first folder that has it). UserFolder holds the personal word list and the
    // auto-replacement pairs (read here, written at each addition); empty: nothing is kept
    // beyond the program's run.
    TSpellChecker(const std::vector<String>& Folders, const String& UserFolder);
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // The tags of the languages found, sorted. Fixed after construction.
    const std::vector<String>& Languages() const { return FLanguages; }
    bool HasLanguage(const String& Tag) const;

    // Loads the dictionary of a language when it is not loaded yet. False when the language is
    // not there or its dictionary cannot be read (the reason is added to Errors); such a
    // language is not tried again.
    bool Load(const String& Tag);

    // Whether Word is spelled correctly in the language: true for a word of the dictionary, an
    // added word, an ignored word, and a word the dictionary's character set cannot hold (no
    // false alarm); false for a word with an auto-replacement (an error to replace), and when
    // the language cannot be loaded.
    bool IsWordValid(const String& Tag, const String& Word);
    // The same with what makes the answer, in this order: the word is ignored, it has an
    // auto-replacement, it is valid (in the dictionary, added, or not writable in its
    // character set), it is misspelt; no language when the language cannot be loaded.
    enum TWordState { wsValid, wsIgnored, wsAutoReplace, wsMisspelt, wsNoLanguage };
    TWordState CheckWord(const String& Tag, const String& Word);
    // The dictionary's suggestions for Word, best first; none when the language cannot be
    // loaded or the word cannot be written in the dictionary's character set.
    std::vector<String> Suggest(const String& Tag, const String& Word);

    // The word becomes valid in every language, and is written to the personal word list.
    void AddToDictionary(const String& Word);
    // The word is valid in every language until the program ends.
    void AddToIgnoreList(const String& Word);
    bool IsIgnored(const String& Word);
    // From is to be replaced by To from now on (a later pair for From replaces the earlier);
    // written to the auto-replacement file.
    void AddToAutoreplaceList(const String& From, const String& To);
    // The replacement of From; false when it has none.
    bool GetAutoReplacement(const String& From, String& To);

    // What went wrong so far (dictionaries that could not be read, personal files that could
    // not be written), in order.
    std::vector<String> Errors() const;

    // The files of the personal lists in UserFolder.
    static constexpr std::u16string_view PersonalWordsFileName = u"spelling-words.txt";
    static constexpr std::u16string_view AutoReplaceFileName = u"spelling-autoreplace.txt";

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::vector<String> FLanguages;
};

}  // namespace os
