// Protection and sticking: whether text may be inserted at an item position, which items and
// paragraphs are protected, and which item boundaries stick (with or without the alert sound).
#include "os/Sound.h"

#include "FmtTestUtil.h"

using namespace fmttest;

namespace {

// A document whose text styles carry protection options; every alert is counted.
struct TProtectDoc : TDoc {
    TProtectDoc() {
        GetRVStyle()->SetUseSound(true);
        OldBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    ~TProtectDoc() override { os::SetBeeper(OldBeeper); }
    Integer Protected(TRVProtectOptions Options) {
        const Integer n = AddTextStyle({});
        GetRVStyle()->TextStyles()->GetItem(n)->SetProtection(Options);
        return n;
    }
    Integer ReadOnlyPara() {
        TParaInfo* p = GetRVStyle()->ParaStyles()->Add();
        p->SetOptions({rvpaoReadOnly});
        return GetRVStyle()->ParaStyles()->Count() - 1;
    }
    Integer Beeps = 0;
    os::TBeeper OldBeeper;
};

}  // namespace

TEST(QueriesProtect, CanInsertHereAtStickingBoundaries) {
    // "ab" and "cd" both stick (rvprSticking); "ef" does not.
    TProtectDoc doc;
    const Integer s = doc.Protected({rvprSticking});
    doc.AddText(u"ab", s);
    doc.AddText(u"cd", s, TRVTestStart::Same);
    doc.AddText(u"ef", 0, TRVTestStart::Same);
    const struct {
        Integer ItemNo, Offs;
        bool Want;
    } cases[] = {
        {0, 1, true},   // before the first item: nothing sticks to the top
        {0, 2, true},   // inside
        {0, 3, false},  // between the two sticking items
        {1, 1, false},  // the same boundary from the other side
        {1, 2, true},
        {1, 3, true},   // "cd" and "ef" do not share a sticking option
        {2, 1, true},
        {2, 3, true},   // after the last item: nothing sticks to the bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.CanInsertHere(c.ItemNo, c.Offs), c.Want) << c.ItemNo << ":" << c.Offs;
    EXPECT_EQ(doc.Beeps, 0);  // the test is silent
}

TEST(QueriesProtect, CanInsertHereInsideAModifyProtectedWord) {
    TProtectDoc doc;
    const Integer m = doc.Protected({rvprModifyProtect});
    doc.AddText(u"one ");
    doc.AddText(u"word", m, TRVTestStart::Same);
    doc.AddText(u" two", 0, TRVTestStart::Same);
    EXPECT_TRUE(doc.CanInsertHere(1, 1));   // at its start
    EXPECT_FALSE(doc.CanInsertHere(1, 2));  // inside it
    EXPECT_FALSE(doc.CanInsertHere(1, 4));
    EXPECT_TRUE(doc.CanInsertHere(1, 5));   // at its end
    EXPECT_TRUE(doc.CanInsertHere(0, 3));   // other items are free
    EXPECT_TRUE(doc.CanInsertHere(2, 2));
}

TEST(QueriesProtect, CanInsertHereNeverInAReadOnlyParagraph) {
    TProtectDoc doc;
    const Integer ro = doc.ReadOnlyPara();
    doc.AddText(u"free");
    doc.AddText(u"locked", 0, TRVTestStart::Para, ro);
    doc.AddTab(false, TRVTestStart::Same, ro);
    for (Integer offs = 1; offs <= 7; ++offs) EXPECT_FALSE(doc.CanInsertHere(1, offs)) << offs;
    EXPECT_FALSE(doc.CanInsertHere(2, 0));
    EXPECT_FALSE(doc.CanInsertHere(2, 1));
    EXPECT_TRUE(doc.CanInsertHere(0, 3));
    EXPECT_TRUE(doc.IsItemParaProtected(1));
    EXPECT_TRUE(doc.IsItemParaProtected(2));
    EXPECT_FALSE(doc.IsItemParaProtected(0));
    EXPECT_TRUE(doc.IsParaProtected(ro, rvpaoReadOnly));
    EXPECT_FALSE(doc.IsParaProtected(ro, rvpaoNoWrap));
    EXPECT_FALSE(doc.IsParaProtected(0, rvpaoReadOnly));
    EXPECT_FALSE(doc.IsParaProtected(ro + 1, rvpaoReadOnly));  // no such paragraph style
}

TEST(QueriesProtect, AnEmptyTextItemHasOnePositionThatCountsAsItsEnd) {
    // The empty item sticks to the item after it but not to the one before.
    TProtectDoc doc;
    const Integer s = doc.Protected({rvprSticking});
    doc.AddText(u"ab");
    doc.AddText(u"", s, TRVTestStart::Same);
    doc.AddText(u"cd", s, TRVTestStart::Same);
    EXPECT_FALSE(doc.CanInsertHere(1, 1));
    EXPECT_TRUE(doc.CanInsertHere(0, 3));
}

TEST(QueriesProtect, IsStickingTable) {
    TProtectDoc doc;
    const Integer top = doc.Protected({rvprStickToTop, rvprSticking2});
    const Integer two = doc.Protected({rvprSticking2});
    const Integer three = doc.Protected({rvprSticking3, rvprSticking});
    const Integer one = doc.Protected({rvprSticking});
    const Integer bottom = doc.Protected({rvprStickToBottom, rvprSticking3});
    doc.AddText(u"a", top);                          // 0
    doc.AddText(u"b", two, TRVTestStart::Same);      // 1
    doc.AddText(u"c", three, TRVTestStart::Same);    // 2
    doc.AddText(u"d", one, TRVTestStart::Same);      // 3
    doc.AddText(u"e", 0, TRVTestStart::Same);        // 4
    doc.AddText(u"f", three, TRVTestStart::Para);    // 5
    doc.AddText(u"g", bottom, TRVTestStart::Same);   // 6
    const struct {
        Integer FirstItemNo;
        bool Want;
    } cases[] = {
        {-1, true},   // the first item sticks to the top
        {0, true},    // both rvprSticking2
        {1, false},   // rvprSticking2 against rvprSticking3
        {2, true},    // both rvprSticking
        {3, false},   // the next item has no protection
        {4, false},
        {5, true},    // both rvprSticking3, also across a paragraph start
        {6, true},    // the last item sticks to the bottom
        {-2, false},  // outside the list
        {7, false},
    };
    for (const auto& c : cases) {
        doc.Beeps = 0;
        EXPECT_EQ(doc.IsSticking(c.FirstItemNo, true), c.Want) << c.FirstItemNo;
        EXPECT_EQ(doc.Beeps, 0) << c.FirstItemNo;
        EXPECT_EQ(doc.IsSticking(c.FirstItemNo, false), c.Want) << c.FirstItemNo;
        EXPECT_EQ(doc.Beeps, c.Want ? 1 : 0) << c.FirstItemNo;  // the alert sounds only when it sticks
    }
}

TEST(QueriesProtect, IsStickingWithoutStickToTopOrBottom) {
    TProtectDoc doc;
    const Integer one = doc.Protected({rvprSticking});
    doc.AddText(u"a", one);
    doc.AddText(u"b", one, TRVTestStart::Same);
    EXPECT_FALSE(doc.IsSticking(-1, false));
    EXPECT_TRUE(doc.IsSticking(0, true));
    EXPECT_FALSE(doc.IsSticking(1, false));
    EXPECT_EQ(doc.Beeps, 0);
    TProtectDoc empty;
    EXPECT_FALSE(empty.IsSticking(-1, false));
}

TEST(QueriesProtect, NoSoundWithoutUseSound) {
    TProtectDoc doc;
    doc.GetRVStyle()->SetUseSound(false);
    const Integer top = doc.Protected({rvprStickToTop});
    doc.AddText(u"a", top);
    EXPECT_TRUE(doc.IsSticking(-1, false));
    EXPECT_EQ(doc.Beeps, 0);
}

TEST(QueriesProtect, IsProtectedOfTextAndNonTextItems) {
    TProtectDoc doc;
    const Integer m = doc.Protected({rvprModifyProtect});
    const Integer d = doc.Protected({rvprDeleteProtect});
    doc.AddText(u"ab", m);                                   // 0
    doc.AddTab(false, TRVTestStart::Same);                   // 1: associated style m
    doc.GetItem(1)->SetAssociatedTextStyleNo(m);
    doc.AddTab(false, TRVTestStart::Same);                   // 2: associated style 0, may not be deleted
    doc.GetItem(2)->SetAssociatedTextStyleNo(0);
    static_cast<TRVNonTextItemInfo*>(doc.GetItem(2))->DeleteProtect = true;
    doc.AddTab(false, TRVTestStart::Same);                   // 3: associated style d
    doc.GetItem(3)->SetAssociatedTextStyleNo(d);
    doc.AddLine();                                           // 4: no associated text style
    const struct {
        Integer ItemNo;
        TRVProtectOption Option;
        bool Want;
    } cases[] = {
        {0, rvprModifyProtect, true},
        {0, rvprDeleteProtect, false},
        {1, rvprModifyProtect, true},   // from the associated text style
        {1, rvprDeleteProtect, false},
        {2, rvprDeleteProtect, true},   // the item itself refuses deletion
        {2, rvprModifyProtect, false},  // ... which says nothing about other options
        {3, rvprDeleteProtect, true},
        {4, rvprModifyProtect, false},
        {4, rvprDeleteProtect, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.IsProtected(c.ItemNo, c.Option), c.Want) << c.ItemNo << " option " << int(c.Option);
}

TEST(QueriesProtect, TheParagraphAsDisplayedDecides) {
    // "tail" continues the read-only paragraph of "head" but names paragraph style 0 itself: the
    // style of the paragraph as displayed (the one of its shown start) decides. With hidden text
    // shown, every item answers with its own paragraph style.
    TProtectDoc doc;
    const Integer ro = doc.ReadOnlyPara();
    doc.AddText(u"head", 0, TRVTestStart::Para, ro);
    doc.AddText(u"tail", 0, TRVTestStart::Same, 0);
    EXPECT_TRUE(doc.IsItemParaProtected(1));
    EXPECT_FALSE(doc.CanInsertHere(1, 2));
    doc.Options.Include(rvoShowHiddenText);
    EXPECT_FALSE(doc.IsItemParaProtected(1));
    EXPECT_TRUE(doc.CanInsertHere(1, 2));
}
