// RVF round trips: what the writer saves, the reader loads back, in both variants: items,
// paragraphs, tags, checkpoints, styles, templates, layout, document properties and parameters,
// background, nested documents; and insertion of a saved document into another with mapped or
// merged styles.
#include "DocTestUtil.h"

#include "document/fmxRVBack.h"
#include "document/fmxRVFFormat.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSidenote.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrInFM.h"
#include "rtl/SysUtils.h"
#include "support/RVTestDocGen.h"

using namespace doctest;

namespace {

// A full-width item that writes its own record: the common header and its extra properties.
class TRTBreak : public TTestBreakItem {
public:
    using TTestBreakItem::TTestBreakItem;
    // Kinds and the style number in the record both point at this class: a header that starts with
    // this item's StyleNo makes the reader create a TRTBreak again.
    RV_ITEM_CLASS(TRTBreak)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool ForceSameAsPrev) override {
        // The header must stay one line, so the tag goes through RVEncodeTagField rather than
        // being written raw. The second field announces how many extra properties follow, and it
        // is asked from the same object that writes them next.
        RVWriteLine(Stream, std::to_string(StyleNo) + " " + std::to_string(GetRVFExtraPropertyCount()) + " " +
                                std::to_string(AParaNo) + " " +
                                std::to_string(RVGetRVFItemOptions(ItemOptions, ForceSameAsPrev, true)) + " 0 " +
                                RVEncodeTagField(Tag));
        SaveRVFExtraProperties(Stream);
    }
};

// An item owning one sub-document, written and read as a block.
class TRTNote : public TCustomRVItemInfo {
public:
    // Sub gets this item as its owner and d as the surrounding document. StyleNo must equal the
    // number that Kinds registers, because the reader finds the class by the number at the start
    // of the record.
    explicit TRTNote(TCustomRVData* d) : TCustomRVItemInfo(d), Sub(this, d) { StyleNo = -81; }
    RV_ITEM_CLASS(TRTNote)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool ForceSameAsPrev) override {
        // The style number is a literal here and has to change together with the constructor and
        // the registration in Kinds.
        RVWriteLine(Stream, "-81 1 " + std::to_string(AParaNo) + " " +
                                std::to_string(RVGetRVFItemOptions(ItemOptions, ForceSameAsPrev, true)) + " 2 " +
                                RVEncodeTagField(Tag));
        // The nested document follows its header directly. ReadRVFLine is the counterpart and must
        // be able to hand the same block to LoadRVFSubDocument.
        Sub.SaveRVFSubDocument(Stream);
    }
    // Receives the content of the block in s, without the length in front of it.
    // LoadRVFSubDocument expects that length, so the method rebuilds it, joins both in a memory
    // stream and loads Sub from there.
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData*, TRVFReadMode, Integer, Integer, TRVRawByteString&,
        TRVFReadMode&, TRVFReadState&, bool, bool, bool&, Integer) override {
        std::string block(4, '\0');
        const uint32_t n = static_cast<uint32_t>(s.size());
        // Writes the length as four bytes, lowest first. A block of 300 bytes (0x12C) gives 2C 01
        // 00 00.
        for (int i = 0; i < 4; ++i) block[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        rtl::TBytesStream stream(block + s);
        try {
            Sub.LoadRVFSubDocument(&stream);
        } catch (const rtl::EReadError&) {
            // A block that ends too early is reported to the reader as a failed line. Other
            // exceptions pass through, so they are not mistaken for a short block.
            return false;
        }
        return true;
    }
    // Answers only the request for the first sub-document. Each other position gives null, which
    // ends a walk over the item's nested documents after Sub.
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData*) override {
        StoreState = 0;
        return Position == rvdFirst ? &Sub : nullptr;
    }
    // Held by value, so the nested document lives exactly as long as the item.
    TRVSubData Sub;
};

// Puts the two test items into the global item factory for the length of a scope. Declare it
// before the documents of a test: it is then destroyed after them, and a failed ASSERT that
// returns early still restores the factory.
struct Kinds {
    Kinds() {
        TRVItemFactory* f = RVGetItemFactory();
        // Must be read before the next line overwrites the slot, or the destructor would put the
        // test class back instead of the former one.
        saved = f->BreakItemClass;
        f->BreakItemClass = RVItemClassOf<TRTBreak>();
        RVRegisterItemClass(-81, RVItemClassOf<TRTNote>());
    }
    ~Kinds() {
        RVGetItemFactory()->BreakItemClass = saved;
        RVUnregisterItemClass(RVItemClassOf<TRTNote>());
    }
    TRVItemClass saved;
};

// A document with its own style sheet, saved to and loaded from byte strings. Style is declared
// before Data because Data is built from Style.get(); the reverse destruction order also means the
// document goes before the styles it points to.
struct RvfRoundtripDoc {
    // The defaults give enough styles for BuildFixture, which uses text styles up to 3 and
    // paragraph styles up to 2. Tests pass smaller numbers for a target whose styles have to come
    // from the stream.
    explicit RvfRoundtripDoc(int NText = 4, int NPara = 3) : Style(MakeStyle(NText, NPara)), Data(Style.get()) {}
    std::string Save(bool Binary, TRVBackgroundProperties* Back = nullptr, TRVLayoutInfo* Layout = nullptr,
        TRVColor Color = 0) {
        // The option is set or cleared on every call, since the same document may be saved in one
        // variant and then in the other.
        if (Binary)
            Data.Props.RVFOptions.Include(rvfoSaveBinary);
        else
            Data.Props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream s;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(Data.SaveRVFToStreamEx(&s, rvfss_Full, Color, Back, Layout, true));
        return s.Bytes();
    }
    // The background colour read from the stream lands in the member Color, where a test can look
    // at it afterwards.
    bool Load(const std::string& Bytes, TRVBackgroundProperties* Back = nullptr, TRVLayoutInfo* Layout = nullptr) {
        rtl::TBytesStream s(Bytes);
        return Data.LoadRVFFromStream(&s, Color, Back, Layout);
    }
    // Index is a copy, so the caller's value does not move. The colour goes into a local and is
    // dropped, which leaves the member Color as the last Load set it.
    bool Insert(const std::string& Bytes, Integer Index) {
        rtl::TBytesStream s(Bytes);
        TRVColor c = 0;
        return Data.InsertRVFFromStream(&s, Index, c, nullptr, nullptr, false);
    }
    std::string Dump() { return DumpDocument(&Data); }
    std::unique_ptr<TRVStyle> Style;
    TRVTestRootData Data;
    TRVColor Color = 0;
};

// The items of the fixture: paragraphs in one record, a continuation, tags with a quote and a
// line break, U+0000, a break, checkpoints (a linked one and the end one), a nested document.
void BuildFixture(RvfRoundtripDoc& d) {
    TRVCPInfo* unused = nullptr;
    (void)unused;
    d.Data.AddNL(u"one", 1, 1);
    d.Data.AddNL(u"two", 1, 1);
    d.Data.AddNL(u"three", 1, 1);
    // Paragraph number -1 continues the paragraph before it, so the item shows as "cont" and takes
    // p1 from "three".
    d.Data.AddNL(u" more", 2, -1);
    d.Data.AddNL(u"quote", 0, 2, u"say \"hi\"");
    d.Data.AddNL(u"lines", 0, 2, u"a\r\nb");
    // The length is given explicitly because building the string from the literal alone would stop
    // at U+0000 and leave just "z".
    d.Data.AddNL(TRVUnicodeString(u"z\0ro", 4), 3, 0);
    // The checkpoint belongs to the item added next. That is the break, item 7 counting from 0,
    // and the fixture test looks it up there. A new item above this line shifts that index.
    d.Data.AddNamedCheckpointExTag(u"mark", true, u"cptag");
    d.Data.AddBreak(2, rvbsDashed, 0, u"brk");
    // U+2028 is a line separator inside the text. It must come back as a character of this item
    // and not split it in two.
    d.Data.AddNL(u"after \u00e9\u2028x", 0, 0);
    auto* note = new TRTNote(&d.Data);
    // The note continues the paragraph of the text before it, while its own document starts with
    // paragraph style 1 and has its own continuation.
    note->ParaNo = -1;
    note->Sub.AddNL(u"inside", 2, 1);
    note->Sub.AddNL(u" too", 3, -1);
    d.Data.AddItem(u"", note);
    d.Data.AddNL(u"last", rvsDefStyle, 0);
    // No item follows, so this checkpoint has nothing to attach to. It is kept as the document's
    // NotAddedCP, and the dump does not show it.
    d.Data.AddNamedCheckpoint(u"end");
}

// Tags are printed raw, so the one with CR LF spreads over two lines of the dump. The bytes C3 A9
// are U+00E9 and E2 80 A8 are U+2028 in UTF-8. A hex escape takes in all hex digits after it, so
// the character that follows one must not be a hex digit; the x here is not.
const char* const kFixtureDump =
    "text s1 p1 para \"one\"\n"
    "text s1 p1 para \"two\"\n"
    "text s1 p1 para \"three\"\n"
    "text s2 p1 cont \" more\"\n"
    "text s0 p2 para tag=\"say \"hi\"\" \"quote\"\n"
    "text s0 p2 para tag=\"a\r\nb\" \"lines\"\n"
    "text s3 p0 para \"z?ro\"\n"
    "break s-1 p0 para tag=\"brk\" cp=\"mark\" \"\"\n"
    "text s0 p0 para \"after \xC3\xA9\xE2\x80\xA8x\"\n"
    "item s-81 p0 cont \"\"\n"
    "  text s2 p1 para \"inside\"\n"
    "  text s3 p1 cont \" too\"\n"
    "text s* p0 para \"last\"\n";

}  // namespace

TEST(RVFRoundTrip, FixtureInBothVariants) {
    Kinds kinds;
    for (bool binary : {false, true}) {
        RvfRoundtripDoc src;
        BuildFixture(src);
        std::string bytes = src.Save(binary);
        // The target starts with one text and one paragraph style although the items use text
        // style 3 and paragraph style 2. The style counts below can match only if the styles were
        // loaded.
        RvfRoundtripDoc dst(1, 1);
        ASSERT_TRUE(dst.Load(bytes)) << binary;
        std::string dump = dst.Dump();
        // U+0000 is written as "?" in both variants.
        EXPECT_EQ(dump, kFixtureDump) << binary;
        ASSERT_NE(dst.Data.NotAddedCP, nullptr);
        EXPECT_EQ(dst.Data.NotAddedCP->Name, TRVUnicodeString(u"end"));
        // Counts the checkpoint on the break and the one at the end of the document.
        EXPECT_EQ(dst.Data.CPCount, 2);
        TRVCPInfo* cp = dst.Data.GetItemCheckpoint(7);
        ASSERT_NE(cp, nullptr);
        EXPECT_TRUE(cp->RaiseEvent);
        EXPECT_EQ(cp->Tag, TRVTag(u"cptag"));
        auto* brk = static_cast<TTestBreakItem*>(dst.Data.GetItem(7));
        // The styles came with the stream.
        EXPECT_EQ(dst.Style->TextStyles()->Count(), src.Style->TextStyles()->Count());
        EXPECT_EQ(dst.Style->ParaStyles()->Count(), src.Style->ParaStyles()->Count());
        EXPECT_EQ(rtl::ToUTF8(dst.Style->TextStyles()->GetItem(3)->StyleName()), "T3");
        (void)brk;
        // Saving what was loaded gives the same bytes.
        EXPECT_EQ(dst.Save(binary), bytes) << binary;
    }
}

TEST(RVFRoundTrip, DocumentSettingsInBothVariants) {
    for (bool binary : {false, true}) {
        RvfRoundtripDoc src;
        // The background and the layout are opted into on both sides: with save options here and
        // load options on dst, besides the objects handed to Save and Load.
        src.Data.Props.RVFOptions.Include(rvfoSaveBack);
        src.Data.Props.RVFOptions.Include(rvfoSaveLayout);
        src.Data.AddNL(u"a", 0, 0);
        src.Data.Props.GetDocProperties()->Add(u"Company=X");
        // A property value with a line break inside: it must come back as one property of two, not
        // as three lines.
        src.Data.Props.GetDocProperties()->Add(u"Note=line\r\nbreak");
        TRVDocParameters* params = src.Data.GetDocParameters(true);
        params->Units = rvuMillimeters;
        // 12.5 has an exact binary form, so the comparison after the cast to double can be exact.
        // A value such as 12.7 would not allow that.
        params->LeftMargin = 12.5L;
        params->Title = u"T\u00edtulo";
        TRVBackgroundProperties back(false, nullptr);
        back.SetItemBackgroundStyle(rvbsCentered);
        TRVLayoutInfo layout;
        layout.LeftMargin = 11;
        layout.MaxTextWidth = 600;
        layout.BiDiMode = rvbdLeftToRight;
        // The colour has its highest bit set, so it shows whether all 32 bits survive as an
        // unsigned value.
        std::string bytes = src.Save(binary, &back, &layout, 0x800000FF);

        RvfRoundtripDoc dst;
        dst.Data.Props.RVFOptions.Include(rvfoLoadBack);
        dst.Data.Props.RVFOptions.Include(rvfoLoadLayout);
        TRVBackgroundProperties back2(false, nullptr);
        TRVLayoutInfo layout2;
        ASSERT_TRUE(dst.Load(bytes, &back2, &layout2)) << binary;
        EXPECT_EQ(dst.Color, 0x800000FFu);
        EXPECT_TRUE(back2.IsEqual(back));
        EXPECT_TRUE(layout2.Loaded);
        EXPECT_EQ(layout2.LeftMargin, 11);
        EXPECT_EQ(layout2.MaxTextWidth, 600);
        EXPECT_EQ(layout2.BiDiMode, rvbdLeftToRight);
        // Stops the test when the count is wrong, because the next line reads entry 1.
        ASSERT_EQ(dst.Data.Props.GetDocProperties()->Count(), 2);
        EXPECT_EQ(dst.Data.Props.GetDocProperties()->Strings(1), TRVUnicodeString(u"Note=line\r\nbreak"));
        // Asked with false, unlike in the source above, so a document that loaded no parameters
        // can show up as null instead of as fresh defaults.
        TRVDocParameters* p2 = dst.Data.GetDocParameters(false);
        ASSERT_NE(p2, nullptr);
        EXPECT_EQ(p2->Units, rvuMillimeters);
        EXPECT_EQ(static_cast<double>(p2->LeftMargin), 12.5);
        EXPECT_EQ(p2->Title, params->Title);
        EXPECT_EQ(dst.Dump(), "text s0 p0 para \"a\"\n");
        EXPECT_TRUE(dst.Data.Props.RVFWarnings.Empty());
    }
}

// Runs once with the templates stored in full and once with just their names. In the second case
// the target must already have templates of those names.
TEST(RVFRoundTrip, StyleTemplatesAndUnits) {
    for (bool onlyNames : {false, true}) {
        RvfRoundtripDoc src;
        src.Data.Props.UseStyleTemplates = true;
        if (onlyNames) src.Data.Props.RVFOptions.Include(rvfoSaveStyleTemplatesOnlyNames);
        TRVStyleTemplate* normal = src.Style->StyleTemplates()->Add();
        normal->SetName(u"Normal");
        TRVStyleTemplate* heading = src.Style->StyleTemplates()->Add();
        heading->SetName(u"heading 1");
        src.Style->StyleTemplates()->UpdateReferences();
        // Ties paragraph style 1 to the heading template by id. The item "h" uses that paragraph
        // style, so the template takes part in the save.
        src.Style->ParaStyles()->GetItem(1)->SetStyleTemplateId(heading->Id());
        src.Style->ConvertToDifferentUnits(rvstuTwips);
        src.Data.AddNL(u"h", 0, 1);
        // The item's style is resolved through its paragraph's template while saving, which adds
        // a text style: the stream's style record must already hold it.
        std::string bytes = src.Save(false);

        RvfRoundtripDoc dst;
        dst.Data.Props.UseStyleTemplates = true;
        // The source was converted to twips, and the check of Units below expects the target to
        // switch to them, so it has to permit the change.
        dst.Data.Props.RVFOptions.Include(rvfoCanChangeUnits);
        if (onlyNames) {
            // Only names: the document's own templates of those names are used.
            dst.Style->StyleTemplates()->Add()->SetName(u"Normal");
            dst.Style->StyleTemplates()->Add()->SetName(u"heading 1");
            dst.Style->StyleTemplates()->UpdateReferences();
        }
        ASSERT_TRUE(dst.Load(bytes)) << onlyNames;
        EXPECT_EQ(dst.Style->Units(), rvstuTwips);
        TRVStyleTemplate* h = dst.Style->StyleTemplates()->FindItemByName(u"heading 1");
        ASSERT_NE(h, nullptr);
        // Compared with the id of the template found by name in the target, not with the source's
        // id: the link has to be right within the target's own collection.
        EXPECT_EQ(dst.Style->ParaStyles()->GetItem(1)->StyleTemplateId(), h->Id()) << onlyNames;
        // Two in both cases. With names alone the target's own pair is used and not doubled; with
        // full templates the pair comes from the stream.
        EXPECT_EQ(dst.Style->StyleTemplates()->Count(), 2);
        EXPECT_EQ(dst.Dump(), src.Dump());
    }
}

TEST(RVFRoundTrip, GeneratedDocumentInBothVariants) {
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 3;
    o.TextStyles = 40;
    o.ParaStyles = 20;
    o.ListStyles = 4;
    // No item kinds are installed in this test, so the generated document is kept to text. The
    // other kinds are covered by EveryItemKindInBothVariants.
    o.NonTextItems = false;
    for (bool binary : {false, true}) {
        RvfRoundtripDoc src(1, 1);
        // Styles first: the generated items refer to them by number.
        rvtest::RVTestFillStyles(src.Style.get(), o);
        rvtest::RVTestGenerateDocument(&src.Data, o);
        std::string bytes = src.Save(binary);
        RvfRoundtripDoc dst(1, 1);
        ASSERT_TRUE(dst.Load(bytes)) << binary;
        EXPECT_EQ(dst.Dump(), src.Dump()) << binary;
        EXPECT_EQ(dst.Data.CPCount, src.Data.CPCount);
        EXPECT_EQ(dst.Style->ListStyles()->Count(), src.Style->ListStyles()->Count());
        EXPECT_EQ(dst.Save(binary), bytes) << binary;
    }
}

TEST(RVFRoundTrip, InsertionWithMappedAndMergedStyles) {
    // The source uses styles the target does not have (a size of 31) and one it has.
    RvfRoundtripDoc src(3, 2);
    // These two changes set the source apart from the target, whose styles come from the same
    // MakeStyle call. Text styles 0 and 1 still have equals there, so merging should add one text
    // style and not three.
    src.Style->TextStyles()->GetItem(2)->SetSize(31);
    src.Style->ParaStyles()->GetItem(1)->SetSpaceBefore(17);
    src.Data.AddNL(u"same", 0, 0);
    src.Data.AddNL(u"big", 2, 1);
    const std::string bytes = src.Save(true);

    struct Case {
        TRVFReaderStyleMode Mode;
        bool AddsStyles;
    } cases[] = {{rvf_sInsertMerge, true}, {rvf_sInsertMap, false}};
    for (const Case& c : cases) {
        RvfRoundtripDoc dst(3, 2);
        dst.Data.Props.RVFTextStylesReadMode = c.Mode;
        dst.Data.Props.RVFParaStylesReadMode = c.Mode;
        // One item is already there, so insertion at index 1 appends: "x" stays 0, "same" becomes
        // 1 and "big" becomes 2.
        dst.Data.AddNL(u"x", 1, 0);
        const Integer textBefore = dst.Style->TextStyles()->Count();
        ASSERT_TRUE(dst.Insert(bytes, 1)) << c.Mode;
        ASSERT_EQ(dst.Data.ItemCount(), 3);
        TCustomRVItemInfo* same = dst.Data.GetItem(1);
        TCustomRVItemInfo* big = dst.Data.GetItem(2);
        // Style 0 exists unchanged in the target, so both modes must settle on it.
        EXPECT_EQ(same->StyleNo, 0);
        TFontInfo* bigStyle = dst.Style->TextStyles()->GetItem(big->StyleNo);
        TParaInfo* bigPara = dst.Style->ParaStyles()->GetItem(big->ParaNo);
        if (c.AddsStyles) {
            EXPECT_EQ(dst.Style->TextStyles()->Count(), textBefore + 1);
            EXPECT_EQ(bigStyle->Size(), 31);
            EXPECT_EQ(bigPara->SpaceBefore(), 17);
        } else {
            // Mapping adds nothing and picks the most similar existing style.
            EXPECT_EQ(dst.Style->TextStyles()->Count(), textBefore);
            EXPECT_LT(big->StyleNo, textBefore);
        }
        // A second insertion of the same stream merges into the styles added by the first.
        const Integer afterFirst = dst.Style->TextStyles()->Count();
        // Inserted at the front, so the new "big" is item 1 and the first one moves from 2 to 4.
        // The pointer big still names the first one, and both must share a style number.
        ASSERT_TRUE(dst.Insert(bytes, 0));
        EXPECT_EQ(dst.Style->TextStyles()->Count(), afterFirst);
        EXPECT_EQ(dst.Data.GetItem(1)->StyleNo, big->StyleNo);
    }
}

namespace {

// A document root that offers a collection of objects to the reader and writer through
// GetDocObjects.
class TObjectsRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    rtl::TCollection* GetDocObjects() override { return &Objects; }
    rtl::TCollection Objects{rtl::ClassOf<rtl::TCollectionItem>()};
};

}  // namespace

TEST(RVFRoundTrip, DocumentObjectsComeBackInLoadModeOnly) {
    // Objects are created by their registered class names.
    rtl::RegisterClass<rtl::TCollectionItem>();
    auto style = MakeStyle();
    TObjectsRoot src(style.get());
    src.AddNL(u"a", 0, 0);
    src.Objects.Add();
    src.Objects.Add();
    for (bool binary : {false, true}) {
        if (binary)
            src.Props.RVFOptions.Include(rvfoSaveBinary);
        else
            src.Props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream saved;
        ASSERT_TRUE(src.SaveRVFToStream(&saved, false, 0, nullptr, nullptr, true));
        auto style2 = MakeStyle();
        TObjectsRoot dst(style2.get());
        // One object is there before loading and the stream holds two. A count of 2 afterwards
        // proves that loading replaces the collection; adding to it would give 3.
        dst.Objects.Add();
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        EXPECT_EQ(dst.Objects.Count(), 2) << binary;
        // Inserting leaves the objects alone.
        rtl::TBytesStream again(saved.Bytes());
        Integer index = 0;
        ASSERT_TRUE(dst.InsertRVFFromStream(&again, index, color, nullptr, nullptr, false));
        EXPECT_EQ(dst.Objects.Count(), 2);
        // The text shows up twice, so the insertion did take place and the unchanged object count
        // is not the result of a read that did nothing.
        EXPECT_EQ(DumpDocument(&dst), "text s0 p0 para \"a\"\ntext s0 p0 para \"a\"\n");
    }
    rtl::UnRegisterClass(rtl::ClassOf<rtl::TCollectionItem>());
}

// ---------------------------------------------------------------- every item kind of the engine

namespace {

// The engine's own non-text item kinds in the factory while a test runs; what was there before
// comes back afterwards.
class EngineKinds {
public:
    EngineKinds() {
        fmxRVItemBreaksInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVItemControlInitialization();
        fmxRVMarkerInitialization();
        TRVItemFactory* f = RVGetItemFactory();
        // Taken before the slots below are overwritten. Slots copies the eight class slots that
        // this guard changes and nothing else of the factory.
        FSaved = *f;
        const TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
        f->BreakItemClass = b.Break;
        f->TabItemClass = b.Tab;
        f->BulletItemClass = b.Bullet;
        f->HotspotItemClass = b.Hotspot;
        f->GraphicItemClass = b.Graphic;
        f->HotGraphicItemClass = b.HotGraphic;
        f->ControlItemClass = b.Control;
        f->MarkerItemClass = b.Marker;
        // Label, sequence, note and sidenote items are registered by number instead of having a
        // slot, so each unit is probed with one of its style numbers and initialized only if
        // nothing answers.
        Own(rvsLabel, fmxRVLabelItemInitialization, FOwnLabels);
        Own(rvsSequence, fmxRVSeqItemInitialization, FOwnSeqs);
        Own(rvsFootnote, fmxRVNoteInitialization, FOwnNotes);
        Own(rvsSidenote, fmxRVSidenoteInitialization, FOwnSidenotes);
    }
    // Finalizes just the units that the constructor initialized, in reverse order. Units that were
    // registered before the test stay registered.
    ~EngineKinds() {
        if (FOwnSidenotes) fmxRVSidenoteFinalization();
        if (FOwnNotes) fmxRVNoteFinalization();
        if (FOwnSeqs) fmxRVSeqItemFinalization();
        if (FOwnLabels) fmxRVLabelItemFinalization();
        TRVItemFactory* f = RVGetItemFactory();
        f->BreakItemClass = FSaved.Break;
        f->TabItemClass = FSaved.Tab;
        f->BulletItemClass = FSaved.Bullet;
        f->HotspotItemClass = FSaved.Hotspot;
        f->GraphicItemClass = FSaved.Graphic;
        f->HotGraphicItemClass = FSaved.HotGraphic;
        f->ControlItemClass = FSaved.Control;
        f->MarkerItemClass = FSaved.Marker;
    }

private:
    struct Slots {
        TRVItemClass Break, Tab, Bullet, Hotspot, Graphic, HotGraphic, Control, Marker;
        Slots& operator=(const TRVItemFactory& f) {
            Break = f.BreakItemClass, Tab = f.TabItemClass, Bullet = f.BulletItemClass, Hotspot = f.HotspotItemClass;
            Graphic = f.GraphicItemClass, HotGraphic = f.HotGraphicItemClass, Control = f.ControlItemClass;
            Marker = f.MarkerItemClass;
            return *this;
        }
    };
    // Tries to create an item of the given number. If one comes back, the kind is already
    // registered and Owned stays false, so the destructor leaves it alone; the probe itself is
    // freed by its unique_ptr.
    static void Own(Integer StyleNo, void (*Init)(), bool& Owned) {
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(StyleNo, nullptr));
        if (probe) return;
        Init();
        Owned = true;
    }
    Slots FSaved{};
    bool FOwnLabels = false, FOwnSeqs = false, FOwnNotes = false, FOwnSidenotes = false;
};

// A root hosted in a control, so that embedded controls have a parent, with the image list of
// bullets and hotspots (tag 7), which the reader asks for by its tag.
class THostedRoot : public TRVTestRootData {
public:
    // Two images, since the hotspot below uses numbers 0 and 1. The callback keeps a pointer to
    // this object, so a root must stay where it was built and not be copied.
    explicit THostedRoot(TRVStyle* AStyle) : TRVTestRootData(AStyle) {
        Images.Tag = 7;
        for (int i = 0; i < 2; ++i) Images.Add(fmx::TBitmap(16, 16));
        Events.OnRVFImageListNeeded = [this](TCustomRVData*, Integer Tag) -> fmx::TCustomImageList* {
            return Tag == Images.Tag ? &Images : nullptr;
        };
    }
    // The items go here because Host and Images are members of the derived class and are destroyed
    // before the base destructor runs. Items left until then could still refer to a dead control
    // or image list.
    ~THostedRoot() override { Clear(); }
    rtl::TObject* GetParentControl() override { return &Host; }
    fmx::TControl Host;
    fmx::TCustomImageList Images;
};

TRVGraphicFM* SmallPicture() { return TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(3, 2)).release(); }

fmx::TButton* SmallButton() {
    auto* b = new fmx::TButton();
    b->SetText(u"OK");
    b->SetBounds(0, 0, 40, 20);
    return b;
}

// Adds a note of type T to the current paragraph of D. A null Text leaves the note's document
// empty, so the caller can fill it through the returned pointer; the note reference entry does
// that.
template <class T>
T* AddNoteOf(TCustomRVData& D, const TRVUnicodeString& Name, const char16_t* Text) {
    auto* note = new T(&D);
    note->ParaNo = -1;
    if (Text) note->Document()->AddNLW(Text, 0, 0);
    D.AddItem(Name, note);
    return note;
}

// The item kinds that store a name line, each added to D with the name given.
struct NamedKind {
    // Kind is more than a label: one test compares it with "note reference", and another uses it
    // as the item's name, so it also appears in the expected dump. The order of the table is the
    // order of lines there.
    const char* Kind;
    void (*Add)(THostedRoot& D, const TRVUnicodeString& Name);
};

const NamedKind kNamedKinds[] = {
    {"bullet", [](THostedRoot& D, const TRVUnicodeString& N) { D.AddBulletEx(N, 0, &D.Images, -1); }},
    {"hotspot", [](THostedRoot& D, const TRVUnicodeString& N) { D.AddHotspotEx(N, 0, 1, &D.Images, -1); }},
    {"picture", [](THostedRoot& D, const TRVUnicodeString& N) { D.AddPictureEx(N, SmallPicture(), -1, rvvaBaseline); }},
    {"hot picture", [](THostedRoot& D, const TRVUnicodeString& N) {
         D.AddHotPicture(N, SmallPicture(), -1, rvvaBaseline, TRVTag(), 0, 0);
     }},
    {"control", [](THostedRoot& D, const TRVUnicodeString& N) { D.AddControlEx(N, SmallButton(), -1, rvvaBaseline); }},
    {"label", [](THostedRoot& D, const TRVUnicodeString& N) {
         auto* l = new TRVLabelItemInfo(&D, 1, u"shown");
         l->ParaNo = -1;
         D.AddItem(N, l);
     }},
    {"sequence field", [](THostedRoot& D, const TRVUnicodeString& N) {
         auto* s = new TRVSeqItemInfo(&D, u"Figure", rvseqDecimal, 1, 0, false);
         s->ParaNo = -1;
         D.AddItem(N, s);
     }},
    {"footnote", [](THostedRoot& D, const TRVUnicodeString& N) { AddNoteOf<TRVFootnoteItemInfo>(D, N, u"fn"); }},
    {"endnote", [](THostedRoot& D, const TRVUnicodeString& N) { AddNoteOf<TRVEndnoteItemInfo>(D, N, u"en"); }},
    {"note reference", [](THostedRoot& D, const TRVUnicodeString& N) {
         // The name under test belongs to the reference inside the note, so the footnote itself
         // gets an empty one.
         auto* fn = AddNoteOf<TRVFootnoteItemInfo>(D, u"", nullptr);
         auto* ref = new TRVNoteReferenceItemInfo(fn->Document());
         // Starts the paragraph of the note's document, which makes the reference its item 0. The
         // lookup in ItemNamesKeepTheirLineBreaks relies on that index.
         ref->ParaNo = 0;
         fn->Document()->AddItem(N, ref);
         fn->Document()->AddNLW(u" text", 0, -1);
     }},
    {"sidenote", [](THostedRoot& D, const TRVUnicodeString& N) { AddNoteOf<TRVSidenoteItemInfo>(D, N, u"side"); }},
    {"text box", [](THostedRoot& D, const TRVUnicodeString& N) { AddNoteOf<TRVTextBoxItemInfo>(D, N, u"box"); }},
};

std::string SaveOf(THostedRoot& D, bool Binary) {
    if (Binary)
        D.Props.RVFOptions.Include(rvfoSaveBinary);
    else
        D.Props.RVFOptions.Exclude(rvfoSaveBinary);
    rtl::TBytesStream s;
    EXPECT_TRUE(D.SaveRVFToStreamEx(&s, rvfss_Full, 0, nullptr, nullptr, true));
    return s.Bytes();
}

bool LoadInto(THostedRoot& D, const std::string& Bytes) {
    rtl::TBytesStream s(Bytes);
    TRVColor color = 0;
    return D.LoadRVFFromStream(&s, color, nullptr, nullptr);
}

// Adds one list style with one level, which the list marker in EveryItemKindInBothVariants refers
// to.
std::unique_ptr<TRVStyle> StyleWithList() {
    std::unique_ptr<TRVStyle> style = MakeStyle(3, 3);
    style->ListStyles()->Add()->Levels()->Add();
    return style;
}

}  // namespace

// An item's name is a string field: CR and LF are stored as 0x01 and 0x02 and read back as CR
// and LF, whatever the kind and the variant; the name line never breaks the record.
TEST(RVFRoundTrip, ItemNamesKeepTheirLineBreaks) {
    EngineKinds kinds;
    // Lone CR, lone LF and the pair are separate cases, so a reader that turns one into another is
    // caught. The last name begins and ends with a break and has a character beyond ASCII between
    // them.
    const TRVUnicodeString names[] = {u"a\rb", u"a\nb", u"a\r\nb", u"\r\n\u00e9\n"};
    for (const NamedKind& k : kNamedKinds)
        for (const TRVUnicodeString& name : names)
            for (bool binary : {false, true}) {
                SCOPED_TRACE(std::string(k.Kind) + (binary ? " binary " : " text ") + rtl::ToUTF8(name));
                auto style = StyleWithList();
                THostedRoot src(style.get());
                src.AddNL(u"x", 0, 0);
                k.Add(src, name);
                // The named item: in the note's document for a note reference, else the last.
                auto named = [&k](TCustomRVData& D) -> TCustomRVItemInfo* {
                    TCustomRVItemInfo* last = D.GetItem(D.ItemCount() - 1);
                    if (std::string(k.Kind) != "note reference") return last;
                    return static_cast<TCustomRVNoteItemInfo*>(last)->Document()->GetItem(0);
                };
                // Checks the name before saving, so that a kind which alters it on adding is not
                // taken for an error of the format.
                ASSERT_EQ(named(src)->ItemText, name);
                const std::string bytes = SaveOf(src, binary);
                // Aimed at the third name: stored with 0x01 and 0x02 in place of the break, its
                // raw form must not occur in the stream.
                EXPECT_EQ(bytes.find("a\r\nb"), std::string::npos);
                auto style2 = StyleWithList();
                THostedRoot dst(style2.get());
                ASSERT_TRUE(LoadInto(dst, bytes));
                ASSERT_EQ(dst.ItemCount(), 2);
                EXPECT_EQ(named(dst)->StyleNo, named(src)->StyleNo);
                EXPECT_EQ(named(dst)->ItemText, name);
                // ... and the next save stores it as the first did.
                EXPECT_EQ(SaveOf(dst, binary), bytes);
            }
}

// Every non-text kind of the engine in one document: what is read back dumps and saves as what
// was written, in both variants.
TEST(RVFRoundTrip, EveryItemKindInBothVariants) {
    EngineKinds kinds;
    auto style = StyleWithList();
    THostedRoot src(style.get());
    src.AddNL(u"start", 0, 0);
    src.AddBreak(2, rvbsDashed, 0x00FF00FFu, u"brk");
    auto* marker = RVCreateMarkerItem(&src, 0, 0, 3, true);
    // The marker opens a paragraph with style 1. Everything up to "end" is added with -1 and
    // continues it, hence the run of "p1 cont" in the dump.
    marker->ParaNo = 1;
    src.AddItem(u"", marker);
    // Needs the marker's index, so it has to come after AddItem and before anything else is added.
    src.DoOnAddSpecialItem(src.ItemCount() - 1);
    src.AddNL(u"listed", 0, -1);
    src.AddTab(1, -1);
    for (const NamedKind& k : kNamedKinds) k.Add(src, rtl::S(k.Kind));
    src.AddNL(u"end", 2, 0);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        const std::string bytes = SaveOf(src, binary);
        auto style2 = StyleWithList();
        THostedRoot dst(style2.get());
        ASSERT_TRUE(LoadInto(dst, bytes));
        EXPECT_EQ(DumpDocument(&dst), DumpDocument(&src));
        EXPECT_TRUE(dst.Props.RVFWarnings.Empty());
        EXPECT_EQ(SaveOf(dst, binary), bytes);
    }
    // A fixed text for the source as well, since two dumps that are wrong in the same way would
    // still match above. Contents of the notes are not printed here; they are covered by the
    // comparison of bytes.
    EXPECT_EQ(DumpDocument(&src),
        "text s0 p0 para \"start\"\n"
        "break s-1 p0 para tag=\"brk\" \"\"\n"
        "marker s-11 p1 para \"\"\n"
        "text s0 p1 cont \"listed\"\n"
        "tab s-12 p1 cont \"\"\n"
        "bullet s-6 p1 cont \"bullet\"\n"
        "hotspot s-4 p1 cont \"hotspot\"\n"
        "picture s-3 p1 cont \"picture\"\n"
        "hotpicture s-10 p1 cont \"hot picture\"\n"
        "control s-5 p1 cont \"control\"\n"
        "label s-200 p1 cont \"label\" text=\"shown\"\n"
        "seq s-202 p1 cont \"sequence field\" text=\"1\"\n"
        "item s-203 p1 cont \"footnote\"\n"
        "item s-204 p1 cont \"endnote\"\n"
        "item s-203 p1 cont \"\"\n"  // the footnote holding the note reference
        "item s-206 p1 cont \"sidenote\"\n"
        "item s-207 p1 cont \"text box\"\n"
        "text s2 p0 para \"end\"\n");
}

// Texts whose UTF-16 code units hold the bytes of the Unicode line end (0x29 0x20) or of the zero
// end (0 0) out of step with the characters, or low bytes 0x29 and 0 at every position of a run
// of eight bytes: each comes back as it was, in every length.
TEST(RVFRoundTrip, TextsWithLineEndBytesInsideTheirCharacters) {
    // The fourth piece gives the bytes 29 01 00 01 00 20 00 4E 29 00, which mixes low bytes of
    // 0x29 and 0 with a 0x20 that does not follow a 0x29.
    const TRVUnicodeString pieces[] = {
        u"\u2941 ",           // 41 29 20 00: the line end one byte out of step
        u"A\u4E00",           // 41 00 00 4E: two zero bytes out of step
        u"a)b",               // a low byte 0x29 that ends nothing
        u"\u0129\u0100\u2000\u4E00\u0029",
        u"plain text that runs for a while without anything special in it",
    };
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        RvfRoundtripDoc src;
        for (const TRVUnicodeString& piece : pieces)
            for (size_t n = 1; n <= 12; ++n) {
                TRVUnicodeString text;
                while (text.size() < n) text += piece;
                // Cuts the repeated piece to exactly n code units: "a)b" with n = 5 grows to
                // "a)ba)b" and becomes "a)ba)". Four units fill eight bytes, so lengths 1 to 12
                // put the end of the text at each place of such a run, up to three runs long.
                text.resize(n);
                src.Data.AddNL(text, 1, 1);
                src.Data.AddNL(text, 1, -1);  // a second line of the same record
            }
        const std::string bytes = src.Save(binary);
        RvfRoundtripDoc dst(1, 1);
        ASSERT_TRUE(dst.Load(bytes));
        // Compared with the source's dump and not with a literal, as there are 5 pieces times 12
        // lengths times 2 items, 120 in all.
        EXPECT_EQ(dst.Dump(), src.Dump());
        EXPECT_EQ(dst.Save(binary), bytes);
    }
}
