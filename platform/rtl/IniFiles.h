// INI files: sections of "key=value" lines, on disk (TIniFile) and in memory over a UTF-8 text
// (TMemIniFile).
//
// Sections and keys keep the order in which they were first written; section and key names are
// looked up without regard to letter case. A file is read as UTF-8 (a byte-order mark is
// skipped), lines end with CR LF, LF or CR; blank lines and comment lines (starting with ';')
// are dropped, lines before the first section too. Spaces around the '=' and around a line are
// trimmed; values are kept as written (quotes are not removed). Files are written as UTF-8
// without a byte-order mark, with CR LF line ends and an empty line after each section.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtl/Classes.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EIniFileException, Exception)

namespace msg {
inline constexpr std::string_view IniFileWriteError = "Unable to write to %s";
}  // namespace msg

// The operations every INI file offers. The typed readers go through ReadString and fall back to
// the default when the key is missing or its text does not parse.
class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
    String ClassName() const override { return u"TCustomIniFile"; }
    const String& FileName() const { return FFileName; }

    // True when the section holds at least one key.
    bool SectionExists(const String& Section);
    virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
    virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
    // Decimal, or hexadecimal with '$' or "0x"; the default for a missing key or bad text.
    virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
    // An integer: 0 is false, any other value true; the default for a missing key or bad text.
    virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
    // Writes "1" or "0".
    virtual void WriteBool(const String& Section, const String& Ident, bool Value);
    // '.' is the decimal separator whatever the locale.
    virtual double ReadFloat(const String& Section, const String& Ident, double Default);
    virtual void WriteFloat(const String& Section, const String& Ident, double Value);
    // The key names of the section, in order (empty for a missing section).
    virtual void ReadSection(const String& Section, std::vector<String>& Strings) = 0;
    // The names of all sections, in order.
    virtual void ReadSections(std::vector<String>& Strings) = 0;
    // The lines of the section ("key=value"), in order.
    virtual void ReadSectionValues(const String& Section, std::vector<String>& Strings) = 0;
    virtual void EraseSection(const String& Section) = 0;
    virtual void DeleteKey(const String& Section, const String& Ident) = 0;
    // Writes the content to the file.
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(const String& Section, const String& Ident);

protected:
    String FFileName;
};

// An INI file held in memory. Created from a file (read when it exists; a missing file reads as
// empty) or from a stream; UpdateFile writes the file of FileName, if there is one, replacing it
// only once the new content is completely written.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const String& FileName);
    // Reads the stream from its position to its end; FileName stays empty.
    explicit TMemIniFile(TStream* Stream);
    ~TMemIniFile() override;
    String ClassName() const override { return u"TMemIniFile"; }

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, std::vector<String>& Strings) override;
    void ReadSections(std::vector<String>& Strings) override;
    void ReadSectionValues(const String& Section, std::vector<String>& Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override;
    bool ValueExists(const String& Section, const String& Ident) override;

    void Clear();
    // Replaces the content with the text read from the stream's position to its end: UTF-16 in
    // either byte order after its byte-order mark, else UTF-8 (a byte-order mark skipped).
    void LoadFromStream(TStream* Stream);
    // Writes the content as UTF-8 text at the stream's position.
    void SaveToStream(TStream* Stream) const;
    // The content as lines: "[section]", its "key=value" lines, an empty line, for each section.
    void GetStrings(std::vector<String>& List) const;
    // Replaces the content with the sections and keys of the lines.
    void SetStrings(const std::vector<String>& List);
    // True when the content changed since it was read or last written to the file.
    bool Modified() const { return FModified; }

private:
    struct TIniSection;
    TIniSection* FindSection(const String& Section) const;
    TIniSection* AddSection(const String& Section);
    void LoadValues();
    void RebuildSectionIndex();

    std::vector<std::unique_ptr<TIniSection>> FSections;
    std::unordered_map<String, size_t> FSectionIndex;  // folded name -> index in FSections
    bool FModified = false;
};

// An INI file on disk. The file is read once when the object is created; changes are written
// by UpdateFile and, when some are still pending, when the object is destroyed (an error at
// that point cannot be reported: call UpdateFile to see it).
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const String& FileName) : TMemIniFile(FileName) {}
    ~TIniFile() override;
    String ClassName() const override { return u"TIniFile"; }
};

}  // namespace rtl
