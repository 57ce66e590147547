#include <gtest/gtest.h>

#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "rtl/IniFiles.h"

using namespace rtl;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<String>;

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "rvini.XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        path_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path path(const char* name) const { return path_ / name; }
    String file(const char* name) const { return S(path(name).string()); }
    std::vector<std::string> entries() const {
        std::vector<std::string> r;
        for (auto& e : fs::directory_iterator(path_)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

private:
    fs::path path_;
};

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

std::unique_ptr<TMemIniFile> FromBytes(const std::string& bytes) {
    TBytesStream s(bytes);
    return std::make_unique<TMemIniFile>(&s);
}

Lines Strings(TMemIniFile& ini) {
    Lines l;
    ini.GetStrings(l);
    return l;
}

// ---------------------------------------------------------------- reading text

TEST(IniParse, LinesCommentsBlanksAndSpaces) {
    auto ini = FromBytes(
        "\xEF\xBB\xBF"
        "orphan=before any section\r\n"
        "[First]\r\n"
        "; a comment=not a key\r\n"
        "\r\n"
        "  a = 1  \r\n"
        "b=two words = here\n"
        "noequals\r"
        "\tc=\"quoted\"\n"
        " [ Second ] \n"
        "x=\n"
        "[first]\n"
        "d=4");
    Lines sections;
    ini->ReadSections(sections);
    EXPECT_EQ(sections, (Lines{u"First", u"Second"}));  // the repeated section joins the first
    Lines keys;
    ini->ReadSection(u"FIRST", keys);
    EXPECT_EQ(keys, (Lines{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(ini->ReadString(u"First", u"a", u"?"), u"1");
    EXPECT_EQ(ini->ReadString(u"First", u"b", u"?"), u"two words = here");
    EXPECT_EQ(ini->ReadString(u"First", u"c", u"?"), u"\"quoted\"");  // quotes are kept
    EXPECT_EQ(ini->ReadString(u"First", u"noequals", u"?"), u"?");
    EXPECT_EQ(ini->ReadString(u"First", u"; a comment", u"?"), u"?");
    EXPECT_EQ(ini->ReadString(u"Second", u"x", u"?"), u"");
    EXPECT_EQ(ini->ReadString(u"", u"orphan", u"?"), u"?");
    Lines values;
    ini->ReadSectionValues(u"first", values);
    EXPECT_EQ(values, (Lines{u"a=1", u"b=two words = here", u"noequals", u"c=\"quoted\"", u"d=4"}));
    EXPECT_FALSE(ini->Modified());
}

TEST(IniParse, DamagedUTF8KeepsTheReadableLines) {
    auto ini = FromBytes("[S]\nbad=a\xFF\xC3(b\nok=\xC3\xA9t\xC3\xA9\nhigh=\xF0\x9F\x98\x80\n");
    EXPECT_EQ(ini->ReadString(u"S", u"bad", u""), u"a\uFFFD\uFFFD(b");
    EXPECT_EQ(ini->ReadString(u"S", u"ok", u""), u"\u00E9t\u00E9");
    EXPECT_EQ(ini->ReadString(u"S", u"high", u""), u"\U0001F600");
}

// ---------------------------------------------------------------- look-up and order

TEST(IniKeys, CaseInsensitiveLookupIncludingNonASCII) {
    TMemIniFile ini(String{});
    ini.WriteString(u"Styles", u"FontName", u"Arial");
    ini.WriteString(u"\u00C4rger", u"\u00FCber", u"1");
    EXPECT_EQ(ini.ReadString(u"STYLES", u"fontname", u""), u"Arial");
    EXPECT_EQ(ini.ReadString(u"\u00E4RGER", u"\u00DCBER", u""), u"1");
    // Overwriting through another spelling keeps the first spelling and the position.
    ini.WriteString(u"styles", u"FONTNAME", u"Times");
    EXPECT_EQ(Strings(ini), (Lines{u"[Styles]", u"FontName=Times", u"", u"[\u00C4rger]", u"\u00FCber=1", u""}));
    EXPECT_TRUE(ini.ValueExists(u"sTyLeS", u"fontNAME"));
    EXPECT_FALSE(ini.ValueExists(u"Styles", u"Font"));
    EXPECT_FALSE(ini.ValueExists(u"Nothing", u"FontName"));
}

// Keys are matched letter by letter: a letter whose upper case is longer ("ß" is "SS",
// "ﬁ" is "FI") does not make two different names one key, which would let one value
// overwrite the other.
TEST(IniKeys, LettersWithLongerUpperCaseStayDistinct) {
    TMemIniFile ini(String{});
    ini.WriteString(u"S", u"Ma\u00DFe", u"1");
    ini.WriteString(u"S", u"MASSE", u"2");
    ini.WriteString(u"\uFB01", u"k", u"3");
    ini.WriteString(u"FI", u"k", u"4");
    EXPECT_EQ(ini.ReadString(u"S", u"ma\u00DFE", u""), u"1");
    EXPECT_EQ(ini.ReadString(u"S", u"masse", u""), u"2");
    EXPECT_EQ(ini.ReadString(u"\uFB01", u"k", u""), u"3");
    EXPECT_EQ(ini.ReadString(u"fi", u"k", u""), u"4");
    // Letters outside the basic plane are matched without regard to case too.
    ini.WriteString(u"S", u"\U00010428", u"5");
    EXPECT_EQ(ini.ReadString(u"S", u"\U00010400", u""), u"5");
}

TEST(IniKeys, OrderOfWritingIsKept) {
    TMemIniFile ini(String{});
    ini.WriteString(u"B", u"z", u"1");
    ini.WriteString(u"A", u"y", u"2");
    ini.WriteString(u"B", u"a", u"3");
    ini.WriteString(u"B", u"z", u"4");  // updated in place
    ini.WriteString(u"A", u"b", u"5");
    EXPECT_EQ(Strings(ini), (Lines{u"[B]", u"z=4", u"a=3", u"", u"[A]", u"y=2", u"b=5", u""}));
    EXPECT_TRUE(ini.Modified());
}

TEST(IniKeys, EraseSectionAndDeleteKey) {
    auto ini = FromBytes("[A]\nk1=1\nk2=2\nk3=3\n[B]\nx=1\n[C]\ny=2\n");
    ini->EraseSection(u"b");
    Lines sections;
    ini->ReadSections(sections);
    EXPECT_EQ(sections, (Lines{u"A", u"C"}));
    EXPECT_EQ(ini->ReadString(u"B", u"x", u"gone"), u"gone");
    EXPECT_EQ(ini->ReadString(u"C", u"y", u""), u"2");  // sections after the erased one still found
    ini->WriteString(u"B", u"x", u"new");              // a new section goes to the end
    ini->ReadSections(sections);
    EXPECT_EQ(sections, (Lines{u"A", u"C", u"B"}));

    ini->DeleteKey(u"A", u"K2");
    ini->WriteString(u"A", u"k3", u"33");  // the key after the deleted one is still updated in place
    Lines values;
    ini->ReadSectionValues(u"A", values);
    EXPECT_EQ(values, (Lines{u"k1=1", u"k3=33"}));
    ini->DeleteKey(u"A", u"missing");
    ini->DeleteKey(u"Missing", u"k1");
    ini->EraseSection(u"Missing");
    ini->ReadSectionValues(u"A", values);
    EXPECT_EQ(values.size(), 2u);
}

TEST(IniKeys, SectionExistsNeedsAKey) {
    auto ini = FromBytes("[Empty]\n[Full]\nk=v\n[Lines]\njust text\n");
    EXPECT_FALSE(ini->SectionExists(u"Empty"));
    EXPECT_TRUE(ini->SectionExists(u"FULL"));
    EXPECT_FALSE(ini->SectionExists(u"Lines"));
    EXPECT_FALSE(ini->SectionExists(u"Missing"));
    Lines keys{u"stale"};
    ini->ReadSection(u"Missing", keys);
    EXPECT_TRUE(keys.empty());
}

// ---------------------------------------------------------------- typed values

TEST(IniTyped, IntegersBooleansAndFloats) {
    auto ini = FromBytes(
        "[N]\ndec=42\nneg=-7\nhex=$1F\nhex0x=0x10\nbad=12abc\nempty=\nbig=99999999999\n"
        "t=1\nf=0\ntwo=2\nyes=yes\nfl=1.5\ncomma=1,5\nexp=1E3\n");
    const struct {
        const char16_t* Key;
        Integer Expected;
    } ints[] = {{u"dec", 42}, {u"neg", -7}, {u"hex", 31}, {u"hex0x", 16}, {u"bad", -1},
                {u"empty", -1}, {u"big", -1}, {u"missing", -1}};
    for (const auto& c : ints) EXPECT_EQ(ini->ReadInteger(u"N", c.Key, -1), c.Expected) << rtl::ToUTF8(c.Key);

    EXPECT_TRUE(ini->ReadBool(u"N", u"t", false));
    EXPECT_FALSE(ini->ReadBool(u"N", u"f", true));
    EXPECT_TRUE(ini->ReadBool(u"N", u"two", false));
    EXPECT_TRUE(ini->ReadBool(u"N", u"yes", true));  // not an integer: the default
    EXPECT_FALSE(ini->ReadBool(u"N", u"yes", false));
    EXPECT_TRUE(ini->ReadBool(u"N", u"missing", true));

    EXPECT_EQ(ini->ReadFloat(u"N", u"fl", 0), 1.5);
    EXPECT_EQ(ini->ReadFloat(u"N", u"comma", -2), -2);  // ',' is not the decimal separator
    EXPECT_EQ(ini->ReadFloat(u"N", u"exp", 0), 1000);
    EXPECT_EQ(ini->ReadFloat(u"N", u"empty", 3.25), 3.25);

    ini->WriteInteger(u"W", u"i", -123);
    ini->WriteBool(u"W", u"b1", true);
    ini->WriteBool(u"W", u"b0", false);
    ini->WriteFloat(u"W", u"f", 2.5);
    Lines values;
    ini->ReadSectionValues(u"W", values);
    EXPECT_EQ(values, (Lines{u"i=-123", u"b1=1", u"b0=0", u"f=2.5"}));
}

// A number beyond the range of a double (a damaged or hostile file) is no float value: the
// default comes back, not an infinity from an out-of-range conversion.
TEST(IniTyped, FloatBeyondDoubleRangeGivesTheDefault) {
    auto ini = FromBytes("[N]\nhuge=1e4000\nneg=-2.5e400\nmax=1.7976931348623157e308\ntiny=1e-4000\n");
    EXPECT_EQ(ini->ReadFloat(u"N", u"huge", 7), 7);
    EXPECT_EQ(ini->ReadFloat(u"N", u"neg", 7), 7);
    EXPECT_EQ(ini->ReadFloat(u"N", u"max", 7), std::numeric_limits<double>::max());
    EXPECT_EQ(ini->ReadFloat(u"N", u"tiny", 7), 0);
}

// ---------------------------------------------------------------- streams and files

TEST(IniStream, RoundTripThroughUTF8Stream) {
    TMemIniFile ini(String{});
    ini.WriteString(u"Styles", u"Name", u"\u00C9t\u00E9 \u05D0 \U0001F600");
    ini.WriteString(u"Styles", u"Size", u"10");
    ini.WriteString(u"Other", u"Empty", u"");
    TBytesStream out;
    ini.SaveToStream(&out);
    EXPECT_EQ(out.Bytes(),
              "[Styles]\r\nName=\xC3\x89t\xC3\xA9 \xD7\x90 \xF0\x9F\x98\x80\r\nSize=10\r\n\r\n[Other]\r\nEmpty=\r\n\r\n");
    out.SetPosition(0);
    TMemIniFile back(&out);
    EXPECT_EQ(Strings(back), Strings(ini));
    EXPECT_FALSE(back.Modified());
}

TEST(IniStream, LoadFromStreamReadsFromThePosition) {
    TBytesStream s("garbage[S]\nk=v\n");
    s.SetPosition(7);
    TMemIniFile ini(String{});
    ini.WriteString(u"Old", u"a", u"b");
    ini.LoadFromStream(&s);
    EXPECT_EQ(Strings(ini), (Lines{u"[S]", u"k=v", u""}));
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(IniFile, MissingFileReadsEmptyAndIsNotCreatedWithoutChanges) {
    TempDir dir;
    {
        TIniFile ini(dir.file("absent.ini"));
        Lines sections{u"stale"};
        ini.ReadSections(sections);
        EXPECT_TRUE(sections.empty());
        EXPECT_EQ(ini.ReadInteger(u"S", u"k", 5), 5);
        EXPECT_FALSE(ini.SectionExists(u"S"));
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(IniFile, RoundTripThroughAFile) {
    TempDir dir;
    const String name = dir.file("settings.ini");
    {
        TMemIniFile ini(name);
        ini.WriteString(u"Settings", u"Theme", u"Dark");
        ini.WriteString(u"Settings", u"Caf\u00E9", u"\u00E9");
        ini.WriteInteger(u"Window", u"Width", 800);
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(ReadBytes(dir.path("settings.ini")),
              "[Settings]\r\nTheme=Dark\r\nCaf\xC3\xA9=\xC3\xA9\r\n\r\n[Window]\r\nWidth=800\r\n\r\n");
    TMemIniFile back(name);
    EXPECT_EQ(back.ReadString(u"settings", u"THEME", u""), u"Dark");
    EXPECT_EQ(back.ReadString(u"Settings", u"CAF\u00C9", u""), u"\u00E9");
    EXPECT_EQ(back.ReadInteger(u"Window", u"Width", 0), 800);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"settings.ini"}));  // no temporary file left
}

TEST(IniFile, UpdateReplacesTheFileAndKeepsItsMode) {
    TempDir dir;
    const fs::path p = dir.path("a.ini");
    WriteBytes(p, "\xEF\xBB\xBF[Old]\nk=v\n");
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    {
        TIniFile ini(dir.file("a.ini"));
        EXPECT_EQ(ini.ReadString(u"Old", u"k", u""), u"v");
        ini.WriteString(u"Old", u"k", u"w");
    }  // pending changes are written when the object goes
    EXPECT_EQ(ReadBytes(p), "[Old]\r\nk=w\r\n\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.ini"}));
}

TEST(IniFile, SymbolicLinkStaysALink) {
    TempDir dir;
    WriteBytes(dir.path("real.ini"), "[S]\nk=1\n");
    fs::create_symlink(dir.path("real.ini"), dir.path("link.ini"));
    TMemIniFile ini(dir.file("link.ini"));
    ini.WriteString(u"S", u"k", u"2");
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(dir.path("link.ini")));
    EXPECT_EQ(ReadBytes(dir.path("real.ini")), "[S]\r\nk=2\r\n\r\n");
}

TEST(IniFile, FailedUpdateRaisesAndLeavesNothingBehind) {
    TempDir dir;
    fs::create_directory(dir.path("taken"));
    TMemIniFile ini(String{});
    ini.WriteString(u"S", u"k", u"v");
    // A file name that is a folder: the new file cannot take its place.
    TMemIniFile onFolder(dir.file("taken"));
    onFolder.WriteString(u"S", u"k", u"v");
    EXPECT_THROW(onFolder.UpdateFile(), EIniFileException);
    EXPECT_TRUE(onFolder.Modified());
    // A folder that does not exist.
    TMemIniFile nowhere(dir.file("none/x.ini"));
    nowhere.WriteString(u"S", u"k", u"v");
    try {
        nowhere.UpdateFile();
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), u"Unable to write to " + dir.file("none/x.ini"));
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"taken"}));
    EXPECT_TRUE(fs::is_directory(dir.path("taken")));
    // The destructor of an on-disk INI swallows the same failure.
    {
        TIniFile bad(dir.file("none/y.ini"));
        bad.WriteString(u"S", u"k", u"v");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"taken"}));
}

TEST(IniFile, FailedWriteKeepsThePreviousFile) {
    TempDir dir;
    const fs::path p = dir.path("keep.ini");
    const std::string old = "[Old]\r\nk=v\r\n\r\n";
    WriteBytes(p, old);
    TMemIniFile ini(dir.file("keep.ini"));
    ini.WriteString(u"Old", u"long", String(4000, u'x'));
    // Files may not grow beyond 64 bytes while the update runs: the write of the new content
    // fails half-way (EFBIG instead of the signal).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        ini.UpdateFile();
    } catch (const EIniFileException&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(p), old);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.ini"}));
    EXPECT_TRUE(ini.Modified());
    // Once the limit is gone the same object writes the file.
    ini.UpdateFile();
    TMemIniFile back(dir.file("keep.ini"));
    EXPECT_EQ(back.ReadString(u"old", u"LONG", u"").size(), 4000u);
}

TEST(IniFile, InMemoryWithoutFileNameDoesNotWrite) {
    TBytesStream s("[S]\nk=v\n");
    TMemIniFile ini(&s);
    ini.WriteString(u"S", u"k", u"w");
    EXPECT_NO_THROW(ini.UpdateFile());
    EXPECT_EQ(s.Bytes(), "[S]\nk=v\n");
    EXPECT_TRUE(ini.FileName().empty());
}

}  // namespace
