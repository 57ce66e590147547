// Bullets and hotspots: sizes as the image list adjusts them (0 is requested as 16 x 16), hot
// images, numbered properties, the RVF records (the list's tag and indexes, "valign" only for
// bullets, width and height always, the counted alt line), image indexes out of the list, and a
// document with breaks, tabs, bullets and hotspots saved and read back; the image-list stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVSaveSharedImages.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// Records the sizes asked of image lists and the images drawn; the list's best size answers.
class TImageListGI : public TRVTestGraphicInterface {
public:
    void GetImageListSize(fmx::TCustomImageList* Images, Integer ImageIndex, Integer PixelsPerInch, Integer& Width,
        Integer& Height) override {
        // The request is recorded before BestSize, because that call overwrites Width and Height.
        // Without a list both keep the values passed in.
        Requests.push_back(std::to_string(ImageIndex) + ":" + std::to_string(Width) + "x" + std::to_string(Height) +
                           "@" + std::to_string(PixelsPerInch));
        if (Images) Images->BestSize(ImageIndex, Width, Height);
    }
    // Writes a line of text to the inherited log instead of drawing, so LogText shows image index,
    // position and size.
    void DrawImageList(TRVFMXCanvas*, fmx::TCustomImageList*, Integer ImageIndex, TRVCoord X, TRVCoord Y,
        TRVCoord Width, TRVCoord Height, TRVColor BlendColor, Integer) override {
        Log.push_back("DrawImageList " + std::to_string(ImageIndex) + " " + RVTestNum(X) + "," + RVTestNum(Y) + " " +
                      RVTestNum(Width) + "x" + RVTestNum(Height) + " blend=" + std::to_string(BlendColor));
    }
    std::vector<std::string> Requests;
};

std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TImageListGI>(); }

// One saved RVF record taken apart: the header, then its data lines without their line ends.
struct Record {
    std::string header;
    std::vector<std::string> lines;
};

// Relies on every line ending in CRLF, since the loop steps two bytes past each one it finds. "-4
// 3 0 0 0 0 7 1 2\r\nh\r\n" gives that header and the single line "h".
Record BulletitemsSplit(const std::string& bytes) {
    Record r;
    size_t pos = bytes.find("\r\n");
    r.header = bytes.substr(0, pos);
    pos += 2;
    while (pos < bytes.size()) {
        const size_t e = bytes.find("\r\n", pos);
        r.lines.push_back(bytes.substr(pos, e - pos));
        pos = e + 2;
    }
    return r;
}

class Bullets : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemBreaksInitialization();
        // The recording interface has to be registered before the style is made and its interface
        // fetched. The global setting is then cleared before the assertion can leave SetUp.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TImageListGI*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
        // The tag is what a saved record stores in place of the list. With three images added
        // below, the valid indexes are 0 to 2.
        list.Tag = 7;
        for (int i = 0; i < 3; ++i) list.Add(fmx::TBitmap(16, 16));
        doc->Events.OnRVFImageListNeeded = [this](TCustomRVData*, Integer tag) -> fmx::TCustomImageList* {
            asked.push_back(tag);
            // Only tag 7 resolves to a list; any other tag gives null, which the tests use to load
            // items whose list cannot be found.
            return tag == 7 ? &list : nullptr;
        };
    }
    std::string Save(TRVBulletItemInfo* b) {
        rtl::TBytesStream s;
        b->SaveRVF(&s, doc.get(), doc->GetItemNo(b), b->ParaNo, "", false);
        return s.Bytes();
    }
    // Reads a record into a new item of its kind; answers false when the header tail fails.
    bool Load(const Record& r, std::unique_ptr<TRVBulletItemInfo>& out, Integer styleNo) {
        // The static cast is unchecked, so styleNo must be rvsBullet or rvsHotspot. Any item left
        // in out by an earlier call is destroyed here.
        out.reset(static_cast<TRVBulletItemInfo*>(RVCreateItem(styleNo, doc.get())));
        const char* p = r.header.c_str();
        for (int i = 0; i < 6; ++i) {
            TRVRawByteString tok;
            RVParseToken(p, tok);
        }
        bool used = false;
        // A bad header tail ends the load before any data line is read, leaving out with a partly
        // read item that callers should not inspect.
        if (!out->ReadRVFHeaderTail(p, doc.get(), true, used)) return false;
        TRVRawByteString name;
        TRVFReadMode mode = rmText;
        TRVFReadState state = rstData;
        const int n = static_cast<int>(r.lines.size());
        // Each line is passed with its index and the total count, as the reader is told where in
        // the record it stands.
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(out->ReadRVFLine(r.lines[i], doc.get(), rmText, i, n, name, mode, state, true, true, used, 96));
        return true;
    }

    std::unique_ptr<TRVStyle> style;
    TImageListGI* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
    // Items refer to this list by plain pointer, so tests compare against its address to see
    // whether the list was kept or resolved.
    fmx::TCustomImageList list;
    std::vector<Integer> asked;
};

}  // namespace

TEST_F(Bullets, ImageListStandIn) {
    fmx::TCustomImageList l(16, 16);
    EXPECT_EQ(l.Add(fmx::TBitmap(20, 10)), 0);
    // The 20 x 10 image is fitted into 16 x 16 with its proportions kept: the width becomes 16 and
    // the height 16 * 10 / 20 = 8.
    Integer w = 16, h = 16;
    EXPECT_TRUE(l.BestSize(0, w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    w = 16;
    // An index past the end or below 0 is reported as false. Render likewise answers null for a
    // missing index, and for a zero width too.
    EXPECT_FALSE(l.BestSize(1, w, h));
    EXPECT_FALSE(l.BestSize(-1, w, h));
    EXPECT_EQ(l.Bitmap(1), nullptr);
    auto bmp = l.Render(0, 4, 2);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), 4);
    EXPECT_EQ(l.Render(3, 4, 2), nullptr);
    EXPECT_EQ(l.Render(0, 0, 2), nullptr);
}

TEST_F(Bullets, SizesAskTheImageList) {
    doc->AddBullet(u"b", 1, &list, 0, rvvaBaseline, {}, 0, 0);
    auto* b = dynamic_cast<TRVBulletItemInfo*>(doc->GetItem(0));
    ASSERT_NE(b, nullptr);
    // Adding the item may already have asked for sizes, so the record is emptied to leave exactly
    // the one request being tested.
    GI->Requests.clear();
    EXPECT_EQ(b->GetImageWidth(style.get(), 96), 16);
    EXPECT_EQ(GI->Requests, std::vector<std::string>{"1:16x16@96"});  // 0 is requested as 16 x 16
    b->ImageWidth = 32;
    b->ImageHeight = 8;
    GI->Requests.clear();
    EXPECT_EQ(b->GetImageWidth(style.get(), 96), 8);  // the square image keeps its proportions
    EXPECT_EQ(GI->Requests, std::vector<std::string>{"1:32x8@96"});
    b->Spacing = 2;
    // Spacing counts on both sides, so the height is 8 + 2 * 2 = 12.
    EXPECT_FLOAT_EQ(b->GetHeight(style.get(), 1, 96), 8 + 2 * 2);
    EXPECT_TRUE(b->GetBoolValue(rvbpValid));
    // Without a list there is nothing to adjust the size, so the stored width of 32 comes back
    // unchanged and the item stops being valid.
    b->ImageList = nullptr;
    EXPECT_FALSE(b->GetBoolValue(rvbpValid));
    EXPECT_EQ(b->GetImageWidth(style.get(), 96), 32);
}

TEST_F(Bullets, HotspotsAndProperties) {
    doc->AddHotspotEx(u"h", 0, 2, &list, 0);
    auto* h = dynamic_cast<TRVHotspotItemInfo*>(doc->GetItem(0));
    ASSERT_NE(h, nullptr);
    // No size was passed to AddHotspotEx, yet the item holds the list's width of 16 and not 0.
    EXPECT_EQ(h->ImageWidth, 16);
    EXPECT_EQ(h->GetImageIndex(true), 2);
    EXPECT_EQ(h->GetImageIndex(false), 0);
    EXPECT_TRUE(h->GetBoolValueEx(rvbpJump, style.get()));
    // The hot/cold property is true while the two indexes differ, here 0 and 2. Making them equal
    // turns it off, as hovering would then change nothing.
    EXPECT_TRUE(h->GetBoolValueEx(rvbpHotColdJump, style.get()));
    h->HotImageIndex = 0;
    EXPECT_FALSE(h->GetBoolValueEx(rvbpHotColdJump, style.get()));
    // Property 201 reaches HotImageIndex and property 200 reads the normal image index, so setting
    // one leaves the other at 0.
    EXPECT_TRUE(h->SetExtraIntPropertyEx(201, 1));
    Integer v = 0;
    EXPECT_TRUE(h->GetExtraIntPropertyEx(200, v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(h->HotImageIndex, 1);

    // Assign copies everything but Alt.
    h->Alt = u"alt";
    // Set to a non-default value so that the copy proves the field was transferred. The list
    // itself is shared by pointer, not duplicated.
    h->NoHTMLImageSize = true;
    TRVHotspotItemInfo copy(doc.get());
    copy.Assign(h);
    EXPECT_EQ(copy.HotImageIndex, 1);
    EXPECT_TRUE(copy.NoHTMLImageSize);
    EXPECT_EQ(copy.ImageList, &list);
    EXPECT_TRUE(copy.Alt.empty());

    // A hotspot is a bullet for GetBulletInfo; a bullet is no hotspot.
    doc->AddBulletEx(u"b", 1, &list, -1);
    TRVUnicodeString name;
    Integer idx = 0, hot = 0;
    fmx::TCustomImageList* il = nullptr;
    TRVTag tag;
    TRVStyleLength w = 0, hh = 0;
    doc->GetBulletInfo(0, name, idx, il, tag, w, hh);
    EXPECT_EQ(name, u"h");
    EXPECT_EQ(il, &list);
    EXPECT_THROW(doc->GetHotspotInfo(1, name, idx, hot, il, tag, w, hh), ERodoVudaError);
    fmx::TCustomImageList other;
    // Index, hot index, sizes and tag all come from the arguments; the different list is passed
    // just to show that it is ignored.
    doc->SetHotspotInfo(0, u"n", 2, 0, &other, u"t", 20, 21);
    EXPECT_EQ(h->ImageList, &list);  // the setter keeps the list
    EXPECT_EQ(h->ImageIndex, 2);
    EXPECT_EQ(h->HotImageIndex, 0);
    EXPECT_EQ(h->ImageHeight, 21);
    EXPECT_EQ(h->Tag, u"t");
}

TEST_F(Bullets, RVFRecords) {
    doc->AddBullet(u"b", 1, &list, 0, rvvaMiddle, {}, 20, 0);
    doc->AddHotspot(u"h", 1, 2, &list, 0, rvvaMiddle, {}, 0, 0);
    auto* b = static_cast<TRVBulletItemInfo*>(doc->GetItem(0));
    auto* h = static_cast<TRVBulletItemInfo*>(doc->GetItem(1));
    // A line break inside the text would cut the record line in two, so it is stored as the
    // character \x02 and turned back on loading.
    b->Alt = u"two\nlines";
    Record rb = BulletitemsSplit(Save(b));
    // Kind -6, then 5 for the five lines that follow, including the name. After the fixed fields
    // come list tag 7 and image index 1.
    EXPECT_EQ(rb.header, "-6 5 0 0 0 0 7 1");
    EXPECT_EQ(rb.lines, (std::vector<std::string>{"b", "valign=1", "width=20", "height=0", "alt=two\x02lines"}));
    Record rh = BulletitemsSplit(Save(h));
    // A hotspot adds its hot index as a third tail number. It was created with middle alignment,
    // but no valign line is written, so the count is 3.
    EXPECT_EQ(rh.header, "-4 3 0 0 0 0 7 1 2");
    EXPECT_EQ(rh.lines, (std::vector<std::string>{"h", "width=0", "height=0"}));

    std::unique_ptr<TRVBulletItemInfo> back;
    ASSERT_TRUE(Load(rb, back, rvsBullet));
    EXPECT_EQ(back->VAlign, rvvaMiddle);
    EXPECT_EQ(back->Alt, u"two\nlines");
    EXPECT_EQ(back->ImageWidth, 20);
    EXPECT_EQ(back->ImageList, &list);
    ASSERT_TRUE(Load(rh, back, rvsHotspot));
    EXPECT_EQ(back->VAlign, rvvaBaseline);  // a hotspot's alignment is not stored
    EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(back.get())->HotImageIndex, 2);

    // A hotspot header without its third number takes the image index.
    ASSERT_TRUE(Load(Record{"-4 2 0 0 0 0 7 1", {"h", "width=0"}}, back, rvsHotspot));
    EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(back.get())->HotImageIndex, 1);
    // Both list tag and image index are required: a tail with just the tag, or with nothing, is
    // refused.
    EXPECT_FALSE(Load(Record{"-6 1 0 0 0 0 7", {"b"}}, back, rvsBullet));
    EXPECT_FALSE(Load(Record{"-6 1 0 0 0 0", {"b"}}, back, rvsBullet));
}

TEST_F(Bullets, ImageIndexOutOfTheList) {
    // toZero is the reading option that replaces a bad index by 0 instead of failing; index and
    // hot matter only where ok is true. With three images, 3 is the first index out of range. In
    // "7 1 5" the valid 1 stays and only the hot index 5 becomes 0.
    struct Case {
        std::string header;
        bool toZero, ok;
        Integer index, hot;
    };
    const std::vector<Case> cases = {
        {"-6 1 0 0 0 0 7 3", false, false, 0, 0},
        {"-6 1 0 0 0 0 7 3", true, true, 0, 0},
        {"-6 1 0 0 0 0 7 -1", false, false, 0, 0},  // negative indexes are out of the list too
        {"-6 1 0 0 0 0 7 -1", true, true, 0, 0},
        {"-4 1 0 0 0 0 7 1 5", false, false, 0, 0},
        {"-4 1 0 0 0 0 7 1 5", true, true, 1, 0},
        {"-6 1 0 0 0 0 8 99", false, true, 99, 0},  // no list: nothing to check, no warning
    };
    for (const Case& c : cases) {
        // All cases share one document, so warnings left from the previous case must be cleared
        // before the next load.
        doc->Props.RVFWarnings = {};
        if (c.toZero) doc->Props.RVFOptions.Include(rvfoConvLargeImageIdxToZero);
        else doc->Props.RVFOptions.Exclude(rvfoConvLargeImageIdxToZero);
        std::unique_ptr<TRVBulletItemInfo> back;
        // The second character tells the kinds apart: "-6" is a bullet and "-4" a hotspot.
        const Integer kind = c.header[1] == '6' ? rvsBullet : rvsHotspot;
        EXPECT_EQ(Load(Record{c.header, {"n"}}, back, kind), c.ok) << c.header;
        // Tag 8 is the one the handler does not know. For tag 7 the warning is expected both when
        // the index is converted and when the load fails.
        const bool noList = c.header.find(" 8 ") != std::string::npos;
        EXPECT_EQ(doc->Props.RVFWarnings.Contains(rvfwConvLargeImageIdx), !noList) << c.header;
        if (c.ok) {
            EXPECT_EQ(back->ImageIndex, c.index) << c.header;
            if (kind == rvsHotspot) EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(back.get())->HotImageIndex, c.hot);
            EXPECT_EQ(back->GetBoolValue(rvbpValid), !noList);
        }
    }
}

TEST_F(Bullets, Painting) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    doc->AddHotspotEx(u"h", 0, 2, &list, 0);
    auto* h = static_cast<TRVBulletItemInfo*>(doc->GetItem(0));
    h->Spacing = 2;
    // The 20 x 20 box includes spacing of 2 on each side, so the image is drawn at 12,22 with a
    // size of 16 x 16.
    h->PaintSized(10, 20, 20, 20, cv, 0, doc.get());
    EXPECT_NE(GI->LogText().find("DrawImageList 0 12,22 16x16 blend=0"), std::string::npos) << GI->LogText();
    GI->ClearLog();
    // The hover state switches from image 0 to the hot image 2.
    h->PaintSized(10, 20, 20, 20, cv, rvidsHover, doc.get());
    EXPECT_NE(GI->LogText().find("DrawImageList 2 "), std::string::npos) << GI->LogText();
}

TEST_F(Bullets, DocumentRoundTripWithEveryKind) {
    // Later checks use fixed positions: the tab is item 1, the bullet item 2 and the first break
    // item 4. Inserting an item before them means changing those indexes.
    doc->AddNL(u"start", 0, 0);
    doc->AddTab(1, -1);
    doc->AddBullet(u"bullet", 2, &list, -1, rvvaAbsMiddle, u"tb", 12, 14);
    doc->AddHotspot(u"hot", 0, 1, &list, -1, rvvaBaseline, {}, 0, 0);
    // Half-transparent on purpose, so that the break's optional alpha number takes part in the
    // round trip.
    doc->AddBreakEx(3, rvbsDashed, 0x80102030);
    doc->AddBreakTag(u"plain");
    doc->AddNL(u"end", 1, 0);
    auto* tab = static_cast<TRVTabItemInfo*>(doc->GetItem(1));
    tab->Hidden = true;
    tab->Hint = u"tab hint";
    static_cast<TRVBulletItemInfo*>(doc->GetItem(2))->Alt = u"alt";
    // Taken after the last change to the items, as it is the reference for both the text and the
    // binary pass.
    const std::string dump = doctest::DumpDocument(doc.get());
    for (bool binary : {false, true}) {
        if (binary) doc->Props.RVFOptions.Include(rvfoSaveBinary);
        else doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream saved;
        ASSERT_TRUE(doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        doctest::TRVTestRootData back(style.get());
        back.Props.RVFOptions = doc->Props.RVFOptions;
        // The file holds only list tags, so the second document needs the same handler; without it
        // the bullets would come back with no list.
        back.Events.OnRVFImageListNeeded = doc->Events.OnRVFImageListNeeded;
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        ASSERT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        EXPECT_TRUE(back.Props.RVFWarnings.Empty());
        EXPECT_EQ(doctest::DumpDocument(&back), dump) << binary;
        auto* t2 = dynamic_cast<TRVTabItemInfo*>(back.GetItem(1));
        ASSERT_NE(t2, nullptr);
        EXPECT_TRUE(t2->Hidden);
        EXPECT_EQ(t2->Hint, u"tab hint");
        EXPECT_EQ(t2->TextStyleNo(), 1);
        auto* b2 = dynamic_cast<TRVBulletItemInfo*>(back.GetItem(2));
        ASSERT_NE(b2, nullptr);
        EXPECT_EQ(b2->VAlign, rvvaAbsMiddle);
        EXPECT_EQ(b2->ImageHeight, 14);
        EXPECT_EQ(b2->Alt, u"alt");
        auto* br = dynamic_cast<TRVBreakItemInfo*>(back.GetItem(4));
        ASSERT_NE(br, nullptr);
        EXPECT_EQ(br->Color, 0x80102030u);
        EXPECT_EQ(br->Style, rvbsDashed);
        // Saving the loaded document again and comparing bytes also catches stored data that the
        // dump might not show.
        rtl::TBytesStream again;
        ASSERT_TRUE(back.SaveRVFToStream(&again, false, 0, nullptr, nullptr, false));
        EXPECT_EQ(again.Bytes(), saved.Bytes()) << binary;
    }
}

TEST_F(Bullets, HtmlAndMarkdownSaveEachImageOnce) {
    doc->AddBulletEx(u"a", 1, &list, 0);
    doc->AddBulletEx(u"b", 1, &list, 0);
    doc->AddBulletEx(u"c", 2, &list, 0);
    auto* a = static_cast<TRVBulletItemInfo*>(doc->GetItem(0));
    a->Alt = u"first";
    // One object must serve all three saves, because its SharedImages remembers what was already
    // written. Items 0 and 1 show the same image, so two entries result.
    TRVHTMLSavingData sd;
    sd.ImageOptions.Include(rvhtmlsioInlineImages);
    std::vector<std::string> html;
    for (Integer i = 0; i < 3; ++i) {
        rtl::TBytesStream s;
        doc->GetItem(i)->SaveToHTML(&s, doc.get(), i, {}, &sd);
        html.push_back(s.Bytes());
    }
    EXPECT_EQ(sd.SharedImages->Count(), 2);
    EXPECT_EQ(html[0].rfind("<img alt=\"first\" ", 0), 0u) << html[0];
    EXPECT_NE(html[0].find("src=\"data:image/"), std::string::npos) << html[0];
    // The alt text differs between the items, so the comparison starts at the src attribute.
    const auto src = [](const std::string& h) { return h.substr(h.find("src=")); };
    EXPECT_EQ(src(html[1]), src(html[0]));
    EXPECT_NE(html[2].find("src=\"data:image/"), std::string::npos);

    // The application's location wins, with its backslashes turned into slashes.
    doc->Events.OnHTMLSaveImage = [](TCustomRVData*, Integer, const String&, TRVColor, TRVUnicodeString& loc,
                                      bool& def) {
        loc = u"img\\b.png";
        def = false;
    };
    // This image is already held in sd as inline data, yet the handler's location is the one
    // written.
    rtl::TBytesStream s;
    doc->GetItem(1)->SaveToHTML(&s, doc.get(), 1, {}, &sd);
    EXPECT_NE(s.Bytes().find("src=\"img/b.png\""), std::string::npos) << s.Bytes();

    // Markdown: image-list images are files even when pictures are asked to be inline, one
    // per image for the whole save.
    const std::string dir = std::string(::testing::TempDir()) + "rv_mdbullet_" + std::to_string(::getpid());
    // The process id keeps parallel runs apart, and removing the directory first clears files left
    // by an earlier run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TRVMarkdownSavingData md;
    md.Options.Include(rvmdsoInlineImages);
    // The trailing slash is needed because the file name is joined directly to this path.
    md.Path = rtl::S(dir + "/");
    TRVUnicodeString m1, m2;
    bool enc = true;
    doc->GetItem(0)->AsMarkdown(doc.get(), 0, {}, &md, m1, enc);
    // Shows the same image as item 0, so no second file is made and the shared count stays at 1.
    doc->GetItem(1)->AsMarkdown(doc.get(), 1, {}, &md, m2, enc);
    EXPECT_FALSE(enc);
    EXPECT_EQ(rtl::ToUTF8(m1), "![first](<1.jpg>)");
    EXPECT_EQ(md.SharedImages->Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/1.jpg"));
    std::filesystem::remove_all(dir);
}

TEST_F(Bullets, DocxAndRtf) {
    // The bullet shows image 1 and so does the hotspot in its normal state; the hot image 2 adds
    // no media file. Both therefore refer to the same relationship id.
    doc->AddBulletEx(u"a", 1, &list, 0);
    doc->AddHotspotEx(u"h", 1, 2, &list, 0);
    doc->AddBulletEx(u"none", 0, nullptr, 0);
    TRVDocXSavingData sd;
    std::vector<std::string> x;
    for (Integer i = 0; i < 3; ++i) {
        rtl::TBytesStream s;
        doc->GetItem(i)->SaveOOXML(&s, doc.get(), i, &sd, false);
        x.push_back(s.Bytes());
    }
    EXPECT_EQ(sd.Media().size(), 1u);  // one file for the image shown twice
    EXPECT_EQ(sd.DrawingIndex, 3);
    EXPECT_NE(x[0].find("prId0_1"), std::string::npos) << x[0];
    EXPECT_NE(x[1].find("prId0_1"), std::string::npos) << x[1];
    // With no list there is no picture to write, and an empty text element takes its place.
    EXPECT_EQ(x[2], "<w:t/>");

    auto* b = static_cast<TRVBulletItemInfo*>(doc->GetItem(0));
    b->Hidden = true;
    rtl::TBytesStream r;
    b->SaveRTF(&r, doc.get(), 0, 0, nullptr, 0, false);
    // Hiding the item wraps the picture in a group that opens with \v, so the output must start
    // with that group and end with its closing brace.
    EXPECT_EQ(r.Bytes().rfind("{\\v{\\pict", 0), 0u) << r.Bytes().substr(0, 40);
    EXPECT_EQ(r.Bytes().back(), '}');
}
