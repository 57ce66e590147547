// The spell checker over the system's back end, with small dictionaries shipped in
// tests/data/spelling: dicts/ holds en_GB (UTF-8), de_AT (ISO8859-1), xx_QQ (a character set
// nobody knows) and an .aff without its .dic; more/ holds a second en_GB that must not count.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "SpellTestUtil.h"
#include "layout/RootDataTestUtil.h"
#include "os/SpellChecker.h"
#include "spelling/fmxRVSpellChecker.h"
#include "spelling/fmxRVSpellCheckerServiceFM.h"
#include "spelling/fmxRVSpellCheckerSys.h"

using spelltest::Narrow;

namespace {

// Exercises the spell checker at three levels: the back end over dictionary folders, the component
// that wraps a back end for editors, and the service that passes framework requests to a
// registered component. The back end reads words from the shipped folders and keeps added words
// and auto-replacement pairs in a user folder, which the fixtures that need it make afresh for one
// test. Component tests record what a fake editor is asked to do, or run a real viewer and wait
// for its marks. Service tests change process-wide registrations, so they have to undo them before
// they end. The last test uses one back end from several threads while its language changes.
const String Dicts = u"" RV_TEST_DATA_DIR "/spelling/dicts";
// Given to the back end after Dicts, so for a language present in both folders the one found in
// Dicts is the one that must be used.
const String More = u"" RV_TEST_DATA_DIR "/spelling/more";

// A null list gives "nil" and an empty one gives "", so an expectation can tell "no list" from "a
// list with nothing in it". Callers pass get() of a temporary unique_ptr, which stays alive until
// the end of the full expression.
std::string Join(const TRVStringList* L) {
    if (!L) return "nil";
    std::string r;
    for (Integer i = 0; i < L->Count(); ++i) r += (i ? "," : "") + Narrow(L->Strings(i));
    return r;
}
// The vector form has no null case: an empty vector gives "", and two entries give "a,b".
std::string Join(const std::vector<String>& L) {
    std::string r;
    for (size_t i = 0; i < L.size(); ++i) r += (i ? "," : "") + Narrow(L[i]);
    return r;
}
String Str(const QString& S) { return S.toStdU16String(); }

// A back end over the shipped dictionaries with a user folder of its own, in en-GB.
class SysHelperTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a test never goes on with a
    // missing user folder or without the en-GB dictionary it builds on.
    void SetUp() override {
        ASSERT_TRUE(User.isValid());
        H = Make();
        H->SetLanguage(u"en-GB");
        ASSERT_EQ(Narrow(H->GetLanguage()), "en-GB");
    }
    // A second back end made in the same test shares only the folders with H. What it knows beyond
    // the shipped dictionaries must therefore have come through the user folder.
    std::unique_ptr<TRVSysSpellCheckerHelper> Make() {
        return std::make_unique<TRVSysSpellCheckerHelper>(std::vector<String>{Dicts, More}, Str(User.path()));
    }
    // Declared before H, so it is destroyed after it: the folder is deleted only once the back end
    // is gone.
    QTemporaryDir User;
    std::unique_ptr<TRVSysSpellCheckerHelper> H;
};

}  // namespace

TEST_F(SysHelperTest, LanguagesArePairsListedOnceWithNames) {
    // orphan.aff has no .dic; en_GB of more/ is the same language as dicts/'s and is not used.
    EXPECT_EQ(Join(H->GetAvailableLanguages()), "de-AT,en-GB,xx-QQ");
    EXPECT_TRUE(H->IsWordValid(u"hello"));
    EXPECT_FALSE(H->IsWordValid(u"zebra"));
    // Names don't depend on the dictionaries found: "de" is not in the list of languages above and
    // still has a name.
    struct {
        const char16_t* Code;
        const char* Name;
    } const rows[] = {
        {u"en-GB", "English (United Kingdom)"},
        {u"de-AT", "German (Austria)"},
        {u"de", "German"},
        {u"xx-QQ", "xx-QQ"},  // unknown: the code itself
        {u"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(Narrow(H->GetLanguageNameFromCode(r.Code)), r.Name) << Narrow(r.Code);
}

TEST_F(SysHelperTest, WordsInBothCharacterSets) {
    struct {
        const char16_t* Language;
        const char16_t* Word;
        bool Valid;
    } const rows[] = {
        {u"en-GB", u"hello", true},
        {u"en-GB", u"Hello", true},     // capitalised at a sentence start
        {u"en-GB", u"HELLO", true},
        {u"en-GB", u"helo", false},
        {u"en-GB", u"London", true},
        {u"en-GB", u"london", false},   // a proper name keeps its capital
        {u"en-GB", u"haus", false},
        {u"de-AT", u"haus", true},
        {u"de-AT", u"gr\u00FC\u00DF", true},   // ISO8859-1 dictionary, UTF-16 word
        {u"de-AT", u"gr\u00FCss", false},
        {u"de-AT", u"\u0441\u043B\u043E\u0432\u043E", true},  // not in Latin-1: no false alarm
        {u"de-AT", u"hello", false},
    };
    // The language is set again for every row, so rows can be added or reordered freely. No
    // auto-replacement pairs exist here, so CheckWord has just two possible answers and must agree
    // with IsWordValid: a word that is not valid is one to ask about.
    for (const auto& r : rows) {
        H->SetLanguage(r.Language);
        EXPECT_EQ(H->IsWordValid(r.Word), r.Valid) << Narrow(r.Language) << " " << Narrow(r.Word);
        EXPECT_EQ(H->CheckWord(r.Word), r.Valid ? rvwcrOk : rvwcrAsk) << Narrow(r.Word);
    }
}

TEST_F(SysHelperTest, SuggestionsInOrderOrNil) {
    // The whole joined string is compared, so the order of the suggestions counts and not just
    // their presence.
    EXPECT_EQ(Join(H->Suggest(u"helo").get()), "help,hello,hell");
    EXPECT_EQ(Join(H->Suggest(u"wrld").get()), "world");
    // Without suggestions the result is a null pointer, not an empty list, so callers must test it
    // before use.
    EXPECT_EQ(Join(H->Suggest(u"qqqqqqqq").get()), "nil");
    H->SetLanguage(u"de-AT");
    std::unique_ptr<TRVStringList> s = H->Suggest(u"gr\u00FCs");
    // Fatal, because the next line dereferences the pointer.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Strings(0), u"gr\u00FC\u00DF");  // decoded back from ISO8859-1
}

TEST_F(SysHelperTest, AutoReplacementAndIgnoreList) {
    H->AddToAutoreplaceList(u"teh", u"the");
    // A replacement pair does not make the word valid. It only turns the answer of CheckWord from
    // "ask" into "replace", and the replacement becomes the sole suggestion.
    EXPECT_FALSE(H->IsWordValid(u"teh"));
    EXPECT_EQ(H->CheckWord(u"teh"), rvwcrReplace);
    EXPECT_EQ(Join(H->Suggest(u"teh").get()), "the");
    // Starts with a value so that both outcomes show: a hit overwrites "old" with "the", and the
    // miss on "helo" must then clear "the" rather than leave it from the call before.
    TRVUnicodeString to = u"old";
    EXPECT_TRUE(H->GetAutoCorrection(u"teh", to));
    EXPECT_EQ(Narrow(to), "the");
    EXPECT_FALSE(H->GetAutoCorrection(u"helo", to));
    EXPECT_EQ(Narrow(to), "");

    EXPECT_FALSE(H->IsWordValid(u"frobnicate"));
    H->AddToIgnoreList(u"frobnicate");
    EXPECT_TRUE(H->IsWordValid(u"frobnicate"));
    EXPECT_EQ(H->CheckWord(u"frobnicate"), rvwcrOk);
    H->SetLanguage(u"de-AT");
    EXPECT_TRUE(H->IsWordValid(u"frobnicate"));  // ignored in every language

    // The ignore list lasts for the run; the auto-replacement is kept in the user folder.
    auto again = Make();
    // H is still alive at this point, so the pair has to be on disk already; saving it only in the
    // destructor would fail the check below.
    again->SetLanguage(u"en-GB");
    EXPECT_FALSE(again->IsWordValid(u"frobnicate"));
    EXPECT_EQ(again->CheckWord(u"teh"), rvwcrReplace);
}

TEST_F(SysHelperTest, AddedWordSurvivesANewInstance) {
    EXPECT_FALSE(H->IsWordValid(u"zorblax"));
    H->AddToDictionary(u"zorblax");
    // Added while en-GB is current, with letters outside ASCII, to show that the personal words
    // belong to no single language or character set.
    H->AddToDictionary(u"gr\u00FC\u00DFli");
    H->AddToDictionary(u"zorblax");  // once in the file
    EXPECT_TRUE(H->IsWordValid(u"zorblax"));
    H->SetLanguage(u"de-AT");
    // The word was added under en-GB, so switching the dictionary must carry the personal words
    // over to the new one.
    EXPECT_TRUE(H->IsWordValid(u"zorblax"));

    QFile f(QDir(User.path()).filePath(QString::fromStdU16String(String(os::TSpellChecker::PersonalWordsFileName))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "zorblax\ngr\xC3\xBC\xC3\x9Fli\n");

    auto again = Make();
    // Both languages are tried because the words read from the UTF-8 file must also work with the
    // ISO8859-1 dictionary of de-AT.
    for (const char16_t* lang : {u"en-GB", u"de-AT"}) {
        again->SetLanguage(lang);
        EXPECT_TRUE(again->IsWordValid(u"zorblax")) << Narrow(lang);
        EXPECT_TRUE(again->IsWordValid(u"gr\u00FC\u00DFli")) << Narrow(lang);
        EXPECT_TRUE(again->IsWordValid(u"Zorblax")) << Narrow(lang);  // the dictionary's case rules
    }
}

TEST_F(SysHelperTest, LanguageSwitchNormalisesAndKeepsARefusedLanguage) {
    struct {
        const char16_t* Asked;
        const char* After;
    } const rows[] = {
        {u"de_AT", "de-AT"},
        {u"en_GB", "en-GB"},
        {u"fr_FR", "en-GB"},  // not there
        {u"xx_QQ", "en-GB"},  // there, but its character set is unknown: refused and reported
        {u"", "en-GB"},
        {u"de-AT", "de-AT"},
    };
    // The rows depend on their order, since a refused language leaves the one set by an earlier
    // row. After "en_GB" the next three requests change nothing, and "de-AT" then switches again.
    for (const auto& r : rows) {
        H->SetLanguage(r.Asked);
        EXPECT_EQ(Narrow(H->GetLanguage()), r.After) << Narrow(r.Asked);
    }
    EXPECT_TRUE(H->SupportsLanguage(u"en_GB"));
    EXPECT_FALSE(H->SupportsLanguage(u"fr-FR"));
    const std::vector<String> errors = H->Errors();
    // Only the dictionary that is there but can't be used is reported; the absent fr_FR and the
    // empty name add no entry. Fatal, because the checks below index the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(Narrow(errors[0]).find("xx-QQ"), std::string::npos) << Narrow(errors[0]);
    EXPECT_NE(Narrow(errors[0]).find("FOO-9"), std::string::npos) << Narrow(errors[0]);
}

TEST_F(SysHelperTest, SuggestExAndCheckSentenceInAnotherLanguageKeepTheCurrentOne) {
    // Only the first suggestion is compared: the first four characters must be "haus", whatever
    // follows.
    EXPECT_EQ(Join(H->SuggestEx(u"de_AT", u"hau").get()).substr(0, 4), "haus");
    EXPECT_EQ(Narrow(H->GetLanguage()), "en-GB");
    EXPECT_EQ(Join(H->SuggestEx(u"en-GB", u"wrld").get()), "world");
    // A language that is not there: the current one answers.
    EXPECT_EQ(Join(H->SuggestEx(u"fr-FR", u"wrld").get()), "world");

    // Words by the live-spelling rules: "&" splits, an inner apostrophe belongs to the word.
    std::string got;
    // Positions count from 0, so "wrld" starts at 6, the "&" stands at 10 and "helo" starts at 11.
    // A word with several suggestions gives one entry for each with the same range, hence three
    // entries at 11. "it's" and the "hello" before the closing apostrophe give none.
    for (const fmx::TTextReplacement& t : H->CheckSentence(u"en_GB", u"hello wrld&helo, it's hello'"))
        got += std::to_string(t.Range.Pos) + "+" + std::to_string(t.Range.Length) + ":" + Narrow(t.Replacement) + " ";
    EXPECT_EQ(got, "6+4:world 11+4:help 11+4:hello 11+4:hell ");
    got.clear();
    for (const fmx::TTextReplacement& t : H->CheckSentence(u"de-AT", u"hallo welt hau"))
        got += std::to_string(t.Range.Pos) + "+" + std::to_string(t.Range.Length) + ":" + Narrow(t.Replacement) + " ";
    // The expected text has 10 characters and substr takes up to 11, so this also fails if any
    // entry follows "haus". "hallo" and "welt" must give none, which puts "hau" first, at 11.
    EXPECT_EQ(got.substr(0, 11), "11+3:haus ");
    EXPECT_EQ(Narrow(H->GetLanguage()), "en-GB");
}

TEST_F(SysHelperTest, FeaturesAndCompletions) {
    TRVSpellFormActions f = H->SupportsFeatures();
    for (TRVSpellFormAction a : {rvsfaIgnore, rvsfaIgnoreAll, rvsfaChange, rvsfaChangeAll, rvsfaAdd})
        EXPECT_TRUE(f.Contains(a)) << a;
    // The missing feature and the null result below belong together: this back end does not offer
    // completions.
    EXPECT_FALSE(f.Contains(rvsfaGuessCompletions));
    EXPECT_EQ(H->GuessCompletions(u"hel"), nullptr);
}

TEST(SysHelper, WithoutDictionariesTheBackEndHasNoLanguage) {
    QTemporaryDir empty;
    // One folder is empty and the other does not exist; neither may make the constructor fail.
    TRVSysSpellCheckerHelper h({Str(empty.path()), u"/no/such/folder"}, {});
    EXPECT_EQ(h.GetAvailableLanguages(), nullptr);
    EXPECT_EQ(Narrow(h.GetLanguage()), "");
    // Without a language no word is valid, yet CheckWord answers OK. Code that goes by CheckWord
    // therefore raises no questions when there is no dictionary.
    EXPECT_FALSE(h.IsWordValid(u"hello"));
    EXPECT_EQ(h.CheckWord(u"helo"), rvwcrOk);
    EXPECT_EQ(h.Suggest(u"helo"), nullptr);
    h.SetLanguage(u"en-US");
    EXPECT_EQ(Narrow(h.GetLanguage()), "");
}

TEST(SysHelper, SystemEnglishDictionary) {
    TRVSysSpellCheckerHelper h(TRVSysSpellCheckerHelper::DefaultFolders(), {});
    // Depends on the machine: without an installed en_US dictionary the test fails here instead of
    // being skipped.
    ASSERT_TRUE(h.SupportsLanguage(u"en_US")) << "the project's setup installs the en_US dictionary";
    h.SetLanguage(u"en_US");
    EXPECT_EQ(Narrow(h.GetLanguage()), "en-US");
    EXPECT_EQ(Narrow(h.GetLanguageNameFromCode(u"en-US")), "English (United States)");
    for (const char16_t* w : {u"the", u"house", u"Monday", u"doesn't", u"colors", u"running"})
        EXPECT_TRUE(h.IsWordValid(w)) << Narrow(w);
    EXPECT_FALSE(h.IsWordValid(u"recieve"));
    std::unique_ptr<TRVStringList> s = h.Suggest(u"recieve");
    ASSERT_TRUE(s);
    // Only the presence of the word is required, not its place, because the installed dictionary
    // decides the order of suggestions.
    EXPECT_GE(s->IndexOf(u"receive"), 0) << Join(s.get());
}

// ---------------------------------------------------------------- the component

TEST(SpellChecker, NeutralAnswersWithoutDictionaries) {
    QTemporaryDir empty;
    // Installed first so that RegisterAsService below has a service to attach to, and its refusal
    // can only come from the checker having no back end.
    RVInstallSpellCheckerService();
    {
        // The inner block destroys the checker before the service is removed.
        TRVSpellChecker c(std::make_shared<TRVSysSpellCheckerHelper>(std::vector<String>{Str(empty.path())}, String()));
        EXPECT_EQ(c.Helper(), nullptr);  // nothing to wrap
        EXPECT_EQ(Narrow(c.CurrentLanguage()), "");
        EXPECT_FALSE(c.IsAvailable());
        // The opposite of the bare back end, which calls a word invalid when it has no language:
        // the component must not flag text it is unable to check.
        EXPECT_TRUE(c.IsWordValid(u"helo"));
        EXPECT_EQ(c.Suggest(u"helo"), nullptr);
        EXPECT_EQ(c.SuggestEx(u"en-US", u"helo"), nullptr);
        EXPECT_EQ(c.GuessCompletions(u"he"), nullptr);
        TRVUnicodeString to = u"x";
        EXPECT_FALSE(c.GetAutoCorrection(u"teh", to));
        // The output is cleared on a miss here too, although no back end is there to do it.
        EXPECT_EQ(to, u"");
        EXPECT_TRUE(c.SupportsFeatures().Empty());
        EXPECT_FALSE(c.SupportsLanguage(u"en-US"));
        EXPECT_TRUE(c.CheckSentence(u"en-US", u"helo wrld").empty());
        EXPECT_EQ(Narrow(c.GetLanguageNameFromCode(u"en-US")), "en-US");
        EXPECT_EQ(c.AvailableLanguages(), nullptr);
        EXPECT_EQ(c.LanguageIndex(), -1);
        // The calls that return nothing must simply have no effect without a back end, whether
        // they set an index, a language or a word.
        c.SetLanguageIndex(0);
        c.SetLanguage(u"en_US");
        EXPECT_EQ(Narrow(c.Language()), "en_US");  // stored only
        EXPECT_EQ(Narrow(c.CurrentLanguage()), "");
        c.AddToDictionary(u"x");
        c.AddToIgnoreList(u"x");
        rtl::TStringList names;
        // An old entry shows that the list is emptied even when there are no names to put in.
        names.Add(u"stale");
        c.FillLanguageNames(&names);
        EXPECT_EQ(names.Count(), 0);
        // Starts true, so the check has to write false itself rather than leave the argument
        // alone.
        bool misspelled = true;
        c.LiveSpellingCheck(nullptr, u"helo", 0, misspelled);
        EXPECT_FALSE(misspelled);
        EXPECT_FALSE(c.RegisterAsService());
        EXPECT_EQ(RVInstalledSpellCheckerService()->Checker(), nullptr);
    }
    RVRemoveSpellCheckerService();
}

namespace {

class SpellCheckerTest : public ::testing::Test {
protected:
    // Only Dicts is given, so the language list is de-AT, en-GB, xx-QQ with indexes 0, 1 and 2,
    // which the tests below rely on.
    void SetUp() override {
        ASSERT_TRUE(User.isValid());
        C = std::make_unique<TRVSpellChecker>(
            std::make_shared<TRVSysSpellCheckerHelper>(std::vector<String>{Dicts}, Str(User.path())));
        C->SetLanguage(u"en_GB");
    }
    QTemporaryDir User;
    std::unique_ptr<TRVSpellChecker> C;
};

}  // namespace

TEST_F(SpellCheckerTest, LanguageIndexAndNames) {
    EXPECT_EQ(Narrow(C->CurrentLanguage()), "en-GB");
    // Language keeps the name as it was assigned, while CurrentLanguage gives the normalised name
    // the back end really uses.
    EXPECT_EQ(Narrow(C->Language()), "en_GB");
    EXPECT_EQ(C->LanguageIndex(), 1);
    C->SetLanguageIndex(0);
    EXPECT_EQ(Narrow(C->CurrentLanguage()), "de-AT");
    C->SetLanguageIndex(2);  // refused: the language stays
    EXPECT_EQ(Narrow(C->CurrentLanguage()), "de-AT");
    EXPECT_EQ(C->LanguageIndex(), 0);
    // An index past the end of the list is ignored, just like the refused one above.
    C->SetLanguageIndex(7);
    EXPECT_EQ(C->LanguageIndex(), 0);
    rtl::TStringList names;
    C->FillLanguageNames(&names);
    std::string all;
    for (Integer i = 0; i < names.Count(); ++i) all += Narrow(names.Strings(i)) + ";";
    // The names come in index order and include xx-QQ, although choosing it is refused. Leaving it
    // out would shift the indexes after it.
    EXPECT_EQ(all, "German (Austria);English (United Kingdom);xx-QQ;");
    EXPECT_TRUE(C->IsAvailable());
    TRVUnicodeString to = u"x";
    C->AddToAutoreplaceList(u"teh", u"the");
    EXPECT_TRUE(C->GetAutoCorrection(u"teh", to));
    EXPECT_EQ(Narrow(to), "the");
}

namespace {

// An editor that records what the spell checker asks of it.
class TFakeEditor : public TRodoVuda {
public:
    void ClearLiveSpellingResults() override { Log += "clear;"; }
    void LiveSpellingValidateWord(const TRVUnicodeString& AWord) override { Log += "validate " + Narrow(AWord) + ";"; }
    void StartLiveSpelling() override { Log += "start;"; }
    std::string Log;
};

// Calls the editor's handler directly, so one must be assigned. The flag starts false, which means
// a true result was set by the handler.
bool AskHandler(TFakeEditor& E, const char16_t* Word) {
    bool m = false;
    E.RootEvents()->OnSpellingCheck(Word, 0, m);
    return m;
}

}  // namespace

TEST_F(SpellCheckerTest, FormActionsAndRevalidation) {
    TFakeEditor a, b;
    C->RegisterEditor(&a);
    C->RegisterEditor(&b);
    std::string raised;
    // The text is "word>replacement:action". The last number is the action's value, not the dialog
    // result: result 13 arrives here as action 1.
    C->OnSpellFormAction = [&](TRVSpellChecker* Sender, const TRVUnicodeString& W, const TRVUnicodeString& To,
                               TRVSpellFormAction A) {
        EXPECT_EQ(Sender, C.get());
        raised = Narrow(W) + ">" + Narrow(To) + ":" + std::to_string(A);
    };
    struct {
        Integer ModalResult;
        const char* Raised;
        const char* Log;  // of each editor
    } const rows[] = {
        {1, "wrd>word:4", "validate wrd;"},   // Add
        {6, "wrd>word:2", ""},                // Change: live spelling rechecks the new text
        {7, "wrd>word:0", ""},                // Ignore
        {13, "wrd>word:1", "validate wrd;"},  // Ignore All
        {14, "wrd>word:3", ""},               // Change All
        {2, "", ""},                          // Cancel
        {0, "", ""},
        {8, "", ""},
    };
    // Two editors are registered, and both must get the same calls. The records are cleared before
    // each row because the editors and the callback live through the whole table.
    for (const auto& r : rows) {
        raised.clear();
        a.Log.clear();
        b.Log.clear();
        C->DoSpellFormAction(r.ModalResult, u"wrd", u"word");
        EXPECT_EQ(raised, r.Raised) << r.ModalResult;
        EXPECT_EQ(a.Log, r.Log) << r.ModalResult;
        EXPECT_EQ(b.Log, r.Log) << r.ModalResult;
    }
    // A language switch clears the marks of every editor; StartLiveSpelling restarts them.
    a.Log.clear();
    // Only the switch itself may log "clear;" here, since the later StartLiveSpelling accounts for
    // "start;".
    C->SetLanguage(u"de-AT");
    C->StartLiveSpelling();
    EXPECT_EQ(a.Log, "clear;start;");
    C->UnregisterEditor(&a);
    C->UnregisterEditor(&b);
}

TEST_F(SpellCheckerTest, RegistrationInstallsItsHandlerOnlyWhereThereIsNone) {
    TFakeEditor plain, own;
    // Calls every word misspelt, even "hello", which the checker accepts. A true answer for
    // "hello" thus proves that this handler was not replaced.
    own.SetSpellingCheckEvent([](TCustomRodoVuda*, const TRVUnicodeString&, Integer, bool& M) { M = true; });
    C->RegisterEditor(&plain);
    C->RegisterEditor(&plain);  // once
    C->RegisterEditor(&own);
    EXPECT_TRUE(C->IsEditorRegistered(&plain));
    C->DoSpellFormAction(13, u"x", u"");
    EXPECT_EQ(plain.Log, "validate x;");  // one registration: validated once

    EXPECT_TRUE(AskHandler(plain, u"helo"));
    EXPECT_FALSE(AskHandler(plain, u"hello"));
    EXPECT_TRUE(AskHandler(own, u"hello"));  // its own handler

    C->UnregisterEditor(&plain);
    C->UnregisterEditor(&own);
    // Unregistering takes away the handler the checker installed but leaves an editor's own
    // handler in place.
    EXPECT_FALSE(plain.IsSpellingCheckEventAssigned());
    ASSERT_TRUE(own.IsSpellingCheckEventAssigned());
    EXPECT_TRUE(AskHandler(own, u"hello"));
    EXPECT_FALSE(C->IsEditorRegistered(&plain));
}

TEST_F(SpellCheckerTest, AnEditorFreedFirstAndAHandlerThatOutlivesTheChecker) {
    auto gone = std::make_unique<TFakeEditor>();
    TFakeEditor stays;
    C->RegisterEditor(gone.get());
    C->RegisterEditor(&stays);
    // Destroyed while still registered. The checker must drop it by itself, or the action below
    // would reach an editor that no longer exists.
    gone.reset();
    EXPECT_EQ(C->IsEditorRegistered(&stays), true);
    C->DoSpellFormAction(1, u"x", u"");
    EXPECT_EQ(stays.Log, "validate x;");

    // A live-spelling thread keeps a copy of the handler while it checks: the copy still
    // answers after the checker is gone.
    auto handler = stays.RootEvents()->OnSpellingCheck;
    // Freeing the checker clears the handler in the editor, but the copy taken above must not
    // depend on the checker object: it still has to find "helo" misspelt.
    C.reset();
    EXPECT_FALSE(stays.IsSpellingCheckEventAssigned());
    bool m = false;
    handler(u"helo", 0, m);
    EXPECT_TRUE(m);
}

namespace {

// A viewer on the shipped en-GB dictionary.
class LiveSpellCheckerTest : public rootdatatest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        C = std::make_unique<TRVSpellChecker>(
            std::make_shared<TRVSysSpellCheckerHelper>(std::vector<String>{Dicts}, String()));
        C->SetLanguage(u"en_GB");
    }
    // Undoes SetUp in reverse: live results go while viewer and checker both exist, then the
    // checker, then what the base class made. The null test matters because TearDown also runs
    // after a SetUp that failed.
    void TearDown() override {
        if (V) V->ClearLiveSpellingResults();
        C.reset();
        ViewerTest::TearDown();
    }
    std::unique_ptr<TRVSpellChecker> C;
    spelltest::TThreadClassScope ThreadClass;
};

}  // namespace

TEST_F(LiveSpellCheckerTest, LiveSpellingMarksTheCheckersMisspellings) {
    V->AddNL(u"hello wrld", 0, 0);
    V->AddNL(u"London helo house", 0, 0);
    V->Format();
    // Registered before live spelling starts, as registration is what gives the viewer its check
    // handler.
    C->RegisterEditor(V.get());
    V->StartLiveSpelling();
    // The marks appear only as checking proceeds, so they can't be compared before the wait ends.
    // Each is written as item number and word.
    ASSERT_TRUE(spelltest::WaitChecked(V.get()));
    EXPECT_EQ(spelltest::Marks(V->Data()), "0:wrld 1:helo");
    // Add in the dialog: the marks of the word go at once.
    C->AddToDictionary(u"wrld");
    // Result 1 is Add, which makes the registered editors validate the word. The mark in item 0
    // must be gone on return, with no second wait.
    C->DoSpellFormAction(1, u"wrld", u"");
    EXPECT_EQ(spelltest::Marks(V->Data()), "1:helo");
}

// ---------------------------------------------------------------- the framework's service

namespace {

class TOldService : public fmx::IFMXSpellCheckerService, public fmx::IFMXSpellCheckerExService {
public:
    // The answers carry the prefixes "old:", "oldc:" and "olds:", so a test can see both that this
    // service answered and which method was called.
    std::vector<String> CheckSpelling(const String& W) override { return {u"old:" + W}; }
    std::vector<String> GuessCompletions(const String& W) override { return {u"oldc:" + W}; }
    bool IsSupported(const String&) override { return true; }
    std::vector<fmx::TTextReplacement> Check(const String&, const String&) override { return {{{1, 2}, u"old"}}; }
    std::vector<String> Suggest(const String&, const String& W) override { return {u"olds:" + W}; }
};

}  // namespace

TEST_F(SpellCheckerTest, ServiceRoutesToTheCheckerOrThePreviousService) {
    auto old = std::make_shared<TOldService>();
    // Both interfaces are set before the install, so that the new service finds them as the
    // previous ones to fall back on and to put back later.
    fmx::SetPlatformSpellCheckerService(old);
    fmx::SetPlatformSpellCheckerExService(old);
    RVInstallSpellCheckerService();
    auto service = RVInstalledSpellCheckerService();
    ASSERT_TRUE(service);
    // The service is converted to the same interface type first, so both sides of the comparison
    // are pointers to the same base.
    EXPECT_EQ(fmx::PlatformSpellCheckerService().get(), static_cast<fmx::IFMXSpellCheckerService*>(service.get()));

    // No checker attached: the previous services answer.
    EXPECT_EQ(Join(service->CheckSpelling(u"helo")), "old:helo");
    EXPECT_EQ(Join(service->GuessCompletions(u"he")), "oldc:he");
    EXPECT_TRUE(service->IsSupported(u"fr-FR"));
    EXPECT_EQ(service->Check(u"en-GB", u"x").size(), 1u);
    EXPECT_EQ(Join(service->Suggest(u"en-GB", u"helo")), "olds:helo");

    // From here the same service object answers from the checker; callers that already hold it
    // need not fetch it again.
    ASSERT_TRUE(C->RegisterAsService());
    EXPECT_EQ(service->Checker(), C.get());
    struct {
        const char16_t* Word;
        const char* CheckSpelling;
    } const rows[] = {
        {u"hello", ""},
        {u"helo", "help,hello,hell"},
        {u"qqqqqqqq", ""},  // misspelt, but no suggestions: the same as valid
    };
    for (const auto& r : rows) EXPECT_EQ(Join(service->CheckSpelling(r.Word)), r.CheckSpelling) << Narrow(r.Word);
    EXPECT_EQ(Join(service->GuessCompletions(u"he")), "");
    EXPECT_TRUE(service->IsSupported(u"de_AT"));
    EXPECT_FALSE(service->IsSupported(u"fr-FR"));
    EXPECT_EQ(Join(service->Suggest(u"de-AT", u"hello")), "");  // valid in the current language
    // "hau" is wrong in the current en-GB, so the request goes on to de-AT for suggestions.
    // "hello" above stops earlier: de-AT doesn't know it, but en-GB does.
    EXPECT_EQ(Join(service->Suggest(u"de-AT", u"hau")).substr(0, 4), "haus");
    EXPECT_EQ(service->Check(u"en-GB", u"hello wrld").size(), 1u);
    EXPECT_EQ(Narrow(C->CurrentLanguage()), "en-GB");

    // The viewer's root events ask the service when there is no handler.
    TRVDataRootEvents events;
    // Takes the service as the platform hands it out, so the question passes through the installed
    // service to the checker.
    events.SpellService = fmx::PlatformSpellCheckerService();
    EXPECT_TRUE(events.IsWordMisspelled(nullptr, 0, 1, u"helo"));
    EXPECT_FALSE(events.IsWordMisspelled(nullptr, 0, 1, u"hello"));

    // Freeing the checker detaches it; the previous services answer again.
    C.reset();
    EXPECT_EQ(service->Checker(), nullptr);
    EXPECT_EQ(Join(service->CheckSpelling(u"helo")), "old:helo");

    RVRemoveSpellCheckerService();
    // Removal must put back the very objects that were there before the install, for both
    // interfaces.
    EXPECT_EQ(fmx::PlatformSpellCheckerService(), old);
    EXPECT_EQ(fmx::PlatformSpellCheckerExService(), old);
    EXPECT_EQ(RVInstalledSpellCheckerService(), nullptr);
    // The registrations outlive the test, so they are cleared here; the next test expects to find
    // no previous services.
    fmx::SetPlatformSpellCheckerService(nullptr);
    fmx::SetPlatformSpellCheckerExService(nullptr);
}

TEST(SpellCheckerService, WithoutPreviousServicesTheAnswersAreEmpty) {
    RVInstallSpellCheckerService();
    auto service = RVInstalledSpellCheckerService();
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->CheckSpelling(u"helo").empty());
    EXPECT_TRUE(service->GuessCompletions(u"he").empty());
    EXPECT_FALSE(service->IsSupported(u"en-US"));
    EXPECT_TRUE(service->Check(u"en-US", u"helo").empty());
    EXPECT_TRUE(service->Suggest(u"en-US", u"helo").empty());
    RVRemoveSpellCheckerService();
    EXPECT_EQ(fmx::PlatformSpellCheckerService(), nullptr);
}

TEST(SpellChecker, StreamedByName) {
    // Registers the class by name, which the lookup below needs; the matching finalization has to
    // take the name out again.
    fmxRVSpellCheckerInitialization();
    rtl::TPersistentClass cls = rtl::GetClass(u"TRVSpellChecker");
    ASSERT_NE(cls, nullptr);
    // The object is made through its class reference alone, so the component must be constructible
    // without a back end being passed in.
    std::unique_ptr<rtl::TPersistent> obj = cls->Create();
    EXPECT_NE(dynamic_cast<TRVSpellChecker*>(obj.get()), nullptr);
    fmxRVSpellCheckerFinalization();
    EXPECT_EQ(rtl::GetClass(u"TRVSpellChecker"), nullptr);
}

// ---------------------------------------------------------------- threads

TEST(SpellCheckerThreads, ChecksWhileTheLanguageSwitches) {
    // "hallo" is in both dictionaries, "qqq" in neither, "hello" only in en-GB, "haus" only in
    // de-AT: whatever the language at the moment, the first two never change their answer.
    auto h = std::make_shared<TRVSysSpellCheckerHelper>(std::vector<String>{Dicts}, String());
    h->SetLanguage(u"en-GB");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, checked{0};
    std::vector<std::thread> threads;
    // The threads capture the locals by reference, so they must be joined before this function
    // returns.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                if (!h->IsWordValid(u"hallo")) ++wrong;
                if (h->IsWordValid(u"qqq")) ++wrong;
                // The answer depends on the language at that moment and is not judged. The call is
                // there to use a word that differs between the dictionaries while they are being
                // switched.
                const bool en = h->IsWordValid(u"hello");
                (void)en;
                // Names its own language, so it must find suggestions whichever one is current.
                if (h->SuggestEx(u"de-AT", u"hau") == nullptr) ++wrong;
                ++checked;
            }
        });
    // Even steps choose de-AT and odd ones en-GB, so the last step, 299, leaves en-GB. Steps 0, 50
    // and so on up to 250 also add "igna" to "ignf" to the ignore list while the threads read it.
    for (int i = 0; i < 300; ++i) {
        h->SetLanguage(i % 2 ? u"en-GB" : u"de-AT");
        if (i % 50 == 0) h->AddToIgnoreList(u"ign" + std::u16string(1, char16_t(u'a' + i / 50)));
    }
    while (checked.load() < 200) std::this_thread::yield();
    // Set only after 200 rounds are counted, so the test can't pass because the threads hardly
    // ran.
    stop = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Added at step 0, so it must have survived the language switches that followed.
    EXPECT_TRUE(h->IsWordValid(u"igna"));
}
