#include "fmx/Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

#include "fmx/FontQt.h"
#include "fmx/LruCache.h"
#include "fmx/ShapingQt.h"
#include "rtl/Threads.h"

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

float SaneSize(float Size) { return std::isfinite(Size) ? std::clamp(Size, MinFontSize, MaxFontSize) : 12.0f; }

int ReadI16(const QByteArray& t, int at) {
    return int16_t((uint8_t(t[at]) << 8) | uint8_t(t[at + 1]));
}
int ReadU16(const QByteArray& t, int at) { return (uint8_t(t[at]) << 8) | uint8_t(t[at + 1]); }

QFont MakeQFont(const String& Family, float Size, TFontStyles Style) {
    QFont f;
    f.setFamily(QString::fromStdU16String(Family));
    f.setPointSizeF(SaneSize(Size) * 72.0 / FixedFontDpi);
    f.setWeight(Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    f.setItalic(Style.Contains(fsItalic));
    f.setUnderline(Style.Contains(fsUnderline));
    f.setStrikeOut(Style.Contains(fsStrikeOut));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return QFont(f, FixedDpiDevice());
}

TFontMetrics ReadFontMetrics(const QFont& qf) {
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

// ---------------------------------------------------------------- the cache of resolved fonts

// Fonts are resolved once per family, size and style; painting asks for the same few fonts
// again and again. Bounded and least-recently-used, like the shaped-text cache.
struct TFontKey {
    String Family;
    uint32_t SizeBits;  // the exact float, after the sanity clamp
    uint32_t Style;
};
struct TFontKeyView {
    std::u16string_view Family;
    uint32_t SizeBits;
    uint32_t Style;
    bool operator==(const TFontKeyView&) const = default;
};
struct TFontKeyHash {
    std::size_t operator()(const TFontKeyView& k) const {
        return std::hash<std::u16string_view>()(k.Family) ^ (std::size_t(k.SizeBits) * 0x9E3779B97F4A7C15ull) ^
               (std::size_t(k.Style) << 7);
    }
};
TFontKeyView ViewOfFontKey(const TFontKey& k) { return {k.Family, k.SizeBits, k.Style}; }

using TFontCache = TLruCache<TFontKey, TFontKeyView, std::shared_ptr<const TResolvedFont>, TFontKeyHash,
                             std::equal_to<TFontKeyView>, &ViewOfFontKey>;

constexpr std::size_t MaxResolvedFonts = 512;

TFontCache& FontCache() {
    rtl::CheckMainThread("the font cache");
    static TFontCache cache(MaxResolvedFonts, MaxResolvedFonts);
    return cache;
}

uint64_t& Generation() {
    static uint64_t generation = 1;
    return generation;
}

// The caches hold what the installed fonts gave; when they change, everything is resolved
// and shaped again.
void WatchFontDatabase() {
    static bool watching = false;
    if (watching || !qGuiApp) return;
    watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ClearFontCaches(); });
}

std::shared_ptr<const TResolvedFont> Resolve(const String& Family, float Size, TFontStyles Style) {
    WatchFontDatabase();
    const float size = SaneSize(Size);
    const TFontKeyView view{Family, std::bit_cast<uint32_t>(size), uint32_t(Style.ToMask())};
    if (auto* found = FontCache().Find(view)) return *found;
    static uint64_t nextId = 0;
    auto r = std::make_shared<TResolvedFont>();
    r->Font = MakeQFont(Family, size, Style);
    r->Id = ++nextId;
    r->Generation = Generation();
    QFontMetricsF fm(r->Font);
    r->Ascent = float(fm.ascent());
    r->Descent = float(fm.descent());
    FontCache().Insert(TFontKey{Family, view.SizeBits, view.Style}, r, 1);
    return r;
}

}  // namespace

const TResolvedFont& TFont::Resolved() const {
    if (!FResolved || FResolved->Generation != Generation()) FResolved = Resolve(FFamily, FSize, FStyle);
    return *FResolved;
}

uint64_t FontCacheGeneration() { return Generation(); }

void ClearFontCaches() {
    ++Generation();
    FontCache().Clear();
    ClearShapedTextCache();
    ClearShapedWords();
}

TFontMetrics GetFontMetrics(const TFont& Font) {
    const TResolvedFont& r = Font.Resolved();
    if (!r.HaveMetrics) {
        r.Metrics = ReadFontMetrics(r.Font);
        r.HaveMetrics = true;
    }
    return r.Metrics;
}

}  // namespace fmx
