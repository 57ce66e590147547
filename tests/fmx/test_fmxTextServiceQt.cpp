// The Qt side of the text-input service: Qt's preedit formats as marked-text attributes, the
// input-method events handed to a control that takes text input, and the answers to Qt's
// input-method queries.
#include <gtest/gtest.h>

#include <QBrush>
#include <QRectF>
#include <string>
#include <vector>

#include "fmx/Controls.h"
#include "fmx/TextServiceQt.h"

using namespace fmx;

namespace {

using A = TMarkedTextAttribute;

QTextCharFormat Underlined(QTextCharFormat::UnderlineStyle Style) {
    QTextCharFormat f;
    f.setUnderlineStyle(Style);
    return f;
}

QInputMethodEvent::Attribute Format(int Start, int Length, const QTextCharFormat& F) {
    return {QInputMethodEvent::TextFormat, Start, Length, F};
}

// A control that takes text input: its key presses, and what the input handling told it, logged.
class TInputControl : public TControl, public ITextInput {
public:
    TTextService Service{this, true};
    bool HasService = true;
    Integer SelStart = 0, SelLength = 0;
    std::vector<std::string> Log;

    void KeyDown(Word& Key, char16_t& KeyChar, TShiftState Shift) override {
        Log.push_back("key " + std::to_string(Key) + " " + std::to_string(int(KeyChar)) + (Shift.Empty() ? "" : " shift"));
        KeyChar = 0;
    }
    TTextService* GetTextService() override { return HasService ? &Service : nullptr; }
    TRectF GetCaretRect() override { return {12, 30, 13, 48}; }
    void GetSelectionBounds(Integer& Start, Integer& Length) override {
        Start = SelStart;
        Length = SelLength;
    }
    void StartIMEInput() override { Log.push_back("start"); }
    void EndIMEInput() override { Log.push_back("end"); }
    void IMEStateUpdated() override { Log.push_back("updated"); }
};

std::string Marked(const TTextService& S) {
    const String text = S.MarkedText();
    std::string r(text.begin(), text.end());
    for (A a : S.MarkedTextAttributes()) r += " " + std::to_string(int(a));
    return r;
}

}  // namespace

TEST(FmxTextServiceQt, PreeditFormatsBecomeAttributes) {
    QTextCharFormat highlighted = Underlined(QTextCharFormat::SingleUnderline);
    highlighted.setBackground(QBrush(Qt::darkBlue));
    struct Case {
        QTextCharFormat F;
        A Want;
    };
    const Case cases[] = {
        {QTextCharFormat(), A::Input},
        {Underlined(QTextCharFormat::DashUnderline), A::Input},
        {Underlined(QTextCharFormat::DashDotLine), A::Input},
        {Underlined(QTextCharFormat::DashDotDotLine), A::Input},
        {Underlined(QTextCharFormat::SingleUnderline), A::Converted},
        {Underlined(QTextCharFormat::DotLine), A::InputError},
        {Underlined(QTextCharFormat::WaveUnderline), A::InputError},
        {Underlined(QTextCharFormat::SpellCheckUnderline), A::InputError},
        {highlighted, A::TargetConverted},
    };
    int i = 0;
    for (const Case& c : cases) EXPECT_EQ(MarkedTextAttributeFromQt(c.F), c.Want) << i++;
}

TEST(FmxTextServiceQt, AttributesCoverThePreeditAndRangesAreClipped) {
    const QList<QInputMethodEvent::Attribute> attrs{
        Format(0, 6, Underlined(QTextCharFormat::SingleUnderline)),
        Format(2, 2, Underlined(QTextCharFormat::WaveUnderline)),  // later wins
        Format(5, 40, Underlined(QTextCharFormat::DotLine)),       // runs past the end
        Format(-3, 4, Underlined(QTextCharFormat::DashUnderline)), // starts before it
        {QInputMethodEvent::Cursor, 1, 1, QVariant()},             // not a format
    };
    const QInputMethodEvent e(QStringLiteral("abcdefg"), attrs);
    const std::vector<A> want{A::Input, A::Converted, A::InputError, A::InputError, A::Converted, A::InputError,
                              A::InputError};
    EXPECT_EQ(MarkedTextAttributesFromQt(e), want);
    // Characters no format covers are being typed.
    const QInputMethodEvent plain(QStringLiteral("ab"), {});
    EXPECT_EQ(MarkedTextAttributesFromQt(plain), (std::vector<A>{A::Input, A::Input}));
}

TEST(FmxTextServiceQt, APreeditStartsUpdatesAndEndsTheComposition) {
    TInputControl c;
    QInputMethodEvent first(QStringLiteral("ka"), {Format(0, 2, Underlined(QTextCharFormat::DashUnderline))});
    EXPECT_TRUE(HandleInputMethodEvent(&c, first));
    EXPECT_EQ(Marked(c.Service), "ka 0 0");
    EXPECT_EQ(c.Log, (std::vector<std::string>{"start", "updated"}));
    c.Log.clear();
    QInputMethodEvent second(QStringLiteral("kan"), {Format(0, 3, Underlined(QTextCharFormat::SingleUnderline))});
    HandleInputMethodEvent(&c, second);
    EXPECT_EQ(Marked(c.Service), "kan 2 2 2");
    EXPECT_EQ(c.Log, (std::vector<std::string>{"updated"}));
    c.Log.clear();
    QInputMethodEvent cancel(QString(), {});
    HandleInputMethodEvent(&c, cancel);
    EXPECT_FALSE(c.Service.HasMarkedText());
    EXPECT_EQ(c.Log, (std::vector<std::string>{"end", "updated"}));
}

TEST(FmxTextServiceQt, CommittedTextIsTypedOneCharacterAtATime) {
    TInputControl c;
    HandleInputMethodEvent(&c, QInputMethodEvent(QStringLiteral("nihon"), {}));
    c.Log.clear();
    // A commit ends the composition; a surrogate pair comes as its two halves, control
    // characters are dropped.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"\u65E5\n\U0001F600b"));
    HandleInputMethodEvent(&c, commit);
    EXPECT_FALSE(c.Service.HasMarkedText());
    EXPECT_EQ(c.Log, (std::vector<std::string>{"key 0 26085", "key 0 55357", "key 0 56832", "key 0 98", "end",
                                               "updated"}));
    // A commit with a new composition after it: the text first, then a composition starts.
    c.Log.clear();
    QInputMethodEvent both(QStringLiteral("go"), {});
    both.setCommitString(QStringLiteral("x"));
    HandleInputMethodEvent(&c, both);
    EXPECT_EQ(Marked(c.Service), "go 0 0");
    EXPECT_EQ(c.Log, (std::vector<std::string>{"key 0 120", "start", "updated"}));
}

TEST(FmxTextServiceQt, WithoutAServiceNothingIsTakenOrAnswered) {
    TInputControl c;
    c.HasService = false;
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    EXPECT_FALSE(HandleInputMethodEvent(&c, commit));
    EXPECT_TRUE(c.Log.empty());
    EXPECT_FALSE(InputMethodQueryFor(&c, Qt::ImEnabled).isValid());
    // A control that takes no text input at all.
    TControl plain;
    EXPECT_FALSE(HandleInputMethodEvent(&plain, commit));
    EXPECT_FALSE(InputMethodQueryFor(&plain, Qt::ImSurroundingText).isValid());
}

TEST(FmxTextServiceQt, QueriesAreAnsweredFromTheServiceAndTheControl) {
    TInputControl c;
    c.Service.SetText(u"hello");
    c.Service.SetCaretPosition({3, 0});
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImEnabled).toBool(), true);
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImHints).toInt(), int(Qt::ImhMultiLine));
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImCursorRectangle).toRectF(), QRectF(12, 30, 1, 18));
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImSurroundingText).toString(), QStringLiteral("hello"));
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImAnchorPosition).toInt(), 3);
    // A selection 1..3 with the caret at its end: the anchor is its start; at its start: its end.
    c.SelStart = 1;
    c.SelLength = 2;
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImAnchorPosition).toInt(), 1);
    c.Service.SetCaretPosition({1, 0});
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImAnchorPosition).toInt(), 3);
    // A caret index beyond the text is answered inside it.
    c.Service.SetCaretPosition({9, 0});
    EXPECT_EQ(InputMethodQueryFor(&c, Qt::ImCursorPosition).toInt(), 5);
    EXPECT_FALSE(InputMethodQueryFor(&c, Qt::ImMaximumTextLength).isValid());
}

TEST(FmxTextServiceQt, OnlyAWidgetApplicationOffersAService) {
    // The tests run a QGuiApplication: no widgets, so input methods cannot reach a control.
    TControl c;
    EXPECT_EQ(CreatePlatformTextService(&c, true), nullptr);
    EXPECT_EQ(CreatePlatformTextService(nullptr, true), nullptr);
}

TEST(FmxTextServiceQt, MarkedTextAttributesFollowTheText) {
    TTextService s;
    s.SetMarkedText(u"abc", {A::Converted});
    EXPECT_EQ(Marked(s), "abc 2 0 0");
    s.SetMarkedText(u"a", {A::InputError, A::Converted, A::Converted});
    EXPECT_EQ(Marked(s), "a 4");
    s.SetMarkedText(u"", {A::Converted});
    EXPECT_FALSE(s.HasMarkedText());
    EXPECT_TRUE(s.MarkedTextAttributes().empty());
}
