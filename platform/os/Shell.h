// Opening links with the desktop's URL handler. Only web and mail links are opened: a link to a
// local program, a script or any other scheme is refused, so that a document can never make the
// program start something on this computer. Nothing goes through a command shell.
#pragma once

#include <functional>

#include "rtl/Types.h"

namespace os {

// Hands a URL to whatever opens it; answers whether it was accepted.
using TURLOpener = std::function<bool(const String& URL)>;

// Replaces the opener (tests use this so that nothing is launched); an empty function restores
// the desktop's URL handler. Answers the opener that was in place.
TURLOpener SetURLOpener(TURLOpener Opener);

// True when URL starts with one of the schemes "http:", "https:", "ftp:" or "mailto:" (in any
// letter case) and is a well-formed URL.
bool IsAllowedURL(const String& URL);

// Opens URL through the current opener when IsAllowedURL; answers false when the URL was refused
// or the opener did not accept it.
bool ShellOpenURL(const String& URL);

}  // namespace os
