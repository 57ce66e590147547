// Drag and drop onto the editor control: the answers of DragOver (move inside one document, copy
// from elsewhere, none for a read-only editor or nothing to take), auto-scroll near the edges,
// the drop caret's lifetime, a selection moved or copied and left selected, a selection dropped
// on itself, text, pictures and files dropped, and an application that takes the drop itself.
#include "fmx/DragDrop.h"
#include "test_editor_paste_fixture.h"

using namespace pastetest;

namespace {

const char* OpName(fmx::TDragOperation Op) {
    switch (Op) {
        case fmx::TDragOperation::None: return "none";
        case fmx::TDragOperation::Move: return "move";
        case fmx::TDragOperation::Copy: return "copy";
        case fmx::TDragOperation::Link: return "link";
    }
    return "?";
}

class EditorDrop : public PasteTest {
protected:
    // The point before character Offs (1-based) of the first line (every character is 10 wide,
    // the margins are 5, lines 16 high); Offs one past the last character is its end.
    static fmx::TPointF At(Integer Offs) { return {float(5 + 10 * (Offs - 1) + 2), 12}; }
    static fmx::TPointF AtEndOf(Integer Len) { return {float(5 + 10 * (Len - 1) + 8), 12}; }
    // The framework's order: enter, over (answered), then the drop when the answer was not None.
    static std::string DragTo(TRodoVudaEdit* Ed, const fmx::TDragObject& Data, fmx::TPointF P, bool Drop = true) {
        Ed->DragEnter(Data, P);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        Ed->DragOver(Data, P, op);
        if (op == fmx::TDragOperation::None) {
            Ed->DragLeave();
        } else if (Drop) {
            Ed->DragDrop(Data, P);
        }
        return OpName(op);
    }
    static bool NoDropState(TRodoVudaEdit* Ed) { return !Ed->RVData->GetDragDropCaretInfo() && !Ed->ScrollTimerActive; }
};

}  // namespace

TEST_F(EditorDrop, ASelectionDraggedInsideTheEditorIsMovedAndStaysSelected) {
    Build("abcdef/0/0");
    Select(E, 0, 1, 0, 3);  // "ab"
    fmx::TDragObject d;
    d.Source = E;
    d.Text = u"ab";
    EXPECT_EQ(DragTo(E, d, At(6)), std::string("move"));  // before "f"
    EXPECT_EQ(Text(E), "cdeabf");
    EXPECT_EQ(Sel(E), "0:4-0:6");
    EXPECT_TRUE(NoDropState(E));

    // Taken as text the same: deleted, inserted at the drop point, selected.
    TRodoVudaEdit* ed = MakeEditor();
    Build(ed, "abcdef/0/0");
    ed->SetAcceptDragDropFormats(TRVDragDropFormats{rvddUnicodeText});
    Select(ed, 0, 1, 0, 3);
    d.Source = ed;
    EXPECT_EQ(DragTo(ed, d, At(6)), std::string("move"));
    EXPECT_EQ(Text(ed), "cdeabf");
    EXPECT_EQ(Sel(ed), "0:4-0:6");
    EXPECT_TRUE(NoDropState(ed));
}

TEST_F(EditorDrop, AMovedSelectionIsOneUndoStep) {
    // Moved forward and backward, taken as RVF and as text: one Undo gives back the text as it
    // was, one Redo moves it again, and the steps before the move stay apart from it.
    struct {
        Integer From, To, DropAt;
        bool AsText;
        const char* Moved;
    } cases[] = {
        {1, 3, 6, false, "cdeabf"},
        {4, 6, 2, false, "adebcf"},
        {1, 3, 6, true, "cdeabf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Moved) + (c.AsText ? " as text" : ""));
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "abcdef/0/0");
        if (c.AsText) ed->SetAcceptDragDropFormats(TRVDragDropFormats{rvddUnicodeText});
        Caret(ed, 0, 7);
        ed->InsertText(u"g");  // a step before the move
        Select(ed, 0, c.From, 0, c.To);
        fmx::TDragObject d;
        d.Source = ed;
        d.Text = u"??";
        EXPECT_EQ(DragTo(ed, d, At(c.DropAt)), std::string("move"));
        EXPECT_EQ(Text(ed), std::string(c.Moved) + "g");
        ed->Undo();
        EXPECT_EQ(Text(ed), "abcdefg");
        ed->Redo();
        EXPECT_EQ(Text(ed), std::string(c.Moved) + "g");
        ed->Undo();
        ed->Undo();
        EXPECT_EQ(Text(ed), "abcdef");
    }
}

TEST_F(EditorDrop, ASelectionDroppedOnItselfChangesNothing) {
    Build("abcdef/0/0");
    const std::string rvf = Rvf(E);
    for (Integer offs : {2, 3, 4}) {  // the start border, inside, the end border
        SCOPED_TRACE(offs);
        Select(E, 0, 2, 0, 4);  // "bc"
        fmx::TDragObject d;
        d.Source = E;
        d.Text = u"bc";
        DragTo(E, d, At(offs));
        EXPECT_EQ(Rvf(E), rvf);
        EXPECT_TRUE(NoDropState(E));
    }
}

TEST_F(EditorDrop, ASelectionFromAnotherEditorIsCopied) {
    TRodoVudaEdit* src = MakeEditor();
    Build(src, "xyz/1/0");
    src->RVData->SelectAll();
    Build("abc/0/0");
    fmx::TDragObject d;
    d.Source = src;
    d.Text = u"xyz";
    EXPECT_EQ(DragTo(E, d, AtEndOf(3)), std::string("copy"));
    EXPECT_EQ(Dump(E), "abc/0/0 xyz/1/0[S]");
    // From the drop point (the end of "abc") to the end of "xyz".
    EXPECT_EQ(Sel(E), "0:4-1:4");
    // The source keeps its text and its selection.
    EXPECT_EQ(Dump(src), "xyz/1/0");
    EXPECT_EQ(Sel(src), "0:1-0:4");
}

TEST_F(EditorDrop, TheFormatTakenFromAnotherEditor) {
    struct Row {
        const char* Name;
        TRVDragDropFormats Formats;
        std::string Op, After;
    };
    const Row rows[] = {
        {"RVF keeps the style", TRVDragDropFormats{rvddRVF, rvddUnicodeText}, "copy", "abc/0/0 xyz/1/0[S]"},
        {"text takes the caret's style", TRVDragDropFormats{rvddUnicodeText}, "copy", "abcxyz/0/0"},
        {"nothing accepted", TRVDragDropFormats{}, "none", "abc/0/0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* src = MakeEditor();
        Build(src, "xyz/1/0");
        src->RVData->SelectAll();
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "abc/0/0");
        ed->SetAcceptDragDropFormats(r.Formats);
        fmx::TDragObject d;
        d.Source = src;
        d.Text = u"xyz";
        EXPECT_EQ(DragTo(ed, d, AtEndOf(3)), r.Op);
        EXPECT_EQ(Dump(ed), r.After);
        EXPECT_TRUE(NoDropState(ed));
    }
}

TEST_F(EditorDrop, DragOverAnswers) {
    TRodoVuda viewer;
    viewer.SetStyle(Style.get());
    struct Row {
        const char* Name;
        std::function<void(fmx::TDragObject&)> Fill;
        bool ReadOnly;
        std::string Op;
    };
    const Row rows[] = {
        {"text from another program", [](fmx::TDragObject& d) { d.Text = u"t"; }, false, "copy"},
        {"a bitmap", [](fmx::TDragObject& d) { d.Bitmap = std::make_unique<fmx::TBitmap>(2, 2); }, false, "copy"},
        {"files", [](fmx::TDragObject& d) { d.Files = {u"/tmp/x.txt"}; }, false, "copy"},
        {"nothing to take", [](fmx::TDragObject&) {}, false, "none"},
        {"a viewer's selection", [&](fmx::TDragObject& d) { d.Source = &viewer; d.Text = u"v"; }, false, "copy"},
        {"a read-only editor takes nothing", [](fmx::TDragObject& d) { d.Text = u"t"; }, true, "none"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TRodoVudaEdit* ed = MakeEditor();
        Build(ed, "abc/0/0");
        ed->SetReadOnly(r.ReadOnly);
        fmx::TDragObject d;
        r.Fill(d);
        EXPECT_EQ(DragTo(ed, d, At(2), false), r.Op);
        if (r.Op != "none") {
            EXPECT_NE(ed->RVData->GetDragDropCaretInfo(), nullptr);
            ed->DragLeave();
        }
        EXPECT_TRUE(NoDropState(ed));
        EXPECT_EQ(Dump(ed), "abc/0/0");
    }
}

TEST_F(EditorDrop, NearTheEdgesTheTimerScrolls) {
    Build("abc/0/0");
    fmx::TDragObject d;
    d.Text = u"t";
    struct Row {
        float Y;
        Integer Delta;
    };
    for (const Row& r : {Row{10, -1}, Row{150, 0}, Row{290, 1}}) {
        SCOPED_TRACE(r.Y);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        E->DragOver(d, {20, r.Y}, op);  // the first drag-over enters as well
        EXPECT_EQ(E->VScrollDelta, r.Delta);
        EXPECT_TRUE(E->ScrollTimerActive);
    }
    E->DragLeave();
    EXPECT_TRUE(NoDropState(E));
}

TEST_F(EditorDrop, TextAndPicturesAreInsertedAndSelected) {
    Build("abc/0/0");
    fmx::TDragObject text;
    text.Text = u"XY";
    EXPECT_EQ(DragTo(E, text, At(2)), std::string("copy"));
    EXPECT_EQ(Text(E), "aXYbc");
    EXPECT_EQ(Sel(E), "0:2-0:4");
    fmx::TDragObject picture;
    picture.Bitmap = std::make_unique<fmx::TBitmap>(3, 2);
    picture.Bitmap->Clear(0xFF00FF00u);
    EXPECT_EQ(DragTo(E, picture, At(1)), std::string("copy"));
    EXPECT_EQ(Text(E), "#aXYbc");
    EXPECT_EQ(Sel(E), "0:0-0:1");
    EXPECT_TRUE(NoDropState(E));
}

TEST_F(EditorDrop, DroppedFilesAreInsertedInOrderAsOneUndoStep) {
    Build("ab/0/0");
    const std::string before = Rvf(E);
    fmx::TDragObject d;
    d.Files = {File("p.png", PngBytes()), File("t.txt", "plain"), File("x.dat", "other")};
    std::vector<std::string> events;
    E->OnDropFiles = [&](TCustomRodoVudaEdit* Sender, rtl::TStringList* List, TRVDropFileAction& Action,
                         bool& DoDefault) {
        EXPECT_EQ(Sender, E);
        EXPECT_EQ(Action, rvdfNone);
        EXPECT_TRUE(DoDefault);
        events.push_back("files " + std::to_string(List->Count()));
    };
    E->OnDropFile = [&](TCustomRodoVudaEdit*, const TRVUnicodeString& FileName, bool&) {
        events.push_back(rtl::ToUTF8(rtl::ExtractFileName(FileName)));
    };
    EXPECT_EQ(DragTo(E, d, At(2)), std::string("copy"));
    EXPECT_EQ(events, (std::vector<std::string>{"files 3", "p.png", "t.txt", "x.dat"}));
    EXPECT_EQ(Text(E), "a#plainb");
    E->Undo();
    EXPECT_EQ(Rvf(E), before);

    // The application takes the files itself.
    E->OnDropFiles = [](TCustomRodoVudaEdit*, rtl::TStringList*, TRVDropFileAction&, bool& DoDefault) {
        DoDefault = false;
    };
    DragTo(E, d, At(2));
    EXPECT_EQ(Rvf(E), before);
}

TEST_F(EditorDrop, AnApplicationThatAcceptsTheDragInsertsAtTheDropPoint) {
    Build("abc/0/0");
    Caret(0, 1);
    E->OnDragOver = [](rtl::TObject*, const fmx::TDragObject&, const fmx::TPointF&, fmx::TDragOperation& Op) {
        Op = fmx::TDragOperation::Copy;
    };
    std::string caretAtDrop;
    E->OnDragDrop = [&](rtl::TObject*, const fmx::TDragObject&, const fmx::TPointF&) {
        caretAtDrop = std::to_string(E->CurItemNo()) + ":" + std::to_string(E->OffsetInCurItem());
        E->InsertTextW(u"Z", false);
    };
    fmx::TDragObject d;  // nothing the editor itself would take
    EXPECT_EQ(DragTo(E, d, At(3)), std::string("copy"));
    EXPECT_EQ(caretAtDrop, "0:3");
    EXPECT_EQ(Text(E), "abZc");
    EXPECT_EQ(Sel(E), "0:3-0:4");
    EXPECT_TRUE(NoDropState(E));
}

TEST_F(EditorDrop, ADropWithoutADragOverInsertsNothing) {
    Build("abc/0/0");
    fmx::TDragObject d;
    d.Text = u"t";
    E->DragDrop(d, At(2));
    EXPECT_EQ(Dump(E), "abc/0/0");
    EXPECT_TRUE(NoDropState(E));
}
