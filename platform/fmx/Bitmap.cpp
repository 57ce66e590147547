#include "fmx/Bitmap.h"

#include "fmx/Canvas.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <limits>

namespace fmx {

namespace {

struct TCodecInfo {
    const char* Ext;          // file extension without the dot
    const char* QtFormat;     // the Qt image format that reads (and writes) it
    const char* Description;  // caption in the dialog filter
    bool Writable;            // pictures may be encoded in it
};

// Every extension the codec manager knows, in the order of the dialog filter. ".pbm" is written
// in the colour form of the portable any-map (P6): the bilevel form would lose the colours.
// Icons are read only: the icon writer silently shrinks pictures above 256 pixels.
const TCodecInfo Codecs[] = {
    {"bmp", "bmp", "Bitmap images", true},
    {"jpg", "jpeg", "JPEG images", true},
    {"jpeg", "jpeg", "JPEG images", true},
    {"png", "png", "PNG images", true},
    {"gif", "gif", "GIF images", true},
    {"tif", "tiff", "TIFF images", true},
    {"tiff", "tiff", "TIFF images", true},
    {"ico", "ico", "Icons", false},
    {"webp", "webp", "WebP images", true},
    {"pbm", "ppm", "Portable any-map images", true},
    {"pgm", "pgm", "Portable any-map images", true},
    {"ppm", "ppm", "Portable any-map images", true},
};

std::string ExtKey(const String& Ext) {
    std::string s = rtl::LowerCaseA(rtl::ToUTF8(Ext));
    if (!s.empty() && s[0] == '.') s.erase(0, 1);
    return s;
}

const TCodecInfo* FindCodec(const String& Ext) {
    std::string key = ExtKey(Ext);
    for (const auto& c : Codecs)
        if (key == c.Ext) return &c;
    return nullptr;
}

// The plugins do not change while the program runs: their formats are listed once.
bool QtCanRead(const char* format) {
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(QByteArray(format));
}
bool QtCanWrite(const char* format) {
    static const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    return formats.contains(QByteArray(format));
}

// The picture in premultiplied ARGB32. Converted in place where the pixel size allows it (32-bit
// formats), so a large picture is not held twice.
QImage ToPremultiplied(QImage img) {
    if (img.isNull()) return img;
    if (img.format() != QImage::Format_ARGB32_Premultiplied) img.convertTo(QImage::Format_ARGB32_Premultiplied);
    return img;
}

// True when a picture of W x H pixels may be decoded or made.
bool SizeAllowed(Int64 W, Int64 H) {
    return W <= MaxBitmapSize && H <= MaxBitmapSize && W * H <= MaxBitmapArea;
}

// The logical screen of a GIF file: the canvas its decoder allocates before reading any frame,
// whatever size the reader reports from the frames.
bool GifScreenSize(const QByteArray& Bytes, Int64& W, Int64& H) {
    if (Bytes.size() < 10 || !(Bytes.startsWith("GIF87a") || Bytes.startsWith("GIF89a"))) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.constData());
    W = p[6] | (p[7] << 8);
    H = p[8] | (p[9] << 8);
    return true;
}

void CheckSize(Integer AWidth, Integer AHeight) {
    if (AWidth > MaxBitmapSize || AHeight > MaxBitmapSize) throw EBitmapSizeTooBig(msg::BitmapSizeTooBig);
}

}  // namespace

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;
TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }
TBitmap::~TBitmap() = default;

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage, ckImage);
    return FCanvas.get();
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth == FWidth && AHeight == FHeight) return;
    CheckSize(AWidth, AHeight);
    QImage img;
    if (AWidth > 0 && AHeight > 0) {
        img = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) throw rtl::EOutOfMemory(rtl::msg::OutOfMemory);
        img.fill(Qt::transparent);
    }
    FImage = img;
    FWidth = AWidth;
    FHeight = AHeight;
    Changed();
}

void TBitmap::Clear(TAlphaColor AColor) {
    if (FImage.isNull()) return;
    FImage.fill(QColor::fromRgba(AColor));
    Changed();
}

void TBitmap::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        FImage = QImage();
        FWidth = FHeight = 0;
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
        if (b == this) return;
        std::lock_guard lock(b->Monitor());
        FImage = b->FImage;
        FWidth = b->FWidth;
        FHeight = b->FHeight;
        Changed();
        return;
    }
    rtl::TPersistent::Assign(Source);
}

void TBitmap::LoadFromStream(rtl::TStream* Stream) {
    Int64 left = Stream->Remaining();
    if (left <= 0 || left > std::numeric_limits<int>::max()) throw EBitmapLoadingFailed(msg::BitmapLoadingFailed);
    QByteArray bytes(static_cast<qsizetype>(left), Qt::Uninitialized);
    Int64 start = Stream->Position();
    Stream->ReadBuffer(bytes.data(), left);
    QImage img = TBitmapCodecManager::Decode(bytes);
    if (img.isNull()) {
        Stream->SetPosition(start);
        throw EBitmapLoadingFailed(msg::BitmapLoadingFailed);
    }
    FImage = img;
    FWidth = img.width();
    FHeight = img.height();
    Changed();
}

void TBitmap::LoadFromFile(const String& FileName) {
    rtl::TFileStream f(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(&f);
}

void TBitmap::SaveToStream(rtl::TStream* Stream, const String& Ext, Integer Quality) const {
    QByteArray out;
    {
        std::lock_guard lock(FMonitor);
        if (!TBitmapCodecManager::Encode(FImage, Ext, Quality, out)) throw EBitmapSavingFailed(msg::BitmapSavingFailed);
    }
    Stream->WriteBuffer(out.constData(), out.size());
}

bool TBitmap::EqualsPixels(const TBitmap& Other) const {
    if (this == &Other) return true;
    if (Width() != Other.Width() || Height() != Other.Height()) return false;
    if (FImage.isNull() || Other.FImage.isNull()) return FImage.isNull() == Other.FImage.isNull();
    QImage a = ToPremultiplied(FImage), b = ToPremultiplied(Other.FImage);
    const size_t rowBytes = static_cast<size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

TAlphaColor TBitmap::Pixel(Integer X, Integer Y) const {
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return 0;
    return FImage.pixel(X, Y);
}

void TBitmap::SetImage(const QImage& AImage) {
    if (!AImage.isNull()) CheckSize(AImage.width(), AImage.height());
    FImage = ToPremultiplied(AImage);
    FWidth = FImage.width();
    FHeight = FImage.height();
    Changed();
}

void TBitmap::Changed() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TBitmapCodecManager

bool TBitmapCodecManager::CodecExists(const String& Ext) {
    if (ExtKey(Ext) == "svg") return true;
    const TCodecInfo* c = FindCodec(Ext);
    return c && c->Writable && QtCanWrite(c->QtFormat);
}

bool TBitmapCodecManager::IsDecodable(const String& Ext) {
    const TCodecInfo* c = FindCodec(Ext);
    return c && QtCanRead(c->QtFormat);
}

String TBitmapCodecManager::GetFilterString() {
    std::string all, entries;
    for (const auto& c : Codecs) {
        if (!QtCanRead(c.QtFormat)) continue;
        std::string p = std::string("*.") + c.Ext;
        all += (all.empty() ? "" : ";") + p;
        entries += std::string("|") + c.Description + " (" + p + ")|" + p;
    }
    return rtl::S("All pictures (" + all + ")|" + all + entries);
}

QImage TBitmapCodecManager::Decode(const QByteArray& Bytes) {
    if (Bytes.isEmpty()) return {};
    QBuffer buf;
    buf.setData(Bytes);
    if (!buf.open(QIODevice::ReadOnly)) return {};
    QImageReader::setAllocationLimit(ImageReaderAllocationLimitMB);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    // Our own formats never go through Qt's SVG reader: SVG pictures are documents of their own.
    QByteArray fmt = reader.format();
    if (fmt.isEmpty() || fmt == "svg" || fmt == "svgz") return {};
    QSize sz = reader.size();
    if (sz.isValid() && !SizeAllowed(sz.width(), sz.height())) return {};
    Int64 sw, sh;
    if (fmt == "gif" && GifScreenSize(Bytes, sw, sh) && !SizeAllowed(sw, sh)) return {};
    QImage img;
    if (!reader.read(&img) || img.isNull()) return {};
    if (!SizeAllowed(img.width(), img.height())) return {};
    return ToPremultiplied(std::move(img));
}

bool TBitmapCodecManager::Encode(const QImage& Image, const String& Ext, Integer Quality, QByteArray& Out) {
    const TCodecInfo* c = FindCodec(Ext);
    if (!c || !c->Writable || Image.isNull() || !QtCanWrite(c->QtFormat)) return false;
    QBuffer buf(&Out);
    if (!buf.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buf, QByteArray(c->QtFormat));
    if (Quality > 0 && Quality <= 100) writer.setQuality(Quality);
    QImage img = Image;
    // Formats without alpha get the picture over opaque white instead of over black.
    if (std::strcmp(c->QtFormat, "jpeg") == 0 || std::strcmp(c->QtFormat, "ppm") == 0 ||
        std::strcmp(c->QtFormat, "pgm") == 0) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    } else if (img.format() == QImage::Format_ARGB32_Premultiplied) {
        img = img.convertToFormat(QImage::Format_ARGB32);
    }
    return writer.write(img);
}

}  // namespace fmx
