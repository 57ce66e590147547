#include "os/Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace os {

namespace {

bool DesktopOpen(const String& URL) {
    return QDesktopServices::openUrl(QUrl(QString::fromUtf16(URL.data(), static_cast<qsizetype>(URL.size()))));
}

TURLOpener& CurrentOpener() {
    static TURLOpener Opener;
    return Opener;
}

bool IsAsciiLetter(Char C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// The scheme of URL in lower case: the letters, digits, '+', '-' and '.' before the first ':',
// starting with a letter; empty when there is none.
String SchemeOf(const String& URL) {
    String Scheme;
    for (std::size_t i = 0; i < URL.size(); ++i) {
        const Char C = URL[i];
        if (C == u':') return i > 0 ? Scheme : String();
        const bool Ok = IsAsciiLetter(C) || (i > 0 && ((C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'.'));
        if (!Ok) return String();
        Scheme += (C >= u'A' && C <= u'Z') ? static_cast<Char>(C + 32) : C;
    }
    return String();
}

}  // namespace

TURLOpener SetURLOpener(TURLOpener Opener) { return std::exchange(CurrentOpener(), std::move(Opener)); }

bool IsAllowedURL(const String& URL) {
    const String Scheme = SchemeOf(URL);
    if (Scheme != u"http" && Scheme != u"https" && Scheme != u"ftp" && Scheme != u"mailto") return false;
    // Control characters could end the URL early in whatever handler receives it.
    for (Char C : URL)
        if (C < 32 || C == 0x7F) return false;
    const QUrl Parsed(QString::fromUtf16(URL.data(), static_cast<qsizetype>(URL.size())), QUrl::TolerantMode);
    return Parsed.isValid() && Parsed.scheme().toLower() == QString::fromUtf16(Scheme.data(), static_cast<qsizetype>(Scheme.size()));
}

bool ShellOpenURL(const String& URL) {
    if (!IsAllowedURL(URL)) return false;
    const TURLOpener& Opener = CurrentOpener();
    return Opener ? Opener(URL) : DesktopOpen(URL);
}

}  // namespace os
