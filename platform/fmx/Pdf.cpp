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

#include <cmath>

#include "fmx/Canvas.h"

namespace fmx {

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

}  // namespace

struct TPdfDocument::TImpl {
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
};

TPdfDocument::TPdfDocument() : FImpl(std::make_unique<TImpl>()) {}

TPdfDocument::~TPdfDocument() {
    FImpl->PageCanvas.reset();
    if (FImpl->Painter.isActive()) FImpl->Painter.end();
    // QSaveFile removes its temporary file when it is destroyed without a commit.
    if (FImpl->File && !FImpl->Closed) FImpl->File->cancelWriting();
}

std::unique_ptr<TPdfDocument> TPdfDocument::CreateOnFile(const String& FileName, const TPdfMetadata* Meta) {
    std::unique_ptr<TPdfDocument> d(new TPdfDocument());
    d->FImpl->File = std::make_unique<QSaveFile>(QString::fromStdU16String(FileName));
    if (!d->FImpl->File->open(QIODevice::WriteOnly)) return nullptr;
    d->FImpl->Open(d->FImpl->File.get(), Meta);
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
    EndPage();
    // A document without pages still gets one (empty) page: a PDF needs at least one.
    if (m.Pages == 0 && !m.Failed) {
        if (!m.Painter.begin(m.Writer.get())) m.Failed = true;
        else ++m.Pages;
    }
    if (m.Painter.isActive() && !m.Painter.end()) m.Failed = true;
    m.Writer.reset();
    m.Closed = true;
    if (m.File) {
        if (m.Failed) {
            m.File->cancelWriting();
            return false;
        }
        return m.File->commit();
    }
    if (m.Buffer) {
        m.Buffer->close();
        m.Bytes.assign(m.Memory.constData(), static_cast<size_t>(m.Memory.size()));
    }
    return !m.Failed;
}

Integer TPdfDocument::PageCount() const { return FImpl->Pages; }

const std::string& TPdfDocument::Bytes() const { return FImpl->Bytes; }

}  // namespace fmx
