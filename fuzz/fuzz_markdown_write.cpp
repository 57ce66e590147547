// Fuzz target: the Markdown writer over documents read from RVF (text variant, after a flag byte
// that chooses the reader's options and, with its high bits, the writer's). Whatever document
// was read is written as UTF-8 Markdown: no exception may leave the writer, and the output must
// be valid UTF-8 whatever the text held (lone surrogates included). Pictures and image-list
// images are written as files into one scratch folder, replaced from save to save.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "FuzzRVF.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVHtmlReadProps.h"

namespace {

std::string ScratchFolder() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/rvfuzzmdXXXXXX";
        const char* d = mkdtemp(tmpl);
        return d ? std::string(d) + "/" : std::string();
    }();
    return dir;
}

// Empties the scratch folder: every input starts from an empty one (the pictures that earlier
// inputs wrote there would pile up).
void EmptyScratchFolder() {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(ScratchFolder(), ec), end; !ec && it != end; it.increment(ec))
        files.push_back(it->path());
    for (const std::filesystem::path& f : files) std::filesystem::remove_all(f, ec);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        unsigned cp = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    if (size < 2) return 0;
    rvfuzz::Flags flags(data[0]);
    const uint8_t writer = data[1];
    std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    auto style = rvfuzz::MakeStyle(6, 4, 2);
    rvfuzz::Root d(style.get());
    flags.Apply(d.Props, false);
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    if (!d.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return 0;
    // The writer's byte: bits 0-1 the line width (none, 20, 80, 5), then Setext headings,
    // compact output, lists in block quotes, <br> breaks, inline images, hidden text.
    TRVMarkdownProperties* md = d.Props.MarkdownProperties();
    static const Integer widths[] = {0, 20, 80, 5};
    md->SetLineWidth(widths[writer & 3]);
    TRVMarkdownSaveOptions options{rvmdsoOverrideImages};
    if (writer & 4) options.Include(rvmdsoUseSetextHeadings);
    if (writer & 8) options.Include(rvmdsoCompact);
    if (writer & 16) options.Include(rvmdsoListInBlockQuote);
    if (writer & 32) options.Include(rvmdsoUseBR);
    if (writer & 64) options.Include(rvmdsoInlineImages);
    md->SetSaveOptions(options);
    md->SetSaveHiddenText((writer & 128) != 0);
    md->SetImagesPrefix(u"img");
    EmptyScratchFolder();
    TRVMemoryStream out;
    if (!d.SaveMarkdownToStream(&out, rtl::S(ScratchFolder().c_str()), 65001, false))
        rvfuzz::Fail("writing Markdown");
    const std::string text(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    if (!ValidUTF8(text)) rvfuzz::Fail("the Markdown output is not valid UTF-8");
    return 0;
}
