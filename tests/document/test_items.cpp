// Items: options, extra properties, RVF lines, word marks, copies; the item list and factory.
#include "DocTestUtil.h"

#include "foundation/fmxRVColorFuncs.h"

using namespace doctest;

namespace {
// Builds a whole set for comparison, so a test fails on an unexpected extra option as well as on a
// missing one.
TRVItemOptions Opts(std::initializer_list<TRVItemOption> o) { return TRVItemOptions(o); }
}  // namespace

TEST(Items, NewItemDefaults) {
    TRVTextItemInfo item(nullptr);
    EXPECT_EQ(item.ItemOptions, Opts({rvioUnicode}));
    EXPECT_EQ(item.DrawItemNo, -1);
    EXPECT_EQ(item.ParaNo, 0);
    EXPECT_TRUE(item.Tag.empty());
    EXPECT_TRUE(item.Hint.empty());
    EXPECT_EQ(item.Checkpoint, nullptr);
    EXPECT_EQ(item.WordPaintList, nullptr);
    EXPECT_EQ(item.AssociatedTextStyleNo(), -1);
    EXPECT_TRUE(item.GetBoolValue(rvbpValid));
    EXPECT_FALSE(item.GetBoolValue(rvbpIntegerCoords));
    // Integer coordinates are a matter of the item class: the marker item has them while the text
    // item above does not.
    EXPECT_TRUE(TTestMarkerItem(nullptr).GetBoolValue(rvbpIntegerCoords));
    EXPECT_TRUE(item.GetBoolValueEx(rvbpPrintToBMPIfNoMetafiles, nullptr));
}

TEST(Items, OptionWritersKeepTheirRules) {
    TRVTextItemInfo a(nullptr);
    // A page break and SameAsPrev exclude each other, and the later writer wins: setting the break
    // drops SameAsPrev, and setting SameAsPrev again drops the break.
    a.SetSameAsPrev(true);
    a.SetPageBreakBefore(true);
    EXPECT_EQ(a.ItemOptions, Opts({rvioUnicode, rvioPageBreakBefore}));
    a.SetSameAsPrev(true);
    EXPECT_EQ(a.ItemOptions, Opts({rvioUnicode, rvioSameAsPrev}));
    // BR clears SameAsPrev and leaves a page break alone.
    TRVTextItemInfo b(nullptr);
    b.SetPageBreakBefore(true);
    b.SetBR(true);
    EXPECT_EQ(b.ItemOptions, Opts({rvioUnicode, rvioPageBreakBefore, rvioBR}));
    // Refused on full-width items.
    TTestBreakItem br(nullptr);
    br.SetBR(true);
    EXPECT_FALSE(br.BR());
    // ClearLeft/Right only on a line start.
    TRVTextItemInfo c(nullptr);
    // While SameAsPrev is set the item continues a line, so both requests are ignored without an
    // error. They have to be repeated once the item starts a line.
    c.SetSameAsPrev(true);
    c.SetClearLeft(true);
    c.SetClearRight(true);
    EXPECT_EQ(c.ItemOptions, Opts({rvioUnicode, rvioSameAsPrev}));
    c.SetSameAsPrev(false);
    c.SetClearLeft(true);
    EXPECT_TRUE(c.ClearLeft());
    c.SetClearLeft(false);
    EXPECT_FALSE(c.ClearLeft());
    // Paragraph properties go through the writers in a fixed order.
    TRVTextItemInfo src(nullptr), dst(nullptr);
    src.SetPageBreakBefore(true);
    src.SetClearRight(true);
    // The target begins as a continuation. The page break has to arrive before ClearRight, since
    // it removes SameAsPrev and ClearRight is refused as long as that is set.
    dst.SetSameAsPrev(true);
    dst.AssignParaProperties(&src);
    EXPECT_EQ(dst.ItemOptions, Opts({rvioUnicode, rvioPageBreakBefore, rvioClearRight}));
    EXPECT_TRUE(dst.ParaStart(true));
    // With BR set, the argument decides whether a line break within a paragraph counts as a start:
    // false asks for real paragraph starts, true accepts BR too.
    dst.SetBR(true);
    EXPECT_FALSE(dst.ParaStart(false));
    EXPECT_TRUE(dst.ParaStart(true));
    EXPECT_FALSE(dst.CanBeBorderStart());
}

TEST(Items, RVFOptionNumbers) {
    // SameAsPrev has the value 1 and the Unicode flag 8. The last argument leaves the Unicode flag
    // out, which makes the difference between 1 and 9. GroupWithNext is not written in either
    // case.
    EXPECT_EQ(RVGetRVFItemOptions(Opts({rvioSameAsPrev, rvioUnicode, rvioGroupWithNext}), false, true), 1);
    EXPECT_EQ(RVGetRVFItemOptions(Opts({rvioSameAsPrev, rvioUnicode, rvioGroupWithNext}), false, false), 9);
    // The second argument forces the item to continue the line, so the result is the bare
    // SameAsPrev value 1 and the options of a line start are dropped.
    EXPECT_EQ(RVGetRVFItemOptions(Opts({rvioPageBreakBefore, rvioBR, rvioClearLeft, rvioClearRight}), true, false), 1);
    // 65 is 1 + 64, so reading does understand the GroupWithNext value that the writer above
    // leaves out.
    EXPECT_EQ(RVReadRVFItemOptions(65), Opts({rvioSameAsPrev, rvioGroupWithNext}));
    EXPECT_EQ(RVReadRVFItemOptions(0x7F).ToMask(), 0x7Fu);
}

TEST(Items, ExtraPropertyLines) {
    TTestPictureItem p(nullptr);
    // 536870911 is 0x1FFFFFFF, the VCL's "no color" value, and it is read as the fully transparent
    // 0.
    p.ReadExtraPropertyLine("TRVColor=536870911", true, 0);
    EXPECT_EQ(p.TransparentColor, 0u);
    // The number is a TColor with red in its lowest byte, so 255 is pure red. The item keeps ARGB,
    // which gives 0xFFFF0000 with full opacity.
    p.ReadExtraPropertyLine("color=255", true, 0);
    EXPECT_EQ(p.Color, 0xFFFF0000u);
    p.ReadExtraPropertyLine("width=abc", true, 0);
    EXPECT_EQ(p.Width, 0);
    p.ReadExtraPropertyLine("width=17", true, 0);
    EXPECT_EQ(p.Width, 17);
    // Properties are stored one to a line, so the bytes 1 and 2 stand for CR and LF inside a value
    // and are turned back on reading.
    p.ReadExtraPropertyLine("hint=a\x01\x02" "b", true, 0);
    EXPECT_EQ(p.Hint, u"a\r\nb");
    // The line is split at its first equals sign; later ones belong to the value.
    p.ReadExtraPropertyLine("tag=x=y", true, 0);
    EXPECT_EQ(p.Tag, u"x=y");
    p.ReadExtraPropertyLine("percentwidth=50", true, 0);
    p.ReadExtraPropertyLine("Width=9", true, 0);  // names are case-sensitive
    p.ReadExtraPropertyLine("no equals sign", true, 0);
    p.ReadExtraPropertyLine("=5", true, 0);
    // Names that are not recognized reach the item's custom handler, even an empty one. A line
    // without an equals sign is dropped before that, and Width keeps 17 because "Width" is not
    // "width".
    EXPECT_EQ(p.CustomLog, "percentwidth=50;Width=9;=5;");
    EXPECT_EQ(p.Width, 17);
}

TEST(Items, ExtraPropertyNamesAndWriters) {
    // The stored names differ from the enumerators, so they are part of the file format: renaming
    // an enumerator is harmless, changing a string breaks existing documents.
    EXPECT_EQ(RVGetExtraIntPropertyByName("TRVColor"), rvepTransparentColor);
    EXPECT_EQ(RVGetExtraIntPropertyByName("unremovable"), rvepDeleteProtect);
    EXPECT_EQ(RVGetExtraIntPropertyByName("smoothscaling"), rvepSmoothScaling);
    EXPECT_EQ(RVGetExtraIntPropertyByName(""), rvepUnknown);
    EXPECT_EQ(RVGetExtraIntPropertyByName("trvcolor"), rvepUnknown);
    EXPECT_EQ(RVGetExtraStrPropertyByName("filename"), rvespImageFileName);
    rtl::TBytesStream s;
    RVWriteExtraIntProperty(&s, rvepVShift, -3);
    RVWriteExtraStrProperty(&s, rvespAlt, u"a\nb");
    RVWriteCustomIntProperty(&s, "percentwidth", 50);
    // The line feed in the value is written as byte 2, so the property still takes one line. The
    // literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(s.Bytes(), "vshift=-3\r\nalt=a\x02" "b\r\npercentwidth=50\r\n");
    TRVTextItemInfo t(nullptr);
    // The count covers properties that will really be written: it is 0 without a hint and 1 with
    // one, matching the single line saved below.
    EXPECT_EQ(t.GetRVFExtraPropertyCount(), 0);
    t.Hint = u"h";
    EXPECT_EQ(t.GetRVFExtraPropertyCount(), 1);
    rtl::TBytesStream h;
    t.SaveRVFExtraProperties(&h);
    EXPECT_EQ(h.Bytes(), "hint=h\r\n");
}

TEST(Items, ExtraPropertyForwardingRanges) {
    TTestPictureItem p(nullptr);
    EXPECT_TRUE(p.SetExtraIntPropertyEx(rvepImageWidth, 4));
    // The forwarding methods take plain numbers. Those outside the known range, 26 and -1 here and
    // 5 and 9 for strings, are refused with false.
    EXPECT_FALSE(p.SetExtraIntPropertyEx(26, 4));
    EXPECT_FALSE(p.SetExtraIntPropertyEx(-1, 4));
    EXPECT_TRUE(p.SetExtraStrPropertyEx(rvespTag, u"t"));
    EXPECT_FALSE(p.SetExtraStrPropertyEx(5, u"t"));
    // Filled beforehand to show that a failed read empties the output instead of leaving the old
    // text in it.
    TRVUnicodeString v = u"x";
    EXPECT_FALSE(p.GetExtraStrPropertyEx(9, v));
    EXPECT_TRUE(v.empty());
    // A known property that this item does not have also answers false, so the result has to be
    // checked before the value is used.
    EXPECT_FALSE(p.GetExtraStrProperty(rvespAlt, v));
    EXPECT_TRUE(p.GetExtraStrPropertyEx(rvespTag, v));
    EXPECT_EQ(v, u"t");
    EXPECT_TRUE(p.IsColorProperty(rvepBorderColor));
    EXPECT_FALSE(p.IsColorProperty(rvepBorderWidth));
}

// An item's tag and hint are kept as rare strings: whatever is stored or copied into one reads
// back exactly (empty or not, with characters of every kind), a copy is its own, and a string
// emptied again holds no text block.
TEST(Items, RareStringsKeepWhatIsStored) {
    // The list includes a single null character, whose length is 1. Code that took a terminating
    // zero for the end of the text would report it as empty.
    const TRVUnicodeString texts[] = {u"", u"x", u"0", u" ", u"a\r\nb", u"\u00E9\u05D0\U0001F600", u"tag=1;k=v",
                                      TRVUnicodeString(1, u'\0'), TRVUnicodeString(300, u'w')};
    for (const TRVUnicodeString& text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        TRVTextItemInfo item(nullptr);
        item.Tag = text;
        // The temporary copy makes this a move assignment while the shared test text stays intact;
        // the line above uses the copying form.
        item.Hint = TRVUnicodeString(text);  // moved in
        EXPECT_EQ(item.Tag.Get(), text);
        EXPECT_EQ(item.Hint.Get(), text);
        EXPECT_EQ(item.Tag.empty(), text.empty());
        EXPECT_EQ(item.Tag.size(), text.size());
        EXPECT_TRUE(item.Tag == text);
        EXPECT_TRUE(text == item.Tag);
        const TRVUnicodeString& asString = item.Hint;
        EXPECT_EQ(asString, text);
        // Copies and moves between items.
        TRVTextItemInfo other(nullptr);
        // The target holds a text already, so assigning has to replace it, including the case
        // where the new text is empty.
        other.Tag = u"old";
        other.Tag = item.Tag;
        EXPECT_EQ(other.Tag.Get(), text);
        other.Tag = u"changed";
        EXPECT_EQ(item.Tag.Get(), text);  // the copy was its own
        TRVRareString copied(item.Hint);
        TRVRareString moved(std::move(copied));
        EXPECT_EQ(moved.Get(), text);
        EXPECT_TRUE(moved == item.Hint);
        // Going through a const reference selects copy assignment with source and target the same.
        // An implementation that released its text before copying would lose it here.
        const TRVRareString& same = moved;
        moved = same;  // assigned to itself: keeps the text
        EXPECT_EQ(moved.Get(), text);
        // Emptied by clear or by an empty string: reads as empty, equal to an empty string.
        item.Tag.clear();
        item.Hint = TRVUnicodeString();
        // Both ways of emptying have to end in the same state, so one set of checks runs over both
        // strings.
        for (const TRVRareString* r : {&item.Tag, &item.Hint}) {
            EXPECT_TRUE(r->empty());
            EXPECT_EQ(r->size(), 0u);
            EXPECT_TRUE(*r == TRVUnicodeString());
            EXPECT_EQ(r->Get(), TRVUnicodeString());
        }
    }
}

TEST(Items, AssignAndCopy) {
    TRVTextItemInfo t(nullptr);
    t.StyleNo = 4;
    t.ParaNo = 2;
    t.Hint = u"h";
    t.Tag = u"tag";
    t.SetSameAsPrev(true);
    // The test creates this checkpoint and deletes it at the end, together with the one made by
    // the copy. Each is separate, so neither is deleted twice.
    t.Checkpoint = new TRVCPInfo();
    t.Checkpoint->Name = u"cp";
    t.Checkpoint->Persistent = true;
    TTestPictureItem p(nullptr);
    p.StyleNo = -3;
    // Assign carries over paragraph number and hint but leaves out tag and checkpoint. The style
    // number follows only between items of the same class, as the second target shows.
    p.Assign(&t);
    EXPECT_EQ(p.StyleNo, -3);  // other class: StyleNo stays
    EXPECT_EQ(p.ParaNo, 2);
    EXPECT_EQ(p.Hint, u"h");
    EXPECT_TRUE(p.Tag.empty());
    EXPECT_EQ(p.Checkpoint, nullptr);
    TRVTextItemInfo t2(nullptr);
    t2.Assign(&t);
    EXPECT_EQ(t2.StyleNo, 4);
    EXPECT_TRUE(t2.Tag.empty());
    // Unlike Assign, CreateCopy takes the tag as well, and with true it also makes a new
    // checkpoint with the same contents. With false the copy has none.
    std::unique_ptr<TCustomRVItemInfo> c(t.CreateCopy(nullptr, true));
    EXPECT_EQ(c->ClassName(), u"TRVTextItemInfo");
    EXPECT_EQ(c->StyleNo, 4);
    EXPECT_EQ(c->Tag, u"tag");
    ASSERT_TRUE(c->Checkpoint);
    EXPECT_EQ(c->Checkpoint->Name, u"cp");
    EXPECT_TRUE(c->Checkpoint->Persistent);
    EXPECT_NE(c->Checkpoint, t.Checkpoint);
    std::unique_ptr<TCustomRVItemInfo> c2(t.CreateCopy(nullptr, false));
    EXPECT_EQ(c2->Checkpoint, nullptr);
    delete c->Checkpoint;
    delete t.Checkpoint;
}

TEST(Items, ActualTextStyleNo) {
    auto style = MakeStyle(3, 2);
    style->ParaStyles()->GetItem(1)->SetDefStyleNo(2);
    TRVTextItemInfo t(nullptr);
    // The default style is resolved through the paragraph style: a DefStyleNo of -1 falls back to
    // text style 0, while paragraph style 1 leads to 2.
    t.StyleNo = rvsDefStyle;
    t.ParaNo = 0;  // DefStyleNo -1
    EXPECT_EQ(t.GetActualTextStyleNo(style.get()), 0);
    t.ParaNo = 1;
    EXPECT_EQ(t.GetActualTextStyleNo(style.get()), 2);
    // With no style given there is nothing to resolve it with, so the stored number comes back
    // unchanged.
    EXPECT_EQ(t.GetActualTextStyleNo(), rvsDefStyle);
    // For an item that is not text the answer is its associated text style, or -1 when none is
    // set.
    TTestPictureItem p(nullptr);
    EXPECT_EQ(p.GetActualTextStyleNo(style.get()), -1);
    p.AssStyle = 1;
    EXPECT_EQ(p.GetActualTextStyleNo(style.get()), 1);
}

TEST(Items, RenumberingSkipsWithoutAdvancing) {
    TRVIntegerList newIdx;
    for (int v : {7, 8, 9}) newIdx.Add(v);
    TRVIntegerList old;
    TRVTextItemInfo a(nullptr), b(nullptr);
    TTestPictureItem p(nullptr);
    a.ParaNo = 3;
    p.ParaNo = -1;
    b.ParaNo = 5;
    // The index is a cursor shared by successive calls. Items a and b take 7 and 8 in turn, and p
    // with its negative number takes nothing and does not move the cursor, so it ends at 2. The
    // old numbers 3 and 5 are collected in the same order.
    Integer index = 0;
    a.ChangeParagraphStyles(nullptr, &newIdx, &old, index);
    p.ChangeParagraphStyles(nullptr, &newIdx, &old, index);
    b.ChangeParagraphStyles(nullptr, &newIdx, &old, index);
    EXPECT_EQ(a.ParaNo, 7);
    EXPECT_EQ(p.ParaNo, -1);
    EXPECT_EQ(b.ParaNo, 8);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(old.Count(), 2);
    EXPECT_EQ(old[1], 5);
    // Text styles: MaxInt and negative are skipped; maps take precedence.
    TRVIntegerList map;
    // A map is indexed by the old style number, not by the cursor: style 2 becomes 12 and
    // associated style 1 becomes 11. The cursor still advances for those two items and skips the
    // default style.
    for (int v : {10, 11, 12}) map.Add(v);
    a.StyleNo = 2;
    b.StyleNo = rvsDefStyle;
    p.AssStyle = 1;
    index = 0;
    a.ChangeTextStyles(&map, nullptr, nullptr, index);
    b.ChangeTextStyles(&map, nullptr, nullptr, index);
    p.ChangeTextStyles(&map, nullptr, nullptr, index);
    EXPECT_EQ(a.StyleNo, 12);
    EXPECT_EQ(b.StyleNo, rvsDefStyle);
    EXPECT_EQ(p.AssStyle, 11);
    EXPECT_EQ(index, 2);
}

TEST(Items, WordMarksOnInsert) {
    TRVTestRootData doc;
    // One mark at 3, length 5 (characters 3..7).
    struct Case { const char16_t* text; Integer index; Char ch; bool result; Integer start; } cases[] = {
        {u"abcdefg'x", 9, u'z', true, 0},     // after an apostrophe at 8: the word grows into it
        {u"abcdefghx", 9, u'z', false, 3},    // after a letter at 8: untouched
        {u"abcdefg\u2019x", 9, u'z', true, 0},
        {u"abcdefgh", 5, u'z', true, 0},      // inside: deleted
        {u"abcdefgh", 2, u'z', false, 4},     // before: moved
        {u"abcdefgh", 2, u' ', true, 4},      // a delimiter always answers true
        {u"abcdefgh", 8, u'z', true, 0},      // right after the end: the word grows
        {u"abcdefgh", 9, u' ', true, 3},
    };
    // Offsets count from 1, so an expected start of 0 can mean that the mark is gone. In the first
    // row the apostrophe is character 8, right behind the mark, and a letter typed at 9 joins the
    // word through it. In the sixth row a space at 2 moves the mark from 3 to 4.
    for (const auto& c : cases) {
        TRVTextItemInfo t(nullptr);
        t.AddMisspelling(3, 5);
        t.ItemState.Include(rvisSpellChecked);
        EXPECT_EQ(t.AdjustWordPaintersOnInsert(c.index, c.text, c.ch, &doc), c.result) << c.index;
        if (c.start == 0)
            EXPECT_EQ(t.WordPaintList, nullptr) << c.index;  // an emptied list is freed
        else
            ASSERT_TRUE(t.WordPaintList && t.WordPaintList->GetItem(0)->StartOffs == c.start) << c.index;
    }
}

TEST(Items, WordMarksOnDeletingSeveralCharacters) {
    // One mark over characters 5..8; Count characters deleted at Index.
    struct Case {
        // Index is the first character removed, so {1, 3} removes characters 1 to 3 and the mark
        // moves from 5 to 2. Removing character 4 as well touches the mark, and then it is
        // deleted.
        Integer Index, Count;
        // Doubles as the expected return value: the call answers true when it has deleted a mark.
        bool Deleted;
        Integer Start;  // of the mark when it stays
    };
    const Case cases[] = {
        {10, 3, false, 5},  // after the character that follows the mark
        {7, 5, true, 0},    // from inside the mark on past its end
        {2, 4, true, 0},    // from before the mark into it
        {1, 4, true, 0},    // up to the character before the mark
        {1, 3, false, 2},   // before it, not touching: it moves
    };
    // Every row gets a new item, because a deleted or shifted mark would change the starting point
    // of the next one.
    for (const Case& c : cases) {
        TRVTextItemInfo t(nullptr);
        t.AddMisspelling(5, 4);
        EXPECT_EQ(t.AdjustWordPaintersOnDelete(c.Index, c.Count), c.Deleted) << c.Index << "+" << c.Count;
        if (c.Deleted)
            EXPECT_EQ(t.WordPaintList, nullptr) << c.Index << "+" << c.Count;
        else
            ASSERT_TRUE(t.WordPaintList && t.WordPaintList->GetItem(0)->StartOffs == c.Start) << c.Index;
    }
}

TEST(Items, WordMarksOnDeleteAndQueries) {
    TRVTextItemInfo t(nullptr);
    t.AddMisspelling(3, 5);
    t.AddMisspelling(12, 2);
    // Character 8 directly follows the first mark, so deleting 9 does not touch that mark, and the
    // second one goes from 12 to 11.
    EXPECT_FALSE(t.AdjustWordPaintersOnDelete(9, 1));  // before the second mark: it moves
    EXPECT_EQ(t.WordPaintList->GetItem(1)->StartOffs, 11);
    EXPECT_TRUE(t.AdjustWordPaintersOnDelete(4, 1));   // inside the first: deleted
    ASSERT_EQ(t.WordPaintList->Count(), 1);
    EXPECT_EQ(t.WordPaintList->GetItem(0)->StartOffs, 10);  // later marks shift too
    // The remaining mark covers characters 10 and 11, so 12 lies outside it.
    EXPECT_TRUE(t.IsMisspelled(11));
    EXPECT_FALSE(t.IsMisspelled(12));
    Integer offs = 0, len = 0;
    // Here 12 is accepted: GetMisspelling also finds a mark that ends right before the given
    // position, unlike IsMisspelled above.
    EXPECT_TRUE(t.GetMisspelling(12, offs, len));
    EXPECT_EQ(offs, 10);
    EXPECT_EQ(len, 2);
    EXPECT_FALSE(t.GetMisspelling(5, offs, len));
    // The mark at 10 with length 2 covers "ab" in this text. A word that does not match leaves the
    // mark in place; the matching one removes it, and the emptied list is freed.
    EXPECT_FALSE(t.ValidateMisspelledWord(u"012345678abcd", u"xy"));
    EXPECT_TRUE(t.ValidateMisspelledWord(u"012345678abcd", u"ab"));
    EXPECT_EQ(t.WordPaintList, nullptr);
    // Other painters survive the live-spelling reset.
    t.AddMisspelling(1, 2);
    // The base painter is not a misspelling, so the reset removes the mark at 1 and keeps this
    // one.
    t.WordPaintList->Add(new TRVWordPainter(5, 2));
    t.ClearLiveSpellingResult();
    ASSERT_TRUE(t.WordPaintList);
    EXPECT_EQ(t.WordPaintList->Count(), 1);
    t.ClearWordPainters(7);  // the mark 5..6 ends before 7: it stays
    EXPECT_EQ(t.WordPaintList->Count(), 1);
    // Painters that reach the given offset or lie behind it are removed. The mark covers 5 and 6,
    // so 6 is its last character and is enough.
    t.ClearWordPainters(6);
    EXPECT_EQ(t.WordPaintList, nullptr);
    t.AddMisspelling(1, 2);
    t.ClearWordPainters(1);
    EXPECT_EQ(t.WordPaintList, nullptr);
}

TEST(Items, TextHeaderTail) {
    struct Case { const char* tail; bool ok; const char16_t* hint; } cases[] = {
        {"", true, u""}, {"\r\n", true, u""}, {"+\"\" \"my hint\"", true, u"my hint"},
        {"\"h\x01\x02i\"", true, u"h\r\ni"}, {"+x", false, u""},
    };
    // The hint is a quoted string, either alone or after a quoted part introduced by a plus sign.
    // Nothing at all is valid and gives no hint, while a plus without a quoted string is refused.
    for (const auto& c : cases) {
        TRVTextItemInfo t(nullptr);
        // The reader gets its own pointer variable, so the table's text stays available for the
        // failure message.
        const char* p = c.tail;
        bool used = false;
        EXPECT_EQ(t.ReadRVFHeaderTail(p, nullptr, true, used), c.ok) << c.tail;
        EXPECT_EQ(t.Hint, TRVUnicodeString(c.hint)) << c.tail;
    }
}

TEST(Items, JumpFlagsFromTextStyle) {
    auto style = MakeStyle(2, 1);
    // Whether a text item is a link comes from its text style, so the same item changes its answer
    // below when its StyleNo changes.
    style->TextStyles()->GetItem(1)->SetJump(true);
    TRVTextItemInfo t(nullptr);
    t.StyleNo = 0;
    EXPECT_FALSE(t.GetBoolValueEx(rvbpJump, style.get()));
    t.StyleNo = 1;
    EXPECT_TRUE(t.GetBoolValueEx(rvbpJump, style.get()));
    EXPECT_TRUE(t.GetBoolValueEx(rvbpAllowsFocus, style.get()));
    EXPECT_TRUE(t.GetBoolValueEx(rvbpActualPrintSize, style.get()));
    // There are two text styles, so 99 is out of range; the query has to answer false and not look
    // the style up.
    t.StyleNo = 99;
    EXPECT_FALSE(t.GetBoolValueEx(rvbpJump, style.get()));
}

// ---------------------------------------------------------------- list and factory

TEST(ItemList, TextLivesInTheItem) {
    TRVItemList list;
    // The items live on the stack, so the list must not delete them; it refers to them and keeps
    // each text in the item itself.
    TRVTextItemInfo a(nullptr), b(nullptr);
    list.AddObject(u"one", &a);
    list.InsertObject(0, u"zero", &b);
    EXPECT_EQ(list.GetItem(0), u"zero");
    EXPECT_EQ(a.ItemText, u"one");
    list.SetItem(1, u"uno");
    EXPECT_EQ(a.ItemText, u"uno");
    TRVTextItemInfo c(nullptr);
    c.ItemText = u"other";
    // The slot takes the text of the new item. The old text "zero" stays with b, which the list no
    // longer finds.
    list.SetObject(0, &c);
    EXPECT_EQ(list.GetItem(0), u"other");
    EXPECT_EQ(list.IndexOfObject(&a), 1);
    EXPECT_EQ(list.IndexOfObject(&b), -1);
}

class TTestSidenote : public TCustomRVItemInfo {
public:
    explicit TTestSidenote(TCustomRVData* d) : TCustomRVItemInfo(d) {}
    RV_ITEM_CLASS(TTestSidenote)
};
class TTestOther : public TCustomRVItemInfo {
public:
    explicit TTestOther(TCustomRVData* d) : TCustomRVItemInfo(d) {}
    RV_ITEM_CLASS(TTestOther)
};
class TTestTable : public TCustomRVItemInfo {
public:
    explicit TTestTable(TCustomRVData* d) : TCustomRVItemInfo(d) {}
    RV_ITEM_CLASS(TTestTable)
};
// Derived from the standard text item so that it can take its place in the factory and still work
// wherever text is added.
class TMyText : public TRVTextItemInfo {
public:
    explicit TMyText(TCustomRVData* d) : TRVTextItemInfo(d) {}
    RV_ITEM_CLASS(TMyText)
};

TEST(ItemFactory, CreatesByStyleNumber) {
    TRVItemFactory f;
    std::unique_ptr<TCustomRVItemInfo> t(f.CreateItem(5, nullptr));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ClassName(), u"TRVTextItemInfo");
    EXPECT_EQ(t->StyleNo, 5);
    // Any number from 0 up makes a text item, including the largest one, and the item keeps the
    // number it was asked for.
    std::unique_ptr<TCustomRVItemInfo> m(f.CreateItem(INT_MAX, nullptr));
    EXPECT_EQ(m->StyleNo, INT_MAX);
    // Negative numbers need a class. In a new factory none is assigned for these, and the answer
    // is null, not an exception.
    for (Integer n : {-2, -7, -8, -9, -60, -206, -1000}) EXPECT_EQ(f.CreateItem(n, nullptr), nullptr) << n;
    f.BreakItemClass = RVItemClassOf<TTestBreakItem>();
    std::unique_ptr<TCustomRVItemInfo> br(f.CreateItem(-1, nullptr));
    ASSERT_TRUE(br);
    EXPECT_EQ(br->ClassName(), u"TTestBreakItem");
    EXPECT_EQ(br->StyleNo, -1);
    f.RegisterTableClass(-60, RVItemClassOf<TTestTable>());
    std::unique_ptr<TCustomRVItemInfo> tb(f.CreateItem(-60, nullptr));
    ASSERT_TRUE(tb);
    // Unregistering compares classes: another class leaves the table class in place, and the
    // matching one removes it.
    f.UnregisterTableClass(RVItemClassOf<TTestOther>());
    EXPECT_TRUE(f.TableItemClass);
    f.UnregisterTableClass(RVItemClassOf<TTestTable>());
    EXPECT_EQ(f.CreateItem(-60, nullptr), nullptr);
}

TEST(ItemFactory, Registrations) {
    TRVItemFactory f;
    // Numbers from 0 up belong to text and -1 to breaks, and -9 is refused in the same way, so a
    // custom class cannot take over any of them.
    for (Integer n : {-9, -1, 0, 5}) {
        try {
            f.RegisterItemClass(n, RVItemClassOf<TTestOther>());
            ADD_FAILURE() << n;
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), RVErrRegisterItemType);
        }
    }
    f.RegisterItemClass(-300, RVItemClassOf<TTestOther>());
    // Repeating the same number and class is accepted and adds no second entry. A different class
    // for a number in use raises an error.
    f.RegisterItemClass(-300, RVItemClassOf<TTestOther>());
    EXPECT_EQ(f.RegisteredCount(), 1);
    EXPECT_THROW(f.RegisterItemClass(-300, RVItemClassOf<TTestSidenote>()), ERodoVudaError);
    f.RegisterItemClass(-206, RVItemClassOf<TTestSidenote>());
    f.RegisterItemClass(-207, RVItemClassOf<TTestSidenote>());
    std::unique_ptr<TCustomRVItemInfo> s(f.CreateItem(-206, nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->StyleNo, -206);
    // One call removes the class from both of its numbers, -206 and -207. The entry for -300 is
    // what the final count of 1 stands for.
    f.UnregisterItemClass(RVItemClassOf<TTestSidenote>());
    EXPECT_EQ(f.CreateItem(-206, nullptr), nullptr);
    EXPECT_EQ(f.CreateItem(-207, nullptr), nullptr);
    EXPECT_EQ(f.RegisteredCount(), 1);
}

TEST(ItemFactory, ReplacedTextClassReachesAddOperations) {
    TRVItemFactory* f = RVGetItemFactory();
    EXPECT_EQ(RVGetExistingItemFactory(), f);
    // This is the global factory that documents use, so the class has to be put back for the tests
    // that follow.
    TRVItemClass saved = f->TextItemClass;
    f->TextItemClass = RVItemClassOf<TMyText>();
    {
        // The inner block destroys the document, with its TMyText item, before the standard class
        // is restored.
        TRVTestRootData doc;
        doc.AddNL(u"x", 0, 0);
        EXPECT_EQ(doc.GetItem(0)->ClassName(), u"TMyText");
    }
    f->TextItemClass = saved;
    RVUnregisterItemClass(RVItemClassOf<TTestOther>());  // unknown class: nothing happens
}

TEST(Items, PropertiesRoundTripThroughRVFLines) {
    TTestPictureItem src(nullptr);
    src.Hint = u"two\r\nlines \u00E9";
    src.Color = 0xFF00FF00;
    rtl::TBytesStream s;
    src.SaveRVFExtraProperties(&s);
    // Colors are stored as TColor numbers, so the ARGB value is converted on writing and the
    // reader converts it back.
    RVWriteExtraIntProperty(&s, rvepColor, RVAlphaColorToTColor(src.Color));
    RVWriteExtraIntProperty(&s, rvepImageWidth, 120);
    RVWriteCustomStrProperty(&s, "percentwidth", u"50");
    // The reader hands each line (without its CR LF) to the item.
    TTestPictureItem dst(nullptr);
    std::string all = s.Bytes();
    size_t pos = 0;
    TRVRawByteString name;
    TRVFReadMode mode = rmText;
    TRVFReadState st = rstData;
    bool used = false;
    while (pos < all.size()) {
        // A line break inside the hint was encoded when written, so each CR LF found here really
        // ends a property.
        size_t eol = all.find("\r\n", pos);
        ASSERT_NE(eol, std::string::npos);
        EXPECT_TRUE(dst.ReadRVFLine(all.substr(pos, eol - pos), nullptr, rmText, 0, 0, name, mode, st, true, true, used, 96));
        pos = eol + 2;
    }
    EXPECT_EQ(dst.Hint, src.Hint);
    EXPECT_EQ(dst.Color, src.Color);
    EXPECT_EQ(dst.Width, 120);
    // The property unknown to the item arrives as text in its custom handler, so it is passed on
    // and not lost.
    EXPECT_EQ(dst.CustomLog, "percentwidth=50;");
}

TEST(Items, MinimalWidthAndImageSizesInDevicePixels) {
    TRVTextItemInfo t(nullptr);
    EXPECT_FLOAT_EQ(t.GetMinWidth(nullptr, nullptr, nullptr), 5.0f);
    TRVScreenAndDevice sad;
    // The minimal width grows with the device resolution: 5 at 96 pixels per inch becomes 5 × 192
    // / 96 = 10.
    sad.ppixDevice = 192;
    EXPECT_FLOAT_EQ(t.GetMinWidth(&sad, nullptr, nullptr), 10.0f);
    EXPECT_EQ(t.GetImageWidthEx(nullptr, &sad, 96), 0);
}
