// A table in an editor shown in a window, zoomed: the picture of the window (the editor's widget
// and the cell editor's over it, composed as the screen shows them) with a cell editor open keeps
// every line of the table: the cell editor over its cell hides none of the cell's borders, at any
// zoom, for a cell of the table and for a cell of a table in a cell.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

namespace {

void PumpZoomPaint() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Black lines and black text: dark and without colour.
bool IsDarkGrey(QRgb p) {
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return qGray(p) < 110 && hi - lo < 60;
}

void SetCellText(TRVTableCellData* Cell, const char16_t* Text) {
    Cell->Clear();
    Cell->AddNL(Text, 0, 0);
}

// Black cell borders of one pixel at 100 % and paddings of 4 pixels, as documents give them.
void FrameCells(TRVTableItemInfo* T) {
    T->SetBorderWidth(0);
    T->SetCellBorderWidth(1);
    T->SetCellBorderStyle(rvtbColor);
    T->SetColor(rvtcCellBorderColor, 0xFF000000u);
    T->SetCellPadding(4);
    T->SetCellHSpacing(0);
    T->SetCellVSpacing(0);
}

// An editor shown in a window at a zoom, holding "Before the table", a framed table of 2 x 2
// cells and "After the table"; with Nested, its cell (1, 0) holds a framed table of 1 x 2 cells
// between two paragraphs.
struct TZoomWindow {
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    TRodoVudaEdit Edit;
    TRVTableItemInfo* Table = nullptr;
    TRVTableItemInfo* Inner = nullptr;

    TZoomWindow(float Zoom, bool Nested) {
        if (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        if (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Edit.SetBounds(0, 0, 700, 400);
        Edit.SetStyle(Style.get());
        fmx::ShowInWindow(&Edit, u"Zoom");
        Edit.SetZoomPercent(Zoom);
        Edit.AddNL(u"Before the table", 0, 0);
        Table = RVCreateTableItem(Edit.RVData.get(), 2, 2);
        FrameCells(Table);
        SetCellText(Table->Cells(0, 0), u"First cell");
        SetCellText(Table->Cells(0, 1), u"Second cell");
        SetCellText(Table->Cells(1, 1), u"Fourth cell");
        TRVTableCellData* holder = Table->Cells(1, 0);
        SetCellText(holder, u"Outer cell");
        if (Nested) {
            Inner = RVCreateTableItem(holder, 1, 2);
            FrameCells(Inner);
            SetCellText(Inner->Cells(0, 0), u"Inner one");
            SetCellText(Inner->Cells(0, 1), u"Inner two");
            holder->AddItem(u"", Inner);
            holder->AddNL(u"Below inner", 0, 0);
        }
        Edit.AddItem(u"", Table);
        Edit.AddNL(u"After the table", 0, 0);
        Edit.Format();
        Edit.SetFocus();
        // The caret after the table (the picture is compared on the table only).
        Edit.SetSelectionBounds(2, 16, 2, 16);
        PumpZoomPaint();
    }
    QImage Picture() {
        PumpZoomPaint();
        QWidget* w = fmx::ControlWidget(&Edit);
        return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    TRVTableInplaceEdit* CellEditor() { return dynamic_cast<TRVTableInplaceEdit*>(Edit.InplaceEdit()); }
    // The table's box in the window's pixels.
    QRect TableBox() {
        TRVCoord x = 0, y = 0;
        Edit.RVData->GetItemClientCoords(1, x, y);
        const TRVTableItemFormattingInfo* f = Table->GetFormattingInfo();
        return QRect(int(x), int(y), int(f->FWidth) + 2, int(f->FHeight) + 2);
    }
};

// The pixels of the straight lines inside R: dark pixels in a horizontal run of at least MinH
// pixels or in a vertical run of at least MinV (longer than the strokes of the letters).
std::vector<QPoint> LinePixels(const QImage& Img, const QRect& R, int MinH, int MinV) {
    const QRect r = R & Img.rect();
    auto dark = [&](int x, int y) { return r.contains(x, y) && IsDarkGrey(Img.pixel(x, y)); };
    auto run = [&](int x, int y, int dx, int dy) {
        int n = 1;
        for (int i = 1; dark(x + i * dx, y + i * dy); ++i) ++n;
        for (int i = 1; dark(x - i * dx, y - i * dy); ++i) ++n;
        return n;
    };
    std::vector<QPoint> out;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (dark(x, y) && (run(x, y, 1, 0) >= MinH || run(x, y, 0, 1) >= MinV)) out.emplace_back(x, y);
    return out;
}

// The line pixels of Before with no dark pixel at or next to them in After (a line drawn again a
// pixel over by the editor of the cell around it still counts).
int LostLinePixels(const std::vector<QPoint>& Lines, const QImage& After) {
    int lost = 0;
    for (const QPoint& p : Lines) {
        bool kept = false;
        for (int dy = -1; dy <= 1 && !kept; ++dy)
            for (int dx = -1; dx <= 1 && !kept; ++dx)
                if (After.rect().contains(p.x() + dx, p.y() + dy) && IsDarkGrey(After.pixel(p.x() + dx, p.y() + dy)))
                    kept = true;
        if (!kept) ++lost;
    }
    return lost;
}

}  // namespace

TEST(TableZoomPaint, AnOpenCellEditorHidesNoLineOfTheTable) {
    for (bool nested : {false, true})
        for (float zoom : {50.f, 75.f, 100.f, 150.f, 200.f}) {
            SCOPED_TRACE(std::string(nested ? "a cell of the inner table" : "a cell of the table") + " at " +
                         std::to_string(int(zoom)) + " %");
            TZoomWindow w(zoom, nested);
            const QImage before = w.Picture();
            ASSERT_FALSE(before.isNull());
            // Vertical lines are those longer than most of the shortest row.
            TRVTableItemInfo* smallest = nested ? w.Inner : w.Table;
            const int minV = std::max(4, int(smallest->Cells(0, 0)->Height() * 0.8f));
            const std::vector<QPoint> lines = LinePixels(before, w.TableBox(), 40, minV);
            ASSERT_GT(lines.size(), 200u);
            if (nested) {
                w.Table->EditCell(1, 0);
                ASSERT_NE(w.CellEditor(), nullptr);
                w.Inner->EditCell(0, 0);
                ASSERT_NE(dynamic_cast<TRVTableInplaceEdit*>(w.Inner->GetInplaceEditor()), nullptr);
            } else {
                w.Table->EditCell(0, 0);
                ASSERT_NE(w.CellEditor(), nullptr);
            }
            const QImage open = w.Picture();
            EXPECT_EQ(LostLinePixels(lines, open), 0) << "of " << lines.size();
            w.Table->DestroyInplace();
            EXPECT_EQ(LostLinePixels(lines, w.Picture()), 0) << "after the editor closed";
        }
}
