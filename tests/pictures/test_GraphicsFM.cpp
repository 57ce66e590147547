/*
 * Exercises raster pictures, SVG pictures and the container that holds either, through loading,
 * saving, comparing, drawing and change events. Most tests build a picture from a pattern bitmap
 * or fixture bytes, pass it through a stream, and then compare types, pixels or exact bytes. The
 * fixture registers the SVG class around each test and restores the global JPEG quality. The
 * binary "Data" property gets the closest look: its layout, its bad counts, and its trip through a
 * component stream at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "fmx/GraphicsQt.h"
#include "PictureTestUtil.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVGrHandler.h"

namespace {

// The SVG class registration and RVJPEGQuality are global state, so both are put back in TearDown;
// otherwise one test's settings would leak into the next. GoogleTest builds a new fixture object
// per test, so h is fetched before SetUp runs.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override { RVRegisterSvgGraphicClass(); }
    void TearDown() override {
        RVUnregisterSvgGraphicClass();
        RVJPEGQuality = 100;
    }
    TRVGraphicHandler* h = RVGetGraphicHandler();

    // Gives the handler the bytes without a type, so the picture's class and type follow from
    // content. The stream is local and gone on return, so the picture cannot go on reading from
    // it.
    std::unique_ptr<TRVGraphicFM> Load(const std::string& bytes) {
        rtl::TBytesStream s(bytes);
        return h->LoadFromStream(&s);
    }
    // SetGraphicType only labels the pixels; nothing is encoded until the picture is saved. A
    // picture made this way has no source bytes to fall back on, so saving it really runs an
    // encoder.
    std::unique_ptr<TRVRasterGraphicFM> Raster(int w, int hgt, TRVGraphicType t) {
        auto r = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(w, hgt));
        r->SetGraphicType(t);
        return r;
    }
    // Returns the raw property exactly as written, including the name's length byte, so tests can
    // check offsets and feed the same bytes back to ReadDataProperty.
    static std::string DataProperty(const TRVPictureFM& p) {
        rtl::TMemoryStream m;
        p.WriteDataProperty(&m);
        return StreamBytes(m);
    }
};

// A placeable metafile header followed by records that no decoder here understands.
std::string FakeMetafile() {
    // The explicit length 22 is needed because the literal contains zero bytes; without it the
    // string would end at the first of them. With the 60 bytes added below, the result is 82 bytes
    // long and the same on each call, so tests can compare against a second call.
    std::string b("\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00\x10\x00\x10\x00\x60\x00\x00\x00\x00\x00\x55\x55", 22);
    for (int i = 0; i < 60; ++i) b.push_back(char(i * 7));
    return b;
}

// Puts a byte order mark in front and splits each 16-bit unit by hand, so the result does not
// depend on the machine's byte order. For 'A' (0x0041) big endian gives 00 41 and little endian 41
// 00.
std::string Utf16(const String& s, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (Char c : s) {
        char lo = char(c & 0xFF), hi = char(c >> 8);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// The width ends in .5 on an odd whole number on purpose: 101.5 rounds to 102, which tells
// rounding from cutting off the fraction.
const String TinySvg = u"<svg xmlns='http://www.w3.org/2000/svg' width='101.5' height='20.5'><rect width='9' height='9'/></svg>";

}  // namespace

// ---------------------------------------------------------------- raster pictures

TEST_F(Pictures, RasterLoadTakesDetectedTypeOrPngAndFiresOnChange) {
    TRVRasterGraphicFM r;
    int changes = 0;
    r.SetOnChange([&](rtl::TObject*) { ++changes; });
    rtl::TBytesStream jpg(ReadFixture("tiny.jpg"));
    r.LoadFromStream(&jpg, true);
    EXPECT_EQ(r.GraphicType(), rvgtJPEG);
    EXPECT_EQ(r.Width(), 6);
    EXPECT_EQ(changes, 1);

    // Reading starts after the two "xx" bytes. A failed load must leave the stream where it began,
    // at 2 and not at 0, so that a caller can try something else with the same bytes. It also
    // resets the type from JPEG to PNG and still counts as a change.
    rtl::TBytesStream junk("xx" + std::string(100, 'q'));
    junk.SetPosition(2);
    r.LoadFromStream(&junk, true);
    EXPECT_EQ(r.GraphicType(), rvgtPNG);
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(junk.Position(), 2);
    EXPECT_EQ(changes, 2);

    // With false as the second argument the picture keeps the type it had, so PNG data is decoded
    // but stays labelled GIF.
    r.SetGraphicType(rvgtGIF);
    rtl::TBytesStream png(ReadFixture("tiny.png"));
    r.LoadFromStream(&png, false);
    EXPECT_EQ(r.GraphicType(), rvgtGIF);
    EXPECT_FALSE(r.Empty());
    // The handler reaches the new bitmap too.
    r.GetBitmap()->SetSize(2, 2);
    // The load is the third change and SetSize the fourth; setting the type above adds none.
    EXPECT_EQ(changes, 4);
}

TEST_F(Pictures, RasterLoadFromFileTakesTypeFromExtension) {
    QTemporaryDir dir;
    const std::string png = ReadFixture("tiny.png");
    // Both files hold PNG bytes. The JPEG type reported for a.JPEG can therefore come only from
    // the name, and the upper case shows that the extension's case does not matter. Decoding still
    // goes by content, which is why the width is right.
    for (const char* name : {"a.JPEG", "b.xyz"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png.data(), qint64(png.size()));
    }
    TRVRasterGraphicFM r;
    r.LoadFromFile(rtl::S(dir.filePath("a.JPEG").toStdString()), true);
    EXPECT_EQ(r.GraphicType(), rvgtJPEG);
    EXPECT_EQ(r.Width(), 6);
    r.LoadFromFile(rtl::S(dir.filePath("b.xyz").toStdString()), true);
    EXPECT_EQ(r.GraphicType(), rvgtPNG);
    // A metafile keeps its bytes; a file of garbage leaves the picture empty.
    const std::string wmf = FakeMetafile();
    for (const auto& [name, bytes] : {std::pair{"c.wmf", wmf}, std::pair{"d.png", std::string(80, 'g')}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    r.LoadFromFile(rtl::S(dir.filePath("c.wmf").toStdString()), true);
    EXPECT_EQ(r.GraphicType(), rvgtMetafile);
    EXPECT_EQ(r.UndecodedData(), wmf);
    EXPECT_FALSE(r.Empty());
    // The picture still holds the metafile from the previous load. A failed load must drop those
    // kept bytes too, or Empty() would be false and a later save would write the old file.
    r.LoadFromFile(rtl::S(dir.filePath("d.png").toStdString()), true);
    EXPECT_TRUE(r.Empty());
    EXPECT_TRUE(r.UndecodedData().empty());
    // A missing file raises an exception, unlike unreadable content, which quietly gives an empty
    // picture.
    EXPECT_THROW(r.LoadFromFile(u"/no/such/file.png", true), rtl::EFOpenError);
}

TEST_F(Pictures, RasterSizeAndEmptiness) {
    TRVRasterGraphicFM r;
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(r.Width(), 0);
    r.SetWidth(5);
    r.SetHeight(4);
    EXPECT_FALSE(r.Empty());
    EXPECT_EQ(r.Width(), 5);
    EXPECT_EQ(r.Height(), 4);
    // A size of 0 in one direction drops the whole bitmap, so the height that was 4 reads as 0 as
    // well.
    r.SetWidth(0);
    EXPECT_EQ(r.BitmapAsIs(), nullptr);
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
}

TEST_F(Pictures, RasterEqualsComparesTypeAndPixels) {
    auto a = Raster(3, 3, rvgtPNG), b = Raster(3, 3, rvgtPNG);
    EXPECT_TRUE(a->Equals(b.get()));
    // The pixels are still the same here, so only the type can make the pictures differ. It is set
    // back before the pixels are changed, to test each condition alone.
    b->SetGraphicType(rvgtBitmap);
    EXPECT_FALSE(a->Equals(b.get()));
    b->SetGraphicType(rvgtPNG);
    b->GetBitmap()->Clear(0xFF000000u);
    EXPECT_FALSE(a->Equals(b.get()));
    TRVSvgImageSkiaFM svg;
    EXPECT_FALSE(a->Equals(&svg));
    EXPECT_FALSE(a->Equals(nullptr));
    // Two empty pictures of the same type are equal. The temporary unique_ptr lives until the end
    // of the full expression, so the raw pointer is valid during the call.
    EXPECT_TRUE(TRVRasterGraphicFM().Equals(std::make_unique<TRVRasterGraphicFM>().get()));
}

TEST_F(Pictures, RasterAssignAndAssignTo) {
    auto a = Raster(3, 2, rvgtJPEG);
    TRVRasterGraphicFM b;
    b.Assign(a.get());
    EXPECT_EQ(b.GraphicType(), rvgtJPEG);
    EXPECT_TRUE(b.Equals(a.get()));
    b.GetBitmap()->Clear(0);
    EXPECT_FALSE(b.Equals(a.get()));  // a copy, not the same bitmap

    fmx::TBitmap out;
    out.Assign(a.get());  // through AssignTo
    EXPECT_TRUE(out.EqualsPixels(*a->GetBitmap()));
    b.Assign(&out);
    EXPECT_TRUE(b.GetBitmap()->EqualsPixels(out));
    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());

    TRVSvgImageSkiaFM svg;
    b.Assign(&svg);  // another kind of picture gives only its type
    EXPECT_EQ(b.GraphicType(), rvgtSVG);
    TRVPictureFM container;
    // A container is not itself a picture, so it is refused instead of being unwrapped to the
    // picture it holds.
    EXPECT_THROW(b.Assign(&container), rtl::EConvertError);
}

// This static form knows only the type. A picture that still holds undecodable bytes can answer
// differently: the member GetWritableGraphicType returns rvgtMetafile for a loaded metafile, where
// this table gives rvgtPNG, because such bytes are written back without an encoder.
TEST_F(Pictures, WritableTypeFallsBackToPng) {
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtJPEG), rvgtJPEG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtBitmap), rvgtBitmap);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtGIF), rvgtPNG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtIcon), rvgtPNG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtMetafile), rvgtPNG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtWDP), rvgtPNG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtOther), rvgtPNG);
    EXPECT_EQ(TRVGraphicFM::GetWritableGraphicTypeFor(rvgtSVG), rvgtSVG);
}

// The second argument of SaveToStream allows the fallback to a writable type. With true a GIF made
// from pixels is saved as PNG; with false the missing encoder raises EBitmapSavingFailed.
TEST_F(Pictures, SaveToStreamUsesOwnOrWritableType) {
    auto gif = Raster(4, 4, rvgtGIF);
    rtl::TMemoryStream withFallback;
    gif->SaveToStream(&withFallback, true);
    // Writing leaves the position at the end, and detection looks at the bytes from the current
    // position, so the stream is rewound first.
    withFallback.SetPosition(0);
    EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(&withFallback), rvgtPNG);
    rtl::TMemoryStream strict;
    EXPECT_THROW(gif->SaveToStream(&strict, false), fmx::EBitmapSavingFailed);
    // EXPECT_THROW above checks the exception's class but gives no access to the object. The
    // second attempt is there to read the message and relies on the first check to prove that
    // something is thrown.
    try {
        gif->SaveToStream(&strict, false);
    } catch (const fmx::EBitmapSavingFailed& e) {
        EXPECT_EQ(e.Message(), u"Saving bitmap failed.");
    }
    rtl::TMemoryStream none;
    // An empty picture has nothing to encode: it writes no bytes and raises no error.
    TRVRasterGraphicFM().SaveToStream(&none, true);
    EXPECT_EQ(none.Size(), 0);
}

// The first save must come before RVJPEGQuality is lowered, since it uses the default of 100. The
// picture comes from a bitmap, so both saves encode its pixels and the sizes can be compared.
TEST_F(Pictures, JpegQualityBelow100IsPassedToTheEncoder) {
    auto big = Raster(64, 64, rvgtJPEG);
    rtl::TMemoryStream byDefault, low;
    big->SaveToStream(&byDefault, false);
    RVJPEGQuality = 5;
    big->SaveToStream(&low, false);
    EXPECT_LT(low.Size(), byDefault.Size());
}

// ---------------------------------------------------------------- the "Data" property

TEST_F(Pictures, DataOfNoPictureIsOneZeroByte) {
    TRVPictureFM p;
    // The single byte is the length of the class name: a name of length 0 means that there is no
    // picture.
    EXPECT_EQ(DataProperty(p), std::string(1, '\0'));
}

// The property is one length byte, the class name, then the data; TBitmap and TJPEGImage put a
// 4-byte little-endian count before the data. For TBitmap byte 0 is 7, the name fills 1 to 7, the
// count 8 to 11, and the data starts at 12. The other formats in the table have no count and run
// to the end of the stream.
TEST_F(Pictures, DataLayoutPerType) {
    struct Case {
        TRVGraphicType type;
        const char* name;
        bool counted;
        TRVGraphicType detected;  // the format of the bytes written
    } cases[] = {
        {rvgtBitmap, "TBitmap", true, rvgtBitmap},
        {rvgtJPEG, "TJPEGImage", true, rvgtJPEG},
        {rvgtPNG, "TPngImage", false, rvgtPNG},
        {rvgtGIF, "TPngImage", false, rvgtPNG},  // no GIF encoder: the written type names the data
        {rvgtTIFF, "TWicImage", false, rvgtTIFF},
        {rvgtAnyMap, "TPortableAnyMapGraphic", false, rvgtAnyMap},
        {rvgtWebP, "WebP", false, rvgtWebP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRVPictureFM p;
        p.SetGraphic(Raster(5, 3, c.type).get());
        std::string d = DataProperty(p);
        size_t n = size_t(uint8_t(d[0]));
        ASSERT_EQ(d.substr(1, n), c.name);
        std::string data = d.substr(1 + n);
        if (c.counted) {
            // The count covers the data alone, without its own 4 bytes.
            EXPECT_EQ(size_t(LE32(data, 0)), data.size() - 4);
            data = data.substr(4);
        }
        EXPECT_EQ(TRVGraphicHandler::GetDataGraphicType(reinterpret_cast<const Byte*>(data.data()), Int64(data.size())), c.detected);

        TRVPictureFM back;
        int changes = 0;
        back.OnChange = [&](rtl::TObject*) { ++changes; };
        rtl::TBytesStream s(d);
        back.ReadDataProperty(&s);
        // Reading the property is silent, unlike LoadFromStream, which reports a change.
        EXPECT_EQ(changes, 0);
        if (auto* r = dynamic_cast<TRVRasterGraphicFM*>(back.Graphic())) {
            // The copy is taken before Changed() and assigned back afterwards, so the checks below
            // work on the picture as it was read and not on one marked as modified.
            auto copy = h->Clone(r);
            r->GetBitmap()->Changed();  // the new picture reports its changes to the container
            EXPECT_EQ(changes, 1);
            r->Assign(copy.get());
        }
        EXPECT_EQ(s.Position(), s.Size());
        ASSERT_NE(back.Graphic(), nullptr);
        // The type comes from the written name, not from the original picture: the GIF case is
        // stored as TPngImage and comes back as PNG.
        EXPECT_EQ(back.Graphic()->GraphicType(), RVGetGraphicTypeByClassName(rtl::S(c.name)));
        // JPEG and WebP may alter pixels when encoding, so for them only the width is compared.
        if (c.type != rvgtJPEG && c.type != rvgtWebP) {
            auto* r = dynamic_cast<TRVRasterGraphicFM*>(back.Graphic());
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->GetBitmap()->EqualsPixels(*static_cast<TRVRasterGraphicFM*>(p.Graphic())->GetBitmap()));
        } else {
            EXPECT_EQ(back.Graphic()->Width(), 5);
        }
        // A lossless picture read back writes the same property again.
        if (c.type != rvgtJPEG && c.type != rvgtWebP) {
            EXPECT_EQ(DataProperty(back), d);
        }
    }
}

// Icons are written as PNG: a large icon keeps every pixel.
TEST_F(Pictures, LargeIconKeepsItsPixels) {
    TRVPictureFM p;
    p.SetGraphic(Raster(300, 280, rvgtIcon).get());
    std::string d = DataProperty(p);
    // The first ten bytes are the length byte 9 and the nine letters of the name. The type asked
    // for was an icon, so this proves the switch to PNG before the pixels are compared.
    ASSERT_EQ(d.substr(0, 10), "\x09TPngImage");
    TRVPictureFM back;
    rtl::TBytesStream s(d);
    back.ReadDataProperty(&s);
    auto* r = dynamic_cast<TRVRasterGraphicFM*>(back.Graphic());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->GetBitmap()->EqualsPixels(*static_cast<TRVRasterGraphicFM*>(p.Graphic())->GetBitmap()));
}

// The accented letter takes one unit in the source string but two bytes in UTF-8, so the test
// fails if the count is taken in characters. The name ends at offset 4, the count fills 4 to 7 and
// the text starts at 8.
TEST_F(Pictures, SvgDataIsCountedUtf8) {
    TRVPictureFM p;
    auto svg = h->CreateGraphicByType(rvgtSVG);
    rtl::TBytesStream src(rtl::UTF8Encode(TinySvg + u"<!-- \u00E9 -->"));
    svg->LoadFromStream(&src, false);
    p.SetGraphic(svg.get());
    std::string d = DataProperty(p);
    ASSERT_EQ(d.substr(0, 4), std::string("\x03SVG"));
    EXPECT_EQ(size_t(LE32(d, 4)), d.size() - 8);
    EXPECT_EQ(d.substr(8), rtl::UTF8Encode(TinySvg + u"<!-- \u00E9 -->"));
    TRVPictureFM back;
    rtl::TBytesStream s(d);
    back.ReadDataProperty(&s);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_TRUE(back.Graphic()->Equals(p.Graphic()));

    TRVPictureFM emptySvg;
    // SetGraphic clones its argument, so the temporary may die at the end of the statement.
    emptySvg.SetGraphic(std::make_unique<TRVSvgImageSkiaFM>().get());
    EXPECT_EQ(DataProperty(emptySvg), std::string("\x03SVG\0\0\0\0", 8));
}

// An empty bitmap picture (what the container's Bitmap accessor makes) writes and reads back.
TEST_F(Pictures, DataOfAnEmptyBitmapPicture) {
    TRVPictureFM p;
    p.GetBitmap();
    std::string d = DataProperty(p);
    EXPECT_EQ(d, std::string("\x07TBitmap\0\0\0\0", 12));
    TRVPictureFM back;
    rtl::TBytesStream s(d);
    back.ReadDataProperty(&s);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_TRUE(back.Graphic()->Empty());
    auto png = h->CreateGraphicByType(rvgtPNG);
    static_cast<TRVRasterGraphicFM*>(png.get())->GetBitmap();
    p.SetGraphic(png.get());
    EXPECT_EQ(DataProperty(p), std::string("\x09TPngImage"));
}

TEST_F(Pictures, DataWithUnknownOrUnregisteredName) {
    // An unknown name reads as a counted bitmap.
    const std::string bmp = ReadFixture("tiny.bmp");
    std::string d = "\x07TFooBar";
    d += std::string("\0\0\0\0", 4);
    // The count sits right after the name, at offsets 8 to 11, lowest byte first. Only that lowest
    // byte is filled in, so tiny.bmp must stay under 256 bytes for the count to be right.
    d[8] = char(bmp.size());
    d += bmp;
    TRVPictureFM p;
    rtl::TBytesStream s(d);
    p.ReadDataProperty(&s);
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(p.Graphic()->GraphicType(), rvgtBitmap);
    EXPECT_EQ(p.Graphic()->Width(), 6);
    // "Other" has no class: the rest is recognised by content.
    TRVPictureFM q;
    rtl::TBytesStream o("\x05Other" + ReadFixture("tiny.gif"));
    q.ReadDataProperty(&o);
    ASSERT_NE(q.Graphic(), nullptr);
    EXPECT_EQ(q.Graphic()->GraphicType(), rvgtGIF);
    // A count of 0 gives an empty picture; an empty name no picture.
    TRVPictureFM z;
    rtl::TBytesStream zs(std::string("\x0ATJPEGImage\0\0\0\0", 15));
    z.ReadDataProperty(&zs);
    ASSERT_NE(z.Graphic(), nullptr);
    EXPECT_TRUE(z.Graphic()->Empty());
    rtl::TBytesStream none(std::string(1, '\0'));
    // z still holds the empty JPEG picture from the previous read, so the null result shows that
    // an empty name removes the current picture.
    z.ReadDataProperty(&none);
    EXPECT_EQ(z.Graphic(), nullptr);
}

// Counts are checked against the bytes that remain; short data raises the stream error.
TEST_F(Pictures, DataWithBadCountsRaisesReadError) {
    // In order: a count of 0x7FFFFFFF with no data; a count of 16 with 3 bytes left; a count that
    // is -16 as a signed number; a count field cut to 2 of its 4 bytes; a name that announces 9
    // letters but has 6; and no length byte at all. The explicit lengths keep the zero bytes
    // inside the literals.
    for (std::string d : {std::string("\x07TBitmap\xFF\xFF\xFF\x7F", 12), std::string("\x07TBitmap\x10\0\0\0abc", 15),
                          std::string("\x03SVG\xF0\xFF\xFF\xFF", 8), std::string("\x03SVG\x01\0", 6),
                          std::string("\x09TPngIm", 7), std::string()}) {
        TRVPictureFM p;
        rtl::TBytesStream s(d);
        EXPECT_THROW(p.ReadDataProperty(&s), rtl::EReadError);
    }
}

// Without an ancestor, data is stored exactly when there is a picture. Against another container
// it is stored when the pictures differ, and against an object that is not a container it is
// stored even when empty.
TEST_F(Pictures, DataIsStoredAgainstAncestor) {
    TRVPictureFM empty, a, b, c;
    a.SetGraphic(Raster(3, 3, rvgtPNG).get());
    b.SetGraphic(Raster(3, 3, rvgtPNG).get());
    c.SetGraphic(Raster(4, 3, rvgtPNG).get());
    EXPECT_FALSE(empty.IsDataStored(nullptr));
    EXPECT_TRUE(a.IsDataStored(nullptr));
    TRVRasterGraphicFM notAContainer;
    EXPECT_TRUE(empty.IsDataStored(&notAContainer));
    EXPECT_FALSE(empty.IsDataStored(&empty));
    EXPECT_FALSE(a.IsDataStored(&a));
    EXPECT_FALSE(a.IsDataStored(&b));  // equal pictures
    EXPECT_TRUE(a.IsDataStored(&c));
    EXPECT_TRUE(a.IsDataStored(&empty));
    // An empty container must be stored against an ancestor with a picture; otherwise reading it
    // back would leave the ancestor's picture in place.
    EXPECT_TRUE(empty.IsDataStored(&a));
}

// ---------------------------------------------------------------- original bytes

// A picture saves the bytes it was loaded from while its pixels and type are unchanged: no
// loss from encoding again, and formats without an encoder here (GIF, icons) keep their form.
TEST_F(Pictures, LoadedPicturesWriteTheirOriginalBytes) {
    struct Case {
        const char* file;
        const char* name;
        bool counted;
    } cases[] = {{"tiny.gif", "TGifImage", false}, {"tiny.jpg", "TJPEGImage", true},
                 {"tiny.ico", "TIcon", false},     {"tiny.webp", "WebP", false}, {"tiny.bmp", "TBitmap", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadFixture(c.file);
        auto g = Load(bytes);
        ASSERT_NE(g, nullptr);
        auto* r = static_cast<TRVRasterGraphicFM*>(g.get());
        EXPECT_TRUE(r->HasOriginalData());
        fmx::TBitmap target(8, 8);
        ASSERT_TRUE(target.Canvas()->BeginScene());
        g->Draw(target.Canvas(), fmx::TRectF{0, 0, 8, 8}, 1, false);  // reading the pixels changes nothing
        target.Canvas()->EndScene();
        rtl::TMemoryStream out;
        g->SaveToStream(&out, true);
        EXPECT_EQ(StreamBytes(out), bytes);
        TRVPictureFM p;
        p.SetGraphic(g.get());  // a clone keeps the bytes
        std::string d = DataProperty(p);
        std::string expected = char(strlen(c.name)) + std::string(c.name);
        // The count is copied from the output itself, so this comparison does not check its value;
        // DataLayoutPerType does that.
        if (c.counted) expected += std::string(d.substr(expected.size(), 4));
        EXPECT_EQ(d, expected + bytes);
        EXPECT_EQ(h->EncodeBase64Image(g.get()).substr(0, 11), u"data:image/");

        // Changed pixels are encoded again, in a format that has an encoder.
        fmx::QtImage(*r->GetBitmap()).setPixel(0, 0, qRgb(1, 2, 3));
        // The pixel was written straight into the underlying image, without a call to Changed(),
        // and the picture must still notice that its bytes no longer match.
        EXPECT_FALSE(r->HasOriginalData());
        rtl::TMemoryStream changed;
        g->SaveToStream(&changed, true);
        EXPECT_NE(StreamBytes(changed), bytes);
        changed.SetPosition(0);
        auto back = h->LoadFromStream(&changed);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Width(), g->Width());
    }
}

TEST_F(Pictures, OriginalBytesServeOnlyTheirOwnType) {
    const std::string png = ReadFixture("tiny.png");
    auto g = Load(png);
    // Changing the type does not discard the loaded PNG bytes, it only stops them from being used:
    // this save encodes a bitmap, and after the type is set back the original bytes are written
    // again.
    g->SetGraphicType(rvgtBitmap);
    rtl::TMemoryStream out;
    g->SaveToStream(&out, false);
    out.SetPosition(0);
    EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(&out), rvgtBitmap);
    g->SetGraphicType(rvgtPNG);
    rtl::TMemoryStream again;
    g->SaveToStream(&again, false);
    EXPECT_EQ(StreamBytes(again), png);
    // New content forgets the bytes.
    auto* r = static_cast<TRVRasterGraphicFM*>(g.get());
    r->SetWidth(3);
    r->SetHeight(3);
    EXPECT_FALSE(r->HasOriginalData());
}

// ---------------------------------------------------------------- undecodable formats

// Bytes of a known format that no decoder here reads stay with the picture: it shows a
// placeholder, keeps its type and writes the bytes back unchanged.
TEST_F(Pictures, UndecodableFormatsKeepTheirBytes) {
    struct Case {
        std::string bytes;
        TRVGraphicType type;
        const char* name;
    } cases[] = {
        {FakeMetafile(), rvgtMetafile, "TMetafile"},
        {std::string("II\xBC\x01", 4) + std::string(50, 'x'), rvgtWDP, "WDP"},
        {ReadFixture("tiny.png").substr(0, 40) + std::string(30, '\x01'), rvgtPNG, "TPngImage"},  // damaged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Load(c.bytes);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GraphicType(), c.type);
        EXPECT_FALSE(g->Empty());
        EXPECT_EQ(g->Width(), RVPlaceholderPictureSize);
        EXPECT_EQ(g->GetWritableGraphicType(), c.type);
        rtl::TMemoryStream out;
        g->SaveToStream(&out, true);
        EXPECT_EQ(StreamBytes(out), c.bytes);

        TRVPictureFM p;
        p.SetGraphic(g.get());
        std::string d = DataProperty(p);
        // None of these three names takes a count, so the kept bytes follow the name directly.
        EXPECT_EQ(d, char(strlen(c.name)) + std::string(c.name) + c.bytes);
        TRVPictureFM back;
        rtl::TBytesStream s(d);
        back.ReadDataProperty(&s);
        ASSERT_NE(back.Graphic(), nullptr);
        EXPECT_TRUE(back.Graphic()->Equals(g.get()));
        EXPECT_EQ(DataProperty(back), d);
        EXPECT_EQ(h->EncodeBase64Image(g.get()).substr(0, 5), u"data:");
    }
}

TEST_F(Pictures, NewContentReplacesKeptBytes) {
    auto g = Load(FakeMetafile());
    auto* r = dynamic_cast<TRVRasterGraphicFM*>(g.get());
    ASSERT_NE(r, nullptr);
    // Giving the placeholder a size turns it into an ordinary bitmap. The metafile bytes must go
    // at that point, or a save would write the old content instead of the new one.
    r->SetWidth(3);
    r->SetHeight(2);
    EXPECT_TRUE(r->UndecodedData().empty());
    EXPECT_EQ(r->Width(), 3);
    // A clone keeps the bytes.
    auto again = Load(FakeMetafile());
    auto clone = h->Clone(again.get());
    rtl::TMemoryStream out;
    clone->SaveToStream(&out, false);
    EXPECT_EQ(StreamBytes(out), FakeMetafile());
}

TEST_F(Pictures, PlaceholderIsAFramedCross) {
    auto g = Load(FakeMetafile());
    fmx::TBitmap target(20, 20);
    // Green is neither dark by the test below, since its green part is 255, nor white, so a pixel
    // that the placeholder leaves untouched fails each check.
    target.Clear(0xFF00FF00u);
    ASSERT_TRUE(target.Canvas()->BeginScene());
    g->Draw(target.Canvas(), fmx::TRectF{0, 0, 20, 20}, 1, false);
    target.Canvas()->EndScene();
    auto dark = [&](int x, int y) { return qRed(target.Pixel(x, y)) < 200 && qGreen(target.Pixel(x, y)) < 200; };
    EXPECT_TRUE(dark(0, 10));   // frame
    EXPECT_TRUE(dark(10, 10));  // crossing
    // In a 20 by 20 square the diagonals pass row 3 near x = 3 and x = 16, so x = 10 lies well
    // between them.
    EXPECT_EQ(target.Pixel(10, 3), 0xFFFFFFFFu);  // white inside, off the cross
}

// ---------------------------------------------------------------- drawing

TEST_F(Pictures, RasterDrawStretchesWithOpacity) {
    auto r = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(2, 1));
    fmx::TBitmap target(8, 4);
    target.Clear(0xFFFFFFFFu);
    ASSERT_TRUE(target.Canvas()->BeginScene());
    r->Draw(target.Canvas(), fmx::TRectF{0, 0, 8, 4}, 1, true);
    target.Canvas()->EndScene();
    // Two source pixels stretched over 8 columns take 4 each, so column 0 shows the first and
    // column 7 the second, with no mixed colours.
    EXPECT_EQ(target.Pixel(0, 0), 0xFF0000C8u);  // pixel (0,0) of the source
    EXPECT_EQ(target.Pixel(7, 3), 0xFF2800C8u);  // pixel (1,0), nearest neighbour
    ASSERT_TRUE(target.Canvas()->BeginScene());
    // The half-transparent copy goes over the same picture, so red and green stay at 0.5 * 0 + 0.5
    // * 0 = 0; the tolerance of 2 allows for rounding. A null canvas must be ignored.
    r->Draw(target.Canvas(), fmx::TRectF{0, 0, 8, 4}, 0.5, true);
    r->Draw(nullptr, fmx::TRectF{0, 0, 8, 4}, 1, true);
    target.Canvas()->EndScene();
    EXPECT_NEAR(qRed(target.Pixel(0, 0)), 0, 2);
    EXPECT_NEAR(qGreen(target.Pixel(0, 0)), 0, 2);
    TRVRasterGraphicFM none;
    none.Draw(target.Canvas(), fmx::TRectF{0, 0, 8, 4}, 1, true);  // nothing, outside a scene too
}

// ---------------------------------------------------------------- SVG pictures

TEST_F(Pictures, SvgSizeRoundsHalfToEven) {
    auto g = Load(ReadFixture("tiny.svg"));  // 100.5 x 20.5
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 100);
    EXPECT_EQ(g->Height(), 20);
    TRVSvgImageSkiaFM s;
    rtl::TBytesStream b(rtl::UTF8Encode(TinySvg));  // 101.5
    s.LoadFromStream(&b, true);
    EXPECT_EQ(s.Width(), 102);
    s.SetWidth(5);  // no effect
    EXPECT_EQ(s.Width(), 102);
    EXPECT_EQ(s.GraphicType(), rvgtSVG);
    EXPECT_EQ(TRVSvgImageSkiaFM().Width(), 0);
}

TEST_F(Pictures, SvgByteOrderMarkCountsOnlyAtTheStreamStart) {
    for (bool be : {false, true}) {
        TRVSvgImageSkiaFM s;
        rtl::TBytesStream b(Utf16(TinySvg, be));
        s.LoadFromStream(&b, true);
        EXPECT_EQ(s.Source(), TinySvg);
        EXPECT_EQ(s.Width(), 102);
    }
    TRVSvgImageSkiaFM u8;
    rtl::TBytesStream b8("\xEF\xBB\xBF" + rtl::UTF8Encode(TinySvg));
    u8.LoadFromStream(&b8, true);
    EXPECT_EQ(u8.Source(), TinySvg);

    // The same UTF-16 bytes after other data are taken as UTF-8.
    TRVSvgImageSkiaFM later;
    rtl::TBytesStream b2("head" + Utf16(TinySvg, false));
    b2.SetPosition(4);
    later.LoadFromStream(&b2, true);
    EXPECT_NE(later.Source(), TinySvg);
    // The mark's bytes FF and FE can never occur in valid UTF-8, so each becomes one replacement
    // character. The text is then no SVG document and the width is 0.
    EXPECT_EQ(later.Source().substr(0, 2), u"\uFFFD\uFFFD");
    EXPECT_EQ(later.Width(), 0);
}

TEST_F(Pictures, SvgEventsAndEmptiness) {
    TRVSvgImageSkiaFM s;
    int changes = 0;
    s.SetOnChange([&](rtl::TObject*) { ++changes; });
    EXPECT_TRUE(s.Empty());
    rtl::TBytesStream b(rtl::UTF8Encode(TinySvg));
    s.LoadFromStream(&b, false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(s.Empty());
    rtl::TMemoryStream data;
    s.WriteData(&data, rvgtPNG);  // the type argument is not used
    data.SetPosition(0);
    TRVSvgImageSkiaFM r;
    int readChanges = 0;
    r.SetOnChange([&](rtl::TObject*) { ++readChanges; });
    r.ReadData(&data);
    EXPECT_EQ(readChanges, 0);
    EXPECT_EQ(r.Source(), TinySvg);
    // Loading an empty stream clears the picture, parsed document included, and counts as a
    // change; saving it afterwards writes nothing.
    rtl::TBytesStream empty;
    s.LoadFromStream(&empty, false);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.Svg(), nullptr);
    rtl::TMemoryStream out;
    s.SaveToStream(&out, true);
    EXPECT_EQ(out.Size(), 0);
}

TEST_F(Pictures, SvgEqualsComparesSourceText) {
    auto mk = [](const String& src) {
        auto s = std::make_unique<TRVSvgImageSkiaFM>();
        rtl::TBytesStream b(rtl::UTF8Encode(src));
        s->LoadFromStream(&b, false);
        return s;
    };
    // The extra space in c changes nothing in the drawing, yet makes the pictures unequal, because
    // the text is compared and not the result.
    auto a = mk(TinySvg), b = mk(TinySvg), c = mk(TinySvg + u" ");
    TRVSvgImageSkiaFM e1, e2;
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_FALSE(a->Equals(c.get()));
    EXPECT_TRUE(e1.Equals(&e2));
    EXPECT_FALSE(e1.Equals(a.get()));
    EXPECT_FALSE(a->Equals(&e1));
    // Both are empty, but a picture of another class is never equal to an SVG picture.
    EXPECT_FALSE(e1.Equals(std::make_unique<TRVRasterGraphicFM>().get()));
    b->SetGraphicType(rvgtOther);
    EXPECT_FALSE(a->Equals(b.get()));
    // A clone holds the same document (the SVG picture copies its source when assigned).
    auto clone = RVGetGraphicHandler()->Clone(a.get());
    EXPECT_TRUE(clone->Equals(a.get()));
    rtl::TMemoryStream out;
    clone->SaveToStream(&out, false);
    EXPECT_EQ(StreamBytes(out), rtl::UTF8Encode(TinySvg));
}

TEST_F(Pictures, SvgDrawsIntoTheRectangle) {
    auto g = Load(ReadFixture("tiny.svg"));
    fmx::TBitmap target(20, 10);
    ASSERT_TRUE(target.Canvas()->BeginScene());
    g->Draw(target.Canvas(), fmx::TRectF{10, 0, 20, 10}, 1, false);
    target.Canvas()->EndScene();
    // The left half lies outside the rectangle and must stay fully transparent, as the new bitmap
    // was.
    EXPECT_EQ(target.Pixel(5, 5), 0u);
    EXPECT_EQ(target.Pixel(15, 5), 0xFF0000FFu);
}

// ---------------------------------------------------------------- the container

TEST_F(Pictures, ContainerClonesAndNotifies) {
    TRVPictureFM p;
    int changes = 0;
    p.OnChange = [&](rtl::TObject* s) {
        // The sender is the container, not the picture inside it, so a handler can rely on getting
        // the object it was set on.
        EXPECT_EQ(s, &p);
        ++changes;
    };
    auto r = Raster(3, 3, rvgtPNG);
    p.SetGraphic(r.get());
    EXPECT_EQ(changes, 1);
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_NE(p.Graphic(), r.get());
    EXPECT_TRUE(p.Graphic()->Equals(r.get()));
    // Changes of the held picture reach OnChange.
    static_cast<TRVRasterGraphicFM*>(p.Graphic())->GetBitmap()->Clear(0xFF000000u);
    EXPECT_EQ(changes, 2);
    // The argument is the object about to be replaced, so it has to be copied before the old
    // picture is released.
    p.SetGraphic(p.Graphic());  // assigning its own picture keeps a copy of it
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(changes, 3);

    TRVPictureFM q;
    q.Assign(&p);
    EXPECT_NE(q.Graphic(), p.Graphic());
    EXPECT_TRUE(q.Graphic()->Equals(p.Graphic()));
    auto bmp = PatternBitmap(2, 2);
    q.Assign(bmp.get());
    EXPECT_EQ(q.Graphic()->GraphicType(), rvgtBitmap);
    EXPECT_EQ(q.Graphic()->Width(), 2);
    q.Assign(nullptr);
    EXPECT_EQ(q.Graphic(), nullptr);
    q.Assign(r.get());
    EXPECT_TRUE(q.Graphic()->Equals(r.get()));
    rtl::TPersistent notAPicture;
    EXPECT_THROW(q.Assign(&notAPicture), rtl::EConvertError);
}

TEST_F(Pictures, ContainerBitmapReplacesOtherPictures) {
    TRVPictureFM p;
    int changes = 0;
    p.OnChange = [&](rtl::TObject*) { ++changes; };
    // The container creates the bitmap picture on first use, which counts as one change, and keeps
    // ownership of it. Asking again returns the same object without a change, while a held SVG
    // picture is replaced by a bitmap one.
    TRVRasterGraphicFM* b = p.GetBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GraphicType(), rvgtBitmap);
    EXPECT_TRUE(b->Empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.GetBitmap(), b);  // already a raster picture
    EXPECT_EQ(changes, 1);
    p.SetGraphic(Load(ReadFixture("tiny.svg")).get());
    changes = 0;
    EXPECT_NE(p.GetBitmap(), nullptr);
    EXPECT_EQ(p.Graphic()->GraphicType(), rvgtBitmap);
    EXPECT_EQ(changes, 1);
}

TEST_F(Pictures, ContainerLoads) {
    TRVPictureFM p;
    int changes = 0;
    p.OnChange = [&](rtl::TObject*) { ++changes; };
    p.LoadFromFile(FixturePath("tiny.gif"));
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(p.Graphic()->GraphicType(), rvgtGIF);
    rtl::TBytesStream junk(std::string(60, 'z'));
    p.LoadFromStream(&junk);
    // Unreadable content leaves the container with no picture at all, whereas a raster picture
    // loading such bytes itself stays as an empty PNG. Each of the two loads reports one change.
    EXPECT_EQ(p.Graphic(), nullptr);
    EXPECT_EQ(changes, 2);
}

TEST_F(Pictures, SaveToFileAndLoadFromFile) {
    QTemporaryDir dir;
    String file = rtl::S(dir.filePath("p.jpg").toStdString());
    auto r = Raster(4, 4, rvgtJPEG);
    r->SaveToFile(file);
    TRVRasterGraphicFM back;
    back.LoadFromFile(file, true);
    EXPECT_EQ(back.GraphicType(), rvgtJPEG);
    EXPECT_EQ(back.Width(), 4);
    // Saving to a path that cannot be created raises EFCreateError, where loading a missing file
    // raises EFOpenError.
    EXPECT_THROW(r->SaveToFile(u"/no/such/dir/p.jpg"), rtl::EFCreateError);
}

// ---------------------------------------------------------------- component streams

namespace {
// A minimal component that publishes a container. The property has a getter but a null setter, so
// a reader fills the existing Picture in place instead of assigning a new object. The const_cast
// is needed because the getter receives a const owner. The list is static, so it is built once and
// shared by all instances.
class TPictureOwner : public rtl::TComponent {
public:
    String ClassName() const override { return u"TPictureOwner"; }
    const rtl::TPropList& PublishedProperties() const override {
        static const rtl::TPropList props = rtl::InheritProperties(
            rtl::TComponent::PublishedProperties(),
            {rtl::ObjectProperty<TPictureOwner>(u"Picture", [](const TPictureOwner* o) -> rtl::TPersistent* {
                 return const_cast<TRVPictureFM*>(&o->Picture);
             }, nullptr)});
        return props;
    }
    TRVPictureFM Picture;
};
}  // namespace

// The picture travels inside a component stream as the binary property "Picture.Data".
TEST_F(Pictures, DataPropertyInAComponentStream) {
    TPictureOwner a;
    a.Picture.SetGraphic(Raster(3, 2, rvgtPNG).get());
    rtl::TMemoryStream m;
    rtl::TWriter w(&m, 4096);
    w.WriteRootComponent(&a);
    // The bytes are taken while the writer still exists, so writing the root component must
    // already have flushed its buffer to the stream.
    std::string bytes = StreamBytes(m);
    EXPECT_NE(bytes.find("Picture.Data"), std::string::npos);

    TPictureOwner b;
    m.SetPosition(0);
    rtl::TReader r(&m, 4096);
    r.ReadRootComponent(&b);
    ASSERT_NE(b.Picture.Graphic(), nullptr);
    EXPECT_TRUE(b.Picture.Graphic()->Equals(a.Picture.Graphic()));

    // Without a picture nothing is written for it.
    TPictureOwner empty;
    rtl::TMemoryStream m2;
    rtl::TWriter w2(&m2, 4096);
    w2.WriteRootComponent(&empty);
    // This agrees with IsDataStored(nullptr), which is false for a container without a picture.
    EXPECT_EQ(StreamBytes(m2).find("Data"), std::string::npos);
}
