// The editor control's keyboard pipeline end to end: synthetic key-down calls (Key, KeyChar,
// Shift) go through TRodoVudaEdit::KeyDown, and the document dump, the caret, the selection, the
// undo list and the count of change notifications show what each key did.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditDataTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRVResize.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Controls.h"
#include "os/Sound.h"
#include "style/fmxRVStyle.h"

namespace {

using editdatatest::Dump;
using editdatatest::Narrow;

constexpr Word kKeyA = 'A', kKeyX = 'X', kKeyZ = 'Z';
const fmx::TShiftState kNone{}, kShift{fmx::ssShift}, kCtrl{fmx::ssCtrl}, kAlt{fmx::ssAlt},
    kCtrlShift{fmx::ssCtrl, fmx::ssShift};

// The editor data with a rotation and a reversed line order to choose (a table cell's data has
// these; the root document of an editor has neither).
class TTurnableEditData : public TRVEditRVData {
public:
    using TRVEditRVData::TRVEditRVData;
    TRVDocRotation GetRotation() override { return Rotation; }
    bool IsLineOrderReversed() override { return Reversed; }
    TRVDocRotation Rotation = rvrotNone;
    bool Reversed = false;
};

// The published editor with its protected key stages reachable and its document data replaced
// by a turnable one.
class TKeysEdit : public TRodoVudaEdit {
public:
    TKeysEdit() {
        RVData = TRodoVudaRVDataPtr(new TTurnableEditData(this), [](TRodoVudaRVData* D) { delete D; });
        SetUndoLimit(-1);
    }
    TTurnableEditData* Data() const { return static_cast<TTurnableEditData*>(RVData.get()); }
    using TCustomRodoVudaEdit::AdjustNavigationKey;
};

class EditorKeysTest : public editdatatest::EditDataTestOf<TKeysEdit> {
protected:
    void SetUp() override {
        EditDataTestOf::SetUp();
        Style->SetUseSound(true);
        E->OnChange = [this](rtl::TObject*) { ++Changes; };
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        EditDataTestOf::TearDown();
    }
    // Paragraphs of text in style 0, paragraph style 0, one per word; formatted, caret at the start.
    void Build(const std::vector<std::u16string>& Paras) {
        for (const auto& p : Paras) D()->AddNL(p, 0, 0);
        E->Format();
        Changes = 0;
    }
    std::string Doc() { return Dump(D()); }
    // A key-down call; answers the Key the pipeline left.
    Word Key(Word AKey, char16_t AChar = 0, fmx::TShiftState Shift = {}) {
        E->KeyDown(AKey, AChar, Shift);
        return AKey;
    }
    Word Type(char16_t C) { return Key(0, C); }
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    void CaretAt(Integer ItemNo, Integer Offs) { Select(ItemNo, Offs, ItemNo, Offs); }
    // The caret as "item.offset".
    std::string Caret() {
        return std::to_string(D()->GetCurItemNo()) + "." + std::to_string(D()->GetOffsetInCurItem());
    }
    std::string Sel() {
        if (!E->SelectionExists()) return "none";
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBounds(s, so, e, eo, true);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }

    int Changes = 0, Beeps = 0;

    // Alt+keypad 0 and Digits (the code starts with 0), the last digit's call carrying Char as
    // the platform's own reading of the code.
    void AltCode(const std::string& Digits, char16_t Char) {
        const std::string all = "0" + Digits;
        for (size_t i = 0; i < all.size(); ++i)
            Key(Word(96 + (all[i] - '0')), i + 1 == all.size() ? Char : 0, kAlt);
    }

private:
    os::TBeeper FSavedBeeper;
};


// ---------------------------------------------------------------- typing and deleting

TEST_F(EditorKeysTest, LetterOverSelectionDeletesOnKeyDownAndTypesTheCharacter) {
    Build({u"hello world"});
    Select(0, 7, 0, 12);
    // The key-down of the letter (no character yet) deletes the selection.
    EXPECT_EQ(Key(kKeyA), 0);
    EXPECT_EQ(Doc(), "hello /0/0");
    EXPECT_EQ(Sel(), "none");
    // The character call types it.
    EXPECT_EQ(Type(u'w'), 0);
    EXPECT_EQ(Doc(), "hello w/0/0");
    EXPECT_EQ(Caret(), "0.8");
    EXPECT_EQ(Changes, 2);
    // Undo takes the typed letter away first, then brings the selection's text back.
    E->Undo();
    EXPECT_EQ(Doc(), "hello /0/0");
    E->Undo();
    EXPECT_EQ(Doc(), "hello world/0/0");
}

TEST_F(EditorKeysTest, LetterAndCharacterInOneCallReplaceTheSelection) {
    Build({u"hello world"});
    Select(0, 7, 0, 12);
    EXPECT_EQ(Key(kKeyA, u'W'), 0);
    EXPECT_EQ(Doc(), "hello W/0/0");
}

// Backspace and Delete, with and without a selection: the result and exactly one change
// notification per key press.
TEST_F(EditorKeysTest, BackspaceAndDeleteAnnounceOneChangePerKey) {
    struct Case {
        const char* What;
        Integer SelStart, SelEnd;  // offsets in item 0 (1 before "a"); equal: the caret only
        Word Key;
        fmx::TShiftState Shift;
        const char* After;
        const char* Caret;
    };
    const Case cases[] = {
        {"BS before the caret", 4, 4, fmx::vkBack, kNone, "ab/0/0", "0.3"},
        {"BS over a selection", 2, 4, fmx::vkBack, kNone, "a/0/0", "0.2"},
        {"BS at the start", 1, 1, fmx::vkBack, kNone, "abc/0/0", "0.1"},
        {"Del after the caret", 1, 1, fmx::vkDelete, kNone, "bc/0/0", "0.1"},
        {"Del over a selection", 1, 3, fmx::vkDelete, kNone, "c/0/0", "0.1"},
        {"Del at the end", 4, 4, fmx::vkDelete, kNone, "abc/0/0", "0.4"},
        {"Shift+Del without a selection is Delete", 2, 2, fmx::vkDelete, kShift, "ac/0/0", "0.2"},
        {"Ctrl+BS deletes the word", 4, 4, fmx::vkBack, kCtrl, "/0/0", "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        D()->Clear();
        Build({u"abc"});
        Select(0, c.SelStart, 0, c.SelEnd);
        EXPECT_EQ(Key(c.Key, 0, c.Shift), 0);
        EXPECT_EQ(Doc(), c.After);
        EXPECT_EQ(Caret(), c.Caret);
        EXPECT_EQ(Sel(), "none");
        EXPECT_EQ(Changes, 1);
    }
}

TEST_F(EditorKeysTest, BackspaceThatChangesNothingKeepsTheRedoList) {
    Build({u"abc"});
    CaretAt(0, 1);
    Type(u'x');
    EXPECT_EQ(Doc(), "xabc/0/0");
    EXPECT_EQ(Key(kKeyZ, 0, kCtrl), 0);
    EXPECT_EQ(Doc(), "abc/0/0");
    CaretAt(0, 1);
    Changes = 0;
    Key(fmx::vkBack);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Doc(), "abc/0/0");
    EXPECT_EQ(Key(kKeyZ, 0, kCtrlShift), 0);
    EXPECT_EQ(Doc(), "xabc/0/0");
}

TEST_F(EditorKeysTest, ReadOnlyEditorTakesNoEditingKeysAndAnnouncesNothing) {
    Build({u"abc"});
    E->SetReadOnly(true);
    CaretAt(0, 2);
    for (Word k : {Word(fmx::vkBack), Word(fmx::vkDelete), Word(fmx::vkReturn)}) Key(k);
    Type(u'x');
    EXPECT_EQ(Doc(), "abc/0/0");
    EXPECT_EQ(Changes, 0);
    // The caret keys still work.
    Key(fmx::vkRight);
    EXPECT_EQ(Caret(), "0.3");
}

TEST_F(EditorKeysTest, ShiftDeleteWithASelectionCuts) {
    Build({u"abcd"});
    Select(0, 2, 0, 4);
    EXPECT_EQ(Key(fmx::vkDelete, 0, kShift), 0);
    EXPECT_EQ(Doc(), "ad/0/0");
    EXPECT_EQ(Sel(), "none");
}

// Keys that mean nothing to the editor leave the selection and the document alone; a key
// without Alt or Ctrl that may type (here A) deletes it.
TEST_F(EditorKeysTest, KeysWithoutMeaningNeverDeleteTheSelection) {
    const Word ignored[] = {16, 18, 19, 20, 27, 44, 91, 92, 93, 112, 123, 135, 144, 145,
                            160, 161, 164, 170, 183, 229, 246, 255};
    Build({u"abcd"});
    for (Word k : ignored) {
        SCOPED_TRACE(k);
        Select(0, 2, 0, 4);
        Key(k);
        EXPECT_EQ(Doc(), "abcd/0/0");
        EXPECT_EQ(Sel(), "0:2-0:4");
    }
    // Insert alone (no overwrite mode), and keys with Ctrl or Alt.
    const std::pair<Word, fmx::TShiftState> kept[] = {{fmx::vkInsert, kNone}, {kKeyA, kCtrl}, {kKeyA, kAlt}};
    for (const auto& [k, shift] : kept) {
        SCOPED_TRACE(k);
        Select(0, 2, 0, 4);
        Key(k, 0, shift);
        EXPECT_EQ(Doc(), "abcd/0/0");
        EXPECT_EQ(Sel(), "0:2-0:4");
    }
    EXPECT_EQ(Changes, 0);
    Key(kKeyA);
    EXPECT_EQ(Doc(), "ad/0/0");
}

TEST_F(EditorKeysTest, Key137StopsThePipeline) {
    Build({u"abcd"});
    Select(0, 2, 0, 4);
    EXPECT_EQ(Key(137, u'x'), 137);
    EXPECT_EQ(Doc(), "abcd/0/0");
    EXPECT_EQ(Sel(), "0:2-0:4");
}

// ---------------------------------------------------------------- Enter and Tab

TEST_F(EditorKeysTest, EnterAndShiftEnterFollowTheReturnOptions) {
    struct Case {
        const char* What;
        TRVEditorOptions Options;
        fmx::TShiftState Shift;
        const char* After;
        int Changes;
    };
    const TRVEditorOptions none;
    const Case cases[] = {
        {"Enter splits the paragraph", none, kNone, "ab/0/0 cd/0/0", 1},
        {"Shift+Enter breaks the line", none, kShift, "ab/0/0 cd/0/0[B]", 1},
        {"no returns", TRVEditorOptions{rvoDoNotWantReturns}, kNone, "abcd/0/0", 0},
        {"no returns, Shift+Enter too", TRVEditorOptions{rvoDoNotWantReturns}, kShift, "abcd/0/0", 0},
        {"no Shift returns", TRVEditorOptions{rvoDoNotWantShiftReturns}, kShift, "abcd/0/0", 0},
        {"no Shift returns, Enter works", TRVEditorOptions{rvoDoNotWantShiftReturns}, kNone, "ab/0/0 cd/0/0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        D()->Clear();
        E->SetEditorOptions(c.Options);
        Build({u"abcd"});
        CaretAt(0, 3);
        EXPECT_EQ(Key(fmx::vkReturn, 0, c.Shift), 0);
        EXPECT_EQ(Doc(), c.After);
        EXPECT_EQ(Changes, c.Changes);
    }
}

TEST_F(EditorKeysTest, TabTypesSpacesOrATabItem) {
    Build({u"ab"});
    Style->SetSpacesInTab(4);
    CaretAt(0, 2);
    EXPECT_EQ(Key(fmx::vkTab, u'\t'), 0);
    EXPECT_EQ(Doc(), "a    b/0/0");
    EXPECT_EQ(Caret(), "0.6");
}

// ---------------------------------------------------------------- caret keys

TEST_F(EditorKeysTest, ArrowsFollowRotationAndReadingDirection) {
    // Each row: the rotation, right to left, reversed line order, the key, the key it acts as.
    struct Case {
        TRVDocRotation Rotation;
        bool RTL, Reversed;
        Word Key, Acts;
    };
    const Case cases[] = {
        {rvrotNone, false, false, fmx::vkLeft, fmx::vkLeft},
        {rvrot90, false, false, fmx::vkLeft, fmx::vkDown},
        {rvrot90, false, false, fmx::vkUp, fmx::vkLeft},
        {rvrot90, false, false, fmx::vkRight, fmx::vkUp},
        {rvrot90, false, false, fmx::vkDown, fmx::vkRight},
        {rvrot180, false, false, fmx::vkLeft, fmx::vkRight},
        {rvrot180, false, false, fmx::vkUp, fmx::vkDown},
        {rvrot270, false, false, fmx::vkLeft, fmx::vkUp},
        {rvrot270, false, false, fmx::vkDown, fmx::vkLeft},
        {rvrotNone, true, false, fmx::vkLeft, fmx::vkRight},
        {rvrotNone, true, false, fmx::vkRight, fmx::vkLeft},
        {rvrot90, true, false, fmx::vkUp, fmx::vkRight},
        {rvrotNone, false, true, fmx::vkUp, fmx::vkDown},
        {rvrotNone, false, true, fmx::vkPrior, fmx::vkNext},
        {rvrotNone, false, true, fmx::vkLeft, fmx::vkLeft},
        {rvrot90, false, false, fmx::vkBack, fmx::vkBack},
        {rvrot90, false, false, fmx::vkHome, fmx::vkHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rotation) + (c.RTL ? " rtl " : " ") + (c.Reversed ? "reversed " : "") +
                     std::to_string(c.Key));
        D()->Rotation = c.Rotation;
        D()->Reversed = c.Reversed;
        E->SetBiDiMode(c.RTL ? rvbdRightToLeft : rvbdUnspecified);
        EXPECT_EQ(E->AdjustNavigationKey(c.Key), c.Acts);
    }
}

// The whole pipeline: in a document turned by 90 degrees Left moves the caret as Down does in
// an unturned one; in a right-to-left control Left moves as Right does.
TEST_F(EditorKeysTest, LeftKeyInTurnedAndRightToLeftDocuments) {
    Build({u"abc", u"def"});
    CaretAt(0, 2);
    ASSERT_FALSE(D()->OnDownPress(false, false));
    const std::string down = Caret();
    CaretAt(0, 2);
    D()->OnRightPress(false, false);
    const std::string right = Caret();
    ASSERT_NE(down, right);

    D()->Rotation = rvrot90;
    CaretAt(0, 2);
    Key(fmx::vkLeft);
    EXPECT_EQ(Caret(), down);
    D()->Rotation = rvrotNone;

    E->SetBiDiMode(rvbdRightToLeft);
    CaretAt(0, 2);
    Key(fmx::vkLeft);
    EXPECT_EQ(Caret(), right);
}

TEST_F(EditorKeysTest, CtrlUpAndDownScrollWithoutMovingTheCaret) {
    std::vector<std::u16string> paras(60, u"line");
    Build(paras);
    ASSERT_GT(E->VScrollMax(), 10.f);
    E->SetVScrollPos(5);
    CaretAt(3, 2);
    EXPECT_EQ(Key(fmx::vkUp, 0, kCtrl), 0);
    EXPECT_FLOAT_EQ(E->VScrollPos(), 4.f);
    EXPECT_EQ(Caret(), "3.2");
    EXPECT_EQ(Key(fmx::vkDown, 0, kCtrl), 0);
    EXPECT_EQ(Key(fmx::vkDown, 0, kCtrl), 0);
    EXPECT_FLOAT_EQ(E->VScrollPos(), 6.f);
    EXPECT_EQ(Caret(), "3.2");
    // Ctrl+Left moves by a word.
    D()->Clear();
    Build({u"one two"});
    CaretAt(0, 8);
    Key(fmx::vkLeft, 0, kCtrl);
    EXPECT_EQ(Caret(), "0.5");
}

TEST_F(EditorKeysTest, ShiftArrowsSelectAndPlainArrowsDeselect) {
    Build({u"abcd"});
    CaretAt(0, 2);
    Key(fmx::vkRight, 0, kShift);
    Key(fmx::vkRight, 0, kShift);
    EXPECT_EQ(Sel(), "0:2-0:4");
    EXPECT_EQ(Caret(), "0.4");
    Key(fmx::vkLeft);
    EXPECT_EQ(Sel(), "none");
    EXPECT_EQ(Changes, 0);
}

TEST_F(EditorKeysTest, CaretKeysAtTheEdgesFireCaretGetOut) {
    Build({u"ab", u"cd"});
    std::vector<int> outs;
    E->OnCaretGetOut = [&outs](TCustomRodoVudaEdit*, TRVGetOutDirection Direction) { outs.push_back(Direction); };
    CaretAt(0, 1);
    Key(fmx::vkHome, 0, kCtrl);
    Key(fmx::vkHome);
    Key(fmx::vkLeft);
    Key(fmx::vkUp);
    EXPECT_EQ(outs, (std::vector<int>{rvdTop, rvdLeft, rvdUp}));
    outs.clear();
    CaretAt(1, 3);
    Key(fmx::vkRight);
    Key(fmx::vkDown);
    EXPECT_EQ(outs, (std::vector<int>{rvdRight, rvdDown}));
}

// ---------------------------------------------------------------- shortcuts and codes

TEST_F(EditorKeysTest, AltXTurnsTheHexCodeBeforeTheCaretIntoItsCharacter) {
    Build({u"20AC"});
    CaretAt(0, 5);
    EXPECT_EQ(Key(kKeyX, 0, kAlt), 0);
    EXPECT_EQ(D()->GetItemTextW(0), u"\u20AC");
}

TEST_F(EditorKeysTest, AltKeypadCodesTypeTheirCharacters) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"128", u"\u20AC"}, {"150", u"\u2013"}, {"159", u"\u0178"}, {"129", u"\u0081"},
        {"157", u"\u009D"}, {"65", u"A"},       {"233", u"\u00E9"}, {"8364", u"\u20AC"},
        {"128512", u"\U0001F600"},
    };
    for (const auto& [digits, expected] : cases) {
        SCOPED_TRACE(digits);
        D()->Clear();
        Build({u"ab"});
        CaretAt(0, 2);
        AltCode(digits, u'?');
        EXPECT_EQ(D()->GetItemTextW(0), u"a" + expected + u"b");
    }
}

TEST_F(EditorKeysTest, AltCodesNeedAStartWithZeroAndTheCharacterInTheSameCall) {
    Build({u"ab"});
    // Without Alt+keypad 0 first, digits collect nothing: the platform's character is typed.
    CaretAt(0, 2);
    Key(fmx::vkShift, 0, kShift);
    Key(97, 0, kAlt);
    Key(98, 0, kAlt);
    Key(104, u'?', kAlt);
    EXPECT_EQ(D()->GetItemTextW(0), u"a?b");
    // The character in a separate call (Key 0) comes after the code was reset.
    AltCode("128", 0);
    Type(u'!');
    EXPECT_EQ(D()->GetItemTextW(0), u"a?!b");
    // With the platform's conversion chosen, its character is typed.
    E->SetEditorOptions(TRVEditorOptions{rvoAlt0CodesUseKeyboardCodepage});
    AltCode("128", u'$');
    EXPECT_EQ(D()->GetItemTextW(0), u"a?!$b");
    // A surrogate code types nothing at all.
    E->SetEditorOptions(TRVEditorOptions{});
    Key(fmx::vkShift, 0, kShift);
    AltCode("55357", u'?');
    EXPECT_EQ(D()->GetItemTextW(0), u"a?!$b");
    // A code past the last code point is dropped; the platform's character is typed.
    AltCode("1114112", u'%');
    EXPECT_EQ(D()->GetItemTextW(0), u"a?!$%b");
}

TEST_F(EditorKeysTest, UndoRedoShortcuts) {
    Build({u"ab"});
    CaretAt(0, 3);
    Type(u'c');
    EXPECT_EQ(Key(kKeyZ, 0, kCtrl), 0);
    EXPECT_EQ(Doc(), "ab/0/0");
    EXPECT_EQ(Key(kKeyZ, 0, kCtrlShift), 0);
    EXPECT_EQ(Doc(), "abc/0/0");
    EXPECT_EQ(Key(fmx::vkBack, 0, kAlt), 0);
    EXPECT_EQ(Doc(), "ab/0/0");
    EXPECT_EQ(Key(fmx::vkBack, 0, fmx::TShiftState{fmx::ssAlt, fmx::ssShift}), 0);
    EXPECT_EQ(Doc(), "abc/0/0");
}

// ---------------------------------------------------------------- Esc and Ctrl

TEST_F(EditorKeysTest, CtrlMakesHyperlinksLiveUntilItIsReleased) {
    Style->TextStyles()->GetItem(1)->SetJump(true);
    D()->AddNL(u"see ", 0, 0);
    D()->AddNL(u"link", 1, -1);
    E->Format();
    const auto live = [this] { return D()->GetAbsoluteRootData()->GetFlags().Contains(rvflUseJumps); };
    ASSERT_FALSE(live());
    Key(fmx::vkControl, 0, kCtrl);
    EXPECT_TRUE(live());
    Word k = fmx::vkControl;
    char16_t ch = 0;
    E->KeyUp(k, ch, kNone);
    EXPECT_FALSE(live());
    // Without the option Ctrl does nothing.
    E->SetEditorOptions(TRVEditorOptions{});
    Key(fmx::vkControl, 0, kCtrl);
    EXPECT_FALSE(live());
}

// A Ctrl shortcut of the window (Ctrl+B) sets the style of the text typed next while Ctrl is
// held; releasing Ctrl afterwards, or saving, leaves that style as it is: the caret has not
// moved. With hyperlinks made live by Ctrl and without.
TEST_F(EditorKeysTest, CtrlReleaseAndSavingKeepTheStyleOfTheTextTypedNext) {
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = StyleNo == 0 ? UserData : StyleNo;
    };
    const struct {
        const char* Name;
        bool CtrlJumps;
        bool Save;
    } cases[] = {{"Ctrl released, live links", true, false}, {"Ctrl released, no live links", false, false},
        {"saved as RTF while Ctrl is held", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        D()->Clear();
        E->SetEditorOptions(c.CtrlJumps ? TRVEditorOptions{rvoCtrlJumps} : TRVEditorOptions{});
        Build({u"ab"});
        CaretAt(0, 3);
        ASSERT_EQ(E->CurTextStyleNo(), 0);
        Key(fmx::vkControl, 0, kCtrl);
        // What the window's Ctrl+B does with nothing selected: the style for typing becomes 1.
        E->ApplyStyleConversion(1, true);
        ASSERT_EQ(E->CurTextStyleNo(), 1);
        if (c.Save) {
            rtl::TMemoryStream s;
            EXPECT_TRUE(E->SaveRTFToStream(&s, false));
            EXPECT_EQ(E->CurTextStyleNo(), 1);
        }
        Word k = fmx::vkControl;
        char16_t ch = 0;
        E->KeyUp(k, ch, kNone);
        EXPECT_EQ(E->CurTextStyleNo(), 1);
        Type(u'c');
        EXPECT_EQ(Doc(), "ab/0/0 c/1/0[S]");
    }
}

// The style chosen for the text typed next (what the window's Ctrl+B does with nothing selected)
// belongs to the caret: what leaves the caret where it is keeps it (Shift alone, a capital typed
// with Shift, Caps Lock, scrolling either way, the editor getting the focus again); what moves
// the caret drops it (a caret key, also with Shift).
TEST_F(EditorKeysTest, TheStyleOfTheTextTypedNextStaysUntilTheCaretMoves) {
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = StyleNo == 0 ? UserData : StyleNo;
    };
    constexpr Word kCapsLock = 20;
    const struct {
        const char* Name;
        std::function<void()> Then;
        char16_t Typed;
        bool Kept;
    } cases[] = {
        {"a capital typed with Shift", [this] { Key(fmx::vkShift, 0, kShift); Key(kKeyA, u'A', kShift); }, 0, true},
        {"Shift pressed alone", [this] { Key(fmx::vkShift, 0, kShift); }, u'c', true},
        {"Caps Lock", [this] { Key(kCapsLock); Key(kKeyA, u'A'); }, 0, true},
        {"scrolled down", [this] { E->DoVScrolled(); }, u'c', true},
        {"scrolled sideways", [this] { E->DoHScrolled(); }, u'c', true},
        {"the focus back", [this] { E->DoExit(); E->DoEnter(); }, u'c', true},
        {"Left and Right", [this] { Key(fmx::vkLeft); Key(fmx::vkRight); }, u'c', false},
        {"Shift+Left and Right", [this] { Key(fmx::vkLeft, 0, kShift); Key(fmx::vkRight); }, u'c', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        D()->Clear();
        Build({u"ab"});
        CaretAt(0, 3);
        E->ApplyStyleConversion(1, true);
        ASSERT_EQ(E->CurTextStyleNo(), 1);
        c.Then();
        if (c.Typed) Type(c.Typed);
        EXPECT_EQ(E->CurTextStyleNo(), c.Kept ? 1 : 0);
        const std::string typed = c.Typed ? std::string(1, char(c.Typed)) : std::string("A");
        EXPECT_EQ(Doc(), c.Kept ? "ab/0/0 " + typed + "/1/0[S]" : "ab" + typed + "/0/0");
    }
}

// A run typed behind a new text style is one undo step, its first character (an item of its own)
// included: one Undo takes it all back, one Redo puts it all back, and the next Undo takes it
// again. What moves the caret in between, or a second style change, starts a new step.
TEST_F(EditorKeysTest, ARunTypedInANewStyleIsOneUndoStep) {
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = UserData;
    };
    // The text of the document with the style of each run: "{1}" where style 1 starts, "|"
    // between paragraphs.
    const auto runs = [this] {
        std::string r;
        Integer last = 0;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            if (i > 0 && D()->IsParaStart(i)) r += "|";
            const Integer no = D()->GetItemStyle(i);
            if (no != last && !D()->GetItemTextW(i).empty()) r += "{" + std::to_string(no) + "}";
            if (!D()->GetItemTextW(i).empty()) last = no;
            r += Narrow(D()->GetItemText(i));
        }
        return r;
    };
    // Keys: letters and spaces are typed; '1' and '0' choose style 1 or 0 for the text typed
    // next; '<' and '>' are Left and Right; 'Z' is Ctrl+Z, 'Y' Ctrl+Shift+Z.
    const auto keys = [this](const char* Keys) {
        for (const char* k = Keys; *k; ++k) {
            switch (*k) {
                case '0': case '1': E->ApplyStyleConversion(*k - '0', true); break;
                case '<': Key(fmx::vkLeft); break;
                case '>': Key(fmx::vkRight); break;
                case 'Z': Key(kKeyZ, 0, kCtrl); break;
                case 'Y': Key(kKeyZ, 0, kCtrlShift); break;
                default: Type(char16_t(*k)); break;
            }
        }
    };
    const struct {
        const char* Name;
        std::u16string Para;
        Integer Offs;  // the caret in the paragraph
        const char* Keys;
        const char* Want;
    } cases[] = {
        {"at the end of a paragraph", u"first ", 7, "1secondZ", "first "},
        {"redone whole", u"first ", 7, "1secondZY", "first {1}second"},
        {"undone again after the redo", u"first ", 7, "1secondZYZ", "first "},
        {"typed on after the redo", u"first ", 7, "1secondZYabcZ", "first {1}second"},
        {"inside a word", u"ab", 2, "1xyzZ", "ab"},
        {"inside a word, redone", u"ab", 2, "1xyzZY", "a{1}xyz{0}b"},
        {"one character", u"ab", 3, "1xZ", "ab"},
        {"two styles: two steps", u"ab", 3, "1cd0efZ", "ab{1}cd"},
        {"two styles: both undone", u"ab", 3, "1cd0efZZ", "ab"},
        {"the caret moved: the run after it is a step of its own", u"ab", 3, "1cd<>efZ", "ab{1}cd"},
        {"the caret moved before the run went on", u"ab", 3, "1c<>deZ", "ab{1}c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        D()->Clear();
        E->ClearUndo();
        E->ClearRedo();
        Build({c.Para});
        CaretAt(0, c.Offs);
        keys(c.Keys);
        EXPECT_EQ(runs(), c.Want);
    }
}

// With a limited undo list the first character of the run may be dropped as the oldest step: the
// rest of the run is then undone alone, and nothing else with it.
TEST_F(EditorKeysTest, ARunWhoseFirstCharacterLeftALimitedUndoListIsUndoneAlone) {
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = UserData;
    };
    E->SetUndoLimit(1);
    Build({u"ab"});
    CaretAt(0, 3);
    E->ApplyStyleConversion(1, true);
    for (char16_t ch : std::u16string(u"cde")) Type(ch);
    Key(kKeyZ, 0, kCtrl);
    EXPECT_EQ(Doc(), "ab/0/0 c/1/0[S]");
    EXPECT_EQ(E->UndoAction(), rvutNone);
}

// Esc while a picture is being resized with the mouse ends the resize and does nothing else:
// the selection stays, and the release that follows resizes nothing.
TEST_F(EditorKeysTest, EscDuringAResizeCancelsIt) {
    D()->AddNL(u"ab", 0, 0);
    fmx::TBitmap bmp(40, 20);
    auto* pic = new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
    pic->ParaNo = -1;
    D()->AddItem(u"", pic);
    D()->AddNL(u"cd", 0, -1);
    E->Format();
    Select(1, 0, 1, 1);
    TRVItemResizer* r = D()->Resizer();
    ASSERT_NE(r, nullptr);
    TRVCoord x = 0, y = 0;
    r->GetResizeHandleCoords(rvrhRight, true, D()->GetPixelsPerInch(), x, y);
    const float hx = r->DrawItem()->GetObjectLeft() + x - D()->GetHOffs();
    const float hy = r->DrawItem()->GetObjectTop() + y - D()->GetVOffs();
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, hx, hy);
    D()->MouseMove({fmx::ssLeft}, hx + 30, hy);
    ASSERT_TRUE(D()->Resizer()->Dragging());
    EXPECT_EQ(Key(fmx::vkEscape), 0);
    EXPECT_FALSE(D()->Resizer()->Dragging());
    EXPECT_EQ(Sel(), "1:0-1:1");
    D()->MouseUp(fmx::mbLeft, {}, hx + 30, hy);
    EXPECT_EQ(pic->ImageWidth, 0);
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_EQ(Changes, 0);
    // Without a resize, Esc is a key without meaning: the selection stays.
    Key(fmx::vkEscape);
    EXPECT_EQ(Sel(), "1:0-1:1");
    EXPECT_EQ(Doc(), "ab/0/0 /-3/0[S] cd/0/0[S]");
}

}  // namespace
