#include "fmx/Bitmap.h"

#include "fmx/Canvas.h"
#include "fmx/GraphicsQt.h"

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

struct TBitmap::TImpl {
    QImage Image;
};

struct TBitmapAccess {
    static QImage& Image(TBitmap& B) { return B.FImpl->Image; }
    static void Set(TBitmap& B, const QImage& Image) {
        if (!Image.isNull()) CheckSize(Image.width(), Image.height());
        B.FImpl->Image = ToPremultiplied(Image);
        B.FWidth = B.FImpl->Image.width();
        B.FHeight = B.FImpl->Image.height();
        B.Changed();
    }
};

QImage& QtImage(TBitmap& Bitmap) { return TBitmapAccess::Image(Bitmap); }
const QImage& QtImage(const TBitmap& Bitmap) { return TBitmapAccess::Image(const_cast<TBitmap&>(Bitmap)); }
void SetQtImage(TBitmap& Bitmap, const QImage& Image) { TBitmapAccess::Set(Bitmap, Image); }


TBitmap::TBitmap() : FImpl(std::make_unique<TImpl>()) {}
TBitmap::TBitmap(Integer AWidth, Integer AHeight) : FImpl(std::make_unique<TImpl>()) { SetSize(AWidth, AHeight); }
TBitmap::~TBitmap() = default;

Integer TBitmap::BytesPerLine() const { return static_cast<Integer>(FImpl->Image.bytesPerLine()); }
int64_t TBitmap::Handle() const { return FImpl->Image.isNull() ? 0 : FImpl->Image.cacheKey(); }

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImpl->Image, ckImage);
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
    FImpl->Image = img;
    FWidth = AWidth;
    FHeight = AHeight;
    Changed();
}

void TBitmap::Clear(TAlphaColor AColor) {
    if (FImpl->Image.isNull()) return;
    FImpl->Image.fill(QColor::fromRgba(AColor));
    Changed();
}

void TBitmap::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        FImpl->Image = QImage();
        FWidth = FHeight = 0;
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
        if (b == this) return;
        std::lock_guard lock(b->Monitor());
        FImpl->Image = b->FImpl->Image;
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
    QImage img = DecodeImage(bytes);
    if (img.isNull()) {
        Stream->SetPosition(start);
        throw EBitmapLoadingFailed(msg::BitmapLoadingFailed);
    }
    FImpl->Image = img;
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
        if (!EncodeImage(FImpl->Image, Ext, Quality, out)) throw EBitmapSavingFailed(msg::BitmapSavingFailed);
    }
    Stream->WriteBuffer(out.constData(), out.size());
}

bool TBitmap::EqualsPixels(const TBitmap& Other) const {
    if (this == &Other) return true;
    if (Width() != Other.Width() || Height() != Other.Height()) return false;
    if (FImpl->Image.isNull() || Other.FImpl->Image.isNull()) return FImpl->Image.isNull() == Other.FImpl->Image.isNull();
    QImage a = ToPremultiplied(FImpl->Image), b = ToPremultiplied(Other.FImpl->Image);
    const size_t rowBytes = static_cast<size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

TAlphaColor TBitmap::Pixel(Integer X, Integer Y) const {
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return 0;
    return FImpl->Image.pixel(X, Y);
}

void TBitmap::CopyRect(const TBitmap& Source, const TRect& SourceRect, Integer DestX, Integer DestY) {
    if (IsEmpty() || Source.IsEmpty()) return;
    // A copy of our own pixels when they are the source: the painter writes into them.
    const QImage from = &Source == this ? FImpl->Image.copy() : Source.FImpl->Image;
    {
        std::lock_guard<std::recursive_mutex> lock(FMonitor);
        QPainter p(&FImpl->Image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(DestX, DestY), from,
                    QRect(SourceRect.Left, SourceRect.Top, SourceRect.Width(), SourceRect.Height()));
    }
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

QImage DecodeImage(const QByteArray& Bytes) {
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

bool EncodeImage(const QImage& Image, const String& Ext, Integer Quality, QByteArray& Out) {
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
