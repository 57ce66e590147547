#include "rtl/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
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

// The file-system path of a name; false for a name that cannot name a file: empty, or with an
// embedded NUL (which would cut the path short and reach another file).
bool SysPath(const String& name, std::string& path) {
    path = FileSystemPath(name);
    return !path.empty() && path.find('\0') == std::string::npos;
}

bool Stat(const String& name, struct stat& st) {
    std::string path;
    return SysPath(name, path) && ::stat(path.c_str(), &st) == 0;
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
    return Stat(FileName, st) && !S_ISDIR(st.st_mode);
}

bool FileIsRegular(const String& FileName) {
    struct stat st;
    return Stat(FileName, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const String& Directory) {
    struct stat st;
    return Stat(Directory, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& Dir) {
    std::string path;
    if (!SysPath(Dir, path)) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path), ec);
    return DirectoryExists(Dir);
}

bool DeleteFile(const String& FileName) {
    std::string path;
    if (!SysPath(FileName, path) || DirectoryExists(FileName)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
    std::string from, to;
    if (!SysPath(OldName, from) || !SysPath(NewName, to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteFileSafely(const String& FileName, std::string_view Bytes) {
    std::string path;
    if (!SysPath(FileName, path)) return false;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;
    // Created with 0666 so that the kernel applies the umask; an existing file's mode is copied
    // afterwards. (mkstemp would give 0600, and reading the umask is not thread-safe.)
    static std::atomic<unsigned> counter{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.%u.tmp", int(::getpid()), counter.fetch_add(1),
                      unsigned(std::random_device{}()));
        tmp = path + suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < Bytes.size();) {
        const ssize_t w = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else done += size_t(w);
    }
    if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool FileEntryExists(const String& FileName) {
    std::string path;
    struct stat st {};
    return SysPath(FileName, path) && ::lstat(path.c_str(), &st) == 0;
}

bool FileIsWritableRegular(const String& FileName) {
    std::string path;
    struct stat st {};
    if (!SysPath(FileName, path) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The permission bits count even for a process that may write anything: a file marked
    // read-only stays untouched.
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

namespace {
bool WriteAll(int fd, std::string_view Bytes) {
    for (size_t done = 0; done < Bytes.size();) {
        const ssize_t w = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}
}  // namespace

bool WriteFileNoFollow(const String& FileName, std::string_view Bytes, bool Overwrite) {
    std::string path;
    if (!SysPath(FileName, path)) return false;
    if (!Overwrite) {
        // O_EXCL with O_CREAT fails on any existing entry, a symbolic link included.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        bool ok = WriteAll(fd, Bytes) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok) ::unlink(path.c_str());
        return ok;
    }
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;
    static std::atomic<unsigned> counter{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.%u.tmp", int(::getpid()), counter.fetch_add(1),
                      unsigned(std::random_device{}()));
        tmp = path + suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, Bytes);
    if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // rename replaces the entry itself: a link that appeared meanwhile is replaced, not followed.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

String GetTempFileName(const String& Dir, const String& Prefix) {
    std::string templ;
    if (!SysPath(IncludeTrailingPathDelimiter(Dir.empty() ? String(u".") : Dir) + Prefix, templ)) return String();
    templ += "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return String();
    ::close(fd);
    return S(std::string_view(buf.data(), templ.size()));
}

bool ReadRegularFile(const String& FileName, Int64 MaxSize, std::string& Bytes) {
    Bytes.clear();
    std::string path;
    if (!SysPath(FileName, path)) return false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= MaxSize) {
        try {
            Bytes.resize(static_cast<size_t>(st.st_size));
            size_t done = 0;
            ok = true;
            while (done < Bytes.size()) {
                ssize_t n = ::read(fd, Bytes.data() + done, Bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;  // the file shrank while being read: keep what was there
                done += static_cast<size_t>(n);
            }
            Bytes.resize(done);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) Bytes.clear();
    return ok;
}

}  // namespace rtl
