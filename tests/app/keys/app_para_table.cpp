// The paragraph commands of the tool bar over a selection that holds a table, as a user gives
// them in the built program: text before a table, the table (with a nested table in a cell) and
// text after it selected with Shift+Down, with Shift+Ctrl+End and Shift+Left, or with the mouse;
// then Paragraph Color (a colour picked in its popup by typing its name and Enter), Center, Align
// Right or Increase Indent from the tool bar. The saved document, read back through the engine,
// has every paragraph of the selection converted (those of the cells and of the nested table
// too); one Ctrl+Z gives every paragraph back its old look, and Ctrl+Y converts them all again.
//
// One run of the program over tests/data/app/keys/table-nested.docx under a virtual X display,
// keys and clicks through the X server by xdotool at a person's speed. Where the tool buttons are
// is read from the window itself: the same window, made in this process at the program's size,
// lays its tool bar out as the program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QToolButton>
#include <map>
#include <string>

#include "UserSession.h"
#include "WindowLayout.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

using namespace rvuser;

namespace {

// The centres of the paragraph buttons of the window, from its top left corner.
std::map<std::string, QPoint> ParagraphButtons(QSize WindowSize) {
    std::map<std::string, QPoint> r;
    WithWindowLaidOut(WindowSize, [&](TForm1& Form) {
        for (const char* name : {"btnParaColor", "actParaCenter", "actParaRight", "actIndentInc"})
            if (auto* b = Form.findChild<QToolButton*>(QString::fromLatin1(name)))
                r[name] = b->mapTo(&Form, b->rect().center());
    });
    return r;
}

// The look of each paragraph of a saved document, in document order, the paragraphs of tables'
// cells in braces: its first word, then "y" when its background is yellow, "c" when centred, "r"
// when aligned right, "i" when indented from the left. "Before{Green/Second/Outer{Magenta/Inner}
// Below/Fourth}After" with nothing changed.
std::string LooksOf(TCustomRVData* D, TRVStyle& St) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item)) {
            r += "{";
            bool first = true;
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(row, c)) {
                        if (!first) r += "/";
                        first = false;
                        r += LooksOf(cell->GetRVData(), St);
                    }
            r += "}";
            continue;
        }
        if (!D->IsParaStart(i)) continue;
        if (i > 0 && !r.empty() && r.back() != '{' && r.back() != '/') r += " ";
        const std::string text = D->GetItemStyle(i) >= 0 ? U8(D->GetItemText(i)) : std::string();
        r += text.substr(0, text.find(' '));
        const TParaInfo* p = St.ParaStyles()->GetItem(item->ParaNo);
        if ((p->Background()->Color() & 0xFFFFFF) == 0xFFFF00 && (p->Background()->Color() >> 24) != 0) r += "y";
        if (p->Alignment() == rvaCenter) r += "c";
        if (p->Alignment() == rvaRight) r += "r";
        if (p->LeftIndent() > 0) r += "i";
    }
    return r;
}

std::string SavedLooks(const QString& File) {
    std::string r = "(not read)";
    ReadSavedWith(File, [&](TCustomRVData& Doc, TRVStyle& Style) { r = LooksOf(&Doc, Style); });
    return r;
}

// Every paragraph of the plain looks given the mark (the first words are the paragraphs).
std::string Marked(const std::string& Plain, const char* Mark) {
    std::string r;
    for (size_t i = 0; i < Plain.size(); ++i) {
        r += Plain[i];
        const bool wordEnd = std::isalpha(static_cast<unsigned char>(Plain[i])) &&
                             (i + 1 == Plain.size() || !std::isalpha(static_cast<unsigned char>(Plain[i + 1])));
        if (wordEnd) r += Mark;
    }
    return r;
}

// The ways of selecting from "Before the table." over the table into "After the table.".
enum class TSelect { ShiftDown, ShiftCtrlEnd, Mouse };

bool Select(TSelect How) {
    switch (How) {
        case TSelect::ShiftDown:
            // From the start of the document down line by line, past the table to the last line.
            Keys({QStringLiteral("ctrl+Home")});
            for (int i = 0; i < 10; ++i) Keys({QStringLiteral("shift+Down")});
            return true;
        case TSelect::ShiftCtrlEnd:
            // From inside "Before" to inside "After".
            Keys({QStringLiteral("ctrl+Home"), QStringLiteral("Right"), QStringLiteral("Right"),
                QStringLiteral("shift+ctrl+End"), QStringLiteral("shift+Left"), QStringLiteral("shift+Left")});
            return true;
        case TSelect::Mouse: {
            // From inside "Before the table." (the line above the table's green first cell) to
            // inside "After the table." (two lines below the nested table's magenta cell: "Below
            // inner", then the line after the table).
            const QRect green = WaitForInk(IsGreen, 10000), magenta = WaitForInk(IsMagenta, 10000);
            if (green.isEmpty() || magenta.isEmpty()) return false;
            const QPoint from(green.left() + 12, green.top() - green.height() - 7);
            const QPoint to(green.left() + 40, magenta.bottom() + magenta.height() * 4);
            Drag(from, to);
            Settle();
            return true;
        }
    }
    return false;
}

const char* SelectName(TSelect How) {
    return How == TSelect::ShiftDown ? "Shift+Down" : How == TSelect::ShiftCtrlEnd ? "Shift+Ctrl+End" : "the mouse";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_para_table")) return rc;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-nested.docx"));
    const bool started = p.Start();
    Check(started, "the window shows the document");
    if (!started) return Finish();
    const std::map<std::string, QPoint> buttons = ParagraphButtons(p.WindowGeometry().size());
    Check(buttons.size() == 4, "the window has its Paragraph Color, Center, Align Right and Increase Indent buttons");
    if (buttons.size() != 4) return Finish();
    auto click = [&](const char* Name) {
        Click(buttons.at(Name) + p.WindowGeometry().topLeft());
        Settle();
    };
    const std::string plain = "Before{Green/Second/Outer{Magenta/Inner} Below/Fourth} After";
    Check(SavedLooks(p.File) == plain, "the fixture's paragraphs are " + plain + " (" + SavedLooks(p.File) + ")");

    struct TCommand {
        const char* Name;
        const char* Button;
        const char* Mark;
    };
    const TCommand commands[] = {{"Paragraph Color", "btnParaColor", "y"}, {"Center", "actParaCenter", "c"},
        {"Align Right", "actParaRight", "r"}, {"Increase Indent", "actIndentInc", "i"}};
    for (const TSelect how : {TSelect::ShiftDown, TSelect::ShiftCtrlEnd, TSelect::Mouse})
        for (const TCommand& c : commands) {
            const std::string name = std::string(c.Name) + " over a selection made with " + SelectName(how);
            if (!Select(how)) {
                Check(false, name + ": the table is on the screen");
                continue;
            }
            click(c.Button);
            if (std::string(c.Button) == "btnParaColor") {
                // The popup lists the colours by name: typing a name goes to it, Enter chooses it.
                Settle();
                Type("yellow");
                Keys({QStringLiteral("Return")});
                Settle();
            }
            const std::string all = Marked(plain, c.Mark);
            std::string got = p.Save() ? SavedLooks(p.File) : "(not saved)";
            Check(got == all, name + ": every paragraph is converted: " + all + (got == all ? "" : " (it is " + got + ")"));
            Keys({QStringLiteral("ctrl+z")});
            Settle();
            got = p.Save() ? SavedLooks(p.File) : "(not saved)";
            Check(got == plain, name + ": one Ctrl+Z gives every paragraph back its look" +
                                    (got == plain ? "" : " (it is " + got + ")"));
            Keys({QStringLiteral("ctrl+y")});
            Settle();
            got = p.Save() ? SavedLooks(p.File) : "(not saved)";
            Check(got == all, name + ": Ctrl+Y converts them all again" + (got == all ? "" : " (it is " + got + ")"));
            Keys({QStringLiteral("ctrl+z")});
            Settle();
        }
    Check(p.Save() && p.Exit(), "the program ended");
    return Finish();
}
