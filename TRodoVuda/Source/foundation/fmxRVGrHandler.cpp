/*
 * Keeps one class per picture format and uses it to turn raw bytes, files or "data:" URIs into
 * picture objects and back. A load runs from GetStreamGraphicType, which judges by content, to
 * CreateGraphicByType, which makes an object of the registered class and tells it its format, and
 * then to that object's own LoadFromStream. Text input is unescaped and base64-decoded first and
 * then takes the same path. The class table, the dialog captions and the list of extra HTML
 * classes are the shared state, held by one handler that RVGetGraphicHandler creates on demand and
 * RVFreeGraphicHandler destroys. SVG has no class until RVRegisterSvgGraphicClass has run.
 */
#include "foundation/fmxRVGrHandler.h"

#include <algorithm>
#include <cstring>

#include "fmx/Canvas.h"
#include "rtl/Failures.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

// Indexed by the numeric value of TRVGraphicType, like the extension table in GetGraphicExtByType,
// so a new type needs an entry at the same position in both.
const std::array<const char16_t*, RVGraphicTypeCount> RVGraphicTypeClassNames = {
    u"TBitmap", u"TIcon", u"TMetafile", u"TJPEGImage", u"TPngImage", u"TGifImage",
    u"TWicImage", u"TPortableAnyMapGraphic", u"SVG", u"WDP", u"WebP", u"Other",
};

TRVGraphicType RVGetGraphicTypeByClassName(const String& Name) {
    // The position of the match is the type itself: "tpngimage" matches the entry at index 4 and
    // gives the fifth member.
    for (int t = 0; t < RVGraphicTypeCount; ++t)
        if (rtl::SameText(Name, RVGraphicTypeClassNames[t])) return static_cast<TRVGraphicType>(t);
    return rvgtBitmap;
}

namespace {

// Built byte by byte as little-endian, so the result depends neither on the host's byte order nor
// on alignment: the bytes 'B' 'M' (0x42 0x4D) give 0x4D42. Two readable bytes are required.
uint16_t Word16(const Byte* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before the shift; without that, a byte of 0x80 or more shifted
// by 24 would not fit the signed int it is promoted to.
uint32_t DWord32(const Byte* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Looks at the start of the data, after an optional UTF-8 byte order mark. The comparison is
// exact, so leading white space or capital letters make it fail, while an XML declaration is
// enough to pass.
bool RVIsSVGData(const Byte* Buffer, Int64 Size) {
    if (Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF) {
        Buffer += 3;
        Size -= 3;
    }
    // Measured after the mark is removed, so 12 bytes with a mark leave 9 and fail. It also keeps
    // both comparisons below inside the buffer.
    if (Size <= 10) return false;
    return std::memcmp(Buffer, "<svg", 4) == 0 || std::memcmp(Buffer, "<?xml", 5) == 0;
}

// Undoes %XX and &#...; escapes, scanning from the last character to the first. The text to
// the right of the scan position is kept reversed in `rev`, so a decoded character can take
// part in an escape that starts further left, and every step is constant work. False for an
// ampersand that starts no valid numeric character reference.
bool UnescapeFromEnd(const String& S, String& Out) {
    String rev;
    rev.reserve(S.size());
    auto at = [&](size_t k) { return rev[rev.size() - 1 - k]; };  // k-th character after the scan position
    // The decrement sits in the condition, so the unsigned index runs from size - 1 down to 0 and
    // the loop ends before it could wrap.
    for (size_t i = S.size(); i-- > 0;) {
        Char c = S[i];
        // For "%2B" the two digits have already been passed: at(0) is '2', at(1) is 'B', and the
        // result is 0x2B, '+'. A percent sign without two hex digits after it falls through to the
        // last branch and stays as it is.
        if (c == u'%' && rev.size() >= 2 && rtl::HexDigitValue(at(0)) >= 0 && rtl::HexDigitValue(at(1)) >= 0) {
            Char v = static_cast<Char>(rtl::HexDigitValue(at(0)) * 16 + rtl::HexDigitValue(at(1)));
            // The end of rev lies next to the scan position, so cutting it removes the two digits
            // just used. The decoded character then takes their place: in "%%341" the inner "%34"
            // becomes '4', and the outer percent sign then reads "41" and gives 'A'.
            rev.resize(rev.size() - 2);
            rev.push_back(v);
        } else if (c == u'&') {
            if (rev.empty() || at(0) != u'#') return false;
            size_t semi = 1;
            while (semi < rev.size() && at(semi) != u';') ++semi;
            // Index 0 is the '#', so semi + 1 is the distance from the ampersand: "&#65;" has its
            // semicolon at distance 4 and passes. Reaching the end of the text without a semicolon
            // fails too.
            if (semi >= rev.size() || semi + 1 < 4) return false;  // ';' at least 4 after '&'
            // The marker for hexadecimal is a lower-case x; with a capital X the digit test below
            // rejects the reference.
            bool hex = at(1) == u'x';
            size_t from = hex ? 2 : 1;
            if (from >= semi) return false;
            uint32_t code = 0;
            for (size_t k = from; k < semi; ++k) {
                Char d = at(k);
                if (hex ? rtl::HexDigitValue(d) < 0 : !(d >= u'0' && d <= u'9')) return false;
                code = code * (hex ? 16 : 10) + uint32_t(hex ? rtl::HexDigitValue(d) : d - u'0');
                // Tested after each digit, which also keeps the next multiplication far below the
                // 32-bit limit however long the number is.
                if (code > 0x10FFFF) return false;
            }
            // Removes '#', the digits and ';' together, four units for "&#65;"; the ampersand
            // itself was never pushed.
            rev.resize(rev.size() - (semi + 1));
            if (code > 0xFFFF) {
                // Splits the code into a surrogate pair and pushes the low half first, because rev
                // is turned round at the end. U+1F600 leaves 0xF600 after the subtraction, which
                // gives the low half 0xDE00 and the high half 0xD83D.
                code -= 0x10000;
                rev.push_back(static_cast<Char>(0xDC00 + (code & 0x3FF)));
                rev.push_back(static_cast<Char>(0xD800 + (code >> 10)));
            } else {
                rev.push_back(static_cast<Char>(code));
            }
        } else {
            rev.push_back(c);
        }
    }
    Out.assign(rev.rbegin(), rev.rend());
    return true;
}

// Owns the handler given out by RVGetGraphicHandler. RVUnregisterSvgGraphicClass tests it
// directly, so that taking SVG back does not create a handler.
std::unique_ptr<TRVGraphicHandler> GlobalHandler;

}  // namespace

// ---------------------------------------------------------------- TRVGraphicHandler

RTL_STARTUP_CODE TRVGraphicHandler::TRVGraphicHandler() {
    // Formats that share the raster class. The entries for rvgtSVG and rvgtOther are not set in
    // this constructor and stay null, which makes CreateGraphicByType return null for them.
    for (TRVGraphicType t : {rvgtBitmap, rvgtIcon, rvgtGIF, rvgtTIFF, rvgtAnyMap, rvgtWDP, rvgtWebP})
        FDefaultGraphicClasses[t] = TRVRasterGraphicFM::Class();
    // Metafiles have no decoder here; a raster picture keeps their bytes, shows a placeholder
    // and writes them back unchanged, so documents that carry them lose nothing.
    FDefaultGraphicClasses[rvgtMetafile] = TRVRasterGraphicFM::Class();
    // A virtual call made from a constructor runs this class's version, so an override in a
    // derived class is not reached from here.
    RegisterJpegGraphic(TRVRasterGraphicFM::Class());
    RegisterPngGraphic(TRVRasterGraphicFM::Class());
}

String TRVGraphicHandler::GetGraphicExt(const TRVGraphicFM* Graphic) const {
    return GetGraphicExtByType(GetGraphicType(Graphic));
}

// A null picture counts as rvgtOther, and GetGraphicExt therefore returns an empty extension for
// it.
TRVGraphicType TRVGraphicHandler::GetGraphicType(const TRVGraphicFM* Graphic) const {
    return Graphic ? Graphic->GraphicType() : rvgtOther;
}

// Null means that no class is registered for the type or that the type is out of range; callers
// have to test for it.
TRVGraphicClass TRVGraphicHandler::GetGraphicClassByType(TRVGraphicType GraphicType) const {
    if (GraphicType >= RVGraphicTypeCount) return nullptr;
    return FDefaultGraphicClasses[GraphicType];
}

// Goes by the picture's format, so a metafile counts as vector although its default class is the
// raster one. IsVectorGraphic2 sees just the class and answers false for that class.
bool TRVGraphicHandler::IsVectorGraphic(const TRVGraphicFM* Graphic) const {
    TRVGraphicType t = GetGraphicType(Graphic);
    return Graphic && (t == rvgtMetafile || t == rvgtSVG);
}

bool TRVGraphicHandler::IsVectorGraphic2(TRVGraphicClass GraphicClass) const {
    // The first test is needed because the SVG entry may be null itself; without it a null class
    // would equal an unregistered SVG class and pass as vector.
    return GraphicClass && GraphicClass == FDefaultGraphicClasses[rvgtSVG];
}

bool TRVGraphicHandler::IsResizeable(const TRVGraphicFM* Graphic) const {
    // Passes through the virtual IsResizeable2, so an override of that method also decides here
    // and must accept a null class.
    return IsResizeable2(Graphic ? Graphic->ClassType() : nullptr);
}

bool TRVGraphicHandler::IsHTMLGraphic(const TRVGraphicFM* Graphic) const {
    if (!Graphic) return false;
    switch (Graphic->GraphicType()) {
    case rvgtJPEG: case rvgtPNG: case rvgtGIF: case rvgtSVG: case rvgtWebP: return true;
    default: break;
    }
    // Extra formats are registered by class and not by type, so registering the raster class would
    // let through bitmaps and every other format that it holds.
    return std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), Graphic->ClassType()) != FHTMLGraphicFormats.end();
}

// The name is not looked at; the raster class is the answer for every name.
TRVGraphicClass TRVGraphicHandler::GetGraphicClass(const String&) const { return TRVRasterGraphicFM::Class(); }

std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::LoadFromFile(const String& FileName) {
    if (FileName.empty()) return nullptr;
    try {
        rtl::TFileStream f(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        std::unique_ptr<TRVGraphicFM> g = LoadFromStream(&f);
        // A picture file is read to be shown (inserted, pasted or dropped): data that cannot be
        // decoded here (a damaged file) is no picture. A document's own pictures come through
        // LoadFromStream, which keeps such data so that the document writes it back.
        if (g && g->Undecodable()) return nullptr;
        return g;
    } catch (...) {
        rtl::InputFailureOnly();
        return nullptr;
    }
}

std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::LoadFromStream(rtl::TStream* Stream) {
    Int64 start = 0;
    try {
        start = Stream->Position();
        // Detection leaves the position where it was, so the decoder below starts at the first
        // byte of the picture.
        TRVGraphicType t = GetStreamGraphicType(Stream);
        if (t == rvgtOther) {
            // The platform decoders may still recognise the data.
            auto r = std::make_unique<TRVRasterGraphicFM>();
            r->LoadFromStream(Stream, false);
            if (r->Empty()) return nullptr;
            return r;
        }
        // Null when the format is recognised but has no class, as for SVG data before
        // RVRegisterSvgGraphicClass has run.
        std::unique_ptr<TRVGraphicFM> g = CreateGraphicByType(t);
        if (!g) return nullptr;
        if (t == rvgtBitmap && Stream->Remaining() >= 8) {
            // A legacy 8-byte header (1, 0x0100, length of what follows) before the bitmap.
            Byte h[8];
            Stream->ReadBuffer(h, 8);
            // Remaining is asked after the 8 bytes were read, so the length field must equal the
            // rest of the stream: 92 for a block of 100 bytes. A plain bitmap starts with 0x4D42
            // instead of 1, fails the test and is read again from its start.
            bool header = Word16(h) == 1 && Word16(h + 2) == 0x0100 && Int64(DWord32(h + 4)) == Stream->Remaining();
            if (!header) Stream->SetPosition(start);
        }
        g->LoadFromStream(Stream, true);
        if (g->Empty()) return nullptr;
        return g;
    } catch (...) {
        rtl::InputFailureOnly();
        // Going back can fail on the same broken stream; the inner handler keeps that second
        // exception from leaving this method.
        try {
            Stream->SetPosition(start);
        } catch (...) {
            rtl::InputFailureOnly();
        }
        return nullptr;
    }
}

// Replaces the present class. Registering null makes IsPngClassAssigned return false and stops PNG
// pictures from being created.
void TRVGraphicHandler::RegisterPngGraphic(TRVGraphicClass GraphicClass) { FDefaultGraphicClasses[rvgtPNG] = GraphicClass; }
void TRVGraphicHandler::RegisterJpegGraphic(TRVGraphicClass GraphicClass) { FDefaultGraphicClasses[rvgtJPEG] = GraphicClass; }

int64_t TRVGraphicHandler::GetBitmapHandle(const TRVGraphicFM* Graphic) const {
    // The cast gives null both for a null picture and for one that is not raster, so either yields
    // 0.
    auto* r = dynamic_cast<const TRVRasterGraphicFM*>(Graphic);
    return r && r->BitmapAsIs() ? r->BitmapAsIs()->Handle() : 0;
}

Integer TRVGraphicHandler::GetBitmapScanLineWidth(const TRVGraphicFM* Graphic) const {
    auto* r = dynamic_cast<const TRVRasterGraphicFM*>(Graphic);
    return r && r->BitmapAsIs() ? r->BitmapAsIs()->BytesPerLine() : 0;
}

std::unique_ptr<TRVRasterGraphicFM> TRVGraphicHandler::IconToPng(const TRVGraphicFM* Graphic) { return GraphicToPng(Graphic); }

std::unique_ptr<TRVRasterGraphicFM> TRVGraphicHandler::BitmapToPng(const fmx::TBitmap* Bitmap) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->GetBitmap()->Assign(Bitmap);
    r->SetGraphicType(rvgtPNG);
    return r;
}

String TRVGraphicHandler::GetGraphicExtByType(TRVGraphicType GraphicType) {
    static const char16_t* const exts[RVGraphicTypeCount] = {
        u"bmp", u"ico", u"wmf", u"jpg", u"png", u"gif", u"tif", u"pbm", u"svg", u"hdp", u"webp", u"",
    };
    return GraphicType < RVGraphicTypeCount ? exts[GraphicType] : u"";
}

bool TRVGraphicHandler::GetGraphicTypeByExt(const String& Ext, TRVGraphicType& GraphicType) const {
    if (Ext.empty()) return false;
    // Removes one leading dot at most and folds case, so ".JPG" is looked up as "jpg".
    String e = rtl::LowerCase(Ext[0] == u'.' ? Ext.substr(1) : Ext);
    // Several spellings lead to one type, so the way back through GetGraphicExtByType need not
    // return the same text: "emf" gives rvgtMetafile, whose extension is "wmf".
    static const struct { const char16_t* ext; TRVGraphicType type; } table[] = {
        {u"bmp", rvgtBitmap}, {u"ico", rvgtIcon}, {u"wmf", rvgtMetafile}, {u"emf", rvgtMetafile},
        {u"jpg", rvgtJPEG}, {u"jpeg", rvgtJPEG}, {u"png", rvgtPNG}, {u"gif", rvgtGIF},
        {u"tif", rvgtTIFF}, {u"tiff", rvgtTIFF}, {u"pbm", rvgtAnyMap}, {u"svg", rvgtSVG},
        {u"webp", rvgtWebP}, {u"wbp", rvgtWDP}, {u"hbp", rvgtWDP}, {u"jxr", rvgtWDP}, {u"hdp", rvgtWDP},
    };
    for (const auto& row : table) {
        if (e == row.ext) {
            GraphicType = row.type;
            return true;
        }
    }
    GraphicType = rvgtOther;
    return false;
}

// Tests signatures from the shortest to the longest, so that short data can still be recognised by
// the first ones. The caller guarantees that Size bytes are readable.
TRVGraphicType TRVGraphicHandler::GetDataGraphicType(const Byte* Buffer, Int64 Size) {
    if (!Buffer || Size < 4) return rvgtOther;
    const Byte* b = Buffer;
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return rvgtGIF;
    if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return rvgtAnyMap;
    if (b[0] == 0x49 && b[1] == 0x49 && b[2] == 0xBC) return rvgtWDP;
    if (RVIsSVGData(b, Size)) return rvgtSVG;
    // The furthest test below reads bytes 40 to 43, so 44 bytes let all of them run without size
    // checks of their own. GetStreamGraphicType fetches that same number.
    if (Size < 44) return rvgtOther;
    if (Word16(b) == 1 && Word16(b + 2) == 0x0100 && Int64(DWord32(b + 4)) == Size - 8 && Word16(b + 8) == 0x4D42)
        return rvgtBitmap;
    if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return rvgtWebP;
    // Word16 puts the second byte on top, so the constants look swapped against the byte order in
    // the data: a JPEG starts with FF D8 and is matched as 0xD8FF.
    switch (Word16(b)) {
    case 0x0000: return Word16(b + 2) == 0x0001 ? rvgtIcon : rvgtOther;
    case 0x4949: return Word16(b + 2) == 42 ? rvgtTIFF : rvgtOther;
    // Big-endian TIFF stores 42 as 00 2A, which Word16 reads as 0x2A00; the little-endian form
    // above compares with plain 42.
    case 0x4D4D: return Word16(b + 2) == 0x2A00 ? rvgtTIFF : rvgtOther;
    case 0x4D42: return rvgtBitmap;
    case 0xD8FF: return rvgtJPEG;
    default: break;
    }
    static const Byte png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(b, png, 8) == 0) return rvgtPNG;
    if (DWord32(b) == 0x9AC6CDD7u) return rvgtMetafile;
    if (DWord32(b) == 1 && std::memcmp(b + 40, " EMF", 4) == 0) return rvgtMetafile;
    return rvgtOther;
}

TRVGraphicType TRVGraphicHandler::GetStreamGraphicType(rtl::TStream* Stream) {
    Int64 left = Stream->Remaining();
    if (left <= 3) return rvgtOther;
    if (auto* m = dynamic_cast<rtl::TCustomMemoryStream*>(Stream)) {
        // A memory stream is inspected in place: the position does not move, and the whole
        // remaining length is known to the test.
        const Byte* p = static_cast<const Byte*>(m->Memory()) + m->Position();
        return GetDataGraphicType(p, left);
    }
    Byte buf[44];
    Integer n = Stream->Read(buf, static_cast<Integer>(std::min<Int64>(left, 44)));
    // Goes back by the count actually read, which may be less than was asked for; a fixed 44 would
    // land before the start.
    if (n > 0) Stream->Seek(-n, rtl::soCurrent);
    // Passes the number of valid bytes, so the unfilled end of buf is not examined; a failed read
    // counts as 0 bytes and gives rvgtOther.
    return GetDataGraphicType(buf, std::max(n, 0));
}

void TRVGraphicHandler::SetDefaultGraphicClass(TRVGraphicType GraphicType, TRVGraphicClass GraphicClass) {
    if (GraphicType < RVGraphicTypeCount) FDefaultGraphicClasses[GraphicType] = GraphicClass;
}

std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::CreateGraphicByType(TRVGraphicType GraphicType) const {
    TRVGraphicClass cls = GetGraphicClassByType(GraphicType);
    if (!cls) return nullptr;
    std::unique_ptr<TRVGraphicFM> g = cls->Create();
    // One class serves many formats, so the new object has to be told which one it holds.
    // CreateGraphic leaves this step out.
    g->SetGraphicType(GraphicType);
    return g;
}

std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::CreateGraphic(TRVGraphicClass GraphicClass) const {
    return GraphicClass ? GraphicClass->Create() : nullptr;
}

void TRVGraphicHandler::RegisterHTMLGraphicFormat(TRVGraphicClass GraphicClass) {
    if (std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), GraphicClass) == FHTMLGraphicFormats.end())
        FHTMLGraphicFormats.push_back(GraphicClass);
}

void TRVGraphicHandler::RegisterClass(TRVGraphicClass GraphicClass) {
    // Runs before the null test, so even a call with a null class marks the standard classes as
    // registered.
    RegisterStandardClasses();
    if (!GraphicClass) return;
    try {
        rtl::RegisterClass(GraphicClass->PersistentClass());
    } catch (const rtl::Exception&) {
        // already registered
    }
}

TRVGraphicType TRVGraphicHandler::GetWritableGraphicType(const TRVGraphicFM* Graphic) const {
    return Graphic ? Graphic->GetWritableGraphicType() : rvgtPNG;
}

bool TRVGraphicHandler::CanWriteGraphicType(TRVGraphicType GraphicType) const {
    // A format is writable when the mapping to a writable format returns that same format.
    return TRVGraphicFM::GetWritableGraphicTypeFor(GraphicType) == GraphicType;
}

fmx::TCanvas* TRVGraphicHandler::GetBitmapCanvas(TRVGraphicFM* Graphic) const {
    auto* r = dynamic_cast<TRVRasterGraphicFM*>(Graphic);
    return r ? r->GetCanvas() : nullptr;
}

std::unique_ptr<TRVRasterGraphicFM> TRVGraphicHandler::CreateBitmap(Integer Width, Integer Height, bool, TRVColor Color) const {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->SetGraphicType(rvgtBitmap);
    r->GetBitmap()->SetSize(Width, Height);
    // Colour 0 means no fill: the pixels stay as SetSize leaves them.
    if (Color != 0) r->GetBitmap()->Clear(Color);
    return r;
}

void TRVGraphicHandler::FillBitmapGraphic(TRVGraphicFM* Bitmap, TRVColor Color) const {
    if (auto* r = dynamic_cast<TRVRasterGraphicFM*>(Bitmap)) FillBitmap(r->GetBitmap(), Color);
}

void TRVGraphicHandler::FillBitmap(fmx::TBitmap* Bitmap, TRVColor Color) const {
    if (Bitmap) Bitmap->Clear(Color);
}

// The result is never null. For a null Graphic it is a new picture to which nothing was assigned.
std::unique_ptr<TRVRasterGraphicFM> TRVGraphicHandler::ToBitmap(TRVGraphicFM* Graphic, TRVColor BackColor, bool ForceDrawing) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    AssignToBitmap(Graphic, r.get(), BackColor, ForceDrawing);
    return r;
}

// Copies a raster picture directly and draws the others onto a background. BackColor has no effect
// when the direct copy succeeds; ForceDrawing skips that copy.
void TRVGraphicHandler::AssignToBitmap(TRVGraphicFM* Graphic, TRVRasterGraphicFM* bmp, TRVColor BackColor, bool ForceDrawing) {
    if (!Graphic || !bmp) return;
    if (!ForceDrawing) {
        if (auto* r = dynamic_cast<TRVRasterGraphicFM*>(Graphic)) {
            try {
                bmp->Assign(r);
                return;
            } catch (...) {
                // After a failed copy control goes on below, and the picture is drawn instead.
                rtl::InputFailureOnly();
            }
        }
    }
    Integer w = Graphic->Width(), h = Graphic->Height();
    // A vector picture may claim any size: it is rasterised at most at the largest bitmap size
    // and area.
    fmx::FitIntoSquare(w, h, fmx::MaxBitmapSize);
    fmx::FitIntoArea(w, h, fmx::MaxBitmapArea);
    fmx::TBitmap* b = bmp->GetBitmap();
    b->SetSize(w, h);
    // Fills the background before drawing, so that it shows through the transparent parts and is
    // what remains if BeginScene refuses.
    b->Clear(BackColor);
    fmx::TCanvas* canvas = b->Canvas();
    if (canvas->BeginScene()) {
        Graphic->Draw(canvas, fmx::TRectF{0, 0, float(w), float(h)}, 1.0f, false);
        canvas->EndScene();
    }
}

std::unique_ptr<TRVRasterGraphicFM> TRVGraphicHandler::GraphicToPng(const TRVGraphicFM* Graphic) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->Assign(Graphic);
    // Set after Assign, so that the result is PNG whatever type Assign has left in it.
    r->SetGraphicType(rvgtPNG);
    return r;
}

std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::Clone(const TRVGraphicFM* Graphic) const {
    if (!Graphic) return nullptr;
    std::unique_ptr<TRVGraphicFM> g = Graphic->ClassType()->Create();
    g->Assign(Graphic);
    return g;
}

// Loads into an existing picture without detecting the format, in contrast to LoadFromFile.
// Graphic must not be null.
void TRVGraphicHandler::LoadGraphicFromFile(TRVGraphicFM* Graphic, const String& FileName) {
    rtl::TFileStream f(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    Graphic->LoadFromStream(&f, true);
}

void TRVGraphicHandler::SaveToFile(TRVGraphicFM* Graphic, const String& FileName) { Graphic->SaveToFile(FileName); }

String TRVGraphicHandler::GetMimeByType(TRVGraphicType GraphicType) const {
    switch (GraphicType) {
    case rvgtIcon: return u"image/x-icon";
    case rvgtMetafile: return u"image/x-emf";
    case rvgtJPEG: return u"image/jpeg";
    case rvgtAnyMap: return u"image/x-portable-anymap";
    case rvgtSVG: return u"image/svg+xml";
    case rvgtWDP: return u"image/jxr";
    case rvgtOther: return u"";
    // The rest are built from the extension, for example "image/png".
    default: return u"image/" + GetGraphicExtByType(GraphicType);
    }
}

String TRVGraphicHandler::GetMimeByType2(TRVGraphicType GraphicType) const {
    switch (GraphicType) {
    case rvgtIcon: return u"image/vnd.microsoft.icon";
    case rvgtJPEG: return u"image/jpg";
    case rvgtWDP: return u"image/vnd.ms-photo";
    default: return u"";
    }
}

// The part between "data:" and the comma is not examined: the data is taken as base64, and its
// format is found from the content by LoadFromStream.
std::unique_ptr<TRVGraphicFM> TRVGraphicHandler::DecodeBase64Image(const String& S) {
    if (S.size() < 5 || rtl::LowerCase(S.substr(0, 5)) != u"data:") return nullptr;
    size_t comma = S.find(u',');
    if (comma == String::npos) return nullptr;
    String text;
    if (!UnescapeFromEnd(S.substr(comma + 1), text)) return nullptr;
    std::string ascii;
    ascii.reserve(text.size());
    for (Char c : text) {
        // White space has to be accepted because EncodeBase64Image writes a blank after the comma;
        // "%20" has already become a blank here as well.
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') continue;
        // Limiting the text to the base64 alphabet also means that narrowing to char below loses
        // nothing.
        bool ok = c == u'+' || c == u'/' || c == u'=' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                  (c >= u'A' && c <= u'Z');
        if (!ok) return nullptr;
        ascii.push_back(static_cast<char>(c));
    }
    std::string decoded;
    if (!rtl::TryBase64Decode(ascii, decoded)) return nullptr;
    rtl::TBytesStream data(decoded);
    return LoadFromStream(&data);
}

String TRVGraphicHandler::EncodeBase64Image(TRVGraphicFM* Gr) const {
    if (!Gr) return u"";
    String mime = GetMimeByType(Gr->GraphicType());
    if (mime.empty()) return u"";
    rtl::TMemoryStream data;
    Gr->SaveToStream(&data, false);
    const std::string b64 = rtl::Base64Encode(std::string_view(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size())));
    return u"data:" + mime + u";base64, " + rtl::S(b64);
}

// An empty caption takes the type out of the dialog filter again.
void TRVGraphicHandler::SetFileFilterCaption(TRVGraphicType GraphicType, const String& Filter) {
    if (GraphicType < RVGraphicTypeCount) FFilter[GraphicType] = Filter;
}

// Each captioned type is added in three places: the first entry's caption, its pattern list, and
// an entry of its own at the end. "All (*.png)|*.png|..." becomes "All
// (*.png;*.svg)|*.png;*.svg|..." followed by "|Scalable Vector Graphics (*.svg)|*.svg".
String TRVGraphicHandler::GetFileDialogFilter() const {
    String s = fmx::TBitmapCodecManager::GetFilterString();
    for (int t = 0; t < RVGraphicTypeCount; ++t) {
        if (FFilter[t].empty()) continue;
        String p = u"*." + GetGraphicExtByType(static_cast<TRVGraphicType>(t));
        size_t close = s.find(u')');
        if (close == String::npos) break;
        s.insert(close, u";" + p);
        // Skips the bar right after the caption to find the one that ends the pattern list. With
        // "*.svg" inserted the bracket moves to close + 6 and its bar to close + 7, so the search
        // starts at close + 8.
        size_t bar = s.find(u'|', close + p.size() + 1 + 2);
        if (bar == String::npos) break;
        s.insert(bar, u";" + p);
        s += u"|" + FFilter[t] + u" (" + p + u")|" + p;
    }
    return s;
}

// ---------------------------------------------------------------- globals

TRVGraphicHandler* RVGetGraphicHandler() {
    rtl::CheckMainThread("the graphic handler");
    if (!GlobalHandler) {
        GlobalHandler = std::make_unique<TRVGraphicHandler>();
        GlobalHandler->RegisterStandardClasses();
    }
    return GlobalHandler.get();
}

// Pointers obtained earlier become invalid. A later RVGetGraphicHandler creates a new handler,
// which has no SVG class until it is registered again.
void RVFreeGraphicHandler() { GlobalHandler.reset(); }

RTL_STARTUP_CODE void RVRegisterSvgGraphicClass() {
    RVGetGraphicHandler()->SetDefaultGraphicClass(rvgtSVG, TRVSvgImageSkiaFM::Class());
    RVGetGraphicHandler()->SetFileFilterCaption(rvgtSVG, u"Scalable Vector Graphics");
}

RTL_STARTUP_CODE void RVUnregisterSvgGraphicClass() {
    if (!GlobalHandler) return;
    GlobalHandler->SetDefaultGraphicClass(rvgtSVG, nullptr);
    GlobalHandler->SetFileFilterCaption(rvgtSVG, u"");
}
