// Deleting whole paragraphs of a formatted document: the paragraphs go, the neighbours are
// formatted again (the result equals a full formatting of what remains), the focused item and
// the mouse markers follow the deletion and the hypertext is numbered again.
#include "test_driver_fixture.h"

using namespace drivertest;

namespace {

// A paragraph of a test document: its items' texts; the first starts the paragraph, the others
// continue it on the same line. Jump marks a paragraph whose first item is hypertext.
struct TPara {
    std::vector<std::u16string> Texts;
    bool Jump = false;
};

class DeleteParas : public DriverTest {
protected:
    Integer JumpStyle(TDriverDoc& D) {
        TRVStyle* s = D.GetRVStyle();
        for (Integer i = 0; i < s->TextStyles()->Count(); ++i)
            if (s->TextStyles()->Items(i)->Jump()) return i;
        const Integer n = D.AddTextStyle({});
        s->TextStyles()->Items(n)->SetJump(true);
        return n;
    }
    std::unique_ptr<TDriverDoc> Build(const std::vector<TPara>& Paras) {
        auto d = MakeDoc();
        for (const TPara& p : Paras) {
            for (size_t i = 0; i < p.Texts.size(); ++i)
                d->AddText(p.Texts[i], i == 0 && p.Jump ? JumpStyle(*d) : 0,
                    i == 0 ? TRVTestStart::Para : TRVTestStart::Same);
        }
        d->Format(false, false, nullptr);
        return d;
    }
};

const std::u16string kLong = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";  // two lines at 400

}  // namespace

// The Part's cases and the document's ends: the layout after DeleteParas is the layout a full
// formatting gives to the remaining paragraphs.
TEST_F(DeleteParas, LayoutEqualsAFullFormattingOfWhatRemains) {
    const std::vector<TPara> three = {{{u"first"}}, {{u"second", u" more", u" end"}}, {{u"third"}}};
    const std::vector<TPara> wrapped = {{{kLong}}, {{u"x"}}, {{kLong, u" tail"}}, {{u"y"}}};
    const struct {
        const char* Name;
        std::vector<TPara> Paras;
        Integer First, Last;       // the items asked for
        std::vector<size_t> Keep;  // the paragraphs that remain
    } cases[] = {
        {"middle of three", three, 1, 3, {0, 2}},
        {"starting mid-paragraph", three, 2, 2, {0, 2}},
        {"ending mid-paragraph", three, 0, 1, {2}},
        {"first", three, 0, 0, {1, 2}},
        {"last", three, 4, 4, {0, 1}},
        {"two paragraphs", three, 3, 4, {0}},
        {"between wrapped paragraphs", wrapped, 1, 1, {0, 2, 3}},
        {"a wrapped one", wrapped, 2, 3, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        auto doc = Build(c.Paras);
        doc->DeleteParas(c.First, c.Last);
        std::vector<TPara> rest;
        for (size_t i : c.Keep) rest.push_back(c.Paras[i]);
        auto want = Build(rest);
        EXPECT_EQ(rvtest::DumpDrawItems(doc.get()), rvtest::DumpDrawItems(want.get())) << c.Name;
        EXPECT_FLOAT_EQ(doc->DocumentHeight, want->DocumentHeight) << c.Name;
        EXPECT_EQ(doc->ItemCount(), want->ItemCount()) << c.Name;
        EXPECT_EQ(doc->LastItemFormatted, want->LastItemFormatted) << c.Name;
    }
}

TEST_F(DeleteParas, TheFocusedItemFollowsTheDeletion) {
    const std::vector<TPara> paras = {{{u"a"}}, {{u"b", u"c"}}, {{u"d"}}, {{u"e"}}};
    const struct {
        Integer Focused, Want;
    } cases[] = {
        {0, 0},   // before the deleted paragraph
        {1, -1},  // inside it
        {2, -1},
        {3, 1},  // after it: the same item, two places up
        {4, 2},
        {-1, -1},
    };
    for (const auto& c : cases) {
        auto doc = Build(paras);
        doc->FocusedItemNo = c.Focused;
        doc->DeleteParas(1, 1);
        EXPECT_EQ(doc->FocusedItemNo, c.Want) << c.Focused;
        static const char16_t* const texts[] = {u"a", u"b", u"c", u"d", u"e"};
        if (c.Want >= 0) EXPECT_EQ(doc->GetItemText(c.Want), texts[c.Focused]) << "still the same item";
    }
}

TEST_F(DeleteParas, MouseMarkersFollowTheDeletedDrawItems) {
    // Draw items: 0 "a", 1 kLong line 1, 2 kLong line 2, 3 "d".
    auto doc = Build({{{u"a"}}, {{kLong}}, {{u"d"}}});
    ASSERT_EQ(doc->DrawItems->Count(), 4);
    doc->LastDIMovedAbove = 3;
    doc->FClickedDrawItemNo = 2;
    doc->DeleteParas(1, 1);
    EXPECT_EQ(doc->LastDIMovedAbove, 1) << "after the deleted draw items: moved up by two";
    EXPECT_EQ(doc->FClickedDrawItemNo, -1) << "inside them";
    doc->LastDIMovedAbove = 0;
    doc->FClickedDrawItemNo = 1;
    doc->DeleteParas(0, 0);
    EXPECT_EQ(doc->LastDIMovedAbove, -1);
    EXPECT_EQ(doc->FClickedDrawItemNo, 0);
}

// Deleting deselects without an event; the hover highlight ends with its event; the jumps
// after the deleted paragraph are numbered again from 0.
TEST_F(DeleteParas, HypertextIsNumberedAgain) {
    auto doc = Build({{{u"link1"}, true}, {{u"link2"}, true}, {{u"plain"}}, {{u"link3"}, true}});
    EXPECT_EQ(doc->GetItem(3)->JumpID, 2);
    doc->FSelStartNo = 0;
    doc->FSelEndNo = 3;
    doc->FSelEndOffs = 2;
    doc->LastJumpDIMovedAboveFirst = doc->LastJumpDIMovedAboveLast = 1;
    doc->Events.clear();
    doc->SelectCount = 0;
    doc->DeleteParas(1, 1);
    EXPECT_EQ(doc->GetItem(0)->JumpID, 0);
    EXPECT_EQ(doc->GetItem(2)->JumpID, 1);
    EXPECT_EQ(doc->nJmps, 2);
    EXPECT_EQ(doc->LastJumpDIMovedAboveFirst, -1);
    EXPECT_EQ(doc->FSelStartNo, -1);
    EXPECT_EQ(doc->SelectCount, 0);
    EXPECT_NE(doc->EventsText().find("mousemove -1"), std::string::npos) << doc->EventsText();
}

TEST_F(DeleteParas, InvalidRangesChangeNothing) {
    const struct {
        Integer First, Last;
    } cases[] = {{-1, 0}, {0, 3}, {2, 1}, {3, 3}};
    for (const auto& c : cases) {
        auto doc = Build({{{u"a"}}, {{u"b"}}, {{u"c"}}});
        const std::string before = rvtest::DumpDrawItems(doc.get());
        doc->DeleteParas(c.First, c.Last);
        EXPECT_EQ(doc->ItemCount(), 3) << c.First << ".." << c.Last;
        EXPECT_EQ(rvtest::DumpDrawItems(doc.get()), before);
    }
}

TEST_F(DeleteParas, AnUnformattedDocumentOnlyLosesItems) {
    auto doc = MakeDoc();
    doc->AddText(u"a");
    doc->AddText(u"b");
    doc->AddText(u"c");
    doc->DeleteParas(1, 1);
    EXPECT_EQ(doc->ItemCount(), 2);
    EXPECT_EQ(doc->DrawItems->Count(), 0);
    EXPECT_EQ(doc->LastItemFormatted, -1);
}

TEST_F(DeleteParas, DeletingEverythingLeavesAnEmptyLayout) {
    auto doc = Build({{{u"a"}}, {{kLong}}});
    doc->DeleteParas(0, 1);
    EXPECT_EQ(doc->ItemCount(), 0);
    EXPECT_EQ(doc->DrawItems->Count(), 0);
}
