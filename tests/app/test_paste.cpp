// Pasting a file list (what a file manager's copy puts on the clipboard) into the window's
// document: the pictures of the list go in at the caret as one undo step, whatever way the paste
// is asked for (the Paste action of the Edit and context menus, Ctrl+V, Shift+Insert); a list
// without a picture leaves the paste to the clipboard's other formats; a pasted file is never
// opened as the document. Dropping files still opens them, which is the drop's own job.
#include <QCoreApplication>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Clipboard.h"
#include "fmx/ControlsQt.h"
#include "fmx/DragDrop.h"
#include "support/RVTestEventLoop.h"
#include "support/RVTestPictureFiles.h"

using namespace apptest;

namespace {

// The pictures of the document and its text ("|" between paragraphs).
int PasteTestPictures(TForm1& Form) {
    int n = 0;
    TCustomRVData* d = Form.Editor().RVData.get();
    for (Integer i = 0; i < d->ItemCount(); ++i)
        if (dynamic_cast<TRVGraphicItemInfo*>(d->GetItem(i))) ++n;
    return n;
}

// The clipboard as a file manager leaves it: the files as a list of file: URLs, and, when given,
// a plain text beside it.
void PasteTestPutFiles(const std::vector<String>& Files, const std::string& Text = {}) {
    std::string list;
    for (const String& f : Files)
        list += QUrl::fromLocalFile(QString::fromStdString(U8(f))).toEncoded().toStdString() + "\r\n";
    fmx::TClipboardContent c;
    c.Set("text/uri-list", list);
    if (!Text.empty()) c.Set("text/plain", Text);
    ASSERT_TRUE(fmx::SetClipboardContent(c));
}

// Lets what the window queued after the paste (an opened file, a question) happen.
void PasteTestSettle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

struct TPasteWindow {
    TWindowFixture W;
    TForm1* Form = nullptr;
    String Letter;
    QWidget* EditorWidget = nullptr;

    // A named document with typed text after its own, shown, the editor focused.
    TPasteWindow() {
        Form = &W.Make();
        Letter = W.Folders.Path("letter.txt");
        WriteBytes(Letter, "Dear reader");
        Form->DosyaAc(Letter);
        Form->show();
        rvtest::PumpUntil([&] { return Form->isVisible(); }, 5000);
        EditorWidget = fmx::ControlWidget(&Form->Editor());
        EditorWidget->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(EditorWidget, Qt::Key_End, Qt::ControlModifier);
        W.Type(", typed");
    }
    ~TPasteWindow() { fmx::SetClipboardContent({}); }
};

}  // namespace

TEST(AppPaste, AFileListPastesItsPicturesAndNeverOpensAFile) {
    TPasteWindow p;
    TForm1& form = *p.Form;
    const TAppFolders& f = p.W.Folders;
    const std::string png = rvtest::GreenPictureBytes("PNG", 40, 30);
    const String small = f.Path("small.png"), other = f.Path("other.png"), vector = f.Path("shape.svg"),
                 damaged = f.Path("damaged.png"), report = f.Path("report.docx"), notes = f.Path("notes.txt"),
                 vanished = f.Path("vanished.png");
    WriteBytes(small, png);
    WriteBytes(other, rvtest::GreenPictureBytes("PNG", 20, 10));
    WriteBytes(vector, rvtest::GreenSvgText(30, 20));
    WriteBytes(damaged, rvtest::DamagedPicture(png));
    WriteBytes(report, "PK\x03\x04 not really a package");
    WriteBytes(notes, "some notes");
    const std::string reportBytes = ReadBytes(report);
    const std::string before = DocText(form.Editor());
    ASSERT_EQ(before, "Dear reader, typed");

    enum TWay { Action, CtrlV, ShiftInsert };
    const struct {
        const char* What;
        std::vector<String> Files;
        std::string Text;
        TWay Way;
        int Pictures;
        std::string After;
    } cases[] = {
        {"a picture, by the Paste action", {small}, "", Action, 1, before},
        {"a picture, by Ctrl+V", {small}, "", CtrlV, 1, before},
        {"a picture, by Shift+Insert", {small}, "", ShiftInsert, 1, before},
        {"two pictures and a document: the pictures", {small, report, other}, "", CtrlV, 2, before},
        {"an SVG picture", {vector}, "", CtrlV, 1, before},
        {"a picture with the text of the list beside it: the picture", {small}, "/tmp/small.png", CtrlV, 1, before},
        {"a document alone, no other format: nothing", {report}, "", CtrlV, 0, before},
        {"a document alone: the text of the same copy", {report}, " (report)", CtrlV, 0, before + " (report)"},
        {"a text file: the text of the same copy", {notes}, " (notes)", Action, 0, before + " (notes)"},
        {"a file that vanished: nothing", {vanished}, "", CtrlV, 0, before},
        {"a damaged picture: nothing", {damaged}, "", CtrlV, 0, before},
        {"a damaged picture beside a good one: the good one", {damaged, small}, "", CtrlV, 1, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        PasteTestPutFiles(c.Files, c.Text);
        switch (c.Way) {
            case Action: form.Action("actPaste")->trigger(); break;
            case CtrlV: QTest::keyClick(p.EditorWidget, Qt::Key_V, Qt::ControlModifier); break;
            case ShiftInsert: QTest::keyClick(p.EditorWidget, Qt::Key_Insert, Qt::ShiftModifier); break;
        }
        PasteTestSettle();
        EXPECT_TRUE(p.W.Dialogs->Questions.empty());
        EXPECT_TRUE(p.W.Dialogs->Errors.empty());
        EXPECT_EQ(form.FileName(), p.Letter);
        EXPECT_EQ(PasteTestPictures(form), c.Pictures);
        EXPECT_EQ(DocText(form.Editor()), c.After);
        // One undo step takes the paste back.
        if (c.Pictures > 0 || c.After != before) form.Editor().Undo();
        EXPECT_EQ(PasteTestPictures(form), 0);
        EXPECT_EQ(DocText(form.Editor()), before);
    }
    // The typed text is still the document's; saving writes the document's own file, and the
    // pasted files are as they were.
    form.Save();
    EXPECT_TRUE(p.W.Dialogs->Errors.empty());
    EXPECT_NE(ReadBytes(p.Letter).find("Dear reader, typed"), std::string::npos);
    EXPECT_EQ(ReadBytes(report), reportBytes);
    EXPECT_EQ(ReadBytes(small), png);
}

// A file dropped onto the editor opens as the document, after the save question; a file list
// pasted before it did not.
TEST(AppPaste, ADroppedFileStillOpens) {
    TPasteWindow p;
    TForm1& form = *p.Form;
    const String notes = p.W.Folders.Path("dropped.txt");
    WriteBytes(notes, "dropped text");
    PasteTestPutFiles({notes});
    form.Action("actPaste")->trigger();
    PasteTestSettle();
    EXPECT_TRUE(p.W.Dialogs->Questions.empty());
    EXPECT_EQ(form.FileName(), p.Letter);

    fmx::TDragObject drop;
    drop.Files = {notes};
    const fmx::TPointF at{20, 20};
    fmx::TDragOperation op = fmx::TDragOperation::None;
    form.Editor().DragOver(drop, at, op);
    EXPECT_EQ(op, fmx::TDragOperation::Copy);
    p.W.Dialogs->ConfirmAnswers.push_back(mrNo);
    form.Editor().DragDrop(drop, at);
    PasteTestSettle();
    EXPECT_EQ(p.W.Dialogs->Questions, std::vector<std::string>{"Save file now?"});
    EXPECT_EQ(form.FileName(), notes);
    EXPECT_EQ(DocText(form.Editor()), "dropped text");
}
