#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/FileUtils.h"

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
