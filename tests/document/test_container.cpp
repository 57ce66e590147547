// The document container: building with the Add family, the item store, properties, styles and
// checkpoints.
#include "DocTestUtil.h"

using namespace doctest;

namespace {

// Shared setup for the document tests. Member order matters: the document is built with a pointer
// to the style sheet, so the sheet is declared first and, as members are destroyed in reverse,
// outlives the document. The factory scope is in place before both and goes last.
struct DocFixture : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(4, 4);
    TRVTestRootData doc{style.get()};
    // The dump has one line per item: its kind, s with the style number, p with the paragraph
    // number, how it starts (para for a new paragraph, br for a line break, cont for the same
    // line), then set options and the quoted text. A default style prints as s*.
    std::string Dump() { return DumpDocument(&doc); }
};

}  // namespace

// ---------------------------------------------------------------- paragraph rules

TEST_F(DocFixture, ParagraphRules) {
    doc.AddNL(u"first", 0, -1);        // the first item always starts a paragraph, style 0
    doc.AddNL(u"same", 1, -1);         // continues and takes the ParaNo of the last item
    doc.AddNL(u"new", 0, 2);
    AddKind(doc, rvsBreak, 1);
    doc.AddNL(u"after break", 0, -1);  // after a full-width item: a new paragraph with style 0
    AddKind(doc, rvsBreak, -1);        // -1 continues whatever the item is
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"first\"\n"
        "text s1 p0 cont \"same\"\n"
        "text s0 p2 para \"new\"\n"
        "break s-1 p1 para \"\"\n"
        "text s0 p0 para \"after break\"\n"
        "break s-1 p0 cont \"\"\n");
}

TEST_F(DocFixture, ParagraphModeOffMakesLineBreaks) {
    // With the mode off, a paragraph number that would start a paragraph starts only a new line,
    // yet the number is still stored in the item: "b" is a br with p0 although "a" has p1.
    doc.SetAddParagraphMode(false);
    doc.AddNL(u"a", 0, 1);  // first item: still a paragraph
    doc.AddNL(u"b", 0, 0);
    AddKind(doc, rvsBreak, 0);  // full-width: still a paragraph
    doc.AddNL(u"c", 0, -1);  // after a full-width item -1 does not continue; the mode makes a line break
    doc.SetAddParagraphMode(true);
    doc.AddNL(u"d", 0, 0);
    // The item is built by hand so that BR can be set before it is added. The document owns it
    // from AddItem on, and the mode, on again by now, does not turn it into a paragraph.
    TCustomRVItemInfo* e = RVCreateItem(0, &doc);
    e->SetBR(true);
    doc.AddItem(u"e", e);  // an item that brings BR keeps it
    EXPECT_EQ(Dump(),
        "text s0 p1 para \"a\"\n"
        "text s0 p0 br \"b\"\n"
        "break s-1 p0 para \"\"\n"
        "text s0 p0 br \"c\"\n"
        "text s0 p0 para \"d\"\n"
        "text s0 p0 br \"e\"\n");
}

TEST_F(DocFixture, MarkersGetAnEmptyTextItemBeforeANewParagraph) {
    // A marker has to be followed by something on its own line. The inserted text has style 0,
    // takes the marker's paragraph number (p1 here) and continues its line, and only then does the
    // picture start p3. Code that counts items must allow for this extra one.
    AddKind(doc, rvsListMarker, 2);
    AddKind(doc, rvsPicture, -1, "pic");  // continues the marker's paragraph: nothing inserted
    AddKind(doc, rvsListMarker, 1);
    AddKind(doc, rvsPicture, 3, "pic2");  // new paragraph after a marker: empty text first
    EXPECT_EQ(Dump(),
        "marker s-11 p2 para \"\"\n"
        "picture s-3 p2 cont \"pic\"\n"
        "marker s-11 p1 para \"\"\n"
        "text s0 p1 cont \"\"\n"
        "picture s-3 p3 para \"pic2\"\n");
}

TEST_F(DocFixture, AddNLWStylesAndTabs) {
    style->SetSpacesInTab(2);
    doc.AddNLW(u"a\tb", -5, 0, u"t", true);  // negative style: MaxInt, tabs kept
    // The last argument decides what happens to tabs in text with an ordinary style: true replaces
    // each with SpacesInTab spaces, two here, and false keeps it.
    doc.AddNLW(u"a\tb", 1, -1, {}, true);
    doc.AddNLW(u"a\tb", 1, -1, {}, false);
    // The 8-bit text is converted on the way in: byte E9 is stored as U+00E9 and appears in the
    // UTF-8 dump as C3 A9.
    doc.AddNLA("\xE9", 0, 0);
    doc.AddFmt(u"%d-%s", {7, u"x"}, 2, 0);
    EXPECT_EQ(Dump(),
        "text s* p0 para tag=\"t\" \"a\tb\"\n"
        "text s1 p0 cont \"a  b\"\n"
        "text s1 p0 cont \"a\tb\"\n"
        "text s0 p0 para \"\xC3\xA9\"\n"
        "text s2 p0 para \"7-x\"\n");
    TRVTestRootData bare;  // without a style sheet a tab is 8 spaces
    EXPECT_EQ(bare.ReplaceTabs(u"\t"), u"        ");
}

TEST_F(DocFixture, AddItemAsIsKeepsOptions) {
    doc.AddNL(u"a", 0, 0);
    TCustomRVItemInfo* it = RVCreateItem(1, &doc);
    // Passed to the usual adding methods, -1 would mean "continue the paragraph". Here it is
    // stored as it stands, and the item keeps its own paragraph start and page break.
    it->ParaNo = -1;
    it->SetPageBreakBefore(true);
    doc.AddItemAsIs(u"b", it);
    EXPECT_EQ(Dump(), "text s0 p0 para \"a\"\ntext s1 p-1 para pb \"b\"\n");
}

TEST_F(DocFixture, ItemActionsAreReported) {
    doc.LogActions = true;
    doc.AddNL(u"x", 0, 0);
    doc.DeleteItems(0, 1);
    // The text is reported before insertion and on destruction, but it is empty in the
    // notification after insertion, so a handler that needs the text should take it from the first
    // one.
    EXPECT_EQ(doc.ActionLog, "inserting x\ninserted \ndestroying x\n");
}

// ---------------------------------------------------------------- item store

TEST_F(DocFixture, OffsetsLengthsAndEmptiness) {
    EXPECT_TRUE(doc.IsEmpty());
    // A document holding one empty text item still counts as empty, so emptiness is not the same
    // as having no items.
    doc.AddNL(u"", 0, 0);
    EXPECT_TRUE(doc.IsEmpty());
    // An empty item in a style with an EmptyWidth takes up one position: its offsets run from 1 to
    // 2 and its length is 1, while its text length stays 0.
    style->TextStyles()->GetItem(1)->SetEmptyWidth(5);
    doc.AddNL(u"", 1, 0);
    doc.AddNL(u"abc", 0, 0);
    AddKind(doc, rvsPicture, 0, "name");
    EXPECT_FALSE(doc.IsEmpty());
    // Text offsets are 1-based, so "abc" runs from 1 to 4, while a picture runs from 0 to 1. In
    // each row the length is the offset after minus the offset before. The picture has a length of
    // 1 whatever its name.
    struct Row { Integer before, after, length, textLength; } rows[] = {{1, 1, 0, 0}, {1, 2, 1, 0}, {1, 4, 3, 3}, {0, 1, 1, 1}};
    for (Integer i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.GetOffsBeforeItem(i), rows[i].before) << i;
        EXPECT_EQ(doc.GetOffsAfterItem(i), rows[i].after) << i;
        EXPECT_EQ(doc.GetItemLength(i), rows[i].length) << i;
        EXPECT_EQ(doc.GetItemTextLength(i), rows[i].textLength) << i;
    }
    // With four items the valid range is 0 to 3: 17 is pulled down to 3 and -2 up to 0.
    Integer n = 17;
    doc.AdjustInItemsRange(n);
    EXPECT_EQ(n, 3);
    n = -2;
    doc.AdjustInItemsRange(n);
    EXPECT_EQ(n, 0);
    TRVAnsiString z("a\0b", 3);
    TCustomRVData::ReplaceZeroBytes(z);
    EXPECT_EQ(z, "a?b");
}

TEST_F(DocFixture, DeleteItemsAndSections) {
    for (int i = 0; i < 7; ++i) {
        // A checkpoint added now waits for the next item, so "two" lands on item 2, the unnamed
        // one on item 4 and "five" on item 5.
        if (i == 2) doc.AddNamedCheckpoint(u"two");
        if (i == 4) doc.AddCheckpointTag(u"unnamed");
        if (i == 5) doc.AddNamedCheckpoint(u"five");
        doc.AddNL(rtl::IntToStr(i), 0, 0);
    }
    // A start index just past the last item deletes nothing and raises no error.
    doc.DeleteItems(7, 1);
    EXPECT_EQ(doc.ItemCount(), 7);
    doc.DeleteSection(u"nobody");
    EXPECT_EQ(doc.ItemCount(), 7);
    doc.DeleteSection(u"two");  // up to the next named checkpoint; the unnamed one goes with it
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"0\"\n"
        "text s0 p0 para \"1\"\n"
        "text s0 p0 para cp=\"five\" \"5\"\n"
        "text s0 p0 para \"6\"\n");
    // Three checkpoints existed. Items 2 to 4 took two of them along, so the count has to drop
    // with the items.
    EXPECT_EQ(doc.CPCount, 1);
    doc.DeleteSection(u"five");  // the last named one: through the last item
    EXPECT_EQ(doc.ItemCount(), 2);
    EXPECT_EQ(doc.CPCount, 0);
    doc.AddNL(u"x", 0, 0);
    // The count is cut off at the end of the document: 100 items from index 1 removes just the two
    // that are there.
    doc.DeleteItems(1, 100);
    EXPECT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.FirstCP, nullptr);
}

// A kind whose removal notification fails.
class TThrowingItem : public TCustomRVItemInfo {
public:
    // The style number -301 is how TThrowingRoot::ItemAction recognises this item; the two values
    // must stay equal.
    explicit TThrowingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -301; }
    RV_ITEM_CLASS(TThrowingItem)
};

// A document that fails while one marked item is being destroyed, to show that clearing carries on
// past the failure.
class TThrowingRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    // Clearing must happen here and not be left to the base destructor: by then the object is no
    // longer a TThrowingRoot, and virtual calls would not reach the ItemAction below.
    ~TThrowingRoot() override { Clear(); }
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData) override {
        (void)Text; (void)RVData;
        // Only the destruction of the marked item fails; its insertion and the other items go
        // through normally.
        if (Action == rviaDestroying && Item->StyleNo == -301) throw ERodoVudaError("boom");
    }
};

TEST(ContainerClear, FreesEveryItemEvenWhenOneFails) {
    TThrowingRoot doc;
    doc.AddNL(u"a", 0, 0);
    doc.AddNamedCheckpoint(u"cp");
    // The failing item stands between two ordinary ones, so stopping at the failure would leave
    // "c" behind.
    doc.AddItem(u"bad", new TThrowingItem(&doc));
    doc.AddNL(u"c", 0, 0);
    // No item follows, so this checkpoint stays in NotAddedCP, outside the items. Clear has to
    // free it separately.
    doc.AddNamedCheckpoint(u"pending");
    // State that is not tied to an item: Clear must also drop this flag, reset the first
    // paragraph's list number to -1 and empty the document properties.
    doc.State.Include(rvstFirstParaAborted);
    doc.Props.GetDocProperties()->Add(u"Author=me");
    doc.Clear();  // the sanitizer reports any item left behind
    EXPECT_EQ(doc.ItemCount(), 0);
    EXPECT_EQ(doc.CPCount, 0);
    EXPECT_EQ(doc.NotAddedCP, nullptr);
    EXPECT_FALSE(doc.State.Contains(rvstClearing));
    EXPECT_FALSE(doc.State.Contains(rvstFirstParaAborted));
    EXPECT_EQ(doc.FFirstParaListNo, -1);
    EXPECT_EQ(doc.Props.GetDocProperties()->Count(), 0);
    // Clear turns this flag off at the end only if it turned it on itself, so an outer operation
    // that set it first keeps it.
    doc.State.Include(rvstClearing);
    doc.Clear();
    EXPECT_TRUE(doc.State.Contains(rvstClearing));  // kept when it was set before
}

// ---------------------------------------------------------------- properties

TEST_F(DocFixture, PropertyFamiliesCheckTheItemClass) {
    doc.AddNL(u"text", 0, 0, u"tg");
    AddKind(doc, rvsPicture, 0, "pic");
    TRVUnicodeString text;
    TRVTag tag;
    doc.GetTextInfo(0, text, tag);
    EXPECT_EQ(text, u"text");
    EXPECT_EQ(tag, u"tg");
    try {
        // A picture has no text to return, so the call must throw; ADD_FAILURE is reached only if
        // it does not. Checking the message tells a wrong item class from a wrong index.
        doc.GetTextInfo(1, text, tag);
        ADD_FAILURE();
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(rtl::ToUTF8(e.Message()), rvmsg::ItemClassError);
    }
    // Tags, unlike text, belong to any kind of item, so the same document accepts one on the
    // picture.
    doc.SetItemTag(1, u"t2");
    EXPECT_EQ(doc.GetItemTag(1), u"t2");
    doc.SetGrouped(0, true);
    EXPECT_TRUE(doc.GetItemOptions(0).Contains(rvioGroupWithNext));
    doc.SetGrouped(0, false);
    EXPECT_FALSE(doc.GetItemOptions(0).Contains(rvioGroupWithNext));
    EXPECT_TRUE(doc.SetItemExtraIntProperty(1, rvepImageWidth, 33));
    Integer v = 0;
    EXPECT_TRUE(doc.GetItemExtraIntProperty(1, rvepImageWidth, v));
    EXPECT_EQ(v, 33);
    EXPECT_TRUE(doc.SetItemExtraStrProperty(1, rvespHint, u"h"));
    // The picture has a hint but no alternative text. The getter returns false and also empties
    // its output, which is why the string starts as "junk".
    TRVUnicodeString s = u"junk";
    EXPECT_FALSE(doc.GetItemExtraStrProperty(1, rvespAlt, s));
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(doc.GetItemExtraStrPropertyEx(1, rvespHint, s));
    EXPECT_EQ(s, u"h");
}

TEST_F(DocFixture, IndexedLayoutFlags) {
    doc.AddNL(u"a", 0, 0);
    // The marker starts the second paragraph and "b" continues it, so item 2 is not at the start
    // of a line. The refusals and redirections below depend on that.
    AddKind(doc, rvsListMarker, 0);
    doc.AddNL(u"b", 0, -1);
    doc.SetPageBreaksBeforeItems(2, true);  // goes to the marker before it
    EXPECT_TRUE(doc.PageBreaksBeforeItems(1));
    EXPECT_FALSE(doc.PageBreaksBeforeItems(2));
    doc.SetPageBreaksBeforeItems(0, true);
    EXPECT_TRUE(doc.PageBreaksBeforeItems(0));
    doc.SetClearLeft(2, true);  // continues the line: refused
    EXPECT_FALSE(doc.ClearLeft(2));
    doc.SetClearRight(0, true);
    EXPECT_TRUE(doc.ClearRight(0));
    // These are the nearest invalid indexes on either side of the valid 0 to 2. Setters and
    // getters both throw for them.
    for (Integer bad : {-1, 3}) {
        try {
            doc.SetPageBreaksBeforeItems(bad, true);
            ADD_FAILURE();
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), rvmsg::ItemIndexError);
        }
        EXPECT_THROW(doc.ClearLeft(bad), ERodoVudaError);
    }
    EXPECT_TRUE(doc.IsParaStart(0));
    EXPECT_FALSE(doc.IsFromNewLine(2));
    EXPECT_TRUE(doc.IsLineEnd(2));
    // The end of a line is decided by the next item: "b" continues the marker's line, so the
    // marker does not end it. The last item ends its line with nothing after it.
    EXPECT_FALSE(doc.IsLineEnd(1));
}

TEST_F(DocFixture, HiddenItems) {
    // Text is hidden through its style, so each item using style 3 below is hidden. The picture
    // has a flag of its own instead.
    style->TextStyles()->GetItem(3)->SetOptions(TRVTextOptions{rvteoHidden});
    doc.AddNL(u"visible", 0, 0);
    doc.AddNL(u"hidden", 3, -1);
    AddKind(doc, rvsListMarker, 0);
    doc.AddNL(u"h", 3, -1);
    doc.AddNL(u"h", 3, -1);
    AddKind(doc, rvsListMarker, 0);
    doc.AddNL(u"v", 0, -1);
    auto* pic = static_cast<TTestPictureItem*>(AddKind(doc, rvsPicture, 0));
    pic->Hidden = 1;
    AddKind(doc, rvsListMarker, 0);
    EXPECT_FALSE(doc.IsHiddenItem(0));
    EXPECT_TRUE(doc.IsHiddenItem(1));
    EXPECT_TRUE(doc.IsHiddenItem(2));   // only hidden text on its line
    // The marker stays visible because "v" on its line is visible. A marker's state therefore
    // comes from the items after it on the line, not from itself.
    EXPECT_FALSE(doc.IsHiddenItem(5));
    EXPECT_TRUE(doc.IsHiddenItem(7));
    EXPECT_TRUE(doc.IsHiddenItem(8));   // ends the document
}

// ---------------------------------------------------------------- styles

TEST_F(DocFixture, StylesResolveThroughTemplatesAndWriteBack) {
    // Paragraph style 1 is tied to template 7, and paragraph style 2 names text style 2 as its
    // default. Item 0 exercises the first link and item 1, added with a negative style, the
    // second.
    style->ParaStyles()->GetItem(1)->SetStyleTemplateId(7);
    style->ParaStyles()->GetItem(2)->SetDefStyleNo(2);
    doc.AddNL(u"a", 3, 1);
    doc.AddNL(u"b", -1, 2);
    // Without style templates nothing changes.
    EXPECT_EQ(doc.GetItemStyle(0), 3);
    EXPECT_EQ(doc.GetItem(0)->StyleNo, 3);
    doc.Props.UseStyleTemplates = true;
    // Taken before the call because a new style is appended: its index equals the old count.
    Integer before = style->TextStyles()->Count();
    Integer r = doc.GetItemStyle(0);
    EXPECT_EQ(r, before);  // a new text style bound to the paragraph's template
    // Reading the style changes the document: the resolved index is written back into the item, so
    // GetItemStyle is not a pure getter once templates are in use.
    EXPECT_EQ(doc.GetItem(0)->StyleNo, r);
    EXPECT_EQ(style->TextStyles()->GetItem(r)->ParaStyleTemplateId(), 7);
    EXPECT_EQ(doc.AddedStyles, 1);
    // The new style already carries template 7, so a second call finds nothing to adjust. Without
    // this check each read could add another style.
    EXPECT_EQ(doc.GetItemStyle(0), r);  // consistent now: no further style
    EXPECT_EQ(style->TextStyles()->Count(), before + 1);
    // MaxInt resolves through DefStyleNo and stays MaxInt in the item.
    EXPECT_EQ(doc.GetItemStyle(1), 2);
    EXPECT_EQ(doc.GetItem(1)->StyleNo, rvsDefStyle);
    // This state switches the adjustment off: style 3 in paragraph style 1 comes back unchanged,
    // although the same pair led to a new style above.
    doc.State.Include(rvstNoStyleTemplateAdjustment);
    EXPECT_EQ(doc.GetActualStyleEx(3, 1), 3);
    EXPECT_EQ(doc.GetFirstTextStyleNo(false), r);
}

TEST_F(DocFixture, GetOrAddStyles) {
    // An equal style is looked up by its properties, so an exact copy of style 2 finds index 2 and
    // the list does not grow.
    TFontInfo same;
    same.Assign(style->TextStyles()->GetItem(2));
    EXPECT_EQ(doc.GetOrAddTextStyle(&same), 2);
    EXPECT_EQ(doc.AddedStyles, 0);
    // One changed property is enough for no match, and the style is appended at the old count.
    same.SetCharset(204);
    Integer count = style->TextStyles()->Count();
    Integer n = doc.GetOrAddTextStyle(&same);
    EXPECT_EQ(n, count);
    EXPECT_EQ(doc.AddedStyles, 1);
    TParaInfo para;
    para.Assign(style->ParaStyles()->GetItem(1));
    EXPECT_EQ(doc.GetOrAddParaStyle(&para), 1);
    para.SetBiDiMode(rvbdRightToLeft);
    Integer paraCount = style->ParaStyles()->Count();
    EXPECT_EQ(doc.GetOrAddParaStyle(&para), paraCount);
    // Text and paragraph styles share one counter: one of each was added, which makes 2.
    EXPECT_EQ(doc.AddedStyles, 2);
}

TEST_F(DocFixture, CodePages) {
    style->SetDefCodePage(1250);
    // Charset 204 is Russian and maps to code page 1251; charset 2 is the symbol charset. Style 0
    // keeps the sheet's default page, 1250.
    style->TextStyles()->GetItem(1)->SetCharset(204);
    style->TextStyles()->GetItem(2)->SetCharset(2);
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"\u0416", 1, 0);
    doc.AddNL(u"\uF041z", 2, 0);
    AddKind(doc, rvsPicture, 0);
    EXPECT_EQ(doc.GetItemCodePage(0), 1250u);
    EXPECT_EQ(doc.GetItemCodePage(1), 1251u);
    EXPECT_EQ(doc.GetItemCodePage(3), 1250u);
    EXPECT_EQ(doc.GetDefaultCodePage(), 1250u);
    // Charset 1 means "default", so it resolves to the style sheet's code page and not to one of
    // its own.
    EXPECT_EQ(doc.GetCodePageByCharset(1), 1250u);
    // U+0416 is C6 in code page 1251. Setting C7 below goes the other way through the same page
    // and stores U+0417.
    EXPECT_EQ(doc.GetItemTextA(1), "\xC6");
    EXPECT_TRUE(doc.IsSymbolCharset(2));
    EXPECT_FALSE(doc.IsSymbolCharset(3));
    // Symbol characters sit in the range from U+F000, and the conversion keeps their low byte:
    // F041 becomes 41, which is "A". The ordinary "z" passes through.
    EXPECT_EQ(doc.GetItemTextExA(2, 0), "Az");
    doc.SetItemTextA(1, "\xC7");
    EXPECT_EQ(doc.GetItemTextW(1), u"\u0417");
    // Without a style sheet there is no code page to take, and the answer is 0.
    TRVTestRootData bare;
    EXPECT_EQ(bare.GetStyleCodePage(0), 0u);
}

// ---------------------------------------------------------------- checkpoints

TEST_F(DocFixture, CheckpointChainAndPending) {
    // The call returns the checkpoint's number in the document, even though it is still waiting
    // for an item.
    EXPECT_EQ(doc.AddNamedCheckpoint(u"a"), 0);
    EXPECT_EQ(doc.AddNamedCheckpointExTag(u"ignored", true, u"t"), 0);  // one pending only
    doc.AddNL(u"x", 0, 0);
    doc.AddNL(u"y", 0, 0);
    doc.AddCheckpoint(u"b", true, u"tb");
    doc.AddNL(u"z", 0, 0);
    // Nothing is added after this one, so it stays pending for the rest of the test. It is
    // numbered after those attached to items and is included in CPCount.
    EXPECT_EQ(doc.AddNamedCheckpoint(u"pend"), 2);
    EXPECT_EQ(doc.CPCount, 3);
    TCheckpointData pend = doc.GetCheckpointByNo(2);
    EXPECT_EQ(pend, doc.NotAddedCP);
    // A pending checkpoint is valid but belongs to no item, hence -1 and not an error. Callers
    // must check for it before using the result as an index.
    EXPECT_EQ(doc.GetCheckpointItemNo(pend), -1);
    TCheckpointData b = doc.GetCheckpointByNo(1);
    EXPECT_EQ(b->Name, u"b");
    EXPECT_EQ(doc.GetCheckpointItemNo(b), 2);
    // The walk goes from the last attached checkpoint on to the pending one, and back again,
    // although the pending one hangs on no item.
    EXPECT_EQ(doc.GetNextCheckpoint(b), pend);
    EXPECT_EQ(doc.GetNextCheckpoint(pend), nullptr);
    EXPECT_EQ(doc.GetPrevCheckpoint(pend), b);
    EXPECT_EQ(doc.GetCheckpointNo(pend), 2);
    EXPECT_EQ(doc.GetFirstCheckpoint()->Name, u"a");
    EXPECT_EQ(doc.GetLastCheckpoint(), pend);
    EXPECT_EQ(doc.FindCheckpointByName(u"pend"), pend);
    EXPECT_EQ(doc.FindCheckpointByTag(u"tb"), b);
    EXPECT_EQ(doc.FindCheckpointByName(u"none"), nullptr);
    TRVTag tag;
    TRVUnicodeString name;
    bool raise = false;
    doc.GetCheckpointInfo(b, tag, name, raise);
    EXPECT_EQ(tag, u"tb");
    EXPECT_TRUE(raise);
    // Runs a call that must throw and compares the message, since these errors share one exception
    // type and differ only in text.
    auto expectError = [](auto&& f, const std::string& msg) {
        try {
            f();
            ADD_FAILURE() << msg;
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), msg);
        }
    };
    expectError([&] { doc.GetCheckpointByNo(3); }, "Invalid checkpoint index - 3");
    expectError([&] { doc.GetCheckpointByNo(-1); }, "Invalid checkpoint index - -1");
    expectError([&] { doc.GetNextCheckpoint(nullptr); }, "Parameter can't be NIL");
    expectError([&] { doc.GetPrevCheckpoint(nullptr); }, "Parameter can't be NIL");
    expectError([&] { doc.GetCheckpointNo(nullptr); }, "Parameter can't be NIL");
    expectError([&] { doc.GetCheckpointItemNo(nullptr); }, "Parameter can't be NIL");
    expectError([&] { doc.GetCheckpointInfo(nullptr, tag, name, raise); }, "Parameter can't be NIL");
    // This checkpoint was never added to the document. It is not null, so it passes the first
    // check and is rejected because the search does not find it.
    TRVCPInfo stranger;
    expectError([&] { doc.GetCheckpointNo(&stranger); }, "Invalid checkpoint data");
    expectError([&] { doc.GetCheckpointItemNo(&stranger); }, "Invalid checkpoint data");
    // Item 0 already carries "a", and inserting does not replace it. SetCheckpointInfo is the call
    // that overwrites.
    expectError([&] { doc.InsertCheckpoint(0, {}, false, u"dup"); }, "Checkpoint already exists");
}

TEST_F(DocFixture, CheckpointsInsertedInItemOrder) {
    for (int i = 0; i < 6; ++i) doc.AddNL(rtl::IntToStr(i), 0, 0);
    // The order of these calls covers each place in the chain: 4 goes into an empty chain, 1
    // before the head, 2 between them and 5 after the tail.
    doc.SetCheckpointInfo(4, u"", u"four", false);
    doc.SetCheckpointInfo(1, u"", u"one", false);
    doc.SetCheckpointInfo(2, u"", u"two", false);
    doc.SetCheckpointInfo(5, u"", u"five", false);
    doc.SetCheckpointInfo(2, u"t", u"TWO", true);  // existing: replaced in place
    std::string order;
    for (TCheckpointData cp = doc.GetFirstCheckpoint(); cp; cp = doc.GetNextCheckpoint(cp)) order += rtl::ToUTF8(cp->Name) + " ";
    EXPECT_EQ(order, "one TWO four five ");
    EXPECT_EQ(doc.CPCount, 4);
    // The search is strictly before the given item: item 4 has its own checkpoint, yet the answer
    // is the one on item 2. Nothing precedes item 1, which gives null.
    EXPECT_EQ(doc.FindCPBeforeItem(4)->Name, u"TWO");
    EXPECT_EQ(doc.FindCPBeforeItem(1), nullptr);
    EXPECT_TRUE(doc.RemoveCheckpoint(2));
    // The second call finds no checkpoint on the item and reports false, leaving the count alone.
    EXPECT_FALSE(doc.RemoveCheckpoint(2));
    EXPECT_EQ(doc.CPCount, 3);
    // Numbers follow the chain and are not fixed: with "TWO" gone, "four" moves from 2 to 1.
    EXPECT_EQ(doc.GetCheckpointByNo(1)->Name, u"four");
}

TEST_F(DocFixture, ItemWithItsOwnCheckpoint) {
    TCustomRVItemInfo* it = RVCreateItem(0, &doc);
    // The checkpoint is attached before the item is in a document. AddItem must link it into the
    // chain and count it, keeping its name and Persistent flag.
    it->Checkpoint = new TRVCPInfo();
    it->Checkpoint->Name = u"own";
    it->Checkpoint->Persistent = true;
    doc.AddItem(u"a", it);
    ASSERT_TRUE(doc.GetItemCheckpoint(0));
    EXPECT_EQ(doc.GetItemCheckpoint(0)->Name, u"own");
    EXPECT_TRUE(doc.GetItemCheckpoint(0)->Persistent);
    EXPECT_EQ(doc.CPCount, 1);
    // With a checkpoint pending, the pending one wins and the item's own is dropped.
    doc.AddNamedCheckpoint(u"pending");
    TCustomRVItemInfo* it2 = RVCreateItem(0, &doc);
    it2->Checkpoint = new TRVCPInfo();
    it2->Checkpoint->Name = u"lost";
    doc.AddItem(u"b", it2);
    EXPECT_EQ(doc.GetItemCheckpoint(1)->Name, u"pending");
    // One per item: the dropped checkpoint must not be counted.
    EXPECT_EQ(doc.CPCount, 2);
}

TEST_F(DocFixture, ItemHintsAndStyleConversion) {
    // The cast holds only while the item created for rvsPicture is a TTestPictureItem, whose Hint
    // and AssStyle are set directly below.
    auto* pic = static_cast<TTestPictureItem*>(AddKind(doc, rvsPicture, 0));
    pic->Hint = u"pic hint";
    pic->MouseMove(0, 1, 1, 0, &doc);
    EXPECT_TRUE(doc.ShownHint.empty());  // item hints are off
    doc.Options.Include(rvoShowItemHints);
    pic->MouseMove(0, 1, 1, 0, &doc);
    EXPECT_EQ(doc.ShownHint, u"doc|pic hint");
    // Non-text items convert their associated text style; negative ones stay.
    doc.ConversionDelta = 1;
    // The result says whether the style number changed. The picture starts with a negative
    // associated style, so nothing is converted. With 1 and a delta of 1 it becomes 2, and with a
    // delta of 0 it stays the same and the result is false again.
    EXPECT_FALSE(pic->ApplyStyleConversion(&doc, 0, nullptr, 0, false));
    pic->AssStyle = 1;
    EXPECT_TRUE(pic->ApplyStyleConversion(&doc, 0, nullptr, 0, false));
    EXPECT_EQ(pic->AssStyle, 2);
    doc.ConversionDelta = 0;
    EXPECT_FALSE(pic->ApplyStyleConversion(&doc, 0, nullptr, 0, false));
}

TEST_F(DocFixture, BreaksAndTabs) {
    // Set before the breaks are added, because a default line width is worked out in the sheet's
    // units at that moment: 1440 twips per inch over 96 pixels gives 15.
    style->SetUnits(rvstuTwips);
    doc.AddNL(u"a", 0, 2);
    // The first argument is the text style, kept in AssStyle because StyleNo holds the tab kind,
    // -12. The second follows the usual paragraph rule: -1 continues "a" and takes p2, while 1
    // starts a paragraph.
    doc.AddTab(1, -1);
    doc.AddTab(2, 1);
    doc.AddBreakTag(u"hr");
    doc.AddBreakEx(30, rvbsDashed, 0xFF112233);
    EXPECT_EQ(DumpDocument(&doc),
        "text s0 p2 para \"a\"\n"
        "tab s-12 p2 cont \"\"\n"
        "tab s-12 p1 para \"\"\n"
        "break s-1 p0 para tag=\"hr\" \"\"\n"
        "break s-1 p0 para \"\"\n");
    EXPECT_EQ(static_cast<TTestTabItem*>(doc.GetItem(1))->AssStyle, 1);
    auto* b = static_cast<TTestBreakItem*>(doc.GetItem(3));
    EXPECT_EQ(b->LineWidth, 15);  // one standard pixel in twips
    EXPECT_EQ(b->Style, rvbsLine);
    EXPECT_EQ(b->Color, 0u);
    auto* b2 = static_cast<TTestBreakItem*>(doc.GetItem(4));
    // An explicit width is already in the sheet's units and is stored without conversion.
    EXPECT_EQ(b2->LineWidth, 30);
    EXPECT_EQ(b2->Style, rvbsDashed);
    EXPECT_EQ(b2->Color, 0xFF112233u);
}
