/*
 * Answers spelling questions by asking the platform checker about one language tag and turning its
 * states and lists into the result types of the helper interface. The constructor picks the
 * starting language and SetLanguage may change it later. Operations read the tag through
 * GetLanguage or LanguageFor, which hand back a copy, so one check keeps a single language from
 * start to end even when a switch happens meanwhile. An empty tag means that no dictionary has
 * been loaded, and every operation that needs one tests for it first.
 */
#include "spelling/fmxRVSpellCheckerSys.h"

#include <algorithm>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVStrFuncs.h"
#include "os/SpellChecker.h"

namespace {

// The words of a sentence by the rules of live spelling: the default word delimiters of a
// document, tab and "&" separate words; an apostrophe (U+0027, U+0092, U+2019) belongs to a
// word only between two word characters.
struct TSentenceWord {
    // Zero-based, counted in Char units, so it can go straight into substr and into the records of
    // CheckSentence.
    size_t Start;
    size_t Length;
};

bool IsDelimiter(const TRVUnicodeString& Delimiters, Char ch) {
    return ch == u'\t' || ch == u'&' || Delimiters.find(ch) != TRVUnicodeString::npos;
}

std::vector<TSentenceWord> SentenceWords(const TRVUnicodeString& S) {
    // Taken once from default-constructed properties, so delimiters set in a particular document
    // have no effect here. Being static, it can be used in the lambda without a capture.
    static const TRVUnicodeString delimiters = TRVDataRootProperties().Delimiters;
    std::vector<TSentenceWord> r;
    size_t pos = 0, start = 0;
    // Each call leaves start on the word's first character and pos just past its last, and the
    // next call goes on from pos. "ab", a tab and "cd" give {0, 2} and then {3, 2}.
    while (RVNextSpellingWord(S, pos, start, [](Char ch) { return IsDelimiter(delimiters, ch); }))
        r.push_back({start, pos - start});
    return r;
}

std::unique_ptr<TRVStringList> ToList(const std::vector<String>& Words) {
    // No words give null, not an empty list, so callers must test the pointer; RVStringListToArray
    // does.
    if (Words.empty()) return nullptr;
    auto list = std::make_unique<TRVStringList>();
    for (const String& w : Words) list->Add(w);
    return list;
}

}  // namespace

std::vector<String> TRVSysSpellCheckerHelper::DefaultFolders(const String& Extra) {
    std::vector<String> r = os::SystemDictionaryFolders();
    if (!Extra.empty()) r.push_back(Extra);
    return r;
}

TRVSysSpellCheckerHelper::TRVSysSpellCheckerHelper(const std::vector<String>& Folders, const String& UserFolder)
    : FChecker(std::make_unique<os::TSpellChecker>(Folders, UserFolder)) {
    // Filled only here, before other threads can know the object. That is why NormalizeLanguage
    // reads the list, and GetAvailableLanguages hands out its pointer, without FLock.
    if (!FChecker->Languages().empty()) {
        FAvailableLanguages = std::make_unique<TRVStringList>();
        for (const String& tag : FChecker->Languages()) FAvailableLanguages->Add(tag);
    }
    // The first language whose dictionary loads becomes the current one.
    for (const String& tag : FChecker->Languages())
        if (FChecker->Load(tag)) {
            // No lock is needed during construction. When no dictionary loads, the tag stays
            // empty.
            FLanguage = tag;
            break;
        }
}

// Defined here because the header only forward-declares os::TSpellChecker, and unique_ptr needs
// the complete type to delete it.
TRVSysSpellCheckerHelper::~TRVSysSpellCheckerHelper() = default;

std::vector<String> TRVSysSpellCheckerHelper::Errors() const { return FChecker->Errors(); }

String TRVSysSpellCheckerHelper::NormalizeLanguage(const String& L) const {
    if (FAvailableLanguages && FAvailableLanguages->IndexOf(L) >= 0) return L;
    String r = L;
    std::replace(r.begin(), r.end(), u'_', u'-');
    return r;
}

const TRVStringList* TRVSysSpellCheckerHelper::GetAvailableLanguages() { return FAvailableLanguages.get(); }

void TRVSysSpellCheckerHelper::SetLanguage(const String& ALanguage) {
    const String tag = NormalizeLanguage(ALanguage);
    // Loading happens outside FLock: a check on another thread keeps its (old) language
    // meanwhile; a tag that is refused leaves the language as it was.
    if (tag.empty() || !FChecker->Load(tag)) return;
    std::lock_guard<std::mutex> lock(FLock);
    FLanguage = tag;
}

bool TRVSysSpellCheckerHelper::SupportsLanguage(const String& Language) {
    return FChecker->HasLanguage(NormalizeLanguage(Language));
}

String TRVSysSpellCheckerHelper::GetLanguage() {
    std::lock_guard<std::mutex> lock(FLock);
    return FLanguage;
}

String TRVSysSpellCheckerHelper::LanguageFor(const String& ALanguage) {
    const String current = GetLanguage();
    // The current tag is answered without normalising or loading again. With "en-US" current,
    // "de_DE" gives "de-DE" if that loads and "en-US" if not; FLanguage is not changed in either
    // case.
    if (ALanguage == current) return current;
    const String tag = NormalizeLanguage(ALanguage);
    return !tag.empty() && FChecker->Load(tag) ? tag : current;
}

// An auto-replaced word counts as an error to be replaced, unless it is ignored.
bool TRVSysSpellCheckerHelper::IsValidIn(const String& Tag, const TRVUnicodeString& AWord) {
    // Without a language no word counts as valid here, while CheckWord answers rvwcrOk. A caller
    // that goes on to ask for suggestions then gets null from SuggestIn.
    if (Tag.empty()) return false;
    const os::TSpellChecker::TWordState state = FChecker->CheckWord(Tag, AWord);
    return state == os::TSpellChecker::wsValid || state == os::TSpellChecker::wsIgnored;
}

std::unique_ptr<TRVStringList> TRVSysSpellCheckerHelper::SuggestIn(const String& Tag, const TRVUnicodeString& AWord) {
    if (Tag.empty()) return nullptr;
    String to;
    // A stored replacement is the sole suggestion and the dictionary is not asked. The lookup
    // takes no tag, so the same replacement is offered whichever language was requested.
    if (FChecker->GetAutoReplacement(AWord, to)) return ToList({to});
    return ToList(FChecker->Suggest(Tag, AWord));
}

bool TRVSysSpellCheckerHelper::IsWordValid(const TRVUnicodeString& AWord) { return IsValidIn(GetLanguage(), AWord); }

TRVWordCheckResult TRVSysSpellCheckerHelper::CheckWord(const TRVUnicodeString& AWord) {
    const String tag = GetLanguage();
    if (tag.empty() || AWord.empty()) return rvwcrOk;
    switch (FChecker->CheckWord(tag, AWord)) {
        case os::TSpellChecker::wsAutoReplace: return rvwcrReplace;
        case os::TSpellChecker::wsMisspelt: return rvwcrAsk;
        // Valid and ignored words both end here.
        default: return rvwcrOk;
    }
}

std::unique_ptr<TRVStringList> TRVSysSpellCheckerHelper::Suggest(const TRVUnicodeString& AWord) {
    return SuggestIn(GetLanguage(), AWord);
}

std::unique_ptr<TRVStringList> TRVSysSpellCheckerHelper::SuggestEx(const String& ALanguage,
    const TRVUnicodeString& AWord) {
    return SuggestIn(LanguageFor(ALanguage), AWord);
}

void TRVSysSpellCheckerHelper::AddToDictionary(const TRVUnicodeString& AWord) {
    // The call passes no language; the tag is tested only to see that one is set. With none, the
    // word is dropped silently, as in the two methods below.
    if (!GetLanguage().empty()) FChecker->AddToDictionary(AWord);
}

void TRVSysSpellCheckerHelper::AddToIgnoreList(const TRVUnicodeString& AWord) {
    if (!GetLanguage().empty()) FChecker->AddToIgnoreList(AWord);
}

void TRVSysSpellCheckerHelper::AddToAutoreplaceList(const TRVUnicodeString& AWordFrom,
    const TRVUnicodeString& AWordTo) {
    if (!GetLanguage().empty()) FChecker->AddToAutoreplaceList(AWordFrom, AWordTo);
}

String TRVSysSpellCheckerHelper::GetLanguageNameFromCode(const String& Language) {
    return os::LanguageDisplayName(Language);
}

bool TRVSysSpellCheckerHelper::GetAutoCorrection(const TRVUnicodeString& AWordFrom, TRVUnicodeString& AWordTo) {
    // Cleared first, so the early return below leaves no old text with the caller.
    AWordTo.clear();
    // Ignoring wins over replacing: a word on both lists is left as typed.
    if (GetLanguage().empty() || FChecker->IsIgnored(AWordFrom)) return false;
    return FChecker->GetAutoReplacement(AWordFrom, AWordTo);
}

TRVSpellFormActions TRVSysSpellCheckerHelper::SupportsFeatures() {
    return {rvsfaIgnore, rvsfaIgnoreAll, rvsfaChange, rvsfaChangeAll, rvsfaAdd};
}

std::unique_ptr<TRVStringList> TRVSysSpellCheckerHelper::GuessCompletions(const TRVUnicodeString& AWordStart) {
    (void)AWordStart;
    // Null means no completions; the service turns it into an empty array.
    return nullptr;
}

std::vector<fmx::TTextReplacement> TRVSysSpellCheckerHelper::CheckSentence(const String& ALanguage,
    const TRVUnicodeString& ASentence) {
    std::vector<fmx::TTextReplacement> r;
    // Chosen once for the whole sentence, so a language switch during the loop cannot mix
    // dictionaries.
    const String tag = LanguageFor(ALanguage);
    if (tag.empty()) return r;
    for (const TSentenceWord& w : SentenceWords(ASentence)) {
        const TRVUnicodeString word = ASentence.substr(w.Start, w.Length);
        // Only words to ask about give records: ignored, valid and auto-replaced words none.
        if (FChecker->CheckWord(tag, word) != os::TSpellChecker::wsMisspelt) continue;
        // One record is made per suggestion, all with the word's range: a misspelt word of 3
        // characters at offset 4 with two suggestions gives two records of {4, 3}. A word without
        // suggestions gives none.
        for (const String& s : FChecker->Suggest(tag, word))
            r.push_back({{static_cast<Integer>(w.Start), static_cast<Integer>(w.Length)}, s});
    }
    return r;
}
