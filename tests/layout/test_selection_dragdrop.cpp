// The geometry of the selection (caret coordinates of draw-item and item positions, the
// selection's bounds and its rectangle on the screen) and dragging: starting a platform drag of
// the selected text or picture, placing, showing and scrolling to the drop caret. Draw items
// are laid out by hand over the fixed-advance fixture (characters 10 wide, other items 20 wide,
// lines 10 high).
#include <memory>

#include "FmtTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/DragDrop.h"
#include "fmx/Shapes.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestGraphicInterface.h"

using namespace fmttest;

namespace {

std::unique_ptr<TRVGraphicInterface> SelectionDragdropMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A root document with settable scroll offsets, origins and parent control.
struct TGeoDoc : TDoc {
    TRVCoord HOffs = 0, VOffs = 0, OriginX = 0, OriginY = 0, OriginExX = 0, OriginExY = 0;
    rtl::TObject* Control = nullptr;
    bool NoCaretRecord = false;
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
    void GetOrigin(TRVCoord& L, TRVCoord& T) override { L = OriginX; T = OriginY; }
    void GetOriginEx(TRVCoord& L, TRVCoord& T) override { L = OriginExX; T = OriginExY; }
    rtl::TObject* GetParentControl() override { return Control; }
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override {
        return NoCaretRecord ? nullptr : TRVTestFormattedData::GetDragDropCaretInfo();
    }
};

// An item holding one nested document in its left half (X < 10 relative to the item); its right
// half is a border.
class TCellItem : public TRVTabItemInfo {
public:
    explicit TCellItem(TCustomRVData* D) : TRVTabItemInfo(D) {}
    RV_ITEM_CLASS(TCellItem)
    TCustomRVData* GetSubRVDataAt(TRVCoord X, TRVCoord, bool ReturnClosest) override {
        return (X < 10 || ReturnClosest) ? Cell : nullptr;
    }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpHasSubRVData || TRVTabItemInfo::GetBoolValue(P);
    }
    TCustomRVData* Cell = nullptr;
};

// Records the drags it is asked for.
struct TFakeDragService : fmx::IFMXDragDropService {
    void BeginDragDrop(fmx::TControl* AForm, const fmx::TDragObject& Data, const fmx::TBitmap& AImage) override {
        ++Count;
        Form = AForm;
        Source = Data.Source;
        Text = Data.Text;
        HasBitmap = Data.Bitmap != nullptr;
        if (Data.Bitmap) Bitmap.Assign(Data.Bitmap.get());
        ImageWidth = AImage.Width();
        ImageHeight = AImage.Height();
        ImagePixel = AImage.Pixel(5, 5);
    }
    Integer Count = 0;
    fmx::TControl* Form = nullptr;
    fmx::TControl* Source = nullptr;
    String Text;
    bool HasBitmap = false;
    fmx::TBitmap Bitmap;
    Integer ImageWidth = 0, ImageHeight = 0;
    fmx::TAlphaColor ImagePixel = 1;
};

class SelectionGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(SelectionDragdropMakeGI);
        Doc = std::make_unique<TGeoDoc>();
        auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(gi, nullptr);
        Doc->Canvas = Screen.Canvas();
        // "hello world" wrapped after "hello ", then a tab and "ab" on the second line:
        //   L0 [0] "hello " 0..60        L1 [1] "world" 0..50, [2] tab 50..70, [3] "ab" 70..90
        Doc->AddText(u"hello world");
        Doc->AddTab();
        Doc->AddText(u"ab", 0, TRVTestStart::Same);
        Doc->Layout("0:1+6 | 0:7+5 1 2");
    }
    void TearDown() override { fmx::SetDragDropService(nullptr); }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TGeoDoc> Doc;
};

struct TCoords {
    TRVCoord X, Top, Bottom;
    bool operator==(const TCoords&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TCoords& c) {
    return os << "(" << c.X << ", " << c.Top << ".." << c.Bottom << ")";
}

std::string RectText(const fmx::TRectF& R) {
    return RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," + RVTestNum(R.Right) + "," + RVTestNum(R.Bottom);
}

}  // namespace

TEST_F(SelectionGeometry, CoordsOfDrawItemPositions) {
    const struct {
        Integer No, Offs;
        TCoords Want;
    } cases[] = {
        {0, 1, {0, 0, 10}},  {0, 3, {20, 0, 10}},  {0, 7, {60, 0, 10}},  // text, measured
        {1, 1, {0, 10, 20}}, {1, 6, {50, 10, 20}},
        {2, 0, {50, 10, 20}}, {2, 1, {70, 10, 20}},                        // a non-text item: its edges
        {3, 2, {80, 10, 20}}, {3, 9, {90, 10, 20}},                        // an offset past the end
    };
    for (const auto& c : cases) {
        TCoords got{-1, -1, -1};
        Doc->GetCoordsOfDrawItem(c.No, c.Offs, got.X, got.Top, got.Bottom);
        EXPECT_EQ(got, c.Want) << "[" << c.No << "] " << c.Offs;
    }
    // Item positions: through the draw item that shows them (the wrap boundary is the end of the
    // line above); nothing shows item 9.
    TCoords got{-1, -1, -1};
    Doc->GetCoordsOf(0, 9, got.X, got.Top, got.Bottom);
    EXPECT_EQ(got, (TCoords{20, 10, 20}));
    Doc->GetCoordsOf(0, 7, got.X, got.Top, got.Bottom);
    EXPECT_EQ(got, (TCoords{60, 0, 10}));
    Doc->GetCoordsOf(9, 1, got.X, got.Top, got.Bottom);
    EXPECT_EQ(got, (TCoords{0, 0, 0}));
}

TEST_F(SelectionGeometry, SelectionBoundsCoordsAreNormalised) {
    TCoords a{}, b{};
    EXPECT_FALSE(Doc->GetSelectionBoundsCoords(a.X, a.Top, a.Bottom, b.X, b.Top, b.Bottom));
    Doc->SetSelectionBounds(2, 2, 0, 3);  // backwards
    ASSERT_TRUE(Doc->GetSelectionBoundsCoords(a.X, a.Top, a.Bottom, b.X, b.Top, b.Bottom));
    EXPECT_EQ(a, (TCoords{20, 0, 10}));
    EXPECT_EQ(b, (TCoords{80, 10, 20}));
}

TEST_F(SelectionGeometry, ClientSelectionRectTable) {
    Doc->HOffs = 3;
    Doc->VOffs = 5;
    Doc->Width = 80;
    Doc->Height = 300;
    Doc->OriginExX = 1;
    Doc->OriginExY = 1;
    const struct {
        Integer S, SO, E, EO;
        const char* Want;
    } cases[] = {
        {0, 3, 0, 5, "0,0,57,5"},        // a whole box, not cut at the offsets; clipped at the top
        {0, 3, 0, 9, "0,0,57,15"},       // two lines
        {0, 9, 2, 2, "0,5,80,15"},       // clipped at the right of the area
        {-1, 0, -1, 0, "1,1,81,301"},    // no selection: the area at its origin
        {0, 3, 0, 3, "1,1,81,301"},      // a caret is none
    };
    for (const auto& c : cases) {
        Doc->SetSelectionBounds(c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(RectText(Doc->GetClientSelectionRect()), c.Want) << c.S << ":" << c.SO << "-" << c.E << ":" << c.EO;
    }
    Doc->OriginX = 100;
    Doc->OriginY = 200;
    Doc->SetSelectionBounds(0, 3, 0, 9);
    EXPECT_EQ(RectText(Doc->GetClientSelectionRect()), "100,200,157,215");
    // Without a control, screen coordinates are client coordinates.
    EXPECT_EQ(RectText(Doc->GetSelectionRect()), "100,200,157,215");
}

TEST_F(SelectionGeometry, DoDragPassesTheSelectedText) {
    fmx::TControl form, control;
    control.SetParent(&form);
    Doc->Control = &control;
    Doc->SetSelectionBounds(0, 3, 0, 9);
    Doc->State.Include(rvstStartingDragDrop);
    auto service = std::make_shared<TFakeDragService>();
    fmx::SetDragDropService(service);
    EXPECT_TRUE(Doc->DoDrag());
    EXPECT_FALSE(Doc->State.Contains(rvstStartingDragDrop));
    EXPECT_TRUE(Doc->State.Contains(rvstCanDragDropDeleteSelection));
    ASSERT_EQ(service->Count, 1);
    EXPECT_EQ(service->Text, u"llo wo");
    EXPECT_FALSE(service->HasBitmap);
    EXPECT_EQ(service->Source, &control);
    EXPECT_EQ(service->Form, &form);
    EXPECT_EQ(service->ImageWidth, 10);
    EXPECT_EQ(service->ImageHeight, 10);
    EXPECT_EQ(service->ImagePixel, 0u);
}

TEST_F(SelectionGeometry, DoDragPassesASelectedPicture) {
    TGeoDoc doc;
    fmx::TControl control;
    doc.Control = &control;
    doc.AddText(u"ab");
    fmx::TBitmap bmp(4, 3);
    bmp.Clear(0xFF00FF00);
    auto* item = new TRVGraphicItemInfo(&doc, TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
    item->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", item);
    doc.Layout("0 1");
    auto service = std::make_shared<TFakeDragService>();
    fmx::SetDragDropService(service);
    doc.SetSelectionBounds(1, 0, 1, 1);
    EXPECT_TRUE(doc.DoDrag());
    ASSERT_TRUE(service->HasBitmap);
    EXPECT_TRUE(service->Bitmap.EqualsPixels(bmp));
    EXPECT_EQ(service->Text, u"");
    EXPECT_EQ(service->Form, &control);  // a control without a parent is its own form
    // Mixed content goes as text.
    doc.SetSelectionBounds(0, 1, 1, 1);
    EXPECT_TRUE(doc.DoDrag());
    EXPECT_FALSE(service->HasBitmap);
    EXPECT_EQ(service->Text, u"ab");
}

TEST_F(SelectionGeometry, DoDragFailsWithoutAServiceOrAControl) {
    Doc->SetSelectionBounds(0, 3, 0, 9);
    fmx::SetDragDropService(nullptr);  // tests run no widget application: the platform cannot drag
    fmx::TControl control;
    Doc->Control = &control;
    EXPECT_FALSE(Doc->DoDrag());
    EXPECT_TRUE(Doc->State.Contains(rvstCanDragDropDeleteSelection));
    auto service = std::make_shared<TFakeDragService>();
    fmx::SetDragDropService(service);
    Doc->Control = nullptr;
    EXPECT_FALSE(Doc->DoDrag());
    EXPECT_EQ(service->Count, 0);
}

TEST_F(SelectionGeometry, DropCaretAtAnItemPositionAndItsRectangle) {
    Doc->SetDragDropCaret(0, 9);
    const TRVDragDropCaretInfo& info = Doc->DragDropCaret;
    EXPECT_EQ(info.RVData, Doc.get());
    EXPECT_EQ(info.ItemNo, 0);
    EXPECT_EQ(info.ItemOffs, 9);
    EXPECT_EQ(info.X, 20);
    EXPECT_EQ(info.Y, 10);
    EXPECT_EQ(info.Height, 10);
    EXPECT_EQ(info.Rectangle, nullptr);
    RVShowDragDropCaret(Doc.get(), true);
    auto* shape = dynamic_cast<fmx::TRectangle*>(info.Rectangle.get());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->Visible());
    EXPECT_FALSE(shape->HitTest());
    EXPECT_EQ(shape->Left(), 19);
    EXPECT_EQ(shape->Top(), 10);
    EXPECT_EQ(shape->Width(), 3);
    EXPECT_EQ(shape->Height(), 10);
    // The same shape moves with the caret.
    Doc->SetDragDropCaret(2, 3);
    RVShowDragDropCaret(Doc.get(), false);
    EXPECT_EQ(info.Rectangle.get(), shape);
    EXPECT_EQ(shape->Left(), 89);
}

TEST_F(SelectionGeometry, DropCaretInANestedDocumentIsShownFromTheRootUnlessInOwner) {
    rvtest::TRVTestNestedFormattedData cell(Doc.get());
    cell.AddText(u"cell");
    cell.Layout("0");
    cell.SetDragDropCaret(0, 2);
    EXPECT_EQ(Doc->DragDropCaret.RVData, &cell);
    RVShowDragDropCaret(Doc.get(), true);
    EXPECT_EQ(Doc->DragDropCaret.Rectangle, nullptr);
    RVShowDragDropCaret(Doc.get(), false);
    ASSERT_NE(Doc->DragDropCaret.Rectangle, nullptr);
}

TEST_F(SelectionGeometry, DropCaretWithoutARecordDoesNothing) {
    Doc->NoCaretRecord = true;
    Doc->SetDragDropCaret(0, 2);
    RVShowDragDropCaret(Doc.get(), false);
    Doc->SetDragDropCaretTo(25, 15);
    EXPECT_EQ(Doc->DragDropCaret.RVData, nullptr);
    EXPECT_EQ(Doc->DragDropCaret.Rectangle, nullptr);
}

TEST_F(SelectionGeometry, DropCaretFollowsThePointAndScrollsIntoView) {
    Doc->Height = 15;
    Doc->VSmallStep = 10;
    Doc->Events.clear();
    Doc->SetDragDropCaretTo(22, 15);  // "world", nearest to the caret place before "r"
    const TRVDragDropCaretInfo& info = Doc->DragDropCaret;
    EXPECT_EQ(info.ItemNo, 0);
    EXPECT_EQ(info.ItemOffs, 9);
    ASSERT_NE(info.Rectangle, nullptr);
    EXPECT_EQ(dynamic_cast<fmx::TRectangle*>(info.Rectangle.get())->Left(), 19);
    EXPECT_EQ(Doc->EventsText(), "scrollto 15 redraw");
    // Client coordinates: the scroll offsets are added.
    Doc->HOffs = 10;
    Doc->VOffs = 10;
    Doc->Height = 300;
    Doc->Events.clear();
    Doc->SetDragDropCaretTo(12, -5);
    EXPECT_EQ(info.ItemOffs, 3);
    EXPECT_EQ(info.Y, 0);
    EXPECT_EQ(Doc->EventsText(), "scrollto 0 redraw");
}

TEST_F(SelectionGeometry, DropCaretOnTheBorderOfAnItemWithDocumentsDoesNotScroll) {
    TGeoDoc doc;
    rvtest::TRVTestNestedFormattedData cell(&doc);
    cell.AddText(u"c");
    cell.Layout("0");
    doc.AddText(u"ab");
    auto* item = new TCellItem(&doc);
    item->Cell = &cell;
    item->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", item);
    doc.Layout("0 | 1");
    doc.Height = 15;
    doc.Events.clear();
    doc.SetDragDropCaretTo(15, 15);  // the right half of the item: its border
    EXPECT_EQ(doc.EventsText(), "");
}
