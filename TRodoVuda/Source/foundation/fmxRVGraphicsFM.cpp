/*
 * Holds pictures for documents: raster images, SVG images, and an owning container that streams
 * either kind. Raster pictures keep the bytes they were loaded from beside the decoded bitmap, so
 * an unchanged picture is saved byte for byte, and bytes that could not be decoded are shown as a
 * placeholder and still written back. Changes travel upwards through OnChange, from the bitmap or
 * SVG document to the picture and on to the container. Code that replaces the inner bitmap or
 * document must attach the handler again, and code that alters pixels must drop the kept bytes.
 */
#include "foundation/fmxRVGraphicsFM.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "fmx/Canvas.h"
#include "fmx/Svg.h"
#include "foundation/fmxRVBitmapUtils.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/FileUtils.h"

namespace {

// A picture size from a floating-point length: half-to-even, kept inside Integer.
Integer RoundSize(double v) {
    // Written as a negation so that NaN, for which every comparison is false, also gives 0, along
    // with zero and negative lengths.
    if (!(v > 0)) return 0;
    // Capped before the cast, because converting a double outside the Integer range is undefined
    // behaviour.
    if (v >= double(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<Integer>(std::nearbyint(v));
}

// Reads a 32-bit byte count and checks it against the bytes that remain.
Int64 ReadCount(rtl::TStream* Stream) {
    Integer count = Stream->ReadValue<Integer>();
    // Checked before the callers size their buffers, so a damaged count cannot cause a huge
    // allocation. With 10 bytes left, 10 is accepted, while 11 or -1 raises the read error.
    if (count < 0 || count > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    return count;
}

// The counterpart of ReadCount: a 32-bit byte count, then the bytes. The data is complete in
// memory beforehand because the count has to precede it.
void WriteCounted(rtl::TStream* Stream, rtl::TMemoryStream& Data) {
    Stream->WriteValue<Integer>(static_cast<Integer>(Data.Size()));
    Stream->WriteBuffer(Data.Memory(), Data.Size());
}

// A framed box with a cross: what a picture shows when its bytes cannot be decoded here.
void DrawPlaceholder(fmx::TCanvas* Canvas, const fmx::TRectF& R, float AOpacity) {
    if (!Canvas || !Canvas->Painter() || R.IsEmpty()) return;
    // Fill and stroke are copied by value, since the canvas's own brushes are overwritten below
    // and put back at the end.
    const fmx::TBrush fill = Canvas->Fill();
    const fmx::TStrokeBrush stroke = Canvas->Stroke();
    Canvas->Fill() = fmx::TBrush(fmx::bkSolid, 0xFFFFFFFFu);
    Canvas->FillRect(R, AOpacity);
    fmx::TStrokeBrush pen(fmx::bkSolid, 0xFF808080u);
    pen.SetThickness(1);
    Canvas->Stroke() = pen;
    // The frame on the pixel centres inside R, and its two diagonals.
    const fmx::TRectF frame{R.Left + 0.5f, R.Top + 0.5f, R.Right - 0.5f, R.Bottom - 0.5f};
    // For R from 0 to 32 the frame runs from 0.5 to 31.5, so a pen 1 unit thick covers 0 to 1 and
    // 31 to 32 and stays inside R.
    Canvas->DrawRect(frame, AOpacity);
    Canvas->DrawLine({frame.Left, frame.Top}, {frame.Right, frame.Bottom}, AOpacity);
    Canvas->DrawLine({frame.Right, frame.Top}, {frame.Left, frame.Bottom}, AOpacity);
    Canvas->Fill() = fill;
    Canvas->Stroke() = stroke;
}

}  // namespace

void RVSaveStreamToFile(rtl::TCustomMemoryStream* Data, const String& FileName) {
    std::string_view bytes(static_cast<const char*>(Data->Memory()), static_cast<size_t>(Data->Size()));
    // A false result becomes an exception carrying the file name, so callers need not check
    // anything.
    if (!rtl::WriteFileSafely(FileName, bytes))
        throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, {FileName, u"The file could not be written"}));
}

// ---------------------------------------------------------------- TRVGraphicFM

void TRVGraphicFM::Assign(const rtl::TPersistent* Source) {
    // Copies only the type. Subclasses handle sources whose contents they can take over before
    // they fall back to this method.
    if (auto* g = dynamic_cast<const TRVGraphicFM*>(Source)) {
        FGraphicType = g->FGraphicType;
        return;
    }
    rtl::TPersistent::Assign(Source);
}

// Goes through the virtual LoadFromStream, so the SVG class needs no file loader of its own; the
// raster class overrides this to take the type from the extension.
void TRVGraphicFM::LoadFromFile(const String& FileName, bool AllowChangingGraphicType) {
    rtl::TFileStream f(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(&f, AllowChangingGraphicType);
}

void TRVGraphicFM::SaveToFile(const String& FileName) {
    // Encoded in memory first: a failing encoder leaves an existing file as it was.
    rtl::TMemoryStream data;
    // False rules out the fallback format: the file is written in the picture's own type or the
    // encoder fails, so its contents do not silently become PNG.
    SaveToStream(&data, false);
    RVSaveStreamToFile(&data, FileName);
}

TRVGraphicType TRVGraphicFM::GetWritableGraphicTypeFor(TRVGraphicType AGraphicType) {
    String ext = TRVGraphicHandler::GetGraphicExtByType(AGraphicType);
    // The handler returns extensions without a dot and the codec manager looks them up with one. A
    // type with no extension or no codec is written as PNG.
    if (!ext.empty() && fmx::TBitmapCodecManager::CodecExists(u"." + ext)) return AGraphicType;
    return rvgtPNG;
}

void TRVGraphicFM::Changed() {
    if (FOnChange) FOnChange(this);
}

// ---------------------------------------------------------------- TRVRasterGraphicFM

namespace {
// One constant per class: Class() returns its address, and the two functions create an instance
// and name the runtime class. The class reference is obtained when called, not while globals are
// being initialised.
const TRVGraphicClassInfo RasterClassInfo{
    u"TRVRasterGraphicFM", []() -> std::unique_ptr<TRVGraphicFM> { return std::make_unique<TRVRasterGraphicFM>(); },
    [] { return rtl::ClassOf<TRVRasterGraphicFM>(); }};
const TRVGraphicClassInfo SvgClassInfo{
    u"TRVSvgImageSkiaFM", []() -> std::unique_ptr<TRVGraphicFM> { return std::make_unique<TRVSvgImageSkiaFM>(); },
    [] { return rtl::ClassOf<TRVSvgImageSkiaFM>(); }};
}  // namespace

TRVRasterGraphicFM::~TRVRasterGraphicFM() = default;

TRVGraphicClass TRVRasterGraphicFM::Class() { return &RasterClassInfo; }

std::unique_ptr<TRVRasterGraphicFM> TRVRasterGraphicFM::CreateFromBitmap(const fmx::TBitmap& ABitmap) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->GetBitmap()->Assign(&ABitmap);
    return r;
}

// Takes the bitmap over without copying; the overload above assigns from a bitmap the caller
// keeps. A null pointer gives an empty picture.
std::unique_ptr<TRVRasterGraphicFM> TRVRasterGraphicFM::CreateFromBitmap(std::unique_ptr<fmx::TBitmap> ABitmap) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->FBitmap = std::move(ABitmap);
    r->AttachHandler();
    return r;
}

// Needed after FBitmap has been replaced; otherwise edits to the new bitmap would no longer reach
// the owner of the picture.
void TRVRasterGraphicFM::AttachHandler() {
    if (FBitmap) FBitmap->OnChange = FOnChange;
}

// Creates an empty bitmap on first use, so the result is never null. The picture keeps ownership,
// and the pointer dies when a load or a null assignment resets FBitmap.
fmx::TBitmap* TRVRasterGraphicFM::GetBitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<fmx::TBitmap>();
        AttachHandler();
    }
    return FBitmap.get();
}

// Drops both kinds of kept bytes and leaves the bitmap alone. Methods that give the picture other
// pixels call it, so that stale bytes are not saved in place of the new image.
void TRVRasterGraphicFM::ForgetData() {
    FUndecodedData.clear();
    FOriginalData.clear();
    FOriginalKey = 0;
    FOriginalType = rvgtOther;
}

bool TRVRasterGraphicFM::HasOriginalData() const {
    // The kept bytes count only while the bitmap still has the handle it had after loading and the
    // type is still that of the bytes. Setting a loaded JPEG's type to PNG makes this false, and
    // saving encodes the pixels again.
    return !FOriginalData.empty() && FBitmap && FBitmap->Handle() == FOriginalKey && FOriginalType == FGraphicType;
}

// Call it after a successful decode, since it reads FBitmap's handle. It rereads from Start to the
// end of the stream, then returns to where the decoder stopped. Detecting the type must leave the
// position at Start, or the kept bytes would lack their beginning.
void TRVRasterGraphicFM::KeepOriginal(rtl::TStream* Stream, Int64 Start) {
    Int64 end = Stream->Position();
    Stream->SetPosition(Start);
    FOriginalType = TRVGraphicHandler::GetStreamGraphicType(Stream);
    FOriginalData = Stream->ReadRemainingBytes();
    Stream->SetPosition(end);
    FOriginalKey = FBitmap->Handle();
}

void TRVRasterGraphicFM::SetBitmap(const fmx::TBitmap* Value) {
    ForgetData();
    if (!Value) {
        FBitmap.reset();
        return;
    }
    GetBitmap()->Assign(Value);
}

void TRVRasterGraphicFM::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        FBitmap.reset();
        ForgetData();
        return;
    }
    if (auto* r = dynamic_cast<const TRVRasterGraphicFM*>(Source)) {
        if (r == this) return;
        FGraphicType = r->FGraphicType;
        // Assigns into the existing bitmap object, so this picture's own change handler stays
        // attached.
        if (r->FBitmap) GetBitmap()->Assign(r->FBitmap.get());
        else FBitmap.reset();
        // The copy shares the source's pixels, so it keeps its bytes (and their key) too.
        FUndecodedData = r->FUndecodedData;
        FOriginalData = r->FOriginalData;
        // The key has to match the handle of the bitmap assigned above; HasOriginalData compares
        // the two, and a mismatch would merely disable the copied bytes.
        FOriginalKey = r->FOriginalKey;
        FOriginalType = r->FOriginalType;
        return;
    }
    if (auto* b = dynamic_cast<const fmx::TBitmap*>(Source)) {
        ForgetData();
        GetBitmap()->Assign(b);
        return;
    }
    TRVGraphicFM::Assign(Source);
}

// Lets a plain bitmap be assigned from a picture: the bitmap does not know this class, so the
// source does the copying.
void TRVRasterGraphicFM::AssignTo(rtl::TPersistent* Dest) const {
    if (auto* b = dynamic_cast<fmx::TBitmap*>(Dest)) {
        b->Assign(FBitmap.get());
        return;
    }
    TRVGraphicFM::AssignTo(Dest);
}

Integer TRVRasterGraphicFM::GetWidth() const {
    // A picture that cannot be decoded reports a fixed size, so it still takes up room where its
    // placeholder is drawn.
    if (ShowsPlaceholder()) return RVPlaceholderPictureSize;
    return FBitmap ? FBitmap->Width() : 0;
}

Integer TRVRasterGraphicFM::GetHeight() const {
    if (ShowsPlaceholder()) return RVPlaceholderPictureSize;
    return FBitmap ? FBitmap->Height() : 0;
}

void TRVRasterGraphicFM::SetWidth(Integer Value) {
    ForgetData();
    // Zero drops the whole bitmap, height included: after SetWidth(0) on a 100 by 50 picture,
    // GetHeight returns 0 too, and a later SetWidth starts from a new bitmap.
    if (Value == 0) FBitmap.reset();
    else GetBitmap()->SetWidth(Value);
}

void TRVRasterGraphicFM::SetHeight(Integer Value) {
    ForgetData();
    if (Value == 0) FBitmap.reset();
    else GetBitmap()->SetHeight(Value);
}

void TRVRasterGraphicFM::SetOnChange(const TNotifyEvent& Handler) {
    // The base call comes first because it stores the handler in FOnChange, from which
    // AttachHandler copies it to the bitmap.
    TRVGraphicFM::SetOnChange(Handler);
    AttachHandler();
}

void TRVRasterGraphicFM::KeepUndecoded(rtl::TStream* Stream, Int64 Start) {
    // Only bytes that look like a picture format are kept: anything else is not a picture.
    Stream->SetPosition(Start);
    if (TRVGraphicHandler::GetStreamGraphicType(Stream) == rvgtOther) return;
    FUndecodedData = Stream->ReadRemainingBytes();
}

void TRVRasterGraphicFM::LoadFromStream(rtl::TStream* Stream, bool AllowChangingGraphicType) {
    // The old picture goes before anything is read, so after a failed load the object is empty or
    // a placeholder and never shows the previous image.
    FBitmap.reset();
    ForgetData();
    if (AllowChangingGraphicType) {
        TRVGraphicType t = TRVGraphicHandler::GetStreamGraphicType(Stream);
        // Unrecognised content gets the PNG type, so the picture still has a type it can be saved
        // under. Without permission to change it, the type set earlier stays, which ReadData
        // relies on.
        FGraphicType = t == rvgtOther ? rvgtPNG : t;
    }
    Int64 start = Stream->Position();
    FBitmap = RVLoadBitmapFromStream(Stream);
    if (FBitmap) {
        AttachHandler();
        KeepOriginal(Stream, start);
    } else {
        KeepUndecoded(Stream, start);
    }
    // Reported once, whether or not decoding succeeded, since the old picture is gone either way.
    Changed();
}

void TRVRasterGraphicFM::LoadFromFile(const String& FileName, bool AllowChangingGraphicType) {
    FBitmap.reset();
    ForgetData();
    if (AllowChangingGraphicType) {
        String ext;
        // Searching for a dot or a slash together keeps dots in folder names out: in "a.b/pic" the
        // last match is the slash and the extension stays empty, while "a.b/pic.png" gives ".png".
        size_t dot = FileName.find_last_of(u"./");
        if (dot != String::npos && FileName[dot] == u'.') ext = FileName.substr(dot);
        TRVGraphicType t = rvgtOther;
        if (!RVGetGraphicHandler()->GetGraphicTypeByExt(ext, t)) t = rvgtPNG;
        // The type follows the file name, not the content. A JPEG file named .png gets the PNG
        // type, KeepOriginal records JPEG, the two differ, and saving therefore encodes real PNG
        // data.
        FGraphicType = t;
    }
    FBitmap = RVLoadBitmapFromFile(FileName);
    // The file is opened a second time to fetch its raw bytes, which the bitmap loader does not
    // hand over.
    rtl::TFileStream f(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    if (FBitmap) {
        AttachHandler();
        KeepOriginal(&f, 0);
    } else {
        KeepUndecoded(&f, 0);
    }
    Changed();
}

void TRVRasterGraphicFM::SaveToStream(rtl::TStream* Stream, bool AllowFormatFallback) {
    if (ShowsPlaceholder()) {
        // Bytes no codec here can read go back out exactly as they came in.
        Stream->WriteBytes(FUndecodedData);
        return;
    }
    if (!FBitmap) return;
    SaveBitmapToStream(Stream, AllowFormatFallback ? GetWritableGraphicType() : FGraphicType);
}

void TRVRasterGraphicFM::SaveBitmapToStream(rtl::TStream* AStream, TRVGraphicType GraphicType) {
    // A bitmap without pixels writes nothing, as no bitmap does: no encoder takes an empty
    // image, and an empty picture must not make the whole document fail to save.
    if (!FBitmap || FBitmap->IsEmpty()) return;
    // Held through both the check of the kept bytes and the encoding, so code that takes the same
    // monitor cannot change the bitmap in between.
    std::lock_guard lock(FBitmap->Monitor());
    // Returning the loaded bytes avoids a second lossy compression of an unchanged JPEG.
    if (GraphicType == FOriginalType && HasOriginalData()) {
        AStream->WriteBytes(FOriginalData);
        return;
    }
    String ext(u".");
    ext += TRVGraphicHandler::GetGraphicExtByType(GraphicType);
    // A setting of 85 is passed on as 85; 100 or more is passed as 0.
    Integer quality = RVJPEGQuality < 100 ? RVJPEGQuality : 0;
    FBitmap->SaveToStream(AStream, ext, quality);
}

void TRVRasterGraphicFM::WriteData(rtl::TStream* Stream, TRVGraphicType GraphicType) {
    rtl::TMemoryStream data;
    if (ShowsPlaceholder()) data.WriteBytes(FUndecodedData);
    else SaveBitmapToStream(&data, GraphicType);
    // Bitmap and JPEG data carry a byte count; other types run to the end of the stream, so
    // nothing may follow them. ReadData tests for the same two types, and the two conditions must
    // be changed together.
    if (GraphicType == rvgtBitmap || GraphicType == rvgtJPEG) {
        WriteCounted(Stream, data);
    } else {
        Stream->WriteBuffer(data.Memory(), data.Size());
    }
}

void TRVRasterGraphicFM::ReadData(rtl::TStream* Stream) {
    std::string bytes;
    if (FGraphicType == rvgtBitmap || FGraphicType == rvgtJPEG) {
        Int64 count = ReadCount(Stream);
        // A count of zero is how an empty picture was written; it clears this one without trying
        // to decode.
        if (count == 0) {
            FBitmap.reset();
            ForgetData();
            return;
        }
        bytes.resize(static_cast<size_t>(count));
        Stream->ReadBuffer(bytes.data(), count);
    } else {
        bytes = Stream->ReadRemainingBytes();
    }
    rtl::TBytesStream data(bytes);
    // False keeps the type this object was created for, because the stored type name has already
    // decided it.
    LoadFromStream(&data, false);
    // Data stored as a picture stays with the picture even when no codec here reads it.
    if (Empty() && !bytes.empty()) FUndecodedData = std::move(bytes);
}

// A placeholder counts as content, so undecodable pictures are not treated as blank.
bool TRVRasterGraphicFM::Empty() const {
    return !ShowsPlaceholder() && (!FBitmap || FBitmap->IsEmpty());
}

bool TRVRasterGraphicFM::Equals(const TRVGraphicFM* Graphic) const {
    auto* r = dynamic_cast<const TRVRasterGraphicFM*>(Graphic);
    if (!r || r->FGraphicType != FGraphicType) return false;
    if (r == this) return true;
    if (FUndecodedData != r->FUndecodedData) return false;
    // Stands in for a missing bitmap, so a picture without one can be compared with a picture
    // whose bitmap has no pixels. The kept original bytes are not compared.
    static const fmx::TBitmap none;
    const fmx::TBitmap& a = FBitmap ? *FBitmap : none;
    const fmx::TBitmap& b = r->FBitmap ? *r->FBitmap : none;
    return a.EqualsPixels(b);
}

// TRVPictureFM writes the name of this type before the data. Kept bytes are not converted, so
// reporting PNG for them would make the name disagree with the bytes.
TRVGraphicType TRVRasterGraphicFM::GetWritableGraphicType() const {
    // Kept bytes are written as they are, so they keep the name of their own format.
    if (ShowsPlaceholder() || HasOriginalData()) return FGraphicType;
    return TRVGraphicFM::GetWritableGraphicType();
}

void TRVRasterGraphicFM::Draw(fmx::TCanvas* Canvas, const fmx::TRectF& DstRect, float AOpacity, bool HighSpeed) {
    if (!Canvas) return;
    if (ShowsPlaceholder()) {
        DrawPlaceholder(Canvas, DstRect, AOpacity);
        return;
    }
    if (!FBitmap || FBitmap->IsEmpty()) return;
    // The source is the whole bitmap in pixels, so DstRect alone decides the scaling.
    fmx::TRectF src{0, 0, float(FBitmap->Width()), float(FBitmap->Height())};
    Canvas->DrawBitmap(*FBitmap, src, DstRect, AOpacity, HighSpeed);
}

// ---------------------------------------------------------------- TRVSvgImageSkiaFM

TRVSvgImageSkiaFM::~TRVSvgImageSkiaFM() = default;

TRVGraphicClass TRVSvgImageSkiaFM::Class() { return &SvgClassInfo; }

fmx::TSvgDocument* TRVSvgImageSkiaFM::CreateSvg() {
    if (!FSvg) {
        FSvg = std::make_unique<fmx::TSvgDocument>();
        FSvg->OnChange = FOnChange;
    }
    return FSvg.get();
}

String TRVSvgImageSkiaFM::Source() const { return FSvg ? FSvg->Source() : String(); }

// An empty text frees the document, which makes the picture empty. Notify tells whether OnChange
// hears about the change; Assign and ReadData pass false.
void TRVSvgImageSkiaFM::SetSourceText(const String& Text, bool Notify) {
    if (Text.empty()) {
        FSvg.reset();
        if (Notify) Changed();
        return;
    }
    fmx::TSvgDocument* svg = CreateSvg();
    if (Notify) {
        svg->SetSource(Text);  // the document's change event reaches OnChange
    } else {
        // The handler is detached just for this assignment and then put back, so later edits of
        // the document are reported again.
        svg->OnChange = nullptr;
        svg->SetSource(Text);
        svg->OnChange = FOnChange;
    }
}

void TRVSvgImageSkiaFM::Assign(const rtl::TPersistent* Source) {
    // Another SVG picture gives its source text, so that clones keep the picture.
    if (auto* s = dynamic_cast<const TRVSvgImageSkiaFM*>(Source)) {
        if (s == this) return;
        FGraphicType = s->FGraphicType;
        SetSourceText(s->Source(), false);
        return;
    }
    TRVGraphicFM::Assign(Source);
}

// A natural width of 24.5 becomes 24, and a missing document gives 0.
Integer TRVSvgImageSkiaFM::GetWidth() const { return FSvg ? RoundSize(FSvg->NaturalWidth()) : 0; }
Integer TRVSvgImageSkiaFM::GetHeight() const { return FSvg ? RoundSize(FSvg->NaturalHeight()) : 0; }

void TRVSvgImageSkiaFM::SetOnChange(const TNotifyEvent& Handler) {
    TRVGraphicFM::SetOnChange(Handler);
    if (FSvg) FSvg->OnChange = Handler;
}

bool TRVSvgImageSkiaFM::Empty() const { return !FSvg || FSvg->IsEmpty(); }

// Separates text that is present but not valid SVG from no text at all; Empty() is false for the
// former.
bool TRVSvgImageSkiaFM::Undecodable() const { return FSvg && !FSvg->IsEmpty() && !FSvg->IsValid(); }

void TRVSvgImageSkiaFM::SaveToStream(rtl::TStream* Stream, bool) {
    if (!FSvg) return;
    Stream->WriteBytes(rtl::UTF8Encode(FSvg->Source()));
}

void TRVSvgImageSkiaFM::LoadFromStream(rtl::TStream* Stream, bool) {
    Int64 p = Stream->Position();
    std::string bytes = Stream->ReadRemainingBytes();
    String text;
    // The byte-order mark speaks only for a stream that starts with the document.
    Integer bom = p == 0 ? RVGetStringBOMKind(bytes) : 0;
    if (bom == 2 || bom == 3) {
        // Two bytes go to the mark and each unit takes two more; an odd last byte is dropped. A
        // stream of 9 bytes gives (9 - 2) / 2 = 3 units.
        size_t units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (size_t i = 0; i < units; ++i) {
            unsigned b0 = static_cast<unsigned char>(bytes[2 + 2 * i]), b1 = static_cast<unsigned char>(bytes[3 + 2 * i]);
            // Kind 3 has the high byte first, kind 2 the low byte: 00 3C in the former and 3C 00
            // in the latter both give 0x003C, the "<" sign.
            text[i] = static_cast<Char>(bom == 3 ? (b0 << 8 | b1) : (b1 << 8 | b0));
        }
    } else {
        // Kind 1 is the three-byte UTF-8 mark, which is skipped so that it does not end up in the
        // source text.
        text = rtl::UTF8DecodeLenient(std::string_view(bytes).substr(bom == 1 ? 3 : 0));
    }
    SetSourceText(text, true);
}

void TRVSvgImageSkiaFM::WriteData(rtl::TStream* Stream, TRVGraphicType) {
    std::string utf8 = FSvg ? rtl::UTF8Encode(FSvg->Source()) : std::string();
    // The count is written even without a document, as 0, and ReadData turns that back into an
    // empty picture.
    Stream->WriteValue<Integer>(static_cast<Integer>(utf8.size()));
    Stream->WriteBytes(utf8);
}

void TRVSvgImageSkiaFM::ReadData(rtl::TStream* Stream) {
    Int64 count = ReadCount(Stream);
    std::string bytes(static_cast<size_t>(count), '\0');
    if (count > 0) Stream->ReadBuffer(bytes.data(), count);
    SetSourceText(rtl::UTF8DecodeLenient(bytes), false);
}

bool TRVSvgImageSkiaFM::Equals(const TRVGraphicFM* Graphic) const {
    auto* s = dynamic_cast<const TRVSvgImageSkiaFM*>(Graphic);
    // Compares the text, so two files that look alike but differ in spacing are not equal.
    return s && s->FGraphicType == FGraphicType && s->Source() == Source();
}

void TRVSvgImageSkiaFM::Draw(fmx::TCanvas* Canvas, const fmx::TRectF& DstRect, float AOpacity, bool) {
    if (!FSvg || !Canvas) return;
    // The document renders straight into the rectangle, as vectors, on every device.
    FSvg->Render(Canvas, DstRect, AOpacity);
}

// ---------------------------------------------------------------- TRVPictureFM

TRVPictureFM::~TRVPictureFM() = default;

// Takes ownership and routes the picture's changes to this container. The handler captures this,
// so the container must stay at its address while it holds the graphic. OnChange is not fired
// here; callers that want it do so themselves.
void TRVPictureFM::TakeGraphic(std::unique_ptr<TRVGraphicFM> Value) {
    FGraphic = std::move(Value);
    if (FGraphic) FGraphic->SetOnChange([this](rtl::TObject* Sender) { GraphicChanged(Sender); });
}

void TRVPictureFM::GraphicChanged(rtl::TObject*) {
    if (OnChange) OnChange(this);
}

void TRVPictureFM::SetGraphic(const TRVGraphicFM* Value) {
    // The clone is made first: Value may be the picture held now.
    std::unique_ptr<TRVGraphicFM> clone = RVGetGraphicHandler()->Clone(Value);
    TakeGraphic(std::move(clone));
    if (OnChange) OnChange(this);
}

void TRVPictureFM::AssignBitmap(const fmx::TBitmap* Bitmap) {
    auto r = std::make_unique<TRVRasterGraphicFM>();
    r->GetBitmap()->Assign(Bitmap);
    TakeGraphic(std::move(r));
    if (OnChange) OnChange(this);
}

void TRVPictureFM::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<const TRVPictureFM*>(Source)) {
        if (p != this) SetGraphic(p->FGraphic.get());
    } else if (auto* g = dynamic_cast<const TRVGraphicFM*>(Source)) {
        SetGraphic(g);
    } else if (auto* b = dynamic_cast<const fmx::TBitmap*>(Source)) {
        AssignBitmap(b);
    } else {
        rtl::TPersistent::Assign(Source);
    }
}

void TRVPictureFM::LoadFromStream(rtl::TStream* Stream) {
    // The graphic is loaded before its handler is attached, so its own notification during loading
    // is not heard and the owner gets one event from the line below.
    TakeGraphic(RVGetGraphicHandler()->LoadFromStream(Stream));
    if (OnChange) OnChange(this);
}

void TRVPictureFM::LoadFromFile(const String& FileName) {
    TakeGraphic(RVGetGraphicHandler()->LoadFromFile(FileName));
    if (OnChange) OnChange(this);
}

TRVRasterGraphicFM* TRVPictureFM::GetBitmap() {
    // Any other kind of graphic, an SVG included, is replaced by an empty bitmap and its contents
    // are lost; call this only when a raster picture is wanted.
    if (auto* r = dynamic_cast<TRVRasterGraphicFM*>(FGraphic.get())) return r;
    TakeGraphic(RVGetGraphicHandler()->CreateBitmap(0, 0, false, 0));
    if (OnChange) OnChange(this);
    return static_cast<TRVRasterGraphicFM*>(FGraphic.get());
}

const rtl::TPropList& TRVPictureFM::PublishedProperties() const {
    // Nothing is published by name; the picture is stored through the binary property defined
    // below.
    static const rtl::TPropList none;
    return none;
}

void TRVPictureFM::DefineProperties(rtl::TFiler* Filer) {
    // Component streams here are written without an ancestor.
    Filer->DefineBinaryProperty(
        u"Data", [this](rtl::TStream* s) { ReadDataProperty(s); }, [this](rtl::TStream* s) { WriteDataProperty(s); },
        IsDataStored(nullptr));
}

// Without an ancestor the data is stored whenever there is a graphic. With one it is skipped if
// both are empty or their graphics are equal; a picture on one side only counts as a difference.
bool TRVPictureFM::IsDataStored(const rtl::TPersistent* Ancestor) const {
    if (!Ancestor) return FGraphic != nullptr;
    auto* a = dynamic_cast<const TRVPictureFM*>(Ancestor);
    if (!a) return true;
    if (a->FGraphic.get() == FGraphic.get()) return false;
    return !(FGraphic && a->FGraphic && FGraphic->Equals(a->FGraphic.get()));
}

void TRVPictureFM::WriteDataProperty(rtl::TStream* Stream) const {
    // The type is asked for once and used for both the name and the data, so the reader creates an
    // object that understands the layout that follows.
    TRVGraphicType t = FGraphic ? FGraphic->GetWritableGraphicType() : rvgtPNG;
    std::string name = FGraphic ? rtl::UTF8Encode(RVGraphicTypeClassNames[t]) : std::string();
    // The name length takes one byte, which limits a name to 255 bytes. A length of 0 means there
    // is no graphic, and nothing follows it.
    Stream->WriteValue<Byte>(static_cast<Byte>(name.size()));
    Stream->WriteBytes(name);
    if (FGraphic) FGraphic->WriteData(Stream, t);
}

void TRVPictureFM::ReadDataProperty(rtl::TStream* Stream) {
    Byte len = Stream->ReadValue<Byte>();
    std::string name(len, '\0');
    if (len > 0) Stream->ReadBuffer(name.data(), len);
    FGraphic.reset();
    if (name.empty()) return;
    TRVGraphicHandler* h = RVGetGraphicHandler();
    // The name selects the class. When no graphic can be created for it, the handler is left to
    // recognise the picture from the remaining bytes.
    std::unique_ptr<TRVGraphicFM> g = h->CreateGraphicByType(RVGetGraphicTypeByClassName(rtl::UTF8DecodeLenient(name)));
    if (g) g->ReadData(Stream);
    else g = h->LoadFromStream(Stream);
    // OnChange is not fired after reading a component stream, unlike after LoadFromStream and
    // LoadFromFile.
    TakeGraphic(std::move(g));
}
