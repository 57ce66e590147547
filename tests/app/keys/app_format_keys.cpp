// The keys the window's commands show, pressed as a user presses them in the built program, and
// the same commands chosen from the menus and the tool bar: both ways must leave the same
// document, and the one expected. The program runs twice over the pandoc table fixture under a
// virtual X display (keys, clicks and menus through the X server by xdotool at a person's speed):
// once with the keys (Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+Z, Ctrl+Y, Shift+Ctrl+Z, Ctrl+X, Ctrl+C,
// Ctrl+V, Ctrl+Delete, Ctrl+A, Ctrl+S, F7, Alt+F4), once with the tool buttons (Bold, Italic,
// Underline) and the menu items (Edit, File, Tools). Each command is used
// - with nothing selected (bold, italic and underline then style the text typed next),
// - with a selection,
// - inside a table cell (its own editor) and in a paragraph of the document.
// The saved DOCX is read back through the engine with the look of every run.
//
// Where the tool buttons are is read from the window itself: the same window, made in this
// process over the same fonts and style at the program's size, lays its tool bar out as the
// program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <string>

#include "MainForm.h"
#include "UserSession.h"
#include "rtl/StringQt.h"

using namespace rvuser;

namespace {

enum class TCommand { Bold, Italic, Underline, Undo, Redo, RedoShiftZ, Cut, Copy, Paste, Delete, SelectAll, Save,
    Spelling, Exit };

// The centres of the tool buttons of the window, from its top left corner, at the window's size.
std::map<std::string, QPoint> ToolButtonCentres(QSize WindowSize) {
    std::map<std::string, QPoint> r;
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
            r[name] = b->mapTo(&form, b->rect().center());
    form.hide();
    return r;
}

// One run of the program, the commands given one way: keys (Keys) or tool buttons and menus.
// Steps gather into one xdotool command, sent by Go.
class TWay {
public:
    TWay(bool AKeys, TProgram& AProgram, std::map<std::string, QPoint> AButtons)
        : Keys(AKeys), P(AProgram), FButtons(std::move(AButtons)) {}
    const bool Keys;
    TProgram& P;

    TWay& Key(const char* K, int Times = 1) {
        for (int i = 0; i < Times; ++i) FArgs << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("60") << QString::fromLatin1(K);
        return *this;
    }
    // xdotool's type takes every argument after it as text: what was gathered goes with it.
    TWay& Type(const char* T) {
        FArgs << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("60") << QString::fromUtf8(T);
        Xdotool(FArgs);
        FArgs.clear();
        return *this;
    }
    TWay& ClickAt(QPoint At) {
        FArgs << QStringLiteral("mousemove") << QString::number(At.x()) << QString::number(At.y()) << QStringLiteral("click")
              << QStringLiteral("1");
        Go();
        return *this;
    }
    // The command, by its key or by its tool button or menu item.
    TWay& Do(TCommand C) {
        if (Keys) {
            switch (C) {
                case TCommand::Bold: return Key("ctrl+b");
                case TCommand::Italic: return Key("ctrl+i");
                case TCommand::Underline: return Key("ctrl+u");
                case TCommand::Undo: return Key("ctrl+z");
                case TCommand::Redo: return Key("ctrl+y");
                case TCommand::RedoShiftZ: return Key("shift+ctrl+z");
                case TCommand::Cut: return Key("ctrl+x");
                case TCommand::Copy: return Key("ctrl+c");
                case TCommand::Paste: return Key("ctrl+v");
                case TCommand::Delete: return Key("ctrl+Delete");
                case TCommand::SelectAll: return Key("ctrl+a");
                case TCommand::Save: return Key("ctrl+s");
                case TCommand::Spelling: return Key("F7");
                case TCommand::Exit: return Key("alt+F4");
            }
        }
        switch (C) {
            case TCommand::Bold: return Button("actBold");
            case TCommand::Italic: return Button("actItalic");
            case TCommand::Underline: return Button("actUnderline");
            // The Edit menu: "&Undo", "&Redo", "&Cut", "&Copy", "&Paste", "&Delete", "&Select All";
            // Cut and Copy share their letter: it goes to the next of them, Return chooses it.
            case TCommand::Undo: return Menu(2, {"u"});
            case TCommand::Redo:
            case TCommand::RedoShiftZ: return Menu(2, {"r"});
            case TCommand::Cut: return Menu(2, {"c", "Return"});
            case TCommand::Copy: return Menu(2, {"c", "c", "Return"});
            case TCommand::Paste: return Menu(2, {"p"});
            // Off without a selection: its letter then leaves the menu open, Escape closes it.
            case TCommand::Delete: return Menu(2, {"d"}).Key("Escape").Key("Escape");
            case TCommand::SelectAll: return Menu(2, {"s"});
            // The File menu: "&Save", "&Exit"; the Tools menu: "&Spelling Check".
            case TCommand::Save: return Menu(3, {"s"});
            case TCommand::Exit: return Menu(3, {"e"});
            case TCommand::Spelling: return Menu(0, {"s"});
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
    // Clicks behind the text of the cell whose text has the colour, then End.
    bool IntoCell(bool (*Colour)(QRgb)) {
        Go();
        const QRect ink = WaitForInk(Colour, 10000);
        if (ink.isEmpty()) return false;
        ClickAt(QPoint(ink.right() + 20, ink.center().y())).Key("End");
        return true;
    }

private:
    TWay& Button(const char* Name) {
        const auto it = FButtons.find(Name);
        const QPoint at = it == FButtons.end() ? QPoint() : it->second + P.WindowGeometry().topLeft();
        return ClickAt(at);
    }
    // The menu that many steps left of Tools (which Alt+T opens), then its item's keys. Each key
    // waits for the menu it goes to (a window of its own), so that a slow machine takes the same
    // path.
    TWay& Menu(int Left, std::initializer_list<const char*> ItemKeys) {
        Key("alt+t").Go();
        WaitForWindowCount(P.ProcessId(), 2, 5000);
        for (int i = 0; i < Left; ++i) {
            Key("Left").Go();
            WaitForWindowCount(P.ProcessId(), 2, 5000);
        }
        for (const char* k : ItemKeys) Key(k).Go();
        return *this;
    }

    std::map<std::string, QPoint> FButtons;
    QStringList FArgs;
};

// What one run left: the document after the commands, and after Select All, Delete, typing and
// the spelling check.
struct TWayResult {
    bool Started = false, Saved = false, SavedAgain = false, SpellingShown = false, BoxShown = false, BoxGone = false,
         Exited = false;
    TSavedRuns Doc, Final;
};

// The names of the visible windows of the program.
QStringList WindowNames(const TProgram& P) {
    QStringList names;
    const QString ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
        QString::number(P.ProcessId())});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << Xdotool({QStringLiteral("getwindowname"), id});
    return names;
}

bool WaitForWindow(const TProgram& P, const QString& Name, bool Shown, int TimeoutMs) {
    return WaitUntil([&] { return WindowNames(P).contains(Name) == Shown; }, TimeoutMs);
}

TWayResult RunWay(bool Keys, const std::map<std::string, QPoint>& Buttons) {
    TWayResult r;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-pandoc.docx"));
    if (!(r.Started = p.Start())) return r;
    TWay w(Keys, p, Buttons);
    using C = TCommand;

    // In cell C3: bold, italic and underline with nothing selected style the text typed next.
    if (w.IntoCell(IsMagenta))
        w.Type(" k0 ").Do(C::Bold).Type("k1 ").Do(C::Bold).Do(C::Italic).Type("k2 ").Do(C::Italic).Do(C::Underline)
            .Type("k3 ").Do(C::Underline).Type("k4");
    // In cell B3 ("B3 s1 s2 s3"): each on a selection; bold again on a selection that ends in bold
    // text takes bold away.
    if (w.IntoCell(IsGreen)) {
        w.Type(" s1 s2 s3");
        w.Key("Home").Key("Right", 6).Key("shift+Right", 2).Do(C::Bold);
        w.Key("End").Key("shift+Left", 2).Do(C::Italic);
        w.Key("Home").Key("Right", 3).Key("shift+Right", 2).Do(C::Underline);
        w.Key("Home").Key("Right", 3).Key("shift+Right", 5).Do(C::Bold).Key("End");
    }
    // In cell A3 ("A3 a1 a2 a3"): cut and paste, undo and both redo keys, copy and paste, delete
    // of a selection, and delete with nothing selected (the menu item is off: nothing happens).
    if (w.IntoCell(IsBlue)) {
        w.Type(" a1 a2 a3").Key("Left", 8).Key("shift+Right", 3).Do(C::Cut).Key("End").Do(C::Paste);
        w.Do(C::Undo).Do(C::Redo).Do(C::Undo).Do(C::RedoShiftZ);
        w.Key("Home").Key("Right", 3).Key("shift+Right", 2).Do(C::Copy).Key("End").Do(C::Paste);
        w.Key("Home").Key("Right", 3).Key("shift+Right", 3).Do(C::Delete);
        w.Key("Home").Do(C::Delete);
    }
    w.Go();
    // The same in paragraphs after the table: a click below the text, at the end of the document.
    const QRect win = p.WindowGeometry();
    w.ClickAt(QPoint(win.center().x(), win.bottom() - 40)).Key("ctrl+End");
    w.Key("Return").Type("k0 ").Do(C::Bold).Type("k1 ").Do(C::Bold).Do(C::Italic).Type("k2 ").Do(C::Italic)
        .Do(C::Underline).Type("k3 ").Do(C::Underline).Type("k4");
    w.Key("Return").Type("s1 s2 s3");
    w.Key("Home").Key("Right", 3).Key("shift+Right", 2).Do(C::Bold);
    w.Key("End").Key("shift+Left", 2).Do(C::Italic);
    w.Key("Home").Key("shift+Right", 2).Do(C::Underline);
    w.Key("Home").Key("shift+Right", 5).Do(C::Bold).Key("End");
    w.Key("Return").Type("a1 a2 a3").Key("Home").Key("shift+Right", 3).Do(C::Cut).Key("End").Do(C::Paste);
    w.Do(C::Undo).Do(C::Redo).Do(C::Undo).Do(C::RedoShiftZ);
    w.Key("Home").Key("shift+Right", 2).Do(C::Copy).Key("End").Do(C::Paste);
    w.Key("Home").Key("shift+Right", 3).Do(C::Delete);
    w.Key("Home").Do(C::Delete);
    w.Go();
    r.Saved = p.SaveBy([&] { w.Do(C::Save).Go(); });
    r.Doc = ReadSavedRuns(p.File);

    // Select All from inside a cell and Delete: the whole document goes. A misspelt word typed,
    // then the spelling check: its dialog, Escape, the closing box, Return.
    if (w.IntoCell(IsMagenta)) w.Do(C::SelectAll).Do(C::Delete).Type("Ths");
    w.Key("ctrl+Home").Go();
    w.Do(C::Spelling).Go();
    r.SpellingShown = WaitForWindow(p, QStringLiteral("Spelling"), true, 10000);
    if (r.SpellingShown) {
        w.Key("Escape").Go();
        r.BoxShown = WaitForWindow(p, QStringLiteral("Scrivolt"), true, 10000);
        w.Key("Return").Go();
        r.BoxGone = WaitForWindow(p, QStringLiteral("Scrivolt"), false, 10000);
    }
    // Without a window manager nobody gives the window the keyboard back when a box closes (a
    // window manager does): the test does.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), p.WindowId()});
    r.SavedAgain = p.SaveBy([&] { w.Do(C::Save).Go(); });
    r.Final = ReadSavedRuns(p.File);
    r.Exited = p.ExitBy([&] { w.Do(C::Exit).Go(); });
    return r;
}

std::string Quoted(const std::string& S) { return "\"" + S + "\""; }

void Compare(const std::string& What, const std::string& ByKeys, const std::string& ByMenus, const std::string& Want) {
    Check(ByKeys == ByMenus, What + ": the keys leave what the menus and buttons leave (keys " + Quoted(ByKeys) +
                                 ", menus and buttons " + Quoted(ByMenus) + ")");
    Check(ByKeys == Want, What + ": by the keys it is " + Quoted(Want) + (ByKeys == Want ? "" : " (it is " + Quoted(ByKeys) + ")"));
    Check(ByMenus == Want,
        What + ": by the menus and buttons it is " + Quoted(Want) + (ByMenus == Want ? "" : " (it is " + Quoted(ByMenus) + ")"));
}

std::string Para(const TSavedRuns& S, size_t I) { return I < S.Paras.size() ? S.Paras[I] : std::string("(none)"); }
std::string Cell(const TSavedRuns& S, size_t R, size_t C) {
    return R < S.Cells.size() && C < S.Cells[R].size() ? S.Cells[R][C] : std::string("(none)");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_format_keys")) return rc;
    const std::map<std::string, QPoint> buttons = ToolButtonCentres(QSize(889, 480));
    Check(buttons.size() == 3, "the window has its Bold, Italic and Underline tool buttons");
    const TWayResult k = RunWay(true, buttons);
    const TWayResult m = RunWay(false, buttons);
    for (const auto* r : {&k, &m}) {
        const std::string way = r == &k ? "keys: " : "menus and buttons: ";
        Check(r->Started, way + "the window shows the document");
        Check(r->Saved && r->Doc.Read, way + "the document was saved and reads back");
        Check(r->SavedAgain && r->Final.Read, way + "the document was saved again after Select All and Delete");
        Check(r->SpellingShown, way + "the spelling check showed its dialog");
        Check(r->BoxShown && r->BoxGone, way + "the spelling check's closing box came and went with Return");
        Check(r->Exited, way + "the program ended");
    }
    // The paragraphs: "Before the table.", "After the table.", then the three of the test.
    Compare("cell, nothing selected, the text typed next", Cell(k.Doc, 2, 2), Cell(m.Doc, 2, 2),
        "C3 k0 {b}k1 {i}k2 {u}k3 {}k4");
    Compare("cell, on selections", Cell(k.Doc, 1, 2), Cell(m.Doc, 1, 2), "B3 {u}s1{} s2 {i}s3");
    Compare("cell, cut, copy, paste, undo, redo, delete", Cell(k.Doc, 0, 2), Cell(m.Doc, 0, 2), "A3 a3a1 a2");
    Compare("paragraph, nothing selected, the text typed next", Para(k.Doc, 2), Para(m.Doc, 2),
        "k0 {b}k1 {i}k2 {u}k3 {}k4");
    Compare("paragraph, on selections", Para(k.Doc, 3), Para(m.Doc, 3), "{u}s1{} s2 {i}s3");
    // (typed in italic: the paragraph before ends in italic text)
    Compare("paragraph, cut, copy, paste, undo, redo, delete", Para(k.Doc, 4), Para(m.Doc, 4), "{i}a3a1 a2");
    Compare("the paragraphs before", Para(k.Doc, 0) + "|" + Para(k.Doc, 1), Para(m.Doc, 0) + "|" + Para(m.Doc, 1),
        "Before the table.|After the table.");
    // Select All and Delete from a cell, then "Ths": only that is left (typed in the style of the
    // text deleted last, italic).
    auto all = [](const TSavedRuns& S) {
        std::string r;
        for (const std::string& p : S.Paras) r += (r.empty() ? "" : "|") + p;
        return r + (S.Cells.empty() ? "" : " and a table");
    };
    Compare("Select All and Delete from a cell", all(k.Final), all(m.Final), "{i}Ths");
    return Finish();
}
