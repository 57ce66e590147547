// Clicks anywhere while a cell is being edited, at the zoom levels of the status bar, in the
// built program: into the last row's cell "Cairo" of a bordered table (table-borders.docx,
// tests/data/app/keys/README.md), then on the pixel row just above the table's bottom border
// under that cell, on that border, just below the table, on the border between the rows, on the
// border between the cells, just below the table and just right of the table (the last two at
// 200 %, where the key was seen typed twice). After each click one caret blinks on the
// screen, and "#" typed then is typed once: the saved document holds as many "#" as were typed,
// and no bell rings (a character passed on from the cell's editor to the document's was typed a
// second time after the table, or refused there with a bell).
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "UserSession.h"
#include "tables/fmxRVTable.h"

using namespace rvuser;

namespace {

// "Cairo" of the first table (blue) and of the second (green), also where the strokes are thin.
bool IsBluish(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }
bool IsGreenish(QRgb p) { return qGreen(p) - std::max(qRed(p), qBlue(p)) > 50; }

std::string Text(const QRect& R) {
    return "(" + std::to_string(R.left()) + "," + std::to_string(R.top()) + ")-(" + std::to_string(R.right()) + "," +
           std::to_string(R.bottom()) + ")";
}

int CountHashes(const std::string& S) { return int(std::count(S.begin(), S.end(), '#')); }

// The "#" in a document, in its tables' cells too.
int Hashes(TCustomRVData* D) {
    int n = 0;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (D->GetItemStyle(i) >= 0) n += CountHashes(U8(D->GetItemText(i)));
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i)))
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) n += Hashes(cell);
    }
    return n;
}

// The number of "#" in the saved document; -1 when it is not saved or read.
int SavedHashes(TProgram& P) {
    int n = -1;
    if (P.Save()) ReadSavedWith(P.File, [&](TCustomRVData& Doc, TRVStyle&) { n = Hashes(&Doc); });
    return n;
}

struct TSession {
    TProgram& P;
    QRect View;
    int Typed = 0;
};

// The word's box inside the document's part of the screen; empty when not shown whole.
QRect Find(const TSession& S, bool (*Colour)(QRgb)) {
    const QRect box = InkBox(Screen().copy(S.View), Colour);
    if (box.isEmpty()) return box;
    const QRect at = box.translated(S.View.topLeft());
    return S.View.adjusted(0, 1, 0, -1).contains(at) ? at : QRect();
}

// The clicks around the cell of Colour's "Cairo", each after a click into the cell, each
// followed by "#"; the first Count of them.
void RunClicks(TSession& S, bool (*Colour)(QRgb), const std::string& Name, size_t Count) {
    const QRect word = Find(S, Colour);
    if (word.isEmpty()) {
        Check(false, Name + ": \"Cairo\" is on the screen");
        return;
    }
    const QImage s = Screen();
    const QPoint c = word.center();
    const int left = WalkToInk(s, c, -1, 0), right = WalkToInk(s, c, 1, 0), top = WalkToInk(s, c, 0, -1),
              bottom = WalkToInk(s, c, 0, 1);
    const int tableRight = right < 0 ? -1 : WalkToInk(s, QPoint(right + 3, c.y()), 1, 0);
    if (left < 0 || right < 0 || top < 0 || bottom < 0 || tableRight < 0) {
        Check(false, Name + ": the borders around \"Cairo\" are found");
        return;
    }
    struct TPlace {
        const char* What;
        QPoint At;
    };
    const int x = word.right() + 2;
    const TPlace places[] = {
        {"the pixel row just above the table's bottom border", {x, bottom - 1}},
        {"the table's bottom border", {x, bottom}},
        {"the border between the rows", {x, top}},
        {"the border between the cells", {right, c.y()}},
        {"just below the table", {x, bottom + 3}},
        {"just right of the table", {tableRight + 4, c.y()}},
    };
    TBellCounter bells;
    for (size_t i = 0; i < Count && i < std::size(places); ++i) {
        const TPlace& p = places[i];
        const std::string what = Name + ", a click on " + p.What + " (" + std::to_string(p.At.x()) + "," +
                                 std::to_string(p.At.y()) + ")";
        const QRect now = Find(S, Colour);
        if (now.isEmpty()) {
            Check(false, what + ": \"Cairo\" is still on the screen");
            continue;
        }
        // The second press follows the first as the program takes them, in order.
        Click(QPoint(now.right() + 2, now.center().y()));
        Click(p.At);
        const std::vector<QRect> carets = BlinkingCarets(S.View);
        std::string boxes;
        for (const QRect& r : carets) boxes += " " + Text(r);
        Check(carets.size() == 1, what + ": one caret blinks (" + std::to_string(carets.size()) + ":" + boxes + ")");
        Type("#");
        ++S.Typed;
    }
    if (bells.Heard()) Check(bells.Rings() == 0, Name + ": no bell rang (" + std::to_string(bells.Rings()) + ")");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_cell_click_keys")) return rc;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-borders.docx"));
    if (!p.Start(IsBlue)) {
        Check(false, "the window shows the document");
        return Finish();
    }
    TSession s{p, PlaceLargeAndFindView(p)};
    if (s.View.isEmpty()) {
        Check(false, "the document's part of the window is found");
        return Finish();
    }
    int zoom = 100;
    for (int z : {50, 100, 150, 200, 300}) {
        if (z != zoom) {
            const QImage before = Screen();
            ChooseZoom(p, zoom, z);
            WaitForScreenChange(before, s.View);
        }
        Keys({QStringLiteral("ctrl+Home")});
        WaitForStillScreen(s.View);
        const std::string name = std::to_string(z) + " %";
        // Every place at 200 %, where the key was seen typed twice, in both tables; the places on
        // the borders at the other levels.
        RunClicks(s, IsBluish, name + ", the first table", z == 200 ? 6 : 4);
        if (z == 200) RunClicks(s, IsGreenish, name + ", the second table", 6);
        const int saved = SavedHashes(p);
        Check(saved == s.Typed, name + ": the saved document holds each \"#\" typed once (" + std::to_string(saved) +
                                    " of " + std::to_string(s.Typed) + ")");
    }
    Check(p.Exit(), "the program ends");
    return Finish();
}
