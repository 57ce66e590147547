#include "fmx/Controls.h"
#include "fmx/Capture.h"
#include "fmx/Cursor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"
#include "fmx/ControlsQt.h"
#include "fmx/DragDrop.h"
#include "fmx/GestureQt.h"
#include "fmx/Menus.h"
#include "fmx/GraphicsQt.h"
#include "fmx/InputQt.h"
#include "fmx/TextServiceQt.h"
#include "rtl/StringQt.h"
#include "rtl/Failures.h"

namespace fmx {

namespace {

// Widgets exist only inside a widget application: creating one elsewhere would abort.
bool WidgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

TControl* FocusedControl = nullptr;
TControl* CapturedControl = nullptr;
// The control widget that received the press of the mouse button now down (null when none is).
QPointer<QWidget> PressedWidget;

// Widgets take whole pixels within Qt's widget size limit; a document area may be taller.
int WidgetCoord(float V) {
    constexpr float limit = 16777215.f;  // QWIDGETSIZE_MAX
    return int(std::lround(std::clamp(V, -limit, limit)));
}

void SetWidgetGeometry(QWidget* W, float Left, float Top, float Width, float Height) {
    W->setGeometry(WidgetCoord(Left), WidgetCoord(Top), WidgetCoord(Width), WidgetCoord(Height));
}

}  // namespace

// ---------------------------------------------------------------- Qt input

Word VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers) {
    const bool keypad = Modifiers & Qt::KeypadModifier;
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return keypad ? Word(vkNumpad0 + (QtKey - Qt::Key_0)) : Word(QtKey);  // the same codes as the framework's
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return Word(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return Word(vkF1 + (QtKey - Qt::Key_F1));
    if (keypad) {
        switch (QtKey) {
            case Qt::Key_Asterisk: return vkMultiply;
            case Qt::Key_Plus: return vkAdd;
            case Qt::Key_Minus: return vkSubtract;
            // The keypad's decimal key types the locale's separator, a period or a comma.
            case Qt::Key_Period:
            case Qt::Key_Comma: return vkDecimal;
            case Qt::Key_Slash: return vkDivide;
            default: break;  // the keypad's navigation keys (NumLock off) are the ordinary ones
        }
    }
    switch (QtKey) {
        case Qt::Key_Backspace: return vkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vkReturn;
        case Qt::Key_Shift: return vkShift;
        case Qt::Key_Control: return vkControl;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return vkMenu;
        case Qt::Key_Pause: return vkPause;
        case Qt::Key_CapsLock: return vkCapital;
        case Qt::Key_Escape: return vkEscape;
        case Qt::Key_Space: return vkSpace;
        case Qt::Key_PageUp: return vkPrior;
        case Qt::Key_PageDown: return vkNext;
        case Qt::Key_End: return vkEnd;
        case Qt::Key_Home: return vkHome;
        case Qt::Key_Left: return vkLeft;
        case Qt::Key_Up: return vkUp;
        case Qt::Key_Right: return vkRight;
        case Qt::Key_Down: return vkDown;
        case Qt::Key_Print:
        case Qt::Key_SysReq: return vkSnapshot;
        case Qt::Key_Insert: return vkInsert;
        case Qt::Key_Delete: return vkDelete;
        case Qt::Key_Meta:
        case Qt::Key_Super_L: return vkLWin;
        case Qt::Key_Super_R: return vkRWin;
        case Qt::Key_Menu: return vkApps;
        case Qt::Key_NumLock: return vkNumLock;
        case Qt::Key_ScrollLock: return vkScroll;
        default: return 0;
    }
}

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }
bool IsControlChar(char16_t C) { return C < 0x20 || (C >= 0x7F && C <= 0x9F); }

}  // namespace

std::vector<TKeyCall> KeyCallsFromQt(int QtKey, Qt::KeyboardModifiers Modifiers, std::u16string_view Text) {
    std::vector<TKeyCall> calls{{VirtualKeyFromQt(QtKey, Modifiers), 0}};
    const bool ctrl = Modifiers & Qt::ControlModifier, alt = Modifiers & Qt::AltModifier;
    const bool tabKey = QtKey == Qt::Key_Tab || QtKey == Qt::Key_Backtab;
    std::vector<char16_t> typed;
    if (tabKey) {
        // Tab types its character whatever text the desktop gives it, but not as a shortcut.
        if (!ctrl && !alt) typed.push_back(u'\t');
    } else if (ctrl == alt) {
        for (size_t i = 0; i < Text.size(); ++i) {
            const char16_t c = Text[i];
            if (IsHighSurrogate(c)) {
                if (i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
                    typed.push_back(c);
                    typed.push_back(Text[++i]);
                }
            } else if (!IsLowSurrogate(c) && !IsControlChar(c)) {
                typed.push_back(c);
            }
        }
    }
    for (size_t i = 0; i < typed.size(); ++i) {
        if (i == 0)
            calls.front().KeyChar = typed[i];
        else
            calls.push_back({0, typed[i]});
    }
    return calls;
}

TShiftState KeyShiftStateFromQt(int QtKey, Qt::KeyboardModifiers Modifiers) {
    TShiftState shift = ShiftStateFromQt(Modifiers, Qt::NoButton);
    if (QtKey == Qt::Key_Backtab) shift.Include(ssShift);
    return shift;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons, bool Touch, bool Double) {
    TShiftState s;
    if (Modifiers & Qt::ShiftModifier) s.Include(ssShift);
    if (Modifiers & Qt::AltModifier) s.Include(ssAlt);
    if (Modifiers & Qt::ControlModifier) s.Include(ssCtrl);
    if (Modifiers & Qt::MetaModifier) s.Include(ssCommand);
    if (Buttons & Qt::LeftButton) s.Include(ssLeft);
    if (Buttons & Qt::RightButton) s.Include(ssRight);
    if (Buttons & Qt::MiddleButton) s.Include(ssMiddle);
    if (Touch) s.Include(ssTouch);
    if (Double) s.Include(ssDouble);
    return s;
}

bool MouseButtonFromQt(Qt::MouseButton Button, TMouseButton& Result) {
    switch (Button) {
        case Qt::LeftButton: Result = mbLeft; return true;
        case Qt::RightButton: Result = mbRight; return true;
        case Qt::MiddleButton: Result = mbMiddle; return true;
        default: return false;
    }
}

namespace {

// The widget of a plain control inside a widget application: hands Qt's input and focus events
// to the control. The widget of a control that is not hit-testable ignores the mouse, which Qt
// then offers to the parent widget (a widget attribute would hide the children from the mouse
// too, and embedded controls live inside the document area).
class TControlWidget : public QWidget {
public:
    explicit TControlWidget(TControl* AOwner) : FOwner(AOwner) {}

protected:
    bool event(QEvent* Event) override {
        // Tab and Shift+Tab are keys of the control (tab navigation inside a document), not
        // Qt's focus chain.
        // Touch gestures go to the nearest scroll box (the document controls).
        if (Event->type() == QEvent::Gesture) {
            DeliverGesturesFromQt(FOwner, static_cast<QGestureEvent*>(Event));
            return true;
        }
        // A key the control handles itself is not taken by a shortcut of its window (the
        // window's menus show the same keys): accepting the override sends it on as a key press.
        if (Event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(Event);
            const QString text = key->text();
            const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
            const TKeyCall call = KeyCallsFromQt(key->key(), key->modifiers(), units).front();
            bool wanted = false;
            Guard([&] { wanted = FOwner->WantsShortcutKey(call.Key, call.KeyChar, KeyShiftStateFromQt(key->key(), key->modifiers())); });
            if (wanted) {
                key->accept();
                return true;
            }
        }
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                keyPressEvent(key);
                return true;
            }
        }
        return QWidget::event(Event);
    }
    // Every entry from Qt guards the control's handler: an exception from the engine ends the
    // event, never the program.
    void mousePressEvent(QMouseEvent* Event) override { Press(Event, false); }
    void mouseDoubleClickEvent(QMouseEvent* Event) override {
        if (!Press(Event, true)) return;
        Guard([&] { FOwner->DblClick(); });
    }
    void mouseMoveEvent(QMouseEvent* Event) override {
        if (!FOwner->HitTest()) return Event->ignore();
        const QPointF p = Event->position();
        Guard([&] { FOwner->MouseMove(Shift(Event, false), float(p.x()), float(p.y())); });
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (Event->buttons() == Qt::NoButton) PressedWidget = nullptr;
        if (!FOwner->HitTest()) return Event->ignore();
        TMouseButton button;
        if (!MouseButtonFromQt(Event->button(), button)) return;
        const QPointF p = Event->position();
        Guard([&] { FOwner->MouseUp(button, Shift(Event, false), float(p.x()), float(p.y())); });
    }
    void enterEvent(QEnterEvent* Event) override {
        QWidget::enterEvent(Event);
        Guard([&] { FOwner->DoMouseEnter(); });
    }
    void leaveEvent(QEvent* Event) override {
        QWidget::leaveEvent(Event);
        Guard([&] { FOwner->DoMouseLeave(); });
    }
    void wheelEvent(QWheelEvent* Event) override {
        if (!FOwner->HitTest()) return Event->ignore();
        const QPoint delta = Event->angleDelta();
        TShiftState shift = ShiftStateFromQt(Event->modifiers(), Event->buttons());
        Integer steps = delta.y();
        if (delta.y() == 0 && delta.x() != 0) {
            shift.Include(ssHorizontal);
            steps = delta.x();
        }
        bool handled = false;
        if (steps != 0) Guard([&] { FOwner->MouseWheel(shift, steps, handled); });
        Event->setAccepted(handled);
    }
    void keyPressEvent(QKeyEvent* Event) override {
        const QString text = Event->text();
        const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        const TShiftState shift = KeyShiftStateFromQt(Event->key(), Event->modifiers());
        bool handled = false;
        for (TKeyCall call : KeyCallsFromQt(Event->key(), Event->modifiers(), units)) {
            const TKeyCall before = call;
            // The control may destroy itself in a handler; then nothing more reaches it.
            QPointer<QWidget> self(this);
            Guard([&] { FOwner->KeyDown(call.Key, call.KeyChar, shift); });
            if (!self) return;
            handled = handled || !(call == before);
        }
        // A key the control left as it was goes on to the parent widget.
        Event->setAccepted(handled);
    }
    void keyReleaseEvent(QKeyEvent* Event) override {
        // Auto-repeat sends releases between the repeated presses; only the real release counts.
        if (Event->isAutoRepeat()) return Event->ignore();
        const QString text = Event->text();
        const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        // The release names the key and the character its press typed first.
        TKeyCall call = KeyCallsFromQt(Event->key(), Event->modifiers(), units).front();
        const TKeyCall before = call;
        Guard([&] { FOwner->KeyUp(call.Key, call.KeyChar, KeyShiftStateFromQt(Event->key(), Event->modifiers())); });
        Event->setAccepted(!(call == before));
    }
    // Drags over a control that takes drops: the dragged data in the framework's terms, the
    // operation the control answers becomes Qt's drop action (none: the drop is refused).
    void dragEnterEvent(QDragEnterEvent* Event) override {
        const TDragObject data = DragObjectOf(Event);
        const QPointF p = Event->position();
        Guard([&] { FOwner->DragEnter(data, TPointF{float(p.x()), float(p.y())}); });
        AnswerDrag(Event, data);
    }
    void dragMoveEvent(QDragMoveEvent* Event) override { AnswerDrag(Event, DragObjectOf(Event)); }
    void dragLeaveEvent(QDragLeaveEvent* Event) override {
        (void)Event;
        FDragOperation = TDragOperation::None;
        Guard([&] { FOwner->DragLeave(); });
    }
    void dropEvent(QDropEvent* Event) override {
        if (FDragOperation == TDragOperation::None) return Event->ignore();
        const TDragObject data = DragObjectOf(Event);
        const QPointF p = Event->position();
        Event->setDropAction(QtDropAction(FDragOperation));
        Event->accept();
        FDragOperation = TDragOperation::None;
        Guard([&] { FOwner->DragDrop(data, TPointF{float(p.x()), float(p.y())}); });
    }
    void paintEvent(QPaintEvent* Event) override {
        (void)Event;
        QPainter painter(this);
        TCanvas canvas(&painter, ckScreen);
        TCanvas* saved = FOwner->TempCanvas();
        FOwner->SetTempCanvas(&canvas);
        try {
            FOwner->Paint();
        } catch (...) {
            // Nothing may leave a Qt event handler; what failed to paint stays unpainted and the
            // error is reported.
            rtl::EventLoopError();
        }
        FOwner->SetTempCanvas(saved);
    }
    void focusInEvent(QFocusEvent* Event) override {
        QWidget::focusInEvent(Event);
        if (!FOwner->IsFocused()) Guard([&] { FOwner->SetFocus(); });
    }
    // Input methods reach the widget only while the control has a text service (the service
    // enables them on the widget); their compositions and questions go to the service.
    void inputMethodEvent(QInputMethodEvent* Event) override {
        bool taken = false;
        Guard([&] { taken = HandleInputMethodEvent(FOwner, *Event); });
        if (taken)
            Event->accept();
        else
            QWidget::inputMethodEvent(Event);
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override {
        QVariant answer;
        Guard([&] { answer = InputMethodQueryFor(FOwner, Query); });
        return answer.isValid() ? answer : QWidget::inputMethodQuery(Query);
    }

private:
    // The dragged data: the source control when the drag started in this program, the local
    // files of a file list (other addresses are left out: nothing is fetched), the text, a
    // picture.
    static TDragObject DragObjectOf(const QDropEvent* Event) {
        TDragObject d;
        if (auto* w = dynamic_cast<TControlWidget*>(Event->source())) d.Source = w->FOwner;
        const QMimeData* mime = Event->mimeData();
        if (!mime) return d;
        if (mime->hasUrls())
            for (const QUrl& url : mime->urls())
                if (url.isLocalFile()) {
                    const QString path = url.toLocalFile();
                    d.Files.emplace_back(reinterpret_cast<const char16_t*>(path.utf16()), size_t(path.size()));
                }
        if (mime->hasText()) {
            const QString text = mime->text();
            d.Text.assign(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        }
        if (mime->hasImage()) {
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            if (!image.isNull()) {
                d.Bitmap = std::make_unique<TBitmap>();
                SetQtImage(*d.Bitmap, image);
            }
        }
        return d;
    }
    static Qt::DropAction QtDropAction(TDragOperation Operation) {
        switch (Operation) {
            case TDragOperation::Move: return Qt::MoveAction;
            case TDragOperation::Copy: return Qt::CopyAction;
            case TDragOperation::Link: return Qt::LinkAction;
            default: return Qt::IgnoreAction;
        }
    }
    void AnswerDrag(QDragMoveEvent* Event, const TDragObject& Data) {
        const QPointF p = Event->position();
        TDragOperation op = TDragOperation::None;
        Guard([&] { FOwner->DragOver(Data, TPointF{float(p.x()), float(p.y())}, op); });
        FDragOperation = op;
        if (op == TDragOperation::None) return Event->ignore();
        Event->setDropAction(QtDropAction(op));
        Event->accept();
    }
    static bool IsTouch(const QMouseEvent* Event) {
        const QInputDevice* device = Event->device();
        return device && device->type() == QInputDevice::DeviceType::TouchScreen;
    }
    static TShiftState Shift(const QMouseEvent* Event, bool Double) {
        return ShiftStateFromQt(Event->modifiers(), Event->buttons(), IsTouch(Event), Double);
    }
    // Whether the press reached the control.
    bool Press(QMouseEvent* Event, bool Double) {
        if (!FOwner->HitTest()) {
            Event->ignore();
            return false;
        }
        TMouseButton button;
        if (!MouseButtonFromQt(Event->button(), button)) return false;
        if (Event->buttons() == Event->button()) PressedWidget = this;
        const QPointF p = Event->position();
        Guard([&] {
            // A press focuses the control, as the framework does, before the control sees it.
            FOwner->SetFocus();
            FOwner->MouseDown(button, Shift(Event, Double), float(p.x()), float(p.y()));
        });
        return true;
    }
    template <class F>
    static void Guard(F&& Body) {
        try {
            Body();
        } catch (...) {
            // Nothing may leave a Qt event handler: the error is reported.
            rtl::EventLoopError();
        }
    }
    TControl* FOwner;
    TDragOperation FDragOperation = TDragOperation::None;
};

}  // namespace

struct TControl::TImpl {
    QPointer<QWidget> Widget;  // null without a widget application
    // The measuring canvas of a control shown in a window (ShowInWindow) and its device.
    std::unique_ptr<QImage> SceneImage;
    std::unique_ptr<TCanvas> SceneCanvas;
};

// ---------------------------------------------------------------- TControl

TControl::TControl() : FImpl(std::make_unique<TImpl>()) {
    if (WidgetsAvailable()) {
        FImpl->Widget = new TControlWidget(this);
        FImpl->Widget->setFocusPolicy(Qt::StrongFocus);
        // Moves without a button reach the control too (hover, cursors).
        FImpl->Widget->setMouseTracking(true);
        FImpl->Widget->setGeometry(0, 0, int(FWidth), int(FHeight));
    }
}

TControl::~TControl() {
    if (FocusedControl == this) FocusedControl = nullptr;
    ReleaseMouse(this);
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

void TControl::BringToFront() {
    if (FParent) {
        auto& list = FParent->FChildren;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }
    if (QWidget* w = FImpl->Widget.data()) w->raise();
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

void TControl::MouseMove(TShiftState Shift, float X, float Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::DoMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::DragEnter(const TDragObject& Data, const TPointF& Point) {
    if (OnDragEnter) OnDragEnter(this, Data, Point);
}

void TControl::DragOver(const TDragObject& Data, const TPointF& Point, TDragOperation& Operation) {
    if (OnDragOver) OnDragOver(this, Data, Point, Operation);
}

void TControl::SetAcceptsDrops(bool Value) {
    FAcceptsDrops = Value;
    if (FImpl->Widget) FImpl->Widget->setAcceptDrops(Value);
}

void TControl::DragLeave() {
    if (OnDragLeave) OnDragLeave(this);
}

void TControl::DragDrop(const TDragObject& Data, const TPointF& Point) {
    if (OnDragDrop) OnDragDrop(this, Data, Point);
}

void TControl::DragEnd() {
    if (OnDragEnd) OnDragEnd(this);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetVisible(bool Value) {
    FVisible = Value;
    if (!Value) ReleaseMouse(this);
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

Qt::CursorShape QtCursorShape(TCursor Value) {
    switch (Value) {
        case crNone: return Qt::BlankCursor;
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crSizeNESW: return Qt::SizeBDiagCursor;
        case crSizeNS: return Qt::SizeVerCursor;
        case crSizeNWSE: return Qt::SizeFDiagCursor;
        case crSizeWE: return Qt::SizeHorCursor;
        case crUpArrow: return Qt::UpArrowCursor;
        case crHourGlass:
        case crSQLWait: return Qt::WaitCursor;
        case crDrag:
        case crMultiDrag: return Qt::DragCopyCursor;
        case crNoDrop:
        case crNo: return Qt::ForbiddenCursor;
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crAppStart: return Qt::BusyCursor;
        case crHelp: return Qt::WhatsThisCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    if (QWidget* w = FImpl->Widget.data()) {
        if (Value == crDefault)
            w->unsetCursor();
        else
            w->setCursor(QtCursorShape(Value));
    }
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

void CaptureMouse(TControl* Control) {
    if (CapturedControl == Control) return;
    if (CapturedControl) ReleaseMouse(CapturedControl);
    CapturedControl = Control;
    if (!Control) return;
    if (QWidget* w = Control->Impl()->Widget.data(); w && w->isVisible()) {
        // Taken while a button is down, the mouse's release reaches this widget, not the one
        // the press reached: gestures that one's recognisers began from the press end now.
        if (QWidget* pressed = PressedWidget.data();
            pressed && pressed != w && QGuiApplication::mouseButtons() != Qt::NoButton)
            EndGesturesOfPress(pressed, w);
        w->grabMouse();
    }
}

void ReleaseMouse(TControl* Control) {
    if (!Control || CapturedControl != Control) return;
    CapturedControl = nullptr;
    if (QWidget* w = Control->Impl()->Widget.data(); w && QWidget::mouseGrabber() == w) w->releaseMouse();
}

TControl* MouseCaptureControl() { return CapturedControl; }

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

TCanvas* TControl::SceneCanvas() const {
    const TControl* top = this;
    while (top->FParent) top = top->FParent;
    return top->FImpl->SceneCanvas.get();
}

bool ShowInWindow(TControl* Control, const String& Title) {
    if (!Control || Control->Parent()) return false;
    QWidget* w = Control->Impl()->Widget.data();
    if (!w) return false;
    TControl::TImpl* impl = Control->Impl();
    if (!impl->SceneCanvas) {
        impl->SceneImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        impl->SceneCanvas = std::make_unique<TCanvas>(impl->SceneImage.get(), ckScreen);
    }
    w->setWindowTitle(rtl::ToQString(Title));
    SetWidgetGeometry(w, Control->Left(), Control->Top(), Control->Width(), Control->Height());
    w->show();
    return true;
}

// ---------------------------------------------------------------- hosting in an application's widget

namespace {

// Keeps a hosted control the size of its host: every resize of the host is the control's
// SetBounds (so the control's own Resize runs, as for a window it was shown in).
class THostSizeFilter : public QObject {
public:
    THostSizeFilter(QObject* Parent, TControl* Control) : QObject(Parent), FControl(Control) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Resize && FControl) {
            auto* host = static_cast<QWidget*>(Watched);
            const QSize size = host->size();
            try {
                FControl->SetBounds(0, 0, float(size.width()), float(size.height()));
            } catch (...) {
                rtl::EventLoopError();  // nothing may leave a Qt event handler
            }
        }
        return false;
    }
    TControl* FControl;
};

}  // namespace

bool HostControlInWidget(TControl* Control, QWidget* Host) {
    if (!Control || !Host || Control->Parent()) return false;
    QWidget* w = Control->Impl()->Widget.data();
    if (!w) return false;
    TControl::TImpl* impl = Control->Impl();
    if (!impl->SceneCanvas) {
        impl->SceneImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        impl->SceneCanvas = std::make_unique<TCanvas>(impl->SceneImage.get(), ckScreen);
    }
    w->setParent(Host);
    Host->installEventFilter(new THostSizeFilter(w, Control));
    Control->SetBounds(0, 0, float(Host->width()), float(Host->height()));
    w->show();
    return true;
}

void TControl::Repaint() {
    if (QWidget* w = FImpl->Widget.data()) w->update();
}

void TControl::RepaintRect(const TRectF& R) {
    QWidget* w = FImpl->Widget.data();
    if (!w || !std::isfinite(R.Left) || !std::isfinite(R.Top) || !std::isfinite(R.Right) || !std::isfinite(R.Bottom))
        return;
    // Whole pixels that cover R inside the widget (clamped first: R may reach far beyond it);
    // Qt repaints the children of the widget that lie in the part.
    const QRectF area(w->rect());
    const QRectF part = QRectF(QPointF(R.Left, R.Top), QPointF(R.Right, R.Bottom)).normalized() & area;
    if (!part.isEmpty()) w->update(part.toAlignedRect());
}

void TControl::BeginUpdate() {
    if (FUpdateCount++ == 0)
        if (QWidget* w = FImpl->Widget.data()) w->setUpdatesEnabled(false);
}

void TControl::EndUpdate() {
    if (FUpdateCount == 0) return;
    // Enabling the widget's updates again asks for its repaint.
    if (--FUpdateCount == 0)
        if (QWidget* w = FImpl->Widget.data()) w->setUpdatesEnabled(true);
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
            p.drawText(QRect(2, 0, w - 4, h), Qt::AlignCenter, rtl::ToQString(caption));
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
    if (auto* b = qobject_cast<QPushButton*>(FImpl->Widget.data())) b->setText(rtl::ToQString(Value));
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
    if (auto* e = qobject_cast<QLineEdit*>(FImpl->Widget.data())) e->setText(rtl::ToQString(Value));
}

QWidget* ControlWidget(const TControl* Control) { return Control ? Control->Impl()->Widget.data() : nullptr; }

void RegisterControlClasses() {
    rtl::RegisterClass<TControl>();
    rtl::RegisterClass<TButton>();
    rtl::RegisterClass<TEdit>();
}

}  // namespace fmx
