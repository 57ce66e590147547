// Export services of the container: picture files and inline pictures, free file names (never
// through links, never outside the export folder), progress, save ranges and scopes, and the
// application's hooks for paragraph code and object identifiers.
#include "DocTestUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/FileUtils.h"

using namespace doctest;

namespace {

// The document keeps a raw pointer to the style, so the style is declared first and is destroyed
// after the document. The process id in the folder name keeps test processes running at the same
// time out of each other's files.
struct ExportFixture : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(3, 3);
    TRVTestRootData doc{style.get()};
    std::string dir = std::string(::testing::TempDir()) + "rv_export_" + std::to_string(::getpid());
    // Ends with a slash because the export calls join folder, prefix, number and extension as
    // plain text: Dir() + u"img5.png" is a complete path.
    String Dir() { return rtl::S(dir + "/"); }

    void SetUp() override {
        // Picture numbers depend on what is already in the folder, so a leftover from an earlier
        // run would shift the expected names.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Entries cannot be removed from a folder its owner may not write to, so the permissions
        // are given back before the removal.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }
    void Touch(const std::string& name, const std::string& content = "old") {
        ASSERT_TRUE(rtl::WriteFileSafely(rtl::S(dir + "/" + name), content));
    }
    std::string Read(const std::string& name) {
        std::string bytes;
        if (!rtl::ReadRegularFile(rtl::S(dir + "/" + name), 1 << 24, bytes)) return "<none>";
        return bytes;
    }
    static std::unique_ptr<TRVRasterGraphicFM> Picture(TRVGraphicType Type, Integer W = 3, Integer H = 2) {
        auto g = RVGetGraphicHandler()->CreateBitmap(W, H, true, 0xFF2080C0u);
        g->SetGraphicType(Type);
        return g;
    }
    // The bytes the graphic itself writes to a stream. A file equal to them shows that the picture
    // was saved without conversion.
    static std::string Encoded(TRVGraphicFM* g) {
        rtl::TMemoryStream s;
        g->SaveToStream(&s, false);
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
};

// Turns the JPEG class of the graphic handler off for its lifetime.
class NoJpegScope {
public:
    // The graphic handler is shared by the whole process, so the registered class is remembered
    // here and put back by the destructor, also when a failed ASSERT leaves the test early.
    NoJpegScope() : saved_(RVGetGraphicHandler()->GetGraphicClassByType(rvgtJPEG)) {
        RVGetGraphicHandler()->SetDefaultGraphicClass(rvgtJPEG, nullptr);
    }
    ~NoJpegScope() { RVGetGraphicHandler()->SetDefaultGraphicClass(rvgtJPEG, saved_); }

private:
    TRVGraphicClass saved_;
};

}  // namespace

// ---------------------------------------------------------------- picture files

TEST_F(ExportFixture, PictureFilesTakeTheNextFreeNumber) {
    auto png = Picture(rvgtPNG);
    Touch("img1.png");
    // The number goes in as the last one used and comes out as the one taken. Starting from 0,
    // img1.png exists, so 2 is tried next and is free.
    Integer no = 0;
    EXPECT_EQ(doc.SavePicture(rvsfHTML, u"img", Dir(), no, false, false, 0, png.get(), false), u"img2.png");
    EXPECT_EQ(no, 2);
    EXPECT_EQ(Read("img2.png"), Encoded(png.get()));
    EXPECT_EQ(Read("img1.png"), "old");
    // The reference keeps the prefix's folder.
    std::filesystem::create_directories(dir + "/pics");
    // The counter goes on from 2, so the file is p3 although the new folder is empty: numbers
    // follow the caller's variable and do not restart for each folder or prefix.
    EXPECT_EQ(doc.SavePicture(rvsfRTF, u"pics/p", Dir(), no, false, false, 0, png.get(), false), u"pics/p3.png");
    EXPECT_NE(Read("pics/p3.png"), "<none>");
}

TEST_F(ExportFixture, OverwritingSkipsReadOnlyFilesAndLinks) {
    auto png = Picture(rvgtPNG);
    Touch("img1.png");
    ASSERT_EQ(::chmod((dir + "/img1.png").c_str(), 0444), 0);
    Touch("target.txt", "precious");
    ASSERT_EQ(::symlink((dir + "/target.txt").c_str(), (dir + "/img2.png").c_str()), 0);
    // A link whose target is missing. An existence check that follows links would call this name
    // free, and writing through it would create "missing" outside the chosen name; the last check
    // of this test covers that.
    ASSERT_EQ(::symlink((dir + "/missing").c_str(), (dir + "/img3.png").c_str()), 0);
    // A folder can occupy a candidate name too, and it cannot be replaced by a file.
    std::filesystem::create_directories(dir + "/img4.png");
    Touch("img5.png");
    Integer no = 0;
    // With overwriting allowed, 1 is read-only, 2 and 3 are links and 4 is a folder, so the
    // ordinary file 5 is the first name accepted.
    EXPECT_EQ(doc.GetNextFileName(u"img", Dir(), u".png", no, true), Dir() + u"img5.png");
    no = 0;
    // Without overwriting the existing file 5 counts as taken as well, which leaves 6.
    EXPECT_EQ(doc.GetNextFileName(u"img", Dir(), u".png", no, false), Dir() + u"img6.png");
    no = 0;
    EXPECT_EQ(doc.SavePicture(rvsfDocX, u"img", Dir(), no, true, false, 0, png.get(), false), u"img5.png");
    EXPECT_EQ(Read("img5.png"), Encoded(png.get()));
    EXPECT_EQ(Read("img1.png"), "old");
    EXPECT_EQ(Read("target.txt"), "precious");
    EXPECT_EQ(Read("missing"), "<none>");
}

TEST_F(ExportFixture, PictureFilesStayInsideTheFolder) {
    auto png = Picture(rvgtPNG);
    std::filesystem::create_directories(dir + "/sub");
    // The base folder is sub, so the first two prefixes would climb to its parent. The last one
    // would resolve to a place inside the base and is still refused: a ".." component is rejected
    // as such, and a backslash separates components just like a slash.
    for (const char16_t* prefix : {u"../img", u"sub/../../img", u"..", u"sub\\..\\img"}) {
        Integer no = 0;
        EXPECT_THROW(doc.SavePicture(rvsfHTML, prefix, Dir() + u"sub/", no, true, false, 0, png.get(), false), rtl::EFCreateError)
            << rtl::ToUTF8(prefix);
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/img1.png"));
    // Names that merely contain dots are fine.
    Integer no = 0;
    // The two dots are part of a longer component here, so this is an ordinary name and the number
    // is simply appended.
    EXPECT_EQ(doc.SavePicture(rvsfHTML, u"a..b", Dir(), no, false, false, 0, png.get(), false), u"a..b1.png");
    // A folder that does not exist: the writer's error.
    EXPECT_THROW(doc.SavePicture(rvsfHTML, u"nofolder/x", Dir(), no, false, false, 0, png.get(), false), rtl::EFCreateError);
}

TEST_F(ExportFixture, FormatsBrowsersDoNotShowAreConverted) {
    auto bmp = Picture(rvgtBitmap, 4, 4);
    Integer no = 0;
    // HTML: a JPEG copy when a JPEG class is registered.
    EXPECT_EQ(doc.SavePicture(rvsfHTML, u"i", Dir(), no, false, false, 0, bmp.get(), false), u"i1.jpg");
    std::string jpg = Read("i1.jpg");
    ASSERT_GE(jpg.size(), 3u);
    // FF D8 is the JPEG start-of-image marker and the next FF opens the following marker, so the
    // content was converted and not just the extension.
    EXPECT_EQ(jpg.substr(0, 3), "\xFF\xD8\xFF");
    {
        // The inner block limits the missing JPEG class to the Markdown case. The bitmap then
        // keeps its own format, and the handler has its class back before the RTF call.
        NoJpegScope noJpeg;
        EXPECT_EQ(doc.SavePicture(rvsfMarkdown, u"i", Dir(), no, false, false, 0, bmp.get(), false), u"i2.bmp");
        EXPECT_EQ(Read("i2.bmp").substr(0, 2), "BM");
    }
    // RTF takes the picture as it is.
    EXPECT_EQ(doc.SavePicture(rvsfRTF, u"i", Dir(), no, false, false, 0, bmp.get(), false), u"i3.bmp");
    EXPECT_EQ(Read("i3.bmp"), Encoded(bmp.get()));
}

TEST_F(ExportFixture, EmptyPictures) {
    auto empty = Picture(rvgtPNG, 0, 0);
    Integer no = 0;
    // The last argument marks a background. An empty background gives an empty reference and uses
    // up no number, so the counter stays at 0.
    EXPECT_EQ(doc.SavePicture(rvsfHTML, u"e", Dir(), no, false, false, 0, empty.get(), true), u"");
    EXPECT_EQ(no, 0);
    EXPECT_EQ(doc.GetAsBase64StringForHTML(empty.get(), 0, true), u"");
    // Not a background: a 1 x 1 white picture.
    NoJpegScope noJpeg;
    EXPECT_EQ(doc.SavePicture(rvsfRTF, u"e", Dir(), no, false, false, 0, empty.get(), false), u"e1.png");
    // Loading the file again through the handler checks the stored picture itself: its size here
    // and its single pixel below.
    std::unique_ptr<TRVGraphicFM> back = RVGetGraphicHandler()->LoadFromFile(rtl::S(dir + "/e1.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Width(), 1);
    EXPECT_EQ(back->Height(), 1);
    auto* raster = dynamic_cast<TRVRasterGraphicFM*>(back.get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetBitmap()->Pixel(0, 0), rvclWhite);
}

TEST_F(ExportFixture, InlinePictures) {
    auto png = Picture(rvgtPNG);
    Integer no = 0;
    // The sixth argument asks for inline data. The result is the data URI itself, so no number is
    // taken and no file appears in the folder.
    String uri = doc.SavePicture(rvsfHTML, u"img", Dir(), no, false, true, 0, png.get(), false);
    EXPECT_EQ(uri, RVGetGraphicHandler()->EncodeBase64Image(png.get()));
    EXPECT_EQ(uri.substr(0, 22), u"data:image/png;base64,");
    EXPECT_EQ(no, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // A bitmap becomes JPEG data; RTF never inlines.
    auto bmp = Picture(rvgtBitmap);
    EXPECT_EQ(doc.SavePicture(rvsfMarkdown, u"img", Dir(), no, false, true, 0, bmp.get(), false).substr(0, 23),
        u"data:image/jpeg;base64,");
    // The inline request is ignored for RTF: a file is written, the number moves from 0 to 1, and
    // the bitmap keeps its format.
    EXPECT_EQ(doc.SavePicture(rvsfRTF, u"img", Dir(), no, false, true, 0, bmp.get(), false), u"img1.bmp");
}

TEST_F(ExportFixture, TheSaveImageHookMayTakeOver) {
    auto png = Picture(rvgtPNG);
    // The hook runs before the default saving, with an empty Location and DoDefault set. Clearing
    // DoDefault makes its Location the result and suppresses the file.
    doc.Events.OnSaveImage2 = [&](TCustomRVData* RVData, Integer ItemNo, TRVGraphicFM* g, TRVSaveFormat Format,
                                  const String& Path, const String& Prefix, Integer& No, String& Location, bool& DoDefault) {
        EXPECT_EQ(RVData, &doc);
        EXPECT_EQ(ItemNo, 7);
        EXPECT_EQ(g, png.get());
        EXPECT_EQ(Format, rvsfHTML);
        EXPECT_EQ(Path, Dir());
        EXPECT_EQ(Prefix, u"img");
        EXPECT_TRUE(Location.empty());
        EXPECT_TRUE(DoDefault);
        if (No == 0) {
            Location = u"http://example.com/a.png";
            DoDefault = false;
        }
    };
    Integer no = 0;
    EXPECT_EQ(doc.DoSavePicture(rvsfHTML, &doc, 7, u"img", Dir(), no, false, false, 0, png.get(), false),
        u"http://example.com/a.png");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // With 5 the hook changes nothing, so the default saving goes on and takes the next number, 6.
    no = 5;
    EXPECT_EQ(doc.DoSavePicture(rvsfHTML, &doc, 7, u"img", Dir(), no, false, false, 0, png.get(), false), u"img6.png");
}

// ---------------------------------------------------------------- progress

TEST_F(ExportFixture, Progress) {
    std::vector<std::string> log;
    // A start value other than 0 shows that the initialization resets the counter even when it
    // answers false.
    Integer progress = -5;
    EXPECT_FALSE(doc.SaveProgressInit(progress, 5000, rvloRTFWrite)) << "no handler";
    EXPECT_EQ(progress, 0);
    doc.Events.OnProgress = [&](TRVLongOperation op, TRVProgressStage stage, Byte percent) {
        log.push_back(std::to_string(op) + "/" + std::to_string(stage) + "/" + std::to_string(percent));
    };
    // The total must exceed 1000 before progress is reported: 1000 stays silent, while 1001
    // answers true and logs the start stage.
    EXPECT_FALSE(doc.SaveProgressInit(progress, 1000, rvloRTFWrite));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(doc.SaveProgressInit(progress, 1001, rvloRTFWrite));
    // 64-bit arithmetic: 30,000,000 × 100 does not fit 32 bits.
    doc.SaveProgressRun(progress, 30000000, 40000000, rvloRTFWrite);
    doc.SaveProgressRun(progress, 30000001, 40000000, rvloRTFWrite);  // same percentage: silent
    // The percentage is cut, not rounded: 39999999 × 100 / 40000000 is just below 100 and gives
    // 99.
    doc.SaveProgressRun(progress, 39999999, 40000000, rvloRTFWrite);
    doc.SaveProgressDone(rvloRTFWrite);
    // Each entry is operation/stage/percent. The final stage reports 0 percent and leaves the
    // caller's counter at 99, as it does not receive it.
    EXPECT_EQ(log, (std::vector<std::string>{"1/0/0", "1/1/75", "1/1/99", "1/2/0"}));
    EXPECT_EQ(progress, 99);
}

// ---------------------------------------------------------------- ranges and scopes

TEST_F(ExportFixture, RangeForSaving) {
    // The value -7 cannot be a real result here, so it shows which outputs a call leaves alone.
    Integer s = -7, so = -7, e = -7, eo = -7;
    TRVMultiDrawItemPart* sp = nullptr;
    TRVMultiDrawItemPart* ep = nullptr;
    TCustomRVItemInfo* sel = nullptr;
    doc.GetRangeForSaving(rvfss_Full, s, so, e, eo, sp, ep, sel);
    EXPECT_EQ(s, 0);
    // An end before the start makes a loop from first to last item run zero times for an empty
    // document.
    EXPECT_EQ(e, -1);
    EXPECT_EQ(so, -7) << "offsets untouched for an empty document";
    EXPECT_EQ(eo, -7);

    AddKind(doc, rvsPicture, 0);
    doc.AddNL(u"abc", 0, 0);
    doc.GetRangeForSaving(rvfss_Full, s, so, e, eo, sp, ep, sel);
    // The range begins before the picture at offset 0 and ends after the text: offsets in text
    // start at 1, so the end of "abc" is 3 + 1 = 4.
    EXPECT_EQ(std::vector<Integer>({s, so, e, eo}), std::vector<Integer>({0, 0, 1, 4}));
    EXPECT_EQ(sel, nullptr);

    style->TextStyles()->GetItem(2)->SetEmptyWidth(5);
    doc.AddNL(u"", 2, 0);
    doc.GetRangeForSaving(rvfss_Full, s, so, e, eo, sp, ep, sel);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(eo, 2) << "an empty item with a width ends at offset 2";
}

TEST_F(ExportFixture, SaveScope) {
    // The sub-document is attached to doc. The page-saving state is set on doc alone below, yet
    // the sub-document answers by it. A request for the selection takes precedence over that
    // state.
    TRVSubData sub(nullptr, &doc);
    EXPECT_EQ(doc.GetRVFSaveScope(true), rvfss_Selection);
    EXPECT_EQ(doc.GetRVFSaveScope(false), rvfss_Full);
    doc.State.Include(rvstSavingPage);
    EXPECT_EQ(doc.GetRVFSaveScope(false), rvfss_FullInPage);
    EXPECT_EQ(sub.GetRVFSaveScope(false), rvfss_FullInPage) << "asked of the absolute root";
    EXPECT_EQ(sub.GetRVFSaveScope(true), rvfss_Selection);
}

// ---------------------------------------------------------------- hooks and identifiers

TEST_F(ExportFixture, ObjectIdentifiers) {
    String id;
    // The hook captures id by reference, so each table row changes the answer without installing a
    // new hook.
    doc.Events.OnWriteObjectProperties = [&](TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat, TRVObjectExportProperties& Props) {
        EXPECT_EQ(RVData, &doc);
        EXPECT_EQ(ItemNo, 3);
        Props.Id = id;
        Props.Name = u"n";
    };
    // DOCX demands a decimal integer that fits 32 bits, so empty text, a hexadecimal form, a
    // leading space and 99999999999 are refused. RTF accepts an empty identifier but checks one
    // that is given; HTML takes any text of these.
    struct Case {
        const char16_t* id;
        TRVSaveFormat format;
        bool raises;
    } cases[] = {
        {u"12", rvsfDocX, false}, {u"-4", rvsfDocX, false}, {u"", rvsfDocX, true}, {u"abc", rvsfDocX, true},
        {u"0x10", rvsfDocX, true}, {u" 5", rvsfDocX, true}, {u"99999999999", rvsfDocX, true},
        {u"", rvsfRTF, false}, {u"7", rvsfRTF, false}, {u"7a", rvsfRTF, true}, {u"x", rvsfHTML, false},
    };
    for (const Case& c : cases) {
        id = c.id;
        TRVObjectExportProperties props;
        if (c.raises) {
            // Caught by hand instead of with EXPECT_THROW because the message is compared too.
            try {
                doc.GetObjectPropertiesForSaving(3, c.format, props);
                ADD_FAILURE() << rtl::ToUTF8(c.id);
            } catch (const ERodoVudaError& e) {
                EXPECT_EQ(e.Message(), u"Integer identifier is expected");
            }
        } else {
            EXPECT_NO_THROW(doc.GetObjectPropertiesForSaving(3, c.format, props)) << rtl::ToUTF8(c.id);
            EXPECT_EQ(props.Id, c.id);
            EXPECT_EQ(props.Name, u"n");
        }
    }
    Integer value = 0;
    id = u"42";
    EXPECT_TRUE(doc.GetRTFObjectId(3, value));
    EXPECT_EQ(value, 42);
    // An empty identifier is no error for RTF; the function answers false to say there is no
    // number to write.
    id = u"";
    EXPECT_FALSE(doc.GetRTFObjectId(3, value));
    doc.Events.OnWriteObjectProperties = nullptr;
    TRVObjectExportProperties none;
    EXPECT_THROW(doc.GetObjectPropertiesForSaving(3, rvsfDocX, none), ERodoVudaError) << "DOCX needs an id";
}

TEST_F(ExportFixture, ParagraphHTMLCode) {
    EXPECT_EQ(doc.GetParaHTMLCode2(&doc, 0, true, true, rvhtmleUTF8, style.get()), "");
    doc.Events.OnSaveParaToHTML = [](TCustomRVData*, Integer ItemNo, bool ParaStart, bool CSSVersion, String& Code) {
        Code = ParaStart ? u"<b>\u00E9" : (CSSVersion ? u"</b>css" : u"</b>");
        Code += rtl::IntToStr(ItemNo);
    };
    // The hook's U+00E9 becomes the two UTF-8 bytes C3 A9. The literal is split because a hex
    // escape would otherwise swallow the digit that follows.
    EXPECT_EQ(doc.GetParaHTMLCode2(&doc, 1, true, true, rvhtmleUTF8, style.get()), "<b>\xC3\xA9" "1");
    style->SetDefCodePage(1252);
    // The same character is the single byte E9 in code page 1252, which is taken from the style.
    EXPECT_EQ(doc.GetParaHTMLCode2(&doc, 2, true, false, rvhtmleANSI, style.get()), "<b>\xE9" "2");
    EXPECT_EQ(doc.GetParaHTMLCode2(&doc, 3, false, true, rvhtmleUTF8, style.get()), "</b>css3");
}

TEST_F(ExportFixture, NeedFormatForRTFSaving) {
    class TNeedsFormat : public TCustomRVItemInfo {
    public:
        // An item class with a negative style number that differs from its base in one property,
        // so the changed answer below can come from nothing else.
        explicit TNeedsFormat(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -402; }
        RV_ITEM_CLASS(TNeedsFormat)
        bool GetBoolValue(TRVItemBoolProperty Prop) const override {
            return Prop == rvbpNeedFormatForRTFSaving || TCustomRVItemInfo::GetBoolValue(Prop);
        }
    };
    doc.AddNL(u"a", 0, 0);
    EXPECT_FALSE(doc.NeedFormatForRTFSaving());
    auto* item = new TNeedsFormat(&doc);
    item->ParaNo = 0;
    // The item is handed to the document, and the test does not delete it. One such item is enough
    // to change the answer for the whole document.
    doc.AddItem(u"", item);
    EXPECT_TRUE(doc.NeedFormatForRTFSaving());
}
