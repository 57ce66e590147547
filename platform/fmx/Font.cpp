#include "fmx/Font.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace fmx {

namespace {

// A paint device of exactly 96 dpi: fonts resolved against it get their pixel size from
// their point size at that resolution, whatever the screen's or printer's resolution.
const QPaintDevice* FixedDpiDevice() {
    static QImage image = [] {
        QImage im(1, 1, QImage::Format_ARGB32_Premultiplied);
        im.setDotsPerMeterX(3780);  // 96.012 dpi; the device reports 96
        im.setDotsPerMeterY(3780);
        return im;
    }();
    return &image;
}

// Sizes beyond these make no sense on a page and only waste glyph caches.
constexpr float MinFontSize = 0.1f;
constexpr float MaxFontSize = 10000.0f;

int ReadI16(const QByteArray& t, int at) {
    return int16_t((uint8_t(t[at]) << 8) | uint8_t(t[at + 1]));
}
int ReadU16(const QByteArray& t, int at) { return (uint8_t(t[at]) << 8) | uint8_t(t[at + 1]); }

TFontMetrics ReadFontMetrics(const TFont& Font);

}  // namespace

QFont TFont::ToQFont() const {
    QFont f;
    f.setFamily(QString::fromStdU16String(FFamily));
    float size = std::isfinite(FSize) ? std::clamp(FSize, MinFontSize, MaxFontSize) : 12.0f;
    f.setPointSizeF(size * 72.0 / FixedFontDpi);
    f.setWeight(FStyle.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setItalic(FStyle.Contains(fsItalic));
    f.setUnderline(FStyle.Contains(fsUnderline));
    f.setStrikeOut(FStyle.Contains(fsStrikeOut));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return QFont(f, FixedDpiDevice());
}

TFontMetrics GetFontMetrics(const TFont& Font) {
    // Painting asks for the metrics of the same few fonts again and again; reading a font's
    // tables is not cheap. Fonts are used on the main thread only.
    struct TKey {
        String Family;
        float Size;
        uint64_t Style;
        bool operator<(const TKey& o) const {
            return std::tie(Family, Size, Style) < std::tie(o.Family, o.Size, o.Style);
        }
    };
    static std::map<TKey, TFontMetrics> cache;
    // A NaN would break the ordering of the keys; it measures as the default size anyway.
    const TKey key{Font.Family(), std::isfinite(Font.Size()) ? Font.Size() : 12.0f, Font.Style().ToMask()};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    return cache[key] = ReadFontMetrics(Font);
}

namespace {

TFontMetrics ReadFontMetrics(const TFont& Font) {
    QFont qf = Font.ToQFont();
    QFontMetricsF fm(qf);
    TFontMetrics m;
    m.Ascent = float(std::fabs(fm.ascent()));
    m.Descent = float(std::fabs(fm.descent()));
    QRawFont raw = QRawFont::fromFont(qf);
    if (!raw.isValid()) return m;
    m.Size = float(raw.pixelSize());
    QByteArray head = raw.fontTable("head");
    if (head.size() < 54) return m;
    int upem = ReadU16(head, 18);
    if (upem <= 0) return m;
    double k = raw.pixelSize() / upem;
    // post: underlinePosition (the top of the line, y up) and underlineThickness.
    QByteArray post = raw.fontTable("post");
    if (post.size() >= 12) {
        int pos = ReadI16(post, 8);
        int thick = ReadI16(post, 10);
        if (thick > 0) {
            m.UnderlineValid = true;
            m.UnderlineThickness = float(thick * k);
            m.UnderlinePosition = float(pos * k);
        }
    }
    // OS/2: yStrikeoutSize and yStrikeoutPosition (the top of the stroke, y up).
    QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 30) {
        int size = ReadI16(os2, 26);
        int pos = ReadI16(os2, 28);
        if (size > 0) {
            m.StrikeOutValid = true;
            m.StrikeOutThickness = float(size * k);
            m.StrikeOutPosition = float(pos * k);
        }
    }
    return m;
}

}  // namespace

}  // namespace fmx
