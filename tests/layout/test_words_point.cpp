// Words and items under a point: the word at a click (delimiters, the end of an item, pictures,
// empty text), client and control coordinates, the item position under a point with the
// descent into the documents of an item (a table cell and its border), and the box of an
// item's part in absolute-root coordinates. Draw items are laid out by hand over the
// fixed-advance fixture (characters 10 wide, other items 20 wide, lines 10 high).
#include <memory>

#include "FmtTestUtil.h"
#include "LineBreakTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "document/fmxRVItemBreaks.h"
#include "support/RVTestGraphicInterface.h"

using namespace fmttest;

namespace {

std::unique_ptr<TRVGraphicInterface> WordsPointMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A root document with a settable origin and scroll offsets.
struct TPointDoc : TDoc {
    TRVCoord OriginX = 0, OriginY = 0, HOffs = 0, VOffs = 0;
    void GetOriginEx(TRVCoord& L, TRVCoord& T) override { L = OriginX; T = OriginY; }
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
};

// A document nested in the root at a settable origin, with an extra vertical offset.
struct TPointCellDoc : rvtest::TRVTestNestedFormattedData {
    using TRVTestNestedFormattedData::TRVTestNestedFormattedData;
    TRVCoord OriginX = 0, OriginY = 0, ExtraVOffs = 0;
    void GetOriginEx(TRVCoord& L, TRVCoord& T) override { L = OriginX; T = OriginY; }
    TRVCoord GetRVDataExtraVOffs() override { return ExtraVOffs; }
};

// An item holding one nested document in its left half (X < 10 relative to the item); its right
// half is a border. With ReturnClosest the border gives the document too.
class TPointCellItem : public TRVTabItemInfo {
public:
    explicit TPointCellItem(TCustomRVData* D) : TRVTabItemInfo(D) {}
    RV_ITEM_CLASS(TPointCellItem)
    TCustomRVData* GetSubRVDataAt(TRVCoord X, TRVCoord Y, bool ReturnClosest) override {
        LastX = X;
        LastY = Y;
        return (X < 10 || ReturnClosest) ? Cell : nullptr;
    }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpHasSubRVData || TRVTabItemInfo::GetBoolValue(P);
    }
    TCustomRVData* Cell = nullptr;
    TRVCoord LastX = -1, LastY = -1;
};

struct TWord {
    bool Found;
    std::u16string Word;
    Integer StyleNo, ItemNo, Offs;
    bool operator==(const TWord&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TWord& w) {
    return os << w.Found << " \"" << rtl::ToUTF8(w.Word) << "\" style " << w.StyleNo << " item " << w.ItemNo << ":"
              << w.Offs;
}

class WordsAtPoint : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(WordsPointMakeGI);
        Doc = std::make_unique<TPointDoc>();
        // The style sheet makes its graphic interface on first use: while the factory gives
        // the fixed-advance one.
        auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(gi, nullptr);
        Doc->Canvas = Screen.Canvas();
    }
    // "one two,three" and a picture named "photo" on one line, "x" below:
    //   L0 [0] "one two,three" 0..130, [1] picture 130..150     L1 [2] "x" 0..10
    void BuildWords() {
        Doc->AddText(u"one two,three");
        auto* box = new lbtest::TBoxItem(Doc.get());
        box->SetSameAsPrev(true);
        Doc->AddItemAsIs(u"photo", box);
        Doc->AddText(u"x");
        Doc->Layout("0 1 | 2");
    }
    TWord WordAt(TRVCoord X, TRVCoord Y) {
        TWord w{false, u"?", -7, -7, -7};
        TCustomRVFormattedData* rvData = nullptr;
        w.Found = Doc->FindWordAt_(w.Word, X, Y, w.StyleNo, w.ItemNo, w.Offs, rvData, true);
        if (w.Found) EXPECT_EQ(rvData, Doc.get());
        return w;
    }
    // Adds a cell item (item CellItemNo) whose document holds "ab" over "cd"; the cell item's
    // draw item sits at (50, 10) and the cell document's origin there too.
    void BuildCell() {
        Doc->AddText(u"hello");
        Doc->AddText(u"world", 0, TRVTestStart::Para);
        Cell = std::make_unique<TPointCellDoc>(Doc.get());
        Cell->OriginX = 50;
        Cell->OriginY = 10;
        Cell->AddText(u"ab");
        Cell->AddText(u"cd");
        Cell->Layout("0 | 1");
        CellItem = new TPointCellItem(Doc.get());
        CellItem->Cell = Cell.get();
        CellItem->SetSameAsPrev(true);
        Doc->AddItemAsIs(u"", CellItem);
        Doc->Layout("0 | 1 2");
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TPointDoc> Doc;
    std::unique_ptr<TPointCellDoc> Cell;
    TPointCellItem* CellItem = nullptr;  // owned by Doc
};

}  // namespace

TEST_F(WordsAtPoint, FindWordAtTable) {
    BuildWords();
    const struct {
        TRVCoord X, Y;
        TWord Want;
    } cases[] = {
        {15, 5, {true, u"one", 0, 0, 1}},
        {2, 5, {true, u"one", 0, 0, 1}},
        {31, 5, {true, u"", 0, 0, 4}},        // on the space between two words: empty, but found
        {44, 5, {true, u"two", 0, 0, 5}},
        {71, 5, {true, u"", 0, 0, 8}},        // on the comma
        {76, 5, {true, u"three", 0, 0, 9}},   // the caret position after the comma
        {129, 5, {true, u"three", 0, 0, 9}},  // after the last character: the item's last word
        {135, 5, {true, u"photo", rvsPicture, 1, 0}},  // a picture: its name and its style
        {145, 5, {true, u"photo", rvsPicture, 1, 1}},
        {5, 15, {true, u"x", 0, 2, 1}},
        {50, 15, {false, u"", -7, -7, -7}},   // right of the line: no draw item under the point
        {5, 50, {false, u"", -7, -7, -7}},    // below the document
    };
    for (const auto& c : cases) EXPECT_EQ(WordAt(c.X, c.Y), c.Want) << c.X << "," << c.Y;
}

TEST_F(WordsAtPoint, EmptyTextGivesAnEmptyWord) {
    // The offset stays at the item's only position (1), not 0.
    Doc->AddText(u"", Doc->Wide);
    Doc->Layout("0");
    EXPECT_EQ(WordAt(3, 5), (TWord{true, u"", Doc->Wide, 0, 1}));
}

TEST_F(WordsAtPoint, ClientAndControlCoordinates) {
    BuildWords();
    Doc->OriginX = 7;
    Doc->HOffs = 4;
    Doc->VOffs = 10;
    TRVUnicodeString word;
    Integer styleNo = -7, itemNo = -7, offs = -7;
    TCustomRVFormattedData* rvData = nullptr;
    // Client coordinates of this document: the scroll offsets are added (36 + 4 = 40, "two").
    ASSERT_TRUE(Doc->FindWordAt(word, 36, -5, styleNo, itemNo, offs, rvData, true));
    EXPECT_EQ(rtl::ToUTF8(word), "two");
    // Control coordinates: the origin comes off first (36 - 7 + 4 = 33, the space).
    ASSERT_TRUE(Doc->FindWordAt(word, 36, -5, styleNo, itemNo, offs, rvData, false));
    EXPECT_EQ(rtl::ToUTF8(word), "");
    EXPECT_EQ(offs, 4);
    // GetWordAt uses control coordinates; a miss gives item -1 and no word.
    Doc->GetWordAt(10, -5, rvData, itemNo, word);
    EXPECT_EQ(itemNo, 0);
    EXPECT_EQ(rtl::ToUTF8(word), "one");
    word = u"stale";
    Doc->GetWordAt(10, 500, rvData, itemNo, word);
    EXPECT_EQ(itemNo, -1);
    EXPECT_TRUE(word.empty());
}

TEST_F(WordsAtPoint, WordsInsideACell) {
    BuildCell();
    TRVUnicodeString word;
    Integer styleNo = -7, itemNo = -7, offs = -7;
    TCustomRVFormattedData* rvData = nullptr;
    // (53, 12) is (3, 2) in the cell item, and (3, 2) in the cell's document: "ab".
    ASSERT_TRUE(Doc->FindWordAt_(word, 53, 12, styleNo, itemNo, offs, rvData, true));
    EXPECT_EQ(rvData, Cell.get());
    EXPECT_EQ(itemNo, 0);
    EXPECT_EQ(rtl::ToUTF8(word), "ab");
    EXPECT_EQ(CellItem->LastX, 3);
    EXPECT_EQ(CellItem->LastY, 2);
    // The cell's extra vertical offset moves the point down to its second line.
    Cell->ExtraVOffs = 10;
    ASSERT_TRUE(Doc->FindWordAt_(word, 53, 12, styleNo, itemNo, offs, rvData, true));
    EXPECT_EQ(rvData, Cell.get());
    EXPECT_EQ(itemNo, 1);
    EXPECT_EQ(rtl::ToUTF8(word), "cd");
    // On the border: the cell item itself (a tab, whose name is empty).
    ASSERT_TRUE(Doc->FindWordAt_(word, 65, 12, styleNo, itemNo, offs, rvData, true));
    EXPECT_EQ(rvData, Doc.get());
    EXPECT_EQ(itemNo, 2);
    EXPECT_EQ(styleNo, rvsTab);
}

TEST_F(WordsAtPoint, GetItemAtExTable) {
    BuildCell();
    struct TWant {
        TCustomRVFormattedData* RVData;
        Integer ItemNo, Offs;
        bool OnOwner;
    };
    TCustomRVFormattedData* root = Doc.get();
    TCustomRVFormattedData* cell = Cell.get();
    const struct {
        TRVCoord X, Y;
        bool Strict, Closest;
        TWant Want;
    } cases[] = {
        {12, 5, false, false, {root, 0, 2, false}},
        {80, 5, false, false, {root, 0, 6, false}},    // right of the line: its end
        {80, 5, true, false, {root, -1, -7, false}},   // strict: nothing there
        {52, 12, false, false, {cell, 0, 1, false}},   // inside the cell
        {58, 12, true, false, {cell, 0, 2, false}},
        {65, 12, false, false, {root, 2, 1, true}},    // on the cell item's border
        {65, 12, false, true, {cell, 0, 2, false}},    // ... unless the closest document is wanted
        {5, 15, false, false, {root, 1, 1, false}},
    };
    for (const auto& c : cases) {
        TCustomRVFormattedData* rvData = nullptr;
        Integer itemNo = -7, offs = -7;
        bool onOwner = true;
        Doc->GetItemAtEx(c.X, c.Y, rvData, itemNo, offs, c.Strict, c.Closest, onOwner, false, true);
        const std::string at = std::to_string(c.X) + "," + std::to_string(c.Y);
        EXPECT_EQ(rvData, c.Want.RVData) << at;
        EXPECT_EQ(itemNo, c.Want.ItemNo) << at;
        if (c.Want.ItemNo >= 0) EXPECT_EQ(offs, c.Want.Offs) << at;
        EXPECT_EQ(onOwner, c.Want.OnOwner) << at;
    }
}

TEST_F(WordsAtPoint, GetItemAtExWithoutDrawItems) {
    Doc->AddText(u"ab");
    TCustomRVFormattedData* rvData = nullptr;
    Integer itemNo = 5, offs = 5;
    bool onOwner = true;
    Doc->GetItemAtEx(1, 1, rvData, itemNo, offs, false, false, onOwner, false, true);
    EXPECT_EQ(itemNo, -1);
    EXPECT_EQ(rvData, Doc.get());
    EXPECT_FALSE(onOwner);
}

TEST_F(WordsAtPoint, ItemBoxesInAbsoluteRootCoordinates) {
    BuildCell();
    Doc->AddText(u"hello world");  // item 3, wrapped in two parts
    Doc->Layout("0 | 1 2 | 3:1+6 | 3:7+5");
    const struct {
        Integer ItemNo, Part;
        bool Found;
        fmx::TRectF Want;
    } cases[] = {
        {0, 0, true, {0, 0, 50, 10}},
        {2, 0, true, {50, 10, 70, 20}},
        {3, 0, true, {0, 20, 60, 30}},
        {3, 1, true, {0, 30, 50, 40}},
        {3, 2, false, {}},   // no third part
        {1, 1, false, {}},   // the draw item after it belongs to another item
        {0, -1, false, {}},
        {9, 0, false, {}},
    };
    for (const auto& c : cases) {
        fmx::TRectF r{-7, -7, -7, -7};
        EXPECT_EQ(Doc->GetItemCoordsAbsRoot(c.ItemNo, c.Part, r, false), c.Found) << c.ItemNo << "/" << c.Part;
        if (c.Found) EXPECT_EQ(r, c.Want) << c.ItemNo << "/" << c.Part;
    }
    // In the cell: moved from the cell's origin to the root's.
    fmx::TRectF r;
    ASSERT_TRUE(Cell->GetItemCoordsAbsRoot(1, 0, r, false));
    EXPECT_EQ(r, (fmx::TRectF{50, 20, 70, 30}));
}

TEST_F(WordsAtPoint, ItemBoxOfAFloatingItemIsItsObjectBox) {
    Doc->AddText(u"ab");
    Doc->AddTab();
    Doc->Layout("0 1");
    TRVDrawLineInfo* old = Doc->DrawItems->Get(1);
    auto* f = new TRVFloatingDrawLineInfo(old->Left, old->Top, 0, 1, old->ItemNo, old->FromNewLine);
    f->FloatLeft = 100;
    f->FloatTop = 30;
    f->FloatWidth = 40;
    f->FloatHeight = 25;
    Doc->DrawItems->Delete(1);
    Doc->DrawItems->Insert(1, f);
    fmx::TRectF r;
    ASSERT_TRUE(Doc->GetItemCoordsAbsRoot(1, 0, r, true));
    EXPECT_EQ(r, (fmx::TRectF{100, 30, 140, 55}));
    ASSERT_TRUE(Doc->GetItemCoordsAbsRoot(1, 0, r, false));
    EXPECT_EQ(r, (fmx::TRectF{20, 0, 20, 1}));
}

TEST_F(WordsAtPoint, APointOnARotatedDocumentIsRotatedFirst) {
    // Turned by 180 degrees in its 400 x 300 area: the screen point (385, 295) is (15, 5).
    BuildWords();
    Doc->Rotation = rvrot180;
    EXPECT_EQ(WordAt(385, 295), (TWord{true, u"one", 0, 0, 1}));
    EXPECT_EQ(WordAt(15, 5).Found, false);
    TCustomRVFormattedData* rvData = nullptr;
    Integer itemNo = -7, offs = -7;
    bool onOwner = true;
    Doc->GetItemAtEx(260, 295, rvData, itemNo, offs, true, false, onOwner, false, true);
    EXPECT_EQ(itemNo, 1);  // (140, 5): the picture
}
