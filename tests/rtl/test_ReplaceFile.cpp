#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "rtl/Classes.h"
#include "rtl/FileUtils.h"

using namespace rtl;

namespace {
mode_t ModeOf(const String& name) {
    struct stat st {};
    EXPECT_EQ(::stat(ToUTF8(name).c_str(), &st), 0);
    return st.st_mode & 07777;
}
void WriteFile(const String& name, std::string_view bytes) {
    TFileStream f(name, fmCreate);
    f.WriteBytes(bytes);
}
std::string ReadFile(const String& name) {
    TBytesStream b;
    TFileStream f(name, fmOpenRead);
    b.CopyFrom(&f, 0);
    return b.Bytes();
}
}  // namespace

// A saved file is written to a private temporary file first; once in place it must carry the
// permissions of the file it replaced (or the usual ones for a new file), not 0600.
TEST(ReplaceFile, KeepsOrGivesUsualPermissions) {
    std::string templ = testing::TempDir() + "rvreplace_XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    String dir = S(templ);

    String target = dir + u"/doc.png";
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(ToUTF8(target).c_str(), 0640), 0);
    String temp = GetTempFileName(dir, u"doc.png.");
    WriteFile(temp, "new");
    EXPECT_EQ(ModeOf(temp), 0600u);
    EXPECT_TRUE(ReplaceFile(temp, target));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_FALSE(FileExists(temp));

    const mode_t mask = ::umask(0);
    ::umask(mask);
    String fresh = dir + u"/fresh.png";
    String temp2 = GetTempFileName(dir, u"fresh.");
    EXPECT_TRUE(ReplaceFile(temp2, fresh));
    EXPECT_EQ(ModeOf(fresh), 0666u & ~mask);

    EXPECT_FALSE(ReplaceFile(dir + u"/missing", fresh));
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
}
