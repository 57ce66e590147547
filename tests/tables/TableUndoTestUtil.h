// The fixture of the table undo tests: an editor's document "x", a table, "y", the table
// inserted (the insertion hooks that set rvtsInserted come with the table's document
// lifecycle), table commands run as one undo group in group mode as the table's commands do,
// and the state compared as the document dump plus what the dump leaves out of cells and
// backgrounds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditDataTestUtil.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableUndo.h"

namespace tableundotest {

// "F"/"T" for the Flag of every record of the group that has one.
inline std::string Flags(TRVUndoInfos* Group) {
    std::string s;
    if (!Group) return s;
    for (Integer i = 0; i < Group->Count(); ++i) {
        TRVUndoInfo* r = Group->Infos(i);
        bool flag = false, has = true;
        if (auto* a = dynamic_cast<TRVUndoInsertTableRows*>(r)) flag = a->Flag;
        else if (auto* b = dynamic_cast<TRVUndoInsertTableCell*>(r)) flag = b->Flag;
        else if (auto* c = dynamic_cast<TRVUndoSpreadOverEmptyCells*>(r)) flag = c->Flag;
        else if (auto* d = dynamic_cast<TRVUndoFreeEmptyCell*>(r)) flag = d->Flag;
        else if (auto* e = dynamic_cast<TRVUndoInsertEmptyCell*>(r)) flag = e->Flag;
        else if (auto* f = dynamic_cast<TRVUndoCellSpitHorz*>(r)) flag = f->Flag;
        else if (auto* g = dynamic_cast<TRVUndoCellSpitVert*>(r)) flag = g->Flag;
        else if (auto* h = dynamic_cast<TRVUndoDeleteRows*>(r)) flag = h->Flag;
        else if (auto* k = dynamic_cast<TCustomRVUndoWithCells*>(r)) flag = k->Flag;
        else if (auto* m = dynamic_cast<TRVUndoMerge*>(r)) flag = m->Flag;
        else if (auto* u = dynamic_cast<TRVUndoUnmerge*>(r)) flag = u->Flag;
        else has = false;
        if (has) s += flag ? 'T' : 'F';
    }
    return s;
}

// What the document dump does not show: cell hints, borders, opacity, pictures and the
// background placement of cells and of the table.
inline std::string Extras(TRVTableItemInfo* T) {
    std::string s;
    auto pic = [](TRVGraphicFM* g) {
        return g ? std::to_string(g->GetWidth()) + "x" + std::to_string(g->GetHeight()) : std::string("-");
    };
    s += "table pic=" + pic(T->BackgroundImage()) +
         " ha=" + std::to_string(T->BackgroundProperties()->HorizontalAlignment());
    const TRVBooleanRect* tb = T->VisibleBorders();
    s += " borders=" + std::to_string(tb->Left()) + std::to_string(tb->Top()) + std::to_string(tb->Right()) +
         std::to_string(tb->Bottom());
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = T->Rows()->Get(r)->Get(c);
            if (!cell) continue;
            const TRVBooleanRect* b = cell->VisibleBorders();
            std::string e;
            if (!cell->Hint().empty()) e += " hint=" + std::string(cell->Hint().begin(), cell->Hint().end());
            if (!b->IsAllEqual(true))
                e += " borders=" + std::to_string(b->Left()) + std::to_string(b->Top()) + std::to_string(b->Right()) +
                     std::to_string(b->Bottom());
            if (cell->Opacity() != 100000) e += " opacity=" + std::to_string(cell->Opacity());
            if (cell->BackgroundImage()) e += " pic=" + pic(cell->BackgroundImage());
            if (cell->BackgroundProperties())
                e += " ha=" + std::to_string(cell->BackgroundProperties()->HorizontalAlignment());
            if (!e.empty()) s += "\ncell " + std::to_string(r) + "," + std::to_string(c) + e;
        }
    return s;
}

class TableUndoTest : public editdatatest::EditDataTest {
protected:
    // "x", a table of nRows x nCols shaped and filled, "y"; formatted; the table inserted.
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::vector<gridtest::TMerge>& Merges,
        const std::string& Letters) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        gridtest::Shape(t, Merges, Letters);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        T = t;
        return t;
    }
    std::string State() { return rvtest::DumpDocument(D()) + Extras(T); }
    // One table command: one undo group in group mode (the closing happens also on errors).
    void Command(const std::function<void()>& Op, TRVUndoType UndoType = rvutTable) {
        D()->BeginUndoSequence(UndoType, true);
        D()->SetUndoGroupMode(true);
        try {
            Op();
        } catch (...) {
            D()->SetUndoGroupMode(false);
            throw;
        }
        D()->SetUndoGroupMode(false);
    }
    void Undo() {
        Format();
        D()->UndoList->Undo(D());
    }
    void Redo() {
        Format();
        D()->RedoList->Redo(D());
    }
    // Runs Op as one command, then undoes and redoes it Rounds times: undo gives back the state,
    // the cell objects and the items from before, redo the state from after; the records made
    // by the primitives have Flag False, their opposites True. Returns the state after Op.
    std::string RoundTrip(const std::function<void()>& Op, int Rounds = 3) {
        const std::string before = State();
        const std::vector<const void*> objects = gridtest::Objects(T);
        const Integer groups = D()->UndoList->Count();
        Command(Op);
        EXPECT_GRID_OK(T);
        const std::string after = State();
        EXPECT_NE(after, before) << "the operation changed nothing";
        EXPECT_EQ(D()->UndoList->Count(), groups + 1);
        EXPECT_EQ(Flags(D()->UndoList->LastGroup()).find('T'), std::string::npos);
        for (int round = 0; round < Rounds; ++round) {
            Undo();
            EXPECT_GRID_OK(T);
            EXPECT_EQ(State(), before) << "after undo, round " << round;
            EXPECT_TRUE(gridtest::Objects(T) == objects) << "other objects after undo, round " << round;
            EXPECT_EQ(D()->UndoList->Count(), groups);
            EXPECT_EQ(Flags(D()->RedoList->LastGroup()).find('F'), std::string::npos);
            Redo();
            EXPECT_GRID_OK(T);
            EXPECT_EQ(State(), after) << "after redo, round " << round;
            EXPECT_EQ(D()->RedoList->Count(), 0);
            EXPECT_EQ(Flags(D()->UndoList->LastGroup()).find('T'), std::string::npos);
        }
        return after;
    }

    TRVTableItemInfo* T = nullptr;
};

}  // namespace tableundotest
