// Fixtures of the table tests: a formatted root document with a style sheet (pixels at 96 dpi)
// that holds the tables under test, and a counter of beeps.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "os/Sound.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTable.h"

namespace rvtest {

class TablesTest : public ::testing::Test {
protected:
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
    Integer Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace rvtest
