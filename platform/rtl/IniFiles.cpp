#include "rtl/IniFiles.h"

#include "rtl/FileUtils.h"

#include "rtl/Character.h"


#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

namespace rtl {

namespace {

// Names are compared without regard to case: the key of a name in the look-up tables. Each
// character is upper-cased on its own (one character for one), so that a letter whose full
// upper case is longer ("\u00DF" is "SS") never makes two different names the same key.
String Fold(const String& s) { return UpperCaseSimple(s); }

// Splits text at CR LF, LF and CR.
std::vector<String> SplitLines(const String& text) {
    std::vector<String> lines;
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.emplace_back(text, start, i - start);
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.emplace_back(text, start, n - start);
    return lines;
}

std::string ReadAll(TStream* Stream) {
    std::string bytes;
    const Int64 left = Stream->Remaining();
    if (left <= 0) return bytes;
    bytes.resize(static_cast<size_t>(left));
    size_t got = 0;
    while (got < bytes.size()) {
        const Integer chunk = static_cast<Integer>(std::min<size_t>(bytes.size() - got, 1 << 30));
        const Integer r = Stream->Read(bytes.data() + got, chunk);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------- TCustomIniFile

bool TCustomIniFile::SectionExists(const String& Section) {
    std::vector<String> keys;
    ReadSection(Section, keys);
    return !keys.empty();
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    return StrToIntDef(ReadString(Section, Ident, u""), Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
    const String s = ReadString(Section, Ident, u"");
    long double v = 0;
    if (s.empty() || !TryStrToFloat(s, v)) return Default;
    // A number beyond the range of a double is not a value of this type.
    if (v > std::numeric_limits<double>::max() || v < std::numeric_limits<double>::lowest()) return Default;
    return static_cast<double>(v);
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
    WriteString(Section, Ident, FloatToStr(Value));
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
    std::vector<String> keys;
    ReadSection(Section, keys);
    const String folded = Fold(Ident);
    for (const auto& k : keys)
        if (Fold(k) == folded) return true;
    return false;
}

// ---------------------------------------------------------------- TMemIniFile

// One section: its lines in order. A line without '=' is kept as it stands (HasValue false) and
// is never found as a key.
struct TMemIniFile::TIniSection {
    struct TLine {
        String Name;
        String Value;
        bool HasValue = true;
    };
    String Name;
    std::vector<TLine> Lines;
    std::unordered_map<String, size_t> KeyIndex;  // folded key -> first line with that key

    TLine* Find(const String& Ident) {
        auto it = KeyIndex.find(Fold(Ident));
        return it == KeyIndex.end() ? nullptr : &Lines[it->second];
    }
    void Add(TLine line) {
        if (line.HasValue) KeyIndex.emplace(Fold(line.Name), Lines.size());
        Lines.push_back(std::move(line));
    }
    void RebuildIndex() {
        KeyIndex.clear();
        for (size_t i = 0; i < Lines.size(); ++i)
            if (Lines[i].HasValue) KeyIndex.emplace(Fold(Lines[i].Name), i);
    }
};

TMemIniFile::TMemIniFile(const String& FileName) : TCustomIniFile(FileName) {
    LoadValues();
}

TMemIniFile::TMemIniFile(TStream* Stream) : TCustomIniFile(String()) {
    LoadFromStream(Stream);
    FModified = false;
}

TMemIniFile::~TMemIniFile() = default;

TMemIniFile::TIniSection* TMemIniFile::FindSection(const String& Section) const {
    auto it = FSectionIndex.find(Fold(Section));
    return it == FSectionIndex.end() ? nullptr : FSections[it->second].get();
}

TMemIniFile::TIniSection* TMemIniFile::AddSection(const String& Section) {
    if (TIniSection* s = FindSection(Section)) return s;
    auto s = std::make_unique<TIniSection>();
    s->Name = Section;
    FSectionIndex.emplace(Fold(Section), FSections.size());
    FSections.push_back(std::move(s));
    return FSections.back().get();
}

void TMemIniFile::RebuildSectionIndex() {
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.emplace(Fold(FSections[i]->Name), i);
}

void TMemIniFile::LoadValues() {
    Clear();
    // A missing file reads as empty; so does a folder of that name, which is no file either.
    if (FileExists(FFileName)) {
        TFileStream file(FFileName, static_cast<Word>(fmOpenRead | fmShareDenyWrite));
        LoadFromStream(&file);
    }
    FModified = false;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    if (TIniSection* s = FindSection(Section))
        if (auto* line = s->Find(Ident)) return line->Value;
    return Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    TIniSection* s = AddSection(Section);
    if (auto* line = s->Find(Ident))
        line->Value = Value;
    else
        s->Add({Ident, Value, true});
    FModified = true;
}

void TMemIniFile::ReadSection(const String& Section, std::vector<String>& Strings) {
    Strings.clear();
    if (TIniSection* s = FindSection(Section))
        for (const auto& line : s->Lines)
            if (line.HasValue) Strings.push_back(line.Name);
}

void TMemIniFile::ReadSections(std::vector<String>& Strings) {
    Strings.clear();
    for (const auto& s : FSections) Strings.push_back(s->Name);
}

void TMemIniFile::ReadSectionValues(const String& Section, std::vector<String>& Strings) {
    Strings.clear();
    if (TIniSection* s = FindSection(Section))
        for (const auto& line : s->Lines) Strings.push_back(line.HasValue ? line.Name + u'=' + line.Value : line.Name);
}

void TMemIniFile::EraseSection(const String& Section) {
    auto it = FSectionIndex.find(Fold(Section));
    if (it == FSectionIndex.end()) return;
    FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(it->second));
    RebuildSectionIndex();
    FModified = true;
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
    TIniSection* s = FindSection(Section);
    if (!s) return;
    auto it = s->KeyIndex.find(Fold(Ident));
    if (it == s->KeyIndex.end()) return;
    s->Lines.erase(s->Lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    s->RebuildIndex();
    FModified = true;
}

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) {
    TIniSection* s = FindSection(Section);
    return s && s->Find(Ident) != nullptr;
}

void TMemIniFile::Clear() {
    FSections.clear();
    FSectionIndex.clear();
    FModified = true;
}

void TMemIniFile::LoadFromStream(TStream* Stream) {
    std::string bytes = ReadAll(Stream);
    SetStrings(SplitLines(DecodeTextFileBytes(bytes)));
}

void TMemIniFile::SaveToStream(TStream* Stream) const {
    std::vector<String> lines;
    GetStrings(lines);
    String text;
    for (const auto& l : lines) {
        text += l;
        text += sLineBreak;
    }
    Stream->WriteBytes(UTF8Encode(text));
}

void TMemIniFile::GetStrings(std::vector<String>& List) const {
    List.clear();
    for (const auto& s : FSections) {
        List.push_back(u'[' + s->Name + u']');
        for (const auto& line : s->Lines) List.push_back(line.HasValue ? line.Name + u'=' + line.Value : line.Name);
        List.push_back(String());
    }
}

void TMemIniFile::SetStrings(const std::vector<String>& List) {
    Clear();
    TIniSection* current = nullptr;
    for (const auto& raw : List) {
        const String s = Trim(raw);
        if (s.empty() || s[0] == u';') continue;
        if (s[0] == u'[' && s.back() == u']' && s.size() >= 2) {
            // Sections of the same name are joined into the first.
            current = AddSection(Trim(s.substr(1, s.size() - 2)));
        } else if (current) {
            const size_t eq = s.find(u'=');
            if (eq != String::npos)
                current->Add({Trim(s.substr(0, eq)), Trim(s.substr(eq + 1)), true});
            else
                current->Add({s, String(), false});
        }
    }
}

void TMemIniFile::UpdateFile() {
    if (FFileName.empty()) return;  // an INI over a stream has no file to update
    std::vector<String> lines;
    GetStrings(lines);
    String text;
    for (const auto& l : lines) {
        text += l;
        text += sLineBreak;
    }
    const std::string bytes = UTF8Encode(text);

    // Never leaves a truncated file behind: the old file is replaced only once the new one is
    // complete, and a symbolic link stays in place.
    if (!WriteFileSafely(FFileName, bytes)) throw EIniFileException(Format(msg::IniFileWriteError, {FFileName}));
    FModified = false;
}

// ---------------------------------------------------------------- TIniFile

TIniFile::~TIniFile() {
    if (!Modified()) return;
    try {
        UpdateFile();
    } catch (const Exception&) {
        // A destructor cannot raise: the pending changes are lost, as UpdateFile would have said.
    }
}

}  // namespace rtl
