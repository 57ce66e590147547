#include "rtl/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace {
// Position of the last "/" or npos.
size_t LastDelim(const String& s) { return s.rfind(PathDelim); }

// Position of the extension's "." or npos.
size_t ExtDot(const String& s) {
    size_t p = s.find_last_of(u"./");
    return (p != String::npos && s[p] == u'.') ? p : String::npos;
}

bool StatIs(const String& name, mode_t type) {
    struct stat st;
    if (name.empty() || ::stat(FileSystemPath(name).c_str(), &st) != 0) return false;
    return (st.st_mode & S_IFMT) == type;
}
}  // namespace

String ExtractFileName(const String& FileName) {
    size_t p = LastDelim(FileName);
    return p == String::npos ? FileName : FileName.substr(p + 1);
}

String ExtractFilePath(const String& FileName) {
    size_t p = LastDelim(FileName);
    return p == String::npos ? String() : FileName.substr(0, p + 1);
}

String ExtractFileDir(const String& FileName) {
    size_t p = LastDelim(FileName);
    if (p == String::npos) return String();
    if (p > 0 && FileName[p - 1] != PathDelim) return FileName.substr(0, p);
    return FileName.substr(0, p + 1);
}

String ExtractFileExt(const String& FileName) {
    size_t p = ExtDot(FileName);
    return p == String::npos ? String() : FileName.substr(p);
}

String ChangeFileExt(const String& FileName, const String& Extension) {
    size_t p = ExtDot(FileName);
    return (p == String::npos ? FileName : FileName.substr(0, p)) + Extension;
}

String IncludeTrailingPathDelimiter(const String& S) {
    return (!S.empty() && S.back() == PathDelim) ? S : S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
    return (!S.empty() && S.back() == PathDelim) ? S.substr(0, S.size() - 1) : S;
}

bool FileExists(const String& FileName) {
    struct stat st;
    if (FileName.empty() || ::stat(FileSystemPath(FileName).c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Directory) { return StatIs(Directory, S_IFDIR); }

bool ForceDirectories(const String& Dir) {
    if (Dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(FileSystemPath(Dir)), ec);
    return DirectoryExists(Dir);
}

bool DeleteFile(const String& FileName) {
    if (FileName.empty() || DirectoryExists(FileName)) return false;
    return ::unlink(FileSystemPath(FileName).c_str()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
    if (OldName.empty() || NewName.empty()) return false;
    return std::rename(FileSystemPath(OldName).c_str(), FileSystemPath(NewName).c_str()) == 0;
}

String GetTempFileName(const String& Dir, const String& Prefix) {
    std::string templ = FileSystemPath(IncludeTrailingPathDelimiter(Dir.empty() ? String(u".") : Dir) + Prefix) + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return String();
    ::close(fd);
    return S(std::string_view(buf.data(), templ.size()));
}

}  // namespace rtl
