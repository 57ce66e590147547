#include <gtest/gtest.h>
#include <iterator>
#include <fstream>

#include <QTemporaryDir>

#include "PictureTestUtil.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestPictureFiles.h"

namespace {

class GrHandler : public ::testing::Test {
protected:
    void SetUp() override { RVRegisterSvgGraphicClass(); }
    void TearDown() override { RVUnregisterSvgGraphicClass(); }
    TRVGraphicHandler* h = RVGetGraphicHandler();
};

TRVGraphicType Detect(const std::string& bytes) {
    return TRVGraphicHandler::GetDataGraphicType(reinterpret_cast<const Byte*>(bytes.data()), Int64(bytes.size()));
}

std::string Padded(std::string head, size_t size = 44) {
    head.resize(std::max(size, head.size()), '\0');
    return head;
}

// The 8-byte legacy header in front of a bitmap: 1, 0x0100, the length of what follows.
std::string LegacyHeader(uint32_t length) {
    std::string h("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i) h.push_back(char(length >> (8 * i)));
    return h;
}

}  // namespace

TEST_F(GrHandler, DetectionByContent) {
    const std::string bmp = ReadFixture("tiny.bmp");
    struct Case {
        std::string bytes;
        TRVGraphicType type;
    } cases[] = {
        {"GIF", rvgtOther},  // 3 bytes are never enough
        {"GIF8", rvgtGIF},
        {"P6\n1", rvgtAnyMap},
        {"P1xx", rvgtAnyMap},
        {"P7xx", rvgtOther},
        {"P0xx", rvgtOther},
        {"II\xBC\x01", rvgtWDP},
        {"<svg width='1'>", rvgtSVG},
        {"<?xml version='1.0'?><html/>", rvgtSVG},  // any XML document
        {"\xEF\xBB\xBF<svg width='1'>", rvgtSVG},
        {"<svg w='1'>", rvgtSVG},                  // 11 bytes
        {"<svg w='1>", rvgtOther},                 // 10 bytes are too few
        {"\xEF\xBB\xBF<svg w='1>", rvgtOther},     // the byte-order mark does not count
        {"<SVG width='1'>", rvgtOther},            // case-sensitive
        {Padded("\xFF\xD8\xFF\xE0", 40), rvgtOther},  // a JPEG below 44 bytes
        {Padded("\xFF\xD8\xFF\xE0"), rvgtJPEG},
        {Padded("\x89PNG\r\n\x1A\n"), rvgtPNG},
        {Padded("BM"), rvgtBitmap},
        {Padded(std::string("\x00\x00\x01\x00", 4)), rvgtIcon},
        {Padded(std::string("\x00\x00\x02\x00", 4)), rvgtOther},  // 0 at 0 ends the search
        {Padded(std::string("II\x2A\x00", 4)), rvgtTIFF},
        {Padded(std::string("MM\x00\x2A", 4)), rvgtTIFF},
        {Padded(std::string("II\x2B\x00", 4)), rvgtOther},
        {Padded(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), rvgtWebP},
        {Padded(std::string("RIFF\x10\x00\x00\x00WAVE", 12)), rvgtOther},
        {Padded("\xD7\xCD\xC6\x9A"), rvgtMetafile},
        {Padded(std::string("\x01\x00\x00\x00", 4)) + " EMF", rvgtOther},  // " EMF" must be at 40
        {Padded(std::string("\x01\x00\x00\x00", 4), 40) + " EMF", rvgtMetafile},
        {LegacyHeader(uint32_t(bmp.size())) + bmp, rvgtBitmap},
        {LegacyHeader(uint32_t(bmp.size()) + 1) + bmp, rvgtOther},  // wrong length: 1 at 0 is no rule
        {Padded("just some text here"), rvgtOther},
        {"", rvgtOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 16));
        EXPECT_EQ(Detect(c.bytes), c.type);
    }
    EXPECT_EQ(TRVGraphicHandler::GetDataGraphicType(nullptr, 100), rvgtOther);
}

TEST_F(GrHandler, StreamDetectionKeepsPositionForEveryStreamKind) {
    QTemporaryDir dir;
    String file = rtl::S(dir.filePath("x.bin").toStdString());
    std::string bytes = "junk" + ReadFixture("tiny.png");
    {
        rtl::TFileStream f(file, rtl::fmCreate);
        f.WriteBytes(bytes);
    }
    rtl::TFileStream f(file, rtl::fmOpenRead);
    rtl::TBytesStream m(bytes);
    TRVMemoryStream rv;
    rv.WriteBytes(bytes);
    for (rtl::TStream* s : std::initializer_list<rtl::TStream*>{&f, &m, &rv}) {
        s->SetPosition(4);
        EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(s), rvgtPNG);
        EXPECT_EQ(s->Position(), 4);
        s->SetPosition(s->Size() - 3);
        EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(s), rvgtOther);
        EXPECT_EQ(s->Position(), s->Size() - 3);
    }
}

TEST_F(GrHandler, ExtensionTable) {
    struct Case {
        const char16_t* ext;
        bool known;
        TRVGraphicType type;
    } cases[] = {
        {u".JPEG", true, rvgtJPEG}, {u"jpg", true, rvgtJPEG}, {u"bmp", true, rvgtBitmap},
        {u"ico", true, rvgtIcon},   {u".wmf", true, rvgtMetafile}, {u"EMF", true, rvgtMetafile},
        {u"png", true, rvgtPNG},    {u"gif", true, rvgtGIF},   {u"tif", true, rvgtTIFF},
        {u"tiff", true, rvgtTIFF},  {u"pbm", true, rvgtAnyMap}, {u".svg", true, rvgtSVG},
        {u"webp", true, rvgtWebP},  {u"wbp", true, rvgtWDP},   {u"hbp", true, rvgtWDP},
        {u"jxr", true, rvgtWDP},    {u"hdp", true, rvgtWDP},   {u"xyz", false, rvgtOther},
        {u"ppm", false, rvgtOther}, {u".", false, rvgtOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::ToUTF8(c.ext));
        TRVGraphicType t = rvgtGIF;
        EXPECT_EQ(h->GetGraphicTypeByExt(c.ext, t), c.known);
        EXPECT_EQ(t, c.type);
    }
    TRVGraphicType t = rvgtGIF;
    EXPECT_FALSE(h->GetGraphicTypeByExt(u"", t));
    EXPECT_EQ(t, rvgtGIF);  // unchanged
    const char16_t* exts[] = {u"bmp", u"ico", u"wmf", u"jpg", u"png", u"gif", u"tif", u"pbm", u"svg", u"hdp", u"webp", u""};
    for (int i = 0; i < RVGraphicTypeCount; ++i) EXPECT_EQ(TRVGraphicHandler::GetGraphicExtByType(TRVGraphicType(i)), exts[i]);
}

TEST_F(GrHandler, MimeTypes) {
    const char16_t* mime[] = {u"image/bmp", u"image/x-icon", u"image/x-emf", u"image/jpeg", u"image/png", u"image/gif",
                              u"image/tif", u"image/x-portable-anymap", u"image/svg+xml", u"image/jxr", u"image/webp", u""};
    const char16_t* mime2[] = {u"", u"image/vnd.microsoft.icon", u"", u"image/jpg", u"", u"", u"", u"", u"", u"image/vnd.ms-photo", u"", u""};
    for (int i = 0; i < RVGraphicTypeCount; ++i) {
        EXPECT_EQ(h->GetMimeByType(TRVGraphicType(i)), mime[i]);
        EXPECT_EQ(h->GetMimeByType2(TRVGraphicType(i)), mime2[i]);
    }
}

TEST_F(GrHandler, ClassNamesAndClassRegistry) {
    EXPECT_EQ(RVGetGraphicTypeByClassName(u"tpngimage"), rvgtPNG);
    EXPECT_EQ(RVGetGraphicTypeByClassName(u"SVG"), rvgtSVG);
    EXPECT_EQ(RVGetGraphicTypeByClassName(u"Other"), rvgtOther);
    EXPECT_EQ(RVGetGraphicTypeByClassName(u"TNoSuchImage"), rvgtBitmap);
    EXPECT_EQ(RVGetGraphicTypeByClassName(u""), rvgtBitmap);

    EXPECT_EQ(h->GetGraphicClassByType(rvgtPNG), TRVRasterGraphicFM::Class());
    EXPECT_EQ(h->GetGraphicClassByType(rvgtSVG), TRVSvgImageSkiaFM::Class());
    EXPECT_EQ(h->GetGraphicClassByType(rvgtOther), nullptr);
    EXPECT_EQ(h->CreateGraphicByType(rvgtOther), nullptr);
    auto g = h->CreateGraphicByType(rvgtGIF);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GraphicType(), rvgtGIF);
    EXPECT_TRUE(h->IsVectorGraphic2(TRVSvgImageSkiaFM::Class()));
    EXPECT_FALSE(h->IsVectorGraphic2(TRVRasterGraphicFM::Class()));
    EXPECT_EQ(h->GetGraphicClass(u"TAnything"), TRVRasterGraphicFM::Class());
    EXPECT_TRUE(h->IsPngClassAssigned());
    EXPECT_TRUE(h->IsJpegClassAssigned());

    h->RegisterClass(TRVSvgImageSkiaFM::Class());
    h->RegisterClass(TRVSvgImageSkiaFM::Class());  // twice is harmless
    ASSERT_NE(rtl::GetClass(u"TRVSvgImageSkiaFM"), nullptr);
    EXPECT_EQ(rtl::GetClass(u"TRVSvgImageSkiaFM")->Create()->ClassName(), u"TRVSvgImageSkiaFM");

    RVUnregisterSvgGraphicClass();
    EXPECT_EQ(h->CreateGraphicByType(rvgtSVG), nullptr);
    EXPECT_FALSE(h->IsVectorGraphic2(TRVSvgImageSkiaFM::Class()));
}

TEST_F(GrHandler, ClassificationOfPictures) {
    auto png = h->CreateGraphicByType(rvgtPNG);
    auto wmf = h->CreateGraphicByType(rvgtMetafile);
    auto bmp = h->CreateGraphicByType(rvgtBitmap);
    auto svg = h->CreateGraphicByType(rvgtSVG);
    EXPECT_TRUE(h->IsHTMLGraphic(png.get()));
    EXPECT_TRUE(h->IsHTMLGraphic(svg.get()));
    EXPECT_FALSE(h->IsHTMLGraphic(bmp.get()));
    EXPECT_FALSE(h->IsHTMLGraphic(nullptr));
    TRVGraphicHandler local;
    local.RegisterHTMLGraphicFormat(TRVRasterGraphicFM::Class());
    local.RegisterHTMLGraphicFormat(TRVRasterGraphicFM::Class());
    EXPECT_TRUE(local.IsHTMLGraphic(bmp.get()));
    EXPECT_TRUE(h->IsVectorGraphic(wmf.get()));
    EXPECT_TRUE(h->IsVectorGraphic(svg.get()));
    EXPECT_FALSE(h->IsVectorGraphic(png.get()));
    EXPECT_EQ(h->GetGraphicType(nullptr), rvgtOther);
    EXPECT_EQ(h->GetGraphicExt(png.get()), u"png");
    EXPECT_EQ(h->GetWritableGraphicType(nullptr), rvgtPNG);
    EXPECT_TRUE(h->CanWriteGraphicType(rvgtJPEG));
    EXPECT_TRUE(h->CanWriteGraphicType(rvgtSVG));
    EXPECT_FALSE(h->CanWriteGraphicType(rvgtGIF));
    EXPECT_FALSE(h->CanWriteGraphicType(rvgtOther));
}

TEST_F(GrHandler, LoadFromStreamOfEveryFixture) {
    struct Case {
        const char* file;
        TRVGraphicType type;
        int w, h;
    } cases[] = {
        {"tiny.png", rvgtPNG, 6, 4},  {"tiny.jpg", rvgtJPEG, 6, 4}, {"tiny.bmp", rvgtBitmap, 6, 4},
        {"tiny.gif", rvgtGIF, 2, 2},  {"tiny.tif", rvgtTIFF, 6, 4}, {"tiny.ico", rvgtIcon, 6, 4},
        {"tiny.webp", rvgtWebP, 6, 4}, {"tiny.ppm", rvgtAnyMap, 6, 4}, {"tiny.svg", rvgtSVG, 100, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        rtl::TBytesStream s(ReadFixture(c.file));
        auto g = h->LoadFromStream(&s);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GraphicType(), c.type);
        EXPECT_EQ(g->Width(), c.w);
        EXPECT_EQ(g->Height(), c.h);
        auto f = h->LoadFromFile(FixturePath(c.file));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Equals(g.get()));
    }
}

TEST_F(GrHandler, LoadFromStreamFailuresGiveNullAndRestorePosition) {
    rtl::TBytesStream garbage("abc" + Padded("not a picture of any kind", 80));
    garbage.SetPosition(3);
    EXPECT_EQ(h->LoadFromStream(&garbage), nullptr);
    EXPECT_EQ(garbage.Position(), 3);
    rtl::TBytesStream empty;
    EXPECT_EQ(h->LoadFromStream(&empty), nullptr);
    rtl::TBytesStream svgNoClass(ReadFixture("tiny.svg"));
    RVUnregisterSvgGraphicClass();
    EXPECT_EQ(h->LoadFromStream(&svgNoClass), nullptr);
    EXPECT_EQ(h->LoadFromFile(u""), nullptr);
    EXPECT_EQ(h->LoadFromFile(u"/no/such/file.png"), nullptr);
}

// A bitmap after the legacy header loads when the length matches; with a wrong length the
// header is not skipped and nothing loads.
TEST_F(GrHandler, LegacyBitmapHeaderIsSkippedOnlyWhenItsLengthMatches) {
    const std::string bmp = ReadFixture("tiny.bmp");
    rtl::TBytesStream good(LegacyHeader(uint32_t(bmp.size())) + bmp);
    auto g = h->LoadFromStream(&good);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GraphicType(), rvgtBitmap);
    EXPECT_EQ(g->Width(), 6);
    // A "BM" bitmap whose first bytes happen to look like the header's start is not cut.
    rtl::TBytesStream plain(bmp);
    ASSERT_NE(h->LoadFromStream(&plain), nullptr);
    rtl::TBytesStream bad(LegacyHeader(uint32_t(bmp.size()) + 5) + bmp);
    EXPECT_EQ(h->LoadFromStream(&bad), nullptr);
}

TEST_F(GrHandler, DataUriDecoding) {
    const std::string jpg = ReadFixture("tiny.jpg");
    rtl::TBytesStream s(jpg);
    auto ref = h->LoadFromStream(&s);
    ASSERT_NE(ref, nullptr);
    const QByteArray raw = QByteArray::fromStdString(jpg).toBase64();
    const String b64 = QString::fromLatin1(raw).toStdU16String();
    ASSERT_NE(b64.find(u'+'), String::npos) << "the fixture's base64 text should hold a '+'";
    ASSERT_NE(b64.find(u'/'), String::npos);

    auto decodes = [&](const String& uri) {
        auto g = h->DecodeBase64Image(uri);
        return g && g->Equals(ref.get());
    };
    String escaped = b64;
    for (size_t i; (i = escaped.find(u'+')) != String::npos;) escaped.replace(i, 1, u"%2B");
    String entity = b64;
    for (size_t i; (i = entity.find(u'/')) != String::npos;) entity.replace(i, 1, u"&#47;");
    String hexEntity = b64;
    for (size_t i; (i = hexEntity.find(u'+')) != String::npos;) hexEntity.replace(i, 1, u"&#x2B;");
    String spaced;
    for (size_t i = 0; i < b64.size(); ++i) spaced += (i % 10 == 0 ? u"\r\n\t " : u"") + b64.substr(i, 1);

    EXPECT_TRUE(decodes(u"data:image/png;base64," + b64));
    EXPECT_TRUE(decodes(u"DATA:whatever," + b64));  // the MIME part is not examined
    EXPECT_TRUE(decodes(u"data:image/png;base64," + escaped));
    EXPECT_TRUE(decodes(u"data:," + entity));
    EXPECT_TRUE(decodes(u"data:," + hexEntity));
    EXPECT_TRUE(decodes(u"data:," + spaced));
    // An escape produced by decoding the one on its right is decoded too ("%2%42" -> "%2B" -> "+").
    String chained = b64;
    chained.replace(chained.find(u'+'), 1, u"%2%42");
    EXPECT_TRUE(decodes(u"data:," + chained));

    for (const char16_t* bad : {u"data:image/png;base64", u"dat:image/png;base64,AAAA", u"data:,AA*A", u"data:,&amp;AAAA",
                                u"data:,&#1;AAAA", u"data:,&#;AAAA", u"data:,&#-5;AA", u"data:,&#99999999999;AAAA",
                                u"data:,&#x110000;AAAA", u"data:,&#65", u"data:,AAAA%", u"data:,\u00E9AAA", u"data:,A",
                                u"data:,QUJD", u"data:,", u"", u"data"}) {
        SCOPED_TRACE(rtl::ToUTF8(bad));
        EXPECT_EQ(h->DecodeBase64Image(bad), nullptr);
    }
}

TEST_F(GrHandler, DataUriEncoding) {
    rtl::TBytesStream s(ReadFixture("tiny.png"));
    auto png = h->LoadFromStream(&s);
    String uri = h->EncodeBase64Image(png.get());
    ASSERT_EQ(uri.rfind(u"data:image/png;base64, ", 0), 0u);
    auto back = h->DecodeBase64Image(uri);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Equals(png.get()));

    rtl::TBytesStream sv(ReadFixture("tiny.svg"));
    auto svg = h->LoadFromStream(&sv);
    String svgUri = h->EncodeBase64Image(svg.get());
    EXPECT_EQ(svgUri.rfind(u"data:image/svg+xml;base64, ", 0), 0u);
    auto svgBack = h->DecodeBase64Image(svgUri);
    ASSERT_NE(svgBack, nullptr);
    EXPECT_TRUE(svgBack->Equals(svg.get()));

    png->SetGraphicType(rvgtOther);
    EXPECT_EQ(h->EncodeBase64Image(png.get()), u"");
    EXPECT_EQ(h->EncodeBase64Image(nullptr), u"");
}

TEST_F(GrHandler, DialogFilterGetsTheSvgEntry) {
    String base = fmx::TBitmapCodecManager::GetFilterString();
    String f = h->GetFileDialogFilter();
    size_t close = f.find(u')');
    ASSERT_NE(close, String::npos);
    EXPECT_EQ(f.substr(close - 6, 6), u";*.svg");
    size_t bar = f.find(u'|', close + 2);
    EXPECT_EQ(f.substr(bar - 6, 6), u";*.svg");
    EXPECT_EQ(f.substr(f.size() - String(u"|Scalable Vector Graphics (*.svg)|*.svg").size()), u"|Scalable Vector Graphics (*.svg)|*.svg");
    EXPECT_EQ(f.size(), base.size() + 12 + String(u"|Scalable Vector Graphics (*.svg)|*.svg").size());
    RVUnregisterSvgGraphicClass();
    EXPECT_EQ(h->GetFileDialogFilter(), base);
}

TEST_F(GrHandler, RasterHelpers) {
    auto b = h->CreateBitmap(3, 2, true, 0xFF0000FFu);
    EXPECT_EQ(b->GraphicType(), rvgtBitmap);
    EXPECT_EQ(b->Width(), 3);
    EXPECT_EQ(b->GetBitmap()->Pixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(h->CreateBitmap(3, 2, false, 0)->GetBitmap()->Pixel(0, 0), 0u);
    EXPECT_NE(h->GetBitmapHandle(b.get()), 0);
    EXPECT_EQ(h->GetBitmapScanLineWidth(b.get()), 3 * 4 * 1 + 0);
    auto svg = h->CreateGraphicByType(rvgtSVG);
    EXPECT_EQ(h->GetBitmapHandle(svg.get()), 0);
    EXPECT_EQ(h->GetBitmapCanvas(svg.get()), nullptr);
    EXPECT_NE(h->GetBitmapCanvas(b.get()), nullptr);
    h->FillBitmapGraphic(b.get(), 0xFF00FF00u);
    EXPECT_EQ(b->GetBitmap()->Pixel(0, 0), 0xFF00FF00u);

    auto pngCopy = h->GraphicToPng(b.get());
    EXPECT_EQ(pngCopy->GraphicType(), rvgtPNG);
    EXPECT_TRUE(pngCopy->GetBitmap()->EqualsPixels(*b->GetBitmap()));
    auto fromBmp = h->BitmapToPng(b->GetBitmap());
    EXPECT_EQ(fromBmp->GraphicType(), rvgtPNG);
    EXPECT_EQ(h->Clone(nullptr), nullptr);
    auto clone = h->Clone(b.get());
    EXPECT_TRUE(clone->Equals(b.get()));
}

TEST_F(GrHandler, ToBitmapCopiesRastersAndDrawsOthers) {
    rtl::TBytesStream s(ReadFixture("tiny.png"));
    auto png = h->LoadFromStream(&s);
    auto copy = h->ToBitmap(png.get(), 0xFFFFFFFFu, false);
    EXPECT_EQ(copy->GraphicType(), rvgtPNG);  // the copy takes the type
    EXPECT_TRUE(copy->GetBitmap()->EqualsPixels(*static_cast<TRVRasterGraphicFM*>(png.get())->GetBitmap()));
    auto drawn = h->ToBitmap(png.get(), 0xFFFFFFFFu, true);
    EXPECT_EQ(drawn->GraphicType(), rvgtBitmap);
    EXPECT_EQ(drawn->Width(), 6);
    EXPECT_EQ(drawn->GetBitmap()->Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(drawn->GetBitmap()->Pixel(5, 3), 0xFF7F7FFFu);  // half-transparent blue over white

    rtl::TBytesStream sv(ReadFixture("tiny.svg"));
    auto svg = h->LoadFromStream(&sv);
    auto raster = h->ToBitmap(svg.get(), 0xFFFFFFFFu, false);
    EXPECT_EQ(raster->Width(), 100);
    EXPECT_EQ(raster->Height(), 20);
    EXPECT_EQ(raster->GetBitmap()->Pixel(50, 10), 0xFF0000FFu);
}

// An SVG claiming an enormous size is rasterised at most at the largest bitmap size and within
// the largest bitmap area (256 MB), keeping its proportions.
TEST_F(GrHandler, ToBitmapOfAHugeSvgIsCapped) {
    auto svg = h->CreateGraphicByType(rvgtSVG);
    rtl::TBytesStream s("<svg xmlns='http://www.w3.org/2000/svg' width='1e7' height='5e6'/>");
    svg->LoadFromStream(&s, false);
    EXPECT_EQ(svg->Width(), 10000000);
    auto r = h->ToBitmap(svg.get(), 0, false);
    // 16383 x 8192 (8191.5, half to even) by the side limit, then by the area limit:
    EXPECT_EQ(r->Width(), 11584);
    EXPECT_EQ(r->Height(), 5792);
    EXPECT_LE(Int64(r->Width()) * r->Height(), fmx::MaxBitmapArea);
}

TEST_F(GrHandler, SaveAndLoadFileHelpersLetErrorsPass) {
    QTemporaryDir dir;
    String file = rtl::S(dir.filePath("a.png").toStdString());
    auto b = h->CreateBitmap(2, 2, false, 0xFF112233u);
    b->SetGraphicType(rvgtPNG);
    TRVGraphicHandler::SaveToFile(b.get(), file);
    auto g = h->CreateGraphicByType(rvgtBitmap);
    TRVGraphicHandler::LoadGraphicFromFile(g.get(), file);
    EXPECT_EQ(g->GraphicType(), rvgtPNG);
    EXPECT_TRUE(g->Equals(b.get()));
    EXPECT_THROW(TRVGraphicHandler::LoadGraphicFromFile(g.get(), u"/no/such.png"), rtl::EFOpenError);
    // A failing encoder leaves the existing file as it was.
    b->SetGraphicType(rvgtMetafile);
    EXPECT_THROW(TRVGraphicHandler::SaveToFile(b.get(), file), fmx::EBitmapSavingFailed);
    EXPECT_NE(h->LoadFromFile(file), nullptr);
}

// A picture whose header announces more pixels than may be decoded loads at once as the
// undecodable placeholder and keeps its bytes for saving.
TEST_F(GrHandler, OversizedPictureLoadsAsThePlaceholder) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/crashers/graphichandler/gif-huge-screen.gif", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_FALSE(bytes.empty());
    rtl::TBytesStream in(bytes);
    std::unique_ptr<TRVGraphicFM> g = h->LoadFromStream(&in);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GraphicType(), rvgtGIF);
    EXPECT_EQ(g->Width(), RVPlaceholderPictureSize);
    rtl::TMemoryStream out;
    g->SaveToStream(&out, false);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), size_t(out.Size())), bytes);
}

// A picture file is read to be shown: a damaged PNG or JPEG (its start, then noise), an SVG whose
// text breaks off, an empty file and a file that is no picture give no picture; the good files
// load at their size. The same damaged bytes inside a document still load as the placeholder
// that keeps them (a document loses nothing it carried).
TEST_F(GrHandler, LoadFromFileGivesOnlyPicturesThatCanBeShown) {
    QTemporaryDir dir;
    const std::string png = rvtest::GreenPictureBytes("PNG", 80, 60), jpg = rvtest::GreenPictureBytes("JPEG", 80, 60),
                      svg = rvtest::GreenSvgText(80, 60);
    ASSERT_GT(png.size(), 300u);
    ASSERT_GT(jpg.size(), 300u);
    ASSERT_GT(svg.size(), 200u);
    const struct {
        const char* Name;
        std::string Bytes;
        bool Picture;
    } cases[] = {
        {"good.png", png, true},
        {"good.jpg", jpg, true},
        {"good.svg", svg, true},
        {"damaged.png", rvtest::DamagedPicture(png), false},
        {"damaged.jpg", rvtest::DamagedPicture(jpg), false},
        {"damaged.svg", rvtest::DamagedPicture(svg), false},
        {"empty.png", "", false},
        {"letter.png", "Dear reader,\nthis file holds a letter, not a picture.\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        {
            std::ofstream f(path.toStdString(), std::ios::binary);
            f << c.Bytes;
        }
        std::unique_ptr<TRVGraphicFM> g = h->LoadFromFile(rtl::S(path.toStdString()));
        EXPECT_EQ(g != nullptr, c.Picture);
        if (g) {
            EXPECT_EQ(g->Width(), 80);
            EXPECT_EQ(g->Height(), 60);
        }
    }
    rtl::TBytesStream inDocument(rvtest::DamagedPicture(png));
    std::unique_ptr<TRVGraphicFM> kept = h->LoadFromStream(&inDocument);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Width(), RVPlaceholderPictureSize);
}
