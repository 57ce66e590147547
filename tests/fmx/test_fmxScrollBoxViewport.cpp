// The scroll box's viewport notification: after a recalculation that moved the viewport or
// changed the content or viewport size, outside the recalculation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmx/ScrollBox.h"

using namespace fmx;

namespace {

class TViewportBox : public TCustomScrollBox {
public:
    TViewportBox() {
        Child.SetBounds(0, 0, 300, 1000);
        Child.SetParent(Content());
        SetBounds(0, 0, 200, 400);
        OnViewportPositionChange = [this](rtl::TObject* Sender, const TPointF& O, const TPointF& N, bool Size) {
            EXPECT_EQ(Sender, this);
            Log.push_back(std::to_string(int(O.Y)) + "->" + std::to_string(int(N.Y)) + (Size ? " size" : ""));
            if (Grow) {
                Grow = false;
                Child.SetHeight(2000);
                Realign();  // allowed here: the recalculation is over
                Log.push_back("max " + std::to_string(int(VScrollBar()->Max())));
            }
        };
    }
    ~TViewportBox() override { Child.SetParent(nullptr); }
    TControl Child;
    std::vector<std::string> Log;
    bool Grow = false;
};

TEST(FmxScrollBoxViewport, ReportsSizeChangesAndMovesAfterRealign) {
    TViewportBox box;
    box.Log.clear();
    box.Realign();  // nothing changed
    EXPECT_TRUE(box.Log.empty());
    box.SetWidth(250);  // the viewport grew
    EXPECT_EQ(box.Log, std::vector<std::string>{"0->0 size"});
    box.Log.clear();
    box.SetViewportPosition({0, 300});
    box.SetHeight(900);  // the position is pulled back into the smaller range
    EXPECT_EQ(box.Log, std::vector<std::string>{"300->100 size"});
}

TEST(FmxScrollBoxViewport, AHandlerMayChangeTheContentAndRealignAgain) {
    TViewportBox box;
    box.Log.clear();
    box.Grow = true;
    box.SetWidth(260);
    EXPECT_EQ(box.Log, (std::vector<std::string>{"0->0 size", "0->0 size", "max 2000"}));
}

}  // namespace
