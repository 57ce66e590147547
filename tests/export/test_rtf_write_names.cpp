// The RTF writer's bookmark names and image pictures: bookmarks and the links to them share the
// names of one save (colliding made names get "_2", "_3"...), image-list pictures of bullets,
// hotspots and list markers, and an animator's export image written in place of its picture.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_word/fmxRVRTF.h"
#include "layout/fmxRVAnimate.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace {

std::string Utf8(const TRVUnicodeString& s) { return rtl::ToUTF8(s); }

std::string SaveRTF(TCustomRVData* D) {
    TRVMemoryStream m;
    TRVRTFSavingData sd;
    EXPECT_TRUE(D->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
    EXPECT_EQ(sd.BookmarkNames, nullptr);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// Every match of group 1 of Pattern in Text, in order.
std::vector<std::string> All(const std::string& Text, const char* Pattern) {
    std::vector<std::string> r;
    const std::regex re(Pattern);
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), re); it != std::sregex_iterator(); ++it)
        r.push_back((*it)[1].str());
    return r;
}

class RTFNames : public ::testing::Test {
public:
    void SetUp() override {
        fmxRVMarkerInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        style = std::make_unique<TRVStyle>();
        style->SetDefCodePage(1252);
        style->TextStyles()->Add();
        style->TextStyles()->GetItem(1)->SetJump(true);
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
};

}  // namespace

// ---------------------------------------------------------------- bookmark names

TEST(RTFBookmarkNames, OneSaveKeepsNamesApart) {
    TRVBookmarkNameMap names;
    const TRVUnicodeString sixty(60, u'n');
    struct Case {
        TRVUnicodeString original;
        TRVUnicodeString made;
    } cases[] = {
        {u"", u""},
        {u"my mark", u"my_mark"},
        {u"1abc", u"bmk1abc"},
        {u"my_mark", u"my_mark_2"},  // made the same as "my mark": the later one gets a number
        {u"my-mark", u"my_mark_3"},
        {sixty, TRVUnicodeString(43, u'n')},
        {sixty + u"x", TRVUnicodeString(41, u'n') + u"_2"},  // the number fits within 43
        {u"\u4e2d\u6587", u"bmk__"},
        {u"\u65e5\u672c", u"bmk___2"},  // another CJK name: another bookmark
        {u"my mark", u"my_mark"},        // asked again: the same name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.original));
        EXPECT_EQ(Utf8(names.Get(c.original)), Utf8(c.made));
    }
    names.Clear();
    EXPECT_EQ(Utf8(names.Get(u"my_mark")), "my_mark");
}

// Bookmarks and the links to them in one document: the "\l" argument of every link is the name
// its bookmark is written with, also when made names collide; the RTF reader finds the same
// bookmarks.
TEST_F(RTFNames, LinksNameTheirBookmarks) {
    const TRVUnicodeString sixty(60, u'q');
    const std::vector<TRVUnicodeString> marks = {u"my mark", u"1abc", sixty, u"\u4e2d\u6587", u"\u65e5\u672c", u"my_mark"};
    // The links come first: a link before its bookmark must still get the bookmark's name.
    for (size_t i = 0; i < marks.size(); ++i)
        doc->AddNLW(u"to " + rtl::IntToStr(static_cast<Integer>(i)), 1, i == 0 ? 0 : -1, u"#" + marks[i], false);
    doc->AddNLW(u"to nowhere", 1, -1, u"#my-mark", false);  // no such bookmark
    for (size_t i = 0; i < marks.size(); ++i) {
        doc->AddNLW(u"mark " + rtl::IntToStr(static_cast<Integer>(i)), 0, 0, TRVTag(), false);
        doc->SetCheckpointInfo(doc->ItemCount() - 1, TRVTag(), marks[i], false);
    }
    doc->AddNLW(u"unnamed", 0, 0, TRVTag(), false);
    doc->SetCheckpointInfo(doc->ItemCount() - 1, TRVTag(), u"", false);
    const std::string rtf = SaveRTF(doc.get());
    const std::vector<std::string> links = All(rtf, R"(HYPERLINK  \\\\l \"([^"]*)\")");
    const std::vector<std::string> starts = All(rtf, R"(\{\\\*\\bkmkstart ([^}]*)\})");
    const std::vector<std::string> ends = All(rtf, R"(\{\\\*\\bkmkend ([^}]*)\})");
    const std::vector<std::string> expected = {"my_mark", "bmk1abc", std::string(43, 'q'), "bmk__", "bmk___2",
        "my_mark_2"};
    EXPECT_EQ(starts, expected) << rtf;
    EXPECT_EQ(ends, expected);
    ASSERT_EQ(links.size(), marks.size() + 1) << rtf;
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(links[i], expected[i]) << i;
    // The missing bookmark gets a name of its own that no bookmark has.
    EXPECT_EQ(links.back(), "my_mark_3");
    // Our reader finds the bookmarks under the names written.
    TRVRTFReader reader;
    std::vector<std::string> read;
    reader.OnBookmarkStart = [&](TCustomRVMSWordReader*, const String& Name) { read.push_back(Utf8(Name)); };
    rtl::TBytesStream in(rtf);
    EXPECT_TRUE(reader.ReadFromStream(&in));
    EXPECT_EQ(read, expected);
}

// A link into another document names the bookmark as that document's writer does, without the
// numbers of this save.
TEST_F(RTFNames, LinkIntoAnotherDocumentUsesThePlainName) {
    doc->AddNLW(u"here", 0, 0, TRVTag(), false);
    doc->SetCheckpointInfo(0, TRVTag(), u"a b", false);
    doc->AddNLW(u"there", 1, -1, u"other.rtf#a_b", false);
    doc->AddNLW(u"here too", 1, -1, u"#a_b", false);
    const std::string rtf = SaveRTF(doc.get());
    EXPECT_NE(rtf.find("HYPERLINK \"other.rtf\"  \\\\l \"a_b\""), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("HYPERLINK  \\\\l \"a_b_2\""), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\*\\bkmkstart a_b}"), std::string::npos);
}

// ---------------------------------------------------------------- image pictures

namespace {

// What the RTF reader reports of the pictures: "<picw>x<pich> goal <wgoal>x<hgoal> <kind>" each.
std::vector<std::string> ReadPictures(const std::string& Rtf) {
    TRVRTFReader reader;
    std::vector<std::string> r;
    reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture* pic, std::unique_ptr<TRVGraphicFM> g,
                              TRVRTFPosition, const String&, bool& inserted) {
        r.push_back((g ? std::to_string(g->Width()) + "x" + std::to_string(g->Height()) : std::string("none")) +
                    " goal " + std::to_string(pic->PicWGoalTw()) + "x" + std::to_string(pic->PicHGoalTw()));
        inserted = true;
    };
    rtl::TBytesStream in(Rtf);
    EXPECT_TRUE(reader.ReadFromStream(&in));
    return r;
}

void AddFilled(fmx::TCustomImageList& List, Integer W, Integer H, TRVColor C) {
    fmx::TBitmap b(W, H);
    b.Clear(C);
    List.Add(b);
}

}  // namespace

TEST_F(RTFNames, ImageListPicturesOfBulletsHotspotsAndMarkers) {
    fmx::TCustomImageList list(16, 16);
    AddFilled(list, 16, 16, 0xFFFF0000u);
    AddFilled(list, 16, 16, 0xFF00FF00u);
    TRVListInfo* images = style->ListStyles()->Add();
    TRVListLevel* level = images->Levels()->Add();
    level->SetListType(rvlstImageList);
    level->SetImageList(&list);
    level->SetImageIndex(1);
    TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), 0, 0, 1, false);
    m->ParaNo = 0;
    doc->AddItem(TRVUnicodeString(), m);
    doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
    doc->AddNLW(u"item", 0, -1, TRVTag(), false);
    doc->AddBulletEx(u"b", 0, &list, 0);
    doc->AddHotspotEx(u"h", 1, 0, &list, -1);
    doc->AddNLW(u"end", 0, -1, TRVTag(), false);
    const std::string rtf = SaveRTF(doc.get());
    // Three picture groups, each "\picwgoal" with 15 twips a pixel of a 16 x 16 image.
    const std::vector<std::string> groups = All(rtf, R"((\{\\pict[^ ]*) )");
    ASSERT_EQ(groups.size(), 3u) << rtf;
    for (const std::string& g : groups) EXPECT_NE(g.find("\\picwgoal240\\pichgoal240"), std::string::npos) << g;
    EXPECT_EQ(ReadPictures(rtf), (std::vector<std::string>{"16x16 goal 240x240", "16x16 goal 240x240",
                                     "16x16 goal 240x240"}));
}

TEST(RTFImageListImage, FramingAndRefusals) {
    fmx::TCustomImageList list(4, 2);
    AddFilled(list, 4, 2, 0xFF0000FFu);
    auto write = [&](fmx::TCustomImageList* l, Integer index, Integer w, Integer h, bool tag, TRVRTFOptions o) {
        TRVMemoryStream m;
        RVWriteRTFImageListImage(&m, l, index, w, h, tag, 9, o);
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    };
    // The blip tag comes before the goal size here.
    const std::string dib = write(&list, 0, 4, 2, true, TRVRTFOptions{});
    EXPECT_EQ(dib.rfind("{\\pict\\bliptag9\\picwgoal60\\pichgoal30\\dibitmap0\\wbmwidthbytes16\\picw4\\pich2 ", 0), 0u)
        << dib.substr(0, 100);
    EXPECT_EQ(dib.back(), '}');
    const std::string png = write(&list, 0, 8, 6, false, TRVRTFOptions{rvrtfPNGInsteadOfBitmap});
    EXPECT_EQ(png.rfind("{\\pict\\picwgoal120\\pichgoal90\\pngblip\\picw8\\pich6 89504E47", 0), 0u) << png.substr(0, 100);
    EXPECT_EQ(ReadPictures("{\\rtf1 " + png + "}"), std::vector<std::string>{"8x6 goal 120x90"});
    struct Refused {
        fmx::TCustomImageList* list;
        Integer index, w, h;
    } refused[] = {{nullptr, 0, 4, 2}, {&list, -1, 4, 2}, {&list, 1, 4, 2}, {&list, 0, 0, 2}};
    for (const Refused& r : refused) EXPECT_EQ(write(r.list, r.index, r.w, r.h, true, TRVRTFOptions{}), "");
}

// ---------------------------------------------------------------- animators

namespace {

// An animator whose export image is a green ExportW x ExportH square.
class TExportAnimator : public TRVAnimator {
public:
    TExportAnimator(TCustomRVFormattedData* ARVData = nullptr, TCustomRVItemInfo* AItem = nullptr)
        : TRVAnimator(ARVData, AItem) {}
    RV_ANIMATOR_CLASS(TExportAnimator)
    Integer ExportW = 5, ExportH = 3;
    bool IgnoresScale = false;
    int Drawn = 0;
    Integer GetFrameCount() override { return 2; }
    void Reset() override {}
    void ChangeFrame() override {}
    void Draw(TRVCoord, TRVCoord, TRVFMXCanvas*, bool, bool) override {}
    void GetExportImageSize(Integer& Width, Integer& Height) override {
        Width = ExportW;
        Height = ExportH;
    }
    void DrawForExport(fmx::TCanvas* Canvas) override {
        ++Drawn;
        Canvas->Fill().SetColor(0xFF00FF00u);
        Canvas->FillRect(fmx::TRectF{0, 0, float(ExportW), float(ExportH)}, 1);
    }
    bool ExportIgnoresScale() const override { return IgnoresScale; }
};

}  // namespace

TEST(RTFPictureAnimator, TheExportImageReplacesThePicture) {
    TRVStyle style;
    // A JPEG-like picture would be written as it is; with an animator its export image is.
    std::unique_ptr<TRVRasterGraphicFM> picture = RVGetGraphicHandler()->CreateBitmap(10, 10, true, 0xFFFF0000u);
    TExportAnimator animator;
    auto write = [&](TRVStyleLength w, TRVStyleLength h, TRVAnimator* a) {
        TRVMemoryStream m;
        RVWriteRTFPicture(&m, &style, picture.get(), w, h, TRVRTFOptions{rvrtfPNGInsteadOfBitmap}, a, false, 0);
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    };
    const std::string scaled = write(20, 40, &animator);
    EXPECT_EQ(animator.Drawn, 1);
    // The goal size is the item's (20 x 40 pixels); the data is the 5 x 3 export image.
    EXPECT_EQ(scaled.rfind("{\\pict\\picwgoal300\\pichgoal600\\pngblip\\picw5\\pich3 ", 0), 0u) << scaled.substr(0, 80);
    // The export image is what the reader sees: green, not the red picture.
    TRVRTFReader reader;
    TRVColor seen = 0;
    reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture*, std::unique_ptr<TRVGraphicFM> g, TRVRTFPosition,
                              const String&, bool& inserted) {
        auto* raster = dynamic_cast<TRVRasterGraphicFM*>(g.get());
        if (raster) seen = raster->Bitmap()->Pixel(2, 1);
        inserted = true;
    };
    rtl::TBytesStream in("{\\rtf1 " + scaled + "}");
    ASSERT_TRUE(reader.ReadFromStream(&in));
    EXPECT_EQ(seen, 0xFF00FF00u);
    // An animator whose export ignores scaling: the goal is its image's own size.
    animator.IgnoresScale = true;
    EXPECT_EQ(write(20, 40, &animator).rfind("{\\pict\\picwgoal75\\pichgoal45\\pngblip\\picw5\\pich3 ", 0), 0u);
    // ... but only for the sides given: without a width and height, the picture's own size.
    EXPECT_EQ(write(0, 0, &animator).rfind("{\\pict\\picwgoal150\\pichgoal150\\pngblip\\picw5\\pich3 ", 0), 0u);
    // An export image without area: the picture's own width, and the group holds no data.
    animator.ExportW = 0;
    EXPECT_EQ(write(20, 40, &animator), "{\\pict\\picwgoal150\\pichgoal45}");
    // Without an animator, the picture itself.
    EXPECT_EQ(write(0, 0, nullptr).rfind("{\\pict\\picwgoal150\\pichgoal150\\pngblip\\picw10\\pich10 ", 0), 0u);
}

// ---------------------------------------------------------------- languages

// "\langN" follows the charset of a text style, 1024 (no language) for a charset without one of
// its own, such as the symbol charset; the Western charsets write none. Pinned as they are:
// readers take 1024 as "no proofing language".
TEST_F(RTFNames, LanguageOfATextStyleCharset) {
    const struct {
        TRVFontCharset charset;
        const char* expected;  // nullptr: no "\lang"
    } cases[] = {{0, nullptr}, {1, nullptr}, {238, nullptr}, {204, "\\lang1049"}, {128, "\\lang1041"},
        {2, "\\lang1024"}, {255, "\\lang1024"}, {77, "\\lang1024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.charset));
        style->TextStyles()->GetItem(1)->SetJump(false);
        style->TextStyles()->GetItem(1)->SetCharset(c.charset);
        doc->Clear();
        doc->AddNLW(u"x", 1, 0, TRVTag(), false);
        const std::string rtf = SaveRTF(doc.get());
        const size_t body = rtf.rfind("\\plain ");
        ASSERT_NE(body, std::string::npos);
        const std::string words = rtf.substr(body, rtf.find(" x", body) - body);
        if (c.expected)
            EXPECT_NE(words.find(c.expected), std::string::npos) << words;
        else
            EXPECT_EQ(words.find("\\lang"), std::string::npos) << words;
    }
}
