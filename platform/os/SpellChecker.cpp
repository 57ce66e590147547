#include "os/SpellChecker.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "os/CodePages.h"
#include "rtl/FileUtils.h"
#include "rtl/StringQt.h"

namespace os {

namespace {

// The code page of a dictionary's character set (its SET line; Hunspell answers ISO8859-1 when
// there is none); 0 when it is not one we can convert.
Cardinal CodePageOfDictionary(const std::string& Name) {
    QString n = QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size())).trimmed().toUpper();
    if (n == u"UTF-8" || n == u"UTF8") return CP_UTF8;
    for (const char* prefix : {"ISO8859-", "ISO-8859-"}) {
        if (n.startsWith(QLatin1String(prefix))) {
            bool ok = false;
            int k = n.mid(static_cast<qsizetype>(qstrlen(prefix))).toInt(&ok);
            if (ok && k >= 1 && k <= 16 && k != 12) return static_cast<Cardinal>(28590 + k);
            return 0;
        }
    }
    if (n == u"KOI8-R") return 20866;
    if (n == u"KOI8-U") return 21866;
    if (n == u"TIS620-2533" || n == u"TIS-620") return 874;
    for (const char* prefix : {"MICROSOFT-CP", "CP"}) {
        if (n.startsWith(QLatin1String(prefix))) {
            bool ok = false;
            int k = n.mid(static_cast<qsizetype>(qstrlen(prefix))).toInt(&ok);
            if (ok && k >= 1250 && k <= 1258) return static_cast<Cardinal>(k);
            return 0;
        }
    }
    return 0;
}

// Hunspell objects share tables of the library (the Unicode case tables of UTF-8 dictionaries
// are made by the first object and freed by the last, counted without a lock): objects are
// made and freed one at a time, whichever thread and language.
std::mutex& SpellerLifeLock() {
    static std::mutex lock;
    return lock;
}

bool Readable(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly);
}

// Text of a personal list: one entry per line, UTF-8; blank lines are skipped.
std::vector<String> ReadLines(const QString& Path) {
    std::vector<String> r;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.split('\n')) {
        QString s = QString::fromUtf8(line);
        if (s.endsWith(u'\r')) s.chop(1);
        if (!s.isEmpty()) r.push_back(rtl::FromQString(s));
    }
    return r;
}

// A word that a one-entry-per-line file can hold.
bool StorableWord(const String& W) {
    if (W.empty()) return false;
    return std::none_of(W.begin(), W.end(), [](char16_t c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
}

// UTF-8 of a word, made here rather than through a converter: every word of a document is
// checked. False for a lone surrogate.
bool EncodeUtf8(const String& W, std::string& Out) {
    Out.clear();
    Out.reserve(W.size() + 4);
    for (size_t i = 0; i < W.size(); ++i) {
        char32_t c = W[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 >= W.size() || W[i + 1] < 0xDC00 || W[i + 1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (W[++i] - 0xDC00);
        }
        if (c < 0x80) {
            Out += static_cast<char>(c);
        } else if (c < 0x800) {
            Out += static_cast<char>(0xC0 | (c >> 6));
            Out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            Out += static_cast<char>(0xE0 | (c >> 12));
            Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | (c >> 18));
            Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

std::string Utf8(const String& S) {
    std::string r;
    WideToMultiByte(CP_UTF8, S, r);
    return r;
}

}  // namespace

std::vector<String> SystemDictionaryFolders() {
    // Where the Debian dictionary packages (hunspell-en-us and the other hunspell-* packages)
    // install their .aff and .dic files.
    return {u"/usr/share/hunspell"};
}

String LanguageDisplayName(const String& Tag) {
    const QString tag = rtl::ToQString(Tag);
    const QStringList parts = tag.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return Tag;
    const QLocale loc(parts.size() > 1 ? parts[0] + u'_' + parts[1] : parts[0]);
    if (loc.language() == QLocale::C || loc.language() == QLocale::AnyLanguage ||
        QLocale::languageToCode(loc.language()).compare(parts[0], Qt::CaseInsensitive) != 0)
        return Tag;
    QString name = QLocale::languageToString(loc.language());
    // The territory only when the tag names one (a bare language would get its default one).
    if (parts.size() > 1 && loc.territory() != QLocale::AnyTerritory &&
        QLocale::territoryToCode(loc.territory()).compare(parts[1], Qt::CaseInsensitive) == 0)
        name += QStringLiteral(" (") + QLocale::territoryToString(loc.territory()) + QStringLiteral(")");
    return rtl::FromQString(name);
}

// One language: its files and, once loaded, its dictionary object, used only under Lock.
struct TDictionary {
    QString Aff, Dic;
    std::mutex Lock;
    std::unique_ptr<Hunspell> Speller;
    Cardinal CodePage = 0;
    bool Failed = false;

    // Word in the dictionary's character set; false when the set cannot hold it.
    bool Encode(const String& Word, std::string& Out) const {
        if (CodePage == CP_UTF8) return EncodeUtf8(Word, Out);
        bool lost = false;
        if (!WideToMultiByte(CodePage, Word, Out, &lost)) return false;
        return !lost;
    }
    String Decode(const std::string& Bytes) const {
        String r;
        MultiByteToWide(CodePage, Bytes, r);
        return r;
    }
};

struct TSpellChecker::TImpl {
    std::map<String, std::unique_ptr<TDictionary>> Dictionaries;  // fixed after construction
    QString UserFolder;

    // The lists, under ListLock (never held while taking a dictionary's lock).
    std::mutex ListLock;
    std::vector<String> Added;  // in the order of addition (the file's order)
    std::set<String> AddedSet;
    std::set<String> Ignored;
    std::vector<std::pair<String, String>> AutoReplace;  // in the order of addition
    std::map<String, String> AutoReplaceMap;
    std::vector<String> Errors;

    void AddError(const String& E) {
        std::lock_guard<std::mutex> lock(ListLock);
        Errors.push_back(E);
    }
    // Writes a personal file (ListLock held).
    void Save(std::u16string_view FileName, const std::string& Bytes) {
        if (UserFolder.isEmpty()) return;
        const String path = rtl::FromQString(QDir(UserFolder).filePath(rtl::ToQString(String(FileName))));
        if (!rtl::WriteFileSafely(path, Bytes)) Errors.push_back(u"Cannot write \"" + path + u"\"");
    }
    TDictionary* Find(const String& Tag) {
        auto it = Dictionaries.find(Tag);
        return it == Dictionaries.end() ? nullptr : it->second.get();
    }
    // The dictionary of Tag, loaded; its lock is taken by the caller first. Null when it
    // cannot be had.
    Hunspell* LoadLocked(const String& Tag, TDictionary& D) {
        if (D.Speller) return D.Speller.get();
        if (D.Failed) return nullptr;
        D.Failed = true;
        if (!Readable(D.Aff) || !Readable(D.Dic)) {
            AddError(u"Cannot read the dictionary of \"" + Tag + u"\" (" + rtl::FromQString(D.Dic) + u")");
            return nullptr;
        }
        std::unique_ptr<Hunspell> speller;
        {
            std::lock_guard<std::mutex> life(SpellerLifeLock());
            speller = std::make_unique<Hunspell>(QFile::encodeName(D.Aff).constData(),
                                                 QFile::encodeName(D.Dic).constData());
        }
        const std::string set = speller->get_dict_encoding();
        D.CodePage = CodePageOfDictionary(set);
        if (D.CodePage == 0 || !IsCodePageSupported(D.CodePage)) {
            AddError(u"The dictionary of \"" + Tag + u"\" uses an unknown character set \"" +
                     rtl::FromQString(QString::fromLatin1(set.c_str())) + u"\"");
            std::lock_guard<std::mutex> life(SpellerLifeLock());
            speller.reset();
            return nullptr;
        }
        D.Speller = std::move(speller);
        D.Failed = false;
        std::vector<String> added;
        {
            std::lock_guard<std::mutex> lock(ListLock);
            added = Added;
        }
        for (const String& w : added) {
            std::string bytes;
            if (D.Encode(w, bytes)) D.Speller->add(bytes);
        }
        return D.Speller.get();
    }
};

TSpellChecker::TSpellChecker(const std::vector<String>& Folders, const String& UserFolder)
    : FImpl(std::make_unique<TImpl>()) {
    FImpl->UserFolder = rtl::ToQString(UserFolder);
    for (const String& folder : Folders) {
        QDir dir(rtl::ToQString(folder));
        if (folder.empty() || !dir.exists()) continue;
        const QStringList affs = dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& aff : affs) {
            const QString base = aff.chopped(4);
            const QString dic = dir.filePath(base + QStringLiteral(".dic"));
            if (base.isEmpty() || !QFileInfo(dic).isFile()) continue;
            String tag = rtl::FromQString(QString(base).replace(u'_', u'-'));
            if (FImpl->Dictionaries.count(tag)) continue;  // the first folder's pair counts
            auto d = std::make_unique<TDictionary>();
            d->Aff = dir.filePath(aff);
            d->Dic = dic;
            FImpl->Dictionaries.emplace(tag, std::move(d));
        }
    }
    for (const auto& [tag, d] : FImpl->Dictionaries) FLanguages.push_back(tag);

    if (!FImpl->UserFolder.isEmpty()) {
        QDir user(FImpl->UserFolder);
        for (String& w : ReadLines(user.filePath(rtl::ToQString(String(PersonalWordsFileName))))) {
            if (FImpl->AddedSet.insert(w).second) FImpl->Added.push_back(std::move(w));
        }
        for (const String& line : ReadLines(user.filePath(rtl::ToQString(String(AutoReplaceFileName))))) {
            const size_t tab = line.find(u'\t');
            if (tab == String::npos || tab == 0 || tab + 1 >= line.size()) continue;
            String from = line.substr(0, tab), to = line.substr(tab + 1);
            FImpl->AutoReplaceMap[from] = to;
            FImpl->AutoReplace.emplace_back(std::move(from), std::move(to));
        }
    }
}

TSpellChecker::~TSpellChecker() {
    std::lock_guard<std::mutex> life(SpellerLifeLock());
    for (auto& [tag, d] : FImpl->Dictionaries) d->Speller.reset();
}

bool TSpellChecker::HasLanguage(const String& Tag) const { return FImpl->Dictionaries.count(Tag) > 0; }

bool TSpellChecker::Load(const String& Tag) {
    TDictionary* d = FImpl->Find(Tag);
    if (!d) return false;
    std::lock_guard<std::mutex> lock(d->Lock);
    return FImpl->LoadLocked(Tag, *d) != nullptr;
}

bool TSpellChecker::IsWordValid(const String& Tag, const String& Word) {
    const TWordState state = CheckWord(Tag, Word);
    return state == wsValid || state == wsIgnored;
}

TSpellChecker::TWordState TSpellChecker::CheckWord(const String& Tag, const String& Word) {
    TDictionary* d = FImpl->Find(Tag);
    if (!d) return wsNoLanguage;
    {
        std::lock_guard<std::mutex> lock(FImpl->ListLock);
        if (FImpl->Ignored.count(Word)) return wsIgnored;
        if (FImpl->AutoReplaceMap.count(Word)) return wsAutoReplace;
        if (FImpl->AddedSet.count(Word)) return wsValid;
    }
    std::string bytes;
    std::lock_guard<std::mutex> lock(d->Lock);
    Hunspell* h = FImpl->LoadLocked(Tag, *d);
    if (!h) return wsNoLanguage;
    if (!d->Encode(Word, bytes)) return wsValid;
    return h->spell(bytes) ? wsValid : wsMisspelt;
}

std::vector<String> TSpellChecker::Suggest(const String& Tag, const String& Word) {
    std::vector<String> r;
    TDictionary* d = FImpl->Find(Tag);
    if (!d || Word.empty()) return r;
    std::lock_guard<std::mutex> lock(d->Lock);
    Hunspell* h = FImpl->LoadLocked(Tag, *d);
    std::string bytes;
    if (!h || !d->Encode(Word, bytes)) return r;
    for (const std::string& s : h->suggest(bytes)) {
        String w = d->Decode(s);
        if (!w.empty() && std::find(r.begin(), r.end(), w) == r.end()) r.push_back(std::move(w));
    }
    return r;
}

void TSpellChecker::AddToDictionary(const String& Word) {
    if (!StorableWord(Word)) return;
    {
        std::lock_guard<std::mutex> lock(FImpl->ListLock);
        if (!FImpl->AddedSet.insert(Word).second) return;
        FImpl->Added.push_back(Word);
        std::string bytes;
        for (const String& w : FImpl->Added) bytes += Utf8(w) + "\n";
        FImpl->Save(PersonalWordsFileName, bytes);
    }
    for (auto& [tag, d] : FImpl->Dictionaries) {
        std::lock_guard<std::mutex> lock(d->Lock);
        std::string bytes;
        if (d->Speller && d->Encode(Word, bytes)) d->Speller->add(bytes);
    }
}

void TSpellChecker::AddToIgnoreList(const String& Word) {
    if (Word.empty()) return;
    std::lock_guard<std::mutex> lock(FImpl->ListLock);
    FImpl->Ignored.insert(Word);
}

bool TSpellChecker::IsIgnored(const String& Word) {
    std::lock_guard<std::mutex> lock(FImpl->ListLock);
    return FImpl->Ignored.count(Word) > 0;
}

void TSpellChecker::AddToAutoreplaceList(const String& From, const String& To) {
    if (!StorableWord(From) || !StorableWord(To) || From == To) return;
    std::lock_guard<std::mutex> lock(FImpl->ListLock);
    auto& pairs = FImpl->AutoReplace;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == From; }),
                pairs.end());
    pairs.emplace_back(From, To);
    FImpl->AutoReplaceMap[From] = To;
    std::string bytes;
    for (const auto& [from, to] : pairs) bytes += Utf8(from) + "\t" + Utf8(to) + "\n";
    FImpl->Save(AutoReplaceFileName, bytes);
}

bool TSpellChecker::GetAutoReplacement(const String& From, String& To) {
    std::lock_guard<std::mutex> lock(FImpl->ListLock);
    auto it = FImpl->AutoReplaceMap.find(From);
    if (it == FImpl->AutoReplaceMap.end()) return false;
    To = it->second;
    return true;
}

std::vector<String> TSpellChecker::Errors() const {
    std::lock_guard<std::mutex> lock(FImpl->ListLock);
    return FImpl->Errors;
}

}  // namespace os
