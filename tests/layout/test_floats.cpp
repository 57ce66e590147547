// Floating boxes: where a box goes beside or below the boxes placed before it, how the lines
// beside a box are narrowed, clearing, and when a box is positioned (at once at the top of a
// line that holds only boxes, or below its anchor line once that line is finished).
#include <gtest/gtest.h>

#include "LineBreakTestUtil.h"

namespace {

using lbtest::TBoxItem;
using rvtest::TRVTestStart;

class Floats : public lbtest::LineBreakTest {
protected:
    // A floating box (a picture aligned to the left or right side) W x H.
    TBoxItem* AddFloat(TRVVAlign Side, float W, float H, TRVTestStart Start = TRVTestStart::Same) {
        auto* box = new TBoxItem(Doc.get());
        box->W = W;
        box->H = H;
        box->VAlign = Side;
        box->SetSameAsPrev(Start == TRVTestStart::Same);
        box->SetBR(Start == TRVTestStart::Line);
        Doc->AddItemAsIs(u"", box);
        return box;
    }
    TRVFloatingDrawLineInfo* Box(Integer DrawItemNo) {
        return dynamic_cast<TRVFloatingDrawLineInfo*>(Doc->DrawItems->Get(DrawItemNo));
    }
};

}  // namespace

// Two left boxes anchored in consecutive lines: the second sits beside the first when the strip
// right of it is as wide as the box, else it goes below the first (to its bottom + 1).
TEST_F(Floats, SecondLeftBoxSitsBesideOrBelowTheFirst) {
    struct Case {
        float W2;
        const char* Dump;
    };
    const Case cases[] = {
        {30,
         "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x30)\n"
         "   [1] item 1 1+4 (40,0 40x16)\n"
         "L1 [2] item 2 0+0 (70,16 0x16) para floatabove t4 float (40,16 30x30)\n"
         "   [3] item 3 1+2 (70,16 20x16) floatabove\n"},
        {70,
         "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x30)\n"
         "   [1] item 1 1+4 (40,0 40x16)\n"
         "L1 [2] item 2 0+0 (70,16 0x16) para floatabove t4 float (0,31 70x30)\n"
         "   [3] item 3 1+2 (70,16 20x16) floatabove\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W2);
        Doc->Clear();
        AddFloat(rvvaLeft, 40, 30, TRVTestStart::Para);
        Same(u"aaaa");
        AddFloat(rvvaLeft, c.W2, 30, TRVTestStart::Para);
        Same(u"bb");
        EXPECT_EQ(Format(100), c.Dump);
    }
}
