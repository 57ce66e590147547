/*
 * Finds a folder for the settings, opens the INI file in it and reads the theme from that.
 * UserConfigFolder yields a path that can serve as the ConfigHome of ChooseSettingsFolder, whose
 * result is in turn a folder OpenSettingsIni can take. Nothing is kept between calls; the caller
 * owns the returned INI object.
 */
#include "AppSettings.h"

#include <cstdlib>

#include "TextFileFunc.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

bool IsFolderWritable(const String& Folder) {
    // A uniquely named file, created exclusively: a file the user keeps there is never touched.
    const String probe = rtl::GetTempFileName(rtl::ExcludeTrailingPathDelimiter(Folder), u".settings-check-");
    // An empty name means that no file could be created.
    if (probe.empty()) return false;
    rtl::DeleteFile(probe);
    return true;
}

String ChooseSettingsFolder(const String& ProgramDir, const String& ConfigHome, const String& Company,
    const String& Product) {
    const String programDir = rtl::ExcludeTrailingPathDelimiter(ProgramDir);
    // An empty ProgramDir is never probed and goes straight to the per-user folder.
    if (!programDir.empty() && IsFolderWritable(programDir)) return rtl::IncludeTrailingPathDelimiter(programDir);
    const String companyDir = rtl::IncludeTrailingPathDelimiter(ConfigHome) + Company;
    // "/home/u/.config" with "C" and "P" gives "/home/u/.config/C/P".
    const String folder = companyDir + u"/" + Product;
    rtl::ForceDirectories(folder);  // an existing folder is no failure
    return rtl::IncludeTrailingPathDelimiter(folder);
}

String UserConfigFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return rtl::UTF8DecodeLenient(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return rtl::UTF8DecodeLenient(home) + u"/.config";
    return u"/tmp";
}

namespace {

constexpr Int64 kMaxSettingsFileSize = 1 << 20;

// Text an INI file can hold: UTF-16 after its byte-order mark, else UTF-8 without zero bytes.
bool IsSettingsText(const std::string& Bytes) {
    const TTextEncoding e = DetectTextEncoding(Bytes);
    // UTF-16 detected without its mark is turned down: the first two bytes must be FF FE or FE FF.
    if (e == teUTF16LE || e == teUTF16BE)
        return Bytes.size() >= 2 && (Bytes.compare(0, 2, "\xFF\xFE") == 0 || Bytes.compare(0, 2, "\xFE\xFF") == 0);
    if (e == teWindows1252) return false;
    return Bytes.find('\0') == std::string::npos;
}

std::unique_ptr<rtl::TMemIniFile> TryOpen(const String& FileName) {
    try {
        // A missing file skips the checks and still gives an INI object; null is kept for content
        // or reads that fail.
        if (rtl::FileEntryExists(FileName)) {
            std::string bytes;
            if (!rtl::ReadRegularFile(FileName, kMaxSettingsFileSize, bytes) || !IsSettingsText(bytes)) return nullptr;
        }
        return std::make_unique<rtl::TMemIniFile>(FileName);
    } catch (...) {
        rtl::InputFailureOnly();
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<rtl::TMemIniFile> OpenSettingsIni(const String& Folder) {
    const String fileName = rtl::IncludeTrailingPathDelimiter(Folder) + u"settings.ini";
    if (auto ini = TryOpen(fileName)) return ini;
    // Unreadable or damaged: removed and started afresh.
    if (rtl::DeleteFile(fileName))
        if (auto ini = TryOpen(fileName)) return ini;
    return std::make_unique<rtl::TMemIniFile>(String());
}

bool SettingsSayDark(rtl::TCustomIniFile& Ini) {
    // A missing key reads as empty, so it means not dark, as does "dark".
    return Ini.ReadString(u"Settings", u"Theme", String()) == u"Dark";
}
