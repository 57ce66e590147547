// Picture animation: the animator registry, the root document's animator list and its timer
// tick, and the viewer control's animation mode and timer. The program registers no animator
// info, so the tests register their own: a picture is animated when its AnimationInterval is
// positive, by the animator class the test chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RootDataTestUtil.h"
#include "fmx/Timer.h"
#include "document/fmxDLines.h"
#include "document/fmxRVSavingData.h"
#include "layout/fmxRVAnimate.h"

using namespace rootdatatest;

namespace {

int gAlive = 0;  // test animators alive
std::vector<std::string> gLog;

// Three frames; Reset starts at StartInterval (the picture's Interval when it has one), every
// frame change sets NextInterval. Draws are logged.
class TTestAnimator : public TRVAnimator {
public:
    TTestAnimator(TCustomRVFormattedData* ARVData, TCustomRVItemInfo* AItem) : TRVAnimator(ARVData, AItem) { ++gAlive; }
    ~TTestAnimator() override { --gAlive; }
    RV_ANIMATOR_CLASS(TTestAnimator)

    Integer StartInterval = 100;
    Integer NextInterval = 300;
    int Resets = 0, Changes = 0, BackgroundResets = 0;

    Integer GetFrameCount() override { return 3; }
    void Reset() override {
        ++Resets;
        FrameIndex = 0;
        auto* picture = dynamic_cast<TRVGraphicItemInfo*>(Item);
        Interval = picture && picture->Interval > 0 ? picture->Interval : StartInterval;
    }
    void ChangeFrame() override {
        ++Changes;
        FrameIndex = CalcNextFrameIndex();
        Interval = NextInterval;
    }
    void ResetBackground() override { ++BackgroundResets; }
    void Draw(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, bool Animation, bool ForExport) override {
        gLog.push_back("draw f" + std::to_string(FrameIndex) + " " + std::to_string(int(X)) + "," +
                       std::to_string(int(Y)) + (Animation ? " anim" : "") + (ForExport ? " export" : "") +
                       (RVCanvas ? "" : " nocanvas"));
    }
    void DrawForExport(fmx::TCanvas* Canvas) override {
        (void)Canvas;
        gLog.push_back("export");
    }
};

class TOtherAnimator : public TTestAnimator {
public:
    using TTestAnimator::TTestAnimator;
    RV_ANIMATOR_CLASS(TOtherAnimator)
};

// Accepts pictures with a positive AnimationInterval; gives Class.
class TTestAnimatorInfo : public TRVAnimatorInfo {
public:
    TRVAnimatorClass Class = RVAnimatorClassOf<TTestAnimator>();
    bool IsAnimatable(TRVGraphicItemInfo* Item, TCustomRVFormattedData* RVData) override {
        (void)RVData;
        return Item->Interval > 0;
    }
    TRVAnimatorClass GetAnimatorClass() override { return Class; }
};

// An info that never accepts: the next info decides.
class TRefusingInfo : public TRVAnimatorInfo {
public:
    bool IsAnimatable(TRVGraphicItemInfo*, TCustomRVFormattedData*) override { return false; }
    TRVAnimatorClass GetAnimatorClass() override { return RVAnimatorClassOf<TOtherAnimator>(); }
};

// The viewer with its animation timer in reach.
class TAniViewer : public TTestViewer {
public:
    fmx::TTimer* AniTimer() const { return FAnimationTimer.get(); }
    void Tick() { FAnimationTimer->OnTimer()(FAnimationTimer.get()); }
};

TTestAnimator* AnimatorOf(TCustomRVData* Data, Integer ItemNo) {
    auto* picture = dynamic_cast<TRVGraphicItemInfo*>(Data->GetItem(ItemNo));
    return picture ? dynamic_cast<TTestAnimator*>(picture->Animator()) : nullptr;
}

class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init =
            (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(), fmxRVItemGraphicInitialization(), true);
        (void)init;
        gAlive = 0;
        gLog.clear();
        Style = lbtest::MakeFixedAdvanceStyle();
        V = std::make_unique<TAniViewer>();
        V->SetBounds(0, 0, 400, 300);
        V->SetStyle(Style.get());
        V->SetTempCanvas(Screen.Canvas());
        RVGetAnimatorsManager()->RegisterAnimatorInfo(&Info);
    }
    void TearDown() override {
        V->SetTempCanvas(nullptr);
        V.reset();
        Style.reset();
        RVGetAnimatorsManager()->UnregisterAnimatorInfo(&Info);
        EXPECT_EQ(gAlive, 0) << "an animator outlived its control";
    }
    TRodoVudaRVData* D() const { return V->Data(); }
    TRVAnimatorList* List() const { return D()->AnimatorList(); }
    // A 30 x 20 picture, animated at once when Interval > 0.
    void AddPicture(Integer Interval, Integer ParaNo = 0) {
        V->AddPictureEx(u"", TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(30, 20)).release(), ParaNo,
            rvvaBaseline);
        if (Interval > 0) V->SetItemExtraIntProperty(D()->ItemCount() - 1, rvepAnimationInterval, Interval);
    }

    fmx::TBitmap Screen{400, 300};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TAniViewer> V;
    TTestAnimatorInfo Info;
};

// ---------------------------------------------------------------- the registry

TEST_F(Animation, WithoutAnAcceptingInfoTheAnimatorIsFreedAndNil) {
    TRVGraphicItemInfo picture(nullptr);
    TTestAnimator* before = new TTestAnimator(D(), &picture);
    TRVAnimator* anim = before;
    RVGetAnimatorsManager()->UnregisterAnimatorInfo(&Info);
    RVGetAnimatorsManager()->UpdateAnimatorForItem(&picture, D(), anim);
    EXPECT_EQ(anim, nullptr);
    EXPECT_EQ(gAlive, 0);

    // A registered info that does not accept the picture (Interval 0) decides the same, and so
    // does any item that is not a picture.
    RVGetAnimatorsManager()->RegisterAnimatorInfo(&Info);
    anim = new TTestAnimator(D(), &picture);
    RVGetAnimatorsManager()->UpdateAnimatorForItem(&picture, D(), anim);
    EXPECT_EQ(anim, nullptr);
    TRVBreakItemInfo line(nullptr);
    anim = new TTestAnimator(D(), &line);
    RVGetAnimatorsManager()->UpdateAnimatorForItem(&line, D(), anim);
    EXPECT_EQ(anim, nullptr);
    EXPECT_EQ(gAlive, 0);
}

TEST_F(Animation, AnAcceptedPictureGetsAnAnimatorInTheRootList) {
    AddPicture(0);
    EXPECT_EQ(AnimatorOf(D(), 0), nullptr);
    EXPECT_EQ(List(), nullptr);

    V->SetItemExtraIntProperty(0, rvepAnimationInterval, 40);
    TTestAnimator* anim = AnimatorOf(D(), 0);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->Item, D()->GetItem(0));
    EXPECT_EQ(anim->RVData, D());
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->Count(), 1);
    EXPECT_EQ(anim->List, List());
    EXPECT_EQ(anim->Interval, 40);  // reset by the list
    EXPECT_EQ(List()->MinInterval, 40);
    EXPECT_FALSE(List()->Active);  // not playing: no timer
    EXPECT_EQ(V->AniTimer(), nullptr);
}

TEST_F(Animation, AnExistingAnimatorIsKeptWhenOfTheInfosClassAndReplacedOtherwise) {
    AddPicture(40);
    TTestAnimator* first = AnimatorOf(D(), 0);
    ASSERT_NE(first, nullptr);
    const int resets = first->Resets;

    D()->GetItem(0)->UpdateAnimator(D());
    EXPECT_EQ(AnimatorOf(D(), 0), first);
    EXPECT_EQ(first->Resets, resets + 1);
    EXPECT_EQ(gAlive, 1);

    Info.Class = RVAnimatorClassOf<TOtherAnimator>();
    D()->GetItem(0)->UpdateAnimator(D());
    TTestAnimator* second = AnimatorOf(D(), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<TOtherAnimator*>(second), nullptr);
    EXPECT_EQ(gAlive, 1);  // the first one was freed
    EXPECT_EQ(List()->Count(), 1);
    EXPECT_EQ(List()->Get(0), second);
}

TEST_F(Animation, TheFirstAcceptingInfoDecides) {
    TRefusingInfo refusing;
    TTestAnimatorInfo other;
    other.Class = RVAnimatorClassOf<TOtherAnimator>();
    RVGetAnimatorsManager()->RegisterAnimatorInfo(&refusing);
    RVGetAnimatorsManager()->RegisterAnimatorInfo(&other);
    AddPicture(40);
    RVGetAnimatorsManager()->UnregisterAnimatorInfo(&other);
    RVGetAnimatorsManager()->UnregisterAnimatorInfo(&refusing);
    TTestAnimator* anim = AnimatorOf(D(), 0);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(dynamic_cast<TOtherAnimator*>(anim), nullptr);  // Info, registered first
    EXPECT_EQ(anim->AnimatorClass(), RVAnimatorClassOf<TTestAnimator>());
}

TEST_F(Animation, InsertingAnAnimatorWhilePlayingStartsTheTimer) {
    V->StartAnimation();  // nothing to play yet
    EXPECT_TRUE(D()->PlayingAnimation());
    EXPECT_EQ(V->AniTimer(), nullptr);

    AddPicture(70);
    ASSERT_NE(V->AniTimer(), nullptr);
    EXPECT_TRUE(List()->Active);
    EXPECT_EQ(V->AniTimer()->Interval(), 70u);
    EXPECT_TRUE(V->AniTimer()->Enabled());
    EXPECT_EQ(List()->LastMinInterval, 70);
}

// ---------------------------------------------------------------- the list

TEST_F(Animation, TheListTakesAtMostMaxCountAnimators) {
    TRVAnimatorList list;
    for (Integer i = 0; i < TRVAnimatorList::MaxCount; ++i) {
        TRVAnimator* a = new TTestAnimator(nullptr, nullptr);
        list.Add(a);
        ASSERT_NE(a, nullptr);
    }
    EXPECT_EQ(list.Count(), 100000);
    TRVAnimator* extra = new TTestAnimator(nullptr, nullptr);
    list.Add(extra);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(gAlive, 100000);
    EXPECT_EQ(list.Count(), 100000);
    list.FreeAnimators();
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(Animation, FreedAnimatorsLeaveTheListInOrderAndAnEmptyListIsInactive) {
    TRVAnimatorList list;
    std::vector<TRVAnimator*> all;
    for (int i = 0; i < 6; ++i) {
        TRVAnimator* a = new TTestAnimator(nullptr, nullptr);
        list.Add(a);
        all.push_back(a);
    }
    list.Active = true;
    // Freeing four of six packs the list (holes are the majority), freeing two of them does not.
    for (int i : {1, 3, 0, 4}) {
        delete all[i];
        if (i == 3) {
            ASSERT_EQ(list.Count(), 4);
            EXPECT_EQ(list.Get(0), all[0]);
            EXPECT_EQ(list.Get(2), all[4]);
        }
    }
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0), all[2]);
    EXPECT_EQ(list.Get(1), all[5]);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_TRUE(list.Active);
    delete all[5];
    delete all[2];
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Active);
    EXPECT_EQ(gAlive, 0);
}

TEST_F(Animation, ClearingTheListKeepsTheAnimatorsAlive) {
    auto list = std::make_unique<TRVAnimatorList>();
    TRVAnimator* a = new TTestAnimator(nullptr, nullptr);
    list->Add(a);
    list->Active = true;
    list.reset();  // the destructor clears
    EXPECT_EQ(a->List, nullptr);
    EXPECT_EQ(gAlive, 1);
    delete a;  // touches no list
    EXPECT_EQ(gAlive, 0);
}

TEST_F(Animation, ATickChangesTheFrameOfEveryAnimatorWhoseIntervalRanOut) {
    struct TCase {
        Integer Interval;
        int Changes;
        Integer After;
    };
    // Ticks of MinInterval 100; frame changes set the next interval to 300.
    const TCase cases[] = {{50, 1, 300}, {99, 1, 300}, {100, 1, 300}, {101, 0, 1}, {250, 0, 150}};
    TRVAnimatorList list;
    std::vector<TTestAnimator*> anims;
    for (const TCase& c : cases) {
        auto* a = new TTestAnimator(nullptr, nullptr);
        a->StartInterval = c.Interval;
        TRVAnimator* p = a;
        list.Add(p);
        anims.push_back(a);
    }
    EXPECT_EQ(list.MinInterval, 50);
    list.MinInterval = 100;
    list.TimerEvent();
    for (size_t i = 0; i < anims.size(); ++i) {
        SCOPED_TRACE(cases[i].Interval);
        EXPECT_EQ(anims[i]->Changes, cases[i].Changes);
        EXPECT_EQ(anims[i]->FrameIndex, cases[i].Changes);
        EXPECT_EQ(anims[i]->Interval, cases[i].After);
        // Not shown anywhere: the changed ones reset their background instead of drawing.
        EXPECT_EQ(anims[i]->BackgroundResets, cases[i].Changes);
    }
    EXPECT_EQ(list.MinInterval, 1);
    EXPECT_TRUE(gLog.empty());

    // Reset starts every animator again and takes the smallest interval.
    list.Reset();
    EXPECT_EQ(list.MinInterval, 50);
    EXPECT_EQ(anims[0]->FrameIndex, 0);
    list.FreeAnimators();
}

TEST_F(Animation, FramesCycleAndIntervalsStayInRange) {
    TRVAnimatorList list;
    auto* a = new TTestAnimator(nullptr, nullptr);
    a->StartInterval = -5;  // an animator may ask for anything
    TRVAnimator* p = a;
    list.Add(p);
    for (int i = 0; i < 4; ++i) {
        list.MinInterval = INT_MAX;  // what a tick without a smaller interval has
        list.TimerEvent();
    }
    EXPECT_EQ(a->Changes, 4);
    EXPECT_EQ(a->FrameIndex, 1);  // 1, 2, 0, 1
    EXPECT_EQ(list.MinInterval, 300);
    list.FreeAnimators();
}

// ---------------------------------------------------------------- on screen

TEST_F(Animation, VisibilityTestsOnlyTheVerticalPosition) {
    V->SetWordWrap(false);
    // A picture right of a long line: outside the control sideways, but visible.
    V->AddNL(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, 0);  // 500 wide
    AddPicture(40, -1);
    for (int i = 0; i < 40; ++i) V->AddNL(u"line", 0, 0);
    AddPicture(40);  // far below the visible 300
    V->Format();
    TTestAnimator* side = AnimatorOf(D(), 1);
    TTestAnimator* below = AnimatorOf(D(), D()->ItemCount() - 1);
    ASSERT_TRUE(side && below);

    EXPECT_TRUE(side->IsVisible());
    EXPECT_GT(side->RVClientRect().Left, 400);
    EXPECT_EQ(side->RVClientRect().Width(), side->RVRVDataRect().Width());
    EXPECT_FALSE(below->IsVisible());
    const fmx::TRectF belowBefore = below->RVClientRect();
    EXPECT_GT(belowBefore.Top, 300);
    EXPECT_EQ(below->RVClientRect().Top, below->RVRVDataRect().Top);

    // Scrolled to the end, the lower picture shows and the upper one has left at the top.
    D()->ScrollTo(D()->DocumentHeight, true);
    ASSERT_GT(V->VScrollPos(), 0);
    EXPECT_TRUE(below->IsVisible());
    EXPECT_TRUE(below->Moved);
    EXPECT_EQ(below->RVClientRect().Top, belowBefore.Top - V->VScrollPos());
    EXPECT_TRUE(below->IsVisible());
    EXPECT_FALSE(below->Moved);
    EXPECT_FALSE(side->IsVisible());
}

TEST_F(Animation, AnAnimatorWithoutADrawItemIsNotVisible) {
    AddPicture(40);  // not formatted yet
    TTestAnimator* anim = AnimatorOf(D(), 0);
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->IsVisible());
}

TEST_F(Animation, AVisibleFrameIsDrawnAtOnceWhereItShows) {
    V->SetVAlign(tlCenter);  // a short document: shown lower by the extra offset
    V->AddNL(u"text", 0, 0);
    AddPicture(40);
    V->Format();
    V->StartAnimation();
    ASSERT_NE(V->AniTimer(), nullptr);
    TTestAnimator* anim = AnimatorOf(D(), 1);
    ASSERT_TRUE(anim->IsVisible());
    ASSERT_GT(D()->GetRVDataExtraVOffs(), 0);
    const fmx::TRectF r = anim->RVClientRect();
    // The picture is drawn inside its spacing, which the object rectangle includes.
    const int spacing = int(r.Width() - 30) / 2;
    ASSERT_GT(spacing, 0);
    gLog.clear();
    V->Tick();
    const std::string expected = "draw f1 " + std::to_string(int(r.Left) + spacing) + "," +
                                 std::to_string(int(r.Top) + spacing) + " anim";
    EXPECT_EQ(gLog, std::vector<std::string>{expected});
    EXPECT_EQ(anim->BackgroundResets, 0);
}

TEST_F(Animation, AFrameDrawnAtOnceLandsWherePaintingPutsThePicture) {
    const TRVTextLayout aligns[] = {tlTop, tlCenter};
    for (TRVTextLayout align : aligns) {
        for (int lines : {2, 20}) {  // a short document, and one scrolled down
            SCOPED_TRACE(std::to_string(int(align)) + " " + std::to_string(lines));
            V->Clear();
            V->SetVAlign(align);
            for (int i = 0; i < lines; ++i) V->AddNL(u"line", 0, 0);
            AddPicture(40);
            V->AddNL(u"after", 0, 0);
            V->Format();
            if (lines > 2) {
                D()->ScrollTo(50, true);
                ASSERT_EQ(V->VScrollPos(), 50);
            }
            TTestAnimator* anim = AnimatorOf(D(), lines);
            ASSERT_TRUE(anim);
            ASSERT_TRUE(anim->IsVisible());
            gLog.clear();
            D()->PaintBuffered(fmx::TRectF{0, 0, 400, 300}, fmx::TRectF{0, 0, 400, 300});
            anim->DrawFrame();
            ASSERT_EQ(gLog.size(), 2u);
            EXPECT_EQ(gLog[0] + " anim", gLog[1]);
        }
    }
}

// ---------------------------------------------------------------- the control

TEST_F(Animation, TheTimerIntervalFollowsMinInterval) {
    AddPicture(50);
    AddPicture(80);
    V->Format();
    V->StartAnimation();
    ASSERT_NE(V->AniTimer(), nullptr);
    EXPECT_EQ(V->AniTimer()->Interval(), 50u);
    AnimatorOf(D(), 0)->NextInterval = 60;
    V->Tick();  // the first changes frame (next in 60), the second has 30 left
    EXPECT_EQ(List()->MinInterval, 30);
    EXPECT_EQ(V->AniTimer()->Interval(), 30u);
    EXPECT_EQ(List()->LastMinInterval, 30);
    V->Tick();  // the second changes (next in 300), the first has 30 left
    EXPECT_EQ(V->AniTimer()->Interval(), 30u);
    EXPECT_EQ(AnimatorOf(D(), 1)->Changes, 1);
    EXPECT_EQ(AnimatorOf(D(), 0)->Changes, 1);
}

TEST_F(Animation, StopAndStartAgain) {
    AddPicture(50);
    V->StartAnimation();
    ASSERT_NE(V->AniTimer(), nullptr);
    V->StopAnimation();
    EXPECT_EQ(V->AniTimer(), nullptr);
    EXPECT_FALSE(List()->Active);
    EXPECT_FALSE(D()->PlayingAnimation());
    AddPicture(60);  // not playing: no timer
    EXPECT_EQ(V->AniTimer(), nullptr);
    V->StartAnimation();
    ASSERT_NE(V->AniTimer(), nullptr);
    EXPECT_EQ(V->AniTimer()->Interval(), 50u);
}

TEST_F(Animation, ATickWithoutAnimatorsFreesTheTimer) {
    AddPicture(50);
    V->StartAnimation();
    V->Clear();  // manual start: Clear frees the items, not the timer
    ASSERT_NE(V->AniTimer(), nullptr);
    EXPECT_FALSE(List()->Active);
    V->Tick();
    EXPECT_EQ(V->AniTimer(), nullptr);
    // Still playing: the next animated picture starts the timer again.
    AddPicture(50);
    EXPECT_NE(V->AniTimer(), nullptr);
}

TEST_F(Animation, DisablingFreesTheListAndManualStartAnimatesAgain) {
    AddPicture(50);
    AddPicture(0);
    AddPicture(60);
    V->StartAnimation();
    ASSERT_NE(V->AniTimer(), nullptr);
    V->SetAnimationMode(rvaniDisabled);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(V->AniTimer(), nullptr);
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(AnimatorOf(D(), 0), nullptr);  // the items let go of the freed animators
    EXPECT_FALSE(D()->AllowAnimation());
    // Disabled, a picture gets no animator.
    V->SetItemExtraIntProperty(1, rvepAnimationInterval, 70);
    EXPECT_EQ(AnimatorOf(D(), 1), nullptr);

    V->SetAnimationMode(rvaniManualStart);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->Count(), 3);
    EXPECT_NE(AnimatorOf(D(), 0), nullptr);
    EXPECT_NE(AnimatorOf(D(), 1), nullptr);
    EXPECT_EQ(V->AniTimer(), nullptr);  // manual start: nothing plays yet
}

TEST_F(Animation, FormatStartsTheAnimationOnlyInOnFormatMode) {
    const TRVAnimationMode modes[] = {rvaniManualStart, rvaniOnFormat};
    for (TRVAnimationMode mode : modes) {
        SCOPED_TRACE(int(mode));
        V->Clear();
        V->SetAnimationMode(mode);
        AddPicture(50);
        V->Format();
        EXPECT_EQ(V->AniTimer() != nullptr, mode == rvaniOnFormat);
        EXPECT_EQ(D()->PlayingAnimation(), mode == rvaniOnFormat);
    }
}

TEST_F(Animation, ClearStopsTheAnimationInOnFormatMode) {
    V->SetAnimationMode(rvaniOnFormat);
    AddPicture(50);
    V->Format();
    ASSERT_NE(V->AniTimer(), nullptr);
    V->Clear();
    EXPECT_EQ(V->AniTimer(), nullptr);
    EXPECT_FALSE(D()->PlayingAnimation());
    EXPECT_EQ(gAlive, 0);
    // Not playing after Clear: a new picture waits for the next Format.
    AddPicture(50);
    EXPECT_EQ(V->AniTimer(), nullptr);
    V->Format();
    EXPECT_NE(V->AniTimer(), nullptr);
}

TEST_F(Animation, PaintingAPictureDrawsTheAnimatorsFrame) {
    AddPicture(50);
    V->Format();
    auto* picture = dynamic_cast<TRVGraphicItemInfo*>(D()->GetItem(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetBoolValue(rvbpResizeHandlesOutside));
    EXPECT_TRUE(picture->GetBoolValue(rvbpResizable));
    gLog.clear();
    D()->PaintBuffered(fmx::TRectF{0, 0, 400, 300}, fmx::TRectF{0, 0, 400, 300});
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].rfind("draw f0 ", 0), 0u) << gLog[0];
    EXPECT_EQ(gLog[0].find("anim"), std::string::npos) << gLog[0];
}

TEST_F(Animation, DeletingAnAnimatedPictureTakesItsAnimatorOutOfTheList) {
    AddPicture(50);
    AddPicture(60);
    V->Format();
    V->StartAnimation();
    TTestAnimator* second = AnimatorOf(D(), 1);
    D()->DeleteItems(0, 1);
    EXPECT_EQ(gAlive, 1);
    ASSERT_EQ(List()->Count(), 1);
    EXPECT_EQ(List()->Get(0), second);
    EXPECT_TRUE(List()->Active);
}

// Fills its 30 x 20 frame with the frame's colour.
class TColorAnimator : public TTestAnimator {
public:
    using TTestAnimator::TTestAnimator;
    RV_ANIMATOR_CLASS(TColorAnimator)
    static constexpr TRVColor Colors[3] = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu};
    void Draw(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, bool Animation, bool ForExport) override {
        TTestAnimator::Draw(X, Y, RVCanvas, Animation, ForExport);
        fmx::TCanvas* canvas = RVData->GetRVStyle()->GraphicInterface()->GetCanvas(RVCanvas);
        canvas->Fill().SetColor(Colors[FrameIndex]);
        canvas->FillRect(fmx::TRectF{X, Y, X + 30, Y + 20}, 1);
    }
};

TEST_F(Animation, EachTickShowsTheNextFrameOnTheControlsCanvas) {
    Info.Class = RVAnimatorClassOf<TColorAnimator>();
    V->AddNL(u"line", 0, 0);
    AddPicture(40);
    V->Format();
    Screen.Clear(0xFFFFFFFFu);
    // The canvas is painted on inside a scene, as the control's paint and timer events have it.
    ASSERT_TRUE(Screen.Canvas()->BeginScene());
    D()->PaintBuffered(fmx::TRectF{0, 0, 400, 300}, fmx::TRectF{0, 0, 400, 300});
    Screen.Canvas()->EndScene();
    TTestAnimator* anim = AnimatorOf(D(), 1);
    ASSERT_TRUE(anim && anim->IsVisible());
    const fmx::TRectF r = anim->RVClientRect();
    const Integer cx = Integer(r.Left + r.Width() / 2), cy = Integer(r.Top + r.Height() / 2);
    EXPECT_EQ(Screen.Pixel(cx, cy), TColorAnimator::Colors[0]);
    V->StartAnimation();
    for (int frame : {1, 2, 0}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Screen.Canvas()->BeginScene());
        V->Tick();
        Screen.Canvas()->EndScene();
        EXPECT_EQ(Screen.Pixel(cx, cy), TColorAnimator::Colors[frame]);
        EXPECT_EQ(Screen.Pixel(cx, Integer(r.Top) - 3), 0xFFFFFFFFu);  // nothing above the picture
    }
    if (const char* dir = std::getenv("RV_TEST_SAVE_DIR")) {  // for looking at the result
        rtl::TMemoryStream png;
        Screen.SaveToStream(&png, u".png");
        png.SaveToFile(rtl::UTF8DecodeLenient(std::string(dir) + "/animation_frame.png"));
    }
}

TEST_F(Animation, ANewColourResetsTheAnimatedBackgrounds) {
    AddPicture(50);
    AddPicture(60);
    V->SetColor(0xFF112233);
    V->SetColor(0xFF112233);  // unchanged: nothing
    EXPECT_EQ(AnimatorOf(D(), 0)->BackgroundResets, 1);
    EXPECT_EQ(AnimatorOf(D(), 1)->BackgroundResets, 1);
}

TEST_F(Animation, TransferPropertiesMovesTheAnimatorToAnItemWithoutOne) {
    AddPicture(50);
    auto* source = dynamic_cast<TRVGraphicItemInfo*>(D()->GetItem(0));
    auto* anim = dynamic_cast<TRVAnimator*>(source->Animator());
    ASSERT_NE(anim, nullptr);
    auto target = std::make_unique<TRVGraphicItemInfo>(D());
    target->Interval = 50;
    target->TransferProperties(source, D());
    EXPECT_EQ(target->Animator(), anim);
    EXPECT_EQ(source->Animator(), nullptr);
    EXPECT_EQ(anim->Item, target.get());
    EXPECT_EQ(List()->Count(), 1);
    // A target that has an animator keeps it, and the source keeps its own.
    source->UpdateAnimator(D());
    TRVItemAnimator* second = source->Animator();
    ASSERT_NE(second, nullptr);
    target->TransferProperties(source, D());
    EXPECT_EQ(target->Animator(), anim);
    EXPECT_EQ(source->Animator(), second);
    target.reset();
    EXPECT_EQ(gAlive, 1);
    ASSERT_EQ(List()->Count(), 1);
    EXPECT_EQ(List()->Get(0), second);
}

// A picture asks its document for its animator; a document without a layout (an item's own
// document here) answers nothing: the animator stays, and handing it to another item there
// rebinds the item but keeps the formatted document it plays in.
TEST_F(Animation, ADocumentWithoutALayoutLeavesTheAnimatorAndItsDocument) {
    AddPicture(50);
    auto* source = dynamic_cast<TRVGraphicItemInfo*>(D()->GetItem(0));
    auto* anim = dynamic_cast<TTestAnimator*>(source->Animator());
    ASSERT_NE(anim, nullptr);
    TRVSubData plain(source, D());
    EXPECT_FALSE(plain.AllowAnimation());
    source->UpdateAnimator(&plain);
    EXPECT_EQ(source->Animator(), anim);
    EXPECT_EQ(List()->Count(), 1);
    auto target = std::make_unique<TRVGraphicItemInfo>(D());
    target->Interval = 50;
    target->TransferProperties(source, &plain);
    EXPECT_EQ(target->Animator(), anim);
    EXPECT_EQ(source->Animator(), nullptr);
    EXPECT_EQ(anim->Item, target.get());
    EXPECT_EQ(anim->RVData, D());
    EXPECT_EQ(List()->Count(), 1);
    // Back in the formatted document the manager keeps the animator of its info's class.
    target->UpdateAnimator(D());
    EXPECT_EQ(target->Animator(), anim);
    EXPECT_EQ(anim->RVData, D());
    target.reset();
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(List()->Count(), 0);
}

}  // namespace

// Saved as RTF, an animated picture is its animator's export image, drawn for the save at the
// item's size (30 x 20 pixels: 450 x 300 twips).
TEST_F(Animation, RTFWritesTheAnimatorsExportImage) {
    AddPicture(40);
    ASSERT_NE(AnimatorOf(D(), 0), nullptr);
    gLog.clear();
    TRVMemoryStream m;
    TRVRTFSavingData sd;
    ASSERT_TRUE(D()->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
    const std::string rtf(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    EXPECT_EQ(gLog, std::vector<std::string>{"export"});
    EXPECT_NE(rtf.find("{\\pict\\picwgoal450\\pichgoal300\\dibitmap0\\wbmwidthbytes120\\picw30\\pich20 "),
        std::string::npos)
        << rtf.substr(0, 2000);
}
