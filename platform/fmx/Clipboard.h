// The system clipboard as named blocks of bytes and one picture. The whole content is replaced
// at once (SetClipboardContent), so a copy that fails half-way never leaves the clipboard with
// part of a new content or with the previous content emptied. Without a running GUI application
// (headless tools, tests) the clipboard is a store inside the process.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fmx {

// The MIME type of plain text; its bytes are UTF-8.
inline constexpr const char* ClipboardTextFormat = "text/plain";

// One content of the clipboard: (format name, bytes) pairs in the order they were put, and an
// optional picture in the system's picture form, given as an encoded file (PNG or any format
// the image codecs read).
struct TClipboardContent {
    std::vector<std::pair<std::string, std::string>> Formats;
    std::string Image;
    bool HasImage() const { return !Image.empty(); }
    bool Empty() const { return Formats.empty() && !HasImage(); }
    // Sets (or replaces) the bytes of a format.
    void Set(const std::string& Format, std::string Bytes);
    // Null when the format is absent.
    const std::string* Find(const std::string& Format) const;
};

// Replaces the whole clipboard with Content (an empty content empties it). False when the
// system refused it or the picture cannot be decoded; the clipboard is then unchanged.
bool SetClipboardContent(const TClipboardContent& Content);
// The format names the clipboard holds now.
std::vector<std::string> ClipboardFormats();
bool ClipboardHasFormat(const std::string& Format);
// The bytes of Format; false (Bytes empty) when it is absent.
bool GetClipboardData(const std::string& Format, std::string& Bytes);
// True when the clipboard holds a picture (in the picture form of the system).
bool ClipboardHasImage();
// The clipboard's picture encoded as PNG; false (Png empty) when there is none.
bool GetClipboardImage(std::string& Png);

}  // namespace fmx
