// Draw items and lines: the five draw-item classes and their type codes, the draw-item list's
// batch replacement, its characters, its snapshot (golden bytes, round trip, rejection of damaged
// input), the walks that find floating boxes above a line, and narrowing a line around boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxDLines.h"
#include "support/RVTestDocDump.h"

namespace {

// ---------------------------------------------------------------- helpers

// A draw item that counts the live instances, to see when a list frees its entries.
class TCountedDrawItem : public TRVDrawLineInfo {
public:
    explicit TCountedDrawItem(Integer AItemNo) {
        ItemNo = AItemNo;
        ++Alive;
    }
    ~TCountedDrawItem() override { --Alive; }
    static inline int Alive = 0;
};

// The list as item numbers, "_" for an empty slot: "0 _ _ 3".
std::string Ids(const TRVDrawLines& L) {
    std::string s;
    for (Integer i = 0; i < L.Count(); ++i) {
        if (i) s += ' ';
        const TRVDrawLineInfo* d = L.Get(i);
        s += d ? std::to_string(d->ItemNo) : "_";
    }
    return s;
}

// One line per draw item with every stored field, for comparing lists.
std::string Dump(const TRVDrawLines& L) {
    std::string s;
    char buf[400];
    for (Integer i = 0; i < L.Count(); ++i) {
        const TRVDrawLineInfo* d = L.Get(i);
        std::snprintf(buf, sizeof buf, "%d: c%d item %d %d+%d (%g,%g %gx%g) dy%g %s%s%s tw%g sc%d ne%d,%d eb%g ea%g",
            i, d->GetTypeCode(), d->ItemNo, d->Offs, d->TextLength, d->Left, d->Top, d->Width, d->Height,
            d->DrawOffsY, d->FromNewLine ? "L" : "-", d->FromNewPara ? "P" : "-", d->FloatingAboveUsed ? "F" : "-",
            d->GetTextWidth(), d->GetSpaceCount(), d->GetLeftNoExpandIndex(), d->GetRightNoExpandIndex(),
            d->GetExtraSpaceBelow(), d->GetExtraSpaceAbove());
        s += buf;
        if (const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d)) {
            std::snprintf(buf, sizeof buf, " float %s (%g,%g %gx%g)", f->FloatType == rvdifLeft ? "left" : "right",
                f->FloatLeft, f->FloatTop, f->FloatWidth, f->FloatHeight);
            s += buf;
        }
        s += '\n';
    }
    return s;
}

std::string Hex(const std::string& Bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : Bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Little-endian pieces of an expected snapshot.
std::string I32(int32_t V) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((uint32_t(V) >> (8 * i)) & 0xFF);
    return s;
}
std::string F32(float V) {
    uint32_t u;
    std::memcpy(&u, &V, 4);
    return I32(int32_t(u));
}
std::string B8(unsigned V) { return std::string(1, char(V)); }

TRVFloatingDrawLineInfo* NewFloat(TRVDItemFloatingType Side, TRVCoord L, TRVCoord T, TRVCoord W, TRVCoord H,
    Integer ItemNo = 0) {
    auto* f = new TRVFloatingDrawLineInfo(0, 0, 0, 1, ItemNo, false);
    f->FloatType = Side;
    f->FloatLeft = L;
    f->FloatTop = T;
    f->FloatWidth = W;
    f->FloatHeight = H;
    return f;
}

TRVDrawLineInfo* NewLineStart(Integer ItemNo, TRVCoord Top, bool FloatingAboveUsed) {
    auto* d = new TRVDrawLineInfo(0, Top, 10, 10, ItemNo, true);
    d->FloatingAboveUsed = FloatingAboveUsed;
    return d;
}

// A document: "Hello world" (text), a tab, "xyz" (text), a label "L1".
class Doc : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemBreaksInitialization();
        fmxRVLabelItemInitialization();
        style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
        doc->AddNL(u"Hello world", 0, 0);
        doc->AddTab(0, -1);
        doc->AddNL(u"xyz", 1, -1);
        label = new TRVLabelItemInfo(doc.get(), 0, u"L1");
        label->ParaNo = 0;
        label->SetSameAsPrev(true);
        doc->AddItem(u"", label);
        label->Width = 30;
        label->Height = 12;
        label->Descend = 2;
        label->YOffs = 0;
        label->DrawOffsY = 1;
        ASSERT_EQ(doc->ItemCount(), 4);
        ASSERT_EQ(doc->GetItem(1)->StyleNo, rvsTab);
    }
    const TRVItemList* Items() const { return doc->Items(); }

    // One draw item of each type code: two on "Hello world", the tab, "xyz", and the floating
    // box of the label last.
    void FillAllKinds(TRVDrawLines& L) {
        auto* d0 = new TRVDrawLineInfo(0, 0, 50, 10, 0, true);
        d0->Offs = 1;
        d0->TextLength = 5;
        d0->DrawOffsY = 2;
        d0->FromNewPara = true;
        L.Add(d0);
        auto* d1 = new TRVJustifyDrawLineInfo(55, 0, 45, 10, 0, false);
        d1->Offs = 7;
        d1->TextLength = 5;
        d1->SetTextWidth(40);
        d1->SetSpaceCount(1);
        d1->SetLeftNoExpandIndex(2);
        d1->SetRightNoExpandIndex(3);
        L.Add(d1);
        auto* d2 = new TRVSimpleLineHeightDrawLineInfo(100, 0, 20, 10, 1, false);
        d2->SetExtraSpaceBelow(4);
        L.Add(d2);
        auto* d3 = new TRVComplexLineHeightDrawLineInfo(0, 12.5f, 30, 10, 2, true);
        d3->Offs = 1;
        d3->TextLength = 3;
        d3->FloatingAboveUsed = true;
        d3->SetExtraSpaceAbove(5);
        d3->SetExtraSpaceBelow(6);
        L.Add(d3);
        auto* d4 = NewFloat(rvdifRight, 200, 12.5f, 30, 12, 3);
        d4->Left = 30;
        d4->Top = 12.5f;
        L.Add(d4);
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    TRVLabelItemInfo* label = nullptr;
};

std::string Save(const TRVDrawLines& L, const TRVItemList* Items) {
    rtl::TBytesStream s;
    L.SaveToStream(&s, Items);
    return s.Bytes();
}

}  // namespace

// ---------------------------------------------------------------- draw-item classes

TEST(DrawLines, BaseBoxAndIgnoredJustification) {
    TRVDrawLineInfo d(3, 4, 50, 20, 7, true);
    EXPECT_EQ(d.GetTypeCode(), 0);
    EXPECT_FLOAT_EQ(d.GetObjectLeft(), 3);
    EXPECT_FLOAT_EQ(d.GetObjectTop(), 4);
    EXPECT_FLOAT_EQ(d.GetObjectWidth(), 50);
    EXPECT_FLOAT_EQ(d.GetObjectHeight(), 20);
    EXPECT_EQ(d.ItemNo, 7);
    EXPECT_TRUE(d.FromNewLine);
    d.SetTextWidth(10);
    d.SetSpaceCount(3);
    d.SetExtraSpaceAbove(4);
    d.SetExtraSpaceBelow(5);
    d.SetSpaceAtLeft(6);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), 50);  // the box width
    EXPECT_EQ(d.GetSpaceCount(), 0);
    EXPECT_FLOAT_EQ(d.GetExtraSpaceAbove(), 0);
    EXPECT_FLOAT_EQ(d.GetExtraSpaceBelow(), 0);
    EXPECT_FLOAT_EQ(d.GetSpaceAtLeft(), 0);
}

TEST(DrawLines, JustifiedLineKeepsTextWidthAndMarkerOffsetSharesIt) {
    TRVJustifyDrawLineInfo d(0, 0, 80, 12, 1, false);
    EXPECT_EQ(d.GetTypeCode(), 1);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), 0);
    d.SetTextWidth(61.5f);
    EXPECT_FLOAT_EQ(d.GetMarkerOffset(), 61.5f);
    d.SetMarkerOffset(-4);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), -4);
    d.SetSpaceCount(5);
    d.SetLeftNoExpandIndex(2);
    d.SetRightNoExpandIndex(9);
    EXPECT_EQ(d.GetSpaceCount(), 5);
    EXPECT_EQ(d.GetLeftNoExpandIndex(), 2);
    EXPECT_EQ(d.GetRightNoExpandIndex(), 9);
    EXPECT_FLOAT_EQ(d.Width, 80);
    d.SetExtraSpaceBelow(3);
    EXPECT_FLOAT_EQ(d.GetExtraSpaceBelow(), 0);
}

TEST(DrawLines, EachClassAnswersItsTypeCodeAndKeepsItsSpacing) {
    struct Case {
        TRVDrawLineInfoClass Class;
        Integer Code;
        bool KeepsBelow, KeepsAbove;
    };
    const Case cases[] = {
        {RVDrawLineInfoClassOf<TRVDrawLineInfo>(), 0, false, false},
        {RVDrawLineInfoClassOf<TRVJustifyDrawLineInfo>(), 1, false, false},
        {RVDrawLineInfoClassOf<TRVSimpleLineHeightDrawLineInfo>(), 2, true, false},
        {RVDrawLineInfoClassOf<TRVComplexLineHeightDrawLineInfo>(), 3, true, true},
        {RVDrawLineInfoClassOf<TRVFloatingDrawLineInfo>(), 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUTF8(c.Class->Name));
        std::unique_ptr<TRVDrawLineInfo> d(RVCreateDrawLineInfoEx(c.Class, 1, 2, 3, 4, 5, true));
        EXPECT_EQ(d->GetTypeCode(), c.Code);
        EXPECT_EQ(d->DrawLineInfoClass(), c.Class);
        EXPECT_EQ(d->ClassName(), c.Class->Name);
        EXPECT_FLOAT_EQ(d->Left, 1);
        EXPECT_FLOAT_EQ(d->Top, 2);
        EXPECT_FLOAT_EQ(d->Width, 3);
        EXPECT_FLOAT_EQ(d->Height, 4);
        EXPECT_EQ(d->ItemNo, 5);
        EXPECT_TRUE(d->FromNewLine);
        d->SetExtraSpaceBelow(7);
        d->SetExtraSpaceAbove(8);
        EXPECT_FLOAT_EQ(d->GetExtraSpaceBelow(), c.KeepsBelow ? 7 : 0);
        EXPECT_FLOAT_EQ(d->GetExtraSpaceAbove(), c.KeepsAbove ? 8 : 0);
        TRVScreenAndDevice sad;
        TRVNoteListOwner footnotes;
        TRVCoord maxHeight = 100;
        EXPECT_FALSE(d->InitSplit(sad, false, 1));
        EXPECT_FALSE(d->CanSplitFirst(10, sad, true, false, false, false, 1));
        EXPECT_FALSE(d->SplitAt(10, sad, true, footnotes, maxHeight, false, false, 1));
    }
}

// A descendant elsewhere (a printed draw item) whose SetSize ignores the size: CreateEx through
// the class reference reaches the override.
class TFixedSizeDrawItem : public TRVComplexLineHeightDrawLineInfo {
public:
    RV_DRAWLINE_CLASS(TFixedSizeDrawItem)
    void SetSize(TRVCoord, TRVCoord) override {}
};

TEST(DrawLines, CreateExThroughAClassReferenceCallsTheClassesOwnSetSize) {
    std::unique_ptr<TRVDrawLineInfo> d(
        RVCreateDrawLineInfoEx(RVDrawLineInfoClassOf<TFixedSizeDrawItem>(), 1, 2, 30, 40, 3, false));
    EXPECT_EQ(d->ClassName(), u"TFixedSizeDrawItem");
    EXPECT_FLOAT_EQ(d->Left, 1);
    EXPECT_FLOAT_EQ(d->Width, 0);
    EXPECT_FLOAT_EQ(d->Height, 0);
    EXPECT_EQ(d->GetTypeCode(), 3);
}

TEST(DrawLines, FloatingBoxAnswersItsFloatRectangle) {
    std::unique_ptr<TRVFloatingDrawLineInfo> f(NewFloat(rvdifRight, 10, 20, 30, 40));
    EXPECT_EQ(f->GetTypeCode(), 4);
    EXPECT_FLOAT_EQ(f->Width, 0);  // the placeholder on the anchor line
    EXPECT_FLOAT_EQ(f->Height, 1);
    EXPECT_FLOAT_EQ(f->GetObjectLeft(), 10);
    EXPECT_FLOAT_EQ(f->GetObjectTop(), 20);
    EXPECT_FLOAT_EQ(f->GetObjectWidth(), 30);
    EXPECT_FLOAT_EQ(f->GetObjectHeight(), 40);
    EXPECT_FLOAT_EQ(f->FloatRight(), 40);
    EXPECT_FLOAT_EQ(f->FloatBottom(), 60);
    EXPECT_EQ(f->FloatType, rvdifRight);
}

// ---------------------------------------------------------------- batch replacement

namespace {

// Six counted draw items, item numbers 0..5.
void FillSix(TRVDrawLines& L) {
    for (Integer i = 0; i < 6; ++i) L.Add(new TCountedDrawItem(i));
}

}  // namespace

TEST(DrawLinesBatch, ReplacementTable) {
    // Each step: 'm' marks 1..3, 'i' inserts the next new draw item (10, 11, ...) at Index,
    // 'd' deletes at Index, 'x' removes what is left of the run.
    struct Step {
        char Op;
        Integer Index;
        const char* Ids;
        Integer Start, Deleted;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"mark 3, insert 2",
         {{'m', 0, "0 _ _ _ 4 5", 1, 3},
          {'i', 1, "0 10 _ _ 4 5", 2, 2},
          {'i', 2, "0 10 11 _ 4 5", 3, 1},
          {'x', 0, "0 10 11 4 5", -1, 0}}},
        {"mark 3, insert 4",
         {{'m', 0, "0 _ _ _ 4 5", 1, 3},
          {'i', 1, "0 10 _ _ 4 5", 2, 2},
          {'i', 2, "0 10 11 _ 4 5", 3, 1},
          {'i', 3, "0 10 11 12 4 5", -1, 0},
          {'i', 4, "0 10 11 12 13 4 5", -1, 0},
          {'x', 0, "0 10 11 12 13 4 5", -1, 0}}},
        {"delete while marked gives the slot back",
         {{'m', 0, "0 _ _ _ 4 5", 1, 3},
          {'i', 1, "0 10 _ _ 4 5", 2, 2},
          {'d', 1, "0 _ _ _ 4 5", 1, 3},
          {'i', 1, "0 11 _ _ 4 5", 2, 2},
          {'x', 0, "0 11 4 5", -1, 0}}},
        {"no insertion at all",
         {{'m', 0, "0 _ _ _ 4 5", 1, 3}, {'x', 0, "0 4 5", -1, 0}}},
        {"ordinary delete and insert when nothing is marked",
         {{'d', 2, "0 1 3 4 5", -1, 0}, {'i', 0, "10 0 1 3 4 5", -1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountedDrawItem::Alive = 0;
        {
            TRVDrawLines L;
            FillSix(L);
            Integer next = 10;
            for (const Step& s : c.Steps) {
                switch (s.Op) {
                    case 'm': L.MarkForDelete(1, 3); break;
                    case 'i': L.Insert(s.Index, new TCountedDrawItem(next++)); break;
                    case 'd': L.Delete(s.Index); break;
                    case 'x': L.DeleteMarked(); break;
                }
                EXPECT_EQ(Ids(L), s.Ids) << "after " << s.Op << s.Index;
                EXPECT_EQ(L.StartDeletedIndex(), s.Start);
                EXPECT_EQ(L.DeletedCount(), s.Deleted);
                // Marked draw items are freed at once, not when the run is removed.
                int live = 0;
                for (Integer i = 0; i < L.Count(); ++i) live += L.Get(i) != nullptr;
                EXPECT_EQ(TCountedDrawItem::Alive, live);
            }
        }
        EXPECT_EQ(TCountedDrawItem::Alive, 0);
    }
}

TEST(DrawLinesBatch, MisuseWhileMarkedIsAnAssertionFailureNamingTheUnit) {
    TCountedDrawItem::Alive = 0;
    {
        TRVDrawLines L;
        FillSix(L);
        L.MarkForDelete(1, 3);
        auto stray = std::make_unique<TCountedDrawItem>(99);
        try {
            L.Insert(2, stray.get());
            ADD_FAILURE() << "no assertion";
        } catch (const rtl::EAssertionFailed& e) {
            EXPECT_NE(std::string(e.what()).find("fmxDLines"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line "), std::string::npos) << e.what();
        }
        EXPECT_THROW(L.Insert(0, stray.get()), rtl::EAssertionFailed);
        EXPECT_THROW(L.Delete(4), rtl::EAssertionFailed);  // not the draw item just before the run
        EXPECT_THROW(L.Delete(5), rtl::EAssertionFailed);
        EXPECT_THROW(L.MarkForDelete(4, 5), rtl::EAssertionFailed);
        rtl::TBytesStream s;
        EXPECT_THROW(L.SaveToStream(&s, nullptr), rtl::EAssertionFailed);
        // Nothing changed by the refused calls.
        EXPECT_EQ(Ids(L), "0 _ _ _ 4 5");
        EXPECT_EQ(L.StartDeletedIndex(), 1);
        EXPECT_EQ(L.DeletedCount(), 3);
        // The walks skip the empty slots.
        TRVIntegerList r;
        L.AssignFloatingCrossingY(0, 6, &r);
        EXPECT_EQ(L.FindFirstFloatingAboveDrawItem(5, 0, 0, true), -1);
        EXPECT_EQ(L.FindFirstFloatingAboveDrawItem(2, 0, 0, false), -1);  // an empty slot has no top
        L.AssignFloatingAboveDrawItem(2, &r);
        EXPECT_EQ(r.Count(), 0);
        EXPECT_EQ(L.GetString(2, nullptr), u"");
        // The list is destroyed with its run still marked.
    }
    EXPECT_EQ(TCountedDrawItem::Alive, 0);  // each freed once: the list never took the stray one
}

TEST(DrawLinesBatch, ClearForgetsTheMarkedRun) {
    TCountedDrawItem::Alive = 0;
    TRVDrawLines L;
    FillSix(L);
    L.MarkForDelete(0, 5);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.DeletedCount(), 0);
    EXPECT_EQ(L.StartDeletedIndex(), -1);
    EXPECT_EQ(TCountedDrawItem::Alive, 0);
    L.Insert(0, new TCountedDrawItem(1));  // an ordinary insertion again
    EXPECT_EQ(Ids(L), "1");
}

TEST(DrawLinesBatch, MarkingOutsideTheListChangesNothing) {
    TCountedDrawItem::Alive = 0;
    TRVDrawLines L;
    FillSix(L);
    EXPECT_THROW(L.MarkForDelete(4, 6), rtl::EListError);
    EXPECT_THROW(L.MarkForDelete(-1, 2), rtl::EListError);
    L.MarkForDelete(3, 2);  // an empty range
    EXPECT_EQ(Ids(L), "0 1 2 3 4 5");
    EXPECT_EQ(L.DeletedCount(), 0);
    EXPECT_EQ(TCountedDrawItem::Alive, 6);
}

// ---------------------------------------------------------------- moving what follows an edit

namespace {

// The list as "item number:top", which hands every draw item out (so does every pending move).
std::string ItemsAndTops(const TRVDrawLines& L) {
    std::string s;
    for (Integer i = 0; i < L.Count(); ++i) {
        if (i) s += ' ';
        const TRVDrawLineInfo* d = L.Get(i);
        s += d ? std::to_string(d->ItemNo) + ":" + std::to_string(static_cast<int>(d->Top)) : "_";
    }
    return s;
}

}  // namespace

// A move is recorded, not done: each draw item takes it when it is handed out, once; a second
// move, insertions, deletions and a batch replacement keep every draw item's share right.
TEST(DrawLinesShift, PendingMoveTable) {
    // Each step: 's' moves from Index by 5 down and 100 items (a second 's' by 1 and 10), 'g'
    // hands out the draw item at Index, 'i' inserts the next new draw item (10, 11, ...; top 0)
    // at Index, 'd' deletes at Index, 'm' marks 1..3, 'x' removes what is left of the run.
    // Pending: where the move still starts after the step (-1: none).
    struct Step {
        char Op;
        Integer Index;
        Integer Pending;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        const char* Result;
    };
    const Case cases[] = {
        {"handed out once", {{'s', 2, 2}, {'g', 3, 4}, {'g', 2, 4}}, "0:0 1:10 102:25 103:35 104:45 105:55"},
        {"a second move below the first", {{'s', 2, 2}, {'s', 4, 4}}, "0:0 1:10 102:25 103:35 114:46 115:56"},
        {"a second move above the first", {{'s', 4, 4}, {'s', 1, 4}}, "0:0 11:11 12:21 13:31 114:46 115:56"},
        {"reading the last one does the move", {{'s', 1, 1}, {'g', 5, -1}}, "0:0 101:15 102:25 103:35 104:45 105:55"},
        {"insertion above the start", {{'s', 3, 3}, {'i', 1, 4}}, "0:0 10:0 1:10 2:20 103:35 104:45 105:55"},
        {"insertion below the start", {{'s', 1, 1}, {'i', 3, 4}}, "0:0 101:15 102:25 10:0 103:35 104:45 105:55"},
        {"insertion at the end", {{'s', 4, 4}, {'i', 6, -1}}, "0:0 1:10 2:20 3:30 104:45 105:55 10:0"},
        {"deletions above and below the start", {{'s', 3, 3}, {'d', 1, 2}, {'d', 4, -1}}, "0:0 2:20 103:35 104:45"},
        {"deleting the first moved one", {{'s', 3, 3}, {'d', 3, 3}}, "0:0 1:10 2:20 104:45 105:55"},
        {"a batch replacement", {{'s', 1, 1}, {'m', 0, 4}, {'i', 1, 4}, {'i', 2, 4}, {'x', 0, 3}},
         "0:0 10:0 11:0 104:45 105:55"},
        {"a move after the marked run", {{'m', 0, -1}, {'i', 1, -1}, {'x', 0, -1}, {'s', 2, 2}},
         "0:0 10:0 104:45 105:55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountedDrawItem::Alive = 0;
        {
            TRVDrawLines L;
            for (Integer i = 0; i < 6; ++i) {
                auto* d = new TCountedDrawItem(i);
                d->Top = static_cast<TRVCoord>(10 * i);
                L.Add(d);
            }
            Integer next = 10, moves = 0;
            for (const Step& st : c.Steps) {
                switch (st.Op) {
                    case 's':
                        if (moves++ == 0) L.ShiftFrom(st.Index, 5, 100);
                        else L.ShiftFrom(st.Index, 1, 10);
                        break;
                    case 'g': L.Get(st.Index); break;
                    case 'i': L.Insert(st.Index, new TCountedDrawItem(next++)); break;
                    case 'd': L.Delete(st.Index); break;
                    case 'm': L.MarkForDelete(1, 3); break;
                    case 'x': L.DeleteMarked(); break;
                }
                const Integer pending = L.PendingShiftFrom() == TRVDrawLines::NoShift ? -1 : L.PendingShiftFrom();
                EXPECT_EQ(pending, st.Pending) << "after " << st.Op << st.Index;
            }
            EXPECT_EQ(ItemsAndTops(L), c.Result);
            EXPECT_EQ(L.PendingShiftFrom(), TRVDrawLines::NoShift);
        }
        EXPECT_EQ(TCountedDrawItem::Alive, 0);
    }
}

// A floating box moves its float rectangle with its placeholder; clearing forgets a pending move.
TEST(DrawLinesShift, BoxesMoveTheirRectangleAndClearForgets) {
    TRVDrawLines L;
    L.Add(NewFloat(rvdifLeft, 0, 20, 30, 40));
    L.Add(NewFloat(rvdifRight, 0, 50, 30, 40));
    L.ShiftFrom(1, 7, 0);
    EXPECT_FLOAT_EQ(static_cast<TRVFloatingDrawLineInfo*>(L.Get(0))->FloatTop, 20);
    EXPECT_FLOAT_EQ(static_cast<TRVFloatingDrawLineInfo*>(L.Get(1))->FloatTop, 57);
    L.ShiftFrom(0, 3, 0);
    L.Clear();
    EXPECT_EQ(L.PendingShiftFrom(), TRVDrawLines::NoShift);
    L.Add(NewFloat(rvdifLeft, 0, 20, 30, 40));
    EXPECT_FLOAT_EQ(static_cast<TRVFloatingDrawLineInfo*>(L.Get(0))->FloatTop, 20);
}

// ---------------------------------------------------------------- characters

TEST_F(Doc, CharactersOfADrawItem) {
    TRVDrawLines L;
    FillAllKinds(L);
    auto* wild = new TRVDrawLineInfo(0, 0, 1, 1, 0, false);  // a range past the item's text
    wild->Offs = 9;
    wild->TextLength = 10;
    L.Add(wild);
    auto* orphan = new TRVDrawLineInfo(0, 0, 1, 1, 17, false);  // no such item
    orphan->Offs = 1;
    orphan->TextLength = 2;
    L.Add(orphan);
    struct Case {
        Integer Index, Start, Length;
        const char16_t *Sub, *Right;
    };
    const Case cases[] = {
        {1, 1, 3, u"wor", u"world"},
        {1, 2, 100, u"orld", u"orld"},  // cut at the draw item's end
        {1, 5, 1, u"d", u"d"},
        {1, 6, 1, u"", u""},
        {1, 0, 2, u" w", u" world"},  // the character before the draw item
        {0, 4, 5, u"lo", u"lo"},
        {2, 1, 1, u"", u""},  // the tab: no characters
        {5, 1, 5, u"rld", u"rld"},
        {6, 1, 1, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Index << " " << c.Start << " " << c.Length);
        EXPECT_EQ(L.GetSubString(c.Index, Items(), c.Start, c.Length), c.Sub);
        EXPECT_EQ(L.GetRightString(c.Index, Items(), c.Start), c.Right);
    }
    EXPECT_EQ(L.GetString(0, Items()), u"Hello");
    EXPECT_EQ(L.GetString(1, Items()), u"world");
    EXPECT_EQ(L.GetString(3, Items()), u"xyz");
    EXPECT_EQ(L.GetString(4, Items()), u"");
    EXPECT_EQ(L.GetString(5, Items()), u"rld");
    EXPECT_EQ(L.GetString(6, Items()), u"");
}

// ---------------------------------------------------------------- snapshot

TEST_F(Doc, SnapshotGoldenBytes) {
    TRVDrawLines L;
    FillAllKinds(L);
    ASSERT_FALSE(label->Updated());
    std::string expected = I32(5);
    // code 0: "Hello", a line and paragraph start
    expected += I32(0) + F32(0) + F32(0) + F32(50) + F32(10) + I32(0) + I32(1) + I32(5) + F32(2) + B8(255) +
                B8(255) + B8(0) + B8(0);
    // code 1: "world", justified
    expected += I32(1) + F32(55) + F32(0) + F32(45) + F32(10) + I32(0) + I32(7) + I32(5) + F32(0) + B8(0) + B8(0) +
                B8(0) + B8(0) + F32(40) + I32(1) + I32(2) + I32(3);
    // code 2: the tab, then its formatting data: -1, alignment 0, an empty leader
    expected += I32(2) + F32(100) + F32(0) + F32(20) + F32(10) + I32(1) + I32(0) + I32(0) + F32(0) + B8(0) +
                B8(0) + B8(0) + B8(0) + F32(0) + I32(0) + I32(0) + I32(0) + F32(4);
    expected += I32(-1) + B8(0) + I32(0);
    // code 3: "xyz" below boxes
    expected += I32(3) + F32(0) + F32(12.5f) + F32(30) + F32(10) + I32(2) + I32(1) + I32(3) + F32(0) + B8(255) +
                B8(0) + B8(255) + B8(0) + F32(0) + I32(0) + I32(0) + I32(0) + F32(6) + F32(5);
    // code 4: the label's floating box, right side; then the label's data after the last draw
    // item: -1, width, height, descent, y offset, drawing offset, the measured flag
    expected += I32(4) + F32(30) + F32(12.5f) + F32(0) + F32(1) + I32(3) + I32(0) + I32(0) + F32(0) + B8(0) +
                B8(0) + B8(0) + B8(0) + F32(0) + I32(0) + I32(0) + I32(0) + F32(0) + F32(0) + F32(200) +
                F32(12.5f) + F32(30) + F32(12) + B8(1) + B8(0) + B8(0) + B8(0);
    expected += I32(-1) + F32(30) + F32(12) + F32(2) + F32(0) + F32(1) + B8(0);
    expected += I32(-2);
    const std::string saved = Save(L, Items());
    EXPECT_EQ(Hex(saved), Hex(expected));
    // The record sizes of the five codes: 36, 52, 56, 60, 80 bytes after the type code.
    EXPECT_EQ(saved.size(), size_t(4 + (4 + 36) + (4 + 52) + (4 + 56) + 9 + (4 + 60) + (4 + 80) + 25 + 4));

    // The first record, written out in full.
    TRVDrawLines one;
    auto* d = new TRVDrawLineInfo(1.5f, -2, 10, 8, 1, true);
    d->FloatingAboveUsed = true;
    one.Add(d);
    EXPECT_EQ(Hex(Save(one, Items())),
        "01000000"                                  // count
        "00000000"                                  // type code 0
        "0000C03F" "000000C0" "00002041" "00000041"  // 1.5, -2, 10, 8
        "01000000" "00000000" "00000000" "00000000"  // item 1, Offs 0, length 0, DrawOffsY 0
        "FF00FF00"                                  // line start, no paragraph, floats, padding
        "FFFFFFFF" "00" "00000000"                  // the tab's data
        "FEFFFFFF");                                // the end marker
}

TEST_F(Doc, SnapshotReadsBackEqualAndPointsItemsAtTheirFirstDrawItems) {
    TRVDrawLines L;
    FillAllKinds(L);
    const std::string saved = Save(L, Items());
    label->Width = label->Height = label->Descend = label->DrawOffsY = 0;
    for (Integer i = 0; i < doc->ItemCount(); ++i) doc->GetItem(i)->DrawItemNo = -1;

    TRVDrawLines back;
    back.Add(new TRVDrawLineInfo());  // cleared first
    rtl::TBytesStream in(saved);
    back.LoadFromStream(&in, Items());
    EXPECT_EQ(Dump(back), Dump(L));
    EXPECT_EQ(in.Position(), in.Size());
    for (Integer i = 0; i < back.Count(); ++i)
        EXPECT_EQ(back.Get(i)->DrawLineInfoClass(), L.Get(i)->DrawLineInfoClass());
    EXPECT_EQ(doc->GetItem(0)->DrawItemNo, 0);
    EXPECT_EQ(doc->GetItem(1)->DrawItemNo, 2);
    EXPECT_EQ(doc->GetItem(2)->DrawItemNo, 3);
    EXPECT_EQ(doc->GetItem(3)->DrawItemNo, 4);
    // The label's data came after its (last) draw item, before the end marker.
    EXPECT_FLOAT_EQ(label->Width, 30);
    EXPECT_FLOAT_EQ(label->Height, 12);
    EXPECT_FLOAT_EQ(label->Descend, 2);
    EXPECT_FLOAT_EQ(label->DrawOffsY, 1);
    EXPECT_EQ(Save(back, Items()), saved);
}

TEST_F(Doc, SnapshotBooleansReadAnyNonZeroByteAsTrue) {
    TRVDrawLines L;
    auto* d = new TRVDrawLineInfo(0, 0, 1, 1, 0, false);
    L.Add(d);
    std::string s = Save(L, Items());
    const size_t flags = 4 + 4 + 32;
    s[flags] = 1;
    s[flags + 1] = char(0x80);
    s[flags + 2] = 0;
    s[flags + 3] = char(0x7F);  // padding: ignored
    TRVDrawLines back;
    rtl::TBytesStream in(s);
    back.LoadFromStream(&in, Items());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Get(0)->FromNewLine);
    EXPECT_TRUE(back.Get(0)->FromNewPara);
    EXPECT_FALSE(back.Get(0)->FloatingAboveUsed);
    // Written back as 255.
    const std::string again = Save(back, Items());
    EXPECT_EQ(Hex(again.substr(flags, 4)), "FFFF0000");
}

TEST_F(Doc, SnapshotWithAWrongEndMarkerIsAnAssertionFailure) {
    TRVDrawLines L;
    FillAllKinds(L);
    std::string s = Save(L, Items());
    // -1 once more after the label's data is no end marker either.
    for (int32_t end : {-3, 0, 2, -1}) {
        SCOPED_TRACE(end);
        std::string bad = s;
        bad.replace(bad.size() - 4, 4, I32(end));
        TRVDrawLines back;
        rtl::TBytesStream in(bad);
        try {
            back.LoadFromStream(&in, Items());
            ADD_FAILURE() << "accepted";
        } catch (const rtl::EAssertionFailed& e) {
            EXPECT_NE(std::string(e.what()).find("fmxDLines"), std::string::npos);
        }
        EXPECT_EQ(back.Count(), 0);
    }
}

TEST_F(Doc, DamagedSnapshotsAreRejectedAndLeaveTheListEmpty) {
    TRVDrawLines L;
    FillAllKinds(L);
    const std::string good = Save(L, Items());
    const size_t rec1 = 4 + 40;        // type code of the second draw item
    const size_t item0 = 4 + 4 + 16;  // ItemNo of the first draw item
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    auto patched = [&](size_t At, const std::string& With) {
        std::string s = good;
        s.replace(At, With.size(), With);
        return s;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"empty stream", ""},
        {"count larger than the bytes allow", patched(0, I32(1000))},
        {"negative count", patched(0, I32(-5))},
        {"type code 5", patched(rec1, I32(5))},
        {"type code -3", patched(rec1, I32(-3))},
        {"item number past the items", patched(item0, I32(4))},
        {"negative item number", patched(item0, I32(-1))},
        {"characters past the item text", patched(item0 + 4, I32(8))},  // Offs 8, length 5 in "Hello world"
        {"negative length", patched(item0 + 8, I32(-1))},
        {"characters before the text", patched(item0 + 4, I32(0))},  // Offs 0 with length 5
        {"undefined coordinate", patched(4 + 4, F32(nan))},
        {"infinite coordinate", patched(4 + 4 + 12, F32(inf))},
        {"float side 2", patched(good.size() - 4 - 25 - 4, B8(2))},
        {"formatting data of a text item", I32(1) + good.substr(4, 40) + I32(-1) + F32(0) + I32(-2)},
        {"formatting data before any draw item", I32(1) + I32(-1) + good.substr(4, 40) + I32(-2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVDrawLines back;
        rtl::TBytesStream in(c.Bytes);
        EXPECT_THROW(back.LoadFromStream(&in, Items()), rtl::Exception);
        EXPECT_EQ(back.Count(), 0);
        EXPECT_EQ(back.DeletedCount(), 0);
    }
    // A tab's data cut short: the third draw item (the tab) followed by -1 and one byte.
    std::string tabRecord = good.substr(4 + 40 + 56, 4 + 56);
    TRVDrawLines back;
    rtl::TBytesStream in(I32(1) + tabRecord + I32(-1) + B8(0));
    EXPECT_THROW(back.LoadFromStream(&in, Items()), rtl::Exception);
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(Doc, EveryCutOfASnapshotIsRejected) {
    TRVDrawLines L;
    FillAllKinds(L);
    const std::string good = Save(L, Items());
    for (size_t n = 0; n < good.size(); ++n) {
        TRVDrawLines back;
        rtl::TBytesStream in(good.substr(0, n));
        EXPECT_THROW(back.LoadFromStream(&in, Items()), rtl::Exception) << n;
        EXPECT_EQ(back.Count(), 0);
    }
}

// ---------------------------------------------------------------- floating boxes above a line

namespace {

// 0 a box of the line before; 1 a floating box that starts a line with FloatingAboveUsed clear
// (the walks stop after it); 2 a box reaching 100; 3 a line start that floats moved; 4 a box
// reaching 40; 5 a line start that floats moved, top 50.
void FillWalk(TRVDrawLines& L) {
    L.Add(NewFloat(rvdifLeft, 0, 0, 10, 1000));
    auto* startBox = NewFloat(rvdifLeft, 0, 0, 10, 1000);
    startBox->FromNewLine = true;
    L.Add(startBox);
    L.Add(NewFloat(rvdifRight, 300, 0, 10, 100));
    L.Add(NewLineStart(1, 20, true));
    L.Add(NewFloat(rvdifLeft, 0, 20, 10, 20));
    L.Add(NewLineStart(2, 50, true));
}

std::string IntList(const TRVIntegerList& R) {
    std::string s;
    for (Integer i = 0; i < R.Count(); ++i) s += (i ? " " : "") + std::to_string(R.Get(i));
    return s;
}

}  // namespace

TEST(DrawLinesFloats, FindFirstFloatingAboveDrawItem) {
    TRVDrawLines L;
    FillWalk(L);
    struct Case {
        Integer Index, MinIndex;
        TRVCoord Bottom;
        bool UseBottom;
        Integer Result;
    };
    const Case cases[] = {
        {5, 0, 0, false, 1},        // Y = 50: boxes 2 and 1 reach it, the walk ends at 1
        {5, 0, 40, true, 1},        // box 4 too; the earliest is answered
        {5, 3, 40, true, 4},        // MinIndex ends the walk
        {5, 3, 40.0005f, true, 4},  // at or below within the tolerance
        {5, 3, 40.01f, true, -1},
        {5, 2, 150, true, -1},
        {3, 0, 0, false, 1},
        {0, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Index << " " << c.MinIndex << " " << c.Bottom);
        EXPECT_EQ(L.FindFirstFloatingAboveDrawItem(c.Index, c.MinIndex, c.Bottom, c.UseBottom), c.Result);
    }
}

TEST(DrawLinesFloats, CrossingWalksAscendAndStopAfterTheLineStart) {
    TRVDrawLines L;
    FillWalk(L);
    struct Case {
        TRVCoord Y;
        Integer DItemNo;
        const char* Assign;  // Y - 1 <= FloatBottom, exactly
        const char* Fill;    // FloatBottom >= Y - 1 within the tolerance
    };
    const Case cases[] = {
        {41, 6, "1 2 4 99", "1 2 4 99"},
        {41.0005f, 6, "1 2 99", "1 2 4 99"},
        {41.01f, 6, "1 2 99", "1 2 99"},
        {101.5f, 6, "1 99", "1 99"},
        {5000, 6, "99", "99"},
        {0, 3, "1 2 99", "1 2 99"},
        {0, 1, "0 99", "0 99"},  // the walk starts just before DItemNo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Y << " " << c.DItemNo);
        TRVIntegerList r;
        r.Add(99);  // entries already there stay behind the results
        L.AssignFloatingCrossingY(c.Y, c.DItemNo, &r);
        EXPECT_EQ(IntList(r), c.Assign);

        TRVFloatingDrawItems f;
        std::unique_ptr<TRVFloatingDrawLineInfo> pre(NewFloat(rvdifLeft, 0, 0, 1, 1));
        f.Add(pre.get());  // an entry already there, standing for 99
        f.FillFloatingCrossingY(c.Y, c.DItemNo, &L);
        std::string got;
        for (Integer i = 0; i < f.Count(); ++i) {
            const Integer idx = f.Get(i) == pre.get() ? 99 : L.IndexOf(f.Get(i));
            got += (i ? " " : "") + std::to_string(idx);
        }
        EXPECT_EQ(got, c.Fill);
    }
    // Through a draw item's top: item 5 has top 50, below box 4.
    TRVIntegerList r;
    L.AssignFloatingAboveDrawItem(5, &r);
    EXPECT_EQ(IntList(r), "1 2");
    TRVFloatingDrawItems f;
    f.FillFloatingAboveDrawItem(5, &L);
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Get(0), L.Get(1));
    EXPECT_EQ(f.Get(1), L.Get(2));
}

TEST(DrawLinesFloats, FloatingListNeverFreesItsEntries) {
    TCountedDrawItem::Alive = 0;
    TRVDrawLines owner;
    FillSix(owner);
    {
        TRVFloatingDrawItems f;
        for (Integer i = 0; i < 6; ++i) f.Add(owner.Get(i));
        f.Delete(0);
        f.MarkForDelete(0, 1);
        f.DeleteMarked();
        EXPECT_EQ(f.Count(), 3);
        f.Clear();
        for (Integer i = 0; i < 6; ++i) f.Add(owner.Get(i));
    }
    EXPECT_EQ(TCountedDrawItem::Alive, 6);
    EXPECT_EQ(Ids(owner), "0 1 2 3 4 5");
}

TEST(DrawLinesFloats, RemoveMarkBottomAndSides) {
    TRVDrawLines owner;
    owner.Add(NewFloat(rvdifLeft, 0, 0, 10, 10));     // bottom 10
    owner.Add(NewFloat(rvdifRight, 90, 5, 10, 30));   // bottom 35
    owner.Add(NewFloat(rvdifLeft, 0, -50, 10, 20));   // bottom -30
    TRVFloatingDrawItems f;
    for (Integer i = 0; i < 3; ++i) f.Add(owner.Get(i));

    EXPECT_FLOAT_EQ(f.GetFloatBottom(), 35);
    EXPECT_TRUE(f.HasFloatType(nullptr, rvdifLeft));
    EXPECT_TRUE(f.HasFloatType(nullptr, rvdifRight));

    TRVIntegerList marks(3, 1);
    f.MarkNonOverlapping(10.0005f, &marks);  // within the tolerance of box 0
    EXPECT_EQ(IntList(marks), "1 1 0");
    f.MarkNonOverlapping(10.01f, &marks);
    EXPECT_EQ(IntList(marks), "0 1 0");
    EXPECT_FALSE(f.HasFloatType(&marks, rvdifLeft));
    EXPECT_TRUE(f.HasFloatType(&marks, rvdifRight));
    EXPECT_EQ(f.Count(), 3);

    f.RemoveNonOverlapping(10.0005f);
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Get(0), owner.Get(0));
    EXPECT_EQ(f.Get(1), owner.Get(1));
    f.RemoveNonOverlapping(35.01f);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_FLOAT_EQ(f.GetFloatBottom(), 0);
    EXPECT_FALSE(f.HasFloatType(nullptr, rvdifLeft));

    // Boxes that all lie above the origin: the bottom starts from 0.
    f.Add(owner.Get(2));
    EXPECT_FLOAT_EQ(f.GetFloatBottom(), 0);
}

// ---------------------------------------------------------------- narrowing a line

namespace {

struct Box {
    TRVDItemFloatingType Side;
    TRVCoord Left, Top, Width, Height;
    bool Ignored;  // in ClearIgnore
};

struct AdjustCase {
    const char* Name;
    std::vector<Box> Boxes;
    TRVCoord MinWidth;
    bool ClearLeft, ClearRight;
    TRVCoord Y0;
    TRVCoord Y, Left, Width;
    Integer KeptWhenDeleting;  // entries left with AllowDelete
};

}  // namespace

TEST(DrawLinesFloats, AdjustLineSizeTable) {
    // The line without floats runs from 0 to 500; the caller proposes left 20, width 400.
    const AdjustCase cases[] = {
        {"no boxes: the edges without floats", {}, 50, false, false, 0, 0, 0, 500, 0},
        {"a box ending above the line is dropped", {{rvdifLeft, 0, 0, 300, 10, false}}, 50, false, false, 20, 20, 0,
         500, 0},
        {"stacked left boxes: the last one narrows",
         {{rvdifLeft, 0, 0, 100, 50, false}, {rvdifLeft, 0, 0, 200, 20, false}}, 50, false, false, 0, 0, 200, 300, 2},
        {"an earlier left box reaching further moves the line below it",
         {{rvdifLeft, 0, 0, 300, 50, false}, {rvdifLeft, 0, 0, 200, 20, false}}, 50, false, false, 0, 51, 0, 500, 0},
        {"a left box inside the proposed left edge keeps it",
         {{rvdifLeft, 0, 0, 10, 50, false}}, 50, false, false, 0, 0, 20, 480, 1},
        {"ClearLeft goes below each left box, one at a time",
         {{rvdifLeft, 0, 0, 100, 50, false}, {rvdifLeft, 0, 0, 200, 20, false}}, 50, true, false, 0, 51, 0, 500, 0},
        {"ClearLeft skips the last box when it is in ClearIgnore",
         {{rvdifLeft, 0, 0, 100, 50, false}, {rvdifLeft, 0, 0, 150, 80, true}}, 50, true, false, 0, 0, 150, 350, 2},
        {"ClearLeft with the earlier box ignored still clears the last",
         {{rvdifLeft, 0, 0, 100, 50, true}, {rvdifLeft, 0, 0, 150, 80, false}}, 50, true, false, 0, 81, 0, 500, 0},
        {"ClearLeft does not move below right boxes",
         {{rvdifRight, 350, 0, 150, 50, false}}, 50, true, false, 0, 0, 0, 350, 1},
        {"too narrow beside a left box", {{rvdifLeft, 0, 0, 480, 30, false}}, 50, false, false, 0, 31, 0, 500, 0},
        {"a right box narrows", {{rvdifRight, 350, 0, 150, 50, false}}, 50, false, false, 0, 0, 0, 350, 1},
        {"a right box beyond the proposed end leaves the width",
         {{rvdifRight, 450, 0, 50, 50, false}, {rvdifLeft, 0, 0, 100, 50, false}}, 50, false, false, 0, 0, 100, 320,
         2},
        {"an earlier right box starting further left moves the line below it",
         {{rvdifRight, 300, 0, 200, 60, false}, {rvdifRight, 400, 0, 100, 20, false}}, 50, false, false, 0, 61, 0,
         500, 0},
        {"ClearRight", {{rvdifRight, 350, 0, 150, 50, false}}, 50, false, true, 0, 51, 0, 500, 0},
        {"ClearRight ignores a box in ClearIgnore", {{rvdifRight, 350, 0, 150, 50, true}}, 50, false, true, 0, 0, 0,
         350, 1},
        {"a right box left of the left edge: width -1, the line goes below it",
         {{rvdifLeft, 0, 0, 150, 40, false}, {rvdifRight, 100, 0, 400, 30, false}}, 0, false, false, 0, 31, 150, 350,
         1},
        {"boxes on both sides", {{rvdifLeft, 0, 0, 100, 40, false}, {rvdifRight, 300, 0, 200, 40, false}}, 50,
         false, false, 0, 0, 100, 200, 2},
    };
    for (const AdjustCase& c : cases) {
        for (bool allowDelete : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (allowDelete ? "" : " (marks)"));
            TRVDrawLines owner;
            TRVFloatingDrawItems floats, ignore;
            for (const Box& b : c.Boxes) {
                auto* f = NewFloat(b.Side, b.Left, b.Top, b.Width, b.Height);
                owner.Add(f);
                floats.Add(f);
                if (b.Ignored) ignore.Add(f);
            }
            TRVCoord y = c.Y0, left = 20, width = 400;
            floats.AdjustLineSize(0, c.MinWidth, 500, y, left, width, allowDelete, c.ClearLeft, c.ClearRight, &ignore);
            EXPECT_FLOAT_EQ(y, c.Y);
            EXPECT_FLOAT_EQ(left, c.Left);
            EXPECT_FLOAT_EQ(width, c.Width);
            // With marks, no entry is taken out of the list.
            EXPECT_EQ(floats.Count(), allowDelete ? c.KeptWhenDeleting : Integer(c.Boxes.size()));
        }
    }
}

TEST(DrawLinesFloats, AdjustLineSizeEndsAtCoordinatesWhereBottomPlusOneRounds) {
    // At 2e9, bottom + 1 is the bottom again in single precision; the box is passed anyway.
    TRVDrawLines owner;
    TRVFloatingDrawItems floats;
    auto* f = NewFloat(rvdifLeft, 0, 1e9f, 480, 1e9f);
    owner.Add(f);
    floats.Add(f);
    TRVCoord y = 1.5e9f, left = 0, width = 500;
    floats.AdjustLineSize(0, 50, 500, y, left, width, true, false, false, nullptr);
    EXPECT_FLOAT_EQ(y, 2e9f);
    EXPECT_FLOAT_EQ(width, 500);
    EXPECT_EQ(floats.Count(), 0);
}

// ---------------------------------------------------------------- the owner of a page's note list

namespace {

// A list class that counts its live instances, to see that the owner frees each list once.
class TCountedNoteList : public rtl::TList {
public:
    TCountedNoteList() { ++Alive; }
    ~TCountedNoteList() override { --Alive; }
    static inline int Alive = 0;
};

}  // namespace

TEST(NoteListOwner, TakesOverAForeignListHandsItOnAndFreesEachListOnce) {
    int a = 1, b = 2;
    {
        TRVNoteListOwner owner;
        EXPECT_FALSE(owner);
        EXPECT_EQ(owner.As<TCountedNoteList>(), nullptr);
        EXPECT_EQ(owner.Release<TCountedNoteList>(), nullptr);
        // A nested draw item reserves its notes in a list of the base class.
        bool made = false;
        owner.Make<rtl::TList>(&made)->Add(&a);
        EXPECT_TRUE(made);
        owner.Make<rtl::TList>(&made)->Add(&b);
        EXPECT_FALSE(made) << "the separator is reserved with the first note only";
        // Read as the printing's class: taken over once, the entries in their order.
        TCountedNoteList* typed = owner.As<TCountedNoteList>();
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(owner.As<TCountedNoteList>(), typed);
        EXPECT_EQ(TCountedNoteList::Alive, 1);
        ASSERT_EQ(typed->Count(), 2);
        EXPECT_EQ(typed->Get(0), &a);
        EXPECT_EQ(typed->Get(1), &b);
        // Moved down to a nested pass and back, then handed to a page record.
        TRVNoteListOwner inner = std::move(owner);
        EXPECT_FALSE(owner);
        owner = std::move(inner);
        std::unique_ptr<TCountedNoteList> page = owner.Release<TCountedNoteList>();
        EXPECT_FALSE(owner);
        EXPECT_EQ(page.get(), typed);
        // A list no page took goes with its owner; the page's list with the page.
        owner.Make<TCountedNoteList>();
        EXPECT_EQ(TCountedNoteList::Alive, 2);
        owner.Reset();
        EXPECT_EQ(TCountedNoteList::Alive, 1);
        owner.Make<TCountedNoteList>();
    }
    EXPECT_EQ(TCountedNoteList::Alive, 0);
}
