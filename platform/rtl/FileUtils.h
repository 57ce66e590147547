// Run-time library layer: file-name helpers and simple file operations. Paths use "/" as the
// separator; names are Strings, passed to the system as UTF-8.
#pragma once

#include "rtl/Types.h"

namespace rtl {

inline constexpr Char PathDelim = u'/';

// The part after the last "/" (the whole name when there is none).
String ExtractFileName(const String& FileName);
// The part up to and including the last "/" ("" when there is none).
String ExtractFilePath(const String& FileName);
// The part before the last "/"; a "/" that is the first character, or that follows another "/",
// is kept ("/a" gives "/").
String ExtractFileDir(const String& FileName);
// From the last "." to the end, when that "." comes after the last "/" (else "").
String ExtractFileExt(const String& FileName);
// FileName with its extension (as ExtractFileExt finds it) replaced by Extension.
String ChangeFileExt(const String& FileName, const String& Extension);
// S with a "/" at the end (added when missing; "" gives "/").
String IncludeTrailingPathDelimiter(const String& S);
// S without one final "/".
String ExcludeTrailingPathDelimiter(const String& S);

// True when FileName names an existing file that is not a directory (links are followed).
bool FileExists(const String& FileName);
// True when FileName names a regular file (links are followed): not a directory, device, FIFO
// or socket, which a reader must not open (a FIFO blocks the opening, a device never ends).
bool FileIsRegular(const String& FileName);
// True when Directory names an existing directory (links are followed).
bool DirectoryExists(const String& Directory);
// Creates Dir and every missing parent; true when Dir exists afterwards.
bool ForceDirectories(const String& Dir);
// Removes a file (not a directory); true on success.
bool DeleteFile(const String& FileName);
// Renames or moves a file; an existing file at NewName is replaced in one step, so readers see
// either the old or the new file. True on success.
bool RenameFile(const String& OldName, const String& NewName);
// Creates a new, empty file with a unique name "<Dir>/<Prefix>XXXXXX" and returns its name;
// "" when it cannot be created.
String GetTempFileName(const String& Dir, const String& Prefix);
// Writes Bytes as the whole content of FileName without ever leaving a half-written file: the
// bytes go to a new file beside the target (beside the link's target when FileName is a symbolic
// link, so the link stays; its name is short whatever the target's), are flushed to disk, and the
// new file is renamed over the old one. A file the process may not write is not replaced (the
// folder's permission to make files is not the file's own). The file keeps the permissions of the
// file it replaces, and its owner and group where the process may give them (the owner only a
// privileged process, the group one that belongs to it); a new file gets the usual ones (0666
// less the umask). False when anything fails; the previous file is then untouched and no
// temporary file is left behind, and LastFileWriteFailure tells which step failed and why.
bool WriteFileSafely(const String& FileName, std::string_view Bytes);

// The steps of a file write, as LastFileWriteFailure names the one that failed.
enum class TFileWriteStep {
    None,    // nothing failed
    Target,  // the name given: not one that can be written (a folder, a device, an embedded NUL,
             // an existing file the process may not write)
    Create,  // making the new file (beside the target, or the target itself)
    Write,   // writing its bytes and permissions
    Flush,   // flushing them to the disk and closing the file
    Rename,  // putting the new file in the target's place
};

// How the last file write of a thread failed: the step, the system's error of that step (errno;
// EISDIR for a target that is a folder, ENODEV for one that is no regular file, EINVAL for a
// name that names no file; EACCES, EPERM or EROFS for a file that may not be written) and the
// file the write was aimed at, as the system reached it (a
// symbolic link resolved to the file it points to).
struct TFileWriteFailure {
    TFileWriteStep Step = TFileWriteStep::None;
    int Error = 0;
    String Target;
};

// The failure of the calling thread's last WriteFileSafely or WriteFileNoFollow; Step is None
// when that write succeeded (or none was made). A failed save can say why from it, with the
// system's own answer of the step that failed.
TFileWriteFailure LastFileWriteFailure();
// Forgets the calling thread's last failure (a caller about to save, so that a save that fails
// before it writes anything is not explained by an older write).
void ClearLastFileWriteFailure();

// For tests of what callers do with a failure no test can bring about on demand (a disk that
// fails to flush): the calling thread's next WriteFileSafely or WriteFileNoFollow fails at Step
// as if the system had answered Error there, cleaning up as after a real failure. Step None
// cancels it.
void SimulateFileWriteFailure(TFileWriteStep Step, int Error);

// True when a folder entry of that name exists, of any kind; a symbolic link is not followed
// (a dangling link exists too).
bool FileEntryExists(const String& FileName);
// True when FileName is a regular file itself (not a symbolic link) that may be written: it has
// a write permission bit and the process may write it.
bool FileIsWritableRegular(const String& FileName);
// Writes Bytes as the whole content of FileName without ever writing through a symbolic link.
// Without Overwrite the file is created only when no entry of that name exists; with Overwrite an
// existing entry is replaced only when it is a regular file the process may write (a new file
// beside it is renamed over it, so a link put there meanwhile is replaced, never followed; it
// keeps the file's permissions, owner and group as WriteFileSafely does). False when anything fails; no
// partial file is left behind.
bool WriteFileNoFollow(const String& FileName, std::string_view Bytes, bool Overwrite);

// What kept ReadRegularFile from reading a file.
enum class TFileReadProblem {
    None,      // nothing: it was read
    System,    // the system refused a step (Error: errno; ENOENT for a name that names no file)
    Folder,    // the name is a folder
    NotAFile,  // a device, FIFO or socket
    TooLarge,  // more than the bytes allowed, or more than memory holds
};
struct TFileReadFailure {
    TFileReadProblem Problem = TFileReadProblem::None;
    int Error = 0;
};

// Reads the whole content of a regular file of at most MaxSize bytes into Bytes. Anything else
// (missing file, folder, device, FIFO, socket, a larger file, a read error) gives false at once,
// with Failure (when given) saying why: the name is checked before opening, so a device or FIFO
// is never opened, and what was opened (without blocking) is checked again, so one put in place
// of the file meanwhile can neither hang the caller nor feed it endless data. A file that
// shrinks while it is read gives what is there, one that grows is read to its end (up to
// MaxSize).
bool ReadRegularFile(const String& FileName, Int64 MaxSize, std::string& Bytes, TFileReadFailure* Failure = nullptr);

}  // namespace rtl
