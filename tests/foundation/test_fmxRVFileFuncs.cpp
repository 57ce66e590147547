/*
 * Checks the path, URL and file helpers against tables of inputs with exact expected text, mixing
 * Windows, UNC, Linux and URL forms whatever platform runs the tests. The string tests share no
 * state, so their order does not matter. The tests that open URLs install a spy in place of the
 * real opener; it records each URL and gives the previous opener back when it leaves scope. The
 * deletion test works on real files inside a temporary folder that removes itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "foundation/fmxRVFileFuncs.h"
#include "os/Shell.h"

namespace {

// Records what would be opened instead of launching anything.
class OpenerSpy {
public:
    // The callback captures this, so the spy must stay alive and at one address while installed; a
    // copy would leave the callback writing to the first object. Accept is captured by value
    // because the parameter is gone once the constructor returns.
    explicit OpenerSpy(bool Accept = true) {
        Previous_ = os::SetURLOpener([this, Accept](const String& URL) {
            Opened.push_back(URL);
            return Accept;
        });
    }
    // Restores the opener found at construction. Without this, a later RVOpenURL call could run a
    // callback that points at a destroyed spy.
    ~OpenerSpy() { os::SetURLOpener(Previous_); }
    std::vector<String> Opened;

private:
    os::TURLOpener Previous_;
};

// The length is passed explicitly, so the text does not stop at a NUL inside it. The cast relies
// on Char being a 16-bit unit like those utf16() returns.
String FromQ(const QString& S) { return String(reinterpret_cast<const Char*>(S.utf16()), S.size()); }

}  // namespace

TEST(RVFileFuncs, LastDelimiter) {
    // Positions count from one and 0 means that no delimiter was found: the backslash in "a/b\c"
    // has zero-based index 3, so the answer is 4.
    EXPECT_EQ(RVLastDelimiter(u"/\\", u"a/b\\c"), 4);
    EXPECT_EQ(RVLastDelimiter(u"/\\", u"abc"), 0);
    EXPECT_EQ(RVLastDelimiter(u"/", u"/"), 1);
    EXPECT_EQ(RVLastDelimiter(u"", u"abc"), 0);
}

TEST(RVFileFuncs, FilePathNameDrive) {
    // The path is cut at the last delimiter, but the drive is read from the start, so the two may
    // overlap. For "\\srv\share" the drive is the whole text, while the path stops at "\\srv\" and
    // the name is "share".
    struct { const char16_t *In, *Path, *Name, *Drive; } Cases[] = {
        {u"/home/u/a.png", u"/home/u/", u"a.png", u""},
        {u"a.png", u"", u"a.png", u""},
        {u"/", u"/", u"", u""},
        {u"C:\\Docs\\a.png", u"C:\\Docs\\", u"a.png", u"C:"},
        {u"C:a.png", u"C:", u"a.png", u"C:"},
        {u"\\\\srv\\share\\dir\\f.txt", u"\\\\srv\\share\\dir\\", u"f.txt", u"\\\\srv\\share"},
        {u"\\\\srv\\share", u"\\\\srv\\", u"share", u"\\\\srv\\share"},
        {u"\\\\srv", u"\\\\", u"srv", u"\\\\srv"},
        // A colon in a Linux file name is part of the name.
        {u"/home/u/Shot 12:30.png", u"/home/u/", u"Shot 12:30.png", u""},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(RVExtractFilePath(C.In), C.Path) << rtl::ToUTF8(C.In);
        EXPECT_EQ(RVExtractFileName(C.In), C.Name) << rtl::ToUTF8(C.In);
        EXPECT_EQ(RVExtractFileDrive(C.In), C.Drive) << rtl::ToUTF8(C.In);
        // Splitting must lose nothing: path and name joined give the input again, even when one of
        // them is empty, as for "/" or "a.png".
        EXPECT_EQ(RVExtractFilePath(C.In) + RVExtractFileName(C.In), C.In);
    }
}

TEST(RVFileFuncs, FileExt) {
    // Only a dot after the last slash, backslash or drive colon starts an extension, and the last
    // such dot wins. "a.b:c" has none because the colon follows the dot; "dot." answers the dot
    // alone.
    struct { const char16_t *In, *Ext; } Cases[] = {
        {u"/a.b/c", u""},             // the dot is in a folder name
        {u"C:\\a.b\\c", u""},
        {u"a.tar.gz", u".gz"},
        {u"/x/pic.PNG", u".PNG"},
        {u"noext", u""},
        {u"c:.x", u".x"},
        {u"a.b:c", u""},
        {u"dot.", u"."},
        {u"", u""},
    };
    for (const auto& C : Cases) EXPECT_EQ(RVExtractFileExt(C.In), C.Ext) << rtl::ToUTF8(C.In);
}

TEST(RVFileFuncs, URLPathRootAndHost) {
    // The query must not take part in the search for the last slash; otherwise "?x=/y/z" would
    // move the cut into the query.
    EXPECT_EQ(RVExtractURLPath(u"http://h/a/b.html?x=/y/z"), u"http://h/a/");
    EXPECT_EQ(RVExtractURLPath(u"http://h/a/b.html"), u"http://h/a/");
    EXPECT_EQ(RVExtractURLPath(u"mailto:x"), u"mailto:");
    EXPECT_EQ(RVExtractURLPath(u"name?a/b"), u"");
    EXPECT_EQ(RVExtractURLPath(u"C:\\x\\y.png"), u"C:\\x\\");

    EXPECT_EQ(RVExtractRootOfPath(u"C:\\dir\\f"), u"C:");
    EXPECT_EQ(RVExtractRootOfPath(u"http://host.org/a/b"), u"http://host.org");
    // The host ends at the first slash, backslash or question mark, so the slash inside "?q=/a"
    // does not lengthen the root.
    EXPECT_EQ(RVExtractRootOfPath(u"http://host.org?q=/a"), u"http://host.org");
    EXPECT_EQ(RVExtractRootOfPath(u"http://host.org\\a/b"), u"http://host.org");
    EXPECT_EQ(RVExtractRootOfPath(u"http://host.org"), u"http://host.org");
    EXPECT_EQ(RVExtractRootOfPath(u"/home/u/"), u"");
    EXPECT_EQ(RVExtractRootOfPath(u"dir/f"), u"");

    EXPECT_EQ(RVExtractDriveOrHost(u"https://h:8080/a/b"), u"https://h:8080");
    EXPECT_EQ(RVExtractDriveOrHost(u"http://h?x/a"), u"http://h");
    EXPECT_EQ(RVExtractDriveOrHost(u"http://h\\x/a"), u"http://h");
    EXPECT_EQ(RVExtractDriveOrHost(u"http://h?x"), u"http://h?x");  // no '/' after the host: nothing cut
    EXPECT_EQ(RVExtractDriveOrHost(u"D:\\a"), u"D:");
    EXPECT_EQ(RVExtractDriveOrHost(u"/home/a"), u"");

    EXPECT_EQ(RVExtractDirAfterRoot(u"http://h/a/b/c.html"), u"/a/b/");
    EXPECT_EQ(RVExtractDirAfterRoot(u"C:\\a\\b.txt"), u"\\a\\");
    EXPECT_EQ(RVExtractDirAfterRoot(u"/home/u/x.png"), u"/home/u/");
    EXPECT_EQ(RVExtractDirAfterRoot(u"x.png"), u"");
    EXPECT_EQ(RVExtractDirAfterRoot(u"http://h"), u"");
}

TEST(RVFileFuncs, ConvertBackslashes) {
    // Text that begins with a UNC prefix or a drive is left alone; a single leading backslash is
    // neither, so it is converted.
    EXPECT_EQ(RVConvertBackslashesToSlashes(u"\\\\srv\\share\\a"), u"\\\\srv\\share\\a");
    EXPECT_EQ(RVConvertBackslashesToSlashes(u"C:\\a\\b"), u"C:\\a\\b");
    EXPECT_EQ(RVConvertBackslashesToSlashes(u"a\\b\\c"), u"a/b/c");
    EXPECT_EQ(RVConvertBackslashesToSlashes(u"\\a"), u"/a");
}

TEST(RVFileFuncs, RelativePath) {
    // Shared leading folders are dropped, each folder left in the base becomes "../", and the rest
    // of the file path follows. From "/home/u/a/b/" to "/home/u/x/y/pic.png" two folders remain,
    // giving "../../x/y/pic.png". Text after the last delimiter of the base counts as a file name,
    // so a base folder needs its trailing slash. When the roots differ, the file comes back
    // unchanged.
    struct { const char16_t *Base, *File, *Rel; } Cases[] = {
        {u"/home/u/a/doc.html", u"/home/u/b/pic.png", u"../b/pic.png"},     // sibling folder
        {u"C:\\a\\doc.html", u"C:\\b\\pic.png", u"../b/pic.png"},
        {u"/home/u/doc.html", u"/home/u/pic.png", u"pic.png"},
        {u"/home/u/doc.html", u"/home/u/img/x/pic.png", u"img/x/pic.png"},
        {u"/home/u/a/b/doc.html", u"/home/u/pic.png", u"../../pic.png"},
        {u"/home/u/a/b/doc.html", u"/home/u/x/y/pic.png", u"../../x/y/pic.png"},
        {u"/home/u/", u"/home/u/pic.png", u"pic.png"},                      // a base folder
        {u"/home/u/a/", u"/home/u/pic.png", u"../pic.png"},
        {u"http://h/a/b/page.html", u"http://h/a/c/i.png", u"../c/i.png"},
        {u"http://h/a/page.html", u"http://other/a/i.png", u"http://other/a/i.png"},  // another host
        {u"C:\\a\\doc.html", u"D:\\a\\pic.png", u"D:\\a\\pic.png"},        // another drive
        {u"c:\\a\\doc.html", u"C:\\a\\pic.png", u"C:\\a\\pic.png"},        // drives compared exactly
        {u"/a/doc.html", u"/a/pic.png?v=1", u"/a/pic.png?v=1"},
        {u"/a/Doc/x.html", u"/a/doc/p.png", u"../doc/p.png"},              // folders compared exactly
        {u"doc.html", u"pic.png", u"pic.png"},
        {u"/home/u/x.html", u"/home/u/Shot 12:30.png", u"Shot 12:30.png"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(RVExtractRelativePath(C.Base, C.File), C.Rel) << rtl::ToUTF8(C.Base) << " | " << rtl::ToUTF8(C.File);
}

TEST(RVFileFuncs, ExpandRelativePath) {
    struct { const char16_t *Link, *Base, *Out; } Cases[] = {
        {u"/x/i.png", u"http://host.org/a/b/", u"http://host.org/x/i.png"},
        {u"\\x", u"C:\\a\\", u"C:\\x"},
        {u"/x/i.png", u"/home/u/docs/", u"/x/i.png"},  // a Linux absolute path stays absolute
        {u"i.png", u"/home/u/docs/", u"/home/u/docs/i.png"},
        {u"img/i.png", u"http://h/a/", u"http://h/a/img/i.png"},
        {u"#anchor", u"/home/u/", u"#anchor"},
        {u"", u"/home/u/", u""},
        {u"//cdn.org/x.png", u"http://h/a/", u"//cdn.org/x.png"},
        {u"\\\\srv\\s\\x", u"C:\\a\\", u"\\\\srv\\s\\x"},
        {u"https://x.org/i.png", u"/home/u/", u"https://x.org/i.png"},
        {u"D:\\i.png", u"/home/u/", u"D:\\i.png"},
        {u"ab:c.png", u"/home/u/", u"/home/u/ab:c.png"},
        {u"a:b.png", u"/home/u/", u"a:b.png"},         // a drive-relative path
    };
    for (const auto& C : Cases)
        EXPECT_EQ(RVExpandRelativePath(C.Link, C.Base), C.Out) << rtl::ToUTF8(C.Link);
}

TEST(RVFileFuncs, RelativeThenExpandGivesThePathBack) {
    const String Base = u"/home/u/site/pages/index.html";
    for (const char16_t* F : {u"/home/u/site/img/a.png", u"/home/u/site/pages/b.png", u"/home/u/site/pages/x/y/c.png",
                              u"/home/other/d.png"}) {
        // The first file gives "../img/a.png". Expansion takes a folder rather than the document
        // name, hence RVExtractFilePath, and cleanPath folds the ".." parts so that the texts can
        // be compared.
        const String Rel = RVExtractRelativePath(Base, F);
        EXPECT_EQ(QDir::cleanPath(QString::fromUtf16(RVExpandRelativePath(Rel, RVExtractFilePath(Base)).c_str())),
                  QString::fromUtf16(F));
    }
}

TEST(RVFileFuncs, IsURLAndEmail) {
    // A known prefix is not enough; at least one character has to follow it. Case is ignored, but
    // a leading space is not skipped.
    EXPECT_FALSE(RVIsURL(u"www."));
    EXPECT_TRUE(RVIsURL(u"www.a"));
    EXPECT_TRUE(RVIsURL(u"HTTP://HOST"));
    EXPECT_FALSE(RVIsURL(u"http://"));
    EXPECT_TRUE(RVIsURL(u"mailto:a@b.c"));
    EXPECT_TRUE(RVIsURL(u"ftp.x.org"));
    EXPECT_FALSE(RVIsURL(u" http://x"));
    EXPECT_FALSE(RVIsURL(u"javascript:alert(1)"));
    EXPECT_FALSE(RVIsURL(u""));

    // An address needs an at sign with a dot somewhere after it; a second at sign does not spoil
    // the match.
    EXPECT_FALSE(RVIsEmailAddress(u"a.b@c"));  // the dot comes before the at sign
    EXPECT_TRUE(RVIsEmailAddress(u"a@b.c"));
    EXPECT_TRUE(RVIsEmailAddress(u"a@b@c.d"));
    EXPECT_FALSE(RVIsEmailAddress(u"abc.def"));
}

TEST(RVFileFuncs, OpenURLAddsSchemes) {
    OpenerSpy Spy;
    EXPECT_TRUE(RVOpenURL(u"someone@example.com"));
    EXPECT_TRUE(RVOpenURL(u"www.example.com"));
    EXPECT_TRUE(RVOpenURL(u"https://example.com/a?b=c"));
    EXPECT_TRUE(RVOpenURL(u"mailto:x@y.z"));
    EXPECT_TRUE(RVOpenURL(u"FTP://files.example.com/pub"));
    // URL detection takes "www." and "ftp." in any case: so does opening.
    EXPECT_TRUE(RVOpenURL(u"WWW.example.com"));
    EXPECT_TRUE(RVOpenURL(u"ftp.example.com/pub"));
    const std::vector<String> Expected = {u"mailto:someone@example.com", u"http://www.example.com",
                                          u"https://example.com/a?b=c", u"mailto:x@y.z",
                                          u"FTP://files.example.com/pub", u"http://WWW.example.com",
                                          u"ftp://ftp.example.com/pub"};
    EXPECT_EQ(Spy.Opened, Expected);
}

TEST(RVFileFuncs, OpenURLRefusesLocalTargets) {
    OpenerSpy Spy;
    // Local paths, script links and schemes such as telnet or smb are refused, and so is an http
    // link with a newline or tab inside it.
    for (const char16_t* Target : {u"/usr/bin/xterm", u"file:///usr/bin/xterm", u"file:///tmp/run.sh",
                                   u"javascript:alert(1)", u"C:\\Windows\\calc.exe", u"calc.exe",
                                   u"telnet:host", u"news:comp.lang", u"smb://host/share", u"",
                                   u"http://x\n--option", u"http:\t//x"})
        EXPECT_FALSE(RVOpenURL(Target)) << rtl::ToUTF8(Target);
    // A false result alone could also come from the opener, so the empty list is what proves that
    // it was never called.
    EXPECT_TRUE(Spy.Opened.empty());
}

TEST(RVFileFuncs, OpenURLReportsAHandlerFailure) {
    // Here the opener is reached and answers false; RVOpenURL must pass that on without a second
    // try.
    OpenerSpy Spy(false);
    EXPECT_FALSE(RVOpenURL(u"http://example.com"));
    EXPECT_EQ(Spy.Opened.size(), 1u);
}

TEST(RVFileFuncs, DeleteFile) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Path = Dir.filePath(QStringLiteral("caf\u00E9 1.txt"));
    {
        // The inner scope closes the file before deletion, because Windows does not normally
        // delete a file that is still open.
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("x");
    }
    EXPECT_TRUE(RVDeleteFile(FromQ(Path)));
    EXPECT_FALSE(QFile::exists(Path));
    EXPECT_FALSE(RVDeleteFile(FromQ(Path)));        // already gone
    EXPECT_FALSE(RVDeleteFile(FromQ(Dir.path())));  // a folder is not a file
    EXPECT_TRUE(QDir(Dir.path()).exists());
    EXPECT_FALSE(RVDeleteFile(u""));
    // A NUL would cut the name short: "<dir>/keep" must survive "<dir>/keep\0.tmp".
    const QString Keep = Dir.filePath(QStringLiteral("keep"));
    {
        QFile F(Keep);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    // Char(0) is appended as a unit of its own; written inside a literal, it would end the text
    // there and the NUL would never reach RVDeleteFile.
    EXPECT_FALSE(RVDeleteFile(FromQ(Keep) + Char(0) + u".tmp"));
    EXPECT_TRUE(QFile::exists(Keep));
}
