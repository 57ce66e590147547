// Undo and redo after a word wider than the editor: the word is split by Enter and joined again
// by Backspace, then every step is undone and redone. The editor measures with real fonts (the
// default style sheet over the framework's drawing interface) in a window 600 pixels wide, so
// that a word of 76 letters or more is wider than the line. After every undo and every redo the
// saved RVF bytes must be those recorded when the document was in that state, and no call may
// throw.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "layout/fmxRVEditRootProps.h"
#include "fmx/TextService.h"
#include "rtl/SysUtils.h"
#include "support/RVTestFailureMode.h"

namespace {

using editortest::EditorControlTest;

class LongWordUndo : public EditorControlTest {
protected:
    void SetUp() override {
        // A text-input service, as the editor has in a widget application: every selection
        // change tells it the text at the caret, also while an undo formats the document again.
        const TRVEditRootProperties::TTextServiceFactory saved = TRVEditRootProperties::TextServiceFactory;
        TRVEditRootProperties::TextServiceFactory = [](rtl::TObject*, bool) -> std::unique_ptr<rtl::TObject> {
            return std::make_unique<fmx::TTextService>(nullptr, true);
        };
        EditorControlTest::SetUp();
        TRVEditRootProperties::TextServiceFactory = saved;
        // The default sheet: its graphic interface measures with the real fonts.
        auto style = std::make_unique<TRVStyle>();
        if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
        if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        E->SetStyle(style.get());
        Style = std::move(style);
        E->SetBounds(0, 0, 600, 300);
    }
    std::string Rvf() {
        TRVMemoryStream s;
        EXPECT_TRUE(E->SaveRVFToStream(&s, false));
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
    Word Key(Word AKey, char16_t AChar = 0) {
        E->KeyDown(AKey, AChar, {});
        return AKey;
    }
};

// The word inserted into an empty editor, the caret in its middle, Enter, Backspace; then Undo
// until the undo list is empty, and Redo until the redo list is empty. The states are recorded on the
// way forward; undo walks them back, redo forward again.
TEST_F(LongWordUndo, UndoAndRedoGiveBackEveryStateOfSplittingAndJoining) {
    for (Integer letters : {60, 76, 160, 100000}) {
        SCOPED_TRACE(letters);
        E->Clear();
        E->ClearUndo();
        // The word is inserted into an empty document as typing or pasting does (one step).
        D()->AddNL(u"", 0, 0);
        E->Format();
        std::vector<std::string> states{Rvf()};
        ASSERT_NO_THROW(E->InsertText(std::u16string(std::size_t(letters), u'a')));
        ASSERT_EQ(D()->GetItemTextW(0).size(), std::size_t(letters));
        states.push_back(Rvf());
        const Integer middle = letters / 2 + 1;
        Caret(0, middle);
        ASSERT_NO_THROW(Key(fmx::vkReturn));
        ASSERT_EQ(E->ItemCount(), 2);
        states.push_back(Rvf());
        ASSERT_NO_THROW(Key(fmx::vkBack));
        ASSERT_EQ(E->ItemCount(), 1);
        ASSERT_EQ(D()->GetItemTextW(0).size(), std::size_t(letters));
        states.push_back(Rvf());

        // Undo back to the start: every state in reverse.
        Integer step = Integer(states.size()) - 1;
        while (E->UndoAction() != rvutNone) {
            ASSERT_GT(step, 0) << "more undo steps than edits";
            ASSERT_NO_THROW(E->Undo());
            --step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after undo back to state " << step;
        }
        EXPECT_EQ(step, 0);
        // Redo forward to the end.
        while (E->RedoAction() != rvutNone) {
            ASSERT_LT(step + 1, Integer(states.size())) << "more redo steps than edits";
            ASSERT_NO_THROW(E->Redo());
            ++step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after redo to state " << step;
        }
        EXPECT_EQ(step, Integer(states.size()) - 1);
        // The editor goes on working.
        ASSERT_NO_THROW(E->Clear());
        ASSERT_NO_THROW(D()->AddNL(u"after", 0, 0));
        ASSERT_NO_THROW(E->Format());
        EXPECT_EQ(E->ItemCount(), 1);
    }
}

// The same with the word typed letter by letter (one typing step, undone at once).
TEST_F(LongWordUndo, UndoAfterATypedWordGivesBackEveryState) {
    for (Integer letters : {76, 160}) {
        SCOPED_TRACE(letters);
        E->Clear();
        E->ClearUndo();
        D()->AddNL(u"", 0, 0);
        E->Format();
        Caret(0, 1);
        std::vector<std::string> states{Rvf()};
        for (Integer i = 0; i < letters; ++i) ASSERT_NO_THROW(Key(0, u'a'));
        states.push_back(Rvf());
        Caret(0, letters / 2 + 1);
        ASSERT_NO_THROW(Key(fmx::vkReturn));
        states.push_back(Rvf());
        ASSERT_NO_THROW(Key(fmx::vkBack));
        ASSERT_EQ(E->ItemCount(), 1);
        states.push_back(Rvf());
        Integer step = Integer(states.size()) - 1;
        while (E->UndoAction() != rvutNone) {
            ASSERT_GT(step, 0);
            ASSERT_NO_THROW(E->Undo());
            --step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after undo back to state " << step;
        }
        EXPECT_EQ(step, 0);
        while (E->RedoAction() != rvutNone) {
            ASSERT_LT(step + 1, Integer(states.size()));
            ASSERT_NO_THROW(E->Redo());
            ++step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after redo to state " << step;
        }
        EXPECT_EQ(step, Integer(states.size()) - 1);
    }
}

// ---------------------------------------------------------------- every edit inside long words

// One editing step of a case: the caret or a selection placed at character positions of the
// document's text (paragraphs joined by '\n', counted from 0), then a key, typed characters, a
// text insertion (as pasting plain text does) or an RVF insertion of a piece of the document (as
// pasting RVF does).
struct TLongWordStep {
    enum TKind { Caret, Select, Key, Type, Insert, PasteRVF } Kind;
    Integer A = 0, B = 0;  // positions (Caret: A; Select: A..B; PasteRVF: the copied range A..B)
    Word KeyCode = 0;
    std::u16string Text;
};

struct TLongWordCase {
    const char* Name;
    // The document: paragraphs separated by '\n'; "W" stands for a word of WordLetters letters,
    // "V" for another one of the same length.
    std::u16string Document;
    Integer WordLetters;
    std::vector<TLongWordStep> Steps;
};

std::ostream& operator<<(std::ostream& Out, const TLongWordCase& C) { return Out << C.Name; }

// A word whose letters differ along its length, so that a piece put back in the wrong place
// shows in the bytes.
std::u16string LongWordOf(Integer Letters, char16_t First) {
    std::u16string w;
    for (Integer i = 0; i < Letters; ++i) w.push_back(char16_t(First + (i * 7 + i / 26) % 26));
    return w;
}

TLongWordStep CaretStep(Integer Pos) { return {TLongWordStep::Caret, Pos, 0, 0, {}}; }
TLongWordStep SelectStep(Integer From, Integer To) { return {TLongWordStep::Select, From, To, 0, {}}; }
TLongWordStep KeyStep(Word K) { return {TLongWordStep::Key, 0, 0, K, {}}; }
TLongWordStep TypeStep(std::u16string T) { return {TLongWordStep::Type, 0, 0, 0, std::move(T)}; }
TLongWordStep InsertStep(std::u16string T) { return {TLongWordStep::Insert, 0, 0, 0, std::move(T)}; }
TLongWordStep PasteRVFStep(Integer From, Integer To) { return {TLongWordStep::PasteRVF, From, To, 0, {}}; }

const Word kLwEnter = fmx::vkReturn, kLwBack = fmx::vkBack, kLwDelete = fmx::vkDelete;

class LongWordEdits : public LongWordUndo, public ::testing::WithParamInterface<TLongWordCase> {
protected:
    // The item and offset (1-based, as the editor's) of a character position of the text.
    void ItemAt(Integer Pos, Integer& ItemNo, Integer& Offs) {
        Integer p = 0;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            if (i > 0 && D()->IsParaStart(i)) ++p;  // the paragraph break
            const Integer len = Integer(D()->GetItemTextW(i).size());
            const bool lastOfPara = i + 1 == D()->ItemCount() || D()->IsParaStart(i + 1);
            if (Pos >= p && (Pos < p + len || (Pos == p + len && lastOfPara))) {
                ItemNo = i;
                Offs = Pos - p + 1;
                return;
            }
            p += len;
        }
        ItemNo = D()->ItemCount() - 1;
        Offs = Integer(D()->GetItemTextW(ItemNo).size()) + 1;
    }
    void RunCase(const TLongWordCase& C);
    void Run(const TLongWordStep& S) {
        Integer i1 = 0, o1 = 0, i2 = 0, o2 = 0;
        switch (S.Kind) {
        case TLongWordStep::Caret:
            ItemAt(S.A, i1, o1);
            Caret(i1, o1);
            break;
        case TLongWordStep::Select:
            ItemAt(S.A, i1, o1);
            ItemAt(S.B, i2, o2);
            D()->SetSelectionBounds(i1, o1, i2, o2);
            D()->DoOnSelection(false);
            break;
        case TLongWordStep::Key: {
            Word k = S.KeyCode;
            char16_t ch = 0;
            E->KeyDown(k, ch, {});
            break;
        }
        case TLongWordStep::Type:
            for (char16_t c : S.Text) {
                Word k = 0;
                char16_t ch = c;
                E->KeyDown(k, ch, {});
            }
            break;
        case TLongWordStep::Insert:
            E->InsertText(S.Text);
            break;
        case TLongWordStep::PasteRVF: {
            // The piece is copied from the document as it is now, then inserted at the caret
            // the step before left.
            Integer ci = 0, co = 0;
            D()->GetSelectionBounds(ci, co, i2, o2, true);
            ItemAt(S.A, i1, o1);
            ItemAt(S.B, i2, o2);
            D()->SetSelectionBounds(i1, o1, i2, o2);
            TRVMemoryStream piece;
            ASSERT_TRUE(E->SaveRVFToStream(&piece, true));
            D()->SetSelectionBounds(ci, co, ci, co);
            D()->DoOnSelection(false);
            piece.SetPosition(0);
            ASSERT_TRUE(E->InsertRVFFromStreamEd(&piece));
            break;
        }
        }
    }
};

// Every step is undone and redone one at a time: after each undo and each redo the saved RVF
// must be the bytes recorded when the document was in that state. The characters of one typing
// step are one undo step (undo removes them together). The test program runs the failure hook in
// abort mode, so an internal error that the editor's last guard catches fails it too.
TEST_P(LongWordEdits, UndoAndRedoGiveBackEveryState) {
    for (Integer width : {600, 230, 97}) {
        SCOPED_TRACE(width);
        E->SetBounds(0, 0, width, 300);
        RunCase(GetParam());
        if (HasFatalFailure()) return;
    }
}

void LongWordEdits::RunCase(const TLongWordCase& c) {
    const std::u16string w = LongWordOf(c.WordLetters, u'a'), v = LongWordOf(c.WordLetters, u'k');
    E->Clear();
    E->ClearUndo();
    std::u16string para;
    auto flush = [&] {
        D()->AddNL(para, 0, 0);
        para.clear();
    };
    for (char16_t ch : c.Document) {
        if (ch == u'\n')
            flush();
        else if (ch == u'W')
            para += w;
        else if (ch == u'V')
            para += v;
        else
            para.push_back(ch);
    }
    flush();
    E->Format();
    std::vector<std::string> states{Rvf()};
    for (const TLongWordStep& s : c.Steps) {
        if (s.Kind == TLongWordStep::Type) {
            // Typing over a selection deletes it first, as a step of its own: that state is
            // counted but not compared (the undo after it must give back the selection's text).
            if (E->SelectionExists()) states.push_back({});
            for (char16_t ch : s.Text) ASSERT_NO_THROW(Run(TypeStep(std::u16string(1, ch))));
            states.push_back(Rvf());
            continue;
        }
        ASSERT_NO_THROW(Run(s));
        if (s.Kind == TLongWordStep::Caret || s.Kind == TLongWordStep::Select) continue;
        const std::string now = Rvf();
        ASSERT_NE(now, states.back()) << "a step changed nothing";
        states.push_back(now);
    }
    Integer step = Integer(states.size()) - 1;
    while (E->UndoAction() != rvutNone) {
        ASSERT_GT(step, 0) << "more undo steps than edits";
        ASSERT_NO_THROW(E->Undo());
        --step;
        if (!states[std::size_t(step)].empty())
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after undo back to state " << step;
    }
    EXPECT_EQ(step, 0);
    while (E->RedoAction() != rvutNone) {
        ASSERT_LT(step + 1, Integer(states.size())) << "more redo steps than edits";
        ASSERT_NO_THROW(E->Redo());
        ++step;
        if (!states[std::size_t(step)].empty())
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after redo to state " << step;
    }
    EXPECT_EQ(step, Integer(states.size()) - 1);
    // Undo once more after the redo, as a user going back and forth does.
    if (step > 0) {
        ASSERT_NO_THROW(E->Undo());
        if (!states[std::size_t(step - 1)].empty()) EXPECT_EQ(Rvf(), states[std::size_t(step - 1)]);
    }
}

// W is 150 letters (two lines and a half of the 600-pixel editor), Wl 400 (six lines); the word
// wraps near letter 60 (the first line's end) and 120. Positions count from 0.
const TLongWordCase kLongWordCases[] = {
    {"EnterNearStartThenBackspace", u"W", 150, {CaretStep(1), KeyStep(kLwEnter), KeyStep(kLwBack)}},
    {"EnterAtLineEndThenBackspace", u"W", 150, {CaretStep(60), KeyStep(kLwEnter), KeyStep(kLwBack)}},
    {"EnterEverySecondLineThenBackspaces", u"W", 400,
     {CaretStep(300), KeyStep(kLwEnter), CaretStep(130), KeyStep(kLwEnter), KeyStep(kLwBack), CaretStep(302),
      KeyStep(kLwBack)}},
    {"EnterBeforeLastLetterThenDelete", u"W", 150, {CaretStep(149), KeyStep(kLwEnter), CaretStep(149), KeyStep(kLwDelete)}},
    {"TwoEntersThenTwoBackspaces", u"W", 150,
     {CaretStep(75), KeyStep(kLwEnter), KeyStep(kLwEnter), KeyStep(kLwBack), KeyStep(kLwBack)}},
    {"EnterThenTypeThenBackspaces", u"W", 150,
     {CaretStep(75), KeyStep(kLwEnter), TypeStep(u"xy"), KeyStep(kLwBack), KeyStep(kLwBack), KeyStep(kLwBack)}},
    {"BackspacesInside", u"W", 150, {CaretStep(90), KeyStep(kLwBack), KeyStep(kLwBack), KeyStep(kLwBack)}},
    {"DeletesInside", u"W", 150, {CaretStep(58), KeyStep(kLwDelete), KeyStep(kLwDelete), KeyStep(kLwDelete)}},
    {"TypingInside", u"W", 150, {CaretStep(61), TypeStep(u"xyz")}},
    {"TypingASpaceInside", u"W", 150, {CaretStep(100), TypeStep(u" "), CaretStep(30), TypeStep(u"q r")}},
    {"TypingAtTheEndOfAWord", u"W", 150, {CaretStep(150), TypeStep(u"uvw"), KeyStep(kLwEnter), TypeStep(u"st")}},
    {"InsertedLinesInside", u"W", 150, {CaretStep(70), InsertStep(u"p\r\nq r\r\ns")}},
    {"InsertedLongTextInside", u"Hi W there", 150, {CaretStep(80), InsertStep(LongWordOf(100, u'm'))}},
    {"ReplacedSelectionAcrossTheWrap", u"W", 150, {SelectStep(50, 70), TypeStep(u"x")}},
    {"DeletedSelectionAcrossTheWrap", u"W", 150, {SelectStep(50, 125), KeyStep(kLwDelete)}},
    {"DeletedSelectionAcrossParagraphs", u"W\nV", 150, {SelectStep(100, 200), KeyStep(kLwBack)}},
    {"JoinedParagraphsOfLongWords", u"W\nV", 150, {CaretStep(150), KeyStep(kLwDelete), CaretStep(150), KeyStep(kLwEnter)}},
    {"BackspaceJoinsLongWords", u"W\nV", 150, {CaretStep(151), KeyStep(kLwBack), KeyStep(kLwBack)}},
    {"LongWordBetweenShortWords", u"Hello W world", 150,
     {CaretStep(80), KeyStep(kLwEnter), KeyStep(kLwBack), CaretStep(6), KeyStep(kLwBack), KeyStep(kLwEnter)}},
    {"PastedRVFPieceInside", u"W", 150, {CaretStep(65), PasteRVFStep(10, 90)}},
    {"PastedRVFParagraphsInside", u"W\nV", 150, {CaretStep(30), PasteRVFStep(120, 180)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LongWordEdits, ::testing::ValuesIn(kLongWordCases),
                         [](const ::testing::TestParamInfo<TLongWordCase>& I) { return std::string(I.param.Name); });

// ---------------------------------------------------------------- a step that fails part way

// A record whose undo fails, as a primitive that meets a document it does not expect does.
class TFailingRecord : public TRVUndoInfo {
public:
    void Undo(TCustomRVFormattedData*) override { throw rtl::EListError(u"List index out of bounds (1)"); }
};

using FailedUndo = EditorControlTest;

TEST_F(FailedUndo, IsRefusedAndTheEditorGoesOn) {
    BuildAndFormat("abcdef/0/0 ghi/0/0");
    // One step: the failing record first, then a deletion; undo runs them newest first, so the
    // deletion is undone before the failure.
    D()->BeginUndoSequence(rvutCustom, true);
    D()->UndoList->AddInfo(new TFailingRecord, nullptr);
    D()->Do_DeleteSubstring(0, 2, 3);
    E->Format();
    ASSERT_EQ(Dump(), "aef/0/0 ghi/0/0");
    const int beeps = Beeps, changes = Changes;
    // What the program does: the hook reports the programming error and the editor refuses the
    // step (test programs abort there).
    rvtest::TUnexpectedErrorModeScope programMode;
    ASSERT_NO_THROW(E->Undo());
    // Refused: nothing is left to undo or redo, the user hears it, and the change is announced.
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_EQ(E->RedoAction(), rvutNone);
    EXPECT_EQ(Beeps, beeps + 1);
    EXPECT_EQ(Changes, changes + 1);
    // The layout matches the items: every draw item belongs to an item and lies in its text.
    for (Integer i = 0; i < D()->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = D()->DrawItems->Get(i);
        ASSERT_LT(d->ItemNo, D()->ItemCount());
        ASSERT_LE(d->Offs - 1 + d->TextLength, Integer(D()->GetItemTextW(d->ItemNo).size()));
    }
    // The editor goes on working.
    ASSERT_NO_THROW(E->InsertText(u"x", false));
    ASSERT_NO_THROW(E->Undo());
    ASSERT_NO_THROW(E->Clear());
    ASSERT_NO_THROW(D()->AddNL(u"after", 0, 0));
    ASSERT_NO_THROW(E->Format());
    EXPECT_EQ(Dump(), "after/0/0");
}

}  // namespace
