// Typing where lines wrap: a space typed where a line is full is left out of the line's layout
// (it hangs after the line's end), and the caret must stay after it so that the next character
// follows the space. Text is typed key by key through TRodoVudaEdit::KeyDown into editors of
// many widths, and the document's text must be exactly what was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "document/fmxDLines.h"

namespace {

using editortest::EditorControlTest;

class TypingWrapTest : public EditorControlTest {
protected:
    // An editor Width wide holding Paras (one paragraph each, style 0), formatted, the caret at
    // the end of the first paragraph.
    void Start(float Width, const std::vector<std::u16string>& Paras) {
        E->SetBounds(0, 0, Width, 300);
        E->Clear();
        ASSERT_EQ(D()->ItemCount(), 0);
        for (const auto& p : Paras) D()->AddNL(p, 0, 0);
        E->Format();
        Caret(0, D()->GetOffsAfterItem(0));
    }
    void Type(const std::u16string& Text) {
        for (char16_t c : Text) {
            Word key = 0;
            char16_t ch = c;
            E->KeyDown(key, ch, {});
        }
    }
    void Backspace() {
        Word key = fmx::vkBack;
        char16_t ch = 0;
        E->KeyDown(key, ch, {});
    }
    // The text of the document, paragraphs joined by "|".
    std::u16string Text() {
        std::u16string s;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            if (i > 0 && D()->IsParaStart(i)) s += u'|';
            if (D()->GetItemStyle(i) >= 0) s += D()->GetItemTextW(i);
        }
        return s;
    }
    // The caret as "item.offset".
    std::string CaretPos() {
        return std::to_string(D()->GetCurItemNo()) + "." + std::to_string(D()->GetOffsetInCurItem());
    }
    // The narrowest editor in which Line fits on one line.
    float WidthThatFits(const std::u16string& Line) {
        for (float w = 20; w < 400; w += 1) {
            E->SetBounds(0, 0, w, 300);
            D()->Clear();
            D()->AddNL(Line, 0, 0);
            E->Format();
            if (D()->DrawItems->Count() == 1) {
                D()->Clear();
                return w;
            }
        }
        ADD_FAILURE() << "no width fits";
        return 400;
    }
};

// Every width from 30 to 200 in steps of 7: the typed sentence comes out exactly, every space
// where it was typed, also when it is typed again after Enter into a second paragraph.
TEST_F(TypingWrapTest, ASentenceTypedKeyByKeyKeepsEverySpaceAtEveryWidth) {
    const std::u16string sentence = u"This sentence is much longer than the editor is wide and should wrap  "
                                    u"without losing a space or changing the order of its words ";
    for (float w = 30; w <= 200; w += 7) {
        SCOPED_TRACE("width " + std::to_string(w));
        Start(w, {u""});
        Type(sentence);
        EXPECT_EQ(Narrow(Text()), Narrow(sentence));
        Word key = fmx::vkReturn;
        char16_t ch = 0;
        E->KeyDown(key, ch, {});
        Type(sentence);
        EXPECT_EQ(Narrow(Text()), Narrow(sentence + u"|" + sentence));
    }
}

// The caret after a space that hangs after a full line: after the space, where the next letter
// goes; the same after Backspace brings the space back to the line's end; and in a paragraph
// that another paragraph follows, the caret stays in its own paragraph.
TEST_F(TypingWrapTest, TheCaretStaysAfterASpaceThatHangsAfterAFullLine) {
    const float w = WidthThatFits(u"abcd efgh");
    struct TCase {
        const char* Name;
        std::vector<std::u16string> Paras;
        std::u16string Typed;
        std::string CaretAfter;  // "item.offset" after the typing
        std::u16string TextAfter;
    };
    const TCase cases[] = {
        {"one space at the document's end", {u"abcd efgh"}, u" ", "0.11", u"abcd efgh "},
        {"two spaces", {u"abcd efgh"}, u"  ", "0.12", u"abcd efgh  "},
        {"a letter after the space", {u"abcd efgh"}, u" x", "0.12", u"abcd efgh x"},
        {"before another paragraph", {u"abcd efgh", u"next"}, u" ", "0.11", u"abcd efgh |next"},
        {"a letter before another paragraph", {u"abcd efgh", u"next"}, u" x", "0.12", u"abcd efgh x|next"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(w, c.Paras);
        Type(c.Typed);
        EXPECT_EQ(CaretPos(), c.CaretAfter);
        EXPECT_EQ(Narrow(Text()), Narrow(c.TextAfter));
    }
    // Backspace over a letter typed after the hanging space: the caret goes back after the space.
    Start(w, {u"abcd efgh"});
    Type(u" x");
    Backspace();
    EXPECT_EQ(CaretPos(), "0.11");
    Type(u"y");
    EXPECT_EQ(Narrow(Text()), "abcd efgh y");
}

}  // namespace
