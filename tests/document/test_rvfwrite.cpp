// The RVF writer: exact bytes of the records in the text and the binary variant.
#include "DocTestUtil.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "document/fmxRVBack.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "document/fmxRVFFormat.h"
#include "rtl/SysUtils.h"
#include "support/RVTestDocGen.h"

using namespace doctest;
using namespace std::string_literals;

namespace {

// Options with nothing but what the test names: no styles, background, layout, properties or
// objects.
TRVFOptions Opts(std::initializer_list<TRVFOption> Extra = {}) {
    // Options are added to a set that starts empty, so a save with Opts() shows what the writer
    // emits regardless of options, and each named option accounts for the bytes it adds.
    TRVFOptions o;
    for (TRVFOption e : Extra) o.Include(e);
    return o;
}

// A document on a sheet made by MakeStyle(3, 3), with its default save options replaced by the
// empty set. Tests switch options on through Data.Props.RVFOptions and compare the bytes that Save
// returns.
struct RvfwriteDoc {
    RvfwriteDoc() : Style(MakeStyle(3, 3)), Data(Style.get()) { Data.Props.RVFOptions = Opts(); }
    // Style must stay declared before Data: members are built in this order, so Data's constructor
    // gets a live sheet, and they are destroyed in reverse, so the sheet outlives the document
    // that points to it.
    std::unique_ptr<TRVStyle> Style;
    TRVTestRootData Data;

    // Saves into a memory stream and returns whatever arrived there, even when the save fails; the
    // outcome goes to Ok, so a test that cares must check both. With the default arguments this is
    // a full text-variant save of a root without background or layout objects.
    std::string Save(bool Binary = false, bool Root = true, TRVBackgroundProperties* Back = nullptr,
        TRVLayoutInfo* Layout = nullptr, TRVColor Color = 0, TRVFSaveScope Scope = rvfss_Full, Integer From = 0,
        Integer To = -1) {
        // The variant is an option of the document, not an argument of the save call. Both
        // branches set it explicitly, because a flag left by an earlier Save(true) would otherwise
        // turn the next text save into a binary one.
        if (Binary)
            Data.Props.RVFOptions.Include(rvfoSaveBinary);
        else
            Data.Props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream s;
        Ok = Data.SaveRVFToStreamEx(&s, Scope, Color, Back, Layout, Root, nullptr, From, To);
        return s.Bytes();
    }
    // Result of the latest Save; each call overwrites it.
    bool Ok = false;
};

// What a non-empty root document starts with under Opts() and the sheet's default units: the
// version record, then a record with one data line. Records share the form "kind, number of data
// lines, ...", except that the second number of the -8 record belongs to the version. A document
// saved as no root has just the -8 line.
const std::string kHeadRvfwrite = "-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n";

// UTF-16LE bytes of an ASCII or UTF-16 text.
std::string RvfwriteLE(const std::u16string& s) {
    // Low byte first: "a" gives 61 00, and U+2029, which ends a text line in the binary variant,
    // gives 29 20.
    std::string r;
    for (char16_t c : s) {
        r.push_back(static_cast<char>(c & 0xFF));
        r.push_back(static_cast<char>(c >> 8));
    }
    return r;
}

// The four-byte little-endian form of the length and layout numbers, so 25 gives 19 00 00 00. The
// value is cast to unsigned before the shift, which keeps negative input well defined.
std::string RvfwriteInt32LE(int32_t v) {
    std::string r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return r;
}

// An item kind that writes a fixed record and logs the arguments it was given.
class TLoggingItem : public TCustomRVItemInfo {
public:
    // A negative number of its own marks the item as non-text, so the writer hands it to SaveRVF
    // instead of putting it into a text record.
    explicit TLoggingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -77; }
    RV_ITEM_CLASS(TLoggingItem)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override {
        (void)ARVData;
        // Thrown before anything is logged or written, so a failing item leaves no bytes of its
        // own and whatever the stream holds came from the records before it.
        if (Fail) throw rtl::EWriteError("Stream write error");
        Log += "item=" + std::to_string(ItemNo) + " para=" + std::to_string(AParaNo) + " name=" + Name +
               " force=" + (ForceSameAsPrev ? "1" : "0") + ";";
        RVWriteLine(Stream, "-77 0 " + std::to_string(AParaNo) + " 0 0 0");
    }
    // Calls are appended, so a second save of the same item would add a second entry.
    std::string Log;
    bool Fail = false;
};

// An item with a sub-document that writes it as a block.
class RvfwriteTSubDocItem : public TCustomRVItemInfo {
public:
    // The item owns Sub by value; it is given this item and the parent's data, which tie it into
    // the parent document.
    explicit RvfwriteTSubDocItem(TCustomRVData* d) : TCustomRVItemInfo(d), Sub(this, d) { StyleNo = -78; }
    RV_ITEM_CLASS(RvfwriteTSubDocItem)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool) override {
        // The header announces one data line and has 2 in its fifth field, the mark that binary
        // blocks carry in the other records too. The block after it is raw and length-prefixed
        // even when the document is saved in the text variant.
        RVWriteLine(Stream, "-78 1 " + std::to_string(AParaNo) + " 0 2 0");
        Sub.SaveRVFSubDocument(Stream);
    }
    TRVSubData Sub;
};

// A stream that refuses to write after Limit bytes.
class TShortStream : public rtl::TBytesStream {
public:
    // Limit is a total stream position, not a size per call.
    explicit TShortStream(Int64 ALimit) : Limit(ALimit) {}
    Integer Write(const void* Buffer, Integer Count) override {
        // A write that does not fit is refused whole, never cut. With Limit 10 and the position at
        // 8, four bytes are refused and two are accepted. The caller sees a count of 0 rather than
        // an exception, so the save must turn a short count into a failure.
        if (Position() + Count > Limit) return 0;
        return rtl::TBytesStream::Write(Buffer, Count);
    }
    Int64 Limit;
};

}  // namespace

// ---------------------------------------------------------------- the basic forms

TEST(RVFWrite, EmptyDocumentWritesNothingAndSucceeds) {
    RvfwriteDoc d;
    // The constructor cleared the options; the defaults are put back so that the empty output
    // comes from the missing items and not from options that are off. Background and layout
    // objects are passed for the same reason.
    d.Data.Props.RVFOptions = TRVDataRootProperties().RVFOptions;
    TRVBackgroundProperties back(false, nullptr);
    TRVLayoutInfo layout;
    EXPECT_EQ(d.Save(false, true, &back, &layout), "");
    EXPECT_TRUE(d.Ok);
    EXPECT_EQ(d.Save(true, true, &back, &layout), "");
    EXPECT_TRUE(d.Ok);
}

TEST(RVFWrite, OneParagraphTextVariantIsExactlyFiveLines) {
    RvfwriteDoc d;
    d.Data.AddNL(u"abc", 0, 0);
    // The text header reads: text style 0, 1 line, paragraph style 0, item options 8, 3 for
    // hexadecimal text, tag 0 for none. The line itself is the UTF-16LE text in hexadecimal, so
    // "abc" becomes 6100 6200 6300.
    EXPECT_EQ(d.Save(), "-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n0 1 0 8 3 0\r\n610062006300\r\n");
    EXPECT_TRUE(d.Ok);
}

TEST(RVFWrite, OneParagraphBinaryVariantEndsTextWithParagraphSeparator) {
    RvfwriteDoc d;
    d.Data.AddNL(u"abc", 0, 0);
    // The binary variant has 0 in the fifth field and raw UTF-16LE text. The line is closed by the
    // two bytes of U+2029 instead of CR LF.
    EXPECT_EQ(d.Save(true), kHeadRvfwrite + "0 1 0 8 0 0\r\n" + RvfwriteLE(u"abc") + "\x29\x20"s);
    EXPECT_TRUE(d.Ok);
}

TEST(RVFWrite, DefaultOptionsAreTheDocumentedMask) {
    TRVDataRootProperties p;
    // The set is folded into one number, bit i standing for the option with value i. The expected
    // 0x199883 has bits 0, 1, 7, 11, 12, 15, 16, 19 and 20 set, so moving an enum value or
    // changing a default shows up here.
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        if (p.RVFOptions.Contains(static_cast<TRVFOption>(i))) mask |= 1u << i;
    EXPECT_EQ(mask, 0x199883u);
    // None of these three options is on by default, so the mask above says nothing about their
    // positions; they are pinned one by one.
    EXPECT_EQ(static_cast<int>(rvfoIgnoreUnknownCtrlProperties), 4);
    EXPECT_EQ(static_cast<int>(rvfoSaveStyleTemplatesOnlyNames), 18);
    EXPECT_EQ(static_cast<int>(rvfoIgnoreGraphicClasses), 21);
}

// ---------------------------------------------------------------- text records

TEST(RVFWrite, TextRecordsGroupAndSplitAsTheRulesSay) {
    // Each row builds a small document and gives the bytes after the common head. Neighbouring
    // text items share a record when style, paragraph, item options and tag agree and no hint or
    // checkpoint comes between; the record's second number then counts the items.
    struct Case {
        const char* name;
        std::function<void(TCustomRVData&)> build;
        std::string text;    // expected bytes after the head, text variant
    } cases[] = {
        {"three paragraphs share one record",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNL(u"b", 0, 0); d.AddNL(u"c", 0, 0); },
         "0 3 0 8 3 0\r\n6100\r\n6200\r\n6300\r\n"},
        {"a continuation stands alone with ParaNo -1",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNL(u"b", 0, -1); d.AddNL(u"c", 0, 0); },
         "0 1 0 8 3 0\r\n6100\r\n0 1 -1 9 3 0\r\n6200\r\n0 1 0 8 3 0\r\n6300\r\n"},
        {"another text style",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNL(u"b", 1, 0); },
         "0 1 0 8 3 0\r\n6100\r\n1 1 0 8 3 0\r\n6200\r\n"},
        {"another paragraph style",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNL(u"b", 0, 2); },
         "0 1 0 8 3 0\r\n6100\r\n0 1 2 8 3 0\r\n6200\r\n"},
        {"another tag",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNLTag(u"b", 0, 0, u"t"); d.AddNLTag(u"c", 0, 0, u"t"); },
         "0 1 0 8 3 0\r\n6100\r\n0 2 0 8 3 \"t\"\r\n6200\r\n6300\r\n"},
        {"line breaks group among themselves",
         [](TCustomRVData& d) {
             // A line break adds 4 to the usual options value 8, giving 12. Items 1 and 2 agree
             // with each other but not with item 0, hence a record of one line followed by a
             // record of two. In the same way a continuation adds 1 (9) and a page break adds 2
             // (10).
             d.AddNL(u"a", 0, 0); d.AddNL(u"b", 0, 0); d.GetItem(1)->SetBR(true);
             d.AddNL(u"c", 0, 0); d.GetItem(2)->SetBR(true);
         },
         "0 1 0 8 3 0\r\n6100\r\n0 2 0 12 3 0\r\n6200\r\n6300\r\n"},
        {"a page break is an option of its own",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.AddNL(u"b", 0, 0); d.GetItem(1)->SetPageBreakBefore(true); },
         "0 1 0 8 3 0\r\n6100\r\n0 1 0 10 3 0\r\n6200\r\n"},
        {"a hint goes into the tail",
         [](TCustomRVData& d) { d.AddNL(u"a", 0, 0); d.GetItem(0)->Hint = u"say \"hi\""; d.AddNL(u"b", 0, 0); },
         "0 1 0 8 3 0 \"say \"\"hi\"\"\"\r\n6100\r\n0 1 0 8 3 0\r\n6200\r\n"},
        {"the default text style is a number",
         [](TCustomRVData& d) { d.AddNL(u"a", rvsDefStyle, 1); },
         "2147483647 1 1 8 3 0\r\n6100\r\n"},
        {"an empty text item has an empty line",
         [](TCustomRVData& d) { d.AddNL(u"", 0, 0); },
         "0 1 0 8 3 0\r\n\r\n"},
        {"U+0000 becomes a question mark, other text stays",
         [](TCustomRVData& d) { d.AddNL(std::u16string(u"a\0\u00E9\u2029", 4), 0, 0); },
         "0 1 0 8 3 0\r\n61003F00E9002920\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh document per row, so neither items nor options leak into the next one.
        RvfwriteDoc d;
        c.build(d.Data);
        EXPECT_EQ(d.Save(), kHeadRvfwrite + c.text) << c.name;
        EXPECT_TRUE(d.Ok) << c.name;
    }
}

TEST(RVFWrite, TagsAndCheckpointNamesKeepTheirRecordsLineCount) {
    RvfwriteDoc d;
    // A line break inside a name or tag would split the data line and upset the record's line
    // count, so CR is written as byte 1 and LF as byte 2. A quote inside a quoted tag is doubled.
    // The true passed here appears as the 1 after the tag.
    d.Data.AddNamedCheckpointExTag(u"line1\r\nline2", true, u"q\"t");
    d.Data.AddNLTag(u"a", 0, 0, u"x\r\ny");
    // No item follows this checkpoint, so its record closes the stream.
    d.Data.AddNamedCheckpoint(u"end");
    EXPECT_EQ(d.Save(), kHeadRvfwrite +
                            "-2 1 0 0 0 \"q\"\"t\" 1 0\r\nline1\x01\x02line2\r\n"
                            "0 1 0 8 3 \"x\x01\x02y\"\r\n6100\r\n"
                            "-2 1 0 0 0 0 0 0\r\nend\r\n");
}

TEST(RVFWrite, ACheckpointEndsAGroupAndStandsBeforeItsItem) {
    RvfwriteDoc d;
    d.Data.AddNL(u"a", 0, 0);
    d.Data.AddNamedCheckpoint(u"cp");
    d.Data.AddNL(u"b", 0, 0);
    d.Data.AddNL(u"c", 0, 0);
    // The checkpoint was added between "a" and "b" and hangs on the item that came after it, item
    // 1. Persistent shows up as the last number of the -2 record. Although "a", "b" and "c" are
    // alike, "a" has to be written alone so that the checkpoint can stand before "b".
    d.Data.GetItem(1)->Checkpoint->Persistent = true;
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "0 1 0 8 3 0\r\n6100\r\n-2 1 0 0 0 0 0 1\r\ncp\r\n0 2 0 8 3 0\r\n6200\r\n6300\r\n");
}

TEST(RVFWrite, StyleNamesReplaceIndexesExceptDefaultStyleAndContinuation) {
    RvfwriteDoc d;
    // The name goes out quoted and in UTF-8, so U+00E9 becomes C3 A9.
    d.Style->TextStyles()->GetItem(1)->SetStyleName(u"Cap \u00E9");
    d.Data.Props.RVFOptions.Include(rvfoUseStyleNames);
    d.Data.AddNL(u"a", 1, 2);
    // Neither value is an index into a style list, so there is no name to write: the default style
    // stays 2147483647 and the continuation stays -1, while the first item gets "P2" for its
    // paragraph.
    d.Data.AddNL(u"b", rvsDefStyle, -1);
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "\"Cap \xC3\xA9\" 1 \"P2\" 8 3 0\r\n6100\r\n2147483647 1 -1 9 3 0\r\n6200\r\n");
}

TEST(RVFWrite, BinaryTextLinesFollowEachOtherAndCannotBreakTheLine) {
    RvfwriteDoc d;
    d.Data.AddNL(u"ab", 0, 0);
    // The length has to be passed: the literal starts with U+0000, and without a length the string
    // would end there and be empty.
    d.Data.AddNL(std::u16string(u"\0\u2029\u2028", 3), 0, 0);
    // A different text style ends the record of two lines and forces a second header straight
    // after binary text.
    d.Data.AddNL(u"c", 1, 0);
    // U+0000 is written as "?" and U+2029 (the line end) as U+2028; the next header follows the
    // last U+2029 directly.
    EXPECT_EQ(d.Save(true), kHeadRvfwrite + "0 2 0 8 0 0\r\n" + RvfwriteLE(u"ab") + "\x29\x20"s + RvfwriteLE(u"?\u2028\u2028") +
                                "\x29\x20"s + "1 1 0 8 0 0\r\n" + RvfwriteLE(u"c") + "\x29\x20"s);
}

// ---------------------------------------------------------------- document-level records

TEST(RVFWrite, OptionsAddTheirRecordsAndNothingElse) {
    struct Case {
        // The option set replaces the document's set. A null prepare means nothing else is
        // changed, and records holds just the bytes expected between the head and the text record.
        const char* name;
        TRVFOptions options;
        std::function<void(RvfwriteDoc&)> prepare;
        std::string records;  // between the head and the text record, text variant
    } cases[] = {
        {"none", Opts(), nullptr, ""},
        {"document properties without parameters",
         Opts({rvfoSaveDocProperties}), nullptr, "-9 0 0 0 0 0 7\r\n"},
        {"document properties with a list and parameters",
         Opts({rvfoSaveDocProperties}),
         [](RvfwriteDoc& d) {
             // Each property takes one line, in UTF-8 and with the line break escaped, so two
             // entries give a line count of 2. The document parameters follow in a record of their
             // own, which is written with a count of 0 when there is nothing to list.
             d.Data.Props.GetDocProperties()->Add(u"Author=\u00C5 B");
             d.Data.Props.GetDocProperties()->Add(u"Two\r\nlines");
             d.Data.GetDocParameters(true)->MirrorMargins = true;
         },
         "-9 2 0 0 0 0 5\r\nAuthor=\xC3\x85 B\r\nTwo\x01\x02lines\r\n-9 1 0 0 0 0 7\r\nMirrorMargins=1\r\n"},
        {"document properties of a document that is not a root",
         Opts({rvfoSaveDocProperties}),
         [](RvfwriteDoc& d) { d.Data.Props.GetDocProperties()->Add(u"x"); d.Data.SetFlags({}); },
         "-9 0 0 0 0 0 7\r\n"},
        {"units in twips",
         Opts(), [](RvfwriteDoc& d) { d.Style->SetUnits(rvstuTwips); }, ""},
        {"background option without a background object", Opts({rvfoSaveBack}), nullptr, ""},
        {"layout option without a layout object", Opts({rvfoSaveLayout}), nullptr, ""},
        {"document objects without a collection", Opts({rvfoSaveDocObjects}), nullptr, ""},
        {"load options write nothing",
         Opts({rvfoLoadBack, rvfoLoadLayout, rvfoLoadDocProperties, rvfoLoadDocObjects, rvfoCanChangeUnits,
               rvfoIgnoreUnknownPicFmt, rvfoConvUnknownStylesToZero}),
         nullptr, ""},
    };
    for (const auto& c : cases) {
        RvfwriteDoc d;
        d.Data.Props.RVFOptions = c.options;
        if (c.prepare) c.prepare(d);
        // Some text is needed in each row, because a document without items writes nothing at all
        // and the records could not be seen.
        d.Data.AddNL(u"abc", 0, 0);
        std::string head = kHeadRvfwrite;
        // Units depend on the style sheet and not on a save option. Twips add a record of kind 9
        // ahead of the usual kind 13, so the difference lies in the head, and the row's own
        // records stay empty.
        if (d.Style->Units() == rvstuTwips) head = "-8 1 3 2\r\n-9 1 0 0 0 0 9\r\n1\r\n-9 1 0 0 0 0 13\r\n96\r\n";
        EXPECT_EQ(d.Save(), head + c.records + "0 1 0 8 3 0\r\n610062006300\r\n") << c.name;
    }
}

TEST(RVFWrite, RootLevelRecordsOnlyForARoot) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveDocProperties, rvfoSaveTextStyles, rvfoSaveParaStyles});
    d.Data.AddNL(u"abc", 0, 0);
    // With Root false the options have no effect here: the property and style records are gone,
    // and so is the kind 13 record of the head, leaving the version line and the text.
    EXPECT_EQ(d.Save(false, false), "-8 1 3 2\r\n0 1 0 8 3 0\r\n610062006300\r\n");
}

TEST(RVFWrite, BackgroundRecordForms) {
    struct Case {
        const char* name;
        // The colour comes in as alpha, red, green, blue and goes out as a number with red in the
        // low byte: 0xFFFF0000 gives 255. A partly transparent colour adds its alpha as an extra
        // number, so 0x800000FF gives 16711680 128. Alpha 0 is written as the single value
        // 536870911.
        TRVColor color;
        bool centered;
        std::string record;
    } cases[] = {
        {"transparent", 0, false, "-13 0 -1 0 0 0 536870911\r\n"},
        {"opaque red", 0xFFFF0000, false, "-13 0 -1 0 0 0 255\r\n"},
        {"half-transparent blue", 0x800000FF, false, "-13 0 -1 0 0 0 16711680 128\r\n"},
        {"placement without a picture", 0xFF00FF00, true,
         "-13 6 0 0 0 0 65280\r\nnone\r\nHorizontalAlignment=1\r\nVerticalAlignment=1\r\nHorizontalRepeat=1\r\n"
         "VerticalRepeat=1\r\nVisible=1\r\n"},
    };
    for (const auto& c : cases) {
        RvfwriteDoc d;
        d.Data.Props.RVFOptions = Opts({rvfoSaveBack});
        d.Data.AddNL(u"abc", 0, 0);
        TRVBackgroundProperties back(false, nullptr);
        // Setting a placement brings in the data lines. Without a picture there are six: the word
        // "none" and five properties. The other rows have a line count of 0 and -1 in the third
        // field.
        if (c.centered) back.SetItemBackgroundStyle(rvbsCentered);
        EXPECT_EQ(d.Save(false, true, &back, nullptr, c.color), kHeadRvfwrite + c.record + "0 1 0 8 3 0\r\n610062006300\r\n")
            << c.name;
        // Not for a selection.
        EXPECT_EQ(d.Save(false, true, &back, nullptr, c.color, rvfss_Selection), kHeadRvfwrite + "0 1 0 8 3 0\r\n610062006300\r\n")
            << c.name;
    }
}

TEST(RVFWrite, BackgroundWithAPictureCarriesItInBothVariants) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveBack});
    d.Data.AddNL(u"a", 0, 0);
    TRVBackgroundProperties back(false, nullptr);
    auto pic = TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(2, 2));
    // The expected bytes and file extension below are taken from the image that back holds
    // afterwards, not from pic, because that is the image the writer sees.
    back.AssignImage(pic.get(), &d.Data, true, nullptr);
    back.SetItemBackgroundStyle(rvbsCentered);
    std::string picBytes = RVGraphicToBytes(back.GetImage());
    // An empty result would let the comparisons below pass without any picture data in the record.
    ASSERT_FALSE(picBytes.empty());
    std::string ext = rtl::ToUTF8(TRVGraphicHandler::GetGraphicExtByType(RVGetGraphicHandler()->GetWritableGraphicType(back.GetImage())));
    const std::string props =
        "HorizontalAlignment=1\r\nVerticalAlignment=1\r\nHorizontalRepeat=1\r\nVerticalRepeat=1\r\nVisible=1\r\n";
    // Seven lines: the extension, five properties and the picture in hexadecimal. The binary
    // variant keeps the count of 7 and the text lines but writes the picture as a four-byte length
    // and raw bytes, and the next header follows with no CR LF between.
    EXPECT_EQ(d.Save(false, true, &back, nullptr, 0xFFFFFFFF),
              kHeadRvfwrite + "-13 7 0 0 0 0 16777215\r\n" + ext + "\r\n" + props + RVEncodeBytesToHex(picBytes) + "\r\n" +
                  "0 1 0 8 3 0\r\n6100\r\n");
    EXPECT_EQ(d.Save(true, true, &back, nullptr, 0xFFFFFFFF),
              kHeadRvfwrite + "-13 7 0 0 2 0 16777215\r\n" + ext + "\r\n" + props + RvfwriteInt32LE(static_cast<int32_t>(picBytes.size())) +
                  picBytes + "0 1 0 8 0 0\r\n" + RvfwriteLE(u"a") + "\x29\x20"s);
}

TEST(RVFWrite, LayoutBlockBytes) {
    TRVLayoutInfo l;
    l.LeftMargin = 1; l.RightMargin = 2; l.TopMargin = 3; l.BottomMargin = 4;
    l.MinTextWidth = 5; l.MaxTextWidth = 6; l.BiDiMode = rvbdRightToLeft;
    // The block starts with two numbers: 0 for a full layout or 1 for page information alone, then
    // the size of what follows. Here that size is 25, six four-byte numbers and one byte for the
    // text direction.
    const std::string full = RvfwriteInt32LE(0) + RvfwriteInt32LE(25) + RvfwriteInt32LE(1) + RvfwriteInt32LE(2) + RvfwriteInt32LE(3) + RvfwriteInt32LE(4) +
                             RvfwriteInt32LE(5) + RvfwriteInt32LE(6) + "\x02";
    // Captures l by reference, so the calls after the fields change see the new values.
    auto bytes = [&](bool includeSize, bool onlyPage) {
        rtl::TBytesStream s;
        l.SaveToStream(&s, includeSize, onlyPage);
        return s.Bytes();
    };
    EXPECT_EQ(bytes(false, false), full);
    // The optional prefix counts the whole block without itself: 4 + 4 + 25 = 33.
    EXPECT_EQ(bytes(true, false), RvfwriteInt32LE(33) + full);
    EXPECT_EQ(bytes(false, true), RvfwriteInt32LE(1) + RvfwriteInt32LE(0));
    // Either aborted flag adds 16 bytes: FirstParaAborted before LastParaAborted.
    l.LastParaAborted = 1;
    // These two travel in the extra 16 bytes next to the aborted flags, so they appear in the
    // output once a flag is set.
    l.FirstMarkerListNo = 7;
    l.FirstMarkerLevel = 2;
    const std::string aborted = RvfwriteInt32LE(0) + RvfwriteInt32LE(1) + RvfwriteInt32LE(7) + RvfwriteInt32LE(2);
    // Both sizes grow by 16: the prefix from 33 to 49 and the inner size from 25 to 41. The six
    // numbers and the direction byte are unchanged, which is why full is reused from byte 8 on,
    // after its two leading numbers.
    EXPECT_EQ(bytes(true, false), RvfwriteInt32LE(49) + RvfwriteInt32LE(0) + RvfwriteInt32LE(41) + full.substr(8) + aborted);
    // Page information drops the 25 layout bytes but keeps the extra part: 4 + 4 + 16 = 24.
    EXPECT_EQ(bytes(true, true), RvfwriteInt32LE(24) + RvfwriteInt32LE(1) + RvfwriteInt32LE(16) + aborted);
    rtl::TBytesStream t;
    l.SaveTextToStream(&t, true);
    // The text form is the same block in hexadecimal on one line, without the size prefix.
    EXPECT_EQ(t.Bytes(), RVEncodeBytesToHex(RvfwriteInt32LE(1) + RvfwriteInt32LE(16) + aborted) + "\r\n");
}

TEST(RVFWrite, LayoutRecordInBothVariants) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveLayout});
    d.Data.AddNL(u"a", 0, 0);
    TRVLayoutInfo l;
    l.LeftMargin = 5;
    // Only LeftMargin differs from zero: 4 bytes for it, 20 for the other five numbers and 1 for
    // the direction make the 25 announced. The last zero byte needs the s suffix; as a plain
    // literal it would be taken for an empty string.
    const std::string block = RvfwriteInt32LE(0) + RvfwriteInt32LE(25) + RvfwriteInt32LE(5) + std::string(20, '\0') + "\x00"s;
    // The record counts two lines: a name line, empty for a layout, and the data. The binary
    // variant puts the size 33 before the data; the text variant leaves it out.
    EXPECT_EQ(d.Save(false, true, nullptr, &l), kHeadRvfwrite + "-9 2 0 0 0 0 3\r\n\r\n" + RVEncodeBytesToHex(block) + "\r\n" +
                                                    "0 1 0 8 3 0\r\n6100\r\n");
    EXPECT_EQ(d.Save(true, true, nullptr, &l),
              kHeadRvfwrite + "-9 2 0 0 2 0 3\r\n\r\n" + RvfwriteInt32LE(33) + block + "0 1 0 8 0 0\r\n" + RvfwriteLE(u"a") + "\x29\x20"s);
    // A document that is not a root writes page information only.
    EXPECT_EQ(d.Save(false, false, nullptr, &l),
              "-8 1 3 2\r\n-9 2 0 0 0 0 3\r\n\r\n" + RVEncodeBytesToHex(RvfwriteInt32LE(1) + RvfwriteInt32LE(0)) + "\r\n0 1 0 8 3 0\r\n6100\r\n");
}

TEST(RVFWrite, StyleCollectionsAreComponentStreams) {
    RvfwriteDoc d;
    // U+0141 loses its high byte and leaves 0x41, the letter A, so the style records below are
    // headed "SheetA".
    d.Style->SetName(u"Sheet\u0141");  // narrowed to its low byte
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles, rvfoSaveParaStyles});
    d.Data.AddNL(u"a", 0, 0);
    // Builds the expected data independently of the RVF writer. The bytes are read while w still
    // exists, so this depends on WriteCollection leaving nothing behind in the 4096-byte buffer.
    auto stream = [](rtl::TCollection* c) {
        rtl::TBytesStream s;
        TRVWriter w(&s, 4096);
        w.WriteCollection(c);
        return s.Bytes();
    };
    // The options name text and paragraph styles, yet three collections are expected: list styles
    // are written along with the paragraph styles, as record kind 4 after kinds 1 and 2.
    std::string text = stream(d.Style->TextStyles()), para = stream(d.Style->ParaStyles()),
                list = stream(d.Style->ListStyles());
    ASSERT_EQ(text[0], '\x0E');  // a collection value
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "-9 2 0 0 0 0 1\r\nSheetA\r\n" + RVEncodeBytesToHex(text) + "\r\n" +
                            "-9 2 0 0 0 0 2\r\nSheetA\r\n" + RVEncodeBytesToHex(para) + "\r\n" +
                            "-9 2 0 0 0 0 4\r\nSheetA\r\n" + RVEncodeBytesToHex(list) + "\r\n" +
                            "0 1 0 8 3 0\r\n6100\r\n");
    EXPECT_EQ(d.Save(true), kHeadRvfwrite + "-9 2 0 0 2 0 1\r\nSheetA\r\n" + RvfwriteInt32LE(static_cast<int32_t>(text.size())) + text +
                                "-9 2 0 0 2 0 2\r\nSheetA\r\n" + RvfwriteInt32LE(static_cast<int32_t>(para.size())) + para +
                                "-9 2 0 0 2 0 4\r\nSheetA\r\n" + RvfwriteInt32LE(static_cast<int32_t>(list.size())) + list +
                                "0 1 0 8 0 0\r\n" + RvfwriteLE(u"a") + "\x29\x20"s);
    // Only text styles: no paragraph or list record, and the style sheet's state is as before.
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles});
    std::string out = d.Save();
    EXPECT_NE(out.find("-9 2 0 0 0 0 1\r\n"), std::string::npos);
    EXPECT_EQ(out.find("-9 2 0 0 0 0 2\r\n"), std::string::npos);
    EXPECT_EQ(out.find("-9 2 0 0 0 0 4\r\n"), std::string::npos);
    // Saving styles changes these two fields of the sheet for a while; both must be back at their
    // resting values once the save returns.
    EXPECT_FALSE(d.Style->IgnoreStyleTemplates);
    EXPECT_EQ(d.Style->ListStyles()->FRVData, nullptr);
}

TEST(RVFWrite, StyleTemplatesBeforeTheStylesWhenTheDocumentUsesThem) {
    RvfwriteDoc d;
    d.Data.Props.UseStyleTemplates = true;
    TRVStyleTemplate* t = d.Style->StyleTemplates()->Add();
    t->SetName(u"Normal");
    // The template's Id is written next to its name, and it is read here rather than assumed so
    // that the test does not depend on how ids are given out.
    Integer id = t->Id();
    d.Data.AddNL(u"a", 0, 0);
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveStyleTemplatesOnlyNames});
    std::string out = d.Save();
    // With names only, a template takes two lines, its name and its Id. The expected text runs on
    // into the kind 1 header to prove that templates come before the text styles.
    std::string names = "-9 2 0 0 0 0 11\r\nNormal\r\n" + std::to_string(id) + "\r\n-9 2 0 0 0 0 1\r\n";
    EXPECT_EQ(out.substr(kHeadRvfwrite.size(), names.size()), names);
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles, rvfoSaveParaStyles});
    out = d.Save();
    // Without the names-only option the templates are written as record kind 10. The header has 15
    // characters, 17 with CR LF; the one-digit kinds checked below have 16.
    EXPECT_EQ(out.substr(kHeadRvfwrite.size(), 17), "-9 2 0 0 0 0 10\r\n");
    // One style option alone writes no templates.
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles});
    out = d.Save();
    EXPECT_EQ(out.substr(kHeadRvfwrite.size(), 16), "-9 2 0 0 0 0 1\r\n");
    // Neither does a document that does not use templates.
    d.Data.Props.UseStyleTemplates = false;
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles, rvfoSaveParaStyles});
    out = d.Save();
    EXPECT_EQ(out.substr(kHeadRvfwrite.size(), 16), "-9 2 0 0 0 0 1\r\n");
}

TEST(RVFWrite, ExtraDocumentsAreWholeRootStreams) {
    RvfwriteDoc d;
    RvfwriteDoc header;
    header.Data.AddNL(u"h", 0, 0);
    TRVStringList extra;
    extra.AddObject(u"Header\r\n1", &header.Data);
    // Props gets a plain pointer to a list that in turn points to header.Data, so both must stay
    // alive through the saves below.
    d.Data.Props.ExtraDocuments = &extra;
    d.Data.AddNL(u"a", 0, 0);
    // The nested document is expected to be what it writes when saved by itself as a root, head
    // included.
    std::string inner = header.Save();
    // The name literal is cut before the 1 because a hexadecimal escape takes in every hex digit
    // that follows: joined up, it would be read as the single byte 0x21. The CR LF in the name is
    // escaped as in tags.
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "-9 2 0 0 0 0 8\r\nHeader\x01\x02" "1\r\n" + RVEncodeBytesToHex(inner) + "\r\n" +
                            "0 1 0 8 3 0\r\n6100\r\n");
    // This call also leaves header's own option on binary, so both documents are set to the same
    // variant when d is saved next.
    std::string innerBinary = header.Save(true);
    EXPECT_EQ(d.Save(true), kHeadRvfwrite + "-9 2 0 0 2 0 8\r\nHeader\x01\x02" "1\r\n" +
                                RvfwriteInt32LE(static_cast<int32_t>(innerBinary.size())) + innerBinary + "0 1 0 8 0 0\r\n" +
                                RvfwriteLE(u"a") + "\x29\x20"s);
}

// ---------------------------------------------------------------- items and sub-documents

TEST(RVFWrite, NonTextItemsWriteTheirOwnRecordsWithTheirCheckpoints) {
    RvfwriteDoc d;
    d.Data.AddNL(u"a", 0, 0);
    // The pointers are kept after AddItem to read the logs once the save is done.
    auto* item = new TLoggingItem(&d.Data);
    item->ItemText = u"n\r\u00E9";
    item->ParaNo = -1;
    d.Data.AddNamedCheckpoint(u"c");
    d.Data.AddItem(item->ItemText, item);
    auto* item2 = new TLoggingItem(&d.Data);
    item2->ParaNo = 2;
    d.Data.AddItem(u"", item2);
    d.Data.AddNL(u"b", 0, 0);
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "0 1 0 8 3 0\r\n6100\r\n-2 1 0 0 0 0 0 0\r\nc\r\n-77 0 -1 0 0 0\r\n-77 0 2 0 0 0\r\n"
                                "0 1 0 8 3 0\r\n6200\r\n");
    // The item is number 1 because a checkpoint is not an item of its own. The name arrives ready
    // to write, with CR as byte 1 and U+00E9 in UTF-8, while the paragraph is the item's own
    // value, -1 included.
    EXPECT_EQ(item->Log, "item=1 para=-1 name=n\x01\xC3\xA9 force=0;");
    EXPECT_EQ(item2->Log, "item=2 para=2 name= force=0;");
}

TEST(RVFWrite, EndCheckpointAfterAWholeLastItem) {
    RvfwriteDoc d;
    auto* item = new TLoggingItem(&d.Data);
    d.Data.AddItem(u"", item);
    // There is no next item to carry this checkpoint, so it is written after the last record, here
    // one that an item wrote itself.
    d.Data.AddNamedCheckpoint(u"end");
    EXPECT_EQ(d.Save(), kHeadRvfwrite + "-77 0 0 0 0 0\r\n-2 1 0 0 0 0 0 0\r\nend\r\n");
}

TEST(RVFWrite, SubDocumentBlockCountsItsBytesAndHasNoRootRecords) {
    RvfwriteDoc d;
    // These options would add several records to a root; none of them may appear inside the
    // sub-document.
    d.Data.Props.RVFOptions = Opts({rvfoSaveBack, rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveDocProperties});
    auto* owner = new RvfwriteTSubDocItem(&d.Data);
    owner->Sub.AddNL(u"in", 1, 0);
    d.Data.AddNL(u"a", 0, 0);
    d.Data.AddItem(u"", owner);
    rtl::TBytesStream s;
    // Two bytes come first, so the block does not start at position 0 and a length stored at the
    // start of the stream would be noticed.
    s.WriteBytes("xy");
    owner->Sub.SaveRVFSubDocument(&s);
    // 33 bytes: 10 for the version line, 13 for the header and 10 for the hexadecimal text. The
    // length before the block is 33 and does not count its own four bytes.
    const std::string inner = "-8 1 3 2\r\n1 1 0 8 3 0\r\n69006E00\r\n";
    EXPECT_EQ(s.Bytes(), "xy" + RvfwriteInt32LE(static_cast<int32_t>(inner.size())) + inner);
    // The stream must be left at its end, or the parent's next record would overwrite part of the
    // block.
    EXPECT_EQ(s.Position(), s.Size());
    // The parent's options must be intact after its sub-document has been written without root
    // records.
    EXPECT_TRUE(d.Data.Props.RVFOptions.Contains(rvfoSaveBack));
    // Inside the parent's record.
    std::string out = d.Save();
    EXPECT_NE(out.find("-78 1 0 0 2 0\r\n" + RvfwriteInt32LE(static_cast<int32_t>(inner.size())) + inner), std::string::npos);
}

TEST(RVFWrite, ItemRangeWritesWholeItems) {
    RvfwriteDoc d;
    d.Data.AddNL(u"a", 0, 0);
    d.Data.AddNL(u"b", 0, 0);
    d.Data.AddNL(u"c", 0, 0);
    d.Data.AddNamedCheckpoint(u"end");
    // Both bounds are item indexes and inclusive, so 1 to 1 gives "b" alone. The end checkpoint is
    // left out because the range stops before the last item.
    EXPECT_EQ(d.Save(false, true, nullptr, nullptr, 0, rvfss_ItemRange, 1, 1), kHeadRvfwrite + "0 1 0 8 3 0\r\n6200\r\n");
    // An end beyond the last item is cut back to it, and reaching the end brings in the end
    // checkpoint.
    EXPECT_EQ(d.Save(false, true, nullptr, nullptr, 0, rvfss_ItemRange, 1, 9),
              kHeadRvfwrite + "0 2 0 8 3 0\r\n6200\r\n6300\r\n-2 1 0 0 0 0 0 0\r\nend\r\n");
    // An inverted range writes the records before the items and succeeds.
    EXPECT_EQ(d.Save(false, true, nullptr, nullptr, 0, rvfss_ItemRange, 2, 1), kHeadRvfwrite);
    EXPECT_TRUE(d.Ok);
}

TEST(RVFWrite, PageScopeMarksAParagraphThatGoesOn) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveLayout});
    d.Data.AddNL(u"abc", 0, 0);
    // Starts with both flags at zero. The save itself writes to this object: in a page range that
    // cuts paragraphs it sets the flags to 1.
    TRVLayoutInfo l;
    std::string out = d.Save(false, true, nullptr, &l, 0, rvfss_Page);
    // The whole document is the page here: nothing aborted; the first text item keeps its ParaNo.
    EXPECT_EQ(l.FirstParaAborted, 0);
    EXPECT_EQ(l.LastParaAborted, 0);
    EXPECT_NE(out.find("0 1 0 8 3 0\r\n610062006300\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- failures

TEST(RVFWrite, FailuresAnswerFalseKeepWhatWasWrittenAndRestoreState) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveTextStyles, rvfoSaveParaStyles});
    d.Data.AddNL(u"a", 0, 0);
    auto* item = new TLoggingItem(&d.Data);
    // The item throws in SaveRVF after the head, the styles and the text record have gone out. The
    // exception must stop inside the save and come back as false.
    item->Fail = true;
    d.Data.AddItem(u"", item);
    rtl::TBytesStream s;
    EXPECT_FALSE(d.Data.SaveRVFToStream(&s, false, 0, nullptr, nullptr, true));
    EXPECT_EQ(s.Bytes().substr(0, kHeadRvfwrite.size()), kHeadRvfwrite);
    EXPECT_NE(s.Bytes().find("0 1 0 8 3 0\r\n6100\r\n"), std::string::npos);
    // A stream that stops taking bytes, at every point of the stream.
    item->Fail = false;
    std::string full = d.Save();
    ASSERT_TRUE(d.Ok);
    // Limits stay below the full size, so some write is refused in each round; a limit equal to
    // the size would let the save succeed. Steps of 7 place the cut in the head, inside the style
    // data and in the items, and the sheet's state is checked after each failure because the next
    // round uses the same document.
    for (Int64 limit = 0; limit < static_cast<Int64>(full.size()); limit += 7) {
        TShortStream shortStream(limit);
        EXPECT_FALSE(d.Data.SaveRVFToStream(&shortStream, false, 0, nullptr, nullptr, true)) << limit;
        EXPECT_FALSE(d.Style->IgnoreStyleTemplates);
        EXPECT_EQ(d.Style->ListStyles()->FRVData, nullptr);
    }
}

TEST(RVFWrite, ASubDocumentThatFailsFailsTheParent) {
    RvfwriteDoc d;
    d.Data.Props.RVFOptions = Opts({rvfoSaveBack});
    auto* owner = new RvfwriteTSubDocItem(&d.Data);
    // The failing item lies one level down, so its exception has to pass through the nested save
    // and make the outer call return false.
    auto* bad = new TLoggingItem(&owner->Sub);
    bad->Fail = true;
    owner->Sub.AddItem(u"", bad);
    d.Data.AddItem(u"", owner);
    rtl::TBytesStream s;
    EXPECT_FALSE(d.Data.SaveRVFToStream(&s, false, 0, nullptr, nullptr, true));
    // The option must also be intact when the nested save ends by an exception.
    EXPECT_TRUE(d.Data.Props.RVFOptions.Contains(rvfoSaveBack));
}

TEST(RVFWrite, SaveToFileIsWholeOrNothing) {
    RvfwriteDoc d;
    d.Data.AddNL(u"abc", 0, 0);
    std::string path = ::testing::TempDir() + "rvfwrite_test.rvf";
    ASSERT_TRUE(d.Data.SaveRVF(rtl::S(path.c_str()), false, 0, nullptr, nullptr, true));
    {
        // The extra braces close the file before the same path is written again or removed.
        std::ifstream f(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, d.Save(false));
    }
    // A failing save leaves the file as it was.
    auto* item = new TLoggingItem(&d.Data);
    item->Fail = true;
    d.Data.AddItem(u"", item);
    EXPECT_FALSE(d.Data.SaveRVF(rtl::S(path.c_str()), false, 0, nullptr, nullptr, true));
    {
        std::ifstream f(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The tail of the earlier successful save: twelve hexadecimal digits for "abc" and CR LF
        // make 14 bytes.
        EXPECT_EQ(bytes.substr(bytes.size() - 14), "610062006300\r\n");
    }
    std::remove(path.c_str());
    // A path that cannot be opened is reported by false too, not by an exception that reaches the
    // caller.
    EXPECT_FALSE(d.Data.SaveRVF(u"/nonexistent-dir/x/y.rvf", false, 0, nullptr, nullptr, true));
}

// ---------------------------------------------------------------- a generated document

TEST(RVFWrite, GeneratedDocumentRecordsFrameEveryLineAndKeepEveryCharacter) {
    // Declared before the document, so the sheet is destroyed after it.
    TRVStyle style;
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 3;
    rvtest::RVTestFillStyles(&style, o);
    TRVTestRootData data(&style);
    // The other options stay at their defaults, so document-level records are walked too. The text
    // variant is needed because raw binary data could not be split into lines.
    data.Props.RVFOptions.Exclude(rvfoSaveBinary);
    int64_t chars = rvtest::RVTestGenerateDocument(&data, o);
    // Makes sure that at least one checkpoint record exists for the count at the end.
    data.AddNamedCheckpoint(u"end");
    ASSERT_GT(chars, 9000);
    rtl::TBytesStream s;
    ASSERT_TRUE(data.SaveRVFToStream(&s, false, 0, nullptr, nullptr, true));
    const std::string out = s.Bytes();
    // Every line ends in CR LF, the records' line counts cover the stream exactly, and the text
    // lines hold the items' texts in order.
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < out.size();) {
        // A missing CR LF stops the test at once: npos + 2 would wrap round to a small position
        // and the loop would start over.
        size_t e = out.find("\r\n", pos);
        ASSERT_NE(e, std::string::npos);
        lines.push_back(out.substr(pos, e - pos));
        pos = e + 2;
    }
    std::u16string expected, written;
    // The texts are joined without separators, so the comparison checks characters and their order
    // but not where one item ends.
    for (Integer i = 0; i < data.ItemCount(); ++i) expected += data.GetItemTextW(i);
    size_t i = 0;
    int textRecords = 0, checkpoints = 0;
    while (i < lines.size()) {
        // Parsing moves p forward, so the second call reads the line count that follows the kind.
        const char* p = lines[i].c_str();
        Integer styleNo = 0, count = 0;
        ASSERT_TRUE(RVParseInteger(p, styleNo)) << lines[i];
        ASSERT_TRUE(RVParseInteger(p, count)) << lines[i];
        // Taking the 1 of "-8 1 3 2" as a count would swallow the next header, and each later
        // record would be read out of step.
        if (styleNo == rvfrVersion) count = 0;  // its numbers are the version, not a line count
        // The last data line is i + count, so a count that runs past the end is caught before the
        // lines are read.
        ASSERT_LE(i + 1 + count, lines.size());
        if (styleNo == rvfrCheckpoint) ++checkpoints;
        // Zero and above are text styles, the default style 2147483647 included; other record
        // kinds are negative.
        if (styleNo >= 0) {
            ++textRecords;
            for (Integer k = 1; k <= count; ++k) {
                std::string bytes;
                ASSERT_TRUE(RVDecodeHexToString(lines[i + k], bytes));
                // Puts each low and high byte pair together, so 61 00 gives 0x0061. The casts to
                // Byte matter: a plain char such as E9 may be negative and would fill the high
                // bits when widened.
                for (size_t b = 0; b + 1 < bytes.size(); b += 2)
                    written.push_back(static_cast<char16_t>(static_cast<Byte>(bytes[b]) | static_cast<Byte>(bytes[b + 1]) << 8));
            }
        }
        // Steps over the header and its data lines to the next header. A wrong count would land on
        // a data line, where parsing or the text comparison fails.
        i += 1 + count;
    }
    EXPECT_EQ(written, expected);
    EXPECT_LT(textRecords, data.ItemCount());  // paragraphs of one style share records
    EXPECT_GT(checkpoints, 0);
}

namespace {

// A root that offers a document objects collection. Until a test fills Objects it returns null,
// which stands for a document without one.
class RvfwriteTObjectsRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    rtl::TCollection* GetDocObjects() override { return Objects.get(); }
    std::unique_ptr<rtl::TCollection> Objects;
};

}  // namespace

TEST(RVFWrite, DocumentObjectsAreWrittenWithTheirClassNames) {
    auto style = MakeStyle();
    RvfwriteTObjectsRoot data(style.get());
    data.Props.RVFOptions = Opts({rvfoSaveDocObjects});
    data.AddNL(u"a", 0, 0);
    rtl::TBytesStream none;
    ASSERT_TRUE(data.SaveRVFToStream(&none, false, 0, nullptr, nullptr, true));
    EXPECT_EQ(none.Bytes(), kHeadRvfwrite + "0 1 0 8 3 0\r\n6100\r\n");  // no collection
    data.Objects = std::make_unique<rtl::TCollection>(rtl::ClassOf<rtl::TCollectionItem>());
    rtl::TBytesStream empty;
    ASSERT_TRUE(data.SaveRVFToStream(&empty, false, 0, nullptr, nullptr, true));
    EXPECT_EQ(empty.Bytes(), kHeadRvfwrite + "0 1 0 8 3 0\r\n6100\r\n");  // an empty collection
    data.Objects->Add();
    std::string stream;
    {
        // The writer is expected to save the collection through this wrapper and not directly; the
        // check below confirms that the resulting stream contains the item's class name.
        TRVCollectionBuilder builder(nullptr, data.Objects.get());
        rtl::TBytesStream s;
        TRVWriter w(&s, 4096);
        w.WriteCollection(&builder);
        stream = s.Bytes();
    }
    EXPECT_NE(stream.find("TCollectionItem"), std::string::npos);
    rtl::TBytesStream text;
    ASSERT_TRUE(data.SaveRVFToStream(&text, false, 0, nullptr, nullptr, true));
    // As with a layout, the name line is empty and the second line holds the data in hexadecimal.
    EXPECT_EQ(text.Bytes(), kHeadRvfwrite + "-9 2 0 0 0 0 12\r\n\r\n" + RVEncodeBytesToHex(stream) + "\r\n0 1 0 8 3 0\r\n6100\r\n");
    // Not for a page.
    rtl::TBytesStream page;
    ASSERT_TRUE(data.SaveRVFToStreamEx(&page, rvfss_Page, 0, nullptr, nullptr, true));
    EXPECT_EQ(page.Bytes().find("-9 2 0 0 0 0 12"), std::string::npos);
}

// ---------------------------------------------------------------- selections, pages, progress

namespace {

// A root whose range for saving is set by the test, with a chosen sub-document on request.
class TRangeRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    // Returns the range as the test set it, whatever the scope, with no parts of drawn items. This
    // lets selections and pages be tested without a view or a formatted layout.
    void GetRangeForSaving(TRVFSaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override {
        StartItemNo = Range[0]; StartOffs = Range[1]; EndItemNo = Range[2]; EndOffs = Range[3];
        StartPart = nullptr; EndPart = nullptr;
        SelectedItem = Selected;
    }
    TCustomRVData* GetChosenRVData() override { return Chosen; }
    void DoBeforeSaving() override { ++BeforeSaving; }
    // In order: start item, start offset, end item, end offset. Text offsets count from 1 and the
    // end offset is the first character not taken, so {0, 2, 0, 4} on "abcdef" gives "bc".
    Integer Range[4] = {0, 0, 0, 0};
    TCustomRVItemInfo* Selected = nullptr;
    TCustomRVData* Chosen = nullptr;
    int BeforeSaving = 0;

    std::string Save(TRVFSaveScope Scope, TRVLayoutInfo* Layout = nullptr) {
        rtl::TBytesStream s;
        Ok = SaveRVFToStreamEx(&s, Scope, 0, nullptr, Layout, true);
        return s.Bytes();
    }
    bool Ok = false;
};

// A list-marker kind that writes a one-line record.
class TMarkerItem : public TCustomRVItemInfo {
public:
    // The style number is what makes this item a list marker to the writer, which looks for one
    // when a selection starts further on in the paragraph.
    explicit TMarkerItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsListMarker; }
    RV_ITEM_CLASS(TMarkerItem)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&, bool) override {
        RVWriteLine(Stream, "-11 0 " + std::to_string(AParaNo) + " 0 0 0");
    }
};

// An item that saves its own partial selection.
class TSelfSavingItem : public TCustomRVItemInfo {
public:
    explicit TSelfSavingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -79; }
    RV_ITEM_CLASS(TSelfSavingItem)
    void SaveRVFSelection(rtl::TStream* Stream, TCustomRVData*, Integer ItemNo, Integer AParaNo) override {
        // Not a valid record on purpose: the line shows the arguments received and cannot be
        // mistaken for output of the writer.
        RVWriteLine(Stream, "own selection " + std::to_string(ItemNo) + " " + std::to_string(AParaNo));
    }
};

}  // namespace

TEST(RVFWrite, SelectionsWriteTheSelectedCharacters) {
    auto style = MakeStyle();
    // A selection that starts inside an item is written as a continuation, paragraph -1 and
    // options 9, because its paragraph's beginning is not selected. In the second row "ef" is such
    // a part, while "g" and "h" start paragraphs of their own and keep number 1 and options 8.
    struct Case {
        const char* name;
        Integer range[4];
        std::string items;
    } cases[] = {
        {"inside one item: characters 2 and 3, continuing the paragraph", {0, 2, 0, 4},
         "0 1 -1 9 3 0\r\n62006300\r\n"},
        {"from the middle of the first to the middle of the last", {0, 5, 2, 2},
         "0 1 -1 9 3 0\r\n65006600\r\n0 1 1 8 3 \"t\"\r\n6700\r\n-2 1 0 0 0 0 0 0\r\nc\r\n0 1 1 8 3 0\r\n6800\r\n"},
        {"whole items", {1, 1, 2, 3}, "0 1 1 8 3 \"t\"\r\n6700\r\n-2 1 0 0 0 0 0 0\r\nc\r\n0 1 1 8 3 0\r\n68006900\r\n"},
    };
    for (const auto& c : cases) {
        TRangeRoot d(style.get());
        d.Props.RVFOptions = Opts();
        d.AddNL(u"abcdef", 0, 0);
        d.AddNLTag(u"g", 0, 1, u"t");
        d.AddNamedCheckpoint(u"c");
        d.AddNL(u"hi", 0, 1);
        // Range belongs to the document, so it is set after the items are added and before the
        // save.
        std::copy(std::begin(c.range), std::end(c.range), d.Range);
        EXPECT_EQ(d.Save(rvfss_Selection), kHeadRvfwrite + c.items) << c.name;
        EXPECT_TRUE(d.Ok);
        EXPECT_EQ(d.BeforeSaving, 0) << c.name;  // not for a selection
    }
}

TEST(RVFWrite, SelectionInsideAListParagraphWritesTheMarkerFirst) {
    auto style = MakeStyle();
    TRangeRoot d(style.get());
    d.Props.RVFOptions = Opts();
    auto* marker = new TMarkerItem(&d);
    marker->ParaNo = 2;
    d.AddItem(u"", marker);
    d.AddNL(u"ab", 0, -1);
    d.AddNLTag(u"c", 1, -1, u"x");
    d.GetItem(2)->Hint = u"h";
    // Takes the whole of item 2, "c", which sits in the marker's paragraph but after the marker.
    d.Range[0] = 2; d.Range[1] = 1; d.Range[2] = 2; d.Range[3] = 2;
    // The first selected item continues the marker's paragraph and has no tail.
    EXPECT_EQ(d.Save(rvfss_Selection), kHeadRvfwrite + "-11 0 2 0 0 0\r\n1 1 -1 9 3 \"x\"\r\n6300\r\n");
    // Starting at the marker's paragraph start: no marker ahead.
    d.Range[0] = 0; d.Range[1] = 0;
    // Now the marker is written once, as an ordinary first item. The hint "h" comes back as well,
    // since "c" is no longer the first selected item.
    std::string out = d.Save(rvfss_Selection);
    EXPECT_EQ(out, kHeadRvfwrite + "-11 0 2 0 0 0\r\n0 1 -1 9 3 0\r\n61006200\r\n1 1 -1 9 3 \"x\" \"h\"\r\n6300\r\n");
}

TEST(RVFWrite, AnItemThatSavesItsOwnSelectionEndsTheWriter) {
    auto style = MakeStyle();
    TRangeRoot d(style.get());
    d.Props.RVFOptions = Opts();
    d.AddNL(u"a", 0, 0);
    auto* item = new TSelfSavingItem(&d);
    item->ParaNo = 2;
    d.AddItem(u"", item);
    d.Selected = item;
    // The range covers the item alone, so "a" stays out. The item gets -1 as its number and its
    // own paragraph 2, and the writer adds nothing after it.
    d.Range[0] = 1; d.Range[2] = 1; d.Range[3] = 1;
    EXPECT_EQ(d.Save(rvfss_Selection), kHeadRvfwrite + "own selection -1 2\r\n");
    EXPECT_TRUE(d.Ok);
}

TEST(RVFWrite, ASelectionInASubDocumentIsWrittenByIt) {
    auto style = MakeStyle();
    TRangeRoot d(style.get());
    d.Props.RVFOptions = Opts({rvfoSaveTextStyles});
    auto* owner = new RvfwriteTSubDocItem(&d);
    owner->Sub.AddNL(u"in", 1, 0);
    d.AddItem(u"", owner);
    // Saving the selection goes to the chosen sub-document; the root's items and Range do not show
    // in the expected items.
    d.Chosen = &owner->Sub;
    std::string out = d.Save(rvfss_Selection);
    // The root's own records, then the sub-document's: its version record and items, as no root.
    const std::string tail = "-8 1 3 2\r\n1 1 0 8 3 0\r\n69006E00\r\n";
    // Guards the subtraction below: sizes are unsigned, so a shorter output would wrap round and
    // make substr throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(0, kHeadRvfwrite.size()), kHeadRvfwrite);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("-9 2 0 0 0 0 1\r\n"), std::string::npos);
}

TEST(RVFWrite, PageRangeInsideParagraphsMarksTheLayout) {
    auto style = MakeStyle();
    TRangeRoot d(style.get());
    d.Props.RVFOptions = Opts({rvfoSaveLayout});
    d.AddNL(u"abc", 0, 0);
    d.AddNL(u"def", 0, -1);
    d.AddNL(u"gh", 0, -1);
    // From the second character of "def" up to the second of "gh", which gives "ef" and "g". All
    // three items form one paragraph, so the page both starts and ends inside it and both flags
    // must be set.
    d.Range[0] = 1; d.Range[1] = 2; d.Range[2] = 2; d.Range[3] = 2;
    TRVLayoutInfo l;
    std::string out = d.Save(rvfss_Page, &l);
    EXPECT_EQ(l.FirstParaAborted, 1);
    EXPECT_EQ(l.LastParaAborted, 1);
    // Called once for a page, unlike for a selection, where the count stays 0.
    EXPECT_EQ(d.BeforeSaving, 1);
    // Page scopes keep the item's own ParaNo on the partial records.
    EXPECT_NE(out.find("0 1 0 9 3 0\r\n65006600\r\n0 1 0 9 3 0\r\n6700\r\n"), std::string::npos) << out;
}

TEST(RVFWrite, ProgressIsReportedForLongDocumentsOnly) {
    // Two sizes on either side of the threshold: 1000 items make 999 steps and stay silent, 1002
    // make 1001 and report.
    for (int n : {1000, 1002}) {
        RvfwriteDoc d;
        std::vector<int> stages;
        std::vector<int> percents;
        d.Data.Events.OnProgress = [&](TRVLongOperation Op, TRVProgressStage Stage, Byte Percent) {
            EXPECT_EQ(Op, rvloRVFWrite);
            stages.push_back(Stage);
            if (Stage == rvpstgRunning) percents.push_back(Percent);
        };
        // Alternating text styles keep neighbours from sharing a record, so each item is written
        // separately.
        for (int i = 0; i < n; ++i) d.Data.AddNL(u"x", i % 2, 0);
        d.Save();
        ASSERT_TRUE(d.Ok);
        if (n == 1000) {
            EXPECT_TRUE(stages.empty());  // 999 steps
        } else {
            // At least one start, one running and one end report, which also makes front() and
            // back() valid below.
            ASSERT_GE(stages.size(), 3u);
            EXPECT_EQ(stages.front(), rvpstgStarting);
            EXPECT_EQ(stages.back(), rvpstgEnding);
            // A thousand and one steps come down to 100 running reports, so the handler is called
            // when the percentage changes and not for each item.
            EXPECT_EQ(percents.size(), 100u);  // once per whole percent
            EXPECT_EQ(percents.back(), 100);
        }
    }
}
