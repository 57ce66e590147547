// The cell being edited drawn in its place, whatever moves the view: the rows shared by
// app_cell_editor_outer.cpp (a cell of a table, "five") and app_cell_editor_nested.cpp (a cell
// of a table inside a cell, "north") over table-scroll.docx (tests/data/app/keys/README.md). For
// one cell: the wheel, the scroll bar, Ctrl+End and Page Up before a click into the cell, an Up
// arrow that takes the caret into the cell out of view, zoom levels of the status bar, the dark
// and the light theme, a word dragged into the cell, Undo and Redo of that. After each, the
// document's part of the screen with the caret in the cell is compared with the same view after
// a click on a line outside the table: nothing may differ but the carets and where text falls
// between pixels (SameButForCaretsAndSubpixels). A cell editor left behind shows its cell
// empty and its text elsewhere.
//
// One program start for the rows of a cell; every wait is for the screen (a change, then
// stillness but for the blinking caret), never a fixed pause.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace celleditorplace {

// The coloured words, also where their strokes are thin and blend into the paper (at 50 % hardly
// a pixel of a word is fully coloured).
bool IsBluish(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }
bool IsGreenish(QRgb p) { return qGreen(p) - std::max(qRed(p), qBlue(p)) > 50; }
bool IsMagentaish(QRgb p) { return std::min(qRed(p), qBlue(p)) - qGreen(p) > 60; }
// The orange of "east" (E08000).
bool IsOrangeish(QRgb p) { return qRed(p) - qBlue(p) > 120 && qGreen(p) > 60 && qRed(p) - qGreen(p) > 50; }

// A cell to edit: found by the colour of its word; the word of the cell below it, where an Up
// arrow starts.
struct TTarget {
    const char* Tag;
    const char* Name;
    bool (*Colour)(QRgb);
    bool (*Below)(QRgb);
};

const TTarget Outer{"outer", "the cell \"five\"", IsBluish, IsGreenish};
const TTarget Nested{"nested", "the nested cell \"north\"", IsMagentaish, IsOrangeish};

class TSession {
public:
    TSession(TProgram& P, const char* Tag) : FP(P), FTag(QString::fromLatin1(Tag)) {}

    bool Open() {
        FView = PlaceLargeAndFindView(FP);
        FWindow = FP.WindowGeometry();
        return !FView.isEmpty();
    }
    const QRect& View() const { return FView; }

    // The word's box on the screen, inside the document's part; empty when not shown whole.
    QRect Find(bool (*Colour)(QRgb), const QImage& S) const {
        int l = INT_MAX, t = INT_MAX, r = -1, b = -1, n = 0;
        const QRect v = FView & S.rect();
        for (int y = v.top(); y <= v.bottom(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(S.constScanLine(y));
            for (int x = v.left(); x <= v.right(); ++x)
                if (Colour(line[x])) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y), ++n;
        }
        if (n < 8) return {};
        const QRect at(QPoint(l, t), QPoint(r, b));
        return FView.adjusted(0, 1, 0, -1).contains(at) ? at : QRect();
    }
    QRect Find(bool (*Colour)(QRgb)) const { return Find(Colour, Screen()); }

    // A click into the cell, just right of its word: the caret goes to the word's end.
    bool ClickInto(const TTarget& T) {
        const QRect word = Find(T.Colour);
        if (word.isEmpty()) return false;
        Act([&] { Click(QPoint(word.right() + 2, word.center().y())); });
        return true;
    }

    // Runs Do and waits for what it shows: a change of the screen (inside the document's part,
    // or inside Where), then stillness.
    void Act(const std::function<void()>& Do, bool ExpectChange = false, QRect Where = QRect()) {
        const QRect where = Where.isEmpty() ? FView : Where;
        const QImage before = Screen();
        Do();
        if (ExpectChange) WaitForScreenChange(before, where);
        WaitForStillScreen(FView);
    }
    QRect Window() const { return FWindow; }

    // The row's check: the screen now (the caret in the cell) against the same view after a
    // click on a line of the document outside the table.
    void Compare(const std::string& Row, const TTarget& T) {
        const std::string name = Row + ", " + T.Name;
        const QImage in = WaitForStillScreen(FView);
        if (Find(T.Colour, in).isEmpty()) {
            Check(false, name + ": the cell is on the screen");
            Save(name, in, in);
            return;
        }
        const QPoint away = LineOutside(in, T);
        if (away.isNull()) {
            Check(false, name + ": a line outside the table is on the screen");
            return;
        }
        Click(away);
        const QImage out = WaitForStillScreen(FView);
        std::string why;
        const bool ok = SameButForCaretsAndSubpixels(in, out, FView, in.pixel(FView.left() + 1, FView.top() + 1), &why);
        Check(ok, name + ": the cell with the caret in it is drawn as with the caret outside (" +
                      (ok ? std::string("only carets differ, and where text falls between pixels") : why) + ")");
        if (!ok) Save(name, in, out);
    }

private:
    // A line of the document fully on the screen, as far from the cell as can be: rows with
    // something drawn at the paper's left, between blank rows, no taller than a line (a table's
    // rows make a taller block with its borders).
    QPoint LineOutside(const QImage& S, const TTarget& T) const {
        const QRgb paper = S.pixel(FView.left() + 1, FView.top() + 1);
        auto inked = [&](int Y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(S.constScanLine(Y));
            for (int x = FView.left() + 1; x < FView.left() + 160; ++x)
                if (std::abs(qGray(line[x]) - qGray(paper)) > 40) return true;
            return false;
        };
        const QRect cell = Find(T.Colour, S);
        QPoint best;
        int bestDistance = -1;
        int start = -1;
        for (int y = FView.top(); y <= FView.bottom(); ++y) {
            const bool ink = inked(y);
            if (ink && start < 0) start = y;
            if (ink || start < 0) continue;
            const int top = start, bottom = y - 1;
            start = -1;
            if (top <= FView.top() + 2 || bottom - top > 60 || bottom - top < 4) continue;
            const int distance = std::abs((top + bottom) / 2 - cell.center().y());
            if (distance > bestDistance) {
                bestDistance = distance;
                best = QPoint(FView.left() + 30, (top + bottom) / 2);
            }
        }
        return best;
    }

    void Save(const std::string& Name, const QImage& In, const QImage& Out) {
        QDir().mkpath(QStringLiteral("app_cell_editor_place"));
        const QString base = QStringLiteral("app_cell_editor_place/%1-%2").arg(FTag).arg(++FSaved);
        In.copy(FView).save(base + QStringLiteral("-in.png"));
        Out.copy(FView).save(base + QStringLiteral("-out.png"));
        std::printf("  (%s: the screens are %s-in.png and -out.png)\n", Name.c_str(), qPrintable(base));
    }

    TProgram& FP;
    QRect FWindow, FView;
    QString FTag;
    int FSaved = 0;
};

void Wheel(QPoint At, int Button) {
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()), QStringLiteral("click"),
        QString::number(Button)});
}

// The caret to the start of the document, which shows the table (unless the cell shows already).
void Home(TSession& S, const TTarget& T) {
    if (S.Find(T.Colour).isEmpty()) S.Act([] { Keys({QStringLiteral("ctrl+Home")}); }, true);
}

void RunScrolls(TSession& S, const TTarget& T) {
    // The wheel, one notch down, over the cell being edited.
    Home(S, T);
    if (S.ClickInto(T)) {
        const QRect word = S.Find(T.Colour);
        S.Act([&] { Wheel(word.center(), 5); }, true);
        S.Compare("the wheel turned a notch", T);
    } else {
        Check(false, std::string(T.Name) + ": found for the wheel");
    }
    // Three clicks on the scroll bar's lower arrow.
    Home(S, T);
    if (S.ClickInto(T)) {
        const QRect v = S.View();
        const QPoint arrow(v.right() + 7, v.bottom() - 5);
        S.Act([&] { Click(arrow); Click(arrow); Click(arrow); }, true);
        S.Compare("three clicks on the scroll bar's arrow", T);
    } else {
        Check(false, std::string(T.Name) + ": found for the scroll bar");
    }
    // The keys scroll first: Ctrl+End, then Page Up until the cell shows; then a click into it.
    S.Act([] { Keys({QStringLiteral("ctrl+End")}); }, true);
    for (int i = 0; i < 6 && S.Find(T.Colour).isEmpty(); ++i)
        S.Act([] { Keys({QStringLiteral("Prior"), QStringLiteral("Prior")}); }, true);
    if (S.ClickInto(T))
        S.Compare("Ctrl+End and Page Up, then a click into the cell", T);
    else
        Check(false, std::string(T.Name) + ": shown after Page Up");
    // An arrow key takes the caret up from the cell below into the cell, which lies just above
    // the view: the view scrolls to show it. The scroll bar's arrow moves the view by 10 pixels a
    // click: as many clicks as take the cell's word out of view.
    Home(S, T);
    const QRect word = S.Find(T.Colour);
    if (word.isEmpty()) {
        Check(false, std::string(T.Name) + ": found before the Up arrow");
        return;
    }
    const QRect v = S.View();
    const QPoint arrow(v.right() + 7, v.bottom() - 5);
    const int clicks = (word.bottom() - v.top()) / 10 + 1;
    S.Act([&] {
        Xdotool({QStringLiteral("mousemove"), QString::number(arrow.x()), QString::number(arrow.y()),
            QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
            QStringLiteral("30"), QStringLiteral("1")});
    }, true);
    const QRect below = S.Find(T.Below);
    if (!S.Find(T.Colour).isEmpty() || below.isEmpty()) {
        Check(false, std::string(T.Name) + ": out of view above, the cell below it shown");
        return;
    }
    S.Act([&] { Click(QPoint(below.right() + 2, below.center().y())); });
    S.Act([] { Keys({QStringLiteral("Up")}); }, true);
    S.Compare("Up from the cell below into the cell out of view", T);
}

void RunZooms(TProgram& P, TSession& S, const TTarget& T, int& Zoom, const std::vector<int>& Levels) {
    for (int z : Levels) {
        // The view at the document's start: the table stays in view at every zoom.
        S.Act([] { Keys({QStringLiteral("ctrl+Home")}); });
        if (!S.ClickInto(T)) {
            Check(false, std::string(T.Name) + ": found before the zoom to " + std::to_string(z) + " %");
            continue;
        }
        const int from = Zoom;
        S.Act([&] { ChooseZoom(P, Zoom, z); }, true);
        S.Compare("the zoom box from " + std::to_string(from) + " to " + std::to_string(z) + " %", T);
    }
}

// The View menu's first entry (the dark theme) or second (the light one).
void ChooseTheme(TSession& S, bool Dark) {
    static QPoint at;
    if (at.isNull()) {
        const QRect v = S.View();
        at = FindLabel(QRect(QPoint(v.left(), 0), QPoint(v.left() + 300, 30)), QStringLiteral("View"), qRgb(239, 239, 239));
        if (at.isNull()) at = QPoint(v.left() + 96, 8);
    }
    S.Act([&] { Click(at); }, true, S.Window());
    S.Act([&] {
        Keys(Dark ? QStringList{QStringLiteral("Down"), QStringLiteral("Return")}
                  : QStringList{QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    }, true);
}

void RunThemes(TSession& S, const TTarget& T) {
    for (bool dark : {true, false}) {
        Home(S, T);
        if (!S.ClickInto(T)) {
            Check(false, std::string(T.Name) + ": found before the theme change");
            continue;
        }
        ChooseTheme(S, dark);
        S.Compare(dark ? "the dark theme chosen" : "the light theme chosen again", T);
    }
}

// A word of a line below the table ("Paragraph" of its first line), selected by a double click,
// dragged to just right of the cell's word; then Undo and Redo.
void RunDrop(TSession& S, const TTarget& T) {
    Home(S, T);
    const QRect word = S.Find(T.Colour);
    if (word.isEmpty()) {
        Check(false, std::string(T.Name) + ": found before the drop");
        return;
    }
    // The lines below the table: the first text at the paper's left below the cell's table.
    const QImage s = Screen();
    const QRect v = S.View();
    int lineY = -1;
    const int from = S.Find(IsOrangeish, s).bottom() + 60;
    for (int y = from; y < v.bottom() - 20 && lineY < 0; ++y)
        for (int x = v.left() + 2; x < v.left() + 40; ++x)
            if (IsPaintInk(s.pixel(x, y))) {
                lineY = y + 6;
                break;
            }
    if (lineY < 0) {
        Check(false, std::string(T.Name) + ": a line below the table for the drag");
        return;
    }
    const QPoint grab(v.left() + 30, lineY);
    S.Act([&] {
        Xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
            QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    }, true);
    S.Act([&] { Drag(grab, QPoint(word.right() + 3, word.center().y())); }, true);
    // The word dropped stays selected: End takes the selection away, the caret stays in the cell.
    S.Act([] { Keys({QStringLiteral("End")}); }, true);
    S.Compare("a word dragged into the cell", T);
    S.Act([] { Keys({QStringLiteral("ctrl+z")}); }, true);
    S.Compare("Undo of the drag", T);
    S.Act([] { Keys({QStringLiteral("ctrl+y")}); }, true);
    S.Compare("Redo of the drag", T);
}

// Every row for the cell T, in one program start.
inline int Run(int argc, char** argv, const char* Usage, const TTarget& T, const std::vector<int>& Zooms) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, Usage)) return rc;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-scroll.docx"));
    if (!p.Start(IsBlue)) {
        Check(false, "the window shows the document");
        return Finish();
    }
    TSession s(p, T.Tag);
    if (!s.Open()) {
        Check(false, "the document's part of the window is found");
        return Finish();
    }
    int zoom = 100;
    RunScrolls(s, T);
    RunZooms(p, s, T, zoom, Zooms);
    RunThemes(s, T);
    RunDrop(s, T);
    Check(p.Save() && p.Exit(), "the program saves and ends");
    return Finish();
}

}  // namespace celleditorplace
