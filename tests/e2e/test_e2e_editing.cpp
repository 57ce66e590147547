// Editing scripts over the documents written by other programs (tests/data/e2e), run through the
// editor control's own editing operations (those of its keys, menus and mouse), in a wide and in
// a narrow editor. The text script types, presses Enter and Backspace, pastes an RTF fragment,
// pastes a table and edits it, applies a text and a paragraph style, deletes a picture and edits
// a list; the table script types in a cell of a nested table and changes that table, types and
// pastes text and a table in a cell of the first table, changes the merged cells the file
// brought, inserts and deletes rows and columns, merges and splits cells, colours a cell and
// drags a column rule. No step is refused, the tables' grids stay sound and every step leaves the
// layout a fresh formatting gives. Undoing every step gives back the document, its layout and
// its RVF bytes of right after opening, redoing every step the document after the script (each
// undo and redo step laid out as a fresh formatting lays it out); the edited document saved as
// RVF and loaded into another editor is the same document, laid out the same.
#include <functional>

#include "E2ETestUtil.h"
#include "document/fmxRVMarker.h"
#include "fmx/Clipboard.h"
#include "fmx/Cursor.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVMessages.h"
#include "os/Sound.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestEventLoop.h"
#include "support/RVTestLayoutDump.h"
#include "support/RVTestTableGrid.h"

namespace {

using namespace e2etest;

enum class TEditScript { Text, Table };

struct TEditCase {
    std::string File;  // below tests/data/e2e
    TEditScript Script;
    int Width;  // of the editor: 640 wraps few lines, 240 most lines and every table
};

// The documents and the scripts each gets: every document the text script, the documents with
// tables the table script as well; each written by three programs as RTF and as DOCX, edited in
// a wide and in a narrow editor.
std::vector<TEditCase> EditCases() {
    const struct {
        const char* Doc;
        std::vector<TEditScript> Scripts;
    } docs[] = {
        {"letter", {TEditScript::Text}},
        {"report", {TEditScript::Text, TEditScript::Table}},
        {"tables", {TEditScript::Text, TEditScript::Table}},
        {"picture", {TEditScript::Text}},
        {"scripts", {TEditScript::Text}},
    };
    std::vector<TEditCase> cases;
    for (const char* program : {"libreoffice", "pandoc", "abiword"})
        for (const auto& d : docs)
            for (const char* ext : {"rtf", "docx"})
                for (TEditScript s : d.Scripts)
                    for (int width : {640, 240})
                        cases.push_back({std::string(program) + "/" + d.Doc + "." + ext, s, width});
    return cases;
}

// The list markers of a document and of its cells: their counters and the text they show,
// which the document dump leaves out.
void AppendMarkers(TCustomRVData* RVData, std::string& Out, int Depth) {
    if (Depth > 60) return;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item))
            Out += "marker " + std::to_string(Depth) + " " + std::to_string(m->Counter) + " \"" +
                   rtl::ToUTF8(m->DisplayString) + "\"\n";
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item))
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->Rows()->Get(r)->Count(); ++c)
                    if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c))
                        AppendMarkers(cell->GetRVData(), Out, Depth + 1);
    }
}

// The grid faults of every table of a document, nested ones included ("" when all are sound).
void AppendGridFaults(TCustomRVData* RVData, std::string& Out, int Depth) {
    if (Depth > 60) return;
    for (Integer i = 0; i < RVData->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(i))) {
            const std::string fault = rvtest::CheckTableGrid(t);
            if (!fault.empty())
                Out += "table " + std::to_string(i) + " at depth " + std::to_string(Depth) + ": " + fault + "\n" +
                       rvtest::GridPicture(t) + "\n";
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->Rows()->Get(r)->Count(); ++c)
                    if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c))
                        AppendGridFaults(cell->GetRVData(), Out, Depth + 1);
        }
}

// The document as the tests compare it: the document dump with the list markers' texts.
std::string EditedDocument(TCustomRodoVuda& V) {
    std::string s = rvtest::DumpDocument(V.RVData.get());
    AppendMarkers(V.RVData.get(), s, 0);
    return s;
}

// The document and its layout.
std::string EditedLayout(TCustomRodoVuda& V) {
    return EditedDocument(V) + "---- layout\n" + rvtest::DumpDrawItems(V.RVData.get());
}

// The document saved as RVF; without the style sheet when Styles is false (a paste adds the
// styles of its text to the sheet, and undoing the paste leaves them there).
std::string RvfBytes(TCustomRodoVuda& V, bool Styles = true) {
    const TRVFOptions options = V.RVFOptions();
    if (!Styles) V.SetRVFOptions(options - TRVFOptions{rvfoSaveTextStyles, rvfoSaveParaStyles});
    rtl::TMemoryStream s;
    EXPECT_TRUE(V.SaveRVFToStream(&s, false));
    V.SetRVFOptions(options);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Where two byte strings first differ, with some bytes of each from there ("" when equal).
std::string FirstByteDifference(const std::string& Got, const std::string& Want) {
    if (Got == Want) return "";
    size_t i = 0;
    while (i < Got.size() && i < Want.size() && Got[i] == Want[i]) ++i;
    auto around = [i](const std::string& S) {
        std::string r;
        for (size_t k = i >= 40 ? i - 40 : 0; k < S.size() && k < i + 80; ++k) {
            const auto c = static_cast<unsigned char>(S[k]);
            r += std::isprint(c) ? std::string(1, S[k]) : "\\" + std::to_string(c);  // other bytes in decimal
        }
        return r;
    };
    return "at byte " + std::to_string(i) + " of " + std::to_string(Got.size()) + "/" + std::to_string(Want.size()) +
           ": got \"" + around(Got) + "\" want \"" + around(Want) + "\"";
}

// Delivers the posted messages (the cell editor is closed and reopened through them).
bool DeliverPosted() {
    TRVMessagingSystem* queue = RVMessagingSystem();
    return !queue || rvtest::PumpUntil([queue] { return queue->PendingCount() == 0; }, 2000);
}

// The fragment pasted by both scripts: a plain run, a bold run, a second paragraph.
const char* const kPastedRtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 pasted {\\b bold}\\par second}";
// A fragment with a table of two rows, the second cell of the first row spanning two rows.
const char* const kPastedTableRtf =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 before\\par"
    "\\trowd\\cellx1500\\clvmgf\\cellx3000\\pard\\intbl one\\cell two\\cell\\row"
    "\\trowd\\cellx1500\\clvmrg\\cellx3000\\pard\\intbl three\\cell\\cell\\row\\pard after}";

class E2EEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }

    void SetUp() override {
        fmx::SetClipboardContent({});
        Style = RecordingStyle();
        // A refused command beeps: the steps count the beeps.
        Style->SetUseSound(true);
        SavedBeeper = os::SetBeeper([this] { ++Beeps; });
        Image = std::make_unique<TImageCanvas>(640, 480);
        Editor = MakeEditor(Style.get());
    }
    void TearDown() override {
        for (TRodoVudaEdit* e : {Editor.get(), Reloaded.get()})
            if (e) {
                e->DestroyInplace();
                e->SetTempCanvas(nullptr);
            }
        Reloaded.reset();
        Editor.reset();
        Style.reset();
        os::SetBeeper(SavedBeeper);
        fmx::SetClipboardContent({});
    }

    std::unique_ptr<TRodoVudaEdit> MakeEditor(TRVStyle* S) {
        auto e = std::make_unique<TRodoVudaEdit>();
        e->SetBounds(0, 0, Width, 480);
        e->SetStyle(S);
        e->SetTempCanvas(Image->Canvas.get());
        return e;
    }

    TCustomRodoVudaEdit* Top() { return Editor->TopLevelEditor(); }
    void Type(const std::u16string& Text) { Top()->InsertText(Text); }
    void Press(Word Key) {
        char16_t ch = 0;
        Top()->KeyDown(Key, ch, {});
    }
    // Puts the caret of the document at an item position as a selection change does.
    void CaretAt(Integer ItemNo, Integer Offs) {
        Editor->RVData->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        Editor->RVData->DoOnSelection(false);
    }
    // Pastes an RTF fragment into the innermost editor through the clipboard.
    void PasteFragment(const char* Rtf = kPastedRtf) {
        fmx::TClipboardContent c;
        c.Set("application/x-qt-windows-mime;value=\"Vire Text Format\"", Rtf);
        ASSERT_TRUE(fmx::SetClipboardContent(c));
        EXPECT_TRUE(Top()->PasteRTF());
    }
    // Runs one step of a script (posted messages delivered): it is not refused, the tables' grids
    // stay sound, and the layout is the one of a fresh formatting.
    void Step(const char* Name, const std::function<void()>& Op) {
        SCOPED_TRACE(Name);
        const int beeps = Beeps;
        Op();
        EXPECT_EQ(Beeps, beeps) << "the step was refused";
        ASSERT_TRUE(DeliverPosted());
        Steps += std::string(Name) + ";";
        std::string grids;
        AppendGridFaults(Editor->RVData.get(), grids, 0);
        EXPECT_EQ(grids, "") << "after " << Steps;
        // Unless a cell is being edited, the layout is the one a fresh formatting of the same
        // document gives, in another editor (this one goes on with the layout its edits left).
        if (Editor->InplaceEdit()) return;
        auto style = RecordingStyle();
        auto copy = MakeEditor(style.get());
        rtl::TBytesStream bytes(RvfBytes(*Editor));
        ASSERT_TRUE(copy->LoadRVFFromStream(&bytes));
        copy->Format();
        EXPECT_EQ(EditedLayout(*Editor), EditedLayout(*copy)) << "after " << Steps;
        copy->SetTempCanvas(nullptr);
    }

    // The tables' grids are sound; unless a cell is being edited, the layout equals the one
    // formatting the document anew gives (which is left in place).
    void ExpectFreshLayout(const std::string& When) {
        std::string grids;
        AppendGridFaults(Editor->RVData.get(), grids, 0);
        EXPECT_EQ(grids, "") << When << " of " << Steps;
        if (Editor->InplaceEdit()) return;
        const std::string incremental = EditedLayout(*Editor);
        Editor->Format();
        EXPECT_EQ(incremental, EditedLayout(*Editor)) << When << " of " << Steps;
    }

    // A table command as a table menu of the editor runs it: bracketed by the item-modify calls
    // of the editor whose document holds the table (the commands do not lay the document out
    // themselves), then the change reported.
    void TableCommand(TRVTableItemInfo* T, const std::function<void()>& Op) {
        TCustomRodoVudaEdit* owner = nullptr;
        Integer no = -1;
        for (TCustomRodoVudaEdit* e = Editor.get(); e && !owner; e = e->InplaceEdit())
            for (Integer i = 0; i < e->ItemCount() && !owner; ++i)
                if (e->RVData->GetItem(i) == T) owner = e, no = i;
        ASSERT_NE(owner, nullptr) << "no editor holds the table";
        TRVCoord data = 0;
        owner->BeginItemModify(no, data);
        Op();
        owner->EndItemModify(no, data);
        owner->Change();
    }

    void TextScript();
    void TableScript();

    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TImageCanvas> Image;
    std::unique_ptr<TRodoVudaEdit> Editor, Reloaded;
    std::string Steps;
    int Width = 640;  // of the editors made from now on
    int Beeps = 0;
    os::TBeeper SavedBeeper;
};

// Typing at the end of the first paragraph with text, Enter and more typing, Backspace, the
// fragment pasted, a table pasted and a column inserted in it, another text style applied to the
// typed word and another paragraph style to the caret's paragraph, Backspace joining the next
// paragraph to the pasted one; where there are a picture and a list: Backspace deleting the
// picture, Enter at the end of the first list item and the new item typed, Backspace taking the
// first item's marker away.
void E2EEditorTest::TextScript() {
    TCustomRVData* d = Editor->RVData.get();
    Integer first = -1;
    for (Integer i = 0; i < d->ItemCount() && first < 0; ++i)
        if (d->GetItemStyle(i) >= 0 && !d->GetItemText(i).empty()) first = i;
    ASSERT_GE(first, 0) << "no text in the document";
    // The last item of that paragraph.
    Integer last = first;
    while (last + 1 < d->ItemCount() && !d->IsParaStart(last + 1)) ++last;
    ASSERT_GE(d->GetItemStyle(last), 0) << "the first text paragraph ends with an object";
    CaretAt(last, static_cast<Integer>(d->GetItemText(last).size()) + 1);
    Step("type", [&] { Type(u" typed"); });
    Step("enter", [&] { Press(fmx::vkReturn); });
    Step("type on the new line", [&] { Type(u"A new line"); });
    Step("backspace", [&] { Press(fmx::vkBack); });
    Step("paste", [&] { PasteFragment(); });
    TRVTableItemInfo* pasted = nullptr;
    Step("paste a table", [&] {
        Integer sn, so, en, eo;
        Editor->RVData->GetSelectionBounds(sn, so, en, eo, true);
        auto tables = [&] {
            Integer n = 0;
            for (Integer i = 0; i < d->ItemCount(); ++i) n += dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)) ? 1 : 0;
            return n;
        };
        const Integer before = tables();
        PasteFragment(kPastedTableRtf);
        EXPECT_EQ(tables(), before + 1);
        // The pasted table is the first after the caret.
        for (Integer i = en; i < d->ItemCount() && !pasted; ++i)
            pasted = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i));
        ASSERT_NE(pasted, nullptr) << "no table pasted";
        EXPECT_TRUE(pasted->State().Contains(rvtsInserted));
        EXPECT_EQ(rvtest::CheckTableGrid(pasted), "");
    });
    if (pasted)
        Step("insert a column in the pasted table", [&] {
            TableCommand(pasted, [&] {
                pasted->Select(1, 0, 0, 0);
                pasted->InsertColsLeft(1);
            });
        });
    Step("text style on a selection", [&] {
        // The word typed first, selected as the mouse or Shift+arrows select it.
        Integer sn, so, en, eo;
        Editor->RVData->GetSelectionBounds(sn, so, en, eo, true);
        const std::u16string text(d->GetItemText(last).begin(), d->GetItemText(last).end());
        const size_t found = text.rfind(u"typed");
        ASSERT_NE(found, std::u16string::npos);
        const Integer at = static_cast<Integer>(found);
        Editor->RVData->SetSelectionBounds(last, at + 1, last, at + 6);
        Editor->RVData->DoOnSelection(false);
        const Integer current = d->GetItemStyle(last);
        EXPECT_TRUE(Editor->ApplyTextStyle((current + 1) % Style->TextStyles()->Count()));
        Editor->RVData->SetSelectionBounds(sn, so, en, eo);
        Editor->RVData->DoOnSelection(false);
    });
    Step("paragraph style", [&] {
        const Integer count = Style->ParaStyles()->Count();
        ASSERT_GT(count, 1);
        Integer sn, so, en, eo;
        Editor->RVData->GetSelectionBounds(sn, so, en, eo, true);
        const Integer current = d->GetItemPara(sn);
        EXPECT_TRUE(Editor->ApplyParaStyle((current + 1) % count));
    });
    // Backspace at the start of the paragraph after the pasted one joins the two.
    {
        Integer sn, so, en, eo;
        Editor->RVData->GetSelectionBounds(sn, so, en, eo, true);
        Integer next = en + 1;
        while (next < d->ItemCount() && !d->IsParaStart(next)) ++next;
        if (next < d->ItemCount() && d->GetItemStyle(next) >= 0) {
            CaretAt(next, 1);
            Step("backspace joining paragraphs", [&] { Press(fmx::vkBack); });
        }
    }
    // Backspace after a picture deletes it.
    Integer picture = -1;
    for (Integer i = 0; i < d->ItemCount() && picture < 0; ++i)
        if (d->GetItemStyle(i) == rvsPicture || d->GetItemStyle(i) == rvsHotPicture) picture = i;
    if (picture >= 0) {
        CaretAt(picture, 1);
        Step("backspace after a picture", [&] {
            const Integer count = d->ItemCount();
            Press(fmx::vkBack);
            EXPECT_LT(d->ItemCount(), count);
        });
    }
    // The first list item whose marker shows a number or a bullet (headings may have markers
    // that show nothing).
    Integer marker = -1;
    for (Integer i = 0; i < d->ItemCount() && marker < 0; ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(d->GetItem(i)); m && !m->DisplayString.empty()) marker = i;
    if (marker >= 0) {
        Integer end = marker;
        while (end + 1 < d->ItemCount() && !d->IsParaStart(end + 1)) ++end;
        ASSERT_GE(d->GetItemStyle(end), 0) << "the first list item ends with an object";
        CaretAt(end, static_cast<Integer>(d->GetItemText(end).size()) + 1);
        Step("enter in a list", [&] { Press(fmx::vkReturn); });
        Step("type a list item", [&] { Type(u"A new item"); });
        // Backspace at the start of the first item's text takes its marker away: the items
        // after it are numbered anew.
        if (marker + 1 < d->ItemCount() && d->GetItemStyle(marker + 1) >= 0 && !d->IsParaStart(marker + 1)) {
            CaretAt(marker + 1, 1);
            Step("backspace at the start of a list item", [&] { Press(fmx::vkBack); });
        }
    }
}

// In a table nested in a cell, where there is one, a cell typed in, a row inserted and a cell
// coloured, then the outer row holding it deleted; in the first table of the document: a cell
// typed in and the fragment and a table pasted into it, the merged cells of the file changed
// (below), a row inserted below the first row and a column right of the first column, the last
// row and the last column deleted, the two first cells of the new row merged and the merged cell
// split into two rows, the first cell coloured, and the first inner column rule dragged 15
// pixels right. The table commands run as a table menu of the editor runs them.
void E2EEditorTest::TableScript() {
    TCustomRVData* d = Editor->RVData.get();
    TRVTableItemInfo* t = nullptr;
    for (Integer i = 0; i < d->ItemCount() && !t; ++i) t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i));
    ASSERT_NE(t, nullptr) << "no table in the document";
    ASSERT_TRUE(t->State().Contains(rvtsInserted)) << "the loaded table is not inserted in the editor";
    ASSERT_GE(t->RowCount(), 2);
    ASSERT_GE(t->ColCount(), 2);
    // A table in a cell of a table: its cell typed in (the outer cell's editor opens first), a
    // row inserted and a cell coloured there while the outer cell is edited; then the row of the
    // outer table that holds it deleted.
    TRVTableItemInfo *inner = nullptr, *host = nullptr;
    Integer hostRow = -1;
    for (Integer i = 0; i < d->ItemCount() && !inner; ++i)
        if (auto* outer = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)))
            for (Integer r = 0; r < outer->RowCount() && !inner; ++r)
                for (Integer c = 0; c < outer->ColCount() && !inner; ++c)
                    if (TRVTableCellData* cell = outer->Cells(r, c))
                        for (Integer k = 0; k < cell->ItemCount() && !inner; ++k)
                            if ((inner = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(k)))) host = outer, hostRow = r;
    if (inner) {
        Step("type in a nested cell", [&] {
            inner->EditCell(0, 0);
            ASSERT_NE(Editor->InplaceEdit(), nullptr);
            ASSERT_NE(Top(), Editor->InplaceEdit()) << "no editor over the nested cell";
            Type(u"nested ");
        });
        Step("insert a row in the nested table", [&] {
            TableCommand(inner, [&] {
                inner->Select(0, 0, 0, 0);
                inner->InsertRowsBelow(1);
            });
        });
        Step("colour a nested cell", [&] { inner->SetCellColor(0xFFCC6633u, 1, 0); });
        Step("leave the nested cell", [&] {
            Integer r = -1, c = -1;
            for (Integer i = 0; i < d->ItemCount(); ++i)
                if (auto* outer = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)); outer && outer->GetEditedCell(r, c))
                    outer->DestroyInplace();
            ASSERT_EQ(Editor->InplaceEdit(), nullptr);
        });
        // The row holding the nested table deleted: undo must give the table back with its edits.
        if (host->RowCount() > 1)
            Step("delete the row holding the nested table",
                [&] { TableCommand(host, [&] { host->DeleteRows(hostRow, 1, true); }); });
    }
    Step("type in a cell", [&] {
        Integer r = t->RowCount() - 1, c = 0;
        // The cell at the position, or the merged cell covering it.
        Integer mr = r, mc = c;
        if (!t->Cells(r, c)) t->Rows()->GetMainCell(r, c, mr, mc);
        t->EditCell(mr, mc);
        ASSERT_NE(Editor->InplaceEdit(), nullptr);
        Type(u"typed ");
    });
    Step("paste into the cell", [&] { PasteFragment(); });
    Step("paste a table into the cell", [&] {
        PasteFragment(kPastedTableRtf);
        bool nested = false;
        for (Integer i = 0; i < Top()->ItemCount(); ++i)
            nested = nested || dynamic_cast<TRVTableItemInfo*>(Top()->RVData->GetItem(i)) != nullptr;
        EXPECT_TRUE(nested) << "no table in the cell";
    });
    {
        // Saved while the cell is edited: the file holds what the cell's editor shows.
        SCOPED_TRACE("saving while a cell is edited");
        const std::string rvf = RvfBytes(*Editor);
        auto other = MakeEditor(Style.get());
        rtl::TBytesStream s(rvf);
        ASSERT_TRUE(other->LoadRVFFromStream(&s));
        other->Format();
        EXPECT_EQ(EditedDocument(*other), EditedDocument(*Editor));
        other->SetTempCanvas(nullptr);
    }
    Step("leave the cell", [&] { t->DestroyInplace(); });
    // The merged cells the file brought: a column inserted under a wide cell (which widens), a
    // row deleted through a tall cell (which shrinks), the wide cell split into its columns.
    auto findSpan = [&](bool Tall, Integer& Row, Integer& Col) {
        for (Row = 0; Row < t->RowCount(); ++Row)
            for (Col = 0; Col < t->ColCount(); ++Col)
                if (TRVTableCellData* cell = t->Cells(Row, Col); cell && (Tall ? cell->RowSpan() : cell->ColSpan()) > 1)
                    return true;
        return false;
    };
    Integer sr = -1, sc = -1;
    if (findSpan(false, sr, sc)) {
        // A cell of one column below or above the wide cell's first column.
        Integer other = -1;
        for (Integer r = 0; r < t->RowCount() && other < 0; ++r)
            if (TRVTableCellData* cell = t->Cells(r, sc); r != sr && cell && cell->ColSpan() == 1) other = r;
        if (other >= 0)
            Step("insert a column under a wide cell", [&] {
                TableCommand(t, [&] {
                    t->Select(other, sc, 0, 0);
                    t->InsertColsRight(1);
                });
            });
    }
    if (findSpan(true, sr, sc))
        Step("delete a row through a tall cell", [&] { TableCommand(t, [&] { t->DeleteRows(sr + 1, 1, true); }); });
    if (findSpan(false, sr, sc))
        Step("split a wide cell", [&] {
            TableCommand(t, [&] {
                t->Select(sr, sc, 0, 0);
                t->SplitSelectedCellsVertically(t->Cells(sr, sc)->ColSpan());
            });
        });
    Step("insert a row", [&] {
        TableCommand(t, [&] {
            t->Select(0, 0, 0, 0);
            t->InsertRowsBelow(1);
        });
    });
    Step("insert a column", [&] {
        TableCommand(t, [&] {
            t->Select(0, 0, 0, 0);
            t->InsertColsRight(1);
        });
    });
    Step("delete the last row", [&] { TableCommand(t, [&] { t->DeleteRows(t->RowCount() - 1, 1, true); }); });
    Step("delete the last column", [&] { TableCommand(t, [&] { t->DeleteCols(t->ColCount() - 1, 1, true); }); });
    Step("merge", [&] {
        ASSERT_TRUE(t->CanMergeCells(1, 0, 2, 1, false));
        TableCommand(t, [&] { t->MergeCells(1, 0, 2, 1, false); });
    });
    Step("split", [&] {
        TableCommand(t, [&] {
            t->Select(1, 0, 0, 0);
            t->SplitSelectedCellsHorizontally(2);
        });
    });
    Step("colour a cell", [&] { t->SetCellColor(0xFF3366CCu, 0, 0); });
    Step("drag a rule", [&] {
        Editor->Format();
        TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
        ASSERT_NE(f, nullptr);
        auto* doc = dynamic_cast<TCustomRVFormattedData*>(d);
        ASSERT_NE(doc, nullptr);
        const Integer no = t->GetMyItemNo();
        // Across the first row until the pointer shows the rule of the second column.
        const TRVCoord y = f->RowStarts[0] + f->RowHeights[0] / 2;
        TRVCoord x = -1, minX = 0, zeroX = 0;
        for (TRVCoord probe = f->ColStarts[0]; probe < f->FWidth && x < 0; ++probe) {
            doc->SetCursor(fmx::crDefault);
            t->MouseMove(0, probe, y, no, d);
            if (doc->ControlCursor() == fmx::crHSplit && t->GetVerticalRuleNo(probe, minX, zeroX, true) == 1) x = probe;
        }
        ASSERT_GE(x, 0) << "no pointer position over the rule of the second column";
        fmx::TShiftState left;
        left.Include(fmx::ssLeft);
        t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, d);
        ASSERT_NE(t->ResizingLine(), nullptr) << "the press did not take the rule";
        t->MouseUp(fmx::mbLeft, 0, x + 15, y, no, d);
    });
}

class E2EEditing : public E2EEditorTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(E2EEditing, UndoRedoAndSavingFollowTheScript) {
    const TEditCase& k = GetParam();
    Width = k.Width;
    Editor->SetBounds(0, 0, Width, 480);
    const std::string bytes = ReadFile(DataPath(k.File));
    ASSERT_FALSE(bytes.empty()) << k.File;
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(*Editor, bytes, loaded)) << k.File;
    Editor->Format();
    const std::string opened = EditedLayout(*Editor);
    const std::string openedRvf = RvfBytes(*Editor, false);

    if (k.Script == TEditScript::Text) TextScript();
    else TableScript();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Editor->InplaceEdit(), nullptr);
    EXPECT_NE(Editor->UndoAction(), rvutNone);

    // The layout the edits left equals a fresh formatting of the document.
    const std::string edited = EditedLayout(*Editor);
    EXPECT_NE(edited, opened);
    Editor->Format();
    EXPECT_EQ(edited, EditedLayout(*Editor)) << "after " << Steps;

    // Everything undone: the document as opened, laid out the same, saved to the same bytes;
    // everything redone: the document after the script. Twice, as a user goes back and forth.
    // Each step leaves the layout a fresh formatting gives (checked while no cell is edited: an
    // edited cell's items are in its editor).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int n = 0; n < 1000 && Editor->UndoAction() != rvutNone; ++n) {
            Editor->Undo();
            ASSERT_TRUE(DeliverPosted());
            ExpectFreshLayout("undo step " + std::to_string(n));
        }
        Editor->DestroyInplace();
        EXPECT_EQ(EditedLayout(*Editor), opened) << "after undoing " << Steps;
        EXPECT_EQ(FirstByteDifference(RvfBytes(*Editor, false), openedRvf), "")
            << "the RVF saved after undoing and after opening";

        for (int n = 0; n < 1000 && Editor->RedoAction() != rvutNone; ++n) {
            Editor->Redo();
            ASSERT_TRUE(DeliverPosted());
            ExpectFreshLayout("redo step " + std::to_string(n));
        }
        Editor->DestroyInplace();
        EXPECT_EQ(EditedLayout(*Editor), edited) << "after redoing " << Steps;
    }

    // Saved as RVF and loaded into another editor: the same document, laid out the same.
    const std::string rvf = RvfBytes(*Editor);
    Reloaded = MakeEditor(Style.get());
    rtl::TBytesStream s(rvf);
    ASSERT_TRUE(Reloaded->LoadRVFFromStream(&s));
    Reloaded->Format();
    Editor->Format();
    EXPECT_EQ(EditedLayout(*Reloaded), EditedLayout(*Editor));
}

void PrintTo(const TEditCase& K, std::ostream* Out) {
    *Out << K.File << (K.Script == TEditScript::Text ? " text" : " table") << " " << K.Width;
}

std::string EditCaseName(const ::testing::TestParamInfo<TEditCase>& Info) {
    return ParamTestName(Info.param.File) + (Info.param.Script == TEditScript::Text ? "_text_" : "_table_") +
           std::to_string(Info.param.Width);
}

INSTANTIATE_TEST_SUITE_P(WrittenByOtherPrograms, E2EEditing, ::testing::ValuesIn(EditCases()), EditCaseName);

// An edit undone and redone leaves the layout a fresh formatting gives: items that come back at
// the end of a paragraph, or a paragraph that joins the one before again, are laid out on its
// last line.
TEST_F(E2EEditorTest, UndoneAndRedoneEditsKeepTheirLines) {
    enum TEdit { Paste, TypeAndPaste, Join };
    const struct {
        const char* Where;
        TEdit Edit;
        Integer ItemNo, Offs;
    } cases[] = {
        {"a paste at the end of the first paragraph", Paste, 0, 5},
        {"a paste after typing at the end of the first paragraph", TypeAndPaste, 0, 5},
        {"a paste in the middle of the first paragraph", Paste, 0, 3},
        {"a paste at the start of the second paragraph", Paste, 1, 1},
        {"a paste at the end of the document", Paste, 1, 5},
        {"Backspace at the start of the second paragraph, of another text style", Join, 1, 1},
    };
    ASSERT_GT(Style->TextStyles()->Count(), 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Where);
        Editor->Clear();
        Editor->ClearUndo();
        Editor->RVData->AddNL(u"abcd", 0, 0);
        Editor->RVData->AddNL(u"efgh", k.Edit == Join ? 1 : 0, 0);
        Editor->Format();
        CaretAt(k.ItemNo, k.Offs);
        if (k.Edit == TypeAndPaste) Type(u"xy");
        if (k.Edit == Join)
            Press(fmx::vkBack);
        else
            PasteFragment();
        Editor->Format();
        const std::string edited = EditedLayout(*Editor);
        Editor->Undo();
        ExpectFreshLayout("undo");
        Editor->Redo();
        EXPECT_EQ(EditedLayout(*Editor), edited);
    }
}

}  // namespace
