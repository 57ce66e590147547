// The window as a user meets it: the open and save dialogs (Qt's own, looked at while they are
// shown), the keys the menus show, the boxes that follow the caret after a file opens, the focus
// after the zoom box, readable tool-bar captions in both themes, links removed without a theme's
// colour, live spelling of an opened file, open errors that say why, saves that fail without
// changing the window, and text files written back byte for byte.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "AppTestUtil.h"
#include "support/RVTestEventLoop.h"
#include "support/RVTestHugeDocx.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"

using namespace apptest;

namespace {

std::string WuFixture(const char* Name) { return std::string(RV_TEST_DATA_DIR "/app/") + Name; }

// A copy of a fixture in the test's folder.
String WuCopy(TWindowFixture& W, const char* Name) {
    const String to = W.Folders.Path(Name);
    WriteBytes(to, ReadBytes(U16(WuFixture(Name))));
    return to;
}

// What a file dialog showed while it was open; it is cancelled once looked at.
struct TWuDialogSeen {
    bool Shown = false;
    QStringList Filters;
    QString Selected, Suffix, Directory;
    QStringList Files;
};

// Looks at the next file dialog that opens (from a timer, while the dialog runs modally).
void WuWatchFileDialog(TWuDialogSeen& Seen) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    int rounds = 0;
    QObject::connect(timer, &QTimer::timeout, [timer, &Seen, rounds]() mutable {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                Seen.Shown = true;
                Seen.Filters = d->nameFilters();
                Seen.Selected = d->selectedNameFilter();
                Seen.Suffix = d->defaultSuffix();
                Seen.Directory = d->directory().absolutePath();
                Seen.Files = d->selectedFiles();
                d->reject();
                timer->deleteLater();
                return;
            }
        if (++rounds > 250) timer->deleteLater();
    });
    timer->start();
}

// A window with Qt's own dialogs.
std::unique_ptr<TForm1> WuQtWindow(TAppFolders& Folders) {
    TAppEnvironment env;
    env.ProgramFile = Folders.Path("prog/rvwriter");
    env.ProgramDir = Folders.ProgramDir();
    env.ConfigHome = Folders.ConfigHome();
    env.Launcher = std::make_shared<TRecordingLauncher>();
    env.SpellChecking = false;
    return std::make_unique<TForm1>(std::move(env));
}

// Shows the window, makes it the active one and gives the editor the focus.
QWidget* WuShowAndFocus(TForm1& Form) {
    Form.show();
    QApplication::setActiveWindow(&Form);
    rvtest::PumpUntil([&] { return Form.isVisible(); }, 5000);
    QWidget* editor = fmx::ControlWidget(&Form.Editor());
    editor->setFocus();
    QApplication::processEvents();
    return editor;
}

double WuLuminance(const QColor& C) {
    auto channel = [](double V) {
        V /= 255.0;
        return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(C.red()) + 0.7152 * channel(C.green()) + 0.0722 * channel(C.blue());
}

double WuContrast(const QColor& A, const QColor& B) {
    const double a = WuLuminance(A), b = WuLuminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

// The open dialog starts on every document the program reads, lists each format by its right
// name and ends with all files.
TEST(AppWindowUser, OpenDialogStartsOnAllDocuments) {
    TAppFolders folders;
    std::unique_ptr<TForm1> form = WuQtWindow(folders);
    TWuDialogSeen seen;
    WuWatchFileDialog(seen);
    form->Open();
    ASSERT_TRUE(seen.Shown);
    ASSERT_EQ(seen.Filters.size(), 8);
    EXPECT_EQ(seen.Selected, seen.Filters.front());
    EXPECT_EQ(seen.Filters.front().toStdString(),
        "All Documents (*.rvf *.docx *.rtf *.htm *.html *.markdown *.mdown *.mkdn *.md *.mkd *.mdwn *.mdtxt *.txt)");
    EXPECT_EQ(seen.Filters[3].toStdString(), "Rich Text Format Files (*.rtf)");
    EXPECT_EQ(seen.Filters.back().toStdString(), "All Files (*)");
    // Every extension the window reads by is in the first entry.
    for (const char* ext : {".rvf", ".docx", ".rtf", ".htm", ".html", ".md", ".markdown", ".txt"})
        EXPECT_TRUE(seen.Filters.front().contains(QStringLiteral("*") + QString::fromLatin1(ext) + QStringLiteral(" ")) ||
                    seen.Filters.front().contains(QStringLiteral("*") + QString::fromLatin1(ext) + QStringLiteral(")")))
            << ext;
    EXPECT_EQ(U8(DocumentFilter).find("Vire"), std::string::npos);
}

// Save As proposes the document's own format, folder and name; a name typed without an
// extension gets the extension of the entry chosen.
TEST(AppWindowUser, SaveAsProposesTheCurrentFormat) {
    TAppFolders folders;
    std::unique_ptr<TForm1> form = WuQtWindow(folders);
    const String file = folders.Path("heading.docx");
    WriteBytes(file, ReadBytes(U16(WuFixture("heading.docx"))));
    form->DosyaAc(file);
    ASSERT_EQ(form->FileFormat(), rvsfDocX);
    TWuDialogSeen seen;
    WuWatchFileDialog(seen);
    form->SaveAs();
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Selected.toStdString(), "Microsoft Word Files (*.docx)");
    EXPECT_EQ(seen.Suffix.toStdString(), "docx");
    ASSERT_EQ(seen.Files.size(), 1);
    EXPECT_EQ(seen.Files.front().toStdString(), U8(file));
    const struct {
        Integer Index;
        const char* Extension;
    } entries[] = {{1, "rvf"}, {2, "docx"}, {3, "rtf"}, {4, "htm"}, {5, "markdown"}, {6, "txt"}, {0, "rvf"}, {7, "rvf"}};
    for (const auto& e : entries) EXPECT_EQ(U8(DefaultExtensionOfFilter(e.Index)), e.Extension) << e.Index;
}

// Every shortcut a menu shows does its command: the window's action runs, or the editor takes
// the key for the same command (undo, redo, cut, copy, paste, delete). Ctrl+Y redoes.
TEST(AppWindowUser, MenuShortcutsWork) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_EQ(DocText(form.Editor()), "ab");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    const std::string undone = DocText(form.Editor());
    EXPECT_NE(undone, "ab");
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DocText(form.Editor()), "ab");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocText(form.Editor()), undone);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DocText(form.Editor()), "ab");
    EXPECT_EQ(form.Action("actRedo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));

    // The editor's own keys for the commands of the Edit menu.
    const char* const editorKeys[] = {"actUndo", "actRedo", "actCut", "actCopy", "actPaste", "actDelete"};
    int checked = 0;
    for (QAction* menu : form.menuBar()->actions())
        for (QAction* a : menu->menu()->actions()) {
            if (a->shortcut().isEmpty() || !a->isEnabled() || a->objectName() == "actExit") continue;
            const QKeyCombination key = a->shortcut()[0];
            int triggered = 0;
            const auto c = QObject::connect(a, &QAction::triggered, [&] { ++triggered; });
            bool editorTakes = false;
            {
                QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
                probe.ignore();
                QCoreApplication::sendEvent(editor, &probe);
                editorTakes = probe.isAccepted();
            }
            QTest::keyClick(editor, key.key(), key.keyboardModifiers());
            QObject::disconnect(c);
            const bool ownedByEditor =
                std::find_if(std::begin(editorKeys), std::end(editorKeys),
                    [&](const char* n) { return a->objectName() == QLatin1String(n); }) != std::end(editorKeys);
            if (ownedByEditor && editorTakes)
                EXPECT_EQ(triggered, 0) << a->objectName().toStdString();
            else
                EXPECT_EQ(triggered, 1) << a->objectName().toStdString() << " " << a->shortcut().toString().toStdString();
            ++checked;
        }
    EXPECT_GE(checked, 4);
    // Alt+F4 closes the window (nothing to save after the save question's No).
    w.Dialogs->ConfirmAnswers.push_back(mrNo);
    QTest::keyClick(editor, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(form.isVisible());
}

// A key of a command that is off does nothing, as its menu item: Ctrl+Delete with nothing
// selected ("Delete" is off) deletes no word; with a selection it deletes the selection, once.
TEST(AppWindowUser, KeyOfACommandThatIsOffDoesNothing) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("ab cd"));
    QTest::keyClick(editor, Qt::Key_Home);
    ASSERT_FALSE(form.Action("actDelete")->isEnabled());
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(DocText(form.Editor()), "ab cd");
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(form.Action("actDelete")->isEnabled());
    int triggered = 0;
    QObject::connect(form.Action("actDelete"), &QAction::triggered, [&] { ++triggered; });
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(DocText(form.Editor()), "b cd");
    EXPECT_EQ(triggered, 1);
}

// After a file opens, the font, size, bold and alignment controls show the caret's text (a
// 16-point bold centred Calibri heading written by LibreOffice), not the defaults.
TEST(AppWindowUser, BoxesFollowTheCaretAfterOpen) {
    TWindowFixture w;
    TForm1& form = w.Make();
    form.DosyaAc(WuCopy(w, "heading.docx"));
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors.front();
    EXPECT_EQ(form.FontBox()->currentText().toStdString(), "Calibri");
    EXPECT_EQ(form.FontSizeBox()->currentText().toStdString(), "16");
    EXPECT_TRUE(form.Action("actBold")->isChecked());
    EXPECT_TRUE(form.Action("actParaCenter")->isChecked());
    EXPECT_FALSE(form.Action("actParaLeft")->isChecked());
    EXPECT_EQ(U8(form.InfoLabel()).rfind("Line: 1 ", 0), 0u) << U8(form.InfoLabel());
    // A new document shows its own default again.
    form.New();
    EXPECT_EQ(form.FontBox()->currentText().toStdString(), "Arial");
    EXPECT_FALSE(form.Action("actBold")->isChecked());
    EXPECT_TRUE(form.Action("actParaLeft")->isChecked());
}

// A zoom chosen with the keyboard in the zoom box: the editor has the focus again and typing
// goes into the document.
TEST(AppWindowUser, ZoomBoxHandsTheFocusBack) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    form.ZoomBox()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.ZoomBox());
    QTest::keyClick(form.ZoomBox(), Qt::Key_Down);
    EXPECT_EQ(form.ZoomBox()->currentText().toStdString(), "150%");
    EXPECT_FLOAT_EQ(form.Editor().ZoomPercent(), 150.f);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    EXPECT_EQ(DocText(form.Editor()), "typed");
}

// The tool bar's captions against its background and against a pressed toggle's panel, in both
// themes (a contrast of 4.5 : 1 at least).
TEST(AppWindowUser, ToolBarCaptionsReadable) {
    TWindowFixture w;
    TForm1& form = w.Make();
    for (bool dark : {false, true, false}) {
        if (dark)
            form.Dark1Click();
        else
            form.Light1Click();
        const QColor bar = form.ToolBar()->palette().color(QPalette::Window);
        int buttons = 0;
        for (QToolButton* b : form.ToolBar()->findChildren<QToolButton*>()) {
            const QColor text = b->palette().color(QPalette::Active, QPalette::ButtonText);
            EXPECT_GE(WuContrast(text, bar), 4.5) << (dark ? "dark " : "light ") << b->objectName().toStdString()
                                                  << " " << text.name().toStdString() << " on " << bar.name().toStdString();
            // A pressed toggle is drawn on the button's panel colour.
            const QColor panel = b->palette().color(QPalette::Active, QPalette::Button);
            EXPECT_GE(WuContrast(text, panel), 4.5) << (dark ? "dark pressed " : "light pressed ") << b->objectName().toStdString();
            ++buttons;
        }
        EXPECT_GT(buttons, 20);
    }
}

// Remove Hyperlink gives the text the colour it had before it became a link, in either theme;
// links are stored in the same colour in both themes.
TEST(AppWindowUser, RemovedLinkKeepsItsOwnColour) {
    for (bool dark : {false, true}) {
        TWindowFixture w;
        TForm1& form = w.Make();
        if (dark) form.Dark1Click();
        form.Style().TextStyles()->GetItem(0)->SetColor(0xFFC00000u);
        w.TypeKeys("see www");
        form.Editor().InsertText(u".example.com");
        w.TypeKeys(" now");
        TRodoVudaEdit& e = form.Editor();
        ASSERT_GE(e.ItemCount(), 2) << DocText(e);
        const Integer linkStyle = e.GetItemStyle(1);
        ASSERT_TRUE(form.Style().TextStyles()->GetItem(linkStyle)->Jump()) << DocText(e);
        EXPECT_EQ(form.Style().TextStyles()->GetItem(linkStyle)->Color(), 0xFF0000FFu);
        e.SetSelectionBounds(1, 3, 1, 3);
        form.mitRemoveHyperlinkClick();
        for (Integer i = 0; i < e.ItemCount(); ++i) {
            const TFontInfo* f = form.Style().TextStyles()->GetItem(e.GetItemStyle(i));
            EXPECT_FALSE(f->Jump()) << i;
            EXPECT_FALSE(f->Style().Contains(fmx::fsUnderline)) << i;
            EXPECT_EQ(f->Color(), 0xFFC00000u) << (dark ? "dark " : "light ") << i;
        }
        EXPECT_EQ(DocText(e), "see www.example.com now");
        form.Light1Click();
    }
}

// An opened document is spell-checked at once: its misspelt word is marked with no key typed.
TEST(AppWindowUser, OpenedDocumentIsSpellChecked) {
    TWindowFixture w;
    TForm1& form = w.Make({}, {}, true);
    if (!form.Action("actSpellingCheck")->isEnabled()) GTEST_SKIP() << "no dictionary";
    const String file = w.Folders.Path("words.txt");
    WriteBytes(file, "Qzxjvkqwpt is no word.\n");
    form.DosyaAc(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty());
    TRodoVudaEdit& e = form.Editor();
    const bool marked = rvtest::PumpUntil([&] {
        TRVUnicodeString word;
        Integer st = -1;
        return e.GetCurrentMisspelling(false, word, st);
    }, 10000);
    EXPECT_TRUE(marked);
    EXPECT_FALSE(e.Modified());
}

// The Export to PDF dialog lists its one entry once, "PDF File (*.pdf)"; the picture dialog's
// entries, whose names show their patterns, show them once too, as Qt takes them.
TEST(AppWindowUser, PdfAndPictureDialogFilters) {
    if (!TCustomRVPrint::CanSavePDF()) GTEST_SKIP() << "no PDF writer in this build";
    TAppFolders folders;
    std::unique_ptr<TForm1> form = WuQtWindow(folders);
    TWuDialogSeen pdf;
    WuWatchFileDialog(pdf);
    form->Action("mitExportPDF")->trigger();
    ASSERT_TRUE(pdf.Shown);
    EXPECT_EQ(pdf.Filters, QStringList{QStringLiteral("PDF File (*.pdf)")});
    EXPECT_EQ(pdf.Suffix.toStdString(), "pdf");
    TWuDialogSeen picture;
    WuWatchFileDialog(picture);
    form->Action("actInsertImage")->trigger();
    ASSERT_TRUE(picture.Shown);
    ASSERT_FALSE(picture.Filters.isEmpty());
    const QRegularExpression entry(QStringLiteral("^[^()]+ \\((\\*(\\.[A-Za-z0-9]+)?)( \\*\\.[A-Za-z0-9]+)*\\)$"));
    for (const QString& f : picture.Filters) EXPECT_TRUE(entry.match(f).hasMatch()) << f.toStdString();
}

// Dialogs that also note the window's title and "Modified" while an error box is up.
struct TWuErrorWatch : TScriptedDialogs {
    TForm1* Form = nullptr;
    std::vector<std::string> TitlesAtError, ModifiedAtError;
    void Error(QWidget* Parent, const String& Message) override {
        if (Form) {
            TitlesAtError.push_back(Form->windowTitle().toStdString());
            ModifiedAtError.push_back(U8(Form->ModifiedLabel()));
        }
        TScriptedDialogs::Error(Parent, Message);
    }
};

// An open that fails says why in the user's words and leaves the window exactly as it was: the
// text typed into the file open before, its name, format, title, "Modified" and the undo history
// (Undo still takes the typing back). Nothing changes while the error box is up either. The file
// comes from the Open dialog after "No" to the save question.
TEST(AppWindowUser, OpenErrorsSayWhyAndKeepTheDocument) {
    // A DOCX file written by LibreOffice, cut off in the middle.
    const std::string docx = ReadBytes(U16(WuFixture("page/letter_landscape.docx")));
    ASSERT_GT(docx.size(), 4000u);
    const struct {
        const char* Name;
        std::string Bytes;  // "<dir>": a folder; "<fixture>": the fixture of that name; "<none>": no file
        const char* Message;
    } cases[] = {
        {"missing.docx", "<none>", "Cannot open missing.docx: no such file."},
        {"folder.docx", "<dir>", "Cannot open folder.docx: it is a folder."},
        {"truncated.docx", docx.substr(0, docx.size() / 2), "Cannot open truncated.docx: the file is damaged."},
        {"empty.docx", "", "Cannot open empty.docx: the file is empty."},
        {"random.docx", "PK\x01\x02 no zip at all", "Cannot open random.docx: not a DOCX file."},
        {"damaged-document.docx", "<fixture>",
            "Cannot open damaged-document.docx: the file is damaged (word/document.xml, line 3)."},
        {"random.rtf", "\x8f\x12 garbage \x01\x7f bytes", "Cannot open random.rtf: not an RTF file."},
        {"letter.rtf", "Dear reader, this is plain text.", "Cannot open letter.rtf: not an RTF file."},
        {"truncated.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 cut {\\b off", "Cannot open truncated.rtf: the file is damaged."},
        {"binary.txt", std::string("MZ\x90\0\x03\0\0\0\x04\0", 10), "Cannot open binary.txt: not a text file (it holds binary data)."},
        {"data.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1c\x1d", 20),
            "Cannot open data.bin: not a text file (it holds binary data)."},
        {"broken.rvf", "this is no RVF \x01\x02\x03", "Cannot open broken.rvf: not an RVF file, or the file is damaged."},
        // Well-formed files the readers refuse for their size or depth say so.
        {"huge.docx", rvtest::RVTestHugeDocx(1100), "Cannot open huge.docx: the file is too large to open (word/document.xml)."},
        {"deep.docx", rvtest::RVTestDeepDocx(1500),
            "Cannot open deep.docx: the document is nested too deeply (word/document.xml)."},
        {"deep.rtf", "{\\rtf1\\ansi text " + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}",
            "Cannot open deep.rtf: the document is nested too deeply."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindowFixture w;
        auto dialogs = std::make_shared<TWuErrorWatch>();
        w.Dialogs = dialogs;
        TForm1& form = w.Make();
        dialogs->Form = &form;
        const String before = w.Folders.Path("before.rtf");
        WriteBytes(before, "{\\rtf1\\ansi earlier text\\par}");
        form.DosyaAc(before);
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
        form.Editor().SetSelectionBounds(0, 0, 0, 0);
        w.Type("typed ");
        const std::string text = DocText(form.Editor()), title = form.windowTitle().toStdString();
        ASSERT_EQ(text, "typed earlier text");
        ASSERT_EQ(U8(form.ModifiedLabel()), "Modified");

        const String file = w.Folders.Path(c.Name);
        if (c.Bytes == "<dir>")
            QDir(w.Folders.Root.path()).mkpath(QString::fromLatin1(c.Name));
        else if (c.Bytes == "<fixture>")
            WuCopy(w, c.Name);
        else if (c.Bytes != "<none>")
            WriteBytes(file, c.Bytes);
        w.Dialogs->ConfirmAnswers.push_back(mrNo);
        w.Dialogs->OpenAnswers.push_back(file);
        form.Open();
        EXPECT_EQ(w.Dialogs->Questions, std::vector<std::string>{"Save file now?"});
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->Errors[0], c.Message);
        EXPECT_EQ(dialogs->TitlesAtError, std::vector<std::string>{title});
        EXPECT_EQ(dialogs->ModifiedAtError, std::vector<std::string>{"Modified"});

        EXPECT_EQ(DocText(form.Editor()), text);
        EXPECT_EQ(U8(form.FileName()), U8(before));
        EXPECT_EQ(U8(form.DisplayName()), "before.rtf");
        EXPECT_EQ(form.FileFormat(), rvsfRTF);
        EXPECT_EQ(form.windowTitle().toStdString(), title);
        EXPECT_EQ(U8(form.ModifiedLabel()), "Modified");
        EXPECT_TRUE(form.Editor().Modified());
        EXPECT_TRUE(form.Action("actUndo")->isEnabled());
        form.Action("actUndo")->trigger();
        EXPECT_EQ(DocText(form.Editor()), "earlier text");
        form.Action("actRedo")->trigger();
        EXPECT_EQ(DocText(form.Editor()), text);
        // Save writes the document's own file; the file that failed stays as it was.
        form.Save();
        EXPECT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->SaveFilterIndexes.size(), 0u);
        EXPECT_NE(ReadBytes(before).find("typed earlier text"), std::string::npos);
        if (c.Bytes.empty() || c.Bytes.front() != '<') EXPECT_EQ(ReadBytes(file), c.Bytes);
    }
}

TEST(AppWindowUser, OpenErrorPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: every file is readable";
    TWindowFixture w;
    TForm1& form = w.Make();
    const String file = w.Folders.Path("secret.txt");
    WriteBytes(file, "secret");
    ::chmod(U8(file).c_str(), 0);
    form.DosyaAc(file);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open secret.txt: permission denied.");
    EXPECT_TRUE(form.FileName().empty());
}

// A failed Save As changes nothing: the file name, format, caption and modified state stay, and
// the next Save writes the original file in its original format.
TEST(AppWindowUser, FailedSaveAsChangesNothing) {
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("first");
    const String original = w.Folders.Path("doc.rvf");
    w.Dialogs->SaveAnswers.push_back(original);
    form.SaveAs();
    ASSERT_TRUE(w.Dialogs->Errors.empty());
    w.Type(" second");
    const std::string title = form.windowTitle().toStdString();
    EXPECT_EQ(form.ModifiedLabel(), u"Modified");
    w.Dialogs->SaveAnswers.push_back(w.Folders.Path("no/such/folder/doc.docx"));
    form.SaveAs();
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot save doc.docx: no such folder.");
    EXPECT_EQ(U8(form.FileName()), U8(original));
    EXPECT_EQ(U8(form.DisplayName()), "doc.rvf");
    EXPECT_EQ(form.FileFormat(), rvsfRVF);
    EXPECT_EQ(form.windowTitle().toStdString(), title);
    EXPECT_EQ(form.ModifiedLabel(), u"Modified");
    EXPECT_TRUE(form.Editor().Modified());
    form.Save();
    EXPECT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_FALSE(form.Editor().Modified());
    EXPECT_FALSE(Exists(w.Folders.Path("no/such/folder/doc.docx")));
    // The original file holds the edit, in RVF.
    w.Dialogs->ConfirmAnswers.push_back(mrNo);
    form.New();
    form.DosyaAc(original);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(DocText(form.Editor()), "first second");
    EXPECT_EQ(form.FileFormat(), rvsfRVF);
}

// Text files come back byte for byte when saved without an edit; an edit keeps the file's own
// line breaks; a new text file breaks its lines with LF.
TEST(AppWindowUser, TextFilesKeepTheirBytesAndLineBreaks) {
    const struct {
        std::string Bytes;
        TTextLineBreak Break;
        std::string Edited;  // after " x" typed at the very end
    } cases[] = {
        {"one\ntwo\n", tlbLF, "one\ntwo\n x"},
        {"one\ntwo", tlbLF, "one\ntwo x"},
        {"one\r\ntwo\r\n", tlbCRLF, "one\r\ntwo\r\n x"},
        {"one\rtwo", tlbCR, "one\rtwo x"},
        {"\n\nthree\n", tlbLF, "\n\nthree\n x"},
        {"tab\there\n", tlbLF, "tab\there\n x"},
        {"", tlbLF, " x"},
        {"\xEF\xBB\xBFmark\n", tlbLF, "\xEF\xBB\xBFmark\n x"},
        {"caf\xE9\n", tlbLF, "caf\xE9\n x"},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        TForm1& form = w.Make();
        const String file = w.Folders.Path("lines.txt");
        WriteBytes(file, c.Bytes);
        form.DosyaAc(file);
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << c.Bytes;
        EXPECT_EQ(form.TextLineBreak(), c.Break) << c.Bytes;
        form.Save();
        EXPECT_EQ(ReadBytes(file), c.Bytes);
        TRodoVudaEdit& e = form.Editor();
        const Integer last = e.ItemCount() - 1;
        e.SetSelectionBounds(last, e.GetOffsAfterItem(last), last, e.GetOffsAfterItem(last));
        e.InsertText(u" x");
        form.Save();
        EXPECT_EQ(ReadBytes(file), c.Edited);
    }
    // A new document saved as text.
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("ab");
    form.Editor().InsertText(u"\r\ncd");
    const String file = w.Folders.Path("new.txt");
    w.Dialogs->SaveAnswers.push_back(file);
    form.SaveAs();
    EXPECT_EQ(ReadBytes(file), "ab\ncd");
    EXPECT_EQ(form.TextLineBreak(), tlbLF);
}

// Bytes that are no text are refused as text and never rewritten.
TEST(AppWindowUser, TextContentTable) {
    const struct {
        std::string Bytes;
        bool Text;
        const char* What;
    } cases[] = {
        {"plain words\r\n", true, "ASCII"},
        {"", true, "empty"},
        {"Gr\xC3\xBC\xC3\x9F" "e\n", true, "UTF-8"},
        {"Gr\xFC\xDF" "e\n", true, "code page 1252"},
        {"tab\t, page\f, escape\x1b, old end\x1a", true, "the control characters of text"},
        {std::string("\xFF\xFEh\0i\0", 6), true, "UTF-16 with its mark"},
        {std::string("h\0i\0", 4), true, "UTF-16 without a mark"},
        {std::string("ab\0", 3), false, "a NUL byte"},
        {std::string("\xFF\xFEh\0\0\0", 6), false, "a NUL character in UTF-16"},
        {std::string("\xFF\xFE\x00\xD8h\0", 6), true, "an unpaired surrogate (damaged text: U+FFFD)"},
        {"\x01\x02\x03 binary", false, "control bytes"},
        {"caf\x81", false, "a byte code page 1252 does not define"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTextContent(c.Bytes), c.Text) << c.What;
}

// One name for the program: the window's title, the About box and the settings folder.
TEST(AppWindowUser, OneNameForTheProgram) {
    TWindowFixture w;
    TForm1& form = w.Make({}, w.Folders.Path("no-such-program-dir"));
    const std::string product = U8(AppProductName), company = U8(AppCompanyName);
    EXPECT_EQ(product, "Scrivolt");
    EXPECT_EQ(form.windowTitle().toStdString(), "Unnamed - " + company + " - " + product);
    EXPECT_NE(U8(SettingsFolder).find("/" + company + "/" + product + "/"), std::string::npos) << U8(SettingsFolder);
    form.MenuItem16Click();
    std::string about;
    for (const auto& m : w.Dialogs->Informations) about += m;
    for (const auto& m : w.Dialogs->Messages) about += m;
    EXPECT_NE(about.find(product), std::string::npos) << about;
}

namespace {

// The sizes of the document's text items, "/" between them (one when all are equal).
std::string WuTextSizes(TForm1& Form) {
    std::string r, last;
    TRodoVudaEdit& e = Form.Editor();
    for (Integer i = 0; i < e.ItemCount(); ++i) {
        if (e.GetItemStyle(i) < 0) continue;
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        const std::string s = c.toString(double(Form.Style().TextStyles()->GetItem(e.GetItemStyle(i))->Size())).toStdString();
        if (s != last) r += (r.empty() ? "" : "/") + s;
        last = s;
    }
    return r;
}

}  // namespace

// A size typed into the size box and confirmed with Enter, one the box lists or not, and then
// typed and confirmed once more: the selection takes it, the editor has the keyboard again, one
// Ctrl+Z takes it back and Ctrl+Y brings it again.
TEST(AppWindowUser, SizeBoxTypedSizeIsOneUndoStep) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("some words"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(WuTextSizes(form), "10");
    QComboBox* box = form.FontSizeBox();
    auto typeSize = [&](const char* Typed) {
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(Typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(WuTextSizes(form), Typed);
        ASSERT_EQ(QApplication::focusWidget(), editor);
    };
    // A listed size typed while the box's item is that size, chosen before for other text (the
    // second "12", typed after Ctrl+Z gave the text its old size), is applied too.
    for (const char* typed : {"13.5", "14", "1637.5", "9", "12", "12"}) {
        SCOPED_TRACE(typed);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeSize(typed);
        typeSize(typed);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(WuTextSizes(form), "10") << "after one Ctrl+Z";
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(WuTextSizes(form), typed) << "after Ctrl+Y";
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(WuTextSizes(form), "10") << "after Ctrl+Z again";
    }
}

// The size box shows every size it takes whole: its text and the caret after it fit in its field
// (sizes from 1 to 1638 points, written with six significant digits at most).
TEST(AppWindowUser, SizeBoxShowsEverySizeWhole) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("words"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QComboBox* box = form.FontSizeBox();
    QLineEdit* line = box->lineEdit();
    for (const char* size : {"8", "13.5", "72", "100.5", "1637.75", "1.23457", "1638", "888.888"}) {
        SCOPED_TRACE(size);
        form.cmbFontSizeChange(U16(size));
        QApplication::processEvents();
        const QString shown = box->currentText();
        // Written with the user's decimal point, without separators of thousands.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        EXPECT_EQ(shown, locale.toString(QLocale(QLocale::C).toDouble(QString::fromLatin1(size))));
        // The line edit draws its text 2 pixels in from each side of its field, and the caret
        // one pixel after it; a text that does not fit is scrolled and shown cut.
        EXPECT_LE(line->fontMetrics().horizontalAdvance(shown) + 1 + 2 * 2, line->contentsRect().width())
            << shown.toStdString() << " in a field of " << line->contentsRect().width() << " pixels";
    }
}

// The window closed while the size box holds a size of its list, typed and not confirmed: the box
// reports it as chosen when it loses the keyboard, and nothing of the closing window answers.
TEST(AppWindowUser, ClosedWithASizeTypedIntoTheBox) {
    auto w = std::make_unique<TWindowFixture>();
    TForm1& form = w->Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("words"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QComboBox* box = form.FontSizeBox();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("12"));
    ASSERT_EQ(WuTextSizes(form), "10");
    w.reset();
}

// A font name typed into the font box and confirmed with Enter is applied, also when the box's
// item is still that font, chosen before for text that Ctrl+Z gave its old font back, and also
// when typed in other letter case (applied as the list writes it); one Ctrl+Z takes each back.
TEST(AppWindowUser, FontBoxTypedNameIsApplied) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = WuShowAndFocus(form);
    QTest::keyClicks(editor, QStringLiteral("some words"));
    TRodoVudaEdit& e = form.Editor();
    auto fonts = [&] {
        std::string r, last;
        for (Integer i = 0; i < e.ItemCount(); ++i) {
            if (e.GetItemStyle(i) < 0) continue;
            const std::string f = U8(form.Style().TextStyles()->GetItem(e.GetItemStyle(i))->FontName());
            if (f != last) r += (r.empty() ? "" : "/") + f;
            last = f;
        }
        return r;
    };
    const std::string old = fonts();
    QComboBox* box = form.FontBox();
    const struct {
        const char* Typed;
        const char* Applied;
    } cases[] = {{"DejaVu Sans", "DejaVu Sans"}, {"DejaVu Sans", "DejaVu Sans"}, {"dejavu serif", "DejaVu Serif"},
        {"DejaVu Serif", "DejaVu Serif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(c.Typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(fonts(), c.Applied);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(fonts(), old) << "after one Ctrl+Z";
    }
}
