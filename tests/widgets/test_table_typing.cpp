// Typing into table cells inside a widget application, where the editor's scroll bar has a
// thickness: the bar that appears when the typing makes the document taller than the window
// narrows the editor's viewport and the document is formatted again while the cell editor is
// still handling the key. The cell editor must live through that (the sanitizers see any use of
// a freed editor), keep every typed character in order in the cell, and never show a scroll bar
// of its own.
#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ScrollBoxQt.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

namespace {

void PumpTyping() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::unique_ptr<TRVStyle> TypingStyle() {
    auto style = std::make_unique<TRVStyle>();
    if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

// The text of a document, its paragraphs joined by "|".
std::u16string TypedText(TCustomRVData* D) {
    std::u16string s;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (i > 0 && D->IsParaStart(i)) s += u'|';
        if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i);
    }
    return s;
}

// An editor of Width x Height shown in a window holding one table of Rows x Cols cells (a table
// BestWidth wide when given), the first cell edited.
struct TTypingWindow {
    std::unique_ptr<TRVStyle> Style = TypingStyle();
    TRodoVudaEdit Edit;
    TRVTableItemInfo* Table = nullptr;

    TTypingWindow(float Width, float Height, Integer Rows, Integer Cols, TRVHTMLLength BestWidth = 0) {
        Edit.SetBounds(0, 0, Width, Height);
        Edit.SetStyle(Style.get());
        fmx::ShowInWindow(&Edit, u"Cells");
        Table = RVCreateTableItem(Edit.RVData.get(), Rows, Cols);
        if (BestWidth != 0) Table->SetBestWidth(BestWidth);
        Edit.AddItem(u"", Table);
        Edit.Format();
        Edit.SetFocus();
        PumpTyping();
    }
    void EditFirstCell() {
        Table->EditCell(0, 0);
        PumpTyping();
    }
    float DocumentHeight() { return Edit.RVData->DocumentHeight; }
    TRVTableInplaceEdit* CellEditor() { return dynamic_cast<TRVTableInplaceEdit*>(Edit.InplaceEdit()); }
    // A key as the window hands it to the focused editor: the innermost editor of the document.
    void Key(Word AKey, char16_t Ch) {
        Word key = AKey;
        char16_t ch = Ch;
        Edit.TopLevelEditor()->KeyDown(key, ch, {});
    }
    // Types Text key by key (Enter for "\r"), the window's events processed after each key when
    // Slowly; answers the keys after which the cell editor showed a scroll bar of its own.
    std::string Type(const std::u16string& Text, bool Slowly) {
        std::string barsAfter;
        for (char16_t c : Text) {
            if (c == u'\r')
                Key(fmx::vkReturn, 0);
            else
                Key(0, c);
            if (Slowly) PumpTyping();
            if (TRVTableInplaceEdit* e = CellEditor()) {
                QScrollBar* v = fmx::ScrollBarWidget(e, fmx::orVertical);
                QScrollBar* h = fmx::ScrollBarWidget(e, fmx::orHorizontal);
                if ((v && v->isVisible()) || (h && h->isVisible())) barsAfter += c == u'\r' ? '|' : char(c);
            }
        }
        return barsAfter;
    }
    bool VBarShown() {
        QScrollBar* v = fmx::ScrollBarWidget(&Edit, fmx::orVertical);
        return v && v->isVisible();
    }
    // The edited cell's text, or the cell's own when no editor is open.
    std::u16string CellText(Integer Row, Integer Col) {
        TRVTableInplaceEdit* e = CellEditor();
        if (e && e->Row() == Row && e->Col() == Col) return TypedText(e->EditRVData());
        return TypedText(Table->Cells(Row, Col));
    }
};

// The most rows of empty cells a table can have (of Cols columns, BestWidth wide) and still fit
// an editor of Width x Height without its scroll bar: the next line typed into a cell may bring
// the bar.
Integer RowsThatFit(float Width, float Height, Integer Cols, TRVHTMLLength BestWidth) {
    float one = 0, two = 0;
    {
        TTypingWindow w(Width, Height, 1, Cols, BestWidth);
        one = w.DocumentHeight();
    }
    {
        TTypingWindow w(Width, Height, 2, Cols, BestWidth);
        two = w.DocumentHeight();
    }
    const float row = two - one;
    if (row <= 0) return 1;
    return std::max<Integer>(1, static_cast<Integer>((Height - (one - row)) / row));
}

}  // namespace

// Enter in the first cell of a table that nearly fills the window makes the document taller
// than the window (a 24 x 1 table in a window of 640 x 480 with the platform's fonts): the bar appears and the document is formatted again for the narrower
// viewport while the cell editor's Enter is still running. The editor stays, and the next key
// goes into the same cell after the new paragraph.
TEST(TableTyping, EnterThatBringsTheScrollBarKeepsTheCellEditor) {
    for (bool slowly : {false, true}) {
        SCOPED_TRACE(slowly ? "events between keys" : "no events between keys");
        TTypingWindow w(640, 480, RowsThatFit(640, 480, 1, 0), 1);
        w.EditFirstCell();
        ASSERT_NE(w.CellEditor(), nullptr);
        // The premise: the table fits before the typing.
        ASSERT_FALSE(w.VBarShown());
        EXPECT_EQ(w.Type(u"p1\rq\rr", slowly), "");
        PumpTyping();
        EXPECT_TRUE(w.VBarShown());
        ASSERT_NE(w.CellEditor(), nullptr);
        EXPECT_EQ(w.CellEditor()->Row(), 0);
        EXPECT_EQ(w.CellEditor()->Col(), 0);
        EXPECT_EQ(w.CellText(0, 0), u"p1|q|r");
        w.Table->DestroyInplace();
        EXPECT_EQ(w.CellText(0, 0), u"p1|q|r");
    }
}

// A long sentence typed into a narrow cell wraps over many lines and, in a table that nearly
// fills the window, brings the editor's scroll bar part way: the cell editor stays, every
// character stays where it was typed (also a space typed where a line of the cell is full), and
// the cell never shows a scroll bar.
TEST(TableTyping, ALongSentenceInANarrowCellKeepsItsTextExactly) {
    const std::u16string sentence =
        u"This sentence is much longer than the cell is wide and should wrap inside the cell "
        u"without losing a space or changing the order of its words";
    for (bool slowly : {false, true}) {
        SCOPED_TRACE(slowly ? "events between keys" : "no events between keys");
        TTypingWindow w(640, 480, RowsThatFit(640, 480, 3, 300), 3, 300);
        w.EditFirstCell();
        ASSERT_NE(w.CellEditor(), nullptr);
        ASSERT_FALSE(w.VBarShown());
        EXPECT_EQ(w.Type(sentence, slowly), "");
        PumpTyping();
        EXPECT_TRUE(w.VBarShown());
        ASSERT_NE(w.CellEditor(), nullptr);
        EXPECT_EQ(w.CellEditor()->Row(), 0);
        EXPECT_EQ(w.CellEditor()->Col(), 0);
        EXPECT_EQ(w.CellText(0, 0), sentence);
        // Typed further after the bar came: still at the end of the same cell.
        EXPECT_EQ(w.Type(u"!", slowly), "");
        w.Table->DestroyInplace();
        EXPECT_EQ(w.CellText(0, 0), sentence + u"!");
        EXPECT_EQ(w.CellText(0, 1), u"");
    }
}
