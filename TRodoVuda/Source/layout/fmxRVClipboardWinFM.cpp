/*
 * Emulates a Windows-style clipboard, with numeric formats and zero-terminated blocks, on top of
 * the platform clipboard, which stores bytes under MIME names and one picture. TRVFMXWinClipboard
 * counts nested opens: puts gather in FPending, and the outermost Close writes them to the
 * platform in one go, while an Abort at any depth discards them. Reads look at the pending content
 * first and then, unless it was cleared in the same open, at the platform. The free routines below
 * work on one shared instance and add strings, URLs, streams, files and graphics, each built on
 * the block or bitmap methods of the class.
 */
#include "layout/fmxRVClipboardWinFM.h"

#include <chrono>
#include <thread>

#include "layout/fmxRVEditRootProps.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Threads.h"
#include "foundation/fmxRVInputError.h"

namespace {

// An identifier is this base plus the position of the name in FRegistered, the range that Windows
// also uses for registered formats.
constexpr Cardinal FirstRegisteredFormat = 0xC000;

// Makes the clipboard again whenever the pointer is empty, so RVClipboard does not answer nil,
// even after RVReplaceClipboard was given nil.
std::unique_ptr<TRVFMXWinClipboard>& Instance() {
    rtl::CheckMainThread("the clipboard");
    static std::unique_ptr<TRVFMXWinClipboard> instance;
    if (!instance) instance = std::make_unique<TRVFMXWinClipboard>();
    return instance;
}

// A slash marks a MIME type, which goes to the platform as it is: "text/html" is one, "HTML
// Format" is not.
bool IsMime(const String& Name) { return Name.find(u'/') != String::npos; }

// Closes on leaving unless released (an error between Open and Close).
class TOpenGuard {
public:
    // When Open throws, the guard is not constructed and its destructor does not run, so the open
    // count stays balanced.
    explicit TOpenGuard(TRVFMXWinClipboard* C) : FC(C) { FC->Open(); }
    ~TOpenGuard() {
        if (FOk)
            FC->Close();
        else
            FC->Abort();
    }
    // Must be called when the work has succeeded. Leaving the scope without it aborts, and that
    // also discards the puts of the enclosing opens.
    void Done() { FOk = true; }

private:
    TRVFMXWinClipboard* FC;
    bool FOk = false;
};

}  // namespace

// A replaceable variable, so that a program or a test can wait in another way between the attempts
// of RVOpenClipboard.
std::function<void(Integer Milliseconds)> RVClipboardSleep = [](Integer ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};

// The order matters: RVGetClipboardGraphic returns the first type that loads, so SVG is tried
// before the raster types.
const std::vector<TRVGraphicType> RVClipboardGraphicTypes = {rvgtSVG, rvgtPNG, rvgtGIF, rvgtJPEG, rvgtWebP,
    rvgtWDP, rvgtTIFF, rvgtAnyMap};

// ---------------------------------------------------------------- TRVFMXWinClipboard

TRVFMXWinClipboard::TRVFMXWinClipboard() {
    FFormatID_RVF = RegisterFormat(u"RodoVuda Format");
    FFormatID_RTF = RegisterFormat(u"Vire Text Format");
    FFormatId_URLA = RegisterFormat(u"UniformResourceLocator");
    FFormatId_URLW = RegisterFormat(u"UniformResourceLocatorW");
    FFormatID_HTML = RegisterFormat(u"HTML Format");
    FFormatId_FDA = RegisterFormat(u"FileGroupDescriptor");
    FFormatId_FDW = RegisterFormat(u"FileGroupDescriptorW");
}

// Registering a name again returns its first identifier, and the comparison is exact, including
// case. Identifiers are positions in FRegistered, so removing or reordering entries would change
// the meaning of those already handed out.
Cardinal TRVFMXWinClipboard::RegisterFormat(const String& FormatName) {
    for (size_t i = 0; i < FRegistered.size(); ++i)
        if (FRegistered[i] == FormatName) return FirstRegisteredFormat + static_cast<Cardinal>(i);
    FRegistered.push_back(FormatName);
    return FirstRegisteredFormat + static_cast<Cardinal>(FRegistered.size() - 1);
}

Cardinal TRVFMXWinClipboard::GetFormatId(TRVClipboardFormat Format) const {
    switch (Format) {
        case rvcbfTextW: return RV_CF_UNICODETEXT;
        case rvcbfTextA: return RV_CF_TEXT;
        case rvcbfURLW: return FFormatId_URLW;
        case rvcbfURLA: return FFormatId_URLA;
        case rvcbfFiles: return RV_CF_HDROP;
        case rvcbfRTF: return FFormatID_RTF;
        case rvcbfRVF: return FFormatID_RVF;
        case rvcbfHTML: return FFormatID_HTML;
        case rvcbfBitmap: return RV_CF_DIB;
        case rvcbfMetafile: return RV_CF_METAFILEPICT;
        case rvcbfLocale: return RV_CF_LOCALE;
        case rvcbfFileDescriptorW: return FFormatId_FDW;
        case rvcbfFileDescriptorA: return FFormatId_FDA;
    }
    // 0 is no format: PlatformNames gives no names for it, so puts do nothing and reads find
    // nothing.
    return 0;
}

std::string TRVFMXWinClipboard::PlatformName(Cardinal Format) const {
    std::vector<std::string> names = PlatformNames(Format);
    return names.empty() ? std::string() : std::move(names.front());
}

// Maps an identifier to the names the platform knows, with the preferred one first. A registered
// name such as "HTML Format" becomes application/x-qt-windows-mime;value="HTML Format". Both text
// formats share one platform name, so putting one replaces the other.
std::vector<std::string> TRVFMXWinClipboard::PlatformNames(Cardinal Format) const {
    auto named = [](const std::string& n) { return "application/x-qt-windows-mime;value=\"" + n + "\""; };
    switch (Format) {
        case RV_CF_TEXT:
        case RV_CF_UNICODETEXT: return {fmx::ClipboardTextFormat};
        case RV_CF_HDROP: return {"text/uri-list"};
        case RV_CF_METAFILEPICT: return {named("CF_METAFILEPICT")};
        case RV_CF_LOCALE: return {named("Locale")};
        // With no names, SetAsHandle and GetAsHandle ignore this format. Pictures travel through
        // SetBitmap and GetBitmap instead.
        case RV_CF_DIB: return {};  // the platform's picture
        default: break;
    }
    // The first test must come first, because the subtraction is unsigned and would wrap for a
    // smaller identifier. The second rejects identifiers that were not handed out.
    if (Format < FirstRegisteredFormat || Format - FirstRegisteredFormat >= FRegistered.size()) return {};
    const String& name = FRegistered[Format - FirstRegisteredFormat];
    if (IsMime(name)) return {rtl::ToUTF8(name)};
    std::vector<std::string> names{named(rtl::ToUTF8(name))};
    // RTF is read and written by the other programs of the desktop under its MIME types.
    if (Format == FFormatID_RTF) names.insert(names.end(), {"text/rtf", "application/rtf"});
    return names;
}

// Checks each platform name in order, so an RTF block is found under its MIME types too. The
// pointer leads into FPending and holds only until that changes.
const std::string* TRVFMXWinClipboard::FindPending(Cardinal Format) const {
    for (const std::string& name : PlatformNames(Format))
        if (const std::string* p = FPending.Find(name)) return p;
    return nullptr;
}

// Text blocks end with their 0; the platform keeps text as UTF-8 without it.
std::string TRVFMXWinClipboard::ToPlatform(Cardinal Format, const std::string& Block) const {
    if (Format == RV_CF_UNICODETEXT) {
        String s;
        s.reserve(Block.size() / 2);
        // Each pair of bytes is one unit, low byte first: 41 00 gives U+0041. An odd last byte is
        // dropped, and a block without a terminator is read to its end.
        for (size_t i = 0; i + 1 < Block.size(); i += 2) {
            Char c = static_cast<Char>(static_cast<unsigned char>(Block[i]) |
                                       (static_cast<unsigned char>(Block[i + 1]) << 8));
            if (c == 0) break;
            s.push_back(c);
        }
        return rtl::UTF8Encode(s);
    }
    if (Format == RV_CF_TEXT) {
        TRVAnsiString a(Block.c_str());  // up to the first 0
        // 8-bit text carries no code page of its own here, so the keyboard's is used, the same one
        // that FromPlatform encodes with.
        return rtl::UTF8Encode(RVAnsiToUnicode(RVGetKeyboardCodePage(), a));
    }
    return Block;
}

// The reverse of ToPlatform: it restores the terminating 0 that callers of the Windows formats
// expect. The text "A" becomes 41 00 00 00 as Unicode and 41 00 as 8-bit text.
std::string TRVFMXWinClipboard::FromPlatform(Cardinal Format, const std::string& Bytes) const {
    if (Format == RV_CF_UNICODETEXT) {
        String s = rtl::UTF8DecodeLenient(Bytes);
        std::string r;
        r.reserve(s.size() * 2 + 2);
        for (Char c : s) {
            r.push_back(static_cast<char>(c & 0xFF));
            r.push_back(static_cast<char>(c >> 8));
        }
        r.append(2, '\0');
        return r;
    }
    if (Format == RV_CF_TEXT) {
        TRVAnsiString a = RVUnicodeToAnsi(RVGetKeyboardCodePage(), rtl::UTF8DecodeLenient(Bytes));
        std::string r(a.begin(), a.end());
        r.push_back('\0');
        return r;
    }
    return Bytes;
}

// Only the outermost open takes the system clipboard and resets the pending state; nested ones
// just count. When opening fails the exception leaves before the count changes, so the caller owes
// no Close and may try again.
void TRVFMXWinClipboard::Open() {
    if (FOpenCount == 0) {
        String error;
        // Another program holding the clipboard is a failure of the source, like a file that
        // cannot be opened.
        if (!OpenSystemClipboard(error))
            throw ERodoVudaInputError(rtl::Format(u"Cannot open clipboard: %s", {error}));
        FPending = fmx::TClipboardContent();
        FCleared = FChanged = FAborted = false;
    }
    ++FOpenCount;
}

// Writes the gathered puts as one new content. An open that only read has neither flag set and
// leaves the platform untouched.
void TRVFMXWinClipboard::Commit() {
    if (FAborted || !(FCleared || FChanged)) return;
    fmx::TClipboardContent content;
    // The platform content is replaced as a whole, so the formats already there are copied first
    // or they would be lost. With text on the clipboard, a put of PNG without Clear leaves both.
    if (!FCleared) {
        // Puts without a Clear add to what the clipboard holds.
        for (const std::string& f : fmx::ClipboardFormats()) {
            std::string bytes;
            if (fmx::GetClipboardData(f, bytes)) content.Set(f, std::move(bytes));
        }
        if (!FPending.HasImage()) fmx::GetClipboardImage(content.Image);
    }
    // The pending formats go in last, so they win over copied ones of the same name. Their bytes
    // are moved out, which is fine because Close drops FPending right after.
    for (auto& f : FPending.Formats) content.Set(f.first, std::move(f.second));
    if (FPending.HasImage()) content.Image = std::move(FPending.Image);
    fmx::SetClipboardContent(content);
}

void TRVFMXWinClipboard::Close() {
    // A Close without an Open is ignored, so the count does not become negative.
    if (FOpenCount <= 0) return;
    if (--FOpenCount == 0) {
        // The count is already 0 here, so after a failed commit the pending data is dropped, the
        // error is passed on and the next Open starts afresh.
        try {
            Commit();
        } catch (...) {
            FPending = fmx::TClipboardContent();
            throw;
        }
        FPending = fmx::TClipboardContent();
    }
}

// FAborted stays set until the next outermost Open, so an inner failure also cancels the commit
// when the outer level ends with Close.
void TRVFMXWinClipboard::Abort() {
    if (FOpenCount <= 0) return;
    FAborted = true;
    if (--FOpenCount == 0) FPending = fmx::TClipboardContent();
}

// Also drops the puts made earlier in the same open. When nothing is put afterwards, the commit
// still runs because of FCleared and leaves the clipboard empty.
void TRVFMXWinClipboard::Clear() {
    TOpenGuard g(this);
    FPending = fmx::TClipboardContent();
    FCleared = true;
    g.Done();
}

// Needs no open. Within one it answers as if the pending changes were already made: pending
// formats exist, and after a Clear the old platform content no longer counts.
bool TRVFMXWinClipboard::HasFormat(Cardinal Format) {
    if (FOpenCount > 0) {
        if (Format == RV_CF_DIB ? FPending.HasImage() : FindPending(Format) != nullptr) return true;
        if (FCleared) return false;
    }
    if (Format == RV_CF_DIB) return fmx::ClipboardHasImage();
    for (const std::string& name : PlatformNames(Format))
        if (fmx::ClipboardHasFormat(name)) return true;
    return false;
}

// Stores the converted bytes under every name of the format, so RTF is found by programs that look
// for either MIME type. The last name takes the bytes by move to save a copy.
void TRVFMXWinClipboard::SetAsHandle(Cardinal Format, std::string Block) {
    const std::vector<std::string> names = PlatformNames(Format);
    if (names.empty()) return;
    TOpenGuard g(this);
    std::string bytes = ToPlatform(Format, Block);
    for (size_t i = 0; i + 1 < names.size(); ++i) FPending.Set(names[i], bytes);
    FPending.Set(names.back(), std::move(bytes));
    FChanged = true;
    g.Done();
}

// Returns the block in the Windows form, with its terminator for text. On false Block is empty.
// Opening for a read sets no change flag, so it causes no commit of its own.
bool TRVFMXWinClipboard::GetAsHandle(Cardinal Format, std::string& Block) {
    Block.clear();
    const std::vector<std::string> names = PlatformNames(Format);
    if (names.empty()) return false;
    TOpenGuard g(this);
    bool found = false;
    std::string bytes;
    if (const std::string* p = FindPending(Format)) {
        bytes = *p;
        found = true;
    } else if (!FCleared) {
        // Stops at the first name that delivers data, so the Windows-style name of RTF is
        // preferred to the MIME types.
        for (const std::string& name : names)
            if ((found = fmx::GetClipboardData(name, bytes))) break;
    }
    if (found) Block = FromPlatform(Format, bytes);
    g.Done();
    return found;
}

// The picture is encoded as PNG before the clipboard is opened, so a failing encoder does not
// abort an enclosing open. An empty bitmap is ignored and does not clear the present picture.
void TRVFMXWinClipboard::SetBitmap(const fmx::TBitmap* Value) {
    if (!Value || Value->IsEmpty()) return;
    rtl::TMemoryStream png;
    Value->SaveToStream(&png, u".png");
    TOpenGuard g(this);
    FPending.Image.assign(static_cast<const char*>(png.Memory()), static_cast<size_t>(png.Size()));
    FChanged = true;
    g.Done();
}

bool TRVFMXWinClipboard::GetBitmap(fmx::TBitmap* Value) {
    if (!Value) return false;
    std::string png;
    TOpenGuard g(this);
    bool found = false;
    if (FPending.HasImage()) {
        png = FPending.Image;
        found = true;
    } else if (!FCleared) {
        found = fmx::GetClipboardImage(png);
    }
    // The open ends before the bytes are decoded. An exception from LoadFromStream then does not
    // abort an open held by the caller.
    g.Done();
    if (!found) return false;
    rtl::TMemoryStream s;
    s.WriteBytes(png);
    s.SetPosition(0);
    Value->LoadFromStream(&s);
    return true;
}

void TRVFMXWinClipboard::Assign(const rtl::TPersistent* Source) {
    if (auto* bmp = dynamic_cast<const fmx::TBitmap*>(Source)) {
        SetBitmap(bmp);
        return;
    }
    if (auto* rg = dynamic_cast<const TRVRasterGraphicFM*>(Source)) {
        SetBitmap(rg->BitmapAsIs());
        return;
    }
    rtl::TPersistent::Assign(Source);
}

void TRVFMXWinClipboard::AssignTo(rtl::TPersistent* Dest) const {
    // Reading opens and closes the clipboard, which changes its state, although AssignTo is const.
    // When there is no picture, GetBitmap returns before it touches the destination.
    auto* self = const_cast<TRVFMXWinClipboard*>(this);
    if (auto* bmp = dynamic_cast<fmx::TBitmap*>(Dest)) {
        self->GetBitmap(bmp);
        return;
    }
    if (auto* rg = dynamic_cast<TRVRasterGraphicFM*>(Dest)) {
        self->GetBitmap(rg->GetBitmap());
        return;
    }
    rtl::TPersistent::AssignTo(Dest);
}

// Returns nil both when there is no file list and when none of its lines names a local file, so a
// returned list has at least one entry.
std::unique_ptr<TRVStringList> TRVFMXWinClipboard::GetFiles() {
    std::string block;
    if (!GetAsHandle(RV_CF_HDROP, block)) return nullptr;
    auto list = std::make_unique<TRVStringList>();
    // One URL a line; lines starting with '#' are comments.
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find('\n', start);
        // The last line may lack a line break. Then end is the block size, start moves one past it
        // and the loop ends.
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only file: URLs name local files; any other URL (http:, ftp:, ...) is left out, so
        // that nothing pasted from a file list is ever fetched from a network.
        if (line.size() > 5 && line[0] != '#' && rtl::LowerCase(rtl::UTF8DecodeLenient(line.substr(0, 5))) == u"file:") {
            // Names in the list are URLs: percent-encoded.
            String path = RVDecodeURL(RVFileURLToPath(rtl::UTF8DecodeLenient(line)), false);
            if (!path.empty()) list->Add(path);
        }
        start = end + 1;
    }
    if (list->Count() == 0) return nullptr;
    return list;
}

// ---------------------------------------------------------------- routines

TRVFMXWinClipboard* RVClipboard() { return Instance().get(); }

// The old clipboard is handed to the caller, who can put it back later. The open count belongs to
// each object, so a swap within an open leaves that open with the old one.
std::unique_ptr<TRVFMXWinClipboard> RVReplaceClipboard(std::unique_ptr<TRVFMXWinClipboard> Value) {
    std::unique_ptr<TRVFMXWinClipboard> old = std::move(Instance());
    Instance() = std::move(Value);
    return old;
}

// Makes five attempts with waits of 250, 500, 750 and 1000 ms between them, 2.5 seconds in all, as
// another program may hold the clipboard briefly. The fifth failure is rethrown, so the function
// returns true or throws. Each success needs one RVCloseClipboard or RVAbortClipboard.
bool RVOpenClipboard() {
    static const Integer waits[4] = {250, 500, 750, 1000};
    for (Integer attempt = 1;; ++attempt) {
        try {
            RVClipboard()->Open();
            return true;
        } catch (const rtl::Exception&) {
            if (attempt >= 5) throw;
            RVClipboardSleep(waits[attempt - 1]);
        }
    }
}

void RVCloseClipboard() { RVClipboard()->Close(); }
void RVAbortClipboard() { RVClipboard()->Abort(); }

// The outer open brings the retries. The open inside Clear is then nested, and the clipboard is
// emptied by the final close.
void RVClearClipboard() {
    if (!RVOpenClipboard()) return;
    RVClipboard()->Clear();
    RVCloseClipboard();
}

namespace {
// The bytes of Format on the clipboard, read inside one open; false when it has none.
bool ReadClipboardBlock(TRVClipboardFormat Format, std::string& Block) {
    TRVFMXWinClipboard* cb = RVClipboard();
    Cardinal id = cb->GetFormatId(Format);
    // Tested before opening, so a missing format costs no waiting for a busy clipboard.
    if (!cb->HasFormat(id)) return false;
    RVOpenClipboard();
    try {
        cb->GetAsHandle(id, Block);
    } catch (...) {
        RVCloseClipboard();
        throw;
    }
    RVCloseClipboard();
    return true;
}
}  // namespace

bool RVGetClipboardStringW(TRVUnicodeString& s, TRVClipboardFormat Format) {
    s.clear();
    std::string block;
    if (!ReadClipboardBlock(Format, block)) return false;
    // Rounded up, so 3 bytes give 2 units, and the missing high byte of the second counts as 0.
    // Reading stops at the first zero unit.
    size_t units = (block.size() + 1) / 2;
    s.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        unsigned lo = static_cast<unsigned char>(block[2 * i]);
        unsigned hi = 2 * i + 1 < block.size() ? static_cast<unsigned char>(block[2 * i + 1]) : 0;
        Char c = static_cast<Char>(lo | (hi << 8));
        if (c == 0) break;
        s.push_back(c);
    }
    return true;
}

bool RVGetClipboardStringA(TRVAnsiString& s, TRVClipboardFormat Format) {
    s.clear();
    std::string block;
    if (!ReadClipboardBlock(Format, block)) return false;
    // Built from a C string, so the text ends at the first 0 and the terminator is left out.
    s = TRVAnsiString(block.c_str());
    return true;
}

void RVSetClipboardStringA(const TRVAnsiString& s, TRVClipboardFormat Format) {
    std::string block(s.begin(), s.end());
    // The block format wants a terminating 0. For plain text, ToPlatform removes it again and
    // converts the rest to UTF-8.
    block.push_back('\0');
    RVClipboard()->SetAsHandle(RVClipboard()->GetFormatId(Format), std::move(block));
}

// Writes each unit low byte first and then a zero unit: "Ab" becomes 41 00 62 00 00 00.
void RVSetClipboardStringW(const TRVUnicodeString& s, TRVClipboardFormat Format) {
    std::string block;
    block.reserve((s.size() + 1) * 2);
    for (Char c : s) {
        block.push_back(static_cast<char>(c & 0xFF));
        block.push_back(static_cast<char>(c >> 8));
    }
    block.append(2, '\0');
    RVClipboard()->SetAsHandle(RVClipboard()->GetFormatId(Format), std::move(block));
}

// The Unicode form is preferred, and the 8-bit form is read only when that is absent. URL is left
// empty when neither is there.
bool RVGetClipboardURL(TRVUnicodeString& URL) {
    if (RVGetClipboardStringW(URL, rvcbfURLW)) return true;
    TRVAnsiString a;
    if (RVGetClipboardStringA(a, rvcbfURLA)) {
        URL = RVAnsiToUnicode(0, a);
        return true;
    }
    return false;
}

// Puts the graphic in its own file format, without conversion. Bitmaps, metafiles and unknown
// types are refused, as they have no such form here. Each put opens the clipboard by itself and
// nothing is cleared, so a caller who wants a single commit holds it open around the call.
bool RVSetClipboardGraphic(TRVGraphicFM* Graphic, bool AllFormats) {
    if (!Graphic) return false;
    TRVGraphicHandler* h = RVGetGraphicHandler();
    TRVGraphicType t = h->GetGraphicType(Graphic);
    if (t == rvgtBitmap || t == rvgtMetafile || t == rvgtOther) return false;
    rtl::TMemoryStream stream;
    Graphic->SaveToStream(&stream, false);
    bool result = false;
    auto put = [&](const String& name) {
        if (name.empty()) return;
        stream.SetPosition(0);
        // The put stands before the ||, so it runs even when an earlier name has already
        // succeeded.
        result = RVSetClipboardStreamByName(name, &stream) || result;
    };
    put(h->GetMimeByType(t));
    if (AllFormats) {
        String second = h->GetMimeByType2(t);
        // Some types may have the same name twice, and a second put would only store the same
        // bytes again.
        if (second != h->GetMimeByType(t)) put(second);
        if (t == rvgtPNG) put(u"PNG");
    }
    return result;
}

// An empty name, a missing format and an empty stream all give nil, so callers can try one name
// after another without checking first.
std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphicByFormatName(const String& FormatName) {
    if (FormatName.empty() || !RVClipboard()->HasFormatEx(FormatName)) return nullptr;
    std::unique_ptr<TRVMemoryStream> stream = RVGetClipboardStreamByName(FormatName);
    if (!stream || stream->Size() == 0) return nullptr;
    return RVGetGraphicHandler()->LoadFromStream(stream.get());
}

// Tries the main MIME type, then the second one, and for PNG also the plain name "PNG", matching
// the names that RVSetClipboardGraphic writes.
std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphicByType(TRVGraphicType GraphicType) {
    TRVGraphicHandler* h = RVGetGraphicHandler();
    if (auto g = RVGetClipboardGraphicByFormatName(h->GetMimeByType(GraphicType))) return g;
    if (auto g = RVGetClipboardGraphicByFormatName(h->GetMimeByType2(GraphicType))) return g;
    if (GraphicType == rvgtPNG) return RVGetClipboardGraphicByFormatName(u"PNG");
    return nullptr;
}

std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphic(TRVGraphicType PreferredType) {
    // rvgtOther means no preference. Another preferred type is tried first and then skipped in the
    // loop, so it is not read twice.
    if (PreferredType != rvgtOther)
        if (auto g = RVGetClipboardGraphicByType(PreferredType)) return g;
    for (TRVGraphicType t : RVClipboardGraphicTypes) {
        if (t == PreferredType) continue;
        if (auto g = RVGetClipboardGraphicByType(t)) return g;
    }
    return nullptr;
}

bool RVClipboardHasGraphic() {
    TRVGraphicHandler* h = RVGetGraphicHandler();
    TRVFMXWinClipboard* cb = RVClipboard();
    for (TRVGraphicType t : RVClipboardGraphicTypes) {
        // A type without a graphic class is not counted. Only the presence of names is tested,
        // nothing is decoded, so RVGetClipboardGraphic may still return nil after a true answer.
        if (!h->GetGraphicClassByType(t)) continue;
        String n1 = h->GetMimeByType(t), n2 = h->GetMimeByType2(t);
        if ((!n1.empty() && cb->HasFormatEx(n1)) || (!n2.empty() && cb->HasFormatEx(n2)) ||
            (t == rvgtPNG && cb->HasFormatEx(u"PNG")))
            return true;
    }
    return false;
}

bool RVClipboardHasRVF() { return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfRVF)); }
bool RVClipboardHasRTF() { return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfRTF)); }
bool RVClipboardHasHTML() {
    return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfHTML)) || RVClipboardHasHTMLText();
}
bool RVClipboardHasHTMLText() { return RVClipboard()->HasFormatEx(u"text/html"); }

// The code page comes from the first bytes: FF FE means UTF-16 little-endian (1200), FE FF
// big-endian (1201), and anything else is taken as UTF-8 (65001). The mark itself stays in Bytes.
bool RVGetClipboardHTMLText(std::string& Bytes, TRVCodePage& CodePage) {
    Bytes.clear();
    CodePage = 65001;
    TRVFMXWinClipboard* cb = RVClipboard();
    if (!cb->HasFormatEx(u"text/html") || !cb->GetAsHandleEx(u"text/html", Bytes)) return false;
    const auto byte = [&Bytes](size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    if (Bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        CodePage = byte(0) == 0xFF ? 1200 : 1201;
        // Clears the lowest bit of the size, so 7 bytes become 6 and the data holds whole UTF-16
        // units.
        Bytes.resize(Bytes.size() & ~size_t(1));
        // Terminators are removed two bytes at a time, because a single zero byte may be half of a
        // character, as in 41 00. The size limit keeps the byte order mark.
        while (Bytes.size() > 2 && Bytes[Bytes.size() - 1] == 0 && Bytes[Bytes.size() - 2] == 0)
            Bytes.resize(Bytes.size() - 2);
    } else {
        while (!Bytes.empty() && Bytes.back() == '\0') Bytes.pop_back();
    }
    return true;
}
bool RVClipboardHasTextW() { return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfTextW)); }
bool RVClipboardHasFiles() { return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfFiles)); }
// Either form is enough, matching the two that RVGetClipboardURL reads.
bool RVClipboardHasURL() {
    return RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfURLW)) ||
           RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfURLA));
}
bool RVClipboardHasImage() { return RVClipboard()->HasImage(); }

std::unique_ptr<TRVGraphicFM> RVGetClipboardBitmap() {
    try {
        std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->CreateGraphicByType(rvgtBitmap);
        auto* rg = dynamic_cast<TRVRasterGraphicFM*>(g.get());
        if (!rg) return nullptr;
        // The picture is loaded straight into the bitmap inside the new graphic, so no copy is
        // needed. Without a picture the new graphic is freed and nil is returned.
        if (!RVClipboard()->GetBitmap(rg->GetBitmap())) return nullptr;
        return g;
    } catch (...) {
        rtl::InputFailureOnly();
        return nullptr;
    }
}

// Copies a raster graphic directly when the handler allows it, and otherwise converts it to a
// bitmap and calls itself once. The second call cannot convert again, since a bitmap that fails to
// copy returns false before that step.
bool RVCopyGraphicToClipboard(TRVGraphicFM* Graphic) {
    if (!Graphic) return false;
    TRVGraphicHandler* h = RVGetGraphicHandler();
    auto* raster = dynamic_cast<TRVRasterGraphicFM*>(Graphic);
    if (h->CanBeCopiedToClipboard(Graphic) && raster) {
        try {
            RVClipboard()->Assign(raster);
            return true;
        } catch (...) {
            rtl::InputFailureOnly();
        }
    }
    if (h->GetGraphicType(Graphic) == rvgtBitmap) return false;
    try {
        std::unique_ptr<TRVRasterGraphicFM> bmp = h->ToBitmap(Graphic, 0, false);
        if (bmp && h->GetGraphicType(bmp.get()) == rvgtBitmap) return RVCopyGraphicToClipboard(bmp.get());
    } catch (...) {
        rtl::InputFailureOnly();
    }
    return false;
}

// The stream is a copy of the block, independent of the clipboard, and is rewound so that the
// caller reads from its start. Nil means the format is absent. There are no retries here; a caller
// who needs them opens the clipboard first.
std::unique_ptr<TRVMemoryStream> RVGetClipboardStream(TRVClipboardFormat Format) {
    std::string block;
    if (!RVClipboard()->GetAsHandle(RVClipboard()->GetFormatId(Format), block)) return nullptr;
    auto s = std::make_unique<TRVMemoryStream>();
    s->WriteBytes(block);
    s->SetPosition(0);
    return s;
}

std::unique_ptr<TRVMemoryStream> RVGetClipboardStreamByName(const String& FormatName) {
    std::string block;
    if (!RVClipboard()->GetAsHandleEx(FormatName, block)) return nullptr;
    auto s = std::make_unique<TRVMemoryStream>();
    s->WriteBytes(block);
    s->SetPosition(0);
    return s;
}

namespace {
// Takes the whole stream whatever its position and then puts the position back: a stream of 100
// bytes standing at 10 gives 100 bytes and stands at 10 again. An empty stream gives an empty
// block.
std::string StreamBytes(rtl::TStream* Stream) {
    std::string bytes;
    Int64 size = Stream->Size();
    if (size <= 0) return bytes;
    bytes.resize(static_cast<size_t>(size));
    Int64 pos = Stream->Position();
    Stream->SetPosition(0);
    Stream->ReadBuffer(bytes.data(), size);
    Stream->SetPosition(pos);
    return bytes;
}
}  // namespace

// Failures come as exceptions, so the result is true on every normal return. The bytes pass
// through SetAsHandle, so for a text format they must be in the Windows form described there.
bool RVSetClipboardStream(TRVClipboardFormat Format, rtl::TStream* Stream) {
    RVClipboard()->SetAsHandle(RVClipboard()->GetFormatId(Format), StreamBytes(Stream));
    return true;
}

bool RVSetClipboardStreamByName(const String& FormatName, rtl::TStream* Stream) {
    RVClipboard()->SetAsHandleEx(FormatName, StreamBytes(Stream));
    return true;
}

std::unique_ptr<TRVStringList> RVGetClipboardFiles() { return RVClipboard()->GetFiles(); }
