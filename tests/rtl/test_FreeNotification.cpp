// Components told when another component is freed (FreeNotification): the link goes both ways,
// so whichever of the two is freed first, the other is never told about a dead object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rtl/Persistence.h"

namespace {

class TListener : public rtl::TComponent {
public:
    std::vector<rtl::TComponent*> Removed;
    rtl::TComponent* Watched = nullptr;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
        if (Operation == rtl::opRemove) {
            Removed.push_back(AComponent);
            if (AComponent == Watched) Watched = nullptr;
        }
    }
};

TEST(FreeNotification, FreedComponentTellsEachListenerOnce) {
    TListener a, b;
    auto watched = std::make_unique<rtl::TComponent>();
    rtl::TComponent* w = watched.get();
    watched->FreeNotification(&a);
    watched->FreeNotification(&a);  // asking twice links once
    watched->FreeNotification(&b);
    watched.reset();
    ASSERT_EQ(a.Removed.size(), 1u);
    EXPECT_EQ(a.Removed[0], w);
    ASSERT_EQ(b.Removed.size(), 1u);
}

TEST(FreeNotification, RemovedLinkTellsNothing) {
    TListener a;
    auto watched = std::make_unique<rtl::TComponent>();
    watched->FreeNotification(&a);
    watched->RemoveFreeNotification(&a);
    watched.reset();
    EXPECT_TRUE(a.Removed.empty());
}

TEST(FreeNotification, ListenerFreedFirstIsForgotten) {
    // A listener that counts what it is told into a counter that outlives it.
    struct TCounting : rtl::TComponent {
        int* Told = nullptr;
        void Notification(rtl::TComponent*, rtl::TOperation Operation) override {
            if (Operation == rtl::opRemove) ++*Told;
        }
    };
    int told = 0;
    auto watched = std::make_unique<TListener>();
    const rtl::TComponent* gone = nullptr;
    {
        TCounting a;
        a.Told = &told;
        gone = &a;
        watched->FreeNotification(&a);
    }
    // The listener's going was told to the watched component (the link goes both ways) ...
    ASSERT_EQ(watched->Removed.size(), 1u);
    EXPECT_EQ(watched->Removed[0], gone);
    EXPECT_EQ(told, 0);
    // ... which therefore tells it nothing when it goes itself (ASan would also report a use
    // after free here).
    watched.reset();
    EXPECT_EQ(told, 0);
}

TEST(FreeNotification, ListenerMayUnlinkOthersWhileBeingTold) {
    // A listener that, when told, drops its link to another component: the freeing loop must
    // cope with links changing under it.
    TListener other;
    auto watched = std::make_unique<rtl::TComponent>();
    class TUnlinker : public rtl::TComponent {
    public:
        rtl::TComponent* Other = nullptr;
        rtl::TComponent* From = nullptr;
        void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
            if (Operation == rtl::opRemove && AComponent == From) From->RemoveFreeNotification(Other);
        }
    } unlinker;
    unlinker.Other = &other;
    unlinker.From = watched.get();
    watched->FreeNotification(&other);
    watched->FreeNotification(&unlinker);  // told first (newest link first)
    watched.reset();
    EXPECT_TRUE(other.Removed.empty());
}

}  // namespace
