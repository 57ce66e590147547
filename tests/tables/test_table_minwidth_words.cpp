// A cell's minimum width with real fonts: its widest word measured on its own, found through the
// shaped-text cache by the words alone. The cell's whole paragraph is shaped by its line layout;
// shaping it for the minimum width as well would shape every paragraph of a document of many
// cells twice once the cache's bound is passed (the minimum widths of all tables are measured
// before any of them is laid out).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestFormattedData.h"
#include "tables/fmxRVTable.h"

namespace rvtest {
namespace {

class TableCellWordWidths : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<TRVTestFormattedData>();  // the framework's own drawing interface
        Doc->LeftMargin = Doc->TopMargin = Doc->RightMargin = Doc->BottomMargin = 0;
        Doc->AreaWidth = Doc->Width = 400;
        Doc->Canvas = &Canvas;
        GI = Doc->GetRVStyle()->GraphicInterface();
        RV = GI->InitDrawing(&Canvas, false);
        ASSERT_NE(RV, nullptr);
    }
    void TearDown() override {
        if (RV) GI->DoneDrawing(RV, false);
        fmx::ClearShapedTextCache();
    }

    QImage Image{20, 20, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVTestFormattedData> Doc;
    TRVGraphicInterface* GI = nullptr;
    std::unique_ptr<TRVFMXCanvas> RV;
};

TEST_F(TableCellWordWidths, TheCacheIsAskedForTheWordsNotTheParagraph) {
    TRVTableItemInfo* t = RVCreateTableItem(Doc.get(), 1, 1);
    TRVTableCellData* cell = t->GetCells(0, 0);
    cell->SetItemTextW(0, u"alpha beta alpha beta");
    Doc->AddItem(u"", t);

    fmx::ClearShapedTextCache();
    const std::size_t before = fmx::ShapeCacheStats().Count;
    const TRVCoord w = cell->GetMinWidth(nullptr, RV.get(), 1);
    // "alpha" and "beta", each shaped once; the paragraph is not among them.
    EXPECT_EQ(fmx::ShapeCacheStats().Count - before, 2u);

    // The wider of the two words as it measures on its own.
    auto alone = [&](const std::u16string& S) {
        TRVTextDrawInfo layout;
        const fmx::TSizeF size = GI->TextSize(RV.get(), S.data(), static_cast<Integer>(S.size()), false, false, layout);
        if (layout) GI->TextDone(layout);
        return size.cx;
    };
    EXPECT_NEAR(w, std::max(alone(u"alpha"), alone(u"beta")), 0.5f);
}

}  // namespace
}  // namespace rvtest
