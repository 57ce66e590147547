#include "fmx/TextService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <string_view>

#include "fmx/Controls.h"
#include "fmx/ControlsQt.h"
#include "fmx/InputQt.h"
#include "fmx/TextServiceQt.h"
#include "rtl/StringQt.h"

namespace fmx {

namespace {

// The service of a control shown by a widget: the widget takes input methods while the service
// lives, and the input method hears of every change of the text or caret the control gives it
// (it asks again through the widget's input-method queries).
class TQtTextService : public TTextService {
public:
    TQtTextService(TControl* AOwner, bool AMultiLine) : TTextService(AOwner, AMultiLine), FWidget(ControlWidget(AOwner)) {
        if (FWidget) FWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    ~TQtTextService() override {
        if (FWidget) FWidget->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    String ClassName() const override { return u"TQtTextService"; }
    void SetCaretPosition(const TPointF& Value) override {
        TTextService::SetCaretPosition(Value);
        Notify();
    }
    void SetText(const String& Value) override {
        TTextService::SetText(Value);
        Notify();
    }

private:
    void Notify() {
        if (!FWidget || !FWidget->hasFocus()) return;
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->update(Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition | Qt::ImCursorRectangle);
    }
    QPointer<QWidget> FWidget;
};

ITextInput* TextInputOf(TControl* Control) { return dynamic_cast<ITextInput*>(Control); }

}  // namespace

// ---------------------------------------------------------------- TTextService

void TTextService::SetMarkedText(const String& Text, std::vector<TMarkedTextAttribute> Attributes) {
    Attributes.resize(Text.size(), TMarkedTextAttribute::Input);
    FMarkedText = Text;
    FMarkedTextAttributes = std::move(Attributes);
    FMarkedTextCursor = -1;
}

void TTextService::SetMarkedTextCursor(Integer Value) {
    FMarkedTextCursor = Value >= 0 && size_t(Value) <= FMarkedText.size() ? Value : -1;
}

std::unique_ptr<TTextService> CreatePlatformTextService(rtl::TObject* Owner, bool MultiLine) {
    // Input methods reach only the widgets of a widget application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* control = dynamic_cast<TControl*>(Owner);
    if (!control || !ControlWidget(control)) return nullptr;
    return std::make_unique<TQtTextService>(control, MultiLine);
}

// ---------------------------------------------------------------- Qt's events and queries

TMarkedTextAttribute MarkedTextAttributeFromQt(const QTextCharFormat& Format) {
    if (Format.hasProperty(QTextFormat::BackgroundBrush) && Format.background().style() != Qt::NoBrush)
        return TMarkedTextAttribute::TargetConverted;
    switch (Format.underlineStyle()) {
        case QTextCharFormat::WaveUnderline:
        case QTextCharFormat::SpellCheckUnderline:
        case QTextCharFormat::DotLine: return TMarkedTextAttribute::InputError;
        case QTextCharFormat::DashUnderline:
        case QTextCharFormat::DashDotLine:
        case QTextCharFormat::DashDotDotLine: return TMarkedTextAttribute::Input;
        case QTextCharFormat::SingleUnderline: return TMarkedTextAttribute::Converted;
        default: return TMarkedTextAttribute::Input;
    }
}

std::vector<TMarkedTextAttribute> MarkedTextAttributesFromQt(const QInputMethodEvent& Event) {
    const qsizetype n = Event.preeditString().size();
    std::vector<TMarkedTextAttribute> result(size_t(n), TMarkedTextAttribute::Input);
    for (const QInputMethodEvent::Attribute& a : Event.attributes()) {
        if (a.type != QInputMethodEvent::TextFormat) continue;
        const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        // Ranges come from the input method: clip them to the preedit string.
        const qsizetype start = std::clamp<qsizetype>(a.start, 0, n);
        const qsizetype end = std::clamp<qsizetype>(qsizetype(int64_t(a.start) + std::max(a.length, 0)), 0, n);
        const TMarkedTextAttribute attr = MarkedTextAttributeFromQt(format);
        for (qsizetype i = start; i < end; ++i) result[size_t(i)] = attr;
    }
    return result;
}

bool HandleInputMethodEvent(TControl* Control, const QInputMethodEvent& Event) {
    ITextInput* input = TextInputOf(Control);
    TTextService* service = input ? input->GetTextService() : nullptr;
    if (!service) return false;
    const bool wasComposing = service->HasMarkedText();
    const String commit = rtl::FromQString(Event.commitString());
    const String preedit = rtl::FromQString(Event.preeditString());
    if (!commit.empty()) {
        // The composition ends in the committed text, which is typed as if from the keyboard.
        service->SetMarkedText({}, {});
        // The control may destroy itself in a key handler (its widget goes with it); then
        // nothing more reaches it.
        QPointer<QWidget> widget(ControlWidget(Control));
        const bool hasWidget = !widget.isNull();
        for (TKeyCall call : KeyCallsFromQt(0, Qt::NoModifier, commit)) {
            if (call.KeyChar == 0) continue;
            Control->KeyDown(call.Key, call.KeyChar, TShiftState{});
            if (hasWidget && widget.isNull()) return true;
        }
    }
    const bool composing = !preedit.empty();
    if (composing && !service->HasMarkedText()) input->StartIMEInput();
    service->SetMarkedText(preedit, MarkedTextAttributesFromQt(Event));
    // The input method's cursor in the composition, when it places one (the last one given
    // counts; a hidden cursor, length 0, still tells where the caret belongs).
    for (const QInputMethodEvent::Attribute& a : Event.attributes())
        if (a.type == QInputMethodEvent::Cursor) service->SetMarkedTextCursor(Integer(a.start));
    if (wasComposing && !composing) input->EndIMEInput();
    input->IMEStateUpdated();
    return true;
}

QVariant InputMethodQueryFor(TControl* Control, Qt::InputMethodQuery Query) {
    ITextInput* input = TextInputOf(Control);
    TTextService* service = input ? input->GetTextService() : nullptr;
    if (!service) return {};
    const String text = service->Text();
    const int length = int(std::min<size_t>(text.size(), size_t(INT32_MAX)));
    const int cursor = int(std::clamp<float>(service->CaretPosition().X, 0.f, float(length)));
    switch (Query) {
        case Qt::ImEnabled: return true;
        case Qt::ImHints: return int(service->MultiLine() ? Qt::ImhMultiLine : Qt::ImhNone);
        case Qt::ImCursorRectangle: {
            const TRectF r = input->GetCaretRect();
            return QRectF(r.Left, r.Top, r.Width(), r.Height());
        }
        case Qt::ImSurroundingText: return rtl::ToQString(text);
        case Qt::ImCursorPosition: return cursor;
        case Qt::ImAnchorPosition: {
            // The selection's other end; the caret is at the end of a selection made forwards
            // and at its start otherwise.
            Integer selStart = 0, selLength = 0;
            input->GetSelectionBounds(selStart, selLength);
            if (selLength <= 0) return cursor;
            const int start = std::clamp(int(selStart), 0, length);
            const int end = std::clamp(int(int64_t(selStart) + selLength), 0, length);
            return cursor == start ? end : start;
        }
        default: return {};
    }
}

}  // namespace fmx
