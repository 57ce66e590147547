// File-path and URL routines: the string work behind picture and link locations. Local paths of
// this system use '/'; the Windows forms that documents carry (a drive letter with its colon, a
// "\\server\share" prefix, backslash separators) and URLs (a scheme, "://", a host and a
// '/'-separated path) are handled by the same rules. Positions are 1-based; 0 means not found.
#pragma once

#include "foundation/fmxRVTypes.h"

// Position of the last character of S that occurs in Delimiters; 0 if none.
Integer RVLastDelimiter(const String& Delimiters, const String& S);
// The folder part of a file name, with its final delimiter ('/' or '\', or the colon of a drive).
String RVExtractFilePath(const String& FileName);
// The name after the folder part.
String RVExtractFileName(const String& FileName);
// A drive letter with its colon, or "\\server\share" of a UNC path; empty otherwise (as for
// every local path of this system).
String RVExtractFileDrive(const String& FileName);
// S up to and including the last '/', ':' or '\' that comes before any '?'; empty when none.
String RVExtractURLPath(const String& S);
// The extension with its dot, when the last '.' comes after every '/', '\' and ':'; else empty.
String RVExtractFileExt(const String& S);
// The drive of a drive path, or the scheme, "://" and host of a URL; empty otherwise.
String RVExtractRootOfPath(const String& S);
// The drive part, or for a URL the scheme, "://" and host (with any port).
String RVExtractDriveOrHost(const String& S);
// The folder of S after its drive or host, with its final delimiter; empty when none.
String RVExtractDirAfterRoot(const String& S);
// Backslashes turned into slashes, except in UNC and drive paths.
String RVConvertBackslashesToSlashes(const String& S);
// FileName relative to the folder of BaseName; FileName unchanged when it holds a '?' or lies on
// another drive or host.
String RVExtractRelativePath(const String& BaseName, const String& FileName);
// Link made absolute against the folder BasePath (which ends with its delimiter).
String RVExpandRelativePath(const String& Link, const String& BasePath);
// True when S, lower-cased, starts with a URL prefix and is longer than it.
bool RVIsURL(const String& S);
// True when S holds an '@' followed somewhere by a '.'.
bool RVIsEmailAddress(const String& S);
// Deletes the file (not a folder); true on success.
bool RVDeleteFile(const String& FileName);
// The address a link's target leads to: a target that starts with "www." or "ftp." in any case
// (an address written without its scheme, which is how URL detection keeps a typed one) gets
// "http://" or "ftp://" in front; any other target (with a scheme, "mailto:", a file name, "#anchor") is
// answered unchanged. Opening a link and writing one into a file both go through it, so a saved
// link leads where the program's own link leads.
String RVLinkTargetURL(const String& Target);
// Opens a link with the desktop's handler: "www." gets "http://" in front ("ftp.", "ftp://"), an e-mail address
// "mailto:". Only http, https, ftp and mailto links are opened; answers false for anything else
// and when the handler does not take it.
bool RVOpenURL(const String& S);
