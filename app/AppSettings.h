// Where the program keeps its settings and how "settings.ini" is opened.
#pragma once

#include <memory>

#include "rtl/IniFiles.h"
#include "rtl/Types.h"

// True when a file can be created in Folder: a new file with a unique name is created there
// (never an existing file of the user's) and removed again.
bool IsFolderWritable(const String& Folder);

// The settings folder, ending in "/": the program's folder when it is writable, else
// ConfigHome + "/" + Company + "/" + Product + "/", whose folders are created when missing.
String ChooseSettingsFolder(const String& ProgramDir, const String& ConfigHome, const String& Company,
    const String& Product);

// The user's configuration folder: $XDG_CONFIG_HOME, else $HOME/.config.
String UserConfigFolder();

// Opens Folder + "settings.ini". A file that cannot be read (not a regular file, a read error,
// larger than a settings file may be) or is no text (a zero byte outside UTF-16, bytes that are
// no UTF-8) is deleted and opened again, empty. When even that fails the settings live in
// memory only (their file name is empty and UpdateFile writes nothing). Never fails.
std::unique_ptr<rtl::TMemIniFile> OpenSettingsIni(const String& Folder);

// The stored theme: only the exact value "Dark" of [Settings] Theme selects the dark theme.
bool SettingsSayDark(rtl::TCustomIniFile& Ini);
