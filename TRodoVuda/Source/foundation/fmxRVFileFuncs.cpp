#include "foundation/fmxRVFileFuncs.h"

#include <unistd.h>

#include <vector>

#include "os/Shell.h"

namespace {

bool IsPathDelim(Char C) { return C == u'/' || C == u'\\'; }

// A drive path as documents carry it: a letter and a colon ("C:\dir", "c:name").
bool HasDriveLetter(const String& S) {
    return S.size() >= 2 && S[1] == u':' && ((S[0] >= u'A' && S[0] <= u'Z') || (S[0] >= u'a' && S[0] <= u'z'));
}

// Index just after the folder part of FileName: after its last '/' or '\', or after the colon of
// a drive letter. A colon anywhere else belongs to a name, as Linux file names may hold one.
std::size_t FolderEnd(const String& FileName) {
    for (std::size_t i = FileName.size(); i > 0; --i)
        if (IsPathDelim(FileName[i - 1])) return i;
    return HasDriveLetter(FileName) ? 2 : 0;
}

std::vector<String> SplitAtSlash(const String& S) {
    std::vector<String> Parts(1);
    for (Char C : S) {
        if (C == u'/')
            Parts.emplace_back();
        else
            Parts.back() += C;
    }
    return Parts;
}

}  // namespace

Integer RVLastDelimiter(const String& Delimiters, const String& S) {
    const std::size_t Pos = S.find_last_of(Delimiters);
    return Pos == String::npos ? 0 : static_cast<Integer>(Pos + 1);
}

String RVExtractFilePath(const String& FileName) { return FileName.substr(0, FolderEnd(FileName)); }

String RVExtractFileName(const String& FileName) { return FileName.substr(FolderEnd(FileName)); }

String RVExtractFileDrive(const String& FileName) {
    if (HasDriveLetter(FileName)) return FileName.substr(0, 2);
    if (FileName.size() >= 2 && FileName[0] == u'\\' && FileName[1] == u'\\') {
        // "\\server\share": up to the backslash after the share name.
        const std::size_t ServerEnd = FileName.find(u'\\', 2);
        if (ServerEnd == String::npos) return FileName;
        const std::size_t ShareEnd = FileName.find(u'\\', ServerEnd + 1);
        return ShareEnd == String::npos ? FileName : FileName.substr(0, ShareEnd);
    }
    return String();
}

String RVExtractURLPath(const String& S) {
    const String BeforeQuery = S.substr(0, S.find(u'?'));
    const Integer Pos = RVLastDelimiter(u"/:\\", BeforeQuery);
    return S.substr(0, static_cast<std::size_t>(Pos));
}

String RVExtractFileExt(const String& S) {
    const Integer Pos = RVLastDelimiter(u".\\:/", S);
    if (Pos > 0 && S[Pos - 1] == u'.') return S.substr(static_cast<std::size_t>(Pos - 1));
    return String();
}

String RVExtractRootOfPath(const String& S) {
    if (S.size() >= 2 && S[1] == u':') return S.substr(0, 2);
    const std::size_t Sep = S.find(u"://");
    if (Sep == String::npos) return String();
    const std::size_t HostStart = Sep + 3;
    const std::size_t HostEnd = S.find_first_of(u"/\\?", HostStart);
    return S.substr(0, HostEnd);
}

String RVExtractDriveOrHost(const String& S) {
    const std::size_t Sep = S.find(u"://");
    if (Sep == String::npos) return RVExtractFileDrive(S);
    const std::size_t HostStart = Sep + 3;
    const std::size_t Slash = S.find(u'/', HostStart);
    if (Slash == String::npos) return S;
    // A '\' or '?' before that slash also ends the host.
    const std::size_t End = S.find_first_of(u"/\\?", HostStart);
    return S.substr(0, End);
}

String RVExtractDirAfterRoot(const String& S) {
    const String Rest = S.substr(RVExtractDriveOrHost(S).size());
    // The drive or host is already removed: only '/' and '\' separate folders in what remains.
    const std::size_t Pos = Rest.find_last_of(u"/\\");
    return Pos == String::npos ? String() : Rest.substr(0, Pos + 1);
}

String RVConvertBackslashesToSlashes(const String& S) {
    if ((S.size() >= 2 && S[0] == u'\\' && S[1] == u'\\') || (S.size() >= 2 && S[1] == u':')) return S;
    String Out(S);
    for (Char& C : Out)
        if (C == u'\\') C = u'/';
    return Out;
}

String RVExtractRelativePath(const String& BaseName, const String& FileName) {
    if (FileName.find(u'?') != String::npos) return FileName;
    const String FileRoot = RVExtractDriveOrHost(FileName);
    if (RVExtractDriveOrHost(BaseName) != FileRoot) return FileName;
    const String FileDirRaw = RVExtractDirAfterRoot(FileName);
    const String NamePart = FileName.substr(FileRoot.size() + FileDirRaw.size());
    const std::vector<String> Base = SplitAtSlash(RVConvertBackslashesToSlashes(RVExtractDirAfterRoot(BaseName)));
    const std::vector<String> File = SplitAtSlash(RVConvertBackslashesToSlashes(FileDirRaw));
    std::size_t K = 0;
    while (K < Base.size() && K < File.size() && Base[K] == File[K]) ++K;
    String Out;
    // One "../" for each base segment after the one where the walk stopped; a folder ending with
    // '/' has an empty last segment, which is not a directory to leave.
    for (std::size_t i = K + 1; i < Base.size(); ++i) Out += u"../";
    if (K < File.size()) {
        if (!File[K].empty()) Out += File[K] + u"/";
        for (std::size_t i = K + 1; i < File.size(); ++i) {
            Out += File[i];
            if (i + 1 < File.size()) Out += u'/';
        }
    }
    return Out + NamePart;
}

String RVExpandRelativePath(const String& Link, const String& BasePath) {
    if (Link.empty() || Link[0] == u'#') return Link;
    if (Link.size() >= 2 && ((Link[0] == u'/' && Link[1] == u'/') || (Link[0] == u'\\' && Link[1] == u'\\')))
        return Link;
    if (Link.find(u':') != String::npos && (RVIsURL(Link) || (Link.size() >= 2 && Link[1] == u':'))) return Link;
    if (IsPathDelim(Link[0])) return RVExtractRootOfPath(BasePath) + Link;
    return BasePath + Link;
}

bool RVIsURL(const String& S) {
    static const char16_t* const Prefixes[] = {u"http://", u"ftp://",  u"file://", u"gopher://", u"mailto:", u"https://",
                                               u"news:",   u"telnet:", u"wais:",   u"www.",      u"ftp."};
    const String Lower = rtl::LowerCase(S);
    for (const char16_t* P : Prefixes) {
        const String Prefix(P);
        if (Lower.size() > Prefix.size() && Lower.compare(0, Prefix.size(), Prefix) == 0) return true;
    }
    return false;
}

bool RVIsEmailAddress(const String& S) {
    const std::size_t At = S.find(u'@');
    return At != String::npos && S.find(u'.', At + 1) != String::npos;
}

bool RVDeleteFile(const String& FileName) {
    // A name with a NUL would be cut short by the system call and name another file.
    if (FileName.empty() || FileName.find(Char(0)) != String::npos) return false;
    return ::unlink(rtl::UTF8Encode(FileName).c_str()) == 0;
}

String RVLinkTargetURL(const String& Target) {
    // An address typed without its scheme, in any case, as URL detection takes it (a capital
    // "WWW." typed with Caps Lock is a web address too): "www." leads to the web, "ftp." to a
    // file server. Anything else is a target of its own.
    auto startsWith = [&Target](const char16_t* Prefix) {
        for (size_t i = 0; Prefix[i]; ++i) {
            if (i >= Target.size()) return false;
            char16_t c = Target[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != Prefix[i]) return false;
        }
        return true;
    };
    if (startsWith(u"www.")) return u"http://" + Target;
    if (startsWith(u"ftp.")) return u"ftp://" + Target;
    return Target;
}

bool RVOpenURL(const String& S) {
    String Target = S;
    if (RVIsURL(S) || !RVIsEmailAddress(S)) {
        Target = RVLinkTargetURL(S);
    } else {
        Target = u"mailto:" + S;
    }
    return os::ShellOpenURL(Target);
}
