// What the selection yields: its plain text (paragraph breaks, a list marker at the start,
// hidden text, a chosen table cell, a partially selected item), its text in the default code
// page, its Markdown, the single selected item in each accepted shape and its picture.
// Draw items are laid out by hand (characters 10 wide, other items 20, lines 10 high).
#include "FmtTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxRVHtmlReadProps.h"

using namespace fmttest;

namespace {

// "Hello" " world" | "second" | (bullet) "bullet" "xx"(hidden) | "end"
//   L0 [0] 0 "Hello"  [1] 1 " world"
//   L1 [2] 2 "second"
//   L2 [3] 3 marker  [4] 4 "bullet"
//   L3 [5] 6 "end"
struct TTextDoc : TDoc {
    // The hidden "xx" is item 5 and gets no draw item, so the two numberings part after item 4:
    // "end" is item 6 but draw item 5. The selection bounds in the tables below are item numbers,
    // so an item added here shifts the later rows.
    TTextDoc() {
        fmxRVMarkerInitialization();
        TRVListInfo* list = GetRVStyle()->ListStyles()->Add();
        TRVListLevel* level = list->Levels()->Add();
        level->SetListType(rvlstUnicodeBullet);
        level->SetFormatStringW(u"\u2022");
        AddText(u"Hello");
        AddText(u" world", 0, TRVTestStart::Same);
        AddText(u"second");
        AddListMarker();
        AddText(u"bullet", 0, TRVTestStart::Same);
        AddText(u"xx", Hidden, TRVTestStart::Same);
        AddText(u"end");
        // Bars part the lines and the numbers are items; leaving out 5 is what keeps "xx" out of
        // the layout.
        Layout("0 1 | 2 | 3 4 | 6");
    }
};

// An item with an inner selection whose selected text is "inner".
class TInnerItem : public TRVTabItemInfo {
public:
    explicit TInnerItem(TCustomRVData* D) : TRVTabItemInfo(D) {}
    RV_ITEM_CLASS(TInnerItem)
    bool PartiallySelected() const override { return true; }
    // Writes a fixed text that no item of the document holds, so a result of "inner" shows that
    // this override was called.
    void SaveTextSelectionW(rtl::TStream* Stream, TCustomRVData*, TRVTextSavingData*) override {
        RVWriteUnicodeString(Stream, u"inner");
    }
};

}  // namespace

TEST(SelectionText, GetSelTextWTable) {
    const struct {
        // Text offsets count from 1 and name the place before a character, so length + 1 is the
        // end of an item. The first row, 2 to 4 in "Hello", takes characters 2 and 3, "el".
        Integer S, SO, E, EO;
        const char16_t* Want;
        const char* Why;
    } cases[] = {
        {0, 2, 0, 4, u"el", "inside one item"},
        {0, 1, 2, 4, u"Hello world\r\nsec", "two paragraphs: CR LF between them"},
        {1, 3, 2, 7, u"orld\r\nsecond", "from the middle of an item"},
        {4, 1, 4, 7, u"\u2022 bullet", "a selection starting in a bulleted paragraph starts with the bullet"},
        {4, 3, 4, 5, u"\u2022 ll", "also from inside its text"},
        {2, 1, 4, 3, u"second\r\n\u2022 bu", "a marker inside the selection is written in its place"},
        {4, 1, 6, 4, u"\u2022 bullet\r\nend", "hidden text is left out"},
        {0, 3, 0, 3, u"", "a caret"},
        {0, 6, 1, 1, u"", "the end of one draw item and the start of the next"},
        {-1, 0, -1, 0, u"", "no selection"},
    };
    for (const auto& c : cases) {
        TTextDoc doc;
        doc.SetSelectionBounds(c.S, c.SO, c.E, c.EO);
        // Both values of the flag must give the same text for these selections.
        EXPECT_EQ(doc.GetSelTextW(false), std::u16string(c.Want)) << c.Why;
        EXPECT_EQ(doc.GetSelTextW(true), std::u16string(c.Want)) << c.Why;
    }
}

TEST(SelectionText, GetSelTextWOfAChosenCellIsTheCellsText) {
    TTextDoc doc;
    rvtest::TRVTestNestedFormattedData cell(&doc);
    cell.AddText(u"in the cell");
    cell.AddText(u"row two");
    cell.Layout("0 | 1");
    doc.SetSelectionBounds(0, 1, 0, 6);
    // Offset 4 stands before "the" in the first row and after "row" in the second, while the outer
    // bounds cover "Hello". The two selections share no text, so the result shows which document
    // answered.
    cell.SetSelectionBounds(0, 4, 1, 4);
    doc.ChosenRVData = &cell;
    EXPECT_EQ(doc.GetSelTextW(false), u"the cell\r\nrow");
    doc.ChosenRVData = nullptr;
    EXPECT_EQ(doc.GetSelTextW(false), u"Hello");
}

TEST(SelectionText, GetSelTextWOfAPartiallySelectedItemIsItsInnerSelection) {
    TTextDoc doc;
    auto* item = new TInnerItem(&doc);
    doc.AddItemAsIs(u"", item);
    // These bounds cover "He", so "inner" shows that FPartialSelectedItem takes precedence over
    // them. Once the pointer is cleared, the same bounds count again.
    doc.SetSelectionBounds(0, 1, 0, 3);
    doc.FPartialSelectedItem = item;
    EXPECT_EQ(doc.GetSelTextW(false), u"inner");
    doc.FPartialSelectedItem = nullptr;
    EXPECT_EQ(doc.GetSelTextW(false), u"He");
}

TEST(SelectionText, GetSelTextAUsesTheDefaultCodePage) {
    TDoc doc;
    doc.AddText(u"\u0416x\u4E2D");
    doc.Layout("0");
    doc.SetSelectionBounds(0, 1, 0, 4);
    doc.GetRVStyle()->SetDefCodePage(1251);
    // U+0416 is byte C6 in code page 1251 but is missing from 1252, where it becomes "?"; U+4E2D
    // is in neither. The hex escape ends before "x", which is not a hex digit.
    EXPECT_EQ(doc.GetSelTextA(), std::string("\xC6x?"));
    doc.GetRVStyle()->SetDefCodePage(1252);
    EXPECT_EQ(doc.GetSelTextA(), std::string("?x?"));
}

TEST(SelectionText, GetSelMarkdownOfTheWholeDocument) {
    TDoc doc;
    doc.AddText(u"a*b");
    doc.AddText(u"c");
    doc.Layout("0 | 1");
    doc.SelectAll();
    // The asterisk is escaped to stay literal text. Paragraphs are parted by a blank line, hence
    // two CR LF pairs where the plain text has one.
    EXPECT_EQ(doc.GetSelMarkdown(), u"a\\*b\r\n\r\nc\r\n");
}

TEST(SelectionText, GetSelMarkdownGivesOnlyTheSelection) {
    const struct {
        Integer S, SO, E, EO;
        const char16_t* Want;
        const char* Why;
    } cases[] = {
        {0, 2, 2, 4, u"ello world\r\n\r\nsec\r\n", "from inside one paragraph into the next"},
        {1, 2, 1, 6, u"worl\r\n", "inside one item"},
        {4, 1, 4, 7, u"bullet\r\n", "inside a list paragraph: no marker"},
        {2, 1, 4, 3, u"second\r\n\r\n* bu\r\n", "a marker inside the selection starts a list item"},
        {4, 1, 6, 4, u"bullet\r\n\r\nend\r\n", "hidden text is left out"},
        {0, 3, 0, 3, u"", "a caret"},
        {-1, 0, -1, 0, u"", "no selection"},
    };
    for (const auto& c : cases) {
        TTextDoc doc;
        // The row from 4,1 to 6,4 spans the hidden item 5 and expects it left out, so saving of
        // hidden text is switched off first.
        doc.GetRootProperties()->MarkdownProperties()->SetSaveHiddenText(false);
        doc.SetSelectionBounds(c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(doc.GetSelMarkdown(), std::u16string(c.Want)) << c.Why;
    }
}

TEST(SelectionText, SingleSelectedItemShapes) {
    // "ab" [tab] "cd" on one line: items 0, 1, 2.
    TDoc doc;
    doc.AddText(u"ab");
    doc.AddTab();
    doc.AddText(u"cd", 0, TRVTestStart::Same);
    doc.Layout("0 1 2");
    const struct {
        // The tab has offsets 0 and 1, before and after it, while text runs from 1 to length + 1.
        // A bound at the near edge of a neighbour, such as 0,3 after "ab" or 2,1 before "cd",
        // takes nothing from it, so the tab still counts as the single item.
        Integer S, SO, E, EO;
        Integer Want;
        const char* Why;
    } cases[] = {
        {1, 0, 1, 1, 1, "the item itself"},
        {0, 1, 0, 3, 0, "a whole text item"},
        {0, 3, 1, 1, 1, "from the end of the item before to its end"},
        {1, 0, 2, 1, 1, "from its start to the start of the next item"},
        {0, 3, 2, 1, 1, "from the end of the item before to the start of the one after"},
        {0, 2, 1, 1, -1, "from inside the item before"},
        {1, 0, 2, 2, -1, "into the item after"},
        {0, 3, 2, 2, -1, "around it, into the item after"},
        {0, 1, 2, 3, -1, "three items"},
        {1, 1, 1, 1, -1, "a caret after it"},
        {-1, 0, -1, 0, -1, "no selection"},
    };
    for (const auto& c : cases) {
        // -7 is neither an item number nor the -1 expected on failure, so a call that leaves
        // itemNo untouched fails the check.
        Integer itemNo = -7;
        EXPECT_EQ(doc.DoGetSingleSelectedItem(c.S, c.SO, c.E, c.EO, itemNo), c.Want >= 0) << c.Why;
        EXPECT_EQ(itemNo, c.Want) << c.Why;
    }
}

TEST(SelectionText, SelectedPictureBetweenItsNeighbours) {
    TDoc doc;
    doc.AddText(u"ab");
    fmx::TBitmap bmp(4, 3);
    bmp.Clear(0xFF00FF00);
    std::unique_ptr<TRVRasterGraphicFM> gr = TRVRasterGraphicFM::CreateFromBitmap(bmp);
    // Taken before release() empties gr. The check below compares addresses, so GetSelectedImage
    // must return this very object and not a copy.
    TRVGraphicFM* picture = gr.get();
    auto* item = new TRVGraphicItemInfo(&doc, gr.release(), rvvaBaseline);
    item->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", item);
    doc.AddText(u"cd", 0, TRVTestStart::Same);
    doc.Layout("0 1 2");
    doc.SetSelectionBounds(0, 3, 2, 1);
    TCustomRVFormattedData* holder = nullptr;
    Integer itemNo = -1;
    ASSERT_TRUE(doc.GetSingleSelectedItem(holder, itemNo));
    EXPECT_EQ(holder, &doc);
    EXPECT_EQ(itemNo, 1);
    EXPECT_EQ(doc.GetSelectedImage(), picture);
    // Moving the start back by one adds the "b", which makes two items. The failed call must also
    // clear the holder that the first call filled in.
    doc.SetSelectionBounds(0, 2, 2, 1);
    EXPECT_FALSE(doc.GetSingleSelectedItem(holder, itemNo));
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(doc.GetSelectedImage(), nullptr);
    doc.SetSelectionBounds(0, 1, 0, 3);
    EXPECT_EQ(doc.GetSelectedImage(), nullptr);  // a text item has no picture
}

TEST(SelectionText, RangeForSavingOtherScopesIsTheWholeDocument) {
    TTextDoc doc;
    doc.SetSelectionBounds(0, 2, 0, 4);
    Integer s = -1, so = -1, e = -1, eo = -1;
    TRVMultiDrawItemPart* sp = nullptr;
    TRVMultiDrawItemPart* ep = nullptr;
    TCustomRVItemInfo* selected = nullptr;
    // The full scope ignores the selection and ends at offset 4 of item 6, after the three letters
    // of "end". The second call, with the selection scope, returns the bounds as they were set.
    doc.GetRangeForSaving(rvfss_Full, s, so, e, eo, sp, ep, selected);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(so, 1);
    EXPECT_EQ(e, doc.ItemCount() - 1);
    EXPECT_EQ(eo, 4);
    doc.GetRangeForSaving(rvfss_Selection, s, so, e, eo, sp, ep, selected);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(so, 2);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(eo, 4);
    EXPECT_EQ(selected, nullptr);
}
