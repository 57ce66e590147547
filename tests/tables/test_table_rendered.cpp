// Tables painted on a real canvas with real fonts through the framework's drawing interface:
// the five border styles, merged cells with coloured bands and a nested table, a cell of
// vertical text, and a table wider than the window. The images are written to build/tables/ for
// a look; the checks are golden-free (the colours of borders and backgrounds where they stand).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <memory>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "tables/fmxRVTable.h"

namespace rvtest {
namespace {

class TableRendered : public ::testing::Test {
protected:
    void Open(int W, int H) {
        Doc = std::make_unique<TRVTestFormattedData>();  // the framework's own drawing interface
        Doc->LeftMargin = Doc->TopMargin = Doc->RightMargin = Doc->BottomMargin = 0;
        Doc->AreaWidth = Doc->Width = static_cast<TRVCoord>(W);
        Doc->Options.Include(rvoShowGridLines);
        Image = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Doc->Canvas = Canvas.get();
        GI = Doc->GetRVStyle()->GraphicInterface();
        RV = GI->InitDrawing(Canvas.get(), false);
        ASSERT_NE(RV, nullptr);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
    }
    TRVTableItemInfo* Add(Integer Rows, Integer Cols) {
        TRVTableItemInfo* t = RVCreateTableItem(Doc.get(), Rows, Cols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) {
                const std::string s = "r" + std::to_string(r) + " c" + std::to_string(c);
                t->GetCells(r, c)->SetItemTextW(0, TRVUnicodeString(s.begin(), s.end()));
            }
        Doc->AddItem(u"", t);
        return t;
    }
    void Paint(const char* Name) {
        TRVTestFormatOptions o;
        o.Canvas = RV.get();
        FormatTestDocument(*Doc, Doc->Width, o);
        Doc->PaintTo(RV.get(), fmx::TRectF{0, 0, static_cast<float>(Image.width()), static_cast<float>(Image.height())},
            false, false, false, false, true, 0, 0, 0, Doc->DrawItems->Count() - 1, nullptr, nullptr, false, false);
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/tables");
        QDir().mkpath(dir);
        Image.save(dir + "/" + Name);
    }
    QRgb At(TRVTableItemInfo* t, TRVCoord X, TRVCoord Y) {
        TRVCoord l = 0, top = 0;
        t->GetItemCoords(l, top);
        return Image.pixel(static_cast<int>(l + X), static_cast<int>(top + Y));
    }

    std::unique_ptr<TRVTestFormattedData> Doc;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> RV;
};

// Five tables, one per border style, with a table border of 4 and cell borders of 3 in dark blue
// and yellow.
TEST_F(TableRendered, BorderStyles) {
    Open(360, 330);
    std::vector<TRVTableItemInfo*> tables;
    for (TRVTableBorderStyle s : {rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor}) {
        TRVTableItemInfo* t = Add(2, 3);
        t->SetBorderWidth(4);
        t->SetCellBorderWidth(3);
        t->SetBorderStyle(s);
        t->SetCellBorderStyle(s);
        t->SetColor(rvtcBorderColor, 0xFF203080);
        t->SetColor(rvtcCellBorderColor, 0xFF203080);
        t->SetColor(rvtcBorderLightColor, 0xFFF0D020);
        t->SetColor(rvtcCellBorderLightColor, 0xFFF0D020);
        t->SetBestWidth(-90);
        tables.push_back(t);
        Doc->AddNL(u"", 0, 0);
    }
    Paint("table_border_styles.png");
    // The colour style: the table's left border is dark blue at x 1; raised: light grey there.
    EXPECT_EQ(qBlue(At(tables[2], 1, 10)), 0x80);
    EXPECT_EQ(At(tables[0], 1, 10) & 0xFFFFFF, 0xF5F5F5u);
    // Raised colour: light (yellow) left, dark (blue) right.
    const TRVTableItemFormattingInfo* f = tables[3]->GetFormattingInfo();
    EXPECT_EQ(At(tables[3], 1, 10) & 0xFFFFFF, 0xF0D020u);
    EXPECT_EQ(At(tables[3], f->FWidth - 2, 10) & 0xFFFFFF, 0x203080u);
}

// Merged cells over coloured row bands, a heading colour and a nested table in a cell.
TEST_F(TableRendered, MergedCellsBandsAndANestedTable) {
    Open(400, 200);
    TRVTableItemInfo* t = Add(4, 3);
    t->MergeCells(0, 0, 2, 1, true, false);
    t->MergeCells(1, 2, 1, 3, true, false);
    t->SetColor(rvtcOddRowsColor, 0xFFE0F0FF);
    t->SetColor(rvtcEvenRowsColor, 0xFFFFF0E0);
    t->SetCellBorderWidth(1);
    t->SetCellBorderStyle(rvtbColor);
    TRVTableCellData* holder = t->GetCells(2, 0);
    TRVTableItemInfo* inner = RVCreateTableItem(holder, 2, 2);
    inner->SetCellBorderWidth(1);
    inner->SetCellBorderStyle(rvtbColor);
    inner->SetColor(rvtcCellBorderColor, 0xFFC02020);
    inner->SetColor(rvtcColor, 0xFFE0FFE0);
    holder->AddItem(u"", inner);
    Paint("table_merged_bands_nested.png");
    // The nested table's green background inside cell (2, 0): inside its lower row, clear of its
    // red bottom border (which lines spaced by the font's tables bring to 4 above the cell's
    // bottom).
    TRVTableCellData* cell = t->GetCells(2, 0);
    const QRgb p = At(t, cell->Left() + 4, cell->Top() + cell->Height() - 10);
    EXPECT_EQ(p & 0xFFFFFF, 0xE0FFE0u);
}

// A cell of vertical text (rotated by 90 degrees) beside a normal one.
TEST_F(TableRendered, RotatedCell) {
    Open(300, 160);
    TRVTableItemInfo* t = Add(1, 2);
    t->GetCells(0, 0)->SetRotation(rvrot90);
    t->GetCells(0, 0)->SetItemTextW(0, u"Vertical text");
    t->SetCellBorderWidth(1);
    t->SetCellBorderStyle(rvtbColor);
    Paint("table_rotated_cell.png");
    // The vertical cell is formatted after the row heights are known (its line length is the
    // row's height), so it does not make the row taller by itself.
    TRVTableCellData* cell = t->GetCells(0, 0);
    EXPECT_GT(cell->DrawItems->Count(), 0);
    EXPECT_FLOAT_EQ(cell->Height(), t->GetCells(0, 1)->Height());
}

// Fixed columns of 300 and 300 in a window of 400: the table goes on past the window's edge.
TEST_F(TableRendered, WiderThanTheWindow) {
    Open(400, 80);
    TRVTableItemInfo* t = Add(2, 2);
    t->GetCells(0, 0)->SetBestWidth(300);
    t->GetCells(0, 1)->SetBestWidth(300);
    t->SetCellBorderWidth(1);
    t->SetCellBorderStyle(rvtbColor);
    t->SetColor(rvtcColor, 0xFFF0F0C0);
    Paint("table_wider_than_window.png");
    EXPECT_GT(t->GetFormattingInfo()->FWidth, 600);
    EXPECT_EQ(Image.pixel(395, 10) & 0xFFFFFF, 0xF0F0C0u);
}

}  // namespace
}  // namespace rvtest
