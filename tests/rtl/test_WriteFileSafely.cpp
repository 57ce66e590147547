#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/FileUtils.h"
#include "support/RVTestOtherUser.h"

using namespace rtl;

namespace {
class WriteFileSafelyTest : public testing::Test {
protected:
    void SetUp() override {
        std::string templ = testing::TempDir() + "rvsafe_XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = S(templ);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(ToUTF8(dir), ec);
    }
    struct stat StatOf(const String& name) {
        struct stat st {};
        EXPECT_EQ(::stat(ToUTF8(name).c_str(), &st), 0);
        return st;
    }
    mode_t ModeOf(const String& name) {
        struct stat st {};
        EXPECT_EQ(::stat(ToUTF8(name).c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    std::string ReadFile(const String& name) {
        TBytesStream b;
        TFileStream f(name, fmOpenRead);
        b.CopyFrom(&f, 0);
        return b.Bytes();
    }
    size_t EntryCount() {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(ToUTF8(dir))) ++n;
        return n;
    }
    String dir;
};
}  // namespace

// A file replaced by a save keeps its permissions; a new one gets 0666 less the umask, never a
// temporary file's private 0600.
TEST_F(WriteFileSafelyTest, PermissionsKeptOrUsual) {
    String target = dir + u"/doc.png";
    ASSERT_TRUE(WriteFileSafely(target, "old"));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(target), 0666u & ~mask);
    ASSERT_EQ(::chmod(ToUTF8(target).c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileSafely(target, "new"));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
}

// Saving through a symbolic link updates the file it points to and leaves the link.
TEST_F(WriteFileSafelyTest, FollowsSymbolicLinks) {
    String real = dir + u"/real.txt", link = dir + u"/link.txt";
    ASSERT_TRUE(WriteFileSafely(real, "one"));
    ASSERT_EQ(::symlink(ToUTF8(real).c_str(), ToUTF8(link).c_str()), 0);
    ASSERT_TRUE(WriteFileSafely(link, "two"));
    EXPECT_TRUE(std::filesystem::is_symlink(ToUTF8(link)));
    EXPECT_EQ(ReadFile(real), "two");
}

// A save that cannot complete leaves the previous file as it was.
TEST_F(WriteFileSafelyTest, FailureKeepsThePreviousFile) {
    EXPECT_FALSE(WriteFileSafely(dir, "x"));                       // a folder is not replaced
    EXPECT_FALSE(WriteFileSafely(dir + u"/missing/a.txt", "x"));   // no such folder
    EXPECT_FALSE(WriteFileSafely(dir + String(u"/a\0b", 4), "x")); // embedded NUL
    String target = dir + u"/keep.txt";
    ASSERT_TRUE(WriteFileSafely(target, "previous"));
    if (::geteuid() != 0) {  // root may write into a read-only folder
        ASSERT_EQ(::chmod(ToUTF8(dir).c_str(), 0500), 0);
        EXPECT_FALSE(WriteFileSafely(target, "new"));
        ASSERT_EQ(::chmod(ToUTF8(dir).c_str(), 0700), 0);
        EXPECT_EQ(ReadFile(target), "previous");
    }
    EXPECT_EQ(EntryCount(), 1u);
}

// A failed write records the step that failed and the system's own error for it, aimed at the
// file as the system reached it (a link's target); nothing is left beside the file, the previous
// file stays, and a write that succeeds clears the record. A simulated failure (for steps no test
// can make fail on demand) is taken by the next write only.
TEST_F(WriteFileSafelyTest, FailureRecordsTheStepAndTheSystemsAnswer) {
    ASSERT_EQ(::mkdir(ToUTF8(dir + u"/sub").c_str(), 0700), 0);
    const String real = dir + u"/sub/real.txt", link = dir + u"/link.txt", plain = dir + u"/plain.txt";
    ASSERT_TRUE(WriteFileSafely(real, "previous"));
    ASSERT_TRUE(WriteFileSafely(plain, "plain"));
    ASSERT_EQ(::symlink(ToUTF8(real).c_str(), ToUTF8(link).c_str()), 0);
    char* resolved = ::realpath(ToUTF8(real).c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const String realPath = S(resolved);
    std::free(resolved);
    const struct {
        const char* What;
        String Target;
        TFileWriteStep Simulate;
        int SimulatedError;
        TFileWriteStep Step;
        int Error;
        String Recorded;  // the file the failure names
    } cases[] = {
        {"a folder", dir, TFileWriteStep::None, 0, TFileWriteStep::Target, EISDIR, String()},
        {"a device", u"/dev/null", TFileWriteStep::None, 0, TFileWriteStep::Target, ENODEV, u"/dev/null"},
        {"an embedded NUL", dir + String(u"/a\0b", 4), TFileWriteStep::None, 0, TFileWriteStep::Target, EINVAL, String()},
        {"no such folder", dir + u"/missing/a.txt", TFileWriteStep::None, 0, TFileWriteStep::Create, ENOENT,
            dir + u"/missing/a.txt"},
        {"a file on the way", plain + u"/a.txt", TFileWriteStep::None, 0, TFileWriteStep::Create, ENOTDIR,
            plain + u"/a.txt"},
        {"creating", real, TFileWriteStep::Create, EACCES, TFileWriteStep::Create, EACCES, realPath},
        {"writing", real, TFileWriteStep::Write, ENOSPC, TFileWriteStep::Write, ENOSPC, realPath},
        {"flushing", real, TFileWriteStep::Flush, EIO, TFileWriteStep::Flush, EIO, realPath},
        {"renaming", real, TFileWriteStep::Rename, EBUSY, TFileWriteStep::Rename, EBUSY, realPath},
        {"through a link", link, TFileWriteStep::Write, EDQUOT, TFileWriteStep::Write, EDQUOT, realPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SimulateFileWriteFailure(c.Simulate, c.SimulatedError);
        EXPECT_FALSE(WriteFileSafely(c.Target, "new"));
        const TFileWriteFailure f = LastFileWriteFailure();
        EXPECT_EQ(int(f.Step), int(c.Step));
        EXPECT_EQ(f.Error, c.Error) << std::strerror(f.Error);
        if (!c.Recorded.empty()) EXPECT_EQ(ToUTF8(f.Target), ToUTF8(c.Recorded));
        EXPECT_EQ(ReadFile(real), "previous");
        EXPECT_EQ(EntryCount(), 3u);  // sub, link.txt, plain.txt and nothing else
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ToUTF8(dir + u"/sub")), {}), 1);
    }
    // The simulated failure was taken; the next write works and clears the record.
    EXPECT_TRUE(WriteFileSafely(link, "new"));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::None));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_FALSE(WriteFileSafely(dir + u"/missing/a.txt", "x"));
    ClearLastFileWriteFailure();
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::None));
}

// WriteFileNoFollow records its failures the same way, in both of its modes.
TEST_F(WriteFileSafelyTest, NoFollowFailureRecordsTheStep) {
    const String file = dir + u"/img.png";
    ASSERT_TRUE(WriteFileNoFollow(file, "old", false));
    EXPECT_FALSE(WriteFileNoFollow(file, "x", false));  // exists: no new file is made over it
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::Create));
    EXPECT_EQ(LastFileWriteFailure().Error, EEXIST);
    SimulateFileWriteFailure(TFileWriteStep::Flush, EIO);
    EXPECT_FALSE(WriteFileNoFollow(dir + u"/new.png", "x", false));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::Flush));
    EXPECT_EQ(LastFileWriteFailure().Error, EIO);
    EXPECT_FALSE(std::filesystem::exists(ToUTF8(dir + u"/new.png")));
    SimulateFileWriteFailure(TFileWriteStep::Rename, EBUSY);
    EXPECT_FALSE(WriteFileNoFollow(file, "new", true));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::Rename));
    EXPECT_EQ(LastFileWriteFailure().Error, EBUSY);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(EntryCount(), 1u);
    EXPECT_FALSE(WriteFileNoFollow(dir, "x", true));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::Target));
    EXPECT_EQ(LastFileWriteFailure().Error, EISDIR);
    EXPECT_TRUE(WriteFileNoFollow(file, "new", true));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::None));
}

// Any name the file system takes can be written, a new file and one replaced: the new file beside
// it has a short name of its own, not the name with more added (a name of 232 to 255 bytes would
// pass the system's 255). A name the system refuses fails at putting the file in place, and
// leaves nothing behind.
TEST_F(WriteFileSafelyTest, AnyNameTheFileSystemTakes) {
    std::vector<std::string> names;
    for (size_t len : {size_t(200), size_t(231), size_t(232), size_t(240), size_t(250), size_t(255)})
        names.push_back(std::string(len - 4, 'n') + ".txt");
    std::string wide;  // 255 bytes of two-byte characters and one letter: a cut inside one is avoided
    while (wide.size() + 2 <= 254) wide += "\xC3\xA9";
    names.push_back(wide + "x");
    size_t files = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const String target = dir + u"/" + S(name);
        ASSERT_TRUE(WriteFileSafely(target, "first")) << std::strerror(LastFileWriteFailure().Error);
        ASSERT_TRUE(WriteFileSafely(target, "second")) << std::strerror(LastFileWriteFailure().Error);
        EXPECT_EQ(ReadFile(target), "second");
        EXPECT_EQ(EntryCount(), ++files);  // the file itself, nothing beside it
    }
    const String tooLong = dir + u"/" + S(std::string(252, 'n') + ".txt");
    EXPECT_FALSE(WriteFileSafely(tooLong, "x"));
    EXPECT_EQ(int(LastFileWriteFailure().Step), int(TFileWriteStep::Rename));
    EXPECT_EQ(LastFileWriteFailure().Error, ENAMETOOLONG);
    EXPECT_EQ(EntryCount(), files);
}

// A file the user may not write is not replaced, though the folder lets the user make and rename
// files: the write fails at the target with the system's answer, and the file keeps its content,
// owner and permissions; nothing is left beside it. This holds for another user's file (read-only
// or writable by its owner only) and for the user's own read-only file; the user's own writable
// file is written and keeps its permissions. As root every file may be written, so the writes run
// as an ordinary user (skipped where the test cannot become one).
TEST_F(WriteFileSafelyTest, AFileTheUserMayNotWriteIsLeftAlone) {
    ASSERT_EQ(::chmod(ToUTF8(dir).c_str(), 0777), 0);
    const uid_t other = rvtest::TRVTestOtherUser::NobodyUid;
    const struct {
        const char* Name;
        uid_t Owner;
        mode_t Mode;
        bool Writable;
    } cases[] = {
        {"theirs-readonly.txt", 0, 0444, false},
        {"theirs-own-only.txt", 0, 0644, false},
        {"mine-readonly.txt", other, 0444, false},
        {"mine.txt", other, 0640, true},
    };
    for (const auto& c : cases) {
        const String file = dir + u"/" + S(c.Name);
        ASSERT_TRUE(WriteFileSafely(file, "as it was"));
        ASSERT_EQ(::chown(ToUTF8(file).c_str(), c.Owner, rvtest::TRVTestOtherUser::NobodyGid), 0);
        ASSERT_EQ(::chmod(ToUTF8(file).c_str(), c.Mode), 0);
    }
    if (!rvtest::TRVTestOtherUser().Works()) GTEST_SKIP() << "the test cannot run as another user (it needs root)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const String file = dir + u"/" + S(c.Name);
        rvtest::TRVTestOtherUser user;
        ASSERT_TRUE(user.Works());
        const bool ok = WriteFileSafely(file, "new");
        const int error = LastFileWriteFailure().Error;
        const TFileWriteStep step = LastFileWriteFailure().Step;
        // The same through the writer that never follows a link.
        const bool noFollowOk = WriteFileNoFollow(file, "newer", true);
        user.Leave();
        const struct stat st = StatOf(file);
        EXPECT_EQ(st.st_uid, c.Owner);
        EXPECT_EQ(st.st_mode & 07777, c.Mode);
        EXPECT_EQ(EntryCount(), std::size(cases));
        if (c.Writable) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(noFollowOk);
            EXPECT_EQ(ReadFile(file), "newer");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(noFollowOk);
            EXPECT_EQ(int(step), int(TFileWriteStep::Target));
            EXPECT_EQ(error, EACCES) << std::strerror(error);
            EXPECT_EQ(ReadFile(file), "as it was");
        }
    }
}

// A replaced file keeps its owner and group where the process may give them: root gives both,
// so a file root saves for another user stays that user's (run as root only).
TEST_F(WriteFileSafelyTest, OwnerAndGroupKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const String file = dir + u"/theirs.txt";
    ASSERT_TRUE(WriteFileSafely(file, "old"));
    ASSERT_EQ(::chown(ToUTF8(file).c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(ToUTF8(file).c_str(), 02640), 0);
    ASSERT_TRUE(WriteFileSafely(file, "new"));
    struct stat st = StatOf(file);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    ASSERT_TRUE(WriteFileNoFollow(file, "newer", true));
    st = StatOf(file);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(ReadFile(file), "newer");
}
