// Picture items: construction through the factory and the container, sizes (never decoding),
// numbered properties, RVF records in the text and binary forms with the picture bytes unchanged,
// pictures saved without their body, damaged pictures, painting with thumbnails, printing, and
// one rendered image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGrInFM.h"
#include "foundation/fmxRVThumbMaker.h"
#include "rtl/SysUtils.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// A file that cannot be opened gives an empty string and no exception, because the stream iterator
// of an unopened file is at its end at once.
std::string Fixture(const std::string& name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A picture decoded from a fixture file (it keeps the file's bytes).
TRVGraphicFM* LoadPicture(const std::string& name) {
    // The handler reads from a byte stream, not from a path, so the whole file is loaded first.
    // release() gives up ownership: the raw pointer goes to an item, which frees the picture
    // unless it is marked as shared.
    rtl::TBytesStream s(Fixture(name));
    return RVGetGraphicHandler()->LoadFromStream(&s).release();
}

// The caller gets a raw pointer it has to pass on, usually to Add. The pixels are left as created,
// that is transparent, which PrintingAndPrintToBitmap depends on.
TRVGraphicFM* Blank(int w, int h) { return TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(w, h)).release(); }

// Writes the picture back out through its holder, so that a test can compare the result byte by
// byte with the fixture or with another item's picture.
std::string HolderBytes(TRVGraphicItemInfo& p) {
    rtl::TBytesStream s;
    p.GraphicHolder->SaveToStream(&s, false);
    return s.Bytes();
}

// Passed by address to the interface factory in SetUp, hence a free function without parameters.
std::unique_ptr<TRVGraphicInterface> PictureitemsMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// One RVF record split into its lines; in the binary form the last "line" is the block's bytes.
struct PictureitemsRecord {
    // The text before the first line break. Its first number is the item style, its second the
    // number of lines that follow, its fifth field the picture's form: 0 for hex text, 1 for no
    // body, 2 for binary.
    std::string header;
    std::vector<std::string> lines;
};

// Cuts a record by the line count in its own header. With binaryLast the last entry is taken by
// its length prefix and not by a line break, since picture bytes may themselves contain CR LF.
PictureitemsRecord Split(const std::string& bytes, bool binaryLast) {
    PictureitemsRecord r;
    size_t pos = bytes.find("\r\n");
    r.header = bytes.substr(0, pos);
    pos += 2;
    std::istringstream hs(r.header);
    int style = 0, count = 0;
    hs >> style >> count;
    for (int i = 0; i < count; ++i) {
        if (binaryLast && i == count - 1) {
            // The block starts with a four-byte length, lowest byte first: 05 01 00 00 gives 5 +
            // 256 = 261. The uint8_t casts stop bytes of 0x80 and above from being sign-extended,
            // and the uint32_t cast keeps the top byte from being shifted into the sign bit of an
            // int.
            const uint32_t n = uint8_t(bytes[pos]) | uint8_t(bytes[pos + 1]) << 8 | uint8_t(bytes[pos + 2]) << 16 |
                               uint32_t(uint8_t(bytes[pos + 3])) << 24;
            r.lines.push_back(bytes.substr(pos + 4, n));
            // No line break follows the binary block, so the position moves by the prefix and the
            // data alone, while a text line below also skips its two-byte break.
            pos += 4 + n;
        } else {
            size_t e = bytes.find("\r\n", pos);
            r.lines.push_back(bytes.substr(pos, e - pos));
            pos = e + 2;
        }
    }
    // Catches a header whose line count is smaller than what was really written, as the extra
    // lines would otherwise go unnoticed.
    EXPECT_EQ(pos, bytes.size()) << "nothing after the record";
    return r;
}

// Gives the tests a style whose drawing interface writes a log, and an empty document using that
// style. Add puts pictures into the document, SaveRVF turns one item into record bytes, and Load
// feeds a split record to a new item outside the document.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemGraphicInitialization();
        RVRegisterSvgGraphicClass();
        // The test interface is installed just for the moment the style is asked for its own, and
        // nullptr is put back right after. Styles made later in a test, such as realStyle in
        // RenderedImage, therefore draw for real.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(PictureitemsMakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // GI without checking it.
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    void TearDown() override {
        // The document goes before the thumbnail maker, so no item that may still hold a thumbnail
        // outlives the maker. The style, which the document points to, is destroyed later with the
        // fixture.
        doc.reset();
        RVFreeThumbnailMaker();
    }
    // The new item is the last one in the document, which is how it is found again. The document
    // owns it, so the returned pointer is dead after doc->Clear(). A null gr is allowed and makes
    // a picture item without a picture.
    TRVGraphicItemInfo* Add(TRVGraphicFM* gr, TRVVAlign align = rvvaBaseline, const char* name = "pic") {
        doc->AddPictureEx(doctest::U(name), gr, 0, align);
        return static_cast<TRVGraphicItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
    }
    // Both options are switched explicitly on or off because they stay in the document between
    // calls; a text save after a binary one would otherwise still be binary. The item must belong
    // to doc, since its number is looked up there.
    std::string SaveRVF(TRVGraphicItemInfo* p, bool binary, bool body = true) {
        if (binary) doc->Props.RVFOptions.Include(rvfoSaveBinary);
        else doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
        if (body) doc->Props.RVFOptions.Include(rvfoSavePicturesBody);
        else doc->Props.RVFOptions.Exclude(rvfoSavePicturesBody);
        rtl::TBytesStream s;
        p->SaveRVF(&s, doc.get(), doc->GetItemNo(p), p->ParaNo, "", false);
        return s.Bytes();
    }
    // Feeds the record's lines to a new item of the same kind; answers the last ReadRVFLine.
    bool Load(const PictureitemsRecord& r, int readType, std::unique_ptr<TRVGraphicItemInfo>& out, int styleNo = rvsPicture) {
        // Replaces whatever out held, so one pointer can serve several loads. The new item uses
        // doc for options, events and warnings but is not inserted into it, and the caller's
        // unique_ptr frees it.
        out.reset(static_cast<TRVGraphicItemInfo*>(RVCreateItem(styleNo, doc.get())));
        const char* p = r.header.c_str();
        Integer v = 0;
        // Skips style, line count, three numbers and the tag, which leaves p at the part the item
        // parses itself. For -3 3 0 0 0 "tg" 4 the remaining tail is 4, the vertical alignment.
        for (int i = 0; i < 6; ++i) {
            TRVRawByteString tok;
            RVParseToken(p, tok);
        }
        bool used = false;
        EXPECT_TRUE(out->ReadRVFHeaderTail(p, doc.get(), true, used));
        (void)v;
        TRVRawByteString name;
        // The name, mode and state are passed by reference and live across the whole loop, because
        // the item parses line by line and keeps its progress in them.
        TRVFReadMode mode = rmText;
        TRVFReadState state = rstData;
        bool ok = true;
        const int n = static_cast<int>(r.lines.size());
        // Reading stops at the first line the item refuses, so a false answer means that the rest
        // of the record was not looked at.
        for (int i = 0; i < n && ok; ++i) {
            // Before the last line of a binary record the item must have announced that raw bytes
            // come next; a document reader needs this to stop looking for line breaks.
            if (readType == 2 && i == n - 1) EXPECT_EQ(mode, rmBeforeBinary);
            ok = out->ReadRVFLine(r.lines[i], doc.get(), static_cast<TRVFReadMode>(readType), i, n, name, mode, state,
                true, true, used, 96);
        }
        return ok;
    }

    // Declared before doc so that it is destroyed after it, as the document keeps a pointer to the
    // style.
    std::unique_ptr<TRVStyle> style;
    // Borrowed from the style and not to be deleted here.
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

// Checks that the factory picks the right class for a style number, then what the container stores
// for plain and hot pictures and when changing a picture asks for a new layout.
TEST_F(Pictures, FactoryAndContainer) {
    std::unique_ptr<TCustomRVItemInfo> p(RVCreateItem(rvsPicture, doc.get()));
    std::unique_ptr<TCustomRVItemInfo> h(RVCreateItem(rvsHotPicture, doc.get()));
    ASSERT_NE(dynamic_cast<TRVGraphicItemInfo*>(p.get()), nullptr);
    ASSERT_NE(dynamic_cast<TRVHotGraphicItemInfo*>(h.get()), nullptr);
    EXPECT_EQ(h->StyleNo, rvsHotPicture);
    EXPECT_TRUE(h->GetBoolValueEx(rvbpJump, style.get()));
    EXPECT_FALSE(p->GetBoolValueEx(rvbpJump, style.get()));
    EXPECT_FALSE(p->GetBoolValueEx(rvbpPrintToBMP, style.get()));
    EXPECT_TRUE(p->GetBoolValueEx(rvbpPrintToBMPIfNoMetafiles, style.get()));

    doc->AddNL(u"text", 0, 0);
    TRVGraphicFM* gr = Blank(6, 4);
    // Paragraph -1 continues the current paragraph, which the dump shows as "cont", while 1 in the
    // next call starts a new one. The last two arguments are the display size: 30 wide, and 0 high
    // for the picture's own height.
    doc->AddPicture(u"first", gr, -1, rvvaAbsMiddle, u"t1", 30, 0);
    doc->AddHotPictureTag(u"second", Blank(2, 2), 1, rvvaRight, u"t2");
    EXPECT_EQ(doctest::DumpDocument(doc.get()),
        "text s0 p0 para \"text\"\n"
        "picture s-3 p0 cont tag=\"t1\" \"first\"\n"
        "hotpicture s-10 p1 para tag=\"t2\" \"second\"\n");
    auto* pic = static_cast<TRVGraphicItemInfo*>(doc->GetItem(1));
    EXPECT_EQ(pic->ImageWidth, 30);
    EXPECT_EQ(pic->ImageHeight, 0);
    // Alignment to the right side is what makes a picture float; no separate flag is set.
    EXPECT_TRUE(doc->GetItem(2)->GetBoolValue(rvbpFloating));

    TRVUnicodeString name;
    TRVGraphicFM* got = nullptr;
    TRVVAlign align = rvvaBaseline;
    TRVTag tag;
    doc->GetPictureInfo(2, name, got, align, tag);  // a hot picture is a picture
    EXPECT_EQ(name, u"second");
    EXPECT_EQ(align, rvvaRight);
    EXPECT_EQ(tag, u"t2");
    // Item 0 is text. Asking it for picture data is an error and throws, rather than leaving the
    // output arguments with old values.
    EXPECT_THROW(doc->GetPictureInfo(0, name, got, align, tag), ERodoVudaError);
    EXPECT_THROW(doc->GetItemVAlign(0), ERodoVudaError);
    EXPECT_EQ(doc->GetItemVAlign(1), rvvaAbsMiddle);

    // same size, same alignment: no reformatting needed
    EXPECT_FALSE(doc->SetPictureInfo(1, u"renamed", Blank(6, 4), rvvaAbsMiddle, u"t1"));
    // The answer false above concerns the layout alone: the new name has been stored all the same.
    EXPECT_EQ(doc->GetItemText(1), u"renamed");
    // The picture's own width goes from 6 to 7, and that is enough to ask for a new layout.
    EXPECT_TRUE(doc->SetPictureInfo(1, u"renamed", Blank(7, 4), rvvaAbsMiddle, u"t1"));
    // The item is given the picture it already holds, so it must not free it as the old one. Here
    // just the alignment and the tag differ, and the alignment makes the answer true.
    EXPECT_TRUE(doc->SetPictureInfo(1, u"renamed", pic->Image(), rvvaMiddle, u"t9"));
    EXPECT_EQ(doc->GetItemTag(1), u"t9");
}

// A positive display size wins over the picture's own size, separately for width and height; zero
// or a negative value falls back to the picture. The result is then scaled from 96 to the
// requested pixels per inch.
TEST_F(Pictures, SizesFollowTheRulesWithoutDecoding) {
    TRVGraphicItemInfo* p = Add(Blank(60, 40));
    p->Spacing = 2;
    p->BorderWidth = 1;
    p->OuterHSpacing = 3;
    p->OuterVSpacing = 0;
    // iw and ih are the display sizes set on the item; w and h are the pixels expected at ppi.
    struct Case {
        TRVStyleLength iw, ih;
        float ppi;
        Integer w, h;
    };
    // At 192 ppi the 60x40 picture doubles to 120x80. A width of 30 alone leaves the height at 40:
    // the proportions are not kept.
    for (const Case& c : {Case{0, 0, 96, 60, 40}, Case{-5, -1, 96, 60, 40}, Case{0, 0, 192, 120, 80},
             Case{30, 0, 96, 30, 40}, Case{0, 10, 96, 60, 10}, Case{25, 25, 48, 12, 12} /* 12.5: halves to even */}) {
        p->ImageWidth = c.iw;
        p->ImageHeight = c.ih;
        EXPECT_EQ(p->GetImageWidth(style.get(), c.ppi), c.w) << c.iw << "x" << c.ih << "@" << c.ppi;
        EXPECT_EQ(p->GetImageHeight(style.get(), c.ppi), c.h) << c.iw << "x" << c.ih << "@" << c.ppi;
    }
    p->ImageWidth = p->ImageHeight = 0;
    // Both sides add spacing 2, border 1 and outer spacing 3, so 60 + 2 * 6 = 72. Vertically the
    // outer spacing is 0, which gives 40 + 2 * 3 = 46.
    EXPECT_FLOAT_EQ(p->GetWidth(style.get(), 1, 96), 60 + 2 * 6);
    EXPECT_FLOAT_EQ(p->GetHeight(style.get(), 1, 96), 40 + 2 * 3);
    TRVScreenAndDevice sad;
    // The two resolutions differ on purpose of the check: 60 * 192 / 96 and 40 * 288 / 96 are both
    // 120, whereas mixed-up axes would give 180 and 80. The surroundings scale likewise, 6 to 12
    // across and 3 to 9 down.
    sad.ppixDevice = 192;
    sad.ppiyDevice = 288;
    EXPECT_EQ(p->GetImageWidthEx(style.get(), &sad, 96), 120);
    EXPECT_EQ(p->GetImageHeightEx(style.get(), &sad, 96), 120);
    EXPECT_FLOAT_EQ(p->GetWidthEx(style.get(), &sad, 1, 96), 120 + 2 * 12);
    EXPECT_FLOAT_EQ(p->GetHeightEx(style.get(), &sad, 1, 96), 120 + 2 * 9);

    // An encoded picture reports its size without being decoded.
    doc->Props.GetGraphicCache()->MaxCount = 3;
    TRVGraphicItemInfo* first = Add(LoadPicture("tiny.png"));
    // With room for three decoded pictures, four more additions push the PNG out and leave it in
    // its encoded form.
    for (int i = 0; i < 4; ++i) Add(Blank(2, 2));
    // GetGraphicAsIs answers what is there without decoding, unlike GetGraphic. If the picture
    // were still decoded here, the checks below would prove nothing, hence the ASSERT.
    ASSERT_EQ(first->GraphicHolder->GetGraphicAsIs(), nullptr) << "pushed out of the cache";
    EXPECT_EQ(first->GetImageWidth(style.get(), 96), 6);
    EXPECT_EQ(first->GetImageHeight(style.get(), 96), 4);
    EXPECT_TRUE(first->GetBoolValue(rvbpValid));
    // Neither the two size queries nor the validity query above may have decoded the picture as a
    // side effect.
    EXPECT_EQ(first->GraphicHolder->GetGraphicAsIs(), nullptr) << "still not decoded";
}

// Properties set by number must come back by number and reach the same state as the item's own
// fields. The three transparency numbers are refused by a picture item in both directions.
TEST_F(Pictures, NumberedProperties) {
    TRVGraphicItemInfo* p = Add(Blank(3, 3));
    for (TRVExtraItemProperty prop : {rvepTransparent, rvepTransparentMode, rvepTransparentColor}) {
        Integer v = 0;
        EXPECT_FALSE(p->SetExtraIntProperty(prop, 1));
        EXPECT_FALSE(p->GetExtraIntProperty(prop, v));
    }
    struct Case {
        TRVExtraItemProperty prop;
        Integer value;
    };
    for (const Case& c : {Case{rvepImageWidth, 17}, Case{rvepImageHeight, 19}, Case{rvepMinHeightOnPage, 5},
             Case{rvepResizable, 0}, Case{rvepNoHTMLImageSize, 1}, Case{rvepAnimationInterval, 40},
             Case{rvepShared, 1}, Case{rvepSmoothScaling, 0}, Case{rvepSpacing, 7}}) {
        EXPECT_TRUE(p->SetExtraIntProperty(c.prop, c.value)) << c.prop;
        // Starts at -1, which is none of the expected values, so a getter that answers true
        // without writing the value is caught.
        Integer v = -1;
        EXPECT_TRUE(p->GetExtraIntProperty(c.prop, v));
        EXPECT_EQ(v, c.value) << c.prop;
    }
    // The loop set rvepResizable to 0, and the boolean view of the item must agree with the
    // numbered one.
    EXPECT_FALSE(p->GetBoolValue(rvbpResizable));
    // The loop also marked the item as shared. This is undone so that the item again owns its
    // picture and frees it with the document.
    p->SetShared(false);
    EXPECT_TRUE(p->SetExtraStrProperty(rvespAlt, u"alt"));
    TRVUnicodeString s;
    EXPECT_TRUE(p->GetExtraStrProperty(rvespAlt, s));
    EXPECT_EQ(s, u"alt");
    EXPECT_TRUE(p->SetExtraStrProperty(rvespImageFileName, u"a.png"));
    EXPECT_EQ(p->ImageFileName, u"a.png");
}

// Assign takes over the picture and its settings but leaves the target's animation interval alone:
// b keeps 7 although a has 100.
TEST_F(Pictures, AssignCopiesButKeepsInterval) {
    TRVGraphicItemInfo* a = Add(LoadPicture("tiny.png"));
    a->Alt = u"alt";
    a->ImageFileName = u"f.png";
    a->ImageWidth = 12;
    a->ImageHeight = 8;
    a->NoHTMLImageSize = true;
    a->Interval = 100;
    a->VAlign = rvvaAbsTop;
    // The document is needed because switching smoothing off also frees a thumbnail, which is
    // registered in the document's thumbnail cache.
    a->SetSmoothScaling(false, doc.get());
    TRVGraphicItemInfo b(doc.get());
    b.Interval = 7;
    b.Assign(a);
    EXPECT_EQ(b.Interval, 7);
    EXPECT_EQ(b.Alt, u"alt");
    EXPECT_EQ(b.ImageFileName, u"f.png");
    EXPECT_EQ(b.ImageWidth, 12);
    EXPECT_EQ(b.ImageHeight, 8);
    EXPECT_TRUE(b.NoHTMLImageSize);
    EXPECT_FALSE(b.SmoothScaling());
    EXPECT_EQ(b.VAlign, rvvaAbsTop);
    EXPECT_EQ(HolderBytes(b), Fixture("tiny.png"));
    // Equal bytes but different objects: the copy is a real one, so both items can free their
    // pictures independently.
    EXPECT_NE(b.GraphicHolder->GetGraphic(), a->GraphicHolder->GetGraphic());
}

TEST_F(Pictures, RVFTextRecord) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"), rvvaAbsMiddle, "my pic");
    p->Tag = u"tg";
    const std::string bytes = SaveRVF(p, false);
    PictureitemsRecord r = Split(bytes, false);
    // Three lines follow: name, picture type and hex data. The final 4 is the alignment
    // rvvaAbsMiddle; rvvaBaseline is written as 0 in the other tests.
    EXPECT_EQ(r.header, "-3 3 0 0 0 \"tg\" 4");
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "my pic");
    EXPECT_EQ(r.lines[1], "png");
    TRVRawByteString expectedHex;
    EXPECT_EQ(r.lines[2], RVEncodeBytesToHex(Fixture("tiny.png")));

    p->ImageWidth = 12;
    p->Alt = u"two\nlines";
    p->SetSmoothScaling(false, doc.get());
    p->Hidden = true;
    // The same item now has four settings that differ from the defaults, so the count grows from 3
    // to 7. Settings at their default are not written at all, as the first record shows.
    r = Split(SaveRVF(p, false), false);
    EXPECT_EQ(r.header, "-3 7 0 0 0 \"tg\" 4");
    // The range leaves out the name and type in front and the picture data at the end. The line
    // break inside the alternative text is stored as character 2, because a real one would end the
    // record line.
    EXPECT_EQ(std::vector<std::string>(r.lines.begin() + 2, r.lines.end() - 1),
        (std::vector<std::string>{"hidden=1", "width=12", "alt=two\x02lines", "smoothscaling=0"}));

    std::unique_ptr<TRVGraphicItemInfo> back;
    ASSERT_TRUE(Load(r, 0, back));
    EXPECT_EQ(back->ItemText, u"my pic");
    EXPECT_EQ(back->VAlign, rvvaAbsMiddle);
    EXPECT_EQ(back->ImageWidth, 12);
    EXPECT_EQ(back->Alt, u"two\nlines");
    EXPECT_FALSE(back->SmoothScaling());
    EXPECT_TRUE(back->Hidden);
    EXPECT_EQ(HolderBytes(*back), Fixture("tiny.png"));
    EXPECT_EQ(back->GraphicHolder->GetGraphicType(), rvgtPNG);
}

// Whatever the picture's format, its encoded bytes must survive both record forms unchanged,
// without being decoded and encoded again.
TEST_F(Pictures, RVFBinaryRecordsOfEveryKind) {
    for (const char* name : {"tiny.png", "tiny.jpg", "tiny.bmp", "tiny.gif", "tiny.svg", "tiny.webp", "tiny.ico"}) {
        TRVGraphicItemInfo* p = Add(LoadPicture(name));
        p->OuterHSpacing = 2;
        const std::string original = HolderBytes(*p);
        ASSERT_FALSE(original.empty()) << name;
        for (bool binary : {true, false}) {
            PictureitemsRecord r = Split(SaveRVF(p, binary), binary);
            // The four lines are name, type, the single outer spacing property and the picture.
            // The fifth field tells the reader which form the last line has, and the matching
            // readType is passed to Load below.
            EXPECT_EQ(r.header, std::string("-3 4 0 0 ") + (binary ? "2" : "0") + " 0 0") << name;
            std::unique_ptr<TRVGraphicItemInfo> back;
            ASSERT_TRUE(Load(r, binary ? 2 : 0, back)) << name;
            EXPECT_EQ(HolderBytes(*back), original) << name << (binary ? " binary" : " text");
            EXPECT_EQ(back->OuterHSpacing, 2);
        }
    }
}

// Without a body neither the type nor the picture is written, so two lines remain: the name and
// one property. On reading, the name is what the application gets to find the picture again.
TEST_F(Pictures, RVFWithoutBodyAsksTheApplication) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"), rvvaBaseline, "logo");
    p->Alt = u"a";
    PictureitemsRecord r = Split(SaveRVF(p, false, false), false);
    EXPECT_EQ(r.header, "-3 2 0 0 1 0 0");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"logo", "alt=a"}));
    std::string asked;
    // The handler returns a newly made picture that the item takes over. Its width of 5, against 6
    // in the fixture, proves where the item's picture came from.
    doc->Events.OnRVFPictureNeeded = [&](const TRVUnicodeString& n, TCustomRVItemInfo*) {
        asked = rtl::ToUTF8(n);
        return Blank(5, 5);
    };
    std::unique_ptr<TRVGraphicItemInfo> back;
    ASSERT_TRUE(Load(r, 1, back));
    EXPECT_EQ(asked, "logo");
    EXPECT_EQ(back->Alt, u"a");
    EXPECT_EQ(back->GetImageWidth(style.get(), 96), 5);
    // With nobody to ask, the record still reads successfully; the item is merely left without a
    // valid picture.
    doc->Events.OnRVFPictureNeeded = nullptr;
    ASSERT_TRUE(Load(r, 1, back));
    EXPECT_FALSE(back->GetBoolValue(rvbpValid));
    // saved again with bodies, an empty picture stays empty and loads back
    TRVGraphicItemInfo* empty = Add(nullptr);
    PictureitemsRecord e = Split(SaveRVF(empty, false), false);
    ASSERT_TRUE(Load(e, 0, back));
    EXPECT_FALSE(back->GetBoolValue(rvbpValid));
}

// A document read from RVF leaves out a picture item without a picture (one saved while empty,
// or saved without bodies and not supplied by the application), and says so in its warnings:
// the read succeeds, but it is not taken for a whole one.
TEST_F(Pictures, DocumentReadLeavingOutAnEmptyPictureWarns) {
    // Runs once for a picture saved while empty and once for a save without bodies; both must end
    // in the same way.
    for (bool body : {true, false}) {
        SCOPED_TRACE(body);
        doctest::TRVTestRootData src(style.get());
        src.AddNL(u"before", 0, 0);
        // The picture stands between two texts, so three items are saved and two come back, which
        // also shows that reading goes on after the item that was dropped.
        src.AddPicture(u"empty", nullptr, -1, rvvaBaseline, {}, 0, 0);
        src.AddNL(u"after", 0, -1);
        if (body)
            src.Props.RVFOptions.Include(rvfoSavePicturesBody);
        else
            src.Props.RVFOptions.Exclude(rvfoSavePicturesBody);
        rtl::TBytesStream saved;
        ASSERT_TRUE(src.SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        doctest::TRVTestRootData back(style.get());
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        ASSERT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
        EXPECT_EQ(back.ItemCount(), 2);
        EXPECT_TRUE(back.Props.RVFWarnings.Contains(rvfwInvalidPicture));
        // A whole picture gives no warning.
        doctest::TRVTestRootData whole(style.get());
        whole.AddPicture(u"p", LoadPicture("tiny.png"), 0, rvvaBaseline, {}, 0, 0);
        rtl::TBytesStream saved2;
        ASSERT_TRUE(whole.SaveRVFToStream(&saved2, false, 0, nullptr, nullptr, false));
        rtl::TBytesStream in2(saved2.Bytes());
        // Loads into the same document that just held two items and a warning. The single item and
        // the empty warnings afterwards show that a load replaces the content and starts with
        // fresh warnings.
        ASSERT_TRUE(back.LoadRVFFromStream(&in2, color, nullptr, nullptr));
        EXPECT_EQ(back.ItemCount(), 1);
        EXPECT_TRUE(back.Props.RVFWarnings.Empty());
    }
}

TEST_F(Pictures, DamagedPictureGivesPlaceholderAndWarnings) {
    // The Blank picture is destroyed at the end of this statement, so the style has to keep a copy
    // of it and not the pointer.
    style->InvalidPicture()->SetGraphic(std::unique_ptr<TRVGraphicFM>(Blank(3, 3)).get());
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"));
    PictureitemsRecord r = Split(SaveRVF(p, false), false);
    // Three kinds of damage: characters that are not hex digits, valid hex whose three bytes ABC
    // are no picture, and half a byte.
    for (const std::string& bad : {std::string("ZZ"), std::string("414243"), std::string("0")}) {
        r.lines.back() = bad;
        for (bool ignore : {false, true}) {
            // Warnings add up in the document, so without this reset a later pass would be
            // satisfied by the warnings of an earlier one.
            doc->Props.RVFWarnings = {};
            if (ignore) doc->Props.RVFOptions.Include(rvfoIgnoreUnknownPicFmt);
            else doc->Props.RVFOptions.Exclude(rvfoIgnoreUnknownPicFmt);
            std::unique_ptr<TRVGraphicItemInfo> back;
            // The option decides just whether reading goes on: Load answers false without it and
            // true with it, while both warnings and the placeholder are expected either way.
            EXPECT_EQ(Load(r, 0, back), ignore) << bad;
            EXPECT_TRUE(doc->Props.RVFWarnings.Contains(rvfwInvalidPicture)) << bad;
            EXPECT_TRUE(doc->Props.RVFWarnings.Contains(rvfwUnknownPicFmt)) << bad;
            // The placeholder is 3 pixels wide and the undamaged picture 6, so the width tells
            // which of them the item holds.
            EXPECT_EQ(back->GetImageWidth(style.get(), 96), 3) << "the placeholder";
        }
    }
}

TEST_F(Pictures, SharedRecordStillOwnsThePictureItRead) {
    TRVGraphicFM* mine = LoadPicture("tiny.png");
    TRVGraphicItemInfo* p = Add(mine);
    // From here the item no longer owns the picture, which is why the test itself deletes it at
    // the end.
    p->SetShared(true);
    PictureitemsRecord r = Split(SaveRVF(p, true), true);
    EXPECT_EQ(r.lines[2], "shared=1");
    std::unique_ptr<TRVGraphicItemInfo> back;
    ASSERT_TRUE(Load(r, 2, back));
    // The flag is in the record but is switched off after reading: the picture was created by the
    // reader, and nobody else could free it.
    EXPECT_FALSE(back->Shared());  // freed with the item: no leak
    EXPECT_EQ(HolderBytes(*back), Fixture("tiny.png"));
    // The item still points to the picture, so the document is cleared before the picture is
    // deleted.
    doc->Clear();
    delete mine;
}

// The test interface writes drawing calls as text, so exact coordinates can be checked without
// rendering. A picture at its own size uses DrawGraphic, a resized one StretchDrawGraphic.
TEST_F(Pictures, PaintingTraces) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    TRVGraphicItemInfo* p = Add(Blank(20, 10));
    p->Spacing = 2;
    p->Paint(5, 6, cv, 0, nullptr, doc.get(), false, false);
    // The item is painted at 5,6 and a spacing of 2 moves the picture to 7,8.
    EXPECT_EQ(GI->LogText(), "DrawGraphic 7,8 20x10 smooth\n");
    // The log keeps growing across Paint calls, so it is emptied before the next exact comparison.
    GI->ClearLog();
    p->ImageWidth = 40;
    p->BorderWidth = 1;
    p->Paint(5, 6, cv, 0, nullptr, doc.get(), false, false);
    // Border 1 plus spacing 2 put the picture at 8,9, and 40x10 pixels end it at 48,19. The frame
    // surrounds all of it: 5 + 40 + 2 * 3 = 51 and 6 + 10 + 2 * 3 = 22.
    EXPECT_EQ(GI->LogText(),
        "Rectangle 5,6,51,22 pen=FF000000 w=1 insideframe brush=none\n"
        "StretchDrawGraphic 8,9,48,19 smooth\n");
    std::vector<std::string> after;
    // The event receives the rectangle of the picture itself, 8 to 48, and not that of the whole
    // item with its border.
    doc->Events.OnAfterDrawImage = [&](TCustomRVData*, TCustomRVItemInfo* item, TRVFMXCanvas*, const fmx::TRectF& r,
                                       Integer) {
        after.push_back(rtl::ToUTF8(item->ItemText) + " " + std::to_string(int(r.Left)) + "," +
                        std::to_string(int(r.Right)));
    };
    p->Paint(5, 6, cv, 0, nullptr, doc.get(), false, false);
    EXPECT_EQ(after, std::vector<std::string>{"pic 8,48"});
}

// Follows one thumbnail through its life: made on a smooth, resized screen paint, kept while the
// size stays the same, replaced when it changes, and freed when it is no longer useful or the
// cache is full.
TEST_F(Pictures, Thumbnails) {
    RVCreateThumbnailMaker();
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    TRVGraphicItemInfo* p = Add(Blank(200, 100));
    p->Spacing = 0;
    p->ImageWidth = 50;
    p->ImageHeight = 25;
    TRVThumbnailCache* cache = doc->Props.GetThumbnailCache();
    // without the word-painter state (e.g. printing) no thumbnail is made
    p->Paint(0, 0, cv, rvidsUseWordPainters | rvidsPrint, nullptr, doc.get(), false, false);
    EXPECT_FALSE(p->HasThumbnail());
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    ASSERT_TRUE(p->HasThumbnail());
    // The thumbnail has the display size and not the picture's own 200x100, so it can be drawn
    // with a plain DrawGraphic and no scaling.
    EXPECT_EQ(p->ImageCopy->Width(), 50);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(GI->Log.back(), "DrawGraphic 0,0 50x25 smooth");
    // Remembered to show that a second paint at the same size reuses this very object.
    TRVRasterGraphicFM* first = p->ImageCopy.get();
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    EXPECT_EQ(p->ImageCopy.get(), first) << "same size: kept";
    p->ImageWidth = 100;
    p->ImageHeight = 50;
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    ASSERT_TRUE(p->HasThumbnail());
    EXPECT_EQ(p->ImageCopy->Width(), 100);
    // The new thumbnail takes the place of the old one; a second entry for the same item would
    // make this 2.
    EXPECT_EQ(cache->Count(), 1);
    // drawn at its own size: the thumbnail goes
    p->ImageWidth = p->ImageHeight = 0;
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    EXPECT_FALSE(p->HasThumbnail());
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(GI->Log.back(), "DrawGraphic 0,0 200x100 smooth");
    // smoothing off: never a thumbnail, an existing one is freed
    p->ImageWidth = 50;
    p->ImageHeight = 25;
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    ASSERT_TRUE(p->HasThumbnail());
    p->SetSmoothScaling(false, doc.get());
    // The thumbnail goes as soon as smoothing is switched off, without waiting for the next paint.
    EXPECT_FALSE(p->HasThumbnail());
    EXPECT_EQ(cache->Count(), 0);
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    EXPECT_FALSE(p->HasThumbnail());
    EXPECT_EQ(GI->Log.back(), "StretchDrawGraphic 0,0,50,25");
    // the cache drops the oldest owners
    p->SetSmoothScaling(true, doc.get());
    // Room for one owner: painting p fills the cache, and painting q then pushes p out.
    cache->MaxCount = 1;
    TRVGraphicItemInfo* q = Add(Blank(200, 100));
    q->ImageWidth = 20;
    q->ImageHeight = 10;
    p->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    q->Paint(0, 0, cv, rvidsUseWordPainters, nullptr, doc.get(), false, false);
    EXPECT_FALSE(p->HasThumbnail());
    EXPECT_TRUE(q->HasThumbnail());
    // an item with a thumbnail leaves the cache when it is destroyed
    doc->Clear();
    EXPECT_EQ(cache->Count(), 0);
}

// Print scales the item to the device, while PrintToBitmap produces the picture at its own size on
// a bitmap given by the caller.
TEST_F(Pictures, PrintingAndPrintToBitmap) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    TRVGraphicItemInfo* p = Add(Blank(20, 10));
    p->Spacing = 1;
    TRVScreenAndDevice sad;
    sad.ppixDevice = sad.ppiyDevice = 192;
    p->Print(cv, &sad, 100, 200, doc.get());
    // At 192 ppi everything doubles. The spacing of 1 becomes 2, so the picture starts at 102,202,
    // and its 20x10 pixels become 40x20, ending at 142,222.
    EXPECT_EQ(GI->LogText(), "StretchDrawGraphic 102,202,142,222 smooth\n");

    fmx::TBitmap bkgnd;
    EXPECT_TRUE(p->PrintToBitmap(&bkgnd, false, -1, doc.get(), 0));
    // The bitmap was empty and has been resized to the bare picture; the item's spacing of 1 is
    // not included.
    EXPECT_EQ(bkgnd.Width(), 20);
    EXPECT_EQ(bkgnd.Height(), 10);
    p->BackgroundColor = 0xFFFF0000;
    EXPECT_TRUE(p->PrintToBitmap(&bkgnd, false, -1, doc.get(), 0));
    EXPECT_EQ(bkgnd.Pixel(3, 3), 0xFFFF0000u) << "a transparent picture over the item's colour";
}

// Checks one pixel in each layer of the painted item: border, padding, picture and the canvas
// around it.
TEST_F(Pictures, RenderedImage) {
    // Real drawing interface on a real bitmap: a red-bordered blue picture on white.
    TRVStyle realStyle;
    while (realStyle.TextStyles()->Count() < 1) realStyle.TextStyles()->Add();
    // Made after realStyle and so destroyed before it, which the pointer between them requires.
    doctest::TRVTestRootData rdoc(&realStyle);
    auto blue = std::make_unique<fmx::TBitmap>(30, 20);
    blue->Clear(0xFF2040C0);
    rdoc.AddPictureEx(u"p", TRVRasterGraphicFM::CreateFromBitmap(std::move(blue)).release(), 0, rvvaBaseline);
    auto* p = static_cast<TRVGraphicItemInfo*>(rdoc.GetItem(0));
    p->ImageWidth = 60;
    p->ImageHeight = 40;
    p->Spacing = 3;
    p->BorderWidth = 2;
    p->BorderColor = 0xFFE00000;
    p->BackgroundColor = 0xFFFFFF80;
    fmx::TBitmap out(100, 70);
    out.Clear(0xFFFFFFFF);
    TRVGraphicInterface* gi = realStyle.GraphicInterface();
    // The drawing interface works inside an open scene: InitDrawing follows BeginScene and
    // DoneDrawing comes before EndScene. The pixels are read after the scene is closed.
    ASSERT_TRUE(out.Canvas()->BeginScene());
    auto cv = gi->InitDrawing(out.Canvas(), true);
    p->Paint(10, 5, cv.get(), 0, nullptr, &rdoc, false, false);
    gi->DoneDrawing(cv, true);
    out.Canvas()->EndScene();
    // From 10,5 the border takes 2 pixels and the padding 3, so the picture covers 15,10 to 75,50
    // and the whole item ends at 80,55.
    EXPECT_EQ(out.Pixel(11, 6), 0xFFE00000u);             // border
    EXPECT_EQ(out.Pixel(13, 8), 0xFFFFFF80u);             // padding in the background colour
    EXPECT_EQ(out.Pixel(10 + 5 + 30, 5 + 5 + 20), 0xFF2040C0u);  // the picture, stretched
    EXPECT_EQ(out.Pixel(80, 60), 0xFFFFFFFFu);             // outside
}

// Saves a document with eight picture formats, reads it into another document and saves that
// again, once in the text form and once in the binary form.
TEST_F(Pictures, DocumentRoundTripWithPicturesOfEveryKind) {
    const std::vector<std::string> kinds = {"tiny.png", "tiny.jpg", "tiny.bmp", "tiny.gif", "tiny.svg",
                                            "tiny.webp", "tiny.ico", "tiny.tif"};
    doc->AddNL(u"before", 0, 0);
    for (size_t i = 0; i < kinds.size(); ++i) {
        TRVGraphicFM* gr = LoadPicture(kinds[i]);
        ASSERT_NE(gr, nullptr) << kinds[i];
        // Odd entries become hot pictures with varying alignments, i % 7 staying within the
        // enumeration, and even ones plain pictures with widths 10, 12, 14 and 16, so that
        // mixed-up items would be noticed.
        if (i % 2)
            doc->AddHotPicture(rtl::S(kinds[i]), gr, -1, static_cast<TRVVAlign>(i % 7), rtl::S("t" + kinds[i]), 0, 0);
        else
            doc->AddPicture(rtl::S(kinds[i]), gr, 1, rvvaAbsBottom, {}, static_cast<TRVStyleLength>(10 + i), 0);
        auto* p = static_cast<TRVGraphicItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
        p->Alt = rtl::S("alt " + kinds[i]);
        p->BorderWidth = static_cast<TRVStyleLength>(i);
        // Half transparent, so the alpha part of the colour has to survive the round trip too.
        p->BorderColor = 0x80FF0000;
    }
    doc->AddNL(u"after", 0, -1);
    const std::string dump = doctest::DumpDocument(doc.get());
    for (bool binary : {false, true}) {
        if (binary) doc->Props.RVFOptions.Include(rvfoSaveBinary);
        else doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream saved;
        ASSERT_TRUE(doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        doctest::TRVTestRootData back(style.get());
        // The second document must save in the same form as the first, or the byte comparison at
        // the end of the loop could not hold.
        back.Props.RVFOptions = doc->Props.RVFOptions;
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        ASSERT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        EXPECT_TRUE(back.Props.RVFWarnings.Empty());
        EXPECT_EQ(doctest::DumpDocument(&back), dump) << binary;
        // Item 0 is the text "before", so the pictures are items 1 to 8 and kinds is read at i -
        // 1.
        for (Integer i = 1; i <= static_cast<Integer>(kinds.size()); ++i) {
            auto* a = static_cast<TRVGraphicItemInfo*>(doc->GetItem(i));
            auto* b = dynamic_cast<TRVGraphicItemInfo*>(back.GetItem(i));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(HolderBytes(*b), HolderBytes(*a)) << kinds[i - 1] << (binary ? " binary" : " text");
            EXPECT_EQ(HolderBytes(*b), Fixture(kinds[i - 1])) << kinds[i - 1];
            EXPECT_EQ(b->Alt, a->Alt);
            EXPECT_EQ(b->VAlign, a->VAlign);
            EXPECT_EQ(b->ImageWidth, a->ImageWidth);
            EXPECT_EQ(b->BorderColor, a->BorderColor);
        }
        rtl::TBytesStream again;
        ASSERT_TRUE(back.SaveRVFToStream(&again, false, 0, nullptr, nullptr, false));
        // Identical bytes after load and save show that nothing in the record is lost, added or
        // reordered, including settings not compared one by one above.
        EXPECT_EQ(again.Bytes(), saved.Bytes()) << binary;
    }
}

// ---------------------------------------------------------------- export

namespace {

// The saving data comes from the caller because it carries state between exports, such as the
// counter that numbers the image files.
std::string HTMLOf(TRVGraphicItemInfo* p, TCustomRVData* d, TRVHTMLSavingData& sd) {
    rtl::TBytesStream s;
    p->SaveToHTML(&s, d, d->GetItemNo(p), p->ItemText, &sd);
    return s.Bytes();
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A folder of its own below the system's temporary folder, removed afterwards.
struct TempDir {
    std::string path;
    // mkdtemp writes the final name into its argument, so the template has to be a writable array
    // and not a literal. The slash at the end lets tests append file names directly.
    TempDir() {
        char tmpl[] = "/tmp/rvpicXXXXXX";
        path = std::string(mkdtemp(tmpl)) + "/";
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// A minimal colour table for the RTF tests. Fonts are ignored, since a picture refers just to the
// colour of its border.
class TTestRTFTables : public TCustomRVRTFTables {
public:
    void ClearColors() override { Colors.clear(); }
    void ClearFonts() override {}
    void AddColor(TRVColor Color) override {
        // A colour already present is not added again, so its index stays the same.
        if (std::find(Colors.begin(), Colors.end(), Color) == Colors.end()) Colors.push_back(Color);
    }
    Integer AddFontFromStyle(const TCustomRVFontInfo*) override { return 0; }
    Integer GetColorIndex(TRVColor Color) override {
        auto it = std::find(Colors.begin(), Colors.end(), Color);
        // Indexes start at 1, and 0 stands for a colour that is not in the table. The first colour
        // added gets 1, seen as \brdrcf1 in RTFGroups.
        return it == Colors.end() ? 0 : static_cast<Integer>(it - Colors.begin()) + 1;
    }
    std::vector<TRVColor> Colors;
};

}  // namespace

TEST_F(Pictures, HTMLLocationFromTheApplication) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"));
    p->Alt = u"a<b";
    TRVHTMLSavingData sd;
    int asked = 0;
    // With DoDefault set to false the exporter uses the given location and writes no file, so the
    // image counter stays at 0.
    doc->Events.OnHTMLSaveImage = [&](TCustomRVData*, Integer ItemNo, const String&, TRVColor, TRVUnicodeString& Location,
                                      bool& DoDefault) {
        ++asked;
        EXPECT_EQ(ItemNo, 0);
        Location = u"pics\\given one.png";
        DoDefault = false;
    };
    // The location is turned into a web path: the backslash becomes a slash and the space %20. The
    // padding of 1px comes from the item's default spacing.
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "<img alt=\"a&lt;b\" style=\"padding : 1px;\" src=\"pics/given%20one.png\">");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sd.ImgSaveNo, 0) << "no file written";
    // no location: nothing at all
    doc->Events.OnHTMLSaveImage = [&](TCustomRVData*, Integer, const String&, TRVColor, TRVUnicodeString&,
                                      bool& DoDefault) { DoDefault = false; };
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "");
}

// Goes through the sources of an image address one after another, keeping the same saving data, so
// options and the file counter carry over from step to step.
TEST_F(Pictures, HTMLFilesInlineAndItemFileNames) {
    TempDir dir;
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"));
    p->Spacing = 0;
    p->SetSmoothScaling(false, doc.get());
    TRVHTMLSavingData sd;
    sd.Path = rtl::S(dir.path);
    sd.ImagesPrefix = u"img";
    // The counter is raised to 1 before the name is built from prefix, number and the extension of
    // the picture's format.
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "<img alt=\"\" style=\"image-rendering : pixelated;\" src=\"img1.png\">");
    EXPECT_EQ(ReadFile(dir.path + "img1.png"), Fixture("tiny.png")) << "the picture's own bytes";
    EXPECT_EQ(sd.ImgSaveNo, 1);
    // inline
    sd.ImageOptions.Include(rvhtmlsioInlineImages);
    const std::string inl = HTMLOf(p, doc.get(), sd);
    // rfind with position 0 is a test for a prefix; the base64 data after it is not compared.
    EXPECT_EQ(inl.rfind("<img alt=\"\" style=\"image-rendering : pixelated;\" src=\"data:image/png;base64,", 0), 0u) << inl;
    EXPECT_EQ(sd.ImgSaveNo, 1);
    // the item's own file, relative to the document's folder
    sd.ImageOptions.Include(rvhtmlsioUseItemImageFileNames);
    // The inline option is still on, so the result also shows that the item's own file name comes
    // before inlining. The document's folder is cut off and the space is encoded.
    p->ImageFileName = rtl::S(dir.path + "my pics/a.png");
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "<img alt=\"\" style=\"image-rendering : pixelated;\" src=\"my%20pics/a.png\">");
    // without CSS, sizes of a resized picture
    sd.HTMLSavingType = rvhtmlstSimplified;
    // Just the width is changed, but both attributes are written: 12 as set and 4 as the picture's
    // own height.
    p->ImageWidth = 12;
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "<img alt=\"\" width=12 height=4 src=\"my%20pics/a.png\">");
    // a picture the application hands over through SaveImage2
    sd.ImageOptions = {};
    // With the options and the file name cleared, no other source can answer before the
    // application's handler.
    p->ImageFileName.clear();
    doc->Events.OnSaveImage2 = [](TCustomRVData*, Integer, TRVGraphicFM*, TRVSaveFormat Format, const String&,
                                  const String&, Integer&, String& Location, bool& DoDefault) {
        Location = Format == rvsfHTML ? u"hooked.png" : u"md.png";
        DoDefault = false;
    };
    EXPECT_EQ(HTMLOf(p, doc.get(), sd), "<img alt=\"\" width=12 height=4 src=\"hooked.png\">");
}

TEST_F(Pictures, Markdown) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"));
    TRVMarkdownSavingData sd;
    TRVUnicodeString s;
    // Starts as true, so the false expected below must have been set by AsMarkdown.
    bool encode = true;
    doc->Events.OnSaveImage2 = [](TCustomRVData*, Integer, TRVGraphicFM*, TRVSaveFormat Format, const String&,
                                  const String&, Integer&, String& Location, bool& DoDefault) {
        EXPECT_EQ(Format, rvsfMarkdown);
        Location = u"dir\\my pic.png";
        DoDefault = false;
    };
    p->AsMarkdown(doc.get(), 0, p->ItemText, &sd, s, encode);
    EXPECT_FALSE(encode);
    // Without an alternative text the word Image is used.
    EXPECT_EQ(s, u"![Image](<dir/my%20pic.png>)");
    p->Alt = u"two words";
    p->Hint = u"a title";
    p->AsMarkdown(doc.get(), 0, p->ItemText, &sd, s, encode);
    // Spaces in the alternative text and the title are written as character 1, while a space in
    // the address becomes %20.
    EXPECT_EQ(s, u"![two\x0001words](<dir/my%20pic.png>\x0001\"a\x0001title\")");
    sd.Options.Include(rvmdsoUseItemImageFileNames);
    sd.Path = u"/docs/";
    p->ImageFileName = u"/docs/img/x_y.png";
    p->Hint.clear();
    p->AsMarkdown(doc.get(), 0, p->ItemText, &sd, s, encode);
    // The item's file name is used relative to sd.Path, even though the handler is still
    // installed, and the underscore gets a backslash because it marks emphasis in Markdown.
    EXPECT_EQ(s, u"![two\x0001words](<img/x\\_y.png>)");
}

// Two pictures are written with the same saving data, so that the numbering of drawings, files and
// relations can be seen to continue. One stands in the text, the other floats.
TEST_F(Pictures, DocXDrawingsAndPackage) {
    TRVGraphicItemInfo* a = Add(LoadPicture("tiny.bmp"));
    TRVGraphicItemInfo* b = Add(LoadPicture("tiny.bmp"), rvvaRight);
    b->Alt = u"second \"one\"";
    b->OuterHSpacing = 2;
    b->BackgroundColor = 0xFF112233;
    TRVDocXSavingData sd;
    rtl::TBytesStream s1, s2;
    a->SaveOOXML(&s1, doc.get(), 0, &sd, false);
    b->SaveOOXML(&s2, doc.get(), 1, &sd, false);
    const std::string x1 = s1.Bytes(), x2 = s2.Bytes();
    // Sizes are in EMU, 9525 to a pixel at 96 ppi: 6 * 9525 = 57150 and 4 * 9525 = 38100.
    EXPECT_NE(x1.find("<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"57150\" "
                      "cy=\"38100\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"1\" name=\"Pic 1\" />"),
        std::string::npos) << x1;
    EXPECT_NE(x1.find("<pic:cNvPr id=\"0\" name=\"img1.png\"/>"), std::string::npos) << x1;
    EXPECT_NE(x1.find("<a:blip r:embed=\"prId1\" cstate=\"print\"/>"), std::string::npos);
    EXPECT_NE(x1.find("</wp:inline></w:drawing>"), std::string::npos);
    // Alignment to the right side gives an anchored drawing with text on its left. The outer
    // spacing of 2 pixels becomes a distance of 2 * 9525 = 19050.
    EXPECT_NE(x2.find("<wp:anchor distT=\"0\" distB=\"0\" distL=\"19050\" distR=\"19050\""), std::string::npos) << x2;
    EXPECT_NE(x2.find("<wp:align>right</wp:align>"), std::string::npos);
    EXPECT_NE(x2.find("<wp:wrapSquare wrapText=\"left\"/>"), std::string::npos);
    EXPECT_NE(x2.find("<wp:docPr id=\"2\" name=\"Pic 2\"  title=\"second &quot;one&quot;\"/>"), std::string::npos) << x2;
    EXPECT_NE(x2.find("name=\"img2.png\""), std::string::npos);
    EXPECT_NE(x2.find("r:embed=\"prId2\""), std::string::npos);
    EXPECT_NE(x2.find("<a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill>"), std::string::npos);
    EXPECT_NE(x2.find("</wp:anchor></w:drawing>"), std::string::npos);
    // the package: two PNG files converted from the bitmaps
    ASSERT_EQ(sd.Media().size(), 2u);
    EXPECT_EQ(sd.Media()[0].FileName, "img1.png");
    EXPECT_EQ(sd.Media()[1].FileName, "img2.png");
    // The first eight bytes are the PNG signature, which proves that the data was converted and
    // not just given a new name.
    for (const TRVDocXMediaFile& f : sd.Media()) EXPECT_EQ(f.Data.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(sd.CurCatalog()->Images()->Count(), 2);
    EXPECT_EQ(a->GraphicHolder->GetGraphicType(), rvgtBitmap) << "the item keeps its picture";
    // the application's identifiers; one that is not a number stops the export
    doc->Events.OnWriteObjectProperties = [](TCustomRVData*, Integer, TRVSaveFormat, TRVObjectExportProperties& Props) {
        Props.Id = u"77";
        Props.Name = u"Logo";
    };
    rtl::TBytesStream s3;
    a->SaveOOXML(&s3, doc.get(), 0, &sd, false);
    EXPECT_NE(s3.Bytes().find("<wp:docPr id=\"77\" name=\"Logo\" />"), std::string::npos);
    // The number supplied by the application also replaces the running drawing index.
    EXPECT_EQ(sd.DrawingIndex, 77);
    doc->Events.OnWriteObjectProperties = [](TCustomRVData*, Integer, TRVSaveFormat, TRVObjectExportProperties& Props) {
        Props.Id = u"x1";
    };
    rtl::TBytesStream s4;
    EXPECT_THROW(a->SaveOOXML(&s4, doc.get(), 0, &sd, false), ERodoVudaError);
}

TEST_F(Pictures, DocXSvgAndRunBorder) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.svg"));
    TRVDocXSavingData sd;
    rtl::TBytesStream s;
    p->SaveOOXML(&s, doc.get(), 0, &sd, false);
    EXPECT_NE(s.Bytes().find("<asvg:svgBlip"), std::string::npos);
    EXPECT_EQ(sd.Media()[0].FileName, "img1.svg");
    // An SVG goes into the package with its own bytes, unlike the bitmaps above, which become PNG.
    EXPECT_EQ(sd.Media()[0].Data, Fixture("tiny.svg"));
    // Without a border there are no run properties to write.
    EXPECT_EQ(p->GetAdditionalOOXMLRunProperties(doc.get(), 0, &sd), "");
    p->BorderWidth = 2;  // 19050 EMU: 12 eighths of a point
    EXPECT_EQ(p->GetAdditionalOOXMLRunProperties(doc.get(), 0, &sd),
        "<w:bdr w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"auto\"/>");
    p->BorderColor = 0xFFFF0000;
    // Spacing is given in points: 4 pixels at 96 ppi are 3 points. The border colour replaces
    // "auto" once it is set.
    p->Spacing = 4;
    EXPECT_EQ(p->GetAdditionalOOXMLRunProperties(doc.get(), 0, &sd),
        "<w:bdr w:val=\"single\" w:sz=\"12\" w:space=\"3\" w:color=\"FF0000\"/>");
}

TEST_F(Pictures, RTFGroups) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"));
    TTestRTFTables tables;
    TRVRTFSavingData sd;
    sd.RTFTables = &tables;
    // Without a border the picture has no colour to register.
    p->FillRTFTables(&tables, nullptr, doc.get());
    EXPECT_TRUE(tables.Colors.empty());
    rtl::TBytesStream plain;
    p->SaveRTF(&plain, doc.get(), 0, 0, &sd, 0, false);
    std::string hex = RVEncodeBytesToHex(Fixture("tiny.png"));
    // The goal size is in twips, 15 to a pixel at 96 ppi: 6 * 15 = 90 and 4 * 15 = 60. picw and
    // pich give the picture's own pixels.
    EXPECT_EQ(plain.Bytes(), "{\\pict\\picwgoal90\\pichgoal60\\pngblip\\picw6\\pich4 " + hex + "}");
    p->Hidden = true;
    p->BorderWidth = 2;
    p->BorderColor = 0xFF00FF00;
    p->ImageWidth = 12;
    // The tables have to be filled before SaveRTF, which looks up the index of the border colour
    // in them.
    p->FillRTFTables(&tables, nullptr, doc.get());
    ASSERT_EQ(tables.Colors.size(), 1u);
    doc->Events.OnWriteObjectProperties = [](TCustomRVData*, Integer, TRVSaveFormat, TRVObjectExportProperties& Props) {
        Props.Id = u"5";
    };
    rtl::TBytesStream framed;
    p->SaveRTF(&framed, doc.get(), 0, 0, &sd, 0, false);
    // The hidden group encloses the border group, which encloses the picture. Border 2 and spacing
    // 1 become 30 and 15 twips. The goal width follows the display width, 12 * 15 = 180, while
    // picw stays 6.
    EXPECT_EQ(framed.Bytes(), "{\\v{\\chbrdr\\brdrs\\brdrw30\\brsp15\\brdrcf1{\\pict\\picwgoal180\\pichgoal60\\bliptag5"
                              "\\pngblip\\picw6\\pich4 " + hex + "}}}");
    // a hidden parent hides a visible picture too
    p->Hidden = false;
    p->BorderWidth = 0;
    rtl::TBytesStream parent;
    p->SaveRTF(&parent, doc.get(), 0, 0, &sd, 0, true);
    EXPECT_EQ(parent.Bytes().rfind("{\\v{\\pict", 0), 0u);
    // JPEG stays JPEG
    TRVGraphicItemInfo* j = Add(LoadPicture("tiny.jpg"));
    rtl::TBytesStream jpeg;
    j->SaveRTF(&jpeg, doc.get(), 1, 0, &sd, 0, false);
    EXPECT_NE(jpeg.Bytes().find("\\jpegblip"), std::string::npos);
}

// A picture floating at a side is written as a drawing shape aligned to that side of the column,
// its rectangle the picture's goal size, the spacing around it as wrapping distances (EMU) and
// the picture as its picture property.
TEST_F(Pictures, RTFFloatingPictureIsAShapeAtItsSide) {
    TRVGraphicItemInfo* p = Add(LoadPicture("tiny.png"), rvvaRight);
    p->OuterHSpacing = 2;
    p->OuterVSpacing = 1;
    // The column the document is written in: 6 inches.
    TRVRTFSavingData sd;
    // 6 inches of 1440 twips.
    sd.Column.WidthTw = 8640;
    rtl::TBytesStream right;
    p->SaveRTF(&right, doc.get(), 0, 0, &sd, 0, false);
    const std::string hex = RVEncodeBytesToHex(Fixture("tiny.png"));
    const std::string pict = "{\\pict\\picwgoal90\\pichgoal60\\pngblip\\picw6\\pich4 " + hex + "}";
    // The rectangle against the side of the column, the picture as the shape's picture and once
    // more as its result.
    auto shape = [&](const char* Posh, const char* Left, const char* Right) {
        // The rectangle is 90 by 60 twips. Against the right side of the column its left edge is
        // 8640 - 90 = 8550. The wrapping distances are the outer spacing of 2 and 1 pixels at 9525
        // EMU.
        return std::string("{\\shp{\\*\\shpinst\\shpleft") + Left + "\\shptop0\\shpright" + Right +
               "\\shpbottom60\\shpbxcolumn\\shpbxignore"
               "\\shpbypara\\shpbyignore\\shpwr2\\shpwrk0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posh}{\\sv " +
               Posh +
               "}}{\\sp{\\sn posrelh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 2}}{\\sp{\\sn dxWrapDistLeft}{\\sv 19050}}"
               "{\\sp{\\sn dyWrapDistTop}{\\sv 9525}}{\\sp{\\sn dxWrapDistRight}{\\sv 19050}}"
               "{\\sp{\\sn dyWrapDistBottom}{\\sv 9525}}{\\sp{\\sn pib}{\\sv " + pict + "}}}{\\shprslt " + pict + "}}";
    };
    // Posh is 3 for the right side and 1 for the left, as the next check shows.
    EXPECT_EQ(right.Bytes(), shape("3", "8550", "8640"));
    p->VAlign = rvvaLeft;
    rtl::TBytesStream left;
    p->SaveRTF(&left, doc.get(), 0, 0, &sd, 0, false);
    EXPECT_EQ(left.Bytes(), shape("1", "0", "90"));
    // A hidden floating picture: the shape inside the hidden group.
    p->Hidden = true;
    rtl::TBytesStream hidden;
    p->SaveRTF(&hidden, doc.get(), 0, 0, &sd, 0, false);
    EXPECT_EQ(hidden.Bytes(), "{\\v" + shape("1", "0", "90") + "}");
    p->Hidden = false;
    // In a text box the column is not known: a right float stands at the left edge, as without a
    // column.
    p->VAlign = rvvaRight;
    rtl::TBytesStream box;
    // The column width is still 8640 here; it is the text box flag that makes the exporter
    // disregard it.
    p->SaveRTF(&box, doc.get(), 0, 0, &sd, rvrtfdtTextBox, false);
    EXPECT_EQ(box.Bytes(), shape("3", "0", "90"));
    sd.Column.WidthTw = 0;
    rtl::TBytesStream unknown;
    p->SaveRTF(&unknown, doc.get(), 0, 0, &sd, 0, false);
    EXPECT_EQ(unknown.Bytes(), shape("3", "0", "90"));
}

TEST_F(Pictures, RenderedSvgAndThumbnail) {
    // An SVG picture shown larger than its own size, and a large striped picture shown through
    // its thumbnail, side by side on a real canvas.
    RVCreateThumbnailMaker();
    // A style with the real drawing interface, as SetUp has already put the default class back.
    TRVStyle realStyle;
    while (realStyle.TextStyles()->Count() < 1) realStyle.TextStyles()->Add();
    doctest::TRVTestRootData rdoc(&realStyle);
    rdoc.AddPictureEx(u"svg", LoadPicture("tiny.svg"), 0, rvvaBaseline);
    auto* svg = static_cast<TRVGraphicItemInfo*>(rdoc.GetItem(0));
    svg->ImageWidth = 201;
    svg->ImageHeight = 41;
    auto stripes = std::make_unique<fmx::TBitmap>(400, 400);
    stripes->Clear(0xFFFFFFFF);
    {
        fmx::TCanvas* c = stripes->Canvas();
        ASSERT_TRUE(c->BeginScene());
        c->Fill().SetColor(0xFF008000);
        // Green bands of 20 rows start every 40 rows. Shown at 80 instead of 400 pixels they
        // shrink by five, to 4 rows of green and 4 of white.
        for (int y = 0; y < 400; y += 40) c->FillRect(fmx::TRectF{0, float(y), 400, float(y + 20)}, 1);
        c->EndScene();
    }
    rdoc.AddPictureEx(u"big", TRVRasterGraphicFM::CreateFromBitmap(std::move(stripes)).release(), 0, rvvaBaseline);
    auto* big = static_cast<TRVGraphicItemInfo*>(rdoc.GetItem(1));
    big->ImageWidth = 80;
    big->ImageHeight = 80;
    big->Spacing = 0;
    fmx::TBitmap out(320, 100);
    out.Clear(0xFFFFFFFF);
    TRVGraphicInterface* gi = realStyle.GraphicInterface();
    ASSERT_TRUE(out.Canvas()->BeginScene());
    auto cv = gi->InitDrawing(out.Canvas(), true);
    // The word-painter state is what permits thumbnails; with state 0, as in RenderedImage, big
    // would have none.
    svg->Paint(5, 5, cv.get(), rvidsUseWordPainters, nullptr, &rdoc, false, false);
    big->Paint(230, 5, cv.get(), rvidsUseWordPainters, nullptr, &rdoc, false, false);
    gi->DoneDrawing(cv, true);
    out.Canvas()->EndScene();
    EXPECT_TRUE(big->HasThumbnail());
    EXPECT_EQ(big->ImageCopy->Width(), 80);
    EXPECT_EQ(out.Pixel(100, 25), 0xFF0000FFu);   // inside the SVG's blue rectangle
    // The SVG starts at 6 because of its default spacing of 1, so it ends at 207, and the canvas
    // stays white up to the second picture at 230.
    EXPECT_EQ(out.Pixel(210, 25), 0xFFFFFFFFu);   // past its right edge (6 + 201)
    // The picture starts at row 5 without spacing, so rows 5 to 8 are green and rows 9 to 12
    // white.
    EXPECT_EQ(out.Pixel(260, 7), 0xFF008000u);    // first green stripe, scaled to 4 pixels
    EXPECT_EQ(out.Pixel(260, 12), 0xFFFFFFFFu);   // first white stripe
}
