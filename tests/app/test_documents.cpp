// The window's document commands: the save question before a document is replaced, failed
// opens and saves, save as by extension, round trips through every format, the command line,
// the keys the editor keeps inside the window and the page settings files bring.
#include <QKeyEvent>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "AppTestUtil.h"
#include "document/fmxRVDocParams.h"
#include "fmx/ControlsQt.h"
#include "fmx/DragDrop.h"
#include "foundation/fmxRVZip.h"

using namespace apptest;

namespace {

const std::string kBase = "Brovell - Scrivolt";

std::string Caption(TForm1& Form) { return Form.windowTitle().toStdString(); }

}  // namespace

// The save question with scripted answers: what runs, what is asked, what is saved.
TEST(AppDocuments, SaveQuestionTable) {
    const struct {
        const char* What;
        bool Modify;
        bool Named;              // the document has a file already
        std::vector<int> Answers;
        bool SaveAsAnswered;     // the Save As dialog gets a name
        bool Proceeds;
        int SaveDialogs;
        bool Saved;
    } cases[] = {
        {"unmodified", false, false, {}, false, true, 0, false},
        {"No", true, false, {mrNo}, false, true, 0, false},
        {"Cancel", true, false, {mrCancel}, false, false, 0, false},
        {"Yes on a new document", true, false, {mrYes}, true, true, 1, true},
        {"Yes, Save As cancelled", true, false, {mrYes}, false, false, 1, false},
        {"Yes on a named document", true, true, {mrYes}, false, true, 0, true},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        TForm1& form = w.Make();
        const String named = w.Folders.Path("named.rvf");
        if (c.Named) {
            w.Type("first");
            w.Dialogs->SaveAnswers.push_back(named);
            form.SaveAs();
            ASSERT_EQ(U8(form.FileName()), U8(named)) << c.What;
        }
        if (c.Modify) w.Type("text");
        const String target = w.Folders.Path("saved.rvf");
        if (c.SaveAsAnswered) w.Dialogs->SaveAnswers.push_back(target);
        for (int a : c.Answers) w.Dialogs->ConfirmAnswers.push_back(a);
        w.Dialogs->SaveFilterIndexes.clear();
        bool ran = false;
        form.SaveIfNeededAndCall([&] { ran = true; });
        EXPECT_EQ(ran, c.Proceeds) << c.What;
        EXPECT_EQ(w.Dialogs->Questions.size(), c.Modify ? 1u : 0u) << c.What;
        if (!w.Dialogs->Questions.empty()) EXPECT_EQ(w.Dialogs->Questions.front(), "Save file now?");
        EXPECT_EQ(int(w.Dialogs->SaveFilterIndexes.size()), c.SaveDialogs) << c.What;
        EXPECT_EQ(form.Editor().Modified(), c.Modify && !c.Saved) << c.What;
        if (c.Saved) EXPECT_FALSE(ReadBytes(c.Named ? named : target).empty()) << c.What;
        EXPECT_TRUE(w.Dialogs->Errors.empty()) << c.What;
    }
}

// A save that fails keeps the document modified and the pending command from running.
TEST(AppDocuments, FailedSaveBlocksTheContinuation) {
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("keep me");
    const String bad = w.Folders.Path("no/such/folder/doc.rvf");
    w.Dialogs->ConfirmAnswers.push_back(mrYes);
    w.Dialogs->SaveAnswers.push_back(bad);
    bool ran = false;
    form.SaveIfNeededAndCall([&] { ran = true; });
    EXPECT_FALSE(ran);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot save doc.rvf: no such folder.");
    EXPECT_TRUE(form.Editor().Modified());
    EXPECT_EQ(DocText(form.Editor()), "keep me");
    // The failed name is not taken: the document is still unnamed and the next Save asks again.
    EXPECT_TRUE(form.FileName().empty());
    EXPECT_EQ(Caption(form), "Unnamed - " + kBase);
}

// A save that fails says why, in the system's answer for the file's folder; the window stays as
// it was (unnamed, modified).
TEST(AppDocuments, FailedSaveSaysWhy) {
    const struct {
        const char* Path;  // in the test's folder
        const char* Message;
    } cases[] = {
        {"no/such/folder/doc.rvf", "Cannot save doc.rvf: no such folder."},
        {"plain.txt/doc.docx", "Cannot save doc.docx: not a folder."},
        {"folder.docx", "Cannot save folder.docx: it is a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        TWindowFixture w;
        TForm1& form = w.Make();
        WriteBytes(w.Folders.Path("plain.txt"), "a file, no folder");
        QDir(w.Folders.Root.path()).mkpath(QStringLiteral("folder.docx"));
        w.Type("keep me");
        w.Dialogs->SaveAnswers.push_back(w.Folders.Path(c.Path));
        form.SaveAs();
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->Errors[0], c.Message);
        EXPECT_TRUE(form.FileName().empty());
        EXPECT_TRUE(form.Editor().Modified());
        EXPECT_EQ(Caption(form), "Unnamed - " + kBase);
    }
}

namespace {

// A folder in which no file can be created, also for root: read-only and, for root, immutable
// (the file system's flag). Locked() is false where neither holds (the test is skipped then).
struct TDocLockedFolder {
    std::string Path;
    bool Immutable = false;
    explicit TDocLockedFolder(std::string P) : Path(std::move(P)) {}
    bool Lock() {
        ::chmod(Path.c_str(), 0555);
        if (::geteuid() == 0) {
            const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                Immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0) ::close(fd);
        }
        // Whether it holds: a file cannot be created.
        const std::string probe = Path + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    ~TDocLockedFolder() {
        if (Immutable) {
            const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        ::chmod(Path.c_str(), 0755);
    }
};

}  // namespace

// A folder where no file can be created: Save of the document's file there and Save As of a new
// name there both say "permission denied", and the window keeps its name and "Modified".
TEST(AppDocuments, FailedSaveSaysPermissionDenied) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QDir(w.Folders.Root.path()).mkpath(QStringLiteral("locked"));
    const String file = w.Folders.Path("locked/test.docx");
    w.Type("first");
    w.Dialogs->SaveAnswers.push_back(file);
    form.SaveAs();
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    const std::string saved = ReadBytes(file);
    w.Type(" more");
    TDocLockedFolder locked(U8(w.Folders.Path("locked")));
    if (!locked.Lock()) GTEST_SKIP() << "no folder can be made unwritable here";
    form.Save();
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot save test.docx: permission denied.");
    w.Dialogs->SaveAnswers.push_back(w.Folders.Path("locked/other.docx"));
    form.SaveAs();
    ASSERT_EQ(w.Dialogs->Errors.size(), 2u);
    EXPECT_EQ(w.Dialogs->Errors[1], "Cannot save other.docx: permission denied.");
    EXPECT_EQ(U8(form.FileName()), U8(file));
    EXPECT_EQ(Caption(form), "test.docx - " + kBase);
    EXPECT_TRUE(form.Editor().Modified());
    EXPECT_EQ(ReadBytes(file), saved);
    EXPECT_FALSE(Exists(w.Folders.Path("locked/other.docx")));
}

// A system folder where no file can be created though the folder looks writable (/sys, also
// for root): the reason is what the system answers.
TEST(AppDocuments, FailedSaveInASystemFolderSaysWhy) {
    const int fd = ::open("/sys/rvwriter-check.docx", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int err = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink("/sys/rvwriter-check.docx");
        GTEST_SKIP() << "files can be created in /sys here";
    }
    const char* reason = err == EACCES || err == EPERM ? "permission denied" : err == EROFS ? "the disk is read-only" : nullptr;
    if (!reason) GTEST_SKIP() << "/sys answers " << err;
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("keep me");
    w.Dialogs->SaveAnswers.push_back(u"/sys/test.docx");
    form.SaveAs();
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], std::string("Cannot save test.docx: ") + reason + ".");
    EXPECT_TRUE(form.FileName().empty());
    EXPECT_TRUE(form.Editor().Modified());
}

// Closing: an unmodified window closes; Cancel keeps a modified one open and a later close asks
// again; No then closes it.
TEST(AppDocuments, CloseRequests) {
    {
        TWindowFixture w;
        TForm1& form = w.Make();
        form.show();
        EXPECT_TRUE(form.close());
        EXPECT_TRUE(w.Dialogs->Questions.empty());
    }
    TWindowFixture w;
    TForm1& form = w.Make();
    form.show();
    w.Type("unsaved");
    w.Dialogs->ConfirmAnswers.push_back(mrCancel);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.CanClose());
    w.Dialogs->ConfirmAnswers.push_back(mrNo);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(w.Dialogs->Questions.size(), 2u);
    EXPECT_FALSE(form.isVisible());
    // Once granted, a close is granted without a question.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(w.Dialogs->Questions.size(), 2u);
}

// A file that fails to open leaves the document as it was (here a new unnamed one); saving it
// then asks for a name and the file that failed is left as it was.
TEST(AppDocuments, FailedOpenThenSave) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const String broken = w.Folders.Path("broken.rvf");
    const std::string bytes = "this is no RVF \x01\x02\x03";
    WriteBytes(broken, bytes);
    form.DosyaAc(broken);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open broken.rvf: not an RVF file, or the file is damaged.");
    EXPECT_TRUE(form.FileName().empty());
    EXPECT_EQ(Caption(form), "Unnamed - " + kBase);
    EXPECT_FALSE(form.Editor().Modified());
    w.Type("new text");
    form.Save();  // asks for a name; cancelled
    EXPECT_EQ(w.Dialogs->SaveFilterIndexes.size(), 1u);
    EXPECT_EQ(ReadBytes(broken), bytes);
    // A missing file says so, and the document typed stays.
    form.SetURL({});
    w.Dialogs->ConfirmAnswers.push_back(mrNo);
    form.DosyaAc(w.Folders.Path("missing.txt"));
    ASSERT_EQ(w.Dialogs->Errors.size(), 2u);
    EXPECT_EQ(w.Dialogs->Errors[1], "Cannot open missing.txt: no such file.");
    EXPECT_EQ(DocText(form.Editor()), "new text");
}

// Save As: the extension decides the format, not the filter entry; the dialog starts on the
// current file's entry, folder and name.
TEST(AppDocuments, SaveAsDecidesByExtension) {
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("plain words");
    const String file = w.Folders.Path("notes.TXT");
    w.Dialogs->SaveAnswers.push_back(file);
    form.SaveAs();
    ASSERT_EQ(w.Dialogs->SaveFilterIndexes.size(), 1u);
    EXPECT_EQ(w.Dialogs->SaveFilterIndexes[0], 1);  // a new document is RVF
    EXPECT_TRUE(w.Dialogs->SaveInitialDirs[0].empty());
    EXPECT_TRUE(w.Dialogs->SaveFileNames[0].empty());
    EXPECT_EQ(form.FileFormat(), rvsfText);
    EXPECT_EQ(ReadBytes(file), "plain words");
    EXPECT_EQ(Caption(form), "notes.TXT - " + kBase);
    EXPECT_EQ(U8(form.AppTitle()), "notes.TXT - " + kBase);
    EXPECT_FALSE(form.Editor().Modified());
    form.SaveAs();  // cancelled
    EXPECT_EQ(w.Dialogs->SaveFilterIndexes[1], 6);
    EXPECT_EQ(U8(w.Dialogs->SaveInitialDirs[1]), U8(w.Folders.Path("")).substr(0, U8(w.Folders.Path("")).size() - 1));
    EXPECT_EQ(U8(w.Dialogs->SaveFileNames[1]), "notes.TXT");
}

// Type, save in every format, start a new document, open the file again: the same text, the
// captions after each step. A format the engine cannot read or write yet says so.
TEST(AppDocuments, RoundTripThroughEveryFormat) {
    for (const char* ext : {"rvf", "docx", "rtf", "html", "md", "txt"}) {
        TWindowFixture w;
        TForm1& form = w.Make();
        form.Editor().SetFocus();
        w.TypeKeys("Hello round trip");
        ASSERT_EQ(DocText(form.Editor()), "Hello round trip");
        const std::string name = std::string("doc.") + ext;
        w.Dialogs->SaveAnswers.push_back(w.Folders.Path(name));
        form.SaveAs();
        if (!w.Dialogs->Errors.empty()) {
            EXPECT_EQ(w.Dialogs->Errors[0], "Cannot save " + name + "\nSaving DOCX documents is not available in this version.");
            EXPECT_TRUE(form.Editor().Modified()) << ext;
            EXPECT_FALSE(Exists(w.Folders.Path(name))) << ext;
            continue;
        }
        EXPECT_EQ(Caption(form), name + " - " + kBase);
        form.New();
        EXPECT_EQ(Caption(form), "Unnamed - " + kBase);
        EXPECT_EQ(DocText(form.Editor()), "");
        w.Dialogs->OpenAnswers.push_back(w.Folders.Path(name));
        form.Open();
        if (!w.Dialogs->Errors.empty()) {
            EXPECT_EQ(Caption(form), "Unnamed - " + kBase) << ext;
            // Only a reader that is not part of the engine yet may fail here, and it says so.
            EXPECT_NE(w.Dialogs->Errors[0].find("documents is not available in this version"), std::string::npos)
                << w.Dialogs->Errors[0];
            EXPECT_TRUE(form.FileName().empty());
            continue;
        }
        EXPECT_EQ(Caption(form), name + " - " + kBase) << ext;
        EXPECT_EQ(DocText(form.Editor()), "Hello round trip") << ext;
        EXPECT_FALSE(form.Editor().Modified()) << ext;
        EXPECT_EQ(form.FileFormat(), GetFormatByExtension(U16(name)));
    }
}

// Three files on the command line: the first opens here, each further one starts one copy of
// the program with exactly that file as its only argument.
TEST(AppDocuments, CommandLine) {
    TWindowFixture w;
    const String first = w.Folders.Path("first.txt");
    WriteBytes(first, "from the command line");
    const String second = w.Folders.Path("my \"quoted\" file.rvf");
    const String third = w.Folders.Path("it's $(here) & there.md");
    TForm1& form = w.Make({first, second, third});
    form.TimerParamTimer();
    EXPECT_EQ(DocText(form.Editor()), "from the command line");
    EXPECT_EQ(Caption(form), "first.txt - " + kBase);
    ASSERT_EQ(w.Launcher->Starts.size(), 2u);
    EXPECT_EQ(U8(w.Launcher->Starts[0].first), U8(w.Folders.Path("prog/rvwriter")));
    EXPECT_EQ(U8(w.Launcher->Starts[0].second), U8(second));
    EXPECT_EQ(U8(w.Launcher->Starts[1].second), U8(third));
    EXPECT_TRUE(w.Dialogs->Errors.empty());
}

// Inside the window the editor keeps the keys it handles, except those the window's commands
// show (Undo, Redo, Cut, Copy, Paste, Delete): those are the commands' own, so that the key does
// what the menu item does.
TEST(AppDocuments, EditorKeepsItsShortcuts) {
    TWindowFixture w;
    TForm1& form = w.Make();
    QWidget* editor = fmx::ControlWidget(&form.Editor());
    ASSERT_NE(editor, nullptr);
    const struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        const char* Text;
        bool Editor;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", false},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a", false},
        {Qt::Key_X, Qt::ControlModifier, "\x18", false},
        {Qt::Key_C, Qt::ControlModifier, "\x03", false},
        {Qt::Key_V, Qt::ControlModifier, "\x16", false},
        {Qt::Key_Delete, Qt::ControlModifier, "", false},
        {Qt::Key_Insert, Qt::ControlModifier, "", true},
        {Qt::Key_Insert, Qt::ShiftModifier, "", true},
        {Qt::Key_Delete, Qt::ShiftModifier, "", true},
        {Qt::Key_Delete, Qt::NoModifier, "", true},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", true},
        {Qt::Key_Left, Qt::ShiftModifier, "", true},
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_S, Qt::ControlModifier, "\x13", false},
        {Qt::Key_B, Qt::ControlModifier, "\x02", false},
        {Qt::Key_F7, Qt::NoModifier, "", false},
        {Qt::Key_F4, Qt::AltModifier, "", false},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::ShortcutOverride, c.Key, c.Mods, QString::fromLatin1(c.Text));
        e.ignore();
        QCoreApplication::sendEvent(editor, &e);
        EXPECT_EQ(e.isAccepted(), c.Editor) << c.Key << " " << int(c.Mods);
    }
    // The menus show the same keys.
    EXPECT_EQ(form.Action("actUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form.Action("actRedo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(form.Action("actRedo")->shortcuts(),
        (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)}));
    EXPECT_EQ(form.Action("actPaste")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
}

// The status bar's "Modified" follows the document; Save clears it, and the caption stays.
TEST(AppDocuments, ModifiedLabel) {
    TWindowFixture w;
    TForm1& form = w.Make();
    EXPECT_EQ(U8(form.ModifiedLabel()), "");
    w.Type("x");
    EXPECT_EQ(U8(form.ModifiedLabel()), "Modified");
    EXPECT_TRUE(form.Action("actUndo")->isEnabled());
    w.Dialogs->SaveAnswers.push_back(w.Folders.Path("m.rvf"));
    form.Save();
    EXPECT_EQ(U8(form.ModifiedLabel()), "");
    w.Type("y");
    form.Save();  // a named document: no dialog, the caption stays
    EXPECT_EQ(w.Dialogs->SaveFilterIndexes.size(), 1u);
    EXPECT_EQ(Caption(form), "m.rvf - " + kBase);
    EXPECT_EQ(U8(form.ModifiedLabel()), "");
}

// A file dropped onto the editor opens as the document (after the save question) instead of
// being inserted into it. The drop comes as the platform delivers it: a drag over the editor,
// then the drop.
TEST(AppDocuments, DroppedFileOpens) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const String file = w.Folders.Path("dropped.txt");
    WriteBytes(file, "dropped text");
    w.Type("typed");
    w.Dialogs->ConfirmAnswers.push_back(mrNo);
    form.Editor().SetBounds(0, 0, 400, 300);
    fmx::TDragObject drop;
    drop.Files = {file};
    fmx::TDragOperation op = fmx::TDragOperation::None;
    form.Editor().DragOver(drop, fmx::TPointF{20, 20}, op);
    EXPECT_EQ(op, fmx::TDragOperation::Copy);
    form.Editor().DragDrop(drop, fmx::TPointF{20, 20});
    EXPECT_EQ(DocText(form.Editor()), "typed");  // nothing inserted
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(w.Dialogs->Questions.size(), 1u);
    EXPECT_EQ(DocText(form.Editor()), "dropped text");
    EXPECT_EQ(Caption(form), "dropped.txt - " + kBase);
}

// RTF and DOCX files open with their page size and margins (what printing and saving back use);
// a document opened after them, or a new one, has the default page again.
TEST(AppDocuments, PageSizeAndMarginsComeFromTheFile) {
    // A DOCX package of one paragraph and a Letter page with the given margins.
    auto docx = [] {
        const std::string parts[][2] = {
            {"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>page"
             "</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"720\" "
             "w:right=\"1080\" w:bottom=\"1440\" w:left=\"2160\" w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/>"
             "</w:sectPr></w:body></w:document>"},
        };
        rtl::TBytesStream out;
        TRVZipPacker zip;
        zip.CreateZipInStream(&out);
        for (const auto& p : parts) zip.Add(p[0], p[1].data(), Cardinal(p[1].size()));
        zip.Close();
        return out.Bytes();
    };
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Page;  // width height left right top bottom, in twips
    } cases[] = {
        {"letter.rtf", "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl2160\\margr1080\\margt720\\margb1440 page\\par}",
         "12240 15840 2160 1080 720 1440"},
        {"letter.docx", docx(), "12240 15840 2160 1080 720 1440"},
        // The default page: A4 with margins of 1.25 and 1 inch.
        {"plain.txt", "page", "11906 16838 1800 1800 1440 1440"},
        {"again.rtf", "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl2160\\margr1080\\margt720\\margb1440 page\\par}",
         "12240 15840 2160 1080 720 1440"},
        {"new document", "", "11906 16838 1800 1800 1440 1440"},
    };
    TWindowFixture w;
    TForm1& form = w.Make();
    for (const auto& c : cases) {
        if (c.Bytes.empty()) {
            form.New();
        } else {
            const String file = w.Folders.Path(c.Name);
            WriteBytes(file, c.Bytes);
            form.DosyaAc(file);
            ASSERT_TRUE(w.Dialogs->Errors.empty()) << c.Name << ": " << w.Dialogs->Errors[0];
            EXPECT_EQ(DocText(form.Editor()), "page") << c.Name;
        }
        TRVDocParameters* p = form.Editor().DocParameters();
        const double twips = 1440.0 / double(p->UnitsPerInch(p->Units));
        std::string page;
        for (TRVLength v : {p->PageWidth, p->PageHeight, p->LeftMargin, p->RightMargin, p->TopMargin, p->BottomMargin})
            page += (page.empty() ? "" : " ") + std::to_string(std::lround(double(v) * twips));
        EXPECT_EQ(page, c.Page) << c.Name;
    }
}
