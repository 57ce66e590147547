#include <gtest/gtest.h>
#include <iterator>
#include <fstream>

#include <QBuffer>
#include <QImageReader>
#include <zlib.h>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "fmx/GraphicsQt.h"
#include "PictureTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Svg.h"
#include "foundation/fmxRVBitmapUtils.h"

using namespace fmx;

TEST(FmxBitmap, SizeChangesFireOnChangeAndZeroMakesEmpty) {
    TBitmap b;
    int changes = 0;
    b.OnChange = [&](rtl::TObject* s) {
        EXPECT_EQ(s, &b);
        ++changes;
    };
    EXPECT_TRUE(b.IsEmpty());
    b.SetWidth(10);
    EXPECT_TRUE(b.IsEmpty());  // 10 x 0 has no pixels yet
    b.SetHeight(5);
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(b.Pixel(0, 0), 0u);  // transparent
    b.SetSize(10, 5);              // unchanged: no event
    EXPECT_EQ(changes, 2);
    b.SetSize(0, 5);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(changes, 3);
}

TEST(FmxBitmap, SizeAboveTheMaximumIsRefused) {
    TBitmap b;
    EXPECT_THROW(b.SetSize(MaxBitmapSize + 1, 1), EBitmapSizeTooBig);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(FmxBitmap, AssignCopiesPixelsAndIsIndependent) {
    auto a = PatternBitmap(3, 2);
    TBitmap b;
    b.Assign(a.get());
    EXPECT_TRUE(b.EqualsPixels(*a));
    b.Clear(0xFF000000u);
    EXPECT_FALSE(b.EqualsPixels(*a));
    EXPECT_EQ(a->Pixel(1, 1), 0xFF282800u | 200u);
    b.Assign(nullptr);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(FmxBitmap, EqualsPixelsComparesSizeAndContent) {
    auto a = PatternBitmap(4, 4);
    auto b = PatternBitmap(4, 4);
    EXPECT_TRUE(a->EqualsPixels(*b));
    QtImage(*b).setPixel(3, 3, qRgb(1, 2, 3));
    EXPECT_FALSE(a->EqualsPixels(*b));
    EXPECT_FALSE(a->EqualsPixels(*PatternBitmap(4, 3)));
    EXPECT_TRUE(TBitmap().EqualsPixels(TBitmap()));
}

// Every format the platform encodes comes back with the same pixels (JPEG approximately).
TEST(FmxBitmap, SaveAndLoadRoundTripPerFormat) {
    auto src = PatternBitmap(5, 3);
    for (const char16_t* ext : {u".bmp", u".png", u".tif", u".webp", u".pbm", u".jpg"}) {
        SCOPED_TRACE(rtl::ToUTF8(ext));
        ASSERT_TRUE(TBitmapCodecManager::CodecExists(ext));
        rtl::TMemoryStream m;
        src->SaveToStream(&m, ext);
        ASSERT_GT(m.Size(), 0);
        m.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(&m);
        EXPECT_EQ(m.Position(), m.Size());
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 3);
        if (String(ext) == u".jpg" || String(ext) == u".webp") {
            QRgb p = back.Pixel(2, 1), q = src->Pixel(2, 1);
            EXPECT_NEAR(qRed(p), qRed(q), 40);
            EXPECT_NEAR(qBlue(p), qBlue(q), 40);
        } else {
            EXPECT_TRUE(back.EqualsPixels(*src));
        }
    }
}

TEST(FmxBitmap, CodecTableKnowsWhatCanBeWritten) {
    EXPECT_TRUE(TBitmapCodecManager::CodecExists(u".PNG"));
    EXPECT_TRUE(TBitmapCodecManager::CodecExists(u"jpeg"));
    EXPECT_TRUE(TBitmapCodecManager::CodecExists(u".svg"));   // SVG pictures save their source
    EXPECT_FALSE(TBitmapCodecManager::CodecExists(u".gif"));  // no GIF encoder here
    EXPECT_FALSE(TBitmapCodecManager::CodecExists(u".wmf"));
    EXPECT_FALSE(TBitmapCodecManager::CodecExists(u".hdp"));
    EXPECT_FALSE(TBitmapCodecManager::CodecExists(u".ico"));  // the icon writer shrinks large pictures
    EXPECT_TRUE(TBitmapCodecManager::IsDecodable(u".ico"));
    EXPECT_FALSE(TBitmapCodecManager::CodecExists(u""));
    EXPECT_TRUE(TBitmapCodecManager::IsDecodable(u".gif"));
    EXPECT_FALSE(TBitmapCodecManager::IsDecodable(u".svg"));
}

TEST(FmxBitmap, SavingWithoutCodecOrPixelsRaises) {
    auto src = PatternBitmap(2, 2);
    rtl::TMemoryStream m;
    EXPECT_THROW(src->SaveToStream(&m, u".wmf"), EBitmapSavingFailed);
    EXPECT_THROW(TBitmap().SaveToStream(&m, u".png"), EBitmapSavingFailed);
    EXPECT_EQ(m.Size(), 0);
}

TEST(FmxBitmap, LoadingGarbageRaisesAndKeepsBitmapAndPosition) {
    auto b = PatternBitmap(2, 2);
    rtl::TBytesStream s("xxxxnot a picture at all");
    s.SetPosition(4);
    EXPECT_THROW(b->LoadFromStream(&s), EBitmapLoadingFailed);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(b->Width(), 2);
    rtl::TBytesStream empty;
    EXPECT_THROW(b->LoadFromStream(&empty), EBitmapLoadingFailed);
}

// Qt's SVG image plugin is never used for bitmaps: SVG text is a document of its own.
TEST(FmxBitmap, SvgTextIsNotDecodedAsBitmap) {
    rtl::TBytesStream s(ReadFixture("tiny.svg"));
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(&s), EBitmapLoadingFailed);
}

// A 2 x 2 PNG whose header claims W x H, with a valid checksum.
static QByteArray PngClaiming(uint32_t w, uint32_t h) {
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    small.save(&buf, "png");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(w >> (24 - 8 * i));
        png[20 + i] = char(h >> (24 - 8 * i));
    }
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);  // "IHDR" + 13 bytes
    for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

// Headers that claim huge pictures are refused before anything of that size is allocated:
// by the size limit, and below it by the reader's allocation limit.
TEST(FmxBitmap, HugeClaimedSizeIsRefused) {
    ASSERT_FALSE(DecodeImage(PngClaiming(2, 2)).isNull());
    EXPECT_TRUE(DecodeImage(PngClaiming(60000, 60000)).isNull());
    EXPECT_TRUE(DecodeImage(PngClaiming(16000, 16000)).isNull());  // 1 GB of pixels
    EXPECT_EQ(QImageReader::allocationLimit(), ImageReaderAllocationLimitMB);
}

namespace {
// A GIF of one 2 x 2 frame on a logical screen of W x H.
QByteArray GifWithScreen(int W, int H) {
    QByteArray g("GIF89a");
    for (int v : {W, H}) {
        g.append(char(v & 0xFF));
        g.append(char(v >> 8));
    }
    g.append("\x80\x00\x00", 3);                        // a global colour table of 2 entries
    g.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    g.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);  // the frame: 2 x 2 at (0, 0)
    g.append("\x02\x03\x44\x34\x05\x00\x3B", 7);          // its pixels, the trailer
    return g;
}
}  // namespace

// A 30-byte GIF whose logical screen is 65282 x 1279 while its frame, which the reader reports,
// is 2 x 2: refused from the header, without decoding (which took over a second and a third
// of a gigabyte); so are screens within the side limit but above the area limit. The same
// pictures with a sane screen decode.
TEST(FmxBitmap, OversizedGifScreensAreRefusedBeforeDecoding) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/crashers/graphichandler/gif-huge-screen.gif", std::ios::binary);
    const std::string crasher((std::istreambuf_iterator<char>(f)), {});
    ASSERT_EQ(crasher.size(), 36u);
    struct Case {
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        {QByteArray(crasher.data(), qsizetype(crasher.size())), false},
        {GifWithScreen(65282, 1279), false},
        {GifWithScreen(16383, 4097), false},  // 16383 x 4097 pixels: above 256 MB
        {GifWithScreen(20000, 2), false},
        {GifWithScreen(200, 100), true},
        {GifWithScreen(16383, 2), true},
    };
    for (const Case& c : cases) {
        const QImage img = DecodeImage(c.bytes);
        EXPECT_EQ(!img.isNull(), c.decodes) << c.bytes.toHex().toStdString();
        if (c.decodes) {
            EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
    EXPECT_EQ(MaxBitmapArea, Int64(256) * 1024 * 1024 / 4);
}

TEST(FmxBitmap, FilterStringListsDecodableFormats) {
    String f = TBitmapCodecManager::GetFilterString();
    ASSERT_EQ(f.rfind(u"All pictures (", 0), 0u);
    size_t close = f.find(u')');
    size_t bar = f.find(u'|');
    ASSERT_NE(close, String::npos);
    EXPECT_EQ(bar, close + 1);
    EXPECT_NE(f.find(u"*.png"), String::npos);
    EXPECT_NE(f.find(u"|PNG images (*.png)|*.png"), String::npos);
    EXPECT_EQ(f.find(u"*.svg"), String::npos);
}

TEST(FmxBitmap, CanvasDrawsIntoThePixels) {
    TBitmap b(4, 4);
    TCanvas* c = b.Canvas();
    ASSERT_TRUE(c->BeginScene());
    c->Fill().SetColor(0xFF00FF00u);
    c->FillRect(TRectF{0, 0, 2, 4}, 1);
    c->EndScene();
    EXPECT_EQ(b.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(b.Pixel(3, 0), 0u);
    TBitmap empty;
    EXPECT_FALSE(empty.Canvas()->BeginScene());
}

// ---------------------------------------------------------------- SVG documents

TEST(FmxSvg, NaturalSizeFromAttributesOrViewBox) {
    struct Case {
        const char* svg;
        double w, h;
    } cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg' width='100.5' height='20.5'/>", 100.5, 20.5},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='72pt'/>", 96, 96},
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0,0 30 40'/>", 30, 40},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='50%' height='10' viewBox='0 0 30 40'/>", 30, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        TSvgDocument d;
        d.SetSource(rtl::S(c.svg));
        EXPECT_TRUE(d.IsValid());
        EXPECT_DOUBLE_EQ(d.NaturalWidth(), c.w);
        EXPECT_DOUBLE_EQ(d.NaturalHeight(), c.h);
    }
}

TEST(FmxSvg, InvalidAndEmptySources) {
    TSvgDocument d;
    int changes = 0;
    d.OnChange = [&](rtl::TObject*) { ++changes; };
    d.SetSource(u"<svg width='10' height='10'><rect");  // not well-formed
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_FALSE(d.IsValid());
    EXPECT_EQ(d.NaturalWidth(), 0);
    EXPECT_EQ(d.NaturalHeight(), 0);
    d.SetSource(u"");
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(changes, 2);
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    RenderSvg(d, p, QRectF(0, 0, 4, 4), 1);  // nothing to draw, no failure
}

TEST(FmxSvg, RendersStretchedWithOpacity) {
    TSvgDocument d;
    d.SetSource(rtl::S(ReadFixture("tiny.svg")));
    QImage img = RasterizeSvg(d, 20, 10, 0.5);
    ASSERT_EQ(img.size(), QSize(20, 10));
    QColor c = img.pixelColor(10, 5);
    EXPECT_NEAR(c.alpha(), 128, 2);
    EXPECT_EQ(c.red(), 0);
    EXPECT_GT(c.blue(), 240);
    EXPECT_NEAR(img.pixelColor(19, 9).alpha(), 128, 2);  // stretched to the whole rectangle
}

TEST(FmxSvg, RasterizingIsFittedIntoTheMaximumBitmapSize) {
    TSvgDocument d;
    d.SetSource(rtl::S(ReadFixture("tiny.svg")));
    QImage img = RasterizeSvg(d, MaxBitmapSize * 4, MaxBitmapSize / 2, 1);
    EXPECT_EQ(img.width(), MaxBitmapSize);
    EXPECT_EQ(img.height(), 2048);  // 8191 / 4 = 2047.75
    Integer w = 5000, h = 2501;
    FitIntoSquare(w, h, 1000);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 500);  // 500.2
    w = 10, h = 10;
    FitIntoSquare(w, h, 1000);
    EXPECT_EQ(w, 10);
    // The area limit: proportions kept, sizes rounded down so that the area stays within it.
    const struct {
        Integer w, h;
        Int64 area;
        Integer ew, eh;
    } cases[] = {{100, 100, 10000, 100, 100}, {1234, 5678, 1000000, 466, 2145}, {1000, 1, 10, 10, 1},
                 {1, 1000000, 1000, 1, 1000}};
    for (const auto& c : cases) {
        Integer cw = c.w, ch = c.h;
        FitIntoArea(cw, ch, c.area);
        EXPECT_EQ(cw, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(ch, c.eh) << c.w << "x" << c.h;
        EXPECT_LE(Int64(cw) * ch, c.area);
    }
}

// A picture inside the document that points to a file is not loaded; inline data is.
TEST(FmxSvg, ExternalResourcesAreNotLoaded) {
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QString file = dir.filePath("red.png");
    ASSERT_TRUE(red.save(file, "png"));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "png");
    auto svgWith = [](const QString& href) {
        return ("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='8' "
                "height='8'><image x='0' y='0' width='8' height='8' xlink:href='" + href + "'/></svg>")
            .toStdU16String();
    };
    for (const QString& href : {file, "file://" + file}) {
        TSvgDocument d;
        d.SetSource(svgWith(href));
        EXPECT_TRUE(d.IsValid());
        EXPECT_EQ(d.Source(), svgWith(href));  // the source text is kept as given
        QImage img = RasterizeSvg(d, 8, 8, 1);
        EXPECT_EQ(img.pixelColor(4, 4).alpha(), 0) << href.toStdString();
    }
    TSvgDocument inlined;
    inlined.SetSource(svgWith("data:image/png;base64," + QString::fromLatin1(png.toBase64())));
    EXPECT_EQ(RasterizeSvg(inlined, 8, 8, 1).pixelColor(4, 4), QColor(Qt::red));
}

// ---------------------------------------------------------------- bitmap loading routines

TEST(BitmapUtils, LoadFromStreamGivesNullAndRestoresThePosition) {
    rtl::TBytesStream s("abcd" + std::string(100, '\x5A'));
    s.SetPosition(4);
    EXPECT_EQ(RVLoadBitmapFromStream(&s), nullptr);
    EXPECT_EQ(s.Position(), 4);
    rtl::TBytesStream png("ab" + ReadFixture("tiny.png"));
    png.SetPosition(2);
    auto b = RVLoadBitmapFromStream(&png);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 6);
    EXPECT_EQ(png.Position(), png.Size());
}

TEST(BitmapUtils, LoadFromFileGivesNullForGarbageAndPassesOpeningErrors) {
    auto b = RVLoadBitmapFromFile(FixturePath("tiny.gif"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 2);
    EXPECT_EQ(RVLoadBitmapFromFile(FixturePath("make_fixtures.cpp")), nullptr);
    EXPECT_THROW(RVLoadBitmapFromFile(u"/no/such/picture.png"), rtl::EFOpenError);
}

// What the renderer gets renders exactly like the source when the source links nothing outside:
// namespaces, style sheets, entities, references and gradients survive the preparation.
TEST(FmxSvg, PreparedDocumentRendersLikeTheSource) {
    const QString src =
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY w '12'>]>"
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='24' height='24'>"
        "<style>.r{fill:#c03020}</style>"
        "<defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/><stop offset='1' stop-color='#0f0'/></linearGradient>"
        "<rect id='box' width='&w;' height='10'/></defs>"
        "<rect class='r' x='0' y='0' width='24' height='12'/>"
        "<use xlink:href='#box' y='12' fill='url(#g)'/>"
        "<circle cx='18' cy='18' r='5' fill='none' stroke='black'/></svg>";
    TSvgDocument d;
    d.SetSource(src.toStdU16String());
    ASSERT_TRUE(d.IsValid());
    QImage ours = RasterizeSvg(d, 24, 24, 1);
    QSvgRenderer direct(src.toUtf8());
    ASSERT_TRUE(direct.isValid());
    QImage ref(24, 24, QImage::Format_ARGB32_Premultiplied);
    ref.fill(Qt::transparent);
    QPainter p(&ref);
    p.setRenderHint(QPainter::Antialiasing);
    direct.render(&p, QRectF(0, 0, 24, 24));
    p.end();
    EXPECT_EQ(ours, ref);
    EXPECT_EQ(ours.pixelColor(5, 5), QColor(0xc0, 0x30, 0x20));
    EXPECT_NE(ours.pixelColor(5, 15).alpha(), 0);  // the referenced rectangle
}
