// PDF documents over Qt's PDF writer.
#include "fmx/Pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "fmx/Canvas.h"
#include "fmx/PdfQt.h"
#include "fmx/ShapingQt.h"

// ---- How fast Qt's PDF engine compresses.
//
// Qt's PDF engine compresses every page's content stream, font and picture with zlib at its
// default level, and offers no setting for it: with text pages that took some 40 % of an
// export. While Qt draws or writes a page of a PDF document of ours (BeginPage to EndPage, which
// take in writing the page before, and Close's end of the painter, which writes the last page
// and the fonts), the thread doing it has zlib start streams asked for at the default level at
// the fastest level instead (deflateInit_, through which Qt starts them, is taken here and
// handed on to zlib's own): the streams stay ordinary Flate streams that every reader decodes,
// somewhat larger. Other threads at any time, and this thread between pages and outside an
// export, get exactly what they ask for. Nothing else of zlib's is changed for the process.
namespace {
// The count of one thread's fast pages. The thread holds it, and so does every switch that
// raised it (TFastPdfDeflate): a document dropped by another thread, also after its own thread
// ended, lowers a count that still exists and that no other thread reads.
struct TFastDeflateCount {
    std::atomic<int> Pages{0};
};
// This thread's count, read by deflateInit_ (any thread, at any time, also while the thread
// ends: a plain pointer, with nothing to construct or destroy); null before the thread's first
// page and after its end.
thread_local TFastDeflateCount* PdfFastDeflate = nullptr;
struct TFastDeflateOwner {
    std::shared_ptr<TFastDeflateCount> Count;
    ~TFastDeflateOwner() {
        PdfFastDeflate = nullptr;
        Count.reset();
    }
};
thread_local TFastDeflateOwner PdfFastDeflateOwner;
}  // namespace

extern "C" int deflateInit_(z_streamp Stream, int Level, const char* Version, int StreamSize) {
    using TDeflateInit = int (*)(z_streamp, int, const char*, int);
    static const TDeflateInit zlibOwn = reinterpret_cast<TDeflateInit>(dlsym(RTLD_NEXT, "deflateInit_"));
    if (!zlibOwn) return Z_VERSION_ERROR;
    const TFastDeflateCount* fast = PdfFastDeflate;
    if (fast && fast->Pages.load(std::memory_order_relaxed) > 0 && Level == Z_DEFAULT_COMPRESSION)
        Level = Z_BEST_SPEED;
    return zlibOwn(Stream, Level, Version, StreamSize);
}

// ---- Qt's page buffers and the C library's heap.
//
// Qt's PDF engine compresses each page's content (and each font and picture) through two new
// buffers of its chunk size, 10,000,000 bytes each, freed again at once. The C library's
// allocator gives freed memory at the top of its heap back to the system once it adds up to its
// trim limit, twice the largest block it has seen mapped on its own and freed (the first such
// block of Qt's raises it to some 20 MB): when nothing allocated after the buffers lies above
// them, as while one long paragraph prints (its lines are shaped and dropped as they are drawn),
// every page gave the buffers back and faulted them in again, page by page of memory, which
// doubled the processor time of the export beside the same text in paragraphs. Before a
// document's first page, one block of 24 MiB is mapped and freed, once in the process: the
// library's own adjustment then serves blocks below 24 MiB from its heap and keeps up to 48 MiB
// of freed memory there, so Qt's buffers are reused from page to page. No limit is set (mallopt
// would end the library's adjustment for the rest of the process); the limits are those any
// freed block of that size leaves, and the memory of a larger free block still goes back.
namespace {
void KeepPageBuffersInTheHeap() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        // Called through a volatile pointer: the compiler may not drop an unused block.
        void* (*volatile allocate)(std::size_t) = std::malloc;
        std::free(allocate(std::size_t(24) << 20));
    });
#endif
}
}  // namespace

namespace fmx {

// While one lives, the default-level zlib streams of the thread that made it use the fastest
// level (a document's pages are drawn on the thread of its painter). It may end on another
// thread, also after the thread that made it has ended: it holds that thread's count.
struct TFastPdfDeflate {
    std::shared_ptr<TFastDeflateCount> Count;
    TFastPdfDeflate() {
        TFastDeflateOwner& owner = PdfFastDeflateOwner;
        if (!owner.Count) {
            owner.Count = std::make_shared<TFastDeflateCount>();
            PdfFastDeflate = owner.Count.get();
        }
        Count = owner.Count;
        Count->Pages.fetch_add(1, std::memory_order_relaxed);
    }
    ~TFastPdfDeflate() { Count->Pages.fetch_sub(1, std::memory_order_relaxed); }
    TFastPdfDeflate(const TFastPdfDeflate&) = delete;
    TFastPdfDeflate& operator=(const TFastPdfDeflate&) = delete;
};

namespace {

// Days since 1899-12-30 as an ISO date-time in UTC.
QString XmpDate(double Days) {
    const qint64 ms = static_cast<qint64>(std::llround((Days - 25569.0) * 86400000.0));  // 25569: 1970-01-01
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

QString XmlEscaped(const String& S) { return QString::fromStdU16String(S).toHtmlEscaped(); }

// The XMP packet with every field that is given (Title and Creator too, so that readers of XMP
// see the same as readers of the information dictionary).
QByteArray MakeXmp(const TPdfMetadata& M) {
    QString x;
    x += QStringLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\""
                        " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n");
    if (!M.Title.empty())
        x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscaped(M.Title) + "</rdf:li></rdf:Alt></dc:title>\n";
    if (!M.Author.empty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + XmlEscaped(M.Author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    if (!M.Subject.empty())
        x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscaped(M.Subject) +
             "</rdf:li></rdf:Alt></dc:description>\n";
    if (!M.Keywords.empty()) x += "<pdf:Keywords>" + XmlEscaped(M.Keywords) + "</pdf:Keywords>\n";
    if (!M.Creator.empty()) x += "<xmp:CreatorTool>" + XmlEscaped(M.Creator) + "</xmp:CreatorTool>\n";
    if (!M.Producer.empty()) x += "<pdf:Producer>" + XmlEscaped(M.Producer) + "</pdf:Producer>\n";
    if (M.Creation != 0) x += "<xmp:CreateDate>" + XmpDate(M.Creation) + "</xmp:CreateDate>\n";
    if (M.Modified != 0) x += "<xmp:ModifyDate>" + XmpDate(M.Modified) + "</xmp:ModifyDate>\n";
    if (M.PDFA) x += "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>\n";
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

// ---- The text a reader extracts.
//
// Qt's writer gives each glyph of an embedded font the character its font maps to it (the
// font's character map read backwards), and no text at all to a glyph that no character maps
// to: a ligature such as Carlito's "ti", most contextual forms of Arabic letters. Some forms it
// maps from a presentation form (U+FB00 to U+FDFF, U+FE70 to U+FEFC), which is what a reader
// would then copy and search. Each font's map (a ToUnicode CMap, written uncompressed) is read
// back after the writer has finished and written anew: every glyph that the text layouts drew
// and that no character maps to gets the characters of the cluster it was shaped from, a glyph
// that only characters beyond the Basic Multilingual Plane map to (which the writer leaves out)
// its character (TPdfGlyphTexts, PdfQt.h), any other presentation form the letters it stands
// for (its compatibility decomposition); the objects
// after a map that changed move, and the cross-reference table is written with their new
// places.
//
// The writer numbers a font's glyphs in the order they are first drawn (after glyph 0), and the
// maps name them by those numbers. The order noted while drawing gives the glyph of each
// number; it is trusted up to the first number whose text in Qt's map is a character that the
// font maps to another glyph than the one noted there (text drawn past the layouts, an SVG
// picture's, would shift the numbers): from there on the map keeps Qt's texts.

}  // namespace

// ---- Noting the glyphs drawn.

namespace {
std::mutex PdfGlyphTextsMutex;
std::atomic<int> PdfGlyphTextsOpen{0};
std::vector<std::pair<const QPainter*, TPdfGlyphTexts*>> PdfGlyphTextsByPainter;

void RegisterPdfGlyphTexts(const QPainter* Painter, TPdfGlyphTexts* Texts) {
    std::lock_guard<std::mutex> lock(PdfGlyphTextsMutex);
    auto& v = PdfGlyphTextsByPainter;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& e) { return e.first == Painter; }), v.end());
    if (Texts) v.emplace_back(Painter, Texts);
    PdfGlyphTextsOpen = int(v.size());
}

// The name table's string of ID Id: Windows Unicode (platform 3) or Macintosh Roman (1).
std::string PdfNameTableString(const QByteArray& Table, unsigned Id) {
    const auto* d = reinterpret_cast<const unsigned char*>(Table.constData());
    const std::size_t size = std::size_t(Table.size());
    auto u16 = [&](std::size_t At) { return At + 2 <= size ? unsigned(d[At] << 8 | d[At + 1]) : 0u; };
    if (size < 6) return {};
    const unsigned count = u16(2), strings = u16(4);
    std::string mac;
    for (unsigned r = 0; r < count; ++r) {
        const std::size_t rec = 6 + std::size_t(r) * 12;
        if (rec + 12 > size) break;
        const unsigned platform = u16(rec), nameId = u16(rec + 6), length = u16(rec + 8), offset = u16(rec + 10);
        const std::size_t at = std::size_t(strings) + offset;
        if (nameId != Id || at + length > size) continue;
        std::string out;
        if (platform == 3 || platform == 0) {
            for (std::size_t k = 0; k + 1 < length; k += 2) {
                const unsigned c = u16(at + k);
                out += c < 0x80 ? char(c) : '?';
            }
            return out;
        }
        if (platform == 1 && mac.empty()) mac.assign(reinterpret_cast<const char*>(d + at), length);
    }
    return mac;
}

}  // namespace

std::string PdfPostScriptName(const QRawFont& Raw) {
    std::string name = PdfNameTableString(Raw.fontTable("name"), 6);
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

TPdfGlyphTexts* PdfGlyphTextsOf(const QPainter& Painter) {
    if (PdfGlyphTextsOpen.load(std::memory_order_relaxed) == 0) return nullptr;
    std::lock_guard<std::mutex> lock(PdfGlyphTextsMutex);
    for (const auto& [painter, texts] : PdfGlyphTextsByPainter)
        if (painter == &Painter) return texts;
    return nullptr;
}

TPdfGlyphTexts::TFont* TPdfGlyphTexts::FontOfName(const std::string& Name) {
    for (const auto& f : FFonts)
        if (f->Name == Name) return f.get();
    FFonts.push_back(std::make_unique<TFont>());
    FFonts.back()->Name = Name;
    return FFonts.back().get();
}

TPdfGlyphTexts::TFont* TPdfGlyphTexts::FontOf(const std::shared_ptr<const TGlyphFace>& Face) {
    if (Face.get() == FLastFace) return FLastFont;
    TFont*& font = FByFace[Face.get()];
    if (!font) {
        font = FontOfName(PdfPostScriptName(FaceRawFont(*Face)));
        if (!font->Face) font->Face = Face;
        FFaces.push_back(Face);
    }
    FLastFace = Face.get();
    FLastFont = font;
    return font;
}

bool TPdfGlyphTexts::Note(const TShapedGlyphs& Run) {
    if (!Run.Face) return false;
    TFont& f = *FontOf(Run.Face);
    bool waiting = false;
    for (uint32_t g : Run.Glyphs) {
        if (g == 0) continue;
        if (g >= f.State.size()) f.State.resize(std::max<std::size_t>(g + 1, f.State.size() * 2), 0);
        uint8_t& state = f.State[g];
        if (state == 0) {
            state = 1;
            f.Order.push_back(g);
        }
        waiting = waiting || state == 1;
    }
    return waiting;
}

void TPdfGlyphTexts::NoteOrder(const QRawFont& Raw, const QList<quint32>& Glyphs) {
    TFont& f = *FontOfName(PdfPostScriptName(Raw));
    for (quint32 g : Glyphs) {
        if (g == 0) continue;
        if (g >= f.State.size()) f.State.resize(std::max<std::size_t>(g + 1, f.State.size() * 2), 0);
        if (f.State[g] == 0) {
            f.State[g] = 1;
            f.Order.push_back(g);
        }
    }
}

bool TPdfGlyphTexts::Waits(const TGlyphFace* Face, uint32_t Glyph) const {
    const auto it = FByFace.find(Face);
    return it != FByFace.end() && Glyph < it->second->State.size() && it->second->State[Glyph] == 1;
}

void TPdfGlyphTexts::Tell(const TGlyphFace* Face, uint32_t Glyph, std::u16string Text) {
    const auto it = FByFace.find(Face);
    if (it == FByFace.end() || Glyph >= it->second->State.size() || it->second->State[Glyph] != 1) return;
    it->second->State[Glyph] = 2;
    if (!Text.empty()) it->second->Texts.emplace(Glyph, std::move(Text));
}

char32_t TPdfGlyphTexts::CharacterOf(const TGlyphFace* Face, uint32_t Glyph) {
    const auto it = FByFace.find(Face);
    if (it == FByFace.end()) return 0;
    TFont& f = *it->second;
    if (!f.CharactersRead) {
        f.CharactersRead = true;
        if (f.Face) f.Characters = GlyphCharacters(*f.Face);
    }
    return Glyph < f.Characters.size() ? f.Characters[Glyph] : 0;
}

const TPdfGlyphTexts::TFont* TPdfGlyphTexts::FontNamed(std::string_view Name) const {
    for (const auto& f : FFonts)
        if (f->Name == Name) return f.get();
    return nullptr;
}

namespace {

bool IsPresentationForm(char16_t C) { return (C >= 0xFB00 && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFC); }

// The hex digits of <...> as UTF-16 units (false on anything else).
bool PdfHexUnits(std::string_view Hex, std::u16string& Out) {
    Out.clear();
    if (Hex.size() % 4) return false;
    for (std::size_t i = 0; i < Hex.size(); i += 4) {
        unsigned v = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            const char c = Hex[k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + unsigned(d);
        }
        Out.push_back(char16_t(v));
    }
    return true;
}

void AppendPdfHex(std::string& Out, const std::u16string& Units) {
    static const char digits[] = "0123456789ABCDEF";
    Out += '<';
    for (char16_t u : Units)
        for (int shift = 12; shift >= 0; shift -= 4) Out += digits[(u >> shift) & 15];
    Out += '>';
}

// The glyph-to-text map of a ToUnicode CMap's bfchar and bfrange entries (false where it holds
// anything this reader does not know: the map is then left as it is).
bool ReadToUnicodeMap(std::string_view CMap, std::map<unsigned, std::u16string>& Map) {
    std::size_t at = 0;
    std::vector<std::string_view> tokens;
    bool inChar = false, inRange = false;
    auto next = [&]() -> std::string_view {
        while (at < CMap.size() && std::strchr(" \t\r\n", CMap[at])) ++at;
        if (at >= CMap.size()) return {};
        const std::size_t start = at;
        if (CMap[at] == '<') {
            const std::size_t end = CMap.find('>', at);
            if (end == std::string_view::npos) return {};
            at = end + 1;
        } else if (CMap[at] == '[' || CMap[at] == ']') {
            ++at;
        } else {
            while (at < CMap.size() && !std::strchr(" \t\r\n<[]", CMap[at])) ++at;
        }
        return CMap.substr(start, at - start);
    };
    auto hex = [](std::string_view T, std::u16string& U) {
        return T.size() >= 2 && T.front() == '<' && T.back() == '>' && PdfHexUnits(T.substr(1, T.size() - 2), U);
    };
    std::u16string src, src2, dst;
    for (std::string_view t = next(); !t.empty(); t = next()) {
        if (t == "beginbfchar") { inChar = true; continue; }
        if (t == "endbfchar") { inChar = false; continue; }
        if (t == "beginbfrange") { inRange = true; continue; }
        if (t == "endbfrange") { inRange = false; continue; }
        if (inChar) {
            if (!hex(t, src) || src.size() != 1 || !hex(next(), dst)) return false;
            Map[src[0]] = dst;
        } else if (inRange) {
            if (!hex(t, src) || src.size() != 1 || !hex(next(), src2) || src2.size() != 1 || src2[0] < src[0])
                return false;
            const std::string_view d = next();
            if (d == "[") {
                for (unsigned g = src[0];; ++g) {
                    const std::string_view e = next();
                    if (e == "]") break;
                    if (g > src2[0] || !hex(e, dst)) return false;
                    Map[g] = dst;
                }
            } else {
                if (!hex(d, dst) || dst.empty()) return false;
                for (unsigned g = src[0]; g <= src2[0]; ++g) {
                    Map[g] = dst;
                    ++dst.back();
                }
            }
        }
    }
    return !inChar && !inRange;
}

// The first code point of S (a surrogate pair joined; 0 for none).
char32_t PdfFirstCodePoint(const std::u16string& S) {
    if (S.empty()) return 0;
    if (S.size() >= 2 && QChar::isHighSurrogate(S[0]) && QChar::isLowSurrogate(S[1]))
        return QChar::surrogateToUcs4(S[0], S[1]);
    return S[0];
}

// Whether C is a letter written right to left (bidirectional class R or AL).
bool PdfRightToLeftLetter(char32_t C) {
    const QChar::Direction d = QChar::direction(C);
    return d == QChar::DirR || d == QChar::DirAL;
}

// The CMap with the noted glyphs' texts (Font: the font the map belongs to, null when unknown),
// control characters and presentation forms replaced, or empty when nothing is to be replaced.
std::string MendedToUnicodeMap(std::string_view CMap, const TPdfGlyphTexts::TFont* Font) {
    std::map<unsigned, std::u16string> map;
    if (!ReadToUnicodeMap(CMap, map)) return {};
    bool changed = false;
    std::vector<unsigned> told;  // the numbers given a noted text (ascending)
    if (Font && Font->Face) {
        for (std::size_t k = 0; k < Font->Order.size(); ++k) {
            const unsigned number = unsigned(k + 1);
            const uint32_t glyph = Font->Order[k];
            const auto it = map.find(number);
            if (it != map.end() && number > 0 && !it->second.empty()) {
                // Qt's text: a character that the font maps to this glyph (tab and other
                // controls, which Qt gives the space's glyph, the space's).
                const char32_t c = PdfFirstCodePoint(it->second);
                const bool agrees = NominalGlyph(*Font->Face, c) == glyph ||
                                    ((c < 0x20 || c == 0xA0) && NominalGlyph(*Font->Face, u' ') == glyph);
                if (!agrees) break;
            }
            const auto t = Font->Texts.find(glyph);
            if (t == Font->Texts.end()) continue;
            told.push_back(number);
            if (it != map.end() && it->second == t->second) continue;
            map[number] = t->second;
            changed = true;
        }
    }
    for (auto& [glyph, text] : map) {
        if (std::binary_search(told.begin(), told.end(), glyph)) continue;
        // The glyph of a tab or line feed is the space's, and reads as one.
        if (text.size() == 1 && text[0] < 0x20 && text[0] != 0) {
            text[0] = u' ';
            changed = true;
            continue;
        }
        bool forms = false;
        for (char16_t u : text) forms = forms || IsPresentationForm(u);
        if (!forms) continue;
        const QString letters = QString::fromStdU16String(text).normalized(QString::NormalizationForm_KC);
        if (letters.isEmpty()) continue;
        text = letters.toStdU16String();
        // Letters of a right-to-left ligature in the order they are drawn (see TextLayout.cpp).
        bool rtl = letters.size() > 1;
        for (char16_t u : text) rtl = rtl && PdfRightToLeftLetter(u);
        if (rtl) std::reverse(text.begin(), text.end());
        changed = true;
    }
    if (!changed) return {};
    // The CMap as it was up to its first entries and from its last on; the entries between,
    // one glyph each, at most 100 a block.
    const std::size_t first = std::min(CMap.find("beginbfchar"), CMap.find("beginbfrange"));
    const std::size_t lastChar = CMap.rfind("endbfchar"), lastRange = CMap.rfind("endbfrange");
    const std::size_t last = lastChar == std::string_view::npos   ? lastRange
                             : lastRange == std::string_view::npos ? lastChar
                                                                   : std::max(lastChar, lastRange);
    if (first == std::string_view::npos || last == std::string_view::npos || last < first) return {};
    std::size_t head = CMap.rfind('\n', first);
    head = head == std::string_view::npos ? 0 : head + 1;
    const std::size_t tail = CMap.find('\n', last);
    std::string out(CMap.substr(0, head));
    auto it = map.begin();
    while (it != map.end()) {
        const std::size_t count = std::min<std::size_t>(100, std::size_t(std::distance(it, map.end())));
        out += std::to_string(count) + " beginbfchar\n";
        for (std::size_t k = 0; k < count; ++k, ++it) {
            AppendPdfHex(out, std::u16string(1, char16_t(it->first)));
            out += ' ';
            AppendPdfHex(out, it->second);
            out += '\n';
        }
        out += "endbfchar\n";
    }
    if (tail != std::string_view::npos) out += CMap.substr(tail + 1);
    return out;
}

}  // namespace

namespace {

// The unsigned decimal number at the start of S after any blanks (0 without digits), as strtoul
// reads it, without needing the bytes to end in a null.
std::size_t ParsePdfUnsigned(std::string_view S) {
    std::size_t i = 0, v = 0;
    while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == '\r' || S[i] == '\n')) ++i;
    // Numbers beyond any document's size stop growing (no wrap-around).
    constexpr std::size_t Cap = std::size_t(1) << 50;
    for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) v = std::min(Cap, v * 10 + std::size_t(S[i] - '0'));
    return v;
}

// MendPdfTextMaps on a view of the bytes: true with the mended document in Out, false (Out
// untouched) where nothing changes, so that the writer's own buffer is written as it is.
// The Type0 fonts of a PDF Qt's writer made: the object number of each one's ToUnicode map and
// the font's name (its PostScript name), with the names that more than one font has left out.
std::map<std::size_t, std::string> PdfToUnicodeFontNames(std::string_view Pdf) {
    static constexpr std::string_view Head = "/Subtype /Type0\n/BaseFont /";
    std::map<std::size_t, std::string> byMap;
    std::map<std::string, int> count;
    for (std::size_t at = Pdf.find(Head); at != std::string_view::npos; at = Pdf.find(Head, at + 1)) {
        const std::size_t nameAt = at + Head.size();
        std::size_t nameEnd = nameAt;
        while (nameEnd < Pdf.size() && !std::strchr(" \t\r\n/<>[]()", Pdf[nameEnd])) ++nameEnd;
        const std::size_t objEnd = Pdf.find("endobj", nameEnd);
        const std::size_t key = Pdf.find("/ToUnicode ", nameEnd);
        const std::string name(Pdf.substr(nameAt, nameEnd - nameAt));
        ++count[name];
        if (key == std::string_view::npos || key > objEnd) continue;
        byMap[ParsePdfUnsigned(Pdf.substr(key + 11, 24))] = name;
    }
    for (auto it = byMap.begin(); it != byMap.end();)
        it = count[it->second] > 1 ? byMap.erase(it) : std::next(it);
    return byMap;
}

// The object number of the object whose "<n> 0 obj" ends right before At.
std::size_t PdfObjectNumberBefore(std::string_view Pdf, std::size_t ObjEnd) {
    std::size_t start = ObjEnd;
    while (start > 0 && Pdf[start - 1] >= '0' && Pdf[start - 1] <= '9') --start;
    return start < ObjEnd ? ParsePdfUnsigned(Pdf.substr(start, ObjEnd - start)) : 0;
}

bool MendPdfTextMapsInto(std::string_view Pdf, std::string& Out, const TPdfGlyphTexts* Texts) {
    static constexpr std::string_view Marker = "/CIDInit /ProcSet findresource begin";
    static constexpr std::string_view StreamHead = " >>\nstream\n";
    struct TEdit {
        std::size_t Start, End;  // of the object's bytes replaced
        std::string Bytes;
    };
    std::vector<TEdit> edits;
    std::map<std::size_t, std::string> fontNames;
    if (Texts) fontNames = PdfToUnicodeFontNames(Pdf);
    for (std::size_t at = Pdf.find(Marker); at != std::string_view::npos; at = Pdf.find(Marker, at + 1)) {
        // "<n> 0 obj\n<< /Length <len> >>\nstream\n" right before the CMap.
        if (at < StreamHead.size() || Pdf.substr(at - StreamHead.size(), StreamHead.size()) != StreamHead)
            continue;
        const std::size_t lengthKey = Pdf.rfind("<< /Length ", at);
        const std::size_t objEnd = Pdf.rfind(" 0 obj\n", lengthKey);
        if (lengthKey == std::string_view::npos || objEnd == std::string_view::npos || objEnd + 7 != lengthKey) continue;
        const std::size_t length = ParsePdfUnsigned(Pdf.substr(lengthKey + 11));
        if (lengthKey + 11 + std::to_string(length).size() + StreamHead.size() != at) continue;
        static constexpr std::string_view StreamEnd = "\nendstream\nendobj\n";
        if (length > Pdf.size() || at + length + StreamEnd.size() > Pdf.size() ||
            Pdf.substr(at + length, StreamEnd.size()) != StreamEnd)
            continue;
        const TPdfGlyphTexts::TFont* font = nullptr;
        if (Texts) {
            const auto name = fontNames.find(PdfObjectNumberBefore(Pdf, objEnd));
            if (name != fontNames.end()) font = Texts->FontNamed(name->second);
        }
        const std::string cmap = MendedToUnicodeMap(Pdf.substr(at, length), font);
        if (cmap.empty()) continue;
        edits.push_back({lengthKey, at + length,
                         "<< /Length " + std::to_string(cmap.size()) + std::string(StreamHead) + cmap});
    }
    if (edits.empty()) return false;
    // The cross-reference table and where it starts.
    const std::size_t xrefAt = Pdf.rfind("\nxref\n");
    const std::size_t startAt = Pdf.rfind("startxref\n");
    if (xrefAt == std::string_view::npos || startAt == std::string_view::npos || startAt < xrefAt ||
        edits.back().End > xrefAt)
        return false;
    auto moved = [&](std::size_t Offset) {
        long long d = 0;
        for (const TEdit& e : edits)
            if (e.End <= Offset) d += (long long)e.Bytes.size() - (long long)(e.End - e.Start);
        return std::size_t((long long)Offset + d);
    };
    std::string out;
    out.reserve(Pdf.size() + 4096);
    std::size_t from = 0;
    for (const TEdit& e : edits) {
        out.append(Pdf, from, e.Start - from);
        out += e.Bytes;
        from = e.End;
    }
    out.append(Pdf, from, xrefAt + 1 - from);
    // "xref\n0 <count>\n" and <count> entries of 20 bytes: "<offset:10> <gen:5> <n|f> \n".
    std::size_t p = xrefAt + 6;
    const std::size_t lineEnd = Pdf.find('\n', p);
    const std::size_t sp = Pdf.find(' ', p);
    if (lineEnd == std::string_view::npos || sp == std::string_view::npos || sp > lineEnd) return false;
    const std::size_t count = ParsePdfUnsigned(Pdf.substr(sp + 1));
    out.append(Pdf, xrefAt + 1, lineEnd + 1 - (xrefAt + 1));
    p = lineEnd + 1;
    if (count > Pdf.size() / 20 || p + count * 20 > startAt) return false;
    for (std::size_t k = 0; k < count; ++k, p += 20) {
        std::string entry(Pdf.substr(p, 20));
        if (entry.size() != 20 || entry[10] != ' ' || entry[16] != ' ') return false;
        if (entry[17] == 'n') {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%010zu", moved(ParsePdfUnsigned(entry)));
            entry.replace(0, 10, buf);
        }
        out += entry;
    }
    out.append(Pdf, p, startAt - p);
    out += "startxref\n" + std::to_string(moved(xrefAt + 1)) + "\n%%EOF\n";
    Out = std::move(out);
    return true;
}

}  // namespace

std::string MendPdfTextMaps(std::string Pdf) {
    std::string mended;
    return MendPdfTextMapsInto(Pdf, mended, nullptr) ? mended : Pdf;
}

struct TPdfDocument::TImpl {
    // From BeginPage (which writes the page before) to EndPage (Qt compresses a picture as it is
    // drawn).
    std::unique_ptr<TFastPdfDeflate> FastDeflate;
    // What the glyphs drawn stand for, read at Close; found by the text layouts through the
    // painter (PdfGlyphTextsOf) while the document is open.
    TPdfGlyphTexts GlyphTexts;
    std::unique_ptr<QSaveFile> File;
    std::unique_ptr<QBuffer> Buffer;
    QByteArray Memory;
    std::string Bytes;
    std::unique_ptr<QPdfWriter> Writer;
    QPainter Painter;
    std::unique_ptr<TCanvas> PageCanvas;
    Integer Pages = 0;
    bool Failed = false, Closed = false;
    bool Lossless = true;

    bool Open(QIODevice* Device, const TPdfMetadata* Meta) {
        KeepPageBuffersInTheHeap();
        Writer = std::make_unique<QPdfWriter>(Device);
        // One unit of the page's canvas is one point.
        Writer->setResolution(72);
        Writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (Meta) {
            Lossless = Meta->EncodingQuality > 100;
            Writer->setTitle(QString::fromStdU16String(Meta->Title));
            Writer->setCreator(QString::fromStdU16String(Meta->Creator));
            if (Meta->PDFA) Writer->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
            if (!Meta->Author.empty() || !Meta->Subject.empty() || !Meta->Keywords.empty() || Meta->Creation != 0 ||
                Meta->Modified != 0 || !Meta->Producer.empty() || Meta->PDFA)
                Writer->setDocumentXmpMetadata(MakeXmp(*Meta));
        }
        return true;
    }

    TImpl() { RegisterPdfGlyphTexts(&Painter, &GlyphTexts); }
    ~TImpl() { RegisterPdfGlyphTexts(&Painter, nullptr); }
};

TPdfDocument::TPdfDocument() : FImpl(std::make_unique<TImpl>()) {}

TPdfDocument::~TPdfDocument() {
    FImpl->PageCanvas.reset();
    if (FImpl->Painter.isActive()) {
        TFastPdfDeflate fast;
        FImpl->Painter.end();
    }
    FImpl->Writer.reset();
    FImpl->FastDeflate.reset();
    // QSaveFile removes its temporary file when it is destroyed without a commit.
    if (FImpl->File && !FImpl->Closed) FImpl->File->cancelWriting();
}

std::unique_ptr<TPdfDocument> TPdfDocument::CreateOnFile(const String& FileName, const TPdfMetadata* Meta) {
    std::unique_ptr<TPdfDocument> d(new TPdfDocument());
    d->FImpl->File = std::make_unique<QSaveFile>(QString::fromStdU16String(FileName));
    if (!d->FImpl->File->open(QIODevice::WriteOnly)) return nullptr;
    // The writer writes into memory; Close mends the text maps and writes the file.
    d->FImpl->Buffer = std::make_unique<QBuffer>(&d->FImpl->Memory);
    if (!d->FImpl->Buffer->open(QIODevice::WriteOnly)) return nullptr;
    d->FImpl->Open(d->FImpl->Buffer.get(), Meta);
    return d;
}

std::unique_ptr<TPdfDocument> TPdfDocument::CreateInMemory(const TPdfMetadata* Meta) {
    std::unique_ptr<TPdfDocument> d(new TPdfDocument());
    d->FImpl->Buffer = std::make_unique<QBuffer>(&d->FImpl->Memory);
    if (!d->FImpl->Buffer->open(QIODevice::WriteOnly)) return nullptr;
    d->FImpl->Open(d->FImpl->Buffer.get(), Meta);
    return d;
}

TCanvas* TPdfDocument::BeginPage(float Width, float Height) {
    TImpl& m = *FImpl;
    if (m.Closed || m.PageCanvas || !(Width > 0) || !(Height > 0)) return nullptr;
    const QPageSize size(QSizeF(Width, Height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    m.Writer->setPageSize(size);
    m.Writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    auto fast = std::make_unique<TFastPdfDeflate>();
    if (m.Pages == 0) {
        if (!m.Painter.begin(m.Writer.get())) {
            m.Failed = true;
            return nullptr;
        }
    } else if (!m.Writer->newPage()) {
        m.Failed = true;
        return nullptr;
    }
    m.FastDeflate = std::move(fast);
    ++m.Pages;
    // Each page starts from a clean painter state, given back at EndPage.
    m.Painter.save();
    m.Painter.resetTransform();
    m.Painter.setClipping(false);
    m.Painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m.Painter.setRenderHint(QPainter::LosslessImageRendering, m.Lossless);
    m.PageCanvas = std::make_unique<TCanvas>(&m.Painter, ckPdf);
    return m.PageCanvas.get();
}

void TPdfDocument::EndPage() {
    if (!FImpl->PageCanvas) return;
    FImpl->PageCanvas.reset();
    if (FImpl->Painter.isActive()) FImpl->Painter.restore();
    FImpl->FastDeflate.reset();
}

bool TPdfDocument::Close() {
    TImpl& m = *FImpl;
    if (m.Closed) return false;
    EndPage();
    {
        TFastPdfDeflate fast;
        // A document without pages still gets one (empty) page: a PDF needs at least one.
        if (m.Pages == 0 && !m.Failed) {
            if (!m.Painter.begin(m.Writer.get())) m.Failed = true;
            else ++m.Pages;
        }
        if (m.Painter.isActive() && !m.Painter.end()) m.Failed = true;
        m.Writer.reset();
    }
    m.Closed = true;
    m.Buffer->close();
    if (m.Failed) {
        if (m.File) m.File->cancelWriting();
        return false;
    }
    // The writer's bytes are read in place; a copy is made only of a document whose maps were
    // mended, or for the caller of a document in memory.
    const std::string_view written(m.Memory.constData(), static_cast<size_t>(m.Memory.size()));
    std::string mended;
    const bool changed = MendPdfTextMapsInto(written, mended, &m.GlyphTexts);
    const std::string_view bytes = changed ? std::string_view(mended) : written;
    if (m.File) {
        const bool ok = m.File->write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        m.Memory = QByteArray();
        if (!ok) {
            m.File->cancelWriting();
            return false;
        }
        return m.File->commit();
    }
    m.Bytes = changed ? std::move(mended) : std::string(written);
    m.Memory = QByteArray();
    return true;
}

Integer TPdfDocument::PageCount() const { return FImpl->Pages; }

const std::string& TPdfDocument::Bytes() const { return FImpl->Bytes; }

}  // namespace fmx
