// Mixed edit sequences on the editor control, undone and redone step by step. Each row of the
// table starts from a small document and runs a sequence of edits through the control's own
// entry points (typed characters, Enter, Shift+Enter, Backspace, Delete, copy and paste, text
// and paragraph styles, pictures); the document is saved as RVF after every edit. Undo must then
// walk back through exactly those documents, one step at a time, to the bytes of the start, and
// redo must walk forward again to the bytes after the last edit. The layout check of the test
// build runs after every formatting pass on the way (tests/support/main.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "test_editor_paste_fixture.h"

using namespace pastetest;

namespace {

// The steps, separated by spaces ("_" in a word stands for a space):
//   'abc       types a, b and c, one key each
//   Enter, ShiftEnter, Back, Del   the keys
//   @i.o       the caret at offset o of item i; @i.o-j.p selects from there to item j offset p
//   Copy       copies the selection
//   Paste      pastes the clipboard; Paste:ab|cd puts the text "ab", a line end, "cd" there first
//   T2, P1     applies text style 2, paragraph style 1 to the selection
//   Pic        inserts a 30 x 20 picture
struct TSequence {
    const char* Name;
    const char* Start;  // "text/style/para" words, "_" for an empty text
    const char* Steps;
    const char* After;  // the document after the steps, as Dump shows it
};

const TSequence Sequences[] = {
    {"typing and Enter at the end and in the middle", "abc/0/0", "@0.4 'de Enter 'fg @0.2 Enter 'x",
        "a/0/0 xbcde/0/0 fg/0/0"},
    {"Shift+Enter, Backspace and Delete across the breaks", "ab/0/0 cd/0/0",
        "@1.1 Back 'x ShiftEnter 'y @0.2 Del Del Back", "/0/0 ycd/0/0[B]"},
    {"Backspace and Delete over whole items and paragraphs", "one/0/0 two/1/-1 three/0/0",
        "@1.4 Back Back Back Back Del @0.1 Del Del 'O", "Othree/0/0"},
    {"pasted text of several lines in the middle of a word", "hello/0/0", "@0.3 Paste:XY|Z 'q Enter Paste:W",
        "heXY/0/0 Zq/0/0 Wllo/0/0"},
    {"a copied range of styled paragraphs pasted elsewhere", "Alpha/0/0 Beta/1/-1 Gamma/2/1",
        "@0.3-2.3 Copy @2.6 Paste 'z", "Alpha/0/0 Beta/1/0[S] Gamma/2/1 pha/0/1[S] Beta/1/1[S] Gaz/2/1"},
    {"text and paragraph styles on selections, then typing in them", "abcdef/0/0 ghij/0/0",
        "@0.2-0.5 T1 @0.3 'X @0.1-1.3 P2 @1.2-1.4 T3 @1.3 Back", "aX/0/2 cd/3/2[S] ef/0/2[S] ghij/0/0"},
    {"a picture among the text, deleted again and replaced", "abcd/0/0",
        "@0.3 Pic 'x @0.3 Enter Pic @2.1 Back Back",
        "ab/0/0 xcd/0/0"},
    // Typing over a selection is two undo steps (the deletion, then the character), so the
    // selection is deleted as a step of its own here.
    {"a selection that spans paragraphs and a picture deleted, then typing", "first/0/0 second/1/0",
        "@0.6 Pic @0.3-2.4 Del 'Ne Enter 'w", "fi/0/0 Ne/1/0[S] wond/1/0"},
    // The paragraphs joined by deleting the selection keep the first one's style, also for a
    // character typed into the emptied item before a line break.
    {"a selection from a paragraph's start into the next one deleted before a line break, then typing",
        "first/0/2 second/1/0", "@1.4 ShiftEnter @0.1-1.4 Del 'x ShiftEnter",
        "x/1/2 /1/2[B] ond/1/2[B]"},
    {"edits where lines wrap", "aaaa_bbbb_cccc_dddd_eeee_ffff_gggg_hhhh_iiii_jjjj_kkkk_llll/0/0",
        "@0.40 'x_yz Back @0.36 Enter @1.1 Back 'Q @0.45 Del Del ShiftEnter",
        "aaaa_bbbb_cccc_dddd_eeee_ffff_gggg_Qhhhhx_y_/0/0 ii_jjjj_kkkk_llll/0/0[B]"},
    {"a style applied across the wrap, then Enter and paste there", "aaaa_bbbb_cccc_dddd_eeee_ffff_gggg_hhhh_iiii/0/0",
        "@0.35-0.45 T2 @1.3 Enter @2.1 Paste:ww_vv 'u",
        "aaaa_bbbb_cccc_dddd_eeee_ffff_gggg/0/0 _h/2/0[S] ww_vvuhhh_iiii/2/0"},
    {"an empty paragraph made, styled, filled and removed", "ab/0/0 cd/0/0",
        "@0.3 Enter Enter P1 'z Back Back Back Del", "abcd/0/0"},
};

// A step of a sequence that changed the document: its RVF bytes and its dump.
struct TState {
    std::string Step, Rvf, Dump;
};

class EditSequences : public PasteTest {
protected:
    void SetUp() override {
        PasteTest::SetUp();
        // Paragraph styles that change the layout: centred, indented, justified.
        Style->ParaStyles()->Items(1)->SetAlignment(rvaCenter);
        Style->ParaStyles()->Items(2)->SetLeftIndent(40);
        Style->ParaStyles()->Items(3)->SetAlignment(rvaJustify);
    }

    // Builds Words ("_" is a space inside a word, an empty text alone) into a new editor.
    void Start(const std::string& Words) {
        E = MakeEditor();
        for (const std::string& w : editdatatest::SplitWords(Words)) {
            editdatatest::TTextWord t;
            ASSERT_TRUE(editdatatest::ParseTextWord(w, t)) << w;
            std::u16string text = t.Text == "_" ? u"" : Spaces(t.Text);
            E->RVData->AddNL(text, t.StyleNo, t.ParaNo);
        }
        E->Format();
    }
    static std::u16string Spaces(const std::string& S) {
        std::u16string r;
        for (char c : S) r += c == '_' ? u' ' : char16_t(c);
        return r;
    }
    // The items as "text/style/para[flags]" (flags S: continues the line, B: line break), spaces
    // in texts as "_", non-text items with no text.
    std::string Shown() {
        TCustomRVData* d = E->RVData.get();
        std::string r;
        for (Integer i = 0; i < d->ItemCount(); ++i) {
            TCustomRVItemInfo* it = d->GetItem(i);
            std::string text = d->GetItemStyle(i) >= 0 ? Narrow(d->GetItemText(i)) : std::string();
            for (char& c : text)
                if (c == ' ') c = '_';
            if (!r.empty()) r += ' ';
            r += text + "/" + std::to_string(it->StyleNo) + "/" + std::to_string(it->ParaNo);
            std::string f;
            if (it->SameAsPrev()) f += 'S';
            if (it->BR()) f += 'B';
            if (!f.empty()) r += "[" + f + "]";
        }
        return r;
    }
    void Key(Word K, char16_t C = 0, fmx::TShiftState Shift = {}) { E->KeyDown(K, C, Shift); }

    // Runs one step; false (with a failure) for a step the table does not know.
    bool Run(const std::string& Step) {
        if (Step[0] == '\'') {
            // The characters typed one after another are one undo step.
            for (size_t i = 1; i < Step.size(); ++i) Key(0, Step[i] == '_' ? u' ' : char16_t(Step[i]));
            Record(Step);
            return true;
        }
        if (Step == "Enter") {
            Key(fmx::vkReturn);
        } else if (Step == "ShiftEnter") {
            Key(fmx::vkReturn, 0, fmx::TShiftState{fmx::ssShift});
        } else if (Step == "Back") {
            Key(fmx::vkBack);
        } else if (Step == "Del") {
            Key(fmx::vkDelete);
        } else if (Step[0] == '@') {
            int a = 0, b = 0, c = 0, d = 0;
            if (std::sscanf(Step.c_str(), "@%d.%d-%d.%d", &a, &b, &c, &d) == 4)
                Select(E, a, b, c, d);
            else if (std::sscanf(Step.c_str(), "@%d.%d", &a, &b) == 2)
                Caret(E, a, b);
            else
                return false;
        } else if (Step == "Copy") {
            E->Copy();
        } else if (Step.rfind("Paste", 0) == 0) {
            if (Step.size() > 6) {
                std::string text;
                for (char c : Step.substr(6)) text += c == '|' ? std::string("\r\n") : std::string(1, c == '_' ? ' ' : c);
                fmx::TClipboardContent content;
                content.Set("text/plain", text);
                PutClipboard(content);
            }
            E->Paste();
        } else if (Step.size() == 2 && Step[0] == 'T') {
            E->ApplyTextStyle(Step[1] - '0');
        } else if (Step.size() == 2 && Step[0] == 'P') {
            E->ApplyParaStyle(Step[1] - '0');
        } else if (Step == "Pic") {
            fmx::TBitmap bmp(30, 20);
            bmp.Clear(0xFF3366AAu);
            E->InsertPicture(u"", TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline, 0, 0);
        } else {
            return false;
        }
        Record(Step);
        return true;
    }

    // Keeps the document after Step when the step changed it.
    void Record(const std::string& Step) {
        std::string rvf = Rvf(E);
        if (States.empty() || rvf != States.back().Rvf) States.push_back({Step, rvf, Shown()});
    }

    // Compares the document with state No after an undo or redo (What says which); false when
    // they differ.
    bool Expect(size_t No, const std::string& What) {
        const TState& s = States[No];
        const std::string shown = Shown();
        EXPECT_EQ(shown, s.Dump) << What << " should give the document after \"" << s.Step << "\"";
        if (shown != s.Dump) return false;
        const bool same = Rvf(E) == s.Rvf;
        EXPECT_TRUE(same) << What << ": the same items, other RVF bytes than after \"" << s.Step << "\"";
        return same;
    }

    std::vector<TState> States;
    // Runs the first Count rows of the table.
    void RunRows(size_t Count);
};

}  // namespace

TEST_F(EditSequences, UndoWalksBackToTheStartAndRedoToTheEnd) { RunRows(std::size(Sequences)); }

void EditSequences::RunRows(size_t Count) {
    for (size_t row = 0; row < Count; ++row) {
        const TSequence& q = Sequences[row];
        SCOPED_TRACE(q.Name);
        States.clear();
        Start(q.Start);
        Record("start");
        for (const std::string& step : editdatatest::SplitWords(q.Steps)) ASSERT_TRUE(Run(step)) << step;
        EXPECT_EQ(Shown(), q.After);

        // Back, one step at a time, through every document the steps made.
        size_t at = States.size() - 1;
        int undos = 0;
        while (E->UndoAction() != rvutNone && undos < 200) {
            ++undos;
            E->Undo();
            if (at == 0) {
                ADD_FAILURE() << "undo goes on after the start";
                break;
            }
            --at;
            if (!Expect(at, "undo " + std::to_string(undos))) break;
        }
        EXPECT_EQ(at, 0u) << "undo stopped early";
        if (!(Rvf(E) == States[0].Rvf)) {
            ADD_FAILURE() << "after undoing everything, other RVF bytes than at the start";
            continue;
        }

        // Forward again to the document after the last step.
        int redos = 0;
        while (E->RedoAction() != rvutNone && redos < 200) {
            ++redos;
            E->Redo();
            if (at + 1 >= States.size()) {
                ADD_FAILURE() << "redo goes on after the end";
                break;
            }
            ++at;
            if (!Expect(at, "redo " + std::to_string(redos))) break;
        }
        EXPECT_EQ(at, States.size() - 1) << "redo stopped early";
        EXPECT_TRUE(Rvf(E) == States.back().Rvf) << "after redoing everything";
        EXPECT_EQ(Shown(), q.After);
        if (HasFailure()) continue;
    }
}
