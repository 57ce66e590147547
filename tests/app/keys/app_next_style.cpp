// The style chosen for the text typed next, as a user meets it in the built program: Bold, Italic
// or Underline with nothing selected (by its key or its tool button), then something that leaves
// the caret where it is, then typing. The style belongs to the caret: it stays through a capital
// typed with Shift, Caps Lock, the mouse wheel, the scroll bar, a choice in the font box or the
// size box, a menu opened and closed, a dialog opened and cancelled and a save; an arrow key or a
// click that puts the caret somewhere drops it. Every row toggles its style on and off again
// before each of those, in a paragraph and in a table cell; the saved DOCX shows every run's look.
// A run typed behind a style change is one undo step: Ctrl+Z takes it back whole, Ctrl+Y redoes it.
//
// One run of the program over the pandoc table fixture under a virtual X display, keys, wheel
// and clicks through the X server by xdotool at a person's speed. The document is made longer
// than the window first, so that the wheel and the scroll bar move the view. Where the tool
// buttons, the font boxes and the editor's scroll bar are is read from the window itself: the
// same window, made in this process at the program's size, lays them out as the program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <string>
#include <vector>

#include "MainForm.h"
#include "UserSession.h"
#include "rtl/StringQt.h"

using namespace rvuser;

namespace {

// Where things are in the window, from its top left corner.
struct TPlaces {
    std::map<std::string, QPoint> Buttons;  // actBold, actItalic, actUnderline
    QPoint FontBox, SizeBox;
    QPoint BarUp, BarDown;  // the arrows of the editor's vertical scroll bar
    QPoint InEditor;        // a point over the document, below the table
    QPoint LineEnd;         // far right on the last line the editor shows
    bool Found = false;
};

TPlaces FindPlaces(QSize WindowSize) {
    TPlaces r;
    QTemporaryDir dir;
    TAppEnvironment env;
    env.ProgramFile = rtl::FromQString(dir.filePath(QStringLiteral("rvwriter")));
    env.ProgramDir = rtl::FromQString(dir.path());
    env.ConfigHome = rtl::FromQString(dir.path());
    env.SpellChecking = false;
    TForm1 form(env);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.resize(WindowSize);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    for (const char* name : {"actBold", "actItalic", "actUnderline"})
        if (auto* b = form.findChild<QToolButton*>(QString::fromLatin1(name)))
            r.Buttons[name] = b->mapTo(&form, b->rect().center());
    r.FontBox = form.FontBox()->mapTo(&form, form.FontBox()->rect().center());
    r.SizeBox = form.FontSizeBox()->mapTo(&form, form.FontSizeBox()->rect().center());
    // The editor's bars are children of its box: the largest widget that holds a vertical bar.
    QWidget* box = nullptr;
    int thickness = 0;
    for (QScrollBar* bar : form.findChildren<QScrollBar*>()) {
        QWidget* p = bar->parentWidget();
        if (bar->orientation() != Qt::Vertical || !p) continue;
        if (!box || p->width() * p->height() > box->width() * box->height()) {
            box = p;
            thickness = bar->sizeHint().width();
        }
    }
    if (box) {
        const QRect b(box->mapTo(&form, QPoint(0, 0)), box->size());
        r.BarUp = QPoint(b.right() - thickness / 2, b.top() + thickness / 2);
        r.BarDown = QPoint(b.right() - thickness / 2, b.bottom() - thickness / 2);
        r.InEditor = QPoint(b.left() + 80, b.bottom() - 60);
        r.LineEnd = QPoint(b.right() - thickness - 40, b.bottom() - 6);
        r.Found = r.Buttons.size() == 3 && thickness > 0;
    }
    form.hide();
    return r;
}

// The commands that set the style for the text typed next.
enum class TCommand { KeyBold, KeyItalic, KeyUnderline, ButtonBold, ButtonItalic, ButtonUnderline };

// One session: steps gather into one xdotool command, sent by Go (and before anything that waits).
class TSession {
public:
    TSession(TProgram& AProgram, const TPlaces& APlaces) : P(AProgram), Places(APlaces) {}
    TProgram& P;
    const TPlaces& Places;

    TSession& Key(const char* K, int Times = 1) {
        for (int i = 0; i < Times; ++i)
            FArgs << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("60") << QString::fromLatin1(K);
        return *this;
    }
    // xdotool's type takes every argument after it as text: what was gathered goes with it.
    TSession& Type(const char* T) {
        FArgs << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("60") << QString::fromUtf8(T);
        Xdotool(FArgs);
        FArgs.clear();
        return *this;
    }
    TSession& Button(QPoint InWindow, int B = 1) {
        const QPoint at = InWindow + P.WindowGeometry().topLeft();
        FArgs << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("click") << QString::number(B);
        Go();
        return *this;
    }
    TSession& Do(TCommand C) {
        switch (C) {
            case TCommand::KeyBold: return Key("ctrl+b");
            case TCommand::KeyItalic: return Key("ctrl+i");
            case TCommand::KeyUnderline: return Key("ctrl+u");
            case TCommand::ButtonBold: return Button(Places.Buttons.at("actBold"));
            case TCommand::ButtonItalic: return Button(Places.Buttons.at("actItalic"));
            case TCommand::ButtonUnderline: return Button(Places.Buttons.at("actUnderline"));
        }
        return *this;
    }
    // Sends what was gathered and waits until the program has handled it.
    void Go() {
        if (FArgs.isEmpty()) return;
        Xdotool(FArgs);
        FArgs.clear();
        Settle();
    }
    // Without a window manager nobody gives the window the keyboard back when a dialog closes
    // (a window manager does): the test does.
    void Refocus() {
        Go();
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), P.WindowId()});
        Settle();
    }
    // Clicks behind the text of the cell whose text has the colour, then End.
    bool IntoCell(bool (*Colour)(QRgb)) {
        Go();
        const QRect ink = WaitForInk(Colour, 10000);
        if (ink.isEmpty()) return false;
        const QPoint at(ink.right() + 20, ink.center().y());
        FArgs << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("click") << QStringLiteral("1");
        Go();
        Key("End");
        return true;
    }

private:
    QStringList FArgs;
};

// What happens between choosing the style and typing; each is followed by the text it types.
struct TBetween {
    const char* Name;
    const char* Typed;
    bool Drops;  // moves the caret: the style chosen is gone
    bool InCell;  // also in a cell (a click is met in the paragraphs)
};
const TBetween kBetween[] = {
    {"a capital typed with Shift", "Aa ", false, true},
    {"Caps Lock", "B ", false, true},
    {"the mouse wheel", "cc ", false, true},
    {"the scroll bar", "dd ", false, true},
    {"a choice in the font box", "ee ", false, true},
    {"a choice in the size box", "ff ", false, true},
    {"a menu opened and closed", "gg ", false, true},
    {"a dialog opened and cancelled", "hh ", false, true},
    {"a save", "ii ", false, true},
    {"Left and Right", "jj ", true, true},
    {"a click behind the text", "kk ", true, false},
};

// Whether the event went as it should (a dialog came and went, a save wrote the file).
struct TEventLog {
    bool DialogShown = true, DialogGone = true, Saved = true;
};

void Between(TSession& S, const TBetween& B, TEventLog& Log) {
    const std::string name = B.Name;
    if (name == "a capital typed with Shift") {
        S.Type(B.Typed);  // xdotool presses Shift for the capital
        return;
    }
    if (name == "Caps Lock") {
        S.Key("Caps_Lock").Key("b").Key("Caps_Lock").Type(" ");
        return;
    }
    if (name == "the mouse wheel") {
        // Two notches down and two up: the view moves whether it is at the top or the bottom.
        S.Button(S.Places.InEditor, 5).Button(S.Places.InEditor, 5).Button(S.Places.InEditor, 4)
            .Button(S.Places.InEditor, 4);
    } else if (name == "the scroll bar") {
        S.Button(S.Places.BarDown).Button(S.Places.BarDown).Button(S.Places.BarUp).Button(S.Places.BarUp);
    } else if (name == "a choice in the font box") {
        S.Button(S.Places.FontBox).Key("Down").Go();
    } else if (name == "a choice in the size box") {
        S.Button(S.Places.SizeBox).Key("Down").Go();
    } else if (name == "a menu opened and closed") {
        // Tools opens a menu (a window of its own); the first Escape closes it, the second leaves
        // the menu bar.
        const qint64 pid = S.P.ProcessId();
        S.Key("alt+t").Go();
        WaitForWindowCount(pid, 2, 5000);
        S.Key("Escape").Go();
        WaitForWindowCount(pid, 1, 5000);
        S.Key("Escape").Go();
    } else if (name == "a dialog opened and cancelled") {
        // File, Save As: the file dialog, cancelled with Escape. Each key waits for the menu it
        // goes to (a popup window of its own), so that a slow machine takes the same path.
        const qint64 pid = S.P.ProcessId();
        S.Key("alt+t").Go();
        WaitForWindowCount(pid, 2, 5000);
        for (int i = 0; i < 3; ++i) {
            S.Key("Left").Go();
            WaitForWindowCount(pid, 2, 5000);
        }
        S.Key("a");
        S.Go();
        Log.DialogShown = WaitForWindowCount(pid, 2, 15000) && Log.DialogShown;
        S.Key("Escape").Go();
        Log.DialogGone = WaitForWindowCount(pid, 1, 15000) && Log.DialogGone;
        S.Refocus();
    } else if (name == "a save") {
        S.Go();
        Log.Saved = S.P.SaveBy([&] { S.Key("ctrl+s").Go(); }) && Log.Saved;
    } else if (name == "Left and Right") {
        S.Key("Left").Key("Right");
    } else if (name == "a click behind the text") {
        S.Button(S.Places.LineEnd);
    }
    S.Type(B.Typed);
}

// One row: Label typed plain, then for each event the command (on, off, on, ...) and the event
// with its text; at the end the command once more and "end" typed. The look the runs must have:
// "label {b}Aa {}B {b}cc ... {}end".
std::string Row(TSession& S, TCommand C, const char* Label, bool InCell, TEventLog& Log) {
    const char* look = C == TCommand::KeyBold || C == TCommand::ButtonBold       ? "b"
                       : C == TCommand::KeyItalic || C == TCommand::ButtonItalic ? "i"
                                                                                 : "u";
    S.Type(Label).Type(" ");
    std::string want = std::string(Label) + " ", shown;  // shown: the look of want's last run
    bool on = false;
    auto add = [&](const char* Text) {
        const std::string now = on ? look : "";
        if (now != shown) want += "{" + now + "}";
        shown = now;
        want += Text;
    };
    for (const TBetween& b : kBetween) {
        if (InCell && !b.InCell) continue;
        S.Do(C);
        if (!b.Drops) on = !on;
        Between(S, b, Log);
        add(b.Typed);
    }
    S.Do(C).Type("end");
    on = !on;
    add("end");
    return want;
}

std::string Quoted(const std::string& S) { return "\"" + S + "\""; }

void Expect(const std::string& What, const std::string& Got, const std::string& Want) {
    Check(Got == Want, What + ": " + Quoted(Want) + (Got == Want ? "" : " (it is " + Quoted(Got) + ")"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_next_style")) return rc;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-pandoc.docx"));
    const bool started = p.Start();
    Check(started, "the window shows the document");
    if (!started) return Finish();
    const TPlaces places = FindPlaces(p.WindowGeometry().size());
    Check(places.Found, "the window has its Bold, Italic and Underline buttons, its font boxes and the editor's bar");
    if (!places.Found) return Finish();
    TSession s(p, places);
    TEventLog log;
    using C = TCommand;

    // A document taller than the window: empty paragraphs after the last one.
    s.Key("ctrl+End").Key("Return", 30).Go();

    // In paragraphs at the end of the document, each row a paragraph of its own (the view at the
    // bottom of the document).
    const struct {
        C Command;
        const char* Label;
    } paraRows[] = {{C::KeyBold, "kb"}, {C::KeyItalic, "ki"}, {C::KeyUnderline, "ku"}, {C::ButtonBold, "bb"},
        {C::ButtonItalic, "bi"}, {C::ButtonUnderline, "bu"}};
    std::vector<std::string> paraWant;
    for (const auto& r : paraRows) {
        s.Key("Return");
        paraWant.push_back(Row(s, r.Command, r.Label, false, log));
    }
    // Undo and redo of a run typed behind a style change: one Ctrl+Z takes "second" back whole
    // (then "x" is typed behind "first "); after Ctrl+Z and Ctrl+Y, one Ctrl+Z takes the run put
    // back whole again.
    s.Key("Return").Type("first ").Key("ctrl+u").Type("second").Key("ctrl+z").Type("x");
    s.Key("Return").Type("again ").Do(C::ButtonBold).Type("Second").Key("ctrl+z").Key("ctrl+y").Key("ctrl+z")
        .Type("x");

    // In the cells of the right column (two rows each, as paragraphs of the cell), with the view
    // at the top of the document.
    s.Key("ctrl+Home").Go();
    struct TCellRows {
        bool (*Colour)(QRgb);
        const char* Cell;
        C First, Second;
        size_t Row;
    };
    const TCellRows cells[] = {{IsMagenta, "C3", C::KeyBold, C::ButtonBold, 2},
        {IsGreen, "B3", C::KeyItalic, C::ButtonItalic, 1}, {IsBlue, "A3", C::KeyUnderline, C::ButtonUnderline, 0}};
    std::vector<std::string> cellWant;
    for (const TCellRows& c : cells) {
        if (!s.IntoCell(c.Colour)) {
            Check(false, std::string("the cell ") + c.Cell + " is on the screen");
            cellWant.push_back("(not typed)");
            continue;
        }
        s.Type(" ");
        std::string want = std::string(c.Cell) + " " + Row(s, c.First, "keys", true, log);
        s.Key("Return");
        want += Row(s, c.Second, "buttons", true, log);
        if (c.Colour == IsMagenta) {
            // Undo, redo and undo of a run typed behind Ctrl+I in the cell; "x" typed after.
            s.Key("Return").Type("first ").Key("ctrl+i").Type("Second").Key("ctrl+z").Key("ctrl+y").Key("ctrl+z")
                .Type("x");
            want += "first x";
        }
        cellWant.push_back(want);
    }
    s.Go();
    const bool saved = p.SaveBy([&] { s.Key("ctrl+s").Go(); });
    Check(saved && log.Saved, "the document was saved each time");
    Check(log.DialogShown && log.DialogGone, "the Save As dialog came and went with Escape each time");
    const TSavedRuns doc = ReadSavedRuns(p.File);
    Check(doc.Read, "the saved document reads back");
    Check(p.ExitBy([&] { s.Key("alt+F4").Go(); }), "the program ended");

    // The paragraphs: "Before the table.", "After the table.", the empty ones, then the rows.
    auto para = [&doc](const std::string& Start) {
        for (const std::string& t : doc.Paras)
            if (t.rfind(Start, 0) == 0) return t;
        return std::string("(none)");
    };
    auto cell = [&doc](size_t R, size_t C) {
        return R < doc.Cells.size() && C < doc.Cells[R].size() ? doc.Cells[R][C] : std::string("(none)");
    };
    for (size_t i = 0; i < std::size(paraRows); ++i)
        Expect(std::string("paragraph ") + paraRows[i].Label, para(paraRows[i].Label), paraWant[i]);
    for (size_t i = 0; i < std::size(cells); ++i)
        Expect(std::string("cell ") + cells[i].Cell, cell(cells[i].Row, 2), cellWant[i]);
    Expect("Ctrl+Z after Ctrl+U and a typed run", para("first"), "first x");
    Expect("Ctrl+Z, Ctrl+Y and Ctrl+Z after the Bold button and a typed run", para("again"), "again x");
    return Finish();
}
