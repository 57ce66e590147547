// Partial reformatting: after an edit, reformatting the touched paragraphs gives the layout a
// full pass gives (a table of edits: items inserted and deleted in the first, a middle and the
// last paragraph, paragraphs inserted and deleted, texts changed, with floating boxes above and
// beside); an edit that keeps the paragraph's height leaves everything after it untouched and
// repaints the paragraph 10 above and below; deleting text above a box moves the box up.
#include <random>

#include "layout/fmxRVLayoutCheck.h"
#include "test_driver_fixture.h"

using namespace drivertest;

namespace {

// One item of a test document: 'T' text, 'L'/'R' a floating box 40 x 50 / 30 x 20 on the
// left / right, 'H' hidden text. Start as for AddText.
struct TItemDesc {
    char Kind;
    std::u16string Text;
    TRVTestStart Start;
    Integer Para = 0;
};

// An edit of a document: insert Desc at Index, delete the item at Index, or set its text.
struct TEdit {
    enum { Insert, Delete, SetText } Op;
    Integer Index;
    TItemDesc Desc;
};

class PartialTest : public DriverTest {
protected:
    Integer Hidden = -1;

    void Add(TDriverDoc& D, const TItemDesc& S) {
        switch (S.Kind) {
            case 'L': AddFloat(D, rvvaLeft, 40, 50, S.Start, S.Para); break;
            case 'R': AddFloat(D, rvvaRight, 30, 20, S.Start, S.Para); break;
            case 'H': D.AddText(S.Text, HiddenStyle(D), S.Start, S.Para); break;
            default: D.AddText(S.Text, 0, S.Start, S.Para); break;
        }
    }
    Integer HiddenStyle(TDriverDoc& D) {
        for (Integer i = 0; i < D.GetRVStyle()->TextStyles()->Count(); ++i)
            if (D.GetRVStyle()->TextStyles()->Items(i)->Options().Contains(rvteoHidden)) return i;
        return D.AddTextStyle({rvteoHidden});
    }
    std::unique_ptr<TDriverDoc> Build(const std::vector<TItemDesc>& Descs, TRVCoord Width) {
        auto d = MakeDoc();
        d->Width = Width;
        for (const TItemDesc& s : Descs) Add(*d, s);
        return d;
    }
    // Applies the edit to the items of D (no reformatting) and answers the items added.
    Integer Apply(TDriverDoc& D, const TEdit& E) {
        switch (E.Op) {
            case TEdit::Insert: {
                Add(D, E.Desc);
                const Integer last = D.ItemCount() - 1;
                TCustomRVItemInfo* item = D.GetItem(last);
                const TRVUnicodeString text = D.GetItemTextW(last);
                D.Items()->Delete(last);
                D.Items()->InsertObject(E.Index, text, item);
                return 1;
            }
            case TEdit::Delete: D.DeleteItems(E.Index, 1); return -1;
            case TEdit::SetText: D.SetItemTextW(E.Index, E.Desc.Text); return 0;
        }
        return 0;
    }
    static std::vector<TItemDesc> Edited(std::vector<TItemDesc> Descs, const TEdit& E) {
        switch (E.Op) {
            case TEdit::Insert: Descs.insert(Descs.begin() + E.Index, E.Desc); break;
            case TEdit::Delete: Descs.erase(Descs.begin() + E.Index); break;
            case TEdit::SetText: Descs[static_cast<size_t>(E.Index)].Text = E.Desc.Text; break;
        }
        return Descs;
    }
    static std::string ItemDrawItems(TDriverDoc& D) {
        std::string s;
        for (Integer i = 0; i < D.ItemCount(); ++i) s += std::to_string(D.GetItem(i)->DrawItemNo) + " ";
        return s;
    }
    // The draw items of the paragraph section (a paragraph, or a part after a line break) that
    // holds item ItemNo; with Adjacent, one more on each side, as an editing operation takes.
    static void ParaOf(TDriverDoc& D, Integer ItemNo, Integer& First, Integer& Last, bool Adjacent = false) {
        Integer f = -1, l = -1;
        D.Item2FirstDrawItem(ItemNo, f);
        D.Item2LastDrawItem(ItemNo, l);
        D.GetParaBoundsEx(f, l, First, Last, Adjacent);
    }
};

// A box that fails when it is measured.
class TFailing : public TBoxItem {
public:
    using TBoxItem::TBoxItem;
    RV_ITEM_CLASS(TFailing)
    float GetWidth(TRVStyle*, TRVCoord, float) override { throw std::runtime_error("measuring failed"); }
};

// Three paragraphs (the middle one two lines at width 100), a box anchored in a fourth that
// narrows the lines after it, and a paragraph with hidden text.
const std::vector<TItemDesc> Plain = {
    {'T', u"aaaa", TRVTestStart::Para, 0},
    {'T', u"bb", TRVTestStart::Same, 0},
    {'T', u"cccc cccc", TRVTestStart::Para, 1},
    {'T', u"dd", TRVTestStart::Same, 1},
    {'T', u"ee", TRVTestStart::Para, 0},
    {'T', u"ff", TRVTestStart::Line, 0},
};
const std::vector<TItemDesc> WithFloats = {
    {'T', u"aaaa bbbb cccc", TRVTestStart::Para, 0},
    {'L', u"", TRVTestStart::Para, 0},
    {'T', u"dd", TRVTestStart::Same, 0},
    {'T', u"ee ee", TRVTestStart::Para, 0},
    {'T', u"ff", TRVTestStart::Para, 0},
    {'T', u"gg", TRVTestStart::Para, 0},
    {'T', u"hh", TRVTestStart::Para, 0},
};
const std::vector<TItemDesc> WithRightFloat = {
    {'T', u"aa", TRVTestStart::Para, 0},
    {'R', u"", TRVTestStart::Same, 0},
    {'T', u"bb", TRVTestStart::Same, 0},
    {'T', u"cc", TRVTestStart::Para, 0},
    {'T', u"dd", TRVTestStart::Para, 0},
    {'T', u"ee", TRVTestStart::Para, 0},
};
// A paragraph of nothing but a box (its line is stretched upwards to the smallest line
// height), one whose box reaches below the last line with space after, and lines spaced 150 %.
const std::vector<TItemDesc> BoxOnly = {
    {'T', u"aaaa", TRVTestStart::Para, 0},
    {'R', u"", TRVTestStart::Para, 0},
    {'T', u"bb", TRVTestStart::Para, 0},
};
const std::vector<TItemDesc> BoxLowest = {
    {'T', u"aaaa", TRVTestStart::Para, 1},
    {'L', u"", TRVTestStart::Para, 1},
    {'T', u"b", TRVTestStart::Same, 1},
};
const std::vector<TItemDesc> Spaced = {
    {'T', u"aaaa", TRVTestStart::Para, 2},
    {'T', u"x", TRVTestStart::Para, 0},
    {'T', u"y", TRVTestStart::Para, 0},
    {'T', u"bbbb bbbb cc", TRVTestStart::Para, 2},
};
const std::vector<TItemDesc> WithHidden = {
    {'T', u"aa", TRVTestStart::Para, 0},
    {'H', u"hh", TRVTestStart::Same, 0},
    {'T', u"bb", TRVTestStart::Para, 1},
    {'H', u"hh", TRVTestStart::Para, 0},
    {'T', u"cc", TRVTestStart::Same, 0},
    {'T', u"dd", TRVTestStart::Para, 1},
};

// A word of one-letter items (as emphasis in a Markdown file makes it) over three lines of
// ten letters, between two paragraphs.
std::vector<TItemDesc> WordOfItems() {
    std::vector<TItemDesc> r = {{'T', u"aa", TRVTestStart::Para, 0}, {'T', u"xx ", TRVTestStart::Para, 1}};
    for (int i = 0; i < 25; ++i) r.push_back({'T', std::u16string(1, char16_t(u'a' + i)), TRVTestStart::Same, 1});
    r.push_back({'T', u"dd", TRVTestStart::Para, 0});
    return r;
}
const std::vector<TItemDesc> OneWordOfItems = WordOfItems();

}  // namespace

// Reformatting the touched paragraph after an edit gives what a full pass over the edited
// document gives: the same draw items, item links, height and last formatted item.
TEST_F(PartialTest, EqualsAFullPassAfterAnEdit) {
    struct Case {
        const char* Name;
        const std::vector<TItemDesc>* Doc;
        TEdit Edit;
    };
    const Case cases[] = {
        {"insert in the first paragraph", &Plain, {TEdit::Insert, 1, {'T', u"zz zz", TRVTestStart::Same, 0}}},
        {"insert at a paragraph's end", &Plain, {TEdit::Insert, 2, {'T', u"zzzz", TRVTestStart::Same, 0}}},
        {"delete in the middle paragraph", &Plain, {TEdit::Delete, 3, {}}},
        {"insert in the last paragraph", &Plain, {TEdit::Insert, 6, {'T', u"zz", TRVTestStart::Same, 0}}},
        {"delete in the last paragraph", &Plain, {TEdit::Delete, 5, {}}},
        {"longer text in the first paragraph", &Plain, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"shorter text in the middle paragraph", &Plain, {TEdit::SetText, 2, {'T', u"c", {}, 0}}},
        {"same-width text", &Plain, {TEdit::SetText, 4, {'T', u"xy", {}, 0}}},
        {"new paragraph in the middle", &Plain, {TEdit::Insert, 4, {'T', u"new", TRVTestStart::Para, 1}}},
        {"new last paragraph", &Plain, {TEdit::Insert, 6, {'T', u"new", TRVTestStart::Para, 1}}},
        {"delete a whole paragraph", &Plain, {TEdit::Delete, 4, {}}},
        {"shorter text above a box", &WithFloats, {TEdit::SetText, 0, {'T', u"aaaa", {}, 0}}},
        {"longer text above a box", &WithFloats, {TEdit::SetText, 0, {'T', u"aaaa bbbb cccc dddd eeee", {}, 0}}},
        {"insert after the box", &WithFloats, {TEdit::Insert, 3, {'T', u"zz", TRVTestStart::Same, 0}}},
        {"edit beside the box", &WithFloats, {TEdit::SetText, 3, {'T', u"ee ee ee ee", {}, 0}}},
        {"delete the box", &WithFloats, {TEdit::Delete, 1, {}}},
        {"insert a box", &Plain, {TEdit::Insert, 2, {'L', u"", TRVTestStart::Same, 0}}},
        {"edit beside a right box", &WithRightFloat, {TEdit::SetText, 3, {'T', u"cccc cccc", {}, 0}}},
        {"edit the right box's line", &WithRightFloat, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"edit after hidden text", &WithHidden, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"insert before a hidden paragraph start", &WithHidden, {TEdit::Insert, 3, {'T', u"zz", TRVTestStart::Same, 1}}},
        {"delete after hidden text", &WithHidden, {TEdit::Delete, 4, {}}},
        {"edit above a paragraph of a box", &BoxOnly, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"edit above the lowest box", &BoxLowest, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"edit above spaced lines", &Spaced, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa", {}, 0}}},
        {"type into a word of one-letter items", &OneWordOfItems, {TEdit::SetText, 12, {'T', u"kz", {}, 1}}},
        {"type a letter of its own into such a word", &OneWordOfItems, {TEdit::Insert, 20, {'T', u"z", TRVTestStart::Same, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto partial = Build(*c.Doc, 100);
        partial->Format(false, false, nullptr);
        // The range is taken before the edit, around the item the edit is next to, with the
        // paragraphs on both sides (a deleted paragraph start joins its section to the one above).
        const Integer anchor = c.Edit.Op == TEdit::Insert ? c.Edit.Index - 1 : c.Edit.Index;
        Integer first = -1, last = -1;
        ParaOf(*partial, anchor, first, last, true);
        ASSERT_GE(first, 0);
        const Integer added = Apply(*partial, c.Edit);
        partial->Events.clear();
        partial->FormatParas(first, last, added, false);

        auto full = Build(Edited(*c.Doc, c.Edit), 100);
        full->Format(false, false, nullptr);
        EXPECT_EQ(rvtest::DumpDrawItems(partial.get()), rvtest::DumpDrawItems(full.get()));
        EXPECT_EQ(ItemDrawItems(*partial), ItemDrawItems(*full));
        EXPECT_EQ(partial->DocumentHeight, full->DocumentHeight);
        EXPECT_EQ(partial->LastItemFormatted, full->LastItemFormatted);
        EXPECT_FALSE(partial->State.Contains(rvstFormattingPart));
        EXPECT_EQ(partial->Invalidated.size(), 1u) << partial->EventsText();
    }
}

// Typing into a paragraph so that its height stays: the draw items after it are the same
// objects with the same places, the document is not resized, and the repainted area is the
// paragraph's lines with 10 above and below, across the visible width.
TEST_F(PartialTest, UnchangedHeightLeavesEverythingAfterAlone) {
    Doc = Build(Plain, 100);
    Doc->Format(false, false, nullptr);
    const auto before = DrawItemObjects(*Doc);
    const std::string dump = Dump();
    Integer first = -1, last = -1;
    ParaOf(*Doc, 2, first, last);  // the middle paragraph, two lines: 3 + 16 + 16 below the first
    Doc->SetItemTextW(2, u"xxxx yyyy");
    Doc->Events.clear();
    Doc->FormatParas(first, last, 0, false);
    const auto after = DrawItemObjects(*Doc);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = static_cast<size_t>(last) + 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(Dump(), dump);
    // The paragraph: from the bottom of the line above (16) to the top of the next (57: its lines
    // 19..35 and 35..51, then the space after it), each widened by 10.
    EXPECT_EQ(Doc->EventsText(), "invalidate 0,6,100,67; afterformatting 2..3");

    // The last section (after a line break): nothing follows; the area ends 10 below the
    // document's end.
    ParaOf(*Doc, 5, first, last);
    Doc->Events.clear();
    Doc->SetItemTextW(5, u"gg");
    Doc->FormatParas(first, last, 0, false);
    EXPECT_EQ(Dump(), dump);
    EXPECT_EQ(Doc->EventsText(), "invalidate 0,63,100,99; afterformatting 5..5");
}

// The repainted area is in client coordinates (less the scroll offset) and ends at the visible
// height; when the paragraph grows, it reaches the new document end and the area is resized.
TEST_F(PartialTest, GrowingParagraphRepaintsDownToTheEnd) {
    Doc = Build(Plain, 100);
    Doc->Height = 60;
    Doc->Format(false, false, nullptr);
    Doc->VOffs = 20;
    Integer first = -1, last = -1;
    ParaOf(*Doc, 0, first, last);
    Doc->SetItemTextW(0, u"aaaa aaaa aaaa");
    Doc->Events.clear();
    Doc->FormatParas(first, last, 0, false);
    EXPECT_EQ(Doc->EventsText(),
        "vscrollunits; areasize 400x105 ev; invalidate 0,-30,100,60; afterformatting 0..1");
    EXPECT_EQ(Doc->DocumentHeight, 105);
}

// Deleting text above a box moves the box up with its anchor line, and the lines beside it
// follow; the draw items are those of a full pass.
TEST_F(PartialTest, DeletingTextAboveMovesTheBoxWithItsAnchor) {
    Doc = Build(WithFloats, 100);
    Doc->Format(false, false, nullptr);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+9 (0,0 90x16) para\n"
        "L1 [1] item 0 11+4 (0,16 40x16)\n"
        "L2 [2] item 1 0+0 (40,32 0x16) para t4 float (0,32 40x50)\n"
        "   [3] item 2 1+2 (40,32 20x16)\n"
        "L3 [4] item 3 1+5 (40,48 50x16) para floatabove\n"
        "L4 [5] item 4 1+2 (40,64 20x16) para floatabove\n"
        "L5 [6] item 5 1+2 (40,80 20x16) para floatabove\n"
        "L6 [7] item 6 1+2 (0,96 20x16) para\n");
    Integer first = -1, last = -1;
    ParaOf(*Doc, 0, first, last);
    Doc->SetItemTextW(0, u"aaaa");
    Doc->FormatParas(first, last, 0, false);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+4 (0,0 40x16) para\n"
        "L1 [1] item 1 0+0 (40,16 0x16) para t4 float (0,16 40x50)\n"
        "   [2] item 2 1+2 (40,16 20x16)\n"
        "L2 [3] item 3 1+5 (40,32 50x16) para floatabove\n"
        "L3 [4] item 4 1+2 (40,48 20x16) para floatabove\n"
        "L4 [5] item 5 1+2 (40,64 20x16) para floatabove\n"
        "L5 [6] item 6 1+2 (0,80 20x16) para\n");
}

// An empty range between two paragraphs formats a paragraph inserted there; a range at the
// end formats a paragraph appended there.
TEST_F(PartialTest, EmptyRangeFormatsInsertedParagraphs) {
    Doc = Build(Plain, 100);
    Doc->Format(false, false, nullptr);
    Integer d = -1;
    Doc->Item2FirstDrawItem(4, d);
    Apply(*Doc, {TEdit::Insert, 4, {'T', u"new", TRVTestStart::Para, 0}});
    Doc->FormatParasExact(d, d - 1, 1, false, false);
    auto full = Build(Edited(Plain, {TEdit::Insert, 4, {'T', u"new", TRVTestStart::Para, 0}}), 100);
    full->Format(false, false, nullptr);
    EXPECT_EQ(Dump(), rvtest::DumpDrawItems(full.get()));
    EXPECT_EQ(Doc->DocumentHeight, full->DocumentHeight);
}

// A failure inside a partial pass leaves no half-replaced list: the layout is dropped (the
// document counts as unformatted) and the state flag is cleared.
TEST_F(PartialTest, FailureDropsTheLayout) {
    Doc = Build(Plain, 100);
    Doc->Format(false, false, nullptr);
    Integer first = -1, last = -1;
    ParaOf(*Doc, 2, first, last);
    auto* box = new TFailing(Doc.get());
    box->SetSameAsPrev(true);
    Doc->AddItemAsIs(u"", box);
    TCustomRVItemInfo* item = Doc->GetItem(Doc->ItemCount() - 1);
    Doc->Items()->Delete(Doc->ItemCount() - 1);
    Doc->Items()->InsertObject(3, u"", item);
    EXPECT_THROW(Doc->FormatParas(first, last, 1, false), std::runtime_error);
    EXPECT_EQ(Doc->DrawItems->Count(), 0);
    EXPECT_EQ(Doc->DrawItems->DeletedCount(), 0);
    EXPECT_EQ(Doc->LastItemFormatted, -1);
    EXPECT_FALSE(Doc->State.Contains(rvstFormattingPart));
}

// Without a canvas the stale layout is dropped rather than kept over changed items.
TEST_F(PartialTest, WithoutACanvasTheLayoutIsDropped) {
    Doc = Build(Plain, 100);
    Doc->Format(false, false, nullptr);
    Doc->Canvas = nullptr;
    Doc->DeleteItems(5, 1);
    Doc->FormatParas(6, 6, -1, false);
    EXPECT_EQ(Doc->DrawItems->Count(), 0);
    EXPECT_EQ(Doc->LastItemFormatted, -1);
}

// A root whose client width changed during the partial pass (the area resize showed a scroll
// bar) is formatted again completely.
TEST_F(PartialTest, ClientWidthChangeFormatsTheRootAgain) {
    Doc = Build(Plain, 100);
    Doc->Height = 100;
    Doc->Format(false, false, nullptr);
    Doc->OnAreaSize = [this](TRVCoord, TRVCoord H) {
        if (H > Doc->Height && Doc->Width == 100) Doc->Width = 85;
    };
    Integer first = -1, last = -1;
    ParaOf(*Doc, 0, first, last);
    Doc->SetItemTextW(0, u"aaaa aaaa aaaa aaaa");
    Doc->FormatDepths.clear();
    Doc->FormatParas(first, last, 0, false);
    EXPECT_EQ(Doc->FormatDepths, (std::vector<Integer>{0}));
    EXPECT_EQ(Doc->TextWidth, 85);
    auto full = Build(Edited(Plain, {TEdit::SetText, 0, {'T', u"aaaa aaaa aaaa aaaa", {}, 0}}), 85);
    full->Format(false, false, nullptr);
    EXPECT_EQ(Dump(), rvtest::DumpDrawItems(full.get()));
}

// A box placed in the reformatted paragraph reaches lines after it: those lines are formatted
// too, one displayed line at a time while the box reaches them; what follows the box stays the
// same objects, moved.
TEST_F(PartialTest, ABoxPlacedInTheRangeReformatsTheLinesItReaches) {
    const std::vector<TItemDesc> descs = {
        {'T', u"aaaa", TRVTestStart::Para, 0},
        {'T', u"bb cc", TRVTestStart::Para, 0},
        {'T', u"dd", TRVTestStart::Para, 0},
        {'T', u"ee", TRVTestStart::Para, 0},
        {'T', u"ff", TRVTestStart::Para, 0},
        {'T', u"gg", TRVTestStart::Para, 0},
    };
    Doc = Build(descs, 100);
    Doc->Format(false, false, nullptr);
    const auto before = DrawItemObjects(*Doc);
    Integer first = -1, last = -1;
    ParaOf(*Doc, 0, first, last);
    const TEdit edit{TEdit::Insert, 0, {'L', u"", TRVTestStart::Para, 0}};
    Apply(*Doc, edit);
    Doc->GetItem(1)->SetSameAsPrev(true);  // "aaaa" now follows the box on its line
    Doc->FormatParas(first, last, 1, false);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x50)\n"
        "   [1] item 1 1+4 (40,0 40x16)\n"
        "L1 [2] item 2 1+5 (40,16 50x16) para floatabove\n"
        "L2 [3] item 3 1+2 (40,32 20x16) para floatabove\n"
        "L3 [4] item 4 1+2 (40,48 20x16) para floatabove\n"
        "L4 [5] item 5 1+2 (0,64 20x16) para\n"
        "L5 [6] item 6 1+2 (0,80 20x16) para\n");
    // The lines beside the box are new, and so is the first line below it (the pass lets the
    // box go only when a line starts below it); the last line is the old draw item, moved.
    const auto after = DrawItemObjects(*Doc);
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[6], before[5]);
    EXPECT_NE(after[5], before[4]);
    EXPECT_NE(after[2], before[1]);
    auto descsAfter = Edited(descs, edit);
    descsAfter[1].Start = TRVTestStart::Same;
    auto full = Build(descsAfter, 100);
    full->Format(false, false, nullptr);
    EXPECT_EQ(Dump(), rvtest::DumpDrawItems(full.get()));
    EXPECT_EQ(ItemDrawItems(*Doc), ItemDrawItems(*full));
    EXPECT_EQ(Doc->DocumentHeight, full->DocumentHeight);
}

// A paragraph beside a box is reformatted with the boxes above it that still reach it, and the
// lines after it follow while the box reaches them.
TEST_F(PartialTest, RangeBesideABoxStartsWithTheBoxesReachingIt) {
    Doc = Build(WithFloats, 100);
    Doc->Format(false, false, nullptr);
    const auto before = DrawItemObjects(*Doc);
    Integer first = -1, last = -1;
    ParaOf(*Doc, 3, first, last);  // "ee ee", the first line below the box's anchor line
    Doc->SetItemTextW(3, u"ee ee ee ee");
    Doc->FormatParas(first, last, 0, false);
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+9 (0,0 90x16) para\n"
        "L1 [1] item 0 11+4 (0,16 40x16)\n"
        "L2 [2] item 1 0+0 (40,32 0x16) para t4 float (0,32 40x50)\n"
        "   [3] item 2 1+2 (40,32 20x16)\n"
        "L3 [4] item 3 1+5 (40,48 50x16) para floatabove\n"
        "L4 [5] item 3 7+5 (40,64 50x16) floatabove\n"
        "L5 [6] item 4 1+2 (40,80 20x16) para floatabove\n"
        "L6 [7] item 5 1+2 (0,96 20x16) para\n"
        "L7 [8] item 6 1+2 (0,112 20x16) para\n");
    const auto after = DrawItemObjects(*Doc);
    EXPECT_EQ(after[3], before[3]) << "the line above the range is kept";
    EXPECT_EQ(after[8], before[7]) << "below the box: the old draw item, moved";
}

// Inserting items in a paragraph followed by a paragraph whose lines a box narrowed reformats
// that paragraph too (the range grows over the lines marked as placed by boxes).
TEST_F(PartialTest, LinesNarrowedByABoxJoinTheRange) {
    Doc = Build(WithFloats, 100);
    Doc->Format(false, false, nullptr);
    const auto before = DrawItemObjects(*Doc);
    Integer first = -1, last = -1;
    ParaOf(*Doc, 2, first, last);  // the box's paragraph
    Apply(*Doc, {TEdit::Insert, 3, {'T', u" zzzz zzzz", TRVTestStart::Same, 0}});
    Doc->FormatParas(first, last, 1, false);
    auto full = Build(Edited(WithFloats, {TEdit::Insert, 3, {'T', u" zzzz zzzz", TRVTestStart::Same, 0}}), 100);
    full->Format(false, false, nullptr);
    EXPECT_EQ(Dump(), rvtest::DumpDrawItems(full.get()));
    EXPECT_EQ(Dump(),
        "L0 [0] item 0 1+9 (0,0 90x16) para\n"
        "L1 [1] item 0 11+4 (0,16 40x16)\n"
        "L2 [2] item 1 0+0 (40,32 0x16) para t4 float (0,32 40x50)\n"
        "   [3] item 2 1+2 (40,32 20x16)\n"
        "L3 [4] item 3 2+4 (40,48 40x16) floatabove\n"
        "L4 [5] item 3 7+4 (40,64 40x16) floatabove\n"
        "L5 [6] item 4 1+5 (40,80 50x16) para floatabove\n"
        "L6 [7] item 5 1+2 (0,96 20x16) para\n"
        "L7 [8] item 6 1+2 (0,112 20x16) para\n"
        "L8 [9] item 7 1+2 (0,128 20x16) para\n");
    const auto after = DrawItemObjects(*Doc);
    EXPECT_NE(after[6], before[4]) << "the narrowed paragraph was formatted again";
}

// Random documents (paragraphs of words, line breaks, hidden text, boxes on both sides) and a
// random edit each: reformatting the paragraphs around the edit gives what a full pass gives.
TEST_F(PartialTest, RandomEditsEqualAFullPass) {
    std::mt19937 rng(21);
    auto pick = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
    auto words = [&]() {
        std::u16string t;
        const int n = 1 + pick(4);
        for (int w = 0; w < n; ++w) {
            if (w) t += u' ';
            t += std::u16string(static_cast<size_t>(1 + pick(7)), static_cast<char16_t>(u'a' + pick(5)));
        }
        return t;
    };
    auto randomItem = [&](bool First) {
        TItemDesc s{'T', words(), TRVTestStart::Same, pick(2)};
        const int k = pick(20);
        if (k < 2) s.Kind = 'L', s.Text.clear();
        else if (k < 3) s.Kind = 'R', s.Text.clear();
        else if (k < 5) s.Kind = 'H';
        const int start = pick(10);
        s.Start = First || start < 4 ? TRVTestStart::Para : start < 5 ? TRVTestStart::Line : TRVTestStart::Same;
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        std::vector<TItemDesc> descs;
        const int n = 3 + pick(10);
        for (int i = 0; i < n; ++i) descs.push_back(randomItem(i == 0));
        TEdit edit{TEdit::SetText, 0, {}};
        const int op = pick(3);
        if (op == 0) {
            edit = {TEdit::Insert, 1 + pick(n), randomItem(false)};
        } else if (op == 1) {
            edit = {TEdit::Delete, 1 + pick(n - 1), {}};
        } else {
            Integer i = pick(n);
            while (descs[static_cast<size_t>(i)].Kind == 'L' || descs[static_cast<size_t>(i)].Kind == 'R') i = (i + 1) % n;
            edit = {TEdit::SetText, i, {'T', words(), {}, 0}};
        }
        auto partial = Build(descs, 100);
        partial->Format(false, false, nullptr);
        const Integer anchor = edit.Op == TEdit::Insert ? edit.Index - 1 : edit.Index;
        // A hidden item has no draw item: the range is taken around the nearest shown one.
        Integer shown = anchor;
        while (shown >= 0 && partial->GetItem(shown)->DrawItemNo < 0) --shown;
        if (shown < 0) shown = partial->GetFirstNonHiddenItemNo();
        if (shown < 0) continue;
        // The whole displayed paragraph of the edit and one on each side (an inserted
        // paragraph start may change the paragraph its following line-break sections belong to).
        Integer s = partial->GetNonHiddenParaStart(shown);
        if (s > 0) s = partial->GetNonHiddenParaStart(s - 1);
        Integer e = shown;
        for (int k = 0; k < 2 && e + 1 < partial->ItemCount(); ++k) {
            if (k) ++e;
            while (e + 1 < partial->ItemCount() && !partial->IsNonHiddenParaStart(e + 1)) ++e;
        }
        Integer first = -1, last = -1;
        partial->Item2FirstDrawItem(s, first);
        partial->Item2LastDrawItem(e, last);
        const Integer added = Apply(*partial, edit);
        partial->FormatParas(first, last, added, false);

        auto full = Build(Edited(descs, edit), 100);
        full->Format(false, false, nullptr);
        const std::string want = rvtest::DumpDrawItems(full.get());
        EXPECT_EQ(rvtest::DumpDrawItems(partial.get()), want);
        EXPECT_EQ(ItemDrawItems(*partial), ItemDrawItems(*full)) << want;
        EXPECT_EQ(partial->DocumentHeight, full->DocumentHeight) << want;
        if (HasFailure()) {
            // The case, to reproduce it: kind/start/paragraph/text of each item, then the edit.
            std::string d;
            for (const TItemDesc& sp : descs)
                d += std::string(1, sp.Kind) + "/" + std::to_string(int(sp.Start)) + "/" + std::to_string(sp.Para) +
                     "/" + rtl::ToUTF8(sp.Text) + "; ";
            ADD_FAILURE() << d << "edit " << int(edit.Op) << " at " << edit.Index << ": " << edit.Desc.Kind << "/"
                          << int(edit.Desc.Start) << "/" << rtl::ToUTF8(edit.Desc.Text);
            break;
        }
    }
}

// Edits one after another in a longer document, far below and far above each other, with the
// moves of what follows them still pending between the edits (nothing reads the draw items in
// between): the draw items, item links and height are those of a full pass over the edited
// document, after each edit's reformat when the layout is read at once and after the whole
// chain when it is read at the end. Documents: plain paragraphs, paragraphs with hidden text,
// spaced lines, and boxes near the top.
TEST_F(PartialTest, ChainsOfEditsFarApartEqualAFullPass) {
    std::vector<TItemDesc> plain, hidden, spaced, boxes;
    for (int i = 0; i < 40; ++i) {
        const std::u16string t = i % 3 == 0 ? u"pppp pppp pppp" : (i % 3 == 1 ? u"qq" : u"rrrr rrrr");
        plain.push_back({'T', t, TRVTestStart::Para, i % 2});
        hidden.push_back({'T', t, TRVTestStart::Para, i % 2});
        if (i % 5 == 0) hidden.push_back({'H', u"hh", TRVTestStart::Same, 0});
        spaced.push_back({'T', t, TRVTestStart::Para, i % 4 == 0 ? 2 : 0});
        boxes.push_back({'T', t, TRVTestStart::Para, 0});
        if (i == 1) boxes.push_back({'L', u"", TRVTestStart::Same, 0});
    }
    const std::vector<TEdit> chain = {
        {TEdit::SetText, 35, {'T', u"aaaa aaaa aaaa aaaa aaaa", {}, 0}},
        {TEdit::Insert, 6, {'T', u"new new new", TRVTestStart::Para, 1}},
        {TEdit::Delete, 20, {}},
        {TEdit::SetText, 30, {'T', u"b", {}, 0}},
        {TEdit::Insert, 38, {'T', u"zz zz", TRVTestStart::Same, 0}},
        {TEdit::SetText, 3, {'T', u"c", {}, 0}},
        {TEdit::Insert, 25, {'T', u"tail tail tail tail", TRVTestStart::Para, 0}},
        {TEdit::SetText, 10, {'T', u"dddd dddd dddd dddd dddd dddd", {}, 0}},
        {TEdit::Delete, 12, {}},
        {TEdit::SetText, 0, {'T', u"e", {}, 0}},
    };
    struct Case {
        const char* Name;
        const std::vector<TItemDesc>* Doc;
    };
    const Case cases[] = {{"plain", &plain}, {"hidden", &hidden}, {"spaced", &spaced}, {"boxes", &boxes}};
    for (const Case& c : cases) {
        for (const bool readEach : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (readEach ? ", read after each edit" : ", read at the end"));
            auto partial = Build(*c.Doc, 100);
            partial->Format(false, false, nullptr);
            std::vector<TItemDesc> descs = *c.Doc;
            for (size_t n = 0; n < chain.size(); ++n) {
                const TEdit& e = chain[n];
                if (e.Index >= static_cast<Integer>(descs.size())) continue;
                const Integer anchor = e.Op == TEdit::Insert ? e.Index - 1 : e.Index;
                // Hidden items have no draw items to take the range from.
                if (descs[static_cast<size_t>(anchor)].Kind == 'H' || descs[static_cast<size_t>(e.Index)].Kind == 'H')
                    continue;
                Integer first = -1, last = -1;
                ParaOf(*partial, anchor, first, last, true);
                ASSERT_GE(first, 0);
                const Integer added = Apply(*partial, e);
                partial->FormatParas(first, last, added, false);
                descs = Edited(descs, e);
                if (!readEach && n + 1 < chain.size()) continue;
                auto full = Build(descs, 100);
                full->Format(false, false, nullptr);
                // The height first: it is worked out before anything reads the draw items.
                EXPECT_EQ(partial->DocumentHeight, full->DocumentHeight) << "edit " << n;
                EXPECT_EQ(ItemDrawItems(*partial), ItemDrawItems(*full)) << "edit " << n;
                EXPECT_EQ(rvtest::DumpDrawItems(partial.get()), rvtest::DumpDrawItems(full.get())) << "edit " << n;
            }
        }
    }
}

// An edit near the top of a long document leaves the move of the draw items far below it
// pending (the layout check, which reads them all, off): the edit does not touch them; reading
// one does its share of the move.
TEST_F(PartialTest, AnEditLeavesTheDrawItemsFarBelowUntouched) {
    std::vector<TItemDesc> descs;
    for (int i = 0; i < 60; ++i) descs.push_back({'T', u"pppp pppp", TRVTestStart::Para, 0});
    Doc = Build(descs, 100);
    Doc->Format(false, false, nullptr);
    const Integer count = Doc->DrawItems->Count();
    const TRVCoord lastTop = Doc->DrawItems->Get(count - 1)->Top;
    Integer first = -1, last = -1;
    ParaOf(*Doc, 1, first, last);
    Doc->SetItemTextW(1, u"pppp pppp pppp pppp");  // one line more
    // The layout check reads every draw item; it is off for this edit.
    const bool check = RVLayoutCheckOn();
    RVSetLayoutCheck(false);
    Doc->FormatParas(first, last, 0, false);
    RVSetLayoutCheck(check);
    ASSERT_EQ(Doc->DrawItems->Count(), count + 1);
    EXPECT_LT(Doc->DrawItems->PendingShiftFrom(), count);
    EXPECT_LT(Doc->Items()->PendingShiftFrom(), Doc->ItemCount());
    TRVCoord pending = 0;
    const TRVDrawLineInfo* d = Doc->DrawItems->Peek(count, pending);
    EXPECT_FLOAT_EQ(d->Top, lastTop);  // not yet moved
    EXPECT_FLOAT_EQ(Doc->DrawItems->Get(count)->Top, lastTop + pending);
    EXPECT_GT(pending, 0);
    EXPECT_EQ(Doc->GetItem(59)->DrawItemNo, count);
}

// Edits one after another: a renumbering of the items that an earlier edit left pending is not
// done to the items far below by the next edit (which reads the last paragraph's spacing from
// the end of the list), and every item's first draw item is right when it is read.
TEST_F(PartialTest, SuccessiveEditsLeaveTheItemsFarBelowUnrenumbered) {
    std::vector<TItemDesc> descs;
    for (int i = 0; i < 60; ++i) descs.push_back({'T', u"pppp pppp", TRVTestStart::Para, 0});
    Doc = Build(descs, 100);
    Doc->Format(false, false, nullptr);
    const bool check = RVLayoutCheckOn();
    RVSetLayoutCheck(false);
    auto stored = [&](Integer ItemNo) {
        return static_cast<const TCustomRVItemInfo*>(
                   static_cast<rtl::TObject*>(static_cast<const rtl::TList*>(Doc->Items())->Get(ItemNo)))
            ->DrawItemNo;
    };
    const Integer lastDrawItemNo = stored(59);
    // Each edit makes a paragraph one line longer, the later ones further down.
    const Integer edited[] = {1, 10, 20};
    for (const Integer itemNo : edited) {
        Integer first = -1, last = -1;
        ParaOf(*Doc, itemNo, first, last);
        Doc->SetItemTextW(itemNo, u"pppp pppp pppp pppp");
        Doc->FormatParas(first, last, 0, false);
    }
    RVSetLayoutCheck(check);
    EXPECT_EQ(stored(59), lastDrawItemNo);  // not yet renumbered
    EXPECT_EQ(Doc->GetItem(59)->DrawItemNo, lastDrawItemNo + 3);
    for (auto& d : descs) d.Text = u"pppp pppp";
    for (const Integer itemNo : edited) descs[static_cast<size_t>(itemNo)].Text = u"pppp pppp pppp pppp";
    auto full = Build(descs, 100);
    full->Format(false, false, nullptr);
    EXPECT_EQ(ItemDrawItems(*Doc), ItemDrawItems(*full));
    EXPECT_EQ(rvtest::DumpDrawItems(Doc.get()), rvtest::DumpDrawItems(full.get()));
}
