/*
 * Turns SVG text into something a painter can draw. SetSource copies the XML through a filter,
 * takes the natural size from the root element and loads the copy into a QSvgRenderer; a failure
 * at any step leaves the document without a renderer. Render and RasterizeSvg both draw through
 * RenderSvg, which does nothing for such a document. RasterizeSvg first shrinks the requested size
 * with the two fit functions, so that the bitmap keeps within its side and area limits.
 */
#include "fmx/Svg.h"

#include "fmx/Canvas.h"
#include "fmx/GraphicsQt.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace fmx {

namespace {

// A length of the root element in pixels at 96 per inch; false for relative units
// (percentages, font sizes) and for text that is not a length.
bool ParseLength(QStringView text, double& px) {
    QString s = text.trimmed().toString();
    static const struct { const char* unit; double factor; } units[] = {
        {"px", 1.0}, {"pt", 96.0 / 72.0}, {"pc", 16.0}, {"mm", 96.0 / 25.4}, {"cm", 96.0 / 2.54}, {"in", 96.0},
    };
    // A bare number counts as pixels. "72pt" loses its unit and gives 72 * 96 / 72 = 96; "50%" and
    // "2em" match no unit here, fail as numbers and return false with px untouched.
    double factor = 1.0;
    for (const auto& u : units) {
        if (s.endsWith(QLatin1String(u.unit), Qt::CaseInsensitive)) {
            // Relies on all units in the table having two letters.
            s.chop(2);
            factor = u.factor;
            break;
        }
    }
    bool ok = false;
    double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0) return false;
    px = v * factor;
    return true;
}

bool ParseViewBox(QStringView text, QSizeF& size) {
    QString s = text.toString();
    // Commas and runs of blanks both separate the numbers: "0,0, 200 100" gives 200 by 100. The
    // first two parts must be present but their values are not used.
    s.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = s.simplified().split(QLatin1Char(' '));
    if (parts.size() != 4) return false;
    bool ok1 = false, ok2 = false;
    double w = parts[2].toDouble(&ok1), h = parts[3].toDouble(&ok2);
    if (!ok1 || !ok2 || !std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) return false;
    size = QSizeF(w, h);
    return true;
}

// A link the renderer may follow: a fragment of the same document or inline data.
bool IsLocalReference(QStringView value) {
    QStringView v = value.trimmed();
    // "#shape" and "DATA:..." pass; a file name, a web address or an empty value does not.
    return v.startsWith(QLatin1Char('#')) || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Copies the document for the renderer without document type declaration and without any
// link (href, xlink:href) that leads outside the document; finds the root element's size.
// An empty result means the text is not well-formed XML.
QByteArray PrepareForRenderer(const QString& source, QSizeF& natural, bool& hasNatural) {
    QByteArray out;
    QXmlStreamReader r(source);
    QXmlStreamWriter w(&out);
    bool root = true;
    hasNatural = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            w.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Declared first, the namespaces keep their prefixes (and the default namespace).
            for (const auto& ns : r.namespaceDeclarations()) {
                if (ns.prefix().isEmpty()) w.writeDefaultNamespace(ns.namespaceUri().toString());
                else w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            }
            w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
            const QXmlStreamAttributes attrs = r.attributes();
            for (const auto& a : attrs) {
                // name() is the local name without its prefix, so this one test covers href and
                // xlink:href.
                if (a.name() == QLatin1String("href") && !IsLocalReference(a.value())) continue;
                w.writeAttribute(a);
            }
            if (root) {
                root = false;
                double wpx = 0, hpx = 0;
                QSizeF vb;
                bool haveVB = ParseViewBox(attrs.value(QLatin1String("viewBox")), vb);
                bool haveW = ParseLength(attrs.value(QLatin1String("width")), wpx);
                bool haveH = ParseLength(attrs.value(QLatin1String("height")), hpx);
                if (haveW || haveH || haveVB) {
                    hasNatural = true;
                    // Each side falls back to the viewBox by itself: width "1in", no height and a
                    // viewBox of 50 by 40 give 96 by 40. A side found in neither place is 0.
                    natural = QSizeF(haveW ? wpx : (haveVB ? vb.width() : 0), haveH ? hpx : (haveVB ? vb.height() : 0));
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA()) w.writeCDATA(r.text().toString());
            else w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
        // These are left out of the copy. With the document type gone, a reference to an entity it
        // declared could not be resolved there anyway.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
        default:
            break;
        }
    }
    // An error can come after much has been written; the partial copy is dropped.
    if (r.hasError()) return {};
    return out;
}

}  // namespace

// Scales by the longer side and keeps the proportions: 4000 by 1000 with M 2000 becomes 2000 by
// 500. A very thin side can round to 0, as with 10000 by 1 and M 1000, so callers must check
// again.
void FitIntoSquare(Integer& W, Integer& H, Integer M) {
    if (W <= M && H <= M) return;
    double k = double(M) / double(std::max(W, H));
    W = static_cast<Integer>(std::nearbyint(W * k));
    H = static_cast<Integer>(std::nearbyint(H * k));
}

void FitIntoArea(Integer& W, Integer& H, Int64 MaxArea) {
    if (W <= 0 || H <= 0 || Int64(W) * H <= MaxArea) return;
    // Both sides shrink by the root of the area ratio: 400 by 100 with a limit of 10000 gives a
    // factor of 0.5 and 200 by 50. The area is computed in 64 bits, as the product of two sides
    // can overflow an Integer.
    const double k = std::sqrt(double(MaxArea) / (double(W) * double(H)));
    W = std::max<Integer>(1, static_cast<Integer>(std::floor(W * k)));
    H = std::max<Integer>(1, static_cast<Integer>(std::floor(H * k)));
    // A side held at 1 leaves the other to take the whole area.
    if (Int64(W) * H > MaxArea) {
        // For 10000 by 1 with a limit of 100 the steps above give 1000 by 1, still too large; the
        // long side then becomes 100 / 1 = 100.
        if (W >= H) W = static_cast<Integer>(MaxArea / H);
        else H = static_cast<Integer>(MaxArea / W);
    }
}

TSvgDocument::TSvgDocument() = default;
TSvgDocument::~TSvgDocument() = default;

void TSvgDocument::SetSource(const String& ASource) {
    FSource = ASource;
    // The old renderer and size go first, so text that is empty or fails to load leaves an invalid
    // document of size 0 and not the previous picture.
    FRenderer.reset();
    FNaturalWidth = FNaturalHeight = 0;
    if (!FSource.empty()) {
        bool hasNatural = false;
        QSizeF natural;
        QByteArray prepared = PrepareForRenderer(QString::fromStdU16String(FSource), natural, hasNatural);
        if (!prepared.isEmpty()) {
            auto renderer = std::make_unique<QSvgRenderer>();
            // The picture fills the target rectangle exactly; keeping the proportions is up to the
            // caller.
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
            if (renderer->load(prepared)) {
                const QSizeF size = hasNatural ? natural : QSizeF(renderer->defaultSize());
                FNaturalWidth = size.width();
                FNaturalHeight = size.height();
                FRenderer = std::move(renderer);
            }
        }
    }
    // Fires after a failed load too, when renderer and size are already final.
    if (OnChange) OnChange(this);
}

bool TSvgDocument::IsValid() const { return FRenderer && FRenderer->isValid(); }

// Gives the free function RenderSvg the document's renderer, or null when the document is not
// valid.
struct TSvgAccess {
    static QSvgRenderer* Renderer(const TSvgDocument& D) { return D.IsValid() ? D.FRenderer.get() : nullptr; }
};

void RenderSvg(const TSvgDocument& Svg, QPainter& Painter, const QRectF& Dst, double Opacity) {
    QSvgRenderer* renderer = TSvgAccess::Renderer(Svg);
    if (!renderer || Dst.isEmpty()) return;
    Painter.save();
    // Multiplies with the opacity already set: 0.5 on a painter at 0.5 draws at 0.25. Save and
    // restore keep the change from the caller.
    Painter.setOpacity(Painter.opacity() * Opacity);
    renderer->render(&Painter, Dst);
    Painter.restore();
}

void TSvgDocument::Render(TCanvas* Canvas, const TRectF& Dst, double Opacity) const {
    if (QPainter* p = Canvas ? Canvas->Painter() : nullptr)
        RenderSvg(*this, *p, QRectF(Dst.Left, Dst.Top, Dst.Width(), Dst.Height()), Opacity);
}

QImage RasterizeSvg(const TSvgDocument& Svg, Integer Width, Integer Height, double Opacity) {
    if (Width <= 0 || Height <= 0) return {};
    FitIntoSquare(Width, Height, MaxBitmapSize);
    FitIntoArea(Width, Height, MaxBitmapArea);
    // Checked again because FitIntoSquare can round a thin side down to 0.
    if (Width <= 0 || Height <= 0) return {};
    QImage img(Width, Height, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    // A new QImage has undefined pixels, so it is cleared before drawing. An invalid document
    // therefore gives a fully transparent image, not a null one.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    RenderSvg(Svg, p, QRectF(0, 0, Width, Height), Opacity);
    p.end();
    return img;
}

}  // namespace fmx
