#include "fmx/Controls.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "fmx/GraphicsQt.h"

namespace fmx {

namespace {

QString ToQ(const String& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Widgets exist only inside a widget application: creating one elsewhere would abort.
bool WidgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

TControl* FocusedControl = nullptr;

// Widgets take whole pixels within Qt's widget size limit; a document area may be taller.
int WidgetCoord(float V) {
    constexpr float limit = 16777215.f;  // QWIDGETSIZE_MAX
    return int(std::lround(std::clamp(V, -limit, limit)));
}

void SetWidgetGeometry(QWidget* W, float Left, float Top, float Width, float Height) {
    W->setGeometry(WidgetCoord(Left), WidgetCoord(Top), WidgetCoord(Width), WidgetCoord(Height));
}

}  // namespace

struct TControl::TImpl {
    QPointer<QWidget> Widget;  // null without a widget application
};

// ---------------------------------------------------------------- TControl

TControl::TControl() : FImpl(std::make_unique<TImpl>()) {
    if (WidgetsAvailable()) {
        FImpl->Widget = new QWidget();
        FImpl->Widget->setGeometry(0, 0, int(FWidth), int(FHeight));
    }
}

TControl::~TControl() {
    if (FocusedControl == this) FocusedControl = nullptr;
    // Children are not owned: they lose their parent (and their widgets leave ours, so that
    // deleting our widget does not delete theirs).
    while (!FChildren.empty()) FChildren.back()->SetParent(nullptr);
    SetParent(nullptr);
    delete FImpl->Widget.data();
}

const rtl::TPropList& TControl::PublishedProperties() const {
    static const rtl::TPropList props = rtl::InheritProperties(rtl::TComponent::PublishedProperties(), {
        rtl::FloatProperty<TControl>(u"Left", &TControl::Left, &TControl::SetLeft, rtl::fkSingle),
        rtl::FloatProperty<TControl>(u"Top", &TControl::Top, &TControl::SetTop, rtl::fkSingle),
        rtl::FloatProperty<TControl>(u"Width", &TControl::Width, &TControl::SetWidth, rtl::fkSingle, -1),
        rtl::FloatProperty<TControl>(u"Height", &TControl::Height, &TControl::SetHeight, rtl::fkSingle, -1),
        rtl::BooleanProperty<TControl>(u"Visible", &TControl::Visible, &TControl::SetVisible, true),
        rtl::BooleanProperty<TControl>(u"Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
        rtl::BooleanProperty<TControl>(u"TabStop", &TControl::TabStop, &TControl::SetTabStop, false),
        rtl::Int64Property<TControl>(u"Tag", &TControl::Tag, &TControl::SetTag, 0),
    });
    return props;
}

void TControl::SetParent(TControl* Value) {
    if (Value == FParent) return;
    for (TControl* p = Value; p; p = p->FParent)
        if (p == this) return;  // would make a cycle
    if (FParent) {
        auto& list = FParent->FChildren;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = Value;
    if (FParent) FParent->FChildren.push_back(this);
    if (QWidget* w = FImpl->Widget.data()) {
        QWidget* pw = FParent ? FParent->FImpl->Widget.data() : nullptr;
        w->setParent(pw);
        SetWidgetGeometry(w, FLeft, FTop, FWidth, FHeight);
        w->setVisible(FVisible && pw);
    }
}

void TControl::SetBounds(float ALeft, float ATop, float AWidth, float AHeight) {
    const float oldWidth = FWidth, oldHeight = FHeight;
    FLeft = std::isfinite(ALeft) ? ALeft : 0;
    FTop = std::isfinite(ATop) ? ATop : 0;
    const float limit = MaxExtent();
    FWidth = std::isfinite(AWidth) ? std::clamp(AWidth, 0.f, limit) : 0;
    FHeight = std::isfinite(AHeight) ? std::clamp(AHeight, 0.f, limit) : 0;
    if (QWidget* w = FImpl->Widget.data())
        SetWidgetGeometry(w, FLeft, FTop, FWidth, FHeight);
    if (FWidth != oldWidth || FHeight != oldHeight) Resize();
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool Value) {
    FVisible = Value;
    if (!Value && FocusedControl == this) {
        FocusedControl = nullptr;
        DoExit();
    }
    if (QWidget* w = FImpl->Widget.data()) w->setVisible(Value && w->parentWidget());
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    if (QWidget* w = FImpl->Widget.data()) w->setEnabled(Value);
}

void TControl::SetCanFocus(bool Value) {
    FCanFocus = Value;
    if (QWidget* w = FImpl->Widget.data()) w->setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

bool TControl::CanFocus() const {
    if (!FEnabled || !FCanFocus) return false;
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetFocus() {
    if (!CanFocus() || FocusedControl == this) return;
    TControl* previous = FocusedControl;
    FocusedControl = this;
    if (QWidget* w = FImpl->Widget.data()) w->setFocus();
    if (previous) previous->DoExit();
    // The previous owner's DoExit may have moved the focus on; then this control never got it.
    if (FocusedControl == this) DoEnter();
}

bool TControl::IsFocused() const { return FocusedControl == this; }

TControl* TControl::Focused() { return FocusedControl; }

TPointF TControl::LocalToAbsolute(const TPointF& P) const {
    TPointF r = P;
    for (const TControl* c = this; c->FParent; c = c->FParent) {
        r.X += c->FLeft;
        r.Y += c->FTop;
    }
    return r;
}

TPointF TControl::AbsoluteToLocal(const TPointF& P) const {
    const TPointF origin = LocalToAbsolute({0, 0});
    return {P.X - origin.X, P.Y - origin.Y};
}

namespace {

const TControl* TopLevel(const TControl* Control) {
    while (Control->Parent()) Control = Control->Parent();
    return Control;
}

// Where the top-level control's (0, 0) lies on the screen.
TPointF ScreenOrigin(const TControl* Top) {
    if (QWidget* w = Top->Impl()->Widget.data())
        if (w->isVisible()) {
            const QPoint g = w->mapToGlobal(QPoint(0, 0));
            return {float(g.x()), float(g.y())};
        }
    return {Top->Left(), Top->Top()};
}

}  // namespace

TPointF TControl::LocalToScreen(const TPointF& P) const {
    const TPointF a = LocalToAbsolute(P);
    const TPointF o = ScreenOrigin(TopLevel(this));
    return {a.X + o.X, a.Y + o.Y};
}

TPointF TControl::ScreenToLocal(const TPointF& P) const {
    const TPointF o = ScreenOrigin(TopLevel(this));
    return AbsoluteToLocal({P.X - o.X, P.Y - o.Y});
}

void TControl::Repaint() {
    if (QWidget* w = FImpl->Widget.data()) w->update();
}

std::unique_ptr<TBitmap> TControl::MakeScreenshot() {
    const int w = int(std::lround(std::min(FWidth, float(MaxBitmapSize + 1)))),
              h = int(std::lround(std::min(FHeight, float(MaxBitmapSize + 1))));
    if (w <= 0 || h <= 0 || w > MaxBitmapSize || h > MaxBitmapSize) return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    if (QWidget* widget = FImpl->Widget.data()) {
        QImage img = widget->grab().toImage();
        if (!img.isNull()) {
            SetQtImage(*bmp, img);
            return bmp;
        }
    }
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        QPainter p(&img);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(0, 0, w - 1, h - 1);
        const String caption = PaintCaption();
        if (!caption.empty()) {
            p.setPen(FEnabled ? Qt::black : Qt::gray);
            p.drawText(QRect(2, 0, w - 4, h), Qt::AlignCenter, ToQ(caption));
        }
    }
    SetQtImage(*bmp, img);
    return bmp;
}

// ---------------------------------------------------------------- TButton, TEdit

TButton::TButton() {
    SetTabStop(true);
    if (WidgetsAvailable()) {
        delete FImpl->Widget.data();
        FImpl->Widget = new QPushButton();
        SetBounds(Left(), Top(), Width(), Height());
    }
}

const rtl::TPropList& TButton::PublishedProperties() const {
    static const rtl::TPropList props = rtl::InheritProperties(TControl::PublishedProperties(), {
        rtl::StringProperty<TButton>(u"Text", &TButton::Text, &TButton::SetText),
    });
    return props;
}

void TButton::SetText(const String& Value) {
    FText = Value;
    if (auto* b = qobject_cast<QPushButton*>(FImpl->Widget.data())) b->setText(ToQ(Value));
}

TEdit::TEdit() {
    SetTabStop(true);
    if (WidgetsAvailable()) {
        delete FImpl->Widget.data();
        FImpl->Widget = new QLineEdit();
        SetBounds(Left(), Top(), Width(), Height());
    }
}

const rtl::TPropList& TEdit::PublishedProperties() const {
    static const rtl::TPropList props = rtl::InheritProperties(TControl::PublishedProperties(), {
        rtl::StringProperty<TEdit>(u"Text", &TEdit::Text, &TEdit::SetText),
    });
    return props;
}

void TEdit::SetText(const String& Value) {
    FText = Value;
    if (auto* e = qobject_cast<QLineEdit*>(FImpl->Widget.data())) e->setText(ToQ(Value));
}

void RegisterControlClasses() {
    rtl::RegisterClass<TControl>();
    rtl::RegisterClass<TButton>();
    rtl::RegisterClass<TEdit>();
}

}  // namespace fmx
