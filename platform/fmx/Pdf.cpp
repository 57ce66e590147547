// PDF documents over Qt's PDF writer.
#include "fmx/Pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <dlfcn.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "fmx/Canvas.h"

// ---- How fast Qt's PDF engine compresses.
//
// Qt's PDF engine compresses every page's content stream, font and picture with zlib at its
// default level, and offers no setting for it: with text pages that took some 40 % of an
// export. While a PDF document of ours is being written, the thread writing it has zlib start
// streams asked for at the default level at the fastest level instead (deflateInit_, through
// which Qt starts them, is taken here and handed on to zlib's own): the streams stay ordinary
// Flate streams that every reader decodes, somewhat larger. Other threads, and this thread
// outside an export, get exactly what they ask for.
namespace {
thread_local int PdfFastDeflate = 0;
}  // namespace

extern "C" int deflateInit_(z_streamp Stream, int Level, const char* Version, int StreamSize) {
    using TDeflateInit = int (*)(z_streamp, int, const char*, int);
    static const TDeflateInit zlibOwn = reinterpret_cast<TDeflateInit>(dlsym(RTLD_NEXT, "deflateInit_"));
    if (!zlibOwn) return Z_VERSION_ERROR;
    if (PdfFastDeflate > 0 && Level == Z_DEFAULT_COMPRESSION) Level = Z_BEST_SPEED;
    return zlibOwn(Stream, Level, Version, StreamSize);
}

namespace fmx {

// ---- Keeping the heap's memory while a PDF is written.
//
// Qt's PDF engine reads each page's content back in pieces into new buffers to compress it, and
// frees the page's buffers when the next page begins. With the C library's default policy the
// freed memory at the top of the heap went back to the system each time and the next page's
// buffers faulted fresh zeroed pages in again: most of the time Qt spent writing a page went to
// that churn, more than to compressing. While a document is being written the heap keeps up to
// 64 MiB of freed memory and serves blocks up to 32 MiB itself (what the library's own
// adjustment reaches at most); when the last document in writing is closed or dropped, the
// library's default limits (128 KiB each) are set again and the free memory is returned, so
// memory goes back at least as eagerly as before (the library no longer raises the limits by
// itself once they were set).
namespace {
std::mutex PdfHeapMutex;
int PdfHeapWriters = 0;
}  // namespace

struct TPdfHeapKept {
    TPdfHeapKept() {
        std::lock_guard<std::mutex> lock(PdfHeapMutex);
        if (PdfHeapWriters++ == 0) {
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        }
    }
    ~TPdfHeapKept() {
        std::lock_guard<std::mutex> lock(PdfHeapMutex);
        if (--PdfHeapWriters == 0) {
            mallopt(M_TRIM_THRESHOLD, 128 * 1024);
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            malloc_trim(0);
        }
    }
    TPdfHeapKept(const TPdfHeapKept&) = delete;
    TPdfHeapKept& operator=(const TPdfHeapKept&) = delete;
};

// While one lives, this thread's default-level zlib streams use the fastest level.
struct TFastPdfDeflate {
    TFastPdfDeflate() { ++PdfFastDeflate; }
    ~TFastPdfDeflate() { --PdfFastDeflate; }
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
// font's character map read backwards). A contextual form of an Arabic letter, a ligature of
// Latin letters, is mapped there from a presentation form (U+FB00 to U+FDFF, U+FE70 to U+FEFC),
// which is what a reader would then copy and search. Each font's map (a ToUnicode CMap, written
// uncompressed) is read back after the writer has finished, and every presentation form in it
// is replaced by the letters it stands for (its compatibility decomposition); the objects after
// a map that changed move, and the cross-reference table is written with their new places.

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

// The CMap with presentation forms replaced, or empty when nothing is to be replaced.
std::string MendedToUnicodeMap(std::string_view CMap) {
    std::map<unsigned, std::u16string> map;
    if (!ReadToUnicodeMap(CMap, map)) return {};
    bool changed = false;
    for (auto& [glyph, text] : map) {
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
bool MendPdfTextMapsInto(std::string_view Pdf, std::string& Out) {
    static constexpr std::string_view Marker = "/CIDInit /ProcSet findresource begin";
    static constexpr std::string_view StreamHead = " >>\nstream\n";
    struct TEdit {
        std::size_t Start, End;  // of the object's bytes replaced
        std::string Bytes;
    };
    std::vector<TEdit> edits;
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
        const std::string cmap = MendedToUnicodeMap(Pdf.substr(at, length));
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
    return MendPdfTextMapsInto(Pdf, mended) ? mended : Pdf;
}

struct TPdfDocument::TImpl {
    // From the first page to Close (Qt compresses each page as the next begins, the fonts and
    // the last page at the end).
    std::unique_ptr<TFastPdfDeflate> FastDeflate;
    // From the first page until Close has written the file.
    std::unique_ptr<TPdfHeapKept> HeapKept;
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

    void StartWriting() {
        HeapKept = std::make_unique<TPdfHeapKept>();
        FastDeflate = std::make_unique<TFastPdfDeflate>();
    }
};

TPdfDocument::TPdfDocument() : FImpl(std::make_unique<TImpl>()) {}

TPdfDocument::~TPdfDocument() {
    FImpl->PageCanvas.reset();
    if (FImpl->Painter.isActive()) FImpl->Painter.end();
    FImpl->Writer.reset();
    FImpl->FastDeflate.reset();
    FImpl->HeapKept.reset();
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
    if (m.Pages == 0) {
        m.StartWriting();
        if (!m.Painter.begin(m.Writer.get())) {
            m.Failed = true;
            return nullptr;
        }
    } else if (!m.Writer->newPage()) {
        m.Failed = true;
        return nullptr;
    }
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
}

bool TPdfDocument::Close() {
    TImpl& m = *FImpl;
    if (m.Closed) return false;
    // The heap's usual policy again once the file is written.
    struct THeapBack {
        TImpl& M;
        ~THeapBack() { M.HeapKept.reset(); }
    } heapBack{m};
    EndPage();
    // A document without pages still gets one (empty) page: a PDF needs at least one.
    if (m.Pages == 0 && !m.Failed) {
        m.StartWriting();
        if (!m.Painter.begin(m.Writer.get())) m.Failed = true;
        else ++m.Pages;
    }
    if (m.Painter.isActive() && !m.Painter.end()) m.Failed = true;
    m.Writer.reset();
    m.FastDeflate.reset();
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
    const bool changed = MendPdfTextMapsInto(written, mended);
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
