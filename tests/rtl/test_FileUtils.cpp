#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "rtl/Classes.h"
#include "rtl/FileUtils.h"

using namespace rtl;

namespace {

// A fresh folder below the test temp dir, removed afterwards.
class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string templ = testing::TempDir() + "rvfileutils_XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = S(templ);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(ToUTF8(dir), ec);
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
    String dir;
};

}  // namespace

TEST(FileNames, PartsTable) {
    struct Case {
        const char16_t* name;
        const char16_t* fileName;
        const char16_t* path;
        const char16_t* dir;
        const char16_t* ext;
    };
    const Case cases[] = {
        {u"/home/u/doc.rvf", u"doc.rvf", u"/home/u/", u"/home/u", u".rvf"},
        {u"doc.tar.gz", u"doc.tar.gz", u"", u"", u".gz"},
        {u"/a.b/c", u"c", u"/a.b/", u"/a.b", u""},
        {u"/a", u"a", u"/", u"/", u""},
        {u"/", u"", u"/", u"/", u""},
        {u"dir/", u"", u"dir/", u"dir", u""},
        {u"a//b", u"b", u"a//", u"a//", u""},
        {u".hidden", u".hidden", u"", u"", u".hidden"},
        {u"name.", u"name.", u"", u"", u"."},
        {u"", u"", u"", u"", u""},
        {u"\u00E9t\u00E9/\u0444.\u0442\u0445\u0442", u"\u0444.\u0442\u0445\u0442", u"\u00E9t\u00E9/", u"\u00E9t\u00E9",
         u".\u0442\u0445\u0442"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.name), c.fileName) << ToUTF8(c.name);
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << ToUTF8(c.name);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << ToUTF8(c.name);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << ToUTF8(c.name);
    }
}

TEST(FileNames, ChangeExtAndTrailingDelimiter) {
    EXPECT_EQ(ChangeFileExt(u"/p/a.rtf", u".docx"), u"/p/a.docx");
    EXPECT_EQ(ChangeFileExt(u"/p.q/a", u".txt"), u"/p.q/a.txt");
    EXPECT_EQ(ChangeFileExt(u"a.b.c", u""), u"a.b");
    EXPECT_EQ(ChangeFileExt(u"", u".x"), u".x");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp/"), u"/tmp");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp"), u"/tmp");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"a//"), u"a/");
}

TEST_F(FileUtilsTest, ExistsDeleteAndDirectories) {
    String f = dir + u"/f\u00E9.txt";
    EXPECT_FALSE(FileExists(f));
    WriteFile(f, "x");
    EXPECT_TRUE(FileExists(f));
    EXPECT_FALSE(DirectoryExists(f));
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(u""));
    EXPECT_FALSE(DirectoryExists(u""));

    EXPECT_FALSE(DeleteFile(dir));  // not a directory
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_TRUE(DeleteFile(f));
    EXPECT_FALSE(FileExists(f));
    EXPECT_FALSE(DeleteFile(f));

    String deep = dir + u"/a/b/c";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep + u"/"));  // already there
    EXPECT_FALSE(ForceDirectories(u""));
    WriteFile(dir + u"/file", "");
    EXPECT_FALSE(ForceDirectories(dir + u"/file/sub"));  // a file is in the way
}

TEST_F(FileUtilsTest, NamesWithNulReachNoFile) {
    String f = dir + u"/victim";
    WriteFile(f, "data");
    const String withNul = f + String(1, u'\0') + u".tmp";
    EXPECT_FALSE(FileExists(withNul));
    EXPECT_FALSE(DeleteFile(withNul));
    EXPECT_FALSE(RenameFile(withNul, dir + u"/moved"));
    EXPECT_FALSE(RenameFile(dir + u"/moved", withNul));
    EXPECT_FALSE(DirectoryExists(dir + String(1, u'\0')));
    EXPECT_FALSE(ForceDirectories(dir + u"/sub" + String(1, u'\0') + u"x"));
    EXPECT_EQ(GetTempFileName(dir + String(1, u'\0'), u"p"), u"");
    EXPECT_TRUE(FileExists(f));
    EXPECT_EQ(ReadFile(f), "data");
}

TEST_F(FileUtilsTest, RenameReplacesTheTarget) {
    String a = dir + u"/a", b = dir + u"/b";
    WriteFile(a, "new");
    WriteFile(b, "old");
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(ReadFile(b), "new");
    EXPECT_FALSE(RenameFile(a, b));  // the source is gone
    EXPECT_EQ(ReadFile(b), "new");
    EXPECT_FALSE(RenameFile(b, dir + u"/missing/c"));
}

TEST_F(FileUtilsTest, TempFileNamesAreUniqueAndCreated) {
    String t1 = GetTempFileName(dir, u"rv");
    String t2 = GetTempFileName(dir, u"rv");
    ASSERT_FALSE(t1.empty());
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(FileExists(t1));
    EXPECT_TRUE(FileExists(t2));
    EXPECT_EQ(ExtractFileDir(t1), dir);
    EXPECT_EQ(ExtractFileName(t1).substr(0, 2), u"rv");
    EXPECT_EQ(ReadFile(t1), "");
    EXPECT_EQ(GetTempFileName(dir + u"/missing", u"rv"), u"");
}

// Why a regular file could not be read, for each kind of name: what the window's open names to
// the user.
TEST_F(FileUtilsTest, ReadRegularFileSaysWhyItCouldNotRead) {
    WriteFile(dir + u"/doc", "12345");
    ASSERT_EQ(::mkfifo(ToUTF8(dir + u"/pipe").c_str(), 0600), 0);
    struct {
        String Name;
        Int64 MaxSize;
        TFileReadProblem Problem;
        int Error;
    } const cases[] = {
        {dir + u"/doc", 5, TFileReadProblem::None, 0},
        {dir + u"/doc", 4, TFileReadProblem::TooLarge, 0},
        {dir, 1 << 20, TFileReadProblem::Folder, 0},
        {dir + u"/pipe", 1 << 20, TFileReadProblem::NotAFile, 0},
        {u"/dev/zero", 1 << 20, TFileReadProblem::NotAFile, 0},
        {dir + u"/missing", 1 << 20, TFileReadProblem::System, ENOENT},
        {dir + u"/doc/below", 1 << 20, TFileReadProblem::System, ENOTDIR},
        {dir + u"/doc" + String(1, u'\0'), 1 << 20, TFileReadProblem::System, ENOENT},
        {u"", 1 << 20, TFileReadProblem::System, ENOENT},
    };
    for (const auto& c : cases) {
        std::string bytes = "old";
        TFileReadFailure failure{TFileReadProblem::System, -1};
        const bool ok = ReadRegularFile(c.Name, c.MaxSize, bytes, &failure);
        EXPECT_EQ(ok, c.Problem == TFileReadProblem::None) << ToUTF8(c.Name);
        EXPECT_EQ(bytes, ok ? "12345" : "") << ToUTF8(c.Name);
        EXPECT_EQ(static_cast<int>(failure.Problem), static_cast<int>(c.Problem)) << ToUTF8(c.Name);
        EXPECT_EQ(failure.Error, c.Error) << ToUTF8(c.Name);
    }
}
