// The layout a table keeps after typing in one of its cells: it is the layout that formatting the
// same document from scratch gives (compared as text dumps of the draw items and the table's
// rows, columns and cells), with the cell editor closed and while it is open.
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestLayoutDump.h"
#include "tables/fmxRVTableInplace.h"

namespace {

class CellEditorLayout : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        auto saved = E->OnChange;
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        E->OnChange = saved;
    }
    TRVTableInplaceEdit* CellEditor() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    void Key(Word AKey, char16_t Ch) {
        Word key = AKey;
        char16_t ch = Ch;
        E->TopLevelEditor()->KeyDown(key, ch, {});
    }
    void Type(const std::u16string& Text) {
        for (char16_t c : Text)
            if (c == u'\r')
                Key(fmx::vkReturn, 0);
            else
                Key(0, c);
    }
};

// Paddings and spacings that make fractional pixels, typing that adds characters and lines: the
// table after the typing is laid out as the same document formatted again.
TEST_F(CellEditorLayout, TypingInACellLeavesTheLayoutAFreshFormattingGives) {
    struct Case {
        const char* Name;
        TRVStyleLength VPadding, HPadding, Spacing;
        std::u16string Typed;
        TRVStyleUnits Units = rvstuPixels;
    };
    const std::vector<Case> cases{
        {"default paddings, a word", 1, 1, 2, u"word"},
        {"default paddings, a new line", 1, 1, 2, u"ab\rcd"},
        {"wide paddings, two new lines", 5, 3, 2, u"x\ry\rz"},
        {"no paddings or spacing, a new line", 0, 0, 0, u"p1\rq"},
        {"a long word that wraps", 2, 2, 1, u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"},
        // Lengths in twips: paddings of fractional pixels (the editor's margins are whole ones).
        {"fractional paddings, a new line", 25, 25, 25, u"ab\rcd", rvstuTwips},
        {"fractional paddings, two new lines", 100, 35, 10, u"x\ry\rz", rvstuTwips},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Style->SetUnits(k.Units);
        D()->Clear();
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), 3, 2);
        gridtest::Fill(t, "abcdef");
        t->SetCellVPadding(k.VPadding);
        t->SetCellHPadding(k.HPadding);
        t->SetCellVSpacing(k.Spacing);
        t->SetBestWidth(200);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        t->EditCell(1, 0);
        ASSERT_NE(CellEditor(), nullptr);
        Type(k.Typed);
        ASSERT_NE(CellEditor(), nullptr);
        // The editor's own height follows the cell's.
        const std::string open = rvtest::DumpDrawItems(D());
        t->DestroyInplace();
        const std::string closed = rvtest::DumpDrawItems(D());
        Format();
        const std::string fresh = rvtest::DumpDrawItems(D());
        EXPECT_EQ(closed, fresh);
        // With the editor open the table's frame is the same too (its cell's draw items live in
        // the editor meanwhile: the first lines of the dump, up to the cells, are compared).
        const auto head = [](const std::string& s) { return s.substr(0, s.find("cell ")); };
        EXPECT_EQ(head(open), head(fresh));
        Style->SetUnits(rvstuPixels);
    }
}

}  // namespace
