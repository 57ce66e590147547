#include "rtl/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <new>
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

namespace {

thread_local TFileWriteFailure tlsLastWriteFailure;
thread_local TFileWriteStep tlsSimulatedStep = TFileWriteStep::None;
thread_local int tlsSimulatedError = 0;

// The record of one write: the thread's last failure starts clean, a failed step is noted with
// the system's error, and a simulated failure, when one is due, is taken for this write.
class TWriteRecord {
public:
    TWriteRecord() : FSimStep(tlsSimulatedStep), FSimError(tlsSimulatedError) {
        tlsLastWriteFailure = TFileWriteFailure();
        tlsSimulatedStep = TFileWriteStep::None;
        tlsSimulatedError = 0;
    }
    void SetTarget(const std::string& Path) { tlsLastWriteFailure.Target = UTF8DecodeLenient(Path); }
    // Notes that Step failed with Error; false, the write's answer.
    bool Fail(TFileWriteStep Step, int Error) {
        tlsLastWriteFailure.Step = Step;
        tlsLastWriteFailure.Error = Error;
        return false;
    }
    // Whether a simulated failure is due at Step; errno is its error then.
    bool Simulated(TFileWriteStep Step) const {
        if (FSimStep != Step) return false;
        errno = FSimError;
        return true;
    }

private:
    TFileWriteStep FSimStep;
    int FSimError;
};

// The system's error of a write that wrote nothing (the disk took no byte) or failed.
int WriteError(ssize_t Written) { return Written < 0 ? errno : ENOSPC; }

// Bytes of the file's own name that the name of the new file beside it starts with.
constexpr size_t NewFileNamePrefix = 64;

// A name beside Path for the new file, in the same folder: the start of Path's own name (at most
// NewFileNamePrefix bytes, cut before a character, not inside one) + ".<pid>.<counter>.<random>.tmp".
// It stays short whatever the length of the name, so any name the file system accepts for the
// file itself can be written through it.
std::string NewFileNameBeside(const std::string& Path) {
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%u.tmp", int(::getpid()), counter.fetch_add(1),
                  unsigned(std::random_device{}()));
    const size_t slash = Path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t keep = std::min(Path.size() - nameStart, NewFileNamePrefix);
    // A UTF-8 continuation byte after the cut means the cut falls inside a character.
    while (keep > 0 && nameStart + keep < Path.size() && (Byte(Path[nameStart + keep]) & 0xC0) == 0x80) --keep;
    return Path.substr(0, nameStart + keep) + suffix;
}

// Whether the process may write the existing file Path (errno says why not). Making a new file
// beside it and renaming that over it needs only the folder's write permission: without this
// question a file the user may not change (read-only, or another user's) would be replaced.
bool MayWriteExisting(const std::string& Path) {
    return ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The new file fd takes the owner and the group of the file St it replaces where the process may
// give them: the owner only a privileged process, the group any process that belongs to it.
// Failing that, it stays the process's own.
void KeepOwnerAndGroup(int fd, const struct stat& St) {
    if (::fchown(fd, St.st_uid, St.st_gid) != 0) (void)::fchown(fd, uid_t(-1), St.st_gid);
}

// Writes Bytes into the new file fd, gives it the permissions, owner and group of the file Old it
// replaces (when there is one), flushes and closes it (fd is closed in every case). The step that
// failed, with its error in Error, or None.
TFileWriteStep WriteNewFile(const TWriteRecord& Rec, int fd, std::string_view Bytes, const struct stat* Old,
    int& Error) {
    TFileWriteStep failed = TFileWriteStep::None;
    auto fail = [&](TFileWriteStep Step, int E) {
        failed = Step;
        Error = E;
    };
    if (Rec.Simulated(TFileWriteStep::Write)) fail(TFileWriteStep::Write, errno);
    for (size_t done = 0; failed == TFileWriteStep::None && done < Bytes.size();) {
        const ssize_t w = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail(TFileWriteStep::Write, WriteError(w));
        else done += size_t(w);
    }
    // The owner and group first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (failed == TFileWriteStep::None && Old) KeepOwnerAndGroup(fd, *Old);
    if (failed == TFileWriteStep::None && Old && ::fchmod(fd, Old->st_mode & 07777) != 0)
        fail(TFileWriteStep::Write, errno);
    if (failed == TFileWriteStep::None && (Rec.Simulated(TFileWriteStep::Flush) || ::fsync(fd) != 0))
        fail(TFileWriteStep::Flush, errno);
    // A file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && failed == TFileWriteStep::None) fail(TFileWriteStep::Flush, errno);
    return failed;
}

// WriteNewFile for the new file fd at Tmp (replacing Old, when given), then Tmp renamed to Path;
// on failure the new file is removed and the failed step noted.
bool FinishNewFile(TWriteRecord& Rec, int fd, const std::string& Tmp, const std::string& Path, std::string_view Bytes,
    const struct stat* Old) {
    int error = 0;
    TFileWriteStep failed = WriteNewFile(Rec, fd, Bytes, Old, error);
    if (failed == TFileWriteStep::None &&
        (Rec.Simulated(TFileWriteStep::Rename) || ::rename(Tmp.c_str(), Path.c_str()) != 0)) {
        failed = TFileWriteStep::Rename;
        error = errno;
    }
    if (failed == TFileWriteStep::None) return true;
    ::unlink(Tmp.c_str());
    return Rec.Fail(failed, error);
}

// The error of a target that exists and is not a regular file.
int NotRegularError(const struct stat& St) { return S_ISDIR(St.st_mode) ? EISDIR : ENODEV; }

// Writes Bytes to Path through a new file beside it, renamed over it at the end. Old describes
// the entry at Path when one exists: it must be a regular file the process may write, and the
// new file takes its permissions, owner and group. The new file is made with O_EXCL, which never
// opens an existing entry (a symbolic link included), and with 0666 so that the kernel applies
// the umask (mkstemp would give 0600, and reading the umask is not thread-safe); rename replaces
// the entry at Path itself, never what a link there points to.
bool ReplaceThroughNewFile(TWriteRecord& Rec, const std::string& Path, const struct stat* Old,
    std::string_view Bytes) {
    if (Old && !S_ISREG(Old->st_mode)) return Rec.Fail(TFileWriteStep::Target, NotRegularError(*Old));
    if (Old && !MayWriteExisting(Path)) return Rec.Fail(TFileWriteStep::Target, errno);
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = NewFileNameBeside(Path);
        fd = Rec.Simulated(TFileWriteStep::Create)
                 ? -1
                 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Rec.Fail(TFileWriteStep::Create, errno);
    }
    if (fd < 0) return Rec.Fail(TFileWriteStep::Create, EEXIST);
    return FinishNewFile(Rec, fd, tmp, Path, Bytes, Old);
}

}  // namespace

TFileWriteFailure LastFileWriteFailure() { return tlsLastWriteFailure; }

void ClearLastFileWriteFailure() { tlsLastWriteFailure = TFileWriteFailure(); }

void SimulateFileWriteFailure(TFileWriteStep Step, int Error) {
    tlsSimulatedStep = Step;
    tlsSimulatedError = Step == TFileWriteStep::None ? 0 : Error;
}

bool WriteFileSafely(const String& FileName, std::string_view Bytes) {
    TWriteRecord rec;
    std::string path;
    if (!SysPath(FileName, path)) return rec.Fail(TFileWriteStep::Target, EINVAL);
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    rec.SetTarget(path);
    // The name resolved: the file a link names is the one replaced.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    return ReplaceThroughNewFile(rec, path, exists ? &st : nullptr, Bytes);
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

bool WriteFileNoFollow(const String& FileName, std::string_view Bytes, bool Overwrite) {
    TWriteRecord rec;
    std::string path;
    if (!SysPath(FileName, path)) return rec.Fail(TFileWriteStep::Target, EINVAL);
    rec.SetTarget(path);
    if (!Overwrite) {
        // O_EXCL with O_CREAT fails on any existing entry, a symbolic link included.
        const int fd = rec.Simulated(TFileWriteStep::Create)
                           ? -1
                           : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return rec.Fail(TFileWriteStep::Create, errno);
        // The file is its own new file: written, flushed and closed, it is in place already.
        int error = 0;
        const TFileWriteStep failed = WriteNewFile(rec, fd, Bytes, nullptr, error);
        if (failed == TFileWriteStep::None) return true;
        ::unlink(path.c_str());
        return rec.Fail(failed, error);
    }
    // The entry itself: a link at the name is not a regular file and is refused; one that appears
    // meanwhile is replaced by the rename, not followed.
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    return ReplaceThroughNewFile(rec, path, exists ? &st : nullptr, Bytes);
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

bool ReadRegularFile(const String& FileName, Int64 MaxSize, std::string& Bytes, TFileReadFailure* Failure) {
    Bytes.clear();
    if (Failure) *Failure = {};
    auto fail = [&](TFileReadProblem Problem, int Error) {
        Bytes.clear();
        if (Failure) *Failure = {Problem, Error};
        return false;
    };
    auto kind = [MaxSize](const struct stat& St) {
        if (S_ISDIR(St.st_mode)) return TFileReadProblem::Folder;
        if (!S_ISREG(St.st_mode)) return TFileReadProblem::NotAFile;
        if (St.st_size < 0 || St.st_size > MaxSize) return TFileReadProblem::TooLarge;
        return TFileReadProblem::None;
    };
    std::string path;
    if (!SysPath(FileName, path)) return fail(TFileReadProblem::System, ENOENT);
    // A device or FIFO is refused before it is opened (opening one may block or act).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(TFileReadProblem::System, errno);
    if (const TFileReadProblem k = kind(st); k != TFileReadProblem::None) return fail(k, 0);
    // O_NONBLOCK: a FIFO put in the file's place meanwhile would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(TFileReadProblem::System, errno);
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer{fd};
    // What was opened decides: the name may lead elsewhere by now.
    if (::fstat(fd, &st) != 0) return fail(TFileReadProblem::System, errno);
    if (const TFileReadProblem k = kind(st); k != TFileReadProblem::None) return fail(k, 0);
    try {
        Bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < Bytes.size()) {
            const ssize_t n = ::read(fd, Bytes.data() + done, Bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(TFileReadProblem::System, errno);
            if (n == 0) break;  // the file shrank while being read: keep what was there
            done += static_cast<size_t>(n);
        }
        Bytes.resize(done);
        // It grew meanwhile: the rest too, up to the limit.
        char more[65536];
        for (;;) {
            const ssize_t n = ::read(fd, more, sizeof more);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(TFileReadProblem::System, errno);
            if (n == 0) break;
            if (Int64(Bytes.size()) + n > MaxSize) return fail(TFileReadProblem::TooLarge, 0);
            Bytes.append(more, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        return fail(TFileReadProblem::TooLarge, 0);
    }
    return true;
}

}  // namespace rtl
