// The settings folder and "settings.ini": what the window starts with, what the theme commands
// write, and damaged files.
#include <QDir>
#include <gtest/gtest.h>

#include "AppSettings.h"
#include "AppTestUtil.h"
#include "style/fmxRVStyle.h"

using namespace apptest;

// The stored theme decides the start; a damaged file is replaced and never stops the start.
TEST(AppSettings, StartTable) {
    const struct {
        const char* What;
        bool Write;
        std::string Bytes;
        bool Dark;
        bool FileKept;  // the file is still there, unchanged
    } cases[] = {
        {"no file", false, "", false, false},
        {"Dark", true, "[Settings]\r\nTheme=Dark\r\n", true, true},
        {"dark in lower case", true, "[Settings]\nTheme=dark\n", false, true},
        {"Light", true, "[Settings]\nTheme=Light\n", false, true},
        {"section name in another case", true, "[settings]\ntheme=Dark\n", true, true},
        {"UTF-16 with its mark", true, std::string("\xFF\xFE[\0S\0e\0t\0t\0i\0n\0g\0s\0]\0\n\0T\0h\0e\0m\0e\0=\0D\0a\0r\0k\0", 44), true, true},
        {"a zero byte", true, std::string("[Settings]\nTheme=Dark\0\n", 23), false, false},
        {"bytes that are no UTF-8", true, "[Settings]\nTheme=Dark\xFF\xFE\xFD\n", false, false},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        const String ini = w.Folders.Path("prog/settings.ini");
        w.Folders.ProgramDir();
        if (c.Write) WriteBytes(ini, c.Bytes);
        TForm1& form = w.Make();
        EXPECT_EQ(DarkTheme, c.Dark) << c.What;
        EXPECT_EQ(form.Action("Dark1")->isChecked(), c.Dark) << c.What;
        EXPECT_EQ(form.Action("Light1")->isChecked(), !c.Dark) << c.What;
        EXPECT_EQ(U8(SettingsFolder), U8(w.Folders.Path("prog/"))) << c.What;
        EXPECT_EQ(Exists(ini), c.FileKept) << c.What;
        if (c.FileKept) EXPECT_EQ(ReadBytes(ini), c.Bytes) << c.What;
        EXPECT_TRUE(w.Dialogs->Errors.empty()) << c.What;
    }
}

// The theme commands write the file at once.
TEST(AppSettings, ThemeCommandsWriteAtOnce) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const String ini = w.Folders.Path("prog/settings.ini");
    EXPECT_FALSE(Exists(ini));
    form.Action("Dark1")->trigger();
    EXPECT_TRUE(DarkTheme);
    EXPECT_EQ(ReadBytes(ini), "[Settings]\r\nTheme=Dark\r\n\r\n");
    EXPECT_TRUE(form.Editor().DarkMode());
    form.Action("Light1")->trigger();
    EXPECT_FALSE(DarkTheme);
    EXPECT_FALSE(form.Editor().DarkMode());
    EXPECT_EQ(ReadBytes(ini), "[Settings]\r\nTheme=Light\r\n\r\n");
    // The next start reads what was written.
    form.Action("Dark1")->trigger();
    w.Form.reset();
    w.Make();
    EXPECT_TRUE(DarkTheme);
}

// A program folder that cannot be written: the settings live in the configuration folder.
TEST(AppSettings, UnwritableProgramFolder) {
    TWindowFixture w;
    // A folder below a regular file can never be created or written.
    WriteBytes(w.Folders.Path("file"), "x");
    TForm1& form = w.Make({}, w.Folders.Path("file/prog"));
    EXPECT_EQ(U8(SettingsFolder), U8(w.Folders.Path("config/Brovell/Scrivolt/")));
    EXPECT_TRUE(QDir(QString::fromStdString(U8(SettingsFolder))).exists());
    form.Action("Dark1")->trigger();
    EXPECT_EQ(ReadBytes(w.Folders.Path("config/Brovell/Scrivolt/settings.ini")), "[Settings]\r\nTheme=Dark\r\n\r\n");
}

// The writability check never touches a file of the user's.
TEST(AppSettings, WritabilityCheckLeavesFilesAlone) {
    TAppFolders f;
    const String dir = f.ProgramDir();
    WriteBytes(f.Path("prog/chk.tmp"), "mine");
    EXPECT_TRUE(IsFolderWritable(dir));
    EXPECT_EQ(ReadBytes(f.Path("prog/chk.tmp")), "mine");
    EXPECT_EQ(QDir(QString::fromStdString(U8(dir))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_FALSE(IsFolderWritable(f.Path("missing")));
}

// A settings file that cannot be removed (a folder of that name): the settings live in memory,
// the window starts, and a theme chosen lasts for this run.
TEST(AppSettings, SettingsFileThatCannotBeReplaced) {
    TWindowFixture w;
    QDir(w.Folders.Root.path()).mkpath(QStringLiteral("prog/settings.ini"));
    TForm1& form = w.Make();
    EXPECT_FALSE(DarkTheme);
    EXPECT_TRUE(SettingsIni->FileName().empty());
    form.Action("Dark1")->trigger();
    EXPECT_TRUE(DarkTheme);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(U8(w.Folders.Path("prog/settings.ini")))).isDir());
}

// The theme commands leave the document's colours as stored (links included): the editor shows
// them with their lightness inverted in the dark theme, and the saved file never holds a
// theme's colour.
TEST(AppSettings, ThemeLeavesDocumentColours) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TFontInfo* link = form.Style().TextStyles()->Add();
    link->SetJump(true);
    link->SetColor(0xFF0000FFu);
    link->SetHoverColor(0xFF00008Bu);
    TFontInfo* plain = form.Style().TextStyles()->GetItem(0);
    const TRVColor plainColor = plain->Color();
    form.Action("Dark1")->trigger();
    EXPECT_EQ(link->Color(), 0xFF0000FFu);
    EXPECT_EQ(link->HoverColor(), 0xFF00008Bu);
    EXPECT_EQ(plain->Color(), plainColor);
    form.Action("Light1")->trigger();
    EXPECT_EQ(link->Color(), 0xFF0000FFu);
    EXPECT_EQ(plain->Color(), plainColor);
}
