// Writing a file that never goes through a symbolic link, and the entry checks that go with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/FileUtils.h"

using namespace rtl;

namespace {
class NoFollowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string templ = testing::TempDir() + "rvnofollow_XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    String N(const std::string& name) { return S(dir + "/" + name); }
    std::string Read(const std::string& name) {
        std::string bytes;
        return ReadRegularFile(N(name), 1 << 20, bytes) ? bytes : "<none>";
    }
    std::string dir;
};
}  // namespace

TEST_F(NoFollowTest, EntryChecks) {
    ASSERT_TRUE(WriteFileSafely(N("file"), "x"));
    ASSERT_TRUE(WriteFileSafely(N("ro"), "x"));
    ASSERT_EQ(::chmod((dir + "/ro").c_str(), 0444), 0);
    ASSERT_EQ(::symlink((dir + "/file").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/none").c_str(), (dir + "/dangling").c_str()), 0);
    std::filesystem::create_directory(dir + "/sub");
    struct Case {
        const char* name;
        bool exists, writable;
    } cases[] = {
        {"file", true, true}, {"ro", true, false}, {"link", true, false}, {"dangling", true, false},
        {"sub", true, false}, {"none", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileEntryExists(N(c.name)), c.exists) << c.name;
        EXPECT_EQ(FileIsWritableRegular(N(c.name)), c.writable) << c.name;
    }
    EXPECT_FALSE(FileEntryExists(String()));
    EXPECT_FALSE(FileEntryExists(String(u"a\0b", 3)));
}

TEST_F(NoFollowTest, CreatesOnlyNewEntriesWithoutOverwrite) {
    EXPECT_TRUE(WriteFileNoFollow(N("new"), "abc", false));
    EXPECT_EQ(Read("new"), "abc");
    EXPECT_FALSE(WriteFileNoFollow(N("new"), "def", false));
    EXPECT_EQ(Read("new"), "abc");
    ASSERT_TRUE(WriteFileSafely(N("target"), "keep"));
    ASSERT_EQ(::symlink((dir + "/target").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/absent").c_str(), (dir + "/dangling").c_str()), 0);
    EXPECT_FALSE(WriteFileNoFollow(N("link"), "evil", false));
    EXPECT_FALSE(WriteFileNoFollow(N("dangling"), "evil", false));
    EXPECT_EQ(Read("target"), "keep");
    EXPECT_EQ(Read("absent"), "<none>");
}

TEST_F(NoFollowTest, OverwritesOnlyRegularFiles) {
    ASSERT_TRUE(WriteFileSafely(N("file"), "old"));
    ASSERT_EQ(::chmod((dir + "/file").c_str(), 0640), 0);
    EXPECT_TRUE(WriteFileNoFollow(N("file"), "new", true));
    EXPECT_EQ(Read("file"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the permissions are kept";
    EXPECT_TRUE(WriteFileNoFollow(N("fresh"), "1", true));
    EXPECT_EQ(Read("fresh"), "1");

    ASSERT_TRUE(WriteFileSafely(N("target"), "keep"));
    ASSERT_EQ(::symlink((dir + "/target").c_str(), (dir + "/link").c_str()), 0);
    EXPECT_FALSE(WriteFileNoFollow(N("link"), "evil", true));
    EXPECT_EQ(Read("target"), "keep");
    std::filesystem::create_directory(dir + "/sub");
    EXPECT_FALSE(WriteFileNoFollow(N("sub"), "x", true));
    EXPECT_FALSE(WriteFileNoFollow(N("missing/dir/file"), "x", true));
    EXPECT_FALSE(WriteFileNoFollow(N("missing/dir/file"), "x", false));
    // No temporary files are left behind.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 5);  // file, fresh, target, link, sub
}
