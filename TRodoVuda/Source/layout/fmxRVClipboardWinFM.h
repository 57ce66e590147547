// Clipboard access of the engine: one process-wide clipboard object (TRVFMXWinClipboard) and the
// routines the copy and paste sides use to put and take text, streams and pictures.
//
// Formats are numbered as on the desktop systems that number them (13 Unicode text, 1 8-bit
// text, 15 file list, 8 device-independent bitmap, 3 metafile, 16 locale) and registered names
// get numbers from 0xC000 up. Each number stands for one format name of the platform clipboard:
// Unicode and 8-bit text are "text/plain" (UTF-8 on the platform; the 8-bit form converted through
// the keyboard layout's code page), the file list is "text/uri-list", the bitmap is the
// platform's picture, MIME types (names with a slash) are used as they are, and every other name
// N is application/x-qt-windows-mime;value="N", the platform's convention for named formats.
// The registered RTF format also has the names "text/rtf" and "application/rtf", under which the
// other programs of the desktop offer and take RTF: a copy puts it under all three, a paste takes
// the first of them present.
//
// The clipboard is changed as a whole: between the outermost Open and its Close every Clear and
// put goes to a pending content, which that Close sets on the platform clipboard at once.
// AbortClipboard drops the pending content, so a copy that fails leaves the clipboard as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Clipboard.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"

namespace fmx {
class TBitmap;
}

enum TRVClipboardFormat : Byte {
    rvcbfTextW, rvcbfTextA, rvcbfURLW, rvcbfURLA, rvcbfFiles, rvcbfRTF, rvcbfRVF, rvcbfHTML, rvcbfBitmap,
    rvcbfMetafile, rvcbfLocale, rvcbfFileDescriptorW, rvcbfFileDescriptorA
};

inline constexpr Cardinal RV_CF_TEXT = 1;
inline constexpr Cardinal RV_CF_METAFILEPICT = 3;
inline constexpr Cardinal RV_CF_DIB = 8;
inline constexpr Cardinal RV_CF_UNICODETEXT = 13;
inline constexpr Cardinal RV_CF_HDROP = 15;
inline constexpr Cardinal RV_CF_LOCALE = 16;

class TRVFMXWinClipboard : public rtl::TPersistent {
public:
    // Registers the seven named formats in the order RVF, RTF, URL (8-bit), URL (Unicode), HTML,
    // file descriptor (8-bit), file descriptor (Unicode).
    TRVFMXWinClipboard();
    String ClassName() const override { return u"TRVFMXWinClipboard"; }

    // Nested by count: only the outermost Open opens the clipboard (raising ERodoVudaError
    // "Cannot open clipboard: %s" when the system refuses) and only the matching Close sets what
    // was put in between.
    void Open();
    void Close();
    // Drops what was put since the outermost Open; the clipboard keeps its content. Called in
    // place of Close.
    void Abort();
    Integer OpenCount() const { return FOpenCount; }
    // Open, empty, Close.
    void Clear();

    // The number of a registered name (registering it on first use).
    Cardinal RegisterFormat(const String& FormatName);
    bool HasFormat(Cardinal Format);
    bool HasFormatEx(const String& FormatName) { return HasFormat(RegisterFormat(FormatName)); }
    bool HasImage() { return HasFormat(RV_CF_DIB); }
    // Open, the block of bytes put under the format, Close. 8-bit text blocks end with a 0 byte,
    // Unicode text blocks with a 0 character.
    void SetAsHandle(Cardinal Format, std::string Block);
    void SetAsHandleEx(const String& FormatName, std::string Block) {
        SetAsHandle(RegisterFormat(FormatName), std::move(Block));
    }
    // Open, the block (false and empty when absent), Close.
    bool GetAsHandle(Cardinal Format, std::string& Block);
    bool GetAsHandleEx(const String& FormatName, std::string& Block) {
        return GetAsHandle(RegisterFormat(FormatName), Block);
    }
    // The bitmap as the clipboard's picture (PNG-encoded for the platform).
    void SetBitmap(const fmx::TBitmap* Value);
    // The clipboard's picture into Value; false when there is none.
    bool GetBitmap(fmx::TBitmap* Value);
    // A TBitmap or the bitmap of a raster picture goes to SetBitmap; else the inherited assignment.
    void Assign(const rtl::TPersistent* Source) override;
    // A TBitmap or the bitmap of a raster picture receives GetBitmap; else inherited.
    void AssignTo(rtl::TPersistent* Dest) const override;
    // The local files of the file list (its file: URLs; owned by the caller), or null when there
    // are none.
    std::unique_ptr<TRVStringList> GetFiles();
    Cardinal GetFormatId(TRVClipboardFormat Format) const;
    // The platform's name of a format number (empty for an unknown number).
    std::string PlatformName(Cardinal Format) const;
    // Every platform name of a format number, PlatformName first: a put goes under each of
    // them, a take reads the first one present. RTF has the MIME types other programs use
    // ("text/rtf", "application/rtf") besides its own name.
    std::vector<std::string> PlatformNames(Cardinal Format) const;

protected:
    // Opens the system clipboard; false with the system's message when it is held elsewhere.
    virtual bool OpenSystemClipboard(String& Error) {
        (void)Error;
        return true;
    }

private:
    Integer FOpenCount = 0;
    Cardinal FFormatID_RVF = 0, FFormatID_RTF = 0, FFormatId_URLA = 0, FFormatId_URLW = 0, FFormatID_HTML = 0,
             FFormatId_FDA = 0, FFormatId_FDW = 0;
    std::vector<String> FRegistered;
    // The content being built between the outermost Open and Close.
    fmx::TClipboardContent FPending;
    bool FCleared = false, FChanged = false, FAborted = false;
    // The pending bytes of a format under any of its names; null when none was put.
    const std::string* FindPending(Cardinal Format) const;
    std::string ToPlatform(Cardinal Format, const std::string& Block) const;
    std::string FromPlatform(Cardinal Format, const std::string& Bytes) const;
    void Commit();
};

// The single instance (created on first use).
TRVFMXWinClipboard* RVClipboard();
// Replaces the single instance (tests simulate a clipboard held by another program); answers
// the previous one.
std::unique_ptr<TRVFMXWinClipboard> RVReplaceClipboard(std::unique_ptr<TRVFMXWinClipboard> Value);
// How RVOpenClipboard waits between attempts (milliseconds); replaceable by tests.
extern std::function<void(Integer Milliseconds)> RVClipboardSleep;

// Up to 5 attempts of Open with waits of 250, 500, 750 and 1000 ms between them; the fifth
// failure's error reaches the caller; errors that are not the run time's pass at once.
bool RVOpenClipboard();
void RVCloseClipboard();
// Drops what was put since the outermost open (in place of RVCloseClipboard).
void RVAbortClipboard();
void RVClearClipboard();
bool RVGetClipboardStringW(TRVUnicodeString& s, TRVClipboardFormat Format);
bool RVGetClipboardStringA(TRVAnsiString& s, TRVClipboardFormat Format);
void RVSetClipboardStringA(const TRVAnsiString& s, TRVClipboardFormat Format);
void RVSetClipboardStringW(const TRVUnicodeString& s, TRVClipboardFormat Format);
bool RVGetClipboardURL(TRVUnicodeString& URL);
// Vector and compressed pictures under their MIME names (AllFormats: the secondary name too,
// and "PNG" for PNG); bitmaps, metafiles and other pictures put nothing (false).
bool RVSetClipboardGraphic(TRVGraphicFM* Graphic, bool AllFormats);
std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphicByFormatName(const String& FormatName);
std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphicByType(TRVGraphicType GraphicType);
std::unique_ptr<TRVGraphicFM> RVGetClipboardGraphic(TRVGraphicType PreferredType);
bool RVClipboardHasGraphic();
bool RVClipboardHasRVF();
bool RVClipboardHasRTF();
// The clipboard's HTML format (with its description) or the "text/html" other programs offer.
bool RVClipboardHasHTML();
// The "text/html" other programs offer: a document or fragment without the HTML format's
// description. Bytes without the zeros that end them, and their code page: UTF-16 (1200 or 1201)
// when a byte-order mark says so, else UTF-8 (65001). False when the clipboard has none.
bool RVClipboardHasHTMLText();
bool RVGetClipboardHTMLText(std::string& Bytes, TRVCodePage& CodePage);
bool RVClipboardHasTextW();
bool RVClipboardHasFiles();
bool RVClipboardHasURL();
bool RVClipboardHasImage();
std::unique_ptr<TRVGraphicFM> RVGetClipboardBitmap();
// The picture as the clipboard's picture; pictures that cannot go there directly are converted
// to a bitmap first.
bool RVCopyGraphicToClipboard(TRVGraphicFM* Graphic);
std::unique_ptr<TRVMemoryStream> RVGetClipboardStream(TRVClipboardFormat Format);
std::unique_ptr<TRVMemoryStream> RVGetClipboardStreamByName(const String& FormatName);
bool RVSetClipboardStream(TRVClipboardFormat Format, rtl::TStream* Stream);
bool RVSetClipboardStreamByName(const String& FormatName, rtl::TStream* Stream);
std::unique_ptr<TRVStringList> RVGetClipboardFiles();
// The picture types searched on the clipboard, in order.
extern const std::vector<TRVGraphicType> RVClipboardGraphicTypes;
