// The window's document files as the system sees them: an open reads the file once (one open,
// its bytes once), and a file that changes while it is being opened either opens as it was read
// or leaves the window exactly as it was; a save that fails says why from the system's answer to
// the step that failed (making the new file, writing, flushing, putting it in place), a full and
// a read-only disk, a system folder and a symbolic link's target included, and leaves nothing in
// the folder. Disks are small file systems mounted in a mount namespace of the test's own thread,
// a file's opens are watched (inotify) and held (fanotify); without the rights for these, those
// cases are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include <QAction>

#include "AppTestUtil.h"
#include "rtl/FileUtils.h"
#include "support/RVTestOtherUser.h"

using namespace apptest;

namespace {

// Text of many different words, so that packed formats (DOCX) stay large: Paras paragraphs.
std::string FioText(int Paras) {
    static const char* const words[] = {"amber", "basalt", "cedar", "delta", "ember", "fjord", "garnet", "harbor",
        "indigo", "juniper", "kestrel", "lagoon", "meadow", "nectar", "onyx", "prairie", "quartz", "raven", "sierra",
        "tundra", "umber", "valley", "willow", "xenon", "yarrow", "zephyr"};
    std::string r;
    unsigned seed = 12345;
    for (int p = 0; p < Paras; ++p) {
        if (p) r += "\n";
        for (int w = 0; w < 12; ++w) {
            seed = seed * 1103515245u + 12345u;
            if (w) r += " ";
            r += words[(seed >> 16) % 26];
            r += std::to_string((seed >> 8) % 1000);
        }
    }
    return r;
}

// The bytes the process has read through read calls so far (every file, /proc/self/io's rchar).
long long FioBytesRead() {
    const std::string io = ReadBytes(u"/proc/self/io");
    const size_t at = io.find("rchar:");
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 6);
}

// Counts the opens of one file (inotify).
class TFioOpenCounter {
public:
    explicit TFioOpenCounter(const String& File) {
        FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FFd >= 0) ::inotify_add_watch(FFd, U8(File).c_str(), IN_OPEN);
    }
    ~TFioOpenCounter() {
        if (FFd >= 0) ::close(FFd);
    }
    bool Works() const { return FFd >= 0; }
    // The opens since the last call.
    int Opens() {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t got = ::read(FFd, buf, sizeof buf);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->mask & IN_OPEN) ++n;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return n;
    }

private:
    int FFd = -1;
};

// Holds every open of one file until it has been let through (fanotify): at the open numbered
// DamageAt (from 1) the file's content becomes Damaged first, as another program would write it
// while the window opens the file. Works() is false where the system does not allow it (no root).
class TFioOpenGate {
public:
    TFioOpenGate(const String& File, int DamageAt, std::string Damaged) : FDamageAt(DamageAt), FDamaged(std::move(Damaged)) {
        FFd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR | O_LARGEFILE);
        if (FFd < 0) return;
        if (::fanotify_mark(FFd, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, U8(File).c_str()) != 0) {
            ::close(FFd);
            FFd = -1;
            return;
        }
        FThread = std::thread([this] { Serve(); });
    }
    ~TFioOpenGate() { Stop(); }
    bool Works() const { return FFd >= 0; }
    int Opens() const { return FOpens; }
    // No more opens are held or counted.
    void Stop() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
    }

private:
    void Serve() {
        alignas(fanotify_event_metadata) char buf[4096];
        while (!FStop) {
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t got = ::read(FFd, buf, sizeof buf);
            if (got <= 0) continue;
            auto* e = reinterpret_cast<fanotify_event_metadata*>(buf);
            ssize_t left = got;
            for (; FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                if (e->fd < 0) continue;
                if (++FOpens == FDamageAt) {
                    // Written through the descriptor the gate was given: no open of its own.
                    if (::ftruncate(e->fd, 0) == 0) {
                        const ssize_t w = ::pwrite(e->fd, FDamaged.data(), FDamaged.size(), 0);
                        (void)w;
                    }
                }
                fanotify_response r{e->fd, FAN_ALLOW};
                const ssize_t w = ::write(FFd, &r, sizeof r);
                (void)w;
                ::close(e->fd);
            }
        }
    }
    int FFd = -1;
    int FDamageAt;
    std::string FDamaged;
    std::atomic<int> FOpens{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A mount namespace of the calling thread's own, for file systems the test mounts (a small disk,
// a read-only one) and takes away again; nobody else sees them. Works() is false where the
// system does not allow it (no root).
class TFioPrivateMounts {
public:
    TFioPrivateMounts() {
        FOriginal = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (FOriginal < 0) return;
        if (::unshare(CLONE_NEWNS) != 0) {
            ::close(FOriginal);
            FOriginal = -1;
            return;
        }
        FOwn = true;
        // Nothing mounted here reaches the system's namespace.
        FWorks = ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    ~TFioPrivateMounts() {
        Unmount();
        // Back in the system's namespace; this one goes with its last user.
        if (FOwn && ::setns(FOriginal, CLONE_NEWNS) != 0) std::abort();
        if (FOriginal >= 0) ::close(FOriginal);
    }
    bool Works() const { return FWorks; }
    // A file system in memory of Bytes bytes at Folder (made first); read-only when ReadOnly.
    bool Disk(const String& Folder, int Bytes, bool ReadOnly = false) {
        QDir().mkpath(QString::fromStdString(U8(Folder)));
        const std::string size = "size=" + std::to_string(Bytes);
        return Mounted(Folder, ::mount("tmpfs", U8(Folder).c_str(), "tmpfs", ReadOnly ? MS_RDONLY : 0, size.c_str()));
    }
    // Takes away what Disk and Pin mounted (so that their folders can be removed).
    void Unmount() {
        for (auto it = FMounted.rbegin(); it != FMounted.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
        FMounted.clear();
    }
    // The file system at Folder (mounted by Disk) becomes read-only.
    bool MakeReadOnly(const String& Folder) {
        return ::mount("tmpfs", U8(Folder).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // File Over shows the content of file From: it cannot be replaced (renamed over) meanwhile.
    bool Pin(const String& From, const String& Over) {
        return Mounted(Over, ::mount(U8(From).c_str(), U8(Over).c_str(), nullptr, MS_BIND, nullptr));
    }

private:
    bool Mounted(const String& At, int Result) {
        if (Result != 0) return false;
        FMounted.push_back(U8(At));
        return true;
    }
    std::vector<std::string> FMounted;
    int FOriginal = -1;
    bool FOwn = false, FWorks = false;
};

// The names in a folder.
std::set<std::string> FioEntries(const String& Folder) {
    std::set<std::string> r;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(U8(Folder), ec)) r.insert(e.path().filename().string());
    return r;
}

}  // namespace

// An open reads the document's file once: it is opened once and its bytes are read once (the
// bytes the process reads meanwhile are the file's size, give or take what else it reads), for
// every format.
TEST(AppFileIO, OpenReadsTheFileOnce) {
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type(FioText(3000));
    for (const char* name : {"long.docx", "long.rtf", "long.rvf", "long.html", "long.md", "long.txt"}) {
        SCOPED_TRACE(name);
        const String file = w.Folders.Path(name);
        w.Dialogs->SaveAnswers.push_back(file);
        form.SaveAs();
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    }
    TWindowFixture reader;
    TForm1& window = reader.Make();
    for (const char* name : {"long.docx", "long.rtf", "long.rvf", "long.html", "long.md", "long.txt"}) {
        SCOPED_TRACE(name);
        const String file = w.Folders.Path(name);
        const long long size = (long long)ReadBytes(file).size();
        ASSERT_GT(size, 100000);
        TFioOpenCounter counter(file);
        if (!counter.Works()) GTEST_SKIP() << "no inotify here";
        // Once to warm what the window reads besides (fonts), then counted.
        window.DosyaAc(file);
        ASSERT_TRUE(reader.Dialogs->Errors.empty()) << reader.Dialogs->Errors[0];
        counter.Opens();
        window.Editor().SetModified(false);
        const long long before = FioBytesRead();
        window.DosyaAc(file);
        const long long read = FioBytesRead() - before;
        ASSERT_TRUE(reader.Dialogs->Errors.empty()) << reader.Dialogs->Errors[0];
        EXPECT_EQ(U8(window.FileName()), U8(file));
        EXPECT_EQ(counter.Opens(), 1);
        EXPECT_GE(read, size);
        EXPECT_LT(read, size + size / 10 + 16384) << "read " << double(read) / double(size) << " times the file's bytes";
    }
}

// A file that another program rewrites (damaged) while the window opens it, at its first,
// second, ... open: the window either opens the document it read, whole, or says it cannot and
// stays exactly as it was: the document typed into the file opened before, its name, format,
// title, "Modified" and undo history (or the new document of a new window). It never ends with
// another document than the one it had or the one it read.
TEST(AppFileIO, FileChangingWhileItOpensLeavesTheWindowAsItWas) {
    TWindowFixture maker;
    TForm1& made = maker.Make();
    maker.Type("the good document");
    const String good = maker.Folders.Path("good.docx");
    maker.Dialogs->SaveAnswers.push_back(good);
    made.SaveAs();
    ASSERT_TRUE(maker.Dialogs->Errors.empty());
    const std::string goodBytes = ReadBytes(good);
    const std::string damaged = goodBytes.substr(0, goodBytes.size() / 2);
    for (bool fresh : {false, true}) {
        bool damageSeen = false;
        for (int at = 1; at <= 4; ++at) {
            SCOPED_TRACE(std::string(fresh ? "a new window" : "a window with a document") +
                         ", the file rewritten at its open number " + std::to_string(at));
            TWindowFixture w;
            TForm1& form = w.Make();
            const String before = w.Folders.Path("before.rtf");
            if (!fresh) {
                WriteBytes(before, "{\\rtf1\\ansi earlier text\\par}");
                form.DosyaAc(before);
                ASSERT_TRUE(w.Dialogs->Errors.empty());
                form.Editor().SetSelectionBounds(0, 0, 0, 0);
                w.Type("typed ");
                w.Dialogs->ConfirmAnswers.push_back(mrNo);
            }
            const std::string title = form.windowTitle().toStdString();
            const String file = w.Folders.Path("report.docx");
            WriteBytes(file, goodBytes);

            TFioOpenGate gate(file, at, damaged);
            if (!gate.Works()) GTEST_SKIP() << "opens of a file cannot be held here (fanotify needs root)";
            form.DosyaAc(file);
            gate.Stop();
            ASSERT_GE(gate.Opens(), 1);

            if (w.Dialogs->Errors.empty()) {
                // Read before it was rewritten: the document it was.
                EXPECT_EQ(DocText(form.Editor()), "the good document");
                EXPECT_EQ(U8(form.FileName()), U8(file));
                EXPECT_EQ(form.FileFormat(), rvsfDocX);
                EXPECT_EQ(form.windowTitle().toStdString(), "report.docx - Brovell - Scrivolt");
                EXPECT_FALSE(form.Editor().Modified());
                continue;
            }
            damageSeen = true;
            ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
            EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open report.docx: the file is damaged.");
            EXPECT_EQ(form.windowTitle().toStdString(), title);
            if (fresh) {
                EXPECT_EQ(DocText(form.Editor()), "");
                EXPECT_TRUE(form.FileName().empty());
                EXPECT_EQ(form.FileFormat(), rvsfRVF);
                EXPECT_EQ(U8(form.ModifiedLabel()), "");
                EXPECT_FALSE(form.Editor().Modified());
                EXPECT_FALSE(form.Action("actUndo")->isEnabled());
                continue;
            }
            EXPECT_EQ(DocText(form.Editor()), "typed earlier text");
            EXPECT_EQ(U8(form.FileName()), U8(before));
            EXPECT_EQ(form.FileFormat(), rvsfRTF);
            EXPECT_EQ(U8(form.ModifiedLabel()), "Modified");
            EXPECT_TRUE(form.Editor().Modified());
            ASSERT_TRUE(form.Action("actUndo")->isEnabled());
            form.Action("actUndo")->trigger();
            EXPECT_EQ(DocText(form.Editor()), "earlier text");
        }
        // The first open at least reads what was written at it.
        EXPECT_TRUE(damageSeen);
    }
}

// The whole document of an editor as RVF bytes (styles, page, layout and background included).
std::string FioRVF(TRodoVudaEdit& Edit) {
    rtl::TBytesStream stream;
    EXPECT_TRUE(Edit.SaveRVFToStream(&stream, false));
    return stream.Bytes();
}

// A new window (at start-up, or after New) reads a file straight into its document; a file that
// fails there (cut off, or nested too deeply) after the reader has filled in text, styles, the
// page and a header says why and leaves it the new document it was, exactly: the same RVF, no header, no name, not modified, no undo. A later
// Save asks for a name.
TEST(AppFileIO, FailedOpenInANewWindowLeavesTheNewDocument) {
    for (bool afterNew : {false, true}) {
        SCOPED_TRACE(afterNew ? "after New" : "at start-up");
        TWindowFixture w;
        TForm1& form = w.Make();
        if (afterNew) {
            w.Type("something");
            w.Dialogs->ConfirmAnswers.push_back(mrNo);
            form.New();
        }
        const std::string before = FioRVF(form.Editor());
        // Cut off, or nested deeper than the reader goes: either says why.
        const std::string start = "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl2000\\landscape{\\fonttbl{\\f0 Arial;}"
                                  "{\\f1 Courier New;}}{\\header\\pard Head\\par}\\pard\\f1\\fs40\\b text\\par ";
        const String file = w.Folders.Path(afterNew ? "deep.rtf" : "cut.rtf");
        WriteBytes(file, afterNew ? start + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}"
                                  : start + "{\\i cut");
        form.DosyaAc(file);
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->Errors[0], afterNew ? "Cannot open deep.rtf: the document is nested too deeply."
                                                 : "Cannot open cut.rtf: the file is damaged.");
        EXPECT_EQ(FioRVF(form.Editor()), before);
        EXPECT_EQ(form.Style().TextStyles()->Count(), 1);
        EXPECT_EQ(form.HeaderFooterDocument(true, rvhftNormal)->ItemCount(), 0);
        EXPECT_TRUE(form.FileName().empty());
        EXPECT_EQ(form.FileFormat(), rvsfRVF);
        EXPECT_EQ(form.windowTitle().toStdString(), "Unnamed - Brovell - Scrivolt");
        EXPECT_FALSE(form.Editor().Modified());
        EXPECT_FALSE(form.Action("actUndo")->isEnabled());
        w.Type("new text");
        form.Save();
        EXPECT_EQ(w.Dialogs->SaveFilterIndexes.size(), 1u);
    }
}

// The window's file (its name, address, MIME type, format, encoding and line break) is one
// value: a window whose file differs from a new document's in any field holds no new document,
// and a file that fails to open leaves that field as it was. The address shows in Save, which
// asks for no name while the document has one; the MIME type in the format a stream handed over
// is read in.
TEST(AppFileIO, FailedOpenKeepsEachFieldOfTheWindowsFile) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b handed over\\par}";
    struct {
        const char* Field;
        std::function<void(TForm1&)> Set;
        std::function<void(TWindowFixture&, TForm1&)> Check;
    } const cases[] = {
        {"address", [](TForm1& F) { F.SetURL(u"http://localhost/doc.rvf"); },
            [](TWindowFixture& W, TForm1& F) {
                F.Save();
                EXPECT_TRUE(W.Dialogs->SaveFilterIndexes.empty());
            }},
        {"MIME type", [](TForm1& F) { F.SetMimeType(u"text/rtf"); },
            [&rtf](TWindowFixture&, TForm1& F) {
                rtl::TBytesStream stream;
                stream.Write(rtf.data(), static_cast<Integer>(rtf.size()));
                F.LoadDocument(&stream);
                EXPECT_EQ(DocText(F.Editor()), "handed over");
                EXPECT_EQ(F.FileFormat(), rvsfRTF);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        TWindowFixture w;
        TForm1& form = w.Make();
        c.Set(form);
        const String file = w.Folders.Path("cut.rtf");
        WriteBytes(file, "{\\rtf1\\ansi\\pard text\\par {\\i cut");
        form.DosyaAc(file);
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        c.Check(w, form);
    }
}

// A save that fails says why with the system's answer to the step that failed, for the file
// where it is really written, and leaves the folder as it was: nothing beside the file, the
// file itself unchanged; the window keeps its name and "Modified".
TEST(AppFileIO, FailedSaveSaysWhyFromTheStepThatFailed) {
    TFioPrivateMounts mounts;
    const struct {
        const char* What;
        const char* Target;  // in the test's folder, or absolute
        const char* Message;
        bool Mounts;         // needs file systems of its own
    } cases[] = {
        {"no folder of that name", "no/such/folder/doc.rvf", "Cannot save doc.rvf: no such folder.", false},
        {"a file on the way", "plain.txt/doc.docx", "Cannot save doc.docx: not a folder.", false},
        {"the name is a folder", "folder.docx", "Cannot save folder.docx: it is a folder.", false},
        {"a system folder that takes no files", "/proc/doc.docx",
            "Cannot save doc.docx: the folder does not accept new files.", false},
        {"a name too long", "<long>", "Cannot save <long>: the name is too long.", false},
        {"the disk fills while writing", "small/doc.docx", "Cannot save doc.docx: the disk is full.", true},
        {"a read-only disk", "readonly/doc.docx", "Cannot save doc.docx: the disk is read-only.", true},
        {"the file cannot be replaced", "pinned/doc.docx", "Cannot save doc.docx: device or resource busy.", true},
        {"a link to a file on a full disk", "link.docx", "Cannot save link.docx: the disk is full.", true},
        {"a link to a file on a read-only disk", "rolink.docx", "Cannot save rolink.docx: the disk is read-only.", true},
        {"the disk fails to flush", "flush/doc.docx", "Cannot save doc.docx: input/output error.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Mounts && !mounts.Works()) {
            std::cout << "[ SKIPPED  ] " << c.What << ": no file systems can be mounted here\n";
            continue;
        }
        TWindowFixture w;
        // What this case mounted goes before its folder does.
        struct TUnmountAtEnd {
            TFioPrivateMounts& Mounts;
            ~TUnmountAtEnd() { Mounts.Unmount(); }
        } unmountAtEnd{mounts};
        TForm1& form = w.Make();
        // A document of some 200 KB, more than the small disks take.
        w.Type(FioText(2000));
        const String root = w.Folders.Path("");
        WriteBytes(w.Folders.Path("plain.txt"), "a file, no folder");
        QDir(w.Folders.Root.path()).mkpath(QStringLiteral("folder.docx"));
        QDir(w.Folders.Root.path()).mkpath(QStringLiteral("flush"));
        String target = c.Target[0] == '/' ? U16(c.Target) : w.Folders.Path(c.Target);
        std::string expected = c.Message;
        // The folder where the file is written (none for a system folder, whose entries change).
        String watched = c.Target[0] == '/' ? String() : rtl::ExtractFileDir(target);
        std::string previous;                          // the file's content before, when it exists
        if (std::string(c.Target) == "<long>") {
            // One byte past what the file system takes for a name.
            const std::string name = std::string(251, 'n') + ".docx";
            target = w.Folders.Path(name);
            watched = rtl::ExtractFileDir(target);
            expected = "Cannot save " + name + ": the name is too long.";
        } else if (std::string(c.Target) == "small/doc.docx") {
            ASSERT_TRUE(mounts.Disk(w.Folders.Path("small"), 16 * 1024));
        } else if (std::string(c.Target) == "readonly/doc.docx") {
            ASSERT_TRUE(mounts.Disk(w.Folders.Path("readonly"), 16 * 1024, true));
        } else if (std::string(c.Target) == "pinned/doc.docx") {
            QDir(w.Folders.Root.path()).mkpath(QStringLiteral("pinned"));
            previous = "the file as it was";
            WriteBytes(target, previous);
            WriteBytes(w.Folders.Path("shown"), previous);
            ASSERT_TRUE(mounts.Pin(w.Folders.Path("shown"), target));
        } else if (std::string(c.Target) == "link.docx" || std::string(c.Target) == "rolink.docx") {
            const bool ro = std::string(c.Target) == "rolink.docx";
            const String disk = w.Folders.Path(ro ? "rodisk" : "disk");
            ASSERT_TRUE(mounts.Disk(disk, 16 * 1024));
            previous = "the file as it was";
            WriteBytes(disk + u"/real.docx", previous);
            if (ro) ASSERT_TRUE(mounts.MakeReadOnly(disk));
            ASSERT_EQ(::symlink(U8(disk + u"/real.docx").c_str(), U8(target).c_str()), 0);
            watched = disk;
        } else if (std::string(c.Target) == "flush/doc.docx") {
            rtl::SimulateFileWriteFailure(rtl::TFileWriteStep::Flush, EIO);
        }
        const std::set<std::string> entries = FioEntries(watched), rootEntries = FioEntries(root);

        w.Dialogs->SaveAnswers.push_back(target);
        form.SaveAs();
        rtl::SimulateFileWriteFailure(rtl::TFileWriteStep::None, 0);
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->Errors[0], expected);
        EXPECT_TRUE(form.FileName().empty());
        EXPECT_TRUE(form.Editor().Modified());
        EXPECT_EQ(FioEntries(watched), entries);
        EXPECT_EQ(FioEntries(root), rootEntries);
        if (!previous.empty()) EXPECT_EQ(ReadBytes(target), previous);
    }
}

// Save never replaces a file the user may not write, though the folder lets the user make and
// rename files: a file of another user, read-only or writable by its owner only, and the user's
// own read-only file, each opened, typed into and saved (Save, and Save As onto it from another
// document), say "permission denied" and change nothing: the file's content, owner and
// permissions, nothing beside it, the document, its name, title and "Modified". The user's own
// writable file is saved and keeps its permissions. The saves run as an ordinary user (as root
// every file may be written); skipped where the test cannot become one.
TEST(AppFileIO, SaveNeverReplacesAFileTheUserMayNotWrite) {
    if (!rvtest::TRVTestOtherUser().Works()) GTEST_SKIP() << "the test cannot run as another user (it needs root)";
    const uid_t user = rvtest::TRVTestOtherUser::NobodyUid;
    const struct {
        const char* Name;
        uid_t Owner;
        mode_t Mode;
        bool Writable;
    } cases[] = {
        {"theirs.rtf", 0, 0444, false},
        {"theirs-own-only.rtf", 0, 0644, false},
        {"mine-readonly.rtf", user, 0444, false},
        {"mine.rtf", user, 0640, true},
    };
    const std::string original = "{\\rtf1\\ansi original text\\par}";
    for (bool saveAs : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (saveAs ? ", Save As" : ", Save"));
            TWindowFixture w;
            TForm1& form = w.Make();
            ASSERT_EQ(::chmod(w.Folders.Root.path().toUtf8().constData(), 0777), 0);
            const String file = w.Folders.Path(c.Name);
            WriteBytes(file, original);
            ASSERT_EQ(::chown(U8(file).c_str(), c.Owner, rvtest::TRVTestOtherUser::NobodyGid), 0);
            ASSERT_EQ(::chmod(U8(file).c_str(), c.Mode), 0);
            String other;
            if (saveAs) {
                other = w.Folders.Path("other.rtf");
                WriteBytes(other, "{\\rtf1\\ansi other text\\par}");
                form.DosyaAc(other);
            } else {
                form.DosyaAc(file);
            }
            ASSERT_TRUE(w.Dialogs->Errors.empty());
            form.Editor().SetSelectionBounds(0, 0, 0, 0);
            w.Type("typed ");
            const std::string text = DocText(form.Editor()), title = form.windowTitle().toStdString();
            const std::set<std::string> entries = FioEntries(w.Folders.Path(""));
            {
                rvtest::TRVTestOtherUser asUser;
                ASSERT_TRUE(asUser.Works());
                if (saveAs) {
                    w.Dialogs->SaveAnswers.push_back(file);
                    form.Action("actSaveAs")->trigger();
                } else {
                    form.Action("actSave")->trigger();
                }
            }
            struct stat st {};
            ASSERT_EQ(::stat(U8(file).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.Owner);
            EXPECT_EQ(st.st_mode & 07777, c.Mode);
            EXPECT_EQ(FioEntries(w.Folders.Path("")), entries);
            EXPECT_EQ(DocText(form.Editor()), text);
            if (c.Writable) {
                EXPECT_TRUE(w.Dialogs->Errors.empty());
                EXPECT_NE(ReadBytes(file).find("typed"), std::string::npos);
                EXPECT_EQ(U8(form.ModifiedLabel()), "");
                EXPECT_FALSE(form.Editor().Modified());
                EXPECT_EQ(U8(form.FileName()), U8(file));
                continue;
            }
            ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
            EXPECT_EQ(w.Dialogs->Errors[0], "Cannot save " + std::string(c.Name) + ": permission denied.");
            EXPECT_EQ(ReadBytes(file), original);
            EXPECT_EQ(U8(form.FileName()), U8(saveAs ? other : file));
            EXPECT_EQ(form.windowTitle().toStdString(), title);
            EXPECT_EQ(U8(form.ModifiedLabel()), "Modified");
            EXPECT_TRUE(form.Editor().Modified());
        }
}

// A file whose name is as long as the file system allows (255 bytes) opens and saves, in every
// format, and nothing is left beside it; so do names a little shorter, which the new file beside
// the old one once made too long.
TEST(AppFileIO, AnyNameTheFileSystemTakesIsSaved) {
    const struct {
        const char* Ext;
        const char* Content;
    } formats[] = {
        {".rtf", "{\\rtf1\\ansi text\\par}"},
        {".txt", "text\n"},
        {".docx", nullptr},
        {".md", "text\n"},
        {".html", "<p>text</p>"},
        {".rvf", nullptr},
    };
    for (size_t length : {size_t(232), size_t(255)})
        for (const auto& f : formats) {
            const std::string name = std::string(length - std::strlen(f.Ext), 'n') + f.Ext;
            SCOPED_TRACE(std::to_string(length) + f.Ext);
            TWindowFixture w;
            TForm1& form = w.Make();
            const String file = w.Folders.Path(name);
            if (f.Content) {
                WriteBytes(file, f.Content);
                form.DosyaAc(file);
            } else {
                // Formats that cannot be written by hand are made by a first Save As.
                w.Type("text");
                w.Dialogs->SaveAnswers.push_back(file);
                form.SaveAs();
            }
            ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
            const std::set<std::string> entries = FioEntries(w.Folders.Path(""));
            form.Editor().SetSelectionBounds(0, 0, 0, 0);
            w.Type("typed ");
            form.Action("actSave")->trigger();
            ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
            EXPECT_FALSE(form.Editor().Modified());
            EXPECT_EQ(FioEntries(w.Folders.Path("")), entries);
            w.Dialogs->ConfirmAnswers.push_back(mrNo);
            form.New();
            form.DosyaAc(file);
            ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
            EXPECT_NE(DocText(form.Editor()).find("typed text"), std::string::npos) << DocText(form.Editor());
        }
}
