/*
 * Turns the canvas's brushes, matrix and shapes into QPainter calls. BeginScene opens a painter on
 * the device, or counts scenes on an outside one, and each drawing method asks Painter() for it
 * and returns quietly when there is none. Brushes, font and matrix live in the canvas, so they can
 * be set outside a scene; pen, brush and opacity reach the painter just before a shape is drawn.
 * Clipping lives in the painter alone, which is why SaveState has to read it from there. TPathData
 * wraps a Qt path that the canvas reads through TPathAccess.
 */
#include "fmx/Canvas.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "fmx/Bitmap.h"
#include "fmx/GraphicsQt.h"
#include "rtl/Threads.h"

namespace fmx {

// fromRgba keeps the alpha byte; building a QColor directly from the same number would make it
// opaque.
QColor ToQColor(TAlphaColor C) { return QColor::fromRgba(C); }

// Both sides use row vectors, so the nine elements are copied in the same order, without
// transposing.
QTransform ToQTransform(const TMatrix& M) {
    return QTransform(M.m11, M.m12, M.m13, M.m21, M.m22, M.m23, M.m31, M.m32, M.m33);
}

// Qt's doubles are narrowed to float here, so a matrix that is read and set again may come back
// slightly rounded.
TMatrix FromQTransform(const QTransform& T) {
    TMatrix M;
    M.m11 = float(T.m11());
    M.m12 = float(T.m12());
    M.m13 = float(T.m13());
    M.m21 = float(T.m21());
    M.m22 = float(T.m22());
    M.m23 = float(T.m23());
    M.m31 = float(T.m31());
    M.m32 = float(T.m32());
    M.m33 = float(T.m33());
    return M;
}

// ---------------------------------------------------------------- private parts

struct TPathData::TImpl {
    QPainterPath Path;
};

// The friend through which free functions reach the private Qt path. The reference it returns is
// valid only as long as the TPathData lives.
struct TPathAccess {
    static const QPainterPath& Path(const TPathData& P) { return P.FImpl->Path; }
};
const QPainterPath& QtPath(const TPathData& Path) { return TPathAccess::Path(Path); }

class TCanvasSaveState {
public:
    QTransform FMatrix;
    TBrush FFill;
    TStrokeBrush FStroke;
    TFont FFont;
    bool FClipping = false;
    QPainterPath FClipPath;  // in the coordinates of FMatrix
};

struct TCanvas::TImpl {
    std::unique_ptr<QPainter> OwnPainter;
    // The canvas's own matrix, without BaseTransform. It is kept between scenes and is what
    // Matrix() reports.
    QTransform Matrix;
    QTransform BaseTransform;  // the outside painter's transform when the canvas was made
    // Held by pointer so that a state handed out by SaveState keeps its address when the vector
    // grows.
    std::vector<std::unique_ptr<TCanvasSaveState>> States;
};

// ---------------------------------------------------------------- TPathData
// Qt measures arc angles counter-clockwise; the framework's are clockwise on the screen.
TPathData::TPathData() : FImpl(std::make_unique<TImpl>()) {}
// Copies the path itself, so the two objects never share a private part and FImpl is never null.
TPathData::TPathData(const TPathData& Source) : FImpl(std::make_unique<TImpl>(*Source.FImpl)) {}
TPathData& TPathData::operator=(const TPathData& Source) {
    if (this != &Source) *FImpl = *Source.FImpl;
    return *this;
}
TPathData::~TPathData() = default;

void TPathData::MoveTo(const TPointF& P) { FImpl->Path.moveTo(P.X, P.Y); }
void TPathData::LineTo(const TPointF& P) { FImpl->Path.lineTo(P.X, P.Y); }
void TPathData::CurveTo(const TPointF& C1, const TPointF& C2, const TPointF& EndPoint) {
    FImpl->Path.cubicTo(C1.X, C1.Y, C2.X, C2.Y, EndPoint.X, EndPoint.Y);
}
void TPathData::AddEllipse(const TRectF& R) { FImpl->Path.addEllipse(QRectF(R.Left, R.Top, R.Width(), R.Height())); }
// Adds an arc of the ellipse around Center. Both angles change sign for Qt: start 0 with sweep 90
// runs from the rightmost point down to the lowest one on the screen.
void TPathData::AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle) {
    QRectF box(Center.X - Radius.X, Center.Y - Radius.Y, 2 * Radius.X, 2 * Radius.Y);
    // On a path without elements Qt would draw a line from (0,0) to the arc, so the start point is
    // set first. On a path that has elements, arcTo joins the arc to the current point with a
    // line.
    if (FImpl->Path.elementCount() == 0)
        FImpl->Path.arcMoveTo(box, -StartAngle);
    FImpl->Path.arcTo(box, -StartAngle, -SweepAngle);
}
void TPathData::AddRectangle(const TRectF& R) { FImpl->Path.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height())); }
void TPathData::ClosePath() { FImpl->Path.closeSubpath(); }
void TPathData::Clear() { FImpl->Path.clear(); }
// Counts elements, so a path holding just one MoveTo is not empty, although Qt's own isEmpty would
// say it is.
bool TPathData::IsEmpty() const { return FImpl->Path.elementCount() == 0; }
// The bounds of the curves themselves, not of their control points, and without any stroke
// thickness.
TRectF TPathData::GetBounds() const {
    QRectF b = FImpl->Path.boundingRect();
    return {float(b.left()), float(b.top()), float(b.right()), float(b.bottom())};
}

// ---------------------------------------------------------------- TCanvas
TCanvas::TCanvas(QPaintDevice* Device, TCanvasKind Kind) : FDevice(Device), FKind(Kind), FImpl(std::make_unique<TImpl>()) {}

TCanvas::TCanvas(QPainter* Painter, TCanvasKind Kind)
    : FDevice(Painter ? Painter->device() : nullptr), FOuterPainter(Painter), FKind(Kind), FImpl(std::make_unique<TImpl>()) {
    // The caller may already have moved or scaled the painter. That transform is remembered, so
    // the canvas's identity matrix means the caller's coordinates.
    if (Painter) FImpl->BaseTransform = Painter->worldTransform();
}

// Closes a scene that is still open, so the device must outlive the canvas in that case. An
// outside painter is left to its owner.
TCanvas::~TCanvas() {
    if (FImpl->OwnPainter && FImpl->OwnPainter->isActive()) FImpl->OwnPainter->end();
}

QPainter* TCanvas::Painter() const {
    if (FOuterPainter) return FOuterPainter->isActive() ? FOuterPainter : nullptr;
    if (FImpl->OwnPainter && FImpl->OwnPainter->isActive()) return FImpl->OwnPainter.get();
    return nullptr;
}

float TCanvas::Scale() const { return FDevice ? float(FDevice->devicePixelRatioF()) : 1.0f; }

float TCanvas::Width() const {
    if (!FDevice) return 0;
    // An image reports its width in device pixels: 200 pixels at a ratio of 2 are 100 logical
    // units. Other devices' widths are used as they are.
    if (FDevice->devType() == QInternal::Image) return float(FDevice->width() / FDevice->devicePixelRatioF());
    return float(FDevice->width());
}

float TCanvas::Height() const {
    if (!FDevice) return 0;
    if (FDevice->devType() == QInternal::Image) return float(FDevice->height() / FDevice->devicePixelRatioF());
    return float(FDevice->height());
}

// The count rises only on success, so a call that returned false must not be paired with EndScene.
bool TCanvas::BeginScene() {
    rtl::CheckMainThread("a canvas scene");
    if (FOuterPainter) {
        if (!FOuterPainter->isActive()) return false;
        ++FSceneCount;
        return true;
    }
    if (FSceneCount == 0) {
        if (!FDevice) return false;
        // The device type is tested before the cast, which is valid only for a QImage.
        if (FDevice->devType() == QInternal::Image && static_cast<QImage*>(FDevice)->isNull()) return false;
        auto& own = FImpl->OwnPainter;
        if (!own) own = std::make_unique<QPainter>();
        if (!own->begin(FDevice)) return false;
        // begin() resets the painter's state, so the hints and the stored matrix are set again for
        // each outermost scene. BaseTransform plays no part, as it stays identity without an
        // outside painter.
        own->setRenderHint(QPainter::Antialiasing, true);
        own->setRenderHint(QPainter::TextAntialiasing, true);
        own->setWorldTransform(FImpl->Matrix);
    }
    ++FSceneCount;
    return true;
}

void TCanvas::EndScene() {
    // A surplus EndScene is ignored, so the count never goes below zero.
    if (FSceneCount <= 0) return;
    --FSceneCount;
    if (FSceneCount == 0 && FImpl->OwnPainter && FImpl->OwnPainter->isActive()) FImpl->OwnPainter->end();
}

namespace {
// The canvas matrix applies first, then the outside painter's. With M moving by 10 and Base
// scaling by 2, x = 1 becomes 11, then 22. Setting M alone would lose the caller's transform.
void ApplyMatrix(QPainter* p, const QTransform& M, const QTransform& Base) {
    if (p) p->setWorldTransform(M * Base);
}
}  // namespace

TMatrix TCanvas::Matrix() const { return FromQTransform(FImpl->Matrix); }

void TCanvas::SetMatrix(const TMatrix& M) {
    FImpl->Matrix = ToQTransform(M);
    ApplyMatrix(Painter(), FImpl->Matrix, FImpl->BaseTransform);
}

void TCanvas::MultiplyMatrix(const TMatrix& M) {
    // The order matters: with a current scale of 2, multiplying by a move of 5 puts x = 0 at 10,
    // not at 5.
    FImpl->Matrix = ToQTransform(M) * FImpl->Matrix;
    ApplyMatrix(Painter(), FImpl->Matrix, FImpl->BaseTransform);
}

TCanvasSaveState* TCanvas::SaveState() {
    auto s = std::make_unique<TCanvasSaveState>();
    s->FMatrix = FImpl->Matrix;
    s->FFill = FFill;
    s->FStroke = FStroke;
    s->FFont = FFont;
    // Clipping can be read only from an active painter. A state saved outside a scene records
    // none, so restoring it inside one switches clipping off.
    if (QPainter* p = Painter()) {
        s->FClipping = p->hasClipping();
        if (s->FClipping) s->FClipPath = p->clipPath();
    }
    FImpl->States.push_back(std::move(s));
    return FImpl->States.back().get();
}

void TCanvas::RestoreState(TCanvasSaveState* State) {
    // States are normally restored last-saved first, so the search starts at the end.
    auto& states = FImpl->States;
    auto it = std::find_if(states.rbegin(), states.rend(),
                           [State](const std::unique_ptr<TCanvasSaveState>& s) { return s.get() == State; });
    if (it == states.rend()) return;
    // Ownership is taken before the erase, which leaves the state alive while its fields are
    // copied back. Other states stay in the list, even those saved later.
    std::unique_ptr<TCanvasSaveState> s = std::move(*it);
    // Converts the reverse iterator to a forward one for the same element: with three states and a
    // match on the last, this is index 2.
    states.erase(std::next(it).base());
    FFill = s->FFill;
    FStroke = s->FStroke;
    FFont = s->FFont;
    FImpl->Matrix = s->FMatrix;
    // The matrix has to be back before the clip, because Qt reads the clip path in the coordinates
    // then in force.
    ApplyMatrix(Painter(), FImpl->Matrix, FImpl->BaseTransform);
    if (QPainter* p = Painter()) {
        if (s->FClipping)
            p->setClipPath(s->FClipPath, Qt::ReplaceClip);
        else
            p->setClipping(false);
    }
}

void TCanvas::IntersectClipRect(const TRectF& R) {
    QPainter* p = Painter();
    if (!p) return;
    QRectF r(R.Left, R.Top, R.Width(), R.Height());
    // normalized() turns a rectangle with negative width or height the right way round.
    if (p->hasClipping())
        p->setClipRect(r.normalized(), Qt::IntersectClip);
    else
        p->setClipRect(r.normalized(), Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRectF& R) {
    QPainter* p = Painter();
    if (!p) return;
    QPainterPath area;
    if (p->hasClipping()) {
        area = p->clipPath();
    } else {
        // Without clipping the whole device is visible: start from it, in logical coordinates.
        QRectF dev(0, 0, FDevice ? FDevice->width() : 0, FDevice ? FDevice->height() : 0);
        // Mapped as a polygon because, under a rotated matrix, the device's rectangle is no longer
        // upright in logical coordinates.
        area.addPolygon(p->combinedTransform().inverted().map(QPolygonF(dev)));
        area.closeSubpath();
    }
    QPainterPath hole;
    hole.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height()).normalized());
    // The area already includes the previous clip, so the result replaces it instead of being
    // intersected.
    p->setClipPath(area.subtracted(hole), Qt::ReplaceClip);
}

// Needs an active painter, which the callers check first. The brush is cleared so that outlines of
// closed shapes are not filled.
void TCanvas::ApplyPen(float Opacity) {
    QPainter* p = Painter();
    QPen pen(ToQColor(FStroke.Color()));
    // Qt treats a width of 0 as a cosmetic pen, one pixel wide whatever the matrix.
    pen.setWidthF(FStroke.Thickness());
    switch (FStroke.Dash()) {
        case sdSolid: pen.setStyle(Qt::SolidLine); break;
        case sdDash: pen.setStyle(Qt::DashLine); break;
        case sdDot: pen.setStyle(Qt::DotLine); break;
        case sdDashDot: pen.setStyle(Qt::DashDotLine); break;
        case sdDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    }
    pen.setCapStyle(FStroke.Cap() == scRound ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // The painter's opacity multiplies the colour's alpha: alpha 128 at 0.5 draws at about 64.
    p->setOpacity(std::clamp(Opacity, 0.0f, 1.0f));
}

// Needs an active painter and a brush other than bkNone, both checked by the callers. The pen is
// cleared so that fills get no outline.
void TCanvas::ApplyBrush(const TBrush& B, float Opacity) {
    QPainter* p = Painter();
    p->setPen(Qt::NoPen);
    if (B.Kind() == bkGradient) {
        // The positions are fractions of the filled shape's bounding box.
        const TGradient& g = B.Gradient();
        QLinearGradient lg(g.StartPosition.X, g.StartPosition.Y, g.StopPosition.X, g.StopPosition.Y);
        lg.setCoordinateMode(QGradient::ObjectMode);
        // Qt ignores stops outside 0..1, hence the clamp. Of two points at the same offset, the
        // later one wins.
        for (const TGradientPoint& pt : g.Points) lg.setColorAt(std::clamp(pt.Offset, 0.0f, 1.0f), ToQColor(pt.Color));
        p->setBrush(QBrush(lg));
    } else {
        p->setBrush(QBrush(ToQColor(B.Color())));
    }
    p->setOpacity(std::clamp(Opacity, 0.0f, 1.0f));
}

static QRectF QR(const TRectF& R) { return QRectF(R.Left, R.Top, R.Width(), R.Height()); }

static QPolygonF QPoly(const TPolygon& Points) {
    QPolygonF poly;
    poly.reserve(qsizetype(Points.size()));
    for (const TPointF& pt : Points) poly << QPointF(pt.X, pt.Y);
    return poly;
}

void TCanvas::FillRect(const TRectF& R, float Opacity) {
    if (!Painter() || FFill.Kind() == bkNone) return;
    ApplyBrush(FFill, Opacity);
    Painter()->drawRect(QR(R));
}

// The stroke is centred on the edge: a thickness of 2 reaches 1 unit outside R.
void TCanvas::DrawRect(const TRectF& R, float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone) return;
    ApplyPen(Opacity);
    Painter()->drawRect(QR(R));
}

void TCanvas::FillEllipse(const TRectF& R, float Opacity) {
    if (!Painter() || FFill.Kind() == bkNone) return;
    ApplyBrush(FFill, Opacity);
    Painter()->drawEllipse(QR(R));
}

void TCanvas::DrawEllipse(const TRectF& R, float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone) return;
    ApplyPen(Opacity);
    Painter()->drawEllipse(QR(R));
}

void TCanvas::FillPolygon(const TPolygon& Points, float Opacity) {
    if (!Painter() || FFill.Kind() == bkNone || Points.empty()) return;
    ApplyBrush(FFill, Opacity);
    Painter()->drawPolygon(QPoly(Points));
}

// Qt joins the last point to the first, so the outline is closed without repeating a point.
void TCanvas::DrawPolygon(const TPolygon& Points, float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone || Points.empty()) return;
    ApplyPen(Opacity);
    Painter()->drawPolygon(QPoly(Points));
}

// The path keeps Qt's default odd-even rule: where two of its figures overlap, the overlap stays
// unfilled.
void TCanvas::FillPath(const TPathData& Path, float Opacity) {
    if (!Painter() || FFill.Kind() == bkNone || Path.IsEmpty()) return;
    ApplyBrush(FFill, Opacity);
    Painter()->drawPath(QtPath(Path));
}

void TCanvas::DrawPath(const TPathData& Path, float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone || Path.IsEmpty()) return;
    ApplyPen(Opacity);
    Painter()->drawPath(QtPath(Path));
}

void TCanvas::DrawLine(const TPointF& P1, const TPointF& P2, float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone) return;
    ApplyPen(Opacity);
    Painter()->drawLine(QPointF(P1.X, P1.Y), QPointF(P2.X, P2.Y));
}

void TCanvas::DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle,
                      float Opacity) {
    if (!Painter() || FStroke.Kind() == bkNone) return;
    // A fresh path has no elements, so AddArc moves to the arc's start and no line leads to it.
    TPathData path;
    path.AddArc(Center, Radius, StartAngle, SweepAngle);
    ApplyPen(Opacity);
    Painter()->drawPath(QtPath(path));
}

void TCanvas::DrawBitmap(const TBitmap& Bitmap, const TRectF& Src, const TRectF& Dst, float Opacity, bool HighSpeed) {
    QPainter* p = Painter();
    const QImage& Image = QtImage(Bitmap);
    if (!p || Image.isNull()) return;
    p->setOpacity(std::clamp(Opacity, 0.0f, 1.0f));
    // The hint stays on the painter after the call, so it is set both ways each time.
    p->setRenderHint(QPainter::SmoothPixmapTransform, !HighSpeed);
    p->drawImage(QR(Dst), Image, QR(Src));
}

TPointF TCanvas::AlignToPixel(const TPointF& P) const {
    const QTransform& m = FImpl->Matrix;
    // Under scaling or rotation a shift in logical units would not match whole device pixels, so
    // the point is returned as it is.
    if (m.type() > QTransform::TxTranslate) return P;
    double s = Scale();
    // Rounds in device pixels with the translation included, then takes it off again. At scale 2
    // with a move of 0.25, 10.3 gives 21.1, rounds to 21, and returns 10.5 - 0.25 = 10.25.
    auto align = [s](float v, double d) { return float(std::nearbyint((v + d) * s) / s - d); };
    return {align(P.X, m.dx()), align(P.Y, m.dy())};
}

// One lock shared by all canvases, made on first use. It is recursive, so a thread may take it
// again but must release it as many times. The drawing methods do not take it themselves.
static std::recursive_mutex& CanvasLock() {
    static std::recursive_mutex m;
    return m;
}

void TCanvas::Lock() { CanvasLock().lock(); }
void TCanvas::Unlock() { CanvasLock().unlock(); }

}  // namespace fmx
