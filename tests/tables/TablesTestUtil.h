// Fixtures of the table tests: a formatted root document with a style sheet (pixels at 96 dpi)
// that holds the tables under test, and a counter of beeps. The style sheet measures and draws
// through the recording interface (support/RVTestGraphicInterface), so that the fixture's dummy
// canvas handles (FakeCanvas) are handles of the document's own drawing interface and the
// drawing calls of painting can be read from its log.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "os/Sound.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTable.h"

namespace rvtest {

class TablesTest : public ::testing::Test {
protected:
    TablesTest() {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(
            [] { return std::unique_ptr<TRVGraphicInterface>(std::make_unique<TRVTestGraphicInterface>()); });
        GI = static_cast<TRVTestGraphicInterface*>(Doc.GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    }
    void SetUp() override {
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override { os::SetBeeper(FSavedBeeper); }

    // A table of nRows x nCols placed into the document (the document owns it).
    TRVTableItemInfo* AddTable(Integer nRows, Integer nCols) {
        TRVTableItemInfo* t = RVCreateTableItem(&Doc, nRows, nCols);
        Doc.AddItem(u"", t);
        return t;
    }

    TRVTestFormattedData Doc;
    TRVTestGraphicInterface* GI = nullptr;  // the document's drawing interface
    Integer Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace rvtest
