#include "fmx/TextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace fmx {

namespace {

constexpr float Eps = 0.001f;

// Characters (or the high surrogates of the planes) whose strong direction is right-to-left,
// and the marks and embeddings that open right-to-left runs.
bool IsRTLUnit(Char c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067 || c == 0x061C ||
           (c >= 0xD802 && c <= 0xD803) || (c >= 0xD83A && c <= 0xD83B);
}

}  // namespace

TTextLayout::TTextLayout() = default;
TTextLayout::~TTextLayout() = default;

void TTextLayout::SetText(const String& Value) {
    if (Value == FText) return;
    FText = Value;
    FLayout.reset();
}

void TTextLayout::SetFont(const TFont& Value) {
    if (Value == FFont) return;
    FFont = Value;
    FLayout.reset();
}

void TTextLayout::SetMaxSize(const TPointF& Value) { FMaxSize = Value; }

void TTextLayout::SetRightToLeft(bool Value) {
    if (Value == FRightToLeft) return;
    FRightToLeft = Value;
    FLayout.reset();
}

void TTextLayout::Prepare() const {
    if (FLayout) return;
    // A soft hyphen inside a line is invisible and takes no room; Qt would leave a gap of a
    // hyphen's width where it stands (and not draw it), which would put the drawn glyphs out of
    // step with the measured ones. A word joiner is its zero-width stand-in of one unit.
    QString s = QString::fromStdU16String(FText);
    for (QChar& c : s)
        if (c.unicode() == 0x00AD) c = QChar(0x2060);
    FHasRTL = std::any_of(FText.begin(), FText.end(), IsRTLUnit);
    FLayout = std::make_unique<QTextLayout>(s, FFont.ToQFont());
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    opt.setTextDirection(FRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    FLayout->setTextOption(opt);
    FLayout->setCacheEnabled(true);
    FLayout->beginLayout();
    // Line separators in the text would end the line; whatever follows goes on further lines
    // below, so every unit has a place.
    qreal y = 0;
    for (;;) {
        QTextLine line = FLayout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(65535);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
    }
    FLayout->endLayout();
}

// The x of the text's left edge relative to TopLeft: leading is the start side of the reading
// direction, trailing the end side.
float TTextLayout::OffsetX() const {
    Prepare();
    float w = 0;
    for (int i = 0; i < FLayout->lineCount(); ++i) w = std::max(w, float(FLayout->lineAt(i).horizontalAdvance()));
    float free = FMaxSize.X - w;
    switch (FHorizontalAlign) {
        case taCenter: return free / 2;
        case taLeading: return FRightToLeft ? free : 0;
        case taTrailing: return FRightToLeft ? 0 : free;
    }
    return 0;
}

TRectF TTextLayout::TextRect() const {
    Prepare();
    float w = 0, h = 0;
    for (int i = 0; i < FLayout->lineCount(); ++i) {
        QTextLine line = FLayout->lineAt(i);
        w = std::max(w, float(line.horizontalAdvance()));
        h += float(line.ascent() + line.descent());
    }
    if (FLayout->lineCount() == 0) {
        QFontMetricsF fm(FFont.ToQFont());
        h = float(fm.ascent() + fm.descent());
    }
    float top = FTopLeft.Y;
    if (FVerticalAlign == taCenter)
        top += (FMaxSize.Y - h) / 2;
    else if (FVerticalAlign == taTrailing)
        top += FMaxSize.Y - h;
    float left = FTopLeft.X + OffsetX();
    return {left, top, left + w, top + h};
}

float TTextLayout::Baseline() const {
    Prepare();
    if (FLayout->lineCount() > 0) return float(FLayout->lineAt(0).ascent());
    return float(QFontMetricsF(FFont.ToQFont()).ascent());
}

bool TTextLayout::IsSimple() const {
    Prepare();
    return !FRightToLeft && !FHasRTL && FLayout->lineCount() <= 1;
}

// The visual extent of the cluster that starts at the valid cursor position I, relative to
// the text's left edge. Qt's cursor edges split ligatures fairly, but at the border of two
// direction runs both edges of a character can come back as the run's end; the glyph
// positions then tell where it was really put.
TTextLayout::TExtent TTextLayout::UnitExtent(Integer I) const {
    QTextLine line = FLayout->lineForTextPosition(I);
    if (!line.isValid()) return {0, 0};
    int a = I, b = I;
    float lead = float(line.cursorToX(&a, QTextLine::Leading));
    float trail = float(line.cursorToX(&b, QTextLine::Trailing));
    TExtent e{std::min(lead, trail), std::max(lead, trail)};
    if (e.Right - e.Left > Eps) return e;
    int next = FLayout->nextCursorPosition(I);
    const QList<QGlyphRun> runs = FLayout->glyphRuns(I, std::max(1, next - I));
    float lo = 0, hi = 0;
    bool any = false;
    for (const QGlyphRun& run : runs) {
        const QList<QPointF> pos = run.positions();
        const QList<QPointF> adv = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype k = 0; k < pos.size() && k < adv.size(); ++k) {
            float x1 = float(pos[k].x()), x2 = float(pos[k].x() + adv[k].x());
            lo = any ? std::min(lo, x1) : x1;
            hi = any ? std::max(hi, x2) : x2;
            any = true;
        }
    }
    if (any && std::fabs(lo - lead) > 0.01f) return {lo, hi};
    return e;
}

std::vector<TRectF> TTextLayout::RegionForRange(Integer Pos, Integer Length) const {
    Prepare();
    std::vector<TRectF> result;
    const Integer n = Integer(FText.size());
    if (Length <= 0 || n == 0) return result;
    Integer s = std::clamp(Pos, 0, n);
    Integer e = Integer(std::clamp<int64_t>(int64_t(Pos) + Length, 0, n));
    if (s >= e) return result;
    while (s > 0 && !FLayout->isValidCursorPosition(s)) --s;
    while (e < n && !FLayout->isValidCursorPosition(e)) ++e;
    const float dx = FTopLeft.X + OffsetX();
    const TRectF box = TextRect();
    if (s == 0 && e == n && FLayout->lineCount() == 1) {
        // The clusters of a line tile it: the whole text is one piece, whatever its directions.
        result.push_back(box);
        return result;
    }
    if (IsSimple()) {
        QTextLine line = FLayout->lineAt(0);
        int a = s, b = e;
        float x1 = float(line.cursorToX(&a)), x2 = float(line.cursorToX(&b));
        if (x2 < x1) std::swap(x1, x2);
        result.push_back({dx + x1, box.Top, dx + x2, box.Bottom});
        return result;
    }
    std::vector<TExtent> ext;
    for (Integer i = s; i < e; ++i)
        if (FLayout->isValidCursorPosition(i)) ext.push_back(UnitExtent(i));
    std::sort(ext.begin(), ext.end(), [](const TExtent& x, const TExtent& y) { return x.Left < y.Left; });
    std::vector<TExtent> merged;
    for (const TExtent& x : ext) {
        if (!merged.empty() && x.Left <= merged.back().Right + Eps)
            merged.back().Right = std::max(merged.back().Right, x.Right);
        else
            merged.push_back(x);
    }
    for (const TExtent& x : merged) result.push_back({dx + x.Left, box.Top, dx + x.Right, box.Bottom});
    return result;
}

Integer TTextLayout::PositionAtPoint(const TPointF& P) const {
    Prepare();
    if (FLayout->lineCount() == 0) return 0;
    QTextLine line = FLayout->lineAt(0);
    return line.xToCursor(P.X - (FTopLeft.X + OffsetX()), QTextLine::CursorBetweenCharacters);
}

Integer TTextLayout::FitCount(float Width) const {
    Prepare();
    const Integer n = Integer(FText.size());
    if (n == 0 || FLayout->lineCount() == 0) return 0;
    if (IsSimple()) {
        QTextLine line = FLayout->lineAt(0);
        int p = line.xToCursor(Width, QTextLine::CursorBetweenCharacters);
        auto xOf = [&line](int pos) { return float(line.cursorToX(&pos)); };
        while (p > 0 && xOf(p) > Width + Eps) p = FLayout->previousCursorPosition(p);
        for (;;) {
            int q = FLayout->nextCursorPosition(p);
            if (q <= p || q > n || xOf(q) > Width + Eps) break;
            p = q;
        }
        return p;
    }
    // Right-to-left runs put the leading characters anywhere on the line (at its right end
    // for right-to-left text), so their positions say nothing about the room they take: whole
    // clusters from the start fit while the sum of their widths stays within the width.
    Integer p = 0;
    float used = 0;
    while (p < n) {
        Integer q = FLayout->nextCursorPosition(p);
        if (q <= p) break;
        const TExtent e = UnitExtent(p);
        used += e.Right - e.Left;
        if (used > Width + Eps) break;
        p = q;
    }
    return p;
}

void TTextLayout::RenderLayout(TCanvas* Canvas) const {
    if (!Canvas) return;
    QPainter* p = Canvas->Painter();
    if (!p) return;
    Prepare();
    const TRectF box = TextRect();
    p->setOpacity(1);
    p->setPen(ToQColor(FColor));
    p->setBrush(Qt::NoBrush);
    FLayout->draw(p, QPointF(box.Left, box.Top));
}

}  // namespace fmx
