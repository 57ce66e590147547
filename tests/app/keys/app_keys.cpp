// The word processor as a user drives it: the built program started with a document as its
// argument, under a virtual X display, keys and clicks sent through the X server by xdotool at
// a person's speed, the document saved with Ctrl+S and the saved file read back through the
// engine. Checked:
// - typing into table cells right after the click that puts the caret there (End, then a
//   sentence at 10, 60 and 120 ms per key) in a LibreOffice-written table with merged cells
//   on a Letter landscape page and in a pandoc-written one: each cell holds its text and the
//   sentence, nothing lost or moved;
// - one Ctrl+Z takes back a typed sentence; typing after a caret move, after a Backspace or after
//   an Undo is a step of its own;
// - a zoom chosen in the status bar and a theme chosen in the View menu leave the caret where it
//   was: the text typed next lands there.
// The cells are found on the screen by the colour of their text (the fixtures colour A3 blue,
// B3 green and C3 magenta, none of them the red of the spelling marks; see
// tests/data/app/keys/README.md).
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QGuiApplication>
#include <string>

#include "UserSession.h"

using namespace rvuser;

namespace {

const char* const kSentence = " this is a much longer text that should wrap inside the cell";

// A click behind the text of the cell whose text has the colour, End, and the sentence typed at
// once after them, Delay ms per key: one xdotool command, as a person clicks and types on.
bool TypeIntoCell(bool (*Colour)(QRgb), int Delay) {
    const QRect ink = WaitForInk(Colour, 10000);
    if (ink.isEmpty()) return false;
    const QPoint at(ink.right() + 20, ink.center().y());
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("type"), QStringLiteral("--delay"),
        QString::number(Delay), QString::fromLatin1(kSentence)});
    Settle();
    return true;
}

// Typing into the three cells of the right column, bottom up, at 10, 60 and 120 ms per key;
// the saved cells hold their text and the sentence exactly.
void RunCells(const char* Fixture, const char* Name) {
    const std::string name = Name;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/") + QString::fromLatin1(Fixture));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    struct {
        bool (*Colour)(QRgb);
        int Delay, Row;
        const char* Text;
    } const cells[] = {{IsMagenta, 10, 2, "C3"}, {IsGreen, 60, 1, "B3"}, {IsBlue, 120, 0, "A3"}};
    for (const auto& c : cells) Check(TypeIntoCell(c.Colour, c.Delay), name + ": cell " + c.Text + " found on the screen");
    Check(p.Save(), name + ": Ctrl+S saved the document");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    const TSaved s = ReadSaved(p.File);
    Check(s.Read && s.Cells.size() == 3 && s.Cells[0].size() == 3, name + ": the saved document has the 3 x 3 table");
    if (!s.Read || s.Cells.size() != 3 || s.Cells[0].size() != 3) return;
    for (const auto& c : cells) {
        const std::string want = std::string(c.Text) + kSentence, got = s.Cells[size_t(c.Row)][2];
        Check(got == want, name + ": typed at " + std::to_string(c.Delay) + " ms per key, cell " + c.Text + " is \"" +
                               want + "\"" + (got == want ? std::string() : " (it is \"" + got + "\")"));
    }
}

std::string LastPara(const TSaved& S) { return S.Paras.empty() ? std::string() : S.Paras.back(); }

// Undo steps of typing, then a zoom and a theme chosen with the caret at the end of the document.
void RunUndoZoomTheme() {
    const std::string name = "undo, zoom, theme";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-lo.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    // The caret at the end of "After the table.".
    Keys({QStringLiteral("ctrl+End")});
    // One Ctrl+Z takes back the whole sentence.
    Type(" One two three four five six seven eight nine.");
    Keys({QStringLiteral("ctrl+z")});
    // A caret move away and back ends the step: Ctrl+Z takes back only what was typed after it.
    Type(" alpha");
    Keys({QStringLiteral("Left"), QStringLiteral("Right")});
    Type(" beta");
    Keys({QStringLiteral("ctrl+z")});
    // A Backspace ends the step too.
    Type(" gamma");
    Keys({QStringLiteral("BackSpace")});
    Type("de");
    Keys({QStringLiteral("ctrl+z")});
    // After an Undo the next typing is a step of its own.
    Type("xy");
    Keys({QStringLiteral("ctrl+z")});
    Check(p.Save(), name + ": Ctrl+S saved the document");
    TSaved s = ReadSaved(p.File);
    const std::string wantUndo = "After the table. alpha gamm";
    Check(LastPara(s) == wantUndo, name + ": after the Undo steps the last paragraph is \"" + wantUndo + "\" (it is \"" +
                                       LastPara(s) + "\")");

    // A zoom chosen in the status bar: the box stands right of the line/column and the modified
    // labels (200 + 100 pixels wide) at the window's bottom.
    const QRect magenta = InkBox(Screen(), IsMagenta);
    const QRect w = p.WindowGeometry();
    const QPoint zoomBox(w.left() + 345, w.bottom() - 11);
    Xdotool({QStringLiteral("mousemove"), QString::number(zoomBox.x()), QString::number(zoomBox.y()), QStringLiteral("click"),
        QStringLiteral("1")});
    Settle();
    // The list opens at "100%": two down is "200%".
    Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    Settle();
    const QRect zoomed = WaitForInk(IsMagenta, 5000);
    Check(!magenta.isEmpty() && zoomed.height() > magenta.height() * 3 / 2,
        name + ": the zoom box made the text larger (C3 " + std::to_string(magenta.height()) + " -> " +
            std::to_string(zoomed.height()) + " pixels high)");
    Type(" zoom");
    Check(p.Save(), name + ": Ctrl+S saved the document after the zoom");
    s = ReadSaved(p.File);
    Check(LastPara(s) == wantUndo + " zoom", name + ": text typed after the zoom lands at the caret: \"" + wantUndo +
                                                  " zoom\" (it is \"" + LastPara(s) + "\")");
    // A theme chosen in the View menu (Alt+T opens Tools, Left goes to View, whose first entry is
    // "Dark Theme").
    Keys({QStringLiteral("alt+t")});
    Settle();
    Keys({QStringLiteral("Left")});
    Settle();
    Keys({QStringLiteral("Return")});
    Settle();
    Type(" theme");
    Check(p.Save(), name + ": Ctrl+S saved the document after the theme");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    s = ReadSaved(p.File);
    const std::string want = wantUndo + " zoom theme";
    Check(LastPara(s) == want, name + ": text typed after the theme lands at the caret: \"" + want + "\" (it is \"" +
                                   LastPara(s) + "\")");
    Check(!s.Paras.empty() && s.Paras.front() == "Before the table.",
        name + ": the first paragraph is still \"Before the table.\" (it is \"" +
            (s.Paras.empty() ? std::string() : s.Paras.front()) + "\")");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_keys")) return rc;
    RunCells("table-lo.docx", "LibreOffice table");
    RunCells("table-pandoc.docx", "pandoc table");
    RunUndoZoomTheme();
    return Finish();
}
